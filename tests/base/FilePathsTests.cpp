/*
 * Checks the helpers that take apart, build, store and compare Windows-style paths, mostly through
 * tables of inputs and expected results. An FSSpec here carries the full path in its name field.
 * File references are written to a memory stream and read back, with the base folder shortened to
 * ".\" and stored paths vetted before they are used. All tests but the last work on text alone;
 * the last creates real files, because long names are resolved from the disk.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "base/FilePaths.h"
#include "base/PStrings.h"
#include "platform/classlib/LStream.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

// Zeroes the whole struct first, so the volume and directory fields hold 0 and the path in name is
// all that counts. The path is limited to 255 characters.
FSSpec SpecOf(const std::string& path) {
  FSSpec spec;
  std::memset(&spec, 0, sizeof spec);
  StdStringToPStr(path, spec.name, 255);
  return spec;
}

std::string Str(ConstStr255Param p) {
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// The leaf is what follows the last backslash, and the folder keeps that backslash. The parent is
// the bare name before it, which at the root of a drive is "C:".
TEST(FilePaths, SpecParts) {
  struct Case {
    const char* path;
    const char* leaf;
    const char* folder;
    const char* parent;
  } cases[] = {
      {"C:\\Shots\\a.b\\take.mov", "take.mov", "C:\\Shots\\a.b\\", "a.b"},
      {"C:\\x.cpj", "x.cpj", "C:\\", "C:"},
      {"plain", "plain", "", ""},
      {"C:\\Shots\\", "", "C:\\Shots\\", "Shots"},
  };
  for (const Case& c : cases) {
    FSSpec spec = SpecOf(c.path);
    Str255 out;
    SpecGetLeafName(spec, out);
    EXPECT_EQ(Str(out), c.leaf) << c.path;
    SpecGetFolderPath(spec, out);
    EXPECT_EQ(Str(out), c.folder) << c.path;
    SpecGetParentFolderName(spec, out);
    EXPECT_EQ(Str(out), c.parent) << c.path;
  }
  Str255 folder;
  StdStringToPStr("C:\\Prog\\Cache\\", folder);
  // Works in place: the buffer holding the path ends up holding the folder's name.
  PStrFolderName(folder);
  EXPECT_EQ(Str(folder), "Cache");
  char root[] = "D:\\a\\b\\c.txt";
  CStrKeepRoot(root);
  EXPECT_STREQ(root, "D:\\");
}

// An extension starts at the last dot after the last backslash and includes the dot, so
// "file.tar.gz" splits into "file.tar" and ".gz". A lone trailing dot counts as an extension.
TEST(FilePaths, Extensions) {
  struct Case {
    const char* path;
    const char* stem;
    const char* ext;
  } cases[] = {
      {"C:\\a.b\\file", "C:\\a.b\\file", ""},  // the dot is in a folder name
      {"C:\\a\\file.tar.gz", "C:\\a\\file.tar", ".gz"},
      {"C:\\a\\.hidden", "C:\\a\\", ".hidden"},
      {"name.", "name", "."},
  };
  for (const Case& c : cases) {
    char path[256], ext[256];
    std::strcpy(path, c.path);
    CStrGetExtension(path, ext);
    EXPECT_STREQ(path, c.stem) << c.path;
    EXPECT_STREQ(ext, c.ext) << c.path;
    // The std::string version must split exactly as the C string version does.
    std::string p = c.path, e;
    StdStringSplitExtension(p, e);
    EXPECT_EQ(p, c.stem);
    EXPECT_EQ(e, c.ext);
  }
  char path[256] = "C:\\clip.0001.cin";
  CStrReplaceExtension(path, ".dpx");
  EXPECT_STREQ(path, "C:\\clip.0001.dpx");
  CStrInsertBeforeExtension(path, "_matte");
  EXPECT_STREQ(path, "C:\\clip.0001_matte.dpx");
  char bare[256] = "C:\\a.b\\clip";
  CStrInsertBeforeExtension(bare, "_1");
  EXPECT_STREQ(bare, "C:\\a.b\\clip_1");
  CStrReplaceExtension(bare, ".mov");
  EXPECT_STREQ(bare, "C:\\a.b\\clip_1.mov");
  // Too long: unchanged.
  char longPath[256];
  // With no dot in it, the name would grow to 250 + 7 = 257 and 250 + 6 = 256 characters. The
  // limit is 255 plus the terminator, so both calls must leave it alone.
  std::memset(longPath, 'x', 250);
  longPath[250] = 0;
  CStrReplaceExtension(longPath, ".123456");
  EXPECT_EQ(std::strlen(longPath), 250u);
  CStrInsertBeforeExtension(longPath, "abcdef");
  EXPECT_EQ(std::strlen(longPath), 250u);
}

// The comparison is case sensitive, so ".CPJ" does not count as ".cpj" and gets a second
// extension; a match in a folder name doesn't count either.
TEST(FilePaths, EnsureSpecExtension) {
  struct Case {
    const char* name;
    const char* result;
  } cases[] = {
      {"C:\\Shot", "C:\\Shot.cpj"},
      {"C:\\Shot.CPJ", "C:\\Shot.CPJ.cpj"},
      {"C:\\Shot.cpj", "C:\\Shot.cpj"},
      {"C:\\a.cpj\\Shot", "C:\\a.cpj\\Shot.cpj"},
  };
  Str255 ext;
  StdStringToPStr(".cpj", ext);
  for (const Case& c : cases) {
    FSSpec spec = SpecOf(c.name);
    EnsureSpecExtension(spec, ext);
    EXPECT_EQ(Str(spec.name), c.result);
  }
}

TEST(FilePaths, DefaultFileName) {
  Str255 out, ext, title;
  StdStringToPStr(".mov", ext);
  // A null title stands for a document without a name.
  MakeDefaultFileName(out, nullptr, ext);
  EXPECT_EQ(Str(out), "Untitled.mov");
  StdStringToPStr("Shot 4.cin", title);
  MakeDefaultFileName(out, title, ext);
  EXPECT_EQ(Str(out), "Shot 4.mov");
  StdStringToPStr(std::string(252, 't') + ".ab", title);  // 255 + 4 > 255: unchanged
  MakeDefaultFileName(out, title, ext);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[255], 'b');
}

// A file under the base is stored with ".\" in place of the base, and anything else is stored in
// full. Reading puts the base back, so both forms must return the original path.
TEST(FilePaths, FileRefsAreRelativeToTheBase) {
  struct Case {
    const char* file;
    const char* stored;
  } cases[] = {
      {"C:\\Prog\\Cache\\x.ccc", ".\\Cache\\x.ccc"},
      {"D:\\x.ccc", "D:\\x.ccc"},
      {"c:\\prog\\x.ccc", "c:\\prog\\x.ccc"},  // the prefix compares case and all
      {"C:\\Prog\\", ".\\"},
  };
  FSSpec base = SpecOf("C:\\Prog\\");
  for (const Case& c : cases) {
    LHandleStream s;
    WriteFileRefAsPath(s, base, SpecOf(c.file));
    s.SetMarker(0);
    Str255 stored;
    s.ReadPString(stored);
    EXPECT_EQ(Str(stored), c.stored);
    // Rewinds to read the same bytes twice, first as the raw stored text and then as a resolved
    // reference.
    s.SetMarker(0);
    FSSpec back;
    ReadFileRefFromPath(s, base, back);
    EXPECT_EQ(Str(back.name), c.file);
    // back was not initialised, so these zeros must have been written by ReadFileRefFromPath.
    EXPECT_EQ(SInt32(back.vRefNum), 0);
    EXPECT_EQ(SInt32(back.parID), 0);
  }
}

// Written under one base and read under another, the reference follows the new base. An empty
// stored string yields an empty name, not the base folder itself.
TEST(FilePaths, RelativeRefsJoinAnyBase) {
  LHandleStream s;
  WriteFileRefAsPath(s, SpecOf("E:\\Other\\"), SpecOf("E:\\Other\\Cache\\y.ccc"));
  s.SetMarker(0);
  FSSpec back;
  ReadFileRefFromPath(s, SpecOf("C:\\Prog\\"), back);
  EXPECT_EQ(Str(back.name), "C:\\Prog\\Cache\\y.ccc");
  LHandleStream empty;
  empty.WriteUInt8(0);
  empty.SetMarker(0);
  ReadFileRefFromPath(empty, SpecOf("C:\\Prog\\"), back);
  EXPECT_EQ(back.name[0], 0);
}

// A stored path must not be able to steer a later write out of the folder it names.
TEST(FilePaths, UnsafeStoredPathsAreRefused) {
  const char* refused[] = {
      ".\\..\\..\\Windows\\x.dll",
      ".\\Cache\\..\\..\\x",
      "C:\\Prog\\Cache\\..\\x",
      "C:\\a\\.\\b",
      "Cache\\x.ccc",          // relative to the current folder
      "\\\\server\\share\\x",  // network
      "\\\\?\\C:\\x",          // device form
      "\\\\.\\PhysicalDrive0",
      "C:\\a\\file.txt:stream",  // alternate data stream
      "C:x.ccc",                 // drive-relative
      "C:\\a\\\\b",              // empty component
      "C:\\a\\CON",
      "C:\\a\\nul.ccc",
      "C:\\a\\COM1",
      "C:\\a\\name.",  // trailing dot, another name for "name"
      "C:\\a\\name ",
      "C:\\a\\b?c",
      ".\\x\x01y",
  };
  FSSpec base = SpecOf("C:\\Prog\\");
  for (const char* path : refused) {
    LHandleStream s;
    // Written as a raw string, since WriteFileRefAsPath would shorten paths under the base and so
    // change the input.
    s.WritePString(SpecOf(path).name);
    s.SetMarker(0);
    // A marker value: a refused path must throw before anything is put into the output.
    FSSpec back = SpecOf("unchanged");
    try {
      ReadFileRefFromPath(s, base, back);
      ADD_FAILURE() << "accepted " << path;
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), -1) << path;
    }
    EXPECT_EQ(Str(back.name), "unchanged");
  }
  // Near misses of the refused forms: a name that merely begins with dots, a space inside a name,
  // and names that only begin like the devices COM1 and CON.
  const char* accepted[] = {"C:\\Prog\\Cache\\x.ccc", "D:\\Scratch\\cache file.ccc", "C:\\a\\...b",
                            "C:\\a\\com10", "C:\\a\\console.txt"};
  for (const char* path : accepted) EXPECT_TRUE(IsSafeStoredPath(path, std::strlen(path))) << path;
}

// Letter case is ignored, unlike when a reference is shortened against its base. The folder's
// closing backslash is what keeps "Scratch2" from passing as "Scratch"; the folder itself and a
// path containing ".." are not inside.
TEST(FilePaths, PathInsideFolder) {
  struct Case {
    const char* path;
    const char* folder;
    bool inside;
  } cases[] = {
      {"D:\\Scratch\\a.ccc", "D:\\Scratch\\", true},
      {"d:\\scratch\\sub\\a.ccc", "D:\\Scratch\\", true},
      {"D:\\Scratch2\\a.ccc", "D:\\Scratch\\", false},
      {"D:\\Scratch\\", "D:\\Scratch\\", false},
      {"D:\\Scratch\\..\\a.ccc", "D:\\Scratch\\", false},
      {"D:\\Scratch\\a.ccc", "D:\\Scratch", false},  // a folder path ends with its separator
  };
  for (const Case& c : cases) {
    Str255 path, folder;
    StdStringToPStr(c.path, path);
    StdStringToPStr(c.folder, folder);
    EXPECT_EQ(PathIsInsideFolder(path, folder), c.inside) << c.path << " in " << c.folder;
  }
}

}  // namespace

TEST(FilePaths, LongPathNameResolvesEachComponentOnDisk) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path("Long Folder Name"));
  dir.Write((std::filesystem::path("Long Folder Name") / "Clip Frame.tif").string(), {1, 2, 3});
  const std::string folder = dir.Path("Long Folder Name");
  const std::string file = (std::filesystem::path(folder) / "Clip Frame.tif").string();
  // The character just before the folder's name, so the test uses whatever separator the
  // platform's paths have.
  const char sep = folder[folder.size() - std::string("Long Folder Name").size() - 1];

  struct Case {
    std::string in, out;
  } cases[] = {
      {file, file},
      // A name that differs only in case is matched and comes back as stored.
      {dir.Path("long folder NAME") + sep + "clip frame.TIF", file},
      // A missing file keeps the folder, with its separator.
      {folder + sep + "Missing.tif", folder + sep},
      // A missing folder stops there too.
      {dir.Path("Nowhere") + sep + "Clip Frame.tif", dir.Path("")},
  };
  for (const Case& c : cases) {
    char out[256];
    GetLongPathName(c.in.c_str(), out);
    std::string expect = c.out;
    // Applies to the missing folder case: the result ends with a separator, which dir.Path("") may
    // lack.
    if (!expect.empty() && expect.back() != sep && expect == dir.Path("")) expect += sep;
    EXPECT_EQ(std::string(out), expect) << c.in;
  }
}
