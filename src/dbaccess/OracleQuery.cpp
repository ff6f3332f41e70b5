#include "OracleQuery.h"

#include "BusyCursor.h"
#include "ErrorHandler.h"
#include "OciLibrary.h"
#include "OracleError.h"
#include "OracleSession.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kNumberWidth = 64;

// The server's text of a number of at most 15 digits: no exponent, no leading zero before the
// point, no trailing zeros (".05", "-1234.5").
QString decimalText(double d) {
  if (d == 0) return QStringLiteral("0");
  if (d == std::trunc(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(d));
  char* e = std::strchr(buf, 'e');
  const int exp = std::atoi(e + 1);
  std::string digits;
  for (char* q = buf; q < e; ++q)
    if (*q != '.') digits += *q;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out;
  if (exp < 0) {
    out = "." + std::string(size_t(-exp - 1), '0') + digits;
  } else if (size_t(exp) + 1 >= digits.size()) {
    out = digits + std::string(size_t(exp) + 1 - digits.size(), '0');
  } else {
    out = digits.substr(0, size_t(exp) + 1) + "." + digits.substr(size_t(exp) + 1);
  }
  if (d < 0) out.insert(out.begin(), '-');
  return QString::fromLatin1(out.data(), int(out.size()));
}
constexpr int kLongWidth = 65535;
constexpr int kStringBind = 4001;

struct ColBuf {
  ub2 dty = SQLT_STR;
  int width = 0;
  QByteArray data;
  std::vector<sb2> ind;
  std::vector<ub2> len;
  std::vector<ub2> rcode;
  OCIDefine* def = nullptr;
  // LOB columns: one locator per batch row, and the value each row read through it.
  std::vector<OCILobLocator*> locs;
  std::vector<QByteArray> lobValues;
};

struct VarBuf {
  QByteArray data;
  sb2 ind = -1;
  ub2 alen = 0;
  bool wide = false;  // longer than a ub2 length holds: bound by its buffer size alone
  OCIBind* bind = nullptr;
  OCIStmt* cursor = nullptr;  // a REF CURSOR variable's statement handle, until it is taken
};

const QDate kDayZero(1899, 12, 30);

double dayNumber(const QDateTime& dt) {
  const qint64 days = kDayZero.daysTo(dt.date());
  const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
  return days >= 0 ? days + frac : days - frac;
}

QDateTime fromDayNumber(double d) {
  const qint64 whole = static_cast<qint64>(d);
  const double frac = std::abs(d - whole);
  return QDateTime(kDayZero.addDays(whole), QTime(0, 0).addMSecs(qRound64(frac * 86400000.0)));
}

QByteArray encodeDate(const QDateTime& dt) {
  QByteArray b(7, '\0');
  const int y = dt.date().year();
  b[0] = char(y / 100 + 100);
  b[1] = char(y % 100 + 100);
  b[2] = char(dt.date().month());
  b[3] = char(dt.date().day());
  b[4] = char(dt.time().hour() + 1);
  b[5] = char(dt.time().minute() + 1);
  b[6] = char(dt.time().second() + 1);
  return b;
}

// The day, time and local zone offset of a 7-byte date; false when it is no valid date.
bool localDate(const unsigned char* p, QDate& day, QTime& time, int& offset) {
  const int year = (int(p[0]) - 100) * 100 + (int(p[1]) - 100);
  day = QDate(year, p[2], p[3]);
  time = QTime(p[4] - 1, p[5] - 1, p[6] - 1);
  if (!day.isValid() || !time.isValid()) return false;
  // Local time, with the zone offset looked up once per hour of a day: a local QDateTime
  // costs a time-zone computation each, which dominated fetching date columns.
  thread_local QHash<qint64, int> offsets;
  const qint64 key = day.toJulianDay() * 24 + time.hour();
  auto it = offsets.constFind(key);
  if (it == offsets.constEnd()) {
    if (offsets.size() > 4096) offsets.clear();
    const QDateTime local(day, QTime(time.hour(), 30), Qt::LocalTime);
    it = offsets.insert(key, local.offsetFromUtc());
  }
  offset = *it;
  return true;
}

QDateTime decodeDate(const unsigned char* p) {
  QDate day;
  QTime time;
  int offset = 0;
  if (!localDate(p, day, time, offset)) return QDateTime(day, time);
  return QDateTime(day, time, Qt::OffsetFromUTC, offset);
}

QString withCrLf(QString s) {
  if (!s.contains('\n')) return s;
  QString out;
  out.reserve(s.size() + 16);
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
    out += s[i];
  }
  return out;
}

bool isIdentChar(QChar c) {
  return c.isLetterOrNumber() || c == '_' || c == '$' || c == '#';
}

QString timeFormatWithoutZone() {
  QString f = QLocale().timeFormat(QLocale::LongFormat);
  f.remove('t');
  return f.trimmed();
}

}  // namespace

struct TOracleQuery::Buffers {
  std::vector<ColBuf> cols;
  std::vector<VarBuf> vars;
  OCIError* err = nullptr;
  OCIEnv* errEnv = nullptr;
  OCIEnv* locEnv = nullptr;  // environment of the LOB locators in cols
};

struct TOracleQuery::Worker {
  std::thread thread;
  std::mutex m;
  std::condition_variable cv;
  bool wake = false;
  std::atomic<bool> busy{false};
  std::atomic<bool> stop{false};
  std::atomic<bool> terminate{false};
  // The event the worker waits to have run on the main thread. The main thread runs it from a
  // queued call, or directly while it waits for the worker (BreakThread, destructor), so the
  // wait never depends on which posted events Qt delivers in a nested loop.
  std::mutex taskLock;
  std::condition_variable taskCv;
  std::function<void()> task;
  bool taskDone = true;
};

void TOracleQuery::runPendingEvent() {
  if (!worker_) return;
  Worker& w = *worker_;
  std::function<void()> t;
  {
    std::lock_guard<std::mutex> g(w.taskLock);
    t = std::move(w.task);
    w.task = nullptr;
  }
  if (!t) return;
  t();
  {
    std::lock_guard<std::mutex> g(w.taskLock);
    w.taskDone = true;
  }
  w.taskCv.notify_all();
}

void TOracleQuery::waitForIdle() {
  // A break that reaches the server before the call has begun there is lost with the call's
  // start: while a stop is asked for, it is sent again now and then until the worker is idle.
  auto lastBreak = std::chrono::steady_clock::now();
  while (worker_->busy) {
    if (worker_->stop && executing_ == 1 && session_ &&
        std::chrono::steady_clock::now() - lastBreak > std::chrono::milliseconds(200)) {
      session_->Break();
      lastBreak = std::chrono::steady_clock::now();
    }
    runPendingEvent();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::unique_lock<std::mutex> g(worker_->taskLock);
    worker_->taskCv.wait_for(g, std::chrono::milliseconds(1),
                             [this] { return worker_->task != nullptr; });
  }
}

