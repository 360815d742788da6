// The Effects menu under Wine: the start-up scan of the built plug-ins into real Windows menus, one
// submenu per category; and the program itself started beside a "Plug-ins" folder that also holds
// a library that faults when loaded, one without an entry point and a plug-in whose PiPL is
// damaged: it starts, shows no box, and its Effects menu opens from the keyboard
// (effects-menu.bmp in the build folder); and Levels' Output White typed into its timeline row,
// shown as the same plug-in renders it in this process, through a save and a reopen
// (build/effects-levels-changed.png); Blur's amount typed into its row, and Motion Text's text
// typed into its dialog and its Point Size into its row, shown as the saved project renders in this
// process, before the quit and after the reopen (build/effects-blur-reopened.png,
// build/effects-text-reopened.png). The tests run on a 1024 x 768 Wine desktop of their own.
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
#include <map>
#include <string>
#include <vector>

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
#include "effects/EffectParamRows.h"
#include "effects/EffectsMenu.h"
#include "effects/PlugInFiles_win32.h"
#include "graphics/ImageMemoryBudget.h"
#include "platform/toolbox/Files.h"
#include "plugins/frame/Deliverables.h"
#include "tests/app/core/EffectSession_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/timeline/TimelineExpand_win32.h"
#include "tests/ui/ScreenPng_win32.h"
#include "tests/win32/ScreenBmp_win32.h"
#include "timeline/TimelineTable.h"
#include "timeline/TimelineWindow_win32.h"
#include "viewers/comp/LayerDrag.h"
#include "win32/Menus_win32.h"

