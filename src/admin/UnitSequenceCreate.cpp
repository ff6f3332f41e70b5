#include "UnitSequenceCreate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "AdminCommon.h"
#include "AdminText.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleQuery.h"
#include "shell/Frame.h"
#include "shell/ListKit.h"

using namespace qm::kit;

const QStringList TFrmSequenceCreate::SqlUser = {"select username from all_users order by username"};

TFrmSequenceCreate::TFrmSequenceCreate(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmSequenceCreate"));
  setWindowTitle(QStringLiteral("Sequences"));
  QryUser = makeQuery(this, "QryUser", SqlUser);
  if (frame().DbaViews())
    QryUser->setSQL(qm::ReplaceAll(SqlUser.join(QLatin1Char('\n')), QStringLiteral("all"), QStringLiteral("dba")));
  QryExec = makeQuery(this, "QryExec", {});

  auto* owner = new qm::admin::DropDownCombo(this);
  owner->dropDown = [this] { qm::guard(this, [this] { CbUserDropDown(); }); };
  CbUser = owner;
  CbUser->setObjectName(QStringLiteral("CbUser"));
  CbUser->setEditable(true);
  CbUser->setInsertPolicy(QComboBox::NoInsert);
  CbUser->setMinimumContentsLength(20);
  CbUser->setEditText(QString());
  auto edit = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    return e;
  };
  EditName = edit("EditName");
  EditStart = edit("EditStart");
  EditIncrement = edit("EditIncrement");
  EditMaxValue = edit("EditMaxValue");
  CbCycle = new QCheckBox(QStringLiteral("Cycle Value"), this);
  CbCycle->setObjectName(QStringLiteral("CbCycle"));
  CbNoCache = new QCheckBox(QStringLiteral("No Cache"), this);
  CbNoCache->setObjectName(QStringLiteral("CbNoCache"));
  BtnCreate = new QPushButton(QStringLiteral("Create"), this);
  BtnCreate->setObjectName(QStringLiteral("BtnCreate"));
  BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

  auto* g = new QGridLayout;
  int row = 0;
  for (auto [caption, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
           {"Owner:", CbUser}, {"Name", EditName}, {"Start With", EditStart},
           {"Increment:", EditIncrement}, {"MaxValue", EditMaxValue}}) {
    auto* l = new QLabel(QString::fromLatin1(caption), this);
    l->setBuddy(w);
    g->addWidget(l, row, 0);
    g->addWidget(w, row++, 1);
  }
  g->addWidget(CbCycle, row, 1);
  g->addWidget(CbNoCache, row + 1, 1);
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

TFrmSequenceCreate::~TFrmSequenceCreate() = default;

void TFrmSequenceCreate::CbUserDropDown() {
  const QString text = CbUser->currentText();
  const QStringList users = qm::admin::firstColumn(QryUser);
  CbUser->clear();
  CbUser->addItems(users);
  CbUser->setEditText(text);
}

void TFrmSequenceCreate::BtnCreateClick() {
  qm::admin::SequenceDefinition seq;
  seq.owner = CbUser->currentText();
  seq.name = EditName->text();
  seq.start = EditStart->text();
  seq.increment = EditIncrement->text();
  seq.maxValue = EditMaxValue->text();
  seq.cycle = CbCycle->isChecked();
  seq.noCache = CbNoCache->isChecked();
  QryExec->Close();
  QryExec->DeleteVariables();
  QryExec->SQL().clear();
  QryExec->SQL() << qm::admin::CreateSequenceLines(seq);
  QryExec->Execute();
  accept();
}
