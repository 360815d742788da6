// Disk cache files: slot figures and names, page slots shared by geometry, transfers that complete
// only in alertable waits with their errors, the stream form and its checks, and disk space.
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/Alerts.h"
#include "base/PStrings.h"
#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/streams/StreamContext.h"
#include "tests/clip/ClipTestSupport.h"

namespace {

CacheFile* NewFile(CacheFilePageStore& store, const char* name, const Rect& bounds, SInt32 rowBytes,
                   UInt32 flags) {
  // The cache file takes its name as a Pascal string. The new object is returned bare, and callers
  // put it straight into a CacheFilePtr or hand it over likewise.
  Str255 pname;
  PStrFromCStr(pname, name);
  return new CacheFile(store, pname, bounds, rowBytes, flags);
}

using CacheFileTest = ClipTest;

TEST_F(CacheFileTest, SlotFiguresFollowTheSectorSize) {
  struct Row {
    SInt16 height;
    SInt32 rowBytes;
    UInt32 sector;
    UInt32 frameBytes;
    UInt32 slotBytes;
  };
  // A slot is height times row bytes rounded up to whole sectors. 486 x 2880 is 1399680, which is
  // 2733.75 sectors of 512, so 2734 are used: 1399808. With 4096-byte sectors the same frame needs
  // 342, which is 1400832.
  const Row rows[] = {
      {486, 2880, 512, 1399680, 1399808},   // 720 x 486: rounded up to whole sectors
      {512, 2048, 512, 1048576, 1048576},   // already whole sectors: not rounded
      {486, 2880, 4096, 1399680, 1400832},  // larger sectors
      {1, 4, 512, 4, 512},
  };
  QueuedAsyncFileSystem& fs = UseQueuedFiles();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.slotBytes);
    // Set before the file is made, since the file takes its sector size from the disk it is placed
    // on.
    fs.SetDiskFigures(mScratch, DiskFigures{8, r.sector, 100000, 200000});
    // Pixels are four bytes here, so the width is the row bytes divided by 4: 2880 gives 720.
    CacheFilePtr file(
        NewFile(Store(), "x", Rect{0, 0, r.height, SInt16(r.rowBytes / 4)}, r.rowBytes, 0));
    EXPECT_EQ(file->GetFrameBytes(), r.frameBytes);
    EXPECT_EQ(file->GetSlotBytes(), r.slotBytes);
    EXPECT_EQ(file->GetBytesPerSector(), r.sector);
  }
}

TEST_F(CacheFileTest, WritingAnUnknownIndexMakesItsRecordAtIndexTimesSlot) {
  UseQueuedFiles();
  CacheFilePtr file(NewFile(Store(), "CacheFile720x486r2880", Rect{0, 0, 486, 720}, 2880, 0));
  GrPortPtr port = NewPort(720, 486);
  PaintPattern(port, 3);
  // The file was made for rows of 2880 bytes, so the port has to match it before its pixels can be
  // written there.
  ASSERT_EQ(port->GetRowBytes(), 2880);
  {
    StLockPxls lock(port, kLockRead, kLockWait);
    // The port's own write path locks its world; here the file is driven directly.
    port->GetWorldRecord()->Lock();
    file->WriteFrame(*port, lock.GetBaseAddr(), 3);
    // The write has merely been queued so far. Completion runs inside this wait, and it has to
    // happen while the pixel lock still holds the address that was passed.
    AlertableWait(0);
  }
  const CacheFileFrame* frame = file->FindFrame(3);
  ASSERT_NE(frame, nullptr);
  // Index 3 times the slot size, 3 x 1399808. The offset depends on the index alone, so slots 0 to
  // 2 need not have been written.
  EXPECT_EQ(frame->mOffset, 4199424);
  EXPECT_EQ(frame->mSize, 1399808u);
  EXPECT_EQ(port->GetWriteError(), noErr);
  // A null buffer can be passed because an index without a record is turned down before any
  // transfer begins.
  EXPECT_FALSE(file->ReadFrame(*port, nullptr, 4)) << "an index never written starts nothing";
  EXPECT_EQ(file->CountTransfersInFlight(), 0u);
}

