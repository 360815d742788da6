// What a new user trips on in the first hour, in the real program under Wine on a 1024 x 768
// desktop of its own, with real input (SendInput): number fields whose old digits a click and
// Ctrl+A select, the Effects menu acting on the layer the window in front shows selected, a
// hidden layer that a click in the picture passes through. Screenshots go to new-user-*.png in the
// build folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/app/binwindow/BinRowDrag_win32.h"
#include "tests/app/core/DialogFields_win32.h"
#include "tests/app/core/EffectSession_win32.h"
#include "tests/app/core/FileDialogInput_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramPalettes_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/app/core/ShownCursor_win32.h"

namespace {

using namespace effectsession;

constexpr char kDesktopName[] = "VistrelNewUser";
constexpr char kDesktopSize[] = "1024x768";

// The window as the screen shows it; with `redraw` after every window was asked to draw again
// (without it, what the program left on the screen by itself).
void Shot(HWND window, const std::string& name, bool redraw = true) {
  RECT r{}, shown{};
  GetWindowRect(window, &r);
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  IntersectRect(&shown, &r, &screen);  // a maximised frame reaches past the screen's edges
  r = shown;
  if (redraw)
    RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  WaitForWindowToShow(window);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/new-user-" + name + ".png", r)) << name;
}

// The edit fields of a dialog in reading order: by their tops, then their lefts.
std::vector<HWND> FieldsInReadingOrder(HWND dialog) {
  std::vector<HWND> fields = VisibleChildren(dialog, "Edit");
  std::sort(fields.begin(), fields.end(), [](HWND a, HWND b) {
    RECT ra{}, rb{};
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    if (std::abs(ra.top - rb.top) > 4) return ra.top < rb.top;
    return ra.left < rb.left;
  });
  return fields;
}

// The text selected in a field of the program, asked of the field itself.
std::pair<DWORD, DWORD> Selection(HWND field) {
  DWORD start = 0, end = 0;
  DWORD_PTR got = 0;
  SendMessageTimeoutA(field, EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 2000, &got);
  start = LOWORD(got);
  end = HIWORD(got);
  return {start, end};
}

// The work folder `name` with a fresh copy of the program and the plug-ins Levels and the keyer,
// the same in every case: this process reads the Effects menu's order from the first folder it
// meets. The old copy goes first: a copy the machine has linked to the built file cannot be
// copied over by it.
void MakeFolder(const std::string& name) {
  WorkFolderName() = name;
  DeleteFileA((WorkFolder() + "\\Vistrel.exe").c_str());
  MakeWorkFolder({"levels", "Chromavel"});
}
// The Effects menu's submenus under Repeat Effect.
constexpr int kImageControl = 1, kKeying = 2;

// ---- palettes

const char* const kStartPalettes[] = {"Tools", "Tool Options", "Color", "Player"};

// The top-level window a click at that point would reach.
HWND RootAt(POINT at) {
  HWND w = WindowFromPoint(at);
  return w != nullptr ? GetAncestor(w, GA_ROOT) : nullptr;
}

// Which of the first start's palettes a click at their title's middle or at their centre would not
// reach (to Wine they lie under another window there, or they are hidden).
std::string MissingPalettes(const Process& program) {
  std::string missing;
  for (const char* title : kStartPalettes) {
    HWND palette = FindWindowOf(program, "LFloaterClass", title);
    RECT r{};
    if (palette != nullptr) GetWindowRect(palette, &r);
    const POINT caption{(r.left + r.right) / 2, r.top + 6};
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    if (palette == nullptr || !IsWindowVisible(palette) || RootAt(caption) != palette ||
        RootAt(centre) != palette)
      missing += std::string(missing.empty() ? "" : ", ") + title;
  }
  return missing;
}

// The black pixels of a capture: the Tools palette's pictures drawn, not its bare face.
int BlackPixels(const std::vector<unsigned>& pixels) {
  return int(
      std::count_if(pixels.begin(), pixels.end(), [](unsigned p) { return (p & 0xFFFFFF) == 0; }));
}

class NewUser : public ::testing::Test {
 protected:
  void TearDown() override {
    if (!mSession.vistrel.ok || mSession.vistrel.WaitForExit(0) != STILL_ACTIVE) return;
    for (int i = 0; i < 3 && VisibleMenus() > 0; ++i) Chord({VK_ESCAPE});
    for (int i = 0; i < 3; ++i)
      if (HWND box = FindVisibleWindowOf(mSession.vistrel, "LDialogClass"))
        PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    QuitAnsweringNo(mSession.vistrel, mSession.frame, 3);
  }
  // The program started with no project (palettes hidden): its frame.
  void StartEmpty(const std::string& folder) {
    MakeFolder(folder);
    StartProgram(mSession.vistrel, WorkFolder() + "\\Vistrel.exe", "", WorkFolder().c_str());
    ASSERT_TRUE(mSession.vistrel.ok);
    mSession.frame = WaitForFrame();
    ASSERT_NE(mSession.frame, nullptr);
    mSession.client = FindChildOfClass(mSession.frame, "MDICLIENT");
    ASSERT_NE(mSession.client, nullptr);
    WaitForProgramIdle(mSession.vistrel);
  }
  // The program started as a user starts it (its palettes at a first start shown): its frame,
  // once they show.
  void StartAsAUser(const std::string& folder) {
    MakeFolder(folder);
    StartProgram(mSession.vistrel, WorkFolder() + "\\Vistrel.exe", "", WorkFolder().c_str(),
                 StartPalettes::AsAUser);
    ASSERT_TRUE(mSession.vistrel.ok);
    mSession.frame = WaitForFrame();
    ASSERT_NE(mSession.frame, nullptr);
    mSession.client = FindChildOfClass(mSession.frame, "MDICLIENT");
    WaitForProgramIdle(mSession.vistrel);
    ASSERT_TRUE(WaitUntil([&] { return MissingPalettes(mSession.vistrel).empty(); }))
        << "at the start: " << MissingPalettes(mSession.vistrel);
  }
  // Composite > New Composite by its keys, its settings taken as they are: the composition
  // window, null when none came.
  HWND NewCompositeByKeys() {
    Chord({VK_MENU, 'C'});
    WaitUntil([] { return VisibleMenus() > 0; }, 3000);
    Chord({'N'});
    HWND settings = Dialog("Composite Settings");
    EXPECT_NE(settings, nullptr) << "Alt+C, N showed no Composite Settings";
    if (settings == nullptr) return nullptr;
    WaitForProgramIdle(mSession.vistrel);
    EXPECT_TRUE(ClickButtonUntilClosed(settings, "OK"));
    return WaitFor([&] { return FindChildTitled(mSession.client, "Composite 1"); }, 10000);
  }
  // What the palette titled so shows on the screen, once the program is at rest and the screen
  // has settled there: a palette shown at the start is drawn later, and under load a capture
  // taken as soon as it shows holds its bare face.
  std::vector<unsigned> PaletteOnScreen(const char* title) {
    WaitForProgramToRest(mSession.vistrel, mSession.frame);
    const RECT area = ClientOnScreen(FindWindowOf(mSession.vistrel, "LFloaterClass", title));
    WaitForSettledScreen(area);
    return ScreenAreaPixels(area);
  }
  // Both of the composition's windows shown, the composition window in front, the timeline's
  // client area 400 x 288 with its bottom level with the bin's; a screenshot new-user-`shot`.
  void ExpectCompositionInFrontOfItsTimeline(HWND bin, const char* after, const char* shot) {
    HWND composition =
        WaitFor([&] { return FindChildTitled(mSession.client, "Composite 1"); }, 10000);
    ASSERT_NE(composition, nullptr) << "no composition window " << after;
    HWND timeline =
        WaitFor([&] { return FindChildTitled(mSession.client, "Timeline: Composite 1"); }, 10000);
    ASSERT_NE(timeline, nullptr) << "no timeline " << after;
    WaitForProgramToRest(mSession.vistrel, mSession.frame);
    EXPECT_TRUE(IsWindowVisible(composition)) << "the composition window is hidden " << after;
    EXPECT_TRUE(IsWindowVisible(timeline)) << "the timeline is hidden " << after;
    EXPECT_EQ(FrontDocument(), composition)
        << "in front " << after << ": \"" << WindowText(FrontDocument()) << "\"";
    const RECT placed = ClientOnScreen(timeline), beside = ClientOnScreen(bin);
    EXPECT_EQ(placed.right - placed.left, 400) << after;
    EXPECT_EQ(placed.bottom - placed.top, 288) << after;
    EXPECT_EQ(placed.bottom, beside.bottom) << after;
    Shot(mSession.frame, shot, false);
  }
  // The program started on the red project `file`, written into the fresh work folder `folder`,
  // with its composition window closed: the project's bin once the program is idle (null, with
  // the failure recorded, when it did not come).
  HWND StartOnRedProject(const char* folder, const char* file) {
    MakeFolder(folder);
    EXPECT_TRUE(WriteRedProject(file));
    StartProgram(mSession.vistrel, WorkFolder() + "\\Vistrel.exe", std::string("\"") + file + "\"",
                 WorkFolder().c_str());
    EXPECT_TRUE(mSession.vistrel.ok);
    if (!mSession.vistrel.ok) return nullptr;
    mSession.frame = WaitForFrame();
    EXPECT_NE(mSession.frame, nullptr);
    if (mSession.frame == nullptr) return nullptr;
    mSession.client = FindChildOfClass(mSession.frame, "MDICLIENT");
    EXPECT_NE(mSession.client, nullptr);
    if (mSession.client == nullptr) return nullptr;
    HWND bin = WaitFor([&] { return FindChildTitled(mSession.client, file); }, 20000);
    EXPECT_NE(bin, nullptr) << "no project window";
    WaitForProgramIdle(mSession.vistrel);
    return bin;
  }
  // Windows > Composite by its keys, the bin's caption clicked first so the frame has them.
  void WindowsComposite(HWND bin) {
    RECT r{};
    GetWindowRect(bin, &r);
    Click(r.left + 40, r.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2);
    WaitForWindowToTake(mSession.frame);
    Chord({VK_MENU, 'W'});
    ASSERT_TRUE(WaitUntil([] { return VisibleMenus() > 0; }, 3000)) << "no Windows menu";
    Chord({'C'});
  }
  HWND FrontDocument() {
    return reinterpret_cast<HWND>(SendMessageA(mSession.client, WM_MDIGETACTIVE, 0, 0));
  }
  // The bin in front by its caption's left end (a composition window, centred, may cover the
  // rest), then its first row, the composition's, clicked once or twice.
  void ClickCompositionRow(HWND bin, bool twice) {
    RECT r{};
    GetWindowRect(bin, &r);
    Click(r.left + 40, r.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2);
    ASSERT_TRUE(WaitUntil([&] { return FrontDocument() == bin; }, 5000))
        << "the bin is not in front";
    WaitForProgramToRest(mSession.vistrel, mSession.frame);
    const POINT row = BinRowPoint(bin, 1);
    if (twice)
      DoubleClick(row.x, row.y);
    else
      Click(row.x, row.y);
    WaitForProgramIdle(mSession.vistrel);
  }
  HWND Dialog(const char* title) {
    return WaitFor([&] { return FindVisibleWindowOf(mSession.vistrel, "LDialogClass", title); },
                   10000);
  }

