#include "UnitEstrutura.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "BrowserCommon.h"
#include "DdlText.h"
#include "UnitConstraints.h"
#include "UnitIndice.h"
#include "controls/DataGrid.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleQuery.h"
#include "shell/Frame.h"
#include "shell/UnitDmMain.h"

namespace qm {

using namespace kit;

const QStringList TFrmEstrutura::SqlColumn = {
    "SELECT A.COLUMN_NAME, A.DATA_TYPE, A.DATA_LENGTH, A.DATA_PRECISION, A.DATA_SCALE, A.NULLABLE, "
    "A.OWNER, A.TABLE_NAME, a.data_default FROM DBA_TAB_COLUMNS A WHERE A.TABLE_NAME = :StrTable "
    "AND A.OWNER = :StrUser ORDER BY A.COLUMN_NAME"};
const QStringList TFrmEstrutura::SqlTable = {
    "select t.*, c.comments from dba_tables t, dba_tab_comments c where t.owner = :owner and "
    "t.table_name = :table_name and t.owner = c.owner (+) and t.table_name =c.table_name (+)"};
const QStringList TFrmEstrutura::SqlTableBand = {
    "SELECT sum(A.DATA_LENGTH) RecordSize FROM dba_TAB_COLUMNS A WHERE A.TABLE_NAME = :StrTable "
    "AND A.OWNER = :StrUser"};
const QStringList TFrmEstrutura::SqlComment = {
    "SELECT COMMENTS FROM dba_COL_COMMENTS WHERE OWNER = :OWNER AND TABLE_NAME = :TABLE_NAME AND "
    "COLUMN_NAME = :COLUMN_NAME"};
const QStringList TFrmTableDepen::SqlDepen = {
    "select TABLE_NAME, CONSTRAINT_NAME from All_constraints where constraint_type  = 'R' and "
    "r_constraint_name = :CONSTRAINT_NAME and r_owner = :OWNER ORDER BY TABLE_NAME, CONSTRAINT_NAME"};

namespace {

QLineEdit* field(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setReadOnly(true);
  return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TFrmEstrutura::TFrmEstrutura(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmEstrutura"));
  setWindowTitle(QStringLiteral("Structure"));
  resize(860, 600);

  QryColumn = makeDataSet(this, "QryColumn", SqlColumn, false);
  QryColumn->DeclareVariable(QStringLiteral("StrTable"), otString);
  QryColumn->DeclareVariable(QStringLiteral("StrUser"), otString);
  QryTable = makeDataSet(this, "QryTable", SqlTable, false);
  QryTable->DeclareVariable(QStringLiteral("owner"), otString);
  QryTable->DeclareVariable(QStringLiteral("table_name"), otString);
  QryTableBand = makeDataSet(this, "QryTableBand", SqlTableBand, false);
  QryTableBand->DeclareVariable(QStringLiteral("StrTable"), otString);
  QryTableBand->DeclareVariable(QStringLiteral("StrUser"), otString);
  QryComment = makeQuery(this, "QryComment", SqlComment);
  for (const char* v : {"OWNER", "TABLE_NAME", "COLUMN_NAME"})
    QryComment->DeclareVariable(QString::fromLatin1(v), otString);
  QryExec = makeQuery(this, "QryExec", {});

  auto* head = new QGridLayout;
  head->setHorizontalSpacing(6);
  EdTableName = field(this, "EdTableName");
  EdOwner = field(this, "EdOwner");
  EdTableSpace = field(this, "EdTableSpace");
  EdInitial = field(this, "EdInitial");
  EdNext = field(this, "EdNext");
  EdMinExt = field(this, "EdMinExt");
  EdMaxExt = field(this, "EdMaxExt");
  EdPctIncrease = field(this, "EdPctIncrease");
  EdPctUsed = field(this, "EdPctUsed");
  EdPctFree = field(this, "EdPctFree");
  MemoTableComments = new QPlainTextEdit(this);
  MemoTableComments->setObjectName(QStringLiteral("MemoTableComments"));
  MemoTableComments->setReadOnly(true);
  MemoTableComments->setMaximumHeight(64);
  auto label = [this](const char* text) { return new QLabel(QString::fromLatin1(text), this); };
  head->addWidget(label("TableName:"), 0, 0);
  head->addWidget(EdTableName, 0, 1, 1, 3);
  head->addWidget(label("Owner:"), 1, 0);
  head->addWidget(EdOwner, 1, 1);
  head->addWidget(label("TableSpace:"), 1, 2);
  head->addWidget(EdTableSpace, 1, 3);
  head->addWidget(label("Comments:"), 2, 0, Qt::AlignTop);
  head->addWidget(MemoTableComments, 2, 1, 1, 3);
  head->addWidget(label("Initial:"), 0, 4);
  head->addWidget(EdInitial, 0, 5);
  head->addWidget(label("Next:"), 1, 4);
  head->addWidget(EdNext, 1, 5);
  head->addWidget(label("Min. Ext:"), 0, 6);
  head->addWidget(EdMinExt, 0, 7);
  head->addWidget(label("Max. Ext:"), 1, 6);
  head->addWidget(EdMaxExt, 1, 7);
  auto* pct = new QGridLayout;
  pct->addWidget(label("Percent Inc."), 0, 0);
  pct->addWidget(EdPctIncrease, 0, 1);
  pct->addWidget(label("Percent Used"), 1, 0);
  pct->addWidget(EdPctUsed, 1, 1);
  pct->addWidget(label("Percent Free"), 2, 0);
  pct->addWidget(EdPctFree, 2, 1);
  head->addLayout(pct, 2, 4, 1, 4);
  head->setColumnStretch(1, 2);
  head->setColumnStretch(3, 2);

  GridCol = makeGrid(this, "GridCol", QryColumn);

  auto* bottom = new QHBoxLayout;
  MemoComments = new QPlainTextEdit(this);
  MemoComments->setObjectName(QStringLiteral("MemoComments"));
  MemoComments->setReadOnly(true);
  MemoComments->setMaximumHeight(48);
  EdRecordSize = field(this, "EdRecordSize");
  EdRecordSize->setMaximumWidth(90);
  CbComment = new QCheckBox(QStringLiteral("Show Comments?"), this);
  CbComment->setObjectName(QStringLiteral("CbComment"));
  bottom->addWidget(MemoComments, 1);
  bottom->addWidget(label("Record Size"));
  bottom->addWidget(EdRecordSize);
  bottom->addWidget(CbComment);

  auto* buttons = new QHBoxLayout;
  BtnIndice = button(this, "BtnIndice", QStringLiteral("Indexes"));
  BtnTrigger = button(this, "BtnTrigger", QStringLiteral("Triggers"));
  BtnDepen = button(this, "BtnDepen", QStringLiteral("FK External"));
  BtnConstraints = button(this, "BtnConstraints", QStringLiteral("Constraints"));
  BtnSnapLog = button(this, "BtnSnapLog", QStringLiteral("Create SnapLog"));
  for (QPushButton* b : {BtnIndice, BtnTrigger, BtnDepen, BtnConstraints, BtnSnapLog}) buttons->addWidget(b);
  buttons->addStretch(1);
  // The trigger list comes with the stored-code editors.
  BtnTrigger->setEnabled(hasWindow(QStringLiteral("TFrmTriggerTable")));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addLayout(head);
  layout->addWidget(GridCol, 1);
  layout->addLayout(bottom);
  layout->addLayout(buttons);

  connect(QryColumn, &TOracleDataSet::AfterOpen, this, [this] { guard(this, [this] { QryColumnAfterOpen(); }); });
  connect(QryColumn, &TOracleDataSet::AfterScroll, this,
          [this] { guard(this, [this] { QryColumnAfterScroll(); }); });
  connect(BtnIndice, &QPushButton::clicked, this, [this] { guard(this, [this] { BtnIndiceClick(); }); });
  connect(BtnTrigger, &QPushButton::clicked, this, [this] { guard(this, [this] { BtnTriggerClick(); }); });
  connect(BtnDepen, &QPushButton::clicked, this, [this] { guard(this, [this] { BtnDepenClick(); }); });
  connect(BtnConstraints, &QPushButton::clicked, this,
          [this] { guard(this, [this] { BtnConstraintsClick(); }); });
  connect(BtnSnapLog, &QPushButton::clicked, this, [this] { guard(this, [this] { BtnSnapLogClick(); }); });
  connect(GridCol, &DataGrid::cellDoubleClicked, this,
          [this](int, int column) { guard(this, [&] { GridColDblClick(column); }); });
}

TFrmEstrutura::~TFrmEstrutura() = default;

void TFrmEstrutura::OpenTable(const QString& owner, const QString& table, const QString& caption,
                              bool withBand) {
  // A failing dictionary read leaves the window with what opened.
  guard(this, [&] {
    QryColumn->Close();
    QryColumn->SetVariable(QStringLiteral("StrTable"), table);
    QryColumn->SetVariable(QStringLiteral("StrUser"), owner);
    QryColumn->Open();
  });
  setWindowTitle(caption);
  if (!withBand) return;
  guard(this, [&] {
    QryTableBand->Close();
    QryTableBand->SetVariable(QStringLiteral("StrTable"), table);
    QryTableBand->SetVariable(QStringLiteral("StrUser"), owner);
    QryTableBand->Open();
    QryTableBand->First();
    EdRecordSize->setText(currentText(QryTableBand, QStringLiteral("RECORDSIZE")));
  });
}

void TFrmEstrutura::OpenObject(const QString& owner, const QString& name, const QString&) {
  OpenTable(owner, name, QStringLiteral("Table Structure  -> ") + name, true);
}

void TFrmEstrutura::QryColumnAfterOpen() {
  QryTable->Close();
  QryTable->SetVariable(QStringLiteral("owner"), QryColumn->GetVariable(QStringLiteral("StrUser")));
  QryTable->SetVariable(QStringLiteral("table_name"), QryColumn->GetVariable(QStringLiteral("StrTable")));
  QryTable->Open();
  QryTable->First();
  showTableRow();
}

void TFrmEstrutura::showTableRow() {
  auto set = [this](QLineEdit* e, const char* f) { e->setText(currentText(QryTable, QString::fromLatin1(f))); };
  set(EdTableName, "TABLE_NAME");
  set(EdOwner, "OWNER");
  set(EdTableSpace, "TABLESPACE_NAME");
  set(EdInitial, "INITIAL_EXTENT");
  set(EdNext, "NEXT_EXTENT");
  set(EdMinExt, "MIN_EXTENTS");
  set(EdMaxExt, "MAX_EXTENTS");
  set(EdPctIncrease, "PCT_INCREASE");
  set(EdPctUsed, "PCT_USED");
  set(EdPctFree, "PCT_FREE");
  MemoTableComments->setPlainText(currentText(QryTable, QStringLiteral("COMMENTS")));
}

void TFrmEstrutura::QryColumnAfterScroll() {
  if (!CbComment->isChecked()) return;
  QryComment->Close();
  QryComment->ClearVariables();
  QryComment->SetVariable(QStringLiteral("OWNER"), currentText(QryColumn, QStringLiteral("OWNER")));
  QryComment->SetVariable(QStringLiteral("TABLE_NAME"), currentText(QryColumn, QStringLiteral("TABLE_NAME")));
  QryComment->SetVariable(QStringLiteral("COLUMN_NAME"), currentText(QryColumn, QStringLiteral("COLUMN_NAME")));
  QryComment->Execute();
  if (QryComment->Eof() || QryComment->FieldIsNull(0))
    MemoComments->clear();
  else
    MemoComments->setPlainText(QryComment->FieldAsString(0));
  QryComment->Close();
}

QString TFrmEstrutura::RowOwner() const { return currentText(QryColumn, QStringLiteral("OWNER")); }
QString TFrmEstrutura::RowTable() const { return currentText(QryColumn, QStringLiteral("TABLE_NAME")); }

void TFrmEstrutura::BtnIndiceClick() {
  std::unique_ptr<TFrmIndice> w;
  {
    const BusyCursor busy;
    w.reset(new TFrmIndice(this));
    w->OpenTable(RowOwner(), RowTable());
  }
  w->exec();
}

void TFrmEstrutura::BtnTriggerClick() {
  openObjectWindow(QStringLiteral("TFrmTriggerTable"), RowOwner(), RowTable(), QStringLiteral("TABLE"));
}

void TFrmEstrutura::BtnDepenClick() {
  std::unique_ptr<TFrmTableDepen> w;
  {
    const BusyCursor busy;
    w.reset(new TFrmTableDepen(this));
    // The referencing keys are those that name this owner's primary key.
    TOracleQuery* q = frame().DmMain()->QryExec;
    q->Close();
    q->DeleteVariables();
    q->SQL().clear();
    q->SQL() << "SELECT CONSTRAINT_NAME FROM DBA_CONSTRAINTS WHERE "
             << "TABLE_NAME = :TABLE_NAME" << "AND OWNER = :OWNER" << "AND CONSTRAINT_TYPE = 'P'";
    q->DeclareVariable(QStringLiteral("TABLE_NAME"), otString);
    q->DeclareVariable(QStringLiteral("OWNER"), otString);
    q->SetVariable(QStringLiteral("TABLE_NAME"), RowTable());
    q->SetVariable(QStringLiteral("OWNER"), RowOwner());
    QString pk;
    try {
      q->Execute();
      pk = q->Eof() ? QString() : q->FieldAsString(0);
    } catch (...) {
      q->Close();
      q->DeleteVariables();
      throw;
    }
    q->Close();
    q->DeleteVariables();
    w->OpenKey(RowOwner(), pk);
    w->setWindowTitle(QStringLiteral("Tables referenced by ") + RowTable());
  }
  w->exec();
}

void TFrmEstrutura::BtnConstraintsClick() {
  std::unique_ptr<TFrmConstraint> w;
  try {
    const BusyCursor busy;
    w.reset(new TFrmConstraint(this));
    w->OpenTable(RowOwner(), RowTable());
  } catch (...) {
    Dialogs::message(this, QStringLiteral("To view this Screen you grants on dba_constraints"),
                     QStringLiteral("Quillmark"));
    return;
  }
  w->exec();
}

void TFrmEstrutura::BtnSnapLogClick() {
  const QString owner = QryColumn->GetVariable(QStringLiteral("StrUser")).toString();
  const QString table = QryColumn->GetVariable(QStringLiteral("StrTable")).toString();
  if (!Dialogs::confirm(this, QStringLiteral("Create Snapshot Log on ") + owner + QLatin1Char('.') + table,
                        QStringLiteral("Confirm")))
    return;
  runShowingStatement(this, QryExec, BuildCreateSnapshotLog(owner, table));
}

void TFrmEstrutura::GridColDblClick(int column) {
  if (column < 0 || column >= QryColumn->FieldCount()) return;
  if (QryColumn->Fields(column).DataType() != ftMemo) return;
  frame().ShowMemo(QryColumn, QryColumn->Fields(column).FieldName());
}

void TFrmEstrutura::done(int r) {
  QryColumn->Close();
  QDialog::done(r);
}

TFrmTableDepen::TFrmTableDepen(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmTableDepen"));
  resize(520, 360);
  QryDepen = makeDataSet(this, "QryDepen", SqlDepen, false);
  QryDepen->DeclareVariable(QStringLiteral("CONSTRAINT_NAME"), otString);
  QryDepen->DeclareVariable(QStringLiteral("OWNER"), otString);
  GridDepen = buildListDialog(this, QryDepen, "DsDepen", "GridDepen").grid;
}

void TFrmTableDepen::OpenKey(const QString& owner, const QString& pkName) {
  QryDepen->Close();
  QryDepen->ClearVariables();
  QryDepen->SetVariable(QStringLiteral("CONSTRAINT_NAME"), pkName);
  QryDepen->SetVariable(QStringLiteral("OWNER"), owner);
  QryDepen->Open();
}

}  // namespace qm
