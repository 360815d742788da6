// An effect's own selection under Wine with real input. A red layer carries Opacity Slope and
// Pixel Shove, each with a point parameter (both blended fully with the original, so the layer
// shows unchanged): the layer selected alone shows no point control; the second effect selected
// by a click on its timeline row shows its control only (effect-points-timeline.png), and
// dragging it moves its point; the first selected by a click on its band in the Effects Controls
// shows its control only (effect-points-palette.png) and is dragged in turn. The saved project
// holds both moves, each on its own effect. In the Effects Controls a number is typed into a row
// and a layer chosen from a row's menu (effect-controls-*.png). The tests run on a 1024 x 768 Wine
// desktop of their own.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "anim/ParameterUIAttributes.h"
#include "anim/ParameterValue.h"
#include "app/core/AppClasses.h"
#include "app/core/StartupServices.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "clip/RawFrameImporter.h"
#include "comp/ClipLayerSource.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "effects/CompEffectNode.h"
#include "effects/EffectModule.h"
#include "effects/EffectNodeKinds.h"
#include "effects/EffectParamRows.h"
#include "effects/PlugInFiles_win32.h"
#include "graphics/ImageMemoryBudget.h"
#include "platform/toolbox/Files.h"
#include "tests/app/core/EffectSession_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramPalettes_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/timeline/TimelineExpand_win32.h"
#include "tests/ui/ScreenPng_win32.h"
#include "tests/win32/ScreenBmp_win32.h"
#include "timeline/TimelineTable.h"
#include "timeline/TimelineWindow_win32.h"
#include "viewers/comp/LayerDrag.h"

