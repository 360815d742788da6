// The Histogram control through PF_Cmd_EVENT: what each draw copies to the window (seen through
// the control's bitmap copy sink), and drags of the markers with a scripted mouse.
#include "plugins/frame/ToolboxGlue.h"
#include "plugins/single/levels/LevelsControl.h"
#include "tests/plugins/single/SingleTestSupport.h"

#include <cmath>
#include <cstring>

using namespace pftest;

namespace {

struct Copied {
  int32_t x, y, width, height;
  std::vector<uint32_t> pixels;
  uint32_t At(int px, int py) const { return pixels[size_t(py) * size_t(width) + size_t(px)]; }
};

struct Sink : frame::BitmapCopySink {
  std::vector<Copied> copies;
  void Copy(const frame::OffscreenBitmap& b, int32_t x, int32_t y, void* dc) override {
    EXPECT_EQ(dc, reinterpret_cast<void*>(intptr_t(0xDC)));
    Copied c{x, y, b.Width(), b.Height(), {}};
    for (int py = 0; py < b.Height(); ++py)
      for (int px = 0; px < b.Width(); ++px) c.pixels.push_back(b.PixelAt(px, py));
    copies.push_back(std::move(c));
  }
};

// The button is down for the first n polls; the mouse walks the given x positions (the last one
// repeats).
struct ScriptedMouse : frame::MouseSource {
  std::vector<int16_t> xs;
  int downPolls = 0, polls = 0, reads = 0;
  Point Mouse(void*) override {
    const size_t i = size_t(reads < int(xs.size()) ? reads : int(xs.size()) - 1);
    ++reads;
    return Point{0, xs[i]};
  }
  bool ButtonDown() override { return polls++ < downPolls; }
};

constexpr int16_t kLeft = 20, kTop = 30;

class ControlFixture : public ::testing::Test {
 protected:
  ControlFixture() : h(8, 8) {
    frame::SetMouseSource(&mouse);
    h.host.BuildParams(h.input);
    context.w_type = PF_Window_EFFECT;
    context.cgrafptr = reinterpret_cast<void*>(intptr_t(0xDC));
    contextPtr = &context;
    std::memset(&event, 0, sizeof event);
    event.contextH = &contextPtr;
    event.effect_win.area = PF_EA_CONTROL;
    event.effect_win.current_frame = PF_Rect{kTop, kLeft, int16_t(kTop + 96), int16_t(kLeft + 270)};
  }
  ~ControlFixture() override { frame::SetMouseSource(nullptr); }

  PF_Err Send(PF_EventType type) {
    event.e_type = type;
    event.evt_out_flags = 0;
    return levels::LevelsEvent(&h.host.InData(), &h.host.OutData(), h.host.Params(), &event, &sink);
  }
  PF_Err Click(int16_t x, int16_t y, std::vector<int16_t> path) {
    event.u.do_click.screen_point = PF_Point{y, x};
    mouse.xs = std::move(path);
    mouse.downPolls = int(mouse.xs.size());
    mouse.polls = mouse.reads = 0;
    return Send(PF_Event_DO_CLICK);
  }

