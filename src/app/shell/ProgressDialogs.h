// The progress window every long operation shows: a bar, the current item between the first and
// the last, the elapsed and remaining time, the time of the last item and a Stop button. The
// operation drives it: one Update per item, whose answer says whether to stop (Stop pressed, an
// alert shown meanwhile, or Cancel in the nearly-full-disk question). Between updates nothing is
// redrawn.
//
//   StProgressModalTime progress(count > 3, title, first, last, 1, app, kProgressShowTimes);
//   for (SInt32 i = first; i <= last; ++i) { if (progress.Update()) break; ... }
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/LPane.h"
#include "platform/classlib/LView.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/toolbox/MacTypes.h"

class LCaption;
class LCommander;
class LPushButton;

constexpr ResID kProgressTimeDialogID = 25500;
constexpr ResID kImageProgressDialogID = 25501;  // the same with a small animated picture

// The time of `ticks` (1/60 s) as minutes:seconds, each at least two digits; minutes are not
// held to 59.
std::string FormatProgressTicks(UInt32 ticks);

// The counts and clock behind the window, without it: what each caption shows after each step.
class ProgressMeter {
 public:
  ProgressMeter(SInt32 min, SInt32 max, SInt32 step, UInt32 nowTicks);
  // value += delta, then the times at `nowTicks`.
  void Advance(SInt32 delta, UInt32 nowTicks);

  SInt32 GetMin() const { return mMin; }
  SInt32 GetMax() const { return mMax; }
  SInt32 GetValue() const { return mValue; }
  // The shown item: never below 0.
  SInt32 GetShownValue() const { return mValue > 0 ? mValue : 0; }
  UInt32 GetStartTick() const { return mStartTick; }
  const std::string& GetElapsed() const { return mElapsed; }
  const std::string& GetRemaining() const { return mRemaining; }
  const std::string& GetPerItem() const { return mPerItem; }
  // The filled width of a bar `width` wide: the items done before the current one.
  SInt32 BarFill(SInt32 width) const;

 private:
  SInt32 mMin, mMax, mStep, mValue;
  UInt32 mStartTick, mLastStepTick;
  std::string mElapsed = "00:00", mRemaining = "00:00", mPerItem = "00:00";
};

// The bar pane ('PrgB'): its frame outlined, the done part filled in the bar colour.
class ProgressBarPane : public LPane {
 public:
  static constexpr ClassIDT class_ID = 'PrgB';
  explicit ProgressBarPane(const SPaneInfo& info) : LPane(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void SetFill(SInt32 fill, const RGBColor& color);
  SInt32 GetFill() const { return mFill; }
  void DrawSelf() override;

 private:
  SInt32 mFill = 0;
  RGBColor mColor{0, 0, 0};
};
void RegisterProgressViewClasses();

class ProgressModalTime : public StDialogHandler {
 public:
  enum : PaneIDT {
    kMinPane = 2,
    kValuePane = 3,
    kMaxPane = 4,
    kBarPane = 5,
    kRemainingPane = 6,
    kElapsedPane = 7,
    kPerItemPane = 8,
    kRemainingLabel = 9,
    kElapsedLabel = 10,
    kPerItemLabel = 11,
    kStopButton = 900,
  };
  // LException -1 when a pane is missing from the view hierarchy.
  ProgressModalTime(ConstStr255Param title, SInt32 min, SInt32 max, SInt32 step,
                    LCommander* superCommander, bool showTimes, bool hideStop, bool stopSaysCancel,
                    bool showPerItem, ResID dialogID = kProgressTimeDialogID);
  // Remembers where the window was for the next one.
  ~ProgressModalTime() override;

  void SetText(ConstStr255Param text);
  // One item on; true when the operation must stop.
  bool Step();
  // `delta` items on, unless it is below `floor` (then nothing changes, a Stop in this call
  // included); true when stopped or past the last item.
  bool StepBy(SInt32 delta, SInt32 floor);
  void ShowAndDraw();
  void RefreshNow();
  // Within an item (a long render): one pass of the shown window's messages with the elapsed time
  // brought up to date (`elapsedTicks`, or the window's own with kRunsElapsed); true when Stop
  // (or Escape) answered. Nothing moves on.
  bool StopAsked(UInt32 elapsedTicks);
  // For a run of one item of unknown length: no counts and no remaining time, the elapsed time,
  // the bar and Stop left.
  void HideCounts();

