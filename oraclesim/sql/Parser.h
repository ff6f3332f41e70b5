// Parsing Oracle 8 SQL and PL/SQL into the tree of Ast.h.
#pragma once

#include <string>

#include "sql/Ast.h"

namespace osim::sql {

// What OCI reports right after a prepare, found from the leading keywords only: it never
// throws, whatever follows them.
struct StatementInfo {
  StmtType type = StmtType::Unknown;  // OCI_ATTR_STMT_TYPE
  int functionCode = 0;               // OCI_ATTR_SQLFNCODE (0 when the words are unknown)
  bool isQuery = false;               // SELECT (also a parenthesised one)
  bool isPlsql = false;               // BEGIN / DECLARE / <<label>> block
  bool isDdl = false;                 // commits first on Oracle
};
StatementInfo classify(const std::string& sql) noexcept;

// Parses one statement. A SQL statement may not end in ';' (ORA-00911 as on Oracle); a PL/SQL
// block must end with "END;" (what follows the block, blanks aside, is an error) and so must a
// stored unit's source.
// Errors: OraError with Oracle's code (900, 905, 907, 917, 921, 923, 933, 936, 1756, 911 ...) and
// parseOffset = the byte offset of the offending token. Anonymous blocks give 6550 with
// "line L, column C:\nPLS-00103: Encountered the symbol ..." text.
StatementPtr parseStatement(const std::string& sql);

// Parses a standalone expression (for example a column DEFAULT kept in the dictionary).
ExprPtr parseExpression(const std::string& text);

// Oracle's message for an error code, from the server's error table ("ORA-00942: table or view
// does not exist"); %s markers are filled from args in order.
std::string oraMessage(int code, const std::vector<std::string>& args = {});

}  // namespace osim::sql
