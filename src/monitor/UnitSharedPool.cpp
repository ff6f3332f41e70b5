#include "UnitSharedPool.h"

#include <QCloseEvent>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "MonitorViews.h"
#include "controls/DataGrid.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "shell/AutoRefresh.h"
#include "shell/ListKit.h"

using namespace qm::kit;
using namespace qm::monitor;

const QStringList TFrmSharedPool::SqlLibraryStats = {
    "select NAMESPACE, GETS, GETHITS, round(GETHITRATIO*100,2) \"Get Hit Ratio\", PINS, PINHITS, "
    "round(PINHITRATIO*100,2) \"Pin Hit Ratio\", RELOADS, INVALIDATIONS from  sys.v_$librarycache"};
const QStringList TFrmSharedPool::SqlMemoryUsage = {
    "select OWNER, NAME, TYPE, SHARABLE_MEM from sys.v_$db_object_cache where TYPE in "
    "('PACKAGE','PACKAGE BODY','FUNCTION','PROCEDURE','TABLE', 'SYNONYM', 'VIEW','INDEX','LOADED') "
    "order by SHARABLE_MEM desc"};
const QStringList TFrmSharedPool::SqlExecution = {
    "select   OWNER, NAME, TYPE, EXECUTIONS from     sys.v_$db_object_cache where    EXECUTIONS > "
    "30 and      TYPE in ('PACKAGE','PACKAGE BODY','FUNCTION','PROCEDURE') order    by EXECUTIONS desc"};
const QStringList TFrmSharedPool::SqlLoads = {
    "select substr(owner,1,30) owner, substr(name,1,30) name , substr(type,1,30)type , loads from "
    "sys.v_$db_object_cache where loads > 3 order by loads desc"};
const QStringList TFrmSharedPool::SqlDetail = {
    "select owner, name, db_link, namespace, type, sharable_mem, loads, executions, locks, pins from "
    "sys.v_$db_object_cache order by owner, name"};
const QStringList TFrmSharedPool::SqlMemoryByType = {
    "select  type, sum(sharable_mem) from sys.v_$db_object_cache group by type"};

namespace {

using Columns = QVector<TOracleDataModel::Column>;

// Fields in the order shown, each with its caption (its name when empty).
Columns columns(std::initializer_list<std::pair<const char*, const char*>> fields) {
  Columns out;
  for (const auto& [field, caption] : fields) out.push_back({QString::fromLatin1(field), QString::fromLatin1(caption), QString()});
  return out;
}

NoteLine line(const char* column, const char* text) {
  return {QString::fromLatin1(column), QString::fromLatin1(text)};
}

const NoteLine kOwner = line("Owner", "- the schema that owns the object.");
const NoteLine kName = line("Object Name", "- the object's name; for a cursor, the start of its statement.");
const NoteLine kType = line("Object Type", "- what the object is: package, package body, procedure, table, cursor...");
const NoteLine kMemory = line("Shared Memory", "- bytes of the shared pool the object takes.");
const NoteLine kExecutions = line("Executions", "- how often the object was run since it was loaded.");
const NoteLine kLoads = line("Loads", "- how often the object was loaded into the shared pool; a high count means it ages out and comes back.");

}  // namespace

