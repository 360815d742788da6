#include "platform/toolbox/Files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/platform/toolbox/TempDir.h"

namespace {

constexpr OSType kUnknown = 0x3F3F3F3F;  // '????', spelled out to keep clear of trigraphs

std::string NameOf(const FSSpec& spec) {
  return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
}

class FilesTest : public ::testing::Test {
 protected:
  // Creates `name` holding `text` and opens it with `permission`.
  SInt16 OpenWith(const std::string& name, const std::string& text, SInt8 permission) {
    dir_.Write(name, std::vector<uint8_t>(text.begin(), text.end()));
    FSSpec spec = dir_.Spec(name);
    SInt16 refNum = 0;
    EXPECT_EQ(FSpOpenDF(&spec, permission, &refNum), noErr);
    return refNum;
  }

  TempDir dir_;
};

TEST_F(FilesTest, SpecsHoldTheWholePath) {
  dir_.Write("there.txt", {1});
  const std::string there = dir_.Path("there.txt"), missing = dir_.Path("missing.txt");
  FSSpec spec;
  EXPECT_EQ(FSMakeFSSpecFromPath(there.c_str(), &spec), noErr);
  EXPECT_EQ(spec.vRefNum, 0);
  EXPECT_EQ(+spec.parID, 0);
  EXPECT_EQ(NameOf(spec), there);

  EXPECT_EQ(FSMakeFSSpecFromPath(missing.c_str(), &spec), fnfErr);
  EXPECT_EQ(NameOf(spec), missing) << "the specification is filled even when nothing is there";

  Str255 name;
  name[0] = UInt8(there.size());
  std::memcpy(name + 1, there.data(), there.size());
  FSSpec fromPString;
  EXPECT_EQ(FSMakeFSSpec(12, 34, name, &fromPString), noErr);
  EXPECT_EQ(fromPString.vRefNum, 0);
  EXPECT_EQ(+fromPString.parID, 0);
  EXPECT_EQ(NameOf(fromPString), there);

  char back[256];
  FSSpecToPath(&spec, back, sizeof(back));
  EXPECT_EQ(std::string(back), missing);
  char small[5];
  FSSpecToPath(&spec, small, sizeof(small));
  EXPECT_EQ(std::string(small), missing.substr(0, 4));

  EXPECT_EQ(FSMakeFSSpecFromPath(dir_.Path("").c_str(), &spec), noErr) << "folders exist too";
}

TEST_F(FilesTest, BadNamesAreRefused) {
  FSSpec spec;
  EXPECT_EQ(FSMakeFSSpecFromPath("", &spec), bdNamErr);
  EXPECT_EQ(FSMakeFSSpecFromPath(std::string(256, 'a').c_str(), &spec), bdNamErr);
  const unsigned char empty[1] = {0};
  EXPECT_EQ(FSMakeFSSpec(0, 0, empty, &spec), bdNamErr);
  const unsigned char withZero[4] = {3, 'a', 0, 'b'};
  EXPECT_EQ(FSMakeFSSpec(0, 0, withZero, &spec), bdNamErr);
  EXPECT_EQ(FSMakeFSSpecFromPath(nullptr, &spec), paramErr);
}

TEST_F(FilesTest, CreateAndDelete) {
  FSSpec spec = dir_.Spec("new.sbw");
  EXPECT_EQ(FSpCreate(&spec, 'ZTRP', 'CniF', 0), noErr);
  FSSpec again;
  EXPECT_EQ(FSMakeFSSpecFromPath(dir_.Path("new.sbw").c_str(), &again), noErr);
  EXPECT_EQ(FSpCreate(&spec, 'ZTRP', 'CniF', 0), dupFNErr);
  EXPECT_EQ(FSpDelete(&spec), noErr);
  EXPECT_EQ(FSpDelete(&spec), fnfErr);
  SInt16 refNum = 99;
  EXPECT_EQ(FSpOpenDF(&spec, fsRdPerm, &refNum), fnfErr);
}

TEST_F(FilesTest, FoldersAreMadeOnce) {
  FSSpec spec = dir_.Spec("Sub");
  SInt32 id = 7;
  EXPECT_EQ(FSpDirCreate(&spec, 0, &id), noErr);
  EXPECT_EQ(id, 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir_.Path("Sub")));
  EXPECT_EQ(FSpDirCreate(&spec, 0, &id), dupFNErr);
  FSSpec orphan = dir_.Spec("Missing");
  std::string deeper = dir_.Path("Missing") + "/Deeper";
  FSMakeFSSpecFromPath(deeper.c_str(), &orphan);
  EXPECT_NE(FSpDirCreate(&orphan, 0, &id), noErr);  // the parent must exist
}

