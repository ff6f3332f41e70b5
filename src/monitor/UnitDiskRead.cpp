#include "UnitDiskRead.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "MonitorText.h"
#include "MonitorViews.h"
#include "controls/DataGrid.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "shell/AutoRefresh.h"
#include "shell/ListKit.h"

using namespace qm::kit;
using namespace qm::monitor;

const QStringList TFrmDiskRead::SqlDiskRead = {
    "select substr(username,1,30) username, a.disk_reads, a.executions, "
    "Round((a.disk_reads/decode(a.executions,0,1,a.executions)),2) exec_ratio, a.command_type, "
    "a.sql_text, a.Rows_Processed, a.hash_value, a.address from v$sqlarea a, dba_users  b where "
    "a.parsing_user_id  = b.user_id and a.disk_reads >= :disk_reads order by a.disk_reads desc"};
const QStringList TFrmDiskRead::SqlSql = {
    "select * from v$sqltext where ADDRESS = :ADDRESS AND hash_value = :hash_value order by piece"};

TFrmDiskRead::TFrmDiskRead(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmDiskRead"));
  setWindowTitle(QStringLiteral("Disk Reads"));
  resize(900, 520);

  QryDiskRead = makeDataSet(this, "QryDiskRead", SqlDiskRead, true);
  QryDiskRead->DeclareVariable(QStringLiteral("DISK_READS"), otString);
  DsDiskRead = new TOracleDataModel(QryDiskRead, this);
  DsDiskRead->setObjectName(QStringLiteral("DsDiskRead"));
  QrySql = makeDataSet(this, "QrySql", SqlSql, true);
  QrySql->DeclareVariable(QStringLiteral("ADDRESS"), otString);
  QrySql->DeclareVariable(QStringLiteral("HASH_VALUE"), otString);

  QToolBar* bar = toolBar(this);
  LblDiskRead = new QLabel(QStringLiteral("Disk Reads >"), bar);
  LblDiskRead->setObjectName(QStringLiteral("LblDiskRead"));
  LblDiskRead->setContentsMargins(4, 0, 4, 0);
  bar->addWidget(LblDiskRead);
  EditDR = new QLineEdit(QStringLiteral("1000"), bar);
  EditDR->setObjectName(QStringLiteral("EditDR"));
  EditDR->setMaximumWidth(90);
  LblDiskRead->setBuddy(EditDR);
  bar->addWidget(EditDR);
  BtnRefresh = toolButton(bar, "BtnRefresh", QStringLiteral("Refresh"));
  BtnViewSql = toolButton(bar, "BtnViewSql", QStringLiteral("View Sql"), QStringLiteral("View Entire Sql Command"));
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close "), QStringLiteral("Close Window"));
  bar->addSeparator();
  NavDiskRead = makeNavigator(bar, "NavDiskRead", {nbPrior, nbNext, nbCancel, nbEnterQBE, nbExecuteQBE}, QryDiskRead);

  auto* split = new QSplitter(Qt::Vertical, this);
  split->setObjectName(QStringLiteral("SplitDiskRead"));
  GridDiskRead = monitorGrid(split, "GridDiskRead", DsDiskRead, QryDiskRead);
  MemoSql = new QPlainTextEdit(split);
  MemoSql->setObjectName(QStringLiteral("MemoSql"));
  MemoSql->setReadOnly(true);
  split->addWidget(GridDiskRead);
  split->addWidget(MemoSql);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);
  setFocusProxy(GridDiskRead);

  Refresher = new qm::kit::AutoRefresh(this, bar);
  Refresher->addTarget(QryDiskRead, GridDiskRead, QStringLiteral("HASH_VALUE"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(split, 1);

  connect(BtnRefresh, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnRefreshClick(); }); });
  connect(BtnViewSql, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnViewSqlClick(); }); });
  connect(BtnClose, &QToolButton::clicked, this, &QWidget::close);
  // The text shown belongs to one row: another row empties it until View Sql again.
  connect(QryDiskRead, &TOracleDataSet::AfterScroll, MemoSql, &QPlainTextEdit::clear);

  qm::guard(this, [this] { FormCreate(); });
}

TFrmDiskRead::~TFrmDiskRead() { QryDiskRead->disconnect(MemoSql); }

void TFrmDiskRead::FormCreate() { BtnRefreshClick(); }

void TFrmDiskRead::BtnRefreshClick() {
  QryDiskRead->ClearVariables();
  // Bound as typed: the server converts it, so the threshold is inclusive.
  QryDiskRead->SetVariable(QStringLiteral("DISK_READS"), EditDR->text());
  QryDiskRead->Refresh();  // the place in the list stays
}

void TFrmDiskRead::BtnViewSqlClick() {
  QrySql->Close();
  QrySql->ClearVariables();
  QrySql->SetVariable(QStringLiteral("HASH_VALUE"), currentText(QryDiskRead, QStringLiteral("HASH_VALUE")));
  QrySql->SetVariable(QStringLiteral("ADDRESS"), currentText(QryDiskRead, QStringLiteral("ADDRESS")));
  QrySql->Open();
  MemoSql->clear();
  QStringList pieces;
  for (int r = 0; r < QrySql->RecordCount(); ++r)
    pieces << QrySql->RowText(r, QrySql->FieldByName(QStringLiteral("SQL_TEXT")).Index());
  // As the server holds it: pieces in order, no line breaks, letter case kept.
  MemoSql->setPlainText(JoinSqlPieces(pieces));
  QrySql->Close();
}

void TFrmDiskRead::closeEvent(QCloseEvent* event) {
  QryDiskRead->Close();
  QWidget::closeEvent(event);
}
