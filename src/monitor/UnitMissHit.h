// "Hit & Miss Ratios": buffer cache, library cache and dictionary cache hit ratios, one view per
// button, each with its note. A child window of the frame, one instance.
#pragma once

#include <QStringList>
#include <QWidget>

class QTextBrowser;
class QToolButton;
class TOracleDataSet;
class TOracleNavigator;

namespace qm {
class DataGrid;
namespace monitor {
class ViewSwitcher;
class TrendChart;
}
}  // namespace qm

namespace qm::kit {
class AutoRefresh;
}

class TFrmMissHit : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlBuffer;
  static const QStringList SqlLibrary;
  static const QStringList SqlDictionary;

  explicit TFrmMissHit(QWidget* parent = nullptr);
  // Re-reads the list on its own at the interval chosen on the tool bar.
  qm::kit::AutoRefresh* Refresher = nullptr;
  // The ratios read since the window opened; the hit ratios are drawn over time.
  qm::monitor::TrendChart* Trend = nullptr;
  ~TFrmMissHit() override;

  TOracleDataSet* QryBuffer;
  TOracleDataSet* QryLibrary;
  TOracleDataSet* QryDictionary;
  qm::DataGrid* GridRatio;
  TOracleNavigator* NavRatio;
  QToolButton* BtnBuffer;
  QToolButton* BtnLibrary;
  QToolButton* BtnDictionary;
  QTextBrowser* NoteBuffer;
  QTextBrowser* NoteLibrary;
  QTextBrowser* NoteDictionary;
  qm::monitor::ViewSwitcher* Views;

  // The tag of the view shown ("BUF", "LIB", "DICT"), empty before the first.
  QString CurrentView() const;
  // The figure of the grid's current column, as the trend names it ("Buffer: HIT_RATIO").
  QString CurrentFigure() const;
  void BtnBufferClick();
  void BtnLibraryClick();
  void BtnDictionaryClick();

protected:
  void closeEvent(QCloseEvent* event) override;
};
