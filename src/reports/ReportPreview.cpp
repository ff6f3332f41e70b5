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
#include <QPrintPreviewWidget>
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

TReportPreview::TReportPreview(const Report& report, ReportData* data, QWidget* parent)
    : QPrintPreviewDialog(parent), report_(report), data_(data) {
  setObjectName(QStringLiteral("TReportPreview"));
  setWindowTitle(report.title.isEmpty() ? QStringLiteral("Preview") : QStringLiteral("Preview - ") + report.title);
  printer()->setPageLayout(report_.page.pageLayout());
  printer()->setDocName(report_.title);
  preview_ = findChild<QPrintPreviewWidget*>();
  connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { paint(p); });

  QToolBar* bar = findChild<QToolBar*>();
  auto add = [&](const char* name, const QString& text, auto handler) {
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [this, handler] { guard(this, [&] { handler(); }); });
    if (bar) bar->addAction(a);
    else addAction(a);
    return a;
  };
  if (bar) bar->addSeparator();
  ActSavePdf = add("ActSavePdf", QStringLiteral("Save PDF"), [this] { SavePdfClick(); });
  ActExportHtml = add("ActExportHtml", QStringLiteral("HTML"), [this] { ExportClick(ExportFormat::Html); });
  ActExportCsv = add("ActExportCsv", QStringLiteral("CSV"), [this] { ExportClick(ExportFormat::Csv); });
  ActExportText = add("ActExportText", QStringLiteral("Text"), [this] { ExportClick(ExportFormat::Text); });
  ActSavePdf->setToolTip(QStringLiteral("Save the report as PDF"));
  ActExportHtml->setToolTip(QStringLiteral("Export to HTML"));
  ActExportCsv->setToolTip(QStringLiteral("Export to comma-separated values"));
  ActExportText->setToolTip(QStringLiteral("Export to plain text"));
}

int TReportPreview::PageCount() const { return preview_ ? preview_->pageCount() : 0; }

void TReportPreview::paint(QPrinter* printer) {
  // The preview's own page setup (orientation, page size) is the report's from now on.
  const QPageLayout l = printer->pageLayout();
  report_.page.orientation = l.orientation();
  report_.page.paper = l.pageSize().id();
  report_.page.margins = l.margins(QPageLayout::Millimeter);
  BusyCursor busy;
  print(report_, data_, printer);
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
