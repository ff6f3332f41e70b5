#include "UnitObjectFind.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "BrowserCommon.h"
#include "controls/DataGrid.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "shell/Frame.h"
#include "shell/ListKit.h"

namespace qm {

using namespace kit;

const QStringList TFrmObjectFind::SqlFindObject = {
    "select owner, object_type,substr(object_name,1,30) object_name,status from all_objects where "
    "object_name like :object_name order by owner, object_type, object_name"};
const QStringList TFrmObjectFind::SqlFindText = {
    "select owner,name, type, line,text from all_source where upper(text) like :text and ( owner "
    "= :owner or :owner is null) and ( type = :type or :type is null) and ( owner not in "
    "(:SYS1,:SYSTEM1) or :sys1 is null) order by owner, type, name"};
const QStringList TFrmObjectFind::SqlOwner = {"select username from all_users order by username"};

namespace {

QString editorOf(const QString& type) {
  if (type == QLatin1String("PROCEDURE")) return QStringLiteral("TFrmProcedureMdi");
  if (type == QLatin1String("PACKAGE")) return QStringLiteral("TFrmPackageMdi");
  if (type == QLatin1String("PACKAGE BODY")) return QStringLiteral("TFrmPackageBodyMdi");
  if (type == QLatin1String("FUNCTION")) return QStringLiteral("TFrmFunctionMDI");
  return QString();
}

}  // namespace

TFrmObjectFind::TFrmObjectFind(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmObjectFind"));
  setWindowTitle(QStringLiteral("Find Object"));
  resize(900, 560);
  QryFindObject = makeDataSet(this, "QryFindObject", SqlFindObject, false);
  QryFindObject->DeclareVariable(QStringLiteral("object_name"), otString);
  QryFindText = makeDataSet(this, "QryFindText", SqlFindText, false);
  for (const char* v : {"text", "owner", "type", "SYS1", "SYSTEM1"})
    QryFindText->DeclareVariable(QString::fromLatin1(v), otString);
  QryOwner = makeDataSet(this, "QryOwner", SqlOwner, true);
  DsFindObject = new TOracleDataModel(QryFindObject, this);
  DsFindObject->setObjectName(QStringLiteral("DsFindObject"));
  DsFindText = new TOracleDataModel(QryFindText, this);
  DsFindText->setObjectName(QStringLiteral("DsFindText"));

  auto* textBox = new QGroupBox(QStringLiteral("Find text on PlSql Objects:"), this);
  CbType = new QComboBox(textBox);
  CbType->setObjectName(QStringLiteral("CbType"));
  CbType->setEditable(true);
  CbType->addItems({"ALL", "PROCEDURE", "FUNCTION", "PACKAGE", "PACKAGE BODY"});
  CbType->setCurrentText(QStringLiteral("ALL"));
  CbOwner = new DropCombo(textBox, "CbOwner");
  CbOwner->setToolTip(QStringLiteral("Double Click to Refresh List"));
  CbOwner->setEditText(QStringLiteral("ALL"));
  ObjectText = new QLineEdit(textBox);
  ObjectText->setObjectName(QStringLiteral("ObjectText"));
  ObjectText->setToolTip(QStringLiteral("Only for Procedures, Packages and Functions"));
  CbSYS = new QCheckBox(QStringLiteral("Without SYS and SYSTEM Objects"), textBox);
  CbSYS->setObjectName(QStringLiteral("CbSYS"));
  CbSYS->setChecked(true);
  auto mk = [](QWidget* p, const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), p);
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  BtnFindText = mk(textBox, "BtnFindText", "Find Text");
  BtnWarning = mk(textBox, "BtnWarning", "Warning");
  BtnEdit = mk(textBox, "BtnEdit", "Edit");
  BtnEdit->setEnabled(false);
  auto* tl = new QGridLayout(textBox);
  tl->addWidget(new QLabel(QStringLiteral("Object Type"), textBox), 0, 0);
  tl->addWidget(CbType, 0, 1);
  tl->addWidget(new QLabel(QStringLiteral("Object Owner"), textBox), 0, 2);
  tl->addWidget(CbOwner, 0, 3);
  tl->addWidget(new QLabel(QStringLiteral("Text"), textBox), 1, 0);
  tl->addWidget(ObjectText, 1, 1, 1, 3);
  tl->addWidget(CbSYS, 2, 0, 1, 2);
  auto* tb = new QHBoxLayout;
  tb->addStretch(1);
  tb->addWidget(BtnFindText);
  tb->addWidget(BtnWarning);
  tb->addWidget(BtnEdit);
  tl->addLayout(tb, 2, 2, 1, 2);
  tl->setColumnStretch(1, 1);
  tl->setColumnStretch(3, 1);

  auto* objBox = new QGroupBox(QStringLiteral("Find Object"), this);
  ObjectName = new QLineEdit(objBox);
  ObjectName->setObjectName(QStringLiteral("ObjectName"));
  BtnFindObject = mk(objBox, "BtnFindObject", "Find Object");
  auto* ol = new QGridLayout(objBox);
  ol->addWidget(new QLabel(QStringLiteral("Object Name"), objBox), 0, 0);
  ol->addWidget(ObjectName, 1, 0);
  ol->addWidget(BtnFindObject, 2, 0, Qt::AlignRight);
  ol->setRowStretch(3, 1);

  GridObj = new DataGrid(this);
  GridObj->setObjectName(QStringLiteral("GridObj"));
  NavObj = new TOracleNavigator(this);
  NavObj->setObjectName(QStringLiteral("NavObj"));
  NavObj->setVisibleButtons({nbPrior, nbNext, nbCancel, nbEnterQBE, nbExecuteQBE, nbRefresh});
  showSet(QryFindObject, DsFindObject);

