// The view editor both view windows are made of: the view's query in a highlighting editor
// with its owner, name and status, and "Compile View", which recompiles the view as stored.
#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QToolBar;
class QToolButton;
class TOracleQuery;

namespace qm {
class SqlEditor;
}

namespace qm::storedcode {

class ViewEditor : public QWidget {
  Q_OBJECT
public:
  // ALL_VIEWS, or DBA_VIEWS for a session with DBA privilege.
  static QStringList SqlView(bool dbaViews);
  static QStringList SqlStatus(bool dbaViews);
  static QStringList SqlCompile(const QString& owner, const QString& view);

  explicit ViewEditor(QWidget* parent);

  QLabel* LblUsuario;
  QLabel* LblView;
  QLabel* LblStatus;
  TOracleQuery* QryView;
  SqlEditor* MemoView;
  QToolBar* ToolBar;
  QToolButton* BtnCompile;
  QToolButton* BtnClose;

  bool Loaded() const { return loaded_; }
  void SetObject(const QString& owner, const QString& view);
  void LoadObject();
  void BtnCompileClick();

signals:
  void closeRequested();

private:
  void readStatus();
  bool loaded_ = false;
};

}  // namespace qm::storedcode
