// Exports of a real result set read back by independent readers: Python's csv and json modules
// and openpyxl for the workbook.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QTimer>
#include <QDir>
#include <QMenu>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "SimDb.h"
#include "controls/DataGrid.h"
#include "controls/Dialogs.h"
#include "controls/GridExport.h"
#include "controls/SortGrid.h"
#include "dbaccess/OciLibrary.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"

namespace {

// Runs the Python SCRIPT on FILE; its standard output is the JSON it prints.
QJsonDocument python(const QString& script, const QString& file) {
  QProcess p;
  // Debian's interpreter, where python3-openpyxl installs.
  const QString interpreter = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  p.start(interpreter, {QStringLiteral("-c"), script, file});
  EXPECT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QJsonDocument::fromJson(p.readAllStandardOutput());
}

const char* const kCsvReader =
    "import csv, json, sys\n"
    "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
    "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n";
const char* const kXlsxReader =
    "import openpyxl, json, sys, datetime\n"
    "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
    "def cell(v):\n"
    "    if isinstance(v, datetime.datetime): return {'date': v.isoformat()}\n"
    "    return v\n"
    "print(json.dumps([[cell(c.value) for c in row] for row in ws.iter_rows()]))\n";

class GridExport : public ::testing::Test {
protected:
  void SetUp() override {
    if (!qmtest::SimDb::available()) GTEST_SKIP() << "simulated server not built";
    db = std::make_unique<qmtest::SimDb>();
    OciLibrary::setLibraryPath(QString::fromStdString(qmtest::SimDb::clientLibrary()));
    session.setLogonUsername("scott");
    session.setLogonPassword("tiger");
    session.setLogonDatabase("SIMDB");
    session.LogOn();
    exec("create table odd (id number, label varchar2(60), amount number(9,2), born date)");
    exec("insert into odd values (1, 'it''s \"quoted\"; and' || chr(10) || 'broken', 12.5, "
         "to_date('1999-12-31 23:59:58', 'YYYY-MM-DD HH24:MI:SS'))");
    exec("insert into odd values (2, null, null, null)");
    // Enough plain rows that the grid's model must fetch beyond its first batch.
    for (int i = 3; i <= 60; ++i)
      exec(QString("insert into odd values (%1, 'row %1', %1, null)").arg(i));
    ds.setSession(&session);
    ds.setSQL("select id, label \"Label; text\", amount, born from odd order by id");
    ds.QueryAllRecords = false;
    ds.ReadBuffer = 25;
    ds.Open();
    grid.setDataSet(&ds);
    ASSERT_TRUE(dir.isValid());
    // The label as the client reads it (line break included): exports must keep it exactly.
    label = ds.RowValue(0, 1).toString();
    ASSERT_TRUE(label.contains('\n') && label.contains('"') && label.contains('\'')) << label.toStdString();
  }
  void exec(const QString& sql) {
    TOracleQuery q;
    q.setSession(&session);
    q.setSQL(sql);
    q.Execute();
  }
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

  std::unique_ptr<qmtest::SimDb> db;
  TOracleSession session;
  TOracleDataSet ds;
  qm::DataGrid grid;
  QTemporaryDir dir;
  QString label;
};

}  // namespace

TEST_F(GridExport, CsvIsReadBackByACsvReaderWithEveryRow) {
  ASSERT_EQ(grid.model()->rowCount(), 25);
  qm::ExportOptions o;
  o.separator = QLatin1Char(';');
  EXPECT_EQ(qm::ExportModel(grid.model(), path("out.csv"), qm::ExportFormat::Csv, o), 60);
  const QJsonArray rows = python(kCsvReader, path("out.csv")).array();
  ASSERT_EQ(rows.size(), 61);
  EXPECT_EQ(rows[0].toArray().toVariantList(),
            QVariantList({"ID", "Label; text", "AMOUNT", "BORN"}));
  EXPECT_EQ(rows[1].toArray().toVariantList(),
            QVariantList({"1", label, "12.5", "1999-12-31T23:59:58"}));
  EXPECT_EQ(rows[2].toArray().toVariantList(), QVariantList({"2", "", "", ""}));
  EXPECT_EQ(rows[60].toArray()[1].toString(), "row 60");
  QFile raw(path("out.csv"));
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  EXPECT_TRUE(raw.readLine().endsWith("\r\n"));  // RFC 4180 line ends
}

