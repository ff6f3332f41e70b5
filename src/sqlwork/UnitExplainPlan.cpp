#include "UnitExplainPlan.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "SqlWorkText.h"
#include "controls/DataGrid.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"
#include "dbaccess/SqlText.h"
#include "shell/CommandRegistry.h"
#include "shell/Frame.h"

namespace qm {

const char* const TFrmExplainPlan::CreatePlanTableSql =
    " create table PLAN_TABLE ( STATEMENT_ID VARCHAR2(30), TIMESTAMP DATE, REMARKS VARCHAR2(80), "
    "OPERATION VARCHAR2(30), OPTIONS VARCHAR2(30), OBJECT_NODE VARCHAR2(128), OBJECT_OWNER "
    "VARCHAR2(30), OBJECT_NAME VARCHAR2(30), OBJECT_INSTANCE NUMBER, OBJECT_TYPE VARCHAR2(30), "
    "OPTIMIZER VARCHAR2(255), SEARCH_COLUMNS NUMBER, ID NUMBER, PARENT_ID NUMBER, POSITION NUMBER, "
    "COST NUMBER, CARDINALITY NUMBER, BYTES NUMBER, OTHER_TAG VARCHAR2(255), PARTITION_START "
    "VARCHAR2(255), PARTITION_STOP VARCHAR2(255), PARTITION_ID NUMBER, OTHER LONG )";

// Other statements' plans stay in the table, so the tree starts at this statement's own root
// only: from every statement's root the CONNECT BY would reach this plan's rows again.
const char* const TFrmExplainPlan::PlanSql =
    "select rtrim( lpad(' ', 2 * level) || RTRIM(LTRIM(NVL(PARENT_ID,0) ||'.' || NVL(POSITION,0) "
    "|| ' ' )) || ' ' || nvl(operation,' ') || ' ' || decode(optimizer,null,' ', optimizer) || ' ' "
    "|| decode(object_owner, null,' ', object_owner || '.') || nvl(object_name, ' ')|| '   ' || "
    "nvl(options, ' ') || '   ' || decode(cost, null, ' ', ',Cost = '|| nvl(cost,0)) || "
    "decode(cardinality, null, ' ', ',Cardinality = '|| nvl(cardinality,0)) ) plan_description, "
    "plan_table.* from plan_table where statement_id = :userid connect by prior id = parent_id and "
    "statement_id = :userid start with id = 0 and statement_id = :userid ";

namespace {

bool descriptionIsFull(const QVariant& value) {
  return value.toString().trimmed().contains(QLatin1String("FULL"));
}

}  // namespace

TFrmExplainPlan::TFrmExplainPlan(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TFrmExplainPlan"));
  setWindowTitle(QStringLiteral("SQL Explain Plan"));

  QryPlanTable = new TOracleQuery(this);
  QryPlanTable->setObjectName(QStringLiteral("QryPlanTable"));
  QryPlanTable->setSQL(QStringLiteral("SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME = 'PLAN_TABLE'"));
  QryCreatePlanTable = new TOracleQuery(this);
  QryCreatePlanTable->setObjectName(QStringLiteral("QryCreatePlanTable"));
  QryCreatePlanTable->setSQL(QString::fromLatin1(CreatePlanTableSql));
  // Only this statement's rows: other plans in the table stay.
  QryDelPlan = new TOracleQuery(this);
  QryDelPlan->setObjectName(QStringLiteral("QryDelPlan"));
  QryDelPlan->setSQL(QStringLiteral("delete from plan_table where statement_id = :userid"));
  QryDelPlan->DeclareVariable(QStringLiteral("userid"), otString);
  QryExplain = new TOracleQuery(this);
  QryExplain->setObjectName(QStringLiteral("QryExplain"));
  QryOptimizer = new TOracleQuery(this);
  QryOptimizer->setObjectName(QStringLiteral("QryOptimizer"));
  QryPlan = new TOracleDataSet(this);
  QryPlan->setObjectName(QStringLiteral("QryPlan"));
  QryPlan->setSQL(QString::fromLatin1(PlanSql));
  QryPlan->DeclareVariable(QStringLiteral("userid"), otString);
  QryPlan->QueryAllRecords = true;
  QryPlan->ReadOnly = true;

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto* top = new QWidget(this);
  auto* tl = new QHBoxLayout(top);
  tl->setContentsMargins(4, 4, 4, 4);
  tl->addWidget(new QLabel(QStringLiteral("Optimizer Mode:"), top));
  CbOpt = new QComboBox(top);
  CbOpt->setObjectName(QStringLiteral("CbOpt"));
  CbOpt->setEditable(true);
  CbOpt->addItems({"RULE", "CHOOSE", "FIRST_ROWS", "ALL_ROWS"});
  CbOpt->setCurrentIndex(-1);
  CbOpt->setEditText(QString());
  CbOpt->setMinimumWidth(140);
  tl->addWidget(CbOpt);
  auto addButton = [&](const char* name, const char* caption, const char* hint) {
    auto* b = new QToolButton(top);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(caption));
    b->setToolTip(QString::fromLatin1(hint));
    b->setAutoRaise(true);
    tl->addWidget(b);
    return b;
  };
  BtnExplain = addButton("BtnExplain", "Explain Plan", "Show Explain Plan");
  BtnPrintPlan = addButton("BtnPrintPlan", "Print Plan", "Print Grid");
  // Enabled where the program has grid printing.
  BtnPrintPlan->setEnabled(static_cast<bool>(CommandRegistry::instance().printGrid));
  BtnClosePlan = addButton("BtnClose", "Close", "Close Window");
  tl->addStretch(1);
  root->addWidget(top);
  connect(BtnExplain, &QToolButton::clicked, this, [this] { guard(this, [this] { BtnExplainClick(); }); });
  connect(BtnPrintPlan, &QToolButton::clicked, this, [this] { guard(this, [this] { BtnPrintPlanClick(); }); });
  connect(BtnClosePlan, &QToolButton::clicked, this, &QDialog::reject);