TOracleQuery::TOracleQuery(QObject* parent) : QObject(parent), buf_(new Buffers) {}

TOracleQuery::~TOracleQuery() {
  if (worker_) {
    worker_->terminate = true;
    worker_->stop = true;
    if (executing_ == 1 && session_) session_->Break();
    {
      std::lock_guard<std::mutex> g(worker_->m);
      worker_->wake = true;
    }
    worker_->cv.notify_all();
    waitForIdle();
    worker_->thread.join();
  }
  try {
    freeStatement();
    freeCursorInputs();
  } catch (...) {
  }
  if (session_) session_->unregisterQuery(this);
}

void TOracleQuery::freeCursorInputs() {
  for (auto& in : cursorInputs_)
    if (in.second && session_ && session_->env()) session_->api().OCIHandleFree(in.second, OCI_HTYPE_STMT);
  cursorInputs_.clear();
}

void TOracleQuery::setSession(TOracleSession* session) {
  if (session == session_) return;
  if (ThreadRunning()) BreakThread();
  freeStatement();
  freeCursorInputs();
  if (session_) session_->unregisterQuery(this);
  session_ = session;
  if (session_) session_->registerQuery(this);
}

void TOracleQuery::setSQL(const QString& text) {
  QString t = text;
  t.replace("\r\n", "\n");
  sql_ = t.split('\n');
}

// ---- variables ----

QString TOracleQuery::NormaliseName(const QString& name) {
  const QString t = name.trimmed();
  return t.startsWith(':') ? t.toUpper() : ':' + t.toUpper();
}

int TOracleQuery::VariableIndex(const QString& name) const {
  const QString n = NormaliseName(name);
  for (int i = 0; i < variables_.size(); ++i)
    if (variables_[i].name == n) return i;
  return -1;
}

void TOracleQuery::DeclareVariable(const QString& name, int type) {
  if (name.trimmed().isEmpty() || name.trimmed() == ":")
    throw EDatabaseError("You cannot declare a variable with an empty name");
  switch (type) {
    case otSubst: case otInteger: case otFloat: case otString: case otLong: case otRowid:
    case otDate: case otLongRaw: case otChar: case otObject: case otReference: case otCLOB:
    case otBLOB: case otBFILE: case otCursor:
      break;
    default:
      throw EDatabaseError("Unsupported variable type");
  }
  TOracleVariable v;
  v.name = NormaliseName(name);
  v.type = type;
  const int i = VariableIndex(name);
  if (i >= 0) variables_[i] = v;
  else variables_.append(v);
  variablesChanged_ = true;
}

void TOracleQuery::SetVariable(const QString& name, const QVariant& value) {
  const int i = VariableIndex(name);
  if (i < 0) throw EDatabaseError("Variable " + NormaliseName(name) + " not declared");
  TOracleVariable& v = variables_[i];
  if (!value.isValid() || value.isNull() ||
      (value.typeId() == QMetaType::QString && value.toString().isEmpty())) {
    v.value = QVariant();
    return;
  }
  bool ok = true;
  switch (v.type) {
    case otInteger: {
      qint64 n = value.toLongLong(&ok);
      if (!ok) {
        const double d = value.toDouble(&ok);
        n = static_cast<qint64>(d);
      }
      if (!ok) throw EDatabaseError("Invalid integer value for variable " + v.name);
      v.value = n;
      break;
    }
    case otFloat: {
      double d = value.toDouble(&ok);
      if (!ok) d = value.toString().replace(',', '.').toDouble(&ok);
      if (!ok) throw EDatabaseError("Invalid float value for variable " + v.name);
      v.value = d;
      break;
    }
    case otDate: {
      QDateTime dt;
      if (value.typeId() == QMetaType::QDateTime) dt = value.toDateTime();
      else if (value.typeId() == QMetaType::QDate) dt = QDateTime(value.toDate(), QTime(0, 0));
      else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int ||
               value.typeId() == QMetaType::LongLong)
        dt = fromDayNumber(value.toDouble());
      else dt = ParseDate(value.toString());
      if (!dt.isValid()) throw EDatabaseError("Invalid date value for variable " + v.name);
      v.value = dt;
      break;
    }
    case otLongRaw:
    case otBLOB:
      v.value = value.toByteArray();
      break;
    default:
      if (value.typeId() == QMetaType::Double) v.value = FloatToString(value.toDouble());
      else if (value.typeId() == QMetaType::QDateTime) v.value = DateToString(value.toDateTime());
      else v.value = value.toString();
  }
}

QVariant TOracleQuery::GetVariable(const QString& name) const {
  const int i = VariableIndex(name);
  if (i < 0) throw EDatabaseError("Unknown variable: " + NormaliseName(name));
  return variables_[i].value;
}

void TOracleQuery::ClearVariables() {
  for (auto& v : variables_) v.value = QVariant();
}

void TOracleQuery::DeleteVariables() {
  variables_.clear();
  variablesChanged_ = true;
}

void TOracleQuery::Clear() {
  DeleteVariables();
  sql_.clear();
}

void TOracleQuery::copyVariablesFrom(const TOracleQuery& other) {
  variables_ = other.variables_;
  variablesChanged_ = true;
}

void TOracleQuery::setVariables(const QVector<TOracleVariable>& v) {
  variables_ = v;
  variablesChanged_ = true;
}

// ---- statement text ----

QString TOracleQuery::buildText() const {
  QString text = sql_.join("\r\n");
  bool anySubst = false;
  for (const auto& v : variables_) anySubst = anySubst || v.type == otSubst;
  if (anySubst) {
    // Find ":name" occurrences and replace them from the last to the first.
    QVector<QPair<int, int>> hits;  // position, variable index
    for (int i = 0; i < text.size(); ++i) {
      if (text[i] != ':') continue;
      int j = i + 1;
      while (j < text.size() && isIdentChar(text[j])) ++j;
      if (j == i + 1) continue;
      const QString name = ':' + text.mid(i + 1, j - i - 1).toUpper();
      for (int k = 0; k < variables_.size(); ++k)
        if (variables_[k].type == otSubst && variables_[k].name == name) hits.append({i, k});
      i = j - 1;
    }
    for (int h = hits.size() - 1; h >= 0; --h) {
      const auto& v = variables_[hits[h].second];
      text.replace(hits[h].first, v.name.size(), v.value.toString());
    }
  }
  text.remove('\r');
  if (text.isEmpty()) text = " ";
  return text;
}

// ---- execution ----

static bool reusableKind(int k) {
  return (k >= 3 && k <= 5) || k == 9 || (k >= 33 && k <= 35) || (k >= 54 && k <= 56);
}

void TOracleQuery::freeCursorBinds() {
  for (VarBuf& b : buf_->vars) {
    if (b.cursor && session_ && session_->env()) session_->api().OCIHandleFree(b.cursor, OCI_HTYPE_STMT);
    b.cursor = nullptr;
  }
}

