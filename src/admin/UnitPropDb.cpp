#include "UnitPropDb.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "AdminCommon.h"
#include "controls/DataGrid.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "shell/Frame.h"
#include "shell/ListKit.h"

using namespace qm::kit;

const QStringList TFrmPropDb::SqlPropDb = {"SELECT * FROM SYS.PROPS$"};
const QStringList TFrmPropDb::SqlLocations = {
    "select   'Archived Log Directory' Name,", "         value Location", "from     sys.v_$parameter",
    "where    name = 'log_archive_dest'", "UNION", "select   'Control Files',", "         value",
    "from     sys.v_$parameter", "where    name = 'control_files'", "UNION", "select   'Datafile',",
    "         name", "from     sys.v_$datafile", "UNION", "select   'LogFile Member',",
    "         member", "from     sys.v_$logfile"};
const QStringList TFrmPropDb::SqlStart8 = {
    "select to_char(i.startup_time, 'MM/DD/YYYY HH24:MI') started,",
    "      to_char(db.created,'MM/DD/YYYY HH24:MI')  created,",
    "      round(sysdate - startup_time,2) days,",
    "      round((sysdate - startup_time)*24,2) HOURS, SYSDATE,",
    "      db.name, db.log_mode        ", "from  v$instance i, v$database db", "where rownum =1"};
const QStringList TFrmPropDb::SqlStart7 = {
    "select   to_char(to_date(to_number(in1.VALUE), 'J') + ", "",
    "(to_number(in2.VALUE) / (24 * 60 * 60)) ,'MM/DD/YYYY HH24:MI:SS') started,",
    "         round(sysdate - to_date(to_number(in1.VALUE), 'J') - ", "",
    "(to_number(in2.VALUE) / (24 * 60 * 60)),2) days,",
    "         round(((sysdate - to_date(to_number(in1.VALUE), 'J') - ", "",
    "(to_number(in2.VALUE) / (24 * 60 * 60))) * 24 ),2) hours, db.name, db.created, db.log_mode",
    "from     sys.v_$instance in1, sys.v_$instance in2, sys.v_$database db",
    "where    in1.KEY = 'STARTUP TIME - JULIAN'", "and      in2.KEY = 'STARTUP TIME - SECONDS'"};

TFrmPropDb::TFrmPropDb(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmPropDb"));
  setWindowTitle(QStringLiteral("Database Properties"));
  resize(900, 600);

  QryPropDb = makeDataSet(this, "QryPropDb", SqlPropDb, true);
  QryLocations = makeDataSet(this, "QryLocations", SqlLocations, true);
  QryStart8 = makeDataSet(this, "QryStart8", SqlStart8, true);
  QryStart7 = makeDataSet(this, "QryStart7", SqlStart7, true);
  DsStart = QryStart7;

  auto* bar = toolBar(this);
  BtnPrint = toolButton(bar, "BtnPrint", QStringLiteral("Print Database Locations"),
                        QStringLiteral("Print Grid"));
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close"), QStringLiteral("Close Window"));

  auto* start = new QWidget(this);
  start->setObjectName(QStringLiteral("PanelStart"));
  auto* g = new QGridLayout(start);
  EditStarted = qm::admin::fieldEdit(start, "EditStarted", 20);
  EditDays = qm::admin::fieldEdit(start, "EditDays", 8);
  EditHours = qm::admin::fieldEdit(start, "EditHours", 8);
  EditName = qm::admin::fieldEdit(start, "EditName", 10);
  EditCreated = qm::admin::fieldEdit(start, "EditCreated", 20);
  EditLogMode = qm::admin::fieldEdit(start, "EditLogMode", 14);
  auto add = [start, g](const QString& caption, QLineEdit* e, int row, int col) {
    auto* l = new QLabel(caption, start);
    l->setBuddy(e);
    g->addWidget(l, row, col);
    g->addWidget(e, row, col + 1);
  };
  add(QStringLiteral("Started On:"), EditStarted, 0, 0);
  add(QStringLiteral("Days:"), EditDays, 0, 2);
  add(QStringLiteral("Hours:"), EditHours, 0, 4);
  add(QStringLiteral("Name:"), EditName, 1, 0);
  add(QStringLiteral("Created:"), EditCreated, 1, 2);
  add(QStringLiteral("Log Mode:"), EditLogMode, 1, 4);
  g->setColumnStretch(6, 1);
  panel_ = new qm::admin::FieldPanel(DsStart, this);
  panel_->bind(EditStarted, QStringLiteral("STARTED"));
  panel_->bind(EditDays, QStringLiteral("DAYS"));
  panel_->bind(EditHours, QStringLiteral("HOURS"));
  panel_->bind(EditName, QStringLiteral("NAME"));
  panel_->bind(EditCreated, QStringLiteral("CREATED"));
  panel_->bind(EditLogMode, QStringLiteral("LOG_MODE"));

  GridPropDb = makeGrid(this, "GridPropDb", QryPropDb);
  qm::admin::keepColumns(GridPropDb, QryPropDb,
                         {QStringLiteral("NAME"), QStringLiteral("VALUE$"), QStringLiteral("COMMENT$")});
  auto* locations = new QWidget(this);
  auto* lv = new QVBoxLayout(locations);
  lv->setContentsMargins(0, 0, 0, 0);
  auto* locLabel = new QLabel(QStringLiteral("Database Locations:"), locations);
  GridLocation = makeGrid(locations, "GridLocation", QryLocations);
  lv->addWidget(locLabel);
  lv->addWidget(GridLocation, 1);

  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(GridPropDb);
  split->addWidget(locations);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(bar);
  layout->addWidget(start);
  layout->addWidget(split, 1);

  connect(BtnPrint, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnPrintClick(); }); });
  connect(BtnClose, &QToolButton::clicked, this, &QWidget::close);

  qm::guard(this, [this] { FormCreate(); });
}

TFrmPropDb::~TFrmPropDb() = default;

void TFrmPropDb::FormCreate() {
  QryPropDb->Open();
  QryLocations->Open();
  const QString version = frame().ServerVersion();
  if (version == QLatin1String("ORACLE8")) DsStart = QryStart8;
  else if (version == QLatin1String("ORACLE7")) DsStart = QryStart7;
  else return;
  panel_->setDataSet(DsStart);
  DsStart->Open();
}

void TFrmPropDb::BtnPrintClick() { printGrid(GridLocation, QStringLiteral("Database Properties")); }

void TFrmPropDb::closeEvent(QCloseEvent* event) {
  for (TOracleDataSet* ds : {QryPropDb, QryLocations, QryStart8, QryStart7}) ds->Close();
  QWidget::closeEvent(event);
}
