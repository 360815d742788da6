/*
 * Writes objects into a memory block with MemoryWriter, reads them back with MemoryReader and
 * compares the bytes with golden files. A block starts with T, the offset of its table section;
 * object frames follow from offset 4, then N and N tables, each a key and a frame. The writer adds
 * the tables when the block is detached, and the reader loads them in its constructor, so that
 * objects read later can turn film indices into tokens. Either one owns its block until
 * DetachDataHandle gives it up.
 */
#include <gtest/gtest.h>

#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "tests/base/streams/GoldenData.h"
#include "tests/base/streams/StreamTestClasses.h"

namespace {

constexpr SInt32 kBigEndian = 1;
constexpr SInt32 kNative = 2;

// Value, frame duration and time scale. Written out they make a 56-byte frame, so T is 4 + 56 =
// 60.
const Time kGoldenTime(45000, 1000, 30000);

class MemoryStream : public ::testing::Test {
 protected:
  // Tables in a block are created by class tag too, so the reader's constructor already needs this
  // registration, not just ReadNewObject.
  void SetUp() override { RegisterTestClasses(); }
  void TearDown() override { ClearStreamClassRegistry(); }
};

TEST_F(MemoryStream, OneObjectAndNoTableIsTheGoldenBlock) {
  MemoryWriter writer(NewHandle(0), kBigEndian);
  writer.WriteObject(kGoldenTime);
  Handle block = writer.DetachDataHandle();
  EXPECT_EQ(HandleBytes(block), GoldenBytes("memory-one-object.block"));
  EXPECT_EQ(writer.GetDataHandle(), nullptr);
  EXPECT_EQ(writer.DetachDataHandle(), nullptr);  // a second detach writes nothing more
  EXPECT_EQ(HandleBytes(block), GoldenBytes("memory-one-object.block"));

  MemoryReader reader(block, kBigEndian);
  EXPECT_EQ(reader.GetPosition(), 4);
  Time t;
  reader.ReadObject(t);
  EXPECT_EQ(t, kGoldenTime);
  EXPECT_EQ(reader.FindTable(FilmRefStreamingTable::kTableKey), nullptr);
}

TEST_F(MemoryStream, TwoReferencesToOneFilmShareIndexZero) {
  MemoryWriter writer(NewHandle(0), kBigEndian);
  // Both references name film 7, so the table holds one film and both stored indices are 0. The
  // pair's frame takes 20 + 20 bytes, which puts T at 44.
  writer.WriteObject(FilmRefPair(7, 7));
  Handle block = writer.DetachDataHandle();
  EXPECT_EQ(HandleBytes(block), GoldenBytes("memory-film-refs.block"));

  MemoryReader reader(block, kBigEndian);
  std::unique_ptr<FilmRefPair> back = reader.ReadNewObjectOf<FilmRefPair>();
  EXPECT_EQ(back->first, 7u);
  EXPECT_EQ(back->second, 7u);
}

TEST_F(MemoryStream, FilmIndicesFollowFirstUseAndEmptyReferencesMakeNoTable) {
  {
    MemoryWriter writer(NewHandle(0), kNative);
    writer.WriteObject(FilmRefPair(kNoFilmToken, kNoFilmToken));
    EXPECT_EQ(writer.FindTable(FilmRefStreamingTable::kTableKey), nullptr);
    Handle block = writer.DetachDataHandle();
    // The first index is at 32: T takes 4 bytes, the frame header 20, 'begn' and the version 8.
    std::vector<uint8_t> bytes = HandleBytes(block);
    // Native order: the indices are -1 in little-endian, and the block ends with N = 0.
    EXPECT_EQ(bytes[32], 0xFF);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()),
              (std::vector<uint8_t>{0, 0, 0, 0}));
    MemoryReader reader(block, kNative);
    std::unique_ptr<FilmRefPair> back = reader.ReadNewObjectOf<FilmRefPair>();
    EXPECT_EQ(back->first, kNoFilmToken);
  }
  MemoryWriter writer(NewHandle(0), kNative);
  // Films are numbered as they are first met: 5 becomes 0 and 9 becomes 1, so the pairs are stored
  // as 0, 1 and 1, 0.
  writer.WriteObject(FilmRefPair(5, 9));
  writer.WriteObject(FilmRefPair(9, 5));
  auto* table =
      dynamic_cast<FilmRefStreamingTable*>(writer.FindTable(FilmRefStreamingTable::kTableKey));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetCount(), 2u);
  EXPECT_EQ(table->EnterFilm(9), 1);
  MemoryReader reader(writer.DetachDataHandle(), kNative);
  std::unique_ptr<FilmRefPair> a = reader.ReadNewObjectOf<FilmRefPair>();
  std::unique_ptr<FilmRefPair> b = reader.ReadNewObjectOf<FilmRefPair>();
  EXPECT_EQ(a->first, 5u);
  EXPECT_EQ(a->second, 9u);
  EXPECT_EQ(b->first, 9u);
  // An index outside the table reads as no film.
  EXPECT_EQ(FilmRefStreamingTable::TokenForReading(reader, 2), kNoFilmToken);
  EXPECT_EQ(FilmRefStreamingTable::TokenForReading(reader, -1), kNoFilmToken);
}

