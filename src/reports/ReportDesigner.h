// The report designer: a report's bands drawn one under the other at the page's width, its
// elements placed with the mouse or by their properties, the data fields of the one result
// set it is bound to, and the commands open, save, preview and options.
#pragma once

#include <QWidget>

#include "ReportEngine.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QSpinBox;
class QToolBar;
class QToolButton;
class TOracleDataSet;

namespace qm::report {

class TReportCanvas : public QWidget {
  Q_OBJECT
public:
  TReportCanvas(Report& report, QWidget* parent = nullptr);
  struct Selection {
    int band = -1;
    int element = -1;  // -1: the band itself
  };
  Selection selection() const { return sel_; }
  void select(Selection s);
  // Top of band B's body in the canvas.
  int bandTop(int band) const;
  QRect elementRect(int band, int element) const;
  Selection hit(const QPoint& p) const;
  void refresh();
  QSize sizeHint() const override;

signals:
  void selectionChanged();
  void changed();

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

private:
  Report& report_;
  Selection sel_;
  bool dragging_ = false;
  QPoint dragFrom_;
  QRect dragStart_;
};

class TReportDesigner : public QWidget {
  Q_OBJECT
public:
  explicit TReportDesigner(QWidget* parent = nullptr);

  Report& CurrentReport() { return report_; }
  // Replaces the report (and redraws it).
  void SetReport(const Report& report);
  void ReportChanged();
  void setDataSet(TOracleDataSet* ds) { ds_ = ds; }
  TOracleDataSet* DataSet() const { return ds_; }
  // The list of data fields, read again from the result set.
  void RefreshFields();
  void ShowFields();
  QString FileName() const { return fileName_; }
  // Places W between the tools and the design area (panels shown in front of the design).
  void AddPanel(QWidget* w);

  // Commands; file names through the dialog seam.
  void NewClick();
  void OpenClick();
  void SaveClick();
  void PreviewClick();
  void OptionsClick();
  void AddLabelClick();
  void AddSystem(SystemData data);
  void AddField(const QString& field);
  void DeleteClick();
  void ToggleBand(BandKind kind, bool on);
  // Save and open without dialogs; false after showing the error.
  bool SaveTo(const QString& fileName);
  bool OpenFrom(const QString& fileName);

  QToolBar* ToolBar;
  QAction *ActNew, *ActOpen, *ActSave, *ActPreview, *ActOptions, *ActAddLabel, *ActAddSystem, *ActDelete,
      *ActBands;
  TReportCanvas* Canvas;
  QScrollArea* CanvasArea;
  QWidget* PanelFieldList;
  QListWidget* FieldList;
  QWidget* PanelProps;
  QLabel* LbKind;
  QLineEdit* EdText;
  QComboBox* CbField;
  QComboBox* CbSystem;
  QComboBox* CbAlign;
  QSpinBox *EdX, *EdY, *EdWidth, *EdHeight, *EdBandHeight;
  QToolButton* BtnFont;

signals:
  // After the report file was written.
  void Saved(const QString& fileName);
  // After a report file was read, with the statement it was saved with.
  void Opened(const QString& fileName, const QString& statement);

private:
  Element* selected();
  void showProperties();
  void propertyEdited();
  bool loading_ = false;
  Report report_;
  TOracleDataSet* ds_ = nullptr;
  QString fileName_;
};

}  // namespace qm::report
