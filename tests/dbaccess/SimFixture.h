// A fresh simulated database per test, the simulated client library loaded, and the settings
// store pointed at a temporary folder.
#pragma once

#include "OracleSession.h"

#include <SimDb.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestPrint.h"
#include <memory>

class SimTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A connected session (raises on failure).
  std::unique_ptr<TOracleSession> logon(const QString& user, const QString& password,
                                        const QString& database = QString());
  // Runs a statement that returns no rows.
  static void exec(TOracleSession& s, const QString& sql);
  // A query's first column of the first row, as text.
  static QString scalar(TOracleSession& s, const QString& sql);
  // Simulator faults: "error:1000", "server-gone", "slow", "" (none).
  static void setFault(const char* fault);
  // A table of N rows (column N = 1..count) in the session's schema.
  static void makeRows(TOracleSession& s, const QString& table, int count);

  std::unique_ptr<qmtest::SimDb> db;
  std::unique_ptr<QTemporaryDir> settings;
};

#define REQUIRE_SIM() \
  do { if (!qmtest::SimDb::available()) GTEST_SKIP() << "simulated server not built"; } while (0)