namespace {

using namespace effectsession;

constexpr char kEffectsDesktop[] = "VistrelEffectsMenu";
constexpr char kEffectsDesktopSize[] = "1024x768";

std::string MenuText(HMENU menu, UINT position) {
  char text[256] = {};
  GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
  return text;
}

std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteAll(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

// A copy of a plug-in whose first PiPL property claims a length far past the resource.
bool WriteDamagedPiPL(const std::string& from, const std::string& to) {
  std::vector<char> bytes = ReadAll(from);
  const char kFirstProperty[] = "MIB8dnik";  // vendor '8BIM', key 'kind', little-endian
  auto at = std::search(bytes.begin(), bytes.end(), kFirstProperty, kFirstProperty + 8);
  if (at == bytes.end()) return false;
  const size_t length = size_t(at - bytes.begin()) + 12;
  if (length + 4 > bytes.size()) return false;
  for (int i = 0; i < 4; ++i) bytes[length + size_t(i)] = char(i == 3 ? 0x7F : 0xF0);
  return WriteAll(to, bytes);
}

// The program's copy and its "Plug-ins": the built plug-ins, a library that faults when loaded,
// one without an entry point, and a copy of a plug-in with a damaged PiPL.
void MakeWorkFolder() {
  WorkFolderName() = "effects-menu";
  const std::string plugIns = WorkFolder() + "\\Plug-ins";
  EXPECT_EQ(effectsession::MakeWorkFolder(), 73);
  EXPECT_TRUE(CopyFileA(VISTREL_CRASH_ON_LOAD, (plugIns + "\\Crashes.aex").c_str(), FALSE));
  EXPECT_TRUE(CopyFileA(VISTREL_NO_ENTRY, (plugIns + "\\NoMain.aex").c_str(), FALSE));
  EXPECT_TRUE(WriteDamagedPiPL(kBin + "/Plug-ins/levels.aex", plugIns + "\\Damaged.aex"));
}

TEST(EffectsMenu, StartupScanFillsTheWindowsMenuByCategory) {
  Win32MenuBackend::Install();
  HMENU root = CreateMenu();
  HMENU effects = CreatePopupMenu();
  AppendMenuA(effects, MF_STRING, kRepeatEffectCommand, "&Repeat Effect");
  AppendMenuA(effects, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(root, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(effects), "Effec&ts");
  LMenuBar bar(root);
  QuietFiles files;
  MakeWorkFolder();
  // Read as data only: the library that faults when loaded runs nothing here. It and the one
  // without an entry point are listed by their PiPLs; the damaged PiPL lists nothing.
  ScanEffectPlugins(&files, WorkFolder() + "\\");
  ASSERT_EQ(CountEffectPlugins(), 75);

  ASSERT_EQ(MenuText(effects, 0), "&Repeat Effect");
  std::map<std::string, std::vector<std::string>> byCategory;
  std::vector<std::string> categories;
  std::vector<SInt32> commands;
  for (int position = 2; position < GetMenuItemCount(effects); ++position) {
    HMENU sub = GetSubMenu(effects, position);
    ASSERT_NE(sub, nullptr) << position;
    categories.push_back(MenuText(effects, UINT(position)));
    for (int item = 0; item < GetMenuItemCount(sub); ++item) {
      byCategory[categories.back()].push_back(MenuText(sub, UINT(item)));
      commands.push_back(SInt32(GetMenuItemID(sub, item)));
    }
  }
  EXPECT_EQ(categories,
            (std::vector<std::string>{"Blur && Sharpen", "Color Correct", "Distort", "Glintworks",
                                      "Image Control", "Keying", "Matte", "Noise", "Particles",
                                      "Stylize", "Test", "Text", "Video"}));
  EXPECT_EQ(byCategory["Test"], (std::vector<std::string>{"Crashes On Load", "No Entry Point"}));
  ASSERT_EQ(commands.size(), 75u);
  for (size_t k = 0; k < commands.size(); ++k) EXPECT_EQ(commands[k], -20000 - SInt32(k));
  for (const auto& [category, name] : {std::pair{"Blur && Sharpen", "Blur"},
                                       {"Text", "Motion Text"},
                                       {"Text", "Numbers"},
                                       {"Text", "Key Strike"},
                                       {"Text", "Crawl Type"},
                                       {"Stylize", "Emboss"},
                                       {"Blur && Sharpen", "Wide Soften"},
                                       {"Blur && Sharpen", "Rim Soften"},
                                       {"Blur && Sharpen", "Rim Soften Quick"},
                                       {"Keying", "Fringe Fix"},
                                       {"Keying", "Fringe Fix Quick"},
                                       {"Keying", "Backdrop Even"},
                                       {"Stylize", "Opacity Slope"},
                                       {"Stylize", "Bordercraft"},
                                       {"Matte", "Key Rebuild"},
                                       {"Matte", "Matte Scrub"},
                                       {"Matte", "Hem Fade Quick"},
                                       {"Matte", "Hem Fade Crisp"},
                                       {"Matte", "Hem Fade"},
                                       {"Matte", "Contour Seek"},
                                       {"Matte", "Contour Seek Quick"},
                                       {"Stylize", "Grimewash"},
                                       {"Distort", "Shimmerglass"},
                                       {"Distort", "Swirl Warp"},
                                       {"Distort", "Swirl Warp Quick"},
                                       {"Distort", "Ragged Rim"},
                                       {"Distort", "Echo Corridor"},
                                       {"Distort", "Reflect Corridor"},
                                       {"Distort", "Pixel Shove"},
                                       {"Stylize", "Loop Trail"},
                                       {"Glintworks", " Glintworks Mini"},
                                       {"Keying", "Chromavel Keyer"},
                                       {"Color Correct", "Hue Grade"},
                                       {"Particles", "Cinder Veil"},
                                       {"Particles", "Ember Storm"},
                                       {"Particles", "Vortex Way"},
                                       {"Particles", "Nimbus Weave"},
                                       {"Blur && Sharpen", "Multi Soften"},
                                       {"Blur && Sharpen", "Depth Pull"},
                                       {"Blur && Sharpen", "Lens Soften"},
                                       {"Stylize", "Result Mix"},
                                       {"Color Correct", "Glow Hem"},
                                       {"Noise", "Grainquiet"},
                                       {"Image Control", "Region Tone"},
                                       {"Blur && Sharpen", "Lens Pull"},
                                       {"Color Correct", "Tone Align"},
                                       {"Stylize", "Umbra Cast"},
                                       {"Stylize", "Edge Guard"},
                                       {"Keying", "Strand Wipe"}}) {
    const auto& names = byCategory[category];
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << category << " " << name;
  }
  // The effect kinds behind the items, by match name.
  const AEEffectKind* levels = GetEffectKinds().FindEffectKind("Levels");
  ASSERT_NE(levels, nullptr);
  EXPECT_EQ(GetEffectKinds().FindEffectCommand("Levels") <= -20000, true);
}

TEST(EffectsMenu, ProgramStartsBesideBrokenPlugInsAndOpensItsEffectsMenu) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  const std::string folder = WorkFolder();

  Process vistrel;
  StartProgram(vistrel, folder + "\\Vistrel.exe", "", folder.c_str());
  ASSERT_TRUE(vistrel.ok);
  HWND frame = WaitForFrame();
  ASSERT_NE(frame, nullptr);
  // The start's scan of the plug-ins over: a report it would give is up by then.
  WaitForWindowToTake(frame);
  WaitForProgramIdle(vistrel);
  EXPECT_EQ(FindVisibleWindowOf(vistrel, "#32770"), nullptr) << ChildTexts(FindDialogOf(vistrel));

  RECT r;
  GetWindowRect(frame, &r);
  Click((r.left + r.right) / 2, r.top + 12);
  Chord({VK_MENU, 'T'});
  EXPECT_NE(WaitFor([] { return VisibleMenus() > 0 ? HWND(1) : nullptr; }, 5000), nullptr)
      << "the Effects menu did not open";
  // With no composition open nothing can take an effect, so the categories show greyed.
  WaitForForegroundToShow();
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  WaitForSettledScreen(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  EXPECT_TRUE(SaveScreenBmp(kShotFolder + "/effects-menu.bmp"));
  Chord({VK_ESCAPE});
  Chord({VK_ESCAPE});
  Chord({VK_ESCAPE});
  WaitUntil([] { return VisibleMenus() == 0; }, 3000);
  WaitForWindowToTake(frame);
  Chord({VK_CONTROL, 'Q'});
  EXPECT_EQ(vistrel.WaitForExit(10000), 0u) << "Ctrl+Q did not quit";
}

// A text dialog (the window of that title with an OK button; Motion Text's palette of scrubbers
// is titled alike): the text typed into its field (clicked first so that the keys reach it, and
// typed again while the field does not hold them) and OK pressed (again while the dialog shows: a
// loaded machine can lose the click). False when no dialog came or it stayed.
bool TypeIntoTextDialog(const char* title, const std::string& typed) {
  const auto textDialog = [title]() -> HWND {
    for (HWND w = FindWindowExA(nullptr, nullptr, nullptr, title); w != nullptr;
         w = FindWindowExA(nullptr, w, nullptr, title))
      if (IsWindowVisible(w) && FindWindowExA(w, nullptr, "Button", "OK") != nullptr) return w;
    return nullptr;
  };
  HWND text = WaitFor(textDialog, 10000);
  if (text == nullptr) {
    ADD_FAILURE() << "no \"" << title << "\" asked for text";
    return false;
  }
  WaitForWindowToShow(text);
  HWND field = FindWindowExA(text, nullptr, "Edit", nullptr);
  const auto fieldText = [&] {
    char got[64] = {};
    if (field != nullptr) SendMessageA(field, WM_GETTEXT, sizeof got, LPARAM(got));
    return std::string(got);
  };
  RECT r;
  for (int tries = 0; tries < 3 && (tries == 0 || fieldText().size() != typed.size()); ++tries) {
    if (tries > 0)
      std::printf("\"%s\" typed again: the field held \"%s\"\n", typed.c_str(),
                  fieldText().c_str());
    if (field != nullptr) {
      GetWindowRect(field, &r);
      Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      WaitForWindowToTake(text);
      Chord({VK_HOME});
      Chord({VK_SHIFT, VK_END});
    }
    for (char key : typed) Chord({WORD(key)});
    WaitForWindowToTake(text);
    if (field == nullptr) break;
  }
  if (field != nullptr) {
    EXPECT_EQ(fieldText().size(), typed.size()) << "typed: " << fieldText();
  }
  HWND ok = FindWindowExA(text, nullptr, "Button", "OK");
  if (ok == nullptr) return false;
  GetWindowRect(ok, &r);
  bool closed = false;
  for (int tries = 0; tries < 3 && !closed; ++tries) {
    if (tries > 0) std::printf("the text dialog's OK was clicked again\n");
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    closed = WaitFor([&] { return IsWindowVisible(text) ? nullptr : HWND(1); }, 5000) != nullptr;
  }
  EXPECT_TRUE(closed) << "the text dialog stayed";
  return closed;
}

bool TypeMotionText(const std::string& typed) { return TypeIntoTextDialog("Motion Text", typed); }

// Applying each broken plug-in to the layer, from the Effects menu's Test category with real
// keys, reports it once by name after its code's text (effects-broken.bmp); the program goes on
// and the layer still shows.
TEST(EffectsMenu, ApplyingABrokenPlugInReportsItByNameAndTheProgramGoesOn) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  ASSERT_TRUE(WriteRedProject("effects.cpj"));
  const std::string folder = WorkFolder();
  Process vistrel;
  StartProgram(vistrel, folder + "\\Vistrel.exe", "\"effects.cpj\"", folder.c_str());
  ASSERT_TRUE(vistrel.ok);
  HWND frame = WaitForFrame();
  ASSERT_NE(frame, nullptr);
  HWND client = FindChildOfClass(frame, "MDICLIENT");
  ASSERT_NE(client, nullptr);
  HWND bin = WaitFor([&] { return FindChildTitled(client, "effects.cpj"); }, 20000);
  ASSERT_NE(bin, nullptr) << "no project window";
  RECT r;
  GetWindowRect(bin, &r);
  Click(r.left + 60, r.top + 10);
  Chord({VK_MENU, 'W'});
  WaitUntil([] { return VisibleMenus() > 0; }, 3000);
  Chord({'C'});
  HWND comp = WaitFor([&] { return FindChildTitled(client, "Composite 1"); }, 10000);
  ASSERT_NE(comp, nullptr) << "Windows > Composite opened no composition window";
  const RECT red = WaitForBox(comp, 0xFF0000u, 80);
  ASSERT_EQ(red.right - red.left, 80) << "the composition does not show the layer";
  // The layer selected by a still click on it.
  const int cx = (red.left + red.right) / 2, cy = (red.top + red.bottom) / 2;
  INPUT arrive{};
  arrive.type = INPUT_MOUSE;
  arrive.mi.dx = LONG((cx * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN));
  arrive.mi.dy = LONG((cy * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN));
  arrive.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &arrive, sizeof arrive);
  WaitForWindowToTake(comp);
  Click(cx, cy);
  WaitForWindowToShow(comp);

  // "Test" is the eleventh category below Repeat Effect.
  struct Broken {
    int item;
    const char* name;
    const char* code;
  };
  for (const Broken& b :
       {Broken{0, "Crashes On Load", "-2804"}, Broken{1, "No Entry Point", "-2802"}}) {
    SCOPED_TRACE(b.name);
    Chord({VK_MENU, 'T'});
    WaitUntil([] { return VisibleMenus() > 0; }, 3000);
    for (int i = 0; i < 11; ++i) Chord({VK_DOWN});
    Chord({VK_RIGHT});
    WaitUntil([] { return VisibleMenus() > 1; }, 3000);
    for (int i = 0; i < b.item; ++i) Chord({VK_DOWN});
    Chord({VK_RETURN});
    HWND box = WaitForQuestion(vistrel, 10000);
    ASSERT_NE(box, nullptr) << "no report";
    WaitForWindowToShow(box);
    const std::string text = BoxText(box);
    EXPECT_NE(text.find(std::string("[Unknown error (") + b.code + "), error msg Not Found\r\r\"" +
                        b.name + "\": effect plug-in "),
              std::string::npos)
        << text;
    if (b.item == 0) {
      RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      WaitForSettledScreen(
          RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
      EXPECT_TRUE(SaveScreenBmp(kShotFolder + "/effects-broken.bmp"));
    }
    Chord({VK_RETURN});
    EXPECT_NE(
        WaitFor([&] { return FindVisibleWindowOf(vistrel, "#32770") ? nullptr : HWND(1); }, 5000),
        nullptr)
        << "the report stayed";
    WaitForWindowToTake(frame);
  }
  // Levels (Image Control's third) binds, sets up and renders without a report: at its defaults
  // the layer's red stays as it was.
  const auto apply = [&](int category, int item) {
    Chord({VK_MENU, 'T'});
    WaitUntil([] { return VisibleMenus() > 0; }, 3000);
    for (int i = 0; i < category; ++i) Chord({VK_DOWN});
    Chord({VK_RIGHT});
    WaitUntil([] { return VisibleMenus() > 1; }, 3000);
    for (int i = 0; i < item; ++i) Chord({VK_DOWN});
    Chord({VK_RETURN});
  };
  const RECT centre{cx, cy + 10, cx + 1, cy + 11};
  apply(5, 2);
  // Applied and drawn: a report it would give is up once the frame answers.
  WaitForWindowToTake(frame);
  WaitForProgramIdle(vistrel);
  WaitForWindowToShow(comp);
  EXPECT_EQ(FindVisibleWindowOf(vistrel, "#32770"), nullptr) << BoxText(FindDialogOf(vistrel));
  EXPECT_EQ(ReadScreenPixels(centre).at(0), 0xFF0000u) << "Levels changed the layer";
  SaveScreenBmp(kShotFolder + "/effects-levels.bmp");

  // Motion Text (Text's second after Crawl Type, the twelfth category) asks for its text; typed
  // and confirmed, the text is drawn in the layer (effects-text.bmp).
  GetClientRect(comp, &r);
  POINT origin{0, 0};
  ClientToScreen(comp, &origin);
  const RECT view{origin.x, origin.y, origin.x + r.right, origin.y + r.bottom};
  const std::vector<uint32_t> before = ReadScreenPixels(view);
  apply(12, 1);
  EXPECT_TRUE(TypeMotionText("WWW"));
  // The text pass draws white letters on transparent black in place of the layer's red.
  const auto count = [](const std::vector<uint32_t>& pixels, uint32_t colour) {
    return size_t(std::count(pixels.begin(), pixels.end(), colour));
  };
  std::vector<uint32_t> now;
  WaitUntil([&] {
    now = ReadScreenPixels(view);
    return count(now, 0xFFFFFFu) >= count(before, 0xFFFFFFu) + 100;
  });
  SaveScreenBmp(kShotFolder + "/effects-text.bmp");
  EXPECT_GE(count(now, 0xFFFFFFu), count(before, 0xFFFFFFu) + 100) << "no text drawn";
  EXPECT_LT(count(now, 0xFF0000u), 20u) << "the layer's red still shows";
  EXPECT_EQ(FindVisibleWindowOf(vistrel, "#32770"), nullptr) << BoxText(FindDialogOf(vistrel));

  // Key Strike (Text's third) opens "Text to Display" as it is applied; the text typed there and
  // confirmed is typed on over the layer in white from a quarter across and down
  // (effects-keystrike.bmp).
  const std::vector<uint32_t> beforeKeys = ReadScreenPixels(view);
  apply(12, 2);
  EXPECT_TRUE(TypeIntoTextDialog("Text to Display", "WWW"));
  const auto changed = [&] {
    size_t n = 0;
    for (size_t k = 0; k < now.size() && k < beforeKeys.size(); ++k) n += now[k] != beforeKeys[k];
    return n;
  };
  WaitUntil([&] {
    now = ReadScreenPixels(view);
    return changed() >= 100;
  });
  SaveScreenBmp(kShotFolder + "/effects-keystrike.bmp");
  EXPECT_GE(changed(), 100u) << "Key Strike drew nothing";
  EXPECT_EQ(FindVisibleWindowOf(vistrel, "#32770"), nullptr) << BoxText(FindDialogOf(vistrel));

  // Reported once each, and nothing more.
  EXPECT_EQ(FindVisibleWindowOf(vistrel, "#32770"), nullptr) << BoxText(FindDialogOf(vistrel));
  EXPECT_EQ(vistrel.WaitForExit(0), DWORD(STILL_ACTIVE));
  EXPECT_EQ(QuitAnsweringNo(vistrel, frame, 2), 0u);
}

// Levels' Output White rendered by the plug-in in this process, on an 80 x 60 red layer like the
// project's: the layer's middle pixel as 0xRRGGBB; 0 when the library or the frame failed.
uint32_t LevelsRed(SInt32 outputWhite) {
  SetGWorldBudgetForTesting(64u << 20);  // effect worlds lie over ports, as at the program's start
  PF_EffectEntry entry = nullptr;
  std::string why;
  if (LoadEffectModule(kBin + "/Plug-ins/levels.aex", "main", entry, why) != 0) {
    ADD_FAILURE() << why;
    return 0;
  }
  comptest::CountingIDs ids;
  comptest::PatternClip red{{9, 5},
                            80,
                            60,
                            [](SInt32, SInt32, SInt32, UInt8* bgra) {
                              bgra[0] = bgra[1] = 0;
                              bgra[2] = bgra[3] = 255;
                            },
                            1};
  comptest::IdGraph graph{ids};
  graph.SetCompRect({0, 0, 60, 80});
  CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&red));
  auto made = std::make_unique<CompEffectNode>("Levels");
  CompEffectNode& levels = *made;
  levels.Bind(entry);
  layer.InsertEffect(std::move(made));
  const Time t = graph.GetCurrentTime();
  levels.GetEffectParameter(7)->SetValue(LongParameterValue(outputWhite), t);  // Output White
  CompFramePtr rendered = graph.GetFrame(t);
  if (!rendered || rendered->Width() != 80) return 0;
  const UInt8* p = rendered->Pixel(40, 30);
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Opens the layer's row (Mattes, Effects, then the effect in row 4) and the effect's, until row
// `lastRow` shows; false when a row did not open. The timeline is made active first (a click
// that activates a window opens nothing; one on its caption may pair with an earlier click into
// a double click that maximizes it). Each click carries its point and ends once the program took
// it (the shared Click): a bare press can reach the program where it last saw the pointer, and a
// click sent again while the first is still queued closes what the first opened.
bool OpenEffectRows(const RedSession& session, int lastRow) {
  SendMessageA(session.client, WM_MDIACTIVATE, WPARAM(session.timeline), 0);
  WaitForWindowToShow(session.timeline);
  EXPECT_EQ(HWND(SendMessageA(session.client, WM_MDIGETACTIVE, 0, 0)), session.timeline)
      << "the timeline is not the active window";
  const auto rowsSoon = [&](const POINT& at, int row) {
    const long closed = session.Ink(row);
    Click(at.x, at.y);
    // Taken, the rows redraw at once; Wine shows the picture a moment later.
    WaitUntil([&] { return session.Ink(row) != closed; }, 10000);
    WaitForSettledPicture(session);
    return session.Ink(row) != closed;
  };
  constexpr int kEffectRow = 4;
  if (!rowsSoon(session.Row(6, 1), 2)) {
    ADD_FAILURE() << "the layer's row did not open";
    return false;
  }
  const POINT effectTriangle = session.Row(
      TimelineWindow::RowIndent(3) + TimelineWindow::kEffectTriangleOffset + 4, kEffectRow);
  if (!rowsSoon(effectTriangle, lastRow)) {
    ADD_FAILURE() << "the effect's row did not open";
    return false;
  }
  return true;
}

// The timeline's value field while it is open and holds the program's keys: the edit control of
// the timeline that has the focus of the program's thread; null otherwise.
HWND OpenValueField(const RedSession& session) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(session.vistrel.info.dwThreadId, &info) || info.hwndFocus == nullptr)
    return nullptr;
  char name[16] = {};
  GetClassNameA(info.hwndFocus, name, sizeof name);
  return GetParent(info.hwndFocus) == session.timeline && lstrcmpiA(name, "Edit") == 0
             ? info.hwndFocus
             : nullptr;
}

