// "Object Monitor": the stored programs of every schema; prints the list or one program's
// source and opens a program in its editor. A child window, one instance.
#pragma once

#include <QStringList>
#include <QWidget>

class QToolButton;
class TOracleDataModel;
class TOracleDataSet;
class TOracleNavigator;

namespace qm {
class DataGrid;
}

class TFrmObjectMonitor : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlObject;
  // Seven lines: the first ends in a comment.
  static const QStringList SqlSource;
  // The editor window registered for a stored program's type; empty for other types.
  static QString EditorFor(const QString& objectType);

  explicit TFrmObjectMonitor(QWidget* parent = nullptr);
  ~TFrmObjectMonitor() override;

  TOracleDataSet* QryObject;
  TOracleDataModel* DsObject;
  TOracleDataSet* QrySource;  // :OWNER, :NAME, :TYPE (strings)
  TOracleDataModel* DsSource;
  qm::DataGrid* GridObject;
  qm::DataGrid* GridSource;  // hidden: feeds the source printout
  TOracleNavigator* NavObject;
  QToolButton* BtnPrint;
  QToolButton* BtnPrintSource;
  QToolButton* BtnEdit;
  QToolButton* BtnClose;

  // The current object, remembered after every move.
  QString ObjectName, ObjectType, ObjectOwner;

  void FormCreate();
  void BtnPrintClick();
  void BtnPrintSourceClick();
  void BtnEditClick();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void rowChanged();
};
