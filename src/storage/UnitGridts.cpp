#include "UnitGridts.h"
#include "controls/Palette.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/OracleQuery.h"
#include "shell/ListKit.h"

using namespace qm::kit;
using qm::storage::BlockMapLayout;

const QStringList TFrmGridTs::SqlTableSpace = {"select tablespace_name from dba_tablespaces order by tablespace_name"};
const QStringList TFrmGridTs::SqlUser = {"select username from dba_users order by username"};
const QStringList TFrmGridTs::SqlObject = {
    "select distinct segment_name from dba_extents where owner = :owner and segment_type = :segment_type and "
    "tablespace_name = :tablespace_name and segment_name like :segment_name || '%' order by segment_name"};
const QStringList TFrmGridTs::SqlTs = {
    "select sum(blocks) blocks from dba_data_files where tablespace_name  = :tablespace_name"};
const QStringList TFrmGridTs::SqlTsFree = {
    "select a.* from dba_free_space a where tablespace_name = :tablespace_name order by file_id"};
const QStringList TFrmGridTs::SqlDataFile = {
    "select * from dba_data_files where tablespace_name  = :tablespace_name order by file_id"};
const QStringList TFrmGridTs::SqlExtents = {
    "select * from dba_extents where owner = :owner and segment_name = :segment_name and segment_type = "
    ":segment_type and tablespace_name = :tablespace_name order by segment_name"};

TDropDownCombo::TDropDownCombo(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  lineEdit()->installEventFilter(this);
}

void TDropDownCombo::showPopup() {
  emit DropDown();
  QComboBox::showPopup();
}

bool TDropDownCombo::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lineEdit() && event->type() == QEvent::MouseButtonDblClick) emit DoubleClicked();
  return QComboBox::eventFilter(watched, event);
}

namespace {
TDropDownCombo* combo(QToolBar* bar, const char* name, const QString& label, int width, const QString& hint = {}) {
  auto* l = new QLabel(label, bar);
  l->setContentsMargins(6, 0, 3, 0);
  bar->addWidget(l);
  auto* c = new TDropDownCombo(bar);
  c->setObjectName(QString::fromLatin1(name));
  c->setMinimumWidth(width);
  if (!hint.isEmpty()) c->setToolTip(hint);
  l->setBuddy(c);
  bar->addWidget(c);
  return c;
}

QLabel* legend(QWidget* parent, const char* name, const QString& text, const QColor& colour) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setAlignment(Qt::AlignCenter);
  l->setMinimumWidth(70);
  // The map's own colours (lighter under a dark palette), with text that reads on them.
  const QColor back = qm::themedFill(colour);
  const QColor ink = !qm::darkPalette() || qm::contrastRatio(Qt::white, back) >= 4.5 ? QColor(Qt::white) : QColor(Qt::black);
  l->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; font-weight: bold; padding: 2px 6px; }")
                       .arg(back.name(), ink.name()));
  return l;
}

QString upper(const QString& s) { return s.toUpper(); }
}  // namespace

