#include "UnitAccess.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "MonitorCommon.h"
#include "controls/DataGrid.h"
#include "dbaccess/OracleDataSet.h"

using namespace qm::monitor;

const QStringList TFrmAccess::SqlAccess = {
    "select substr(owner,1,30) owner, substr(object,1,30) object, Substr(type,1,30) type "
    "from v$access where sid  = :sid order by Object"};

TFrmAccess::TFrmAccess(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmAccess"));
  setWindowTitle(QStringLiteral("Objects  in use"));
  setModal(true);
  resize(520, 400);

  QryAccess = makeDataSet(this, "QryAccess", SqlAccess, true);
  QryAccess->DeclareVariable(QStringLiteral("SID"), otString);
  DsAccess = new TOracleDataModel(QryAccess, this);
  DsAccess->setObjectName(QStringLiteral("DsAccess"));
  GridAccess = new qm::DataGrid(this);
  GridAccess->setObjectName(QStringLiteral("GridAccess"));
  GridAccess->setModel(DsAccess);
  DsAccess->bindView(GridAccess);
  connect(QryAccess, &TOracleDataSet::AfterOpen, GridAccess, [this] { fitColumns(GridAccess); });

  BtnClose = new QToolButton(this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  BtnClose->setText(QStringLiteral("Close"));
  connect(BtnClose, &QToolButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(GridAccess, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(BtnClose);
  layout->addLayout(row);
}

TFrmAccess::~TFrmAccess() = default;

void TFrmAccess::done(int result) {
  QryAccess->Close();
  QDialog::done(result);
}
