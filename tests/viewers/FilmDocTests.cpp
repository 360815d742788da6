// The film document over a clip window on the headless backend: its keys with the modifier keys
// faked, its paint channel and file commands with their menu status, and the film references
// that name its canvas in streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/core/AppClasses.h"
#include "app/project/PaintUndo.h"
#include "app/project/ProjectDoc.h"
#include "base/streams/FilmRefStreamingTable.h"
#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "base/undo/UndoCommander.h"
#include "clip/PaintChannel.h"
#include "imageops/composite/CompositeRecordStream.h"
#include "platform/classlib/LApplication.h"
#include "platform/classlib/LStream.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/MacMemory.h"
#include "roto/XRegion.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/base/RecordingMessageBoxService.h"
#include "tests/clip/ClipTestSupport.h"
#include "ui/buttons/MultiModeButton.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipViewLayout.h"
#include "viewers/clip/ClipViewModes.h"
#include "viewers/clip/DuplicateCopy.h"
#include "viewers/clip/FilmDoc.h"
#include "viewers/clip/FilmRef.h"

namespace {

bool gShift = false, gControl = false, gAlt = false;
std::vector<CommandT> gFileCommands;

// What a button broadcast, to tell a click from a silent setting.
class HeardMessages : public LListener {
 public:
  void ListenToMessage(MessageT message, void* ioParam) override {
    heard.push_back({message, ioParam ? *static_cast<SInt32*>(ioParam) : -1});
  }
  std::vector<std::pair<MessageT, SInt32>> heard;
};

class FilmDocTest : public ClipTest {
 protected:
  static void SetUpTestSuite() {
    AppResourceTestSuite::SetUpTestSuite();
    URegistrar::RegisterStandardClasses();
    RegisterClipViewClasses();
  }
  static void TearDownTestSuite() { AppResourceTestSuite::TearDownTestSuite(); }
  struct AppResourceTestSuite : AppResourceTest {
    using AppResourceTest::SetUpTestSuite;
    using AppResourceTest::TearDownTestSuite;
  };

  void SetUp() override {
    ClipTest::SetUp();
    gShift = gControl = gAlt = false;
    gFileCommands.clear();
    mFilm =
        FilmDocServices{[] { return gShift; }, [] { return gControl; }, [] { return gAlt; },
                        [](const Clip&, CommandT command) { gFileCommands.push_back(command); }};
    mLent.Lend(&mFilm);
    mLent.Lend(&mClipDoc);
    mLent.Lend(&mKeys);
    mLent.Lend(&mImage);
    mRoot.LendServices(&mLent);
    mClip = MakeClip();
    mClip->SetInOutRange(ClipFrameRange{false, 2, 4});
  }
  void TearDown() override {
    for (FilmDoc* doc : mDocs) delete doc;
    mDocs.clear();
    mClip.reset();
    ClipTest::TearDown();
  }
  static std::unique_ptr<Clip> MakeClip() {
    return std::make_unique<Clip>("shot", Rect{0, 0, 48, 64}, ClipFrameRange{false, 1, 5},
                                  kPixelFormatBGRA, 1000, 24000, 1, RGBColor{0, 0, 0}, 0xFFFF,
                                  false, false, 1.0, false);
  }
  FilmDoc& Open(Clip& clip) {
    mDocs.push_back(new FilmDoc(&mRoot, ClipRef(&clip)));
    return *mDocs.back();
  }
  FilmDoc& Open() { return Open(*mClip); }
  static EventRecord Key(UInt8 character, UInt8 keyCode = 0) {
    EventRecord e{};
    e.message = character | (UInt32(keyCode) << 8);
    return e;
  }
  struct Status {
    bool enabled;
    bool marked;
  };
  static Status StatusOf(FilmDoc& doc, CommandT command) {
    Boolean enabled = true, usesMark = false;
    UInt16 mark = 0;
    Str255 name = {0};
    doc.FindCommandStatus(command, enabled, usesMark, mark, name);
    return {bool(enabled), usesMark && mark != 0};
  }

  // The films' chain: its root lends the services the application would.
  FilmDocServices mFilm;
  ClipDocServices mClipDoc;
  FilmKeyRoutes mKeys;
  FilmImageCommands mImage;
  ServiceSet mLent;
  LCommander mRoot;
  std::unique_ptr<Clip> mClip;
  std::vector<FilmDoc*> mDocs;
};

TEST_F(FilmDocTest, OpeningAClipWindowMakesAFilmWithItsCanvas) {
  ClipDoc* doc = OpenClipWindow(ClipRef(mClip.get()), &mRoot);
  auto* film = dynamic_cast<FilmDoc*>(doc);
  ASSERT_NE(film, nullptr);
  mDocs.push_back(film);
  EXPECT_EQ(film->GetFilmClass(), dynamic_cast<FilmClass*>(doc->GetView()));
  EXPECT_NE(film->GetFilmClass(), nullptr);
}

// File > Save in the clip window names what Ctrl+S saves there, greyed while nothing is unsaved.
TEST_F(FilmDocTest, SaveNamesTheClip) {
  FilmDoc& doc = Open();
  Boolean enabled = true, usesMark = false;
  UInt16 mark = 0;
  Str255 name = {0};
  doc.FindCommandStatus(cmd_FilmSave, enabled, usesMark, mark, name);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Save Clip\tCtrl+S");
}

TEST_F(FilmDocTest, KeysGoToTheRangesAndStepTheFrames) {
  FilmDoc& doc = Open();
  struct Case {
    UInt8 key;
    bool shift, control;
    SInt32 from, to;
  };
  // Loaded 1..5, in/out 2..4.
  const Case cases[] = {
      {1, false, false, 3, 1},   // Home: the loaded range's first frame
      {1, true, false, 3, 2},    // Shift+Home: the in point
      {4, false, false, 3, 5},   // End
      {4, true, false, 3, 4},    // Shift+End: the out point
      {11, false, false, 3, 2},  // Page Up steps back
      {11, false, true, 3, 4},   // with Control forward
      {12, false, false, 3, 4},  // Page Down steps forward
      {12, false, true, 3, 2},   // with Control back
      {11, false, false, 2, 4},  // Page Up on the in point wraps to the out point
      {12, false, false, 4, 2}, {'z', false, false, 3, 2},
      {'Z', true, false, 3, 2}, {'x', false, false, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.key) << " shift " << c.shift << " control "
                                    << c.control << " from " << c.from);
    doc.GetView()->ShowFrame(c.from, 0);
    gShift = c.shift;
    gControl = c.control;
    EXPECT_TRUE(doc.HandleKeyPress(Key(c.key)));
    EXPECT_EQ(mClip->GetCurrentFrame(), c.to);
  }
}

TEST_F(FilmDocTest, ModifiedKeysThatTheFilmLeavesGoToTheClipWindow) {
  FilmDoc& doc = Open();
  // Shift+X is not the film's step: the clip window's own 'x' steps (it reads no modifiers).
  doc.GetView()->ShowFrame(3, 0);
  gShift = true;
  EXPECT_TRUE(doc.HandleKeyPress(Key('x')));
  EXPECT_EQ(mClip->GetCurrentFrame(), 4);
  // Control+Home goes to the clip window, which goes to the loaded range's first frame.
  gShift = false;
  gControl = true;
  EXPECT_TRUE(doc.HandleKeyPress(Key(1)));
  EXPECT_EQ(mClip->GetCurrentFrame(), 1);
}

TEST_F(FilmDocTest, ShiftHomeOnAnEmptyInOutRangeThrowsAndStays) {
  FilmDoc& doc = Open();
  doc.GetView()->ShowFrame(3, 0);
  mClip->GetInOutRange().empty = true;
  gShift = true;
  EXPECT_EQ(ThrownCode([&] { doc.HandleKeyPress(Key(1)); }), -1);
  EXPECT_EQ(mClip->GetCurrentFrame(), 3);
}

