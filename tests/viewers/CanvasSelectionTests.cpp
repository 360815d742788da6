// The paint canvas's selection through its film document on the headless backend: a marquee
// drag with a scripted mouse, the arrows lifting and moving the selection, Return dropping it,
// undo and redo steps over the lift and the drop, Cut, Copy and Paste between two films, and the
// view arithmetic of the moves at zoom 4.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "app/project/ProjectDoc.h"
#include "app/tools/SelectionTools.h"
#include "app/tools/ToolOptions.h"
#include "base/undo/UndoCommander.h"
#include "graphics/StLockPxls.h"
#include "graphics/StPortChange.h"
#include "paint/select/CanvasSelection.h"
#include "platform/classlib/LApplication.h"
#include "platform/classlib/LDragAndDrop.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/Clock.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/clip/ClipTestSupport.h"
#include "tests/ui/UITestSupport.h"
#include "viewers/clip/CanvasClipboard.h"
#include "viewers/clip/CanvasTools.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipViewModes.h"
#include "viewers/clip/FilmDoc.h"
#include "viewers/clip/FloatingMoves.h"

namespace {

std::string Describe(const LongRect& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// A 100 x 80 image at zoom z in a frame smaller than the zoomed image, so that it lies at the
// view's origin.
ClipViewGeometry GeometryAt(float zoom) {
  ClipViewGeometry g;
  g.SetFrameSize(10, 10);
  g.Layout(Rect{0, 0, 80, 100});
  g.SetZoom(zoom, true, true, Rect{0, 0, 80, 100});
  return g;
}

TEST(FloatingMoves, NudgesRedrawTheOldRectangleGrownTowardsTheMove) {
  struct Case {
    float zoom;
    SInt32 dh, dv;
    LongRect area;
  } cases[] = {
      {4.0f, 1, 0, {10, 10, 21, 20}},  // one image pixel at zoom 4: grown by one to the right
      {4.0f, 0, -1, {10, 9, 20, 20}},  // and up
      {4.0f, -3, 2, {7, 10, 20, 22}}, {1.0f, 1, 0, {10, 10, 21, 20}},
      {0.5f, 1, 0, {10, 10, 22, 20}},  // unscaled below zoom 1: one view pixel is two image pixels
      {0.5f, 2, 0, {10, 10, 24, 20}},
  };
  for (const Case& c : cases) {
    const ClipViewGeometry g = GeometryAt(c.zoom);
    EXPECT_EQ(Describe(NudgeRedrawArea(g, LongRect{10, 10, 20, 20}, c.dh, c.dv)), Describe(c.area))
        << "zoom " << c.zoom << " by " << c.dh << ", " << c.dv;
  }
}

TEST(FloatingMoves, ADragAtZoomFourMovesByWholeImagePixels) {
  const ClipViewGeometry g = GeometryAt(4.0f);
  FloatingDrag drag = StartFloatingDrag(g, LongRect{10, 10, 20, 20});
  struct Step {
    SInt32 dh, dv;
    SInt32 left, top;  // of the image rectangle after the step
  } steps[] = {
      {1, 0, 10, 10}, {2, 0, 10, 10},  // 3 view pixels: not yet a pixel
      {1, 0, 11, 10},                  // the fourth
      {4, 4, 12, 11}, {-9, 0, 9, 11},  // 4 * 9 + 1 = 37 view pixels: 9.25
      {0, -5, 9, 9},
  };
  for (const Step& s : steps) {
    const LongRect r = drag.Step(g, s.dh, s.dv);
    EXPECT_EQ(r.left, s.left) << s.dh << ", " << s.dv;
    EXPECT_EQ(r.top, s.top) << s.dh << ", " << s.dv;
    EXPECT_EQ(r.Width(), 10);
  }
}

TEST(FloatingMoves, AMarqueeSpansItsTwoPointsWithinTheImage) {
  struct Case {
    float zoom;
    SInt32 ah, av, nh, nv;
    LongRect r;
  } cases[] = {
      {1.0f, 10, 20, 50, 40, {10, 20, 50, 40}},
      {1.0f, 50, 40, 10, 20, {10, 20, 50, 40}},    // dragged up and left
      {4.0f, 40, 40, 83, 121, {10, 10, 20, 30}},   // view pixels 83 and 121 lie in image 20 and 30
      {1.0f, -30, -5, 500, 500, {0, 0, 100, 80}},  // cut to the image
      {1.0f, 10, 10, 10, 60, {0, 0, 0, 0}},        // one column: nothing
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        Describe(MarqueeImageRect(GeometryAt(c.zoom), Rect{0, 0, 80, 100}, c.ah, c.av, c.nh, c.nv)),
        Describe(c.r))
        << c.ah << ", " << c.av << " to " << c.nh << ", " << c.nv << " at " << c.zoom;
}

// The marquee's styles and keys, sample by sample, on the 100 x 80 image. Points are view
// pixels; at zoom 1 they are the image's.
TEST(FloatingMoves, TheMarqueesStylesShapeTheDraggedRectangle) {
  constexpr auto kRatio = MarqueeStyle::kConstrainedAspectRatio;
  constexpr auto kFixed = MarqueeStyle::kFixedSize;
  constexpr UInt16 kS = shiftKey, kA = optionKey;  // Shift, Alt
  struct Sample {
    SInt32 h, v;
    UInt16 keys;
  };
  struct Case {
    float zoom;
    MarqueeStyle style;
    SInt32 ah, av;
    std::vector<Sample> samples;
    LongRect r;  // after the last sample
    const char* what;
  } cases[] = {
      {1, {}, 10, 10, {{50, 20, 0}}, {10, 10, 50, 20}, "normal"},
      {1, {kRatio, 1, 1}, 10, 10, {{50, 20, 0}}, {10, 10, 20, 20}, "1:1, the shorter side"},
      {1, {kRatio, 2, 1}, 10, 10, {{50, 20, 0}}, {10, 10, 30, 20}, "2:1"},
      {1, {kRatio, 1, 2}, 10, 10, {{50, 20, 0}}, {10, 10, 15, 20}, "1:2"},
      {1, {kRatio, 2, 1}, 10, 10, {{30, 60, 0}}, {10, 10, 30, 20}, "2:1 bound by the width"},
      {1, {kRatio, 2, 1}, 50, 20, {{10, 10, 0}}, {30, 10, 50, 20}, "2:1 up and left"},
      {1, {kRatio, 2, 1}, 10, 20, {{50, 10, 0}}, {10, 10, 30, 20}, "2:1 up and right"},
      {1, {kRatio, 2, 1}, 50, 10, {{10, 20, 0}}, {30, 10, 50, 20}, "2:1 down and left"},
      {1, {kRatio, 3, 2}, 0, 0, {{10, 50, 0}}, {0, 0, 10, 6}, "3:2 truncates"},
      {2, {kRatio, 2, 1}, 20, 20, {{100, 40, 0}}, {10, 10, 30, 20}, "2:1 at zoom 2"},
      {1, {kRatio, 2, 1}, 40, 40, {{60, 60, kA}}, {20, 30, 60, 50}, "2:1, Alt: centred"},
      {1, {kRatio, 2, 1}, 10, 10, {{50, 20, 0}, {50, 20, kS}}, {10, 10, 30, 20}, "2:1, Shift"},
      {1, {kRatio, 0, 1}, 10, 10, {{50, 20, 0}}, {10, 10, 20, 20}, "0:1 is held to 1:1"},
      {1, {kFixed, 64, 32}, 10, 10, {{10, 10, 0}}, {10, 10, 74, 42}, "fixed at the click"},
      {2, {kFixed, 30, 20}, 20, 40, {{20, 40, 0}}, {10, 20, 40, 40}, "fixed at zoom 2"},
      {1, {kFixed, 20, 10}, 10, 10, {{15, 12, 0}, {30, 40, 0}}, {30, 40, 50, 50}, "fixed, moved"},
      {1, {kFixed, 21, 10}, 0, 0, {{50, 40, kA}}, {40, 35, 61, 45}, "fixed, Alt: centred"},
      {1, {kFixed, 64, 32}, 80, 70, {{80, 70, 0}}, {80, 70, 100, 80}, "fixed, cut"},
      {1, {kFixed, 8, 8}, 0, 0, {{120, 10, 0}}, {0, 0, 0, 0}, "fixed, outside: nothing"},
      {1, {kFixed, 0, -5}, 5, 5, {{5, 5, 0}}, {5, 5, 6, 6}, "fixed 0 x -5 is held to 1 x 1"},
      {1, {}, 10, 10, {{30, 20, kS}, {50, 20, kS}}, {10, 10, 50, 20}, "Shift from the press"},
      // Shift let go during the drag, then pressed again: a square of the shorter side.
      {1, {}, 10, 10, {{30, 20, kS}, {40, 20, 0}, {50, 20, kS}}, {10, 10, 20, 20}, "square"},
      {1, {}, 50, 50, {{40, 40, 0}, {20, 40, kS}}, {40, 40, 50, 50}, "square, up and left"},
      {1, {}, 40, 40, {{50, 45, kA}}, {30, 35, 50, 45}, "Alt: centred on the press"},
      {1, {}, 40, 40, {{30, 35, kA}}, {30, 35, 50, 45}, "Alt, up and left"},
      {1, {}, 40, 40, {{50, 45, 0}, {50, 45, kS | kA}}, {35, 35, 45, 45}, "Shift and Alt"},
  };
  for (const Case& c : cases) {
    const ClipViewGeometry g = GeometryAt(c.zoom);
    MarqueeDrag drag(g, Rect{0, 0, 80, 100}, c.ah, c.av, c.style);
    LongRect r;
    for (const Sample& s : c.samples) r = drag.Step(s.h, s.v, s.keys);
    EXPECT_EQ(Describe(r), Describe(c.r)) << c.what;
  }
}

// A mouse that plays a list of points with the button down, then lets go; the keys held
// throughout.
class ScriptedMouse : public MouseSource {
 public:
  explicit ScriptedMouse(std::vector<Point> points, UInt16 keys = 0)
      : mPoints(std::move(points)), mKeys(keys) {}
  bool StillDown() override { return mAt < mPoints.size(); }
  Point GetMouse(const LWindow*) override { return mPoints[mAt < mPoints.size() ? mAt++ : 0]; }
  UInt16 GetModifiers() override { return mKeys; }
  // Given, the button came up there, past the last point polled (the moves came between polls).
  void ReleaseAt(Point where) { mRelease = where; }
  bool GetReleasePoint(const LWindow*, Point& outWhere) override {
    if (!mRelease) return false;
    outWhere = *mRelease;
    return true;
  }

 private:
  std::vector<Point> mPoints;
  size_t mAt = 0;
  UInt16 mKeys;
  std::optional<Point> mRelease;
};

class CanvasSelectionTest : public ClipTest {
 protected:
  static void SetUpTestSuite() {
    AppResourceTestSuite::SetUpTestSuite();
    URegistrar::RegisterStandardClasses();
    RegisterClipViewClasses();
  }
  static void TearDownTestSuite() { AppResourceTestSuite::TearDownTestSuite(); }
  struct AppResourceTestSuite : AppResourceTest {
    using AppResourceTest::SetUpTestSuite;
    using AppResourceTest::TearDownTestSuite;
  };

  void SetUp() override {
    ClipTest::SetUp();
    mProject.reset();
    CanvasClipboard::Clear();
    mProjectDoc = new ProjectDoc(&mApp, "canvas.cpj");
  }
  void TearDown() override {
    for (FilmDoc* doc : mFilms) delete doc;
    mFilms.clear();
    delete mProjectDoc;
    SetMouseSource(nullptr);
    SetCanvasTool(CanvasTool::kNone);
    CanvasClipboard::Clear();
    ClipTest::TearDown();
  }
  // A film of a new 64 x 48 clip under the project document, its frames each painted with its
  // own pattern.
  FilmDoc& OpenFilm(UInt32 seed, SInt16 width = 64, SInt16 height = 48, bool transparent = false) {
    Clip* clip =
        new Clip("shot", Rect{0, 0, height, width}, ClipFrameRange{false, 1, 3}, kPixelFormatBGRA,
                 1000, 24000, 1, RGBColor{0, 0, 0}, 0xFFFF, transparent, false, 1.0, false);
    EXPECT_TRUE(mProjectDoc->GetProject()->AddClip(ClipRef(clip)));
    for (SInt32 f = 1; f <= 3; ++f) PaintPattern(clip->GetFrame(f), seed + UInt32(f));
    auto* film = new FilmDoc(mProjectDoc, ClipRef(clip));
    mFilms.push_back(film);
    film->GetView()->ShowFrame(1, 0);
    LCommander::SwitchTarget(film);
    return *film;
  }
  static FilmClass& Canvas(FilmDoc& doc) { return *doc.GetFilmClass(); }
  static GrPortPtr Frame(FilmDoc& doc) { return Canvas(doc).GetClip().GetFrame(1); }
  static EventRecord Key(UInt8 character) {
    EventRecord e{};
    e.message = character;
    return e;
  }
  static UInt32 Pixel(const GrPortPtr& port, SInt32 h, SInt32 v) {
    UInt32 p = 0;
    port->GetPixel32(SInt16(h), SInt16(v), &p);
    return p;
  }

  LDocApplication mApp;
  ProjectDoc* mProjectDoc = nullptr;
  std::vector<FilmDoc*> mFilms;
};

TEST_F(CanvasSelectionTest, AMarqueeDragSelectsAndTheArrowsLiftMoveAndReturnDrops) {
  FilmDoc& doc = OpenFilm(1);
  FilmClass& canvas = Canvas(doc);
  const std::vector<UInt8> original = PortBytes(Frame(doc));
  const UInt32 lifted = Pixel(Frame(doc), 10, 8);

  // Port points of image points: the headless view's frame starts at the port's origin, and
  // the small image is centred in it.
  const ClipViewGeometry& g = canvas.GetGeometry();
  auto port = [&](SInt32 h, SInt32 v) {
    return Point{SInt16(v + g.GetOriginV()), SInt16(h + g.GetOriginH())};
  };
  // Without the marquee chosen a click selects nothing.
  SMouseDownEvent click{};
  click.whereWindow = port(10, 8);
  ScriptedMouse idle({port(30, 20)});
  SetMouseSource(&idle);
  canvas.ClickSelf(click);
  EXPECT_FALSE(canvas.HasSelection());

  SetCanvasTool(CanvasTool::kMarquee);
  ScriptedMouse mouse({port(14, 12), port(30, 20)});
  SetMouseSource(&mouse);
  canvas.ClickSelf(click);
  SetMouseSource(nullptr);
  ASSERT_TRUE(canvas.HasSelection());
  const Rect selected = canvas.GetSelection().GetOutlineRect();
  EXPECT_EQ(Describe(LongRect{selected.left, selected.top, selected.right, selected.bottom}),
            Describe(LongRect{10, 8, 30, 20}));
  EXPECT_FALSE(canvas.HasFloatingSelection());
  EXPECT_EQ(PortBytes(Frame(doc)), original) << "selecting changes no pixel";

  EXPECT_TRUE(doc.HandleKeyPress(Key(29)));  // right
  EXPECT_TRUE(canvas.HasFloatingSelection());
  EXPECT_TRUE(doc.HandleKeyPress(Key(31)));  // down
  EXPECT_TRUE(doc.HandleKeyPress(Key(31)));
  EXPECT_EQ(canvas.GetSelection().GetOffsetH(), 1);
  EXPECT_EQ(canvas.GetSelection().GetOffsetV(), 2);
  EXPECT_EQ(Pixel(Frame(doc), 10, 8) & 0x00FFFFFFu, 0x00FFFFFFu)
      << "lifted: the source is the second colour, white";
  EXPECT_TRUE(doc.HandleKeyPress(Key(13)));  // drop
  EXPECT_FALSE(canvas.HasFloatingSelection());
  EXPECT_TRUE(canvas.HasSelection()) << "dropped, still selected";
  const std::vector<UInt8> dropped = PortBytes(Frame(doc));
  EXPECT_EQ(Pixel(Frame(doc), 11, 10) & 0x00FFFFFFu, lifted & 0x00FFFFFFu) << "moved by 1, 2";
  EXPECT_TRUE(canvas.PointInSelection(30, 21));
  EXPECT_FALSE(canvas.PointInSelection(10, 8));

  // Undo Step twice: the drop, then the lift; Redo Step twice brings both back.
  EXPECT_TRUE(doc.ObeyCommand(cmd_UndoStep, nullptr));
  EXPECT_TRUE(canvas.HasFloatingSelection()) << "the drop undone: floating again";
  EXPECT_TRUE(doc.ObeyCommand(cmd_UndoStep, nullptr));
  EXPECT_EQ(PortBytes(Frame(doc)), original) << "the lift undone";
  EXPECT_TRUE(canvas.GetSelection().IsCommitted());
  EXPECT_TRUE(canvas.PointInSelection(10, 8));
  EXPECT_TRUE(doc.ObeyCommand(cmd_RedoStep, nullptr));
  EXPECT_TRUE(doc.ObeyCommand(cmd_RedoStep, nullptr));
  EXPECT_EQ(PortBytes(Frame(doc)), dropped) << "redone";
  EXPECT_TRUE(canvas.PointInSelection(30, 21));

  // Select None; the arrows then go back to the film's own keys.
  EXPECT_TRUE(doc.ObeyCommand(cmd_SelectNone, nullptr));
  EXPECT_FALSE(canvas.HasSelection());
}

// At zoom 4 a drag moves the floating pixels by whole image pixels: 9 view pixels right and 4
// down are 2 and 1.
TEST_F(CanvasSelectionTest, DraggingInsideTheSelectionAtZoomFourMovesItByImagePixels) {
  FilmDoc& doc = OpenFilm(3);
  FilmClass& canvas = Canvas(doc);
  canvas.SetZoom(4.0f, true, false, true, true);
  canvas.SelectRect(Rect{8, 10, 20, 30});
  const UInt32 lifted = Pixel(Frame(doc), 12, 10);
  const ClipViewGeometry& g = canvas.GetGeometry();
  auto port = [&](SInt32 h, SInt32 v) {
    SInt32 vh = h, vv = v;
    g.ImageToView(vh, vv);
    g.ViewToLocal(vh, vv);
    return Point{SInt16(vv), SInt16(vh)};
  };
  SetCanvasTool(CanvasTool::kMarquee);
  SMouseDownEvent click{};
  click.whereWindow = port(15, 12);
  const Point start = click.whereWindow;
  ScriptedMouse mouse({Point{SInt16(start.v + 2), SInt16(start.h + 3)},
                       Point{SInt16(start.v + 4), SInt16(start.h + 9)}});
  SetMouseSource(&mouse);
  canvas.ClickSelf(click);
  SetMouseSource(nullptr);
  ASSERT_TRUE(canvas.HasFloatingSelection()) << "a click inside the selection lifts it";
  EXPECT_EQ(canvas.GetSelection().GetOffsetH(), 2);
  EXPECT_EQ(canvas.GetSelection().GetOffsetV(), 1);
  canvas.MakeFloatingSelection();
  EXPECT_EQ(Pixel(Frame(doc), 14, 11) & 0x00FFFFFFu, lifted & 0x00FFFFFFu);
}

// The last moves and the release can come between two polls of the drag (a quick drag on a busy
// machine): the marquee, the lasso and a lifted selection still end where the button came up.
TEST_F(CanvasSelectionTest, ADragEndsWhereTheButtonCameUpPastTheLastPoll) {
  FilmDoc& doc = OpenFilm(1);
  FilmClass& canvas = Canvas(doc);
  const ClipViewGeometry& g = canvas.GetGeometry();
  auto port = [&](SInt32 h, SInt32 v) {
    return Point{SInt16(v + g.GetOriginV()), SInt16(h + g.GetOriginH())};
  };
  SetCanvasTool(CanvasTool::kMarquee);
  SMouseDownEvent click{};
  click.whereWindow = port(10, 8);
  ScriptedMouse marquee({port(14, 12)});
  marquee.ReleaseAt(port(30, 20));
  SetMouseSource(&marquee);
  canvas.ClickSelf(click);
  SetMouseSource(nullptr);
  ASSERT_TRUE(canvas.HasSelection());
  const Rect selected = canvas.GetSelection().GetOutlineRect();
  EXPECT_EQ(Describe(LongRect{selected.left, selected.top, selected.right, selected.bottom}),
            Describe(LongRect{10, 8, 30, 20}))
      << "the marquee to the release";

  // A press inside lifts the selection; only the release's point is past the first poll.
  click.whereWindow = port(15, 12);
  ScriptedMouse lift({port(16, 12)});
  lift.ReleaseAt(port(20, 15));
  SetMouseSource(&lift);
  canvas.ClickSelf(click);
  SetMouseSource(nullptr);
  ASSERT_TRUE(canvas.HasFloatingSelection());
  EXPECT_EQ(canvas.GetSelection().GetOffsetH(), 5) << "the lifted pixels to the release";
  EXPECT_EQ(canvas.GetSelection().GetOffsetV(), 3);

  // The lasso's path takes the release's point as its last corner.
  ScriptedMouse lasso({port(30, 4), port(30, 24)});
  lasso.ReleaseAt(port(4, 24));
  SetMouseSource(&lasso);
  const std::vector<Point> path = canvas.TrackLasso(port(4, 4));
  SetMouseSource(nullptr);
  ASSERT_EQ(path.size(), 4u);
  EXPECT_EQ(path.back().h, 4);
  EXPECT_EQ(path.back().v, 24);
}

TEST_F(CanvasSelectionTest, CopyAndPasteCarryASelectionBetweenFilms) {
  FilmDoc& from = OpenFilm(1);
  FilmDoc& to = OpenFilm(50);
  Boolean enabled = true, usesMark = false;
  UInt16 mark = 0;
  Str255 name = {0};
  to.FindCommandStatus(cmd_Paste, enabled, usesMark, mark, name);
  EXPECT_FALSE(enabled) << "nothing on the clipboard";
  EXPECT_FALSE(Canvas(to).Paste());

  Canvas(from).SelectRect(Rect{5, 6, 15, 26});  // top, left, bottom, right
  LCommander::SwitchTarget(&from);
  EXPECT_TRUE(from.ObeyCommand(cmd_Copy, nullptr));
  ASSERT_TRUE(CanvasClipboard::Has(kClipboardPicture));
  EXPECT_EQ(Describe([] {
              const Rect r = PictureBytesFrame(*CanvasClipboard::Get(kClipboardPicture));
              return LongRect{r.left, r.top, r.right, r.bottom};
            }()),
            Describe(LongRect{6, 5, 26, 15}))
      << "the picture covers the selection's bounds";
  to.FindCommandStatus(cmd_Paste, enabled, usesMark, mark, name);
  EXPECT_TRUE(enabled);

  LCommander::SwitchTarget(&to);
  const std::vector<UInt8> before = PortBytes(Frame(to));
  EXPECT_TRUE(to.ObeyCommand(cmd_Paste, nullptr));
  ASSERT_TRUE(Canvas(to).HasFloatingSelection());
  EXPECT_EQ(PortBytes(Frame(to)), before) << "pasted pixels float";
  const Rect shape = Canvas(to).GetSelection().GetOutlineRect();
  EXPECT_EQ(Describe(LongRect{shape.left, shape.top, shape.right, shape.bottom}),
            Describe(LongRect{6, 5, 26, 15}))
      << "the mask picture gives the shape";
  EXPECT_TRUE(to.HandleKeyPress(Key(28)));  // left
  EXPECT_TRUE(to.HandleKeyPress(Key(13)));
  for (SInt32 v : {5, 14})
    for (SInt32 h : {6, 25})
      EXPECT_EQ(Pixel(Frame(to), h - 1, v) & 0x00FFFFFFu, Pixel(Frame(from), h, v) & 0x00FFFFFFu)
          << h << ", " << v;
  EXPECT_NE(Pixel(Frame(to), 40, 30) & 0x00FFFFFFu, Pixel(Frame(from), 40, 30) & 0x00FFFFFFu);

  // Undo Step takes the drop and the paste back.
  EXPECT_TRUE(to.ObeyCommand(cmd_UndoStep, nullptr));
  EXPECT_TRUE(to.ObeyCommand(cmd_UndoStep, nullptr));
  EXPECT_EQ(PortBytes(Frame(to)), before);
  EXPECT_FALSE(Canvas(to).HasSelection());
}

TEST_F(CanvasSelectionTest, SaveSelectionWritesTheAlphaAsAnUndoableChangeAndLoadReadsItBack) {
  FilmDoc& doc = OpenFilm(9);
  FilmClass& canvas = Canvas(doc);
  const std::vector<UInt8> before = PortBytes(Frame(doc));
  canvas.SelectRect(Rect{4, 4, 12, 20});
  EXPECT_TRUE(doc.ObeyCommand(cmd_SaveSelection, nullptr));
  EXPECT_EQ(Pixel(Frame(doc), 5, 5) >> 24, 0u) << "selected: alpha 0";
  EXPECT_EQ(Pixel(Frame(doc), 30, 30) >> 24, 255u) << "outside: alpha 255";
  EXPECT_TRUE(doc.ObeyCommand(cmd_SelectNone, nullptr));
  EXPECT_TRUE(doc.ObeyCommand(cmd_LoadSelection, nullptr));
  const Rect loaded = canvas.GetSelection().GetOutlineRect();
  EXPECT_EQ(Describe(LongRect{loaded.left, loaded.top, loaded.right, loaded.bottom}),
            Describe(LongRect{4, 4, 20, 12}));
  EXPECT_TRUE(doc.ObeyCommand(cmd_UndoStep, nullptr));
  EXPECT_EQ(PortBytes(Frame(doc)), before) << "the save undone";
}

// A dropped picture is drawn into the current frame scaled to it (with one channel shown, as grey
// into that channel alone), as one undo step; bytes that are no picture change nothing.
TEST_F(CanvasSelectionTest, ADroppedPictureFillsTheFrameOrTheChannelShownAndUndoes) {
  FilmDoc& doc = OpenFilm(4);
  FilmClass& canvas = Canvas(doc);
  GrPortPtr solid;
  GraphicPort::NewOffscreen(solid, Rect{0, 0, 12, 16}, kPixelFormatBGRA, 0, 1);
  {
    StLockPxls lock(solid, kLockWrite, kLockWait);
    auto* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (SInt32 v = 0; v < 12; ++v)
      for (SInt32 h = 0; h < 16; ++h) {
        UInt8* p = base + ptrdiff_t(v) * solid->GetRowBytes() + h * 4;
        p[0] = 30, p[1] = 90, p[2] = 200, p[3] = 255;  // blue, green, red, alpha
      }
  }
  SDragData drag;
  drag.items.push_back(SDragItem{'PICT', PictureBytes(solid, solid->Bounds())});
  ASSERT_TRUE(canvas.ItemIsAcceptable(drag.items[0]));
  EXPECT_FALSE(canvas.ItemIsAcceptable(SDragItem{'TEXT', {1, 2, 3}}));
  const std::vector<UInt8> before = PortBytes(Frame(doc));
  ASSERT_TRUE(canvas.ReceiveDragItems(drag));
  for (auto [h, v] : {std::pair{0, 0}, std::pair{63, 47}, std::pair{30, 20}})
    EXPECT_EQ(Pixel(Frame(doc), h, v) & 0x00FFFFFFu, 0x00C85A1Eu) << h << "," << v;
  EXPECT_TRUE(doc.ObeyCommand(cmd_UndoStep, nullptr));
  EXPECT_EQ(PortBytes(Frame(doc)), before) << "the drop undone";

  // The red channel shown: only red takes the picture's grey.
  canvas.SetDisplayChannel(kDisplayRed, false);
  ASSERT_TRUE(canvas.ReceiveDragItems(drag));
  const std::vector<UInt8> after = PortBytes(Frame(doc));
  ASSERT_EQ(after.size(), before.size());
  const UInt8 grey = after[2];
  EXPECT_GT(grey, 60);
  EXPECT_LT(grey, 200);
  for (size_t i = 0; i < after.size(); ++i) {
    if (i % 4 == 2) {
      ASSERT_EQ(after[i], grey) << i;
    } else {
      ASSERT_EQ(after[i], before[i]) << i;
    }
  }
  EXPECT_TRUE(doc.ObeyCommand(cmd_UndoStep, nullptr));
  canvas.SetDisplayChannel(0, false);

  // Bytes that are no picture: nothing changes, nothing to undo.
  SDragData broken;
  broken.items.push_back(SDragItem{'PICT', {0, 1, 2}});
  EXPECT_FALSE(canvas.ReceiveDragItems(broken));
  EXPECT_EQ(PortBytes(Frame(doc)), before);
}

// With one channel shown a floating selection lifts, moves and drops that channel alone: the
// others keep their pixels, where it was lifted and where it lands.
TEST_F(CanvasSelectionTest, WithOneChannelShownTheFloatingSelectionMovesThatChannelAlone) {
  FilmDoc& doc = OpenFilm(6);
  FilmClass& canvas = Canvas(doc);
  const std::vector<UInt8> before = PortBytes(Frame(doc));
  const SInt32 rowBytes = Frame(doc)->GetRowBytes();
  canvas.SetDisplayChannel(kDisplayRed, false);
  canvas.SelectRect(Rect{10, 10, 20, 20});  // top, left, bottom, right
  canvas.NudgeFloatingSelection(5, 3, false);
  canvas.MakeFloatingSelection();
  const std::vector<UInt8> after = PortBytes(Frame(doc));
  auto at = [&](const std::vector<UInt8>& bytes, SInt32 h, SInt32 v, int byte) {
    return bytes[size_t(v) * size_t(rowBytes) + size_t(h) * 4 + size_t(byte)];
  };
  const UInt8 background = UInt8(GetCanvasSecondColor(canvas).red >> 8);
  for (SInt32 v = 0; v < 48; ++v)
    for (SInt32 h = 0; h < 64; ++h) {
      for (int byte : {0, 1, 3})
        ASSERT_EQ(at(after, h, v, byte), at(before, h, v, byte)) << h << "," << v << " " << byte;
      const bool landed = h >= 15 && h < 25 && v >= 13 && v < 23;
      const bool lifted = h >= 10 && h < 20 && v >= 10 && v < 20;
      const UInt8 red = at(after, h, v, 2);
      if (landed) {
        ASSERT_EQ(red, at(before, h - 5, v - 3, 2)) << "landed " << h << "," << v;
      } else if (lifted) {
        ASSERT_EQ(red, background) << "lifted " << h << "," << v;
      } else {
        ASSERT_EQ(red, at(before, h, v, 2)) << h << "," << v;
      }
    }
  canvas.SetDisplayChannel(0, false);
}

// On a Transparent clip (its alpha is transparency) a floating selection shown in colour or in
// one colour channel lifts whole pixels and leaves a transparent hole of the background colour;
// dropped, the pixels land opaque where fully selected, alpha and all, and undo puts the frame
// back. With the matte shown the alpha channel alone moves, as on any clip.
TEST_F(CanvasSelectionTest, OnATransparentClipTheFloatingSelectionCarriesAndLaysDownTheAlpha) {
  FilmDoc& doc = OpenFilm(8, 64, 48, true);
  FilmClass& canvas = Canvas(doc);
  const SInt32 rowBytes = Frame(doc)->GetRowBytes();
  const RGBColor back = GetCanvasSecondColor(canvas);
  const UInt8 hole[4] = {UInt8(back.blue >> 8), UInt8(back.green >> 8), UInt8(back.red >> 8), 0};
  auto at = [&](const std::vector<UInt8>& bytes, SInt32 h, SInt32 v, int byte) {
    return bytes[size_t(v) * size_t(rowBytes) + size_t(h) * 4 + size_t(byte)];
  };
  const struct {
    SInt32 channel;
    bool byAlpha;
  } cases[] = {{0, true}, {kDisplayRed, true}, {kDisplayMatte, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "channel " << c.channel);
    const std::vector<UInt8> before = PortBytes(Frame(doc));
    canvas.SetDisplayChannel(c.channel, false);
    canvas.SelectRect(Rect{10, 10, 20, 20});  // top, left, bottom, right
    canvas.NudgeFloatingSelection(5, 3, false);
    EXPECT_EQ(canvas.GetSelection().IsFloatingByAlpha(), c.byAlpha);
    canvas.MakeFloatingSelection();
    const std::vector<UInt8> after = PortBytes(Frame(doc));
    for (SInt32 v = 0; v < 48; ++v)
      for (SInt32 h = 0; h < 64; ++h)
        for (int byte = 0; byte < 4; ++byte) {
          const bool landed = h >= 15 && h < 25 && v >= 13 && v < 23;
          const bool lifted = h >= 10 && h < 20 && v >= 10 && v < 20;
          const bool moves = c.byAlpha || byte == 3;
          UInt8 want = at(before, h, v, byte);
          if (moves && landed)
            want = byte == 3 && c.byAlpha ? 255 : at(before, h - 5, v - 3, byte);
          else if (moves && lifted)
            want = c.byAlpha ? hole[byte] : 255;  // the matte's background: its colour's alpha
          ASSERT_EQ(at(after, h, v, byte), want) << h << "," << v << " byte " << byte;
        }
    EXPECT_TRUE(doc.ObeyCommand(cmd_UndoStep, nullptr));
    EXPECT_TRUE(doc.ObeyCommand(cmd_UndoStep, nullptr));
    EXPECT_EQ(PortBytes(Frame(doc)), before) << "undone";
    canvas.SelectNone();
  }
  canvas.SetDisplayChannel(0, false);
}

TEST(BlendFrames, WeightsFallLinearlyFromTheFirstEnd) {
  struct Case {
    SInt32 i, first, last;
    UInt16 weight;
  } cases[] = {
      {5, 5, 8, 43690}, {6, 5, 8, 21845}, {7, 5, 8, 0},  // two thirds, one third, B
      {2, 2, 3, 0},     {1, 1, 5, 49151}, {4, 1, 5, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BlendFramesWeight(c.i, c.first, c.last), c.weight)
        << c.i << " of " << c.first << ".." << c.last;
}

TEST_F(CanvasSelectionTest, BlendFramesCrossFadesBetweenTheTwoEnds) {
  FilmDoc& doc = OpenFilm(2);
  FilmClass& canvas = Canvas(doc);
  Clip& clip = canvas.GetClip();
  auto fill = [&](SInt32 frame, UInt8 value) {
    GrPortPtr port = clip.GetFrame(frame);
    StLockPxls lock(port, kLockWrite, kLockWait);
    auto* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (SInt32 v = 0; v < port->GetHeight(); ++v)
      std::fill(base + v * port->GetRowBytes(),
                base + v * port->GetRowBytes() + port->GetWidth() * 4, value);
  };
  fill(1, 210);  // A
  fill(2, 0);
  fill(3, 30);  // B
  canvas.BlendFrames(2, 4);
  // Frame 2: half of A over B (w 32767 is 127 of 255): (210 x 127 + 30 x 128) / 255 = 120 (119.6).
  EXPECT_EQ(Pixel(clip.GetFrame(2), 10, 10) & 0xFFu, 120u);
  EXPECT_EQ(Pixel(clip.GetFrame(3), 10, 10) & 0xFFu, 30u) << "the last frame stays B";
  EXPECT_EQ(Pixel(clip.GetFrame(1), 10, 10) & 0xFFu, 210u) << "A stays";
  EXPECT_THROW(canvas.BlendFrames(3, 3), LException);
}

// Blend Frames from the current frame to the end frame typed: the two typed frames stay as the
// ends (in either order, an end beyond the clip held to its last frame) and the frames between
// cross-fade; ends that meet change nothing.
TEST_F(CanvasSelectionTest, BlendFramesBetweenKeepsTheTypedFramesAsTheEnds) {
  struct Case {
    SInt32 start, end;
    bool blended;
    UInt32 frames[3];  // the first byte of each frame afterwards
  } cases[] = {
      {1, 3, true, {210, 120, 30}},   // half of A over B: (210 x 127 + 30 x 128) / 255
      {3, 1, true, {210, 120, 30}},   // the same range, entered backwards
      {1, 99, true, {210, 120, 30}},  // held to frame 3
      {2, 2, false, {210, 0, 30}},    // one frame: nothing
      {2, 3, true, {210, 0, 30}},     // neighbours: nothing between them
  };
  for (const Case& c : cases) {
    FilmDoc& doc = OpenFilm(2);
    FilmClass& canvas = Canvas(doc);
    Clip& clip = canvas.GetClip();
    const UInt8 values[3] = {210, 0, 30};
    for (SInt32 f = 1; f <= 3; ++f) {
      GrPortPtr port = clip.GetFrame(f);
      StLockPxls lock(port, kLockWrite, kLockWait);
      auto* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
      for (SInt32 v = 0; v < port->GetHeight(); ++v)
        std::fill(base + v * port->GetRowBytes(),
                  base + v * port->GetRowBytes() + port->GetWidth() * 4, values[f - 1]);
    }
    EXPECT_EQ(canvas.BlendFramesBetween(c.start, c.end), c.blended) << c.start << " to " << c.end;
    for (SInt32 f = 1; f <= 3; ++f)
      EXPECT_EQ(Pixel(clip.GetFrame(f), 10, 10) & 0xFFu, c.frames[f - 1])
          << c.start << " to " << c.end << ", frame " << f;
  }
}

// Copy without a selection takes the whole frame and no mask: the paste floats a rectangle of the
// frame's size. A channel shown alone is copied grey; Cut takes the colours as they are. A
// picture larger than the clip is pasted at the top-left corner.
TEST_F(CanvasSelectionTest, WholeFramesGreyChannelsAndLargePicturesPaste) {
  FilmDoc& from = OpenFilm(4, 96, 64);
  FilmDoc& to = OpenFilm(40);
  GrPortPtr source = Frame(from);
  struct Case {
    const char* what;
    SInt32 display;
    CommandT command;
    bool grey;
  } cases[] = {
      {"copy in RGB", 0, cmd_Copy, false},
      {"copy showing alpha", 1, cmd_Copy, true},
      {"cut showing alpha", 1, cmd_Cut, false},
  };
  for (const Case& c : cases) {
    PaintPattern(source, 4);
    const UInt32 expected = Pixel(source, 10, 7);
    Canvas(from).SetDisplayChannel(c.display, false);
    LCommander::SwitchTarget(&from);
    EXPECT_TRUE(from.ObeyCommand(c.command, nullptr)) << c.what;
    ASSERT_TRUE(CanvasClipboard::Has(kClipboardMatte));
    EXPECT_TRUE(CanvasClipboard::Get(kClipboardMatte)->empty()) << "no selection, no mask";

    LCommander::SwitchTarget(&to);
    Canvas(to).SelectNone();
    EXPECT_TRUE(to.ObeyCommand(cmd_Paste, nullptr)) << c.what;
    const Rect r = Canvas(to).GetSelection().GetOutlineRect();
    EXPECT_EQ(Describe(LongRect{r.left, r.top, r.right, r.bottom}),
              Describe(LongRect{0, 0, 64, 48}))
        << c.what << ": 96 x 64 pasted at the corner, cut to the 64 x 48 clip";
    const UInt32 got = Pixel(Canvas(to).GetSelection().GetFloatingPixels(), 10, 7);
    const UInt32 a = expected >> 24;
    const UInt32 want = c.grey ? (a | a << 8 | a << 16) : expected & 0x00FFFFFFu;
    EXPECT_EQ(got & 0x00FFFFFFu, want) << c.what;
  }
}

TEST_F(CanvasSelectionTest, PasteFloaterRangeWritesEveryFrameOfTheRangeAsOneStep) {
  FilmDoc& doc = OpenFilm(11);
  FilmClass& canvas = Canvas(doc);
  Clip& clip = canvas.GetClip();
  clip.SetInOutRange(ClipFrameRange{false, 2, 3});
  auto enabled = [&] {
    Boolean on = true, usesMark = false;
    UInt16 mark = 0;
    Str255 name = {0};
    doc.FindCommandStatus(cmd_PasteFloaterRange, on, usesMark, mark, name);
    return bool(on);
  };
  EXPECT_FALSE(enabled()) << "nothing floats";
  canvas.SelectRect(Rect{2, 2, 6, 8});
  const UInt32 lifted = Pixel(Frame(doc), 3, 3);
  canvas.NudgeFloatingSelection(20, 10, true);
  EXPECT_TRUE(enabled());
  std::vector<std::vector<UInt8>> before;
  for (SInt32 f = 1; f <= 3; ++f) before.push_back(PortBytes(clip.GetFrame(f)));
  EXPECT_TRUE(doc.ObeyCommand(cmd_PasteFloaterRange, nullptr));
  EXPECT_TRUE(canvas.HasFloatingSelection()) << "still floating";
  EXPECT_EQ(PortBytes(clip.GetFrame(1)), before[0]) << "frame 1 lies outside the in/out range";
  for (SInt32 f = 2; f <= 3; ++f)
    EXPECT_EQ(Pixel(clip.GetFrame(f), 23, 13) & 0x00FFFFFFu, lifted & 0x00FFFFFFu) << "frame " << f;
  EXPECT_TRUE(doc.ObeyCommand(cmd_UndoStep, nullptr));
  for (SInt32 f = 1; f <= 3; ++f)
    EXPECT_EQ(PortBytes(clip.GetFrame(f)), before[size_t(f - 1)]) << "undone, frame " << f;

  clip.GetInOutRange().empty = true;
  EXPECT_THROW(canvas.PasteFloaterRange(), LException);
}

TEST_F(CanvasSelectionTest, CutFillsTheSelectionOrTheFrameWithTheSecondColour) {
  CanvasServices second{[] { return RGBColor{0x1000, 0x2000, 0x3000}; }};
  ServiceSet lent;
  lent.Lend(&second);
  mApp.LendServices(&lent);
  struct Case {
    bool select;
    bool floating;
  } cases[] = {{false, false}, {true, false}, {true, true}};
  for (const Case& c : cases) {
    FilmDoc& doc = OpenFilm(7);
    FilmClass& canvas = Canvas(doc);
    const UInt32 outside = Pixel(Frame(doc), 50, 40);
    if (c.select) canvas.SelectRect(Rect{2, 2, 10, 10});
    if (c.floating) canvas.NudgeFloatingSelection(3, 0, false);
    const std::vector<UInt8> before = PortBytes(Frame(doc));
    EXPECT_TRUE(doc.ObeyCommand(cmd_Cut, nullptr));
    EXPECT_TRUE(CanvasClipboard::Has(kClipboardPicture));
    EXPECT_FALSE(canvas.HasFloatingSelection());
    const UInt32 colour = 0xFF102030u;  // the bytes 30, 20, 10, FF (B, G, R, A) as a word
    if (c.floating) {
      EXPECT_EQ(PortBytes(Frame(doc)), before) << "a floating selection is taken, nothing filled";
    } else {
      EXPECT_EQ(Pixel(Frame(doc), 5, 5), colour) << "select " << c.select;
      EXPECT_EQ(Pixel(Frame(doc), 50, 40), c.select ? outside : colour) << "select " << c.select;
    }
    EXPECT_TRUE(doc.ObeyCommand(cmd_UndoStep, nullptr));
    EXPECT_EQ(PortBytes(Frame(doc)), before) << "undone, select " << c.select;
    EXPECT_EQ(canvas.HasFloatingSelection(), c.floating) << "undone: the selection as it was";
  }
  mApp.LendServices(nullptr);
}

}  // namespace

// The selection tools of the palette on the canvas: the lasso, the marquee and the wand, with
// Shift adding to the selection and Ctrl taking away from it.
class SelectionToolsTest : public CanvasSelectionTest {
 protected:
  // The canvases find the tools' options up their chain, as under the application.
  void SetUp() override {
    CanvasSelectionTest::SetUp();
    mLent.Lend(&mOptions);
    mApp.LendServices(&mLent);
  }
  void TearDown() override {
    mApp.LendServices(nullptr);
    CanvasSelectionTest::TearDown();
  }
  ToolOptions mOptions;
  ServiceSet mLent;
  // A press at an image point with the keys held, then the mouse through the points.
  void Drag(FilmClass& canvas, ToolId tool, UInt16 modifiers, const std::vector<Point>& image) {
    const ClipViewGeometry& g = canvas.GetGeometry();
    auto port = [&](Point p) {
      return Point{SInt16(p.v + g.GetOriginV()), SInt16(p.h + g.GetOriginH())};
    };
    std::vector<Point> moves;
    for (size_t i = 1; i < image.size(); ++i) moves.push_back(port(image[i]));
    SMouseDownEvent click{};
    click.whereWindow = port(image[0]);
    ScriptedMouse mouse(moves, modifiers);
    SetMouseSource(&mouse);
    RunSelectionTool(canvas, tool, click);
    SetMouseSource(nullptr);
  }
  // '#' where the canvas's committed mask selects fully, '.' outside, '?' between, over a part of
  // the image.
  static std::vector<std::string> Selected(const FilmClass& canvas, const Rect& r) {
    return Selected(canvas.GetSelection().GetMask(), r);
  }
  static std::vector<std::string> Selected(const GrPortPtr& mask, const Rect& r) {
    std::vector<std::string> rows;
    for (SInt32 v = r.top; v < r.bottom; ++v) {
      std::string row;
      for (SInt32 h = r.left; h < r.right; ++h) {
        const UInt8 value = mask ? MaskValueAt(mask, h, v) : 255;
        row += value == 0 ? '#' : value == 255 ? '.' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }
  static std::string Joined(const std::vector<std::string>& rows) {
    std::string s;
    for (const std::string& r : rows) s += "\n" + r;
    return s;
  }
};

// Points are (v, h) in image pixels; the probes look at a 10 x 6 corner of the image.
TEST_F(SelectionToolsTest, LassoAndMarqueeMakeAddToAndTakeAwayFromTheSelection) {
  FilmDoc& doc = OpenFilm(5);
  FilmClass& canvas = Canvas(doc);
  const std::vector<UInt8> original = PortBytes(Frame(doc));
  const Rect probe{0, 0, 6, 10};
  struct Step {
    const char* what;
    ToolId tool;
    UInt16 modifiers;
    std::vector<Point> drag;
    std::vector<std::string> selected;
  } steps[] = {
      {"a lasso triangle",
       kToolLasso,
       0,
       {{0, 0}, {0, 4}, {4, 4}},
       {"####......", ".###......", "..##......", "...#......", "..........", ".........."}},
      {"a Shift-marquee added to it",
       kToolSelectionRect,
       shiftKey,
       {{3, 2}, {5, 8}},
       {"####......", ".###......", "..##......", "..######..", "..######..", ".........."}},
      {"a Ctrl-lasso taken away from it, past its edge",
       kToolLasso,
       cmdKey,
       {{2, 3}, {2, 9}, {6, 9}, {6, 3}},
       {"####......", ".###......", "..#.......", "..#.......", "..#.......", ".........."}},
      {"a Shift-lasso click without a move changes nothing",
       kToolLasso,
       shiftKey,
       {{5, 5}},
       {"####......", ".###......", "..#.......", "..#.......", "..#.......", ".........."}},
      {"a new lasso outside the selection replaces it",
       kToolLasso,
       0,
       {{4, 6}, {4, 9}, {6, 9}, {6, 6}},
       {"..........", "..........", "..........", "..........", "......###.", "......###."}},
      {"a lasso click without a move outside the selection removes it",
       kToolLasso,
       0,
       {{1, 1}},
       {"..........", "..........", "..........", "..........", "..........", ".........."}},
  };
  for (const Step& s : steps) {
    Drag(canvas, s.tool, s.modifiers, s.drag);
    EXPECT_EQ(Joined(Selected(canvas, probe)), Joined(s.selected)) << s.what;
    EXPECT_FALSE(canvas.HasFloatingSelection()) << s.what;
  }
  EXPECT_FALSE(canvas.HasSelection());
  EXPECT_EQ(PortBytes(Frame(doc)), original) << "selecting changes no pixel";
}

TEST_F(SelectionToolsTest, ADragFromInsideALassoSelectionMovesItsPixelsOnly) {
  FilmDoc& doc = OpenFilm(6);
  FilmClass& canvas = Canvas(doc);
  const GrPortPtr frame = Frame(doc);
  const UInt32 corner = Pixel(frame, 11, 10), beside = Pixel(frame, 19, 10);
  Drag(canvas, kToolLasso, 0, {{10, 10}, {10, 20}, {20, 10}});  // the triangle below (10, 10)
  ASSERT_TRUE(canvas.PointInSelection(11, 10));
  EXPECT_FALSE(canvas.PointInSelection(19, 18)) << "beyond the diagonal";
  Drag(canvas, kToolLasso, 0, {{12, 12}, {12, 15}, {14, 15}});  // 3 right, 2 down
  ASSERT_TRUE(canvas.HasFloatingSelection());
  canvas.MakeFloatingSelection();
  EXPECT_EQ(Pixel(frame, 14, 12) & 0x00FFFFFFu, corner & 0x00FFFFFFu) << "moved by 3, 2";
  EXPECT_EQ(Pixel(frame, 11, 10) & 0x00FFFFFFu, 0x00FFFFFFu) << "its source: white";
  EXPECT_EQ(Pixel(frame, 19, 10), beside) << "the triangle's outside stayed where it was";
}

// Blocks of colours: the ground, a red block, a second red block 1 greener, a blue block.
TEST_F(SelectionToolsTest, TheWandSelectsTheRegionOfTheClickedColourAndShiftAndCtrlCombine) {
  FilmDoc& doc = OpenFilm(7, 12, 4);
  FilmClass& canvas = Canvas(doc);
  const GrPortPtr frame = Frame(doc);
  const char* rows[] = {"..RRSS..BB..", "..RRSS..BB..", "............", "BB.........."};
  {
    StLockPxls lock(frame, kLockWrite, kLockWait);
    auto* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (int v = 0; v < 4; ++v)
      for (int h = 0; h < 12; ++h) {
        UInt8* p = base + v * frame->GetRowBytes() + h * 4;  // B, G, R, A
        const char c = rows[v][h];
        const UInt8 bgra[4] = {UInt8(c == 'B' ? 200 : 40), UInt8(c == 'S' ? 61 : 60),
                               UInt8(c == 'R' || c == 'S' ? 220 : 40), 255};
        std::copy(bgra, bgra + 4, p);
      }
  }
  struct Step {
    const char* what;
    SInt32 display;  // the channel the canvas shows
    UInt16 modifiers;
    Point at;  // v, h
    SInt32 tolerance;
    std::vector<std::string> selected;
  } steps[] = {
      {"tolerance 0: the red block alone",
       0,
       0,
       {0, 2},
       0,
       {"..##........", "..##........", "............", "............"}},
      {"tolerance 1 reaches the greener block",
       0,
       0,
       {1, 3},
       1,
       {"..####......", "..####......", "............", "............"}},
      {"Shift adds the blue block the click is in, not the other",
       0,
       shiftKey,
       {0, 8},
       0,
       {"..####..##..", "..####..##..", "............", "............"}},
      {"Ctrl takes the greener block away",
       0,
       cmdKey,
       {0, 5},
       0,
       {"..##....##..", "..##....##..", "............", "............"}},
      {"showing red alone, the ground and the blue blocks are one region",
       2,
       0,
       {2, 0},
       0,
       {"##....######", "##....######", "############", "############"}},
      {"a click off the frame selects nothing",
       0,
       0,
       {-1, 3},
       0,
       {"............", "............", "............", "............"}},
  };
  for (const Step& s : steps) {
    canvas.SetDisplayChannel(s.display, false);
    SInt32 tolerance = s.tolerance;
    static SInt32* gTolerance;
    gTolerance = &tolerance;
    mOptions.SetReader([](const char* pane, SInt32& value) {
      if (pane[0] != 'R' && pane[0] != 'G' && pane[0] != 'B') return false;
      if (std::string(pane) == "B104") return false;
      value = *gTolerance;
      return true;
    });
    Drag(canvas, kToolMagicWand, s.modifiers, {s.at});
    EXPECT_EQ(Joined(Selected(canvas, Rect{0, 0, 4, 12})), Joined(s.selected)) << s.what;
  }
}

// Three box blurs of radius 1 across a straight edge: the step convolved with (1 2 3 2 1) ... that
// is [1 3 6 7 6 3 1] / 27, so the selection rises 1, 4, 10, 17, 23, 26 27ths across six pixels.
TEST_F(SelectionToolsTest, FeatheringSoftensTheEdgeByThreeBoxBlurs) {
  const Rect bounds{0, 0, 12, 20};
  GrPortPtr mask = NewSelectionMask(bounds, 255);
  FillMaskRect(mask, Rect{0, 0, 12, 10}, 0);
  FeatherSelectionMask(mask, 0);
  EXPECT_EQ(Joined(Selected(mask, bounds)),
            Joined(std::vector<std::string>(12, "##########..........")))
      << "radius 0 keeps the edge hard";
  FeatherSelectionMask(mask, 1);
  const double strength[] = {26, 23, 17, 10, 4, 1};  // 27ths, columns 7 to 12
  for (SInt32 v : {0, 5, 11})
    for (int i = 0; i < 6; ++i) {
      const double want = 255.0 - 255.0 * strength[i] / 27.0;
      EXPECT_NEAR(MaskValueAt(mask, 7 + i, v), want, 2.0) << "column " << 7 + i << ", row " << v;
    }
  EXPECT_EQ(MaskValueAt(mask, 3, 6), 0) << "well inside";
  EXPECT_EQ(MaskValueAt(mask, 16, 6), 255) << "well outside";
}

// The marquee's shape and the lasso's feather come from the tool options: the oval inscribed in
// the dragged rectangle, and an edge softened over three pixels each side by radius 1.
TEST_F(SelectionToolsTest, TheMarqueeDrawsAnOvalAndTheLassoFeathersByTheirOptions) {
  FilmDoc& doc = OpenFilm(8);
  FilmClass& canvas = Canvas(doc);
  mOptions.SetReader([](const char* pane, SInt32& value) {
    const std::string name = pane;
    if (name == "B103")
      value = 0;  // oval
    else if (name == "Ft03")
      value = 1;
    else
      return false;
    return true;
  });
  Drag(canvas, kToolSelectionRect, 0, {{0, 0}, {6, 6}});
  EXPECT_EQ(Joined(Selected(canvas, Rect{0, 0, 6, 8})),
            Joined({".####...", "######..", "######..", "######..", "######..", ".####..."}))
      << "the oval marquee";
  Drag(canvas, kToolLasso, 0, {{10, 10}, {10, 30}, {30, 30}, {30, 10}});
  EXPECT_EQ(Joined(Selected(canvas, Rect{20, 5, 21, 35})),
            Joined({"..??????##############??????.."}))
      << "the feathered lasso's row 20";
  EXPECT_TRUE(canvas.PointInSelection(8, 20)) << "a feathered pixel beyond the shape belongs";
}

// The marquee's style from the tool options on a canvas at zoom 2: a click with "Fixed Size"
// 30 x 20 selects that many image pixels from the clicked one, as a rectangle or an oval; a drag
// with the ratio 2:1 keeps it.
TEST_F(SelectionToolsTest, TheMarqueesFixedSizeAndRatioSelectImagePixelsAtZoomTwo) {
  FilmDoc& doc = OpenFilm(9);
  FilmClass& canvas = Canvas(doc);
  canvas.SetZoom(2.0f, true, false, true, true);
  const ClipViewGeometry& g = canvas.GetGeometry();
  auto port = [&](SInt32 h, SInt32 v) {
    SInt32 vh = h, vv = v;
    g.ImageToView(vh, vv);
    g.ViewToLocal(vh, vv);
    return Point{SInt16(vv), SInt16(vh)};
  };
  static SInt32 style, oval;
  mOptions.SetReader([](const char* pane, SInt32& value) {
    const std::string name = pane;
    if (name == "St02")
      value = style;
    else if (name == "Wd02")
      value = style == 3 ? 30 : 2;
    else if (name == "Ht02")
      value = style == 3 ? 20 : 1;
    else if (name == "B103")
      value = oval ? 0 : 1;
    else
      return false;
    return true;
  });
  struct Case {
    SInt32 style, oval;
    std::vector<Point> drag;  // image pixels (h, v here)
    Rect bounds;
  } cases[] = {
      {3, 0, {port(10, 5)}, {5, 10, 25, 40}},
      {3, 1, {port(12, 6)}, {6, 12, 26, 42}},
      {2, 0, {port(4, 4), port(40, 10)}, {4, 4, 10, 16}},
      {1, 0, {port(4, 4), port(40, 10)}, {4, 4, 10, 40}},
  };
  for (const Case& c : cases) {
    style = c.style;
    oval = c.oval;
    SMouseDownEvent click{};
    click.whereWindow = c.drag[0];
    ScriptedMouse mouse(std::vector<Point>(c.drag.begin() + 1, c.drag.end()));
    SetMouseSource(&mouse);
    RunSelectionTool(canvas, kToolSelectionRect, click);
    SetMouseSource(nullptr);
    ASSERT_TRUE(canvas.HasSelection()) << "style " << c.style;
    const Rect r = SelectedBounds(canvas.GetSelection().GetMask());
    EXPECT_EQ(Describe(LongRect{r.left, r.top, r.right, r.bottom}),
              Describe(LongRect{c.bounds.left, c.bounds.top, c.bounds.right, c.bounds.bottom}))
        << "style " << c.style << (c.oval ? " oval" : "");
    // The next click lands outside this selection: a new one, not a move.
    canvas.SetSelectionMask(GrPortPtr());
  }
}

// Ctrl+Alt with a selection floating stamps its pixels where they lie and keeps it floating; an
// undo step takes the stamp back.
TEST_F(SelectionToolsTest, CtrlAltWithAFloatingSelectionStampsItsPixels) {
  FilmDoc& doc = OpenFilm(9);
  FilmClass& canvas = Canvas(doc);
  const GrPortPtr frame = Frame(doc);
  const UInt32 lifted = Pixel(frame, 12, 12);
  Drag(canvas, kToolLasso, 0, {{10, 10}, {10, 20}, {20, 20}, {20, 10}});
  canvas.NudgeFloatingSelection(4, 0, false);
  const std::vector<UInt8> floated = PortBytes(frame);
  Drag(canvas, kToolLasso, cmdKey | optionKey, {{40, 40}, {40, 45}, {45, 45}});
  ASSERT_TRUE(canvas.HasFloatingSelection()) << "still floating";
  EXPECT_EQ(Pixel(frame, 16, 12) & 0x00FFFFFFu, lifted & 0x00FFFFFFu) << "stamped 4 right";
  EXPECT_TRUE(doc.ObeyCommand(cmd_UndoStep, nullptr));
  EXPECT_EQ(PortBytes(frame), floated) << "the stamp undone";
}

// At zoom 2 the outline is one screen pixel wide along the zoomed selection's edge, in black and
// white dashes; a redraw before the next step shows it unchanged, one after it moved on.
TEST_F(CanvasSelectionTest, TheOutlineMarchesAtTheScreensScale) {
  uitest::ManualClock clock;
  FilmDoc& doc = OpenFilm(3);
  FilmClass& canvas = Canvas(doc);
  canvas.SelectRect(Rect{8, 10, 20, 30});
  canvas.SetZoom(2.0f, true, false, true, true);
  const Rect frame = canvas.GetFrameRect();
  GrPortPtr screen;
  GraphicPort::NewOffscreen(screen, frame, kPixelFormatBGRA, 0, 0);
  auto draw = [&] {
    StPortChange focus(screen, kLockWrite);
    canvas.Draw(nullptr);
    std::vector<UInt32> row;
    const ClipViewGeometry& g = canvas.GetGeometry();
    const SInt32 left = frame.left + g.GetOriginH() - g.GetScrollH();
    const SInt32 top = frame.top + g.GetOriginV() - g.GetScrollV();
    for (SInt32 x = 10 * 2; x < 30 * 2; ++x) row.push_back(Pixel(screen, left + x, top + 8 * 2));
    // Just below the top edge: the frame, zoomed.
    EXPECT_EQ(Pixel(screen, left + 40, top + 17) & 0xFFFFFFu, Pixel(Frame(doc), 20, 8) & 0xFFFFFFu);
    return row;
  };
  const std::vector<UInt32> first = draw();
  int black = 0, white = 0;
  for (UInt32 p : first) {
    const UInt32 colour = p & 0xFFFFFFu;
    black += colour == 0;
    white += colour == 0xFFFFFFu;
  }
  EXPECT_EQ(black + white, 40) << "every pixel of the top edge is ink or paper";
  EXPECT_GT(black, 0);
  EXPECT_GT(white, 0);
  clock.ticks += 2;
  EXPECT_EQ(draw(), first) << "before the next step";
  clock.ticks += 1;
  EXPECT_NE(draw(), first) << "the next step";
}

namespace {
bool gOutlineWanted = true;
}  // namespace

// The brush outline is inverted on the screen around the pointer: a redraw of the view keeps it,
// a move takes it from the old place to the new one, and leaving the view (or a tool that wants
// none) leaves the screen as the view drew it.
TEST_F(CanvasSelectionTest, TheBrushOutlineFollowsThePointerAndGoesWhenItLeaves) {
  FilmDoc& doc = OpenFilm(5);
  FilmClass& canvas = Canvas(doc);
  canvas.GetWindow()->Activate();
  ASSERT_TRUE(canvas.IsActive() && canvas.IsVisible());
  gOutlineWanted = true;
  FilmClass::BrushOutlineServices outline{[](const FilmClass&) { return gOutlineWanted; },
                                          [](const FilmClass&) { return SInt32(9); }};
  ServiceSet lent;
  lent.Lend(&outline);
  mApp.LendServices(&lent);
  const Rect frame = canvas.GetFrameRect();
  GrPortPtr screen;
  GraphicPort::NewOffscreen(screen, frame, kPixelFormatBGRA, 0, 0);
  StPortChange focus(screen, kLockWrite);
  auto pixels = [&] {
    std::vector<UInt32> all;
    for (SInt32 y = frame.top; y < frame.bottom; ++y)
      for (SInt32 x = frame.left; x < frame.right; ++x) all.push_back(Pixel(screen, x, y));
    return all;
  };
  // The places that differ from `base`, as their bounding box.
  auto changed = [&](const std::vector<UInt32>& base) {
    const std::vector<UInt32> now = pixels();
    Rect box{32767, 32767, -32768, -32768};
    const SInt32 width = frame.right - frame.left;
    for (size_t i = 0; i < now.size(); ++i)
      if (now[i] != base[i]) {
        const SInt16 x = SInt16(frame.left + SInt32(i) % width);
        const SInt16 y = SInt16(frame.top + SInt32(i) / width);
        box = Rect{std::min(box.top, y), std::min(box.left, x), std::max(box.bottom, SInt16(y + 1)),
                   std::max(box.right, SInt16(x + 1))};
      }
    return box;
  };
  canvas.Draw(nullptr);
  const std::vector<UInt32> plain = pixels();
  const Point at{SInt16(frame.top + 20), SInt16(frame.left + 30)};
  canvas.TrackBrushOutline(at, false);
  ASSERT_TRUE(canvas.IsBrushOutlineShown());
  const Rect ring = changed(plain);
  EXPECT_EQ(ring.left, at.h - 4);
  EXPECT_EQ(ring.top, at.v - 4);
  EXPECT_EQ(ring.right, at.h + 5);
  EXPECT_EQ(ring.bottom, at.v + 5);
  const std::vector<UInt32> withRing = pixels();
  EXPECT_EQ(Pixel(screen, at.h, at.v),
            plain[size_t((at.v - frame.top) * (frame.right - frame.left) + (at.h - frame.left))])
      << "an outline, not a disc";
  canvas.Draw(nullptr);
  EXPECT_EQ(pixels(), withRing) << "a redraw keeps the outline";

  const Point moved{at.v, SInt16(at.h + 12)};
  canvas.TrackBrushOutline(moved, false);
  const Rect movedRing = changed(plain);
  EXPECT_EQ(movedRing.left, moved.h - 4) << "the old outline stays";
  EXPECT_EQ(movedRing.right, moved.h + 5);

  canvas.TrackBrushOutline(Point{SInt16(frame.bottom + 5), moved.h}, false);
  EXPECT_FALSE(canvas.IsBrushOutlineShown());
  EXPECT_EQ(pixels(), plain) << "outside the view: no outline";
  gOutlineWanted = false;
  canvas.TrackBrushOutline(at, false);
  EXPECT_FALSE(canvas.IsBrushOutlineShown());
  EXPECT_EQ(pixels(), plain) << "a tool that wants none";
  mApp.LendServices(nullptr);
}
