#include "UnitAbout.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

TFrmAbout::TFrmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmAbout"));
  setWindowTitle(QStringLiteral("About"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  auto* name = new QLabel(QStringLiteral("<h2>Quillmark</h2>"), this);
  name->setObjectName(QStringLiteral("LblProduct"));
  auto* text = new QLabel(QStringLiteral("Version %1\n\nA workbench for Oracle 7 and 8 databases.")
                              .arg(QStringLiteral(QUILLMARK_VERSION)),
                          this);
  text->setObjectName(QStringLiteral("LblVersion"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(name);
  layout->addWidget(text);
  layout->addWidget(buttons);
}

}  // namespace qm
