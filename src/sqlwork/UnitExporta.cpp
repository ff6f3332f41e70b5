#include "UnitExporta.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

#include "SqlWorkText.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleQuery.h"

namespace qm {

TFrmExporta::TFrmExporta(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TFrmExporta"));
  setWindowTitle(QStringLiteral("Columns"));
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint &
                 ~Qt::WindowContextHelpButtonHint);

  Query = new TOracleQuery(this);
  Query->setObjectName(QStringLiteral("Query"));
  Query->Threaded = true;
  Query->ThreadSynchronized = true;
  connect(Query, &TOracleQuery::OnThreadRecord, this, [this](TOracleQuery*) { onRecord(); });
  connect(Query, &TOracleQuery::OnThreadError, this,
          [this](TOracleQuery*, int, const QString& message) { onError(message); });
  connect(Query, &TOracleQuery::OnThreadFinished, this, [this](TOracleQuery*) { onFinished(); });

  auto* root = new QVBoxLayout(this);
  auto* lists = new QGridLayout;
  lists->addWidget(new QLabel(QStringLiteral("Query Fields"), this), 0, 0);
  lists->addWidget(new QLabel(QStringLiteral("Selected Fields"), this), 0, 2);
  SrcList = new QListWidget(this);
  SrcList->setObjectName(QStringLiteral("SrcList"));
  SrcList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  DstList = new QListWidget(this);
  DstList->setObjectName(QStringLiteral("DstList"));
  DstList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lists->addWidget(SrcList, 1, 0);
  lists->addWidget(DstList, 1, 2);
  auto* mid = new QVBoxLayout;
  auto makeButton = [&](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
  };
  IncludeBtn = makeButton("IncludeBtn", QStringLiteral(">"));
  IncAllBtn = makeButton("IncAllBtn", QStringLiteral(">>"));
  ExcludeBtn = makeButton("ExcludeBtn", QStringLiteral("<"));
  ExAllBtn = makeButton("ExAllBtn", QStringLiteral("<<"));
  mid->addStretch(1);
  for (QPushButton* b : {IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn}) {
    b->setFixedWidth(40);
    mid->addWidget(b);
  }
  mid->addStretch(1);
  lists->addLayout(mid, 1, 1);
  root->addLayout(lists, 1);

  auto* bottom = new QHBoxLayout;
  auto* group = new QGroupBox(QStringLiteral("Delimiter"), this);
  group->setObjectName(QStringLiteral("RgDelimiter"));
  auto* gl = new QHBoxLayout(group);
  RbWith = new QRadioButton(QStringLiteral("With"), group);
  RbWith->setObjectName(QStringLiteral("RbWith"));
  RbWith->setChecked(true);
  RbWithOut = new QRadioButton(QStringLiteral("WithOut"), group);
  RbWithOut->setObjectName(QStringLiteral("RbWithOut"));
  gl->addWidget(RbWith);
  gl->addWidget(RbWithOut);
  bottom->addWidget(group);
  bottom->addWidget(new QLabel(QStringLiteral("Saving:"), this));
  EditCount = new QLineEdit(this);
  EditCount->setObjectName(QStringLiteral("EditCount"));
  EditCount->setReadOnly(true);
  EditCount->setFixedWidth(90);
  bottom->addWidget(EditCount);
  bottom->addStretch(1);
  BtnOk = makeButton("BtnOk", QStringLiteral("Ok"));
  BtnCancel = makeButton("BtnCancel", QStringLiteral("Cancel"));
  BtnCancel->setEnabled(false);
  BtnClose = makeButton("BtnClose", QStringLiteral("&Close"));
  bottom->addWidget(BtnOk);
  bottom->addWidget(BtnCancel);
  bottom->addWidget(BtnClose);
  root->addLayout(bottom);

  auto wire = [this](QPushButton* b, void (TFrmExporta::*handler)()) {
    connect(b, &QPushButton::clicked, this, [this, handler] { guard(this, [&] { (this->*handler)(); }); });
  };
  wire(IncludeBtn, &TFrmExporta::IncludeBtnClick);
  wire(IncAllBtn, &TFrmExporta::IncAllBtnClick);
  wire(ExcludeBtn, &TFrmExporta::ExcludeBtnClick);
  wire(ExAllBtn, &TFrmExporta::ExAllBtnClick);
  wire(BtnOk, &TFrmExporta::BtnOkClick);
  wire(BtnCancel, &TFrmExporta::BtnCancelClick);
  connect(BtnClose, &QPushButton::clicked, this, [this] {
    if (!running_) accept();
  });
  connect(SrcList, &QListWidget::itemDoubleClicked, this, [this] { SrcListDblClick(); });
  setButtons();
  resize(460, 360);
}

TFrmExporta::~TFrmExporta() {
  // Never leave a worker writing into a dialog that is gone.
  if (Query->ThreadRunning()) Query->BreakThread();
}

void TFrmExporta::AddField(const QString& name, int index) {
  auto* item = new QListWidgetItem(name);
  item->setData(Qt::UserRole, index);
  SrcList->addItem(item);
  setButtons();
}

