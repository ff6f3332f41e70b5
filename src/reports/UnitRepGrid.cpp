#include "UnitRepGrid.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/CellPainter.h"

#include "ReportPreview.h"
#include "controls/DataGrid.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"

namespace qm {

namespace {

// Draws each column in its own font where it has one.
class ColumnFontDelegate : public qm::CellTextDelegate {
public:
  ColumnFontDelegate(const TQRGrid& grid, QObject* parent) : qm::CellTextDelegate(parent), grid_(grid) {}

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const auto it = grid_.ColumnFonts.find(index.column());
    if (it != grid_.ColumnFonts.end()) option->font = *it;
  }

private:
  const TQRGrid& grid_;
};

QToolButton* stripButton(QWidget* parent, QLayout* layout, const char* name, const QString& caption,
                         const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(caption);
  if (!hint.isEmpty()) b->setToolTip(hint);
  b->setAutoRaise(true);
  layout->addWidget(b);
  return b;
}

}  // namespace

QVector<report::ColumnSpec> TQRGrid::Columns(QTableView* grid, const report::ReportData& data) const {
  QVector<report::ColumnSpec> out;
  QAbstractItemModel* m = grid->model();
  if (!m) return out;
  QHeaderView* h = grid->horizontalHeader();
  for (int v = 0; v < m->columnCount(); ++v) {
    const int c = h->logicalIndex(v);
    if (c < 0 || grid->isColumnHidden(c)) continue;
    report::ColumnSpec s;
    s.title = m->headerData(c, Qt::Horizontal).toString();
    s.field = s.title;
    s.column = c;
    s.width = grid->columnWidth(c);
    const auto it = ColumnFonts.find(c);
    s.font = it != ColumnFonts.end() ? *it : grid->font();
    const int f = c;
    s.alignment = (f >= 0 && data.numeric(f) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    out << s;
  }
  return out;
}

void TQRGrid::Build(QTableView* grid, report::Report& report, const report::ReportData& data) const {
  report::makeColumnReport(report, report.title, Columns(grid, data));
  report.options.gridLines = PrintGridLines;
}

TFrmRepGrid::TFrmRepGrid(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TFrmRepGrid"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  auto* strip = new QWidget(this);
  strip->setObjectName(QStringLiteral("PanelTop"));
  auto* sl = new QHBoxLayout(strip);
  sl->setContentsMargins(4, 2, 4, 2);
  sl->setSpacing(2);
  BtnOptions = stripButton(strip, sl, "BtnOptions", QStringLiteral("Options"), QStringLiteral("Report Option"));
  BtnPrint = stripButton(strip, sl, "BtnPrint", QStringLiteral("Print"), QStringLiteral("Print Grid"));
  BtnFonts = stripButton(strip, sl, "BtnFonts", QStringLiteral("Grid Fonts"), QString());
  BtnClose = stripButton(strip, sl, "BtnClose", QStringLiteral("Close"), QStringLiteral("Close Window"));
  NavGrid = new TOracleNavigator(strip);
  NavGrid->setObjectName(QStringLiteral("NavGrid"));
  NavGrid->setVisibleButtons({nbPrior, nbNext, nbCancel, nbEnterQBE, nbExecuteQBE, nbRefresh});
  sl->addSpacing(8);
  sl->addWidget(NavGrid);
  CbGridLines = new QCheckBox(QStringLiteral("Print Grid Lines"), strip);
  CbGridLines->setObjectName(QStringLiteral("CbGridLines"));
  CbGridLines->setChecked(false);
  sl->addSpacing(8);
  sl->addWidget(CbGridLines);
  sl->addStretch(1);
  root->addWidget(strip);

  GridReport = new DataGrid(this);
  GridReport->setObjectName(QStringLiteral("GridReport"));
  GridReport->setItemDelegate(new ColumnFontDelegate(QRGrid, GridReport));
  root->addWidget(GridReport, 1);

  PopupGrid = new QMenu(GridReport);
  PopupGrid->setObjectName(QStringLiteral("PopupGrid"));
  QAction* columnFont = PopupGrid->addAction(QStringLiteral("Column Font"));
  columnFont->setObjectName(QStringLiteral("ColumnFont"));
  connect(columnFont, &QAction::triggered, this, [this] { guard(this, [this] { ColumnFontClick(); }); });
  GridReport->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(GridReport, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupGrid->popup(GridReport->viewport()->mapToGlobal(p)); });

  connect(BtnPrint, &QToolButton::clicked, this, [this] { guard(this, [this] { BtnPrintClick(); }); });
  connect(BtnOptions, &QToolButton::clicked, this, [this] { guard(this, [this] { BtnOptionsClick(); }); });
  connect(BtnFonts, &QToolButton::clicked, this, [this] { guard(this, [this] { BtnFontsClick(); }); });
  connect(BtnClose, &QToolButton::clicked, this, &QDialog::accept);
  connect(CbGridLines, &QCheckBox::toggled, this, [this](bool on) { QRGrid.PrintGridLines = on; });
  resize(1000, 700);
}

