// The row table's insertion, deletion, selection and drop rules over the headless backend.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/UITestSupport.h"
#include "ui/rows/RowTable.h"

using namespace uitest;

namespace {

// A row named for the test that can have children made on expansion.
class NamedRow : public CRowItem {
 public:
  explicit NamedRow(std::string name, int children = 0, bool startsExpanded = false,
                    OSType kind = kKind)
      : name(std::move(name)), mChildren(children), mStartsExpanded(startsExpanded), mKind(kind) {}
  OSType GetKind() const override { return mKind; }
  bool CanExpand() const override { return mChildren > 0; }
  bool StartsExpanded() const override { return mStartsExpanded; }
  void AddChildRows() override {
    CRowItem* after = nullptr;
    for (int i = 0; i < mChildren; ++i) {
      auto* child = new NamedRow(name + "." + std::to_string(i + 1));
      GetTable()->InsertItem(child, this, after, true, false);
      after = child;
    }
  }
  std::string name;
  int singleClicks = 0, doubleClicks = 0;
  void SingleClick(const STableCell&, const SMouseDownEvent&) override { ++singleClicks; }
  void DoubleClick(const STableCell&, const SMouseDownEvent&) override { ++doubleClicks; }

 private:
  int mChildren;
  bool mStartsExpanded;
  OSType mKind;
};

class Rows : public ControlsFixture {
 protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    table = new CRowTable(Info(0, 0, 200, 160), 16, 16);
    table->InsertCols(2, 0, 100);
  }
  std::string Order() const {
    std::string order;
    for (SInt32 row = 1; row <= table->CountRows(); ++row)
      order += (row > 1 ? " " : "") + static_cast<NamedRow*>(table->GetItemAt(row))->name;
    return order;
  }
  CRowTable* table = nullptr;  // the window owns it
};

TEST_F(Rows, InsertionGoesAfterTheSiblingsDescendants) {
  auto* a = new NamedRow("a", 2);
  auto* b = new NamedRow("b");
  table->InsertItem(a, nullptr, nullptr);
  a->Expand();
  table->InsertItem(b, nullptr, a);
  EXPECT_EQ(Order(), "a a.1 a.2 b");
  table->InsertItem(new NamedRow("first"), nullptr, nullptr);
  EXPECT_EQ(Order(), "first a a.1 a.2 b");
  EXPECT_EQ(table->GetTopLevelItems().size(), 3u);
  EXPECT_EQ(a->GetChildren().size(), 2u);
  EXPECT_EQ(table->GetItemAt(3)->GetLevel(), 2);
  EXPECT_EQ(table->GetItemAt(3)->GetIndent(), 16 + 22) << "the parent's indent plus its step";
  EXPECT_EQ(table->GetItemAt(0), nullptr);
  EXPECT_EQ(table->GetItemAt(6), nullptr);
}

TEST_F(Rows, SortingMovesTopLevelRowsWithTheirChildrenAndKeepsTiesInOrder) {
  auto* a = new NamedRow("a", 2);
  table->InsertItem(a, nullptr, nullptr);
  a->Expand();
  table->InsertItem(new NamedRow("c"), nullptr, a);
  table->InsertItem(new NamedRow("b"), nullptr, table->GetTopLevelItems().back());
  auto byName = [](bool descending) {
    return [descending](const CRowItem* one, const CRowItem* two) {
      const std::string& x = static_cast<const NamedRow*>(one)->name;
      const std::string& y = static_cast<const NamedRow*>(two)->name;
      return descending ? y < x : x < y;
    };
  };
  table->SortTopLevelItems(byName(true));
  EXPECT_EQ(Order(), "c b a a.1 a.2");
  EXPECT_EQ(table->IndexOfItem(a), 3);
  EXPECT_EQ(table->GetTopLevelItems().front(), table->GetItemAt(1));
  table->SortTopLevelItems(byName(false));
  EXPECT_EQ(Order(), "a a.1 a.2 b c");
  table->SortTopLevelItems([](const CRowItem*, const CRowItem*) { return false; });
  EXPECT_EQ(Order(), "a a.1 a.2 b c") << "all equal: stays";
}

