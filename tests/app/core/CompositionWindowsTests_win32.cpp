// A composition's windows under Wine with real input. Windows > Effects Controls: a project
// whose red layer (a blue square in its middle) carries a framework effect (Wide Soften) and
// single plug-ins (Mosaic, Levels); the layer selected by a click on its timeline row, the
// palette shows every effect under its title band with rows for its parameters, Levels' histogram
// drawn by the plug-in (effect-controls.png). Mosaic's "Horizontal Blocks" slider dragged by the
// mouse changes the composition's picture, the linked "Vertical Blocks" row shows the same
// number, and the saved project holds the dragged value (effect-controls-dragged.png). The
// timeline: a stopwatch clicked keys the current value, and the time marker dragged past the
// composition's end stops at its last frame (timeline-*.png). The composition window maximized
// and restored shows its picture and bottom bar (window-*.png). The tests run on a 1024 x 768
// Wine desktop of their own.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "anim/Keyframe.h"
#include "anim/ParameterValue.h"
#include "app/core/AppClasses.h"
#include "app/core/StartupServices.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "clip/RawFrameImporter.h"
#include "comp/ClipLayerSource.h"
#include "comp/CompGraph.h"
#include "comp/CompNodes.h"
#include "comp/NodeGraph.h"
#include "effects/CompEffectNode.h"
#include "effects/EffectModule.h"
#include "effects/EffectNodeKinds.h"
#include "effects/EffectParamRows.h"
#include "effects/PlugInFiles_win32.h"
#include "graphics/ImageMemoryBudget.h"
#include "platform/toolbox/Files.h"
#include "tests/app/core/EffectsLender_win32.h"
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

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kBin = VISTREL_BIN_FOLDER;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
constexpr char kDesktop[] = "VistrelEffectControls";
constexpr char kDesktopSize[] = "1024x768";
const char* const kPlugIns[] = {"Widesoften", "mosaic", "levels"};

std::string WorkFolder() { return FullPath(kShotFolder + "/effect-controls"); }

class QuietFiles : public Win32PlugInFiles {
 public:
  bool HasSplashCaption() override { return true; }
  void SetSplashCaption(const std::string&) override {}
  void ForgetSplash() override {}
  bool IsShiftKeyDown() override { return false; }
  void OfferToBrushPresets(const std::string&) override {}
};

