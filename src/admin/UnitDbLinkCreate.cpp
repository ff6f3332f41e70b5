#include "UnitDbLinkCreate.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "AdminText.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleQuery.h"
#include "shell/ListKit.h"

using namespace qm::kit;

TFrmDbLinkCreate::TFrmDbLinkCreate(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmDbLinkCreate"));
  setWindowTitle(QStringLiteral("Database Links"));
  QryExec = makeQuery(this, "QryExec", {});

  CbPublic = new QCheckBox(QStringLiteral("Public"), this);
  CbPublic->setObjectName(QStringLiteral("CbPublic"));
  auto edit = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(220);
    return e;
  };
  EditName = edit("EditName");
  EditUsername = edit("EditUsername");
  EditPassWord = edit("EditPassWord");
  EditPassWord->setEchoMode(QLineEdit::Password);
  Editsqlnet = edit("Editsqlnet");
  BtnCreate = new QPushButton(QStringLiteral("Create"), this);
  BtnCreate->setObjectName(QStringLiteral("BtnCreate"));
  BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

  auto* g = new QGridLayout;
  g->addWidget(CbPublic, 0, 1);
  int row = 1;
  for (auto [caption, w] : std::initializer_list<std::pair<const char*, QLineEdit*>>{
           {"DbLink", EditName}, {"Remote Username:", EditUsername}, {"Password:", EditPassWord},
           {"SqlNet Service:", Editsqlnet}}) {
    auto* l = new QLabel(QString::fromLatin1(caption), this);
    l->setBuddy(w);
    g->addWidget(l, row, 0);
    g->addWidget(w, row++, 1);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BtnCreate);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(g);
  layout->addLayout(buttons);

  connect(BtnCreate, &QPushButton::clicked, this, [this] { qm::guard(this, [this] { BtnCreateClick(); }); });
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmDbLinkCreate::~TFrmDbLinkCreate() = default;

void TFrmDbLinkCreate::BtnCreateClick() {
  qm::admin::LinkDefinition link;
  link.isPublic = CbPublic->isChecked();
  link.name = EditName->text();
  link.user = EditUsername->text();
  link.password = EditPassWord->text();
  link.service = Editsqlnet->text();
  const QString problem = qm::admin::PasswordProblem(link.password);
  if (!problem.isEmpty()) {
    qm::Dialogs::message(this, problem, windowTitle());
    return;
  }
  QryExec->Close();
  QryExec->DeleteVariables();
  QryExec->SQL().clear();
  QryExec->SQL() << qm::admin::CreateLinkLines(link);
  struct Forget {
    TOracleQuery* q;
    ~Forget() {
      // The statement holds the password: it does not stay in the statement object.
      q->Close();
      q->SQL().clear();
    }
  } forget{QryExec};
  QryExec->Execute();
  accept();
}
