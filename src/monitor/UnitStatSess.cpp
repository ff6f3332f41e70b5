#include "UnitStatSess.h"

#include "shell/ListKit.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"

using namespace qm::kit;

const QStringList TFrmSessStat::SqlStatSess = {
    "select a.sid, a.username, c.name ,b.value from v$session a, v$sesstat b, v$statname c "
    "where a.sid = b.sid and b.statistic# = c.statistic# and value > 0 and A.SID = :sid "
    "order by upper(c.name)"};
const QString TFrmSessStat::AccessErrorText =
    QStringLiteral("Access Error:  \"Grant on v$session, v$sesstat, v$statname\" Solve!");

TFrmSessStat::TFrmSessStat(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmSessStat"));
  setWindowTitle(QStringLiteral("Session Statistics"));
  setModal(true);
  resize(520, 460);

  QryStatSess = makeDataSet(this, "QryStatSess", SqlStatSess, true);
  QryStatSess->DeclareVariable(QStringLiteral("SID"), otInteger);
  const ListDialogParts parts = buildListDialog(this, QryStatSess, "DsStatSess", "GridStatSess");
  DsStatSess = parts.model;
  GridStatSess = parts.grid;
  BtnClose = parts.close;

  FormCreate();
}

TFrmSessStat::~TFrmSessStat() = default;

void TFrmSessStat::FormCreate() {
  // With :SID unset the statement yields nothing: it only proves the views can be read.
  try {
    QryStatSess->Open();
  } catch (const std::exception&) {
    qm::Dialogs::message(this, AccessErrorText, QStringLiteral("Quillmark"));
  }
}

void TFrmSessStat::done(int result) {
  QryStatSess->Close();
  QDialog::done(result);
}
