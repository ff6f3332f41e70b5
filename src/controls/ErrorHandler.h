// The guard every event handler body runs in: Qt does not let an exception leave an event
// handler, so handlers wrap their body in qm::guard(this, [&] { ... }); an escaping exception
// goes to the application-wide handler (dbaccess/ErrorHandler.h: message box titled
// "Quillmark", error icon, full-stop rule) and the window stays open.
#pragma once

#include <QString>
#include <exception>
#include <utility>

#include "dbaccess/ErrorHandler.h"

class QWidget;

namespace qm {

// The handler's message box for a text of our own.
void showErrorMessage(QWidget* parent, const QString& message);

// Shows whatever exception PTR holds.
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
