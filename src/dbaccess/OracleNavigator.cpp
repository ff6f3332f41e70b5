#include "OracleNavigator.h"

#include "ErrorHandler.h"
#include "OracleDataSet.h"

#include <controls/Dialogs.h>

#include <QHBoxLayout>
#include <QStyle>

namespace {
struct ButtonInfo {
  const char* name;
  const char* hint;
  const char* glyph;  // shown when the style has no icon for it
  int icon;           // QStyle::StandardPixmap, -1 for none
};
const ButtonInfo kButtons[] = {
    {"NavFirst", "First record", "|<", QStyle::SP_MediaSkipBackward},
    {"NavPrior", "Prior record", "<", QStyle::SP_ArrowLeft},
    {"NavNext", "Next record", ">", QStyle::SP_ArrowRight},
    {"NavLast", "Last record", ">|", QStyle::SP_MediaSkipForward},
    {"NavInsert", "Insert record", "+", -1},
    {"NavDelete", "Delete record", "\u2212", -1},
    {"NavEdit", "Edit record", "\u270e", -1},
    {"NavPost", "Post edit", "\u2713", QStyle::SP_DialogApplyButton},
    {"NavCancel", "Cancel edit", "x", QStyle::SP_DialogCancelButton},
    {"NavEnterQBE", "Enter query", "?", -1},
    {"NavExecuteQBE", "Execute query", "!", QStyle::SP_MediaPlay},
    {"NavRefresh", "Refresh data", "\u21bb", QStyle::SP_BrowserReload},
};
}  // namespace

QString TOracleNavigator::buttonName(TNavigateButton b) { return kButtons[b].name; }
QString TOracleNavigator::buttonHint(TNavigateButton b) { return kButtons[b].hint; }

TOracleNavigator::TOracleNavigator(QWidget* parent) : QWidget(parent) {
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  for (int i = nbFirst; i <= nbRefresh; ++i) {
    auto* b = new QToolButton(this);
    b->setObjectName(kButtons[i].name);
    b->setToolTip(kButtons[i].hint);
    b->setText(QString::fromUtf8(kButtons[i].glyph));
    if (kButtons[i].icon >= 0) {
      const QIcon icon = style()->standardIcon(QStyle::StandardPixmap(kButtons[i].icon));
      if (!icon.isNull()) b->setIcon(icon);
    }
    b->setAutoRaise(true);
    b->setMinimumWidth(24);
    if (i == nbEnterQBE) b->setCheckable(true);
    const auto which = TNavigateButton(i);
    connect(b, &QToolButton::clicked, this, [this, which] {
      qm::guarded(this, [&] { BtnClick(which); });
      updateButtons();
    });
    l->addWidget(b);
    buttons_.append(b);
  }
  l->addStretch(1);
  updateButtons();
}

void TOracleNavigator::setDataSet(TOracleDataSet* ds) {
  if (ds_) disconnect(ds_, nullptr, this, nullptr);
  ds_ = ds;
  if (ds_) {
    connect(ds_, &TOracleDataSet::StateChanged, this, &TOracleNavigator::updateButtons);
    connect(ds_, &TOracleDataSet::AfterScroll, this, &TOracleNavigator::updateButtons);
    connect(ds_, &TOracleDataSet::AfterOpen, this, &TOracleNavigator::updateButtons);
    connect(ds_, &TOracleDataSet::AfterClose, this, &TOracleNavigator::updateButtons);
  }
  updateButtons();
}

void TOracleNavigator::setVisibleButtons(const QVector<TNavigateButton>& visible) {
  for (int i = 0; i < buttons_.size(); ++i)
    buttons_[i]->setVisible(visible.contains(TNavigateButton(i)));
}

void TOracleNavigator::BtnClick(TNavigateButton b) {
  if (!ds_) return;
  TOracleDataSet& d = *ds_;
  switch (b) {
    case nbFirst: d.First(); break;
    case nbPrior: d.Prior(); break;
    case nbNext: d.Next(); break;
    case nbLast: d.Last(); break;
    case nbInsert: d.Insert(); break;
    case nbDelete:
      if (qm::Dialogs::ask(this, "Delete record?", "Confirm",
                           QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question,
                           QMessageBox::Cancel) == QMessageBox::Ok)
        d.Delete();
      break;
    case nbEdit: d.Edit(); break;
    case nbPost: d.Post(); break;
    case nbCancel: d.Cancel(); break;
    case nbEnterQBE: d.setQBEMode(!d.QBEMode()); break;
    case nbExecuteQBE: d.ExecuteQBE(); break;
    case nbRefresh: d.Refresh(); break;
  }
  emit Click(b);
}

void TOracleNavigator::updateButtons() {
  const bool has = ds_ && (ds_->Active() || ds_->QBEMode());
  const TDataSetState s = ds_ ? ds_->State() : dsInactive;
  const bool browse = s == dsBrowse;
  const bool editing = s == dsEdit || s == dsInsert;
  const bool qbe = s == dsQBE;
  const bool rw = ds_ && !ds_->ReadOnly;
  const bool rows = ds_ && !ds_->IsEmpty();
  buttons_[nbFirst]->setEnabled(has && browse && rows && ds_->RecNo() > 0);
  buttons_[nbPrior]->setEnabled(has && browse && rows && ds_->RecNo() > 0);
  buttons_[nbNext]->setEnabled(has && browse && rows && !(ds_->Eof() || (ds_->AllFetched() && ds_->RecNo() >= ds_->RecordCount() - 1)));
  buttons_[nbLast]->setEnabled(has && browse && rows && !(ds_->AllFetched() && ds_->RecNo() >= ds_->RecordCount() - 1));
  buttons_[nbInsert]->setEnabled(has && rw && browse);
  buttons_[nbDelete]->setEnabled(has && rw && browse && rows);
  buttons_[nbEdit]->setEnabled(has && rw && browse && rows);
  buttons_[nbPost]->setEnabled(has && editing);
  buttons_[nbCancel]->setEnabled(has && (editing || qbe));
  buttons_[nbEnterQBE]->setEnabled(has && (browse || qbe));
  buttons_[nbEnterQBE]->setChecked(qbe);
  buttons_[nbExecuteQBE]->setEnabled(has && (browse || qbe));
  buttons_[nbRefresh]->setEnabled(has && (browse || qbe));
}
