// The motion-tracker palette and the trackers on the canvas: the palette's list of the front
// canvas's trackers (one row each: colour, name and the current frame's point), its New, Delete and
// Track buttons, its Tracker Math button, its zoom of the selected trackers' patterns and its menu
// (the Tracker Settings dialog, tracker files, locks, Stabilize); the trackers drawn over
// every canvas while the motion-track tool is current; the tool's presses on their rectangles; and
// the Track command's run with the progress window.
#pragma once

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LDragAndDrop.h"
#include "platform/classlib/LPeriodical.h"
#include "platform/classlib/LView.h"
#include "viewers/clip/ClipView.h"

class CColorIconToggleButton;
class FilmClass;
class LScrollBar;
class MultiTrackers;
class Tracker;
struct TrackingContext;

// A tracker row dragged onto the list, within the palette, moves its tracker to the end of the
// set. A press on the list beside the rows that moves drags the canvas's current rotospline (a
// row of the rotospline palette, when the canvas's set holds more than one).
class MotionTrackListView : public LView, public LListener, public LPeriodical, public LDropArea {
 public:
  static constexpr ClassIDT class_ID = 'MLVw';
  // The expand toggle grows the list, its scroller (pane kScrollerID) and the palette by this
  // much, and the panes below the list move with the palette's bottom. The layout is the grown
  // form; the toggle starts off, so the palette starts small.
  // The scroller holds the list and its bar ('TrSc'), which moves the rows a row at a time.
  static constexpr PaneIDT kScrollerID = 11, kScrollBarID = 'TrSc';
  static constexpr MessageT kExpandMessage = 'ZWin';
  static constexpr SInt16 kExpandHeight = 168;
  static constexpr ResID kGrowIcon = 27350, kShrinkIcon = 27351;
  explicit MotionTrackListView(const SPaneInfo& info);
  ~MotionTrackListView() override;
  ClassIDT GetClassID() const override { return class_ID; }

  // The palette's list; null before the palette is built.
  static MotionTrackListView* Get();

  void FinishCreateSelf() override;
  void SetCanvas(FilmClass* canvas);
  FilmClass* GetCanvas() const { return mCanvas; }
  void RebuildRows();
  // The rows are rebuilt at the next idle time.
  void RequestRebuild() { mRebuildWanted = true; }
  void UpdateButtons();
  // The rows' point captions follow the canvas's current frame.
  void ShowValues();
  void ListenToMessage(MessageT message, void* ioParam) override;
  void SpendTime(const EventRecord& event) override;
  void Track();
  // The frames of the clip's in/out range moved so that the tracker chosen in the Stabilize
  // dialog stays where it was at the in point; one undo step.
  void Stabilize();
  // The palette's pop-up menu: the Tracker Settings dialog, saving and loading tracker files,
  // exporting tracker data to files and the clipboard, locking and unlocking the selected trackers'
  // selected path points (a run keeps a locked frame's point), Stabilize.
  void DoPaletteMenu(SInt32 item);
  // The digits 1 to 5 with the motion tool: every selected tracker shows its pattern magnified
  // 1, 2, 4, 8 or 16 times, and the canvas redraws; other modes change nothing.
  void SelectListMode(SInt32 mode);

  void ClickSelf(const SMouseDownEvent& event) override;
  LPane* GetDropPane() override { return this; }
  bool ItemIsAcceptable(const SDragItem& item) override;
  bool ReceiveDragItems(const SDragData& drag) override;
  // A tracker row's drag is running: the list takes only drags that began in its own rows.
  void SetRowDragRunning(bool running) { mRowDragRunning = running; }

  CColorIconToggleButton* GetExpandToggle() const { return mExpandToggle; }
  // The row at the list's top, from 0; the rows it leaves out of the list's frame are hidden.
  SInt32 GetTopRow() const { return mTopRow; }
  void ScrollToRow(SInt32 row);

 private:
  void ClearRows();
  MultiTrackers* Set() const;
  // The list, its scroller and the palette by dv in height; the panes below the list move.
  void Expand(SInt16 dv);
  // Every row at its place under the top row, shown while wholly inside the list; the bar set to
  // match.
  void PlaceRows();
  void HandleScroll(MessageT message, void* ioParam);

  FilmClass* mCanvas = nullptr;
  bool mRowDragRunning = false;
  CColorIconToggleButton* mExpandToggle = nullptr;
  LView* mScroller = nullptr;
  LScrollBar* mScrollBar = nullptr;
  SInt32 mTopRow = 0;
  std::vector<LView*> mRows;
  bool mShowingZoom = false;  // the zoom pop-up set to the selection's, not chosen
  bool mRebuildWanted = false;
};

enum : ResID {
  kMotionTrackingDialogID = 28045,
  kTrackerSettingsDialogID = 28047,
  kTrackerAlertDialogID = 30077,
  kTrackerAlertStrings = 1101,
};
// The items of the palette's pop-up menu ('Mpop').
enum : SInt32 {
  kPaletteMenuTrackOptions = 1,
  kPaletteMenuRest = 2,  // the separator
  kPaletteMenuSaveAll = 3,
  kPaletteMenuLoadAll = 4,
  kPaletteMenuCopyKeyframes = 5,
  kPaletteMenuLockPoints = 6,
  kPaletteMenuUnlockPoints = 7,
  kPaletteMenuStabilize = 8,
};

// The Track command's options (subpixel step, channel, direction, going on off the frame) from
// and into the tracking options; true on OK. The offscreen choice needs tracked data (hasData).
bool RunMotionTrackingDialog(bool hasData, const TrackingContext& context);
// Asked when a Track does not start on the frame shown ("... not the first frame ..." or, in
// reverse, "... not the last frame ..."); true for "Adjust Selection".
bool RunTrackerAlertDialog(bool reverse, const TrackingContext& context);
// What the trackers draw during a run and after it, from and into the tracking options; true on OK.
bool RunTrackerSettingsDialog(const TrackingContext& context);

void RegisterMotionTrackClasses();
// The canvas hooks: the trackers' drawing, the motion-track tool's clicks, and the list following
// the front canvas; the palette and its dialogs keep the context for the run.
void InstallMotionTracking(const TrackingContext& context);
// The trackers drawn over every canvas and the arrows that nudge them.
void InstallMotionTrackingHooks(FilmClass::CanvasHooks& hooks);
