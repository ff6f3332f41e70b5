#include "UnitStatusObjeto.h"

#include <QCloseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "AdminCommon.h"
#include "AdminText.h"
#include "controls/DataGrid.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "dbaccess/OracleQuery.h"
#include "shell/Frame.h"
#include "shell/ListKit.h"
#include "shell/UnitDmMain.h"

using namespace qm::kit;

// The owner is shown cut to 20 characters; FULL_OWNER (not shown) is what the commands use.
const QStringList TFrmStatusObjeto::SqlObject = {
    "SELECT SUBSTR(OWNER,1,20) OWNER , OBJECT_TYPE, SUBSTR(OBJECT_NAME,1,30) OBJECT_NAME, STATUS, "
    "Created, Last_ddl_time, a.OWNER FULL_OWNER FROM ALL_OBJECTS a WHERE STATUS != 'VALID' ORDER BY "
    "OWNER, OBJECT_TYPE, OBJECT_NAME"};

TFrmInvalidList::TFrmInvalidList(QWidget* parent, const QStringList& statement) : QWidget(parent) {
  resize(900, 480);
  QryObject = makeDataSet(this, "QryObject", statement, false);

  auto* bar = toolBar(this);
  BtnRefresh = toolButton(bar, "BtnRefresh", QStringLiteral("Refresh"), QStringLiteral("Refresh Data"));
  BtnCompile = toolButton(bar, "BtnCompile", QStringLiteral("Compile"), QStringLiteral("Compile Object"));
  BtnDrop = toolButton(bar, "BtnDrop", QStringLiteral("Drop"), QStringLiteral("Drop Object"));
  BtnEdit = toolButton(bar, "BtnEdit", QStringLiteral("Edit"));
  BtnPrint = toolButton(bar, "BtnPrint", QStringLiteral("Print"), QStringLiteral("Print Grid"));
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close"), QStringLiteral("Close Window"));
  bar->addSeparator();
  NavObject = new TOracleNavigator(bar);
  NavObject->setObjectName(QStringLiteral("NavObject"));
  NavObject->setVisibleButtons({nbPrior, nbNext, nbCancel, nbEnterQBE, nbExecuteQBE, nbRefresh});
  NavObject->setDataSet(QryObject);
  bar->addWidget(NavObject);

  GridObj = makeGrid(this, "GridObj", QryObject);
  connect(QryObject, &TOracleDataSet::AfterOpen, GridObj, [this] {
    for (int c = 0; c < QryObject->FieldCount(); ++c)
      GridObj->setColumnHidden(c, QryObject->Fields(c).FieldName() == QLatin1String("FULL_OWNER"));
  });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(GridObj, 1);

  auto on = [this](QToolButton* b, void (TFrmInvalidList::*handler)()) {
    connect(b, &QToolButton::clicked, this, [this, handler] { qm::guard(this, [this, handler] { (this->*handler)(); }); });
  };
  on(BtnRefresh, &TFrmInvalidList::BtnRefreshClick);
  on(BtnCompile, &TFrmInvalidList::BtnCompileClick);
  on(BtnDrop, &TFrmInvalidList::BtnDropClick);
  on(BtnPrint, &TFrmInvalidList::BtnPrintClick);
  on(BtnEdit, &TFrmInvalidList::BtnEditClick);
  connect(BtnClose, &QToolButton::clicked, this, &QWidget::close);
  connect(QryObject, &TOracleDataSet::AfterScroll, this, [this] { updateEdit(); });
  connect(QryObject, &TOracleDataSet::AfterClose, this, [this] { updateEdit(); });
  updateEdit();
  setFocusProxy(GridObj);
}

TFrmInvalidList::~TFrmInvalidList() = default;

QString TFrmInvalidList::EditorFor(const QString& type) {
  static const QMap<QString, QString> editors = {
      {"PROCEDURE", "TFrmProcedureMdi"}, {"FUNCTION", "TFrmFunctionMDI"},
      {"PACKAGE", "TFrmPackageMdi"},     {"PACKAGE BODY", "TFrmPackageBodyMdi"},
      {"TRIGGER", "TFrmTriggerMdi"},     {"VIEW", "TFrmViewMdi"}};
  return editors.value(type);
}

QString TFrmInvalidList::currentOwner() const { return currentText(QryObject, QStringLiteral("OWNER")); }

void TFrmInvalidList::updateEdit() {
  // An editor that is not there (yet) leaves the button off.
  const QString id = EditorFor(currentText(QryObject, QStringLiteral("OBJECT_TYPE")));
  BtnEdit->setEnabled(!id.isEmpty() && hasWindow(id));
}

void TFrmInvalidList::BtnRefreshClick() {
  QryObject->Close();
  QryObject->Open();
}

void TFrmInvalidList::runConfirmed(const QString& statement) {
  qm::TDmMain* dm = frame().DmMain();
  if (!dm->RunGenerated(this, {statement}, true, qm::TDmMain::Raise)) return;
  // Compiled with errors: the server's message, as for an error.
  if (dm->QryExec->WarningCode() != 0) qm::showErrorMessage(this, dm->QryExec->WarningMessage());
}

void TFrmInvalidList::BtnCompileClick() {
  runConfirmed(qm::admin::CompileStatement(currentText(QryObject, QStringLiteral("OBJECT_TYPE")),
                                           currentOwner(),
                                           currentText(QryObject, QStringLiteral("OBJECT_NAME"))));
}

void TFrmInvalidList::BtnDropClick() {
  runConfirmed(qm::admin::DropObjectStatement(currentText(QryObject, QStringLiteral("OBJECT_TYPE")),
                                              currentOwner(),
                                              currentText(QryObject, QStringLiteral("OBJECT_NAME"))));
}

void TFrmInvalidList::BtnPrintClick() { printGrid(GridObj, QStringLiteral("Invalid Objects")); }

void TFrmInvalidList::BtnEditClick() {
  const QString type = currentText(QryObject, QStringLiteral("OBJECT_TYPE"));
  const QString id = EditorFor(type);
  if (id.isEmpty() || !hasWindow(id)) return;
  BusyCursor busy;
  openObjectWindow(id, currentOwner(), currentText(QryObject, QStringLiteral("OBJECT_NAME")), type);
}

void TFrmInvalidList::closeEvent(QCloseEvent* event) {
  QryObject->Close();
  QWidget::closeEvent(event);
}

TFrmStatusObjeto::TFrmStatusObjeto(QWidget* parent) : TFrmInvalidList(parent, SqlObject) {
  setObjectName(QStringLiteral("FrmStatusObjeto"));
  setWindowTitle(QStringLiteral("Object Status"));
  qm::guard(this, [this] {
    if (frame().DbaViews())
      QryObject->setSQL(qm::ReplaceAll(SqlObject.join(QLatin1Char('\n')), QStringLiteral("ALL"),
                                       QStringLiteral("DBA")));
    QryObject->Open();
  });
}

TFrmStatusObjeto::~TFrmStatusObjeto() = default;

QString TFrmStatusObjeto::currentOwner() const {
  return currentText(QryObject, QStringLiteral("FULL_OWNER"));
}
