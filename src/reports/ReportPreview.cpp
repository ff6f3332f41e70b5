#include "ReportPreview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QScrollBar>
#include <QSpinBox>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/BusyCursor.h"

namespace qm::report {

namespace {

QString withSuffix(QString name, const QString& suffix) {
  if (QFileInfo(name).suffix().isEmpty()) name += QLatin1Char('.') + suffix;
  return name;
}

}  // namespace

// ---- pages ----------------------------------------------------------------------------------

namespace {
constexpr int kGap = 16;
}

TPreviewPages::TPreviewPages(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName(QStringLiteral("PreviewPages"));
  viewport()->setBackgroundRole(QPalette::Dark);
  viewport()->setAutoFillBackground(true);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    viewport()->update();
    emit currentPageChanged(currentPage());
  });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), QOverload<>::of(&QWidget::update));
}

void TPreviewPages::setLayout(const Layout* layout, const PageSetup& page) {
  layout_ = layout;
  const QPageLayout l = page.pageLayout();
  full_ = l.fullRectPixels(int(kReportDpi)).size();
  printable_ = l.paintRectPixels(int(kReportDpi)).topLeft();
  updateBars();
  viewport()->update();
}

void TPreviewPages::setZoom(double zoom) {
  const int page = currentPage();
  zoom_ = qBound(0.1, zoom, 8.0);
  updateBars();
  showPage(page);
  viewport()->update();
}

void TPreviewPages::fitWidth() {
  if (full_.width() > 0) setZoom(double(viewport()->width() - 2 * kGap) / full_.width());
}

void TPreviewPages::fitPage() {
  if (full_.width() > 0 && full_.height() > 0)
    setZoom(qMin(double(viewport()->width() - 2 * kGap) / full_.width(),
                 double(viewport()->height() - 2 * kGap) / full_.height()));
}

QRect TPreviewPages::pageRect(int page) const {
  const int w = qRound(full_.width() * zoom_), h = qRound(full_.height() * zoom_);
  const int contentWidth = w + 2 * kGap;
  const int x = qMax(kGap, (viewport()->width() - w) / 2);
  Q_UNUSED(contentWidth);
  return QRect(x, kGap + page * (h + kGap), w, h);
}

int TPreviewPages::currentPage() const {
  if (!layout_) return 0;
  const int h = qRound(full_.height() * zoom_) + kGap;
  return qBound(0, (verticalScrollBar()->value() + viewport()->height() / 3) / qMax(1, h), layout_->pageCount() - 1);
}

void TPreviewPages::showPage(int page) {
  if (!layout_) return;
  verticalScrollBar()->setValue(pageRect(qBound(0, page, layout_->pageCount() - 1)).top() - kGap);
}