TFrmRepGrid::~TFrmRepGrid() = default;

void TFrmRepGrid::PrintGrid(QTableView* source, const QString& title) {
  QWidget* owner = source ? source->window() : QApplication::activeWindow();
  auto w = std::make_unique<TFrmRepGrid>(owner);
  w->SetGrid(source, title);
  w->setWindowState(w->windowState() | Qt::WindowMaximized);
  w->exec();
}

void TFrmRepGrid::SetGrid(QTableView* source, const QString& title) {
  setWindowTitle(title);
  RepGrid.title = title;
  report::makeColumnReport(RepGrid, title, {});
  if (!source || !source->model()) return;
  QAbstractItemModel* m = source->model();
  if (auto* dm = qobject_cast<TOracleDataModel*>(m)) {
    // A view of our own on the same open rows.
    auto* own = new TOracleDataModel(dm->DataSet(), this);
    own->setObjectName(QStringLiteral("DsGrid"));
    GridReport->setModel(own);
    own->bindView(GridReport);
    NavGrid->setDataSet(dm->DataSet());
    DsGrid = own;
  } else {
    GridReport->setModel(m);
    NavGrid->setVisible(false);
    DsGrid = m;
  }
  data_ = report::dataOf(DsGrid);
  GridReport->setFont(source->font());
  GridReport->verticalHeader()->setDefaultSectionSize(QFontMetrics(source->font()).height() + 6);
  for (int c = 0; c < DsGrid->columnCount(); ++c) {
    GridReport->setColumnWidth(c, source->columnWidth(c));
    GridReport->setColumnHidden(c, source->isColumnHidden(c));
  }
  // The rows the source shows are the rows here; the current one stays current.
  if (auto* dm = qobject_cast<TOracleDataModel*>(DsGrid))
    if (dm->DataSet() && dm->DataSet()->RecNo() >= 0)
      GridReport->setCurrentIndex(DsGrid->index(dm->DataSet()->RecNo(), 0));
}

void TFrmRepGrid::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TFrmRepGrid::FormActivate() {
  if (!GridReport->model()) return;
  for (int c = 0; c < GridReport->model()->columnCount(); ++c)
    if (GridReport->columnWidth(c) > 400) GridReport->setColumnWidth(c, 400);
}

QFont TFrmRepGrid::ColumnFont(int column) const {
  const auto it = QRGrid.ColumnFonts.find(column);
  return it != QRGrid.ColumnFonts.end() ? *it : GridReport->font();
}

void TFrmRepGrid::BuildReport() {
  if (!data_) data_ = report::dataOf(GridReport->model());
  QRGrid.Build(GridReport, RepGrid, *data_);
  if (!orientationChosen_) {
    // A report wider than a portrait page turns the page, as a DBA would.
    int width = 0;
    for (const auto& c : QRGrid.Columns(GridReport, *data_)) width += c.width;
    report::PageSetup portrait = RepGrid.page;
    portrait.orientation = QPageLayout::Portrait;
    RepGrid.page.orientation =
        width > portrait.printableSize().width() ? QPageLayout::Landscape : QPageLayout::Portrait;
    QRGrid.Build(GridReport, RepGrid, *data_);
  }
}

void TFrmRepGrid::BtnPrintClick() {
  BuildReport();
  report::TReportPreview preview(RepGrid, data_.get(), this);
  preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
  preview.exec();
}

void TFrmRepGrid::BtnOptionsClick() {
  BuildReport();  // the dialog shows the page as it would print now
  if (!report::editOptions(RepGrid, this)) return;
  orientationChosen_ = true;
  setWindowTitle(RepGrid.title);
  CbGridLines->setChecked(RepGrid.options.gridLines);
}

void TFrmRepGrid::BtnFontsClick() {
  QFont f = GridReport->font();
  if (!Dialogs::chooseFont(this, f)) return;
  QRGrid.ColumnFonts.clear();
  GridReport->setFont(f);
  GridReport->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 6);
  GridReport->viewport()->update();
}

void TFrmRepGrid::ColumnFontClick() {
  const QModelIndex current = GridReport->currentIndex();
  if (!current.isValid()) return;
  QFont f = ColumnFont(current.column());
  if (!Dialogs::chooseFont(this, f)) return;
  QRGrid.ColumnFonts[current.column()] = f;
  const int h = QFontMetrics(f).height() + 6;
  if (h > GridReport->verticalHeader()->defaultSectionSize()) GridReport->verticalHeader()->setDefaultSectionSize(h);
  GridReport->viewport()->update();
}

}  // namespace qm