std::string EditText(HWND edit) {
  char text[64] = {};
  DWORD_PTR got = 0;
  SendMessageTimeoutA(edit, WM_GETTEXT, sizeof text, LPARAM(text), SMTO_NORMAL, 5000, &got);
  return text;
}

// A value typed into a parameter's timeline row and entered: the row's value field clicked, and
// once it is open with the keys (it opens as the press is let go of) the digits typed, read back
// from the field, and Return pressed; then `took` sees the value in the program.
void TypeIntoRow(const RedSession& session, int row, const std::string& value,
                 const std::function<bool()>& took) {
  ASSERT_NE(session.Ink(row), 0) << "row " << row << " shows no ink: its rows are closed";
  const POINT field = ScreenPointOf(
      session.timeline, TimelineFieldMiddle(session.timeline, row, kFixedSliderControl));
  // The field scrubs the value while the pointer moves with the button down: the pointer's
  // arrival taken before the press, so that no move of its way there reaches the scrub.
  ClickAt(field);
  const HWND edit = WaitFor([&] { return OpenValueField(session); }, 10000);
  if (edit == nullptr) {
    session.Shot("../effects-row-field-closed.png");
    FAIL() << "the click on row " << row << "'s value field opened no field with the keys";
  }
  for (char c : value) Chord({WORD(c)});
  EXPECT_TRUE(WaitUntil([&] { return EditText(edit) == value; }, 5000))
      << "row " << row << "'s field reads \"" << EditText(edit) << "\" after " << value
      << " was typed";
  Chord({VK_RETURN});
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(edit); }, 10000))
      << "row " << row << "'s field stayed open after Return";
  EXPECT_TRUE(took()) << value << " typed into row " << row << " did not show";
}

