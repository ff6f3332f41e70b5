// The block map of a tablespace against DBA_DATA_FILES, DBA_FREE_SPACE and DBA_EXTENTS of a
// fresh simulated database (USERS is fragmented by dropped tables; TOOLS has 2,600 blocks).
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>

#include "Shots.h"
#include "controls/Palette.h"
#include <QApplication>
#include <QLabel>
#include "StorageFixture.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"
#include "storage/UnitGridts.h"

using qm::storage::BlockMapLayout;

namespace {

struct Range {
  qint64 file, block, blocks;
};

class BlockMapWindow : public StorageTest {
protected:
  void openWindow() {
    w_ = open<TFrmGridTs>(QStringLiteral("TFrmGridTs"), QSize(1000, 520));
    ASSERT_TRUE(w_);
  }
  void choose(const QString& ts, const QString& owner = {}, const QString& type = {}, const QString& object = {},
              const QString& scale = QStringLiteral("10")) {
    w_->CbTableSpace->setEditText(ts);
    w_->CbUser->setEditText(owner);
    if (!type.isEmpty()) w_->CbType->setEditText(type);
    w_->CbExtent->setEditText(object);
    w_->EditScale->setText(scale);
  }
  std::vector<Range> ranges(const QString& sql) {
    TOracleQuery q;
    q.setSession(main_.get());
    q.setSQL(sql);
    q.Execute();
    std::vector<Range> out;
    for (; !q.Eof(); q.Next()) out.push_back({q.FieldAsInteger(0), q.FieldAsInteger(1), q.FieldAsInteger(2)});
    return out;
  }
  // Linear position of a block: the blocks of the tablespace's earlier files come first.
  qint64 linear(const QString& ts, qint64 file, qint64 block) {
    return block + value(main_.get(), QStringLiteral("select nvl(sum(blocks), 0) from dba_data_files where "
                                                     "tablespace_name = '%1' and file_id < %2")
                                          .arg(ts)
                                          .arg(file))
                       .toLongLong();
  }
  const BlockMapLayout& map() { return w_->Map; }

