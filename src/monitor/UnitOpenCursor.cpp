#include "UnitOpenCursor.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "MonitorViews.h"
#include "controls/DataGrid.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "dbaccess/OracleQuery.h"
#include "shell/AutoRefresh.h"
#include "shell/ListKit.h"

using namespace qm::kit;
using namespace qm::monitor;

const QStringList TFrmOpenCursor::SqlCursor = {
    "SELECT a.USER_NAME, a.SID, b.status, b.MACHINE, a.SQL_TEXT, b.LOGON_TIME, b.osuser, b.machine, "
    "b.program FROM v$open_cursor a, v$session b where a.sid = b.sid order by user_name, sid"};
const QStringList TFrmOpenCursor::SqlCount = {"SELECT COUNT(*) FROM V$OPEN_CURSOR"};

TFrmOpenCursor::TFrmOpenCursor(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmOpenCursor"));
  setWindowTitle(QStringLiteral("Open Cursors"));
  resize(900, 520);

  QryCursor = makeDataSet(this, "QryCursor", SqlCursor, false);
  DsCursor = new TOracleDataModel(QryCursor, this);
  DsCursor->setObjectName(QStringLiteral("DsCursor"));
  QryCount = makeQuery(this, "QryCount", SqlCount);

  QToolBar* bar = toolBar(this);
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close "), QStringLiteral("Close Window"));
  BtnRefresh = toolButton(bar, "BtnRefresh", QStringLiteral("Refresh"));
  bar->addSeparator();
  NavCursor = makeNavigator(bar, "NavCursor", {nbPrior, nbNext, nbCancel, nbEnterQBE, nbExecuteQBE}, QryCursor);
  bar->addSeparator();
  LblCount = new QLabel(QStringLiteral("Open Cursor"), bar);
  LblCount->setObjectName(QStringLiteral("LblCount"));
  LblCount->setContentsMargins(8, 0, 8, 0);
  bar->addWidget(LblCount);

  auto* split = new QSplitter(Qt::Vertical, this);
  split->setObjectName(QStringLiteral("SplitCursor"));
  GridCursor = monitorGrid(split, "GridCursor", DsCursor, QryCursor);
  MemoSqlText = new QPlainTextEdit(split);
  MemoSqlText->setObjectName(QStringLiteral("MemoSqlText"));
  MemoSqlText->setReadOnly(true);
  split->addWidget(GridCursor);
  split->addWidget(MemoSqlText);
  split->setStretchFactor(0, 4);
  split->setStretchFactor(1, 1);
  setFocusProxy(GridCursor);

  Refresher = new qm::kit::AutoRefresh(this, bar);
  Refresher->addTarget(QryCursor, GridCursor, QStringLiteral("SID"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(split, 1);

  connect(BtnRefresh, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnRefreshClick(); }); });
  connect(BtnClose, &QToolButton::clicked, this, &QWidget::close);
  connect(QryCursor, &TOracleDataSet::AfterScroll, this, [this] { showText(); });
  connect(QryCursor, &TOracleDataSet::AfterClose, this, [this] { showText(); });
  // Nothing is read before the first Refresh.
}

TFrmOpenCursor::~TFrmOpenCursor() { QryCursor->disconnect(this); }

void TFrmOpenCursor::showText() {
  // A refresh that leaves the statement as it was leaves the text (and its scroll) alone.
  const QString text = currentText(QryCursor, QStringLiteral("SQL_TEXT"));
  if (text != MemoSqlText->toPlainText()) MemoSqlText->setPlainText(text);
}

void TFrmOpenCursor::BtnRefreshClick() {
  BusyCursor busy;  // the arrow comes back however this ends
  QryCursor->Refresh();  // the place in the list stays
  QryCount->Close();
  QryCount->Execute();
  LblCount->setText(QStringLiteral("Open Cursors = ") + QryCount->FieldAsString(0));
  QryCount->Close();
}

void TFrmOpenCursor::closeEvent(QCloseEvent* event) {
  QryCursor->Close();
  QWidget::closeEvent(event);
}
