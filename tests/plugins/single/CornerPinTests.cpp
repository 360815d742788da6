// Corner Pin: the output's box, the forward and inverse warps, convexity repair, and the
// scrubbers' click and drag arithmetic.
#include "plugins/frame/ToolboxGlue.h"
#include "plugins/single/Quadwarp/QuadWarp.h"
#include "plugins/single/Quadwarp/ScrubberPlatform.h"
#include "plugins/single/Quadwarp/Scrubbers.h"
#include "tests/plugins/single/SingleCases.h"
#include "tests/plugins/single/SingleTestSupport.h"

#include <cstring>

using namespace pftest;

namespace {

using namespace quadwarp;

// Corner points are stored in 16.16 fixed point, so 1.5 is held as 98304.
void SetCorner(TestHost& host, int index, double x, double y) {
  host.Param(index).u.td.x_value = PF_Fixed(x * 65536);
  host.Param(index).u.td.y_value = PF_Fixed(y * 65536);
}
// The right and bottom corners sit at w and h, not w - 1 and h - 1: they mark the outer edges of
// the last pixels, so the quad covers the full frame.
void DefaultCorners(TestHost& host, int w, int h) {
  SetCorner(host, kTopLeft, 0, 0), SetCorner(host, kTopRight, w, 0);
  SetCorner(host, kBottomLeft, 0, h), SetCorner(host, kBottomRight, w, h);
}

TEST(CornerPin, DefaultCornersGiveTheInputInBothQualities) {
  for (int32_t quality : {PF_Quality_HI, PF_Quality_LO}) {
    EffectHarness h(7, 5);
    h.input.Generate([](int x, int y) {
      return Px(uint8_t(255 - x), uint8_t(x * 30), uint8_t(y * 40), uint8_t(x * y));
    });
    h.Set([](TestHost& host) { DefaultCorners(host, 7, 5); });
    h.host.InData().quality = quality;
    // Cleared first, so that the size checked below can only come from FRAME_SETUP.
    h.host.OutData().width = h.host.OutData().height = 0;
    h.host.BuildParams(h.input);
    // FRAME_SETUP is sent directly instead of through Render, so the corners are written by hand
    // after BuildParams.
    DefaultCorners(h.host, 7, 5);
    ASSERT_EQ(h.host.Call(EffectMain, PF_Cmd_FRAME_SETUP), PF_Err_NONE);
    EXPECT_EQ(h.host.OutData().width, 7);
    EXPECT_EQ(h.host.OutData().height, 5);
    EXPECT_EQ(h.host.OutData().origin.h, 0);
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    EXPECT_EQ(h.output.Bytes(), h.input.Bytes()) << "quality " << quality;
  }
}

TEST(CornerPin, ConcaveQuadMovesItsCornerToTheMidpoint) {
  // Coordinates come in x, y pairs: top left, top right, bottom left, bottom right. The last one,
  // (20, 20), lies on the inner side of the line from (100, 0) to (0, 100) and moves to that
  // line's middle, (50, 50).
  Corners c{{0, 0, 100, 0, 0, 100, 20, 20}};
  EXPECT_TRUE(MakeQuadConvex(c));
  EXPECT_EQ(c.v[kBRx], 50);
  EXPECT_EQ(c.v[kBRy], 50);
  Corners square{{0, 0, 10, 0, 0, 10, 10, 10}};
  const Corners before = square;
  MakeQuadConvex(square);
  // An already convex quad must come back bit for bit, or every ordinary corner pin would shift
  // slightly.
  EXPECT_EQ(std::memcmp(&square, &before, sizeof square), 0);
}

TEST(CornerPin, CornerAtTheIntersectionGivesItsPartnerTheFactorLimit) {
  TestHost host;
  // TL lies on the diagonals' crossing (the quad degenerates to a triangle there).
  Corners c{{5, 5, 10, 0, 0, 10, 10, 10}};
  // The top left corner is at distance 0 from the crossing (5, 5), so the ratio to its partner,
  // the bottom right corner, would have no bound; it is held at 1000 to 1.
  const CornerWeights w = PerspectiveWeights(&host.InData(), c);
  EXPECT_NEAR(w.tl, 1.0 / 1000, 1e-12);
  EXPECT_EQ(w.br, 1.0);
}

TEST(CornerPin, CubicWeightsAtPhaseZeroPickThePixel) {
  CubicWeights w;
  BuildCubicWeights(w);
  EXPECT_EQ(w.w[0][0], 0);
  EXPECT_EQ(w.w[1][0], 65536);
  EXPECT_EQ(w.w[2][0], 0);
  EXPECT_EQ(w.w[3][0], 0);
  // 65536 stands for 1.0. The four weights of a phase must add up to it, or flat areas would
  // change brightness when resampled.
  EXPECT_EQ(w.w[1][128] + w.w[2][128] + w.w[0][128] + w.w[3][128], 65536);
}

TEST(CornerPin, InverseWithDefaultCornersStretchesAndLosesTheLastRowAndColumn) {
  EffectHarness h(5, 4);
  h.input.Generate([](int x, int y) { return Px(255, uint8_t(x * 50), uint8_t(y * 60), 9); });
  h.Set([](TestHost& host) { DefaultCorners(host, 5, 4), host.SetCheckbox(kInverse, true); });
  // Low quality takes the nearest pixel, so the expected values are plain input pixels with no
  // filtering.
  h.host.InData().quality = PF_Quality_LO;
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(0, 0), h.input.At(0, 0));
  EXPECT_EQ(h.output.At(2, 1), h.input.At(2, 1))
      << "column 2 * 5/4 = 2.5, row 4/3: nearest truncates";
  // Column 4 maps to 4 * 5/4 = 5, just past the last input column 4. In the same way row 3 maps to
  // 3 * 4/3 = 4, past row 3, so both come out transparent.
  EXPECT_EQ(h.output.At(4, 1), Px(0, 0, 0, 0));
  EXPECT_EQ(h.output.At(1, 3), Px(0, 0, 0, 0));
}

