// The handle objects behind the OCI entry points. Every handle is registered while it lives,
// so a stale or foreign pointer is answered with OCI_INVALID_HANDLE instead of a crash.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "oci/oci.h"

namespace ocisim {

struct ErrorRecord {
  int code = 0;
  std::string text;  // "ORA-nnnnn: message"
};

struct Handle {
  explicit Handle(ub4 t) : type(t) {}
  virtual ~Handle() = default;
  ub4 type;
  Handle* parent = nullptr;
  std::vector<Handle*> children;
};

struct EnvH : Handle {
  EnvH() : Handle(OCI_HTYPE_ENV) {}
  ub4 mode = 0;
  std::mutex lock;
  std::vector<ErrorRecord> records;
};

struct ErrorH : Handle {
  ErrorH() : Handle(OCI_HTYPE_ERROR) {}
  std::mutex lock;
  std::vector<ErrorRecord> records;
};

struct SessionH;

struct ServerH : Handle {
  ServerH() : Handle(OCI_HTYPE_SERVER) {}
  std::shared_ptr<osim::Database> db;
  bool attached = false;
  bool lost = false;              // the connection saw ORA-03113 / 03114
  std::recursive_mutex call;      // one call at a time on a connection
  std::mutex breakLock;           // guards the engine sessions against OCIBreak
  std::set<SessionH*> sessions;   // sessions begun on this server
};

struct StmtH;

struct SessionH : Handle {
  SessionH() : Handle(OCI_HTYPE_SESSION) {}
  std::string user;
  std::string password;
  ServerH* server = nullptr;
  std::unique_ptr<osim::Session> session;
  std::set<StmtH*> statements;    // statements holding engine cursors of this session
};

struct SvcCtxH : Handle {
  SvcCtxH() : Handle(OCI_HTYPE_SVCCTX) {}
  ServerH* server = nullptr;
  SessionH* session = nullptr;
  Handle* trans = nullptr;        // the transaction handle set by OCI_ATTR_TRANS
};

struct BindH : Handle {
  BindH() : Handle(OCI_HTYPE_BIND) {}
  std::string name;  // upper-case, without the colon; empty for a bind by position
  ub4 position = 0;
  void* value = nullptr;
  sb4 size = 0;
  ub2 dty = 0;
  sb2* ind = nullptr;
  ub2* alen = nullptr;
  ub2* rcode = nullptr;
};

struct DefineH : Handle {
  DefineH() : Handle(OCI_HTYPE_DEFINE) {}
  ub4 position = 0;
  void* value = nullptr;
  sb4 size = 0;
  ub2 dty = 0;
  sb2* ind = nullptr;
  ub2* rlen = nullptr;
  ub2* rcode = nullptr;
};

struct ParamH : Handle {
  ParamH() : Handle(OCI_DTYPE_PARAM) {}
  osim::ColumnDesc column;
  // The name as OCI_ATTR_NAME hands it out: kept by the statement's describe, so that it stays
  // valid after the descriptor is freed, until the statement runs again.
  const std::string* name = nullptr;
};

struct StmtH : Handle {
  StmtH() : Handle(OCI_HTYPE_STMT) {}
  ~StmtH() override;
  std::string text;
  bool prepared = false;
  ub2 stmtType = 0;
  std::unique_ptr<osim::Statement> cursor;
  SessionH* owner = nullptr;      // session whose engine statement CURSOR is
  ServerH* server = nullptr;      // connection of the last execute
  std::vector<BindH*> binds;
  std::vector<DefineH*> defines;  // index = position - 1
  std::vector<osim::ColumnDesc> columns;
  std::vector<osim::Value> row;
  std::vector<osim::CellView> cells;  // the row in hand, viewed in the engine's storage
  bool executed = false;
  bool query = false;
  bool described = false;         // describe-only execute: no rows to fetch
  bool atEnd = false;
  bool endReported = false;
  ub4 rowsFetched = 0;
  ub4 rowCount = 0;
  ub2 parseOffset = 0;
  ub2 sqlFnCode = 0;
  void dropCursor();
};

// A LOB locator (OCI_DTYPE_LOB) or a BFILE locator (OCI_DTYPE_FILE). The server hands out the
// value as of the fetch, as a read-consistent locator reads it.
struct LobH : Handle {
  explicit LobH(ub4 t) : Handle(t) {}
  bool initialized = false;       // filled by a fetch (a NULL column leaves it empty)
  osim::OraType kind = osim::OraType::Clob;
  bool nchar = false;
  std::string data;               // CLOB text, BLOB bytes; a BFILE's content once it is open
  std::string directory, file;    // BFILE
  bool opened = false;
  ub4 pollNext = 0;               // 1-based offset of the next piece of a polling read; 0: none
  ub4 pollEnd = 0;
  // The row the value came from, when the query locked it: a write goes there.
  bool located = false;
  osim::LobLocation at;
  ub4 writeNext = 0;              // 1-based offset of the next piece of a piecewise write; 0: none
  ub4 writeTotal = 0;             // the amount the write announced (0: as the pieces come)
  ub4 written = 0;
};

// Handles that are not modelled beyond their type (transaction, describe, snapshot, rowid).
struct PlainH : Handle {
  explicit PlainH(ub4 t) : Handle(t) {}
};

}  // namespace ocisim
