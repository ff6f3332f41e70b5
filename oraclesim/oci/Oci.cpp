// The OCI entry points of the simulated client library. Each call checks its handles, runs on
// the engine and turns an engine error into error records that OCIErrorGet hands out.

// Our declarations first, so that the definitions below are checked against them and exported.
#define QM_OCI_PROTOTYPES
#pragma GCC visibility push(default)
#include "oci/oci.h"
extern "C" int oraclesim_set_fault(const char* fault);
#pragma GCC visibility pop

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_set>

#include "oci/Convert.h"
#include "oci/Handles.h"
#include "oci/TnsNames.h"

using osim::OraError;
using osim::Value;

namespace ocisim {

namespace {

// Database links name their remote database by net service name, as a client does: the engine
// asks the same resolver the logon uses.
const bool gLinkResolverInstalled = [] {
  osim::setServiceResolver([](const std::string& alias) { return resolveAlias(alias); });
  return true;
}();

// ---------------------------------------------------------------- handle registry

std::mutex gRegistryLock;
std::unordered_set<const void*>& registry() {
  static auto* r = new std::unordered_set<const void*>();
  return *r;
}

void enroll(Handle* h, Handle* parent) {
  std::lock_guard<std::mutex> g(gRegistryLock);
  h->parent = parent;
  if (parent) parent->children.push_back(h);
  registry().insert(h);
}

Handle* lookup(const void* p) {
  if (!p) return nullptr;
  std::lock_guard<std::mutex> g(gRegistryLock);
  return registry().count(p) ? static_cast<Handle*>(const_cast<void*>(p)) : nullptr;
}

template <typename T>
T* as(const void* p, ub4 type) {
  Handle* h = lookup(p);
  if (!h || h->type != type) return nullptr;
  return static_cast<T*>(h);
}

void destroy(Handle* h);

// Handles refer to each other by pointer; one freed meanwhile reads as absent.
ServerH* live(ServerH* s) { return as<ServerH>(s, OCI_HTYPE_SERVER); }
SessionH* live(SessionH* s) { return as<SessionH>(s, OCI_HTYPE_SESSION); }

void endSession(SessionH* s, bool commit);

// Frees H and its children; engine objects go first (statements before their sessions).
void destroy(Handle* h) {
  while (!h->children.empty()) destroy(h->children.back());
  if (h->type == OCI_HTYPE_SESSION) endSession(static_cast<SessionH*>(h), false);
  if (h->type == OCI_HTYPE_SERVER) {
    auto* srv = static_cast<ServerH*>(h);
    std::set<SessionH*> sessions = srv->sessions;
    for (SessionH* s : sessions) endSession(s, false);
  }
  {
    std::lock_guard<std::mutex> g(gRegistryLock);
    registry().erase(h);
    if (h->parent) {
      auto& c = h->parent->children;
      c.erase(std::remove(c.begin(), c.end(), h), c.end());
    }
  }
  if (h->type == OCI_HTYPE_SVCCTX) {
    // A service context only refers to its server and session.
  }
  delete h;
}

// ---------------------------------------------------------------- error records

void setError(ErrorH* err, int code, const std::string& text) {
  if (!err) return;
  std::lock_guard<std::mutex> g(err->lock);
  err->records.clear();
  err->records.push_back({code, text});
}

void clearError(ErrorH* err) {
  if (!err) return;
  std::lock_guard<std::mutex> g(err->lock);
  err->records.clear();
}

sword fail(ErrorH* err, int code, const std::string& arg = std::string()) {
  setError(err, code, oraMessage(code, arg));
  return OCI_ERROR;
}

int codeOfMessage(const std::string& text) {
  if (text.compare(0, 4, "ORA-") == 0) return std::atoi(text.c_str() + 4);
  return 0;
}

// Turns the exception that escaped an engine call into the records of ERR.
sword report(ErrorH* err, ServerH* server) {
  try {
    throw;
  } catch (const OraError& e) {
    std::string text = e.what();
    if (text.compare(0, 4, "ORA-") != 0) text = oraMessage(e.code, text);
    setError(err, e.code, text);
    if (server && (e.code == 3113 || e.code == 3114)) server->lost = true;
  } catch (const std::bad_alloc&) {
    setError(err, 4030, "ORA-04030: out of process memory when trying to allocate bytes");
  } catch (const std::exception& e) {
    setError(err, 600, oraMessage(600, e.what()));
  }
  return OCI_ERROR;
}

void faultFromEnvironment() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (const char* f = std::getenv("ORACLESIM_FAULT"); f && *f) osim::setFault(f);
  });
}

// ---------------------------------------------------------------- sessions and statements

void endSession(SessionH* s, bool commit) {
  // Engine statements must go before the engine session they belong to.
  std::set<StmtH*> stmts = s->statements;
  for (StmtH* st : stmts) st->dropCursor();
  std::unique_ptr<osim::Session> gone;
  if (s->server) {
    std::lock_guard<std::mutex> g(s->server->breakLock);
    gone = std::move(s->session);
    s->server->sessions.erase(s);
  } else {
    gone = std::move(s->session);
  }
  s->server = nullptr;
  if (gone && commit) gone->end();
  // Destroying a session that was not ended rolls its work back, as a lost connection does.
}

std::string placeholderName(const OraText* p, sb4 len) {
  std::string name = len < 0 ? std::string(reinterpret_cast<const char*>(p))
                             : std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(len));
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
  if (!name.empty() && name[0] == ':') name.erase(0, 1);
  bool quoted = name.size() >= 2 && name.front() == '"' && name.back() == '"';
  if (quoted) return name.substr(1, name.size() - 2);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

ub2 describeType(osim::OraType t) {
  // A current client reports ROWID columns as SQLT_RDD.
  if (t == osim::OraType::Rowid) return SQLT_RDD;
  return static_cast<ub2>(t);
}

bool isCharType(osim::OraType t) {
  return t == osim::OraType::Varchar2 || t == osim::OraType::Char;
}

// The locator type a LOB column is defined into, and the descriptor type behind it.
ub2 locatorDty(osim::OraType t) {
  switch (t) {
    case osim::OraType::Clob: return SQLT_CLOB;
    case osim::OraType::Blob: return SQLT_BLOB;
    case osim::OraType::Bfile: return SQLT_BFILEE;
    default: return 0;
  }
}
bool isLocatorDty(ub2 dty) { return dty == SQLT_CLOB || dty == SQLT_BLOB || dty == SQLT_BFILEE; }
ub4 descriptorOf(ub2 dty) { return dty == SQLT_BFILEE ? OCI_DTYPE_FILE : OCI_DTYPE_LOB; }

LobH* locatorAt(void* slotBuf, ub2 dty) {
  if (!slotBuf) return nullptr;
  return as<LobH>(*static_cast<void**>(slotBuf), descriptorOf(dty));
}

// Fills the locator in SLOT with a fetched LOB value (or marks the value NULL).
int putLocator(const Value& v, const osim::ColumnDesc& col, const Slot& slot, const osim::Statement& from,
               size_t column) {
  LobH* l = locatorAt(slot.buf, slot.dty);
  if (!l) throw OraError(22275, oraMessage(22275));
  l->opened = false;
  l->pollNext = l->pollEnd = 0;
  l->writeNext = l->writeTotal = l->written = 0;
  l->located = !v.isNull() && from.lobLocation(column, l->at);
  l->kind = col.type;
  l->nchar = col.nchar;
  l->data.clear();
  l->directory.clear();
  l->file.clear();
  if (slot.rcode) *slot.rcode = 0;
  if (v.isNull()) {
    l->initialized = false;
    if (!slot.ind) return 1405;
    *slot.ind = -1;
    return 0;
  }
  l->initialized = true;
  if (col.type == osim::OraType::Bfile) {
    size_t sep = v.s.find('\x1f');
    l->directory = v.s.substr(0, sep);
    if (sep != std::string::npos) l->file = v.s.substr(sep + 1);
  } else {
    l->data = v.s;
  }
  if (slot.ind) *slot.ind = 0;
  return 0;
}

// Element ITER of a bind array: buffers advance by their own element sizes.
Value boundInput(const BindH* b, ub4 iter) {
  if (b->dty == SQLT_RSET) return Value();  // a cursor is only ever handed out
  if (isLocatorDty(b->dty)) {
    // A locator bound as input carries its value (INSERT ... VALUES (:lob)).
    char* base = static_cast<char*>(b->value);
    const sb2* ind = b->ind ? b->ind + iter : nullptr;
    LobH* l = base ? locatorAt(base + static_cast<size_t>(iter) * sizeof(void*), b->dty) : nullptr;
    if (!l) throw OraError(22275, oraMessage(22275));
    if ((ind && *ind == -1) || !l->initialized) return Value::null();
    if (l->kind == osim::OraType::Bfile) return Value::text(l->directory + '\x1f' + l->file);
    if (l->data.empty()) return Value::bytes("");  // an empty LOB stays empty, not NULL
    return l->kind == osim::OraType::Blob ? Value::bytes(l->data) : Value::text(l->data);
  }
  char* base = static_cast<char*>(b->value);
  const void* v = base ? base + static_cast<size_t>(iter) * static_cast<size_t>(b->size) : nullptr;
  const sb2* ind = b->ind ? b->ind + iter : nullptr;
  const ub2* alen = b->alen ? b->alen + iter : nullptr;
  return getValue(b->dty, v, b->size, ind, alen);
}

