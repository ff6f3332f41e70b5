#include "UnitUser.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "AdminCommon.h"
#include "AdminText.h"
#include "controls/DataGrid.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleNavigator.h"
#include "dbaccess/OracleQuery.h"
#include "shell/ListKit.h"

using namespace qm::kit;
using qm::admin::firstColumn;

const QStringList TFrmUser::SqlUser = {"SELECT", "  USERNAME,", "  DEFAULT_TABLESPACE,",
                                       "  TEMPORARY_TABLESPACE,", "  CREATED,", "  PROFILE,",
                                       "  PASSWORD", "FROM", " DBA_USERS", "ORDER BY", "  USERNAME"};
const QStringList TFrmUser::SqlDireitoUser = {
    "SELECT PRIVILEGE FROM DBA_SYS_PRIVS WHERE GRANTEE = :GRANTEE  UNION all",
    "SELECT GRANTED_ROLE PRIVILEGE FROM DBA_ROLE_PRIVS WHERE GRANTEE = :GRANTEE ORDER BY 1"};
const QStringList TFrmUser::SqlRole = {"SELECT ROLE NAME FROM DBA_ROLES ORDER BY 1"};
const QStringList TFrmUser::SqlDireito = {"SELECT NAME FROM SYSTEM_PRIVILEGE_MAP order by 1"};

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

QComboBox* picker(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setMinimumContentsLength(18);
  return c;
}

}  // namespace

