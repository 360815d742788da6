// The program under Wine with a plug-in that misbehaves ("Crashes", its misdeed named by the
// environment the program inherits), applied to a red layer by real keys: one that throws is
// named and turned off, the layer showing through it, and stays in the saved project; one whose
// render never ends is stopped by Escape or by its window's Stop and turned off, the work kept; one
// that runs out of memory is said in words and the program goes on; one whose own thread
// faults ends the program, and the next start offers the recovery copy holding the effect
// (plugin-*.png).
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/app/core/EffectSession_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/ui/ScreenPng_win32.h"

namespace {

using namespace effectsession;

constexpr uint32_t kRed = 0xFF0000u, kCyan = 0x00FFFFu;  // the layer, and as Crashes inverts it

struct CrashMode {
  explicit CrashMode(const char* mode) { SetEnvironmentVariableA("VISTREL_CRASH_AT", mode); }
  ~CrashMode() { SetEnvironmentVariableA("VISTREL_CRASH_AT", nullptr); }
};

class PlugInSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    WorkFolderName() = "plugin-safety";
    const std::string folder = WorkFolder(), plugIns = folder + "\\Plug-ins";
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA(plugIns.c_str(), nullptr);
    for (const char* leaf : {"\\Vistrel Prefs", "\\Vistrel Recovery", "\\safety (recovered).cpj"})
      DeleteFileA((folder + leaf).c_str());
    DeleteFileA((folder + "\\Vistrel.exe").c_str());
    DeleteFileA((plugIns + "\\OutOfMemoryEffect.aex").c_str());
    ASSERT_TRUE(CopyFileA(kBuiltProgram.c_str(), (folder + "\\Vistrel.exe").c_str(), FALSE))
        << "error " << GetLastError();
    ASSERT_TRUE(CopyFileA(VISTREL_CRASH_EFFECT, (plugIns + "\\CrashEffect.aex").c_str(), FALSE))
        << VISTREL_CRASH_EFFECT;
    SetGWorldBudgetForTesting(64u << 20);  // for the project written and read in this process
    ASSERT_TRUE(WriteRedProject("safety.cpj"));
  }

  // The layer selected by a click on it, then the Effects menu's first category's first item:
  // the one plug-in beside the program.
  void ApplyCrashes(RedSession& session) {
    Click((session.red.left + session.red.right) / 2, (session.red.top + session.red.bottom) / 2);
    WaitForProgramIdle(session.vistrel, 5000);
    Chord({VK_MENU, 'T'});
    WaitUntil([] { return VisibleMenus() > 0; }, 5000);
    WaitForForegroundToShow();
    Chord({VK_DOWN});
    Chord({VK_RIGHT});
    WaitUntil([] { return VisibleMenus() > 1; }, 5000);
    WaitForForegroundToShow();
    Chord({VK_RETURN});
  }

  // The box the program shows, with its words; null (a failure added) when none came.
  HWND WaitForBox(const Process& program, DWORD timeoutMs = 20000) {
    HWND box = WaitFor([&] { return FindVisibleWindowOf(program, "#32770"); }, timeoutMs);
    EXPECT_NE(box, nullptr) << "no message came";
    if (box != nullptr) WaitForWindowToShow(box);
    return box;
  }

  void Answer(HWND box, WORD key = VK_RETURN) {
    SetForegroundWindow(box);
    WaitForWindowToTake(box);
    Chord({key});
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000))
        << "the box stayed";
  }

  // The plug-in beside the program is `built`, named `leaf` there, instead of "Crashes".
  void UsePlugIn(const char* built, const char* leaf) {
    const std::string plugIns = WorkFolder() + "\\Plug-ins\\";
    DeleteFileA((plugIns + "CrashEffect.aex").c_str());
    ASSERT_TRUE(CopyFileA(built, (plugIns + leaf).c_str(), FALSE)) << built;
  }

  // The saved project's layer's one effect, read in this process with the built plug-in.
  void ExpectSavedEffect(const std::string& name, bool enabled) {
    const std::string built = VISTREL_CRASH_EFFECT;
    const std::unique_ptr<ProjectDoc> doc =
        OpenSavedProject(name, built.substr(0, built.find_last_of("\\/") + 1));
    ASSERT_NE(doc, nullptr);
    CorvaxCompGraph* composition = doc->GetProject()->GetFirstComposition();
    ASSERT_NE(composition, nullptr);
    NodeGraph& graph = composition->GetNodeGraph();
    ASSERT_EQ(graph.GetLayerCount(), 1);
    CompLayer& layer = graph.GetLayer(0);
    ASSERT_EQ(layer.GetEffectCount(), 1) << name << " lost the effect";
    auto* effect = dynamic_cast<CompEffectNode*>(&layer.GetEffect(0));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetKindName(), "Crashes");
    EXPECT_EQ(effect->IsEnabled(), enabled);
  }
};

