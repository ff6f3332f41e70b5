#include "UnitConstraintMOnitor.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "MonitorViews.h"
#include "controls/DataGrid.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "shell/Frame.h"
#include "shell/ListKit.h"

using namespace qm::kit;
using namespace qm::monitor;

const QStringList TFrmConstraintMonitor::SqlConstraint = {
    "select * from all_constraints where (status = :status or :status is null) order by owner,table_name"};

TFrmConstraintMonitor::TFrmConstraintMonitor(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmConstraintMonitor"));
  setWindowTitle(QStringLiteral("Constraint Monitor"));
  resize(900, 480);

  QryConstraint = makeDataSet(this, "QryConstraint", SqlConstraint, false);
  QryConstraint->DeclareVariable(QStringLiteral("STATUS"), otString);
  DsConstraint = new TOracleDataModel(QryConstraint, this);
  DsConstraint->setObjectName(QStringLiteral("DsConstraint"));

  QToolBar* bar = toolBar(this);
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close"), QStringLiteral("Close Window"));
  bar->addSeparator();
  CbStatus = new QComboBox(bar);
  CbStatus->setObjectName(QStringLiteral("CbStatus"));
  CbStatus->setEditable(true);
  CbStatus->setInsertPolicy(QComboBox::NoInsert);
  CbStatus->addItems({QStringLiteral("DISABLED"), QStringLiteral("ENABLED"), QStringLiteral("ALL")});
  CbStatus->setCurrentIndex(0);
  CbStatus->setMinimumWidth(120);
  bar->addWidget(CbStatus);
  bar->addSeparator();
  NavConstraint = makeNavigator(bar, "NavConstraint",
                                {nbPrior, nbNext, nbCancel, nbEnterQBE, nbExecuteQBE, nbRefresh}, QryConstraint);

  GridConstraint = monitorGrid(this, "GridConstraint", DsConstraint, QryConstraint);
  setFocusProxy(GridConstraint);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(GridConstraint, 1);

  connect(BtnClose, &QToolButton::clicked, this, &QWidget::close);
  connect(CbStatus, &QComboBox::editTextChanged, this, [this] { qm::guard(this, [this] { CbStatusChange(); }); });

  qm::guard(this, [this] { FormCreate(); });
}

TFrmConstraintMonitor::~TFrmConstraintMonitor() = default;

void TFrmConstraintMonitor::FormCreate() {
  // A user who may read the DBA_ views sees every schema's constraints.
  if (frame().DbaViews())
    QryConstraint->setSQL(qm::ReplaceAll(QryConstraint->SQL().join(QLatin1Char('\n')),
                                         QStringLiteral("ALL_CONSTRAINTS"), QStringLiteral("DBA_CONSTRAINTS")));
  CbStatusChange();
}

void TFrmConstraintMonitor::CbStatusChange() {
  const QVariant before = QryConstraint->GetVariable(QStringLiteral("STATUS"));
  QryConstraint->ClearVariables();
  // "ALL" leaves :STATUS null, which the statement takes as every status.
  if (CbStatus->currentText() != QLatin1String("ALL"))
    QryConstraint->SetVariable(QStringLiteral("STATUS"), CbStatus->currentText());
  QryConstraint->Refresh();
  // Another status is another list: it starts at its first row.
  if (QryConstraint->GetVariable(QStringLiteral("STATUS")) != before && !QryConstraint->IsEmpty())
    QryConstraint->First();
}

void TFrmConstraintMonitor::closeEvent(QCloseEvent* event) {
  QryConstraint->Close();
  QWidget::closeEvent(event);
}
