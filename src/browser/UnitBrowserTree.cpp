#include "UnitBrowserTree.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <memory>

#include "UnitDmBrowser.h"
#include "UnitEstrutura.h"
#include "UnitExportConstraint.h"
#include "UnitFrmTableEdit.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleSession.h"
#include "shell/Frame.h"
#include "controls/Icons.h"
#include "shell/ListKit.h"

namespace qm {

namespace {

const char kRoot[] = "Database Objects";

QPixmap picture(int index) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, false);
  switch (index) {
    case TBrowserTree::ImgTable:  // a small window with lines
      p.setPen(QColor(0x1F, 0x4E, 0x8C));
      p.setBrush(Qt::white);
      p.drawRect(1, 2, 13, 11);
      p.fillRect(2, 3, 12, 3, QColor(0x3A, 0x78, 0xC8));
      p.setPen(QColor(0x7F, 0x9C, 0xC4));
      for (int y = 8; y <= 12; y += 2) p.drawLine(3, y, 12, y);
      p.drawLine(6, 7, 6, 12);
      break;
    case TBrowserTree::ImgValid:
      p.fillRect(3, 3, 10, 10, QColor(0x2E, 0xA0, 0x3C));
      p.setPen(QColor(0x1B, 0x6B, 0x25));
      p.drawRect(3, 3, 9, 9);
      break;
    case TBrowserTree::ImgInvalid:
      p.fillRect(3, 3, 10, 10, QColor(0xD3, 0x20, 0x20));
      p.setPen(QColor(0x8C, 0x10, 0x10));
      p.drawRect(3, 3, 9, 9);
      break;
    case TBrowserTree::ImgPerson:
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(QColor(0x5A, 0x3A, 0x1A));
      p.setBrush(QColor(0xF2, 0xC2, 0x8E));
      p.drawEllipse(QRectF(5, 1.5, 6, 6));
      p.setBrush(QColor(0x3C, 0x6E, 0xB4));
      p.drawRoundedRect(QRectF(2.5, 8.5, 11, 6.5), 3, 3);
      break;
    default:  // a closed yellow folder
      p.setPen(QColor(0xA0, 0x78, 0x10));
      p.setBrush(QColor(0xF5, 0xD2, 0x5A));
      p.drawRect(1, 3, 6, 2);
      p.drawRect(1, 5, 13, 9);
      break;
  }
  return pm;
}

int level(const QTreeWidgetItem* n) {
  int l = 0;
  for (const QTreeWidgetItem* p = n->parent(); p; p = p->parent()) ++l;
  return l;
}

// The ancestor of N at level L (N itself at its own level).
QString textAt(const QTreeWidgetItem* n, int l) {
  int own = level(n);
  while (n && own > l) {
    n = n->parent();
    --own;
  }
  return n ? n->text(0) : QString();
}

// The editor windows of the stored-code types, as the browser opens them (child windows).
QString editorOf(const QString& type) {
  if (type == QLatin1String("PROCEDURE")) return QStringLiteral("TFrmProcedureMdi");
  if (type == QLatin1String("TRIGGER")) return QStringLiteral("TFrmTriggerMdi");
  if (type == QLatin1String("PACKAGE")) return QStringLiteral("TFrmPackageMdi");
  if (type == QLatin1String("PACKAGE BODY")) return QStringLiteral("TFrmPackageBodyMdi");
  if (type == QLatin1String("FUNCTION")) return QStringLiteral("TFrmFunctionMDI");
  if (type == QLatin1String("VIEW")) return QStringLiteral("TFrmViewMdi");
  return QString();
}

}  // namespace

QIcon TBrowserTree::ImageOf(int index) {
  // Painted once: a branch of thousands of nodes shares them.
  static QIcon icons[7];
  if (index < 0 || index > 6) index = ImgFolder;
  if (icons[index].isNull()) {
    // The theme's pictures; the painted ones only where no theme is installed.
    static const char* const names[7] = {"folder", "folder", "table", "folder",
                                         "qm-object-valid", "qm-object-invalid", "user-identity"};
    icons[index] = themeIcon(QString::fromLatin1(names[index]));
    if (icons[index].isNull()) icons[index] = QIcon(picture(index));
  }
  return icons[index];
}

int TBrowserTree::ImageIndex(const QTreeWidgetItem* node) {
  const QVariant v = node->data(0, Qt::UserRole);
  return v.isValid() ? v.toInt() : -1;
}