TEST_F(MemoryStream, ByteOrderCodeChoosesTheOrder) {
  // Only code 1 gives big-endian here; 2, 0 and 77 come out in the machine's own order, expected
  // to be little-endian.
  for (SInt32 code : {1, 2, 0, 77}) {
    MemoryWriter writer(NewHandle(0), code);
    writer.WriteObject(kGoldenTime);
    Handle block = writer.DetachDataHandle();
    std::vector<uint8_t> bytes = HandleBytes(block);
    bool big = code == 1;
    EXPECT_EQ(bytes[0], big ? 0 : 60) << code;  // T = 60
    // Tags are stored as 32-bit numbers, so little-endian turns 'ohbg' into 'gbho'.
    EXPECT_EQ(bytes[4], big ? 'o' : 'g') << code;
    MemoryReader reader(block, code);
    Time t;
    reader.ReadObject(t);
    EXPECT_EQ(t, kGoldenTime) << code;
  }
}

TEST_F(MemoryStream, DestructionDisposesOfAttachedBlocks) {
  // Under the address sanitizer a leak or a double dispose here is a failure.
  {
    MemoryWriter writer(NewHandle(0), kNative);
    writer.WriteObject(kGoldenTime);
  }
  Handle block;
  {
    MemoryWriter writer(NewHandle(0), kNative);
    writer.WriteObject(kGoldenTime);
    block = writer.DetachDataHandle();
  }
  {
    MemoryReader reader(block, kNative);
    // The reader gives back the same handle, not a copy, and its destructor then leaves the block
    // alone.
    Handle again = reader.DetachDataHandle();
    EXPECT_EQ(again, block);
    EXPECT_EQ(reader.DetachDataHandle(), nullptr);
  }
  { MemoryReader reader(block, kNative); }  // disposes of it
}

TEST_F(MemoryStream, RegisteringATableKeyTwiceFails) {
  MemoryWriter writer(NewHandle(0), kNative);
  writer.AddTable('keyA', std::make_unique<FilmRefStreamingTable>());
  EXPECT_EQ(
      ErrorCodeOf([&] { writer.AddTable('keyA', std::make_unique<FilmRefStreamingTable>()); }), -1);
}

TEST_F(MemoryStream, TablesAreWrittenInAscendingKeyOrder) {
  MemoryWriter writer(NewHandle(0), kBigEndian);
  // Added in reverse, so the result shows the sorting. An empty table takes a 4-byte key and a
  // 36-byte frame: 20 of header, 16 for 'begn', version, count and 'endo'. The second key is
  // therefore at 8 + 40 = 48.
  writer.AddTable('zzzz', std::make_unique<FilmRefStreamingTable>());
  writer.AddTable('aaaa', std::make_unique<FilmRefStreamingTable>());
  Handle block = writer.DetachDataHandle();
  std::vector<uint8_t> bytes = HandleBytes(block);
  ASSERT_EQ(bytes.size(), 4u + 4 + 2 * (4 + 36));
  EXPECT_EQ(ReadBE32(&bytes[4]), 2u);
  EXPECT_EQ(ReadBE32(&bytes[8]), FourCC("aaaa"));
  EXPECT_EQ(ReadBE32(&bytes[8 + 40]), FourCC("zzzz"));
  MemoryReader reader(block, kBigEndian);
  // Both entries hold the same class; the key tells them apart.
  EXPECT_NE(reader.FindTable('aaaa'), nullptr);
  EXPECT_NE(reader.FindTable('zzzz'), nullptr);
}

