// The application-wide error handler and the guard every event handler body runs in.
// Qt does not let an exception leave an event handler, so handlers wrap their body in
// qm::guard(this, [&] { ... }); an escaping exception is shown and the window stays open.
#pragma once

#include <QString>
#include <exception>
#include <utility>

class QWidget;

namespace qm {

// Appends a full stop when the last character sorts above '.'.
QString withFullStop(const QString& message);

// Message box titled with the application title, error icon, OK.
void showErrorMessage(QWidget* parent, const QString& message);

// Shows whatever exception PTR holds (std::exception's what(), else a generic text).
void handleException(QWidget* parent, std::exception_ptr ptr);

// Runs BODY; an exception escaping it goes to the handler. Returns false when one did.
template <class F>
bool guard(QWidget* parent, F&& body) {
  try {
    std::forward<F>(body)();
    return true;
  } catch (...) {
    handleException(parent, std::current_exception());
    return false;
  }
}

}  // namespace qm
