// The timeline of the real program under Wine, on a desktop of its own: a project whose
// composition holds two layers of a clip (built and saved here with the program's own classes)
// reopens its timeline, which is driven with the real mouse and keys: a layer's time bar dragged
// in time, its out handle dragged left so that the composition no longer shows it past its new
// out point and Ctrl+Z brings it back (build/timeline-trim.png), a key added at the current time,
// copied and pasted onto the other layer and dragged there, and every step undone with Undo Step,
// then a value typed and undone, Shift+Tab and Tab between value fields (build/timeline-tab.png),
// and a layer copied with its keyframe text on the system clipboard; the layer rows show their
// clip's first frame (build/timeline-thumbnail.png). The window's pixels show each state;
// build/timeline.png is the window after the paste and the key's drag; a key Shift-pressed on the
// other layer then drags both keys (build/timeline-more.png) and a double click on it opens its
// value dialog. A second project of two
// solid clips has its top layer set to Multiply from the layer row's popup and its opacity typed,
// and the composition window's pixels are checked against the same recipe rendered here
// (build/layermode.png); the same project's layers take their modes from the Layer menu and from a
// layer row's context menu, and its front layer's typed anchor point moves its picture
// (build/anchorrow.png); its front layer's eye hides it until Ctrl+Z, and an Alt-click on an eye
// hides both, as does one press dragged over both eyes (build/timeline-switches.png). The right
// button on a key, on a parameter's row, on a layer row and below the rows opens each place's own
// menu, whose commands are run and undone (build/tlcontext-*.png). The same project's front layer
// takes a track matte from its context menu and its matte row's popups, and its row dragged under
// the back layer reorders them (build/timeline-matte.png, build/timeline-reorder.png). The stripes'
// Blur is reset from its row's button, a clip dragged from the project window becomes a layer above
// the rows, and Blur's and a track matte's rows are dragged onto its row; a layer's rotospline
// matte row switches the matte and its motion blur (build/timeline-*drop.png,
// build/timeline-roto.png). Numbers from the Effects menu, then Repeat Numbers, keep their settings
// through a save and a reopen (build/effect*.png). Difference Matte's layer row chooses the back
// layer, which its Reference view then shows, and Undo Step takes the choice back
// (build/layerparam.png).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/core/AppClasses.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "clip/RawFrameImporter.h"
#include "comp/CompGraph.h"
#include "comp/LayerStream.h"
#include "effects/CompEffectNode.h"
#include "effects/EffectParamRows.h"
#include "graphics/GraphicPort.h"
#include "graphics/ImageMemoryBudget.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Files.h"
#include "plugins/frame/EffectFrame.h"
#include "roto/CurveClass.h"
#include "tests/app/binwindow/BinRowDrag_win32.h"
#include "tests/app/core/DialogFields_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/app/core/ScreenCapture_win32.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/timeline/TimelineExpand_win32.h"
#include "tests/ui/ScreenPng_win32.h"
#include "timeline/TimelineWindow_win32.h"
#include "track/ClipTrackers.h"
#include "track/MultiTrackers.h"
#include "track/Tracker.h"

namespace {

// Effect worlds lie over ports: image memory for the recipes' effects, as the program's start-up
// gives.
[[maybe_unused]] const bool kImageMemory = (SetGWorldBudgetForTesting(64u << 20), true);

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;  // the build folder's parent: build/
constexpr char kDesktopName[] = "VistrelTimeline";
constexpr char kDesktopSize[] = "1280x1024";
constexpr int kRow = CLayerTimelineTable::kRowHeight;
// The names column's width, asked of the window once its time column shows (a new timeline's
// first size gives it the window's width less the navigator's), and the navigator's middle.
int gOutline = CLayerTimelineTable::kOutlineWidth;
int NavigatorMiddle() { return gOutline + CLayerTimelineTable::kNavigatorWidth / 2; }
// A place in the time column or on the strip's switches as it lies with the names column at its
// first width, where the window has it now (both keep their place from the names' right edge).
int Shifted(int x) { return x + gOutline - CLayerTimelineTable::kOutlineWidth; }

std::string WorkFolder() { return FullPath(ShardFolder(kShotFolder + "/timeline")); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }
std::string ProjectPath() { return WorkFolder() + "\\projects\\timeline.cpj"; }

// A project of one 60-frame clip and a composition of two layers of it: "Plate" from the first
// frame, "Overlay" over it from the 21st. Saved with its composition's window open; with
// `secondComp`, also "Comp 2" of one layer of the clip, "Single", its window open too; with
// `tracker`, the clip has a tracker whose point is (10 + f, 20) at frame f.
bool WriteProject(std::string* why, bool secondComp = false, bool tracker = false) {
  const std::string folder = WorkFolder() + "\\projects";
  CreateDirectoryA(WorkFolder().c_str(), nullptr);
  CreateDirectoryA(folder.c_str(), nullptr);
  RawFootageHeader header;
  header.width = 64;
  header.height = 48;
  header.frameCount = 60;
  header.timeScale = 30000;
  std::vector<std::vector<UInt8>> pixels;
  for (int f = 0; f < 60; ++f) pixels.push_back(std::vector<UInt8>(64 * 48 * 4, UInt8(f * 4)));
  // The first frame, the layer rows' pictures: its left half white, its right half black.
  for (int y = 0; y < 48; ++y) std::fill_n(pixels[0].begin() + y * 64 * 4, 32 * 4, UInt8(255));
  const std::string footage = folder + "\\plate.raw";
  if (!WriteRawFootage(footage, header, pixels)) return *why = "footage", false;

  *why = "ports";
  InitPortSystem();
  *why = "classes";
  RegisterAppClasses();
  RegisterRawFrameImporter();
  *why = "spec";
  FSSpec spec;
  if (FSMakeFSSpecFromPath(footage.c_str(), &spec) != noErr) return *why = "footage spec", false;
  // The project first: it issues the ids.
  auto* doc = new ProjectDoc(nullptr, "timeline.cpj");
  auto* clip = new Clip();
  clip->SetName("plate.raw");
  clip->SetFootage(spec, kRawFootageType);
  clip->SetFullRect(Rect{0, 0, 48, 64});
  clip->SetFrameRange(ClipFrameRange{false, 1, 60});
  clip->GetInOutRange() = ClipFrameRange{false, 1, 60};
  clip->SetFrameRate(30.0);
  *why = "clip";
  doc->GetProject()->AddClip(ClipRef(clip));
  if (tracker) {
    Tracker& t = GetClipTrackers(*clip).NewTracker(10, 20);
    for (SInt32 f = 1; f <= 60; ++f) t.SetPointAndScore(f, float(10 + f), 20.0f, 1.0f);
    t.SetHasTrackedData(true);
  }
  *why = "composition";
  auto* comp = new CorvaxCompGraph();
  comp->SetName("Comp 1");
  comp->SetBounds(Rect{0, 0, 48, 64});
  comp->SetDuration(100);  // past the overlay's last frame (80): the ruler's frames are these
  doc->GetProject()->AddComposition(comp);
  ClipFrameSource* source = doc->GetProject()->GetClipSources().FindClip(clip->GetObjectID());
  if (source == nullptr) return *why = "clip source", false;
  NodeGraph& graph = comp->GetNodeGraph();
  graph.AddLayer(std::make_unique<CompLayer>(source)).SetName("Plate");
  CompLayer& overlay = graph.AddLayer(std::make_unique<CompLayer>(source));
  overlay.SetName("Overlay");
  overlay.GetInputNode().SetSourceOffset(graph.FrameToTime(21));
  if (secondComp) {
    auto* second = new CorvaxCompGraph();
    second->SetName("Comp 2");
    second->SetBounds(Rect{0, 0, 48, 64});
    second->SetDuration(100);
    doc->GetProject()->AddComposition(second);
    second->GetNodeGraph().AddLayer(std::make_unique<CompLayer>(source)).SetName("Single");
  }
  *why = "save";
  // Saved with every composition's window open.
  ProjectDocHooks hooks;
  hooks.compositionIsOpen = [](const CorvaxCompGraph&) { return true; };
  ServiceSet lent;
  lent.Lend(&hooks);
  doc->LendServices(&lent);
  FSSpec project;
  FSMakeFSSpecFromPath(ProjectPath().c_str(), &project);
  doc->SetFileSpec(project);
  doc->DoSave();
  delete doc;
  return true;
}

// The layer-mode project: two opaque 160 x 120 single-frame clips of one colour each filling a
// composition of their size, "Back" and "Front" over it.
constexpr int kModeWidth = 160, kModeHeight = 120;
constexpr UInt8 kBack[3] = {200, 120, 40}, kFront[3] = {100, 200, 150};  // R, G, B
constexpr Fixed kSeventyPercent = 45875;                                 // trunc(0.7 x 65536)

void SolidBack(SInt32, SInt32, SInt32, UInt8* p) {
  const UInt8 bgra[4] = {kBack[2], kBack[1], kBack[0], 255};
  std::memcpy(p, bgra, 4);
}

void SolidFront(SInt32, SInt32, SInt32, UInt8* p) {
  const UInt8 bgra[4] = {kFront[2], kFront[1], kFront[0], 255};
  std::memcpy(p, bgra, 4);
}

// A recipe rendered by the engine here: the front layer in a mode at an opacity over the back
// in its own mode; by default the front in Multiply at 70 % over the back.
bool RenderModeRecipe(UInt8 expected[4], CompositeOp frontMode = kCompositeOpMultiply,
                      Fixed frontOpacity = kSeventyPercent,
                      CompositeOp backMode = kCompositeOpNormal) {
  comptest::CountingIDs ids;
  comptest::PatternClip back{{9, 1}, kModeWidth, kModeHeight, SolidBack, 1};
  comptest::PatternClip front{{9, 2}, kModeWidth, kModeHeight, SolidFront, 1};
  comptest::IdGraph graph{ids};
  graph.SetCompRect({0, 0, kModeHeight, kModeWidth});
  graph.AddLayer(std::make_unique<CompLayer>(&back)).GetCombineNode().SetTransferMode(backMode);
  CombineNode& combine = graph.AddLayer(std::make_unique<CompLayer>(&front)).GetCombineNode();
  combine.SetTransferMode(frontMode);
  combine.GetOpacityParameter().SetValue(FixedParameterValue(frontOpacity), graph.GetCurrentTime());
  CompFramePtr rendered = graph.GetFrame(graph.GetCurrentTime());
  if (!rendered || rendered->Width() != kModeWidth) return false;
  std::memcpy(expected, rendered->Pixel(kModeWidth / 2, kModeHeight / 2), 4);
  return true;
}

// The layer-mode project's frame as the engine renders it with a track matte on the front layer
// cut by the back layer's channel (the matte's default, alpha, when 0), the front on top or
// moved under the back; the middle pixel, B, G, R, A.
bool RenderMatteRecipe(UInt8 expected[4], SInt32 channel, bool frontOnTop = true) {
  comptest::CountingIDs ids;
  comptest::PatternClip back{{9, 1}, kModeWidth, kModeHeight, SolidBack, 1};
  comptest::PatternClip front{{9, 2}, kModeWidth, kModeHeight, SolidFront, 1};
  comptest::IdGraph graph{ids};
  graph.SetCompRect({0, 0, kModeHeight, kModeWidth});
  CompLayer& backLayer = graph.AddLayer(std::make_unique<CompLayer>(&back));
  CompLayer& frontLayer = graph.AddLayer(std::make_unique<CompLayer>(&front));
  frontLayer.AddMatte();
  frontLayer.SetMatteLayer(&backLayer);
  if (channel != 0) frontLayer.GetMatteNode()->SetChannel(channel);
  if (!frontOnTop) graph.MoveLayer(frontLayer.GetObjectID(), 0);
  CompFramePtr rendered = graph.GetFrame(graph.GetCurrentTime());
  if (!rendered || rendered->Width() != kModeWidth) return false;
  std::memcpy(expected, rendered->Pixel(kModeWidth / 2, kModeHeight / 2), 4);
  return true;
}

// A project of single-frame 160 x 120 clips, each a layer of its name in "Comp 1" of their size,
// the first layer at the bottom; its file in the work folder's projects.
struct SolidLayer {
  const char* name;
  comptest::PatternClip::Pattern pattern;
  // Given the layer once it is in the composition, before the project is saved; may be null.
  void (*dress)(CompLayer& layer) = nullptr;
};

bool WriteLayersProject(const char* file, const std::vector<SolidLayer>& layers, std::string* why) {
  const std::string folder = WorkFolder() + "\\projects";
  CreateDirectoryA(WorkFolder().c_str(), nullptr);
  CreateDirectoryA(folder.c_str(), nullptr);
  InitPortSystem();
  RegisterAppClasses();
  RegisterRawFrameImporter();
  auto* doc = new ProjectDoc(nullptr, file);
  auto footageClip = [&](const SolidLayer& layer) -> Clip* {
    RawFootageHeader header;
    header.width = kModeWidth;
    header.height = kModeHeight;
    header.frameCount = 1;
    header.timeScale = 30000;
    std::vector<UInt8> frame(size_t(kModeWidth) * kModeHeight * 4);
    for (SInt32 y = 0; y < kModeHeight; ++y)
      for (SInt32 x = 0; x < kModeWidth; ++x)
        layer.pattern(0, x, y, &frame[(size_t(y) * kModeWidth + size_t(x)) * 4]);
    const std::string path = folder + "\\" + layer.name + ".raw";
    if (!WriteRawFootage(path, header, {frame})) return nullptr;
    FSSpec spec;
    if (FSMakeFSSpecFromPath(path.c_str(), &spec) != noErr) return nullptr;
    auto* clip = new Clip();
    clip->SetName(std::string(layer.name) + ".raw");
    clip->SetFootage(spec, kRawFootageType);
    clip->SetFullRect(Rect{0, 0, kModeHeight, kModeWidth});
    clip->SetFrameRange(ClipFrameRange{false, 1, 1});
    clip->GetInOutRange() = ClipFrameRange{false, 1, 1};
    clip->SetFrameRate(30.0);
    doc->GetProject()->AddClip(ClipRef(clip));
    return clip;
  };
  std::vector<Clip*> clips;
  for (const SolidLayer& layer : layers) {
    *why = std::string("clip ") + layer.name;
    clips.push_back(footageClip(layer));
    if (clips.back() == nullptr) return false;
  }
  *why = "composition";
  auto* comp = new CorvaxCompGraph();
  comp->SetName("Comp 1");
  comp->SetBounds(Rect{0, 0, kModeHeight, kModeWidth});
  comp->SetDuration(100);
  doc->GetProject()->AddComposition(comp);
  NodeGraph& graph = comp->GetNodeGraph();
  for (size_t i = 0; i < layers.size(); ++i) {
    ClipFrameSource* source = doc->GetProject()->GetClipSources().FindClip(clips[i]->GetObjectID());
    if (source == nullptr) return *why = "clip sources", false;
    CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(source));
    layer.SetName(layers[i].name);
    if (layers[i].dress != nullptr) layers[i].dress(layer);
  }

  *why = "save";
  // Saved with every composition's window open.
  ProjectDocHooks hooks;
  hooks.compositionIsOpen = [](const CorvaxCompGraph&) { return true; };
  ServiceSet lent;
  lent.Lend(&hooks);
  doc->LendServices(&lent);
  FSSpec project;
  FSMakeFSSpecFromPath((folder + "\\" + file).c_str(), &project);
  doc->SetFileSpec(project);
  doc->DoSave();
  delete doc;
  return true;
}

bool WriteModeProject(std::string* why) {
  return WriteLayersProject("layermode.cpj", {{"Back", SolidBack}, {"Front", SolidFront}}, why);
}

// The effect project: one layer of vertical stripes, the back colour left of the middle and the
// front colour right of it, whose edge a horizontal blur softens.
void Stripes(SInt32, SInt32 x, SInt32 y, UInt8* p) {
  (x < kModeWidth / 2 ? SolidBack : SolidFront)(0, x, y, p);
}

bool WriteStripesProject(std::string* why) {
  return WriteLayersProject("effect.cpj", {{"Stripes", Stripes}}, why);
}

// A closed rotospline around the stripes' right half (frame 0), so that the matte cuts their
// left half away.
void RightHalfCurve(CompLayer& layer) {
  auto* curve = new CurveClass();
  curve->SetSplineType(kSplineBezier);
  for (auto [x, y] : {std::pair{kModeWidth / 2.0f, 0.0f},
                      {float(kModeWidth), 0.0f},
                      {float(kModeWidth), float(kModeHeight)},
                      {kModeWidth / 2.0f, float(kModeHeight)}})
    curve->AddPoint(0, x, y);
  curve->SetClosed(true);
  layer.GetRotoMatteNode().GetMultiCurves().AddCurve(curve);
}

bool WriteRotoProject(std::string* why) {
  return WriteLayersProject("roto.cpj", {{"Stripes", Stripes, RightHalfCurve}}, why);
}

// The stripes cut by that curve as the engine renders them, or uncut with the matte off.
std::vector<UInt8> RenderRotoRecipe(bool cut) {
  comptest::CountingIDs ids;
  comptest::PatternClip stripes{{9, 4}, kModeWidth, kModeHeight, Stripes, 1};
  comptest::IdGraph graph{ids};
  graph.SetCompRect({0, 0, kModeHeight, kModeWidth});
  CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&stripes));
  RightHalfCurve(layer);
  layer.GetRotoMatteNode().SetEnabled(cut);
  CompFramePtr rendered = graph.GetFrame(graph.GetCurrentTime());
  if (!rendered || rendered->Width() != kModeWidth) return {};
  return rendered->mPixels;
}

// The stripes rendered by the engine with the Blur plug-in linked in: its Type of Blur item
// (1 Box, 2 Gaussian) and its horizontal radius in pixels, the vertical linked to it; switched
// off, the stripes as they are. The frame's pixels, B, G, R, A; empty when it made none.
std::vector<UInt8> RenderBlurRecipe(SInt32 type, Fixed radius, bool on = true) {
  comptest::CountingIDs ids;
  comptest::PatternClip stripes{{9, 3}, kModeWidth, kModeHeight, Stripes, 1};
  comptest::IdGraph graph{ids};
  graph.SetCompRect({0, 0, kModeHeight, kModeWidth});
  CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&stripes));
  auto made = std::make_unique<CompEffectNode>("Blur");
  CompEffectNode& blur = *made;
  blur.Bind(EffectMain);
  layer.InsertEffect(std::move(made));  // its parameters know their composition from here on
  const Time t = graph.GetCurrentTime();
  blur.GetEffectParameter(1)->SetValue(EnumeratedParameterValue(type), t);
  blur.GetEffectParameter(4)->SetValue(FixedParameterValue(radius), t);
  blur.SetEnabled(on);
  CompFramePtr rendered = graph.GetFrame(t);
  if (!rendered || rendered->Width() != kModeWidth) return {};
  return rendered->mPixels;
}

// The text bands of an open popup menu, top to bottom, in screen rows (separators, thin lines,
// are left out), each with whether ink lies in its left margin (a check mark).
struct MenuBand {
  int top = 0, bottom = 0;
  bool marked = false;
};

// The screen's pixels in a rectangle, row by row, as B, G, R, unused.
std::vector<UInt8> ScreenPixels(const RECT& r) {
  const ScreenCapture shot = CaptureScreenArea(r);
  std::vector<UInt8> out(shot.words.size() * 4);
  for (size_t i = 0; i < shot.words.size(); ++i)
    for (int k = 0; k < 4; ++k) out[i * 4 + k] = UInt8(shot.words[i] >> (8 * k));
  return out;
}

int MenuLeft(HWND popup) {
  RECT r;
  GetWindowRect(popup, &r);
  return r.left;
}

std::vector<MenuBand> MenuBands(HWND popup) {
  std::vector<MenuBand> bands;
  RECT r;
  if (popup == nullptr || !GetWindowRect(popup, &r)) return bands;
  const int width = r.right - r.left, height = r.bottom - r.top;
  const std::vector<UInt8> p = ScreenPixels(r);
  auto at = [&](int x, int y) { return &p[(size_t(y) * width + x) * 4]; };
  MenuBand band;
  bool inBand = false;
  for (int y = 3; y < height - 3; ++y) {
    const UInt8* back = at(width - 6, y);  // the row's own background (another when highlighted)
    int ink = 0;
    bool margin = false;
    for (int x = 3; x < width - 8; ++x) {
      const UInt8* q = at(x, y);
      if (std::abs(q[0] - back[0]) + std::abs(q[1] - back[1]) + std::abs(q[2] - back[2]) <= 150)
        continue;
      ++ink;
      if (x < 16) margin = true;
    }
    if (ink > 0) {
      if (!inBand) band = MenuBand{r.top + y, r.top + y, false};
      inBand = true;
      band.bottom = r.top + y;
      band.marked = band.marked || margin;
    } else if (inBand) {
      if (band.bottom - band.top >= 3) bands.push_back(band);
      inBand = false;
    }
  }
  return bands;
}

