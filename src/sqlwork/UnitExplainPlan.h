// The explain plan dialog: makes sure PLAN_TABLE exists, explains the SQL window's statement
// under its own statement id and shows the plan as an indented tree, full scans in red.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QToolButton;
class TOracleSession;
class TOracleQuery;
class TOracleDataSet;
class TOracleDataModel;

namespace qm {

class DataGrid;

class TFrmExplainPlan : public QDialog {
  Q_OBJECT
public:
  explicit TFrmExplainPlan(QWidget* parent = nullptr);
  ~TFrmExplainPlan() override;

  TOracleQuery* QryPlanTable;
  TOracleQuery* QryCreatePlanTable;
  TOracleQuery* QryDelPlan;
  TOracleQuery* QryExplain;
  TOracleQuery* QryOptimizer;
  TOracleDataSet* QryPlan;
  TOracleDataModel* PlanModel;

  QComboBox* CbOpt;
  QToolButton *BtnExplain, *BtnPrintPlan, *BtnClosePlan;
  DataGrid* Grid;

  // Stores the id and text, attaches the statements to SESSION, creates PLAN_TABLE when it
  // is missing and explains. An error of EXPLAIN PLAN itself propagates.
  void ExplainStatement(const QString& statementId, const QString& statementText,
                        TOracleSession* session);
  void Explain();
  void BtnExplainClick();
  // The plan through the frame's grid printing, titled "Explain Plan".
  void BtnPrintPlanClick();

  QString StatementId() const { return statementId_; }
  // Whether the grid draws ROW in red.
  bool RowIsRed(int row) const;

  static const char* const CreatePlanTableSql;
  static const char* const PlanSql;

public slots:
  void done(int result) override;

private:
  QString statementId_;
  QString statementText_;
  TOracleSession* session_ = nullptr;
};

}  // namespace qm
