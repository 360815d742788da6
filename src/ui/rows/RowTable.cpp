/*
 * Keeps a tree of rows flattened into one list in display order and draws, scrolls, selects and
 * hit-tests it. mItems has the shown rows and owns them; mTopLevel and the rows' mChildren repeat
 * the same pointers as a tree, and InsertItem and DeleteItem keep them in step. A click goes from
 * ClickSelf through CellAt to the row's Click, which settles the selection before a drag, double
 * click or single click. Expanding and collapsing go back through the table to insert and delete
 * child rows. Scrolling counts whole rows in mRowsScrolled, and GetRowTop and RowAtV measure from
 * there.
 */
#include "ui/rows/RowTable.h"

#include <algorithm>

#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/UIControls.h"

namespace {

constexpr int kVirtualKeyAlt = 0x12;  // the menu key

// Restores a flag at the end of a scope.
class StSaveFlag {
 public:
  StSaveFlag(bool& flag, bool value) : mFlag(flag), mSaved(flag) { mFlag = value; }
  ~StSaveFlag() { mFlag = mSaved; }
  StSaveFlag(const StSaveFlag&) = delete;
  StSaveFlag& operator=(const StSaveFlag&) = delete;

 private:
  bool& mFlag;
  bool mSaved;
};

// From where the mouse is when asked, not where the click was: the click's point and a later
// reading of the mouse need not agree to the pixel, and a click must not turn into a drag.
bool MouseMovedWhileDown(const LWindow* window) {
  MouseSource& mouse = GetMouseSource();
  if (!mouse.StillDown()) return false;
  const Point from = mouse.GetMouse(window);
  // Waits here as long as the button is held still; a move of one pixel ends the wait as a drag.
  while (mouse.StillDown()) {
    const Point now = mouse.GetMouse(window);
    if (now.h != from.h || now.v != from.v) return true;
    mouse.Pause();
  }
  return false;
}

}  // namespace

// ---- CRowItem

void CRowItem::ListenToMessage(MessageT message, void*) {
  switch (message) {
    case msg_RowToggleExpand:
      ToggleExpander(IsVirtualKeyDown(kVirtualKeyAlt));
      break;
    case msg_RowSelect:
      Select();
      break;
    case msg_RowUnselect:
      Unselect();
      break;
    case msg_RowToggleSelect:
      IsSelected() ? Unselect() : Select();
      break;
    default:
      break;
  }
}

SInt32 CRowItem::GetRow() const { return mTable != nullptr ? mTable->IndexOfItem(this) : 0; }

SInt32 CRowItem::CountDescendants() const {
  SInt32 count = 0;
  for (const CRowItem* child : mChildren) count += child->CountDescendants() + 1;
  return count;
}

void CRowItem::Expand() {
  if (mExpanded) return;
  mExpanded = true;
  AddChildRows();
}

void CRowItem::ExpandAll() {
  Expand();
  // A copy, so that a child list changed during the expansion does not upset the loop.
  const std::vector<CRowItem*> children = mChildren;
  for (CRowItem* child : children) child->ExpandAll();
}

void CRowItem::ToggleExpander(bool allLevels) {
  if (IsExpanded())
    CollapseAll();
  else if (allLevels)
    ExpandAll();
  else
    Expand();
}

void CRowItem::Collapse() {
  mExpanded = false;
  RemovingChildRows();
  if (mTable == nullptr) return;
  // Each deletion takes the child out of the list.
  while (!mChildren.empty()) mTable->DeleteItem(mChildren.front(), true, false);
}

void CRowItem::Select() {
  if (mSelected) return;
  mSelected = true;
  RefreshRow();
}

void CRowItem::Unselect() {
  if (!mSelected) return;
  mSelected = false;
  RefreshRow();
}

void CRowItem::RefreshRow() {
  if (mTable != nullptr) mTable->RefreshRows(GetRow(), 1);
}

bool CRowItem::ClickSelect(const STableCell&, const SMouseDownEvent& event) {
  // A row already selected leaves the rest of the selection alone, so several rows are still
  // selected when StartDrag runs.
  if (mSelected) return true;
  if ((event.macEvent.modifiers & shiftKey) == 0) {
    if (mTable != nullptr) mTable->SelectOnlyItem(this);
  } else {
    Select();
  }
  return false;
}

