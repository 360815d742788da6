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

#include "graphics/GraphicPort.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LView.h"
#include "platform/classlib/LWindow.h"

class CB_RowItem;
class Clip;
class CB_RowTable;
class CB_RowTableHeader;
class CBevelButton;
class RubText;
class ProjectDoc;
class BinWindowState;

enum : ResID { kBinWindowID = 24010 };
enum : PaneIDT {
  kBinTablePane = 1000,
  kBinRootPane = 1001,
  kBinInfoPane = 1002,
  kBinHeaderPane = 1003,
  kBinSortDirectionPane = 1005,
};
enum : PaneIDT {
  kInfoThumbnailPane = 1400,
  kInfoFrameLabelPane = 1406,
  kInfoFrameNumberPane = 1407,
  kInfoPreviousPane = 1408,
  kInfoNextPane = 1409,
};
enum : MessageT {
  msg_BinSortDirection = 1005,
  msg_InfoFrameDragged = 1406,
  msg_InfoPreviousFrame = 1408,
  msg_InfoNextFrame = 1409,
};

// The frame number of the info pane's stepper: a caption whose value is the number it shows,
// right-aligned on the pane's grey.
class CB_FrameCaption : public LCaption {
 public:
  static constexpr ClassIDT class_ID = 'CBfc';
  CB_FrameCaption(const SPaneInfo& info, ConstStr255Param text);
  ClassIDT GetClassID() const override { return class_ID; }
  // Any number: not held to the control's limits, which the "Frame:" label keeps instead.
  void SetValue(SInt32 value) override;
  SInt32 GetValue() const override { return mNumber; }
  // Empty: no number (the caption shows nothing).
  void Clear();
  void DrawSelf() override;

 private:
  SInt32 mNumber = 0;
};

// The pane at the top about the selected row: a thumbnail of one of its frames, its name and four
// lines of properties, and a frame stepper ("Frame:", the number, two arrows) choosing the frame.
// The thumbnail is rendered into its own port only when the row or the frame changes, or when the
// clip's frame it shows is changed (a stroke, a dropped picture, an undo).
class CB_InfoView : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'CBiv';
  explicit CB_InfoView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  // Finds the stepper's panes (-1 when one is missing) and the thumbnail's place ('asrt').
  void FinishCreateSelf() override;
  // 'nilP' for a null row. Keeps the frame number when the row has it, else clamps it.
  void ShowRow(CB_RowItem* row);
  void Clear();
  CB_RowItem* GetRow() const { return mRow; }
  SInt32 GetFrame() const { return mFrame; }
  const Rect& GetThumbnailRect() const { return mThumbRect; }
  bool IsThumbnailValid() const { return mThumbValid; }
  void DrawSelf() override;
  // The label's release and the two arrows step the frame within the label's limits; the shown
  // clip's msg_ClipFramesChanged over the shown frame renders the thumbnail again.
  void ListenToMessage(MessageT message, void* ioParam) override;

 private:
  void SetFrame(SInt32 frame);
  void InvalidateThumbnail();
  void StopWatching();

  CB_RowItem* mRow = nullptr;
  Clip* mWatched = nullptr;  // the shown clip row's clip, listened to
  Rect mThumbRect{0, 0, 0, 0};
  SInt32 mFrame = 1;
  GrPortPtr mThumbnail;
  bool mThumbValid = false;
  RubText* mFrameLabel = nullptr;
  CB_FrameCaption* mFrameNumber = nullptr;
  LControl* mPrevious = nullptr;
  LControl* mNext = nullptr;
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
  // The list's view for a save: the vertical scroll (the second value; the list does not scroll
  // sideways), the sort column and direction, the selected row and the kept column widths.
  void CaptureLayout(BinWindowState& state) const;
  // The saved view: the sort column, then the direction as the direction button sets it, the
  // selected row (none when the list is shorter now; 0 keeps the newest row selected) and the
  // widths; the header follows.
  void ApplyLayout(const BinWindowState& state);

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
// The command the window's close box sends its document's chain instead of closing (0: it closes),
// found up its commander chain.
struct BinWindowServices {
  CommandT closeCommand = 0;
};

// Makes the document's bin window from 24010, lists its clips and shows it.
CB_Window* MakeBinWindow(ProjectDoc* doc);
// Registers 'CBwn', 'CBvw', 'CBiv', 'CBfc', 'CBth' and 'CBrt' with the view reader.
void RegisterBinWindowClasses();