  EffectHarness h;
  Sink sink;
  ScriptedMouse mouse;
  PF_ContextRecord context{};
  PF_ContextRecord* contextPtr = nullptr;
  PF_EventExtra event;
};

TEST_F(ControlFixture, DrawCopiesHistogramStripsAndRampToTheirPlaces) {
  PF_Handle seq = h.host.Utils().host_new_handle(1024);
  uint8_t* bytes = static_cast<uint8_t*>(*seq);
  bytes[4 * 10] = 64;
  bytes[4 * 11] = 3;
  bytes[4 * 12 + 3] = 0x80;  // a negative height read back from a project: held to 0
  bytes[4 * 13 + 1] = 1;     // 256: held to 64
  h.host.InData().sequence_data = seq;
  h.host.SetPopup(1, 4);  // Green
  ASSERT_EQ(Send(PF_Event_DRAW), PF_Err_NONE);
  EXPECT_EQ(event.evt_out_flags, PF_EO_HANDLED_EVENT);
  ASSERT_EQ(sink.copies.size(), 4u);
  const Copied& hist = sink.copies[0];
  EXPECT_EQ(hist.x, kLeft + 6);
  EXPECT_EQ(hist.y, kTop);
  EXPECT_EQ(hist.width, 258);
  EXPECT_EQ(hist.height, 66);
  EXPECT_EQ(hist.At(0, 65), levels::kWhite);
  EXPECT_EQ(hist.At(11, 0), levels::kBackground) << "bar 10 is 64 high: rows 1 to 64";
  EXPECT_EQ(hist.At(11, 1), levels::kBlack);
  EXPECT_EQ(hist.At(11, 64), levels::kBlack);
  EXPECT_EQ(hist.At(11, 65), levels::kWhite);
  EXPECT_EQ(hist.At(12, 61), levels::kBackground);
  EXPECT_EQ(hist.At(12, 62), levels::kBlack);
  EXPECT_EQ(hist.At(13, 64), levels::kBackground);
  EXPECT_EQ(hist.At(14, 1), levels::kBlack);
  EXPECT_EQ(hist.At(14, 0), levels::kBackground);

  const Copied& in = sink.copies[1];
  EXPECT_EQ(in.x, kLeft);
  EXPECT_EQ(in.y, kTop + 66);
  EXPECT_EQ(in.width, 270);
  EXPECT_EQ(in.height, 8);
  // Input Black at 0 (black), Input White at 255 (white), gamma at 128 (grey).
  EXPECT_EQ(in.At(6, 0), levels::kBlack);
  EXPECT_EQ(in.At(6, 3), levels::kBlack) << "the black marker's colour";
  EXPECT_EQ(in.At(255 + 6, 3), levels::kWhite);
  EXPECT_EQ(in.At(128 + 6, 3), levels::kGrey);
  EXPECT_EQ(in.At(128 + 6, 6), levels::kBackground);

  const Copied& ramp = sink.copies[2];
  EXPECT_EQ(ramp.x, kLeft + 6);
  EXPECT_EQ(ramp.y, kTop + 76);
  EXPECT_EQ(ramp.At(0, 5), levels::kBlack);
  EXPECT_EQ(ramp.At(101, 4), 100u << 8) << "green ramp";
  EXPECT_EQ(ramp.At(101, 9), levels::kBlack);

  const Copied& out = sink.copies[3];
  EXPECT_EQ(out.y, kTop + 88);
  EXPECT_EQ(out.At(6, 3), levels::kBlack);
  EXPECT_EQ(out.At(255 + 6, 3), levels::kWhite);
  h.host.Utils().host_dispose_handle(seq);
}

TEST_F(ControlFixture, OtherWindowsAreasAndKindsAreNotAnswered) {
  context.w_type = PF_Window_COMP;
  EXPECT_EQ(Send(PF_Event_DRAW), PF_Err_NONE);
  context.w_type = PF_Window_EFFECT;
  event.effect_win.area = PF_EA_PARAM_TITLE;
  EXPECT_EQ(Send(PF_Event_DRAW), PF_Err_NONE);
  event.effect_win.area = PF_EA_CONTROL;
  EXPECT_EQ(Send(PF_Event_DRAG), PF_Err_NONE);
  EXPECT_EQ(event.evt_out_flags, 0);
  EXPECT_TRUE(sink.copies.empty());
  EXPECT_EQ(h.host.Call(EffectMain, PF_Cmd_EVENT, nullptr, nullptr), PF_Err_NONE);
}

TEST_F(ControlFixture, DraggingInputBlackMovesItAndHoldsItInRange) {
  // Input Black's marker spans x = L + 1 to L + 11 at value 0; grab it 5 pixels in.
  ASSERT_EQ(Click(kLeft + 5, kTop + 70, {kLeft + 45, kLeft + 45, kLeft + 400}), PF_Err_NONE);
  EXPECT_EQ(event.evt_out_flags, PF_EO_HANDLED_EVENT);
  EXPECT_EQ(h.host.Param(levels::kParamInputBlack).u.sd.value, 255) << "past the end: held at 255";
  EXPECT_EQ(h.host.Param(levels::kParamInputBlack).uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);
  EXPECT_EQ(sink.copies.size(), 2u) << "a repaint per change of value";
  EXPECT_EQ(sink.copies[0].y, kTop + 66);
  ASSERT_EQ(Click(kLeft + 255 + 5, kTop + 70, {kLeft - 50}), PF_Err_NONE);
  EXPECT_EQ(h.host.Param(levels::kParamInputBlack).u.sd.value, 0) << "held at 0";
}

TEST_F(ControlFixture, TwoMarkersAtOneValueGiveTheBlackOneFirst) {
  h.Set([](TestHost& host) {});
  h.host.SetSlider(levels::kParamOutputBlack, 100);
  h.host.SetSlider(levels::kParamOutputWhite, 100);
  ASSERT_EQ(Click(kLeft + 100 + 3, kTop + 90, {kLeft + 100 + 3 + 20}), PF_Err_NONE);
  EXPECT_EQ(h.host.Param(levels::kParamOutputBlack).u.sd.value, 120);
  EXPECT_EQ(h.host.Param(levels::kParamOutputWhite).u.sd.value, 100);
}

TEST_F(ControlFixture, GammaMarkerDragsToTheEndsOfItsRange) {
  // The gamma marker sits at 128 with the defaults.
  ASSERT_EQ(Click(kLeft + 128 + 2, kTop + 67, {kLeft + 255 + 2}), PF_Err_NONE);
  EXPECT_EQ(h.host.Param(levels::kParamGamma).u.fd.value, PF_Fixed(0.01 * 65536.0))
      << "at Input White";
  // Gamma 655 (0.00999) puts the marker at 253, one left of Input White's (whose rectangle starts
  // at L + 256); back to Input Black.
  ASSERT_EQ(Click(kLeft + 254, kTop + 67, {kLeft + 1}), PF_Err_NONE);
  EXPECT_EQ(h.host.Param(levels::kParamGamma).u.fd.value, 5 << 16) << "at Input Black";
}

TEST_F(ControlFixture, AClickBesideTheMarkersChangesNothing) {
  ASSERT_EQ(Click(kLeft + 60, kTop + 70, {kLeft + 90}), PF_Err_NONE);
  EXPECT_EQ(event.evt_out_flags, PF_EO_HANDLED_EVENT);
  EXPECT_EQ(h.host.Param(levels::kParamInputBlack).uu.change_flags, 0);
  EXPECT_TRUE(sink.copies.empty());
}

TEST(LevelsGamma, MarkerAndSliderAgree) {
  TestHost host;
  PF_InData* in = &host.InData();
  EXPECT_EQ(levels::GammaMarkerPosition(in, 0, 255, 1 << 16), 128);
  EXPECT_EQ(levels::GammaMarkerPosition(in, 0, 255, 5 << 16), 8);  // 0.5^5 x 255 + 0.5 = 8.47
  EXPECT_EQ(levels::GammaMarkerPosition(in, 0, 255, 655), 253);    // 0.5^0.01 x 255 + 0.5 = 253.7
  EXPECT_EQ(levels::GammaMarkerPosition(in, 250, 255, 1 << 16), 253);
  EXPECT_EQ(levels::GammaMarkerPosition(in, 0, 0, 1 << 16), 1) << "held to 1 to 254";
  EXPECT_DOUBLE_EQ(levels::GammaFromMarker(in, 1, 0, 255), 5.0);
  EXPECT_DOUBLE_EQ(levels::GammaFromMarker(in, 254, 0, 255), 0.01);
  for (int p = 2; p <= 253; ++p) EXPECT_DOUBLE_EQ(levels::GammaFromMarker(in, p, 80, 80), 1.0) << p;
  EXPECT_NEAR(levels::GammaFromMarker(in, 128, 0, 255), 1.0, 0.01);
  EXPECT_NEAR(levels::GammaFromMarker(in, 64, 0, 255), std::log(64 / 255.0) / std::log(0.5), 1e-12);
}

TEST(LevelsMarker, DrawsTheTriangle) {
  frame::OffscreenBitmap strip;
  ASSERT_TRUE(strip.Create(40, 8));
  strip.FillRect(0, 0, 40, 8, levels::kBackground);
  levels::DrawLevelMarker(strip, 10, levels::kWhite);
  for (int x = 11; x <= 21; ++x) EXPECT_EQ(strip.PixelAt(x, 5), levels::kBlack) << x;
  EXPECT_EQ(strip.PixelAt(12, 4), levels::kBlack);
  EXPECT_EQ(strip.PixelAt(13, 4), levels::kWhite);
  EXPECT_EQ(strip.PixelAt(19, 4), levels::kWhite);
  EXPECT_EQ(strip.PixelAt(20, 4), levels::kBlack);
  EXPECT_EQ(strip.PixelAt(16, 1), levels::kWhite);
  EXPECT_EQ(strip.PixelAt(15, 1), levels::kBlack);
  EXPECT_EQ(strip.PixelAt(16, 0), levels::kBlack);
  EXPECT_EQ(strip.PixelAt(15, 0), levels::kBackground);
  EXPECT_EQ(strip.PixelAt(16, 6), levels::kBackground);
}

}  // namespace
