// "Tablespace Monitor": the block map of one tablespace (allocated, free, and the extents of one
// object). A child window of the frame, one instance.
#pragma once

#include <QComboBox>
#include <QStringList>
#include <QWidget>

#include "BlockMap.h"

class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;
class TOracleQuery;

// An editable combo box that says when it is about to drop down, so that its items can be read
// afresh each time.
class TDropDownCombo : public QComboBox {
  Q_OBJECT
public:
  explicit TDropDownCombo(QWidget* parent = nullptr);
  void showPopup() override;

signals:
  void DropDown();
  void DoubleClicked();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class TFrmGridTs : public QWidget {
  Q_OBJECT
public:
  static const QStringList SqlTableSpace;
  static const QStringList SqlUser;
  static const QStringList SqlObject;
  static const QStringList SqlTs;
  static const QStringList SqlTsFree;
  static const QStringList SqlDataFile;
  static const QStringList SqlExtents;

  explicit TFrmGridTs(QWidget* parent = nullptr);
  ~TFrmGridTs() override;

  TOracleQuery* QryTableSpace;
  TOracleQuery* QryUser;
  TOracleQuery* QryObject;
  TOracleQuery* QryTs;
  TOracleQuery* QryTsFree;
  TOracleQuery* QryDataFile;
  TOracleQuery* QryExtents;

  TDropDownCombo* CbTableSpace;
  TDropDownCombo* CbUser;
  TDropDownCombo* CbType;
  TDropDownCombo* CbExtent;
  QLineEdit* EditScale;
  QSpinBox* EditZoom;
  QToolButton* BtnExtents;
  QToolButton* BtnUsedFree;
  QToolButton* BtnClose;
  QLabel* LblFree;
  QLabel* LblUsed;
  QLabel* LblExtent;
  qm::storage::BlockMapView* GridTs;
  qm::storage::BlockMapLayout Map;

  void CbTableSpaceDropDown();
  void CbUserDropDown();
  void CbExtentDropDown();
  void CbExtentDblClick();
  void BtnExtentsClick();
  void BtnUsedFreeClick();
  void BtnCloseClick();

  // The steps of a drawing. BuildMap returns false when there is nothing to draw.
  bool BuildMap();
  void MarkFree();
  void MarkExtents();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  // Reads the tablespace's datafiles (FILE_ID order) once per drawing.
  void readDataFiles();
  void fill(TDropDownCombo* box, TOracleQuery* query);
  int scale_ = 10;
};
