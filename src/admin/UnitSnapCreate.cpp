#include "UnitSnapCreate.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "AdminCommon.h"
#include "AdminText.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleQuery.h"
#include "shell/ListKit.h"

using namespace qm::kit;

const QStringList TFrmSnapCreate::SqlOwners = {
    "select username from all_users where username like :username||'%' order by username"};
const QStringList TFrmSnapCreate::SqlTablespaces = {
    "select tablespace_name from user_tablespaces order by tablespace_name"};
const QString TFrmSnapCreate::DefaultStorage =
    QStringLiteral("STORAGE    ( INITIAL 100K NEXT 100K MINEXTENTS 2 MAXEXTENTS 121 PCTINCREASE 0)");

TFrmSnapCreate::TFrmSnapCreate(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmSnapCreate"));
  setWindowTitle(QStringLiteral("Create SnapShot"));
  resize(720, 560);
  QryUser = makeQuery(this, "QryUser", SqlOwners);
  QryUser->DeclareVariable(QStringLiteral("USERNAME"), otString);
  QryTablespace = makeQuery(this, "QryTablespace", SqlTablespaces);
  QryExec = makeQuery(this, "QryExec", {});

  auto* owner = new qm::admin::DropDownCombo(this);
  owner->dropDown = [this] { qm::guard(this, [this] { CbOwnerDropDown(); }); };
  CbOwner = owner;
  auto* spaces = new qm::admin::DropDownCombo(this);
  spaces->dropDown = [this] { qm::guard(this, [this] { CbTableSpaceDropDown(); }); };
  CbTableSpace = spaces;
  for (auto [box, name] : {std::pair<QComboBox*, const char*>{CbOwner, "CbOwner"},
                           {CbTableSpace, "CbTableSpace"}}) {
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(18);
    box->setEditText(QString());
  }
  EdName = new QLineEdit(this);
  EdName->setObjectName(QStringLiteral("EdName"));
  EdStart = new QLineEdit(QStringLiteral("SYSDATE"), this);
  EdStart->setObjectName(QStringLiteral("EdStart"));
  EdNext = new QLineEdit(this);
  EdNext->setObjectName(QStringLiteral("EdNext"));
  CbType = new QComboBox(this);
  CbType->setObjectName(QStringLiteral("CbType"));
  CbType->setEditable(true);
  CbType->addItems({QStringLiteral("FORCE"), QStringLiteral("FAST"), QStringLiteral("COMPLETE")});
  CbType->setCurrentIndex(0);
  MemoSql = new QPlainTextEdit(this);
  MemoSql->setObjectName(QStringLiteral("MemoSql"));
  MemoSt = new QPlainTextEdit(DefaultStorage, this);
  MemoSt->setObjectName(QStringLiteral("MemoSt"));
  MemoSt->setMaximumHeight(70);
  BtnOk = new QPushButton(QStringLiteral("OK"), this);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

  auto* g = new QGridLayout;
  auto add = [this, g](const QString& caption, QWidget* w, int row, int col) {
    auto* l = new QLabel(caption, this);
    l->setBuddy(w);
    g->addWidget(l, row, col);
    g->addWidget(w, row, col + 1);
  };
  add(QStringLiteral("Owner"), CbOwner, 0, 0);
  add(QStringLiteral("SnapShot Name:"), EdName, 0, 2);
  add(QStringLiteral("Start With:"), EdStart, 1, 0);
  add(QStringLiteral("Next:"), EdNext, 1, 2);
  add(QStringLiteral("Refresh:"), CbType, 2, 0);
  add(QStringLiteral("Tablespaces:"), CbTableSpace, 2, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(g);
  layout->addWidget(new QLabel(QStringLiteral("Storage:"), this));
  layout->addWidget(MemoSt);
  layout->addWidget(new QLabel(QStringLiteral("Query:"), this));
  layout->addWidget(MemoSql, 1);
  layout->addLayout(buttons);

  connect(BtnOk, &QPushButton::clicked, this, [this] { qm::guard(this, [this] { BtnOkClick(); }); });
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmSnapCreate::~TFrmSnapCreate() = default;

void TFrmSnapCreate::CbOwnerDropDown() {
  const QString text = CbOwner->currentText();
  QryUser->Close();
  QryUser->ClearVariables();
  QryUser->SetVariable(QStringLiteral("USERNAME"), text.toUpper().trimmed());
  const QStringList users = qm::admin::firstColumn(QryUser);
  CbOwner->clear();
  CbOwner->addItems(users);
  CbOwner->setEditText(text);
}

void TFrmSnapCreate::CbTableSpaceDropDown() {
  const QString text = CbTableSpace->currentText();
  const QStringList spaces = qm::admin::firstColumn(QryTablespace);
  CbTableSpace->clear();
  CbTableSpace->addItems(spaces);
  CbTableSpace->setEditText(text);
}

void TFrmSnapCreate::BtnOkClick() {
  qm::admin::SnapshotDefinition s;
  s.owner = CbOwner->currentText();
  s.name = EdName->text();
  s.tablespace = CbTableSpace->currentText();
  s.storage = MemoSt->toPlainText();
  s.method = CbType->currentText();
  s.start = EdStart->text();
  s.next = EdNext->text();
  s.query = MemoSql->toPlainText();
  const QStringList lines = qm::admin::CreateSnapshotLines(s);
  QryExec->Close();
  QryExec->DeleteVariables();
  QryExec->SQL().clear();
  QryExec->SQL() << lines;
  try {
    QryExec->Execute();
  } catch (const EOracleError& e) {
    qm::Dialogs::message(this, e.Message() + QStringLiteral("\r\r") + lines.join(QLatin1Char('\n')),
                         windowTitle());
  }
}
