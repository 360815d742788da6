// Motion Text's on-screen controls through its event handler: the Move and Scale scrubbers of the
// effect window (a drag follows the mouse inside its first drag event) and the path drawn in the
// composition window. Drawing and keys go to a recorder; the mouse comes from the event callback.
#include "plugins/frame/ToolboxGlue.h"
#include "plugins/single/DUZORIRA/PathControls.h"
#include "tests/plugins/single/SingleTestSupport.h"
#include "tests/plugins/single/TextEffectSupport.h"

#include <cstring>
#include <string>
#include <vector>

using namespace pftest;
using namespace motiontext;

namespace {

// Stands in for the window system: it keeps what the event handler draws and supplies the modifier
// keys. Results pile up over several events, so a test that counts them must clear them in
// between.
struct Recorder : PathControlPlatform {
  ScrubberKeys keys{false, false, false};
  std::vector<ScrubberKeys> keyPlan;  // per poll; the last repeats
  size_t polls = 0;
  std::vector<std::string> lines;
  std::vector<ScrubberBox> readouts;
  int draws = 0;
  bool lastActive = false;
  ScrubberBox active{};
  uint16_t pen[3] = {};
  std::vector<std::pair<int32_t, int32_t>> moves, path;
  bool ended = false;

  bool DrawScrubbers(void*, const PF_Rect&, const ScrubberBox* a) override {
    ++draws;
    lastActive = a != nullptr;
    // The box is copied, so the tests do not rely on the handler's pointer after the call.
    if (a) active = *a;
    return true;
  }
  ScrubberKeys Keys() override {
    if (keyPlan.empty()) return keys;
    // The index stops at the end of the plan, so a plan of two entries answers first, second,
    // second and so on. Without a plan, the fixed keys hold for every poll.
    return keyPlan[polls < keyPlan.size() ? polls++ : keyPlan.size() - 1];
  }
  void Readout(void*, const ScrubberBox& r, int32_t, int32_t, int32_t, const char* a,
               const char* b) override {
    readouts.push_back(r);
    // Two lines are added per read-out, so the last two entries are always the latest read-out.
    lines.push_back(a);
    lines.push_back(b);
  }
  void BeginPath(void*, uint16_t r, uint16_t g, uint16_t b) override {
    pen[0] = r, pen[1] = g, pen[2] = b;
  }
  void PathMoveTo(int32_t x, int32_t y) override { moves.push_back({x, y}); }
  void PathLineTo(int32_t x, int32_t y) override { path.push_back({x, y}); }
  void EndPath() override { ended = true; }
};

// The mouse as the host reports it (horizontal high, vertical low), one position per poll.
std::vector<PF_Point> gMouse;
// Global because the host callback is a plain function without an object; Button reads it too.
// Tests set it to 0 along with each new gMouse.
size_t gMouseAt = 0;
PF_Err PF_CALL MouseAndContext(PF_EffectRef, void* value, int32_t which, void* data) {
  if (which == PF_EventPlatData_CONTEXT) {
    *static_cast<void**>(data) = value;
    return PF_Err_NONE;
  }
  // Past the end the last position repeats. gMouse needs at least one entry, since size() - 1
  // would wrap on an empty list. The vertical half is packed through uint16_t so that a negative
  // value cannot spill its sign into the horizontal half.
  const PF_Point p = gMouse[gMouseAt < gMouse.size() ? gMouseAt : gMouse.size() - 1];
  ++gMouseAt;
  *static_cast<int32_t*>(data) = int32_t(uint32_t(uint16_t(p.h)) << 16 | uint16_t(p.v));
  return PF_Err_NONE;
}

// The button stays down for as many polls as there are mouse positions.
struct Button : frame::MouseSource {
  Point Mouse(void*) override { return Point{0, 0}; }
  // Reading a position is what moves time on: with one position the button is down until that
  // position has been read, which ends a tracking loop after a single step.
  bool ButtonDown() override { return gMouseAt < gMouse.size(); }
};

// The control does not start at the origin, so mixing up window and control coordinates shows in
// the results.
constexpr int16_t kFrameTop = 100, kFrameLeft = 20;

// Sets up an effect window holding the control, with a straight path at y 50. A test calls Press
// and then sends a drag, or uses Drag for both; the event must stay intact between the two because
// continue_refcon carries the drag's state.
struct PathScrubbers : ::testing::Test {
  PathScrubbers() : h(200, 100) {
    frame::SetMouseSource(&button);
    h.host.Utils().get_event_platform_data = MouseAndContext;
    context.w_type = PF_Window_EFFECT;
    context.cgrafptr = &context;  // any non-null device context
    contextPtr = &context;
    // The handle points to the member contextPtr, which has to live as long as the event.
    event.contextH = &contextPtr;
    event.effect_win.area = PF_EA_CONTROL;
    event.effect_win.current_frame =
        PF_Rect{kFrameTop, kFrameLeft, kFrameTop + 42, kFrameLeft + 219};
    SetPath({{20, 50}, {73, 50}, {180, 50}, {127, 50}});
  }
  // The source installed by the constructor is a member of this fixture and must not stay
  // registered after it is gone.
  ~PathScrubbers() override { frame::SetMouseSource(nullptr); }
  // Point 1, Handle 1, Point 2, Handle 2 in pixels.
  void SetPath(std::initializer_list<std::pair<double, double>> points) {
    // The four parameters are consecutive. Their change flags are cleared as well, so a flag found
    // later was set by the event under test.
    int i = kPoint1Param;
    for (auto p : points) {
      h.host.Param(i).u.td.x_value = PF_Fixed(p.first * 65536);
      h.host.Param(i).u.td.y_value = PF_Fixed(p.second * 65536);
      h.host.Param(i).uu.change_flags = 0;
      ++i;
    }
  }
  double X(int i) { return h.host.Param(i).u.td.x_value / 65536.0; }
  double Y(int i) { return h.host.Param(i).u.td.y_value / 65536.0; }
  PF_Err Send(PF_EventType type) {
    event.e_type = type;
    return HandleMotionTextEvent(&h.host.InData(), &h.host.OutData(), h.host.Params(), nullptr,
                                 &event, recorder);
  }
  void Press(int x, int y, int32_t modifiers = 0) {
    // Results of an earlier event are wiped so they cannot satisfy a later check. PF_Point takes
    // the vertical coordinate first.
    std::memset(&event.u, 0, sizeof event.u);
    event.evt_out_flags = 0;
    event.u.do_click.screen_point = PF_Point{int16_t(kFrameTop + y), int16_t(kFrameLeft + x)};
    event.u.do_click.modifiers = modifiers;
    ASSERT_EQ(Send(PF_Event_DO_CLICK), PF_Err_NONE);
  }
  // A press on a box at control (x, y) and a drag that follows the mouse to (x + dh, y + dv).
  void Drag(int x, int y, int dh, int dv) {
    Press(x, y);
    // A failing ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(event.u.do_click.send_drag);
    gMouse = {PF_Point{int16_t(kFrameTop + y + dv), int16_t(kFrameLeft + x + dh)}};
    gMouseAt = 0;
    ASSERT_EQ(Send(PF_Event_DRAG), PF_Err_NONE);
  }

