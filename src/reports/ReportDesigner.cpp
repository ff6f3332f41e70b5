#include "ReportDesigner.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "ReportFile.h"
#include "ReportPreview.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"

namespace qm::report {

namespace {

constexpr int kMargin = 12;
constexpr int kCaption = 16;
constexpr int kHandle = 7;

QString designText(const Element& e) {
  switch (e.kind) {
    case ElementKind::Label: return e.text;
    case ElementKind::Field: return QLatin1Char('[') + e.field + QLatin1Char(']');
    case ElementKind::System:
      switch (e.system) {
        case SystemData::Date: return QStringLiteral("<Date>");
        case SystemData::Time: return QStringLiteral("<Time>");
        case SystemData::DateTime: return QStringLiteral("<Date and Time>");
        case SystemData::PageNumber: return QStringLiteral("<Page Number>");
        case SystemData::ReportTitle: return QStringLiteral("<Report Title>");
      }
  }
  return QString();
}

const std::pair<SystemData, const char*> kSystemCaptions[] = {
    {SystemData::Date, "Date"}, {SystemData::Time, "Time"}, {SystemData::DateTime, "Date and Time"},
    {SystemData::PageNumber, "Page Number"}, {SystemData::ReportTitle, "Report Title"}};

const BandKind kAllBands[] = {BandKind::Title, BandKind::PageHeader, BandKind::ColumnHeader,
                              BandKind::Detail, BandKind::Summary, BandKind::PageFooter};

}  // namespace

// ---- canvas ----------------------------------------------------------------------------------

TReportCanvas::TReportCanvas(Report& report, QWidget* parent) : QWidget(parent), report_(report) {
  setObjectName(QStringLiteral("Canvas"));
  setMouseTracking(false);
  setAutoFillBackground(false);
}

int TReportCanvas::bandTop(int band) const {
  int y = kMargin;
  for (int i = 0; i < band && i < int(report_.bands.size()); ++i) y += kCaption + report_.bands[i].height;
  return y + kCaption;
}

QRect TReportCanvas::elementRect(int band, int element) const {
  return report_.bands[band].elements[element].rect.translated(kMargin, bandTop(band));
}

TReportCanvas::Selection TReportCanvas::hit(const QPoint& p) const {
  for (int b = 0; b < int(report_.bands.size()); ++b) {
    const int top = bandTop(b);
    const QRect body(kMargin, top - kCaption, report_.page.printableSize().width(), kCaption + report_.bands[b].height);
    if (!body.contains(p)) continue;
    // The front-most element, which is the last drawn.
    for (int e = int(report_.bands[b].elements.size()) - 1; e >= 0; --e)
      if (elementRect(b, e).adjusted(-2, -2, 2, 2).contains(p)) return {b, e};
    return {b, -1};
  }
  return {};
}

void TReportCanvas::select(Selection s) {
  sel_ = s;
  update();
  emit selectionChanged();
}

void TReportCanvas::refresh() {
  if (sel_.band >= int(report_.bands.size())) sel_ = {};
  if (sel_.band >= 0 && sel_.element >= int(report_.bands[sel_.band].elements.size())) sel_.element = -1;
  resize(sizeHint());
  updateGeometry();
  update();
}

QSize TReportCanvas::sizeHint() const {
  return QSize(report_.page.printableSize().width() + 2 * kMargin, bandTop(int(report_.bands.size())) - kCaption + kMargin);
}

void TReportCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0x9E, 0x9E, 0x9E));
  const int width = report_.page.printableSize().width();
  for (int b = 0; b < int(report_.bands.size()); ++b) {
    const Band& band = report_.bands[b];
    const int top = bandTop(b);
    const bool bandSelected = sel_.band == b && sel_.element < 0;
    const QRect caption(kMargin, top - kCaption, width, kCaption);
    p.fillRect(caption, bandSelected ? QColor(0x1E, 0x63, 0xB5) : QColor(0xDD, 0xE3, 0xEA));
    p.setPen(bandSelected ? Qt::white : QColor(0x33, 0x33, 0x33));
    QFont cf = font();
    cf.setPixelSize(11);
    p.setFont(cf);
    p.drawText(caption.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
               bandCaption(band.kind) + QStringLiteral("  (%1 px)").arg(band.height));
    const QRect body(kMargin, top, width, band.height);
    p.fillRect(body, Qt::white);
    for (int e = 0; e < int(band.elements.size()); ++e) {
      const Element& el = band.elements[e];
      const QRect r = elementRect(b, e);
      const bool selected = sel_.band == b && sel_.element == e;
      p.setPen(QPen(selected ? QColor(0x1E, 0x63, 0xB5) : QColor(0xB0, 0xC4, 0xDE), selected ? 2 : 1,
                    selected ? Qt::SolidLine : Qt::DotLine));
      p.drawRect(r.adjusted(0, 0, -1, -1));
      p.setFont(pixelFont(el.font));
      p.setPen(el.kind == ElementKind::Field ? QColor(0x0D, 0x47, 0xA1)
               : el.kind == ElementKind::System ? QColor(0x2E, 0x7D, 0x32)
                                                : QColor(0, 0, 0));
      p.save();
      p.setClipRect(r.intersected(body));
      p.drawText(r.adjusted(2, 0, -2, 0), int(el.alignment | Qt::TextSingleLine), designText(el));
      p.restore();
      if (selected) p.fillRect(QRect(r.right() - kHandle + 1, r.bottom() - kHandle + 1, kHandle, kHandle), QColor(0x1E, 0x63, 0xB5));
    }
    p.setPen(QPen(QColor(0xBB, 0xBB, 0xBB), 1, Qt::DashLine));
    p.drawLine(body.bottomLeft(), body.bottomRight());
  }
  if (report_.bands.empty()) {
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("No bands: open a report or add bands"));
  }
}