bool sameValue(const Value& a, const Value& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Value::Kind::Null: return true;
    case Value::Kind::Integer: return a.i == b.i;
    case Value::Kind::Real: return a.d == b.d && a.s == b.s;
    case Value::Kind::Date: return a.date == b.date;
    default: return a.s == b.s;
  }
}

std::string bindNameFor(StmtH* st, const BindH* b) {
  if (!b->name.empty()) return b->name;
  std::vector<std::string> names = st->cursor->bindNames();
  if (b->position == 0 || b->position > names.size()) throw OraError(1036, oraMessage(1036));
  return names[b->position - 1];
}

// A DATE going into a character buffer is written the way the session converts dates: true with
// that text in OUT.
bool sessionDateText(const StmtH* st, const Value& v, ub2 dty, Value& out) {
  if (v.kind != Value::Kind::Date || !st->owner || !st->owner->session) return false;
  if (dty != SQLT_STR && dty != SQLT_CHR && dty != SQLT_AFC && dty != SQLT_AVC && dty != SQLT_LVC) return false;
  out = Value::text(st->owner->session->dateText(v.date));
  return !out.s.empty();
}

// Fetches up to NROWS rows into the define buffers. Returns the OCI status and leaves the
// count in st->rowsFetched. The call that reaches the end returns OCI_NO_DATA and still
// delivers its short batch (ROWS_FETCHED tells how many rows it placed), so a result of exactly
// NROWS rows needs one more, empty fetch. Fetching on after OCI_NO_DATA is out of sequence.
sword fetchRows(StmtH* st, ErrorH* err, ub4 nrows) {
  st->rowsFetched = 0;
  bool truncatedInfo = false;
  for (ub4 r = 0; r < nrows; ++r) {
    if (!st->cursor->fetchView(st->cells, st->row)) {
      st->atEnd = true;
      break;
    }
    int hardError = 0;
    for (size_t c = 0; c < st->defines.size() && c < st->cells.size(); ++c) {
      DefineH* d = st->defines[c];
      if (!d) continue;
      Slot slot;
      const osim::ColumnDesc& col = st->columns[c];
      const ub2 lobDty = locatorDty(col.type);
      // LOBs reach a client only through locators (an 8.0 client defines no LOB as text).
      if ((lobDty != 0) != isLocatorDty(d->dty) || (lobDty && lobDty != d->dty)) return fail(err, 932);
      // Locator defines are arrays of pointers, whatever size the caller gave.
      const size_t stride = lobDty ? sizeof(void*) : static_cast<size_t>(d->size);
      slot.buf = d->value ? static_cast<char*>(d->value) + static_cast<size_t>(r) * stride : nullptr;
      slot.size = d->size;
      slot.dty = d->dty;
      slot.ind = d->ind ? d->ind + r : nullptr;
      slot.len = d->rlen ? d->rlen + r : nullptr;
      slot.rcode = d->rcode ? d->rcode + r : nullptr;
      if (!slot.buf) continue;
      const osim::CellView& cell = st->cells[c];
      int rc;
      Value asText;
      if (lobDty)
        rc = putLocator(cellValue(cell), col, slot, *st->cursor, c);
      else if (cell.kind == Value::Kind::Date && sessionDateText(st, Value::dateValue(cell.date), slot.dty, asText))
        rc = putValue(asText, slot);
      else
        rc = putCell(cell, slot);
      if (rc == 1405) hardError = hardError ? hardError : 1405;
      else if (rc == 1406) {
        if (slot.rcode) truncatedInfo = true;
        else hardError = hardError ? hardError : 1406;
      }
    }
    ++st->rowsFetched;
    ++st->rowCount;
    if (hardError) return fail(err, hardError);
  }
  if (truncatedInfo) {
    setError(err, 24345, oraMessage(24345));
    return OCI_SUCCESS_WITH_INFO;
  }
  if (st->atEnd) {
    st->endReported = true;
    setError(err, 1403, "ORA-01403: no data found");
    return OCI_NO_DATA;
  }
  return OCI_SUCCESS;
}

// A REF CURSOR bind: the statement handle the client bound becomes the executed query of the
// cursor the call opened; without one it stays unexecuted (fetching gives ORA-24338).
void handOutCursor(StmtH* st, BindH* b, const Value& out) {
  auto* target = b->value ? as<StmtH>(*static_cast<void**>(b->value), OCI_HTYPE_STMT) : nullptr;
  if (!target || target == st) throw OraError(1001, oraMessage(1001));
  target->dropCursor();
  target->executed = target->query = target->described = false;
  target->atEnd = target->endReported = false;
  target->rowsFetched = target->rowCount = 0;
  target->columns.clear();
  std::unique_ptr<osim::Statement> c = st->owner ? st->owner->session->openCursor(out) : nullptr;
  if (b->ind) *b->ind = c ? 0 : -1;
  if (!c) return;
  target->text.clear();
  target->prepared = true;
  target->stmtType = OCI_STMT_SELECT;
  target->sqlFnCode = 4;
  target->columns = c->columns();
  target->row.resize(target->columns.size());
  target->cursor = std::move(c);
  target->owner = st->owner;
  target->owner->statements.insert(target);
  target->server = st->server;
  target->query = target->executed = true;
}

void writeBack(StmtH* st) {
  for (BindH* b : st->binds) {
    if (isLocatorDty(b->dty)) continue;  // a locator bind is input only here
    std::string name = bindNameFor(st, b);
    if (b->dty == SQLT_RSET) {
      handOutCursor(st, b, st->cursor->boundValue(name));
      continue;
    }
    Value in = boundInput(b, 0);
    Value out = st->cursor->boundValue(name);
    if (sameValue(in, out)) continue;
    Slot slot;
    slot.buf = b->value;
    slot.size = b->size;
    slot.dty = b->dty;
    slot.ind = b->ind;
    slot.len = b->alen;
    slot.rcode = b->rcode;
    if (!slot.buf) continue;
    Value asText;
    int rc = putValue(sessionDateText(st, out, slot.dty, asText) ? asText : out, slot);
    if (rc == 1405) throw OraError(1405, oraMessage(1405));
  }
}

template <typename T>
sword putAttr(void* attributep, ub4* sizep, T value) {
  if (!attributep) return OCI_ERROR;
  std::memcpy(attributep, &value, sizeof value);
  if (sizep) *sizep = sizeof value;
  return OCI_SUCCESS;
}

std::string bannerLines(const osim::Database& db) {
  std::string b = db.versionBanner();
  if (b.find('\n') != std::string::npos) return b;
  // The PL/SQL line V$VERSION shows next to the server line.
  std::string release;
  size_t r = b.find("Release ");
  if (r != std::string::npos) release = b.substr(r + 8, b.find(' ', r + 8) - r - 8);
  if (b.find("Oracle7") != std::string::npos) release = "2.3.4.0.0";
  if (release.empty()) return b;
  return b + "\nPL/SQL Release " + release + " - Production";
}

std::string programName() {
  std::string name = program_invocation_short_name ? program_invocation_short_name : "";
  return name.empty() ? std::string("oraclesim") : name;
}

}  // namespace

StmtH::~StmtH() { dropCursor(); }

void StmtH::dropCursor() {
  cursor.reset();
  if (owner) owner->statements.erase(this);
  owner = nullptr;
}

}  // namespace ocisim

using namespace ocisim;

// ================================================================== environment and handles

