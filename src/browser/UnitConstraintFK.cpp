#include "UnitConstraintFK.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "BrowserCommon.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "controls/SortGrid.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleQuery.h"

namespace qm {

using namespace kit;

const QStringList TFrmConstraintCreateFK::SqlUser = {"select username from all_users order by username"};
const QStringList TFrmConstraintCreateFK::SqlTable = {
    "select table_name from all_tables where owner = :owner and table_name like :table_name ||'%' "
    "order by table_name"};
const QStringList TFrmConstraintCreateFK::SqlColumn = {
    "select column_name from all_tab_columns where owner = :owner and table_name = :table_name "
    "order by column_name"};
const QStringList TFrmConstraintCreateFK::SqlColumnRefer = {
    "select b.column_name from all_constraints a, all_cons_columns b where a.constraint_name = "
    "b.Constraint_name and a.table_name = b.Table_name and a.constraint_type = 'P' and a.owner = "
    "b.owner and a.owner = :owner and a.table_name = :table_name order by column_name"};

TFrmConstraintCreateFK::TFrmConstraintCreateFK(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmConstraintCreateFK"));
  setWindowTitle(QStringLiteral("Constraint FK"));
  resize(640, 470);
  QryUser = makeDataSet(this, "QryUser", SqlUser, true);
  QryTable = makeDataSet(this, "QryTable", SqlTable, true);
  QryColumn = makeDataSet(this, "QryColumn", SqlColumn, true);
  QryColumnRefer = makeDataSet(this, "QryColumnRefer", SqlColumnRefer, true);
  for (TOracleDataSet* ds : {QryTable, QryColumn, QryColumnRefer}) {
    ds->DeclareVariable(QStringLiteral("owner"), otString);
    ds->DeclareVariable(QStringLiteral("table_name"), otString);
  }
  QryExec = makeQuery(this, "QryExec", {});

  CbOwner = new DropCombo(this, "CbOwner");
  CbTable = new DropCombo(this, "CbTable");
  CbOwnerRefer = new DropCombo(this, "CbOwnerRefer");
  CbTableRefer = new DropCombo(this, "CbTableRefer");
  CbTableRefer->setToolTip(QStringLiteral("Double Click to Load Columns"));
  CbColumn = new DropCombo(this, "CbColumn");
  CbColumn->setToolTip(QStringLiteral("Double Click To Clear Combo"));
  CbColumnRefer = new DropCombo(this, "CbColumnRefer");
  CbColumnRefer->setToolTip(QStringLiteral("Double Click to Load Columns"));
  EdName = new QLineEdit(this);
  EdName->setObjectName(QStringLiteral("EdName"));
  upperCaseInput(EdName);
  CbDelete = new QCheckBox(QStringLiteral("ON Delete Cascade"), this);
  CbDelete->setObjectName(QStringLiteral("CbDelete"));
  GridColumn = new SortGrid(this);
  GridColumn->setObjectName(QStringLiteral("GridColumn"));
  GridColumn->setTitles({"Order", "Column", "Referenced Column"});
  GridColumn->setRowCount(1);
  GridColumn->horizontalHeader()->setStretchLastSection(true);
  GridColumn->setColumnWidth(1, 200);
  MnuDeleteRow = new QAction(QStringLiteral("Delete Row"), GridColumn);
  MnuDeleteRow->setObjectName(QStringLiteral("MnuDeleteRow"));
  GridColumn->addAction(MnuDeleteRow);
  GridColumn->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto mk = [this](const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
  };
  BtnAddColumn = mk("BtnAddColumn", "Add Column");
  BtnClearGrid = mk("BtnClearGrid", "Clear Grid");
  BtnLoadColumns = mk("BtnLoadColumns", "Load Columns");
  BtnOk = mk("BtnOk", "Ok");
  BtnCancel = mk("BtnCancel", "Cancel");

  auto* form = new QGridLayout;
  auto label = [this](const char* t) { return new QLabel(QString::fromLatin1(t), this); };
  form->addWidget(label("Schema"), 0, 0);
  form->addWidget(CbOwner, 0, 1);
  form->addWidget(label("Table"), 0, 2);
  form->addWidget(CbTable, 0, 3);
  form->addWidget(label("Referenced Schema"), 1, 0);
  form->addWidget(CbOwnerRefer, 1, 1);
  form->addWidget(label("Referenced Table"), 1, 2);
  form->addWidget(CbTableRefer, 1, 3);
  form->addWidget(label("Columns"), 2, 0);
  form->addWidget(CbColumn, 2, 1);
  form->addWidget(label("Referenced Columns"), 2, 2);
  form->addWidget(CbColumnRefer, 2, 3);
  form->addWidget(label("Constraint Name:"), 3, 0);
  form->addWidget(EdName, 3, 1);
  form->addWidget(CbDelete, 3, 3);
  form->setColumnStretch(1, 1);
  form->setColumnStretch(3, 1);
  auto* tools = new QHBoxLayout;
  tools->addWidget(BtnAddColumn);
  tools->addWidget(BtnClearGrid);
  tools->addWidget(BtnLoadColumns);
  tools->addStretch(1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(BtnOk);
  bottom->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(tools);
  layout->addWidget(GridColumn, 1);
  layout->addLayout(bottom);

  auto users = [this](DropCombo* c) {
    return [this, c] { c->setList(readColumn(QryUser, {}, QStringLiteral("USERNAME"))); };
  };
  CbOwner->onDropDown = users(CbOwner);
  CbOwnerRefer->onDropDown = users(CbOwnerRefer);
  CbTable->onDropDown = [this] {
    CbTable->setList(readColumn(QryTable,
                                {{"owner", CbOwner->currentText().trimmed()},
                                 {"table_name", CbTable->currentText().trimmed().toUpper()}},
                                QStringLiteral("TABLE_NAME")));
  };
  CbTableRefer->onDropDown = [this] {
    CbTableRefer->setList(readColumn(QryTable,
                                     {{"owner", CbOwnerRefer->currentText().trimmed()},
                                      {"table_name", CbTableRefer->currentText().trimmed().toUpper()}},
                                     QStringLiteral("TABLE_NAME")));
  };
  CbTableRefer->onDoubleClick = [this] { BtnLoadColumnsClick(); };
  CbColumnRefer->onDoubleClick = [this] { BtnLoadColumnsClick(); };
  CbColumn->onDropDown = [this] { CbColumnDropDown(); };
  CbColumn->onDoubleClick = [this] { CbColumn->setList({}); };
  connect(CbTable, &QComboBox::activated, this, [this] { pickedTable_ = CbTable->currentText(); });
  connect(CbTableRefer, &QComboBox::activated, this, [this] { pickedTableRefer_ = CbTableRefer->currentText(); });
  connect(CbTable, &QComboBox::editTextChanged, this, [this] { CbColumn->setList({}); });
  connect(CbTableRefer, &QComboBox::editTextChanged, this, [this] {
    CbColumnRefer->setList({});
    CbColumnRefer->setEditText(QString());
  });
  connect(CbColumn, &QComboBox::activated, this,
          [this] { guard(this, [this] { CbColumnPicked(CbColumn->currentText()); }); });
  connect(MnuDeleteRow, &QAction::triggered, this, [this] { guard(this, [this] { DeleteRowClick(); }); });
  connect(BtnAddColumn, &QPushButton::clicked, this, [this] { guard(this, [this] { BtnAddColumnClick(); }); });
  connect(BtnClearGrid, &QPushButton::clicked, this, [this] { guard(this, [this] { BtnClearGridClick(); }); });
  connect(BtnLoadColumns, &QPushButton::clicked, this,
          [this] { guard(this, [this] { BtnLoadColumnsClick(); }); });
  connect(BtnOk, &QPushButton::clicked, this, [this] { guard(this, [this] { BtnOkClick(); }); });
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmConstraintCreateFK::~TFrmConstraintCreateFK() = default;

void TFrmConstraintCreateFK::OpenObject(const QString& owner, const QString& name, const QString&) {
  CbOwner->setEditText(owner);
  CbTable->setEditText(name);
  CbOwnerRefer->setEditText(owner);
  pickedTable_ = name;
}

void TFrmConstraintCreateFK::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isActiveWindow())
    guard(this, [this] { FormActivate(); });
}

void TFrmConstraintCreateFK::cutGrid() {
  GridColumn->setRowCount(1);
  GridColumn->setTitles({"Order", "Column", "Referenced Column"});
}

void TFrmConstraintCreateFK::FormActivate() {
  const QStringList cols = readColumn(QryColumn,
                                      {{"table_name", CbTable->currentText()}, {"owner", CbOwner->currentText()}},
                                      QStringLiteral("COLUMN_NAME"));
  CbColumn->setList(cols);
  cutGrid();
}

void TFrmConstraintCreateFK::CbColumnDropDown() {
  if (CbColumn->count() > 0 || pickedTable_.isEmpty()) return;
  CbColumn->setList(readColumn(QryColumn, {{"table_name", pickedTable_}, {"owner", CbOwner->currentText()}},
                               QStringLiteral("COLUMN_NAME")));
}

void TFrmConstraintCreateFK::CbColumnPicked(const QString& column) {
  if (CbColumnRefer->findText(column, Qt::MatchExactly) >= 0) CbColumnRefer->setEditText(column);
}

void TFrmConstraintCreateFK::BtnLoadColumnsClick() {
  if (pickedTableRefer_.isEmpty()) return;
  CbColumnRefer->setList(readColumn(QryColumnRefer,
                                    {{"table_name", pickedTableRefer_}, {"owner", CbOwnerRefer->currentText()}},
                                    QStringLiteral("COLUMN_NAME")));
}

void TFrmConstraintCreateFK::BtnAddColumnClick() {
  if (CbColumn->currentText().trimmed().isEmpty() || CbColumnRefer->currentText().trimmed().isEmpty()) return;
  int row = -1;
  for (int r = 0; r < GridColumn->rowCount(); ++r)
    if (GridColumn->cell(r, 0).isEmpty()) {
      row = r;
      break;
    }
  if (row < 0) {
    row = GridColumn->rowCount();
    GridColumn->setRowCount(row + 1);
  }
  GridColumn->setCell(row, 0, QString::number(row + 1));
  GridColumn->setCell(row, 1, CbColumn->currentText());
  GridColumn->setCell(row, 2, CbColumnRefer->currentText());
  CbColumn->setEditText(QString());
  CbColumnRefer->setEditText(QString());
}

void TFrmConstraintCreateFK::DeleteRowClick() {
  if (GridColumn->rowCount() <= 1) {
    for (int c = 0; c < 3; ++c) GridColumn->setCell(0, c, QString());
  } else {
    GridColumn->removeRow(std::max(0, GridColumn->currentRow()));
  }
  GridColumn->setCurrentCell(0, 0);
  for (int r = 0; r < GridColumn->rowCount(); ++r)
    if (!GridColumn->cell(r, 0).isEmpty()) GridColumn->setCell(r, 0, QString::number(r + 1));
}

void TFrmConstraintCreateFK::BtnClearGridClick() {
  for (int r = 0; r < GridColumn->rowCount(); ++r)
    for (int c = 0; c < 3; ++c) GridColumn->setCell(r, c, QString());
  GridColumn->setRowCount(1);
}

QVector<ColumnPair> TFrmConstraintCreateFK::Pairs() const {
  QVector<ColumnPair> pairs;
  for (int r = 0; r < GridColumn->rowCount(); ++r) pairs.push_back({GridColumn->cell(r, 1), GridColumn->cell(r, 2)});
  return pairs;
}

void TFrmConstraintCreateFK::BtnOkClick() {
  const QStringList lines =
      BuildAddForeignKey(CbOwner->currentText(), CbTable->currentText(), EdName->text(), Pairs(),
                         CbOwnerRefer->currentText(), CbTableRefer->currentText(), CbDelete->isChecked());
  if (runShowingStatement(this, QryExec, lines))
    Dialogs::message(this, QStringLiteral("Foreign Key Created!!!"), QStringLiteral("Quillmark"));
  FormActivate();
}

}  // namespace qm
