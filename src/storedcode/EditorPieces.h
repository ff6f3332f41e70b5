// Pieces the stored-code editors share: the caret strip under an editor, the find and replace
// dialogs, and the Show Errors protocol (errors dialog, then the caret on the first error).
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qm {
class SqlEditor;
}

namespace qm::storedcode {

// "offset:", "line:", "col:" of an editor's caret and a status text.
class StatusStrip : public QWidget {
  Q_OBJECT
public:
  StatusStrip(QWidget* parent, SqlEditor* editor);
  QLabel* LblOffset;
  QLabel* LblLine;
  QLabel* LblCol;
  QLabel* LblStatusText;
  // While frozen (a source is loading) caret moves are not shown.
  bool frozen = false;
  void setStatusText(const QString& text);
  QString statusText() const;
  void showCaret();

private:
  SqlEditor* editor_;
};

// The find dialog: stays open beside the editor; each "Find Next" searches from the caret.
class TFindDialog : public QDialog {
  Q_OBJECT
public:
  TFindDialog(QWidget* parent, SqlEditor* editor);
  QLineEdit* EditFind;
  QCheckBox* CbMatchCase;
  QRadioButton* RbUp;
  QRadioButton* RbDown;
  QPushButton* BtnFindNext;
  void FindNext();

private:
  SqlEditor* editor_;
};

// The replace dialog: "Replace" replaces the first occurrence in the whole text, "Replace All"
// every occurrence in one pass (one undo step).
class TReplaceDialog : public QDialog {
  Q_OBJECT
public:
  TReplaceDialog(QWidget* parent, SqlEditor* editor);
  QLineEdit* EditFind;
  QLineEdit* EditReplace;
  QCheckBox* CbMatchCase;
  QPushButton* BtnReplace;
  QPushButton* BtnReplaceAll;
  void Replace();
  void ReplaceAll();

private:
  bool missing();
  SqlEditor* editor_;
};

// Selects the editor line of an error (LINE and POSITION from 1, clamped to the text) from its
// column to the line's end, scrolls it into view and focuses the editor.
void PlaceCaretAtError(SqlEditor* editor, int line, int position);

// Show Errors for the object OWNER.NAME whose editor shows the text of OWNTYPE ("PACKAGE BODY",
// "TRIGGER"...): the errors dialog when there are errors, then the caret on the first error of
// OWNTYPE. Without errors NOERRORS is shown when given. Returns whether there were errors.
bool ShowErrors(QWidget* parent, SqlEditor* editor, const QString& owner, const QString& name,
                const QString& ownType, const QString& noErrors);

// Opens a find / replace dialog of EDITOR, made once and kept in SLOT.
void OpenFind(QWidget* parent, SqlEditor* editor, QPointer<TFindDialog>& slot);
void OpenReplace(QWidget* parent, SqlEditor* editor, QPointer<TReplaceDialog>& slot);

// The editor's text written to FILE, one line per editor line; false when it cannot be written
// (the reason in ERROR).
bool WriteLines(const QString& file, const QStringList& lines, QString& error);

}  // namespace qm::storedcode