// Each row damages the golden film-reference block (92 bytes: T = 44, N at 44, the 'filR' entry
// at 48); a damaged table section fails the reader's constructor with -1 and leaves the block
// with its caller.
TEST_F(MemoryStream, DamagedBlocksFail) {
  // The object's frame starts at 4, with its tag at 12, size at 16 and body at 24. The table's
  // frame starts at 52, with its tag at 60, body at 72 and film count at 80. T may reach 88, since
  // N needs the last 4 of 92 bytes.
  struct Case {
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
    bool inConstructor;
    // N is weighed against the 44 bytes behind it: two tables need at least 2 * (4 + 20 + 12) =
    // 72. The size of 60 in the last row ends at 84, past T but inside the block, so only the
    // count of bytes used catches it.
    const char* why;  // the words of the check that catches it
  } cases[] = {
      {"shorter than T and N", [](std::vector<uint8_t>& b) { b.resize(7); }, true,
       "memory stream: 7 bytes, at least 8 needed"},
      {"T past the end", [](std::vector<uint8_t>& b) { PutBE32(b, 0, 89); }, true,
       "memory stream: table offset 89, 4 to 88 allowed"},
      {"T negative", [](std::vector<uint8_t>& b) { PutBE32(b, 0, 0xFFFFFFFC); }, true,
       "memory stream: table offset -4, 4 to 88 allowed"},
      {"T inside its own word", [](std::vector<uint8_t>& b) { PutBE32(b, 0, 2); }, true,
       "memory stream: table offset 2, 4 to 88 allowed"},
      {"N huge", [](std::vector<uint8_t>& b) { PutBE32(b, 44, 0x40000000); }, true,
       "memory stream: 1,073,741,824 tables in 44 bytes"},
      {"N one too many", [](std::vector<uint8_t>& b) { PutBE32(b, 44, 2); }, true,
       "memory stream: 2 tables in 44 bytes"},
      {"table frame tag", [](std::vector<uint8_t>& b) { b[52] = 'X'; }, true,
       "object stream: tag 'Xhbg' at offset 52 where 'ohbg' belongs"},
      {"table class unknown", [](std::vector<uint8_t>& b) { PutBE32(b, 60, FourCC("zzzz")); }, true,
       "object stream: unknown class 'zzzz'"},
      {"table count past the end", [](std::vector<uint8_t>& b) { PutBE32(b, 80, 0x10000000); },
       true, "film table: 268,435,456 films in 8 bytes"},
      {"table body cut", [](std::vector<uint8_t>& b) { b.resize(90); }, true,
       "object stream: body of 20 bytes at offset 72, 12 to 18 allowed"},
      {"two tables under one key",
       [](std::vector<uint8_t>& b) {
         // The copied entry is intact, key and frame, so the repeated key is the only fault.
         std::vector<uint8_t> entry(b.begin() + 48, b.end());
         b.insert(b.end(), entry.begin(), entry.end());
         PutBE32(b, 44, 2);
       },
       true, "object stream: table 'filR' read twice"},
      {"object frame tag", [](std::vector<uint8_t>& b) { b[4] = 'X'; }, false,
       "object stream: tag 'Xhbg' at offset 4 where 'ohbg' belongs"},
      {"object size mismatch", [](std::vector<uint8_t>& b) { PutBE32(b, 16, 24); }, false,
       "object stream: the body at offset 24 took 20 bytes, 24 stored"},
      {"object unknown class", [](std::vector<uint8_t>& b) { PutBE32(b, 12, FourCC("zzzz")); },
       false, "object stream: unknown class 'zzzz'"},
      {"object frame over the tables", [](std::vector<uint8_t>& b) { PutBE32(b, 16, 60); }, false,
       "object stream: the body at offset 24 took 20 bytes, 60 stored"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = GoldenBytes("memory-film-refs.block");
    c.damage(bytes);
    Handle block = HandleWith(bytes);
    if (c.inConstructor) {
      ThrownError thrown = ErrorOf([&] { MemoryReader reader(block, kBigEndian); });
      EXPECT_EQ(thrown.code, -1) << c.what;
      EXPECT_EQ(thrown.why, c.why) << c.what;
      EXPECT_EQ(HandleBytes(block), bytes) << c.what;  // still the caller's, unchanged
      // A constructor that threw did not take the block, so the test disposes of it; in the other
      // branch the reader's destructor does.
      DisposeHandle(block);
    } else {
      MemoryReader reader(block, kBigEndian);
      ThrownError thrown = ErrorOf([&] { reader.ReadNewObject(); });
      EXPECT_EQ(thrown.code, -1) << c.what;
      EXPECT_EQ(thrown.why, c.why) << c.what;
    }
  }
}

TEST_F(MemoryStream, ReadingABlockTwiceGivesIndependentObjects) {
  MemoryWriter writer(NewHandle(0), kNative);
  Nesting n;
  n.number = 4;
  writer.WriteObject(n);
  Handle block = writer.DetachDataHandle();
  std::unique_ptr<Nesting> first, second;
  {
    MemoryReader reader(block, kNative);
    first = reader.ReadNewObjectOf<Nesting>();
    // Taken back before the reader ends, as its destructor would dispose of the block the second
    // reader needs.
    block = reader.DetachDataHandle();
  }
  {
    MemoryReader reader(block, kNative);
    second = reader.ReadNewObjectOf<Nesting>();
  }
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(second->number, 4);
}

TEST(FilmTokens, AreRegistryIndicesNeverReused) {
  int filmA = 0, filmB = 0;
  FilmToken a = RegisterFilmToken(&filmA);
  FilmToken b = RegisterFilmToken(&filmB);
  EXPECT_NE(a, kNoFilmToken);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(FindFilmByToken(a), &filmA);
  // A revoked token is not given out again, so an old reference finds nothing rather than another
  // film.
  RevokeFilmToken(a);
  EXPECT_EQ(FindFilmByToken(a), nullptr);
  FilmToken c = RegisterFilmToken(&filmA);
  EXPECT_NE(c, a);
  EXPECT_EQ(FindFilmByToken(kNoFilmToken), nullptr);
  EXPECT_EQ(FindFilmByToken(0xFFFFFFF0u), nullptr);
  // The token registry outlives this test; the addresses of these locals do not.
  RevokeFilmToken(b);
  RevokeFilmToken(c);
}

}  // namespace
