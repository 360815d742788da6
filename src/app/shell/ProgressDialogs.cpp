/*
 * Runs the progress window on behalf of a long operation, which reports each item through the
 * scope object's Update calls. The scope object owns the window and may put off making it; each
 * call goes on to the dialog, which takes a pass of messages, asks about disk space, moves the
 * meter and writes the meter's texts and bar width into its panes. The meter does the arithmetic
 * without touching the window. The image variant adds a picture loop stepped by the same calls.
 * The pane classes must be registered before a window is built, because its constructor insists on
 * their types.
 */
#include "app/shell/ProgressDialogs.h"

#include <algorithm>
#include <cstdio>

#include "app/shell/AppState.h"
#include "app/shell/PrefsSettings.h"
#include "app/shell/VistrelPrefs.h"
#include "app/shell/WindowServices.h"
#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "clip/cache/CacheFile.h"
#include "platform/classlib/LApplication.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/classlib/ViewBackend.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/Pictures.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/Resources.h"
#include "ui/UIControls.h"

namespace {

constexpr RGBColor kBarColor{0x4000, 0x4000, 0xFFFF};
// Taken off the window's height when it is made without the time rows.
constexpr SInt16 kTimeRowsHeight = 60;
// Half a second, so that the truncating display rounds to the nearest second.
constexpr UInt32 kRoundingTicks = 30;
constexpr UInt32 kEventPassMilliseconds = 50;

// The cast gives null both for a missing pane and for one of another class, so both end in the
// same exception and callers keep the pointer without testing it.
template <typename Pane>
Pane* FindPane(LDialogBox& dialog, PaneIDT id) {
  auto* pane = dynamic_cast<Pane*>(dialog.FindPaneByID(id));
  if (pane == nullptr)
    ThrowLException(kGenericError, "progress dialog: pane {} missing or of another class", id);
  return pane;
}

void SetPaneText(LPane& pane, const std::string& text) {
  Str255 p;
  StdStringToPStr(text, p);
  pane.SetDescriptor(p);
}

void SetNumber(LPane& pane, SInt32 value) { SetPaneText(pane, std::to_string(value)); }

// Saved on a larger screen, the corner could lie off this one: it is brought back onto it.
Point CornerOnScreen(const WindowStateRecord& corner) {
  const ScreenMetrics m = CurrentScreenMetrics();
  // At least 100 pixels of width and 60 of height stay between the corner and the screen's far
  // edges: on a screen 800 wide a saved left of 1500 becomes 700. The inner max keeps the upper
  // bound from going below 0, which std::clamp does not allow.
  const SInt32 left = std::clamp<SInt32>(corner.left, 0, std::max<SInt32>(0, m.width - 100));
  const SInt32 top = std::clamp<SInt32>(corner.top, 0, std::max<SInt32>(0, m.height - 60));
  // A Point lists its vertical coordinate first.
  return Point{SInt16(top), SInt16(left)};
}

LPane* CreateBar(const SViewRecord& r, const SViewContext& c) {
  return new ProgressBarPane(r.PaneInfo(c.superView));
}

LPane* CreateAnimationView(const SViewRecord& r, const SViewContext& c) {
  return new OrvaneAnimationView(r.PaneInfo(c.superView));
}

constexpr PaneIDT kAnimationPane = 'AniP';

}  // namespace

std::string FormatProgressTicks(UInt32 ticks) {
  // Whole seconds, the rest dropped: 119 ticks give 00:01. Callers that want rounding add
  // kRoundingTicks first.
  const UInt32 seconds = ticks / 60;
  char text[24];
  std::snprintf(text, sizeof text, "%02u:%02u", unsigned(seconds / 60), unsigned(seconds % 60));
  return text;
}

// The value starts one step before the first item, so that the first Advance lands on it: with min
// 1 and step 1 it goes from 0 to 1.
ProgressMeter::ProgressMeter(SInt32 min, SInt32 max, SInt32 step, UInt32 nowTicks)
    : mMin(min),
      mMax(max),
      mStep(step),
      mValue(min - step),
      mStartTick(nowTicks),
      mLastStepTick(nowTicks) {}

