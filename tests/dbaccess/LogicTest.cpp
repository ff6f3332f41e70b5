// The parts of the data-access layer that need no server.
#include "OciLibrary.h"
#include "OracleDataSet.h"
#include "OracleError.h"
#include "OracleLogon.h"
#include "OracleQuery.h"
#include "SqlText.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestPrint.h"

namespace {

void writeFile(const QString& path, const QString& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text.toUtf8());
}

QString message(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDatabaseError& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

}  // namespace

TEST(HistoryScramble, KnownKeyGivesFourDigitsPerCharacter) {
  // ((2000 + 10) xor (65 * 16)) + 1000 = 1970
  EXPECT_EQ(HistoryScramble("A", 2000), "20001970");
  EXPECT_EQ(HistoryScramble("", 2500), "2500");
  EXPECT_EQ(HistoryScramble("scott/@ORCL", 2345).size(), 4 + 4 * 11);
}

TEST(HistoryScramble, RoundTripsWithAnyKeyAndLength) {
  const QString long100 = "system/@" + QString(100, 'D');
  for (const QString& text : {QString("scott/@"), QString("dbadmin/@SIMDB"), long100,
                              QString::fromUtf8("m\xc3\xbcller/@DB")}) {
    for (int key : {2000, 2471, 2999}) EXPECT_EQ(HistoryUnscramble(HistoryScramble(text, key)), text);
    EXPECT_EQ(HistoryUnscramble(HistoryScramble(text)), text);
  }
}

TEST(HistoryScramble, ParsingStopsWhereTheTextBreaks) {
  EXPECT_EQ(HistoryUnscramble(HistoryScramble("AB", 2000).left(8) + "x123"), "A");
  EXPECT_EQ(HistoryUnscramble("20"), "");
  EXPECT_EQ(HistoryUnscramble("not digits"), "");
}

TEST(LogonParts, SplitsAtFirstSlashAndFirstAt) {
  struct Case {
    QString text, user, password, database;
  } cases[] = {
      {"scott", "scott", "", ""},
      {"scott/tiger", "scott", "tiger", ""},
      {"scott/tiger@ORCL", "scott", "tiger", "ORCL"},
      {"scott@ORCL", "scott", "", "ORCL"},
      {"scott/ti/ger@A@B", "scott", "ti/ger", "A@B"},
      {"/", "", "", ""},
  };
  for (const Case& c : cases) {
    const TLogonParts p = TLogonParts::split(c.text);
    EXPECT_EQ(p.user, c.user) << c.text.toStdString();
    EXPECT_EQ(p.password, c.password) << c.text.toStdString();
    EXPECT_EQ(p.database, c.database) << c.text.toStdString();
  }
}

TEST(History, SevenLogonsKeepTheNewestSixWithoutCaseDuplicates) {
  THistoryItems h;
  for (int i = 1; i <= 7; ++i) h.record("user" + QString::number(i), "pw", "DB", false, 6);
  ASSERT_EQ(h.items.size(), 6);
  EXPECT_EQ(h.items.first().user, "user7");
  EXPECT_EQ(h.items.last().user, "user2");
  for (const auto& item : h.items) EXPECT_TRUE(item.password.isEmpty());

  h.record("USER4", "", "db", false, 6);  // the same logon in other letter case
  ASSERT_EQ(h.items.size(), 6);
  EXPECT_EQ(h.items.first().display(), "USER4@db");
  EXPECT_EQ(std::count_if(h.items.begin(), h.items.end(),
                          [](const THistoryItem& i) { return i.user.toUpper() == "USER4"; }),
            1);
  // Without a database the key is the user name alone.
  h.record("user7", "", "", false, 6);
  EXPECT_EQ(h.items.first().display(), "user7");
  EXPECT_EQ(h.items.size(), 6);
}

TEST(History, FixedEntryIsNeitherEvictedNorWritten) {
  THistoryItems h;
  THistoryItem fixed;
  fixed.user = "keep";
  fixed.fixed = true;
  h.items.append(fixed);
  h.record("keep", "", "", false, 6);
  ASSERT_EQ(h.items.size(), 1);  // a fixed entry stops the scan: nothing added

  QTemporaryDir dir;
  QSettings s(dir.filePath("h.ini"), QSettings::IniFormat);
  h.record("other", "", "X", false, 6);
  h.save(s, "Logon");
  EXPECT_EQ(HistoryUnscramble(s.value("Logon0").toString()), "other/@X");
  EXPECT_FALSE(s.contains("Logon1"));
}

