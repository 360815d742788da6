#include "viewers/comp/CompOverlays.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/classlib/LException.h"
#include "viewers/comp/OverlayColors.h"

namespace {

// A 40 x 20 layer at its centre, placed with its anchor at composition (100, 60).
LayerPlacement Layer(double sx = 1, double sy = 1, double rotation = 0) {
  LayerPlacement p;
  p.right = 40;
  p.bottom = 20;
  p.anchor = {20, 10};
  p.position = {100, 60};
  p.scaleX = sx;
  p.scaleY = sy;
  p.rotation = rotation;
  return p;
}

TEST(SafeAreaTest, RectanglesOfTheFrame) {
  struct Case {
    OverlayRect frame;
    float originX, originY;
    OverlayRect action, title;
  } cases[] = {
      {{0, 0, 720, 486}, 0, 0, {36, 24.3f, 684, 461.7f}, {72, 48.6f, 648, 437.4f}},
      {{0, 0, 100, 50}, 10, 20, {15, 22.5f, 105, 67.5f}, {20, 25, 100, 65}},
      // Inverted: no inset, both equal the frame.
      {{50, 0, 10, 30}, 0, 0, {50, 0, 10, 30}, {50, 0, 10, 30}},
  };
  for (const Case& k : cases) {
    OverlayRect action, title;
    SafeAreaRects(k.frame, k.originX, k.originY, false, &action, &title);
    EXPECT_FLOAT_EQ(action.left, k.action.left);
    EXPECT_FLOAT_EQ(action.top, k.action.top);
    EXPECT_FLOAT_EQ(action.right, k.action.right);
    EXPECT_FLOAT_EQ(action.bottom, k.action.bottom);
    EXPECT_FLOAT_EQ(title.left, k.title.left);
    EXPECT_FLOAT_EQ(title.top, k.title.top);
    EXPECT_FLOAT_EQ(title.right, k.title.right);
    EXPECT_FLOAT_EQ(title.bottom, k.title.bottom);
  }
}

TEST(SafeAreaTest, YUpMovesTheVerticalInsetsTheOtherWay) {
  OverlayRect action, title;
  SafeAreaRects({0, 100, 200, 0}, 0, 0, true, &action, &title);
  EXPECT_FLOAT_EQ(action.top, 95);
  EXPECT_FLOAT_EQ(action.bottom, 5);
  EXPECT_FLOAT_EQ(title.top, 90);
  EXPECT_FLOAT_EQ(title.left, 20);
}

TEST(DropTest, ViewPointToImagePixel) {
  struct Case {
    DPoint view;
    double originX, originY, zoom;
    DPoint image;
  } cases[] = {
      {{100, 50}, 10, 10, 2, {45, 20}},
      {{100, 50}, 0, 0, 1, {100, 50}},
      {{30, 30}, 10, 20, 0.5, {40, 20}},
      {{5, 5}, 10, 10, 1, {-5, -5}},
  };
  for (const Case& k : cases) {
    DPoint p = DropPointToImage(k.view, k.originX, k.originY, k.zoom);
    EXPECT_DOUBLE_EQ(p.x, k.image.x);
    EXPECT_DOUBLE_EQ(p.y, k.image.y);
  }
}

// The frame a dragged clip shows: its size at the zoom truncated, then its half sizes truncated
// about the pointer (an odd size loses its last pixel).
TEST(DropTest, FeedbackFrameIsTheClipAtTheZoomAboutThePointer) {
  struct Case {
    Point at;  // v, h
    SInt32 width, height;
    double zoom;
    Rect expected;  // top, left, bottom, right
  } cases[] = {
      {{50, 100}, 40, 20, 1, {40, 80, 60, 120}},
      {{50, 100}, 40, 20, 2, {30, 60, 70, 140}},
      {{50, 100}, 41, 21, 1.5, {35, 70, 65, 130}},  // 61.5 x 31.5 -> 61 x 31 -> halves 30, 15
      {{0, 0}, 10, 10, 0.25, {-1, -1, 1, 1}},
      {{32760, 32760}, 100, 100, 1, {32710, 32710, 32767, 32767}},
  };
  for (const Case& k : cases) {
    const Rect r = DropFeedbackRect(k.at, k.width, k.height, k.zoom);
    EXPECT_EQ(r.top, k.expected.top) << k.width << " x " << k.height << " at " << k.zoom;
    EXPECT_EQ(r.left, k.expected.left);
    EXPECT_EQ(r.bottom, k.expected.bottom);
    EXPECT_EQ(r.right, k.expected.right);
  }
}

TEST(LayerPlacementTest, LayerAndCompositionPixelsRoundTrip) {
  LayerPlacement p = Layer(2, 0.5, 30);
  for (DPoint q : {DPoint{0, 0}, DPoint{40, 20}, DPoint{7, 13}}) {
    DPoint back = p.CompToLayer(p.LayerToComp(q));
    EXPECT_NEAR(back.x, q.x, 1e-9);
    EXPECT_NEAR(back.y, q.y, 1e-9);
  }
  DPoint corner = Layer(2, 2).LayerToComp({40, 20});
  EXPECT_DOUBLE_EQ(corner.x, 140);
  EXPECT_DOUBLE_EQ(corner.y, 80);
}

TEST(LayerHandleTest, HitCodes) {
  // At zoom 2 with origin (10, 10): the layer's top-left corner (80, 50) is view (170, 110), its
  // anchor view (210, 130), its bottom-right view (250, 150).
  const CompViewMapping view{2, 10, 10};
  struct Case {
    DPoint mouse;
    SInt32 code;
  } cases[] = {
      {{210, 130}, kHandleAnchor},
      {{216, 130}, kHandleAnchor},    // 6 away
      {{217, 130}, kHandleRotate},    // 7 away
      {{218.9, 130}, kHandleRotate},  // truncated to 8
      {{210, 142.5}, kHandleRotate},  // 12.5, truncated to 12
      {{223, 136}, kHandleNone},      // 14 from the anchor, no handle near
      {{170, 110}, kHandleTopLeft},
      {{177, 117}, kHandleTopLeft},  // 7 right and below still grabs it
      {{178, 110}, kHandleNone},     // 8 away does not
      {{170, 130}, kHandleLeft},
      {{170, 150}, kHandleBottomLeft},
      {{210, 110}, kHandleTop},  // 20 above the anchor: not the ring
      {{210, 150}, kHandleBottom},
      {{250, 110}, kHandleTopRight},
      {{250, 130}, kHandleRight},
      {{243, 143}, kHandleBottomRight},
      {{190, 120}, kHandleNone},
  };
  for (const Case& k : cases)
    EXPECT_EQ(HitTestLayerHandles(Layer(), view, k.mouse), k.code)
        << "mouse " << k.mouse.x << ", " << k.mouse.y;
}

TEST(LayerHandleTest, HandlesFollowScaleAndRotation) {
  const CompViewMapping view{1, 0, 0};
  // Scaled twice: the bottom-right corner at composition (140, 80).
  EXPECT_EQ(HitTestLayerHandles(Layer(2, 2), view, {140, 80}), kHandleBottomRight);
  EXPECT_EQ(HitTestLayerHandles(Layer(2, 2), view, {120, 70}), kHandleNone);
  // Turned 90 degrees: the right middle handle (40, 10) lands below the anchor.
  EXPECT_EQ(HitTestLayerHandles(Layer(1, 1, 90), view, {100, 80}), kHandleRight);
}

TEST(LayerHandleTest, ContainsTheBodyOrTheHandlesOfASelectedLayer) {
  const CompViewMapping view{1, 0, 0};
  struct Case {
    DPoint mouse;
    bool selected, inside;
  } cases[] = {
      {{100, 60}, false, true},  {{81, 51}, false, true},   {{80, 50}, false, false},
      {{78, 48}, false, false},  {{78, 48}, true, true},    {{119, 69}, false, true},
      {{121, 60}, false, false}, {{200, 200}, true, false},
  };
  for (const Case& k : cases)
    EXPECT_EQ(LayerContains(Layer(), view, k.mouse, k.selected), k.inside)
        << k.mouse.x << ", " << k.mouse.y << " selected " << k.selected;
}

TEST(ScaleByHandleTest, TheGrabbedEdgeFollowsTheMouse) {
  struct Case {
    const char* what;
    LayerPlacement layer;
    SInt32 code;
    double dx, dy;
    bool locked;
    double sx, sy;
  } cases[] = {
      // The right edge is 20 from the anchor: 10 more pixels is half the width again.
      {"right side", Layer(), kHandleRight, 10, 5, false, 1.5, 1},
      {"left side", Layer(), kHandleLeft, 10, 0, false, 0.5, 1},
      {"top side", Layer(), kHandleTop, 3, -5, false, 1, 1.5},
      {"bottom-right free", Layer(), kHandleBottomRight, 10, 10, false, 1.5, 2},
      {"top-left free", Layer(), kHandleTopLeft, -20, 5, false, 2, 0.5},
      // Locked: the corner takes the mean of both axes and keeps sy / sx.
      {"bottom-right locked", Layer(), kHandleBottomRight, 10, 10, true, 1.75, 1.75},
      {"locked ratio kept", Layer(2, 1), kHandleBottomRight, 10, 0, true, 2.25, 1.125},
      {"right locked", Layer(2, 1), kHandleRight, 20, 0, true, 3, 1.5},
      {"bottom locked", Layer(2, 1), kHandleBottom, 0, 10, true, 4, 2},
      // sx = 0: the ratio counts as 0.
      {"locked zero x corner", Layer(0, 1), kHandleBottomRight, 20, 20, true, 1.5, 0},
      {"locked zero x side", Layer(0, 1), kHandleBottom, 0, 10, true, 0, 2},
      // Turned 90 degrees: a move down is a move along the layer's x axis.
      {"turned", Layer(1, 1, 90), kHandleRight, 0, 10, false, 1.5, 1},
  };
  for (const Case& k : cases) {
    double sx = 0, sy = 0;
    ScaleByHandle(k.layer, k.code, k.dx, k.dy, k.locked, &sx, &sy);
    EXPECT_NEAR(sx, k.sx, 1e-12) << k.what;
    EXPECT_NEAR(sy, k.sy, 1e-12) << k.what;
  }
}

TEST(ScaleByHandleTest, AnEdgeOnTheAnchorScalesOnlyTheOtherAxis) {
  LayerPlacement p = Layer();
  p.anchor = {0, 10};  // on the left edge
  double sx = 0, sy = 0;
  ScaleByHandle(p, kHandleTopLeft, 10, -5, false, &sx, &sy);
  EXPECT_DOUBLE_EQ(sx, 1);
  EXPECT_DOUBLE_EQ(sy, 1.5);
}

}  // namespace