// The open popup menu that shows `count` items, or null.
HWND PopupWithItems(size_t count) {
  for (HWND w = GetTopWindow(nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
    char name[16] = {};
    if (IsWindowVisible(w) && GetClassNameA(w, name, sizeof name) &&
        std::strcmp(name, "#32768") == 0 && MenuBands(w).size() == count)
      return w;
  }
  return nullptr;
}

bool CopyProgram() {
  CreateDirectoryA(WorkFolder().c_str(), nullptr);
  DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
  return CopyProgramFile(kBuiltProgram, Program());
}

// A button event at a screen point, moved there in the same input: a button sent after a separate
// move may still land where the pointer was while the desktop is busy.
void ButtonAt(int x, int y, DWORD button) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = LONG((x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = LONG((y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | button;
  SendInput(1, &input, sizeof input);
}

void Press(int x, int y) {
  MoveMouse(x, y);
  Sleep(100);  // the pointer at rest before the press
  ButtonAt(x, y, MOUSEEVENTF_LEFTDOWN);
  Sleep(150);  // a hand's press, held
}

void DragTo(int x, int y) {
  ButtonAt(x, y, 0);
  Sleep(80);  // a hand's pace between two moves
}

// Until the program behind the window at a screen point has taken the input sent so far and the
// screen shows what it drew there.
void WaitForWindowAt(int x, int y) {
  if (HWND under = WindowFromPoint(POINT{x, y})) WaitForWindowToShow(under);
}

void Release(int x, int y) {
  ButtonAt(x, y, MOUSEEVENTF_LEFTUP);
  WaitForWindowAt(x, y);
}

// The menu a key opened (a menu bar's title, an item's letter), up and shown whole; null when
// none came.
HWND WaitForMenuToShow() {
  HWND menu = WaitFor([] { return FrontPopup(); }, 5000);
  if (menu != nullptr) WaitForWindowToShow(menu);
  return menu;
}

// A right click; the menu it opens, if any, is up and shown whole on return.
void RightClick(int x, int y) {
  MoveMouse(x, y);
  Sleep(100);  // the pointer at rest before the press
  ButtonAt(x, y, MOUSEEVENTF_RIGHTDOWN);
  Sleep(80);  // a hand's press, held
  ButtonAt(x, y, MOUSEEVENTF_RIGHTUP);
  WaitForWindowAt(x, y);
  if (HWND menu = FrontPopup()) {
    RECT r;
    GetWindowRect(menu, &r);
    WaitForSettledScreen(r);
  }
}

std::string Hex(COLORREF c) {
  char text[32];
  std::snprintf(text, sizeof text, "%d,%d,%d", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

class TimelineUnderWine : public ::testing::Test {
 protected:
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDOK, 0);
      if (mFrame) PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      if (HWND box = WaitForQuestion(mVistrel, 3000)) PostMessageA(box, WM_COMMAND, IDNO, 0);
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
    }
  }
  // Client point to screen.
  POINT Screen(int x, int y) const {
    POINT p{x, y};
    ClientToScreen(mTimeline, &p);
    return p;
  }
  // Rows have heights of their own: their places are read from the window.
  TimelineRowBand RowBand(int row) const { return TimelineRowAt(mTimeline, row); }
  int Middle(int row) const { return RowBand(row).Middle(); }
  // The row whose band holds client y, 0 for none.
  int RowAtY(int y) const {
    const std::vector<int> edges = TimelineRowEdges(mTimeline);
    for (size_t i = 1; i < edges.size(); ++i)
      if (y >= edges[i - 1] && y < edges[i]) return int(i);
    return 0;
  }
  COLORREF At(int x, int y) const {
    const POINT p = Screen(x, y);
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return c;
  }
  // The first column of the row's time bar, -1 without one.
  int BarLeft(int row) const {
    RECT c;
    GetClientRect(mTimeline, &c);
    const int middle = Middle(row);
    for (int x = gOutline + CLayerTimelineTable::kNavigatorWidth; x < c.right; ++x) {
      const COLORREF got = At(x, middle);
      if (got == TimelineWindow::kBarColor || got == RGB(170, 190, 225)) return x;
    }
    return -1;
  }
  // The column of the row's out handle (the last of a handle's colours, grabbed or not, on its
  // middle line), -1 without one.
  int HandleRight(int row) const {
    RECT c;
    GetClientRect(mTimeline, &c);
    const int middle = Middle(row);
    for (int x = c.right - 1; x >= gOutline + CLayerTimelineTable::kNavigatorWidth; --x) {
      const COLORREF got = At(x, middle);
      if (got == TimelineWindow::kHandleColor || got == TimelineWindow::kGrabbedHandleColor)
        return x;
    }
    return -1;
  }
  // The column of the current-time line.
  int NowColumn() const {
    RECT c;
    GetClientRect(mTimeline, &c);
    const int y = c.bottom - 3;
    for (int x = 0; x < c.right; ++x)
      if (At(x, y) == TimelineWindow::kTimeLineColor) return x;
    return -1;
  }
  // The row's value text as pixels: where its ink lies (the row's background, selected or not,
  // left out), a sum that changes with what the text says.
  long ValueSignature(int row) const {
    long sum = 0;
    const int middle = Middle(row);
    for (int y = middle - 6; y < middle + 6; ++y)
      for (int x = gOutline - 90; x < gOutline - 6; ++x) {
        const COLORREF c = At(x, y);
        if (GetRValue(c) < 100 && GetGValue(c) < 100) sum += long(x) * 64 + y;
      }
    return sum;
  }
  // The middle column of the first key mark in the row, -1 without one.
  int KeyColumn(int row) const {
    RECT c;
    GetClientRect(mTimeline, &c);
    const int middle = Middle(row);
    for (int x = gOutline + CLayerTimelineTable::kNavigatorWidth; x < c.right; ++x) {
      const COLORREF got = At(x, middle);
      if (got == TimelineWindow::kKeyColor || got == TimelineWindow::kSelectedKeyColor)
        return x + 4;  // the mark reaches 4 pixels either side of its time
    }
    return -1;
  }
  bool KeyShown(int row, int x) const {
    const COLORREF got = At(x + 2, Middle(row));
    return got == TimelineWindow::kKeyColor || got == TimelineWindow::kSelectedKeyColor;
  }
  void ClickAt(int x, int y) {
    const POINT p = Screen(x, y);
    Press(p.x, p.y);
    Release(p.x, p.y);
  }
  // Until `shown` holds (what the window shows after the input sent), at most 5 s.
  template <typename F>
  void Until(F shown) const {
    WaitForWindowToShow(mTimeline);
    WaitUntil(shown, 5000);
  }
  // A click with a modifier key held. The pointer arrives first (a press where the program last
  // saw the pointer would land on the previous click's place), then the key, then the button
  // without a move: under Wine a pointer move takes the modifier keys from the X server, which
  // never saw the key sent here.
  void ClickWithKeyAt(WORD key, int x, int y) {
    ArriveAt(Screen(x, y));
    HeldKey held(key);
    WaitForWindowToTake(mTimeline);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &input, sizeof input);
    // A press held as a hand holds it: the window reads the button on its own clock.
    Sleep(150);
    input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
    WaitForWindowToTake(mTimeline);  // the click read with the key still down
    held.Release();
    WaitForWindowToShow(mTimeline);
  }
  void Shot(const std::string& name) {
    RedrawWindow(mTimeline, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    WaitForWindowToShow(mTimeline);
    RECT r;
    GetWindowRect(mTimeline, &r);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/" + name, r)) << name;
  }
  // Starts the program in the work folder on its project `file` and finds the frame, its MDI
  // client and the timeline of "Comp 1".
  void StartOn(const std::string& file) {
    StartProgram(mVistrel, Program(), "projects\\" + file, WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
    mTimeline = WaitFor([&] { return FindChildTitled(mClient, "Timeline: Comp 1"); }, 20000);
    ASSERT_NE(mTimeline, nullptr) << "no timeline window";
    // The project's saved layout comes after the window: it is put back before the click.
    WaitForTimelineToStayPut();
    ASSERT_TRUE(ExpandTimeline(mTimeline)) << "Expand/Contract View showed no time column";
    gOutline = TimelineNamesWidth(mTimeline);
  }
  void WaitForTimelineToStayPut() {
    RECT placed{}, current{};
    for (int still = 0; still < 4; Sleep(250)) {
      GetWindowRect(mTimeline, &current);
      still = EqualRect(&current, &placed) ? still + 1 : 0;
      placed = current;
    }
  }
  // Saves the project `file` with Ctrl+S (pressed again while its file is unchanged), quits and
  // starts the program on it again.
  void SaveQuitAndStartOn(const std::string& file) {
    const std::string project = WorkFolder() + "\\projects\\" + file;
    auto written = [&] {
      WIN32_FILE_ATTRIBUTE_DATA data{};
      GetFileAttributesExA(project.c_str(), GetFileExInfoStandard, &data);
      return (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) |
             data.ftLastWriteTime.dwLowDateTime;
    };
    const ULONGLONG unsaved = written();
    for (int attempt = 0; attempt < 3 && written() == unsaved; ++attempt) {
      SetForegroundWindow(mTimeline);
      WaitForWindowToTake(mTimeline);
      Chord({VK_CONTROL, 'S'});
      WaitFor([&] { return written() != unsaved ? HWND(1) : nullptr; }, 5000);
    }
    ASSERT_NE(written(), unsaved) << "Ctrl+S did not save the project";
    Quit();
    if (HasFatalFailure()) return;
    StartOn(file);
  }
  // Quits, answering No to a question.
  void Quit() {
    PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
    if (HWND box = WaitForQuestion(mVistrel, 2000)) PostMessageA(box, WM_COMMAND, IDNO, 0);
    ASSERT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u) << "the program did not quit";
    CloseHandle(mVistrel.info.hProcess);
    CloseHandle(mVistrel.info.hThread);
    mVistrel.info = PROCESS_INFORMATION{};
  }
  // Starts the program on the timeline project, waits for its timeline to stay put and brings it
  // forward with a click below its rows.
  void OpenProject() {
    ASSERT_TRUE(CopyProgram());
    std::string why;
    try {
      ASSERT_TRUE(WriteProject(&why)) << why;
    } catch (const LException& e) {
      FAIL() << why << ": " << e.what();
    }
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartOn("timeline.cpj");
    if (HasFatalFailure()) return;
    ClickAt(200, 250);
  }
  // A click on a value field (client x, y): the field opens at the release and takes the keys
  // with its text selected; waited for until it has them.
  void ClickFieldAt(int x, int y) {
    const POINT p = Screen(x, y);
    MoveMouse(p.x, p.y);
    Sleep(100);  // the pointer at rest before the press
    ButtonAt(p.x, p.y, MOUSEEVENTF_LEFTDOWN);
    Sleep(40);  // a hand's press
    ButtonAt(p.x, p.y, MOUSEEVENTF_LEFTUP);
    WaitFor(
        [&] {
          HWND field = FindWindowExA(mTimeline, nullptr, "EDIT", nullptr);
          return field != nullptr && IsWindowVisible(field) && FocusOf(field) == field ? field
                                                                                       : nullptr;
        },
        3000);
  }
  // The program's timelines follow an undo as it runs: once the keys are taken the window shows it.
  void UndoStep() {
    Chord({VK_CONTROL, VK_MENU, 'Z'});
    WaitForWindowToShow(mTimeline);
  }

  Process mVistrel;
  HWND mFrame = nullptr;
  HWND mTimeline = nullptr;
  HWND mClient = nullptr;
};

TEST_F(TimelineUnderWine, LayersMoveKeysCopyAndPasteAndEveryStepUndoes) {
  ASSERT_TRUE(CopyProgram());
  std::string why;
  try {
    ASSERT_TRUE(WriteProject(&why)) << why;
  } catch (const LException& e) {
    FAIL() << why << ": " << e.what();
  }
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  StartProgram(mVistrel, Program(), "projects\\timeline.cpj", WorkFolder().c_str());
  ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
  mFrame = WaitForFrame();
  ASSERT_NE(mFrame, nullptr);
  HWND client = FindChildOfClass(mFrame, "MDICLIENT");
  ASSERT_NE(client, nullptr);
  mTimeline = WaitFor([&] { return FindChildTitled(client, "Timeline: Comp 1"); }, 20000);
  ASSERT_NE(mTimeline, nullptr) << "no timeline window";
  EXPECT_EQ(WindowText(mTimeline), "Timeline: Comp 1");
  // The program places its documents once they are up: wait until the window stays put.
  RECT placed{}, current{};
  for (int still = 0; still < 4; Sleep(250)) {
    GetWindowRect(mTimeline, &current);
    still = EqualRect(&current, &placed) ? still + 1 : 0;
    placed = current;
  }
  ASSERT_TRUE(ExpandTimeline(mTimeline)) << "Expand/Contract View showed no time column";
  gOutline = TimelineNamesWidth(mTimeline);

  // Tall enough for both layers' rows with their groups open (a client of 300 and four rows):
  // grown upwards, as the window opens at the frame's bottom.
  RECT frame{}, inside{};
  GetWindowRect(mTimeline, &frame);
  GetClientRect(mTimeline, &inside);
  MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&frame), 2);
  const LONG grow = 300 + 4 * kRow - inside.bottom;
  SetWindowPos(mTimeline, nullptr, frame.left, std::max<LONG>(0, frame.top - grow),
               frame.right - frame.left, frame.bottom - frame.top + grow, SWP_NOZORDER);
  WaitForProgramIdle(mVistrel, 2000);

  // The timeline comes forward with a click below its rows, as a person would start.
  ClickAt(200, 250);

  // Each layer row, 32 pixels high, shows its clip's first frame in a 32 x 25 black frame beside
  // its triangle, centred in the row: white on the left, black on the right.
  const int thumbLeft = TimelineWindow::RowIndent(1) + CLayerItem::kThumbnailInset;
  constexpr int kThumbWidth = 32, kThumbHeight = 25;
  for (int row = 1; row <= 2; ++row) {
    const TimelineRowBand band = RowBand(row);
    EXPECT_EQ(band.height, 32) << "row " << row;
    const int top = band.top + 3, bottom = top + kThumbHeight - 1;
    EXPECT_EQ(At(thumbLeft, top), RGB(0, 0, 0)) << "row " << row;
    EXPECT_EQ(At(thumbLeft + 3, top + 4), RGB(255, 255, 255)) << "row " << row;
    EXPECT_EQ(At(thumbLeft + kThumbWidth - 4, top + 4), RGB(0, 0, 0)) << "row " << row;
    // The frame's bottom line under the picture's last line, its right line past the picture.
    EXPECT_EQ(At(thumbLeft + 3, bottom - 1), RGB(255, 255, 255)) << "row " << row;
    EXPECT_EQ(At(thumbLeft + 3, bottom), RGB(0, 0, 0)) << "row " << row;
    EXPECT_NE(At(thumbLeft + 3, bottom + 1), RGB(0, 0, 0)) << "row " << row;
    EXPECT_EQ(At(thumbLeft + kThumbWidth - 1, top + 4), RGB(0, 0, 0)) << "row " << row;
    EXPECT_NE(At(thumbLeft + kThumbWidth, top + 4), RGB(0, 0, 0)) << "row " << row;
  }
  Shot("timeline-thumbnail.png");

  // Two layer rows, the top layer first; the overlay starts 20 frames after the plate.
  const int plateLeft = BarLeft(2), overlayLeft = BarLeft(1);
  ASSERT_GT(plateLeft, 0);
  ASSERT_GT(overlayLeft, plateLeft + 60);

  // Drag the overlay's bar 90 pixels to the right, as a person does.
  POINT from = Screen(overlayLeft + 30, Middle(1));
  Press(from.x, from.y);

  for (int dx = 10; dx <= 90; dx += 10) DragTo(from.x + dx, from.y);
  Release(from.x + 90, from.y);
  const int moved = BarLeft(1);
  EXPECT_NEAR(moved, overlayLeft + 90, 7);
  EXPECT_EQ(BarLeft(2), plateLeft);

  // The overlay's out handle dragged 60 pixels left: its span ends there, the clip's extent
  // stays drawn thin beyond it. At a frame past the new out point the composition shows what is
  // below instead of the overlay's grey (here the background: the plate has ended); Ctrl+Z brings
  // the overlay's span and its picture back (build/timeline-trim.png, timeline-trim-frame.png).
  const int outHandle = HandleRight(1);
  ASSERT_GT(outHandle, moved + 80) << "no out handle on the overlay's bar";
  HWND comp = FindChildTitled(client, "Comp 1");
  ASSERT_NE(comp, nullptr) << "no composition window";
  RECT compRect;
  GetWindowRect(comp, &compRect);
  const POINT compMiddle{(compRect.left + compRect.right) / 2,
                         (compRect.top + compRect.bottom) / 2 + 10};
  const auto compShows = [&] {
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, compMiddle.x, compMiddle.y);
    ReleaseDC(nullptr, screen);
    return c;
  };
  const int pastOut = outHandle - 30;
  ClickAt(pastOut, 10);
  ASSERT_NEAR(NowColumn(), pastOut, 1);
  WaitForWindowToShow(comp);
  const COLORREF withOverlay = compShows();
  ASSERT_TRUE(GetRValue(withOverlay) == GetGValue(withOverlay) &&
              GetGValue(withOverlay) == GetBValue(withOverlay))
      << "the composition's middle is not a frame of the clip";
  const POINT grab = Screen(outHandle, Middle(1));
  ArriveAt(grab);
  MouseAt(grab, MOUSEEVENTF_LEFTDOWN);
  for (int dx = 10; dx <= 60; dx += 10) MouseAt(POINT{grab.x - dx, grab.y});
  // A loaded machine may take and draw the last step late.
  LetWineTakeTheMoves();
  WaitFor([&] { return std::abs(HandleRight(1) - (outHandle - 60)) <= 1 ? HWND(1) : nullptr; },
          10000);
  EXPECT_NEAR(HandleRight(1), outHandle - 60, 1) << "the handle did not follow the drag";
  EXPECT_EQ(At(outHandle - 60, Middle(1)), TimelineWindow::kGrabbedHandleColor);
  Shot("timeline-trim-drag.png");
  MouseAt(POINT{grab.x - 60, grab.y}, MOUSEEVENTF_LEFTUP);
  WaitForWindowToShow(mTimeline);
  // On the pixel of the frame under the pointer: within a frame's pixels of it.
  EXPECT_NEAR(HandleRight(1), outHandle - 60, 3) << "the overlay's span did not end shorter";
  EXPECT_EQ(BarLeft(1), moved);
  EXPECT_EQ(At(outHandle - 20, Middle(1)), RGB(170, 190, 225))
      << "the clip's frames past the span are not drawn";
  EXPECT_NE(At(outHandle - 20, Middle(1) - 3), RGB(170, 190, 225))
      << "the clip's frames past the span are not drawn thin";
  ClickAt(pastOut, 10);
  EXPECT_TRUE(WaitFor([&] { return compShows() != withOverlay ? HWND(1) : nullptr; }, 8000))
      << "the overlay still shows past its out point";
  const COLORREF below = compShows();
  EXPECT_EQ(GetRValue(below), GetBValue(below)) << "not the background's grey: " << Hex(below);
  Shot("timeline-trim.png");
  RECT whole;
  GetWindowRect(mFrame, &whole);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/timeline-trim-frame.png", whole));
  SetForegroundWindow(mTimeline);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_TRUE(WaitFor([&] { return compShows() == withOverlay ? HWND(1) : nullptr; }, 8000))
      << "after Ctrl+Z the composition shows " << Hex(compShows());
  // The window looks at the composition four times a second.
  EXPECT_TRUE(
      WaitFor([&] { return std::abs(HandleRight(1) - outHandle) <= 1 ? HWND(1) : nullptr; }, 5000))
      << "Ctrl+Z left the span short: its out handle at " << HandleRight(1);

  // Open the overlay's row, go to a time, key its opacity there.
  ClickAt(6, Middle(1));
  ClickAt(Shifted(700), 10);
  const int now = NowColumn();
  ASSERT_NEAR(now, Shifted(700), 1);
  // Rows: Overlay, Mattes, Effects, Properties, Anchor Point, Position, Scale, Rotation (8),
  // Opacity (9), Plate (10).
  constexpr int kRotationRow = 8;
  EXPECT_FALSE(KeyShown(9, now));
  ClickAt(NavigatorMiddle(), Middle(9));
  EXPECT_TRUE(KeyShown(9, now));

  // The rotation's stopwatch clicked with Ctrl: animated, with a key at the current time (the
  // keyed opacity's stopwatch is on already); Ctrl+Z turns it off again, the key gone.
  const auto watchOn = [&](int row) {
    const POINT watch = TimelineStopwatchAt(mTimeline, row);
    // Left of the hand, on the face.
    return At(watch.x - 3, watch.y) == TimelineWindow::kStopwatchOnColor;
  };
  EXPECT_TRUE(watchOn(9));
  EXPECT_FALSE(watchOn(kRotationRow));
  ClickWithKeyAt(VK_CONTROL, TimelineStopwatchAt(mTimeline, kRotationRow).x, Middle(kRotationRow));
  EXPECT_TRUE(watchOn(kRotationRow));
  EXPECT_TRUE(KeyShown(kRotationRow, now));
  EXPECT_TRUE(KeyShown(9, now));
  Shot("timeline-stopwatch.png");
  SetForegroundWindow(mTimeline);
  Chord({VK_CONTROL, 'Z'});
  Until([&] { return !watchOn(kRotationRow); });
  EXPECT_FALSE(watchOn(kRotationRow));
  EXPECT_FALSE(KeyShown(kRotationRow, now));
  EXPECT_TRUE(KeyShown(9, now));

  // Select the key, copy it, paste it onto the plate at a later time.
  ClickAt(now, Middle(9));
  EXPECT_EQ(At(now + 2, Middle(9)), TimelineWindow::kSelectedKeyColor);
  RightClick(Screen(200, Middle(9)).x, Screen(200, Middle(9)).y);
  Chord({'C'});
  WaitForWindowToShow(mTimeline);
  ClickAt(100, Middle(10));  // the plate's row
  ClickAt(Shifted(850), 10);
  const int later = NowColumn();
  ASSERT_NEAR(later, Shifted(850), 1);
  const POINT menuAt = Screen(200, Middle(9));  // a parameter row's menu: a layer row has its own
  RightClick(menuAt.x, menuAt.y);
  Chord({'P'});
  WaitForWindowToShow(mTimeline);
  ClickAt(6, Middle(10));  // open the plate's row: its groups, then Anchor Point 14 to Opacity 18
  EXPECT_TRUE(KeyShown(18, later));
  EXPECT_FALSE(KeyShown(18, now));
  EXPECT_TRUE(KeyShown(9, now));

  // Drag the pasted key 60 pixels earlier.
  const POINT key = Screen(later, Middle(18));
  Press(key.x, key.y);
  for (int dx = 10; dx <= 60; dx += 10) DragTo(key.x - dx, key.y);
  Release(key.x - 60, key.y);
  EXPECT_NEAR(KeyColumn(18), later - 60, 7);
  EXPECT_FALSE(KeyShown(18, later));
  Shot("timeline.png");

  // Shift on the overlay's key adds it to the plate's dragged one, and the drag with Shift held
  // takes both 30 pixels earlier (build/timeline-more.png).
  const int dragged = KeyColumn(18);
  constexpr int kShiftBy = 30;
  ASSERT_GT(now - kShiftBy, BarLeft(1) + 8) << "the overlay's key would leave its layer";
  {
    const POINT at = Screen(now, Middle(9));
    ArriveAt(at);
    HeldKey held(VK_SHIFT);
    WaitForWindowToTake(mTimeline);
    MouseAt(at, MOUSEEVENTF_LEFTDOWN);
    for (int dx = 5; dx <= kShiftBy; dx += 5) MouseAt(POINT{at.x - dx, at.y});
    Sleep(300);  // the pointer holds still at the drag's end while the button stays down
    MouseAt(POINT{at.x - kShiftBy, at.y}, MOUSEEVENTF_LEFTUP);
    WaitForWindowToTake(mTimeline);  // the release read with Shift still down
    held.Release();
  }
  WaitFor([&] { return std::abs(KeyColumn(9) - (now - kShiftBy)) <= 7 ? HWND(1) : nullptr; }, 3000);
  EXPECT_NEAR(KeyColumn(9), now - kShiftBy, 7) << "the Shift-pressed key did not move";
  EXPECT_NEAR(KeyColumn(18), dragged - kShiftBy, 7) << "the key selected before stayed";
  Shot("timeline-more.png");
  SetForegroundWindow(mTimeline);
  UndoStep();
  EXPECT_EQ(KeyColumn(9), now) << "Undo Step left the overlay's key moved";
  EXPECT_EQ(KeyColumn(18), dragged);

  // A double click on the overlay's key opens its value dialog; 50 typed there is the key's
  // value (the row shows it everywhere: its only key), and Undo Step takes it back.
  const long keyed = ValueSignature(9);
  {
    const POINT at = Screen(now, Middle(9));
    ArriveAt(at);
    DoubleClick(at.x, at.y);
  }
  HWND dialog = WaitFor([] { return FindWindowA(nullptr, "Slider Control"); }, 10000);
  ASSERT_NE(dialog, nullptr) << "a double click on a key brought no dialog";
  WaitForWindowToShow(dialog);
  TypeDigits("50");
  Chord({VK_RETURN});
  EXPECT_NE(
      WaitFor([] { return FindWindowA(nullptr, "Slider Control") ? nullptr : HWND(1); }, 10000),
      nullptr)
      << "the dialog stayed";
  EXPECT_NE(WaitFor([&] { return ValueSignature(9) != keyed ? HWND(1) : nullptr; }, 3000), nullptr)
      << "the key's value did not change";
  EXPECT_EQ(KeyColumn(9), now);
  SetForegroundWindow(mTimeline);
  UndoStep();
  EXPECT_EQ(ValueSignature(9), keyed) << "Undo Step left the key's new value";

  // Undo Step takes back the key's drag, the paste, then the key, then the move.
  SetForegroundWindow(mTimeline);
  UndoStep();
  EXPECT_EQ(KeyColumn(18), later);
  UndoStep();
  EXPECT_FALSE(KeyShown(18, later));
  EXPECT_TRUE(KeyShown(9, now));
  UndoStep();
  EXPECT_FALSE(KeyShown(9, now));
  UndoStep();
  EXPECT_EQ(BarLeft(1), overlayLeft);
  Shot("timeline-undone.png");

  // A typed value: a click on the plate's opacity field, 50 and Return; Undo Step takes it back.
  const long shown = ValueSignature(18);
  const POINT opacityField{TimelineFieldMiddle(mTimeline, 18, kFixedSliderControl, true).x,
                           Middle(18)};
  ClickFieldAt(opacityField.x, opacityField.y);
  TypeDigits("50");
  Chord({VK_RETURN});
  Until([&] { return ValueSignature(18) != shown; });
  EXPECT_NE(ValueSignature(18), shown);
  Shot("timeline-typed.png");
  UndoStep();
  EXPECT_EQ(ValueSignature(18), shown);

  // Shift+Tab in the opacity's field goes to the field before it: the rotation's degrees (the
  // rotation under the scale); Tab comes back to the opacity. Escape closes the field.
  const auto fieldRow = [&]() -> int {
    HWND field = FindWindowExA(mTimeline, nullptr, "EDIT", nullptr);
    if (field == nullptr || !IsWindowVisible(field)) return -1;
    RECT r{};
    GetWindowRect(field, &r);
    POINT top{r.left, r.top};
    ScreenToClient(mTimeline, &top);
    return RowAtY(int(top.y));
  };
  ClickFieldAt(opacityField.x, opacityField.y);
  ASSERT_EQ(fieldRow(), 18) << "the opacity's field did not open";
  Chord({VK_SHIFT, VK_TAB});
  Until([&] { return fieldRow() == 17; });
  EXPECT_EQ(fieldRow(), 17) << "Shift+Tab did not reach the rotation";
  Shot("timeline-tab.png");
  Chord({VK_TAB});
  Until([&] { return fieldRow() == 18; });
  EXPECT_EQ(fieldRow(), 18) << "Tab did not come back to the opacity";
  Chord({VK_ESCAPE});
  Until([&] { return fieldRow() == -1; });
  EXPECT_EQ(fieldRow(), -1);
  EXPECT_EQ(ValueSignature(18), shown);

  // The navigator's next arrow: a key on the plate's opacity at the later time, the time put
  // back earlier, the arrow right of the mark takes it to the key.
  ClickAt(NavigatorMiddle(), Middle(18));
  ASSERT_TRUE(KeyShown(18, later));
  ClickAt(now, 10);
  ASSERT_NEAR(NowColumn(), now, 1);
  EXPECT_EQ(At(NavigatorMiddle() + 9, Middle(18)), TimelineWindow::kArrowColor);
  EXPECT_EQ(At(NavigatorMiddle() - 9, Middle(18)), TimelineWindow::kNoArrowColor);
  ClickAt(NavigatorMiddle() + 9, Middle(18));
  EXPECT_NEAR(NowColumn(), later, 1);
  Shot("timeline-navigator.png");

  // A second key there on the plate's scale; a rubber band from beside them over both rows
  // selects the two keys (the real mouse), Delete takes both away, Undo Step brings them back.
  ClickAt(NavigatorMiddle(), Middle(17));
  ASSERT_TRUE(KeyShown(17, later));
  const POINT bandFrom = Screen(later - 30, Middle(17) - 5),
              bandTo = Screen(later + 30, Middle(18) + 4);
  ArriveAt(bandFrom);
  MouseAt(bandFrom, MOUSEEVENTF_LEFTDOWN);
  for (int i = 1; i <= 10; ++i)
    MouseAt(POINT{bandFrom.x + (bandTo.x - bandFrom.x) * i / 10,
                  bandFrom.y + (bandTo.y - bandFrom.y) * i / 10});
  Sleep(400);  // the pointer holds still at the band's end while the button stays down
  Shot("timeline-marquee.png");
  MouseAt(bandTo, MOUSEEVENTF_LEFTUP);
  Until([&] { return At(later + 2, Middle(18)) == TimelineWindow::kSelectedKeyColor; });
  EXPECT_EQ(At(later + 2, Middle(17)), TimelineWindow::kSelectedKeyColor);
  EXPECT_EQ(At(later + 2, Middle(18)), TimelineWindow::kSelectedKeyColor);
  Chord({VK_DELETE});
  Until([&] { return !KeyShown(17, later) && !KeyShown(18, later); });
  EXPECT_FALSE(KeyShown(17, later));
  EXPECT_FALSE(KeyShown(18, later));
  UndoStep();
  EXPECT_TRUE(KeyShown(17, later));
  EXPECT_TRUE(KeyShown(18, later));

  // Backspace removes the selected key only: a click beside every key clears the selection,
  // then the opacity's key is clicked.
  ClickAt(later - 60, Middle(16));
  ClickAt(later, Middle(18));
  EXPECT_EQ(At(later + 2, Middle(18)), TimelineWindow::kSelectedKeyColor);
  EXPECT_EQ(At(later + 2, Middle(17)), TimelineWindow::kKeyColor);
  Chord({VK_BACK});
  Until([&] { return !KeyShown(18, later); });
  EXPECT_FALSE(KeyShown(18, later));
  EXPECT_TRUE(KeyShown(17, later));

  // The plate's layer row selected, Ctrl+C, Ctrl+V: a second plate row above it, selected, with
  // the same bar; Undo Step takes the copy away.
  // A key on the plate's opacity within its clip's frames (the scale's key lies past them).
  ClickAt(plateLeft + 12, 10);
  ClickAt(NavigatorMiddle(), Middle(18));
  ASSERT_TRUE(KeyShown(18, plateLeft + 12));
  ClickAt(6, Middle(10));  // closed again, so that the rows below stay put
  ClickAt(100, Middle(10));
  Chord({VK_CONTROL, 'C'});
  Until([] {
    const std::string text = SystemClipboardText();
    return text.find("Anchor Point\r\n") != std::string::npos &&
           text.find("Opacity\r\n") != std::string::npos;
  });
  // The copy put the plate's keyframe text on the system clipboard: every parameter of it, the
  // opacity with its key, the others with their values at the plate's first frame (the scale's
  // key lies past the plate's 60 frames: left out).
  const std::string copied = SystemClipboardText();
  const std::string opacityHead = "Opacity\r\n\tFrame\tpercent\t\t\r\n\t";
  const size_t keyAt = copied.find(opacityHead);
  ASSERT_NE(keyAt, std::string::npos) << copied;
  const int keyFrame = std::atoi(copied.c_str() + keyAt + opacityHead.size());
  EXPECT_GE(keyFrame, 1) << copied;
  EXPECT_LE(keyFrame, 60) << copied;
  EXPECT_EQ(copied,
            "Adobe After Effects 4.0 Keyframe Data\r\n\r\n"
            "\tUnits Per Second\t30.000\r\n\tSource Width\t64\r\n\tSource Height\t48\r\n"
            "\tSource Pixel Aspect Ratio\t1.000\r\n\tComp Pixel Aspect Ratio\t1.000\r\n\r\n"
            "Anchor Point\r\n\tFrame\tX pixels\tY pixels\t\r\n\t\t32\t24\t\r\n\r\n"
            "Position\r\n\tFrame\tX pixels\tY pixels\t\r\n\t\t32\t24\t\r\n\r\n"
            "Scale\r\n\tFrame\tX percent\tY percent\t\r\n\t\t100\t100\t\r\n\r\n"
            "Rotation\r\n\tFrame\tdegrees\t\r\n\t\t0.000\t\r\n\r\n" +
                opacityHead + std::to_string(keyFrame) +
                "\t100.000\t\r\n\r\n"
                "\r\nEnd of Keyframe Data\r\n");
  Chord({VK_CONTROL, 'V'});
  Until([&] { return BarLeft(11) != -1; });
  // (The bar's first column may be the time column's first: compared within a pixel.)
  EXPECT_NEAR(BarLeft(10), plateLeft, 1);
  EXPECT_EQ(BarLeft(11), BarLeft(10));
  EXPECT_EQ(BarLeft(12), -1);
  Shot("timeline-pasted-layer.png");
  UndoStep();
  EXPECT_NEAR(BarLeft(10), plateLeft, 1);
  EXPECT_EQ(BarLeft(11), -1);
}