// A C++ exception out of the plug-in's render: said once, naming the plug-in, the command and the
// exception's words (a 32-bit library's throw ends in abort at its edge); the layer shows
// through; the effect is kept in the saved project and renders there once the plug-in behaves.
TEST_F(PlugInSafety, AnEffectThatThrowsIsNamedAndTurnedOff) {
  RedSession session;
  {
    CrashMode mode("throw");
    session.Start("safety.cpj", kRed);
  }
  if (HasFatalFailure()) return;
  ApplyCrashes(session);
  HWND box = WaitForBox(session.vistrel);
  ASSERT_NE(box, nullptr);
  const std::string says = BoxText(box);
#if defined(__i386__)
  // A 32-bit library's own runtime ends the throw at its edge, in its terminate, which aborts.
  const char* const words = "\"Crashes\" crashed at render (abort) and is turned off";
#else
  const char* const words =
      "\"Crashes\" crashed at render (C++ exception \"no particles left\") and is turned off";
#endif
  EXPECT_NE(says.find(words), std::string::npos) << says;
  session.Shot("plugin-throws.png");
  Answer(box);
  EXPECT_EQ(session.MiddleSoon(kRed), kRed) << "the layer does not show through";
  EXPECT_EQ(FindVisibleWindowOf(session.vistrel, "#32770"), nullptr) << "said twice";
  SaveAndQuit(session, "safety.cpj");
  if (HasFatalFailure()) return;
  ExpectSavedEffect("safety.cpj", true);
  RedSession again;
  again.Start("safety.cpj", kCyan);
  EXPECT_EQ(again.MiddleSoon(kCyan), kCyan) << "the kept effect does not render";
}

// A framework effect whose render throws std::bad_alloc: its entry answers out of memory with
// words, which the program says; the layer shows through, nothing is said again at the redraws,
// and the program goes on: the project with the effect in it is saved as usual.
TEST_F(PlugInSafety, AnEffectThatThrowsBadAllocIsSaidInWordsAndTheProgramGoesOn) {
  UsePlugIn(VISTREL_OUT_OF_MEMORY_EFFECT, "OutOfMemoryEffect.aex");
  if (HasFatalFailure()) return;
  RedSession session;
  session.Start("safety.cpj", kRed);
  if (HasFatalFailure()) return;
  ApplyCrashes(session);
  // The plug-in's own words first, in the plug-in message window titled with its name.
  HWND message = WaitFor([&] { return FindTitledWindowOf(session.vistrel, "Throws"); }, 20000);
  if (message == nullptr) session.Shot("plugin-out-of-memory-none.png");
  ASSERT_NE(message, nullptr) << "no message came";
  WaitForWindowToShow(message);
  EXPECT_NE(ChildTexts(message).find("Out of memory"), std::string::npos) << ChildTexts(message);
  session.Shot("plugin-out-of-memory.png");
  Answer(message);
  // Then the program's: the render failed, and why.
  HWND box = WaitForBox(session.vistrel);
  ASSERT_NE(box, nullptr);
  const std::string says = BoxText(box);
  EXPECT_NE(says.find("Throws reported an error: Out Of Memory."), std::string::npos) << says;
  session.Shot("plugin-out-of-memory-error.png");
  Answer(box);
  EXPECT_EQ(session.MiddleSoon(kRed), kRed) << "the layer does not show through";
  EXPECT_EQ(FindVisibleWindowOf(session.vistrel, "#32770"), nullptr) << "said again";
  SaveAndQuit(session, "safety.cpj");
  if (HasFatalFailure()) return;
  // This process knows the plug-ins it scanned first ("Crashes"): the kept effect is looked for
  // by its kind's name in the saved bytes.
  std::ifstream saved(WorkFolder() + "\\safety.cpj", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(saved)), {});
  EXPECT_NE(bytes.find("Throws"), std::string::npos) << "the saved project lost the effect";
}

// A render that never ends (it asks the host's abort between its steps): Escape stops it, the
// effect is turned off for the layer with words, the layer shows through, and the project with
// the effect in it is saved as usual.
TEST_F(PlugInSafety, AnEffectThatLoopsIsStoppedByEscapeAndTurnedOff) {
  RedSession session;
  {
    CrashMode mode("loop");
    session.Start("safety.cpj", kRed);
  }
  if (HasFatalFailure()) return;
  ApplyCrashes(session);
  Sleep(4500);  // the render runs on, past what counts as long
  EXPECT_EQ(FindVisibleWindowOf(session.vistrel, "#32770"), nullptr)
      << "said before it was stopped";
  SendKey(VK_ESCAPE, true);
  Sleep(300);  // held as a hand holds it: the render reads the key's state between its steps
  SendKey(VK_ESCAPE, false);
  HWND box = WaitForBox(session.vistrel);
  ASSERT_NE(box, nullptr);
  const std::string says = BoxText(box);
  EXPECT_NE(says.find("\"Crashes\" was stopped after "), std::string::npos) << says;
  EXPECT_NE(says.find("is turned off for this layer"), std::string::npos) << says;
  session.Shot("plugin-stopped.png");
  Answer(box);
  EXPECT_EQ(session.MiddleSoon(kRed), kRed) << "the layer does not show through";
  SaveAndQuit(session, "safety.cpj");
  if (HasFatalFailure()) return;
  ExpectSavedEffect("safety.cpj", false);
}

