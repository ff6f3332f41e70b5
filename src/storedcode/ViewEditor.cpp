#include "ViewEditor.h"
#include "controls/Palette.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/ErrorHandler.h"
#include "controls/SqlEditor.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/SqlText.h"
#include "shell/Frame.h"
#include "shell/ListKit.h"

using namespace qm::kit;

namespace qm::storedcode {

QStringList ViewEditor::SqlView(bool dbaViews) {
  return {QStringLiteral("select * from %1 where owner = :owner and view_name = :view_name")
              .arg(dbaViews ? QStringLiteral("dba_views") : QStringLiteral("all_views"))};
}

QStringList ViewEditor::SqlStatus(bool dbaViews) {
  return {QStringLiteral("select status"),
          QStringLiteral("  from ") + (dbaViews ? QStringLiteral("dba_objects") : QStringLiteral("all_objects")),
          QStringLiteral(" where owner = :owner"), QStringLiteral("   and object_name = :object_name "),
          QStringLiteral("   and object_type = 'VIEW'")};
}

QStringList ViewEditor::SqlCompile(const QString& owner, const QString& view) {
  return {QStringLiteral("alter view "), QuoteName(owner) + QLatin1Char('.') + QuoteName(view),
          QStringLiteral(" compile ")};
}

ViewEditor::ViewEditor(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ViewEditor"));
  QryView = makeQuery(this, "QryView", {});
  ToolBar = toolBar(this);
  BtnCompile = toolButton(ToolBar, "BtnCompile", QStringLiteral("Compile"), QStringLiteral("Compile View"));
  BtnClose = toolButton(ToolBar, "BtnClose", QStringLiteral("Close"), QStringLiteral("Close Window"));

  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("PanelHeader"));
  auto* hg = new QGridLayout(header);
  hg->setContentsMargins(8, 4, 8, 4);
  LblUsuario = new QLabel(header);
  LblUsuario->setObjectName(QStringLiteral("LblUsuario"));
  LblView = new QLabel(header);
  LblView->setObjectName(QStringLiteral("LblView"));
  LblStatus = new QLabel(header);
  LblStatus->setObjectName(QStringLiteral("LblStatus"));
  QFont bold = LblUsuario->font();
  bold.setBold(true);
  for (QLabel* l : {LblUsuario, LblView, LblStatus}) l->setFont(bold);
  hg->addWidget(new QLabel(QStringLiteral("Owner:"), header), 0, 0);
  hg->addWidget(LblUsuario, 0, 1);
  hg->addWidget(new QLabel(QStringLiteral("View:"), header), 0, 2);
  hg->addWidget(LblView, 0, 3);
  hg->addWidget(new QLabel(QStringLiteral("Status:"), header), 0, 4);
  hg->addWidget(LblStatus, 0, 5);
  hg->setColumnStretch(1, 1);
  hg->setColumnStretch(3, 2);
  hg->setColumnStretch(5, 1);

  MemoView = new SqlEditor(this);
  MemoView->setObjectName(QStringLiteral("MemoView"));
  MemoView->setCompletionSession([] { return qm::kit::mainSession(); });
  guard(this, [this] { frame().LoadKey(MemoView); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ToolBar);
  layout->addWidget(header);
  layout->addWidget(MemoView, 1);

  connect(BtnCompile, &QToolButton::clicked, this, [this] { guard(this, [this] { BtnCompileClick(); }); });
  connect(BtnClose, &QToolButton::clicked, this, &ViewEditor::closeRequested);
}

void ViewEditor::SetObject(const QString& owner, const QString& view) {
  LblUsuario->setText(owner);
  LblView->setText(view);
}

void ViewEditor::LoadObject() {
  loaded_ = true;
  BusyCursor busy;
  const bool dba = frame().DbaViews();
  QryView->Close();
  QryView->DeleteVariables();
  QryView->SQL() = SqlView(dba);
  QryView->DeclareVariable(QStringLiteral("owner"), otString);
  QryView->DeclareVariable(QStringLiteral("view_name"), otString);
  QryView->SetVariable(QStringLiteral("owner"), LblUsuario->text());
  QryView->SetVariable(QStringLiteral("view_name"), LblView->text());
  QryView->Execute();
  QString text = QryView->Eof() ? QString() : QryView->FieldAsString(QStringLiteral("TEXT"));
  text.remove(QLatin1Char('\r'));
  MemoView->setText(text);
  MemoView->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
  QryView->Close();
  readStatus();
}

void ViewEditor::readStatus() {
  TOracleQuery* q = frame().Query();
  q->Close();
  q->DeleteVariables();
  q->SQL() = SqlStatus(frame().DbaViews());
  q->DeclareVariable(QStringLiteral("owner"), otString);
  q->DeclareVariable(QStringLiteral("object_name"), otString);
  q->SetVariable(QStringLiteral("owner"), LblUsuario->text());
  q->SetVariable(QStringLiteral("object_name"), LblView->text());
  try {
    q->Execute();
    LblStatus->setText(q->Eof() ? QString() : q->FieldAsString(0));
  } catch (...) {
    q->Close();
    q->DeleteVariables();
    throw;
  }
  q->Close();
  q->DeleteVariables();
  QPalette p = LblStatus->palette();
  p.setColor(QPalette::WindowText, themedText(LblStatus->text() == QLatin1String("INVALID") ? QColor(Qt::red) : QColor(Qt::black)));
  LblStatus->setPalette(p);
}

void ViewEditor::BtnCompileClick() {
  TOracleQuery* q = frame().Query();
  {
    BusyCursor busy;
    q->Close();
    q->DeleteVariables();
    q->SQL() = SqlCompile(LblUsuario->text(), LblView->text());
    try {
      q->Execute();
    } catch (...) {
      q->Close();
      q->SQL().clear();
      throw;
    }
    q->Close();
    q->SQL().clear();
  }
  // The label follows the outcome, so a view that compiled no longer reads INVALID.
  readStatus();
}

}  // namespace qm::storedcode
