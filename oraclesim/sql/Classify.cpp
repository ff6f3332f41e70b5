// Statement type and SQL function code from the leading keywords alone: OCI reports both after
// a prepare, before anything is parsed.
#include <cctype>
#include <cstring>

#include "sql/Parser.h"

namespace osim::sql {

namespace {

// Up to six leading words, upper-cased; a '(' before SELECT is skipped, "<<" marks a label.
std::vector<std::string> leadingWords(const std::string& sql) {
  std::vector<std::string> w;
  size_t i = 0, n = sql.size();
  while (i < n && w.size() < 6) {
    unsigned char c = static_cast<unsigned char>(sql[i]);
    if (std::isspace(c) || c == '(') { ++i; continue; }
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      size_t e = sql.find("*/", i + 2);
      i = e == std::string::npos ? n : e + 2;
      continue;
    }
    if (c == '<' && i + 1 < n && sql[i + 1] == '<') {
      w.push_back("<<");
      break;
    }
    if (std::isalpha(c)) {
      size_t s = i;
      while (i < n && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_' ||
                       sql[i] == '$' || sql[i] == '#'))
        ++i;
      std::string word = sql.substr(s, i - s);
      for (auto& ch : word) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      w.push_back(word);
      continue;
    }
    if (c == '"') {  // a quoted name ends the keyword part
      w.push_back("\"");
      break;
    }
    break;
  }
  return w;
}

struct Rule {
  const char* words;  // space-separated leading words; "*" matches any one word
  int code;
};

// Longest rules first within a verb. Codes from OCI's "function code of the SQL command".
const Rule kCreate[] = {
    {"TABLE", 1}, {"UNIQUE INDEX", 20}, {"BITMAP INDEX", 20}, {"INDEX", 20},
    {"OR REPLACE FORCE VIEW", 10}, {"OR REPLACE NOFORCE VIEW", 10}, {"OR REPLACE VIEW", 10},
    {"FORCE VIEW", 10}, {"NOFORCE VIEW", 10}, {"VIEW", 10},
    {"SEQUENCE", 13}, {"USER", 19}, {"ROLE", 12}, {"SCHEMA", 17}, {"CLUSTER", 18},
    {"OR REPLACE PUBLIC SYNONYM", 30}, {"OR REPLACE SYNONYM", 30}, {"PUBLIC SYNONYM", 30},
    {"SYNONYM", 30},
    {"OR REPLACE PACKAGE BODY", 97}, {"PACKAGE BODY", 97}, {"OR REPLACE PACKAGE", 94},
    {"PACKAGE", 94}, {"OR REPLACE PROCEDURE", 24}, {"PROCEDURE", 24},
    {"OR REPLACE FUNCTION", 91}, {"FUNCTION", 91}, {"OR REPLACE TRIGGER", 59}, {"TRIGGER", 59},
    {"OR REPLACE TYPE BODY", 81}, {"TYPE BODY", 81}, {"OR REPLACE TYPE", 77}, {"TYPE", 77},
    {"PUBLIC DATABASE LINK", 42}, {"DATABASE LINK", 42}, {"SHARED PUBLIC DATABASE LINK", 42},
    {"DATABASE", 44}, {"PUBLIC ROLLBACK SEGMENT", 46}, {"ROLLBACK SEGMENT", 46},
    {"TEMPORARY TABLESPACE", 49}, {"TABLESPACE", 49}, {"CONTROLFILE", 57},
    {"PROFILE", 65}, {"SNAPSHOT LOG", 71}, {"SNAPSHOT", 74}, {"MATERIALIZED VIEW LOG", 71},
    {"MATERIALIZED VIEW", 74}, {"LIBRARY", 0}, {"DIRECTORY", 0}, {"GLOBAL TEMPORARY TABLE", 1},
};
const Rule kDrop[] = {
    {"TABLE", 8}, {"INDEX", 21}, {"VIEW", 7}, {"SEQUENCE", 16}, {"USER", 11}, {"ROLE", 6},
    {"CLUSTER", 22}, {"PUBLIC SYNONYM", 31}, {"SYNONYM", 31}, {"PACKAGE BODY", 99},
    {"PACKAGE", 96}, {"PROCEDURE", 68}, {"FUNCTION", 93}, {"TRIGGER", 61}, {"TYPE BODY", 83},
    {"TYPE", 78}, {"PUBLIC DATABASE LINK", 43}, {"DATABASE LINK", 43},
    {"ROLLBACK SEGMENT", 48}, {"TABLESPACE", 51}, {"PROFILE", 66}, {"SNAPSHOT LOG", 73},
    {"SNAPSHOT", 76}, {"MATERIALIZED VIEW LOG", 73}, {"MATERIALIZED VIEW", 76},
    {"LIBRARY", 84},
};
const Rule kAlter[] = {
    {"TABLE", 26}, {"INDEX", 41}, {"VIEW", 88}, {"SEQUENCE", 14}, {"USER", 53}, {"ROLE", 79},
    {"SESSION", 52}, {"SYSTEM SWITCH LOGFILE", 32}, {"SYSTEM", 0},
    {"PACKAGE BODY", 98}, {"PACKAGE", 95}, {"PROCEDURE", 25}, {"FUNCTION", 92},
    {"TRIGGER", 60}, {"TYPE BODY", 82}, {"TYPE", 80}, {"DATABASE", 45},
    {"ROLLBACK SEGMENT", 47}, {"TABLESPACE", 50}, {"PROFILE", 67}, {"RESOURCE COST", 70},
    {"SNAPSHOT LOG", 72}, {"SNAPSHOT", 75}, {"MATERIALIZED VIEW LOG", 72},
    {"MATERIALIZED VIEW", 75}, {"CLUSTER", 5},
};

