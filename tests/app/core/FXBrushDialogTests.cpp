// The FX brush's dialogs over the headless backend with the program's own view hierarchies: a
// script stands in for the user, one step per round of the dialog's loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/brushes/BrushViews.h"
#include "app/brushes/FXBrushNameDialog.h"
#include "app/brushes/FXBrushOptionsDialog.h"
#include "app/brushes/FXBrushPatternFiles.h"
#include "app/brushes/FXBrushScratchPad.h"
#include "app/core/AppViewClasses.h"
#include "app/shell/SmallDialogs.h"
#include "app/tools/StrokeInputs.h"
#include "app/tools/ToolOptions.h"
#include "base/PStrings.h"
#include "graphics/GraphicPort.h"
#include "graphics/ImageMemoryBudget.h"
#include "graphics/PixelFormat.h"
#include "graphics/StLockPxls.h"
#include "graphics/StPortChange.h"
#include "paint/fxbrush/FXBrushDirDbase.h"
#include "paint/fxbrush/FXBrushEngine.h"
#include "paint/fxbrush/FXBrushSettings.h"
#include "paint/fxbrush/FXBrushState.h"
#include "paint/fxbrush/FXPatternPorts.h"
#include "platform/classlib/HeadlessViewBackend.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/ServiceSet.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UWindowLayers.h"
#include "platform/movie/StandardFile.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Pictures.h"
#include "tests/app/clipui/DialogScript.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/base/RecordingMessageBoxService.h"
#include "tests/platform/toolbox/TempDir.h"
#include "ui/buttons/PatternButton.h"
#include "ui/buttons/SimpleControls.h"

namespace {

// A Pascal string keeps its length in byte 0 and its characters from byte 1, with no terminator:
// {3, 'a', 'b', 'c'} gives "abc". The length byte decides where the text ends, so bytes left over
// in a Str255 from a longer string do not show.
std::string Text(ConstStr255Param p) {
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// The root of the command chain, with no supercommander above it. The tests run each dialog under
// it and expect it to be the target again once the dialog has closed.
class TopCommander : public LCommander {
 public:
  TopCommander() : LCommander(nullptr) {}
};

class FXBrushDialogTest : public AppResourceTest {
 protected:
  // The calls below set state shared by the whole process, so each test starts from the same
  // point: its own backend, the program in front, no messages waiting from an earlier dialog, and
  // `top` as the target that a dialog must hand back.
  void SetUp() override {
    SetDefaultViewBackend(&backend);
    RegisterAppViewClasses();
    UWindowLayers::SetInBackground(false);
    StDialogHandler::ClearQueuedMessages();
    LCommander::SwitchTarget(&top);
  }
  // The target and the default backend are held as addresses of this fixture's members, so both
  // must be cleared before the members are destroyed.
  void TearDown() override {
    LCommander::SwitchTarget(nullptr);
    SetDefaultViewBackend(nullptr);
  }

  // Types into whatever has the keys, after emptying the field.
  static ScriptedBackend::Step Type(PaneIDT field, const std::string& keys) {
    // The field and the text are captured by value because the step runs later, inside the
    // dialog's loop, when the arguments of Type are gone.
    return [field, keys](LDialogBox& dialog) {
      auto* edit = dynamic_cast<LEditText*>(dialog.FindPaneByID(field));
      ASSERT_NE(edit, nullptr);
      // DispatchKeyPress takes no field, so the keys go to whatever is the target. Without this
      // check they could land in another field and the test would fail somewhere less clear. A
      // failed ASSERT leaves this step only; the steps after it still run.
      ASSERT_TRUE(edit->IsTarget()) << "the field does not have the keyboard";
      static const UInt8 kEmpty[1] = {0};
      edit->SetDescriptor(kEmpty);
      for (char c : keys) {
        EventRecord event{};
        // 3 is the Event Manager's keyDown, and the low byte of the message carries the character.
        // The cast to UInt8 keeps a character above 127 from being sign-extended into the
        // message's upper bytes.
        event.what = 3;
        event.message = UInt8(c);
        LCommander::DispatchKeyPress(event);
      }
    };
  }
  static ScriptedBackend::Step Click(PaneIDT button) {
    // The step clicks by pane ID. In the dialogs here 900 is the button that accepts, making the
    // Run function answer true, and 901 the one that cancels, making it answer false.
    return [button](LDialogBox& dialog) {
      auto* control = dynamic_cast<LControl*>(dialog.FindPaneByID(button));
      ASSERT_NE(control, nullptr);
      control->SimulateHotSpotClick(1);
    };
  }

  // A test assigns its script to `steps` just before it runs a dialog. A dialog opened from inside
  // another one takes its rounds from the same list, so the steps of both stand in one sequence in
  // the order they happen.
  ScriptedBackend backend;
  TopCommander top;
};

TEST_F(FXBrushDialogTest, NameDialogShowsItsDefaultNameSelectedAndReturnsWhatWasTyped) {
  Str255 name;
  // The buffer goes in with a name of its own, so the "Untitled FX Brush" expected in the field
  // below has to come from the dialog and not from the caller.
  StdStringToPStr("kept", name);
  backend.steps = {[this](LDialogBox& dialog) {
                     Str255 text;
                     EXPECT_EQ(Text(dialog.GetDescriptor(text)), "Save FX Brush");
                     EXPECT_EQ(dialog.GetClassID(), FXBrushNameDialog::class_ID);
                     EXPECT_TRUE(dialog.IsModal());
                     EXPECT_EQ(dialog.GetWidth(), 246);
                     EXPECT_EQ(dialog.GetHeight(), 75);
                     LPane* field = dialog.FindPaneByID('Name');
                     EXPECT_EQ(Text(field->GetDescriptor(text)), "Untitled FX Brush");
                     EXPECT_EQ(backend.FocusedControl(), field);
                   },
                   Type('Name', "Soft chalk, wide and very grainy!"), Click(900)};
  // 33 characters are typed. The first 31 end at "grain", so the last two, "y" and "!", are
  // dropped.
  EXPECT_TRUE(RunFXBrushNameDialog(name, &top));
  EXPECT_EQ(Text(name), "Soft chalk, wide and very grain");  // the field holds 31
  EXPECT_TRUE(backend.WindowsFrontToBack().empty());
  EXPECT_EQ(LCommander::GetTarget(), &top);

  // A cancelled run must leave the caller's buffer alone: it still holds the name from the first
  // run, not "other".
  backend.steps = {Type('Name', "other"), Click(901)};
  EXPECT_FALSE(RunFXBrushNameDialog(name, &top));
  EXPECT_EQ(Text(name), "Soft chalk, wide and very grain");
}

TEST_F(FXBrushDialogTest, NameDialogBeepsOnAnEmptyNameAndStaysUp) {
  Str255 name;
  name[0] = 0;
  // The count is taken before the dialog runs and compared as a difference, so a beep from
  // elsewhere does not matter. The refused empty name adds one, and the accepted "B" at the end
  // adds none.
  const SInt32 beeps = backend.BeepCount();
  int rounds = 0;
  backend.steps = {Type('Name', ""), Click(900),
                   [&](LDialogBox& dialog) {
                     ++rounds;
                     EXPECT_EQ(backend.BeepCount(), beeps + 1);
                     EXPECT_NE(dialog.FindPaneByID('Name'), nullptr);  // still up
                   },
                   Type('Name', "B"), Click(900)};
  EXPECT_TRUE(RunFXBrushNameDialog(name, &top));
  // The expectations inside the step prove nothing if the step is never reached. This count shows
  // that the dialog did go round once more after the refused OK.
  EXPECT_EQ(rounds, 1);
  EXPECT_EQ(Text(name), "B");
  EXPECT_EQ(backend.BeepCount(), beeps + 1);
}

}  // namespace

// ---- pattern load and save

namespace {

// A damaged picture file brings up two boxes in this order: first what is wrong with the data,
// which is this text or one about the frame or the contents, then the general kNoPicture. A false
// movie brings up the second alone.
const std::string kCorrupt = "Sorry, this pict file appears to be corrupt.";
const std::string kNoPicture = "The file specified did not appear to contain picture data!";

// A 'BGRA' port of those bounds whose pixel (h, v) is blue h, green v, red 7, alpha `alpha`.
GrPortPtr StripedPort(const Rect& bounds, UInt8 alpha) {
  GrPortPtr port;
  GraphicPort::NewOffscreen(port, bounds, kPixelFormatBGRA, 0, 1);
  // The base address is good only while the pixels are locked, so the lock has to live as long as
  // the loops that write through it.
  StLockPxls lock(port, kLockWrite, kLockWait);
  for (SInt32 v = 0; v < port->GetHeight(); ++v) {
    // Rows are stepped by the port's row bytes and not by four times the width, because a row may
    // be padded. h and v count from the port's top left pixel, whatever its bounds start at.
    UInt8* row = reinterpret_cast<UInt8*>(lock.GetBaseAddr()) + ptrdiff_t(v) * port->GetRowBytes();
    for (SInt32 h = 0; h < port->GetWidth(); ++h) {
      row[4 * h] = UInt8(h);
      row[4 * h + 1] = UInt8(v);
      row[4 * h + 2] = 7;
      // A non-zero alpha grows by one a column, so a lost or shifted alpha channel shows: 40 gives
      // 43 in column 3. Zero stays zero in the whole port, which makes the picture without alpha.
      // The sum must stay under 256 or it wraps; the largest made here is 90 + 5 = 95.
      row[4 * h + 3] = alpha == 0 ? 0 : UInt8(alpha + h);
    }
  }
  return port;
}

// Builds the bytes of a picture file: a header of 512 zero bytes, then the picture's data as it
// lies in its handle. The saving test compares whole files with this result, so the header must be
// exactly that long.
std::vector<UInt8> PictFileOf(const GrPortPtr& port) {
  PicHandle picture = port->MakePicture();
  // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns nothing.
  EXPECT_NE(picture, nullptr);
  std::vector<UInt8> bytes(512, 0);
  const UInt8* p = reinterpret_cast<const UInt8*>(*reinterpret_cast<Handle>(picture));
  bytes.insert(bytes.end(), p, p + GetHandleSize(reinterpret_cast<Handle>(picture)));
  // The bytes have been copied into the vector by now, so the picture can be freed; `p` points
  // into it and is not used after this.
  KillPicture(picture);
  return bytes;
}

// A picture file's header, size word and frame, with no drawing after it.
std::vector<UInt8> FrameOnlyFile(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right) {
  std::vector<UInt8> bytes(512, 0);
  // Five words of two bytes make the file 512 + 10 = 522 bytes long. The size word, 10, counts
  // itself and the frame, and the frame's sides follow in the order of a Rect: top, left, bottom,
  // right.
  for (SInt16 word : {SInt16(10), top, left, bottom, right}) {
    // The high byte goes first, as pictures are stored. Going through UInt16 makes the shift well
    // defined for negative sides: -2 becomes 0xFFFE and is written as FF, FE.
    bytes.push_back(UInt8(UInt16(word) >> 8));
    bytes.push_back(UInt8(word));
  }
  return bytes;
}

void WriteFile(const std::string& path, const std::vector<UInt8>& bytes) {
  // The stream is a temporary that is closed at the end of this statement, so the file is complete
  // when the function returns. Opening it this way also cuts an older file of the same name to
  // nothing first.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<UInt8> ReadFile(const std::string& path) {
  // A file that cannot be opened reads as no bytes at all, so a comparison with an expected
  // picture file fails instead of passing by accident.
  std::ifstream in(path, std::ios::binary);
  return std::vector<UInt8>(std::istreambuf_iterator<char>(in), {});
}

// Gives the texts in the order the boxes came up, so a test can compare the whole sequence at
// once, extra and absent boxes included.
std::vector<std::string> BoxTexts(const RecordingMessageBoxService& boxes) {
  std::vector<std::string> texts;
  for (const auto& box : boxes.boxes) texts.push_back(box.text);
  return texts;
}

class FXPatternFileTest : public AppResourceTest {
 protected:
  // The engine has to be running before the tip of end 1 can be asked for. The button and
  // `pattern` then both start with that port, which is the state that the tests of failed loads
  // expect to find again.
  void SetUp() override {
    ASSERT_EQ(FXEngineStartup(), 0);
    SetGWorldBudgetForTesting(256u << 20);
    SetMessageBoxService(&boxes);
    ClearStandardFileActions();
    SPaneInfo info;
    info.paneID = 'PatB';
    info.width = 34;
    info.height = 16;
    button = std::make_unique<PatternButton>(info, 'PatB');
    GetFXBrushTipPort(1, pattern);
    button->SetPattern(pattern);
  }
  // The button and `pattern` let go of their ports while the engine is still up, and the shutdown
  // comes last. The message box service points at a member of the fixture and has to be cleared
  // before that member goes.
  void TearDown() override {
    button.reset();
    pattern.Release();
    SetMessageBoxService(nullptr);
    ClearStandardFileActions();
    FXEngineShutdown();
  }

