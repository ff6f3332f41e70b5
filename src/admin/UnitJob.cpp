#include "UnitJob.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "AdminCommon.h"
#include "AdminText.h"
#include "UnitChangeJob.h"
#include "controls/DataGrid.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "controls/SqlEditor.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"
#include "shell/Frame.h"
#include "shell/ListKit.h"
#include "shell/UnitDmMain.h"

using namespace qm::kit;
using qm::admin::JobCommand;

const QStringList TFrmJob::SqlJob = {
    "  SELECT    BROKEN,", "   FAILURES,", "   INTERVAL,", "   JOB,", "   LAST_DATE,",
    "   LAST_SEC,", "   LOG_USER,", "   MISC_ENV,", "   NEXT_DATE,", "   NEXT_SEC,", "   NLS_ENV,",
    "   PRIV_USER,", "   SCHEMA_USER,", "   THIS_DATE,", "   THIS_SEC,", "   TOTAL_TIME,",
    "   WHAT,",
    "   'to_date(''' || to_char(next_date, 'DD/MM/YYYY HH24:MI:SS')|| ''',''DD/MM/YYYY HH24:MI:SS'')'  sNext_Date ",
    "    FROM DBA_JOBS  a ", "   WHERE upper(WHAT) LIKE '%'||  :WHAT || '%'  order by log_user, job"};
const QStringList TFrmJob::SqlNextDate = {"select to_char(next_date, 'DD/MM/YYYY HH24:MI:SS') sDate",
                                          "  from dba_jobs", " where job = :job"};

namespace {
const QString kCommitWarning = QStringLiteral("All Updates this Session Will be Commited.");
}

TFrmJob::TFrmJob(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmJob"));
  setWindowTitle(QStringLiteral("Active Jobs"));
  resize(980, 620);

  QryJob = makeDataSet(this, "QryJob", SqlJob, false);
  QryJob->DeclareVariable(QStringLiteral("WHAT"), otString);

  auto* top = new QWidget(this);
  top->setObjectName(QStringLiteral("PanelTop"));
  auto* g = new QGridLayout(top);
  g->setContentsMargins(4, 4, 4, 2);
  EditJob = qm::admin::fieldEdit(top, "EditJob", 6);
  EditInterval = qm::admin::fieldEdit(top, "EditInterval", 24);
  EditLogUser = qm::admin::fieldEdit(top, "EditLogUser", 12);
  EditBroken = qm::admin::fieldEdit(top, "EditBroken", 2);
  EditLastDate = qm::admin::fieldEdit(top, "EditLastDate", 18);
  EditNextDate = qm::admin::fieldEdit(top, "EditNextDate", 18);
  auto add = [top, g](const QString& caption, QWidget* e, int row, int col) {
    auto* l = new QLabel(caption, top);
    l->setBuddy(e);
    g->addWidget(l, row, col);
    g->addWidget(e, row, col + 1);
  };
  add(QStringLiteral("Job:"), EditJob, 0, 0);
  add(QStringLiteral("Interval:"), EditInterval, 0, 2);
  add(QStringLiteral("Log User:"), EditLogUser, 0, 4);
  add(QStringLiteral("Broken:"), EditBroken, 0, 6);
  add(QStringLiteral("Last Execution:"), EditLastDate, 1, 0);
  add(QStringLiteral("Next Execution:"), EditNextDate, 1, 2);
  EditFiltro = new QLineEdit(top);
  EditFiltro->setObjectName(QStringLiteral("EditFiltro"));
  add(QStringLiteral("Filter for What:"), EditFiltro, 1, 4);
  g->setColumnStretch(8, 1);
  panel_ = new qm::admin::FieldPanel(QryJob, this);
  panel_->bind(EditJob, QStringLiteral("JOB"));
  panel_->bind(EditInterval, QStringLiteral("INTERVAL"));
  panel_->bind(EditLogUser, QStringLiteral("LOG_USER"));
  panel_->bind(EditBroken, QStringLiteral("BROKEN"));
  panel_->bind(EditLastDate, QStringLiteral("LAST_DATE"));
  panel_->bind(EditNextDate, QStringLiteral("NEXT_DATE"));

  auto* bar = toolBar(this);
  BtnRefresh = toolButton(bar, "BtnRefresh", QStringLiteral("Refresh"));
  NavJob = new TOracleNavigator(bar);
  NavJob->setObjectName(QStringLiteral("NavJob"));
  NavJob->setVisibleButtons({nbPrior, nbNext, nbEnterQBE, nbExecuteQBE, nbRefresh});
  NavJob->setDataSet(QryJob);
  bar->addWidget(NavJob);
  bar->addSeparator();
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close"));

  MemoJob = new qm::SqlEditor(this);
  MemoJob->setObjectName(QStringLiteral("MemoJob"));
  MemoJob->setReadOnly(true);

  GridJob = makeGrid(this, "GridJob", QryJob);
  qm::admin::keepColumns(GridJob, QryJob,
                         {"JOB", "LOG_USER", "WHAT", "LAST_DATE", "NEXT_DATE", "BROKEN", "INTERVAL", "FAILURES"});
  qm::RowColouring colouring;
  colouring.column = QStringLiteral("BROKEN");
  colouring.cases.push_back({QStringLiteral("Y"), QColor(0xFF, 0, 0), true});
  GridJob->setRowColouring(colouring);
  GridJob->setContextMenuPolicy(Qt::CustomContextMenu);
  PopupJob = new QMenu(this);
  PopupJob->setObjectName(QStringLiteral("PopupJob"));
  auto item = [this](const char* name, const QString& caption, void (TFrmJob::*handler)()) {
    QAction* a = PopupJob->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [this, handler] { qm::guard(this, [this, handler] { (this->*handler)(); }); });
  };
  item("MnuRemove", QStringLiteral("Remove"), &TFrmJob::RemoveClick);
  item("MnuChange", QStringLiteral("Change"), &TFrmJob::ChangeClick);
  item("MnuRun", QStringLiteral("Run"), &TFrmJob::RunClick);
  item("MnuInBroken", QStringLiteral("In Broken"), &TFrmJob::InBrokenClick);
  item("MnuOutBroken", QStringLiteral("Out Broken"), &TFrmJob::OutBrokenClick);
  connect(GridJob, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupJob->popup(GridJob->viewport()->mapToGlobal(p)); });

  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(MemoJob);
  split->addWidget(GridJob);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 2);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(top);
  layout->addWidget(bar);
  layout->addWidget(split, 1);

  connect(EditFiltro, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int pos = EditFiltro->cursorPosition();
    EditFiltro->setText(t.toUpper());
    EditFiltro->setCursorPosition(pos);
  });
  connect(EditFiltro, &QLineEdit::returnPressed, this, [this] { qm::guard(this, [this] { BtnRefreshClick(); }); });
  connect(BtnRefresh, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnRefreshClick(); }); });
  connect(BtnClose, &QToolButton::clicked, this, &QWidget::close);
  connect(QryJob, &TOracleDataSet::AfterScroll, this, [this] { QryJobAfterScroll(); });
  connect(QryJob, &TOracleDataSet::AfterClose, this, [this] { QryJobAfterScroll(); });

  qm::guard(this, [this] { FormCreate(); });
}

