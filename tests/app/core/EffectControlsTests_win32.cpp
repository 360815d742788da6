// Windows > Effects Controls under Wine with real input: a project whose red layer (a blue square
// in its middle) carries a framework effect (Wide Soften) and single plug-ins (Mosaic, Levels); the
// layer selected by a click on its timeline row, the palette shows both effects, each under its
// title band with rows for its parameters, Levels' histogram drawn by the plug-in
// (effect-controls.png). Mosaic's "Horizontal Blocks"
// slider dragged by the mouse changes the composition's picture, the linked "Vertical Blocks" row
// shows the same number, and the saved project holds the dragged value
// (effect-controls-dragged.png). The tests run on a 1024 x 768 Wine desktop of their own.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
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
// The rows' title band (EffectParamRows.cpp) as the screen shows it.
constexpr uint32_t kTitleBand = 0xB8BCC8u;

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
  EXPECT_TRUE(CopyFileA(kBuiltProgram.c_str(), (folder + "\\Vistrel.exe").c_str(), FALSE));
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
// composition, with Wide Soften, Mosaic and Levels (which draws its histogram row itself).
bool WriteProject(const std::string& name) {
  SetGWorldBudgetForTesting(64u << 20);
  const std::string folder = WorkFolder();
  RawFootageHeader header;
  header.width = 80;
  header.height = 60;
  header.frameCount = 1;
  std::vector<UInt8> frame(size_t(80) * 60 * 4);
  for (size_t i = 0; i < frame.size(); i += 4) {
    const size_t x = i / 4 % 80, y = i / 4 / 80;
    const bool blue = x >= 30 && x < 50 && y >= 20 && y < 40;
    frame[i + (blue ? 0 : 2)] = frame[i + 3] = 255;
  }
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
  bool bound = true;
  std::vector<std::unique_ptr<CompEffectNode>> effects;
  effects.push_back(MakeEffect("Widesoften", "GMBX Quick Soften", "Wide Soften"));
  effects.push_back(MakeEffect("mosaic", "Mosaic", "Mosaic"));
  effects.push_back(MakeEffect("levels", "Levels", "Levels"));
  for (auto& effect : effects) {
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

struct WindowByTitle {
  DWORD pid;
  std::string prefix;
  HWND found = nullptr;
};

BOOL CALLBACK FindTitled(HWND w, LPARAM data) {
  auto* s = reinterpret_cast<WindowByTitle*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == s->pid && IsWindowVisible(w) && WindowText(w).rfind(s->prefix, 0) == 0) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

// A visible window of the program whose title starts so, top-level or inside the frame.
HWND FindProgramWindow(const Process& program, HWND frame, const std::string& prefix) {
  WindowByTitle search{program.info.dwProcessId, prefix};
  EnumWindows(FindTitled, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr && frame != nullptr)
    EnumChildWindows(frame, FindTitled, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The part of the window's client area on the screen (a tall palette reaches past its bottom).
RECT ClientOnScreen(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  r.bottom = std::min<LONG>(r.bottom, GetSystemMetrics(SM_CYSCREEN));
  r.right = std::min<LONG>(r.right, GetSystemMetrics(SM_CXSCREEN));
  return r;
}

// The tops of the title bands down the palette's client area, in screen rows.
std::vector<LONG> BandTops(HWND palette) {
  const RECT client = ClientOnScreen(palette);
  const std::vector<uint32_t> column =
      ReadScreenPixels(RECT{client.left + 3, client.top, client.left + 4, client.bottom});
  std::vector<LONG> tops;
  for (size_t y = 0; y < column.size(); ++y)
    if (column[y] == kTitleBand && (y == 0 || column[y - 1] != kTitleBand))
      tops.push_back(client.top + LONG(y) - 1);  // the band's bevel line above its face
  return tops;
}

// Which pixels of a row's value text differ from the row's background (its left end).
std::vector<bool> ValueInk(LONG left, LONG rowTop) {
  const RECT area{left + EffectParamRow::kControlLeft, rowTop + 2,
                  left + EffectParamRow::kTrackLeft - 4, rowTop + EffectParamRow::kHeight - 2};
  const std::vector<uint32_t> pixels = ReadScreenPixels(area);
  const uint32_t background = ReadScreenPixels(RECT{left + 2, rowTop + 9, left + 3, rowTop + 10})[0];
  std::vector<bool> ink;
  for (uint32_t p : pixels) ink.push_back(p != background);
  return ink;
}

void Shot(HWND frame, const std::string& name) {
  RECT r;
  GetWindowRect(frame, &r);
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Sleep(400);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/" + name, r)) << name;
}

// The saved project read here, its effects bound to the build's plug-ins: Mosaic's parameter.
SInt32 SavedMosaicValue(const std::string& name, PF_ParamIndex index) {
  RegisterAppClasses();
  RegisterRawFrameImporter();
  QuietFiles files;
  if (CountEffectPlugins() == 0) ScanEffectPlugins(&files, WorkFolder() + "\\");
  InstallEffectNodeMaker([](const std::string& path, const std::string& entryName,
                            PF_EffectEntry& entry, std::string& why) {
    const size_t leaf = path.find_last_of("\\/");
    return LoadEffectModule(kBin + "/Plug-ins/" + path.substr(leaf + 1), entryName, entry, why);
  });
  FSSpec spec{};
  FSMakeFSSpecFromPath((WorkFolder() + "\\" + name).c_str(), &spec);
  std::unique_ptr<ProjectDoc> doc;
  try {
    doc.reset(ProjectDoc::OpenFile(spec, nullptr));
  } catch (const LException& e) {
    ADD_FAILURE() << name << ": " << e.what();
    return INT32_MIN;
  }
  CorvaxCompGraph* composition = doc->GetProject()->GetFirstComposition();
  if (composition == nullptr || composition->GetNodeGraph().GetLayerCount() != 1) return INT32_MIN;
  CompLayer& layer = composition->GetNodeGraph().GetLayer(0);
  if (layer.GetEffectCount() != 3) return INT32_MIN;
  auto* mosaic = dynamic_cast<CompEffectNode*>(&layer.GetEffect(1));
  KeyframedParameter* p = mosaic ? mosaic->GetEffectParameter(index) : nullptr;
  if (p == nullptr) return INT32_MIN;
  const auto* value = dynamic_cast<const LongParameterValue*>(&p->GetValueAt(Time()));
  return value ? value->GetValue() : INT32_MIN;
}

// Mosaic's rows after its title band: Channels, Link Vertical, Horizontal Blocks, Vertical Blocks.
constexpr int kHorizontalRow = 3, kVerticalRow = 4;
constexpr PF_ParamIndex kHorizontalBlocks = 3, kVerticalBlocks = 4;

TEST(EffectControls, ALayersEffectsShowTheirRowsAndADraggedSliderRendersAndIsSaved) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  ASSERT_TRUE(WriteProject("controls.cpj"));
  const std::string folder = WorkFolder();
  Process vistrel;
  StartProgram(vistrel, folder + "\\Vistrel.exe", "\"controls.cpj\"", folder.c_str());
  ASSERT_TRUE(vistrel.ok);
  HWND frame = WaitForFrame();
  ASSERT_NE(frame, nullptr);
  HWND client = FindChildOfClass(frame, "MDICLIENT");
  ASSERT_NE(client, nullptr);
  HWND bin = WaitFor([&] { return FindChildTitled(client, "controls.cpj"); }, 20000);
  ASSERT_NE(bin, nullptr) << "no project window";
  HWND comp = FindChildTitled(client, "Composite 1");
  if (comp == nullptr) {
    RECT r;
    GetWindowRect(bin, &r);
    Click(r.left + 60, r.top + 10);
    Chord({VK_MENU, 'W'});
    Sleep(300);
    Chord({'C'});
    comp = WaitFor([&] { return FindChildTitled(client, "Composite 1"); }, 10000);
  }
  ASSERT_NE(comp, nullptr) << "Windows > Composite opened no composition window";
  HWND timeline = FindChildTitled(client, "Timeline: Composite 1");
  if (timeline == nullptr) {
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(1261, 0), 0);  // Windows > Timeline
    timeline = WaitFor([&] { return FindChildTitled(client, "Timeline: Composite 1"); }, 10000);
  }
  ASSERT_NE(timeline, nullptr) << "no timeline";
  WaitForProgramIdle(vistrel, 10000);

  // The layer selected by a click on its row's name, then Windows > Effects Controls.
  SendMessageA(client, WM_MDIACTIVATE, WPARAM(timeline), 0);
  Sleep(300);
  const POINT layerRow = ScreenPointOf(
      timeline, POINT{CLayerItem::kNameInset + 10,
                      TimelineWindow::kRulerHeight + CLayerTimelineTable::kRowHeight / 2});
  ClickAt(layerRow);
  WaitForProgramIdle(vistrel, 5000);
  HWND palette = FindProgramWindow(vistrel, frame, "Effect Controls: ");
  for (int attempt = 0; attempt < 3 && palette == nullptr; ++attempt) {
    if (attempt > 0) ClickAt(layerRow);  // a loaded machine may have lost the click
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(1264, 0), 0);  // Windows > Effects Controls
    palette = WaitFor([&] { return FindProgramWindow(vistrel, frame, "Effect Controls: "); },
                      5000);
  }
  Shot(frame, "effect-controls.png");
  ASSERT_NE(palette, nullptr) << "no effect controls for the selected layer";
  EXPECT_EQ(WindowText(palette), "Effect Controls: Layer 1") << "a layer without a name";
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
      ReadScreenPixels(RECT{left + 40, bands[2] + 2 * EffectParamRow::kHeight,
                            left + 240, bands[2] + 4 * EffectParamRow::kHeight});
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
  const std::string project = folder + "\\controls.cpj";
  auto written = [&] {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExA(project.c_str(), GetFileExInfoStandard, &data);
    return (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) |
           data.ftLastWriteTime.dwLowDateTime;
  };
  const ULONGLONG unsaved = written();
  for (int attempt = 0; attempt < 3 && written() == unsaved; ++attempt) {
    SendMessageA(client, WM_MDIACTIVATE, WPARAM(comp), 0);
    SetForegroundWindow(frame);
    Sleep(300);
    Chord({VK_CONTROL, 'S'});
    WaitFor([&] { return written() != unsaved ? HWND(1) : nullptr; }, 5000);
  }
  ASSERT_NE(written(), unsaved) << "Ctrl+S did not save the project";
  Chord({VK_CONTROL, 'Q'});
  ASSERT_EQ(vistrel.WaitForExit(10000), 0u) << "Ctrl+Q did not quit";
  const SInt32 horizontal = SavedMosaicValue("controls.cpj", kHorizontalBlocks);
  EXPECT_NEAR(horizontal, 100, 4) << "the dragged Horizontal Blocks";
  EXPECT_EQ(SavedMosaicValue("controls.cpj", kVerticalBlocks), 15)
      << "the linked Vertical Blocks keeps its own value for when the link is off";
}

}  // namespace

int main(int argc, char** argv) { return RunTestsOnOwnDesktop(kDesktop, kDesktopSize, argc, argv); }
