// The client diagnostics: the library search told rule by rule, and the alias files with their
// faults by file and line.
#include "ClientDiagnostics.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "../support/SimDb.h"
#include "TestPrint.h"

namespace {

void writeFile(const QString& path, const QString& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text.toUtf8());
}

// Sets an environment variable for one test and puts the old value back.
class EnvGuard {
public:
  EnvGuard(const char* name, const QString& value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
    old_ = qgetenv(name);
    if (value.isNull()) qunsetenv(name);
    else qputenv(name, value.toLocal8Bit());
  }
  ~EnvGuard() {
    if (had_) qputenv(name_, old_);
    else qunsetenv(name_);
  }

private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

QString sim() { return QString::fromStdString(qmtest::SimDb::clientLibrary()); }

struct Row {
  QString rule, file, outcome;
};

void expectCandidates(const ClientReport& r, const std::vector<Row>& want) {
  ASSERT_EQ(size_t(r.candidates.size()), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const OciCandidate& c = r.candidates[int(i)];
    EXPECT_EQ(c.rule, want[i].rule) << i;
    EXPECT_EQ(c.file, want[i].file) << i;
    EXPECT_TRUE(c.outcome.startsWith(want[i].outcome)) << i << ": " << c.outcome.toStdString();
  }
}

}  // namespace

