// Every effect plug-in of the build in the real program under Wine: the program's copy beside all
// of them, a composition of one small layer per plug-in laid out in a grid; each plug-in applied
// to its layer from its Effects submenu by real keys (a click on the layer first, a dialog's OK
// where the plug-in asks one), the project saved by Ctrl+S and the composition rendered to a movie
// through Composite > Render Composite. Each layer's place in every frame of the movie is held
// byte for byte to the test host's render of the same DLL (loaded here from the build) at its
// defaults, on the same frames, with the sequence data the program saved. The tests run on a
// 1024 x 768 desktop of their own; screenshot: build/every-plugin-*.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/core/AppClasses.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "base/Alerts.h"
#include "clip/RawFrameImporter.h"
#include "comp/ClipLayerSource.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "effects/CompEffectNode.h"
#include "effects/EffectKinds.h"
#include "effects/EffectModule.h"
#include "effects/PlugInFiles_win32.h"
#include "graphics/ImageMemoryBudget.h"
#include "platform/toolbox/Files.h"
#include "plugins/frame/Deliverables.h"
#include "tests/app/core/EffectSession_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramRender_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/platform/movie/MovieTestSupport.h"
#include "tests/plugins/host/TestHost.h"
#include "tests/ui/ScreenPng_win32.h"

using pftest::TestHost;
using pftest::TestWorld;

