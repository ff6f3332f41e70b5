#include "UnitTableSpace.h"

#include <QBarCategoryAxis>
#include <QStackedBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <iterator>
#include <memory>

#include "StorageCommon.h"
#include "StorageText.h"
#include "UnitDlgAddDataFile.h"
#include "UnitTablespaceadd.h"
#include "controls/DataGrid.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "shell/ListKit.h"

using namespace qm::kit;
using namespace qm::storage;

const QStringList TFrmTableSpace::SqlTableSpace = {
    "select id, tablespace_name, status, tssize, tsused ,((tSused/TSSize)*100) Percent, "
    "(((tSused/TSSize)-1)*-100) Free from ( SELECT rownum id, d.tablespace_name, d.status Status, "
    "(a.bytes / 1024 / 1024) TSSize, ((a.bytes - DECODE(f.bytes, NULL, 0, f.bytes)) / 1024 / 1024) TSUsed "
    "FROM sys.dba_tablespaces d, sys.sm$ts_avail a, sys.sm$ts_free f WHERE d.tablespace_name = "
    "a.tablespace_name AND f.tablespace_name (+) = d.tablespace_name)"};
const QStringList TFrmTableSpace::SqlDataFile = {
    "SELECT * FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = :TABLESPACE_NAME"};

namespace {
QLabel* caption(QWidget* parent, const QString& text) {
  auto* l = new QLabel(text, parent);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  l->setContentsMargins(4, 3, 4, 3);
  return l;
}

QWidget* titled(QWidget* parent, const QString& title, QWidget* body) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(caption(box, title));
  layout->addWidget(body, 1);
  return box;
}

// The list's columns: caption, width in characters, picture format.
struct Look {
  const char* field;
  const char* caption;
  int chars;
  const char* format;
};
const Look kTableSpaceColumns[] = {
    {"ID", "ID", 7, ""},
    {"TABLESPACE_NAME", "Tablespace", 36, ""},
    {"STATUS", "Status", 11, ""},
    {"TSSIZE", "Size (Mb)", 12, "#0"},
    {"TSUSED", "Used (Mb)", 12, "#0"},
    {"PERCENT", "Percent Used", 13, "##0.## %"},
    {"FREE", "Percent Free", 12, "##0.## %"},
};
}  // namespace

