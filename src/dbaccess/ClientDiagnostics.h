// What a DBA needs when a machine cannot connect: which client library was loaded and by which
// rule, every candidate passed over and why, the client's version, the tnsnames.ora files read
// with their faults by file and line, and the description an alias resolves to. Shared by the
// Help window and quillmark-script --diagnose, so both say the same.
#pragma once

#include "OciLibrary.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TnsFileState {
  QString source;   // "TNS_ADMIN", "ORACLE_HOME", or "IFILE at FILE line N"
  QString file;
  QString state;    // "read", or why not
  int depth = 0;    // 0 the first file, 1 what it includes, ...
};

struct TnsFault {
  QString file;
  int line = 0;     // 0: the whole file
  QString message;
};

struct ClientReport {
  // The library.
  QString loadedFile;       // empty when none could be loaded
  QString loadedRule;
  QString loadError;        // the loader's message when none could be loaded
  QList<OciCandidate> candidates;  // in rule order, untried rules with the reason
  QString version;          // as the library states it, or how it was told
  QString callSet;          // which optional calls it has
  // Alias files.
  QList<TnsFileState> tnsFiles;
  QList<TnsFault> tnsFaults;
  QStringList aliases;      // every alias read, sorted
  // The chosen alias.
  QString alias;
  QString description;      // empty when not found
  QString definedAt;        // "FILE line N"
};

namespace qm {

// Searches as the process would with OPTIONS (loading the library if it can) and reads the
// alias files the environment names; ALIAS may be empty.
ClientReport DiagnoseClient(const OciSearchOptions& options, const QString& alias = QString());
// The description ALIAS resolves to, read again from the alias files (empty when unknown).
void ResolveAlias(ClientReport& report, const QString& alias);
// The report as text lines, the same in the window and on the terminal.
QStringList ClientReportLines(const ClientReport& report);
// The version a loaded library states: OCIClientVersion when it exports one, else the version
// of its file name (soname, then the file itself); empty when neither says.
QString ClientLibraryVersion(const OciApi& api);

}  // namespace qm
