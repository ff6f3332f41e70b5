#include "UnitClientLibrary.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qm {

namespace {

QTreeWidget* makeList(QWidget* parent, const QString& name, const QStringList& titles) {
  auto* t = new QTreeWidget(parent);
  t->setObjectName(name);
  t->setHeaderLabels(titles);
  t->setRootIsDecorated(false);
  t->setUniformRowHeights(true);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->header()->setStretchLastSection(true);
  return t;
}

QLabel* valueLabel(QWidget* parent, const QString& name) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  l->setWordWrap(true);
  return l;
}

void fit(QTreeWidget* t) {
  for (int c = 0; c + 1 < t->columnCount(); ++c) t->resizeColumnToContents(c);
}

}  // namespace

TFrmClientLibrary::TFrmClientLibrary(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmClientLibrary"));
  setWindowTitle(QStringLiteral("Client Library"));
  resize(900, 680);
  auto* layout = new QVBoxLayout(this);

  auto* lib = new QGroupBox(QStringLiteral("Loaded library"), this);
  auto* form = new QFormLayout(lib);
  LblLoaded = valueLabel(lib, QStringLiteral("LblLoaded"));
  LblRule = valueLabel(lib, QStringLiteral("LblRule"));
  LblVersion = valueLabel(lib, QStringLiteral("LblVersion"));
  LblCalls = valueLabel(lib, QStringLiteral("LblCalls"));
  form->addRow(QStringLiteral("File:"), LblLoaded);
  form->addRow(QStringLiteral("Found by:"), LblRule);
  form->addRow(QStringLiteral("Version:"), LblVersion);
  form->addRow(QStringLiteral("Calls:"), LblCalls);
  layout->addWidget(lib);

  layout->addWidget(new QLabel(QStringLiteral("Candidates, in the order they are looked at:"), this));
  Candidates = makeList(this, QStringLiteral("Candidates"),
                        {QStringLiteral("Rule"), QStringLiteral("File"), QStringLiteral("Outcome")});
  layout->addWidget(Candidates, 2);

  layout->addWidget(new QLabel(QStringLiteral("Alias files (tnsnames.ora):"), this));
  TnsFiles = makeList(this, QStringLiteral("TnsFiles"),
                      {QStringLiteral("Read from"), QStringLiteral("File"), QStringLiteral("State")});
  TnsFiles->setRootIsDecorated(true);
  layout->addWidget(TnsFiles, 2);
  layout->addWidget(new QLabel(QStringLiteral("Faults in the alias files:"), this));
  Faults = makeList(this, QStringLiteral("Faults"),
                    {QStringLiteral("File"), QStringLiteral("Line"), QStringLiteral("Fault")});
  layout->addWidget(Faults, 2);

  auto* aliasBox = new QGroupBox(QStringLiteral("Alias"), this);
  auto* aliasLayout = new QFormLayout(aliasBox);
  Alias = new QComboBox(aliasBox);
  Alias->setObjectName(QStringLiteral("Alias"));
  Alias->setEditable(true);
  Alias->setInsertPolicy(QComboBox::NoInsert);
  Alias->setMinimumContentsLength(24);
  LblDefined = valueLabel(aliasBox, QStringLiteral("LblDefined"));
  Description = new QPlainTextEdit(aliasBox);
  Description->setObjectName(QStringLiteral("Description"));
  Description->setReadOnly(true);
  Description->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  Description->setMaximumHeight(Description->fontMetrics().lineSpacing() * 5 + 12);
  aliasLayout->addRow(QStringLiteral("Alias:"), Alias);
  aliasLayout->addRow(QStringLiteral("Defined at:"), LblDefined);
  aliasLayout->addRow(QStringLiteral("Resolves to:"), Description);
  layout->addWidget(aliasBox);
  connect(Alias, &QComboBox::currentTextChanged, this, [this](const QString& a) { ChooseAlias(a); });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  auto* refresh = buttons->addButton(QStringLiteral("Refresh"), QDialogButtonBox::ActionRole);
  refresh->setObjectName(QStringLiteral("BtnRefresh"));
  auto* copy = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
  copy->setObjectName(QStringLiteral("BtnCopy"));
  copy->setToolTip(QStringLiteral("Copies the whole report as text"));
  connect(refresh, &QPushButton::clicked, this, &TFrmClientLibrary::Refresh);
  connect(copy, &QPushButton::clicked, this, [this] {
    QApplication::clipboard()->setText(ClientReportLines(report_).join('\n'));
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  Refresh();
}

void TFrmClientLibrary::Refresh() {
  const QString alias = Alias->currentText();
  report_ = DiagnoseClient(OciLibrary::currentOptions(), alias);
  // The library this process runs on decides; the search above only says why.
  if (auto running = OciLibrary::loaded()) {
    report_.loadedFile = running->path;
    report_.loadedRule = running->rule;
  }
  showReport();
}

void TFrmClientLibrary::ChooseAlias(const QString& alias) {
  if (Alias->currentText() != alias) {
    const QSignalBlocker block(Alias);
    Alias->setEditText(alias);
  }
  ResolveAlias(report_, alias);
  showAlias();
}

void TFrmClientLibrary::showReport() {
  const ClientReport& r = report_;
  if (r.loadedFile.isEmpty()) {
    LblLoaded->setText(QStringLiteral("none could be loaded"));
    LblRule->setText(r.loadError.section('\n', 1, 1).trimmed());
    LblVersion->clear();
    LblCalls->clear();
  } else {
    LblLoaded->setText(r.loadedFile);
    LblRule->setText(r.loadedRule);
    LblVersion->setText(r.version);
    LblCalls->setText(r.callSet);
  }
  Candidates->clear();
  for (const OciCandidate& c : r.candidates) {
    auto* item = new QTreeWidgetItem(Candidates, {c.rule, c.file, c.outcome});
    if (c.loaded) {
      QFont f = item->font(0);
      f.setBold(true);
      for (int i = 0; i < 3; ++i) item->setFont(i, f);
    }
  }
  fit(Candidates);

  TnsFiles->clear();
  QList<QTreeWidgetItem*> parents;
  for (const TnsFileState& f : r.tnsFiles) {
    QTreeWidgetItem* parent = f.depth > 0 && f.depth <= parents.size() ? parents[f.depth - 1] : nullptr;
    auto* item = parent ? new QTreeWidgetItem(parent, {f.source, f.file, f.state})
                        : new QTreeWidgetItem(TnsFiles, {f.source, f.file, f.state});
    parents = parents.mid(0, f.depth);
    parents << item;
  }
  TnsFiles->expandAll();
  fit(TnsFiles);

  Faults->clear();
  for (const TnsFault& f : r.tnsFaults)
    new QTreeWidgetItem(Faults, {f.file, f.line > 0 ? QString::number(f.line) : QString(), f.message});
  if (r.tnsFaults.isEmpty()) new QTreeWidgetItem(Faults, {QStringLiteral("No faults found")});
  fit(Faults);

  {
    const QSignalBlocker block(Alias);
    const QString typed = Alias->currentText();
    Alias->clear();
    Alias->addItems(r.aliases);
    Alias->setEditText(typed.isEmpty() ? r.aliases.value(0) : typed);
  }
  ResolveAlias(report_, Alias->currentText());
  showAlias();
}

void TFrmClientLibrary::showAlias() {
  if (report_.alias.isEmpty()) {
    LblDefined->clear();
    Description->clear();
  } else if (report_.description.isEmpty()) {
    LblDefined->setText(QStringLiteral("not found in the alias files (a logon to it fails with ORA-12154)"));
    Description->clear();
  } else {
    LblDefined->setText(report_.definedAt);
    Description->setPlainText(report_.description);
  }
}

}  // namespace qm