void CRowItem::Click(const STableCell& cell, const SMouseDownEvent& event) {
  // Kept from before the selection changes: a Shift-click on an unselected row selects it here and
  // must not go on to ClickSelected, which would unselect it again.
  const bool wasSelected = ClickSelect(cell, event);
  const LWindow* window = mTable != nullptr ? mTable->GetWindow() : nullptr;
  if (MouseMovedWhileDown(window)) {
    StartDrag(cell, event);
    return;
  }
  if (UMouseTracking::GetClickCount() > 1)
    DoubleClick(cell, event);
  else if (wasSelected && (event.macEvent.modifiers & shiftKey) != 0)
    ClickSelected(cell, event);
  else
    SingleClick(cell, event);
}

void CRowItem::Draw(const Rect& rowRect) {
  Rect contents = rowRect;
  contents.bottom = SInt16(contents.bottom - 1);
  DrawContents(contents);
  DrawSeparator(SInt16(rowRect.bottom - 1), rowRect.left, SInt16(rowRect.right - 1));
}

void CRowItem::DrawSeparator(SInt16 v, SInt16 left, SInt16 right) {
  StColorPenState saved;
  const RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  MoveTo(left, v);
  MacLineTo(right, v);
}

void CRowItem::AddChild(CRowItem* item, CRowItem* after) {
  auto at = std::find(mChildren.begin(), mChildren.end(), after);
  mChildren.insert(at == mChildren.end() ? mChildren.begin() : at + 1, item);
  item->mLevel = UInt16(mLevel + 1);
}

void CRowItem::RemoveChild(CRowItem* item) {
  mChildren.erase(std::remove(mChildren.begin(), mChildren.end(), item), mChildren.end());
}

// ---- CRowTable

CRowTable::CRowTable(const SPaneInfo& info, SInt16 rowHeight, SInt16 topLevelIndent)
    : LView(info), mRowHeight(std::max<SInt16>(1, rowHeight)), mTopLevelIndent(topLevelIndent) {}

CRowTable::~CRowTable() {
  // mItems has the children too and a row's destructor does not delete its own, so each row is
  // deleted once.
  for (CRowItem* item : mItems) delete item;
}

void CRowTable::InsertCols(SInt32 count, SInt32 afterCol, SInt16 width) {
  afterCol = std::clamp<SInt32>(afterCol, 0, CountCols());
  mColumnWidths.insert(mColumnWidths.begin() + afterCol, size_t(std::max<SInt32>(0, count)), width);
}

void CRowTable::AdjustStretchColumn(SInt16 widthDelta) {
  if (mColumnWidths.empty()) return;
  const SInt32 col = mStretchColumn == 0 ? CountCols() : mStretchColumn;
  if (col < 1 || col > CountCols()) return;
  mColumnWidths[size_t(col - 1)] = SInt16(mColumnWidths[size_t(col - 1)] + widthDelta);
}

void CRowTable::ResizeFrameBy(SInt16 dWidth, SInt16 dHeight) {
  LView::ResizeFrameBy(dWidth, dHeight);
  AdjustStretchColumn(dWidth);
  // A taller frame shows more rows and so scrolls less far; passing the same count again pins it
  // to the new limit.
  ScrollRowsTo(mRowsScrolled);
}

SInt16 CRowTable::GetRowHeight(SInt32 row) const {
  const CRowItem* item = GetItemAt(row);
  return item != nullptr && item->mOwnHeight > 0 ? item->mOwnHeight : mRowHeight;
}

// Row mRowsScrolled + 1 sits at 0; later rows add heights and earlier ones subtract them. With 3
// rows scrolled and heights of 20, row 5 is at 20 and row 2 at -40.
SInt32 CRowTable::GetRowTop(SInt32 row) const {
  SInt32 top = 0;
  if (row > mRowsScrolled) {
    for (SInt32 r = mRowsScrolled + 1; r < row; ++r) top += GetRowHeight(r);
  } else {
    for (SInt32 r = row; r <= mRowsScrolled; ++r) top -= GetRowHeight(r);
  }
  return top;
}

SInt32 CRowTable::RowAtV(SInt32 v) const {
  SInt32 row = mRowsScrolled + 1;
  SInt32 top = 0;
  // Above the frame the walk goes back up. With 3 rows scrolled and heights of 20, v -25 passes
  // row 3 (-20 to 0) and finds row 2 (-40 to -20).
  if (v < 0) {
    for (row = mRowsScrolled; row >= 1; --row) {
      top -= GetRowHeight(row);
      if (v >= top) return row;
    }
    return 0;
  }
  for (; row <= CountRows(); ++row) {
    top += GetRowHeight(row);
    if (v < top) return row;
  }
  return 0;
}