TEST_F(Rows, RowsThatStartExpandedBringTheirChildrenAndTheFlagIsRestored) {
  table->InsertItem(new NamedRow("a", 3, true), nullptr, nullptr, true, true);
  EXPECT_EQ(Order(), "a a.1 a.2 a.3");
  EXPECT_TRUE(table->GetAdjustImage());
  EXPECT_EQ(table->GetDeepestLevel(), 2);
}

TEST_F(Rows, DeepestLevelFallsOnlyWhenItsLastRowGoes) {
  auto* a = new NamedRow("a", 2, true);
  auto* b = new NamedRow("b", 1, true);
  table->InsertItem(a, nullptr, nullptr);
  table->InsertItem(b, nullptr, a);
  const SInt32 changes = table->GetDeepestLevelChanges();
  table->DeleteItem(a->GetChildren()[0]);
  EXPECT_EQ(table->GetDeepestLevel(), 2) << "a sibling is left at that level";
  a->Collapse();
  EXPECT_EQ(table->GetDeepestLevel(), 2) << "b's child is still there";
  b->Collapse();
  EXPECT_EQ(table->GetDeepestLevel(), 1);
  EXPECT_EQ(table->GetDeepestLevelChanges(), changes + 1);
  EXPECT_EQ(Order(), "a b");
}

TEST_F(Rows, DeletingARowTakesItsDescendantsAndLeavesAStrangerAlone) {
  auto* a = new NamedRow("a", 2, true);
  table->InsertItem(a, nullptr, nullptr);
  table->InsertItem(new NamedRow("b"), nullptr, a);
  table->DeleteItem(a);
  EXPECT_EQ(Order(), "b");
  NamedRow stranger("x");
  table->DeleteItem(&stranger);  // not in the table: nothing happens, and it is not deleted
  EXPECT_EQ(stranger.name, "x");
}

TEST_F(Rows, SelectionByKindAndByClick) {
  auto* a = new NamedRow("a");
  auto* b = new NamedRow("b", 0, false, 'lyIt');
  auto* c = new NamedRow("c");
  table->InsertItem(a, nullptr, nullptr);
  table->InsertItem(b, nullptr, a);
  table->InsertItem(c, nullptr, b);
  table->SelectAllItems('lyIt');
  EXPECT_EQ(table->GetFirstSelectedItem(), b);
  table->SelectAllItems();
  table->SelectOnlyItem(c, CRowItem::kKind);
  std::vector<CRowItem*> selected;
  table->GetSelectedItems(selected);
  EXPECT_EQ(selected, (std::vector<CRowItem*>{b, c})) << "only rows of the kind were unselected";

  const SInt32 before = Invalidations();
  table->SelectOnlyItem(c, 'lyIt');
  table->SelectOnlyItem(c, CRowItem::kKind);
  table->UnselectAllItems('lyIt');
  const SInt32 afterOne = Invalidations();
  EXPECT_EQ(afterOne, before + 1) << "only b's change refreshed anything";

  struct {
    const char* name;
    CRowItem* row;
    UInt16 modifiers;
    std::vector<CRowItem*> selected;
  } const clicks[] = {
      {"plain click: only it", a, 0, {a}},
      {"shift click adds", c, shiftKey, {a, c}},
      {"shift click on a selected row removes it", a, shiftKey, {c}},
      {"plain click on a selected row keeps the selection", c, 0, {c}},
  };
  for (const auto& k : clicks) {
    SCOPED_TRACE(k.name);
    const SInt16 v = SInt16((k.row->GetRow() - 1) * 16 + 4);
    SMouseDownEvent down = Down(10, v, k.modifiers);
    table->ClickSelf(down);
    selected.clear();
    table->GetSelectedItems(selected);
    EXPECT_EQ(selected, k.selected);
  }
  EXPECT_EQ(c->singleClicks, 2);
}