TEST_F(FilesTest, ReadWriteAndMark) {
  SInt16 refNum = OpenWith("data.bin", "", fsRdWrPerm);
  ASSERT_GT(refNum, 0);
  SInt32 count = 11;
  ASSERT_EQ(FSWrite(refNum, &count, "hello world"), noErr);
  EXPECT_EQ(count, 11);
  SInt32 value = -1;
  EXPECT_EQ(GetFPos(refNum, &value), noErr);
  EXPECT_EQ(value, 11);
  EXPECT_EQ(GetEOF(refNum, &value), noErr);
  EXPECT_EQ(value, 11);

  ASSERT_EQ(SetFPos(refNum, fsFromStart, 6), noErr);
  char buffer[32] = {};
  count = 5;
  EXPECT_EQ(FSRead(refNum, &count, buffer), noErr);
  EXPECT_EQ(std::string(buffer, 5), "world");

  ASSERT_EQ(SetFPos(refNum, fsFromStart, 8), noErr);
  count = 10;
  EXPECT_EQ(FSRead(refNum, &count, buffer), eofErr);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::string(buffer, 3), "rld");
  count = 1;
  EXPECT_EQ(FSRead(refNum, &count, buffer), eofErr);
  EXPECT_EQ(count, 0);

  // Overwrite in the middle, then read the whole.
  ASSERT_EQ(SetFPos(refNum, fsFromStart, 0), noErr);
  count = 5;
  ASSERT_EQ(FSWrite(refNum, &count, "HELLO"), noErr);
  ASSERT_EQ(SetFPos(refNum, fsFromStart, 0), noErr);
  count = 11;
  ASSERT_EQ(FSRead(refNum, &count, buffer), noErr);
  EXPECT_EQ(std::string(buffer, 11), "HELLO world");
  EXPECT_EQ(FSClose(refNum), noErr);
  EXPECT_EQ(dir_.Read("data.bin").size(), 11u);
}

TEST_F(FilesTest, SetFPosModes) {
  SInt16 refNum = OpenWith("ten.bin", "0123456789", fsRdPerm);
  struct Case {
    UInt16 mode;
    SInt32 offset;
    OSErr result;
    SInt32 mark;  // after the call, starting from mark 4
  };
  const Case cases[] = {
      {fsFromStart, 7, noErr, 7},    {fsFromStart, 10, noErr, 10}, {fsFromStart, -1, posErr, 4},
      {fsFromStart, 11, eofErr, 10}, {fsFromLEOF, 0, noErr, 10},   {fsFromLEOF, -3, noErr, 7},
      {fsFromLEOF, -11, posErr, 4},  {fsFromLEOF, 1, eofErr, 10},  {fsFromMark, 2, noErr, 6},
      {fsFromMark, -4, noErr, 0},    {fsFromMark, -5, posErr, 4},  {0, 123, noErr, 4},
      {9, 0, paramErr, 4},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(SetFPos(refNum, fsFromStart, 4), noErr);
    EXPECT_EQ(SetFPos(refNum, c.mode, c.offset), c.result) << c.mode << " " << c.offset;
    SInt32 mark = -1;
    GetFPos(refNum, &mark);
    EXPECT_EQ(mark, c.mark) << c.mode << " " << c.offset;
  }
  FSClose(refNum);
}

TEST_F(FilesTest, SetEOFCutsAndExtends) {
  SInt16 refNum = OpenWith("eof.bin", "0123456789", fsRdWrPerm);
  ASSERT_EQ(SetFPos(refNum, fsFromStart, 8), noErr);
  ASSERT_EQ(SetEOF(refNum, 4), noErr);
  SInt32 value = 0;
  GetEOF(refNum, &value);
  EXPECT_EQ(value, 4);
  GetFPos(refNum, &value);
  EXPECT_EQ(value, 4) << "the mark follows a cut end";

  ASSERT_EQ(SetEOF(refNum, 6), noErr);
  ASSERT_EQ(SetFPos(refNum, fsFromStart, 0), noErr);
  char buffer[8] = {};
  SInt32 count = 8;
  EXPECT_EQ(FSRead(refNum, &count, buffer), eofErr);
  ASSERT_EQ(count, 6);
  EXPECT_EQ(std::memcmp(buffer, "0123\0\0", 6), 0);
  EXPECT_EQ(SetEOF(refNum, -1), paramErr);
  FSClose(refNum);
  EXPECT_EQ(dir_.Read("eof.bin").size(), 6u);
}