// Each composition has a timeline of its own: a project saved with two compositions' windows open
// opens both timelines, each with its composition's layers; F7 over a composition's window brings
// its own timeline in front and leaves the other's (build/timeline-two-comps.png).
TEST_F(TimelineUnderWine, EachCompositionWindowHasItsOwnTimeline) {
  ASSERT_TRUE(CopyProgram());
  std::string why;
  try {
    ASSERT_TRUE(WriteProject(&why, true)) << why;
  } catch (const LException& e) {
    FAIL() << why << ": " << e.what();
  }
  StartOn("timeline.cpj");
  if (HasFatalFailure()) return;
  const HWND first = mTimeline;
  const HWND second = WaitFor([&] { return FindChildTitled(mClient, "Timeline: Comp 2"); }, 20000);
  ASSERT_NE(second, nullptr) << "the second composition has no timeline";
  ASSERT_NE(second, first);
  const HWND firstComp = WaitFor([&] { return FindChildTitled(mClient, "Comp 1"); }, 5000);
  const HWND secondComp = WaitFor([&] { return FindChildTitled(mClient, "Comp 2"); }, 5000);
  ASSERT_NE(firstComp, nullptr);
  ASSERT_NE(secondComp, nullptr);
  const auto active = [&] {
    return reinterpret_cast<HWND>(SendMessageA(mClient, WM_MDIGETACTIVE, 0, 0));
  };
  // A click on a window's title bar, then F7 (Windows > Timeline).
  const auto timelineOver = [&](HWND comp) {
    RECT r;
    GetWindowRect(comp, &r);
    const POINT title{r.left + 30, r.top + GetSystemMetrics(SM_CYFRAME) + 6};
    ArriveAt(title);
    MouseAt(title, MOUSEEVENTF_LEFTDOWN);
    MouseAt(title, MOUSEEVENTF_LEFTUP);
    WaitFor([&] { return active() == comp ? comp : nullptr; }, 3000);
    EXPECT_EQ(active(), comp) << WindowText(comp) << " did not come in front";
    Chord({VK_F7});
  };
  timelineOver(secondComp);
  EXPECT_EQ(WaitFor([&] { return active() == second ? second : nullptr; }, 3000), second)
      << "F7 over Comp 2 did not bring its timeline in front";
  EXPECT_TRUE(IsWindow(first) && IsWindowVisible(first)) << "Comp 1's timeline went";
  // Comp 2's rows: its one layer's time bar, nothing on a second row.
  mTimeline = second;
  ASSERT_TRUE(ExpandTimeline(second)) << "Comp 2's timeline showed no time column";
  gOutline = TimelineNamesWidth(second);
  EXPECT_NE(BarLeft(1), -1) << "no layer bar in Comp 2's timeline";
  EXPECT_EQ(BarLeft(2), -1) << "Comp 2's timeline shows a second layer";
  timelineOver(firstComp);
  EXPECT_EQ(WaitFor([&] { return active() == first ? first : nullptr; }, 3000), first)
      << "F7 over Comp 1 did not bring its own timeline in front";
  EXPECT_TRUE(IsWindow(second)) << "Comp 2's timeline went";
  mTimeline = first;
  WaitForWindowToShow(first);
  EXPECT_NE(BarLeft(2), -1) << "Comp 1's timeline lost its second layer";
  RECT frame;
  GetWindowRect(mFrame, &frame);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/timeline-two-comps.png", frame));
}

// A tracker's row of the Motion Trackers palette dragged onto the overlay's Position row: the
// row's value is framed while the tracker is over it, and the drop opens "Apply Tracker Data",
// whose OK keys the position at the tracked frames; Ctrl+Z takes the keys back
// (build/timeline-tracker-drop.png, with the frame while over the row).
TEST_F(TimelineUnderWine, ATrackerDroppedOnThePositionRowKeysIt) {
  ASSERT_TRUE(CopyProgram());
  std::string why;
  try {
    ASSERT_TRUE(WriteProject(&why, false, true)) << why;
  } catch (const LException& e) {
    FAIL() << why << ": " << e.what();
  }
  StartOn("timeline.cpj");
  if (HasFatalFailure()) return;
  RECT placed{}, current{};
  for (int still = 0; still < 4; Sleep(250)) {
    GetWindowRect(mTimeline, &current);
    still = EqualRect(&current, &placed) ? still + 1 : 0;
    placed = current;
  }
  ClickAt(200, 250);
  // Rows: Overlay, Mattes, Effects, Properties, Anchor Point, Position (6) ...
  ClickAt(6, Middle(1));
  constexpr int kPositionRow = 6;
  ASSERT_EQ(KeyColumn(kPositionRow), -1) << "the position has keys already";
  // The overlay's clip in its window (a double click on the layer's name), the palette on it.
  {
    const POINT name = Screen(140, Middle(1));
    ArriveAt(name);
    DoubleClick(name.x, name.y);
  }
  ASSERT_NE(WaitFor([&] { return FindChildTitled(mClient, "plate.raw"); }, 10000), nullptr)
      << "no clip window";
  PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(1905, 0), 0);  // Windows > Motion Tracker
  // The palette's row caption "Track-..." (the palette is the program's only visible window so
  // titled).
  const auto row = [&]() -> HWND {
    struct Search {
      DWORD pid;
      HWND found;
    } search{mVistrel.info.dwProcessId, nullptr};
    EnumWindows(
        [](HWND w, LPARAM data) CALLBACK -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          DWORD pid = 0;
          GetWindowThreadProcessId(w, &pid);
          if (pid != s->pid || !IsWindowVisible(w) || WindowText(w).rfind("Motion Tracker", 0) != 0)
            return TRUE;
          for (HWND c : VisibleChildren(w, "Static"))
            if (WindowText(c).rfind("Track-", 0) == 0) s->found = c;
          return s->found == nullptr;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  };
  HWND caption = WaitFor(row, 10000);
  ASSERT_NE(caption, nullptr) << "no tracker row in the Motion Trackers palette";
  HWND palette = GetAncestor(caption, GA_ROOT);
  SetWindowPos(palette, HWND_TOP, 1000, 100, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  WaitForWindowToShow(palette);
  RECT r;
  GetWindowRect(caption, &r);
  const POINT from{r.left + 20, (r.top + r.bottom) / 2};
  const POINT to = Screen(gOutline - 40, Middle(kPositionRow));
  ArriveAt(from);
  MouseAt(from, MOUSEEVENTF_LEFTDOWN);
  for (int i = 1; i <= 12; ++i) {
    MouseAt(POINT{from.x + (to.x - from.x) * i / 12, from.y + (to.y - from.y) * i / 12});
    Sleep(60);  // a hand's pace between two moves
  }
  MouseAt(POINT{to.x + 2, to.y});
  // The frame's left side lies 2 pixels left of the value's field.
  const int frameLeft = gOutline - TimelineWindow::kValueMargin - TimelineWindow::kValueWidth - 2;
  const bool framed =
      WaitFor(
          [&] {
            return At(frameLeft, Middle(kPositionRow)) == TimelineWindow::kInsertionColor ? HWND(1)
                                                                                          : nullptr;
          },
          3000) != nullptr;
  EXPECT_TRUE(framed) << "the Position row's value is not framed under the tracker";
  if (framed) Shot("timeline-tracker-over.png");
  MouseAt(POINT{to.x + 2, to.y}, MOUSEEVENTF_LEFTUP);
  HWND dialog = WaitFor(
      [this] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Apply Tracker Data"); },
      10000);
  ASSERT_NE(dialog, nullptr) << "the drop opened no Apply Tracker Data dialog";
  WaitForWindowToShow(dialog);
  if (HWND absolute = VisibleChildTitled(dialog, "Absolute point data")) ClickWindow(absolute);
  WaitForWindowToShow(dialog);
  for (int tries = 0; tries < 3 && IsWindowVisible(dialog); ++tries) {
    Chord({VK_RETURN});
    WaitFor([&] { return IsWindowVisible(dialog) ? nullptr : HWND(1); }, 3000);
  }
  ASSERT_FALSE(IsWindowVisible(dialog)) << "the dialog stayed: " << ChildTexts(dialog);
  EXPECT_NE(WaitFor([&] { return KeyColumn(kPositionRow) != -1 ? HWND(1) : nullptr; }, 5000),
            nullptr)
      << "no keys on the Position row after the drop";
  Shot("timeline-tracker-drop.png");
  SetForegroundWindow(mTimeline);
  WaitForWindowToTake(mTimeline);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_NE(WaitFor([&] { return KeyColumn(kPositionRow) == -1 ? HWND(1) : nullptr; }, 5000),
            nullptr)
      << "Ctrl+Z left the tracker's keys";
}

// A menu item chosen as a person does: the pointer onto it, a pause, a click.
void ChooseItem(HWND menu, const MenuBand& item) {
  const POINT p{MenuLeft(menu) + 40, (item.top + item.bottom) / 2};
  MoveMouse(p.x, p.y);
  WaitForWindowToShow(menu);
  ButtonAt(p.x, p.y, MOUSEEVENTF_LEFTDOWN);
  Sleep(80);  // a hand's press, held
  ButtonAt(p.x, p.y, MOUSEEVENTF_LEFTUP);
  WaitForForegroundToShow();
}

// The right button on each place of the timeline opens that place's menu: on a key its
// interpolation (Linear checked, Hold chosen; checked there when it opens again, Linear again
// after Undo Step), on the parameter's row the parameter's (Delete All Keyframes takes the key,
// Undo Step brings it back), on a layer row the layer's (Motion Blur switched on, checked when it
// opens again, off after Undo Step), below the rows the composition's (Composite Settings...
// opens its dialog), and View In Curve Editor of the parameter's menu opens the curve editor.
// Open Layer Clip Window opens the layer's clip. Screenshots build/tlcontext-key.png,
// -parameter.png, -layer.png, -comp.png, -settings.png, -curves.png, -clip-window.png.
TEST_F(TimelineUnderWine, EachPlacesContextMenuRunsItsCommandsUndoRestores) {
  OpenProject();
  if (HasFatalFailure()) return;
  HWND client = FindChildOfClass(mFrame, "MDICLIENT");

  auto frameShot = [&](const char* name) {
    RECT frame;
    GetWindowRect(mFrame, &frame);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/" + name, frame)) << name;
  };
  auto closeMenus = [] {
    for (int i = 0; i < 3 && FrontPopup() != nullptr; ++i) {
      const HWND open = FrontPopup();
      Chord({VK_ESCAPE});
      WaitUntil([&] { return FrontPopup() != open; }, 2000);
    }
  };
  // The menu of a right click at a client point, once it shows `items` items; tried again when a
  // loaded machine lost the click.
  auto openAt = [&](int x, int y, size_t items) -> HWND {
    for (int tries = 0; tries < 3; ++tries) {
      if (tries > 0) {
        std::printf("no menu of %zu items at %d, %d; trying again\n", items, x, y);
        closeMenus();
      }
      const POINT p = Screen(x, y);
      RightClick(p.x, p.y);
      if (HWND menu = WaitFor([items] { return PopupWithItems(items); }, 5000)) {
        WaitForWindowToShow(menu);
        return menu;
      }
    }
    return nullptr;
  };

  // The overlay's row opened, a key of its opacity at a time (rows: Overlay, Anchor Point,
  // Position, Scale, Rotation, Opacity, Plate).
  ClickAt(6, Middle(1));
  ClickAt(Shifted(700), 10);
  const int now = NowColumn();
  ASSERT_NEAR(now, Shifted(700), 1);
  ClickAt(NavigatorMiddle(), Middle(9));
  ASSERT_TRUE(KeyShown(9, now));

  // On the key, 2 pixels beside its middle: Hold, Linear (checked), Spline, then the
  // parameter's items and the clipboard's.
  HWND menu = openAt(now + 2, Middle(9), 8);
  ASSERT_NE(menu, nullptr) << "no key menu of eight items";
  std::vector<MenuBand> items = MenuBands(menu);
  EXPECT_FALSE(items[0].marked);
  EXPECT_TRUE(items[1].marked) << "Linear carries no check mark";
  frameShot("tlcontext-key.png");
  ChooseItem(menu, items[0]);  // Hold
  EXPECT_EQ(FrontPopup(), nullptr) << "the menu stays open";
  menu = openAt(now + 2, Middle(9), 8);
  ASSERT_NE(menu, nullptr) << "no key menu the second time";
  items = MenuBands(menu);
  EXPECT_TRUE(items[0].marked) << "Hold carries no check mark";
  EXPECT_FALSE(items[1].marked);
  closeMenus();
  SetForegroundWindow(mTimeline);
  UndoStep();
  menu = openAt(now + 2, Middle(9), 8);
  ASSERT_NE(menu, nullptr) << "no key menu after the undo";
  items = MenuBands(menu);
  EXPECT_FALSE(items[0].marked) << "Hold still checked after Undo Step";
  EXPECT_TRUE(items[1].marked) << "Linear not checked again after Undo Step";
  closeMenus();

  // On the same row away from the key: Select All Keyframes, Delete All Keyframes, View In Curve
  // Editor, Copy Keyframes, Paste Keyframes. Delete All takes the key; Undo Step brings it back.
  menu = openAt(200, Middle(9), 5);
  ASSERT_NE(menu, nullptr) << "no parameter menu of five items";
  frameShot("tlcontext-parameter.png");
  ChooseItem(menu, MenuBands(menu)[1]);  // Delete All Keyframes
  EXPECT_NE(WaitFor([&] { return KeyShown(9, now) ? nullptr : HWND(1); }, 5000), nullptr)
      << "the key stays";
  SetForegroundWindow(mTimeline);
  UndoStep();
  EXPECT_NE(WaitFor([&] { return KeyShown(9, now) ? HWND(1) : nullptr; }, 5000), nullptr)
      << "Undo Step did not bring the key back";

  // On the plate's layer row (row 10): the layer's menu; Layer Settings > Motion Blur.
  auto openMotionBlur = [&]() -> HWND {
    HWND layer = openAt(100, Middle(10), 6);
    if (layer == nullptr) return nullptr;
    ChooseItem(layer, MenuBands(layer)[3]);  // "Layer Settings": opens its submenu
    return WaitFor([] { return PopupWithItems(3); }, 5000);
  };
  HWND settings = openMotionBlur();
  if (settings == nullptr) closeMenus();
  ASSERT_NE(settings, nullptr) << "no Layer Settings submenu";
  WaitForWindowToShow(settings);
  items = MenuBands(settings);
  EXPECT_FALSE(items[1].marked) << "Motion Blur checked before it was chosen";
  frameShot("tlcontext-layer.png");
  ChooseItem(settings, items[1]);
  EXPECT_EQ(FrontPopup(), nullptr) << "the menu stays open";
  settings = openMotionBlur();
  if (settings == nullptr) closeMenus();
  ASSERT_NE(settings, nullptr) << "no Layer Settings submenu the second time";
  WaitForWindowToShow(settings);
  EXPECT_TRUE(MenuBands(settings)[1].marked) << "Motion Blur carries no check mark";
  closeMenus();
  SetForegroundWindow(mTimeline);
  UndoStep();
  settings = openMotionBlur();
  if (settings == nullptr) closeMenus();
  ASSERT_NE(settings, nullptr) << "no Layer Settings submenu after the undo";
  WaitForWindowToShow(settings);
  EXPECT_FALSE(MenuBands(settings)[1].marked) << "Motion Blur still checked after Undo Step";
  closeMenus();

  // Below the rows: the composition's menu; Composite Settings... opens its dialog.
  menu = openAt(200, Middle(12), 4);
  ASSERT_NE(menu, nullptr) << "no composition menu of four items";
  frameShot("tlcontext-comp.png");
  ChooseItem(menu, MenuBands(menu)[0]);
  HWND dialog = WaitFor(
      [&] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Composite Settings"); }, 10000);
  ASSERT_NE(dialog, nullptr) << "Composite Settings... brought no dialog";
  WaitForWindowToShow(dialog);
  frameShot("tlcontext-settings.png");
  // Cancelled, clicked as a person does, again when a loaded machine lost the click.
  HWND cancel = VisibleChildTitled(dialog, "Cancel");
  ASSERT_NE(cancel, nullptr) << "no Cancel in Composite Settings";
  for (int tries = 0; tries < 3 && IsWindowVisible(dialog); ++tries) {
    RECT r{};
    GetWindowRect(cancel, &r);
    MoveMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Sleep(300);  // the pointer at rest on the button before the click
    ClickWindow(cancel);
    WaitFor([&] { return IsWindowVisible(dialog) ? nullptr : HWND(1); }, 3000);
  }
  EXPECT_NE(WaitFor(
                [&] {
                  return FindVisibleWindowOf(mVistrel, "LDialogClass", "Composite Settings")
                             ? nullptr
                             : HWND(1);
                },
                10000),
            nullptr)
      << "the dialog stayed";

  // Last, as its window comes over the timeline: View In Curve Editor of the opacity's menu.
  SetForegroundWindow(mTimeline);
  menu = openAt(200, Middle(9), 5);
  ASSERT_NE(menu, nullptr) << "no parameter menu for the curve editor";
  ChooseItem(menu, MenuBands(menu)[2]);
  HWND curves = WaitFor([&] { return FindChildTitled(client, "Curve Editor"); }, 10000);
  EXPECT_NE(curves, nullptr) << "View In Curve Editor opened no curve editor";
  if (curves != nullptr) WaitForWindowToShow(curves);
  frameShot("tlcontext-curves.png");

  // Open Layer Clip Window on the overlay's row opens its clip's window: the timeline brought
  // over the curve editor first, which opened over its rows.
  SetForegroundWindow(mTimeline);
  SendMessageA(client, WM_MDIACTIVATE, WPARAM(mTimeline), 0);
  WaitForWindowToShow(mTimeline);
  HWND layerMenu = openAt(100, Middle(1), 6);
  ASSERT_NE(layerMenu, nullptr) << "no layer menu for Open Layer Clip Window";
  ChooseItem(layerMenu, MenuBands(layerMenu)[0]);
  HWND clipWindow = WaitFor([&] { return FindChildTitled(client, "plate.raw"); }, 10000);
  EXPECT_NE(clipWindow, nullptr) << "Open Layer Clip Window opened no clip window";
  if (clipWindow != nullptr) WaitForWindowToShow(clipWindow);
  frameShot("tlcontext-clip-window.png");
}

// The composition window's pixel at the middle of its image, which the window shows at 100 %
// somewhere in its client: found as the block of the front clip's colour the project opens with.
class LayerModeUnderWine : public TimelineUnderWine {
 protected:
  COLORREF Shown() const {
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, mImageMiddle.x, mImageMiddle.y);
    ReleaseDC(nullptr, screen);
    return c;
  }
  // Whether the composition window comes to show `colour` (each channel within `slack`).
  bool ShowsSoon(COLORREF colour, int slack = 0) const {
    auto close = [&](COLORREF c) {
      return std::abs(GetRValue(c) - GetRValue(colour)) <= slack &&
             std::abs(GetGValue(c) - GetGValue(colour)) <= slack &&
             std::abs(GetBValue(c) - GetBValue(colour)) <= slack;
    };
    return WaitFor([&] { return close(Shown()) ? HWND(1) : nullptr; }, 8000) != nullptr;
  }
  void DoubleClickAt(int x, int y) {
    const POINT p = Screen(x, y);
    MoveMouse(p.x, p.y);
    Sleep(100);                                // the pointer at rest before the clicks
    for (int click = 0; click < 2; ++click) {  // within the double-click time
      ButtonAt(p.x, p.y, MOUSEEVENTF_LEFTDOWN);
      Sleep(40);  // a hand's press, within the double-click time
      ButtonAt(p.x, p.y, MOUSEEVENTF_LEFTUP);
      Sleep(40);  // between the clicks, within the double-click time
    }
    WaitForWindowAt(p.x, p.y);
  }

  // The built plug-in `file` alone beside the program: those an earlier test put there go.
  // `from` is the folder the file is in; the built plug-ins' by default.
  static bool PutOnlyPlugIn(const char* file, std::string from = {}) {
    const std::string built = kBuiltProgram.substr(0, kBuiltProgram.find_last_of("/\\") + 1);
    if (from.empty()) from = built + "Plug-ins/";
    const std::string plugins = WorkFolder() + "\\Plug-ins";
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    CreateDirectoryA(plugins.c_str(), nullptr);
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((plugins + "\\*.aex").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        DeleteFileA((plugins + "\\" + found.cFileName).c_str());
      } while (FindNextFileA(search, &found));
      FindClose(search);
    }
    return CopyFileA(FullPath(from + file).c_str(), (plugins + "\\" + file).c_str(), FALSE) !=
           FALSE;
  }
  // The layer selected by a click on the image, the composition window in front, then the
  // Effects menu's first category's first item: the effect of the one plug-in beside the program.
  void ApplyFirstEffect() {
    Press(mImageMiddle.x, mImageMiddle.y);
    Release(mImageMiddle.x, mImageMiddle.y);
    WaitForForegroundToShow();
    Chord({VK_MENU, 'T'});
    WaitFor([] { return FrontPopup(); }, 5000);
    WaitForForegroundToShow();
    Chord({VK_DOWN});
    Chord({VK_RIGHT});
    WaitForForegroundToShow();
    Chord({VK_RETURN});
    EXPECT_NE(WaitFor([] { return FrontPopup() ? nullptr : HWND(1); }, 5000), nullptr)
        << "the Effects menu stayed open";
  }

  // The whole frame: the composition window and the timeline.
  void FrameShot(const std::string& name) {
    RECT frame;
    GetWindowRect(mFrame, &frame);
    RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WaitForForegroundToShow();
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/" + name, frame)) << name;
  }

  // Starts the program on the layer-mode project (or one written by `write`, in `file`) and finds
  // the composition's image: the front clip's colour fills it from column `frontLeft` on.
  void OpenModeProject(bool (*write)(std::string*) = WriteModeProject,
                       const char* file = "layermode.cpj", int frontLeft = 0) {
    ASSERT_TRUE(CopyProgram());
    std::string why;
    try {
      ASSERT_TRUE(write(&why)) << why;
    } catch (const LException& e) {
      FAIL() << why << ": " << e.what();
    }
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartOn(file);
    if (HasFatalFailure()) return;
    mComp = WaitFor([&] { return FindChildTitled(mClient, "Comp 1"); }, 20000);
    ASSERT_NE(mComp, nullptr) << "no composition window";
    RECT placed{}, current{};
    for (int still = 0; still < 4; Sleep(250)) {
      GetWindowRect(mTimeline, &current);
      still = EqualRect(&current, &placed) ? still + 1 : 0;
      placed = current;
    }
    ClickAt(200, 250);

    // The composition shows the front clip whole: find its block in the window.
    const COLORREF front = RGB(kFront[0], kFront[1], kFront[2]);
    RECT window;
    GetWindowRect(mComp, &window);
    const std::vector<UInt8> pixels = ScreenPixels(window);
    const int width = window.right - window.left, height = window.bottom - window.top;
    RECT block{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const UInt8* q = &pixels[(size_t(y) * width + x) * 4];
        if (RGB(q[2], q[1], q[0]) != front) continue;
        block.left = std::min<LONG>(block.left, x);
        block.top = std::min<LONG>(block.top, y);
        block.right = std::max<LONG>(block.right, x + 1);
        block.bottom = std::max<LONG>(block.bottom, y + 1);
      }
    ASSERT_EQ(block.right - block.left, kModeWidth - frontLeft)
        << "the front clip does not show whole";
    ASSERT_EQ(block.bottom - block.top, kModeHeight);
    mImageTopLeft = POINT{window.left + block.left - frontLeft, window.top + block.top};
    mImageMiddle = POINT{mImageTopLeft.x + kModeWidth / 2, mImageTopLeft.y + kModeHeight / 2};
  }

  // Row 40 of the stripes' image across their edge, away from the selected layer's handles, as
  // the frame `expected` (of the image's size) has it; and the same once it shows (10 s at most).
  bool StripesShow(const std::vector<UInt8>& expected) const {
    constexpr int kY = 40, kFrom = kModeWidth / 2 - 20, kTo = kModeWidth / 2 + 20;
    HDC screen = GetDC(nullptr);
    bool same = true;
    for (int x = kFrom; x < kTo && same; ++x) {
      const UInt8* q = &expected[(size_t(kY) * kModeWidth + size_t(x)) * 4];
      same = GetPixel(screen, mImageTopLeft.x + x, mImageTopLeft.y + kY) == RGB(q[2], q[1], q[0]);
    }
    ReleaseDC(nullptr, screen);
    return same;
  }
  bool StripesShowSoon(const std::vector<UInt8>& expected) const {
    return WaitFor([&] { return StripesShow(expected) ? HWND(1) : nullptr; }, 10000) != nullptr;
  }
  // The first layer's row opened, then the effect's row at `effectRow` by its triangle (again
  // when a loaded machine lost the click) until row `shown` shows a value.
  bool OpenEffectRow(int effectRow, int shown) {
    const int triangle = TimelineWindow::RowIndent(3) + TimelineWindow::kEffectTriangleOffset + 4;
    ClickAt(6, Middle(1));
    const long closed = ValueSignature(shown);
    for (int attempt = 0; attempt < 3 && ValueSignature(shown) == closed; ++attempt) {
      ClickAt(triangle, Middle(effectRow));
      WaitFor([&] { return ValueSignature(shown) != closed ? HWND(1) : nullptr; }, 3000);
    }
    return ValueSignature(shown) != closed;
  }
  // Digits typed into a row's value field (again when the row does not change); whether it did.
  // Into the last field of a row of the control kind.
  bool TypeIntoRow(int row, const char* digits, SInt32 kind = kFixedSliderControl) {
    const long before = ValueSignature(row);
    for (int attempt = 0; attempt < 3 && ValueSignature(row) == before; ++attempt) {
      ClickFieldAt(TimelineFieldMiddle(mTimeline, row, kind).x, Middle(row));
      TypeDigits(digits);
      Chord({VK_RETURN});
      WaitFor([&] { return ValueSignature(row) != before ? HWND(1) : nullptr; }, 3000);
    }
    return ValueSignature(row) != before;
  }

  HWND mComp = nullptr;
  POINT mImageMiddle{}, mImageTopLeft{};
};

