// The host side of format plug-ins against a fake plug-in linked in: the selectors each sequence
// sends and where it stops, loading failures, the options slot, the probe's image size, and the
// checks of the plug-in's block before any pixel moves.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/project/Project.h"
#include "base/Alerts.h"
#include "graphics/ImageMemoryBudget.h"
#include "graphics/StLockPxls.h"
#include "media/FormatPlugIns.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"
#include "tests/base/RecordingMessageBoxService.h"
#include "tests/graphics/PortPixelsTestSupport.h"

namespace {

constexpr OSType kFakeType = 'FAKE';
constexpr SInt16 kWidth = 4, kHeight = 2;

// What the fake plug-in does: a result per selector, the sizes it tells, and how many bands a
// read delivers.
struct Script {
  std::map<int16_t, int16_t> results;
  FI_Point prepareSize{kHeight, kWidth};
  FI_Point startSize{kHeight, kWidth};
  FI_Point finishSize{kHeight, kWidth};
  int bands = 2;
  int16_t colBytes = 4;
  // At readStart and writeStart: a 'note' resource added, or the first one deleted.
  bool addNote = false;
  bool deleteNote = false;
};
Script gScript;
std::vector<int16_t> gSelectors;
// The 'note' resources the plug-in finds at the start of each read (or probe) and write.
std::vector<int16_t> gNotesSeen;
int gDelivered = 0;
UInt8 gBlock[kHeight * kWidth * 4];
std::vector<UInt8> gWritten;
int gWriteRow = 0;

// Delivers rows one band at a time: pixel (v, h) plane p holds 16 * v + 4 * h + p + 1.
void FI_CALL FakeEntry(int16_t selector, FormatRecord* r, intptr_t* data, int16_t* result) {
  gSelectors.push_back(selector);
  // The data value starts at 0 and comes back as the plug-in left it.
  if (*data != (selector == formatSelectorReadPrepare || selector == formatSelectorOptionsPrepare ||
                        selector == formatSelectorOptionsContinue
                    ? 0
                    : 77)) {
    *result = -99;
    return;
  }
  *data = 77;
  const FI_ResourceProcs& resources = *r->resourceProcs;
  if (selector == formatSelectorReadPrepare || selector == formatSelectorOptionsContinue)
    gNotesSeen.push_back(resources.countProc('note'));
  if (selector == formatSelectorReadStart || selector == formatSelectorWriteStart) {
    if (gScript.addNote) {
      FI_Handle note = r->hostNewHdl(4);
      std::memcpy(*note, "note", 4);
      resources.addProc('note', note);
      r->hostDisposeHdl(note);
    }
    if (gScript.deleteNote) resources.deleteProc('note', 1);
  }
  auto row = [r](int v) {
    r->data = gBlock + v * kWidth * 4;
    r->theRect = FI_Rect{int16_t(v), 0, int16_t(v + 1), kWidth};
    r->loPlane = 0;
    r->hiPlane = 3;
    r->colBytes = gScript.colBytes;
    r->rowBytes = kWidth * 4;
    r->planeBytes = 1;
  };
  switch (selector) {
    case formatSelectorReadPrepare:
      r->imageSize = gScript.prepareSize;
      gDelivered = 0;
      for (int i = 0; i < kHeight * kWidth * 4; ++i) gBlock[i] = UInt8(i + 1);
      break;
    case formatSelectorReadStart:
      r->imageSize = gScript.startSize;
      break;
    case formatSelectorReadContinue:
      if (gDelivered < gScript.bands)
        row(gDelivered++);
      else
        r->data = nullptr;
      break;
    case formatSelectorReadFinish:
      r->imageSize = gScript.finishSize;
      break;
    case formatSelectorOptionsStart:
      r->revertInfo = r->hostNewHdl(4);
      break;
    case formatSelectorEstimateStart:
      r->data = nullptr;
      break;
    case formatSelectorWriteStart:
      gWriteRow = 0;
      gWritten.clear();
      row(0);
      break;
    case formatSelectorWriteContinue:
      gWritten.insert(gWritten.end(), static_cast<UInt8*>(r->data),
                      static_cast<UInt8*>(r->data) + kWidth * 4);
      if (++gWriteRow < r->imageSize.v)
        row(gWriteRow);
      else
        r->data = nullptr;
      break;
    default:
      break;
  }
  const auto scripted = gScript.results.find(selector);
  if (scripted != gScript.results.end()) *result = scripted->second;
}

class FakeSystem : public FormatPlugInSystem {
 public:
  const FormatPlugInRow* FindRow(OSType fileType) override {
    for (const FormatPlugInRow& row : rows)
      if (row.fileType == fileType) return &row;
    return nullptr;
  }
  void* LoadPlugIn(const std::string& path) override {
    if (path != "fake.8bi" && path != "noentry.8bi") return nullptr;
    ++loaded;
    return &loaded;
  }
  FormatEntryProc FindEntry(void*, const std::string& name) override {
    return name == "Main" ? FakeEntry : nullptr;
  }
  void FreePlugIn(void*) override { ++freed; }
  bool OpenFrameFile(const FSSpec&, bool forWriting, intptr_t& handle) override {
    (forWriting ? opensForWriting : opensForReading)++;
    handle = 5;
    return true;
  }
  void CloseFrameFile(intptr_t) override { ++closed; }
  bool HasOpenWindow() override { return window; }

