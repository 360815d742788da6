// Rendering a composition from the real program under Wine, on a desktop of its own: a project
// whose composition holds two layers of four-frame clips, the front one moving, is written here
// with the program's own classes; Composite > Render Composite... by its keys, the render dialog's
// "Render..." clicked, then the save dialog's type, compressor and name chosen with real keys and
// clicks: a JPEG movie, a PNG sequence, and a PNG sequence of frames 2 to 4 at half size (In typed
// and "Half" chosen in the render dialog). The same composition rendered here by the engine gives
// the frames the files must hold (expected.bgra beside them); check_rendered_media.py reads the
// files with ffprobe and ffmpeg on the host. A movie rendered with fields, chosen by clicks in the
// Render Options, is read here row by row. Screenshots: build/render-*.bmp.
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
#include "app/shell/SingleInstance.h"
#include "base/streams/ObjectID.h"
#include "clip/RawFrameImporter.h"
#include "comp/ClipLayerSource.h"
#include "comp/CompGraph.h"
#include "comp/CompNodes.h"
#include "comp/NodeGraph.h"
#include "platform/toolbox/Files.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/platform/movie/MovieTestSupport.h"
#include "tests/ui/ScreenPng_win32.h"
#include "tests/win32/ScreenBmp_win32.h"
#include "viewers/comp/LayerDrag.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
constexpr char kDesktopName[] = "VistrelRender";
constexpr char kDesktopSize[] = "1024x768";
constexpr int kCompWidth = 96, kCompHeight = 72, kFrames = 4;

std::string WorkFolder() { return FullPath(kShotFolder + "/render-under-wine"); }
std::string OutFolder() { return WorkFolder() + "\\out"; }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

// Opaque frames whose pixels differ by place and frame, so a shifted or repeated frame shows.
struct Layer {
  const char* file;
  int width, height;
  UInt8 base;
  double x, y;  // centre in the composition
};
const Layer kLayers[] = {{"back.vraw", 64, 48, 0, 40, 30}, {"front.vraw", 32, 24, 128, 66, 44}};

std::vector<UInt8> LayerFrame(const Layer& layer, int frame) {
  std::vector<UInt8> pixels(size_t(layer.width) * layer.height * 4);
  for (int y = 0; y < layer.height; ++y)
    for (int x = 0; x < layer.width; ++x) {
      UInt8* p = &pixels[(size_t(y) * layer.width + x) * 4];
      p[0] = UInt8(layer.base + x * 3);
      p[1] = UInt8(y * 5 + frame * 30);
      p[2] = UInt8(layer.base + frame * 50 + x + y);
      p[3] = 0xFF;
    }
  return pixels;
}

// The layer's frames as the engine takes them from a clip (frames 0 .. count - 1).
struct MemoryLayer : ClipFrameSource {
  explicit MemoryLayer(const Layer& l, UInt32 id) : layer(l), mID{1, id} {}
  SInt32 GetFrameCount() const override { return kFrames; }
  void GetFrameSize(SInt32* w, SInt32* h) const override {
    *w = layer.width;
    *h = layer.height;
  }
  CompFramePtr GetClipFrame(SInt32 frame) override {
    if (frame < 0 || frame >= kFrames) return nullptr;
    auto f = std::make_shared<CompFrame>(Rect{0, 0, SInt16(layer.height), SInt16(layer.width)});
    const std::vector<UInt8> bytes = LayerFrame(layer, frame + 1);
    for (int y = 0; y < layer.height; ++y)
      for (int x = 0; x < layer.width; ++x)
        std::memcpy(f->Pixel(x, y), &bytes[(size_t(y) * layer.width + x) * 4], 4);
    return f;
  }
  ObjectID GetClipID() const override { return mID; }
  const Layer& layer;
  ObjectID mID;
};

FSSpec SpecOf(const std::string& path) {
  FSSpec spec{};
  const OSErr error = FSMakeFSSpecFromPath(path.c_str(), &spec);
  EXPECT_TRUE(error == noErr || error == fnfErr) << path << " " << error;
  return spec;
}

