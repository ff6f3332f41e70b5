#include "UnitReport.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QSaveFile>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "ReportDesigner.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OracleDataSet.h"
#include "shell/Frame.h"
#include "shell/ListKit.h"

namespace qm {

namespace {

class ClickLabel : public QLabel {
public:
  using QLabel::QLabel;
  std::function<void()> clicked;

protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && clicked) clicked();
  }
};

QToolButton* panelButton(QWidget* parent, QLayout* layout, const char* name, const QString& caption,
                         const QString& hint = QString()) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(caption);
  if (!hint.isEmpty()) b->setToolTip(hint);
  layout->addWidget(b);
  return b;
}

QToolButton* toggle(QWidget* parent, const char* name, const QString& caption, const QString& hint, bool checkable) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(caption);
  b->setToolTip(hint);
  b->setCheckable(checkable);
  b->setAutoRaise(true);
  return b;
}

}  // namespace

TFrmReport::TFrmReport(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TFrmReport"));
  setWindowTitle(QStringLiteral("Report"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);

  QryReportX = kit::makeDataSet(this, "QryReportX", {}, false);
  DsReport = new TOracleDataModel(QryReportX, this);
  DsReport->setObjectName(QStringLiteral("DsReport"));

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  QRDesigner = new report::TReportDesigner(this);
  QRDesigner->setDataSet(QryReportX);
  QRDesigner->ActNew->setVisible(false);

  BtnSql = toggle(this, "BtnSql", QStringLiteral("Sql"), QStringLiteral("Change Sql"), true);
  BtnCreateReport = toggle(this, "BtnCreateReport", QStringLiteral("List Report"), QStringLiteral("Create a List Report"), true);
  BtnFields = toggle(this, "BtnFields", QStringLiteral("Fields"), QStringLiteral("Show Fields"), false);
  QRDesigner->ToolBar->addWidget(BtnSql);
  ActCreateReport = QRDesigner->ToolBar->addWidget(BtnCreateReport);
  QRDesigner->ToolBar->addWidget(BtnFields);

  // The statement panel, in front of the designer while "Change Sql" is down.
  PanelSql = new QWidget(QRDesigner);
  PanelSql->setObjectName(QStringLiteral("PanelSql"));
  auto* sqlLayout = new QVBoxLayout(PanelSql);
  sqlLayout->setContentsMargins(4, 4, 4, 4);
  auto* sqlBar = new QHBoxLayout;
  BtnSqlOk = panelButton(PanelSql, sqlBar, "BtnSqlOk", QStringLiteral("Ok"), QStringLiteral("Confirm Changes"));
  BtnSqlCancel = panelButton(PanelSql, sqlBar, "BtnSqlCancel", QStringLiteral("Cancel"), QStringLiteral("Cancel  and hide Sql"));
  sqlBar->addStretch(1);
  auto* x = new ClickLabel(QStringLiteral("X"), PanelSql);
  x->setObjectName(QStringLiteral("LbCloseSql"));
  x->setCursor(Qt::PointingHandCursor);
  x->clicked = [this] { guard(this, [this] { BtnSqlCancelClick(); }); };
  LbCloseSql = x;
  sqlBar->addWidget(x);
  sqlLayout->addLayout(sqlBar);
  MemoSql = new SqlEditor(PanelSql);
  MemoSql->setObjectName(QStringLiteral("MemoSql"));
  if (Frame* f = Frame::instance()) f->LoadKey(MemoSql);
  sqlLayout->addWidget(MemoSql, 1);
  PanelSql->setMinimumHeight(200);
  PanelSql->hide();

  // The list-report panel.
  PanelFields = new QWidget(QRDesigner);
  PanelFields->setObjectName(QStringLiteral("PanelFields"));
  auto* fieldLayout = new QHBoxLayout(PanelFields);
  fieldLayout->setContentsMargins(4, 4, 4, 4);
  lbFields = new QListWidget(PanelFields);
  lbFields->setObjectName(QStringLiteral("lbFields"));
  fieldLayout->addWidget(lbFields, 1);
  auto* fieldButtons = new QVBoxLayout;
  BtnFieldsOk = panelButton(PanelFields, fieldButtons, "BtnFieldsOk", QStringLiteral("Ok"));
  BtnFieldsCancel = panelButton(PanelFields, fieldButtons, "BtnFieldsCancel", QStringLiteral("Cancel"));
  BtnCheckAll = panelButton(PanelFields, fieldButtons, "BtnCheckAll", QStringLiteral("Check All"));
  BtnUnCheckAll = panelButton(PanelFields, fieldButtons, "BtnUnCheckAll", QStringLiteral("UnCheck All"));
  BtnTitleFont = panelButton(PanelFields, fieldButtons, "BtnTitleFont", QStringLiteral("Title Font"), QStringLiteral("Font of the Titles"));
  BtnDataFont = panelButton(PanelFields, fieldButtons, "BtnDataFont", QStringLiteral("Data Font"), QStringLiteral("Font of the Data"));
  for (QToolButton* b : {BtnFieldsOk, BtnFieldsCancel, BtnCheckAll, BtnUnCheckAll, BtnTitleFont, BtnDataFont})
    b->setToolButtonStyle(Qt::ToolButtonTextOnly), b->setMinimumWidth(90);
  fieldButtons->addStretch(1);
  fieldLayout->addLayout(fieldButtons);
  PanelFields->setMinimumHeight(180);
  PanelFields->hide();

  QRDesigner->AddPanel(PanelSql);
  QRDesigner->AddPanel(PanelFields);
  root->addWidget(QRDesigner, 1);

  TitleFont = QFont(QStringLiteral("Arial"));
  TitleFont.setPixelSize(13);
  TitleFont.setBold(true);
  DataFont = QFont(QStringLiteral("Arial"));
  DataFont.setPixelSize(12);

  auto on = [this](QToolButton* b, void (TFrmReport::*handler)()) {
    connect(b, &QToolButton::clicked, this, [this, handler] { guard(this, [&] { (this->*handler)(); }); });
  };
  connect(BtnSql, &QToolButton::toggled, this, [this](bool down) { guard(this, [&] { BtnSqlClick(down); }); });
  connect(BtnCreateReport, &QToolButton::toggled, this,
          [this](bool down) { guard(this, [&] { BtnCreateReportClick(down); }); });
  on(BtnFields, &TFrmReport::BtnFieldsClick);
  on(BtnSqlOk, &TFrmReport::BtnSqlOkClick);
  on(BtnSqlCancel, &TFrmReport::BtnSqlCancelClick);
  on(BtnFieldsOk, &TFrmReport::BtnFieldsOkClick);
  on(BtnFieldsCancel, &TFrmReport::BtnFieldsCancelClick);
  connect(BtnCheckAll, &QToolButton::clicked, this, [this] { CheckAll(true); });
  connect(BtnUnCheckAll, &QToolButton::clicked, this, [this] { CheckAll(false); });
  connect(BtnTitleFont, &QToolButton::clicked, this, [this] { Dialogs::chooseFont(this, TitleFont); });
  connect(BtnDataFont, &QToolButton::clicked, this, [this] { Dialogs::chooseFont(this, DataFont); });
  connect(QRDesigner, &report::TReportDesigner::Saved, this, [this](const QString& f) { ReportSaved(f); });
  connect(QRDesigner, &report::TReportDesigner::Opened, this,
          [this](const QString& f, const QString& s) { guard(this, [&] { ReportOpened(f, s); }); });
  resize(1100, 760);
}

TFrmReport::~TFrmReport() = default;

void TFrmReport::OpenStatement(const QString& statement) {
  QryReportX->Close();
  QryReportX->DeleteVariables();
  QryReportX->setSQL(statement);
  QryReportX->Open();
  QRDesigner->RefreshFields();
  MemoSql->setText(statement);
}

void TFrmReport::BtnSqlClick(bool down) {
  if (down) {
    MemoSql->setText(QryReportX->SQL().join(QLatin1Char('\n')));
    PanelSql->show();
    PanelSql->raise();
    MemoSql->setFocus();
  } else {
    PanelSql->hide();
  }
}

void TFrmReport::BtnSqlOkClick() {
  // Every result set of the window takes the new text (here there is one).
  for (TOracleDataSet* ds : {QryReportX}) {
    ds->Close();
    ds->setSQL(MemoSql->text());
    ds->Open();
  }
  QRDesigner->RefreshFields();
  BtnSql->setChecked(false);
}

void TFrmReport::BtnSqlCancelClick() { BtnSql->setChecked(false); }

void TFrmReport::BtnCreateReportClick(bool down) {
  if (!down) {
    PanelFields->hide();
    return;
  }
  lbFields->clear();
  if (QryReportX->Active())
    for (int i = 0; i < QryReportX->FieldCount(); ++i) {
      auto* item = new QListWidgetItem(QryReportX->Fields(i).FieldName(), lbFields);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
  PanelFields->show();
  PanelFields->raise();
}

QStringList TFrmReport::CheckedFields() const {
  QStringList out;
  for (int i = 0; i < lbFields->count(); ++i)
    if (lbFields->item(i)->checkState() == Qt::Checked) out << lbFields->item(i)->text();
  return out;
}

void TFrmReport::CheckAll(bool on) {
  for (int i = 0; i < lbFields->count(); ++i) lbFields->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TFrmReport::BtnFieldsOkClick() {
  const QStringList fields = CheckedFields();
  if (!fields.isEmpty()) {
    report::DataSetData data(QryReportX);
    report::makeListReport(QRDesigner->CurrentReport(), fields, QStringLiteral("Report 1"), TitleFont, DataFont, &data);
    QRDesigner->ReportChanged();
  }
  BtnCreateReport->setChecked(false);
}

void TFrmReport::BtnFieldsCancelClick() { BtnCreateReport->setChecked(false); }

void TFrmReport::BtnFieldsClick() {
  QRDesigner->RefreshFields();
  QRDesigner->ShowFields();
}

void TFrmReport::ReportSaved(const QString& fileName) {
  // The statement the report really uses, beside the file just written.
  const QString side = fileName + QStringLiteral(".sql");
  QSaveFile f(side);
  bool ok = f.open(QIODevice::WriteOnly);
  if (ok) {
    f.write(QryReportX->SQL().join(QLatin1Char('\n')).toUtf8());
    ok = f.commit();
  }
  if (!ok) showErrorMessage(this, QStringLiteral("Cannot write %1: %2").arg(side, f.errorString()));
}

void TFrmReport::ReportOpened(const QString&, const QString& statement) {
  QryReportX->Close();
  QryReportX->DeleteVariables();
  QryReportX->setSQL(statement);
  MemoSql->setText(statement);
  if (!statement.trimmed().isEmpty()) QryReportX->Open();
  QRDesigner->RefreshFields();
}

}  // namespace qm