void TPreviewPages::updateBars() {
  const int pages = layout_ ? layout_->pageCount() : 0;
  const int w = qRound(full_.width() * zoom_) + 2 * kGap;
  const int h = pages * (qRound(full_.height() * zoom_) + kGap) + kGap;
  horizontalScrollBar()->setRange(0, qMax(0, w - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  verticalScrollBar()->setRange(0, qMax(0, h - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(40);
}

void TPreviewPages::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  updateBars();
}

void TPreviewPages::paintEvent(QPaintEvent* e) {
  if (!layout_) return;
  QPainter p(viewport());
  const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
  const QRect visible = e->rect().translated(scroll);
  const int h = qRound(full_.height() * zoom_) + kGap;
  const int first = qMax(0, (visible.top() - kGap) / qMax(1, h));
  for (int page = first; page < layout_->pageCount(); ++page) {
    const QRect r = pageRect(page);
    if (r.top() > visible.bottom()) break;
    if (!r.intersects(visible)) continue;
    const QRect onScreen = r.translated(-scroll);
    p.fillRect(onScreen.translated(3, 3), QColor(0x55, 0x55, 0x55));
    p.fillRect(onScreen, Qt::white);
    p.save();
    p.setClipRect(onScreen);
    p.translate(onScreen.topLeft());
    p.scale(zoom_, zoom_);
    p.translate(printable_);
    p.setRenderHint(QPainter::TextAntialiasing);
    layout_->paintPage(p, page);
    p.restore();
    ++painted_;
  }
}

// ---- preview dialog --------------------------------------------------------------------------

TReportPreview::TReportPreview(const Report& report, ReportData* data, QWidget* parent)
    : QDialog(parent), report_(report), data_(data), printedAt_(QDateTime::currentDateTime()) {
  setObjectName(QStringLiteral("TReportPreview"));
  setWindowTitle(report.title.isEmpty() ? QStringLiteral("Preview") : QStringLiteral("Preview - ") + report.title);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("PreviewBar"));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  root->addWidget(bar);
  pages_ = new TPreviewPages(this);
  root->addWidget(pages_, 1);

  auto add = [&](const char* name, const QString& text, const QString& hint, auto handler) {
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    connect(a, &QAction::triggered, this, [this, handler] { guard(this, [&] { handler(); }); });
    bar->addAction(a);
    return a;
  };
  ActPrint = add("ActPrint", QStringLiteral("Print"), QStringLiteral("Print the Report"), [this] { PrintClick(); });
  ActSavePdf = add("ActSavePdf", QStringLiteral("Save PDF"), QStringLiteral("Save the report as PDF"), [this] { SavePdfClick(); });
  bar->addSeparator();
  ActExportHtml = add("ActExportHtml", QStringLiteral("HTML"), QStringLiteral("Export to HTML"),
                      [this] { ExportClick(ExportFormat::Html); });
  ActExportCsv = add("ActExportCsv", QStringLiteral("CSV"), QStringLiteral("Export to comma-separated values"),
                     [this] { ExportClick(ExportFormat::Csv); });
  ActExportText = add("ActExportText", QStringLiteral("Text"), QStringLiteral("Export to plain text"),
                      [this] { ExportClick(ExportFormat::Text); });
  bar->addSeparator();
  ActPageSetup = add("ActPageSetup", QStringLiteral("Page Setup"), QStringLiteral("Paper, Orientation and Margins"),
                     [this] { PageSetupClick(); });
  bar->addSeparator();
  ActZoomOut = add("ActZoomOut", QStringLiteral("-"), QStringLiteral("Zoom Out"), [this] { pages_->setZoom(pages_->zoom() / 1.25); });
  ActZoomIn = add("ActZoomIn", QStringLiteral("+"), QStringLiteral("Zoom In"), [this] { pages_->setZoom(pages_->zoom() * 1.25); });
  ActFitWidth = add("ActFitWidth", QStringLiteral("Width"), QStringLiteral("Fit the Page Width"), [this] { pages_->fitWidth(); });
  ActFitPage = add("ActFitPage", QStringLiteral("Page"), QStringLiteral("Whole Page"), [this] { pages_->fitPage(); });
  bar->addSeparator();
  ActFirst = add("ActFirst", QStringLiteral("|<"), QStringLiteral("First Page"), [this] { pages_->showPage(0); });
  ActPrior = add("ActPrior", QStringLiteral("<"), QStringLiteral("Prior Page"),
                 [this] { pages_->showPage(pages_->currentPage() - 1); });
  EdPage = new QSpinBox(bar);
  EdPage->setObjectName(QStringLiteral("EdPage"));
  EdPage->setMinimum(1);
  bar->addWidget(EdPage);
  LbPages = new QLabel(bar);
  LbPages->setObjectName(QStringLiteral("LbPages"));
  bar->addWidget(LbPages);
  ActNext = add("ActNext", QStringLiteral(">"), QStringLiteral("Next Page"),
                [this] { pages_->showPage(pages_->currentPage() + 1); });
  ActLast = add("ActLast", QStringLiteral(">|"), QStringLiteral("Last Page"),
                [this] { pages_->showPage(PageCount() - 1); });
  bar->addSeparator();
  ActClose = add("ActClose", QStringLiteral("Close"), QStringLiteral("Close the Preview"), [this] { accept(); });
  connect(EdPage, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int page) {
    if (pages_->currentPage() != page - 1) pages_->showPage(page - 1);
  });
  connect(pages_, &TPreviewPages::currentPageChanged, this, [this](int page) {
    const QSignalBlocker block(EdPage);
    EdPage->setValue(page + 1);
  });
  resize(900, 760);
  relayout();
}

TReportPreview::~TReportPreview() = default;

void TReportPreview::relayout() {
  BusyCursor busy;
  pages_->setLayout(nullptr, report_.page);
  layout_ = std::make_unique<Layout>(report_, data_, printedAt_);
  pages_->setLayout(layout_.get(), report_.page);
  EdPage->setMaximum(layout_->pageCount());
  LbPages->setText(QStringLiteral(" of %1 ").arg(layout_->pageCount()));
  pages_->showPage(0);
}

int TReportPreview::PageCount() const { return layout_ ? layout_->pageCount() : 0; }

void TReportPreview::PrintClick() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(report_.page.pageLayout());
  printer.setDocName(report_.title);
  printer.setFromTo(1, PageCount());
  QPrintDialog dialog(&printer, this);
  dialog.setMinMax(1, PageCount());
  if (dialog.exec() != QDialog::Accepted) return;
  PrintTo(&printer);
}

