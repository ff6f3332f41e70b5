// The SQL window's object picker: the user and object lists, and the popup of the object box
// that writes a ready-made statement for the picked object or opens the window that shows it.
#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>

#include "UnitSqlDb.h"
#include "browser/BrowserCommon.h"
#include "browser/UnitObjStr.h"
#include "controls/ErrorHandler.h"
#include "controls/SqlEditor.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/SqlText.h"
#include "shell/Frame.h"
#include "shell/ListKit.h"
#include "shell/UnitDmMain.h"

namespace qm {

namespace {

struct PickerItem {
  const char* caption;
  const char* window;  // the window it opens; empty for a statement
  void (TFrmSqlDb::*action)();
};

// The popup's items by object type, in menu order.
QVector<PickerItem> itemsFor(const QString& type) {
  if (type == QLatin1String("TABLE"))
    return {{"Properties", "TFrmEstrutura", &TFrmSqlDb::PickerProperties},
            {"Count", "", &TFrmSqlDb::PickerCount},
            {"Edit Table", "", &TFrmSqlDb::PickerEditTable},
            {"Generate Select", "", &TFrmSqlDb::PickerGenerateSelect},
            {"Generate Create", "", &TFrmSqlDb::PickerGenerateCreate},
            {"Create  Foreign Key", "TFrmConstraintCreateFK", nullptr},
            {"Create Primary Key", "TFrmConstraintPK", nullptr},
            {"Create Index", "TFrmIndexCreate", nullptr},
            {"Modify Table", "TFrmTableModify", nullptr}};
  if (type == QLatin1String("VIEW"))
    return {{"Properties", "TFrmView", nullptr}, {"Select", "", &TFrmSqlDb::PickerSelect}};
  static const std::pair<const char*, const char*> editors[] = {
      {"SNAPSHOT", "TFrmSnapshot"}, {"PROCEDURE", "TFrmProcedure"}, {"PACKAGE", "TFrmPackage"},
      {"PACKAGE BODY", "TFrmPackageBody"}, {"TRIGGER", "TFrmTrigger"}, {"FUNCTION", "TFrmFunction"}};
  for (const auto& e : editors)
    if (type == QLatin1String(e.first)) return {{"Properties", e.second, nullptr}};
  return {};
}

}  // namespace

void TFrmSqlDb::setupPicker() {
  PopupObjeto = new QMenu(CbObjeto);
  PopupObjeto->setObjectName(QStringLiteral("PopupObjeto"));
  auto* user = static_cast<DropCombo*>(CbUsuario);
  auto* object = static_cast<DropCombo*>(CbObjeto);
  user->onDropDown = [this] { CbUsuarioDropDown(); };
  object->onDropDown = [this] { CbObjetoDropDown(); };
  // A right click on the box or its text opens the popup.
  for (QWidget* w : {static_cast<QWidget*>(CbObjeto), static_cast<QWidget*>(CbObjeto->lineEdit())}) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& at) {
      if (!PopupObjeto->actions().isEmpty()) PopupObjeto->popup(w->mapToGlobal(at));
    });
  }
  CbTpObjetoChange();
}

void TFrmSqlDb::CbTpObjetoChange() {
  PopupObjeto->clear();
  const QString type = CbTpObjeto->currentText();
  for (const PickerItem& item : itemsFor(type)) {
    QAction* a = PopupObjeto->addAction(QString::fromLatin1(item.caption));
    const QString window = QString::fromLatin1(item.window);
    // The windows of other parts stay disabled until they are there.
    a->setEnabled(window.isEmpty() || kit::hasWindow(window));
    auto action = item.action;
    connect(a, &QAction::triggered, this, [this, action, window] {
      guard(this, [&] {
        if (action) (this->*action)();
        else PickerOpen(window);
      });
    });
  }
}

QList<QAction*> TFrmSqlDb::ObjectActions() const { return PopupObjeto->actions(); }

void TFrmSqlDb::CbUsuarioDropDown() {
  CbUsuario->setEditText(CbUsuario->currentText().toUpper());
  Frame& f = kit::frame();
  TOracleQuery* q = f.Query();
  q->Close();
  q->DeleteVariables();
  q->SQL().clear();
  q->SQL() << QStringLiteral("select username from ") +
                  (f.DbaViews() ? QStringLiteral(" dba_users ") : QStringLiteral(" all_users "))
           << QStringLiteral(" where username like :username || '%'");
  q->DeclareVariable(QStringLiteral("username"), otString);
  q->SetVariable(QStringLiteral("username"), CbUsuario->currentText());
  QStringList names;
  try {
    q->Execute();
    while (!q->Eof()) {
      names << q->FieldAsString(0);
      q->Next();
    }
  } catch (...) {
    q->Close();
    q->SQL().clear();
    q->DeleteVariables();
    throw;
  }
  q->Close();
  q->SQL().clear();
  q->DeleteVariables();
  static_cast<DropCombo*>(CbUsuario)->setList(names);
}

