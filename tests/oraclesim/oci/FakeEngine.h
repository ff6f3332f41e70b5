// A small stand-in for the engine (osim::openFile and friends), linked into the unit test of
// the client-library layer so that the layer's own logic (handles, attributes, conversions,
// array fetch, indicators, error records) is tested alone. A test says what the next prepared
// statement does by setting FakeEngine::plan; the double never looks at statement texts.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace fake {

struct Plan {
  osim::StmtType type = osim::StmtType::Select;
  std::vector<std::string> bindNames;
  std::vector<osim::ColumnDesc> columns;
  std::vector<std::vector<osim::Value>> rows;
  int parseErrorCode = 0;     // thrown by prepare with parseOffset
  int parseOffset = 0;
  int sqlFunctionCode = 4;
  uint64_t rowCount = 0;      // of DML
  int warning = 0;
  bool blockUntilBroken = false;
  // Out-values after execute: name -> value.
  std::map<std::string, osim::Value> outputs;
};

struct User {
  std::string password;
  enum Status { Open, Expired, Grace } status = Open;
};

struct Engine {
  std::mutex lock;
  Plan plan;
  std::map<std::string, User> users;  // upper-case names
  std::string banner = "Oracle8 Enterprise Edition Release 8.0.5.0.0 - Production";
  std::vector<std::string> opened;    // files opened
  std::map<std::string, osim::Value> lastBinds;
  int commits = 0, rollbacks = 0, ends = 0, executes = 0, prepares = 0;
  std::condition_variable brokenCv;
  bool executing = false;

  void reset();
};

Engine& engine();

}  // namespace fake