// Locators belong to the environment: freed with it, or here while it lives.
void TOracleQuery::releaseLocators() {
  for (ColBuf& b : buf_->cols) {
    if (session_ && session_->env() && buf_->locEnv == session_->env() && session_->api().OCIDescriptorFree)
      for (OCILobLocator* l : b.locs)
        if (l) session_->api().OCIDescriptorFree(l, b.dty == SQLT_BFILEE ? OCI_DTYPE_FILE : OCI_DTYPE_LOB);
    b.locs.clear();
    b.lobValues.clear();
  }
}

// Reads every LOB of the batch through its locator: CLOB text, BLOB bytes. A BFILE stays
// unread (the grid shows its kind only).
void TOracleQuery::readLobs() {
  const OciApi& a = session_->api();
  for (ColBuf& b : buf_->cols) {
    if (b.locs.empty()) continue;
    b.lobValues.assign(b.locs.size(), QByteArray());
    if (b.dty == SQLT_BFILEE) continue;
    if (!a.OCILobGetLength || !a.OCILobRead) throw EDatabaseError("The client library cannot read LOBs");
    for (int r = 0; r < batchRows_; ++r) {
      if (b.ind[r] == -1) continue;
      ub4 len = 0;
      sword rc = a.OCILobGetLength(session_->svc(), buf_->err, b.locs[r], &len);
      if (rc != OCI_SUCCESS) failed(rc);
      QByteArray v(int(len), '\0');
      ub4 amount = len;
      if (len > 0) {
        rc = a.OCILobRead(session_->svc(), buf_->err, b.locs[r], &amount, 1, v.data(), len, nullptr, nullptr, 0,
                          SQLCS_IMPLICIT);
        if (rc != OCI_SUCCESS) failed(rc);
      }
      v.truncate(int(amount));
      b.lobValues[r] = v;
    }
  }
}

void TOracleQuery::freeStatement() {
  freeCursorBinds();
  releaseLocators();
  if (stmt_ && session_ && session_->env()) session_->api().OCIHandleFree(stmt_, OCI_HTYPE_STMT);
  stmt_ = nullptr;
  parsedText_.clear();
  if (buf_->err && session_ && buf_->errEnv == session_->env() && session_->env())
    session_->api().OCIHandleFree(buf_->err, OCI_HTYPE_ERROR);
  buf_->err = nullptr;
  buf_->errEnv = nullptr;
  buf_->cols.clear();
  buf_->vars.clear();
  columns_.clear();
  batchRows_ = batchPos_ = fetched_ = 0;
  eof_ = true;
  isQuery_ = false;
  described_ = false;
}

void TOracleQuery::sessionGone() {
  freeStatement();
  freeCursorInputs();
  rowsProcessed_ = 0;
}

void TOracleQuery::failed(sword status) {
  const OciApi& a = session_->api();
  int code = 0;
  QString text;
  if (status == OCI_INVALID_HANDLE) text = "Invalid OCI handle";
  else TOracleSession::errorText(a, buf_->err, code, text);
  ub2 offset = 0;
  if (stmt_) a.OCIAttrGet(stmt_, OCI_HTYPE_STMT, &offset, nullptr, OCI_ATTR_PARSE_ERROR_OFFSET,
                          buf_->err);
  ErrorPlace(sentText_, offset, errorLine_, errorPosition_);
  parsedText_.clear();
  throw EOracleError(code, text);
}

void TOracleQuery::ErrorPlace(const QString& sent, int offset, int& line, int& position) {
  // The offset counts bytes of the text as sent.
  const QByteArray bytes = sent.toUtf8();
  const QString before = QString::fromUtf8(bytes.left(qBound(0, offset, int(bytes.size()))));
  line = 1 + int(before.count('\n'));
  position = 1 + int(before.size() - (before.lastIndexOf('\n') + 1));
}

void TOracleQuery::ensureErrorHandle() {
  if (!buf_->err || buf_->errEnv != session_->env()) {
    buf_->err = nullptr;
    session_->api().OCIHandleAlloc(session_->env(), reinterpret_cast<void**>(&buf_->err),
                                   OCI_HTYPE_ERROR, 0, nullptr);
    buf_->errEnv = session_->env();
  }
}

void TOracleQuery::prepareIfNeeded(const QString& text) {
  const OciApi& a = session_->api();
  ensureErrorHandle();
  if (Optimize && stmt_ && text == parsedText_ && !variablesChanged_ && reusableKind(kind_))
    return;
  if (stmt_) a.OCIHandleFree(stmt_, OCI_HTYPE_STMT);
  stmt_ = nullptr;
  parsedText_.clear();
  a.OCIHandleAlloc(session_->env(), reinterpret_cast<void**>(&stmt_), OCI_HTYPE_STMT, 0, nullptr);
  const QByteArray t = text.toUtf8();
  sword rc = a.OCIStmtPrepare(stmt_, buf_->err, reinterpret_cast<const OraText*>(t.constData()),
                              t.size(), OCI_NTV_SYNTAX, OCI_DEFAULT);
  if (rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO) failed(rc);
  ub2 type = 0;
  a.OCIAttrGet(stmt_, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE, buf_->err);
  switch (type) {
    case OCI_STMT_SELECT: kind_ = skSelect; break;
    case OCI_STMT_UPDATE: kind_ = skUpdate; break;
    case OCI_STMT_DELETE: kind_ = skDelete; break;
    case OCI_STMT_INSERT: kind_ = skInsert; break;
    case OCI_STMT_BEGIN: case OCI_STMT_DECLARE: kind_ = skPLSQL; break;
    default: kind_ = skOther;
  }
  parsedText_ = text;
  variablesChanged_ = false;
}