// The front layer moves left from its place at the first frame, 12 pixels a frame, so the two
// fields of a field-rendered frame show it in two places.
void PlaceLayers(NodeGraph& graph, ClipFrameSource& back, ClipFrameSource& front) {
  CompLayer& b = graph.AddLayer(std::make_unique<CompLayer>(&back));
  CompLayer& f = graph.AddLayer(std::make_unique<CompLayer>(&front));
  SetLayerPosition(b, kLayers[0].x, kLayers[0].y, graph.GetCurrentTime());
  f.GetGeometryNode().GetPositionParameter().SetKeyframingEnabled(true);
  SetLayerPosition(f, kLayers[1].x, kLayers[1].y, graph.FrameToTime(1));
  SetLayerPosition(f, kLayers[1].x - 12 * kFrames, kLayers[1].y, graph.FrameToTime(kFrames + 1));
}

// The project: the two footage clips and the composition of them; the program opens the
// footage when it reads the project.
bool WriteProject(const std::string& name) {
  const std::string folder = WorkFolder();
  for (const Layer& layer : kLayers) {
    RawFootageHeader header;
    header.width = UInt16(layer.width);
    header.height = UInt16(layer.height);
    header.frameCount = kFrames;
    std::vector<std::vector<UInt8>> frames;
    for (int f = 1; f <= kFrames; ++f) frames.push_back(LayerFrame(layer, f));
    if (!WriteRawFootage(folder + "\\" + layer.file, header, frames)) return false;
  }
  RegisterAppClasses();
  auto* doc = new ProjectDoc(nullptr, name);
  Project* project = doc->GetProject();
  std::vector<Clip*> clips;
  for (const Layer& layer : kLayers) {
    auto* clip = new Clip();
    clip->SetName(layer.file);
    clip->SetFootage(SpecOf(folder + "\\" + layer.file), kRawFootageType);
    clip->SetFullRect(Rect{0, 0, SInt16(layer.height), SInt16(layer.width)});
    clip->SetFrameRange(ClipFrameRange{false, 1, kFrames});
    clip->GetInOutRange() = ClipFrameRange{false, 1, kFrames};
    clip->GetLoadRange() = ClipFrameRange{false, 1, kFrames};
    // At the composition's rate, one clip frame a composition frame.
    clip->SetFrameRate(30.0);
    project->AddClip(ClipRef(clip));
    clips.push_back(clip);
  }
  auto* composition = new CorvaxCompGraph();
  composition->SetName("Composite 1");
  composition->SetBounds(Rect{0, 0, kCompHeight, kCompWidth});
  ClipLayerSource back(*clips[0]), front(*clips[1]);
  PlaceLayers(composition->GetNodeGraph(), back, front);
  project->AddComposition(composition);
  doc->SetFileSpec(SpecOf(folder + "\\" + name));
  doc->DoSave();
  delete doc;
  return GetFileAttributesA((folder + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

struct CountingIDs : ObjectIDSource {
  void NewObjectID(ObjectID* id) override { *id = ObjectID{7, ++next}; }
  UInt32 next = 0;
};

// The frames the engine renders for the same composition at a resolution exponent, first to
// last (1-based), 'BGRA' rows one after another.
bool WriteExpectedFrames(const std::string& path, int exponent, int first, int last) {
  CountingIDs ids;
  CorvaxCompGraph composition;
  composition.TakeIDSource(&ids);
  composition.SetBounds(Rect{0, 0, kCompHeight, kCompWidth});
  MemoryLayer back(kLayers[0], 1), front(kLayers[1], 2);
  NodeGraph& graph = composition.GetNodeGraph();
  PlaceLayers(graph, back, front);
  graph.SetResolution(exponent);
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  bool ok = true;
  for (int n = first; n <= last && ok; ++n) {
    const CompFramePtr frame = graph.GetFrame(graph.FrameToTime(n));
    ok = frame && frame->Width() == kCompWidth >> exponent &&
         frame->Height() == kCompHeight >> exponent &&
         std::fwrite(frame->mPixels.data(), 1, frame->mPixels.size(), out) == frame->mPixels.size();
  }
  std::fclose(out);
  return ok;
}

// The engine's whole frames of the same composition at a time, 'BGRA' rows packed.
std::vector<UInt8> WholeFrameAt(const Time& t) {
  CountingIDs ids;
  CorvaxCompGraph composition;
  composition.TakeIDSource(&ids);
  composition.SetBounds(Rect{0, 0, kCompHeight, kCompWidth});
  MemoryLayer back(kLayers[0], 1), front(kLayers[1], 2);
  PlaceLayers(composition.GetNodeGraph(), back, front);
  const CompFramePtr frame = composition.GetNodeGraph().GetFrame(t);
  return frame ? frame->mPixels : std::vector<UInt8>();
}

// Every window asked to paint, then until the screen shows it. Asked, not made to (no
// RDW_UPDATENOW): that would send each window of every process its paint and wait for ever on a
// program that does not answer.
void Shot(const std::string& name) {
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  WaitForForegroundToShow(5000);
  EXPECT_TRUE(SaveScreenBmp(kShotFolder + "/render-" + name + ".bmp")) << name;
}

// A message to a window of the program, waited on at most 5 s: a program that stops answering
// fails the step instead of holding the test until its time is up. `failed` when unanswered.
LRESULT Ask(HWND window, UINT message, WPARAM w, LPARAM l, LRESULT failed = -1) {
  DWORD_PTR answer = 0;
  if (SendMessageTimeoutA(window, message, w, l, SMTO_NORMAL, 5000, &answer) == 0) {
    ADD_FAILURE() << "the program did not answer message " << message << " in 5 s";
    return failed;
  }
  return LRESULT(answer);
}

bool FileThere(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Clicks again (as a user would) until the step shows its effect: a click into a window that
// has just come up can be lost on a loaded machine.
template <typename Act, typename Done>
bool Until(Act act, Done done, int tries = 3) {
  for (int i = 0; i < tries; ++i) {
    act();
    if (WaitFor([&] { return done() ? HWND(1) : nullptr; }, 8000) != nullptr) return true;
  }
  return false;
}

class RenderUnderWine : public ::testing::Test {
 protected:
  // The files of an earlier run go; those of this run's tests stay for the check on the host.
  static void SetUpTestSuite() {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    CreateDirectoryA(OutFolder().c_str(), nullptr);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((OutFolder() + "\\*").c_str(), &found);
    for (bool more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileA(search, &found))
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        DeleteFileA((OutFolder() + "\\" + found.cFileName).c_str());
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
  }
  void SetUp() override {
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    ASSERT_TRUE(WriteProject("render.cpj"));
    ASSERT_TRUE(WriteExpectedFrames(OutFolder() + "\\expected.bgra", 0, 1, kFrames));
    ASSERT_TRUE(WriteExpectedFrames(OutFolder() + "\\expected-half.bgra", 1, 2, kFrames));

    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), "render.cpj", WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    WaitForProgramIdle(mVistrel);  // the project opened and drawn
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      if (HWND box = WaitForQuestion(mVistrel, 3000)) PostMessageA(box, WM_COMMAND, IDNO, 0);
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
    }
  }
  void Focus() {
    RECT r;
    GetWindowRect(mFrame, &r);
    Click((r.left + r.right) / 2, r.top + 12);
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    WaitForWindowToTake(mFrame);
  }
  // A menu of the menu bar opened by Alt and its key, then its item by its key, once the menu's
  // loop takes keys.
  void MenuItem(WORD menuKey, WORD itemKey) {
    Chord({VK_MENU, menuKey});
    if (HWND menu = WaitFor([] { return OpenMenu(); }, 3000)) WaitForWindowToTake(menu);
    Chord({itemKey});
  }
  static HWND OpenMenu() {
    HWND menu = FindWindowA("#32768", nullptr);
    return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
  }
  static std::string TypeShown(HWND dialog) {
    char text[128] = {};
    Ask(GetDlgItem(dialog, 0x470 /* cmb1: the type list */), WM_GETTEXT, sizeof text,
        reinterpret_cast<LPARAM>(text));
    return text;
  }
  // "Settings..." of the save dialog, the compressor pop-up's last item (Photo - JPEG), OK.
  void ChooseJpeg(HWND dialog) {
    HWND button = VisibleChildTitled(dialog, "Settings...");
    ASSERT_NE(button, nullptr) << "the save dialog shows no Settings...";
    HWND settings = nullptr;
    ASSERT_TRUE(Until([&] { ClickWindow(button); },
                      [&] {
                        settings = FindTitledWindowOf(mVistrel, "Compression Settings");
                        return settings != nullptr;
                      }))
        << "Settings... brought no compression settings";
    WaitForWindowToShow(settings);
    const std::vector<HWND> popups = VisibleChildren(settings, "PopMenu");
    ASSERT_GE(popups.size(), 2u);
    auto menuOpen = [] {
      HWND menu = FindWindowA("#32768", nullptr);
      return menu != nullptr && IsWindowVisible(menu);
    };
    ASSERT_TRUE(Until([&] { ClickWindow(popups[0]); }, menuOpen)) << "the pop-up did not open";
    Chord({VK_UP});
    Chord({VK_RETURN});
    EXPECT_NE(
        WaitFor([&] { return WindowText(popups[0]) == "Photo - JPEG" ? HWND(1) : nullptr; }, 5000),
        nullptr)
        << WindowText(popups[0]);
    EXPECT_TRUE(Until([&] { ClickWindow(VisibleChildTitled(settings, "OK")); },
                      [&] { return !IsWindowVisible(settings); }))
        << "OK did not close the compression settings";
  }

 public:
  // The choices made in the render dialog (Render takes them by their members).
  // In 2 typed into the render dialog's In field (the top left one), and "Half" taken from the
  // resolution pop-up (the lower one): the size shown halves.
  void ChooseHalfFromTwo(HWND render) {
    std::vector<HWND> fields = VisibleChildren(render, "edit");
    ASSERT_GE(fields.size(), 3u) << ChildTexts(render);
    auto top = [](HWND w) {
      RECT r;
      GetWindowRect(w, &r);
      return r;
    };
    std::sort(fields.begin(), fields.end(), [&](HWND a, HWND b) {
      const RECT ra = top(a), rb = top(b);
      return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
    });
    ClickWindow(fields[0]);
    WaitForWindowToTake(render);
    Chord({VK_END});
    Chord({VK_SHIFT, VK_HOME});
    Chord({'2'});
    WaitForWindowToTake(render);
    char text[16] = {};
    Ask(fields[0], WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "2");
    std::vector<HWND> popups = VisibleChildren(render, "PopMenu");
    ASSERT_GE(popups.size(), 2u) << ChildTexts(render);
    std::sort(popups.begin(), popups.end(),
              [&](HWND a, HWND b) { return top(a).top < top(b).top; });
    HWND resolution = popups.back();
    auto menuOpen = [] {
      HWND menu = FindWindowA("#32768", nullptr);
      return menu != nullptr && IsWindowVisible(menu);
    };
    ASSERT_TRUE(Until([&] { ClickWindow(resolution); }, menuOpen)) << "the pop-up did not open";
    Chord({VK_DOWN});
    Chord({VK_DOWN});
    Chord({VK_RETURN});
    EXPECT_NE(WaitFor([&] { return WindowText(resolution) == "Half" ? HWND(1) : nullptr; }, 5000),
              nullptr)
        << WindowText(resolution);
    WaitForWindowToTake(render);
    EXPECT_NE(ChildTexts(render).find("[48]"), std::string::npos) << ChildTexts(render);
    EXPECT_NE(ChildTexts(render).find("[36]"), std::string::npos) << ChildTexts(render);
  }
  // The button of a style (BS_CHECKBOX, BS_RADIOBUTTON) titled `text`, or null.
  static HWND ButtonTitled(HWND dialog, const char* text, LONG style) {
    for (HWND w : VisibleChildren(dialog, "button"))
      if (WindowText(w) == text && (GetWindowLongA(w, GWL_STYLE) & BS_TYPEMASK) == style) return w;
    return nullptr;
  }
  // The Render Options section opened by its box (90 pixels more), "Field-based Rendering"
  // checked and "Lower Field Dominant" chosen, each clicked until it shows.
  void ChooseLowerFieldFirst(HWND render) {
    auto height = [render] {
      RECT r{};
      GetClientRect(render, &r);
      return r.bottom - r.top;
    };
    const LONG folded = height();
    HWND section = ButtonTitled(render, "Render Options", BS_CHECKBOX);
    ASSERT_NE(section, nullptr) << ChildTexts(render);
    ASSERT_TRUE(Until(
        [&] {
          RECT r{};
          GetWindowRect(section, &r);
          const POINT box{r.left + 8, (r.top + r.bottom) / 2};
          MoveMouse(box.x, box.y);
          WaitForInputTaken(TakerAt(box), 300);  // the pointer's arrival taken before the click
          Click(box.x, box.y);
        },
        [&] { return height() == folded + 90; }))
        << "the Render Options section did not open: " << height() << " high";
    HWND fields = ButtonTitled(render, "Field-based Rendering", BS_CHECKBOX);
    ASSERT_NE(fields, nullptr) << ChildTexts(render);
    ASSERT_TRUE(Until([&] { ClickWindow(fields); },
                      [&] { return Ask(fields, BM_GETCHECK, 0, 0) == BST_CHECKED; }))
        << "\"Field-based Rendering\" was not checked";
    HWND lower = ButtonTitled(render, "Lower Field Dominant", BS_RADIOBUTTON);
    HWND upper = ButtonTitled(render, "Upper Field Dominant", BS_RADIOBUTTON);
    ASSERT_NE(lower, nullptr) << ChildTexts(render);
    ASSERT_NE(upper, nullptr) << ChildTexts(render);
    ASSERT_TRUE(Until([&] { ClickWindow(lower); },
                      [&] { return Ask(lower, BM_GETCHECK, 0, 0) == BST_CHECKED; }))
        << "\"Lower Field Dominant\" was not chosen";
    EXPECT_EQ(Ask(upper, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  }

 protected:
  // Composite > Render Composite..., "Render..." in the render dialog, then the save dialog's
  // type (by its first letter), compressor and name. True when the save dialog closed.
  using RenderDialogChoice = void (RenderUnderWine::*)(HWND render);
  bool Render(const std::string& type, bool jpeg, RenderDialogChoice choose,
              const std::string& path, const std::string& shot) {
    Focus();
    MenuItem('C', 'R');
    HWND render =
        WaitFor([this] { return FindTitledWindowOf(mVistrel, "Render Composite"); }, 10000);
    EXPECT_NE(render, nullptr) << "Render Composite brought no dialog";
    if (render == nullptr) return false;
    WaitForWindowToShow(render);
    if (choose != nullptr) {
      (this->*choose)(render);
      if (HasFatalFailure()) return false;
    }
    Shot(shot + "-render-dialog");
    HWND renderButton = VisibleChildTitled(render, "Render...");
    EXPECT_NE(renderButton, nullptr) << ChildTexts(render);
    if (renderButton == nullptr) return false;
    HWND dialog = nullptr;
    EXPECT_TRUE(Until([&] { ClickWindow(renderButton); },
                      [&] {
                        dialog = FindVisibleWindowOf(mVistrel, "#32770");
                        return dialog != nullptr;
                      }))
        << "Render... brought no save dialog";
    if (dialog == nullptr) return false;
    WaitForWindowToShow(dialog);
    Chord({VK_MENU, 'T'});
    for (int i = 0; i < 8 && TypeShown(dialog).rfind(type, 0) != 0; ++i) {
      Chord({WORD(type[0])});
      Sleep(150);  // a polling step: the next key only when this one did not show it
    }
    EXPECT_EQ(TypeShown(dialog).rfind(type, 0), 0u) << TypeShown(dialog);
    if (jpeg) ChooseJpeg(dialog);
    if (jpeg && HasFatalFailure()) return false;
    Chord({VK_MENU, 'N'});
    Chord({VK_HOME});
    Chord({VK_SHIFT, VK_END});
    TypeText(path);
    Shot(shot + "-save-dialog");
    Chord({VK_RETURN});
    const bool closed =
        WaitFor([dialog] { return IsWindowVisible(dialog) ? nullptr : HWND(1); }, 10000) != nullptr;
    EXPECT_TRUE(closed) << ChildTexts(FindDialogOf(mVistrel));
    return closed;
  }

  Process mVistrel;
  HWND mFrame = nullptr;
};

TEST_F(RenderUnderWine, ACompositionRendersToAJpegMovieAndAPngSequence) {
  struct Case {
    const char* type;
    bool jpeg;
    RenderDialogChoice choose;  // "Half", frames 2 to 4, chosen in the render dialog
    const char* name;           // typed without extension: the chosen row gives it
    const char* file;           // what appears last
    const char* shot;
  };
  const Case cases[] = {
      {"QuickTime Movie", true, nullptr, "comp-jpeg", "comp-jpeg.mov", "jpeg"},
      {"PNG", false, nullptr, "comp", "comp0004.png", "png"},
      {"PNG", false, &RenderUnderWine::ChooseHalfFromTwo, "half", "half0004.png", "half"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = OutFolder() + "\\" + c.file;
    ASSERT_TRUE(Render(c.type, c.jpeg, c.choose, OutFolder() + "\\" + c.name, c.shot));
    EXPECT_NE(WaitFor([&] { return FileThere(path) ? HWND(1) : nullptr; }, 20000), nullptr);
    WaitForProgramIdle(mVistrel);  // the render's end
    EXPECT_EQ(FindVisibleWindowOf(mVistrel, "#32770"), nullptr)
        << ChildTexts(FindDialogOf(mVistrel));
    Shot(std::string(c.shot) + "-rendered");
  }
}

// Lower field first, chosen in the Render Options: every frame of the movie (its default
// compression keeps every byte) holds on rows 1, 3, 5, ... the engine's whole frame at the frame's
// time and on rows 0, 2, 4, ... the one half a frame later (build/render-fields-*.bmp, the
// composition window showing the frame in build/render-fields-window.png).
TEST_F(RenderUnderWine, FieldsChosenInTheRenderOptionsAreWrittenRowByRowFromTwoTimes) {
  const std::string path = OutFolder() + "\\fields.mov";
  ASSERT_TRUE(Render("QuickTime Movie", false, &RenderUnderWine::ChooseLowerFieldFirst,
                     OutFolder() + "\\fields", "fields"));
  ASSERT_NE(WaitFor([&] { return FileThere(path) ? HWND(1) : nullptr; }, 20000), nullptr);
  const FSSpec spec = SpecOf(path);
  // Read once the render has closed the file.
  SInt32 frames = 0;
  WaitFor(
      [&]() -> HWND {
        TestMovieReader movie(spec);
        frames = movie.Error() == noErr ? movie.CountFrames() : 0;
        return frames == kFrames ? HWND(1) : nullptr;
      },
      20000);
  ASSERT_EQ(frames, kFrames);
  // The composition window shows the frame as rendered: the moving layer's edges comb.
  Focus();
  MenuItem('W', 'C');
  HWND client = FindChildOfClass(mFrame, "MDICLIENT");
  HWND window = WaitFor([&] { return FindChildTitled(client, "Composite 1"); }, 10000);
  EXPECT_NE(window, nullptr) << "Windows > Composite opened no composition window";
  WaitForProgramIdle(mVistrel);  // the frame rendered for the window
  if (window != nullptr) WaitForWindowToShow(window);
  Shot("fields-rendered");
  if (window != nullptr) {
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/render-fields-window.png", r));
  }
  TestMovieReader movie(spec);
  ASSERT_EQ(movie.Error(), noErr) << movie.ErrorText();
  for (SInt32 n = 1; n <= kFrames; ++n) {
    const TestFrame got = movie.ReadFrame(n);
    if (n == 2) {
      // Kept to be looked at: the frame as the file holds it.
      FILE* out = std::fopen((OutFolder() + "\\fields-frame2.bgra").c_str(), "wb");
      if (out != nullptr) {
        std::fwrite(got.bgra.data(), 1, got.bgra.size(), out);
        std::fclose(out);
      }
    }
    ASSERT_EQ(got.width, kCompWidth);
    ASSERT_EQ(got.height, kCompHeight);
    const std::vector<UInt8> own = WholeFrameAt(Time((n - 1) * 1000, 1000, 30000));
    const std::vector<UInt8> late = WholeFrameAt(Time((n - 1) * 1000 + 500, 1000, 30000));
    ASSERT_EQ(own.size(), got.bgra.size());
    ASSERT_EQ(late.size(), got.bgra.size());
    const size_t rowBytes = size_t(kCompWidth) * 4;
    int differing = 0;
    for (int y = 0; y < kCompHeight; ++y) {
      const UInt8* want = (y % 2 == 1 ? own : late).data() + y * rowBytes;
      EXPECT_TRUE(std::equal(want, want + rowBytes, got.bgra.data() + y * rowBytes))
          << "frame " << n << ", row " << y;
      differing += !std::equal(own.data() + y * rowBytes, own.data() + (y + 1) * rowBytes,
                               late.data() + y * rowBytes);
    }
    EXPECT_GT(differing, 10) << "frame " << n << ": the layer shows in one place in both fields";
  }
}

// Composite > Preview Web by its keys with the composition window open: the composition written
// at the web size (320 x 240) into the cache folder's "PreviewComposition" and played in the
// 420 x 390 "Web Preview" dialog, the picture at 50, 50 (build/render-preview-web.png); OK closes
// it and the movie is gone.
TEST_F(RenderUnderWine, PreviewWebPlaysTheCompositionAndRemovesItsMovie) {
  const std::string movie = "C:\\VistrelCache\\PreviewComposition";
  DeleteFileA(movie.c_str());
  Focus();
  MenuItem('W', 'C');
  HWND client = FindChildOfClass(mFrame, "MDICLIENT");
  ASSERT_NE(WaitFor([&] { return FindChildTitled(client, "Composite 1"); }, 10000), nullptr)
      << "Windows > Composite opened no composition window";
  WaitForProgramIdle(mVistrel);
  HWND preview = nullptr;
  ASSERT_TRUE(Until(
      [&] {
        Focus();
        MenuItem('C', 'W');
      },
      [&] {
        preview = FindTitledWindowOf(mVistrel, "Web Preview");
        return preview != nullptr;
      },
      2))
      << "Preview Web brought no preview";
  EXPECT_TRUE(FileThere(movie)) << "no " << movie << " while the preview is up";
  RECT inside{};
  GetClientRect(preview, &inside);
  EXPECT_EQ(inside.right - inside.left, 420);
  EXPECT_EQ(inside.bottom - inside.top, 390);

  // The picture is the composition's, 96 x 72 drawn at 320 x 240 from 50, 50: the back layer's
  // blue runs 3 a pixel from its left edge at 8 (the same in every frame), and the corners show
  // the black background.
  HDC dc = GetDC(preview);
  auto at = [&](int compX, int compY) {
    return GetPixel(dc, 50 + (compX * 320 + 160) / 96, 50 + (compY * 240 + 120) / 72);
  };
  // Until the first frame is drawn there (it comes once the movie is read back and played).
  WaitUntil([&] { return std::abs(int(GetBValue(at(20, 20))) - (20 - 8) * 3) <= 4; });
  Shot("preview-web");
  RECT outside{};
  GetWindowRect(preview, &outside);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/render-preview-web.png", outside));
  const COLORREF back = at(20, 20);
  EXPECT_NEAR(int(GetBValue(back)), (20 - 8) * 3, 4) << std::hex << back;
  for (const COLORREF corner : {at(2, 2), at(93, 69)}) {
    EXPECT_LE(int(GetRValue(corner)), 8) << std::hex << corner;
    EXPECT_LE(int(GetGValue(corner)), 8) << std::hex << corner;
    EXPECT_LE(int(GetBValue(corner)), 8) << std::hex << corner;
  }
  ReleaseDC(preview, dc);

  HWND ok = VisibleChildTitled(preview, "OK");
  ASSERT_NE(ok, nullptr) << ChildTexts(preview);
  RECT okAt{};
  GetWindowRect(ok, &okAt);
  POINT okTop{okAt.left, okAt.top};
  ScreenToClient(preview, &okTop);
  EXPECT_EQ(okTop.y, 340);
  EXPECT_EQ(okTop.x, (420 - (okAt.right - okAt.left)) / 2);
  EXPECT_TRUE(Until([&] { ClickWindow(ok); }, [&] { return !IsWindow(preview); }))
      << "OK did not close the preview";
  EXPECT_NE(WaitFor([&] { return FileThere(movie) ? nullptr : HWND(1); }, 10000), nullptr)
      << movie << " is still there";
  WaitForProgramIdle(mVistrel);
  Shot("preview-web-closed");
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
