// Tokens of Oracle 8 SQL and PL/SQL. Every token knows the byte offset where it starts, which is
// what a parse error reports to the client (OCI_ATTR_PARSE_ERROR_OFFSET).
#pragma once

#include <string>
#include <vector>

namespace osim::sql {

enum class Tok {
  Ident,      // unquoted identifier, upper-cased in `text` (keywords are identifiers too)
  QuotedIdent,// "Quoted": `text` without the quotes, case kept
  Number,     // 1, 1.5, .5, 1e3: `text` as written
  String,     // 'it''s': `text` is the value (it's)
  Bind,       // :name or :1 -- `text` is the upper-cased name without the colon
  Op,         // operators and punctuation: `text` is the operator ( ) , ; . + - * / || = <> != ^=
              // < > <= >= := => .. ** (+) @ %
  End,        // end of input; offset = size of the text
};

struct Token {
  Tok kind = Tok::End;
  std::string text;
  int offset = 0;  // byte offset of the first character
  int length = 0;  // bytes of the source text the token spans

  bool is(Tok k, const char* t) const { return kind == k && text == t; }
  bool isOp(const char* t) const { return kind == Tok::Op && text == t; }
  // An unquoted identifier equal to WORD (upper case).
  bool isWord(const char* word) const { return kind == Tok::Ident && text == word; }
};

// Splits SQL into tokens, comments dropped; the last token is Tok::End.
// Errors: OraError 1756 (unterminated string), 911 (character that cannot start a token), 972
// would be Oracle's for an unterminated quoted identifier (we give 1740 "missing double quote").
std::vector<Token> lex(const std::string& sql);

// Line (1-based) and column (1-based, in bytes) of a byte offset: the ORA-06550 position.
void lineColumn(const std::string& sql, int offset, int& line, int& column);

}  // namespace osim::sql
