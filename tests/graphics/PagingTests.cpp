/*
 * Checks how offscreen pixel memory is charged to a budget, and how ports lose their pixels when
 * it runs out and get them back on a later lock or pixel read. A page-out goes through the current
 * page store, unless the frame can be dropped because a callback or footage can rebuild it.
 * Budgets, the page store and the message box service are global, so a test that installs a local
 * object takes it out again before that object dies.
 */
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/Alerts.h"
#include "graphics/PortTags.h"
#include "graphics/StLockPxls.h"
#include "tests/graphics/GraphicPortTestSupport.h"

namespace {

// Grants requests up to and including a limit and logs the sizes asked for, so a test can see
// where the probe stopped.
class FakeWorkingSet : public WorkingSetService {
 public:
  explicit FakeWorkingSet(UInt64 limit) : mLimit(limit) {}
  bool SetWorkingSetSize(UInt64 bytes) override {
    mAsked.push_back(bytes);
    return bytes <= mLimit;
  }
  UInt64 mLimit;
  std::vector<UInt64> mAsked;
};

// In the rows with a refusal the budget is half the first refused size: with 80 MB granted, 96 is
// refused and the budget is 48.
TEST(ImageMemoryBudgetTest, WorkingSetProbe) {
  struct Row {
    UInt64 grantedUpTo;
    UInt32 budget;
  };
  const Row rows[] = {
      {0, 32u << 20},           // 64 MB refused at once
      {80u << 20, 48u << 20},   // 64 and 80 granted, 96 refused
      {112u << 20, 64u << 20},  // up to 112 granted, 128 refused
      {~0ull, 1024u << 20},     // everything granted: the cap stops the probe
  };
  for (const Row& r : rows) {
    FakeWorkingSet ws(r.grantedUpTo);
    ProbeGWorldBudget(ws);
    EXPECT_EQ(GetGWorldBudget(), r.budget) << r.grantedUpTo;
    EXPECT_LE(ws.mAsked.back(), kWorkingSetProbeCap);
  }
}

TEST(ImageMemoryBudgetTest, ChargesRefusalAndRemaining) {
  SetGWorldBudgetForTesting(0);
  GWorldPtr w = nullptr;
  Rect r = MakeRect(0, 0, 486, 720);
  EXPECT_EQ(NewBudgetedGWorld(&w, k8IndexedGrayPixelFormat, &r, nullptr, nullptr, 0), memFullErr);
  EXPECT_EQ(w, nullptr);
  // 720 * 486 * 4 = 1,399,680 bytes, so after the grey frame exactly one byte of budget is left.
  SetGWorldBudgetForTesting(1399680 + 1);
  ASSERT_EQ(NewBudgetedGWorld(&w, k8IndexedGrayPixelFormat, &r, nullptr, nullptr, 0), noErr);
  EXPECT_EQ(GetGWorldBytesInUse(), 1399680u) << "a grey matte is charged as a 32-bit frame";
  EXPECT_EQ(GetGWorldBudgetRemaining(), 1u);
  GWorldPtr big = nullptr;
  Rect film = MakeRect(0, 0, 1556, 2048);
  // One byte left is enough for a 2048 x 1556 frame of 12,746,752 bytes: a request is refused once
  // nothing remains, not when it is larger than the rest. Use can therefore pass the budget.
  ASSERT_EQ(NewBudgetedGWorld(&big, k32BGRAPixelFormat, &film, nullptr, nullptr, 0), noErr);
  EXPECT_EQ(GetGWorldBytesInUse(), 1399680u + 12746752u);
  // The remainder stops at zero; a plain unsigned subtraction here would wrap to a huge number.
  EXPECT_EQ(GetGWorldBudgetRemaining(), 0u);
  GWorldPtr refused = nullptr;
  EXPECT_EQ(NewBudgetedGWorld(&refused, k32BGRAPixelFormat, &r, nullptr, nullptr, 0), memFullErr);
  DisposeBudgetedGWorld(big);
  DisposeBudgetedGWorld(w);
  EXPECT_EQ(GetGWorldBytesInUse(), 0u);
}

TEST(ImageMemoryBudgetTest, WarnIfOverBudgetThrowsWithTheMessage) {
  struct Boxes : MessageBoxService {
    SInt16 Show(const char* text, bool) override {
      shown = text;
      return 1;
    }
    void BeginModal() override {}
    void EndModal() override {}
    SInt16 ShowResourceAlert(ResID, ConstStr255Param, ConstStr255Param, ConstStr255Param,
                             ConstStr255Param) override {
      return 0;
    }
    std::string shown;
  } boxes;
  SetMessageBoxService(&boxes);
  SetGWorldBudgetForTesting(4u << 20);
  // 2,880 row bytes * 486 rows * 5 frames = 6,998,400 bytes, about 6.67 MB, which the message cuts
  // down to 6.
  EXPECT_EQ(ThrownCode([] { WarnIfOverBudget(MakeRect(0, 0, 486, 720), 2880); }), memFullErr);
  EXPECT_EQ(
      boxes.shown,
      "Warning, this operation requires more memory.  The application will attempt to continue, "
      "however \n"
      "it is recommended that you close other applications or work with smaller sized clips.\n"
      " Required 6 Mb, available 4 Mb.");
  // The exception's words say the same and mark it as told, so an importer says nothing more.
  try {
    WarnIfOverBudget(MakeRect(0, 0, 486, 720), 2880);
    ADD_FAILURE() << "no exception";
  } catch (const LException& e) {
    EXPECT_STREQ(e.what(),
                 "memory budget: 720 x 486 pixels need 6 Mb for five frames, 4 Mb available");
    EXPECT_TRUE(IsOverBudgetFailure(e.what()));
  }
  EXPECT_FALSE(IsOverBudgetFailure("PNG: read beyond end of data"));
  // boxes is a local, so the service pointer must be cleared before the function returns.
  SetMessageBoxService(nullptr);
  // 7 MB is 7,340,032 bytes, just above the 6,998,400 needed; ThrownCode gives 0 when nothing is
  // thrown.
  SetGWorldBudgetForTesting(7u << 20);
  EXPECT_EQ(ThrownCode([] { WarnIfOverBudget(MakeRect(0, 0, 486, 720), 2880); }), 0);
}

using PagingTest = PortTest;

TEST_F(PagingTest, FramesThatFitInBudget) {
  SetReferenceBudgetForTesting(100000000);
  Rect frame = MakeRect(0, 0, 486, 720);
  EXPECT_EQ(FramesThatFitInBudget(frame, frame, 32), 66);
  EXPECT_EQ(FramesThatFitInBudget(MakeRect(0, 0, 0, 0), frame, 32), 1);
  SetReferenceBudgetForTesting(1000);
  EXPECT_EQ(FramesThatFitInBudget(frame, frame, 32), 1) << "never below one";
}

// Fills a port's pixels with a pattern that depends on the seed.
void FillPattern(const GrPortPtr& p, UInt32 seed) {
  StPxlAccess<UInt8> access(p, kLockWrite);
  for (SInt32 v = 0; v < p->GetHeight(); ++v) {
    UInt8* row = access.Row(v);
    // Row bytes, not the width, bound the inner loop, since PixelBytes copies any padding as well.
    // Row 1, byte 2, seed 3 gives 31 + 14 + 3 = 48.
    for (SInt32 i = 0; i < p->GetRowBytes(); ++i) row[i] = UInt8((v * 31 + i * 7 + seed) & 0xFF);
  }
}

// Locks with kLockWait, so a port that is out of memory is paged in first, and returns a copy that
// stays valid after the lock ends.
std::vector<UInt8> PixelBytes(const GrPortPtr& p) {
  StLockPxls lock(p, kLockRead, kLockWait);
  const UInt8* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
  return std::vector<UInt8>(base, base + size_t(p->GetRowBytes()) * p->GetHeight());
}

TEST_F(PagingTest, AllocatingPastTheBudgetPagesOutTheLeastRecentlyUsedToARealFile) {
  const UInt32 frameBytes = 640u * 480 * 4;  // 1,228,800
  SetGWorldBudgetForTesting(3 * frameBytes);
  GrPortPtr a = NewPort(640, 480), b = NewPort(640, 480), c = NewPort(640, 480);
  FillPattern(a, 1);
  FillPattern(b, 2);
  FillPattern(c, 3);
  std::vector<UInt8> aBytes = PixelBytes(a);
  // PixelBytes has just locked a, so b and c are touched afterwards to put it behind them.
  b->Touch();
  c->Touch();  // a is now the least recently used
  GrPortPtr d = NewPort(640, 480);
  EXPECT_FALSE(a->HoldsPixels());
  EXPECT_FALSE(a->IsResident());
  // A purge runs until it has freed more than 2 MB and a gives back 1,228,800 bytes, so one of b
  // and c may go as well.
  EXPECT_TRUE(b->HoldsPixels() || c->HoldsPixels());
  EXPECT_EQ(a->GetDiskMark(), a->GetChangeCount());
  auto* tag = static_cast<PortFileTag*>(a->GetTag(kPortFileTagKind));
  ASSERT_NE(tag, nullptr);
  // The page file on disk holds exactly the pixels.
  {
    std::ifstream file(tag->GetFile()->GetPath(), std::ios::binary);
    ASSERT_TRUE(file.is_open());
    // Slots have one size, so slot n starts at n times that size; the cast comes first so that the
    // product is computed as a stream offset.
    file.seekg(std::streamoff(tag->GetSlot()) * tag->GetFile()->GetSlotBytes());
    std::vector<UInt8> disk(aBytes.size());
    file.read(reinterpret_cast<char*>(disk.data()), std::streamsize(disk.size()));
    EXPECT_EQ(disk, aBytes);
  }
  UInt32 changes = a->GetChangeCount();
  {
    StLockPxls lock(a, kLockRead, kLockWait);
    EXPECT_TRUE(a->IsResident());
  }
  EXPECT_EQ(PixelBytes(a), aBytes);
  EXPECT_EQ(a->GetChangeCount(), changes);
  EXPECT_TRUE(a->IsSavedToDisk());
}

TEST_F(PagingTest, ALazyLockWaitsAtTheFirstAccess) {
  GrPortPtr a = NewPort(200, 100);
  FillPattern(a, 9);
  std::vector<UInt8> bytes = PixelBytes(a);
  // PageOut detaches the world and hands it over, so the caller must Dispose it and delete the
  // record; null means the port kept its pixels.
  WorldRecord* record = a->PageOut();
  ASSERT_NE(record, nullptr);
  record->Dispose();
  delete record;
  StLockPxls lazy(a, kLockRead, 0);
  // Without kLockWait a lock on a paged-out port is not taken yet; GetBaseAddr does the page-in
  // and the locking.
  EXPECT_FALSE(lazy.IsLocked());
  const UInt8* base = reinterpret_cast<const UInt8*>(lazy.GetBaseAddr());
  EXPECT_TRUE(lazy.IsLocked());
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), base));
}