// Reads, writes, seeks and cuts of every length around the block's size, mixed at random, against
// a plain copy of what the file must hold: each read sees the newest bytes, the end and the mark
// follow, and the file holds them all once closed (and before, read through a second refnum).
TEST_F(FilesTest, BufferedBytesMatchAPlainModel) {
  std::vector<uint8_t> start(100000);
  std::mt19937 random(77);
  for (uint8_t& b : start) b = uint8_t(random());
  dir_.Write("model.bin", start);
  FSSpec spec = dir_.Spec("model.bin");
  SInt16 refNum = 0;
  ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &refNum), noErr);
  std::vector<uint8_t> model = start;
  SInt32 mark = 0;
  const SInt32 lengths[] = {1, 2, 4, 7, 100, 4095, 65535, 65536, 65537, 200000};
  for (int step = 0; step < 3000; ++step) {
    const SInt32 length = lengths[random() % std::size(lengths)] - SInt32(random() % 2);
    const int op = int(random() % 10);
    if (op < 3) {  // seek anywhere, now and then past the end
      SInt32 target = SInt32(random() % (model.size() + 10));
      OSErr expected = target > SInt32(model.size()) ? eofErr : noErr;
      ASSERT_EQ(SetFPos(refNum, fsFromStart, target), expected) << step;
      mark = std::min(target, SInt32(model.size()));
    } else if (op < 6) {
      std::vector<uint8_t> bytes(size_t(std::max(length, 1)));
      for (uint8_t& b : bytes) b = uint8_t(random());
      SInt32 count = SInt32(bytes.size());
      ASSERT_EQ(FSWrite(refNum, &count, bytes.data()), noErr) << step;
      ASSERT_EQ(count, SInt32(bytes.size()));
      if (size_t(mark) + bytes.size() > model.size()) model.resize(size_t(mark) + bytes.size());
      std::copy(bytes.begin(), bytes.end(), model.begin() + mark);
      mark += count;
    } else if (op < 9) {
      std::vector<uint8_t> bytes(size_t(std::max(length, 1)), 0xEE);
      SInt32 count = SInt32(bytes.size());
      const SInt32 left = SInt32(model.size()) - mark;
      ASSERT_EQ(FSRead(refNum, &count, bytes.data()),
                count < left || SInt32(bytes.size()) <= left ? noErr : eofErr)
          << step;
      ASSERT_EQ(count, std::min(SInt32(bytes.size()), left)) << step;
      ASSERT_TRUE(std::equal(bytes.begin(), bytes.begin() + count, model.begin() + mark)) << step;
      mark += count;
    } else {
      SInt32 eof = SInt32(random() % (model.size() + 70000));
      ASSERT_EQ(SetEOF(refNum, eof), noErr) << step;
      model.resize(size_t(eof), 0);
      mark = std::min(mark, eof);
    }
    SInt32 value = -1;
    ASSERT_EQ(GetFPos(refNum, &value), noErr);
    ASSERT_EQ(value, mark) << step;
    ASSERT_EQ(GetEOF(refNum, &value), noErr);
    ASSERT_EQ(value, SInt32(model.size())) << step;
  }
  ASSERT_EQ(FSClose(refNum), noErr);
  EXPECT_TRUE(dir_.Read("model.bin") == model);
}

// Small writes, and sizes patched behind them the way a stream file's frames are, reach the
// system a block at a time.
TEST_F(FilesTest, SmallWritesReachTheSystemInBlocks) {
  dir_.Write("blocks.bin", {});
  FSSpec spec = dir_.Spec("blocks.bin");
  SInt16 refNum = 0;
  ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &refNum), noErr);
  const SInt32 before = CountHostFileWritesForTesting();
  std::vector<uint8_t> expected;
  for (UInt32 frame = 0; frame < 20000; ++frame) {
    SInt32 sizeAt = 0, count = 4;
    GetFPos(refNum, &sizeAt);
    const uint8_t zero[4] = {}, body[6] = {1, 2, 3, 4, 5, uint8_t(frame)};
    ASSERT_EQ(FSWrite(refNum, &count, zero), noErr);
    for (uint8_t b : body) {
      count = 1;
      ASSERT_EQ(FSWrite(refNum, &count, &b), noErr);
    }
    ASSERT_EQ(SetFPos(refNum, fsFromStart, sizeAt), noErr);
    const uint8_t size[4] = {0, 0, 0, 6};
    count = 4;
    ASSERT_EQ(FSWrite(refNum, &count, size), noErr);
    ASSERT_EQ(SetFPos(refNum, fsFromLEOF, 0), noErr);
    expected.insert(expected.end(), size, size + 4);
    expected.insert(expected.end(), body, body + 6);
  }
  ASSERT_EQ(FSClose(refNum), noErr);
  EXPECT_TRUE(dir_.Read("blocks.bin") == expected);
  EXPECT_LE(CountHostFileWritesForTesting() - before, SInt32(expected.size() / 65536 * 2 + 2));
}

