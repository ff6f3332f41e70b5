#include "UnitDmBrowser.h"

#include "dbaccess/OracleDataSet.h"
#include "shell/Frame.h"

namespace qm {

TDmBrowser::TDmBrowser(TOracleSession* session, QObject* parent) : QObject(parent), session_(session) {
  setObjectName(QStringLiteral("DmBrowser"));
  // Lists that name one table or tablespace match it exactly: a prefix would bring in the
  // indexes of EMPLOYEES under EMP, the files of USERS2 under USERS.
  QryOwnerObject = add("QryOwnerObject",
                       "select distinct owner from all_objects where object_type = :object_type order by 1",
                       {"object_type"}, "ALL_OBJECTS", "DBA_OBJECTS");
  QryObject = add("QryObject",
                  "select a.object_name, a.status, a.* from all_objects a where object_type = "
                  ":object_type and owner = :owner order by 1",
                  {"object_type", "owner"}, "ALL_OBJECTS", "DBA_OBJECTS");
  QryUser = add("QryUser", "select username from all_users order by username", {});
  QryTablespace = add("QryTablespace", "select * from dba_tablespaces order by tablespace_name", {});
  QryDataFile = add("QryDataFile",
                    "select * from dba_data_files where tablespace_name = :tablespace_name",
                    {"tablespace_name"});
  QryColumn = add("QryColumn",
                  "select * from all_tab_columns where owner = :owner and table_name = :table_name "
                  "order by column_name",
                  {"owner", "table_name"}, "ALL_TAB_COLUMNS", "DBA_TAB_COLUMNS");
  QryIndex = add("QryIndex",
                 "select * from all_indexes where owner = :owner and table_name = :table_name "
                 "order by index_name",
                 {"owner", "table_name"}, "ALL_INDEXES", "DBA_INDEXES");
  QryIndColumn = add("QryIndColumn",
                     "select column_name from all_ind_columns where index_owner = :owner and "
                     "index_name  = :index_name order by column_position",
                     {"owner", "index_name"}, "ALL_IND_COLUMNS", "DBA_IND_COLUMNS");
  QryTrigger = add("QryTrigger",
                   "select trigger_name, status from all_triggers where owner = :owner and "
                   "table_name = :table_name order by 1",
                   {"owner", "table_name"}, "ALL_TRIGGERS", "DBA_TRIGGERS");
  QryConsType = add("QryConsType",
                    "select distinct decode( constraint_type, 'P','Primary Key', 'R','Foreign Key', "
                    "'U','Unique', 'C','Check', 'UNDEFINED') constraint_type from all_constraints "
                    "where table_name = :table_name and owner = :owner",
                    {"table_name", "owner"}, "ALL_CONSTRAINTS", "DBA_CONSTRAINTS");
  QryConstraint = add("QryConstraint",
                      "select constraint_name from all_constraints where table_name = :table_name "
                      "and owner = :owner and constraint_type = :constraint_type",
                      {"table_name", "owner", "constraint_type"}, "ALL_CONSTRAINTS", "DBA_CONSTRAINTS");
  QryConsColumn = add("QryConsColumn",
                      "select *  from all_cons_columns where owner = :owner and table_name = "
                      ":table_name and constraint_name = :constraint_name order by position",
                      {"owner", "table_name", "constraint_name"}, "ALL_CONS_COLUMNS", "DBA_CONS_COLUMNS");
  QrySnapLog = add("QrySnapLog",
                   "select log_table from all_snapshot_logs where master = :table_name and "
                   "log_owner = :owner",
                   {"table_name", "owner"}, "all_snapshot_logs", "dba_snapshot_logs");
}

TDmBrowser::~TDmBrowser() = default;

TOracleDataSet* TDmBrowser::add(const char* name, const QString& text, const QStringList& variables,
                                const char* from, const char* to) {
  auto* ds = new TOracleDataSet(this);
  ds->setObjectName(QString::fromLatin1(name));
  ds->setSession(session_);
  ds->ReadOnly = true;
  ds->QueryAllRecords = false;
  ds->setSQL(QStringList{text});
  for (const QString& v : variables) ds->DeclareVariable(v, otString);
  entries_.push_back({ds, ds->SQL(), from ? QString::fromLatin1(from) : QString(),
                      to ? QString::fromLatin1(to) : QString()});
  return ds;
}

void TDmBrowser::SwitchToDbaViews(bool dbaViews) {
  for (const Entry& e : entries_) {
    QStringList text = e.stored;
    if (dbaViews && !e.from.isEmpty())
      text = QStringList{ReplaceAll(e.stored.join(QLatin1Char('\n')), e.from, e.to)};
    if (e.ds->SQL() == text) continue;
    e.ds->Close();
    e.ds->setSQL(text);
  }
}

QStringList TDmBrowser::StoredText(const TOracleDataSet* ds) const {
  for (const Entry& e : entries_)
    if (e.ds == ds) return e.stored;
  return {};
}

}  // namespace qm