TEST_F(FilmDocTest, PaintChannelCommandsAndKeysSetTheCanvasAndMarkTheirItem) {
  FilmDoc& doc = Open();
  FilmClass& canvas = *doc.GetFilmClass();
  struct Case {
    CommandT command;
    UInt8 key;  // the key that runs it, 0 for none
    SInt32 display;
    PaintChannel channel;
  };
  const Case cases[] = {
      {cmd_PaintRed, 0xDA, 0, kPaintRed},
      {cmd_PaintGreen, 0xDB, 0, kPaintGreen},
      {cmd_PaintBlue, 0xDC, 0, kPaintBlue},
      {cmd_PaintAlpha, 0xDD, 0, kPaintAlpha},     // shown in RGB
      {cmd_PaintAlpha, 0, 2, kPaintAlphaSingle},  // shown as one channel
      {cmd_PaintAlpha, 0, kDisplayRGBA, kPaintAlpha},
      {cmd_PaintRGBA, 0xDE, 0, kPaintRGBA},
      {cmd_PaintRGB, 0, 0, kPaintRGB},
  };
  const CommandT all[] = {cmd_PaintRGB,  cmd_PaintRed,   cmd_PaintGreen,
                          cmd_PaintBlue, cmd_PaintAlpha, cmd_PaintRGBA};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " display " << c.display);
    canvas.SetDisplayChannel(c.display, false);
    canvas.SetPaintChannel(-1);
    if (c.key != 0)
      EXPECT_TRUE(doc.HandleKeyPress(Key(c.key)));
    else
      EXPECT_TRUE(doc.ObeyCommand(c.command, nullptr));
    EXPECT_EQ(canvas.GetPaintChannel(), c.channel);
    for (CommandT other : all) {
      Status s = StatusOf(doc, other);
      EXPECT_TRUE(s.enabled) << other;
      EXPECT_EQ(s.marked, other == c.command) << other;
    }
  }
  // Control+Alt+Shift+` is RGB; without all three it is not the film's.
  canvas.SetPaintChannel(kPaintRed);
  gShift = gAlt = true;
  doc.HandleKeyPress(Key(0x60));
  EXPECT_EQ(canvas.GetPaintChannel(), kPaintRed);
  gControl = true;
  EXPECT_TRUE(doc.HandleKeyPress(Key(0x60)));
  EXPECT_EQ(canvas.GetPaintChannel(), kPaintRGB);
}

TEST_F(FilmDocTest, CutAndCopyAreOffWhileTheCanvasShowsRGBA) {
  FilmDoc& doc = Open();
  struct Case {
    SInt32 display;
    bool enabled;
  };
  for (Case c : {Case{0, true}, Case{2, true}, Case{kDisplayRGBA, false}}) {
    doc.GetFilmClass()->SetDisplayChannel(c.display, false);
    for (CommandT command : {CommandT(112), CommandT(113)})
      EXPECT_EQ(StatusOf(doc, command).enabled, c.enabled) << command << " display " << c.display;
  }
  EXPECT_FALSE(StatusOf(doc, 2031).enabled);
  EXPECT_TRUE(StatusOf(doc, cmd_FilmSaveAs).enabled);
  EXPECT_FALSE(StatusOf(doc, cmd_FilmSave).enabled) << "nothing to save";
}

TEST_F(FilmDocTest, SelectionCommandsFollowTheSelectionAndTheEraseKeyGoesToTheImageCommands) {
  std::vector<CommandT> taken;
  static std::vector<CommandT>* sTaken;
  sTaken = &taken;
  mImage = FilmImageCommands{[](FilmClass&, CommandT command) {
                               sTaken->push_back(command);
                               return command == cmd_EraseSelectionKey;
                             },
                             nullptr, nullptr};
  FilmDoc& doc = Open();
  FilmClass& canvas = *doc.GetFilmClass();
  auto outline = [&] { return canvas.GetSelection().GetOutlineRect(); };

  // Without a selection: Clear and Select All stay on, the others off; Backspace erases nothing.
  for (CommandT command : {CommandT(cmd_FilmClear), CommandT(cmd_SelectAll)})
    EXPECT_TRUE(StatusOf(doc, command).enabled) << command;
  for (CommandT command :
       {CommandT(cmd_SelectNone), CommandT(cmd_HideSelection), CommandT(cmd_InvertSelection)})
    EXPECT_FALSE(StatusOf(doc, command).enabled) << command;
  EXPECT_TRUE(doc.HandleKeyPress(Key(8)));
  EXPECT_TRUE(taken.empty());

  // Select All is offered to the image commands first (the rotospline tool's), then selects the
  // whole frame.
  EXPECT_TRUE(doc.ObeyCommand(cmd_SelectAll, nullptr));
  EXPECT_EQ(taken, std::vector<CommandT>{cmd_SelectAll});
  const Rect whole = outline();
  EXPECT_EQ(whole.left, 0);
  EXPECT_EQ(whole.top, 0);
  EXPECT_EQ(whole.right, 64);
  EXPECT_EQ(whole.bottom, 48);
  for (CommandT command :
       {CommandT(cmd_SelectNone), CommandT(cmd_HideSelection), CommandT(cmd_InvertSelection)})
    EXPECT_TRUE(StatusOf(doc, command).enabled) << command;

  // Invert: a rectangle's outside becomes the selection, and back.
  canvas.SelectRect(Rect{8, 10, 20, 30});
  EXPECT_TRUE(doc.ObeyCommand(cmd_InvertSelection, nullptr));
  EXPECT_FALSE(canvas.PointInSelection(15, 12)) << "inside the rectangle";
  EXPECT_TRUE(canvas.PointInSelection(2, 2));
  EXPECT_TRUE(canvas.PointInSelection(63, 47));
  EXPECT_TRUE(doc.ObeyCommand(cmd_InvertSelection, nullptr));
  EXPECT_TRUE(canvas.PointInSelection(15, 12));
  EXPECT_FALSE(canvas.PointInSelection(2, 2));

  // Hide Selection names what the next choice does; hidden, the selection still acts.
  Boolean enabled = false, usesMark = false;
  UInt16 mark = 0;
  Str255 name = {0};
  doc.FindCommandStatus(cmd_HideSelection, enabled, usesMark, mark, name);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]),
            "Hide Selection\tCtrl+H");
  EXPECT_TRUE(doc.ObeyCommand(cmd_HideSelection, nullptr));
  EXPECT_TRUE(canvas.IsSelectionHidden());
  doc.FindCommandStatus(cmd_HideSelection, enabled, usesMark, mark, name);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]),
            "Show Selection\tCtrl+H");
  EXPECT_TRUE(canvas.HasSelection());

  // With a selection, Backspace is the erase command.
  taken.clear();
  EXPECT_TRUE(doc.HandleKeyPress(Key(8)));
  EXPECT_EQ(taken, std::vector<CommandT>{cmd_EraseSelectionKey});
  mImage = FilmImageCommands{};
}

// Select None on a floating selection that was moved drops it and leaves no selection: Select
// All on, the selection's commands off.
TEST_F(FilmDocTest, SelectNoneDropsAMovedFloatingSelectionAndLeavesNone) {
  FilmDoc& doc = Open();
  FilmClass& canvas = *doc.GetFilmClass();
  canvas.SelectRect(Rect{8, 10, 20, 30});
  canvas.NudgeFloatingSelection(3, 2, false);
  ASSERT_TRUE(canvas.GetSelection().IsFloating());
  EXPECT_TRUE(doc.ObeyCommand(cmd_SelectNone, nullptr));
  EXPECT_FALSE(canvas.HasSelection());
  EXPECT_TRUE(StatusOf(doc, cmd_SelectAll).enabled);
  for (CommandT command :
       {CommandT(cmd_SelectNone), CommandT(cmd_HideSelection), CommandT(cmd_InvertSelection)})
    EXPECT_FALSE(StatusOf(doc, command).enabled) << command;
}

