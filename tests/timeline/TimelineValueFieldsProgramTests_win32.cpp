// The timeline's value fields in the real program under Wine, on a desktop of its own, on a project
// of one layer of a clip in a 100-frame composition: once the layer's row is open every transform
// row shows its own drag handle and its fields framed with its value and no edit open
// (build/valuefields-rows.png); a click on the rotation's degrees makes it the keyboard target,
// 45 and Return turn the layer; in the opacity's field Ctrl+Z takes back the digits typed there
// and not the rotation (build/valuefields-typing.png); the opacity keyed at two frames shows each
// frame's value as the time marker is clicked and dragged between them
// (build/valuefields-time.png); a double click in the opacity's field opens its "Slider Control"
// dialog for the current frame, the fields grey behind it, and the keys then go to the table
// (build/valuefields-dialog.png).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app/core/AppClasses.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "clip/RawFrameImporter.h"
#include "comp/CompGraph.h"
#include "comp/LayerStream.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Files.h"
#include "tests/app/core/DialogFields_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/timeline/PlateProject_win32.h"
#include "tests/timeline/TimelineExpand_win32.h"
#include "tests/ui/ScreenPng_win32.h"
#include "timeline/TimelineWindow_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;  // the build folder's parent: build/
constexpr char kDesktopName[] = "VistrelValueFields";
constexpr char kDesktopSize[] = "1280x1024";
// The names column's width, asked of the window once its time column shows.
int gOutline = CLayerTimelineTable::kOutlineWidth;
constexpr COLORREF kFieldFrame = RGB(0xBE, 0xBE, 0xBE);

std::string WorkFolder() { return FullPath(ShardFolder(kShotFolder + "/valuefields")); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

// Rows once the layer's row is open: Plate, Mattes, Effects, Properties, Anchor Point (5),
// Position (6), Scale (7), Rotation (8), Opacity (9).
constexpr int kAnchorRow = 5, kScaleRow = 7, kRotationRow = 8, kOpacityRow = 9;

class ValueFieldsUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    std::string why;
    try {
      ASSERT_TRUE(WritePlateProject(WorkFolder(), "fields.cpj", 100, &why)) << why;
    } catch (const LException& e) {
      FAIL() << why << ": " << e.what();
    }
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), "projects\\fields.cpj", WorkFolder().c_str(),
                 StartPalettes::Hidden);
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
    mTimeline = WaitFor([&] { return FindChildTitled(mClient, "Timeline: Comp 1"); }, 20000);
    ASSERT_NE(mTimeline, nullptr) << "no timeline window";
    RECT placed{}, current{};
    for (int still = 0; still < 4; Sleep(250)) {  // polling steps until the layout stays put
      GetWindowRect(mTimeline, &current);
      still = EqualRect(&current, &placed) ? still + 1 : 0;
      placed = current;
    }
    ASSERT_TRUE(ExpandTimeline(mTimeline)) << "Expand/Contract View showed no time column";
    gOutline = TimelineNamesWidth(mTimeline);
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDOK, 0);
      if (mFrame) PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      if (HWND box = WaitForQuestion(mVistrel, 3000)) PostMessageA(box, WM_COMMAND, IDNO, 0);
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
    }
  }

  COLORREF At(int x, int y) const {
    const POINT p = ScreenPointOf(mTimeline, POINT{x, y});
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return c;
  }
  // The row's fields as the window places them.
  std::vector<ValueFieldPlace> Fields(int row, SInt32 kind, bool percent = false) const {
    return TimelineFieldPlaces(mTimeline, row, kind, percent);
  }
  // Where the field's text has ink: a sum that changes with what it says.
  long Ink(const ValueFieldPlace& field) const {
    long sum = 0;
    for (int y = field.rect.top; y < field.rect.bottom; ++y)
      for (int x = field.rect.left; x < field.rect.right; ++x) {
        const COLORREF c = At(x, y);
        if (GetRValue(c) < 100 && GetGValue(c) < 100) sum += long(x) * 64 + y;
      }
    return sum;
  }
  HWND OpenEdit() const {
    HWND field = FindWindowExA(mTimeline, nullptr, "EDIT", nullptr);
    return field != nullptr && IsWindowVisible(field) ? field : nullptr;
  }
  // A click in the field: its edit opens over it; again when a loaded machine lost the click.
  HWND ClickField(const ValueFieldPlace& field) {
    const POINT in{(field.rect.left + field.rect.right) / 2,
                   (field.rect.top + field.rect.bottom) / 2};
    HWND edit = nullptr;
    for (int attempt = 0; attempt < 3 && edit == nullptr; ++attempt) {
      ClickAt(ScreenPointOf(mTimeline, in));
      edit = WaitFor([&] { return OpenEdit(); }, 3000);
    }
    return edit;
  }
  void Shot(const std::string& name) {
    WaitForWindowToShow(mTimeline);
    RECT r;
    GetWindowRect(mTimeline, &r);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/" + name, r)) << name;
  }

  Process mVistrel;
  HWND mFrame = nullptr, mClient = nullptr, mTimeline = nullptr;
};

