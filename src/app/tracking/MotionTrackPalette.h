// The motion-tracker palette and the trackers on the canvas: the palette's list of the front
// canvas's trackers (one row each: colour, name and the current frame's point), its New, Delete and
// Track buttons, its Tracker Math button, its zoom of the selected trackers' patterns and its menu
// (the Tracker Settings dialog, tracker files, locks, Stabilize); the trackers drawn over
// every canvas while the motion-track tool is current; the tool's presses on their rectangles; and
// the Track command's run with the progress window.
#pragma once

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LPeriodical.h"
#include "platform/classlib/LView.h"

class FilmClass;
class MultiTrackers;
class Tracker;
struct TrackingContext;

class MotionTrackListView : public LView, public LListener, public LPeriodical {
 public:
  static constexpr ClassIDT class_ID = 'MLVw';
  explicit MotionTrackListView(const SPaneInfo& info);
  ~MotionTrackListView() override;
  ClassIDT GetClassID() const override { return class_ID; }

  // The palette's list; null before the palette is built.
  static MotionTrackListView* Get();

  void FinishCreateSelf() override;
  void SetCanvas(FilmClass* canvas);
  FilmClass* GetCanvas() const { return mCanvas; }
  void RebuildRows();
  void RequestRebuild() { StartIdling(); }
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

 private:
  void ClearRows();
  MultiTrackers* Set() const;

  FilmClass* mCanvas = nullptr;
  std::vector<LView*> mRows;
  bool mShowingZoom = false;  // the zoom pop-up set to the selection's, not chosen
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