TEST_F(Rows, DropRowFollowsTheMiddleLines) {
  for (const char* name : {"a", "b", "c"})
    table->InsertItem(new NamedRow(name), nullptr,
                      table->CountRows() > 0 ? table->GetItemAt(table->CountRows()) : nullptr);
  struct {
    SInt16 v;
    SInt32 row;
  } const cases[] = {{-1, 0}, {0, 0},  {8, 0},  {9, 1},  {15, 1}, {16, 1},
                     {24, 1}, {25, 2}, {47, 3}, {48, 3}, {150, 3}};
  for (const auto& c : cases) {
    SInt32 side = -1;
    EXPECT_EQ(table->GetDropRow(Point{c.v, 10}, side), c.row) << "v " << c.v;
    EXPECT_EQ(side, 0);
  }
}

// A row with `width` children on each of `depth` levels below it, made when it opens.
class TreeRow : public CRowItem {
 public:
  TreeRow(std::string name, int width, int depth)
      : name(std::move(name)), mWidth(width), mDepth(depth) {}
  bool CanExpand() const override { return mDepth > 0; }
  void AddChildRows() override {
    CRowItem* after = nullptr;
    for (int i = 0; mDepth > 0 && i < mWidth; ++i) {
      auto* child = new TreeRow(name + "." + std::to_string(i + 1), mWidth, mDepth - 1);
      GetTable()->InsertItem(child, this, after, true, false);
      after = child;
    }
  }
  int collapses = 0;
  void CollapseAll() override {
    ++collapses;
    CRowItem::CollapseAll();
  }
  std::string name;

 private:
  int mWidth, mDepth;
};

class AltKey : public ToolboxKeySource {
 public:
  AltKey() { SetToolboxKeySource(this); }
  ~AltKey() override { SetToolboxKeySource(nullptr); }
  void GetKeys(KeyMap keys) override { FillKeyMapFromVirtualKeys(this, keys); }
  bool IsKeyDown(int virtualKey) override { return held && virtualKey == 0x12; }
  bool held = false;
};

TEST_F(Rows, TheExpanderOpensOneLevelOrWithAltEveryLevelAndClosesTheWholeSubtree) {
  AltKey alt;
  auto* top = new TreeRow("t", 2, 3);
  table->InsertItem(top, nullptr, nullptr);
  top->ListenToMessage(msg_RowToggleExpand, nullptr);
  EXPECT_EQ(table->CountRows(), 3) << "without Alt one level opens";
  EXPECT_FALSE(table->GetItemAt(2)->IsExpanded());

  top->ListenToMessage(msg_RowToggleExpand, nullptr);
  EXPECT_EQ(table->CountRows(), 1) << "an open row closes with everything below it";
  EXPECT_EQ(top->collapses, 1) << "through CollapseAll, where rows record their closed state";

  alt.held = true;
  top->ListenToMessage(msg_RowToggleExpand, nullptr);
  EXPECT_EQ(table->CountRows(), 1 + 2 + 4 + 8) << "with Alt every level opens";
  for (SInt32 row = 1; row <= table->CountRows(); ++row) {
    CRowItem* item = table->GetItemAt(row);
    if (item->CanExpand()) {
      EXPECT_TRUE(item->IsExpanded()) << static_cast<TreeRow*>(item)->name;
    }
  }
  EXPECT_EQ(table->GetDeepestLevel(), 4);

  // Alt on an open row closes it as without.
  top->ListenToMessage(msg_RowToggleExpand, nullptr);
  EXPECT_EQ(table->CountRows(), 1);
  EXPECT_FALSE(top->IsExpanded());
  EXPECT_EQ(table->GetDeepestLevel(), 1);
}

