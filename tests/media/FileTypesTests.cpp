// The file-type table: its built-in, plug-in and graphics-importer rows in their order, lookups by
// file, value and menu item, the type lists, and the row's stream form with its damage.
#include "media/FileTypes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

std::string Padded(std::string s) {
  s.resize(30, ' ');
  return s;
}

std::vector<FormatPlugInRow> TwoPlugIns() {
  return {{'PLG1', kIOKindPhotoshop, "Targa", ".tga", true, false, "", ""},
          {'PLG2', kIOKindAfterEffects, "", ".fx", true, true, "", ""}};
}

TEST(FileTypes, BuiltInRowsComeFirstInTheirOrder) {
  IOTypeList list;
  const std::vector<IOType>& rows = list.Rows();
  ASSERT_GE(rows.size(), 7u);
  const IOType expected[] = {
      {'cpr ', 'xxxx', 1, ".cpj", "Vistrel Project file", false, true, false, false, false},
      {'MooV', 'xxxx', 2, ".mov", Padded("QuickTime Movie"), true, true, true, false, true},
      {'VfW ', 'xxxx', 1, ".avi", Padded("Microsoft AVI file"), true, true, true, false, false},
      {'OMFI', 'xxxx', 1, ".omf", Padded("Avid OMF file"), true, true, false, false, false},
      {'ATmf', 'xxxx', 1, ".omf", Padded("Avid OMF file"), false, true, true, false, false},
      {'SDPX', 'xxxx', 1, ".cin", Padded("Cineon Image Sequence"), true, true, true, true, false},
      {'EIDI', 'xxxx', 1, ".img", Padded("Electric Image"), true, true, false, false, false},
  };
  for (size_t i = 0; i < 7; ++i) EXPECT_TRUE(rows[i] == expected[i]) << "row " << i + 1;
  EXPECT_EQ(list.GetDefault(), &rows[1]);
}

TEST(FileTypes, PlugInsAndGraphicsComponentsFollow) {
  IOTypeList list(TwoPlugIns);
  const std::vector<IOType>& rows = list.Rows();
  ASSERT_GE(rows.size(), 9u);
  EXPECT_TRUE(rows[7] ==
              IOType('PLG1', 'xxxx', 3, ".tga", "Targa (PS)", true, true, false, true, false));
  EXPECT_TRUE(rows[8] == IOType('PLG2', 'xxxx', 4, ".fx", " (AE)", true, true, true, true, false));
  // Each still format is imported and exported by components of one maker: one row for both,
  // with the exporter's extension.
  struct Still {
    OSType type;
    const char* extension;
    const char* description;
  };
  const Still stills[] = {{'PICT', ".pct", "PICT Sequence (QT)"},
                          {'JPEG', ".jpg", "JPEG Sequence (QT)"},
                          {'BMPf', ".bmp", "BMP Sequence (QT)"},
                          {'PNGf', ".png", "PNG Sequence (QT)"},
                          {'TIFF', ".tiff", "TIFF Sequence (QT)"}};
  EXPECT_EQ(rows.size(), 9u + std::size(stills));
  for (const Still& s : stills) {
    SCOPED_TRACE(s.description);
    int found = 0;
    for (const IOType& row : rows)
      if (row.type == s.type && row.kind == kIOKindQuickTime) {
        ++found;
        EXPECT_TRUE(row == IOType(s.type, 'vstl', 2, s.extension, s.description, true, true, true,
                                  true, false));
      }
    EXPECT_EQ(found, 1);
  }
}

TEST(FileTypes, FindsTheRowForAFile) {
  TempDir dir;
  IOTypeList list;
  struct Case {
    const char* name;
    OSType type;  // 0: none
  };
  const Case cases[] = {
      {"a.mov", 'MooV'}, {"b.avi", 'VfW '}, {"c.omf", 'OMFI'}, {"d.cin", 'SDPX'},
      {"e.img", 'EIDI'}, {"f.cpj", 'cpr '}, {"g.png", 'PNGf'}, {"h.pct", 'PICT'},
      {"i.tif", 'TIFF'}, {"j.txt", 0},      {"k", 0},
  };
  for (const Case& c : cases) {
    dir.Write(c.name, {1, 2, 3});
    const IOType* row = list.FindTypeForFile(dir.Spec(c.name));
    EXPECT_EQ(row ? row->type : 0, c.type) << c.name;
  }
  // No file: none.
  EXPECT_EQ(list.FindTypeForFile(dir.Spec("missing.mov")), nullptr);
}