  RedSession mSession;
};

// ---- number fields

// A click into a field that has not the keys selects its digits, and Ctrl+A selects them where
// the caret stands: what is typed replaces the old number. The size typed picks its preset and
// with it the preset's pixel aspect.
TEST_F(NewUser, AClickOrCtrlAInANumberFieldSelectsItsOldDigits) {
  StartEmpty("new-user-fields");
  if (HasFatalFailure()) return;
  PostMessageA(mSession.frame, WM_COMMAND, MAKEWPARAM(7000, 0), 0);  // New Composite...
  HWND settings = Dialog("Composite Settings");
  ASSERT_NE(settings, nullptr) << "New Composite showed no Composite Settings";
  WaitForProgramIdle(mSession.vistrel);
  std::vector<HWND> fields = FieldsInReadingOrder(settings);
  ASSERT_GE(fields.size(), 6u) << FieldTexts(settings);
  // Name, duration, then width and height side by side.
  HWND width = fields[2], height = fields[3], aspect = fields[5];
  const std::string oldWidth = FieldText(width), oldHeight = FieldText(height);
  ASSERT_FALSE(oldWidth.empty());

  // The click lands between the old digits; the field takes the keys with all of them selected.
  RECT r{};
  GetWindowRect(width, &r);
  Click(r.left + 12, (r.top + r.bottom) / 2);
  WaitForWindowToTake(settings);
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(width) == width; }, 3000)) << "the click gave no keys";
  EXPECT_EQ(Selection(width), std::make_pair(DWORD(0), DWORD(oldWidth.size())))
      << "a click into \"" << oldWidth << "\" selected part of it";
  TypeKeys("720");
  WaitUntil([&] { return FieldText(width) == "720"; }, 3000);
  EXPECT_EQ(FieldText(width), "720") << "typed 720 over \"" << oldWidth << "\"";

  // A second click in the field that has the keys places the caret, as in any field; Ctrl+A
  // then selects the whole number.
  Click(r.left + 12, (r.top + r.bottom) / 2);
  WaitForWindowToTake(settings);
  const std::pair<DWORD, DWORD> caret = Selection(width);
  EXPECT_EQ(caret.first, caret.second) << "a click in the field with the keys selected text";
  Chord({VK_CONTROL, 'A'});
  WaitForWindowToTake(settings);
  EXPECT_EQ(Selection(width), std::make_pair(DWORD(0), DWORD(3))) << "Ctrl+A selected not all";

  // The height: a click, the caret to the end, Ctrl+A and 486: the D1 preset's size, which
  // brings its pixel aspect.
  GetWindowRect(height, &r);
  Click(r.left + 8, (r.top + r.bottom) / 2);
  WaitForWindowToTake(settings);
  Chord({VK_END});
  Chord({VK_CONTROL, 'A'});
  TypeKeys("486");
  WaitUntil([&] { return FieldText(height) == "486"; }, 3000);
  EXPECT_EQ(FieldText(height), "486") << "typed 486 over \"" << oldHeight << "\"";
  EXPECT_TRUE(WaitUntil([&] { return FieldText(aspect).rfind("0.9", 0) == 0; }, 3000))
      << "720 x 486 gave the pixel aspect " << FieldText(aspect);
  Shot(settings, "composite-settings");
  ASSERT_TRUE(ClickButtonUntilClosed(settings, "OK"));

  // The composition has the size typed: its settings show it again.
  HWND composition =
      WaitFor([&] { return FindChildTitled(mSession.client, "Composite 1"); }, 10000);
  ASSERT_NE(composition, nullptr) << "New Composite opened no window";
  WaitForProgramIdle(mSession.vistrel);
  PostMessageA(mSession.frame, WM_COMMAND, MAKEWPARAM(7010, 0), 0);  // Composite Settings...
  settings = Dialog("Composite Settings");
  ASSERT_NE(settings, nullptr);
  WaitForProgramIdle(mSession.vistrel);
  fields = FieldsInReadingOrder(settings);
  ASSERT_GE(fields.size(), 4u);
  EXPECT_EQ(FieldText(fields[2]), "720");
  EXPECT_EQ(FieldText(fields[3]), "486");
  ASSERT_TRUE(ClickButtonUntilClosed(settings, "Cancel"));
}