TEST_F(LayerModeUnderWine, MultiplyFromThePopupAndATypedOpacityShowInTheCompositionUndoRestores) {
  UInt8 rendered[4] = {};
  ASSERT_TRUE(RenderModeRecipe(rendered));
  const COLORREF expected = RGB(rendered[2], rendered[1], rendered[0]);
  // The engine's multiply: the colours' product over 255, then 70 % of the way from the back.
  const COLORREF front = RGB(kFront[0], kFront[1], kFront[2]);
  auto blend = [](int back, int top, double opacity) {
    return int(back + (back * top / 255.0 - back) * opacity + 0.5);
  };
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(rendered[2 - c], blend(kBack[c], kFront[c], 0.7), 2) << "channel " << c;
  const COLORREF fullMultiply = RGB(blend(kBack[0], kFront[0], 1), blend(kBack[1], kFront[1], 1),
                                    blend(kBack[2], kFront[2], 1));
  OpenModeProject();
  if (HasFatalFailure()) return;

  // The front layer's popup (row 1), pressed: the menu of modes opens, Normal checked; the
  // pointer goes to its fifth item, Multiply, with the button held, and lets go there.
  const int popupX = gOutline - CLayerItem::kModePopupInset + CLayerItem::kModePopupWidth / 2;
  const POINT at = Screen(popupX, Middle(1));
  Press(at.x, at.y);
  HWND popup = WaitFor([] { return FrontPopup(); }, 5000);
  if (popup == nullptr) Release(at.x, at.y);
  ASSERT_NE(popup, nullptr) << "the popup opened no menu";
  WaitForWindowToShow(popup);
  const std::vector<MenuBand> items = MenuBands(popup);
  if (items.size() != 25u) Release(at.x, at.y);
  ASSERT_EQ(items.size(), 25u) << "the menu's items";
  EXPECT_TRUE(items[0].marked) << "Normal carries no check mark";
  EXPECT_FALSE(items[4].marked);
  RECT frame;
  GetWindowRect(mFrame, &frame);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/layermode-menu.png", frame));
  const POINT multiply{MenuLeft(popup) + 40, (items[4].top + items[4].bottom) / 2};
  for (int i = 1; i <= 6; ++i)
    DragTo(at.x + (multiply.x - at.x) * i / 6, at.y + (multiply.y - at.y) * i / 6);
  Sleep(300);  // the pointer rests on the item while the button stays down
  Release(multiply.x, multiply.y);
  EXPECT_EQ(FrontPopup(), nullptr) << "the menu stays open";
  EXPECT_TRUE(ShowsSoon(fullMultiply, 2))
      << "Multiply at 100 % shows " << Hex(Shown()) << ", not " << Hex(fullMultiply);

  // The front layer's opacity (rows: Front, its Mattes, Effects and Properties groups, Anchor
  // Point, Position, Scale, Rotation, Opacity, Back) typed as 70.
  ClickAt(6, Middle(1));
  ClickFieldAt(TimelineFieldMiddle(mTimeline, 9, kFixedSliderControl, true).x, Middle(9));
  TypeDigits("70");
  Chord({VK_RETURN});
  EXPECT_TRUE(ShowsSoon(expected))
      << "Multiply at 70 % shows " << Hex(Shown()) << ", not " << Hex(expected);
  FrameShot("layermode.png");

  // Undo Step takes back the opacity, then the mode.
  SetForegroundWindow(mTimeline);
  UndoStep();
  EXPECT_TRUE(ShowsSoon(fullMultiply, 2)) << "after one undo " << Hex(Shown());
  UndoStep();
  EXPECT_TRUE(ShowsSoon(front)) << "after two undos " << Hex(Shown());

  // The opacity's value pressed and dragged 40 pixels left with the real mouse: the text follows
  // the pointer while the composition waits; on release the front layer shows at 76 % (100 less
  // half of 65536 / 84 a pixel); Ctrl+Z puts it back.
  const long full = ValueSignature(9);
  const POINT grab =
      Screen(TimelineFieldMiddle(mTimeline, 9, kFixedSliderControl, true).x, Middle(9));
  ArriveAt(grab);
  MouseAt(grab, MOUSEEVENTF_LEFTDOWN);
  for (int i = 1; i <= 8; ++i) MouseAt(POINT{grab.x - 5 * i, grab.y});
  Until([&] { return ValueSignature(9) != full; });
  EXPECT_NE(ValueSignature(9), full) << "the value's text did not follow the drag";
  EXPECT_EQ(Shown(), front) << "the composition changed before the release";
  FrameShot("scrub-opacity-drag.png");
  MouseAt(POINT{grab.x - 40, grab.y}, MOUSEEVENTF_LEFTUP);
  const double scrubbed = (65536 - 15603) / 65536.0;
  auto mix = [&](int c) { return int(kBack[c] + (kFront[c] - kBack[c]) * scrubbed + 0.5); };
  const COLORREF partly = RGB(mix(0), mix(1), mix(2));
  EXPECT_TRUE(ShowsSoon(partly, 2))
      << "the scrubbed opacity shows " << Hex(Shown()) << ", not " << Hex(partly);
  FrameShot("scrub-opacity.png");
  SetForegroundWindow(mTimeline);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_TRUE(ShowsSoon(front)) << "after Ctrl+Z " << Hex(Shown());
  EXPECT_EQ(ValueSignature(9), full);

  // The scale (row 7, under the position) is locked: its padlock's body is filled, and 50 typed
  // as its second value halves both, so the back layer shows at the image's left edge; Ctrl+Z
  // restores it. Pressed, the lock opens (no undo step) and 50 then halves the height alone.
  constexpr int kScaleRow = 7;
  const POINT padlock{gOutline - TimelineWindow::kValueMargin -
                          2 * TimelineWindow::kPairFieldWidth - TimelineWindow::kLockGap -
                          TimelineWindow::kLockSize / 2,
                      Middle(kScaleRow) + 2};
  const auto lockShut = [&] { return At(padlock.x, padlock.y) == RGB(50, 50, 50); };
  EXPECT_TRUE(lockShut()) << "the scale's lock does not show shut";
  const COLORREF back = RGB(kBack[0], kBack[1], kBack[2]);
  const auto showsAt = [&](int x, int y, COLORREF colour) {
    return WaitFor(
               [&] {
                 HDC screen = GetDC(nullptr);
                 const COLORREF c = GetPixel(screen, mImageTopLeft.x + x, mImageTopLeft.y + y);
                 ReleaseDC(nullptr, screen);
                 return c == colour ? HWND(1) : nullptr;
               },
               8000) != nullptr;
  };
  const POINT edge{kModeWidth / 8, kModeHeight / 2}, top{kModeWidth / 2, kModeHeight / 8};
  EXPECT_TRUE(TypeIntoRow(kScaleRow, "50", kLockedPairControl))
      << "the scale's second value took no typing";
  EXPECT_TRUE(showsAt(edge.x, edge.y, back)) << "the locked scale did not halve the width";
  EXPECT_TRUE(showsAt(top.x, top.y, back)) << "the locked scale did not halve the height";
  FrameShot("scale-locked.png");
  SetForegroundWindow(mTimeline);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_TRUE(showsAt(edge.x, edge.y, front)) << "after Ctrl+Z";
  ClickAt(padlock.x, padlock.y);
  EXPECT_FALSE(lockShut()) << "the lock did not open";
  EXPECT_TRUE(TypeIntoRow(kScaleRow, "50", kLockedPairControl));
  EXPECT_TRUE(showsAt(top.x, top.y, back)) << "the unlocked scale did not halve the height";
  EXPECT_TRUE(showsAt(edge.x, edge.y, front)) << "the unlocked scale changed the width";
  Shot("scale-unlocked.png");

  // Two keys on the opacity by the navigator, 60 pixels apart: the line between them shows in the
  // strip in the style of the first.
  const int firstKey = NowColumn();
  ClickAt(NavigatorMiddle(), Middle(9));
  ClickAt(firstKey + 60, 10);
  const int secondKey = NowColumn();
  ClickAt(NavigatorMiddle(), Middle(9));
  int line = 0;
  const int middle9 = Middle(9);
  for (int x = firstKey + 6; x < secondKey - 6; ++x)
    for (int y = middle9 - 1; y <= middle9 + 1; ++y)
      if (At(x, y) == TimelineWindow::kSegmentColor) ++line;
  EXPECT_GT(line, (secondKey - firstKey - 12) / 2) << "no line between the keys";
  Shot("scrub-segment.png");

  // The first key's interpolation from its menu: Hold dots the line (three pixels of four on the
  // row), Spline draws it as a zigzag over the rows above and below.
  const auto onRow = [&](int dy) {
    int count = 0;
    const int y = Middle(9) + dy;
    for (int x = firstKey + 6; x < secondKey - 6; ++x)
      if (At(x, y) == TimelineWindow::kSegmentColor) ++count;
    return count;
  };
  const auto interpolate = [&](size_t item) {
    const POINT p = Screen(firstKey + 2, Middle(9));
    RightClick(p.x, p.y);
    HWND menu = WaitFor([] { return FrontPopup(); }, 5000);
    if (menu == nullptr) return false;
    WaitForWindowToShow(menu);
    const std::vector<MenuBand> items = MenuBands(menu);
    if (items.size() < 3) return false;
    ChooseItem(menu, items[item]);
    WaitForWindowToShow(mTimeline);
    return true;
  };
  const int length = secondKey - firstKey - 12;
  ASSERT_TRUE(interpolate(0)) << "no key menu";  // Hold
  EXPECT_NEAR(onRow(0), length * 3 / 4, 2) << "the hold line is not dotted";
  EXPECT_EQ(onRow(-1) + onRow(1), 0);
  Shot("segment-hold.png");
  ASSERT_TRUE(interpolate(2)) << "no key menu";  // Spline
  EXPECT_GT(onRow(-1), 0) << "the eased line has no zigzag";
  EXPECT_GT(onRow(1), 0) << "the eased line has no zigzag";
  Shot("segment-eased.png");
}

// The front layer's eye clicked: the composition shows the back layer where the front was, and
// the eye closes (build/timeline-switches.png); Ctrl+Z shows the front again. Alt on the back
// layer's eye hides every layer, so neither clip shows.
TEST_F(LayerModeUnderWine, TheEyeHidesALayerCtrlZShowsItAltHidesEveryLayer) {
  OpenModeProject();
  if (HasFatalFailure()) return;
  const COLORREF front = RGB(kFront[0], kFront[1], kFront[2]);
  const COLORREF back = RGB(kBack[0], kBack[1], kBack[2]);
  const int indent = TimelineWindow::RowIndent(1);
  const int eye =
      CLayerItem::GetSwitchLeft(CLayerItem::kVisibilitySwitch, SInt16(indent), SInt16(gOutline)) +
      CLayerItem::kSwitchSize / 2;
  // The eye's pupil, black while the layer shows.
  const auto eyeOpen = [&](int row) { return At(eye, Middle(row) - 1) == RGB(0, 0, 0); };
  // The timeline follows the composition a moment after an undo.
  const auto eyeOpenSoon = [&](int row) {
    return WaitFor([&] { return eyeOpen(row) ? HWND(1) : nullptr; }, 3000) != nullptr;
  };
  ASSERT_TRUE(eyeOpen(1) && eyeOpen(2)) << "the layers' eyes do not show";
  ASSERT_TRUE(ShowsSoon(front)) << Hex(Shown());

  ClickAt(eye, Middle(1));
  EXPECT_TRUE(ShowsSoon(back)) << "the hidden front layer still shows: " << Hex(Shown());
  EXPECT_FALSE(eyeOpen(1)) << "the front layer's eye stays open";
  EXPECT_TRUE(eyeOpen(2));
  FrameShot("timeline-switches.png");
  SetForegroundWindow(mTimeline);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_TRUE(ShowsSoon(front)) << "after Ctrl+Z " << Hex(Shown());
  EXPECT_TRUE(eyeOpenSoon(1)) << "the front layer's eye did not open again";

  // One press dragged from the front layer's eye down over the back layer's hides both, each
  // its own step: Undo Step shows the back layer again, a second one the front.
  {
    const POINT from = Screen(eye, Middle(1)), to = Screen(eye, Middle(2));
    ArriveAt(from);
    MouseAt(from, MOUSEEVENTF_LEFTDOWN);
    for (int dy = 4; dy < to.y - from.y; dy += 4) MouseAt(POINT{from.x, from.y + dy});
    MouseAt(to);
    Sleep(300);  // the pointer holds still at the drag's end while the button stays down
    MouseAt(to, MOUSEEVENTF_LEFTUP);
  }
  EXPECT_NE(WaitFor([&] { return Shown() != front && Shown() != back ? HWND(1) : nullptr; }, 8000),
            nullptr)
      << "a layer still shows after a drag over both eyes: " << Hex(Shown());
  EXPECT_FALSE(eyeOpen(1));
  EXPECT_FALSE(eyeOpen(2));
  SetForegroundWindow(mTimeline);
  UndoStep();
  EXPECT_TRUE(ShowsSoon(back)) << "after one Undo Step " << Hex(Shown());
  EXPECT_TRUE(eyeOpenSoon(2)) << "the back layer's eye did not open again";
  EXPECT_FALSE(eyeOpen(1));
  SetForegroundWindow(mTimeline);
  UndoStep();
  EXPECT_TRUE(ShowsSoon(front)) << "after two Undo Steps " << Hex(Shown());
  EXPECT_TRUE(eyeOpenSoon(1));

  ClickWithKeyAt(VK_MENU, eye, Middle(2));
  EXPECT_NE(WaitFor([&] { return Shown() != front && Shown() != back ? HWND(1) : nullptr; }, 8000),
            nullptr)
      << "a layer still shows after Alt on an eye: " << Hex(Shown());
  EXPECT_FALSE(eyeOpen(1));
  EXPECT_FALSE(eyeOpen(2));
}

// The front layer's anchor point typed in its row (the first under the layer) as 40 across,
// half its width: the front picture goes 40 pixels right, so the composition shows the back
// layer left of column 40 and the front from there on; Ctrl+Z puts it back
// (build/anchorrow.png).
TEST_F(LayerModeUnderWine, ATypedAnchorPointMovesTheLayersPictureTheOtherWayCtrlZRestores) {
  OpenModeProject();
  if (HasFatalFailure()) return;
  const COLORREF front = RGB(kFront[0], kFront[1], kFront[2]);
  const COLORREF back = RGB(kBack[0], kBack[1], kBack[2]);
  // Image pixels on row 30, away from the selected layer's handles.
  auto imageAt = [&](int x) {
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, mImageTopLeft.x + x, mImageTopLeft.y + 30);
    ReleaseDC(nullptr, screen);
    return c;
  };
  auto shows = [&](int x, COLORREF colour) {
    return WaitFor([&] { return imageAt(x) == colour ? HWND(1) : nullptr; }, 8000) != nullptr;
  };
  ASSERT_EQ(imageAt(20), front);

  // Rows: Front, Anchor Point, Position, Scale, Rotation, Opacity, Back. The anchor's x field,
  // clicked, takes 40; typed again when a loaded machine lost the click.
  constexpr int kAnchorRow = 5;  // under the layer's Mattes, Effects and Properties groups
  ClickAt(6, Middle(1));
  const long shown = ValueSignature(kAnchorRow);
  ASSERT_NE(shown, 0) << "the anchor's row shows no value";
  const int xField = gOutline - TimelineWindow::kValueMargin - TimelineWindow::kValueWidth + 15;
  for (int attempt = 0; attempt < 3 && ValueSignature(kAnchorRow) == shown; ++attempt) {
    ClickFieldAt(xField, Middle(kAnchorRow));
    TypeDigits("40");
    Chord({VK_RETURN});
    WaitFor([&] { return ValueSignature(kAnchorRow) != shown ? HWND(1) : nullptr; }, 3000);
  }
  EXPECT_NE(ValueSignature(kAnchorRow), shown) << "the anchor's row does not show the typed x";
  EXPECT_TRUE(shows(20, back)) << "column 20 shows " << Hex(imageAt(20)) << ", not the back";
  EXPECT_EQ(imageAt(38), back) << "the front picture starts before column 40";
  EXPECT_EQ(imageAt(42), front) << "the front picture does not reach column 42";
  EXPECT_EQ(imageAt(kModeWidth - 10), front);
  FrameShot("anchorrow.png");

  // Ctrl+Z: the anchor back in the middle, the front picture over the whole image again.
  SetForegroundWindow(mTimeline);
  WaitForWindowToTake(mTimeline);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_TRUE(shows(20, front)) << "after Ctrl+Z column 20 shows " << Hex(imageAt(20));
  EXPECT_NE(WaitFor([&] { return ValueSignature(kAnchorRow) == shown ? HWND(1) : nullptr; }, 5000),
            nullptr)
      << "after Ctrl+Z the anchor's row does not show the middle again";
}

