#include "ErrorHandler.h"

#include "OracleError.h"

#include <controls/Dialogs.h>

#include <QGuiApplication>

namespace qm {

static ExceptionHandler& current() {
  static ExceptionHandler h;
  return h;
}

void setExceptionHandler(ExceptionHandler handler) { current() = std::move(handler); }

QString exceptionText(const std::exception& e) {
  if (auto* d = dynamic_cast<const EDatabaseError*>(&e)) return d->Message();
  return QString::fromUtf8(e.what());
}

QString withFullStop(const QString& message) {
  if (!message.isEmpty() && message.back() > QChar('.')) return message + '.';
  return message;
}

void reportException(QWidget* parent, const std::exception& e) {
  const QString text = exceptionText(e);
  if (current()) {
    current()(parent, text);
    return;
  }
  QString title = QGuiApplication::applicationDisplayName();
  if (title.isEmpty()) title = QStringLiteral("Quillmark");
  Dialogs::message(parent, withFullStop(text), title, QMessageBox::Critical);
}

bool guarded(QWidget* parent, const std::function<void()>& f) {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    reportException(parent, e);
  }
  return false;
}

}  // namespace qm