  TFrmGridTs* w_ = nullptr;
};

TEST_F(BlockMapWindow, AtScaleOneEveryCellIsABlockOfTheDictionary) {
  openWindow();
  choose("USERS", "SCOTT", "TABLE", "ORDERS_HIST", "1");
  w_->BtnExtentsClick();
  ASSERT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
  const qint64 total = value(main_.get(), "select sum(blocks) from dba_data_files where tablespace_name = 'USERS'").toLongLong();
  ASSERT_EQ(map().cellCount(), total);
  EXPECT_EQ(map().rowCount(), (total + 259) / 260);

  // Cell n is linear block n: free where DBA_FREE_SPACE says, blue on the object's extents,
  // red on everything else (file headers and other segments).
  std::vector<char> expected(size_t(total) + 1, BlockMapLayout::Allocated);
  const auto free = ranges("select file_id, block_id, blocks from dba_free_space where tablespace_name = 'USERS'");
  const auto extents = ranges("select file_id, block_id, blocks from dba_extents where owner = 'SCOTT' and "
                              "segment_name = 'ORDERS_HIST' and segment_type = 'TABLE'");
  ASSERT_GT(free.size(), 5u);
  ASSERT_EQ(extents.size(), 14u);
  for (const auto* set : {&free, &extents})
    for (const Range& r : *set)
      for (qint64 b = 0; b < r.blocks; ++b)
        expected[size_t(linear("USERS", r.file, r.block) + b)] = set == &free ? BlockMapLayout::Free : BlockMapLayout::Extent;
  int mismatches = 0;
  for (int n = 1; n <= total; ++n)
    if (map().stateOf(n) != expected[size_t(n)] && ++mismatches < 5) ADD_FAILURE() << "cell " << n;
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(map().count(BlockMapLayout::Free),
            value(main_.get(), "select sum(blocks) from dba_free_space where tablespace_name = 'USERS'").toInt());
  EXPECT_EQ(map().count(BlockMapLayout::Extent),
            value(main_.get(), "select blocks from dba_segments where segment_name = 'ORDERS_HIST'").toInt());
  w_->EditZoom->setValue(3);
  qmtest::saveShot(w_, QStringLiteral("storage-block-map-scale-1"));
}

TEST_F(BlockMapWindow, AtScaleTenFreeSpaceAndTheObjectsExtentsAreMarkedAfterOneAnother) {
  openWindow();
  choose("USERS", "SCOTT", "TABLE", "ORDERS_HIST", "10");
  w_->BtnUsedFreeClick();
  const qint64 total = value(main_.get(), "select sum(blocks) from dba_data_files where tablespace_name = 'USERS'").toLongLong();
  ASSERT_EQ(map().cellCount(), total / 10);
  EXPECT_EQ(map().count(BlockMapLayout::Extent), 0) << "the used/free button marks no object";
  // Each free extent marks its blocks / 10 cells (at least one) from linear / 10, the first cell
  // being number 1; and nothing else is green.
  std::vector<char> expected(size_t(map().cellCount()) + 1, BlockMapLayout::Allocated);
  auto markAll = [&](const std::vector<Range>& set, char state) {
    for (const Range& r : set) {
      const qint64 start = linear("USERS", r.file, r.block) / 10;
      const qint64 length = std::max<qint64>(1, r.blocks / 10);
      for (qint64 n = std::max<qint64>(1, start); n <= std::min<qint64>(map().cellCount(), start + length - 1); ++n)
        expected[size_t(n)] = state;
    }
  };
  const auto free = ranges("select file_id, block_id, blocks from dba_free_space where tablespace_name = 'USERS'");
  // The demo holds a free extent smaller than the scale, which still shows.
  EXPECT_TRUE(std::any_of(free.begin(), free.end(), [](const Range& r) { return r.blocks < 10; }));
  markAll(free, BlockMapLayout::Free);
  for (int n = 1; n <= map().cellCount(); ++n) ASSERT_EQ(map().stateOf(n), expected[size_t(n)]) << "cell " << n;

  w_->BtnExtentsClick();
  markAll(ranges("select file_id, block_id, blocks from dba_extents where owner = 'SCOTT' and "
                 "segment_name = 'ORDERS_HIST' and segment_type = 'TABLE'"),
          BlockMapLayout::Extent);
  for (int n = 1; n <= map().cellCount(); ++n) ASSERT_EQ(map().stateOf(n), expected[size_t(n)]) << "cell " << n;
  EXPECT_GT(map().count(BlockMapLayout::Extent), 10);
  // Its extents lie in both files: blue cells before and after the second file's start.
  const int secondFile = int(value(main_.get(), "select blocks from dba_data_files where file_id = 4").toInt() / 10);
  bool before = false, after = false;
  for (int n = 1; n <= map().cellCount(); ++n)
    if (map().stateOf(n) == BlockMapLayout::Extent) (n <= secondFile ? before : after) = true;
  EXPECT_TRUE(before && after);
  qmtest::saveShot(w_, QStringLiteral("storage-block-map"));
}

TEST_F(BlockMapWindow, TwoThousandSixHundredBlocksMakeOneRow) {
  openWindow();
  ASSERT_EQ(value(main_.get(), "select sum(blocks) from dba_data_files where tablespace_name = 'TOOLS'"), "2600");
  choose("TOOLS", {}, {}, {}, "10");
  w_->BtnUsedFreeClick();
  EXPECT_EQ(map().cellCount(), 260);
  EXPECT_EQ(map().rowCount(), 1);
  EXPECT_NE(map().state(0, 259), BlockMapLayout::None);
  w_->EditScale->setText("100");
  w_->BtnUsedFree->click();
  EXPECT_EQ(map().cellCount(), 26);
  EXPECT_EQ(map().rowCount(), 1);
  EXPECT_NE(map().state(0, 25), BlockMapLayout::None);
  EXPECT_EQ(map().state(0, 26), BlockMapLayout::None);
  EXPECT_EQ(map().state(0, 259), BlockMapLayout::None);
}

TEST_F(BlockMapWindow, TheObjectListTakesAPrefixWithWildcardsTheExtentsAnExactName) {
  openWindow();
  choose("USERS", "SCOTT", "TABLE", "emp");
  w_->CbExtentDropDown();
  QStringList items;
  for (int i = 0; i < w_->CbExtent->count(); ++i) items << w_->CbExtent->itemText(i);
  EXPECT_EQ(items, QStringList({"EMP", "EMPLOYEES", "EMPXHIST", "EMP_PROJECTS"}));
  EXPECT_EQ(w_->CbExtent->currentText(), "emp") << "what the user typed stays";
  // The underscore is SQL's one-character wildcard.
  w_->CbExtent->setEditText("EMP_");
  w_->CbExtentDropDown();
  items.clear();
  for (int i = 0; i < w_->CbExtent->count(); ++i) items << w_->CbExtent->itemText(i);
  EXPECT_EQ(items, QStringList({"EMPLOYEES", "EMPXHIST", "EMP_PROJECTS"}));

  // The extents statement compares for equality: EMP% finds nothing and says nothing.
  w_->CbExtent->setEditText("EMP%");
  w_->BtnExtents->click();
  EXPECT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
  EXPECT_GT(map().cellCount(), 0);
  EXPECT_EQ(map().count(BlockMapLayout::Extent), 0);
  w_->CbExtent->setEditText("EMP");
  emit w_->CbExtent->DoubleClicked();
  EXPECT_GT(map().count(BlockMapLayout::Extent), 0);

  w_->CbUser->setEditText("");
  w_->CbUserDropDown();
  EXPECT_GE(w_->CbUser->findText("SCOTT"), 0);
  w_->CbTableSpaceDropDown();
  EXPECT_EQ(w_->CbTableSpace->itemText(0), "ARCH_DATA");
  EXPECT_EQ(w_->CbTableSpace->currentText(), "USERS");
}

TEST_F(BlockMapWindow, NothingIsDrawnWithoutATablespaceAnObjectOrAWholeScale) {
  openWindow();
  choose("USERS", "SCOTT", "TABLE", "", "10");
  w_->BtnUsedFreeClick();
  const int cells = map().cellCount();
  const int free = map().count(BlockMapLayout::Free);
  ASSERT_GT(cells, 0);

  w_->BtnExtents->click();  // the object box is blank
  ASSERT_EQ(dialogs_->shown.size(), 1u);
  EXPECT_EQ(dialogs_->shown[0].text, "You Need Chose a object to view Extents\n You Can Use Sql Filters like %_");
  EXPECT_EQ(map().cellCount(), cells);

  for (const char* scale : {"0", "-5", "2.5", "ten", ""}) {
    SCOPED_TRACE(scale);
    w_->EditScale->setText(scale);
    const size_t shown = dialogs_->shown.size();
    w_->BtnUsedFree->click();
    ASSERT_EQ(dialogs_->shown.size(), shown + 1);
    EXPECT_EQ(dialogs_->shown.back().text, "Scale must be a whole number of at least 1.");
    EXPECT_EQ(map().cellCount(), cells);
    EXPECT_EQ(map().count(BlockMapLayout::Free), free);
  }

  w_->EditScale->setText("10");
  w_->CbTableSpace->setEditText("");
  const size_t shown = dialogs_->shown.size();
  w_->BtnUsedFree->click();
  EXPECT_EQ(dialogs_->shown.size(), shown);
  EXPECT_EQ(map().cellCount(), cells);

  // A name with no datafiles gives no cells at all.
  w_->CbTableSpace->setEditText("NO_SUCH_TS");
  w_->BtnUsedFree->click();
  EXPECT_EQ(map().cellCount(), 0);
  EXPECT_EQ(w_->GridTs->contentSize(), QSize(0, 0));
}

TEST_F(BlockMapWindow, RepaintScrollAndZoomPaintWhatShowsAndRunNoStatement) {
  openWindow();
  choose("USERS", "SCOTT", "TABLE", "ORDERS_HIST", "1");
  w_->BtnExtentsClick();
  const int rows = map().rowCount();
  ASSERT_GT(rows, 14);
  int* statements = countStatements(w_);
  qm::storage::BlockMapView* view = w_->GridTs;
  // Large cells in a low window: the map is taller than what shows.
  w_->resize(900, 200);
  w_->EditZoom->setValue(8);
  QApplication::processEvents();
  ASSERT_GT(view->contentSize().height(), view->viewport()->height() * 3 / 2);
  auto paint = [&] {
    view->viewport()->repaint();
    return view->paintedLastRow() - view->paintedFirstRow() + 1;
  };
  const int visibleRows = view->viewport()->height() / view->pitch() + 2;
  EXPECT_LE(paint(), visibleRows);
  EXPECT_LT(view->paintedLastRow(), rows - 1) << "the map is taller than the window: its end is not painted";
  EXPECT_EQ(view->paintedFirstRow(), 0);

  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  EXPECT_LE(paint(), visibleRows);
  EXPECT_EQ(view->paintedLastRow(), rows - 1);
  EXPECT_GT(view->paintedFirstRow(), 0);

  w_->EditZoom->setValue(6);
  EXPECT_EQ(view->zoom(), 6);
  EXPECT_EQ(view->pitch(), 13);
  const int zoomedRows = view->viewport()->height() / view->pitch() + 2;
  EXPECT_LE(paint(), zoomedRows);
  EXPECT_LE(view->paintedCells(), qint64(zoomedRows) * 260);
  view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
  paint();
  EXPECT_EQ(*statements, 0);

  // What is painted is the map: a free cell shows green, an allocated one red.
  view->verticalScrollBar()->setValue(0);
  view->horizontalScrollBar()->setValue(0);
  w_->EditZoom->setValue(2);
  const QImage img = view->viewport()->grab().toImage();
  for (int c = 0; c < 40; ++c) {
    const QColor seen = img.pixelColor(c * view->pitch() + 2, 2);
    EXPECT_EQ(seen, qm::storage::BlockMapView::colourOf(map().state(0, c))) << "column " << c;
  }
  EXPECT_EQ(*statements, 0);
}

TEST_F(Oracle7StorageTest, BlockMapOnAVersion7Server) {
  auto* w = open<TFrmGridTs>(QStringLiteral("TFrmGridTs"));
  ASSERT_TRUE(w);
  w->CbTableSpace->setEditText("USERS");
  w->CbUser->setEditText("SCOTT");
  w->CbExtent->setEditText("ORDERS_HIST");
  w->EditScale->setText("1");
  w->BtnExtents->click();
  ASSERT_TRUE(dialogs_->shown.empty()) << dialogs_->lastMessage().toStdString();
  EXPECT_EQ(w->Map.count(BlockMapLayout::Free),
            value(main_.get(), "select sum(blocks) from dba_free_space where tablespace_name = 'USERS'").toInt());
  EXPECT_EQ(w->Map.count(BlockMapLayout::Extent),
            value(main_.get(), "select blocks from dba_segments where segment_name = 'ORDERS_HIST'").toInt());
}

}  // namespace

