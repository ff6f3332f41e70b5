// The stand-in frame of the SQL workbench tests: its own fresh database and a main session
// logged on as a developer (SCOTT by default) who was granted the V$ views the SQL window reads.
#pragma once

#include <QStringList>
#include <memory>

#include "SimDb.h"
#include "WindowTest.h"
#include "dbaccess/OracleSession.h"

namespace qmtest {

// Made before the frame part, which needs the logged-on session.
struct FakeFrameParts {
  FakeFrameParts(const QString& user, const QString& password, bool grants);
  ~FakeFrameParts();
  SimDb db;
  TOracleSession session;
};

class FakeFrame : public FakeFrameParts, public TestFrame {
public:
  // Logs the main session on as USER/PASSWORD; GRANTS gives USER the V$ views the SQL window
  // reads for its SID and statistics.
  FakeFrame(const QString& user = "SCOTT", const QString& password = "TIGER",
            const QString& multiSession = "1", bool grants = true);

  // Runs TEXT on a fresh session of its own (setup and checks outside the window).
  static void exec(TOracleSession& s, const QString& text);
  // The first column of the first row of TEXT on S, as text.
  static QString scalar(TOracleSession& s, const QString& text);
  // A table DIGITS of the numbers 0 to 9, committed, and a query over it of the numbers 0 to
  // BELOW - 1 in a column N (a cross join of DIGITCOUNT copies: rows come as they are joined).
  static void makeDigits(TOracleSession& s);
  static QString numbersQuery(long below, int digitCount);
  // A fault of the simulated server for every session ("server-gone"; empty clears it).
  void setFault(const std::string& fault);
  // A second session with the main logon.
  std::unique_ptr<TOracleSession> otherSession();
};

// Processes events until DONE holds or the time runs out; returns DONE's last answer.
bool waitFor(const std::function<bool()>& done, int ms = 20000);

}  // namespace qmtest

#define REQUIRE_SIM()                                                     \
  do {                                                                    \
    if (!qmtest::SimDb::available()) GTEST_SKIP() << "simulator not built"; \
  } while (0)
