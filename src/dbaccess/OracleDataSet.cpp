#include "OracleDataSet.h"

#include "ErrorHandler.h"
#include "OracleError.h"
#include "OracleSession.h"
#include "DisplayFormat.h"
#include "SqlText.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <thread>

namespace {

TFieldType fieldTypeOf(int internalType) {
  switch (internalType) {
    case otInteger: return ftInteger;
    case otFloat: return ftFloat;
    case otDate: return ftDateTime;
    case otLong: case otCLOB: return ftMemo;
    case otLongRaw: case otBLOB: return ftBlob;
    case otBFILE: case otObject: case otReference: case otCursor: return ftUnknown;
    default: return ftString;
  }
}

bool isCharacter(int internalType) {
  return internalType == otString || internalType == otRowid || internalType == otChar;
}

bool identChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$' || c == '#'; }

// Positions of top-level words (outside quotes, comments and parentheses), upper-cased.
struct Word {
  QString text;
  int pos;
};

QVector<Word> topLevelWords(const QString& s) {
  QVector<Word> out;
  int depth = 0;
  for (int i = 0; i < s.size();) {
    const QChar c = s[i];
    if (c == '\'' || c == '"') {
      const int end = s.indexOf(c, i + 1);
      i = end < 0 ? s.size() : end + 1;
      continue;
    }
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      const int end = s.indexOf('\n', i);
      i = end < 0 ? s.size() : end + 1;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const int end = s.indexOf("*/", i + 2);
      i = end < 0 ? s.size() : end + 2;
      continue;
    }
    if (c == '(') { ++depth; ++i; continue; }
    if (c == ')') { --depth; ++i; continue; }
    if (identChar(c)) {
      int j = i;
      while (j < s.size() && identChar(s[j])) ++j;
      if (depth == 0) out.append({s.mid(i, j - i).toUpper(), i});
      i = j;
      continue;
    }
    ++i;
  }
  return out;
}

QString rtrim(const QString& s) {
  int n = s.size();
  while (n > 0 && s[n - 1].isSpace()) --n;
  return s.left(n);
}

}  // namespace

// ---- TField ----

QString TField::FieldName() const { return Column().name; }
TFieldType TField::DataType() const { return fieldTypeOf(Column().internalType); }
int TField::Size() const { return Column().size; }
const TOracleColumn& TField::Column() const { return ds_->columns_.at(index_); }

QVariant TField::Value() const {
  if (ds_->state_ == dsQBE) return ds_->qbeValues_.value(index_);
  if (ds_->recNo_ < 0) return QVariant();
  return ds_->RowValue(ds_->recNo_, index_);
}

bool TField::IsNull() const { return !Value().isValid(); }

QString TField::AsString() const {
  if (ds_->state_ == dsQBE) return Value().toString();
  if (ds_->recNo_ < 0) return QString();
  return ds_->RowText(ds_->recNo_, index_);
}

qint64 TField::AsInteger() const {
  const QVariant v = Value();
  if (!v.isValid()) return 0;
  if (v.typeId() == QMetaType::QDateTime)
    return qint64(QDate(1899, 12, 30).daysTo(v.toDateTime().date()));
  bool ok = false;
  const qint64 n = v.toLongLong(&ok);
  if (ok) return n;
  const double d = v.toDouble(&ok);
  if (ok) return qint64(d);
  throw EDatabaseError("Cannot convert field " + FieldName() + " to an Integer");
}

