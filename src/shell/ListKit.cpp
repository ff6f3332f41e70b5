#include "ListKit.h"

#include <QDialog>
#include <QHeaderView>
#include <QPointer>
#include <QHash>
#include <QSet>
#include <QHBoxLayout>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "controls/DataGrid.h"
#include "controls/Dialogs.h"
#include "controls/Icons.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/SqlText.h"
#include "CommandRegistry.h"
#include "Frame.h"
#include "UnitDmMain.h"

namespace qm::kit {

Frame& frame() {
  Frame* f = Frame::instance();
  if (!f) throw EDatabaseError(QStringLiteral("Not logged on"));
  return *f;
}

TOracleSession* mainSession() { return frame().MainSession(); }

TOracleDataSet* makeDataSet(QObject* owner, const char* name, const QStringList& lines,
                            bool queryAllRecords) {
  auto* ds = new TOracleDataSet(owner);
  ds->setObjectName(QString::fromLatin1(name));
  ds->setSession(mainSession());
  ds->setSQL(lines);
  ds->ReadBuffer = 25;
  ds->QueryAllRecords = queryAllRecords;
  ds->ReadOnly = true;
  return ds;
}

QString currentText(TOracleDataSet* ds, const QString& field) {
  if (!ds || !ds->Active() || ds->IsEmpty()) return QString();
  return ds->FieldByName(field).AsString();
}

qint64 currentInteger(TOracleDataSet* ds, const QString& field) {
  if (!ds || !ds->Active() || ds->IsEmpty()) return 0;
  return ds->FieldByName(field).AsInteger();
}

namespace {

// Fitted width of a column whose widest text asks for HINT: room for bold text.
int fittedWidth(int hint) { return hint * 11 / 10 + 6; }

// A grid's column widths over the opens of its rows: fitted to the rows when the columns are
// new; afterwards a column only grows, when a value read again no longer fits, and a column the
// user has sized keeps the user's width.
class ColumnKeeper : public QObject {
public:
  explicit ColumnKeeper(DataGrid* grid) : QObject(grid), grid_(grid) {
    setObjectName(QStringLiteral("ColumnKeeper"));
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int) {
      if (adjusting_ || resetting_ || fields_.isEmpty() || section >= fields_.size()) return;
      if (fields_ != fieldsShown()) return;
      user_.insert(fields_[section]);
      widths_[fields_[section]] = grid_->columnWidth(section);
    });
  }

  static ColumnKeeper* of(DataGrid* grid) {
    auto* k = grid->findChild<ColumnKeeper*>(QStringLiteral("ColumnKeeper"), Qt::FindDirectChildrenOnly);
    return k ? k : new ColumnKeeper(grid);
  }

  void fit() {
    watch(grid_->model());
    if (!model_) return;
    const QStringList now = fieldsShown();
    if (now != fields_) {
      Adjusting a(adjusting_);
      grid_->resizeColumnsToContents();
      for (int c = 0; c < model_->columnCount(); ++c) grid_->setColumnWidth(c, fittedWidth(grid_->columnWidth(c)));
      fields_ = now;
      user_.clear();
      remember();
    } else if (stale_) {
      // A close empties the header: the columns come back as wide as they were.
      {
        Adjusting a(adjusting_);
        for (int c = 0; c < fields_.size(); ++c) {
          const auto it = widths_.constFind(fields_[c]);
          if (it != widths_.constEnd() && grid_->columnWidth(c) != *it) grid_->setColumnWidth(c, *it);
        }
      }
      grow(0, model_->rowCount() - 1, 0, model_->columnCount() - 1);
    }
    stale_ = false;
  }

private:
  struct Adjusting {
    bool& flag;
    bool was;
    explicit Adjusting(bool& f) : flag(f), was(f) { flag = true; }
    ~Adjusting() { flag = was; }
  };

  QStringList fieldsShown() const {
    QStringList names;
    if (!model_) return names;
    for (int c = 0; c < model_->columnCount(); ++c)
      names << model_->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
    return names;
  }

  void watch(QAbstractItemModel* model) {
    if (model == model_) return;
    for (const auto& c : connections_) disconnect(c);
    connections_.clear();
    model_ = model;
    fields_.clear();
    user_.clear();
    stale_ = false;
    if (!model) return;
    connections_ << connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { resetting_ = true; })
                 << connect(model, &QAbstractItemModel::modelReset, this, [this] {
                      resetting_ = false;
                      stale_ = true;  // measured again at the next fit
                    })
                 << connect(model, &QAbstractItemModel::dataChanged, this,
                            [this](const QModelIndex& from, const QModelIndex& to) {
                              if (live()) grow(from.row(), to.row(), from.column(), to.column());
                            })
                 << connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
                      if (live()) grow(first, last, 0, model_->columnCount() - 1);
                    });
  }

  void remember() {
    widths_.clear();
    for (int c = 0; c < fields_.size(); ++c) widths_[fields_[c]] = grid_->columnWidth(c);
  }

  // Rows told of one by one are measured as they come, once the columns are fitted.
  bool live() const { return !stale_ && !resetting_ && !fields_.isEmpty() && grid_->model() == model_; }

  void grow(int firstRow, int lastRow, int firstColumn, int lastColumn) {
    if (!model_ || firstRow > lastRow) return;
    // As many rows as a fit measures.
    lastRow = qMin(lastRow, firstRow + grid_->horizontalHeader()->resizeContentsPrecision() - 1);
    lastColumn = qMin(lastColumn, model_->columnCount() - 1);
    Adjusting a(adjusting_);
    for (int c = qMax(0, firstColumn); c <= lastColumn; ++c) {
      if (grid_->isColumnHidden(c) || user_.contains(fields_.value(c))) continue;
      int hint = 0;
      for (int r = firstRow; r <= lastRow; ++r) hint = qMax(hint, grid_->cellWidthHint(model_->index(r, c)));
      const int wanted = fittedWidth(hint);
      if (wanted > grid_->columnWidth(c)) {
        grid_->setColumnWidth(c, wanted);
        widths_[fields_.value(c)] = grid_->columnWidth(c);
      }
    }
  }

  DataGrid* grid_;
  QPointer<QAbstractItemModel> model_;
  QVector<QMetaObject::Connection> connections_;
  QStringList fields_;   // the columns the widths were fitted to
  QSet<QString> user_;   // columns the user sized
  QHash<QString, int> widths_;  // each column's width, kept over a close
  bool stale_ = false;   // rows came by a reset since the last fit
  bool resetting_ = false;
  bool adjusting_ = false;
};

}  // namespace