  std::vector<FormatPlugInRow> rows{
      {kFakeType, kIOKindPhotoshop, "Fake", ".fak", true, true, "fake.8bi", "Main"},
      {'NOEN', kIOKindPhotoshop, "No entry", ".noe", true, true, "noentry.8bi", "Absent"},
      {'NOLB', kIOKindAfterEffects, "No library", ".nol", true, true, "missing.8bi", "Main"}};
  int loaded = 0, freed = 0, opensForReading = 0, opensForWriting = 0, closed = 0;
  bool window = true;
};

class FormatPlugInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGWorldBudgetForTesting(64u << 20);
    SetMessageBoxService(&mBoxes);
    gScript = Script();
    gSelectors.clear();
    FSMakeFSSpecFromPath("frame0001.fak", &mSpec);
  }
  void TearDown() override {
    SetMessageBoxService(nullptr);
    EXPECT_EQ(mSystem.loaded, mSystem.freed) << "a library was not freed";
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& box : mBoxes.boxes) texts.push_back(box.text);
    return texts;
  }

  FakeSystem mSystem;
  RecordingMessageBoxService mBoxes;
  FSSpec mSpec{};
};

GrPortPtr Port(SInt16 height = kHeight, SInt16 width = kWidth) {
  GrPortPtr port = port_test::NewPortAt(Rect{0, 0, height, width}, kPixelFormatBGRA);
  StLockPxls lock(port, kLockWrite, kLockWait);
  std::memset(lock.GetBaseAddr(), 0, size_t(port->GetRowBytes()) * port->GetHeight());
  return port;
}

// Pixel (v, h) as red, green, blue, alpha.
std::array<UInt8, 4> PixelAt(const GrPortPtr& port, int v, int h) {
  StLockPxls lock(port, kLockRead, kLockWait);
  const UInt8* p =
      reinterpret_cast<const UInt8*>(lock.GetBaseAddr()) + v * port->GetRowBytes() + h * 4;
  const ChannelOffsets* o = port->GetChannelOffsets();
  return {p[o->red], p[o->green], p[o->blue], p[o->alpha]};
}

struct ReadCase {
  const char* name;
  std::map<int16_t, int16_t> results;
  std::vector<int16_t> selectors;
  SInt16 answer;
  std::vector<std::string> messages;
};