void TFrmExporta::append(QListWidget* to, QListWidget* from, int row) {
  QListWidgetItem* item = from->takeItem(row);
  to->addItem(item);
  if (to == SrcList && sorted_) SrcList->sortItems();
}

void TFrmExporta::moveSelected(QListWidget* from, QListWidget* to) {
  int first = -1;
  for (int i = 0; i < from->count(); ++i)
    if (from->item(i)->isSelected()) { first = i; break; }
  for (int i = from->count() - 1; i >= 0; --i)
    if (from->item(i)->isSelected()) {
      from->item(i)->setSelected(false);
      append(to, from, i);
    }
  for (int i = 0; i < to->count(); ++i) to->item(i)->setSelected(false);
  from->setFocus();
  if (from->count() > 0) {
    const int pick = first < 0 ? 0 : qMin(first, from->count() - 1);
    from->setCurrentRow(pick);
    from->item(pick)->setSelected(true);
  }
  setButtons();
}

void TFrmExporta::moveAll(QListWidget* from, QListWidget* to) {
  while (from->count() > 0) append(to, from, 0);
  for (int i = 0; i < to->count(); ++i) to->item(i)->setSelected(false);
  from->setCurrentRow(-1);
  setButtons();
}

void TFrmExporta::setButtons() {
  const bool busy = running_;
  IncludeBtn->setEnabled(!busy && SrcList->count() > 0);
  IncAllBtn->setEnabled(!busy && SrcList->count() > 0);
  ExcludeBtn->setEnabled(!busy && DstList->count() > 0);
  ExAllBtn->setEnabled(!busy && DstList->count() > 0);
}

void TFrmExporta::IncludeBtnClick() { moveSelected(SrcList, DstList); }
void TFrmExporta::IncAllBtnClick() { moveAll(SrcList, DstList); }
void TFrmExporta::ExcludeBtnClick() { moveSelected(DstList, SrcList); }
void TFrmExporta::ExAllBtnClick() { moveAll(DstList, SrcList); }

void TFrmExporta::SrcListDblClick() {
  sorted_ = true;
  SrcList->sortItems();
}

void TFrmExporta::BtnOkClick() {
  if (running_) return;
  separator_ = RbWith->isChecked() ? QStringLiteral(";") : QString();
  counter_ = 1;
  written_ = 0;
  writeFailed_ = false;
  const QString name = Dialogs::saveFile(this, QStringLiteral("Export"));
  if (name.isEmpty()) return;
  auto file = std::make_unique<QFile>(name);
  if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error((QStringLiteral("Cannot create \"") + name + QStringLiteral("\": ") +
                              file->errorString())
                                 .toStdString());
  file_ = std::move(file);
  columns_.clear();
  for (int i = 0; i < DstList->count(); ++i) columns_ << DstList->item(i)->data(Qt::UserRole).toInt();

  for (int i = 0; Query->ThreadRunning() && i < 2000; ++i) QThread::msleep(1);
  running_ = true;
  BtnOk->setEnabled(false);
  BtnClose->setEnabled(false);
  BtnCancel->setEnabled(true);
  setButtons();
  try {
    Query->Execute();
  } catch (...) {
    onFinished();
    throw;
  }
}

void TFrmExporta::onRecord() {
  if (!file_ || writeFailed_) return;
  EditCount->setText(QString::number(counter_));
  EditCount->repaint();
  QStringList values;
  values.reserve(columns_.size());
  for (int c : columns_) values << Query->FieldAsString(c);
  const QByteArray line = (ExportLine(values, separator_) + QStringLiteral("\r\n")).toUtf8();
  if (file_->write(line) != line.size()) {
    // A full disk ends the export; the lines written so far stay.
    writeFailed_ = true;
    // The worker waits for this event to return: stop it from a timer, outside posted-event
    // delivery, where the break can see the worker's last event.
    QTimer::singleShot(1, this, [this] { Query->BreakThread(); });
    return;
  }
  ++written_;
  ++counter_;
}

void TFrmExporta::onError(const QString& message) {
  Dialogs::message(this, message, QApplication::applicationName());
}

void TFrmExporta::onFinished() {
  QString problem;
  if (file_) {
    if (writeFailed_ || !file_->flush()) problem = file_->errorString();
    file_->close();
    file_.reset();
  }
  running_ = false;
  BtnOk->setEnabled(true);
  BtnClose->setEnabled(true);
  BtnCancel->setEnabled(false);
  setButtons();
  if (!problem.isEmpty())
    Dialogs::message(this, QStringLiteral("Cannot write the file: ") + problem,
                     QApplication::applicationName());
  Dialogs::message(this, QString::number(written_) + QStringLiteral(" Records Exported"),
                   QApplication::applicationName());
}

void TFrmExporta::BtnCancelClick() {
  if (running_) Query->BreakThread();
}

void TFrmExporta::closeEvent(QCloseEvent* e) {
  if (running_) e->ignore();
  else QDialog::closeEvent(e);
}

void TFrmExporta::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && running_) return;
  QDialog::keyPressEvent(e);
}

}  // namespace qm
