#include "OracleSession.h"

#include "BusyCursor.h"
#include "OciLibrary.h"
#include "OracleDataSet.h"
#include "OracleError.h"
#include "OracleQuery.h"
#include "SqlText.h"

#include <sys/resource.h>

#include <atomic>
#include <mutex>

#include <QByteArray>

TLogonParts TLogonParts::split(const QString& text) {
  TLogonParts p;
  const int slash = text.indexOf('/');
  const int at = text.indexOf('@');
  p.hasSlash = slash >= 0;
  p.hasAt = at >= 0;
  if (p.hasSlash && (!p.hasAt || slash < at)) {
    p.user = text.left(slash);
    p.password = p.hasAt ? text.mid(slash + 1, at - slash - 1) : text.mid(slash + 1);
  } else {
    p.user = p.hasAt ? text.left(at) : text;
    p.hasSlash = false;
  }
  if (p.hasAt) p.database = text.mid(at + 1);
  return p;
}

TOracleSession::TOracleSession(QObject* parent) : QObject(parent) {}

namespace {

// A core dump of the program would hold the passwords of its open sessions: none is written
// while a session is open. The limit the program had comes back when the last one closes.
struct CoreDumps {
  std::mutex lock;
  int open = 0;
  rlimit saved{};
  bool savedValid = false;
};

CoreDumps& coreDumps() {
  static CoreDumps c;
  return c;
}

void sessionOpened() {
  CoreDumps& c = coreDumps();
  std::lock_guard<std::mutex> g(c.lock);
  if (c.open++ > 0) return;
  c.savedValid = ::getrlimit(RLIMIT_CORE, &c.saved) == 0;
  rlimit none = c.saved;
  none.rlim_cur = 0;
  if (c.savedValid) ::setrlimit(RLIMIT_CORE, &none);
}

void sessionClosed() {
  CoreDumps& c = coreDumps();
  std::lock_guard<std::mutex> g(c.lock);
  if (c.open == 0 || --c.open > 0) return;
  if (c.savedValid) ::setrlimit(RLIMIT_CORE, &c.saved);
}

}  // namespace

TOracleSession::~TOracleSession() {
  try {
    LogOff();
  } catch (...) {
  }
  freeHandles();
  const auto queries = queries_;
  for (TOracleQuery* q : queries) q->setSession(nullptr);
  const auto sets = dataSets_;
  for (TOracleDataSet* d : sets) d->setSession(nullptr);
}

const OciApi& TOracleSession::api() const {
  if (!api_) throw EDatabaseError("Not logged on");
  return *api_;
}

void TOracleSession::errorText(const OciApi& api, OCIError* err, int& code, QString& text) {
  QByteArray buf(3072, '\0');
  sb4 c = 0;
  if (!err || api.OCIErrorGet(err, 1, nullptr, &c, reinterpret_cast<OraText*>(buf.data()),
                              buf.size(), OCI_HTYPE_ERROR) == OCI_INVALID_HANDLE) {
    code = 0;
    text = "Invalid OCI handle";
    return;
  }
  buf[buf.size() - 1] = '\0';
  code = c;
  text = QString::fromUtf8(buf.constData());
}

void TOracleSession::check(sword status, OCIError* err) const {
  if (status == OCI_SUCCESS || status == OCI_SUCCESS_WITH_INFO || status == OCI_NO_DATA) return;
  if (status == OCI_INVALID_HANDLE) throw EOracleError(0, "Invalid OCI handle");
  int code = 0;
  QString text;
  errorText(*api_, err ? err : err_, code, text);
  throw EOracleError(code, text);
}

void TOracleSession::CopyLogonOf(const TOracleSession& other) {
  username_ = other.username_;
  password_ = other.password_;
  database_ = other.database_;
  connectAs_ = other.connectAs_;
}

void TOracleSession::setConnected(bool v) {
  if (v && !connected_) LogOn();
  else if (!v) LogOff();
}

QString TOracleSession::TakePendingWarning() {
  QString w = pendingWarning_;
  pendingWarning_.clear();
  return w;
}