TEST_F(FormatPlugInTest, ReadSendsItsSelectorsInOrderAndStopsAtTheFirstFailure) {
  const ReadCase cases[] = {
      {"all succeed", {}, {1, 2, 3, 3, 3, 4}, 0, {}},
      {"readPrepare fails",
       {{1, -30501}},
       {1},
       kVistrelAlreadyReported,
       {"File Format Plugin Error: Can not read"}},
      {"readStart fails",
       {{2, -30900}},
       {1, 2},
       kVistrelAlreadyReported,
       {"File Format Plugin Error: Host is Insufficient for PlugIn"}},
      {"readContinue fails outside the table",
       {{3, -5}},
       {1, 2, 3},
       kVistrelAlreadyReported,
       {"File Format Plugin Error: error -5 from readContinue"}},
      {"readFinish's result is ignored", {{4, -30500}}, {1, 2, 3, 3, 3, 4}, 0, {}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    gScript.results = c.results;
    gSelectors.clear();
    mBoxes.boxes.clear();
    Handle slot = nullptr;
    EXPECT_EQ(ReadPluginImage(mSystem, mSpec, 5, kFakeType, Port(), &slot), c.answer);
    EXPECT_EQ(gSelectors, c.selectors);
    EXPECT_EQ(Texts(), c.messages);
    EXPECT_EQ(slot, nullptr);
  }
}

TEST_F(FormatPlugInTest, ReadCopiesEachDeliveredBandAndStopsWhenDataIsNone) {
  gScript.bands = 1;  // the second row never comes: it stays as the port was
  GrPortPtr port = Port();
  ASSERT_EQ(ReadPluginImage(mSystem, mSpec, 5, kFakeType, port, nullptr), 0);
  EXPECT_EQ(gSelectors, (std::vector<int16_t>{1, 2, 3, 3, 4}));
  EXPECT_EQ(PixelAt(port, 0, 0), (std::array<UInt8, 4>{1, 2, 3, 4}));
  EXPECT_EQ(PixelAt(port, 0, 3), (std::array<UInt8, 4>{13, 14, 15, 16}));
  EXPECT_EQ(PixelAt(port, 1, 0), (std::array<UInt8, 4>{0, 0, 0, 0}));
  EXPECT_TRUE(mBoxes.boxes.empty());
}

TEST_F(FormatPlugInTest, ABlockThatDoesNotFitEndsTheReadWithItsWords) {
  gScript.colBytes = 3;  // plane 3 would sit in the next column
  GrPortPtr port = Port();
  EXPECT_EQ(ReadPluginImage(mSystem, mSpec, 5, kFakeType, port, nullptr), kVistrelAlreadyReported);
  EXPECT_EQ(gSelectors, (std::vector<int16_t>{1, 2, 3}));
  EXPECT_EQ(Texts(),
            std::vector<std::string>{"File Format Plugin Error: Bad Parameters: format "
                                     "plug-in block: plane 3 at byte 3 of a 3-byte column"});
  EXPECT_EQ(PixelAt(port, 0, 0), (std::array<UInt8, 4>{0, 0, 0, 0}));
}

TEST_F(FormatPlugInTest, LoadingFailuresComeBackWithoutAMessage) {
  const struct {
    OSType type;
    SInt16 answer;
  } cases[] = {
      {'NONE', kFormatNoPlugIn}, {'NOEN', kFormatEntryMissing}, {'NOLB', kFormatLibraryMissing}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(ReadPluginImage(mSystem, mSpec, 5, c.type, Port(), nullptr), c.answer);
    Handle slot = nullptr;
    EXPECT_EQ(RunPluginOptions(mSystem, c.type, Port(), &slot), c.answer);
    EXPECT_EQ(WritePluginImage(mSystem, mSpec, 5, c.type, Port(), &slot), c.answer);
  }
  EXPECT_TRUE(gSelectors.empty());
  EXPECT_TRUE(mBoxes.boxes.empty());
}

TEST_F(FormatPlugInTest, ProbeRunsPrepareStartFinishAndFallsBackToThePrepareSize) {
  FormatImageInfo info;
  gScript.finishSize = FI_Point{0, 0};
  gScript.startSize = FI_Point{0, 0};
  ASSERT_EQ(GetPluginInfo(mSystem, mSpec, kFakeType, info), 0);
  EXPECT_EQ(gSelectors, (std::vector<int16_t>{1, 2, 4}));
  EXPECT_EQ(info.bounds.bottom, kHeight);
  EXPECT_EQ(info.bounds.right, kWidth);
  EXPECT_EQ(info.depth, 8);  // one plane of 8 bits without a port
  EXPECT_EQ(mSystem.opensForReading, mSystem.closed);

  // A failed prepare still finishes; the result is reported.
  gSelectors.clear();
  gScript.results = {{1, -30903}};
  EXPECT_EQ(GetPluginInfo(mSystem, mSpec, kFakeType, info), kVistrelAlreadyReported);
  EXPECT_EQ(gSelectors, (std::vector<int16_t>{1, 4}));
  EXPECT_EQ(Texts(),
            std::vector<std::string>{"File Format Plugin Error: Point not in image window"});

  // No size anywhere (and none from an earlier transfer of another size either).
  gSelectors.clear();
  gScript = Script();
  gScript.prepareSize = gScript.startSize = gScript.finishSize = FI_Point{0, 0};
  GrPortPtr port = Port();
  FormatRecord& record = GetFormatRecord();
  SetUpFormatRecord(&mSpec, 5, port, nullptr);
  record.imageSize = FI_Point{0, 0};
  record.data = nullptr;
  StoreFormatData(record, port);  // notes no size
  EXPECT_EQ(GetPluginInfo(mSystem, mSpec, kFakeType, info), kFormatNoImageSize);
}

TEST_F(FormatPlugInTest, WriteSendsOptionsEstimateAndWriteSelectorsAndFetchesEveryRow) {
  GrPortPtr port = Port();
  {
    StLockPxls lock(port, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    const ChannelOffsets* o = port->GetChannelOffsets();
    for (int v = 0; v < kHeight; ++v)
      for (int h = 0; h < kWidth; ++h) {
        UInt8* p = base + v * port->GetRowBytes() + h * 4;
        p[o->red] = UInt8(10 * v + h);
        p[o->green] = 100;
        p[o->blue] = 200;
        p[o->alpha] = 255;
      }
  }
  Handle slot = nullptr;
  ASSERT_EQ(WritePluginImage(mSystem, mSpec, 5, kFakeType, port, &slot), 0);
  EXPECT_EQ(gSelectors, (std::vector<int16_t>{7, 8, 9, 10, 11, 12, 13, 14, 15, 15, 16}));
  ASSERT_EQ(gWritten.size(), size_t(kWidth * kHeight * 4));
  EXPECT_EQ((std::vector<UInt8>(gWritten.begin() + 16, gWritten.begin() + 20)),
            (std::vector<UInt8>{10, 100, 200, 255}));

  const ReadCase failures[] = {
      {"optionsContinue fails",
       {{7, -30500}},
       {7},
       kVistrelAlreadyReported,
       {"File Format Plugin Error: Bad Parameters"}},
      {"estimateContinue fails",
       {{11, -30902}},
       {7, 8, 9, 10, 11},
       kVistrelAlreadyReported,
       {"File Format Plugin Error: ColBytes support needed of host"}},
      {"writeContinue fails outside the table",
       {{15, -34}},
       {7, 8, 9, 10, 11, 12, 13, 14, 15},
       -34,
       {}},
  };
  for (const ReadCase& c : failures) {
    SCOPED_TRACE(c.name);
    gScript.results = c.results;
    gSelectors.clear();
    mBoxes.boxes.clear();
    EXPECT_EQ(WritePluginImage(mSystem, mSpec, 5, kFakeType, port, &slot), c.answer);
    EXPECT_EQ(gSelectors, c.selectors);
    EXPECT_EQ(Texts(), c.messages);
  }
}

TEST_F(FormatPlugInTest, AnExportWithoutAWindowAsksNoPlugInAndCreatesNoFile) {
  mSystem.window = false;
  Handle slot = nullptr;
  EXPECT_EQ(WritePluginImage(mSystem, mSpec, 5, kFakeType, Port(), &slot), kFormatNothingWritten);
  EXPECT_TRUE(gSelectors.empty());

  const IOType row(kFakeType, 'xxxx', kIOKindPhotoshop, ".fak", "Fake (PS)", true, true, true, true,
                   false);
  std::unique_ptr<IOClass> exporter = MakePlugInExporter(
      mSystem, row, kSaveKindCopy, mSpec, kChannelsRGBA, ClipRef(), Rect{0, 0, kHeight, kWidth});
  ASSERT_NE(exporter, nullptr);
  try {
    exporter->WriteFrame(Port(), 1, &mSpec);
    ADD_FAILURE() << "the frame was taken as written";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kFormatNothingWritten);
    const std::string what = e.what();
    EXPECT_NE(what.find("no clip or composition window is open, \"frame0001.fak\" was not written"),
              std::string::npos)
        << what;
  }
  EXPECT_EQ(mSystem.opensForWriting, 0);
}

TEST_F(FormatPlugInTest, OptionsAreAskedOnlyWhileTheSlotIsEmpty) {
  Handle slot = nullptr;
  ASSERT_EQ(RunPluginOptions(mSystem, kFakeType, Port(), &slot), 0);
  EXPECT_EQ(gSelectors, (std::vector<int16_t>{5, 6}));
  ASSERT_NE(slot, nullptr) << "the slot did not keep the plug-in's options";
  EXPECT_EQ(mBoxes.beginCount, 1) << "the options dialog ran with the windows enabled";
  EXPECT_EQ(mBoxes.modalDepth, 0);
  gSelectors.clear();
  EXPECT_EQ(RunPluginOptions(mSystem, kFakeType, Port(), &slot), 0);
  EXPECT_TRUE(gSelectors.empty());
  EXPECT_EQ(reinterpret_cast<Handle>(GetFormatRecord().revertInfo), slot);
  DisposeHandle(slot);

  // A failed prepare asks no further and keeps nothing.
  slot = nullptr;
  gSelectors.clear();
  gScript.results = {{5, -30500}};
  EXPECT_EQ(RunPluginOptions(mSystem, kFakeType, Port(), &slot), -30500);
  EXPECT_EQ(gSelectors, (std::vector<int16_t>{5}));
  EXPECT_EQ(slot, nullptr);
  EXPECT_TRUE(mBoxes.boxes.empty());
}

// The options are asked once per clip for a save back over its footage, afresh for a save to a
// new file, and at every export of another kind (which keeps them in the exporter).
TEST_F(FormatPlugInTest, OptionsFollowTheSaveKind) {
  Project project;  // the source of the clip's id
  Clip clip;
  const IOType row(kFakeType, 'xxxx', kIOKindPhotoshop, ".fak", "Fake (PS)", true, true, true, true,
                   false);
  auto asked = [&](SInt32 kind) {
    gSelectors.clear();
    std::unique_ptr<IOClass> exporter = MakePlugInExporter(
        mSystem, row, kind, mSpec, kChannelsRGBA, ClipRef(&clip), Rect{0, 0, kHeight, kWidth});
    EXPECT_EQ(exporter->Begin(Port()), 0);
    return gSelectors == std::vector<int16_t>{5, 6};
  };
  EXPECT_TRUE(asked(kSaveKindInPlace));
  EXPECT_NE(*clip.GetFormatOptionsSlot(), nullptr) << "the clip kept no options";
  EXPECT_FALSE(asked(kSaveKindInPlace));
  EXPECT_TRUE(asked(kSaveKindNewFootage));
  EXPECT_TRUE(asked(kSaveKindCopy));
  EXPECT_NE(*clip.GetFormatOptionsSlot(), nullptr);
  const Handle kept = *clip.GetFormatOptionsSlot();
  EXPECT_TRUE(asked(101));
  EXPECT_TRUE(asked(101));
  EXPECT_EQ(*clip.GetFormatOptionsSlot(), kept) << "another kind changed the clip's options";
}

// What a plug-in adds through its resource suite at a read or write of a clip is there at the
// clip's later reads and saves, and only there: another clip, an export of another kind (which
// keeps its own from frame to frame) and a sequence without a set do not see it.
TEST_F(FormatPlugInTest, ResourcesStayWithTheClipFromSequenceToSequence) {
  enum class On { kReadA, kReadB, kSaveA, kExportFrames, kNoSet };
  struct Step {
    On on;
    SInt32 saveKind;  // for kSaveA
    bool adds, deletes;
    std::vector<int16_t> seen;  // 'note' resources found, one per sequence
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a read's note is there at the clip's next read, not another clip's",
       {{On::kReadA, 0, true, false, {0}},
        {On::kReadA, 0, false, false, {1}},
        {On::kReadB, 0, false, false, {0}},
        {On::kReadA, 0, false, false, {1}}}},
      {"the clip's saves of every kind find it and add to it",
       {{On::kReadA, 0, true, false, {0}},
        {On::kSaveA, kSaveKindInPlace, true, false, {1}},
        {On::kSaveA, kSaveKindNewFootage, false, false, {2}},
        {On::kSaveA, kSaveKindCopy, false, false, {2}},
        {On::kReadA, 0, false, false, {2}}}},
      {"a deletion lasts as well",
       {{On::kReadA, 0, true, false, {0}},
        {On::kReadA, 0, false, true, {1}},
        {On::kReadA, 0, false, false, {0}}}},
      {"an export of another kind keeps its own from frame to frame",
       {{On::kReadA, 0, true, false, {0}},
        {On::kExportFrames, 101, true, false, {0, 1, 2}},
        {On::kExportFrames, 101, false, false, {0, 0, 0}},
        {On::kReadA, 0, false, false, {1}}}},
      {"a sequence without a set starts without them",
       {{On::kNoSet, 0, true, false, {0}}, {On::kNoSet, 0, false, false, {0}}}},
  };
  Project project;  // the source of the clips' ids
  const IOType row(kFakeType, 'xxxx', kIOKindPhotoshop, ".fak", "Fake (PS)", true, true, true, true,
                   false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clip a, b;
    for (size_t n = 0; n < c.steps.size(); ++n) {
      const Step& step = c.steps[n];
      SCOPED_TRACE(n);
      gScript.addNote = step.adds;
      gScript.deleteNote = step.deletes;
      gNotesSeen.clear();
      switch (step.on) {
        case On::kReadA:
        case On::kReadB: {
          Clip& clip = step.on == On::kReadA ? a : b;
          EXPECT_EQ(ReadPluginImage(mSystem, mSpec, 5, kFakeType, Port(),
                                    clip.GetFormatOptionsSlot(), &clip.GetFormatResources()),
                    0);
          break;
        }
        case On::kNoSet:
          EXPECT_EQ(ReadPluginImage(mSystem, mSpec, 5, kFakeType, Port(), nullptr), 0);
          break;
        case On::kSaveA:
        case On::kExportFrames: {
          std::unique_ptr<IOClass> exporter =
              MakePlugInExporter(mSystem, row, step.saveKind, mSpec, kChannelsRGBA, ClipRef(&a),
                                 Rect{0, 0, kHeight, kWidth});
          EXPECT_EQ(exporter->Begin(Port()), 0);
          const int frames = step.on == On::kSaveA ? 1 : 3;
          for (int frame = 0; frame < frames; ++frame)
            EXPECT_EQ(exporter->WriteFrame(Port(), frame, &mSpec), 0);
          break;
        }
      }
      EXPECT_EQ(gNotesSeen, step.seen);
    }
    EXPECT_TRUE(mBoxes.boxes.empty());
  }
}

