// The object browser tree of the frame's browser panel: object types, their owners, objects and
// the parts of tables and indexes. Filled lazily: a double-click reads that node's children once
// (nothing is kept between expansions); the popup opens the window of the selected object.
#pragma once

#include <QStringList>
#include <QTreeWidget>
#include <functional>

class QAction;
class QMenu;
class TOracleDataSet;

namespace qm {

class TDmBrowser;

class TBrowserTree : public QTreeWidget {
  Q_OBJECT
public:
  explicit TBrowserTree(QWidget* parent = nullptr);
  ~TBrowserTree() override;

  QStringList BrowserObjectTypes;
  QStringList CodeObjectTypes;
  QMenu* MenuTreeView;
  QAction* Properties1;
  QAction* MenuTableEdit1;
  QAction* MenuExportTableFK;

  // The image indexes the nodes use.
  enum Image { ImgFolder = 0, ImgTable = 2, ImgValid = 4, ImgInvalid = 5, ImgPerson = 6 };
  static QIcon ImageOf(int index);
  // The image index a node was given (-1 for none).
  static int ImageIndex(const QTreeWidgetItem* node);

  void InitBrowserTree();
  void BuildTopLevel();
  void ExpandSelectedNode();
  void MenuTreeViewPopup();
  void Properties1Click();
  void MenuTableEdit1Click();
  void MenuExportTableFKClick();

  // The constraint type code of a label under "Constraints" (any letter case); empty for others.
  static QString ConstraintCode(const QString& label);
  // The module whose result sets the tree reads (the frame's, else one of its own).
  TDmBrowser* Dm();

protected:
  void contextMenuEvent(QContextMenuEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

private:
  QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text, int image);
  // Opens DS with VARIABLES (all others null) and adds one child of PARENT per row.
  void fill(QTreeWidgetItem* parent, TOracleDataSet* ds,
            const QList<QPair<QString, QString>>& variables, const QString& field,
            const std::function<int(TOracleDataSet*)>& image);
  bool isTableNode(const QTreeWidgetItem* node) const;
  TDmBrowser* own_ = nullptr;
};

}  // namespace qm
