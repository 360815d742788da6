// Cache keys (encoding, interning, order) and the memory frame cache (replacement, purge levels,
// purging, the discard answer).
#include "clip/cache/CacheManager.h"
#include "tests/clip/ClipTestSupport.h"

namespace {

// Returns the encoded bytes of a fresh key after fill has appended to it. The key is never
// interned, so a test can compare encodings without touching key numbers. A plain function pointer
// suffices because the lambdas passed in capture nothing.
std::string Key(void (*fill)(CacheID&)) {
  CacheIDPtr id;
  fill(*id.Get());
  return id->GetBytes();
}

TEST(CacheIDTest, AppendEncodings) {
  struct Row {
    const char* what;
    void (*fill)(CacheID&);
    std::string bytes;
  };
  // Integers go in low byte first, and a zero byte becomes the two characters 00. 66048 is
  // 0x00010200, so its bytes 00 02 01 00 give 00, \x02, \x01, 00: six characters. The literal is
  // split because \x01 followed directly by 00 would be read as one longer hex escape.
  const Row rows[] = {
      {"long 66048", [](CacheID& k) { k.AppendLong(66048); },
       std::string("00\x02\x01"
                   "00",
                   6)},
      {"byte 0", [](CacheID& k) { k.AppendByte(0); }, "00"},
      {"short 0", [](CacheID& k) { k.AppendShort(0); }, "0000"},
      {"byte '0' escapes", [](CacheID& k) { k.AppendByte('0'); }, "01"},
      {"bools", [](CacheID& k) { k.AppendBool(true), k.AppendBool(false); }, "101"},
      {"word pair",
       [](CacheID& k) {
         // 0x41 gives A and three zero bytes (six characters), 0x4243 gives C, B and two zero
         // bytes (four), hence the length of 13. The string row below shows the other two marks: a
         // '0' inside the text becomes 01, and 02 closes the string.
         const UInt32 w[2] = {0x41, 0x4243};
         k.AppendWordPair(w);
       },
       std::string("A000000CB0000", 13)},
      {"string", [](CacheID& k) { k.AppendString("a,0"); }, "a,0102"},
  };
  for (const Row& r : rows) EXPECT_EQ(Key(r.fill), r.bytes) << r.what;
}

// Sequences that a plain "zero becomes 00" rule would give the same bytes.
TEST(CacheIDTest, DifferentSequencesNeverShareAKey) {
  using Fill = void (*)(CacheID&);
  // The escape separates the first pair: 00 against 0101. The closing 02 separates the second,
  // ab02c02 against a02bc02; without it both would read abc.
  const std::pair<Fill, Fill> pairs[] = {
      {[](CacheID& k) { k.AppendByte(0); },
       [](CacheID& k) { k.AppendByte('0'), k.AppendByte('0'); }},
      {[](CacheID& k) { k.AppendString("ab"), k.AppendString("c"); },
       [](CacheID& k) { k.AppendString("a"), k.AppendString("bc"); }},
      {[](CacheID& k) { k.AppendString("0"), k.AppendByte(0); },
       [](CacheID& k) { k.AppendByte(0), k.AppendString("0"); }},
      {[](CacheID& k) { k.AppendLong(0x30); }, [](CacheID& k) { k.AppendLong(0); }},
  };
  for (const auto& p : pairs) EXPECT_NE(Key(p.first), Key(p.second));
}

TEST(CacheIDTest, InterningSharesAndNumbersAreNeverReused) {
  CacheIDPtr a, b;
  a->AppendLong(7);
  b->AppendLong(7);
  EXPECT_EQ(a->GetNumber(), 0) << "not interned yet";
  a.Intern();
  const SInt32 first = a->GetNumber();
  EXPECT_GT(first, 0);
  const SInt32 last = GetLastCacheIDNumber();
  b.Intern();
  EXPECT_EQ(a.Get(), b.Get());
  // The two users are the whole count: interning itself adds no reference, which is what lets the
  // key die below.
  EXPECT_EQ(a->GetCount(), 2);
  EXPECT_EQ(GetLastCacheIDNumber(), last) << "the second interning hands out no number";
  // With both references gone the interned key goes too, so the same bytes interned again get a
  // new number, last + 1, and a stale number cannot match the new key.
  a = nullptr;
  b = nullptr;
  CacheIDPtr c;
  c->AppendLong(7);
  EXPECT_EQ(c->GetNumber(), 0);
  c.Intern();
  EXPECT_EQ(c->GetNumber(), last + 1);
}

TEST(CacheIDTest, OrderIsUnsignedBytewiseShorterFirst) {
  auto make = [](const std::string& s) {
    CacheIDPtr id;
    for (char ch : s) id->AppendByte(UInt8(ch));
    return id;
  };
  EXPECT_TRUE(make("ab") < make("abc"));
  EXPECT_TRUE(make("abc") < make("abd"));
  EXPECT_FALSE(make("abd") < make("abc"));
  // Read as a signed char, 0xff would be -1 and sort before 'a' (0x61).
  EXPECT_TRUE(make("a") < make("\xff"));
  EXPECT_TRUE(make("") == make(""));
}

// --- Frame cache
// -----------------------------------------------------------------------------------

class FrameCacheTest : public ClipTest {
 protected:
  // The cache is a single shared instance, so it is deleted after each test, while the base
  // fixture is still set up, and no entry carries over to the next test.
  void TearDown() override {
    CacheManager::DeleteInstance();
    ClipTest::TearDown();
  }
  static CacheIDPtr Id(UInt32 n) {
    CacheIDPtr id;
    id->AppendLong(n);
    id.Intern();
    return id;
  }
  // Adds an entry and marks it used, without which Find would not hand it out. The returned
  // pointer is a user's hold on the entry; a caller that ignores it leaves the cache as the sole
  // holder.
  CacheEntryPtr AddRendered(UInt32 n, SInt32 level, bool purgeable = true) {
    CacheEntryPtr e =
        CacheManager::Instance().Add(Id(n), nullptr, NewPort(64, 64), level, purgeable);
    e->MarkUsed();
    return e;
  }
};

TEST_F(FrameCacheTest, AddReplacesAndFindHandsOutOnlyRenderedEntries) {
  CacheManager& cache = CacheManager::Instance();
  CacheEntryPtr old = AddRendered(1, 2);
  CacheEntryPtr fresh = AddRendered(1, 2);
  EXPECT_EQ(cache.GetEntryCount(), 1);
  EXPECT_EQ(cache.Find(Id(1)), fresh);
  EXPECT_EQ(old->GetCount(), 1) << "the user keeps the replaced entry";
  cache.Add(Id(2), nullptr, NewPort(64, 64), 2, true);  // never marked rendered
  EXPECT_FALSE(cache.Find(Id(2)));
  EXPECT_EQ(cache.GetEntryCount(), 1) << "an unrendered entry leaves on its first lookup";
  CacheManager::DeleteInstance();
  EXPECT_FALSE(CacheManager::Instance().Find(Id(1)));
}

TEST_F(FrameCacheTest, LevelsSetReusePriorityAndPurgeOwnerReleasesAll) {
  CacheManager& cache = CacheManager::Instance();
  // Indexed by level: levels 0 and 1 share the lowest priority, levels 3 and 4 the highest.
  const SInt32 priorities[5] = {0, 0, 1, 2, 2};
  for (SInt32 level = 0; level < 5; ++level) {
    CacheEntryPtr e = AddRendered(UInt32(10 + level), level);
    EXPECT_EQ(e->GetPort()->GetReusePriority(), priorities[level]) << level;
  }
  CacheEntryPtr fixed = AddRendered(20, 3, false);
  const SInt32 before = fixed->GetPort()->GetReusePriority();
  // Every entry moves to level 1, the non-purgeable one included: five from the loop plus fixed
  // make the 6 expected there.
  cache.PurgeOwner(true);
  for (SInt32 level = 0; level < 5; ++level)
    EXPECT_EQ(cache.GetLevelList(level).size(), level == 1 ? 6u : 0u);
  // Entry 14 was added at level 4 with priority 2 and now has the 0 of level 1.
  EXPECT_EQ(cache.Find(Id(14))->GetPort()->GetReusePriority(), 0);
  EXPECT_EQ(fixed->GetPort()->GetReusePriority(), before)
      << "a non-purgeable entry's port is left alone";
}

TEST_F(FrameCacheTest, PurgeFreesAtMostOneUnheldEntryPerCall) {
  CacheManager& cache = CacheManager::Instance();
  // Purge looks at the back of the level's list. From front to back it holds 3, 2, 1; the first
  // call moves held entry 1 to the front, giving 1, 3, 2, and the next two calls free 2 and then
  // 3.
  CacheEntryPtr held = AddRendered(1, 0);
  AddRendered(2, 0);
  AddRendered(3, 0);  // front of level 0; entry 1 is the least recently used
  EXPECT_FALSE(cache.Purge(0)) << "entry 1 is held: it goes back to the front";
  EXPECT_EQ(cache.GetEntryCount(), 3);
  EXPECT_TRUE(cache.Purge(0));
  EXPECT_EQ(cache.GetEntryCount(), 2);
  EXPECT_TRUE(cache.Purge(0));
  EXPECT_FALSE(cache.Purge(0)) << "only the held entry is left";
  EXPECT_EQ(cache.GetEntryCount(), 1);
}

TEST_F(FrameCacheTest, UpdateEntryMovesAKeyAndDropsTheTarget) {
  CacheManager& cache = CacheManager::Instance();
  CacheEntryPtr a = AddRendered(1, 2), b = AddRendered(2, 2);
  // Moving a key onto itself must not drop the entry as its own target.
  cache.UpdateEntry(Id(1), Id(1));
  EXPECT_EQ(cache.GetEntryCount(), 2);
  // Entry a takes over key 2 and the cache lets go of b, whose one remaining reference is the
  // test's.
  cache.UpdateEntry(Id(1), Id(2));
  EXPECT_EQ(cache.GetEntryCount(), 1);
  EXPECT_EQ(cache.Find(Id(2)), a);
  EXPECT_FALSE(cache.Find(Id(1)));
  EXPECT_EQ(b->GetCount(), 1);
}

// The port's question before its pixels leave memory: a frame only the cache holds is dropped, one
// a user holds or a non-purgeable one is written to the page file.
TEST_F(FrameCacheTest, DiscardAnswerDecidesBetweenDropAndWrite) {
  CacheManager& cache = CacheManager::Instance();
  // Paints the port, then pages it out, which is when the cache is asked about it. The caller owns
  // the world handed back, so it is disposed and deleted here.
  auto pageOut = [](const GrPortPtr& port) {
    PaintPattern(port, 5);
    WorldRecord* world = port->PageOut();
    ASSERT_NE(world, nullptr);
    world->Dispose();
    delete world;
  };
  struct Row {
    const char* what;
    bool purgeable;
    bool userHolds;
    bool written;
  };
  const Row rows[] = {
      {"only the cache holds it", true, false, false},
      {"a user holds it", true, true, true},
      {"not purgeable", false, false, true},
  };
  UInt32 n = 100;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    GrPortPtr port = NewPort(128, 128);
    CacheEntryPtr user = cache.Add(Id(++n), nullptr, port, 1, r.purgeable);
    user->MarkUsed();
    // The hold is given up before paging out, since the answer depends on who holds the entry at
    // that moment. The test's own pointer to the port does not count as a user of the entry.
    if (!r.userHolds) user = CacheEntryPtr();
    pageOut(port);
    EXPECT_EQ(port->GetTag(kPortFileTagKind) != nullptr, r.written);
    EXPECT_EQ(bool(cache.Find(Id(n))), r.written);
  }
  // A port that outlives its entry no longer reaches it.
  GrPortPtr survivor = NewPort(128, 128);
  // While its entry lived, this purgeable, unheld port would have been dropped as in the first
  // row; with the cache gone, its pixels are written instead.
  cache.Add(Id(200), nullptr, survivor, 1, true)->MarkUsed();
  CacheManager::DeleteInstance();
  pageOut(survivor);
  EXPECT_NE(survivor->GetTag(kPortFileTagKind), nullptr);
}

}  // namespace