TEST_F(FilmDocTest, SpaceAndTheInOutKeysGoToThePlayerWithoutControl) {
  static std::vector<int> sPlays, sInOut;
  sPlays.clear();
  sInOut.clear();
  mKeys.playbackKey = [](bool shift) {
    sPlays.push_back(shift ? 1 : 0);
    return true;
  };
  mKeys.inOutKey = [](UInt8 character) {
    sInOut.push_back(character);
    return true;
  };
  FilmDoc& doc = Open();
  EXPECT_TRUE(doc.HandleKeyPress(Key(' ')));
  gShift = true;
  EXPECT_TRUE(doc.HandleKeyPress(Key(' ')));
  EXPECT_TRUE(doc.HandleKeyPress(Key('-')));
  EXPECT_TRUE(doc.HandleKeyPress(Key('=')));
  gShift = false;
  gControl = true;
  doc.HandleKeyPress(Key(' '));
  doc.HandleKeyPress(Key('-'));
  EXPECT_EQ(sPlays, (std::vector<int>{0, 1}));
  EXPECT_EQ(sInOut, (std::vector<int>{'-', '='}));
  // Without a player the keys are used all the same.
  mKeys = FilmKeyRoutes{};
  gControl = false;
  EXPECT_TRUE(doc.HandleKeyPress(Key(' ')));
  EXPECT_TRUE(doc.HandleKeyPress(Key('-')));
  EXPECT_EQ(sPlays.size(), 2u);
}

// The digits go to the tool's handler, which answers whether it used them; with Ctrl they are
// neither used nor handed on.
TEST_F(FilmDocTest, DigitsGoToTheToolsHandlerButNotWithControl) {
  static std::vector<int> sDigits;
  static bool sUsed = true;
  sDigits.clear();
  FilmDocServices services{[] { return gShift; }, [] { return gControl; }, [] { return gAlt; },
                           nullptr,
                           [](const LCommander&, UInt8 digit) {
                             sDigits.push_back(digit);
                             return sUsed;
                           }};
  mFilm = services;
  FilmDoc& doc = Open();
  EXPECT_TRUE(doc.HandleKeyPress(Key('5')));
  EXPECT_TRUE(doc.HandleKeyPress(Key('0')));
  sUsed = false;
  EXPECT_FALSE(doc.HandleKeyPress(Key('3')));
  sUsed = true;
  gControl = true;
  EXPECT_FALSE(doc.HandleKeyPress(Key('7')));
  EXPECT_EQ(sDigits, (std::vector<int>{'5', '0', '3'}));
}

TEST_F(FilmDocTest, FileCommandsGoToTheClipsItem) {
  FilmDoc& doc = Open();
  for (CommandT command : {cmd_FilmSave, cmd_FilmSaveAs, cmd_FilmSaveCopyAs, cmd_FilmRevert})
    EXPECT_TRUE(doc.ObeyCommand(command, nullptr));
  EXPECT_EQ(gFileCommands, (std::vector<CommandT>{cmd_FilmSave, cmd_FilmSaveAs, cmd_FilmSaveCopyAs,
                                                  cmd_FilmRevert}));
  // Accepted and nothing done.
  for (CommandT command : {CommandT(109), CommandT('BGop')})
    EXPECT_TRUE(doc.ObeyCommand(command, nullptr));
}

TEST_F(FilmDocTest, PixelsChangedUnderTheCanvasAreRedrawn) {
  FilmDoc& doc = Open();
  ClipView& view = *doc.GetView();
  view.ShowFrame(3, 0);
  ClipViewUpdateLock lock(&view);
  ClipChangedArea other{0, 0, 8, 8, 4, 5};
  mClip->BroadcastMessage(msg_ClipFramesChanged, &other);
  EXPECT_FALSE(view.IsUpdatePending()) << "another frame changed";
  ClipChangedArea here{10, 20, 30, 40, 3, 3};
  mClip->BroadcastMessage(msg_ClipFramesChanged, &here);
  EXPECT_TRUE(view.IsUpdatePending());
  const LongRect& damage = view.GetPendingDamage();
  EXPECT_EQ(damage.left, 10);
  EXPECT_EQ(damage.top, 20);
  EXPECT_EQ(damage.right, 30);
  EXPECT_EQ(damage.bottom, 40);
}

TEST_F(FilmDocTest, DuplicateCopiesFramesInOrderBetweenFilms) {
  std::unique_ptr<Clip> other = MakeClip();
  auto fill = [](Clip& clip, SInt32 frame, UInt8 red) {
    GrPortPtr port = clip.GetFrame(frame);
    StLockPxls lock(port, kLockWrite, kLockWait);
    auto* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (SInt32 v = 0; v < port->GetHeight(); ++v)
      for (SInt32 h = 0; h < port->GetWidth(); ++h) {
        UInt8* p = base + ptrdiff_t(v) * port->GetRowBytes() + h * 4;
        p[0] = 10, p[1] = 20, p[2] = red, p[3] = 255;
      }
  };
  auto redAt = [](Clip& clip, SInt32 frame) {
    GrPortPtr port = clip.GetFrame(frame);
    StLockPxls lock(port, kLockRead, kLockWait);
    return reinterpret_cast<const UInt8*>(lock.GetBaseAddr())[2];
  };
  for (SInt32 f = 1; f <= 5; ++f) {
    fill(*mClip, f, UInt8(f * 10));
    fill(*other, f, 0);
  }
  // Frames 2..4 of one film into 1..3 of the other: red to red.
  EXPECT_EQ(DuplicateFrames(*mClip, 2, *other, 1, 2, kDuplicateRed, kDuplicateRed), 3);
  for (SInt32 f = 1; f <= 5; ++f)
    EXPECT_EQ(redAt(*other, f), f <= 3 ? (f + 1) * 10 : 0) << "frame " << f;
  // Within one film, overlapping: 1..3 into 2..4 reads frame 2 after writing it.
  EXPECT_EQ(DuplicateFrames(*mClip, 1, *mClip, 2, 2, kDuplicateRed, kDuplicateRed), 3);
  for (SInt32 f = 1; f <= 5; ++f) EXPECT_EQ(redAt(*mClip, f), f <= 4 ? 10 : 50) << "frame " << f;
}

TEST_F(FilmDocTest, AStrokeIsUndoneAndRedoneByTheFilmsUndoCommand) {
  // A film under a project document, whose undo stack takes what the film posts.
  mProject.reset();
  LDocApplication app;
  auto* project = new ProjectDoc(&app, "film.cpj");
  Clip* clip = MakeClip().release();
  ASSERT_TRUE(project->GetProject()->AddClip(ClipRef(clip)));
  auto* film = new FilmDoc(project, ClipRef(clip));
  LCommander::SwitchTarget(film);
  GrPortPtr frame = clip->GetFrame(2);
  PaintPattern(frame, 1);
  film->GetView()->ShowFrame(2, 0);
  const std::vector<UInt8> before = PortBytes(frame);

  // The stroke as the brush makes it: tiles saved before the dab, the dab, the end.
  auto* stroke = new NewUndoPaintAction(clip, 2);
  const Rect dab{5, 5, 20, 40};
  stroke->BackupRect(frame, dab);
  GrPortPtr paint = NewPort(35, 15);
  PaintPattern(paint, 7);
  paint->CopyTo(frame, paint->Bounds(), dab, kCopyModeCopy);
  stroke->FinishStroke();
  EXPECT_EQ(PostUndoAction(stroke), project);
  const std::vector<UInt8> painted = PortBytes(frame);
  ASSERT_NE(painted, before);

  EXPECT_TRUE(film->ObeyCommand(cmd_Undo, nullptr));
  EXPECT_EQ(PortBytes(clip->GetFrame(2)), before) << "Undo";
  EXPECT_TRUE(film->ObeyCommand(cmd_Undo, nullptr));
  EXPECT_EQ(PortBytes(clip->GetFrame(2)), painted) << "Undo again redoes";
  delete film;
  delete project;
}

