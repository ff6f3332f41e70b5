// The object browser tree on the demo database: what each level expands to, the mended exact
// matches (EMP is not EMPLOYEES, USERS is not USERS2), images and the popup.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "BrowserFixture.h"
#include "Shots.h"
#include "browser/UnitBrowserTree.h"
#include "browser/UnitDmBrowser.h"
#include "browser/UnitEstrutura.h"

using namespace qm;
using browsertest::BrowserTest;

namespace {

class Tree : public BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    if (IsSkipped()) return;
    dm_ = std::make_unique<TDmBrowser>(main_.get());
    frame_->modules["TDmBrowser"] = dm_.get();
    tree_ = std::make_unique<TBrowserTree>();
    tree_->resize(320, 700);
  }
  void TearDown() override {
    tree_.reset();
    dm_.reset();
    BrowserTest::TearDown();
  }
  static QTreeWidgetItem* child(QTreeWidgetItem* n, const QString& text) {
    for (int i = 0; i < n->childCount(); ++i)
      if (n->child(i)->text(0) == text) return n->child(i);
    return nullptr;
  }
  QTreeWidgetItem* top(const QString& text) {
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
      if (tree_->topLevelItem(i)->text(0) == text) return tree_->topLevelItem(i);
    return nullptr;
  }
  // Double-clicks the node at PATH (texts from the top level), expanding each step on the way.
  QTreeWidgetItem* open(const QStringList& path) {
    QTreeWidgetItem* n = top(path.first());
    for (int i = 0; n; ++i) {
      tree_->setCurrentItem(n);
      tree_->ExpandSelectedNode();
      if (i + 1 == path.size()) return n;
      n = child(n, path[i + 1]);
    }
    ADD_FAILURE() << "no node " << path.join(" / ").toStdString();
    return nullptr;
  }
  static QStringList texts(QTreeWidgetItem* n) {
    QStringList out;
    for (int i = 0; n && i < n->childCount(); ++i) out << n->child(i)->text(0);
    return out;
  }
  std::unique_ptr<TDmBrowser> dm_;
  std::unique_ptr<TBrowserTree> tree_;
};

TEST_F(Tree, TopLevelIsSortedAndNothingIsReadBeforeADoubleClick) {
  QStringList topTexts;
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    topTexts << tree_->topLevelItem(i)->text(0);
    EXPECT_EQ(tree_->topLevelItem(i)->childCount(), 0);
    EXPECT_EQ(TBrowserTree::ImageIndex(tree_->topLevelItem(i)), 0);
  }
  EXPECT_EQ(topTexts, (QStringList{"Database Objects", "CLUSTER", "DATABASE LINK", "DATAFILE", "FUNCTION", "INDEX",
                                   "PACKAGE", "PACKAGE BODY", "PROCEDURE", "ROLE", "ROLLBACK", "SEQUENCE", "SNAPSHOT",
                                   "SNAPSHOT LOG", "SYNONYM", "TABLE", "TABLESPACE", "TRIGGER", "USER", "VIEW"}));
}

TEST_F(Tree, TableBranchShowsOwnTablesPartsOnlyEmpIsNotEmployees) {
  QTreeWidgetItem* scott = open({"TABLE", "SCOTT"});
  ASSERT_TRUE(scott);
  EXPECT_EQ(TBrowserTree::ImageIndex(scott), 6);
  const QStringList tables = texts(scott);
  EXPECT_TRUE(tables.contains("EMP") && tables.contains("EMPLOYEES")) << tables.join(',').toStdString();
  EXPECT_EQ(TBrowserTree::ImageIndex(child(scott, "EMP")), 2);

  QTreeWidgetItem* emp = open({"TABLE", "SCOTT", "EMP"});
  EXPECT_EQ(texts(emp), (QStringList{"Columns", "Indexes", "Triggers", "Constraints", "Snapshot Logs"}));
  const QStringList indexes = texts(open({"TABLE", "SCOTT", "EMP", "Indexes"}));
  EXPECT_EQ(indexes, (QStringList{"EMP_DEPT_JOB_IX", "EMP_ENAME_IX", "PK_EMP"}));
  const QStringList triggers = texts(open({"TABLE", "SCOTT", "EMP", "Triggers"}));
  EXPECT_TRUE(triggers.contains("EMP_SAL_CHECK")) << triggers.join(',').toStdString();
  EXPECT_FALSE(triggers.contains("EMPLOYEES_HIRED"));
  EXPECT_EQ(TBrowserTree::ImageIndex(child(open({"TABLE", "SCOTT", "EMP", "Triggers"}), "EMP_SAL_CHECK")), 4);
  const QStringList columns = texts(open({"TABLE", "SCOTT", "EMP", "Columns"}));
  EXPECT_EQ(columns.first(), "COMM");  // by name
  EXPECT_EQ(columns.size(), 8);

  // The constraint labels (capitals: SYSTEM reads the DBA_ views) and their names and columns.
  dm_->SwitchToDbaViews(true);
  QTreeWidgetItem* cons = open({"TABLE", "SCOTT", "EMP", "Constraints"});
  QStringList labels = texts(cons);
  labels.sort();
  EXPECT_EQ(labels, (QStringList{"CHECK", "FOREIGN KEY", "PRIMARY KEY"}));
  EXPECT_EQ(texts(open({"TABLE", "SCOTT", "EMP", "Constraints", "FOREIGN KEY"})), (QStringList{"FK_DEPTNO", "FK_EMP_MGR"}));
  EXPECT_EQ(texts(open({"TABLE", "SCOTT", "EMP", "Constraints", "FOREIGN KEY", "FK_DEPTNO"})), QStringList{"DEPTNO"});

  // Twice on the same node: the children once.
  open({"TABLE", "SCOTT", "EMP", "Indexes"});
  EXPECT_EQ(texts(open({"TABLE", "SCOTT", "EMP", "Indexes"})).size(), 3);
  tree_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(tree_.get()));
  qmtest::saveShot(tree_.get(), "browser_tree");

  // "Database Objects" takes the whole tree back to its top level.
  open({"Database Objects"});
  EXPECT_EQ(tree_->topLevelItemCount(), 20);
  EXPECT_EQ(top("TABLE")->childCount(), 0);
}