  void LoadFrom(const std::string& path, int32_t end = 1) {
    // The answers must be queued before the call, because the file dialog runs inside
    // LoadOrSaveFXPattern and takes them from there.
    QueueStandardFileActions({SFScriptAction::ChooseFile(path), SFScriptAction::Confirm()});
    // `end` is 0 for end A and 1 for end B. `changed` is only ever set here, so a test that
    // expects no change after a successful load has to clear it first.
    if (LoadOrSaveFXPattern(end, *button, pattern)) changed = true;
  }

  // A key a program test left down under Wine must not turn a load into a save (Alt).
  StKeyEventModifiers noModifiers{false, false, false};
  TempDir dir;
  RecordingMessageBoxService boxes;
  std::unique_ptr<PatternButton> button;
  GrPortPtr pattern;
  bool changed = false;  // a load answered that the patterns changed
};

TEST_F(FXPatternFileTest, DamagedFilesSayWhatIsWrongAndChangeNothing) {
  struct Case {
    const char* name;
    std::vector<UInt8> bytes;
    std::vector<std::string> shown;
  };
  // The smallest file that can hold a size word and a frame is 512 + 10 = 522 bytes, so 100 and
  // 521 fail on length. The other three are 522 bytes long and fail on their frame, which the
  // message gives as width x height: left -5000 and right 1 make 5,001, and top 10 and bottom 2
  // make -8.
  const Case cases[] = {
      {"100 bytes", std::vector<UInt8>(100, 0), {kCorrupt, kNoPicture}},
      {"521 bytes", std::vector<UInt8>(521, 0), {kCorrupt, kNoPicture}},
      {"an empty frame",
       FrameOnlyFile(0, 0, 8, 0),
       {"FX pattern: picture frame 0 x 8, 1 to 4,096 pixels a side allowed", kNoPicture}},
      {"an inverted frame",
       FrameOnlyFile(10, 10, 2, 30),
       {"FX pattern: picture frame 20 x -8, 1 to 4,096 pixels a side allowed", kNoPicture}},
      {"a frame too wide",
       FrameOnlyFile(0, -5000, 2, 1),
       {"FX pattern: picture frame 5,001 x 2, 1 to 4,096 pixels a side allowed", kNoPicture}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.boxes.clear();
    const std::string path = dir.Path("damaged.pict");
    WriteFile(path, c.bytes);
    // A second hold on the port from before the load. Finding `pattern` and the button's pattern
    // equal to it afterwards shows that neither was replaced.
    const GrPortPtr before = pattern;
    LoadFrom(path);
    EXPECT_EQ(BoxTexts(boxes), c.shown);
    EXPECT_EQ(pattern, before);
    GrPortPtr shown;
    button->GetPattern(shown);
    EXPECT_EQ(shown, before);
    int32_t w = 0, h = 0;
    // The engine is asked as well, since the button and `pattern` could be left alone while the
    // tip had been replaced. 32 x 32 is the tip that end 1 has from the start-up.
    FXEngineGetPatternSize(&w, &h, 1);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    EXPECT_FALSE(changed);
  }
}

TEST_F(FXPatternFileTest, A522ByteFileIsReadAsTenBytesOfPicture) {
  const std::string path = dir.Path("frame-only.pict");
  // This frame is a proper one, 14 - (-2) = 16 wide and 12 - 4 = 8 high, so the file gets past the
  // checks on length and frame. The reader then finds nothing after it and stops at offset 0,
  // where a version should be.
  WriteFile(path, FrameOnlyFile(4, -2, 12, 14));
  LoadFrom(path);
  // Read, not refused as short: the picture says what it lacks.
  ASSERT_FALSE(boxes.boxes.empty());
  EXPECT_EQ(boxes.boxes.front().text,
            "FX pattern: picture: version needs 2 bytes at offset 0, 0 left");
  EXPECT_EQ(boxes.boxes.back().text, kNoPicture);
}

TEST_F(FXPatternFileTest, ALoadedPictureBecomesThatEndsTipAtItsOwnFrame) {
  struct Case {
    UInt8 alpha;
    bool keepsAlpha;
  };
  // A picture whose alpha is zero throughout has to come out opaque, or the tip would paint
  // nothing; one with a real alpha channel has to keep it.
  for (const Case c : {Case{0, false}, Case{40, true}}) {
    SCOPED_TRACE(int(c.alpha));
    changed = false;
    boxes.boxes.clear();
    const Rect frame{3, 5, 9, 15};  // 10 x 6, not at the origin
    const std::string path = dir.Path("tip.pict");
    WriteFile(path, PictFileOf(StripedPort(frame, c.alpha)));
    // End A's size is noted before the load and compared after it, so the test does not depend on
    // what size that tip has.
    int32_t aw = 0, ah = 0;
    FXEngineGetPatternSize(&aw, &ah, 0);
    LoadFrom(path, 1);
    // The text after << is evaluated only if the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    ASSERT_FALSE(pattern.IsEmpty());
    EXPECT_EQ(pattern->Bounds().top, 3);
    EXPECT_EQ(pattern->Bounds().left, 5);
    EXPECT_EQ(pattern->GetWidth(), 10);
    EXPECT_EQ(pattern->GetHeight(), 6);
    GrPortPtr shown;
    button->GetPattern(shown);
    EXPECT_EQ(shown, pattern);
    EXPECT_TRUE(changed);
    int32_t w = 0, h = 0;
    FXEngineGetPatternSize(&w, &h, 1);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 6);
    int32_t w0 = 0, h0 = 0;
    FXEngineGetPatternSize(&w0, &h0, 0);  // end A untouched
    EXPECT_EQ(w0, aw);
    EXPECT_EQ(h0, ah);
    GrPortPtr tip;
    GetFXBrushTipPort(1, tip);
    // The tip is read back from the engine and not from `pattern`, so this checks what the brush
    // will paint with.
    StPxlReader<UInt8> reader(tip);
    // Rows and columns count from the tip's own top left, although the frame starts at 5, 3. The
    // pixel in column 3 of row 2 therefore holds blue 3, green 2 and red 7, and its alpha is 40 +
    // 3 = 43 when kept.
    const UInt8* row = reader.Row(2);
    EXPECT_EQ(row[4 * 3], 3);  // blue h
    EXPECT_EQ(row[4 * 3 + 1], 2);
    EXPECT_EQ(row[4 * 3 + 2], 7);
    EXPECT_EQ(row[4 * 3 + 3], c.keepsAlpha ? 43 : 255);
  }
}

TEST_F(FXPatternFileTest, AltClickSavesThePatternOverTheOldFileAndChangesNothingElse) {
  const GrPortPtr striped = StripedPort(Rect{0, 0, 4, 6}, 90);
  // The striped port goes to `pattern` and the button but not into the engine. That is why the
  // engine still answers 32 for end 1 after the save, while the file holds the striped pixels.
  pattern = striped;
  button->SetPattern(pattern);
  const std::string path = dir.Path("saved.pict");
  // An old file full of other bytes stands at the path. If the save only wrote over its beginning,
  // the 0xEE bytes left at the end would make the comparison of whole files fail.
  WriteFile(path, std::vector<UInt8>(5000, 0xEE));
  QueueStandardFileActions({SFScriptAction::TypeName(path), SFScriptAction::Confirm()});
  {
    // The third flag is Alt, which turns the load into a save. The block limits it to this one
    // call; after it the fixture's own setting, with no keys down, holds again and LoadFrom loads.
    StKeyEventModifiers alt(false, false, true);
    if (LoadOrSaveFXPattern(1, *button, pattern)) changed = true;
  }
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(ReadFile(path), PictFileOf(striped));  // 512 zero bytes, then the picture, no more
  EXPECT_EQ(pattern, striped);
  EXPECT_FALSE(changed);
  int32_t w = 0, h = 0;
  FXEngineGetPatternSize(&w, &h, 1);
  EXPECT_EQ(w, 32);
  // The name of a temporary file beside the target; none may be left once the save has finished.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp~"));

  // What was saved loads back as the same pixels.
  LoadFrom(path, 0);
  EXPECT_TRUE(boxes.boxes.empty());
  FXEngineGetPatternSize(&w, &h, 0);
  // The port was made from top 0, left 0, bottom 4, right 6, so it is 6 wide and 4 high. It is
  // loaded into end A here, leaving end B as the save left it.
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 4);

