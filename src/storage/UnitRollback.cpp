#include "UnitRollback.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "StorageText.h"
#include "controls/DataGrid.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleQuery.h"
#include "shell/ListKit.h"

using namespace qm::kit;

const QStringList TFrmRollBack::SqlRollBack = {
    "select A.*, B.OPTSIZE, b.hwmsize, b.waits from SYS.dba_rollback_segs A, SYS.V_$ROLLSTAT B where "
    "a.segment_id = b.usn(+) order by segment_name"};
// A segment that no transaction has used yet has no gets: its ratio is left empty rather than
// failing the whole list with a division by zero.
const QStringList TFrmRollBack::SqlContention = {
    "select   b.NAME, a.USN, GETS, WAITS, round(((GETS-WAITS)*100)/decode(GETS,0,null,GETS),2) hits, WRITES "
    "from     sys.v_$rollstat a, sys.v_$rollname b where    a.USN = b.USN order by name"};

namespace {
const char* kNotes =
    "<p><b>NAME</b> &ndash; the rollback segment's name.<br>"
    "<b>USN</b> &ndash; the rollback segment number.<br>"
    "<b>GETS</b> &ndash; the number of header gets.<br>"
    "<b>WAITS</b> &ndash; the number of header waits.<br>"
    "<b>HITS</b> &ndash; the hit ratio: the share of gets that did not wait, in per cent.<br>"
    "<b>XACTS</b> &ndash; the active transactions.<br>"
    "<b>WRITES</b> &ndash; the bytes written to the segment.</p>"
    "<p><b><span style=\"background-color:#FFFF00\">Hit Ratio should be &gt;= 99%</span></b><br>"
    "if not, consider adding additional rollback segments.</p>"
    "<p>See also the <b>undo header</b> and <b>undo block</b> waits of the wait statistics "
    "(V$WAITSTAT).</p>";
}  // namespace

TFrmRollBack::TFrmRollBack(QWidget* parent) : TFrmBase(parent) {
  setObjectName(QStringLiteral("FrmRollBack"));
  setWindowTitle(QStringLiteral("RollBack Segments"));
  resize(1000, 600);

  QryRollBack = makeDataSet(this, "QryRollBack", SqlRollBack, false);
  DsRollBack = new TOracleDataModel(QryRollBack, this);
  DsRollBack->setObjectName(QStringLiteral("DsRollBack"));
  DsRollBack->setColumns({{QStringLiteral("SEGMENT_ID"), QStringLiteral("ID"), {}},
                          {QStringLiteral("FILE_ID"), {}, {}},
                          {QStringLiteral("SEGMENT_NAME"), {}, {}},
                          {QStringLiteral("TABLESPACE_NAME"), {}, {}},
                          {QStringLiteral("INITIAL_EXTENT"), QStringLiteral("INITIAL"), {}},
                          {QStringLiteral("NEXT_EXTENT"), QStringLiteral("NEXT"), {}},
                          {QStringLiteral("MIN_EXTENTS"), QStringLiteral("MIN"), {}},
                          {QStringLiteral("MAX_EXTENTS"), QStringLiteral("MAX"), {}},
                          {QStringLiteral("STATUS"), {}, {}},
                          {QStringLiteral("OPTSIZE"), {}, {}}});
  QryContention = makeDataSet(this, "QryContention", SqlContention, false);
  DsContention = new TOracleDataModel(QryContention, this);
  DsContention->setObjectName(QStringLiteral("DsContention"));
  QryExec = makeQuery(this, "QryExec", {});

  auto* bar = toolBar(this, "ToolBar");
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close"), QStringLiteral("Close Window"));
  BtnApply = toolButton(bar, "BtnApply", QStringLiteral("Apply "));
  BtnRefresh = toolButton(bar, "BtnRefresh", QStringLiteral("Refresh"));
  bar->addSeparator();
  RbStatus = new QGroupBox(QStringLiteral("Status"), bar);
  RbStatus->setObjectName(QStringLiteral("RbStatus"));
  RbStatusItems = new QButtonGroup(RbStatus);
  auto* statusLayout = new QHBoxLayout(RbStatus);
  statusLayout->setContentsMargins(6, 0, 6, 2);
  int id = 0;
  for (const QString& s : {QStringLiteral("ONLINE"), QStringLiteral("OFFLINE")}) {
    auto* b = new QRadioButton(s, RbStatus);
    b->setObjectName(QStringLiteral("RbStatus") + s);
    RbStatusItems->addButton(b, id++);
    statusLayout->addWidget(b);
  }
  bar->addWidget(RbStatus);

  MemoSql = new QPlainTextEdit(this);
  MemoSql->setObjectName(QStringLiteral("MemoSql"));
  MemoSql->setMaximumHeight(MemoSql->fontMetrics().lineSpacing() * 3 + 12);

  GridRollBack = makeGrid(this, "GridRollBack", DsRollBack, QryRollBack);
  GridContention = makeGrid(this, "GridContention", DsContention, QryContention);
  GridContention->setToolTip(QStringLiteral("Double Click to refresh Grid"));
  MemoNotes = new QTextBrowser(this);
  MemoNotes->setObjectName(QStringLiteral("MemoNotes"));
  MemoNotes->setHtml(QString::fromLatin1(kNotes));
  setFocusProxy(GridRollBack);

  auto* bottom = new QSplitter(Qt::Horizontal, this);
  bottom->addWidget(GridContention);
  bottom->addWidget(MemoNotes);
  bottom->setStretchFactor(0, 3);
  bottom->setStretchFactor(1, 2);
  auto* split = new QSplitter(Qt::Vertical, this);
  split->setObjectName(QStringLiteral("Splitter"));
  split->addWidget(GridRollBack);
  split->addWidget(bottom);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(MemoSql);
  layout->addWidget(split, 1);

  connect(BtnClose, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnCloseClick(); }); });
  connect(BtnApply, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnApplyClick(); }); });
  connect(BtnRefresh, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnRefreshClick(); }); });
  connect(RbStatusItems, &QButtonGroup::idClicked, this, [this](int item) {
    if (!loading_) qm::guard(this, [this, item] { RbStatusClick(item); });
  });
  connect(GridContention, &qm::DataGrid::cellDoubleClicked, this,
          [this] { qm::guard(this, [this] { GridContentionDblClick(); }); });
  connect(QryRollBack, &TOracleDataSet::AfterScroll, this,
          [this] { qm::guard(this, [this] { QryRollBackAfterScroll(); }); });

  qm::guard(this, [this] { FormCreate(); });
}

