#include "UnitExportConstraint.h"

#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "BrowserCommon.h"
#include "UnitObjStr.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleQuery.h"

namespace qm {

using namespace kit;

TFrmExportConstraint::TFrmExportConstraint(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmExportConstraint"));
  setWindowTitle(QStringLiteral("Export Constraints"));
  resize(700, 520);
  Qry = makeQuery(this, "Qry", {});
  CbOwner = new DropCombo(this, "CbOwner");
  CbTable = new DropCombo(this, "CbTable");
  auto mk = [this](const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
  };
  BtnExpFK = mk("BtnExpFK", "Export FK ");
  BtnFKExternal = mk("BtnFKExternal", "Export FK External");
  BtnSave = mk("BtnSave", "Save");
  BtnClear = mk("BtnClear", "Clear");
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Owner:"), this));
  top->addWidget(CbOwner, 1);
  top->addWidget(new QLabel(QStringLiteral("Table:"), this));
  top->addWidget(CbTable, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {BtnExpFK, BtnFKExternal, BtnSave, BtnClear}) buttons->addWidget(b);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
  layout->addWidget(Memo1, 1);

  CbOwner->onDropDown = [this] { CbOwnerDropDown(); };
  CbTable->onDropDown = [this] { CbTableDropDown(); };
  connect(BtnExpFK, &QPushButton::clicked, this, [this] { guard(this, [this] { BtnExpFKClick(); }); });
  connect(BtnFKExternal, &QPushButton::clicked, this, [this] { guard(this, [this] { BtnFKExternalClick(); }); });
  connect(BtnSave, &QPushButton::clicked, this, [this] { guard(this, [this] { BtnSaveClick(); }); });
  connect(BtnClear, &QPushButton::clicked, this, [this] { guard(this, [this] { BtnClearClick(); }); });
}

TFrmExportConstraint::~TFrmExportConstraint() = default;

void TFrmExportConstraint::OpenObject(const QString& owner, const QString& name, const QString&) {
  CbOwner->setEditText(owner);
  CbTable->setEditText(name);
}

namespace {

// Runs Q with the typed texts bound, and returns its first column.
QStringList listOf(TOracleQuery* q, const QStringList& lines, const QList<QPair<QString, QString>>& binds) {
  q->Close();
  q->DeleteVariables();
  q->setSQL(lines);
  for (const auto& b : binds) {
    q->DeclareVariable(b.first, otString);
    q->SetVariable(b.first, b.second);
  }
  QStringList out;
  try {
    q->Execute();
    while (!q->Eof()) {
      out << q->FieldAsString(0);
      q->Next();
    }
  } catch (...) {
    q->Close();
    q->SQL().clear();
    throw;
  }
  q->Close();
  q->SQL().clear();
  return out;
}

}  // namespace

void TFrmExportConstraint::CbOwnerDropDown() {
  CbOwner->setList(listOf(Qry,
                          {" select username ", "  from dba_users ", " where username like :username || '%'",
                           "order by username "},
                          {{"username", CbOwner->currentText().toUpper()}}));
}

void TFrmExportConstraint::CbTableDropDown() {
  CbTable->setList(listOf(Qry,
                          {" select table_name ", "  from dba_tables ", " where owner = :owner",
                           "   and table_name like :table_name || '%'", "order by table_name "},
                          {{"owner", CbOwner->currentText().toUpper()},
                           {"table_name", CbTable->currentText().toUpper()}}));
}

void TFrmExportConstraint::append(const QStringList& lines) {
  if (lines.isEmpty()) return;
  for (const QString& l : lines) Memo1->appendPlainText(l);
}

void TFrmExportConstraint::BtnExpFKClick() {
  append(BuildForeignKeyScript(mainSession(), CbOwner->currentText(), CbTable->currentText(), QString()));
  Dialogs::message(this, QStringLiteral("Done"), QStringLiteral("Quillmark"));
}

void TFrmExportConstraint::BtnFKExternalClick() {
  // The keys finished before an error stay in the box.
  BuildReferencingKeyScript(mainSession(), CbOwner->currentText(), CbTable->currentText(),
                            [this](const QStringList& key) { append(key); });
  Dialogs::message(this, QStringLiteral("Done"), QStringLiteral("Quillmark"));
}

void TFrmExportConstraint::BtnSaveClick() {
  const QString name = Dialogs::saveFile(this, QStringLiteral("Save"));
  if (name.isEmpty()) return;
  QFile f(name);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw EDatabaseError(QStringLiteral("Cannot write ") + name + QStringLiteral(": ") + f.errorString());
  const QString text = Memo1->toPlainText();
  const QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
  QByteArray out;
  for (const QString& l : lines) out += l.toUtf8() + "\r\n";
  // The write only fills the file's buffer; a full disk shows at the flush.
  if (f.write(out) != out.size() || !f.flush())
    throw EDatabaseError(QStringLiteral("Cannot write ") + name + QStringLiteral(": ") + f.errorString());
}

void TFrmExportConstraint::BtnClearClick() { Memo1->clear(); }

}  // namespace qm
