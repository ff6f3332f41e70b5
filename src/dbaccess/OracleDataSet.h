// A scrollable, buffered result set over one query, with query by example and the editing
// protocol, and a Qt item model over it for the grids.
#pragma once

#include "OracleQuery.h"
#include "PackedRow.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <unordered_map>

class TOracleSession;
class TOracleDataSet;
class QAbstractItemView;

enum TFieldType { ftUnknown, ftInteger, ftFloat, ftDateTime, ftString, ftMemo, ftBlob };
enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsQBE };
enum TLockingMode { lmNone, lmCheckImmediate };
enum TRefreshOption { roAfterInsert = 1, roAfterUpdate = 2, roAllFields = 4 };

// One column of the result set, bound to the current record.
class TField {
public:
  TField(TOracleDataSet* ds, int index) : ds_(ds), index_(index) {}
  int Index() const { return index_; }
  int FieldNo() const { return index_ + 1; }
  QString FieldName() const;
  TFieldType DataType() const;
  int Size() const;  // display size of a string field
  const TOracleColumn& Column() const;
  // The expression a query-by-example condition is written on (default: the field name).
  QString Origin;

  QVariant Value() const;
  bool IsNull() const;
  QString AsString() const;
  qint64 AsInteger() const;
  double AsFloat() const;
  QDateTime AsDateTime() const;
  void setValue(const QVariant& v);     // edits the current record (starts Edit if browsing)
  void setAsString(const QString& v) { setValue(v); }

private:
  TOracleDataSet* ds_;
  int index_;
};

class TOracleDataSet : public QObject {
  Q_OBJECT
public:
  explicit TOracleDataSet(QObject* parent = nullptr);
  ~TOracleDataSet() override;

  TOracleSession* Session() const { return session_; }
  void setSession(TOracleSession* session);
  QStringList& SQL() { return sql_; }
  const QStringList& SQL() const { return sql_; }
  void setSQL(const QStringList& lines) { sql_ = lines; }
  void setSQL(const QString& text);

  // Variables, as TOracleQuery's; a change takes effect at the next Open or Refresh.
  void DeclareVariable(const QString& name, int type);
  void SetVariable(const QString& name, const QVariant& value);
  QVariant GetVariable(const QString& name) const;
  void ClearVariables();
  void DeleteVariables();
  TOracleQuery& Query() { return *query_; }  // the statement object underneath

  int ReadBuffer = 25;
  bool QueryAllRecords = true;
  bool CountAllRecords = false;
  bool ReadOnly = false;
  TLockingMode LockingMode = lmCheckImmediate;
  int RefreshOptions = 0;  // TRefreshOption flags
  bool CommitOnPost = true;
  bool CachedUpdates = false;
  QString UpdatingTable;
  struct {
    bool AllowFileWildCards = true;
    bool SaveQBEValues = true;
  } QBEDefinition;

