#include "DictionaryCache.h"

#include "dbaccess/OracleError.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace qm {

namespace {

QString keyOf(DictionaryCache::What what, const QString& owner, const QString& name) {
  return QString::number(int(what)) + QChar(0) + owner + QChar(0) + name;
}

const char* const kObjects =
    "select object_name from all_objects where owner = :owner and object_type in "
    "('TABLE', 'VIEW', 'SYNONYM', 'SEQUENCE', 'PROCEDURE', 'FUNCTION', 'PACKAGE')";
const char* const kColumns =
    "select column_name from all_tab_columns where owner = :owner and table_name = :name "
    "order by column_id";
const char* const kSynonym =
    "select owner, table_owner, table_name from all_synonyms where synonym_name = :name "
    "and owner in (:owner, 'PUBLIC')";

}  // namespace

struct DictionaryCache::Impl {
  struct Entry {
    QStringList names;
    int generation = -1;
    bool pending = false;
    std::vector<std::pair<QPointer<QObject>, Done>> waiters;
  };
  struct Task {
    What what;
    QString owner, name, key;
    int generation;
  };

  // GUI thread only.
  std::map<QString, Entry> entries;
  QObject gui;  // answers are delivered through it

  // Shared with the worker.
  std::mutex m;
  std::condition_variable wake;
  std::deque<Task> tasks;
  bool stop = false;
  std::thread worker;
  std::atomic<int> reads{0};
  std::atomic<bool> onGui{false};

  // Worker thread only.
  std::unique_ptr<TOracleSession> session;  // made on the GUI thread, used only here
  bool loggedOn = false, logonFailed = false;
  QString user;

  QStringList run(const char* sql, const QStringList& binds, int columns = 1) {
    reads.fetch_add(1);
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) onGui = true;
    TOracleQuery q;
    q.setSession(session.get());
    q.ReadBuffer = 500;
    q.setSQL(QString::fromLatin1(sql));
    static const char* const names[] = {"owner", "name"};
    for (int i = 0; i < binds.size() && i < 2; ++i) {
      q.DeclareVariable(names[i], otString);
      q.SetVariable(names[i], binds[i]);
    }
    QStringList out;
    q.Execute();
    while (!q.Eof()) {
      for (int c = 0; c < columns; ++c) out << q.FieldAsString(c);
      q.Next();
    }
    q.Close();
    return out;
  }

  QStringList read(const Task& t) {
    if (!loggedOn) {
      if (logonFailed) return {};
      try {
        session->LogOn();
        loggedOn = true;
        TOracleQuery q;
        q.setSession(session.get());
        q.setSQL(QStringLiteral("select user from dual"));
        q.Execute();
        user = q.FieldAsString(0);
      } catch (const EDatabaseError&) {
        logonFailed = true;
        return {};
      }
    }
    try {
      if (t.what == Objects) return run(kObjects, {t.owner});
      const QString owner = t.owner.isEmpty() ? user : t.owner;
      QStringList cols = run(kColumns, {owner, t.name});
      if (!cols.isEmpty()) return cols;
      // A synonym: the owner's own before a public one.
      const QStringList syn = run(kSynonym, {owner, t.name}, 3);
      for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i + 2 < syn.size(); i += 3) {
          if ((syn[i] == "PUBLIC") != (pass == 1)) continue;
          return run(kColumns, {syn[i + 1], syn[i + 2]});
        }
    } catch (const EDatabaseError&) {
      // A lost connection or a missing view: nothing to offer, the user types on.
    }
    return {};
  }

  void loop() {
    for (;;) {
      Task t;
      {
        std::unique_lock<std::mutex> g(m);
        wake.wait(g, [this] { return stop || !tasks.empty(); });
        if (stop) break;
        t = tasks.front();
        tasks.pop_front();
      }
      const QStringList names = read(t);
      QMetaObject::invokeMethod(&gui, [this, t, names] { deliver(t, names); }, Qt::QueuedConnection);
    }
    if (session && loggedOn) {
      try {
        session->LogOff();
      } catch (const EDatabaseError&) {
      }
    }
    session.reset();
  }

  void deliver(const Task& t, const QStringList& names) {
    Entry& e = entries[t.key];
    e.names = names;
    e.generation = t.generation;
    e.pending = false;
    auto waiters = std::move(e.waiters);
    e.waiters.clear();
    for (auto& w : waiters)
      if (w.first) w.second(names);
  }
};

namespace {

// Never destroyed with the other statics: a worker still waiting then is left to the exit,
// rather than logging off through a client library already being torn down.
std::map<TOracleSession*, std::shared_ptr<DictionaryCache>>& caches() {
  static auto* m = new std::map<TOracleSession*, std::shared_ptr<DictionaryCache>>;
  return *m;
}

}  // namespace

DictionaryCache::DictionaryCache(TOracleSession* session) : d(std::make_unique<Impl>()) {
  d->session = std::make_unique<TOracleSession>();
  d->session->CopyLogonOf(*session);
  d->session->setBusyCursor(false);
  // Made here, used only by the worker from now on.
  d->session->moveToThread(nullptr);
}

DictionaryCache::~DictionaryCache() {
  {
    std::lock_guard<std::mutex> g(d->m);
    d->stop = true;
  }
  d->wake.notify_all();
  if (d->worker.joinable()) d->worker.join();
}

std::shared_ptr<DictionaryCache> DictionaryCache::of(TOracleSession* session) {
  if (!session) return nullptr;
  auto& all = caches();
  auto it = all.find(session);
  if (it != all.end()) return it->second;
  std::shared_ptr<DictionaryCache> c(new DictionaryCache(session));
  all[session] = c;
  static bool quitHooked = false;
  if (!quitHooked && QCoreApplication::instance()) {
    quitHooked = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { caches().clear(); });
  }
  // No context object: the cache may not be deleted from a slot of its own.
  auto drop = [session] { caches().erase(session); };
  QObject::connect(session, &QObject::destroyed, drop);
  QObject::connect(session, &TOracleSession::BeforeLogOff, drop);
  return c;
}

bool DictionaryCache::lookup(What what, const QString& owner, const QString& name, QStringList& out) const {
  auto it = d->entries.find(keyOf(what, owner, name));
  if (it == d->entries.end() || it->second.generation != TOracleSession::DdlGeneration()) return false;
  out = it->second.names;
  return true;
}

void DictionaryCache::fetch(What what, const QString& owner, const QString& name, QObject* context, Done done) {
  const QString key = keyOf(what, owner, name);
  Impl::Entry& e = d->entries[key];
  const int generation = TOracleSession::DdlGeneration();
  if (!e.pending && e.generation == generation) {
    done(e.names);
    return;
  }
  e.waiters.emplace_back(QPointer<QObject>(context), std::move(done));
  if (e.pending) return;
  e.pending = true;
  {
    std::lock_guard<std::mutex> g(d->m);
    d->tasks.push_back({what, owner, name, key, generation});
    if (!d->worker.joinable()) d->worker = std::thread([impl = d.get()] { impl->loop(); });
  }
  d->wake.notify_one();
}

int DictionaryCache::reads() const { return d->reads.load(); }
bool DictionaryCache::readOnGuiThread() const { return d->onGui.load(); }

}  // namespace qm
