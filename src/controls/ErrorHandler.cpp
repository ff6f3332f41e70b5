#include "ErrorHandler.h"

#include <QApplication>
#include <stdexcept>

namespace qm {

void showErrorMessage(QWidget* parent, const QString& message) {
  const std::string text = message.toStdString();
  guarded(parent, [&] { throw std::runtime_error(text); });
}

void handleException(QWidget* parent, std::exception_ptr ptr) {
  if (!ptr) return;
  // A busy pointer set by the failed action must not outlive it.
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  try {
    guarded(parent, [&] { std::rethrow_exception(ptr); });
  } catch (...) {
    showErrorMessage(parent, QStringLiteral("Unknown error"));
  }
}

}  // namespace qm
