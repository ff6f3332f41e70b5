#include "UnitIndexCreate.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "BrowserCommon.h"
#include "DdlText.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleQuery.h"

namespace qm {

using namespace kit;

const QStringList TFrmIndexCreate::SqlColumn = {
    "select column_name from all_tab_columns where table_name = :table_name and owner = :owner "
    "order by column_name"};
const QStringList TFrmIndexCreate::SqlTable = {
    "select table_name from all_tables where owner = :owner and table_name like :table_name||'%' "
    "order by table_name"};
const QStringList TFrmIndexCreate::SqlUser = {"select username from all_users order by username"};
const QStringList TFrmIndexCreate::SqlTablespace = {
    "select tablespace_name from user_tablespaces order by tablespace_name"};
const QString TFrmIndexCreate::DefaultStorage = QStringLiteral(
    "STORAGE \n ( INITIAL 100K NEXT 100K MINEXTENTS 2 MAXEXTENTS 121 PCTINCREASE 0)");

TFrmIndexCreate::TFrmIndexCreate(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmIndexCreate"));
  setWindowTitle(QStringLiteral("Index"));
  resize(620, 480);

  QryColumn = makeDataSet(this, "QryColumn", SqlColumn, true);
  QryColumn->DeclareVariable(QStringLiteral("table_name"), otString);
  QryColumn->DeclareVariable(QStringLiteral("owner"), otString);
  QryTable = makeDataSet(this, "QryTable", SqlTable, true);
  QryTable->DeclareVariable(QStringLiteral("owner"), otString);
  QryTable->DeclareVariable(QStringLiteral("table_name"), otString);
  QryUser = makeDataSet(this, "QryUser", SqlUser, true);
  QryTablespace = makeDataSet(this, "QryTablespace", SqlTablespace, true);
  QryExec = makeQuery(this, "QryExec", {});

  CbTableOwner = new DropCombo(this, "CbTableOwner");
  CbTable = new DropCombo(this, "CbTable");
  CbTable->setToolTip(QStringLiteral("Double Click to Load Columns"));
  CbOwner = new DropCombo(this, "CbOwner");
  CbTableSpace = new DropCombo(this, "CbTableSpace");
  EdName = new QLineEdit(this);
  EdName->setObjectName(QStringLiteral("EdName"));
  upperCaseInput(EdName);
  MemoSt = new QPlainTextEdit(this);
  MemoSt->setObjectName(QStringLiteral("MemoSt"));
  MemoSt->setPlainText(DefaultStorage);
  MemoSt->setMaximumHeight(56);
  CbUnique = new QCheckBox(QStringLiteral("Unique"), this);
  CbUnique->setObjectName(QStringLiteral("CbUnique"));
  SrcList = new QListWidget(this);
  SrcList->setObjectName(QStringLiteral("SrcList"));
  SrcList->setSortingEnabled(true);
  SrcList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  DstList = new QListWidget(this);
  DstList->setObjectName(QStringLiteral("DstList"));
  DstList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto mk = [this](const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
  };
  IncludeBtn = mk("IncludeBtn", ">");
  IncAllBtn = mk("IncAllBtn", ">>");
  ExcludeBtn = mk("ExcludeBtn", "<");
  ExAllBtn = mk("ExAllBtn", "<<");
  ExcludeBtn->setEnabled(false);
  ExAllBtn->setEnabled(false);
  BitBtn1 = mk("BitBtn1", "OK");
  BitBtn2 = mk("BitBtn2", "Cancel");

  auto* form = new QGridLayout;
  LblName = new QLabel(QStringLiteral("Index Name"), this);
  LblOwner = new QLabel(QStringLiteral("Index Owner"), this);
  LblTableSpace = new QLabel(QStringLiteral("Tablespace"), this);
  form->addWidget(new QLabel(QStringLiteral("Table Owner"), this), 0, 0);
  form->addWidget(CbTableOwner, 0, 1);
  form->addWidget(new QLabel(QStringLiteral("Table"), this), 0, 2);
  form->addWidget(CbTable, 0, 3);
  form->addWidget(LblOwner, 1, 0);
  form->addWidget(CbOwner, 1, 1);
  form->addWidget(LblName, 1, 2);
  form->addWidget(EdName, 1, 3);
  form->addWidget(LblTableSpace, 2, 0);
  form->addWidget(CbTableSpace, 2, 1);
  form->addWidget(CbUnique, 2, 3);
  form->setColumnStretch(1, 1);
  form->setColumnStretch(3, 1);

  auto* lists = new QGridLayout;
  lists->addWidget(new QLabel(QStringLiteral("Source Columns"), this), 0, 0);
  lists->addWidget(new QLabel(QStringLiteral("Index Columns"), this), 0, 2);
  lists->addWidget(SrcList, 1, 0);
  auto* moves = new QVBoxLayout;
  moves->addStretch(1);
  for (QPushButton* b : {IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn}) moves->addWidget(b);
  moves->addStretch(1);
  lists->addLayout(moves, 1, 1);
  lists->addWidget(DstList, 1, 2);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(MemoSt);
  layout->addLayout(lists, 1);
  layout->addLayout(buttons);

  auto users = [this](DropCombo* c) {
    return [this, c] { c->setList(readColumn(QryUser, {}, QStringLiteral("USERNAME"))); };
  };
  CbTableOwner->onDropDown = users(CbTableOwner);
  CbOwner->onDropDown = users(CbOwner);
  CbTable->onDropDown = [this] {
    CbTable->setList(readColumn(QryTable,
                                {{"owner", CbTableOwner->currentText().trimmed().toUpper()},
                                 {"table_name", CbTable->currentText().trimmed().toUpper()}},
                                QStringLiteral("TABLE_NAME")));
  };
  CbTable->onDoubleClick = [this] { LoadColumns(); };
  CbTableSpace->onDropDown = [this] {
    QStringList names;
    try {
      names = readColumn(QryTablespace, {}, QStringLiteral("TABLESPACE_NAME"));
    } catch (...) {
      Dialogs::message(this, QStringLiteral("Need Access on DBA_TABLESPACES"), QStringLiteral("Quillmark"));
      return;
    }
    names.sort();
    CbTableSpace->setList(names);
  };
  connect(CbTable, &QComboBox::editTextChanged, this, [this] {
    SrcList->clear();
    DstList->clear();
    UpdateButtons();
  });
  auto ownerChanged = [this](bool picked) {
    if (picked) CbTable->setList({});
    CbTable->setEditText(QString());
    CbOwner->setEditText(CbTableOwner->currentText());
    SrcList->clear();
    DstList->clear();
    UpdateButtons();
  };
  connect(CbTableOwner, &QComboBox::activated, this, [ownerChanged] { ownerChanged(true); });
  connect(CbTableOwner->lineEdit(), &QLineEdit::textEdited, this, [ownerChanged] { ownerChanged(false); });
  auto wrap = [this](void (TFrmIndexCreate::*f)()) {
    return [this, f] { guard(this, [this, f] { (this->*f)(); }); };
  };
  connect(IncludeBtn, &QPushButton::clicked, this, wrap(&TFrmIndexCreate::IncludeBtnClick));
  connect(ExcludeBtn, &QPushButton::clicked, this, wrap(&TFrmIndexCreate::ExcludeBtnClick));
  connect(IncAllBtn, &QPushButton::clicked, this, wrap(&TFrmIndexCreate::IncAllBtnClick));
  connect(ExAllBtn, &QPushButton::clicked, this, wrap(&TFrmIndexCreate::ExcAllBtnClick));
  connect(BitBtn1, &QPushButton::clicked, this, [this] { guard(this, [this] { BitBtn1Click(); }); });
  connect(BitBtn2, &QPushButton::clicked, this, wrap(&TFrmIndexCreate::BitBtn2Click));
  UpdateButtons();
}

TFrmIndexCreate::~TFrmIndexCreate() = default;

void TFrmIndexCreate::OpenObject(const QString& owner, const QString& name, const QString&) {
  CbTableOwner->setEditText(owner);
  CbOwner->setEditText(owner);
  CbTable->setEditText(name);
  guard(this, [this] { LoadColumns(); });
}

void TFrmIndexCreate::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isActiveWindow())
    guard(this, [this] { FormActivate(); });
}