  // The name typed gets the extension that makes the file a picture for the open dialog.
  QueueStandardFileActions(
      {SFScriptAction::TypeName(dir.Path("Pattern Pict")), SFScriptAction::Confirm()});
  {
    StKeyEventModifiers alt(false, false, true);
    if (LoadOrSaveFXPattern(1, *button, pattern)) changed = true;
  }
  EXPECT_EQ(ReadFile(dir.Path("Pattern Pict.pict")), PictFileOf(striped));

  // Cancelled: nothing written.
  const std::string other = dir.Path("other.pict");
  QueueStandardFileActions({SFScriptAction::TypeName(other), SFScriptAction::Cancel()});
  {
    StKeyEventModifiers alt(false, false, true);
    if (LoadOrSaveFXPattern(1, *button, pattern)) changed = true;
  }
  EXPECT_FALSE(std::filesystem::exists(other));
}

TEST_F(FXPatternFileTest, AMovieGivesItsFirstFrame) {
  const std::string movies = std::string(VISTREL_MEDIA_DATA) + "/../movie/";
  LoadFrom(movies + "ffmpeg-qtrle24.mov", 1);
  EXPECT_TRUE(boxes.boxes.empty()) << BoxTexts(boxes).front();
  ASSERT_FALSE(pattern.IsEmpty());
  EXPECT_EQ(pattern->GetWidth(), 32);
  EXPECT_EQ(pattern->GetHeight(), 24);
  EXPECT_TRUE(changed);
  // The source frames, 32 x 24 RGB: the first is what the tip holds, opaque.
  std::ifstream in(movies + "frames-32x24.rgb", std::ios::binary);
  std::vector<UInt8> rgb(32 * 24 * 3);
  in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
  GrPortPtr tip;
  GetFXBrushTipPort(1, tip);
  StPxlReader<UInt8> reader(tip);
  // The first row and column, the last ones and one between are sampled, so an image that is
  // shifted, flipped or cut short differs at some of them.
  for (SInt32 v : {0, 11, 23})
    for (SInt32 h : {0, 17, 31}) {
      const UInt8* px = reader.Row(v) + 4 * h;
      // The file holds three bytes a pixel and 32 pixels a row without padding: column 17 of row
      // 11 starts at (11 * 32 + 17) * 3 = 1107.
      const UInt8* want = rgb.data() + (size_t(v) * 32 + size_t(h)) * 3;
      // The tip keeps its bytes as blue, green, red, alpha and the file as red, green, blue, so
      // indexes 0 and 2 change places.
      EXPECT_EQ(px[2], want[0]) << h << ", " << v;
      EXPECT_EQ(px[1], want[1]) << h << ", " << v;
      EXPECT_EQ(px[0], want[2]) << h << ", " << v;
    }

  // A file that is not a movie though named as one: no picture, nothing changed.
  boxes.boxes.clear();
  // The good movie above has set this flag, and LoadFrom does not clear it.
  changed = false;
  const GrPortPtr before = pattern;
  const std::string fake = dir.Path("not-a-movie.mov");
  // 600 bytes would be long enough for a picture's header and frame, so the length is not what is
  // refused. Unlike the damaged .pict files, this one brings up no box about a corrupt picture.
  WriteFile(fake, std::vector<UInt8>(600, 7));
  LoadFrom(fake, 1);
  EXPECT_EQ(BoxTexts(boxes), std::vector<std::string>{kNoPicture});
  EXPECT_EQ(pattern, before);
  EXPECT_FALSE(changed);
}

TEST(FXPatternFileFilter, ListsPicturesAndMoviesOnly) {
  FSSpec spec{};
  FInfo info{};
  // The filter answers true for a file to leave out of the list, as the file dialog's filters do.
  // Type 0 stands for a file that has no type.
  for (const auto& [type, hidden] : std::vector<std::pair<OSType, bool>>{
           {'PICT', false}, {'MooV', false}, {'TEXT', true}, {0, true}}) {
    info.fdType = type;
    EXPECT_EQ(IsPICTFileFilter(spec, info), hidden) << type;
  }
}

}  // namespace