// The saved project read in this process, its effects made by match name from this process's scan
// of the same "Plug-ins" (the libraries loaded from the build), and its composition rendered: the
// frame (null when none); `inspect` sees the layer's first effect after the render (null when it
// has none or it is not a plug-in's).
CompFramePtr RenderSavedComposition(const std::string& name,
                                    const std::function<void(CompEffectNode*)>& inspect) {
  SetGWorldBudgetForTesting(64u << 20);  // effect worlds lie over ports, as at the program's start
  const std::unique_ptr<ProjectDoc> doc = OpenSavedProject(name);
  if (!doc) return nullptr;
  CorvaxCompGraph* composition = doc->GetProject()->GetFirstComposition();
  if (composition == nullptr) return nullptr;
  NodeGraph& graph = composition->GetNodeGraph();
  if (graph.GetLayerCount() != 1) return nullptr;
  CompLayer& layer = graph.GetLayer(0);
  CompFramePtr frame = graph.GetFrame(graph.GetCurrentTime());
  inspect(layer.GetEffectCount() > 0 ? dynamic_cast<CompEffectNode*>(&layer.GetEffect(0))
                                     : nullptr);
  return frame;
}

SInt32 LongValue(const CompEffectNode& effect, PF_ParamIndex index) {
  KeyframedParameter* parameter = effect.GetEffectParameter(index);
  if (parameter == nullptr) return INT32_MIN;
  const auto* value = dynamic_cast<const LongParameterValue*>(&parameter->GetValueAt(Time()));
  return value != nullptr ? value->GetValue() : INT32_MIN;
}

// Levels from the Effects menu on the red layer, its Output White typed as 128 into its timeline
// row: the composition window shows the plug-in's own result for that value, in place of the red
// (effects-levels-changed.png); saved with Ctrl+S, quit and opened again, the same.
TEST(EffectsMenu, LevelsOutputWhiteTypedInItsRowRendersAsThePlugInAndSurvivesAReopen) {
  const uint32_t expected = LevelsRed(128);
  ASSERT_EQ(LevelsRed(255), 0xFF0000u);
  ASSERT_NE(expected, 0xFF0000u);
  ASSERT_NE(expected, 0u);
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  ASSERT_TRUE(WriteRedProject("levels.cpj"));
  RedSession session;
  session.Start("levels.cpj", 0xFF0000u);
  if (HasFatalFailure()) return;
  ASSERT_EQ(session.red.right - session.red.left, 80) << "the composition does not show the layer";
  const int cx = (session.red.left + session.red.right) / 2;
  const int cy = (session.red.top + session.red.bottom) / 2;
  Click(cx, cy);
  WaitForProgramIdle(session.vistrel, 5000);
  // Levels: Image Control, the fifth category.
  ASSERT_TRUE(ApplyEffect(session.vistrel.info.dwThreadId, 5, "Image Control", "Levels"))
      << "no Levels in Effects > Image Control, or its menus did not open";
  ASSERT_EQ(FindVisibleWindowOf(session.vistrel, "#32770"), nullptr)
      << BoxText(FindDialogOf(session.vistrel));
  ASSERT_EQ(session.MiddleSoon(0xFF0000u), 0xFF0000u) << "Levels at its defaults changed the red";

  // Levels' parameters from row 5 on: Channels, Input Black, Input White, Gamma, Output Black,
  // Output White (the histogram is drawn in the effect controls palette, not in a row).
  constexpr int kOutputWhiteRow = 10;
  const bool opened = OpenEffectRows(session, kOutputWhiteRow);
  session.Shot("../effects-levels-rows.png");
  if (!opened) return;
  TypeIntoRow(session, kOutputWhiteRow, "128",
              [&] { return session.MiddleSoon(expected) == expected; });
  if (HasFatalFailure()) return;
  EXPECT_EQ(session.MiddleSoon(expected), expected) << "Output White 128";
  session.Shot("../effects-levels-changed.png");

  SaveAndQuit(session, "levels.cpj");
  if (HasFatalFailure()) return;
  RedSession reopened;
  reopened.Start("levels.cpj", expected);
  if (HasFatalFailure()) return;
  EXPECT_EQ(reopened.red.right - reopened.red.left, 80)
      << "the reopened project shows no layer in " << std::hex << expected;
  EXPECT_EQ(reopened.BoxOf(0xFF0000u).right, 0) << "the reopened project shows red";
  reopened.Shot("../effects-levels-reopened.png");
  EXPECT_EQ(FindVisibleWindowOf(reopened.vistrel, "#32770"), nullptr)
      << BoxText(FindDialogOf(reopened.vistrel));
  EXPECT_EQ(QuitAnsweringNo(reopened.vistrel, reopened.frame, 2), 0u);
}

// "Hue Grade" from the Effects menu on the red layer: at its defaults both gradients are the
// spectrum, whose last entry (brightness 255, the red's) is blue, so the composition window shows
// the layer blue (effects-huegrade.png).
TEST(EffectsMenu, HueGradeFromTheMenuMapsTheRedThroughItsSpectrum) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  ASSERT_TRUE(WriteRedProject("huegrade.cpj"));
  RedSession session;
  session.Start("huegrade.cpj", 0xFF0000u);
  if (HasFatalFailure()) return;
  Click((session.red.left + session.red.right) / 2, (session.red.top + session.red.bottom) / 2);
  WaitForProgramIdle(session.vistrel, 5000);
  // Hue Grade: Color Correct, the second category.
  ASSERT_TRUE(ApplyEffect(session.vistrel.info.dwThreadId, 2, "Color Correct", "GMBX Hue Grade"))
      << "no Hue Grade in Effects > Color Correct, or its menus did not open";
  EXPECT_EQ(FindVisibleWindowOf(session.vistrel, "#32770"), nullptr)
      << BoxText(FindDialogOf(session.vistrel));
  EXPECT_EQ(session.MiddleSoon(0x0000FFu), 0x0000FFu) << "Hue Grade left the red";
  session.Shot("../effects-huegrade.png");
  EXPECT_EQ(QuitAnsweringNo(session.vistrel, session.frame, 2), 0u);
}

// "Wide Soften" and then "Fringe Fix" from the Effects menu on a red layer with a blue square in
// its middle, Wide Soften's Blur Amount typed as 6 into its timeline row: the composition window
// shows every opaque pixel of the saved project's composition as the two plug-ins render it in
// this process (effects-widesoften.png).
TEST(EffectsMenu, WideSoftenAndFringeFixAppliedByKeysRenderAsThePlugIns) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  ASSERT_TRUE(WriteRedProject("widesoften.cpj", true));
  RedSession session;
  session.Start("widesoften.cpj", 0xFF0000u);
  if (HasFatalFailure()) return;
  ASSERT_EQ(session.red.right - session.red.left, 80) << "the composition does not show the layer";
  const POINT origin = CompositionOrigin(session);
  Click(session.red.left + 10, session.red.top + 30);
  WaitForProgramIdle(session.vistrel, 5000);
  // Blur & Sharpen is the first category, Keying the sixth.
  ASSERT_TRUE(
      ApplyEffect(session.vistrel.info.dwThreadId, 1, "Blur & Sharpen", "GMBX Quick Soften"))
      << "no Wide Soften in Effects > Blur & Sharpen, or its menus did not open";
  ASSERT_TRUE(ApplyEffect(session.vistrel.info.dwThreadId, 6, "Keying", "GMBX Fringe Fix Pro"))
      << "no Fringe Fix in Effects > Keying, or its menus did not open";
  ASSERT_EQ(FindVisibleWindowOf(session.vistrel, "#32770"), nullptr)
      << BoxText(FindDialogOf(session.vistrel));
  // Wide Soften's parameters from row 5 on: Blur Type, Blur Amount.
  constexpr int kAmountRow = 6;
  const bool opened = OpenEffectRows(session, kAmountRow);
  session.Shot("../effects-widesoften-rows.png");
  if (!opened) return;
  const RedSession::Shown sharp = session.Capture();
  TypeIntoRow(session, kAmountRow, "6", [&] {
    return WaitFor([&] { return session.Capture().pixels != sharp.pixels ? HWND(1) : nullptr; },
                   10000) != nullptr;
  });
  if (HasFatalFailure()) return;
  // The layer's handles are the only white the window shows; a click a loaded program lost
  // leaves them, and is made again.
  RedSession::Shown soft;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (attempt > 0)
      std::printf("the composition's corner clicked again (attempt %d)\n", attempt + 1);
    SelectNothing(session);
    WaitForSettledPicture(session);
    soft = session.Capture();
    const LONG width = soft.area.right - soft.area.left, height = soft.area.bottom - soft.area.top;
    int white = 0;
    for (LONG y = std::max(origin.y, 0L); y < std::min(origin.y + 150, height); ++y)
      for (LONG x = std::max(origin.x, 0L); x < std::min(origin.x + 200, width); ++x)
        white += soft.pixels[size_t(y) * size_t(width) + size_t(x)] == 0xFFFFFFu;
    if (white == 0) break;
  }
  EXPECT_NE(soft.pixels, sharp.pixels) << "Blur Amount 6 changed nothing";
  session.Shot("../effects-widesoften.png");
  SaveAndQuit(session, "widesoften.cpj");
  if (HasFatalFailure()) return;

  SInt32 amount = 0;
  const CompFramePtr rendered = RenderSavedComposition("widesoften.cpj", [&](CompEffectNode* e) {
    ASSERT_NE(e, nullptr) << "the saved layer has no effect";
    amount = LongValue(*e, 2);
  });
  ASSERT_NE(rendered, nullptr) << "the saved composition did not render";
  EXPECT_EQ(amount, 6 << 16) << "the saved Blur Amount";
  const Compared c = CompareShown(*rendered, soft, origin);
  EXPECT_GT(c.opaque, 0u);
  EXPECT_EQ(c.differing, 0u) << "first at " << c.first;
  EXPECT_EQ(std::count(soft.pixels.begin(), soft.pixels.end(), 0x0000FFu), 0)
      << "pure blue still shows";
}