void TFrmSqlDb::CbObjetoDropDown() {
  CbObjeto->setEditText(CbObjeto->currentText().toUpper());
  CbUsuario->setEditText(CbUsuario->currentText().toUpper());
  TDmMain* dm = kit::frame().DmMain();
  TOracleQuery* q = nullptr;
  if (CbTpObjeto->currentText() == QLatin1String("SNAPSHOT")) {
    q = dm->QrySnapShot;
    q->Close();
  } else {
    q = dm->QryObjeto;
    q->Close();
    q->SetVariable(QStringLiteral("StrObjeto"), CbObjeto->currentText() + QLatin1Char('%'));
    q->SetVariable(QStringLiteral("StrTipo"), CbTpObjeto->currentText());
    q->SetVariable(QStringLiteral("StrUsuario"), CbUsuario->currentText());
  }
  QStringList names;
  q->Execute();
  while (!q->Eof()) {
    names << q->FieldAsString(0);
    q->Next();
  }
  q->Close();
  static_cast<DropCombo*>(CbObjeto)->setList(names);
}

void TFrmSqlDb::runText(const QString& text) {
  QueryMemo->setText(text);
  ExecBtnClick();
}

void TFrmSqlDb::PickerProperties() {
  CbObjeto->setEditText(CbObjeto->currentText().toUpper());
  PickerOpen(QStringLiteral("TFrmEstrutura"));
}

void TFrmSqlDb::PickerCount() {
  runText(QStringLiteral("SELECT COUNT(*) FROM ") + CbUsuario->currentText() + QLatin1Char('.') +
          CbObjeto->currentText());
}

void TFrmSqlDb::PickerEditTable() {
  runText(QStringLiteral("SELECT A.*, A.ROWID FROM ") + CbUsuario->currentText() + QLatin1Char('.') +
          CbObjeto->currentText() + QStringLiteral(" A"));
}

void TFrmSqlDb::PickerSelect() {
  runText(QStringLiteral("SELECT * FROM ") + CbUsuario->currentText() + QLatin1Char('.') + CbObjeto->currentText());
}

void TFrmSqlDb::PickerGenerateSelect() {
  const QString u = CbUsuario->currentText(), o = CbObjeto->currentText();
  QryResult->Close();
  QryResult->SQL().clear();
  QryResult->DeleteVariables();
  QryResult->DeclareVariable(QStringLiteral("owner"), otString);
  QryResult->DeclareVariable(QStringLiteral("table_name"), otString);
  QryResult->setSQL(QStringList{" select column_name ", " from all_tab_columns ", " where owner = :owner ",
                                " and table_name = :table_name ", " order by column_name "});
  QryResult->SetVariable(QStringLiteral("owner"), u);
  QryResult->SetVariable(QStringLiteral("table_name"), o);
  QryResult->Open();
  if (QryResult->IsEmpty()) return;
  QStringList lines{QStringLiteral(" SELECT ")};
  QryResult->FetchAll();
  for (int r = 0; r < QryResult->RecordCount(); ++r)
    lines << QStringLiteral("   ") + QuoteName(QryResult->RowText(r, 0)) + QLatin1Char(',');
  QryResult->Close();
  QryResult->DeleteVariables();
  lines.last().chop(1);
  lines << QStringLiteral(" FROM ") << QStringLiteral("   ") + u + QLatin1Char('.') + o;
  QueryMemo->setLines(lines);
}

void TFrmSqlDb::PickerGenerateCreate() {
  const QStringList lines = BuildCreateTableScript(QryResult, CbUsuario->currentText(), CbObjeto->currentText());
  if (!lines.isEmpty()) QueryMemo->setLines(lines);
}

void TFrmSqlDb::PickerOpen(const QString& windowId) {
  if (!kit::hasWindow(windowId)) return;
  const BusyCursor busy;
  kit::openObjectWindow(windowId, CbUsuario->currentText(), CbObjeto->currentText(), CbTpObjeto->currentText());
}

}  // namespace qm