// ---- the Composite Settings picture

// The Composite Settings picture at the bottom left follows the buttons down as the motion blur
// section opens (a click on its box): whole at its new place, and nothing of it left behind at
// the old one, where the section's panel now lies.
TEST_F(NewUser, TheCompositeSettingsPictureMovesWholeWhenASectionOpens) {
  StartEmpty("new-user-picture");
  if (HasFatalFailure()) return;
  PostMessageA(mSession.frame, WM_COMMAND, MAKEWPARAM(7000, 0), 0);  // New Composite...
  HWND settings = Dialog("Composite Settings");
  ASSERT_NE(settings, nullptr) << "New Composite showed no Composite Settings";
  WaitForProgramIdle(mSession.vistrel);
  // Both sections folded: the picture 64 x 61 at (5, 192) of the client area, the motion blur
  // box at (5, 159).
  auto screenRect = [&](LONG left, LONG top, LONG width, LONG height) {
    const POINT at = ScreenPointOf(settings, POINT{left, top});
    return RECT{at.x, at.y, at.x + width, at.y + height};
  };
  const RECT folded = screenRect(5, 192, 64, 61);
  WaitForSettledScreen(folded);
  const std::vector<unsigned> picture = ScreenAreaPixels(folded);
  // The picture's own colours: the saturated ones, far from the dialog's greys.
  auto saturated = [](unsigned p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return std::max({r, g, b}) - std::min({r, g, b}) > 80;
  };
  ASSERT_GE(std::count_if(picture.begin(), picture.end(), saturated), 500)
      << "no picture at the dialog's bottom left";
  Shot(settings, "composite-settings-folded", false);

  const POINT box = ScreenPointOf(settings, POINT{14, 168});
  Click(box.x, box.y);
  WaitForProgramIdle(mSession.vistrel);
  const RECT opened = screenRect(5, 292, 64, 61);
  WaitForSettledScreen(opened);
  Shot(settings, "composite-settings-motion-blur", false);
  const std::vector<unsigned> moved = ScreenAreaPixels(opened);
  int same = 0;
  for (size_t i = 0; i < picture.size() && i < moved.size(); ++i)
    same += (picture[i] & 0xFFFFFF) == (moved[i] & 0xFFFFFF);
  EXPECT_EQ(same, int(picture.size())) << "the picture is not whole 100 pixels lower";
  const std::vector<unsigned> left = ScreenAreaPixels(folded);
  EXPECT_EQ(std::count_if(left.begin(), left.end(), saturated), 0)
      << "pieces of the picture stay at its old place";
  ASSERT_TRUE(ClickButtonUntilClosed(settings, "Cancel"));
}

// ---- the layer the Effects menu acts on