// ---- the options dialog

namespace {

FXBrushSettings OpeningSettings() {
  FXBrushSettings s;
  s.colorizeA = 1;
  s.colorA = {0xFF00, 0x8000, 0};
  s.colorB = {0, 0, 0xFF00};
  s.colorSource = 0;
  // The dialog shows this as 37, while the engine goes on holding 37.9. The tests use that
  // fraction to see that the engine still has the opening value after OK and gets it back after
  // Cancel.
  s.opacityA = 37.9f;
  s.opacityB = 60;
  s.opacitySource = 1;
  s.sizeA = 12;
  s.sizeB = 30;
  s.sizeSource = 2;  // direction: the fifth item
  s.spacingA = 25;
  s.spacingB = 50;
  s.spacingSource = 3;  // pressure: the fourth item
  // Source 0 is constant: end A alone counts, so the dialog shows end B of this row disabled,
  // although featherB keeps its 80.
  s.featherA = 20;
  s.featherB = 80;
  s.featherSource = 0;
  s.featherType = 0;
  s.effect1A = 10;
  s.effect1B = 90;
  // The source is tilt while the type is 0, none, so the whole row is disabled. Choosing a type
  // then enables both ends at once, which the test of the popups relies on.
  s.effect1Source = 4;
  s.effect1Type = 0;
  s.effect2A = 40;
  s.effect2B = 70;
  s.effect2Source = 0;
  s.effect2Type = 3;  // spin
  s.fixedAngle = 0;
  s.angle = 45;
  s.border = 0;
  s.borderWidth = 10;
  s.borderColor = {0, 0, 0};
  return s;
}

// What a pattern loaded into an end leaves in the dialog: the patterns to save before OK.
void PatternsLoaded(LDialogBox& dialog) {
  // This only tells the dialog and loads nothing. A test that needs another tip in the engine has
  // to put it there itself. The cast to a reference throws if the step meets a different dialog,
  // such as the name dialog.
  dynamic_cast<FXBrushOptionsDialog&>(dialog).NotePatternsChanged();
}

class FXOptionsDialogTest : public FXBrushDialogTest {
 protected:
  void SetUp() override {
    FXBrushDialogTest::SetUp();
    ASSERT_EQ(FXEngineStartup(), 0);
    SetGWorldBudgetForTesting(256u << 20);
    SetMessageBoxService(&boxes);
    // The record is applied to the engine, so the engine must have been started by now. The dialog
    // fills its fields from there when it opens.
    ApplyFXBrushSettings(OpeningSettings());
    // The tool options as the opening brush has them: opening the dialog changes nothing.
    options.LinkSlots(
        ToolOptionSlots{nullptr, &optionSize, nullptr, &optionFeather, &optionSpacing});
    // The dialog gets only `top` as its commander, so the tool options have to be lent through it
    // to be found. The links are undone in the opposite order in TearDown.
    lent.Lend(&options);
    top.LendServices(&lent);
  }
  // What was lent or set points at members of the fixture, and the brushes list source can refer
  // to a view local to a test. All of it is withdrawn here before anything else is shut down.
  void TearDown() override {
    top.LendServices(nullptr);
    options.LinkSlots(ToolOptionSlots{});
    SetFXBrushesListSource(nullptr);
    SetMessageBoxService(nullptr);
    // A catalogued preset starts the engine's work port too, which goes before the port system.
    if (IsFXBrushEngineRunning())
      ShutdownFXBrushEngine();
    else
      FXEngineShutdown();
    FXBrushDialogTest::TearDown();
  }
  static bool Enabled(LDialogBox& dialog, PaneIDT id) {
    LPane* pane = dialog.FindPaneByID(id);
    // An ID that is not in the dialog is a failure of its own. Without this, a wrong ID would
    // answer false and satisfy an EXPECT_FALSE.
    EXPECT_NE(pane, nullptr) << id;
    return pane != nullptr && pane->IsEnabled();
  }
  static SInt32 Value(LDialogBox& dialog, PaneIDT id) {
    auto* pane = dynamic_cast<LControl*>(dialog.FindPaneByID(id));
    EXPECT_NE(pane, nullptr) << id;
    // -1 is none of the values the tests expect, so an absent control cannot pass for one that has
    // the right value.
    return pane != nullptr ? pane->GetValue() : -1;
  }
  static ScriptedBackend::Step Set(PaneIDT id, SInt32 value) {
    return [id, value](LDialogBox& dialog) {
      // For a popup the value is the number of the menu item, counted from 1, and not the code in
      // the record: item 4 of 'SizD' comes back as sizeSource 3.
      dynamic_cast<LControl*>(dialog.FindPaneByID(id))->SetValue(value);
    };
  }
  // Sets the text directly, without the keyboard focus that Type asks for. Any text gets into the
  // field this way, such as "-5", so the limits are tested at OK.
  static ScriptedBackend::Step Put(PaneIDT id, const std::string& text) {
    return [id, text](LDialogBox& dialog) {
      Str255 p;
      StdStringToPStr(text, p);
      dialog.FindPaneByID(id)->SetDescriptor(p);
    };
  }
  RecordingMessageBoxService boxes;
  ToolOptions options;
  ServiceSet lent;
  // The values agree with OpeningSettings: 30 is sizeB, the larger end of a size with a direction
  // source, 20 is featherA of a constant feather, and 50 is spacingB, the larger end under
  // pressure. A change to one of those numbers needs the same change here, or opening the dialog
  // alters the brush.
  LControl optionSize{SPaneInfo{}, 0, 30, 1, 999}, optionFeather{SPaneInfo{}, 0, 20, 0, 100},
      optionSpacing{SPaneInfo{}, 0, 50, 0, 100};
};

TEST(FXOptionsMenus, ItemsMapToTheRecordsCodes) {
  struct Case {
    // Each code of the record is followed by the menu item that shows it. Sources and effects have
    // no item 2, which is the separator, and the sources 2 and 3 stand in the menu in the opposite
    // order, as items 5 and 4. Feather codes 0 and 1 share item 1, so the loop does not check the
    // way back for them.
    SInt32 code, sourceItem, effectItem, featherItem;
  };
  for (const Case c :
       {Case{0, 1, 1, 1}, Case{1, 3, 3, 1}, Case{2, 5, 4, 2}, Case{3, 4, 5, 3}, Case{4, 6, 6, 4}}) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(FXSourceMenuItem(c.code), c.sourceItem);
    EXPECT_EQ(FXSourceFromMenuItem(c.sourceItem), c.code);
    EXPECT_EQ(FXEffectMenuItem(c.code), c.effectItem);
    EXPECT_EQ(FXEffectFromMenuItem(c.effectItem), c.code);
    EXPECT_EQ(FXFeatherMenuItem(c.code), c.featherItem);
  }
  EXPECT_EQ(FXFeatherFromMenuItem(1), 1);  // unset feather reads back as edge
  // Runs the call and turns an LException into its code and text, so one comparison checks both. A
  // call that does not throw gives "no throw", which then shows in the failure message. Other
  // exceptions pass through.
  auto words = [](auto f) {
    try {
      f();
    } catch (const LException& e) {
      return std::to_string(e.GetErrorCode()) + " " + e.what();
    }
    return std::string("no throw");
  };
  EXPECT_EQ(words([] { FXSourceFromMenuItem(2); }),
            "-1 FX Brush Settings: response source item 2, not a choice");
  EXPECT_EQ(words([] { FXEffectFromMenuItem(2); }),
            "-1 FX Brush Settings: effect type item 2, not a choice");
  EXPECT_EQ(words([] { FXSourceMenuItem(5); }),
            "-1 FX Brush Settings: response source 5, 0 to 4 allowed");
  EXPECT_EQ(words([] { FXEffectMenuItem(-1); }),
            "-1 FX Brush Settings: effect type -1, 0 to 4 allowed");
}