void TOracleSession::normaliseLogon() {
  // Only the user-name field is split, and only when it holds "/" or "@"; a password or
  // alias typed in its own field is used as typed.
  if (!username_.contains('/') && !username_.contains('@')) return;
  const TLogonParts p = TLogonParts::split(username_);
  username_ = p.user;
  if (p.hasSlash) password_ = p.password;
  if (p.hasAt) database_ = p.database;
}

void TOracleSession::attach() {
  const OciApi& a = *api_;
  sword rc;
  if (a.OCIEnvCreate) {
    rc = a.OCIEnvCreate(&env_, threadSafe_ ? OCI_THREADED : OCI_DEFAULT, nullptr, nullptr,
                        nullptr, nullptr, 0, nullptr);
  } else {
    static sword init = a.OCIInitialize(OCI_THREADED, nullptr, nullptr, nullptr, nullptr);
    rc = init == OCI_SUCCESS ? a.OCIEnvInit(&env_, OCI_DEFAULT, 0, nullptr) : init;
  }
  if (rc != OCI_SUCCESS || !env_) {
    env_ = nullptr;
    throw EOracleInitError("SQL*Net not properly installed",
                           {"Using: " + a.path, "OCIEnvCreate returned " + QString::number(rc)});
  }
  a.OCIHandleAlloc(env_, reinterpret_cast<void**>(&err_), OCI_HTYPE_ERROR, 0, nullptr);
  a.OCIHandleAlloc(env_, reinterpret_cast<void**>(&svc_), OCI_HTYPE_SVCCTX, 0, nullptr);
  a.OCIHandleAlloc(env_, reinterpret_cast<void**>(&srv_), OCI_HTYPE_SERVER, 0, nullptr);
  a.OCIHandleAlloc(env_, reinterpret_cast<void**>(&usr_), OCI_HTYPE_SESSION, 0, nullptr);
  const QByteArray db = database_.toUtf8();
  check(a.OCIServerAttach(srv_, err_, reinterpret_cast<const OraText*>(db.constData()),
                          db.size(), OCI_DEFAULT));
  attached_ = true;
  check(a.OCIAttrSet(svc_, OCI_HTYPE_SVCCTX, srv_, 0, OCI_ATTR_SERVER, err_));
}

void TOracleSession::freeHandles() {
  if (!api_) return;
  const OciApi& a = *api_;
  if (sessionBegun_) {
    a.OCISessionEnd(svc_, err_, usr_, OCI_DEFAULT);
    sessionBegun_ = false;
  }
  if (attached_) {
    a.OCIServerDetach(srv_, err_, OCI_DEFAULT);
    attached_ = false;
  }
  if (usr_) a.OCIHandleFree(usr_, OCI_HTYPE_SESSION);
  if (srv_) a.OCIHandleFree(srv_, OCI_HTYPE_SERVER);
  if (svc_) a.OCIHandleFree(svc_, OCI_HTYPE_SVCCTX);
  if (err_) a.OCIHandleFree(err_, OCI_HTYPE_ERROR);
  if (env_) a.OCIHandleFree(env_, OCI_HTYPE_ENV);
  usr_ = nullptr;
  srv_ = nullptr;
  svc_ = nullptr;
  err_ = nullptr;
  env_ = nullptr;
}

