/*
 * Runs LFileStream, LFile and ReplaceFileWith on files in a TempDir that each test makes for
 * itself. What the stream writes is also checked as raw bytes through dir.Read, so matching
 * mistakes in its read and write methods cannot cancel out. Stream failures arrive as an
 * LException with an error code, while ReplaceFileWith returns its code.
 */
#include <gtest/gtest.h>

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "platform/classlib/LFileStream.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

TEST(LFileStream, WritesSeeksBackToPatchAndReads) {
  TempDir dir;
  FSSpec spec = dir.Spec("f.bin");
  {
    LFileStream file(spec);
    file.CreateNewDataFile('ZTRP', 'cpr ', 0);
    file.OpenDataFork(fsRdWrPerm);
    file.WriteInt32(1);
    file.WriteInt32(0);
    file.WriteInt64(-2);
    SInt32 end = file.GetMarker();
    EXPECT_EQ(end, 16);
    // The first WriteInt32 fills bytes 0 to 3, so offset 4 is the zero written as a placeholder.
    // The patch overwrites those four bytes in place, and the length stays 16.
    file.SetMarker(4);
    file.WriteInt32(end);
    file.SetMarker(end);
    EXPECT_EQ(file.GetLength(), 16);
    file.CloseDataFork();
  }
  EXPECT_EQ(dir.Read("f.bin"), (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 16, 0xFF, 0xFF, 0xFF,
                                                     0xFF, 0xFF, 0xFF, 0xFF, 0xFE}));
  LFileStream file(spec);
  file.OpenDataFork(fsRdPerm);
  EXPECT_EQ(file.ReadInt32(), 1);
  // Eight back from the end of 16 bytes is offset 8, where the Int64 starts. Reading it leaves the
  // marker at the end, so the one-byte read after it must throw.
  file.SetMarker(-8, StreamFrom::End);
  EXPECT_EQ(file.ReadInt64(), -2);
  EXPECT_THROW(file.ReadInt8(), LException);
  EXPECT_THROW(file.WriteInt8(1), LException);  // opened read-only
}

TEST(LFileStream, FileSystemErrorsCarryTheirCodes) {
  TempDir dir;
  LFileStream missing(dir.Spec("none"));
  try {
    missing.OpenDataFork(fsRdPerm);
    FAIL();
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), fnfErr);
  }
  dir.Write("there", {1});
  LFile there(dir.Spec("there"));
  try {
    there.CreateNewDataFile('ZTRP', 'TEXT', 0);
    FAIL();
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), dupFNErr);
  }
}

TEST(ReplaceFileWith, MovesTheNewFileOverTheOld) {
  TempDir dir;
  dir.Write("old", {1, 2, 3});
  dir.Write("new", {9});
  EXPECT_EQ(ReplaceFileWith(dir.Spec("old"), dir.Spec("new")), noErr);
  EXPECT_EQ(dir.Read("old"), std::vector<uint8_t>{9});
  EXPECT_FALSE(std::filesystem::exists(dir.Path("new")));
  // Nothing to move: the target stays.
  EXPECT_EQ(ReplaceFileWith(dir.Spec("old"), dir.Spec("new")), fnfErr);
  EXPECT_EQ(dir.Read("old"), std::vector<uint8_t>{9});
}

// The file replaced passes on what guards it: its mode (a private project stays private) or, on
// Windows, its access list; a read-only file is refused and stays, the new one beside it.
TEST(ReplaceFileWith, KeepsTheOldFilesProtectionAndRefusesAReadOnlyOne) {
  TempDir dir;
  dir.Write("old", {1, 2, 3});
  dir.Write("new", {9});
#ifdef _WIN32
  const std::string old = dir.Path("old");
  SetFileAttributesA(old.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(ReplaceFileWith(dir.Spec("old"), dir.Spec("new")), permErr);
  EXPECT_EQ(dir.Read("old"), (std::vector<uint8_t>{1, 2, 3}));
  SetFileAttributesA(old.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReplaceFileWith(dir.Spec("old"), dir.Spec("new")), noErr);
  EXPECT_EQ(dir.Read("old"), std::vector<uint8_t>{9});
#else
  // The modes differ so that the result shows whose survived: 0600 from the old file, not 0644
  // from the new.
  chmod(dir.Path("old").c_str(), 0600);
  chmod(dir.Path("new").c_str(), 0644);
  EXPECT_EQ(ReplaceFileWith(dir.Spec("old"), dir.Spec("new")), noErr);
  struct stat info {};
  ASSERT_EQ(stat(dir.Path("old").c_str(), &info), 0);
  // st_mode also holds the file type, which the mask strips before the comparison.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  dir.Write("new", {8});
  chmod(dir.Path("old").c_str(), 0444);
  EXPECT_EQ(ReplaceFileWith(dir.Spec("old"), dir.Spec("new")), permErr);
  EXPECT_EQ(dir.Read("old"), std::vector<uint8_t>{9});
  EXPECT_EQ(dir.Read("new"), std::vector<uint8_t>{8});
#endif
}

}  // namespace