void TOracleQuery::bindVariables() {
  const OciApi& a = session_->api();
  freeCursorBinds();
  buf_->vars.clear();
  buf_->vars.resize(variables_.size());
  for (int i = 0; i < variables_.size(); ++i) {
    const TOracleVariable& v = variables_[i];
    if (v.type == otSubst) continue;
    VarBuf& b = buf_->vars[i];
    ub2 dty = SQLT_STR;
    const bool null = !v.value.isValid();
    b.ind = null ? -1 : 0;
    switch (v.type) {
      case otInteger: {
        // Eight bytes: NUMBER(10) and wider values must not wrap.
        dty = SQLT_INT;
        b.data.resize(sizeof(qint64));
        const qint64 n = null ? 0 : v.value.toLongLong();
        std::memcpy(b.data.data(), &n, sizeof n);
        b.alen = sizeof(qint64);
        break;
      }
      case otFloat: {
        dty = SQLT_FLT;
        b.data.resize(sizeof(double));
        const double d = null ? 0.0 : v.value.toDouble();
        std::memcpy(b.data.data(), &d, sizeof d);
        b.alen = sizeof(double);
        break;
      }
      case otDate:
        dty = SQLT_DAT;
        b.data = null ? QByteArray(7, '\0') : encodeDate(v.value.toDateTime());
        b.alen = 7;
        break;
      case otLongRaw:
      case otBLOB: {
        dty = SQLT_LBI;
        b.data = v.value.toByteArray();
        if (b.data.size() > 65535) {
          b.wide = true;
        } else {
          b.alen = ub2(b.data.size());
          b.data.resize(qMax<int>(b.data.size(), kLongWidth));
        }
        break;
      }
      default: {
        const QByteArray s = v.value.toString().toUtf8();
        const int cap = (v.type == otLong) ? kLongWidth : kStringBind;
        b.data = QByteArray(qMax(cap, int(s.size()) + 1), '\0');
        std::memcpy(b.data.data(), s.constData(), s.size());
        b.alen = ub2(qMin<int>(s.size() + 1, 65535));
        break;
      }
    }
    const QByteArray name = v.name.toUtf8();
    if (v.type == otCursor) {
      // The server opens its cursor on a statement handle of ours: a new one, or the one of a
      // cursor the call is to go on with.
      for (int k = 0; k < cursorInputs_.size(); ++k) {
        if (cursorInputs_[k].first != NormaliseName(v.name)) continue;
        b.cursor = cursorInputs_[k].second;
        cursorInputs_.remove(k);
        break;
      }
      if (!b.cursor)
        a.OCIHandleAlloc(session_->env(), reinterpret_cast<void**>(&b.cursor), OCI_HTYPE_STMT, 0,
                         nullptr);
      b.ind = 0;
      sword rc = a.OCIBindByName(stmt_, &b.bind, buf_->err,
                                 reinterpret_cast<const OraText*>(name.constData()), name.size(),
                                 &b.cursor, 0, SQLT_RSET, &b.ind, nullptr, nullptr, 0, nullptr,
                                 OCI_DEFAULT);
      if (rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO) failed(rc);
      continue;
    }
    sword rc = a.OCIBindByName(stmt_, &b.bind, buf_->err,
                               reinterpret_cast<const OraText*>(name.constData()), name.size(),
                               b.data.data(), b.data.size(), dty, &b.ind,
                               b.wide ? nullptr : &b.alen, nullptr, 0,
                               nullptr, OCI_DEFAULT);
    if (rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO) failed(rc);
  }
}

void TOracleQuery::readOutVariables() {
  for (int i = 0; i < variables_.size(); ++i) {
    TOracleVariable& v = variables_[i];
    if (v.type == otSubst || i >= int(buf_->vars.size())) continue;
    const VarBuf& b = buf_->vars[i];
    if (b.ind == -1 || v.type == otCursor) {
      v.value = QVariant();
      continue;
    }
    switch (v.type) {
      case otInteger: {
        qint64 n;
        std::memcpy(&n, b.data.constData(), sizeof n);
        v.value = n;
        break;
      }
      case otFloat: {
        double d;
        std::memcpy(&d, b.data.constData(), sizeof d);
        v.value = d;
        break;
      }
      case otDate:
        v.value = decodeDate(reinterpret_cast<const unsigned char*>(b.data.constData()));
        break;
      case otLongRaw:
      case otBLOB:
        v.value = b.wide ? b.data : b.data.left(b.alen);
        break;
      default: {
        const char* p = b.data.constData();
        const QString s = QString::fromUtf8(p, qstrnlen(p, b.data.size()));
        v.value = s.isEmpty() ? QVariant() : QVariant(s);
      }
    }
  }
}

void TOracleQuery::describeColumns() {
  const OciApi& a = session_->api();
  columns_.clear();
  ub4 count = 0;
  a.OCIAttrGet(stmt_, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, buf_->err);
  for (ub4 i = 1; i <= count; ++i) {
    void* p = nullptr;
    sword rc = a.OCIParamGet(stmt_, OCI_HTYPE_STMT, buf_->err, &p, i);
    if (rc != OCI_SUCCESS) failed(rc);
    TOracleColumn c;
    ub2 type = 0, size = 0;
    sb2 prec = 0;
    sb1 scale = 0;
    ub1 nullable = 1;
    OraText* name = nullptr;
    ub4 nameLen = 0;
    a.OCIAttrGet(p, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, buf_->err);
    a.OCIAttrGet(p, OCI_DTYPE_PARAM, &size, nullptr, OCI_ATTR_DATA_SIZE, buf_->err);
    a.OCIAttrGet(p, OCI_DTYPE_PARAM, &prec, nullptr, OCI_ATTR_PRECISION, buf_->err);
    a.OCIAttrGet(p, OCI_DTYPE_PARAM, &scale, nullptr, OCI_ATTR_SCALE, buf_->err);
    a.OCIAttrGet(p, OCI_DTYPE_PARAM, &nullable, nullptr, OCI_ATTR_IS_NULL, buf_->err);
    ub1 form = 0;
    if (a.OCIAttrGet(p, OCI_DTYPE_PARAM, &form, nullptr, OCI_ATTR_CHARSET_FORM, buf_->err) == OCI_SUCCESS)
      c.national = form == SQLCS_NCHAR;
    a.OCIAttrGet(p, OCI_DTYPE_PARAM, &name, &nameLen, OCI_ATTR_NAME, buf_->err);
    // The name lives in the descriptor: copy it before the descriptor goes.
    c.name = QString::fromUtf8(reinterpret_cast<const char*>(name), int(nameLen));
    if (a.OCIDescriptorFree) a.OCIDescriptorFree(p, OCI_DTYPE_PARAM);
    c.oracleType = type;
    c.size = size;
    c.precision = prec;
    c.scale = scale;
    c.nullable = nullable != 0;
    switch (type) {
      case SQLT_NUM:
        // An integer only when every digit fits: precision - scale <= 9 and no decimals.
        c.internalType = (prec > 0 && scale <= 0 && prec - scale <= 9) ? otInteger : otFloat;
        break;
      case SQLT_INT: case SQLT_UIN:
        c.internalType = otInteger;
        break;
      case SQLT_FLT: case SQLT_BFLOAT: case SQLT_BDOUBLE: case SQLT_IBFLOAT: case SQLT_IBDOUBLE:
        c.internalType = otFloat;
        break;
      case SQLT_DAT: case SQLT_ODT: case SQLT_DATE: case SQLT_TIMESTAMP:
        c.internalType = otDate;
        break;
      case SQLT_RDD: case SQLT_RID: case 69:
        c.internalType = otRowid;
        c.size = 18;
        break;
      case SQLT_BIN:
        c.internalType = otString;
        c.size = 2 * size;
        break;
      case SQLT_LNG: c.internalType = otLong; break;
      case SQLT_LBI: c.internalType = otLongRaw; break;
      case SQLT_CLOB: c.internalType = otCLOB; break;
      case SQLT_BLOB: c.internalType = otBLOB; break;
      case SQLT_BFILE: case SQLT_CFILEE: c.internalType = otBFILE; break;
      case SQLT_NTY: c.internalType = otObject; break;
      case SQLT_REF: c.internalType = otReference; break;
      case SQLT_RSET: case SQLT_CUR: c.internalType = otCursor; break;
      default: c.internalType = otString;
    }
    columns_.append(c);
  }
}

