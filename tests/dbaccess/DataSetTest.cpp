// Result sets, their model and the editing protocol against the simulated server.
#include "SimFixture.h"

#include "OracleDataSet.h"
#include "OracleError.h"
#include "OracleQuery.h"

#include <controls/Dialogs.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>

namespace {

QString failure(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDatabaseError& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

const QString kNoRowid =
    " cannot be performed without a rowid.\nProvide a rowid in the query or handle this action in "
    "the OnApplyRecord event";

}  // namespace

TEST_F(SimTest, ModelFetchesAsTheViewAsks) {
  auto s = logon("scott", "tiger");
  makeRows(*s, "rows30", 30);
  TOracleDataSet ds;
  ds.setSession(s.get());
  ds.QueryAllRecords = false;
  ds.setSQL("select n, label from rows30 order by n");
  TOracleDataModel model(&ds);
  ds.Open();
  EXPECT_EQ(model.rowCount(), 25);
  EXPECT_EQ(model.columnCount(), 2);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "LABEL");
  EXPECT_EQ(model.data(model.index(24, 0)).toString(), "25");
  EXPECT_TRUE(model.canFetchMore(QModelIndex()));
  model.fetchMore(QModelIndex());
  EXPECT_EQ(model.rowCount(), 30);
  EXPECT_FALSE(model.canFetchMore(QModelIndex()));
  EXPECT_EQ(model.data(model.index(29, 1)).toString(), "row 30");

  // A view bound to the model and the set keep one current row.
  QTableView view;
  view.setModel(&model);
  model.bindView(&view);
  view.setCurrentIndex(model.index(27, 1));
  EXPECT_EQ(ds.RecNo(), 27);
  EXPECT_EQ(ds.FieldByName("N").AsInteger(), 28);
  ds.First();
  EXPECT_EQ(view.currentIndex().row(), 0);
  EXPECT_EQ(view.currentIndex().column(), 1);

  ds.Close();
  EXPECT_EQ(model.rowCount(), 0);
  ds.QueryAllRecords = true;
  ds.Open();
  EXPECT_EQ(model.rowCount(), 30);
  EXPECT_EQ(ds.RecordCount(), 30);
  EXPECT_EQ(ds.CountQueryHits(), 30);
}