void TReportPreview::PrintTo(QPrinter* printer) {
  BusyCursor busy;
  print(report_, data_, printer, printedAt_);
}

void TReportPreview::PageSetupClick() {
  if (editOptions(report_, this)) relayout();
}

void TReportPreview::SavePdfClick() {
  QString file = Dialogs::saveFile(this, QStringLiteral("Save PDF"), QString(),
                                   QStringLiteral("PDF files (*.pdf)"));
  if (file.isEmpty()) return;
  file = withSuffix(file, QStringLiteral("pdf"));
  QString error;
  BusyCursor busy;
  if (!writePdf(report_, data_, file, &error)) showErrorMessage(this, error);
}

void TReportPreview::ExportClick(ExportFormat format) {
  struct Kind {
    const char* caption;
    const char* filter;
    const char* suffix;
  };
  static const Kind kinds[] = {{"Export to HTML", "HTML files (*.html *.htm)", "html"},
                               {"Export to CSV", "Comma-separated values (*.csv)", "csv"},
                               {"Export to Text", "Text files (*.txt)", "txt"}};
  const Kind& k = kinds[int(format)];
  QString file = Dialogs::saveFile(this, QString::fromLatin1(k.caption), QString(), QString::fromLatin1(k.filter));
  if (file.isEmpty()) return;
  file = withSuffix(file, QString::fromLatin1(k.suffix));
  QString error;
  BusyCursor busy;
  if (!exportFile(report_, data_, format, file, &error)) showErrorMessage(this, error);
}

// ---- options ---------------------------------------------------------------------------------

