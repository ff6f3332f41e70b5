#include "OracleLogon.h"

#include "OciLibrary.h"
#include "OracleError.h"

#include <tns/TnsFile.h>

#include <controls/Dialogs.h>

#include <algorithm>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QSettings>
#include <QStyle>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

// ---- HistoryScramble ----

QString HistoryScramble(const QString& text, int key) {
  // Characters beyond Latin-1 go as their UTF-8 bytes so every group keeps four digits.
  const QByteArray bytes = text.toUtf8();
  QString out = QString::number(key);
  for (int i = 0; i < bytes.size(); ++i) {
    const int code = static_cast<unsigned char>(bytes[i]);
    const int g = ((key + 10 + 10 * i) ^ (code * 16)) + 1000;
    out += QString("%1").arg(g, 4, 10, QChar('0'));
  }
  return out;
}

QString HistoryScramble(const QString& text) {
  return HistoryScramble(text, 2000 + int(QRandomGenerator::global()->bounded(1000)));
}

QString HistoryUnscramble(const QString& s) {
  auto group = [&](int at, int& value) {
    if (at + 4 > s.size()) return false;
    bool ok = false;
    const QString digits = s.mid(at, 4);
    for (QChar c : digits)
      if (!c.isDigit()) return false;
    value = digits.toInt(&ok);
    return ok;
  };
  int key = 0;
  if (!group(0, key)) return QString();
  QByteArray bytes;
  for (int a = 1;; ++a) {
    int g = 0;
    if (!group(4 * a, g)) break;
    const int code = ((g - 1000) ^ (key + 10 * a)) / 16;
    if (code <= 0 || code > 255) break;
    bytes.append(char(code));
  }
  return QString::fromUtf8(bytes);
}

// ---- tnsnames.ora ----

namespace {

struct AliasCache {
  bool built = false;
  QStringList list;
};

AliasCache& aliasCache() {
  static AliasCache c;
  return c;
}

}  // namespace

QStringList ReadTnsNames(const QString& file, QStringList* problems) {
  const qmtns::Files files = qmtns::readFiles(QFile::encodeName(file).toStdString());
  // Names that differ only in letter case (or by .WORLD) are one alias: the first spelling.
  QStringList names;
  QSet<QString> keys;
  for (const qmtns::Entry& e : files.entries)
    for (const std::string& n : e.names) {
      QString name = QString::fromStdString(qmtns::trim(n));
      if (name.endsWith(".WORLD", Qt::CaseInsensitive) && name.size() > 6) name.chop(6);
      const bool damaged = std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20; });
      if (name.isEmpty() || damaged || keys.contains(name.toUpper())) continue;
      keys.insert(name.toUpper());
      names << name;
    }
  names.sort(Qt::CaseInsensitive);
  if (problems)
    for (const std::string& p : files.problems) *problems << QString::fromStdString(p);
  return names;
}

QString TnsNamesFile() {
  QString dir = qEnvironmentVariable("TNS_ADMIN");
  if (dir.isEmpty()) {
    const QString home = qEnvironmentVariable("ORACLE_HOME");
    if (!home.isEmpty()) dir = home + "/network/admin";
  }
  if (dir.isEmpty()) return QString();
  return dir + "/tnsnames.ora";
}

QStringList AliasList() {
  AliasCache& c = aliasCache();
  if (!c.built) {
    c.built = true;
    const QString file = TnsNamesFile();
    QStringList problems;
    if (!file.isEmpty()) c.list = ReadTnsNames(file, &problems);
    for (const QString& p : problems) qWarning("%s: %s", qPrintable(file), qPrintable(p));
  }
  return c.list;
}

void ResetAliasListForTests() { aliasCache() = AliasCache(); }

// ---- history ----

QString THistoryItem::display() const {
  return database.isEmpty() ? user : user + "@" + database;
}

static QString logonKey(const THistoryItem& i) {
  return i.database.isEmpty() ? i.user.toUpper() : i.user.toUpper() + "@" + i.database.toUpper();
}

bool THistoryItem::sameLogon(const THistoryItem& o) const { return logonKey(*this) == logonKey(o); }

THistoryItems& THistoryItems::instance() {
  static THistoryItems h;
  return h;
}

void THistoryItems::load(QSettings& store, const QString& prefix, bool withPassword, int max) {
  items.clear();
  // No more are ever shown or kept: a file holding thousands is not read past them.
  for (int i = 0; max <= 0 || i < max; ++i) {
    const QString key = prefix + QString::number(i);
    if (!store.contains(key)) break;
    const QString text = HistoryUnscramble(store.value(key).toString());
    if (text.isEmpty()) break;
    const TLogonParts p = TLogonParts::split(text);
    THistoryItem item;
    item.user = p.user;
    item.password = withPassword ? p.password : QString();
    item.database = p.database;
    items.append(item);
  }
}

