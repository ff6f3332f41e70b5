// Where an exception that escapes an event handler of this layer's widgets goes. The default
// shows it in a message box titled with the application name ("Quillmark") with an error icon (a full stop appended when
// the text's last character sorts above it); the main frame may install its own handler.
#pragma once

#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace qm {
using ExceptionHandler = std::function<void(QWidget* parent, const QString& message)>;
void setExceptionHandler(ExceptionHandler handler);  // empty restores the default
void reportException(QWidget* parent, const std::exception& e);
QString exceptionText(const std::exception& e);  // the message of our errors, what() otherwise
// Appends a full stop when the last character sorts above '.'.
QString withFullStop(const QString& message);
// Runs f and hands any exception to the handler; returns false when one was raised.
bool guarded(QWidget* parent, const std::function<void()>& f);
}  // namespace qm
