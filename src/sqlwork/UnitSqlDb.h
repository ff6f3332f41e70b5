// The SQL window: one statement or block typed into an editor and run; queries open in the
// result grid below, everything else runs on a worker thread and logs one line on OutPut.
// It keeps the statements run (history, Buffer page), bind variables for queries, statement
// statistics of its session, explains plans and exports columns.
#pragma once

#include <functional>

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "SqlWorkText.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QPushButton;
class TOracleSession;
class TOracleQuery;
class TOracleDataSet;
class TOracleDataModel;
class TOracleNavigator;

namespace qm {

class SqlEditor;
class DataGrid;
class SortGrid;
class Splitter;

class TFrmSqlDb : public QWidget {
  Q_OBJECT
public:
  explicit TFrmSqlDb(QWidget* parent = nullptr);
  ~TFrmSqlDb() override;

  // Sessions and statements.
  TOracleSession* SqlSession;   // the window's own session (MultiSession "1")
  TOracleSession* SessionStat;  // reads the counters in shared mode
  TOracleDataSet* QryResult;
  TOracleQuery* Query;
  TOracleQuery* QrySid;
  TOracleDataSet* QryMyStat;
  TOracleDataModel* ResultModel;

  // Tool bar.
  QToolButton *ExecBtn, *CommitBtn, *RollbackBtn, *BtnPlan, *BtnClear, *BtnclearHistory,
      *BtnLoadSql, *BrnSaveSql, *BtnHistoryDown, *BtnSqlHistoryUP, *BtnWordWrap, *BtnStatCfg,
      *SpeedBtnPrint, *SpeedButton1, *BtnServerOutput, *BtnClose;
  QWidget* ToolBar;

  // Pages.
  QTabWidget* PageControl;
  QWidget *TabSql, *TabOutput, *TabStat, *TabBuffer, *TabVariables, *TabServerOutput;
  QComboBox *CbUsuario, *CbTpObjeto, *CbObjeto;
  SqlEditor* QueryMemo;
  QPlainTextEdit* MemoResult;
  QPlainTextEdit* MemoServerOutput;  // DBMS_OUTPUT of the last run, when BtnServerOutput is on
  TOracleQuery* QryServerOutput;
  SortGrid* GridStat;
  QTableWidget* GridBuffer;
  QTableWidget* GridVar;
  QPushButton *BtnSetVar, *BtnLoadVar, *BtnDelVar, *BrClearGrid;

  // Result panel.
  Splitter* Splitter1;
  QWidget* PanelResult;
  QToolButton *BtnExporta, *BtnCountRows, *BtnPrint, *BtnFont;
  TOracleNavigator* OracleNavigator1;
  DataGrid* DbGridShow;
  QLabel* LblFetched;  // the result's status: rows fetched so far and whether more remain
  QMenu* PopupGrid;

  // State.
  bool OwnSession() const { return ownSession_; }
  QString Sid() const { return sid_; }
  bool Busy() const { return busy_; }
  const QStringList& CommandHistory() const { return history_; }
  int HistoryPosition() const { return historyPosition_; }
  bool Browsing() const { return browsing_; }
  const StatTable& Statistics() const { return stats_; }
  // The session the window's statements run on.
  TOracleSession* WorkSession() const;

  // Handlers.
  void ExecBtnClick();
  void CommitBtnClick();
  void RollbackBtnClick();
  void BtnPlanClick();
  void BtnClearClick();
  void BtnclearHistoryClick();
  void BtnLoadSqlClick();
  void BrnSaveSqlClick();
  void BtnHistoryDownClick();
  void BtnSqlHistoryUPClick();
  void BtnWordWrapClick();
  void BtnStatCfgClick();
  void SpeedBtnPrintClick();
  void SpeedButton1Click();
  void BtnExportaClick();
  void BtnCountRowsClick();
  void BtnPrintClick();
  // Whether the program has the query report window ("Print Result" is enabled then).
  static bool printAvailable();
  void BtnFontClick();
  void BtnServerOutputClick();
  void CopyResultToClipBoard();
  void SumThisColumn();
  void DbGridShowDblClick(int row, int column);
  void GridBufferEnter();
  void GridBufferDblClick(int row);
  void GridStatDblClick();
  void TabVariablesShow();
  void BtnSetVarClick();
  void BtnLoadVarClick();
  void BtnDelVarClick();
  void BrClearGridClick();
  void ResetVarGrid();

  // The object picker above the editor (U the user box, O the object box).
  QMenu* PopupObjeto = nullptr;
  void CbUsuarioDropDown();
  void CbObjetoDropDown();
  void CbTpObjetoChange();
  // The actions of the object box's popup for the current type, in menu order.
  QList<QAction*> ObjectActions() const;
  void PickerProperties();
  void PickerCount();
  void PickerEditTable();
  void PickerGenerateSelect();
  void PickerGenerateCreate();
  void PickerOpen(const QString& windowId);
  void PickerSelect();

  // Adds the full editor text to the history (also used by the explain plan request).
  void AddToHistory(const QString& text);
  // The connection probe before running, committing, explaining, exporting and statistics.
  void ProbeConnection();

protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void buildUi();
  void setupPicker();
  void runText(const QString& text);
  void FormCreate();
  void readSid();
  void setBusy(bool busy);
  // DBMS_OUTPUT on the work session before a run while the toggle is on; its lines after it.
  void enableServerOutput();
  void readServerOutput();
  void showFetched();
  void positionError(int line, int position, bool select);
  void QueryThreadError(int code, const QString& message);
  void QueryThreadFinished();
  bool TakeBaseline();
  void RefreshStatistics();
  // Opens QryMyStat for this window's SID and hands TAKE each (statistic#, value); on an error
  // shows ACCESSERROR and returns false.
  bool readMyStat(const QString& accessError, const std::function<void(int, qint64)>& take);
  void fillVarGrid();
  int selectedColumn() const;
  QToolButton* toolButton(QWidget* bar, const char* name, const QString& hint,
                          const QString& glyph);

  bool ownSession_ = false;
  bool connectedAtCreation_ = false;
  QString sid_;
  bool busy_ = false;
  bool failed_ = false;
  QString failure_;
  QStringList history_;
  int historyPosition_ = -1;
  bool browsing_ = false;
  StatTable stats_;
};

}  // namespace qm
