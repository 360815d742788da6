// Effects applied to a layer in the real program under Wine by real input, then rendered: the
// frames the program shows or writes are held byte for byte to the test host's render of the same
// plug-ins (the DLLs of the build loaded here) at the same settings, on the same layer frames,
// placed where the composition places the layer. The tests run on a 1024 x 768 desktop of their
// own; screenshots: build/effects-render-*.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anim/PointConversions.h"
#include "app/core/AppClasses.h"
#include "app/core/StartupServices.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "app/shell/SingleInstance.h"
#include "clip/RawFrameImporter.h"
#include "comp/ClipLayerSource.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "effects/CompEffectNode.h"
#include "effects/EffectKinds.h"
#include "effects/EffectModule.h"
#include "effects/EffectNodeKinds.h"
#include "effects/EffectsMenu.h"
#include "effects/PlugInFiles_win32.h"
#include "graphics/ImageMemoryBudget.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Files.h"
#include "plugins/frame/Deliverables.h"
#include "tests/app/core/EffectSession_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramPalettes_win32.h"
#include "tests/app/core/ProgramRender_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/platform/movie/MovieTestSupport.h"
#include "tests/plugins/host/TestHost.h"
#include "tests/timeline/TimelineExpand_win32.h"
#include "tests/ui/ScreenPng_win32.h"
#include "tests/win32/ScreenBmp_win32.h"
#include "timeline/TimelineTable.h"
#include "timeline/TimelineWindow_win32.h"
#include "viewers/comp/LayerDrag.h"

using pftest::TestHost;
using pftest::TestWorld;

