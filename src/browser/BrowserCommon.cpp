#include "BrowserCommon.h"

#include <QEvent>
#include <QLineEdit>

#include "DdlText.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleQuery.h"

namespace qm {

DropCombo::DropCombo(QWidget* parent, const char* name, bool editable) : QComboBox(parent) {
  setObjectName(QString::fromLatin1(name));
  setEditable(editable);
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(16);
  if (lineEdit()) lineEdit()->installEventFilter(this);
}

void DropCombo::showPopup() {
  if (onDropDown && !guard(this, onDropDown)) return;
  QComboBox::showPopup();
}

void DropCombo::setList(const QStringList& items) {
  const QString text = currentText();
  const QSignalBlocker block(this);
  clear();
  addItems(items);
  setCurrentIndex(-1);
  setEditText(text);
}

bool DropCombo::eventFilter(QObject* watched, QEvent* e) {
  if (watched == lineEdit() && e->type() == QEvent::MouseButtonDblClick && onDoubleClick) {
    guard(this, onDoubleClick);
    return true;
  }
  return QComboBox::eventFilter(watched, e);
}

QStringList readColumn(TOracleDataSet* ds, const QList<QPair<QString, QString>>& variables,
                       const QString& field) {
  ds->Close();
  ds->ClearVariables();
  for (const auto& v : variables) ds->SetVariable(v.first, v.second);
  ds->Open();
  QStringList out;
  try {
    ds->First();
    const int col = ds->FieldByName(field).Index();
    while (!ds->Eof()) {
      out << ds->Fields(col).AsString();
      ds->Next();
    }
  } catch (...) {
    ds->Close();
    throw;
  }
  ds->Close();
  return out;
}

bool runShowingStatement(QWidget* parent, TOracleQuery* q, const QStringList& lines) {
  q->Close();
  q->SQL().clear();
  q->DeleteVariables();
  q->SQL() << lines;
  try {
    q->Execute();
  } catch (const EOracleError& e) {
    Dialogs::message(parent, e.Message() + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')),
                     QStringLiteral("Quillmark"));
    return false;
  }
  return true;
}

void upperCaseInput(QLineEdit* edit) {
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
    const QString up = t.toUpper();
    if (up == t) return;
    const int pos = edit->cursorPosition();
    edit->setText(up);
    edit->setCursorPosition(pos);
  });
}

}  // namespace qm