// Swirl Warp and then Reflect Corridor from Effects > Distort on the red layer with its blue
// square, by keys, at their defaults: the square's edges stirred and smaller copies of the layer
// stacked over it; the composition window shows every opaque pixel of the saved project's
// composition as the plug-ins render it in this process (effects-swirlwarp.png).
TEST(EffectsMenu, SwirlWarpAndReflectCorridorAppliedByKeysRenderAsThePlugIns) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  ASSERT_TRUE(WriteRedProject("swirlwarp.cpj", true));
  RedSession session;
  session.Start("swirlwarp.cpj", 0xFF0000u);
  if (HasFatalFailure()) return;
  ASSERT_EQ(session.red.right - session.red.left, 80) << "the composition does not show the layer";
  const POINT origin = CompositionOrigin(session);
  SelectNothing(session);
  WaitForSettledPicture(session);
  const RedSession::Shown plain = session.Capture();
  Click(session.red.left + 10, session.red.top + 30);
  WaitForProgramIdle(session.vistrel, 5000);
  // Distort is the third category.
  ASSERT_TRUE(ApplyEffect(session.vistrel.info.dwThreadId, 3, "Distort", "GMBX Swirl Warp Pro"))
      << "no Swirl Warp in Effects > Distort, or its menus did not open";
  ASSERT_TRUE(ApplyEffect(session.vistrel.info.dwThreadId, 3, "Distort", "GMBX Reflect Corridor"))
      << "no Reflect Corridor in Effects > Distort, or its menus did not open";
  ASSERT_EQ(FindVisibleWindowOf(session.vistrel, "#32770"), nullptr)
      << BoxText(FindDialogOf(session.vistrel));
  RedSession::Shown shown;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (attempt > 0)
      std::printf("the composition's corner clicked again (attempt %d)\n", attempt + 1);
    SelectNothing(session);
    WaitForSettledPicture(session);
    shown = session.Capture();
    if (shown.pixels != plain.pixels) break;
  }
  EXPECT_NE(shown.pixels, plain.pixels) << "the two effects changed nothing";
  session.Shot("../effects-swirlwarp.png");
  SaveAndQuit(session, "swirlwarp.cpj");
  if (HasFatalFailure()) return;

  std::vector<POINT> controls;
  const CompFramePtr rendered = RenderSavedComposition("swirlwarp.cpj", [&](CompEffectNode* e) {
    ASSERT_NE(e, nullptr) << "the saved layer has no effect";
    EXPECT_EQ(e->GetKindName(), "GMBX Swirl Warp Pro");
    ASSERT_NE(e->GetLayer(), nullptr);
    controls = PointControls(e->GetLayer()->GetEffect(e->GetLayer()->GetEffectCount() - 1));
  });
  ASSERT_NE(rendered, nullptr) << "the saved composition did not render";
  const Compared c = CompareShown(*rendered, shown, origin, controls);
  EXPECT_GT(c.opaque, 0u);
  EXPECT_EQ(c.differing, 0u) << "first at " << c.first;
  // Reflect Corridor, applied last, stays selected: its point controls show.
  EXPECT_EQ(c.control > 0, !controls.empty()) << c.control << " control pixels";
}

// Shimmerglass from Effects > Distort on the red layer (80 x 60): its band runs up from the
// producer point at 50 % and 80 % of the layer, (40, 48), half the layer's width wide, so its
// right side handle sits at (60, 48), away from the layer's own handles. Dragged by the mouse to
// (66, 48), the band's width becomes 2 x 26 / 80 of the layer's width; the composition window
// shows the band's handles before and after (effects-shimmerglass.png).
TEST(EffectsMenu, ShimmerglassSideHandleDraggedByTheMouseSetsItsWidth) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  ASSERT_TRUE(WriteRedProject("shimmer.cpj", true));
  RedSession session;
  session.Start("shimmer.cpj", 0xFF0000u);
  if (HasFatalFailure()) return;
  ASSERT_EQ(session.red.right - session.red.left, 80) << "the composition does not show the layer";
  const RECT layer = session.red;
  Click(layer.left + 10, layer.top + 30);
  WaitForProgramIdle(session.vistrel, 5000);
  ASSERT_TRUE(ApplyEffect(session.vistrel.info.dwThreadId, 3, "Distort", "GMBX Shimmerglass"))
      << "no Shimmerglass in Effects > Distort, or its menus did not open";
  ASSERT_EQ(FindVisibleWindowOf(session.vistrel, "#32770"), nullptr)
      << BoxText(FindDialogOf(session.vistrel));
  WaitForProgramIdle(session.vistrel, 5000);
  WaitForSettledPicture(session);
  const RedSession::Shown before = session.Capture();
  session.Shot("../effects-shimmerglass-applied.png");
  ::DragAt(POINT{layer.left + 60, layer.top + 48}, POINT{layer.left + 66, layer.top + 48});
  WaitFor([&] { return session.Capture().pixels != before.pixels ? HWND(1) : nullptr; }, 10000);
  WaitForProgramIdle(session.vistrel, 5000);
  session.Shot("../effects-shimmerglass.png");
  SaveAndQuit(session, "shimmer.cpj");
  if (HasFatalFailure()) return;

  SInt32 width = 0;
  const CompFramePtr rendered = RenderSavedComposition("shimmer.cpj", [&](CompEffectNode* e) {
    ASSERT_NE(e, nullptr) << "the saved layer has no effect";
    EXPECT_EQ(e->GetKindName(), "GMBX Shimmerglass");
    width = LongValue(*e, 13);
  });
  ASSERT_NE(rendered, nullptr) << "the saved composition did not render";
  EXPECT_NEAR(width / 65536.0, 52.0 / 80.0, 2.0 / 80.0) << "the dragged Field Width";
}

// A point parameter's saved value, in per cent of the layer; (-1, -1) when there is none.
std::pair<double, double> PointValue(const CompNode& effect, PF_ParamIndex index) {
  const auto* node = dynamic_cast<const CompEffectNode*>(&effect);
  KeyframedParameter* parameter = node ? node->GetEffectParameter(index) : nullptr;
  if (parameter == nullptr) return {-1, -1};
  const ParameterValue& v = parameter->GetValueAt(Time());
  return {v.GetDimension(0), v.GetDimension(1)};
}

