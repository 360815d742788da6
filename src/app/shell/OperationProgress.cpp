#include "app/shell/OperationProgress.h"

#include "app/shell/PrefsSettings.h"
#include "app/shell/ProgressDialogs.h"
#include "base/PStrings.h"

namespace {
OperationProgress* gProgress = nullptr;
}  // namespace

OperationProgress::OperationProgress(LCommander* super) : mSuper(super) {}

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

void InstallOperationProgress(OperationProgress* progress) {
  gProgress = progress;
  SetFrameRangeProgress(progress);
}

OperationProgress* GetOperationProgress() { return gProgress; }
