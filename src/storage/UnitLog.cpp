#include "UnitLog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "StorageText.h"
#include "controls/DataGrid.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "shell/Frame.h"
#include "shell/AutoRefresh.h"
#include "shell/ListKit.h"

using namespace qm::kit;

const QStringList TFrmLog::SqlLog = {
    "select a.group#,b.member, a.sequence#, a.bytes, a.status, a.archived from v$log a, v$logfile b where "
    "a.group# = b.group#"};
const QStringList TFrmLog::SqlHits = {
    "select NAME, GETS, MISSES, SLEEPS, IMMEDIATE_GETS, IMMEDIATE_MISSES from v$latch where NAME like '%redo%'"};

namespace {
QWidget* titled(QWidget* parent, const QString& title, QWidget* body) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* l = new QLabel(title, box);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  l->setContentsMargins(4, 3, 4, 3);
  layout->addWidget(l);
  layout->addWidget(body, 1);
  return box;
}
}  // namespace

TFrmLog::TFrmLog(QWidget* parent) : TFrmBase(parent) {
  setObjectName(QStringLiteral("FrmLog"));
  setWindowTitle(QStringLiteral("Log Database"));
  resize(1100, 640);

  QryLog = makeDataSet(this, "QryLog", SqlLog, false);
  DsLog = new TOracleDataModel(QryLog, this);
  DsLog->setObjectName(QStringLiteral("DsLog"));
  QryHistory = makeDataSet(this, "QryHistory", qm::storage::LogHistoryLines(), false);
  QryHistory->DeclareVariable(QStringLiteral("FIRST_TIME"), otSubst);
  QryHistory->SetVariable(QStringLiteral("FIRST_TIME"), QStringLiteral("time"));
  DsHistory = new TOracleDataModel(QryHistory, this);
  DsHistory->setObjectName(QStringLiteral("DsHistory"));
  // An hour without switches shows empty; the value stays 0.
  QVector<TOracleDataModel::Column> hours{{QStringLiteral("MM/DD"), {}, {}}};
  for (int h = 0; h < 24; ++h)
    hours.push_back({QStringLiteral("H%1").arg(h, 2, 10, QLatin1Char('0')), {}, QStringLiteral("#")});
  DsHistory->setColumns(hours);
  QryHits = makeDataSet(this, "QryHits", SqlHits, false);
  DsHits = new TOracleDataModel(QryHits, this);
  DsHits->setObjectName(QStringLiteral("DsHits"));

  auto* bar = toolBar(this, "ToolBar");
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close"), QStringLiteral("Close Window"));
  BtnRefresh = toolButton(bar, "BtnRefresh", QStringLiteral("Refresh"));

  GridLog = makeGrid(this, "GridLog", DsLog, QryLog);
  GridSw = makeGrid(this, "GridSw", DsHistory, QryHistory);
  GridHits = makeGrid(this, "GridHits", DsHits, QryHits);
  setFocusProxy(GridLog);
  Refresher = new qm::kit::AutoRefresh(this, bar);
  Refresher->addTarget(QryLog, GridLog, QStringLiteral("MEMBER"));
  Refresher->addTarget(QryHistory, GridSw, QStringLiteral("MM/DD"));
  Refresher->addTarget(QryHits, GridHits, QStringLiteral("NAME"));
  // Room for the three redo latches.
  GridHits->setMinimumHeight(5 * (GridHits->fontMetrics().height() + 6));

  auto* split = new QSplitter(Qt::Vertical, this);
  split->setObjectName(QStringLiteral("Splitter"));
  split->addWidget(titled(split, QStringLiteral("Log OnLine"), GridLog));
  split->addWidget(titled(split, QStringLiteral("Switch Log History"), GridSw));
  split->addWidget(titled(split, QStringLiteral("Log Buffer Contention"), GridHits));
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 4);
  split->setStretchFactor(2, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(split, 1);

  connect(BtnClose, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnCloseClick(); }); });
  connect(BtnRefresh, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnRefreshClick(); }); });

  // A failure leaves the grids opened before it filled and the history empty.
  qm::guard(this, [this] { FormCreate(); });
}

TFrmLog::~TFrmLog() = default;

void TFrmLog::FormCreate() {
  QryLog->Open();
  QryHits->Open();
  QryHistory->SetVariable(QStringLiteral("FIRST_TIME"), qm::storage::FirstTimeText(frame().ServerVersion()));
  QryHistory->Open();
}

void TFrmLog::BtnRefreshClick() {
  for (TOracleDataSet* ds : {QryLog, QryHistory, QryHits})
    if (ds->Active()) ds->Refresh();
    else ds->Open();
}

void TFrmLog::BtnCloseClick() { close(); }

void TFrmLog::closeEvent(QCloseEvent* event) {
  QryLog->Close();
  QWidget::closeEvent(event);
}