// A project whose 200 x 150 composition holds two 80 x 60 layers in its middle, one over the
// other: "red" at the bottom, "blue" on top with its eye off, so the picture shows red.
bool WriteHiddenOverVisibleProject(const std::string& name) {
  SetGWorldBudgetForTesting(64u << 20);
  const std::string folder = WorkFolder();
  RegisterAppClasses();
  auto* doc = new ProjectDoc(nullptr, name);
  Project* project = doc->GetProject();
  auto* composition = new CorvaxCompGraph();
  composition->SetName("Composite 1");
  composition->SetBounds(Rect{0, 0, 150, 200});
  NodeGraph& graph = composition->GetNodeGraph();
  bool written = true;
  std::vector<std::unique_ptr<ClipLayerSource>> sources;  // the layers read them until the save
  for (const uint32_t colour : {0xFF0000u, 0x0000FFu}) {
    const std::string clipName = colour == 0xFF0000u ? "red" : "blue";
    RawFootageHeader header;
    header.width = 80;
    header.height = 60;
    header.frameCount = 1;
    std::vector<UInt8> frame(size_t(80) * 60 * 4);
    for (size_t i = 0; i < frame.size(); i += 4) {
      frame[i] = UInt8(colour), frame[i + 1] = UInt8(colour >> 8);
      frame[i + 2] = UInt8(colour >> 16), frame[i + 3] = 255;
    }
    const std::string file = folder + "\\" + clipName + ".vraw";
    written = written && WriteRawFootage(file, header, {frame});
    auto* clip = new Clip();
    clip->SetName(clipName);
    FSSpec footage{};
    FSMakeFSSpecFromPath(file.c_str(), &footage);
    clip->SetFootage(footage, kRawFootageType);
    clip->SetFullRect(Rect{0, 0, 60, 80});
    clip->SetFrameRange(ClipFrameRange{false, 1, 1});
    clip->GetInOutRange() = ClipFrameRange{false, 1, 1};
    clip->GetLoadRange() = ClipFrameRange{false, 1, 1};
    project->AddClip(ClipRef(clip));
    sources.push_back(std::make_unique<ClipLayerSource>(*clip));
    CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(sources.back().get()));
    SetLayerPosition(layer, 100, 75, graph.GetCurrentTime());
    layer.SetEnabled(colour == 0xFF0000u);
  }
  project->AddComposition(composition);
  FSSpec saved{};
  FSMakeFSSpecFromPath((folder + "\\" + name).c_str(), &saved);
  doc->SetFileSpec(saved);
  doc->DoSave();
  delete doc;
  return written && GetFileAttributesA((folder + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The effects of each layer of the saved project, bottom first, by their names.
std::vector<std::vector<std::string>> SavedLayerEffects(const std::string& name) {
  std::vector<std::vector<std::string>> layers;
  const std::unique_ptr<ProjectDoc> doc = OpenSavedProject(name);
  if (!doc || doc->GetProject()->GetFirstComposition() == nullptr) return layers;
  NodeGraph& graph = doc->GetProject()->GetFirstComposition()->GetNodeGraph();
  for (SInt32 i = 0; i < graph.GetLayerCount(); ++i) {
    layers.emplace_back();
    const CompLayer& layer = graph.GetLayer(i);
    for (SInt32 e = 0; e < layer.GetEffectCount(); ++e) {
      const auto* effect = dynamic_cast<const CompEffectNode*>(&layer.GetEffect(e));
      layers.back().push_back(effect != nullptr ? effect->GetDisplayName() : "?");
    }
  }
  return layers;
}

// The Effects menu acts on the layer the window in front shows selected: a timeline row chosen
// alone counts, and a click in the picture chooses the layer that shows there, never the hidden
// one lying over it.
TEST_F(NewUser, TheEffectsMenuActsOnTheLayerShownSelected) {
  MakeFolder("new-user-layers");
  ASSERT_TRUE(WriteHiddenOverVisibleProject("layers.cpj"));
  mSession.Start("layers.cpj", 0xFF0000u);
  if (HasFatalFailure()) {
    const RECT screen{0, 0, 1024, 768};
    pngshot::SaveScreenAreaPng(kShotFolder + "/new-user-no-layers.png", screen);
    return;
  }
  ASSERT_EQ(mSession.red.right - mSession.red.left, 80) << "the red layer does not show";
  const DWORD thread = mSession.vistrel.info.dwThreadId;

  // The hidden top layer chosen by its timeline row, the timeline in front.
  SendMessageA(mSession.client, WM_MDIACTIVATE, WPARAM(mSession.timeline), 0);
  WaitForWindowToTake(mSession.timeline);
  ClickAt(ScreenPointOf(mSession.timeline, POINT{CLayerItem::kNameInset + 10,
                                                 TimelineRowMiddle(mSession.timeline, 1)}));
  WaitForProgramIdle(mSession.vistrel, 5000);
  Shot(mSession.frame, "timeline-row-chosen");
  ASSERT_TRUE(ApplyEffect(thread, kImageControl, "Image Control", "Levels"));
  WaitForProgramIdle(mSession.vistrel, 5000);

  // A click in the picture's middle, the composition window in front: red shows there.
  SendMessageA(mSession.client, WM_MDIACTIVATE, WPARAM(mSession.comp), 0);
  WaitForWindowToTake(mSession.comp);
  ClickAt(POINT{(mSession.red.left + mSession.red.right) / 2, mSession.red.top + 8});
  WaitForSettledPicture(mSession);
  Shot(mSession.frame, "picture-clicked");
  ASSERT_TRUE(ApplyEffect(thread, kImageControl, "Image Control", "Levels"));
  WaitForProgramIdle(mSession.vistrel, 5000);
  SaveAndQuit(mSession, "layers.cpj");
  if (HasFatalFailure()) return;

  const std::vector<std::vector<std::string>> effects = SavedLayerEffects("layers.cpj");
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0], std::vector<std::string>{"Levels"}) << "the red layer, clicked";
  EXPECT_EQ(effects[1], std::vector<std::string>{"Levels"}) << "the hidden layer, its row chosen";
}

// ---- palettes and new windows

// The parts of a document window a user reaches first, its title's left end and its client
// area's top-left corner, each under a palette of the program ("" when both are clear).
std::string CoveredCorners(const Process& program, HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  RECT client = ClientOnScreen(window);
  std::string covered;
  for (const POINT at : {POINT{r.left + 30, r.top + 8}, POINT{client.left + 4, client.top + 4}}) {
    HWND root = RootAt(at);
    char name[32] = {};
    if (root != nullptr) GetClassNameA(root, name, sizeof name);
    DWORD pid = 0;
    if (root != nullptr) GetWindowThreadProcessId(root, &pid);
    if (pid == program.info.dwProcessId && std::string(name) == "LFloaterClass")
      covered +=
          "[" + WindowText(root) + " at " + std::to_string(at.x) + "," + std::to_string(at.y) + "]";
  }
  return covered;
}

// The palettes of a first start stay up and on top through a modal dialog (New Composite's
// settings), and the windows the dialog made open clear of them: the composition window in front,
// its timeline with it at its first place beside the bin.
TEST_F(NewUser, PalettesStayThroughADialogAndNewWindowsOpenClearOfThem) {
  StartAsAUser("new-user-palettes");
  if (HasFatalFailure()) return;
  // What the Tools and Color palettes show, which no document changes: the screen must show it
  // again after the dialog, not what was drawn under them meanwhile.
  const std::vector<unsigned> tools = PaletteOnScreen("Tools"), colour = PaletteOnScreen("Color");
  ASSERT_GT(BlackPixels(tools), 100) << "the Tools palette shows no tools";
  HWND composition = NewCompositeByKeys();
  ASSERT_NE(composition, nullptr) << "New Composite opened no window";
  WaitForProgramToRest(mSession.vistrel, mSession.frame);
  EXPECT_EQ(MissingPalettes(mSession.vistrel), "") << "palettes gone after the dialog";
  // On the screen too, once the program is at rest: the focus going to the new window raised the
  // frame over them there.
  EXPECT_TRUE(PaletteOnScreen("Tools") == tools)
      << "the Tools palette does not show after the dialog";
  EXPECT_TRUE(PaletteOnScreen("Color") == colour)
      << "the Color palette does not show after the dialog";
  Shot(mSession.frame, "after-new-composite", false);
  EXPECT_EQ(CoveredCorners(mSession.vistrel, composition), "")
      << "the composition window opened under palettes";
  // The composition's timeline opened with it, shown behind the composition window, which stays
  // the window in front.
  HWND timeline = FindChildTitled(mSession.client, "Timeline: Composite 1");
  ASSERT_NE(timeline, nullptr) << "New Composite opened no timeline";
  EXPECT_TRUE(IsWindowVisible(timeline)) << "the timeline is hidden";
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(mSession.client, WM_MDIGETACTIVE, 0, 0)),
            composition)
      << "in front: \""
      << WindowText(reinterpret_cast<HWND>(SendMessageA(mSession.client, WM_MDIGETACTIVE, 0, 0)))
      << "\"";
  EXPECT_EQ(CoveredCorners(mSession.vistrel, timeline), "") << "the timeline opened under palettes";
  // At its first size beside the bin: a client area of 400 x 288, two frame widths right of the
  // bin's (less what keeps it inside the frame, where the bin, moved clear of the palettes, leaves
  // too little room), their bottoms level.
  HWND bin = nullptr;
  for (HWND w = GetWindow(mSession.client, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT))
    if (IsWindowVisible(w) && WindowText(w).rfind("Untitled Project-", 0) == 0) bin = w;
  ASSERT_NE(bin, nullptr) << "no bin window";
  const RECT placed = ClientOnScreen(timeline), beside = ClientOnScreen(bin);
  EXPECT_EQ(placed.right - placed.left, 400);
  EXPECT_EQ(placed.bottom - placed.top, 288);
  RECT outer{}, area{};
  GetWindowRect(timeline, &outer);
  GetClientRect(mSession.client, &area);
  MapWindowPoints(mSession.client, nullptr, reinterpret_cast<POINT*>(&area), 2);
  const LONG room = area.right - outer.right;
  EXPECT_GE(room, 0) << "the timeline passes the frame's edge";
  const LONG besideLeft = beside.right + 2 * GetSystemMetrics(SM_CYFRAME);
  EXPECT_EQ(placed.left, room > 0 ? besideLeft : std::min(besideLeft, placed.left))
      << "room right of it: " << room;
  EXPECT_EQ(placed.bottom, beside.bottom);
}

