#include "UnitSpaceUSed.h"

#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/DataGrid.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "shell/ListKit.h"

using namespace qm::kit;

const QStringList TFrmSpaceUsed::SqlSpaceUsed = {
    "select   OWNER \"Owner\", SEGMENT_TYPE \"Type\", sum(BYTES/1024) \"Space Used KB\" from     dba_segments "
    "where    OWNER not in ('SYS', 'SYSTEM') group by OWNER, SEGMENT_TYPE"};

TFrmSpaceUsed::TFrmSpaceUsed(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmSpaceUsed"));
  setWindowTitle(QStringLiteral("Space Used by User"));
  resize(560, 480);

  QrySpaceUsed = makeDataSet(this, "QrySpaceUsed", SqlSpaceUsed, true);
  DsSpaceUsed = new TOracleDataModel(QrySpaceUsed, this);
  DsSpaceUsed->setObjectName(QStringLiteral("DsSpaceUsed"));

  auto* bar = toolBar(this, "ToolBar");
  BtnPrint = toolButton(bar, "BtnPrint", QStringLiteral("Print"), QStringLiteral("Print Grid"));
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("&Close"));
  bar->addSeparator();
  NavSpaceUsed = new TOracleNavigator(bar);
  NavSpaceUsed->setObjectName(QStringLiteral("NavSpaceUsed"));
  NavSpaceUsed->setVisibleButtons({nbFirst, nbPrior, nbNext, nbLast, nbCancel, nbEnterQBE, nbExecuteQBE, nbRefresh});
  NavSpaceUsed->setDataSet(QrySpaceUsed);
  bar->addWidget(NavSpaceUsed);

  GridSpaceUsed = makeGrid(this, "GridSpaceUsed", DsSpaceUsed, QrySpaceUsed);
  setFocusProxy(GridSpaceUsed);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(GridSpaceUsed, 1);

  connect(BtnPrint, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnPrintClick(); }); });
  connect(BtnClose, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnCloseClick(); }); });

  qm::guard(this, [this] { FormCreate(); });
}

TFrmSpaceUsed::~TFrmSpaceUsed() = default;

void TFrmSpaceUsed::FormCreate() { QrySpaceUsed->Open(); }

void TFrmSpaceUsed::BtnPrintClick() { printGrid(GridSpaceUsed, QStringLiteral("Space Used By User")); }

void TFrmSpaceUsed::BtnCloseClick() { close(); }
