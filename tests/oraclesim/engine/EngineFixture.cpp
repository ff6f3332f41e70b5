#include "EngineFixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace osimtest {

void EngineTest::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "osim-engine-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir_ = pattern;
  path_ = dir_ + "/test.db";
  osim::CreateOptions o;
  o.oracle7 = oracle7();
  osim::createDatabase(path_, o);
  db_ = osim::openFile(path_);
}

void EngineTest::TearDown() {
  db_.reset();
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::unique_ptr<osim::Session> EngineTest::logon(const std::string& user, const std::string& password,
                                                 osim::ConnectMode mode) {
  osim::LogonInfo info;
  info.user = user;
  info.password = password;
  info.mode = mode;
  info.program = "enginetest";
  return db_->logon(info);
}

void EngineTest::makeUser(const std::string& name, const std::string& grants) {
  auto s = sys();
  run(*s, "CREATE USER " + name + " IDENTIFIED BY " + name);
  if (!grants.empty()) run(*s, "GRANT " + grants + " TO " + name);
  s->end();
}

Rows run(osim::Session& s, const std::string& sql,
         const std::vector<std::pair<std::string, osim::Value>>& binds) {
  auto st = s.prepare(sql);
  for (auto& b : binds) st->bind(b.first, b.second);
  st->execute();
  Rows rows;
  std::vector<osim::Value> row;
  if (!st->columns().empty())
    while (st->fetch(row)) rows.push_back(row);
  return rows;
}

int errorOf(osim::Session& s, const std::string& sql,
            const std::vector<std::pair<std::string, osim::Value>>& binds) {
  try {
    run(s, sql, binds);
  } catch (const osim::OraError& e) {
    return e.code;
  }
  return 0;
}

std::string text(const osim::Value& v) {
  switch (v.kind) {
    case osim::Value::Kind::Null: return "";
    case osim::Value::Kind::Integer: return std::to_string(v.i);
    case osim::Value::Kind::Real: {
      if (!v.s.empty()) return v.s;
      if (std::floor(v.d) == v.d && std::fabs(v.d) < 1e15) return std::to_string(static_cast<long long>(v.d));
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.15g", v.d);
      return buf;
    }
    case osim::Value::Kind::Date: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", v.date.year, v.date.month,
                    v.date.day, v.date.hour, v.date.minute, v.date.second);
      return buf;
    }
    default: return v.s;
  }
}

std::string scalar(osim::Session& s, const std::string& sql,
                   const std::vector<std::pair<std::string, osim::Value>>& binds) {
  auto rows = run(s, sql, binds);
  if (rows.empty() || rows[0].empty()) return "<no rows>";
  return text(rows[0][0]);
}

}  // namespace osimtest
