// The hierarchical row table and its rows. The table keeps its rows in display order, one per
// table row (rows count from 1); a row may have children, which exist only while it is expanded
// (expanding inserts them, collapsing deletes them), so the table only ever holds visible rows.
// The table dispatches drawing and clicks to the rows and keeps the selection as flags on them;
// what a row shows and does is the row's business. A row takes the table's height unless it has
// one of its own; every turn of a v into a row and back goes through the rows' heights. Columns
// have widths of their own, the stretch column taking up changes of the frame's width.
#pragma once

#include <functional>
#include <vector>

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LView.h"

class CRowTable;

enum : MessageT {
  msg_RowToggleExpand = 5000,
  msg_RowSelect = 5010,
  msg_RowUnselect = 5011,
  msg_RowToggleSelect = 5012,
};

struct STableCell {
  SInt32 row;
  SInt32 col;
};

class CRowItem : public LListener {
 public:
  static constexpr OSType kKind = 'rwIt';
  CRowItem() = default;
  ~CRowItem() override = default;

  void ListenToMessage(MessageT message, void* ioParam) override;
  virtual OSType GetKind() const { return kKind; }
  // The row's table row, 0 when it is not in a table.
  virtual SInt32 GetRow() const;
  virtual SInt32 CountDescendants() const;
  virtual SInt32 GetLevelOffset() const { return (mLevel - 1) * mIndentStep + mIndent; }

  virtual void Expand();
  virtual void ExpandAll();
  virtual void Collapse();
  // Collapse here; rows that keep their open state elsewhere record it closed.
  virtual void CollapseAll() { Collapse(); }
  // The expander's click (msg_RowToggleExpand): an open row closes with everything below it; a
  // closed one opens, with `allLevels` (Alt held) every level below it too.
  void ToggleExpander(bool allLevels);
  virtual bool CanExpand() const { return false; }
  bool IsExpanded() const { return mExpanded; }
  virtual bool StartsExpanded() const { return false; }

  // Each refreshes the row only when the flag changes.
  virtual void Select();
  virtual void Unselect();
  bool IsSelected() const { return mSelected; }

  virtual void RefreshRow();

  // True when the row was selected before (nothing changes then); without Shift the row becomes
  // the only selected one, with Shift it joins the selection.
  virtual bool ClickSelect(const STableCell& cell, const SMouseDownEvent& event);
  virtual void ClickSelected(const STableCell&, const SMouseDownEvent&) { Unselect(); }
  virtual void InstallInTable() {}
  virtual void AddedToTable() {}
  // A derived row inserts its children here, with itself as the parent.
  virtual void AddChildRows() {}
  virtual void RemovingChildRows() {}
  virtual void DrawCell(const STableCell&, const Rect&) {}
  // The contents above the bottom line, then the separator on it.
  virtual void Draw(const Rect& rowRect);
  virtual void DrawContents(const Rect&) {}
  virtual void DrawSeparator(SInt16 v, SInt16 left, SInt16 right);
  // Selection, then a drag when the mouse moves with the button held, else a double click, a
  // Shift-click of a selected row (unselects it) or a single click.
  virtual void Click(const STableCell& cell, const SMouseDownEvent& event);
  virtual void StartDrag(const STableCell&, const SMouseDownEvent&) {}
  virtual void DoubleClick(const STableCell&, const SMouseDownEvent&) {}
  virtual void SingleClick(const STableCell&, const SMouseDownEvent&) {}

  virtual void AddChild(CRowItem* item, CRowItem* after);
  virtual void RemoveChild(CRowItem* item);

  CRowTable* GetTable() const { return mTable; }
  CRowItem* GetParent() const { return mParent; }
  const std::vector<CRowItem*>& GetChildren() const { return mChildren; }
  SInt16 GetIndent() const { return mIndent; }
  SInt16 GetIndentStep() const { return mIndentStep; }
  UInt16 GetLevel() const { return mLevel; }
  // The row's own height; 0 takes the table's.
  SInt16 GetOwnHeight() const { return mOwnHeight; }

 protected:
  // Before the row goes into a table.
  void SetOwnHeight(SInt16 height) { mOwnHeight = height < 0 ? SInt16(0) : height; }

 private:
  friend class CRowTable;
  CRowTable* mTable = nullptr;
  CRowItem* mParent = nullptr;
  std::vector<CRowItem*> mChildren;
  SInt16 mIndent = 0;
  SInt16 mIndentStep = 22;
  UInt16 mLevel = 0;
  SInt16 mOwnHeight = 0;
  bool mExpanded = false;
  bool mSelected = false;
};

class CRowTable : public LView {
 public:
  CRowTable(const SPaneInfo& info, SInt16 rowHeight, SInt16 topLevelIndent = 0);
  ~CRowTable() override;  // deletes every row left

  void ClickSelf(const SMouseDownEvent& event) override;
  void DrawSelf() override;
  void ResizeFrameBy(SInt16 dWidth, SInt16 dHeight) override;

  // Columns: widths from column 1.
  void InsertCols(SInt32 count, SInt32 afterCol, SInt16 width);
  SInt32 CountCols() const { return SInt32(mColumnWidths.size()); }
  SInt16 GetColWidth(SInt32 col) const { return mColumnWidths[size_t(col - 1)]; }
  // A column out of range is left alone.
  void SetColWidth(SInt32 col, SInt16 width) {
    if (col >= 1 && col <= CountCols()) mColumnWidths[size_t(col - 1)] = width;
  }
  // The height of a row without one of its own.
  SInt16 GetRowHeight() const { return mRowHeight; }
  // Row `row`'s height; the table's for a row out of range.
  SInt16 GetRowHeight(SInt32 row) const;
  // The v of the top of row `row` in the table's local coordinates, as the rows are scrolled
  // (negative above the frame); past the last row, where rows of the table's height would lie.
  SInt32 GetRowTop(SInt32 row) const;
  // The row whose band holds the local v, as scrolled; 0 above the first row or below the last.
  SInt32 RowAtV(SInt32 v) const;
  // All rows' heights together.
  SInt32 GetRowsHeight() const;
  // 0: the last column.
  SInt32 GetStretchColumn() const { return mStretchColumn; }
  void SetStretchColumn(SInt32 col) { mStretchColumn = col; }
  virtual void AdjustStretchColumn(SInt16 widthDelta);