TEST_F(SimTest, RefreshTellsTheModelWhichRowsChanged) {
  auto s = logon("scott", "tiger");
  makeRows(*s, "rows5", 5);
  TOracleDataSet ds;
  ds.setSession(s.get());
  ds.setSQL("select n, label from rows5 order by n");
  TOracleDataModel model(&ds);
  ds.Open();
  ds.setRecNo(2);
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

  // Rows are compared by position with those shown before.
  struct Case {
    const char* change;
    QVector<QPair<int, int>> changedCells;  // row, column
    QPair<int, int> insertedRows, removedRows;  // first, last; -1 when none
    QStringList labels;
  };
  const Case cases[] = {
      {"update rows5 set label = 'four' where n = 4", {{3, 1}}, {-1, -1}, {-1, -1},
       {"row 1", "row 2", "row 3", "four", "row 5"}},
      {"insert into rows5 values (6, 'row 6')", {}, {5, 5}, {-1, -1},
       {"row 1", "row 2", "row 3", "four", "row 5", "row 6"}},
      {"delete from rows5 where n in (2, 6)", {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}}, {-1, -1}, {4, 5},
       {"row 1", "row 3", "four", "row 5"}},
      {"", {}, {-1, -1}, {-1, -1}, {"row 1", "row 3", "four", "row 5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    if (*c.change) exec(*s, c.change);
    changed.clear();
    inserted.clear();
    removed.clear();
    ds.Refresh();
    EXPECT_EQ(resets.count(), 0);
    QVector<QPair<int, int>> cells;
    for (const auto& args : changed) {
      const auto from = args[0].value<QModelIndex>(), to = args[1].value<QModelIndex>();
      EXPECT_EQ(from, to);
      cells << qMakePair(from.row(), from.column());
    }
    EXPECT_EQ(cells, c.changedCells);
    const auto range = [](const QSignalSpy& spy) {
      return spy.isEmpty() ? qMakePair(-1, -1) : qMakePair(spy[0][1].toInt(), spy[0][2].toInt());
    };
    EXPECT_EQ(range(inserted), c.insertedRows);
    EXPECT_EQ(range(removed), c.removedRows);
    QStringList labels;
    for (int r = 0; r < model.rowCount(); ++r) labels << model.data(model.index(r, 1)).toString();
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(ds.RecNo(), 2);  // the current record keeps its place
  }

  // Other columns under the same statement: the grid starts afresh.
  ds.setSQL("select * from rows5 order by n");
  ds.Refresh();
  ASSERT_EQ(model.columnCount(), 2);
  resets.clear();
  ds.Refresh();
  EXPECT_EQ(resets.count(), 0);
  exec(*s, "alter table rows5 add (extra number)");
  ds.Refresh();
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(model.columnCount(), 3);
  EXPECT_EQ(model.rowCount(), 4);

  // A refresh that fails closes the set, as before.
  exec(*s, "drop table rows5");
  const QString error = failure([&] { ds.Refresh(); });
  EXPECT_TRUE(error.startsWith("ORA-00942")) << error.toStdString();
  EXPECT_FALSE(ds.Active());
  EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(SimTest, MovingLocatingAndFields) {
  auto s = logon("scott", "tiger");
  TOracleDataSet ds;
  ds.setSession(s.get());
  ds.QueryAllRecords = false;
  ds.ReadBuffer = 5;
  ds.setSQL("select empno, ename, sal, hiredate from emp order by empno");
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 5);
  EXPECT_EQ(ds.FieldByName("ename").DataType(), ftString);
  EXPECT_EQ(ds.FieldByName("EMPNO").DataType(), ftInteger);
  EXPECT_EQ(ds.FieldByName("HIREDATE").DataType(), ftDateTime);
  EXPECT_EQ(failure([&] { ds.FieldByName("NOPE"); }), "Field NOPE does not exist");
  EXPECT_TRUE(ds.Locate({"ENAME"}, {"KING"}));
  EXPECT_EQ(ds.FieldByName("ENAME").AsString(), "KING");
  EXPECT_GT(ds.RecordCount(), 5);  // fetched on as far as needed
  EXPECT_FALSE(ds.Locate({"ENAME"}, {"NOBODY"}));
  EXPECT_TRUE(ds.Locate({"ename"}, {"mil"}, true, true));
  EXPECT_EQ(ds.FieldByName("ENAME").AsString(), "MILLER");
  ds.First();
  EXPECT_TRUE(ds.Bof());
  int n = 0;
  for (; !ds.Eof(); ds.Next()) ++n;
  EXPECT_EQ(n, 14);
  EXPECT_EQ(ds.RecordCount(), 14);
  // The count leaves the open rows alone and drops a final terminator.
  ds.setSQL("select empno from emp where deptno = 10 -- accounting;");
  EXPECT_EQ(ds.CountQueryHits(), 3);
  EXPECT_EQ(ds.RecordCount(), 14);
}

TEST_F(SimTest, QueryByExampleRewritesAndReturnsToBrowsing) {
  auto s = logon("scott", "tiger");
  TOracleDataSet ds;
  ds.setSession(s.get());
  ds.setSQL("select ename, sal, deptno from emp order by ename");
  ds.Open();
  ds.setQBEMode(true);
  EXPECT_EQ(ds.State(), dsQBE);
  EXPECT_EQ(failure([&] { ds.Next(); }), "Operation not allowed in QBE mode");
  ds.FieldByName("ENAME").setValue("S*");
  ds.ExecuteQBE();
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.LastStatement().split("\r\n"),
            QStringList({"select ename, sal, deptno from emp", "where ENAME like 'S%'",
                         "order by ename", "/* Modified for QBE */"}));
  EXPECT_EQ(ds.RecordCount(), 2);  // SCOTT, SMITH
  EXPECT_EQ(ds.FieldByName("ENAME").AsString(), "SCOTT");

  // The example values come back, and a number is bound.
  ds.setQBEMode(true);
  EXPECT_EQ(ds.QBEValue(0).toString(), "S*");
  ds.setQBEValue(0, QVariant());
  ds.setQBEValue(1, "3000");
  ds.Refresh();
  EXPECT_EQ(ds.RecordCount(), 2);  // FORD, SCOTT
  EXPECT_TRUE(ds.LastStatement().contains("SAL = :doa__qbe2"));

  // An existing condition is kept in parentheses.
  ds.Close();
  ds.setSQL("select ename, deptno from emp where deptno = 20");
  ds.Open();
  ds.setQBEMode(true);
  ds.setQBEValue(0, "?MITH");
  ds.ExecuteQBE();
  EXPECT_TRUE(ds.LastStatement().contains("where (deptno = 20)\r\nand\r\n(ENAME like '_MITH')"));
  EXPECT_EQ(ds.RecordCount(), 1);
  EXPECT_EQ(ds.CountQueryHits(), 1);
}

