#include "UnitSegment.h"
#include "controls/Palette.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "StorageText.h"
#include "controls/DataGrid.h"
#include "controls/Dialogs.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleNavigator.h"
#include "shell/ListKit.h"

using namespace qm::kit;

const QStringList TFrmSegment::SqlSegment = {
    "select substr(owner,1,15) owner, substr(segment_name,1,30) Segment_Name, SubStr(Segment_Type,1,10) "
    "Segment_Type, Extents, max_extents, Round((decode(Extents,0,1,null,1,Extents) / "
    "Decode(Max_Extents,0,1,null,1,Max_Extents) * 100),0) ExtPct, Next_Extent, pct_increase, Bytes, Blocks from "
    "dba_segments where (decode(Extents,0,1,null,1,Extents) / Decode(Max_Extents,0,1,null,1,Max_Extents) * 100) > "
    ":Max_Extents"};

namespace {

// Every cell bold; red when the row's extents pass the threshold's share of its maximum, which
// is read from the spin box as the cell is drawn. The selection has no colour of its own.
class SegmentDelegate : public QStyledItemDelegate {
public:
  SegmentDelegate(QSpinBox* range, QObject* parent) : QStyledItemDelegate(parent), range_(range) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QAbstractItemModel* m = index.model();
    auto valueOf = [&](const char* field) {
      for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal, Qt::UserRole).toString() == QLatin1String(field))
          return m->index(index.row(), c).data(Qt::UserRole).toDouble();
      return 0.0;
    };
    const double limit = range_->value() / 100.0 * valueOf("MAX_EXTENTS");
    const bool over = valueOf("EXTENTS") > limit;
    painter->save();
    painter->fillRect(option.rect, option.palette.color(QPalette::Base));
    QFont f = option.font;
    f.setFamily(QStringLiteral("MS Sans Serif"));
    f.setBold(true);
    painter->setFont(f);
    painter->setPen(qm::themedText(over ? QColor(0xFF, 0x00, 0x00) : QColor(0x00, 0x00, 0x00)));
    painter->setClipRect(option.rect);
    const QFontMetrics fm(f);
    painter->drawText(option.rect.left() + 2, option.rect.top() + 3 + fm.ascent(), index.data().toString());
    painter->restore();
  }

private:
  QSpinBox* range_;
};

}  // namespace

TFrmSegment::TFrmSegment(QWidget* parent) : TFrmBase(parent) {
  setObjectName(QStringLiteral("FrmSegment"));
  setWindowTitle(QStringLiteral("Segments"));
  resize(1000, 520);

  QrySegment = makeDataSet(this, "QrySegment", SqlSegment, false);
  QrySegment->DeclareVariable(QStringLiteral("MAX_EXTENTS"), otFloat);
  DsSegment = new TOracleDataModel(QrySegment, this);
  DsSegment->setObjectName(QStringLiteral("DsSegment"));

  auto* bar = toolBar(this, "ToolBar");
  BtnClose = toolButton(bar, "BtnClose", QStringLiteral("Close"), QStringLiteral("Close Window"));
  BtnRefresh = toolButton(bar, "BtnRefresh", QStringLiteral("Refresh"), QStringLiteral("Refresh Data"));
  bar->addSeparator();
  auto* rangeLabel = new QLabel(QStringLiteral("% Max Extents"), bar);
  rangeLabel->setContentsMargins(6, 0, 3, 0);
  bar->addWidget(rangeLabel);
  EditRange = new QSpinBox(bar);
  EditRange->setObjectName(QStringLiteral("EditRange"));
  EditRange->setRange(1, 100);
  EditRange->setValue(70);
  rangeLabel->setBuddy(EditRange);
  bar->addWidget(EditRange);
  bar->addSeparator();
  RbSort = new QGroupBox(QStringLiteral("Sort"), bar);
  RbSort->setObjectName(QStringLiteral("RbSort"));
  RbSortItems = new QButtonGroup(RbSort);
  auto* sortLayout = new QHBoxLayout(RbSort);
  sortLayout->setContentsMargins(6, 0, 6, 2);
  const QStringList items = {QStringLiteral("Extents"), QStringLiteral("Owner, Segment"), QStringLiteral("Owner,Extents")};
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], RbSort);
    b->setObjectName(QStringLiteral("RbSort%1").arg(i));
    RbSortItems->addButton(b, i);
    sortLayout->addWidget(b);
  }
  RbSortItems->button(2)->setChecked(true);
  bar->addWidget(RbSort);
  bar->addSeparator();
  NavSegment = new TOracleNavigator(bar);
  NavSegment->setObjectName(QStringLiteral("NavSegment"));
  NavSegment->setVisibleButtons({nbPrior, nbNext, nbEnterQBE, nbExecuteQBE, nbRefresh});
  NavSegment->setDataSet(QrySegment);
  bar->addWidget(NavSegment);

  GridSegment = makeGrid(this, "GridSegment", DsSegment, QrySegment);
  GridSegment->setItemDelegate(new SegmentDelegate(EditRange, GridSegment));
  setFocusProxy(GridSegment);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(GridSegment, 1);

  connect(BtnClose, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnCloseClick(); }); });
  connect(BtnRefresh, &QToolButton::clicked, this, [this] { qm::guard(this, [this] { BtnRefreshClick(); }); });
  connect(RbSortItems, &QButtonGroup::idClicked, this, [this] { qm::guard(this, [this] { RbSortClick(); }); });
  // The colours follow the spin box at once; the list only at the next refresh, which (also
  // the navigator's) binds the value then shown.
  connect(EditRange, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
    QrySegment->SetVariable(QStringLiteral("MAX_EXTENTS"), double(v));
    GridSegment->viewport()->update();
  });
  connect(NavSegment, &TOracleNavigator::Click, this, [this](TNavigateButton) { GridSegment->viewport()->update(); });

  FormCreate();
}

TFrmSegment::~TFrmSegment() = default;

int TFrmSegment::SortItem() const { return RbSortItems->checkedId(); }

void TFrmSegment::setSortItem(int item) {
  if (QAbstractButton* b = RbSortItems->button(item)) b->setChecked(true);
}

QStringList TFrmSegment::StatementLines() const {
  QStringList lines = SqlSegment;
  const QString clause = qm::storage::SegmentSortClause(SortItem());
  if (!clause.isEmpty()) lines << clause;
  return lines;
}

void TFrmSegment::openList() {
  QrySegment->Close();
  QrySegment->SetVariable(QStringLiteral("MAX_EXTENTS"), double(EditRange->value()));
  QrySegment->setSQL(StatementLines());
  QrySegment->Open();
}

void TFrmSegment::FormCreate() {
  try {
    openList();
  } catch (const std::exception&) {
    // The statement tried, in place of the error.
    qm::Dialogs::message(this, StatementLines().join(QLatin1Char('\n')), QStringLiteral("Quillmark"));
  }
}

void TFrmSegment::BtnRefreshClick() { openList(); }

void TFrmSegment::RbSortClick() { openList(); }

void TFrmSegment::BtnCloseClick() { close(); }