TEST_F(PagingTest, ABlankFrameNeverWrittenComesBackWhite) {
  GrPortPtr a = NewPort(100, 100);
  WorldRecord* record = a->PageOut();
  ASSERT_NE(record, nullptr) << "its change count is above its disk mark: it is written";
  record->Dispose();
  delete record;
  UInt32 pixel = 0;
  a->GetPixel32(50, 50, &pixel);
  EXPECT_EQ(pixel & 0x00FFFFFF, 0x00FFFFFFu);
}

TEST_F(PagingTest, SmallLockedAndCurrentPortsStay) {
  // 10,239 bytes of pixels stay, 10,240 may go: a grey port's row bytes are its width rounded to 4.
  GrPortPtr small, large;
  // 10,236 is the largest multiple of 4 below the limit, so these one-row grey ports sit on either
  // side of it.
  GraphicPort::NewOffscreen(small, MakeRect(0, 0, 1, 10236), kPixelFormatGrey, 0, 1);
  GraphicPort::NewOffscreen(large, MakeRect(0, 0, 1, 10240), kPixelFormatGrey, 0, 1);
  ASSERT_LT(small->GetRowBytes() * small->GetHeight(), 10240);
  ASSERT_EQ(large->GetRowBytes() * large->GetHeight(), 10240);
  EXPECT_EQ(small->PageOut(), nullptr);
  GrPortPtr frame = NewPort(64, 64);
  {
    StLockPxls lock(frame, kLockRead, 0);
    EXPECT_EQ(frame->PageOut(), nullptr);
  }
  {
    StPortChange current(frame, kLockRead);
    // The lock of the port change keeps it too; check the current-port rule on its own.
  }
  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);
  // No StLockPxls is alive here, so the refusal comes from the frame being the current port.
  SetGWorld(frame->GetColorPort(), nullptr);
  EXPECT_EQ(frame->PageOut(), nullptr);
  SetGWorld(savedPort, savedDevice);
  WorldRecord* record = large->PageOut();
  ASSERT_NE(record, nullptr);
  record->Dispose();
  delete record;
}

