#include "FakeFrame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include "controls/KeywordList.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OciLibrary.h"

namespace qmtest {

FakeFrame::FakeFrame(const QString& user, const QString& password, const QString& multi)
    : multiSession(multi) {
  OciLibrary::setLibraryPath(QString::fromStdString(SimDb::clientLibrary()));
  session.setThreadSafe(true);
  session.setLogonUsername(user);
  session.setLogonPassword(password);
  session.setLogonDatabase(QString::fromStdString(db.alias()));
  session.LogOn();
  query.setSession(&session);
  qryStat.setSession(&session);
  qryStat.setSQL("select statistic#, Name from v$statname order by statistic#");
  auditSessionId = scalar(session, "select userenv('SESSIONID') userid from dual");
  keywords_ = qm::defaultKeywordLines();
  qm::Frame::setInstance(this);
}

FakeFrame::~FakeFrame() {
  qm::Frame::setInstance(nullptr);
  try {
    session.LogOff();
  } catch (...) {
  }
}

void FakeFrame::exec(TOracleSession& s, const QString& text) {
  TOracleQuery q;
  q.setSession(&s);
  q.setSQL(text);
  q.Execute();
  q.Close();
}

QString FakeFrame::scalar(TOracleSession& s, const QString& text) {
  TOracleQuery q;
  q.setSession(&s);
  q.setSQL(text);
  q.Execute();
  const QString v = q.Eof() ? QString() : q.FieldAsString(0);
  q.Close();
  return v;
}

std::unique_ptr<TOracleSession> FakeFrame::otherSession() {
  auto s = std::make_unique<TOracleSession>();
  s->setLogonUsername(session.LogonUsername());
  s->setLogonPassword(session.LogonPassword());
  s->setLogonDatabase(session.LogonDatabase());
  s->LogOn();
  return s;
}

QWidget* FakeFrame::ShowChildWindow(const QMetaObject&, const std::function<QWidget*(QWidget*)>& create) {
  QWidget* w = create ? create(nullptr) : nullptr;
  if (w) w->show();
  return w;
}

void FakeFrame::AddChildWindow(QWidget* w) {
  if (w) w->show();
}

void FakeFrame::LoadKey(qm::SqlEditor* editor) { editor->loadKeywords(keywords_); }

bool waitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

}  // namespace qmtest