TEST_F(FXOptionsDialogTest, ShowsTheEnginesBrushAndOKReturnsTheFieldsHeldToTheirRanges) {
  FXBrushSettings settings;
  backend.steps = {[](LDialogBox& dialog) {
                     Str255 t;
                     EXPECT_EQ(Text(dialog.GetDescriptor(t)), "FX Brush Settings");
                     EXPECT_EQ(dialog.GetWidth(), 524);
                     EXPECT_EQ(dialog.GetHeight(), 317);
                     // The fraction of 37.9 is cut off, not rounded up to 38.
                     EXPECT_EQ(Text(dialog.FindPaneByID('OpaA')->GetDescriptor(t)), "37");
                     EXPECT_EQ(Value(dialog, 'SizD'), 5);  // direction
                     EXPECT_EQ(Value(dialog, 'SpaD'), 4);  // pressure
                     EXPECT_EQ(Value(dialog, 'FeaT'), 1);  // unset shows as edge
                     EXPECT_EQ(Value(dialog, 'CptA'), 1);
                     // The check box has the opposite sense of the record: fixedAngle 0 shows as 1
                     // here, and setting the box to 0 below comes back as fixedAngle 1.
                     EXPECT_EQ(Value(dialog, 'Trak'), 1);
                     // The second end of a row is enabled only when its source is not constant:
                     // colour has source 0, opacity has source 1.
                     EXPECT_FALSE(Enabled(dialog, 'CswB'));
                     EXPECT_TRUE(Enabled(dialog, 'OpaB'));
                     EXPECT_FALSE(Enabled(dialog, 'FeaB'));
                     EXPECT_FALSE(Enabled(dialog, 'FeBR'));
                     for (PaneIDT id : {'E1AR', 'Ef1A', 'E1BR', 'Ef1B', 'Ef1D'})
                       EXPECT_FALSE(Enabled(dialog, id)) << id;  // effect 1 is none
                     EXPECT_TRUE(Enabled(dialog, 'Ef2A'));
                     EXPECT_FALSE(Enabled(dialog, 'Ef2B'));  // constant source
                     EXPECT_TRUE(Enabled(dialog, 'Ef2D'));
                     EXPECT_FALSE(Enabled(dialog, 'AngA'));  // tracking
                     EXPECT_FALSE(Enabled(dialog, 'AnAR'));
                     EXPECT_FALSE(Enabled(dialog, 'BorA'));
                     EXPECT_FALSE(Enabled(dialog, 'Bswa'));
                   },
                   Set('Trak', 0),
                   Set('Bord', 1),
                   [](LDialogBox& dialog) {
                     EXPECT_TRUE(Enabled(dialog, 'AngA'));
                     EXPECT_TRUE(Enabled(dialog, 'AnAR'));
                     EXPECT_TRUE(Enabled(dialog, 'BorA'));
                     EXPECT_TRUE(Enabled(dialog, 'Bswa'));
                   },
                   Put('OpaA', "150"),
                   Put('SizA', "0"),
                   Put('AngA', "400"),
                   Put('BorA', "-5"),
                   Set('SizD', 4),
                   Click(900)};
  EXPECT_TRUE(RunFXBrushOptionsDialog(settings, &top));
  // A number outside its field's range is moved to the nearest limit and not refused: opacity 150
  // becomes 100, size 0 becomes 1, border -5 becomes 0. The angle is limited too and does not wrap
  // round, so 400 gives 359 and not 40.
  EXPECT_FLOAT_EQ(settings.opacityA, 100);
  EXPECT_FLOAT_EQ(settings.opacityB, 60);
  EXPECT_FLOAT_EQ(settings.sizeA, 1);
  EXPECT_FLOAT_EQ(settings.angle, 359);
  EXPECT_FLOAT_EQ(settings.borderWidth, 0);
  EXPECT_EQ(settings.fixedAngle, 1);
  EXPECT_EQ(settings.border, 1);
  EXPECT_EQ(settings.sizeSource, 3);  // "pressure"
  EXPECT_EQ(settings.spacingSource, 3);
  EXPECT_EQ(settings.featherType, 1);
  EXPECT_EQ(settings.effect2Type, 3);
  EXPECT_EQ(settings.colorA.red, 0xFF00);
  // OK leaves the engine for the caller to apply the record.
  EXPECT_NEAR(FXEngineGetOpacity(0), 37.9, 1e-5);
  EXPECT_TRUE(backend.WindowsFrontToBack().empty());
}

TEST_F(FXOptionsDialogTest, EffectTypeAndSourcePopupsEnableTheirRows) {
  FXBrushSettings settings;
  backend.steps = {Set('Ef1T', 5),  // spin; its source is tilt
                   [](LDialogBox& dialog) {
                     for (PaneIDT id : {'E1AR', 'Ef1A', 'E1BR', 'Ef1B', 'Ef1D'})
                       EXPECT_TRUE(Enabled(dialog, id)) << id;
                   },
                   Set('Ef1D', 1),
                   [](LDialogBox& dialog) {
                     // Item 1 is the constant source, which uses end A alone. End B's two panes go
                     // off while end A stays on.
                     EXPECT_TRUE(Enabled(dialog, 'Ef1A'));
                     EXPECT_FALSE(Enabled(dialog, 'Ef1B'));
                     EXPECT_FALSE(Enabled(dialog, 'E1BR'));
                   },
                   Set('Ef1T', 1),
                   [](LDialogBox& dialog) {
                     // Type item 1 is none. It turns the whole row off, the source popup included,
                     // whatever source is chosen.
                     for (PaneIDT id : {'E1AR', 'Ef1A', 'E1BR', 'Ef1B', 'Ef1D'})
                       EXPECT_FALSE(Enabled(dialog, id)) << id;
                   },
                   // The pattern source and feather type change no enabling.
                   Set('PatD', 3), Set('FeaT', 4),
                   [](LDialogBox& dialog) {
                     EXPECT_FALSE(Enabled(dialog, 'FeaB'));
                     EXPECT_TRUE(Enabled(dialog, 'PatB'));
                   },
                   Set('ColD', 6), [](LDialogBox& dialog) { EXPECT_TRUE(Enabled(dialog, 'CswB')); },
                   Set('OpaD', 2)};
  // The script's last step chooses the separator in the opacity source popup. The exception comes
  // out through the dialog's loop to this point, which also ends the dialog, so the script needs
  // no click on OK or Cancel.
  try {
    RunFXBrushOptionsDialog(settings, &top);
    ADD_FAILURE() << "the separator was taken";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), -1);
    EXPECT_EQ(std::string(e.what()), "FX Brush Settings: response source item 2, not a choice");
  }
}

TEST_F(FXOptionsDialogTest, CancelPutsTheEnginesValuesAndTipsBack) {
  FXBrushSettings settings;
  int32_t w = 0, h = 0;
  // The size of end B's tip is noted before the dialog opens. The script replaces that tip with
  // one 5 wide and 3 high, so finding the old size at the end shows that Cancel restored the tip
  // as well as the numbers.
  FXEngineGetPatternSize(&w, &h, 1);
  backend.steps = {[](LDialogBox& d) {
                     // What a try-out stroke and a pattern load leave in the engine.
                     FXBrushSettings other = OpeningSettings();
                     other.sizeA = 99;
                     other.effect1Type = 4;
                     ApplyFXBrushSettings(other);
                     GrPortPtr tip = StripedPort(Rect{0, 0, 3, 5}, 0);
                     SetFXBrushTipFromPort(1, tip, false);
                     PatternsLoaded(d);
                   },
                   Click(901)};
  EXPECT_FALSE(RunFXBrushOptionsDialog(settings, &top));
  // Even though the answer is false, the record holds the brush as it was when the dialog opened,
  // not the 99 that the script put into the engine.
  EXPECT_FLOAT_EQ(settings.sizeA, 12);
  FXBrushSettings now;
  // Reads the brush back out of the engine, which is where the script's changes were made.
  CaptureFXBrushSettings(now);
  EXPECT_FLOAT_EQ(now.sizeA, 12);
  EXPECT_EQ(now.effect1Type, 0);
  int32_t w2 = 0, h2 = 0;
  FXEngineGetPatternSize(&w2, &h2, 1);
  EXPECT_EQ(w2, w);
  EXPECT_EQ(h2, h);
}

