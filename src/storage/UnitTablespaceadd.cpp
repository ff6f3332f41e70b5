#include "UnitTablespaceadd.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "StorageText.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleQuery.h"
#include "shell/Frame.h"
#include "shell/ListKit.h"
#include "shell/UnitDmMain.h"

using namespace qm::storage;

const QStringList TFrmTablespaceAdd::DefaultStorage = {
    "DEFAULT STORAGE(", "       INITIAL 10K", "          NEXT 10K",
    "    MINEXTENTS 2", "    MAXEXTENTS 121", "   PCTINCREASE 50     )"};

namespace {
QLineEdit* edit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}
}  // namespace

TFrmTablespaceAdd::TFrmTablespaceAdd(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmTablespaceAdd"));
  setWindowTitle(QStringLiteral("Add Tablespace"));
  EdName = edit(this, "EdName");
  EdFile = edit(this, "EdFile");
  EdFile->setMinimumWidth(320);
  EdSizeFile = edit(this, "EdSizeFile");
  CbAuto = new QCheckBox(QStringLiteral("Autoextend"), this);
  CbAuto->setObjectName(QStringLiteral("CbAuto"));
  EdSizeIncrement = edit(this, "EdSizeIncrement");
  MemoStorage = new QPlainTextEdit(this);
  MemoStorage->setObjectName(QStringLiteral("MemoStorage"));
  MemoStorage->setPlainText(DefaultStorage.join(QLatin1Char('\n')));
  QFont mono(QStringLiteral("Courier New"));
  mono.setStyleHint(QFont::Monospace);
  MemoStorage->setFont(mono);
  MemoStorage->setMinimumHeight(QFontMetrics(mono).lineSpacing() * 7 + 8);
  CbTemporary = new QCheckBox(QStringLiteral("Temporary"), this);
  CbTemporary->setObjectName(QStringLiteral("CbTemporary"));
  BtnCreate = new QPushButton(QStringLiteral("Create"), this);
  BtnCreate->setObjectName(QStringLiteral("BtnCreate"));
  BtnClose = new QPushButton(QStringLiteral("Close"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Name:"), EdName);
  form->addRow(QStringLiteral("File:"), EdFile);
  form->addRow(QStringLiteral("Size MB:"), EdSizeFile);
  form->addRow(QString(), CbAuto);
  form->addRow(QStringLiteral("Size Increment"), EdSizeIncrement);
  form->addRow(QStringLiteral("Storage:"), MemoStorage);
  form->addRow(QString(), CbTemporary);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BtnCreate);
  buttons->addWidget(BtnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  connect(BtnCreate, &QPushButton::clicked, this, [this] { qm::guard(this, [this] { BtnCreateClick(); }); });
  connect(BtnClose, &QPushButton::clicked, this, [this] { BtnCloseClick(); });
}

bool TFrmTablespaceAdd::BtnCreateClick() {
  CreateTablespace c;
  c.name = EdName->text();
  c.file = EdFile->text();
  c.size = EdSizeFile->text();
  c.autoextend = CbAuto->isChecked();
  c.increment = EdSizeIncrement->text();
  c.storage = MemoStorage->toPlainText();
  c.temporary = CbTemporary->isChecked();
  QString clause;
  const bool sizeOk = SizeClause(c.size, clause);
  if (!sizeOk || (c.autoextend && !SizeClause(c.increment, clause))) {
    qm::Dialogs::message(this,
                         QStringLiteral("%1 must be a whole number, optionally followed by K or M.")
                             .arg(sizeOk ? QStringLiteral("Size Increment") : QStringLiteral("Size MB")),
                         QStringLiteral("Quillmark"));
    (sizeOk ? EdSizeIncrement : EdSizeFile)->setFocus();
    return false;
  }
  TOracleQuery* exec = qm::kit::frame().DmMain()->QryExec;
  exec->Close();
  exec->DeleteVariables();
  exec->SQL().clear();
  exec->SQL() << CreateTablespaceLines(c);
  // No confirmation; an error reaches the application's handler and the values stay.
  exec->Execute();
  return true;
}

void TFrmTablespaceAdd::BtnCloseClick() { accept(); }