TFrmUser::TFrmUser(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmUser"));
  setWindowTitle(QStringLiteral("User Manager"));
  resize(980, 620);

  QryUser = makeDataSet(this, "QryUser", SqlUser, true);
  QryDireitoUser = makeQuery(this, "QryDireitoUser", SqlDireitoUser);
  QryDireitoUser->DeclareVariable(QStringLiteral("GRANTEE"), otString);
  QryRole = makeQuery(this, "QryRole", SqlRole);
  QryDireito = makeQuery(this, "QryDireito", SqlDireito);
  QryExec = makeQuery(this, "QryExec", {});

  // Top panel: the user's fields, the buttons, the two privilege lists.
  auto* top = new QWidget(this);
  top->setObjectName(QStringLiteral("PanelTop"));
  auto* fields = new QGridLayout;
  auto label = [top](const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, top);
    l->setBuddy(buddy);
    return l;
  };
  EditUser = new QLineEdit(top);
  EditUser->setObjectName(QStringLiteral("EditUser"));
  CbDefaultTablespace = picker(top, "CbDefaultTablespace");
  CbTemporaryTableSpace = picker(top, "CbTemporaryTableSpace");
  EditPassWord = new QLineEdit(top);
  EditPassWord->setObjectName(QStringLiteral("EditPassWord"));
  EditPassWord->setEchoMode(QLineEdit::Password);
  EditPassWord2 = new QLineEdit(top);
  EditPassWord2->setObjectName(QStringLiteral("EditPassWord2"));
  EditPassWord2->setEchoMode(QLineEdit::Password);
  CbProfile = picker(top, "CbProfile");
  CbProfile->setEditText(QStringLiteral("DEFAULT"));
  fields->addWidget(label(QStringLiteral("User:"), EditUser), 0, 0);
  fields->addWidget(EditUser, 0, 1);
  fields->addWidget(label(QStringLiteral("Defaut TableSpace:"), CbDefaultTablespace), 1, 0);
  fields->addWidget(CbDefaultTablespace, 1, 1);
  fields->addWidget(label(QStringLiteral("Temporary TableSpace:"), CbTemporaryTableSpace), 2, 0);
  fields->addWidget(CbTemporaryTableSpace, 2, 1);
  fields->addWidget(label(QStringLiteral("PassWord:"), EditPassWord), 3, 0);
  fields->addWidget(EditPassWord, 3, 1);
  fields->addWidget(label(QStringLiteral("Confirm:"), EditPassWord2), 4, 0);
  fields->addWidget(EditPassWord2, 4, 1);
  fields->addWidget(label(QStringLiteral("Profile"), CbProfile), 5, 0);
  fields->addWidget(CbProfile, 5, 1);
  fields->setRowStretch(6, 1);

  auto* buttons = new QVBoxLayout;
  BtnNewUser = button(top, "BtnNewUser", QStringLiteral("New User"));
  BtnRefresh = button(top, "BtnRefresh", QStringLiteral("Refresh"));
  BtnApply = button(top, "BtnApply", QStringLiteral("Apply"));
  BtnApply->setEnabled(false);
  BtnGrant = button(top, "BtnGrant", QStringLiteral("Grant"));
  BtnRevoke = button(top, "BtnRevoke", QStringLiteral("Revoke"));
  BtnDrop = button(top, "BtnDrop", QStringLiteral("Drop"));
  BtnClose = button(top, "BtnClose", QStringLiteral("Close"));
  for (QPushButton* b : {BtnNewUser, BtnRefresh, BtnApply, BtnGrant, BtnRevoke, BtnDrop, BtnClose})
    buttons->addWidget(b);
  buttons->addStretch(1);

  LbDireito = new QListWidget(top);
  LbDireito->setObjectName(QStringLiteral("LbDireito"));
  LbDireito->setSortingEnabled(true);
  LbDireito->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // One line of text each: the list need not lay out every entry to know its height.
  LbDireito->setUniformItemSizes(true);
  auto* rights = new QVBoxLayout;
  rights->addWidget(label(QStringLiteral("Granted:"), LbDireito));
  rights->addWidget(LbDireito, 1);

  LbSysPriv = new QListWidget(top);
  LbSysPriv->setObjectName(QStringLiteral("LbSysPriv"));
  LbSysPriv->setSelectionMode(QAbstractItemView::ExtendedSelection);
  LbSysPriv->setUniformItemSizes(true);
  auto* grantable = new QVBoxLayout;
  auto* sysLabel = label(QStringLiteral("System Privileges"), LbSysPriv);
  sysLabel->setObjectName(QStringLiteral("LblSysPriv"));
  grantable->addWidget(sysLabel);
  grantable->addWidget(LbSysPriv, 1);
  auto* type = new QGroupBox(QStringLiteral("Privilege Type"), top);
  type->setObjectName(QStringLiteral("RgPrivilegeType"));
  RbRoles = new QRadioButton(QStringLiteral("Roles"), type);
  RbRoles->setObjectName(QStringLiteral("RbRoles"));
  RbSysPrivs = new QRadioButton(QStringLiteral("System Privileges"), type);
  RbSysPrivs->setObjectName(QStringLiteral("RbSysPrivs"));
  RbRoles->setChecked(true);
  auto* typeRow = new QHBoxLayout(type);
  typeRow->addWidget(RbRoles);
  typeRow->addWidget(RbSysPrivs);
  grantable->addWidget(type);

  auto* topRow = new QHBoxLayout(top);
  topRow->addLayout(fields, 3);
  topRow->addLayout(buttons, 0);
  topRow->addLayout(rights, 2);
  topRow->addLayout(grantable, 3);

  auto* bar = toolBar(this, "ToolBar");
  NavUser = new TOracleNavigator(bar);
  NavUser->setObjectName(QStringLiteral("NavUser"));
  NavUser->setVisibleButtons({nbPrior, nbNext, nbEnterQBE, nbExecuteQBE, nbRefresh});
  NavUser->setDataSet(QryUser);
  bar->addWidget(NavUser);

  DBGridUser = makeGrid(this, "DBGridUser", QryUser);
  DsUser = qobject_cast<TOracleDataModel*>(DBGridUser->model());
  // Columns fitted to the first rows, not to every user of a large database.
  DBGridUser->horizontalHeader()->setResizeContentsPrecision(100);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(top, 0);
  layout->addWidget(bar);
  layout->addWidget(DBGridUser, 1);

  auto on = [this](auto* sender, auto signal, auto handler) {
    connect(sender, signal, this, [this, handler] { qm::guard(this, [this, handler] { (this->*handler)(); }); });
  };
  on(BtnNewUser, &QPushButton::clicked, &TFrmUser::BtnNewUserClick);
  on(BtnRefresh, &QPushButton::clicked, &TFrmUser::BtnRefreshClick);
  on(BtnApply, &QPushButton::clicked, &TFrmUser::BtnApplyClick);
  on(BtnGrant, &QPushButton::clicked, &TFrmUser::BtnGrantClick);
  on(BtnRevoke, &QPushButton::clicked, &TFrmUser::BtnRevokeClick);
  on(BtnDrop, &QPushButton::clicked, &TFrmUser::BtnDropClick);
  connect(BtnClose, &QPushButton::clicked, this, &QWidget::close);
  on(LbDireito, &QListWidget::itemDoubleClicked, &TFrmUser::LoadPrivileges);
  on(RbRoles, &QRadioButton::clicked, &TFrmUser::PrivilegeTypeClick);
  on(RbSysPrivs, &QRadioButton::clicked, &TFrmUser::PrivilegeTypeClick);
  connect(QryUser, &TOracleDataSet::AfterScroll, this,
          [this] { qm::guard(this, [this] { QryUserAfterScroll(); }); });

  // The name is typed in capitals.
  connect(EditUser, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int pos = EditUser->cursorPosition();
    EditUser->setText(t.toUpper());
    EditUser->setCursorPosition(pos);
  });
  for (QComboBox* c : {CbDefaultTablespace, CbTemporaryTableSpace, CbProfile})
    connect(c, &QComboBox::currentTextChanged, this, [this] { editing(); });
  connect(EditPassWord2, &QLineEdit::textChanged, this, [this] { editing(); });
  connect(EditPassWord, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (loading_ || t.isEmpty()) return;
    BtnApply->setEnabled(true);
    passwordChanged_ = true;
  });

  qm::guard(this, [this] { FormCreate(); });
}