TEST_F(Rows, ADragNearAnEdgeScrollsARowAtTheEdgesPaceUntilTheRowsEnd) {
  ManualClock clock;
  // 160 pixels of 16-pixel rows show 10 of 14: four rows to scroll.
  for (int i = 0; i < 14; ++i)
    table->InsertItem(new NamedRow(std::to_string(i + 1)), nullptr,
                      table->CountRows() > 0 ? table->GetItemAt(table->CountRows()) : nullptr);
  const Point nearBottom{157, 20}, nearTop{3, 20}, middle{80, 20}, sevenIn{153, 20};
  EXPECT_FALSE(table->IsInAutoScrollZone(nearTop)) << "nothing above to scroll to";
  EXPECT_TRUE(table->IsInAutoScrollZone(nearBottom));
  EXPECT_FALSE(table->IsInAutoScrollZone(middle));

  clock.ticks += 100;
  EXPECT_TRUE(table->AutoScrollImage(nearBottom));
  EXPECT_EQ(table->GetRowsScrolled(), 1);
  EXPECT_FALSE(table->AutoScrollImage(nearBottom)) << "within 5 pixels: every 2 ticks";
  clock.ticks += 2;
  EXPECT_TRUE(table->AutoScrollImage(nearBottom));
  clock.ticks += 9;
  EXPECT_FALSE(table->AutoScrollImage(sevenIn)) << "7 pixels in: every 10 ticks";
  clock.ticks += 1;
  EXPECT_TRUE(table->AutoScrollImage(sevenIn));
  EXPECT_EQ(table->GetRowsScrolled(), 3);
  clock.ticks += 10;
  EXPECT_FALSE(table->AutoScrollImage(middle));
  EXPECT_TRUE(table->AutoScrollImage(nearBottom));
  clock.ticks += 10;
  EXPECT_FALSE(table->AutoScrollImage(nearBottom)) << "the last row shows: nothing moves";
  EXPECT_EQ(table->GetRowsScrolled(), 4);
  EXPECT_FALSE(table->IsInAutoScrollZone(nearBottom));
  EXPECT_TRUE(table->IsInAutoScrollZone(nearTop));
  clock.ticks += 10;
  EXPECT_TRUE(table->AutoScrollImage(nearTop));
  EXPECT_EQ(table->GetRowsScrolled(), 3);
}