double TField::AsFloat() const {
  const QVariant v = Value();
  if (!v.isValid()) return 0.0;
  if (v.typeId() == QMetaType::QDateTime) {
    const QDateTime dt = v.toDateTime();
    return QDate(1899, 12, 30).daysTo(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
  }
  bool ok = false;
  double d = v.toDouble(&ok);
  if (!ok) d = QLocale().toDouble(v.toString(), &ok);
  if (!ok) throw EDatabaseError("Cannot convert field " + FieldName() + " to a Float");
  return d;
}

QDateTime TField::AsDateTime() const {
  const QVariant v = Value();
  if (!v.isValid()) return QDateTime();
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
  const QDateTime d = TOracleQuery::ParseDate(v.toString());
  if (!d.isValid()) throw EDatabaseError("Cannot convert field " + FieldName() + " to a Date");
  return d;
}

void TField::setValue(const QVariant& v) {
  if (ds_->state_ == dsQBE) {
    ds_->setQBEValue(index_, v);
    return;
  }
  if (ds_->state_ == dsBrowse) ds_->Edit();
  if (ds_->state_ != dsEdit && ds_->state_ != dsInsert)
    throw EDatabaseError("Dataset not in edit or insert mode");
  const QVariant c = ds_->convertFor(index_, v);
  TOracleDataSet::Row r = ds_->rows_[ds_->recNo_];
  r.values.set(index_, c);
  if (r.exact) {
    r.exact = std::make_shared<QStringList>(*r.exact);  // the stored row and original_ keep theirs
    (*r.exact)[index_].clear();
  }
  ds_->rows_.replace(ds_->recNo_, r);
  ds_->changed_[index_] = true;
  ds_->modified_ = true;
  const int row = ds_->recNo_;
  ds_->notify([&] { emit ds_->rowChanged(row); });
}

// ---- the buffered rows ----

void TOracleDataSet::Rows::clear() {
  packed_.clear();
  exact_.clear();
}

void TOracleDataSet::Rows::keep(const Row& r, int i) {
  if (r.exact) exact_[packed_.key(i)] = r.exact;
}

void TOracleDataSet::Rows::drop(int i) {
  if (packed_.flag(i)) exact_.erase(packed_.key(i));
}

void TOracleDataSet::Rows::append(const Row& r) {
  packed_.append(r.values, bool(r.exact));
  keep(r, size() - 1);
}

void TOracleDataSet::Rows::insert(int i, const Row& r) {
  packed_.insert(i, r.values, bool(r.exact));
  keep(r, i);
}

void TOracleDataSet::Rows::replace(int i, const Row& r) {
  drop(i);
  packed_.replace(i, r.values, bool(r.exact));
  keep(r, i);
}

void TOracleDataSet::Rows::remove(int i) {
  drop(i);
  packed_.remove(i);
}

TOracleDataSet::Row TOracleDataSet::Rows::operator[](int i) const {
  Row r;
  r.values = packed_.row(i);
  if (packed_.flag(i)) {
    const auto it = exact_.find(packed_.key(i));
    if (it != exact_.end()) r.exact = it->second;
  }
  return r;
}

QString TOracleDataSet::Rows::exact(int i, int field) const {
  if (!packed_.flag(i)) return QString();
  const auto it = exact_.find(packed_.key(i));
  return it == exact_.end() ? QString() : it->second->value(field);
}

void TOracleDataSet::Rows::differingFields(int i, const Rows& other, int j, QVector<int>& out) const {
  const int from = out.size();
  packed_.differingFields(i, other.packed_, j, out);
  if (!packed_.flag(i) && !other.packed_.flag(j)) return;
  // Digits beyond a double's live beside the packed values.
  const auto a = exact_.find(packed_.key(i));
  const auto b = other.exact_.find(other.packed_.key(j));
  const int n = qMax(a == exact_.end() ? 0 : int(a->second->size()),
                     b == other.exact_.end() ? 0 : int(b->second->size()));
  for (int f = 0; f < n; ++f) {
    if (out.indexOf(f, from) >= 0) continue;
    const QString x = a == exact_.end() ? QString() : a->second->value(f);
    const QString y = b == other.exact_.end() ? QString() : b->second->value(f);
    if (x != y) out.append(f);
  }
  std::sort(out.begin() + from, out.end());
}

// ---- TOracleDataSet ----

TOracleDataSet::TOracleDataSet(QObject* parent) : QObject(parent), query_(new TOracleQuery) {}

// A refresh on the worker: what it read, handed over to the set's thread when it is done.
struct TOracleDataSet::Background {
  struct Result {
    QVector<TOracleColumn> columns;
    Rows rows;
    QString error;
    std::atomic<bool> dropped{false};  // the set is going away: nothing is handed over
  };
  std::unique_ptr<TOracleQuery> query;
  std::shared_ptr<Result> result;
  bool running = false;
  std::function<void()> before;
  std::function<void(const QString&)> done;
};

TOracleDataSet::~TOracleDataSet() {
  if (bg_) {
    if (bg_->result) bg_->result->dropped = true;
    bg_->query.reset();  // stops and joins the worker
    bg_.reset();
  }
  qDeleteAll(fields_);
  if (session_) session_->unregisterDataSet(this);
}

template <class F>
void TOracleDataSet::notify(F&& f) {
  if (disabled_ > 0) dirty_ = true;
  else f();
}

void TOracleDataSet::setSession(TOracleSession* session) {
  if (session == session_) return;
  if (Active()) Close();
  if (session_) session_->unregisterDataSet(this);
  session_ = session;
  if (session_) session_->registerDataSet(this);
  query_->setSession(session);
}

void TOracleDataSet::setSQL(const QString& text) {
  QString t = text;
  t.replace("\r\n", "\n");
  sql_ = t.split('\n');
}

void TOracleDataSet::DeclareVariable(const QString& n, int t) { query_->DeclareVariable(n, t); }
void TOracleDataSet::SetVariable(const QString& n, const QVariant& v) { query_->SetVariable(n, v); }
QVariant TOracleDataSet::GetVariable(const QString& n) const { return query_->GetVariable(n); }
void TOracleDataSet::ClearVariables() { query_->ClearVariables(); }
void TOracleDataSet::DeleteVariables() { query_->DeleteVariables(); }

void TOracleDataSet::setState(TDataSetState s) {
  if (state_ == s) return;
  state_ = s;
  emit StateChanged(this);
}

void TOracleDataSet::requireActive() const {
  if (state_ == dsInactive) throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

void TOracleDataSet::requireNotQBE() const {
  if (state_ == dsQBE) throw EDatabaseError("Operation not allowed in QBE mode");
}

void TOracleDataSet::checkBrowse() {
  if (state_ == dsEdit || state_ == dsInsert) Post();
}

void TOracleDataSet::prepareMove() {
  requireActive();
  requireNotQBE();
  checkBrowse();
}

void TOracleDataSet::openText(const QString& text, const QVector<QPair<QString, int>>& extra,
                              const QVariantList& extraValues, bool inPlace) {
  if (!session_) throw EDatabaseError("Session undefined");
  // A refresh keeps the rows shown until the new ones are read; a failure before then closes
  // the set, as the close before an open would have.
  inPlace = inPlace && state_ == dsBrowse && !modified_;
  if (inPlace) {
    try {
      query_->Close();
    } catch (...) {
    }
    cursorOpen_ = false;
    pendingNext_ = false;
  } else if (Active()) {
    Close();
  }
  const QVector<TOracleVariable> saved = query_->Variables();
  query_->setSQL(text);
  query_->ReadBuffer = ReadBuffer;
  errorLine_ = errorPosition_ = 0;
  try {
    for (int i = 0; i < extra.size(); ++i) {
      query_->DeclareVariable(extra[i].first, extra[i].second);
      query_->SetVariable(extra[i].first, extraValues.value(i));
    }
    query_->Execute();
  } catch (...) {
    errorLine_ = query_->ErrorLine();
    errorPosition_ = query_->ErrorPosition();
    query_->setVariables(saved);
    if (inPlace) Close();
    throw;
  }
  query_->setVariables(saved);
  lastStatement_ = text;
  openedSql_ = sql_;
  lastExtras_ = extra;
  lastExtraValues_ = extraValues;
  if (!query_->IsQuery()) {
    if (inPlace) Close();
    throw EDatabaseError("The statement is not a query");
  }
  // Keep the fields (and their Origin) when the columns stay the same.
  QVector<TOracleColumn> cols;
  for (int i = 0; i < query_->FieldCount(); ++i) cols.append(query_->Column(i));
  bool same = cols.size() == columns_.size();
  for (int i = 0; same && i < cols.size(); ++i) same = cols[i].name == columns_[i].name;
  if (inPlace && !sameColumns(cols, columns_)) inPlace = false;
  columns_ = cols;
  if (!same) {
    qbeValues_.clear();  // example values belong to the old columns
    qDeleteAll(fields_);
    fields_.clear();
    for (int i = 0; i < columns_.size(); ++i) fields_.append(new TField(this, i));
  }
  qbeValues_.resize(columns_.size());
  const int keep = recNo_;
  Rows old;
  if (inPlace) old = std::move(rows_);
  rows_.clear();
  unfiltered_.clear();
  pendingNext_ = false;
  cursorOpen_ = true;
  modified_ = false;
  state_ = dsBrowse;
  compileFilter();
  // Rows read in place of the old ones are announced once, when they are in.
  auto settle = [&] {
    holding_ = false;
    recNo_ = rows_.isEmpty() ? -1 : inPlace ? qBound(0, keep, int(rows_.size()) - 1) : 0;
    bof_ = recNo_ <= 0;
    eof_ = rows_.isEmpty();
    if (inPlace) {
      announceRefresh(old);
    } else {
      emit StateChanged(this);
      notify([&] { emit reset(); });
    }
  };
  holding_ = inPlace;
  try {
    fetchRows(QueryAllRecords ? INT_MAX : qMax(1, ReadBuffer));
    // The current record keeps its place: the rows up to it are read as well.
    if (inPlace)
      while (keep >= rows_.size() && cursorOpen_) fetchRows(qMax(1, ReadBuffer));
  } catch (...) {
    if (holding_) settle();
    throw;
  }
  settle();
  emit AfterOpen(this);
  scrolled();
}

bool TOracleDataSet::sameColumns(const QVector<TOracleColumn>& a, const QVector<TOracleColumn>& b) {
  if (a.size() != b.size()) return false;
  for (int i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].oracleType != b[i].oracleType || a[i].size != b[i].size ||
        a[i].precision != b[i].precision || a[i].scale != b[i].scale ||
        a[i].internalType != b[i].internalType || a[i].national != b[i].national)
      return false;
  return true;
}

void TOracleDataSet::announceRefresh(const Rows& old) {
  notify([&] {
    // Past this many changed values the grid is repainted whole anyway.
    constexpr int kMaxCells = 20000;
    const int fieldCount = columns_.size();
    const int both = qMin(old.size(), rows_.size());
    QVector<int> cells, fields;
    bool many = false;
    for (int r = 0; r < both && !many; ++r) {
      fields.clear();
      rows_.differingFields(r, old, r, fields);
      for (int f : fields) cells.append(r * fieldCount + f);
      many = cells.size() > kMaxCells;
    }
    if (many) cells.clear();
    emit rowsRefreshed(old.size(), cells, many);
  });
}

void TOracleDataSet::Open() {
  if (Active()) return;
  openText(sql_.join("\r\n"), {}, {});
}

TOracleDataSet::Row TOracleDataSet::readRow() const { return readRowOf(*query_, columns_); }

TOracleDataSet::Row TOracleDataSet::readRowOf(const TOracleQuery& query,
                                              const QVector<TOracleColumn>& columns) {
  Row r;
  const int n = columns.size();
  thread_local TPackedRow::Builder packed;
  packed.begin();
  for (int i = 0; i < n; ++i) {
    query.PackField(i, packed);
    if (columns[i].internalType == otFloat && !query.FieldIsNullFast(i) && !query.FieldFitsDouble(i)) {
      const QString t = query.FieldNumberText(i);
      int digits = 0;
      for (QChar c : t) digits += c.isDigit() ? 1 : 0;
      if (digits <= 15) continue;  // a double holds it exactly enough
      const QString shown = TOracleQuery::NumberTextToString(t, false);
      if (shown != TOracleQuery::FloatToString(query.Field(i).toDouble())) {
        if (!r.exact) r.exact = std::make_shared<QStringList>(QVector<QString>(n).toList());
        (*r.exact)[i] = shown;
      }
    }
  }
  packed.finish(r.values);
  return r;
}

void TOracleDataSet::fetchRows(int max) {
  if (!cursorOpen_) return;
  int got = 0;
  const int first = rows_.size();
  try {
    while (got < max) {
      if (pendingNext_) {
        query_->Next();
        pendingNext_ = false;
      }
      if (query_->Eof()) break;
      if (passes_) {
        Row r = readRow();
        if (passes_(r)) rows_.append(r);
        unfiltered_.append(std::move(r));
      } else {
        rows_.append(readRow());
      }
      ++got;
      pendingNext_ = true;
    }
  } catch (...) {
    // A failed fetch ends the cursor; the rows read so far stay.
    cursorOpen_ = false;
    pendingNext_ = false;
    if (rows_.size() > first && !holding_) {
      const int last = rows_.size() - 1;
      notify([&] { emit rowsFetched(first, last); });
    }
    throw;
  }
  if (query_->Eof()) {
    cursorOpen_ = false;
    pendingNext_ = false;
  }
  if (rows_.size() > first && !holding_) {
    const int last = rows_.size() - 1;
    notify([&] { emit rowsFetched(first, last); });
  }
}

bool TOracleDataSet::AllFetched() const { return !cursorOpen_; }

int TOracleDataSet::FetchMore(int n) {
  const int before = rows_.size();
  fetchRows(n);
  return rows_.size() - before;
}

void TOracleDataSet::FetchAll() { fetchRows(INT_MAX); }

void TOracleDataSet::Close() {
  if (state_ == dsInactive) return;
  try {
    query_->Close();
  } catch (...) {
  }
  rows_.clear();
  unfiltered_.clear();
  passes_ = nullptr;
  cursorOpen_ = false;
  pendingNext_ = false;
  recNo_ = -1;
  eof_ = bof_ = true;
  modified_ = false;
  setState(dsInactive);
  notify([&] { emit reset(); });
  emit AfterClose(this);
}

void TOracleDataSet::CloseAll() {
  Close();
  query_->CloseAll();
}

void TOracleDataSet::sessionGone() {
  rows_.clear();
  unfiltered_.clear();
  passes_ = nullptr;
  cursorOpen_ = false;
  pendingNext_ = false;
  recNo_ = -1;
  eof_ = bof_ = true;
  modified_ = false;
  if (state_ != dsInactive) {
    setState(dsInactive);
    notify([&] { emit reset(); });
    emit AfterClose(this);
  }
}

void TOracleDataSet::Refresh() {
  if (state_ == dsQBE) {
    ExecuteQBE();
    return;
  }
  const int keep = recNo_;
  if (Active() && openedSql_ == sql_) openText(lastStatement_, lastExtras_, lastExtraValues_, true);
  else {
    Close();
    Open();
  }
  if (keep > 0 && !rows_.isEmpty()) {
    while (keep >= rows_.size() && !AllFetched()) FetchMore(ReadBuffer);
    setRecNo(qMin(keep, int(rows_.size()) - 1));
  }
}

bool TOracleDataSet::RefreshRunning() const { return bg_ && bg_->running; }

bool TOracleDataSet::RefreshInBackground(std::function<void()> before,
                                         std::function<void(const QString&)> done) {
  if (state_ != dsBrowse || RefreshRunning() || !session_) return false;
  if (!bg_) bg_ = std::make_unique<Background>();
  if (!bg_->query) {
    bg_->query = std::make_unique<TOracleQuery>();
    TOracleQuery* q = bg_->query.get();
    q->Threaded = true;
    // Rows are read on the worker itself; only the hand-over comes to this thread.
    q->ThreadSynchronized = false;
    connect(q, &TOracleQuery::OnThreadExecuted, q, [q, this] {
      auto& res = *bg_->result;
      res.columns.clear();
      for (int i = 0; i < q->FieldCount(); ++i) res.columns.append(q->Column(i));
    }, Qt::DirectConnection);
    connect(q, &TOracleQuery::OnThreadRecord, q, [q, this] {
      auto& res = *bg_->result;
      res.rows.append(readRowOf(*q, res.columns));
    }, Qt::DirectConnection);
    connect(q, &TOracleQuery::OnThreadError, q, [this](TOracleQuery*, int, const QString& message) {
      bg_->result->error = message.isEmpty() ? QStringLiteral("Refresh failed") : message;
    }, Qt::DirectConnection);
    connect(q, &TOracleQuery::OnThreadFinished, q, [this] {
      std::shared_ptr<Background::Result> res = bg_->result;
      if (res->dropped) return;
      QMetaObject::invokeMethod(this, [this, res] {
        if (!res->dropped && bg_ && bg_->result == res) backgroundFinished();
      }, Qt::QueuedConnection);
    }, Qt::DirectConnection);
  }
  TOracleQuery* q = bg_->query.get();
  // The worker marks itself idle just after handing over: a refresh asked at once waits for that.
  while (q->ThreadRunning()) std::this_thread::yield();
  if (q->Session() != session_) q->setSession(session_);
  const bool same = openedSql_ == sql_;
  q->setSQL(same ? lastStatement_ : sql_.join("\r\n"));
  q->setVariables(query_->Variables());
  if (same) {
    for (int i = 0; i < lastExtras_.size(); ++i) {
      q->DeclareVariable(lastExtras_[i].first, lastExtras_[i].second);
      q->SetVariable(lastExtras_[i].first, lastExtraValues_.value(i));
    }
  }
  q->ReadBuffer = qMax(ReadBuffer, 100);
  bg_->result = std::make_shared<Background::Result>();
  bg_->before = std::move(before);
  bg_->done = std::move(done);
  bg_->running = true;
  try {
    q->Execute();
  } catch (...) {
    bg_->running = false;
    throw;
  }
  return true;
}

std::unique_ptr<TOracleDataSet> TOracleDataSet::ReadAgain(int batch) const {
  if (!Active()) throw EDatabaseError("The data set is not open");
  auto copy = std::make_unique<TOracleDataSet>();
  copy->setSession(session_);
  copy->ReadOnly = true;
  copy->QueryAllRecords = false;
  copy->ReadBuffer = qMax(1, batch);
  copy->sql_ = openedSql_;
  copy->query_->setVariables(query_->Variables());
  copy->openText(lastStatement_, lastExtras_, lastExtraValues_);
  return copy;
}

void TOracleDataSet::DropFetchedRows() {
  if (!ReadOnly || modified_ || state_ != dsBrowse)
    throw EDatabaseError("Only the rows of a read-only set may be dropped");
  rows_.clear();
  unfiltered_.clear();
  recNo_ = -1;
  bof_ = true;
  eof_ = !cursorOpen_;
  notify([&] { emit reset(); });
}

void TOracleDataSet::backgroundFinished() {
  std::shared_ptr<Background::Result> res = std::move(bg_->result);
  auto before = std::move(bg_->before);
  auto done = std::move(bg_->done);
  bg_->running = false;
  if (!res->error.isEmpty()) {
    if (done) done(res->error);
    return;
  }
  // Closed, edited or in query-by-example meanwhile: what the user has now stays.
  if (state_ != dsBrowse || modified_) {
    if (done) done(QString());
    return;
  }
  if (before) before();
  bool same = res->columns.size() == columns_.size();
  for (int i = 0; same && i < columns_.size(); ++i) same = res->columns[i].name == columns_[i].name;
  const bool inPlace = sameColumns(res->columns, columns_);
  columns_ = res->columns;
  if (!same) {
    qbeValues_.clear();
    qDeleteAll(fields_);
    fields_.clear();
    for (int i = 0; i < columns_.size(); ++i) fields_.append(new TField(this, i));
  }
  qbeValues_.resize(columns_.size());
  // Rows of the old cursor not fetched yet are not wanted any more.
  if (cursorOpen_) {
    try {
      query_->Close();
    } catch (...) {
    }
  }
  cursorOpen_ = false;
  pendingNext_ = false;
  const int keep = recNo_;
  Rows old;
  if (inPlace) old = std::move(rows_);
  rows_.clear();
  unfiltered_.clear();
  try {
    compileFilter();
  } catch (...) {
    passes_ = nullptr;
  }
  if (passes_) {
    for (int i = 0; i < res->rows.size(); ++i) {
      const Row r = res->rows[i];
      if (passes_(r)) rows_.append(r);
    }
    unfiltered_ = std::move(res->rows);
  } else {
    rows_ = std::move(res->rows);
  }
  recNo_ = rows_.isEmpty() ? -1 : qBound(0, keep, int(rows_.size()) - 1);
  bof_ = recNo_ <= 0;
  eof_ = rows_.isEmpty();
  if (inPlace) announceRefresh(old);
  else notify([&] { emit reset(); });
  emit AfterOpen(this);
  scrolled();
  if (done) done(QString());
}

void TOracleDataSet::scrolled() {
  emit AfterScroll(this);
}

void TOracleDataSet::First() {
  prepareMove();
  recNo_ = rows_.isEmpty() ? -1 : 0;
  bof_ = true;
  eof_ = rows_.isEmpty();
  scrolled();
}

void TOracleDataSet::Next() {
  prepareMove();
  if (recNo_ + 1 >= rows_.size() && !AllFetched()) FetchMore(qMax(1, ReadBuffer));
  if (recNo_ + 1 < rows_.size()) {
    ++recNo_;
    bof_ = false;
    eof_ = false;
    scrolled();
  } else {
    eof_ = true;
  }
}

void TOracleDataSet::Prior() {
  prepareMove();
  if (recNo_ > 0) {
    --recNo_;
    eof_ = false;
    bof_ = false;
    scrolled();
  } else {
    bof_ = true;
  }
}

void TOracleDataSet::Last() {
  prepareMove();
  FetchAll();
  recNo_ = rows_.size() - 1;
  eof_ = true;
  bof_ = rows_.isEmpty();
  scrolled();
}

void TOracleDataSet::MoveBy(int n) {
  for (; n > 0 && !eof_; --n) Next();
  for (; n < 0 && !bof_; ++n) Prior();
}

void TOracleDataSet::setRecNo(int row) {
  requireActive();
  if (state_ == dsQBE) return;
  if (row == recNo_) return;
  checkBrowse();
  while (row >= rows_.size() && !AllFetched()) FetchMore(qMax(1, ReadBuffer));
  if (rows_.isEmpty()) return;
  recNo_ = qBound(0, row, int(rows_.size()) - 1);
  bof_ = recNo_ == 0;
  eof_ = false;
  scrolled();
}

void TOracleDataSet::DisableControls() { ++disabled_; }

void TOracleDataSet::EnableControls() {
  if (disabled_ > 0 && --disabled_ == 0 && dirty_) {
    dirty_ = false;
    emit reset();
    scrolled();
  }
}

TField& TOracleDataSet::Fields(int index) {
  if (index < 0 || index >= fields_.size())
    throw EDatabaseError("Field " + QString::number(index) + " does not exist");
  return *fields_[index];
}

TField* TOracleDataSet::FindField(const QString& name) {
  const QString n = name.toUpper();
  for (TField* f : fields_)
    if (f->FieldName().toUpper() == n) return f;
  return nullptr;
}

TField& TOracleDataSet::FieldByName(const QString& name) {
  TField* f = FindField(name);
  if (!f) throw EDatabaseError("Field " + name + " does not exist");
  return *f;
}

TFieldType TOracleDataSet::FieldDataType(int field) const {
  return fieldTypeOf(columns_.at(field).internalType);
}

QVariant TOracleDataSet::RowValue(int row, int field) const {
  if (row < 0 || row >= rows_.size() || field < 0 || field >= columns_.size()) return QVariant();
  return rows_.value(row, field);
}

QString TOracleDataSet::textOf(const Row& r, int field) const {
  return textOf(r.values[field], field, r.exact ? r.exact->value(field) : QString());
}

QString TOracleDataSet::textOf(const QVariant& v, int field, const QString& exact) const {
  if (!v.isValid()) return QString();
  switch (columns_[field].internalType) {
    case otInteger: return QString::number(v.toLongLong());
    case otFloat:
      if (!exact.isEmpty()) return exact;
      return TOracleQuery::FloatToString(v.toDouble());
    case otDate: return TOracleQuery::DateToString(v.toDateTime());
    case otLongRaw: return "(BLOB)";
    case otBLOB: return QString::fromLatin1(v.toByteArray().toHex().toUpper());  // as RAW shows
    default: return v.toString();
  }
}

QString TOracleDataSet::RowText(int row, int field) const {
  if (row < 0 || row >= rows_.size() || field < 0 || field >= columns_.size()) return QString();
  const QVariant v = rows_.value(row, field);
  return textOf(v, field, v.isValid() && columns_[field].internalType == otFloat ? rows_.exact(row, field) : QString());
}

bool TOracleDataSet::Locate(const QStringList& fields, const QVariantList& values,
                            bool caseInsensitive, bool partialKey) {
  prepareMove();
  QVector<int> idx;
  for (const QString& f : fields) idx.append(FieldByName(f).Index());
  auto matches = [&](int row) {
    for (int k = 0; k < idx.size(); ++k) {
      const QVariant want = values.value(k);
      const QVariant have = rows_.value(row, idx[k]);
      if (!want.isValid() || want.isNull()) {
        if (have.isValid()) return false;
        continue;
      }
      if (columns_[idx[k]].isNumber()) {
        bool ok = false;
        const double w = want.toDouble(&ok);
        if (ok && have.isValid() && have.toDouble() == w) continue;
        if (ok) return false;
      }
      const QString a = RowText(row, idx[k]);
      const QString b = want.typeId() == QMetaType::QDateTime
                            ? TOracleQuery::DateToString(want.toDateTime())
                            : want.toString();
      const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
      if (partialKey ? !a.startsWith(b, cs) : a.compare(b, cs) != 0) return false;
    }
    return true;
  };
  for (int row = 0;; ++row) {
    while (row >= rows_.size() && !AllFetched()) FetchMore(qMax(1, ReadBuffer));
    if (row >= rows_.size()) return false;
    if (matches(row)) {
      recNo_ = row;
      bof_ = row == 0;
      eof_ = false;
      scrolled();
      return true;
    }
  }
}

// ---- client-side filter and display ----

void TOracleDataSet::requireUnfiltered() const {
  if (passes_) throw EDatabaseError("Cannot modify a filtered dataset");
}

void TOracleDataSet::compileFilter() {
  passes_ = nullptr;
  if (!filtered_ || state_ == dsInactive || filter_.trimmed().isEmpty()) return;
  static const QRegularExpression form(QStringLiteral("^\\s*([A-Za-z][A-Za-z0-9_$#]*)\\s*=\\s*'((?:[^']|'')*)'\\s*$"));
  const QRegularExpressionMatch m = form.match(filter_);
  if (!m.hasMatch()) throw EDatabaseError("Invalid filter expression: " + filter_);
  const int field = FieldByName(m.captured(1)).Index();
  QString pattern = m.captured(2);
  pattern.replace(QStringLiteral("''"), QStringLiteral("'"));
  QString re;
  for (const QChar ch : pattern) {
    if (ch == '*') re += QStringLiteral(".*");
    else if (ch == '?') re += QLatin1Char('.');
    else re += QRegularExpression::escape(QString(ch));
  }
  const QRegularExpression match(QRegularExpression::anchoredPattern(re),
                                 QRegularExpression::DotMatchesEverythingOption);
  passes_ = [this, field, match](const Row& r) { return match.match(textOf(r, field)).hasMatch(); };
}

void TOracleDataSet::applyFilter() {
  if (state_ == dsInactive) return;
  if (state_ == dsQBE) setQBEMode(false);
  checkBrowse();
  const bool wasFiltered = bool(passes_);
  Rows all = wasFiltered ? std::move(unfiltered_) : std::move(rows_);
  unfiltered_.clear();
  rows_.clear();
  try {
    compileFilter();
  } catch (...) {
    rows_ = std::move(all);  // a bad expression leaves every row shown
    notify([&] { emit reset(); });
    throw;
  }
  if (passes_) {
    for (int i = 0; i < all.size(); ++i) {
      const Row r = all[i];
      if (passes_(r)) rows_.append(r);
    }
    unfiltered_ = std::move(all);
  } else {
    rows_ = std::move(all);
  }
  recNo_ = rows_.isEmpty() ? -1 : 0;
  bof_ = true;
  eof_ = rows_.isEmpty();
  notify([&] { emit reset(); });
  scrolled();
}

void TOracleDataSet::setFilter(const QString& expression) {
  if (expression == filter_) return;
  filter_ = expression;
  if (filtered_) applyFilter();
}

void TOracleDataSet::setFiltered(bool on) {
  if (on == filtered_) return;
  filtered_ = on;
  applyFilter();
}

// ---- statements ----

QString TOracleDataSet::CountQueryText(const QString& statement) {
  QString t = rtrim(statement);
  // A final terminator goes; the "/" that closes a comment stays.
  if (t.endsWith(';') || (t.endsWith('/') && !t.endsWith("*/"))) t = rtrim(t.left(t.size() - 1));
  // The ")" on a line of its own, so that a final "--" comment cannot swallow it.
  return "select count(*) from (" + t + "\r\n)";
}

QString TOracleDataSet::UpdatingTableOf(const QString& statement) {
  const QVector<Word> words = topLevelWords(statement);
  for (const Word& w : words) {
    if (w.text != "FROM") continue;
    int i = w.pos + 4;
    while (i < statement.size() && statement[i].isSpace()) ++i;
    if (i >= statement.size() || statement[i] == '(') return QString();
    int j = i;
    while (j < statement.size()) {
      const QChar c = statement[j];
      if (c == '"') {
        const int end = statement.indexOf('"', j + 1);
        j = end < 0 ? statement.size() : end + 1;
        continue;
      }
      if (identChar(c) || c == '.' || c == '@') {
        ++j;
        continue;
      }
      break;
    }
    return statement.mid(i, j - i);
  }
  return QString();
}

TOracleDataSet::QBEResult TOracleDataSet::BuildQBEStatement(const QString& statement,
                                                            const QVector<QBEColumn>& columns,
                                                            bool allowWildCards) {
  QBEResult r;
  QStringList conds;
  for (const QBEColumn& c : columns) {
    if (!c.value.isValid() || c.value.isNull() || c.value.toString().isEmpty()) continue;
    if (isCharacter(c.internalType)) {
      QString v = c.value.toString();
      if (allowWildCards) {
        v.replace('*', '%');
        v.replace('?', '_');
      }
      const bool like = v.contains('%') || v.contains('_');
      conds << c.expression + (like ? " like " : " = ") + qm::QuoteLiteral(v);
    } else {
      const QString name = "doa__qbe" + QString::number(c.fieldNo);
      r.binds.append({name, c.internalType});
      r.bindValues.append(c.value);
      conds << c.expression + " = :" + name;
    }
  }
  if (conds.isEmpty()) {
    r.text = statement;
    return r;
  }
  const QVector<Word> words = topLevelWords(statement);
  int tailPos = -1, wherePos = -1, havingPos = -1;
  bool group = false;
  for (const Word& w : words) {
    if (tailPos < 0 && (w.text == "ORDER" || w.text == "FOR")) tailPos = w.pos;
    if (tailPos >= 0) continue;
    if (w.text == "GROUP") group = true;
    if (w.text == "WHERE" && wherePos < 0) wherePos = w.pos;
    if (w.text == "HAVING" && havingPos < 0) havingPos = w.pos;
  }
  const QString keyword = group ? "having" : "where";
  const int kwPos = group ? havingPos : wherePos;
  const int kwLen = group ? 6 : 5;
  const int end = tailPos < 0 ? statement.size() : tailPos;
  QString head, existing;
  if (kwPos >= 0) {
    head = statement.left(kwPos);
    existing = statement.mid(kwPos + kwLen, end - kwPos - kwLen).trimmed();
  } else {
    head = statement.left(end);
  }
  const QString tail = tailPos < 0 ? QString() : rtrim(statement.mid(tailPos));
  const QString joined = conds.join("\r\nand ");
  QString text = rtrim(head) + "\r\n" + keyword + " ";
  if (!existing.isEmpty()) text += "(" + existing + ")\r\nand\r\n(" + joined + ")";
  else text += joined;
  if (!tail.isEmpty()) text += "\r\n" + tail;
  text += "\r\n/* Modified for QBE */";
  r.text = text;
  return r;
}

int TOracleDataSet::CountQueryHits() {
  if (!session_) throw EDatabaseError("Session undefined");
  for (const auto& v : query_->Variables())
    if (v.type == otCursor) throw EDatabaseError("Cannot count query hits for cursor dataset");
  TOracleQuery q;
  q.setSession(session_);
  QVector<TOracleVariable> vars = query_->Variables();
  QString text = sql_.join("\r\n");
  if (Active() && openedSql_ == sql_) {
    text = lastStatement_;
    for (int i = 0; i < lastExtras_.size(); ++i) {
      TOracleVariable v;
      v.name = TOracleQuery::NormaliseName(lastExtras_[i].first);
      v.type = lastExtras_[i].second;
      vars.append(v);
    }
  }
  q.setVariables(vars);
  if (Active() && openedSql_ == sql_)
    for (int i = 0; i < lastExtras_.size(); ++i)
      q.SetVariable(lastExtras_[i].first, lastExtraValues_.value(i));
  q.setSQL(CountQueryText(text));
  q.Execute();
  return q.Eof() ? 0 : int(q.FieldAsInteger(0));
}

// ---- editing ----

QString TOracleDataSet::updatingTable() const {
  const QString t = UpdatingTable.isEmpty() ? UpdatingTableOf(sql_.join("\n")) : UpdatingTable;
  if (t.isEmpty()) throw EDatabaseError("Cannot determine the updating table");
  return t;
}

int TOracleDataSet::rowidField() const {
  for (int i = 0; i < columns_.size(); ++i)
    if (columns_[i].name.toUpper() == "ROWID") return i;
  return -1;
}

QString TOracleDataSet::rowidOf(int row, const char* action) const {
  const int f = rowidField();
  const QString id = f >= 0 ? RowValue(row, f).toString() : QString();
  if (id.isEmpty())
    throw EDatabaseError(QString::fromLatin1(action) +
                         " cannot be performed without a rowid.\nProvide a rowid in the query or "
                         "handle this action in the OnApplyRecord event");
  return id;
}

bool TOracleDataSet::readByRowid(const QString& rowid, bool forUpdate, Row& fresh,
                                 QVector<bool>& found) {
  TOracleQuery q;
  q.setSession(session_);
  q.SQL() << "select * from " + updatingTable() + " where rowid = :doa__rowid";
  if (forUpdate) q.SQL() << "for update nowait";
  q.DeclareVariable("doa__rowid", otString);
  q.SetVariable("doa__rowid", rowid);
  try {
    q.Execute();
  } catch (const EOracleError& e) {
    if (e.ErrorCode() == 54) throw EDatabaseError("Record is locked by another user");
    throw;
  }
  if (q.Eof()) return false;
  fresh.values.resize(columns_.size());
  found.fill(false, columns_.size());
  for (int i = 0; i < columns_.size(); ++i) {
    if (i == rowidField()) {
      fresh.values.set(i, rowid);
      found[i] = true;
      continue;
    }
    const int j = q.FieldIndex(columns_[i].name);
    if (j < 0) continue;
    found[i] = true;
    QVariant v = q.Field(j);
    if (v.isValid() && columns_[i].internalType == otInteger) v = qint64(q.FieldAsFloat(j));
    else if (v.isValid() && columns_[i].internalType == otFloat) {
      v = q.FieldAsFloat(j);
      const QString shown = TOracleQuery::NumberTextToString(q.FieldNumberText(j), false);
      if (shown != TOracleQuery::FloatToString(v.toDouble())) {
        if (!fresh.exact)
          fresh.exact = std::make_shared<QStringList>(QVector<QString>(columns_.size()).toList());
        (*fresh.exact)[i] = shown;
      }
    }
    fresh.values.set(i, v);
  }
  return true;
}

void TOracleDataSet::lockCurrent() {
  const QString rowid = rowidOf(recNo_, "A lock, refresh or check");
  Row fresh;
  QVector<bool> found;
  if (!readByRowid(rowid, true, fresh, found))
    throw EDatabaseError("Record has been deleted by another user");
  bool differs = false;
  Row cur = rows_[recNo_];
  if (cur.exact) cur.exact = std::make_shared<QStringList>(*cur.exact);
  for (int i = 0; i < columns_.size(); ++i) {
    if (!found[i]) continue;
    if (textOf(cur, i) != textOf(fresh, i)) {
      differs = true;
      cur.values.set(i, fresh.values[i]);
      if (fresh.exact || cur.exact) {
        if (!cur.exact)
          cur.exact = std::make_shared<QStringList>(QVector<QString>(columns_.size()).toList());
        (*cur.exact)[i] = fresh.exact ? (*fresh.exact)[i] : QString();
      }
    }
  }
  if (differs) {
    rows_.replace(recNo_, cur);
    const int row = recNo_;
    notify([&] { emit rowChanged(row); });
    throw EDatabaseError("Record has been changed by another user");
  }
}

QVariant TOracleDataSet::convertFor(int field, const QVariant& v) const {
  if (!v.isValid() || v.isNull()) return QVariant();
  if (v.typeId() == QMetaType::QString && v.toString().isEmpty()) return QVariant();
  const TOracleColumn& c = columns_[field];
  bool ok = true;
  switch (c.internalType) {
    case otInteger: {
      qint64 n = v.toLongLong(&ok);
      if (!ok) n = QLocale().toLongLong(v.toString().trimmed(), &ok);
      if (!ok) break;
      return n;
    }
    case otFloat: {
      double d = v.toDouble(&ok);
      if (!ok) d = QLocale().toDouble(v.toString().trimmed(), &ok);
      if (!ok) break;
      return d;
    }
    case otDate: {
      if (v.typeId() == QMetaType::QDateTime) return v;
      if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
      const QDateTime d = TOracleQuery::ParseDate(v.toString());
      if (!d.isValid()) {
        ok = false;
        break;
      }
      return d;
    }
    case otBLOB:
      // Typed into the grid as the grid shows it: hexadecimal digits.
      if (v.typeId() == QMetaType::QString) {
        const QString h = v.toString().trimmed();
        static const QRegularExpression hex("^([0-9A-Fa-f]{2})*$");
        if (!hex.match(h).hasMatch()) {
          ok = false;
          break;
        }
        return QByteArray::fromHex(h.toLatin1());
      }
      return v.toByteArray();
    case otLongRaw:
      return v.toByteArray();
    default:
      return v.toString();
  }
  throw EDatabaseError("'" + v.toString() + "' is not a valid value for field " + c.name);
}

void TOracleDataSet::Edit() {
  requireActive();
  requireNotQBE();
  if (state_ == dsEdit || state_ == dsInsert) return;
  if (ReadOnly) throw EDatabaseError("Cannot modify a read-only dataset");
  requireUnfiltered();
  if (rows_.isEmpty()) {
    Insert();
    return;
  }
  if (LockingMode == lmCheckImmediate) lockCurrent();
  original_ = rows_[recNo_];
  changed_.fill(false, columns_.size());
  modified_ = false;
  setState(dsEdit);
}

void TOracleDataSet::Insert() { insertRecord(false); }

void TOracleDataSet::Append() { insertRecord(true); }

void TOracleDataSet::insertRecord(bool atEnd) {
  requireActive();
  requireNotQBE();
  if (ReadOnly) throw EDatabaseError("Cannot modify a read-only dataset");
  requireUnfiltered();
  checkBrowse();
  const int at = atEnd ? int(rows_.size()) : (recNo_ < 0 ? 0 : recNo_);
  Row r;
  r.values.resize(columns_.size());
  rows_.insert(at, r);
  recNo_ = at;
  insertRow_ = at;
  changed_.fill(false, columns_.size());
  modified_ = false;
  setState(dsInsert);
  notify([&] { emit rowInserted(at); });
  scrolled();
}

static int bindTypeFor(int internalType) {
  switch (internalType) {
    case otInteger: return otInteger;
    case otFloat: return otFloat;
    case otDate: return otDate;
    case otLong: return otLong;
    case otLongRaw: case otBLOB: return otLongRaw;  // bytes, not text
    case otCLOB: return otLong;  // beyond a VARCHAR2's length
    default: return otString;
  }
}

void TOracleDataSet::Post() {
  requireActive();
  requireNotQBE();
  if (state_ != dsEdit && state_ != dsInsert) return;
  if (!session_) throw EDatabaseError("Session undefined");
  const QString table = updatingTable();
  Row cur = rows_[recNo_];
  auto bindName = [&](int i) {
    const QString n = columns_[i].name;
    return qm::IsPlainIdentifier(n) && n.size() <= 28 ? n : "doa__f" + QString::number(i + 1);
  };
  TOracleQuery q;
  q.setSession(session_);
  const int rid = rowidField();
  bool reread = false;
  if (state_ == dsEdit) {
    QStringList sets;
    for (int i = 0; i < columns_.size(); ++i) {
      if (!changed_.value(i) || i == rid) continue;
      const QString col = qm::QuoteName(columns_[i].name);
      if (!cur.values[i].isValid()) {
        sets << col + " = null";
      } else {
        sets << col + " = :" + bindName(i);
        q.DeclareVariable(bindName(i), bindTypeFor(columns_[i].internalType));
        q.SetVariable(bindName(i), cur.values[i]);
      }
    }
    if (!sets.isEmpty()) {
      const QString rowid = rowidOf(recNo_, "An update");
      q.SQL() << "update " + table + " set" << sets.join(", ") << "where rowid = :doa__rowid";
      q.DeclareVariable("doa__rowid", otString);
      q.SetVariable("doa__rowid", rowid);
      q.Execute();
      // No row by that rowid: the update did nothing, which must not pass for a saved edit.
      if (q.RowsProcessed() == 0) throw EDatabaseError("Record has been deleted by another user");
      reread = RefreshOptions & roAfterUpdate;
    }
  } else {
    QStringList cols, binds;
    for (int i = 0; i < columns_.size(); ++i) {
      if (i == rid || !cur.values[i].isValid()) continue;
      cols << qm::QuoteName(columns_[i].name);
      binds << ":" + bindName(i);
      q.DeclareVariable(bindName(i), bindTypeFor(columns_[i].internalType));
      q.SetVariable(bindName(i), cur.values[i]);
    }
    if (cols.isEmpty()) {
      Cancel();
      return;
    }
    q.SQL() << "insert into " + table + " (" + cols.join(", ") + ")"
            << "values (" + binds.join(", ") + ")";
    if (rid >= 0) {
      q.SQL() << "returning rowid into :doa__rowid";
      q.DeclareVariable("doa__rowid", otString);
    }
    q.Execute();
    if (rid >= 0) {
      cur.values.set(rid, q.GetVariable("doa__rowid"));
      rows_.replace(recNo_, cur);
    }
    reread = RefreshOptions & roAfterInsert;
  }
  if (reread && rid >= 0) {
    Row fresh;
    QVector<bool> found;
    if (readByRowid(cur.values[rid].toString(), false, fresh, found)) {
      if (cur.exact) cur.exact = std::make_shared<QStringList>(*cur.exact);
      for (int i = 0; i < columns_.size(); ++i) {
        if (!found[i]) continue;
        cur.values.set(i, fresh.values[i]);
        if (fresh.exact) {
          if (!cur.exact)
            cur.exact = std::make_shared<QStringList>(QVector<QString>(columns_.size()).toList());
          (*cur.exact)[i] = (*fresh.exact)[i];
        }
      }
      rows_.replace(recNo_, cur);
    }
  }
  if (CommitOnPost) session_->Commit();
  modified_ = false;
  insertRow_ = -1;
  setState(dsBrowse);
  const int row = recNo_;
  notify([&] { emit rowChanged(row); });
  emit AfterPost(this);
}

void TOracleDataSet::Cancel() {
  if (state_ == dsQBE) {
    setQBEMode(false);
    return;
  }
  if (state_ == dsEdit) {
    rows_.replace(recNo_, original_);
    const int row = recNo_;
    setState(dsBrowse);
    modified_ = false;
    notify([&] { emit rowChanged(row); });
  } else if (state_ == dsInsert) {
    const int row = insertRow_;
    rows_.remove(row);
    insertRow_ = -1;
    modified_ = false;
    setState(dsBrowse);
    notify([&] { emit rowRemoved(row); });
    recNo_ = rows_.isEmpty() ? -1 : qMin(row, int(rows_.size()) - 1);
    eof_ = rows_.isEmpty();
    scrolled();
  }
}

void TOracleDataSet::Delete() {
  requireActive();
  requireNotQBE();
  if (ReadOnly) throw EDatabaseError("Cannot modify a read-only dataset");
  if (state_ == dsInsert) {
    Cancel();
    return;
  }
  if (state_ == dsEdit) Cancel();
  if (rows_.isEmpty()) return;
  requireUnfiltered();
  const QString rowid = rowidOf(recNo_, "A delete");
  TOracleQuery q;
  q.setSession(session_);
  q.SQL() << "delete from " + updatingTable() << "where rowid = :doa__rowid";
  q.DeclareVariable("doa__rowid", otString);
  q.SetVariable("doa__rowid", rowid);
  q.Execute();
  if (CommitOnPost) session_->Commit();
  const int row = recNo_;
  rows_.remove(row);
  notify([&] { emit rowRemoved(row); });
  recNo_ = rows_.isEmpty() ? -1 : qMin(row, int(rows_.size()) - 1);
  eof_ = rows_.isEmpty();
  emit AfterDelete(this);
  scrolled();
}

void TOracleDataSet::RefreshRecord() {
  requireActive();
  requireNotQBE();
  if (state_ == dsInsert) return;
  if (state_ == dsEdit) Cancel();
  if (recNo_ < 0) return;
  const QString rowid = rowidOf(recNo_, "A lock, refresh or check");
  Row fresh;
  QVector<bool> found;
  if (!readByRowid(rowid, false, fresh, found))
    throw EDatabaseError("Record has been deleted by another user");
  Row cur = rows_[recNo_];
  if (cur.exact) cur.exact = std::make_shared<QStringList>(*cur.exact);
  for (int i = 0; i < columns_.size(); ++i) {
    if (!found[i]) continue;
    cur.values.set(i, fresh.values[i]);
    if (cur.exact) (*cur.exact)[i] = fresh.exact ? (*fresh.exact)[i] : QString();
    else if (fresh.exact) cur.exact = fresh.exact;
  }
  rows_.replace(recNo_, cur);
  const int row = recNo_;
  notify([&] { emit rowChanged(row); });
  scrolled();
}

// ---- query by example ----

void TOracleDataSet::setQBEMode(bool on) {
  if (on == (state_ == dsQBE)) return;
  if (on) {
    for (const auto& v : query_->Variables())
      if (v.type == otCursor) throw EDatabaseError("QBE mode not supported for cursors");
    if ((state_ == dsEdit || state_ == dsInsert) && modified_)
      throw EDatabaseError("QBE mode not allowed with pending updates");
    if (state_ == dsEdit || state_ == dsInsert) Cancel();
    if (columns_.isEmpty()) requireActive();
    qbeValues_.resize(columns_.size());
    if (!QBEDefinition.SaveQBEValues) qbeValues_.fill(QVariant());
    setState(dsQBE);
  } else {
    setState(cursorOpen_ || !rows_.isEmpty() || lastStatement_.size() ? dsBrowse : dsInactive);
  }
  notify([&] { emit reset(); });
  scrolled();
}

QVariant TOracleDataSet::QBEValue(int field) const { return qbeValues_.value(field); }

void TOracleDataSet::setQBEValue(int field, const QVariant& value) {
  if (field < 0 || field >= qbeValues_.size())
    throw EDatabaseError("Field " + QString::number(field) + " does not exist");
  qbeValues_[field] = value.toString().isEmpty() ? QVariant() : value;
  notify([&] { emit rowChanged(0); });
}

void TOracleDataSet::ExecuteQBE() {
  QVector<QBEColumn> cols;
  for (int i = 0; i < columns_.size(); ++i) {
    const TFieldType t = fieldTypeOf(columns_[i].internalType);
    if (t == ftMemo || t == ftBlob || t == ftUnknown) continue;
    const QVariant v = qbeValues_.value(i);
    if (!v.isValid() || v.toString().isEmpty()) continue;
    QBEColumn c;
    c.expression = fields_[i]->Origin.isEmpty() ? qm::QuoteName(columns_[i].name)
                                                : fields_[i]->Origin;
    c.internalType = isCharacter(columns_[i].internalType) ? otString : bindTypeFor(columns_[i].internalType);
    c.fieldNo = i + 1;
    c.value = isCharacter(columns_[i].internalType) ? QVariant(v.toString()) : convertFor(i, v);
    cols.append(c);
  }
  const QBEResult r = BuildQBEStatement(sql_.join("\r\n"), cols, QBEDefinition.AllowFileWildCards);
  const QVector<QVariant> keep = qbeValues_;
  state_ = dsBrowse;
  openText(r.text, r.binds, r.bindValues);
  qbeValues_ = QBEDefinition.SaveQBEValues ? keep : QVector<QVariant>(columns_.size());
}

// ---- model ----

TOracleDataModel::TOracleDataModel(TOracleDataSet* ds, QObject* parent)
    : QAbstractTableModel(parent), ds_(ds) {
  shown_ = ds_->State() == dsQBE ? 1 : ds_->RecordCount();
  connect(ds_, &TOracleDataSet::reset, this, [this] {
    beginResetModel();
    mapColumns();
    shown_ = ds_->State() == dsQBE ? 1 : ds_->RecordCount();
    endResetModel();
  });
  connect(ds_, &TOracleDataSet::rowsFetched, this, [this](int, int last) {
    if (ds_->State() == dsQBE || last < shown_) return;
    beginInsertRows(QModelIndex(), shown_, last);
    shown_ = last + 1;
    endInsertRows();
  });
  connect(ds_, &TOracleDataSet::rowInserted, this, [this](int row) {
    beginInsertRows(QModelIndex(), row, row);
    ++shown_;
    endInsertRows();
  });
  connect(ds_, &TOracleDataSet::rowRemoved, this, [this](int row) {
    beginRemoveRows(QModelIndex(), row, row);
    --shown_;
    endRemoveRows();
  });
  connect(ds_, &TOracleDataSet::rowChanged, this, [this](int row) {
    emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)));
  });
  connect(ds_, &TOracleDataSet::rowsRefreshed, this, &TOracleDataModel::refreshed);
  connect(ds_, &QObject::destroyed, this, [this] {
    beginResetModel();
    shown_ = 0;
    endResetModel();
  });
}