void MakeWorkFolder() {
  const std::string folder = WorkFolder(), plugIns = folder + "\\Plug-ins";
  CreateDirectoryA(folder.c_str(), nullptr);
  CreateDirectoryA(plugIns.c_str(), nullptr);
  DeleteFileA((folder + "\\Vistrel Prefs").c_str());
  EXPECT_TRUE(CopyProgramFile(kBuiltProgram, folder + "\\Vistrel.exe"));
  for (const char* p : kPlugIns)
    EXPECT_TRUE(CopyFileA((kBin + "/Plug-ins/" + p + ".aex").c_str(),
                          (plugIns + "\\" + p + ".aex").c_str(), FALSE))
        << p;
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

// An 80 x 60 red layer with a blue square in its middle, in the middle of a 200 x 150
// composition of 30 frames; with `effects` Wide Soften, Mosaic and Levels (which draws its
// histogram row itself) on it. The layer's clip has `frames` frames.
bool WriteProject(const std::string& name, bool effects = true, SInt32 frames = 1) {
  SetGWorldBudgetForTesting(64u << 20);
  const std::string folder = WorkFolder();
  RawFootageHeader header;
  header.width = 80;
  header.height = 60;
  header.frameCount = UInt32(frames);
  std::vector<UInt8> frame(size_t(80) * 60 * 4);
  for (size_t i = 0; i < frame.size(); i += 4) {
    const size_t x = i / 4 % 80, y = i / 4 / 80;
    const bool blue = x >= 30 && x < 50 && y >= 20 && y < 40;
    frame[i + (blue ? 0 : 2)] = frame[i + 3] = 255;
  }
  if (!WriteRawFootage(folder + "\\red.vraw", header,
                       std::vector<std::vector<UInt8>>(size_t(frames), frame)))
    return false;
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
  clip->SetFrameRange(ClipFrameRange{false, 1, frames});
  clip->GetInOutRange() = ClipFrameRange{false, 1, frames};
  clip->GetLoadRange() = ClipFrameRange{false, 1, frames};
  project->AddClip(ClipRef(clip));
  auto* composition = new CorvaxCompGraph();
  composition->SetName("Composite 1");
  composition->SetBounds(Rect{0, 0, 150, 200});
  NodeGraph& graph = composition->GetNodeGraph();
  ClipLayerSource source(*clip);
  CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&source));
  SetLayerPosition(layer, 100, 75, graph.GetCurrentTime());
  bool bound = true;
  std::vector<std::unique_ptr<CompEffectNode>> made;
  if (effects) {
    made.push_back(MakeEffect("Widesoften", "GMBX Quick Soften", "Wide Soften"));
    made.push_back(MakeEffect("mosaic", "Mosaic", "Mosaic"));
    made.push_back(MakeEffect("levels", "Levels", "Levels"));
  }
  for (auto& effect : made) {
    if (!effect) {
      bound = false;
      continue;
    }
    layer.InsertEffect(std::move(effect));
  }
  project->AddComposition(composition);
  FSMakeFSSpecFromPath((folder + "\\" + name).c_str(), &saved);
  doc->SetFileSpec(saved);
  doc->DoSave();
  delete doc;
  return bound && GetFileAttributesA((folder + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Which pixels of a row's value text differ from the row's background (its left end).
std::vector<bool> ValueInk(LONG left, LONG rowTop) {
  const RECT area{left + EffectParamRow::kControlLeft, rowTop + 2,
                  left + EffectParamRow::kTrackLeft - 4, rowTop + EffectParamRow::kHeight - 2};
  const std::vector<uint32_t> pixels = ReadScreenPixels(area);
  const uint32_t background =
      ReadScreenPixels(RECT{left + 2, rowTop + 9, left + 3, rowTop + 10})[0];
  std::vector<bool> ink;
  for (uint32_t p : pixels) ink.push_back(p != background);
  return ink;
}

void Shot(HWND frame, const std::string& name) {
  RECT r;
  GetWindowRect(frame, &r);
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  WaitForSettledScreen(r);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/" + name, r)) << name;
}

// Mosaic's rows after its title band: Channels, Link Vertical, Horizontal Blocks, Vertical Blocks.
constexpr int kHorizontalRow = 3, kVerticalRow = 4;
constexpr PF_ParamIndex kHorizontalBlocks = 3, kVerticalBlocks = 4;
// The layer's rows, opened: its groups Mattes, Effects and Properties, then its anchor point,
// position, scale, rotation and opacity.
constexpr int kOpacityRow = 9;

// The program on a project of the work folder, its composition window and timeline open.
struct Session {
  Process vistrel;
  HWND frame = nullptr, client = nullptr, comp = nullptr, timeline = nullptr;
  // The timeline's names column, asked of the window once its time column shows.
  int namesWidth = CLayerTimelineTable::kOutlineWidth;

  void Start(const std::string& name) {
    const std::string folder = WorkFolder();
    StartProgram(vistrel, folder + "\\Vistrel.exe", "\"" + name + "\"", folder.c_str());
    ASSERT_TRUE(vistrel.ok);
    frame = WaitForFrame();
    ASSERT_NE(frame, nullptr);
    client = FindChildOfClass(frame, "MDICLIENT");
    ASSERT_NE(client, nullptr);
    HWND bin = WaitFor([&] { return FindChildTitled(client, name); }, 20000);
    ASSERT_NE(bin, nullptr) << "no project window";
    comp = FindChildTitled(client, "Composite 1");
    if (comp == nullptr) {
      RECT r;
      GetWindowRect(bin, &r);
      Click(r.left + 60, r.top + 10);
      Chord({VK_MENU, 'W'});
      WaitFor([] { return FrontPopup(); }, 3000);  // the Windows menu open
      Chord({'C'});
      comp = WaitFor([&] { return FindChildTitled(client, "Composite 1"); }, 10000);
    }
    ASSERT_NE(comp, nullptr) << "Windows > Composite opened no composition window";
    timeline = FindChildTitled(client, "Timeline: Composite 1");
    if (timeline == nullptr) {
      PostMessageA(frame, WM_COMMAND, MAKEWPARAM(1261, 0), 0);  // Windows > Timeline
      timeline = WaitFor([&] { return FindChildTitled(client, "Timeline: Composite 1"); }, 10000);
    }
    ASSERT_NE(timeline, nullptr) << "no timeline";
    WaitForProgramIdle(vistrel, 10000);
    ASSERT_TRUE(ExpandTimeline(timeline)) << "Expand/Contract View showed no time column";
    namesWidth = TimelineNamesWidth(timeline);
  }
  // A point of a timeline row (1 the top), `x` from the window's left.
  POINT Row(int x, int row) const {
    return ScreenPointOf(timeline, POINT{x, TimelineRowMiddle(timeline, row)});
  }
  void Activate(HWND window) const {
    SendMessageA(client, WM_MDIACTIVATE, WPARAM(window), 0);
    WaitForWindowToTake(window);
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
  RegisterAppClasses();
  RegisterRawFrameImporter();
  QuietFiles files;
  if (CountEffectPlugins() == 0) ScanEffectPlugins(&files, WorkFolder() + "\\");
  LCommander& lender = EffectsLender([](const std::string& path, const std::string& entryName,
                                        PF_EffectEntry& entry, std::string& why) {
    const size_t leaf = path.find_last_of("\\/");
    return LoadEffectModule(kBin + "/Plug-ins/" + path.substr(leaf + 1), entryName, entry, why);
  });
  FSSpec spec{};
  FSMakeFSSpecFromPath((WorkFolder() + "\\" + name).c_str(), &spec);
  gSaved.reset();
  try {
    gSaved.reset(ProjectDoc::OpenFile(spec, &lender));
  } catch (const LException& e) {
    ADD_FAILURE() << name << ": " << e.what();
    return nullptr;
  }
  CorvaxCompGraph* composition = gSaved->GetProject()->GetFirstComposition();
  if (composition == nullptr || composition->GetNodeGraph().GetLayerCount() != 1) return nullptr;
  return &composition->GetNodeGraph().GetLayer(0);
}

// A saved parameter of the saved layer's Mosaic (its second effect), INT32_MIN when none.
SInt32 SavedMosaicValue(const std::string& name, PF_ParamIndex index) {
  CompLayer* layer = SavedLayer(name);
  if (layer == nullptr || layer->GetEffectCount() != 3) return INT32_MIN;
  auto* mosaic = dynamic_cast<CompEffectNode*>(&layer->GetEffect(1));
  KeyframedParameter* p = mosaic ? mosaic->GetEffectParameter(index) : nullptr;
  if (p == nullptr) return INT32_MIN;
  const auto* value = dynamic_cast<const LongParameterValue*>(&p->GetValueAt(Time()));
  return value ? value->GetValue() : INT32_MIN;
}

TEST(EffectControls, ALayersEffectsShowTheirRowsAndADraggedSliderRendersAndIsSaved) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  ASSERT_TRUE(WriteProject("controls.cpj"));
  Session session;
  session.Start("controls.cpj");
  if (HasFatalFailure()) return;
  Process& vistrel = session.vistrel;
  const HWND frame = session.frame, client = session.client, comp = session.comp,
             timeline = session.timeline;

  // The layer selected by a click on its row's name, then Windows > Effects Controls.
  SendMessageA(client, WM_MDIACTIVATE, WPARAM(timeline), 0);
  WaitForWindowToTake(timeline);
  const POINT layerRow =
      ScreenPointOf(timeline, POINT{CLayerItem::kNameInset + 10, TimelineRowMiddle(timeline, 1)});
  ClickAt(layerRow);
  WaitForProgramIdle(vistrel, 5000);
  HWND palette = FindProgramWindow(vistrel, frame, "Wide Soften");
  for (int attempt = 0; attempt < 3 && palette == nullptr; ++attempt) {
    if (attempt > 0) ClickAt(layerRow);  // a loaded machine may have lost the click
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(1264, 0), 0);  // Windows > Effects Controls
    palette = WaitFor([&] { return FindProgramWindow(vistrel, frame, "Wide Soften"); }, 5000);
  }
  Shot(frame, "effect-controls.png");
  ASSERT_NE(palette, nullptr) << "no effect controls for the selected layer";
  EXPECT_EQ(WindowText(palette), "Wide Soften") << "named as the layer's first effect";
  WaitForSettledScreen(ClientOnScreen(palette));
  std::vector<LONG> bands = BandTops(palette);
  ASSERT_EQ(bands.size(), 3u) << "a title band per effect";
  const RECT area = ClientOnScreen(palette);
  const LONG left = area.left;
  const LONG rowWidth = area.right - area.left;
  const auto rowTop = [&](int row) { return bands[1] + row * EffectParamRow::kHeight; };
  EXPECT_GT(bands[1] - bands[0], 3 * EffectParamRow::kHeight) << "Wide Soften shows no rows";
  // Levels' rows: Channels, then its histogram drawn by the plug-in, taller than a row.
  const std::vector<uint32_t> histogram =
      ReadScreenPixels(RECT{left + 40, bands[2] + 2 * EffectParamRow::kHeight, left + 240,
                            bands[2] + 4 * EffectParamRow::kHeight});
  EXPECT_GT(std::count(histogram.begin(), histogram.end(), 0u), 50) << "no histogram drawn";

  // Linked at the start: the Vertical row shows the Horizontal's number.
  EXPECT_EQ(ValueInk(left, rowTop(kVerticalRow)), ValueInk(left, rowTop(kHorizontalRow)));
  const RECT picture = ClientOnScreen(comp);
  WaitForSettledScreen(picture);
  const std::vector<unsigned> before = ScreenAreaPixels(picture);
  const std::vector<bool> inkBefore = ValueInk(left, rowTop(kHorizontalRow));

  // Horizontal Blocks (a slider from 1 to 200, at 15) dragged from its thumb to the middle of
  // its track.
  const LONG trackLeft = left + EffectParamRow::kTrackLeft;
  const LONG trackRight = left + rowWidth - EffectParamRow::kTrackInset;
  const LONG v = rowTop(kHorizontalRow) + EffectParamRow::kHeight / 2;
  const LONG thumb = trackLeft + (trackRight - trackLeft) * 14 / 199;
  const LONG middle = (trackLeft + trackRight) / 2;
  DragAt(POINT{thumb, v}, POINT{middle, v});
  WaitForProgramIdle(vistrel, 5000);
  EXPECT_TRUE(WaitForScreenChange(picture, before, 10000)) << "the drag changed no picture";
  WaitForSettledScreen(picture);
  Shot(frame, "effect-controls-dragged.png");
  EXPECT_NE(ValueInk(left, rowTop(kHorizontalRow)), inkBefore) << "the number shown stayed";
  EXPECT_EQ(ValueInk(left, rowTop(kVerticalRow)), ValueInk(left, rowTop(kHorizontalRow)))
      << "the linked Vertical Blocks does not show the Horizontal's number";
  EXPECT_EQ(FindVisibleWindowOf(vistrel, "#32770"), nullptr);

  // Saved: the dragged number, where the middle of the track stands for (1 + 200) / 2.
  session.SaveAndQuit("controls.cpj");
  if (HasFatalFailure()) return;
  const SInt32 horizontal = SavedMosaicValue("controls.cpj", kHorizontalBlocks);
  EXPECT_NEAR(horizontal, 100, 4) << "the dragged Horizontal Blocks";
  EXPECT_EQ(SavedMosaicValue("controls.cpj", kVerticalBlocks), 15)
      << "the linked Vertical Blocks keeps its own value for when the link is off";
}

// The screen box of a colour in a window's client area; empty when none shows.
RECT BoxIn(HWND window, uint32_t colour) {
  const RECT area = ClientOnScreen(window);
  const std::vector<uint32_t> pixels = ReadScreenPixels(area);
  const int width = area.right - area.left, height = area.bottom - area.top;
  RECT found{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (pixels[size_t(y) * size_t(width) + size_t(x)] != colour) continue;
      found.left = std::min<LONG>(found.left, area.left + x);
      found.top = std::min<LONG>(found.top, area.top + y);
      found.right = std::max<LONG>(found.right, area.left + x + 1);
      found.bottom = std::max<LONG>(found.bottom, area.top + y + 1);
    }
  return found.left > found.right ? RECT{0, 0, 0, 0} : found;
}

// How many pixels of the timeline's ruler show a colour.
size_t RulerPixels(HWND timeline, COLORREF colour) {
  RECT ruler = ClientOnScreen(timeline);
  ruler.bottom = ruler.top + TimelineWindow::kRulerHeight;
  const uint32_t want =
      uint32_t(GetRValue(colour)) << 16 | uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
  const std::vector<uint32_t> pixels = ReadScreenPixels(ruler);
  return size_t(std::count(pixels.begin(), pixels.end(), want));
}

// The 30-frame composition's layer: Opacity's stopwatch clicked at frame 1 keys the value there;
// the time marker dragged far past the composition's end stops at its last frame, which the ruler
// marks (timeline-end.png); 50 typed into the row there keys it again. Saved, Opacity has keys at
// frames 1 and 30, 100% and 50%, and a frame between them lies between.
TEST(Timeline, TheStopwatchKeysTheCurrentValueAndTheMarkerStopsAtTheCompositionsEnd) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  ASSERT_TRUE(WriteProject("timeline.cpj", false, 30));
  Session session;
  session.Start("timeline.cpj");
  if (HasFatalFailure()) return;
  session.Activate(session.timeline);
  // The layer's row opened by its triangle: its groups, then the properties.
  const RECT rows = ClientOnScreen(session.timeline);
  const std::vector<uint32_t> closed = ReadScreenPixels(rows);
  for (int attempt = 0; attempt < 3 && ReadScreenPixels(rows) == closed; ++attempt) {
    ClickAt(session.Row(6, 1));
    WaitForProgramIdle(session.vistrel, 5000);
  }
  Shot(session.frame, "timeline-rows.png");
  EXPECT_GT(RulerPixels(session.timeline, TimelineWindow::kEndMarkColor), 20u)
      << "the ruler marks no end";
  const POINT stopwatch =
      ScreenPointOf(session.timeline, TimelineStopwatchAt(session.timeline, kOpacityRow));
  const std::vector<uint32_t> before = ReadScreenPixels(rows);
  ClickAt(stopwatch);
  WaitForProgramIdle(session.vistrel, 5000);
  EXPECT_NE(ReadScreenPixels(rows), before) << "the stopwatch showed nothing";
  // The ruler's thumb at frame 1 dragged to the screen's right edge, far past frame 30.
  const POINT thumb = ScreenPointOf(
      session.timeline, POINT{session.namesWidth + CLayerTimelineTable::kNavigatorWidth + 5,
                              TimelineWindow::kRulerHeight / 2});
  DragAt(thumb, POINT{GetSystemMetrics(SM_CXSCREEN) - 2, thumb.y});
  WaitForProgramIdle(session.vistrel, 5000);
  Shot(session.frame, "timeline-end.png");
  // A click on the opacity's field gives it the keys.
  const POINT opacityField =
      ScreenPointOf(session.timeline,
                    TimelineFieldMiddle(session.timeline, kOpacityRow, kFixedSliderControl, true));
  Click(opacityField.x, opacityField.y);
  TypeText("50");
  Chord({VK_RETURN});
  WaitForProgramIdle(session.vistrel, 5000);
  Shot(session.frame, "timeline-keyed.png");
  session.SaveAndQuit("timeline.cpj");
  if (HasFatalFailure()) return;

  CompLayer* layer = SavedLayer("timeline.cpj");
  ASSERT_NE(layer, nullptr);
  KeyframedParameter& opacity = layer->GetCombineNode().GetOpacityParameter();
  const NodeGraph& graph = gSaved->GetProject()->GetFirstComposition()->GetNodeGraph();
  std::vector<SInt32> frames;
  for (const Keyframe* key : opacity.GetKeyframes())
    frames.push_back(graph.TimeToFrame(key->GetTime()));
  EXPECT_EQ(frames, (std::vector<SInt32>{1, 30})) << "keys at the stopwatch's and the end's frame";
  const auto value = [&](SInt32 frame) {
    return opacity.GetValueAt(graph.FrameToTime(frame)).GetDimension(0);
  };
  EXPECT_DOUBLE_EQ(value(1), 1.0);
  EXPECT_DOUBLE_EQ(value(30), 0.5);
  EXPECT_GT(value(15), 0.5);
  EXPECT_LT(value(15), 1.0);
}