namespace {

using namespace effectsession;

constexpr char kDesktop[] = "VistrelEffectsRender";
constexpr char kDesktopSize[] = "1024x768";
// The composition and its layer: an 80 x 60 clip centred in 200 x 150, so its top-left corner
// lies at (60, 45).
constexpr int kCompW = 200, kCompH = 150, kLayerW = 80, kLayerH = 60, kLayerX = 60, kLayerY = 45;

// The program's copy beside the built plug-ins.
void MakeWorkFolder() {
  WorkFolderName() = "effects-render";
  effectsession::MakeWorkFolder();
}

// Frame n (0-based) of the layer's clip, BGRA: red, a 20 x 20 blue square that moves 3 pixels
// right each frame from x 20, and a green stripe down the left edge.
std::vector<UInt8> LayerFrame(int n) {
  std::vector<UInt8> frame(size_t(kLayerW) * kLayerH * 4);
  for (int y = 0; y < kLayerH; ++y)
    for (int x = 0; x < kLayerW; ++x) {
      UInt8* p = &frame[(size_t(y) * kLayerW + x) * 4];
      const bool blue = x >= 20 + 3 * n && x < 40 + 3 * n && y >= 20 && y < 40;
      const bool green = x < 6;
      p[0] = blue ? 255 : 0;
      p[1] = green ? 200 : 0;
      p[2] = blue || green ? 0 : 255;
      p[3] = 255;
    }
  return frame;
}

// A grey ramp from black on the left to white on the right: a depth layer.
std::vector<UInt8> RampFrame() {
  std::vector<UInt8> frame(size_t(kLayerW) * kLayerH * 4);
  for (int y = 0; y < kLayerH; ++y)
    for (int x = 0; x < kLayerW; ++x) {
      UInt8* p = &frame[(size_t(y) * kLayerW + x) * 4];
      p[0] = p[1] = p[2] = UInt8(x * 255 / (kLayerW - 1));
      p[3] = 255;
    }
  return frame;
}

Clip* AddClip(Project& project, const std::string& name, const std::vector<std::vector<UInt8>>& f,
              double rate = 30.0, double aspect = 1.0) {
  const std::string folder = WorkFolder();
  RawFootageHeader header;
  header.width = kLayerW;
  header.height = kLayerH;
  header.frameCount = UInt16(f.size());
  if (!WriteRawFootage(folder + "\\" + name + ".vraw", header, f)) return nullptr;
  auto* clip = new Clip();
  clip->SetName(name);
  FSSpec footage{};
  FSMakeFSSpecFromPath((folder + "\\" + name + ".vraw").c_str(), &footage);
  clip->SetFootage(footage, kRawFootageType);
  clip->SetFullRect(Rect{0, 0, kLayerH, kLayerW});
  const SInt32 count = SInt32(f.size());
  clip->SetFrameRange(ClipFrameRange{false, 1, count});
  clip->GetInOutRange() = ClipFrameRange{false, 1, count};
  clip->GetLoadRange() = ClipFrameRange{false, 1, count};
  clip->SetFrameRate(rate);
  clip->SetPixelAspect(aspect);
  project.AddClip(ClipRef(clip));
  return clip;
}

struct ProjectShape {
  int frames = 1;
  bool depthLayer = false;  // a ramp layer under the clip's, hidden by it
  int shutterDegrees = 0;   // the composition's shutter; 0 leaves its own
  bool layerBlur = false;   // the layer's motion blur switch
  double rate = 30.0;       // the composition's and the clip's frames a second
  double clipAspect = 1.0;  // the clip's pixel aspect (the composition's is 1)
};

// A project of one composition `frames` long holding the clip's layer (and the ramp's under it).
bool WriteProject(const std::string& name, const ProjectShape& shape) {
  RegisterAppClasses();
  auto* doc = new ProjectDoc(nullptr, name);
  Project* project = doc->GetProject();
  std::vector<std::vector<UInt8>> frames;
  for (int n = 0; n < shape.frames; ++n) frames.push_back(LayerFrame(n));
  Clip* clip = AddClip(*project, "layer", frames, shape.rate, shape.clipAspect);
  Clip* ramp = shape.depthLayer ? AddClip(*project, "depth", {RampFrame()}) : nullptr;
  if (clip == nullptr || (shape.depthLayer && ramp == nullptr)) return false;
  auto* composition = new CorvaxCompGraph();
  composition->SetName("Composite 1");
  composition->SetBounds(Rect{0, 0, kCompH, kCompW});
  composition->SetFrameRate(shape.rate);
  composition->SetDuration(shape.frames);
  if (shape.shutterDegrees > 0) composition->SetShutter(0, shape.shutterDegrees * 1000 / 360);
  NodeGraph& graph = composition->GetNodeGraph();
  // The sources live until the project is written.
  std::unique_ptr<ClipLayerSource> depthSource;
  if (ramp != nullptr) {
    depthSource = std::make_unique<ClipLayerSource>(*ramp);
    CompLayer& depth = graph.AddLayer(std::make_unique<CompLayer>(depthSource.get()));
    depth.SetName("depth");
    SetLayerPosition(depth, kCompW / 2, kCompH / 2, graph.GetCurrentTime());
  }
  ClipLayerSource source(*clip);
  CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&source));
  layer.SetName("layer");  // as the program names a layer: by its clip
  SetLayerPosition(layer, kCompW / 2, kCompH / 2, graph.GetCurrentTime());
  layer.GetGeometryNode().SetMotionBlur(shape.layerBlur);
  project->AddComposition(composition);
  FSSpec saved{};
  FSMakeFSSpecFromPath((WorkFolder() + "\\" + name).c_str(), &saved);
  doc->SetFileSpec(saved);
  doc->DoSave();
  delete doc;
  return GetFileAttributesA((WorkFolder() + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// ---- The test host's render -------------------------------------------------------------------

// A build's DLL loaded here; null when it did not load.
PF_EffectEntry Entry(const std::string& deliverable) {
  PF_EffectEntry entry = nullptr;
  std::string why;
  if (LoadEffectModule(kBin + "/Plug-ins/" + deliverable + ".aex", "main", entry, why) != 0) {
    ADD_FAILURE() << deliverable << ": " << why;
    return nullptr;
  }
  return entry;
}

TestWorld WorldOf(const std::vector<UInt8>& bgra) { return WorldOfBgra(bgra, kLayerW, kLayerH); }

// One plug-in on the test host as a composition's node sends it: set up, its parameters at their
// defaults over the input (points from their per cent of the layer into pixels, as the
// composition converts them), `set` for the rest, then frame set-up, render and set-down at
// high quality, at composition frame n of a layer `frames` long. `earlier` answers the plug-in's
// checkouts of its own layer at other times (frame index from 0); outside the layer's frames it
// has no layer. The output, ARGB.
std::vector<uint8_t> HostRender(PF_EffectEntry entry, TestWorld& input, int n, int frames,
                                const std::function<void(TestHost&)>& set,
                                std::vector<TestWorld>* earlier = nullptr, int32_t shutterAngle = 0,
                                double rate = 30.0) {
  TestHost host(kLayerW, kLayerH);
  const FrameTime t = TimeOfFrame(n, rate), first = TimeOfFrame(1, rate);
  if (earlier != nullptr)
    for (int32_t at = first.value; at < first.value + frames * t.step; ++at)
      host.SetLayerFrame(0, at, &(*earlier)[size_t((at - first.value) / t.step)]);
  host.SetLayerSpan(first.value, first.value + frames * t.step - 1);
  EXPECT_EQ(host.SetUp(entry), PF_Err_NONE);
  EXPECT_EQ(host.Send(entry, PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
  host.BuildParams(input);
  PointsInPixels(host, kLayerW, kLayerH);
  if (set) set(host);
  SetFrameTime(host, t, frames);
  PF_InData& in = host.InData();
  in.shutter_angle = shutterAngle;
  host.SetQuality(PF_Quality_HI);
  TestWorld output(kLayerW, kLayerH);
  EXPECT_EQ(host.Send(entry, PF_Cmd_FRAME_SETUP), PF_Err_NONE);
  EXPECT_EQ(host.Call(entry, PF_Cmd_RENDER, output.World()), PF_Err_NONE);
  EXPECT_EQ(host.Send(entry, PF_Cmd_FRAME_SETDOWN), PF_Err_NONE);
  host.Send(entry, PF_Cmd_SEQUENCE_SETDOWN);
  host.Send(entry, PF_Cmd_GLOBAL_SETDOWN);
  return output.Bytes();
}

// How a composition frame (BGRA, kCompW x kCompH) holds the layer's rendered pixels (ARGB) at
// the layer's place: every opaque rendered pixel is looked up (partly covered ones take the
// black backdrop and are left out), and every pixel outside the layer must be black.
struct Compared {
  size_t opaque = 0, differing = 0;
  std::string first;
};
Compared CompareFrame(const std::vector<uint8_t>& layerArgb, const UInt8* compBgra) {
  Compared c;
  for (int y = 0; y < kCompH; ++y)
    for (int x = 0; x < kCompW; ++x) {
      const UInt8* seen = compBgra + (size_t(y) * kCompW + x) * 4;
      const int lx = x - kLayerX, ly = y - kLayerY;
      const bool inLayer = lx >= 0 && ly >= 0 && lx < kLayerW && ly < kLayerH;
      uint32_t want = 0;
      if (inLayer) {
        const uint8_t* p = &layerArgb[(size_t(ly) * kLayerW + lx) * 4];
        if (p[0] != 255) continue;
        ++c.opaque;
        want = uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
      }
      const uint32_t got = uint32_t(seen[2]) << 16 | uint32_t(seen[1]) << 8 | seen[0];
      if (got == want) continue;
      if (c.differing++ == 0) c.first = DifferenceText(x, y, want, got);
    }
  return c;
}

// ---- The program --------------------------------------------------------------------------------

// The program on a project of the work folder with its composition window and timeline open, the
// clip's layer found by its red.
struct Session : RedSession {
  POINT layer{};  // the layer's top-left corner on the screen

  void Start(const std::string& project) {
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    Open(project);
    if (::testing::Test::HasFatalFailure()) return;
    // The composition window made active, until it shows the layer's red whole (the layer's
    // green stripe takes its first 6 columns).
    red = WaitForBox(comp, 0xFF0000u, kLayerW - 6);
    ASSERT_EQ(red.right - red.left, kLayerW - 6) << "the composition does not show the layer";
    layer = POINT{red.left - 6, red.top};
  }
  // A point of the layer on the screen.
  POINT At(int x, int y) const { return POINT{layer.x + x, layer.y + y}; }
  // The composition window's client area as it shows now, and where the composition's top-left
  // corner lies in it.
  std::vector<uint32_t> Capture(RECT* area = nullptr) const {
    RECT a;
    GetClientRect(comp, &a);
    MapWindowPoints(comp, nullptr, reinterpret_cast<POINT*>(&a), 2);
    if (area) *area = a;
    return ReadScreenPixels(a);
  }
  void Settle() const {
    WaitForProgramIdle(vistrel, 5000);
    std::vector<uint32_t> last = Capture();
    WaitUntil(
        [&] {
          std::vector<uint32_t> now = Capture();
          const bool same = now == last;
          last = std::move(now);
          return same;
        },
        5000);
  }
  // A click on the composition's empty corner, away from the layer: the layer's handles go.
  void SelectNothing() const {
    Click(layer.x - 50, layer.y - 40);
    Settle();
  }
  void SelectLayer() const {
    ArriveAt(At(20, 50));
    Click(At(20, 50).x, At(20, 50).y);
    WaitForProgramIdle(vistrel, 5000);
  }
  void Shot(const std::string& name) const {
    RECT r;
    GetWindowRect(frame, &r);
    RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WaitForProgramIdle(vistrel, 3000);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/effects-render-" + name + ".png", r))
        << name;
  }
  // Opens the layer's row and then its first effect's (row 4), until row `lastRow` shows; each
  // click pressed again, once the program is idle, while the row still shows closed.
  bool OpenEffectRows(int lastRow) const {
    SendMessageA(client, WM_MDIACTIVATE, WPARAM(timeline), 0);
    WaitForProgramIdle(vistrel, 3000);
    const auto rowsSoon = [&](const POINT& at, int row) {
      const long closed = Ink(row);
      for (int attempt = 0; attempt < 3 && Ink(row) == closed; ++attempt) {
        Click(at.x, at.y);
        WaitUntil([&] { return Ink(row) != closed; }, 3000);
        WaitForProgramIdle(vistrel, 5000);
      }
      return Ink(row) != closed;
    };
    if (!rowsSoon(Row(6, 1), 2)) return false;
    return rowsSoon(
        Row(TimelineWindow::RowIndent(3) + TimelineWindow::kEffectTriangleOffset + 4, 4), lastRow);
  }
  void Activate(HWND window) const {
    SendMessageA(client, WM_MDIACTIVATE, WPARAM(window), 0);
    WaitForProgramIdle(vistrel, 3000);
  }
  void Save(const std::string& name) const { SaveByKeys(*this, name); }
  void Quit() { QuitIfRunning(*this); }
};

// A plug-in applied to the selected layer from its Effects submenu with real keys (`category`
// downs from the menu's top); each key that opens a menu sent again when a loaded program lost it.
bool ApplyEffect(const Session& s, int category, const std::string& categoryName,
                 const std::string& matchName) {
  if (!effectsession::ApplyEffect(s.vistrel.info.dwThreadId, category, categoryName, matchName))
    return false;
  WaitForProgramIdle(s.vistrel, 5000);
  return true;
}

// The button of a style (BS_CHECKBOX ...) titled `text`, or null.
HWND ButtonTitled(HWND dialog, const char* text, LONG style) {
  for (HWND w : VisibleChildren(dialog, "button"))
    if (WindowText(w) == text && (GetWindowLongA(w, GWL_STYLE) & BS_TYPEMASK) == style) return w;
  return nullptr;
}

// The composition rendered to a movie by real input, with "Use Motion Blur" checked in the
// Render Composite dialog's Render Options when asked; true once the movie holds `frames` frames.
bool RenderMovie(const Session& s, const std::string& path, int frames, bool motionBlur) {
  const auto blurred = [&](HWND render) {
    const auto height = [render] {
      RECT r{};
      GetClientRect(render, &r);
      return r.bottom - r.top;
    };
    const LONG folded = height();
    HWND section = ButtonTitled(render, "Render Options", BS_CHECKBOX);
    EXPECT_NE(section, nullptr) << ChildTexts(render);
    if (section == nullptr) return false;
    EXPECT_TRUE(Until(
        [&] {
          RECT r{};
          GetWindowRect(section, &r);
          ArriveAt(POINT{r.left + 8, (r.top + r.bottom) / 2});
          Click(r.left + 8, (r.top + r.bottom) / 2);
        },
        [&] { return height() == folded + 90; }))
        << "the Render Options section did not open";
    HWND blur = ButtonTitled(render, "Use Motion Blur", BS_CHECKBOX);
    EXPECT_NE(blur, nullptr) << ChildTexts(render);
    if (blur == nullptr) return false;
    if (SendMessageA(blur, BM_GETCHECK, 0, 0) != BST_CHECKED) {
      EXPECT_TRUE(Until([&] { ClickWindow(blur); },
                        [&] { return SendMessageA(blur, BM_GETCHECK, 0, 0) == BST_CHECKED; }))
          << "\"Use Motion Blur\" was not checked";
    }
    s.Shot("render-options");
    return true;
  };
  return effectsession::RenderMovie(s, path, frames, "effects-render-save-lost.png",
                                    motionBlur ? std::function<bool(HWND)>(blurred) : nullptr);
}

// A movie's frame as a PPM beside the screenshots, to be looked at.
void KeepFrame(const TestFrame& frame, const std::string& name) {
  FILE* out = std::fopen((kShotFolder + "/effects-render-" + name + ".ppm").c_str(), "wb");
  ASSERT_NE(out, nullptr) << name;
  std::fprintf(out, "P6\n%d %d\n255\n", int(frame.width), int(frame.height));
  for (size_t i = 0; i + 3 < frame.bgra.size(); i += 4) {
    const UInt8 rgb[3] = {frame.bgra[i + 2], frame.bgra[i + 1], frame.bgra[i]};
    std::fwrite(rgb, 1, 3, out);
  }
  std::fclose(out);
}

// The saved project read in this process, its effects made by match name from this process's scan
// of the same "Plug-ins" (the libraries loaded from the build); null when it did not open.
std::unique_ptr<ProjectDoc> OpenSaved(const std::string& name) {
  SetGWorldBudgetForTesting(64u << 20);
  RegisterAppClasses();
  RegisterRawFrameImporter();
  QuietFiles files;
  if (CountEffectPlugins() == 0) ScanEffectPlugins(&files, WorkFolder() + "\\");
  // The build's copies: one loaded here from the work folder could not be replaced by the next
  // test's copy.
  LCommander& lender = EffectsLender([](const std::string& path, const std::string& entryName,
                                        PF_EffectEntry& entry, std::string& why) {
    const size_t leaf = path.find_last_of("\\/");
    return LoadEffectModule(kBin + "/Plug-ins/" + path.substr(leaf + 1), entryName, entry, why);
  });
  FSSpec spec{};
  FSMakeFSSpecFromPath((WorkFolder() + "\\" + name).c_str(), &spec);
  try {
    return std::unique_ptr<ProjectDoc>(ProjectDoc::OpenFile(spec, &lender));
  } catch (const LException& e) {
    ADD_FAILURE() << name << ": " << e.what();
    return nullptr;
  }
}

// The clip's layer of the saved composition (its top layer) and that layer's first effect.
CompEffectNode* SavedEffect(ProjectDoc& doc, int index = 0) {
  CorvaxCompGraph* composition = doc.GetProject()->GetFirstComposition();
  if (composition == nullptr) return nullptr;
  NodeGraph& graph = composition->GetNodeGraph();
  if (graph.GetLayerCount() < 1) return nullptr;
  CompLayer& layer = graph.GetLayer(graph.GetLayerCount() - 1);
  if (layer.GetEffectCount() <= index) return nullptr;
  return dynamic_cast<CompEffectNode*>(&layer.GetEffect(index));
}

// A point parameter as the composition hands it to a plug-in: in the parameter array in layer
// pixels, through checkout_param in fractions of the layer (16.16).
PF_PointDef PointInPixels(KeyframedParameter& parameter, const Time& t) {
  const ParameterValue& v = parameter.GetValueAt(t);
  Point2D<float> p{float(v.GetDimension(0)), float(v.GetDimension(1))};
  PointParameterToPixels(parameter, p);
  PF_PointDef d{};
  d.x_value = PF_Fixed(double(p.x) * 65536.0);
  d.y_value = PF_Fixed(double(p.y) * 65536.0);
  return d;
}
PF_PointDef PointInFractions(KeyframedParameter& parameter, const Time& t) {
  const ParameterValue& v = parameter.GetValueAt(t);
  Point2D<float> p{float(v.GetDimension(0)) * 0.01f, float(v.GetDimension(1)) * 0.01f};
  PF_PointDef d{};
  d.x_value = PF_Fixed(double(p.x) * 65536.0);
  d.y_value = PF_Fixed(double(p.y) * 65536.0);
  return d;
}

// The timeline made as tall as the program's window allows, so that an effect's long list of rows
// shows whole (a window's layout, not what is tested).
void TallTimeline(const Session& s) {
  RECT area;
  GetClientRect(s.client, &area);
  SetWindowPos(s.timeline, HWND_TOP, 0, 0, area.right, area.bottom, SWP_SHOWWINDOW);
  WaitForProgramIdle(s.vistrel, 3000);
  s.Activate(s.timeline);
}

// A value typed into a parameter's timeline row and entered: its value field clicked, the
// digits typed, Return; again while `took` does not see it.
void TypeIntoRow(const Session& s, int row, const std::string& value,
                 const std::function<bool()>& took, SInt32 kind = kFixedSliderControl) {
  const POINT field = ScreenPointOf(s.timeline, TimelineFieldMiddle(s.timeline, row, kind));
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (attempt > 0) {
      std::printf("%s typed again into row %d (attempt %d)\n", value.c_str(), row, attempt + 1);
      Chord({VK_ESCAPE});
      WaitForProgramIdle(s.vistrel, 3000);
    }
    Click(field.x, field.y);
    TypeText(value);
    Chord({VK_RETURN});
    WaitForProgramIdle(s.vistrel, 5000);
    if (took()) return;
  }
}

// A layer parameter's row: its popup pressed, the item `downs` keys down taken with Return (1 is
// "None", then the layers from the top one); pressed again while no menu came.
void ChooseFromLayerPopup(const Session& s, int row, int downs) {
  const POINT popup = s.Row(s.namesWidth - 30, row);
  for (int attempt = 0; attempt < 3; ++attempt) {
    ArriveAt(popup);
    Click(popup.x, popup.y);
    if (WaitFor([] { return VisibleMenus() > 0 ? HWND(1) : nullptr; }, 3000) == nullptr) continue;
    s.Shot("layer-popup");
    for (int i = 0; i < downs; ++i) Chord({VK_DOWN});
    Chord({VK_RETURN});
    WaitFor([] { return VisibleMenus() == 0 ? HWND(1) : nullptr; }, 3000);
    WaitForProgramIdle(s.vistrel, 5000);
    return;
  }
  ADD_FAILURE() << "row " << row << "'s layer popup did not open";
}

// The saved effect's layer parameter: the index of the layer it names in its composition, -1 for
// none.
SInt32 ChosenLayerIndex(CompEffectNode& effect, PF_ParamIndex index, const NodeGraph& graph) {
  KeyframedParameter* parameter = effect.GetEffectParameter(index);
  const auto* value = parameter != nullptr
                          ? dynamic_cast<const LayerParameterValue*>(&parameter->GetValueAt(Time()))
                          : nullptr;
  if (value == nullptr || value->GetLayerRef().IsNull()) return -1;
  return graph.GetLayerIndex(value->GetLayerRef().GetLayerID());
}

SInt32 SavedLong(CompEffectNode& effect, PF_ParamIndex index) {
  KeyframedParameter* parameter = effect.GetEffectParameter(index);
  const auto* value = parameter != nullptr
                          ? dynamic_cast<const LongParameterValue*>(&parameter->GetValueAt(Time()))
                          : nullptr;
  return value ? value->GetValue() : INT32_MIN;
}

constexpr int kMovieFrames = 10;

// Swirl Warp and then Echo Corridor from Effects > Distort on the layer of a 10-frame composition,
// by keys, at their defaults; the composition rendered to a QuickTime movie by Composite > Render
// Composite... Every frame of the movie holds the test host's render: Swirl Warp on the clip's
// frame, then Echo Corridor on that with the clip's earlier frames as its echoes (the layer's own
// frames before any effect), the layer at its place over black (effects-render-corridor-*.ppm).
TEST(EffectsRender, SwirlWarpAndEchoCorridorRenderToAMovieAsOnTheTestHost) {
  MakeWorkFolder();
  ASSERT_TRUE(WriteProject("corridor.cpj", ProjectShape{kMovieFrames}));
  Session s;
  s.Start("corridor.cpj");
  if (HasFatalFailure()) return;
  s.SelectLayer();
  ASSERT_TRUE(ApplyEffect(s, 3, "Distort", "GMBX Swirl Warp Pro"))
      << "no Swirl Warp in Effects > Distort, or its menus did not open";
  ASSERT_TRUE(ApplyEffect(s, 3, "Distort", "GMBX Echo Corridor"))
      << "no Echo Corridor in Effects > Distort, or its menus did not open";
  ASSERT_EQ(FindVisibleWindowOf(s.vistrel, "#32770"), nullptr)
      << ChildTexts(FindDialogOf(s.vistrel));
  s.SelectNothing();
  s.Shot("corridor-applied");
  const std::string movie = WorkFolder() + "\\corridor.mov";
  DeleteFileA(movie.c_str());
  ASSERT_TRUE(RenderMovie(s, movie, kMovieFrames, false));
  s.Shot("corridor-rendered");
  s.Quit();

  PF_EffectEntry swirl = Entry("Swirlwarp"), echo = Entry("Echocorridor");
  ASSERT_NE(swirl, nullptr);
  ASSERT_NE(echo, nullptr);
  SetGWorldBudgetForTesting(64u << 20);
  std::vector<TestWorld> clip;
  for (int n = 0; n < kMovieFrames; ++n) clip.push_back(WorldOf(LayerFrame(n)));
  const std::vector<TestFrame> frames = ReadMovie(movie);
  ASSERT_EQ(frames.size(), size_t(kMovieFrames));
  for (int n = 1; n <= kMovieFrames; ++n) {
    SCOPED_TRACE("frame " + std::to_string(n));
    TestWorld swirled(kLayerW, kLayerH);
    swirled.SetBytes(HostRender(swirl, clip[size_t(n - 1)], n, kMovieFrames, nullptr));
    const std::vector<uint8_t> layer = HostRender(echo, swirled, n, kMovieFrames, nullptr, &clip);
    const TestFrame& got = frames[size_t(n - 1)];
    ASSERT_EQ(got.width, kCompW);
    ASSERT_EQ(got.height, kCompH);
    if (n == 1 || n == kMovieFrames) KeepFrame(got, "corridor-" + std::to_string(n));
    const Compared c = CompareFrame(layer, got.bgra.data());
    EXPECT_GT(c.opaque, size_t(kLayerW * kLayerH / 2));
    EXPECT_EQ(c.differing, 0u) << "first at " << c.first;
    // The echoes of earlier frames show: the last frame is not Swirl Warp's alone.
    if (n == kMovieFrames) {
      EXPECT_NE(layer, swirled.Bytes()) << "no echo drawn";
    }
  }
}

// Echo Corridor from Effects > Distort on the layer of a 12-frame composition at 24 frames a
// second, its Repetitions typed as 1 and its Echo Time as 0.23 seconds into their timeline rows;
// the composition rendered to a movie. 0.23 seconds is 5.52 of its frames, so the echo's moment
// lies in the frame 6 back: from frame 7 on each frame shows, in front of the layer, the clip's
// frame 6 frames back at full size, before that the layer alone (the echo would start before the
// layer); every frame is the test host's render at the composition's 24 frames a second
// (effects-render-echo24-*.ppm).
TEST(EffectsRender, EchoCorridorInA24FpsCompositionEchoesItsSecondsInItsOwnFrames) {
  constexpr int kFrames = 12, kBack = 6;
  constexpr int kRepetitionsRow = 5, kEchoTimeRow = 6;  // the effect's rows from 5 on
  MakeWorkFolder();
  ProjectShape shape;
  shape.frames = kFrames;
  shape.rate = 24.0;
  ASSERT_TRUE(WriteProject("echo24.cpj", shape));
  Session s;
  s.Start("echo24.cpj");
  if (HasFatalFailure()) return;
  s.SelectLayer();
  ASSERT_TRUE(ApplyEffect(s, 3, "Distort", "GMBX Echo Corridor"))
      << "no Echo Corridor in Effects > Distort, or its menus did not open";
  ASSERT_EQ(FindVisibleWindowOf(s.vistrel, "#32770"), nullptr)
      << ChildTexts(FindDialogOf(s.vistrel));
  TallTimeline(s);
  const bool opened = s.OpenEffectRows(kEchoTimeRow);
  ASSERT_TRUE(opened) << "the effect's rows did not open";
  const long repetitionsInk = s.Ink(kRepetitionsRow);
  TypeIntoRow(
      s, kRepetitionsRow, "1", [&] { return s.Ink(kRepetitionsRow) != repetitionsInk; },
      kIntegerSliderControl);
  const long echoInk = s.Ink(kEchoTimeRow);
  TypeIntoRow(s, kEchoTimeRow, "0.23", [&] { return s.Ink(kEchoTimeRow) != echoInk; });
  s.Shot("echo24-rows");
  s.Save("echo24.cpj");
  const std::string movie = WorkFolder() + "\\echo24.mov";
  DeleteFileA(movie.c_str());
  ASSERT_TRUE(RenderMovie(s, movie, kFrames, false));
  s.Activate(s.comp);
  s.Settle();
  s.Shot("echo24-rendered");
  s.Quit();

  std::unique_ptr<ProjectDoc> doc = OpenSaved("echo24.cpj");
  ASSERT_NE(doc, nullptr);
  CompEffectNode* echo = SavedEffect(*doc);
  ASSERT_NE(echo, nullptr) << "the saved layer has no effect";
  EXPECT_EQ(echo->GetKindName(), "GMBX Echo Corridor");
  EXPECT_EQ(SavedLong(*echo, 1), 1) << "the typed Repetitions";
  constexpr SInt32 kEchoTime = 15073;  // 0.23 in 16.16
  EXPECT_EQ(SavedLong(*echo, 2), kEchoTime) << "the typed Echo Time";
  const NodeGraph& graph = doc->GetProject()->GetFirstComposition()->GetNodeGraph();
  EXPECT_EQ(graph.FrameToTime(kBack + 1).GetSeconds(), 0.25) << "frame 7 a quarter second in";

  PF_EffectEntry entry = Entry("Echocorridor");
  ASSERT_NE(entry, nullptr);
  SetGWorldBudgetForTesting(64u << 20);
  std::vector<TestWorld> clip;
  for (int n = 0; n < kFrames; ++n) clip.push_back(WorldOf(LayerFrame(n)));
  const std::vector<TestFrame> frames = ReadMovie(movie);
  ASSERT_EQ(frames.size(), size_t(kFrames));
  for (int n = 1; n <= kFrames; ++n) {
    SCOPED_TRACE("frame " + std::to_string(n));
    const TestFrame& got = frames[size_t(n - 1)];
    ASSERT_EQ(got.width, kCompW);
    ASSERT_EQ(got.height, kCompH);
    if (n == kBack || n == kBack + 1 || n == kFrames) KeepFrame(got, "echo24-" + std::to_string(n));
    // The clip's frame (0 first) the echo shows: kBack frames back, or none yet.
    const int shown = n - 1 >= kBack ? n - 1 - kBack : n - 1;
    const Compared echoed = CompareFrame(clip[size_t(shown)].Bytes(), got.bgra.data());
    EXPECT_GT(echoed.opaque, size_t(kLayerW * kLayerH / 2));
    EXPECT_EQ(echoed.differing, 0u)
        << "not the clip's frame " << shown << "; first at " << echoed.first;
    const std::vector<uint8_t> layer = HostRender(
        entry, clip[size_t(n - 1)], n, kFrames,
        [&](TestHost& host) {
          host.SetSlider(1, 1);
          host.Param(2).u.fd.value = kEchoTime;
        },
        &clip, 0, 24.0);
    const Compared hosted = CompareFrame(layer, got.bgra.data());
    EXPECT_EQ(hosted.differing, 0u) << "first at " << hosted.first;
  }
}

// A clip whose pixels are 0.9 as wide as high, on its own in a composition of square pixels: its
// layer shows and renders 10 % narrower, 72 of the composition's pixels for the clip's 80,
// centred where the 80 would lie (effects-render-aspect*.png, effects-render-aspect.ppm).
TEST(EffectsRender, FootageOfAspect0_9RendersNarrowerInASquareComposition) {
  MakeWorkFolder();
  ProjectShape shape;
  shape.clipAspect = 0.9;
  ASSERT_TRUE(WriteProject("aspect.cpj", shape));
  Session s;
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  s.Open("aspect.cpj");
  if (HasFatalFailure()) return;
  // The red, 74 of the clip's columns, on the screen at about 0.9 of that.
  RECT red{};
  const bool shown = WaitUntil(
      [&] {
        red = s.BoxOf(0xFF0000u);
        return red.right - red.left >= 64 && red.right - red.left <= 68;
      },
      20000);
  s.Settle();
  s.Shot("aspect-window");
  EXPECT_TRUE(shown) << "the red shows " << red.right - red.left << " wide";
  const std::string movie = WorkFolder() + "\\aspect.mov";
  DeleteFileA(movie.c_str());
  ASSERT_TRUE(RenderMovie(s, movie, 1, false));
  s.Quit();

  const std::vector<TestFrame> frames = ReadMovie(movie);
  ASSERT_EQ(frames.size(), 1u);
  const TestFrame& got = frames[0];
  ASSERT_EQ(got.width, kCompW);
  ASSERT_EQ(got.height, kCompH);
  KeepFrame(got, "aspect");
  // Row 10 of the layer: the green stripe, then red; what is not black is the layer.
  const int y = kLayerY + 10;
  int left = kCompW, right = -1;
  for (int x = 0; x < kCompW; ++x) {
    const UInt8* p = &got.bgra[(size_t(y) * kCompW + x) * 4];
    if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
    left = std::min(left, x);
    right = std::max(right, x + 1);
  }
  EXPECT_NEAR(right - left, 72, 1) << "the layer from " << left << " to " << right;
  EXPECT_NEAR((left + right) / 2.0, kCompW / 2.0, 1.0) << "the layer's middle";
  // Its vertical extent is the clip's own.
  int top = kCompH, bottom = -1;
  for (int row = 0; row < kCompH; ++row) {
    const UInt8* p = &got.bgra[(size_t(row) * kCompW + kCompW / 2) * 4];
    if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
    top = std::min(top, row);
    bottom = std::max(bottom, row + 1);
  }
  EXPECT_EQ(top, kLayerY);
  EXPECT_EQ(bottom, kLayerY + kLayerH);
}

// The lens flare from Effects > Glintworks on the layer of a 3-frame composition whose shutter
// is 180 degrees and whose layer blurs with motion. Its light dragged by its cross-hair at frame
// 1, its stopwatch clicked there in the timeline (a key of the dragged place), the time marker
// dragged to the last frame and the light dragged again there (a second key); the composition
// rendered to a movie with "Use Motion Blur" checked in the Render Options. Every frame equals
// the test host's render of the flare's DLL at that frame with the shutter angle the composition
// gives (half a frame), the light where the keys put it now and one frame on, the layer at its
// place (effects-render-flare-*.png, effects-render-flare-*.ppm).
TEST(EffectsRender, LensFlareDraggedAndKeyedRendersMotionBlurredAsOnTheTestHost) {
  constexpr int kFrames = 3;
  constexpr int kLocationRow = 7;  // Brightness, Flare Scale, then Light Source Location
  MakeWorkFolder();
  ProjectShape shape;
  shape.frames = kFrames;
  shape.shutterDegrees = 180;
  shape.layerBlur = true;
  ASSERT_TRUE(WriteProject("flare.cpj", shape));
  Session s;
  s.Start("flare.cpj");
  if (HasFatalFailure()) return;
  s.SelectLayer();
  ASSERT_TRUE(ApplyEffect(s, 4, "Glintworks", "GLWK Custom Flare LE"))
      << "no lens flare in Effects > Glintworks, or its menus did not open";
  ASSERT_EQ(FindVisibleWindowOf(s.vistrel, "#32770"), nullptr)
      << ChildTexts(FindDialogOf(s.vistrel));
  s.Settle();
  s.Shot("flare-applied");
  // The cross-hair at its default, 30 % of the layer's width and height.
  std::vector<uint32_t> before = s.Capture();
  DragAt(s.At(24, 18), s.At(16, 44));
  WaitUntil([&] { return s.Capture() != before; }, 10000);
  s.Settle();
  s.Shot("flare-frame1");

  ASSERT_TRUE(s.OpenEffectRows(kLocationRow)) << "the effect's rows did not open";
  const RECT rows = [&] {
    RECT r;
    GetClientRect(s.timeline, &r);
    MapWindowPoints(s.timeline, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }();
  const std::vector<uint32_t> unkeyed = ReadScreenPixels(rows);
  ClickAt(ScreenPointOf(s.timeline, TimelineStopwatchAt(s.timeline, kLocationRow)));
  WaitUntil([&] { return ReadScreenPixels(rows) != unkeyed; }, 5000);
  WaitForProgramIdle(s.vistrel, 5000);
  // The ruler's thumb at frame 1 dragged far past the end: the last frame.
  const POINT thumb =
      ScreenPointOf(s.timeline, POINT{s.namesWidth + CLayerTimelineTable::kNavigatorWidth + 5,
                                      TimelineWindow::kRulerHeight / 2});
  before = s.Capture();
  DragAt(thumb, POINT{GetSystemMetrics(SM_CXSCREEN) - 2, thumb.y});
  WaitForProgramIdle(s.vistrel, 5000);
  s.Shot("flare-keyed");
  // The composition window active again (a click on its title), the light dragged on.
  RECT title;
  GetWindowRect(s.comp, &title);
  Click(title.left + 60, title.top + 10);
  WaitForProgramIdle(s.vistrel, 5000);
  s.Settle();
  before = s.Capture();
  DragAt(s.At(16, 44), s.At(64, 14));
  WaitUntil([&] { return s.Capture() != before; }, 10000);
  s.Settle();
  s.Shot("flare-frame3");
  s.Save("flare.cpj");
  const std::string movie = WorkFolder() + "\\flare.mov";
  DeleteFileA(movie.c_str());
  ASSERT_TRUE(RenderMovie(s, movie, kFrames, true));
  s.Quit();

  // The keys as saved: at frames 1 and 3, where the drags left the light.
  std::unique_ptr<ProjectDoc> doc = OpenSaved("flare.cpj");
  ASSERT_NE(doc, nullptr);
  CompEffectNode* flare = SavedEffect(*doc);
  ASSERT_NE(flare, nullptr) << "the saved layer has no effect";
  EXPECT_EQ(flare->GetKindName(), "GLWK Custom Flare LE");
  KeyframedParameter* light = flare->GetEffectParameter(3);
  ASSERT_NE(light, nullptr) << "no Light Source Location";
  const NodeGraph& graph = doc->GetProject()->GetFirstComposition()->GetNodeGraph();
  std::vector<SInt32> keyed;
  for (const Keyframe* key : light->GetKeyframes())
    keyed.push_back(graph.TimeToFrame(key->GetTime()));
  EXPECT_EQ(keyed, (std::vector<SInt32>{1, kFrames})) << "keys at the two drags' frames";
  const auto percent = [&](int frame) {
    const ParameterValue& v = light->GetValueAt(graph.FrameToTime(frame));
    return std::pair<double, double>{v.GetDimension(0), v.GetDimension(1)};
  };
  EXPECT_NEAR(percent(1).first, 20.0, 2.5) << "the first drag's x (per cent)";
  EXPECT_NEAR(percent(1).second, 73.3, 3.5) << "the first drag's y (per cent)";
  EXPECT_NEAR(percent(kFrames).first, 80.0, 2.5) << "the second drag's x (per cent)";
  EXPECT_NEAR(percent(kFrames).second, 23.3, 3.5) << "the second drag's y (per cent)";
  const NodeGraph::MotionBlur& blur = graph.GetMotionBlur();
  const int32_t shutter =
      int32_t(std::min<SInt64>(65536, blur.duration * 65536 / blur.frameDuration));
  EXPECT_EQ(shutter, 32768) << "180 degrees";

  PF_EffectEntry entry = Entry("Flarekit");
  ASSERT_NE(entry, nullptr);
  const std::vector<TestFrame> frames = ReadMovie(movie);
  ASSERT_EQ(frames.size(), size_t(kFrames));
  for (int n = 1; n <= kFrames; ++n) {
    SCOPED_TRACE("frame " + std::to_string(n));
    const Time t = graph.FrameToTime(n);
    TestWorld input = WorldOf(LayerFrame(n - 1));
    const std::vector<uint8_t> layer = HostRender(
        entry, input, n, kFrames,
        [&](TestHost& host) {
          host.Param(3).u.td.x_value = PointInPixels(*light, t).x_value;
          host.Param(3).u.td.y_value = PointInPixels(*light, t).y_value;
          host.SetParamTimeline(3, [&](int32_t at, PF_ParamDef& def) {
            const PF_PointDef p = PointInFractions(*light, Time(at, t));
            def.u.td.x_value = p.x_value;
            def.u.td.y_value = p.y_value;
          });
        },
        nullptr, shutter);
    const TestFrame& got = frames[size_t(n - 1)];
    ASSERT_EQ(got.width, kCompW);
    ASSERT_EQ(got.height, kCompH);
    KeepFrame(got, "flare-" + std::to_string(n));
    const Compared c = CompareFrame(layer, got.bgra.data());
    EXPECT_GT(c.opaque, size_t(kLayerW * kLayerH / 2));
    EXPECT_EQ(c.differing, 0u) << "first at " << c.first;
  }
}

// Lens Pull from Effects > Blur & Sharpen on the layer, over a grey ramp layer it covers: its
// Maximum Blur typed as 6 and its Focal Point as 255 (the ramp's white end sharp, its dark end,
// where the square and the stripe lie, blurred) into their timeline rows, and its Control Layer
// chosen as the ramp from the row's layer popup; the composition rendered to a one-frame movie. The
// frame equals the test host's render of the DLL with the ramp as its control layer
// (effects-render-lenspull*.png, effects-render-lenspull.ppm).
TEST(EffectsRender, LensPullWithADepthLayerFromTheLayerPopupRendersAsOnTheTestHost) {
  constexpr int kMaxBlurRow = 6, kFocalRow = 13, kControlRow = 17;  // the effect's from 5 on
  MakeWorkFolder();
  ProjectShape shape;
  shape.depthLayer = true;
  ASSERT_TRUE(WriteProject("lenspull.cpj", shape));
  Session s;
  s.Start("lenspull.cpj");
  if (HasFatalFailure()) return;
  s.SelectLayer();
  ASSERT_TRUE(ApplyEffect(s, 1, "Blur & Sharpen", "GMBX Optic Soften Pro"))
      << "no Lens Pull in Effects > Blur & Sharpen, or its menus did not open";
  ASSERT_EQ(FindVisibleWindowOf(s.vistrel, "#32770"), nullptr)
      << ChildTexts(FindDialogOf(s.vistrel));
  TallTimeline(s);
  const bool opened = s.OpenEffectRows(kControlRow);
  s.Shot("lenspull-rows");
  ASSERT_TRUE(opened) << "the effect's rows did not open";
  const long maxBlurInk = s.Ink(kMaxBlurRow);
  TypeIntoRow(s, kMaxBlurRow, "6", [&] { return s.Ink(kMaxBlurRow) != maxBlurInk; });
  const long focalInk = s.Ink(kFocalRow);
  TypeIntoRow(s, kFocalRow, "255", [&] { return s.Ink(kFocalRow) != focalInk; });
  const long controlInk = s.Ink(kControlRow);
  ChooseFromLayerPopup(s, kControlRow, 3);  // None, layer, depth
  WaitUntil([&] { return s.Ink(kControlRow) != controlInk; }, 5000);
  s.Shot("lenspull-chosen");
  s.Save("lenspull.cpj");
  const std::string movie = WorkFolder() + "\\lenspull.mov";
  DeleteFileA(movie.c_str());
  ASSERT_TRUE(RenderMovie(s, movie, 1, false));
  s.Quit();

  std::unique_ptr<ProjectDoc> doc = OpenSaved("lenspull.cpj");
  ASSERT_NE(doc, nullptr);
  CompEffectNode* lens = SavedEffect(*doc);
  ASSERT_NE(lens, nullptr) << "the saved layer has no effect";
  EXPECT_EQ(lens->GetKindName(), "GMBX Optic Soften Pro");
  const NodeGraph& graph = doc->GetProject()->GetFirstComposition()->GetNodeGraph();
  EXPECT_EQ(SavedLong(*lens, 2), 6 << 16) << "the typed Maximum Blur";
  EXPECT_EQ(SavedLong(*lens, 9), 255 << 16) << "the typed Focal Point";
  EXPECT_EQ(ChosenLayerIndex(*lens, 13, graph), 0) << "the Control Layer: the ramp, the bottom one";

  PF_EffectEntry entry = Entry("Lenspull");
  ASSERT_NE(entry, nullptr);
  const std::vector<TestFrame> frames = ReadMovie(movie);
  ASSERT_EQ(frames.size(), 1u);
  KeepFrame(frames[0], "lenspull");
  TestWorld input = WorldOf(LayerFrame(0)), ramp = WorldOf(RampFrame());
  const std::vector<uint8_t> layer = HostRender(entry, input, 1, 1, [&](TestHost& host) {
    host.SetFixed(2, 6);
    host.SetFixed(9, 255);
    host.SetLayerFrame(13, TimeOfFrame(1).value, &ramp);
  });
  // Blurred where the ramp is far from the focal point: the square's edges soften.
  EXPECT_NE(layer, input.Bytes()) << "the test host blurred nothing";
  const Compared c = CompareFrame(layer, frames[0].bgra.data());
  EXPECT_GT(c.opaque, size_t(kLayerW * kLayerH / 2));
  EXPECT_EQ(c.differing, 0u) << "first at " << c.first;
}

// Tone Align from Effects > Color Correct on the layer, over the grey ramp: its Target Layer
// chosen as the ramp from the timeline row's layer popup, then in the effect controls window the
// "All" link of its Sample Source row and that of its Sample Target row clicked, which take the
// layer's and the ramp's white, mid and black points as the render sampled them; the composition
// rendered to a one-frame movie. The saved colours are the test host's after the same two clicks
// on its own render, and the frame its render with them (effects-render-tonealign*.png,
// effects-render-tonealign.ppm).
TEST(EffectsRender, ToneAlignSampledByClicksInTheEffectWindowRendersAsOnTheTestHost) {
  // The timeline lists neither topics nor link rows: View, Strength, the three original colours,
  // then Target Layer.
  constexpr int kTargetLayerRow = 10;
  constexpr int kSampleSource = 4, kSampleTarget = 9, kTargetLayer = 10;
  MakeWorkFolder();
  ProjectShape shape;
  shape.depthLayer = true;
  ASSERT_TRUE(WriteProject("tonealign.cpj", shape));
  Session s;
  s.Start("tonealign.cpj");
  if (HasFatalFailure()) return;
  s.SelectLayer();
  ASSERT_TRUE(ApplyEffect(s, 2, "Color Correct", "GMBX Tone Matcher"))
      << "no Tone Align in Effects > Color Correct, or its menus did not open";
  ASSERT_EQ(FindVisibleWindowOf(s.vistrel, "#32770"), nullptr)
      << ChildTexts(FindDialogOf(s.vistrel));
  TallTimeline(s);
  const bool opened = s.OpenEffectRows(kTargetLayerRow);
  s.Shot("tonealign-rows");
  ASSERT_TRUE(opened) << "the effect's rows did not open";
  const long targetInk = s.Ink(kTargetLayerRow);
  ChooseFromLayerPopup(s, kTargetLayerRow, 3);  // None, layer, depth
  WaitUntil([&] { return s.Ink(kTargetLayerRow) != targetInk; }, 5000);
  // The composition window in front again: its render samples the target the links then take.
  s.Activate(s.comp);
  s.Settle();

  // Windows > Effects Controls for the selected layer (the effect's row opened it already when
  // the clicks on it came as a double click).
  HWND palette = FindProgramWindow(s.vistrel, s.frame, "Tone Align");
  for (int attempt = 0; attempt < 3 && palette == nullptr; ++attempt) {
    PostMessageA(s.frame, WM_COMMAND, MAKEWPARAM(1264, 0), 0);
    palette = WaitFor([&] { return FindProgramWindow(s.vistrel, s.frame, "Tone Align"); }, 5000);
  }
  ASSERT_NE(palette, nullptr) << "no effect controls for the layer";
  // Shown but left behind the program's window by a loaded Wine now and then: hidden and shown
  // again by the command, which makes it the front palette.
  std::vector<LONG> bands;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (WaitUntil([&] { return (bands = BandTops(palette)).size() == 1; }, 3000)) break;
    std::printf("the effect controls were shown again (attempt %d)\n", attempt + 2);
    PostMessageA(s.frame, WM_COMMAND, MAKEWPARAM(1264, 0), 0);
    WaitUntil([&] { return !IsWindowVisible(palette); }, 3000);
    PostMessageA(s.frame, WM_COMMAND, MAKEWPARAM(1264, 0), 0);
    WaitUntil([&] { return IsWindowVisible(palette) != FALSE; }, 3000);
  }
  s.Shot("tonealign-controls");
  ASSERT_EQ(bands.size(), 1u) << "a title band for the one effect";
  RECT area;
  GetClientRect(palette, &area);
  MapWindowPoints(palette, nullptr, reinterpret_cast<POINT*>(&area), 2);
  // A link row's title runs from 20 to 5 short of the row's right end; its links start 13 left
  // of the title's middle, "All" first.
  const LONG width = area.right - area.left;
  const LONG allX = area.left + 20 + (width - 25) / 2 - 13 + 7;
  // Every row is 18 high, parameter 1's just below the title band.
  const auto rowTop = [&](int index) { return bands[0] - 1 + index * 18; };
  for (int index : {kSampleSource, kSampleTarget}) {
    ArriveAt(POINT{allX, rowTop(index) + 8});
    Click(allX, rowTop(index) + 8);
    WaitForProgramIdle(s.vistrel, 5000);
  }
  s.Settle();
  s.Shot("tonealign-sampled");
  s.Save("tonealign.cpj");
  const std::string movie = WorkFolder() + "\\tonealign.mov";
  DeleteFileA(movie.c_str());
  ASSERT_TRUE(RenderMovie(s, movie, 1, false));
  s.Quit();

  std::unique_ptr<ProjectDoc> doc = OpenSaved("tonealign.cpj");
  ASSERT_NE(doc, nullptr);
  CompEffectNode* align = SavedEffect(*doc);
  ASSERT_NE(align, nullptr) << "the saved layer has no effect";
  EXPECT_EQ(align->GetKindName(), "GMBX Tone Matcher");
  const NodeGraph& graph = doc->GetProject()->GetFirstComposition()->GetNodeGraph();
  EXPECT_EQ(ChosenLayerIndex(*align, kTargetLayer, graph), 0) << "the Target Layer: the ramp";

  // The test host: a render samples, the two links clicked, a render with what they took.
  PF_EffectEntry entry = Entry("Tonealign");
  ASSERT_NE(entry, nullptr);
  TestWorld input = WorldOf(LayerFrame(0)), ramp = WorldOf(RampFrame()), output(kLayerW, kLayerH);
  TestHost host(kLayerW, kLayerH);
  const FrameTime t = TimeOfFrame(1);
  host.SetLayerFrame(kTargetLayer, t.value, &ramp);
  ASSERT_EQ(host.SetUp(entry), PF_Err_NONE);
  ASSERT_EQ(host.Send(entry, PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
  host.BuildParams(input);
  host.InData().current_time = t.value;
  host.InData().time_step = host.InData().local_time_step = t.step;
  host.InData().time_scale = uint32_t(t.scale);
  host.InData().total_time = t.step;
  host.SetQuality(PF_Quality_HI);
  const auto render = [&] {
    EXPECT_EQ(host.Send(entry, PF_Cmd_FRAME_SETUP), PF_Err_NONE);
    EXPECT_EQ(host.Send(entry, PF_Cmd_RENDER, output.World()), PF_Err_NONE);
    EXPECT_EQ(host.Send(entry, PF_Cmd_FRAME_SETDOWN), PF_Err_NONE);
  };
  render();
  const std::vector<uint8_t> unsampled = output.Bytes();
  for (int index : {kSampleSource, kSampleTarget}) {
    PF_ContextRecord record{};
    record.w_type = PF_Window_EFFECT;
    PF_ContextRecord* pointer = &record;
    PF_EventExtra e{};
    e.contextH = &pointer;
    e.e_type = PF_Event_DO_CLICK;
    e.effect_win.index = index;
    e.effect_win.area = PF_EA_PARAM_TITLE;
    e.effect_win.param_title_frame = PF_Rect{100, 10, 112, 210};  // links from (97, 100)
    e.u.do_click.screen_point.h = 97 + 8;                         // All
    e.u.do_click.screen_point.v = 105;
    ASSERT_EQ(host.Call(entry, PF_Cmd_EVENT, nullptr, &e), PF_Err_NONE);
  }
  for (int index = kSampleSource + 1; index <= kTargetLayer + 3; ++index) {
    if (host.Param(index).param_type != PF_Param_COLOR) continue;
    SCOPED_TRACE("colour " + std::to_string(index));
    const auto* saved = dynamic_cast<const RGBColorParameterValue*>(
        &align->GetEffectParameter(index)->GetValueAt(Time()));
    ASSERT_NE(saved, nullptr);
    const PF_Pixel want = host.Param(index).u.cd.value;
    const RGBColor& got = *saved;
    EXPECT_EQ(got.red >> 8, want.red);
    EXPECT_EQ(got.green >> 8, want.green);
    EXPECT_EQ(got.blue >> 8, want.blue);
  }
  render();
  EXPECT_NE(output.Bytes(), unsampled) << "the samples changed nothing on the test host";
  const std::vector<TestFrame> frames = ReadMovie(movie);
  ASSERT_EQ(frames.size(), 1u);
  KeepFrame(frames[0], "tonealign");
  const Compared c = CompareFrame(output.Bytes(), frames[0].bgra.data());
  EXPECT_GT(c.opaque, size_t(kLayerW * kLayerH / 2));
  EXPECT_EQ(c.differing, 0u) << "first at " << c.first;
}

}  // namespace

int main(int argc, char** argv) { return RunTestsOnOwnDesktop(kDesktop, kDesktopSize, argc, argv); }