void TOracleQuery::defineColumns() {
  const OciApi& a = session_->api();
  bool hasLong = false;
  for (const auto& c : columns_) hasLong = hasLong || c.internalType == otLong || c.internalType == otLongRaw;
  batchSize_ = hasLong ? 1 : qMax(1, ReadBuffer);
  releaseLocators();
  buf_->cols.clear();
  buf_->cols.resize(columns_.size());
  for (int i = 0; i < columns_.size(); ++i) {
    const TOracleColumn& c = columns_[i];
    ColBuf& b = buf_->cols[i];
    switch (c.internalType) {
      case otInteger: case otFloat:
        if (c.oracleType == SQLT_NUM && c.precision > 0 && c.scale <= 0 && c.precision - c.scale <= 18) {
          // every value an integer of at most 18 digits
          b.dty = SQLT_INT;
          b.width = sizeof(qint64);
        } else if (c.oracleType == SQLT_NUM && c.precision > 0 && c.precision <= 15 && c.scale > 0) {
          // at most 15 digits: a double gives them all back
          b.dty = SQLT_FLT;
          b.width = sizeof(double);
        } else {
          b.dty = SQLT_STR;  // the exact decimal text; the value is parsed from it
          b.width = kNumberWidth;
        }
        break;
      case otDate:
        b.dty = SQLT_DAT;
        b.width = 7;
        break;
      case otRowid:
        b.dty = SQLT_STR;
        b.width = 64;
        break;
      case otLong:
        b.dty = SQLT_STR;
        b.width = kLongWidth;
        break;
      case otLongRaw:
        b.dty = SQLT_LBI;
        b.width = kLongWidth;
        break;
      case otObject: case otReference: case otCursor:
        b.dty = SQLT_STR;
        b.width = 2;
        break;
      case otCLOB: case otBLOB: case otBFILE:
        // As an 8.0 client reads them: into locators, then through the LOB calls.
        b.dty = c.internalType == otCLOB ? SQLT_CLOB : c.internalType == otBLOB ? SQLT_BLOB : SQLT_BFILEE;
        b.width = 0;
        break;
      default:
        b.dty = SQLT_STR;
        b.width = qMax(1, c.size) * 4 + 1;
    }
    b.data = QByteArray(b.width * batchSize_, '\0');
    b.ind.assign(batchSize_, 0);
    b.len.assign(batchSize_, 0);
    b.rcode.assign(batchSize_, 0);
    void* target = b.data.data();
    sb4 targetSize = b.width;
    if (b.dty == SQLT_CLOB || b.dty == SQLT_BLOB || b.dty == SQLT_BFILEE) {
      const ub4 type = b.dty == SQLT_BFILEE ? OCI_DTYPE_FILE : OCI_DTYPE_LOB;
      b.locs.assign(batchSize_, nullptr);
      buf_->locEnv = session_->env();
      for (auto& l : b.locs)
        if (a.OCIDescriptorAlloc(session_->env(), reinterpret_cast<void**>(&l), type, 0, nullptr) != OCI_SUCCESS)
          throw EDatabaseError("Could not allocate a LOB locator");
      target = b.locs.data();
      targetSize = sb4(sizeof(OCILobLocator*));
    }
    sword rc = a.OCIDefineByPos(stmt_, &b.def, buf_->err, ub4(i + 1), target, targetSize,
                                b.dty, b.ind.data(), b.len.data(), b.rcode.data(), OCI_DEFAULT);
    if (rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO) failed(rc);
  }
}

void TOracleQuery::fetchBatch() {
  const OciApi& a = session_->api();
  batchRows_ = 0;
  batchPos_ = 0;
  executing_ = 2;
  const sword rc = a.OCIStmtFetch(stmt_, buf_->err, ub4(batchSize_), OCI_FETCH_NEXT, OCI_DEFAULT);
  executing_ = 0;
  if (rc == OCI_ERROR || rc == OCI_INVALID_HANDLE) {
    int code = 0;
    QString text;
    TOracleSession::errorText(a, buf_->err, code, text);
    if (code != 1403) {
      eof_ = true;
      throw EOracleError(code, text);
    }
  }
  ub4 rows = 0;
  if (rc != OCI_ERROR &&
      a.OCIAttrGet(stmt_, OCI_HTYPE_STMT, &rows, nullptr, OCI_ATTR_ROWS_FETCHED, buf_->err) !=
          OCI_SUCCESS) {
    ub4 total = 0;
    a.OCIAttrGet(stmt_, OCI_HTYPE_STMT, &total, nullptr, OCI_ATTR_ROW_COUNT, buf_->err);
    rows = total > ub4(fetched_) ? total - ub4(fetched_) : 0;
  }
  batchRows_ = int(qMin<ub4>(rows, ub4(batchSize_)));
  fetched_ += batchRows_;
  eof_ = batchRows_ == 0;
  readLobs();
}

void TOracleQuery::executeSync() {
  if (!session_) throw EDatabaseError("Session undefined");
  OciLibrary::api();
  if (!session_->Connected()) throw EDatabaseError("Not logged on");
  ::BusyCursor busy(this->BusyCursor);
  // A threaded run reports through its own four events only.
  const bool onOwnThread = QThread::currentThread() == thread();
  if (onOwnThread) emit BeforeQuery(this);
  const OciApi& a = session_->api();
  const QString text = buildText();
  sentText_ = text;
  errorLine_ = errorPosition_ = 0;
  warningCode_ = 0;
  warningMessage_.clear();
  eof_ = true;
  batchRows_ = batchPos_ = fetched_ = 0;
  rowsProcessed_ = 0;
  described_ = false;
  executing_ = 1;
  struct Reset {
    std::atomic<int>& e;
    ~Reset() { e = 0; }
  } reset{executing_};
  prepareIfNeeded(text);
  bindVariables();
  isQuery_ = kind_ == skSelect;
  if (isQuery_) {
    sword rc = a.OCIStmtExecute(session_->svc(), stmt_, buf_->err, 0, 0, nullptr, nullptr,
                                OCI_DEFAULT);
    if (rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO && rc != OCI_NO_DATA) failed(rc);
    describeColumns();
    defineColumns();
    try {
      fetchBatch();
    } catch (const EOracleError&) {
      // A run-time error of the first fetch is placed like one of the execute.
      ub2 offset = 0;
      a.OCIAttrGet(stmt_, OCI_HTYPE_STMT, &offset, nullptr, OCI_ATTR_PARSE_ERROR_OFFSET, buf_->err);
      ErrorPlace(sentText_, offset, errorLine_, errorPosition_);
      parsedText_.clear();
      throw;
    }
  } else {
    columns_.clear();
    releaseLocators();
    buf_->cols.clear();
    const ub4 mode = session_->AutoCommit() ? OCI_COMMIT_ON_SUCCESS : OCI_DEFAULT;
    sword rc = a.OCIStmtExecute(session_->svc(), stmt_, buf_->err, 1, 0, nullptr, nullptr, mode);
    if (rc == OCI_SUCCESS_WITH_INFO) {
      TOracleSession::errorText(a, buf_->err, warningCode_, warningMessage_);
      warningMessage_ = EOracleError::normalise(warningMessage_);
    } else if (rc != OCI_SUCCESS && rc != OCI_NO_DATA) {  // some clients say NO_DATA for 0 rows
      failed(rc);
    }
    ub2 fn = 0;
    if (a.OCIAttrGet(stmt_, OCI_HTYPE_STMT, &fn, nullptr, OCI_ATTR_SQLFNCODE, buf_->err) ==
            OCI_SUCCESS && fn != 0)
      kind_ = fn;
    ub4 count = 0;
    a.OCIAttrGet(stmt_, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_ROW_COUNT, buf_->err);
    rowsProcessed_ = int(count);
    readOutVariables();
    eof_ = true;
    if (TOracleSession::IsDdl(text)) TOracleSession::NoteDdl();
  }
  if (onOwnThread) emit AfterQuery(this);
}