void THistoryItems::save(QSettings& store, const QString& prefix) const {
  for (int i = 0;; ++i) {
    const QString key = prefix + QString::number(i);
    if (!store.contains(key)) break;
    store.remove(key);
  }
  int index = 0;
  for (const THistoryItem& item : items) {
    if (item.fixed) continue;
    store.setValue(prefix + QString::number(index++), HistoryScramble(item.user + "/@" + item.database));
  }
  store.sync();
}

void THistoryItems::record(const QString& user, const QString& password, const QString& database,
                           bool withPassword, int historySize) {
  THistoryItem item;
  const TLogonParts p = TLogonParts::split(user);
  item.user = p.user;
  item.password = withPassword ? (p.hasSlash ? p.password : password) : QString();
  item.database = p.hasAt ? p.database : database;
  for (int i = items.size() - 1; i >= 0; --i) {
    if (!items[i].sameLogon(item)) continue;
    if (items[i].fixed) return;
    items.remove(i);
  }
  auto unfixed = [&] {
    int n = 0;
    for (const auto& e : items) n += e.fixed ? 0 : 1;
    return n;
  };
  while (unfixed() >= historySize && historySize > 0 && items.size() >= historySize)
    items.remove(historySize - 1);
  items.prepend(item);
}

// ---- the dialog ----

const QStringList& TLogOnForm::Texts() {
  static const QStringList t = {"Oracle Logon", "Change password", "Confirm", "Username",
                                "Password", "Database", "Connect as", "New password",
                                "Old password", "Verification", "Verification failed",
                                "Do you wish to change your password now?",
                                "Your password has expired", "OK", "Cancel", "Logon history"};
  return t;
}

TLogOnForm::TLogOnForm(Mode mode, int options, const QString& caption, QWidget* parent)
    : QDialog(parent), options_(options) {
  const QStringList& t = Texts();
  setObjectName("TLogOnForm");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setModal(true);
  setWindowTitle(mode == ChangePasswordMode ? t[12] : (caption.isEmpty() ? t[0] : caption));

  auto* outer = new QVBoxLayout(this);
  group = new QGroupBox(this);
  group->setObjectName("GroupBox");
  auto* grid = new QGridLayout(group);
  UsernameLabel = new QLabel(mode == ChangePasswordMode ? t[7] : t[3], group);
  UsernameLabel->setObjectName("UsernameLabel");
  UsernameEdit = new QLineEdit(group);
  UsernameEdit->setObjectName("UsernameEdit");
  PasswordLabel = new QLabel(mode == ChangePasswordMode ? t[9] : t[4], group);
  PasswordLabel->setObjectName("PasswordLabel");
  PasswordEdit = new QLineEdit(group);
  PasswordEdit->setObjectName("PasswordEdit");
  PasswordEdit->setEchoMode(QLineEdit::Password);
  if (mode == ChangePasswordMode) UsernameEdit->setEchoMode(QLineEdit::Password);
  HistoryBtn = new QToolButton(group);
  HistoryBtn->setObjectName("HistoryBtn");
  HistoryBtn->setToolTip(t[15]);
  HistoryBtn->setArrowType(Qt::DownArrow);
  HistoryPopup = new QMenu(this);
  HistoryPopup->setObjectName("HistoryPopup");
  grid->addWidget(UsernameLabel, 0, 0);
  grid->addWidget(UsernameEdit, 0, 1);
  grid->addWidget(HistoryBtn, 0, 2);
  grid->addWidget(PasswordLabel, 1, 0);
  grid->addWidget(PasswordEdit, 1, 1);

  DBPanel = new QWidget(group);
  DBPanel->setObjectName("DBPanel");
  auto* db = new QHBoxLayout(DBPanel);
  db->setContentsMargins(0, 0, 0, 0);
  DatabaseLabel = new QLabel(t[5], DBPanel);
  DatabaseLabel->setObjectName("DatabaseLabel");
  DatabaseEdit = new QLineEdit(DBPanel);
  DatabaseEdit->setObjectName("DatabaseEdit");
  AliasList = new QComboBox(DBPanel);
  AliasList->setObjectName("AliasList");
  AliasList->setEditable(true);
  db->addWidget(DatabaseLabel);
  db->addWidget(DatabaseEdit, 1);
  db->addWidget(AliasList, 1);
  grid->addWidget(DBPanel, 2, 0, 1, 3);

  CAPanel = new QWidget(group);
  CAPanel->setObjectName("CAPanel");
  auto* ca = new QHBoxLayout(CAPanel);
  ca->setContentsMargins(0, 0, 0, 0);
  ConnectAsLabel = new QLabel(t[6], CAPanel);
  ConnectAsLabel->setObjectName("ConnectAsLabel");
  ConnectAsList = new QComboBox(CAPanel);
  ConnectAsList->setObjectName("ConnectAsList");
  ConnectAsList->addItems({"Normal", "SYSDBA", "SYSOPER"});
  ca->addWidget(ConnectAsLabel);
  ca->addWidget(ConnectAsList, 1);
  grid->addWidget(CAPanel, 3, 0, 1, 3);
  outer->addWidget(group);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OKBtn = new QPushButton(t[13], this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(t[14], this);
  CancelBtn->setObjectName("CancelBtn");
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  outer->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(HistoryBtn, &QToolButton::clicked, this, [this] {
    HistoryPopup->popup(HistoryBtn->mapToGlobal(QPoint(0, HistoryBtn->height())));
  });

  const bool list = (options & ldDatabaseList) != 0;
  DatabaseEdit->setVisible(!list);
  AliasList->setVisible(list);
  HistoryBtn->setVisible(mode == LogonMode && (options & ldLogonHistory));
  if (mode == ChangePasswordMode || !(options & ldDatabase)) DBPanel->hide();
  if (mode == ChangePasswordMode || !(options & ldConnectAs)) CAPanel->hide();
  adjustSize();
}

QString TLogOnForm::database() const {
  return (options_ & ldDatabaseList) ? AliasList->currentText() : DatabaseEdit->text();
}

void TLogOnForm::setDatabase(const QString& db) {
  if (options_ & ldDatabaseList) AliasList->setCurrentText(db);
  else DatabaseEdit->setText(db);
}

void TLogOnForm::fillHistory(const THistoryItems& history, bool withPassword) {
  HistoryPopup->clear();
  for (const THistoryItem& item : history.items) {
    QAction* a = HistoryPopup->addAction(item.display());
    connect(a, &QAction::triggered, this, [this, item, withPassword] {
      UsernameEdit->setText(item.user);
      PasswordEdit->setText(withPassword ? item.password : QString());
      setDatabase(item.database);
    });
  }
  HistoryBtn->setEnabled(!history.items.isEmpty());
}

void TLogOnForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!UsernameEdit->text().isEmpty() && UsernameEdit->echoMode() == QLineEdit::Normal)
    PasswordEdit->setFocus();
  else
    UsernameEdit->setFocus();
}

