#include "UnitErroProc.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "shell/ListKit.h"

using namespace qm::kit;

const QStringList TFrmErroProc::SqlErroProc = {
    "SELECT * FROM ALL_ERRORS WHERE OWNER = :StrUsuario AND NAME = :StrProc ORDER BY TYPE, SEQUENCE"};

namespace {
QLineEdit* readOnly(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setReadOnly(true);
  return e;
}
}  // namespace

TFrmErroProc::TFrmErroProc(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmErroProc"));
  setWindowTitle(QStringLiteral("Compilation Errors"));
  setModal(true);
  resize(560, 340);

  QryErroProc = makeDataSet(this, "QryErroProc", SqlErroProc, true);
  QryErroProc->DeclareVariable(QStringLiteral("StrUsuario"), otString);
  QryErroProc->DeclareVariable(QStringLiteral("StrProc"), otString);

  EditUser = readOnly(this, "EditUser");
  EditProcedure = readOnly(this, "EditProcedure");
  EditType = readOnly(this, "EditType");
  EditLine = readOnly(this, "EditLine");
  EditColumn = readOnly(this, "EditColumn");
  MemoText = new QPlainTextEdit(this);
  MemoText->setObjectName(QStringLiteral("MemoText"));
  MemoText->setReadOnly(true);

  NavErros = new TOracleNavigator(this);
  NavErros->setObjectName(QStringLiteral("NavErros"));
  NavErros->setVisibleButtons({nbPrior, nbNext});
  NavErros->setDataSet(QryErroProc);
  BtnClose = new QToolButton(this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  BtnClose->setText(QStringLiteral("Close"));
  connect(BtnClose, &QToolButton::clicked, this, &QDialog::accept);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("User:"), EditUser);
  form->addRow(QStringLiteral("Procedure:"), EditProcedure);
  form->addRow(QStringLiteral("Type:"), EditType);
  auto* place = new QHBoxLayout;
  place->addWidget(EditLine);
  place->addSpacing(12);
  place->addWidget(new QLabel(QStringLiteral("Column"), this));
  place->addWidget(EditColumn);
  form->addRow(QStringLiteral("Line:"), place);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(NavErros);
  bottom->addStretch(1);
  bottom->addWidget(BtnClose);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(MemoText, 1);
  layout->addLayout(bottom);

  connect(QryErroProc, &TOracleDataSet::AfterOpen, this, [this] { showRow(); });
  connect(QryErroProc, &TOracleDataSet::AfterScroll, this, [this] { showRow(); });
  connect(QryErroProc, &TOracleDataSet::AfterClose, this, [this] { showRow(); });
}

TFrmErroProc::~TFrmErroProc() { QryErroProc->disconnect(this); }

void TFrmErroProc::OpenErrors(const QString& owner, const QString& name) {
  QryErroProc->Close();
  QryErroProc->SetVariable(QStringLiteral("StrUsuario"), owner);
  QryErroProc->SetVariable(QStringLiteral("StrProc"), name);
  QryErroProc->Open();
  if (!QryErroProc->IsEmpty()) QryErroProc->First();
}

bool TFrmErroProc::FirstErrorOf(const QString& type, int& line, int& position) {
  if (!QryErroProc->Active()) return false;
  TField* t = QryErroProc->FindField(QStringLiteral("TYPE"));
  TField* l = QryErroProc->FindField(QStringLiteral("LINE"));
  TField* p = QryErroProc->FindField(QStringLiteral("POSITION"));
  if (!t || !l || !p) return false;
  for (int r = 0; r < QryErroProc->RecordCount(); ++r) {
    if (QryErroProc->RowText(r, t->Index()) != type) continue;
    line = QryErroProc->RowValue(r, l->Index()).toInt();
    position = QryErroProc->RowValue(r, p->Index()).toInt();
    return true;
  }
  return false;
}

void TFrmErroProc::showRow() {
  EditUser->setText(currentText(QryErroProc, QStringLiteral("OWNER")));
  EditProcedure->setText(currentText(QryErroProc, QStringLiteral("NAME")));
  EditType->setText(currentText(QryErroProc, QStringLiteral("TYPE")));
  EditLine->setText(currentText(QryErroProc, QStringLiteral("LINE")));
  EditColumn->setText(currentText(QryErroProc, QStringLiteral("POSITION")));
  MemoText->setPlainText(currentText(QryErroProc, QStringLiteral("TEXT")));
}

void TFrmErroProc::done(int result) {
  QryErroProc->Close();
  QDialog::done(result);
}