TFrmUser::~TFrmUser() = default;

void TFrmUser::editing() {
  if (!loading_) BtnApply->setEnabled(true);
}

void TFrmUser::FormCreate() {
  QryUser->Open();
  FillPickers();
  newUser_ = false;
  passwordChanged_ = false;
  LbSysPriv->clear();
  LbSysPriv->addItems(firstColumn(QryRole));
}

void TFrmUser::FillPickers() {
  loading_ = true;
  struct Done {
    bool& f;
    ~Done() { f = false; }
  } done{loading_};
  // The boxes keep the texts they show while their lists are refilled.
  const QString def = CbDefaultTablespace->currentText();
  const QString temp = CbTemporaryTableSpace->currentText();
  const QString profile = CbProfile->currentText();
  QryExec->DeleteVariables();
  QryExec->SQL().clear();
  QryExec->SQL() << QStringLiteral("SELECT TABLESPACE_NAME FROM DBA_TABLESPACES");
  const QStringList spaces = firstColumn(QryExec);
  CbDefaultTablespace->clear();
  CbTemporaryTableSpace->clear();
  CbDefaultTablespace->addItems(spaces);
  CbTemporaryTableSpace->addItems(spaces);
  QryExec->SQL().clear();
  QryExec->SQL() << QStringLiteral("SELECT DISTINCT(PROFILE) PROFILE FROM DBA_PROFILES");
  const QStringList profiles = firstColumn(QryExec);
  CbProfile->clear();
  CbProfile->addItems(profiles);
  CbDefaultTablespace->setEditText(def);
  CbTemporaryTableSpace->setEditText(temp);
  CbProfile->setEditText(profile);
}

void TFrmUser::QryUserAfterScroll() {
  {
    loading_ = true;
    struct Done {
      bool& f;
      ~Done() { f = false; }
    } done{loading_};
    EditUser->setText(currentText(QryUser, QStringLiteral("USERNAME")));
    CbDefaultTablespace->setEditText(currentText(QryUser, QStringLiteral("DEFAULT_TABLESPACE")));
    CbTemporaryTableSpace->setEditText(currentText(QryUser, QStringLiteral("TEMPORARY_TABLESPACE")));
    CbProfile->setEditText(currentText(QryUser, QStringLiteral("PROFILE")));
    // Another user's fields: no password typed for the previous one may be applied to it.
    EditPassWord->clear();
    EditPassWord2->clear();
    passwordChanged_ = false;
    newUser_ = false;
  }
  LoadPrivileges();
}

void TFrmUser::LoadPrivileges() {
  QryDireitoUser->Close();
  QryDireitoUser->ClearVariables();
  QryDireitoUser->SetVariable(QStringLiteral("GRANTEE"), EditUser->text());
  const QStringList rights = firstColumn(QryDireitoUser);
  LbDireito->clear();
  LbDireito->addItems(rights);
}

void TFrmUser::PrivilegeTypeClick() {
  LbSysPriv->clear();
  LbSysPriv->addItems(firstColumn(RbSysPrivs->isChecked() ? QryDireito : QryRole));
}

void TFrmUser::BtnNewUserClick() {
  loading_ = true;
  EditUser->clear();
  EditPassWord->clear();
  EditPassWord2->clear();
  CbDefaultTablespace->setEditText(QString());
  CbTemporaryTableSpace->setEditText(QString());
  loading_ = false;
  passwordChanged_ = false;
  LbDireito->clear();
  newUser_ = true;
  BtnApply->setEnabled(true);
  EditUser->setFocus();
}

