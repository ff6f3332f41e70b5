// Name resolution for one session: tables, views, synonyms, sequences and functions as the
// session sees them, turned into row sources the SQL translator splices into SQLite.
#pragma once

#include "host/SessionHost.h"
#include "sql/Catalog.h"

#include <optional>
#include <string>
#include <vector>

namespace osim {

// Resolves names to row sources for one session (sql::Catalog).
class CatalogImpl : public sql::Catalog {
public:
  CatalogImpl(SessionHost& s, sqlite3* c) : s_(s), c_(c) {}
  std::optional<sql::RowSource> table(const std::string& schema, const std::string& name,
                                      const std::string& dblink) override;
  std::optional<sql::RowSource> remoteTable(const std::string& schema, const std::string& name,
                                            const std::string& dblink);
  std::optional<sql::SequenceRef> sequence(const std::string& schema,
                                           const std::string& name) override;
  std::optional<sql::FunctionRef> function(const std::vector<std::string>& parts) override;
  bool oracle7() const override { return s_.oracle7; }
  // Objects the statement read (for V$ACCESS).
  std::vector<Access> touched;
  // Why an invalid view still does not compile (its ORA-04063 says only that it has errors).
  std::string viewError;

private:
  std::optional<sql::RowSource> userObject(const std::string& owner, const std::string& name,
                                           int depth);
  SessionHost& s_;
  sqlite3* c_;
  // While a view's query compiles: its owner, for unqualified names and rights.
  std::string definer_;
  int64_t definerNo_ = -1;
  bool resolvedUserTable_ = false;   // the last resolution ended at a user table
};

}  // namespace osim
