// The memo viewer: one stay-on-top window showing a long text column of another window's
// current row, following the row as it moves.
#pragma once

#include <QPointer>
#include <QWidget>

class QPlainTextEdit;
#include "dbaccess/OracleDataSet.h"

namespace qm {

class TFrmShowMemo : public QWidget {
  Q_OBJECT
public:
  explicit TFrmShowMemo(QWidget* parent = nullptr);

  QPlainTextEdit* DBMemoCol;

  void ShowMemo(TOracleDataSet* dataSet, const QString& field);
  TOracleDataSet* DataSet() const { return dataSet_; }
  QString FieldName() const { return field_; }

protected:
  void closeEvent(QCloseEvent* e) override;

private:
  void unbind();
  void refresh();
  QPointer<TOracleDataSet> dataSet_;
  QString field_;
  QList<QMetaObject::Connection> links_;
};

}  // namespace qm