TFrmGridTs::TFrmGridTs(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmGridTs"));
  setWindowTitle(QStringLiteral("Tablespace Monitor"));
  resize(960, 560);

  QryTableSpace = makeQuery(this, "QryTableSpace", SqlTableSpace);
  QryUser = makeQuery(this, "QryUser", SqlUser);
  QryObject = makeQuery(this, "QryObject", SqlObject);
  QryTs = makeQuery(this, "QryTs", SqlTs);
  QryTsFree = makeQuery(this, "QryTsFree", SqlTsFree);
  QryDataFile = makeQuery(this, "QryDataFile", SqlDataFile);
  QryExtents = makeQuery(this, "QryExtents", SqlExtents);
  for (TOracleQuery* q : {QryTsFree, QryDataFile, QryExtents}) q->ReadBuffer = 500;

  auto* bar = toolBar(this, "ToolBar");
  CbTableSpace = combo(bar, "CbTableSpace", QStringLiteral("TableSpace"), 130);
  CbUser = combo(bar, "CbUser", QStringLiteral("Owner"), 110, QStringLiteral("Choose Owner"));
  CbType = combo(bar, "CbType", QStringLiteral("Type"), 90);
  CbType->addItems({QStringLiteral("TABLE"), QStringLiteral("INDEX"), QStringLiteral("CLUSTER"), QStringLiteral("ROLLBACK")});
  CbType->setEditText(QStringLiteral("TABLE"));
  CbExtent = combo(bar, "CbExtent", QStringLiteral("Object"), 150,
                   QStringLiteral("Double  Click to View Extents this Obejct"));
  auto* scaleLabel = new QLabel(QStringLiteral("Scale:"), bar);
  scaleLabel->setContentsMargins(6, 0, 3, 0);
  bar->addWidget(scaleLabel);
  EditScale = new QLineEdit(QStringLiteral("10"), bar);
  EditScale->setObjectName(QStringLiteral("EditScale"));
  EditScale->setMaximumWidth(50);
  scaleLabel->setBuddy(EditScale);
  bar->addWidget(EditScale);
  auto* zoomLabel = new QLabel(QStringLiteral("Zoom:"), bar);
  zoomLabel->setContentsMargins(6, 0, 3, 0);
  bar->addWidget(zoomLabel);
  EditZoom = new QSpinBox(bar);
  EditZoom->setObjectName(QStringLiteral("EditZoom"));
  EditZoom->setRange(1, 8);
  EditZoom->setToolTip(QStringLiteral("Cell size (Ctrl + wheel on the map)"));
  zoomLabel->setBuddy(EditZoom);
  bar->addWidget(EditZoom);

  auto* buttons = toolBar(this, "ButtonBar");
  BtnExtents = toolButton(buttons, "BtnExtents", QStringLiteral("Show Object Extents"),
                          QStringLiteral("Show Object Extents (Fragmentation)"));
  BtnUsedFree = toolButton(buttons, "BtnUsedFree", QStringLiteral("Tablespace  Blocks Used/Free"),
                           QStringLiteral("Show Only Blocks Used/Free"));
  BtnClose = toolButton(buttons, "BtnClose", QStringLiteral("Close"), QStringLiteral("Close Window"));
  auto* spacer = new QWidget(buttons);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  buttons->addWidget(spacer);
  LblFree = legend(buttons, "LblFree", QStringLiteral("Free"), QColor(0x00, 0x80, 0x00));
  LblUsed = legend(buttons, "LblUsed", QStringLiteral("Used"), QColor(0xFF, 0x00, 0x00));
  LblExtent = legend(buttons, "LblExtent", QStringLiteral("Extent"), QColor(0x00, 0x00, 0xFF));
  for (QLabel* l : {LblFree, LblUsed, LblExtent}) buttons->addWidget(l);

  GridTs = new qm::storage::BlockMapView(this);
  GridTs->setObjectName(QStringLiteral("GridTs"));
  GridTs->setMap(&Map);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(buttons);
  layout->addWidget(GridTs, 1);

  auto guarded = [this](void (TFrmGridTs::*handler)()) {
    return [this, handler] { qm::guard(this, [this, handler] { (this->*handler)(); }); };
  };
  connect(CbTableSpace, &TDropDownCombo::DropDown, this, guarded(&TFrmGridTs::CbTableSpaceDropDown));
  connect(CbUser, &TDropDownCombo::DropDown, this, guarded(&TFrmGridTs::CbUserDropDown));
  connect(CbExtent, &TDropDownCombo::DropDown, this, guarded(&TFrmGridTs::CbExtentDropDown));
  connect(CbExtent, &TDropDownCombo::DoubleClicked, this, guarded(&TFrmGridTs::CbExtentDblClick));
  connect(BtnExtents, &QToolButton::clicked, this, guarded(&TFrmGridTs::BtnExtentsClick));
  connect(BtnUsedFree, &QToolButton::clicked, this, guarded(&TFrmGridTs::BtnUsedFreeClick));
  connect(BtnClose, &QToolButton::clicked, this, guarded(&TFrmGridTs::BtnCloseClick));
  connect(EditZoom, qOverload<int>(&QSpinBox::valueChanged), GridTs, &qm::storage::BlockMapView::setZoom);
  connect(GridTs, &qm::storage::BlockMapView::zoomChanged, EditZoom, &QSpinBox::setValue);
}

TFrmGridTs::~TFrmGridTs() = default;

void TFrmGridTs::fill(TDropDownCombo* box, TOracleQuery* query) {
  query->Close();
  query->Execute();
  const QString typed = box->currentText();
  box->clear();
  QStringList items;
  for (; !query->Eof(); query->Next()) items << query->FieldAsString(0);
  box->addItems(items);
  box->setEditText(typed);
  query->Close();
}

void TFrmGridTs::CbTableSpaceDropDown() { fill(CbTableSpace, QryTableSpace); }

void TFrmGridTs::CbUserDropDown() { fill(CbUser, QryUser); }

void TFrmGridTs::CbExtentDropDown() {
  QryObject->Close();
  QryObject->DeleteVariables();
  for (const char* v : {"SEGMENT_TYPE", "OWNER", "TABLESPACE_NAME", "SEGMENT_NAME"})
    QryObject->DeclareVariable(QString::fromLatin1(v), otString);
  QryObject->SetVariable(QStringLiteral("SEGMENT_TYPE"), CbType->currentText());
  QryObject->SetVariable(QStringLiteral("OWNER"), CbUser->currentText());
  QryObject->SetVariable(QStringLiteral("TABLESPACE_NAME"), CbTableSpace->currentText());
  QryObject->SetVariable(QStringLiteral("SEGMENT_NAME"), upper(CbExtent->currentText()));
  fill(CbExtent, QryObject);
}