void TOracleDataModel::refreshed(int, const QVector<int>& cells, bool many) {
  if (ds_->State() == dsQBE) return;
  // Rows gone first, so that every row told of below is one the result set has.
  const int now = ds_->RecordCount();
  if (now < shown_) {
    beginRemoveRows(QModelIndex(), now, shown_ - 1);
    shown_ = now;
    endRemoveRows();
  }
  const int kept = shown_;
  const int columns = columnCount();
  if (kept > 0 && columns > 0) {
    if (many) {
      emit dataChanged(index(0, 0), index(kept - 1, columns - 1));
    } else {
      // Only the cells whose values changed are drawn again.
      const int fieldCount = qMax(1, ds_->FieldCount());
      QVector<QVector<int>> shownAt(fieldCount);
      for (int c = 0; c < columns; ++c)
        if (const int f = fieldOf(c); f >= 0 && f < fieldCount) shownAt[f] << c;
      for (int cell : cells) {
        const int row = cell / fieldCount;
        if (row >= kept) continue;
        for (int c : shownAt[cell % fieldCount]) emit dataChanged(index(row, c), index(row, c));
      }
    }
  }
  if (now > shown_) {
    beginInsertRows(QModelIndex(), shown_, now - 1);
    shown_ = now;
    endInsertRows();
  }
}

int TOracleDataModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !ds_ || ds_->State() == dsInactive) return 0;
  return shown_;
}

int TOracleDataModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid() || !ds_) return 0;
  if (ds_->State() == dsInactive) return 0;
  return layout_.isEmpty() ? ds_->FieldCount() : fields_.size();
}

void TOracleDataModel::setColumns(const QVector<Column>& columns) {
  beginResetModel();
  layout_ = columns;
  mapColumns();
  endResetModel();
}

void TOracleDataModel::mapColumns() {
  fields_.clear();
  look_.clear();
  if (!ds_ || layout_.isEmpty()) return;
  for (int i = 0; i < layout_.size(); ++i)
    if (TField* f = ds_->FindField(layout_[i].field)) {
      fields_ << f->Index();
      look_ << i;
    }
}

int TOracleDataModel::fieldOf(int column) const {
  if (!ds_ || column < 0) return -1;
  if (layout_.isEmpty()) return column < ds_->FieldCount() ? column : -1;
  return column < fields_.size() ? fields_[column] : -1;
}

QVariant TOracleDataModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !ds_) return QVariant();
  const int r = index.row(), c = fieldOf(index.column());
  if (c < 0) return QVariant();
  const bool qbe = ds_->State() == dsQBE;
  switch (role) {
    case Qt::DisplayRole:
      if (qbe) return ds_->QBEValue(c).toString();
      if (!layout_.isEmpty() && !layout_[look_[index.column()]].format.isEmpty()) {
        const TFieldType t = ds_->FieldDataType(c);
        const QVariant v = ds_->RowValue(r, c);
        if ((t == ftInteger || t == ftFloat) && v.isValid() && !v.isNull())
          return qm::FormatFloat(layout_[look_[index.column()]].format, v.toDouble());
      }
      return ds_->RowText(r, c);
    case Qt::EditRole:
      return qbe ? ds_->QBEValue(c).toString() : ds_->RowText(r, c);
    case Qt::UserRole:
      return qbe ? ds_->QBEValue(c) : ds_->RowValue(r, c);
    case Qt::TextAlignmentRole: {
      const TFieldType t = ds_->FieldDataType(c);
      if (t == ftInteger || t == ftFloat) return int(Qt::AlignRight | Qt::AlignVCenter);
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
      return QVariant();
  }
}

