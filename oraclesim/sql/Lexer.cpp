#include "sql/Lexer.h"

#include <cctype>

#include "sql/Parser.h"

namespace osim::sql {

namespace {

bool identStart(unsigned char c) { return std::isalpha(c) || c >= 0x80; }
bool identChar(unsigned char c) {
  return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80;
}

std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::vector<Token> lex(const std::string& sql) {
  std::vector<Token> out;
  const size_t n = sql.size();
  size_t i = 0;
  auto push = [&](Tok k, std::string text, size_t start) {
    Token t;
    t.kind = k;
    t.text = std::move(text);
    t.offset = static_cast<int>(start);
    t.length = static_cast<int>(i - start);
    out.push_back(std::move(t));
  };
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(sql[i]);
    if (std::isspace(c)) { ++i; continue; }
    size_t start = i;
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      size_t e = sql.find("*/", i + 2);
      i = e == std::string::npos ? n : e + 2;
      continue;
    }
    if (identStart(c)) {
      while (i < n && identChar(static_cast<unsigned char>(sql[i]))) ++i;
      if (i - start > 30) throw OraError(972, oraMessage(972), static_cast<int>(start));
      push(Tok::Ident, upper(sql.substr(start, i - start)), start);
      continue;
    }
    if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
      while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
      // "1..10" is a range: the dot belongs to the operator.
      if (i < n && sql[i] == '.' && !(i + 1 < n && sql[i + 1] == '.')) {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
      }
      if (i < n && (sql[i] == 'e' || sql[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (sql[j] == '+' || sql[j] == '-')) ++j;
        if (j < n && std::isdigit(static_cast<unsigned char>(sql[j]))) {
          i = j;
          while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
        }
      }
      push(Tok::Number, sql.substr(start, i - start), start);
      continue;
    }
    if (c == '\'') {
      std::string v;
      ++i;
      for (;;) {
        if (i >= n) throw OraError(1756, oraMessage(1756), static_cast<int>(start));
        if (sql[i] == '\'') {
          if (i + 1 < n && sql[i + 1] == '\'') { v += '\''; i += 2; continue; }
          ++i;
          break;
        }
        v += sql[i++];
      }
      push(Tok::String, std::move(v), start);
      continue;
    }
    if (c == '"') {
      size_t e = sql.find('"', i + 1);
      if (e == std::string::npos) throw OraError(1740, oraMessage(1740), static_cast<int>(start));
      if (e == i + 1) throw OraError(1741, oraMessage(1741), static_cast<int>(start));
      if (e - i - 1 > 30) throw OraError(972, oraMessage(972), static_cast<int>(start));
      i = e + 1;
      push(Tok::QuotedIdent, sql.substr(start + 1, e - start - 1), start);
      continue;
    }
    if (c == ':') {
      if (i + 1 < n && sql[i + 1] == '=') { i += 2; push(Tok::Op, ":=", start); continue; }
      size_t j = i + 1;
      if (j < n && sql[j] == '"') {
        size_t e = sql.find('"', j + 1);
        if (e != std::string::npos && e > j + 1) {
          i = e + 1;
          push(Tok::Bind, sql.substr(j + 1, e - j - 1), start);
          continue;
        }
      }
      if (j < n && (identChar(static_cast<unsigned char>(sql[j])))) {
        while (j < n && identChar(static_cast<unsigned char>(sql[j]))) ++j;
        i = j;
        push(Tok::Bind, upper(sql.substr(start + 1, j - start - 1)), start);
        continue;
      }
      ++i;
      push(Tok::Op, ":", start);
      continue;
    }
    auto two = [&](const char* op) { return i + 1 < n && sql[i] == op[0] && sql[i + 1] == op[1]; };
    if (c == '(') {  // the outer-join marker, blanks allowed inside: ( + )
      size_t j = i + 1;
      while (j < n && std::isspace(static_cast<unsigned char>(sql[j]))) ++j;
      if (j < n && sql[j] == '+') {
        size_t k = j + 1;
        while (k < n && std::isspace(static_cast<unsigned char>(sql[k]))) ++k;
        if (k < n && sql[k] == ')') {
          i = k + 1;
          push(Tok::Op, "(+)", start);
          continue;
        }
      }
    }
    static const char* twos[] = {"||", "<>", "!=", "^=", "~=", ">=", "<=", "=>", "..", "**", "<<", ">>"};
    bool done = false;
    for (const char* op : twos) {
      if (two(op)) {
        i += 2;
        std::string t = op;
        if (t == "!=" || t == "^=" || t == "~=") t = "<>";
        push(Tok::Op, t, start);
        done = true;
        break;
      }
    }
    if (done) continue;
    if (std::string("()+-*/,;.=<>@%").find(static_cast<char>(c)) != std::string::npos) {
      ++i;
      push(Tok::Op, std::string(1, static_cast<char>(c)), start);
      continue;
    }
    throw OraError(911, oraMessage(911), static_cast<int>(start));
  }
  Token end;
  end.kind = Tok::End;
  end.offset = static_cast<int>(n);
  out.push_back(end);
  return out;
}

void lineColumn(const std::string& sql, int offset, int& line, int& column) {
  line = 1;
  column = 1;
  for (int i = 0; i < offset && i < static_cast<int>(sql.size()); ++i) {
    if (sql[i] == '\n') { ++line; column = 1; } else { ++column; }
  }
}

}  // namespace osim::sql
