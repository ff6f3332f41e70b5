// The grid report window: shows the rows of a list window's grid in its own grid, lets the
// user change fonts and options, and previews a columnar report laid out after its columns.
#pragma once

#include <QDialog>
#include <QFont>
#include <QMap>
#include <memory>

#include "ReportEngine.h"

class QAbstractItemModel;
class QCheckBox;
class QMenu;
class QTableView;
class QToolButton;
class TOracleNavigator;

namespace qm {

class DataGrid;

// Turns the visible columns of a grid into report columns (title, width, font) and prints
// every record of its rows.
class TQRGrid {
public:
  bool PrintGridLines = false;
  // Fonts of single columns; the grid's own font elsewhere.
  QMap<int, QFont> ColumnFonts;
  QVector<report::ColumnSpec> Columns(QTableView* grid, const report::ReportData& data) const;
  void Build(QTableView* grid, report::Report& report, const report::ReportData& data) const;
};

class TFrmRepGrid : public QDialog {
  Q_OBJECT
public:
  explicit TFrmRepGrid(QWidget* parent = nullptr);
  ~TFrmRepGrid() override;

  // Creates the window, gives it SOURCE's rows under TITLE and shows it modally, maximised.
  static void PrintGrid(QTableView* source, const QString& title);
  // Caption, report title and title label; the source's rows (the same open result set, its
  // filter and position); the source's font and columns.
  void SetGrid(QTableView* source, const QString& title);

  DataGrid* GridReport;
  QAbstractItemModel* DsGrid = nullptr;
  report::Report RepGrid;
  TQRGrid QRGrid;
  QToolButton *BtnOptions, *BtnPrint, *BtnFonts, *BtnClose;
  TOracleNavigator* NavGrid;
  QCheckBox* CbGridLines;
  QMenu* PopupGrid;

  // Columns wider than 400 pixels are narrowed to 400.
  void FormActivate();
  // Builds RepGrid from the grid's columns (what "Print" previews).
  void BuildReport();
  void BtnPrintClick();
  void BtnOptionsClick();
  void BtnFontsClick();
  void ColumnFontClick();
  QFont ColumnFont(int column) const;
  report::ReportData* Data() const { return data_.get(); }

protected:
  void showEvent(QShowEvent* e) override;

private:
  std::unique_ptr<report::ReportData> data_;
  bool orientationChosen_ = false;
};

}  // namespace qm
