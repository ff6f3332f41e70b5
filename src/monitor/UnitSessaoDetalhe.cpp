#include "UnitSessaoDetalhe.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "shell/ListKit.h"
#include "MonitorText.h"
#include "UnitAccess.h"
#include "UnitStatSess.h"
#include "controls/ErrorHandler.h"
#include "controls/SqlEditor.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleQuery.h"

using namespace qm::kit;
using namespace qm::monitor;

const QStringList TFrmSessaoDetalhe::SqlDetailSession = {
    "SELECT A.*, Decode(A.LOCKWAIT,NULL,NULL,'WAITING FOR LOCK') STATUSLOCK FROM  V$SESSION A "
    "WHERE  A.SID = :SID AND  A.SERIAL# = :SERIAL"};
const QStringList TFrmSessaoDetalhe::SqlSql = {
    "select * from v$sqltext where ADDRESS = :ADDRESS AND hash_value = :hash_value order by piece"};
const QStringList TFrmSessaoDetalhe::SqlTrace = {
    "begin sys.dbms_system.set_sql_trace_in_session(:sid, :serial#, TRUE); end;"};

namespace {

QLineEdit* field(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setReadOnly(true);
  return e;
}

}  // namespace

TFrmSessaoDetalhe::TFrmSessaoDetalhe(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmSessaoDetalhe"));
  setWindowTitle(QStringLiteral("Session Details"));
  setModal(true);
  resize(720, 480);

  QryDetailSession = makeDataSet(this, "QryDetailSession", SqlDetailSession, true);
  QryDetailSession->DeclareVariable(QStringLiteral("SID"), otString);
  QryDetailSession->DeclareVariable(QStringLiteral("SERIAL"), otString);
  QrySql = makeDataSet(this, "QrySql", SqlSql, true);
  QrySql->DeclareVariable(QStringLiteral("ADDRESS"), otString);
  QrySql->DeclareVariable(QStringLiteral("HASH_VALUE"), otString);
  QryTrace = new TOracleQuery(this);
  QryTrace->setObjectName(QStringLiteral("QryTrace"));
  QryTrace->setSession(mainSession());
  QryTrace->setSQL(SqlTrace);
  QryTrace->DeclareVariable(QStringLiteral("SID"), otInteger);
  QryTrace->DeclareVariable(QStringLiteral("SERIAL#"), otInteger);

  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("ToolBar"));
  BtnRefresh = toolButton(bar, "BtnRefresh", QStringLiteral("Refresh"));
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close"));
  bar->addSeparator();
  BtnDisconect = toolButton(bar, "BtnDisconect", QStringLiteral("Kill"));
  BtnStatistics = toolButton(bar, "BtnStatistics", QStringLiteral("Statistics"));
  BtnTrace = toolButton(bar, "BtnTrace", QStringLiteral("Set Trace"));
  BtnObj = toolButton(bar, "BtnObj", QStringLiteral("Objects Used"));

  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("PanelSession"));
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setHorizontalSpacing(8);
  EdSid = field(panel, "EdSid");
  EdSerial = field(panel, "EdSerial");
  EdAudSid = field(panel, "EdAudSid");
  EdUser = field(panel, "EdUser");
  EdOsUser = field(panel, "EdOsUser");
  EdStatus = field(panel, "EdStatus");
  EdProgram = field(panel, "EdProgram");
  EdMachine = field(panel, "EdMachine");
  EdStatusLock = field(panel, "EdStatusLock");
  struct Cell {
    const char* label;
    QLineEdit* edit;
  };
  const Cell cells[3][3] = {{{"Sid", EdSid}, {"Serial:", EdSerial}, {"AudSid:", EdAudSid}},
                            {{"User", EdUser}, {"SO User", EdOsUser}, {"Status", EdStatus}},
                            {{"Program", EdProgram}, {"Machine", EdMachine}, {"Status Lock", EdStatusLock}}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      auto* l = new QLabel(QString::fromLatin1(cells[r][c].label), panel);
      l->setBuddy(cells[r][c].edit);
      grid->addWidget(l, r, c * 2);
      grid->addWidget(cells[r][c].edit, r, c * 2 + 1);
      grid->setColumnStretch(c * 2 + 1, 1);
    }

  MemoSql = new qm::SqlEditor(this);
  MemoSql->setObjectName(QStringLiteral("MemoSql"));
  MemoSql->setReadOnly(true);
  MemoSql->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(panel);
  layout->addWidget(MemoSql, 1);

  auto on = [this](QToolButton* b, void (TFrmSessaoDetalhe::*handler)()) {
    connect(b, &QToolButton::clicked, this, [this, handler] { qm::guard(this, [&] { (this->*handler)(); }); });
  };
  on(BtnRefresh, &TFrmSessaoDetalhe::BtnRefreshClick);
  on(BtnClose, &TFrmSessaoDetalhe::BtnCloseClick);
  on(BtnDisconect, &TFrmSessaoDetalhe::BtnDisconectClick);
  on(BtnStatistics, &TFrmSessaoDetalhe::BtnStatisticsClick);
  on(BtnTrace, &TFrmSessaoDetalhe::BtnTraceClick);
  on(BtnObj, &TFrmSessaoDetalhe::BtnObjClick);

  // The labelled fields follow the current row of the session set.
  connect(QryDetailSession, &TOracleDataSet::AfterOpen, this, [this] { showRow(); });
  connect(QryDetailSession, &TOracleDataSet::AfterClose, this, [this] { showRow(); });
  connect(QryDetailSession, &TOracleDataSet::AfterScroll, this, [this] { showRow(); });
}