TFrmRollBack::~TFrmRollBack() = default;

int TFrmRollBack::StatusItem() const { return RbStatusItems->checkedId(); }

void TFrmRollBack::FormCreate() {
  loading_ = true;
  struct Resume {
    bool& flag;
    ~Resume() { flag = false; }
  } resume{loading_};
  QryRollBack->Open();
  QryContention->Open();
}

void TFrmRollBack::showStatus() {
  const bool was = loading_;
  loading_ = true;
  const QString status = currentText(QryRollBack, QStringLiteral("STATUS"));
  // An exclusive group cannot be emptied by unchecking its button.
  RbStatusItems->setExclusive(false);
  for (QAbstractButton* b : RbStatusItems->buttons()) b->setChecked(b->text() == status);
  RbStatusItems->setExclusive(true);
  loading_ = was;
}

void TFrmRollBack::QryRollBackAfterScroll() {
  showStatus();
  if (!QryRollBack->Active() || QryRollBack->IsEmpty()) {
    MemoSql->clear();
    return;
  }
  MemoSql->setPlainText(qm::storage::RollbackStorageText(
      QryRollBack->FieldByName(QStringLiteral("SEGMENT_NAME")).AsString(),
      QryRollBack->FieldByName(QStringLiteral("NEXT_EXTENT")).Value(),
      QryRollBack->FieldByName(QStringLiteral("OPTSIZE")).Value(),
      QryRollBack->FieldByName(QStringLiteral("MAX_EXTENTS")).Value()));
}

void TFrmRollBack::run(const QString& text) {
  QryExec->Close();
  QryExec->DeleteVariables();
  QryExec->SQL().clear();
  QryExec->SQL() << text;
  QryExec->Execute();
}

void TFrmRollBack::BtnApplyClick() {
  run(MemoSql->toPlainText());
  reopenAt(QryRollBack, QStringLiteral("SEGMENT_NAME"), currentText(QryRollBack, QStringLiteral("SEGMENT_NAME")));
}

void TFrmRollBack::RbStatusClick(int item) {
  const QString name = currentText(QryRollBack, QStringLiteral("SEGMENT_NAME"));
  try {
    run(qm::storage::RollbackStatusText(name, item == 0));
  } catch (...) {
    // Refused: the group shows the segment's real status again.
    showStatus();
    throw;
  }
  reopenAt(QryRollBack, QStringLiteral("SEGMENT_NAME"), name);
}

void TFrmRollBack::BtnRefreshClick() {
  reopenAt(QryRollBack, QStringLiteral("SEGMENT_NAME"), currentText(QryRollBack, QStringLiteral("SEGMENT_NAME")));
  QryContention->Close();
  QryContention->Open();
}

void TFrmRollBack::GridContentionDblClick() {
  QryContention->Close();
  QryContention->Open();
}

void TFrmRollBack::BtnCloseClick() { close(); }
