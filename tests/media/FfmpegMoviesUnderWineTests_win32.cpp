// Movies in other programs' codecs in the real program under Wine, on a desktop of its own, with
// real input. An H.264 .mp4 and a ProRes 4444 .mov with alpha, written by ffmpeg at build time, are
// imported through File > Import Footage...; the clip window opened from the project window is
// stepped to frame 10 and its picture read off the screen and held against ffmpeg's own decode of
// frames 9 to 11 (kept beside the movies). Then a composition written here with the program's own
// classes is rendered through Composite > Render Composite..., the save dialog's "Settings..."
// choosing "Apple ProRes 4444" and then "PNG" in the compression settings; the host check
// (check_ffmpeg_movies.py) reads both movies back with ffprobe and ffmpeg: codec, size, frame
// count and alpha. Screenshots: build/ffmovie-*.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/AppClasses.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "app/shell/SingleInstance.h"
#include "clip/RawFrameImporter.h"
#include "comp/ClipLayerSource.h"
#include "comp/CompGraph.h"
#include "comp/CompNodes.h"
#include "comp/NodeGraph.h"
#include "platform/toolbox/Files.h"
#include "tests/app/core/FileDialogInput_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/media/FootageSession_win32.h"
#include "tests/ui/ScreenPng_win32.h"
#include "viewers/comp/LayerDrag.h"