TEST_F(SimTest, EditingWithoutRowidIsRefused) {
  auto s = logon("scott", "tiger");
  TOracleDataSet ds;
  ds.setSession(s.get());
  ds.setSQL("select empno, ename from emp order by empno");
  ds.Open();
  EXPECT_EQ(failure([&] { ds.FieldByName("ENAME").setValue("X"); }), "A lock, refresh or check" + kNoRowid);
  EXPECT_EQ(ds.State(), dsBrowse);
  ds.LockingMode = lmNone;
  ds.FieldByName("ENAME").setValue("X");
  EXPECT_EQ(failure([&] { ds.Post(); }), "An update" + kNoRowid);
  ds.Cancel();
  EXPECT_EQ(ds.FieldByName("ENAME").AsString(), "SMITH");
  EXPECT_EQ(failure([&] { ds.Delete(); }), "A delete" + kNoRowid);
  ds.ReadOnly = true;
  EXPECT_NE(failure([&] { ds.Edit(); }), "(nothing raised)");
}

TEST_F(SimTest, EditingUpdatesInsertsAndDeletesByRowid) {
  auto s = logon("scott", "tiger");
  auto other = logon("scott", "tiger");
  TOracleDataSet ds;
  ds.setSession(s.get());
  ds.RefreshOptions = roAfterInsert | roAfterUpdate | roAllFields;
  ds.setSQL("select rowid, empno, ename, sal from emp order by empno");
  TOracleDataModel model(&ds);
  model.Editable = true;
  ds.Open();
  ASSERT_TRUE(model.setData(model.index(0, 2), "SMYTHE"));  // posted at once, committed
  EXPECT_EQ(scalar(*other, "select ename from emp where empno = 7369"), "SMYTHE");

  ds.FieldByName("SAL").setValue(QVariant());
  ds.Post();
  EXPECT_EQ(scalar(*other, "select nvl(to_char(sal), 'null') from emp where empno = 7369"), "null");

  ds.Append();
  ds.FieldByName("EMPNO").setValue(9999);
  ds.FieldByName("ENAME").setValue("NEWBIE");
  ds.Post();
  EXPECT_EQ(ds.FieldByName("ROWID").AsString().size(), 18);
  EXPECT_EQ(scalar(*other, "select ename from emp where empno = 9999"), "NEWBIE");

  ds.Delete();
  EXPECT_EQ(scalar(*other, "select count(*) from emp where empno = 9999"), "0");

  // Without CommitOnPost the change stays in the session's transaction.
  ds.CommitOnPost = false;
  ds.First();
  ds.FieldByName("ENAME").setValue("PENDING");
  EXPECT_EQ(failure([&] { ds.setQBEMode(true); }), "QBE mode not allowed with pending updates");
  ds.Post();
  EXPECT_TRUE(s->InTransaction());
  EXPECT_EQ(scalar(*other, "select ename from emp where empno = 7369"), "SMYTHE");
  s->Rollback();
}