void TFrmGridTs::readDataFiles() {
  QryDataFile->Close();
  QryDataFile->DeleteVariables();
  QryDataFile->DeclareVariable(QStringLiteral("TABLESPACE_NAME"), otString);
  QryDataFile->SetVariable(QStringLiteral("TABLESPACE_NAME"), CbTableSpace->currentText());
  QryDataFile->Execute();
  const int id = QryDataFile->FieldIndex(QStringLiteral("FILE_ID"));
  const int blocks = QryDataFile->FieldIndex(QStringLiteral("BLOCKS"));
  std::vector<BlockMapLayout::DataFile> files;
  for (; !QryDataFile->Eof(); QryDataFile->Next())
    files.push_back({QryDataFile->FieldAsInteger(id), QryDataFile->FieldAsInteger(blocks)});
  QryDataFile->Close();
  Map.setFiles(files);
}

bool TFrmGridTs::BuildMap() {
  if (CbTableSpace->currentText().isEmpty()) return false;
  bool ok = false;
  const int scale = EditScale->text().trimmed().toInt(&ok);
  if (!ok || scale < 1) {
    qm::Dialogs::message(this, QStringLiteral("Scale must be a whole number of at least 1."),
                         QStringLiteral("Quillmark"));
    return false;
  }
  BusyCursor busy;
  scale_ = scale;
  QryTs->Close();
  QryTs->DeleteVariables();
  QryTs->DeclareVariable(QStringLiteral("TABLESPACE_NAME"), otString);
  QryTs->SetVariable(QStringLiteral("TABLESPACE_NAME"), CbTableSpace->currentText());
  QryTs->Execute();
  const double blocks = QryTs->Eof() ? 0 : QryTs->FieldAsFloat(QStringLiteral("BLOCKS"));
  QryTs->Close();
  Map.build(blocks, scale);
  GridTs->changed();
  return true;
}

void TFrmGridTs::MarkFree() {
  BusyCursor busy;
  // The datafile offsets are the same for every free extent: read once.
  readDataFiles();
  QryTsFree->Close();
  QryTsFree->DeleteVariables();
  QryTsFree->DeclareVariable(QStringLiteral("TABLESPACE_NAME"), otString);
  QryTsFree->SetVariable(QStringLiteral("TABLESPACE_NAME"), CbTableSpace->currentText());
  QryTsFree->Execute();
  const int file = QryTsFree->FieldIndex(QStringLiteral("FILE_ID"));
  const int block = QryTsFree->FieldIndex(QStringLiteral("BLOCK_ID"));
  const int blocks = QryTsFree->FieldIndex(QStringLiteral("BLOCKS"));
  for (; !QryTsFree->Eof(); QryTsFree->Next())
    Map.mark(QryTsFree->FieldAsInteger(file), QryTsFree->FieldAsFloat(block), QryTsFree->FieldAsFloat(blocks),
             BlockMapLayout::Free);
  QryTsFree->Close();
  GridTs->changed();
}

void TFrmGridTs::MarkExtents() {
  BusyCursor busy;
  QryExtents->Close();
  QryExtents->DeleteVariables();
  for (const char* v : {"SEGMENT_TYPE", "SEGMENT_NAME", "OWNER", "TABLESPACE_NAME"})
    QryExtents->DeclareVariable(QString::fromLatin1(v), otString);
  QryExtents->SetVariable(QStringLiteral("SEGMENT_TYPE"), CbType->currentText());
  // As typed: compared with =, so no wildcard applies.
  QryExtents->SetVariable(QStringLiteral("SEGMENT_NAME"), CbExtent->currentText());
  QryExtents->SetVariable(QStringLiteral("OWNER"), CbUser->currentText());
  QryExtents->SetVariable(QStringLiteral("TABLESPACE_NAME"), CbTableSpace->currentText());
  QryExtents->Execute();
  const int file = QryExtents->FieldIndex(QStringLiteral("FILE_ID"));
  const int block = QryExtents->FieldIndex(QStringLiteral("BLOCK_ID"));
  const int blocks = QryExtents->FieldIndex(QStringLiteral("BLOCKS"));
  for (; !QryExtents->Eof(); QryExtents->Next())
    Map.mark(QryExtents->FieldAsInteger(file), double(QryExtents->FieldAsInteger(block)),
             QryExtents->FieldAsFloat(blocks), BlockMapLayout::Extent);
  QryExtents->Close();
  GridTs->changed();
}

void TFrmGridTs::BtnUsedFreeClick() {
  if (!BuildMap()) return;
  MarkFree();
}

void TFrmGridTs::BtnExtentsClick() {
  if (CbExtent->currentText().trimmed().isEmpty()) {
    qm::Dialogs::message(this,
                         QStringLiteral("You Need Chose a object to view Extents\n You Can Use Sql Filters like %_"),
                         QStringLiteral("Quillmark"));
    return;
  }
  if (!BuildMap()) return;
  MarkFree();
  MarkExtents();
}

void TFrmGridTs::CbExtentDblClick() { BtnExtentsClick(); }

void TFrmGridTs::BtnCloseClick() { close(); }

void TFrmGridTs::closeEvent(QCloseEvent* event) {
  Map.clear();
  GridTs->changed();
  QWidget::closeEvent(event);
}
