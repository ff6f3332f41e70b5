// The pieces every list window is built from: reaching the frame, making a result set from the
// window's declared statement, a grid fitted to its rows, flat tool buttons, the current row's
// fields, the list dialog, printing a grid and the kill of a session. Features meant for every
// list window (export, refresh, printing) are added here, once.
#pragma once

#include <QString>
#include <QStringList>

#include "ObjectWindow.h"

class QDialog;
class QObject;
class QTableView;
class QToolBar;
class QToolButton;
class QWidget;
class TOracleDataModel;
class TOracleDataSet;
class TOracleQuery;
class TOracleSession;

namespace qm {
class DataGrid;
class Frame;
}

namespace qm::kit {

// The frame the windows work in; raises an error when there is none (no logon yet).
Frame& frame();
TOracleSession* mainSession();

// A read-only result set on the main session with the statement LINES, owned by OWNER, fetching
// 25 rows a batch (all of them when QUERYALLRECORDS).
TOracleDataSet* makeDataSet(QObject* owner, const char* name, const QStringList& lines,
                            bool queryAllRecords);
// A statement object on the main session with the statement LINES, owned by OWNER.
TOracleQuery* makeQuery(QObject* owner, const char* name, const QStringList& lines);

// FIELD of the current record as text; empty when the set is closed or has no rows (the
// windows then bind empty values, as a click on an empty list does).
QString currentText(TOracleDataSet* ds, const QString& field);
qint64 currentInteger(TOracleDataSet* ds, const QString& field);

// Columns as wide as the rows fetched so far, with room for bold text, when the grid shows
// these columns for the first time. Later calls keep the widths: a column grows when a value no
// longer fits (rows told of one by one are measured as they come), never shrinks by itself,
// and one the user has sized stays as the user left it.
void fitColumns(DataGrid* grid);

// A grid named NAME over MODEL (a view of DS), its columns fitted after each open of DS.
DataGrid* makeGrid(QWidget* parent, const char* name, TOracleDataModel* model, TOracleDataSet* ds);
// The same with a model of its own, named "Ds" + the set's name without its "Qry" prefix.
DataGrid* makeGrid(QWidget* parent, const char* name, TOracleDataSet* ds);

// The body the list dialogs share: a grid over DS filling DIALOG, fitted after each open,
// and a "Close" button under it that accepts.
struct ListDialogParts {
  TOracleDataModel* model;
  DataGrid* grid;
  QToolButton* close;
};
ListDialogParts buildListDialog(QDialog* dialog, TOracleDataSet* ds, const char* modelName,
                                const char* gridName);

// A flat text button named NAME at the end of BAR; HINT becomes its tool tip when given.
QToolButton* toolButton(QToolBar* bar, const char* name, const QString& caption,
                        const QString& hint = QString());
// A tool bar named NAME at the top of a window's layout.
QToolBar* toolBar(QWidget* parent, const char* name = "ToolBar");

// Prints GRID under TITLE through the frame's grid report.
void printGrid(QTableView* grid, const QString& title);

// Re-opens DS and puts the current row back on the first row whose FIELD reads VALUE (stays on
// the first row when none does).
void reopenAt(TOracleDataSet* ds, const QString& field, const QString& value);

// ALTER SYSTEM KILL SESSION 'sid,serial#' (a quote in the values is doubled all the same).
QString KillStatement(const QString& sid, const QString& serial);
// Asks "Kill Session?" under TITLE (Yes/No); on Yes runs the kill statement through the shared
// statement object and closes it. Returns true when the statement ran. Errors propagate.
bool KillSession(QWidget* parent, const QString& title, const QString& sid, const QString& serial);

}  // namespace qm::kit

namespace qm {

namespace kit {
// Whether a window is registered under ID (a menu entry opening it stays disabled otherwise).
bool hasWindow(const QString& id);
// Makes the window registered under ID, hands it the object and shows it: as a modal dialog
// (run and freed here) when it is a QDialog, else as a child window of the frame. Raises an
// error when ID is not registered or the window is no ObjectWindow.
void openObjectWindow(const QString& id, const QString& owner, const QString& name,
                      const QString& type = QString());
}  // namespace kit

}  // namespace qm
