#include "AdminCommon.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "controls/DataGrid.h"
#include "dbaccess/OracleQuery.h"
#include "shell/ListKit.h"

namespace qm::admin {

TitledModel::TitledModel(TOracleDataSet* ds, const QMap<QString, QString>& titles, QObject* parent)
    : TOracleDataModel(ds, parent), titles_(titles) {}

QVariant TitledModel::headerData(int section, Qt::Orientation o, int role) const {
  QVariant v = TOracleDataModel::headerData(section, o, role);
  if (o == Qt::Horizontal && role == Qt::DisplayRole) {
    const auto it = titles_.find(v.toString());
    if (it != titles_.end()) return *it;
  }
  return v;
}

void keepColumns(DataGrid* grid, TOracleDataSet* ds, const QStringList& fields) {
  QObject::connect(ds, &TOracleDataSet::AfterOpen, grid, [grid, ds, fields] {
    for (int c = 0; c < ds->FieldCount(); ++c)
      grid->setColumnHidden(c, !fields.contains(ds->Fields(c).FieldName()));
  });
}

FieldPanel::FieldPanel(TOracleDataSet* ds, QObject* parent) : QObject(parent), ds_(ds) {
  connectSet();
}

void FieldPanel::connectSet() {
  for (const auto& c : connections_) disconnect(c);
  connections_.clear();
  if (!ds_) return;
  connections_ << connect(ds_, &TOracleDataSet::AfterScroll, this, [this] { show(); })
               << connect(ds_, &TOracleDataSet::AfterClose, this, [this] { show(); })
               << connect(ds_, &TOracleDataSet::AfterOpen, this, [this] { show(); });
}

void FieldPanel::setDataSet(TOracleDataSet* ds) {
  ds_ = ds;
  connectSet();
  show();
}

void FieldPanel::bind(QLineEdit* edit, const QString& field) {
  edits_.push_back({edit, field});
}

void FieldPanel::bind(QPlainTextEdit* memo, const QString& field) {
  memos_.push_back({memo, field});
}

void FieldPanel::show() {
  auto text = [this](const QString& field) {
    if (field.isEmpty() || !ds_ || !ds_->Active() || ds_->IsEmpty() || !ds_->FindField(field))
      return QString();
    return kit::currentText(ds_, field);
  };
  for (const auto& e : edits_)
    if (e.first) {
      e.first->setText(text(e.second));
      e.first->setCursorPosition(0);
    }
  for (const auto& m : memos_)
    if (m.first) m.first->setPlainText(text(m.second));
}

void DropDownCombo::showPopup() {
  if (dropDown) dropDown();
  QComboBox::showPopup();
}

QStringList firstColumn(TOracleQuery* q) {
  QStringList out;
  q->Close();
  q->Execute();
  while (!q->Eof()) {
    out << q->FieldAsString(0);
    q->Next();
  }
  q->Close();
  return out;
}

QLineEdit* fieldEdit(QWidget* parent, const char* name, int minimumChars) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setReadOnly(true);
  e->setMinimumWidth(QFontMetrics(e->font()).averageCharWidth() * minimumChars + 12);
  return e;
}

}  // namespace qm::admin