TEST(History, SaveRewritesValuesAndLoadReadsLongOnes) {
  QTemporaryDir dir;
  QSettings s(dir.filePath("h.ini"), QSettings::IniFormat);
  for (int i = 0; i < 8; ++i) s.setValue("Logon" + QString::number(i), HistoryScramble("old/@X"));
  THistoryItems h;
  const QString longDb = QString(80, 'L');  // over the old 63-character limit
  h.record("a", "secret", "DB1", false, 6);
  h.record("b", "secret", longDb, false, 6);
  h.save(s, "Logon");
  EXPECT_FALSE(s.contains("Logon2"));
  EXPECT_FALSE(s.contains("Logon7"));
  EXPECT_EQ(HistoryUnscramble(s.value("Logon0").toString()), "b/@" + longDb);

  THistoryItems loaded;
  loaded.load(s, "Logon", true);
  ASSERT_EQ(loaded.items.size(), 2);
  EXPECT_EQ(loaded.items[0].database, longDb);
  EXPECT_EQ(loaded.items[1].display(), "a@DB1");
  // No password reaches the store, even when asked to keep them.
  for (const QString& k : s.allKeys()) EXPECT_FALSE(HistoryUnscramble(s.value(k).toString()).contains("secret"));

  // Loading stops at the first value that unscrambles to nothing.
  s.setValue("Logon1", "garbage");
  loaded.load(s, "Logon", false);
  EXPECT_EQ(loaded.items.size(), 1);
}

TEST(SettingsStore, KeyMapsToAPrivateFileInTheChosenFolder) {
  QTemporaryDir dir;
  SettingsStore::setFolder(dir.path());
  {
    auto s = SettingsStore::open("\\Software\\Corvenna\\Quillmark");
    s->setValue("Logon0", "x");
    SettingsStore::protect(*s);
    EXPECT_EQ(s->fileName(), dir.path() + "/software/corvenna/quillmark.ini");
  }
  const auto perms = QFile::permissions(dir.path() + "/software/corvenna/quillmark.ini");
  EXPECT_EQ(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                     QFileDevice::WriteOther),
            QFileDevice::Permissions());
  SettingsStore::setFolder(QString());
}

TEST(TnsNames, ReadsNamesSkippingCommentsNestingAndFollowingIfiles) {
  QTemporaryDir dir;
  writeFile(dir.filePath("tnsnames.ora"),
            "# a comment = (NOT_A_NAME)\n"
            "PROD.WORLD =\n"
            "  (DESCRIPTION =\n"
            "    (ADDRESS = (PROTOCOL = TCP)(HOST = h)(PORT = 1521))\n"
            "    (CONNECT_DATA = (SID = ORCL)))\n"
            "dev = (DESCRIPTION = (ADDRESS = (HOST = x)))\n"
            "IFILE = other.ora\n"
            "ifile =\n"
            "  " + dir.filePath("third.ora") + "\n"
            "alpha, beta = (DESCRIPTION = ())\n"
            "dev = (DESCRIPTION = ())\n");
  writeFile(dir.filePath("other.ora"), "TEST.world = (DESCRIPTION = (X = Y))\nIFILE = tnsnames.ora\n");
  writeFile(dir.filePath("third.ora"), "ZED = (A = (B = C)\n)\n");
  EXPECT_EQ(ReadTnsNames(dir.filePath("tnsnames.ora")),
            QStringList({"alpha", "beta", "dev", "PROD", "TEST", "ZED"}));
  EXPECT_TRUE(ReadTnsNames(dir.filePath("missing.ora")).isEmpty());
}

