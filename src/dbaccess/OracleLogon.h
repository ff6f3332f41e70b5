// The logon dialog component, its dialog, and the logon history.
//
// The history lives in a per-user settings file readable only by its owner: the settings
// key "Software\Corvenna\Quillmark" maps to a per-user INI file (see SettingsStore),
// values "Logon0".."Logon5".
#pragma once

#include "OracleSession.h"
#include "SettingsStore.h"

#include <QDialog>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;
class QSettings;

// HistoryScramble and its inverse.
QString HistoryScramble(const QString& text);
QString HistoryScramble(const QString& text, int key);  // key 2000..2999
QString HistoryUnscramble(const QString& scrambled);


// The net service names of tnsnames.ora (sorted, without duplicates, letter case ignored).
// PROBLEMS gets the includes that were not followed (loops, files that cannot be read).
QStringList ReadTnsNames(const QString& file, QStringList* problems = nullptr);
QString TnsNamesFile();          // TNS_ADMIN, else $ORACLE_HOME/network/admin, + "/tnsnames.ora"
QStringList AliasList();         // built once per process
void ResetAliasListForTests();

struct THistoryItem {
  QString user, password, database;
  bool fixed = false;
  QString display() const;  // user[@database]
  bool sameLogon(const THistoryItem& other) const;
};

class THistoryItems {
public:
  QVector<THistoryItem> items;
  // Loads PREFIX + "0", PREFIX + "1", .. until a value is missing or unscrambles to empty.
  // At most MAX entries (all when MAX <= 0).
  void load(QSettings& store, const QString& prefix, bool withPassword, int max = 6);
  // Deletes the old values and writes the non-fixed entries from index 0. Passwords are
  // never written.
  void save(QSettings& store, const QString& prefix) const;
  void record(const QString& user, const QString& password, const QString& database,
              bool withPassword, int historySize);
  static THistoryItems& instance();
};

enum TLogonOption { ldAuto = 1, ldDatabase = 2, ldDatabaseList = 4, ldLogonHistory = 8, ldConnectAs = 16 };

// The dialog itself: texts of the logon and of the change-password mode.
class TLogOnForm : public QDialog {
  Q_OBJECT
public:
  enum Mode { LogonMode, ChangePasswordMode };
  TLogOnForm(Mode mode, int options, const QString& caption, QWidget* parent = nullptr);

  static const QStringList& Texts();  // the 16 texts

  QGroupBox* group = nullptr;
  QLabel* UsernameLabel = nullptr;
  QLineEdit* UsernameEdit = nullptr;
  QLabel* PasswordLabel = nullptr;
  QLineEdit* PasswordEdit = nullptr;
  QToolButton* HistoryBtn = nullptr;
  QWidget* DBPanel = nullptr;
  QLabel* DatabaseLabel = nullptr;
  QLineEdit* DatabaseEdit = nullptr;
  QComboBox* AliasList = nullptr;
  QWidget* CAPanel = nullptr;
  QLabel* ConnectAsLabel = nullptr;
  QComboBox* ConnectAsList = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QMenu* HistoryPopup = nullptr;

  QString database() const;
  void setDatabase(const QString& db);
  void fillHistory(const THistoryItems& history, bool withPassword);

protected:
  void showEvent(QShowEvent* e) override;

private:
  int options_;
};

// Shows a TLogOnForm (modal) and answers the result; tests replace it to answer the dialog.
class LogonDialogRunner {
public:
  virtual ~LogonDialogRunner() = default;
  virtual bool run(TLogOnForm& form) = 0;  // true on OK
  static void setRunner(LogonDialogRunner* runner);  // nullptr: exec() the dialog
  static LogonDialogRunner* runner();
};

class TOracleLogon : public QObject {
  Q_OBJECT
public:
  explicit TOracleLogon(QObject* parent = nullptr);

  TOracleSession* Session = nullptr;
  int Retries = 2;
  int Options = ldAuto | ldDatabase;
  int AliasDropDownCount = 8;
  QString HistoryRegSection;
  QString HistoryIniFile;
  int HistorySize = 6;
  bool HistoryWithPassword = false;
  QString Caption;
  QWidget* ParentWidget = nullptr;

  // Shows the dialog and logs the session on; true when the user confirmed at least once.
  bool Execute();
  // Logs Session on with the user, password and database it holds, without the dialog: the
  // expiry warning and an expired password are handled as the dialog handles them, and the
  // logon is kept in the history. Errors propagate.
  void LogOnDirect();
  // The change-password dialog on Session; true when the password was changed.
  bool ChangePasswordDialog();

private:
  std::unique_ptr<QSettings> historyStore() const;
};