// --- Film references.

// A model object holding film references, as the composite settings do.
class RefHolder : public StreamableObject {
 public:
  explicit RefHolder(UInt32 refVersion = FilmRef::kVersion) : version(refVersion) {}
  OSType GetStreamTag() const override { return 'tHFR'; }
  void Write(LStream& s, StreamWriter& w) const override {
    s.WriteUInt32(version);
    WriteData(s, w);
  }
  void WriteData(LStream& s, StreamWriter& w) const override {
    for (const FilmRef& ref : refs) ref.WriteData(s, w);
  }
  void ReadData(LStream& s, UInt32 v, StreamReader& r) override {
    for (FilmRef& ref : refs) ref.ReadData(s, v, r);
  }
  UInt32 version;
  FilmRef refs[3];
};

bool SameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

std::vector<uint8_t> HandleBytes(Handle h) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
  return std::vector<uint8_t>(p, p + GetHandleSize(h));
}

std::vector<uint8_t> BE(std::initializer_list<UInt32> words) {
  std::vector<uint8_t> out;
  for (UInt32 w : words)
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(w >> shift));
  return out;
}

class FilmRefTest : public FilmDocTest {
 protected:
  void SetUp() override {
    FilmDocTest::SetUp();
    ClearStreamClassRegistry();
    RegisterAppClasses();
  }
  static Handle WriteBlock(const RefHolder& holder) {
    MemoryWriter writer(NewHandle(0), 1);
    writer.WriteObject(holder);
    return writer.DetachDataHandle();
  }
};

TEST_F(FilmRefTest, TwoReferencesToOneFilmWriteOneTableEntry) {
  FilmClass& film = *Open().GetFilmClass();
  RefHolder holder;
  holder.refs[0].SetFilm(&film);
  holder.refs[2].SetFilm(&film);
  EXPECT_TRUE(SameRect(holder.refs[0].GetClipBounds(), Rect{0, 0, 48, 64}));
  Handle block = WriteBlock(holder);

  // The holder's frame: version 3, then per reference its index and the clip's bounds.
  std::vector<uint8_t> expected = BE({0x48, 'ohbg', 0, 'tHFR', 0x30, 'ohen', 'begn', 3, 0, 0,
                                      0x00300040, 0xFFFFFFFF, 0, 0, 0, 0, 0x00300040, 'endo'});
  // The table section: one 'frSt' frame with the film's token.
  const std::vector<uint8_t> table =
      BE({1, 'filR', 'ohbg', 0, 'frSt', 0x14, 'ohen', 'begn', 1, 1, film.GetFilmToken(), 'endo'});
  expected.insert(expected.end(), table.begin(), table.end());
  EXPECT_EQ(HandleBytes(block), expected);

  RefHolder back;
  MemoryReader reader(block, 1);
  reader.ReadObject(back);
  EXPECT_EQ(back.refs[0].GetFilm(), &film);
  EXPECT_EQ(back.refs[1].GetFilm(), nullptr);
  EXPECT_EQ(back.refs[2].GetFilm(), &film);
  EXPECT_TRUE(SameRect(back.refs[2].GetClipBounds(), Rect{0, 0, 48, 64}));
}

TEST_F(FilmRefTest, AClosedFilmEmptiesItsReferencesAndItsTokenFindsNothing) {
  FilmDoc* doc = &Open();
  RefHolder holder;
  holder.refs[0].SetFilm(doc->GetFilmClass());
  Handle block = WriteBlock(holder);
  mDocs.clear();
  delete doc;
  EXPECT_EQ(holder.refs[0].GetFilm(), nullptr) << "the canvas told the reference it went";

  // A block written while the film was open (or by an earlier run) reads as empty.
  RefHolder back;
  MemoryReader reader(block, 1);
  reader.ReadObject(back);
  EXPECT_EQ(back.refs[0].GetFilm(), nullptr);
  // And the empty reference writes index -1 and makes no table.
  MemoryWriter writer(NewHandle(0), 1);
  writer.WriteObject(holder);
  EXPECT_EQ(writer.FindTable(FilmRefStreamingTable::kTableKey), nullptr);
}

// The Composite command's remembered settings come back with the films they chose while those
// are open; a film closed since comes back as none, and the record falls back as its stream does.
TEST_F(FilmRefTest, TheRememberedCompositeSettingsLetAClosedFilmGo) {
  imageops::RememberedCompositeSettings kept;
  imageops::CompositeRecord record;
  record.opacityPercent = 61;
  FilmClass* matte = nullptr;
  FilmClass* comp = nullptr;
  EXPECT_FALSE(kept.Recall(record, matte, comp));
  EXPECT_EQ(record.opacityPercent, 61);

  FilmDoc* matteDoc = &Open();
  FilmClass& against = *Open().GetFilmClass();
  record.matteSource = imageops::CompositeRecordStream::kMatteFromFilm;
  record.matteOn = true;
  record.compKind = imageops::kCompAgainstClip;
  record.mode = imageops::kCompositeScreen;
  record.compColor = {1, 2, 3};
  record.keyTolerance = 9;
  kept.Keep(record, matteDoc->GetFilmClass(), &against);

  imageops::CompositeRecord back;
  back.backColor = {4, 5, 6};  // the application's, never kept
  ASSERT_TRUE(kept.Recall(back, matte, comp));
  EXPECT_EQ(matte, matteDoc->GetFilmClass());
  EXPECT_EQ(comp, &against);
  EXPECT_EQ(back.opacityPercent, 61);
  EXPECT_EQ(back.mode, imageops::kCompositeScreen);
  EXPECT_EQ(back.matteSource, imageops::CompositeRecordStream::kMatteFromFilm);
  EXPECT_TRUE(back.matteOn);
  EXPECT_EQ(back.compKind, imageops::kCompAgainstClip);
  EXPECT_EQ(back.compColor.blue, 3);
  EXPECT_EQ(back.keyTolerance, 9);
  EXPECT_EQ(back.backColor.red, 4);

  mDocs.erase(std::find(mDocs.begin(), mDocs.end(), matteDoc));
  delete matteDoc;
  ASSERT_TRUE(kept.Recall(back, matte, comp));
  EXPECT_EQ(matte, nullptr);
  EXPECT_EQ(comp, &against);
  EXPECT_EQ(back.matteSource, imageops::CompositeRecordStream::kMatteFilmMissing);
  EXPECT_FALSE(back.matteOn);
}

TEST_F(FilmRefTest, OlderVersionsStoredTheIndexPlusTwoAndNoBounds) {
  FilmClass& film = *Open().GetFilmClass();
  // A version 1 holder: each reference is its index plus 2 alone.
  struct V1 : RefHolder {
    V1() : RefHolder(1) {}
    FilmToken token = 0;
    void WriteData(LStream& s, StreamWriter& w) const override {
      s.WriteInt32(FilmRefStreamingTable::IndexForWriting(w, token) + 2);  // 2: entry 0
      s.WriteInt32(1);                                                     // -1: empty
      s.WriteInt32(7);                                                     // outside the table
    }
  } v1;
  v1.token = film.GetFilmToken();
  Handle block = WriteBlock(v1);
  RefHolder back;
  back.refs[0].SetFilm(&film);
  back.refs[0].SetFilm(nullptr);  // keeps the bounds it took
  MemoryReader reader(block, 1);
  reader.ReadObject(back);
  EXPECT_EQ(back.refs[0].GetFilm(), &film);
  EXPECT_TRUE(SameRect(back.refs[0].GetClipBounds(), Rect{0, 0, 48, 64}));
  EXPECT_EQ(back.refs[1].GetFilm(), nullptr);
  EXPECT_EQ(back.refs[2].GetFilm(), nullptr);
  EXPECT_TRUE(SameRect(back.refs[2].GetClipBounds(), Rect{0, 0, 0, 0}));
}

