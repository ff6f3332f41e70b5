#include "UnitParametro.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "AdminCommon.h"
#include "UnitparameterU.h"
#include "controls/DataGrid.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "shell/ListKit.h"

using namespace qm::kit;

const QStringList TFrmParametro::SqlParametro = {"select * from v$parameter order by name"};
const QStringList TFrmParametro::SqlParametroFiltered = {
    "select * from v$parameter where instr(name, :FILTER) > 0 order by name"};
const QStringList TFrmParametro::FilterItems = {
    "archive", "block", "control", "db", "distributed", "job", "job", "join", "lock", "log",
    "max", "nls", "optimizer", "parallel", "pool", "rollback", "sort", "trace", "transaction"};

TFrmParametro::TFrmParametro(QWidget* parent) : TFrmBase(parent) {
  setObjectName(QStringLiteral("FrmParametro"));
  setWindowTitle(QStringLiteral("Parameters"));
  resize(900, 560);

  QryParametro = makeDataSet(this, "QryParametro", SqlParametro, true);

  auto* bar = toolBar(this);
  auto* filterLabel = new QLabel(QStringLiteral("Filter:"), bar);
  filterLabel->setContentsMargins(4, 0, 4, 0);
  bar->addWidget(filterLabel);
  CbFilter = new QComboBox(bar);
  CbFilter->setObjectName(QStringLiteral("CbFilter"));
  CbFilter->setEditable(true);
  CbFilter->setInsertPolicy(QComboBox::NoInsert);
  CbFilter->setMinimumContentsLength(14);
  QStringList items = FilterItems;
  items.sort();
  CbFilter->addItems(items);
  CbFilter->setCurrentIndex(-1);
  CbFilter->setEditText(QString());
  filterLabel->setBuddy(CbFilter);
  bar->addWidget(CbFilter);
  bar->addSeparator();
  BtnPrint = toolButton(bar, "BtnPrint", QStringLiteral("Print"), QStringLiteral("Print Grid"));
  NavParametro = new TOracleNavigator(bar);
  NavParametro->setObjectName(QStringLiteral("NavParametro"));
  NavParametro->setVisibleButtons({nbFirst, nbPrior, nbNext, nbLast, nbCancel, nbEnterQBE,
                                   nbExecuteQBE, nbRefresh});
  NavParametro->setDataSet(QryParametro);
  bar->addWidget(NavParametro);
  bar->addSeparator();
  BtnAllParameters = toolButton(bar, "BtnAllParameters", QStringLiteral("All Parameters"));
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("&Close"));

  GridParametro = makeGrid(this, "GridParametro", QryParametro);
  qm::admin::keepColumns(GridParametro, QryParametro,
                         {QStringLiteral("NUM"), QStringLiteral("NAME"), QStringLiteral("VALUE")});

  auto* details = new QWidget(this);
  details->setObjectName(QStringLiteral("PanelDetails"));
  auto* g = new QGridLayout(details);
  EditNum = qm::admin::fieldEdit(details, "EditNum", 6);
  EditName = qm::admin::fieldEdit(details, "EditName", 30);
  EditValue = qm::admin::fieldEdit(details, "EditValue", 40);
  EditType = qm::admin::fieldEdit(details, "EditType", 4);
  EditDescription = qm::admin::fieldEdit(details, "EditDescription", 60);
  auto add = [details, g](const QString& caption, QLineEdit* e, int row, int col, int span = 1) {
    auto* l = new QLabel(caption, details);
    l->setBuddy(e);
    g->addWidget(l, row, col);
    g->addWidget(e, row, col + 1, 1, span);
  };
  add(QStringLiteral("Code:"), EditNum, 0, 0);
  add(QStringLiteral("Name:"), EditName, 0, 2);
  add(QStringLiteral("Tipo:"), EditType, 0, 4);
  add(QStringLiteral("Value:"), EditValue, 1, 0, 5);
  add(QStringLiteral("Description"), EditDescription, 2, 0, 5);
  g->setColumnStretch(3, 1);
  panel_ = new qm::admin::FieldPanel(QryParametro, this);
  panel_->bind(EditNum, QStringLiteral("NUM"));
  panel_->bind(EditName, QStringLiteral("NAME"));
  panel_->bind(EditValue, QStringLiteral("VALUE"));
  panel_->bind(EditType, QStringLiteral("TYPE"));
  panel_->bind(EditDescription, QStringLiteral("DESCRIPTION"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(bar);
  layout->addWidget(GridParametro, 1);
  layout->addWidget(details);

  connect(CbFilter, &QComboBox::editTextChanged, this,
          [this] { qm::guard(this, [this] { CbFilterChange(); }); });
  connect(BtnPrint, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnPrintClick(); }); });
  connect(BtnAllParameters, &QToolButton::clicked, this,
          [this] { qm::guard(this, [this] { BtnAllParametersClick(); }); });
  connect(BtnClose, &QToolButton::clicked, this, &QWidget::close);
  setFocusProxy(GridParametro);

  qm::guard(this, [this] { FormCreate(); });
}

TFrmParametro::~TFrmParametro() = default;

void TFrmParametro::FormCreate() { QryParametro->Open(); }

void TFrmParametro::CbFilterChange() {
  const QString text = CbFilter->currentText().trimmed();
  if (text == filter_ && QryParametro->Active()) return;
  filter_ = text;
  // The filter runs on the server, so the grid, the fields below it and the printout all
  // hold the same rows.
  QryParametro->Close();
  QryParametro->DeleteVariables();
  if (text.isEmpty()) {
    QryParametro->setSQL(SqlParametro);
  } else {
    QryParametro->setSQL(SqlParametroFiltered);
    QryParametro->DeclareVariable(QStringLiteral("FILTER"), otString);
    QryParametro->SetVariable(QStringLiteral("FILTER"), text);
  }
  QryParametro->Open();
}

void TFrmParametro::BtnPrintClick() { printGrid(GridParametro, QStringLiteral("Database Parameters")); }

void TFrmParametro::BtnAllParametersClick() {
  std::unique_ptr<TFrmParameterU> dlg(new TFrmParameterU(this));
  dlg->exec();
}

void TFrmParametro::closeEvent(QCloseEvent* event) {
  QryParametro->Close();
  TFrmBase::closeEvent(event);
}