TEST_F(Tree, IndexTablespaceAndEmptyBranches) {
  EXPECT_EQ(texts(open({"INDEX", "SCOTT", "EMP_DEPT_JOB_IX"})), (QStringList{"DEPTNO", "JOB"}));

  run(main_.get(), "create tablespace users2 datafile '/u02/oradata/SIMDB/users2_01.dbf' size 1M");
  const QStringList files = texts(open({"TABLESPACE", "USERS"}));
  EXPECT_EQ(files.size(), 2) << files.join(',').toStdString();
  for (const QString& f : files) EXPECT_FALSE(f.contains("users2_01")) << f.toStdString();
  EXPECT_EQ(TBrowserTree::ImageIndex(child(top("TABLESPACE"), "USERS")), 2);

  EXPECT_GT(open({"USER"})->childCount(), 5);
  EXPECT_EQ(open({"USER", "SCOTT"})->childCount(), 0);
  for (const char* t : {"DATAFILE", "ROLLBACK", "ROLE"}) EXPECT_EQ(open({t})->childCount(), 0) << t;
}

TEST_F(Tree, CodeObjectsShowTheirValidity) {
  run(main_.get(), "create or replace procedure scott.broken_p is begin null end;");
  QTreeWidgetItem* procs = open({"PROCEDURE", "SCOTT"});
  QTreeWidgetItem* broken = child(procs, "BROKEN_P");
  ASSERT_TRUE(broken);
  EXPECT_EQ(TBrowserTree::ImageIndex(broken), 5);
  EXPECT_EQ(TBrowserTree::ImageIndex(child(procs, "RAISE_SALARY")), 4);
}

TEST_F(Tree, PopupOffersTableItemsOnTablesOnlyAndPropertiesDispatches) {
  QTreeWidgetItem* emp = child(open({"TABLE", "SCOTT"}), "EMP");
  tree_->setCurrentItem(emp);
  tree_->MenuTreeViewPopup();
  EXPECT_TRUE(tree_->MenuTableEdit1->isVisible());
  EXPECT_TRUE(tree_->MenuExportTableFK->isVisible());
  QTreeWidgetItem* anyView = open({"VIEW", "SCOTT"})->child(0);
  ASSERT_TRUE(anyView);
  tree_->setCurrentItem(anyView);
  tree_->MenuTreeViewPopup();
  EXPECT_FALSE(tree_->MenuTableEdit1->isVisible());
  EXPECT_FALSE(tree_->MenuExportTableFK->isVisible());

  // A table opens its structure window, modal, captioned from the browser.
  tree_->setCurrentItem(emp);
  withModal<TFrmEstrutura>([&] { tree_->Properties1Click(); }, [](TFrmEstrutura* w) {
    EXPECT_EQ(w->windowTitle(), "Table Properties  -> EMP");
    EXPECT_EQ(w->EdOwner->text(), "SCOTT");
  });
  // Nothing for a sequence, nor for a node that is not an object.
  QTreeWidgetItem* seq = open({"SEQUENCE", "SCOTT"});
  if (seq->childCount() > 0) tree_->setCurrentItem(seq->child(0));
  tree_->Properties1Click();
  tree_->setCurrentItem(top("TABLE"));
  tree_->Properties1Click();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
