#include "UnitChangeJob.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "AdminText.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"
#include "shell/ListKit.h"

using namespace qm::kit;

TFrmChangeJob::TFrmChangeJob(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmChangeJob"));
  setWindowTitle(QStringLiteral("Change Job"));
  resize(620, 400);
  QryChangeJob = makeQuery(this, "QryChangeJob", {});

  EditJob = new QLineEdit(this);
  EditJob->setObjectName(QStringLiteral("EditJob"));
  EditNextDate = new QLineEdit(this);
  EditNextDate->setObjectName(QStringLiteral("EditNextDate"));
  EditInterval = new QLineEdit(this);
  EditInterval->setObjectName(QStringLiteral("EditInterval"));
  MemoWhat = new QPlainTextEdit(this);
  MemoWhat->setObjectName(QStringLiteral("MemoWhat"));
  MemoWhat->setLineWrapMode(QPlainTextEdit::NoWrap);
  BtnOk = new QPushButton(QStringLiteral("&Ok"), this);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnClose = new QPushButton(QStringLiteral("&Close"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));

  auto* g = new QGridLayout;
  auto add = [this, g](const QString& caption, QLineEdit* e, int row) {
    auto* l = new QLabel(caption, this);
    l->setBuddy(e);
    g->addWidget(l, row, 0);
    g->addWidget(e, row, 1);
  };
  add(QStringLiteral("Job:"), EditJob, 0);
  add(QStringLiteral("Next Date:"), EditNextDate, 1);
  add(QStringLiteral("Interval:"), EditInterval, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(g);
  layout->addWidget(MemoWhat, 1);
  layout->addLayout(buttons);

  connect(BtnOk, &QPushButton::clicked, this, [this] { qm::guard(this, [this] { BtnOkClick(); }); });
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

TFrmChangeJob::~TFrmChangeJob() = default;

void TFrmChangeJob::BtnOkClick() {
  bool isNumber = false;
  const qint64 job = EditJob->text().trimmed().toLongLong(&isNumber);
  QString nextDate, nextFormat;
  if (!isNumber) {
    qm::Dialogs::message(this, QStringLiteral("Job must be a job number"), windowTitle());
    return;
  }
  if (!qm::admin::ParseNextDate(EditNextDate->text(), nextDate, nextFormat)) {
    qm::Dialogs::message(this,
                         QStringLiteral("Next Date must read DD/MM/YYYY HH24:MI:SS or "
                                        "to_date('DD/MM/YYYY HH24:MI:SS','DD/MM/YYYY HH24:MI:SS')"),
                         windowTitle());
    return;
  }
  // The job's text, date and interval go as values: the code runs as written.
  QryChangeJob->Close();
  QryChangeJob->DeleteVariables();
  QryChangeJob->SQL().clear();
  QryChangeJob->SQL() << qm::admin::ChangeLines();
  QryChangeJob->DeclareVariable(QStringLiteral("JOB"), otInteger);
  QryChangeJob->DeclareVariable(QStringLiteral("WHAT"), otString);
  QryChangeJob->DeclareVariable(QStringLiteral("NEXT_DATE"), otString);
  QryChangeJob->DeclareVariable(QStringLiteral("NEXT_FORMAT"), otString);
  QryChangeJob->DeclareVariable(QStringLiteral("INTERVAL"), otString);
  QryChangeJob->SetVariable(QStringLiteral("JOB"), job);
  QryChangeJob->SetVariable(QStringLiteral("WHAT"), MemoWhat->toPlainText());
  QryChangeJob->SetVariable(QStringLiteral("NEXT_DATE"), nextDate.isEmpty() ? QVariant() : QVariant(nextDate));
  QryChangeJob->SetVariable(QStringLiteral("NEXT_FORMAT"), nextFormat.isEmpty() ? QVariant() : QVariant(nextFormat));
  QryChangeJob->SetVariable(QStringLiteral("INTERVAL"), EditInterval->text());
  try {
    QryChangeJob->Execute();
    mainSession()->Commit();
  } catch (const EOracleError& e) {
    qm::Dialogs::message(this, e.Message(), windowTitle());
  }
  accept();
}
