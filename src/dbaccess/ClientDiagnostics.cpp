#include "ClientDiagnostics.h"

#include "OracleError.h"

#include <tns/TnsFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <dlfcn.h>
#include <link.h>

namespace qm {

namespace {

// Digits after ".so." in a library's name ("libclntsh.so.8.0" -> "8.0").
QString versionOfName(const QString& name) {
  static const QRegularExpression re(QStringLiteral("\\.so\\.(\\d+(?:\\.\\d+)*)$"));
  const auto m = re.match(name);
  return m.hasMatch() ? m.captured(1) : QString();
}

QString sonameOf(void* handle) {
  link_map* lm = nullptr;
  if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &lm) != 0 || !lm || !lm->l_ld) return QString();
  ElfW(Addr) strtab = 0;
  ElfW(Xword) soname = 0;
  bool haveSoname = false;
  for (const ElfW(Dyn)* d = lm->l_ld; d->d_tag != DT_NULL; ++d) {
    if (d->d_tag == DT_STRTAB) strtab = d->d_un.d_ptr;
    else if (d->d_tag == DT_SONAME) { soname = d->d_un.d_val; haveSoname = true; }
  }
  if (!strtab || !haveSoname) return QString();
  // The loader relocates the table's address in place; an unrelocated one is an offset.
  if (strtab < lm->l_addr) strtab += lm->l_addr;
  return QString::fromLocal8Bit(reinterpret_cast<const char*>(strtab + soname));
}

using ClientVersionFn = void (*)(int*, int*, int*, int*, int*);

const char* const kRuleOrder[] = {"OCIDLL=", "ORACLEHOME=", "ORACLE_HOME", "loader path"};

bool ruleIs(const QString& rule, const char* kind) {
  const QString k = QString::fromLatin1(kind);
  return k.endsWith('=') ? rule.startsWith(k) : rule == k;
}

// Why a rule that the search never reached was passed over.
QString untried(const char* kind, const OciSearchOptions& o) {
  const QString k = QString::fromLatin1(kind);
  if (k == "OCIDLL=") return QStringLiteral("not given");
  if (k == "ORACLEHOME=")
    return o.homeName.isEmpty() ? QStringLiteral("not given")
                                : QStringLiteral("not tried: OCIDLL= names the file");
  if (k == "ORACLE_HOME") {
    if (!o.ociDll.isEmpty()) return QStringLiteral("not tried: OCIDLL= names the file");
    if (!o.homeName.isEmpty()) return QStringLiteral("not tried: ORACLEHOME= picks the home");
    return QStringLiteral("not set");
  }
  if (!o.ociDll.isEmpty()) return QStringLiteral("not tried: OCIDLL= names the file");
  if (!o.homeName.isEmpty()) return QStringLiteral("not tried: ORACLEHOME= picks the home");
  return QStringLiteral("not tried: the library was found before");
}

QString tnsSourceOf(const qmtns::FileRead& f) {
  return QStringLiteral("IFILE at %1 line %2").arg(QString::fromStdString(f.includedFrom)).arg(f.line);
}

}  // namespace

QString ClientLibraryVersion(const OciApi& api) {
  if (api.handle) {
    if (auto fn = reinterpret_cast<ClientVersionFn>(dlsym(api.handle, "OCIClientVersion"))) {
      int v[5] = {0, 0, 0, 0, 0};
      fn(&v[0], &v[1], &v[2], &v[3], &v[4]);
      return QStringLiteral("%1.%2.%3.%4.%5").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]).arg(v[4]);
    }
    const QString so = sonameOf(api.handle);
    const QString fromSo = versionOfName(so);
    if (!fromSo.isEmpty()) return fromSo + " (from its soname " + so + ")";
  }
  const QString real = QFileInfo(api.path).canonicalFilePath();
  const QString fromFile = versionOfName(real);
  if (!fromFile.isEmpty()) return fromFile + " (from its file name " + QFileInfo(real).fileName() + ")";
  return QString();
}

void ResolveAlias(ClientReport& r, const QString& alias) {
  r.alias = alias.trimmed();
  r.description.clear();
  r.definedAt.clear();
  if (r.alias.isEmpty()) return;
  QString first;
  for (const TnsFileState& f : r.tnsFiles)
    if (f.depth == 0 && f.state == "read") { first = f.file; break; }
  if (first.isEmpty()) return;
  const qmtns::Files files = qmtns::readFiles(QFile::encodeName(first).toStdString());
  const std::string wanted = qmtns::aliasKey(r.alias.toStdString());
  for (const qmtns::Entry& e : files.entries)
    for (const std::string& n : e.names)
      if (qmtns::aliasKey(n) == wanted) {
        r.description = QString::fromStdString(e.value);
        r.definedAt = QStringLiteral("%1 line %2").arg(QString::fromStdString(e.file)).arg(e.line);
        return;
      }
}