bool gDiscardAnswer = true;
int gDiscardCalls = 0;
bool Discard(SInt32, SInt32) {
  ++gDiscardCalls;
  return gDiscardAnswer;
}
// Runs while PurgePorts is asking about a port, so its own call must come back with 0 instead of
// starting a second pass over the ports.
bool NestedPurge(SInt32, SInt32) {
  EXPECT_EQ(PurgePorts(0), 0) << "a purge inside a purge returns at once";
  return true;
}

TEST_F(PagingTest, DiscardedPortsAreDroppedAndRebuildablePortsGiveTheirWorld) {
  SetGWorldBudgetForTesting(2 * 256u * 256 * 4);
  GrPortPtr cached = NewPort(256, 256, kPixelFormatBGRA, 0);
  cached->SetDiscardCallback(Discard, 1, 2);
  GWorldPtr world = cached->GetColorPort();
  // Uses up the second half of the budget, so the next NewPort has to take memory from an existing
  // port.
  GrPortPtr other = NewPort(256, 256);
  gDiscardCalls = 0;
  GrPortPtr fresh = NewPort(256, 256);
  EXPECT_EQ(fresh->GetColorPort(), world) << "the rebuildable port gave its world";
  EXPECT_EQ(gDiscardCalls, 1);
  EXPECT_FALSE(cached->HoldsPixels());
  EXPECT_EQ(cached->GetTag(kPortFileTagKind), nullptr) << "dropped, never written";
  fresh.Release();
  other->SetDiscardCallback(NestedPurge, 0, 0);
  PurgePorts(0);
  EXPECT_FALSE(other->HoldsPixels());
}

