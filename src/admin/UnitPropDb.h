// "Database Properties": start-up time and uptime, name, creation and log mode, the database
// property table, and where the archive logs, control files, datafiles and log files are.
// A child window of the frame.
#pragma once

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QToolButton;
class TOracleDataSet;

namespace qm {
class DataGrid;
namespace admin {
class FieldPanel;
}
}  // namespace qm

class TFrmPropDb : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlPropDb;
  static const QStringList SqlLocations;
  static const QStringList SqlStart8;
  static const QStringList SqlStart7;

  explicit TFrmPropDb(QWidget* parent = nullptr);
  ~TFrmPropDb() override;

  TOracleDataSet* QryPropDb;
  TOracleDataSet* QryLocations;
  TOracleDataSet* QryStart8;
  TOracleDataSet* QryStart7;
  // The set the start-up fields show (QryStart7 until creation chooses).
  TOracleDataSet* DsStart;
  qm::DataGrid* GridPropDb;
  qm::DataGrid* GridLocation;
  QLineEdit* EditStarted;
  QLineEdit* EditDays;
  QLineEdit* EditHours;
  QLineEdit* EditName;
  QLineEdit* EditCreated;
  QLineEdit* EditLogMode;
  QToolButton* BtnPrint;
  QToolButton* BtnClose;

  void FormCreate();
  void BtnPrintClick();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  qm::admin::FieldPanel* panel_;
};