void ProgressMeter::Advance(SInt32 delta, UInt32 now) {
  mValue += delta;
  const SInt64 done = SInt64(mValue) - mMin;
  // On the first item nothing is finished, so there is no average to project from and the division
  // below would be by zero. The last-step tick stays at the start, so the first item's time is
  // counted from construction.
  if (done == 0) {
    mElapsed = mRemaining = mPerItem = "00:00";
    return;
  }
  // Unsigned subtraction gives the right interval even when the tick counter has wrapped round.
  const UInt32 elapsed = now - mStartTick;
  // Held at 0 once the value is past the last item. For items 1 to 10 at value 3 after 600 ticks,
  // done is 2 and left is 7, so the estimate is 7 * 600 / 2 + 30 = 2130 ticks, shown as 00:35.
  const SInt64 left = std::max<SInt64>(SInt64(mMax) - mValue, 0);
  // 64 bits: items left times ticks elapsed overflows 32 bits after a few hours of thousands.
  const SInt64 remaining = done > 0 ? left * SInt64(elapsed) / done + kRoundingTicks : 0;
  mElapsed = FormatProgressTicks(elapsed);
  // Capped before the cast, since a huge estimate would otherwise wrap to a small time.
  mRemaining = FormatProgressTicks(UInt32(std::min<SInt64>(remaining, 0xFFFFFFFF)));
  mPerItem = FormatProgressTicks(now - mLastStepTick + kRoundingTicks);
  mLastStepTick = now;
}

// The span counts one step beyond the last item, so the bar still has room while that item is
// running: for items 1 to 10 and a width of 200, value 1 fills 0 and value 10 fills 180. Doubles
// keep the sums clear of 32-bit overflow.
SInt32 ProgressMeter::BarFill(SInt32 width) const {
  const double span = double(mMax) + mStep - mMin;
  if (span <= 0) return 0;
  const double fill = double(width) * (double(mValue) - mMin) / span;
  // Before the first step the value lies below the minimum; the clamp turns that negative fill
  // into 0.
  return SInt32(std::clamp(fill, 0.0, double(width)));
}

void ProgressBarPane::SetFill(SInt32 fill, const RGBColor& color) {
  mFill = fill;
  mColor = color;
  Refresh();
}

void ProgressBarPane::DrawSelf() {
  Rect frame = GetFrameRect();
  // A window's port takes its drawing through an offscreen of the pane, copied in one step.
  StDrawOffscreen offscreen(frame);
  PenNormal();
  static const RGBColor kBlack{0, 0, 0};
  RGBForeColor(&kBlack);
  MacFrameRect(&frame);
  // Inside the one-pixel outline. ShowState computes the fill for the width less 2, so a full bar
  // ends at the inner edge; the test below holds back a larger fill from another caller.
  Rect done{SInt16(frame.top + 1), SInt16(frame.left + 1), SInt16(frame.bottom - 1),
            SInt16(frame.left + 1 + mFill)};
  if (done.right > frame.right - 1) done.right = SInt16(frame.right - 1);
  RGBForeColor(&mColor);
  PaintRect(&done);
  RGBForeColor(&kBlack);
}

// Ties each class ID to the function that builds its pane from a view record.
void RegisterProgressViewClasses() {
  URegistrar::RegisterPaneClass(ProgressBarPane::class_ID, CreateBar);
  URegistrar::RegisterPaneClass(OrvaneAnimationView::class_ID, CreateAnimationView);
}

// --- The dialog ---------------------------------------------------------------------------------