TEST_F(PagingTest, AReadAheadPageInPurgesTheMostRecentlyUsedPortsFirst) {
  // Three 4 MB frames fill the budget; paging a fourth back in frees one of them (a purge stops
  // past 2 MB): the oldest for a plain lock, the newest for a read-ahead.
  struct Row {
    SInt32 flags;
    int paged;  // 0: the oldest of the three
  };
  const Row rows[] = {{kLockWait, 0}, {kLockWait | kLockReadAhead, 2}};
  const UInt32 frameBytes = 1024u * 1024 * 4;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.flags);
    SetGWorldBudgetForTesting(3 * frameBytes);
    GrPortPtr back = NewPort(1024, 1024);
    // Paged out before the other three exist; otherwise back would be charged too and the third of
    // them would already start a purge.
    WorldRecord* record = back->PageOut();
    ASSERT_NE(record, nullptr);
    record->Dispose();
    delete record;
    GrPortPtr held[3] = {NewPort(1024, 1024), NewPort(1024, 1024), NewPort(1024, 1024)};
    {
      StLockPxls lock(back, kLockRead, r.flags);
      EXPECT_TRUE(back->HoldsPixels());
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(held[i]->HoldsPixels(), i != r.paged) << i;
    back.Release();
    for (GrPortPtr& p : held) p.Release();
    PurgePorts(kPurgeAllBytes);
  }
}

