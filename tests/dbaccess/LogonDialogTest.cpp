// The logon dialog and its history against the simulated server.
#include "SimFixture.h"

#include "OracleLogon.h"
#include "OciLibrary.h"
#include "SettingsStore.h"

#include <sys/stat.h>

#include <controls/Dialogs.h>

#include <Shots.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <functional>

namespace {

// Answers each showing of the dialog with the next step; no step left means Cancel.
struct ScriptedLogon : LogonDialogRunner {
  std::vector<std::function<bool(TLogOnForm&)>> steps;
  int shown = 0;
  QStringList titles;
  ScriptedLogon() { setRunner(this); }
  ~ScriptedLogon() override { setRunner(nullptr); }
  bool run(TLogOnForm& form) override {
    titles << form.windowTitle();
    if (shown >= int(steps.size())) return false;
    return steps[shown++](form);
  }
  void type(const QString& user, const QString& password, const QString& database = QString()) {
    steps.push_back([=](TLogOnForm& f) {
      f.UsernameEdit->setText(user);
      f.PasswordEdit->setText(password);
      f.setDatabase(database);
      return true;
    });
  }
};

const QString kKey = "Software\\Corvenna\\Quillmark";

QStringList storedHistory() {
  auto s = SettingsStore::open(kKey);
  QStringList out;
  for (int i = 0; s->contains("Logon" + QString::number(i)); ++i)
    out << HistoryUnscramble(s->value("Logon" + QString::number(i)).toString());
  return out;
}

void mainWindowSettings(TOracleLogon& l, TOracleSession& s) {
  l.Session = &s;
  l.Retries = 3;
  l.Options = ldDatabase | ldDatabaseList | ldLogonHistory | ldConnectAs;
  l.HistoryRegSection = kKey;
  l.HistorySize = 6;
}

}  // namespace

TEST_F(SimTest, LogonDialogShowsItsControls) {
  TOracleSession s;
  s.setLogonUsername("scott");
  ScriptedLogon runner;
  bool checked = false;
  runner.steps.push_back([&](TLogOnForm& f) {
    checked = true;
    EXPECT_EQ(f.windowTitle(), "Oracle Logon");
    EXPECT_EQ(f.UsernameEdit->text(), "scott");
    EXPECT_EQ(f.PasswordEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.findChild<QLabel*>("UsernameLabel")->text(), "Username");
    EXPECT_EQ(f.findChild<QLabel*>("DatabaseLabel")->text(), "Database");
    EXPECT_EQ(f.findChild<QLabel*>("ConnectAsLabel")->text(), "Connect as");
    EXPECT_EQ(f.findChild<QPushButton*>("OKBtn")->text(), "OK");
    EXPECT_EQ(f.findChild<QToolButton*>("HistoryBtn")->toolTip(), "Logon history");
    EXPECT_FALSE(f.HistoryBtn->isEnabled());  // no history yet
    EXPECT_FALSE(f.AliasList->isHidden());
    EXPECT_TRUE(f.DatabaseEdit->isHidden());
    EXPECT_EQ(f.AliasList->count(), 1);  // SIMDB from the test's tnsnames.ora
    EXPECT_EQ(f.AliasList->itemText(0), "SIMDB");
    EXPECT_EQ(f.ConnectAsList->count(), 3);
    EXPECT_EQ(f.ConnectAsList->itemText(1), "SYSDBA");
    f.show();
    qmtest::saveShot(&f, "dbaccess-logon");
    return false;
  });
  TOracleLogon logon;
  mainWindowSettings(logon, s);
  EXPECT_FALSE(logon.Execute());
  EXPECT_TRUE(checked);
  EXPECT_FALSE(s.Connected());

  // Without the database option the panel goes; the caption can be replaced.
  ScriptedLogon second;
  second.steps.push_back([](TLogOnForm& f) {
    EXPECT_TRUE(f.DBPanel->isHidden());
    EXPECT_TRUE(f.CAPanel->isHidden());
    EXPECT_TRUE(f.HistoryBtn->isHidden());
    EXPECT_EQ(f.windowTitle(), "Own caption");
    return false;
  });
  TOracleLogon plain;
  plain.Session = &s;
  plain.Options = 0;
  plain.Caption = "Own caption";
  plain.Execute();
  EXPECT_EQ(second.shown, 1);
}