  const ProgressMeter& GetMeter() const { return mMeter; }

 private:
  // One pass of the window's messages; true when Stop (or Escape) answered.
  bool StopPressed();
  bool DiskSaysStop();
  void ShowState();

  ProgressMeter mMeter;
  SInt32 mStep;
  bool mShowTimes;
  bool mShowPerItem;
  LPushButton* mStop = nullptr;
  LCaption* mValueCaption = nullptr;
  LCaption* mRemaining = nullptr;
  LCaption* mElapsed = nullptr;
  LCaption* mPerItem = nullptr;
  ProgressBarPane* mBar = nullptr;
};

constexpr UInt32 kRunsElapsed = 0xFFFFFFFF;

enum : UInt32 {
  kProgressShowTimes = 1,  // the time rows and the Stop button
  kProgressNoStop = 2,     // no Stop button
  kProgressStopSaysCancel = 4,
  kProgressDeferred = 8,    // made at the first Update
  kProgressDontShow = 16,   // made hidden: the maker shows it
  kProgressNoPerItem = 32,  // no "Per Frame:" row
};

class StProgressModalTime {
 public:
  StProgressModalTime(bool show, ConstStr255Param title, SInt32 min, SInt32 max, SInt32 step,
                      LCommander* superCommander, UInt32 options,
                      ResID dialogID = kProgressTimeDialogID);
  virtual ~StProgressModalTime();
  StProgressModalTime(const StProgressModalTime&) = delete;
  StProgressModalTime& operator=(const StProgressModalTime&) = delete;

  // True when the operation must stop; false every time without a window.
  virtual bool Update();
  virtual bool UpdateWithText(SInt32 delta, SInt32 floor);

  ProgressModalTime* GetDialog() const { return mDialog.get(); }

 private:
  void Create();

  std::unique_ptr<ProgressModalTime> mDialog;
  Str255 mTitle;
  SInt32 mMin, mMax, mStep;
  LCommander* mSuperCommander;
  UInt32 mOptions;
  ResID mDialogID;
  bool mShow;
};

// The picture ids of animation `number`: 1, 2 and 3 a still picture each, 4, 6 and 5 loops; any
// other number is 5's.
std::vector<SInt16> ProgressAnimationPictures(SInt32 number);

// The animated picture of the image progress window ('AniP'): a loop of 'PICT' resources drawn
// into its frame, changed at most every 15 ticks as the operation steps.
class OrvaneAnimationView : public LView {
 public:
  static constexpr ClassIDT class_ID = 'PanV';
  static constexpr UInt32 kIntervalTicks = 15;
  explicit OrvaneAnimationView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  // The pictures from the first; only an animated view changes them.
  void SetFrames(const std::vector<SInt16>& pictures, bool animate);
  // Once per progress update: the picture due, then the next one at the next change.
  void Step();
  // The picture the view draws; 0 with none.
  SInt16 GetShownPicture() const;
  bool IsRunning() const { return mRunning; }
  void DrawSelf() override;

 private:
  std::vector<SInt16> mFrames;
  size_t mPosition = 0;  // the next picture a change shows
  size_t mShown = 0;
  UInt32 mLastChange = 0;
  bool mRunning = false;
};

// The progress window with the animated picture (view hierarchy 25501), for the operations that
// load frames, make mattes, track, save and render. Made hidden; shown once the picture is set.
class OrvaneImageProgressModalTime : public StProgressModalTime {
 public:
  OrvaneImageProgressModalTime(bool show, ConstStr255Param title, SInt32 min, SInt32 max,
                               SInt32 step, LCommander* superCommander, UInt32 options,
                               SInt32 animation, ResID dialogID = kImageProgressDialogID);
  bool Update() override;
  bool UpdateWithText(SInt32 delta, SInt32 floor) override;

  OrvaneAnimationView* GetAnimationView() const { return mView; }

 private:
  // LException -1 when the window has no animation pane.
  void BuildAnimation();
  void StepAnimation();

  SInt32 mAnimation;
  bool mBuilt = false;
  OrvaneAnimationView* mView = nullptr;
};

// The disk-space state the progress steps ask about: 0 fine, 1 the scratch disk nearly full, 2 the
// DurudIvoze disk nearly full. A progress window finds it up its commander chain; without one (or
// with no call) it asks the caches' own check.
struct ProgressDiskSpace {
  SInt32 (*state)() = nullptr;
};
