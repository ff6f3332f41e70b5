#include "UnitSnapAll.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "AdminText.h"
#include "UnitSnapCreate.h"
#include "controls/DataGrid.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"

using namespace qm::kit;

const QStringList TFrmSnapAll::SqlSnapAll = {
    "SELECT A.*, decode(B.BROKEN,'N','OK', 'FAIL') broken, B.JOB FROM ALL_SNAPSHOTS A, ALL_REFRESH B "
    "WHERE A.NAME = B.RNAME and NAME LIKE :NAME || '%' and broken like :broken || '%' ORDER BY A.NAME"};

TFrmSnapAll::TFrmSnapAll(QWidget* parent) : TFrmSnapshot(parent) {
  setObjectName(QStringLiteral("FrmSnapAll"));
  setWindowTitle(QStringLiteral("SnapShots"));
  resize(980, 600);

  QrySnapshot->Close();
  QrySnapshot->DeleteVariables();
  QrySnapshot->setSQL(SqlSnapAll);
  QrySnapshot->DeclareVariable(QStringLiteral("NAME"), otString);
  QrySnapshot->DeclareVariable(QStringLiteral("BROKEN"), otString);
  QryExec = makeQuery(this, "QryExec", {});

  bar_->addSeparator();
  auto* nameLabel = new QLabel(QStringLiteral("Filter Name:"), bar_);
  nameLabel->setContentsMargins(4, 0, 4, 0);
  bar_->addWidget(nameLabel);
  EditFilterName = new QLineEdit(bar_);
  EditFilterName->setObjectName(QStringLiteral("EditName"));
  EditFilterName->setMaximumWidth(160);
  nameLabel->setBuddy(EditFilterName);
  bar_->addWidget(EditFilterName);
  auto* jobLabel = new QLabel(QStringLiteral("Filter Job:"), bar_);
  jobLabel->setContentsMargins(8, 0, 4, 0);
  bar_->addWidget(jobLabel);
  CbStatus = new QComboBox(bar_);
  CbStatus->setObjectName(QStringLiteral("CbStatus"));
  CbStatus->setEditable(true);
  CbStatus->setInsertPolicy(QComboBox::NoInsert);
  CbStatus->addItems({QStringLiteral("ALL"), QStringLiteral("OK"), QStringLiteral("FAIL")});
  CbStatus->setCurrentIndex(0);
  jobLabel->setBuddy(CbStatus);
  bar_->addWidget(CbStatus);
  BtnRefresh = toolButton(bar_, "BtnRefresh", QStringLiteral("Refresh"));
  bar_->addSeparator();
  NavSnapshot = new TOracleNavigator(bar_);
  NavSnapshot->setObjectName(QStringLiteral("NavSnapshot"));
  NavSnapshot->setVisibleButtons({nbPrior, nbNext, nbEnterQBE, nbExecuteQBE});
  NavSnapshot->setDataSet(QrySnapshot);
  bar_->addWidget(NavSnapshot);

  GridSnapshot = makeGrid(this, "GridSnapshot", QrySnapshot);
  GridSnapshot->setContextMenuPolicy(Qt::CustomContextMenu);
  PopupSnapshot = new QMenu(this);
  PopupSnapshot->setObjectName(QStringLiteral("PopupSnapshot"));
  auto item = [this](const char* name, const QString& caption, void (TFrmSnapAll::*handler)()) {
    QAction* a = PopupSnapshot->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [this, handler] { qm::guard(this, [this, handler] { (this->*handler)(); }); });
  };
  item("MnuRefreshComplete", QStringLiteral("Refresh Snapshot Complete"), &TFrmSnapAll::RefreshCompleteClick);
  item("MnuRefreshFast", QStringLiteral("Refresh Snapshot Fast"), &TFrmSnapAll::RefreshFastClick);
  item("MnuDropSnapshot", QStringLiteral("Drop Snapshot"), &TFrmSnapAll::DropSnapshotClick);
  connect(GridSnapshot, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupSnapshot->popup(GridSnapshot->viewport()->mapToGlobal(p)); });

  // The grid goes at the foot of the properties, above the query.
  layout_->removeWidget(MemoQuery);
  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(GridSnapshot);
  split->addWidget(MemoQuery);
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 1);
  layout_->addWidget(split, 1);

  connect(BtnRefresh, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnRefreshClick(); }); });
  connect(EditFilterName, &QLineEdit::returnPressed, this, [this] { qm::guard(this, [this] { BtnRefreshClick(); }); });
  connect(CbStatus, &QComboBox::editTextChanged, this, [this] { qm::guard(this, [this] { BtnRefreshClick(); }); });
}

TFrmSnapAll::~TFrmSnapAll() = default;

void TFrmSnapAll::FormActivate() {
  QrySnapshot->Close();
  QrySnapshot->Open();
}

void TFrmSnapAll::BtnRefreshClick() {
  const QString status = CbStatus->currentText();
  QVariant broken;  // ALL and any text naming no item
  if (status == QLatin1String("OK")) broken = QStringLiteral("N");
  else if (status == QLatin1String("FAIL")) broken = QStringLiteral("Y");
  QrySnapshot->Close();
  QrySnapshot->ClearVariables();
  QrySnapshot->SetVariable(QStringLiteral("NAME"), EditFilterName->text());
  QrySnapshot->SetVariable(QStringLiteral("BROKEN"), broken);
  QrySnapshot->Open();
}

QString TFrmSnapAll::currentRef() const {
  return qm::admin::SnapshotRef(currentText(QrySnapshot, QStringLiteral("OWNER")),
                                currentText(QrySnapshot, QStringLiteral("NAME")),
                                mainSession()->LogonUsername());
}

void TFrmSnapAll::refresh(const QString& method) {
  QryExec->Close();
  QryExec->DeleteVariables();
  QryExec->SQL().clear();
  QryExec->SQL() << qm::admin::SnapshotRefreshLine(currentRef(), method);
  QryExec->Execute();
  QryExec->Close();
}

void TFrmSnapAll::RefreshCompleteClick() { refresh(QStringLiteral("C")); }
void TFrmSnapAll::RefreshFastClick() { refresh(QStringLiteral("F")); }

void TFrmSnapAll::DropSnapshotClick() {
  const QString ref = currentRef();
  if (!qm::Dialogs::confirm(this, QStringLiteral("Drop SnapShot ") + ref, QStringLiteral("Confirm")))
    return;
  QryExec->Close();
  QryExec->DeleteVariables();
  QryExec->SQL().clear();
  QryExec->SQL() << qm::admin::SnapshotDropLine(ref);
  QryExec->Execute();
  QryExec->Close();
}

void TFrmSnapAll::BtnNewClick() {
  std::unique_ptr<TFrmSnapCreate> dlg(new TFrmSnapCreate(this));
  dlg->CbOwner->setEditText(currentText(QrySnapshot, QStringLiteral("OWNER")));
  dlg->exec();
}