TEST_F(GridExport, JsonIsAnArrayOfObjectsWithTypedValues) {
  EXPECT_EQ(qm::ExportModel(grid.model(), path("out.json"), qm::ExportFormat::Json), 60);
  QFile f(path("out.json"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  const QJsonArray rows = doc.array();
  ASSERT_EQ(rows.size(), 60);
  const QJsonObject first = rows[0].toObject();
  EXPECT_TRUE(first["ID"].isDouble());
  EXPECT_EQ(first["ID"].toDouble(), 1);
  EXPECT_EQ(first["AMOUNT"].toDouble(), 12.5);
  EXPECT_EQ(first["Label; text"].toString(), label);
  EXPECT_EQ(first["BORN"].toString(), "1999-12-31T23:59:58");
  const QJsonObject second = rows[1].toObject();
  EXPECT_TRUE(second["Label; text"].isNull());
  EXPECT_TRUE(second["AMOUNT"].isNull());
  EXPECT_TRUE(second["BORN"].isNull());
  EXPECT_EQ(rows[59].toObject()["ID"].toDouble(), 60);
}

TEST_F(GridExport, XlsxCellsAreTypedAndHtmlIsEscaped) {
  EXPECT_EQ(qm::ExportModel(grid.model(), path("out.xlsx"), qm::ExportFormat::Xlsx), 60);
  const QJsonArray rows = python(kXlsxReader, path("out.xlsx")).array();
  ASSERT_EQ(rows.size(), 61);
  EXPECT_EQ(rows[0].toArray()[1].toString(), "Label; text");
  const QJsonArray first = rows[1].toArray();
  EXPECT_TRUE(first[0].isDouble());
  EXPECT_EQ(first[2].toDouble(), 12.5);
  EXPECT_EQ(first[1].toString(), QString(label).replace("\r\n", "\n"));  // a cell's line break
  EXPECT_EQ(first[3].toObject()["date"].toString(), "1999-12-31T23:59:58");
  EXPECT_TRUE(rows[2].toArray()[1].isNull());
  EXPECT_EQ(rows[60].toArray()[0].toDouble(), 60);
  // No temporary is left beside the workbook.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"out.xlsx"}));

  EXPECT_EQ(qm::ExportModel(grid.model(), path("out.html"), qm::ExportFormat::Html), 60);
  QFile f(path("out.html"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(html.contains("<th>Label; text</th>"));
  EXPECT_TRUE(html.contains(label.toHtmlEscaped()));
  EXPECT_FALSE(html.contains("\"quoted\""));
  EXPECT_EQ(html.count("<tr>"), 61);
}

TEST_F(GridExport, CancelledExportLeavesTheFileAsItWas) {
  QFile old(path("keep.csv"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old contents\n");
  old.close();
  for (qm::ExportFormat format : {qm::ExportFormat::Csv, qm::ExportFormat::Json, qm::ExportFormat::Xlsx}) {
    EXPECT_EQ(qm::ExportModel(grid.model(), path("keep.csv"), format, {}, [](qint64) { return false; }), -1);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old contents\n");
    old.close();
    EXPECT_EQ(qm::ExportModel(grid.model(), path("new.csv"), format, {}, [](qint64) { return false; }), -1);
    EXPECT_FALSE(QFile::exists(path("new.csv")));
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"keep.csv"}));
  // A directory that cannot be written is a clear error, not a crash.
  EXPECT_THROW(qm::ExportModel(grid.model(), path("no/such/dir/x.csv"), qm::ExportFormat::Csv),
               std::runtime_error);
}

TEST_F(GridExport, InsertStatementsQuoteNamesAndEscapeLiterals) {
  const QString text = qm::InsertStatements(grid.model(), "scott.odd_copy");
  QString escaped = label;
  escaped.replace("'", "''");
  EXPECT_TRUE(text.startsWith("insert into SCOTT.ODD_COPY (ID, \"Label; text\", AMOUNT, BORN) values (1, '" +
                              escaped + "', 12.5, TO_DATE('1999-12-31 23:59:58', 'YYYY-MM-DD HH24:MI:SS'));\n"))
      << text.left(300).toStdString();
  EXPECT_TRUE(text.contains(
      "\ninsert into SCOTT.ODD_COPY (ID, \"Label; text\", AMOUNT, BORN) values (2, NULL, NULL, NULL);\n"));
  EXPECT_EQ(text.count("insert into "), 60);
  // The statements run: the copy holds what the source holds.
  exec("create table odd_copy (id number, \"Label; text\" varchar2(60), amount number(9,2), born date)");
  const QString all = qm::InsertStatements(grid.model(), "odd_copy");
  for (QString statement : all.split(";\n", Qt::SkipEmptyParts)) exec(statement);
  TOracleQuery q;
  q.setSession(&session);
  q.setSQL("select count(*) from odd o, odd_copy c where o.id = c.id and nvl(o.label, '-') = "
           "nvl(c.\"Label; text\", '-') and nvl(o.born, sysdate) = nvl(c.born, sysdate)");
  q.Execute();
  EXPECT_EQ(q.FieldAsString(0), "60");
}

TEST(CsvField, QuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(qm::CsvField("plain", ','), "plain");
  EXPECT_EQ(qm::CsvField("a,b", ','), "\"a,b\"");
  EXPECT_EQ(qm::CsvField("a,b", ';'), "a,b");
  EXPECT_EQ(qm::CsvField("say \"hi\"", ','), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(qm::CsvField("two\nlines", ','), "\"two\nlines\"");
  EXPECT_EQ(qm::CsvField("cr\r", ','), "\"cr\r\"");
  EXPECT_EQ(qm::CsvField("", ','), "");
}

TEST_F(GridExport, MenuEntriesExportThroughTheFileDialogAndCopyInserts) {
  qm::ScriptedDialogs dialogs;
  QMenu menu;
  qm::addExportActions(&menu, &grid);
  QStringList captions;
  for (QAction* a : menu.actions()) captions << a->text();
  EXPECT_EQ(captions, QStringList({"Export to CSV...", "Export to JSON...", "Export to HTML...",
                                   "Export to Excel (XLSX)...", "Copy as INSERT statements"}));
  dialogs.files.push_back(path("menu.csv"));
  dialogs.texts.push_back({true, "\\t"});
  menu.actions()[0]->trigger();
  EXPECT_EQ(dialogs.lastMessage(), "60 rows exported to " + path("menu.csv"));
  QFile f(path("menu.csv"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readLine(), "ID\tLabel; text\tAMOUNT\tBORN\r\n");
  // A cancelled file dialog writes nothing and says nothing.
  const size_t shown = dialogs.messages().size();
  menu.actions()[3]->trigger();
  EXPECT_EQ(dialogs.messages().size(), shown);
  EXPECT_FALSE(QFile::exists(path("menu.xlsx")));

  dialogs.texts.push_back({true, "dept_copy"});
  menu.actions()[4]->trigger();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("insert into DEPT_COPY (ID, "));
}

namespace {

// A string grid (the statistics page, the browser's column lists) offers the same entries on
// its right button, and its rows go out whole, separators, quotes and line breaks included.
TEST(StringGridExport, RightButtonOffersTheExportsAndTheRowsReadBack) {
  qm::SortGrid grid;
  grid.setTitles({"NAME", "VALUE"});
  grid.setRows({{"parse count", "12"}, {"a;b \"quoted\"", "line\nbreak"}});
  grid.resize(300, 200);
  grid.show();
  QStringList captions;
  QTimer::singleShot(0, [&] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      for (QAction* a : popup->actions()) captions << a->text();
      popup->close();
    }
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), grid.viewport()->mapToGlobal(QPoint(10, 10)));
  QApplication::sendEvent(grid.viewport(), &event);
  EXPECT_EQ(captions, QStringList({"Export to CSV...", "Export to JSON...", "Export to HTML...",
                                   "Export to Excel (XLSX)...", "Copy as INSERT statements"}));

  QTemporaryDir dir;
  qm::ExportOptions options;
  options.separator = QLatin1Char(';');
  EXPECT_EQ(qm::ExportModel(grid.model(), dir.filePath("grid.csv"), qm::ExportFormat::Csv, options), 2);
  const QJsonArray rows = python(kCsvReader, dir.filePath("grid.csv")).array();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].toArray(), QJsonArray({"NAME", "VALUE"}));
  EXPECT_EQ(rows[2].toArray(), QJsonArray({"a;b \"quoted\"", "line\nbreak"}));
}

}  // namespace

namespace {

// A result not fetched to its end is read again for the export, a batch at a time, so the grid
// keeps the rows it shows and the export holds no copy of the result; a result fetched to its
// end is written as it stands.
TEST_F(GridExport, AResultNotFetchedToItsEndIsReadAgainAndTheGridKeepsItsRows) {
  ASSERT_EQ(grid.model()->rowCount(), 25);
  exec("insert into odd values (61, 'late', 61, null)");  // after the grid's cursor opened
  qm::ExportOptions semicolon;
  semicolon.separator = QLatin1Char(';');
  EXPECT_EQ(qm::ExportModel(grid.model(), path("again.csv"), qm::ExportFormat::Csv, semicolon), 61);
  EXPECT_EQ(grid.model()->rowCount(), 25);
  EXPECT_FALSE(ds.AllFetched());
  EXPECT_EQ(python(kCsvReader, path("again.csv")).array().size(), 1 + 61);

  // Fetched to its end, the set is what its cursor saw: the late row is not among its rows.
  while (grid.model()->canFetchMore(QModelIndex())) grid.model()->fetchMore(QModelIndex());
  EXPECT_EQ(qm::ExportModel(grid.model(), path("held.csv"), qm::ExportFormat::Csv), 60);

  // Variables go with the statement read again.
  TOracleDataSet bound;
  bound.setSession(&session);
  bound.setSQL("select id from odd where id > :low order by id");
  bound.DeclareVariable("low", otInteger);
  bound.SetVariable("low", 50);
  bound.QueryAllRecords = false;
  bound.ReadBuffer = 3;
  bound.Open();
  qm::DataGrid boundGrid;
  boundGrid.setDataSet(&bound);
  EXPECT_EQ(qm::InsertStatements(boundGrid.model(), "copy").count("insert into COPY (ID) values ("), 11);
  EXPECT_EQ(bound.RecordCount(), 3);
}

}  // namespace