TEST_F(PagingTest, UnchangedFootageFramesAreDroppedAndReadAgain) {
  struct Footage : FootageSource {
    bool HasFootage() const override { return true; }
    bool IsDurudIvozeEnabled() const override { return false; }
    void ReadFootageFrame(SInt32 frame, const GrPortPtr& port, bool) override {
      ++reads;
      port->RGBBackColor(RGBColor{0, 65535, 0});
      port->EraseRect(port->Bounds());
    }
    int reads = 0;
  } footage;
  // With this off, an unmodified footage frame is dropped instead of written, which is why no file
  // tag appears below.
  mStore->SetCacheUnmodifiedFrames(false);
  GrPortPtr f = NewPort(100, 100);
  // The tag gets footage's address; footage is declared before f and so outlives it.
  f->SetTag(new PortClipTag(&footage, 3));
  WorldRecord* record = f->PageOut();
  ASSERT_NE(record, nullptr);
  record->Dispose();
  delete record;
  EXPECT_EQ(f->GetTag(kPortFileTagKind), nullptr);
  UInt32 pixel = 0;
  f->GetPixel32(1, 1, &pixel);
  EXPECT_EQ(footage.reads, 1);
  const UInt8* bytes = reinterpret_cast<const UInt8*>(&pixel);
  EXPECT_EQ(bytes[1], 0xFF);  // 'BGRA': green
  // Red must be 0, since a blank white frame would have 0xFF in the green byte too.
  EXPECT_EQ(bytes[2], 0x00);
}

// Fails before any transfer: AssignPageSlot throws, so a page-out gets no slot to write to.
class FailingStore : public PortPageStore {
 public:
  void AssignPageSlot(GraphicPort&) override { ThrowLException(dskFulErr); }
  void WriteFrame(GraphicPort&, const void*, const PortFileTag&) override {}
  void ReadFrame(GraphicPort&, void*, const PortFileTag&) override {}
};

TEST_F(PagingTest, AFailedWriteKeepsThePixelsAndIsReportedByTheNextFailingAllocation) {
  FailingStore failing;
  SetPortPageStore(&failing);
  // One 256 x 256 frame fills the budget exactly, so later allocations depend on paging a out,
  // which this store prevents.
  SetGWorldBudgetForTesting(256u * 256 * 4);
  GrPortPtr a = NewPort(256, 256);
  EXPECT_EQ(a->PageOut(), nullptr);
  EXPECT_TRUE(a->HoldsPixels());
  EXPECT_FALSE(a->IsWritePending());
  // The failed page-out must give back its own lock, or the port would stay locked and could not
  // be paged out later.
  EXPECT_EQ(a->GetWorldRecord()->mLockCount, 0);
  EXPECT_EQ(failing.GetDiskState(), 1);
  EXPECT_EQ(failing.GetPendingDiskError(), dskFulErr);
  EXPECT_EQ(mStore->GetPendingDiskError(), noErr) << "the failing store's disks, not another's";
  WorldRecord record;
  // The allocation fails with the stored disk error, the cause, instead of a plain memory code.
  // Reporting it clears it, so the next failure carries 'nilP'.
  EXPECT_EQ(ThrownCode([&] { record.MakeWorld(MakeRect(0, 0, 100, 100), kPixelFormatBGRA, 0); }),
            dskFulErr);
  EXPECT_EQ(failing.GetPendingDiskError(), noErr);
  GrPortPtr b;
  EXPECT_EQ(ThrownCode([&] {
              GraphicPort::NewOffscreen(b, MakeRect(0, 0, 100, 100), kPixelFormatBGRA, 0, 1);
            }),
            'nilP');
  SetPortPageStore(mStore.get());
}