bool TOracleQuery::TakeCursorVariable(const QString& name, TOracleQuery& target) {
  const int i = VariableIndex(name);
  if (i < 0 || variables_[i].type != otCursor)
    throw EDatabaseError("No cursor variable " + NormaliseName(name));
  if (i >= int(buf_->vars.size()) || !buf_->vars[i].cursor || &target == this) return false;
  target.setSession(session_);
  target.freeStatement();
  target.stmt_ = buf_->vars[i].cursor;
  buf_->vars[i].cursor = nullptr;
  target.ensureErrorHandle();
  target.sentText_.clear();
  target.errorLine_ = target.errorPosition_ = 0;
  target.warningCode_ = 0;
  target.rowsProcessed_ = 0;
  target.kind_ = skSelect;
  target.isQuery_ = true;
  return true;
}

void TOracleQuery::StartCursor() {
  if (!stmt_ || !session_) throw EDatabaseError("No cursor to read");
  describeColumns();
  defineColumns();
  fetchBatch();
}

void TOracleQuery::SetCursorVariable(const QString& name, TOracleQuery& source) {
  if (!source.stmt_ || &source == this) return;
  OCIStmt* handle = source.stmt_;
  source.stmt_ = nullptr;
  source.freeStatement();
  cursorInputs_.append({NormaliseName(name), handle});
  variablesChanged_ = true;
}

bool TOracleQuery::OpenCursorVariable(const QString& name, TOracleQuery& target) {
  if (!TakeCursorVariable(name, target)) return false;
  // A cursor the call never opened fails here as the server says (ORA-24338).
  target.StartCursor();
  return true;
}

void TOracleQuery::Execute() {
  if (!Threaded) {
    executeSync();
    return;
  }
  if (ThreadRunning()) throw EDatabaseError("Query thread is still in progress");
  if (!worker_) {
    worker_ = std::make_unique<Worker>();
    worker_->thread = std::thread([this] { runThreaded(); });
  }
  {
    std::lock_guard<std::mutex> g(worker_->m);
    worker_->busy = true;
    worker_->wake = true;
  }
  worker_->cv.notify_all();
}

template <class F>
void TOracleQuery::deliver(F&& f) {
  auto call = [this, f = std::forward<F>(f)] {
    struct Mark {
      std::atomic<int>& n;
      explicit Mark(std::atomic<int>& c) : n(c) { ++n; }
      ~Mark() { --n; }
    } mark(delivering_);
    // An escaping exception would leave the worker waiting for this event forever, and Qt
    // cannot carry it out of event delivery: report it and end the run after this event.
    QString problem;
    try {
      f();
      return;
    } catch (const std::exception& e) {
      problem = qm::exceptionText(e);
    } catch (...) {
      problem = QStringLiteral("Unknown error");
    }
    if (worker_) worker_->stop = true;
    if (QCoreApplication* app = QCoreApplication::instance()) {
      if (QThread::currentThread() == app->thread()) {
        qm::reportException(nullptr, EDatabaseError(problem));
      } else {
        QMetaObject::invokeMethod(app, [problem] {
          qm::reportException(nullptr, EDatabaseError(problem));
        }, Qt::QueuedConnection);
      }
    }
  };
  QCoreApplication* app = QCoreApplication::instance();
  if (!ThreadSynchronized || !app || QThread::currentThread() == thread()) {
    call();
    return;
  }
  Worker& w = *worker_;
  {
    std::lock_guard<std::mutex> g(w.taskLock);
    w.task = call;
    w.taskDone = false;
  }
  w.taskCv.notify_all();
  QMetaObject::invokeMethod(this, [this] { runPendingEvent(); }, Qt::QueuedConnection);
  std::unique_lock<std::mutex> g(w.taskLock);
  w.taskCv.wait(g, [&] { return w.taskDone; });
}

void TOracleQuery::runThreaded() {
  Worker& w = *worker_;
  for (;;) {
    {
      std::unique_lock<std::mutex> g(w.m);
      w.cv.wait(g, [&] { return w.wake || w.terminate; });
      if (w.terminate && !w.wake) break;
      w.wake = false;
    }
    if (w.terminate) {
      w.busy = false;
      break;
    }
    w.stop = false;
    try {
      executeSync();
      deliver([this] { emit OnThreadExecuted(this); });
      while (!eof_ && !w.stop && !w.terminate) {
        deliver([this] { emit OnThreadRecord(this); });
        if (!w.stop) Next();
      }
    } catch (const EOracleError& e) {
      const int code = e.ErrorCode();
      const QString msg = e.Message();
      deliver([this, code, msg] { emit OnThreadError(this, code, msg); });
    } catch (const EDatabaseError& e) {
      const QString msg = e.Message();
      deliver([this, msg] { emit OnThreadError(this, 0, msg); });
    } catch (const std::exception& e) {
      const QString msg = QString::fromUtf8(e.what());
      deliver([this, msg] { emit OnThreadError(this, 0, msg); });
    }
    if (!w.terminate) deliver([this] { emit OnThreadFinished(this); });
    w.busy = false;
    if (w.terminate) break;
  }
}

bool TOracleQuery::ThreadRunning() const { return worker_ && worker_->busy; }

void TOracleQuery::BreakThread() {
  if (!worker_) return;
  worker_->stop = true;
  if (executing_ == 1 && session_) session_->Break();
  // Called from one of the worker's own events: the worker waits for that event to return,
  // so waiting here would never end. It stops after the event.
  if (delivering_ > 0) return;
  waitForIdle();
}

