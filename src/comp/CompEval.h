// One frame request's evaluation machinery: the interrupt the pixel loops check, the services the
// headless engine reaches the clock, the keyboard and the player through, the context passed down
// the graph, and the frames and frame store nodes exchange.
#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/streams/ObjectID.h"
#include "clip/cache/CacheID.h"
#include "comp/RenderStop.h"
#include "pixel/xfer/TransferModeComposite.h"
#include "platform/toolbox/MacTypes.h"

class CompNode;
class NodeGraph;

// Raised by the interrupt check; not an LException, so no generic handler below the frame
// request swallows it.
class EvalInterrupted : public std::exception {
 public:
  const char* what() const noexcept override { return "composition evaluation interrupted"; }
};

// What the engine asks of the program around it. The defaults read the Toolbox layer's tick count
// and key state (its sources replace them in tests); the rest are a test's hooks, empty by default:
// what a render's starter answers comes with the request (RenderStop).
class EvalServices {
 public:
  virtual ~EvalServices();
  // Sixtieths of a second.
  virtual UInt32 GetTicks();
  virtual bool IsEscapeDown();
  // Whether the user stopped a request that has run `ranTicks`.
  virtual bool IsStopAsked(UInt32 ranTicks);
  virtual void RequestEnded();
  virtual bool IsAltDown();
  virtual void StopPlayer();

  // Shared by every composition using these services: the key is read at most every 30 ticks.
  UInt32 mNextCheckTick = 0;
};

// The progress object pixel loops receive: every call is one clock read and one comparison, the
// key state is read at most every half second.
class InterruptChecker : public EvalInterruptContext {
 public:
  explicit InterruptChecker(NodeGraph* graph) : mGraph(graph) {}
  void Check(int32_t row, int32_t rowCount) override;

 private:
  NodeGraph* mGraph;
};

// Passed down one request: a flag nodes may set for their inputs, and the geometry matrix.
struct EvalContext {
  bool mFlag = false;
  double mMatrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

// A rendered frame: 'BGRA' pixels with straight colours, as the pixel engines take them,
// covering bounds, rows packed.
struct CompFrame {
  CompFrame(const Rect& bounds);
  // For a frame whose maker writes every byte, so that nothing is cleared first: mPixels has the
  // whole frame's size and unspecified bytes (an earlier frame's), each to be written once.
  struct Unfilled {};
  CompFrame(const Rect& bounds, Unfilled);
  CompFrame(const CompFrame& other);
  CompFrame& operator=(const CompFrame& other) = default;
  // The pixels' memory goes back to the spare buffers that new frames of a like size take.
  ~CompFrame();
  SInt32 Width() const { return mBounds.right - mBounds.left; }
  SInt32 Height() const { return mBounds.bottom - mBounds.top; }
  UInt8* Pixel(SInt32 x, SInt32 y) { return &mPixels[(size_t(y) * Width() + x) * 4]; }
  const UInt8* Pixel(SInt32 x, SInt32 y) const { return &mPixels[(size_t(y) * Width() + x) * 4]; }
  XferSurface Surface();
  // band(first, last) over the rows in bands on the row workers (pixel/common/RowBands.h), for
  // work on each row alone; a small frame's on the calling thread. Clearing and copying go so.
  void ForRowBands(const std::function<void(SInt32, SInt32)>& band) const;

  Rect mBounds;
  std::vector<UInt8> mPixels;
  // The node that made this frame as its own output and may redraw part of it in place when
  // only that part changed; null for frames it shares (a clip's, an input's) and for copies.
  const CompNode* mMadeBy = nullptr;
};
using CompFramePtr = std::shared_ptr<CompFrame>;

// Where nodes keep what they rendered, under interned cache keys. Each frame has a purge level:
// 1 goes at the next request, 2 stays while there is room, 3 goes last.
class FrameStore {
 public:
  // A stored frame's level now, asked of the node that stored it (by its id), at the start of a
  // request; 1 when that node is gone.
  using LevelOf = std::function<SInt32(const ObjectID& owner, bool timeChanged)>;
  virtual ~FrameStore();
  virtual CompFramePtr Find(const CacheIDPtr& id) = 0;
  virtual void Add(const CacheIDPtr& id, const CompFramePtr& frame, SInt32 level,
                   const ObjectID& owner) = 0;
  // Level 2, of no node.
  void Add(const CacheIDPtr& id, const CompFramePtr& frame) { Add(id, frame, 2, ObjectID()); }
  virtual void Forget(const CacheIDPtr& id) = 0;
  // Called before a request whose time differs from the last one, or after the graph changed:
  // each frame of a node takes the level its node gives it now.
  virtual void PrepareForFrame(bool timeChanged, const LevelOf& levelOf) = 0;
  // Every frame keeps the level it was stored with, or takes 1 when the time changed.
  void PrepareForFrame(bool timeChanged) { PrepareForFrame(timeChanged, LevelOf()); }
};

// Frames in memory: level 1 goes at once, then the lowest levels, oldest first, while the frames
// take more than the budget. A frame of no node is level 1 once the time changed.
class MemoryFrameStore : public FrameStore {
 public:
  static constexpr size_t kDefaultBudget = size_t(256) << 20;
  explicit MemoryFrameStore(size_t budgetBytes = kDefaultBudget) : mBudget(budgetBytes) {}
  CompFramePtr Find(const CacheIDPtr& id) override;
  using FrameStore::Add;
  using FrameStore::PrepareForFrame;
  void Add(const CacheIDPtr& id, const CompFramePtr& frame, SInt32 level,
           const ObjectID& owner) override;
  void Forget(const CacheIDPtr& id) override;
  void PrepareForFrame(bool timeChanged, const LevelOf& levelOf) override;
  size_t GetCount() const { return mFrames.size(); }
  size_t GetBytes() const;
  // -1 when no frame has the key.
  SInt32 GetLevel(const CacheIDPtr& id) const;

 private:
  struct Entry {
    CacheIDPtr id;  // held with its frame, so its intern number stays while the frame is kept
    CompFramePtr frame;
    SInt32 level;
    ObjectID owner;
    UInt64 order;
  };
  std::map<std::string, Entry> mFrames;
  size_t mBudget;
  UInt64 mNextOrder = 0;
};