static LogonDialogRunner*& runnerSlot() {
  static LogonDialogRunner* r = nullptr;
  return r;
}

void LogonDialogRunner::setRunner(LogonDialogRunner* runner) { runnerSlot() = runner; }
LogonDialogRunner* LogonDialogRunner::runner() { return runnerSlot(); }

static bool runForm(TLogOnForm& form) {
  if (LogonDialogRunner* r = LogonDialogRunner::runner()) return r->run(form);
  return form.exec() == QDialog::Accepted;
}

// ---- the component ----

TOracleLogon::TOracleLogon(QObject* parent) : QObject(parent) {}

std::unique_ptr<QSettings> TOracleLogon::historyStore() const {
  if (!HistoryRegSection.isEmpty()) return SettingsStore::open(HistoryRegSection);
  if (!HistoryIniFile.isEmpty()) {
    if (!SettingsStore::readable(HistoryIniFile)) return nullptr;
    auto s = std::make_unique<QSettings>(HistoryIniFile, QSettings::IniFormat);
    s->beginGroup("Logon");
    return s;
  }
  return nullptr;
}

bool TOracleLogon::ChangePasswordDialog() {
  if (!Session) throw EDatabaseError("Session undefined");
  TLogOnForm form(TLogOnForm::ChangePasswordMode, Options, Caption, ParentWidget);
  const QStringList& t = TLogOnForm::Texts();
  for (;;) {
    form.UsernameEdit->clear();
    form.PasswordEdit->clear();
    if (!runForm(form)) return false;
    const QString first = form.UsernameEdit->text(), second = form.PasswordEdit->text();
    if (first.toUpper() != second.toUpper()) {
      qm::Dialogs::message(&form, t[10], form.windowTitle(), QMessageBox::Warning);
      continue;
    }
    try {
      Session->ChangePassword(second);
      if (!Session->Connected()) Session->LogOn();
      return true;
    } catch (const EOracleError& e) {
      qm::Dialogs::message(&form, e.Message(), form.windowTitle(), QMessageBox::Critical);
    }
  }
}