  SInt32 CountRows() const { return SInt32(mItems.size()); }
  // Null out of range.
  virtual CRowItem* GetItemAt(SInt32 row) const;
  // The row whose cells lie under a point of the window's port; null on empty space.
  CRowItem* ItemAtPortPoint(Point portPoint) const;
  // 0 when the row is not in the table.
  SInt32 IndexOfItem(const CRowItem* item) const;
  // Takes `item`; `after` is the sibling it follows (null: first among its siblings), which puts
  // it after that sibling's descendants too.
  virtual void InsertItem(CRowItem* item, CRowItem* parent, CRowItem* after, bool refresh = true,
                          bool adjustNow = true);
  // Deletes the row and its descendants; a row not in the table is left alone.
  virtual void DeleteItem(CRowItem* item, bool refresh = true, bool adjustNow = true);
  const std::vector<CRowItem*>& GetTopLevelItems() const { return mTopLevel; }
  // Puts the top-level rows in the order `before` gives (stable), each followed by its shown
  // descendants as they were, and redraws the rows.
  using RowOrder = std::function<bool(const CRowItem* one, const CRowItem* two)>;
  void SortTopLevelItems(const RowOrder& before);
  UInt16 GetDeepestLevel() const { return mDeepestLevel; }

  // Kind 0 is every row.
  virtual void SelectAllItems(OSType kind = 0);
  virtual void UnselectAllItems(OSType kind = 0) { SelectOnlyItem(nullptr, kind); }
  virtual void SelectOnlyItem(CRowItem* item, OSType kind = 0);
  virtual CRowItem* GetFirstSelectedItem(OSType kind = 0) const;
  virtual void GetSelectedItems(std::vector<CRowItem*>& list, OSType kind = 0) const;

  virtual void RefreshRows(SInt32 firstRow, SInt32 count);
  // The rectangle of rows firstRow to lastRow across all columns, in port coordinates, as they
  // are scrolled, cut to the frame.
  Rect RowsRect(SInt32 firstRow, SInt32 lastRow) const;

  // Vertical scrolling, in whole rows so that no row shows cut at the frame's top: the number of
  // rows scrolled above the frame. Pinned between 0 and the count that shows the last row at the
  // bottom of the frame (0 while every row fits); the rows are redrawn when it changes.
  SInt32 GetRowsScrolled() const { return mRowsScrolled; }
  void ScrollRowsTo(SInt32 rowsAbove);
  // Whole rows the frame shows from the first one scrolled to, at least 1.
  SInt32 CountRowsInFrame() const;
  // The most rows ScrollRowsTo scrolls: the fewest that show the last row whole at the bottom.
  SInt32 GetMostRowsScrolled() const;
  // Scrolls the least that shows the row whole; nothing for a row outside the table.
  void ScrollRowIntoFrame(SInt32 row);

  // The row after which a drop at the local point inserts (0: before the first); the lower half
  // of a row is after it, its upper half and the middle line before it.
  virtual SInt32 GetDropRow(Point localPoint, SInt32& outSide) const;
  // Which way a drag at the local point scrolls (-1 up, 1 down, 0 not) when `ticksSince` have
  // passed since the last scroll: within 5 pixels of an edge every 2 ticks, within 10 every 10.
  static SInt32 AutoScrollDirection(SInt16 pointV, SInt16 top, SInt16 bottom, UInt32 ticksSince);
  // A drag at the local point scrolls one row toward the edge it is near, as AutoScrollDirection
  // paces it against the last scroll of any table (one clock for the program); true when the
  // rows moved.
  bool AutoScrollImage(Point localPoint);
  // Within 10 pixels of the top edge with rows above the frame, or of the bottom edge with rows
  // below it.
  bool IsInAutoScrollZone(Point localPoint) const;

  // Hooks.
  // Paints the frame before the rows are drawn over it: white.
  virtual void DrawBackground(const Rect& frame);
  virtual void DeepestLevelChanged() { ++mDeepestLevelChanges; }
  virtual void ClickOutsideCells(Point, const SMouseDownEvent&) {}
  SInt32 GetDeepestLevelChanges() const { return mDeepestLevelChanges; }
  bool GetAdjustImage() const { return mAdjustImage; }

 private:
  bool CellAt(Point localPoint, STableCell& outCell) const;
  void RemoveFrom(std::vector<CRowItem*>& list, CRowItem* item);

  std::vector<CRowItem*> mItems;
  std::vector<CRowItem*> mTopLevel;
  std::vector<SInt16> mColumnWidths;
  SInt16 mRowHeight;
  SInt16 mTopLevelIndent;
  UInt16 mDeepestLevel = 0;
  bool mAdjustImage = true;
  SInt32 mDropRow = -1;
  SInt32 mDropSide = 0;
  SInt32 mStretchColumn = 0;
  SInt32 mDeepestLevelChanges = 0;
  SInt32 mRowsScrolled = 0;
  UInt32 mLastAutoScroll = 0;  // when the table last scrolled under a drag, in ticks
};
