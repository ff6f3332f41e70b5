#include "UnitTableModify.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "BrowserCommon.h"
#include "DdlText.h"
#include "controls/DataGrid.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleNavigator.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"

namespace qm {

using namespace kit;

const QStringList TFrmTableModify::SqlTableSt = {
    "create table  Quillmark$Table ( owner varchar2 (30) not null, table_name varchar2 (30)not "
    "null, column_id number, column_name varchar2(30) not null, data_type varchar2(30) not null, "
    "data_length number , data_precision number, data_scale number, null_notnull varchar2 (15) not "
    "null, comments varchar2 (2000), ACTION CHAR(1) )"};
const QStringList TFrmTableModify::SqlAddTable = {
    "begin delete from QUILLMARK$TABLE where table_name = :table_name AND owner = :owner; insert "
    "into QUILLMARK$TABLE ( COLUMN_ID, COLUMN_NAME , DATA_LENGTH, DATA_PRECISION, DATA_SCALE, "
    "DATA_TYPE, NULL_NOTNULL, OWNER, TABLE_NAME ) select a.COLUMN_ID, a.COLUMN_NAME, "
    "a.DATA_LENGTH, a.DATA_PRECISION, a.DATA_SCALE, a.DATA_TYPE, decode(a.nullable, 'Y', "
    "'NULL','NOT NULL')NULL_NOTNULL, a.OWNER, a.TABLE_NAME from all_tab_columns a where "
    "a.table_name = :table_name AND a.owner = :owner; commit; update QUILLMARK$TABLE t set "
    "comments = ( select comments from all_col_comments c where c.owner = t.owner and "
    "c.table_name = t.table_name and c.column_name = t.column_name) where owner = :owner and "
    "table_name = :table_name; commit; end;"};
const QStringList TFrmTableModify::SqlColumn = {
    "select a.*, a.rowid from quillmark$table a where a.owner = :owner and a.table_name = "
    ":table_name order by a.column_id"};
const QStringList TFrmTableModify::SqlUser = {"select username from all_users order by username"};
const QStringList TFrmTableModify::SqlTable = {
    "select table_name from all_tables where owner = :owner and table_name like :table_name ||'%' "
    "order by table_name"};
const QStringList TFrmTableModify::TypeChoices = {"VARCHAR2", "CHAR", "NUMBER", "DATE", "RAW",
                                                  "LONG", "LONG RAW", "", "", ""};
const QStringList TFrmTableModify::NullChoices = {"NULL", "NOT NULL"};

namespace {

// The work table's columns under the grid's titles; the others stay out of sight.
class ColumnModel : public TOracleDataModel {
public:
  ColumnModel(TOracleDataSet* ds, TFrmTableModify* owner) : TOracleDataModel(ds, owner), owner_(owner) {}
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal && role == Qt::DisplayRole) {
      const QString f = TOracleDataModel::headerData(section, o, role).toString();
      static const std::pair<const char*, const char*> titles[] = {
          {"COLUMN_ID", "ID"}, {"COLUMN_NAME", "COLUMN"}, {"DATA_TYPE", "TYPE"},
          {"DATA_LENGTH", "LENGTH"}, {"DATA_PRECISION", "PRECISION"}, {"DATA_SCALE", "SCALE"},
          {"NULL_NOTNULL", "NULL"}, {"ACTION", "ACTION"}};
      for (const auto& t : titles)
        if (f == QLatin1String(t.first)) return QString::fromLatin1(t.second);
      return f;
    }
    return TOracleDataModel::headerData(section, o, role);
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!TOracleDataModel::setData(index, value, role)) return false;
    const QString f = TOracleDataModel::headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString();
    guard(owner_, [&] { owner_->FieldEntered(f); });
    return true;
  }

private:
  TFrmTableModify* owner_;
};

// An editable pick list for a column of the grid.
class PickDelegate : public QStyledItemDelegate {
public:
  PickDelegate(const QStringList& items, QObject* parent) : QStyledItemDelegate(parent), items_(items) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* c = new QComboBox(parent);
    c->setEditable(true);
    c->addItems(items_);
    return c;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
  }

