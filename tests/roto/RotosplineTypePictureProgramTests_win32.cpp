// The rotospline palette's rows show their curve's type under Wine: a project (written with the
// program's own classes) whose layer holds a B-spline and a Bezier curve; the layer is clicked in
// the composition window and each row's 4 x 16 type picture at (2, 3) is read from the screen:
// the Bezier strip blue, the other orange. Screenshot: build/rototype-rows.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/core/AppClasses.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "clip/RawFrameImporter.h"
#include "comp/ClipLayerSource.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "comp/RotoMatteNode.h"
#include "platform/toolbox/Files.h"
#include "roto/MultiCurves.h"
#include "tests/app/core/DialogFields_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/roto/RotosplineRowToggles_win32.h"
#include "tests/ui/ScreenPng_win32.h"
#include "viewers/comp/LayerDrag.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;
// The list in the palette's client area; rows 20 apart.
constexpr char kDesktopName[] = "VistrelRotoType";
constexpr char kDesktopSize[] = "1280x1024";
// Client coordinates: row n starts at y = 230 + 20n, so the second row is at (8, 250) and its
// picture covers (10, 253) to (14, 269).
constexpr int kListLeft = 8, kListTop = 230, kRowHeight = 20;

// One folder holds the copied program, the footage and the project. It is also handed to
// StartProgram beside the bare name "types.cpj", so all of them have to stay together.
std::string WorkFolder() { return FullPath(kShotFolder + "/rototype"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

// fnfErr counts as success because the project's spec is made before DoSave has written the file.
// Any other error fails the test, yet the spec is still returned.
FSSpec SpecOf(const std::string& path) {
  FSSpec spec{};
  const OSErr error = FSMakeFSSpecFromPath(path.c_str(), &spec);
  EXPECT_TRUE(error == noErr || error == fnfErr) << path << " " << error;
  return spec;
}

// A 200 x 150 composition with an 80 x 60 grey clip of one frame as its layer, which holds one
// curve of each type in `types`, in that order.
bool WriteProject(const std::string& name, const std::vector<SInt32>& types) {
  const std::string folder = WorkFolder();
  RawFootageHeader header;
  header.width = 80;
  header.height = 60;
  header.frameCount = 1;
  std::vector<UInt8> frame(size_t(80) * 60 * 4, 128);
  // The footage has to be on disk before the clip is pointed at it below. Returning here leaks
  // nothing, since no document exists yet.
  if (!WriteRawFootage(folder + "\\grey.vraw", header, {frame})) return false;
  RegisterAppClasses();
  auto* doc = new ProjectDoc(nullptr, name);
  Project* project = doc->GetProject();
  auto* clip = new Clip();
  clip->SetName("grey");
  clip->SetFootage(SpecOf(folder + "\\grey.vraw"), kRawFootageType);
  // Rect lists top, left, bottom, right, so the height 60 comes before the width 80.
  clip->SetFullRect(Rect{0, 0, 60, 80});
  clip->SetFrameRange(ClipFrameRange{false, 1, 1});
  clip->GetInOutRange() = ClipFrameRange{false, 1, 1};
  clip->GetLoadRange() = ClipFrameRange{false, 1, 1};
  clip->SetFrameRate(30.0);
  project->AddClip(ClipRef(clip));
  auto* composition = new CorvaxCompGraph();
  composition->SetName("Composite 1");
  composition->SetBounds(Rect{0, 0, 150, 200});
  NodeGraph& graph = composition->GetNodeGraph();
  // The source is a local handed to the layer by address. It stays in scope until after the
  // document is deleted at the end of the function.
  ClipLayerSource source(*clip);
  CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&source));
  // (100, 75) is the middle of the 200 x 150 composition, which is why the test can reach the
  // layer by clicking the middle of the composition window.
  SetLayerPosition(layer, 100, 75, graph.GetCurrentTime());
  MultiCurves& set = layer.GetRotoMatteNode().GetMultiCurves();
  // The order of `types` becomes the order of the palette's rows, so the expected colours in the
  // test must follow it.
  for (SInt32 type : types) {
    auto* curve = new CurveClass();
    curve->SetSplineType(type);
    // Frame 1 is the clip's only frame, so the curve has its shape where the layer is shown.
    CurveKeyFrame key = CurveKeyFrame::At(1);
    key.points =
        new CurvePointList{CurvePoint::At(10, 10), CurvePoint::At(70, 10), CurvePoint::At(40, 50)};
    curve->InsertKey(key);
    set.AddCurve(curve);
    set.SetCurrentCurve(curve);
  }
  project->AddComposition(composition);
  // DoSave takes no path, so the document must know its file first.
  doc->SetFileSpec(SpecOf(folder + "\\" + name));
  doc->DoSave();
  delete doc;
  return GetFileAttributesA((folder + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Looks through the top-level windows for a visible one of this process whose title starts with
// "Rotosplines", whatever layer name follows, and gives nullptr when there is none. A caller that
// needs a certain layer compares the whole title itself.
HWND PaletteOf(const Process& program) {
  struct Search {
    DWORD pid;
    HWND found;
  } s{program.info.dwProcessId, nullptr};
  EnumWindows(
      [](HWND w, LPARAM data) CALLBACK -> BOOL {
        // The callback can capture nothing, as it has to convert to a plain function pointer, so
        // the process id and the result travel through the LPARAM.
        auto* s = reinterpret_cast<Search*>(data);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == s->pid && IsWindowVisible(w) && WindowText(w).rfind("Rotosplines", 0) == 0) {
          s->found = w;
          // FALSE ends the enumeration at the first match.
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// The strip's colour: blue or orange when most of its pixels are, else none.
enum class Strip { None, Blue, Orange };
// Counts pixels by how far one channel stands above the others, so exact shades don't matter. No
// pixel can count for both colours, because blue must exceed red by more than 60 or the reverse.
Strip StripColour(const RECT& cell) {
  int blue = 0, orange = 0, all = 0;
  for (uint32_t c : ReadScreenPixels(cell)) {
    const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
    ++all;
    if (b > r + 60 && b > g + 30) ++blue;
    if (r > b + 60 && r > g + 20) ++orange;
  }
  // With no pixels read, 0 >= 0 would pass the next test and report blue.
  if (all == 0) return Strip::None;
  // Nine tenths in whole numbers: of the 4 x 16 = 64 pixels at least 58 must match, since 580 >=
  // 576 but 570 is not.
  if (blue * 10 >= all * 9) return Strip::Blue;
  if (orange * 10 >= all * 9) return Strip::Orange;
  return Strip::None;
}

const char* Name(Strip s) {
  return s == Strip::Blue ? "blue" : s == Strip::Orange ? "orange" : "none";
}

// Writes the project, starts the program on it, opens the composition window by keyboard, clicks
// the layer and then reads the palette's rows from the screen. Each step waits for the window or
// state that the next one needs, so the order can't be changed freely.
TEST(RotosplineTypePictureUnderWine, EachRowShowsItsCurvesTypeAtItsLeftEdge) {
  // The result is ignored because the call also fails when the folder is already there.
  CreateDirectoryA(WorkFolder().c_str(), nullptr);
  // Removes a prefs file left in the folder by an earlier run before the program starts.
  DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
  ASSERT_TRUE(WriteProject("types.cpj", {kSplineBSpline, kSplineBezier}));
  ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
  // WaitForFrame below is given no process, so a frame window that was already open could be
  // mistaken for the new one.
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  Process vistrel;
  StartProgram(vistrel, Program(), "types.cpj", WorkFolder().c_str());
  ASSERT_TRUE(vistrel.ok) << Program() << " error " << GetLastError();
  HWND frame = WaitForFrame();
  ASSERT_NE(frame, nullptr);
  HWND client = FindChildOfClass(frame, "MDICLIENT");
  ASSERT_NE(client, nullptr);
  {
    RECT r;
    GetWindowRect(frame, &r);
    // Clicks 12 pixels below the frame's top edge, half-way across, then gives the frame up to 5
    // seconds to come to the foreground, where the key strokes below will go.
    Click((r.left + r.right) / 2, r.top + 12);
    WaitFor([frame] { return GetForegroundWindow() == frame ? frame : nullptr; }, 5000);
  }
  // Alt+W, then C as a separate stroke. The wait between them matters: a C sent before the menu is
  // open would not choose from it.
  Chord({VK_MENU, 'W'});
  WaitUntil([] { return FrontPopup() != nullptr; }, 3000);  // the Window menu open
  Chord({'C'});
  HWND composition = WaitFor([client] { return FindChildTitled(client, "Composite 1"); }, 10000);
  ASSERT_NE(composition, nullptr) << "Windows > Composite opened no composition window";
  ASSERT_TRUE(WaitForWindowToTake(composition));
  RECT area{};
  GetClientRect(composition, &area);
  // A client rectangle starts at (0, 0), so half of right and bottom is its centre. The mouse
  // works in screen coordinates, hence the conversion.
  POINT middle{area.right / 2, area.bottom / 2};
  ClientToScreen(composition, &middle);
  ArriveAt(middle, 300);
  Click(middle.x, middle.y);
  // The command is posted only when no palette is visible yet.
  if (PaletteOf(vistrel) == nullptr) PostMessageA(frame, WM_COMMAND, MAKEWPARAM(1359, 0), 0);
  // The title must end in "grey", the clip's name set in WriteProject. This shows that the click
  // selected the layer and not merely that a palette is open.
  HWND palette = WaitFor(
      [&] {
        HWND p = PaletteOf(vistrel);
        return p != nullptr && WindowText(p) == "Rotosplines: grey" ? p : nullptr;
      },
      10000);
  ASSERT_NE(palette, nullptr) << "the palette does not show the clicked layer";
  // The colours are read from the screen, so a window lying over the palette would be read in its
  // place. It is raised and moved to (900, 100) without changing its size or the active window,
  // and before any row position is worked out.
  SetWindowPos(palette, HWND_TOP, 900, 100, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  // Both rows drawn: their locks show.
  const auto rowAt = [&](int row) {
    POINT p{kListLeft, kListTop + row * kRowHeight};
    ClientToScreen(palette, &p);
    return p;
  };
  ASSERT_TRUE(WaitUntil([&] { return RowToggles(rowAt(0), kRowHeight).size() == 4; }, 10000))
      << "the palette shows no two rows";
  const struct {
    int row;
    Strip colour;
  } rows[] = {{0, Strip::Orange}, {1, Strip::Blue}};
  for (const auto& r : rows) {
    const POINT top = rowAt(r.row);
    // Right and bottom are exclusive. For the first row the cell is (10, 233) to (14, 249) in
    // client coordinates, one pixel short of the next row at 250.
    const RECT cell{top.x + 2, top.y + 3, top.x + 2 + 4, top.y + 3 + 16};
    // The program draws in its own time, so the colour gets 5 seconds to appear. On failure the
    // message reads the strip again and names what is there at that moment.
    EXPECT_TRUE(WaitUntil([&] { return StripColour(cell) == r.colour; }, 5000))
        << "row " << r.row + 1 << " shows " << Name(StripColour(cell)) << ", not "
        << Name(r.colour);
    // Only the picture's place: the row's own face on either side of it.
    EXPECT_EQ(StripColour(RECT{cell.right, cell.top, cell.right + 2, cell.bottom}), Strip::None)
        << "row " << r.row + 1 << ": the picture is wider than 4";
    EXPECT_EQ(StripColour(RECT{cell.left, cell.bottom, cell.right, cell.bottom + 2}), Strip::None)
        << "row " << r.row + 1 << ": the picture is taller than 16";
  }
  RECT desktop;
  GetWindowRect(GetDesktopWindow(), &desktop);
  // The row checks above are expectations, not assertions, so the picture is also saved when a
  // colour is wrong.
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/rototype-rows.png", desktop));

  // Posted, not sent: a sent message would hold the test until its handler returned, while that
  // handler may be waiting for the answer given below.
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
  // Answers up to four questions with No and stops as soon as none appears within 3 seconds.
  for (int question = 0; question < 4; ++question) {
    HWND box = WaitForQuestion(vistrel, 3000);
    if (box == nullptr) break;
    PostMessageA(box, WM_COMMAND, IDNO, 0);
  }
  EXPECT_EQ(vistrel.WaitForExit(kStartTimeoutMs), 0u);
}

}  // namespace

int main(int argc, char** argv) {
  // The tests use real mouse and key input and read real pixels, so they run on a desktop of their
  // own. Its size must leave room for the palette at (900, 100).
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
