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

CompFrame::CompFrame(const Rect& bounds, Unfilled) : mBounds(bounds) {
  mPixels.reserve(size_t(Width() > 0 ? Width() : 0) * size_t(Height() > 0 ? Height() : 0) * 4);
}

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
  return it == mFrames.end() ? nullptr : it->second.frame;
}

void MemoryFrameStore::Add(const CacheIDPtr& id, const CompFramePtr& frame, SInt32 level,
                           const ObjectID& owner) {
  mFrames[id->GetBytes()] = Entry{id, frame, level, owner, mNextOrder++};
}

void MemoryFrameStore::Forget(const CacheIDPtr& id) { mFrames.erase(id->GetBytes()); }

size_t MemoryFrameStore::GetBytes() const {
  size_t bytes = 0;
  for (const auto& [key, entry] : mFrames) bytes += entry.frame ? entry.frame->mPixels.size() : 0;
  return bytes;
}

SInt32 MemoryFrameStore::GetLevel(const CacheIDPtr& id) const {
  auto it = mFrames.find(id->GetBytes());
  return it == mFrames.end() ? -1 : it->second.level;
}

void MemoryFrameStore::PrepareForFrame(bool timeChanged, const LevelOf& levelOf) {
  for (auto it = mFrames.begin(); it != mFrames.end();) {
    Entry& entry = it->second;
    if (levelOf && entry.owner.IsValid())
      entry.level = levelOf(entry.owner, timeChanged);
    else if (timeChanged)
      entry.level = 1;
    it = entry.level <= 1 ? mFrames.erase(it) : std::next(it);
  }
  size_t bytes = GetBytes();
  while (bytes > mBudget && !mFrames.empty()) {
    auto victim = mFrames.begin();
    for (auto it = mFrames.begin(); it != mFrames.end(); ++it) {
      const Entry& e = it->second;
      const Entry& v = victim->second;
      if (e.level < v.level || (e.level == v.level && e.order < v.order)) victim = it;
    }
    bytes -= victim->second.frame ? victim->second.frame->mPixels.size() : 0;
    mFrames.erase(victim);
  }
}