TEST_F(SimTest, FourWrongPasswordsWithThreeRetries) {
  qm::ScriptedDialogs dialogs;
  TOracleSession s;
  ScriptedLogon runner;
  for (int i = 0; i < 6; ++i) runner.type("scott", "wrong" + QString::number(i));
  TOracleLogon logon;
  mainWindowSettings(logon, s);
  EXPECT_TRUE(logon.Execute());
  EXPECT_EQ(runner.shown, 4);
  EXPECT_EQ(dialogs.messages().size(), 4);
  for (const QString& m : dialogs.messages()) EXPECT_TRUE(m.startsWith("ORA-01017")) << m.toStdString();
  EXPECT_FALSE(s.Connected());
  EXPECT_TRUE(storedHistory().isEmpty());
}

TEST_F(SimTest, HistoryKeepsSixNewestFirstWithoutDuplicates) {
  const QStringList users = {"scott", "oms", "dbadmin", "clerk", "auditor", "operator"};
  auto logOnce = [&](const QString& user, const QString& password, const QString& database) {
    TOracleSession s;
    ScriptedLogon runner;
    runner.type(user, password, database);
    TOracleLogon logon;
    mainWindowSettings(logon, s);
    EXPECT_TRUE(logon.Execute());
    EXPECT_TRUE(s.Connected()) << user.toStdString();
    EXPECT_EQ(runner.shown, 1);
  };
  for (const QString& u : users) logOnce(u, u == "scott" ? "tiger" : u, "");
  logOnce("scott", "tiger", "SIMDB");  // the seventh pair
  QStringList h = storedHistory();
  ASSERT_EQ(h.size(), 6);
  EXPECT_EQ(h[0], "scott/@SIMDB");
  EXPECT_EQ(h[5], "oms/@");
  EXPECT_FALSE(h.join(' ').contains("tiger"));

  logOnce("CLERK", "clerk", "");  // the same logon in capitals moves to the front
  h = storedHistory();
  ASSERT_EQ(h.size(), 6);
  EXPECT_EQ(h[0], "CLERK/@");
  EXPECT_EQ(h.filter("clerk", Qt::CaseInsensitive).size(), 1);

  // A cancelled dialog writes the history back unchanged, and the popup offers it.
  TOracleSession s;
  ScriptedLogon runner;
  runner.steps.push_back([](TLogOnForm& f) {
    EXPECT_TRUE(f.HistoryBtn->isEnabled());
    const auto actions = f.HistoryPopup->actions();
    EXPECT_EQ(actions.size(), 6);
    EXPECT_EQ(actions[0]->text(), "CLERK");
    EXPECT_EQ(actions[1]->text(), "scott@SIMDB");
    actions[1]->trigger();
    EXPECT_EQ(f.UsernameEdit->text(), "scott");
    EXPECT_EQ(f.PasswordEdit->text(), "");
    EXPECT_EQ(f.database(), "SIMDB");
    return false;
  });
  TOracleLogon logon;
  mainWindowSettings(logon, s);
  EXPECT_FALSE(logon.Execute());
  EXPECT_EQ(storedHistory(), h);
}

TEST_F(SimTest, HistoryInAnIniFileIsReadableByItsOwnerOnly) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TOracleSession s;
  ScriptedLogon runner;
  runner.type("scott", "tiger");
  TOracleLogon logon;
  logon.Session = &s;
  logon.Options = ldLogonHistory;
  logon.HistoryIniFile = dir.filePath("logon.ini");
  logon.HistoryWithPassword = true;
  EXPECT_TRUE(logon.Execute());
  const QFileInfo info(logon.HistoryIniFile);
  ASSERT_TRUE(info.exists());
  EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                   QFileDevice::ReadOther | QFileDevice::WriteOther),
            QFileDevice::Permissions());
}

