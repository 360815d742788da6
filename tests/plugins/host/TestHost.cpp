#include "tests/plugins/host/TestHost.h"

#include <algorithm>
#include <cstring>

#include "graphics/ImageMemoryBudget.h"

namespace pftest {

namespace {
PF_Pixel* PixelOf(const PF_EffectWorld* w, int x, int y) {
  if (!w->data || x < 0 || y < 0 || x >= w->width || y >= w->height) return nullptr;
  return reinterpret_cast<PF_Pixel*>(reinterpret_cast<uint8_t*>(w->data) +
                                     intptr_t(y) * w->rowbytes + intptr_t(x) * 4);
}
}  // namespace

// ---- TestWorld -----------------------------------------------------------------------------

TestWorld::TestWorld(int width, int height, int rowPad) {
  const int rowbytes = width * 4 + rowPad * 4;
  mPixels.assign(size_t(rowbytes) * size_t(std::max(height, 1)), 0);
  mWorld.world_flags = PF_WorldFlag_WRITEABLE;
  mWorld.data = reinterpret_cast<PF_Pixel*>(mPixels.data());
  mWorld.rowbytes = rowbytes;
  mWorld.width = width;
  mWorld.height = height;
  mWorld.extent_hint = PF_Rect{0, 0, int16_t(height), int16_t(width)};
  mWorld.dephault = PF_LayerDefault_MYSELF;
}

PF_Pixel& TestWorld::At(int x, int y) { return *PixelOf(&mWorld, x, y); }
const PF_Pixel& TestWorld::At(int x, int y) const { return *PixelOf(&mWorld, x, y); }

void TestWorld::Fill(PF_Pixel p) {
  Generate([p](int, int) { return p; });
}

void TestWorld::Generate(const std::function<PF_Pixel(int, int)>& fn) {
  for (int y = 0; y < Height(); ++y)
    for (int x = 0; x < Width(); ++x) At(x, y) = fn(x, y);
}

std::vector<uint8_t> TestWorld::Bytes() const {
  std::vector<uint8_t> out;
  for (int y = 0; y < Height(); ++y)
    for (int x = 0; x < Width(); ++x) {
      const PF_Pixel& p = At(x, y);
      out.insert(out.end(), {p.alpha, p.red, p.green, p.blue});
    }
  return out;
}

void TestWorld::SetBytes(const std::vector<uint8_t>& bytes) {
  size_t i = 0;
  for (int y = 0; y < Height(); ++y)
    for (int x = 0; x < Width() && i + 3 < bytes.size(); ++x, i += 4)
      At(x, y) = PF_Pixel{bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
}

// ---- TestHost ------------------------------------------------------------------------------

void TestHost::BuildParams(TestWorld& input) {
  EffectHost::BuildParams(input.World());
  for (int i = 1; i <= int(Definitions().size()); ++i) {
    PF_ParamDef& def = Param(i);
    switch (def.param_type) {
      case PF_Param_POPUP:
        def.u.pd.value = def.u.pd.dephault;
        break;
      case PF_Param_CHECKBOX:
        def.u.bd.value = def.u.bd.dephault;
        break;
      case PF_Param_COLOR:
        def.u.cd.value = def.u.cd.dephault;
        break;
      default:
        break;
    }
  }
}

TestHost::TestHost(int width, int height) : EffectHost(width, height) {
  SetNode(this);
  // The worlds of new_world are ports: a test that set no image memory budget gets room for them.
  if (GetGWorldBudget() == 0) SetGWorldBudgetForTesting(256u << 20);
  // The tests' timeline starts at 0 and lasts 30 frames.
  InData().current_time = 0;
  InData().total_time = 128 * 30;
}

void TestHost::SetParamTimeline(int index, std::function<void(int32_t, PF_ParamDef&)> fn) {
  mTimelines[index] = std::move(fn);
}

void TestHost::SetLayerFrame(int index, int32_t time, TestWorld* frame) {
  mLayerFrames[{index, time}] = frame;
}

bool TestHost::NextAllocationFails() {
  ++mAllocations;
  return mFailAt != 0 && mAllocations == mFailAt;
}

bool TestHost::RefuseHandle(PF_HandleSize size) {
  mHandleSizes.push_back(size);
  return NextAllocationFails();
}

void TestHost::WillIterate(void* refcon, PF_IteratePixelFunc fn) {
  ++mIterateCalls;
  if (mIterateHook) mIterateHook(refcon, fn);
}

bool TestHost::OutsideSpan(const PlugInTime& time) {
  return mSpan.set && (time.value < mSpan.first || time.value > mSpan.last);
}

void TestHost::ParamAt(PF_ParamIndex index, const PlugInTime& time, PF_ParamDef& def) {
  auto it = mTimelines.find(index);
  const int32_t at = mSpan.set ? std::clamp(time.value, mSpan.first, mSpan.last) : time.value;
  if (it != mTimelines.end()) it->second(at, def);
}

PF_Err TestHost::LayerAt(PF_ParamIndex index, const PlugInTime& time,
                         const PF_EffectWorld*& frame) {
  auto it = mLayerFrames.find({index, time.value});
  frame = it != mLayerFrames.end() && it->second ? it->second->World() : nullptr;
  return PF_Err_NONE;
}

PF_Err TestHost::Abort() {
  ++mAbortCalls;
  if (std::this_thread::get_id() != mThread) ++mForeignAbortCalls;
  return mCancelAtAbort != 0 && mAbortCalls >= mCancelAtAbort ? PF_Interrupt_CANCEL : PF_Err_NONE;
}

PF_Err TestHost::Progress(int32_t, int32_t) {
  ++mProgressCalls;
  return mCancelAtProgress != 0 && mProgressCalls >= mCancelAtProgress ? PF_Interrupt_CANCEL
                                                                       : PF_Err_NONE;
}

}  // namespace pftest
