#include "comp/CompEval.h"

#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "comp/NodeGraph.h"
#include "pixel/common/RowBands.h"
#include "platform/classlib/LApplication.h"
#include "platform/toolbox/Clock.h"

namespace {
// Windows virtual-key numbers, as the Toolbox layer's key state takes them.
constexpr int kEscapeKey = 0x1B;
constexpr int kAltKey = 0x12;
}  // namespace

EvalServices::~EvalServices() = default;

UInt32 EvalServices::GetTicks() { return TickCount(); }

bool EvalServices::IsEscapeDown() { return IsVirtualKeyDown(kEscapeKey); }

bool EvalServices::IsStopAsked(UInt32) { return false; }

void EvalServices::RequestEnded() {}

bool EvalServices::IsAltDown() { return IsVirtualKeyDown(kAltKey); }

void EvalServices::StopPlayer() {}

RenderStop::~RenderStop() = default;

RenderStop* RenderStopOf(const LCommander* commander) {
  const LCommander* from =
      commander != nullptr ? commander : static_cast<LCommander*>(LApplication::GetApplication());
  return from != nullptr ? from->FindService<RenderStop>() : nullptr;
}

void InterruptChecker::Check(int32_t, int32_t) {
  EvalServices& services = mGraph->GetServices();
  UInt32 now = services.GetTicks();
  if (now <= services.mNextCheckTick) return;
  services.mNextCheckTick = now + 30;
  if (mGraph->IsInterrupted()) throw EvalInterrupted();
}

namespace {

// Pixel buffers of frames gone, kept for the next frames of a like size: a fresh buffer of a
// whole frame costs the system a page fault and a cleared page for every 4 KB, more than the
// pixels' own work. Small buffers come from the heap cheaply and are not kept.
constexpr size_t kSpareFrom = 1 << 20;
constexpr size_t kSpareTotal = size_t(128) << 20;
// A band's fewest rows: below this the hand-over costs more than the rows.
constexpr int32_t kMinBandRows = 16;
struct Spares {
  std::mutex mutex;
  std::vector<std::vector<UInt8>> buffers;  // oldest first
  size_t bytes = 0;
};
// Never destroyed: frames held by other statics may still go at the program's end.
Spares& TheSpares() {
  static Spares* spares = new Spares;
  return *spares;
}

size_t FrameBytes(const Rect& bounds) {
  return size_t(bounds.right > bounds.left ? bounds.right - bounds.left : 0) *
         size_t(bounds.bottom > bounds.top ? bounds.bottom - bounds.top : 0) * 4;
}

// A vector of `bytes` bytes whose values are unspecified: a spare one (holding an earlier frame's
// bytes) when one fits without wasting half of it, else a fresh one.
std::vector<UInt8> TakeBuffer(size_t bytes) {
  std::vector<UInt8> buffer;
  if (bytes >= kSpareFrom) {
    Spares& spares = TheSpares();
    std::lock_guard<std::mutex> lock(spares.mutex);
    for (size_t i = spares.buffers.size(); i-- > 0;) {
      const size_t room = spares.buffers[i].capacity();
      if (room >= bytes && room / 2 <= bytes) {
        buffer.swap(spares.buffers[i]);
        spares.buffers.erase(spares.buffers.begin() + ptrdiff_t(i));
        spares.bytes -= room;
        break;
      }
    }
  }
  if (buffer.capacity() < bytes) buffer.reserve(bytes);
  buffer.resize(bytes);  // a kept buffer's bytes stay; only growth is cleared
  return buffer;
}

// The rows of a frame in bands on the row workers, for work on each row alone: small frames on
// the calling thread.
void InRowBands(const CompFrame& frame, const std::function<void(SInt32, SInt32)>& band) {
  const SInt32 rows = frame.Width() > 0 ? frame.Height() : 0;
  if (rows <= 0) return;
  if (frame.mPixels.size() < kSpareFrom) return band(0, rows);
  pixel::RowBands::Get().Run(rows, kMinBandRows, band);
}

void GiveBuffer(std::vector<UInt8>& buffer) {
  const size_t room = buffer.capacity();
  if (room < kSpareFrom || room > kSpareTotal) return;
  Spares& spares = TheSpares();
  std::lock_guard<std::mutex> lock(spares.mutex);
  while (!spares.buffers.empty() && spares.bytes + room > kSpareTotal) {  // the oldest go first
    spares.bytes -= spares.buffers.front().capacity();
    spares.buffers.erase(spares.buffers.begin());
  }
  spares.bytes += room;
  spares.buffers.emplace_back().swap(buffer);
}

}  // namespace

CompFrame::CompFrame(const Rect& bounds)
    : mBounds(bounds), mPixels(TakeBuffer(FrameBytes(bounds))) {
  const size_t rowBytes = size_t(Width()) * 4;
  InRowBands(*this, [&](SInt32 first, SInt32 last) {
    std::memset(mPixels.data() + size_t(first) * rowBytes, 0, size_t(last - first) * rowBytes);
  });
}

CompFrame::CompFrame(const Rect& bounds, Unfilled)
    : mBounds(bounds), mPixels(TakeBuffer(FrameBytes(bounds))) {}

CompFrame::CompFrame(const CompFrame& other)
    : mBounds(other.mBounds), mPixels(TakeBuffer(other.mPixels.size())), mMadeBy(other.mMadeBy) {
  if (mPixels.size() != FrameBytes(mBounds)) {
    std::copy(other.mPixels.begin(), other.mPixels.end(), mPixels.begin());
    return;
  }
  const size_t rowBytes = size_t(Width()) * 4;
  InRowBands(*this, [&](SInt32 first, SInt32 last) {
    std::memcpy(mPixels.data() + size_t(first) * rowBytes,
                other.mPixels.data() + size_t(first) * rowBytes, size_t(last - first) * rowBytes);
  });
}

void CompFrame::ForRowBands(const std::function<void(SInt32, SInt32)>& band) const {
  InRowBands(*this, band);
}

CompFrame::~CompFrame() { GiveBuffer(mPixels); }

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