TEST(TnsNames, LoopingAndDamagedFilesEndAtOnceAndReportTheLoop) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("sub");
  // NUL bytes and a file that includes itself under ever other spellings of its path.
  QFile f(dir.filePath("tnsnames.ora"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  const char damaged[] = "IFILE = tnsnames.ora\nIFILE = ./tnsnames.ora\nIFILE = sub/../tnsnames.ora\n"
                         "IFILE = \"sub/quoted.ora\"\n\0\0junk\0 = (\0)\n";
  f.write(damaged, sizeof damaged - 1);
  f.write("  # INDENTED = (DESCRIPTION = ())\n"
          "Prod = (DESCRIPTION = (ADDRESS = (HOST = h))) # note (unbalanced\n"
          "PROD.world = (DESCRIPTION = ())\n"
          "prod = (DESCRIPTION = ())\n"
          "IFILE = sub/back.ora\n");
  f.close();
  writeFile(dir.filePath("sub/quoted.ora"), "QUOTED = (DESCRIPTION = ())\n");
  writeFile(dir.filePath("sub/back.ora"), "IFILE = ../tnsnames.ora\nIFILE = ../sub/back.ora\nBACK = (X = Y)\n");
  QStringList problems;
  const QStringList names = ReadTnsNames(dir.filePath("tnsnames.ora"), &problems);
  // A name holding control characters is damage, not an alias to offer.
  EXPECT_EQ(names, QStringList({"BACK", "Prod", "QUOTED"}));
  EXPECT_EQ(problems.filter("IFILE loop").size(), 5) << problems.join('\n').toStdString();
}

TEST(OracleError, MessageLosesTrailingLineBreaksAndIsCut) {
  EXPECT_EQ(EOracleError(942, "ORA-00942: table or view does not exist\r\n").Message(),
            "ORA-00942: table or view does not exist");
  const EOracleError e(1, "ORA-00001: " + QString(2000, 'x') + "\n");
  EXPECT_EQ(e.Message().size(), 1023);
  EXPECT_EQ(e.ErrorCode(), 1);
}

TEST(Loader, FailuresGiveTheInitializationErrorWithReasonAndLog) {
  QTemporaryDir dir;
  writeFile(dir.filePath("notalib.so"), "plain text");
  struct Case {
    OciSearchOptions options;
    QString reason;
    QString logLine;
  };
  OciSearchOptions missing;
  missing.ociDll = dir.filePath("absent.so");
  OciSearchOptions broken;
  broken.ociDll = dir.filePath("notalib.so");
  OciSearchOptions noHome;
  noHome.homeName = "second";
  noHome.homes = OciLibrary::parseHomes("FIRST=" + dir.path());
  OciSearchOptions emptyHome;
  emptyHome.homeName = "first";
  emptyHome.homes = OciLibrary::parseHomes("first=" + dir.path());
  const Case cases[] = {
      {missing, "Could not locate OCI dll", "OCIDLL: " + missing.ociDll},
      {broken, "Could not load \"" + broken.ociDll + "\"",
       "LoadLibrary(" + broken.ociDll + ") returned 0"},
      {noHome, "Could not locate OCI dll", "OracleHomeKey: second"},
      {emptyHome, "Could not locate OCI dll", "OracleHomeDir: " + dir.path()},
  };
  for (const Case& c : cases) {
    try {
      OciLibrary::load(c.options);
      ADD_FAILURE() << "loaded " << c.reason.toStdString();
    } catch (const EOracleInitError& e) {
      EXPECT_EQ(e.Reason(), c.reason);
      EXPECT_TRUE(e.Message().startsWith("Initialization error\n" + c.reason + "\n\n"))
          << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(c.logLine)) << e.Message().toStdString();
    }
  }
}

TEST(Loader, LibraryWithoutTheEntryPointsCannotInitialize) {
  OciSearchOptions o;
  o.ociDll = "/lib/x86_64-linux-gnu/libm.so.6";
  if (!QFile::exists(o.ociDll)) GTEST_SKIP() << "no libm at the usual place";
  try {
    OciLibrary::load(o);
    ADD_FAILURE();
  } catch (const EOracleInitError& e) {
    EXPECT_EQ(e.Reason(), "Could not initialize \"" + o.ociDll + "\"");
    EXPECT_TRUE(e.Message().contains("Using: " + o.ociDll));
  }
}

TEST(Loader, HomesAndCommandLine) {
  const auto homes = OciLibrary::parseHomes("a=/opt/a:B = /opt/b::broken");
  EXPECT_EQ(homes.value("A"), "/opt/a");
  EXPECT_EQ(homes.value("B"), "/opt/b");
  EXPECT_EQ(homes.size(), 2);
}

TEST(Variables, NamesAreNormalisedAndErrorsNameThem) {
  TOracleQuery q;
  q.DeclareVariable("owner", otString);
  EXPECT_NO_THROW(q.SetVariable("OWNER", "scott"));
  EXPECT_NO_THROW(q.SetVariable(":owner", "scott"));
  EXPECT_EQ(q.GetVariable(":OWNER").toString(), "scott");
  EXPECT_EQ(message([&] { q.SetVariable("sid", 1); }), "Variable :SID not declared");
  EXPECT_EQ(message([&] { q.GetVariable("sid"); }), "Unknown variable: :SID");
  EXPECT_EQ(message([&] { q.DeclareVariable("", otString); }),
            "You cannot declare a variable with an empty name");
  EXPECT_EQ(message([&] { q.DeclareVariable("x", 7); }), "Unsupported variable type");
}