TEST(ClientDiagnostics, EachRuleSaysWhyItsCandidateWasPassedOver) {
  QTemporaryDir dir, noLib, home;
  ASSERT_TRUE(QDir().mkpath(home.filePath("lib")));
  ASSERT_TRUE(QFile::link(sim(), home.filePath("lib/libclntsh.so")));

  struct Case {
    const char* what;
    OciSearchOptions options;
    std::vector<Row> rows;
    QString loadedRule;  // empty: nothing loads
  };
  OciSearchOptions missing;
  missing.ociDll = dir.filePath("absent.so");
  OciSearchOptions wrongHome;
  wrongHome.homeName = "ora817";
  wrongHome.homes = OciLibrary::parseHomes("ORA8=" + home.path());
  wrongHome.oracleHome = noLib.path();
  OciSearchOptions emptyHome;
  emptyHome.oracleHome = noLib.path();
  OciSearchOptions notOci;
  notOci.ociDll = "/lib/x86_64-linux-gnu/libm.so.6";
  OciSearchOptions goodHome;
  goodHome.oracleHome = home.path();
  const QString noLibFile = noLib.filePath("lib/libclntsh.so");
  const Case cases[] = {
      {"missing library", missing,
       {{"OCIDLL=", missing.ociDll, "the file does not exist"},
        {"ORACLEHOME=", "", "not given"},
        {"ORACLE_HOME", "", "not tried: OCIDLL= names the file"},
        {"loader path", "", "not tried: OCIDLL= names the file"}},
       ""},
      {"wrong ORACLEHOME name", wrongHome,
       {{"OCIDLL=", "", "not given"},
        {"ORACLEHOME=ora817", "", "no Oracle home is named ora817 (listed: ORA8)"},
        {"ORACLE_HOME", noLibFile, "not tried: ORACLEHOME= picks the home"},
        {"loader path", "", "not tried: ORACLEHOME= picks the home"}},
       ""},
      {"home without the library falls to the loader", emptyHome,
       {{"OCIDLL=", "", "not given"},
        {"ORACLEHOME=", "", "not given"},
        {"ORACLE_HOME", noLibFile, "the file does not exist"},
        {"loader path", "libclntsh.so", "could not be loaded: "}},
       ""},
      {"not a client library", notOci,
       {{"OCIDLL=", notOci.ociDll, "not an OCI 8 client library; it lacks OCIEnvCreate"},
        {"ORACLEHOME=", "", "not given"},
        {"ORACLE_HOME", "", "not tried: OCIDLL= names the file"},
        {"loader path", "", "not tried: OCIDLL= names the file"}},
       ""},
      {"found in ORACLE_HOME", goodHome,
       {{"OCIDLL=", "", "not given"},
        {"ORACLEHOME=", "", "not given"},
        {"ORACLE_HOME", home.filePath("lib/libclntsh.so"), "loaded"},
        {"loader path", "", "not tried: the library was found before"}},
       "ORACLE_HOME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.options.ociDll.startsWith("/lib/") && !QFile::exists(c.options.ociDll)) continue;
    const ClientReport r = qm::DiagnoseClient(c.options);
    expectCandidates(r, c.rows);
    EXPECT_EQ(r.loadedRule, c.loadedRule);
    if (c.loadedRule.isEmpty()) {
      EXPECT_TRUE(r.loadedFile.isEmpty());
      EXPECT_TRUE(r.loadError.startsWith("Initialization error")) << r.loadError.toStdString();
      EXPECT_TRUE(qm::ClientReportLines(r).contains("  Loaded: none"));
    } else {
      EXPECT_EQ(r.loadedFile, home.filePath("lib/libclntsh.so"));
      // The simulated client answers as an 8.0 client and says so in its soname.
      EXPECT_EQ(r.version, "8.0 (from its soname liboraclesim.so.8.0)");
      EXPECT_TRUE(r.candidates[2].loaded);
    }
  }
}

TEST(ClientDiagnostics, AliasFilesShowTheIncludeChainAndEveryFaultByLine) {
  QTemporaryDir admin, home;
  writeFile(admin.filePath("tnsnames.ora"),
            "# demo aliases\n"
            "DEMO =\n"
            "  (DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)(HOST = db1)(PORT = 1521))\n"
            "    (CONNECT_DATA = (SID = DEMO)))\n"
            "garbage here\n"
            "IFILE = more.ora\n"
            "BROKEN = (DESCRIPTION = (ADDRESS = (HOST = x))\n");
  writeFile(admin.filePath("more.ora"),
            "MORE.WORLD = (DESCRIPTION = (ADDRESS = (HOST = db2)))\n"
            ")\n"
            "IFILE = tnsnames.ora\n");
  EnvGuard tns("TNS_ADMIN", admin.path());
  EnvGuard oh("ORACLE_HOME", home.path());
  OciSearchOptions none;
  none.ociDll = admin.filePath("absent.so");
  ClientReport r = qm::DiagnoseClient(none, "demo");

  const QString top = admin.filePath("tnsnames.ora"), more = admin.filePath("more.ora");
  ASSERT_EQ(r.tnsFiles.size(), 4);
  EXPECT_EQ(r.tnsFiles[0].source, "TNS_ADMIN");
  EXPECT_EQ(r.tnsFiles[0].file, top);
  EXPECT_EQ(r.tnsFiles[0].state, "read");
  EXPECT_EQ(r.tnsFiles[1].source, "IFILE at " + top + " line 6");
  EXPECT_EQ(r.tnsFiles[1].file, more);
  EXPECT_EQ(r.tnsFiles[1].state, "read");
  EXPECT_EQ(r.tnsFiles[2].source, "IFILE at " + more + " line 3");
  EXPECT_TRUE(r.tnsFiles[2].state.contains("IFILE loop")) << r.tnsFiles[2].state.toStdString();
  EXPECT_EQ(r.tnsFiles[3].source, "ORACLE_HOME");
  EXPECT_EQ(r.tnsFiles[3].state, "not read: TNS_ADMIN is set");

  struct Fault {
    QString file;
    int line;
    QString says;
  };
  const Fault faults[] = {
      {top, 5, "\"garbage here\" is not an entry"},
      {top, 7, "\"(\" is never closed"},
      {more, 2, "\")\" without a matching \"(\""},
      {more, 3, "included again (IFILE loop)"},
  };
  ASSERT_EQ(r.tnsFaults.size(), int(std::size(faults)));
  for (size_t i = 0; i < std::size(faults); ++i) {
    EXPECT_EQ(r.tnsFaults[int(i)].file, faults[i].file) << i;
    EXPECT_EQ(r.tnsFaults[int(i)].line, faults[i].line) << i;
    EXPECT_TRUE(r.tnsFaults[int(i)].message.contains(faults[i].says)) << r.tnsFaults[int(i)].message.toStdString();
  }
  // The entries around the faults are still read, the included ones too.
  EXPECT_EQ(r.aliases, QStringList({"BROKEN", "DEMO", "MORE"}));
  EXPECT_EQ(r.definedAt, top + " line 2");
  EXPECT_TRUE(r.description.startsWith("(DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)(HOST = db1)"));
  qm::ResolveAlias(r, "more");
  EXPECT_EQ(r.definedAt, more + " line 1");
  qm::ResolveAlias(r, "nosuch");
  EXPECT_TRUE(r.description.isEmpty());
  EXPECT_TRUE(qm::ClientReportLines(r).join('\n').contains("ORA-12154"));
}

TEST(ClientDiagnostics, ScriptToolDiagnosesAndExits) {
  if (!qmtest::SimDb::available()) GTEST_SKIP() << "no simulated client";
  QTemporaryDir admin;
  writeFile(admin.filePath("tnsnames.ora"), "PROD = (DESCRIPTION = (ADDRESS = (HOST = p1)))\nstray\n");
  auto run = [&](const QStringList& args, QString& out) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TNS_ADMIN", admin.path());
    env.remove("ORACLE_HOME");
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QM_SCRIPT_TOOL, args);
    p.waitForFinished(60000);
    out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitCode();
  };
  QString out;
  EXPECT_EQ(run({"--diagnose", "OCIDLL=" + sim(), "prod"}, out), 0);
  const QStringList lines = out.split('\n');
  EXPECT_TRUE(lines.contains("  Loaded: " + sim())) << out.toStdString();
  EXPECT_TRUE(lines.contains("  Rule: OCIDLL=")) << out.toStdString();
  EXPECT_TRUE(lines.contains("  " + admin.filePath("tnsnames.ora") + " line 2: \"stray\" is not an entry (no \"=\")"))
      << out.toStdString();
  EXPECT_TRUE(lines.contains("  (DESCRIPTION = (ADDRESS = (HOST = p1)))")) << out.toStdString();
  EXPECT_EQ(run({"--diagnose", "OCIDLL=" + admin.filePath("none.so")}, out), 2);
  EXPECT_TRUE(out.contains("  Loaded: none\n")) << out.toStdString();
  EXPECT_TRUE(out.contains("OCIDLL=  " + admin.filePath("none.so") + ": the file does not exist"));
}
