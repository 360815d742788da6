/*
 * Keeps a stack of progress scopes: Begin and BeginWithPicture push, End pops, and steps go to the
 * top one. A composition render has a scope beside the stack, made by RenderStopAsked when the
 * newest run has no visible window, and dropped on a stop or by RenderEnded. The installed pointer
 * owns nothing, so its object must outlive its use.
 */
#include "app/shell/OperationProgress.h"

#include "app/shell/PrefsSettings.h"
#include "app/shell/ProgressDialogs.h"
#include "base/PStrings.h"
#include "platform/toolbox/Clock.h"

namespace {
OperationProgress* gProgress = nullptr;
// A render counts as long from 3 s on: a user stopping it then has it turned off.
constexpr unsigned long kLongRenderTicks = 180;
constexpr UInt32 kRenderPassTicks = 6;
}  // namespace

OperationProgress::OperationProgress(LCommander* super) : mSuper(super) {}

// Closes the newest run first, an order that destroying the vector by itself would not promise.
OperationProgress::~OperationProgress() {
  while (!mRuns.empty()) End();
}

void OperationProgress::Begin(bool show, const std::string& title, SInt32 first, SInt32 last) {
  Str255 text;
  StdStringToPStr(title, text);
  mRuns.push_back(std::make_unique<StProgressModalTime>(show, text, first, last, 1, mSuper,
                                                        kProgressShowTimes));
}

void OperationProgress::BeginWithPicture(bool show, const std::string& title, SInt32 first,
                                         SInt32 last, SInt32 animation) {
  if (!LiveDisplaySettings().showMascot) return Begin(show, title, first, last);
  Str255 text;
  StdStringToPStr(title, text);
  mRuns.push_back(std::make_unique<OrvaneImageProgressModalTime>(show, text, first, last, 1, mSuper,
                                                                 kProgressShowTimes, animation));
}

// With no run open there is nothing to stop, so the answer is false.
bool OperationProgress::Update() { return !mRuns.empty() && mRuns.back()->Update(); }

bool OperationProgress::Advance(SInt32 items) {
  // One step per item: each shows its value and times, and each can be the one that stops.
  for (SInt32 i = 0; i < items; ++i)
    if (Update()) return true;
  return false;
}

void OperationProgress::End() {
  if (!mRuns.empty()) mRuns.pop_back();
}

StProgressModalTime* OperationProgress::Current() const {
  return mRuns.empty() ? nullptr : mRuns.back().get();
}

bool OperationProgress::RenderStopAsked(unsigned long ran) {
  const UInt32 now = TickCount();
  // Unsigned subtraction keeps this right when the tick count wraps. After a pass at 600, a call
  // at 605 returns false and one at 606 goes on.
  if (now - mLastRenderPass < kRenderPassTicks) return false;
  ProgressModalTime* shown = nullptr;
  if (StProgressModalTime* run = Current())
    if (ProgressModalTime* dialog = run->GetDialog(); dialog && dialog->GetDialog()->IsVisible())
      shown = dialog;
  if (shown == nullptr) {
    // At 179 ticks no window is made, at 180 it is; once mRender exists, `ran` no longer matters.
    if (!mRender && ran < kLongRenderTicks) return false;
    if (!mRender) {
      Str255 title;
      StdStringToPStr("Rendering", title);
      mRender = std::make_unique<StProgressModalTime>(true, title, 1, 1, 1, mSuper,
                                                      kProgressShowTimes | kProgressNoPerItem);
      if (ProgressModalTime* dialog = mRender->GetDialog()) dialog->HideCounts();
    }
    shown = mRender->GetDialog();
  }
  const bool own = mRender && shown == mRender->GetDialog();
  const bool stop = shown != nullptr && shown->StopAsked(own ? UInt32(ran) : kRunsElapsed);
  // Read anew, so that time spent inside StopAsked does not use up the interval.
  mLastRenderPass = TickCount();
  // Its work is over: the window goes before the render says so.
  if (stop && own) mRender.reset();
  return stop;
}

void OperationProgress::RenderEnded() {
  mRender.reset();
  mLastRenderPass = 0;
}

void InstallOperationProgress(OperationProgress* progress) { gProgress = progress; }

OperationProgress* GetOperationProgress() { return gProgress; }
