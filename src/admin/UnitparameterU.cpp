#include "UnitparameterU.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "AdminCommon.h"
#include "controls/DataGrid.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleNavigator.h"
#include "shell/ListKit.h"

using namespace qm::kit;

const QStringList TFrmParameterU::SqlPar = {"  select indx, ksppinm, ksppdesc ", "    from x$ksppi ",
                                            "order by ksppinm"};

TFrmParameterU::TFrmParameterU(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmParameterU"));
  setWindowTitle(QStringLiteral("Undocumented Parameters "));
  resize(860, 520);

  QryPar = makeDataSet(this, "QryPar", SqlPar, false);
  auto* bar = toolBar(this);
  BtnPrint = toolButton(bar, "BtnPrint", QStringLiteral("Print"), QStringLiteral("Print Grid"));
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close"), QStringLiteral("Close Window"));
  bar->addSeparator();
  NavPar = new TOracleNavigator(bar);
  NavPar->setObjectName(QStringLiteral("NavPar"));
  NavPar->setVisibleButtons({nbFirst, nbPrior, nbNext, nbLast, nbCancel, nbEnterQBE,
                             nbExecuteQBE, nbRefresh});
  NavPar->setDataSet(QryPar);
  bar->addWidget(NavPar);

  auto* model = new qm::admin::TitledModel(
      QryPar, {{"INDX", "Index"}, {"KSPPINM", "Name"}, {"KSPPDESC", "Description"}}, this);
  model->setObjectName(QStringLiteral("DsPar"));
  GridPar = makeGrid(this, "GridPar", model, QryPar);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(GridPar, 1);

  connect(BtnPrint, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnPrintClick(); }); });
  connect(BtnClose, &QToolButton::clicked, this, &QDialog::accept);

  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
  qm::guard(this, [this] { FormCreate(); });
}

TFrmParameterU::~TFrmParameterU() = default;

void TFrmParameterU::FormCreate() {
  try {
    QryPar->Open();
  } catch (const EDatabaseError&) {
    qm::Dialogs::message(this, QStringLiteral("You Must be \"SYS\" to view this Screen"),
                         windowTitle());
  }
}

void TFrmParameterU::BtnPrintClick() { printGrid(GridPar, QStringLiteral("All Database Parameters")); }