SInt32 CRowTable::GetRowsHeight() const {
  SInt32 height = 0;
  for (SInt32 row = 1; row <= CountRows(); ++row) height += GetRowHeight(row);
  return height;
}

SInt32 CRowTable::CountRowsInFrame() const {
  const Rect frame = GetFrameRect();
  const SInt32 room = frame.bottom - frame.top;
  SInt32 count = 0, used = 0;
  // Ends because no row is less than 1 pixel high: own heights count only above 0, and the
  // constructor raises the table's to at least 1.
  for (SInt32 row = mRowsScrolled + 1;; ++row) {
    used += GetRowHeight(row);  // past the last row, rows of the table's height
    if (used > room) break;
    ++count;
  }
  return std::max<SInt32>(1, count);
}

// Adds heights from the last row up until one no longer fits. With ten rows of 20 in a frame of
// 90, rows 10 to 7 take 80 and row 6 would make 100, so 6 rows scroll off. When all fit, the count
// runs down to 0.
SInt32 CRowTable::GetMostRowsScrolled() const {
  const Rect frame = GetFrameRect();
  const SInt32 room = frame.bottom - frame.top;
  SInt32 used = 0, row = CountRows();
  for (; row >= 1; --row) {
    used += GetRowHeight(row);
    if (used > room) break;
  }
  // A last row taller than the frame shows from its top.
  return std::min<SInt32>(row, std::max<SInt32>(0, CountRows() - 1));
}

void CRowTable::ScrollRowsTo(SInt32 rowsAbove) {
  rowsAbove = std::clamp<SInt32>(rowsAbove, 0, GetMostRowsScrolled());
  if (rowsAbove == mRowsScrolled) return;
  mRowsScrolled = rowsAbove;
  Refresh();
}

void CRowTable::ScrollRowIntoFrame(SInt32 row) {
  if (row < 1 || row > CountRows()) return;
  if (row <= mRowsScrolled) {
    ScrollRowsTo(row - 1);
    return;
  }
  const Rect frame = GetFrameRect();
  const SInt32 room = frame.bottom - frame.top;
  // Past this test the row ends below the frame. For row 8 in a frame of 90 with rows of 20, rows
  // 7, 6 and 5 fit above it (80 in all), which leaves 4 scrolled off.
  if (GetRowTop(row) + GetRowHeight(row) <= room) return;
  // The fewest rows above that end the row within the frame, the row itself at the top at most.
  SInt32 above = row - 1, used = GetRowHeight(row);
  while (above > 0 && used + GetRowHeight(above) <= room) used += GetRowHeight(above--);
  ScrollRowsTo(above);
}

CRowItem* CRowTable::GetItemAt(SInt32 row) const {
  return row >= 1 && row <= CountRows() ? mItems[size_t(row - 1)] : nullptr;
}

SInt32 CRowTable::IndexOfItem(const CRowItem* item) const {
  const auto at = std::find(mItems.begin(), mItems.end(), item);
  return at == mItems.end() ? 0 : SInt32(at - mItems.begin()) + 1;
}

void CRowTable::InsertItem(CRowItem* item, CRowItem* parent, CRowItem* after, bool refresh,
                           bool adjustNow) {
  // The flag holds for the whole call, hooks included; nested inserts from Expand set their own
  // and put this one back.
  StSaveFlag adjust(mAdjustImage, adjustNow);
  // The number of rows above the new one. After a sibling at row 4 with 2 descendants, n is 6 and
  // the item becomes row 7; with only a parent it comes directly below the parent; with neither it
  // is row 1.
  SInt32 n = 0;
  if (after != nullptr)
    n = IndexOfItem(after) + after->CountDescendants();
  else if (parent != nullptr)
    n = IndexOfItem(parent);
  item->mTable = this;
  item->mParent = parent;
  if (parent != nullptr) {
    item->mIndent = SInt16(parent->mIndent + parent->mIndentStep);
    parent->AddChild(item, after);
  } else {
    item->mIndent = mTopLevelIndent;
    item->mLevel = 1;
  }
  mItems.insert(mItems.begin() + n, item);
  if (parent == nullptr) {
    auto at = std::find(mTopLevel.begin(), mTopLevel.end(), after);
    mTopLevel.insert(at == mTopLevel.end() ? mTopLevel.begin() : at + 1, item);
  }
  if (refresh) RefreshRows(n + 1, CountRows() - n);
  if (item->mLevel > mDeepestLevel) {
    mDeepestLevel = item->mLevel;
    DeepestLevelChanged();
  }
  // The hooks run once the row is in the lists, so they can ask for its row number. Expanding
  // comes last, since the children are placed by this row's position.
  item->AddedToTable();
  item->InstallInTable();
  if (item->CanExpand() && item->StartsExpanded()) item->Expand();
}