ProgressModalTime::ProgressModalTime(ConstStr255Param title, SInt32 min, SInt32 max, SInt32 step,
                                     LCommander* superCommander, bool showTimes, bool hideStop,
                                     bool stopSaysCancel, bool showPerItem, ResID dialogID)
    : StDialogHandler(dialogID, superCommander),
      mMeter(min, max, step, TickCount()),
      mStep(step),
      mShowTimes(showTimes),
      mShowPerItem(showPerItem) {
  // Cleared first, because Step takes a set flag as a reason to stop and an alert from before this
  // window would end the operation at its first item.
  SetAlertShownFlag(false);
  LDialogBox& dialog = *GetDialog();
  MoveWindowTopLeft(dialog, CornerOnScreen(LiveWindowState(WindowSlot::ProgressCorner)));
  // Shown by ShowAndDraw once it is complete.
  dialog.Hide();
  if (!showTimes) {
    const Rect frame = dialog.GetFrameRect();
    dialog.ResizeWindowTo(SInt16(frame.right - frame.left),
                          SInt16(frame.bottom - frame.top - kTimeRowsHeight));
  }
  mStop = FindPane<LPushButton>(dialog, kStopButton);
  if (hideStop) {
    mStop->Hide();
  } else {
    mStop->Show();
    mStop->SetDescriptor(GetAppString(stopSaysCancel ? 427 : 428));
  }
  // The first and last numbers are written once here, so their captions are not kept as members.
  LPane* minCaption = FindPane<LCaption>(dialog, kMinPane);
  mValueCaption = FindPane<LCaption>(dialog, kValuePane);
  LPane* maxCaption = FindPane<LCaption>(dialog, kMaxPane);
  mBar = FindPane<ProgressBarPane>(dialog, kBarPane);
  mRemaining = FindPane<LCaption>(dialog, kRemainingPane);
  mElapsed = FindPane<LCaption>(dialog, kElapsedPane);
  mPerItem = FindPane<LCaption>(dialog, kPerItemPane);
  SetText(title);
  SetNumber(*minCaption, min);
  SetNumber(*mValueCaption, mMeter.GetShownValue());
  SetNumber(*maxCaption, max);
  SetWaitCursorShown(true);
  const PaneIDT timeRows[] = {kRemainingPane,  kElapsedPane,  kPerItemPane,
                              kRemainingLabel, kElapsedLabel, kPerItemLabel};
  // Without time rows the Stop button goes too, whatever was chosen above. The labels are looked
  // up with a null test, so a layout may lack them, while the value panes were required above.
  if (!showTimes) {
    for (PaneIDT id : timeRows)
      if (LPane* pane = dialog.FindPaneByID(id)) pane->Hide();
    mStop->Hide();
  } else if (!showPerItem) {
    mPerItem->Hide();
    if (LPane* label = dialog.FindPaneByID(kPerItemLabel)) label->Hide();
  }
}

ProgressModalTime::~ProgressModalTime() {
  SetAlertShownFlag(false);
  SetWaitCursorShown(false);
  Point at;
  // The base class still holds the dialog at this point, so its position can be read. The corner
  // is stored as it is; the next window's constructor brings it back onto the screen.
  if (LDialogBox* dialog = GetDialog(); dialog != nullptr && GetWindowTopLeft(*dialog, at)) {
    WindowStateRecord& corner = LiveWindowState(WindowSlot::ProgressCorner);
    corner.top = at.v;
    corner.left = at.h;
  }
}

void ProgressModalTime::SetText(ConstStr255Param text) { GetDialog()->SetDescriptor(text); }

// The button gets the focus before the pass when it is visible. OK and Cancel both count as a
// stop, and a press is noticed when the operation next calls in, not in between.
bool ProgressModalTime::StopPressed() {
  if (ViewBackend* backend = mStop->GetBackend(); backend != nullptr && mStop->IsVisible())
    backend->FocusControl(*mStop);
  const MessageT message = DoDialogPending(kEventPassMilliseconds);
  return message == msg_OK || message == msg_Cancel;
}

bool ProgressModalTime::StopAsked(UInt32 elapsedTicks) {
  if (!GetDialog()->IsVisible()) return false;
  // kRunsElapsed is a marker, not a time: it is replaced by the ticks since the meter was made.
  if (elapsedTicks == kRunsElapsed) elapsedTicks = TickCount() - mMeter.GetStartTick();
  if (mShowTimes) SetPaneText(*mElapsed, FormatProgressTicks(elapsedTicks));
  return StopPressed();
}

// The panes are hidden, not removed, so ShowState can go on writing to the captions it holds.
void ProgressModalTime::HideCounts() {
  for (PaneIDT id : {kMinPane, kValuePane, kMaxPane, kRemainingPane, kRemainingLabel})
    if (LPane* pane = GetDialog()->FindPaneByID(id)) pane->Hide();
}

bool ProgressModalTime::DiskSaysStop() {
  const ProgressDiskSpace* space = GetDialog()->FindService<ProgressDiskSpace>();
  // The service's function comes first; the caches' own check serves when there is no service or
  // its pointer is null.
  const SInt32 state =
      space != nullptr && space->state != nullptr ? space->state() : CheckCacheDiskSpace();
  if (state == kDiskStateFine) return false;
  const char* disk = state == kDiskStateScratchFull ? "scratch disk" : "DurudIvoze disk";
  const std::string text =
      std::string("The operation may not complete successfully, because the ") + disk +
      " is nearly full.  You should quit Vistrel and try to make room on the "
      "disk.  Do you want to try to finish anyway?";
  Str255 message;
  StdStringToPStr(text, message);
  // OK means carry on, so the answer is turned round to say stop.
  return !AskOKCancel(message);
}

