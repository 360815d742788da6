// The program tests that render a composition to a movie through the program and hold it to the
// test host's render of the same plug-ins: the program's Ctrl+S, Quit and Composite > Render
// Composite by real input, the movie read back, and the composition's frame times for the host.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "comp/CompGraph.h"
#include "tests/app/core/EffectSession_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/platform/movie/MovieTestSupport.h"
#include "tests/plugins/host/TestHost.h"
#include "tests/ui/ScreenPng_win32.h"

namespace effectsession {

// Does `act` again (as a user would) until `done`: a click into a window that has just come up
// can be lost on a loaded machine.
template <typename Act, typename Done>
bool Until(Act act, Done done, int tries = 3) {
  for (int i = 0; i < tries; ++i) {
    act();
    if (WaitFor([&] { return done() ? HWND(1) : nullptr; }, 8000) != nullptr) return true;
  }
  return false;
}

// Ctrl+S until the project file of the work folder is written.
inline void SaveByKeys(const RedSession& s, const std::string& name) {
  const std::string project = WorkFolder() + "\\" + name;
  auto written = [&] {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExA(project.c_str(), GetFileExInfoStandard, &data);
    return (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) |
           data.ftLastWriteTime.dwLowDateTime;
  };
  const ULONGLONG unsaved = written();
  for (int attempt = 0; attempt < 3 && written() == unsaved; ++attempt) {
    SetForegroundWindow(s.comp);
    WaitForWindowToTake(s.frame, 3000);
    Chord({VK_CONTROL, 'S'});
    WaitUntil([&] { return written() != unsaved; }, 5000);
  }
  EXPECT_NE(written(), unsaved) << "Ctrl+S did not save the project";
}

// The program quit, if it still runs, with no box left up and its question answered No.
inline void QuitIfRunning(RedSession& s) {
  if (!s.vistrel.ok || s.vistrel.WaitForExit(0) != STILL_ACTIVE) return;
  EXPECT_EQ(FindVisibleWindowOf(s.vistrel, "#32770"), nullptr)
      << ChildTexts(FindDialogOf(s.vistrel));
  EXPECT_EQ(QuitAnsweringNo(s.vistrel, s.frame, 2), 0u);
}

// Composite > Render Composite... by its keys, `options` given the Render Composite dialog (false:
// given up), "Render...", then the save dialog's type QuickTime Movie (its default compression
// keeps every byte) and the name typed; true once the movie is written whole, with `frames`
// frames. A save dialog that stays up is kept as `lostShot` (a PNG in the build folder).
inline bool RenderMovie(const RedSession& s, const std::string& path, int frames,
                        const std::string& lostShot,
                        const std::function<bool(HWND render)>& options = {}) {
  const auto focus = [&] {
    RECT r;
    GetWindowRect(s.frame, &r);
    Click((r.left + r.right) / 2, r.top + 12);
    WaitForWindowToTake(s.frame, 5000);
  };
  HWND render = nullptr;
  EXPECT_TRUE(Until(
      [&] {
        focus();
        Chord({VK_MENU, 'C'});
        WaitFor([] { return VisibleMenus() > 0 ? HWND(1) : nullptr; }, 3000);
        Chord({'R'});
      },
      [&] { return (render = FindTitledWindowOf(s.vistrel, "Render Composite")) != nullptr; }))
      << "Render Composite brought no dialog";
  if (render == nullptr) return false;
  WaitForWindowToShow(render);
  if (options && !options(render)) return false;
  HWND renderButton = VisibleChildTitled(render, "Render...");
  EXPECT_NE(renderButton, nullptr) << ChildTexts(render);
  if (renderButton == nullptr) return false;
  HWND dialog = nullptr;
  EXPECT_TRUE(Until([&] { ClickWindow(renderButton); },
                    [&] { return (dialog = FindVisibleWindowOf(s.vistrel, "#32770")) != nullptr; }))
      << "Render... brought no save dialog";
  if (dialog == nullptr) return false;
  WaitForWindowToShow(dialog);
  const auto typeShown = [dialog] {
    char text[128] = {};
    GetDlgItemTextA(dialog, 0x470 /* cmb1: the type list */, text, sizeof text);
    return std::string(text);
  };
  Chord({VK_MENU, 'T'});
  for (int i = 0; i < 8 && typeShown().rfind("QuickTime Movie", 0) != 0; ++i) Chord({'Q'});
  EXPECT_EQ(typeShown().rfind("QuickTime Movie", 0), 0u) << typeShown();
  // The name typed again while the dialog stays: a loaded machine can lose a key.
  bool closed = false;
  for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
    if (attempt > 0) std::printf("the movie's name typed again (attempt %d)\n", attempt + 1);
    HWND name = GetDlgItem(dialog, 0x47C /* cmb13 */);
    if (name == nullptr) name = GetDlgItem(dialog, 0x480 /* edt1 */);
    if (name != nullptr) {
      ClickWindow(name);
      WaitForWindowToTake(dialog, 3000);
    } else {
      Chord({VK_MENU, 'N'});
    }
    Chord({VK_HOME});
    Chord({VK_SHIFT, VK_END});
    TypeText(path.substr(0, path.size() - 4));  // the type gives the extension
    Chord({VK_RETURN});
    closed =
        WaitFor([dialog] { return IsWindowVisible(dialog) ? nullptr : HWND(1); }, 10000) != nullptr;
  }
  if (!closed) {
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    pngshot::SaveScreenAreaPng(kShotFolder + "/" + lostShot, screen);
  }
  EXPECT_TRUE(closed) << ChildTexts(FindDialogOf(s.vistrel));
  if (!closed) return false;
  FSSpec spec{};
  FSMakeFSSpecFromPath(path.c_str(), &spec);
  // Read once the render has closed the file.
  SInt32 written = 0;
  WaitFor(
      [&]() -> HWND {
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
        TestMovieReader movie(spec);
        written = movie.Error() == noErr ? movie.CountFrames() : 0;
        return written == frames ? HWND(1) : nullptr;
      },
      60000);
  EXPECT_EQ(written, frames) << path;
  return written == frames;
}