TEST_F(FXOptionsDialogTest, OKWithChangedPatternsAsksToSaveFirst) {
  FXBrushSettings settings;
  boxes.answer = 2;  // declined: the dialog stays up
  backend.steps = {[](LDialogBox& d) { PatternsLoaded(d); }, Click(900),
                   [this](LDialogBox&) {
                     ASSERT_EQ(boxes.boxes.size(), 1u);
                     EXPECT_EQ(boxes.boxes[0].text,
                               "You must save the current FXBrush settings to a file because the "
                               "patterns have changed.  Save current FXBrush settings?");
                     EXPECT_TRUE(boxes.boxes[0].withCancel);
                   },
                   Click(901)};
  // The false answer comes from the click on 901. The OK before it led only to the question, and
  // declining that kept the dialog open.
  EXPECT_FALSE(RunFXBrushOptionsDialog(settings, &top));

  // Without changed patterns OK closes at once.
  boxes.boxes.clear();
  // That patterns have changed is known only to the dialog that was told. This is a new one, so OK
  // asks nothing although the run before it had changes.
  backend.steps = {Click(900)};
  EXPECT_TRUE(RunFXBrushOptionsDialog(settings, &top));
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(AxisLock, TheFirstMoveWithShiftPicksTheLineAndLaterPointsLandOnIt) {
  struct Case {
    const char* name;
    Point first, later;  // (v, h): moves from the anchor (0, 0), then from the adjusted first
    bool shift;
    SInt32 lock;
    Point firstLocked, laterLocked;
  };
  // A lock along a line keeps one coordinate at the anchor's: (3, 10) becomes (0, 10). On a
  // diagonal the longer move leads and the other follows: (10, 9) becomes (10, 10) by row, and the
  // later (30, 10), 20 rows on from there, becomes (30, 30). On an anti-diagonal the follower has
  // the opposite sign: (-20, 10) from (-10, 10) gives (-20, 20).
  const Case cases[] = {
      {"free", {3, 10}, {9, 2}, false, kAxisFree, {3, 10}, {9, 2}},
      {"horizontal", {3, 10}, {9, 20}, true, kAxisHorizontal, {0, 10}, {0, 20}},
      {"straight to the left", {0, -7}, {4, -20}, true, kAxisHorizontal, {0, -7}, {0, -20}},
      {"vertical", {-10, 3}, {-30, 9}, true, kAxisVertical, {-10, 0}, {-30, 0}},
      {"diagonal by row", {10, 9}, {30, 10}, true, kAxisDiagonalByRow, {10, 10}, {30, 30}},
      {"diagonal by column", {9, 10}, {12, 30}, true, kAxisDiagonalByColumn, {10, 10}, {30, 30}},
      {"anti-diagonal by row",
       {-10, 9},
       {-20, 10},
       true,
       kAxisAntiDiagonalByRow,
       {-10, 10},
       {-20, 20}},
      {"anti-diagonal by column",
       {9, -10},
       {12, -30},
       true,
       kAxisAntiDiagonalByColumn,
       {10, -10},
       {30, -30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SInt32 lock = kAxisUndecided;
    Point p = {0, 0};
    ConstrainDragPoint(p, Point{0, 0}, lock, c.shift);  // no move decides nothing with Shift
    // Without Shift the very first call settles on free, even when nothing has moved. With Shift
    // the choice waits for a move that shows a direction.
    EXPECT_EQ(lock, c.shift ? kAxisUndecided : kAxisFree);
    p = c.first;
    ConstrainDragPoint(p, Point{0, 0}, lock, c.shift);
    EXPECT_EQ(lock, c.lock);
    EXPECT_EQ(p.v, c.firstLocked.v);
    EXPECT_EQ(p.h, c.firstLocked.h);
    // The later point is measured from the first point as it was adjusted, not as it was given.
    // The expected values in the table are worked out that way.
    const Point anchor = p;
    p = c.later;
    ConstrainDragPoint(p, anchor, lock, !c.shift);  // the key no longer matters
    EXPECT_EQ(p.v, c.laterLocked.v);
    EXPECT_EQ(p.h, c.laterLocked.h);
  }
}

// The pointer passes through these port points while the button is held, one poll each.
class PadMouse : public MouseSource {
 public:
  // The object makes itself the mouse source for as long as it lives, so it must be created before
  // the tracking starts. The destructor sets the source to none and does not bring back an earlier
  // one, so two of these cannot be nested.
  explicit PadMouse(std::vector<Point> points) : mPoints(std::move(points)) {
    SetMouseSource(this);
  }
  ~PadMouse() override { SetMouseSource(nullptr); }
  bool StillDown() override { return mAt < mPoints.size(); }
  // Each call hands out the next point, and StillDown turns false once the last has been given.
  // Calls after that repeat the last point. The list must hold at least one point, since size() -
  // 1 has no meaning for an empty one.
  Point GetMouse(const LWindow*) override { return mPoints[std::min(mAt++, mPoints.size() - 1)]; }
  UInt16 GetModifiers() override { return 0; }

 private:
  std::vector<Point> mPoints;
  size_t mAt = 0;
};

// Reads the four bytes of one pixel, counted from the port's top left. With blue stored first, a
// little-endian machine gives them as 0xAARRGGBB. The memcpy avoids reading the bytes through a
// pointer of another type.
UInt32 PixelAt(const GrPortPtr& port, SInt32 h, SInt32 v) {
  StLockPxls lock(port, kLockRead, kLockWait);
  UInt32 pixel = 0;
  std::memcpy(&pixel,
              reinterpret_cast<const UInt8*>(lock.GetBaseAddr()) +
                  ptrdiff_t(v) * port->GetRowBytes() + 4 * h,
              4);
  return pixel;
}

// Dropping the alpha leaves 0xRRGGBB, the form in which the sample tables give their colours.
UInt32 RgbAt(const GrPortPtr& port, SInt32 h, SInt32 v) { return PixelAt(port, h, v) & 0xFFFFFF; }

bool SamePixels(const GrPortPtr& a, const GrPortPtr& b) {
  // The sizes are compared first, because the loops use a's width and height for both ports and
  // would read past the end of a smaller b. The pixels are compared with their alpha.
  if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight()) return false;
  for (SInt32 v = 0; v < a->GetHeight(); ++v)
    for (SInt32 h = 0; h < a->GetWidth(); ++h)
      if (PixelAt(a, h, v) != PixelAt(b, h, v)) return false;
  return true;
}

// Makes a port with pixels of its own. Assigning the GrPortPtr would only hold the same port
// again, and a stroke painted later would show in the supposed original too.
GrPortPtr CopyOf(const GrPortPtr& port) {
  GrPortPtr copy;
  GraphicPort::NewOffscreen(copy, port->Bounds(), kPixelFormatBGRA, 0, 1);
  port->CopyTo(copy, port->Bounds(), port->Bounds(), kCopyModeCopy);
  return copy;
}

// A point of a picture and its colour (0xRRGGBB) there, a few pixels inside its shape.
struct ArtSample {
  const char* what;
  SInt32 h, v;
  UInt32 rgb;
};

// The rows' signs (picture 22256) from its top left.
const ArtSample kSignSamples[] = {
    {"the pattern's tinted dot", 24, 20, 0x3366CC},
    {"the red swatch", 15, 51, 0xCC3333},
    {"the green swatch", 26, 51, 0x339944},
    {"the blue swatch", 37, 51, 0x3366CC},
    {"the darkest opacity square", 11, 87, 0x222222},
    {"the faintest opacity square", 41, 87, 0xDDDDDD},
    {"the smallest size dot", 11, 119, 0x222222},
    {"the largest size dot", 36, 119, 0x3366CC},
    {"a spaced dab", 27, 148, 0x222222},
    {"the feather's middle", 27, 185, 0x333333},
    {"the diffused dab", 18, 219, 0x222222},
    {"the spin's end", 36, 249, 0x3366CC},
};
// The pad's backdrop (picture 23207) from its top left.
const ArtSample kBackdropSamples[] = {
    {"the sky's top band", 20, 4, 0xB0D0F0}, {"the sky's fourth band", 40, 31, 0xC2DCF6},
    {"the sun", 91, 23, 0xFFD240},           {"the roof", 73, 79, 0xB83028},
    {"the house's wall", 66, 86, 0xF4ECDC},  {"the door", 73, 95, 0x553A22},
    {"a light stone", 18, 111, 0xE0E0E0},    {"a dark stone", 27, 114, 0x909090},
    {"a tree's crown", 15, 78, 0x1E5C2A},    {"the near hill", 100, 118, 0x4C9A3C},
    {"the far hill", 10, 70, 0x6AA88C},
};

// The pad's canvas as its backdrop leaves it: white round the picture, which is centred on the
// 192 x 160 pad (at 38, 18).
void ExpectBackdrop(const GrPortPtr& canvas) {
  // Points are given as (v, h). The picture is 117 x 125 and covers columns 38 to 154 and rows 18
  // to 142, so {80, 30} lies to its left, {150, 180} below it at the right, and {157, 100}
  // straight below it.
  for (const Point p : {Point{2, 2}, Point{80, 30}, Point{150, 180}, Point{157, 100}})
    EXPECT_EQ(RgbAt(canvas, p.h, p.v), 0xFFFFFFu)
        << "beside the backdrop at " << p.h << ", " << p.v;
  for (const ArtSample& s : kBackdropSamples)
    EXPECT_EQ(RgbAt(canvas, 38 + s.h, 18 + s.v), s.rgb) << s.what;
}

// A drag along row 80 of the pad from h 40 to h 150.
void DragOnPad(LDialogBox& dialog) {
  auto* pad = dynamic_cast<ScratchPad*>(dialog.FindPaneByID('SPad'));
  ASSERT_NE(pad, nullptr);
  std::vector<Point> path;
  // From 40 to 150 in steps of 5 makes 23 points, each of which is converted because the mouse
  // source answers in port coordinates and not in the pad's own.
  for (SInt16 h = 40; h <= 150; h += 5) {
    Point p{80, h};
    pad->LocalToPortPoint(p);
    path.push_back(p);
  }
  // The mouse must be in place before ClickSelf, which tracks the pointer until StillDown answers
  // false. It gets a copy of the path, so path.front() is still there for the event.
  PadMouse mouse(path);
  SMouseDownEvent event{};
  event.whereLocal = Point{80, 40};
  event.whereWindow = path.front();
  pad->ClickSelf(event);
}

TEST_F(FXOptionsDialogTest, ATryOutStrokePaintsThePadWithTheTypedValuesAndClearEmptiesIt) {
  FXBrushSettings settings;
  // The first step sets this pointer and the later ones use it. It is good only while the dialog
  // is up, so nothing after the run below may touch it.
  ScratchPad* pad = nullptr;
  GrPortPtr backdrop;
  backend.steps = {[&pad, &backdrop](LDialogBox& dialog) {
                     pad = dynamic_cast<ScratchPad*>(dialog.FindPaneByID('SPad'));
                     ASSERT_NE(pad, nullptr);
                     EXPECT_EQ(pad->GetWidth(), 192);
                     EXPECT_EQ(pad->GetHeight(), 160);
                     ExpectBackdrop(pad->Canvas());
                     EXPECT_TRUE(SamePixels(pad->Snapshot(), pad->Canvas()));
                     // A real copy, taken before the stroke, because the stroke paints into the
                     // canvas itself. Clear is later checked against it.
                     backdrop = CopyOf(pad->Canvas());
                   },
                   // Typed, not accepted: the stroke paints with them and the engine keeps them.
                   Put('OpaA', "100"), Put('SizA', "20"), Set('SizD', 1), Set('OpaD', 1),
                   [&pad, &backdrop](LDialogBox& dialog) {
                     // The pixel at 5, 5 lies outside the backdrop's picture, so it gives the
                     // plain white of the pad.
                     const UInt32 paper = PixelAt(pad->Canvas(), 5, 5);
                     DragOnPad(dialog);
                     // The stroke has passed the typed values on to the engine. Both sources were
                     // set to constant in the steps before, so end A's opacity and size hold along
                     // the whole stroke.
                     EXPECT_FLOAT_EQ(FXEngineGetOpacity(0), 100);
                     EXPECT_FLOAT_EQ(FXEngineGetSize(0), 20);
                     for (SInt32 h : {50, 95, 140})
                       EXPECT_NE(PixelAt(pad->Canvas(), h, 80), paper) << h;
                     // The stroke runs along row 80 with a size of 20, and the nearest of these
                     // rows is 60 away, so they must still show the backdrop.
                     for (SInt32 v : {5, 20, 140})
                       EXPECT_EQ(PixelAt(pad->Canvas(), 95, v), PixelAt(backdrop, 95, v))
                           << "far from the stroke, row " << v;
                     // The next stroke samples this one.
                     for (SInt32 h : {50, 95, 140})
                       EXPECT_EQ(PixelAt(pad->Snapshot(), h, 80), PixelAt(pad->Canvas(), h, 80))
                           << h;
                   },
                   Click('cler'),
                   [&pad, &backdrop](LDialogBox&) {
                     EXPECT_TRUE(SamePixels(pad->Canvas(), backdrop)) << "Clear left the stroke";
                     EXPECT_TRUE(SamePixels(pad->Snapshot(), backdrop));
                   },
                   Click(901)};
  EXPECT_FALSE(RunFXBrushOptionsDialog(settings, &top));
  // Cancel puts back what the try-out stroke left in the engine.
  EXPECT_NEAR(FXEngineGetOpacity(0), 37.9, 1e-5);
  EXPECT_FLOAT_EQ(FXEngineGetSize(0), 12);
}

// Each picture drawn at its own size 10 pixels into a port filled with magenta: the samples in
// their colours, nothing outside its frame (the hills of the backdrop reach past it), and the
// dialog shows the signs at 7, 6 beside the rows.
TEST_F(FXOptionsDialogTest, TheSignsAndTheBackdropAreDrawnInsideTheirFrames) {
  struct Art {
    SInt16 id;
    SInt16 width, height;
    const ArtSample* samples;
    size_t count;
    // The least number of pixels that must differ from the magenta. The signs leave gaps between
    // them, so a lower limit serves; the backdrop must fill its frame completely, 117 * 125 =
    // 14,625 pixels.
    size_t leastDrawn;
  };
  for (const Art& art :
       {Art{22256, 64, 298, kSignSamples, std::size(kSignSamples), 2000},
        Art{23207, 117, 125, kBackdropSamples, std::size(kBackdropSamples), 117 * 125}}) {
    SCOPED_TRACE(art.id);
    PicHandle picture = GetPicture(art.id);
    ASSERT_NE(picture, nullptr);
    Rect frame{};
    ASSERT_EQ(GetPictureFrame(picture, &frame), noErr);
    EXPECT_EQ(frame.right - frame.left, art.width);
    EXPECT_EQ(frame.bottom - frame.top, art.height);
    GrPortPtr port;
    // Leaves 10 pixels free on every side of the picture, where drawing outside the frame would
    // show: 84 x 318 for the signs.
    const Rect all{0, 0, SInt16(art.height + 20), SInt16(art.width + 20)};
    GraphicPort::NewOffscreen(port, all, kPixelFormatBGRA, 0, 1);
    ASSERT_FALSE(port.IsEmpty());
    {
      // The port is the current one only inside this block. The block ends before the pixels are
      // read, because RgbAt locks the port for itself.
      StPortChange focus(port, kLockWrite);
      const RGBColor magenta{0xFFFF, 0, 0xFFFF};
      RGBBackColor(&magenta);
      EraseRect(&all);
      const Rect at{10, 10, SInt16(10 + art.height), SInt16(10 + art.width)};
      DrawPicture(picture, &at);
      // DrawPicture returns no result, so its error has to be asked for right after it, before
      // another drawing call can replace it.
      EXPECT_EQ(QDError(), noErr) << PictErrorText();
    }
    // The picture came from a resource, so it is given back with ReleaseResource and not with
    // KillPicture, which is for pictures made in memory as in PictFileOf.
    ReleaseResource(reinterpret_cast<Handle>(picture));
    for (size_t i = 0; i < art.count; ++i)
      EXPECT_EQ(RgbAt(port, 10 + art.samples[i].h, 10 + art.samples[i].v), art.samples[i].rgb)
          << art.samples[i].what;
    size_t drawn = 0, outside = 0;
    for (SInt32 v = 0; v < all.bottom; ++v)
      for (SInt32 h = 0; h < all.right; ++h) {
        // Magenta marks what was not drawn. It is in neither table of samples, so a sample point
        // that was left out cannot pass for a drawn one.
        if (RgbAt(port, h, v) == 0xFF00FF) continue;
        const bool in = h >= 10 && h < 10 + art.width && v >= 10 && v < 10 + art.height;
        (in ? drawn : outside) += 1;
      }
    EXPECT_EQ(outside, 0u) << "pixels drawn outside the frame";
    EXPECT_GE(drawn, art.leastDrawn);
  }

  FXBrushSettings settings;
  backend.steps = {[](LDialogBox& dialog) {
                     LPicture* signs = nullptr;
                     // The picture is looked for by its type because the test knows no pane ID for
                     // it. With several pictures the last would be taken, and the check of its
                     // picture ID would tell.
                     for (LPane* pane : dialog.GetSubPanes())
                       if (auto* p = dynamic_cast<LPicture*>(pane)) signs = p;
                     ASSERT_NE(signs, nullptr) << "no picture in the dialog";
                     EXPECT_EQ(signs->GetPictureID(), 22256);
                     const Rect r = signs->GetFrameRect();
                     EXPECT_EQ(r.left, 7);
                     EXPECT_EQ(r.top, 6);
                     EXPECT_EQ(r.right - r.left, 64);
                     EXPECT_EQ(r.bottom - r.top, 298);
                   },
                   Click(901)};
  EXPECT_FALSE(RunFXBrushOptionsDialog(settings, &top));
}

TEST_F(FXOptionsDialogTest, OpeningTakesTheToolOptionsSizeFeatherAndSpacing) {
  optionSize.SetValue(60);     // direction source: the larger end, the other in proportion
  optionFeather.SetValue(35);  // constant: end A only
  FXBrushSettings settings;
  backend.steps = {[](LDialogBox& dialog) {
                     Str255 t;
                     // End B is the larger and takes the 60 from the tool options. End A keeps its
                     // proportion: 12 * 60 / 30 = 24. Feather has a constant source, so only end A
                     // takes the 35 and end B stays at 80.
                     EXPECT_EQ(Text(dialog.FindPaneByID('SizA')->GetDescriptor(t)), "24");
                     EXPECT_EQ(Text(dialog.FindPaneByID('SizB')->GetDescriptor(t)), "60");
                     EXPECT_EQ(Text(dialog.FindPaneByID('FeaA')->GetDescriptor(t)), "35");
                     EXPECT_EQ(Text(dialog.FindPaneByID('FeaB')->GetDescriptor(t)), "80");
                   },
                   Click(900)};
  EXPECT_TRUE(RunFXBrushOptionsDialog(settings, &top));
  EXPECT_FLOAT_EQ(settings.sizeB, 60);
  EXPECT_FLOAT_EQ(settings.featherA, 35);
}

TEST_F(FXOptionsDialogTest, OKWithChangedPatternsSavesAPresetNamedInTheNameDialog) {
  TempDir folder;
  FXBrushDirDbase& catalogue = GetFXBrushCatalogue();
  // The catalogue is shared by the whole process, so it is emptied and pointed at a temporary
  // folder before anything is saved, and put back to empty at the end.
  catalogue.Clear();
  catalogue.SetProgramFolder(folder.Path(""));
  catalogue.SetPlugInsFolder(folder.Path("") + "Plug-ins\\");
  SPaneInfo info;
  info.paneID = 'BRsH';
  info.width = 180;
  info.height = 120;
  BrushesView list(info);
  SetFXBrushesListSource([&list] { return &list; });
  // Answers the whole name dialog in one step, setting the name and clicking OK. If the name is
  // refused the dialog stays up, and the next step in the script meets it again.
  auto typeName = [](const std::string& name) {
    return [name](LDialogBox& dialog) {
      auto* field = dynamic_cast<LEditText*>(dialog.FindPaneByID('Name'));
      ASSERT_NE(field, nullptr);
      Str255 p;
      StdStringToPStr(name, p);
      field->SetDescriptor(p);
      dynamic_cast<LControl*>(dialog.FindPaneByID(900))->SimulateHotSpotClick(1);
    };
  };
  FXBrushSettings settings;
  // Declining the question, then cancelling the name, each keep the dialog up; then "Oil" is
  // saved; a second run refuses the taken name before taking "Oil 2".
  boxes.answer = 2;
  backend.steps = {[](LDialogBox& d) {
                     PatternsLoaded(d);
                     FXEngineSetSize(44, 0);  // what a pattern load and try-out left in the engine
                   },
                   Click(900),
                   [this](LDialogBox&) { boxes.answer = 1; },
                   Click(900),
                   Click(901),  // the name dialog
                   Click(900),
                   typeName("Oil")};
  EXPECT_TRUE(RunFXBrushOptionsDialog(settings, &top));
  const std::string saved = folder.Path("") + "Plug-ins\\FX Brushes\\Oil";
  FSSpec spec{};
  // The result is noErr only if the file is there; for an absent one the call answers that it was
  // not found. This is the check that the preset was written to disk under its name.
  ASSERT_EQ(FSMakeFSSpecFromPath(saved.c_str(), &spec), noErr);
  EXPECT_EQ(catalogue.GetCurrentFolderCount(), 1);
  FSSpec selected{};
  catalogue.GetSelectedSpec(&selected);
  // Saving also selects the new preset in the catalogue.
  EXPECT_EQ(PStrToStdString(selected.name), PStrToStdString(spec.name));
  EXPECT_FLOAT_EQ(FXEngineGetSize(0), 44) << "the preset holds the engine's brush";

  // Drops the questions recorded during the first run, so the four texts counted below belong to
  // the second run alone.
  boxes.boxes.clear();
  // A name that would be a path into another folder is asked for again, as a taken one is.
  backend.steps = {[](LDialogBox& d) { PatternsLoaded(d); },
                   Click(900),
                   typeName("..\\Oil"),
                   typeName("Oil/2"),
                   typeName("Oil"),
                   typeName("Oil 2")};
  EXPECT_TRUE(RunFXBrushOptionsDialog(settings, &top));
  const std::vector<std::string> texts = BoxTexts(boxes);
  // The four are the question about saving, one refusal each for "..\\Oil" and "Oil/2", and one
  // for the taken "Oil". "Oil 2" is accepted without a box. ASSERT, because the lines below index
  // the list.
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0],
            "You must save the current FXBrush settings to a file because the patterns have "
            "changed.  Save current FXBrush settings?");
  EXPECT_EQ(texts[1], texts[2]) << "both path names get the bad-name error";
  EXPECT_NE(texts[1], texts[3]);
  EXPECT_EQ(texts[3], "A brush with that name already exists.");
  // Only "Oil" and "Oil 2" are there, so the refused names left no entry behind.
  EXPECT_EQ(catalogue.GetCurrentFolderCount(), 2);
  catalogue.Clear();
  catalogue.SetProgramFolder("");
  catalogue.SetPlugInsFolder("");
}

TEST_F(FXOptionsDialogTest, OKWithChangedPatternsAndNoBrushesListSaysSo) {
  // Here there is a source, but it answers that no list exists.
  SetFXBrushesListSource([] { return static_cast<BrushesView*>(nullptr); });
  FXBrushSettings settings;
  boxes.answer = 1;
  backend.steps = {[](LDialogBox& d) { PatternsLoaded(d); }, Click(900)};
  // The question is accepted, and the lack of a list is reported before any name is asked for: the
  // script has no step for a name dialog. The exception leaves through the dialog's loop, as the
  // one for the separator does.
  try {
    RunFXBrushOptionsDialog(settings, &top);
    ADD_FAILURE() << "saved without a brushes list";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), -1);
    EXPECT_EQ(std::string(e.what()),
              "FX Brush Settings: no brushes list 'BRsH' to save the changed patterns in");
  }
}

}  // namespace