void TReportCanvas::mousePressEvent(QMouseEvent* e) {
  const Selection s = hit(e->pos());
  select(s);
  if (s.band >= 0 && s.element >= 0 && e->button() == Qt::LeftButton) {
    dragging_ = true;
    dragFrom_ = e->pos();
    dragStart_ = report_.bands[s.band].elements[s.element].rect;
  }
}

void TReportCanvas::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_ || sel_.band < 0 || sel_.element < 0) return;
  Band& band = report_.bands[sel_.band];
  Element& el = band.elements[sel_.element];
  const QPoint d = e->pos() - dragFrom_;
  const QRect startOnCanvas = dragStart_.translated(kMargin, bandTop(sel_.band));
  const bool resizing = QRect(startOnCanvas.right() - kHandle, startOnCanvas.bottom() - kHandle, kHandle + 2, kHandle + 2)
                            .contains(dragFrom_);
  QRect r = dragStart_;
  if (resizing) {
    r.setWidth(qMax(8, dragStart_.width() + d.x()));
    r.setHeight(qBound(6, dragStart_.height() + d.y(), band.height - r.top()));
  } else {
    r.moveTo(qMax(0, dragStart_.x() + d.x()), qBound(0, dragStart_.y() + d.y(), qMax(0, band.height - r.height())));
  }
  el.rect = r;
  update();
  emit changed();
}

void TReportCanvas::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

// ---- designer --------------------------------------------------------------------------------

