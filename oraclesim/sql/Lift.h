// Literals lifted out of INSERT ... VALUES, so that statements written with literals that
// differ only in them share one parse, one translation and one prepared SQLite statement. Each
// text stays its own statement for the shared pool; only the server's work is shared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sql/Ast.h"
#include "sql/Lexer.h"

namespace osim::sql {

struct LiftedLiteral {
  enum class Kind { Integer, Real, Exact, Text };
  Kind kind = Kind::Text;
  int64_t i = 0;      // Integer
  std::string value;  // Real: the literal as SQLite reads it; Exact: the stored bytes; Text
  int offset = 0;     // where the literal stands in the statement's text
};

// What a number literal as written stands for, as the translator writes it into SQL: false when
// it is no number (VALUE is then the text to paste).
bool numberLiteralValue(const std::string& text, LiftedLiteral& out);

struct LiteralShape {
  std::string key;  // the text with each lifted literal replaced by a mark of its kind
  std::vector<LiftedLiteral> values;
};

// The shape of an INSERT ... VALUES whose items include plain number or string literals (each
// an item of its own). False when there is nothing to lift or a literal cannot be lifted as is.
bool insertLiteralShape(const std::string& sql, const std::vector<Token>& tokens, LiteralShape& out);

// Turns the lifted literals of STMT (parsed from the text SHAPE was taken from) into
// placeholders named liftedName(k). False, leaving STMT as it was, when they are not all
// literal items of its VALUES list.
bool bindLiftedLiterals(Statement& stmt, const LiteralShape& shape);

// The placeholder of lifted literal K; no Oracle bind can be named so.
std::string liftedName(size_t k, LiftedLiteral::Kind kind);
// Whether placeholder NAME stands for a lifted literal: its number and kind.
bool isLiftedName(const std::string& name, size_t& k, LiftedLiteral::Kind& kind);

}  // namespace osim::sql