TEST_F(SimTest, ExpiredPasswordRunsTheChangeDialog) {
  qm::ScriptedDialogs dialogs;
  TOracleSession s;
  ScriptedLogon runner;
  runner.type("newhire", "welcome");
  runner.steps.push_back([](TLogOnForm& f) {  // mismatch first
    EXPECT_EQ(f.windowTitle(), "Your password has expired");
    EXPECT_EQ(f.UsernameLabel->text(), "New password");
    EXPECT_EQ(f.PasswordLabel->text(), "Verification");
    EXPECT_EQ(f.UsernameEdit->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(f.DBPanel->isHidden());
    f.UsernameEdit->setText("one");
    f.PasswordEdit->setText("two");
    return true;
  });
  runner.steps.push_back([](TLogOnForm& f) {
    f.UsernameEdit->setText("Renewed1");
    f.PasswordEdit->setText("renewed1");
    return true;
  });
  TOracleLogon logon;
  mainWindowSettings(logon, s);
  EXPECT_TRUE(logon.Execute());
  EXPECT_TRUE(s.Connected());
  EXPECT_EQ(dialogs.messages(), QStringList({"Verification failed"}));
  EXPECT_EQ(s.LogonPassword(), "renewed1");
}

TEST_F(SimTest, ExpiringPasswordAsksBeforeGoingOn) {
  qm::ScriptedDialogs dialogs;
  dialogs.buttons.push_back(QMessageBox::No);
  TOracleSession s;
  ScriptedLogon runner;
  runner.type("tempcon", "tempcon");
  TOracleLogon logon;
  mainWindowSettings(logon, s);
  EXPECT_TRUE(logon.Execute());
  EXPECT_TRUE(s.Connected());
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "Confirm");
  EXPECT_TRUE(dialogs.shown[0].text.startsWith("ORA-28002"));
  EXPECT_TRUE(dialogs.shown[0].text.endsWith("\nDo you wish to change your password now?"));
  EXPECT_EQ(runner.shown, 1);
}

// A settings file that is a FIFO is not opened (it would hang start-up); one holding 300 000
// history entries is read only as far as the history shows.
TEST_F(SimTest, SettingsFilesThatAreNoFilesOrHugeAreReadSafely) {
  const QString file = SettingsStore::fileFor(kKey);
  QDir().mkpath(QFileInfo(file).absolutePath());
  ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
  EXPECT_EQ(SettingsStore::open(kKey), nullptr);
  OciLibrary::currentOptions();  // reads [OracleHomes] from the same file: must not block
  {
    TOracleSession s;
    ScriptedLogon runner;
    TOracleLogon l;
    mainWindowSettings(l, s);
    int shownItems = -1;
    runner.steps.push_back([&](TLogOnForm& f) {
      shownItems = f.HistoryPopup->actions().size();
      return false;
    });
    EXPECT_FALSE(l.Execute());
    EXPECT_EQ(shownItems, 0);
  }
  ASSERT_TRUE(QFile::remove(file));

  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray text = "[General]\n";
    const QByteArray entry = HistoryScramble("scott/@SIMDB").toUtf8();
    for (int i = 0; i < 300000; ++i) text += "Logon" + QByteArray::number(i) + "=" + entry + "\n";
    f.write(text);
  }
  TOracleSession s;
  ScriptedLogon runner;
  TOracleLogon l;
  mainWindowSettings(l, s);
  int shownItems = -1;
  runner.steps.push_back([&](TLogOnForm& f) {
    shownItems = f.HistoryPopup->actions().size();
    return false;
  });
  EXPECT_FALSE(l.Execute());
  EXPECT_EQ(shownItems, 6);
  EXPECT_EQ(THistoryItems::instance().items.size(), 6);
}