void ProgressModalTime::ShowState() {
  SetNumber(*mValueCaption, mMeter.GetShownValue());
  SetPaneText(*mRemaining, mMeter.GetRemaining());
  SetPaneText(*mElapsed, mMeter.GetElapsed());
  if (mShowPerItem) SetPaneText(*mPerItem, mMeter.GetPerItem());
  // The 2 is the outline's pixel on either side.
  const Rect bar = mBar->GetFrameRect();
  mBar->SetFill(mMeter.BarFill(bar.right - bar.left - 2), kBarColor);
}

// A set alert flag or a hidden window returns before the meter moves. Otherwise the item is
// counted and shown even when the answer is stop, and the disk question is left out once Stop has
// been pressed.
bool ProgressModalTime::Step() {
  if (GetAlertShownFlag()) return true;
  if (!GetDialog()->IsVisible()) return false;
  bool stop = StopPressed();
  if (!stop) stop = DiskSaysStop();
  mMeter.Advance(mStep, TickCount());
  ShowState();
  return stop;
}

bool ProgressModalTime::StepBy(SInt32 delta, SInt32 floor) {
  // The message pass comes before the floor test, so the window keeps responding through calls
  // that are too small to count.
  const bool stopped = StopPressed();
  if (delta < floor) return false;
  mMeter.Advance(delta, TickCount());
  ShowState();
  if (DiskSaysStop()) return true;
  // Landing on the last item does not stop, going past it does: with a maximum of 10, value 10
  // returns false and 11 returns true, unless Stop was pressed.
  return stopped || mMeter.GetValue() > mMeter.GetMax();
}

void ProgressModalTime::ShowAndDraw() {
  GetDialog()->Show();
  ShowState();
}

// A few turns of the event loop give the redraw a chance to happen before the operation takes over
// the thread.
void ProgressModalTime::RefreshNow() {
  GetDialog()->Refresh();
  if (LApplication* app = LApplication::GetApplication())
    for (int i = 0; i < 3; ++i) app->ProcessNextEvent();
}

// --- The scope ----------------------------------------------------------------------------------

StProgressModalTime::StProgressModalTime(bool show, ConstStr255Param title, SInt32 min, SInt32 max,
                                         SInt32 step, LCommander* superCommander, UInt32 options,
                                         ResID dialogID)
    : mMin(min),
      mMax(max),
      mStep(step),
      mSuperCommander(superCommander),
      mOptions(options),
      mDialogID(dialogID),
      mShow(show) {
  // Copied because a deferred window is made at a later call, when the caller's string may be
  // gone.
  PStrCopy(mTitle, title);
  if (mShow && (mOptions & kProgressDeferred) == 0) Create();
}

StProgressModalTime::~StProgressModalTime() = default;

// Turns the option bits into the dialog's flags; the per-item bit is a negative and is inverted on
// the way. With kProgressDontShow the window stays hidden until its maker shows it.
void StProgressModalTime::Create() {
  mDialog = std::make_unique<ProgressModalTime>(
      mTitle, mMin, mMax, mStep, mSuperCommander, (mOptions & kProgressShowTimes) != 0,
      (mOptions & kProgressNoStop) != 0, (mOptions & kProgressStopSaysCancel) != 0,
      (mOptions & kProgressNoPerItem) == 0, mDialogID);
  if ((mOptions & kProgressDontShow) == 0) {
    mDialog->ShowAndDraw();
    mDialog->RefreshNow();
  }
}

bool StProgressModalTime::Update() {
  // A deferred window is made by whichever update call comes first. When show was false there is
  // no window and the answer is false.
  if (!mDialog && mShow && (mOptions & kProgressDeferred) != 0) Create();
  return mDialog ? mDialog->Step() : false;
}

bool StProgressModalTime::UpdateWithText(SInt32 delta, SInt32 floor) {
  if (!mDialog && mShow && (mOptions & kProgressDeferred) != 0) Create();
  return mDialog ? mDialog->StepBy(delta, floor) : false;
}

// --- The image progress window ------------------------------------------------------------------