bool matches(const std::vector<std::string>& w, size_t from, const char* words) {
  size_t i = from;
  const char* p = words;
  while (*p) {
    const char* e = std::strchr(p, ' ');
    std::string word = e ? std::string(p, e - p) : std::string(p);
    if (i >= w.size() || (word != "*" && w[i] != word)) return false;
    ++i;
    p = e ? e + 1 : p + std::strlen(p);
  }
  return true;
}

template <size_t N>
int lookup(const Rule (&rules)[N], const std::vector<std::string>& w) {
  for (const Rule& r : rules)
    if (matches(w, 1, r.words)) return r.code;
  return 0;
}

}  // namespace

StatementInfo classify(const std::string& sql) noexcept {
  StatementInfo info;
  try {
    std::vector<std::string> w = leadingWords(sql);
    if (w.empty()) return info;
    const std::string& v = w[0];
    if (v == "SELECT") {
      info.type = StmtType::Select;
      info.functionCode = 4;
      info.isQuery = true;
    } else if (v == "INSERT") {
      info.type = StmtType::Insert;
      info.functionCode = 3;
    } else if (v == "UPDATE") {
      info.type = StmtType::Update;
      info.functionCode = 5;
    } else if (v == "DELETE") {
      info.type = StmtType::Delete;
      info.functionCode = 9;
    } else if (v == "BEGIN" || v == "<<") {
      info.type = StmtType::Begin;
      info.functionCode = 34;
      info.isPlsql = true;
    } else if (v == "DECLARE") {
      info.type = StmtType::Declare;
      info.functionCode = 34;
      info.isPlsql = true;
    } else if (v == "CREATE") {
      info.type = StmtType::Create;
      info.functionCode = lookup(kCreate, w);
      info.isDdl = true;
    } else if (v == "DROP") {
      info.type = StmtType::Drop;
      info.functionCode = lookup(kDrop, w);
      info.isDdl = true;
    } else if (v == "ALTER") {
      info.type = StmtType::Alter;
      info.functionCode = lookup(kAlter, w);
      if (w.size() > 1 && (w[1] == "SESSION" || w[1] == "SYSTEM")) info.isDdl = false;
      else info.isDdl = true;
    } else {
      info.type = StmtType::Unknown;
      info.isDdl = true;
      if (v == "COMMIT") { info.functionCode = 54; info.isDdl = false; }
      else if (v == "ROLLBACK") { info.functionCode = 55; info.isDdl = false; }
      else if (v == "SAVEPOINT") { info.functionCode = 56; info.isDdl = false; }
      else if (v == "GRANT") info.functionCode = 28;
      else if (v == "REVOKE") info.functionCode = 29;
      else if (v == "COMMENT") info.functionCode = 38;
      else if (v == "TRUNCATE") info.functionCode = matches(w, 1, "CLUSTER") ? 86 : 85;
      else if (v == "RENAME") info.functionCode = 37;
      else if (v == "LOCK") { info.functionCode = 35; info.isDdl = false; }
      else if (v == "EXPLAIN") { info.functionCode = 27; info.isDdl = false; }
      else if (v == "AUDIT") info.functionCode = 39;
      else if (v == "NOAUDIT") info.functionCode = 40;
      else if (v == "ANALYZE") {
        info.functionCode = matches(w, 1, "INDEX") ? 63 : matches(w, 1, "CLUSTER") ? 64 : 62;
      } else if (v == "SET") {
        info.isDdl = false;
        if (matches(w, 1, "TRANSACTION")) info.functionCode = 33;
        else if (matches(w, 1, "ROLE")) info.functionCode = 2;
        else if (matches(w, 1, "CONSTRAINTS") || matches(w, 1, "CONSTRAINT")) info.functionCode = 90;
      } else {
        info.isDdl = false;
      }
    }
  } catch (...) {
    return StatementInfo();
  }
  return info;
}

}  // namespace osim::sql
