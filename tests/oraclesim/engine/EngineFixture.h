// A fresh database file in a temporary folder, and helpers to run statements on sessions.
#pragma once

#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace osimtest {

using Rows = std::vector<std::vector<osim::Value>>;

class EngineTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  virtual bool oracle7() const { return false; }

  std::unique_ptr<osim::Session> logon(const std::string& user, const std::string& password,
                                       osim::ConnectMode mode = osim::ConnectMode::Normal);
  std::unique_ptr<osim::Session> sys() { return logon("SYSTEM", "MANAGER"); }
  // Makes user NAME/NAME with the given grants (", "-separated roles and privileges).
  void makeUser(const std::string& name, const std::string& grants);

  std::string dir_;
  std::string path_;
  std::shared_ptr<osim::Database> db_;
};

// Runs SQL with binds given as name/value pairs; returns the rows of a query.
Rows run(osim::Session& s, const std::string& sql,
         const std::vector<std::pair<std::string, osim::Value>>& binds = {});
// Runs and returns the ORA code of the failure (0 when it succeeded).
int errorOf(osim::Session& s, const std::string& sql,
            const std::vector<std::pair<std::string, osim::Value>>& binds = {});
// First column of the first row as text (numbers in plain decimal).
std::string scalar(osim::Session& s, const std::string& sql,
                   const std::vector<std::pair<std::string, osim::Value>>& binds = {});
std::string text(const osim::Value& v);

}  // namespace osimtest