private:
  QStringList items_;
};

QString text(TOracleDataSet* ds, int row, const char* field) {
  const TField* f = ds->FindField(QString::fromLatin1(field));
  if (!f) return QString();
  const QVariant v = ds->RowValue(row, f->Index());
  return v.isNull() ? QString() : ds->RowText(row, f->Index());
}

ColumnDef definitionOf(TOracleDataSet* ds, int row) {
  return {text(ds, row, "DATA_TYPE"), text(ds, row, "DATA_LENGTH"), text(ds, row, "DATA_PRECISION"),
          text(ds, row, "DATA_SCALE"), text(ds, row, "NULL_NOTNULL")};
}

}  // namespace

TFrmTableModify::TFrmTableModify(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmTableModify"));
  setWindowTitle(QStringLiteral("Modify Table"));
  resize(820, 560);

  WorkSession = new TOracleSession(this);
  WorkSession->setObjectName(QStringLiteral("WorkSession"));
  WorkSession->CopyLogonOf(*mainSession());
  auto onWork = [this](auto* o) {
    o->setSession(WorkSession);
    return o;
  };
  QryTableSt = onWork(makeQuery(this, "QryTableSt", SqlTableSt));
  QryAddTable = onWork(makeQuery(this, "QryAddTable", SqlAddTable));
  QryAddTable->DeclareVariable(QStringLiteral("table_name"), otString);
  QryAddTable->DeclareVariable(QStringLiteral("owner"), otString);
  QryExec = onWork(makeQuery(this, "QryExec", {}));
  QryColumn = onWork(makeDataSet(this, "QryColumn", SqlColumn, true));
  QryColumn->ReadOnly = false;
  QryColumn->CommitOnPost = true;
  QryColumn2 = onWork(makeDataSet(this, "QryColumn2", SqlColumn, true));
  for (TOracleDataSet* ds : {QryColumn, QryColumn2}) {
    ds->DeclareVariable(QStringLiteral("owner"), otString);
    ds->DeclareVariable(QStringLiteral("table_name"), otString);
  }
  QryUser = makeDataSet(this, "QryUser", SqlUser, true);
  QryTable = makeDataSet(this, "QryTable", SqlTable, true);
  QryTable->DeclareVariable(QStringLiteral("owner"), otString);
  QryTable->DeclareVariable(QStringLiteral("table_name"), otString);

  CbOwner = new DropCombo(this, "CbOwner");
  CbTable = new DropCombo(this, "CbTable");
  auto mk = [this](const char* name, const char* t) {
    auto* b = new QPushButton(QString::fromLatin1(t), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
  };
  BtnLoadColumns = mk("BtnLoadColumns", "Load Columns");
  BtnApply = mk("BtnApply", "Apply Changes");
  BtnCancel = mk("BtnCancel", "Cancel");

  GridColumn = new DataGrid(this);
  GridColumn->setObjectName(QStringLiteral("GridColumn"));
  GridColumn->setReadOnly(false);
  DsColumn = new ColumnModel(QryColumn, this);
  DsColumn->setObjectName(QStringLiteral("DsColumn"));
  DsColumn->Editable = true;
  GridColumn->setModel(DsColumn);
  DsColumn->bindView(GridColumn);
  NavColumn = new TOracleNavigator(this);
  NavColumn->setObjectName(QStringLiteral("NavColumn"));
  NavColumn->setVisibleButtons({nbPrior, nbNext, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh});
  NavColumn->setDataSet(QryColumn);
  MemoComments = new QPlainTextEdit(this);
  MemoComments->setObjectName(QStringLiteral("MemoComments"));
  MemoComments->setMaximumHeight(70);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Owner:"), this));
  top->addWidget(CbOwner, 1);
  top->addWidget(new QLabel(QStringLiteral("Table Name:"), this));
  top->addWidget(CbTable, 1);
  top->addWidget(BtnLoadColumns);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(BtnApply);
  bottom->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(NavColumn, 0, Qt::AlignLeft);
  layout->addWidget(GridColumn, 1);
  layout->addWidget(new QLabel(QStringLiteral("Column Comments"), this));
  layout->addWidget(MemoComments);
  layout->addLayout(bottom);

  connect(QryColumn, &TOracleDataSet::AfterOpen, this, [this] {
    // Only the definition columns show, in the grid's order.
    for (int c = 0; c < QryColumn->FieldCount(); ++c) {
      const QString f = QryColumn->Fields(c).FieldName();
      const bool shown = !(f == QLatin1String("OWNER") || f == QLatin1String("TABLE_NAME") ||
                           f == QLatin1String("COMMENTS") || f == QLatin1String("ROWID"));
      GridColumn->setColumnHidden(c, !shown);
      if (f == QLatin1String("DATA_TYPE")) GridColumn->setItemDelegateForColumn(c, new PickDelegate(TypeChoices, GridColumn));
      if (f == QLatin1String("NULL_NOTNULL"))
        GridColumn->setItemDelegateForColumn(c, new PickDelegate(NullChoices, GridColumn));
    }
    fitColumns(GridColumn);
    showComment();
  });
  connect(QryColumn, &TOracleDataSet::AfterScroll, this, [this] { showComment(); });
  connect(QryColumn, &TOracleDataSet::StateChanged, this, [this] { guard(this, [this] { stateChanged(); }); });
  connect(MemoComments, &QPlainTextEdit::textChanged, this, [this] {
    if (marking_ || !QryColumn->Active() || QryColumn->IsEmpty()) return;
    guard(this, [this] {
      TField& f = QryColumn->FieldByName(QStringLiteral("COMMENTS"));
      if (f.AsString() != MemoComments->toPlainText()) f.setValue(MemoComments->toPlainText());
    });
  });
  CbOwner->onDropDown = [this] { CbOwner->setList(readColumn(QryUser, {}, QStringLiteral("USERNAME"))); };
  CbTable->onDropDown = [this] {
    CbTable->setList(readColumn(QryTable,
                                {{"owner", CbOwner->currentText().trimmed()},
                                 {"table_name", CbTable->currentText().trimmed().toUpper()}},
                                QStringLiteral("TABLE_NAME")));
  };
  connect(CbOwner, &QComboBox::editTextChanged, this, [this] {
    CbTable->setEditText(QString());
    QryColumn->Close();
  });
  connect(CbTable, &QComboBox::editTextChanged, this, [this] { QryColumn->Close(); });
  connect(BtnLoadColumns, &QPushButton::clicked, this, [this] { guard(this, [this] { LoadColumns(); }); });
  connect(BtnApply, &QPushButton::clicked, this, [this] { guard(this, [this] { ApplyChanges(); }); });
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmTableModify::~TFrmTableModify() {
  QryColumn->Close();
  QryColumn2->Close();
  try {
    WorkSession->LogOff();
  } catch (...) {
  }
}

void TFrmTableModify::OpenObject(const QString& owner, const QString& name, const QString&) {
  CbOwner->setEditText(owner);
  CbTable->setEditText(name);
  guard(this, [this] { LoadColumns(); });
}

void TFrmTableModify::LoadColumns() {
  const BusyCursor busy;
  if (!WorkSession->Connected()) WorkSession->LogOn();
  try {
    QryTableSt->Execute();
  } catch (const EOracleError& e) {
    // ORA-00955: the work table is there already. Anything else (no privilege, no quota) is
    // the user's to see, not a later "table does not exist".
    if (e.ErrorCode() != 955) throw;
  }
  QryAddTable->Close();
  QryAddTable->ClearVariables();
  QryAddTable->SetVariable(QStringLiteral("owner"), CbOwner->currentText());
  QryAddTable->SetVariable(QStringLiteral("table_name"), CbTable->currentText());
  QryAddTable->Execute();
  for (TOracleDataSet* ds : {QryColumn, QryColumn2}) {
    ds->Close();
    ds->ClearVariables();
    ds->SetVariable(QStringLiteral("owner"), CbOwner->currentText());
    ds->SetVariable(QStringLiteral("table_name"), CbTable->currentText());
    ds->Open();
    ds->First();
  }
}

void TFrmTableModify::showComment() {
  marking_ = true;
  MemoComments->setPlainText(currentText(QryColumn, QStringLiteral("COMMENTS")));
  marking_ = false;
}

void TFrmTableModify::stateChanged() {
  if (marking_) return;
  marking_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{marking_};
  TField* action = QryColumn->FindField(QStringLiteral("ACTION"));
  if (!action) return;
  if (QryColumn->State() == dsInsert && action->AsString().isEmpty()) {
    action->setValue(QStringLiteral("I"));
    QryColumn->FieldByName(QStringLiteral("OWNER")).setValue(CbOwner->currentText());
    QryColumn->FieldByName(QStringLiteral("TABLE_NAME")).setValue(CbTable->currentText());
  } else if (QryColumn->State() == dsEdit && action->AsString() != QLatin1String("I")) {
    if (action->AsString() != QLatin1String("U")) action->setValue(QStringLiteral("U"));
  }
}

void TFrmTableModify::FieldEntered(const QString& field) {
  TField& type = QryColumn->FieldByName(QStringLiteral("DATA_TYPE"));
  TField& length = QryColumn->FieldByName(QStringLiteral("DATA_LENGTH"));
  const QString t = type.AsString().trimmed();
  if (field == QLatin1String("DATA_TYPE")) {
    if (t == QLatin1String("NUMBER") && !length.IsNull()) length.setValue(QVariant());
    return;
  }
  if (field != QLatin1String("DATA_LENGTH") || length.IsNull()) return;
  if (t == QLatin1String("NUMBER")) {
    length.setValue(QVariant());
    Dialogs::message(this, QStringLiteral("Data Type NUMBER, must be defined PRECISION and SCALE or leave blank"),
                     QStringLiteral("Quillmark"));
  } else if (t == QLatin1String("DATE") || t == QLatin1String("LONG") || t == QLatin1String("LONG RAW")) {
    length.setValue(QVariant());
    Dialogs::message(this, QStringLiteral("Not required length, Leave blank"), QStringLiteral("Quillmark"));
  }
}

void TFrmTableModify::ApplyChanges() {
  if (!QryColumn->Active()) return;
  if (QryColumn->State() == dsEdit || QryColumn->State() == dsInsert) QryColumn->Post();
  const QString owner = CbOwner->currentText(), table = CbTable->currentText();
  auto run = [this](const QStringList& lines) {
    QryExec->Close();
    QryExec->DeleteVariables();
    QryExec->SQL().clear();
    QryExec->SQL() << lines;
    QryExec->Execute();
  };
  const BusyCursor busy;
  for (int r = 0; r < QryColumn->RecordCount(); ++r) {
    if (text(QryColumn, r, "ACTION") != QLatin1String("U")) continue;
    const QString id = text(QryColumn, r, "COLUMN_ID");
    int copy = -1;
    for (int c = 0; c < QryColumn2->RecordCount(); ++c)
      if (text(QryColumn2, c, "COLUMN_ID") == id) {
        copy = c;
        break;
      }
    const QString column = text(QryColumn, r, "COLUMN_NAME");
    if (copy >= 0 && text(QryColumn, r, "COMMENTS").trimmed() != text(QryColumn2, copy, "COMMENTS").trimmed())
      run(BuildColumnComment(owner, table, column, text(QryColumn, r, "COMMENTS")));
    // A row without its loaded copy has no loaded definition to compare with.
    const ColumnDef loaded = copy >= 0 ? definitionOf(QryColumn2, copy) : ColumnDef{};
    const QStringList modify = BuildModifyColumn(owner, table, column, definitionOf(QryColumn, r), loaded);
    if (!modify.isEmpty()) run(modify);
  }
}

}  // namespace qm
