#include "UnitSubmitJob.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "AdminText.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"
#include "shell/Frame.h"
#include "shell/ListKit.h"
#include "shell/UnitDmMain.h"

using namespace qm::kit;

TFrmSubmitJob::TFrmSubmitJob(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmSubmitJob"));
  setWindowTitle(QStringLiteral("Submit Job"));
  resize(720, 420);

  auto* bar = toolBar(this);
  auto* nextLabel = new QLabel(QStringLiteral("Next:"), bar);
  nextLabel->setContentsMargins(4, 0, 4, 0);
  bar->addWidget(nextLabel);
  EditNext = new QLineEdit(bar);
  EditNext->setObjectName(QStringLiteral("EditNext"));
  EditNext->setMaximumWidth(140);
  nextLabel->setBuddy(EditNext);
  bar->addWidget(EditNext);
  auto* hint = new QLabel(QStringLiteral("DD/MM/YYYY HH24:MI"), bar);
  hint->setObjectName(QStringLiteral("LblHint"));
  hint->setContentsMargins(4, 0, 8, 0);
  bar->addWidget(hint);
  auto* intervalLabel = new QLabel(QStringLiteral("Interval:"), bar);
  intervalLabel->setContentsMargins(4, 0, 4, 0);
  bar->addWidget(intervalLabel);
  EditInterval = new QLineEdit(bar);
  EditInterval->setObjectName(QStringLiteral("EditInterval"));
  EditInterval->setMinimumWidth(160);
  intervalLabel->setBuddy(EditInterval);
  bar->addWidget(EditInterval);
  bar->addSeparator();
  BtnSubmit = toolButton(bar, "BtnSubmit", QStringLiteral("Submit"), QStringLiteral("Submit Job"));
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close "), QStringLiteral("Close Window"));

  MemoWhat = new QPlainTextEdit(this);
  MemoWhat->setObjectName(QStringLiteral("MemoWhat"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(MemoWhat, 1);

  connect(EditInterval, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int pos = EditInterval->cursorPosition();
    EditInterval->setText(t.toUpper());
    EditInterval->setCursorPosition(pos);
  });
  connect(BtnSubmit, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnSubmitClick(); }); });
  connect(BtnClose, &QToolButton::clicked, this, &QWidget::close);
}

TFrmSubmitJob::~TFrmSubmitJob() = default;

void TFrmSubmitJob::BtnSubmitClick() {
  if (!qm::Dialogs::confirm(this,
                            QStringLiteral("All Updates this Session Will be Commited.") +
                                QStringLiteral("\n\n") + QStringLiteral("SubmitThis Job? "),
                            QStringLiteral("Confirm")))
    return;
  const bool withInterval = !EditInterval->text().isEmpty();
  TOracleQuery* exec = frame().DmMain()->QryExec;
  exec->Close();
  exec->SQL().clear();
  exec->SQL() << qm::admin::SubmitLines(withInterval);
  exec->DeleteVariables();
  exec->DeclareVariable(QStringLiteral("Job"), otInteger);
  // The job's text goes as a value: its quotes and letter case reach the queue as written.
  exec->DeclareVariable(QStringLiteral("What"), otString);
  exec->DeclareVariable(QStringLiteral("Next_Date"), otString);
  exec->SetVariable(QStringLiteral("What"), MemoWhat->toPlainText());
  exec->SetVariable(QStringLiteral("Next_Date"), EditNext->text());
  if (withInterval) {
    exec->DeclareVariable(QStringLiteral("Interval"), otString);
    exec->SetVariable(QStringLiteral("Interval"), EditInterval->text());
  }
  exec->Execute();
  mainSession()->Commit();
  lastJob_ = exec->GetVariable(QStringLiteral("Job")).toLongLong();
  qm::Dialogs::message(this,
                       QStringLiteral("Job Number  ") + QString::number(lastJob_) + QStringLiteral(" OK"),
                       windowTitle());
}
