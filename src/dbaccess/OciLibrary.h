// Run-time loading of the Oracle client library.
//
// Where the library is looked for, in this order:
//   1. OCIDLL=path on the command line (or setLibraryPath): exactly that file.
//   2. The Oracle home: ORACLEHOME=name on the command line picks a home by name from the
//      homes listed in the environment variable QUILLMARK_ORACLE_HOMES (entries name=dir,
//      separated by ':') or in the per-user settings file, group "OracleHomes" (key name,
//      value dir). Without ORACLEHOME=, the directory in $ORACLE_HOME. In the home the file
//      lib/libclntsh.so is used when it exists.
//   3. libclntsh.so through the dynamic loader's search path.
// The library is opened with RTLD_NOW | RTLD_LOCAL and every entry point is resolved; it is
// never linked. A failure raises EOracleInitError with the reason and the search log.
#pragma once

#include <oci/oci.h>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

// The entry points of one loaded library; a missing optional one is null.
struct OciApi {
#define QM_OCI_MEMBER(name, params) name##_fn name = nullptr;
  QM_OCI_FUNCTIONS(QM_OCI_MEMBER)
#undef QM_OCI_MEMBER
  QString path;      // the file that was loaded
  QString rule;      // the rule that found it: "OCIDLL=", "ORACLEHOME=NAME", "ORACLE_HOME", "loader path"
  void* handle = nullptr;

  // The OCI 8 call set is complete (an environment can be made and a session begun).
  bool hasOci8() const;
  bool hasPasswordChange() const { return OCIPasswordChange != nullptr; }
};

struct OciSearchOptions {
  QString ociDll;                   // OCIDLL=
  QString homeName;                 // ORACLEHOME=
  QString oracleHome;               // $ORACLE_HOME
  QMap<QString, QString> homes;     // name -> directory
};

// One file the search looked at, or one rule that gave none.
struct OciCandidate {
  QString rule;     // as OciApi::rule
  QString file;     // empty when the rule named no file
  QString outcome;  // "loaded", or why it was passed over
  bool loaded = false;
};

class OciLibrary {
public:
  // Picks OCIDLL= and ORACLEHOME= out of the program's arguments (case-insensitive names).
  static void setCommandLine(const QStringList& arguments);
  // Uses exactly this file (as OCIDLL= does). Has no effect once a library is loaded.
  static void setLibraryPath(const QString& path);
  static void setHomeName(const QString& name);

  // The loaded library, loading it on first use; raises EOracleInitError.
  static const OciApi& api();
  static bool isLoaded();

  // The search itself, for the process-wide loader and for tests: finds, loads and resolves,
  // or raises EOracleInitError. The caller owns the result (the library stays loaded).
  // With TRIED, every candidate looked at is appended there, the one loaded last.
  static std::shared_ptr<OciApi> load(const OciSearchOptions& options,
                                      QList<OciCandidate>* tried = nullptr);
  // The process-wide library when one is loaded, else null.
  static std::shared_ptr<OciApi> loaded();
  // The options the process would use now (command line, environment, settings file).
  static OciSearchOptions currentOptions();
  // Homes from QUILLMARK_ORACLE_HOMES text ("a=/x:b=/y").
  static QMap<QString, QString> parseHomes(const QString& text);
};
