// One connection of one user to one Oracle database.
#pragma once

#include <oci/oci.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <mutex>

struct OciApi;
class TOracleQuery;
class TOracleDataSet;

enum TConnectAs { caNormal, caSYSDBA, caSYSOPER };
enum TNullValue { nvUnAssigned, nvNull };
enum TConnectionState { ConnectionOk = 0, ConnectionLost = 1, ConnectionReestablished = 2 };

struct TSessionPreferences {
  bool UseOCI7 = false;
  bool ConvertCRLF = true;
  int IntegerPrecision = 0;
  int FloatPrecision = 0;
  bool ZeroDateIsNull = true;
};

// The logon text user[/password][@database] split at the first "/" and the first "@".
struct TLogonParts {
  QString user, password, database;
  bool hasSlash = false, hasAt = false;
  static TLogonParts split(const QString& text);
};

class TOracleSession : public QObject {
  Q_OBJECT
public:
  explicit TOracleSession(QObject* parent = nullptr);
  ~TOracleSession() override;

  QString LogonUsername() const { return username_; }
  void setLogonUsername(const QString& v) { username_ = v; }
  // Never logged, shown or stored by this class.
  QString LogonPassword() const { return password_; }
  void setLogonPassword(const QString& v) { password_ = v; }
  QString LogonDatabase() const { return database_; }
  void setLogonDatabase(const QString& v) { database_ = v; }
  TConnectAs ConnectAs() const { return connectAs_; }
  void setConnectAs(TConnectAs v) { connectAs_ = v; }
  // User, password, database and role of OTHER, for a second session of the same account.
  void CopyLogonOf(const TOracleSession& other);

  bool Connected() const { return connected_; }
  void setConnected(bool v);  // false performs LogOff; true performs LogOn

  bool ThreadSafe() const { return threadSafe_; }
  void setThreadSafe(bool v) { threadSafe_ = v; }
  bool RollbackOnDisconnect() const { return rollbackOnDisconnect_; }
  void setRollbackOnDisconnect(bool v) { rollbackOnDisconnect_ = v; }
  bool AutoCommit() const { return autoCommit_; }
  void setAutoCommit(bool v) { autoCommit_ = v; }
  TNullValue NullValue() const { return nullValue_; }
  void setNullValue(TNullValue v) { nullValue_ = v; }
  // Show the busy pointer during LogOn, LogOff, CheckConnection and ChangePassword.
  bool BusyCursor() const { return busyCursor_; }
  void setBusyCursor(bool v) { busyCursor_ = v; }

  TSessionPreferences Preferences;

  // Operations; Oracle errors raise EOracleError.
  void LogOn();
  void LogOff();
  void Commit();
  void Rollback();
  int CheckConnection(bool reconnect);  // a TConnectionState
  bool InTransaction();
  void Break();
  void ChangePassword(const QString& newPassword);

  // The warning of the last logon (ORA-28002), empty when none. Taking it clears it.
  QString PendingWarning() const { return pendingWarning_; }
  QString TakePendingWarning();
  // The server's version banner read at logon.
  QString ServerVersionText() const { return serverVersion_; }
  // Counts the DDL statements run by every session of this program, so that names read from
  // the dictionary before one are known to be stale.
  static int DdlGeneration();
  static void NoteDdl();
  // TEXT (as sent) changes what the dictionary holds: CREATE, ALTER (not SESSION or SYSTEM),
  // DROP, RENAME, GRANT or REVOKE.
  static bool IsDdl(const QString& text);

  // Statement objects and result sets pointing at this session.
  const QVector<TOracleQuery*>& Queries() const { return queries_; }
  const QVector<TOracleDataSet*>& DataSets() const { return dataSets_; }

  // For the statement layer.
  const OciApi& api() const;
  OCIEnv* env() const { return env_; }
  OCIError* err() const { return err_; }
  OCISvcCtx* svc() const { return svc_; }
  // Raises EOracleError for a failed call (OCI_ERROR or OCI_INVALID_HANDLE); other results pass.
  void check(sword status, OCIError* err = nullptr) const;
  // Code and text of the last error on the error handle.
  static void errorText(const OciApi& api, OCIError* err, int& code, QString& text);

signals:
  void AfterLogOn(TOracleSession* session);
  void BeforeLogOff(TOracleSession* session);

private:
  friend class TOracleQuery;
  friend class TOracleDataSet;
  void registerQuery(TOracleQuery* q);
  void unregisterQuery(TOracleQuery* q);
  void registerDataSet(TOracleDataSet* d);
  void unregisterDataSet(TOracleDataSet* d);

  void normaliseLogon();
  void attach();
  void freeHandles();

  QString username_, password_, database_;
  TConnectAs connectAs_ = caNormal;
  bool connected_ = false;
  bool threadSafe_ = false;
  bool rollbackOnDisconnect_ = false;
  bool autoCommit_ = false;
  TNullValue nullValue_ = nvUnAssigned;
  bool busyCursor_ = true;
  QString pendingWarning_;
  QString serverVersion_;

  const OciApi* api_ = nullptr;
  OCIEnv* env_ = nullptr;
  OCIError* err_ = nullptr;
  OCIServer* srv_ = nullptr;
  OCISvcCtx* svc_ = nullptr;
  OCISession* usr_ = nullptr;
  bool attached_ = false;
  bool sessionBegun_ = false;

  QVector<TOracleQuery*> queries_;
  QVector<TOracleDataSet*> dataSets_;
};
