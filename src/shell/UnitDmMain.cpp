#include "UnitDmMain.h"

#include "Frame.h"
#include "controls/Dialogs.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleQuery.h"

namespace qm {

namespace {

TOracleQuery* makeQuery(TOracleSession* session, QObject* owner, const QStringList& lines) {
  auto* q = new TOracleQuery(owner);
  q->setSession(session);
  q->ReadBuffer = 25;
  q->setSQL(lines);
  return q;
}

void switchText(TOracleQuery* q, const QString& from, const QString& to) {
  q->setSQL(ReplaceAll(q->SQL().join(QLatin1Char('\n')), from, to));
}

}  // namespace

TDmMain::TDmMain(TOracleSession* session, QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("DmMain"));
  QryExec = makeQuery(session, this, {});
  QryExec->setObjectName(QStringLiteral("QryExec"));
  QryObjeto = makeQuery(session, this,
                        {"SELECT ", "     OBJECT_NAME", "FROM", "     ALL_OBJECTS", "WHERE ",
                         "    OBJECT_NAME LIKE  :StrObjeto ", "AND", "    OBJECT_TYPE = :StrTipo",
                         "AND", "    OWNER = :StrUsuario"});
  QryObjeto->setObjectName(QStringLiteral("QryObjeto"));
  QryObjeto->DeclareVariable(QStringLiteral("StrObjeto"), otString);
  QryObjeto->DeclareVariable(QStringLiteral("StrTipo"), otString);
  QryObjeto->DeclareVariable(QStringLiteral("StrUsuario"), otString);
  QryObjeto->BusyCursor = true;
  QryUser = makeQuery(session, this, {"SELECT USERNAME FROM ALL_USERS ORDER BY USERNAME"});
  QryUser->setObjectName(QStringLiteral("QryUser"));
  QrySnapShot = makeQuery(session, this, {"SELECT NAME FROM ALL_SNAPSHOTS ORDER BY NAME"});
  QrySnapShot->setObjectName(QStringLiteral("QrySnapShot"));
  QrySnapShot->Optimize = false;
}

TDmMain::~TDmMain() = default;

void TDmMain::SwitchDictionaryViews(bool dbaViews) {
  if (dbaViews) {
    switchText(QryObjeto, QStringLiteral("ALL_OBJECTS"), QStringLiteral("DBA_OBJECTS"));
    switchText(QryUser, QStringLiteral("ALL_USERS"), QStringLiteral("DBA_USERS"));
    switchText(QrySnapShot, QStringLiteral("ALL_SNAPSHOTS"), QStringLiteral("DBA_SNAPSHOTS"));
  } else {
    switchText(QryObjeto, QStringLiteral("DBA_OBJECTS"), QStringLiteral("ALL_OBJECTS"));
    switchText(QryUser, QStringLiteral("DBA_USERS"), QStringLiteral("ALL_USERS"));
    switchText(QrySnapShot, QStringLiteral("DBA_SNAPSHOTS"), QStringLiteral("ALL_SNAPSHOTS"));
  }
}

QString TDmMain::ConfirmText(const QStringList& lines) {
  return QStringLiteral("This Command Will Executed ") + QLatin1Char('\n') +
         lines.join(QLatin1Char('\n'));
}

bool TDmMain::RunGenerated(QWidget* parent, const QStringList& lines, bool confirm,
                           ErrorMode onError) {
  QryExec->Close();
  QryExec->SQL().clear();
  QryExec->DeleteVariables();
  QryExec->SQL() << lines;
  if (confirm && !Dialogs::confirm(parent, ConfirmText(lines), QStringLiteral("Confirm")))
    return false;
  try {
    QryExec->Execute();
  } catch (const EOracleError& e) {
    switch (onError) {
      case Raise: throw;
      case Swallow: break;
      case ShowMessage:
        Dialogs::message(parent, e.Message(), QStringLiteral("Quillmark"));
        break;
      case ShowMessageAndStatement:
        Dialogs::message(parent,
                         e.Message() + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')),
                         QStringLiteral("Quillmark"));
        break;
    }
    return false;
  }
  return true;
}

}  // namespace qm
