// The query report window: a report designer over the rows of one statement, with a panel to
// change the statement, a generator of a simple list report of chosen columns, and the
// statement saved beside each report file.
#pragma once

#include <QDialog>
#include <QFont>
#include <QStringList>

class QAction;
class QLabel;
class QListWidget;
class QToolButton;
class TOracleDataModel;
class TOracleDataSet;

namespace qm {

class SqlEditor;
namespace report {
class TReportDesigner;
}

class TFrmReport : public QDialog {
  Q_OBJECT
public:
  explicit TFrmReport(QWidget* parent = nullptr);
  ~TFrmReport() override;

  // What "Print Result" hands over: the statement (without its variables) is opened, the
  // designer's fields are read and the statement editor shows it. Errors propagate.
  void OpenStatement(const QString& statement);

  TOracleDataSet* QryReportX;
  TOracleDataModel* DsReport;
  report::TReportDesigner* QRDesigner;

  QWidget* PanelSql;
  SqlEditor* MemoSql;
  QToolButton *BtnSqlOk, *BtnSqlCancel;
  QLabel* LbCloseSql;  // "X"

  QWidget* PanelFields;
  QListWidget* lbFields;
  QToolButton *BtnFieldsOk, *BtnFieldsCancel, *BtnCheckAll, *BtnUnCheckAll, *BtnTitleFont, *BtnDataFont;

  QToolButton *BtnSql, *BtnCreateReport, *BtnFields;
  QAction* ActCreateReport;  // the toggle's place in the designer's tools
  QFont TitleFont, DataFont;

  void BtnSqlClick(bool down);
  void BtnSqlOkClick();
  void BtnSqlCancelClick();
  void BtnCreateReportClick(bool down);
  void BtnFieldsOkClick();
  void BtnFieldsCancelClick();
  void CheckAll(bool on);
  void BtnFieldsClick();
  // The ticked fields in list order.
  QStringList CheckedFields() const;
  // After the designer wrote the report file: the statement goes to the file + ".sql".
  void ReportSaved(const QString& fileName);
  // After the designer read a report file: its statement becomes the report's rows.
  void ReportOpened(const QString& fileName, const QString& statement);
};

}  // namespace qm