  // Opening and moving.
  bool Active() const { return state_ != dsInactive; }
  void setActive(bool v) { v ? Open() : Close(); }
  void Open();
  void Close();
  void CloseAll();
  void Refresh();
  TDataSetState State() const { return state_; }
  void First();
  void Next();
  void Prior();
  void Last();        // fetches every row
  void MoveBy(int n);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  int RecNo() const { return recNo_; }  // zero-based; -1 when empty
  void setRecNo(int row);
  int RecordCount() const { return rows_.size(); }
  bool IsEmpty() const { return rows_.isEmpty(); }
  bool AllFetched() const;
  int FetchMore(int rows);  // fetches up to rows more; returns how many came
  void FetchAll();
  bool Locate(const QStringList& fields, const QVariantList& values, bool caseInsensitive = false,
              bool partialKey = false);
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disabled_ > 0; }

  // Fields of the current record.
  int FieldCount() const { return fields_.size(); }
  TField& Fields(int index);
  TField& FieldByName(const QString& name);  // raises "Field X does not exist"
  TField* FindField(const QString& name);
  // Values of any buffered row (for grids and colouring).
  QVariant RowValue(int row, int field) const;
  QString RowText(int row, int field) const;
  TFieldType FieldDataType(int field) const;

  int CountQueryHits();
  void RefreshRecord();

  // Reads the rows again on a worker thread, with a statement object of its own, while the rows
  // shown stay. Back on this thread BEFORE runs, the new rows take the old ones' place (the
  // current record keeps its position), AfterOpen is emitted and DONE runs with an empty text. A
  // failure changes nothing and gives DONE the server's message; a set closed or edited
  // meanwhile keeps what it has. Returns false, doing nothing, when the set is not browsing or a
  // refresh of it is still running.
  bool RefreshInBackground(std::function<void()> before, std::function<void(const QString& error)> done);

  // A set of its own over the statement this one opened (its variables, its session), opened
  // read-only with its first BATCH rows. An export of a set not fetched to its end reads from
  // it, so the rows on screen stay as they are; the rows come from the server again.
  std::unique_ptr<TOracleDataSet> ReadAgain(int batch) const;
  // Forgets the rows fetched so far, the cursor going on where it is: a pass over more rows than
  // memory should hold. A read-only set only (changes would be lost): raises otherwise.
  void DropFetchedRows();
  bool RefreshRunning() const;

  // Client-side row filter, "FIELD = 'pattern'": * in the pattern stands for any run of
  // characters and ? for any one, compared with the field's text case-sensitively. While it is on
  // only the matching rows are records (RecordCount, moves, the grid); they keep their order,
  // nothing is fetched again, and switching it off shows every row fetched. A filtered set is not
  // edited. Both survive a re-open.
  QString Filter() const { return filter_; }
  void setFilter(const QString& expression);
  bool Filtered() const { return filtered_; }
  void setFiltered(bool on);


  // Editing.
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  bool Modified() const { return modified_; }

  // Query by example.
  bool QBEMode() const { return state_ == dsQBE; }
  void setQBEMode(bool on);
  void ExecuteQBE();
  QVariant QBEValue(int field) const;
  void setQBEValue(int field, const QVariant& value);

  int ErrorLine() const { return errorLine_; }
  int ErrorPosition() const { return errorPosition_; }
  // The text of the statement last opened (after query-by-example rewriting).
  QString LastStatement() const { return lastStatement_; }

  // Statement texts, exposed for tests and callers that show them.
  struct QBEColumn {
    QString expression;
    int internalType = otString;  // otString for character columns
    int fieldNo = 1;
    QVariant value;
  };
  struct QBEResult {
    QString text;
    QVector<QPair<QString, int>> binds;  // name, type
    QVariantList bindValues;
  };
  static QBEResult BuildQBEStatement(const QString& statement, const QVector<QBEColumn>& columns,
                                     bool allowWildCards);
  static QString CountQueryText(const QString& statement);
  static QString UpdatingTableOf(const QString& statement);

signals:
  void AfterOpen(TOracleDataSet* sender);
  void AfterClose(TOracleDataSet* sender);
  void AfterScroll(TOracleDataSet* sender);
  void StateChanged(TOracleDataSet* sender);
  void AfterPost(TOracleDataSet* sender);
  void AfterDelete(TOracleDataSet* sender);
  // For the model.
  void rowsFetched(int first, int last);
  void rowChanged(int row);
  void rowInserted(int row);
  void rowRemoved(int row);
  void reset();
  // The rows were read again under the same columns and now stand in place of the OLDCOUNT
  // shown before. CELLS holds row * FieldCount() + field of each value that changed among the
  // rows both readings have; MANY says there were too many to list (CELLS is then empty).
  void rowsRefreshed(int oldCount, const QVector<int>& cells, bool many);

