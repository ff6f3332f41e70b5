// Pieces every monitor window shares: reaching the frame, reading the current row, making a
// result set from its declared statement, and the kill of a session through QryExec.
#pragma once

#include <QString>
#include <QStringList>

class QDialog;
class QObject;
class QToolBar;
class QToolButton;
class QWidget;
class TOracleDataModel;
class TOracleDataSet;
class TOracleSession;

namespace qm {
class DataGrid;
class Frame;
}

namespace qm::monitor {

// The frame the windows work in; raises an error when there is none (no logon yet).
Frame& frame();
TOracleSession* mainSession();

// A result set on the main session with the statement LINES, owned by OWNER.
TOracleDataSet* makeDataSet(QObject* owner, const char* name, const QStringList& lines,
                            bool queryAllRecords);

// FIELD of the current record as text; empty when the set is closed or has no rows (the
// windows then bind empty values, as a click on an empty list does).
QString currentText(TOracleDataSet* ds, const QString& field);
qint64 currentInteger(TOracleDataSet* ds, const QString& field);

// Columns as wide as the rows fetched so far, with room for bold text.
void fitColumns(DataGrid* grid);

// A grid named NAME over MODEL (a view of DS), its columns fitted after each open of DS.
DataGrid* makeGrid(QWidget* parent, const char* name, TOracleDataModel* model, TOracleDataSet* ds);

// The body the two list dialogs share: a grid over DS filling DIALOG, fitted after each open,
// and a "Close" button under it that accepts.
struct ListDialogParts {
  TOracleDataModel* model;
  DataGrid* grid;
  QToolButton* close;
};
ListDialogParts buildListDialog(QDialog* dialog, TOracleDataSet* ds, const char* modelName,
                                const char* gridName);

// A flat text button named NAME at the end of BAR.
QToolButton* toolButton(QToolBar* bar, const char* name, const QString& caption);

// Asks "Kill Session?" under TITLE (Yes/No); on Yes runs the kill statement through the shared
// statement object and closes it. Returns true when the statement ran. Errors propagate.
bool KillSession(QWidget* parent, const QString& title, const QString& sid, const QString& serial);

}  // namespace qm::monitor