// Keeps frames in memory and says a transfer succeeded after moving only part of it, as a disk
// that fills up under a write, or a page file cut short, answers.
class ShortStore : public PortPageStore {
 public:
  // The tag has no file behind it; WriteFrame and ReadFrame leave it unread and use saved.
  void AssignPageSlot(GraphicPort& port) override { port.SetTag(new PortFileTag(nullptr, 0)); }
  void WriteFrame(GraphicPort& port, const void* pixels, const PortFileTag&) override {
    const size_t moved = FrameBytes(port) - writeShort;
    saved.assign(static_cast<const UInt8*>(pixels), static_cast<const UInt8*>(pixels) + moved);
    port.WriteCompleted(noErr, SInt32(moved));
  }
  void ReadFrame(GraphicPort& port, void* pixels, const PortFileTag&) override {
    const size_t moved = std::min(saved.size(), FrameBytes(port) - readShort);
    std::memcpy(pixels, saved.data(), moved);
    port.ReadCompleted(noErr, SInt32(moved));
  }
  static size_t FrameBytes(const GraphicPort& port) {
    return size_t(port.GetRowBytes()) * size_t(port.GetHeight());
  }
  // Bytes held back from a transfer; 0 moves the whole frame. Neither may exceed the frame size,
  // or the unsigned subtraction wraps.
  size_t writeShort = 0, readShort = 0;
  std::vector<UInt8> saved;
};