// The middles of the runs of drawn columns (or rows, `across` false) in `area`: a menu's words
// on its bar, its items' texts down a popup. A run ends at a gap of more than `gap` pixels of the
// area's commonest colour.
std::vector<POINT> InkRuns(const RECT& area, bool across, int gap) {
  const std::vector<unsigned> pixels = ScreenAreaPixels(area);
  const LONG width = area.right - area.left, height = area.bottom - area.top;
  std::vector<unsigned> sorted(pixels);
  std::sort(sorted.begin(), sorted.end());
  unsigned ground = 0;
  size_t best = 0;
  for (size_t i = 0; i < sorted.size();) {
    size_t j = i;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    if (j - i > best) best = j - i, ground = sorted[i];
    i = j;
  }
  const LONG lines = across ? width : height, span = across ? height : width;
  std::vector<POINT> runs;
  LONG start = -1, last = -1;
  for (LONG at = 0; at <= lines; ++at) {
    bool ink = false;
    for (LONG k = 0; at < lines && k < span && !ink; ++k)
      ink = (pixels[size_t(across ? k * width + at : at * width + k)] & 0xFFFFFF) !=
            (ground & 0xFFFFFF);
    if (ink) {
      if (start < 0) start = at;
      last = at;
    } else if (start >= 0 && (at - last > gap || at == lines)) {
      const LONG middle = (start + last) / 2;
      runs.push_back(across ? POINT{area.left + middle, (area.top + area.bottom) / 2}
                            : POINT{(area.left + area.right) / 2, area.top + middle});
      start = -1;
    }
  }
  return runs;
}

// The middle of the `index`th item (from 0) of the frame's menu bar as the screen shows it.
POINT MenuBarItemMiddle(HWND frame, size_t index) {
  const RECT client = ClientOnScreen(frame);
  const int bar = GetSystemMetrics(SM_CYMENU);
  const RECT band{client.left, client.top - bar + 3, client.left + 600, client.top - 3};
  const std::vector<POINT> words = InkRuns(band, true, 5);
  return index < words.size() ? words[index] : POINT{-1, -1};
}

// The middle of the `index`th item (from 0) of a popup menu that shows, over its texts' left part.
POINT PopupItemMiddle(HWND popup, size_t index) {
  RECT r{};
  GetWindowRect(popup, &r);
  const RECT texts{r.left + 20, r.top + 3, r.left + 60, r.bottom - 3};
  const std::vector<POINT> items = InkRuns(texts, false, 2);
  return index < items.size() ? items[index] : POINT{-1, -1};
}

// The palettes of a first start stay in front of the frame and its documents after Windows >
// Composite chosen from the menu bar with the mouse, both when it brings the composition window
// forward (the project window was in front) and when it opens it again (it was closed): on the
// screen, not only to a click. The focus going to the composition window raised the frame over
// them on the screen until a click landed in a document window.
TEST_F(NewUser, PalettesStayInFrontAfterWindowsCompositeFromTheMenuBar) {
  StartAsAUser("new-user-windows-menu");
  if (HasFatalFailure()) return;
  HWND composition = NewCompositeByKeys();
  ASSERT_NE(composition, nullptr) << "New Composite opened no window";
  WaitForProgramToRest(mSession.vistrel, mSession.frame);
  ASSERT_EQ(MissingPalettes(mSession.vistrel), "") << "after New Composite";
  const std::vector<unsigned> tools = PaletteOnScreen("Tools"), colour = PaletteOnScreen("Color");
  ASSERT_GT(BlackPixels(tools), 100) << "the Tools palette shows no tools";
  HWND bin = FindChildTitled(mSession.client, "Untitled Project");
  ASSERT_NE(bin, nullptr) << "no project window";

  const auto chooseWindowsComposite = [&] {
    const POINT windowsMenu = MenuBarItemMiddle(mSession.frame, 6);
    ASSERT_GE(windowsMenu.x, 0) << "no Windows menu on the bar";
    Click(windowsMenu.x, windowsMenu.y);
    ASSERT_TRUE(WaitUntil([] { return FrontPopup() != nullptr; }, 5000)) << "no Windows menu";
    HWND menu = FrontPopup();
    WaitForSettledScreen(ClientOnScreen(menu));
    const POINT item = PopupItemMiddle(menu, 2);  // Project, Timeline, Composite
    ASSERT_GE(item.x, 0) << "no third item in the Windows menu";
    Click(item.x, item.y);
    ASSERT_TRUE(WaitUntil([] { return VisibleMenus() == 0; }, 5000)) << "the menu stays open";
  };
  const auto expectPalettesInFront = [&](const char* after) {
    WaitForProgramToRest(mSession.vistrel, mSession.frame);
    EXPECT_EQ(MissingPalettes(mSession.vistrel), "") << after;
    EXPECT_TRUE(PaletteOnScreen("Tools") == tools) << "the Tools palette is covered " << after;
    EXPECT_TRUE(PaletteOnScreen("Color") == colour) << "the Color palette is covered " << after;
  };

  // The project window in front: the choice brings the composition window forward.
  RECT r{};
  GetWindowRect(bin, &r);
  Click((r.left + r.right) / 2, r.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2);
  WaitForProgramToRest(mSession.vistrel, mSession.frame);
  chooseWindowsComposite();
  if (HasFatalFailure()) return;
  expectPalettesInFront("after Windows > Composite brought the composition forward");
  Shot(mSession.frame, "windows-composite-forward", false);

  // The composition window closed: the choice opens it again.
  PostMessageA(composition, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(composition); }, 5000)) << "still open";
  WaitForProgramToRest(mSession.vistrel, mSession.frame);
  chooseWindowsComposite();
  if (HasFatalFailure()) return;
  composition = WaitFor([&] { return FindChildTitled(mSession.client, "Composite 1"); }, 10000);
  ASSERT_NE(composition, nullptr) << "Windows > Composite opened no composition window";
  expectPalettesInFront("after Windows > Composite opened the composition window");
  Shot(mSession.frame, "windows-composite-opened", false);
}