// A record whose block is the given bytes, for the whole 2 x 4 image, interleaved RGBA.
FormatRecord BlockRecord(std::vector<UInt8>& bytes) {
  SetUpFormatRecord(nullptr, 0, Port(), nullptr);
  FormatRecord r = GetFormatRecord();
  bytes.assign(kHeight * kWidth * 4, 0);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = UInt8(i + 1);
  r.data = bytes.data();
  r.theRect = FI_Rect{0, 0, kHeight, kWidth};
  r.loPlane = 0;
  r.hiPlane = 3;
  r.colBytes = 4;
  r.rowBytes = kWidth * 4;
  r.planeBytes = 1;
  return r;
}

TEST_F(FormatPlugInTest, ATransferWithoutAPortSaysSo) {
  std::vector<UInt8> bytes;
  const FormatRecord r = BlockRecord(bytes);
  try {
    StoreFormatData(r, GrPortPtr());
    ADD_FAILURE() << "no exception";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), -1);
    EXPECT_STREQ(e.what(), "format plug-in stored data: no port");
  }
}

TEST_F(FormatPlugInTest, BlocksWithStridesThatDoNotFitAreRefusedBeforeAnyCopy) {
  const struct {
    const char* name;
    void (*change)(FormatRecord&);
    const char* words;
  } cases[] = {
      {"negative column bytes", [](FormatRecord& r) { r.colBytes = -4; },
       "column bytes -4, 0 or more allowed"},
      {"negative row bytes", [](FormatRecord& r) { r.rowBytes = -16; },
       "row bytes -16, 0 or more allowed"},
      {"columns overlapping their planes", [](FormatRecord& r) { r.colBytes = 3; },
       "plane 3 at byte 3 of a 3-byte column"},
      {"rows overlapping", [](FormatRecord& r) { r.rowBytes = 15; },
       "row bytes 15 for 4 columns of 4 bytes, at least 16"},
      {"planes overlapping",
       [](FormatRecord& r) {
         r.planeBytes = 7;
         r.colBytes = 1;
         r.rowBytes = 4;
       },
       "plane bytes 7 for 2 rows of 4 bytes, at least 8"},
      {"plane range turned over", [](FormatRecord& r) { r.loPlane = 2, r.hiPlane = 1; },
       "planes 2 to 1, 0 to 15 allowed"},
      {"plane range past 15", [](FormatRecord& r) { r.hiPlane = 16; },
       "planes 0 to 16, 0 to 15 allowed"},
      {"rectangle turned over",
       [](FormatRecord& r) {
         r.theRect = FI_Rect{1, 3, 0, 4};
       },
       "rectangle 1, 3, 0, 4 is turned over"},
      {"block past 2 GB", [](FormatRecord& r) { r.rowBytes = 0x7FFFFFF0; },
       "2,147,483,648 bytes, at most 2,147,483,647 allowed"},
      {"no data", [](FormatRecord& r) { r.data = nullptr; }, "no data for rectangle 0, 0, 2, 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<UInt8> bytes;
    FormatRecord r = BlockRecord(bytes);
    c.change(r);
    GrPortPtr port = Port();
    EXPECT_EQ(StoreFormatData(r, port), formatErrBadParameters);
    EXPECT_NE(FormatTransferError().find(c.words), std::string::npos) << FormatTransferError();
    for (int v = 0; v < kHeight; ++v)
      for (int h = 0; h < kWidth; ++h)
        EXPECT_EQ(PixelAt(port, v, h), (std::array<UInt8, 4>{0, 0, 0, 0})) << v << ", " << h;
    const std::vector<UInt8> before = bytes;
    EXPECT_EQ(FetchFormatData(port, r), formatErrBadParameters);
    EXPECT_EQ(bytes, before);
  }
}

TEST_F(FormatPlugInTest, BlocksReachOnlyThePortsPixelsAndPlanes) {
  // Planar planes, a rectangle hanging over the right and bottom edges, planes up to 5.
  std::vector<UInt8> bytes(6 * 3 * 3, 0);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = UInt8(i + 1);
  std::vector<UInt8> ignored;
  FormatRecord r = BlockRecord(ignored);
  r.data = bytes.data();
  r.theRect = FI_Rect{1, 2, 4, 5};  // 3 x 3 from (1, 2); the port is 2 x 4
  r.loPlane = 0;
  r.hiPlane = 5;
  r.colBytes = 1;
  r.rowBytes = 3;
  r.planeBytes = 9;
  GrPortPtr port = Port();
  ASSERT_EQ(StoreFormatData(r, port), 0) << FormatTransferError();
  // Row 1, columns 2 and 3 come from the block's first row, columns 0 and 1; plane p at 9p.
  EXPECT_EQ(PixelAt(port, 1, 2), (std::array<UInt8, 4>{1, 10, 19, 28}));
  EXPECT_EQ(PixelAt(port, 1, 3), (std::array<UInt8, 4>{2, 11, 20, 29}));
  EXPECT_EQ(PixelAt(port, 1, 1), (std::array<UInt8, 4>{0, 0, 0, 0}));
  EXPECT_EQ(PixelAt(port, 0, 2), (std::array<UInt8, 4>{0, 0, 0, 0}));

  // Fetched back into a cleared block: the same bytes, and nothing outside the port's part.
  std::vector<UInt8> fetched(bytes.size(), 0);
  r.data = fetched.data();
  ASSERT_EQ(FetchFormatData(port, r), 0);
  for (size_t i = 0; i < fetched.size(); ++i) {
    const size_t plane = i / 9, within = i % 9;
    const bool inPort = plane < 4 && within < 2;  // first block row, first two columns
    EXPECT_EQ(fetched[i], inPort ? bytes[i] : 0) << "byte " << i;
  }

  // A grey port keeps each level complemented; the block holds the levels themselves.
  GrPortPtr grey = port_test::NewPortAt(Rect{0, 0, kHeight, kWidth}, kPixelFormatGrey);
  std::vector<UInt8> levels = {10, 20, 30, 40, 50, 60, 70, 80};
  FormatRecord one = BlockRecord(ignored);
  one.data = levels.data();
  one.theRect = FI_Rect{0, 0, kHeight, kWidth};
  one.loPlane = one.hiPlane = 0;
  one.colBytes = 1;
  one.rowBytes = kWidth;
  ASSERT_EQ(StoreFormatData(one, grey), 0) << FormatTransferError();
  {
    StLockPxls lock(grey, kLockRead, kLockWait);
    const UInt8* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
    EXPECT_EQ(base[0], 245);
    EXPECT_EQ(base[grey->GetRowBytes() + 3], 175);
  }
  std::vector<UInt8> back(levels.size(), 0);
  one.data = back.data();
  ASSERT_EQ(FetchFormatData(grey, one), 0);
  EXPECT_EQ(back, levels);

  // A rectangle of zero top and bottom reaches down to the image's height.
  std::vector<UInt8> whole;
  FormatRecord all = BlockRecord(whole);
  all.theRect = FI_Rect{0, 0, 0, kWidth};
  all.imageSize = FI_Point{kHeight, kWidth};
  GrPortPtr second = Port();
  ASSERT_EQ(StoreFormatData(all, second), 0);
  EXPECT_EQ(PixelAt(second, 1, 3), (std::array<UInt8, 4>{29, 30, 31, 32}));
}

}  // namespace