namespace {

using namespace effectsession;

constexpr char kDesktop[] = "VistrelEveryPlugIn";
constexpr char kDesktopSize[] = "1024x768";

// The layers: a 64 x 48 clip of two frames, one per plug-in of a group, four to a row with room
// between them for the plug-ins that enlarge their output.
constexpr int kLayerW = 64, kLayerH = 48, kFrames = 2;
constexpr int kColumns = 4, kMargin = 32, kPitchX = kLayerW + 32, kPitchY = kLayerH + 32;
constexpr int kGroupSize = 13;
// Four pixels of a colour no other pixel of the clip has, at the clip's top right: where the
// layers lie on the screen.
constexpr uint32_t kMarker = 0xFF00FFu;
constexpr int kMarkerX = kLayerW - 4;

struct PlugIn {
  std::string deliverable, category, matchName;
  bool dialog;  // asks for its options when applied
};

// The build's 73 plug-ins: the deliverables' table and the lens flare, which keeps its own.
std::vector<PlugIn> AllPlugIns() {
  std::vector<PlugIn> all;
  for (const frame::DeliverableInfo& d : frame::kDeliverables)
    all.push_back(
        {d.deliverable, d.category, d.matchName, (d.outFlags & PF_OutFlag_I_DO_DIALOG) != 0});
  all.push_back({"Flarekit", "Glintworks", "GLWK Custom Flare LE", false});
  return all;
}

// Umbra Cast last in its group: its effect stays selected once applied (an effect applied to
// another layer deselects only that layer's others), and while it is, a press within 2 pixels of
// its baseline's or height line's infinite extension anywhere in the composition window starts its
// drag and selects no layer. The press on a layer's lower left lies on the baseline's row of every
// layer of its row.
std::vector<PlugIn> Group(int index) {
  const std::vector<PlugIn> all = AllPlugIns();
  const size_t first = std::min(all.size(), size_t(index) * kGroupSize);
  const size_t last = std::min(all.size(), first + kGroupSize);
  std::vector<PlugIn> group(all.begin() + long(first), all.begin() + long(last));
  std::stable_partition(group.begin(), group.end(),
                        [](const PlugIn& p) { return p.deliverable != "Umbracast"; });
  return group;
}

// Downs from the Effects menu's top to the category's submenu (Repeat Effect comes first).
int CategoryDowns(const std::string& category) {
  static const char* const kCategories[] = {
      "Blur & Sharpen", "Color Correct", "Distort",   "Glintworks", "Image Control", "Keying",
      "Matte",          "Noise",         "Particles", "Stylize",    "Text",          "Video"};
  for (int i = 0; i < int(std::size(kCategories)); ++i)
    if (category == kCategories[i]) return i + 1;
  return -1;
}

// The top-left corner of layer k in the composition.
POINT CellOf(int k) {
  return POINT{kMargin + k % kColumns * kPitchX, kMargin + k / kColumns * kPitchY};
}
int CompositionWidth() { return 2 * kMargin + kColumns * kPitchX - (kPitchX - kLayerW); }
int CompositionHeight(int layers) {
  const int rows = (layers + kColumns - 1) / kColumns;
  return 2 * kMargin + rows * kPitchY - (kPitchY - kLayerH);
}

// Frame n (0-based) of the clip, BGRA, opaque: a green backdrop on the left and a blue one on the
// right for the keyers, a warm disc that moves 4 pixels right each frame, a grey ramp along the
// bottom, and the marker.
std::vector<UInt8> ClipFrame(int n) {
  std::vector<UInt8> frame(size_t(kLayerW) * kLayerH * 4);
  for (int y = 0; y < kLayerH; ++y)
    for (int x = 0; x < kLayerW; ++x) {
      UInt8* p = &frame[(size_t(y) * kLayerW + x) * 4];
      int r = 40 + x, g = 190 + y % 8 * 4, b = 50 + y;
      if (x >= 34) r = 30 + y, g = 40 + x / 2, b = 200 + x % 16;
      const int dx = x - (20 + 4 * n), dy = y - 22;
      if (dx * dx + dy * dy < 100) r = 230 - dx * 2, g = 120 + dy * 3, b = 40 + n * 20;
      if (y >= 40) r = g = b = x * 4;
      if (x >= kMarkerX && y < 4) r = 255, g = 0, b = 255;
      p[0] = UInt8(b), p[1] = UInt8(g), p[2] = UInt8(r), p[3] = 255;
    }
  return frame;
}

TestWorld WorldOf(const std::vector<UInt8>& bgra) { return WorldOfBgra(bgra, kLayerW, kLayerH); }

// A project of one composition, kFrames long, holding one layer of the clip per plug-in, each
// named after its plug-in and centred in its cell.
bool WriteProject(const std::string& name, const std::vector<PlugIn>& group) {
  const std::string folder = WorkFolder();
  RawFootageHeader header;
  header.width = kLayerW;
  header.height = kLayerH;
  header.frameCount = kFrames;
  std::vector<std::vector<UInt8>> frames;
  for (int n = 0; n < kFrames; ++n) frames.push_back(ClipFrame(n));
  if (!WriteRawFootage(folder + "\\clip.vraw", header, frames)) return false;
  RegisterAppClasses();
  auto* doc = new ProjectDoc(nullptr, name);
  Project* project = doc->GetProject();
  auto* clip = new Clip();
  clip->SetName("clip");
  FSSpec footage{};
  FSMakeFSSpecFromPath((folder + "\\clip.vraw").c_str(), &footage);
  clip->SetFootage(footage, kRawFootageType);
  clip->SetFullRect(Rect{0, 0, kLayerH, kLayerW});
  clip->SetFrameRange(ClipFrameRange{false, 1, kFrames});
  clip->GetInOutRange() = ClipFrameRange{false, 1, kFrames};
  clip->GetLoadRange() = ClipFrameRange{false, 1, kFrames};
  clip->SetFrameRate(30.0);
  project->AddClip(ClipRef(clip));
  auto* composition = new CorvaxCompGraph();
  composition->SetName("Composite 1");
  composition->SetBounds(
      Rect{0, 0, SInt16(CompositionHeight(int(group.size()))), SInt16(CompositionWidth())});
  composition->SetFrameRate(30.0);
  composition->SetDuration(kFrames);
  NodeGraph& graph = composition->GetNodeGraph();
  ClipLayerSource source(*clip);
  for (size_t k = 0; k < group.size(); ++k) {
    CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&source));
    layer.SetName(group[k].deliverable);
    const POINT cell = CellOf(int(k));
    SetLayerPosition(layer, cell.x + kLayerW / 2, cell.y + kLayerH / 2, graph.GetCurrentTime());
  }
  project->AddComposition(composition);
  FSSpec saved{};
  FSMakeFSSpecFromPath((folder + "\\" + name).c_str(), &saved);
  doc->SetFileSpec(saved);
  doc->DoSave();
  delete doc;
  return GetFileAttributesA((folder + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// ---- The test host's render -------------------------------------------------------------------

// What a plug-in made of the layer: its output (ARGB) and where the layer's top-left corner lies
// in it (an output the plug-in enlarged starts above and left of the layer).
struct Rendered {
  int width = 0, height = 0, originX = 0, originY = 0;
  std::vector<uint8_t> argb;
  std::string error;
};

// The plug-in on the test host as a composition's node sends it: set up, its sequence set up (or
// set up again from the program's saved data), its parameters at their defaults over the input
// (points from their per cent of the layer into pixels, arbitrary data as the composition makes
// it), every time of the clip answered for its own layer and no layer outside it, layer
// parameters left at none; then frame set-up (which may ask for a larger output), render and
// set-down at high quality, at composition frame n (1-based).
Rendered HostRender(PF_EffectEntry entry, std::vector<TestWorld>& clip, int n,
                    const std::vector<uint8_t>* sequence) {
  Rendered r;
  TestHost host(kLayerW, kLayerH);
  const FrameTime t = TimeOfFrame(n), first = TimeOfFrame(1);
  for (int32_t at = first.value; at < first.value + kFrames * t.step; ++at)
    host.SetLayerFrame(0, at, &clip[size_t((at - first.value) / t.step)]);
  host.SetLayerSpan(first.value, first.value + kFrames * t.step - 1);
  TestWorld& input = clip[size_t(n - 1)];
  // No ABOUT: a text effect answers it with its about box.
  if (host.Send(entry, PF_Cmd_GLOBAL_SETUP) != PF_Err_NONE ||
      host.Send(entry, PF_Cmd_PARAMS_SETUP) != PF_Err_NONE) {
    r.error = "set-up failed";
    return r;
  }
  PF_Cmd sequenceCommand = PF_Cmd_SEQUENCE_SETUP;
  if (sequence != nullptr) {
    PF_Handle h = host.NewHandleHolding(*sequence);
    host.InData().sequence_data = host.OutData().sequence_data = h;
    sequenceCommand = PF_Cmd_SEQUENCE_RESETUP;
  }
  if (host.Send(entry, sequenceCommand) != PF_Err_NONE) {
    r.error = "sequence set-up failed";
    return r;
  }
  host.BuildParams(input);
  if (const PF_Err err = ArbitraryDefaults(host, entry)) {
    r.error = "arbitrary data's default failed: " + std::to_string(err);
    return r;
  }
  PointsInPixels(host, kLayerW, kLayerH);
  SetFrameTime(host, t, kFrames);
  PF_InData& in = host.InData();
  PF_OutData& out = host.OutData();
  host.SetQuality(PF_Quality_HI);
  out.width = kLayerW;
  out.height = kLayerH;
  out.origin = PF_Point{0, 0};
  if (host.Send(entry, PF_Cmd_FRAME_SETUP) != PF_Err_NONE) {
    r.error = "frame set-up failed";
    return r;
  }
  r.width = out.width;
  r.height = out.height;
  r.originX = out.origin.h;
  r.originY = out.origin.v;
  in.output_origin_x = out.origin.h;
  in.output_origin_y = out.origin.v;
  TestWorld output(r.width, r.height);
  if (const PF_Err err = host.Send(entry, PF_Cmd_RENDER, output.World()))
    r.error = "render failed: " + std::to_string(err);
  host.Send(entry, PF_Cmd_FRAME_SETDOWN);
  host.Send(entry, PF_Cmd_SEQUENCE_SETDOWN);
  host.Send(entry, PF_Cmd_GLOBAL_SETDOWN);
  r.argb = output.Bytes();
  return r;
}

// How a movie frame (BGRA) holds one plug-in's output at its layer's cell: every opaque output
// pixel is the same colour, every fully transparent one black (the backdrop), and one partly
// covered its colour times its alpha over that black, within the blend's rounding (1).
struct Compared {
  size_t opaque = 0, clear = 0, partial = 0, differing = 0;
  std::string first;
};
Compared CompareCell(const Rendered& r, POINT cell, const std::vector<UInt8>& bgra, int compW,
                     int compH) {
  Compared c;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      const int cx = cell.x - r.originX + x, cy = cell.y - r.originY + y;
      if (cx < 0 || cy < 0 || cx >= compW || cy >= compH) continue;
      const uint8_t* p = &r.argb[(size_t(y) * size_t(r.width) + size_t(x)) * 4];
      const UInt8* seen = &bgra[(size_t(cy) * size_t(compW) + size_t(cx)) * 4];
      const uint32_t got = uint32_t(seen[2]) << 16 | uint32_t(seen[1]) << 8 | seen[0];
      uint32_t want = p[0] == 0 ? 0 : uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
      if (p[0] != 255 && p[0] != 0) {
        // Over the black backdrop: each channel times the alpha, to the blend's rounding.
        ++c.partial;
        bool within = true;
        want = 0;
        for (int ch = 0; ch < 3; ++ch) {
          const int blended = (p[1 + ch] * p[0] + 127) / 255;
          want = want << 8 | uint32_t(blended);
          within = within && std::abs(int(seen[2 - ch]) - blended) <= 1;
        }
        if (within) continue;
      } else {
        ++(p[0] == 0 ? c.clear : c.opaque);
        if (got == want) continue;
      }
      if (c.differing++ == 0) c.first = DifferenceText(x, y, want, got);
    }
  return c;
}

// ---- The program --------------------------------------------------------------------------------

struct Session : RedSession {
  POINT origin{};  // the composition's top-left corner on the screen

  // The program on the project, the layers found on the screen by their markers.
  void Begin(const std::string& project, int layers) {
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    Open(project, false);
    if (::testing::Test::HasFatalFailure()) return;
    const LONG width = (std::min(layers, kColumns) - 1) * kPitchX + 4;
    const RECT box = WaitForBox(comp, kMarker, width);
    ASSERT_EQ(box.right - box.left, width) << "the composition does not show its layers whole";
    origin = POINT{box.left - kMargin - kMarkerX, box.top - kMargin};
  }
  // The program's palettes that came up over the composition window (the Tool Options, as an
  // effect's point controls choose their tool) moved to the screen's right edge: a window's
  // layout, not what is tested.
  void Uncover() const {
    RECT area;
    GetWindowRect(comp, &area);
    struct Search {
      DWORD pid;
      HWND frame;
      RECT area;
      std::vector<HWND> over;
    } search{vistrel.info.dwProcessId, frame, area, {}};
    EnumWindows(
        [](HWND w, LPARAM data) CALLBACK -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          DWORD pid = 0;
          GetWindowThreadProcessId(w, &pid);
          RECT r, both;
          char name[32] = {};
          GetClassNameA(w, name, sizeof name);
          if (pid == s->pid && w != s->frame && IsWindowVisible(w) &&
              std::strcmp(name, "#32768") != 0 && GetWindowRect(w, &r) &&
              IntersectRect(&both, &r, &s->area))
            s->over.push_back(w);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    for (HWND w : search.over) {
      RECT r;
      GetWindowRect(w, &r);
      SetWindowPos(w, nullptr, GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left),
                   GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!search.over.empty()) WaitForProgramIdle(vistrel, 3000);
  }
  // Whether layer k shows its selection: the handle on its top-left corner.
  bool Selected(int k) const {
    const POINT cell = CellOf(k);
    const LONG x = origin.x + cell.x, y = origin.y + cell.y;
    const std::vector<uint32_t> corner = ReadScreenPixels(RECT{x - 3, y - 3, x, y});
    return std::any_of(corner.begin(), corner.end(), [](uint32_t p) { return p != 0; });
  }
  // A click on layer k's lower left, away from its marker, until it alone shows selected: a
  // click that lands on the point control of the effect just applied to the layer before moves
  // that control (by nothing) instead, so the composition's empty corner is clicked first then.
  void SelectLayer(int k) const {
    Uncover();
    const POINT cell = CellOf(k);
    const POINT at{origin.x + cell.x + 10, origin.y + cell.y + kLayerH - 12};
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (attempt > 0) {
        std::printf("layer %d clicked again (attempt %d)\n", k, attempt + 1);
        Click(origin.x + 4, origin.y + 4);
        WaitForProgramIdle(vistrel, 5000);
      }
      ArriveAt(at);
      Click(at.x, at.y);
      WaitForProgramIdle(vistrel, 5000);
      if (WaitUntil([&] { return Selected(k); }, 3000)) return;
    }
    ADD_FAILURE() << "layer " << k << " did not show selected";
  }
  void Save(const std::string& name) const { SaveByKeys(*this, name); }
  void Quit() { QuitIfRunning(*this); }
};

// A visible top-level window of the program with an OK button: a plug-in's options dialog.
HWND OptionsDialog(const Process& program) {
  struct Search {
    DWORD pid;
    HWND found;
  } search{program.info.dwProcessId, nullptr};
  EnumWindows(
      [](HWND w, LPARAM data) CALLBACK -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid != s->pid || !IsWindowVisible(w) ||
            FindWindowExA(w, nullptr, "Button", "OK") == nullptr)
          return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// What this process would show in a box (an effect's error as the saved project is read or
// closed): kept, to be said, in place of a box no one answers.
class KeptMessages : public MessageBoxService {
 public:
  KeptMessages() { SetMessageBoxService(this); }
  ~KeptMessages() override { SetMessageBoxService(nullptr); }
  SInt16 Show(const char* text, bool) override {
    texts.push_back(text);
    return 1;
  }
  void BeginModal() override {}
  void EndModal() override {}
  SInt16 ShowResourceAlert(ResID id, ConstStr255Param, ConstStr255Param, ConstStr255Param,
                           ConstStr255Param) override {
    texts.push_back("alert " + std::to_string(id));
    return 1;
  }
  std::vector<std::string> texts;
};

class EveryPlugIn : public ::testing::TestWithParam<int> {};

TEST(EveryPlugInList, TheBuildHas73PlugInsAndTheProgramsScanFindsThemAll) {
  WorkFolderName() = "every-plugin";
  EXPECT_EQ(MakeWorkFolder(), 73);
  QuietFiles files;
  if (CountEffectPlugins() == 0) ScanEffectPlugins(&files, WorkFolder() + "\\");
  EXPECT_EQ(CountEffectPlugins(), 73);
  const std::vector<PlugIn> all = AllPlugIns();
  ASSERT_EQ(all.size(), 73u);
  for (const PlugIn& p : all) {
    EXPECT_LE(GetEffectKinds().FindEffectCommand(p.matchName), kFirstEffectCommand)
        << p.deliverable << " (" << p.matchName << ") not found by the scan";
    EXPECT_GT(CategoryDowns(p.category), 0) << p.deliverable << ": " << p.category;
  }
}

// A group of plug-ins, each applied to its layer by real keys, the composition rendered to a movie
// by real input; each layer in each frame as the test host renders the plug-in.
TEST_P(EveryPlugIn, AppliedByKeysRendersEachLayerAsTheTestHost) {
  const std::vector<PlugIn> group = Group(GetParam());
  ASSERT_FALSE(group.empty());
  WorkFolderName() = "every-plugin";
  ASSERT_EQ(MakeWorkFolder(), 73);
  const std::string project = "group" + std::to_string(GetParam()) + ".cpj";
  ASSERT_TRUE(WriteProject(project, group));
  const int compW = CompositionWidth(), compH = CompositionHeight(int(group.size()));
  Session s;
  s.Begin(project, int(group.size()));
  if (HasFatalFailure()) return;
  for (size_t k = 0; k < group.size(); ++k) {
    const PlugIn& p = group[k];
    SCOPED_TRACE(p.deliverable);
    s.SelectLayer(int(k));
    EXPECT_TRUE(
        ApplyEffect(s.vistrel.info.dwThreadId, CategoryDowns(p.category), p.category, p.matchName))
        << "no " << p.matchName << " in Effects > " << p.category << ", or its menus did not open";
    WaitForProgramIdle(s.vistrel, 5000);
    if (p.dialog) {
      // Its options taken as they open.
      HWND options = WaitFor([&] { return OptionsDialog(s.vistrel); }, 10000);
      EXPECT_NE(options, nullptr) << "no options dialog";
      if (options != nullptr) {
        EXPECT_TRUE(ClickButtonUntilClosed(options, "OK"));
      }
      WaitForProgramIdle(s.vistrel, 5000);
    }
    HWND box = FindVisibleWindowOf(s.vistrel, "#32770");
    EXPECT_EQ(box, nullptr) << ChildTexts(box);
    if (box != nullptr) ClickButtonUntilClosed(box, "OK");
  }
  std::printf("%zu plug-ins applied\n", group.size());
  std::fflush(stdout);
  WaitForSettledPicture(s);
  s.Shot("every-plugin-" + std::to_string(GetParam()) + ".png");
  s.Save(project);
  const std::string movie = WorkFolder() + "\\" + project.substr(0, project.size() - 4) + ".mov";
  DeleteFileA(movie.c_str());
  ASSERT_TRUE(RenderMovie(s, movie, kFrames, "every-plugin-save-lost.png"));
  s.Quit();
  std::printf("rendered to %s\n", movie.c_str());
  std::fflush(stdout);

  // The saved layers: each with its plug-in, and the plug-in's sequence data.
  SetGWorldBudgetForTesting(64u << 20);
  KeptMessages messages;
  std::unique_ptr<ProjectDoc> doc = OpenSavedProject(project);
  ASSERT_NE(doc, nullptr);
  NodeGraph& graph = doc->GetProject()->GetFirstComposition()->GetNodeGraph();
  ASSERT_EQ(graph.GetLayerCount(), SInt32(group.size()));
  std::vector<std::unique_ptr<std::vector<uint8_t>>> sequences(group.size());
  for (SInt32 i = 0; i < graph.GetLayerCount(); ++i) {
    CompLayer& layer = graph.GetLayer(i);
    const auto it = std::find_if(group.begin(), group.end(),
                                 [&](const PlugIn& p) { return p.deliverable == layer.GetName(); });
    ASSERT_NE(it, group.end()) << layer.GetName();
    const size_t k = size_t(it - group.begin());
    ASSERT_EQ(layer.GetEffectCount(), 1) << it->deliverable << ": not one effect";
    auto* effect = dynamic_cast<CompEffectNode*>(&layer.GetEffect(0));
    ASSERT_NE(effect, nullptr) << it->deliverable;
    EXPECT_EQ(effect->GetKindName(), it->matchName);
    std::vector<uint8_t> data;
    // A plug-in that flattens to nothing (the keyer) starts again from a sequence set-up.
    if (effect->HasSequenceData() && effect->CopySequenceData(data) && !data.empty())
      sequences[k] = std::make_unique<std::vector<uint8_t>>(std::move(data));
  }
  // Closed before the test host sets the same libraries up and down again.
  doc.reset();
  for (const std::string& text : messages.texts) ADD_FAILURE() << "reading the project: " << text;

  std::printf("the saved project read\n");
  std::fflush(stdout);
  const std::vector<TestFrame> frames = ReadMovie(movie);
  ASSERT_EQ(frames.size(), size_t(kFrames));
  std::vector<TestWorld> clip;
  for (int n = 0; n < kFrames; ++n) clip.push_back(WorldOf(ClipFrame(n)));
  for (size_t k = 0; k < group.size(); ++k) {
    const PlugIn& p = group[k];
    SCOPED_TRACE(p.deliverable);
    PF_EffectEntry entry = nullptr;
    std::string why;
    ASSERT_EQ(LoadEffectModule(kBin + "/Plug-ins/" + p.deliverable + ".aex", "main", entry, why), 0)
        << why;
    for (int n = 1; n <= kFrames; ++n) {
      SCOPED_TRACE("frame " + std::to_string(n));
      const TestFrame& got = frames[size_t(n - 1)];
      ASSERT_EQ(got.width, compW);
      ASSERT_EQ(got.height, compH);
      const Rendered r = HostRender(entry, clip, n, sequences[k].get());
      ASSERT_EQ(r.error, "");
      const Compared c = CompareCell(r, CellOf(int(k)), got.bgra, compW, compH);
      const bool same =
          r.width == kLayerW && r.height == kLayerH && r.argb == clip[size_t(n - 1)].Bytes();
      std::printf(
          "%s frame %d: %dx%d at (%d, %d), %zu opaque, %zu clear, %zu partly, %zu differ%s\n",
          p.deliverable.c_str(), n, r.width, r.height, r.originX, r.originY, c.opaque, c.clear,
          c.partial, c.differing, same ? " (the input unchanged)" : "");
      std::fflush(stdout);
      EXPECT_GE(c.opaque + c.clear + c.partial, size_t(kLayerW * kLayerH));
      EXPECT_EQ(c.differing, 0u) << "first at " << c.first;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Groups, EveryPlugIn,
                         ::testing::Range(0, (73 + kGroupSize - 1) / kGroupSize));

}  // namespace

int main(int argc, char** argv) { return RunTestsOnOwnDesktop(kDesktop, kDesktopSize, argc, argv); }