void fitColumns(DataGrid* grid) { ColumnKeeper::of(grid)->fit(); }

DataGrid* makeGrid(QWidget* parent, const char* name, TOracleDataModel* model, TOracleDataSet* ds) {
  auto* grid = new DataGrid(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->setModel(model);
  model->bindView(grid);
  QObject::connect(ds, &TOracleDataSet::AfterOpen, grid, [grid] { fitColumns(grid); });
  return grid;
}

ListDialogParts buildListDialog(QDialog* dialog, TOracleDataSet* ds, const char* modelName,
                                const char* gridName) {
  ListDialogParts p;
  p.model = new TOracleDataModel(ds, dialog);
  p.model->setObjectName(QString::fromLatin1(modelName));
  p.grid = makeGrid(dialog, gridName, p.model, ds);

  p.close = new QToolButton(dialog);
  p.close->setObjectName(QStringLiteral("BtnClose"));
  p.close->setText(QStringLiteral("Close"));
  QObject::connect(p.close, &QToolButton::clicked, dialog, &QDialog::accept);

  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(p.grid, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(p.close);
  layout->addLayout(row);
  return p;
}

QToolButton* toolButton(QToolBar* bar, const char* name, const QString& caption,
                        const QString& hint) {
  auto* b = new QToolButton(bar);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(caption);
  if (!hint.isEmpty()) b->setToolTip(hint);
  QIcon icon = captionIcon(caption);
  if (icon.isNull()) icon = captionIcon(hint);
  if (!icon.isNull()) b->setIcon(icon);
  b->setIconSize(QSize(16, 16));
  b->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
  b->setAutoRaise(true);
  bar->addWidget(b);
  return b;
}

QToolBar* toolBar(QWidget* parent, const char* name) {
  auto* bar = new QToolBar(parent);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setMovable(false);
  bar->setFloatable(false);
  return bar;
}

TOracleQuery* makeQuery(QObject* owner, const char* name, const QStringList& lines) {
  auto* q = new TOracleQuery(owner);
  q->setObjectName(QString::fromLatin1(name));
  q->setSession(mainSession());
  q->setSQL(lines);
  return q;
}

DataGrid* makeGrid(QWidget* parent, const char* name, TOracleDataSet* ds) {
  QString setName = ds->objectName();
  if (setName.startsWith(QLatin1String("Qry"))) setName = setName.mid(3);
  auto* model = new TOracleDataModel(ds, parent);
  model->setObjectName(QStringLiteral("Ds") + setName);
  return makeGrid(parent, name, model, ds);
}

void printGrid(QTableView* grid, const QString& title) { frame().PrintGrid(grid, title); }

void reopenAt(TOracleDataSet* ds, const QString& field, const QString& value) {
  ds->Close();
  ds->Open();
  if (ds->IsEmpty()) return;
  if (value.isEmpty() || !ds->Locate({field}, {value})) ds->First();
}

QString KillStatement(const QString& sid, const QString& serial) {
  return QStringLiteral("ALTER SYSTEM KILL SESSION ") + QuoteLiteral(sid + QLatin1Char(',') + serial);
}

bool KillSession(QWidget* parent, const QString& title, const QString& sid, const QString& serial) {
  if (!Dialogs::confirm(parent, QStringLiteral("Kill Session?"), title, QMessageBox::Warning))
    return false;
  TOracleQuery* exec = frame().DmMain()->QryExec;
  exec->Close();
  exec->SQL().clear();
  exec->DeleteVariables();
  exec->SQL() << KillStatement(sid, serial);
  exec->Execute();
  exec->Close();
  return true;
}

}  // namespace qm::kit

namespace qm::kit {

bool hasWindow(const QString& id) { return CommandRegistry::instance().has(id); }

void openObjectWindow(const QString& id, const QString& owner, const QString& name,
                      const QString& type) {
  const WindowCommand* command = CommandRegistry::instance().find(id);
  if (!command || !command->create) throw EDatabaseError(QStringLiteral("Window %1 is not available").arg(id));
  if (!command->showsObject) throw EDatabaseError(QStringLiteral("Window %1 cannot show an object").arg(id));
  QWidget* w = command->create(nullptr);
  auto* target = dynamic_cast<ObjectWindow*>(w);
  if (!target) {
    delete w;
    throw EDatabaseError(QStringLiteral("Window %1 cannot show an object").arg(id));
  }
  if (auto* dialog = qobject_cast<QDialog*>(w)) {
    std::unique_ptr<QDialog> owned(dialog);
    target->OpenObject(owner, name, type);
    dialog->exec();
    return;
  }
  frame().AddChildWindow(w);
  target->OpenObject(owner, name, type);
}

}  // namespace qm::kit