namespace {

// Under a dark palette the map keeps its three hues, each standing out of the dark base (3:1,
// as for any mark that is not text), and the legend shows the colours the map draws.
TEST_F(BlockMapWindow, UnderADarkPaletteTheCellsKeepTheirHuesAndStandOutOfTheBase) {
  qm::applyPalette(qm::PaletteChoice::Dark);
  openWindow();
  choose("USERS", "SCOTT", "TABLE", "ORDERS_HIST", "10");
  w_->BtnUsedFreeClick();
  w_->BtnExtentsClick();
  const QImage shot = w_->GridTs->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QColor base = QApplication::palette().color(QPalette::Base);
  const struct {
    char state;
    int hue;
    QLabel* legend;
  } cases[] = {{BlockMapLayout::Allocated, 0, w_->LblUsed},
               {BlockMapLayout::Free, 120, w_->LblFree},
               {BlockMapLayout::Extent, 240, w_->LblExtent}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    const QColor colour = qm::storage::BlockMapView::colourOf(c.state);
    EXPECT_GE(qm::contrastRatio(colour, base), 3.0);
    EXPECT_NEAR(colour.hslHue(), c.hue, 2);
    bool drawn = false;
    for (int y = 0; y < shot.height() && !drawn; ++y)
      for (int x = 0; x < shot.width() && !drawn; ++x) drawn = shot.pixel(x, y) == colour.rgb();
    EXPECT_TRUE(drawn) << "a cell of the state is painted in the colour";
    EXPECT_TRUE(c.legend->styleSheet().contains(colour.name())) << c.legend->styleSheet().toStdString();
  }
  qmtest::saveShot(w_, QStringLiteral("storage-block-map-dark"));
  qm::applyPalette(qm::PaletteChoice::Light);
}

}  // namespace
