// The shared statement module: QryExec runs the statements windows assemble; three dictionary
// look-ups for pickers follow the DBA_/ALL_ switch.
#pragma once

#include <QObject>
#include <QStringList>

class QWidget;
class TOracleSession;
class TOracleQuery;

namespace qm {

class TDmMain : public QObject {
  Q_OBJECT
public:
  explicit TDmMain(TOracleSession* session, QObject* parent = nullptr);
  ~TDmMain() override;

  TOracleQuery* QryExec;
  TOracleQuery* QryObjeto;
  TOracleQuery* QryUser;
  TOracleQuery* QrySnapShot;

  // Turns the three look-ups to the DBA_ views when DBAVIEWS, else to the ALL_ views.
  void SwitchDictionaryViews(bool dbaViews);

  // What a failed generated statement does.
  enum ErrorMode {
    ShowMessage,               // a plain message box with the server's message
    ShowMessageAndStatement,   // ... then two line breaks and the statement
    Swallow,                   // nothing
    Raise,                     // the error propagates to the caller
  };
  // The convention for generated statements: QryExec is closed and cleared, gets LINES, asks
  // "This Command Will Executed " + line break + the statement when CONFIRM, and executes.
  // Returns true when it ran without error; false when declined or failed.
  bool RunGenerated(QWidget* parent, const QStringList& lines, bool confirm = true,
                    ErrorMode onError = ShowMessage);
  // The confirmation text for LINES.
  static QString ConfirmText(const QStringList& lines);
};

}  // namespace qm