TBrowserTree::TBrowserTree(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("TreeObject"));
  setHeaderHidden(true);
  setColumnCount(1);
  setIconSize(QSize(16, 16));
  setExpandsOnDoubleClick(false);
  setUniformRowHeights(true);
  // Long names widen the column and bring a scroll bar rather than being cut.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  setTextElideMode(Qt::ElideNone);

  MenuTreeView = new QMenu(this);
  MenuTreeView->setObjectName(QStringLiteral("MenuTreeView"));
  Properties1 = MenuTreeView->addAction(QStringLiteral("Properties"));
  Properties1->setObjectName(QStringLiteral("Properties1"));
  MenuTableEdit1 = MenuTreeView->addAction(QStringLiteral("Table Edit"));
  MenuTableEdit1->setObjectName(QStringLiteral("MenuTableEdit1"));
  MenuExportTableFK = MenuTreeView->addAction(QStringLiteral("Export  Constrainst"));
  MenuExportTableFK->setObjectName(QStringLiteral("MenuExportTableFK"));
  MenuTableEdit1->setVisible(false);
  MenuExportTableFK->setVisible(false);

  connect(this, &QTreeWidget::itemDoubleClicked, this,
          [this] { guard(this, [this] { ExpandSelectedNode(); }); });
  connect(Properties1, &QAction::triggered, this, [this] { guard(this, [this] { Properties1Click(); }); });
  connect(MenuTableEdit1, &QAction::triggered, this,
          [this] { guard(this, [this] { MenuTableEdit1Click(); }); });
  connect(MenuExportTableFK, &QAction::triggered, this,
          [this] { guard(this, [this] { MenuExportTableFKClick(); }); });
  connect(MenuTreeView, &QMenu::aboutToShow, this, [this] { MenuTreeViewPopup(); });
  connect(MenuTreeView, &QMenu::aboutToHide, this, [this] {
    // After an item has run (or the menu closed), the table items are hidden again; the
    // action's own signal comes after aboutToHide, so wait for it.
    QMetaObject::invokeMethod(this, [this] {
      MenuTableEdit1->setVisible(false);
      MenuExportTableFK->setVisible(false);
    }, Qt::QueuedConnection);
  });

  InitBrowserTree();
}

TBrowserTree::~TBrowserTree() = default;

TDmBrowser* TBrowserTree::Dm() {
  if (Frame* f = Frame::instance())
    if (auto* dm = qobject_cast<TDmBrowser*>(f->Module(QStringLiteral("TDmBrowser")))) return dm;
  if (!own_) own_ = new TDmBrowser(kit::mainSession(), this);
  return own_;
}

void TBrowserTree::InitBrowserTree() {
  BrowserObjectTypes = QStringList{"CLUSTER", "DATABASE LINK", "FUNCTION", "INDEX", "PACKAGE",
                                   "PACKAGE BODY", "PROCEDURE", "SEQUENCE", "SNAPSHOT LOG",
                                   "SNAPSHOT", "SYNONYM", "TABLE", "TABLESPACE", "TRIGGER", "VIEW",
                                   "DATAFILE", "ROLLBACK", "USER", "ROLE"};
  std::stable_sort(BrowserObjectTypes.begin(), BrowserObjectTypes.end(),
                   [](const QString& a, const QString& b) {
                     return a.compare(b, Qt::CaseInsensitive) < 0;
                   });
  CodeObjectTypes = QStringList{"TRIGGER", "PROCEDURE", "PACKAGE", "PACKAGE BODY", "FUNCTION"};
  BuildTopLevel();
  if (Frame* f = Frame::instance())
    if (f->MainSession() && f->MainSession()->Connected()) Dm()->SwitchToDbaViews(f->DbaViews());
}

QTreeWidgetItem* TBrowserTree::addNode(QTreeWidgetItem* parent, const QString& text, int image) {
  auto* n = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
  n->setText(0, text);
  n->setIcon(0, ImageOf(image));
  n->setData(0, Qt::UserRole, image);
  return n;
}

void TBrowserTree::BuildTopLevel() {
  clear();
  addNode(nullptr, QString::fromLatin1(kRoot), ImgFolder);
  for (const QString& t : BrowserObjectTypes) addNode(nullptr, t, ImgFolder);
}