TEST_F(CacheFileTest, NamesComeFromTheLeafWithoutExtensionAndFitThePath) {
  UseQueuedFiles();
  CacheFilePtr page(NewFile(Store(), "CacheFile720x486r2880", Rect{0, 0, 486, 720}, 2880, 0));
  CacheFilePtr super(
      NewFile(Store(), "shot.mov CacheFile", Rect{0, 0, 486, 720}, 2880, kCacheFileDurudIvoze));
  // The flags choose the disk: 0 puts a page file on the scratch disk, while the flag given to the
  // other file puts it on the super disk.
  EXPECT_EQ(page->GetPath().rfind(mScratch + "VistrelCache", 0), 0u) << page->GetPath();
  EXPECT_EQ(super->GetPath().rfind(mSuper + "VistrelCache", 0), 0u) << super->GetPath();
  EXPECT_EQ(Leaf(page->GetPath()).rfind("CacheFile720x486r2880 ", 0), 0u);
  const std::string leaf = Leaf(super->GetPath());
  // Everything from the last dot on is dropped, " CacheFile" included, because in "shot.mov
  // CacheFile" it follows the dot. A page name has no dot and is kept whole.
  EXPECT_EQ(leaf.rfind("shot ", 0), 0u) << leaf;
  EXPECT_EQ(leaf.substr(leaf.size() - 4), ".ccc");
  EXPECT_TRUE(page->IsOpen());

  struct Row {
    std::string name;
    std::string leafStart;
  };
  const Row rows[] = {
      {"C:\\Footage\\Day 2\\plate.0001.cin CacheFile",
       "plate.0001 "},  // the leaf, cut at its last dot
      {"noext CacheFile", "noext CacheFile "},
      {std::string(300, 'a') + ".mov CacheFile", "aaaa"},
  };
  for (const Row& r : rows) {
    // Two numbers are added in hexadecimal so that files of one name stay apart. For the
    // 300-letter name it is the name that is shortened, and the full ending must survive within
    // 255 characters.
    std::string path = MakeCacheFilePath("C:\\VistrelCache\\", r.name, 0x5f3a12bc, 0x1f);
    SCOPED_TRACE(path);
    EXPECT_LE(path.size(), 255u);
    EXPECT_EQ(path.rfind("C:\\VistrelCache\\" + r.leafStart, 0), 0u);
    // The ending is 16 characters: a space, 8 digits, a space, 2 digits and ".ccc".
    EXPECT_EQ(path.substr(path.size() - 16), " 5f3a12bc 1f.ccc");
  }
}

TEST_F(CacheFileTest, PortsOfOneGeometryShareAPageFileAndReuseFreedSlots) {
  UseQueuedFiles();
  GrPortPtr a = NewPort(720, 486), b = NewPort(720, 486), c = NewPort(360, 243);
  Store().AssignPageSlot(*a);
  Store().AssignPageSlot(*b);
  Store().AssignPageSlot(*c);
  auto* ta = dynamic_cast<CacheFileTag*>(a->GetTag(kPortFileTagKind));
  auto* tb = dynamic_cast<CacheFileTag*>(b->GetTag(kPortFileTagKind));
  auto* tc = dynamic_cast<CacheFileTag*>(c->GetTag(kPortFileTagKind));
  ASSERT_TRUE(ta && tb && tc);
  // Size and row bytes decide the file, so the two 720 x 486 ports share one and take slots 0 and
  // 1, while the 360 x 243 port gets a file of its own.
  EXPECT_EQ(ta->GetCacheFile().Get(), tb->GetCacheFile().Get());
  EXPECT_NE(ta->GetCacheFile().Get(), tc->GetCacheFile().Get());
  EXPECT_EQ(Leaf(ta->GetCacheFile()->GetPath()).rfind("CacheFile720x486r2880 ", 0), 0u);
  EXPECT_EQ(ta->GetSlot(), 0);
  EXPECT_EQ(tb->GetSlot(), 1);
  CacheFile* shared = ta->GetCacheFile().Get();
  EXPECT_EQ(Store().GetPageFiles().size(), 2u);
  a.Release();  // its tag gives slot 0 back
  EXPECT_EQ(shared->CountRetired(), 1u);
  // The freed slot 0 is used again before the file grows, so the frame count stays at 2 although
  // three ports have had slots in it.
  GrPortPtr d = NewPort(720, 486);
  Store().AssignPageSlot(*d);
  EXPECT_EQ(static_cast<PortFileTag*>(d->GetTag(kPortFileTagKind))->GetSlot(), 0)
      << "freed slot first";
  EXPECT_EQ(shared->GetFrameCount(), 2);
  // Once both of its slots are given back, the larger geometry's file goes. The one left belongs
  // to port c, which still holds its slot.
  b.Release();
  d.Release();
  EXPECT_EQ(Store().GetPageFiles().size(), 1u) << "a page file goes with its last slot";
}