// A plug-in's extension gives its files their type, as the open dialog asks by type; an extension
// of the fixed table keeps its own (".tga" stays 'TPIC'), and the row is found by its extension.
TEST(FileTypes, APlugInsExtensionGivesItsFilesTheType) {
  TempDir dir;
  IOTypeList list(TwoPlugIns);
  list.Rows();
  FInfo info{};
  dir.Write("clip.fx", {1, 2, 3});
  const FSSpec spec = dir.Spec("clip.fx");
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  EXPECT_EQ(info.fdType, OSType('PLG2'));
  const IOType* row = list.FindTypeForFile(spec);
  EXPECT_EQ(row ? row->type : 0, OSType('PLG2'));
  EXPECT_EQ(FileTypeForExtension("x.TGA"), OSType('TPIC'));
  ASSERT_NE(list.FindFormatPlugIn('PLG2'), nullptr);
  EXPECT_EQ(list.FindFormatPlugIn('PLG2')->extension, ".fx");
  EXPECT_EQ(list.FindFormatPlugIn('MooV'), nullptr);
}

TEST(FileTypes, MenusListTheSameRowsBothWays) {
  IOTypeList list(TwoPlugIns);
  for (SInt32 direction : {kIORead, kIOWrite}) {
    std::vector<std::string> items;
    const SInt16 count =
        list.AppendToMenu([&](const std::string& s) { items.push_back(s); }, direction);
    ASSERT_EQ(size_t(count), items.size());
    for (SInt16 i = 1; i <= count; ++i) {
      const IOType* row = list.AtMenuIndex(i, direction);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->description, items[size_t(i - 1)]);
      EXPECT_EQ(list.MenuIndexOf(row, direction), i);
    }
    EXPECT_EQ(list.AtMenuIndex(SInt16(count + 1), direction), nullptr);
    EXPECT_EQ(list.AtMenuIndex(0, direction), nullptr);
  }
  std::vector<std::string> read;
  list.AppendToMenu([&](const std::string& s) { read.push_back(s); }, kIORead);
  ASSERT_GE(read.size(), 5u);
  // The project and the writing-only OMF rows are not listed for opening.
  EXPECT_EQ(read[0], Padded("QuickTime Movie"));
  EXPECT_EQ(read[3], Padded("Cineon Image Sequence"));
  EXPECT_EQ(read[4], Padded("Electric Image"));
  EXPECT_EQ(list.MenuIndexOf(nullptr, kIORead), 1);
  EXPECT_EQ(list.MenuIndexOf(&list.Rows()[0], kIORead), 1);  // not listed
  EXPECT_EQ(list.AppendToMenu([](const std::string&) {}, 2), 0);
}

TEST(FileTypes, TypeListsKeepTableOrderAndDuplicates) {
  IOTypeList list;
  SInt16 count = 0;
  const OSType* reading = list.GetTypeList(kIORead, count);
  ASSERT_GE(count, 7);
  const OSType first[] = {'cpr ', 'MooV', 'VfW ', 'OMFI', 'ATmf', 'SDPX', 'EIDI'};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(reading[i], first[i]);
  EXPECT_EQ(reading[count], 0u);
  EXPECT_EQ(list.GetTypeList(kIORead, count), reading);  // made once
  const OSType* writing = list.GetTypeList(kIOWrite, count);
  const OSType firstWritten[] = {'MooV', 'VfW ', 'ATmf', 'SDPX'};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(writing[i], firstWritten[i]);
  EXPECT_EQ(writing[count], 0u);
}

