#include "ListKit.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "controls/DataGrid.h"
#include "controls/Dialogs.h"
#include "controls/Icons.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/SqlText.h"
#include "CommandRegistry.h"
#include "Frame.h"
#include "UnitDmMain.h"

namespace qm::kit {

Frame& frame() {
  Frame* f = Frame::instance();
  if (!f) throw EDatabaseError(QStringLiteral("Not logged on"));
  return *f;
}

TOracleSession* mainSession() { return frame().MainSession(); }

TOracleDataSet* makeDataSet(QObject* owner, const char* name, const QStringList& lines,
                            bool queryAllRecords) {
  auto* ds = new TOracleDataSet(owner);
  ds->setObjectName(QString::fromLatin1(name));
  ds->setSession(mainSession());
  ds->setSQL(lines);
  ds->ReadBuffer = 25;
  ds->QueryAllRecords = queryAllRecords;
  ds->ReadOnly = true;
  return ds;
}

QString currentText(TOracleDataSet* ds, const QString& field) {
  if (!ds || !ds->Active() || ds->IsEmpty()) return QString();
  return ds->FieldByName(field).AsString();
}

qint64 currentInteger(TOracleDataSet* ds, const QString& field) {
  if (!ds || !ds->Active() || ds->IsEmpty()) return 0;
  return ds->FieldByName(field).AsInteger();
}

void fitColumns(DataGrid* grid) {
  grid->resizeColumnsToContents();
  if (!grid->model()) return;
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    grid->setColumnWidth(c, grid->columnWidth(c) * 11 / 10 + 6);
}

DataGrid* makeGrid(QWidget* parent, const char* name, TOracleDataModel* model, TOracleDataSet* ds) {
  auto* grid = new DataGrid(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->setModel(model);
  model->bindView(grid);
  QObject::connect(ds, &TOracleDataSet::AfterOpen, grid, [grid] { fitColumns(grid); });
  return grid;
}

ListDialogParts buildListDialog(QDialog* dialog, TOracleDataSet* ds, const char* modelName,
                                const char* gridName) {
  ListDialogParts p;
  p.model = new TOracleDataModel(ds, dialog);
  p.model->setObjectName(QString::fromLatin1(modelName));
  p.grid = makeGrid(dialog, gridName, p.model, ds);

  p.close = new QToolButton(dialog);
  p.close->setObjectName(QStringLiteral("BtnClose"));
  p.close->setText(QStringLiteral("Close"));
  QObject::connect(p.close, &QToolButton::clicked, dialog, &QDialog::accept);

  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(p.grid, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(p.close);
  layout->addLayout(row);
  return p;
}

QToolButton* toolButton(QToolBar* bar, const char* name, const QString& caption,
                        const QString& hint) {
  auto* b = new QToolButton(bar);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(caption);
  if (!hint.isEmpty()) b->setToolTip(hint);
  QIcon icon = captionIcon(caption);
  if (icon.isNull()) icon = captionIcon(hint);
  if (!icon.isNull()) b->setIcon(icon);
  b->setIconSize(QSize(16, 16));
  b->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
  b->setAutoRaise(true);
  bar->addWidget(b);
  return b;
}

QToolBar* toolBar(QWidget* parent, const char* name) {
  auto* bar = new QToolBar(parent);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setMovable(false);
  bar->setFloatable(false);
  return bar;
}

TOracleQuery* makeQuery(QObject* owner, const char* name, const QStringList& lines) {
  auto* q = new TOracleQuery(owner);
  q->setObjectName(QString::fromLatin1(name));
  q->setSession(mainSession());
  q->setSQL(lines);
  return q;
}

DataGrid* makeGrid(QWidget* parent, const char* name, TOracleDataSet* ds) {
  QString setName = ds->objectName();
  if (setName.startsWith(QLatin1String("Qry"))) setName = setName.mid(3);
  auto* model = new TOracleDataModel(ds, parent);
  model->setObjectName(QStringLiteral("Ds") + setName);
  return makeGrid(parent, name, model, ds);
}

void printGrid(QTableView* grid, const QString& title) { frame().PrintGrid(grid, title); }

void reopenAt(TOracleDataSet* ds, const QString& field, const QString& value) {
  ds->Close();
  ds->Open();
  if (ds->IsEmpty()) return;
  if (value.isEmpty() || !ds->Locate({field}, {value})) ds->First();
}

QString KillStatement(const QString& sid, const QString& serial) {
  return QStringLiteral("ALTER SYSTEM KILL SESSION ") + QuoteLiteral(sid + QLatin1Char(',') + serial);
}

bool KillSession(QWidget* parent, const QString& title, const QString& sid, const QString& serial) {
  if (!Dialogs::confirm(parent, QStringLiteral("Kill Session?"), title, QMessageBox::Warning))
    return false;
  TOracleQuery* exec = frame().DmMain()->QryExec;
  exec->Close();
  exec->SQL().clear();
  exec->DeleteVariables();
  exec->SQL() << KillStatement(sid, serial);
  exec->Execute();
  exec->Close();
  return true;
}

}  // namespace qm::kit

namespace qm::kit {

bool hasWindow(const QString& id) { return CommandRegistry::instance().has(id); }

void openObjectWindow(const QString& id, const QString& owner, const QString& name,
                      const QString& type) {
  const WindowCommand* command = CommandRegistry::instance().find(id);
  if (!command || !command->create) throw EDatabaseError(QStringLiteral("Window %1 is not available").arg(id));
  if (!command->showsObject) throw EDatabaseError(QStringLiteral("Window %1 cannot show an object").arg(id));
  QWidget* w = command->create(nullptr);
  auto* target = dynamic_cast<ObjectWindow*>(w);
  if (!target) {
    delete w;
    throw EDatabaseError(QStringLiteral("Window %1 cannot show an object").arg(id));
  }
  if (auto* dialog = qobject_cast<QDialog*>(w)) {
    std::unique_ptr<QDialog> owned(dialog);
    target->OpenObject(owner, name, type);
    dialog->exec();
    return;
  }
  frame().AddChildWindow(w);
  target->OpenObject(owner, name, type);
}

}  // namespace qm::kit
