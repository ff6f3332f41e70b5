// Every statement the windows send must parse. Templates are filled with plain names first;
// the few texts that are deliberately broken must fail with an Oracle error, not a crash.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "sql/Parser.h"

using namespace osim;
using namespace osim::sql;

namespace {

struct Entry {
  std::string sql;
  std::string owner;
  bool isTemplate = false;
  std::string features;
};

// Reads one JSON string value starting at the opening quote.
std::string jsonString(const std::string& line, size_t& i) {
  std::string out;
  ++i;
  while (i < line.size() && line[i] != '"') {
    if (line[i] == '\\') {
      ++i;
      char c = line[i];
      if (c == 'n') out += '\n';
      else if (c == 't') out += '\t';
      else if (c == 'r') out += '\r';
      else if (c == 'u') {
        out += static_cast<char>(std::stoi(line.substr(i + 1, 4), nullptr, 16));
        i += 4;
      } else out += c;
    } else {
      out += line[i];
    }
    ++i;
  }
  ++i;
  return out;
}

std::string field(const std::string& line, const std::string& key) {
  size_t k = line.find("\"" + key + "\": ");
  if (k == std::string::npos) return "";
  size_t i = k + key.size() + 4;
  if (line[i] == '"') return jsonString(line, i);
  size_t e = line.find_first_of(",}", i);
  return line.substr(i, e - i);
}

std::vector<Entry> entries() {
  std::ifstream in(std::string(OSIM_SQL_TEST_DATA) + "/window-statements.jsonl");
  std::vector<Entry> out;
  std::string line;
  while (std::getline(in, line)) {
    Entry e;
    e.sql = field(line, "sql");
    e.owner = field(line, "owner");
    e.isTemplate = field(line, "template") == "true";
    size_t f = line.find("\"features\": [");
    e.features = line.substr(f, line.find(']', f) - f);
    out.push_back(e);
  }
  return out;
}

// Placeholders of templates get values that make sense where they stand.
std::string fill(std::string sql) {
  static const std::vector<std::pair<std::string, std::string>> fixed = {
      {"<TYPE_WORD>", "PROCEDURE"}, {"<TIMING>", "BEFORE"}, {"<EVENTS>", "INSERT OR UPDATE"},
      {"<TRIGGER_BODY>", "begin null; end;"}, {"<OTHER_DATA_TYPE>", "DATE"},
      {"<VARCHAR2_OR_CHAR>", "VARCHAR2"}, {"<NULL_OR_NOT_NULL>", "NOT NULL"},
      {"<NEXT_DATE_EXPRESSION>", "sysdate"}, {"<STATEMENT_TEXT>", "select * from dual"},
      {"<STATEMENT>", "select * from dual"}, {"<ROLE_OR_SYSTEM_PRIVILEGE>", "CONNECT"},
      {"<OBJECT_TYPE>", "VIEW"}, {"<STORAGE_TEXT>", "STORAGE (INITIAL 10K)"},
      {"<FORCE|FAST|COMPLETE>", "FORCE"}, {"<QUERY_TEXT>", "select * from scott.emp"},
      {"<START_WITH>", "SYSDATE"}, {"<NEXT>", "SYSDATE+1"}, {"<INCREMENT>", "1"},
      {"<START>", "1"}, {"<MAXVALUE>", "1000"},
      {"PACKAGE <OWNER>.<NAME> <LINE_1_TEXT_TRIMMED>\n<LINE_2_TEXT>\n<LINE_N_TEXT>",
       "PACKAGE S.P IS\nX NUMBER;\nEND;"},
      {"FUNCTION <OWNER>.<NAME> <LINE_1_TEXT_TRIMMED>", "FUNCTION S.F RETURN NUMBER IS"},
      {"PACKAGE BODY <OWNER>.<NAME> <LINE_1_TEXT_TRIMMED>", "PACKAGE BODY S.P IS"},
      {"<LINE_1_TEXT_TRIMMED>\n<LINE_2_TEXT>\n<LINE_N_TEXT>", "IS\nBEGIN\nNULL; END;"},
      {"<LINE_2_TEXT>\n<LINE_N_TEXT>", "BEGIN\nRETURN 1; END;"},
  };
  for (auto& [k, v] : fixed)
    for (size_t p; (p = sql.find(k)) != std::string::npos;) sql.replace(p, k.size(), v);
  static const std::regex number("<(DATA_LENGTH|DATA_PRECISION|DATA_SCALE|SIZE_MB|INCREMENT_MB|"
                                 "NEXT_EXTENT_KB|OPTSIZE_KB|MAX_EXTENTS|JOB|SID|SERIAL#|"
                                 "[A-Z_]*NUMBER[A-Z_]*)>");
  sql = std::regex_replace(sql, number, "7");
  static const std::regex any("<[A-Z_0-9#]+>");
  return std::regex_replace(sql, any, "X1");
}

TEST(Statements, EveryWindowStatementParses) {
  auto all = entries();
  ASSERT_GT(all.size(), 250u);
  for (const Entry& e : all) {
    std::string sql = e.isTemplate ? fill(e.sql) : e.sql;
    // Pieces of statements and script lines with their terminator must fail with an Oracle
    // error; texts the windows show or copy but never run, and those their description says
    // the server rejects, may go either way but never crash.
    bool broken = e.features.find("\"fragment\"") != std::string::npos ||
                  e.features.find("\"invalid-statement\"") != std::string::npos ||
                  e.features.find("script-terminator-semicolon") != std::string::npos ||
                  e.owner.find("before substitution") != std::string::npos;
    bool either = e.owner.find("not run") != std::string::npos ||
                  e.owner.find("clipboard") != std::string::npos ||
                  e.owner.find("QBE") != std::string::npos ||
                  e.owner.find("server rejects") != std::string::npos;
    try {
      StatementPtr s = parseStatement(sql);
      ASSERT_TRUE(s);
      if (either) continue;
      if (auto* u = dynamic_cast<CreateUnitStmt*>(s.get())) {
        EXPECT_EQ(broken, !u->errors.empty()) << e.owner << "\n" << sql;
      } else {
        EXPECT_FALSE(broken) << e.owner << "\n" << sql;
      }
    } catch (const OraError& err) {
      EXPECT_GT(err.code, 0);
      EXPECT_TRUE(broken || either) << e.owner << "\n" << sql << "\n-> " << err.what() << " at "
                          << err.parseOffset;
    }
  }
}

}  // namespace