// ---- the composition's windows through undo and redo

// A composition an undo or redo brings back comes with its timeline, as a new one does: Redo
// Step after New Composite undone, and Edit > Undo by its letter after the bin's Delete removed
// it (and again after the same item redid the removal), each show the composition window in front
// of its timeline at its first place beside the bin; a double click on the bin's row, or Return on
// it, shows a closed timeline again.
TEST_F(NewUser, ACompositionBroughtBackByUndoOrRedoOpensWithItsTimeline) {
  StartEmpty("new-user-composite-undo");
  if (HasFatalFailure()) return;
  HWND bin = FindChildTitled(mSession.client, "Untitled Project-");
  ASSERT_NE(bin, nullptr) << "no project window";
  const auto gone = [&] {
    return FindChildTitled(mSession.client, "Composite 1") == nullptr &&
           FindChildTitled(mSession.client, "Timeline: Composite 1") == nullptr;
  };
  const auto menuItem = [&](char menu, char item) {
    Chord({VK_MENU, WORD(menu)});
    ASSERT_TRUE(WaitUntil([] { return VisibleMenus() > 0; }, 3000)) << "no menu for Alt+" << menu;
    Chord({WORD(item)});
    WaitForProgramIdle(mSession.vistrel);
  };

  ASSERT_NE(NewCompositeByKeys(), nullptr) << "New Composite opened no window";
  ExpectCompositionInFrontOfItsTimeline(bin, "after New Composite", "composite-new");
  if (HasFatalFailure()) return;

  Chord({VK_CONTROL, 'Z'});
  EXPECT_TRUE(WaitUntil(gone, 10000)) << "Ctrl+Z left the composition's windows";
  menuItem('E', 'R');  // Edit > Redo Step
  if (HasFatalFailure()) return;
  ExpectCompositionInFrontOfItsTimeline(bin, "after Edit > Redo Step", "composite-redone");
  if (HasFatalFailure()) return;

  ClickCompositionRow(bin, false);
  if (HasFatalFailure()) return;
  Chord({VK_DELETE});
  EXPECT_TRUE(WaitUntil(gone, 10000)) << "Delete on the composition's row left its windows";
  // Edit > Undo by its letter, though its text now names the removal.
  Chord({VK_MENU, 'E'});
  ASSERT_TRUE(WaitUntil([] { return VisibleMenus() > 0; }, 3000)) << "no menu for Alt+E";
  Shot(mSession.frame, "composite-removal-edit-menu", false);
  Chord({'U'});
  WaitForProgramIdle(mSession.vistrel);
  ExpectCompositionInFrontOfItsTimeline(bin, "after Edit > Undo of the removal",
                                        "composite-removal-undone");
  if (HasFatalFailure()) return;
  // The item now reads "Redo Remove ...", without its letter, and still takes it: the removal
  // is redone, then undone again.
  menuItem('E', 'U');
  if (HasFatalFailure()) return;
  EXPECT_TRUE(WaitUntil(gone, 10000)) << "Edit > Undo reading Redo left the composition's windows";
  menuItem('E', 'U');
  if (HasFatalFailure()) return;
  ExpectCompositionInFrontOfItsTimeline(bin, "after Edit > Undo of the redone removal",
                                        "composite-removal-undone-again");
  if (HasFatalFailure()) return;

  // Closed, the timeline is only hidden; the row's double click shows it again.
  HWND timeline = FindChildTitled(mSession.client, "Timeline: Composite 1");
  PostMessageA(timeline, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(timeline); }, 5000)) << "still shown";
  ClickCompositionRow(bin, true);
  if (HasFatalFailure()) return;
  ExpectCompositionInFrontOfItsTimeline(bin, "after a double click on the composition's row",
                                        "composite-row-opened");

  // Return on the selected row opens them as the double click does.
  PostMessageA(timeline, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(timeline); }, 5000)) << "still shown";
  ClickCompositionRow(bin, false);
  if (HasFatalFailure()) return;
  ASSERT_FALSE(IsWindowVisible(timeline)) << "a single click on the row showed the timeline";
  Chord({VK_RETURN});
  WaitForProgramIdle(mSession.vistrel);
  ExpectCompositionInFrontOfItsTimeline(bin, "after Return on the composition's row",
                                        "composite-row-return");
}

// A project saved with its composition window closed opens without it; Windows > Composite then
// opens the window with its timeline, as the composition's first opening.
TEST_F(NewUser, WindowsCompositeOpensAReadCompositionsWindowWithItsTimeline) {
  HWND bin = StartOnRedProject("new-user-composite-read", "read.cpj");
  ASSERT_NE(bin, nullptr);
  ASSERT_EQ(FindChildTitled(mSession.client, "Composite 1"), nullptr)
      << "the composition window opened with the project";
  WindowsComposite(bin);
  if (HasFatalFailure()) return;
  ExpectCompositionInFrontOfItsTimeline(bin, "after Windows > Composite", "composite-read-opened");
}

