#include "UnitConstraints.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "BrowserCommon.h"
#include "UnitConstraintFK.h"
#include "UnitContraintPK.h"
#include "UnitExportConstraint.h"
#include "controls/DataGrid.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "dbaccess/OracleQuery.h"

namespace qm {

using namespace kit;

const QStringList TFrmConstraint::SqlConstraint = {
    "SELECT CONSTRAINT_NAME, DECODE(CONSTRAINT_TYPE, 'C','CHECK','P','PRIMARY', 'R', "
    "'REFERENCE','U','UNIQUE','UNKNOW') TYPE, R_CONSTRAINT_NAME, R_OWNER, DELETE_RULE, STATUS, "
    "TABLE_NAME, OWNER, CONSTRAINT_TYPE, owner, table_name FROM DBA_CONSTRAINTS WHERE OWNER = "
    ":OWNER AND TABLE_NAME = :TABLE_NAME ORDER BY CONSTRAINT_TYPE DESC, CONSTRAINT_NAME ASC"};
const QStringList TFrmConstraint::SqlConsColumn = {
    "SELECT COLUMN_NAME, POSITION FROM ALL_CONS_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = "
    ":TABLE_NAME AND CONSTRAINT_NAME = :CONSTRAINT_NAME ORDER BY POSITION"};
const QStringList TFrmConstraint::SqlConstraint_R = {
    "select owner, table_name, constraint_name from all_constraints where owner=:owner and  "
    "constraint_name = :constraint_name"};

TFrmConstraint::TFrmConstraint(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmConstraint"));
  setWindowTitle(QStringLiteral("Table Constraints"));
  resize(900, 520);
  QryConstraint = makeDataSet(this, "QryConstraint", SqlConstraint, false);
  QryConstraint->DeclareVariable(QStringLiteral("OWNER"), otString);
  QryConstraint->DeclareVariable(QStringLiteral("TABLE_NAME"), otString);
  QryConsColumn = makeDataSet(this, "QryConsColumn", SqlConsColumn, false);
  for (const char* v : {"OWNER", "TABLE_NAME", "CONSTRAINT_NAME"})
    QryConsColumn->DeclareVariable(QString::fromLatin1(v), otString);
  QryConstraint_R = makeDataSet(this, "QryConstraint_R", SqlConstraint_R, false);
  QryConstraint_R->DeclareVariable(QStringLiteral("owner"), otString);
  QryConstraint_R->DeclareVariable(QStringLiteral("constraint_name"), otString);
  QryExec = makeQuery(this, "QryExec", {});

  GridConstraint = makeGrid(this, "GridConstraint", QryConstraint);
  GridConsColumn = makeGrid(this, "GridConsColumn", QryConsColumn);
  NavConsColumn = new TOracleNavigator(this);
  NavConsColumn->setObjectName(QStringLiteral("NavConsColumn"));
  NavConsColumn->setVisibleButtons({nbPrior, nbNext, nbEnterQBE, nbExecuteQBE, nbRefresh});
  NavConsColumn->setDataSet(QryConsColumn);
  EdReferencedTable = new QLineEdit(this);
  EdReferencedTable->setObjectName(QStringLiteral("EdReferencedTable"));
  EdReferencedTable->setReadOnly(true);
  auto mk = [this](const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
  };
  BtnExport = mk("BtnExport", "Export Constraints");
  BtnAddFK = mk("BtnAddFK", "Add FK");
  BtnAddPK = mk("BtnAddPK", "Add PK");

  auto act = [this](const char* name, const char* text) {
    auto* a = new QAction(QString::fromLatin1(text), GridConstraint);
    a->setObjectName(QString::fromLatin1(name));
    GridConstraint->addAction(a);
    return a;
  };
  MnuEnable = act("MnuEnable", "Enable");
  MnuDisable = act("MnuDisable", "Disable");
  MnuDrop = act("MnuDrop", "Drop");
  MnuDropCascade = act("MnuDropCascade", "Drop With Cascade");
  GridConstraint->setContextMenuPolicy(Qt::ActionsContextMenu);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GridConstraint, 3);
  auto* mid = new QHBoxLayout;
  mid->addWidget(new QLabel(QStringLiteral("Columns"), this));
  mid->addWidget(NavConsColumn);
  mid->addStretch(1);
  mid->addWidget(new QLabel(QStringLiteral("Referenced Table"), this));
  mid->addWidget(EdReferencedTable);
  layout->addLayout(mid);
  layout->addWidget(GridConsColumn, 2);
  auto* row = new QHBoxLayout;
  row->addWidget(BtnAddPK);
  row->addWidget(BtnAddFK);
  row->addWidget(BtnExport);
  row->addStretch(1);
  layout->addLayout(row);

  connect(QryConstraint, &TOracleDataSet::AfterScroll, this,
          [this] { guard(this, [this] { QryConstraintAfterScroll(); }); });
  connect(QryConstraint, &TOracleDataSet::AfterOpen, this,
          [this] { guard(this, [this] { QryConstraintAfterScroll(); }); });
  auto state = [this](ConstraintAction a) { return [this, a] { guard(this, [this, a] { ChangeState(a); }); }; };
  connect(MnuEnable, &QAction::triggered, this, state(ConstraintAction::Enable));
  connect(MnuDisable, &QAction::triggered, this, state(ConstraintAction::Disable));
  connect(MnuDrop, &QAction::triggered, this, state(ConstraintAction::Drop));
  connect(MnuDropCascade, &QAction::triggered, this, state(ConstraintAction::DropCascade));
  connect(BtnExport, &QPushButton::clicked, this, [this] { guard(this, [this] { BtnExportClick(); }); });
  connect(BtnAddFK, &QPushButton::clicked, this, [this] { guard(this, [this] { BtnAddFKClick(); }); });
  connect(BtnAddPK, &QPushButton::clicked, this, [this] { guard(this, [this] { BtnAddPKClick(); }); });
}