void TFrmIndexCreate::FormActivate() { LoadColumns(); }

void TFrmIndexCreate::LoadColumns() {
  mayClose_ = false;
  const QStringList cols = readColumn(QryColumn,
                                      {{"table_name", CbTable->currentText()},
                                       {"owner", CbTableOwner->currentText()}},
                                      QStringLiteral("COLUMN_NAME"));
  SrcList->clear();
  DstList->clear();
  SrcList->addItems(cols);
  CbOwner->setEditText(CbTableOwner->currentText());
  EdName->clear();
  UpdateButtons();
}

void TFrmIndexCreate::moveSelected(QListWidget* from, QListWidget* to) {
  int first = -1;
  for (int i = 0; i < from->count(); ++i)
    if (from->item(i)->isSelected()) {
      first = i;
      break;
    }
  for (int i = from->count() - 1; i >= 0; --i)
    if (from->item(i)->isSelected()) to->addItem(from->takeItem(i)->text());
  from->setFocus();
  if (from->count() > 0) {
    const int at = first < 0 ? 0 : std::min(first, from->count() - 1);
    from->clearSelection();
    from->setCurrentRow(at);
    from->item(at)->setSelected(true);
  }
  UpdateButtons();
}

void TFrmIndexCreate::IncludeBtnClick() { moveSelected(SrcList, DstList); }
void TFrmIndexCreate::ExcludeBtnClick() { moveSelected(DstList, SrcList); }