namespace {

struct CountingListener : LListener {
  void ListenToMessage(MessageT message, void*) override {
    if (message == msg_OverlayColorChanged) ++told;
  }
  int told = 0;
};

bool Same(const RGBColor& a, const RGBColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The one set of colours: its defaults, a change told once, an equal colour not told, and a slot
// past the four refused with words.
TEST(OverlayColorsTest, DefaultsChangesAndSlots) {
  CompViewOverlayColorMgr& colors = CompViewOverlayColorMgr::GetInstance();
  EXPECT_EQ(&colors, &CompViewOverlayColorMgr::GetInstance());
  const RGBColor defaults[4] = {
      {0, 65535, 0}, {65535, 0, 0}, {65535, 65535, 65535}, {65535, 65535, 65535}};
  for (int slot = 0; slot < 4; ++slot) EXPECT_TRUE(Same(colors.GetColor(slot), defaults[slot]));

  CountingListener listener;
  colors.AddListener(&listener);
  colors.SetColor(kMotionPathOverlay, defaults[kMotionPathOverlay]);
  EXPECT_EQ(listener.told, 0) << "an equal colour is no change";
  colors.SetColor(kMotionPathOverlay, RGBColor{65535, 0, 1});
  EXPECT_EQ(listener.told, 1);
  EXPECT_TRUE(Same(colors.GetColor(kMotionPathOverlay), RGBColor{65535, 0, 1}));
  colors.SetColor(kMotionPathOverlay, defaults[kMotionPathOverlay]);
  EXPECT_EQ(listener.told, 2);

  for (int slot : {-1, 4}) {
    try {
      colors.SetColor(slot, RGBColor{});
      ADD_FAILURE() << "slot " << slot << " was taken";
    } catch (const LException& e) {
      EXPECT_NE(std::string(e.what()).find("overlay colours: slot " + std::to_string(slot) +
                                           ", 0 to 3 allowed"),
                std::string::npos)
          << e.what();
    }
  }
  EXPECT_EQ(listener.told, 2);
}

}  // namespace
