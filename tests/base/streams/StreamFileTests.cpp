/*
 * Writes objects to files with StreamableFileWriter and reads them with StreamableFileReader,
 * checking bytes, counts and errors. A file is a 12-byte header (version, end of data, object
 * count) followed by frames, and a frame's body may hold the frames of its members. The input
 * comes from the writer or from golden bytes, which some tests damage first. The writer completes
 * its file in Close or, when its scope ends normally, in its destructor, so the tests end that
 * scope before they read the file. New objects are created through the class registry, which the
 * fixture fills and empties.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "anim/Range.h"
#include "base/Exceptions.h"
#include "base/streams/StreamableFileReader.h"
#include "base/streams/StreamableFileWriter.h"
#include "tests/base/streams/GoldenData.h"
#include "tests/base/streams/StreamTestClasses.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

constexpr OSType kCreator = 'ZTRP';
constexpr OSType kType = 'cpr ';

const Time kGoldenTime(45000, 1000, 30000);

class StreamFile : public ::testing::Test {
 protected:
  // 'Time' is not among the classes registered here, so a Time is read with ReadObject into an
  // existing object; ReadNewObject fails on its tag.
  void SetUp() override { RegisterTestClasses(); }
  void TearDown() override { ClearStreamClassRegistry(); }
  TempDir dir;
};

TEST_F(StreamFile, EmptyFileIsTheTwelveByteHeader) {
  { StreamableFileWriter writer(dir.Spec("empty.cpj"), kCreator, kType, 1); }
  EXPECT_EQ(dir.Read("empty.cpj"), GoldenBytes("empty.stream"));
}

TEST_F(StreamFile, OneTimeIsTheSixtyEightByteGolden) {
  {
    StreamableFileWriter writer(dir.Spec("one.cpj"), kCreator, kType, 1);
    writer.WriteObject(kGoldenTime);
    // 12 bytes of file header, 20 of frame header and a body of 36.
    EXPECT_EQ(writer.GetEndOfData(), 68);
    EXPECT_EQ(writer.GetObjectCount(), 1u);
    writer.Close();
  }
  EXPECT_EQ(dir.Read("one.cpj"), GoldenBytes("one-time.stream"));

  // Read from the golden bytes, not from the file just written, so that a mistake shared by writer
  // and reader cannot cancel out.
  dir.Write("golden.cpj", GoldenBytes("one-time.stream"));
  StreamableFileReader reader(dir.Spec("golden.cpj"), kCreator, kType);
  EXPECT_EQ(reader.GetStreamVersion(), 1);
  EXPECT_EQ(reader.GetHeaderEndOfData(), 68);
  EXPECT_EQ(reader.GetHeaderObjectCount(), 1u);
  Time t;
  reader.ReadObject(t);
  EXPECT_EQ(t.GetValue(), 45000);
  EXPECT_EQ(t.GetFrameDuration(), 1000);
  EXPECT_EQ(t.GetTimeScale(), 30000);
  EXPECT_EQ(reader.GetPosition(), 68);
  EXPECT_EQ(reader.GetFramesRead(), 1u);
  // At the exact end: fails before anything is read.
  EXPECT_EQ(ErrorCodeOf([&] { reader.ReadObject(t); }), -1);
}

TEST_F(StreamFile, NestedMemberCountsFirstAndLiesInsideTheBody) {
  Nesting outer;
  outer.number = 9;
  outer.member = kGoldenTime;
  {
    StreamableFileWriter writer(dir.Spec("n.cpj"), kCreator, kType, 1);
    writer.WriteObject(outer);
    EXPECT_EQ(writer.GetObjectCount(), 2u);
  }
  std::vector<uint8_t> bytes = dir.Read("n.cpj");
  // Outer body: begn, version, number, the 56-byte Time frame, endo.
  ASSERT_EQ(bytes.size(), 12u + 20 + 12 + 4 + 56);
  // The member's whole frame counts towards the outer body: 12 + 4 + 56 = 72, stored 12 bytes into
  // the outer frame.
  EXPECT_EQ(ReadBE32(&bytes[24]), 12u + 4 + 56);
  // A member's frame counts as an object, so the header says 2. Its end of data, at offset 4, is
  // the file's length, 104.
  EXPECT_EQ(ReadBE32(&bytes[8]), 2u);
  EXPECT_EQ(ReadBE32(&bytes[4]), uint32_t(bytes.size()));

  StreamableFileReader reader(dir.Spec("n.cpj"), kCreator, kType);
  std::unique_ptr<Nesting> back = reader.ReadNewObjectOf<Nesting>();
  EXPECT_EQ(back->version, 3u);
  EXPECT_EQ(back->number, 9);
  EXPECT_EQ(back->member.GetValue(), 45000);
  EXPECT_EQ(reader.GetFramesRead(), 2u);
}

TEST_F(StreamFile, RangeOfTimesNestsTwoTimeFrames) {
  Range<Time> range(Time(0, 1000, 30000), Time(90000, 1000, 30000));
  {
    StreamableFileWriter writer(dir.Spec("r.cpj"), kCreator, kType, 1);
    writer.WriteObject(range);
    EXPECT_EQ(writer.GetObjectCount(), 3u);
  }
  std::vector<uint8_t> bytes = dir.Read("r.cpj");
  // The flag is a single byte, so the first Time frame starts unaligned at offset 41 and the file
  // has 157 bytes.
  ASSERT_EQ(bytes.size(), 12u + 20 + 12 + 1 + 2 * 56);
  EXPECT_EQ(ReadBE32(&bytes[20]), FourCC("TimR"));
  EXPECT_EQ(ReadBE32(&bytes[36]), 2u);  // version
  EXPECT_EQ(bytes[40], 0);              // not empty

  StreamableFileReader reader(dir.Spec("r.cpj"), kCreator, kType);
  Range<Time> back;
  reader.ReadObject(back);
  EXPECT_FALSE(back.IsEmpty());
  EXPECT_EQ(back.GetEnd().GetValue(), 90000);
}

TEST_F(StreamFile, UnknownTagStillReadsIntoAnObjectTheCallerHolds) {
  std::vector<uint8_t> bytes = GoldenBytes("one-time.stream");
  PutBE32(bytes, 20, FourCC("zzzz"));
  dir.Write("g.cpj", bytes);
  {
    StreamableFileReader reader(dir.Spec("g.cpj"), kCreator, kType);
    EXPECT_EQ(ErrorCodeOf([&] { reader.ReadNewObject(); }), -1);
  }
  StreamableFileReader reader(dir.Spec("g.cpj"), kCreator, kType);
  Time t;
  reader.ReadObject(t);  // the tag is not compared with the object's class
  EXPECT_EQ(t.GetValue(), 45000);
}

// Each row damages the 68-byte golden file; every damage fails the read with -1.
TEST_F(StreamFile, DamagedFramesFail) {
  // The golden file has 'ohbg' at 12, name length at 16, tag at 20, body size at 24, 'ohen' at 28,
  // the body at 32 and 'endo' at 64. A body needs at least 12 bytes ('begn', version, 'endo') and
  // at most what the file has left, 68 - 32 = 36. A cut to 50 bytes leaves 18: the limit follows
  // the real length, as the header still says 68.
  struct Case {
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
    bool newObject;   // ReadNewObject (else ReadObject into a Time)
    // A wrong size within the limits, such as 28, is caught only after the body was read and 36
    // bytes were used. Name lengths are reported unsigned, body sizes signed, so 0xFFFFFFF0 shows
    // as -16.
    const char* why;  // the words of the check that catches it
  } cases[] = {
      {"unknown tag", [](std::vector<uint8_t>&) {}, true, "object stream: unknown class 'Time'"},
      {"unregistered tag made up", [](std::vector<uint8_t>& b) { PutBE32(b, 20, FourCC("zzzz")); },
       true, "object stream: unknown class 'zzzz'"},
      {"ohbg", [](std::vector<uint8_t>& b) { b[12] = 'X'; }, false,
       "object stream: tag 'Xhbg' at offset 12 where 'ohbg' belongs"},
      {"ohen", [](std::vector<uint8_t>& b) { b[31] = 'X'; }, false,
       "object stream: tag 'oheX' at offset 28 where 'ohen' belongs"},
      {"begn", [](std::vector<uint8_t>& b) { b[32] = 'X'; }, false,
       "object stream: tag 'Xegn' at offset 32 where 'begn' belongs"},
      {"endo", [](std::vector<uint8_t>& b) { b[67] = 'X'; }, false,
       "object stream: tag 'endX' at offset 64 where 'endo' belongs"},
      {"name of 256", [](std::vector<uint8_t>& b) { PutBE32(b, 16, 256); }, false,
       "object stream: frame name of 256 bytes, at most 255 allowed"},
      {"name past the end", [](std::vector<uint8_t>& b) { PutBE32(b, 16, 200); }, false,
       "object stream: frame cut short at offset 68"},
      {"name count all ones", [](std::vector<uint8_t>& b) { PutBE32(b, 16, 0xFFFFFFFF); }, false,
       "object stream: frame name of 4,294,967,295 bytes, at most 255 allowed"},
      {"size placeholder 28", [](std::vector<uint8_t>& b) { PutBE32(b, 24, 28); }, false,
       "object stream: the body at offset 32 took 36 bytes, 28 stored"},
      {"size one more", [](std::vector<uint8_t>& b) { PutBE32(b, 24, 37); }, false,
       "object stream: body of 37 bytes at offset 32, 12 to 36 allowed"},
      {"size the stream's length", [](std::vector<uint8_t>& b) { PutBE32(b, 24, 68); }, false,
       "object stream: body of 68 bytes at offset 32, 12 to 36 allowed"},
      {"size negative", [](std::vector<uint8_t>& b) { PutBE32(b, 24, 0xFFFFFFF0); }, false,
       "object stream: body of -16 bytes at offset 32, 12 to 36 allowed"},
      {"size zero", [](std::vector<uint8_t>& b) { PutBE32(b, 24, 0); }, false,
       "object stream: body of 0 bytes at offset 32, 12 to 36 allowed"},
      {"cut inside the fields", [](std::vector<uint8_t>& b) { b.resize(50); }, false,
       "object stream: body of 36 bytes at offset 32, 12 to 18 allowed"},
      {"cut before endo", [](std::vector<uint8_t>& b) { b.resize(64); }, false,
       "object stream: body of 36 bytes at offset 32, 12 to 32 allowed"},
      {"cut inside the header tags", [](std::vector<uint8_t>& b) { b.resize(14); }, false,
       "object stream: frame cut short at offset 14"},
      {"nothing after the header", [](std::vector<uint8_t>& b) { b.resize(12); }, false,
       "object stream: frame expected at offset 12, the stream ends at 12"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = GoldenBytes("one-time.stream");
    c.damage(bytes);
    dir.Write("d.cpj", bytes);
    // Opening must succeed for each row, even for a file cut down to its header; only the read is
    // expected to throw.
    StreamableFileReader reader(dir.Spec("d.cpj"), kCreator, kType);
    ThrownError thrown = ErrorOf([&] {
      if (c.newObject) {
        reader.ReadNewObject();
      } else {
        Time t;
        reader.ReadObject(t);
      }
    });
    EXPECT_EQ(thrown.code, -1) << c.what;
    EXPECT_EQ(thrown.why, c.why) << c.what;
  }
}

// The name is always written empty; a stored one is read into a 255-character buffer, so a longer
// one fails even when its bytes are all there.
TEST_F(StreamFile, FrameNamesUpTo255CharactersRead) {
  struct Case {
    uint32_t nameLength;
    SInt32 code;
  } cases[] = {{0, 0}, {1, 0}, {255, 0}, {256, -1}};
  for (const Case& c : cases) {
    std::vector<uint8_t> golden = GoldenBytes("one-time.stream");
    // The first 20 golden bytes end with the name length; the name goes in there, ahead of the
    // tag. At 255 the file has 323 bytes, while its header still says 68.
    std::vector<uint8_t> bytes(golden.begin(), golden.begin() + 20);
    PutBE32(bytes, 16, c.nameLength);
    bytes.insert(bytes.end(), c.nameLength, 'n');
    bytes.insert(bytes.end(), golden.begin() + 20, golden.end());
    dir.Write("name.cpj", bytes);
    StreamableFileReader reader(dir.Spec("name.cpj"), kCreator, kType);
    Time t;
    EXPECT_EQ(ErrorCodeOf([&] { reader.ReadObject(t); }), c.code) << c.nameLength;
    if (c.code == 0) {
      EXPECT_EQ(t.GetValue(), 45000);
    }
  }
}

TEST_F(StreamFile, SizeMismatchFailsAfterTheObjectWasBuilt) {
  ShortReader object;
  {
    StreamableFileWriter writer(dir.Spec("s.cpj"), kCreator, kType, 1);
    writer.WriteObject(object);
  }
  StreamableFileReader reader(dir.Spec("s.cpj"), kCreator, kType);
  EXPECT_EQ(ErrorCodeOf([&] { reader.ReadNewObject(); }), -1);
}

TEST_F(StreamFile, CreatorThatYieldsNothingFailsWithNilP) {
  std::vector<uint8_t> bytes = GoldenBytes("one-time.stream");
  // This tag is registered, but its creator returns no object. That has its own code, 'nilP',
  // where an unregistered tag gives -1.
  PutBE32(bytes, 20, kNullCreatorTag);
  dir.Write("n.cpj", bytes);
  StreamableFileReader reader(dir.Spec("n.cpj"), kCreator, kType);
  EXPECT_EQ(ErrorCodeOf([&] { reader.ReadNewObject(); }), SInt32('nilP'));
}

TEST_F(StreamFile, ReadNewObjectOfRefusesAnotherClass) {
  Nesting nesting;
  {
    StreamableFileWriter writer(dir.Spec("c.cpj"), kCreator, kType, 1);
    writer.WriteObject(nesting);
  }
  StreamableFileReader reader(dir.Spec("c.cpj"), kCreator, kType);
  // The frame is valid and its class is registered; only the type asked for does not match.
  // ReadObject makes no such comparison.
  EXPECT_EQ(ErrorCodeOf([&] { reader.ReadNewObjectOf<Texts>(); }), -1);
}

TEST_F(StreamFile, UnpatchedHeaderStillReads) {
  std::vector<uint8_t> bytes = GoldenBytes("one-time.stream");
  // An end of data of 12 and a count of 0 describe a file with no objects. The frame behind the
  // header is read all the same, so these two fields do not limit the reader.
  PutBE32(bytes, 4, 12);
  PutBE32(bytes, 8, 0);
  dir.Write("u.cpj", bytes);
  StreamableFileReader reader(dir.Spec("u.cpj"), kCreator, kType);
  Time t;
  reader.ReadObject(t);
  EXPECT_EQ(t.GetTimeScale(), 30000);
}

TEST_F(StreamFile, CountsBeyondTheBytesLeftFailBeforeAllocating) {
  Texts texts;
  texts.text = "abc";
  {
    StreamableFileWriter writer(dir.Spec("t.cpj"), kCreator, kType, 1);
    writer.WriteObject(texts);
  }
  std::vector<uint8_t> good = dir.Read("t.cpj");
  // The body starts at 32, which puts the string count at 40, its three characters at 44 and the
  // block count at 47.
  const size_t countAt = 12 + 20 + 8;  // after begn and version
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  } cases[] = {
      {"string count huge", countAt, 0x7FFFFFF0},
      {"string count all ones", countAt, 0xFFFFFFFF},
      {"block count huge", countAt + 4 + 3, 0x7FFFFFF0},
      {"block count -2", countAt + 4 + 3, 0xFFFFFFFE},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    PutBE32(bytes, c.at, c.value);
    dir.Write("b.cpj", bytes);
    StreamableFileReader reader(dir.Spec("b.cpj"), kCreator, kType);
    SetMemoryFailureLimitForTesting(1 << 20);  // an allocation from the count would fail loudly
    SInt32 code = ErrorCodeOf([&] { reader.ReadNewObject(); });
    // The limit is meant for this one read. ErrorCodeOf catches the LException, so this call is
    // reached when the read fails too.
    SetMemoryFailureLimitForTesting(-1);
    EXPECT_EQ(code, -1) << c.what;
  }
  StreamableFileReader reader(dir.Spec("t.cpj"), kCreator, kType);
  std::unique_ptr<Texts> back = reader.ReadNewObjectOf<Texts>();
  EXPECT_EQ(back->text, "abc");
  EXPECT_EQ(back->block, nullptr);  // written missing, read missing
}

TEST_F(StreamFile, CountedStringEndsAtAZeroByte) {
  Texts texts;
  // The length is given because the constructor from a plain literal would stop at the zero. Five
  // characters go to the writer, and "ab" comes back.
  texts.text = std::string("ab\0cd", 5);
  {
    StreamableFileWriter writer(dir.Spec("z.cpj"), kCreator, kType, 1);
    writer.WriteObject(texts);
  }
  StreamableFileReader reader(dir.Spec("z.cpj"), kCreator, kType);
  EXPECT_EQ(reader.ReadNewObjectOf<Texts>()->text, "ab");
}

TEST_F(StreamFile, DeepNestingIsRefusedNotFollowed) {
  // A chain of exactly kMaximumFrameDepth still reads; one more fails. The writer does not apply
  // this limit: it writes the chain of 400 without an error, and the reader refuses it.
  struct Case {
    int depth;
    SInt32 code;
  } cases[] = {{50, 0}, {kMaximumFrameDepth, 0}, {kMaximumFrameDepth + 1, -1}, {400, -1}};
  for (const Case& c : cases) {
    {
      StreamableFileWriter writer(dir.Spec("deep.cpj"), kCreator, kType, 1);
      writer.WriteObject(*Chain::Make(c.depth));
    }
    StreamableFileReader reader(dir.Spec("deep.cpj"), kCreator, kType);
    EXPECT_EQ(ErrorCodeOf([&] { reader.ReadNewObject(); }), c.code) << c.depth;
  }
}

class CancelAfter : public StreamProgress {
 public:
  explicit CancelAfter(int frames) : mLeft(frames) {}
  // Counts down before comparing, so a check made with n cancels on its n-th call: 2 gives true,
  // then false; 1 gives false at once.
  bool Continue() override { return --mLeft > 0; }

 private:
  int mLeft;
};

TEST_F(StreamFile, CancelCheckRunsOncePerFrame) {
  Nesting outer;
  {
    StreamableFileWriter writer(dir.Spec("k.cpj"), kCreator, kType, 1);
    writer.WriteObject(outer);
  }
  {
    StreamableFileReader reader(dir.Spec("k.cpj"), kCreator, kType);
    // The outer frame uses up the first call and its member the second.
    CancelAfter check(2);
    reader.SetProgress(&check);
    EXPECT_THROW(reader.ReadNewObject(), UserCancelled);  // at the member's header
  }
  StreamableFileWriter writer(dir.Spec("k2.cpj"), kCreator, kType, 1);
  // The writer asks after finishing a frame, so the object count is already 1 when this first call
  // cancels.
  CancelAfter check(1);
  writer.SetProgress(&check);
  EXPECT_THROW(writer.WriteObject(outer.member), UserCancelled);
  EXPECT_EQ(writer.GetObjectCount(), 1u);  // the frame itself is complete
}

TEST_F(StreamFile, SavingReplacesTheOldFileOnlyWhenComplete) {
  dir.Write("p.cpj", {'o', 'l', 'd'});
  // Abandoned by an exception: the old file stays and no temporary file is left.
  try {
    StreamableFileWriter writer(dir.Spec("p.cpj"), kCreator, kType, 1);
    writer.WriteObject(kGoldenTime);
    // The writer is destroyed while the exception passes through, and it then drops its temporary
    // file instead of putting it in place of the target.
    throw UserCancelled();
  } catch (const UserCancelled&) {
  }
  EXPECT_EQ(dir.Read("p.cpj"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("p.cpj.tmp~")));

  // Complete: replaced, and the writer names the target, not its temporary file.
  {
    StreamableFileWriter writer(dir.Spec("p.cpj"), kCreator, kType, 1);
    FSSpec spec;
    ASSERT_TRUE(writer.GetFileSpec(spec));
    // A Pascal string starts with its length, so 5 + 1 = 6 bytes are compared for "p.cpj" and the
    // rest of the buffer is ignored.
    EXPECT_EQ(std::memcmp(spec.name, dir.Spec("p.cpj").name, spec.name[0] + 1u), 0);
    writer.WriteObject(kGoldenTime);
  }
  EXPECT_EQ(dir.Read("p.cpj"), GoldenBytes("one-time.stream"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("p.cpj.tmp~")));
}

TEST_F(StreamFile, FileSystemErrorsCarryTheirCodes) {
  EXPECT_EQ(ErrorCodeOf([&] { StreamableFileReader r(dir.Spec("missing.cpj"), kCreator, kType); }),
            SInt32(fnfErr));
  EXPECT_EQ(ErrorCodeOf([&] {
              StreamableFileWriter w(dir.Spec("no-such-folder/x.cpj"), kCreator, kType, 1);
            }),
            SInt32(fnfErr));
  // Six bytes are half a header, which counts as a format error with -1 and not as a file system
  // error.
  dir.Write("short.cpj", {0, 0, 0, 1, 0, 0});
  EXPECT_EQ(ErrorCodeOf([&] { StreamableFileReader r(dir.Spec("short.cpj"), kCreator, kType); }),
            -1);
}

}  // namespace
