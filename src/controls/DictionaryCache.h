// Names from the data dictionary for completion, one cache per session. The reads run on a
// worker thread over a connection of their own (the session's own may be busy with the user's
// statement), once per name at a time however many ask; the answers come back on the GUI
// thread. Any DDL run in the program makes every cached answer stale, so the next look-up
// reads it again.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

class TOracleSession;

namespace qm {

class DictionaryCache {
public:
  enum What {
    Objects,  // an owner's tables, views, synonyms, sequences and stored units
    Columns,  // a table's or view's columns; an empty owner means the user's own name or a synonym
  };
  using Done = std::function<void(const QStringList&)>;

  // The cache of SESSION (made on first use, dropped when it logs off or goes away).
  static std::shared_ptr<DictionaryCache> of(TOracleSession* session);
  ~DictionaryCache();

  // GUI thread. A fresh cached answer, or false.
  bool lookup(What what, const QString& owner, const QString& name, QStringList& out) const;
  // GUI thread. Reads the answer on the worker (joining a read of it already running) and calls
  // DONE with it on the GUI thread, unless CONTEXT is gone by then.
  void fetch(What what, const QString& owner, const QString& name, QObject* context, Done done);
  // Dictionary statements run so far, and the threads they ran on (for tests and benchmarks).
  int reads() const;
  bool readOnGuiThread() const;

private:
  struct Impl;
  explicit DictionaryCache(TOracleSession* session);
  std::unique_ptr<Impl> d;
};

}  // namespace qm
