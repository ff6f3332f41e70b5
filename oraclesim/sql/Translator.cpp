#include "sql/Translator.h"

#include "sql/Parser.h"

namespace osim::sql {

std::string bindParameter(size_t i) { return ":b" + std::to_string(i + 1); }

std::string quoteSqliteName(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

CompiledQuery compileQuery(const Query&, Catalog&, VariableScope*) {
  throw OraError(900, oraMessage(900));
}
CompiledQuery compileQuery(const SelectStmt& s, Catalog& c, VariableScope* v) {
  return compileQuery(*s.query, c, v);
}
CompiledDml compileDml(const Statement&, Catalog&, VariableScope*) {
  throw OraError(900, oraMessage(900));
}
CompiledExpr compileExpression(const Expr&, Catalog&, VariableScope*) {
  throw OraError(900, oraMessage(900));
}
std::string describeName(const std::string& sql, int begin, int end) {
  return sql.substr(begin, end - begin);
}

}  // namespace osim::sql
