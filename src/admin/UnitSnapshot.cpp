#include "UnitSnapshot.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "AdminCommon.h"
#include "UnitSnapCreate.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"

using namespace qm::kit;

const QStringList TFrmSnapshot::SqlSnapshot = {
    "SELECT A.*, decode(B.BROKEN,'N','OK', 'FAIL') broken, B.JOB FROM ALL_SNAPSHOTS A, ALL_REFRESH B "
    "WHERE A.NAME = B.RNAME AND OWNER = :StrUsuario AND NAME = :StrSnap"};

TFrmSnapshot::TFrmSnapshot(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmSnapshot"));
  setWindowTitle(QStringLiteral("Snapshots"));
  resize(820, 520);

  QrySnapshot = makeDataSet(this, "QrySnapshot", SqlSnapshot, false);
  QrySnapshot->DeclareVariable(QStringLiteral("STRUSUARIO"), otString);
  QrySnapshot->DeclareVariable(QStringLiteral("STRSNAP"), otString);

  bar_ = toolBar(this);
  BtnNew = toolButton(bar_, "BtnNew", QStringLiteral("New"));
  BtnClose = toolButton(bar_, "BtnClose", QStringLiteral("Close"), QStringLiteral("Close Window"));

  properties_ = new QWidget(this);
  properties_->setObjectName(QStringLiteral("PanelProperties"));
  auto* g = new QGridLayout(properties_);
  g->setContentsMargins(4, 4, 4, 4);
  LblUsuario = new QLabel(properties_);
  LblUsuario->setObjectName(QStringLiteral("LblUsuario"));
  LblUsuario->hide();
  LblSnapShot = new QLabel(properties_);
  LblSnapShot->setObjectName(QStringLiteral("LblSnapShot"));
  LblSnapShot->hide();
  EditSnapshot = qm::admin::fieldEdit(properties_, "EditSnapshot", 24);
  EditTable = qm::admin::fieldEdit(properties_, "EditTable", 24);
  EditStart = qm::admin::fieldEdit(properties_, "EditStart", 18);
  EditNext = qm::admin::fieldEdit(properties_, "EditNext", 18);
  EditError = qm::admin::fieldEdit(properties_, "EditError", 6);
  EditType = qm::admin::fieldEdit(properties_, "EditType", 9);
  EditBroken = qm::admin::fieldEdit(properties_, "EditBroken", 5);
  EditJob = qm::admin::fieldEdit(properties_, "EditJob", 6);
  auto add = [this, g](const QString& caption, QLineEdit* e, int row, int col) {
    auto* l = new QLabel(caption, properties_);
    l->setBuddy(e);
    g->addWidget(l, row, col);
    g->addWidget(e, row, col + 1);
  };
  add(QStringLiteral("SnapShot:"), EditSnapshot, 0, 0);
  add(QStringLiteral("Table Snap:"), EditTable, 0, 2);
  add(QStringLiteral("Start:"), EditStart, 1, 0);
  add(QStringLiteral("Interval:"), EditNext, 1, 2);
  add(QStringLiteral("Status"), EditError, 0, 4);
  add(QStringLiteral("Type"), EditType, 1, 4);
  add(QStringLiteral("Job Status:"), EditBroken, 0, 6);
  add(QStringLiteral("Job Number:"), EditJob, 1, 6);
  g->setColumnStretch(8, 1);
  MemoQuery = new QPlainTextEdit(this);
  MemoQuery->setObjectName(QStringLiteral("MemoQuery"));
  MemoQuery->setReadOnly(true);

  panel_ = new qm::admin::FieldPanel(QrySnapshot, this);
  panel_->bind(EditSnapshot, QStringLiteral("NAME"));
  panel_->bind(EditTable, QStringLiteral("TABLE_NAME"));
  panel_->bind(EditStart, QStringLiteral("START_WITH"));
  panel_->bind(EditNext, QStringLiteral("NEXT"));
  panel_->bind(EditError, QStringLiteral("ERROR"));
  panel_->bind(EditType, QStringLiteral("TYPE"));
  panel_->bind(EditBroken, QStringLiteral("BROKEN"));
  panel_->bind(EditJob, QStringLiteral("JOB"));
  panel_->bind(MemoQuery, QStringLiteral("QUERY"));

  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(2);
  layout_->addWidget(bar_);
  layout_->addWidget(properties_);
  layout_->addWidget(MemoQuery, 1);

  connect(BtnClose, &QToolButton::clicked, this, &QWidget::close);
  connect(BtnNew, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnNewClick(); }); });
}

TFrmSnapshot::~TFrmSnapshot() = default;

void TFrmSnapshot::OpenObject(const QString& owner, const QString& name, const QString&) {
  LblUsuario->setText(owner);
  LblSnapShot->setText(name);
  setWindowTitle(QStringLiteral("Snapshots - ") + owner + QLatin1Char('.') + name);
  FormActivate();
}

void TFrmSnapshot::FormActivate() {
  QrySnapshot->Close();
  QrySnapshot->ClearVariables();
  QrySnapshot->SetVariable(QStringLiteral("STRUSUARIO"), LblUsuario->text());
  QrySnapshot->SetVariable(QStringLiteral("STRSNAP"), LblSnapShot->text());
  QrySnapshot->Open();
}

void TFrmSnapshot::BtnNewClick() {
  std::unique_ptr<TFrmSnapCreate> dlg(new TFrmSnapCreate(this));
  dlg->CbOwner->setEditText(LblUsuario->text());
  dlg->exec();
}

void TFrmSnapshot::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  // Every later activation of the window reads again.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    connect(sub, &QMdiSubWindow::aboutToActivate, this,
            [this] { qm::guard(this, [this] { FormActivate(); }); });
  qm::guard(this, [this] { FormActivate(); });
}

void TFrmSnapshot::closeEvent(QCloseEvent* event) {
  QrySnapshot->Close();
  QWidget::closeEvent(event);
}