void TOracleLogon::LogOnDirect() {
  if (!Session) throw EDatabaseError("Session undefined");
  try {
    Session->LogOn();
  } catch (const EOracleError& e) {
    if (e.ErrorCode() != 28001 || !OciLibrary::api().hasPasswordChange()) throw;
    if (!ChangePasswordDialog() || !Session->Connected()) throw;
  }
  const QString warning = Session->TakePendingWarning();
  if (!warning.isEmpty() &&
      qm::Dialogs::ask(ParentWidget, warning + "\n" + TLogOnForm::Texts()[11], TLogOnForm::Texts()[2],
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) == QMessageBox::Yes)
    ChangePasswordDialog();
  if (!(Options & ldLogonHistory)) return;
  THistoryItems& items = THistoryItems::instance();
  std::unique_ptr<QSettings> store = historyStore();
  if (!store) return;
  const QString prefix = HistoryRegSection.isEmpty() ? QString() : QString("Logon");
  items.items.clear();
  items.load(*store, prefix, HistoryWithPassword, HistorySize);
  items.record(Session->LogonUsername(), Session->LogonPassword(), Session->LogonDatabase(),
               HistoryWithPassword, HistorySize);
  items.save(*store, prefix);
  SettingsStore::protect(*store);
}

bool TOracleLogon::Execute() {
  if (!Session) throw EDatabaseError("Session undefined");
  const bool history = Options & ldLogonHistory;
  THistoryItems& items = THistoryItems::instance();
  std::unique_ptr<QSettings> store = history ? historyStore() : nullptr;
  const QString prefix = HistoryRegSection.isEmpty() ? QString() : QString("Logon");
  if (history) {
    items.items.clear();
    if (store) items.load(*store, prefix, HistoryWithPassword, HistorySize);
  }
  TLogOnForm form(TLogOnForm::LogonMode, Options, Caption, ParentWidget);
  form.UsernameEdit->setText(Session->LogonUsername());
  form.PasswordEdit->setText(Session->LogonPassword());
  if (Options & ldDatabaseList) {
    form.AliasList->addItems(AliasList());
    form.AliasList->setMaxVisibleItems(AliasDropDownCount);
  }
  form.setDatabase(Session->LogonDatabase());
  form.ConnectAsList->setCurrentIndex(int(Session->ConnectAs()));
  if (Session->Preferences.UseOCI7) form.CAPanel->hide();  // no administrative logon there
  if (history) form.fillHistory(items, HistoryWithPassword);
  bool confirmed = false;
  int attempts = 0;
  for (;;) {
    if (!runForm(form)) break;
    confirmed = true;
    ++attempts;
    Session->setLogonUsername(form.UsernameEdit->text());
    Session->setLogonPassword(form.PasswordEdit->text());
    Session->setLogonDatabase(form.database());
    const int ca = form.ConnectAsList->currentIndex();
    Session->setConnectAs(ca == 1 ? caSYSDBA : ca == 2 ? caSYSOPER : caNormal);
    try {
      Session->LogOn();
      const QString warning = Session->TakePendingWarning();
      if (!warning.isEmpty() &&
          qm::Dialogs::ask(&form, warning + "\n" + TLogOnForm::Texts()[11],
                           TLogOnForm::Texts()[2], QMessageBox::Yes | QMessageBox::No,
                           QMessageBox::Question) == QMessageBox::Yes)
        ChangePasswordDialog();
      if (history) {
        items.record(Session->LogonUsername(), Session->LogonPassword(), Session->LogonDatabase(),
                     HistoryWithPassword, HistorySize);
        form.fillHistory(items, HistoryWithPassword);
      }
    } catch (const EOracleError& e) {
      if (e.ErrorCode() == 28001 && OciLibrary::api().hasPasswordChange())
        ChangePasswordDialog();
      else
        qm::Dialogs::message(&form, e.Message(), form.windowTitle(), QMessageBox::Critical);
      if (Session->Connected() && history) {
        items.record(Session->LogonUsername(), Session->LogonPassword(), Session->LogonDatabase(),
                     HistoryWithPassword, HistorySize);
      }
    }
    form.UsernameEdit->setText(Session->LogonUsername());
    form.PasswordEdit->setText(Session->LogonPassword());
    form.setDatabase(Session->LogonDatabase());
    if (Session->Connected() || attempts > Retries) break;
  }
  if (history && store) {
    items.save(*store, prefix);
    // An ini file of the caller's choosing may hold passwords as well: private too.
    SettingsStore::protect(*store);
  }
  return confirmed;
}