TReportDesigner::TReportDesigner(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("QRDesigner"));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  ToolBar = new QToolBar(this);
  ToolBar->setObjectName(QStringLiteral("DesignBar"));
  ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  root->addWidget(ToolBar);

  auto add = [this](const char* name, const QString& text, const QString& hint, auto handler) {
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    connect(a, &QAction::triggered, this, [this, handler] { guard(this, [&] { handler(); }); });
    ToolBar->addAction(a);
    return a;
  };
  ActNew = add("ActNew", QStringLiteral("New"), QStringLiteral("New Report"), [this] { NewClick(); });
  ActOpen = add("ActOpen", QStringLiteral("Open"), QStringLiteral("Open Report"), [this] { OpenClick(); });
  ActSave = add("ActSave", QStringLiteral("Save"), QStringLiteral("Save Report"), [this] { SaveClick(); });
  ToolBar->addSeparator();
  ActPreview = add("ActPreview", QStringLiteral("Preview"), QStringLiteral("Preview Report"), [this] { PreviewClick(); });
  ActOptions = add("ActOptions", QStringLiteral("Options"), QStringLiteral("Page Setup and Report Options"),
                   [this] { OptionsClick(); });
  ToolBar->addSeparator();
  ActAddLabel = add("ActAddLabel", QStringLiteral("Label"), QStringLiteral("Add a Label to the Selected Band"),
                    [this] { AddLabelClick(); });
  ActAddSystem = new QAction(QStringLiteral("System Data"), this);
  ActAddSystem->setObjectName(QStringLiteral("ActAddSystem"));
  ActAddSystem->setToolTip(QStringLiteral("Add Date, Time, Page Number or Title"));
  auto* systemMenu = new QMenu(this);
  for (const auto& s : kSystemCaptions) {
    const SystemData data = s.first;
    connect(systemMenu->addAction(QString::fromLatin1(s.second)), &QAction::triggered, this,
            [this, data] { guard(this, [&] { AddSystem(data); }); });
  }
  ActAddSystem->setMenu(systemMenu);
  ToolBar->addAction(ActAddSystem);
  if (auto* b = qobject_cast<QToolButton*>(ToolBar->widgetForAction(ActAddSystem)))
    b->setPopupMode(QToolButton::InstantPopup);
  ActBands = new QAction(QStringLiteral("Bands"), this);
  ActBands->setObjectName(QStringLiteral("ActBands"));
  ActBands->setToolTip(QStringLiteral("Bands of the Report"));
  auto* bandMenu = new QMenu(this);
  connect(bandMenu, &QMenu::aboutToShow, this, [this, bandMenu] {
    bandMenu->clear();
    for (BandKind k : kAllBands) {
      QAction* a = bandMenu->addAction(bandCaption(k));
      a->setCheckable(true);
      a->setChecked(report_.band(k) != nullptr);
      connect(a, &QAction::toggled, this, [this, k](bool on) { guard(this, [&] { ToggleBand(k, on); }); });
    }
  });
  ActBands->setMenu(bandMenu);
  ToolBar->addAction(ActBands);
  if (auto* b = qobject_cast<QToolButton*>(ToolBar->widgetForAction(ActBands)))
    b->setPopupMode(QToolButton::InstantPopup);
  ActDelete = add("ActDelete", QStringLiteral("Delete"), QStringLiteral("Delete the Selected Element"),
                  [this] { DeleteClick(); });
  ToolBar->addSeparator();

  auto* split = new QSplitter(Qt::Horizontal, this);
  split->setObjectName(QStringLiteral("DesignSplit"));
  root->addWidget(split, 1);

  PanelFieldList = new QWidget(split);
  PanelFieldList->setObjectName(QStringLiteral("PanelFieldList"));
  auto* fl = new QVBoxLayout(PanelFieldList);
  fl->setContentsMargins(4, 4, 4, 4);
  auto* fieldTitle = new QLabel(QStringLiteral("Data Fields (double-click adds)"), PanelFieldList);
  fl->addWidget(fieldTitle);
  FieldList = new QListWidget(PanelFieldList);
  FieldList->setObjectName(QStringLiteral("FieldList"));
  fl->addWidget(FieldList, 1);
  connect(FieldList, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* i) { guard(this, [&] { AddField(i->text()); }); });
  PanelFieldList->hide();

  CanvasArea = new QScrollArea(split);
  CanvasArea->setObjectName(QStringLiteral("CanvasArea"));
  CanvasArea->setBackgroundRole(QPalette::Dark);
  Canvas = new TReportCanvas(report_, CanvasArea);
  CanvasArea->setWidget(Canvas);
  CanvasArea->setWidgetResizable(false);

  PanelProps = new QWidget(split);
  PanelProps->setObjectName(QStringLiteral("PanelProps"));
  auto* pf = new QFormLayout(PanelProps);
  LbKind = new QLabel(PanelProps);
  LbKind->setObjectName(QStringLiteral("LbKind"));
  pf->addRow(QStringLiteral("Selected:"), LbKind);
  EdText = new QLineEdit(PanelProps);
  EdText->setObjectName(QStringLiteral("EdText"));
  pf->addRow(QStringLiteral("Text:"), EdText);
  CbField = new QComboBox(PanelProps);
  CbField->setObjectName(QStringLiteral("CbField"));
  CbField->setEditable(true);
  pf->addRow(QStringLiteral("Field:"), CbField);
  CbSystem = new QComboBox(PanelProps);
  CbSystem->setObjectName(QStringLiteral("CbSystem"));
  for (const auto& s : kSystemCaptions) CbSystem->addItem(QString::fromLatin1(s.second), int(s.first));
  pf->addRow(QStringLiteral("Data:"), CbSystem);
  auto spin = [&](const char* name, int max) {
    auto* s = new QSpinBox(PanelProps);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, max);
    return s;
  };
  EdX = spin("EdX", 4000);
  EdY = spin("EdY", 2000);
  EdWidth = spin("EdWidth", 4000);
  EdHeight = spin("EdHeight", 2000);
  EdBandHeight = spin("EdBandHeight", 2000);
  pf->addRow(QStringLiteral("Left:"), EdX);
  pf->addRow(QStringLiteral("Top:"), EdY);
  pf->addRow(QStringLiteral("Width:"), EdWidth);
  pf->addRow(QStringLiteral("Height:"), EdHeight);
  CbAlign = new QComboBox(PanelProps);
  CbAlign->setObjectName(QStringLiteral("CbAlign"));
  CbAlign->addItem(QStringLiteral("Left"), int(Qt::AlignLeft));
  CbAlign->addItem(QStringLiteral("Center"), int(Qt::AlignHCenter));
  CbAlign->addItem(QStringLiteral("Right"), int(Qt::AlignRight));
  pf->addRow(QStringLiteral("Alignment:"), CbAlign);
  BtnFont = new QToolButton(PanelProps);
  BtnFont->setObjectName(QStringLiteral("BtnFont"));
  BtnFont->setText(QStringLiteral("Font..."));
  pf->addRow(QStringLiteral("Font:"), BtnFont);
  pf->addRow(QStringLiteral("Band height:"), EdBandHeight);
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  split->setStretchFactor(2, 0);

  connect(Canvas, &TReportCanvas::selectionChanged, this, [this] { showProperties(); });
  connect(Canvas, &TReportCanvas::changed, this, [this] { showProperties(); });
  connect(EdText, &QLineEdit::textEdited, this, [this] { propertyEdited(); });
  connect(CbField, &QComboBox::currentTextChanged, this, [this] { propertyEdited(); });
  for (QComboBox* c : {CbSystem, CbAlign})
    connect(c, QOverload<int>::of(&QComboBox::activated), this, [this] { propertyEdited(); });
  for (QSpinBox* s : {EdX, EdY, EdWidth, EdHeight, EdBandHeight})
    connect(s, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { propertyEdited(); });
  connect(BtnFont, &QToolButton::clicked, this, [this] {
    guard(this, [this] {
      Element* e = selected();
      if (!e) return;
      QFont f = e->font;
      if (!Dialogs::chooseFont(this, f)) return;
      e->font = f;
      Canvas->update();
    });
  });

  makeNewReport(report_);
  ReportChanged();
}

