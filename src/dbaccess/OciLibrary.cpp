#include "OciLibrary.h"

#include "OracleError.h"
#include "SettingsStore.h"

#include <QFileInfo>
#include <QSettings>
#include <dlfcn.h>
#include <mutex>

bool OciApi::hasOci8() const {
  const bool env = OCIEnvCreate || (OCIInitialize && OCIEnvInit);
  return env && OCIHandleAlloc && OCIHandleFree && OCIServerAttach && OCIServerDetach &&
         OCIAttrSet && OCIAttrGet && OCISessionBegin && OCISessionEnd && OCIStmtPrepare &&
         OCIBindByName && OCIStmtExecute && OCIParamGet && OCIDefineByPos && OCIStmtFetch &&
         OCITransCommit && OCITransRollback && OCIErrorGet;
}

namespace {

struct Global {
  std::mutex lock;
  QString ociDll;
  QString homeName;
  std::shared_ptr<OciApi> api;
};

Global& global() {
  static Global g;
  return g;
}

const char* kLibraryName = "libclntsh.so";

const char* const kRequired[] = {
    "OCIHandleAlloc", "OCIHandleFree", "OCIServerAttach", "OCIServerDetach", "OCIAttrSet",
    "OCIAttrGet", "OCISessionBegin", "OCISessionEnd", "OCIStmtPrepare", "OCIBindByName",
    "OCIStmtExecute", "OCIParamGet", "OCIDefineByPos", "OCIStmtFetch", "OCITransCommit",
    "OCITransRollback", "OCIErrorGet"};

std::shared_ptr<OciApi> openAndResolve(const QString& path, QStringList& log, bool bareName,
                                       const QString& rule, QList<OciCandidate>* tried) {
  auto note = [&](const QString& outcome, bool loaded = false) {
    if (tried) tried->append({rule, path, outcome, loaded});
  };
  dlerror();
  void* h = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
  log << QString("LoadLibrary(%1) returned %2").arg(path).arg(h ? 1 : 0);
  if (!h) {
    const QString why = QString::fromLocal8Bit(dlerror());
    if (!why.isEmpty()) log << "Reason: " + why;
    note(why.isEmpty() ? QStringLiteral("could not be loaded") : "could not be loaded: " + why);
    const bool missing = why.contains("No such file") || why.contains("cannot open shared");
    if (bareName && missing) throw EOracleInitError("Could not locate OCI dll", log);
    throw EOracleInitError("Could not load \"" + path + "\"", log);
  }
  auto api = std::make_shared<OciApi>();
  api->path = path;
  api->rule = rule;
  api->handle = h;
#define QM_OCI_RESOLVE(name, params) \
  api->name = reinterpret_cast<name##_fn>(dlsym(h, #name));
  QM_OCI_FUNCTIONS(QM_OCI_RESOLVE)
#undef QM_OCI_RESOLVE
  if (!api->hasOci8()) {
    log << "Missing OCI 8 entry points";
    QStringList missing;
    if (!api->OCIEnvCreate && !(api->OCIInitialize && api->OCIEnvInit))
      missing << QStringLiteral("OCIEnvCreate (or OCIInitialize and OCIEnvInit)");
    for (const char* name : kRequired)
      if (!dlsym(h, name)) missing << QString::fromLatin1(name);
    note("not an OCI 8 client library; it lacks " + missing.join(", "));
    dlclose(h);
    throw EOracleInitError("Could not initialize \"" + path + "\"", log);
  }
  note(QStringLiteral("loaded"), true);
  return api;
}

}  // namespace

QMap<QString, QString> OciLibrary::parseHomes(const QString& text) {
  QMap<QString, QString> homes;
  for (const QString& entry : text.split(':', Qt::SkipEmptyParts)) {
    const int eq = entry.indexOf('=');
    if (eq <= 0) continue;
    homes.insert(entry.left(eq).trimmed().toUpper(), entry.mid(eq + 1).trimmed());
  }
  return homes;
}