namespace {

using namespace footagesession;

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kWorkFolder = VISTREL_FFMOVIE_FOLDER;
constexpr char kDesktopName[] = "VistrelFfmpegMovies";
constexpr char kDesktopSize[] = "1024x768";
// The movies ffmpeg writes (CMakeLists.txt): 160 x 120, 25 frames.
constexpr int kMovieWidth = 160, kMovieHeight = 120;
// The composition rendered: a 64 x 48 layer in the middle of 96 x 72, 4 frames.
constexpr int kCompWidth = 96, kCompHeight = 72, kLayerWidth = 64, kLayerHeight = 48, kFrames = 4;

std::string WorkFolder() { return FullPath(kWorkFolder); }
std::string Footage(const std::string& name) { return WorkFolder() + "\\footage\\" + name; }
std::string OutFolder() { return WorkFolder() + "\\out"; }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

void Shot(const std::string& name) {
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  WaitForSettledScreen(screen);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/ffmovie-" + name + ".png", screen))
      << name;
}

// A window's client area on the screen, 0x00RRGGBB, rows top first.
std::vector<unsigned> ClientPixels(HWND window, int& width, int& height) {
  RECT c{};
  GetClientRect(window, &c);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  width = c.right;
  height = c.bottom;
  std::vector<unsigned> pixels =
      ScreenAreaPixels(RECT{origin.x, origin.y, origin.x + c.right, origin.y + c.bottom});
  for (unsigned& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

// Peak signal to noise of the movie frame (ARGB bytes) against the screen's pixels at `at`, over
// red, green and blue; infinity when equal.
double Psnr(const std::vector<unsigned>& area, int width, POINT at, const UInt8* argb) {
  double sum = 0;
  for (int y = 0; y < kMovieHeight; ++y)
    for (int x = 0; x < kMovieWidth; ++x) {
      const unsigned p = area[size_t(at.y + y) * width + at.x + x];
      const UInt8* r = argb + (size_t(y) * kMovieWidth + x) * 4;
      const int d[3] = {int(p >> 16 & 0xFF) - r[1], int(p >> 8 & 0xFF) - r[2],
                        int(p & 0xFF) - r[3]};
      for (int v : d) sum += double(v) * v;
    }
  if (sum == 0) return INFINITY;
  return 10 * std::log10(255.0 * 255.0 / (sum / (3.0 * kMovieWidth * kMovieHeight)));
}

// Where in the window's picture the frame lies best, by a sparse look at 64 of its pixels within
// a loose bound first, then the PSNR of the whole frame there; {-1, -1} when nowhere.
POINT FindFrame(const std::vector<unsigned>& area, int width, int height, const UInt8* argb,
                double& best) {
  best = -1;
  POINT found{-1, -1};
  for (int top = 0; top + kMovieHeight <= height; ++top)
    for (int left = 0; left + kMovieWidth <= width; ++left) {
      bool close = true;
      for (int i = 0; close && i < 64; ++i) {
        const int x = (i % 8) * kMovieWidth / 8 + 7, y = (i / 8) * kMovieHeight / 8 + 5;
        const unsigned p = area[size_t(top + y) * width + left + x];
        const UInt8* r = argb + (size_t(y) * kMovieWidth + x) * 4;
        close = std::abs(int(p >> 16 & 0xFF) - r[1]) < 40 &&
                std::abs(int(p >> 8 & 0xFF) - r[2]) < 40 && std::abs(int(p & 0xFF) - r[3]) < 40;
      }
      if (!close) continue;
      const double psnr = Psnr(area, width, POINT{left, top}, argb);
      if (psnr > best) {
        best = psnr;
        found = POINT{left, top};
      }
    }
  return found;
}

// Does the step again (as a user would) until it shows its effect: a click into a window that has
// just come up can be lost on a loaded machine.
template <typename Act, typename Done>
bool Until(Act act, Done done, int tries = 3) {
  for (int i = 0; i < tries; ++i) {
    act();
    if (WaitUntil(done, 8000)) return true;
  }
  return false;
}

// ---- the composition: raw footage of the program's own format and a project holding it

std::vector<UInt8> LayerFrame(int frame) {
  std::vector<UInt8> pixels(size_t(kLayerWidth) * kLayerHeight * 4);
  for (int y = 0; y < kLayerHeight; ++y)
    for (int x = 0; x < kLayerWidth; ++x) {
      UInt8* p = &pixels[(size_t(y) * kLayerWidth + x) * 4];
      p[0] = UInt8(x * 3);
      p[1] = UInt8(y * 5 + frame * 30);
      p[2] = UInt8(frame * 50 + x + y);
      p[3] = 0xFF;
    }
  return pixels;
}

FSSpec SpecOf(const std::string& path) {
  FSSpec spec{};
  const OSErr error = FSMakeFSSpecFromPath(path.c_str(), &spec);
  EXPECT_TRUE(error == noErr || error == fnfErr) << path << " " << error;
  return spec;
}

// The project: the footage clip and a composition of a transparent background with it in the
// middle, the corners left empty (transparent in what is rendered with alpha).
bool WriteProject(const std::string& name) {
  const std::string folder = WorkFolder();
  RawFootageHeader header;
  header.width = kLayerWidth;
  header.height = kLayerHeight;
  header.frameCount = kFrames;
  std::vector<std::vector<UInt8>> frames;
  for (int f = 1; f <= kFrames; ++f) frames.push_back(LayerFrame(f));
  if (!WriteRawFootage(folder + "\\layer.vraw", header, frames)) return false;
  RegisterAppClasses();
  auto* doc = new ProjectDoc(nullptr, name);
  Project* project = doc->GetProject();
  auto* clip = new Clip();
  clip->SetName("layer.vraw");
  clip->SetFootage(SpecOf(folder + "\\layer.vraw"), kRawFootageType);
  clip->SetFullRect(Rect{0, 0, kLayerHeight, kLayerWidth});
  clip->SetFrameRange(ClipFrameRange{false, 1, kFrames});
  clip->GetInOutRange() = ClipFrameRange{false, 1, kFrames};
  clip->GetLoadRange() = ClipFrameRange{false, 1, kFrames};
  clip->SetFrameRate(30.0);
  project->AddClip(ClipRef(clip));
  auto* composition = new CorvaxCompGraph();
  composition->SetName("Composite 1");
  composition->SetBounds(Rect{0, 0, kCompHeight, kCompWidth});
  ClipLayerSource source(*clip);
  NodeGraph& graph = composition->GetNodeGraph();
  graph.SetBackgroundFlag(true);
  CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&source));
  SetLayerPosition(layer, kCompWidth / 2.0, kCompHeight / 2.0, graph.GetCurrentTime());
  project->AddComposition(composition);
  doc->SetFileSpec(SpecOf(folder + "\\" + name));
  doc->DoSave();
  delete doc;
  return FileThere(folder + "\\" + name);
}

class FfmpegMoviesUnderWine : public FootageSession {
 protected:
  // The files of an earlier run go, once a run (both suites take this); those of this run stay
  // for the host's check.
  static void SetUpTestSuite() {
    static bool emptied = false;
    if (emptied) return;
    emptied = true;
    CreateDirectoryA(OutFolder().c_str(), nullptr);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((OutFolder() + "\\*").c_str(), &found);
    for (bool more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileA(search, &found))
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        DeleteFileA((OutFolder() + "\\" + found.cFileName).c_str());
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
  }
  void Start(const std::string& arguments) {
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    EndProgramsAt(Program());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    StartProgramIn(Program(), WorkFolder(), arguments);
    if (HasFatalFailure()) return;
    WaitForProgramIdle(mVistrel);
  }
  // Ends the program through File > Exit, its question about unsaved changes answered No.
  void TearDown() override {
    if (!mVistrel.ok || mVistrel.WaitForExit(0) != STILL_ACTIVE) return;
    for (const char* title : {"Compression Settings", "Render Composite"})
      if (HWND dialog = TitledWindow(mVistrel, title))
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EndProgram();
  }
  // File > Import Footage... by its keys, the file's path typed; then the clip's window, opened by
  // a double click on the first row of the project window.
  HWND ImportAndOpen(const std::string& file) {
    if (ImportFootage(Footage(file)) == nullptr) return nullptr;
    Shot(file + "-imported");
    HWND window = OpenRow(mBin, 1, file);
    EXPECT_NE(window, nullptr) << "a double click on the clip's row opened no window";
    if (window == nullptr) return nullptr;
    SetWindowPos(window, HWND_TOP, 40, 40, 420, 360, 0);
    Focus(window);
    WaitForWindowToShow(window);
    return window;
  }