TEST_F(FilmRefTest, TableCountBeyondTheBytesIsRefused) {
  std::vector<uint8_t> bytes =
      BE({0x24,   'ohbg', 0,      'tHFR', 0x0C,   'ohen', 'begn', 3,  'endo', 1,     'filR',
          'ohbg', 0,      'frSt', 0x14,   'ohen', 'begn', 1,      70, 5,      'endo'});
  Handle block = NewHandle(SInt32(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(*block));
  try {
    MemoryReader reader(block, 1);
    ADD_FAILURE() << "a table of 70 films in 8 bytes was read";
  } catch (const LException& e) {
    EXPECT_NE(std::string(e.what()).find("film table: 70 films in 8 bytes"), std::string::npos)
        << e.what();
    DisposeHandle(block);  // a refused block stays the caller's
  }
}

TEST_F(FilmDocTest, TheStripsModeButtonsSitAfterTheFramePaneAndStartOnRGBAndFrames) {
  FilmDoc& doc = Open();
  AWindow& window = *doc.GetWindow();
  SInt16 left = window.FindPaneByID(1006)->GetFrameRect().right;
  for (PaneIDT id : {kViewModeButton, kPaintChannelButton, kFieldButton}) {
    MultiModeButton* button = doc.FindModeButton(id);
    ASSERT_NE(button, nullptr) << id;
    const Rect r = button->GetFrameRect();
    EXPECT_GE(r.left, left) << "one after the other, no overlap";
    EXPECT_EQ(r.bottom, window.GetHeight());
    EXPECT_EQ(r.bottom - r.top, 16);
    EXPECT_LE(r.right, window.GetWidth() - 16) << "clear of the size box at the narrowest";
    EXPECT_EQ(button->GetMode(), 0);
    EXPECT_TRUE(button->IsEnabled());
    left = r.right;
  }
  const Rect onion = window.FindPaneByID(kOnionSkinToggle)->GetFrameRect();
  EXPECT_GE(onion.left, left);
  EXPECT_LE(onion.right, window.GetWidth() - 16);
  EXPECT_EQ(doc.FindModeButton(kViewModeButton)->GetLabel(4), "Mat");
  EXPECT_EQ(doc.FindModeButton(kFieldButton)->GetMaxValue(), 2);
}

TEST_F(FilmDocTest, TheViewModeButtonCyclesTheDisplayAndTheMenusSetItSilently) {
  FilmDoc& doc = Open();
  ClipView& view = *doc.GetView();
  MultiModeButton& button = *doc.FindModeButton(kViewModeButton);
  // Clicks go through modes 0 to 5 (the backdrop, mode 6, only from the program); the channel's
  // menu item is marked.
  const struct {
    SInt32 channel;
    CommandT command;
  } steps[] = {{kDisplayRed, 25001},   {kDisplayGreen, 25002},        {kDisplayBlue, 25003},
               {kDisplayMatte, 25004}, {kDisplayMatteOverlay, 13115}, {kDisplayRGB, 25000}};
  for (const auto& step : steps) {
    button.SimulateHotSpotClick(1);
    EXPECT_EQ(view.GetDisplayChannel(), step.channel) << "mode " << button.GetMode();
    EXPECT_TRUE(StatusOf(doc, step.command).marked) << step.command;
  }
  HeardMessages heard;
  button.AddListener(&heard);
  for (auto [command, mode] : {std::pair{25003, 3}, {25004, 4}, {25005, 6}, {25000, 0}}) {
    EXPECT_TRUE(doc.ObeyCommand(command, nullptr));
    EXPECT_EQ(button.GetMode(), mode) << command;
  }
  EXPECT_TRUE(heard.heard.empty()) << "set from the menu without a broadcast";
  // Set by the program to the backdrop, a click goes back to RGB.
  doc.ObeyCommand(25005, nullptr);
  button.SimulateHotSpotClick(1);
  EXPECT_EQ(view.GetDisplayChannel(), kDisplayRGB);
  ASSERT_EQ(heard.heard.size(), 1u);
  EXPECT_EQ(heard.heard[0], (std::pair<MessageT, SInt32>{'VewB', 0}));
}

TEST_F(FilmDocTest, ThePaintChannelButtonAndThePaintCommandsKeepEachOtherAndTheAlphaInStep) {
  FilmDoc& doc = Open();
  FilmClass& canvas = *doc.GetFilmClass();
  MultiModeButton& paint = *doc.FindModeButton(kPaintChannelButton);
  MultiModeButton& display = *doc.FindModeButton(kViewModeButton);
  const PaintChannel clicked[] = {kPaintRed,   kPaintGreen, kPaintBlue,
                                  kPaintAlpha, kPaintRGBA,  kPaintRGB};
  for (PaintChannel channel : clicked) {
    paint.SimulateHotSpotClick(1);
    EXPECT_EQ(canvas.GetPaintChannel(), channel) << "mode " << paint.GetMode();
  }
  // The menu's commands move the button.
  for (auto [command, mode] :
       {std::pair{cmd_PaintBlue, 3}, {cmd_PaintRGBA, 5}, {cmd_PaintAlpha, 4}, {cmd_PaintRGB, 0}}) {
    doc.ObeyCommand(command, nullptr);
    EXPECT_EQ(paint.GetMode(), mode) << command;
  }
  // Alpha chosen under red is the second alpha; RGB chosen on the view button turns it into the
  // first, and the paint button follows.
  display.SimulateHotSpotClick(1);
  ASSERT_EQ(canvas.GetDisplayChannel(), kDisplayRed);
  doc.ObeyCommand(cmd_PaintAlpha, nullptr);
  EXPECT_EQ(canvas.GetPaintChannel(), kPaintAlphaSingle);
  EXPECT_EQ(paint.GetMode(), 6);
  for (int i = 0; i < 5; ++i) display.SimulateHotSpotClick(1);
  ASSERT_EQ(canvas.GetDisplayChannel(), kDisplayRGB);
  EXPECT_EQ(canvas.GetPaintChannel(), kPaintAlpha);
  EXPECT_EQ(paint.GetMode(), 4);
  // And back under one channel: the first alpha becomes the second.
  display.SimulateHotSpotClick(1);
  EXPECT_EQ(canvas.GetPaintChannel(), kPaintAlphaSingle);
}

TEST_F(FilmDocTest, TheFieldButtonShowsTheDominantFieldAndFollowsTheFieldKey) {
  struct Case {
    SInt32 dominance, firstClickField;
  } cases[] = {{kDominanceNone, kFieldFirst},
               {kDominanceUpper, kFieldFirst},
               {kDominanceLower, kFieldSecond}};
  for (const Case& c : cases) {
    auto clip = MakeClip();
    clip->SetFieldDominance(c.dominance);
    FilmDoc& doc = Open(*clip);
    ClipView& view = *doc.GetView();
    MultiModeButton& button = *doc.FindModeButton(kFieldButton);
    button.SimulateHotSpotClick(1);
    EXPECT_EQ(button.GetMode(), 1);
    EXPECT_EQ(view.GetFieldMode(), c.firstClickField) << c.dominance;
    button.SimulateHotSpotClick(1);
    EXPECT_EQ(view.GetFieldMode(), kFieldFrames) << "two modes cycle: frames and the first field";
    // The field key and stepping through the fields move the button without a broadcast.
    HeardMessages heard;
    button.AddListener(&heard);
    doc.HandleKeyPress(Key('\\'));
    EXPECT_EQ(button.GetMode(), FieldIndicatorValue(kFieldFirst, c.dominance));
    view.StepFrame(false, false);
    EXPECT_EQ(button.GetMode(), FieldIndicatorValue(kFieldSecond, c.dominance));
    EXPECT_TRUE(heard.heard.empty());
    button.RemoveListener(&heard);
    mDocs.pop_back();
    delete &doc;
  }
}

TEST_F(FilmDocTest, AClipOfAnotherDepthKeepsRGBAndFramesAndIsWarnedOfFields) {
  auto grey =
      std::make_unique<Clip>("grey", Rect{0, 0, 48, 64}, ClipFrameRange{false, 1, 5}, 40, 1000,
                             24000, 1, RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
  FilmDoc& doc = Open(*grey);
  FilmClass& canvas = *doc.GetFilmClass();
  for (PaneIDT id : {kViewModeButton, kPaintChannelButton, kFieldButton, kOnionSkinToggle})
    EXPECT_FALSE(doc.GetWindow()->FindPaneByID(id)->IsEnabled()) << id;
  RecordingMessageBoxService boxes;
  SetMessageBoxService(&boxes);
  MultiModeButton& field = *doc.FindModeButton(kFieldButton);
  HeardMessages heard;
  field.AddListener(&heard);
  field.SetValue(1);  // as a click would, past the greyed face
  EXPECT_EQ(field.GetMode(), 0) << "set back";
  EXPECT_EQ(canvas.GetFieldMode(), kFieldFrames);
  ASSERT_EQ(heard.heard.size(), 2u) << "the change and the reset, each handled once";
  ASSERT_EQ(boxes.alerts.size(), 1u);
  EXPECT_EQ(boxes.alerts[0].id, 128);
  EXPECT_EQ(boxes.alerts[0].params[0],
            "Fields don't work on an image that isn't millions of colors.");
  EXPECT_TRUE(boxes.alerts[0].windowsDisabled);

  // The view and paint buttons put RGB back.
  MultiModeButton& view = *doc.FindModeButton(kViewModeButton);
  view.SetValue(1);
  EXPECT_EQ(canvas.GetDisplayChannel(), kDisplayRGB);
  EXPECT_EQ(view.GetMode(), 0);
  canvas.SetPaintChannel(kPaintRed);
  MultiModeButton& paint = *doc.FindModeButton(kPaintChannelButton);
  paint.SetValue(2);
  EXPECT_EQ(canvas.GetPaintChannel(), kPaintRGB);
  EXPECT_EQ(paint.GetMode(), 0);
  EXPECT_EQ(boxes.alerts.size(), 1u);
  SetMessageBoxService(nullptr);
  field.RemoveListener(&heard);
}

// The frame-time dialog's Preview button ('AniS'), heard through the document's button listener,
// stops playback before its frame order plays; another window's message does not.
TEST_F(FilmDocTest, TheFrameTimePreviewButtonStopsPlayback) {
  struct Viewers : ClipViewerServices {
    int stops = 0;
    bool FrontmostViewShows(const Clip&) override { return false; }
    void StopPlayback() override { ++stops; }
    bool HasOpenWindow(const Clip&) override { return false; }
    void* FindOpenDocument(const Clip&) override { return nullptr; }
  } viewers;
  mLent.Lend<ClipViewerServices>(&viewers);
  FilmDoc& doc = Open();
  SPaneInfo info;
  info.width = info.height = 10;
  LControl preview(info, msg_FrameTimePreview, 0, 0, 10), other(info, 'Othr', 0, 0, 10);
  preview.AddListener(&doc.GetButtonListener());
  other.AddListener(&doc.GetButtonListener());
  preview.SetValue(1);  // as its click broadcasts
  EXPECT_EQ(viewers.stops, 1);
  other.SetValue(1);
  EXPECT_EQ(viewers.stops, 1);
  mLent.Lend<ClipViewerServices>(nullptr);
}

TEST_F(FilmDocTest, TheOnionSkinToggleAndItsCommandSwitchTheCanvasOnceEach) {
  FilmDoc& doc = Open();
  FilmClass& canvas = *doc.GetFilmClass();
  auto* toggle = dynamic_cast<LControl*>(doc.GetWindow()->FindPaneByID(kOnionSkinToggle));
  ASSERT_NE(toggle, nullptr);
  EXPECT_FALSE(canvas.IsOnionSkinShown());
  toggle->SetValue(1);  // as its click does
  EXPECT_TRUE(canvas.IsOnionSkinShown());
  EXPECT_TRUE(StatusOf(doc, cmd_OnionSkin).marked);
  HeardMessages heard;
  toggle->AddListener(&heard);
  EXPECT_TRUE(doc.ObeyCommand(cmd_OnionSkin, nullptr));
  EXPECT_FALSE(canvas.IsOnionSkinShown());
  EXPECT_EQ(toggle->GetValue(), 0);
  doc.ObeyCommand(cmd_OnionSkin, nullptr);
  EXPECT_TRUE(canvas.IsOnionSkinShown());
  EXPECT_EQ(toggle->GetValue(), 1);
  EXPECT_TRUE(heard.heard.empty()) << "the command sets the toggle without a broadcast";
  toggle->RemoveListener(&heard);
}

// O and o with any modifier: the toggle follows without a broadcast, and the menus are asked
// again, so that the Edit menu's mark follows too.
TEST_F(FilmDocTest, TheOKeySwitchesOnionSkinAsItsMenuItemDoes) {
  FilmDoc& doc = Open();
  FilmClass& canvas = *doc.GetFilmClass();
  auto* toggle = dynamic_cast<LControl*>(doc.GetWindow()->FindPaneByID(kOnionSkinToggle));
  ASSERT_NE(toggle, nullptr);
  HeardMessages heard;
  toggle->AddListener(&heard);
  bool on = false;
  for (UInt8 key : {'O', 'o', 'o', 'O'}) {
    gShift = key == 'O';
    LCommander::SetUpdateCommandStatus(false);
    EXPECT_TRUE(doc.HandleKeyPress(Key(key)));
    on = !on;
    EXPECT_EQ(canvas.IsOnionSkinShown(), on) << key;
    EXPECT_EQ(toggle->GetValue(), on ? 1 : 0) << key;
    const Status status = StatusOf(doc, cmd_OnionSkin);
    EXPECT_TRUE(status.enabled);
    EXPECT_EQ(status.marked, on) << key;
    EXPECT_TRUE(LCommander::GetUpdateCommandStatus()) << key;
  }
  EXPECT_TRUE(heard.heard.empty());
  toggle->RemoveListener(&heard);
  // A grey clip's toggle is greyed, but the item and the key still switch it (only 32-bit frames
  // show the onion).
  auto grey =
      std::make_unique<Clip>("grey", Rect{0, 0, 48, 64}, ClipFrameRange{false, 1, 5}, 40, 1000,
                             24000, 1, RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
  FilmDoc& greyDoc = Open(*grey);
  EXPECT_TRUE(StatusOf(greyDoc, cmd_OnionSkin).enabled);
  EXPECT_TRUE(greyDoc.HandleKeyPress(Key('o')));
  EXPECT_TRUE(greyDoc.GetFilmClass()->IsOnionSkinShown());
  mDocs.pop_back();
  delete &greyDoc;
}

// Alt+O, Alt+S, the arrows and Backspace go to what the layers above make of them: the super
// clone's overlay and offset, the rotosplines' file and points, before the pixel selection.
TEST_F(FilmDocTest, TheCloneAndRotosplineKeysComeBeforeTheSelection) {
  static std::vector<std::string> sLog;
  static bool sCloneTool = false, sCurvesTake = false;
  sLog.clear();
  FilmDocServices services{[] { return gShift; }, [] { return gControl; }, [] { return gAlt; }};
  services.toggleCloneOverlay = [](FilmClass&) {
    sLog.push_back("overlay");
    return true;
  };
  services.savePaths = [] { sLog.push_back("save paths"); };
  services.nudgeCloneSource = [](SInt32 dx, SInt32 dy) {
    sLog.push_back("clone " + std::to_string(dx) + "," + std::to_string(dy));
    return sCloneTool;
  };
  mFilm = services;
  FilmClass::CanvasHooks hooks;
  hooks.curveKey = [](FilmClass&, UInt8 character, bool) {
    if (character != 8 && (character < 28 || character > 31)) return false;
    sLog.push_back("curves " + std::to_string(character));
    return sCurvesTake;
  };
  mLent.Lend(&hooks);
  mImage = FilmImageCommands{[](FilmClass&, CommandT command) {
                               sLog.push_back("image " + std::to_string(command));
                               return true;
                             },
                             nullptr, nullptr};
  FilmDoc& doc = Open();
  FilmClass& canvas = *doc.GetFilmClass();

  struct Case {
    UInt8 key;
    bool shift, cloneTool, curvesTake, selection;
    std::vector<std::string> log;
    SInt16 movedH, movedV;  // the pixel selection's move
  };
  const std::string erase = "image " + std::to_string(cmd_EraseSelectionKey);
  const Case cases[] = {
      {0xAF, false, false, false, false, {"overlay"}, 0, 0},
      {0xBF, true, false, false, false, {"overlay"}, 0, 0},
      {0xA7, false, false, false, false, {"save paths"}, 0, 0},
      // The super clone's arrows: the signed step, ten with Shift; the selection stays.
      {28, false, true, false, true, {"clone -1,0"}, 0, 0},
      {29, true, true, false, true, {"clone 10,0"}, 0, 0},
      {30, false, true, false, false, {"clone 0,-1"}, 0, 0},
      {31, true, true, false, false, {"clone 0,10"}, 0, 0},
      // Under another tool the selection moves, the rotosplines only without one.
      {29, true, false, false, true, {"clone 10,0"}, 10, 0},
      {31, false, false, true, false, {"clone 0,1", "curves 31"}, 0, 0},
      // Backspace: the rotosplines' points first, even with a selection; else the erase.
      {8, false, false, true, true, {"curves 8"}, 0, 0},
      {8, false, false, false, true, {"curves 8", erase}, 0, 0},
      {8, false, false, false, false, {"curves 8"}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << int(c.key) << " shift " << c.shift);
    canvas.SelectNone();
    if (c.selection) canvas.SelectRect(Rect{8, 10, 20, 30});
    const Rect before = canvas.GetSelection().GetOutlineRect();
    gShift = c.shift;
    sCloneTool = c.cloneTool;
    sCurvesTake = c.curvesTake;
    sLog.clear();
    EXPECT_TRUE(doc.HandleKeyPress(Key(c.key)));
    EXPECT_EQ(sLog, c.log);
    if (c.selection) {
      const Rect after = canvas.GetSelection().GetOutlineRect();
      EXPECT_EQ(after.left - before.left, c.movedH);
      EXPECT_EQ(after.top - before.top, c.movedV);
    }
  }
  // "Save paths" is the command of Alt+S, always on.
  sLog.clear();
  EXPECT_TRUE(StatusOf(doc, cmd_SavePaths).enabled);
  EXPECT_TRUE(doc.ObeyCommand(cmd_SavePaths, nullptr));
  EXPECT_EQ(sLog, std::vector<std::string>{"save paths"});
  mLent.Lend<FilmClass::CanvasHooks>(nullptr);
  mImage = FilmImageCommands{};
}

// A clip set "Transparent" takes no RGBA painting: its menu item is off and unmarked, and the
// command, the key, the button's RGBA mode and a canvas left on RGBA all land on RGB.
TEST_F(FilmDocTest, ATransparentClipBlocksRGBAPaintingAndEveryWayToItFallsBackToRGB) {
  {
    FilmDoc& plain = Open();
    EXPECT_FALSE(plain.GetFilmClass()->IsRGBAPaintBlocked());
    EXPECT_TRUE(StatusOf(plain, cmd_PaintRGBA).enabled);
  }
  auto transparent = std::make_unique<Clip>(
      "see-through", Rect{0, 0, 48, 64}, ClipFrameRange{false, 1, 5}, kPixelFormatBGRA, 1000, 24000,
      1, RGBColor{0, 0, 0}, 0xFFFF, true, false, 1.0, false);
  FilmDoc& doc = Open(*transparent);
  FilmClass& canvas = *doc.GetFilmClass();
  MultiModeButton& paint = *doc.FindModeButton(kPaintChannelButton);
  ASSERT_TRUE(canvas.IsRGBAPaintBlocked());

  canvas.SetPaintChannel(kPaintRGBA);
  Status status = StatusOf(doc, cmd_PaintRGBA);
  EXPECT_FALSE(status.enabled);
  EXPECT_FALSE(status.marked);
  EXPECT_TRUE(StatusOf(doc, cmd_PaintRed).enabled);

  struct Way {
    const char* name;
    std::function<void()> choose;
  } ways[] = {
      {"the command", [&] { doc.ObeyCommand(cmd_PaintRGBA, nullptr); }},
      {"the key", [&] { doc.HandleKeyPress(Key(0xDE)); }},
      {"the button's RGBA mode",
       [&] {
         paint.SetMode(4);
         paint.SimulateHotSpotClick(1);  // 4 -> 5, RGBA
       }},
      {"the button shown for an RGBA canvas",
       [&] {
         canvas.SetPaintChannel(kPaintRGBA);
         doc.UpdatePaintChannelButton();
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    canvas.SetPaintChannel(kPaintRed);
    paint.SetMode(1);
    way.choose();
    EXPECT_EQ(canvas.GetPaintChannel(), kPaintRGB);
    EXPECT_EQ(paint.GetMode(), 0);
  }
  for (FilmDoc*& open : mDocs)
    if (open == &doc) {
      delete open;
      open = nullptr;
    }
  mDocs.erase(std::remove(mDocs.begin(), mDocs.end(), nullptr), mDocs.end());
}

// A film that closes hands its window's layout to the clip's item; the clip's next window opens
// with it: zoom, canvas, display channel, fields, canvas colour, viewer region and size.
TEST_F(FilmDocTest, AClosingFilmKeepsItsLayoutAndTheNextWindowTakesItOn) {
  static Handle kept = nullptr;
  kept = nullptr;
  FilmDocServices services;
  services.keepWindowState = [](const Clip&, Handle block) {
    if (kept != nullptr) DisposeHandle(kept);
    kept = block;
  };
  mFilm = services;

  FilmDoc* film = new FilmDoc(&mRoot, ClipRef(mClip.get()));
  ClipView& view = *film->GetView();
  view.SetZoom(2.0f, true, false, true, true);
  view.ToggleCanvas();
  view.SetDisplayChannel(kDisplayRed, false);
  view.SetFieldMode(1, false);
  view.SetCanvasColor(RGBColor{1000, 2000, 3000});
  auto region = std::make_unique<XRegion>();
  region->AddRect(Rect{2, 3, 10, 12});
  view.SetViewerRegion(std::move(region));
  const SInt16 width = film->GetWindow()->GetWidth(), height = film->GetWindow()->GetHeight();
  delete film;
  ASSERT_NE(kept, nullptr);

  ClipViewLayout layout;
  ReadClipViewLayoutBlock(kept, layout);
  EXPECT_EQ(layout.zoom, 2.0f);
  EXPECT_TRUE(layout.canvasShown);
  EXPECT_EQ(layout.displayChannel, kDisplayRed);
  EXPECT_EQ(layout.fieldMode, 1);
  EXPECT_EQ(layout.canvasColor.green, 2000);
  ASSERT_NE(layout.viewerRegion, nullptr);
  EXPECT_EQ(layout.viewerRegion->GetRecords().size(), 1u);
  EXPECT_EQ(layout.bounds.right - layout.bounds.left, width);
  EXPECT_EQ(layout.bounds.bottom - layout.bounds.top, height);

  mClipDoc = ClipDocServices{nullptr, nullptr, nullptr, [](const Clip&) -> Handle { return kept; }};
  FilmDoc& again = Open();
  mClipDoc = ClipDocServices{};
  ClipView& reopened = *again.GetView();
  EXPECT_EQ(reopened.GetZoom(), 2.0f);
  EXPECT_TRUE(reopened.IsCanvasShown());
  EXPECT_EQ(reopened.GetDisplayChannel(), kDisplayRed);
  EXPECT_EQ(reopened.GetFieldMode(), 1);
  EXPECT_EQ(reopened.GetCanvasColor().blue, 3000);
  ASSERT_NE(reopened.GetViewerRegion(), nullptr);
  EXPECT_EQ(again.FindModeButton(kViewModeButton)->GetMode(), ViewModeForChannel(kDisplayRed));
  EXPECT_EQ(again.GetWindow()->GetWidth(), width);
  EXPECT_EQ(again.GetWindow()->GetHeight(), height);
  // The reopened film closes in TearDown: with the hook still set its layout would be kept past
  // the end of the case.
  mFilm.keepWindowState = nullptr;
  DisposeHandle(kept);
  kept = nullptr;
}

// Each field of a stored layout is checked as it is read; the error names the field and value.
TEST(ClipViewLayoutTest, ADamagedFieldIsRefusedNamingItAndTheRecordStaysAsItWas) {
  ClipViewLayout good;
  good.bounds = Rect{10, 20, 200, 300};
  good.zoom = 0.5f;
  good.displayChannel = 3;
  good.layerLink = ClipViewLayout::LayerLink::kLayer;
  good.linkGraph = ObjectID{0x12345, 3};
  good.linkLayer = ObjectID{0x12345, 9};
  LHandleStream written;
  StreamWriter writer(&written);
  good.WriteData(written, writer);
  const std::vector<uint8_t> bytes = HandleBytes(written.GetDataHandle());
  ASSERT_EQ(bytes.size(), 57u);
  struct Case {
    const char* why;
    size_t offset;
    std::vector<uint8_t> patch;
  } cases[] = {
      {"window bounds top 10 left 20 bottom 10 right 300, an empty rectangle", 4, {0, 10}},
      {"window bounds top 10 left 20 bottom 200 right 5, an empty rectangle", 6, {0, 5}},
      {"canvas shown 2, 0 or 1 allowed", 20, {2}},
      {"zoom 0, 0.02 to 16 allowed", 21, {0, 0, 0, 0}},
      {"zoom 32, 0.02 to 16 allowed", 21, {0x42, 0, 0, 0}},
      {"zoom NaN, 0.02 to 16 allowed", 21, {0x7F, 0xC0, 0, 0}},
      {"viewer region 7, 0 or 1 allowed", 25, {7}},
      {"display channel 7, 0 to 6 allowed", 26, {0, 0, 0, 7}},
      {"display channel -1, 0 to 6 allowed", 26, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"field mode 3, 0 to 2 allowed", 30, {0, 0, 0, 3}},
      {"layer link 3, 0 to 2 allowed", 40, {3}},
      {"linked layer graph 0x00012345 0x00000003 layer 0xFFFFFFFF 0x00000009, an invalid id",
       49,
       {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<uint8_t> damaged = bytes;
    std::copy(c.patch.begin(), c.patch.end(), damaged.begin() + std::ptrdiff_t(c.offset));
    Handle h = NewHandle(Size(damaged.size()));
    std::memcpy(*h, damaged.data(), damaged.size());
    LHandleStream stream(h);
    StreamReader reader(&stream);
    ClipViewLayout read;
    const Thrown thrown = ThrownError([&] { read.ReadData(stream, 3, reader); });
    EXPECT_EQ(thrown.code, kGenericError);
    EXPECT_NE(thrown.why.find(std::string("clip view layout: ") + c.why), std::string::npos)
        << thrown.why;
    EXPECT_EQ(read.zoom, 1.0f);
    EXPECT_EQ(read.displayChannel, 0);
  }
  // The undamaged bytes read back whole.
  LHandleStream stream(written.DetachDataHandle());
  StreamReader reader(&stream);
  ClipViewLayout read;
  read.ReadData(stream, 3, reader);
  EXPECT_EQ(read.bounds.bottom, 200);
  EXPECT_EQ(read.zoom, 0.5f);
  EXPECT_EQ(read.displayChannel, 3);
  EXPECT_EQ(read.layerLink, ClipViewLayout::LayerLink::kLayer);
  EXPECT_EQ(read.linkLayer, (ObjectID{0x12345, 9}));
}

std::vector<uint8_t> FileBytes(const char* path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << path;
  return std::vector<uint8_t>{std::istreambuf_iterator<char>(file), {}};
}

// The stored layout block, byte for byte: what a window with these settings leaves in its clip's
// item, and what such a block gives back. The old block (version 2, before the layer link was
// kept) reads with the canvas following the palette's layer.
TEST(ClipViewLayoutTest, TheStoredBlockReadsBackAndIsWrittenByteForByte) {
  const std::vector<uint8_t> old = FileBytes(VISTREL_LAYOUT_BLOCK);
  const std::vector<uint8_t> golden = FileBytes(VISTREL_LAYOUT_BLOCK_V3);
  ASSERT_FALSE(old.empty());
  ASSERT_FALSE(golden.empty());
  Handle block = NewHandle(Size(old.size()));
  std::memcpy(*block, old.data(), old.size());
  ClipViewLayout read;
  ReadClipViewLayoutBlock(block, read);
  DisposeHandle(block);
  EXPECT_EQ(read.layerLink, ClipViewLayout::LayerLink::kFollows);
  EXPECT_TRUE(SameRect(read.bounds, Rect{40, 30, 290, 430}));
  EXPECT_EQ(read.scrollV, 5);
  EXPECT_EQ(read.scrollH, 7);
  EXPECT_EQ(read.originH, -3);
  EXPECT_EQ(read.originV, 12);
  EXPECT_TRUE(read.canvasShown);
  EXPECT_EQ(read.zoom, 2.0f);
  ASSERT_NE(read.viewerRegion, nullptr);
  ASSERT_EQ(read.viewerRegion->GetRecords().size(), 1u);
  EXPECT_TRUE(SameRect(read.viewerRegion->GetRecords()[0].rect, Rect{2, 3, 10, 12}));
  EXPECT_EQ(read.displayChannel, 2);
  EXPECT_EQ(read.fieldMode, 1);
  EXPECT_EQ(read.canvasColor.red, 1000);
  EXPECT_EQ(read.canvasColor.blue, 3000);

  // The same window linked to a layer: the block of today.
  read.layerLink = ClipViewLayout::LayerLink::kLayer;
  read.linkGraph = ObjectID{0x12345, 3};
  read.linkLayer = ObjectID{0x12345, 9};
  MemoryWriter writer(NewHandle(0), 1);
  writer.WriteObject(read);
  Handle written = writer.DetachDataHandle();
  EXPECT_EQ(HandleBytes(written), golden);
  DisposeHandle(written);
  block = NewHandle(Size(golden.size()));
  std::memcpy(*block, golden.data(), golden.size());
  ClipViewLayout again;
  ReadClipViewLayoutBlock(block, again);
  DisposeHandle(block);
  EXPECT_EQ(again.layerLink, ClipViewLayout::LayerLink::kLayer);
  EXPECT_EQ(again.linkGraph, (ObjectID{0x12345, 3}));
  EXPECT_EQ(again.linkLayer, (ObjectID{0x12345, 9}));
  EXPECT_EQ(again.zoom, 2.0f);
}

}  // namespace