// The composition window maximized by a double click on its title shows the composition, not
// grey (window-maximized.png); restored from the frame's menu bar it shows the same picture and
// bottom bar as before, without a frame step (window-restored.png).
TEST(CompositionWindow, MaximizedAndRestoredItShowsItsPictureAndItsButtons) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  ASSERT_TRUE(WriteProject("window.cpj", false, 2));
  Session session;
  session.Start("window.cpj");
  if (HasFatalFailure()) return;
  session.Activate(session.comp);
  const HWND comp = session.comp;
  WaitUntil([&] { return BoxIn(comp, 0xFF0000u).right - BoxIn(comp, 0xFF0000u).left == 80; });
  WaitForSettledScreen(ClientOnScreen(comp));
  const RECT area = ClientOnScreen(comp);
  const std::vector<uint32_t> normal = ReadScreenPixels(area);
  ASSERT_EQ(BoxIn(comp, 0xFF0000u).right - BoxIn(comp, 0xFF0000u).left, 80) << "no layer shown";

  RECT r;
  GetWindowRect(comp, &r);
  for (int attempt = 0; attempt < 3 && !IsZoomed(comp); ++attempt) {
    DoubleClick((r.left + r.right) / 2, r.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2);
    WaitUntil([&] { return IsZoomed(comp) != FALSE; }, 3000);
  }
  ASSERT_TRUE(IsZoomed(comp)) << "the double click did not maximize the window";
  WaitForProgramIdle(session.vistrel, 5000);
  WaitForSettledScreen(ClientOnScreen(comp));
  Shot(session.frame, "window-maximized.png");
  const RECT big = ClientOnScreen(comp);
  const std::vector<uint32_t> zoomed = ReadScreenPixels(big);
  const RECT red = BoxIn(comp, 0xFF0000u);
  EXPECT_EQ(red.right - red.left, 80) << "the maximized window shows no layer";
  // The frame's client grey shows nowhere in the window.
  EXPECT_LT(std::count(zoomed.begin(), zoomed.end(), 0x808080u), 200)
      << "the maximized window shows grey";

  // Restored by the button at the menu bar's right end (the document's, while it is maximized).
  // The three buttons (minimize, restore, close) sit at the bar's right end, a menu bar high.
  HMENU bar = GetMenu(session.frame);
  RECT restore{};
  POINT button{};
  if (GetMenuItemRect(session.frame, bar, UINT(GetMenuItemCount(bar) - 2), &restore)) {
    button = POINT{(restore.left + restore.right) / 2, (restore.top + restore.bottom) / 2};
  } else {
    // Wine's: 15 pixels apart, the close button's middle 9 pixels in from the right.
    const RECT frameArea = ClientOnScreen(session.frame);
    button = POINT{frameArea.right - 24, frameArea.top - GetSystemMetrics(SM_CYMENU) / 2 - 1};
  }
  for (int attempt = 0; attempt < 3 && IsZoomed(comp); ++attempt) {
    ClickAt(button);
    WaitUntil([&] { return !IsZoomed(comp); }, 3000);
  }
  ASSERT_FALSE(IsZoomed(comp)) << "the window was not restored";
  WaitForProgramIdle(session.vistrel, 5000);
  WaitForSettledScreen(ClientOnScreen(comp));
  Shot(session.frame, "window-restored.png");
  const RECT again = ClientOnScreen(comp);
  EXPECT_EQ(again.right - again.left, area.right - area.left);
  EXPECT_EQ(again.bottom - again.top, area.bottom - area.top);
  const std::vector<uint32_t> restored = ReadScreenPixels(again);
  size_t differing = 0;
  for (size_t i = 0; i < restored.size() && i < normal.size(); ++i)
    differing += restored[i] != normal[i];
  EXPECT_EQ(differing, 0u) << "the restored window shows another picture or bottom bar";
  EXPECT_EQ(QuitAnsweringNo(session.vistrel, session.frame, 2), 0u);
}

}  // namespace

int main(int argc, char** argv) { return RunTestsOnOwnDesktop(kDesktop, kDesktopSize, argc, argv); }
