// The clip: frame-size defaults, proxy geometry and mapping, the frame store with its test card and
// blank frames, ranges, references, footage read through the raw importer, and play-through of a
// clip longer than the pixel budget holds.
#include <cmath>

#include "base/Alerts.h"
#include "clip/RawFrameImporter.h"
#include "tests/clip/ClipTestSupport.h"

namespace {

// Each output starts at -1, so a value the function leaves unwritten fails the comparison.
// Duration stays 1000 while the scale varies, so 29970 means 29.97 frames a second and 25000 means
// 25. The aspects are compared exactly, which works because both sides come from the same decimal.
TEST(FrameSizeGuessTest, TableAndDefault) {
  struct Row {
    SInt32 w, h;
    double aspect;
    SInt64 scale;
  };
  const Row rows[] = {
      {720, 486, 0.9, 29970},   {720, 540, 1.0, 29970},
      {360, 240, 0.9, 29970},   {720, 576, 1.06667, 25000},
      {1280, 720, 1.0, 60000},  {486, 720, 1.0, 30000},  // swapped: default
      {1920, 1080, 1.0, 30000},
  };
  for (const Row& r : rows) {
    double aspect = -1;
    SInt64 duration = -1, scale = -1;
    GuessPixelAspectAndRate(r.w, r.h, &aspect, &duration, &scale);
    EXPECT_EQ(aspect, r.aspect) << r.w << "x" << r.h;
    EXPECT_EQ(scale, r.scale) << r.w << "x" << r.h;
    EXPECT_EQ(duration, 1000);
  }
  double aspect = 0;
  // Null is accepted for the outputs a caller does not want; the aspect is still filled in.
  GuessPixelAspectAndRate(720, 576, &aspect, nullptr, nullptr);
  EXPECT_EQ(aspect, 1.06667) << "the double nearest the decimal, not 16/15";
}

// A 720 x 486 frame at 32 bits takes 1,399,680 bytes, so 100,000,000 bytes hold 71 whole frames.
// Five of those are kept in reserve, which leaves 66.
TEST(BudgetTest, FramesThatFitInBudget) {
  SetReferenceBudgetForTesting(100000000);
  EXPECT_EQ(FramesThatFitInBudget(Rect{0, 0, 486, 720}, Rect{0, 0, 486, 720}, 32), 66);
  // The budget is a global that outlives the test, and a plain TEST has no fixture to set it
  // again, so it is put back by hand.
  SetReferenceBudgetForTesting(256 << 20);
}

using ClipModelTest = ClipTest;

// Builds a clip with no footage behind it, whose frames are filled with the given colour and full
// alpha. The caller owns the returned pointer.
Clip* NewPlainClip(const Rect& bounds, const ClipFrameRange& range,
                   const RGBColor& fill = {0, 0, 0}, bool durudIvoze = false) {
  return new Clip("plain", bounds, range, kPixelFormatBGRA, 1000, 30000, 1, fill, 0xFFFF, false,
                  false, 1.0, durudIvoze);
}

// One clip is switched from row to row, so each SetProxy must fully replace the state of the row
// before. Rects are top, left, bottom, right: the crop {100, 50, 340, 370} is 240 high and 320
// wide, and proxy point v 10, h 20 lands at v 110, h 70 by adding its top and left.
TEST_F(ClipModelTest, ProxyGeometryAndMapping) {
  std::unique_ptr<Clip> clip(NewPlainClip(Rect{0, 0, 486, 720}, ClipFrameRange{false, 1, 10}));
  struct Row {
    const char* what;
    bool active;
    UInt32 mode;
    Rect crop;
    float scale;
    Rect bounds;
    Point proxy, full;  // v, h
  };
  const Row rows[] = {
      {"off", false, kProxyCrop, {100, 50, 340, 370}, 1.0f, {0, 0, 486, 720}, {10, 20}, {10, 20}},
      {"mode 3", true, kProxyNone, {100, 50, 340, 370}, 0.5f, {0, 0, 486, 720}, {10, 20}, {10, 20}},
      {"crop", true, kProxyCrop, {100, 50, 340, 370}, 1.0f, {0, 0, 240, 320}, {10, 20}, {110, 70}},
      {"scale 0.5", true, kProxyScale, {0, 0, 0, 0}, 0.5f, {0, 0, 243, 360}, {25, 50}, {50, 100}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    clip->SetProxy(r.active, r.mode, r.crop, r.scale);
    const Rect& b = clip->GetFrameBounds();
    EXPECT_TRUE(b.top == r.bounds.top && b.left == r.bounds.left && b.bottom == r.bounds.bottom &&
                b.right == r.bounds.right);
    // Both mappings change the point in place, so the second call starts from the full-size result
    // and must return to the row's proxy point.
    Point p = r.proxy;
    clip->ProxyToFullPoint(p);
    EXPECT_EQ(p.v, r.full.v);
    EXPECT_EQ(p.h, r.full.h);
    clip->FullToProxyPoint(p);
    EXPECT_EQ(p.v, r.proxy.v);
    EXPECT_EQ(p.h, r.proxy.h);
  }
  // Scale mode truncates: full x 101 gives proxy 50, and 50 maps back to 100.
  Point p{0, 101};
  clip->FullToProxyPoint(p);
  EXPECT_EQ(p.h, 50);
  clip->ProxyToFullPoint(p);
  EXPECT_EQ(p.h, 100);
  // A 360 x 243 proxy file maps as scale 0.5.
  clip->SetProxyFootage(FSSpec{}, kRawFootageType, Rect{0, 0, 243, 360});
  // The scale of 1.0 passed here plays no part in file mode. The factor comes from the proxy
  // footage's bounds against the clip's: 360 / 720 and 243 / 486 are both 0.5.
  clip->SetProxy(true, kProxyFile, Rect{0, 0, 0, 0}, 1.0f);
  float src[4] = {100, 50, 300, 200}, dst[4];
  clip->FullToProxyFloatRect(src, dst);
  EXPECT_EQ(dst[0], 50.0f);
  EXPECT_EQ(dst[3], 100.0f);
  Rect full{0, 0, 243, 360}, mapped;
  clip->ProxyToFullRect(full, mapped);
  EXPECT_EQ(mapped.bottom, 486);
  EXPECT_EQ(mapped.right, 720);
}

// The range is 1 to 10, so frame 0 is clamped to 1 and frame 99 to 10. The entry is stored under
// the clamped number, which is why asking for 0 and then 1 leaves a single stored frame.
TEST_F(ClipModelTest, FramesAreClampedFilledAndStoredOnce) {
  std::unique_ptr<Clip> clip(
      NewPlainClip(Rect{0, 0, 8, 8}, ClipFrameRange{false, 1, 10}, RGBColor{0xFFFF, 0x8000, 0}));
  GrPortPtr first = clip->GetFrame(0);
  EXPECT_EQ(clip->GetFrame(1), first) << "frame 0 is frame 1";
  EXPECT_EQ(clip->CountStoredFrames(), 1u);
  EXPECT_NE(clip->GetFrame(99), first);
  EXPECT_TRUE(clip->IsFrameInMemory(10));
  const std::vector<UInt8> bytes = PortBytes(first);
  // Colour components are 16 bits wide and the pixel keeps their high byte, in B, G, R, A order:
  // red 0xFFFF gives 0xFF and green 0x8000 gives 0x80.
  EXPECT_EQ(bytes[0], 0x00);  // blue
  EXPECT_EQ(bytes[1], 0x80);  // green
  EXPECT_EQ(bytes[2], 0xFF);  // red
  EXPECT_EQ(bytes[3], 0xFF);  // alpha: the set-alpha value
  EXPECT_FALSE(clip->IsFrameModified(1));
  // No call tells the clip about this paint; writing through the port's write lock is enough to
  // make the frame count as modified.
  PaintPattern(first, 1);
  EXPECT_TRUE(clip->AnyFrameModified());
  clip->MarkAllFramesClean();
  EXPECT_FALSE(clip->AnyFrameModified());
  bool changed = false;
  // The flags are indexed from the first frame of the range: entry 0 is frame 1 and entry 9 is
  // frame 10, the two frames fetched above.
  const std::vector<UInt8>& flags = clip->GetResidentFrameFlags(&changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(flags, (std::vector<UInt8>{1, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(ClipModelTest, RangesOutsideTheFrameRangeFallBackToInOut) {
  std::unique_ptr<Clip> clip(NewPlainClip(Rect{0, 0, 8, 8}, ClipFrameRange{false, 1, 10}));
  clip->SetInOutRange(ClipFrameRange{false, 3, 6});
  // Frames 5 to 20 reach past the clip's last frame, 10. The range is not cut to 5 to 10 but
  // replaced whole by the in/out range, 3 to 6.
  clip->SetLoadRange(ClipFrameRange{false, 5, 20});
  EXPECT_TRUE((clip->GetLoadRange() == ClipFrameRange{false, 3, 6}));
  EXPECT_EQ(ThrownCode([&] { clip->SetLoadRange(ClipFrameRange{}); }), kGenericError);
  // Narrowing the span to 4 to 5 also pulls in the in/out range, which was 3 to 6, and puts the
  // current frame on the first frame of the new span.
  clip->SetFrameSpan(ClipFrameRange{false, 4, 5});
  EXPECT_TRUE((clip->GetInOutRange() == ClipFrameRange{false, 4, 5}));
  EXPECT_EQ(clip->GetCurrentFrame(), 4);
}

TEST_F(ClipModelTest, OfflineFootageShowsOneSharedTestCard) {
  std::unique_ptr<Clip> clip(NewPlainClip(Rect{0, 0, 4, 16}, ClipFrameRange{false, 1, 5}));
  // The file is never written. With the footage marked offline, GetFrame must produce the card
  // without trying to read it, as a read would throw.
  clip->SetFootage(mDir.Spec("missing.vraw"), kRawFootageType);
  clip->SetFootageOffline(true);
  // Frame 4 is asked for first on purpose: the card must still be filed under frame 1, so that the
  // other frames find the same port.
  GrPortPtr card = clip->GetFrame(4);
  EXPECT_EQ(clip->GetFrame(2), card);
  EXPECT_EQ(clip->GetFrame(1), card) << "stored under the first frame";
  const std::vector<UInt8> px = PortBytes(card);
  // Eighths of 16 pixels: white, yellow, cyan, green, magenta, red, blue, black (B, G, R per
  // pixel).
  const UInt8 expected[8][3] = {{0xBF, 0xBF, 0xBF}, {0, 0xBF, 0xBF}, {0xBF, 0xBF, 0}, {0, 0xBF, 0},
                                {0xBF, 0, 0xBF},    {0, 0, 0xBF},    {0xBF, 0, 0},    {0, 0, 0}};
  // Each bar is 2 pixels or 8 bytes wide, so bar * 8 is the offset of its first pixel in the top
  // row. Alpha is not compared.
  for (int bar = 0; bar < 8; ++bar)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(px[size_t(bar) * 8 + size_t(c)], expected[bar][c]) << bar;
}

// A blank frame reads as modified but is no unsaved paint; once drawn into it is never dropped
// unwritten, and a slot never written cannot be paged in: the port says so instead of waiting.
TEST_F(ClipModelTest, BlankFramesOfADurudIvozeClip) {
  // This replaces the page store, so it has to come before the clip creates frames that are tied
  // to a store.
  UseQueuedFiles();
  std::unique_ptr<Clip> clip(
      NewPlainClip(Rect{0, 0, 64, 64}, ClipFrameRange{false, 1, 4}, {}, true));
  clip->SetFootage(mDir.Spec("unused.vraw"), kRawFootageType);
  // The second argument asks for a blank frame, so the footage file, which does not exist, is not
  // read.
  GrPortPtr blank = clip->GetFrame(2, true);
  EXPECT_TRUE(clip->IsFrameModified(2));
  EXPECT_FALSE(clip->AnyFrameModified());
  auto* tag = dynamic_cast<CacheFileTag*>(blank->GetTag(kPortFileTagKind));
  ASSERT_NE(tag, nullptr);
  // Slots count from 0 at the clip's first frame, so frame 2 of a range starting at 1 has slot 1.
  EXPECT_EQ(tag->GetSlot(), 1);
  // A result of 0 from rfind with start position 0 means the name begins with that text: the cache
  // file is named after the footage, without its extension.
  EXPECT_EQ(Leaf(tag->GetCacheFile()->GetPath()).rfind("unused ", 0), 0u);

  GrPortPtr untouched = clip->GetFrame(3, true);
  // PageOut hands its world record to the caller, who must Dispose it and then delete it. Nothing
  // was drawn here, so the slot stays unwritten and the page-in below fails with eofErr, leaving
  // the port out of memory.
  WorldRecord* world = untouched->PageOut();
  ASSERT_NE(world, nullptr);
  world->Dispose();
  delete world;
  EXPECT_EQ(ThrownCode([&] { untouched->PageInAndWait(); }), eofErr);
  EXPECT_FALSE(untouched->IsResident());

  PaintPattern(blank, 7);
  const std::vector<UInt8> painted = PortBytes(blank);
  world = blank->PageOut();
  ASSERT_NE(world, nullptr);
  world->Dispose();
  delete world;
  ASSERT_NE(tag->GetCacheFile()->FindFrame(1), nullptr) << "written to its slot";
  // PortBytes takes a waiting read lock, which brings the paged-out pixels back from the slot
  // before they are compared.
  EXPECT_EQ(PortBytes(blank), painted);
}

TEST_F(ClipModelTest, ReferencesFollowTheirClip) {
  // A raw pointer, because the test deletes the clip while references to it still exist. A ClipRef
  // does not keep its clip alive.
  auto* clip = NewPlainClip(Rect{0, 0, 8, 8}, ClipFrameRange{false, 1, 2});
  const UInt32 before = ClipRef::GetSerialCounter();
  ClipRef a(clip);
  ClipRef b(a);
  // A copy draws a serial number of its own, so two references count two. Equality looks at the
  // clip and not at the serial, so a and b still compare equal.
  EXPECT_EQ(ClipRef::GetSerialCounter(), before + 2);
  EXPECT_NE(a.GetSerialNumber(), b.GetSerialNumber());
  EXPECT_TRUE(a == b);
  a = a;
  EXPECT_EQ(a.GetClip(), clip);
  // Both references must notice the deletion: GetClip then throws instead of returning a dangling
  // pointer, and HasClip turns false.
  delete clip;
  EXPECT_EQ(ThrownCode([&] { a.GetClip(); }), kNilPointerError);
  EXPECT_FALSE(b.HasClip());
}

TEST(RawFootageTest, HeaderChecks) {
  // Builds the 32-byte header with every field big-endian: width at 8, height at 10, first frame
  // at 12, frame count at 16, time scale at 20 and duration at 24. The last four bytes stay zero.
  auto header = [](UInt16 w, UInt16 h, SInt32 first, UInt32 count, UInt32 duration) {
    std::vector<UInt8> b(32, 0);
    auto put32 = [&](size_t at, UInt32 v) {
      for (int i = 0; i < 4; ++i) b[at + i] = UInt8(v >> (24 - 8 * i));
    };
    put32(0, kRawFootageType);
    put32(4, 1);
    b[8] = UInt8(w >> 8), b[9] = UInt8(w), b[10] = UInt8(h >> 8), b[11] = UInt8(h);
    put32(12, UInt32(first));
    put32(16, count);
    put32(20, 30000);
    put32(24, duration);
    return b;
  };
  struct Row {
    std::vector<UInt8> bytes;
    UInt64 fileSize;
    const char* reason;  // null: accepted
  };
  // The accepted row needs 2 x 2 x 4 x 3 = 48 bytes of pixels behind the 32-byte header, exactly
  // the 80 given. A fourth frame needs 64 and is refused. The file size is only a number passed
  // in, so huge footage can be tested without a file.
  const Row rows[] = {
      {header(2, 2, 1, 3, 1000), 32 + 48, nullptr},
      {header(0, 2, 1, 3, 1000), 80, "raw footage: width 0, 1 to 16384 allowed"},
      {header(2, 16385, 1, 3, 1000), 80, "raw footage: height 16385, 1 to 16384 allowed"},
      {header(2, 2, 1, 0, 1000), 80, "raw footage: frame count 0, at least 1 needed"},
      {header(2, 2, 0x7FFFFFFF, 2, 1000), 80,
       "raw footage: frame count 2, last frame beyond 32 bits"},
      {header(2, 2, 1, 3, 0), 80,
       "raw footage: frame duration 0, a rate of 1 to 2^31-1 units needed"},
      {header(2, 2, 1, 4, 1000), 80, "raw footage: frame bytes 64, more than the file holds"},
      // 16384 x 16384 x 4 x 4096 frames wraps 32 bits many times over; 64 bits do not.
      {header(16384, 16384, 1, 4096, 1000), 80,
       "raw footage: frame bytes 4398046511104, more than the file holds"},
  };
  for (const Row& r : rows) {
    RawFootageHeader h;
    std::string reason;
    const bool ok = ParseRawFootageHeader(r.bytes.data(), r.bytes.size(), r.fileSize, &h, &reason);
    EXPECT_EQ(ok, r.reason == nullptr) << reason;
    if (r.reason) {
      EXPECT_EQ(reason, r.reason);
    }
  }
}

// --- Footage
// ----------------------------------------------------------------------------------------

class FootageTest : public ClipTest {
 protected:
  void SetUp() override {
    ClipTest::SetUp();
    // Opening raw footage needs an importer that accepts it, so it is registered before a test
    // builds its first clip.
    RegisterRawFrameImporter();
  }
  // Frames whose every byte depends on the frame number.
  static std::vector<UInt8> FrameBytes(UInt16 w, UInt16 h, SInt32 frame) {
    std::vector<UInt8> bytes(size_t(w) * h * 4);
    // i * 11 repeats every 256 bytes, so the rows of a 128-pixel frame, 512 bytes each, would all
    // be alike. Adding i >> 9 makes neighbouring rows differ, and frame * 37 sets frames apart, so
    // a misplaced row or frame shows up.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = UInt8(frame * 37 + i * 11 + (i >> 9));
    return bytes;
  }
  FSSpec WriteFootage(const std::string& name, UInt16 w, UInt16 h, SInt32 first, UInt32 count) {
    RawFootageHeader header;
    header.width = w;
    header.height = h;
    header.firstFrame = first;
    header.frameCount = count;
    header.timeScale = 24000;
    std::vector<std::vector<UInt8>> frames;
    for (UInt32 i = 0; i < count; ++i) frames.push_back(FrameBytes(w, h, first + SInt32(i)));
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(WriteRawFootage(mDir.Path(name), header, frames));
    return mDir.Spec(name);
  }
};

TEST_F(FootageTest, AFootageClipTakesItsNameRangeAndRateFromTheFile) {
  std::unique_ptr<Clip> clip(new Clip(WriteFootage("shot.vraw", 720, 486, 10, 3), kRawFootageType));
  EXPECT_EQ(clip->GetName(), "shot.vraw");
  EXPECT_TRUE((clip->GetFrameRange() == ClipFrameRange{false, 10, 12}));
  EXPECT_TRUE((clip->GetLoadRange() == ClipFrameRange{false, 10, 12})) << "all of them fit";
  // The rate comes from the header's time scale of 24000. The frame size alone would have
  // suggested 29.97, while the aspect of 0.9 does match the guess for 720 x 486.
  EXPECT_EQ(clip->GetFrameRate(), 24.0);
  EXPECT_EQ(clip->GetPixelAspect(), 0.9);
  EXPECT_EQ(PortBytes(clip->GetFrame(11)), FrameBytes(720, 486, 11));
  EXPECT_EQ(clip->GetFrame(11)->GetTag(kPortClipTagKind)->GetKind(), kPortClipTagKind);

  // A longer clip gets the budget's count from its first frame.
  // 72 x 48 frames of 13,824 bytes: five in reserve and 66 more fit.
  SetReferenceBudgetForTesting(71 * 13824);
  std::unique_ptr<Clip> longer(new Clip(WriteFootage("long.vraw", 72, 48, 1, 70), kRawFootageType));
  EXPECT_TRUE((longer->GetLoadRange() == ClipFrameRange{false, 1, 66}));
  EXPECT_TRUE((longer->GetInOutRange() == ClipFrameRange{false, 1, 66}));
}

// The clip's own settings outlive its footage being opened again (as a project's clip is): the
// importer knows nothing of them.
TEST_F(FootageTest, ReopenedFootageKeepsTheClipsPreserveTransparency) {
  std::unique_ptr<Clip> clip(new Clip(WriteFootage("kept.vraw", 16, 16, 1, 2), kRawFootageType));
  clip->SetPreserveTransparency(true);
  clip->OpenFootage(true);
  EXPECT_TRUE(clip->GetPreserveTransparency());
}

TEST_F(FootageTest, AFailedReadLeavesNoEntry) {
  std::unique_ptr<Clip> clip(new Clip(WriteFootage("gone.vraw", 16, 16, 1, 4), kRawFootageType));
  // The clip is already open when its file goes, so the failure comes from reading the frame. The
  // entry made for it must not stay behind as a stored frame.
  std::filesystem::remove(mDir.Path("gone.vraw"));
  EXPECT_EQ(ThrownCode([&] { clip->GetFrame(2); }), fnfErr);
  EXPECT_EQ(clip->CountStoredFrames(), 0u);
  SInt32 plain = 0;
  // The constructor throws a bare SInt32 and not an LException, so ThrownCode would let it
  // through; it is caught by hand.
  try {
    Clip bad(mDir.Spec("gone.vraw"), kRawFootageType);
  } catch (SInt32 code) {
    plain = code;
  }
  EXPECT_EQ(plain, kNoImporterError) << "no importer fits a file that is not there";
}

TEST_F(FootageTest, ALoadStoppedByANearlyFullDiskSaysSo) {
  QueuedAsyncFileSystem& fs = UseQueuedFiles();
  std::unique_ptr<Clip> clip(new Clip(WriteFootage("load.vraw", 64, 64, 1, 6), kRawFootageType));
  // Starts as true so that the false below proves LoadFrames wrote it. The return value is 0 for a
  // stopped load as well, so this flag is the only sign of one.
  bool stopped = true;
  EXPECT_EQ(clip->LoadFrames(ClipFrameRange{false, 1, 6}, &stopped), 0);
  EXPECT_FALSE(stopped);
  EXPECT_EQ(clip->CountStoredFrames(), 6u);
  // Drops the six loaded frames, so that the count of 0 after the stopped load shows that nothing
  // was read.
  clip->DiscardAllFrames();
  fs.SetDiskFigures(mScratch, DiskFigures{8, 512, 100, 4000000});
  Store().RefreshDiskSpace();  // as the idle task does
  EXPECT_EQ(clip->LoadFrames(ClipFrameRange{false, 1, 6}, &stopped), 0);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(clip->CountStoredFrames(), 0u);
  // Only the third figure changes, from 100 to 100000. RefreshDiskSpace is not called this time,
  // so the load has to pick up the new figure itself.
  fs.SetDiskFigures(mScratch, DiskFigures{8, 512, 100000, 4000000});
  EXPECT_EQ(clip->LoadFrames(ClipFrameRange{false, 1, 6}, &stopped), 0);
  EXPECT_FALSE(stopped) << "the disk state is measured again";
}

// Five frames of 16384 x 13108 pixels take 4,295,229,440 bytes, which a 32-bit product wraps to
// 262,144: the check must refuse them.
TEST_F(ClipModelTest, FrameMemoryIsCheckedInSixtyFourBits) {
  // Takes the place of real message boxes, so an alert cannot block the run. It lives on the stack
  // and must be unregistered before the test returns.
  RecordingBoxes boxes;
  SetMessageBoxService(&boxes);
  EXPECT_EQ(ThrownCode([] {
              delete NewPlainClip(Rect{0, 0, 16384, 13108}, ClipFrameRange{false, 1, 2});
            }),
            memFullErr);
  SetMessageBoxService(nullptr);
}

// Under memory pressure every frame of a clip longer than the budget plays with its own bytes,
// through the platform's overlapped file backend, twice over (the second pass pages back in).
TEST_F(FootageTest, PlaysThroughEveryFrameUnderMemoryPressure) {
  struct Row {
    const char* what;
    bool cacheUnmodified;
    bool durudIvoze;
  };
  const Row rows[] = {
      {"unmodified frames written to the page file", true, false},
      {"unmodified frames dropped and read again", false, false},
      {"frames in the DurudIvoze file", true, true},
  };
#ifdef _WIN32
  EXPECT_EQ(dynamic_cast<QueuedAsyncFileSystem*>(&Store().GetFileSystem()), nullptr)
      << "the Win32 backend";
#endif
  const UInt16 w = 128, h = 64;  // 32 KB a frame: large enough to be paged
  const UInt32 frames = 16;
  const FSSpec footage = WriteFootage("play.vraw", w, h, 1, frames);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    GetPortPageStore().SetCacheUnmodifiedFrames(r.cacheUnmodified);
    // Six frames of 32,768 bytes against a clip of sixteen, so frames must leave memory within the
    // first pass.
    SetGWorldBudgetForTesting(UInt32(w) * h * 4 * 6);  // six frames
    std::unique_ptr<Clip> clip(new Clip(footage, kRawFootageType));
    // Set before the first GetFrame, so that every frame of this clip is created under the chosen
    // mode.
    clip->SetDurudIvoze(r.durudIvoze);
    for (int pass = 0; pass < 2; ++pass) {
      for (SInt32 f = 1; f <= SInt32(frames); ++f) {
        GrPortPtr port = clip->GetFrame(f);
        ASSERT_EQ(PortBytes(port), FrameBytes(w, h, f)) << "pass " << pass << " frame " << f;
      }
    }
    bool changed = false;
    const std::vector<UInt8>& resident = clip->GetResidentFrameFlags(&changed);
    size_t inMemory = 0;
    for (UInt8 flag : resident) inMemory += flag;
    EXPECT_LT(inMemory, frames) << "the budget held only some";
    EXPECT_GT(GetGWorldBytesInUse(), 0u);
    if (r.durudIvoze) {
      EXPECT_GT(clip->GetCacheFile()->CountFrames(), 0u);
    }
    // Page files are expected in the first row only: the second drops unmodified frames and reads
    // them again, and the third keeps them in the clip's own cache file.
    EXPECT_EQ(!Store().GetPageFiles().empty(), r.cacheUnmodified && !r.durudIvoze)
        << "where frames went";
    // The clip has to go before the next row, which shares this store and expects no page files
    // left over from the first.
    clip.reset();
    SetGWorldBudgetForTesting(256u << 20);
  }
  GetPortPageStore().SetCacheUnmodifiedFrames(true);
}

}  // namespace
