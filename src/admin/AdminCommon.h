// Pieces several administration windows share: column titles of their own, a grid showing only
// some of a set's columns, and edits that show fields of a set's current row.
#pragma once

#include <QComboBox>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "dbaccess/OracleDataSet.h"

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace qm {
class DataGrid;
}

namespace qm::admin {

// A grid model whose column titles are the window's own (field name -> title).
class TitledModel : public TOracleDataModel {
  Q_OBJECT
public:
  TitledModel(TOracleDataSet* ds, const QMap<QString, QString>& titles, QObject* parent);
  QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
  QMap<QString, QString> titles_;
};

// Shows only FIELDS of DS in GRID (in the set's order), after every open.
void keepColumns(qm::DataGrid* grid, TOracleDataSet* ds, const QStringList& fields);

// Read-only edits showing fields of a set's current row; empty while the set is closed or empty.
class FieldPanel : public QObject {
  Q_OBJECT
public:
  explicit FieldPanel(TOracleDataSet* ds, QObject* parent);
  void bind(QLineEdit* edit, const QString& field);
  void bind(QPlainTextEdit* memo, const QString& field);
  // Points the panel at another set (and shows its current row).
  void setDataSet(TOracleDataSet* ds);
  void show();

private:
  void connectSet();
  QPointer<TOracleDataSet> ds_;
  QVector<QPair<QPointer<QLineEdit>, QString>> edits_;
  QVector<QPair<QPointer<QPlainTextEdit>, QString>> memos_;
  QVector<QMetaObject::Connection> connections_;
};

// An editable box that runs DROPDOWN (filling its list) each time its list drops down.
class DropDownCombo : public QComboBox {
  Q_OBJECT
public:
  using QComboBox::QComboBox;
  std::function<void()> dropDown;
  void showPopup() override;
};

// Runs the query Q and returns the first column of its rows.
QStringList firstColumn(TOracleQuery* q);

// A read-only edit named NAME.
QLineEdit* fieldEdit(QWidget* parent, const char* name, int minimumChars = 10);

}  // namespace qm::admin