void TOracleSession::LogOn() {
  api_ = &OciLibrary::api();
  if (connected_) LogOff();
  ::BusyCursor busy(busyCursor_);
  freeHandles();
  normaliseLogon();
  pendingWarning_.clear();
  const OciApi& a = *api_;
  try {
    attach();
    ub4 cred = OCI_CRED_EXT;
    if (!username_.isEmpty() || !password_.isEmpty()) {
      const QByteArray u = username_.toUtf8();
      const QByteArray p = password_.toUtf8();
      check(a.OCIAttrSet(usr_, OCI_HTYPE_SESSION, const_cast<char*>(u.constData()), u.size(),
                         OCI_ATTR_USERNAME, err_));
      check(a.OCIAttrSet(usr_, OCI_HTYPE_SESSION, const_cast<char*>(p.constData()), p.size(),
                         OCI_ATTR_PASSWORD, err_));
      cred = OCI_CRED_RDBMS;
    }
    const ub4 mode = connectAs_ == caSYSDBA ? OCI_SYSDBA
                     : connectAs_ == caSYSOPER ? OCI_SYSOPER : OCI_DEFAULT;
    const sword rc = a.OCISessionBegin(svc_, err_, usr_, cred, mode);
    if (rc == OCI_SUCCESS_WITH_INFO) {
      int code = 0;
      QString text;
      errorText(a, err_, code, text);
      if (code == 28002) pendingWarning_ = EOracleError::normalise(text);
    } else if (rc != OCI_SUCCESS) {
      int code = 0;
      QString text;
      errorText(a, err_, code, text);
      if (code != 28002) throw EOracleError(code, text);
      pendingWarning_ = EOracleError::normalise(text);
    }
    sessionBegun_ = true;
    check(a.OCIAttrSet(svc_, OCI_HTYPE_SVCCTX, usr_, 0, OCI_ATTR_SESSION, err_));
    QByteArray version(501, '\0');
    if (a.OCIServerVersion(svc_, err_, reinterpret_cast<OraText*>(version.data()), 501,
                           OCI_HTYPE_SVCCTX) == OCI_SUCCESS) {
      version[500] = '\0';
      serverVersion_ = QString::fromUtf8(version.constData());
    } else {
      serverVersion_.clear();
    }
    // Servers older than Oracle 8 are served with the OCI 8 call set as well.
  } catch (...) {
    freeHandles();
    throw;
  }
  connected_ = true;
  sessionOpened();
  emit AfterLogOn(this);
}

void TOracleSession::LogOff() {
  if (!connected_) {
    freeHandles();
    return;
  }
  ::BusyCursor busy(busyCursor_);
  emit BeforeLogOff(this);
  if (rollbackOnDisconnect_) {
    try {
      Rollback();
    } catch (...) {
    }
  }
  for (TOracleQuery* q : QVector<TOracleQuery*>(queries_)) {
    try {
      if (q->ThreadRunning()) q->BreakThread();  // its worker must not outlive the handles
      q->sessionGone();
    } catch (...) {
    }
  }
  for (TOracleDataSet* d : QVector<TOracleDataSet*>(dataSets_)) {
    try {
      d->sessionGone();
    } catch (...) {
    }
  }
  connected_ = false;
  sessionClosed();
  const OciApi& a = *api_;
  sword rc = OCI_SUCCESS;
  int code = 0;
  QString text;
  if (sessionBegun_) {
    rc = a.OCISessionEnd(svc_, err_, usr_, OCI_DEFAULT);
    if (rc == OCI_ERROR) errorText(a, err_, code, text);
    sessionBegun_ = false;
  }
  freeHandles();
  if (rc == OCI_ERROR) throw EOracleError(code, text);
}

void TOracleSession::Commit() {
  if (!connected_) return;
  check(api_->OCITransCommit(svc_, err_, OCI_DEFAULT));
}

void TOracleSession::Rollback() {
  if (!connected_) return;
  check(api_->OCITransRollback(svc_, err_, OCI_DEFAULT));
}

int TOracleSession::CheckConnection(bool reconnect) {
  ::BusyCursor busy(busyCursor_);
  try {
    TOracleQuery q;
    q.setSession(this);
    q.SQL() << "select 'x' from dual";
    q.Execute();
    return ConnectionOk;
  } catch (const EOracleError& e) {
    if (e.ErrorCode() == 1000) return ConnectionOk;
  }
  try {
    LogOff();
  } catch (...) {
  }
  if (!reconnect) return ConnectionLost;
  try {
    LogOn();
    return ConnectionReestablished;
  } catch (...) {
    return ConnectionLost;
  }
}

bool TOracleSession::InTransaction() {
  if (!connected_) return false;
  TOracleQuery q;
  q.setSession(this);
  q.SQL() << "begin :id := sys.dbms_transaction.local_transaction_id; end;";
  q.DeclareVariable("id", otString);
  q.Execute();
  return !q.GetVariable("id").toString().isEmpty();
}