  // Home, then X nine times: frame 10, each step waited for on the screen.
  void GoToFrame10(HWND clipWindow) {
    RECT area{};
    GetWindowRect(clipWindow, &area);
    Chord({VK_HOME});
    WaitForWindowToShow(clipWindow);
    for (int i = 0; i < 9; ++i) {
      const std::vector<unsigned> before = ScreenAreaPixels(area);
      Chord({'X'});
      EXPECT_TRUE(WaitForScreenChange(area, before, 10000))
          << "step " << i + 1 << " showed nothing new";
      WaitForWindowToShow(clipWindow);
    }
  }

  // "Settings..." of the save dialog, the compressor pop-up's item `name` reached from its first
  // with the arrow keys, OK.
  void ChooseCompressor(HWND dialog, const char* name, int item) {
    HWND button = VisibleChildTitled(dialog, "Settings...");
    ASSERT_NE(button, nullptr) << "the save dialog shows no Settings...";
    HWND settings = nullptr;
    ASSERT_TRUE(Until([&] { ClickWindow(button); },
                      [&] { return (settings = TitledWindow(mVistrel, "Compression Settings")); }))
        << "Settings... brought no compression settings";
    WaitForWindowToShow(settings);
    std::vector<HWND> popups = VisibleChildren(settings, "PopMenu");
    ASSERT_GE(popups.size(), 2u);
    std::sort(popups.begin(), popups.end(), [](HWND a, HWND b) {
      RECT ra{}, rb{};
      GetWindowRect(a, &ra);
      GetWindowRect(b, &rb);
      return ra.top < rb.top;
    });
    HWND compressor = popups[0];
    for (int tries = 0; tries < 3 && WindowText(compressor) != name; ++tries) {
      ASSERT_TRUE(Until([&] { ClickWindow(compressor); }, [] { return FrontPopup() != nullptr; }))
          << "the compressor pop-up did not open";
      Chord({VK_HOME});
      for (int i = 1; i < item; ++i) Chord({VK_DOWN});
      Chord({VK_RETURN});
      WaitUntil([&] { return WindowText(compressor) == name; }, 5000);
    }
    ASSERT_EQ(WindowText(compressor), name);
    Shot(std::string("settings-") + name);
    EXPECT_TRUE(Until([&] { ClickWindow(VisibleChildTitled(settings, "OK")); },
                      [&] { return !IsWindowVisible(settings); }))
        << "OK did not close the compression settings";
  }