TEST(Variables, RedeclarationKeepsThePositionAndValuesConvert) {
  TOracleQuery q;
  q.DeclareVariable("a", otString);
  q.DeclareVariable("b", otString);
  q.DeclareVariable("A", otInteger);
  ASSERT_EQ(q.VariableCount(), 2);
  EXPECT_EQ(q.Variable(0).name, ":A");
  EXPECT_EQ(q.Variable(0).type, otInteger);
  q.SetVariable("a", "42");
  EXPECT_EQ(q.GetVariable("a"), QVariant(qint64(42)));
  q.SetVariable("a", "");
  EXPECT_FALSE(q.GetVariable("a").isValid());
  q.SetVariable("b", 12);
  q.ClearVariables();
  EXPECT_FALSE(q.GetVariable("b").isValid());
  EXPECT_EQ(q.VariableCount(), 2);
  EXPECT_THROW(q.SetVariable("a", "twelve"), EDatabaseError);
  q.Clear();
  EXPECT_EQ(q.VariableCount(), 0);
}

TEST(Variables, SubstitutionPastesValuesFromTheLastOccurrence) {
  TOracleQuery q;
  q.SQL() << "select :COLS from :tab" << "where x = :X and :tab.y = 1";
  q.DeclareVariable("tab", otSubst);
  q.DeclareVariable("cols", otSubst);
  q.DeclareVariable("x", otInteger);
  q.SetVariable("tab", "emp");
  q.SetVariable("cols", "ename, sal");
  EXPECT_EQ(q.BuildText(), "select ename, sal from emp\nwhere x = :X and emp.y = 1");
  q.SetVariable("cols", QVariant());
  EXPECT_EQ(q.BuildText(), "select  from emp\nwhere x = :X and emp.y = 1");
  TOracleQuery empty;
  EXPECT_EQ(empty.BuildText(), " ");
}

TEST(Statement, ErrorPlaceCountsLinesAndColumnsOfTheTextSent) {
  const QString text = "select *\nfrom dual\nwhere zzz = 1";
  struct Case {
    int offset, line, position;
  } cases[] = {{0, 1, 1}, {7, 1, 8}, {9, 2, 1}, {23, 3, 5}, {1000, 3, 14}};
  for (const Case& c : cases) {
    int line = 0, pos = 0;
    TOracleQuery::ErrorPlace(text, c.offset, line, pos);
    EXPECT_EQ(line, c.line) << c.offset;
    EXPECT_EQ(pos, c.position) << c.offset;
  }
  // Offsets count bytes: a two-byte character before the error is one column.
  int line = 0, pos = 0;
  TOracleQuery::ErrorPlace(QString::fromUtf8("select '\xc3\xa9' x"), 12, line, pos);
  EXPECT_EQ(pos, 12);
}

TEST(Conversions, NumberTextKeepsEveryDigitBeyondADouble) {
  struct Case {
    QString text, shown;
  } cases[] = {
      {"123456789012345678", "123456789012345678"},
      {"-1234567890.12345678", "-1234567890.12345678"},
      {".5", "0.5"},
      {"-.25", "-0.25"},
      {"1", "1"},
      {"0.1000000000000000055511151231257827", "0.1000000000000000055511151231257827"},
      {"3.10", "3.1"},
      {"1E+25", "1e+25"},
  };
  for (const Case& c : cases) EXPECT_EQ(TOracleQuery::NumberTextToString(c.text, false), c.shown);
  EXPECT_EQ(TOracleQuery::FloatToString(0.1 + 0.2), "0.3");
  EXPECT_EQ(TOracleQuery::FloatToString(1.0), "1");
}

TEST(Conversions, DateTextHasATimeOnlyWhenNotMidnight) {
  const QDateTime midnight(QDate(2001, 2, 3), QTime(0, 0));
  const QDateTime later(QDate(2001, 2, 3), QTime(13, 4, 5));
  EXPECT_FALSE(TOracleQuery::DateToString(midnight).contains(':'));
  EXPECT_TRUE(TOracleQuery::DateToString(later).contains("04"));
  EXPECT_EQ(TOracleQuery::ParseDate(TOracleQuery::DateToString(later)), later);
  EXPECT_EQ(TOracleQuery::ParseDate(TOracleQuery::DateToString(midnight)), midnight);
  EXPECT_FALSE(TOracleQuery::ParseDate("no date").isValid());
}

