#include "UnitContraintPK.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "BrowserCommon.h"
#include "DdlText.h"
#include "controls/Dialogs.h"

namespace qm {

TFrmConstraintPK::TFrmConstraintPK(QWidget* parent) : TFrmIndexCreate(parent) {
  setObjectName(QStringLiteral("FrmConstraintPK"));
  setWindowTitle(QStringLiteral("Primary Key"));
  for (QWidget* w : std::initializer_list<QWidget*>{CbTableSpace, LblTableSpace, CbOwner, LblOwner,
                                                    MemoSt, CbUnique})
    w->hide();
  LblName->setText(QStringLiteral("Constraint Name"));
}

void TFrmConstraintPK::BitBtn1Click() {
  const QStringList lines = BuildAddPrimaryKey(CbTableOwner->currentText(), CbTable->currentText(),
                                               EdName->text(), IndexColumns());
  if (runShowingStatement(this, QryExec, lines))
    Dialogs::message(this, QStringLiteral("Primary Key Created!!!"), QStringLiteral("Quillmark"));
  FormActivate();
}

}  // namespace qm
