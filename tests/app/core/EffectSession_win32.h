// The program under Wine on a project of one red layer, for the program tests that apply effect
// plug-ins by real input: the work folder with the program and the built plug-ins, the project, the
// session (frame, composition window, timeline, the layer's screen box), an effect applied from
// the Effects menu by keys, the save and quit, and the saved project rendered in this process to
// compare with what the window shows. Needs VISTREL_PROGRAM, VISTREL_BIN_FOLDER and
// VISTREL_SHOT_FOLDER.
#pragma once

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "anim/KeyframedParameter.h"
#include "anim/ParameterUIAttributes.h"
#include "app/core/AppClasses.h"
#include "app/core/StartupServices.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "clip/RawFrameImporter.h"
#include "comp/ClipLayerSource.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "effects/CompEffectNode.h"
#include "effects/EffectKinds.h"
#include "effects/EffectModule.h"
#include "effects/EffectNodeKinds.h"
#include "effects/PlugInFiles_win32.h"
#include "graphics/ImageMemoryBudget.h"
#include "platform/toolbox/Files.h"
#include "plugins/frame/Deliverables.h"
#include "tests/app/core/EffectsLender_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/timeline/TimelineExpand_win32.h"
#include "tests/ui/ScreenPng_win32.h"
#include "tests/win32/ScreenBmp_win32.h"
#include "timeline/TimelineTable.h"
#include "timeline/TimelineWindow_win32.h"
#include "viewers/comp/LayerDrag.h"