QString TBrowserTree::ConstraintCode(const QString& label) {
  const QString l = label.toUpper();
  if (l == QLatin1String("PRIMARY KEY")) return QStringLiteral("P");
  if (l == QLatin1String("FOREIGN KEY")) return QStringLiteral("R");
  if (l == QLatin1String("UNIQUE")) return QStringLiteral("U");
  if (l == QLatin1String("CHECK")) return QStringLiteral("C");
  return QString();
}

void TBrowserTree::fill(QTreeWidgetItem* parent, TOracleDataSet* ds,
                        const QList<QPair<QString, QString>>& variables, const QString& field,
                        const std::function<int(TOracleDataSet*)>& image) {
  ds->Close();
  ds->ClearVariables();
  for (const auto& v : variables) ds->SetVariable(v.first, v.second);
  ds->Open();
  ds->First();
  // The nodes are made first and handed over at once: one insertion for the whole list.
  QList<QTreeWidgetItem*> nodes;
  const int col = ds->FieldByName(field).Index();
  struct Close {
    TOracleDataSet* ds;
    ~Close() { ds->Close(); }
  } closer{ds};
  try {
    while (!ds->Eof()) {
      auto* n = new QTreeWidgetItem;
      const int img = image(ds);
      n->setText(0, ds->Fields(col).AsString());
      n->setIcon(0, ImageOf(img));
      n->setData(0, Qt::UserRole, img);
      nodes << n;
      ds->Next();
    }
  } catch (...) {
    // The rows read before the error stay.
    parent->addChildren(nodes);
    throw;
  }
  parent->addChildren(nodes);
}

void TBrowserTree::ExpandSelectedNode() {
  QTreeWidgetItem* node = currentItem();
  if (!node) return;
  if (node->text(0) == QLatin1String(kRoot)) {
    BuildTopLevel();
    return;
  }
  const BusyCursor busy;
  qDeleteAll(node->takeChildren());
  TDmBrowser* dm = Dm();
  // The logon may have changed the views since the last switch (the tree is reset before the
  // new logon's privileges are known).
  if (Frame* f = Frame::instance()) dm->SwitchToDbaViews(f->DbaViews());
  const int l = level(node);
  const QString t = textAt(node, 0), x = textAt(node, 1), o = textAt(node, 2);
  auto fixed = [](int img) { return [img](TOracleDataSet*) { return img; }; };
  auto byStatus = [](TOracleDataSet* ds) {
    const TField* status = ds->FindField(QStringLiteral("STATUS"));
    return status && status->AsString() == QLatin1String("INVALID") ? ImgInvalid : ImgValid;
  };
  if (l == 0) {
    if (t == QLatin1String("TABLESPACE") || t == QLatin1String("USER")) {
      try {
        if (t == QLatin1String("TABLESPACE"))
          fill(node, dm->QryTablespace, {}, QStringLiteral("TABLESPACE_NAME"), fixed(ImgTable));
        else
          fill(node, dm->QryUser, {}, QStringLiteral("USERNAME"), fixed(ImgPerson));
      } catch (...) {
        // No access to the list: the node stays empty and closed.
        qDeleteAll(node->takeChildren());
        return;
      }
    } else {
      fill(node, dm->QryOwnerObject, {{"object_type", t}}, QStringLiteral("OWNER"), fixed(ImgPerson));
    }
  } else if (l == 1) {
    if (t == QLatin1String("TABLESPACE")) {
      fill(node, dm->QryDataFile, {{"tablespace_name", x}}, QStringLiteral("FILE_NAME"), fixed(ImgFolder));
    } else {
      std::function<int(TOracleDataSet*)> img = fixed(ImgFolder);
      if (t == QLatin1String("TABLE")) img = fixed(ImgTable);
      else if (CodeObjectTypes.contains(t)) img = byStatus;
      fill(node, dm->QryObject, {{"owner", x}, {"object_type", t}}, QStringLiteral("OBJECT_NAME"), img);
    }
  } else if (l == 2) {
    if (t == QLatin1String("TABLE")) {
      for (const char* folder : {"Columns", "Indexes", "Triggers", "Constraints", "Snapshot Logs"})
        addNode(node, QString::fromLatin1(folder), ImgFolder);
    } else if (t == QLatin1String("INDEX")) {
      fill(node, dm->QryIndColumn, {{"owner", x}, {"index_name", o}}, QStringLiteral("COLUMN_NAME"),
           fixed(ImgFolder));
    }
  } else if (l == 3 && t == QLatin1String("TABLE")) {
    const QString f = node->text(0);
    const QList<QPair<QString, QString>> vars{{"owner", x}, {"table_name", o}};
    if (f == QLatin1String("Columns"))
      fill(node, dm->QryColumn, vars, QStringLiteral("COLUMN_NAME"), fixed(ImgFolder));
    else if (f == QLatin1String("Indexes"))
      fill(node, dm->QryIndex, vars, QStringLiteral("INDEX_NAME"), fixed(ImgFolder));
    else if (f == QLatin1String("Triggers"))
      fill(node, dm->QryTrigger, vars, QStringLiteral("TRIGGER_NAME"), byStatus);
    else if (f == QLatin1String("Constraints"))
      fill(node, dm->QryConsType, vars, QStringLiteral("CONSTRAINT_TYPE"), fixed(ImgFolder));
    else if (f == QLatin1String("Snapshot Logs"))
      fill(node, dm->QrySnapLog, vars, QStringLiteral("LOG_TABLE"), fixed(ImgFolder));
  } else if (l == 4 && t == QLatin1String("TABLE") && textAt(node, 3) == QLatin1String("Constraints")) {
    const QString code = ConstraintCode(node->text(0));
    if (!code.isEmpty())
      fill(node, dm->QryConstraint, {{"table_name", o}, {"owner", x}, {"constraint_type", code}},
           QStringLiteral("CONSTRAINT_NAME"), fixed(ImgFolder));
  } else if (l == 5 && t == QLatin1String("TABLE") && textAt(node, 3) == QLatin1String("Constraints")) {
    fill(node, dm->QryConsColumn, {{"owner", x}, {"table_name", o}, {"constraint_name", node->text(0)}},
         QStringLiteral("COLUMN_NAME"), fixed(ImgFolder));
  }
  // The children are all new and have none of their own: expanding the node expands them all.
  node->setExpanded(true);
}

