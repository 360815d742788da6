// The project's bin window (view hierarchy 24010 "Clip Bin"): the info pane about the selected
// row at the top, the column header with the sort-direction button at its right end, and the row
// table below, which fills the rest of the window.
//
//   CB_Window 'CBwn'           under the project document; its latent target is the table
//     CB_RootView 1001 'CBvw'  the message hub: the project's clips in and out, rows opened
//       CB_InfoView 1002 'CBiv'
//       CB_RowTableHeader 1003 'CBth'
//       CBevelButton 1005      the sort direction
//       CB_RowTable 1000 'CBrt'
#pragma once

#include "platform/classlib/LView.h"
#include "platform/classlib/LWindow.h"

class CB_RowItem;
class CB_RowTable;
class CB_RowTableHeader;
class CBevelButton;
class ProjectDoc;

enum : ResID { kBinWindowID = 24010 };
enum : PaneIDT {
  kBinTablePane = 1000,
  kBinRootPane = 1001,
  kBinInfoPane = 1002,
  kBinHeaderPane = 1003,
  kBinSortDirectionPane = 1005,
};
enum : MessageT { msg_BinSortDirection = 1005 };

// The pane at the top that names the selected row and lists its frame size and rate.
class CB_InfoView : public LView {
 public:
  static constexpr ClassIDT class_ID = 'CBiv';
  explicit CB_InfoView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  // 'nilP' for a null row.
  void ShowRow(CB_RowItem* row);
  void Clear();
  CB_RowItem* GetRow() const { return mRow; }
  void DrawSelf() override;

 private:
  CB_RowItem* mRow = nullptr;
};

class CB_RootView : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'CBvw';
  explicit CB_RootView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }

  // Finds its panes (-1 when one is missing or of another class) and links them.
  void FinishCreateSelf() override;
  // Lists the document's clips, in the bin's order, and follows its project from now on.
  void SetBin(ProjectDoc* doc);
  void ListenToMessage(MessageT message, void* ioParam) override;
  // Lays the panes out for the view's size: the info pane and the header keep their height.
  void ResizeFrameBy(SInt16 dWidth, SInt16 dHeight) override;
  void LayOutPanes();

  CB_RowTable* GetTable() const { return mTable; }
  CB_RowTableHeader* GetHeader() const { return mHeader; }
  CB_InfoView* GetInfo() const { return mInfo; }

 private:
  CB_RowTable* mTable = nullptr;
  CB_RowTableHeader* mHeader = nullptr;
  CB_InfoView* mInfo = nullptr;
  CBevelButton* mSortButton = nullptr;
  ProjectDoc* mDoc = nullptr;
};

// Closing the bin window replaces the project by a new one: the window runs the command the
// program installs for that (none: it only closes).
class CB_Window : public LWindow {
 public:
  static constexpr ClassIDT class_ID = 'CBwn';
  CB_Window(const SWindowInfo& info, LCommander* superCommander) : LWindow(info, superCommander) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void FinishCreateSelf() override;
  void ResizeFrameBy(SInt16 dWidth, SInt16 dHeight) override;
  void DoClose() override;
  CB_RootView* GetRootView() const;
};
void SetBinWindowCloseCommand(CommandT command);

// Makes the document's bin window from 24010, lists its clips and shows it.
CB_Window* MakeBinWindow(ProjectDoc* doc);
// Registers 'CBwn', 'CBvw', 'CBiv', 'CBth' and 'CBrt' with the view reader.
void RegisterBinWindowClasses();