namespace effectsession {

inline const std::string kBuiltProgram = VISTREL_PROGRAM;
inline const std::string kBin = VISTREL_BIN_FOLDER;
inline const std::string kShotFolder = VISTREL_SHOT_FOLDER;

class QuietFiles : public Win32PlugInFiles {
 public:
  bool HasSplashCaption() override { return true; }
  void SetSplashCaption(const std::string&) override {}
  void ForgetSplash() override {}
  bool IsShiftKeyDown() override { return false; }
  void OfferToBrushPresets(const std::string&) override {}
};

// `name` under the shot folder, one of its own for each shard (ProgramUnderTest_win32.h).
inline std::string& WorkFolderName() {
  static std::string name = "effect-input";
  return name;
}
inline std::string WorkFolder() {
  return ShardFolder(FullPath(kShotFolder + "/" + WorkFolderName()));
}

// The program's copy beside a "Plug-ins" folder holding the built plug-ins: those named (their
// file names without ".aex"), or all. How many it copied.
inline int MakeWorkFolder(const std::vector<std::string>& only = {}) {
  const std::string folder = WorkFolder(), plugIns = folder + "\\Plug-ins";
  CreateDirectoryA(folder.c_str(), nullptr);
  CreateDirectoryA(plugIns.c_str(), nullptr);
  DeleteFileA((folder + "\\Vistrel Prefs").c_str());
  EndProgramsAt(folder + "\\Vistrel.exe");  // a timed-out run's copy holds the file
  EXPECT_TRUE(CopyProgramFile(kBuiltProgram, folder + "\\Vistrel.exe"));
  if (!only.empty()) {
    for (const std::string& p : only)
      EXPECT_TRUE(CopyFileA((kBin + "/Plug-ins/" + p + ".aex").c_str(),
                            (plugIns + "\\" + p + ".aex").c_str(), FALSE))
          << p;
    return int(only.size());
  }
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((kBin + "/Plug-ins/*.aex").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "no plug-ins built in " << kBin;
    return 0;
  }
  int copied = 0;
  do {
    copied += CopyFileA((kBin + "/Plug-ins/" + data.cFileName).c_str(),
                        (plugIns + "\\" + data.cFileName).c_str(), FALSE) != FALSE;
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return copied;
}

// A project whose composition (200 x 150, 30 frames) holds one layer of an 80 x 60 clip of
// `frames` frames, centred, of `colour` (0xRRGGBB); with `blueSquare`, a 20 x 20 blue square in
// the clip's middle.
inline bool WriteRedProject(const std::string& name, bool blueSquare = false, SInt32 frames = 1,
                            uint32_t colour = 0xFF0000u) {
  const std::string folder = WorkFolder();
  RawFootageHeader header;
  header.width = 80;
  header.height = 60;
  header.frameCount = UInt32(frames);
  std::vector<UInt8> frame(size_t(80) * 60 * 4);
  for (size_t i = 0; i < frame.size(); i += 4) {
    const size_t x = i / 4 % 80, y = i / 4 / 80;
    const bool blue = blueSquare && x >= 30 && x < 50 && y >= 20 && y < 40;
    const uint32_t c = blue ? 0x0000FFu : colour;
    frame[i] = UInt8(c), frame[i + 1] = UInt8(c >> 8), frame[i + 2] = UInt8(c >> 16);
    frame[i + 3] = 255;
  }
  if (!WriteRawFootage(folder + "\\red.vraw", header,
                       std::vector<std::vector<UInt8>>(size_t(frames), frame)))
    return false;
  RegisterAppClasses();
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
  project->AddComposition(composition);
  FSMakeFSSpecFromPath((folder + "\\" + name).c_str(), &saved);
  doc->SetFileSpec(saved);
  doc->DoSave();
  delete doc;
  return GetFileAttributesA((folder + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The whole text of a message box or dialog: its children's texts.
inline std::string BoxText(HWND box) { return ChildTexts(box); }

// The screen box of a colour in a window's client area; empty when none shows.
inline RECT BoxIn(HWND window, uint32_t colour) {
  RECT area;
  GetClientRect(window, &area);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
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

// The composition window made active by a click on its title, then the box of `colour` once it
// is `width` wide. A loaded machine can lose the click or take long for the first frame: past
// half the wait the title is clicked once more and the window asked to draw again. When the box
// never came, the program's frame window is kept as effects-no-layer.png to show why.
inline RECT WaitForBox(HWND comp, uint32_t colour, LONG width) {
  const auto activate = [comp] {
    RECT r;
    GetWindowRect(comp, &r);
    Click(r.left + 60, r.top + 10);
    WaitForWindowToShow(comp);
  };
  activate();
  RECT box{};
  bool again = false;
  const DWORD start = GetTickCount();
  WaitUntil(
      [&] {
        box = BoxIn(comp, colour);
        if (box.right - box.left == width) return true;
        if (!again && GetTickCount() - start > 10000) {
          again = true;
          activate();
          RedrawWindow(comp, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        }
        return false;
      },
      20000);
  if (box.right - box.left != width) {
    RECT r;
    GetWindowRect(GetAncestor(comp, GA_ROOT), &r);
    pngshot::SaveScreenAreaPng(kShotFolder + "/../effects-no-layer.png", r);
  }
  return box;
}

// The program on a project of the work folder, its composition window and the timeline open, the
// red layer found: the red's screen box.
struct RedSession {
  Process vistrel;
  HWND frame = nullptr, client = nullptr, comp = nullptr, timeline = nullptr;
  RECT red{};
  // The timeline's names column, asked of the window once its time column shows.
  int namesWidth = CLayerTimelineTable::kOutlineWidth;

  void Start(const std::string& project, uint32_t colour, LONG width = 80) {
    Open(project);
    if (::testing::Test::HasFatalFailure()) return;
    red = WaitForBox(comp, colour, width);
  }
  // The same without looking for the layer; without `expand` the timeline as it opened.
  void Open(const std::string& project, bool expand = true) {
    const std::string folder = WorkFolder();
    StartProgram(vistrel, folder + "\\Vistrel.exe", "\"" + project + "\"", folder.c_str());
    ASSERT_TRUE(vistrel.ok);
    frame = WaitForFrame();
    ASSERT_NE(frame, nullptr);
    client = FindChildOfClass(frame, "MDICLIENT");
    ASSERT_NE(client, nullptr);
    HWND bin = WaitFor([&] { return FindChildTitled(client, project); }, 20000);
    ASSERT_NE(bin, nullptr) << "no project window";
    comp = FindChildTitled(client, "Composite 1");
    for (int attempt = 0; attempt < 3 && comp == nullptr; ++attempt) {
      RECT r;
      GetWindowRect(bin, &r);
      Click(r.left + 60, r.top + 10);
      WaitForWindowToTake(frame);
      Chord({VK_MENU, 'W'});
      WaitUntil([] { return VisibleMenus() > 0; }, 3000);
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
    if (!expand) return;
    ASSERT_TRUE(ExpandTimeline(timeline)) << "Expand/Contract View showed no time column";
    namesWidth = TimelineNamesWidth(timeline);
  }
  RECT BoxOf(uint32_t colour) const { return BoxIn(comp, colour); }
  // A point of a timeline row (1 the top), `x` from the window's left.
  POINT Row(int x, int row) const {
    POINT p{x, TimelineRowMiddle(timeline, row)};
    ClientToScreen(timeline, &p);
    return p;
  }
  // Dark ink of a row's name or value text (a sum of where it lies), 0 on an empty row.
  long Ink(int row) const {
    const POINT left = Row(0, row);
    const std::vector<uint32_t> pixels =
        ReadScreenPixels(RECT{left.x, left.y - 6, left.x + namesWidth - 6, left.y + 6});
    long sum = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
      if ((pixels[i] >> 16 & 0xFF) < 100 && (pixels[i] >> 8 & 0xFF) < 100) sum += long(i);
    return sum;
  }
  // The layer's middle pixel (away from its handles); the same once it shows `expected`.
  uint32_t Middle() const {
    const int cx = (red.left + red.right) / 2, cy = (red.top + red.bottom) / 2;
    return ReadScreenPixels(RECT{cx, cy + 10, cx + 1, cy + 11}).at(0);
  }
  uint32_t MiddleSoon(uint32_t expected) const {
    uint32_t got = Middle();
    WaitUntil([&] { return (got = Middle()) == expected; });
    return got;
  }
  struct Shown {
    RECT area{};
    std::vector<uint32_t> pixels;
  };
  Shown Capture() const {
    Shown shown;
    GetClientRect(comp, &shown.area);
    MapWindowPoints(comp, nullptr, reinterpret_cast<POINT*>(&shown.area), 2);
    shown.pixels = ReadScreenPixels(shown.area);
    return shown;
  }
  void Shot(const std::string& name) const {
    RECT r;
    GetWindowRect(frame, &r);
    RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WaitForWindowToShow(frame);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/" + name, r)) << name;
  }
};

// The position of a plug-in in its Effects submenu, as this process's scan of the same folder
// orders it (commands count down in menu order); -1 when not there.
inline int EffectItem(const std::string& category, const std::string& matchName) {
  QuietFiles files;
  if (CountEffectPlugins() == 0) ScanEffectPlugins(&files, WorkFolder() + "\\");
  const SInt32 command = GetEffectKinds().FindEffectCommand(matchName);
  if (command > -20000) return -1;
  int before = 0;
  for (const frame::DeliverableInfo& d : frame::kDeliverables)
    if (d.category == category && d.matchName != matchName)
      before += GetEffectKinds().FindEffectCommand(d.matchName) > command;
  return before;
}

// Applies a plug-in from its Effects submenu with real keys: `category` downs from the menu's top
// reach its category; false when it is not listed there or the menus never opened. A key that
// should open a menu is sent again (the menus closed first) when a loaded program lost it.
inline bool ApplyEffect(DWORD guiThread, int category, const std::string& categoryName,
                        const std::string& matchName) {
  const int item = EffectItem(categoryName, matchName);
  if (item < 0) return false;
  const auto menus = [](int n) { return WaitUntil([n] { return VisibleMenus() >= n; }, 3000); };
  // What a lost attempt saw, for the log: the step and the window the keys went to.
  const auto lost = [](int attempt, const char* step) {
    char name[64] = "", title[128] = "";
    HWND front = GetForegroundWindow();
    GetClassNameA(front, name, sizeof name);
    GetWindowTextA(front, title, sizeof title);
    std::printf("attempt %d: %s (%d menus show; the keys went to %s \"%s\")\n", attempt + 1, step,
                VisibleMenus(), name, title);
    std::fflush(stdout);
    if (attempt == 2) {
      const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      pngshot::SaveScreenAreaPng(kShotFolder + "/../effects-menu-lost.png", screen);
    }
  };
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (attempt > 0) {
      std::printf("the Effects menu was opened again (attempt %d)\n", attempt + 1);
      // Out of the menus, and of the menu bar's mode an Alt alone leaves (an Escape outside them
      // would reach the window, which may drop the layer's selection).
      GUITHREADINFO info{};
      info.cbSize = sizeof info;
      for (int i = 0; i < 4; ++i) {
        if (VisibleMenus() == 0 &&
            !(GetGUIThreadInfo(guiThread, &info) && (info.flags & GUI_INMENUMODE)))
          break;
        Chord({VK_ESCAPE});
        WaitForForegroundToShow();
      }
    }
    Chord({VK_MENU, 'T'});
    if (!menus(1)) {
      lost(attempt, "Alt+T opened no menu");
      continue;
    }
    WaitForForegroundToShow();
    for (int i = 0; i < category; ++i) Chord({VK_DOWN});
    Chord({VK_RIGHT});
    if (!menus(2)) {
      lost(attempt, ("Right opened no " + categoryName + " submenu").c_str());
      continue;
    }
    WaitForForegroundToShow();
    for (int i = 0; i < item; ++i) Chord({VK_DOWN});
    Chord({VK_RETURN});
    WaitUntil([] { return VisibleMenus() == 0; }, 3000);
    // The effect applied (or its dialog up) and drawn.
    WaitForForegroundToShow();
    return true;
  }
  return false;
}

// Ctrl+S until the project file is written, then Ctrl+Q.
inline void SaveAndQuit(RedSession& session, const std::string& name) {
  const std::string project = WorkFolder() + "\\" + name;
  auto written = [&] {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExA(project.c_str(), GetFileExInfoStandard, &data);
    return (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) |
           data.ftLastWriteTime.dwLowDateTime;
  };
  const ULONGLONG unsaved = written();
  for (int attempt = 0; attempt < 3 && written() == unsaved; ++attempt) {
    SetForegroundWindow(session.comp);
    WaitForWindowToTake(session.comp);
    Chord({VK_CONTROL, 'S'});
    WaitUntil([&] { return written() != unsaved; }, 5000);
  }
  ASSERT_NE(written(), unsaved) << "Ctrl+S did not save the project";
  Chord({VK_CONTROL, 'Q'});
  ASSERT_EQ(session.vistrel.WaitForExit(10000), 0u) << "Ctrl+Q did not quit";
}

// The composition pixels of an effect's point parameters on the red layer (80 x 60 at 60, 45):
// the effect applied stays selected, so its point controls show over the picture.
inline std::vector<POINT> PointControls(const CompNode& effect) {
  std::vector<POINT> points;
  for (SInt32 i = 0; i < effect.GetParameterCount(); ++i) {
    auto* p = dynamic_cast<KeyframedParameter*>(&effect.GetParameter(i));
    if (p == nullptr || p->GetUIAttributes() == nullptr ||
        p->GetUIAttributes()->GetControlKind() != kPointControl)
      continue;
    const ParameterValue& v = p->GetValueAt(Time());
    points.push_back(POINT{LONG(std::lround(60 + v.GetDimension(0) * 0.8)),
                           LONG(std::lround(45 + v.GetDimension(1) * 0.6))});
  }
  return points;
}

// The saved project of the work folder read in this process, its effects bound to the build's
// plug-ins (those of `plugIns`, a folder ending with a separator, when given); null (a failure
// added) when it did not open.
inline std::unique_ptr<ProjectDoc> OpenSavedProject(const std::string& name,
                                                    const std::string& plugIns = std::string()) {
  RegisterAppClasses();
  RegisterRawFrameImporter();
  QuietFiles files;
  if (CountEffectPlugins() == 0) ScanEffectPlugins(&files, WorkFolder() + "\\");
  // The build's copies: one loaded here from the work folder could not be replaced later.
  const std::string folder = plugIns.empty() ? kBin + "/Plug-ins/" : plugIns;
  LCommander& lender = EffectsLender([folder](const std::string& path, const std::string& entryName,
                                              PF_EffectEntry& entry, std::string& why) {
    const size_t leaf = path.find_last_of("\\/");
    return LoadEffectModule(folder + path.substr(leaf + 1), entryName, entry, why);
  });
  FSSpec spec{};
  FSMakeFSSpecFromPath((WorkFolder() + "\\" + name).c_str(), &spec);
  std::unique_ptr<ProjectDoc> doc;
  try {
    doc.reset(ProjectDoc::OpenFile(spec, &lender));
  } catch (const LException& e) {
    ADD_FAILURE() << name << ": " << e.what();
  }
  return doc;
}

// The saved project read in this process, its effects made from the build's plug-ins, and its
// composition rendered at each frame asked (1-based; none: its saved current time), in order;
// `inspect` sees the layer's first effect (null when it has none), `controls` gets its point
// controls. Empty when it did not open.
inline std::vector<CompFramePtr> RenderSavedFrames(
    const std::string& name, const std::vector<SInt32>& frames,
    const std::function<void(CompEffectNode*)>& inspect = [](CompEffectNode*) {},
    std::vector<POINT>* controls = nullptr) {
  SetGWorldBudgetForTesting(64u << 20);
  const std::unique_ptr<ProjectDoc> doc = OpenSavedProject(name);
  if (!doc) return {};
  CorvaxCompGraph* composition = doc->GetProject()->GetFirstComposition();
  if (composition == nullptr) return {};
  NodeGraph& graph = composition->GetNodeGraph();
  if (graph.GetLayerCount() != 1) return {};
  std::vector<CompFramePtr> rendered;
  if (frames.empty()) rendered.push_back(graph.GetFrame(graph.GetCurrentTime()));
  for (SInt32 f : frames) rendered.push_back(graph.GetFrame(graph.FrameToTime(f)));
  CompLayer& layer = graph.GetLayer(0);
  inspect(layer.GetEffectCount() > 0 ? dynamic_cast<CompEffectNode*>(&layer.GetEffect(0))
                                     : nullptr);
  if (controls && layer.GetEffectCount() > 0) *controls = PointControls(layer.GetEffect(0));
  return rendered;
}

// The rendered frame against what the composition window shows, its top-left corner at `origin`
// of the window's client area: every opaque pixel is looked up; the effects' overlay green in the
// 12 x 12 square round a point control is counted apart.
struct Compared {
  size_t opaque = 0, differing = 0, control = 0;
  std::string first;
};
constexpr uint32_t kEffectsGreen = 0x00FF00u;
// Whether a composition pixel lies in the 12 x 12 square round one of the point controls.
inline bool OnAControl(const std::vector<POINT>& controls, LONG x, LONG y) {
  for (const POINT& c : controls)
    if (std::abs(x - c.x) <= 6 && std::abs(y - c.y) <= 6) return true;
  return false;
}
inline Compared CompareShown(const CompFrame& frame, const RedSession::Shown& shown, POINT origin,
                             const std::vector<POINT>& controls = {}) {
  const LONG width = shown.area.right - shown.area.left;
  const LONG height = shown.area.bottom - shown.area.top;
  Compared result;
  for (SInt32 y = 0; y < frame.Height(); ++y)
    for (SInt32 x = 0; x < frame.Width(); ++x) {
      const UInt8* p = frame.Pixel(x, y);
      if (p[3] != 255) continue;
      ++result.opaque;
      const uint32_t rendered = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      const LONG sx = x + origin.x, sy = y + origin.y;
      const uint32_t seen = sx >= 0 && sy >= 0 && sx < width && sy < height
                                ? shown.pixels[size_t(sy) * size_t(width) + size_t(sx)]
                                : 0xFFFFFFFFu;
      if (seen == rendered) continue;
      if (seen == kEffectsGreen && OnAControl(controls, x, y)) {
        ++result.control;
        continue;
      }
      if (result.differing++ == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d): %06X rendered, %06X shown", int(x), int(y),
                      unsigned(rendered), unsigned(seen));
        result.first = text;
      }
    }
  return result;
}

// Where the composition's top-left corner lies in the window's client area: the red layer
// (80 x 60 at 60, 45 of the composition) found as the session started.
inline POINT CompositionOrigin(const RedSession& session) {
  RECT client;
  GetClientRect(session.comp, &client);
  MapWindowPoints(session.comp, nullptr, reinterpret_cast<POINT*>(&client), 2);
  return POINT{session.red.left - 60 - client.left, session.red.top - 45 - client.top};
}

// Until the program has taken what it was sent and its window shows the same picture twice.
inline void WaitForSettledPicture(const RedSession& session) {
  WaitForProgramIdle(session.vistrel, 5000);
  RECT area = session.Capture().area;
  WaitForSettledScreen(area, 5000);
}

// A click on the composition's empty corner, away from the layer: the layer's handles go.
inline void SelectNothing(const RedSession& session) {
  if (session.red.right == 0) return;
  Click(session.red.left - 55, session.red.top - 40);
  WaitForSettledPicture(session);
}

// A visible top-level window of the program with that title (and that button, when given).
inline HWND VisibleTitled(const Process& program, const char* title, const char* button = nullptr) {
  for (HWND w = FindWindowExA(nullptr, nullptr, nullptr, title); w != nullptr;
       w = FindWindowExA(nullptr, w, nullptr, title)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == program.info.dwProcessId && IsWindowVisible(w) &&
        (button == nullptr || FindWindowExA(w, nullptr, "Button", button) != nullptr))
      return w;
  }
  return nullptr;
}

// A dialog's button clicked once the dialog takes input (enabled, its thread answering), again
// while the dialog shows: true once it closed.
inline bool ClickButtonUntilClosed(HWND dialog, const char* button) {
  HWND b = FindWindowExA(dialog, nullptr, "Button", button);
  if (b == nullptr) return false;
  for (int tries = 0; tries < 3; ++tries) {
    if (tries > 0) std::printf("\"%s\" clicked again\n", button);
    WaitUntil([&] { return IsWindowEnabled(dialog) && GetForegroundWindow() == dialog; }, 5000);
    WaitForWindowToTake(dialog);
    RECT r;
    GetWindowRect(b, &r);
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    if (WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 5000)) return true;
  }
  return false;
}

}  // namespace effectsession