TFrmSharedPool::TFrmSharedPool(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmSharedPool"));
  setWindowTitle(QStringLiteral("Shared Pool Information"));
  resize(900, 520);

  QryLibraryStats = makeDataSet(this, "QryLibraryStats", SqlLibraryStats, true);
  QryMemoryUsage = makeDataSet(this, "QryMemoryUsage", SqlMemoryUsage, true);
  QryExecution = makeDataSet(this, "QryExecution", SqlExecution, true);
  QryLoads = makeDataSet(this, "QryLoads", SqlLoads, true);
  QryDetail = makeDataSet(this, "QryDetail", SqlDetail, true);
  QryMemoryByType = makeDataSet(this, "QryMemoryByType", SqlMemoryByType, true);

  QToolBar* bar = toolBar(this);
  BtnLibraryStats = toolButton(bar, "BtnLibraryStats", QStringLiteral("Libray Cache Statistics"));
  BtnMemoryUsage = toolButton(bar, "BtnMemoryUsage", QStringLiteral("Memory Usage"));
  BtnExecution = toolButton(bar, "BtnExecution", QStringLiteral("Shared Execution"));
  BtnLoads = toolButton(bar, "BtnLoads", QStringLiteral("Loads"));
  BtnDetail = toolButton(bar, "BtnDetail", QStringLiteral("Shared Pool Detail"));
  BtnMemoryByType = toolButton(bar, "BtnMemoryByType", QStringLiteral("Memory By Type"));
  bar->addSeparator();
  NavPool = makeNavigator(bar, "NavPool", {nbPrior, nbNext, nbCancel, nbEnterQBE, nbExecuteQBE, nbRefresh}, nullptr);

  auto* split = new QSplitter(Qt::Vertical, this);
  split->setObjectName(QStringLiteral("SplitPool"));
  GridPool = new qm::DataGrid(split);
  GridPool->setObjectName(QStringLiteral("GridPool"));
  fitFewRows(GridPool);
  auto* notes = new QWidget(split);
  notes->setObjectName(QStringLiteral("PanelNotes"));
  auto* notesLayout = new QVBoxLayout(notes);
  notesLayout->setContentsMargins(0, 0, 0, 0);
  NoteLibraryStats = makeNote(
      notes, "NoteLibraryStats",
      NoteHtml(QString(),
               {line("Name Space", "- the part of the library cache: SQL AREA (statements), TABLE/PROCEDURE, BODY, TRIGGER, INDEX, CLUSTER..."),
                line("Gets", "- requests for a handle of an object of the namespace."),
                line("Get Hits", "- gets that found the handle in memory."),
                line("Get Hit Ratio", "- Get Hits / Gets x 100."),
                line("Pins", "- requests to run or read an object of the namespace."),
                line("Pin Hits", "- pins that found the object's parts in memory."),
                line("Pin Hit Ratio", "- Pin Hits / Pins x 100."),
                line("Reloads", "- pins that had to load the object again after it aged out or was invalidated."),
                line("Invalidations", "- times an object was marked invalid because something it depends on changed.")},
               QStringLiteral("GetHit Ratio and PinHit Ratio should be > 70 ")));
  NoteMemoryUsage = makeNote(notes, "NoteMemoryUsage",
                             NoteHtml(QString(), {kOwner, kName, kType, kMemory,
                                                  {QString(), QStringLiteral("Stored programs, tables, synonyms, views and indexes; the largest first.")}},
                                      QString()));
  NoteExecution = makeNote(notes, "NoteExecution",
                           NoteHtml(QString(), {kOwner, kName, kType, kExecutions,
                                                {QString(), QStringLiteral("Stored programs run more than 30 times; candidates to keep in the shared pool.")}},
                                    QString()));
  NoteLoads = makeNote(notes, "NoteLoads",
                       NoteHtml(QString(), {kOwner, kName, kType, kLoads,
                                            {QString(), QStringLiteral("Objects loaded more than 3 times.")}},
                                QString()));
  NoteDetail = makeNote(
      notes, "NoteDetail",
      NoteHtml(QString(),
               {kOwner, kName, line("Db_Link", "- the database link of a remote object, empty for a local one."),
                line("Namespace", "- the library cache namespace the object lives in."), kType,
                line("Sharable_Mem", "- bytes of the shared pool the object takes."), kLoads, kExecutions,
                line("Locks", "- sessions holding a lock on the object now."),
                line("Pins", "- sessions pinning (running) the object now.")},
               QString()));
  NoteMemoryByType = makeNote(notes, "NoteMemoryByType",
                              NoteHtml(QString(), {line("Type", "- the kind of object in the shared pool."),
                                                   line("Sharable Memory", "- bytes all objects of that kind take together.")},
                                       QString()));
  for (QTextBrowser* n : {NoteLibraryStats, NoteMemoryUsage, NoteExecution, NoteLoads, NoteDetail, NoteMemoryByType})
    notesLayout->addWidget(n);
  split->addWidget(GridPool);
  split->addWidget(notes);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  split->setSizes({420, 140});
  setFocusProxy(GridPool);

  Views = new ViewSwitcher(GridPool, NavPool, this);
  const struct {
    const char* tag;
    QToolButton* button;
    TOracleDataSet* ds;
    QTextBrowser* note;
    Columns columns;
  } views[] = {
      {"LBS", BtnLibraryStats, QryLibraryStats, NoteLibraryStats,
       columns({{"NAMESPACE", "Name Space"}, {"GETS", "Gets"}, {"GETHITS", "Get Hits"}, {"Get Hit Ratio", ""},
                {"PINS", "Pins"}, {"PINHITS", "Pin Hits"}, {"Pin Hit Ratio", ""}, {"RELOADS", "Reloads"},
                {"INVALIDATIONS", "Invalidations"}})},
      {"MU", BtnMemoryUsage, QryMemoryUsage, NoteMemoryUsage,
       columns({{"OWNER", "Owner"}, {"NAME", "Object Name"}, {"TYPE", "Object Type"}, {"SHARABLE_MEM", "Shared Memory"}})},
      {"EX", BtnExecution, QryExecution, NoteExecution, {}},
      {"LOAD", BtnLoads, QryLoads, NoteLoads, {}},
      {"DET", BtnDetail, QryDetail, NoteDetail, {}},
      {"MTYPE", BtnMemoryByType, QryMemoryByType, NoteMemoryByType,
       columns({{"TYPE", ""}, {"SUM(SHARABLE_MEM)", "SHARABLE MEMORY"}})}};
  for (const auto& v : views) {
    const QString tag = QString::fromLatin1(v.tag);
    Views->addView({tag, v.button, v.ds, v.note, nullptr, v.columns});
    connect(v.button, &QToolButton::clicked, this, [this, tag] { qm::guard(this, [&] { Views->Switch(tag); }); });
  }

  // The first tool bar is full: the refresh gets a row of its own.
  QToolBar* watchBar = toolBar(this, "ToolBarWatch");
  Refresher = new qm::kit::AutoRefresh(this, watchBar);
  Refresher->setTargets([this] {
    QVector<qm::kit::AutoRefresh::Target> shown;
    if (const ViewSwitcher::View* v = Views->view(Views->currentTag())) shown.append({v->dataSet, GridPool, {}});
    return shown;
  });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(watchBar);
  layout->addWidget(split, 1);
}

TFrmSharedPool::~TFrmSharedPool() = default;

QString TFrmSharedPool::CurrentView() const { return Views->currentTag(); }

void TFrmSharedPool::closeEvent(QCloseEvent* event) {
  Views->closeCurrent();
  QWidget::closeEvent(event);
}