// The pseudo-resources a plug-in adds are copies it finds again by type and 1-based index, and a
// new sequence starts without them.
TEST(FormatPlugInResources, AddCountGetAndDeleteByTypeAndIndex) {
  SetUpFormatRecord(nullptr, 0, nullptr, nullptr);
  const FI_ResourceProcs& procs = *GetFormatRecord().resourceProcs;
  auto add = [&](uint32_t type, const char* text) {
    Handle h = nullptr;
    EXPECT_EQ(PtrToHand(text, &h, Size(std::strlen(text))), noErr);
    const FI_Err err = procs.addProc(type, reinterpret_cast<FI_Handle>(h));
    DisposeHandle(h);  // the host keeps its own copy
    return err;
  };
  auto text = [&](uint32_t type, int16_t index) {
    Handle h = reinterpret_cast<Handle>(procs.getProc(type, index));
    return h == nullptr ? std::string("none") : std::string(*h, size_t(GetHandleSize(h)));
  };
  EXPECT_EQ(procs.countProc('path'), 0);
  EXPECT_EQ(add('path', "first"), 0);
  EXPECT_EQ(add('note', "other type"), 0);
  EXPECT_EQ(add('path', "second"), 0);
  EXPECT_EQ(procs.addProc('path', nullptr), formatErrBadParameters);
  EXPECT_EQ(procs.countProc('path'), 2);
  EXPECT_EQ(text('path', 1), "first");
  EXPECT_EQ(text('path', 2), "second");
  for (int16_t outside : {0, 3, -1}) EXPECT_EQ(text('path', outside), "none") << outside;
  procs.deleteProc('path', 1);
  procs.deleteProc('path', 5);  // nothing there: nothing happens
  EXPECT_EQ(procs.countProc('path'), 1);
  EXPECT_EQ(text('path', 1), "second");
  EXPECT_EQ(text('note', 1), "other type");
  SetUpFormatRecord(nullptr, 0, nullptr, nullptr);
  EXPECT_EQ(procs.countProc('path'), 0);
  EXPECT_EQ(procs.countProc('note'), 0);
}
