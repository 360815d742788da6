// The text dialog command of Motion Text and Numbers, with the modal dialog replaced by a script
// that lists a folder of font files, picks a line of the menu and types a text; and the font name
// reader the list is built with.
#include "plugins/single/textengine/FontFiles.h"
#include "plugins/single/textengine/TextDialog.h"
#include "tests/plugins/host/PluginUnderTest.h"
#include "tests/plugins/single/SingleTestSupport.h"
#include "tests/plugins/single/TextEffectSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace pftest;
using namespace text;

namespace {

void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x >> 8));
  v.push_back(uint8_t(x));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x >> 16);
  Put16(v, x & 0xFFFF);
}

struct NameRecord {
  uint16_t platform, nameId;
  std::vector<uint8_t> bytes;
};

// A file image holding only a 'name' table with the given records.
std::vector<uint8_t> NameImage(const std::vector<NameRecord>& records) {
  std::vector<uint8_t> table;
  Put16(table, 0);
  Put16(table, uint32_t(records.size()));
  Put16(table, uint32_t(6 + 12 * records.size()));
  uint32_t offset = 0;
  for (const NameRecord& r : records) {
    Put16(table, r.platform), Put16(table, 0), Put16(table, 0), Put16(table, r.nameId);
    Put16(table, uint32_t(r.bytes.size())), Put16(table, offset);
    offset += uint32_t(r.bytes.size());
  }
  for (const NameRecord& r : records) table.insert(table.end(), r.bytes.begin(), r.bytes.end());
  std::vector<uint8_t> image;
  Put32(image, 0x00010000), Put16(image, 1), Put16(image, 0), Put16(image, 0), Put16(image, 0);
  image.insert(image.end(), {'n', 'a', 'm', 'e'});
  Put32(image, 0), Put32(image, 28), Put32(image, uint32_t(table.size()));
  image.insert(image.end(), table.begin(), table.end());
  return image;
}

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}
std::vector<uint8_t> Utf16(const std::string& s) {
  std::vector<uint8_t> v;
  for (char c : s) Put16(v, uint8_t(c));
  return v;
}

TEST(FontName, ReadsTheFullNameRecordOfEitherPlatform) {
  char name[255];
  auto read = [&](const std::vector<uint8_t>& image, size_t capacity = sizeof name) {
    return ReadFontName(image.data(), image.size(), name, capacity);
  };
  ASSERT_TRUE(read(NameImage({{1, 1, Bytes("Family")}, {1, 4, Bytes("Mac Full")}})));
  EXPECT_STREQ(name, "Mac Full");
  ASSERT_TRUE(read(NameImage({{3, 4, Utf16("Windows Full")}, {1, 4, Bytes("second")}})));
  EXPECT_STREQ(name, "Windows Full");
  ASSERT_TRUE(read(NameImage({{1, 4, Bytes(std::string("Cut\0here", 8))}})));
  EXPECT_STREQ(name, "Cut") << "a zero byte ends a byte string";
  ASSERT_TRUE(read(NameImage({{1, 4, Bytes("Longer than the buffer")}}), 7));
  EXPECT_STREQ(name, "Longer");
  EXPECT_FALSE(read(NameImage({{1, 1, Bytes("Family")}})));
  EXPECT_STREQ(name, "");
}

TEST(FontName, ImagesThatDoNotHoldWhatTheyDeclareGiveNoName) {
  char name[255];
  std::vector<uint8_t> good = NameImage({{1, 4, Bytes("Name")}});
  // Cut anywhere inside the directory, the name table or the string: no name, no read past the end.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    std::vector<uint8_t> image(good.begin(), good.begin() + long(cut));
    EXPECT_FALSE(ReadFontName(image.data(), image.size(), name, sizeof name)) << cut;
  }
  std::vector<uint8_t> bad = good;
  bad[28 + 2] = 0xFF;  // record count far beyond the table
  EXPECT_FALSE(ReadFontName(bad.data(), bad.size(), name, sizeof name));
  bad = good;
  bad[28 + 6 + 11] = 0xF0;  // string offset beyond the table
  EXPECT_FALSE(ReadFontName(bad.data(), bad.size(), name, sizeof name));
  EXPECT_FALSE(ReadFontName(std::string("/no/such/font.ttf"), name, sizeof name));
}

