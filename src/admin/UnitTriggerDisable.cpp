#include "UnitTriggerDisable.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "AdminText.h"
#include "controls/DataGrid.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleNavigator.h"
#include "dbaccess/OracleQuery.h"
#include "shell/Frame.h"
#include "shell/ListKit.h"
#include "shell/UnitDmMain.h"

using namespace qm::kit;
using qm::admin::TriggerCommand;

const QStringList TFrmTriggerDisable::SqlTriggerDisable = {
    "SELECT OWNER , TRIGGER_NAME, TABLE_NAME, STATUS, TRIGGER_TYPE FROM ALL_TRIGGERS WHERE STATUS "
    "LIKE '%' || :STATUS || '%'"};

namespace {
const QString kTriggerEditor = QStringLiteral("TFrmTrigger");
}

TFrmTriggerDisable::TFrmTriggerDisable(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmTriggerDisable"));
  setWindowTitle(QStringLiteral("Status Trigger"));
  resize(900, 480);

  QryTriggerDisable = makeDataSet(this, "QryTriggerDisable", SqlTriggerDisable, true);
  QryTriggerDisable->DeclareVariable(QStringLiteral("STATUS"), otString);

  auto* bar = toolBar(this);
  BtnExit = toolButton(bar, "BtnExit", QStringLiteral("Close"), QStringLiteral("Close Window"));
  BtnDropTrigger = toolButton(bar, "BtnDropTrigger", QStringLiteral("Drop"), QStringLiteral("Drop Trigger"));
  BtnSource = toolButton(bar, "BtnSource", QStringLiteral("View Source"), QStringLiteral("View Source"));
  // The trigger editor may not be there (yet).
  BtnSource->setEnabled(hasWindow(kTriggerEditor));
  bar->addSeparator();
  auto* filterLabel = new QLabel(QStringLiteral("Filter:"), bar);
  filterLabel->setContentsMargins(4, 0, 4, 0);
  bar->addWidget(filterLabel);
  CbFilter = new QComboBox(bar);
  CbFilter->setObjectName(QStringLiteral("CbFilter"));
  CbFilter->setEditable(true);
  CbFilter->setInsertPolicy(QComboBox::NoInsert);
  CbFilter->addItems({QStringLiteral("DISABLED"), QStringLiteral("ENABLED"), QStringLiteral("ALL")});
  CbFilter->setCurrentIndex(0);
  CbFilter->setMinimumContentsLength(10);
  filterLabel->setBuddy(CbFilter);
  bar->addWidget(CbFilter);
  bar->addSeparator();
  NavTrigger = new TOracleNavigator(bar);
  NavTrigger->setObjectName(QStringLiteral("NavTrigger"));
  NavTrigger->setVisibleButtons({nbPrior, nbNext, nbCancel, nbEnterQBE, nbExecuteQBE, nbRefresh});
  NavTrigger->setDataSet(QryTriggerDisable);
  bar->addWidget(NavTrigger);

  GridTrigger = makeGrid(this, "GridTrigger", QryTriggerDisable);
  GridTrigger->setContextMenuPolicy(Qt::CustomContextMenu);
  PopupTrigger = new QMenu(this);
  PopupTrigger->setObjectName(QStringLiteral("PopupTrigger"));
  auto item = [this](const char* name, const QString& caption, void (TFrmTriggerDisable::*handler)()) {
    QAction* a = PopupTrigger->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [this, handler] { qm::guard(this, [this, handler] { (this->*handler)(); }); });
  };
  item("MnuEnable", QStringLiteral("Enable"), &TFrmTriggerDisable::EnableClick);
  item("MnuDisable", QStringLiteral("Disable"), &TFrmTriggerDisable::DisableClick);
  item("MnuDrop", QStringLiteral("Drop"), &TFrmTriggerDisable::DropClick);
  connect(GridTrigger, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupTrigger->popup(GridTrigger->viewport()->mapToGlobal(p)); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(GridTrigger, 1);

  connect(BtnExit, &QToolButton::clicked, this, &QWidget::close);
  connect(BtnDropTrigger, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { DropClick(); }); });
  connect(BtnSource, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnSourceClick(); }); });
  connect(CbFilter, &QComboBox::editTextChanged, this, [this] { qm::guard(this, [this] { CbFilterChange(); }); });
  setFocusProxy(GridTrigger);
  qm::guard(this, [this] { CbFilterChange(); });
}

TFrmTriggerDisable::~TFrmTriggerDisable() = default;

void TFrmTriggerDisable::CbFilterChange() {
  const QString text = CbFilter->currentText();
  QryTriggerDisable->Close();
  QryTriggerDisable->ClearVariables();
  QryTriggerDisable->SetVariable(QStringLiteral("STATUS"),
                                 text == QLatin1String("ALL") ? QString() : text);
  QryTriggerDisable->Open();
}

void TFrmTriggerDisable::command(TriggerCommand command) {
  const QString statement =
      qm::admin::TriggerStatement(command, currentText(QryTriggerDisable, QStringLiteral("OWNER")),
                                  currentText(QryTriggerDisable, QStringLiteral("TRIGGER_NAME")));
  if (!qm::Dialogs::confirm(this,
                            QStringLiteral("This Command will be Executed ") + QLatin1Char('\n') +
                                statement + QLatin1Char('\n') + QStringLiteral("OK?"),
                            QStringLiteral("Confirm")))
    return;
  TOracleQuery* exec = frame().DmMain()->QryExec;
  exec->Close();
  exec->DeleteVariables();
  exec->SQL().clear();
  exec->SQL() << statement;
  try {
    exec->Execute();
  } catch (const EOracleError& e) {
    qm::Dialogs::message(this, e.Message(), windowTitle());
    return;
  }
  exec->Close();
  QryTriggerDisable->Close();
  QryTriggerDisable->Open();
}

void TFrmTriggerDisable::EnableClick() { command(TriggerCommand::Enable); }
void TFrmTriggerDisable::DisableClick() { command(TriggerCommand::Disable); }
void TFrmTriggerDisable::DropClick() { command(TriggerCommand::Drop); }

void TFrmTriggerDisable::BtnSourceClick() {
  if (!hasWindow(kTriggerEditor)) return;
  openObjectWindow(kTriggerEditor, currentText(QryTriggerDisable, QStringLiteral("OWNER")),
                   currentText(QryTriggerDisable, QStringLiteral("TRIGGER_NAME")),
                   QStringLiteral("TRIGGER"));
}

void TFrmTriggerDisable::closeEvent(QCloseEvent* event) {
  QryTriggerDisable->Close();
  QWidget::closeEvent(event);
}