// Umbra Cast from Effects > Stylize on the red layer (80 x 60) with its blue square: its baseline
// runs at 75 % down, (20, 45) to (60, 45), and its height line up from (40, 45) to (40, 15);
// pressed on the baseline's extension at (12, 45) and dragged by (6, -4), all three points move
// with the mouse. Then Strand Wipe from Effects > Keying: its strip, cut to 3 pixels long round
// (40, 30) and 17 across, is pressed inside at (38, 32) and dragged by (6, -4): both ends move.
// The composition window shows the lines and the strip (effects-umbracast.png,
// effects-strandwipe.png) and, with nothing selected, every opaque pixel as the two plug-ins render
// the saved project in this process (effects-umbra-strand.png).
TEST(EffectsMenu, UmbraCastAndStrandWipeHandlesDraggedByTheMouseMoveTheirPoints) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  ASSERT_TRUE(WriteRedProject("umbra.cpj", true));
  RedSession session;
  session.Start("umbra.cpj", 0xFF0000u);
  if (HasFatalFailure()) return;
  ASSERT_EQ(session.red.right - session.red.left, 80) << "the composition does not show the layer";
  const RECT layer = session.red;
  const POINT origin = CompositionOrigin(session);
  Click(layer.left + 10, layer.top + 30);
  WaitForProgramIdle(session.vistrel, 5000);
  // Stylize is the tenth category, Keying the sixth.
  ASSERT_TRUE(ApplyEffect(session.vistrel.info.dwThreadId, 10, "Stylize", "GMBX Umbra Cast"))
      << "no Umbra Cast in Effects > Stylize, or its menus did not open";
  ASSERT_EQ(FindVisibleWindowOf(session.vistrel, "#32770"), nullptr)
      << BoxText(FindDialogOf(session.vistrel));
  WaitForProgramIdle(session.vistrel, 5000);
  WaitForSettledPicture(session);
  const RedSession::Shown beforeUmbra = session.Capture();
  ::DragAt(POINT{layer.left + 12, layer.top + 45}, POINT{layer.left + 18, layer.top + 41});
  WaitFor([&] { return session.Capture().pixels != beforeUmbra.pixels ? HWND(1) : nullptr; },
          10000);
  WaitForSettledPicture(session);
  session.Shot("../effects-umbracast.png");

  Click(layer.left + 10, layer.top + 30);
  WaitForProgramIdle(session.vistrel, 5000);
  ASSERT_TRUE(ApplyEffect(session.vistrel.info.dwThreadId, 6, "Keying", "GMBX Strand Erase"))
      << "no Strand Wipe in Effects > Keying, or its menus did not open";
  ASSERT_EQ(FindVisibleWindowOf(session.vistrel, "#32770"), nullptr)
      << BoxText(FindDialogOf(session.vistrel));
  WaitForProgramIdle(session.vistrel, 5000);
  WaitForSettledPicture(session);
  const RedSession::Shown beforeStrand = session.Capture();
  ::DragAt(POINT{layer.left + 38, layer.top + 32}, POINT{layer.left + 44, layer.top + 28});
  WaitFor([&] { return session.Capture().pixels != beforeStrand.pixels ? HWND(1) : nullptr; },
          10000);
  WaitForSettledPicture(session);
  session.Shot("../effects-strandwipe.png");
  RedSession::Shown shown;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (attempt > 0)
      std::printf("the composition's corner clicked again (attempt %d)\n", attempt + 1);
    SelectNothing(session);
    WaitForSettledPicture(session);
    shown = session.Capture();
    if (shown.pixels != beforeStrand.pixels) break;
  }
  session.Shot("../effects-umbra-strand.png");
  SaveAndQuit(session, "umbra.cpj");
  if (HasFatalFailure()) return;

  std::pair<double, double> start, end, height, end1, end2;
  std::vector<POINT> controls;
  const CompFramePtr rendered = RenderSavedComposition("umbra.cpj", [&](CompEffectNode* e) {
    ASSERT_NE(e, nullptr) << "the saved layer has no effect";
    EXPECT_EQ(e->GetKindName(), "GMBX Umbra Cast");
    start = PointValue(*e, 5);
    end = PointValue(*e, 6);
    height = PointValue(*e, 7);
    ASSERT_NE(e->GetLayer(), nullptr);
    ASSERT_EQ(e->GetLayer()->GetEffectCount(), 2);
    const CompNode& wipe = e->GetLayer()->GetEffect(1);
    EXPECT_EQ(dynamic_cast<const CompEffectNode&>(wipe).GetKindName(), "GMBX Strand Erase");
    end1 = PointValue(wipe, 3);
    end2 = PointValue(wipe, 4);
    controls = PointControls(wipe);
  });
  ASSERT_NE(rendered, nullptr) << "the saved composition did not render";
  // Moved by (6, -4) pixels: 7.5 % across and 6.67 % down the layer; a pixel's slack each way.
  const double dx = 600.0 / 80, dy = -400.0 / 60, slackX = 100.0 / 80, slackY = 100.0 / 60;
  EXPECT_NEAR(start.first, 25 + dx, slackX) << "Baseline Start x (per cent)";
  EXPECT_NEAR(start.second, 75 + dy, slackY) << "Baseline Start y (per cent)";
  EXPECT_NEAR(end.first, 75 + dx, slackX) << "Baseline End x (per cent)";
  EXPECT_NEAR(height.first, 50 + dx, slackX) << "Height & Slant x (per cent)";
  EXPECT_NEAR(height.second, 25 + dy, slackY) << "Height & Slant y (per cent)";
  EXPECT_NEAR(end1.first, 40 + dx, slackX) << "End 1 x (per cent)";
  EXPECT_NEAR(end1.second, 40 + dy, slackY) << "End 1 y (per cent)";
  EXPECT_NEAR(end2.first, 60 + dx, slackX) << "End 2 x (per cent)";
  EXPECT_NEAR(end2.second, 60 + dy, slackY) << "End 2 y (per cent)";
  // Strand Wipe stays the selected effect when the layer is let go, so its strip's outline still
  // shows, inverted, round the strip's new middle (46, 26) of the layer (60, 45 of the
  // composition); every other opaque pixel is the plug-ins' render.
  const LONG width = shown.area.right - shown.area.left;
  size_t opaque = 0, outline = 0, differing = 0, control = 0;
  for (SInt32 y = 0; y < rendered->Height(); ++y)
    for (SInt32 x = 0; x < rendered->Width(); ++x) {
      const UInt8* p = rendered->Pixel(x, y);
      if (p[3] != 255) continue;
      ++opaque;
      const uint32_t want = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      const LONG sx = x + origin.x, sy = y + origin.y;
      const uint32_t seen = shown.pixels.at(size_t(sy) * size_t(width) + size_t(sx));
      if (seen == want) continue;
      const bool inStrip = std::abs(x - 60 - 46) <= 10 && std::abs(y - 45 - 26) <= 10;
      if (inStrip && seen == (want ^ 0xFFFFFFu))
        ++outline;
      else if (seen == kEffectsGreen && OnAControl(controls, x, y))
        ++control;
      else if (differing++ == 0)
        ADD_FAILURE() << "first at (" << x << ", " << y << "): " << std::hex << want
                      << " rendered, " << seen << " shown";
    }
  EXPECT_EQ(opaque, 200u * 150u);
  EXPECT_EQ(differing, 0u);
  EXPECT_GT(outline, 10u) << "the strip's outline shows";
  EXPECT_GT(control, 0u) << "Strand Wipe's point controls show";
  EXPECT_LT(outline, 80u);
}

// Blur from the Effects menu on a red layer with a blue square in its middle, its Horizontal
// amount typed as 10 into its timeline row (Vertical linked to it): the composition window shows
// every opaque pixel of the saved project's composition as the plug-in renders it in this
// process, before the quit and after the reopen (effects-blur-reopened.png).
TEST(EffectsMenu, BlurAmountTypedInItsRowRendersAsThePlugInBeforeAndAfterAReopen) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  ASSERT_TRUE(WriteRedProject("blur.cpj", true));
  RedSession session;
  session.Start("blur.cpj", 0xFF0000u);
  if (HasFatalFailure()) return;
  ASSERT_EQ(session.red.right - session.red.left, 80) << "the composition does not show the layer";
  const POINT origin = CompositionOrigin(session);
  Click(session.red.left + 10, session.red.top + 30);
  WaitForProgramIdle(session.vistrel, 5000);
  // Blur: Blur & Sharpen, the first category.
  ASSERT_TRUE(ApplyEffect(session.vistrel.info.dwThreadId, 1, "Blur & Sharpen", "Blur"))
      << "no Blur in Effects > Blur & Sharpen, or its menus did not open";
  ASSERT_EQ(FindVisibleWindowOf(session.vistrel, "#32770"), nullptr)
      << BoxText(FindDialogOf(session.vistrel));
  // Its parameters from row 5 on: Type of Blur, Channels, Link Vertical, Horizontal.
  constexpr int kHorizontalRow = 8;
  const bool opened = OpenEffectRows(session, kHorizontalRow);
  session.Shot("../effects-blur-rows.png");
  if (!opened) return;
  const RedSession::Shown sharp = session.Capture();
  TypeIntoRow(session, kHorizontalRow, "10", [&] {
    return WaitFor([&] { return session.Capture().pixels != sharp.pixels ? HWND(1) : nullptr; },
                   10000) != nullptr;
  });
  if (HasFatalFailure()) return;
  SelectNothing(session);
  const RedSession::Shown blurred = session.Capture();
  EXPECT_NE(blurred.pixels, sharp.pixels) << "Horizontal 10 changed nothing";
  SaveAndQuit(session, "blur.cpj");
  if (HasFatalFailure()) return;

  SInt32 horizontal = 0, vertical = 0;
  const CompFramePtr rendered = RenderSavedComposition("blur.cpj", [&](CompEffectNode* e) {
    ASSERT_NE(e, nullptr) << "the saved layer has no effect";
    EXPECT_EQ(e->GetKindName(), "Blur");
    horizontal = LongValue(*e, 4);
    vertical = LongValue(*e, 5);
  });
  ASSERT_NE(rendered, nullptr) << "the saved composition did not render";
  EXPECT_EQ(horizontal, 10 << 16) << "the saved Horizontal";
  EXPECT_EQ(vertical, 0) << "the saved Vertical (linked to Horizontal)";
  const auto expectShown = [&](const RedSession::Shown& shown, POINT origin, const char* when) {
    const Compared c = CompareShown(*rendered, shown, origin);
    EXPECT_EQ(c.opaque, 200u * 150u) << when;
    EXPECT_EQ(c.differing, 0u) << when << ", first at " << c.first;
  };
  expectShown(blurred, origin, "before the quit");
  // Blurred: the square's blue spread into the red around it.
  EXPECT_EQ(std::count(blurred.pixels.begin(), blurred.pixels.end(), 0x0000FFu), 0)
      << "pure blue still shows";

  RedSession reopened;
  // (Blur keeps the layer's edges: the red still spans it.)
  reopened.Start("blur.cpj", 0xFF0000u);
  if (HasFatalFailure()) return;
  SelectNothing(reopened);
  // The window comes back where it was, the composition at the same place in it.
  expectShown(reopened.Capture(), origin, "after the reopen");
  reopened.Shot("../effects-blur-reopened.png");
  EXPECT_EQ(FindVisibleWindowOf(reopened.vistrel, "#32770"), nullptr)
      << BoxText(FindDialogOf(reopened.vistrel));
  EXPECT_EQ(QuitAnsweringNo(reopened.vistrel, reopened.frame, 2), 0u);
}

