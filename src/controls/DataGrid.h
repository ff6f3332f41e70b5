// The data grid over a result set's model: one column per field titled with its name, rows
// fetched as the user scrolls (the model's fetchMore), editing only where the window allows it,
// double-click and selection signals, the common colouring rule and a font choice.
#pragma once

#include <QColor>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVariant>
#include <functional>
#include <vector>

#include "dbaccess/OracleDataSet.h"

namespace qm {

// The colouring of the list windows: the text colour and boldness of every cell of a row come
// from one column of that row; selected or focused cells are drawn in white.
struct RowColouring {
  struct Case {
    QString value;  // compared with the column's value as text
    QColor colour;
    bool bold = false;
  };
  QString column;   // field name
  std::vector<Case> cases;
  QColor otherColour = QColor(0, 0, 0);
  bool otherBold = false;
  // Optional: decides from the value itself (for ranges); takes precedence over CASES.
  std::function<bool(const QVariant& value, QColor& colour, bool& bold)> decide;

  void choose(const QVariant& value, QColor& colour, bool& bold) const;
};

class RowColourDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit RowColourDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
  void setColouring(const RowColouring& c) { colouring_ = c; }
  const RowColouring& colouring() const { return colouring_; }
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

private:
  RowColouring colouring_;
};

class DataGrid : public QTableView {
  Q_OBJECT
public:
  explicit DataGrid(QWidget* parent = nullptr);

  void setModel(QAbstractItemModel* model) override;
  // Shows DATASET through a model of its own (rows are fetched as the view scrolls) and keeps
  // the current row and the result set's current record together.
  TOracleDataModel* setDataSet(TOracleDataSet* dataSet) {
    auto* m = new TOracleDataModel(dataSet, this);
    m->Editable = !readOnly_;
    setModel(m);
    m->bindView(this);
    dataModel_ = m;
    return m;
  }
  TOracleDataModel* dataModel() const { return dataModel_; }
  // Editing happens only where the window allows it.
  void setReadOnly(bool readOnly);
  bool isReadOnly() const { return readOnly_; }
  // Installs the colouring rule for every column.
  void setRowColouring(const RowColouring& colouring);
  // Column of a field name (or of a caption the model shows it under), -1 when missing.
  int columnOf(const QString& field) const;
  int currentRow() const { return currentIndex().row(); }
  QString cellText(int row, int column) const;
  QString cellText(int row, const QString& field) const;
  // Columns as wide as their title and the rows fetched so far, none wider than MAXWIDTH
  // (a longer value shows elided, its full text in the cell's tool tip); still resizable.
  void fitColumns(int maxWidth = 360);
  // The width the cell at INDEX asks for, measured as resizeColumnToContents measures a row.
  int cellWidthHint(const QModelIndex& index) const;
  // Font dialog through the seam; returns true when a font was chosen.
  bool chooseFont();

signals:
  void cellDoubleClicked(int row, int column);
  void currentRowChanged(int row);

protected:
  // Under a colouring rule a changed cell may change its row's colour: the row is drawn again.
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;
  // A cell too narrow for its text shows the whole text as its tool tip.
  bool viewportEvent(QEvent* event) override;
  // The export entries (CSV, JSON, HTML, XLSX, INSERT statements) under the grid's own actions.
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  bool readOnly_ = true;
  TOracleDataModel* dataModel_ = nullptr;
  RowColourDelegate* colourDelegate_ = nullptr;
};

}  // namespace qm
