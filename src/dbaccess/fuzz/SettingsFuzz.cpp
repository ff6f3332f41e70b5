// Fuzzes reading the per-user settings file: any bytes as the file must give a store (or none),
// a logon history of at most its six entries, and the Oracle homes, never a crash, a hang or a
// sanitizer report. See CMakeLists.txt.
#include "OciLibrary.h"
#include "OracleLogon.h"
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

const QString kKey = QStringLiteral("Software\\Corvenna\\Quillmark");

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int argc = 1;
  static char name[] = "settings_fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  // Qt's warnings about odd keys would only slow the run down.
  static const bool quiet = (qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {}), true);
  (void)quiet;
  SettingsStore::setFolder(folder().path());
  const QString file = SettingsStore::fileFor(kKey);
  QDir().mkpath(QFileInfo(file).absolutePath());
  {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  if (auto store = SettingsStore::open(kKey)) {
    THistoryItems items;
    items.load(*store, QStringLiteral("Logon"), true, 6);
    if (items.items.size() > 6) std::abort();
    for (const THistoryItem& i : items.items) (void)i.display();
    (void)HistoryUnscramble(store->value(QStringLiteral("Logon0")).toString());
  }
  (void)OciLibrary::currentOptions();
  return 0;
}
