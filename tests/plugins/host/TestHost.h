// A small in-process effect host for tests: it fills the in-data block and the two callback tables
// from the interface header, keeps the definitions a plug-in adds, owns worlds and handles with
// leak counts and injectable allocation failures, scripts user cancels, and calls an entry point
// (linked in, or found in a loaded DLL) with one command at a time.
//
// It follows the host's rulings: worlds reach the plug-in with extent_hint at (0, 0); iterate
// counts x from the area's left edge, a pixel-function error ends that row only, and the area is
// clipped to both worlds; handles have counted locks, never move, are zero-filled when new, and
// may be disposed while locked. copy, transfer_rect, transform_world and the high-quality
// samplers run on the program's pixel engines (TestHostEngines.cpp); gaussian_kernel and convolve,
// whose convolution engine the program does not have yet, answer 515.
#pragma once

#include "platform/pfsdk/PFInterface.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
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

class TestHost {
 public:
  // The size of the input layer and of the output the in-data block describes.
  TestHost(int width = 16, int height = 12);
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  PF_InData& InData() { return mInData; }
  PF_OutData& OutData() { return mOutData; }
  PF_UtilCallbacks& Utils() { return mUtils; }

  // One command through the entry; params is the built array (or none).
  PF_Err Call(PF_EffectEntry entry, PF_Cmd cmd, PF_EffectWorld* output = nullptr,
              void* extra = nullptr);

  // ABOUT, GLOBAL_SETUP and PARAMS_SETUP in order; the first nonzero result is returned.
  PF_Err SetUp(PF_EffectEntry entry);

  // The definitions add_param recorded (copies, ids cleared), input layer not included.
  const std::vector<PF_ParamDef>& Definitions() const { return mDefinitions; }
  // The popup and checkbox texts the definitions pointed to, kept by the recorder.
  const std::string& NamesText(size_t definition) const { return mNamesTexts.at(definition); }
  int32_t RegisteredEvents() const { return mRegisteredEvents; }

  // The parameter array: element 0 the input layer's world, then each recorded definition with its
  // default value. Values are then set through Param(i).
  void BuildParams(TestWorld& input);
  PF_ParamDef& Param(int index) { return *mParamDefs.at(size_t(index)); }
  PF_ParamList Params() { return mParamPointers.empty() ? nullptr : mParamPointers.data(); }
  void SetPopup(int index, int32_t value) { Param(index).u.pd.value = value; }
  void SetFixed(int index, double value) { Param(index).u.fd.value = PF_Fixed(value * 65536.0); }
  void SetAngle(int index, double degrees) {
    Param(index).u.ad.value = PF_Fixed(degrees * 65536.0);
  }
  void SetSlider(int index, int32_t value) { Param(index).u.sd.value = value; }
  void SetCheckbox(int index, bool on) { Param(index).u.bd.value = on ? 1 : 0; }

  // The extent hint and sizes of the in-data block follow the output.
  void SetFrame(int width, int height);
  void SetDownsample(int32_t xNum, uint32_t xDen, int32_t yNum, uint32_t yDen);
  void SetPixelAspect(int32_t num, uint32_t den);
  // Quality as a frame set-up gives it: the in-data field and the samplers of that quality
  // (bilinear and box-filtered for PF_Quality_HI, the draft sampler otherwise). A new host has
  // quality HI with the draft samplers, as a node's first in-data block has.
  void SetQuality(PF_Quality quality);

  // Fixture timeline for checkout_param: a parameter's definition at a time. Index 0 and layer
  // parameters take a layer frame per time instead.
  void SetParamTimeline(int index, std::function<void(int32_t time, PF_ParamDef& def)> fn);
  void SetLayerFrame(int index, int32_t time, TestWorld* frame);
  int OutstandingCheckouts() const { return mOutstandingCheckouts; }

  // Scripted cancel: the nth call (1-based) of abort, or of progress, and every later one answer
  // 517. 0 cancels never.
  void CancelAtAbortCall(int n) { mCancelAtAbort = n; }
  void CancelAtProgressCall(int n) { mCancelAtProgress = n; }
  int AbortCalls() const { return mAbortCalls; }
  int ProgressCalls() const { return mProgressCalls; }
  int IterateCalls() const { return mIterateCalls; }

  // Allocation failure: the nth allocation from now (1-based, handles and worlds counted together)
  // and only that one fails.
  void FailAllocation(int n) { mFailAt = mAllocations + n; }
  int LiveHandles() const;
  int LockedHandles() const;
  int LiveWorlds() const { return int(mWorlds.size()); }
  int Allocations() const { return mAllocations; }
  // The sizes of the handles asked for, in order.
  const std::vector<PF_HandleSize>& HandleSizes() const { return mHandleSizes; }

  // Called by iterate with the refcon and pixel function before it visits any pixel, so a test can
  // drive the plug-in's pixel function with pixels of its own.
  void SetIterateHook(std::function<void(void* refcon, PF_IteratePixelFunc fn)> hook) {
    mIterateHook = std::move(hook);
  }

  // The ANSI sprintf entry: the C library's, plus "%#s" for a length-prefixed string.
  static int PF_CALL Sprintf(char* buffer, const char* format, ...);

  static TestHost* From(PF_EffectRef ref) { return reinterpret_cast<TestHost*>(ref); }

 private:
  struct HandleBlock {
    void* data = nullptr;  // first member: the handle points here
    PF_HandleSize size = 0;
    int locks = 0;
    std::vector<uint8_t> storage;
  };
  struct HostWorld {
    std::vector<uint8_t> pixels;
  };

