// The preview of a report, from which the user prints, saves a PDF or exports the rows to
// HTML, comma-separated values or plain text; and the report's options dialog (page setup
// and report options).
#pragma once

#include <QDialog>
#include <QPrintPreviewDialog>

#include "ReportEngine.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPrintPreviewWidget;

namespace qm::report {

class TReportPreview : public QPrintPreviewDialog {
  Q_OBJECT
public:
  // Previews a copy of REPORT over DATA (not owned; it must outlive the dialog).
  TReportPreview(const Report& report, ReportData* data, QWidget* parent = nullptr);

  QPrintPreviewWidget* PreviewWidget() const { return preview_; }
  int PageCount() const;
  const Report& PreviewedReport() const { return report_; }

  // File dialogs through the seam; an error is shown and nothing is left half written.
  void SavePdfClick();
  void ExportClick(ExportFormat format);

  QAction *ActSavePdf, *ActExportHtml, *ActExportCsv, *ActExportText;

private:
  void paint(QPrinter* printer);
  Report report_;
  ReportData* data_;
  QPrintPreviewWidget* preview_ = nullptr;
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
