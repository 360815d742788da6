// The bin window's row table: eight columns (ui/bin/BinRows.h), rows kept sorted by the chosen
// column in the chosen direction, the commands and keys that act on the selected row while the
// table is the window's target, and footage dropped from the desktop.
//
// The table broadcasts to the window's root view and header: the rows' 9940/9941 (selection),
// 9906 (open a clip row's clip, with its ClipRef), 9942 (a row is about to be deleted) and 205
// (the header follows a change of the columns). A right click shows the context menu of
// BinContextMenu.h; a clip row dragged onto a composition row becomes a layer of it.
#pragma once

#include <memory>

#include "platform/classlib/LCommander.h"
#include "platform/classlib/LDragAndDrop.h"
#include "ui/bin/BinRows.h"

class Clip;
class CB_ClipItem;
class CB_CompItem;
class CorvaxCompGraph;
class ClipRef;
class ProjectDoc;

enum : CommandT {
  cmd_BinClear = 115,
  cmd_BinClipProxySettings = 1271,
  cmd_BinReplaceFootage = 1272,
  cmd_BinImportFootage = 1285,
  cmd_BinSelectNone = 3200,
  cmd_BinMakeComposite = 7001,
};

enum : MessageT { msg_BinColumnsChanged = 205 };

// What the table asks of the program: importing a dropped file as a clip (which the caller owns;
// null once the failure has been said) and whether a file is a project file. The defaults read
// the file with the media importers and say nothing, and take 'cpr ' files as projects. Found up
// the table's commander chain.
struct BinTableServices {
  Clip* (*importFile)(const FSSpec& file) = nullptr;
  bool (*isProjectFile)(const FSSpec& file) = nullptr;
};

class CB_RowTable : public CRowTable, public LBroadcaster, public LCommander, public LDropArea {
 public:
  static constexpr ClassIDT class_ID = 'CBrt';
  static constexpr SInt16 kRowHeight = 20;
  static constexpr SInt16 kTopLevelIndent = 16;
  static constexpr SInt16 kMinTypeWidth = 100;

  CB_RowTable(const SPaneInfo& info, LCommander* superCommander);
  ~CB_RowTable() override;
  ClassIDT GetClassID() const override { return class_ID; }

  // The project document the rows belong to: deletions and undo steps go through it.
  void SetProjectDoc(ProjectDoc* doc) { mDoc = doc; }
  ProjectDoc* GetProjectDoc() const { return mDoc; }

  // Sort state. A key of 1 to 8 installs that column's comparator and re-sorts; any key redraws.
  void SetSortKey(SInt32 key);
  SInt32 GetSortKey() const { return mSortKey; }
  void ToggleSortDirection();
  bool IsSortDescending() const { return mDescending; }
  void Resort();

  // Rows go to their sorted place.
  void InsertItem(CRowItem* item, CRowItem* parent, CRowItem* after, bool refresh = true,
                  bool adjustNow = true) override;
  // A selected row hands the selection to the row below it, or above it at the end; 'nilP' for a
  // row that is not a bin row.
  void DeleteItem(CRowItem* item, bool refresh = true, bool adjustNow = true) override;
  // The last column fills the frame, never narrower than 100.
  void AdjustStretchColumn(SInt16 widthDelta) override;
  void ResizeFrameBy(SInt16 dWidth, SInt16 dHeight) override;
  // The table's grey, with the sorted column as one tinted stripe down the whole frame.
  void DrawBackground(const Rect& frame) override;
  // Clears the selection; a double click imports footage.
  void ClickOutsideCells(Point local, const SMouseDownEvent& event) override;

  CB_ClipItem* AddClipRow(const ClipRef& clip);
  void RemoveClipRow(const Clip& clip);
  // A composition that has a row already keeps it (and it is not selected again).
  CB_CompItem* AddCompRow(CorvaxCompGraph& composition);
  void RemoveCompRow(const CorvaxCompGraph& composition);
  // Removes the row's clip or composition from the project as an undoable step; its row goes
  // when the project says so.
  void DeleteRowObject(CRowItem* row);
  // A released press on a clip row's proxy button: the proxy switched on or off as one undo step,
  // or, for a clip without a proxy or with Alt held, its proxy settings asked for.
  void ProxyButtonClicked(CB_ClipItem& row, bool alt);

  bool ObeyCommand(CommandT command, void* ioParam) override;
  void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                         UInt16& outMark, StringPtr outName) override;
  // Return/Enter open the clip, Delete/Backspace remove the row's object, Up/Down move the
  // selection (Alt: to the first or last row) and scroll it into the frame; Page Up/Down scroll
  // a frame's worth of rows, Home/End to the first or last row, keeping the selection.
  bool HandleKeyPress(const EventRecord& event) override;

  // Drops: files of a readable type that are neither a project nor footage of the project's
  // clips; a drag is taken only when every item is. Or clip rows of this program, over a
  // composition row only (its drop point, in port coordinates).
  LPane* GetDropPane() override { return this; }
  bool ItemIsAcceptable(const SDragItem& item) override;
  bool DragIsAcceptable(const SDragData& drag) override;
  // Each file becomes a clip of the project, one undo step each; the last one ends selected. A
  // clip row becomes a new top layer of the composition row's composition, one undo step, and
  // that row ends selected.
  bool ReceiveDragItems(const SDragData& drag) override;
  // The composition row under a clip row's drag shows framed; a drag near the top or bottom edge
  // scrolls the rows, a clip row's too.
  void EnterDropArea(const SDragData& drag) override;
  void InsideDropArea(Point portPoint) override;
  void LeaveDropArea() override;
  CB_CompItem* GetDropTargetRow() const { return mDropTarget; }

 private:
  void BuildColumns();
  CB_ClipItem* SelectedClipRow() const;
  // The composition row under a port point, when the drag is of clip rows only.
  CB_CompItem* CompRowForClipDrag(const SDragData& drag, Point portPoint) const;
  void SetDropTarget(CB_CompItem* row);

  std::unique_ptr<CB_RIComparator> mComparator;
  ProjectDoc* mDoc = nullptr;
  SInt32 mSortKey = 0;
  bool mDescending = false;
  CB_CompItem* mDropTarget = nullptr;
  bool mDraggingClips = false;
};