std::vector<SInt16> ProgressAnimationPictures(SInt32 number) {
  static const std::vector<SInt16> kFive = {23350, 23351, 23352, 23353, 23354, 23355, 23354,
                                            23355, 23354, 23355, 23355, 23356, 23357};
  auto joined = [](std::vector<SInt16> first, const std::vector<SInt16>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
  };
  // The loops nest: 6 is three pictures followed by loop 5, and 4 is thirteen followed by all of
  // 6. A repeated id holds its picture for another interval.
  const std::vector<SInt16> six = joined({23362, 23363, 23364}, kFive);
  switch (number) {
    case 1:
      return {23302};
    case 2:
      return {23312};
    case 3:
      return {23320};
    case 4:
      return joined({23331, 23330, 23331, 23330, 23332, 23333, 23334, 23335, 23336, 23337, 23338,
                     23338, 23338},
                    six);
    case 6:
      return six;
    default:
      return kFive;
  }
}

void OrvaneAnimationView::SetFrames(const std::vector<SInt16>& pictures, bool animate) {
  mRunning = animate;
  mFrames = pictures;
  // Both indexes start at the first picture, so the first change shows it again and moves only the
  // position on; the second picture comes with the change after that.
  mPosition = mShown = 0;
  Refresh();
}

SInt16 OrvaneAnimationView::GetShownPicture() const {
  return mShown < mFrames.size() ? mFrames[mShown] : SInt16(0);
}

void OrvaneAnimationView::Step() {
  if (!mRunning || mFrames.empty()) return;
  const UInt32 now = TickCount();
  // Calls that come too soon change nothing, so the pace is bounded by the interval however fast
  // the operation steps.
  if (now - mLastChange < kIntervalTicks) return;
  mShown = mPosition;
  mPosition = (mPosition + 1) % mFrames.size();
  mLastChange = now;
  Refresh();
}

void OrvaneAnimationView::DrawSelf() {
  Rect frame = GetFrameRect();
  // Drawn offscreen and copied in one step, so that a change does not flicker.
  StDrawOffscreen offscreen(frame);
  EraseRect(&frame);
  const SInt16 id = GetShownPicture();
  if (id == 0) return;
  // A missing picture leaves the view blank for this change; the loop goes on.
  if (PicHandle picture = GetPicture(id)) {
    DrawPicture(picture, &frame);
    // The picture came from a resource, so it is released as one; it is fetched again for the next
    // drawing.
    ReleaseResource(reinterpret_cast<Handle>(picture));
  }
}

OrvaneImageProgressModalTime::OrvaneImageProgressModalTime(bool show, ConstStr255Param title,
                                                           SInt32 min, SInt32 max, SInt32 step,
                                                           LCommander* superCommander,
                                                           UInt32 options, SInt32 animation,
                                                           ResID dialogID)
    : StProgressModalTime(show, title, min, max, step, superCommander, options | kProgressDontShow,
                          dialogID),
      mAnimation(animation) {
  // Does nothing yet for a deferred window; StepAnimation tries again after each update.
  BuildAnimation();
}

void OrvaneImageProgressModalTime::BuildAnimation() {
  ProgressModalTime* dialog = GetDialog();
  if (mBuilt || dialog == nullptr) return;
  mView = dynamic_cast<OrvaneAnimationView*>(dialog->GetDialog()->FindPaneByID(kAnimationPane));
  if (mView == nullptr)
    ThrowLException(kGenericError, "image progress window: no animation pane 'AniP'");
  // Numbers 1 to 3 are single pictures and stand still; the others run as loops. The pictures are
  // set before the window is shown, so it does not appear empty.
  mView->SetFrames(ProgressAnimationPictures(mAnimation), mAnimation < 1 || mAnimation > 3);
  dialog->ShowAndDraw();
  dialog->RefreshNow();
  mBuilt = true;
}

void OrvaneImageProgressModalTime::StepAnimation() {
  BuildAnimation();
  if (mView != nullptr) mView->Step();
}

bool OrvaneImageProgressModalTime::Update() {
  // The base call goes first because it may make the deferred window that the animation needs.
  const bool stop = StProgressModalTime::Update();
  StepAnimation();
  return stop;
}

bool OrvaneImageProgressModalTime::UpdateWithText(SInt32 delta, SInt32 floor) {
  const bool stop = StProgressModalTime::UpdateWithText(delta, floor);
  StepAnimation();
  return stop;
}
