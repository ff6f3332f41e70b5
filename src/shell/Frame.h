// What child windows need of the main frame. Windows include this header, never the frame's.
#pragma once

#include <QFont>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <functional>

class QMdiArea;
class QObject;
class QTableView;
class QWidget;
class TOracleSession;
class TOracleQuery;
class TOracleDataSet;

namespace qm {

class SqlEditor;
class TDmMain;

class Frame {
public:
  virtual ~Frame() = default;

  // The one frame of the process (null before it exists).
  static Frame* instance();
  static void setInstance(Frame* frame);

  virtual TOracleSession* MainSession() = 0;
  // The general statement object on the main session, lent to windows.
  virtual TOracleQuery* Query() = 0;
  // "select statistic#, Name from v$statname order by statistic#".
  virtual TOracleDataSet* QryStat() = 0;
  virtual TDmMain* DmMain() = 0;
  // A module created at start-up, by class name ("TDmBrowser"); null when absent.
  virtual QObject* Module(const QString& className) = 0;

  virtual bool DbaViews() const = 0;
  virtual QString ServerVersion() const = 0;   // "ORACLE7", "ORACLE8", or empty
  virtual QString AuditSessionId() const = 0;
  virtual QString MultiSession() const = 0;    // "1" or "0" (or what the store held)
  // The type of the last Invalid Objects command that names one ("PROCEDURE", ...).
  virtual QString InvalidObjectType() const = 0;

  // One window per kind: brings the front-most open window of KIND (or derived from it) to the
  // front, or makes one with CREATE and shows it maximised inside the frame.
  virtual QWidget* ShowChildWindow(const QMetaObject& kind,
                                   const std::function<QWidget*(QWidget* parent)>& create) = 0;
  // Shows W as a child window inside the frame (a window opening another window).
  virtual void AddChildWindow(QWidget* w) = 0;
  // Runs the command registered under ID as its menu item does.
  virtual void RunCommand(const QString& id) = 0;
  virtual QMdiArea* MdiArea() = 0;

  virtual void PrintGrid(QTableView* grid, const QString& title) = 0;
  virtual QFont PrintFont() const = 0;

  virtual void SetStatusText(const QString& text) = 0;
  virtual QString StatusText() const = 0;

  // The editors' keyword list and LoadKey into an editor.
  virtual const QStringList& KeywordLines() const = 0;
  virtual void LoadKey(SqlEditor* editor) = 0;

  // The memo viewer: shows FIELD of DATASET's current row, following the row.
  virtual void ShowMemo(TOracleDataSet* dataSet, const QString& field) = 0;
};

// Text helpers the frame offers.
// Upper-cases all three (no locale rules) and replaces every occurrence, left to right.
QString ReplaceAll(const QString& text, const QString& search, const QString& replacement);
// The last WIDTH characters of number + 1 000 000 000 in decimal (7, 3 -> "007").
QString ZeroPad(qint64 number, int width);

}  // namespace qm