QVariant TOracleDataModel::headerData(int section, Qt::Orientation o, int role) const {
  if ((role != Qt::DisplayRole && role != Qt::UserRole) || !ds_) return QVariant();
  if (o == Qt::Horizontal) {
    const int f = fieldOf(section);
    if (f < 0 || f >= ds_->FieldCount()) return QVariant();
    if (role == Qt::DisplayRole && !layout_.isEmpty() && !layout_[look_[section]].caption.isEmpty())
      return layout_[look_[section]].caption;
    return ds_->Fields(f).FieldName();
  }
  return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
}

bool TOracleDataModel::canFetchMore(const QModelIndex& parent) const {
  if (parent.isValid() || !ds_ || ds_->State() == dsInactive || ds_->State() == dsQBE) return false;
  return shown_ < ds_->RecordCount() || !ds_->AllFetched();
}

void TOracleDataModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || !ds_) return;
  qm::guarded(nullptr, [&] {
    if (shown_ < ds_->RecordCount()) {
      beginInsertRows(QModelIndex(), shown_, ds_->RecordCount() - 1);
      shown_ = ds_->RecordCount();
      endInsertRows();
      return;
    }
    ds_->FetchMore(qMax(1, ds_->ReadBuffer));
  });
}

Qt::ItemFlags TOracleDataModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (!index.isValid() || !ds_) return f;
  if (ds_->State() == dsQBE || (Editable && !ds_->ReadOnly)) f |= Qt::ItemIsEditable;
  return f;
}

