#include "ErrorHandler.h"

#include <QApplication>
#include <QGuiApplication>
#include <stdexcept>

#include "Dialogs.h"

namespace qm {

QString withFullStop(const QString& message) {
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
  return message;
}

void showErrorMessage(QWidget* parent, const QString& message) {
  QString title = QGuiApplication::applicationDisplayName();
  if (title.isEmpty()) title = QStringLiteral("Quillmark");
  Dialogs::message(parent, withFullStop(message), title, QMessageBox::Critical);
}

void handleException(QWidget* parent, std::exception_ptr ptr) {
  if (!ptr) return;
  // A busy pointer set by the failed action must not outlive it.
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  try {
    std::rethrow_exception(ptr);
  } catch (const std::exception& e) {
    showErrorMessage(parent, QString::fromUtf8(e.what()));
  } catch (...) {
    showErrorMessage(parent, QStringLiteral("Unknown error"));
  }
}

}  // namespace qm
