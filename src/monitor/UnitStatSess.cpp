#include "UnitStatSess.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "MonitorCommon.h"
#include "controls/DataGrid.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"

using namespace qm::monitor;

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
  DsStatSess = new TOracleDataModel(QryStatSess, this);
  DsStatSess->setObjectName(QStringLiteral("DsStatSess"));
  GridStatSess = new qm::DataGrid(this);
  GridStatSess->setObjectName(QStringLiteral("GridStatSess"));
  GridStatSess->setModel(DsStatSess);
  DsStatSess->bindView(GridStatSess);
  connect(QryStatSess, &TOracleDataSet::AfterOpen, GridStatSess, [this] { fitColumns(GridStatSess); });

  BtnClose = new QToolButton(this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  BtnClose->setText(QStringLiteral("Close"));
  connect(BtnClose, &QToolButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(GridStatSess, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(BtnClose);
  layout->addLayout(row);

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