void TOracleQuery::Describe() {
  if (!session_) throw EDatabaseError("Session undefined");
  OciLibrary::api();
  if (!session_->Connected()) throw EDatabaseError("Not logged on");
  const OciApi& a = session_->api();
  const QString text = buildText();
  sentText_ = text;
  errorLine_ = errorPosition_ = 0;
  prepareIfNeeded(text);
  bindVariables();
  isQuery_ = kind_ == skSelect;
  eof_ = true;
  columns_.clear();
  if (!isQuery_) return;
  sword rc = a.OCIStmtExecute(session_->svc(), stmt_, buf_->err, 0, 0, nullptr, nullptr,
                              OCI_DESCRIBE_ONLY);
  if (rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO) failed(rc);
  describeColumns();
  described_ = true;
  // A describe leaves nothing to fetch; the next Execute runs the statement again.
  parsedText_.clear();
}

void TOracleQuery::Next() {
  if (eof_) return;
  ++batchPos_;
  if (batchPos_ < batchRows_) return;
  if (batchRows_ < batchSize_) {
    eof_ = true;
    return;
  }
  fetchBatch();
}

void TOracleQuery::Close() {
  if (!stmt_ || !session_ || !session_->Connected()) {
    eof_ = true;
    return;
  }
  if (isQuery_ && !eof_) {
    // A fetch of no rows cancels the cursor on the server; the parsed statement is kept.
    session_->api().OCIStmtFetch(stmt_, buf_->err, 0, OCI_FETCH_NEXT, OCI_DEFAULT);
  }
  eof_ = true;
  batchRows_ = batchPos_ = 0;
}

void TOracleQuery::CloseAll() {
  Close();
  if (session_ && session_->Connected()) freeStatement();
}

int TOracleQuery::RowsProcessed() const {
  if (!session_ || !session_->Connected()) return 0;
  return isQuery_ ? fetched_ : rowsProcessed_;
}

// ---- row access ----

const TOracleColumn& TOracleQuery::Column(int index) const {
  if (index < 0 || index >= columns_.size())
    throw EDatabaseError("Field " + QString::number(index) + " does not exist");
  return columns_[index];
}

QString TOracleQuery::FieldName(int index) const { return Column(index).name; }

int TOracleQuery::FieldIndex(const QString& name) const {
  const QString n = name.toUpper();
  for (int i = 0; i < columns_.size(); ++i)
    if (columns_[i].name.toUpper() == n) return i;
  return -1;
}

int TOracleQuery::indexOrThrow(const QString& name) const {
  const int i = FieldIndex(name);
  if (i < 0) throw EDatabaseError("Field " + name + " does not exist");
  return i;
}

void TOracleQuery::requireRow(int index) const {
  Column(index);
  if (eof_) throw EDatabaseError("You cannot access field data beyond Eof");
}

bool TOracleQuery::FieldIsNull(int index) const {
  requireRow(index);
  if (buf_->cols[index].ind[batchPos_] == -1) return true;
  return columns_[index].internalType == otDate && !Field(index).isValid();
}

QString TOracleQuery::FieldNumberText(int index) const {
  requireRow(index);
  const ColBuf& b = buf_->cols[index];
  if (b.ind[batchPos_] == -1 || !columns_[index].isNumber()) return QString();
  const char* p = b.data.constData() + batchPos_ * b.width;
  if (b.dty == SQLT_INT) {
    qint64 n;
    std::memcpy(&n, p, sizeof n);
    return QString::number(n);
  }
  if (b.dty == SQLT_FLT) {
    double d;
    std::memcpy(&d, p, sizeof d);
    return decimalText(d);
  }
  QString t = QString::fromLatin1(p, qstrnlen(p, b.width)).trimmed();
  if (!t.contains('.') && t.count(',') == 1) t.replace(',', '.');
  return t;
}

bool TOracleQuery::FieldIsNullFast(int index) const { return buf_->cols[index].ind[batchPos_] == -1; }

bool TOracleQuery::FieldFitsDouble(int index) const {
  const ColBuf& b = buf_->cols[index];
  if (b.dty == SQLT_FLT) return true;
  if (b.dty != SQLT_INT || b.ind[batchPos_] == -1) return false;
  qint64 n;
  std::memcpy(&n, b.data.constData() + batchPos_ * b.width, sizeof n);
  return n > -1000000000000000LL && n < 1000000000000000LL;
}

void TOracleQuery::PackField(int index, TPackedRow::Builder& out) const {
  requireRow(index);
  const TOracleColumn& c = columns_[index];
  const ColBuf& b = buf_->cols[index];
  if (b.ind[batchPos_] == -1) return out.null();
  const char* p = b.data.constData() + batchPos_ * b.width;
  switch (c.internalType) {
    case otInteger: case otFloat:
      if (b.dty == SQLT_INT) {
        qint64 n;
        std::memcpy(&n, p, sizeof n);
        return c.internalType == otInteger ? out.int64(n) : out.real(double(n));
      }
      if (b.dty == SQLT_FLT) {
        double d;
        std::memcpy(&d, p, sizeof d);
        return c.internalType == otInteger ? out.int64(qint64(d)) : out.real(d);
      }
      break;
    case otDate: {
      QDate day;
      QTime time;
      int offset = 0;
      if (!localDate(reinterpret_cast<const unsigned char*>(p), day, time, offset)) break;
      constexpr qint64 kUnixDay = 2440588;
      const qint64 ms = (day.toJulianDay() - kUnixDay) * 86400000 + time.msecsSinceStartOfDay() - qint64(offset) * 1000;
      return out.dateTime(ms, offset);
    }
    case otString: case otChar: case otRowid: case otLong: {
      // Plain ASCII (and no line end to convert) is packed as it came.
      if (b.dty != SQLT_STR) break;
      const int n = int(qstrnlen(p, b.width));
      const bool crlf = session_ && session_->Preferences.ConvertCRLF;
      int i = 0;
      while (i < n && static_cast<unsigned char>(p[i]) < 0x80 && !(crlf && p[i] == '\n')) ++i;
      if (n > 0 && i == n) return out.ascii(p, n);
      break;
    }
    default:
      break;
  }
  out.variant(Field(index));
}

QVariant TOracleQuery::Field(const QString& name) const { return Field(indexOrThrow(name)); }

