#include "Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>

namespace qm {

namespace {

class QtDialogs : public DialogHandler {
public:
  QMessageBox::StandardButton messageBox(QWidget* parent, QMessageBox::Icon icon,
                                         const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton) override {
    QMessageBox box(icon, title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    const int result = box.exec();
    const auto button = static_cast<QMessageBox::StandardButton>(result);
    // Escape on a Yes/No box has no escape button of its own: count it as No.
    if (!(buttons & button)) return QMessageBox::No;
    return button;
  }
  QString fileName(QWidget* parent, bool save, const QString& caption, const QString& dir,
                   const QString& filter) override {
    return save ? QFileDialog::getSaveFileName(parent, caption, dir, filter)
                : QFileDialog::getOpenFileName(parent, caption, dir, filter);
  }
  bool font(QWidget* parent, QFont& font) override {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent);
    if (ok) font = chosen;
    return ok;
  }
  bool text(QWidget* parent, const QString& title, const QString& label, QString& value,
            bool masked) override {
    bool ok = false;
    const QString answer = QInputDialog::getText(
        parent, title, label, masked ? QLineEdit::Password : QLineEdit::Normal, value, &ok);
    if (ok) value = answer;
    return ok;
  }
};

QtDialogs& qtDialogs() {
  static QtDialogs instance;
  return instance;
}

DialogHandler* current = nullptr;

}  // namespace

namespace Dialogs {

void setHandler(DialogHandler* h) { current = h; }

DialogHandler* handler() { return current ? current : &qtDialogs(); }

void message(QWidget* parent, const QString& text, const QString& title, QMessageBox::Icon icon) {
  handler()->messageBox(parent, icon, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool confirm(QWidget* parent, const QString& text, const QString& title, QMessageBox::Icon icon) {
  return handler()->messageBox(parent, icon, title, text, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::NoButton) == QMessageBox::Yes;
}

QMessageBox::StandardButton ask(QWidget* parent, const QString& text, const QString& title,
                                QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                QMessageBox::StandardButton defaultButton) {
  return handler()->messageBox(parent, icon, title, text, buttons, defaultButton);
}

QString openFile(QWidget* parent, const QString& caption, const QString& dir,
                 const QString& filter) {
  return handler()->fileName(parent, false, caption, dir, filter);
}

QString saveFile(QWidget* parent, const QString& caption, const QString& dir,
                 const QString& filter) {
  return handler()->fileName(parent, true, caption, dir, filter);
}

bool chooseFont(QWidget* parent, QFont& font) { return handler()->font(parent, font); }

bool inputText(QWidget* parent, const QString& title, const QString& label, QString& value,
               bool masked) {
  return handler()->text(parent, title, label, value, masked);
}

}  // namespace Dialogs

ScriptedDialogs::ScriptedDialogs() : previous_(current) { Dialogs::setHandler(this); }

ScriptedDialogs::~ScriptedDialogs() { Dialogs::setHandler(previous_); }

QStringList ScriptedDialogs::messages() const {
  QStringList out;
  for (const auto& s : shown)
    if (s.kind == QLatin1String("message")) out << s.text;
  return out;
}

QString ScriptedDialogs::lastMessage() const {
  const QStringList all = messages();
  return all.isEmpty() ? QString() : all.last();
}

QMessageBox::StandardButton ScriptedDialogs::messageBox(QWidget*, QMessageBox::Icon icon,
                                                        const QString& title, const QString& text,
                                                        QMessageBox::StandardButtons bs,
                                                        QMessageBox::StandardButton def) {
  shown.push_back({QStringLiteral("message"), icon, title, text, bs});
  if (!buttons.empty()) {
    const auto b = buttons.front();
    buttons.pop_front();
    return b;
  }
  if (def != QMessageBox::NoButton) return def;
  if (bs == QMessageBox::Ok) return QMessageBox::Ok;
  return (bs & QMessageBox::No) ? QMessageBox::No : QMessageBox::Cancel;
}

QString ScriptedDialogs::fileName(QWidget*, bool save, const QString& caption, const QString&,
                                  const QString&) {
  shown.push_back({QStringLiteral("file"), QMessageBox::NoIcon, caption,
                   save ? QStringLiteral("save") : QStringLiteral("open"), {}});
  if (files.empty()) return QString();
  const QString f = files.front();
  files.pop_front();
  return f;
}

bool ScriptedDialogs::font(QWidget*, QFont& f) {
  shown.push_back({QStringLiteral("font"), QMessageBox::NoIcon, QString(), f.family(), {}});
  if (fonts.empty()) return false;
  f = fonts.front();
  fonts.pop_front();
  return true;
}

bool ScriptedDialogs::text(QWidget*, const QString& title, const QString& label, QString& value,
                           bool) {
  shown.push_back({QStringLiteral("text"), QMessageBox::NoIcon, title, label, {}});
  if (texts.empty()) return false;
  const auto answer = texts.front();
  texts.pop_front();
  if (answer.first) value = answer.second;
  return answer.first;
}

}  // namespace qm