void TFrmIndexCreate::IncAllBtnClick() {
  for (int i = 0; i < SrcList->count(); ++i) DstList->addItem(SrcList->item(i)->text());
  SrcList->clear();
  UpdateButtons();
}

void TFrmIndexCreate::ExcAllBtnClick() {
  for (int i = 0; i < DstList->count(); ++i) SrcList->addItem(DstList->item(i)->text());
  DstList->clear();
  if (SrcList->count() > 0) SrcList->setCurrentRow(0);
  UpdateButtons();
}

void TFrmIndexCreate::UpdateButtons() {
  IncludeBtn->setEnabled(SrcList->count() > 0);
  IncAllBtn->setEnabled(SrcList->count() > 0);
  ExcludeBtn->setEnabled(DstList->count() > 0);
  ExAllBtn->setEnabled(DstList->count() > 0);
}

QStringList TFrmIndexCreate::IndexColumns() const {
  QStringList cols;
  for (int i = 0; i < DstList->count(); ++i) cols << DstList->item(i)->text();
  return cols;
}

void TFrmIndexCreate::BitBtn1Click() {
  const QStringList lines = BuildCreateIndex(
      CbUnique->isChecked(), CbOwner->currentText(), EdName->text(), CbTableOwner->currentText(),
      CbTable->currentText(), IndexColumns(), MemoSt->toPlainText(), CbTableSpace->currentText());
  if (runShowingStatement(this, QryExec, lines))
    Dialogs::message(this, QStringLiteral("Index Created!!!"), QStringLiteral("Quillmark"));
  // The activation that follows the message box.
  FormActivate();
}

void TFrmIndexCreate::BitBtn2Click() {
  mayClose_ = true;
  reject();
}

void TFrmIndexCreate::done(int r) {
  if (!mayClose_) return;
  QDialog::done(r);
}

}  // namespace qm