// A port's write waits in the queue until an alertable wait drains it; errors map to the cache's.
TEST_F(CacheFileTest, WritesCompleteInsideWaitsWithMappedErrors) {
  QueuedAsyncFileSystem& fs = UseQueuedFiles();
  GrPortPtr port = NewPort(128, 64);
  PaintPattern(port, 1);
  // Keeps the queued write from finishing, so the pending state can be observed before the wait
  // below completes it.
  fs.HoldCompletions(true);
  port->StartWrite();
  EXPECT_TRUE(port->IsWritePending());
  EXPECT_EQ(fs.PendingCount(), 1u);
  fs.HoldCompletions(false);
  AlertableWait(0);
  EXPECT_FALSE(port->IsWritePending());
  EXPECT_TRUE(port->IsSavedToDisk());

  struct Row {
    UInt32 systemError;
    bool atStart;
    OSErr reported;
  };
  // Each error is tried where it can appear: as the transfer starts, or later at its completion.
  // Both routes must give the same result: a full disk and a locked drive keep their own codes,
  // and the other failures become ioErr.
  const Row rows[] = {
      {kSysDiskFull, false, dskFulErr}, {kSysDriveLocked, false, wPrErr},
      {kSysAccessDenied, false, ioErr}, {kSysDiskFull, true, dskFulErr},
      {kSysDriveLocked, true, wPrErr},  {kSysReadFault, true, ioErr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.systemError);
    // Painting makes the port differ from its saved copy, so there is something to write. The
    // failure is set for one write, so each row meets just its own error.
    PaintPattern(port, 2);
    fs.FailWrites(r.systemError, 1, r.atStart);
    EXPECT_EQ(ThrownCode([&] { port->SaveToDiskAndWait(); }), r.reported);
    EXPECT_FALSE(port->IsWritePending());
    EXPECT_FALSE(port->IsSavedToDisk());
    EXPECT_EQ(port->GetWorldRecord()->mLockCount, 0) << "the transfer's world lock is given back";
  }
}

// A failed page-in leaves the port out of memory and says why; the next one reads the frame.
TEST_F(CacheFileTest, FailedPageInLeavesThePortNonResident) {
  QueuedAsyncFileSystem& fs = UseQueuedFiles();
  GrPortPtr port = NewPort(128, 64);
  PaintPattern(port, 9);
  // Kept for comparison: after every failed read the same pixels must still come back from the
  // disk.
  const std::vector<UInt8> before = PortBytes(port);
  for (bool atStart : {false, true}) {
    SCOPED_TRACE(atStart);
    // PageOut hands the world to the caller, who has to dispose of its pixels and then delete the
    // record. A null result means the port could not leave memory.
    WorldRecord* world = port->PageOut();
    ASSERT_NE(world, nullptr);
    world->Dispose();
    delete world;
    ASSERT_FALSE(port->IsResident());
    fs.FailReads(kSysReadFault, 1, atStart);
    // A read reports the system error unchanged, unlike a write, whose errors are mapped.
    EXPECT_EQ(ThrownCode([&] { port->PageInAndWait(); }), SInt32(kSysReadFault));
    EXPECT_FALSE(port->IsResident());
    EXPECT_FALSE(port->HoldsPixels());
    EXPECT_FALSE(port->IsReadPending());
    // Getting the bytes pages the port in again. The single failure has been used up, so this read
    // succeeds, and the port is resident for the next round.
    EXPECT_EQ(PortBytes(port), before);
  }
  // Through a pixel lock: the lock that failed holds nothing, so the port can still leave memory.
  WorldRecord* world = port->PageOut();
  ASSERT_NE(world, nullptr);
  world->Dispose();
  delete world;
  fs.FailReads(kSysReadFault, 1);
  // The exception comes out of the lock's constructor, so its destructor does not run. The
  // constructor itself has to undo the count it took, or the port would stay locked for good.
  EXPECT_EQ(ThrownCode([&] { StLockPxls lock(port, kLockRead, kLockWait); }),
            SInt32(kSysReadFault));
  EXPECT_EQ(port->GetLockCount(), 0);
  EXPECT_EQ(PortBytes(port), before);
  // A lock count left above zero would keep the port in memory, so a world returned here confirms
  // that the failed lock was fully undone.
  world = port->PageOut();
  EXPECT_NE(world, nullptr);
  if (world) {
    world->Dispose();
    delete world;
  }
}

