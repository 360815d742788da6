// "Loop Trail": each render's output kept in the sequence data and laid over the next frame.
#include "tests/plugins/fx/FxTestSupport.h"

#include <cstring>

using namespace pftest;

namespace {

enum { kScale = 1, kRotation, kOffset, kMode, kFade, kBlend };
constexpr int32_t kFrame = 128;
constexpr int kW = 20, kH = 16;

const PF_Pixel kRed = Px(255, 200, 0, 0), kBlue = Px(255, 0, 0, 200);

// A node's view of the effect: set up once, frames rendered through Send as a composition does.
struct Trail {
  TestHost host{kW, kH};
  TestWorld input{kW, kH}, output{kW, kH};
  double scale = 1.0, fade = 0.0;
  Trail() {
    UseDeliverablePiPL("Looptrail");
    EXPECT_EQ(host.Send(EffectMain, PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
    EXPECT_EQ(host.Send(EffectMain, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
    EXPECT_EQ(host.Send(EffectMain, PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
  }
  ~Trail() {
    EXPECT_EQ(host.Send(EffectMain, PF_Cmd_SEQUENCE_SETDOWN), PF_Err_NONE);
    EXPECT_EQ(host.LiveWorlds(), 0);
  }
  PF_Err Render(int frame, PF_Pixel colour) {
    input.Fill(colour);
    host.InData().current_time = frame * kFrame;
    host.BuildParams(input);
    host.SetFixed(kScale, scale);
    host.SetFixed(kFade, fade);
    host.Param(kOffset).u.td.x_value = input.Width() * 32768;
    host.Param(kOffset).u.td.y_value = input.Height() * 32768;
    return host.Send(EffectMain, PF_Cmd_RENDER, output.World());
  }
  PF_Pixel Middle() const { return output.At(output.Width() / 2, output.Height() / 2); }
  PF_Pixel Corner() const { return output.At(0, 0); }
};

TEST(Looptrail, ParametersAndSequenceData) {
  Trail t;
  const auto& d = t.host.Definitions();
  ASSERT_EQ(d.size(), 6u);
  EXPECT_STREQ(d[0].name, "Scale");
  EXPECT_EQ(d[3].u.pd.dephault, 2);
  EXPECT_EQ(t.host.HandleSizes().back(), PF_HandleSize(sizeof(PF_EffectWorld)));
  EXPECT_EQ(t.host.LiveWorlds(), 1) << "the feedback image";
}

// At scale 1 with In Front the previous output lies over each new frame: an opaque first frame
// repeats; frame 0 clears the image again.
TEST(Looptrail, TheFirstFrameRepeatsUntilTimeZeroClearsIt) {
  Trail t;
  ASSERT_EQ(t.Render(0, kRed), PF_Err_NONE);
  EXPECT_EQ(t.Middle(), kRed) << "an empty image at time 0: the input";
  ASSERT_EQ(t.Render(1, kBlue), PF_Err_NONE);
  EXPECT_EQ(t.Middle(), kRed);
  ASSERT_EQ(t.Render(2, kBlue), PF_Err_NONE);
  EXPECT_EQ(t.Middle(), kRed);
  ASSERT_EQ(t.Render(0, kBlue), PF_Err_NONE);
  EXPECT_EQ(t.Middle(), kBlue);
}

// The feedback is the last output rendered, whatever its frame: frame 2 after frame 0 lays frame
// 0's output, at half size, over its middle.
TEST(Looptrail, FrameNAfterNMinusTwoTakesThatOutput) {
  Trail t;
  t.scale = 0.5;
  ASSERT_EQ(t.Render(0, kRed), PF_Err_NONE);
  ASSERT_EQ(t.Render(2, kBlue), PF_Err_NONE);
  EXPECT_EQ(t.Middle(), kRed);
  EXPECT_EQ(t.Corner(), kBlue);
}

TEST(Looptrail, AFullFadeLeavesTheInput) {
  Trail t;
  t.fade = 1.0;
  ASSERT_EQ(t.Render(0, kRed), PF_Err_NONE);
  ASSERT_EQ(t.Render(1, kBlue), PF_Err_NONE);
  EXPECT_EQ(t.Middle(), kBlue);
}

// Saving flattens: the image goes, and the frame after renders from an empty one, as a reopened
// project does.
TEST(Looptrail, FlatteningDropsTheImage) {
  Trail t;
  ASSERT_EQ(t.Render(0, kRed), PF_Err_NONE);
  PF_Handle h = t.host.InData().sequence_data;
  t.host.OutData().sequence_data = h;
  ASSERT_EQ(t.host.Send(EffectMain, PF_Cmd_SEQUENCE_FLATTEN), PF_Err_NONE);
  EXPECT_EQ(t.host.LiveWorlds(), 0);
  ASSERT_EQ(t.host.Send(EffectMain, PF_Cmd_SEQUENCE_RESETUP), PF_Err_NONE);
  EXPECT_EQ(t.host.LiveWorlds(), 1);
  ASSERT_EQ(t.Render(1, kBlue), PF_Err_NONE);
  EXPECT_EQ(t.Middle(), kBlue);
  // Without the flatten the image stays through a re-set-up.
  ASSERT_EQ(t.Render(2, kRed), PF_Err_NONE);
  ASSERT_EQ(t.host.Send(EffectMain, PF_Cmd_SEQUENCE_RESETUP), PF_Err_NONE);
  ASSERT_EQ(t.Render(3, kBlue), PF_Err_NONE);
  EXPECT_EQ(t.Middle(), kBlue) << "frame 2's blue over frame 1's red was blue";
  EXPECT_EQ(t.host.LiveWorlds(), 1);
}

// Bytes read back from a project are never followed as pixels: a record of this build's size
// holding any pointer, or a handle of another size (a 32-bit build's 76 bytes, or a few), gives
// a fresh image.
TEST(Looptrail, AReopenedProjectRendersAsAFreshOne) {
  for (size_t size : {sizeof(PF_EffectWorld), size_t(76), size_t(3)}) {
    Trail t;
    ASSERT_EQ(t.Render(0, kRed), PF_Err_NONE);
    std::vector<uint8_t> bytes(size, 0);
    if (size >= sizeof(PF_EffectWorld)) {
      PF_EffectWorld stale{};
      stale.data = reinterpret_cast<PF_Pixel*>(uintptr_t(0x10));
      stale.width = kW, stale.height = kH, stale.rowbytes = kW * 4;
      std::memcpy(bytes.data(), &stale, sizeof stale);
    }
    // The project's bytes in a new handle, as the program takes them, then a re-set-up.
    PF_Handle old = t.host.InData().sequence_data;
    t.host.OutData().sequence_data = old;
    ASSERT_EQ(t.host.Send(EffectMain, PF_Cmd_SEQUENCE_SETDOWN), PF_Err_NONE);
    PF_Handle read = t.host.NewHandleHolding(bytes);
    t.host.InData().sequence_data = t.host.OutData().sequence_data = read;
    ASSERT_EQ(t.host.Send(EffectMain, PF_Cmd_SEQUENCE_RESETUP), PF_Err_NONE) << size;
    ASSERT_EQ(t.Render(1, kBlue), PF_Err_NONE) << size;
    EXPECT_EQ(t.Middle(), kBlue) << size;
    ASSERT_EQ(t.Render(2, kRed), PF_Err_NONE) << size;
    EXPECT_EQ(t.Middle(), kBlue) << "the new image keeps frames again " << size;
  }
}

TEST(Looptrail, ANewLayerSizeMakesANewEmptyImage) {
  Trail t;
  ASSERT_EQ(t.Render(0, kRed), PF_Err_NONE);
  t.host.SetFrame(30, 24);
  t.input = TestWorld(30, 24);
  t.output = TestWorld(30, 24);
  ASSERT_EQ(t.Render(1, kBlue), PF_Err_NONE);
  EXPECT_EQ(t.Middle(), kBlue);
  EXPECT_EQ(t.host.LiveWorlds(), 1);
}

TEST(Looptrail, NoSequenceDataIsAFatalError) {
  Trail t;
  PF_Handle h = t.host.InData().sequence_data;
  t.host.InData().sequence_data = nullptr;
  t.input.Fill(kRed);
  t.host.BuildParams(t.input);
  EXPECT_EQ(t.host.Call(EffectMain, PF_Cmd_RENDER, t.output.World()),
            PF_Err_INTERNAL_STRUCT_DAMAGED);
  EXPECT_EQ(std::string(t.host.OutData().return_msg), "Fatal Internal Error in Loop Trail");
  t.host.InData().sequence_data = h;
}

}  // namespace