TEST_F(SimTest, AnotherUsersLockChangeOrDeleteIsReported) {
  auto s = logon("scott", "tiger");
  auto other = logon("scott", "tiger");
  TOracleDataSet ds;
  ds.setSession(s.get());
  ds.setSQL("select rowid, empno, ename from emp order by empno");
  ds.Open();

  exec(*other, "update emp set ename = ename where empno = 7369");  // holds the row
  EXPECT_EQ(failure([&] { ds.Edit(); }), "Record is locked by another user");
  other->Rollback();

  exec(*other, "update emp set ename = 'CHANGED' where empno = 7369");
  other->Commit();
  EXPECT_EQ(failure([&] { ds.Edit(); }), "Record has been changed by another user");
  EXPECT_EQ(ds.FieldByName("ENAME").AsString(), "CHANGED");  // re-read
  s->Rollback();

  ds.Next();
  exec(*other, "delete from emp where empno = 7499");
  other->Commit();
  EXPECT_EQ(failure([&] { ds.Edit(); }), "Record has been deleted by another user");
  EXPECT_EQ(failure([&] { ds.RefreshRecord(); }), "Record has been deleted by another user");

  ds.First();
  exec(*other, "update emp set ename = 'AGAIN' where empno = 7369");
  other->Commit();
  ds.RefreshRecord();
  EXPECT_EQ(ds.FieldByName("ENAME").AsString(), "AGAIN");

  // Without the lock at edit time, a row deleted meanwhile fails the post; the edit is kept.
  s->Rollback();
  ds.LockingMode = lmNone;
  ds.Edit();
  ds.FieldByName("ENAME").setValue("LOST");
  exec(*other, "delete from emp where empno = 7369");
  other->Commit();
  EXPECT_EQ(failure([&] { ds.Post(); }), "Record has been deleted by another user");
  EXPECT_EQ(ds.State(), dsEdit);
  EXPECT_EQ(ds.FieldByName("ENAME").AsString(), "LOST");
}

// The grid shows a number the same whether its column's precision lets it travel as an integer
// or double or it comes as text, every digit of an 18-digit key included.
TEST_F(SimTest, ModelShowsNumbersAlikeHoweverTheyTravel) {
  auto s = logon("scott", "tiger");
  exec(*s, "create table shown (k number(18), a number(10,2), d date)");
  exec(*s, "insert into shown values (123456789012345678, -1234.5, to_date('2026-12-24 10:30:00', 'YYYY-MM-DD HH24:MI:SS'))");
  exec(*s, "insert into shown values (-5, .05, null)");
  TOracleDataSet ds;
  ds.setSession(s.get());
  ds.setSQL("select k, a, d, k + 0, a + 0, d + 0 from shown order by a");
  TOracleDataModel model(&ds);
  ds.Open();
  ASSERT_EQ(model.rowCount(), 2);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(model.data(model.index(r, c)).toString(), model.data(model.index(r, c + 3)).toString()) << r << c;
      EXPECT_EQ(ds.RowValue(r, c), ds.RowValue(r, c + 3)) << r << c;
    }
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), "123456789012345678");
}

TEST_F(SimTest, GridShowsClobAsTextAndBlobAsHex) {
  auto s = logon("scott", "tiger");
  exec(*s, "create table docs (id number(5), body clob, pic blob)");
  exec(*s, "insert into docs values (1, 'some text', hextoraw('0A1BFF'))");
  TOracleDataSet ds;
  ds.setSession(s.get());
  ds.setSQL("select id, body, pic from docs");
  TOracleDataModel model(&ds);
  ds.Open();
  ASSERT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.data(model.index(0, 1)).toString(), "some text");
  EXPECT_EQ(model.data(model.index(0, 2)).toString(), "0A1BFF");
}