namespace {
const std::pair<const char*, QPageSize::PageSizeId> kPapers[] = {
    {"A4", QPageSize::A4}, {"A3", QPageSize::A3}, {"A5", QPageSize::A5},
    {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal}};

QDoubleSpinBox* marginBox(QWidget* parent, const char* name, double value) {
  auto* b = new QDoubleSpinBox(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setRange(0, 100);
  b->setDecimals(1);
  b->setSuffix(QStringLiteral(" mm"));
  b->setValue(value);
  return b;
}
}  // namespace

TReportOptions::TReportOptions(Report& report, QWidget* parent) : QDialog(parent), report_(report) {
  setObjectName(QStringLiteral("TReportOptions"));
  setWindowTitle(QStringLiteral("Report Options"));
  auto* root = new QVBoxLayout(this);

  auto* page = new QGroupBox(QStringLiteral("Page"), this);
  auto* pf = new QFormLayout(page);
  CbPaper = new QComboBox(page);
  CbPaper->setObjectName(QStringLiteral("CbPaper"));
  for (const auto& p : kPapers) {
    CbPaper->addItem(QString::fromLatin1(p.first), int(p.second));
    if (p.second == report.page.paper) CbPaper->setCurrentIndex(CbPaper->count() - 1);
  }
  pf->addRow(QStringLiteral("Paper:"), CbPaper);
  CbOrientation = new QComboBox(page);
  CbOrientation->setObjectName(QStringLiteral("CbOrientation"));
  CbOrientation->addItem(QStringLiteral("Portrait"), int(QPageLayout::Portrait));
  CbOrientation->addItem(QStringLiteral("Landscape"), int(QPageLayout::Landscape));
  CbOrientation->setCurrentIndex(report.page.orientation == QPageLayout::Landscape ? 1 : 0);
  pf->addRow(QStringLiteral("Orientation:"), CbOrientation);
  const QMarginsF m = report.page.margins;
  EdLeft = marginBox(page, "EdLeft", m.left());
  EdTop = marginBox(page, "EdTop", m.top());
  EdRight = marginBox(page, "EdRight", m.right());
  EdBottom = marginBox(page, "EdBottom", m.bottom());
  auto* lr = new QHBoxLayout;
  lr->addWidget(EdLeft);
  lr->addWidget(EdRight);
  pf->addRow(QStringLiteral("Left, right margin:"), lr);
  auto* tb = new QHBoxLayout;
  tb->addWidget(EdTop);
  tb->addWidget(EdBottom);
  pf->addRow(QStringLiteral("Top, bottom margin:"), tb);
  root->addWidget(page);

  auto* opts = new QGroupBox(QStringLiteral("Report"), this);
  auto* of = new QFormLayout(opts);
  EditTitle = new QLineEdit(report.title, opts);
  EditTitle->setObjectName(QStringLiteral("EditTitle"));
  of->addRow(QStringLiteral("Title:"), EditTitle);
  CbHeaderFirst = new QCheckBox(QStringLiteral("Page header on the first page"), opts);
  CbHeaderFirst->setObjectName(QStringLiteral("CbHeaderFirst"));
  CbHeaderFirst->setChecked(report.options.pageHeaderOnFirstPage);
  CbFooterLast = new QCheckBox(QStringLiteral("Page footer on the last page"), opts);
  CbFooterLast->setObjectName(QStringLiteral("CbFooterLast"));
  CbFooterLast->setChecked(report.options.pageFooterOnLastPage);
  CbGridLines = new QCheckBox(QStringLiteral("Grid lines around the cells"), opts);
  CbGridLines->setObjectName(QStringLiteral("CbGridLines"));
  CbGridLines->setChecked(report.options.gridLines);
  of->addRow(CbHeaderFirst);
  of->addRow(CbFooterLast);
  of->addRow(CbGridLines);
  root->addWidget(opts);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName(QStringLiteral("Buttons"));
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    Apply();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  root->addWidget(buttons);
}

void TReportOptions::Apply() {
  report_.page.paper = QPageSize::PageSizeId(CbPaper->currentData().toInt());
  report_.page.orientation = QPageLayout::Orientation(CbOrientation->currentData().toInt());
  report_.page.margins = QMarginsF(EdLeft->value(), EdTop->value(), EdRight->value(), EdBottom->value());
  // A title label that showed the old title follows the new one.
  const QString old = report_.title;
  report_.title = EditTitle->text();
  for (Band& b : report_.bands)
    for (Element& e : b.elements)
      if (e.kind == ElementKind::Label && e.name == QLatin1String("LbTitle") && e.text == old)
        e.text = report_.title;
  report_.options.pageHeaderOnFirstPage = CbHeaderFirst->isChecked();
  report_.options.pageFooterOnLastPage = CbFooterLast->isChecked();
  report_.options.gridLines = CbGridLines->isChecked();
}

bool editOptions(Report& report, QWidget* parent) {
  TReportOptions d(report, parent);
  return d.exec() == QDialog::Accepted;
}

}  // namespace qm::report