void TReportDesigner::AddPanel(QWidget* w) {
  auto* v = static_cast<QVBoxLayout*>(layout());
  v->insertWidget(v->count() - 1, w);
}

void TReportDesigner::SetReport(const Report& report) {
  report_ = report;
  Canvas->select({});
  ReportChanged();
}

void TReportDesigner::ReportChanged() {
  Canvas->refresh();
  showProperties();
}

void TReportDesigner::RefreshFields() {
  FieldList->clear();
  const QString current = CbField->currentText();
  loading_ = true;
  CbField->clear();
  if (ds_ && ds_->Active())
    for (int i = 0; i < ds_->FieldCount(); ++i) {
      FieldList->addItem(ds_->Fields(i).FieldName());
      CbField->addItem(ds_->Fields(i).FieldName());
    }
  CbField->setCurrentText(current);
  loading_ = false;
}

void TReportDesigner::ShowFields() {
  PanelFieldList->show();
  PanelFieldList->raise();
}

Element* TReportDesigner::selected() {
  const auto s = Canvas->selection();
  if (s.band < 0 || s.band >= int(report_.bands.size())) return nullptr;
  Band& b = report_.bands[s.band];
  if (s.element < 0 || s.element >= int(b.elements.size())) return nullptr;
  return &b.elements[s.element];
}