TFrmTableSpace::TFrmTableSpace(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmTableSpace"));
  setWindowTitle(QStringLiteral("TableSpaces"));
  resize(1000, 640);

  // All rows at once: the chart reads them all.
  QryTableSpace = makeDataSet(this, "QryTableSpace", SqlTableSpace, true);
  DsTableSpace = new TOracleDataModel(QryTableSpace, this);
  DsTableSpace->setObjectName(QStringLiteral("DsTableSpace"));
  QVector<TOracleDataModel::Column> columns;
  for (const Look& l : kTableSpaceColumns)
    columns.push_back({QString::fromLatin1(l.field), QString::fromLatin1(l.caption), QString::fromLatin1(l.format)});
  DsTableSpace->setColumns(columns);
  QryDataFile = makeDataSet(this, "QryDataFile", SqlDataFile, false);
  QryDataFile->DeclareVariable(QStringLiteral("TABLESPACE_NAME"), otString);
  DsDataFile = new TOracleDataModel(QryDataFile, this);
  DsDataFile->setObjectName(QStringLiteral("DsDataFile"));
  QVector<TOracleDataModel::Column> fileColumns;
  for (const char* f : {"FILE_NAME", "FILE_ID", "TABLESPACE_NAME", "BYTES", "BLOCKS", "STATUS", "RELATIVE_FNO",
                        "AUTOEXTENSIBLE", "MAXBYTES", "MAXBLOCKS", "INCREMENT_BY"})
    fileColumns.push_back({QString::fromLatin1(f), QString(), QString()});
  DsDataFile->setColumns(fileColumns);

  auto* bar = toolBar(this, "ToolBar");
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close"));
  BtnPrint = toolButton(bar, "BtnPrint", QStringLiteral("Print"), QStringLiteral("Print Grid"));
  bar->addSeparator();
  BtnAddDataFile = toolButton(bar, "BtnAddDataFile", QStringLiteral("Add DataFile"), QStringLiteral("Add Datafile "));
  BtnCreate = toolButton(bar, "BtnCreate", QStringLiteral("Create"), QStringLiteral("Create Tablespace"));
  BtnExcluirTableSpace = toolButton(bar, "BtnExcluirTableSpace", QStringLiteral("Drop"), QStringLiteral("Drop Tablespace"));
  bar->addSeparator();
  BtnOnLine = toolButton(bar, "BtnOnLine", QStringLiteral(" On Line "), QStringLiteral("Put Tablespace  Online"));
  BtnOffLine = toolButton(bar, "BtnOffLine", QStringLiteral("Off Line"), QStringLiteral("Put Tablespace OffLine"));
  bar->addSeparator();
  NavTableSpace = new TOracleNavigator(bar);
  NavTableSpace->setObjectName(QStringLiteral("NavTableSpace"));
  NavTableSpace->setVisibleButtons({nbCancel, nbEnterQBE, nbExecuteQBE, nbRefresh});
  NavTableSpace->setDataSet(QryTableSpace);
  bar->addWidget(NavTableSpace);

  GridTableSpace = new qm::DataGrid(this);
  GridTableSpace->setObjectName(QStringLiteral("GridTableSpace"));
  GridTableSpace->setModel(DsTableSpace);
  DsTableSpace->bindView(GridTableSpace);
  GridDataFile = makeGrid(this, "GridDataFile", DsDataFile, QryDataFile);
  setFocusProxy(GridTableSpace);

  ChartTableSpace = new QChartView(this);
  ChartTableSpace->setObjectName(QStringLiteral("ChartTableSpace"));
  ChartTableSpace->setRenderHint(QPainter::Antialiasing);
  ChartTableSpace->setMinimumWidth(200);

  auto* top = new QSplitter(Qt::Horizontal, this);
  top->setObjectName(QStringLiteral("SplitterTop"));
  top->addWidget(titled(top, QStringLiteral("Tablespaces"), GridTableSpace));
  top->addWidget(ChartTableSpace);
  top->setStretchFactor(0, 3);
  top->setStretchFactor(1, 2);
  auto* split = new QSplitter(Qt::Vertical, this);
  split->setObjectName(QStringLiteral("Splitter"));
  split->addWidget(top);
  split->addWidget(titled(split, QStringLiteral("Datafiles"), GridDataFile));
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(split, 1);

  auto guarded = [this](void (TFrmTableSpace::*handler)()) {
    return [this, handler] { qm::guard(this, [this, handler] { (this->*handler)(); }); };
  };
  connect(BtnClose, &QToolButton::clicked, this, guarded(&TFrmTableSpace::BtnCloseClick));
  connect(BtnPrint, &QToolButton::clicked, this, guarded(&TFrmTableSpace::BtnPrintClick));
  connect(BtnAddDataFile, &QToolButton::clicked, this, guarded(&TFrmTableSpace::BtnAddDataFileClick));
  connect(BtnCreate, &QToolButton::clicked, this, guarded(&TFrmTableSpace::BtnCreateClick));
  connect(BtnExcluirTableSpace, &QToolButton::clicked, this, guarded(&TFrmTableSpace::BtnExcluirTableSpaceClick));
  connect(BtnOnLine, &QToolButton::clicked, this, guarded(&TFrmTableSpace::BtnOnLineClick));
  connect(BtnOffLine, &QToolButton::clicked, this, guarded(&TFrmTableSpace::BtnOffLineClick));
  connect(QryTableSpace, &TOracleDataSet::AfterScroll, this, guarded(&TFrmTableSpace::QryTableSpaceAfterScroll));
  connect(QryTableSpace, &TOracleDataSet::AfterOpen, this, [this] {
    const int ch = GridTableSpace->fontMetrics().averageCharWidth();
    const int n = std::min<int>(DsTableSpace->columnCount(), std::size(kTableSpaceColumns));
    for (int c = 0; c < n; ++c) {
      GridTableSpace->resizeColumnToContents(c);
      GridTableSpace->setColumnWidth(c, std::max(kTableSpaceColumns[c].chars * ch + 8, GridTableSpace->columnWidth(c) + 6));
    }
    FillChart();
  });

  QryTableSpaceAfterScroll();
  // No right on the DBA views is the common failure: the window stays with empty grids.
  qm::guard(this, [this] { FormCreate(); });
}

TFrmTableSpace::~TFrmTableSpace() = default;

void TFrmTableSpace::FormCreate() { QryTableSpace->Open(); }

void TFrmTableSpace::QryTableSpaceAfterScroll() {
  const QString status = currentText(QryTableSpace, QStringLiteral("STATUS"));
  BtnOnLine->setEnabled(status == QLatin1String("OFFLINE"));
  BtnExcluirTableSpace->setEnabled(status == QLatin1String("OFFLINE"));
  BtnOffLine->setEnabled(status == QLatin1String("ONLINE"));
  if (!QryTableSpace->Active()) return;
  QryDataFile->Close();
  QryDataFile->ClearVariables();
  QryDataFile->SetVariable(QStringLiteral("TABLESPACE_NAME"), currentText(QryTableSpace, QStringLiteral("TABLESPACE_NAME")));
  QryDataFile->Open();
}