QVariant TOracleQuery::Field(int index) const {
  requireRow(index);
  const TOracleColumn& c = columns_[index];
  const ColBuf& b = buf_->cols[index];
  if (b.ind[batchPos_] == -1) return QVariant();
  const char* p = b.data.constData() + batchPos_ * b.width;
  switch (c.internalType) {
    case otInteger:
    case otFloat: {
      if (b.dty == SQLT_INT) {
        qint64 n;
        std::memcpy(&n, p, sizeof n);
        if (c.internalType == otInteger) return n;
        return double(n);
      }
      if (b.dty == SQLT_FLT) {
        double d;
        std::memcpy(&d, p, sizeof d);
        if (c.internalType == otInteger) return qint64(d);
        return d;
      }
      // Parsed from the text in the buffer, without copies and without locale rules.
      QByteArray t = QByteArray::fromRawData(p, int(qstrnlen(p, b.width))).trimmed();
      bool ok = false;
      if (c.internalType == otInteger) {
        const qint64 n = t.toLongLong(&ok);
        if (ok) return n;
      }
      double d = t.toDouble(&ok);
      if (!ok && t.contains(',')) d = QByteArray(t).replace(',', '.').toDouble(&ok);
      if (c.internalType == otInteger) return qint64(d);
      return d;
    }
    case otDate: {
      const QDateTime d = decodeDate(reinterpret_cast<const unsigned char*>(p));
      // A date of zeros (or none that exists) reads as null.
      if (!d.isValid() && session_ && session_->Preferences.ZeroDateIsNull) return QVariant();
      return d;
    }
    case otLongRaw: {
      const int n = b.ind[batchPos_] > 0 ? qMin<int>(b.width, b.len[batchPos_]) : b.len[batchPos_];
      return QByteArray(p, n);
    }
    case otBLOB:
      return b.lobValues[batchPos_];
    case otCLOB: {
      QString s = QString::fromUtf8(b.lobValues[batchPos_]);
      if (session_ && session_->Preferences.ConvertCRLF) s = withCrLf(s);
      return s;
    }
    case otBFILE: case otObject: case otReference: case otCursor:
      return QVariant();
    default: {
      QString s = QString::fromUtf8(p, qstrnlen(p, b.width));
      if (session_ && session_->Preferences.ConvertCRLF) s = withCrLf(s);
      return s;
    }
  }
}

static bool convertible(int t) {
  return t == otInteger || t == otFloat || t == otString || t == otRowid || t == otDate ||
         t == otLong || t == otCLOB || t == otChar;
}

QString TOracleQuery::FieldAsString(int index) const {
  requireRow(index);
  const TOracleColumn& c = columns_[index];
  if (!convertible(c.internalType))
    throw EDatabaseError("Cannot convert field " + c.name + " to a String");
  const QVariant v = Field(index);
  if (!v.isValid()) return QString();
  switch (c.internalType) {
    case otInteger: return QString::number(v.toLongLong());
    case otFloat: return NumberTextToString(FieldNumberText(index), false);
    case otDate: return DateToString(v.toDateTime());
    default: return v.toString();
  }
}

qint64 TOracleQuery::FieldAsInteger(int index) const {
  requireRow(index);
  const TOracleColumn& c = columns_[index];
  if (!convertible(c.internalType))
    throw EDatabaseError("Cannot convert field " + c.name + " to an Integer");
  const QVariant v = Field(index);
  if (!v.isValid()) return 0;
  switch (c.internalType) {
    case otInteger: return v.toLongLong();
    case otFloat: return static_cast<qint64>(v.toDouble());
    case otDate: return static_cast<qint64>(dayNumber(v.toDateTime()));
    default: {
      bool ok = false;
      const qint64 n = v.toString().trimmed().toLongLong(&ok);
      if (!ok) throw EDatabaseError("Cannot convert field " + c.name + " to an Integer");
      return n;
    }
  }
}

double TOracleQuery::FieldAsFloat(int index) const {
  requireRow(index);
  const TOracleColumn& c = columns_[index];
  if (!convertible(c.internalType))
    throw EDatabaseError("Cannot convert field " + c.name + " to a Float");
  const QVariant v = Field(index);
  if (!v.isValid()) return 0.0;
  switch (c.internalType) {
    case otInteger: return double(v.toLongLong());
    case otFloat: return v.toDouble();
    case otDate: return dayNumber(v.toDateTime());
    default: {
      bool ok = false;
      double d = v.toString().trimmed().toDouble(&ok);
      if (!ok) d = QLocale().toDouble(v.toString().trimmed(), &ok);
      if (!ok) throw EDatabaseError("Cannot convert field " + c.name + " to a Float");
      return d;
    }
  }
}

QDateTime TOracleQuery::FieldAsDate(int index) const {
  requireRow(index);
  const TOracleColumn& c = columns_[index];
  if (!convertible(c.internalType))
    throw EDatabaseError("Cannot convert field " + c.name + " to a Date");
  const QVariant v = Field(index);
  if (!v.isValid()) return QDateTime();
  switch (c.internalType) {
    case otInteger: return fromDayNumber(double(v.toLongLong()));
    case otFloat: return fromDayNumber(v.toDouble());
    case otDate: return v.toDateTime();
    default: {
      const QDateTime d = ParseDate(v.toString().trimmed());
      if (!d.isValid()) throw EDatabaseError("Cannot convert field " + c.name + " to a Date");
      return d;
    }
  }
}

// ---- conversion helpers ----

QString TOracleQuery::FloatToString(double v) {
  // Whole numbers below 10^15 print as their digits either way; the integer path is far cheaper.
  if (std::fabs(v) < 1e15 && v == std::trunc(v) && !(v == 0 && std::signbit(v)))
    return QString::number(qint64(v));
  return QString::number(v, 'g', 15);
}

QString TOracleQuery::DateToString(const QDateTime& v) {
  if (!v.isValid()) return QString();
  const QLocale loc;
  QString s = loc.toString(v.date(), QLocale::ShortFormat);
  if (v.time() != QTime(0, 0)) s += ' ' + loc.toString(v.time(), timeFormatWithoutZone());
  return s;
}

QDateTime TOracleQuery::ParseDate(const QString& text) {
  const QLocale loc;
  const QString t = text.trimmed();
  const QString df = loc.dateFormat(QLocale::ShortFormat);
  QDateTime d = loc.toDateTime(t, df + ' ' + timeFormatWithoutZone());
  if (!d.isValid()) d = loc.toDateTime(t, df + ' ' + loc.timeFormat(QLocale::ShortFormat));
  if (!d.isValid()) {
    const QDate day = loc.toDate(t, df);
    if (day.isValid()) d = QDateTime(day, QTime(0, 0));
  }
  if (!d.isValid()) d = QDateTime::fromString(t, Qt::ISODate);
  if (!d.isValid()) d = QDateTime::fromString(t, "yyyy-MM-dd HH:mm:ss");
  if (!d.isValid()) {
    const QDate day = QDate::fromString(t, Qt::ISODate);
    if (day.isValid()) d = QDateTime(day, QTime(0, 0));
  }
  return d;
}

QString TOracleQuery::NumberTextToString(const QString& text, bool integer) {
  if (text.isEmpty()) return text;
  if (integer) return text;
  // Keep every digit the server sent when there are more than a double holds.
  QString t = text;
  bool neg = t.startsWith('-');
  if (neg) t.remove(0, 1);
  if (t.startsWith('.')) t.prepend('0');
  if (!t.contains('E', Qt::CaseInsensitive)) {
    int digits = 0;
    bool leading = true;
    for (QChar c : t) {
      if (!c.isDigit()) continue;
      if (leading && c == '0') continue;
      leading = false;
      ++digits;
    }
    // Trailing zeros of a fraction do not count.
    if (t.contains('.')) {
      while (t.endsWith('0')) {
        t.chop(1);
        --digits;
      }
      if (t.endsWith('.')) t.chop(1);
    }
    if (digits > 15) return neg ? '-' + t : t;
  }
  return FloatToString(text.toDouble());
}