void CRowTable::RemoveFrom(std::vector<CRowItem*>& list, CRowItem* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

void CRowTable::DeleteItem(CRowItem* item, bool refresh, bool adjustNow) {
  StSaveFlag adjust(mAdjustImage, adjustNow);
  // Compares pointers only, so a null or unknown row is turned away without being read.
  if (IndexOfItem(item) == 0) return;
  // Deletes the descendants first, through DeleteItem again for each child, so that only this
  // row's own entry is left to remove.
  item->Collapse();
  const SInt32 row = IndexOfItem(item);
  // Done before the removal, while the rows still have their old places: the band that the last
  // row leaves must be redrawn as well.
  if (refresh) RefreshRows(row, CountRows() - row + 1);
  RemoveFrom(mItems, item);
  RemoveFrom(mTopLevel, item);
  CRowItem* parent = item->mParent;
  if (parent != nullptr) parent->RemoveChild(item);
  const bool siblingsGone = parent != nullptr ? parent->mChildren.empty() : mTopLevel.empty();
  // A remaining sibling has the same level, so the full search is needed only when the last of
  // them goes. It may still find that level under another parent, and then the hook does not run.
  if (item->mLevel == mDeepestLevel && siblingsGone) {
    UInt16 deepest = 0;
    for (auto it = mItems.rbegin(); it != mItems.rend(); ++it)
      deepest = std::max(deepest, (*it)->mLevel);
    if (deepest != mDeepestLevel) {
      mDeepestLevel = deepest;
      DeepestLevelChanged();
    }
  }
  delete item;
  // Fewer rows may scroll less far.
  ScrollRowsTo(mRowsScrolled);
}

void CRowTable::SortTopLevelItems(const RowOrder& before) {
  std::vector<CRowItem*> order = mTopLevel;
  std::stable_sort(order.begin(), order.end(), before);
  std::vector<CRowItem*> items;
  items.reserve(mItems.size());
  for (CRowItem* top : order) {
    // mItems keeps its old order until the move below, so each top-level row's block can be found
    // and copied whole: at row 4 with 2 descendants, rows 4 to 6.
    const auto at = mItems.begin() + (IndexOfItem(top) - 1);
    items.insert(items.end(), at, at + 1 + top->CountDescendants());
  }
  mItems = std::move(items);
  mTopLevel = std::move(order);
  RefreshRows(1, CountRows());
}

void CRowTable::SelectAllItems(OSType kind) {
  for (CRowItem* item : mItems)
    if ((kind == 0 || item->GetKind() == kind) && !item->IsSelected()) item->Select();
}

// When a kind is given, rows of other kinds stay selected, but the row passed in is selected
// whatever its kind.
void CRowTable::SelectOnlyItem(CRowItem* only, OSType kind) {
  for (CRowItem* item : mItems)
    if (item != only && (kind == 0 || item->GetKind() == kind) && item->IsSelected())
      item->Unselect();
  if (only != nullptr && !only->IsSelected()) only->Select();
}

CRowItem* CRowTable::GetFirstSelectedItem(OSType kind) const {
  for (CRowItem* item : mItems)
    if ((kind == 0 || item->GetKind() == kind) && item->IsSelected()) return item;
  return nullptr;
}

void CRowTable::GetSelectedItems(std::vector<CRowItem*>& list, OSType kind) const {
  for (CRowItem* item : mItems)
    if ((kind == 0 || item->GetKind() == kind) && item->IsSelected()) list.push_back(item);
}

Rect CRowTable::RowsRect(SInt32 firstRow, SInt32 lastRow) const {
  const Rect frame = GetFrameRect();
  const SInt32 top = frame.top + GetRowTop(firstRow);
  const SInt32 bottom = frame.top + GetRowTop(lastRow) + GetRowHeight(lastRow);
  return Rect{SInt16(std::max<SInt32>(top, frame.top)), frame.left,
              SInt16(std::min<SInt32>(bottom, frame.bottom)), frame.right};
}

void CRowTable::RefreshRows(SInt32 firstRow, SInt32 count) {
  if (count <= 0 || !IsVisible()) return;
  const Rect r = RowsRect(firstRow, firstRow + count - 1);
  if (r.bottom <= r.top) return;
  if (LWindow* window = GetWindow()) window->InvalidatePortRect(r);
}

bool CRowTable::CellAt(Point local, STableCell& out) const {
  if (local.v < 0 || local.h < 0) return false;
  const SInt32 row = RowAtV(local.v);
  if (row == 0) return false;
  SInt32 left = 0;
  for (SInt32 col = 1; col <= CountCols(); ++col) {
    // Now the column's right edge: with widths 50 and 30, h 49 is in column 1, 50 in column 2 and
    // 80 in none.
    left += GetColWidth(col);
    if (local.h < left) {
      out = {row, col};
      return true;
    }
  }
  return false;
}

CRowItem* CRowTable::ItemAtPortPoint(Point portPoint) const {
  PortToLocalPoint(portPoint);
  STableCell cell{};
  return CellAt(portPoint, cell) ? GetItemAt(cell.row) : nullptr;
}

SInt32 CRowTable::GetDropRow(Point local, SInt32& outSide) const {
  outSide = 0;
  if (local.v < 0) return 0;
  STableCell cell{};
  // The point's own h is left out, so a drop to the right of the columns still finds its row. A
  // point below the rows inserts after the last.
  if (!CellAt(Point{local.v, 0}, cell) || CountCols() == 0) return CountRows();
  const SInt32 top = GetRowTop(cell.row);
  const SInt32 bottom = top + GetRowHeight(cell.row);
  const SInt32 middle = top + (bottom - top) / 2;
  return local.v > middle ? cell.row : cell.row - 1;
}

SInt32 CRowTable::AutoScrollDirection(SInt16 pointV, SInt16 top, SInt16 bottom, UInt32 ticksSince) {
  // A distance below 0 is past the edge and counts as near. At 8 pixels, 5 ticks are too soon and
  // 10 are enough; at 4 pixels, 2 are enough.
  auto near = [ticksSince](SInt32 distance) {
    return (distance <= 5 && ticksSince >= 2) || (distance <= 10 && ticksSince >= 10);
  };
  if (near(pointV - top)) return -1;
  if (near(bottom - pointV)) return 1;
  return 0;
}

bool CRowTable::AutoScrollImage(Point local) {
  const UInt32 now = TickCount();
  const SInt32 direction = AutoScrollDirection(local.v, 0, GetHeight(), now - mLastAutoScroll);
  if (direction == 0) return false;
  // The wait starts again even when the table is at its limit and no row moves.
  mLastAutoScroll = now;
  const SInt32 before = mRowsScrolled;
  ScrollRowsTo(mRowsScrolled + direction);
  return mRowsScrolled != before;
}

bool CRowTable::IsInAutoScrollZone(Point local) const {
  const SInt32 most = GetMostRowsScrolled();
  return (local.v <= 10 && mRowsScrolled > 0) ||
         (GetHeight() - local.v <= 10 && mRowsScrolled < most);
}

void CRowTable::ClickSelf(const SMouseDownEvent& event) {
  Point local = event.whereWindow;
  PortToLocalPoint(local);
  STableCell cell{};
  if (CellAt(local, cell)) {
    if (CRowItem* item = GetItemAt(cell.row)) item->Click(cell, event);
  } else {
    ClickOutsideCells(local, event);
  }
}

void CRowTable::DrawBackground(const Rect& frame) {
  StColorPenState saved;
  BackColor(whiteColor);
  EraseRect(&frame);
}

void CRowTable::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  DrawBackground(frame);
  SInt16 right = frame.left;
  for (SInt16 width : mColumnWidths) right = SInt16(right + width);
  // Kept in 32 bits, since heights are added before the test against the frame; the break ensures
  // that only a top above the frame's bottom is narrowed.
  SInt32 top = frame.top;
  for (SInt32 row = mRowsScrolled + 1; row <= CountRows(); ++row) {
    if (top >= frame.bottom) break;
    const SInt32 bottom = top + GetRowHeight(row);
    Rect rowRect{SInt16(top), frame.left, SInt16(std::min<SInt32>(bottom, frame.bottom)),
                 std::min(right, frame.right)};
    top = bottom;
    CRowItem* item = GetItemAt(row);
    item->Draw(rowRect);
    SInt16 left = frame.left;
    for (SInt32 col = 1; col <= CountCols(); ++col) {
      const Rect cellRect{rowRect.top, left, rowRect.bottom, SInt16(left + GetColWidth(col))};
      item->DrawCell({row, col}, cellRect);
      left = cellRect.right;
    }
  }
}