  // Composite > Render Composite..., "Render...", then in the save dialog "QuickTime Movie", the
  // compressor and the name. True once the save dialog closed.
  bool Render(const char* compressor, int item, const std::string& path, const std::string& shot) {
    HWND render = nullptr;
    EXPECT_TRUE(Until(
        [&] {
          Focus();
          Chord({VK_MENU, 'C'});
          WaitFor([] { return FrontPopup(); }, 3000);
          Chord({'R'});
        },
        [&] { return (render = TitledWindow(mVistrel, "Render Composite")); }, 2))
        << "Render Composite brought no dialog";
    if (render == nullptr) return false;
    WaitForWindowToShow(render);
    HWND renderButton = VisibleChildTitled(render, "Render...");
    EXPECT_NE(renderButton, nullptr) << ChildTexts(render);
    if (renderButton == nullptr) return false;
    HWND dialog = nullptr;
    EXPECT_TRUE(Until([&] { ClickWindow(renderButton); },
                      [&] { return (dialog = FindVisibleWindowOf(mVistrel, "#32770")); }))
        << "Render... brought no save dialog";
    if (dialog == nullptr) return false;
    WaitForWindowToShow(dialog);
    auto typeShown = [dialog] {
      char text[128] = {};
      GetDlgItemTextA(dialog, 0x470 /* cmb1: the type list */, text, sizeof text);
      return std::string(text);
    };
    Chord({VK_MENU, 'T'});
    for (int i = 0; i < 8 && typeShown().rfind("QuickTime Movie", 0) != 0; ++i) Chord({'Q'});
    EXPECT_EQ(typeShown().rfind("QuickTime Movie", 0), 0u) << typeShown();
    ChooseCompressor(dialog, compressor, item);
    if (HasFatalFailure()) return false;
    Chord({VK_MENU, 'N'});
    Chord({VK_HOME});
    Chord({VK_SHIFT, VK_END});
    TypeText(path);
    Shot(shot + "-save-dialog");
    Chord({VK_RETURN});
    const bool closed = WaitUntil([dialog] { return !IsWindowVisible(dialog); }, 10000);
    EXPECT_TRUE(closed) << ChildTexts(FindDialogOf(mVistrel));
    return closed;
  }
};

// The movie's frame 10 on the screen holds ffmpeg's own decode of it within 40 dB PSNR, and lies
// nearer it than its neighbours 9 and 11.
class ImportedMovie : public FfmpegMoviesUnderWine,
                      public ::testing::WithParamInterface<const char*> {};

TEST_P(ImportedMovie, ShowsFrame10AsFfmpegDecodesIt) {
  const std::string movie = GetParam();
  const std::string frames = FileBytes(Footage(movie + ".9-11.argb"));
  const size_t frameBytes = size_t(kMovieWidth) * kMovieHeight * 4;
  ASSERT_EQ(frames.size(), frameBytes * 3) << "the build made no frames of " << movie;
  Start("");
  if (HasFatalFailure()) return;
  HWND clipWindow = ImportAndOpen(movie);
  ASSERT_NE(clipWindow, nullptr);
  GoToFrame10(clipWindow);
  MoveMouse(2, 2);  // no pointer over the picture
  WaitForWindowToShow(clipWindow);
  Shot(movie + "-frame10");
  int width = 0, height = 0;
  const std::vector<unsigned> area = ClientPixels(clipWindow, width, height);
  const UInt8* tenth = reinterpret_cast<const UInt8*>(frames.data()) + frameBytes;
  double psnr = 0;
  const POINT at = FindFrame(area, width, height, tenth, psnr);
  ASSERT_GE(at.x, 0) << "the clip window shows no 160 x 120 frame near frame 10";
  EXPECT_GT(psnr, 40) << "frame 10 at " << at.x << ", " << at.y;
  for (int neighbour : {0, 2}) {
    const UInt8* other = reinterpret_cast<const UInt8*>(frames.data()) + frameBytes * neighbour;
    EXPECT_LT(Psnr(area, width, at, other), psnr) << "frame " << 9 + neighbour << " is nearer";
  }
  std::printf("%s: frame 10 at %ld, %ld of the clip window, %.1f dB\n", movie.c_str(), at.x, at.y,
              psnr);
}

INSTANTIATE_TEST_SUITE_P(Movies, ImportedMovie, ::testing::Values("h264.mp4", "prores4444.mov"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

// The composition rendered to a ProRes 4444 movie and to a PNG movie, each compressor chosen in
// the compression settings; check_ffmpeg_movies.py reads them on the host.
TEST_F(FfmpegMoviesUnderWine, ACompositionRendersToProRes4444AndPngMovies) {
  ASSERT_TRUE(WriteProject("comp.cpj"));
  Start("comp.cpj");
  if (HasFatalFailure()) return;
  struct Case {
    const char* compressor;
    int item;  // in the compressor pop-up
    const char* name;
  };
  const Case cases[] = {{"Apple ProRes 4444", 4, "prores4444"}, {"PNG", 6, "png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = OutFolder() + "\\" + c.name + ".mov";
    ASSERT_TRUE(Render(c.compressor, c.item, OutFolder() + "\\" + c.name, c.name));
    // Done once the render's progress has gone and the file holds its movie atom.
    ASSERT_TRUE(WaitUntil([&] { return FileBytes(path).find("moov") != std::string::npos; }, 30000))
        << path;
    WaitForProgramIdle(mVistrel);
    EXPECT_EQ(NoBox(), nullptr) << ChildTexts(NoBox());
    Shot(std::string(c.name) + "-rendered");
  }
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