bool TBrowserTree::isTableNode(const QTreeWidgetItem* node) const {
  return node && level(node) == 2 && textAt(node, 0) == QLatin1String("TABLE");
}

void TBrowserTree::MenuTreeViewPopup() {
  QTreeWidgetItem* node = currentItem();
  const bool table = isTableNode(node);
  MenuTableEdit1->setVisible(table);
  MenuExportTableFK->setVisible(table);
  // An editor that is not there yet leaves "Properties" disabled on its objects.
  bool on = true;
  if (node && level(node) == 2) {
    const QString editor = editorOf(textAt(node, 0));
    if (!editor.isEmpty()) on = kit::hasWindow(editor);
  }
  Properties1->setEnabled(on);
}

void TBrowserTree::mousePressEvent(QMouseEvent* e) {
  // The popup acts on the selected node: a right click leaves the selection where it was.
  if (e->button() == Qt::RightButton) {
    e->accept();
    return;
  }
  QTreeWidget::mousePressEvent(e);
}

void TBrowserTree::contextMenuEvent(QContextMenuEvent* e) {
  MenuTreeView->popup(e->globalPos());
  e->accept();
}

void TBrowserTree::Properties1Click() {
  QTreeWidgetItem* node = currentItem();
  if (!node || level(node) != 2) return;
  const QString t = textAt(node, 0), x = textAt(node, 1), o = node->text(0);
  if (t == QLatin1String("TABLE")) {
    std::unique_ptr<TFrmEstrutura> w(new TFrmEstrutura(this));
    w->OpenTable(x, o, QStringLiteral("Table Properties  -> ") + o, true);
    w->exec();
    return;
  }
  const QString editor = editorOf(t);
  if (editor.isEmpty() || !kit::hasWindow(editor)) return;
  const BusyCursor busy;
  kit::openObjectWindow(editor, x, o, t);
}

void TBrowserTree::MenuTableEdit1Click() {
  QTreeWidgetItem* node = currentItem();
  if (!isTableNode(node)) return;
  auto* w = new TFrmTableEdit(nullptr);
  w->OpenTable(textAt(node, 1), node->text(0));
}

void TBrowserTree::MenuExportTableFKClick() {
  QTreeWidgetItem* node = currentItem();
  if (!isTableNode(node)) return;
  std::unique_ptr<TFrmExportConstraint> w(new TFrmExportConstraint(this));
  w->OpenObject(textAt(node, 1).toUpper(), node->text(0).toUpper(), QString());
  w->exec();
}

}  // namespace qm