OciSearchOptions OciLibrary::currentOptions() {
  OciSearchOptions o;
  {
    std::lock_guard<std::mutex> g(global().lock);
    o.ociDll = global().ociDll;
    o.homeName = global().homeName;
  }
  o.oracleHome = qEnvironmentVariable("ORACLE_HOME");
  // Only read: looking for a library must not create the settings file.
  const QString file = SettingsStore::fileFor("Software\\Corvenna\\Quillmark");
  if (QFileInfo::exists(file) && SettingsStore::readable(file)) {
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup("OracleHomes");
    for (const QString& k : settings.childKeys())
      o.homes.insert(k.toUpper(), settings.value(k).toString());
  }
  const auto env = parseHomes(qEnvironmentVariable("QUILLMARK_ORACLE_HOMES"));
  for (auto it = env.begin(); it != env.end(); ++it) o.homes.insert(it.key(), it.value());
  return o;
}

std::shared_ptr<OciApi> OciLibrary::load(const OciSearchOptions& o, QList<OciCandidate>* tried) {
  QStringList log;
  auto note = [&](const QString& rule, const QString& file, const QString& outcome) {
    if (tried) tried->append({rule, file, outcome, false});
  };
  if (!o.ociDll.isEmpty()) {
    log << "OCIDLL: " + o.ociDll;
    if (!QFileInfo::exists(o.ociDll)) {
      log << "Not found: " + o.ociDll;
      note("OCIDLL=", o.ociDll, "the file does not exist");
      throw EOracleInitError("Could not locate OCI dll", log);
    }
    log << "Using: " + o.ociDll;
    return openAndResolve(o.ociDll, log, false, "OCIDLL=", tried);
  }
  QString home, rule;
  if (!o.homeName.isEmpty()) {
    rule = "ORACLEHOME=" + o.homeName;
    log << "OracleHomeKey: " + o.homeName;
    home = o.homes.value(o.homeName.toUpper());
    log << "OracleHomeDir: " + home;
    if (home.isEmpty()) {
      QStringList known = o.homes.keys();
      note(rule, QString(),
           "no Oracle home is named " + o.homeName +
               (known.isEmpty() ? QStringLiteral(" (no homes are listed)")
                                : " (listed: " + known.join(", ") + ")"));
      throw EOracleInitError("Could not locate OCI dll", log);
    }
  } else if (!o.oracleHome.isEmpty()) {
    rule = "ORACLE_HOME";
    home = o.oracleHome;
    log << "OracleHomeDir: " + home;
  }
  if (!home.isEmpty()) {
    const QString file = home + "/lib/" + kLibraryName;
    if (QFileInfo::exists(file)) {
      log << QString("Found: ") + kLibraryName;
      log << "Using: " + file;
      return openAndResolve(file, log, false, rule, tried);
    }
    log << "Not found: " + file;
    note(rule, file, "the file does not exist");
    if (!o.homeName.isEmpty()) throw EOracleInitError("Could not locate OCI dll", log);
  }
  log << QString("Using: ") + kLibraryName;
  return openAndResolve(kLibraryName, log, true, "loader path", tried);
}

std::shared_ptr<OciApi> OciLibrary::loaded() {
  std::lock_guard<std::mutex> g(global().lock);
  return global().api;
}

void OciLibrary::setCommandLine(const QStringList& arguments) {
  for (const QString& a : arguments) {
    const int eq = a.indexOf('=');
    if (eq <= 0) continue;
    const QString name = a.left(eq).toUpper();
    if (name == "OCIDLL") setLibraryPath(a.mid(eq + 1));
    else if (name == "ORACLEHOME") setHomeName(a.mid(eq + 1));
  }
}

void OciLibrary::setLibraryPath(const QString& path) {
  std::lock_guard<std::mutex> g(global().lock);
  if (!global().api) global().ociDll = path;
}

void OciLibrary::setHomeName(const QString& name) {
  std::lock_guard<std::mutex> g(global().lock);
  if (!global().api) global().homeName = name;
}

bool OciLibrary::isLoaded() {
  std::lock_guard<std::mutex> g(global().lock);
  return global().api != nullptr;
}

const OciApi& OciLibrary::api() {
  {
    std::lock_guard<std::mutex> g(global().lock);
    if (global().api) return *global().api;
  }
  auto api = load(currentOptions());
  std::lock_guard<std::mutex> g(global().lock);
  if (!global().api) global().api = api;
  return *global().api;
}