TEST_F(CacheFileTest, MisalignedUnbufferedTransfersAreRefused) {
  QueuedAsyncFileSystem& fs = UseQueuedFiles();
  AsyncFileHandle h = fs.Open(mScratch + "probe", true, false);
  ASSERT_NE(h, kInvalidAsyncFile);
  // Aligned to a sector so that each refused call breaks a single rule: the address one byte off,
  // then a length of 100, then an offset of 100. Static storage also keeps it valid for as long as
  // a transfer may use it.
  alignas(512) static UInt8 buffer[1024];
  EXPECT_EQ(fs.StartWrite(h, buffer + 1, 512, 0, nullptr, nullptr), kSysInvalidParameter);
  EXPECT_EQ(fs.StartWrite(h, buffer, 100, 0, nullptr, nullptr), kSysInvalidParameter);
  EXPECT_EQ(fs.StartWrite(h, buffer, 512, 100, nullptr, nullptr), kSysInvalidParameter);
  EXPECT_EQ(fs.StartWrite(h, buffer, 512, 512, nullptr, nullptr), kSysNoError);
  fs.Close(h);
  AlertableWait(0);
  EXPECT_FALSE(std::filesystem::exists(mScratch + "probe")) << "delete-on-close";
}

// The store going before the ports that hold slots of its files (the application's goes before
// ports its documents did not own): its files close with it and it leaves the port layer, whose
// own store then refuses the slots it did not give, and the ports go later without reaching it.
TEST_F(CacheFileTest, AStoreThatGoesFirstClosesItsFilesAndLeavesThePortLayer) {
  QueuedAsyncFileSystem& fs = UseQueuedFiles();
  GrPortPtr port = NewPort(128, 64);
  PaintPattern(port, 1);
  port->SaveToDiskAndWait();
  auto* tag = dynamic_cast<CacheFileTag*>(port->GetTag(kPortFileTagKind));
  ASSERT_NE(tag, nullptr);
  // A second reference besides the port's tag, so the file object can still be examined after its
  // store has gone.
  CacheFilePtr file = tag->GetCacheFile();
  ASSERT_EQ(fs.OpenPaths().size(), 1u);
  // The store goes while a port still holds a slot. Its file must be closed and must lose its
  // pointer to the store, since the port's tag will let go of the slot later.
  mStore.reset();
  EXPECT_EQ(FindCacheFilePageStore(), nullptr);
  EXPECT_TRUE(fs.OpenPaths().empty()) << "closed, and so deleted";
  EXPECT_EQ(file->GetStore(), nullptr);
  EXPECT_FALSE(file->IsOpen());
  // Repainted so that the port has to be written again. With the store gone there is nowhere to
  // put it, so the save throws and the pixels in memory are the sole copy.
  PaintPattern(port, 2);
  const std::vector<UInt8> painted = PortBytes(port);
  EXPECT_EQ(ThrownCode([&] { port->SaveToDiskAndWait(); }), kGenericError);
  EXPECT_EQ(PortBytes(port), painted) << "pixels that could not leave stay";
  // Released before the port so that the tag holds the last reference, and the file is destroyed
  // with no store to report to.
  file = nullptr;
  port.Release();
}

// --- Stream form
// ------------------------------------------------------------------------------------

class CacheStreamTest : public ClipTest {
 protected:
  void SetUp() override {
    ClipTest::SetUp();
    // The registry is shared by the whole program, so it is emptied before and after each test.
    // What is registered here is then all that a read can create.
    ClearStreamClassRegistry();
    RegisterCacheFileClasses();
  }
  void TearDown() override {
    ClearStreamClassRegistry();
    ClipTest::TearDown();
  }
  Handle WriteBlock(const StreamableObject& object) {
    MemoryWriter writer(NewHandle(0), 1);
    writer.WriteObject(object);
    // The writer gives up the handle, so the block outlives it and belongs to the caller.
    return writer.DetachDataHandle();
  }
  // The object read back from a block into the test's store (none: without a store), or the
  // LException code of the read.
  SInt32 ReadBack(Handle block, std::unique_ptr<StreamableObject>* out, bool lendStore = true) {
    // When the read throws, the assignment to out does not happen. A caller that passed an empty
    // pointer therefore finds it still empty next to the error code.
    try {
      MemoryReader reader(block, 1);
      StreamContext context;
      // The lent store is how a cache file being read learns where to make its disk file. Without
      // it the read falls back to the store set for ports.
      if (lendStore) context.Lend(&Store());
      reader.SetContext(&context);
      *out = reader.ReadNewObject();
    } catch (const LException& e) {
      return e.GetErrorCode();
    }
    return 0;
  }
};