TFrmJob::~TFrmJob() = default;

void TFrmJob::FormCreate() {
  {
    BusyCursor busy;
    frame().LoadKey(MemoJob);
    MemoJob->clear();
  }
  QryJob->Open();
}

void TFrmJob::QryJobAfterScroll() { MemoJob->setText(currentText(QryJob, QStringLiteral("WHAT"))); }

void TFrmJob::BtnRefreshClick() {
  QryJob->Close();
  QryJob->ClearVariables();
  QryJob->SetVariable(QStringLiteral("WHAT"), EditFiltro->text());
  QryJob->Open();
  GridJob->setFocus();
}

void TFrmJob::queueCommand(JobCommand command, const QString& question) {
  if (!question.isEmpty() &&
      !qm::Dialogs::confirm(this, kCommitWarning + QStringLiteral("\n\n") + question,
                            QStringLiteral("Confirm")))
    return;
  TOracleQuery* exec = frame().DmMain()->QryExec;
  exec->Close();
  exec->DeleteVariables();
  exec->SQL().clear();
  exec->SQL() << qm::admin::JobCommandLines(command, currentInteger(QryJob, QStringLiteral("JOB")));
  exec->Execute();
  const QString job = currentText(QryJob, QStringLiteral("JOB"));
  QryJob->Close();
  reopenAt(QryJob, QStringLiteral("JOB"), job);
  mainSession()->Commit();
}

void TFrmJob::RemoveClick() { queueCommand(JobCommand::Remove, QStringLiteral("Remove This Job? ")); }
void TFrmJob::RunClick() { queueCommand(JobCommand::Run, QStringLiteral("Run This Job? ")); }
void TFrmJob::InBrokenClick() { queueCommand(JobCommand::BrokenOn, QString()); }
void TFrmJob::OutBrokenClick() { queueCommand(JobCommand::BrokenOff, QString()); }

void TFrmJob::ChangeClick() {
  std::unique_ptr<TFrmChangeJob> dlg(new TFrmChangeJob(this));
  dlg->EditJob->setText(currentText(QryJob, QStringLiteral("JOB")));
  dlg->EditNextDate->setText(currentText(QryJob, QStringLiteral("SNEXT_DATE")));
  dlg->EditInterval->setText(currentText(QryJob, QStringLiteral("INTERVAL")));
  dlg->MemoWhat->setPlainText(currentText(QryJob, QStringLiteral("WHAT")));
  dlg->exec();
}

void TFrmJob::closeEvent(QCloseEvent* event) {
  QryJob->Close();
  QWidget::closeEvent(event);
}