// The same render stopped by a click on the Stop of the window a long render shows: the effect is
// turned off for the layer with words, the window goes, and the project keeps the effect.
TEST_F(PlugInSafety, AnEffectThatLoopsIsStoppedByTheProgressWindowsStopAndTurnedOff) {
  RedSession session;
  {
    CrashMode mode("loop");
    session.Start("safety.cpj", kRed);
  }
  if (HasFatalFailure()) return;
  ApplyCrashes(session);
  HWND window = WaitFor([&] { return FindTitledWindowOf(session.vistrel, "Rendering"); }, 20000);
  ASSERT_NE(window, nullptr) << "the long render shows no window";
  WaitForWindowToShow(window);
  HWND stop = nullptr;
  WaitUntil(
      [&] {
        for (HWND child : VisibleChildren(window))
          if (WindowText(child) == "Stop") stop = child;
        return stop != nullptr;
      },
      5000);
  ASSERT_NE(stop, nullptr) << "the window reads: " << ChildTexts(window);
  session.Shot("plugin-render-window.png");
  EXPECT_EQ(FindVisibleWindowOf(session.vistrel, "#32770"), nullptr)
      << "said before it was stopped";
  ClickWindow(stop);
  HWND box = WaitForBox(session.vistrel);
  ASSERT_NE(box, nullptr);
  const std::string says = BoxText(box);
  EXPECT_NE(says.find("\"Crashes\" was stopped after "), std::string::npos) << says;
  EXPECT_NE(says.find("is turned off for this layer"), std::string::npos) << says;
  EXPECT_EQ(FindTitledWindowOf(session.vistrel, "Rendering"), nullptr) << "the window stayed";
  session.Shot("plugin-stopped-by-button.png");
  Answer(box);
  EXPECT_EQ(session.MiddleSoon(kRed), kRed) << "the layer does not show through";
  SaveAndQuit(session, "safety.cpj");
  if (HasFatalFailure()) return;
  ExpectSavedEffect("safety.cpj", false);
}

// A fault on a thread the plug-in started ends the program; it first writes the recovery copy,
// which the next start offers and, on OK, opens: the effect applied last is in it.
TEST_F(PlugInSafety, AFaultOnAPlugInsThreadEndsTheProgramAndTheNextStartOffersTheRecoveryCopy) {
  {
    CrashMode mode("thread");
    RedSession session;
    session.Start("safety.cpj", kRed);
    if (HasFatalFailure()) return;
    ApplyCrashes(session);
    EXPECT_NE(session.vistrel.WaitForExit(20000), DWORD(STILL_ACTIVE)) << "the program went on";
  }
  EXPECT_NE(GetFileAttributesA((WorkFolder() + "\\safety (recovered).cpj").c_str()),
            INVALID_FILE_ATTRIBUTES)
      << "no recovery copy beside the project";
  Process vistrel;
  StartProgram(vistrel, WorkFolder() + "\\Vistrel.exe", std::string(), WorkFolder().c_str());
  ASSERT_TRUE(vistrel.ok);
  HWND box = WaitForBox(vistrel);
  ASSERT_NE(box, nullptr);
  const std::string says = BoxText(box);
  EXPECT_NE(says.find("The recovery copy \"safety (recovered).cpj\" holds the project as it was "
                      "then. Open the recovery copy?"),
            std::string::npos)
      << says;
  RECT shot;
  GetWindowRect(FindWindowA(kFrameWindowClassName, nullptr), &shot);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/plugin-recovery.png", shot));
  Answer(box);
  HWND frame = WaitForFrame();
  ASSERT_NE(frame, nullptr);
  HWND client = FindChildOfClass(frame, "MDICLIENT");
  EXPECT_NE(WaitFor([&] { return FindChildTitled(client, "safety (recovered).cpj"); }, 20000),
            nullptr)
      << "the recovery copy did not open";
  EXPECT_EQ(QuitAnsweringNo(vistrel, frame, 2), 0u);
  ExpectSavedEffect("safety (recovered).cpj", true);
  // Offered once: the next start asks nothing.
  EXPECT_EQ(GetFileAttributesA((WorkFolder() + "\\Vistrel Recovery").c_str()),
            INVALID_FILE_ATTRIBUTES);
}

}  // namespace
