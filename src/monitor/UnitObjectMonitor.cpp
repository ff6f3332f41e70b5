#include "UnitObjectMonitor.h"

#include <QCloseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "MonitorViews.h"
#include "controls/DataGrid.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "shell/Frame.h"
#include "shell/ListKit.h"

using namespace qm::kit;
using namespace qm::monitor;

const QStringList TFrmObjectMonitor::SqlObject = {
    "select substr(owner,1,30) owner, substr(object_type,1,30) object_type, "
    "substr(object_name,1,30) object_name, status, created, last_ddl_time from dba_objects where "
    "object_type in ('PROCEDURE', 'PACKAGE', 'PACKAGE BODY', 'FUNCTION') order by "
    "owner,object_type, object_name"};
const QStringList TFrmObjectMonitor::SqlSource = {
    "select --owner, name, type, line, ",
    "       replace(replace(text,chr(10),''), chr(13),'') text",
    "  from dba_source",
    " where owner = :owner",
    "   and name = :name",
    "   and type = :type",
    "order by line"};

QString TFrmObjectMonitor::EditorFor(const QString& objectType) {
  if (objectType == QLatin1String("PROCEDURE")) return QStringLiteral("TFrmProcedureMdi");
  if (objectType == QLatin1String("FUNCTION")) return QStringLiteral("TFrmFunctionMdi");
  if (objectType == QLatin1String("PACKAGE")) return QStringLiteral("TFrmPackageMdi");
  if (objectType == QLatin1String("PACKAGE BODY")) return QStringLiteral("TFrmPackageBodyMdi");
  return QString();
}

TFrmObjectMonitor::TFrmObjectMonitor(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmObjectMonitor"));
  setWindowTitle(QStringLiteral("Object Monitor"));
  resize(860, 480);

  QryObject = makeDataSet(this, "QryObject", SqlObject, false);
  DsObject = new TOracleDataModel(QryObject, this);
  DsObject->setObjectName(QStringLiteral("DsObject"));
  QrySource = makeDataSet(this, "QrySource", SqlSource, true);
  for (const char* v : {"OWNER", "NAME", "TYPE"}) QrySource->DeclareVariable(QString::fromLatin1(v), otString);
  DsSource = new TOracleDataModel(QrySource, this);
  DsSource->setObjectName(QStringLiteral("DsSource"));

  QToolBar* bar = toolBar(this);
  BtnPrint = toolButton(bar, "BtnPrint", QStringLiteral("Print"), QStringLiteral("Print Grid"));
  BtnPrintSource = toolButton(bar, "BtnPrintSource", QStringLiteral("Print Source Code"), QStringLiteral("Print Grid"));
  BtnEdit = toolButton(bar, "BtnEdit", QStringLiteral("Edit"));
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close"));
  bar->addSeparator();
  NavObject = makeNavigator(bar, "NavObject", {nbPrior, nbNext, nbCancel, nbEnterQBE, nbExecuteQBE, nbRefresh},
                            QryObject);

  GridObject = monitorGrid(this, "GridObject", DsObject, QryObject);
  GridSource = monitorGrid(this, "GridSource", DsSource, QrySource);
  QFont courier(QStringLiteral("Courier New"));
  courier.setPixelSize(12);
  courier.setFixedPitch(true);
  courier.setStyleHint(QFont::Monospace);
  GridSource->setFont(courier);
  GridSource->hide();
  setFocusProxy(GridObject);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(GridObject, 1);
  layout->addWidget(GridSource);

  connect(BtnPrint, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnPrintClick(); }); });
  connect(BtnPrintSource, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnPrintSourceClick(); }); });
  connect(BtnEdit, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnEditClick(); }); });
  connect(BtnClose, &QToolButton::clicked, this, &QWidget::close);
  connect(QryObject, &TOracleDataSet::AfterScroll, this, [this] { rowChanged(); });
  connect(QryObject, &TOracleDataSet::AfterClose, this, [this] { rowChanged(); });

  rowChanged();
  qm::guard(this, [this] { FormCreate(); });
}

TFrmObjectMonitor::~TFrmObjectMonitor() { QryObject->disconnect(this); }

void TFrmObjectMonitor::FormCreate() { QryObject->Open(); }

void TFrmObjectMonitor::rowChanged() {
  ObjectName = currentText(QryObject, QStringLiteral("OBJECT_NAME"));
  ObjectType = currentText(QryObject, QStringLiteral("OBJECT_TYPE"));
  ObjectOwner = currentText(QryObject, QStringLiteral("OWNER"));
  // An editor built by another part of the program is reached by its id once it is there.
  const QString editor = EditorFor(ObjectType);
  BtnEdit->setEnabled(!editor.isEmpty() && hasWindow(editor));
}

void TFrmObjectMonitor::BtnPrintClick() {
  const QFont own = GridObject->font();
  GridObject->setFont(frame().PrintFont());
  // The grid gets its own font back however the printing ends.
  struct Restore {
    qm::DataGrid* grid;
    QFont font;
    ~Restore() { grid->setFont(font); }
  } restore{GridObject, own};
  printGrid(GridObject, QStringLiteral("Database Objects"));
}

void TFrmObjectMonitor::BtnPrintSourceClick() {
  QrySource->Close();
  QrySource->ClearVariables();
  QrySource->SetVariable(QStringLiteral("NAME"), ObjectName);
  QrySource->SetVariable(QStringLiteral("TYPE"), ObjectType);
  QrySource->SetVariable(QStringLiteral("OWNER"), ObjectOwner);
  QrySource->Open();
  struct CloseAfter {
    TOracleDataSet* ds;
    ~CloseAfter() { ds->Close(); }
  } closeAfter{QrySource};
  printGrid(GridSource, QStringLiteral("Source Code ") + ObjectOwner + QLatin1Char('.') + ObjectName);
}

void TFrmObjectMonitor::BtnEditClick() {
  const QString editor = EditorFor(ObjectType);
  if (editor.isEmpty() || !hasWindow(editor)) return;
  BusyCursor busy;
  openObjectWindow(editor, ObjectOwner, ObjectName, ObjectType);
}

void TFrmObjectMonitor::closeEvent(QCloseEvent* event) {
  QryObject->Close();
  QWidget::closeEvent(event);
}
