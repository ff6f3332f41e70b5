#include "UnitMissHit.h"

#include <QChartView>
#include <QCloseEvent>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "MonitorViews.h"
#include "Trends.h"
#include "controls/DataGrid.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "shell/AutoRefresh.h"
#include "shell/ListKit.h"

using namespace qm::kit;
using namespace qm::monitor;

// Every divisor passes through decode(x, 0, null, x): zero counters give an empty ratio.
const QStringList TFrmMissHit::SqlBuffer = {
    "select  sum(decode(NAME, 'consistent gets',VALUE, 0)) Consistents_Gets, sum(decode(NAME, 'db "
    "block gets',VALUE, 0)) Db_Block_Gets, sum(decode(NAME, 'physical reads',VALUE, 0)) "
    "Physical_Reads, round((sum(decode(name, 'consistent gets',value, 0)) + sum(decode(name, 'db "
    "block gets',value, 0)) - sum(decode(name, 'physical reads',value, 0))) / "
    "decode(sum(decode(name, 'consistent gets',value, 0)) + sum(decode(name, 'db block "
    "gets',value, 0)), 0, null, sum(decode(name, 'consistent gets',value, 0)) + sum(decode(name, "
    "'db block gets',value, 0))) * 100,2) Hit_Ratio from sys.v_$sysstat"};
const QStringList TFrmMissHit::SqlLibrary = {
    "select sum(PINS) Executions, sum(PINHITS) Execution_Hits, round((sum(PINHITS) / "
    "decode(sum(PINS), 0, null, sum(PINS))) * 100,3) Hit_Ratio, sum(RELOADS) Misses, "
    "round((sum(PINS) / decode(sum(PINS) + sum(RELOADS), 0, null, sum(PINS) + sum(RELOADS))) * "
    "100,3) Hit_hatio from sys.v_$librarycache"};
const QStringList TFrmMissHit::SqlDictionary = {
    "select sum(GETS) gets, sum(GETMISSES) misses, round((1 - (sum(GETMISSES) / "
    "decode(sum(GETS), 0, null, sum(GETS)))) * 100,2)  Hit_Ratio from sys.v_$rowcache"};

namespace {

QString bufferNote() {
  return NoteHtml(
      QStringLiteral("BUFFER HIT RATIO NOTES:"),
      {{QStringLiteral("Consistents_Gets"), QStringLiteral("- blocks read in consistent mode (queries), from memory or disk.")},
       {QStringLiteral("Db_Block_Gets"), QStringLiteral("- blocks read in current mode (for changes), from memory or disk.")},
       {QStringLiteral("Physical_Reads"), QStringLiteral("- blocks that had to be read from the datafiles on disk.")},
       {QString(), QStringLiteral("Logical reads are Consistents_Gets + Db_Block_Gets.")},
       {QStringLiteral("Hit_Ratio"), QStringLiteral("- the share of the logical reads served from memory instead of disk; "
                                                    "above 95% is advised for interactive systems, above 85% for batch reporting.")}},
      QStringLiteral("Hit Ratio should be > 85%, else increase DB_BLOCK_BUFFERS in init.ora "));
}

QString libraryNote() {
  return NoteHtml(
      QStringLiteral("LIBRARY CACHE HIT RATIO NOTES:"),
      {{QStringLiteral("Executions"), QStringLiteral("- pin requests: how often an object of the library cache was asked for to run.")},
       {QStringLiteral("Execution_Hits"), QStringLiteral("- pin requests that found the object ready in memory.")},
       {QStringLiteral("Hit_Ratio"), QStringLiteral("- Execution_Hits / Executions (the pin hit ratio).")},
       {QStringLiteral("Misses"), QStringLiteral("- reloads: objects that had aged out or were invalidated and were parsed and loaded again.")},
       {QStringLiteral("Hit_hatio"), QStringLiteral("- Executions / (Executions + Misses) (the reload ratio).")},
       {QString(), QStringLiteral("Both the pin ratio and the reload ratio should exceed 99%.")}},
      QStringLiteral("Hit Ratio should be > 95%, else increase SHARED_POOL_SIZE in init.ora "));
}

QString dictionaryNote() {
  return NoteHtml(
      QStringLiteral("DATA DICTIONARY HIT RATIO NOTES:"),
      {{QStringLiteral("Gets"), QStringLiteral("- requests for dictionary information (users, objects, columns, segments...).")},
       {QStringLiteral("Misses"), QStringLiteral("- requests the dictionary cache could not answer from memory.")},
       {QStringLiteral("Hit_Ratio"), QStringLiteral("- (1 - Misses / Gets) x 100.")}},
      QStringLiteral("Hit Ratio should be > 90%, else increase SHARED_POOL_SIZE in init.ora "));
}

}  // namespace