TFrmSessaoDetalhe::~TFrmSessaoDetalhe() {
  // The set closes as it goes: the fields must not follow it any more.
  QryDetailSession->disconnect(this);
}

QString TFrmSessaoDetalhe::sessionText(const QString& field) const {
  return currentText(QryDetailSession, field);
}

void TFrmSessaoDetalhe::showRow() {
  const std::pair<QLineEdit*, const char*> map[] = {
      {EdSid, "SID"},         {EdSerial, "SERIAL#"},        {EdUser, "USERNAME"},
      {EdOsUser, "OSUSER"},   {EdProgram, "PROGRAM"},       {EdMachine, "MACHINE"},
      {EdStatusLock, "STATUSLOCK"}, {EdStatus, "STATUS"}, {EdAudSid, "AUDSID"}};
  for (const auto& [edit, name] : map) {
    edit->setText(sessionText(QString::fromLatin1(name)));
    edit->setCursorPosition(0);
  }
}

void TFrmSessaoDetalhe::OpenSession(const QString& sid, const QString& serial) {
  QryDetailSession->Close();
  QryDetailSession->ClearVariables();
  QryDetailSession->SetVariable(QStringLiteral("SID"), sid);
  QryDetailSession->SetVariable(QStringLiteral("SERIAL"), serial);
  QryDetailSession->Open();
}

void TFrmSessaoDetalhe::OpenStatement(const QString& address, const QString& hashValue) {
  QrySql->Close();
  QrySql->ClearVariables();
  QrySql->SetVariable(QStringLiteral("ADDRESS"), address);
  QrySql->SetVariable(QStringLiteral("HASH_VALUE"), hashValue);
  QrySql->Open();
}

void TFrmSessaoDetalhe::AssembleText() {
  QStringList pieces;
  if (QrySql->Active()) {
    const TControlsDisabled frozen(QrySql);
    QrySql->First();
    while (!QrySql->Eof()) {
      pieces << QrySql->FieldByName(QStringLiteral("SQL_TEXT")).AsString();
      QrySql->Next();
    }
  }
  // Shown exactly as the session runs it: no change of letter case.
  MemoSql->setText(JoinSqlPieces(pieces));
}

void TFrmSessaoDetalhe::BtnRefreshClick() {
  QryDetailSession->Close();
  QryDetailSession->Open();
  OpenStatement(sessionText(QStringLiteral("SQL_ADDRESS")), sessionText(QStringLiteral("SQL_HASH_VALUE")));
  if (QrySql->IsEmpty())  // idle now: show the statement it ran last
    OpenStatement(sessionText(QStringLiteral("PREV_SQL_ADDR")),
                  sessionText(QStringLiteral("PREV_HASH_VALUE")));
  AssembleText();
}

void TFrmSessaoDetalhe::BtnCloseClick() { close(); }

void TFrmSessaoDetalhe::BtnDisconectClick() {
  if (!KillSession(this, QStringLiteral("Warning"), sessionText(QStringLiteral("SID")),
                   sessionText(QStringLiteral("SERIAL#"))))
    return;
  QryDetailSession->Close();
  QryDetailSession->Open();
}

void TFrmSessaoDetalhe::BtnStatisticsClick() {
  std::unique_ptr<TFrmSessStat> dlg(new TFrmSessStat(this));
  {
    BusyCursor busy;
    dlg->QryStatSess->Close();
    dlg->QryStatSess->ClearVariables();
    dlg->QryStatSess->SetVariable(QStringLiteral("SID"), currentInteger(QryDetailSession, QStringLiteral("SID")));
    dlg->QryStatSess->Open();
  }
  dlg->exec();
}

void TFrmSessaoDetalhe::BtnTraceClick() {
  QryTrace->ClearVariables();
  QryTrace->SetVariable(QStringLiteral("SID"), currentInteger(QryDetailSession, QStringLiteral("SID")));
  QryTrace->SetVariable(QStringLiteral("SERIAL#"), currentInteger(QryDetailSession, QStringLiteral("SERIAL#")));
  QryTrace->Execute();
  QryTrace->Close();
}

void TFrmSessaoDetalhe::BtnObjClick() {
  std::unique_ptr<TFrmAccess> dlg;
  {
    BusyCursor busy;  // restored also when the open fails
    dlg.reset(new TFrmAccess(this));
    dlg->QryAccess->ClearVariables();
    dlg->QryAccess->SetVariable(QStringLiteral("SID"), sessionText(QStringLiteral("SID")));
    dlg->QryAccess->Open();
  }
  dlg->exec();
}

void TFrmSessaoDetalhe::closeEvent(QCloseEvent* event) {
  QryDetailSession->Close();
  QDialog::closeEvent(event);
}

void TFrmSessaoDetalhe::done(int result) {
  QryDetailSession->Close();
  QDialog::done(result);
}