// Every frame of a movie (BGRA); none, and a failure, when it does not open.
inline std::vector<TestFrame> ReadMovie(const std::string& path) {
  FSSpec spec{};
  FSMakeFSSpecFromPath(path.c_str(), &spec);
  TestMovieReader movie(spec);
  std::vector<TestFrame> frames;
  if (movie.Error() != noErr) {
    ADD_FAILURE() << path << ": " << movie.ErrorText();
    return frames;
  }
  for (SInt32 n = 1; n <= movie.CountFrames(); ++n) frames.push_back(movie.ReadFrame(n));
  return frames;
}

// Where a frame first differs from the test host's render, to be said: "(x, y): want rendered,
// got written" (RGB).
inline std::string DifferenceText(int x, int y, uint32_t want, uint32_t got) {
  char text[96];
  std::snprintf(text, sizeof text, "(%d, %d): %06X rendered, %06X written", x, y, unsigned(want),
                unsigned(got));
  return text;
}

// ---- The test host's side -----------------------------------------------------------------------

// A layer frame (BGRA, width x height) as the test host's world (ARGB).
inline pftest::TestWorld WorldOfBgra(const std::vector<UInt8>& bgra, int width, int height) {
  pftest::TestWorld world(width, height);
  std::vector<uint8_t> argb(bgra.size());
  for (size_t i = 0; i < bgra.size(); i += 4) {
    argb[i] = bgra[i + 3];
    argb[i + 1] = bgra[i + 2];
    argb[i + 2] = bgra[i + 1];
    argb[i + 3] = bgra[i];
  }
  world.SetBytes(argb);
  return world;
}

// The composition's time of frame n (1-based) and its frame base, as the program's composition
// of the same rate gives them.
struct FrameTime {
  int32_t value, step, scale;
};
inline FrameTime TimeOfFrame(int n, double rate = 30.0) {
  CorvaxCompGraph composition;
  composition.SetFrameRate(rate);
  const Time t = composition.GetNodeGraph().FrameToTime(n);
  return {int32_t(t.GetValue()), int32_t(t.GetFrameDuration()), int32_t(t.GetTimeScale())};
}

// The host's point parameters from their defaults' per cent of the layer into pixels, as the
// composition converts them.
inline void PointsInPixels(pftest::TestHost& host, int layerW, int layerH) {
  for (int i = 1; i <= int(host.Definitions().size()); ++i) {
    if (host.Param(i).param_type != PF_Param_POINT) continue;
    PF_PointDef& p = host.Param(i).u.td;
    p.x_value = PF_Fixed(int64_t(p.x_dephault) * layerW / 100);
    p.y_value = PF_Fixed(int64_t(p.y_dephault) * layerH / 100);
  }
}

// The host's arbitrary-data parameters as the composition starts them: the declared default, else
// what the plug-in's copy of no data makes (the keyer declares none and renders nothing without a
// record); the plug-in's answer to the copy, which the host keeps the handle of.
inline PF_Err ArbitraryDefaults(pftest::TestHost& host, PF_EffectEntry entry) {
  for (int i = 1; i <= int(host.Definitions().size()); ++i) {
    PF_ParamDef& p = host.Param(i);
    if (p.param_type != PF_Param_ARBITRARY_DATA || p.u.arb_d.value) continue;
    p.u.arb_d.value = p.u.arb_d.dephault;
    if (p.u.arb_d.value) continue;
    PF_ArbParamsExtra extra{};
    extra.which_function = PF_Arbitrary_COPY_FUNC;
    extra.id = p.u.arb_d.id;
    extra.refconPV = p.u.arb_d.refconPV;
    extra.args[1] = &p.u.arb_d.value;
    if (const PF_Err err = host.Send(entry, PF_Cmd_ARBITRARY_CALLBACK, nullptr, &extra)) return err;
  }
  return PF_Err_NONE;
}

// The host's times as the composition sends them at `t` of a layer `frames` long.
inline void SetFrameTime(pftest::TestHost& host, const FrameTime& t, int frames) {
  PF_InData& in = host.InData();
  in.current_time = t.value;
  in.time_step = in.local_time_step = t.step;
  in.time_scale = uint32_t(t.scale);
  in.total_time = frames * t.step;
}

}  // namespace effectsession