void TFrmTableSpace::FillChart() {
  auto* chart = new QChart;
  auto* size = new QBarSet(QStringLiteral("Size"));
  auto* used = new QBarSet(QStringLiteral("Used"));
  size->setColor(QColor(0x00, 0x80, 0x00));
  used->setColor(QColor(0xFF, 0x00, 0x00));
  size->setPen(Qt::NoPen);
  used->setPen(Qt::NoPen);
  QStringList ids;
  double top = 0;
  auto indexOf = [this](const char* name) {
    TField* f = QryTableSpace->Active() ? QryTableSpace->FindField(QString::fromLatin1(name)) : nullptr;
    return f ? f->Index() : -1;
  };
  const int fId = indexOf("ID"), fSize = indexOf("TSSIZE"), fUsed = indexOf("TSUSED");
  if (fId >= 0 && fSize >= 0 && fUsed >= 0) {
    QryTableSpace->FetchAll();
    for (int r = 0; r < QryTableSpace->RecordCount(); ++r) {
      ids << QryTableSpace->RowText(r, fId);
      const double s = QryTableSpace->RowValue(r, fSize).toDouble();
      const double u = QryTableSpace->RowValue(r, fUsed).toDouble();
      *size << std::max(0.0, s - u);
      *used << u;
      top = std::max(top, std::max(s, u));
    }
  }
  // The used bar stands in front of the size bar: drawn as the lower part of one bar whose top
  // is the size.
  auto* bars = new QStackedBarSeries;
  bars->setObjectName(QStringLiteral("Bars"));
  bars->append(used);
  bars->append(size);
  bars->setBarWidth(0.15);
  chart->addSeries(bars);
  auto* x = new QBarCategoryAxis;
  x->append(ids);
  auto* y = new QValueAxis;
  y->setRange(0, top > 0 ? top * 1.05 : 1);
  y->applyNiceNumbers();
  y->setLabelFormat(QStringLiteral("%.0f"));
  y->setTitleText(QStringLiteral("Mb"));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  bars->attachAxis(x);
  bars->attachAxis(y);
  chart->legend()->setVisible(true);
  chart->legend()->setAlignment(Qt::AlignBottom);
  QLinearGradient back(0, 0, 0, 1);
  back.setCoordinateMode(QGradient::ObjectBoundingMode);
  back.setColorAt(0, QColor(0xFF, 0xFF, 0x80));
  back.setColorAt(1, QColor(0x80, 0x80, 0xC0));
  chart->setBackgroundBrush(back);
  chart->setAnimationOptions(QChart::NoAnimation);
  QChart* old = ChartTableSpace->chart();
  ChartTableSpace->setChart(chart);
  delete old;
}

void TFrmTableSpace::BtnCloseClick() { close(); }

void TFrmTableSpace::BtnPrintClick() { printGrid(GridTableSpace, QStringLiteral("TableSpaces")); }

void TFrmTableSpace::BtnAddDataFileClick() {
  std::unique_ptr<TFrmDlgAddDataFile> dlg(
      new TFrmDlgAddDataFile(currentText(QryTableSpace, QStringLiteral("TABLESPACE_NAME")), this));
  dlg->exec();
  dlg.reset();
  // The file and the sizes in the list change with it.
  QryDataFile->Close();
  QryDataFile->Open();
}

void TFrmTableSpace::BtnCreateClick() {
  const QString keep = currentText(QryTableSpace, QStringLiteral("TABLESPACE_NAME"));
  {
    std::unique_ptr<TFrmTablespaceAdd> dlg(new TFrmTablespaceAdd(this));
    dlg->exec();
  }
  reopenAt(QryTableSpace, QStringLiteral("TABLESPACE_NAME"), keep);
}

void TFrmTableSpace::changeStatus(bool online) {
  const QString name = currentText(QryTableSpace, QStringLiteral("TABLESPACE_NAME"));
  if (!RunConfirmed(this, TablespaceStatement(online ? TablespaceAction::Online : TablespaceAction::Offline, name)))
    return;
  // Read again and back on the same tablespace: its status, buttons and datafiles follow.
  reopenAt(QryTableSpace, QStringLiteral("TABLESPACE_NAME"), name);
}

void TFrmTableSpace::BtnOnLineClick() { changeStatus(true); }

void TFrmTableSpace::BtnOffLineClick() { changeStatus(false); }

void TFrmTableSpace::BtnExcluirTableSpaceClick() {
  const QString name = currentText(QryTableSpace, QStringLiteral("TABLESPACE_NAME"));
  if (!RunConfirmed(this, TablespaceStatement(TablespaceAction::Drop, name))) return;
  QryTableSpace->Close();
  QryTableSpace->Open();
}

void TFrmTableSpace::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (sized_) return;
  sized_ = true;
  // Room for the list's columns; the chart takes the rest.
  auto* top = findChild<QSplitter*>(QStringLiteral("SplitterTop"));
  int listWidth = GridTableSpace->verticalHeader()->width() + 24;
  for (const Look& l : kTableSpaceColumns) listWidth += l.chars * GridTableSpace->fontMetrics().averageCharWidth() + 14;
  top->setSizes({listWidth, std::max(200, top->width() - listWidth)});
}

void TFrmTableSpace::closeEvent(QCloseEvent* event) {
  QryDataFile->Close();
  QryTableSpace->Close();
  QWidget::closeEvent(event);
}