// A folder of font files for one test.
struct FontFolder {
  std::string path;
  FontFolder() {
    static int count = 0;
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("vistrel_fonts_" + std::to_string(long(getpid())) + "_" + std::to_string(++count));
    std::filesystem::create_directories(dir);
    path = dir.string() + "/";
  }
  ~FontFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  void Add(const std::string& file, const std::vector<uint8_t>& bytes) {
    std::ofstream(path + file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    files.push_back(file);
  }
  std::vector<std::string> files;
};

// The dialog as the user works it: the font list is built from the folder, the menu filled, and
// then OK (or Cancel) with a menu line and a text.
struct ScriptedDialog : TextDialogPlatform {
  FontFolder* folder = nullptr;
  bool ok = true;
  int32_t line = -1;  // -1 keeps the preselected line
  std::string typed;
  bool type = true;
  // What the dialog was opened with.
  bool openedWithText = false;
  std::string openedText, openedName;
  int32_t preselected = -1;
  size_t menuLines = 0;
  std::vector<std::string> menu;

  bool ShowTextDialog(void*, TextDialogRecord& record) override {
    openedWithText = record.hasText;
    openedText = record.text;
    openedName = record.currentName;
    record.fonts.clear();
    if (folder) BuildFontList(record, folder->path, folder->files);
    record.menuLines = FontMenuLines(record);
    menuLines = record.menuLines.size();
    menu.clear();
    for (int32_t e : record.menuLines) menu.push_back(record.fonts[size_t(e)].name);
    preselected = FontMenuSelection(record, record.menuLines);
    if (!ok) return false;
    const int32_t chosen = line >= 0 ? line : preselected;
    record.selected =
        size_t(chosen) < record.menuLines.size() ? record.menuLines[size_t(chosen)] : -1;
    if (type) {
      record.text = typed;
      record.hasText = true;
    }
    record.ok = true;
    return true;
  }
};

struct DialogFixture : ::testing::Test {
  DialogFixture() : h(64, 32) { dialog.folder = &folder; }
  PF_Err Run() { return Run(dialog); }
  PF_Err Run(TextDialogPlatform& platform) {
    h.host.OutData().out_flags = 0;
    const DialogKind kind =
        std::string(kPluginUnderTest) == "numbers" ? DialogKind::kNumbers : DialogKind::kMotionText;
    return DoTextDialog(&h.host.InData(), &h.host.OutData(), kind, platform, RecordAlert);
  }
  TextState Stored() {
    PF_Handle s = h.host.OutData().sequence_data;
    TextState state;
    ReadState(static_cast<const uint8_t*>(*s), size_t(h.host.Utils().host_get_handle_size(s)),
              state, nullptr);
    return state;
  }
  std::string StoredBytes() {
    PF_Handle s = h.host.OutData().sequence_data;
    return std::string(static_cast<const char*>(*s),
                       size_t(h.host.Utils().host_get_handle_size(s)));
  }