TEST(FileTypes, FileMatchesTypeByTypeOrExactExtension) {
  struct Case {
    const char* name;
    OSType type;
    bool matches;
  };
  const Case cases[] = {
      {"C:\\p\\show.cpj", 0, true},  {"C:\\p\\show.CPJ", 0, false},
      {"C:\\p\\show", 'cpr ', true}, {"C:\\p\\show", 0, false},
      {"C:\\p.cpj\\show", 0, false}, {"C:\\p\\show.cpj.mov", 0, false},
  };
  for (const Case& c : cases) {
    Str255 name;
    name[0] = UInt8(std::strlen(c.name));
    std::memcpy(name + 1, c.name, name[0]);
    EXPECT_EQ(FileMatchesType(name, c.type, 'cpr ', ".cpj"), c.matches) << c.name;
  }
}

TEST(FileTypes, FindTurnsAStoredRowBackIntoTheLiveRow) {
  IOTypeList list;
  IOType stored = list.Rows()[5];
  EXPECT_EQ(list.Find(stored), &list.Rows()[5]);
  stored.description = "Cineon Image Sequence";  // unpadded: another row
  EXPECT_EQ(list.Find(stored), nullptr);
  EXPECT_EQ(list.Find(IOType()), nullptr);
}

TEST(FileTypes, StreamFormRoundTripsAndReadsAnyNonZeroFlagAsTrue) {
  const IOType row('SDPX', 'xxxx', 1, ".cin", "Cineon", true, false, true, true, false);
  LHandleStream out;
  StreamWriter writer(&out);
  row.Write(out, writer);
  std::vector<UInt8> bytes(size_t(out.GetLength()));
  out.SetMarker(0);
  out.ReadBlock(bytes.data(), SInt32(bytes.size()));
  const std::vector<UInt8> expected = {0, 0, 0,   1,   'S', 'D', 'P', 'X', 'x', 'x', 'x', 'x', 0,
                                       0, 0, 1,   0,   0,   0,   4,   '.', 'c', 'i', 'n', 0,   0,
                                       0, 6, 'C', 'i', 'n', 'e', 'o', 'n', 1,   0,   1,   1,   0};
  EXPECT_EQ(bytes, expected);
  bytes[35] = 7;  // readable
  bytes[38] = 0x80;
  LHandleStream in;
  in.WriteBlock(bytes.data(), SInt32(bytes.size()));
  in.SetMarker(0);
  StreamReader reader(&in);
  IOType back;
  back.Read(in, reader);
  EXPECT_TRUE(back == IOType('SDPX', 'xxxx', 1, ".cin", "Cineon", true, true, true, true, true));
}

TEST(FileTypes, DamagedStreamFormIsRefusedAndLeavesThePlaceholder) {
  struct Damage {
    std::vector<UInt8> bytes;
    const char* words;
  };
  const std::vector<UInt8> head = {0, 0, 0, 1, 'M', 'o', 'o', 'V', 'x', 'x', 'x', 'x', 0, 0, 0, 2};
  auto with = [&](std::vector<UInt8> tail) {
    std::vector<UInt8> b = head;
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
  };
  const Damage cases[] = {
      {with({0, 0, 1, 4}), "file type: extension of 260 bytes, at most 259 allowed"},
      {with({0, 0, 0, 9, '.'}), "file type: extension of 9 bytes, 1 left"},
      {with({0, 0, 0, 0, 0, 0, 1, 0}), "file type: description of 256 bytes, 0 left"},
  };
  for (const Damage& d : cases) {
    LHandleStream in;
    in.WriteBlock(d.bytes.data(), SInt32(d.bytes.size()));
    in.SetMarker(0);
    StreamReader reader(&in);
    IOType t;
    try {
      t.Read(in, reader);
      ADD_FAILURE() << d.words;
    } catch (const LException& e) {
      EXPECT_NE(std::string(e.what()).find(d.words), std::string::npos) << e.what();
    }
    EXPECT_TRUE(t == IOType()) << d.words;
  }
}

}  // namespace