void TOracleSession::Break() {
  if (!api_ || !svc_ || !env_) return;
  // A handle of its own: the running call owns the session's error handle.
  OCIError* e = nullptr;
  api_->OCIHandleAlloc(env_, reinterpret_cast<void**>(&e), OCI_HTYPE_ERROR, 0, nullptr);
  api_->OCIBreak(svc_, e);
  if (e) api_->OCIHandleFree(e, OCI_HTYPE_ERROR);
}

void TOracleSession::ChangePassword(const QString& newPassword) {
  api_ = &OciLibrary::api();
  ::BusyCursor busy(busyCursor_);
  const OciApi& a = *api_;
  if (!a.OCIPasswordChange) {
    // Without the OCI 8 call: the statement form.
    TOracleQuery q;
    q.setSession(this);
    if (newPassword.contains('"') || newPassword.contains('\n') || newPassword.contains('\r'))
      throw EDatabaseError("A password cannot hold a double quote or a line break");
    q.SQL() << "alter user " + qm::QuoteName(username_.toUpper()) + " identified by \"" +
                   newPassword + "\"";
    q.Execute();
    password_ = newPassword;
    return;
  }
  if (!connected_) {
    freeHandles();
    normaliseLogon();
    try {
      attach();
      check(a.OCIAttrSet(svc_, OCI_HTYPE_SVCCTX, usr_, 0, OCI_ATTR_SESSION, err_));
    } catch (...) {
      freeHandles();
      throw;
    }
  }
  const QByteArray u = username_.toUtf8(), o = password_.toUtf8(), n = newPassword.toUtf8();
  const sword rc = a.OCIPasswordChange(
      svc_, err_, reinterpret_cast<const OraText*>(u.constData()), u.size(),
      reinterpret_cast<const OraText*>(o.constData()), o.size(),
      reinterpret_cast<const OraText*>(n.constData()), n.size(),
      connected_ ? OCI_DEFAULT : OCI_AUTH);
  if (!connected_) {
    // The handles made for the change are not a logon of ours; LogOn starts afresh.
    int code = 0;
    QString text;
    if (rc == OCI_ERROR) errorText(a, err_, code, text);
    sessionBegun_ = rc == OCI_SUCCESS || rc == OCI_SUCCESS_WITH_INFO;
    freeHandles();
    if (rc == OCI_ERROR) throw EOracleError(code, text);
    if (rc == OCI_INVALID_HANDLE) throw EOracleError(0, "Invalid OCI handle");
  } else {
    check(rc);
  }
  password_ = newPassword;
}

void TOracleSession::registerQuery(TOracleQuery* q) {
  if (!queries_.contains(q)) queries_.append(q);
}
void TOracleSession::unregisterQuery(TOracleQuery* q) { queries_.removeAll(q); }
void TOracleSession::registerDataSet(TOracleDataSet* d) {
  if (!dataSets_.contains(d)) dataSets_.append(d);
}
void TOracleSession::unregisterDataSet(TOracleDataSet* d) { dataSets_.removeAll(d); }

namespace {
std::atomic<int> ddlGeneration{0};
}

int TOracleSession::DdlGeneration() { return ddlGeneration.load(); }
void TOracleSession::NoteDdl() { ddlGeneration.fetch_add(1); }

bool TOracleSession::IsDdl(const QString& text) {
  // The first two words, past blanks and comments.
  QStringList words;
  int i = 0;
  const int n = text.size();
  while (i < n && words.size() < 2) {
    const QChar c = text[i];
    if (c.isSpace()) { ++i; continue; }
    if (c == '-' && i + 1 < n && text[i + 1] == '-') {
      while (i < n && text[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const int end = text.indexOf(QLatin1String("*/"), i + 2);
      i = end < 0 ? n : end + 2;
      continue;
    }
    int j = i;
    while (j < n && (text[j].isLetterOrNumber() || text[j] == '_')) ++j;
    if (j == i) break;
    words << text.mid(i, j - i).toUpper();
    i = j;
  }
  if (words.isEmpty()) return false;
  const QString& w = words[0];
  if (w == "ALTER") return words.size() < 2 || (words[1] != "SESSION" && words[1] != "SYSTEM");
  return w == "CREATE" || w == "DROP" || w == "RENAME" || w == "GRANT" || w == "REVOKE";
}
