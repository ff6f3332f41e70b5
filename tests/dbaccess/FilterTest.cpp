// The result set's client-side row filter, against the simulated server.
#include "SimFixture.h"

#include "OracleDataSet.h"
#include "OracleError.h"

namespace {

QStringList labels(TOracleDataSet& ds) {
  QStringList out;
  for (int r = 0; r < ds.RecordCount(); ++r) out << ds.RowText(r, 1);
  return out;
}

}  // namespace

TEST_F(SimTest, FilterKeepsMatchingRowsInOrderWithoutFetching) {
  REQUIRE_SIM();
  auto s = logon("scott", "tiger");
  makeRows(*s, "rows12", 12);
  TOracleDataSet ds;
  ds.setSession(s.get());
  ds.setSQL("select n, label from rows12 order by n");
  TOracleDataModel model(&ds);
  ds.Open();
  ASSERT_EQ(ds.RecordCount(), 12);

  struct Case {
    const char* filter;
    QStringList rows;
  } cases[] = {
      {"LABEL = '*1*'", {"row 1", "row 10", "row 11", "row 12"}},
      {"label = 'row ?'", {"row 1", "row 2", "row 3", "row 4", "row 5", "row 6", "row 7", "row 8", "row 9"}},
      {"LABEL = 'row 1'", {"row 1"}},
      {"LABEL = 'ROW*'", {}},  // case counts
      {"LABEL='*2'", {"row 2", "row 12"}},
  };
  ds.setFiltered(true);
  for (const Case& c : cases) {
    ds.setFilter(QString::fromLatin1(c.filter));
    EXPECT_EQ(labels(ds), c.rows) << c.filter;
    EXPECT_EQ(model.rowCount(), c.rows.size()) << c.filter;
    EXPECT_EQ(ds.RecNo(), c.rows.isEmpty() ? -1 : 0);
  }
  // Moves stay among the kept rows.
  ds.setFilter("LABEL = '*1*'");
  ds.Next();
  EXPECT_EQ(ds.FieldByName("LABEL").AsString(), "row 10");
  ds.Last();
  EXPECT_EQ(ds.FieldByName("N").AsInteger(), 12);

  // The table changes; switching the filter off shows the rows fetched, not the new ones.
  exec(*s, "delete from rows12 where n > 6");
  ds.setFiltered(false);
  EXPECT_EQ(ds.RecordCount(), 12);
  EXPECT_EQ(model.rowCount(), 12);

  // A re-open keeps the filter.
  ds.setFilter("LABEL = '*1*'");
  ds.setFiltered(true);
  ds.Close();
  ds.Open();
  EXPECT_EQ(labels(ds), QStringList({"row 1"}));
}

TEST_F(SimTest, FilterRefusesEditsAndBadExpressions) {
  REQUIRE_SIM();
  auto s = logon("scott", "tiger");
  makeRows(*s, "rows5", 5);
  TOracleDataSet ds;
  ds.setSession(s.get());
  ds.setSQL("select n, label, rowid from rows5 order by n");
  ds.Open();
  ds.setFilter("LABEL = 'row 2'");
  ds.setFiltered(true);
  EXPECT_THROW(ds.Edit(), EDatabaseError);
  EXPECT_THROW(ds.Delete(), EDatabaseError);
  EXPECT_EQ(scalar(*s, "select count(*) from rows5"), "5");

  ds.setFiltered(false);
  ds.setFilter("LABEL like 'x'");
  EXPECT_THROW(ds.setFiltered(true), EDatabaseError);
  EXPECT_EQ(ds.RecordCount(), 5) << "a bad expression hides nothing";
  ds.setFiltered(false);
  ds.setFilter("NOSUCH = 'x'");
  EXPECT_THROW(ds.setFiltered(true), EDatabaseError);
  EXPECT_EQ(ds.RecordCount(), 5);
}