TEST_F(SimTest, EditingLobColumnsInTheGrid) {
  auto s = logon("scott", "tiger");
  auto other = logon("scott", "tiger");
  exec(*s, "create table docs (id number(5), body clob, pic blob)");
  exec(*s, "insert into docs values (1, 'draft', hextoraw('0102'))");
  exec(*s, "commit");
  TOracleDataSet ds;
  ds.setSession(s.get());
  ds.RefreshOptions = roAfterInsert | roAfterUpdate | roAllFields;
  ds.setSQL("select a.*, a.rowid from docs a order by id");
  TOracleDataModel model(&ds);
  model.Editable = true;
  ds.Open();
  // Another column changes; the BLOB of the row goes along untouched.
  ASSERT_TRUE(model.setData(model.index(0, 0), 2));
  EXPECT_EQ(scalar(*other, "select id from docs"), "2");
  ASSERT_TRUE(model.setData(model.index(0, 2), "CAFE"));  // typed as the grid shows it
  EXPECT_EQ(model.data(model.index(0, 2)).toString(), "CAFE");
  EXPECT_EQ(failure([&] { ds.FieldByName("PIC").setValue("XYZ"); }), "'XYZ' is not a valid value for field PIC");
  ds.Cancel();
  const QString text = QString("chapter ").repeated(700);  // 5600 characters
  ASSERT_TRUE(model.setData(model.index(0, 1), text));
  ds.Append();
  ds.FieldByName("ID").setValue(3);
  ds.FieldByName("BODY").setValue("new one");
  ds.FieldByName("PIC").setValue("00FF");
  ds.Post();
  TOracleDataSet check;
  check.setSession(other.get());
  check.setSQL("select id, body, pic from docs order by id");
  TOracleDataModel seen(&check);
  check.Open();
  ASSERT_EQ(seen.rowCount(), 2);
  EXPECT_EQ(seen.data(seen.index(0, 0)).toString(), "2");
  EXPECT_EQ(seen.data(seen.index(0, 1)).toString(), text);
  EXPECT_EQ(seen.data(seen.index(0, 2)).toString(), "CAFE");
  EXPECT_EQ(seen.data(seen.index(1, 1)).toString(), "new one");
  EXPECT_EQ(seen.data(seen.index(1, 2)).toString(), "00FF");
}

TEST_F(SimTest, EditingByRestrictedRowidsOfOracle7) {
  db->addDatabase("SEVEN", true);
  auto s = logon("scott", "tiger", "SEVEN");
  auto other = logon("scott", "tiger", "SEVEN");
  TOracleDataSet ds;
  ds.setSession(s.get());
  ds.RefreshOptions = roAfterInsert | roAfterUpdate | roAllFields;
  ds.setSQL("select a.*, a.rowid from dept a order by deptno");
  TOracleDataModel model(&ds);
  model.Editable = true;
  ds.Open();
  const QRegularExpression restricted("^[0-9A-F]{8}\\.[0-9A-F]{4}\\.[0-9A-F]{4}$");
  EXPECT_TRUE(restricted.match(ds.FieldByName("ROWID").AsString()).hasMatch()) << ds.FieldByName("ROWID").AsString().toStdString();
  ASSERT_TRUE(model.setData(model.index(0, 1), "BOOKS"));
  EXPECT_EQ(scalar(*other, "select dname from dept where deptno = 10"), "BOOKS");
  ds.Append();
  ds.FieldByName("DEPTNO").setValue(60);
  ds.FieldByName("DNAME").setValue("LAB");
  ds.Post();
  EXPECT_TRUE(restricted.match(ds.FieldByName("ROWID").AsString()).hasMatch());
  EXPECT_EQ(scalar(*other, "select dname from dept where deptno = 60"), "LAB");
  ds.Delete();
  EXPECT_EQ(scalar(*other, "select count(*) from dept where deptno = 60"), "0");
}
