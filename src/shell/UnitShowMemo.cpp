#include "UnitShowMemo.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"

namespace qm {

TFrmShowMemo::TFrmShowMemo(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FrmShowMemo"));
  setWindowTitle(QStringLiteral("Show Memo"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  DBMemoCol = new QPlainTextEdit(this);
  DBMemoCol->setObjectName(QStringLiteral("DBMemoCol"));
  DBMemoCol->setReadOnly(true);
  DBMemoCol->setVisible(false);
  layout->addWidget(DBMemoCol);
  resize(520, 360);
}

void TFrmShowMemo::ShowMemo(TOracleDataSet* dataSet, const QString& field) {
  unbind();
  dataSet_ = dataSet;
  field_ = field;
  if (dataSet) {
    links_ << connect(dataSet, &TOracleDataSet::AfterScroll, this, [this] { refresh(); })
           << connect(dataSet, &TOracleDataSet::AfterOpen, this, [this] { refresh(); })
           << connect(dataSet, &TOracleDataSet::AfterClose, this, [this] { refresh(); })
           << connect(dataSet, &TOracleDataSet::rowChanged, this, [this] { refresh(); });
  }
  if (!isVisible()) {
    if (QScreen* s = QGuiApplication::primaryScreen())
      move(s->availableGeometry().center() - rect().center());
    show();
  }
  raise();
  DBMemoCol->setVisible(true);
  refresh();
}

void TFrmShowMemo::refresh() {
  guard(this, [this] {
    QString text;
    if (dataSet_ && dataSet_->Active() && !dataSet_->IsEmpty())
      if (TField* f = dataSet_->FindField(field_)) text = f->AsString();
    DBMemoCol->setPlainText(text);
  });
}

void TFrmShowMemo::unbind() {
  for (const auto& c : links_) disconnect(c);
  links_.clear();
  dataSet_ = nullptr;
  field_.clear();
}

void TFrmShowMemo::closeEvent(QCloseEvent* e) {
  // The window stays for the next use; only the column is let go.
  unbind();
  DBMemoCol->clear();
  e->accept();
}

}  // namespace qm
