// A stand-in for the main frame: a logged-on main session on a fresh simulated database and
// the frame state the windows read, without the frame's menus and toolbar.
#pragma once

#include <QStringList>
#include <memory>

#include "SimDb.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"
#include "shell/Frame.h"

namespace qmtest {

class FakeFrame : public qm::Frame {
public:
  // Logs the main session on as USER/PASSWORD; GRANTS gives USER the V$ views the SQL window
  // reads for its SID and statistics.
  FakeFrame(const QString& user = "SCOTT", const QString& password = "TIGER",
            const QString& multiSession = "1", bool grants = true);
  ~FakeFrame() override;

  SimDb db;
  TOracleSession session;
  TOracleQuery query;
  TOracleDataSet qryStat;
  QString multiSession;
  QString status;
  QString auditSessionId;
  int shownMemos = 0;
  QString memoField;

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

  TOracleSession* MainSession() override { return &session; }
  TOracleQuery* Query() override { return &query; }
  TOracleDataSet* QryStat() override { return &qryStat; }
  qm::TDmMain* DmMain() override { return nullptr; }
  QObject* Module(const QString&) override { return nullptr; }
  bool DbaViews() const override { return false; }
  QString ServerVersion() const override { return "ORACLE8"; }
  QString AuditSessionId() const override { return auditSessionId; }
  QString MultiSession() const override { return multiSession; }
  QString InvalidObjectType() const override { return {}; }
  QWidget* ShowChildWindow(const QMetaObject&, const std::function<QWidget*(QWidget*)>& create) override;
  void AddChildWindow(QWidget* w) override;
  void RunCommand(const QString&) override {}
  QMdiArea* MdiArea() override { return nullptr; }
  void PrintGrid(QTableView*, const QString&) override {}
  QFont PrintFont() const override { return QFont(); }
  void SetStatusText(const QString& text) override { status = text; }
  QString StatusText() const override { return status; }
  const QStringList& KeywordLines() const override { return keywords_; }
  void LoadKey(qm::SqlEditor* editor) override;
  void ShowMemo(TOracleDataSet*, const QString& field) override {
    ++shownMemos;
    memoField = field;
  }

private:
  QStringList keywords_;
};

// Processes events until DONE holds or the time runs out; returns DONE's last answer.
bool waitFor(const std::function<bool()>& done, int ms = 20000);

}  // namespace qmtest

#define REQUIRE_SIM()                                                     \
  do {                                                                    \
    if (!qmtest::SimDb::available()) GTEST_SKIP() << "simulator not built"; \
  } while (0)
