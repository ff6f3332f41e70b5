#include "UnitIndice.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "DdlText.h"
#include "BrowserCommon.h"
#include "UnitIndexCreate.h"
#include "controls/DataGrid.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"

namespace qm {

using namespace kit;

const QStringList TFrmIndice::SqlIndice = {
    "SELECT INDEX_NAME, TABLE_OWNER, UNIQUENESS, OWNER, TABLE_NAME FROM ALL_INDEXES WHERE "
    "TABLE_NAME = :StrTable AND TABLE_OWNER = :StrUsuario ORDER BY INDEX_NAME"};
const QStringList TFrmIndice::SqlIndiceCol = {
    "SELECT COLUMN_NAME, COLUMN_POSITION, COLUMN_LENGTH,TABLE_NAME,INDEX_NAME FROM "
    "ALL_IND_COLUMNS WHERE INDEX_NAME = :INDEX_NAME AND INDEX_OWNER  = :INDEX_OWNER ORDER BY "
    "INDEX_NAME, COLUMN_POSITION"};

TFrmIndice::TFrmIndice(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmIndice"));
  setWindowTitle(QStringLiteral("Indexes"));
  resize(640, 480);
  QryIndice = makeDataSet(this, "QryIndice", SqlIndice, false);
  QryIndice->DeclareVariable(QStringLiteral("StrTable"), otString);
  QryIndice->DeclareVariable(QStringLiteral("StrUsuario"), otString);
  QryIndiceCol = makeDataSet(this, "QryIndiceCol", SqlIndiceCol, true);
  QryIndiceCol->DeclareVariable(QStringLiteral("INDEX_NAME"), otString);
  QryIndiceCol->DeclareVariable(QStringLiteral("INDEX_OWNER"), otString);
  GridIndice = makeGrid(this, "GridIndice", QryIndice);
  GridIndiceCol = makeGrid(this, "GridIndiceCol", QryIndiceCol);
  GridIndiceCol->setToolTip(QStringLiteral("Click Right Button to copy Columns "));
  MnuCopyColumns = new QAction(QStringLiteral("Copy Columns"), GridIndiceCol);
  MnuCopyColumns->setObjectName(QStringLiteral("MnuCopyColumns"));
  MnuCommandCreateIndex = new QAction(QStringLiteral("Command Create Index"), GridIndiceCol);
  MnuCommandCreateIndex->setObjectName(QStringLiteral("MnuCommandCreateIndex"));
  GridIndiceCol->addAction(MnuCopyColumns);
  GridIndiceCol->addAction(MnuCommandCreateIndex);
  GridIndiceCol->setContextMenuPolicy(Qt::ActionsContextMenu);
  BtnCreateIndex = new QPushButton(QStringLiteral("Create a new Index"), this);
  BtnCreateIndex->setObjectName(QStringLiteral("BtnCreateIndex"));
  BtnCreateIndex->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Indexes"), this));
  layout->addWidget(GridIndice, 3);
  layout->addWidget(new QLabel(QStringLiteral("Columns:"), this));
  layout->addWidget(GridIndiceCol, 2);
  auto* row = new QHBoxLayout;
  row->addWidget(BtnCreateIndex);
  row->addStretch(1);
  layout->addLayout(row);

  connect(QryIndice, &TOracleDataSet::AfterScroll, this,
          [this] { guard(this, [this] { QryIndiceAfterScroll(); }); });
  connect(QryIndice, &TOracleDataSet::AfterOpen, this,
          [this] { guard(this, [this] { QryIndiceAfterScroll(); }); });
  connect(MnuCopyColumns, &QAction::triggered, this, [this] { guard(this, [this] { CopyColumnsClick(); }); });
  connect(MnuCommandCreateIndex, &QAction::triggered, this,
          [this] { guard(this, [this] { CommandCreateIndexClick(); }); });
  connect(BtnCreateIndex, &QPushButton::clicked, this,
          [this] { guard(this, [this] { BtnCreateIndexClick(); }); });
}

TFrmIndice::~TFrmIndice() = default;

void TFrmIndice::OpenTable(const QString& owner, const QString& table) {
  QryIndice->Close();
  QryIndice->ClearVariables();
  QryIndice->SetVariable(QStringLiteral("StrTable"), table);
  QryIndice->SetVariable(QStringLiteral("StrUsuario"), owner);
  setWindowTitle(QStringLiteral("Table Indexes -> ") + table);
  QryIndice->Open();
}

void TFrmIndice::OpenObject(const QString& owner, const QString& name, const QString&) {
  OpenTable(owner, name);
}

void TFrmIndice::QryIndiceAfterScroll() {
  QryIndiceCol->Close();
  QryIndiceCol->ClearVariables();
  if (!QryIndice->Active() || QryIndice->IsEmpty()) return;
  QryIndiceCol->SetVariable(QStringLiteral("INDEX_NAME"), currentText(QryIndice, QStringLiteral("INDEX_NAME")));
  QryIndiceCol->SetVariable(QStringLiteral("INDEX_OWNER"), currentText(QryIndice, QStringLiteral("OWNER")));
  QryIndiceCol->Open();
}

void TFrmIndice::CopyColumnsClick() {
  QStringList lines;
  if (QryIndiceCol->Active()) {
    QryIndiceCol->First();
    for (int r = 0; r < QryIndiceCol->RecordCount(); ++r)
      lines << QryIndiceCol->RowText(r, QryIndiceCol->FieldByName(QStringLiteral("COLUMN_NAME")).Index());
  }
  QApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")));
}

void TFrmIndice::CommandCreateIndexClick() {
  QVector<IndexColumnRow> rows;
  if (QryIndiceCol->Active()) {
    QryIndiceCol->First();
    const int i = QryIndiceCol->FieldByName(QStringLiteral("INDEX_NAME")).Index();
    const int t = QryIndiceCol->FieldByName(QStringLiteral("TABLE_NAME")).Index();
    const int c = QryIndiceCol->FieldByName(QStringLiteral("COLUMN_NAME")).Index();
    for (int r = 0; r < QryIndiceCol->RecordCount(); ++r)
      rows.push_back({QryIndiceCol->RowText(r, i), QryIndiceCol->RowText(r, t), QryIndiceCol->RowText(r, c)});
  }
  QApplication::clipboard()->setText(BuildCreateIndexCommand(rows).join(QStringLiteral("\r\n")));
}

void TFrmIndice::BtnCreateIndexClick() {
  // The table of the window, also when it has no index yet.
  std::unique_ptr<TFrmIndexCreate> w(new TFrmIndexCreate(this));
  w->CbTable->setEditText(QryIndice->GetVariable(QStringLiteral("StrTable")).toString());
  w->CbTableOwner->setEditText(QryIndice->GetVariable(QStringLiteral("StrUsuario")).toString());
  w->exec();
  kit::reopenAt(QryIndice, QStringLiteral("INDEX_NAME"), currentText(QryIndice, QStringLiteral("INDEX_NAME")));
}

void TFrmIndice::done(int r) {
  QryIndice->Close();
  QDialog::done(r);
}

}  // namespace qm