  auto* top = new QHBoxLayout;
  top->addWidget(textBox, 3);
  top->addWidget(objBox, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(top);
  layout->addWidget(NavObj, 0, Qt::AlignLeft);
  layout->addWidget(GridObj, 1);

  CbOwner->onDoubleClick = [this] { FillOwners(); };
  connect(BtnFindObject, &QPushButton::clicked, this, [this] { guard(this, [this] { BtnFindObjectClick(); }); });
  connect(ObjectName, &QLineEdit::returnPressed, this, [this] { guard(this, [this] { BtnFindObjectClick(); }); });
  connect(BtnFindText, &QPushButton::clicked, this, [this] { guard(this, [this] { BtnFindTextClick(); }); });
  connect(BtnWarning, &QPushButton::clicked, this, [this] { guard(this, [this] { BtnWarningClick(); }); });
  connect(BtnEdit, &QPushButton::clicked, this, [this] { guard(this, [this] { BtnEditClick(); }); });
  connect(QryFindText, &TOracleDataSet::AfterScroll, this, [this] { QryFindTextAfterScroll(); });
  connect(QryFindText, &TOracleDataSet::AfterOpen, this, [this] {
    QryFindTextAfterScroll();
    fitColumns(GridObj);
    const std::pair<const char*, int> widths[] = {{"OWNER", 140}, {"TYPE", 80}, {"LINE", 40}, {"NAME", 140}};
    for (const auto& w : widths) {
      const int c = GridObj->columnOf(QString::fromLatin1(w.first));
      if (c >= 0) GridObj->setColumnWidth(c, w.second);
    }
  });
  connect(QryFindObject, &TOracleDataSet::AfterOpen, this, [this] { fitColumns(GridObj); });

  guard(this, [this] { FormCreate(); });
}

TFrmObjectFind::~TFrmObjectFind() = default;

void TFrmObjectFind::FormCreate() {
  if (frame().DbaViews()) {
    QryFindObject->setSQL(QStringList{ReplaceAll(SqlFindObject.join(QLatin1Char('\n')),
                                                 QStringLiteral("ALL_OBJECTS"), QStringLiteral("DBA_OBJECTS"))});
    QryFindText->setSQL(QStringList{ReplaceAll(SqlFindText.join(QLatin1Char('\n')),
                                               QStringLiteral("ALL_SOURCE"), QStringLiteral("DBA_SOURCE"))});
  }
  FillOwners();
}

void TFrmObjectFind::FillOwners() {
  QStringList owners{QStringLiteral("ALL")};
  owners << readColumn(QryOwner, {}, QStringLiteral("USERNAME"));
  CbOwner->setList(owners);
}

void TFrmObjectFind::showSet(TOracleDataSet* ds, TOracleDataModel* model) {
  if (GridObj->model() != model) {
    GridObj->setModel(model);
    model->bindView(GridObj);
  }
  NavObj->setDataSet(ds);
}

void TFrmObjectFind::BtnFindObjectClick() {
  BtnEdit->setEnabled(false);
  ObjectName->setText(ObjectName->text().toUpper());
  showSet(QryFindObject, DsFindObject);
  const BusyCursor busy;
  QryFindObject->Close();
  QryFindObject->ClearVariables();
  QryFindObject->SetVariable(QStringLiteral("object_name"), ObjectName->text() + QLatin1Char('%'));
  QryFindObject->Open();
  QryFindObject->First();
}

void TFrmObjectFind::BtnFindTextClick() {
  showSet(QryFindText, DsFindText);
  // Edit opens the stored program editors: without them it stays off.
  BtnEdit->setEnabled(hasWindow(QStringLiteral("TFrmProcedureMdi")) || hasWindow(QStringLiteral("TFrmPackageMdi")) ||
                      hasWindow(QStringLiteral("TFrmPackageBodyMdi")) || hasWindow(QStringLiteral("TFrmFunctionMDI")));
  const BusyCursor busy;
  QryFindText->Close();
  QryFindText->ClearVariables();
  QryFindText->SetVariable(QStringLiteral("text"), QLatin1Char('%') + ObjectText->text().toUpper() + QLatin1Char('%'));
  if (CbOwner->currentText() != QLatin1String("ALL"))
    QryFindText->SetVariable(QStringLiteral("owner"), CbOwner->currentText());
  if (CbSYS->isChecked()) {
    QryFindText->SetVariable(QStringLiteral("SYS1"), QStringLiteral("SYS"));
    QryFindText->SetVariable(QStringLiteral("SYSTEM1"), QStringLiteral("SYSTEM"));
  }
  if (CbType->currentText() != QLatin1String("ALL"))
    QryFindText->SetVariable(QStringLiteral("type"), CbType->currentText());
  QryFindText->Open();
  QryFindText->First();
}

void TFrmObjectFind::BtnWarningClick() {
  Dialogs::message(this,
                   QStringLiteral("Warning") + QLatin1Char('\n') +
                       QStringLiteral("If Database has many procedures, functions or packages, this query can be slow!!!"),
                   QStringLiteral("Quillmark"));
}

void TFrmObjectFind::QryFindTextAfterScroll() {
  if (!QryFindText->Active() || QryFindText->IsEmpty()) return;
  editType_ = currentText(QryFindText, QStringLiteral("TYPE"));
  editOwner_ = currentText(QryFindText, QStringLiteral("OWNER"));
  editName_ = currentText(QryFindText, QStringLiteral("NAME"));
}

void TFrmObjectFind::BtnEditClick() {
  const QString id = editorOf(editType_);
  if (id.isEmpty() || !hasWindow(id)) return;
  const BusyCursor busy;
  openObjectWindow(id, editOwner_, editName_, editType_);
}

}  // namespace qm