ClientReport DiagnoseClient(const OciSearchOptions& o, const QString& alias) {
  ClientReport r;
  QList<OciCandidate> tried;
  std::shared_ptr<OciApi> api;
  try {
    api = OciLibrary::load(o, &tried);
  } catch (const EOracleInitError& e) {
    r.loadError = e.Message();
  }
  for (const char* kind : kRuleOrder) {
    bool any = false;
    for (const OciCandidate& c : tried)
      if (ruleIs(c.rule, kind)) { r.candidates << c; any = true; }
    if (!any) {
      QString rule = QString::fromLatin1(kind);
      if (rule == "ORACLEHOME=" && !o.homeName.isEmpty()) rule += o.homeName;
      QString file;
      if (rule == "OCIDLL=") file = o.ociDll;
      else if (rule == "ORACLE_HOME" && !o.oracleHome.isEmpty()) file = o.oracleHome + "/lib/libclntsh.so";
      r.candidates << OciCandidate{rule, file, untried(kind, o), false};
    }
  }
  if (api) {
    r.loadedFile = api->path;
    r.loadedRule = api->rule;
    r.version = ClientLibraryVersion(*api);
    if (r.version.isEmpty()) r.version = QStringLiteral("not stated by the library");
    QStringList have, lack;
    (api->OCIPasswordChange ? have : lack) << QStringLiteral("password change");
    (api->OCIBreak ? have : lack) << QStringLiteral("break");
    (api->OCIEnvCreate ? have : lack) << QStringLiteral("OCIEnvCreate");
    r.callSet = QStringLiteral("OCI 8 calls");
    if (!have.isEmpty()) r.callSet += "; has " + have.join(", ");
    if (!lack.isEmpty()) r.callSet += "; lacks " + lack.join(", ");
  }

  // Alias files: TNS_ADMIN decides; ORACLE_HOME's is read only without it.
  const QString tnsAdmin = qEnvironmentVariable("TNS_ADMIN");
  const QString home = qEnvironmentVariable("ORACLE_HOME");
  QString first;
  if (tnsAdmin.isEmpty()) {
    r.tnsFiles << TnsFileState{QStringLiteral("TNS_ADMIN"), QString(), QStringLiteral("not set"), 0};
  } else {
    first = tnsAdmin + "/tnsnames.ora";
  }
  if (home.isEmpty()) {
    r.tnsFiles << TnsFileState{QStringLiteral("ORACLE_HOME"), QString(), QStringLiteral("not set"), 0};
  } else if (!first.isEmpty()) {
    r.tnsFiles << TnsFileState{QStringLiteral("ORACLE_HOME"), home + "/network/admin/tnsnames.ora",
                               QStringLiteral("not read: TNS_ADMIN is set"), 0};
  } else {
    first = home + "/network/admin/tnsnames.ora";
  }
  if (!first.isEmpty()) {
    const QString source = tnsAdmin.isEmpty() ? QStringLiteral("ORACLE_HOME") : QStringLiteral("TNS_ADMIN");
    const qmtns::Files files = qmtns::readFiles(QFile::encodeName(first).toStdString());
    QList<TnsFileState> chain;
    for (const qmtns::FileRead& f : files.chain) {
      TnsFileState s;
      s.source = f.depth == 0 ? source : tnsSourceOf(f);
      s.file = QString::fromStdString(f.file);
      s.depth = f.depth;
      if (f.read) s.state = QStringLiteral("read");
      else if (!f.why.empty() && QFileInfo::exists(s.file)) {
        // "FILE is included again ..." says it of the file on the same row.
        s.state = QString::fromStdString(f.why);
        if (s.state.startsWith(s.file + " is ")) s.state = s.state.mid(s.file.size() + 4);
      }
      else s.state = QStringLiteral("not found");
      chain << s;
    }
    if (chain.isEmpty())
      chain << TnsFileState{source, first, QStringLiteral("not found"), 0};
    // The file that decides comes first, the one passed over after it.
    r.tnsFiles = chain + r.tnsFiles;
    for (const qmtns::Issue& i : files.issues)
      r.tnsFaults << TnsFault{QString::fromStdString(i.file), i.line, QString::fromStdString(i.message)};
    QSet<QString> keys;
    for (const qmtns::Entry& e : files.entries)
      for (const std::string& n : e.names) {
        const QString key = QString::fromStdString(qmtns::aliasKey(n));
        if (key.isEmpty() || keys.contains(key)) continue;
        keys.insert(key);
        QString name = QString::fromStdString(qmtns::trim(n));
        if (name.endsWith(".WORLD", Qt::CaseInsensitive) && name.size() > 6) name.chop(6);
        r.aliases << name;
      }
    r.aliases.sort(Qt::CaseInsensitive);
  }
  ResolveAlias(r, alias);
  return r;
}

QStringList ClientReportLines(const ClientReport& r) {
  QStringList out;
  out << QStringLiteral("Client library");
  if (r.loadedFile.isEmpty()) {
    out << "  Loaded: none" << "  Error: " + r.loadError.split('\n').first();
  } else {
    out << "  Loaded: " + r.loadedFile << "  Rule: " + r.loadedRule
        << "  Version: " + r.version << "  Calls: " + r.callSet;
  }
  out << QStringLiteral("Candidates, in the order they are looked at");
  for (const OciCandidate& c : r.candidates)
    out << QStringLiteral("  %1%2: %3")
               .arg(c.rule, c.file.isEmpty() ? QString() : "  " + c.file, c.outcome);
  out << QStringLiteral("Alias files (tnsnames.ora)");
  for (const TnsFileState& f : r.tnsFiles)
    out << QStringLiteral("  %1%2%3: %4")
               .arg(QString(f.depth * 2, ' '), f.source, f.file.isEmpty() ? QString() : "  " + f.file, f.state);
  if (r.tnsFaults.isEmpty()) {
    out << QStringLiteral("  No faults found");
  } else {
    out << QStringLiteral("Faults in the alias files");
    for (const TnsFault& f : r.tnsFaults)
      out << (f.line > 0 ? QStringLiteral("  %1 line %2: %3").arg(f.file).arg(f.line).arg(f.message)
                         : QStringLiteral("  %1: %2").arg(f.file, f.message));
  }
  if (!r.alias.isEmpty()) {
    out << "Alias " + r.alias;
    if (r.description.isEmpty())
      out << QStringLiteral("  not found in the alias files (a logon to it fails with ORA-12154)");
    else
      out << "  Defined at " + r.definedAt << "  " + r.description.simplified();
  }
  return out;
}

}  // namespace qm
