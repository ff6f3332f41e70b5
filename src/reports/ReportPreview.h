// The preview of a report, from which the user prints, saves a PDF or exports the rows to
// HTML, comma-separated values or plain text; and the report's options dialog (page setup
// and report options).
#pragma once

#include <QDialog>
#include <QAbstractScrollArea>
#include <memory>

#include "ReportEngine.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QLabel;
class QPrinter;
class QSpinBox;

namespace qm::report {

// The pages of a report, drawn only as they come into sight: nothing is laid out or kept
// for a page that was never looked at.
class TPreviewPages : public QAbstractScrollArea {
  Q_OBJECT
public:
  explicit TPreviewPages(QWidget* parent = nullptr);
  void setLayout(const Layout* layout, const PageSetup& page);
  double zoom() const { return zoom_; }
  void setZoom(double zoom);
  void fitWidth();
  void fitPage();
  int currentPage() const;
  void showPage(int page);
  // Pages painted since the view was made (they are drawn again each time they show).
  int pagesPainted() const { return painted_; }

signals:
  void currentPageChanged(int page);

protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

private:
  void updateBars();
  QRect pageRect(int page) const;  // in content coordinates, zoomed
  const Layout* layout_ = nullptr;
  QSize full_;         // the whole sheet, report pixels
  QPoint printable_;   // corner of the printable area on the sheet
  double zoom_ = 1.0;
  int painted_ = 0;
};

// The preview: the report's pages (drawn lazily), printing through the print dialog, PDF,
// the exports, page setup and zoom.
class TReportPreview : public QDialog {
  Q_OBJECT
public:
  // Previews a copy of REPORT over DATA (not owned; it must outlive the dialog).
  TReportPreview(const Report& report, ReportData* data, QWidget* parent = nullptr);
  ~TReportPreview() override;

  int PageCount() const;
  const Report& PreviewedReport() const { return report_; }
  TPreviewPages* Pages() const { return pages_; }

  void PrintClick();
  // Prints every page (or the printer's range) on PRINTER.
  void PrintTo(QPrinter* printer);
  // File dialogs through the seam; an error is shown and nothing is left half written.
  void SavePdfClick();
  void ExportClick(ExportFormat format);
  void PageSetupClick();

  QAction *ActPrint, *ActSavePdf, *ActExportHtml, *ActExportCsv, *ActExportText, *ActPageSetup, *ActZoomIn,
      *ActZoomOut, *ActFitWidth, *ActFitPage, *ActFirst, *ActPrior, *ActNext, *ActLast, *ActClose;
  QSpinBox* EdPage;
  QLabel* LbPages;

private:
  void relayout();
  Report report_;
  ReportData* data_;
  QDateTime printedAt_;
  std::unique_ptr<Layout> layout_;
  TPreviewPages* pages_ = nullptr;
};

// Page setup (paper, orientation, margins) and report options (title, page header on the
// first page, page footer on the last page, grid lines) of one report.
class TReportOptions : public QDialog {
  Q_OBJECT
public:
  explicit TReportOptions(Report& report, QWidget* parent = nullptr);
  // Writes the dialog's values into the report (what OK does).
  void Apply();

  QLineEdit* EditTitle;
  QComboBox* CbPaper;
  QComboBox* CbOrientation;
  QDoubleSpinBox *EdLeft, *EdTop, *EdRight, *EdBottom;
  QCheckBox *CbHeaderFirst, *CbFooterLast, *CbGridLines;

private:
  Report& report_;
};

// Shows the options dialog for REPORT; true when confirmed (the report then holds the values).
bool editOptions(Report& report, QWidget* parent);

}  // namespace qm::report