  TextHarness h;
  Recorder recorder;
  Button button;
  PF_ContextRecord context{};
  PF_ContextRecord* contextPtr = nullptr;
  PF_EventExtra event{};
};

// Left and top edges belong to a box, right and bottom do not: Move covers x 4 to 104 and y 5 to
// 33, Scale x 114 to 213.
TEST(PathScrubberBoxes, HitTestIsHalfOpen) {
  struct Case {
    int x, y, expected;
  };
  const Case cases[] = {{4, 5, kScrubMove},    {104, 33, kScrubMove}, {105, 20, kScrubNone},
                        {3, 20, kScrubNone},   {114, 5, kScrubScale}, {213, 33, kScrubScale},
                        {214, 20, kScrubNone}, {50, 34, kScrubNone},  {50, 4, kScrubNone},
                        {110, 20, kScrubNone}};
  for (const Case& c : cases) EXPECT_EQ(HitScrubber(c.x, c.y), c.expected) << c.x << "," << c.y;
}

// Even a drag of no distance commits: the values stay the same, but all four points are flagged as
// changed.
TEST_F(PathScrubbers, PressAndReleaseWithoutMovingChangesNothingButMarksThePoints) {
  Drag(50, 20, 0, 0);
  EXPECT_EQ(X(kPoint1Param), 20);
  EXPECT_EQ(X(kPoint2Param), 180);
  for (int i = kPoint1Param; i <= kHandle2Param; ++i)
    EXPECT_TRUE(h.host.Param(i).uu.change_flags & PF_ChangeFlag_CHANGED_VALUE) << i;
  EXPECT_EQ(event.u.do_click.continue_refcon[0], 0);
  EXPECT_EQ(event.u.do_click.continue_refcon[1], 0) << "the drag's state is released";
  EXPECT_TRUE(event.evt_out_flags & PF_EO_HANDLED_EVENT);
}

// The mouse moves 10 and the path 5, so Point 1 goes from 20 to 25 and Handle 2 from 127 to 132.
TEST_F(PathScrubbers, MoveFollowsTheMouseAtHalfSpeedWithCtrl) {
  recorder.keys.ctrl = true;
  Drag(50, 20, 10, 0);
  EXPECT_EQ(X(kPoint1Param), 25);
  EXPECT_EQ(X(kHandle2Param), 132);
  ASSERT_GE(recorder.lines.size(), 2u);
  EXPECT_EQ(recorder.lines[recorder.lines.size() - 2], "Delta x : 5.0");
  EXPECT_EQ(recorder.lines.back(), "Delta y : 0.0");
  // The Move read-out covers the control's first 110 pixels.
  EXPECT_EQ(recorder.readouts.back().left, kFrameLeft);
  EXPECT_EQ(recorder.readouts.back().right, kFrameLeft + 110);
}

TEST_F(PathScrubbers, ShiftKeepsOnlyTheLargerDisplacement) {
  recorder.keys.shift = true;
  Drag(50, 20, 7, 3);
  EXPECT_EQ(X(kPoint1Param), 27);
  EXPECT_EQ(Y(kPoint1Param), 50) << "7 right, 3 down moves horizontally";
  // The first drag has moved the path, so it is put back before the tie is tried; with equal
  // displacements the vertical one wins.
  SetPath({{20, 50}, {73, 50}, {180, 50}, {127, 50}});
  Drag(50, 20, 3, 3);
  EXPECT_EQ(X(kPoint1Param), 20) << "3 right, 3 down moves vertically";
  EXPECT_EQ(Y(kPoint1Param), 53);
}

// The factor is 1 plus the displacement over 256, so 128 pixels to the right give 1.5. Point 1
// lands at -20, outside the layer, and is not clamped.
TEST_F(PathScrubbers, ScaleAboutTheCentreOfTheFourPoints) {
  Drag(150, 20, 128, 0);
  // Centre x = (20 + 73 + 180 + 127) / 4 = 100; 1.5 times as wide.
  EXPECT_EQ(X(kPoint1Param), 100 - 80 * 1.5);
  EXPECT_EQ(X(kPoint2Param), 100 + 80 * 1.5);
  EXPECT_EQ(Y(kPoint1Param), 50);
  EXPECT_EQ(recorder.lines[recorder.lines.size() - 2], "Scale x : 150.00 %");
  EXPECT_EQ(recorder.lines.back(), "Scale y : 100.00 %");
  EXPECT_EQ(recorder.readouts.back().left, kFrameLeft + 110);
  EXPECT_EQ(recorder.readouts.back().right, kFrameLeft + 219);

  SetPath({{20, 40}, {73, 50}, {180, 60}, {127, 50}});
  // Shift applies the larger displacement to both axes, and upwards enlarges: 40 up beats 10
  // right, so s is 1.15625. Point 1 goes to x 7.5 and y 38.4375.
  recorder.keys.shift = true;
  Drag(150, 20, 10, -40);
  const double s = 1 + 40.0 / 256;
  EXPECT_EQ(recorder.lines[recorder.lines.size() - 2], "Scale x : 115.62 %");
  // The expected value takes the same truncation to 16.16 as the stored parameter, so the two can
  // be compared exactly.
  EXPECT_EQ(X(kPoint1Param), double(PF_Fixed((100 + s * (20 - 100)) * 65536)) / 65536);
  EXPECT_EQ(Y(kPoint1Param), double(PF_Fixed((50 + s * (40 - 50)) * 65536)) / 65536);
}

TEST_F(PathScrubbers, AltEndsTheTrackingAndCommits) {
  Press(50, 20);
  // Two polls: the mouse moves 8 right, then Alt goes down with the mouse 30 right.
  gMouse = {PF_Point{kFrameTop + 20, kFrameLeft + 58}, PF_Point{kFrameTop + 20, kFrameLeft + 80},
            PF_Point{kFrameTop + 20, kFrameLeft + 90}, PF_Point{kFrameTop + 20, kFrameLeft + 95}};
  gMouseAt = 0;
  // Keys and mouse advance together, one entry per poll, so Alt is seen with the second position,
  // 30 pixels to the right: 20 + 30 = 50.
  recorder.keyPlan = {ScrubberKeys{false, false, false}, ScrubberKeys{true, false, false}};
  ASSERT_EQ(Send(PF_Event_DRAG), PF_Err_NONE);
  EXPECT_EQ(gMouseAt, 2u) << "no poll after Alt";
  EXPECT_EQ(X(kPoint1Param), 50) << "committed where the mouse was when Alt went down";
  EXPECT_TRUE(h.host.Param(kPoint1Param).uu.change_flags & PF_ChangeFlag_CHANGED_VALUE);
  EXPECT_EQ(event.u.do_click.continue_refcon[1], 0);
  // The drag's own handle must be freed on this way out as well.
  EXPECT_EQ(h.host.LiveHandles(), 1) << "only the sequence-less harness's global block";
}

// Three presses that start no drag: one beside the boxes, one on a box with Command held, which is
// still claimed, and one in another window.
TEST_F(PathScrubbers, PressesOutsideAndCommandClicks) {
  Press(108, 20);
  EXPECT_EQ(event.evt_out_flags, 0) << "between the boxes: left to the host";
  EXPECT_EQ(recorder.draws, 0);
  Press(50, 20, PF_Mod_CMD_CTRL_KEY);
  EXPECT_EQ(event.evt_out_flags, PF_EO_HANDLED_EVENT);
  EXPECT_FALSE(event.u.do_click.send_drag);
  EXPECT_EQ(event.u.do_click.continue_refcon[1], 0);
  context.w_type = PF_Window_COMP;
  Press(50, 20);
  EXPECT_EQ(event.evt_out_flags, 0) << "clicks outside the effect window are not the scrubbers'";
}

// A plain draw passes no active box; the press draws again with the box that was hit, here Scale,
// in window coordinates.
TEST_F(PathScrubbers, TheActiveBoxIsDrawnInvertedAtThePress) {
  ASSERT_EQ(Send(PF_Event_DRAW), PF_Err_NONE);
  EXPECT_EQ(recorder.draws, 1);
  EXPECT_FALSE(recorder.lastActive);
  Press(150, 20);
  EXPECT_EQ(recorder.draws, 2);
  ASSERT_TRUE(recorder.lastActive);
  EXPECT_EQ(recorder.active.left, kFrameLeft + 114);
  EXPECT_EQ(recorder.active.top, kFrameTop + 5);
  EXPECT_EQ(recorder.active.right, kFrameLeft + 214);
  // The drag that follows releases the state.
  gMouse = {PF_Point{kFrameTop + 20, kFrameLeft + 150}};
  gMouseAt = 0;
  ASSERT_EQ(Send(PF_Event_DRAG), PF_Err_NONE);
  EXPECT_EQ(event.u.do_click.continue_refcon[1], 0);
}

// The view's map: 2x, moved by (5, 7).
PF_Err PF_CALL LayerToComp(void*, PF_ContextH, int32_t, int32_t, PF_FixedPoint* p) {
  p->x = p->x * 2 + 5 * 65536;
  p->y = p->y * 2 + 7 * 65536;
  return PF_Err_NONE;
}

TEST_F(PathScrubbers, ThePathIsDrawnInTheCompositionWindowOnePointPerTwoPixels) {
  context.w_type = PF_Window_COMP;
  event.cbs.layer_to_comp = LayerToComp;
  // Colour bytes become 16-bit values by a factor of 257, which takes 255 exactly to 65535.
  h.host.Param(kTextColorParam).u.cd.value = PF_Pixel{255, 1, 128, 255};
  SetPath({{10, 20},
           {20, 20},
           {40, 20},
           {30, 20}});  // Point 1, Handle 1, Point 2, Handle 2: a line of length 30
  ASSERT_EQ(Send(PF_Event_DRAW), PF_Err_NONE);
  EXPECT_EQ(recorder.pen[0], 257);
  EXPECT_EQ(recorder.pen[1], 128 * 257);
  EXPECT_EQ(recorder.pen[2], 65535);
  ASSERT_EQ(recorder.moves.size(), 1u);
  EXPECT_EQ(recorder.moves[0], (std::pair<int32_t, int32_t>{25, 47}));
  // n = 15 segments: 14 inner points and the end.
  ASSERT_EQ(recorder.path.size(), 15u);
  // The four points are evenly spaced along x, so the curve runs at constant speed: 10 + 30 * 7 /
  // 15 = 24, which the view maps to 53.
  EXPECT_EQ(recorder.path[6], (std::pair<int32_t, int32_t>{5 + 2 * 24, 47})) << "t = 7/15 at x 24";
  EXPECT_EQ(recorder.path.back(), (std::pair<int32_t, int32_t>{85, 47}));
  EXPECT_TRUE(recorder.ended);
  EXPECT_EQ(recorder.draws, 0) << "no scrubbers in the composition window";

  // The recorder still holds the first path, which would upset the counts below.
  recorder.moves.clear(), recorder.path.clear();
  SetPath({{10, 20}, {10, 20}, {10, 20}, {10, 20}});
  ASSERT_EQ(Send(PF_Event_DRAW), PF_Err_NONE);
  ASSERT_EQ(recorder.path.size(), 1u) << "a path of no length is one point-sized line";
  EXPECT_EQ(recorder.path[0], recorder.moves[0]);
}

}  // namespace