TFrmMissHit::TFrmMissHit(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmMissHit"));
  setWindowTitle(QStringLiteral("Hit & Miss Ratios"));
  resize(760, 460);

  QryBuffer = makeDataSet(this, "QryBuffer", SqlBuffer, true);
  QryLibrary = makeDataSet(this, "QryLibrary", SqlLibrary, true);
  QryDictionary = makeDataSet(this, "QryDictionary", SqlDictionary, true);

  QToolBar* bar = toolBar(this);
  BtnBuffer = toolButton(bar, "BtnBuffer", QStringLiteral("Buffer"));
  BtnLibrary = toolButton(bar, "BtnLibrary", QStringLiteral("Library Cache"));
  BtnDictionary = toolButton(bar, "BtnDictionary", QStringLiteral("Data Dictionary Cache"));
  bar->addSeparator();
  NavRatio = makeNavigator(bar, "NavRatio",
                           {nbPrior, nbNext, nbDelete, nbCancel, nbEnterQBE, nbExecuteQBE, nbRefresh}, nullptr);

  auto* split = new QSplitter(Qt::Vertical, this);
  split->setObjectName(QStringLiteral("SplitRatio"));
  GridRatio = new qm::DataGrid(split);
  GridRatio->setObjectName(QStringLiteral("GridRatio"));
  fitFewRows(GridRatio);
  auto* notes = new QWidget(split);
  notes->setObjectName(QStringLiteral("PanelNotes"));
  auto* notesLayout = new QVBoxLayout(notes);
  notesLayout->setContentsMargins(0, 0, 0, 0);
  NoteBuffer = makeNote(notes, "NoteBuffer", bufferNote());
  NoteLibrary = makeNote(notes, "NoteLibrary", libraryNote());
  NoteDictionary = makeNote(notes, "NoteDictionary", dictionaryNote());
  for (QTextBrowser* n : {NoteBuffer, NoteLibrary, NoteDictionary}) notesLayout->addWidget(n);
  Trend = new TrendChart(split, "ChartTrend");
  split->addWidget(GridRatio);
  split->addWidget(notes);
  split->addWidget(Trend->view());
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 2);
  split->setStretchFactor(2, 2);
  split->setSizes({140, 200, 240});
  setFocusProxy(GridRatio);

  Views = new ViewSwitcher(GridRatio, NavRatio, this);
  Views->addView({QStringLiteral("BUF"), BtnBuffer, QryBuffer, NoteBuffer});
  Views->addView({QStringLiteral("LIB"), BtnLibrary, QryLibrary, NoteLibrary});
  Views->addView({QStringLiteral("DICT"), BtnDictionary, QryDictionary, NoteDictionary});

  // Each view's figures are read at every open of its statement; the hit ratios are drawn.
  const struct {
    TOracleDataSet* ds;
    QString prefix;
  } readings[] = {{QryBuffer, QStringLiteral("Buffer: ")},
                  {QryLibrary, QStringLiteral("Library Cache: ")},
                  {QryDictionary, QStringLiteral("Data Dictionary Cache: ")}};
  for (const auto& r : readings) {
    TOracleDataSet* ds = r.ds;
    const QString prefix = r.prefix;
    connect(ds, &TOracleDataSet::AfterOpen, this, [this, ds, prefix] { Trend->recordFields(ds, prefix); });
    Trend->choose(prefix + QStringLiteral("HIT_RATIO"));
  }
  // The first tool bar is full: the trend and the refresh get a row of their own.
  QToolBar* watchBar = toolBar(this, "ToolBarWatch");
  Trend->addButtons(watchBar, [this] { return CurrentFigure(); });
  Trend->remember(objectName());
  Refresher = new qm::kit::AutoRefresh(this, watchBar);
  Refresher->setTargets([this] {
    QVector<qm::kit::AutoRefresh::Target> shown;
    if (const ViewSwitcher::View* v = Views->view(Views->currentTag())) shown.append({v->dataSet, GridRatio, {}});
    return shown;
  });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(watchBar);
  layout->addWidget(split, 1);

  connect(BtnBuffer, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnBufferClick(); }); });
  connect(BtnLibrary, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnLibraryClick(); }); });
  connect(BtnDictionary, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnDictionaryClick(); }); });
}

TFrmMissHit::~TFrmMissHit() = default;

QString TFrmMissHit::CurrentView() const { return Views->currentTag(); }

QString TFrmMissHit::CurrentFigure() const {
  const QString tag = Views->currentTag();
  if (tag.isEmpty() || !GridRatio->model()) return QString();
  const int column = qMax(0, GridRatio->currentIndex().column());
  const QString field = GridRatio->model()->headerData(column, Qt::Horizontal, Qt::UserRole).toString();
  if (field.isEmpty()) return QString();
  const QString prefix = tag == QLatin1String("BUF")   ? QStringLiteral("Buffer: ")
                         : tag == QLatin1String("LIB") ? QStringLiteral("Library Cache: ")
                                                       : QStringLiteral("Data Dictionary Cache: ");
  return prefix + field;
}
void TFrmMissHit::BtnBufferClick() { Views->Switch(QStringLiteral("BUF")); }
void TFrmMissHit::BtnLibraryClick() { Views->Switch(QStringLiteral("LIB")); }
void TFrmMissHit::BtnDictionaryClick() { Views->Switch(QStringLiteral("DICT")); }

void TFrmMissHit::closeEvent(QCloseEvent* event) {
  Views->closeCurrent();
  QWidget::closeEvent(event);
}
