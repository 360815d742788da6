// The test host: the program's effect host (effects/EffectHost.h) with a test's fixtures around
// it. It serves itself as the node, so a test scripts what a composition would answer: parameter
// values and layer frames at a time, user cancels; it counts the calls, injects allocation
// failures and holds the ARGB images a test renders from and into.
#pragma once

#include "effects/EffectHost.h"
#include "platform/pfsdk/PFInterface.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace pftest {

// An ARGB image owned by the test, viewed as an effect world.
class TestWorld {
 public:
  TestWorld() = default;
  TestWorld(int width, int height, int rowPad = 0);

  PF_EffectWorld* World() { return &mWorld; }
  const PF_EffectWorld* World() const { return &mWorld; }
  int Width() const { return mWorld.width; }
  int Height() const { return mWorld.height; }

  PF_Pixel& At(int x, int y);
  const PF_Pixel& At(int x, int y) const;
  void Fill(PF_Pixel p);
  // Every pixel from a function of its position.
  void Generate(const std::function<PF_Pixel(int x, int y)>& fn);
  // The pixels row by row without padding.
  std::vector<uint8_t> Bytes() const;
  void SetBytes(const std::vector<uint8_t>& bytes);

 private:
  std::vector<uint8_t> mPixels;
  PF_EffectWorld mWorld{};
};

class TestHost : public EffectHost, private EffectNode {
 public:
  // The size of the input layer and of the output the in-data block describes.
  TestHost(int width = 16, int height = 12);

  // The parameter array: element 0 the input layer's world, then each recorded definition with its
  // default value, as a composition starts it: popups, checkboxes and colours from their default
  // fields, whatever the value fields held. Values are then set through Param(i).
  void BuildParams(TestWorld& input);
  void SetPopup(int index, int32_t value) { Param(index).u.pd.value = value; }
  void SetFixed(int index, double value) { Param(index).u.fd.value = PF_Fixed(value * 65536.0); }
  void SetAngle(int index, double degrees) {
    Param(index).u.ad.value = PF_Fixed(degrees * 65536.0);
  }
  void SetSlider(int index, int32_t value) { Param(index).u.sd.value = value; }
  void SetCheckbox(int index, bool on) { Param(index).u.bd.value = on ? 1 : 0; }

  // Fixture timeline for checkout_param: a parameter's definition at a time. Index 0 and layer
  // parameters take a layer frame per time instead.
  void SetParamTimeline(int index, std::function<void(int32_t time, PF_ParamDef& def)> fn);
  void SetLayerFrame(int index, int32_t time, TestWorld* frame);
  // The effect's layer lasts from `first` to `last` (times as checkouts name them): a checkout
  // outside answers no layer, and any other value as at the nearer end, as a composition's node
  // does. Without a span every time is inside.
  void SetLayerSpan(int32_t first, int32_t last) { mSpan = {true, first, last}; }

  // Scripted cancel: the nth call (1-based) of abort, or of progress, and every later one answer
  // 517. 0 cancels never.
  void CancelAtAbortCall(int n) { mCancelAtAbort = n; }
  void CancelAtProgressCall(int n) { mCancelAtProgress = n; }
  int AbortCalls() const { return mAbortCalls; }
  // Abort calls from a thread other than the one that made the host: the host calls a plug-in
  // from one thread, and a plug-in's own workers must not call back.
  int AbortCallsFromOtherThreads() const { return mForeignAbortCalls; }
  int ProgressCalls() const { return mProgressCalls; }
  int IterateCalls() const { return mIterateCalls; }

  // Allocation failure: the nth allocation from now (1-based, handles and worlds counted together)
  // and only that one fails.
  void FailAllocation(int n) { mFailAt = mAllocations + n; }
  int Allocations() const { return mAllocations; }
  // The sizes of the handles asked for, in order.
  const std::vector<PF_HandleSize>& HandleSizes() const { return mHandleSizes; }

  // Called by iterate with the refcon and pixel function before it visits any pixel, so a test can
  // drive the plug-in's pixel function with pixels of its own.
  void SetIterateHook(std::function<void(void* refcon, PF_IteratePixelFunc fn)> hook) {
    mIterateHook = std::move(hook);
  }

  static TestHost* From(PF_EffectRef ref) { return static_cast<TestHost*>(EffectHost::From(ref)); }

 private:
  bool NextAllocationFails();
  bool RefuseWorld() override { return NextAllocationFails(); }
  bool RefuseHandle(PF_HandleSize size) override;
  void WillIterate(void* refcon, PF_IteratePixelFunc fn) override;

  bool OutsideSpan(const PlugInTime& time) override;
  void ParamAt(PF_ParamIndex index, const PlugInTime& time, PF_ParamDef& def) override;
  PF_Err LayerAt(PF_ParamIndex index, const PlugInTime& time,
                 const PF_EffectWorld*& frame) override;
  PF_Err Abort() override;
  PF_Err Progress(int32_t count, int32_t total) override;

  std::map<int, std::function<void(int32_t, PF_ParamDef&)>> mTimelines;
  std::map<std::pair<int, int32_t>, TestWorld*> mLayerFrames;
  struct {
    bool set = false;
    int32_t first = 0, last = 0;
  } mSpan;

  int mCancelAtAbort = 0, mCancelAtProgress = 0;
  int mAbortCalls = 0, mProgressCalls = 0, mIterateCalls = 0;
  int mForeignAbortCalls = 0;
  std::thread::id mThread = std::this_thread::get_id();

  int mAllocations = 0, mFailAt = 0;
  std::vector<PF_HandleSize> mHandleSizes;
  std::function<void(void*, PF_IteratePixelFunc)> mIterateHook;
};

// The host whose handle callbacks are being served.
inline TestHost* CurrentHost() { return static_cast<TestHost*>(CurrentEffectHost()); }

}  // namespace pftest