// A transfer that ends early is no page-out or page-in: the port keeps its pixels (or stays out
// of memory) and the error names the bytes moved; whole transfers then bring the pixels back.
TEST_F(PagingTest, ATransferThatEndsEarlyFailsNamingItsBytes) {
  ShortStore store;
  SetPortPageStore(&store);
  GrPortPtr p = NewPort(64, 48);
  const size_t frameBytes = ShortStore::FrameBytes(*p);
  ASSERT_EQ(frameBytes, 12288u);
  std::vector<UInt8> painted;
  {
    StLockPxls lock(p, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (size_t i = 0; i < frameBytes; ++i) base[i] = UInt8(i * 7 + 3);
    painted.assign(base, base + frameBytes);
  }
  // Turns a thrown LException into its code, a space and its text, so one search checks both.
  auto words = [](auto f) {
    try {
      f();
    } catch (const LException& e) {
      return std::to_string(e.GetErrorCode()) + " " + e.what();
    }
    return std::string("no error");
  };
  store.writeShort = 100;
  // 12,288 - 100 = 12,188 bytes written. The call streamed after << runs just when the check
  // fails, so a passing test tries this save once.
  EXPECT_NE(words([&] { p->SaveToDiskAndWait(); })
                .find(std::to_string(dskFulErr) +
                      " graphic port: page-out wrote 12,188 of the frame's 12,288 bytes"),
            std::string::npos)
      << words([&] { p->SaveToDiskAndWait(); });
  EXPECT_FALSE(p->IsSavedToDisk());
  EXPECT_EQ(p->PageOut(), nullptr) << "an unsaved frame stays in memory";
  store.writeShort = 0;
  p->SaveToDiskAndWait();
  WorldRecord* world = p->PageOut();
  ASSERT_NE(world, nullptr);
  world->Dispose();
  delete world;
  store.readShort = 1;
  EXPECT_NE(words([&] { p->PageInAndWait(); })
                .find(std::to_string(eofErr) +
                      " graphic port: page-in read 12,287 of the frame's 12,288 bytes"),
            std::string::npos)
      << words([&] { p->PageInAndWait(); });
  EXPECT_FALSE(p->IsResident());
  // The failed read left the stored frame usable, so the same page-in works once whole transfers
  // return.
  store.readShort = 0;
  p->PageInAndWait();
  {
    StLockPxls lock(p, kLockRead, kLockWait);
    const UInt8* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
    EXPECT_EQ(std::vector<UInt8>(base, base + frameBytes), painted);
  }
  SetPortPageStore(mStore.get());
}

TEST_F(PagingTest, FramesPastTheBudgetPageTheOldestOut) {
  // 66 frames of 720 x 486 stay in a budget of 100,000,000 bytes; once the budget is used up, each
  // request pages out the least recently used frames.
  SetGWorldBudgetForTesting(100000000);
  std::vector<GrPortPtr> frames;
  // 66 * 1,399,680 = 92,378,880 bytes, which leaves room, so no frame has to go yet.
  for (int i = 0; i < 66; ++i) frames.push_back(NewPort(720, 486));
  for (auto& f : frames) EXPECT_TRUE(f->HoldsPixels());
  for (int i = 66; i < 80; ++i) frames.push_back(NewPort(720, 486));
  int resident = 0;
  for (auto& f : frames) resident += f->HoldsPixels();
  EXPECT_EQ(GetGWorldBytesInUse() / 1399680u, UInt32(resident));
  // The budget can be passed by one frame: 71 frames use 99,377,280 bytes, the 72nd still finds
  // some left and brings the use to 100,776,960.
  EXPECT_LE(GetGWorldBytesInUse(), 100000000u + 1399680u);
  EXPECT_FALSE(frames.front()->HoldsPixels()) << "the oldest went first";
  EXPECT_TRUE(frames.back()->HoldsPixels());
}

// A frame wider than 4,095 pixels takes its row bytes from the pixel map's extension, and its
// rows go to the page file and come back whole.
TEST_F(PagingTest, WideFramesUseLongRowBytesAndPageWhole) {
  GrPortPtr wide = NewPort(5000, 3);
  ASSERT_EQ(wide->GetRowBytes(), 20000);
  std::vector<UInt8> before;
  {
    StLockPxls lock(wide, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    // The low byte of 13 * i repeats after 256 bytes; the i >> 9 term moves the pattern on by one
    // per 512 bytes, so a block displaced by 512 shows up. Byte 0 gives 0 and byte 512 gives 1.
    for (SInt32 i = 0; i < 20000 * 3; ++i) base[i] = UInt8(i * 13 + (i >> 9));
    before.assign(base, base + 20000 * 3);
  }
  WorldRecord* record = wide->PageOut();
  ASSERT_NE(record, nullptr);
  record->Dispose();
  delete record;
  {
    StLockPxls lock(wide, kLockRead, kLockWait);
    const UInt8* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
    EXPECT_EQ(std::vector<UInt8>(base, base + 20000 * 3), before);
  }
  // The last column through a copy, where a 16-bit row-bytes field would have wrapped.
  GrPortPtr narrow = NewPort(1, 3);
  wide->CopyTo(narrow, MakeRect(0, 4999, 3, 5000), narrow->Bounds(), kCopyModeCopy);
  StLockPxls lock(narrow, kLockRead, kLockWait);
  const UInt8* px = reinterpret_cast<const UInt8*>(lock.GetBaseAddr()) + 2 * narrow->GetRowBytes();
  // Pixel 4,999 starts at 4,999 * 4 = 19,996 in its row; two rows of 20,000 come before it, so the
  // bytes are 59,996 to 59,999, the last of the frame.
  EXPECT_EQ(std::vector<UInt8>(px, px + 4), std::vector<UInt8>(before.begin() + 2 * 20000 + 19996,
                                                               before.begin() + 2 * 20000 + 20000));
}

}  // namespace