TEST_F(CacheStreamTest, RoundTripMakesAFreshFileInTheCacheFolder) {
  UseQueuedFiles();
  CacheFilePtr file(
      NewFile(Store(), "shot.mov CacheFile", Rect{0, 0, 486, 720}, 2880, kCacheFileDurudIvoze));
  GrPortPtr port = NewPort(720, 486);
  // The tag is set by hand to use slot 5 directly, which leaves a gap below it. The copy must keep
  // the record at index 5 and not renumber it.
  port->SetTag(new CacheFileTag(file, 5));
  PaintPattern(port, 4);
  port->SaveToDiskAndWait();
  std::unique_ptr<StreamableObject> object;
  // A read that lends no store (a project's lends none) makes the file in the ports' store; with
  // none there either, the read is refused.
  {
    std::unique_ptr<StreamableObject> unlent;
    ASSERT_EQ(ReadBack(WriteBlock(*file.Get()), &unlent, false), 0);
    auto* made = dynamic_cast<CacheFile*>(unlent.get());
    ASSERT_NE(made, nullptr);
    // The counted pointer takes the object before the unique_ptr lets go of it. Without the
    // release that follows, both would delete it.
    CacheFilePtr held(made);
    unlent.release();
    EXPECT_EQ(made->GetStore(), &Store());
  }
  SetPortPageStore(nullptr);
  EXPECT_EQ(ReadBack(WriteBlock(*file.Get()), &object, false), kGenericError)
      << "no store lent to make the file in";
  // The port layer gets its store back, as the rest of the test and its tear-down expect to find
  // it.
  SetPortPageStore(&Store());
  Handle block = WriteBlock(*file.Get());
  ASSERT_EQ(ReadBack(block, &object), 0);
  auto* copy = dynamic_cast<CacheFile*>(object.get());
  ASSERT_NE(copy, nullptr);
  CacheFilePtr held(copy);
  object.release();
  EXPECT_NE(copy->GetPath(), file->GetPath()) << "never the stored path";
  EXPECT_EQ(copy->GetPath().rfind(mSuper + "VistrelCache", 0), 0u);
  EXPECT_EQ(Leaf(copy->GetPath()).rfind("shot ", 0), 0u);
  EXPECT_EQ(copy->GetSlotBytes(), 1399808u);
  ASSERT_NE(copy->FindFrame(5), nullptr);
  // The offset follows from the index, 5 x 1399808 = 6999040, so it holds in the new file just as
  // it did in the old one.
  EXPECT_EQ(copy->FindFrame(5)->mOffset, SInt64(5) * 1399808);
  EXPECT_TRUE(copy->IsOpen());
}