// Motion Text from the Effects menu on the red layer, its text typed into its dialog and its
// Point Size typed as 30 into its timeline row: the composition window shows every opaque pixel
// of the saved project's composition as the plug-in renders it in this process (the text's
// sequence data read back from the file), before the quit and after the reopen
// (effects-text-reopened.png).
TEST(EffectsMenu, MotionTextTypedInItsDialogAndRowRendersAsThePlugInBeforeAndAfterAReopen) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  ASSERT_TRUE(WriteRedProject("text.cpj"));
  RedSession session;
  session.Start("text.cpj", 0xFF0000u);
  if (HasFatalFailure()) return;
  ASSERT_EQ(session.red.right - session.red.left, 80) << "the composition does not show the layer";
  const POINT origin = CompositionOrigin(session);
  Click(session.red.left + 10, session.red.top + 30);
  WaitForProgramIdle(session.vistrel, 5000);
  // Motion Text: Text, the twelfth category.
  const auto whites = [](const RedSession::Shown& shown) {
    return std::count(shown.pixels.begin(), shown.pixels.end(), 0xFFFFFFu);
  };
  const RedSession::Shown before = session.Capture();
  ASSERT_TRUE(ApplyEffect(session.vistrel.info.dwThreadId, 12, "Text", "ORVN Path Text"))
      << "no Motion Text in Effects > Text, or its menus did not open";
  ASSERT_TRUE(TypeMotionText("HIT"));
  ASSERT_NE(WaitFor([&] { return whites(session.Capture()) > whites(before) ? HWND(1) : nullptr; },
                    10000),
            nullptr)
      << "no text drawn";
  // Its parameters from row 5 on: Justification, Point Size (the scrubbers are drawn in the
  // effect controls palette, not in a row).
  constexpr int kPointSizeRow = 6;
  const bool opened = OpenEffectRows(session, kPointSizeRow);
  session.Shot("../effects-text-rows.png");
  if (!opened) return;
  const RedSession::Shown large = session.Capture();
  TypeIntoRow(session, kPointSizeRow, "30", [&] {
    return WaitFor([&] { return whites(session.Capture()) < whites(large) ? HWND(1) : nullptr; },
                   10000) != nullptr;
  });
  if (HasFatalFailure()) return;
  SelectNothing(session);
  const RedSession::Shown small = session.Capture();
  EXPECT_LT(whites(small), whites(large)) << "Point Size 30 drew no smaller text";
  EXPECT_EQ(FindVisibleWindowOf(session.vistrel, "#32770"), nullptr)
      << BoxText(FindDialogOf(session.vistrel));
  SaveAndQuit(session, "text.cpj");
  if (HasFatalFailure()) return;

  SInt32 pointSize = 0;
  bool hasText = false;
  const CompFramePtr rendered = RenderSavedComposition("text.cpj", [&](CompEffectNode* e) {
    ASSERT_NE(e, nullptr) << "the saved layer has no effect";
    EXPECT_EQ(e->GetKindName(), "ORVN Path Text");
    pointSize = LongValue(*e, 3);
    std::vector<UInt8> data;
    hasText = e->CopySequenceData(data) && !data.empty();
  });
  ASSERT_NE(rendered, nullptr) << "the saved composition did not render";
  EXPECT_EQ(pointSize, 30 << 16) << "the saved Point Size";
  EXPECT_TRUE(hasText) << "the text's sequence data was not saved";
  const auto expectShown = [&](const RedSession::Shown& shown, POINT origin, const char* when) {
    const Compared c = CompareShown(*rendered, shown, origin);
    EXPECT_EQ(c.opaque, 200u * 150u) << when;
    EXPECT_EQ(c.differing, 0u) << when << ", first at " << c.first;
  };
  expectShown(small, origin, "before the quit");

  // The reopened window is waited for until its text's white spans what it spanned before the
  // quit (nothing selected then), not for a fixed time.
  LONG textLeft = LONG_MAX, textRight = LONG_MIN;
  const LONG smallWidth = small.area.right - small.area.left;
  for (size_t i = 0; i < small.pixels.size(); ++i)
    if (small.pixels[i] == 0xFFFFFFu) {
      textLeft = std::min(textLeft, LONG(i % size_t(smallWidth)));
      textRight = std::max(textRight, LONG(i % size_t(smallWidth)) + 1);
    }
  ASSERT_LT(textLeft, textRight) << "no text shown before the quit";
  RedSession reopened;
  reopened.Start("text.cpj", 0xFFFFFFu, textRight - textLeft);
  if (HasFatalFailure()) return;
  // The text drawn, no dialog asking for it again.
  WaitFor([&] { return whites(reopened.Capture()) >= whites(small) ? HWND(1) : nullptr; }, 10000);
  SelectNothing(reopened);
  // The window comes back where it was, the composition at the same place in it.
  expectShown(reopened.Capture(), origin, "after the reopen");
  EXPECT_EQ(reopened.BoxOf(0xFF0000u).right, 0) << "the reopened project shows red";
  reopened.Shot("../effects-text-reopened.png");
  EXPECT_EQ(FindVisibleWindowOf(reopened.vistrel, "#32770"), nullptr)
      << BoxText(FindDialogOf(reopened.vistrel));
  EXPECT_EQ(QuitAnsweringNo(reopened.vistrel, reopened.frame, 2), 0u);
}