// A file open under two refnums: each sees the other's writes at once (its end and its bytes),
// as without the blocks; once one closes, the other buffers again and still sees its own bytes.
TEST_F(FilesTest, TwoRefNumsOnOneFileSeeEachOthersBytes) {
  SInt16 writer = OpenWith("both.bin", "abc", fsRdWrPerm);
  FSSpec spec = dir_.Spec("both.bin");
  SInt16 reader = 0;
  ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &reader), noErr);
  char bytes[8] = {};
  SInt32 count = 2;
  ASSERT_EQ(FSRead(reader, &count, bytes), noErr);
  ASSERT_EQ(SetFPos(writer, fsFromLEOF, 0), noErr);
  count = 4;
  ASSERT_EQ(FSWrite(writer, &count, "defg"), noErr);
  SInt32 eof = 0;
  EXPECT_EQ(GetEOF(reader, &eof), noErr);
  EXPECT_EQ(eof, 7);
  count = 5;
  EXPECT_EQ(FSRead(reader, &count, bytes), noErr);
  EXPECT_EQ(std::string(bytes, 5), "cdefg");
  ASSERT_EQ(SetFPos(writer, fsFromStart, 0), noErr);
  count = 1;
  ASSERT_EQ(FSWrite(writer, &count, "A"), noErr);
  ASSERT_EQ(SetFPos(reader, fsFromStart, 0), noErr);
  count = 7;
  EXPECT_EQ(FSRead(reader, &count, bytes), noErr);
  EXPECT_EQ(std::string(bytes, 7), "Abcdefg");
  EXPECT_EQ(FSClose(reader), noErr);
  count = 2;
  ASSERT_EQ(FSWrite(writer, &count, "BC"), noErr);
  ASSERT_EQ(SetFPos(writer, fsFromStart, 0), noErr);
  count = 7;
  EXPECT_EQ(FSRead(writer, &count, bytes), noErr);
  EXPECT_EQ(std::string(bytes, 7), "ABCdefg");
  EXPECT_EQ(FSClose(writer), noErr);
  const std::vector<uint8_t> file = dir_.Read("both.bin");
  EXPECT_EQ(std::string(file.begin(), file.end()), "ABCdefg");
}