void TReportDesigner::showProperties() {
  loading_ = true;
  const auto s = Canvas->selection();
  Element* e = selected();
  const bool hasBand = s.band >= 0 && s.band < int(report_.bands.size());
  EdBandHeight->setEnabled(hasBand);
  EdBandHeight->setValue(hasBand ? report_.bands[s.band].height : 0);
  for (QWidget* w : {static_cast<QWidget*>(EdX), static_cast<QWidget*>(EdY), static_cast<QWidget*>(EdWidth),
                     static_cast<QWidget*>(EdHeight), static_cast<QWidget*>(CbAlign), static_cast<QWidget*>(BtnFont)})
    w->setEnabled(e != nullptr);
  EdText->setEnabled(e && e->kind == ElementKind::Label);
  CbField->setEnabled(e && e->kind == ElementKind::Field);
  CbSystem->setEnabled(e && e->kind == ElementKind::System);
  if (!e) {
    LbKind->setText(hasBand ? bandCaption(report_.bands[s.band].kind) + QStringLiteral(" band") : QStringLiteral("nothing"));
    EdText->clear();
  } else {
    const QString band = bandCaption(report_.bands[s.band].kind);
    LbKind->setText((e->kind == ElementKind::Label ? QStringLiteral("Label") : e->kind == ElementKind::Field ? QStringLiteral("Field") : QStringLiteral("System data")) +
                    QStringLiteral(" in ") + band);
    EdText->setText(e->kind == ElementKind::Label ? e->text : QString());
    CbField->setCurrentText(e->kind == ElementKind::Field ? e->field : QString());
    CbSystem->setCurrentIndex(CbSystem->findData(int(e->system)));
    EdX->setValue(e->rect.x());
    EdY->setValue(e->rect.y());
    EdWidth->setValue(e->rect.width());
    EdHeight->setValue(e->rect.height());
    CbAlign->setCurrentIndex(e->alignment & Qt::AlignRight ? 2 : e->alignment & Qt::AlignHCenter ? 1 : 0);
  }
  loading_ = false;
}

void TReportDesigner::propertyEdited() {
  if (loading_) return;
  const auto s = Canvas->selection();
  if (s.band >= 0 && s.band < int(report_.bands.size())) report_.bands[s.band].height = EdBandHeight->value();
  if (Element* e = selected()) {
    if (e->kind == ElementKind::Label) e->text = EdText->text();
    if (e->kind == ElementKind::Field) e->field = CbField->currentText();
    if (e->kind == ElementKind::System) e->system = SystemData(CbSystem->currentData().toInt());
    e->rect = QRect(EdX->value(), EdY->value(), EdWidth->value(), EdHeight->value());
    e->alignment = Qt::Alignment(CbAlign->currentData().toInt()) | Qt::AlignVCenter;
  }
  Canvas->refresh();
}

void TReportDesigner::NewClick() {
  report_ = Report();
  makeNewReport(report_);
  fileName_.clear();
  Canvas->select({});
  ReportChanged();
}

void TReportDesigner::OpenClick() {
  const QString file = Dialogs::openFile(this, QStringLiteral("Open Report"), QFileInfo(fileName_).path(),
                                         QStringLiteral("Reports (*.QR2)"));
  if (!file.isEmpty()) OpenFrom(file);
}

bool TReportDesigner::OpenFrom(const QString& fileName) {
  Report r;
  QString statement, error;
  if (!loadReportFile(fileName, r, statement, &error)) {
    showErrorMessage(this, error);
    return false;
  }
  fileName_ = fileName;
  SetReport(r);
  emit Opened(fileName, statement);
  return true;
}

void TReportDesigner::SaveClick() {
  QString file = Dialogs::saveFile(this, QStringLiteral("Save Report"), fileName_, QStringLiteral("Reports (*.QR2)"));
  if (file.isEmpty()) return;
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".QR2");
  SaveTo(file);
}