// The Layer menu's Transfer Mode submenu, opened with the keys, gives the layer selected in the
// timeline its mode and then shows its check mark there; the layer row's context menu, opened
// with the right button, does the same for its layer; with both layers selected the menu's
// choice goes on the current (front) layer only. Undo Step takes each choice back. The menu's
// Opacity... key and its Resolution submenu act on the current layer and the composition
// (build/layermenu.png, build/layercontext.png, build/layerresolution.png).
TEST_F(LayerModeUnderWine, TheLayerMenuAndTheLayersContextMenuSetModesUndoRestores) {
  auto recipe = [](CompositeOp frontMode, CompositeOp backMode) {
    UInt8 p[4] = {};
    EXPECT_TRUE(RenderModeRecipe(p, frontMode, 65536, backMode));
    return RGB(p[2], p[1], p[0]);
  };
  const COLORREF front = RGB(kFront[0], kFront[1], kFront[2]);
  const COLORREF screen = recipe(kCompositeOpScreen, kCompositeOpNormal);
  const COLORREF difference = recipe(kCompositeOpDifference, kCompositeOpNormal);
  const COLORREF added = recipe(kCompositeOpAdd, kCompositeOpNormal);
  ASSERT_NE(screen, front);
  ASSERT_NE(difference, screen);
  ASSERT_NE(added, difference);
  OpenModeProject();
  if (HasFatalFailure()) return;

  auto openModes = [] {
    Chord({VK_MENU, 'L'});
    WaitForMenuToShow();
    Chord({'M'});
    return WaitFor([] { return PopupWithItems(25); }, 5000);
  };
  auto choose = [](HWND menu, const MenuBand& item) {
    const POINT p{MenuLeft(menu) + 40, (item.top + item.bottom) / 2};
    MoveMouse(p.x, p.y);
    WaitForWindowToShow(menu);
    ButtonAt(p.x, p.y, MOUSEEVENTF_LEFTDOWN);
    Sleep(80);  // a hand's press, held
    ButtonAt(p.x, p.y, MOUSEEVENTF_LEFTUP);
    WaitForForegroundToShow();
  };
  auto closeMenus = [] {
    for (int i = 0; i < 3 && FrontPopup() != nullptr; ++i) {
      const HWND open = FrontPopup();
      Chord({VK_ESCAPE});
      WaitUntil([&] { return FrontPopup() != open; }, 2000);
    }
    Chord({VK_ESCAPE});  // out of the menu bar
    WaitForForegroundToShow();
  };

  // The front layer's row selected: Layer > Transfer Mode shows Normal checked; Screen chosen.
  ClickAt(100, Middle(1));
  HWND modes = openModes();
  if (modes == nullptr) {
    FrameShot("layermenu-failed.png");  // what the menu bar showed instead
    closeMenus();
  }
  ASSERT_NE(modes, nullptr) << "Layer > Transfer Mode did not open";
  WaitForWindowToShow(modes);
  std::vector<MenuBand> items = MenuBands(modes);
  EXPECT_TRUE(items[0].marked) << "Normal carries no check mark";
  EXPECT_FALSE(items[5].marked);
  choose(modes, items[5]);  // Screen
  EXPECT_EQ(FrontPopup(), nullptr) << "the menu stays open";
  EXPECT_TRUE(ShowsSoon(screen, 2)) << "Screen shows " << Hex(Shown()) << ", not " << Hex(screen);

  // Opened again, the check mark stands on Screen.
  modes = openModes();
  if (modes == nullptr) closeMenus();
  ASSERT_NE(modes, nullptr) << "Layer > Transfer Mode did not open again";
  WaitForWindowToShow(modes);
  items = MenuBands(modes);
  EXPECT_TRUE(items[5].marked) << "Screen carries no check mark";
  EXPECT_FALSE(items[0].marked);
  FrameShot("layermenu.png");
  closeMenus();
  ASSERT_EQ(WaitFor([] { return FrontPopup() == nullptr ? HWND(1) : nullptr; }, 3000), HWND(1));

  // The right button on the front layer's row: its context menu, whose Transfer Mode submenu
  // shows Screen checked; Difference chosen.
  const POINT row = Screen(100, Middle(1));
  RightClick(row.x, row.y);
  HWND context = WaitFor([] { return PopupWithItems(6); }, 5000);
  if (context == nullptr) closeMenus();
  ASSERT_NE(context, nullptr) << "no context menu of six items";
  WaitForWindowToShow(context);
  const std::vector<MenuBand> entries = MenuBands(context);
  choose(context, entries[5]);  // "Transfer Mode": opens its submenu
  modes = WaitFor([] { return PopupWithItems(25); }, 5000);
  if (modes == nullptr) closeMenus();
  ASSERT_NE(modes, nullptr) << "the context menu's Transfer Mode did not open";
  WaitForWindowToShow(modes);
  items = MenuBands(modes);
  EXPECT_TRUE(items[5].marked) << "Screen carries no check mark";
  FrameShot("layercontext.png");
  choose(modes, items[13]);  // Difference
  EXPECT_EQ(FrontPopup(), nullptr) << "the context menu stays open";
  EXPECT_TRUE(ShowsSoon(difference, 2))
      << "Difference shows " << Hex(Shown()) << ", not " << Hex(difference);

  // Both rows selected (Shift adds the back layer's): Add goes on the current layer, the front
  // one whose Difference the check mark shows; the back layer keeps Normal.
  const COLORREF selectedBack = RGB(200, 215, 240);
  ASSERT_EQ(At(200, Middle(1)), selectedBack) << "the front layer's row is not selected";
  // A loaded machine can lose the Shift or paint late: the rows are waited for, and a lost
  // Shift is taken again from the front row alone.
  auto rowSelected = [&](int row) {
    return [&, row] { return At(200, Middle(row)) == selectedBack ? HWND(1) : nullptr; };
  };
  auto bothSelected = [&] {
    return rowSelected(1)() != nullptr && rowSelected(2)() != nullptr ? HWND(1) : nullptr;
  };
  for (int tries = 0; tries < 3 && bothSelected() == nullptr; ++tries) {
    if (tries > 0) {
      ClickAt(100, Middle(1));
      WaitFor(rowSelected(1), 3000);
      Sleep(700);  // apart from the last click, which would make a double click
    }
    ClickWithKeyAt(VK_SHIFT, 100, Middle(2));
    WaitFor(bothSelected, 3000);
  }
  EXPECT_EQ(At(200, Middle(1)), selectedBack) << "Shift lost the front layer's row";
  EXPECT_EQ(At(200, Middle(2)), selectedBack) << "the back layer's row is not selected";
  modes = openModes();
  if (modes == nullptr) closeMenus();
  ASSERT_NE(modes, nullptr) << "Layer > Transfer Mode did not open with two layers";
  WaitForWindowToShow(modes);
  items = MenuBands(modes);
  EXPECT_TRUE(items[13].marked) << "the front layer's Difference carries no check mark";
  choose(modes, items[3]);  // Add
  EXPECT_TRUE(ShowsSoon(added, 2))
      << "Add on the current layer shows " << Hex(Shown()) << ", not " << Hex(added);
  FrameShot("layermodes-added.png");

  // Undo Step: Difference back, then Screen, then Normal.
  SetForegroundWindow(mTimeline);
  UndoStep();
  EXPECT_TRUE(ShowsSoon(difference, 2)) << "after one undo " << Hex(Shown());
  UndoStep();
  EXPECT_TRUE(ShowsSoon(screen, 2)) << "after two undos " << Hex(Shown());
  UndoStep();
  EXPECT_TRUE(ShowsSoon(front)) << "after three undos " << Hex(Shown());

  // Transform > Opacity... of the context menu: the value dialog, 70 typed over the 100 it
  // shows, Return; Undo Step takes it back.
  UInt8 seventy[4] = {};
  ASSERT_TRUE(RenderModeRecipe(seventy, kCompositeOpNormal, kSeventyPercent));
  const COLORREF faded = RGB(seventy[2], seventy[1], seventy[0]);
  RightClick(row.x, row.y);
  context = WaitFor([] { return PopupWithItems(6); }, 5000);
  if (context == nullptr) closeMenus();
  ASSERT_NE(context, nullptr) << "no context menu the second time";
  WaitForWindowToShow(context);
  choose(context, MenuBands(context)[4]);  // "Transform"
  HWND transform = WaitFor([] { return PopupWithItems(5); }, 5000);
  if (transform == nullptr) closeMenus();
  ASSERT_NE(transform, nullptr) << "the Transform submenu did not open";
  WaitForWindowToShow(transform);
  choose(transform, MenuBands(transform)[4]);  // "Opacity..."
  HWND dialog = WaitFor([] { return FindWindowA(nullptr, "Slider Control"); }, 10000);
  ASSERT_NE(dialog, nullptr) << "Opacity... brought no dialog";
  WaitForWindowToShow(dialog);
  TypeDigits("70");
  FrameShot("layeropacity.png");
  Chord({VK_RETURN});
  EXPECT_NE(
      WaitFor([] { return FindWindowA(nullptr, "Slider Control") ? nullptr : HWND(1); }, 10000),
      nullptr)
      << "the dialog stayed";
  EXPECT_TRUE(ShowsSoon(faded, 2)) << "70 % shows " << Hex(Shown()) << ", not " << Hex(faded);
  SetForegroundWindow(mTimeline);
  UndoStep();
  EXPECT_TRUE(ShowsSoon(front)) << "after the opacity's undo " << Hex(Shown());

  // The Layer menu's own Opacity... by its key, Ctrl+Alt+T: the same dialog for the current
  // layer.
  SetForegroundWindow(mTimeline);
  WaitForWindowToTake(mTimeline);
  Chord({VK_CONTROL, VK_MENU, 'T'});
  dialog = WaitFor([] { return FindWindowA(nullptr, "Slider Control"); }, 10000);
  ASSERT_NE(dialog, nullptr) << "Ctrl+Alt+T brought no dialog";
  WaitForWindowToShow(dialog);
  TypeDigits("70");
  Chord({VK_RETURN});
  EXPECT_NE(
      WaitFor([] { return FindWindowA(nullptr, "Slider Control") ? nullptr : HWND(1); }, 10000),
      nullptr)
      << "the dialog stayed";
  EXPECT_TRUE(ShowsSoon(faded, 2)) << "70 % by the menu's key shows " << Hex(Shown());
  // The keys go to the timeline once it is in front again after the dialog; pressed once more
  // only when the picture stayed at 70 % for the whole wait (a loaded machine lost them).
  SetForegroundWindow(mTimeline);
  WaitForWindowToTake(mTimeline);
  UndoStep();
  if (!ShowsSoon(front) && ShowsSoon(faded, 2)) {
    // Where the keys could have gone: the program's active, focus and capture windows, whether
    // it is in a menu's loop or has its frame disabled, and what is in front.
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    GetGUIThreadInfo(GetWindowThreadProcessId(mTimeline, nullptr), &gui);
    std::printf(
        "Undo Step left the 70 %% opacity (front %p, timeline %p, frame %p enabled %d; the "
        "program's active %p, focus %p, capture %p, flags %#lx); pressing it again\n",
        static_cast<void*>(GetForegroundWindow()), static_cast<void*>(mTimeline),
        static_cast<void*>(mFrame), IsWindowEnabled(mFrame), static_cast<void*>(gui.hwndActive),
        static_cast<void*>(gui.hwndFocus), static_cast<void*>(gui.hwndCapture), gui.flags);
    SetForegroundWindow(mTimeline);
    WaitForWindowToTake(mTimeline);
    UndoStep();
  }
  EXPECT_TRUE(ShowsSoon(front)) << "after that undo " << Hex(Shown());

  // Layer > Resolution: Full checked; Half chosen is then checked; Undo Step gives Full back.
  auto openResolution = [] {
    Chord({VK_MENU, 'L'});
    WaitForMenuToShow();
    Chord({'E'});
    return WaitFor([] { return PopupWithItems(4); }, 5000);
  };
  SetForegroundWindow(mTimeline);
  WaitForWindowToTake(mTimeline);
  HWND resolution = openResolution();
  if (resolution == nullptr) closeMenus();
  ASSERT_NE(resolution, nullptr) << "Layer > Resolution did not open";
  WaitForWindowToShow(resolution);
  items = MenuBands(resolution);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_TRUE(items[0].marked) << "Full carries no check mark";
  choose(resolution, items[1]);  // Half
  resolution = openResolution();
  if (resolution == nullptr) closeMenus();
  ASSERT_NE(resolution, nullptr) << "Layer > Resolution did not open again";
  WaitForWindowToShow(resolution);
  items = MenuBands(resolution);
  EXPECT_TRUE(items[1].marked) << "Half carries no check mark";
  EXPECT_FALSE(items[0].marked);
  FrameShot("layerresolution.png");
  closeMenus();
  SetForegroundWindow(mTimeline);
  UndoStep();
  resolution = openResolution();
  if (resolution == nullptr) closeMenus();
  ASSERT_NE(resolution, nullptr) << "Layer > Resolution did not open after the undo";
  WaitForWindowToShow(resolution);
  EXPECT_TRUE(MenuBands(resolution)[0].marked) << "Undo Step left Half";
  closeMenus();
}

// The layer-mode project's frame as the engine renders it with the front layer's position at
// `position` pixels and scaled by `scale`; B, G, R, A per pixel.
std::vector<UInt8> RenderPlacedFront(float x, float y, float scale, Fixed rotation = 0) {
  comptest::CountingIDs ids;
  comptest::PatternClip back{{9, 1}, kModeWidth, kModeHeight, SolidBack, 1};
  comptest::PatternClip front{{9, 2}, kModeWidth, kModeHeight, SolidFront, 1};
  comptest::IdGraph graph{ids};
  graph.SetCompRect({0, 0, kModeHeight, kModeWidth});
  graph.AddLayer(std::make_unique<CompLayer>(&back));
  GeometryNode& geometry = graph.AddLayer(std::make_unique<CompLayer>(&front)).GetGeometryNode();
  geometry.GetPositionParameter().SetValue(
      Point2DFloatParameterValue(x * 100 / kModeWidth, y * 100 / kModeHeight),
      graph.GetCurrentTime());
  geometry.GetScaleParameter().SetValue(Point2DFloatParameterValue(scale, scale),
                                        graph.GetCurrentTime());
  geometry.GetRotationParameter().SetValue(FixedParameterValue(rotation), graph.GetCurrentTime());
  CompFramePtr rendered = graph.GetFrame(graph.GetCurrentTime());
  if (!rendered || rendered->Width() != kModeWidth) return {};
  return rendered->mPixels;
}

// Position... and Scale... from the Layer menu by their keys move and shrink the layer selected in
// the timeline as the engine renders it, the dialog filled in by typing; Ctrl+Z takes each back.
// The row's context menu shows the layer's switches and turns it by Transform > Rotation...; the
// Layer menu's Lock shows its check mark once chosen by its letter, and Duplicate copies the layer;
// Ctrl+Z takes each back (build/layerpoint.png, layerscale.png, layersettings.png,
// layerangle.png, layerlock.png, layerduplicate.png).
TEST_F(LayerModeUnderWine, PositionAndScaleByTheirKeysPlaceTheLayerLockIsChecked) {
  OpenModeProject();
  if (HasFatalFailure()) return;
  // Pixels away from the layer's outline and handles, which follow its edges.
  const POINT probes[] = {{10, 20},   {25, 100}, {55, 20},  {70, 60},
                          {100, 100}, {130, 20}, {150, 60}, {100, 10}};
  auto showsSoon = [&](const std::vector<UInt8>& expected) {
    if (expected.empty()) return false;
    auto same = [&] {
      HDC screen = GetDC(nullptr);
      bool all = true;
      for (const POINT& p : probes) {
        const UInt8* q = &expected[(size_t(p.y) * kModeWidth + size_t(p.x)) * 4];
        const COLORREF c = GetPixel(screen, mImageTopLeft.x + p.x, mImageTopLeft.y + p.y);
        all = all && std::abs(GetRValue(c) - q[2]) <= 2 && std::abs(GetGValue(c) - q[1]) <= 2 &&
              std::abs(GetBValue(c) - q[0]) <= 2;
      }
      ReleaseDC(nullptr, screen);
      return all ? HWND(1) : nullptr;
    };
    return WaitFor(same, 10000) != nullptr;
  };
  auto dialogShot = [](HWND dialog, const std::string& name) {
    RECT r;
    GetWindowRect(dialog, &r);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    WaitForWindowToShow(dialog);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/" + name, r)) << name;
  };
  auto gone = [](const char* title) {
    return WaitFor([title] { return FindWindowA(nullptr, title) ? nullptr : HWND(1); }, 10000) !=
           nullptr;
  };
  const std::vector<UInt8> whole = RenderPlacedFront(80, 60, 1);
  ASSERT_TRUE(showsSoon(whole)) << "the front layer does not fill the image";

  // The front layer's row selected; Ctrl+Alt+P: the point dialog in pixels, 120 typed over the
  // 80 of x it shows, Return.
  ClickAt(100, Middle(1));
  SetForegroundWindow(mTimeline);
  WaitForWindowToTake(mTimeline);
  Chord({VK_CONTROL, VK_MENU, 'P'});
  HWND dialog = WaitFor([] { return FindWindowA(nullptr, "Point"); }, 10000);
  ASSERT_NE(dialog, nullptr) << "Ctrl+Alt+P brought no dialog";
  WaitForWindowToShow(dialog);
  TypeDigits("120");
  dialogShot(dialog, "layerpoint.png");
  Chord({VK_RETURN});
  EXPECT_TRUE(gone("Point")) << "the point dialog stayed";
  EXPECT_TRUE(showsSoon(RenderPlacedFront(120, 60, 1)))
      << "the front layer is not 40 pixels to the right";
  FrameShot("layerposition.png");
  SetForegroundWindow(mTimeline);
  WaitForWindowToTake(mTimeline);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_TRUE(showsSoon(whole)) << "Ctrl+Z left the layer moved";

  // Ctrl+Alt+L: the scale dialog in percent of the source, its aspect locked: 50 typed for x.
  SetForegroundWindow(mTimeline);
  WaitForWindowToTake(mTimeline);
  Chord({VK_CONTROL, VK_MENU, 'L'});
  dialog = WaitFor([] { return FindWindowA(nullptr, "Scale"); }, 10000);
  ASSERT_NE(dialog, nullptr) << "Ctrl+Alt+L brought no dialog";
  WaitForWindowToShow(dialog);
  TypeDigits("50");
  WaitForWindowToShow(dialog);
  dialogShot(dialog, "layerscale.png");
  Chord({VK_RETURN});
  EXPECT_TRUE(gone("Scale")) << "the scale dialog stayed";
  EXPECT_TRUE(showsSoon(RenderPlacedFront(80, 60, 0.5f))) << "the front layer is not at half size";
  FrameShot("layerscaled.png");
  SetForegroundWindow(mTimeline);
  WaitForWindowToTake(mTimeline);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_TRUE(showsSoon(whole)) << "Ctrl+Z left the layer scaled";

  // The row's context menu: Layer Settings shows High Quality checked and Frame Blend not;
  // Transform > Rotation... brings the angle dialog, whose degrees field is clicked with the
  // mouse and 90 typed there: the layer turns a quarter, as the engine renders it; Ctrl+Z.
  auto choose = [](HWND popup, const MenuBand& item) {
    const POINT p{MenuLeft(popup) + 40, (item.top + item.bottom) / 2};
    MoveMouse(p.x, p.y);
    WaitForWindowToShow(popup);
    ButtonAt(p.x, p.y, MOUSEEVENTF_LEFTDOWN);
    Sleep(80);  // a hand's press, held
    ButtonAt(p.x, p.y, MOUSEEVENTF_LEFTUP);
    WaitForForegroundToShow();
  };
  const POINT row = Screen(100, Middle(1));
  RightClick(row.x, row.y);
  HWND context = WaitFor([] { return PopupWithItems(6); }, 5000);
  ASSERT_NE(context, nullptr) << "no context menu of six items";
  WaitForWindowToShow(context);
  choose(context, MenuBands(context)[3]);  // "Layer Settings"
  HWND settings = WaitFor([] { return PopupWithItems(3); }, 5000);
  ASSERT_NE(settings, nullptr) << "the Layer Settings submenu did not open";
  WaitForWindowToShow(settings);
  std::vector<MenuBand> switches = MenuBands(settings);
  EXPECT_FALSE(switches[0].marked) << "Frame Blend is checked";
  EXPECT_TRUE(switches[2].marked) << "High Quality carries no check mark";
  FrameShot("layersettings.png");
  for (int i = 0; i < 3 && FrontPopup() != nullptr; ++i) {
    const HWND open = FrontPopup();
    Chord({VK_ESCAPE});
    WaitUntil([&] { return FrontPopup() != open; }, 2000);
  }
  ASSERT_NE(WaitFor([] { return FrontPopup() ? nullptr : HWND(1); }, 3000), nullptr);
  RightClick(row.x, row.y);
  context = WaitFor([] { return PopupWithItems(6); }, 5000);
  ASSERT_NE(context, nullptr) << "no context menu the second time";
  WaitForWindowToShow(context);
  choose(context, MenuBands(context)[4]);  // "Transform"
  HWND transform = WaitFor([] { return PopupWithItems(5); }, 5000);
  ASSERT_NE(transform, nullptr) << "the Transform submenu did not open";
  WaitForWindowToShow(transform);
  choose(transform, MenuBands(transform)[3]);  // "Rotation..."
  dialog = WaitFor([] { return FindWindowA(nullptr, "Angle Input"); }, 10000);
  ASSERT_NE(dialog, nullptr) << "Rotation... brought no dialog";
  WaitForWindowToShow(dialog);
  // The degrees field: the dialog's edit control further right.
  HWND degrees = nullptr;
  RECT degreesRect{};
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    char name[16] = {};
    RECT r;
    if (!GetClassNameA(child, name, sizeof name) || _stricmp(name, "Edit") != 0) continue;
    GetWindowRect(child, &r);
    if (degrees == nullptr || r.left > degreesRect.left) degrees = child, degreesRect = r;
  }
  ASSERT_NE(degrees, nullptr) << "the angle dialog has no edit field";
  const POINT field{(degreesRect.left + degreesRect.right) / 2,
                    (degreesRect.top + degreesRect.bottom) / 2};
  MoveMouse(field.x, field.y);
  Sleep(200);  // the pointer at rest before the press
  ButtonAt(field.x, field.y, MOUSEEVENTF_LEFTDOWN);
  Sleep(80);  // a hand's press, held
  ButtonAt(field.x, field.y, MOUSEEVENTF_LEFTUP);
  WaitForWindowToShow(dialog);
  Chord({VK_END});
  for (int i = 0; i < 12; ++i) Chord({VK_BACK});
  TypeDigits("90");
  dialogShot(dialog, "layerangle.png");
  Chord({VK_RETURN});
  EXPECT_TRUE(gone("Angle Input")) << "the angle dialog stayed";
  EXPECT_TRUE(showsSoon(RenderPlacedFront(80, 60, 1, 90 << 16)))
      << "the front layer did not turn a quarter";
  FrameShot("layerrotated.png");
  SetForegroundWindow(mTimeline);
  WaitForWindowToTake(mTimeline);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_TRUE(showsSoon(whole)) << "Ctrl+Z left the layer turned";

  // Layer > Lock by its letter; opened again, Lock carries the check mark, High Quality has had
  // it from the start.
  auto openLayerMenu = [] {
    Chord({VK_MENU, 'L'});
    return WaitFor([] { return PopupWithItems(17); }, 5000);
  };
  auto closeMenus = [] {
    for (int i = 0; i < 3 && FrontPopup() != nullptr; ++i) {
      const HWND open = FrontPopup();
      Chord({VK_ESCAPE});
      WaitUntil([&] { return FrontPopup() != open; }, 2000);
    }
    Chord({VK_ESCAPE});
    WaitForForegroundToShow();
  };
  SetForegroundWindow(mTimeline);
  WaitForWindowToTake(mTimeline);
  HWND menu = openLayerMenu();
  if (menu == nullptr) closeMenus();
  ASSERT_NE(menu, nullptr) << "the Layer menu did not open with its 17 items";
  WaitForWindowToShow(menu);
  std::vector<MenuBand> items = MenuBands(menu);
  // Bands, separators left out: Lock is the seventh item, High Quality the tenth.
  EXPECT_FALSE(items[6].marked) << "Lock is checked before it was chosen";
  EXPECT_TRUE(items[9].marked) << "High Quality carries no check mark";
  Chord({'L'});
  EXPECT_NE(WaitFor([] { return FrontPopup() ? nullptr : HWND(1); }, 5000), nullptr)
      << "the Layer menu stayed open";
  menu = openLayerMenu();
  if (menu == nullptr) closeMenus();
  ASSERT_NE(menu, nullptr) << "the Layer menu did not open again";
  WaitForWindowToShow(menu);
  items = MenuBands(menu);
  EXPECT_TRUE(items[6].marked) << "Lock carries no check mark once chosen";
  FrameShot("layerlock.png");
  closeMenus();
  SetForegroundWindow(mTimeline);
  WaitForWindowToTake(mTimeline);
  Chord({VK_CONTROL, 'Z'});
  WaitForWindowToShow(mTimeline);
  menu = openLayerMenu();
  if (menu == nullptr) closeMenus();
  ASSERT_NE(menu, nullptr) << "the Layer menu did not open after the undo";
  WaitForWindowToShow(menu);
  EXPECT_FALSE(MenuBands(menu)[4].marked) << "Ctrl+Z left the layer locked";
  closeMenus();

  // Layer > Duplicate Layer(s) by its letter: a third row, the copy on top and selected, the
  // picture the same; Ctrl+Z takes the copy out.
  // A row shows its layer's name in dark ink.
  auto named = [&](int row) {
    int ink = 0;
    const int middle = Middle(row);
    for (int y = middle - 4; y <= middle + 4; y += 2)
      for (int x = 20; x < 140; ++x) ink += GetRValue(At(x, y)) < 120 ? 1 : 0;
    return ink > 6;
  };
  ASSERT_FALSE(named(3)) << "a third row before Duplicate";
  const COLORREF selectedBack = RGB(200, 215, 240);
  SetForegroundWindow(mTimeline);
  WaitForWindowToTake(mTimeline);
  menu = openLayerMenu();
  if (menu == nullptr) closeMenus();
  ASSERT_NE(menu, nullptr) << "the Layer menu did not open for Duplicate";
  Chord({'D'});
  EXPECT_NE(WaitFor([&] { return named(3) ? HWND(1) : nullptr; }, 5000), nullptr)
      << "Duplicate brought no third row";
  EXPECT_EQ(At(200, Middle(1)), selectedBack) << "the copy's row is not the selected one";
  EXPECT_NE(At(200, Middle(2)), selectedBack) << "the original stayed selected";
  EXPECT_TRUE(showsSoon(whole)) << "the copy changed the picture";
  FrameShot("layerduplicate.png");
  SetForegroundWindow(mTimeline);
  WaitForWindowToTake(mTimeline);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_NE(WaitFor([&] { return named(3) ? nullptr : HWND(1); }, 5000), nullptr)
      << "Ctrl+Z left the copy";
  EXPECT_EQ(At(200, Middle(1)), selectedBack) << "the original's row is not selected again";
}

// An effect from the Effects menu on the selected layer shows as a row under it in the timeline;
// opened, its parameters' rows follow. Blur's horizontal radius typed as 4, its type chosen from
// the row's popup, the effect switched off by its box: after each the composition window's
// pixels across the stripes' edge are the engine's with the same plug-in, and Undo Step takes
// each back (build/effectrows.png, build/effectblur.png).
TEST_F(LayerModeUnderWine, AnEffectsRowsSetItsParametersAndTheCompositionShowsTheEngineResult) {
  const std::vector<UInt8> gaussian4 = RenderBlurRecipe(2, 4 << 16);
  const std::vector<UInt8> box4 = RenderBlurRecipe(1, 4 << 16);
  const std::vector<UInt8> plain = RenderBlurRecipe(2, 4 << 16, false);
  ASSERT_FALSE(gaussian4.empty());
  ASSERT_NE(gaussian4, box4);
  ASSERT_NE(gaussian4, plain);
  // Only Blur beside the program: Effects > Blur & Sharpen > Blur is the menu's first category's
  // first item.
  ASSERT_TRUE(PutOnlyPlugIn("blur.aex")) << "no blur.aex beside " << kBuiltProgram;
  OpenModeProject(WriteStripesProject, "effect.cpj", kModeWidth / 2);
  if (HasFatalFailure()) return;

  auto matches = [&](const std::vector<UInt8>& expected) { return StripesShow(expected); };
  auto showsSoon = [&](const std::vector<UInt8>& expected) { return StripesShowSoon(expected); };
  ASSERT_TRUE(matches(plain)) << "the stripes do not show as the engine renders them";

  ApplyFirstEffect();
  EXPECT_EQ(FindDialogOf(mVistrel), nullptr) << ChildTexts(FindDialogOf(mVistrel));
  EXPECT_TRUE(matches(plain)) << "Blur at 0 pixels changed the image";

  // The layer's row opened: its Mattes and Effects groups, Blur (row 4) under Effects; Blur's
  // opened: Type of Blur, Channels, Link Vertical, Horizontal (row 8), Vertical, Blend With
  // Original.
  constexpr int kBlurRow = 4, kTypeRow = 5, kHorizontalRow = 8;
  const int indentOfSwitch = TimelineWindow::RowIndent(3) + CEffectItem::kSwitchInset;
  ASSERT_TRUE(OpenEffectRow(kBlurRow, kHorizontalRow)) << "Blur's row did not open";
  FrameShot("effectrows.png");

  // The radius typed: a Gaussian blur of 4 pixels.
  TypeIntoRow(kHorizontalRow, "4");
  EXPECT_TRUE(showsSoon(gaussian4)) << "Horizontal 4 does not show the engine's Gaussian blur";
  FrameShot("effectblur.png");

  // Type of Blur from its popup: Box, the first item.
  const POINT popup = Screen(
      gOutline - TimelineWindow::kValueMargin - TimelineWindow::kValueWidth / 2, Middle(kTypeRow));
  Press(popup.x, popup.y);
  Release(popup.x, popup.y);
  HWND menu = WaitFor([] { return PopupWithItems(2); }, 5000);
  ASSERT_NE(menu, nullptr) << "the Type of Blur popup opened no menu of its two items";
  WaitForWindowToShow(menu);
  const std::vector<MenuBand> items = MenuBands(menu);
  EXPECT_TRUE(items[1].marked) << "Gaussian carries no check mark";
  const POINT boxItem{MenuLeft(menu) + 40, (items[0].top + items[0].bottom) / 2};
  Press(boxItem.x, boxItem.y);
  Release(boxItem.x, boxItem.y);
  EXPECT_TRUE(showsSoon(box4)) << "Box does not show the engine's box blur";

  // Switched off by its box: the stripes as they are.
  ClickAt(indentOfSwitch + CEffectItem::kSwitchSize / 2, Middle(kBlurRow));
  EXPECT_TRUE(showsSoon(plain)) << "Blur switched off still shows";

  // Undo Step: on again, Gaussian again, the radius 0 again.
  SetForegroundWindow(mTimeline);
  UndoStep();
  EXPECT_TRUE(showsSoon(box4)) << "the switch's undo";
  UndoStep();
  EXPECT_TRUE(showsSoon(gaussian4)) << "the popup's undo";
  UndoStep();
  EXPECT_TRUE(showsSoon(plain)) << "the radius's undo";

  // Blur's row closed by its triangle, then the layer's: a plain click would open the layer with
  // Blur closed; with Alt held it opens every level below it, Blur's parameters too.
  const long open = ValueSignature(kHorizontalRow);
  const int blurTriangle = TimelineWindow::RowIndent(3) + TimelineWindow::kEffectTriangleOffset + 4;
  for (int attempt = 0; attempt < 3 && ValueSignature(kHorizontalRow) == open; ++attempt) {
    ClickAt(blurTriangle, Middle(kBlurRow));
    WaitFor([&] { return ValueSignature(kHorizontalRow) != open ? HWND(1) : nullptr; }, 3000);
  }
  ASSERT_NE(ValueSignature(kHorizontalRow), open) << "Blur's row did not close";
  // A group row's grey under the open layer.
  const COLORREF groupBack = RGB(233, 233, 233);
  ASSERT_EQ(At(300, Middle(2)), groupBack) << "no Mattes group under the open layer";
  ClickAt(6, Middle(1));
  ASSERT_TRUE(WaitFor([&] { return At(300, Middle(2)) != groupBack ? HWND(1) : nullptr; }, 3000))
      << "the layer's row did not close";
  const DWORD thread = GetWindowThreadProcessId(mFrame, nullptr);
  ClickWithKeyAt(VK_MENU, 6, Middle(1));
  WaitFor([&] { return ValueSignature(kHorizontalRow) == open ? HWND(1) : nullptr; }, 5000);
  // An Alt let go may leave the menu bar in menu mode.
  WaitForWindowToTake(mFrame);
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  if (GetGUIThreadInfo(thread, &gui) && (gui.flags & GUI_INMENUMODE) != 0) Chord({VK_ESCAPE});
  EXPECT_EQ(ValueSignature(kHorizontalRow), open)
      << "Alt on the layer's triangle did not open Blur's row below it";
  FrameShot("timeline-altexpand.png");
}