TFrmConstraint::~TFrmConstraint() = default;

void TFrmConstraint::OpenTable(const QString& owner, const QString& table) {
  QryConstraint->Close();
  QryConstraint->SetVariable(QStringLiteral("TABLE_NAME"), table);
  QryConstraint->SetVariable(QStringLiteral("OWNER"), owner);
  QryConstraint->Open();
  setWindowTitle(QStringLiteral("Table Constraints  ") + table);
}

void TFrmConstraint::OpenObject(const QString& owner, const QString& name, const QString&) {
  guard(this, [&] { OpenTable(owner, name); });
}

void TFrmConstraint::Refresh() {
  QryConstraint->Close();
  QryConstraint->Open();
  QryConstraint->First();
}

QString TFrmConstraint::ListOwner() const { return QryConstraint->GetVariable(QStringLiteral("OWNER")).toString(); }
QString TFrmConstraint::ListTable() const {
  return QryConstraint->GetVariable(QStringLiteral("TABLE_NAME")).toString();
}

void TFrmConstraint::QryConstraintAfterScroll() {
  QryConsColumn->Close();
  QryConsColumn->ClearVariables();
  QryConstraint_R->Close();
  EdReferencedTable->clear();
  if (!QryConstraint->Active() || QryConstraint->IsEmpty()) return;
  QryConsColumn->SetVariable(QStringLiteral("TABLE_NAME"), currentText(QryConstraint, QStringLiteral("TABLE_NAME")));
  QryConsColumn->SetVariable(QStringLiteral("OWNER"), currentText(QryConstraint, QStringLiteral("OWNER")));
  QryConsColumn->SetVariable(QStringLiteral("CONSTRAINT_NAME"),
                             currentText(QryConstraint, QStringLiteral("CONSTRAINT_NAME")));
  QryConsColumn->Open();
  if (currentText(QryConstraint, QStringLiteral("TYPE")) == QLatin1String("REFERENCE")) {
    QryConstraint_R->ClearVariables();
    QryConstraint_R->SetVariable(QStringLiteral("owner"), currentText(QryConstraint, QStringLiteral("R_OWNER")));
    QryConstraint_R->SetVariable(QStringLiteral("constraint_name"),
                                 currentText(QryConstraint, QStringLiteral("R_CONSTRAINT_NAME")));
    QryConstraint_R->Open();
    EdReferencedTable->setText(currentText(QryConstraint_R, QStringLiteral("TABLE_NAME")));
  }
}

void TFrmConstraint::ChangeState(ConstraintAction action) {
  if (!QryConstraint->Active() || QryConstraint->IsEmpty()) return;
  const QString owner = currentText(QryConstraint, QStringLiteral("OWNER"));
  const QString table = currentText(QryConstraint, QStringLiteral("TABLE_NAME"));
  const QString name = currentText(QryConstraint, QStringLiteral("CONSTRAINT_NAME"));
  const QString status = currentText(QryConstraint, QStringLiteral("STATUS"));
  QString question;
  switch (action) {
    case ConstraintAction::Enable:
      if (status == QLatin1String("ENABLED")) return;
      question = QStringLiteral("Enable Constraint ") + owner + QLatin1Char('.') + name + QLatin1Char('?');
      break;
    case ConstraintAction::Disable:
      if (status == QLatin1String("DISABLED")) return;
      question = QStringLiteral("Disable Constraint ") + owner + QLatin1Char('.') + name + QLatin1Char('?');
      break;
    case ConstraintAction::Drop:
      question = QStringLiteral("Drop Constraint ") + owner + QLatin1Char('.') + name + QLatin1Char('?');
      break;
    case ConstraintAction::DropCascade:
      question = QStringLiteral("Drop Constraint ") + owner + QLatin1Char('.') + name +
                 QStringLiteral(" With Cascade?");
      break;
  }
  if (!Dialogs::confirm(this, question, QStringLiteral("Confirm"))) return;
  if (runShowingStatement(this, QryExec, BuildConstraintStateChange(owner, table, name, action))) Refresh();
}

void TFrmConstraint::BtnExportClick() {
  std::unique_ptr<TFrmExportConstraint> w(new TFrmExportConstraint(this));
  w->OpenObject(ListOwner(), ListTable(), QString());
  w->exec();
}

void TFrmConstraint::BtnAddFKClick() {
  {
    std::unique_ptr<TFrmConstraintCreateFK> w(new TFrmConstraintCreateFK(this));
    w->OpenObject(ListOwner(), ListTable(), QString());
    w->exec();
  }
  Refresh();
}

void TFrmConstraint::BtnAddPKClick() {
  {
    std::unique_ptr<TFrmConstraintPK> w(new TFrmConstraintPK(this));
    w->CbOwner->setEditText(ListOwner());
    w->CbTable->setEditText(ListTable());
    w->CbTableOwner->setEditText(ListOwner());
    w->exec();
  }
  Refresh();
}

}  // namespace qm