namespace {

using namespace effectsession;

constexpr char kDesktop[] = "VistrelEffectSelection";
constexpr char kDesktopSize[] = "1024x768";
const char* const kPlugIns[] = {"Opacityslope", "Pixelshove"};
// A selected row's background in the timeline (TimelineWindow_win32.cpp).
constexpr uint32_t kSelectedRow = 0xC8D7F0u;

void MakeWorkFolder() {
  WorkFolderName() = "effect-selection";
  effectsession::MakeWorkFolder({std::begin(kPlugIns), std::end(kPlugIns)});
}

// The effect's parameter whose row is named so; null when none.
KeyframedParameter* NamedParameter(const CompEffectNode& node, const std::string& name) {
  for (KeyframedParameter* p : node.GetKeyframedParameters())
    if (p->GetUIAttributes() && p->GetUIAttributes()->GetName() == name) return p;
  return nullptr;
}

// The effect bound to the build's plug-in, at its defaults.
std::unique_ptr<CompEffectNode> MakeEffect(const char* file, const char* matchName,
                                           const char* name) {
  PF_EffectEntry entry = nullptr;
  std::string why;
  if (LoadEffectModule(kBin + "/Plug-ins/" + file + ".aex", "main", entry, why) != 0) {
    ADD_FAILURE() << why;
    return nullptr;
  }
  auto node = std::make_unique<CompEffectNode>(matchName, nullptr, name);
  node->Bind(entry);
  return node;
}

// The effect placed on the layer, blended fully with the original (it shows its layer unchanged),
// its point parameter at `x`, `y` per cent of the layer; false when it is not there.
bool PlaceEffect(CompLayer& layer, std::unique_ptr<CompEffectNode> node, const char* point,
                 double x, double y) {
  if (!node) return false;
  CompEffectNode& placed = *node;
  layer.InsertEffect(std::move(node));
  KeyframedParameter* blend = NamedParameter(placed, "Blend With Original");
  KeyframedParameter* at = NamedParameter(placed, point);
  if (blend == nullptr || at == nullptr) {
    ADD_FAILURE() << placed.GetDisplayName() << " has no blend or no " << point;
    return false;
  }
  blend->SetValue(FixedParameterValue(0x10000), Time());  // 100 %
  at->SetValue(Point2DFloatParameterValue(float(x), float(y)), Time());
  return true;
}

// Opacity Slope's "Ramp Edge Point" and Pixel Shove's "Offset" as written, per cent of the layer.
constexpr double kSlopeX = 25, kSlopeY = 50, kShoveX = 50, kShoveY = 50;

// An 80 x 60 red layer in the middle of a 200 x 150 composition, with the two effects on it; with
// `layers`, two layers of the clip instead, "Back" and above it "Front" with Pixel Shove alone;
// with `shoves`, one layer with that many Pixel Shoves.
bool WriteProject(const std::string& name, bool layers = false, int shoves = 0) {
  SetGWorldBudgetForTesting(64u << 20);
  const std::string folder = WorkFolder();
  RawFootageHeader header;
  header.width = 80;
  header.height = 60;
  header.frameCount = 1;
  std::vector<UInt8> frame(size_t(80) * 60 * 4);
  for (size_t i = 0; i < frame.size(); i += 4) frame[i + 2] = frame[i + 3] = 255;
  if (!WriteRawFootage(folder + "\\red.vraw", header, {frame})) return false;
  RegisterAppClasses();
  RegisterRawFrameImporter();
  auto* doc = new ProjectDoc(nullptr, name);
  Project* project = doc->GetProject();
  auto* clip = new Clip();
  clip->SetName("red");
  FSSpec footage{}, saved{};
  FSMakeFSSpecFromPath((folder + "\\red.vraw").c_str(), &footage);
  clip->SetFootage(footage, kRawFootageType);
  clip->SetFullRect(Rect{0, 0, 60, 80});
  clip->SetFrameRange(ClipFrameRange{false, 1, 1});
  clip->GetInOutRange() = ClipFrameRange{false, 1, 1};
  clip->GetLoadRange() = ClipFrameRange{false, 1, 1};
  project->AddClip(ClipRef(clip));
  auto* composition = new CorvaxCompGraph();
  composition->SetName("Composite 1");
  composition->SetBounds(Rect{0, 0, 150, 200});
  NodeGraph& graph = composition->GetNodeGraph();
  ClipLayerSource source(*clip);
  CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&source));
  SetLayerPosition(layer, 100, 75, graph.GetCurrentTime());
  project->AddComposition(composition);
  bool bound = true;
  if (shoves > 0) {
    for (int i = 0; i < shoves; ++i)
      bound = PlaceEffect(layer, MakeEffect("Pixelshove", "GMBX Pixel Push", "Pixel Shove"),
                          "Offset", kShoveX, kShoveY) &&
              bound;
  } else if (layers) {
    layer.SetName("Back");
    CompLayer& front = graph.AddLayer(std::make_unique<CompLayer>(&source));
    front.SetName("Front");
    SetLayerPosition(front, 100, 75, graph.GetCurrentTime());
    bound = PlaceEffect(front, MakeEffect("Pixelshove", "GMBX Pixel Push", "Pixel Shove"), "Offset",
                        kShoveX, kShoveY);
  } else {
    const bool slope =
        PlaceEffect(layer, MakeEffect("Opacityslope", "GMBX Opacity Slope", "Opacity Slope"),
                    "Ramp Edge Point", kSlopeX, kSlopeY);
    const bool shove =
        PlaceEffect(layer, MakeEffect("Pixelshove", "GMBX Pixel Push", "Pixel Shove"), "Offset",
                    kShoveX, kShoveY);
    bound = slope && shove;
  }
  FSMakeFSSpecFromPath((folder + "\\" + name).c_str(), &saved);
  doc->SetFileSpec(saved);
  doc->DoSave();
  delete doc;
  return bound && GetFileAttributesA((folder + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The program on a project of the work folder, its composition window and timeline open.
struct Session : RedSession {
  void Start(const std::string& name) { Open(name); }
  // A point of a timeline row (1 the top), `x` from the window's left.
  POINT Row(int x, int row) const {
    return ScreenPointOf(timeline, POINT{x, TimelineRowMiddle(timeline, row)});
  }
  void Activate(HWND window) const {
    SendMessageA(client, WM_MDIACTIVATE, WPARAM(window), 0);
    WaitForWindowToTake(window);
  }
  // Windows > Effects Controls until a palette titled so shows; null when none came.
  HWND OpenPalette(const std::string& title) {
    HWND palette = FindProgramWindow(vistrel, frame, title);
    for (int attempt = 0; attempt < 3 && palette == nullptr; ++attempt) {
      PostMessageA(frame, WM_COMMAND, MAKEWPARAM(1264, 0), 0);  // Windows > Effects Controls
      palette = WaitFor([&] { return FindProgramWindow(vistrel, frame, title); }, 5000);
    }
    return palette;
  }
  // Ctrl+S until the project file is written, then Ctrl+Q.
  void SaveAndQuit(const std::string& name) {
    const std::string project = WorkFolder() + "\\" + name;
    auto written = [&] {
      WIN32_FILE_ATTRIBUTE_DATA data{};
      GetFileAttributesExA(project.c_str(), GetFileExInfoStandard, &data);
      return (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) |
             data.ftLastWriteTime.dwLowDateTime;
    };
    const ULONGLONG unsaved = written();
    for (int attempt = 0; attempt < 3 && written() == unsaved; ++attempt) {
      Activate(comp);
      SetForegroundWindow(frame);
      WaitForWindowToTake(frame);
      Chord({VK_CONTROL, 'S'});
      WaitFor([&] { return written() != unsaved ? HWND(1) : nullptr; }, 5000);
    }
    ASSERT_NE(written(), unsaved) << "Ctrl+S did not save the project";
    Chord({VK_CONTROL, 'Q'});
    ASSERT_EQ(vistrel.WaitForExit(10000), 0u) << "Ctrl+Q did not quit";
  }
};

// The saved project read here, its effects bound to the build's plug-ins: its only layer, or null.
std::unique_ptr<ProjectDoc> gSaved;
CompLayer* SavedLayer(const std::string& name) {
  gSaved.reset();
  gSaved = OpenSavedProject(name);
  if (!gSaved) return nullptr;
  CorvaxCompGraph* composition = gSaved->GetProject()->GetFirstComposition();
  if (composition == nullptr || composition->GetNodeGraph().GetLayerCount() < 1) return nullptr;
  // The top layer.
  NodeGraph& graph = composition->GetNodeGraph();
  return &graph.GetLayer(graph.GetLayerCount() - 1);
}

// A saved point parameter of the saved layer's effect, per cent of the layer; (-1, -1) when none.
std::pair<double, double> SavedPoint(CompLayer* layer, SInt32 effect, const std::string& name) {
  if (layer == nullptr || layer->GetEffectCount() <= effect) return {-1, -1};
  auto* node = dynamic_cast<CompEffectNode*>(&layer->GetEffect(effect));
  KeyframedParameter* p = node ? NamedParameter(*node, name) : nullptr;
  if (p == nullptr) return {-1, -1};
  const ParameterValue& v = p->GetValueAt(Time());
  return {v.GetDimension(0), v.GetDimension(1)};
}

// How many pixels of the effects' overlay green show in the square of `half` pixels each way
// round a screen point: 7 holds a control's circle, 3 its cross alone (a control moved off by
// more shows none there).
size_t GreenAround(POINT at, LONG half = 7) {
  const std::vector<uint32_t> pixels =
      ReadScreenPixels(RECT{at.x - half, at.y - half, at.x + half + 1, at.y + half + 1});
  return size_t(std::count(pixels.begin(), pixels.end(), kEffectsGreen));
}
bool ControlShows(POINT at) { return GreenAround(at) > 8; }
bool NoControl(POINT at) { return GreenAround(at, 3) == 0; }

// Until the composition window shows a point control round `at` (or shows none there).
bool ControlShowsSoon(POINT at, bool shown) {
  return WaitUntil([&] { return shown ? ControlShows(at) : NoControl(at); }, 10000);
}

TEST(EffectSelection, OnlyTheSelectedEffectShowsItsPointControlAndItsDragMovesThatEffectOnly) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  ASSERT_TRUE(WriteProject("points.cpj"));
  Session session;
  session.Start("points.cpj");
  if (HasFatalFailure()) return;
  const HWND comp = session.comp;
  session.Activate(comp);
  ASSERT_TRUE(WaitUntil([&] {
    return BoxIn(comp, 0xFF0000u).right - BoxIn(comp, 0xFF0000u).left == 80;
  })) << "the composition does not show the layer whole";
  const RECT red = BoxIn(comp, 0xFF0000u);
  // Layer pixels (80 x 60) on the screen, and each effect's point as written.
  const auto layerAt = [&](double px, double py) {
    return POINT{red.left + LONG(px), red.top + LONG(py)};
  };
  const POINT slope = layerAt(kSlopeX * 0.8, kSlopeY * 0.6);
  const POINT shove = layerAt(kShoveX * 0.8, kShoveY * 0.6);

  // The layer selected by a click on it: its handles show, no effect's control.
  ClickAt(layerAt(70, 10));
  WaitForProgramIdle(session.vistrel, 5000);
  WaitForSettledScreen(ClientOnScreen(comp));
  EXPECT_TRUE(NoControl(slope)) << "a selected layer shows an unselected effect's control";
  EXPECT_TRUE(NoControl(shove));

  // The layer's rows opened, its effects listed below Mattes and Effects: Pixel Shove, the second,
  // selected by a click on its name.
  session.Activate(session.timeline);
  const RECT rows = ClientOnScreen(session.timeline);
  const std::vector<uint32_t> closed = ReadScreenPixels(rows);
  for (int attempt = 0; attempt < 3 && ReadScreenPixels(rows) == closed; ++attempt) {
    ClickAt(session.Row(6, 1));
    WaitForProgramIdle(session.vistrel, 5000);
  }
  const int nameX = TimelineWindow::RowIndent(3) + TimelineWindow::kEffectTriangleOffset + 40;
  for (int attempt = 0; attempt < 3 && !ControlShows(shove); ++attempt) {
    ClickAt(session.Row(nameX, 5));
    ControlShowsSoon(shove, true);
  }
  session.Shot("effect-points-timeline.png");
  ASSERT_TRUE(ControlShows(shove)) << "the effect selected in the timeline shows no control";
  EXPECT_TRUE(NoControl(slope)) << "the unselected effect's control shows";

  // Its control dragged 10 right and 6 down: the control follows.
  const POINT shoveTo{shove.x + 10, shove.y + 6};
  session.Activate(comp);
  DragAt(shove, shoveTo);
  EXPECT_TRUE(ControlShowsSoon(shoveTo, true)) << "the control did not follow the drag";
  EXPECT_TRUE(ControlShowsSoon(shove, false)) << "the control stayed";
  EXPECT_TRUE(NoControl(slope));

  // Opacity Slope selected by a click on its band in the Effects Controls: its control alone.
  HWND palette = session.OpenPalette("Pixel Shove");
  ASSERT_NE(palette, nullptr) << "no Effects Controls named as the selected effect";
  WaitForSettledScreen(ClientOnScreen(palette));
  const std::vector<LONG> bands = BandTops(palette);
  ASSERT_EQ(bands.size(), 2u) << "a title band per effect";
  const POINT band{ClientOnScreen(palette).left + 60, bands[0] + EffectTitleRow::kHeight / 2};
  for (int attempt = 0; attempt < 3 && !ControlShows(slope); ++attempt) {
    ClickAt(band);
    ControlShowsSoon(slope, true);
  }
  // The timeline follows: Opacity Slope's row selected, Pixel Shove's not.
  const auto rowSelected = [&](int row) {
    const POINT at = session.Row(250, row);
    return ReadScreenPixels(RECT{at.x, at.y, at.x + 1, at.y + 1}).at(0) == kSelectedRow;
  };
  EXPECT_TRUE(WaitUntil([&] { return rowSelected(4) && !rowSelected(5); }, 5000))
      << "the timeline does not show the effect pressed in the palette selected";
  session.Shot("effect-points-palette.png");
  ASSERT_TRUE(ControlShows(slope)) << "the effect pressed in the palette shows no control";
  EXPECT_TRUE(ControlShowsSoon(shoveTo, false)) << "the other effect's control stays";
  EXPECT_TRUE(WaitUntil([&] { return WindowText(palette) == "Opacity Slope"; }, 5000))
      << "the palette is named " << WindowText(palette);

  // Its control dragged 10 left and 8 up.
  const POINT slopeTo{slope.x - 10, slope.y - 8};
  session.Activate(comp);
  DragAt(slope, slopeTo);
  EXPECT_TRUE(ControlShowsSoon(slopeTo, true)) << "the control did not follow the drag";
  EXPECT_TRUE(ControlShowsSoon(slope, false)) << "the control stayed";
  session.SaveAndQuit("points.cpj");
  if (HasFatalFailure()) return;

  CompLayer* layer = SavedLayer("points.cpj");
  ASSERT_NE(layer, nullptr);
  // Per cent of the 80 x 60 layer: a pixel is 1.25 % across and 1.67 % down; a pixel's slack.
  const auto [slopeX, slopeY] = SavedPoint(layer, 0, "Ramp Edge Point");
  const auto [shoveX, shoveY] = SavedPoint(layer, 1, "Offset");
  EXPECT_NEAR(slopeX, kSlopeX - 10 * 1.25, 1.25) << "Opacity Slope's point";
  EXPECT_NEAR(slopeY, kSlopeY - 8 * 100.0 / 60, 1.67);
  EXPECT_NEAR(shoveX, kShoveX + 10 * 1.25, 1.25) << "Pixel Shove's point";
  EXPECT_NEAR(shoveY, kShoveY + 6 * 100.0 / 60, 1.67);
  gSaved.reset();  // while the plug-ins it holds are loaded
}

// Pixel Shove's rows below its band: Map Layer, Map Interpretation, Map Behavior, Scale.
constexpr int kMapLayerRow = 1, kScaleRow = 4;

// The Effects Controls of a layer's Pixel Shove: "1.5" typed into its Scale's number after a press
// on it and Return (effect-controls-typed.png), and Back chosen from the menu of its Map Layer row
// with the keys (effect-controls-layer.png). The saved project holds both.
TEST(EffectControls, ANumberTypedAndALayerChosenInTheRowsAreTheEffectsValues) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  ASSERT_TRUE(WriteProject("typed.cpj", true));
  Session session;
  session.Start("typed.cpj");
  if (HasFatalFailure()) return;
  // The top layer selected by a click on its row's name, then Windows > Effects Controls.
  session.Activate(session.timeline);
  const POINT layerRow = session.Row(CLayerItem::kNameInset + 10, 1);
  HWND palette = nullptr;
  for (int attempt = 0; attempt < 3 && palette == nullptr; ++attempt) {
    ClickAt(layerRow);
    WaitForProgramIdle(session.vistrel, 5000);
    palette = session.OpenPalette("Pixel Shove");
  }
  ASSERT_NE(palette, nullptr) << "no Effects Controls for the selected layer";
  WaitForSettledScreen(ClientOnScreen(palette));
  const std::vector<LONG> bands = BandTops(palette);
  ASSERT_EQ(bands.size(), 1u) << "a title band for the one effect";
  const LONG left = ClientOnScreen(palette).left;
  const auto rowMiddle = [&](int row) {
    return bands[0] + row * EffectParamRow::kHeight + EffectParamRow::kHeight / 2;
  };

  // A press on Scale's number opens the field over it, the number selected: typed over.
  const POINT scale{left + EffectParamRow::kControlLeft + 12, rowMiddle(kScaleRow)};
  const auto fieldShows = [&] {
    for (HWND edit : VisibleChildren(palette, "Edit"))
      if (IsWindowVisible(edit)) return true;
    return false;
  };
  for (int attempt = 0; attempt < 3 && !fieldShows(); ++attempt) {
    ClickAt(scale);
    WaitUntil(fieldShows, 3000);
  }
  ASSERT_TRUE(fieldShows()) << "a press on the number opened no field";
  TypeText("1.5");
  Chord({VK_RETURN});
  EXPECT_TRUE(WaitUntil([&] { return !fieldShows(); }, 5000)) << "Return left the field open";
  WaitForProgramIdle(session.vistrel, 5000);
  session.Shot("effect-controls-typed.png");

  // Map Layer's menu: None, Front, Back; the third taken with the keys.
  const POINT map{left + EffectParamRow::kControlLeft + 20, rowMiddle(kMapLayerRow)};
  bool chosen = false;
  for (int attempt = 0; attempt < 3 && !chosen; ++attempt) {
    ClickAt(map);
    if (WaitFor([] { return FrontPopup(); }, 3000) == nullptr) continue;
    for (int i = 0; i < 3; ++i) Chord({VK_DOWN});
    Chord({VK_RETURN});
    chosen = WaitUntil([] { return FrontPopup() == nullptr; }, 3000);
  }
  EXPECT_TRUE(chosen) << "the Map Layer row showed no menu";
  WaitForProgramIdle(session.vistrel, 5000);
  session.Shot("effect-controls-layer.png");
  session.SaveAndQuit("typed.cpj");
  if (HasFatalFailure()) return;

  CompLayer* front = SavedLayer("typed.cpj");
  ASSERT_NE(front, nullptr);
  ASSERT_EQ(front->GetEffectCount(), 1);
  auto* shove = dynamic_cast<CompEffectNode*>(&front->GetEffect(0));
  ASSERT_NE(shove, nullptr);
  KeyframedParameter* scaleParameter = NamedParameter(*shove, "Scale");
  KeyframedParameter* mapParameter = NamedParameter(*shove, "Map Layer");
  ASSERT_NE(scaleParameter, nullptr);
  ASSERT_NE(mapParameter, nullptr);
  EXPECT_DOUBLE_EQ(scaleParameter->GetValueAt(Time()).GetDimension(0), 1.5) << "the typed Scale";
  const auto* ref = dynamic_cast<const LayerParameterValue*>(&mapParameter->GetValueAt(Time()));
  ASSERT_NE(ref, nullptr);
  const NodeGraph& graph = gSaved->GetProject()->GetFirstComposition()->GetNodeGraph();
  const CompLayer* mapped = graph.FindLayerByID(ref->GetLayerRef().GetLayerID());
  ASSERT_NE(mapped, nullptr) << "Map Layer refers to no layer";
  EXPECT_EQ(mapped->GetName(), "Back");
  gSaved.reset();  // while the plug-ins it holds are loaded
}

