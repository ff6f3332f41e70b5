#include "UnitDlgAddDataFile.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "StorageCommon.h"
#include "StorageText.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"

using namespace qm::storage;

TFrmDlgAddDataFile::TFrmDlgAddDataFile(const QString& tablespace, QWidget* parent)
    : TOKBottomDlg(parent), tablespace_(tablespace) {
  setObjectName(QStringLiteral("FrmDlgAddDataFile"));
  setWindowTitle(QStringLiteral("Add Datafile"));
  LblTableSpace = new QLabel(tablespace, Bevel);
  LblTableSpace->setObjectName(QStringLiteral("LblTableSpace"));
  LblTableSpace->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont bold = LblTableSpace->font();
  bold.setBold(true);
  LblTableSpace->setFont(bold);
  EditDataFile = new QLineEdit(Bevel);
  EditDataFile->setObjectName(QStringLiteral("EditDataFile"));
  EditDataFile->setMinimumWidth(320);
  EditTamanho = new QLineEdit(Bevel);
  EditTamanho->setObjectName(QStringLiteral("EditTamanho"));
  CbAutoExtend = new QCheckBox(QStringLiteral("Auto Extend"), Bevel);
  CbAutoExtend->setObjectName(QStringLiteral("CbAutoExtend"));
  EditIncremento = new QLineEdit(Bevel);
  EditIncremento->setObjectName(QStringLiteral("EditIncremento"));

  auto* form = new QFormLayout(Bevel);
  form->addRow(QStringLiteral("TableSpace:"), LblTableSpace);
  form->addRow(QStringLiteral("DataFile:"), EditDataFile);
  form->addRow(QStringLiteral("Size  MB:"), EditTamanho);
  form->addRow(QString(), CbAutoExtend);
  form->addRow(QStringLiteral("Increment  MB:"), EditIncremento);

  disconnect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(OKBtn, &QPushButton::clicked, this, [this] { qm::guard(this, [this] { OKBtnClick(); }); });
  connect(CbAutoExtend, &QCheckBox::clicked, this, [this] { CbAutoExtendClick(); });
  CbAutoExtendClick();
}

void TFrmDlgAddDataFile::CbAutoExtendClick() { EditIncremento->setEnabled(CbAutoExtend->isChecked()); }

void TFrmDlgAddDataFile::OKBtnClick() {
  AddDatafile a;
  a.tablespace = tablespace_;
  a.file = EditDataFile->text();
  a.size = EditTamanho->text();
  a.autoextend = CbAutoExtend->isChecked();
  a.increment = EditIncremento->text();
  QString clause;
  const bool sizeOk = SizeClause(a.size, clause);
  if (!sizeOk || (a.autoextend && !SizeClause(a.increment, clause))) {
    qm::Dialogs::message(this,
                         QStringLiteral("%1 must be a whole number, optionally followed by K or M.")
                             .arg(sizeOk ? QStringLiteral("Increment MB") : QStringLiteral("Size MB")),
                         QStringLiteral("Quillmark"));
    return;
  }
  // Whatever the answer or the outcome, the dialog is done.
  struct Done {
    QDialog* d;
    ~Done() { d->accept(); }
  } done{this};
  RunConfirmed(this, AddDatafileLines(a));
}
