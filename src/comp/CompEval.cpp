#include "comp/CompEval.h"

#include "comp/NodeGraph.h"
#include "platform/toolbox/Clock.h"

namespace {
void (*gPlayerStopper)() = nullptr;
// Windows virtual-key numbers, as the Toolbox layer's key state takes them.
constexpr int kEscapeKey = 0x1B;
constexpr int kAltKey = 0x12;
}  // namespace

void SetEvalPlayerStopper(void (*stop)()) { gPlayerStopper = stop; }

EvalServices::~EvalServices() = default;

UInt32 EvalServices::GetTicks() { return TickCount(); }

bool EvalServices::IsEscapeDown() { return IsVirtualKeyDown(kEscapeKey); }

bool EvalServices::IsAltDown() { return IsVirtualKeyDown(kAltKey); }

void EvalServices::StopPlayer() {
  if (gPlayerStopper) gPlayerStopper();
}

void InterruptChecker::Check(int32_t, int32_t) {
  EvalServices& services = mGraph->GetServices();
  UInt32 now = services.GetTicks();
  if (now <= services.mNextCheckTick) return;
  services.mNextCheckTick = now + 30;
  if (mGraph->IsInterrupted()) throw EvalInterrupted();
}

CompFrame::CompFrame(const Rect& bounds)
    : mBounds(bounds),
      mPixels(size_t(bounds.right > bounds.left ? bounds.right - bounds.left : 0) *
              size_t(bounds.bottom > bounds.top ? bounds.bottom - bounds.top : 0) * 4) {}

XferSurface CompFrame::Surface() {
  XferSurface s;
  s.mBaseAddr = mPixels.data();
  s.mRowBytes = Width() * 4;
  s.mPixelFormat = kPixelFormatBgra32;
  s.mBounds = mBounds;
  return s;
}

FrameStore::~FrameStore() = default;

CompFramePtr MemoryFrameStore::Find(const CacheIDPtr& id) {
  auto it = mFrames.find(id->GetBytes());
  return it == mFrames.end() ? nullptr : it->second.second;
}

void MemoryFrameStore::Add(const CacheIDPtr& id, const CompFramePtr& frame) {
  mFrames[id->GetBytes()] = {id, frame};
}

void MemoryFrameStore::Forget(const CacheIDPtr& id) { mFrames.erase(id->GetBytes()); }

void MemoryFrameStore::PrepareForFrame(bool timeChanged) {
  if (timeChanged) mFrames.clear();
}