  bool NextAllocationFails();
  void InstallCallbacks();

  // Interact callbacks.
  static PF_Err PF_CALL CheckoutParam(PF_EffectRef, PF_ParamIndex, int32_t, int32_t, uint32_t,
                                      PF_ParamDef*);
  static PF_Err PF_CALL CheckinParam(PF_EffectRef, PF_ParamDef*);
  static PF_Err PF_CALL AddParam(PF_EffectRef, PF_ParamIndex, PF_ParamDefPtr);
  static PF_Err PF_CALL Abort(PF_EffectRef);
  static PF_Err PF_CALL Progress(PF_EffectRef, int32_t, int32_t);
  static PF_Err PF_CALL RegisterUI(PF_EffectRef, PF_CustomUIInfo*);
  // Utility callbacks.
  static PF_Err PF_CALL Unsupported();
  static PF_Err PF_CALL NothingToDo();
  static PF_Err PF_CALL SubpixelSample(PF_EffectRef, PF_Fixed, PF_Fixed, const PF_SampPB*,
                                       PF_Pixel*);
  static PF_Err PF_CALL SubpixelSampleHQ(PF_EffectRef, PF_Fixed, PF_Fixed, const PF_SampPB*,
                                         PF_Pixel*);
  static PF_Err PF_CALL AreaSampleHQ(PF_EffectRef, PF_Fixed, PF_Fixed, const PF_SampPB*, PF_Pixel*);
  static PF_Err PF_CALL TransferRect(PF_EffectRef, PF_Quality, PF_ModeFlags, PF_Field,
                                     const PF_Rect*, const PF_EffectWorld*, const PF_CompositeMode*,
                                     const PF_MaskWorld*, int32_t, int32_t, PF_EffectWorld*);
  static PF_Err PF_CALL TransformWorld(PF_EffectRef, PF_Quality, PF_ModeFlags, PF_Field,
                                       const PF_EffectWorld*, const PF_CompositeMode*,
                                       const PF_MaskWorld*, const PF_FloatMatrix*, int32_t, uint8_t,
                                       const PF_Rect*, PF_EffectWorld*);
  static PF_Err PF_CALL GetCallbackAddr(PF_EffectRef, PF_Quality, PF_ModeFlags, int32_t, void**);
  static PF_Err PF_CALL Blend(PF_EffectRef, const PF_EffectWorld*, const PF_EffectWorld*, PF_Fixed,
                              PF_EffectWorld*);
  static PF_Err PF_CALL Copy(PF_EffectRef, PF_EffectWorld*, PF_EffectWorld*, PF_Rect*, PF_Rect*);
  static PF_Err PF_CALL Fill(PF_EffectRef, const PF_Pixel*, const PF_Rect*, PF_EffectWorld*);
  static PF_Err PF_CALL Iterate(PF_InData*, int32_t, int32_t, PF_EffectWorld*, const PF_Rect*,
                                void*, PF_IteratePixelFunc, PF_EffectWorld*);
  static PF_Err PF_CALL Premultiply(PF_EffectRef, int32_t, PF_EffectWorld*);
  static PF_Err PF_CALL PremultiplyColor(PF_EffectRef, PF_EffectWorld*, PF_Pixel*, int32_t,
                                         PF_EffectWorld*);
  static PF_Err PF_CALL NewWorld(PF_EffectRef, int32_t, int32_t, int32_t, PF_EffectWorld*);
  static PF_Err PF_CALL DisposeWorld(PF_EffectRef, PF_EffectWorld*);
  static PF_Handle PF_CALL NewHandle(PF_HandleSize);
  static void* PF_CALL LockHandle(PF_Handle);
  static void PF_CALL UnlockHandle(PF_Handle);
  static void PF_CALL DisposeHandle(PF_Handle);
  static PF_HandleSize PF_CALL GetHandleSize(PF_Handle);
  static PF_Err PF_CALL GetPlatformData(PF_EffectRef, int32_t, void*);
  static PF_Err PF_CALL GetEventPlatformData(PF_EffectRef, void*, int32_t, void*);

  PF_InData mInData{};
  PF_OutData mOutData{};
  PF_UtilCallbacks mUtils{};

  std::vector<PF_ParamDef> mDefinitions;
  std::vector<std::string> mNamesTexts;
  std::vector<std::unique_ptr<PF_ParamDef>> mParamDefs;
  std::vector<PF_ParamDef*> mParamPointers;
  int32_t mRegisteredEvents = 0;

  std::map<int, std::function<void(int32_t, PF_ParamDef&)>> mTimelines;
  std::map<std::pair<int, int32_t>, TestWorld*> mLayerFrames;
  TestWorld* mInput = nullptr;
  int mOutstandingCheckouts = 0;

  int mCancelAtAbort = 0, mCancelAtProgress = 0;
  int mAbortCalls = 0, mProgressCalls = 0, mIterateCalls = 0;

  int mAllocations = 0, mFailAt = 0;
  std::vector<PF_HandleSize> mHandleSizes;
  std::function<void(void*, PF_IteratePixelFunc)> mIterateHook;
  std::deque<HandleBlock> mHandles;  // a deque: blocks never move
  std::map<PF_Pixel*, HostWorld> mWorlds;
  // Pixel blocks of disposed worlds, reused by later ones (as a host reuses its image memory), so
  // a render's scratch world costs no fresh pages.
  std::vector<std::vector<uint8_t>> mSpareBlocks;
};

// The host whose handle callbacks are being served; handle calls carry no effect_ref, so the
// last constructed host serves them (one host at a time, as the real program has).
TestHost* CurrentHost();

}  // namespace pftest