bool TOracleDataModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || !ds_) return false;
  return qm::guarded(nullptr, [&] {
    const int field = fieldOf(index.column());
    if (field < 0) return;
    if (ds_->State() == dsQBE) {
      ds_->setQBEValue(field, value);
      return;
    }
    if (index.row() != ds_->RecNo()) ds_->setRecNo(index.row());
    const bool wasBrowsing = ds_->State() == dsBrowse;
    ds_->Fields(field).setValue(value);
    // A cell edited while browsing is posted at once; a new row waits for Post.
    if (wasBrowsing) ds_->Post();
  });
}

void TOracleDataModel::bindView(QAbstractItemView* view) {
  if (!ds_) return;
  auto syncing = std::make_shared<bool>(false);
  connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this, syncing](const QModelIndex& cur) {
            if (*syncing || !ds_ || !cur.isValid() || ds_->State() == dsQBE) return;
            *syncing = true;
            qm::guarded(nullptr, [&] { ds_->setRecNo(cur.row()); });
            *syncing = false;
          });
  connect(ds_, &TOracleDataSet::AfterScroll, view, [this, view, syncing] {
    if (*syncing || ds_->RecNo() < 0 || ds_->State() == dsQBE) return;
    *syncing = true;
    const int col = qMax(0, view->currentIndex().column());
    if (view->currentIndex().row() != ds_->RecNo()) view->setCurrentIndex(index(ds_->RecNo(), col));
    *syncing = false;
  });
}