// Difference Matte from the Effects menu on the front layer: its "Layer to Match" row is a pop-up
// of None and the composition's layers. With its View at Reference, choosing Back shows the back
// layer's colour where the front layer is; Undo Step takes the choice back (build/layerparam.png).
TEST_F(LayerModeUnderWine, ALayerParameterRowChoosesTheLayerTheEffectChecksOut) {
  ASSERT_TRUE(PutOnlyPlugIn("VOZODIVOVIRAREREDAR.aex"))
      << "no VOZODIVOVIRAREREDAR.aex beside " << kBuiltProgram;
  OpenModeProject();
  if (HasFatalFailure()) return;
  const COLORREF front = RGB(kFront[0], kFront[1], kFront[2]);
  const COLORREF back = RGB(kBack[0], kBack[1], kBack[2]);
  // A quarter into the front layer, away from the selected layer's anchor and handles.
  auto shown = [&] {
    HDC screen = GetDC(nullptr);
    const COLORREF c =
        GetPixel(screen, mImageTopLeft.x + kModeWidth / 4, mImageTopLeft.y + kModeHeight / 4);
    ReleaseDC(nullptr, screen);
    return c;
  };
  auto showsSoon = [&](COLORREF colour) {
    return WaitFor([&] { return shown() == colour ? HWND(1) : nullptr; }, 8000) != nullptr;
  };
  ApplyFirstEffect();
  EXPECT_EQ(FindDialogOf(mVistrel), nullptr) << ChildTexts(FindDialogOf(mVistrel));
  // Rows: Front, Mattes, Effects, Difference Matte (4), Diff Mode, Min Tolerance (6), Max
  // Tolerance, Layer to Match (8), Invert Matte, Merge Matte, View (11), Back.
  constexpr int kEffectRow = 4, kLayerRow = 8, kViewRow = 11;
  ASSERT_TRUE(OpenEffectRow(kEffectRow, 6)) << "Difference Matte's row did not open";
  auto choose = [&](int row, size_t count, size_t item) {
    const POINT popup = Screen(
        gOutline - TimelineWindow::kValueMargin - TimelineWindow::kValueWidth / 2, Middle(row));
    Press(popup.x, popup.y);
    Release(popup.x, popup.y);
    HWND menu = WaitFor([count] { return PopupWithItems(count); }, 5000);
    if (menu == nullptr) return false;
    WaitForWindowToShow(menu);
    const std::vector<MenuBand> items = MenuBands(menu);
    if (items.size() != count) return false;
    const POINT at{MenuLeft(menu) + 40, (items[item].top + items[item].bottom) / 2};
    Press(at.x, at.y);
    Release(at.x, at.y);
    return WaitFor([] { return FrontPopup() ? nullptr : HWND(1); }, 5000) != nullptr;
  };
  // View: Reference, which with no layer chosen still shows the front layer.
  ASSERT_TRUE(choose(kViewRow, 4, 3)) << "the View pop-up opened no menu of its four items";
  WaitForWindowToShow(mComp);
  EXPECT_TRUE(showsSoon(front)) << "no layer chosen shows " << Hex(shown());
  // Layer to Match: None, Front, Back.
  ASSERT_TRUE(choose(kLayerRow, 3, 2)) << "the layer pop-up opened no menu of None and two layers";
  EXPECT_TRUE(showsSoon(back)) << "Back chosen shows " << Hex(shown());
  FrameShot("layerparam.png");
  SetForegroundWindow(mTimeline);
  UndoStep();
  EXPECT_TRUE(showsSoon(front)) << "Undo Step left " << Hex(shown());
}

// The effect controls palette under Wine: Corner Pin from the Effects menu on the stripes' layer,
// selected as it is applied (its timeline row too), opens the palette titled "Corner Pin" with the
// plug-in's drawn
// Scrubbers control; a click on the control's perspective button reaches the plug-in, which turns
// Perspective off (the timeline's row and the drawn button change) as one undo step; a drag from
// its Move button moves the corners, one Ctrl+Z back; Windows > Effects Controls hides the
// palette and shows it again; saved and opened again in a new start of the program the palette
// is back, and Ctrl+F8 hides it (build/effectcontrols-*.png).
TEST_F(LayerModeUnderWine, EffectControlsShowTheSelectedEffectsDrawnControlAndTakeItsClicks) {
  // Only Corner Pin beside the program: Effects > Distort > Corner Pin is the menu's first
  // category's first item.
  ASSERT_TRUE(PutOnlyPlugIn("Quadwarp.aex")) << "no Quadwarp.aex beside " << kBuiltProgram;
  OpenModeProject(WriteStripesProject, "effect.cpj", kModeWidth / 2);
  if (HasFatalFailure()) return;
  const auto started = GetTickCount();

  auto palette = [&] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Corner Pin"); };
  auto paletteShot = [&](const std::string& name) {
    HWND w = palette();
    RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WaitForForegroundToShow();
    RECT r{};
    if (w != nullptr) GetWindowRect(w, &r);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/effectcontrols-" + name + ".png", r))
        << name;
  };

  ApplyFirstEffect();
  ASSERT_EQ(FindDialogOf(mVistrel), nullptr) << ChildTexts(FindDialogOf(mVistrel));
  // The effect applied is the selected one: the palette shows it at once.
  EXPECT_NE(WaitFor(palette, 5000), nullptr) << "applying Corner Pin did not select it";

  // The layer's row opened: its Mattes and Effects groups, Corner Pin (row 4) under Effects, shown
  // selected. Should opening the rows have taken the selection, a click on the effect's name
  // selects it again. Opened, its rows: the four corners (Top Left is row 5), Perspective (row 9).
  constexpr int kEffectRow = 4, kTopLeftRow = 5, kPerspectiveRow = 9;
  const int triangle = TimelineWindow::RowIndent(3) + TimelineWindow::kEffectTriangleOffset + 4;
  const COLORREF selectedBack = RGB(200, 215, 240);
  ClickAt(6, Middle(1));
  EXPECT_NE(WaitFor([&] { return At(200, Middle(kEffectRow)) == selectedBack ? HWND(1) : nullptr; },
                    3000),
            nullptr)
      << "the applied effect's row does not show it selected";
  HWND shown = palette();
  for (int attempt = 0; attempt < 3 && shown == nullptr; ++attempt) {
    ClickAt(triangle + 40, Middle(kEffectRow));
    shown = WaitFor(palette, 3000);
  }
  ASSERT_NE(shown, nullptr) << "selecting Corner Pin opened no palette titled with its name";
  const long before = ValueSignature(kPerspectiveRow);
  for (int attempt = 0; attempt < 3 && ValueSignature(kPerspectiveRow) == before; ++attempt) {
    ClickAt(triangle, Middle(kEffectRow));
    WaitFor([&] { return ValueSignature(kPerspectiveRow) != before ? HWND(1) : nullptr; }, 3000);
  }
  ASSERT_NE(ValueSignature(kPerspectiveRow), before) << "Corner Pin's row did not open";
  ASSERT_NE(WaitFor(palette, 3000), nullptr) << "opening the row closed the palette";

  // The palette's content: Corner Pin's title band, then its rows: the plug-in's 256 x 40
  // Scrubbers control at (32, 17) of its row with the Perspective button at 115 to 147 of it, then
  // the host's rows of the four corners, Perspective and Inverse.
  constexpr int kBand = EffectTitleRow::kHeight;
  RECT client{};
  GetClientRect(shown, &client);
  EXPECT_EQ(client.right, EffectParamRow::kWidth) << "the palette is not as wide as its rows";
  EXPECT_EQ(client.bottom, kBand + (18 + 40) + 6 * EffectParamRow::kHeight + 14)
      << "the palette is not as deep as its rows";
  auto controlSignature = [&] {
    long sum = 0;
    HDC screen = GetDC(nullptr);
    for (int y = kBand + 17 + 5; y < kBand + 17 + 35; ++y)
      for (int x = 32 + 115; x < 32 + 147; ++x) {
        POINT p{x, y};
        ClientToScreen(shown, &p);
        const COLORREF c = GetPixel(screen, p.x, p.y);
        sum += long(GetRValue(c) + GetGValue(c) * 3 + GetBValue(c) * 7) * (x + y);
      }
    ReleaseDC(nullptr, screen);
    return sum;
  };
  auto drawnColours = [&] {
    std::set<COLORREF> colours;
    HDC screen = GetDC(nullptr);
    for (int y = kBand + 17; y < kBand + 17 + 40; y += 2)
      for (int x = 32; x < 32 + 256; x += 2) {
        POINT p{x, y};
        ClientToScreen(shown, &p);
        colours.insert(GetPixel(screen, p.x, p.y));
      }
    ReleaseDC(nullptr, screen);
    return colours.size();
  };
  EXPECT_GT(drawnColours(), 2u) << "the plug-in drew nothing in its control";
  paletteShot("1-shown");

  // The perspective button clicked: the plug-in turns Perspective off.
  const long perspectiveOn = ValueSignature(kPerspectiveRow);
  const long buttonOn = controlSignature();
  POINT button{32 + 131, kBand + 17 + 20};
  ClientToScreen(shown, &button);
  for (int attempt = 0; attempt < 3 && ValueSignature(kPerspectiveRow) == perspectiveOn;
       ++attempt) {
    Press(button.x, button.y);
    Release(button.x, button.y);
    WaitFor([&] { return ValueSignature(kPerspectiveRow) != perspectiveOn ? HWND(1) : nullptr; },
            3000);
  }
  EXPECT_NE(ValueSignature(kPerspectiveRow), perspectiveOn)
      << "the click in the control did not change Perspective";
  EXPECT_NE(WaitFor([&] { return controlSignature() != buttonOn ? HWND(1) : nullptr; }, 5000),
            nullptr)
      << "the plug-in did not draw its button off";
  paletteShot("2-perspective-off");
  SetForegroundWindow(mTimeline);
  UndoStep();
  EXPECT_NE(
      WaitFor([&] { return ValueSignature(kPerspectiveRow) == perspectiveOn ? HWND(1) : nullptr; },
              5000),
      nullptr)
      << "Undo Step left Perspective off";

  // A drag from the Move button (4 to 105 of the control): the plug-in follows the real mouse
  // 40 pixels right and moves the four corners when the button goes up; one Ctrl+Z puts them
  // back.
  const long topLeftBefore = ValueSignature(kTopLeftRow);
  POINT move{32 + 50, kBand + 17 + 20};
  ClientToScreen(shown, &move);
  for (int attempt = 0; attempt < 3 && ValueSignature(kTopLeftRow) == topLeftBefore; ++attempt) {
    WaitForProgramIdle(mVistrel, 2000);
    Press(move.x, move.y);
    for (int step = 1; step <= 4; ++step) DragTo(move.x + 10 * step, move.y);
    WaitForProgramIdle(mVistrel, 2000);
    Release(move.x + 40, move.y);
    WaitFor([&] { return ValueSignature(kTopLeftRow) != topLeftBefore ? HWND(1) : nullptr; }, 3000);
  }
  EXPECT_NE(ValueSignature(kTopLeftRow), topLeftBefore)
      << "the drag from the Move button did not move Top Left";
  paletteShot("2b-moved");
  SetForegroundWindow(mTimeline);
  WaitForWindowToTake(mTimeline);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_NE(
      WaitFor([&] { return ValueSignature(kTopLeftRow) == topLeftBefore ? HWND(1) : nullptr; },
              5000),
      nullptr)
      << "one Ctrl+Z did not put Top Left back";

  // Windows > Effects Controls hides the palette, and shows it again.
  for (bool visible : {false, true}) {
    for (int attempt = 0; attempt < 3 && (palette() != nullptr) != visible; ++attempt) {
      SetForegroundWindow(mTimeline);
      WaitForWindowToTake(mTimeline);
      Chord({VK_MENU, 'W'});
      WaitForMenuToShow();
      Chord({'E'});
      WaitFor([&] { return (palette() != nullptr) == visible ? HWND(1) : nullptr; }, 3000);
    }
    EXPECT_EQ(palette() != nullptr, visible)
        << "Windows > Effects Controls did not " << (visible ? "show" : "hide") << " the palette";
  }
  paletteShot("3-shown-again");

  // Saved with Ctrl+S, the program quit and started again on the project: the palette comes back
  // where it was, showing Corner Pin.
  RECT paletteAt{};
  GetWindowRect(palette(), &paletteAt);
  SaveQuitAndStartOn("effect.cpj");
  if (HasFatalFailure()) return;
  // The window may be shown, then placed or made again: looked for until it is in its place.
  RECT reopened{};
  WaitFor(
      [&] {
        HWND w = palette();
        if (w == nullptr || !GetWindowRect(w, &reopened)) return HWND(nullptr);
        return EqualRect(&reopened, &paletteAt) ? w : nullptr;
      },
      20000);
  shown = palette();
  ASSERT_NE(shown, nullptr) << "the reopened project does not show the palette with Corner Pin";
  EXPECT_EQ(reopened.left, paletteAt.left);
  EXPECT_EQ(reopened.top, paletteAt.top);
  EXPECT_EQ(reopened.right - reopened.left, paletteAt.right - paletteAt.left);
  EXPECT_EQ(reopened.bottom - reopened.top, paletteAt.bottom - paletteAt.top);
  WaitForProgramIdle(mVistrel, 3000);
  EXPECT_GT(drawnColours(), 2u) << "the reopened palette's control is not drawn";
  paletteShot("4-reopened");
  // Ctrl+F8 is the same command.
  for (int attempt = 0; attempt < 3 && palette() != nullptr; ++attempt) {
    SetForegroundWindow(mTimeline);
    WaitForWindowToTake(mTimeline);
    Chord({VK_CONTROL, VK_F8});
    WaitFor([&] { return palette() == nullptr ? HWND(1) : nullptr; }, 3000);
  }
  EXPECT_EQ(palette(), nullptr) << "Ctrl+F8 did not hide the palette";
  std::printf("effect controls steps: %lu ms\n", GetTickCount() - started);
}

// An effect's own controls in the composition window under Wine: the test effect Mark (a white
// square at its point, at first the layer's middle) from the Effects menu on the stripes' layer;
// the real mouse pressed on the square and dragged 30 right and 15 down moves it there when the
// button goes up, and one Ctrl+Z puts it back (build/compcustomui-*.png).
TEST_F(LayerModeUnderWine, AnEffectsOwnControlInTheCompositionDragsItsPointCtrlZRestores) {
  ASSERT_TRUE(PutOnlyPlugIn("MarkEffect.aex", VISTREL_TEST_EFFECT_DIR "/"))
      << "no MarkEffect.aex in " << VISTREL_TEST_EFFECT_DIR;
  OpenModeProject(WriteStripesProject, "effect.cpj", kModeWidth / 2);
  if (HasFatalFailure()) return;
  const auto started = GetTickCount();
  // The middle of the 6 x 6 window of the image holding the most white pixels (other overlays
  // may cross the square, and white may show elsewhere), or (-1, -1) while it holds fewer than
  // half its pixels.
  auto square = [&] {
    const RECT image{mImageTopLeft.x, mImageTopLeft.y, mImageTopLeft.x + kModeWidth,
                     mImageTopLeft.y + kModeHeight};
    const std::vector<UInt8> pixels = ScreenPixels(image);
    auto white = [&](int x, int y) {
      const UInt8* q = &pixels[(size_t(y) * kModeWidth + x) * 4];
      return q[0] == 255 && q[1] == 255 && q[2] == 255;
    };
    int best = 0;
    POINT at{-1, -1};
    for (int y = 0; y + 6 <= kModeHeight; ++y)
      for (int x = 0; x + 6 <= kModeWidth; ++x) {
        if (!white(x, y) && !white(x + 5, y + 5) && !white(x + 5, y) && !white(x, y + 5)) continue;
        int n = 0;
        for (int dy = 0; dy < 6; ++dy)
          for (int dx = 0; dx < 6; ++dx) n += white(x + dx, y + dy) ? 1 : 0;
        if (n > best) best = n, at = POINT{x + 3, y + 3};
      }
    return best < 18 ? POINT{-1, -1} : at;
  };
  auto squareNear = [&](int x, int y) {
    return [&, x, y] {
      const POINT at = square();
      return std::abs(at.x - x) <= 1 && std::abs(at.y - y) <= 1 ? HWND(1) : nullptr;
    };
  };
  auto shot = [&](const std::string& name) {
    RECT window;
    GetWindowRect(mComp, &window);
    RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WaitForForegroundToShow();
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/compcustomui-" + name + ".png", window))
        << name;
  };

  ApplyFirstEffect();
  ASSERT_EQ(FindDialogOf(mVistrel), nullptr) << ChildTexts(FindDialogOf(mVistrel));
  // The square's pixels 77 to 82 of the 160 x 120 layer, its middle (80, 60).
  const bool atMiddle = WaitFor(squareNear(kModeWidth / 2, kModeHeight / 2), 10000) != nullptr;
  shot("1-applied");
  ASSERT_TRUE(atMiddle) << "Mark's square is not at the layer's middle: " << square().x << ", "
                        << square().y;
  const POINT from = square();

  // Pressed on the square (the effect is selected, so its control takes the press before the
  // layer's handles), dragged, released.
  const POINT press{mImageTopLeft.x + from.x, mImageTopLeft.y + from.y};
  for (int attempt = 0; attempt < 3 && squareNear(from.x, from.y)() != nullptr; ++attempt) {
    WaitForProgramIdle(mVistrel, 2000);
    Press(press.x, press.y);
    for (int step = 1; step <= 5; ++step) DragTo(press.x + 6 * step, press.y + 3 * step);
    WaitForProgramIdle(mVistrel, 2000);
    Release(press.x + 30, press.y + 15);
    WaitFor(squareNear(from.x + 30, from.y + 15), 5000);
  }
  EXPECT_NE(squareNear(from.x + 30, from.y + 15)(), nullptr)
      << "the drag left the square at " << square().x << ", " << square().y;
  shot("2-dragged");

  SetForegroundWindow(mComp);
  WaitForWindowToTake(mComp);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_NE(WaitFor(squareNear(from.x, from.y), 5000), nullptr)
      << "after one Ctrl+Z the square is at " << square().x << ", " << square().y;
  shot("3-undone");
  std::printf("composition custom UI steps: %lu ms\n", GetTickCount() - started);
}