TEST(QuoteName, PlainIdentifiersStayOthersAreQuoted) {
  struct Case {
    QString in, out;
  } cases[] = {{"EMP", "EMP"},       {"SYS$X#1", "SYS$X#1"},  {"emp", "\"emp\""},
               {"MY TABLE", "\"MY TABLE\""}, {"1ABC", "\"1ABC\""}, {"SELECT", "\"SELECT\""},
               {"A\"B", "\"A\"\"B\""}};
  for (const Case& c : cases) EXPECT_EQ(qm::QuoteName(c.in), c.out);
  EXPECT_EQ(qm::QuoteLiteral("O'Brien"), "'O''Brien'");
}

TEST(QBE, ConditionsGoBeforeTheTailAndAnExistingWhereIsWrapped) {
  using C = TOracleDataSet::QBEColumn;
  const QVector<C> user = {C{"USERNAME", otString, 1, "SCO*"}};
  auto r = TOracleDataSet::BuildQBEStatement("select * from all_users order by username", user, true);
  EXPECT_EQ(r.text, "select * from all_users\r\nwhere USERNAME like 'SCO%'\r\norder by username\r\n"
                    "/* Modified for QBE */");
  EXPECT_TRUE(r.binds.isEmpty());

  const QVector<C> two = {C{"NAME", otString, 1, "O'Neil"}, C{"SAL", otFloat, 3, 1500.0}};
  r = TOracleDataSet::BuildQBEStatement(
      "select name, x, sal from emp where deptno = 10 and name <> 'where'", two, true);
  EXPECT_EQ(r.text, "select name, x, sal from emp\r\nwhere (deptno = 10 and name <> 'where')\r\nand\r\n"
                    "(NAME = 'O''Neil'\r\nand SAL = :doa__qbe3)\r\n/* Modified for QBE */");
  ASSERT_EQ(r.binds.size(), 1);
  EXPECT_EQ(r.binds[0].first, "doa__qbe3");
  EXPECT_EQ(r.binds[0].second, otFloat);
  EXPECT_EQ(r.bindValues[0].toDouble(), 1500.0);
}

TEST(QBE, GroupedStatementsUseHavingAndSubqueriesAreIgnored) {
  using C = TOracleDataSet::QBEColumn;
  const QVector<C> c = {C{"OWNER", otString, 1, "A?C"}};
  auto r = TOracleDataSet::BuildQBEStatement(
      "select owner, count(*) from (select owner from x where y = 1 order by 1) group by owner "
      "for update",
      c, true);
  EXPECT_EQ(r.text, "select owner, count(*) from (select owner from x where y = 1 order by 1) group by "
                    "owner\r\nhaving OWNER like 'A_C'\r\nfor update\r\n/* Modified for QBE */");
  r = TOracleDataSet::BuildQBEStatement("select * from t", c, false);
  EXPECT_EQ(r.text, "select * from t\r\nwhere OWNER = 'A?C'\r\n/* Modified for QBE */");
  r = TOracleDataSet::BuildQBEStatement("select * from t", {C{"OWNER", otString, 1, QVariant()}}, true);
  EXPECT_EQ(r.text, "select * from t");
}

TEST(Statements, CountTextAndUpdatingTable) {
  EXPECT_EQ(TOracleDataSet::CountQueryText("select * from emp -- all of them"),
            "select count(*) from (select * from emp -- all of them\r\n)");
  EXPECT_EQ(TOracleDataSet::CountQueryText("select 1 from dual;  "),
            "select count(*) from (select 1 from dual\r\n)");
  EXPECT_EQ(TOracleDataSet::CountQueryText("select 1 from dual\n/"),
            "select count(*) from (select 1 from dual\r\n)");
  EXPECT_EQ(TOracleDataSet::CountQueryText("select 1 from dual\r\n/* Modified for QBE */"),
            "select count(*) from (select 1 from dual\r\n/* Modified for QBE */\r\n)");
  struct Case {
    QString sql, table;
  } cases[] = {{"select rowid, e.* from scott.emp e where x = 1", "scott.emp"},
               {"SELECT ROWID, A FROM \"My Tab\", b", "\"My Tab\""},
               {"select (select 1 from dual) x from t1", "t1"},
               {"select * from (select * from t)", ""}};
  for (const Case& c : cases) EXPECT_EQ(TOracleDataSet::UpdatingTableOf(c.sql), c.table);
}
