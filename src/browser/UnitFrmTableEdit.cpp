#include "UnitFrmTableEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "DdlText.h"
#include "controls/DataGrid.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "controls/SqlEditor.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "shell/Frame.h"

namespace qm {

using namespace kit;

TFrmTableEdit::TFrmTableEdit(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmTableEdit"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(900, 560);

  QryTable = new TOracleDataSet(this);
  QryTable->setObjectName(QStringLiteral("QryTable"));
  QryTable->setSession(mainSession());
  QryTable->ReadOnly = false;
  QryTable->CommitOnPost = false;
  QryTable->LockingMode = lmCheckImmediate;
  QryTable->QueryAllRecords = false;
  QryTable->ReadBuffer = 25;

  QToolBar* bar = toolBar(this);
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close"), QStringLiteral("Close Window"));
  BtnRefreshRecor = toolButton(bar, "BtnRefreshRecor", QStringLiteral("Refresh"), QStringLiteral("Refresh Record"));
  BtnCountRows = toolButton(bar, "BtnCountRows", QStringLiteral("Count"), QStringLiteral("Count Rows"));
  BtnRun = toolButton(bar, "BtnRun", QStringLiteral("Run"), QStringLiteral("Run"));
  bar->addSeparator();
  NavTable = new TOracleNavigator(bar);
  NavTable->setObjectName(QStringLiteral("NavTable"));
  NavTable->setVisibleButtons({nbPrior, nbNext, nbInsert, nbDelete, nbEdit, nbPost, nbCancel,
                               nbEnterQBE, nbExecuteQBE, nbRefresh});
  NavTable->setDataSet(QryTable);
  bar->addWidget(NavTable);

  MemoSql = new SqlEditor(this);
  MemoSql->setObjectName(QStringLiteral("MemoSql"));
  if (Frame* f = Frame::instance()) f->LoadKey(MemoSql);
  DBGridShow = new DataGrid(this);
  DBGridShow->setObjectName(QStringLiteral("DBGridShow"));
  DBGridShow->setReadOnly(false);
  DBGridShow->setDataSet(QryTable);
  connect(QryTable, &TOracleDataSet::AfterOpen, DBGridShow, [this] { fitColumns(DBGridShow); });
  MnuCopyResult = new QAction(QStringLiteral("Copy Result to ClipBoard"), DBGridShow);
  MnuCopyResult->setObjectName(QStringLiteral("MnuCopyResult"));
  MnuSumColumn = new QAction(QStringLiteral("Sum This Column"), DBGridShow);
  MnuSumColumn->setObjectName(QStringLiteral("MnuSumColumn"));
  DBGridShow->addAction(MnuCopyResult);
  DBGridShow->addAction(MnuSumColumn);
  DBGridShow->setContextMenuPolicy(Qt::ActionsContextMenu);

  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(MemoSql);
  split->addWidget(DBGridShow);
  split->setStretchFactor(1, 1);
  split->setSizes({90, 440});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(split, 1);

  connect(BtnClose, &QToolButton::clicked, this, &QWidget::close);
  connect(BtnRun, &QToolButton::clicked, this, [this] { guard(this, [this] { BtnRunClick(); }); });
  connect(BtnRefreshRecor, &QToolButton::clicked, this, [this] { guard(this, [this] { BtnRefreshRecorClick(); }); });
  connect(BtnCountRows, &QToolButton::clicked, this, [this] { guard(this, [this] { BtnCountRowsClick(); }); });
  connect(MnuCopyResult, &QAction::triggered, this, [this] { guard(this, [this] { CopyResultToClipBoard(); }); });
  connect(MnuSumColumn, &QAction::triggered, this, [this] { guard(this, [this] { SumThisColumn(); }); });
}

TFrmTableEdit::~TFrmTableEdit() = default;

QString TFrmTableEdit::OpeningStatement(const QString& owner, const QString& table) {
  return QStringLiteral("select a.*, a.rowid from ") + LowerName(owner) + QLatin1Char('.') +
         LowerName(table) + QStringLiteral(" a");
}

void TFrmTableEdit::load(const QString& owner, const QString& table) {
  QryTable->Close();
  QryTable->SQL().clear();
  QryTable->SQL() << OpeningStatement(owner, table);
  MemoSql->setLines(QryTable->SQL());
  setWindowTitle(QStringLiteral(" Edit ") + owner + QLatin1Char('.') + table);
}

void TFrmTableEdit::OpenTable(const QString& owner, const QString& table) {
  load(owner, table);
  frame().AddChildWindow(this);
  guard(this, [this] { QryTable->Open(); });
}

void TFrmTableEdit::OpenObject(const QString& owner, const QString& name, const QString&) {
  load(owner, name);
  guard(this, [this] { QryTable->Open(); });
}

void TFrmTableEdit::BtnRunClick() {
  QryTable->Close();
  QryTable->SQL().clear();
  QryTable->SQL() << MemoSql->text();
  QryTable->Open();
}

void TFrmTableEdit::BtnRefreshRecorClick() { QryTable->RefreshRecord(); }

void TFrmTableEdit::BtnCountRowsClick() {
  const int n = QryTable->CountQueryHits();
  Dialogs::message(this, QString::number(n) + QStringLiteral(" rows"), QStringLiteral("Quillmark"));
}

int TFrmTableEdit::selectedColumn() const {
  const QModelIndex i = DBGridShow->currentIndex();
  return i.isValid() ? i.column() : 0;
}

void TFrmTableEdit::CopyResultToClipBoard() {
  if (!QryTable->Active() || QryTable->FieldCount() == 0) return;
  const int column = selectedColumn();
  const BusyCursor busy;
  QStringList lines;
  {
    const TControlsDisabled detached(QryTable);
    QryTable->FetchAll();
    for (int r = 0; r < QryTable->RecordCount(); ++r) lines << QryTable->RowText(r, column);
    QryTable->First();
  }
  QApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")));
}

void TFrmTableEdit::SumThisColumn() {
  if (!QryTable->Active() || QryTable->FieldCount() == 0) return;
  TField& f = QryTable->Fields(selectedColumn());
  if (f.DataType() != ftInteger && f.DataType() != ftFloat) {
    Dialogs::message(this, f.FieldName() + QStringLiteral(" not valid number"), QStringLiteral("Quillmark"));
    return;
  }
  double total = 0;
  {
    const BusyCursor busy;
    const TControlsDisabled detached(QryTable);
    QryTable->FetchAll();
    for (int r = 0; r < QryTable->RecordCount(); ++r) {
      const QVariant v = QryTable->RowValue(r, f.Index());
      if (!v.isNull()) total += v.toDouble();
    }
    QryTable->First();
  }
  Dialogs::message(this,
                   QStringLiteral("Total for ") + f.FieldName() + QStringLiteral(" is ") +
                       QString::number(total, 'g', 15),
                   QStringLiteral("Quillmark"));
}

}  // namespace qm