bool TReportDesigner::SaveTo(const QString& fileName) {
  const QString statement = ds_ ? ds_->SQL().join(QLatin1Char('\n')) : QString();
  QString error;
  if (!saveReportFile(report_, statement, fileName, &error)) {
    showErrorMessage(this, error);
    return false;
  }
  fileName_ = fileName;
  emit Saved(fileName);
  return true;
}

void TReportDesigner::PreviewClick() {
  DataSetData data(ds_);
  TReportPreview preview(report_, &data, this);
  preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
  preview.exec();
}

void TReportDesigner::OptionsClick() {
  if (editOptions(report_, this)) ReportChanged();
}

namespace {
// The band to add to: the selected one, else the detail band (made when missing).
Band& targetBand(Report& r, const TReportCanvas::Selection& s) {
  if (s.band >= 0 && s.band < int(r.bands.size())) return r.bands[s.band];
  return r.ensureBand(BandKind::Detail, 20);
}

int nextX(const Band& b) {
  int x = 0;
  for (const Element& e : b.elements) x = qMax(x, e.rect.right() + 1 + 4);
  return x;
}
}  // namespace

void TReportDesigner::AddLabelClick() {
  Band& b = targetBand(report_, Canvas->selection());
  Element e;
  e.kind = ElementKind::Label;
  e.text = QStringLiteral("Label");
  e.font = report_.font;
  e.rect = QRect(nextX(b), 1, 80, qMin(18, qMax(8, b.height - 2)));
  b.elements.push_back(e);
  const int band = int(&b - report_.bands.data());
  Canvas->refresh();
  Canvas->select({band, int(b.elements.size()) - 1});
}

void TReportDesigner::AddSystem(SystemData data) {
  Band& b = targetBand(report_, Canvas->selection());
  Element e;
  e.kind = ElementKind::System;
  e.system = data;
  e.font = report_.font;
  e.rect = QRect(nextX(b), 1, data == SystemData::PageNumber ? 50 : 150, qMin(18, qMax(8, b.height - 2)));
  b.elements.push_back(e);
  const int band = int(&b - report_.bands.data());
  Canvas->refresh();
  Canvas->select({band, int(b.elements.size()) - 1});
}

void TReportDesigner::AddField(const QString& field) {
  // The column title goes above the field, in the column header band.
  report_.ensureBand(BandKind::ColumnHeader, 20);
  Band& detail = report_.ensureBand(BandKind::Detail, 20);
  const int x = nextX(detail);
  Element e;
  e.kind = ElementKind::Field;
  e.field = field;
  e.font = report_.font;
  e.rect = QRect(x, 1, 120, qMax(8, detail.height - 2));
  if (ds_ && ds_->Active())
    if (TField* f = ds_->FindField(field))
      if (f->DataType() == ftInteger || f->DataType() == ftFloat) e.alignment = Qt::AlignRight | Qt::AlignVCenter;
  detail.elements.push_back(e);
  const int detailIndex = int(&detail - report_.bands.data());
  const int fieldIndex = int(detail.elements.size()) - 1;
  Band* header = report_.band(BandKind::ColumnHeader);
  Element h;
  h.kind = ElementKind::Label;
  h.text = field;
  h.font = report_.font;
  h.font.setBold(true);
  h.alignment = e.alignment;
  h.rect = QRect(x, 1, 120, qMax(8, header->height - 2));
  header->elements.push_back(h);
  Canvas->refresh();
  Canvas->select({detailIndex, fieldIndex});
}

void TReportDesigner::DeleteClick() {
  const auto s = Canvas->selection();
  if (s.band < 0 || s.band >= int(report_.bands.size())) return;
  Band& b = report_.bands[s.band];
  if (s.element >= 0 && s.element < int(b.elements.size())) b.elements.erase(b.elements.begin() + s.element);
  Canvas->select({s.band, -1});
  ReportChanged();
}

void TReportDesigner::ToggleBand(BandKind kind, bool on) {
  if (on) report_.ensureBand(kind, kind == BandKind::Title ? 40 : 24);
  else report_.removeBand(kind);
  Canvas->select({});
  ReportChanged();
}

}  // namespace qm::report