// Damage in a stored cache file: each case is one field changed in the bytes of a good one.
TEST_F(CacheStreamTest, DamagedFieldsFailTheRead) {
  UseQueuedFiles();
  CacheFilePtr file(NewFile(Store(), "CacheFile64x32r256", Rect{0, 0, 32, 64}, 256, 0));
  GrPortPtr a = NewPort(64, 32), b = NewPort(64, 32);
  a->SetTag(new CacheFileTag(file, 0));
  b->SetTag(new CacheFileTag(file, 1));
  PaintPattern(a, 1);
  PaintPattern(b, 2);
  a->SaveToDiskAndWait();
  b->SaveToDiskAndWait();
  file->RemoveFrame(7);
  Handle good = WriteBlock(*file.Get());
  // The bytes are copied out, so the handle can be disposed of and each case can damage a fresh
  // copy.
  const std::vector<UInt8> bytes(reinterpret_cast<UInt8*>(*good),
                                 reinterpret_cast<UInt8*>(*good) + GetHandleSize(good));
  DisposeHandle(good);
  // Offsets from the 'cach' frame's body: after the 4-byte block header, 'ohbg', a 4-byte name,
  // the tag, the size, 'ohen', 'begn', the version.
  auto find = [&](const char* tag) {
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
      if (std::memcmp(&bytes[i], tag, 4) == 0) return i;
    return size_t(0);
  };
  const size_t body = find("cach") + 4 + 4 + 4 + 4 + 4;  // tag, size, 'ohen', 'begn', version
  // The path is stored as a length byte and its characters, after a 4-byte field. Its length
  // varies from run to run, so the figures behind it are located from that byte.
  const size_t pathLength = bytes[body + 4];
  const size_t figures = body + 4 + 1 + pathLength;
  auto put32 = [](std::vector<UInt8>& v, size_t at, UInt32 x) {
    // Values are stored high byte first: 8192 is written as 00 00 20 00.
    for (int i = 0; i < 4; ++i) v[at + i] = UInt8(x >> (24 - 8 * i));
  };
  struct Row {
    const char* what;
    size_t at;
    UInt32 value;
  };
  const size_t firstRecord = find("chff");
  ASSERT_NE(firstRecord, 0u);
  const size_t recordBody = firstRecord + 4 + 4 + 4 + 4 + 4;
  // The fields are tied to each other, so a value can be plausible and still be wrong. Here 256 x
  // 32 gives 8192 bytes in both frame and slot: 8191 is one short, and 8704 is a whole number of
  // sectors but one too many. A record at index 9 would have to lie at 9 x 8192 = 73728.
  const Row rows[] = {
      {"frame bytes", figures, 8191},
      {"slot bytes", figures + 4, 8704},
      {"bytes per sector", figures + 12, 0},
      {"sector not a power of two", figures + 12, 500},
      {"negative frame count", figures + 24, 0xFFFFFFFF},
      {"row bytes", figures + 36, 0},
      {"record count", figures + 40, 0x7FFFFFFF},
      {"negative record index", recordBody, 0xFFFFFFFF},
      {"record index elsewhere than its offset", recordBody, 9},
      {"record offset", recordBody + 8, 1},
      {"record size", recordBody + 12, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<UInt8> damaged = bytes;
    put32(damaged, r.at, r.value);
    Handle block = NewHandle(Size(damaged.size()));
    std::memcpy(*block, damaged.data(), damaged.size());
    std::unique_ptr<StreamableObject> object;
    EXPECT_EQ(ReadBack(block, &object), kGenericError);
    // A refused read must not hand back a half-built file.
    EXPECT_EQ(object, nullptr);
  }
}

// The stored page file of tests/data/clip, written from the layout by make_cache_seeds.py.
TEST_F(CacheStreamTest, StoredPageFileReads) {
  UseQueuedFiles();
  TempDir data;
  std::ifstream in(std::string(VISTREL_CLIP_DATA) + "/page-file.cach", std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  // A data file that cannot be opened also yields no bytes, so this stops the test before an empty
  // block is read.
  ASSERT_FALSE(bytes.empty());
  Handle block = NewHandle(Size(bytes.size()));
  std::memcpy(*block, bytes.data(), bytes.size());
  std::unique_ptr<StreamableObject> object;
  ASSERT_EQ(ReadBack(block, &object), 0);
  auto* file = dynamic_cast<CacheFile*>(object.get());
  ASSERT_NE(file, nullptr);
  CacheFilePtr held(file);
  object.release();
  EXPECT_EQ(file->GetFlags(), 0u);
  EXPECT_EQ(file->GetSlotBytes(), 8192u);
  EXPECT_EQ(file->GetFrameCount(), 2);
  EXPECT_EQ(file->GetRowBytes(), 256);
  EXPECT_EQ(file->CountFrames(), 2u);
  ASSERT_NE(file->FindFrame(1), nullptr);
  // The rows are 256 bytes and there are 32 of them, so a slot is 8192 bytes and the record at
  // index 1 starts right after the first.
  EXPECT_EQ(file->FindFrame(1)->mOffset, 8192);
  EXPECT_EQ(Leaf(file->GetPath()).rfind("CacheFile64x32r256 ", 0), 0u) << file->GetPath();
  EXPECT_EQ(file->GetPath().rfind(mScratch + "VistrelCache", 0), 0u)
      << "made afresh on this run's disk";
  // Written again, it reads back alike.
  Handle again = WriteBlock(*file);
  std::unique_ptr<StreamableObject> copy;
  ASSERT_EQ(ReadBack(again, &copy), 0);
  EXPECT_EQ(dynamic_cast<CacheFile*>(copy.get())->CountFrames(), 2u);
  CacheFilePtr heldCopy(dynamic_cast<CacheFile*>(copy.release()));
}

TEST_F(CacheStreamTest, StoredPathsOutsideACacheFolderAreRefused) {
  UseQueuedFiles();
  CacheFilePtr file(NewFile(Store(), "CacheFile64x32r256", Rect{0, 0, 32, 64}, 256, 0));
  Handle good = WriteBlock(*file.Get());
  std::vector<UInt8> bytes(reinterpret_cast<UInt8*>(*good),
                           reinterpret_cast<UInt8*>(*good) + GetHandleSize(good));
  DisposeHandle(good);
  size_t cach = 0;
  while (std::memcmp(&bytes[cach], "cach", 4) != 0) ++cach;
  // The tag, size, two markers and version take 20 bytes, and a 4-byte field comes before the
  // path's length byte.
  const size_t pathAt = cach + 20 + 4;
  const size_t oldLength = bytes[pathAt];
  // Near misses as well as plain strangers: the folder's name with no drive or file, a step back
  // out of the folder, a folder whose name merely begins the same way, and the folder with no file
  // in it.
  for (const char* path :
       {"/etc/passwd", "C:\\Windows\\win.ini", "VistrelCache", "C:\\VistrelCache\\..\\x.ccc",
        "C:\\VistrelCacheX\\a.ccc", "C:\\VistrelCache\\"}) {
    SCOPED_TRACE(path);
    // The block is rebuilt in three parts: the bytes before the old path, the new length and path,
    // and all that followed the old path.
    std::vector<UInt8> damaged(bytes.begin(), bytes.begin() + SInt64(pathAt));
    damaged.push_back(UInt8(std::strlen(path)));
    damaged.insert(damaged.end(), path, path + std::strlen(path));
    damaged.insert(damaged.end(), bytes.begin() + SInt64(pathAt + 1 + oldLength), bytes.end());
    // The frame's size field and the table offset follow the length change.
    const SInt32 delta = SInt32(std::strlen(path)) - SInt32(oldLength);
    // Adds the change in length to a number stored high byte first. The change is negative when
    // the new path is shorter than the stored one.
    auto adjust = [&](size_t at) {
      UInt32 v = UInt32(damaged[at]) << 24 | UInt32(damaged[at + 1]) << 16 |
                 UInt32(damaged[at + 2]) << 8 | damaged[at + 3];
      v = UInt32(SInt32(v) + delta);
      for (int i = 0; i < 4; ++i) damaged[at + i] = UInt8(v >> (24 - 8 * i));
    };
    // Both numbers must be right, or the read would fail on the damaged framing and the path check
    // would not be what is tested.
    adjust(0);
    adjust(cach + 4);
    Handle block = NewHandle(Size(damaged.size()));
    std::memcpy(*block, damaged.data(), damaged.size());
    std::unique_ptr<StreamableObject> object;
    EXPECT_EQ(ReadBack(block, &object), kGenericError);
  }
}

// --- Disk space
// -------------------------------------------------------------------------------------

TEST_F(CacheFileTest, DiskStateFromFreeSpaceAndUse) {
  struct Row {
    const char* what;
    bool sameDisk;
    SInt16 percent;
    UInt32 scratchFreeClusters;  // 4 KB clusters
    UInt32 superFreeClusters;
    SInt32 state;
  };
  // A cluster is 4096 bytes, so 2000 clusters are 8192000 bytes and count as low, while 2561 are
  // 10489856 and pass. In the last row the 1 MB slot beside 81920000 free bytes is a use of about
  // 1 %, which is over a limit of 0.
  const Row rows[] = {
      {"both roomy", false, 70, 100000, 100000, 0},
      {"scratch below the floor", false, 70, 2000, 100000, 1},
      {"super below the floor", false, 70, 100000, 2000, 2},
      {"both low: scratch wins", false, 70, 2000, 2000, 1},
      {"one drive, low", true, 70, 2000, 2000, 1},
      {"one drive, roomy", true, 70, 100000, 100000, 0},
      {"percentage 100: floor only", false, 100, 2561, 100000, 0},
      {"percentage 0: a use of 1 % is over", false, 0, 20000, 100000, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Disk settings and totals are shared by all cache files, so they are cleared to keep one
    // row's use from counting in the next.
    CacheFile::ResetGlobalsForTesting();
    QueuedAsyncFileSystem& fs = UseQueuedFiles();
    // When both roles share a drive, a shortage there is reported as the scratch disk's, state 1.
    const std::string super = r.sameDisk ? mScratch : mSuper;
    SetCacheDisks(mScratch, super, r.percent);
    fs.SetDiskFigures(mScratch, DiskFigures{8, 512, r.scratchFreeClusters, 4000000});
    if (!r.sameDisk) fs.SetDiskFigures(mSuper, DiskFigures{8, 512, r.superFreeClusters, 4000000});
    // One written page slot of 1 MB, so that the files' sizes count.
    GrPortPtr port = NewPort(512, 512);
    PaintPattern(port, 1);
    port->SaveToDiskAndWait();
    // The fresh evaluation and the later check must agree, whichever of them a caller uses.
    EXPECT_EQ(Store().RefreshDiskSpace(), r.state);
    EXPECT_EQ(Store().CheckDiskSpace(), r.state);
    port.Release();
  }
}

TEST_F(CacheFileTest, NearlyFullIsEvaluatedAgainAndWarnsOnce) {
  RecordingBoxes boxes;
  SetMessageBoxService(&boxes);
  QueuedAsyncFileSystem& fs = UseQueuedFiles();
  fs.SetDiskFigures(mScratch, DiskFigures{8, 512, 100, 4000000});
  EXPECT_EQ(Store().CheckDiskSpace(), kDiskStateScratchFull);
  // The full state must not stick: once the disk has room again, the next check has to measure it
  // anew.
  fs.SetDiskFigures(mScratch, DiskFigures{8, 512, 100000, 4000000});
  EXPECT_EQ(Store().CheckDiskSpace(), kDiskStateFine) << "space made since is seen";
  fs.SetDiskFigures(mSuper, DiskFigures{8, 512, 100, 4000000});
  // Called twice while the disk stays low. The message appears on the first call, and the second
  // must stay silent.
  Store().DiskWarningIdle();
  Store().DiskWarningIdle();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0],
            "Warning, the Super Cache Disk is nearly full. \nPlease Quit Vistrel and make space on "
            "the disk.\n");
  // The recorder is a local object, so it is taken out of service before it is destroyed.
  SetMessageBoxService(nullptr);
}

TEST_F(CacheFileTest, AScratchDiskThatIsGoneReadsFullAndItsWritesFail) {
  QueuedAsyncFileSystem& fs = UseQueuedFiles();
  fs.SetDiskMissing(mScratch);
  // With no figures to be had from the disk, it is treated as full and not as having room.
  EXPECT_EQ(Store().RefreshDiskSpace(), kDiskStateScratchFull);
  GrPortPtr port = NewPort(128, 64);
  PaintPattern(port, 1);
  EXPECT_EQ(ThrownCode([&] { port->SaveToDiskAndWait(); }), ioErr);
  auto* tag = dynamic_cast<CacheFileTag*>(port->GetTag(kPortFileTagKind));
  ASSERT_NE(tag, nullptr);
  // The file object and the port's tag exist although the disk file could not be made. Its sector
  // size falls back to 512, so the slot figures still work out.
  EXPECT_FALSE(tag->GetCacheFile()->IsOpen());
  EXPECT_EQ(tag->GetCacheFile()->GetBytesPerSector(), 512u);
}

TEST_F(CacheFileTest, ReservationsAreSixtyFourBitProducts) {
  const UInt64 bytes = CacheFile::ReserveSpace(3000, Rect{0, 0, 1556, 2048}, 8192, false);
  // The product is 38240256000, far above the 4294967296 that 32 bits can count. Starting from a
  // 64-bit 3000 keeps the expected value from wrapping as well.
  EXPECT_EQ(bytes, UInt64(3000) * 1556 * 8192);
  EXPECT_EQ(CacheFile::GetReservedBytes(false), bytes);
  // The amount given back is the one returned by the reservation, with the same flag, so the
  // running total returns to zero exactly.
  CacheFile::UnreserveSpace(bytes, false);
  EXPECT_EQ(CacheFile::GetReservedBytes(false), 0u);
}

}  // namespace
