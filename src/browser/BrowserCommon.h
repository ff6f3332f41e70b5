// Pieces the schema tools share: combo boxes that fill their list as it drops down, filling a
// list from a result set, running a generated statement with the error shown beside it.
#pragma once

#include <QComboBox>
#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>

class QLineEdit;
class TOracleDataSet;
class TOracleQuery;

namespace qm {

// An editable combo box that runs onDropDown (inside the error guard) before its list opens and
// onDoubleClick on a double-click in its text.
class DropCombo : public QComboBox {
  Q_OBJECT
public:
  explicit DropCombo(QWidget* parent, const char* name, bool editable = true);
  std::function<void()> onDropDown;
  std::function<void()> onDoubleClick;
  void showPopup() override;
  // Replaces the list, keeping the text.
  void setList(const QStringList& items);

protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
};

// Closes DS, clears its variables, assigns VARIABLES, opens it and returns FIELD of every row;
// DS is closed again.
QStringList readColumn(TOracleDataSet* ds, const QList<QPair<QString, QString>>& variables,
                       const QString& field);

// Runs LINES on Q (closed, its text and variables replaced). An Oracle error shows its message,
// two line breaks and the statement, and gives false; other errors propagate.
bool runShowingStatement(QWidget* parent, TOracleQuery* q, const QStringList& lines);

// A line edit that turns everything typed into capitals.
void upperCaseInput(QLineEdit* edit);

}  // namespace qm