void TFrmUser::exec(const QString& statement) {
  QryExec->Close();
  QryExec->DeleteVariables();
  QryExec->SQL().clear();
  QryExec->SQL() << statement;
  QryExec->Execute();
}

void TFrmUser::BtnApplyClick() {
  const QString password = EditPassWord->text();
  if (password != EditPassWord2->text()) {
    qm::Dialogs::message(this, QStringLiteral("The PassWord And Confirmation PassWord Must Be Equal"),
                         windowTitle());
    return;
  }
  qm::admin::UserChange change;
  change.user = EditUser->text();
  change.newUser = newUser_;
  change.passwordChanged = passwordChanged_;
  change.password = password;
  change.defaultTablespace = CbDefaultTablespace->currentText();
  change.temporaryTablespace = CbTemporaryTableSpace->currentText();
  change.profile = CbProfile->currentText();
  if (change.newUser || change.passwordChanged) {
    const QString problem = qm::admin::PasswordProblem(password);
    if (!problem.isEmpty()) {
      qm::Dialogs::message(this, problem, windowTitle());
      return;
    }
  }
  const QStringList statements = qm::admin::UserStatements(change);
  const bool identifies = change.newUser || change.passwordChanged;
  const bool created = change.newUser;
  for (int i = 0; i < statements.size(); ++i) {
    try {
      exec(statements[i]);
    } catch (const EOracleError& e) {
      // The server's message only: the statement may hold the password.
      QryExec->Close();
      QryExec->SQL().clear();
      qm::Dialogs::message(this, e.Message(), windowTitle());
      return;
    }
    if (i == 0 && identifies) {
      QryExec->SQL().clear();
      newUser_ = false;
      passwordChanged_ = false;
    }
  }
  QryExec->Close();
  BtnApply->setEnabled(false);
  if (created) reopenAt(QryUser, QStringLiteral("USERNAME"), change.user);
}

void TFrmUser::BtnGrantClick() {
  QryExec->Close();
  QryExec->DeleteVariables();
  const QString user = EditUser->text();
  QStringList failures;
  for (int row = 0; row < LbSysPriv->count(); ++row) {
    QListWidgetItem* item = LbSysPriv->item(row);
    if (!item->isSelected()) continue;
    try {
      exec(qm::admin::GrantStatement(item->text(), user));
      LbDireito->addItem(item->text());
    } catch (const EOracleError& e) {
      failures << item->text() + QStringLiteral(": ") + e.Message();
    }
  }
  QryExec->Close();
  LoadPrivileges();
  if (!failures.isEmpty())
    qm::Dialogs::message(this, QStringLiteral("Not granted to ") + user + QStringLiteral(":\n\n") +
                                   failures.join(QLatin1Char('\n')),
                         windowTitle());
}

void TFrmUser::BtnRevokeClick() {
  QryExec->Close();
  QryExec->DeleteVariables();
  const QString user = EditUser->text();
  QStringList selected;
  for (int row = 0; row < LbDireito->count(); ++row)
    if (LbDireito->item(row)->isSelected()) selected << LbDireito->item(row)->text();
  QString failure;
  for (const QString& item : selected) {
    try {
      exec(qm::admin::RevokeStatement(item, user));
    } catch (const EOracleError& e) {
      failure = e.Message();
      break;
    }
  }
  QryExec->Close();
  // What was revoked before an error is gone all the same: show the list as it now stands.
  LoadPrivileges();
  if (!failure.isEmpty()) qm::Dialogs::message(this, failure, windowTitle());
}

void TFrmUser::BtnDropClick() {
  const QString user = currentText(QryUser, QStringLiteral("USERNAME"));
  const QString statement = qm::admin::DropUserStatement(user);
  if (!qm::Dialogs::confirm(this,
                            QStringLiteral("All Objects Associates With This User Will Deleted, Continue?") +
                                QStringLiteral("\n\n") + statement,
                            QStringLiteral("Confirm"), QMessageBox::Warning))
    return;
  try {
    exec(statement);
  } catch (const EOracleError& e) {
    qm::Dialogs::message(this, e.Message(), windowTitle());
  }
  QryExec->Close();
  QryUser->Close();
  QryUser->Open();
}

void TFrmUser::BtnRefreshClick() {
  BusyCursor busy;
  FillPickers();
  QryUser->Close();
  QryUser->Open();
}

void TFrmUser::closeEvent(QCloseEvent* event) {
  QryUser->Close();
  QWidget::closeEvent(event);
}