  Grid = new DataGrid(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  PlanModel = new TOracleDataModel(QryPlan, this);
  Grid->setModel(PlanModel);
  PlanModel->bindView(Grid);
  // The description is the plan query's first column: colour by it under whatever name the
  // server described it.
  auto colourBy = [this](const QString& column) {
    RowColouring colouring;
    colouring.column = column;
    colouring.decide = [](const QVariant& v, QColor& colour, bool& bold) {
      bold = false;
      colour = descriptionIsFull(v) ? QColor(0xFF, 0, 0) : QColor(0, 0, 0);
      return true;
    };
    Grid->setRowColouring(colouring);
  };
  colourBy(QStringLiteral("PLAN_DESCRIPTION"));
  connect(QryPlan, &TOracleDataSet::AfterOpen, this, [this, colourBy] {
    if (QryPlan->FieldCount() == 0) return;
    colourBy(QryPlan->Fields(0).FieldName());
    Grid->resizeColumnToContents(0);
  });
  root->addWidget(Grid, 1);
  resize(900, 420);
}

TFrmExplainPlan::~TFrmExplainPlan() = default;

void TFrmExplainPlan::BtnPrintPlanClick() {
  if (Frame* f = Frame::instance()) f->PrintGrid(Grid, QStringLiteral("Explain Plan"));
}

bool TFrmExplainPlan::RowIsRed(int row) const {
  if (!QryPlan->Active() || row < 0 || row >= PlanModel->rowCount()) return false;
  QColor colour;
  bool bold = false;
  const RowColouring& c = static_cast<RowColourDelegate*>(Grid->itemDelegate())->colouring();
  const int col = Grid->columnOf(c.column);
  if (col < 0) return false;
  c.choose(PlanModel->index(row, col).data(), colour, bold);
  return colour == QColor(0xFF, 0, 0);
}

void TFrmExplainPlan::ExplainStatement(const QString& statementId, const QString& statementText,
                                       TOracleSession* session) {
  statementId_ = statementId;
  statementText_ = statementText;
  session_ = session;
  BusyCursor wait;
  for (TOracleQuery* q : {QryPlanTable, QryCreatePlanTable, QryDelPlan, QryExplain, QryOptimizer})
    q->setSession(session);
  QryPlan->setSession(session);
  try {
    QryPlanTable->Execute();
    const bool missing = !QryPlanTable->Eof() && QryPlanTable->FieldAsFloat(0) == 0;
    QryPlanTable->Close();
    if (missing) QryCreatePlanTable->Execute();
  } catch (const std::exception&) {
    // A missing privilege shows later, when the plan cannot be read.
  }
  Explain();
}

void TFrmExplainPlan::Explain() {
  BusyCursor wait;
  QryDelPlan->ClearVariables();
  QryDelPlan->SetVariable(QStringLiteral("userid"), statementId_);
  QryDelPlan->Execute();

  QryExplain->Close();
  QryExplain->DeleteVariables();
  QryExplain->setSQL(QStringList{
      QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = ") + QuoteLiteral(statementId_),
      QStringLiteral("INTO PLAN_TABLE FOR "), statementText_});
  QryExplain->Execute();
  QryExplain->Close();

  QryPlan->Close();
  QryPlan->ClearVariables();
  QryPlan->SetVariable(QStringLiteral("userid"), statementId_);
  try {
    QryPlan->Open();
  } catch (const std::exception&) {
    Dialogs::message(this,
                     QStringLiteral("You Need UpGrade PLAN_TABLE\nPlease Drop it!\non Schema -> ") +
                         (session_ ? session_->LogonUsername() : QString()) +
                         QStringLiteral("\nAfter Drop, PLAN_TABLE will be created by Quillmark!!"),
                     QApplication::applicationName());
    return;
  }
}

void TFrmExplainPlan::BtnExplainClick() {
  const QString text = CbOpt->currentText().trimmed();
  if (!text.isEmpty()) {
    // The server takes no bind variable here: the checked word goes into the text.
    const QString goal = OptimizerGoal(text);
    if (goal.isEmpty()) {
      Dialogs::message(this,
                       QStringLiteral("Invalid optimizer mode \"") + text +
                           QStringLiteral("\": use RULE, CHOOSE, FIRST_ROWS or ALL_ROWS"),
                       QApplication::applicationName());
      return;
    }
    QryOptimizer->Close();
    QryOptimizer->DeleteVariables();
    QryOptimizer->setSQL(QStringLiteral("alter session set optimizer_goal = ") + goal);
    QryOptimizer->Execute();
  }
  Explain();
}

void TFrmExplainPlan::done(int result) {
  if (session_ && session_->Connected()) {
    guard(this, [this] {
      QryPlan->Close();
      QryDelPlan->ClearVariables();
      QryDelPlan->SetVariable(QStringLiteral("userid"), statementId_);
      QryDelPlan->Execute();
    });
  }
  QDialog::done(result);
}

}  // namespace qm
