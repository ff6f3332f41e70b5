// What the browser's tests share: the window fixture with the browser's commands registered,
// and reading a query's rows as text.
#pragma once

#include <QStringList>

#include "WindowTest.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"
#include "shell/CommandRegistry.h"

void qmRegisterCommands_browser(qm::CommandRegistry& registry);

namespace browsertest {

class BrowserTest : public qmtest::WindowTest {
protected:
  void SetUp() override {
    qmtest::WindowTest::SetUp();
    if (IsSkipped()) return;
    static bool registered = false;
    if (!registered) {
      qmRegisterCommands_browser(qm::CommandRegistry::instance());
      registered = true;
    }
  }
  // Every row of SQL, its columns joined by "|".
  static QStringList rows(TOracleSession* s, const QString& sql) {
    TOracleQuery q;
    q.setSession(s);
    q.setSQL(sql);
    q.Execute();
    QStringList out;
    while (!q.Eof()) {
      QStringList cells;
      for (int i = 0; i < q.FieldCount(); ++i) cells << q.FieldAsString(i);
      out << cells.join(QLatin1Char('|'));
      q.Next();
    }
    return out;
  }
  // The statement text as it is run, without the export script's terminator.
  static QString statement(const QStringList& lines) {
    QString text = lines.join(QStringLiteral("\r\n")).trimmed();
    if (text.endsWith(QLatin1Char(';'))) text.chop(1);
    return text;
  }
};

}  // namespace browsertest