TEST(RowTableScroll, EdgesScrollAtTheirPace) {
  struct {
    SInt16 v;
    UInt32 ticks;
    SInt32 direction;
  } const cases[] = {{3, 2, -1}, {3, 1, 0},  {7, 9, 0},   {7, 10, -1}, {50, 100, 0},
                     {97, 2, 1}, {93, 9, 0}, {93, 10, 1}, {0, 0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(CRowTable::AutoScrollDirection(c.v, 0, 100, c.ticks), c.direction)
        << "v " << c.v << " after " << c.ticks << " ticks";
}

}  // namespace

// A top row of its own height with `children` rows of the table's height under it, open.
class TallRow : public NamedRow {
 public:
  TallRow(std::string name, SInt16 height, int children) : NamedRow(std::move(name), children) {
    SetOwnHeight(height);
  }
};

// Rows: a (32) a.1 a.2 (16 each) b (32) c (16): tops 0, 32, 48, 64, 96; 112 pixels in all.
class MixedRows : public Rows {
 protected:
  void SetUp() override {
    Rows::SetUp();
    auto* a = new TallRow("a", 32, 2);
    table->InsertItem(a, nullptr, nullptr);
    a->Expand();
    table->InsertItem(new TallRow("b", 32, 0), nullptr, a);
    table->InsertItem(new NamedRow("c"), nullptr, table->GetTopLevelItems().back());
  }
};

TEST_F(MixedRows, VToRowAndBackFollowTheRowsOwnHeights) {
  ASSERT_EQ(Order(), "a a.1 a.2 b c");
  const SInt32 tops[] = {0, 32, 48, 64, 96};
  for (SInt32 row = 1; row <= 5; ++row) {
    const SInt32 top = tops[row - 1], height = row == 1 || row == 4 ? 32 : 16;
    EXPECT_EQ(table->GetRowTop(row), top) << "row " << row;
    EXPECT_EQ(table->GetRowHeight(row), height) << "row " << row;
    EXPECT_EQ(table->RowAtV(top), row) << "top of row " << row;
    EXPECT_EQ(table->RowAtV(top + height - 1), row) << "bottom of row " << row;
  }
  EXPECT_EQ(table->RowAtV(-1), 0);
  EXPECT_EQ(table->RowAtV(112), 0) << "below the last row";
  EXPECT_EQ(table->GetRowsHeight(), 112);
  EXPECT_EQ(table->GetRowTop(7), 112 + 16) << "past the rows: the table's height";
  const Rect b = table->RowsRect(4, 5);
  EXPECT_EQ(b.top, 64);
  EXPECT_EQ(b.bottom, 112);
  // A click lands on the row whose band holds it, not on the 16-pixel row count.
  auto* b2 = static_cast<NamedRow*>(table->GetItemAt(4));
  EXPECT_EQ(table->ItemAtPortPoint(Point{95, 10}), b2);
  EXPECT_EQ(table->ItemAtPortPoint(Point{50, 10}), table->GetItemAt(3));
  EXPECT_EQ(table->ItemAtPortPoint(Point{115, 10}), nullptr);
}

TEST_F(MixedRows, DropRowsSplitEachRowAtItsOwnMiddle) {
  struct {
    SInt16 v;
    SInt32 row;
  } const cases[] = {{0, 0},  {16, 0}, {17, 1},  {31, 1},  {40, 1}, {41, 2},
                     {80, 3}, {81, 4}, {104, 4}, {105, 5}, {150, 5}};
  for (const auto& c : cases) {
    SInt32 side = -1;
    EXPECT_EQ(table->GetDropRow(Point{c.v, 10}, side), c.row) << "v " << c.v;
  }
}

TEST_F(MixedRows, ScrollingCountsTheRowsHeightsAndShowsTheLastRowWhole) {
  // 70 pixels: from the top a (32) a.1 a.2 fit whole, b does not.
  table->ResizeFrameBy(0, 70 - 160);
  EXPECT_EQ(table->CountRowsInFrame(), 3);
  // The last rows that fit whole: b (32) and c (16) with a.2 (16) above them, 64 pixels.
  EXPECT_EQ(table->GetMostRowsScrolled(), 2);
  table->ScrollRowsTo(10);
  EXPECT_EQ(table->GetRowsScrolled(), 2) << "pinned where the last row shows at the bottom";
  EXPECT_EQ(table->GetRowTop(3), 0);
  EXPECT_EQ(table->GetRowTop(4), 16);
  EXPECT_EQ(table->GetRowTop(1), -48) << "rows above the frame lie above it";
  EXPECT_EQ(table->RowAtV(16), 4);
  EXPECT_EQ(table->RowAtV(-1), 2);
  EXPECT_EQ(table->RowAtV(-33), 1);
  EXPECT_EQ(table->RowAtV(-49), 0);
  EXPECT_EQ(table->ItemAtPortPoint(Point{50, 10}), table->GetItemAt(5));

  table->ScrollRowIntoFrame(1);
  EXPECT_EQ(table->GetRowsScrolled(), 0);
  // b ends at 96, past 70: a alone above it is the fewest (a.1, a.2 and b take 64 pixels, a
  // with them 96).
  table->ScrollRowIntoFrame(4);
  EXPECT_EQ(table->GetRowsScrolled(), 1);
  EXPECT_EQ(table->GetRowTop(4) + table->GetRowHeight(4), 64);
  table->ScrollRowIntoFrame(3);
  EXPECT_EQ(table->GetRowsScrolled(), 1) << "a shown row stays where it is";

  // A frame lower than the tall last row shows it from its top.
  table->ResizeFrameBy(0, 20 - 70);
  EXPECT_EQ(table->CountRowsInFrame(), 1);
  EXPECT_EQ(table->GetMostRowsScrolled(), 4);
  table->ScrollRowIntoFrame(4);
  EXPECT_EQ(table->GetRowsScrolled(), 3) << "a row taller than the frame goes to its top";
}

TEST_F(MixedRows, AutoScrollStopsWhenTheLastTallRowShows) {
  ManualClock clock;
  table->ResizeFrameBy(0, 70 - 160);
  const Point nearBottom{67, 20};
  for (int pass = 0; pass < 5; ++pass) {
    clock.ticks += 2;
    table->AutoScrollImage(nearBottom);
  }
  EXPECT_EQ(table->GetRowsScrolled(), 2);
  EXPECT_FALSE(table->IsInAutoScrollZone(nearBottom));
}