TEST_F(FilesTest, ReadOnlyFilesRefuseWrites) {
  SInt16 refNum = OpenWith("ro.bin", "abc", fsRdPerm);
  SInt32 count = 1;
  EXPECT_EQ(FSWrite(refNum, &count, "x"), wrPermErr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(SetEOF(refNum, 0), wrPermErr);
  FSClose(refNum);
  EXPECT_EQ(dir_.Read("ro.bin").size(), 3u);
}

TEST_F(FilesTest, RefNumsAreSmallAndChecked) {
  SInt16 a = OpenWith("a", "a", fsRdPerm);
  SInt16 b = OpenWith("b", "b", fsRdPerm);
  EXPECT_GT(a, 0);
  EXPECT_LT(a, 600);
  EXPECT_NE(a, b);
  EXPECT_EQ(FSClose(a), noErr);
  EXPECT_EQ(FSClose(a), rfNumErr);
  SInt16 c = OpenWith("c", "c", fsRdPerm);
  EXPECT_EQ(c, a) << "a closed slot is reused";

  char byte;
  SInt32 count = 1;
  for (SInt16 bad : {SInt16(0), SInt16(-1), SInt16(a + 100)}) {
    count = 1;
    EXPECT_EQ(FSRead(bad, &count, &byte), rfNumErr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(SetFPos(bad, fsFromStart, 0), rfNumErr);
  }
  count = -1;
  EXPECT_EQ(FSRead(b, &count, &byte), paramErr);
  FSClose(b);
  FSClose(c);

  FSSpec folder;
  FSMakeFSSpecFromPath(dir_.Path("").c_str(), &folder);
  SInt16 refNum = 0;
  EXPECT_EQ(FSpOpenDF(&folder, fsRdPerm, &refNum), paramErr);
}

TEST_F(FilesTest, TypesFollowTheName) {
  struct Case {
    const char* path;
    OSType type;
  };
  const Case cases[] = {
      {"a.cpj", 'cpr '},
      {"A.CPJ", 'cpr '},
      {"clip.mov", 'MooV'},
      {"clip.MP4", 'MooV'},
      {"clip.m4v", 'MooV'},
      {"clip.mxf", 'MooV'},
      {"clip.avi", 'VfW '},
      {"f.cin", 'SDPX'},
      {"f.0001.dpx", 'SDPX'},
      {"x.omf", 'OMFI'},
      {"x.img", 'EIDI'},
      {"x.pct", 'PICT'},
      {"x.pict", 'PICT'},
      {"x.jpg", 'JPEG'},
      {"x.JPEG", 'JPEG'},
      {"x.tif", 'TIFF'},
      {"x.tiff", 'TIFF'},
      {"x.bmp", 'BMPf'},
      {"x.png", 'PNGf'},
      {"x.tga", 'TPIC'},
      {"x.psd", '8BPS'},
      {"x.txt", 'TEXT'},
      {"Vistrel Prefs", 0x00707266},
      {"x.doc", kUnknown},
      {"noextension", kUnknown},
      {"x.mov.bak", kUnknown},
      {"dir.mov/file", kUnknown},
      {"dir.mov\\file", kUnknown},
      {"Vistrel prefs", kUnknown},
      {"x.", kUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(FileTypeForExtension(c.path), c.type) << c.path;
}

TEST_F(FilesTest, FInfoOfRealFiles) {
  struct Case {
    const char* name;
    OSType type;
    OSType creator;
  };
  const Case cases[] = {
      {"project.cpj", 'cpr ', 'ZTRP'},
      {"Vistrel Prefs", 0x00707266, 'ZTRP'},
      {"clip.mov", 'MooV', kUnknown},
      {"notes", kUnknown, kUnknown},
  };
  for (const Case& c : cases) {
    dir_.Write(c.name, {0});
    FSSpec spec = dir_.Spec(c.name);
    FInfo info;
    std::memset(&info, 0xCC, sizeof(info));
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr) << c.name;
    EXPECT_EQ(+info.fdType, c.type) << c.name;
    EXPECT_EQ(+info.fdCreator, c.creator) << c.name;
    EXPECT_EQ(+info.fdFlags, 0) << c.name;
    EXPECT_EQ(+info.fdFldr, 0) << c.name;
  }
  FSSpec missing = dir_.Spec("gone.mov");
  FInfo info;
  EXPECT_EQ(FSpGetFInfo(&missing, &info), fnfErr);
#ifndef _WIN32
  dir_.Write(".hidden.mov", {0});
  FSSpec hidden = dir_.Spec(".hidden.mov");
  ASSERT_EQ(FSpGetFInfo(&hidden, &info), noErr);
  EXPECT_EQ(info.fdFlags & kIsInvisible, +kIsInvisible);
  EXPECT_EQ(+info.fdType, OSType(0x4D6F6F56));
#endif
}

// The program's own settings and tracker files open in its file dialogs by their type, whatever
// the case of the extension.
TEST_F(FilesTest, SettingsFilesAreTheProgramsOwn) {
  const struct {
    const char* name;
    OSType type;
  } cases[] = {{"keys.diff", 'Diff'}, {"Plate.DIFF", 'Diff'}, {"s.8bsc", '8BSC'},
               {"shot.mtd", 'mtd '},  {"Paths.SPL", 'spl '},  {"Soft.bsh", 'bsh '},
               {"Warm.LEVL", 'Levl'}, {"Wipes.BRS", 'brs '},  {"Crop.sbw", 'sbw '}};
  for (const auto& c : cases) {
    EXPECT_EQ(FileTypeForExtension(c.name), c.type) << c.name;
    dir_.Write(c.name, {0});
    FSSpec spec = dir_.Spec(c.name);
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr) << c.name;
    EXPECT_EQ(+info.fdType, c.type) << c.name;
    EXPECT_EQ(+info.fdCreator, OSType('ZTRP')) << c.name;
  }
}

}  // namespace