// A project saved with its composition open opens again through File > Open with the composition
// window in front, as a new composition opens: with the timeline last in front at the save, the
// timeline behind it and the bin behind both; with the timeline closed by its close box, the
// timeline still hidden.
TEST_F(NewUser, AProjectSavedWithItsCompositionOpenOpensItInFrontOfItsTimeline) {
  HWND bin = StartOnRedProject("new-user-composite-front", "front.cpj");
  ASSERT_NE(bin, nullptr);
  WindowsComposite(bin);
  if (HasFatalFailure()) return;
  ExpectCompositionInFrontOfItsTimeline(bin, "after Windows > Composite", "composite-front-opened");
  if (HasFatalFailure()) return;

  // Save As under `name`, File > New > New Project, then File > Open of the saved file: the
  // opened project's bin.
  const auto saveCloseAndOpen = [&](const std::string& name) -> HWND {
    const std::string saved = WorkFolder() + "\\" + name;
    DeleteFileA(saved.c_str());
    HWND dialog = nullptr;
    for (int i = 0; i < 3 && dialog == nullptr; ++i) {
      Chord({VK_CONTROL, VK_SHIFT, 'S'});
      dialog = WaitForQuestion(mSession.vistrel, 8000);
    }
    EXPECT_NE(dialog, nullptr) << "Ctrl+Shift+S brought no save dialog";
    if (dialog == nullptr || !AnswerFileDialog(dialog, saved)) return nullptr;
    EXPECT_TRUE(WaitUntil([&] { return FindChildTitled(mSession.client, name) != nullptr; }, 15000))
        << "Save As did not name the project after its file";
    WaitForProgramIdle(mSession.vistrel);
    Chord({VK_MENU, 'F'});
    EXPECT_TRUE(WaitUntil([] { return VisibleMenus() > 0; }, 3000)) << "no File menu";
    Chord({'N'});
    EXPECT_TRUE(WaitUntil([] { return VisibleMenus() > 1; }, 3000)) << "no File > New menu";
    Chord({'P'});
    const bool closed = WaitUntil(
        [&] {
          return FindChildTitled(mSession.client, "Composite 1") == nullptr &&
                 FindChildTitled(mSession.client, "Timeline: Composite 1") == nullptr &&
                 FindChildTitled(mSession.client, "Untitled Project-") != nullptr;
        },
        15000);
    EXPECT_TRUE(closed) << "File > New Project left the saved project's windows";
    if (!closed) return nullptr;
    WaitForProgramIdle(mSession.vistrel);
    dialog = nullptr;
    for (int i = 0; i < 3 && dialog == nullptr; ++i) {
      Chord({VK_CONTROL, 'O'});
      dialog = WaitForQuestion(mSession.vistrel, 8000);
    }
    EXPECT_NE(dialog, nullptr) << "Ctrl+O brought no file dialog";
    if (dialog == nullptr || !AnswerFileDialog(dialog, saved)) return nullptr;
    HWND opened = WaitFor([&] { return FindChildTitled(mSession.client, name); }, 20000);
    EXPECT_NE(opened, nullptr) << "no project window of the opened " << name;
    return opened;
  };
  // The shown document windows, front to back.
  const auto shownOrder = [&] {
    std::vector<std::string> order;
    for (HWND w = GetWindow(mSession.client, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT))
      if (IsWindowVisible(w)) order.push_back(WindowText(w));
    return order;
  };

  // The timeline brought in front by its caption before the save.
  HWND timeline = FindChildTitled(mSession.client, "Timeline: Composite 1");
  RECT r{};
  GetWindowRect(timeline, &r);
  Click(r.left + 40, r.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2);
  ASSERT_TRUE(WaitUntil([&] { return FrontDocument() == timeline; }, 5000))
      << "the timeline is not in front";
  WaitForProgramToRest(mSession.vistrel, mSession.frame);
  bin = saveCloseAndOpen("front-saved.cpj");
  ASSERT_NE(bin, nullptr);
  ExpectCompositionInFrontOfItsTimeline(bin, "after File > Open", "composite-front-reopened");
  if (HasFatalFailure()) return;
  EXPECT_EQ(shownOrder(),
            (std::vector<std::string>{"Composite 1", "Timeline: Composite 1", "front-saved.cpj"}));

  // The timeline closed by its close box (which only hides it) before the save.
  timeline = FindChildTitled(mSession.client, "Timeline: Composite 1");
  GetWindowRect(timeline, &r);
  Click(r.right - GetSystemMetrics(SM_CXFRAME) - GetSystemMetrics(SM_CXSIZE) / 2 - 1,
        r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(timeline); }, 5000))
      << "the timeline's close box left it shown";
  WaitForProgramToRest(mSession.vistrel, mSession.frame);
  bin = saveCloseAndOpen("front-hidden.cpj");
  ASSERT_NE(bin, nullptr);
  HWND composition =
      WaitFor([&] { return FindChildTitled(mSession.client, "Composite 1"); }, 10000);
  ASSERT_NE(composition, nullptr) << "no composition window after File > Open";
  WaitForProgramToRest(mSession.vistrel, mSession.frame);
  EXPECT_EQ(FrontDocument(), composition)
      << "in front after File > Open: \"" << WindowText(FrontDocument()) << "\"";
  EXPECT_EQ(shownOrder(), (std::vector<std::string>{"Composite 1", "front-hidden.cpj"}))
      << "the timeline closed at the save shows";
  Shot(mSession.frame, "composite-front-reopened-hidden", false);
}

// ---- the effect controls after an undo

// An effect applied and undone leaves the Effects Controls: no section or title of it stays, and
// the palette opened again shows the layer as it is, without the effect.
TEST_F(NewUser, TheEffectControlsLetGoOfAnEffectTheUndoTookAway) {
  MakeFolder("new-user-undo");
  ASSERT_TRUE(WriteRedProject("undo.cpj"));
  mSession.Start("undo.cpj", 0xFF0000u);
  if (HasFatalFailure()) return;
  ClickAt(POINT{(mSession.red.left + mSession.red.right) / 2, mSession.red.top + 8});
  WaitForSettledPicture(mSession);
  ASSERT_TRUE(
      ApplyEffect(mSession.vistrel.info.dwThreadId, kImageControl, "Image Control", "Levels"));
  const auto levelsShown = [&] {
    return FindProgramWindow(mSession.vistrel, mSession.frame, "Levels") != nullptr;
  };
  ASSERT_TRUE(WaitUntil(levelsShown, 10000)) << "the Effects Controls show no Levels";
  Shot(mSession.frame, "effect-controls-applied");

  SendMessageA(mSession.client, WM_MDIACTIVATE, WPARAM(mSession.comp), 0);
  WaitForWindowToTake(mSession.comp);
  Chord({VK_CONTROL, 'Z'});
  WaitForProgramIdle(mSession.vistrel, 5000);
  EXPECT_TRUE(WaitUntil([&] { return !levelsShown(); }, 5000))
      << "the Effects Controls still show the Levels the undo took away";
  Shot(mSession.frame, "effect-controls-undone", false);
  // Opened again: the palette shows no effect.
  PostMessageA(mSession.frame, WM_COMMAND, MAKEWPARAM(1264, 0), 0);  // Windows > Effects Controls
  WaitForProgramIdle(mSession.vistrel, 5000);
  EXPECT_FALSE(levelsShown()) << "opened again the Effects Controls show the Levels undone";
  Shot(mSession.frame, "effect-controls-reopened", false);

  // The same from the timeline: the layer's row chosen, the effect applied and undone there.
  SendMessageA(mSession.client, WM_MDIACTIVATE, WPARAM(mSession.timeline), 0);
  WaitForWindowToTake(mSession.timeline);
  ClickAt(ScreenPointOf(mSession.timeline, POINT{CLayerItem::kNameInset + 10,
                                                 TimelineRowMiddle(mSession.timeline, 1)}));
  WaitForProgramIdle(mSession.vistrel, 5000);
  ASSERT_TRUE(
      ApplyEffect(mSession.vistrel.info.dwThreadId, kImageControl, "Image Control", "Levels"));
  ASSERT_TRUE(WaitUntil(levelsShown, 10000)) << "the Effects Controls show no Levels";
  SendMessageA(mSession.client, WM_MDIACTIVATE, WPARAM(mSession.timeline), 0);
  WaitForWindowToTake(mSession.timeline);
  Chord({VK_CONTROL, 'Z'});
  WaitForProgramIdle(mSession.vistrel, 5000);
  EXPECT_TRUE(WaitUntil([&] { return !levelsShown(); }, 5000))
      << "the Effects Controls still show the Levels undone in the timeline";
  Shot(mSession.frame, "effect-controls-undone-timeline", false);
}

