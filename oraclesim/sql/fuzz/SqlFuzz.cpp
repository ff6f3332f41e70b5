// Fuzzes lexer, parser, translator and the translated SQL on SQLite: any input must end in a
// result or an OraError, never a crash, a hang or a sanitizer report.
//
// Build and run (clang):
//   cmake -S oraclesim/sql/fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++
//   cmake --build build-fuzz
//   build-fuzz/sql_fuzz -max_total_time=300 -max_len=2048 oraclesim/sql/fuzz/corpus
// New inputs that grow coverage are written into the corpus folder; keep the useful ones.
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "sql/Functions.h"
#include "sql/Parser.h"
#include "sql/Translator.h"

using namespace osim;
using namespace osim::sql;

namespace {

CatalogColumn column(const char* name, OraType t, int size, int p = 0, int s = 0) {
  CatalogColumn c;
  c.name = name;
  c.sqlName = std::string("c_") + name;
  c.type = t;
  c.size = size;
  c.precision = p;
  c.scale = s;
  return c;
}

class Cat : public Catalog {
public:
  std::optional<RowSource> table(const std::string&, const std::string& name,
                                 const std::string&) override {
    if (name != "T" && name != "U" && name != "DUAL") return std::nullopt;
    RowSource r;
    r.owner = "X";
    r.name = name;
    r.sql = "t_store";
    r.rowidSql = "rid";
    r.columns = {column("A", OraType::Number, 22, 5, 2), column("B", OraType::Varchar2, 10),
                 column("C", OraType::Date, 7), column("D", OraType::Number, 22)};
    return r;
  }
  std::optional<SequenceRef> sequence(const std::string&, const std::string& n) override {
    if (n != "S") return std::nullopt;
    return SequenceRef{"X", "S"};
  }
};

class Host : public FunctionHost {
public:
  SessionContext ctx;
  int64_t n = 0;
  Host() { ctx.user = "X"; ctx.sysdate = OraDate{2000, 1, 1, 0, 0, 0}; }
  const SessionContext& context() override { return ctx; }
  int64_t nextval(const std::string&, const std::string&) override { return ++n; }
  int64_t currval(const std::string&, const std::string&) override { return n; }
};

int g_budget = 0;

sqlite3* database(Host& host) {
  static sqlite3* db = nullptr;
  if (!db) {
    sqlite3_open(":memory:", &db);
    registerFunctions(db, &host);
    sqlite3_exec(db,
                 "CREATE TABLE t_store (rid TEXT, c_A, c_B, c_C, c_D);"
                 "INSERT INTO t_store VALUES ('r1', 1.5, 'abc', 2451545.0, NULL),"
                 "('r2', NULL, '', 2451546.5, 3), ('r3', 7, 'xyz', NULL, 1)",
                 nullptr, nullptr, nullptr);
  }
  return db;
}

void run(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return;
  for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) bindValue(st, i, Value::text("1"));
  int rows = 0;
  while (sqlite3_step(st) == SQLITE_ROW && ++rows < 100)
    for (int c = 0; c < sqlite3_column_count(st); ++c) columnValue(st, c, OraType::Number);
  sqlite3_finalize(st);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Host host;
  static Cat cat;
  std::string sql(reinterpret_cast<const char*>(data), size);
  classify(sql);
  try {
    StatementPtr s = parseStatement(sql);
    sqlite3* db = database(host);
    // a step budget instead of a clock: recursive walks and cross joins stay short
    g_budget = 0;
    sqlite3_progress_handler(db, 1000, [](void*) { return ++g_budget > 200 ? 1 : 0; }, nullptr);
    if (auto* q = dynamic_cast<SelectStmt*>(s.get())) {
      run(db, compileQuery(*q, cat).sql);
    } else if (s->kind == StmtKind::Insert || s->kind == StmtKind::Update ||
               s->kind == StmtKind::Delete) {
      run(db, compileDml(*s, cat).sql);
    }
  } catch (const OraError&) {
  }
  return 0;
}