private:
  friend class TField;
  friend class TOracleDataModel;
  friend class TOracleSession;
  struct Background;
  struct Row {
    TPackedRow values;
    std::shared_ptr<QStringList> exact;  // exact NUMBER texts beyond 15 digits, when any
  };
  // The buffered rows, packed one after another; the few exact NUMBER texts beside them.
  class Rows {
  public:
    int size() const { return packed_.size(); }
    bool isEmpty() const { return packed_.isEmpty(); }
    void clear();
    void append(const Row& r);
    void insert(int i, const Row& r);
    void replace(int i, const Row& r);
    void remove(int i);
    Row operator[](int i) const;
    QVariant value(int i, int field) const { return packed_.value(i, field); }
    // The exact text of FIELD in row I; empty when the double shows it.
    QString exact(int i, int field) const;
    // Appends the fields whose values differ between row I and row J of OTHER.
    void differingFields(int i, const Rows& other, int j, QVector<int>& out) const;

  private:
    void keep(const Row& r, int i);
    void drop(int i);
    TPackedRows packed_;
    std::unordered_map<quint32, std::shared_ptr<QStringList>> exact_;
  };
  // INPLACE: a refresh of the rows shown; with the same columns the model is told what changed
  // instead of being reset.
  void openText(const QString& text, const QVector<QPair<QString, int>>& extra,
                const QVariantList& extraValues, bool inPlace = false);
  static bool sameColumns(const QVector<TOracleColumn>& a, const QVector<TOracleColumn>& b);
  // Tells the model how the rows now held differ from OLD (same columns).
  void announceRefresh(const Rows& old);
  void fetchRows(int max);
  Row readRow() const;
  static Row readRowOf(const TOracleQuery& query, const QVector<TOracleColumn>& columns);
  void backgroundFinished();
  std::unique_ptr<Background> bg_;
  void setState(TDataSetState s);
  void requireActive() const;
  void requireNotQBE() const;
  void requireBrowse(const char* what);
  QString updatingTable() const;
  int rowidField() const;
  QString rowidOf(int row, const char* action) const;
  void lockCurrent();
  // Re-reads a record by ROWID; fresh[i] is invalid-marked in found[i] when the table lacks it.
  bool readByRowid(const QString& rowid, bool forUpdate, Row& fresh, QVector<bool>& found);
  void checkBrowse();
  // Before moving or searching: open, not in QBE mode, a pending edit posted.
  void prepareMove();
  // A new empty record at the current row or after the last one, in insert state.
  void insertRecord(bool atEnd);
  QString textOf(const Row& r, int field) const;
  QString textOf(const QVariant& v, int field, const QString& exact) const;
  QVariant convertFor(int field, const QVariant& v) const;
  void scrolled();
  void sessionGone();

  TOracleSession* session_ = nullptr;
  QStringList sql_;
  std::unique_ptr<TOracleQuery> query_;
  QVector<TField*> fields_;
  QVector<TOracleColumn> columns_;
  Rows rows_;
  TDataSetState state_ = dsInactive;
  int recNo_ = -1;
  bool eof_ = true, bof_ = true;
  bool cursorOpen_ = false;
  int disabled_ = 0;
  bool modified_ = false;
  Row editBuffer_;
  Row original_;
  QVector<bool> changed_;
  int insertRow_ = -1;
  QVector<QVariant> qbeValues_;
  int errorLine_ = 0, errorPosition_ = 0;
  QString lastStatement_;
  QStringList openedSql_;
  QVector<QPair<QString, int>> lastExtras_;
  QVariantList lastExtraValues_;
  bool pendingNext_ = false;
  bool dirty_ = false;
  bool holding_ = false;  // rows fetched for an in-place refresh are announced at its end
  template <class F> void notify(F&& f);
  // The filter compiled against the open columns; null when off or the set is closed.
  void compileFilter();
  void applyFilter();
  void requireUnfiltered() const;
  QString filter_;
  bool filtered_ = false;
  std::function<bool(const Row&)> passes_;
  Rows unfiltered_;  // every row fetched, while the filter is on
};

// Controls of DS disabled for this scope, enabled again however the scope is left.
class TControlsDisabled {
public:
  explicit TControlsDisabled(TOracleDataSet* ds) : ds_(ds) { ds_->DisableControls(); }
  ~TControlsDisabled() { ds_->EnableControls(); }
  TControlsDisabled(const TControlsDisabled&) = delete;
  TControlsDisabled& operator=(const TControlsDisabled&) = delete;

private:
  TOracleDataSet* ds_;
};

// The grid's view of a result set: rows are fetched as the view asks (canFetchMore/fetchMore,
// ReadBuffer rows at a time); in QBE mode it shows the one row of example values.
class TOracleDataModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit TOracleDataModel(TOracleDataSet* dataSet, QObject* parent = nullptr);
  TOracleDataSet* DataSet() const { return ds_; }
  bool Editable = false;  // cells may be edited (SQL window, table data editor)

  // Which fields the grid shows, in which order, under which caption (the field name when
  // empty) and with which picture format for numbers ("#0", "##0.## %"; see DisplayFormat.h).
  // Fields the result set lacks are left out. Without a layout every field shows under its
  // name. The header's Qt::UserRole always gives the field name.
  struct Column {
    QString field;
    QString caption;
    QString format;
  };
  void setColumns(const QVector<Column>& columns);
  const QVector<Column>& columns() const { return layout_; }
  // The result set's field shown in view column COLUMN (-1 when none).
  int fieldOf(int column) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // Keeps the view's current row and the result set's current record together.
  void bindView(QAbstractItemView* view);

private:
  QPointer<TOracleDataSet> ds_;  // the model may outlive its result set
  int shown_ = 0;                // rows the view has been told about
  QVector<Column> layout_;
  QVector<int> fields_;          // field of each view column, when a layout is set
  QVector<int> look_;            // its entry in layout_
  void mapColumns();
  void refreshed(int oldCount, const QVector<int>& cells, bool many);
};
