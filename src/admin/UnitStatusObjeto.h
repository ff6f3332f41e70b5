// "Object Status": the database objects that are not valid, recompiled, dropped or opened in
// their editors from here. TFrmObjInvalido shows the invalid objects of one type. Both are
// child windows of the frame, built on one list class: they are kinds of their own, so the
// frame's "All Invalid Objects" brings up the window of all objects even while a one-type
// window is open, and opening a one-type window replaces only the one-type window.
#pragma once

#include <QStringList>
#include <QWidget>

class QToolButton;
class TOracleDataSet;
class TOracleNavigator;

namespace qm {
class DataGrid;
}

class TFrmInvalidList : public QWidget {
  Q_OBJECT
public:
  explicit TFrmInvalidList(QWidget* parent, const QStringList& statement);
  ~TFrmInvalidList() override;

  TOracleDataSet* QryObject;
  qm::DataGrid* GridObj;
  TOracleNavigator* NavObject;
  QToolButton* BtnRefresh;
  QToolButton* BtnCompile;
  QToolButton* BtnDrop;
  QToolButton* BtnClose;
  QToolButton* BtnPrint;
  QToolButton* BtnEdit;

  // The editor window (registered id) for an object type; empty when there is none.
  static QString EditorFor(const QString& objectType);

  void BtnRefreshClick();
  void BtnCompileClick();
  void BtnDropClick();
  void BtnPrintClick();
  void BtnEditClick();

protected:
  void closeEvent(QCloseEvent* event) override;
  // The current row's owner in full (the grid may show it cut).
  virtual QString currentOwner() const;

private:
  void updateEdit();
  void runConfirmed(const QString& statement);
};

class TFrmStatusObjeto : public TFrmInvalidList {
  Q_OBJECT
public:
  static const QStringList SqlObject;
  explicit TFrmStatusObjeto(QWidget* parent = nullptr);
  ~TFrmStatusObjeto() override;

protected:
  QString currentOwner() const override;
};