TEST_F(ValueFieldsUnderWine, EveryRowShowsItsFieldsThatTakeTypingUndoTypingAndTheDialog) {
  const ValueFieldPlace opacity = Fields(kOpacityRow, kFixedSliderControl, true).at(0);
  const ValueFieldPlace degrees = Fields(kRotationRow, kAngleControl).at(1);
  for (int attempt = 0; attempt < 3 && Ink(opacity) == 0; ++attempt) {
    ClickAt(ScreenPointOf(mTimeline, POINT{6, TimelineRowMiddle(mTimeline, 1)}));
    WaitUntil([&] { return Ink(opacity) != 0; }, 3000);
  }
  ASSERT_NE(Ink(opacity), 0) << "the layer's row did not open";

  // Every field of the five transform rows framed, with its value in it; no edit is open.
  const struct {
    int row;
    SInt32 kind;
    bool percent;
  } rows[] = {{kAnchorRow, kPointControl, false},
              {kAnchorRow + 1, kPointControl, false},
              {kScaleRow, kLockedPairControl, false},
              {kRotationRow, kAngleControl, false},
              {kOpacityRow, kFixedSliderControl, true}};
  for (const auto& r : rows) {
    // The stopwatch's frame at the row's right end; a percentage's sign between it and the field
    // (elsewhere the field itself lies there).
    const POINT watch = TimelineStopwatchAt(mTimeline, r.row);
    const int watchLeft = TimelineWindow::StopwatchLeft(gOutline);
    bool framed = false;
    for (int x = watchLeft; x < watchLeft + TimelineWindow::kStopwatchSize; ++x)
      framed = framed || GetGValue(At(x, watch.y)) < 128;
    EXPECT_TRUE(framed) << "row " << r.row << ": no stopwatch at x " << watchLeft;
    bool sign = false;
    const int signLeft = PercentSignLeft(gOutline);
    const TimelineRowBand band = TimelineRowAt(mTimeline, r.row);
    for (int y = band.top + 1; y < band.top + band.height - 1; ++y)
      for (int x = signLeft; x < signLeft + TimelineWindow::kPercentSignWidth; ++x)
        sign = sign || GetGValue(At(x, y)) < 128;
    EXPECT_TRUE(sign || !r.percent) << "row " << r.row << ": no percent sign";
    for (const ValueFieldPlace& field : Fields(r.row, r.kind, r.percent)) {
      const int middle = (field.rect.top + field.rect.bottom) / 2;
      EXPECT_EQ(At(field.rect.left - 1, middle), kFieldFrame)
          << "row " << r.row << " field " << field.axis << ": no frame at its left";
      EXPECT_EQ(At(field.rect.left + 1, field.rect.top - 1), kFieldFrame)
          << "row " << r.row << " field " << field.axis << ": no frame at its top";
      EXPECT_NE(Ink(field), 0) << "row " << r.row << " field " << field.axis << " shows no value";
    }
  }
  // Each transform row's drag handle drawn 4 past its indent, each its own picture.
  std::vector<std::vector<COLORREF>> handles;
  for (int row = kAnchorRow; row <= kOpacityRow; ++row) {
    const TimelineRowBand band = TimelineRowAt(mTimeline, row);
    const Rect r =
        DragHandleRect(SInt16(TimelineWindow::RowIndent(3)), SInt16(band.top), SInt16(band.height));
    std::vector<COLORREF> picture;
    int ink = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        picture.push_back(At(x, y));
        ink += GetGValue(picture.back()) < 128 ? 1 : 0;
      }
    EXPECT_GE(ink, 10) << "row " << row << ": no drag handle at x " << r.left << " y " << r.top;
    for (size_t other = 0; other < handles.size(); ++other)
      EXPECT_NE(picture, handles[other])
          << "rows " << kAnchorRow + int(other) << " and " << row << " show the same handle";
    handles.push_back(picture);
  }
  EXPECT_EQ(OpenEdit(), nullptr) << "an edit is open before any click";
  Shot("valuefields-rows.png");

  // A click on the rotation's degrees: its edit opens over the field with the keys and the value;
  // 45 and Return turn the layer, and the keys go back to the table.
  HWND edit = ClickField(degrees);
  ASSERT_NE(edit, nullptr) << "a click on the rotation's degrees opened no edit";
  RECT box{};
  GetWindowRect(edit, &box);
  POINT corner{box.left, box.top};
  ScreenToClient(mTimeline, &corner);
  EXPECT_EQ(corner.x, degrees.rect.left);
  EXPECT_EQ(corner.y, degrees.rect.top);
  EXPECT_EQ(FieldText(edit), "0.0");
  TypeDigits("45");
  EXPECT_TRUE(WaitUntil([&] { return FieldText(edit) == "45"; }, 3000)) << FieldText(edit);
  Chord({VK_RETURN});
  EXPECT_TRUE(WaitUntil([&] { return OpenEdit() == nullptr; }, 5000)) << "Return left the edit";
  const long turned = Ink(degrees);
  edit = ClickField(degrees);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(FieldText(edit), "45.0") << "the rotation did not take the typed degrees";
  Chord({VK_ESCAPE});
  EXPECT_TRUE(WaitUntil([&] { return OpenEdit() == nullptr; }, 5000));

  // In the opacity's field Ctrl+Z takes back what was typed there; the field stays open and the
  // rotation keeps its 45 degrees (the project's undo is not reached).
  edit = ClickField(opacity);
  ASSERT_NE(edit, nullptr) << "a click on the opacity opened no edit";
  EXPECT_EQ(FieldText(edit), "100");
  Chord({VK_END});
  Chord({VK_BACK});
  Chord({VK_BACK});
  TypeDigits("5");
  EXPECT_TRUE(WaitUntil([&] { return FieldText(edit) == "15"; }, 3000)) << FieldText(edit);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_TRUE(WaitUntil([&] { return FieldText(edit) == "100"; }, 3000))
      << "Ctrl+Z in the field left " << FieldText(edit);
  EXPECT_EQ(OpenEdit(), edit) << "Ctrl+Z closed the field";
  Shot("valuefields-typing.png");
  EXPECT_EQ(Ink(degrees), turned) << "Ctrl+Z in the field undid the rotation";
  // A second Ctrl+Z brings the typing back; Escape drops it. Opened again (its text selected),
  // 50 and Return: the layer's opacity is 50 % from then on.
  Chord({VK_CONTROL, 'Z'});
  EXPECT_TRUE(WaitUntil([&] { return FieldText(edit) == "15"; }, 3000))
      << "a second Ctrl+Z did not bring the typing back: " << FieldText(edit);
  Chord({VK_ESCAPE});
  EXPECT_TRUE(WaitUntil([&] { return OpenEdit() == nullptr; }, 5000));
  edit = ClickField(opacity);
  ASSERT_NE(edit, nullptr);
  TypeDigits("50");
  Chord({VK_RETURN});
  EXPECT_TRUE(WaitUntil([&] { return OpenEdit() == nullptr; }, 5000));
  const long half = Ink(opacity);
  edit = ClickField(opacity);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(FieldText(edit), "50") << "Return did not commit the typed opacity";
  Chord({VK_ESCAPE});
  EXPECT_TRUE(WaitUntil([&] { return OpenEdit() == nullptr; }, 5000));
  // Ctrl+Z with the table's keys is the project's: the opacity goes back to 100.
  Chord({VK_CONTROL, 'Z'});
  EXPECT_TRUE(WaitUntil([&] { return Ink(opacity) != half; }, 5000))
      << "Ctrl+Z in the table did not take the opacity back";
  edit = ClickField(opacity);
  ASSERT_NE(edit, nullptr);
  TypeDigits("50");
  Chord({VK_RETURN});
  EXPECT_TRUE(WaitUntil([&] { return Ink(opacity) == half; }, 5000));

  // The opacity keyed: its stopwatch at an early frame (50 %), then at a later frame 100 typed.
  // The field follows the time marker: clicked back it shows 50, dragged on 100 again.
  RECT client{};
  GetClientRect(mTimeline, &client);
  const int early = gOutline + CLayerTimelineTable::kNavigatorWidth + 20;
  const int late = std::min<int>(client.right - 30, early + 200);
  ClickAt(ScreenPointOf(mTimeline, POINT{early, 10}));
  ClickAt(ScreenPointOf(mTimeline, TimelineStopwatchAt(mTimeline, kOpacityRow)));
  ClickAt(ScreenPointOf(mTimeline, POINT{late, 10}));
  edit = ClickField(opacity);
  ASSERT_NE(edit, nullptr);
  TypeDigits("100");
  Chord({VK_RETURN});
  EXPECT_TRUE(WaitUntil([&] { return OpenEdit() == nullptr; }, 5000));
  EXPECT_TRUE(WaitUntil([&] { return Ink(opacity) != half; }, 5000)) << "100 was not typed";
  const long full = Ink(opacity);
  ClickAt(ScreenPointOf(mTimeline, POINT{early, 10}));
  EXPECT_TRUE(WaitUntil([&] { return Ink(opacity) == half; }, 5000))
      << "the field did not follow the time marker back to 50";
  DragAt(ScreenPointOf(mTimeline, POINT{early, 10}), ScreenPointOf(mTimeline, POINT{late, 10}));
  EXPECT_TRUE(WaitUntil([&] { return Ink(opacity) == full; }, 5000))
      << "the field did not follow the dragged time marker to 100";
  Shot("valuefields-time.png");

  // A double click in the opacity's field: its dialog for the frame shown; 75 there is the value
  // at that frame, and afterwards no edit is open (the keys are the table's).
  const POINT in = ScreenPointOf(mTimeline, POINT{(opacity.rect.left + opacity.rect.right) / 2,
                                                  (opacity.rect.top + opacity.rect.bottom) / 2});
  ArriveAt(in);
  DoubleClick(in.x, in.y);
  HWND dialog = WaitFor([] { return FindWindowA(nullptr, "Slider Control"); }, 10000);
  ASSERT_NE(dialog, nullptr) << "a double click in the field brought no dialog";
  WaitForWindowToShow(dialog);
  RECT frame{};
  GetWindowRect(mFrame, &frame);
  // The timeline is not the active window meanwhile: its fields' text is grey, not black.
  EXPECT_TRUE(WaitUntil([&] { return Ink(opacity) == 0 && Ink(degrees) == 0; }, 5000))
      << "the fields stayed black behind the dialog";
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/valuefields-dialog.png", frame));
  TypeDigits("75");
  Chord({VK_RETURN});
  EXPECT_TRUE(WaitUntil([] { return FindWindowA(nullptr, "Slider Control") == nullptr; }, 10000))
      << "the dialog stayed";
  // Active again: black, with the dialog's value.
  EXPECT_TRUE(WaitUntil([&] { return Ink(opacity) != 0 && Ink(opacity) != full; }, 5000))
      << "the dialog's value did not reach the row in black";
  EXPECT_EQ(OpenEdit(), nullptr) << "the field kept the keys after the dialog";
  edit = ClickField(opacity);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(FieldText(edit), "75");
  Chord({VK_ESCAPE});
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