extern "C" {

sword OCIInitialize(ub4 mode, const void* ctxp, void* (*malocfp)(void*, size_t),
                    void* (*ralocfp)(void*, void*, size_t), void (*mfreefp)(void*, void*)) {
  (void)mode; (void)ctxp; (void)malocfp; (void)ralocfp; (void)mfreefp;
  faultFromEnvironment();
  return OCI_SUCCESS;
}

sword OCIEnvInit(OCIEnv** envhpp, ub4 mode, size_t xtramemsz, void** usrmempp) {
  (void)xtramemsz;
  if (!envhpp) return OCI_INVALID_HANDLE;
  faultFromEnvironment();
  if (EnvH* old = as<EnvH>(*envhpp, OCI_HTYPE_ENV)) { (void)old; return OCI_SUCCESS; }
  auto* env = new EnvH();
  env->mode = mode;
  enroll(env, nullptr);
  *envhpp = reinterpret_cast<OCIEnv*>(env);
  if (usrmempp) *usrmempp = nullptr;
  return OCI_SUCCESS;
}

sword OCIEnvCreate(OCIEnv** envhpp, ub4 mode, const void* ctxp, void* (*malocfp)(void*, size_t),
                   void* (*ralocfp)(void*, void*, size_t), void (*mfreefp)(void*, void*),
                   size_t xtramemsz, void** usrmempp) {
  (void)ctxp; (void)malocfp; (void)ralocfp; (void)mfreefp; (void)xtramemsz;
  if (!envhpp) return OCI_INVALID_HANDLE;
  faultFromEnvironment();
  auto* env = new EnvH();
  env->mode = mode;
  enroll(env, nullptr);
  *envhpp = reinterpret_cast<OCIEnv*>(env);
  if (usrmempp) *usrmempp = nullptr;
  return OCI_SUCCESS;
}

sword OCIHandleAlloc(const void* parenth, void** hndlpp, ub4 type, size_t xtramem_sz, void** usrmempp) {
  (void)xtramem_sz;
  EnvH* env = as<EnvH>(parenth, OCI_HTYPE_ENV);
  if (!env || !hndlpp) return OCI_INVALID_HANDLE;
  Handle* h = nullptr;
  switch (type) {
    case OCI_HTYPE_ERROR: h = new ErrorH(); break;
    case OCI_HTYPE_SVCCTX: h = new SvcCtxH(); break;
    case OCI_HTYPE_STMT: h = new StmtH(); break;
    case OCI_HTYPE_SERVER: h = new ServerH(); break;
    case OCI_HTYPE_SESSION: h = new SessionH(); break;
    case OCI_HTYPE_TRANS: case OCI_HTYPE_DESCRIBE: h = new PlainH(type); break;
    default: return OCI_INVALID_HANDLE;
  }
  enroll(h, env);
  *hndlpp = h;
  if (usrmempp) *usrmempp = nullptr;
  return OCI_SUCCESS;
}

sword OCIHandleFree(void* hndlp, ub4 type) {
  Handle* h = lookup(hndlp);
  if (!h || h->type != type || type == OCI_DTYPE_PARAM) return OCI_INVALID_HANDLE;
  if (type == OCI_HTYPE_BIND || type == OCI_HTYPE_DEFINE) return OCI_INVALID_HANDLE;  // freed with the statement
  if (type == OCI_HTYPE_STMT) {
    auto* st = static_cast<StmtH*>(h);
    if (live(st->server)) {
      std::lock_guard<std::recursive_mutex> g(st->server->call);
      destroy(h);
      return OCI_SUCCESS;
    }
  }
  destroy(h);
  return OCI_SUCCESS;
}

sword OCIDescriptorAlloc(const void* parenth, void** descpp, ub4 type, size_t xtramem_sz, void** usrmempp) {
  (void)xtramem_sz;
  EnvH* env = as<EnvH>(parenth, OCI_HTYPE_ENV);
  if (!env || !descpp) return OCI_INVALID_HANDLE;
  Handle* h = nullptr;
  if (type == OCI_DTYPE_LOB || type == OCI_DTYPE_FILE) h = new LobH(type);
  else if (type == OCI_DTYPE_SNAP || type == OCI_DTYPE_ROWID) h = new PlainH(type);
  else return OCI_INVALID_HANDLE;
  enroll(h, env);
  *descpp = h;
  if (usrmempp) *usrmempp = nullptr;
  return OCI_SUCCESS;
}

sword OCIDescriptorFree(void* descp, ub4 type) {
  Handle* h = lookup(descp);
  if (!h || h->type != type || type < OCI_DTYPE_LOB) return OCI_INVALID_HANDLE;
  destroy(h);
  return OCI_SUCCESS;
}

// ================================================================== server and session

sword OCIServerAttach(OCIServer* srvhp, OCIError* errhp, const OraText* dblink, sb4 dblink_len, ub4 mode) {
  (void)mode;
  auto* srv = as<ServerH>(srvhp, OCI_HTYPE_SERVER);
  auto* err = as<ErrorH>(errhp, OCI_HTYPE_ERROR);
  if (!srv || !err) return OCI_INVALID_HANDLE;
  clearError(err);
  if (srv->attached) return fail(err, 24309);
  std::string alias;
  if (dblink && dblink_len > 0) alias.assign(reinterpret_cast<const char*>(dblink), static_cast<size_t>(dblink_len));
  try {
    std::string path = resolveAlias(alias);
    if (!std::filesystem::exists(path)) return fail(err, 1034);
    srv->db = osim::openFile(path);
    srv->attached = true;
    srv->lost = false;
    return OCI_SUCCESS;
  } catch (...) {
    return report(err, nullptr);
  }
}

sword OCIServerDetach(OCIServer* srvhp, OCIError* errhp, ub4 mode) {
  (void)mode;
  auto* srv = as<ServerH>(srvhp, OCI_HTYPE_SERVER);
  auto* err = as<ErrorH>(errhp, OCI_HTYPE_ERROR);
  if (!srv || !err) return OCI_INVALID_HANDLE;
  clearError(err);
  std::lock_guard<std::recursive_mutex> g(srv->call);
  if (!srv->attached) return fail(err, 3114);
  std::set<SessionH*> sessions = srv->sessions;
  for (SessionH* s : sessions) endSession(s, false);
  srv->db.reset();
  srv->attached = false;
  return OCI_SUCCESS;
}

sword OCISessionBegin(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 credt, ub4 mode) {
  auto* svc = as<SvcCtxH>(svchp, OCI_HTYPE_SVCCTX);
  auto* err = as<ErrorH>(errhp, OCI_HTYPE_ERROR);
  auto* ses = as<SessionH>(usrhp, OCI_HTYPE_SESSION);
  if (!svc || !err || !ses) return OCI_INVALID_HANDLE;
  clearError(err);
  ServerH* srv = live(svc->server);
  if (!srv || !srv->attached) return fail(err, 24327);
  if (ses->session) return fail(err, 24313);
  std::lock_guard<std::recursive_mutex> g(srv->call);
  osim::LogonInfo info;
  if (credt == OCI_CRED_RDBMS) {
    info.user = ses->user;
    info.password = ses->password;
    if (info.user.empty()) return fail(err, 1017, "");
  } else if (credt != OCI_CRED_EXT) {
    return fail(err, 24315);
  }
  info.mode = (mode & OCI_SYSDBA) ? osim::ConnectMode::SysDba
            : (mode & OCI_SYSOPER) ? osim::ConnectMode::SysOper : osim::ConnectMode::Normal;
  info.program = programName();
  try {
    std::unique_ptr<osim::Session> s = srv->db->logon(info);
    std::string warning = s->logonWarning();
    {
      std::lock_guard<std::mutex> b(srv->breakLock);
      ses->session = std::move(s);
      ses->server = srv;
      srv->sessions.insert(ses);
    }
    svc->session = ses;
    if (!warning.empty()) {
      int code = codeOfMessage(warning);
      setError(err, code ? code : 28002, warning);
      return OCI_SUCCESS_WITH_INFO;
    }
    return OCI_SUCCESS;
  } catch (...) {
    return report(err, srv);
  }
}

sword OCISessionEnd(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 mode) {
  (void)mode;
  auto* svc = as<SvcCtxH>(svchp, OCI_HTYPE_SVCCTX);
  auto* err = as<ErrorH>(errhp, OCI_HTYPE_ERROR);
  if (!svc || !err) return OCI_INVALID_HANDLE;
  SessionH* ses = usrhp ? as<SessionH>(usrhp, OCI_HTYPE_SESSION) : live(svc->session);
  if (usrhp && !ses) return OCI_INVALID_HANDLE;
  clearError(err);
  if (!ses || !ses->session) return fail(err, 1012);
  ServerH* srv = ses->server;
  std::unique_lock<std::recursive_mutex> g;
  if (srv) g = std::unique_lock<std::recursive_mutex>(srv->call);
  try {
    endSession(ses, true);
  } catch (...) {
    return report(err, srv);
  }
  return OCI_SUCCESS;
}

sword OCIServerVersion(void* hndlp, OCIError* errhp, OraText* bufp, ub4 bufsz, ub1 hndltype) {
  auto* err = as<ErrorH>(errhp, OCI_HTYPE_ERROR);
  if (!err) return OCI_INVALID_HANDLE;
  ServerH* srv = nullptr;
  if (hndltype == OCI_HTYPE_SVCCTX) {
    auto* svc = as<SvcCtxH>(hndlp, OCI_HTYPE_SVCCTX);
    if (!svc) return OCI_INVALID_HANDLE;
    srv = live(svc->server);
  } else if (hndltype == OCI_HTYPE_SERVER) {
    srv = as<ServerH>(hndlp, OCI_HTYPE_SERVER);
    if (!srv) return OCI_INVALID_HANDLE;
  } else {
    return OCI_INVALID_HANDLE;
  }
  clearError(err);
  if (!srv || !srv->attached) return fail(err, 3114);
  if (srv->lost) return fail(err, 3114);
  if (!bufp || bufsz == 0) return OCI_SUCCESS;
  std::string text = bannerLines(*srv->db);
  size_t n = std::min<size_t>(text.size(), bufsz - 1);
  std::memcpy(bufp, text.data(), n);
  bufp[n] = '\0';
  return OCI_SUCCESS;
}

sword OCIPasswordChange(OCISvcCtx* svchp, OCIError* errhp, const OraText* user_name, ub4 usernm_len,
                        const OraText* opasswd, ub4 opasswd_len, const OraText* npasswd,
                        sb4 npasswd_len, ub4 mode) {
  auto* svc = as<SvcCtxH>(svchp, OCI_HTYPE_SVCCTX);
  auto* err = as<ErrorH>(errhp, OCI_HTYPE_ERROR);
  if (!svc || !err) return OCI_INVALID_HANDLE;
  clearError(err);
  ServerH* srv = live(svc->server);
  if (!srv || !srv->attached) return fail(err, 24327);
  auto text = [](const OraText* p, size_t n) {
    return p ? std::string(reinterpret_cast<const char*>(p), n) : std::string();
  };
  std::string user = text(user_name, usernm_len);
  std::string oldPw = text(opasswd, opasswd_len);
  std::string newPw = text(npasswd, npasswd_len > 0 ? static_cast<size_t>(npasswd_len) : 0);
  std::lock_guard<std::recursive_mutex> g(srv->call);
  try {
    SessionH* ses = live(svc->session);
    if (mode & OCI_AUTH) {
      if (ses && ses->session) return fail(err, 24313);
      if (!ses) {
        // No session handle in the context: the call makes one, as it also begins the session.
        ses = new SessionH();
        Handle* envParent = svc->parent;
        enroll(ses, envParent);
        svc->session = ses;
      }
      srv->db->changePassword(user, oldPw, newPw);
      osim::LogonInfo info;
      info.user = user;
      info.password = newPw;
      info.program = programName();
      std::unique_ptr<osim::Session> s = srv->db->logon(info);
      std::lock_guard<std::mutex> b(srv->breakLock);
      ses->user = user;
      ses->password = newPw;
      ses->session = std::move(s);
      ses->server = srv;
      srv->sessions.insert(ses);
      return OCI_SUCCESS;
    }
    if (!ses || !ses->session) return fail(err, 1012);
    ses->session->changePassword(oldPw, newPw);
    ses->password = newPw;
    return OCI_SUCCESS;
  } catch (...) {
    return report(err, srv);
  }
}

sword OCIBreak(void* hndlp, OCIError* errhp) {
  auto* err = as<ErrorH>(errhp, OCI_HTYPE_ERROR);
  if (!err) return OCI_INVALID_HANDLE;
  ServerH* srv = nullptr;
  if (auto* svc = as<SvcCtxH>(hndlp, OCI_HTYPE_SVCCTX)) srv = live(svc->server);
  else if (auto* s = as<ServerH>(hndlp, OCI_HTYPE_SERVER)) srv = s;
  else return OCI_INVALID_HANDLE;
  if (!srv) return OCI_SUCCESS;
  // Deliberately without the call lock: the call to stop holds it.
  std::lock_guard<std::mutex> b(srv->breakLock);
  for (SessionH* s : srv->sessions)
    if (s->session) s->session->breakCall();
  return OCI_SUCCESS;
}

sword OCIReset(void* hndlp, OCIError* errhp) {
  if (!as<ErrorH>(errhp, OCI_HTYPE_ERROR)) return OCI_INVALID_HANDLE;
  if (!as<SvcCtxH>(hndlp, OCI_HTYPE_SVCCTX) && !as<ServerH>(hndlp, OCI_HTYPE_SERVER)) return OCI_INVALID_HANDLE;
  return OCI_SUCCESS;
}

namespace {
// Commit and rollback: the same checks and call discipline around one session operation.
sword endTransaction(OCISvcCtx* svchp, OCIError* errhp, void (osim::Session::*op)()) {
  auto* svc = as<SvcCtxH>(svchp, OCI_HTYPE_SVCCTX);
  auto* err = as<ErrorH>(errhp, OCI_HTYPE_ERROR);
  if (!svc || !err) return OCI_INVALID_HANDLE;
  clearError(err);
  SessionH* ses = live(svc->session);
  if (!ses || !ses->session || !ses->server) return fail(err, 1012);
  std::lock_guard<std::recursive_mutex> g(ses->server->call);
  try {
    (ses->session.get()->*op)();
    return OCI_SUCCESS;
  } catch (...) {
    return report(err, ses->server);
  }
}
}  // namespace

sword OCITransCommit(OCISvcCtx* svchp, OCIError* errhp, ub4 flags) {
  (void)flags;
  return endTransaction(svchp, errhp, &osim::Session::commit);
}

sword OCITransRollback(OCISvcCtx* svchp, OCIError* errhp, ub4 flags) {
  (void)flags;
  return endTransaction(svchp, errhp, &osim::Session::rollback);
}

// ================================================================== attributes

sword OCIAttrSet(void* trgthndlp, ub4 trghndltyp, void* attributep, ub4 size, ub4 attrtype, OCIError* errhp) {
  Handle* h = lookup(trgthndlp);
  if (!h || h->type != trghndltyp) return OCI_INVALID_HANDLE;
  ErrorH* err = as<ErrorH>(errhp, OCI_HTYPE_ERROR);
  if (errhp && !err) return OCI_INVALID_HANDLE;
  clearError(err);
  switch (trghndltyp) {
    case OCI_HTYPE_SVCCTX: {
      auto* svc = static_cast<SvcCtxH*>(h);
      if (attrtype == OCI_ATTR_SERVER) {
        auto* srv = as<ServerH>(attributep, OCI_HTYPE_SERVER);
        if (attributep && !srv) return OCI_INVALID_HANDLE;
        svc->server = srv;
        return OCI_SUCCESS;
      }
      if (attrtype == OCI_ATTR_SESSION) {
        auto* ses = as<SessionH>(attributep, OCI_HTYPE_SESSION);
        if (attributep && !ses) return OCI_INVALID_HANDLE;
        svc->session = ses;
        return OCI_SUCCESS;
      }
      if (attrtype == OCI_ATTR_TRANS) {
        Handle* trans = lookup(attributep);
        if (attributep && (!trans || trans->type != OCI_HTYPE_TRANS)) return OCI_INVALID_HANDLE;
        svc->trans = trans;
        return OCI_SUCCESS;
      }
      break;
    }
    case OCI_HTYPE_SESSION: {
      auto* ses = static_cast<SessionH*>(h);
      std::string v = attributep ? std::string(static_cast<const char*>(attributep), size) : std::string();
      if (attrtype == OCI_ATTR_USERNAME) { ses->user = v; return OCI_SUCCESS; }
      if (attrtype == OCI_ATTR_PASSWORD) { ses->password = v; return OCI_SUCCESS; }
      if (attrtype == OCI_ATTR_CLIENT_IDENTIFIER || attrtype == OCI_ATTR_MODULE ||
          attrtype == OCI_ATTR_ACTION || attrtype == OCI_ATTR_CLIENT_INFO || attrtype == OCI_ATTR_DRIVER_NAME)
        return OCI_SUCCESS;
      break;
    }
    case OCI_HTYPE_STMT:
      if (attrtype == OCI_ATTR_PREFETCH_ROWS || attrtype == OCI_ATTR_PREFETCH_MEMORY) return OCI_SUCCESS;
      break;
    case OCI_HTYPE_SERVER:
    case OCI_HTYPE_ENV:
    case OCI_HTYPE_BIND:
    case OCI_HTYPE_DEFINE:
      if (attrtype == OCI_ATTR_CHARSET_FORM || attrtype == OCI_ATTR_CHARSET_ID ||
          attrtype == OCI_ATTR_MAXDATA_SIZE)
        return OCI_SUCCESS;
      break;
    default: break;
  }
  return fail(err, 24315);
}

sword OCIAttrGet(const void* trgthndlp, ub4 trghndltyp, void* attributep, ub4* sizep, ub4 attrtype, OCIError* errhp) {
  Handle* h = lookup(trgthndlp);
  if (!h || h->type != trghndltyp) return OCI_INVALID_HANDLE;
  ErrorH* err = as<ErrorH>(errhp, OCI_HTYPE_ERROR);
  if (errhp && !err) return OCI_INVALID_HANDLE;
  if (!attributep) return fail(err, 24315);
  switch (trghndltyp) {
    case OCI_HTYPE_STMT: {
      auto* st = static_cast<StmtH*>(h);
      switch (attrtype) {
        case OCI_ATTR_STMT_TYPE: return putAttr<ub2>(attributep, sizep, st->stmtType);
        case OCI_ATTR_SQLFNCODE: return putAttr<ub2>(attributep, sizep, st->sqlFnCode);
        case OCI_ATTR_ROW_COUNT: return putAttr<ub4>(attributep, sizep, st->rowCount);
        case OCI_ATTR_ROWS_FETCHED: return putAttr<ub4>(attributep, sizep, st->rowsFetched);
        case OCI_ATTR_PARAM_COUNT:
          return putAttr<ub4>(attributep, sizep, static_cast<ub4>(st->columns.size()));
        case OCI_ATTR_PARSE_ERROR_OFFSET: return putAttr<ub2>(attributep, sizep, st->parseOffset);
        case OCI_ATTR_PREFETCH_ROWS: return putAttr<ub4>(attributep, sizep, 1);
        case OCI_ATTR_STATEMENT: {
          *static_cast<const OraText**>(attributep) = reinterpret_cast<const OraText*>(st->text.c_str());
          if (sizep) *sizep = static_cast<ub4>(st->text.size());
          return OCI_SUCCESS;
        }
        default: break;
      }
      break;
    }
    case OCI_DTYPE_PARAM: {
      const osim::ColumnDesc& c = static_cast<ParamH*>(h)->column;
      switch (attrtype) {
        case OCI_ATTR_NAME: {
          const std::string& name = *static_cast<ParamH*>(h)->name;
          *static_cast<const OraText**>(attributep) = reinterpret_cast<const OraText*>(name.c_str());
          if (sizep) *sizep = static_cast<ub4>(name.size());
          return OCI_SUCCESS;
        }
        case OCI_ATTR_DATA_TYPE: return putAttr<ub2>(attributep, sizep, describeType(c.type));
        case OCI_ATTR_DATA_SIZE: return putAttr<ub2>(attributep, sizep, static_cast<ub2>(c.size));
        case OCI_ATTR_DISP_SIZE: return putAttr<ub2>(attributep, sizep, static_cast<ub2>(c.size));
        case OCI_ATTR_PRECISION: return putAttr<sb2>(attributep, sizep, static_cast<sb2>(c.precision));
        case OCI_ATTR_SCALE: return putAttr<sb1>(attributep, sizep, static_cast<sb1>(c.scale));
        case OCI_ATTR_IS_NULL: return putAttr<ub1>(attributep, sizep, c.nullable ? 1 : 0);
        case OCI_ATTR_CHARSET_FORM:
          if (isCharType(c.type) || c.type == osim::OraType::Clob)
            return putAttr<ub1>(attributep, sizep, c.nchar ? SQLCS_NCHAR : SQLCS_IMPLICIT);
          return putAttr<ub1>(attributep, sizep, 0);
        case OCI_ATTR_CHAR_SIZE:
          return putAttr<ub2>(attributep, sizep, isCharType(c.type) ? static_cast<ub2>(c.size) : 0);
        default: break;
      }
      break;
    }
    case OCI_HTYPE_SVCCTX: {
      auto* svc = static_cast<SvcCtxH*>(h);
      if (attrtype == OCI_ATTR_SERVER) { *static_cast<void**>(attributep) = svc->server; return OCI_SUCCESS; }
      if (attrtype == OCI_ATTR_SESSION) { *static_cast<void**>(attributep) = svc->session; return OCI_SUCCESS; }
      if (attrtype == OCI_ATTR_TRANS) { *static_cast<void**>(attributep) = lookup(svc->trans); return OCI_SUCCESS; }
      if (attrtype == OCI_ATTR_ENV) { *static_cast<void**>(attributep) = svc->parent; return OCI_SUCCESS; }
      break;
    }
    case OCI_HTYPE_SERVER: {
      auto* srv = static_cast<ServerH*>(h);
      if (attrtype == OCI_ATTR_SERVER_STATUS)
        return putAttr<ub4>(attributep, sizep,
                            srv->attached && !srv->lost ? OCI_SERVER_NORMAL : OCI_SERVER_NOT_CONNECTED);
      if (attrtype == OCI_ATTR_ENV) { *static_cast<void**>(attributep) = srv->parent; return OCI_SUCCESS; }
      break;
    }
    case OCI_HTYPE_SESSION: {
      auto* ses = static_cast<SessionH*>(h);
      if (attrtype == OCI_ATTR_USERNAME) {
        *static_cast<const OraText**>(attributep) = reinterpret_cast<const OraText*>(ses->user.c_str());
        if (sizep) *sizep = static_cast<ub4>(ses->user.size());
        return OCI_SUCCESS;
      }
      break;
    }
    default: break;
  }
  return fail(err, 24315);
}

// ================================================================== statements

sword OCIStmtPrepare(OCIStmt* stmtp, OCIError* errhp, const OraText* stmt, ub4 stmt_len, ub4 language, ub4 mode) {
  (void)language; (void)mode;
  auto* st = as<StmtH>(stmtp, OCI_HTYPE_STMT);
  auto* err = as<ErrorH>(errhp, OCI_HTYPE_ERROR);
  if (!st || !err) return OCI_INVALID_HANDLE;
  clearError(err);
  std::unique_lock<std::recursive_mutex> g;
  if (live(st->server)) g = std::unique_lock<std::recursive_mutex>(st->server->call);
  st->dropCursor();
  // A new text drops the binds and defines of the old one.
  while (!st->children.empty()) destroy(st->children.back());
  st->binds.clear();
  st->defines.clear();
  st->text = stmt ? std::string(reinterpret_cast<const char*>(stmt), stmt_len) : std::string();
  st->prepared = true;
  st->stmtType = statementType(st->text);
  st->columns.clear();
  st->executed = false;
  st->query = st->stmtType == OCI_STMT_SELECT;
  st->atEnd = st->endReported = st->described = false;
  st->rowsFetched = st->rowCount = 0;
  st->parseOffset = 0;
  st->sqlFnCode = 0;
  return OCI_SUCCESS;
}

static sword bindCommon(StmtH* st, OCIBind** bindpp, ErrorH* err, const std::string& name, ub4 position,
                        void* valuep, sb4 value_sz, ub2 dty, void* indp, ub2* alenp, ub2* rcodep) {
  if (!st->prepared) return fail(err, 24337);
  switch (dty) {
    case SQLT_STR: case SQLT_CHR: case SQLT_AVC: case SQLT_AFC: case SQLT_LNG: case SQLT_INT:
    case SQLT_UIN: case SQLT_FLT: case SQLT_DAT: case SQLT_NUM: case SQLT_VNU: case SQLT_BIN:
    case SQLT_LBI: case SQLT_RID: case SQLT_LVC: case SQLT_LVB: case SQLT_CLOB: case SQLT_BLOB:
    case SQLT_BFILEE: case SQLT_RSET:
      break;
    default:
      return fail(err, 932);
  }
  if ((dty == SQLT_INT || dty == SQLT_UIN) && value_sz != 1 && value_sz != 2 && value_sz != 4 && value_sz != 8)
    return fail(err, 932);
  if (dty == SQLT_FLT && value_sz != 4 && value_sz != 8) return fail(err, 932);
  BindH* b = nullptr;
  if (bindpp && *bindpp) b = as<BindH>(*bindpp, OCI_HTYPE_BIND);
  if (b && b->parent != st) b = nullptr;
  if (!b) {
    // Binding a name again replaces the earlier bind of that name.
    for (BindH* old : st->binds)
      if ((!name.empty() && old->name == name) || (name.empty() && old->name.empty() && old->position == position))
        b = old;
  }
  if (!b) {
    b = new BindH();
    enroll(b, st);
    st->binds.push_back(b);
  }
  b->name = name;
  b->position = position;
  b->value = valuep;
  b->size = value_sz;
  b->dty = dty;
  b->ind = static_cast<sb2*>(indp);
  b->alen = alenp;
  b->rcode = rcodep;
  if (bindpp) *bindpp = reinterpret_cast<OCIBind*>(b);
  return OCI_SUCCESS;
}

extern "C" sword OCIBindByName(OCIStmt* stmtp, OCIBind** bindpp, OCIError* errhp, const OraText* placeholder,
                               sb4 placeh_len, void* valuep, sb4 value_sz, ub2 dty, void* indp, ub2* alenp,
                               ub2* rcodep, ub4 maxarr_len, ub4* curelep, ub4 mode) {
  (void)maxarr_len; (void)curelep; (void)mode;
  auto* st = as<StmtH>(stmtp, OCI_HTYPE_STMT);
  auto* err = as<ErrorH>(errhp, OCI_HTYPE_ERROR);
  if (!st || !err) return OCI_INVALID_HANDLE;
  clearError(err);
  if (!placeholder) return fail(err, 1036);
  std::string name = placeholderName(placeholder, placeh_len);
  if (name.empty()) return fail(err, 1036);
  return bindCommon(st, bindpp, err, name, 0, valuep, value_sz, dty, indp, alenp, rcodep);
}

extern "C" sword OCIBindByPos(OCIStmt* stmtp, OCIBind** bindpp, OCIError* errhp, ub4 position, void* valuep,
                              sb4 value_sz, ub2 dty, void* indp, ub2* alenp, ub2* rcodep, ub4 maxarr_len,
                              ub4* curelep, ub4 mode) {
  (void)maxarr_len; (void)curelep; (void)mode;
  auto* st = as<StmtH>(stmtp, OCI_HTYPE_STMT);
  auto* err = as<ErrorH>(errhp, OCI_HTYPE_ERROR);
  if (!st || !err) return OCI_INVALID_HANDLE;
  clearError(err);
  if (position == 0) return fail(err, 1036);
  return bindCommon(st, bindpp, err, std::string(), position, valuep, value_sz, dty, indp, alenp, rcodep);
}

extern "C" sword OCIStmtExecute(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, ub4 iters, ub4 rowoff,
                                const OCISnapshot* snap_in, OCISnapshot* snap_out, ub4 mode) {
  (void)rowoff; (void)snap_in; (void)snap_out;
  auto* svc = as<SvcCtxH>(svchp, OCI_HTYPE_SVCCTX);
  auto* st = as<StmtH>(stmtp, OCI_HTYPE_STMT);
  auto* err = as<ErrorH>(errhp, OCI_HTYPE_ERROR);
  if (!svc || !st || !err) return OCI_INVALID_HANDLE;
  clearError(err);
  if (!st->prepared) return fail(err, 24337);
  SessionH* ses = live(svc->session);
  ServerH* srv = live(svc->server);
  if (!srv || !srv->attached) return fail(err, 3114);
  if (!ses || !ses->session) return fail(err, 1012);
  std::lock_guard<std::recursive_mutex> g(srv->call);
  // Parameter descriptors describe the previous execute; a client re-running a statement many
  // times would otherwise pile them up until the handle is freed.
  for (size_t i = st->children.size(); i-- > 0;)
    if (st->children[i]->type == OCI_DTYPE_PARAM) destroy(st->children[i]);
  st->server = srv;
  st->executed = false;
  st->described = false;
  st->atEnd = st->endReported = false;
  st->rowsFetched = st->rowCount = 0;
  st->parseOffset = 0;
  st->columns.clear();
  const bool describeOnly = (mode & OCI_DESCRIBE_ONLY) != 0;
  try {
    if (!st->cursor || st->owner != ses) {
      st->dropCursor();
      st->cursor = ses->session->prepare(st->text);
      st->owner = ses;
      ses->statements.insert(st);
    }
    osim::Statement& cur = *st->cursor;
    if (cur.type() != osim::StmtType::Unknown) st->stmtType = static_cast<ub2>(cur.type());
    st->query = st->stmtType == OCI_STMT_SELECT;
    auto bindAll = [&](ub4 iter) {
      for (BindH* b : st->binds) {
        Value v = boundInput(b, iter);
        if (b->dty == SQLT_RSET && b->value) {
          // A cursor the client bound again: the call goes on with the same rows.
          auto* given = as<StmtH>(*static_cast<void**>(b->value), OCI_HTYPE_STMT);
          if (given && given != st && given->cursor && given->executed && given->owner == ses)
            v = ses->session->cursorValue(*given->cursor);
        }
        cur.bind(bindNameFor(st, b), v);
      }
    };
    sword status = OCI_SUCCESS;
    if (st->query) {
      if (!describeOnly) bindAll(0);
      cur.execute(describeOnly);
      st->columns = cur.columns();
      st->row.resize(st->columns.size());
      st->executed = true;
      st->described = describeOnly;
      st->sqlFnCode = 4;
      if (!describeOnly && iters > 0) status = fetchRows(st, err, iters);
    } else if (describeOnly) {
      st->executed = true;
      st->described = true;
    } else {
      if (iters == 0) return fail(err, 24333);
      ub4 total = 0;
      for (ub4 i = 0; i < iters; ++i) {
        bindAll(i);
        cur.execute(false);
        total += static_cast<ub4>(cur.rowCount());
      }
      st->rowCount = total;
      st->sqlFnCode = static_cast<ub2>(cur.sqlFunctionCode());
      st->executed = true;
      writeBack(st);
    }
    if ((mode & OCI_COMMIT_ON_SUCCESS) && status != OCI_ERROR) ses->session->commit();
    if (status == OCI_SUCCESS) {
      if (int w = cur.warningCode()) {
        setError(err, w, oraMessage(w));
        return OCI_SUCCESS_WITH_INFO;
      }
    }
    return status;
  } catch (const OraError& e) {
    st->parseOffset = static_cast<ub2>(e.parseOffset > 0 ? e.parseOffset : 0);
    if (e.parseOffset > 0 || (st->cursor == nullptr)) st->dropCursor();
    return report(err, srv);
  } catch (...) {
    return report(err, srv);
  }
}

extern "C" sword OCIParamGet(const void* hndlp, ub4 htype, OCIError* errhp, void** parmdpp, ub4 pos) {
  auto* err = as<ErrorH>(errhp, OCI_HTYPE_ERROR);
  if (!err || !parmdpp) return OCI_INVALID_HANDLE;
  if (htype != OCI_HTYPE_STMT) return OCI_INVALID_HANDLE;
  auto* st = as<StmtH>(hndlp, OCI_HTYPE_STMT);
  if (!st) return OCI_INVALID_HANDLE;
  clearError(err);
  if (!st->executed) return fail(err, 24338);
  if (pos == 0 || pos > st->columns.size()) return fail(err, 24334);
  auto* p = new ParamH();
  p->column = st->columns[pos - 1];
  p->name = &st->columns[pos - 1].name;
  enroll(p, st);
  *parmdpp = p;
  return OCI_SUCCESS;
}

extern "C" sword OCIDefineByPos(OCIStmt* stmtp, OCIDefine** defnpp, OCIError* errhp, ub4 position, void* valuep,
                                sb4 value_sz, ub2 dty, void* indp, ub2* rlenp, ub2* rcodep, ub4 mode) {
  (void)mode;
  auto* st = as<StmtH>(stmtp, OCI_HTYPE_STMT);
  auto* err = as<ErrorH>(errhp, OCI_HTYPE_ERROR);
  if (!st || !err) return OCI_INVALID_HANDLE;
  clearError(err);
  if (!st->prepared) return fail(err, 24337);
  if (position == 0 || (st->executed && position > st->columns.size())) return fail(err, 1007);
  switch (dty) {
    case SQLT_STR: case SQLT_CHR: case SQLT_AVC: case SQLT_AFC: case SQLT_LNG: case SQLT_INT:
    case SQLT_UIN: case SQLT_FLT: case SQLT_DAT: case SQLT_NUM: case SQLT_VNU: case SQLT_BIN:
    case SQLT_LBI: case SQLT_RID: case SQLT_LVC: case SQLT_LVB: case SQLT_CLOB: case SQLT_BLOB:
    case SQLT_BFILEE:
      break;
    default:
      return fail(err, 932);
  }
  if (st->defines.size() < position) st->defines.resize(position, nullptr);
  DefineH* d = st->defines[position - 1];
  if (!d) {
    d = new DefineH();
    enroll(d, st);
    st->defines[position - 1] = d;
  }
  d->position = position;
  d->value = valuep;
  d->size = value_sz;
  d->dty = dty;
  d->ind = static_cast<sb2*>(indp);
  d->rlen = rlenp;
  d->rcode = rcodep;
  if (defnpp) *defnpp = reinterpret_cast<OCIDefine*>(d);
  return OCI_SUCCESS;
}

extern "C" sword OCIStmtFetch(OCIStmt* stmtp, OCIError* errhp, ub4 nrows, ub2 orientation, ub4 mode) {
  (void)mode;
  auto* st = as<StmtH>(stmtp, OCI_HTYPE_STMT);
  auto* err = as<ErrorH>(errhp, OCI_HTYPE_ERROR);
  if (!st || !err) return OCI_INVALID_HANDLE;
  clearError(err);
  if (!st->executed || !st->query || st->described) return fail(err, 24338);
  if (!live(st->server)) return fail(err, 3114);
  if (orientation != OCI_FETCH_NEXT && orientation != 0) return fail(err, 1002);
  std::lock_guard<std::recursive_mutex> g(st->server->call);
  if (!st->cursor) return fail(err, 1002);
  if (nrows == 0) {
    // A fetch of no rows closes the cursor.
    st->atEnd = st->endReported = true;
    st->rowsFetched = 0;
    return OCI_SUCCESS;
  }
  if (st->endReported) {
    st->rowsFetched = 0;
    return fail(err, 1002);
  }
  if (st->atEnd) {
    st->rowsFetched = 0;
    st->endReported = true;
    setError(err, 1403, "ORA-01403: no data found");
    return OCI_NO_DATA;
  }
  try {
    return fetchRows(st, err, nrows);
  } catch (...) {
    return report(err, st->server);
  }
}

// ================================================================== errors

extern "C" sword OCIErrorGet(void* hndlp, ub4 recordno, OraText* sqlstate, sb4* errcodep, OraText* bufp,
                             ub4 bufsiz, ub4 type) {
  std::vector<ErrorRecord> records;
  if (type == OCI_HTYPE_ERROR) {
    auto* err = as<ErrorH>(hndlp, OCI_HTYPE_ERROR);
    if (!err) return OCI_INVALID_HANDLE;
    std::lock_guard<std::mutex> g(err->lock);
    records = err->records;
  } else if (type == OCI_HTYPE_ENV) {
    auto* env = as<EnvH>(hndlp, OCI_HTYPE_ENV);
    if (!env) return OCI_INVALID_HANDLE;
    std::lock_guard<std::mutex> g(env->lock);
    records = env->records;
  } else {
    return OCI_INVALID_HANDLE;
  }
  if (sqlstate) sqlstate[0] = '\0';
  if (recordno == 0 || recordno > records.size()) return OCI_NO_DATA;
  const ErrorRecord& r = records[recordno - 1];
  if (errcodep) *errcodep = r.code;
  if (!bufp || bufsiz == 0) return OCI_ERROR;
  const std::string& text = r.text;
  if (text.size() + 1 > bufsiz) {
    std::memcpy(bufp, text.data(), bufsiz - 1);
    bufp[bufsiz - 1] = '\0';
    return OCI_ERROR;
  }
  std::memcpy(bufp, text.c_str(), text.size() + 1);
  return OCI_SUCCESS;
}

// ================================================================== locale and character set

namespace {
// The client's character set is UTF-8: what our own client sends and reads.
// Decodes one UTF-8 sequence at S (N bytes left); answers the code point and its length, or
// U+FFFD and 1 for a broken sequence.
unsigned decodeUtf8(const unsigned char* s, size_t n, size_t* used) {
  const unsigned c = s[0];
  size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || len > n) { *used = 1; return 0xFFFD; }
  unsigned cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t i = 1; i < len; ++i) {
    if ((s[i] & 0xC0) != 0x80) { *used = 1; return 0xFFFD; }
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  *used = len;
  return cp;
}

size_t encodeUtf8(unsigned cp, unsigned char out[4]) {
  if (cp < 0x80) { out[0] = static_cast<unsigned char>(cp); return 1; }
  if (cp < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
    out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
  out[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
  return 4;
}

bool envOrSession(const void* h) {
  return as<EnvH>(h, OCI_HTYPE_ENV) || as<SessionH>(h, OCI_HTYPE_SESSION);
}

// AMERICAN_AMERICA, as the server's NLS_LANGUAGE and NLS_TERRITORY say.
std::string nlsItem(ub2 item) {
  static const char* const days[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
  static const char* const months[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                       "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
  if (item >= OCI_NLS_DAYNAME1 && item < OCI_NLS_DAYNAME1 + 7) return days[item - OCI_NLS_DAYNAME1];
  if (item >= OCI_NLS_ABDAYNAME1 && item < OCI_NLS_ABDAYNAME1 + 7)
    return std::string(days[item - OCI_NLS_ABDAYNAME1], 3);
  if (item >= OCI_NLS_MONTHNAME1 && item < OCI_NLS_MONTHNAME1 + 12) return months[item - OCI_NLS_MONTHNAME1];
  if (item >= OCI_NLS_ABMONTHNAME1 && item < OCI_NLS_ABMONTHNAME1 + 12)
    return std::string(months[item - OCI_NLS_ABMONTHNAME1], 3);
  switch (item) {
    case OCI_NLS_YES: return "YES";
    case OCI_NLS_NO: return "NO";
    case OCI_NLS_AM: return "AM";
    case OCI_NLS_PM: return "PM";
    case OCI_NLS_AD: return "AD";
    case OCI_NLS_BC: return "BC";
    case OCI_NLS_DECIMAL: return ".";
    case OCI_NLS_GROUP: return ",";
    case OCI_NLS_DEBIT: return "-";
    case OCI_NLS_CREDIT: return "";
    case OCI_NLS_DATEFORMAT: return "DD-MON-YY";
    case OCI_NLS_INT_CURRENCY: return "USD";
    case OCI_NLS_LOC_CURRENCY: return "$";
    case OCI_NLS_LANGUAGE: return "AMERICAN";
    case OCI_NLS_ABLANGUAGE: return "US";
    case OCI_NLS_TERRITORY: return "AMERICA";
    case OCI_NLS_CHARACTER_SET: return "UTF8";
    case OCI_NLS_LINGUISTIC_NAME: return "BINARY";
    case OCI_NLS_CALENDAR: return "GREGORIAN";
    case OCI_NLS_ABTERRITORY: return "US";
    case OCI_NLS_LISTSEP: return ",";
    case OCI_NLS_MONDECIMAL: return ".";
    case OCI_NLS_MONGROUP: return ",";
    default: return std::string(1, '\0');  // not an item we know
  }
}
}  // namespace

// Multibyte (UTF-8) to UTF-16 code units. DSTLEN counts characters; with DSTLEN 0 only the
// length is measured.
sword OCICharSetToUnicode(void* hndl, ub2* dst, size_t dstlen, const OraText* src, size_t srclen, size_t* rsize) {
  if (!envOrSession(hndl)) return OCI_INVALID_HANDLE;
  if (!src && srclen) return OCI_ERROR;
  size_t out = 0, i = 0;
  while (i < srclen) {
    size_t used = 0;
    unsigned cp = decodeUtf8(src + i, srclen - i, &used);
    const size_t units = cp >= 0x10000 ? 2 : 1;
    if (dstlen) {
      if (out + units > dstlen) break;
      if (units == 2) {
        cp -= 0x10000;
        dst[out] = static_cast<ub2>(0xD800 | (cp >> 10));
        dst[out + 1] = static_cast<ub2>(0xDC00 | (cp & 0x3FF));
      } else {
        dst[out] = static_cast<ub2>(cp);
      }
    }
    out += units;
    i += used;
  }
  if (dstlen && out < dstlen) dst[out] = 0;
  if (rsize) *rsize = out;
  return OCI_SUCCESS;
}

// UTF-16 code units to multibyte (UTF-8). DSTLEN counts bytes; with DSTLEN 0 only the length
// is measured. A lone surrogate becomes "?", as characters without a mapping do.
sword OCIUnicodeToCharSet(void* hndl, OraText* dst, size_t dstlen, const ub2* src, size_t srclen, size_t* rsize) {
  if (!envOrSession(hndl)) return OCI_INVALID_HANDLE;
  if (!src && srclen) return OCI_ERROR;
  size_t out = 0;
  for (size_t i = 0; i < srclen; ++i) {
    unsigned cp = src[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < srclen && src[i + 1] >= 0xDC00 && src[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (src[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = '?';
    }
    unsigned char bytes[4];
    const size_t n = encodeUtf8(cp, bytes);
    if (dstlen) {
      if (out + n > dstlen) break;
      std::memcpy(dst + out, bytes, n);
    }
    out += n;
  }
  if (dstlen && out < dstlen) dst[out] = 0;
  if (rsize) *rsize = out;
  return OCI_SUCCESS;
}

sword OCINlsGetInfo(void* hndl, OCIError* errhp, OraText* buf, size_t buflen, ub2 item) {
  if (!envOrSession(hndl)) return OCI_INVALID_HANDLE;
  ErrorH* err = as<ErrorH>(errhp, OCI_HTYPE_ERROR);
  if (!err) return OCI_INVALID_HANDLE;
  clearError(err);
  const std::string v = nlsItem(item);
  if (v.size() == 1 && v[0] == '\0') return OCI_ERROR;
  if (!buf || buflen < v.size() + 1) return OCI_ERROR;
  std::memcpy(buf, v.c_str(), v.size() + 1);
  return OCI_SUCCESS;
}

// ================================================================== transactions

// A local transaction begins with the session's first change whatever is said here: a start
// needs OCI_TRANS_NEW, as Oracle asks of local transactions.
sword OCITransStart(OCISvcCtx* svchp, OCIError* errhp, uword timeout, ub4 flags) {
  (void)timeout;
  auto* svc = as<SvcCtxH>(svchp, OCI_HTYPE_SVCCTX);
  auto* err = as<ErrorH>(errhp, OCI_HTYPE_ERROR);
  if (!svc || !err) return OCI_INVALID_HANDLE;
  clearError(err);
  SessionH* ses = live(svc->session);
  if (!ses || !ses->session || !ses->server) return fail(err, 1012);
  if (!(flags & OCI_TRANS_NEW)) return fail(err, 24752);
  return OCI_SUCCESS;
}

// ================================================================== LOB locators

namespace {

// The locator of a LOB call on a live session, or the OCI status to return.
struct LobCall {
  sword status = OCI_SUCCESS;
  ErrorH* err = nullptr;
  SessionH* ses = nullptr;
  LobH* lob = nullptr;
};

LobCall lobCall(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, bool file) {
  LobCall c;
  auto* svc = as<SvcCtxH>(svchp, OCI_HTYPE_SVCCTX);
  c.err = as<ErrorH>(errhp, OCI_HTYPE_ERROR);
  if (!svc || !c.err) { c.status = OCI_INVALID_HANDLE; return c; }
  clearError(c.err);
  c.ses = live(svc->session);
  if (!c.ses || !c.ses->session || !c.ses->server) { c.status = fail(c.err, 1012); return c; }
  Handle* h = lookup(locp);
  if (!h || (h->type != OCI_DTYPE_LOB && h->type != OCI_DTYPE_FILE)) { c.status = OCI_INVALID_HANDLE; return c; }
  c.lob = static_cast<LobH*>(h);
  if (!c.lob->initialized || (file && c.lob->kind != osim::OraType::Bfile)) c.status = fail(c.err, 22275);
  return c;
}

// Length in the LOB's own unit: characters of a CLOB (one byte each in the single-byte
// database character set), bytes of a BLOB or BFILE.
ub4 lobLength(const LobH& l) { return static_cast<ub4>(l.data.size()); }

}  // namespace

sword OCILobGetLength(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, ub4* lenp) {
  LobCall c = lobCall(svchp, errhp, locp, false);
  if (c.status != OCI_SUCCESS) return c.status;
  if (!lenp) return fail(c.err, 22275);
  if (c.lob->kind == osim::OraType::Bfile && !c.lob->opened) return fail(c.err, 22289, "GETLENGTH");
  *lenp = lobLength(*c.lob);
  return OCI_SUCCESS;
}

// Reads *AMTP units from OFFSET (1-based). With a buffer smaller than the amount, the call
// returns OCI_NEED_DATA and the next calls go on where it stopped (polling), or with a callback
// hands every piece to it; an amount of 0 reads to the end.
sword OCILobRead(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, ub4* amtp, ub4 offset, void* bufp,
                 ub4 bufl, void* ctxp, OCICallbackLobRead cbfp, ub2 csid, ub1 csfrm) {
  (void)csid; (void)csfrm;
  LobCall c = lobCall(svchp, errhp, locp, false);
  if (c.status != OCI_SUCCESS) return c.status;
  LobH& l = *c.lob;
  if (!amtp || !bufp || bufl == 0) return fail(c.err, 22275);
  if (l.kind == osim::OraType::Bfile && !l.opened) return fail(c.err, 22289, "FILEREAD");
  const ub4 len = lobLength(l);
  ub4 from, end;
  if (l.pollNext && !cbfp) {  // the next piece of a polling read
    from = l.pollNext;
    end = l.pollEnd;
  } else {
    if (offset == 0) offset = 1;
    if (offset > len) {
      *amtp = 0;
      l.pollNext = 0;
      return OCI_NO_DATA;
    }
    from = offset;
    end = *amtp == 0 ? len : std::min<ub4>(len, offset - 1 + *amtp);
  }
  auto piece = [&](ub4 at) {
    ub4 n = std::min<ub4>(bufl, end - (at - 1));
    std::memcpy(bufp, l.data.data() + (at - 1), n);
    return n;
  };
  if (cbfp) {
    ub4 total = 0;
    bool first = true;
    for (ub4 at = from; at <= end;) {
      ub4 n = piece(at);
      at += n;
      total += n;
      ub1 kind = at > end ? (first ? OCI_ONE_PIECE : OCI_LAST_PIECE) : (first ? OCI_FIRST_PIECE : OCI_NEXT_PIECE);
      first = false;
      if (cbfp(ctxp, bufp, n, kind) < 0) break;
    }
    *amtp = total;
    return OCI_SUCCESS;
  }
  ub4 n = piece(from);
  *amtp = n;
  if (from + n <= end) {
    l.pollNext = from + n;
    l.pollEnd = end;
    return OCI_NEED_DATA;
  }
  l.pollNext = 0;
  return OCI_SUCCESS;
}

namespace {

// Puts N units of P at 1-based offset AT of a LOB's value; a gap past its end is filled with
// spaces in a CLOB and zero bytes in a BLOB.
void placeInLob(std::string& data, ub4 at, const char* p, ub4 n, osim::OraType kind) {
  const size_t from = at - 1;
  if (data.size() < from) data.resize(from, kind == osim::OraType::Blob ? '\0' : ' ');
  if (data.size() < from + n) data.resize(from + n);
  std::memcpy(&data[from], p, n);
}

// Writes VALUE to the row the locator came from, in the session's transaction, and keeps it
// as the locator's value. A locator that knows no locked row cannot write (ORA-22920).
sword storeLob(LobCall& c, LobH& l, std::string value) {
  if (l.kind == osim::OraType::Bfile) return fail(c.err, 22275);
  if (!l.located) return fail(c.err, 22920);
  std::lock_guard<std::recursive_mutex> g(c.ses->server->call);
  try {
    c.ses->session->writeLob(l.at, l.kind == osim::OraType::Blob ? Value::bytes(value) : Value::text(value));
  } catch (...) {
    l.writeNext = 0;
    return report(c.err, c.ses->server);
  }
  l.data = std::move(value);
  l.pollNext = 0;
  return OCI_SUCCESS;
}

}  // namespace

// Writes *AMTP units (characters of a CLOB, bytes of a BLOB) at OFFSET (1-based) in one piece,
// or piecewise: OCI_FIRST_PIECE announces the amount (0: as the pieces come) and returns
// OCI_NEED_DATA until OCI_LAST_PIECE, or with a callback asks it for the pieces after the
// first. *AMTP returns what was written.
sword OCILobWrite(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, ub4* amtp, ub4 offset, void* bufp,
                  ub4 buflen, ub1 piece, void* ctxp, OCICallbackLobWrite cbfp, ub2 csid, ub1 csfrm) {
  (void)csid; (void)csfrm;
  LobCall c = lobCall(svchp, errhp, locp, false);
  if (c.status != OCI_SUCCESS) return c.status;
  LobH& l = *c.lob;
  if (!amtp || (!bufp && buflen)) return fail(c.err, 24801);
  const char* buf = static_cast<const char*>(bufp);
  if (piece == OCI_ONE_PIECE) {
    const ub4 n = *amtp == 0 ? buflen : *amtp;
    if (n > buflen) return fail(c.err, 24811);
    if (offset == 0) return fail(c.err, 24801);
    std::string value = l.data;
    placeInLob(value, offset, buf, n, l.kind);
    const sword rc = storeLob(c, l, std::move(value));
    *amtp = rc == OCI_SUCCESS ? n : 0;
    return rc;
  }
  if (piece == OCI_FIRST_PIECE) {
    if (offset == 0) return fail(c.err, 24801);
    l.writeNext = offset;
    l.writeTotal = *amtp;
    l.written = 0;
  } else if ((piece != OCI_NEXT_PIECE && piece != OCI_LAST_PIECE) || l.writeNext == 0) {
    return fail(c.err, 24801);
  }
  std::string value = l.data;
  placeInLob(value, l.writeNext, buf, buflen, l.kind);
  l.writeNext += buflen;
  l.written += buflen;
  ub1 next = piece;
  if (piece == OCI_FIRST_PIECE && cbfp) {
    // The callback hands the further pieces; they are written as one value.
    std::vector<char> room(buf, buf + buflen);
    do {
      ub4 len = buflen;
      next = OCI_LAST_PIECE;
      if (cbfp(ctxp, room.data(), &len, &next) < 0) {
        l.writeNext = 0;
        return fail(c.err, 24801);
      }
      len = std::min<ub4>(len, static_cast<ub4>(room.size()));
      placeInLob(value, l.writeNext, room.data(), len, l.kind);
      l.writeNext += len;
      l.written += len;
    } while (next != OCI_LAST_PIECE);
  }
  const bool last = next == OCI_LAST_PIECE;
  if (last && l.writeTotal && l.written < l.writeTotal) {
    l.writeNext = 0;
    *amtp = 0;
    return fail(c.err, 24811);
  }
  const ub4 resumeAt = l.writeNext;
  const sword rc = storeLob(c, l, std::move(value));
  *amtp = l.written;
  if (rc != OCI_SUCCESS) return rc;
  if (!last) {
    l.writeNext = resumeAt;
    return OCI_NEED_DATA;
  }
  l.writeNext = 0;
  return OCI_SUCCESS;
}

// Cuts the LOB to NEWLEN units (ORA-22926 when it is shorter).
sword OCILobTrim(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, ub4 newlen) {
  LobCall c = lobCall(svchp, errhp, locp, false);
  if (c.status != OCI_SUCCESS) return c.status;
  if (newlen > lobLength(*c.lob)) return fail(c.err, 22926);
  return storeLob(c, *c.lob, c.lob->data.substr(0, newlen));
}

// Blanks *AMOUNT units from OFFSET (spaces in a CLOB, zero bytes in a BLOB), no further than
// the LOB's end; *AMOUNT returns how many were erased.
sword OCILobErase(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, ub4* amount, ub4 offset) {
  LobCall c = lobCall(svchp, errhp, locp, false);
  if (c.status != OCI_SUCCESS) return c.status;
  if (!amount || offset == 0) return fail(c.err, 24801);
  LobH& l = *c.lob;
  const ub4 len = lobLength(l);
  const ub4 n = offset > len ? 0 : std::min<ub4>(*amount, len - offset + 1);
  std::string value = l.data;
  if (n) value.replace(offset - 1, n, n, l.kind == osim::OraType::Blob ? '\0' : ' ');
  const sword rc = storeLob(c, l, std::move(value));
  *amount = rc == OCI_SUCCESS ? n : 0;
  return rc;
}

// Appends the value of SRC_LOCP to the LOB of DST_LOCP (both CLOBs or both BLOBs).
sword OCILobAppend(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* dst_locp, OCILobLocator* src_locp) {
  LobCall c = lobCall(svchp, errhp, dst_locp, false);
  if (c.status != OCI_SUCCESS) return c.status;
  Handle* h = lookup(src_locp);
  if (!h || h->type != OCI_DTYPE_LOB) return OCI_INVALID_HANDLE;
  const LobH& src = *static_cast<LobH*>(h);
  if (!src.initialized || src.kind != c.lob->kind) return fail(c.err, 22275);
  return storeLob(c, *c.lob, c.lob->data + src.data);
}

// Opens a BFILE read-only: its directory alias must name a directory the user may read.
sword OCILobFileOpen(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* filep, ub1 mode) {
  LobCall c = lobCall(svchp, errhp, filep, true);
  if (c.status != OCI_SUCCESS) return c.status;
  if (mode != OCI_FILE_READONLY) return fail(c.err, 22275);
  std::string path;
  {
    std::lock_guard<std::recursive_mutex> g(c.ses->server->call);
    try {
      auto q = c.ses->session->prepare("SELECT DIRECTORY_PATH FROM ALL_DIRECTORIES WHERE DIRECTORY_NAME = :d");
      q->bind("D", Value::text(c.lob->directory));
      q->execute();
      std::vector<Value> row;
      if (q->fetch(row) && !row.empty() && !row[0].isNull()) path = row[0].s;
    } catch (const OraError&) {
      path.clear();  // no directory objects on this server: the alias names none
    }
  }
  std::string content;
  bool found = false;
  if (!path.empty() && c.lob->file.find('/') == std::string::npos) {
    std::ifstream in(path + "/" + c.lob->file, std::ios::binary);
    if (in) {
      content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      found = !in.bad();
    }
  }
  if (!found) return fail(c.err, 22285, "FILEOPEN");
  c.lob->data = std::move(content);
  c.lob->opened = true;
  c.lob->pollNext = 0;
  return OCI_SUCCESS;
}

sword OCILobFileClose(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* filep) {
  LobCall c = lobCall(svchp, errhp, filep, true);
  if (c.status != OCI_SUCCESS) return c.status;
  c.lob->opened = false;
  c.lob->data.clear();
  c.lob->pollNext = 0;
  return OCI_SUCCESS;
}

// Our own control call for tests: see osim::setFault.
// 0 when the fault was set, -1 when its text was not understood (and nothing changed).
extern "C" int oraclesim_set_fault(const char* fault) { return osim::setFault(fault ? fault : "") ? 0 : -1; }

}  // extern "C"
