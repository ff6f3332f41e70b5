// Exceptions of the data-access layer.
#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

// A plain error of the layer itself ("Not logged on", "Field X does not exist", ...).
class EDatabaseError : public std::runtime_error {
public:
  explicit EDatabaseError(const QString& message);
  const QString& Message() const { return message_; }

private:
  QString message_;
};

// An error reported by the Oracle server or the client library: the library's text
// ("ORA-nnnnn: ..."), trailing CR/LF stripped and cut to 1023 characters.
class EOracleError : public EDatabaseError {
public:
  EOracleError(int code, const QString& message);
  int ErrorCode() const { return code_; }

  // The text as it is kept: trailing line breaks stripped, at most 1023 characters.
  static QString normalise(const QString& raw);

private:
  int code_;
};

// The client library could not be found, loaded or initialised. The message is
// "Initialization error", a line break, the reason, an empty line and the search log.
class EOracleInitError : public EDatabaseError {
public:
  EOracleInitError(const QString& reason, const QStringList& log);
  const QString& Reason() const { return reason_; }

private:
  QString reason_;
};