// ---- the keyer's colour pick

// While the keyer is the selected effect a press on its layer samples a colour for it: the
// pointer over the layer shows the cross that says so, and the arrow elsewhere.
TEST_F(NewUser, ThePointerShowsWhenAPressOnTheLayerPicksTheKeyersColour) {
  MakeFolder("new-user-keyer");
  ASSERT_TRUE(WriteRedProject("keyer.cpj", true));
  mSession.Start("keyer.cpj", 0xFF0000u, 0);
  if (HasFatalFailure()) return;
  mSession.red = BoxIn(mSession.comp, 0x0000FFu);  // the blue square in the layer's middle
  ASSERT_EQ(mSession.red.right - mSession.red.left, 20) << "the layer does not show";
  const POINT middle{(mSession.red.left + mSession.red.right) / 2,
                     (mSession.red.top + mSession.red.bottom) / 2};
  const POINT off{mSession.red.left - 45, mSession.red.top - 30};  // the composition's corner
  ClickAt(middle);
  WaitForSettledPicture(mSession);
  // The select tool's own pointer (another process's cursor is told apart by its handle only).
  const HCURSOR tool = CursorAt(middle);
  ASSERT_TRUE(ApplyEffect(mSession.vistrel.info.dwThreadId, kKeying, "Keying", "Chromavel Keyer"));
  WaitForProgramIdle(mSession.vistrel, 5000);
  SendMessageA(mSession.client, WM_MDIACTIVATE, WPARAM(mSession.comp), 0);
  WaitForWindowToTake(mSession.comp);
  const HCURSOR over = CursorAt(middle);
  EXPECT_NE(over, tool) << "the pointer over the layer the keyer samples is the tool's";
  RECT r{};
  GetWindowRect(mSession.comp, &r);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/new-user-keyer-pick.png", r, over));
  EXPECT_EQ(CursorAt(off), tool) << "off the layer the pointer is not the tool's";
}

// ---- messages

// The whole text of a window of another process (the system keeps window texts of any length).
std::string WholeText(HWND window) {
  std::string text(size_t(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(size_t(GetWindowTextA(window, &text[0], int(text.size()))));
  return text;
}

// A movie whose media atom claims more bytes than the file holds: refused with a sentence a user
// reads first, then the reader's words whole, the box as large as its text.
TEST_F(NewUser, AFileThatDoesNotOpenSaysSoFirstThenItsDetailWhole) {
  MakeFolder("new-user-message");
  {
    FILE* movie = std::fopen((WorkFolder() + "\\broken.mov").c_str(), "wb");
    ASSERT_NE(movie, nullptr);
    const unsigned char head[] = {0, 0, 0, 28, 'f', 't',  'y',  'p',  'q', 't', ' ', ' ',
                                  0, 0, 2, 0,  'q', 't',  ' ',  ' ',  0,   0,   0,   0,
                                  0, 0, 0, 0,  0,   0x3D, 0x6A, 0x34, 'm', 'd', 'a', 't'};
    std::fwrite(head, 1, sizeof head, movie);
    const std::vector<unsigned char> frames(200000, 0x5A);
    std::fwrite(frames.data(), 1, frames.size(), movie);
    std::fclose(movie);
  }
  StartProgram(mSession.vistrel, WorkFolder() + "\\Vistrel.exe", "broken.mov",
               WorkFolder().c_str());
  ASSERT_TRUE(mSession.vistrel.ok);
  mSession.frame = WaitForFrame();
  ASSERT_NE(mSession.frame, nullptr);
  HWND box = WaitForQuestion(mSession.vistrel, 20000);
  ASSERT_NE(box, nullptr) << "the movie was taken without a word";
  WaitForWindowToShow(box);
  std::string text;
  for (HWND child : VisibleChildren(box, "Static")) text += WholeText(child);
  std::printf("the box says: %s\n", text.c_str());
  EXPECT_EQ(text.rfind("This file is not a movie Vistrel can read.", 0), 0u) << text;
  // The reader's words to their end, past the 255 characters a message was cut at.
  EXPECT_NE(text.find("FFmpeg cannot open it as a QuickTime, MPEG-4, AVI or MXF movie: Invalid "
                      "data found when processing input"),
            std::string::npos)
      << text;
  EXPECT_GT(text.size(), 300u);
  Shot(box, "message-movie", false);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
}

// ---- a typed name with another extension

// Render Composite as a movie under a name typed with the MPEG-4 extension: the file is written
// under that name, not the name with the movie row's ".mov" after it.
TEST_F(NewUser, AMovieNamedWithAnotherMovieExtensionIsWrittenAsTyped) {
  MakeFolder("new-user-render");
  ASSERT_TRUE(WriteRedProject("render.cpj"));
  const std::string typed = WorkFolder() + "\\comp1.mp4";
  DeleteFileA(typed.c_str());
  DeleteFileA((typed + ".mov").c_str());
  mSession.Start("render.cpj", 0xFF0000u);
  if (HasFatalFailure()) return;
  SendMessageA(mSession.client, WM_MDIACTIVATE, WPARAM(mSession.comp), 0);
  WaitForWindowToTake(mSession.comp);
  PostMessageA(mSession.frame, WM_COMMAND, MAKEWPARAM(7060, 0), 0);  // Render Composite...
  HWND render = Dialog("Render Composite");
  ASSERT_NE(render, nullptr) << "no Render Composite dialog";
  WaitForProgramIdle(mSession.vistrel);
  Shot(render, "render-composite");
  HWND button = FindWindowExA(render, nullptr, "Button", "Render...");
  if (button == nullptr) button = VisibleChildTitled(render, "Render...");
  ASSERT_NE(button, nullptr) << ChildTexts(render);
  ClickWindow(button);
  HWND save = WaitFor([&] { return FindVisibleWindowOf(mSession.vistrel, "#32770"); }, 10000);
  ASSERT_NE(save, nullptr) << "no save dialog after Render...";
  Shot(save, "render-save");
  ASSERT_TRUE(AnswerFileDialog(save, typed));
  EXPECT_TRUE(WaitUntil(
      [&] { return GetFileAttributesA(typed.c_str()) != INVALID_FILE_ATTRIBUTES; }, 30000))
      << "nothing written as " << typed;
  WaitForProgramIdle(mSession.vistrel);
  EXPECT_EQ(GetFileAttributesA((typed + ".mov").c_str()), INVALID_FILE_ATTRIBUTES)
      << "written as " << typed << ".mov";
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