// The lens flare from the Effects menu's Glintworks category on the red layer, its light dragged
// by its cross-hair with the mouse: the composition window shows the flare over the red, every
// opaque pixel as the plug-in renders the saved project's composition in this process
// (effects-flare.png), and again after the reopen.
TEST(EffectsMenu, LensFlareRendersAsThePlugInBeforeAndAfterAReopen) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  ASSERT_TRUE(WriteRedProject("flare.cpj"));
  RedSession session;
  session.Start("flare.cpj", 0xFF0000u);
  if (HasFatalFailure()) return;
  ASSERT_EQ(session.red.right - session.red.left, 80) << "the composition does not show the layer";
  const POINT origin = CompositionOrigin(session);
  const RedSession::Shown plain = session.Capture();
  Click(session.red.left + 10, session.red.top + 30);
  WaitForProgramIdle(session.vistrel, 5000);
  // Glintworks, the fourth category.
  ASSERT_TRUE(ApplyEffect(session.vistrel.info.dwThreadId, 4, "Glintworks", "GLWK Custom Flare LE"))
      << "no lens flare in Effects > Glintworks, or its menus did not open";
  ASSERT_EQ(FindVisibleWindowOf(session.vistrel, "#32770"), nullptr)
      << BoxText(FindDialogOf(session.vistrel));
  WaitFor([&] { return session.Capture().pixels != plain.pixels ? HWND(1) : nullptr; }, 10000);
  WaitForProgramIdle(session.vistrel, 5000);
  session.Shot("../effects-flare-applied.png");
  // The light's cross-hair sits at its default, 30 % of the selected layer's width and height;
  // dragged with the mouse to 75 % and 50 %, the flare follows.
  const RedSession::Shown atDefault = session.Capture();
  ::DragAt(POINT{session.red.left + 24, session.red.top + 18},
           POINT{session.red.left + 60, session.red.top + 30});
  WaitFor([&] { return session.Capture().pixels != atDefault.pixels ? HWND(1) : nullptr; }, 10000);
  SelectNothing(session);
  WaitForSettledPicture(session);
  const RedSession::Shown flared = session.Capture();
  const RECT redLeft = session.BoxOf(0xFF0000u);  // what pure red the flare leaves
  session.Shot("../effects-flare.png");
  SaveAndQuit(session, "flare.cpj");
  if (HasFatalFailure()) return;

  std::vector<POINT> controls;
  const CompFramePtr rendered = RenderSavedComposition("flare.cpj", [&](CompEffectNode* e) {
    ASSERT_NE(e, nullptr) << "the saved layer has no effect";
    EXPECT_EQ(e->GetKindName(), "GLWK Custom Flare LE");
    controls = PointControls(*e);
    KeyframedParameter* light = e->GetEffectParameter(3);
    ASSERT_NE(light, nullptr) << "no Light Source Location";
    const ParameterValue& v = light->GetValueAt(Time());
    EXPECT_NEAR(v.GetDimension(0), 75.0, 2.5) << "the dragged light's x (per cent)";
    EXPECT_NEAR(v.GetDimension(1), 50.0, 3.5) << "the dragged light's y (per cent)";
  });
  ASSERT_NE(rendered, nullptr) << "the saved composition did not render";
  // The flare lit the layer: pixels neither the red nor the black backdrop.
  size_t lit = 0;
  for (SInt32 y = 0; y < rendered->Height(); ++y)
    for (SInt32 x = 0; x < rendered->Width(); ++x) {
      const UInt8* p = rendered->Pixel(x, y);
      const uint32_t c = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      lit += c != 0xFF0000u && c != 0u;
    }
  EXPECT_GT(lit, 200u) << "the flare lit almost nothing";
  const Compared before = CompareShown(*rendered, flared, origin, controls);
  EXPECT_EQ(before.opaque, 200u * 150u);
  EXPECT_EQ(before.differing, 0u) << "before the quit, first at " << before.first;
  // The flare stays the selected effect when the layer is let go: its light's control shows.
  EXPECT_GT(before.control, 0u);

  RedSession reopened;
  reopened.Start("flare.cpj", 0xFF0000u, redLeft.right - redLeft.left);
  if (HasFatalFailure()) return;
  SelectNothing(reopened);
  // The reopened program draws the layer before its effect's render lands: until the window
  // shows the plug-in's frame, at most 10 s.
  WaitFor(
      [&] {
        return CompareShown(*rendered, reopened.Capture(), origin).differing == 0 ? HWND(1)
                                                                                  : nullptr;
      },
      10000);
  const Compared after = CompareShown(*rendered, reopened.Capture(), origin);
  EXPECT_EQ(after.differing, 0u) << "after the reopen, first at " << after.first;
  reopened.Shot("../effects-flare-reopened.png");
  EXPECT_EQ(FindVisibleWindowOf(reopened.vistrel, "#32770"), nullptr)
      << BoxText(FindDialogOf(reopened.vistrel));
  EXPECT_EQ(QuitAnsweringNo(reopened.vistrel, reopened.frame, 2), 0u);
}

// The keyer from the Effects menu's Keying category on the red layer with its blue square: a drag
// over the red with the default operation, Select BG Color, makes the red its backing colour, so
// the red keys out to the composition's black; the Matte button of its tools window shows the
// square white, the Composite button as it was; the window shows the plug-in's render of the saved
// project, and the same once it is opened again.
TEST(EffectsMenu, KeyerPickedByADragRendersAsThePlugInBeforeAndAfterAReopen) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  ASSERT_TRUE(WriteRedProject("keyer.cpj", true));
  RedSession session;
  session.Start("keyer.cpj", 0xFF0000u);
  if (HasFatalFailure()) return;
  const POINT origin = CompositionOrigin(session);
  Click(session.red.left + 10, session.red.top + 30);
  WaitForProgramIdle(session.vistrel, 5000);
  ASSERT_TRUE(ApplyEffect(session.vistrel.info.dwThreadId, 6, "Keying", "Chromavel Keyer"))
      << "no keyer in Effects > Keying, or its menus did not open";
  ASSERT_EQ(FindVisibleWindowOf(session.vistrel, "#32770"), nullptr)
      << BoxText(FindDialogOf(session.vistrel));
  WaitForSettledPicture(session);
  session.Shot("../effects-keyer-applied.png");
  const RedSession::Shown before = session.Capture();
  ::DragAt(POINT{session.red.left + 8, session.red.top + 8},
           POINT{session.red.left + 20, session.red.top + 14});
  WaitFor([&] { return session.Capture().pixels != before.pixels ? HWND(1) : nullptr; }, 10000);
  SelectNothing(session);
  WaitForSettledPicture(session);
  session.Shot("../effects-keyer.png");
  EXPECT_EQ(session.BoxOf(0xFF0000u).right, 0) << "red left on the keyed layer";
  // The tools panel's second view button, Matte, clicked: the square white on black; the first,
  // Composite, back.
  HWND tools = FindWindowA(nullptr, "Chromavel Keyer");
  ASSERT_NE(tools, nullptr) << "no tools window";
  RECT panel{};
  GetWindowRect(tools, &panel);
  const auto clickView = [&](int view) {
    const RedSession::Shown was = session.Capture();
    // The panel lies below the effect's title band.
    Click(panel.left + 25 + 20 * view, panel.top + 100 + EffectTitleRow::kHeight);
    WaitFor([&] { return session.Capture().pixels != was.pixels ? HWND(1) : nullptr; }, 10000);
    WaitForSettledPicture(session);
  };
  clickView(2);
  session.Shot("../effects-keyer-matte.png");
  const RedSession::Shown matte = session.Capture();
  const LONG shownWidth = matte.area.right - matte.area.left;
  const auto shownAt = [&](const RedSession::Shown& shown, LONG x, LONG y) {
    return shown.pixels[size_t(origin.y + y) * size_t(shownWidth) + size_t(origin.x + x)];
  };
  EXPECT_EQ(shownAt(matte, 100, 75) & 0xFFFFFFu, 0xFFFFFFu) << "the square in the matte";
  EXPECT_EQ(shownAt(matte, 62, 47) & 0xFFFFFFu, 0u) << "the keyed red in the matte";
  clickView(1);
  const RedSession::Shown keyed = session.Capture();
  EXPECT_EQ(shownAt(keyed, 100, 75) & 0xFFFFFFu, 0x0000FEu) << "the square in the composite";
  SaveAndQuit(session, "keyer.cpj");
  if (HasFatalFailure()) return;

  const CompFramePtr rendered = RenderSavedComposition("keyer.cpj", [&](CompEffectNode* e) {
    ASSERT_NE(e, nullptr) << "the saved layer has no effect";
    EXPECT_EQ(e->GetKindName(), "Chromavel Keyer");
    const auto* data = dynamic_cast<const AEArbitraryParameterValue*>(
        &e->GetEffectParameter(1)->GetValueAt(Time()));
    ASSERT_NE(data, nullptr);
    const std::vector<UInt8>& flat = data->GetFlatData();
    ASSERT_EQ(flat.size(), 986u) << "the key's record";
    // The backing colour is the red picked: 255 x 256 in red, nothing in green and blue.
    EXPECT_EQ((std::vector<UInt8>(flat.begin(), flat.begin() + 12)),
              (std::vector<UInt8>{0x47, 0x7F, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}));
  });
  ASSERT_NE(rendered, nullptr) << "the saved composition did not render";
  const Compared shownBefore = CompareShown(*rendered, keyed, origin);
  EXPECT_EQ(shownBefore.opaque, 200u * 150u);
  EXPECT_EQ(shownBefore.differing, 0u) << "before the quit, first at " << shownBefore.first;
  // Where the red was, the composition's black.
  const UInt8* corner = rendered->Pixel(62, 47);
  EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);

  RedSession reopened;
  reopened.Start("keyer.cpj", 0x0000FEu, 20);
  if (HasFatalFailure()) return;
  SelectNothing(reopened);
  WaitFor(
      [&] {
        return CompareShown(*rendered, reopened.Capture(), origin).differing == 0 ? HWND(1)
                                                                                  : nullptr;
      },
      10000);
  const Compared after = CompareShown(*rendered, reopened.Capture(), origin);
  EXPECT_EQ(after.differing, 0u) << "after the reopen, first at " << after.first;
  reopened.Shot("../effects-keyer-reopened.png");
  EXPECT_EQ(FindVisibleWindowOf(reopened.vistrel, "#32770"), nullptr)
      << BoxText(FindDialogOf(reopened.vistrel));
  EXPECT_EQ(QuitAnsweringNo(reopened.vistrel, reopened.frame, 2), 0u);
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kEffectsDesktop, kEffectsDesktopSize, argc, argv);
}