// The rows of an effect's popup, whole-number, box and colour parameters under Wine: ColorKey from
// the Effects menu on the stripes' layer, its view chosen as the matte from its popup, its Max
// typed, its "Invert Matte" box clicked and its key colour picked in the colour dialog; each
// shows in its row and changes the composition's image, and Undo Step takes each back; a double
// click on a key of Max opens its "Slider Control", which refuses a number beyond Max's limit and
// takes one within it (build/effectkinds.png, build/effectcolour.png, build/integerdialog.png).
TEST_F(LayerModeUnderWine, AnEffectsPopupNumberBoxAndColourRowsChangeTheImageUndoRestores) {
  // ColorKey alone: the first category's item.
  ASSERT_TRUE(PutOnlyPlugIn("DARODAVEVEVA.aex")) << "no DARODAVEVEVA.aex beside " << kBuiltProgram;
  OpenModeProject(WriteStripesProject, "effect.cpj", kModeWidth / 2);
  if (HasFatalFailure()) return;
  // The image without its corners' and edges' handles, which the selected layer shows.
  const RECT image{mImageTopLeft.x + 8, mImageTopLeft.y + 8, mImageTopLeft.x + kModeWidth - 8,
                   mImageTopLeft.y + kModeHeight - 8};
  std::vector<UInt8> shown = ScreenPixels(image);
  // Waits for the image to change from what it showed; then that is what it shows.
  auto changes = [&] {
    const bool changed =
        WaitFor([&] { return ScreenPixels(image) != shown ? HWND(1) : nullptr; }, 10000) != nullptr;
    WaitForWindowToShow(mComp);
    shown = ScreenPixels(image);
    return changed;
  };

  ApplyFirstEffect();
  WaitForWindowToShow(mComp);
  shown = ScreenPixels(image);
  const std::vector<UInt8> keyed = shown;

  // Rows: the layer, its Mattes and Effects groups, ColorKey (4), opened: Color (5), Min, Max
  // (7), Invert Matte (8), Merge Matte, View (10).
  constexpr int kEffectRow = 4, kColorRow = 5, kMaxRow = 7, kInvertRow = 8, kViewRow = 10;
  ASSERT_TRUE(OpenEffectRow(kEffectRow, kMaxRow)) << "ColorKey's row did not open";

  // View: the matte, the popup's second item.
  const POINT popup = Screen(
      gOutline - TimelineWindow::kValueMargin - TimelineWindow::kValueWidth / 2, Middle(kViewRow));
  Press(popup.x, popup.y);
  Release(popup.x, popup.y);
  HWND menu = WaitFor([] { return PopupWithItems(3); }, 5000);
  ASSERT_NE(menu, nullptr) << "the View popup opened no menu of its three items";
  WaitForWindowToShow(menu);
  const std::vector<MenuBand> items = MenuBands(menu);
  EXPECT_TRUE(items[0].marked) << "Comp carries no check mark";
  const POINT matteItem{MenuLeft(menu) + 40, (items[1].top + items[1].bottom) / 2};
  Press(matteItem.x, matteItem.y);
  Release(matteItem.x, matteItem.y);
  EXPECT_TRUE(changes()) << "View: Matte did not change the image";
  const std::vector<UInt8> matte = shown;

  // A field typed again when the row did not change (a click lost on a loaded machine).
  auto type = [&](int x, int row, const std::string& text) {
    const long before = ValueSignature(row);
    for (int attempt = 0; attempt < 3 && ValueSignature(row) == before; ++attempt) {
      ClickFieldAt(x, Middle(row));
      TypeDigits(text);
      Chord({VK_RETURN});
      WaitFor([&] { return ValueSignature(row) != before ? HWND(1) : nullptr; }, 3000);
    }
    return ValueSignature(row) != before;
  };
  EXPECT_TRUE(type(TimelineFieldMiddle(mTimeline, kMaxRow, kFixedSliderControl).x, kMaxRow, "200"))
      << "Max does not show 200";
  EXPECT_TRUE(changes()) << "Max 200 did not change the image";

  // The box: its mark shows, and the matte turns over.
  const int boxLeft = TimelineWindow::RowIndent(4) + TimelineWindow::kParameterNameInset;
  const TimelineRowBand invertBand = RowBand(kInvertRow);
  const int boxTop = invertBand.top + (invertBand.height - 1 - TimelineWindow::kCheckboxSize) / 2;
  auto marked = [&] {  // ink inside the box's frame
    for (int y = boxTop + 2; y < boxTop + TimelineWindow::kCheckboxSize - 2; ++y)
      for (int x = boxLeft + 2; x < boxLeft + TimelineWindow::kCheckboxSize - 2; ++x)
        if (GetGValue(At(x, y)) < 128) return true;
    return false;
  };
  EXPECT_FALSE(marked()) << "the Invert Matte box shows a mark before its click";
  ClickAt(boxLeft + TimelineWindow::kCheckboxSize / 2, Middle(kInvertRow));
  EXPECT_TRUE(changes()) << "Invert Matte did not change the image";
  EXPECT_TRUE(marked()) << "the box shows no mark";

  // The key colour: the swatch opens the colour dialog, red, green and blue typed as the left
  // stripe's colour, which the key then takes out wholly.
  const int swatchX = gOutline - TimelineWindow::kValueMargin - TimelineWindow::kSwatchWidth / 2;
  ClickAt(swatchX, Middle(kColorRow));
  HWND dialog = WaitForQuestion(mVistrel, 10000);
  ASSERT_NE(dialog, nullptr) << "the swatch opened no colour dialog";
  WaitForWindowToShow(dialog);
  for (int id : {706, 707, 708}) {  // the dialog's Red, Green and Blue fields
    HWND field = GetDlgItem(dialog, id);
    ASSERT_NE(field, nullptr) << "no field " << id << " in the colour dialog";
    RECT r;
    GetWindowRect(field, &r);
    Press((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Release((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Chord({VK_END});
    for (int i = 0; i < 4; ++i) Chord({VK_BACK});
    TypeDigits(std::to_string(kBack[id - 706]));
  }
  FrameShot("effectcolour.png");
  Chord({VK_RETURN});
  EXPECT_NE(WaitFor([&] { return IsWindow(dialog) ? nullptr : HWND(1); }, 5000), nullptr)
      << "the colour dialog stayed";
  EXPECT_TRUE(changes()) << "the picked colour did not change the image";
  EXPECT_EQ(At(swatchX, Middle(kColorRow)), RGB(kBack[0], kBack[1], kBack[2]))
      << "the swatch shows another colour";
  FrameShot("effectkinds.png");

  // Undo Step: the colour, the box, Max, each a change; then the matte as the popup showed it,
  // and the view's undo the image as the effect came.
  SetForegroundWindow(mTimeline);
  for (int step = 0; step < 3; ++step) {
    UndoStep();
    EXPECT_TRUE(changes()) << "undo step " << step + 1 << " changed nothing";
  }
  EXPECT_EQ(shown, matte) << "three undo steps do not give the popup's matte back";
  UndoStep();
  EXPECT_TRUE(changes()) << "the view's undo changed nothing";
  EXPECT_EQ(shown, keyed) << "four undo steps do not give the keyed image back";

  // Max's key at the current time, double-clicked, opens "Slider Control" with Max's limits:
  // 999, beyond 255, is refused and the dialog stays; 150 is taken and the row and the image
  // show it.
  SetForegroundWindow(mTimeline);
  ClickAt(NavigatorMiddle(), Middle(kMaxRow));
  int keyX = -1;
  WaitFor([&] { return (keyX = KeyColumn(kMaxRow)) >= 0 ? HWND(1) : nullptr; }, 5000);
  ASSERT_GE(keyX, 0) << "the navigator added no key to Max";
  const long before = ValueSignature(kMaxRow);
  HWND slider = nullptr;
  for (int attempt = 0; attempt < 3 && slider == nullptr; ++attempt) {
    DoubleClickAt(keyX, Middle(kMaxRow));
    slider = WaitFor([] { return FindWindowA(nullptr, "Slider Control"); }, 5000);
  }
  ASSERT_NE(slider, nullptr) << "a double click on Max's key opened no Slider Control";
  WaitForWindowToShow(slider);
  TypeDigits("999");
  Chord({VK_RETURN});
  WaitForProgramToRest(mVistrel, slider);
  EXPECT_TRUE(IsWindow(slider) && IsWindowVisible(slider)) << "999 beyond Max's 255 was taken";
  FrameShot("integerdialog.png");
  TypeDigits("150");  // the refused text selected again: typing replaces it
  Chord({VK_RETURN});
  EXPECT_NE(
      WaitFor([] { return FindWindowA(nullptr, "Slider Control") ? nullptr : HWND(1); }, 10000),
      nullptr)
      << "150 left the dialog open";
  EXPECT_NE(WaitFor([&] { return ValueSignature(kMaxRow) != before ? HWND(1) : nullptr; }, 5000),
            nullptr)
      << "Max does not show the dialog's 150";
  EXPECT_TRUE(changes()) << "Max 150 from the dialog did not change the image";
  FrameShot("integerdialog-taken.png");
}

// Numbers from the Effects menu on the stripes' layer with its defaults: its dialog opens at once,
// OK takes the sample, and the composition shows the number's red digits in the image's middle
// (build/effectnumbers.png). Effects > Repeat Numbers adds a second, whose dialog is answered the
// same way (build/effectrepeat.png); the about button of its row shows the plug-in's text in the
// plug-in message dialog (build/effectabout.png); the project saved and opened again shows both
// without asking again (build/effectreopened.png).
TEST_F(LayerModeUnderWine, NumbersFromTheEffectsMenuWritesItsDigitsOnTheLayer) {
  // Numbers alone in the menu.
  ASSERT_TRUE(PutOnlyPlugIn("numbers.aex")) << "no numbers.aex beside " << kBuiltProgram;
  OpenModeProject(WriteStripesProject, "effect.cpj", kModeWidth / 2);
  if (HasFatalFailure()) return;
  // The image without the selected layer's handles at its corners and edges.
  RECT image{mImageTopLeft.x + 8, mImageTopLeft.y + 8, mImageTopLeft.x + kModeWidth - 8,
             mImageTopLeft.y + kModeHeight - 8};
  const std::vector<UInt8> plain = ScreenPixels(image);

  // Numbers asks for its settings once placed; OK takes them.
  auto answerDialog = [&](const char* when) {
    HWND dialog = WaitForQuestion(mVistrel, 10000);
    ASSERT_NE(dialog, nullptr) << when << " opened no dialog";
    char caption[64] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "Numbers") << when;
    WaitForWindowToShow(dialog);
    HWND ok = GetDlgItem(dialog, IDOK);
    ASSERT_NE(ok, nullptr);
    RECT r;
    GetWindowRect(ok, &r);
    Press((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Release((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_NE(WaitFor([&] { return IsWindow(dialog) ? nullptr : HWND(1); }, 5000), nullptr)
        << "the Numbers dialog stayed after " << when;
  };
  ApplyFirstEffect();
  answerDialog("applying Numbers");
  if (HasFatalFailure()) return;

  // "0.0" in opaque red (in the dialog's first font), on a baseline through the image's middle,
  // centred on it.
  const int width = image.right - image.left, height = image.bottom - image.top;
  RECT ink{};
  auto reds = [&] {
    const std::vector<UInt8> now = ScreenPixels(image);
    int count = 0;
    ink = RECT{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const UInt8* q = &now[(size_t(y) * width + x) * 4];
        if (q[2] < 200 || q[1] > 60 || q[0] > 60) continue;
        ++count;
        ink.left = std::min<LONG>(ink.left, x);
        ink.top = std::min<LONG>(ink.top, y);
        ink.right = std::max<LONG>(ink.right, x + 1);
        ink.bottom = std::max<LONG>(ink.bottom, y + 1);
      }
    return count;
  };
  EXPECT_NE(WaitFor([&] { return reds() > 30 ? HWND(1) : nullptr; }, 10000), nullptr)
      << "the composition shows no red digits";
  FrameShot("effectnumbers.png");
  EXPECT_NE(ScreenPixels(image), plain) << "Numbers left the layer plain";
  const int middleX = mImageMiddle.x - image.left, middleY = mImageMiddle.y - image.top;
  EXPECT_NEAR((ink.left + ink.right) / 2, middleX, 8) << "the number is not centred across";
  EXPECT_LE(ink.bottom, middleY + 8) << "the number hangs below the middle";
  EXPECT_GE(ink.bottom, middleY - 16) << "the number stands high above the middle";

  // Effects > Repeat Numbers (its access key R) puts a second Numbers on the layer, which asks
  // for its settings as the first did (build/effectrepeat.png: the menu with the item).
  Chord({VK_MENU, 'T'});
  ASSERT_NE(WaitFor([] { return FrontPopup(); }, 5000), nullptr) << "no Effects menu";
  WaitForWindowToShow(FrontPopup());
  FrameShot("effectrepeat.png");
  Chord({'R'});
  answerDialog("Repeat Numbers");
  if (HasFatalFailure()) return;
  WaitForWindowToShow(mComp);
  ASSERT_GT(reds(), 30) << "the two effects show no digits";
  const RECT twice = ink;

  // The about button of the first Numbers row (the options button is the last): the plug-in's
  // text in the plug-in message dialog under the effect's name (build/effectabout.png), until OK.
  SetForegroundWindow(mTimeline);
  WaitForWindowToTake(mTimeline);
  ClickAt(6, Middle(1));  // the layer's row opened: its effects at rows 4 and 5
  WaitForWindowToShow(mTimeline);
  const int about = gOutline - 2 * (CEffectItem::kButtonGap + CEffectItem::kButtonWidth) +
                    CEffectItem::kButtonWidth / 2;
  ClickAt(about, Middle(4));
  HWND message =
      WaitFor([this] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Numbers"); }, 10000);
  ASSERT_NE(message, nullptr) << "the about button showed no message";
  WaitForWindowToShow(message);
  FrameShot("effectabout.png");
  POINT ok{296 + 59 / 2, 179 + 10};
  ClientToScreen(message, &ok);
  Press(ok.x, ok.y);
  Release(ok.x, ok.y);
  EXPECT_NE(
      WaitFor([&] { return IsWindow(message) && IsWindowVisible(message) ? nullptr : HWND(1); },
              5000),
      nullptr)
      << "OK left the message up";
  ClickAt(6, Middle(1));  // closed again
  WaitForWindowToShow(mTimeline);

  // Saved and opened again: both effects come back with their settings (the plug-in's sequence
  // data, in the file), so neither asks again, and the digits show as they did.
  RECT window;
  GetWindowRect(mComp, &window);
  const POINT offset{mImageTopLeft.x - window.left, mImageTopLeft.y - window.top};
  SaveQuitAndStartOn("effect.cpj");
  if (HasFatalFailure()) return;
  {
    std::ifstream in(WorkFolder() + "\\projects\\effect.cpj", std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    size_t settings = 0;
    for (size_t at = file.find("vers1 "); at != std::string::npos; at = file.find("vers1 ", at + 1))
      ++settings;
    EXPECT_EQ(settings, 2u) << "the saved project holds no settings of the two effects";
  }
  mComp = WaitFor([&] { return FindChildTitled(mClient, "Comp 1"); }, 20000);
  ASSERT_NE(mComp, nullptr) << "no composition window after the reopen";
  GetWindowRect(mComp, &window);
  mImageTopLeft = POINT{window.left + offset.x, window.top + offset.y};
  image = RECT{mImageTopLeft.x + 8, mImageTopLeft.y + 8, mImageTopLeft.x + kModeWidth - 8,
               mImageTopLeft.y + kModeHeight - 8};
  // The same digits in the same place; the layer is no longer selected, so no point control
  // covers their middle.
  auto same = [&] {
    return reds() > 30 && std::abs(ink.left - twice.left) <= 2 &&
           std::abs(ink.right - twice.right) <= 2 && std::abs(ink.bottom - twice.bottom) <= 2;
  };
  EXPECT_NE(WaitFor([&] { return same() ? HWND(1) : nullptr; }, 10000), nullptr)
      << "the reopened composition does not show the digits as before: ink " << ink.left << " to "
      << ink.right << ", " << ink.bottom << " at the bottom; before " << twice.left << " to "
      << twice.right << ", " << twice.bottom;
  EXPECT_EQ(FindVisibleWindowOf(mVistrel, "#32770"), nullptr)
      << "an effect asked for its settings again: " << ChildTexts(FindDialogOf(mVistrel));
  FrameShot("effectreopened.png");

  // Without the plug-in the project still opens: the layer row's effects read "Plug-in missing :"
  // and the effect's name, and the layer shows through them (build/effectmissing.png).
  Quit();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(DeleteFileA((WorkFolder() + "\\Plug-ins\\numbers.aex").c_str()));
  StartOn("effect.cpj");
  if (HasFatalFailure()) return;
  EXPECT_EQ(FindVisibleWindowOf(mVistrel, "#32770"), nullptr)
      << "the project without its plug-in: " << ChildTexts(FindDialogOf(mVistrel));
  mComp = WaitFor([&] { return FindChildTitled(mClient, "Comp 1"); }, 20000);
  ASSERT_NE(mComp, nullptr) << "no composition window without the plug-in";
  EXPECT_NE(WaitFor([&] { return reds() == 0 && ScreenPixels(image) == plain ? HWND(1) : nullptr; },
                    10000),
            nullptr)
      << "the layer does not show through its missing effects";
  SetForegroundWindow(mTimeline);
  WaitForWindowToTake(mTimeline);
  ClickAt(6, Middle(1));
  FrameShot("effectmissing.png");
}

// "Crashes", which crashes at every render, applied from the Effects menu: the program goes on,
// says once which plug-in crashed where and how (build/effectcrash.png), and the layer shows
// through the effect turned off. The project saved then keeps the effect: opened again with the
// plug-in no longer crashing, the effect renders.
TEST_F(LayerModeUnderWine, ACrashingEffectIsReportedOnceTurnedOffAndKeptInTheSavedProject) {
  ASSERT_TRUE(PutOnlyPlugIn("CrashEffect.aex", VISTREL_CRASH_EFFECT_DIR "/"))
      << "no CrashEffect.aex in " << VISTREL_CRASH_EFFECT_DIR;
  struct Unset {
    ~Unset() { SetEnvironmentVariableA("VISTREL_CRASH_AT", nullptr); }
  } unset;
  SetEnvironmentVariableA("VISTREL_CRASH_AT", "render");  // the program started now inherits it
  OpenModeProject(WriteStripesProject, "effect.cpj", kModeWidth / 2);
  if (HasFatalFailure()) return;
  // The image's lower part, clear of the selected layer's handles and of the effect's point
  // control near its top left corner.
  auto lowerPart = [&] {
    return RECT{mImageTopLeft.x + 8, mImageTopLeft.y + kModeHeight / 2 + 16,
                mImageTopLeft.x + kModeWidth - 8, mImageTopLeft.y + kModeHeight - 16};
  };
  const RECT image = lowerPart();
  const std::vector<UInt8> plain = ScreenPixels(image);

  ApplyFirstEffect();
  HWND box = WaitFor([this] { return FindVisibleWindowOf(mVistrel, "#32770"); }, 15000);
  ASSERT_NE(box, nullptr) << "the crash was not reported";
  const std::string says = ChildTexts(box);
  EXPECT_NE(says.find("\"Crashes\" crashed at render (access violation writing 0x00000010 at 0x"),
            std::string::npos)
      << says;
  EXPECT_NE(says.find("and is turned off"), std::string::npos) << says;
  FrameShot("effectcrash.png");
  SetForegroundWindow(box);
  Chord({VK_RETURN});
  ASSERT_NE(
      WaitFor([&] { return IsWindow(box) && IsWindowVisible(box) ? nullptr : HWND(1); }, 5000),
      nullptr)
      << "Enter left the report up";
  EXPECT_NE(WaitFor([&] { return ScreenPixels(image) == plain ? HWND(1) : nullptr; }, 10000),
            nullptr)
      << "the layer does not show through the crashed effect";
  // The composition drawn again after the box went: the plug-in is called no more, so nothing
  // is said again.
  RedrawWindow(mComp, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  EXPECT_EQ(FindVisibleWindowOf(mVistrel, "#32770"), nullptr)
      << "said again: " << ChildTexts(FindDialogOf(mVistrel));

  RECT window;
  GetWindowRect(mComp, &window);
  const POINT offset{mImageTopLeft.x - window.left, mImageTopLeft.y - window.top};
  SetEnvironmentVariableA("VISTREL_CRASH_AT", nullptr);
  SaveQuitAndStartOn("effect.cpj");
  if (HasFatalFailure()) return;
  mComp = WaitFor([&] { return FindChildTitled(mClient, "Comp 1"); }, 20000);
  ASSERT_NE(mComp, nullptr) << "no composition window after the reopen";
  GetWindowRect(mComp, &window);
  mImageTopLeft = POINT{window.left + offset.x, window.top + offset.y};
  const RECT reopened = lowerPart();
  // The front layer's half inverted by the effect, which the file kept.
  const int width = reopened.right - reopened.left;
  auto inverted = [&] {
    const std::vector<UInt8> now = ScreenPixels(reopened);
    const size_t at = (size_t((reopened.bottom - reopened.top) / 2) * width + width - 20) * 4;
    return now.size() == plain.size() && now[at + 2] == UInt8(255 - plain[at + 2]) &&
           now[at + 1] == UInt8(255 - plain[at + 1]) && now[at] == UInt8(255 - plain[at]);
  };
  EXPECT_NE(WaitFor([&] { return inverted() ? HWND(1) : nullptr; }, 10000), nullptr)
      << "the reopened project does not render the effect";
  EXPECT_EQ(FindVisibleWindowOf(mVistrel, "#32770"), nullptr) << ChildTexts(FindDialogOf(mVistrel));
  FrameShot("effectcrashreopened.png");
}

// "Add Track Matte" from the front layer's context menu puts a matte row under it, which passes
// the layer as it is; the row's layer popup takes the back layer and its channel popup
// Luminance, and the composition window shows the engine's frame of that recipe. The front
// layer's row dragged with the real mouse below the back layer's block puts it underneath, and
// the back layer shows. Ctrl+Z takes the move back and Undo Step each matte step, the matte row
// last
// (build/timeline-matte.png, build/timeline-drag.png, build/timeline-reorder.png).
TEST_F(LayerModeUnderWine, ATrackMatteFromTheContextMenuAndADraggedLayerRowChangeTheImageCtrlZ) {
  auto recipe = [](SInt32 channel, bool frontOnTop) {
    UInt8 p[4] = {};
    EXPECT_TRUE(RenderMatteRecipe(p, channel, frontOnTop));
    return RGB(p[2], p[1], p[0]);
  };
  const COLORREF front = RGB(kFront[0], kFront[1], kFront[2]);
  const COLORREF back = RGB(kBack[0], kBack[1], kBack[2]);
  const COLORREF luminance = recipe(ChannelMatteNode::kLuminance, true);
  ASSERT_EQ(recipe(0, true), front);  // the back layer's alpha is whole
  ASSERT_NE(luminance, front);
  ASSERT_NE(luminance, back);
  ASSERT_EQ(recipe(ChannelMatteNode::kLuminance, false), back);
  OpenModeProject();
  if (HasFatalFailure()) return;
  auto closeMenus = [] {
    for (int i = 0; i < 3 && FrontPopup() != nullptr; ++i) {
      const HWND open = FrontPopup();
      Chord({VK_ESCAPE});
      WaitUntil([&] { return FrontPopup() != open; }, 2000);
    }
  };

  // The front layer opened: Front, its Mattes, Effects and Properties groups, the five
  // properties (Opacity 9), Back. The matte row comes in as row 3, under Mattes, its layer
  // popup's frame where the Effects group's row has none.
  const COLORREF popupFrame = RGB(0xBE, 0xBE, 0xBE);
  auto matteRowShown = [&] {
    return At(TimelineWindow::kMatteLayerPopupLeft, Middle(3)) == popupFrame ? HWND(1) : nullptr;
  };
  const long closed = ValueSignature(9);
  for (int attempt = 0; attempt < 3 && ValueSignature(9) == closed; ++attempt) {
    ClickAt(6, Middle(1));
    WaitFor([&] { return ValueSignature(9) != closed ? HWND(1) : nullptr; }, 3000);
  }
  ASSERT_NE(ValueSignature(9), closed) << "the front layer's row did not open";
  ASSERT_EQ(matteRowShown(), nullptr);

  const POINT row = Screen(100, Middle(1));
  RightClick(row.x, row.y);
  HWND context = WaitFor([] { return PopupWithItems(6); }, 5000);
  if (context == nullptr) closeMenus();
  ASSERT_NE(context, nullptr) << "no context menu of six items";
  WaitForWindowToShow(context);
  ChooseItem(context, MenuBands(context)[2]);  // "Add Track Matte"
  EXPECT_EQ(FrontPopup(), nullptr) << "the context menu stays open";
  ASSERT_NE(WaitFor(matteRowShown, 5000), nullptr) << "no matte row under the front layer";
  EXPECT_EQ(Shown(), front) << "a matte without a layer changed the image";

  // A popup of the matte row: pressed, its menu of `count` items, the item chosen.
  auto choose = [&](int left, int width, size_t count, size_t item) {
    const POINT popup = Screen(left + width / 2, Middle(3));
    Press(popup.x, popup.y);
    Release(popup.x, popup.y);
    HWND menu = WaitFor([count] { return PopupWithItems(count); }, 5000);
    if (menu == nullptr) closeMenus();
    if (menu == nullptr) return false;
    WaitForWindowToShow(menu);
    ChooseItem(menu, MenuBands(menu)[item]);
    return FrontPopup() == nullptr;
  };
  // None, Front, Back: the back layer's alpha is whole, so the front shows as it was.
  ASSERT_TRUE(
      choose(TimelineWindow::kMatteLayerPopupLeft, TimelineWindow::kMatteLayerPopupWidth, 3, 2))
      << "no layer menu";
  ASSERT_TRUE(
      choose(TimelineWindow::kMatteChannelPopupLeft, TimelineWindow::kMatteChannelPopupWidth, 5, 4))
      << "no channel menu";
  EXPECT_TRUE(ShowsSoon(luminance, 2))
      << "the back's luminance as matte shows " << Hex(Shown()) << ", not " << Hex(luminance);
  FrameShot("timeline-matte.png");

  // The front layer's name pressed and dragged to the lower half of the back layer's row (11).
  const POINT from = Screen(100, Middle(1));
  const POINT to = Screen(100, Middle(11) + 4);
  // Read before the drag: the marker covers the separators.
  const int backBottom = RowBand(11).top + RowBand(11).height;
  Press(from.x, from.y);
  for (int i = 1; i <= 8; ++i) DragTo(from.x, from.y + (to.y - from.y) * i / 8);
  WaitForProgramIdle(mVistrel, 2000);
  // The marker's dashes start 6 pixels in, 2 on and 2 off.
  const int dash = 6 + 4 * 40, line = backBottom - 1;
  // The marker stays while the button is held: a loaded machine may take a while to draw it.
  const HWND marked = WaitFor(
      [&] { return At(dash, line) == TimelineWindow::kInsertionColor ? HWND(1) : nullptr; }, 6000);
  if (marked != nullptr) Shot("timeline-drag.png");  // the marker, the button still held
  Release(to.x, to.y);
  EXPECT_NE(marked, nullptr) << "no drop marker below the back layer";
  EXPECT_TRUE(ShowsSoon(back)) << "the front layer moved under shows " << Hex(Shown());
  // Rows now: Back, Front opened with its matte row (4) under its Mattes group.
  EXPECT_NE(WaitFor(
                [&] {
                  return At(TimelineWindow::kMatteLayerPopupLeft, Middle(4)) == popupFrame
                             ? HWND(1)
                             : nullptr;
                },
                5000),
            nullptr)
      << "the front layer's rows did not follow it";
  FrameShot("timeline-reorder.png");

  // Ctrl+Z takes the move back; Undo Step then the channel, the layer and the matte itself.
  SetForegroundWindow(mTimeline);
  WaitForWindowToTake(mTimeline);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_TRUE(ShowsSoon(luminance, 2)) << "after the move's undo " << Hex(Shown());
  EXPECT_NE(WaitFor(matteRowShown, 5000), nullptr) << "the front layer's rows are not back on top";
  UndoStep();
  EXPECT_TRUE(ShowsSoon(front)) << "after the channel's undo " << Hex(Shown());
  UndoStep();
  EXPECT_EQ(Shown(), front);
  UndoStep();
  EXPECT_NE(WaitFor([&] { return matteRowShown() ? nullptr : HWND(1); }, 5000), nullptr)
      << "the matte row stayed after the last undo";
  EXPECT_EQ(Shown(), front);
}

// The front layer's row opened and its Properties group closed by their triangles, then "Add
// Track Matte" twice from the layer's context menu: two matte rows under Mattes (the item stays
// enabled with a matte there). The strip's quality override and Quality switch clicked, Ctrl+Z;
// the view options' Expand All (build/timeline-viewoptions.png); Expand/Contract View's tool tip,
// a click on it and another (build/timeline-hint.png, -contracted.png, -expanded.png); New Layer
// named in its dialog, Ctrl+Z and Undo Step (build/timeline-newlayer.png);
// the window moved and enlarged and the span slider's right end dragged halfway in
// (build/timeline-strip.png, build/timeline-span.png). Saved with Ctrl+S, the program quit and
// started again on the project: the timeline in the same place and size with the same span, the
// rows open as they were left, both mattes under the open Mattes group, Properties closed
// (build/timeline-twomattes.png, build/timeline-reopened.png).
TEST_F(LayerModeUnderWine, OpenRowsAndASecondTrackMatteComeBackWithTheSavedProject) {
  OpenModeProject();
  if (HasFatalFailure()) return;
  const COLORREF popupFrame = RGB(0xBE, 0xBE, 0xBE);
  auto matteAt = [&](int row) {
    return At(TimelineWindow::kMatteLayerPopupLeft, Middle(row)) == popupFrame;
  };
  // A layer row: its mode popup, and no matte row's layer popup.
  auto layerAt = [&](int row) {
    return At(gOutline - CLayerItem::kModePopupInset, Middle(row)) == popupFrame && !matteAt(row);
  };
  auto closeMenus = [] {
    for (int i = 0; i < 3 && FrontPopup() != nullptr; ++i) {
      const HWND open = FrontPopup();
      Chord({VK_ESCAPE});
      WaitUntil([&] { return FrontPopup() != open; }, 2000);
    }
  };
  // Rows: Front, Mattes, Effects, Properties (4) with its five (Opacity 9), Back (10).
  const long closed = ValueSignature(9);
  for (int attempt = 0; attempt < 3 && ValueSignature(9) == closed; ++attempt) {
    ClickAt(6, Middle(1));
    WaitFor([&] { return ValueSignature(9) != closed ? HWND(1) : nullptr; }, 3000);
  }
  ASSERT_NE(ValueSignature(9), closed) << "the front layer's row did not open";
  const int groupTriangle = TimelineWindow::RowIndent(2) + 5;
  for (int attempt = 0; attempt < 3 && !layerAt(5); ++attempt) {
    ClickAt(groupTriangle, Middle(4));
    WaitFor([&] { return layerAt(5) ? HWND(1) : nullptr; }, 3000);
  }
  ASSERT_TRUE(layerAt(5)) << "the Properties group did not close: Back is not row 5";

  for (int matte = 3; matte <= 4; ++matte) {
    SCOPED_TRACE(matte);
    HWND context = nullptr;
    for (int attempt = 0; attempt < 3 && context == nullptr; ++attempt) {
      const POINT row = Screen(100, Middle(1));
      RightClick(row.x, row.y);
      context = WaitFor([] { return PopupWithItems(6); }, 5000);
      if (context == nullptr) closeMenus();
    }
    ASSERT_NE(context, nullptr) << "no context menu of six items";
    WaitForWindowToShow(context);
    ChooseItem(context, MenuBands(context)[2]);  // "Add Track Matte"
    EXPECT_EQ(FrontPopup(), nullptr) << "the context menu stays open";
    ASSERT_NE(WaitFor([&] { return matteAt(matte) ? HWND(1) : nullptr; }, 5000), nullptr)
        << "no matte row " << matte << " under the front layer";
  }
  EXPECT_TRUE(matteAt(3));
  EXPECT_TRUE(layerAt(7)) << "Back is not below Mattes, Effects and Properties";
  EXPECT_EQ(Shown(), RGB(kFront[0], kFront[1], kFront[2])) << "mattes without a layer cut";
  // The second matte takes the back layer's luminance; the first, without a layer, passes the
  // front on to it, so the image is the one-matte recipe's.
  UInt8 p[4] = {};
  ASSERT_TRUE(RenderMatteRecipe(p, ChannelMatteNode::kLuminance, true));
  const COLORREF luminance = RGB(p[2], p[1], p[0]);
  auto choose = [&](int left, int width, size_t count, size_t item) {
    const POINT popup = Screen(left + width / 2, Middle(4));
    Press(popup.x, popup.y);
    Release(popup.x, popup.y);
    HWND menu = WaitFor([count] { return PopupWithItems(count); }, 5000);
    if (menu == nullptr) closeMenus();
    if (menu == nullptr) return false;
    WaitForWindowToShow(menu);
    ChooseItem(menu, MenuBands(menu)[item]);
    return FrontPopup() == nullptr;
  };
  ASSERT_TRUE(
      choose(TimelineWindow::kMatteLayerPopupLeft, TimelineWindow::kMatteLayerPopupWidth, 3, 2))
      << "no layer menu on the second matte's row";
  ASSERT_TRUE(
      choose(TimelineWindow::kMatteChannelPopupLeft, TimelineWindow::kMatteChannelPopupWidth, 5, 4))
      << "no channel menu on the second matte's row";
  EXPECT_TRUE(ShowsSoon(luminance, 2))
      << "the second matte shows " << Hex(Shown()) << ", not " << Hex(luminance);
  FrameShot("timeline-twomattes.png");

  // The strip: the Quality switch takes no click while its override is off; the override's click
  // lets it, its click turns the composition's quality low, and Ctrl+Z puts it back.
  auto overrideOn = [&] { return At(Shifted(252), 4) == TimelineWindow::kOverrideOnColor; };
  auto qualityOn = [&] { return At(Shifted(246), 9) == TimelineWindow::kSwitchOnColor; };
  auto soon = [&](const std::function<bool()>& done) {
    return WaitFor([&] { return done() ? HWND(1) : nullptr; }, 3000) != nullptr;
  };
  ASSERT_FALSE(overrideOn());
  ASSERT_TRUE(qualityOn()) << "a new composition's quality is high";
  ClickAt(Shifted(252), 15);
  WaitForProgramToRest(mVistrel, mTimeline);
  EXPECT_TRUE(qualityOn()) << "the Quality switch took a click with its override off";
  ClickAt(Shifted(252), 4);
  EXPECT_TRUE(soon(overrideOn)) << "the quality override did not come on";
  ClickAt(Shifted(252), 15);
  EXPECT_TRUE(soon([&] { return !qualityOn(); })) << "the composition's quality did not go low";
  // Time is the input: the window looks at the composition four times a second, and the
  // quality stays low through three of its looks.
  Sleep(800);
  EXPECT_FALSE(qualityOn()) << "the composition's quality went back up";
  Shot("timeline-strip.png");
  EXPECT_FALSE(qualityOn()) << "the composition's quality went back up at the shot";
  SetForegroundWindow(mTimeline);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_TRUE(soon(qualityOn)) << "Ctrl+Z did not put the quality back";
  EXPECT_TRUE(overrideOn());

  // The view options' popup: "Expand All" opens the back layer's row too (its groups below it).
  const COLORREF groupBack = RGB(233, 233, 233);
  ASSERT_NE(At(300, Middle(8)), groupBack) << "a group row under Back before Expand All";
  HWND options = nullptr;
  for (int attempt = 0; attempt < 3 && options == nullptr; ++attempt) {
    const POINT button = Screen(Shifted(11), 11);
    Press(button.x, button.y);
    Release(button.x, button.y);
    options = WaitFor([] { return PopupWithItems(5); }, 5000);
    if (options == nullptr) closeMenus();
  }
  ASSERT_NE(options, nullptr) << "no view options menu of five items";
  WaitForWindowToShow(options);
  FrameShot("timeline-viewoptions.png");
  ChooseItem(options, MenuBands(options)[0]);  // "Expand All"
  EXPECT_TRUE(soon([&] { return At(300, Middle(8)) == groupBack; }))
      << "Expand All did not open the back layer's row";
  EXPECT_TRUE(layerAt(7));

  // Expand/Contract View: resting on it shows its tool tip; a click folds the time column away
  // (the window narrows to the names and switches), another brings it back at its width.
  const int timeLeft = gOutline + CLayerTimelineTable::kNavigatorWidth;
  auto press = [](POINT at) {
    ArriveAt(at);
    MouseAt(at, MOUSEEVENTF_LEFTDOWN);
    MouseAt(at, MOUSEEVENTF_LEFTUP);
  };
  auto clientWidth = [&] {
    RECT c{};
    GetClientRect(mTimeline, &c);
    return int(c.right);
  };
  auto widthSoon = [&](int width) {
    return WaitFor([&] { return clientWidth() == width ? HWND(1) : nullptr; }, 5000) != nullptr;
  };
  const POINT expandButton = Screen(Shifted(337), 12);
  auto hintText = [] {
    HWND hint = FindWindowA("VistrelHint", nullptr);
    char text[64] = {};
    if (hint != nullptr && IsWindowVisible(hint)) GetWindowTextA(hint, text, sizeof text);
    return std::string(text);
  };
  HWND hint = nullptr;
  for (int attempt = 0; attempt < 3 && hint == nullptr; ++attempt) {
    ArriveAt(Screen(Shifted(337), 40));  // off the button, so resting on it is entering it
    ArriveAt(expandButton);
    hint = WaitFor([&] { return hintText() == "Expand/Contract View" ? HWND(1) : nullptr; }, 5000);
  }
  EXPECT_NE(hint, nullptr) << "no tool tip on Expand/Contract View: \"" << hintText() << "\"";
  if (hint != nullptr) FrameShot("timeline-hint.png");
  const int expandedWidth = clientWidth();
  ASSERT_GT(expandedWidth, timeLeft + 100);
  press(expandButton);
  EXPECT_TRUE(widthSoon(timeLeft)) << "contracted, the client is " << clientWidth() << " wide";
  EXPECT_EQ(hintText(), "") << "the click left the tool tip";
  EXPECT_EQ(At(timeLeft - 10, 5), RGB(236, 236, 236)) << "the ruler's thumb shows contracted";
  EXPECT_TRUE(layerAt(7)) << "the rows changed with the layout";
  Shot("timeline-contracted.png");
  press(expandButton);
  EXPECT_TRUE(widthSoon(expandedWidth)) << "expanded, the client is " << clientWidth() << " wide";
  EXPECT_TRUE(soon([&] { return NowColumn() >= timeLeft; })) << "no current time line expanded";
  Shot("timeline-expanded.png");

  // New Layer: the name asked for ("Layer 1", the first of the run), Return, a layer on top of
  // Front (whose open row moves down one); the new layer is transparent. Ctrl+Z takes the layer,
  // Undo Step its clip.
  ASSERT_EQ(At(300, Middle(2)), groupBack) << "row 2 is not Front's Mattes group";
  RECT band{};
  GetClientRect(mTimeline, &band);
  press(Screen(timeLeft - 23, band.bottom - 7));
  HWND named = WaitFor([] { return FindWindowA(nullptr, "New Layer"); }, 10000);
  ASSERT_NE(named, nullptr) << "no New Layer dialog";
  EXPECT_NE(WaitForField(named, "Layer 1"), nullptr) << "the dialog offers " << FieldTexts(named);
  SetForegroundWindow(named);
  WaitForWindowToTake(named);
  Chord({VK_RETURN});
  EXPECT_NE(WaitFor([] { return FindWindowA(nullptr, "New Layer") ? nullptr : HWND(1); }, 10000),
            nullptr)
      << "the New Layer dialog stayed";
  EXPECT_TRUE(soon([&] { return layerAt(1) && layerAt(2); })) << "no new layer row over Front";
  EXPECT_TRUE(ShowsSoon(luminance, 2)) << "the new layer covers the composition: " << Hex(Shown());
  Shot("timeline-newlayer.png");
  SetForegroundWindow(mTimeline);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_TRUE(soon([&] { return At(300, Middle(2)) == groupBack; })) << "Ctrl+Z left the layer";
  UndoStep();
  EXPECT_TRUE(layerAt(7)) << "Undo Step of the clip changed the rows";
  EXPECT_TRUE(ShowsSoon(luminance, 2)) << "after the undos " << Hex(Shown());

  // A larger timeline, then the span slider's right end dragged halfway in: the ruler's frames
  // narrow to the bar's.
  SetWindowPos(mTimeline, nullptr, 40, 260, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RECT outer{};
  GetWindowRect(mTimeline, &outer);
  SetWindowPos(mTimeline, nullptr, 0, 0, outer.right - outer.left + 40,
               outer.bottom - outer.top + 32, SWP_NOMOVE | SWP_NOZORDER);
  WaitForProgramIdle(mVistrel, 2000);
  RECT client{};
  GetClientRect(mTimeline, &client);
  const int sliderY = client.bottom - TimelineWindow::kSpanBandHeight / 2;
  // The column after the bar (its last bar-coloured column, then the grip's line), 0 for none.
  auto barRight = [&] {
    for (int x = client.right - 1; x > gOutline; --x)
      if (At(x, sliderY - 3) == TimelineWindow::kSpanBarColor) return x + 2;
    return 0;
  };
  // The ruler's label ink right of the thumb's reach at the first frame.
  auto rulerInk = [&] {
    long sum = 0;
    for (int y = 1; y < 14; ++y)
      for (int x = gOutline + CLayerTimelineTable::kNavigatorWidth + 30; x < client.right; ++x) {
        const COLORREF c = At(x, y);
        if (GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100) sum += x * 64L + y;
      }
    return sum;
  };
  const int wholeRight = barRight();
  ASSERT_EQ(wholeRight, client.right) << "the bar does not span the slider";
  const long wholeInk = rulerInk();
  const int halfway = timeLeft + (client.right - timeLeft) / 2;
  const POINT grip = Screen(client.right - 2, sliderY);
  Press(grip.x, grip.y);
  for (int x = grip.x - 20; x > Screen(halfway, 0).x; x -= 20) DragTo(x, grip.y);
  DragTo(Screen(halfway, 0).x, grip.y);
  Release(Screen(halfway, 0).x, grip.y);
  EXPECT_NEAR(barRight(), halfway + 2, 2) << "the bar's right end did not follow the drag";
  const long narrowInk = rulerInk();
  EXPECT_NE(narrowInk, wholeInk) << "the ruler shows the same frames";
  Shot("timeline-span.png");
  const int savedBarRight = barRight();
  RECT savedPlace{};
  GetWindowRect(mTimeline, &savedPlace);
  MapWindowPoints(nullptr, mClient, reinterpret_cast<POINT*>(&savedPlace), 2);

  SaveQuitAndStartOn("layermode.cpj");
  if (HasFatalFailure()) return;
  // In its place, then forward by a click on its caption (the project window opens over its
  // left part).
  RECT placed{}, current{};
  for (int still = 0; still < 4; Sleep(250)) {
    GetWindowRect(mTimeline, &current);
    still = EqualRect(&current, &placed) ? still + 1 : 0;
    placed = current;
  }
  RECT reopenedPlace = placed;
  MapWindowPoints(nullptr, mClient, reinterpret_cast<POINT*>(&reopenedPlace), 2);
  EXPECT_TRUE(EqualRect(&reopenedPlace, &savedPlace))
      << "the timeline came back at " << reopenedPlace.left << "," << reopenedPlace.top << " "
      << reopenedPlace.right - reopenedPlace.left << "x" << reopenedPlace.bottom - reopenedPlace.top
      << ", not " << savedPlace.left << "," << savedPlace.top << " "
      << savedPlace.right - savedPlace.left << "x" << savedPlace.bottom - savedPlace.top;
  GetClientRect(mTimeline, &client);
  EXPECT_TRUE(soon([&] { return barRight() == savedBarRight; }))
      << "the reopened span slider's bar ends at " << barRight() << ", not " << savedBarRight;
  Press(placed.right - 200, placed.top + 8);
  Release(placed.right - 200, placed.top + 8);
  WaitForProgramIdle(mVistrel, 3000);
  EXPECT_NE(WaitFor([&] { return matteAt(3) && matteAt(4) ? HWND(1) : nullptr; }, 10000), nullptr)
      << "the reopened timeline does not show the front layer's two matte rows";
  EXPECT_TRUE(layerAt(1));
  EXPECT_TRUE(layerAt(7)) << "the Properties group did not stay closed";
  EXPECT_TRUE(ShowsSoon(luminance, 2))
      << "the reopened composition shows " << Hex(Shown()) << ", not " << Hex(luminance);
  Shot("timeline-reopened.png");
}

// Blur's reset button, a clip dragged from the project window onto the timeline, Blur's row
// dragged onto the new layer's row and a track matte's row dragged there too, each one step,
// each seen in the composition as the engine renders it or in the rows, and taken back with
// Ctrl+Z and Undo Step (build/timeline-reset.png, build/timeline-clipdrop.png,
// build/timeline-effectdrop.png, build/timeline-mattedrop.png).
TEST_F(LayerModeUnderWine, ResetAClipDroppedFromTheBinAndADraggedEffectRowCtrlZRestores) {
  const std::vector<UInt8> gaussian4 = RenderBlurRecipe(2, 4 << 16);
  const std::vector<UInt8> plain = RenderBlurRecipe(2, 4 << 16, false);
  ASSERT_NE(gaussian4, plain);
  ASSERT_TRUE(PutOnlyPlugIn("blur.aex")) << "no blur.aex beside " << kBuiltProgram;
  OpenModeProject(WriteStripesProject, "effect.cpj", kModeWidth / 2);
  if (HasFatalFailure()) return;
  auto matches = [&](const std::vector<UInt8>& expected) { return StripesShow(expected); };
  auto showsSoon = [&](const std::vector<UInt8>& expected) { return StripesShowSoon(expected); };
  auto ctrlZ = [&] {
    SetForegroundWindow(mTimeline);
    WaitForWindowToTake(mTimeline);
    Chord({VK_CONTROL, 'Z'});
  };
  ApplyFirstEffect();
  ASSERT_TRUE(matches(plain));

  // The layer opened, Blur (row 4, under the Effects group) opened, its Horizontal (row 8)
  // typed: 4 pixels.
  constexpr int kBlurRow = 4, kHorizontalRow = 8;
  const int triangle = TimelineWindow::RowIndent(3) + TimelineWindow::kEffectTriangleOffset + 4;
  ASSERT_TRUE(OpenEffectRow(kBlurRow, kHorizontalRow)) << "Blur's row did not open";
  const long zero = ValueSignature(kHorizontalRow);
  TypeIntoRow(kHorizontalRow, "4");
  ASSERT_TRUE(showsSoon(gaussian4)) << "Horizontal 4 does not show the engine's blur";

  // Reset, the row's first button (Blur has no options dialog: reset, then about at the edge).
  const int reset = gOutline - 2 * (CEffectItem::kButtonGap + CEffectItem::kButtonWidth) +
                    CEffectItem::kButtonWidth / 2;
  ClickAt(reset, Middle(kBlurRow));
  EXPECT_TRUE(showsSoon(plain)) << "reset left the blur";
  EXPECT_EQ(ValueSignature(kHorizontalRow), zero) << "the row does not show 0 again";
  FrameShot("timeline-reset.png");
  ctrlZ();
  EXPECT_TRUE(showsSoon(gaussian4)) << "Ctrl+Z did not take the reset back";

  // Blur's row closed again, then the project window's clip row (below the composition's)
  // dragged above the timeline's first row: a new layer of the stripes, unblurred, on top.
  ClickAt(triangle, Middle(kBlurRow));
  HWND client = FindChildOfClass(mFrame, "MDICLIENT");
  HWND bin = WaitFor([&] { return FindChildTitled(client, "effect.cpj"); }, 5000);
  ASSERT_NE(bin, nullptr) << "no project window";
  RECT timeline, binFrame, area;
  GetWindowRect(mTimeline, &timeline);
  GetWindowRect(bin, &binFrame);
  GetClientRect(client, &area);
  POINT corner{timeline.left, timeline.bottom + 4};
  ScreenToClient(client, &corner);
  // Above the timeline where the frame has no room below it.
  if (corner.y + (binFrame.bottom - binFrame.top) > area.bottom) {
    corner = POINT{timeline.left, timeline.top - 4 - (binFrame.bottom - binFrame.top)};
    ScreenToClient(client, &corner);
  }
  SetWindowPos(bin, HWND_TOP, corner.x, corner.y, 0, 0, SWP_NOSIZE);
  WaitForProgramIdle(mVistrel, 2000);
  DragRowOnto(bin, 2, Screen(200, Middle(1) - 4));
  EXPECT_TRUE(showsSoon(plain)) << "the dropped clip's layer does not cover the blurred one";
  // Rows: the new layer (1), then Stripes opened: its groups, Blur with its buttons' faces
  // showing at row 5.
  const int face = reset - CEffectItem::kButtonWidth / 2 + 2;
  EXPECT_NE(WaitFor(
                [&] {
                  return At(face, Middle(kBlurRow + 1) - 4) == RGB(0xE1, 0xE1, 0xE1) ? HWND(1)
                                                                                     : nullptr;
                },
                5000),
            nullptr)
      << "the rows did not make room for the new layer's row";
  FrameShot("timeline-clipdrop.png");

  // A row's name pressed at `from` and carried onto the new layer's row, where the marker shows
  // below the row, 54 pixels in (`shot` is the window with the button still held); whether it
  // showed.
  const POINT to = Screen(120, Middle(1));
  const int topRowBottom = RowBand(1).top + RowBand(1).height;  // before a marker covers it
  auto dragOntoTopRow = [&](POINT from, const char* shot) {
    Press(from.x, from.y);
    for (int i = 1; i <= 8; ++i) DragTo(from.x, from.y + (to.y - from.y) * i / 8);
    WaitForProgramIdle(mVistrel, 2000);
    const int line = topRowBottom - 1;
    const HWND marked = WaitFor(
        [&] {
          return At(54 + 6 + 4 * 20, line) == TimelineWindow::kInsertionColor ? HWND(1) : nullptr;
        },
        2000);
    if (marked != nullptr) Shot(shot);
    Release(to.x, to.y);
    return marked != nullptr;
  };
  // Blur's name dragged onto the new layer's row: the top layer is blurred now.
  EXPECT_TRUE(dragOntoTopRow(Screen(TimelineWindow::RowIndent(3) + 60, Middle(kBlurRow + 1)),
                             "timeline-effectdrag.png"))
      << "no drop marker under the new layer's row";
  EXPECT_TRUE(showsSoon(gaussian4)) << "Blur on the top layer does not show";
  FrameShot("timeline-effectdrop.png");

  // A track matte from the lower layer's context menu: its row (4) under the Mattes group, its
  // label dragged onto the top layer's row, where the matte goes.
  const COLORREF popupFrame = RGB(0xBE, 0xBE, 0xBE);
  auto matteRowAt = [&](int row) {
    return [&, row] {
      return At(TimelineWindow::kMatteLayerPopupLeft, Middle(row)) == popupFrame ? HWND(1)
                                                                                 : nullptr;
    };
  };
  auto noMatteRowAt = [&](int row) {
    return [&, row] { return matteRowAt(row)() ? nullptr : HWND(1); };
  };
  const POINT layerRow = Screen(100, Middle(2));
  RightClick(layerRow.x, layerRow.y);
  HWND context = WaitFor([] { return PopupWithItems(6); }, 5000);
  ASSERT_NE(context, nullptr) << "no layer context menu of six items";
  WaitForWindowToShow(context);
  ChooseItem(context, MenuBands(context)[2]);  // "Add Track Matte"
  ASSERT_NE(WaitFor(matteRowAt(4), 5000), nullptr) << "no matte row under the lower layer";
  EXPECT_TRUE(dragOntoTopRow(Screen(TimelineWindow::RowIndent(3) + 30, Middle(4)),
                             "timeline-mattedrag.png"))
      << "no drop marker under the top layer's row";
  EXPECT_NE(WaitFor(noMatteRowAt(4), 5000), nullptr) << "the matte stayed on the lower layer";
  // Opened, the top layer shows the matte under its own Mattes group.
  ClickAt(6, Middle(1));
  EXPECT_NE(WaitFor(matteRowAt(3), 5000), nullptr) << "the top layer has no matte row";
  FrameShot("timeline-mattedrop.png");
  ClickAt(6, Middle(1));
  ASSERT_NE(WaitFor(noMatteRowAt(3), 5000), nullptr) << "the top layer's row did not close";
  // Ctrl+Z takes the last step back; Undo Step then each one before it: the matte added, Blur's
  // move (back on the lower layer, covered), the dropped layer (Blur shows again).
  ctrlZ();
  EXPECT_NE(WaitFor(matteRowAt(4), 5000), nullptr) << "Ctrl+Z did not bring the matte back";
  UndoStep();
  EXPECT_NE(WaitFor(noMatteRowAt(4), 5000), nullptr) << "Undo Step left the added matte";
  UndoStep();
  EXPECT_TRUE(showsSoon(plain)) << "the effect's move was not taken back";
  UndoStep();
  EXPECT_TRUE(showsSoon(gaussian4)) << "the dropped layer stayed";
}

// A layer with a rotospline shows its matte's row under its Mattes group: the row's switch turns
// the matte off (the stripes show whole), its motion blur box is set, each one step; Ctrl+Z and
// Undo Step take them back (build/timeline-roto.png).
TEST_F(LayerModeUnderWine, TheRotosplineMatteRowsSwitchesAreOneStepEachCtrlZRestores) {
  const std::vector<UInt8> cut = RenderRotoRecipe(true), whole = RenderRotoRecipe(false);
  ASSERT_FALSE(cut.empty());
  ASSERT_NE(cut, whole);
  OpenModeProject(WriteRotoProject, "roto.cpj", kModeWidth / 2);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(StripesShowSoon(cut)) << "the rotospline does not cut the stripes";

  // Rows: Stripes, Mattes, Rotosplines (3), Effects, Properties, ...: the switch, then the
  // motion blur box where a track matte's invert box is.
  constexpr int kRotoRow = 3;
  const int onOff = TimelineWindow::RowIndent(3) + CEffectItem::kSwitchInset;
  const int blurBox = gOutline - TimelineWindow::kMatteInvertInset;
  // A box whose left edge is at x: checked when its inside holds the mark's ink.
  auto checked = [&](int x) -> HWND {
    const TimelineRowBand band = RowBand(kRotoRow);
    const int top = band.top + (band.height - 1 - CEffectItem::kSwitchSize) / 2;
    for (int y = top + 2; y < top + CEffectItem::kSwitchSize - 2; ++y)
      for (int h = x + 2; h < x + CEffectItem::kSwitchSize - 2; ++h)
        if (GetRValue(At(h, y)) < 150) return HWND(1);
    return nullptr;
  };
  const long closed = ValueSignature(9);
  for (int attempt = 0; attempt < 3 && ValueSignature(9) == closed; ++attempt) {
    ClickAt(6, Middle(1));
    WaitFor([&] { return ValueSignature(9) != closed ? HWND(1) : nullptr; }, 3000);
  }
  ASSERT_NE(ValueSignature(9), closed) << "the layer's row did not open";
  ASSERT_NE(checked(onOff), nullptr) << "the rotospline matte's switch is not on";
  ASSERT_EQ(checked(blurBox), nullptr) << "motion blur is on";

  const int boxMiddle = CEffectItem::kSwitchSize / 2;
  ClickAt(onOff + boxMiddle, Middle(kRotoRow));
  EXPECT_TRUE(StripesShowSoon(whole)) << "the matte switched off still cuts";
  EXPECT_EQ(checked(onOff), nullptr) << "the switch still shows on";
  ClickAt(onOff + boxMiddle, Middle(kRotoRow));
  EXPECT_TRUE(StripesShowSoon(cut)) << "the matte switched on again does not cut";
  ClickAt(blurBox + boxMiddle, Middle(kRotoRow));
  EXPECT_NE(WaitFor([&] { return checked(blurBox); }, 5000), nullptr) << "no motion blur check";
  FrameShot("timeline-roto.png");

  SetForegroundWindow(mTimeline);
  WaitForWindowToTake(mTimeline);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_NE(WaitFor([&] { return checked(blurBox) ? nullptr : HWND(1); }, 5000), nullptr)
      << "Ctrl+Z left motion blur on";
  UndoStep();
  EXPECT_TRUE(StripesShowSoon(whole)) << "Undo Step did not switch the matte off again";
  UndoStep();
  EXPECT_TRUE(StripesShowSoon(cut)) << "Undo Step did not switch the matte on again";
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