// Six effects whose rows are taller than the screen: the Effects Controls keep to the screen with
// a scroll bar; a press on its down arrow brings the rows up (effect-controls-scrolled.png).
TEST(EffectControls, RowsTallerThanTheScreenScroll) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  ASSERT_TRUE(WriteProject("tall.cpj", false, 6));
  Session session;
  session.Start("tall.cpj");
  if (HasFatalFailure()) return;
  session.Activate(session.timeline);
  const POINT layerRow = session.Row(CLayerItem::kNameInset + 10, 1);
  HWND palette = nullptr;
  for (int attempt = 0; attempt < 3 && palette == nullptr; ++attempt) {
    ClickAt(layerRow);
    WaitForProgramIdle(session.vistrel, 5000);
    palette = session.OpenPalette("Pixel Shove");
  }
  ASSERT_NE(palette, nullptr) << "no Effects Controls for the selected layer";
  WaitForSettledScreen(ClientOnScreen(palette));
  RECT outer{};
  GetWindowRect(palette, &outer);
  EXPECT_GE(outer.top, 0) << "the palette's top is off the screen";
  EXPECT_LE(outer.bottom, GetSystemMetrics(SM_CYSCREEN)) << "the palette reaches past the screen";
  const std::vector<HWND> bars = VisibleChildren(palette, "ScrollBar");
  ASSERT_EQ(bars.size(), 1u) << "no scroll bar beside the rows";
  const std::vector<LONG> before = BandTops(palette);
  ASSERT_FALSE(before.empty());
  RECT bar{};
  GetWindowRect(bars[0], &bar);
  const POINT down{(bar.left + bar.right) / 2, bar.bottom - 6};
  for (int attempt = 0; attempt < 3 && BandTops(palette) == before; ++attempt) {
    for (int i = 0; i < 4; ++i) ClickAt(down);
    WaitForProgramIdle(session.vistrel, 5000);
    WaitForSettledScreen(ClientOnScreen(palette));
  }
  session.Shot("effect-controls-scrolled.png");
  const std::vector<LONG> after = BandTops(palette);
  ASSERT_GE(before.size(), 2u);
  ASSERT_FALSE(after.empty());
  EXPECT_NE(after, before) << "the rows did not move";
  // The second effect's band is the first shown once the rows moved up past the first's.
  EXPECT_LT(after[0], before[1]) << "the rows did not move up";
  EXPECT_GT(after[0], before[0]);
  EXPECT_EQ(QuitAnsweringNo(session.vistrel, session.frame, 1), 0u);
}

}  // namespace

int main(int argc, char** argv) { return RunTestsOnOwnDesktop(kDesktop, kDesktopSize, argc, argv); }
