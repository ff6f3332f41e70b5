// The navigator bar bound to a result set.
#pragma once

#include "OracleDataSet.h"

#include <QPointer>
#include <QToolButton>
#include <QVector>
#include <QWidget>

enum TNavigateButton {
  nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel,
  nbEnterQBE, nbExecuteQBE, nbRefresh
};

// Buttons are named "NavFirst", "NavPrior", "NavNext", "NavLast", "NavInsert", "NavDelete",
// "NavEdit", "NavPost", "NavCancel", "NavEnterQBE", "NavExecuteQBE", "NavRefresh".
class TOracleNavigator : public QWidget {
  Q_OBJECT
public:
  explicit TOracleNavigator(QWidget* parent = nullptr);

  TOracleDataSet* DataSet() const { return ds_; }
  void setDataSet(TOracleDataSet* ds);
  // Which buttons show, as a list of TNavigateButton.
  void setVisibleButtons(const QVector<TNavigateButton>& buttons);
  QToolButton* button(TNavigateButton b) const { return buttons_.at(b); }
  static QString buttonName(TNavigateButton b);
  static QString buttonHint(TNavigateButton b);

  // Runs a button's action as a click does (errors go to the caller).
  void BtnClick(TNavigateButton b);

signals:
  // Raised after a button's action; errors inside a click go to the application's handler.
  void Click(TNavigateButton b);

public slots:
  void updateButtons();

private:
  QVector<QToolButton*> buttons_;
  QPointer<TOracleDataSet> ds_;
};
