#include "UnitLink.h"

#include <QCloseEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "AdminText.h"
#include "UnitDbLinkCreate.h"
#include "controls/DataGrid.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleError.h"
#include "dbaccess/OracleNavigator.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"
#include "shell/Frame.h"
#include "shell/ListKit.h"

using namespace qm::kit;

const QStringList TFrmLink::SqlLink = {
    "SELECT owner, db_link, username, host, created FROM ALL_DB_LINKS ORDER BY OWNER, DB_LINK"};

TFrmLink::TFrmLink(QWidget* parent) : TFrmBase(parent) {
  setObjectName(QStringLiteral("FrmLink"));
  setWindowTitle(QStringLiteral("Database Link"));
  resize(900, 420);

  QryLink = makeDataSet(this, "QryLink", SqlLink, true);
  QryExec = makeQuery(this, "QryExec", {});

  auto* bar = toolBar(this);
  BtnCreate = toolButton(bar, "BtnCreate", QStringLiteral("Create DbLink"),
                         QStringLiteral("Create a database link"));
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close"), QStringLiteral("Close"));
  BtnTest = toolButton(bar, "BtnTest", QStringLiteral("Test DbLink"));
  bar->addSeparator();
  NavLink = new TOracleNavigator(bar);
  NavLink->setObjectName(QStringLiteral("NavLink"));
  NavLink->setVisibleButtons({nbPrior, nbNext, nbEnterQBE, nbExecuteQBE, nbRefresh});
  NavLink->setDataSet(QryLink);
  bar->addWidget(NavLink);

  GridLink = makeGrid(this, "GridLink", QryLink);
  GridLink->setContextMenuPolicy(Qt::CustomContextMenu);
  PopupLink = new QMenu(this);
  PopupLink->setObjectName(QStringLiteral("PopupLink"));
  QAction* drop = PopupLink->addAction(QStringLiteral("Drop DBLink"));
  drop->setObjectName(QStringLiteral("MnuDropLink"));
  connect(drop, &QAction::triggered, this, [this] { qm::guard(this, [this] { DropLinkClick(); }); });
  connect(GridLink, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupLink->popup(GridLink->viewport()->mapToGlobal(p)); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(GridLink, 1);

  connect(BtnCreate, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnCreateClick(); }); });
  connect(BtnTest, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnTestClick(); }); });
  connect(BtnClose, &QToolButton::clicked, this, &QWidget::close);
  setFocusProxy(GridLink);
  qm::guard(this, [this] { FormCreate(); });
}

TFrmLink::~TFrmLink() = default;

void TFrmLink::FormCreate() {
  if (frame().DbaViews())
    QryLink->setSQL(qm::ReplaceAll(SqlLink.join(QLatin1Char('\n')), QStringLiteral("all"), QStringLiteral("dba")));
  QryLink->Open();
}

void TFrmLink::BtnCreateClick() {
  std::unique_ptr<TFrmDbLinkCreate> dlg(new TFrmDbLinkCreate(this));
  dlg->exec();
}

void TFrmLink::BtnTestClick() {
  const QString link = currentText(QryLink, QStringLiteral("DB_LINK"));
  QryExec->Close();
  QryExec->DeleteVariables();
  QryExec->SQL().clear();
  QryExec->SQL() << qm::admin::TestLinkStatement(link);
  try {
    QryExec->Execute();
  } catch (const EOracleError& e) {
    QryExec->Close();
    QryExec->SQL().clear();
    qm::Dialogs::message(this, e.Message(), windowTitle());
    return;
  }
  qm::Dialogs::message(this, QStringLiteral("DbLink ") + link + QStringLiteral(" Running Ok!"), windowTitle());
}

void TFrmLink::DropLinkClick() {
  const QString owner = currentText(QryLink, QStringLiteral("OWNER"));
  const QString link = currentText(QryLink, QStringLiteral("DB_LINK"));
  // The drop has no owner-qualified form: it would reach the connected user's own link of
  // the same name instead of the one shown.
  if (owner != QLatin1String("PUBLIC") && owner != mainSession()->LogonUsername().toUpper()) {
    qm::Dialogs::message(this, QStringLiteral("To Drop a non public Dblink connected user must be owner"),
                         windowTitle());
    return;
  }
  if (!qm::Dialogs::confirm(this, QStringLiteral("Drop DBLink ") + owner + QLatin1Char('.') + link,
                            QStringLiteral("Confirm")))
    return;
  struct Reread {
    TFrmLink* w;
    ~Reread() {
      w->QryExec->Close();
      w->QryExec->SQL().clear();
      qm::guard(w, [this] { reopenAt(w->QryLink, QStringLiteral("DB_LINK"), QString()); });
    }
  } reread{this};
  QryExec->Close();
  QryExec->DeleteVariables();
  QryExec->SQL().clear();
  QryExec->SQL() << qm::admin::DropLinkLines(owner, link);
  try {
    QryExec->Execute();
  } catch (const EOracleError& e) {
    qm::Dialogs::message(this, e.Message(), windowTitle());
  }
}

void TFrmLink::closeEvent(QCloseEvent* event) {
  QryLink->Close();
  TFrmBase::closeEvent(event);
}
