// The one seam through which message boxes, confirmations and file, font and input dialogs are
// shown. Production code gets the real Qt dialogs; a test installs ScriptedDialogs to answer
// them and to read what was shown.
#pragma once

#include <QFont>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

class QWidget;

namespace qm {

class DialogHandler {
public:
  virtual ~DialogHandler() = default;
  virtual QMessageBox::StandardButton messageBox(QWidget* parent, QMessageBox::Icon icon,
                                                 const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton) = 0;
  // Empty result means cancelled.
  virtual QString fileName(QWidget* parent, bool save, const QString& caption,
                           const QString& dir, const QString& filter) = 0;
  virtual bool font(QWidget* parent, QFont& font) = 0;
  virtual bool text(QWidget* parent, const QString& title, const QString& label, QString& value,
                    bool masked) = 0;
};

namespace Dialogs {

// nullptr restores the real dialogs. The handler is not owned.
void setHandler(DialogHandler* handler);
DialogHandler* handler();

// A plain message box with an OK button.
void message(QWidget* parent, const QString& text, const QString& title,
             QMessageBox::Icon icon = QMessageBox::NoIcon);
// A Yes/No question: true only when the answer is Yes (Escape or closing the box is No).
bool confirm(QWidget* parent, const QString& text, const QString& title,
             QMessageBox::Icon icon = QMessageBox::Question);
QMessageBox::StandardButton ask(QWidget* parent, const QString& text, const QString& title,
                                QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QString openFile(QWidget* parent, const QString& caption, const QString& dir = QString(),
                 const QString& filter = QString());
QString saveFile(QWidget* parent, const QString& caption, const QString& dir = QString(),
                 const QString& filter = QString());
bool chooseFont(QWidget* parent, QFont& font);
bool inputText(QWidget* parent, const QString& title, const QString& label, QString& value,
               bool masked = false);

}  // namespace Dialogs

// Test double: records every dialog and answers from queues. When a queue is empty a message
// box answers its default button (No for a Yes/No question without one), file dialogs and
// input answer "cancelled".
class ScriptedDialogs : public DialogHandler {
public:
  struct Shown {
    QString kind;  // "message", "file", "font", "text"
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
  };

  ScriptedDialogs();   // installs itself
  ~ScriptedDialogs() override;  // restores the previous handler

  std::deque<QMessageBox::StandardButton> buttons;
  std::deque<QString> files;
  std::deque<QFont> fonts;
  std::deque<std::pair<bool, QString>> texts;
  std::vector<Shown> shown;

  // Messages (message boxes only) in the order shown.
  QStringList messages() const;
  QString lastMessage() const;

  QMessageBox::StandardButton messageBox(QWidget* parent, QMessageBox::Icon icon,
                                         const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton) override;
  QString fileName(QWidget* parent, bool save, const QString& caption, const QString& dir,
                   const QString& filter) override;
  bool font(QWidget* parent, QFont& font) override;
  bool text(QWidget* parent, const QString& title, const QString& label, QString& value,
            bool masked) override;

private:
  DialogHandler* previous_;
};

}  // namespace qm
