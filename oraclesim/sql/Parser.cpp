#include "sql/Parser.h"

namespace osim::sql {

StatementPtr parseStatement(const std::string& sql) {
  lex(sql);
  throw OraError(900, oraMessage(900), 0);
}

ExprPtr parseExpression(const std::string& text) {
  lex(text);
  throw OraError(936, oraMessage(936), 0);
}

}  // namespace osim::sql