  TextHarness h;
  FontFolder folder;
  ScriptedDialog dialog;
};

TEST_F(DialogFixture, OkStoresTheTextTheNameAndTheWholeFile) {
  const std::vector<uint8_t> beta = NameImage({{3, 4, Utf16("Beta Sans")}});
  folder.Add("b.ttf", beta);
  folder.Add("a.ttf", NameImage({{1, 4, Bytes("alpha")}}));
  h.SetState("");
  dialog.line = 1;
  dialog.typed = "Line 1\r\nLine 2";
  ASSERT_EQ(Run(), PF_Err_NONE);
  EXPECT_TRUE(h.host.OutData().out_flags & PF_OutFlag_REFRESH_UI);
  EXPECT_EQ(dialog.menu, (std::vector<std::string>{"alpha", "Beta Sans"}))
      << "sorted ignoring case";
  EXPECT_FALSE(dialog.openedWithText) << "a new instance opens with an empty field";
  const TextState s = Stored();
  EXPECT_STREQ(s.text, "Line 1\r\nLine 2");
  EXPECT_STREQ(s.fontName, "Beta Sans");
  EXPECT_EQ(s.fontKind, 0);
  EXPECT_EQ(s.font, beta);
  EXPECT_EQ(h.host.OutData().flat_sdata_size, int32_t(StoredBytes().size()));
}

TEST_F(DialogFixture, TheDialogOpensWithTheStoredStateAndOkReadsTheFileAnew) {
  folder.Add("a.ttf", NameImage({{1, 4, Bytes("Alpha")}}));
  TextState s;
  std::snprintf(s.text, sizeof s.text, "Hi");
  std::snprintf(s.fontName, sizeof s.fontName, "ALPHA");
  s.hasFont = true;
  s.font = {1, 2, 3};
  h.SetState(s);
  dialog.type = false;
  ASSERT_EQ(Run(), PF_Err_NONE);
  EXPECT_TRUE(dialog.openedWithText);
  EXPECT_EQ(dialog.openedText, "Hi");
  EXPECT_EQ(dialog.openedName, "ALPHA");
  const TextState again = Stored();
  EXPECT_STREQ(again.text, "Hi");
  EXPECT_STREQ(again.fontName, "Alpha");
  EXPECT_EQ(again.font, NameImage({{1, 4, Bytes("Alpha")}}))
      << "the file read from disk, not the old bytes";
}

TEST_F(DialogFixture, CancelNoFontsOrAnUnreadableFileLeaveTheStateAlone) {
  TextState s;
  std::snprintf(s.text, sizeof s.text, "Keep");
  h.SetState(s);
  const std::string before = StoredBytes();

  ASSERT_EQ(Run(), PF_Interrupt_CANCEL) << "no font in the folder";
  folder.Add("a.ttf", NameImage({{1, 4, Bytes("Alpha")}}));
  dialog.ok = false;
  EXPECT_EQ(Run(), PF_Interrupt_CANCEL);
  // Listed, then gone before OK reads it.
  struct Vanish : ScriptedDialog {
    bool ShowTextDialog(void* parent, TextDialogRecord& record) override {
      const bool result = ScriptedDialog::ShowTextDialog(parent, record);
      for (FontListEntry& e : record.fonts) e.path += ".gone";
      return result;
    }
  } vanish;
  vanish.folder = &folder;
  EXPECT_EQ(Run(vanish), PF_Interrupt_CANCEL);
  EXPECT_EQ(StoredBytes(), before);
  EXPECT_FALSE(h.host.OutData().out_flags & PF_OutFlag_REFRESH_UI);
}

TEST_F(DialogFixture, TheCurrentFontIsPreselectedWhereverItStands) {
  for (int i = 0; i < 40; ++i) {
    char file[16], name[16];
    std::snprintf(file, sizeof file, "f%02d.ttf", 39 - i);
    std::snprintf(name, sizeof name, "Font %02d", 39 - i);
    folder.Add(file, NameImage({{1, 4, Bytes(name)}}));
  }
  TextState s;
  std::snprintf(s.fontName, sizeof s.fontName, "font 30");
  h.SetState(s);
  ASSERT_EQ(Run(), PF_Err_NONE);
  EXPECT_EQ(dialog.preselected, 30);
  EXPECT_STREQ(Stored().fontName, "Font 30");
  EXPECT_EQ(FontMenuRows(40), 24);
  EXPECT_EQ(FontMenuRows(5), 5);
}

TEST_F(DialogFixture, NamelessFontsAreOfferedByMotionTextOnly) {
  folder.Add("x.ttf", {1, 2, 3});  // no name table
  folder.Add("a.ttf", NameImage({{1, 4, Bytes("Alpha")}}));
  h.SetState("");
  dialog.line = 0;
  ASSERT_EQ(Run(), PF_Err_NONE);
  if (std::string(kPluginUnderTest) == "numbers") {
    EXPECT_EQ(dialog.menu, (std::vector<std::string>{"Alpha"}));
    EXPECT_STREQ(Stored().fontName, "Alpha") << "the line designates the font named on it";
  } else {
    EXPECT_EQ(dialog.menu, (std::vector<std::string>{"", "Alpha"}));
    EXPECT_STREQ(Stored().fontName, "");
    EXPECT_EQ(Stored().font, (std::vector<uint8_t>{1, 2, 3}));
  }
}

TEST_F(DialogFixture, ATextLongerThanTheStateHoldsIsCut) {
  folder.Add("a.ttf", NameImage({{1, 4, Bytes("Alpha")}}));
  h.SetState("");
  dialog.typed = std::string(1500, 'x');
  ASSERT_EQ(Run(), PF_Err_NONE);
  EXPECT_EQ(std::string(Stored().text), std::string(999, 'x'));
}

}  // namespace
