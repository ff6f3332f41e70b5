#include "UnitDmUser.h"

#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleQuery.h"

const QStringList TDmUser::SqlTables = {"SELECT ", "   *", "FROM ", "  USER_TABLES", "ORDER BY ",
                                        "   TABLE_NAME"};
const QStringList TDmUser::SqlUser = {"SELECT * FROM DBA_USERS ORDER BY USERNAME"};
const QStringList TDmUser::SqlDireitos = {"SELECT * FROM DBA_TAB_PRIVS", "WHERE GRANTEE = :USERNAME",
                                          "ORDER BY OWNER, TABLE_NAME"};

namespace {
TOracleDataSet* readOnlySet(QObject* owner, TOracleSession* session, const char* name,
                            const QStringList& lines) {
  auto* ds = new TOracleDataSet(owner);
  ds->setObjectName(QString::fromLatin1(name));
  ds->setSession(session);
  ds->setSQL(lines);
  ds->ReadOnly = true;
  return ds;
}
}  // namespace

TDmUser::TDmUser(TOracleSession* session, QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("DmUser"));
  QryTables = readOnlySet(this, session, "QryTables", SqlTables);
  QryUser = readOnlySet(this, session, "QryUser", SqlUser);
  QryDireitos = readOnlySet(this, session, "QryDireitos", SqlDireitos);
  QryDireitos->DeclareVariable(QStringLiteral("USERNAME"), otString);
  QryGera = new TOracleQuery(this);
  QryGera->setObjectName(QStringLiteral("QryGera"));
  QryGera->setSession(session);
  connect(QryUser, &TOracleDataSet::AfterScroll, this, [this] { QryUserAfterScroll(); });
}

TDmUser::~TDmUser() = default;

void TDmUser::QryUserAfterScroll() {
  QryDireitos->Close();
  if (!QryUser->Active() || QryUser->IsEmpty()) return;
  QryDireitos->SetVariable(QStringLiteral("USERNAME"),
                           QryUser->FieldByName(QStringLiteral("USERNAME")).AsString());
  QryDireitos->Open();
}
