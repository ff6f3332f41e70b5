#include "EditorPieces.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextStream>
#include <QVBoxLayout>
#include <memory>

#include "StoredCodeText.h"
#include "UnitErroProc.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "controls/SqlEditor.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/OracleDataSet.h"

namespace qm::storedcode {

namespace {
QLabel* label(QWidget* parent, const char* name, const QString& text, int minWidth = 0) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  if (minWidth) l->setMinimumWidth(minWidth);
  return l;
}

// The character offset OFFSET of TEXT as a line and column.
void lineColumnOf(const QString& text, int offset, int& line, int& column) {
  line = 0;
  int start = 0;
  for (int i = 0; i < offset && i < text.size(); ++i)
    if (text[i] == u'\n') {
      ++line;
      start = i + 1;
    }
  column = offset - start;
}
}  // namespace

StatusStrip::StatusStrip(QWidget* parent, SqlEditor* editor) : QWidget(parent), editor_(editor) {
  setObjectName(QStringLiteral("StatusBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 2, 6, 2);
  row->addWidget(new QLabel(QStringLiteral("offset:"), this));
  LblOffset = label(this, "LblOffset", QString(), 50);
  row->addWidget(LblOffset);
  row->addWidget(new QLabel(QStringLiteral("line:"), this));
  LblLine = label(this, "LblLine", QString(), 40);
  row->addWidget(LblLine);
  row->addWidget(new QLabel(QStringLiteral("col:"), this));
  LblCol = label(this, "LblCol", QString(), 40);
  row->addWidget(LblCol);
  LblStatusText = label(this, "LblStatusText", QString());
  row->addWidget(LblStatusText, 1);
  connect(editor, &SqlEditor::caretMoved, this, [this] {
    if (frozen) return;
    showCaret();
    LblStatusText->clear();
  });
  connect(editor, &QsciScintilla::selectionChanged, this, [this] {
    if (!frozen) showCaret();
  });
}

void StatusStrip::setStatusText(const QString& text) {
  LblStatusText->setText(text);
  LblStatusText->repaint();
}

QString StatusStrip::statusText() const { return LblStatusText->text(); }

void StatusStrip::showCaret() {
  LblOffset->setText(QString::number(editor_->caretOffset()));
  LblLine->setText(QString::number(editor_->caretLine() + 1));
  LblCol->setText(QString::number(editor_->caretColumn() + 1));
}

TFindDialog::TFindDialog(QWidget* parent, SqlEditor* editor) : QDialog(parent), editor_(editor) {
  setObjectName(QStringLiteral("FindDialog"));
  setWindowTitle(QStringLiteral("Find"));
  EditFind = new QLineEdit(this);
  EditFind->setObjectName(QStringLiteral("EditFind"));
  CbMatchCase = new QCheckBox(QStringLiteral("Match case"), this);
  CbMatchCase->setObjectName(QStringLiteral("CbMatchCase"));
  auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
  RbUp = new QRadioButton(QStringLiteral("Up"), direction);
  RbUp->setObjectName(QStringLiteral("RbUp"));
  RbDown = new QRadioButton(QStringLiteral("Down"), direction);
  RbDown->setObjectName(QStringLiteral("RbDown"));
  RbDown->setChecked(true);
  auto* dl = new QHBoxLayout(direction);
  dl->addWidget(RbUp);
  dl->addWidget(RbDown);
  BtnFindNext = new QPushButton(QStringLiteral("Find Next"), this);
  BtnFindNext->setObjectName(QStringLiteral("BtnFindNext"));
  BtnFindNext->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Find what:"), this), 0, 0);
  grid->addWidget(EditFind, 0, 1);
  grid->addWidget(BtnFindNext, 0, 2);
  grid->addWidget(CbMatchCase, 1, 0, 1, 1);
  grid->addWidget(direction, 1, 1);
  grid->addWidget(cancel, 1, 2);
  connect(BtnFindNext, &QPushButton::clicked, this, [this] { guard(this, [this] { FindNext(); }); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

void TFindDialog::FindNext() {
  bool found;
  {
    BusyCursor busy;
    found = editor_->find(EditFind->text(), RbDown->isChecked(), CbMatchCase->isChecked());
    if (found) editor_->scrollCaretIntoView();
  }
  if (!found) Dialogs::message(this, QStringLiteral("Search string not found"), QApplication::applicationName());
  editor_->setFocus();
}

TReplaceDialog::TReplaceDialog(QWidget* parent, SqlEditor* editor) : QDialog(parent), editor_(editor) {
  setObjectName(QStringLiteral("ReplaceDialog"));
  setWindowTitle(QStringLiteral("Replace"));
  EditFind = new QLineEdit(this);
  EditFind->setObjectName(QStringLiteral("EditFind"));
  EditReplace = new QLineEdit(this);
  EditReplace->setObjectName(QStringLiteral("EditReplace"));
  CbMatchCase = new QCheckBox(QStringLiteral("Match case"), this);
  CbMatchCase->setObjectName(QStringLiteral("CbMatchCase"));
  BtnReplace = new QPushButton(QStringLiteral("Replace"), this);
  BtnReplace->setObjectName(QStringLiteral("BtnReplace"));
  BtnReplaceAll = new QPushButton(QStringLiteral("Replace All"), this);
  BtnReplaceAll->setObjectName(QStringLiteral("BtnReplaceAll"));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Find what:"), this), 0, 0);
  grid->addWidget(EditFind, 0, 1);
  grid->addWidget(BtnReplace, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Replace with:"), this), 1, 0);
  grid->addWidget(EditReplace, 1, 1);
  grid->addWidget(BtnReplaceAll, 1, 2);
  grid->addWidget(CbMatchCase, 2, 0, 1, 2);
  grid->addWidget(cancel, 2, 2);
  connect(BtnReplace, &QPushButton::clicked, this, [this] { guard(this, [this] { Replace(); }); });
  connect(BtnReplaceAll, &QPushButton::clicked, this, [this] { guard(this, [this] { ReplaceAll(); }); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

bool TReplaceDialog::missing() {
  const Qt::CaseSensitivity cs = CbMatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
  if (!EditFind->text().isEmpty() && editor_->text().contains(EditFind->text(), cs)) return false;
  Dialogs::message(this, QStringLiteral("Could not find \"") + EditFind->text(),
                   QApplication::applicationName(), QMessageBox::Critical);
  return true;
}

void TReplaceDialog::Replace() {
  if (missing()) return;
  const QString text = editor_->text();
  const int at = text.indexOf(EditFind->text(), 0,
                              CbMatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive);
  int line, column;
  lineColumnOf(text, at, line, column);
  editor_->setCaret(line, column);
  editor_->selectFromCaret(int(EditFind->text().size()));
  editor_->replaceSelection(EditReplace->text());
}

void TReplaceDialog::ReplaceAll() {
  if (missing()) return;
  const int line = editor_->caretLine(), column = editor_->caretColumn();
  const QString replaced = ReplaceEvery(editor_->text(), EditFind->text(), EditReplace->text(),
                                        CbMatchCase->isChecked());
  editor_->beginUndoAction();
  editor_->selectAll(true);
  editor_->replaceSelection(replaced);
  editor_->endUndoAction();
  editor_->setCaret(line, column);
}

void PlaceCaretAtError(SqlEditor* editor, int errorLine, int errorPosition) {
  const QStringList lines = editor->lines();
  int line, column;
  ClampCaret(lines, errorLine, errorPosition, line, column);
  editor->setCaret(line, column);
  if (line < lines.size()) editor->selectFromCaret(int(lines[line].size()) - column);
  editor->scrollCaretIntoView();
  editor->setFocus();
}

bool ShowErrors(QWidget* parent, SqlEditor* editor, const QString& owner, const QString& name,
                const QString& ownType, const QString& noErrors) {
  auto dialog = std::make_unique<TFrmErroProc>(parent);
  dialog->OpenErrors(owner, name);
  if (dialog->QryErroProc->IsEmpty()) {
    dialog.reset();
    if (!noErrors.isEmpty()) Dialogs::message(parent, noErrors, QApplication::applicationName());
    return false;
  }
  int line = 0, position = 0;
  const bool own = dialog->FirstErrorOf(ownType, line, position);
  dialog->exec();
  dialog.reset();
  if (own) PlaceCaretAtError(editor, line, position);
  return true;
}

void OpenFind(QWidget* parent, SqlEditor* editor, QPointer<TFindDialog>& slot) {
  if (!slot) slot = new TFindDialog(parent, editor);
  slot->show();
  slot->raise();
  slot->activateWindow();
}

void OpenReplace(QWidget* parent, SqlEditor* editor, QPointer<TReplaceDialog>& slot) {
  if (!slot) slot = new TReplaceDialog(parent, editor);
  slot->show();
  slot->raise();
  slot->activateWindow();
}

bool WriteLines(const QString& file, const QStringList& lines, QString& error) {
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    error = f.errorString();
    return false;
  }
  QTextStream out(&f);
  for (const QString& l : lines) out << l << '\n';
  out.flush();  // also flushes the file: a full disk shows in its error
  if (f.error() != QFileDevice::NoError) {
    error = f.errorString();
    return false;
  }
  return true;
}

}  // namespace qm::storedcode
