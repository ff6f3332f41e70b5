#include "seed/Seed.h"

#include <cctype>
#include <sstream>

namespace osimseed {

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The words of TEXT up to the first parenthesis, upper-cased.
std::vector<std::string> leadingWords(const std::string& text, size_t count) {
  std::vector<std::string> words;
  std::string w;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#') {
      w += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      continue;
    }
    if (!w.empty()) {
      words.push_back(w);
      w.clear();
      if (words.size() == count) return words;
    }
    if (c == '(' || c == ';') break;
  }
  if (!w.empty()) words.push_back(w);
  return words;
}

// Whether LINE ends with a ';' that is outside a string literal, given whether the statement
// so far leaves a literal open (INQUOTE is updated).
bool endsWithSemicolon(const std::string& line, bool& inQuote) {
  char last = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (inQuote) {
      if (c == '\'') inQuote = false;
      continue;
    }
    if (c == '\'') { inQuote = true; continue; }
    if (c == '-' && i + 1 < line.size() && line[i + 1] == '-') break;
    if (!std::isspace(static_cast<unsigned char>(c))) last = c;
  }
  return !inQuote && last == ';';
}

void dropTrailingSemicolon(std::string& text) {
  std::string t = text;
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
  if (!t.empty() && t.back() == ';') t.pop_back();
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
  text = t;
}

bool parseConnect(const std::string& line, Piece& p) {
  std::string t = trim(line);
  if (upper(t.substr(0, 8)) != "CONNECT ") return false;
  std::string cred = trim(t.substr(8));
  size_t slash = cred.find('/');
  if (slash == std::string::npos) return false;
  p.connect = true;
  p.user = cred.substr(0, slash);
  p.password = cred.substr(slash + 1);
  return true;
}

}  // namespace

bool isPlsql(const std::string& text) {
  std::vector<std::string> w = leadingWords(text, 5);
  if (w.empty()) return false;
  if (w[0] == "BEGIN" || w[0] == "DECLARE") return true;
  if (w[0] != "CREATE") return false;
  size_t i = 1;
  if (i + 1 < w.size() && w[i] == "OR" && w[i + 1] == "REPLACE") i += 2;
  if (i >= w.size()) return false;
  return w[i] == "PROCEDURE" || w[i] == "FUNCTION" || w[i] == "PACKAGE" || w[i] == "TRIGGER" ||
         w[i] == "TYPE";
}

void lineAndColumn(const std::string& text, int offset, int& line, int& column) {
  line = 1;
  column = 1;
  size_t end = offset < 0 ? 0 : static_cast<size_t>(offset);
  if (end > text.size()) end = text.size();
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') { ++line; column = 1; }
    else ++column;
  }
}

std::vector<Piece> splitScript(const std::string& text) {
  std::vector<Piece> out;
  std::istringstream in(text);
  std::string line;
  Piece cur;
  bool inQuote = false;
  int lineNo = 0;
  auto flush = [&] {
    if (!trim(cur.text).empty()) {
      if (!isPlsql(cur.text)) dropTrailingSemicolon(cur.text);
      out.push_back(cur);
    }
    cur = Piece();
    inQuote = false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (trim(cur.text).empty()) {
      std::string t = trim(line);
      if (t.empty() || t.compare(0, 2, "--") == 0) continue;
      Piece c;
      if (parseConnect(line, c)) {
        c.line = lineNo;
        out.push_back(c);
        continue;
      }
      cur.line = lineNo;
    }
    if (trim(line) == "/") { flush(); continue; }
    cur.text += line;
    cur.text += '\n';
    if (endsWithSemicolon(line, inQuote) && !isPlsql(cur.text)) flush();
  }
  flush();
  return out;
}

std::vector<Piece> splitSlashTerminated(const std::string& text) {
  std::vector<Piece> out;
  std::istringstream in(text);
  std::string line;
  Piece cur;
  int lineNo = 0;
  auto flush = [&] {
    if (!trim(cur.text).empty()) {
      while (!cur.text.empty() && cur.text.back() == '\n') cur.text.pop_back();
      if (!isPlsql(cur.text)) dropTrailingSemicolon(cur.text);
      out.push_back(cur);
    }
    cur = Piece();
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (trim(line) == "/") { flush(); continue; }
    if (cur.text.empty()) {
      if (trim(line).empty()) continue;
      cur.line = lineNo;
    }
    cur.text += line;
    cur.text += '\n';
  }
  flush();
  return out;
}

}  // namespace osimseed