TEST(CornerPin, OutsideTheQuadIsTransparentAndProgressCancels) {
  EffectHarness h(8, 8);
  h.input.Fill(Px(255, 200, 100, 50));
  h.Set([](TestHost& host) {
    SetCorner(host, kTopLeft, 2, 2), SetCorner(host, kTopRight, 6, 2);
    SetCorner(host, kBottomLeft, 2, 6), SetCorner(host, kBottomRight, 6, 6);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(0, 0), Px(0, 0, 0, 0));
  EXPECT_EQ(h.output.At(3, 3).alpha, 255);
  EXPECT_EQ(h.host.LiveHandles(), 0);
  h.host.CancelAtProgressCall(3);
  EXPECT_EQ(h.Render(), PF_Interrupt_CANCEL);
  // 0 switches the cancellation off again; otherwise the next render could stop for that reason
  // before it reaches the failing allocation.
  h.host.CancelAtProgressCall(0);
  h.host.FailAllocation(2);
  EXPECT_EQ(h.Render(), PF_Err_OUT_OF_MEMORY);
}

// The quad is irregular but convex, so no corner is repaired first. (4, 4) lies well inside it and
// (9, 9) beyond the bottom right corner at (7, 7), whatever the perspective amount.
TEST(CornerPin, PerspectiveZeroAndHalfStayInsideTheQuad) {
  for (double p : {0.0, 0.5}) {
    EffectHarness h(10, 10);
    h.input.Generate([](int x, int y) { return Px(255, uint8_t(x * 25), uint8_t(y * 25), 0); });
    h.Set([p](TestHost& host) {
      SetCorner(host, kTopLeft, 1, 1), SetCorner(host, kTopRight, 9, 0);
      SetCorner(host, kBottomLeft, 0, 9), SetCorner(host, kBottomRight, 7, 7);
      host.SetFixed(kPerspective, p);
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    EXPECT_EQ(h.output.At(4, 4).alpha, 255) << p;
    EXPECT_EQ(h.output.At(9, 9).alpha, 0) << p;
  }
}

// ---- The scrubbers ---------------------------------------------------------------------------

struct FakeMouse : frame::MouseSource {
  // ButtonDown moves `at` forward and Mouse only reads it. Past the end Mouse repeats the last
  // point, so the path needs at least one point before Mouse is called.
  std::vector<Point> path;  // one position per pass while the button is down
  size_t at = 0;
  Point Mouse(void*) override { return path[at < path.size() ? at : path.size() - 1]; }
  bool ButtonDown() override { return at++ < path.size(); }
};

// Stands in for the platform: the modifier keys are whatever the test sets, the bitmap is a blank
// one of the size the real pictures have, and drawn text is collected. Each Text call adds two
// entries, so the last two are the latest readout.
struct FakeKeys : ScrubberPlatformSource {
  ScrubberKeys keys{false, false, false};
  std::vector<std::string> lines;
  bool LoadBitmap(frame::OffscreenBitmap& b, int32_t) override { return b.Create(262, 40); }
  ScrubberKeys Keys() override { return keys; }
  void Text(frame::OffscreenBitmap&, const char* a, const char* b) override {
    lines.push_back(a);
    lines.push_back(b);
  }
};

// Sets up a 100 by 100 layer with default corners and an event aimed at the effect's control area.
// The event points into the fixture's own members, so the fixture must stay where it was
// constructed. The control's top left is at screen (20, 100), which the tests add to their control
// coordinates.
struct ScrubberFixture : ::testing::Test {
  ScrubberFixture() : h(100, 100) {
    frame::SetMouseSource(&mouse);
    h.host.BuildParams(h.input);
    DefaultCorners(h.host, 100, 100);
    context.w_type = PF_Window_EFFECT;
    contextPtr = &context;
    std::memset(&event, 0, sizeof event);
    event.contextH = &contextPtr;
    event.effect_win.area = PF_EA_CONTROL;
    event.effect_win.current_frame = PF_Rect{100, 20, 140, 276};
  }
  // The mouse source is registered globally; unregistering it keeps later tests from calling a
  // destroyed member.
  ~ScrubberFixture() override { frame::SetMouseSource(nullptr); }
  PF_Err Send(PF_EventType type) {
    event.e_type = type;
    return HandleScrubbersEvent(&h.host.InData(), &h.host.OutData(), h.host.Params(), nullptr,
                                &event, &keys);
  }
  // A click on a button at control coordinates (x, y), then one drag event that follows the mouse.
  void Drag(int x, int y, int dh, int dv, int32_t modifiers = 0) {
    // Points are written vertical first. Control position (50, 20) becomes v = 120, h = 70.
    event.u.do_click.screen_point = PF_Point{int16_t(100 + y), int16_t(20 + x)};
    event.u.do_click.modifiers = modifiers;
    // The host's click record: nothing kept from an earlier click.
    std::memset(event.u.do_click.continue_refcon, 0, sizeof event.u.do_click.continue_refcon);
    event.u.do_click.send_drag = event.u.do_click.last_time = 0;
    // Rewound for each drag: with a one-point path, `at` left at 1 would make ButtonDown report a
    // released button straight away.
    mouse.at = 0;
    ASSERT_EQ(Send(PF_Event_DO_CLICK), PF_Err_NONE);
    // A failed ASSERT leaves only this helper, so the calling test would carry on with its own
    // checks.
    ASSERT_TRUE(event.u.do_click.send_drag);
    // The offset from the click point is what the drag sees: dh = 10 and dv = 4 move h from 70 to
    // 80 and v from 120 to 124.
    mouse.path = {Point{int16_t(100 + y + dv), int16_t(20 + x + dh)}};
    ASSERT_EQ(Send(PF_Event_DRAG), PF_Err_NONE);
  }
  double Corner(int index, bool y) const {
    const PF_ParamDef& p = const_cast<EffectHarness&>(h).host.Param(index);
    return (y ? p.u.td.y_value : p.u.td.x_value) / 65536.0;
  }

  EffectHarness h;
  FakeMouse mouse;
  FakeKeys keys;
  PF_ContextRecord context{};
  PF_ContextRecord* contextPtr = nullptr;
  PF_EventExtra event{};
};

TEST_F(ScrubberFixture, MoveDragMovesEveryCornerAndShowsTheDelta) {
  Drag(50, 20, 10, 4);
  EXPECT_EQ(Corner(kTopLeft, false), 10);
  EXPECT_EQ(Corner(kTopLeft, true), 4);
  EXPECT_EQ(Corner(kBottomRight, false), 110);
  EXPECT_EQ(Corner(kBottomRight, true), 104);
  // The host takes over a parameter changed during an event only when this flag is set.
  EXPECT_TRUE(h.host.Param(kTopLeft).uu.change_flags & PF_ChangeFlag_CHANGED_VALUE);
  ASSERT_GE(keys.lines.size(), 2u);
  EXPECT_EQ(keys.lines[keys.lines.size() - 2], "Delta x : 10.0");
  EXPECT_EQ(keys.lines.back(), "Delta y : 4.0");
  EXPECT_EQ(event.u.do_click.continue_refcon[1], 0) << "the drag's state is gone";
  EXPECT_EQ(h.host.LiveHandles(), 0);
}

TEST_F(ScrubberFixture, CtrlHalvesAndShiftKeepsTheLargerAxis) {
  keys.keys.ctrl = true;
  Drag(50, 20, 3, 4);
  EXPECT_EQ(Corner(kTopLeft, false), 1.5);
  EXPECT_EQ(Corner(kTopLeft, true), 2);
  EXPECT_EQ(keys.lines[keys.lines.size() - 2], "Delta x : 1.5");
  // The first drag left the corners moved, so they are put back before the second one.
  DefaultCorners(h.host, 100, 100);
  keys.keys = ScrubberKeys{false, false, true};
  Drag(50, 20, 10, 4);
  EXPECT_EQ(Corner(kTopLeft, false), 10);
  // With shift only the larger movement counts: 10 across beats 4 down, and the vertical part is
  // dropped.
  EXPECT_EQ(Corner(kTopLeft, true), 0);
}

TEST_F(ScrubberFixture, ScaleDragScalesAboutTheCentre) {
  Drag(200, 20, 64, -32);
  // sx = 1 + 64/256, sy = 1 + 32/256 about (50, 50).
  EXPECT_EQ(Corner(kTopLeft, false), 50 - 50 * 1.25);
  // Dragging up enlarges: -32 gives a factor of 1.125 and moves the top edge from 0 to -6.25.
  EXPECT_EQ(Corner(kTopLeft, true), 50 - 50 * 1.125);
  EXPECT_EQ(keys.lines[keys.lines.size() - 2], "Scale x : 125.00 %");
  EXPECT_EQ(keys.lines.back(), "Scale y : 112.50 %");
  DefaultCorners(h.host, 100, 100);
  keys.keys.shift = true;
  Drag(200, 20, 64, -32);
  // With shift both axes take the larger factor, 1.25, so the top edge goes to -12.5 instead.
  EXPECT_EQ(Corner(kTopLeft, true), 50 - 50 * 1.25);
}

TEST_F(ScrubberFixture, PerspectiveButtonTogglesAndOtherClicksAreNotHandled) {
  h.host.SetFixed(kPerspective, 0.37);
  event.u.do_click.screen_point = PF_Point{120, int16_t(20 + 130)};
  ASSERT_EQ(Send(PF_Event_DO_CLICK), PF_Err_NONE);
  // The first click turns any value other than 0 into 0; the second one turns 0 into 1.0.
  EXPECT_EQ(h.host.Param(kPerspective).u.fd.value, 0);
  EXPECT_EQ(event.evt_out_flags, PF_EO_HANDLED_EVENT);
  ASSERT_EQ(Send(PF_Event_DO_CLICK), PF_Err_NONE);
  EXPECT_EQ(h.host.Param(kPerspective).u.fd.value, 65536);

  // Cleared by hand, since the flag set by the earlier clicks would hide that this one is ignored.
  event.evt_out_flags = 0;
  event.u.do_click.screen_point = PF_Point{120, int16_t(20 + 110)};  // between Move and the grid
  ASSERT_EQ(Send(PF_Event_DO_CLICK), PF_Err_NONE);
  EXPECT_EQ(event.evt_out_flags, 0);

  // Control position (20, 20), on the Move button, where a plain click would start a drag.
  event.u.do_click.screen_point = PF_Point{120, 40};
  event.u.do_click.modifiers = PF_Mod_CMD_CTRL_KEY;
  ASSERT_EQ(Send(PF_Event_DO_CLICK), PF_Err_NONE);
  EXPECT_EQ(event.evt_out_flags, PF_EO_HANDLED_EVENT);
  EXPECT_FALSE(event.u.do_click.send_drag) << "command-click changes nothing";
  EXPECT_EQ(h.host.LiveHandles(), 0);
}

// The points probe the button edges: Move still answers at x = 104 and y = 34 but no longer at 105
// or 35. The drags above rely on this layout, with x = 50 on Move and x = 200 on Scale.
TEST(CornerPin, HitTestButtons) {
  EXPECT_EQ(HitTestScrubbers(4, 5), kHitMove);
  EXPECT_EQ(HitTestScrubbers(104, 34), kHitMove);
  EXPECT_EQ(HitTestScrubbers(105, 20), kHitNone);
  EXPECT_EQ(HitTestScrubbers(157, 20), kHitScale);
  EXPECT_EQ(HitTestScrubbers(115, 20), kHitPerspective);
  EXPECT_EQ(HitTestScrubbers(50, 35), kHitNone);
}

TEST(CornerPin, ScrubberBitmapsDecodeAndBadOnesFail) {
  for (const char* name : {"ScrubbersPerspective.bmp", "ScrubbersFlat.bmp"}) {
    std::vector<uint8_t> file = ReadFixture(std::string(VISTREL_QUADWARP_BITMAPS) + "/" + name);
    ASSERT_GT(file.size(), 14u);
    frame::OffscreenBitmap b;
    // A bitmap resource has no 14-byte file header, so decoding starts right after it in the .bmp
    // file.
    ASSERT_TRUE(DecodeBitmapResource(file.data() + 14, file.size() - 14, b)) << name;
    EXPECT_EQ(b.Width(), 262);
    EXPECT_EQ(b.Height(), 40);
    EXPECT_FALSE(DecodeBitmapResource(file.data() + 14, file.size() - 15, b)) << "a row short";
  }
  uint8_t header[40] = {40, 0, 0, 0, 0xE9, 3, 0, 0, 1, 0, 0, 0, 1, 0, 8};  // 1001 wide
  frame::OffscreenBitmap b;
  EXPECT_FALSE(DecodeBitmapResource(header, sizeof header, b));
}

}  // namespace
