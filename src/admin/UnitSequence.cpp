#include "UnitSequence.h"

#include <QCloseEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "AdminText.h"
#include "UnitSequenceCreate.h"
#include "controls/DataGrid.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "dbaccess/OracleQuery.h"
#include "shell/ListKit.h"

using namespace qm::kit;

const QStringList TFrmSequence::SqlSequence = {
    "select sequence_owner , sequence_name , Last_Number, min_value , Max_Value , Increment_by , "
    "Cycle_FLAG , Cache_Size from all_sequences order by sequence_owner, sequence_name"};

TFrmSequence::TFrmSequence(QWidget* parent) : TFrmBase(parent) {
  setObjectName(QStringLiteral("FrmSequence"));
  setWindowTitle(QStringLiteral("Sequences"));
  resize(900, 480);

  QrySequence = makeDataSet(this, "QrySequence", SqlSequence, false);
  QryExec = makeQuery(this, "QryExec", {});

  auto* bar = toolBar(this);
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close"), QStringLiteral("Close"));
  BtnCreate = toolButton(bar, "BtnCreate", QStringLiteral("Create Sequence"));
  bar->addSeparator();
  NavSequence = new TOracleNavigator(bar);
  NavSequence->setObjectName(QStringLiteral("NavSequence"));
  NavSequence->setVisibleButtons({nbPrior, nbNext, nbEnterQBE, nbExecuteQBE, nbRefresh});
  NavSequence->setDataSet(QrySequence);
  bar->addWidget(NavSequence);

  GridSequence = makeGrid(this, "GridSequence", QrySequence);
  GridSequence->setContextMenuPolicy(Qt::CustomContextMenu);
  PopupSequence = new QMenu(this);
  PopupSequence->setObjectName(QStringLiteral("PopupSequence"));
  QAction* drop = PopupSequence->addAction(QStringLiteral("Drop Sequence"));
  drop->setObjectName(QStringLiteral("MnuDropSequence"));
  connect(drop, &QAction::triggered, this, [this] { qm::guard(this, [this] { DropSequenceClick(); }); });
  connect(GridSequence, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupSequence->popup(GridSequence->viewport()->mapToGlobal(p)); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(GridSequence, 1);

  connect(BtnClose, &QToolButton::clicked, this, &QWidget::close);
  connect(BtnCreate, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnCreateClick(); }); });
  setFocusProxy(GridSequence);
  qm::guard(this, [this] { QrySequence->Open(); });
}

TFrmSequence::~TFrmSequence() = default;

void TFrmSequence::BtnCreateClick() {
  std::unique_ptr<TFrmSequenceCreate> dlg(new TFrmSequenceCreate(this));
  dlg->exec();
}

void TFrmSequence::DropSequenceClick() {
  const QString owner = currentText(QrySequence, QStringLiteral("SEQUENCE_OWNER"));
  const QString name = currentText(QrySequence, QStringLiteral("SEQUENCE_NAME"));
  if (!qm::Dialogs::confirm(this, QStringLiteral("Drop Sequence ") + owner + QLatin1Char('.') + name,
                            QStringLiteral("Confirm")))
    return;
  QryExec->Close();
  QryExec->DeleteVariables();
  QryExec->SQL().clear();
  QryExec->SQL() << qm::admin::DropSequenceLines(owner, name);
  QryExec->Execute();
  QryExec->Close();
  QryExec->SQL().clear();
  QrySequence->Close();
  QrySequence->Open();
}

void TFrmSequence::closeEvent(QCloseEvent* event) {
  QrySequence->Close();
  TFrmBase::closeEvent(event);
}
