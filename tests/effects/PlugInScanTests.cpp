// The plug-in scan over a scripted folder tree of libraries with hand-made PiPL resources, the
// PiPL walk against damaged resources, and the effect kinds and menu the scan builds.
#include "effects/PlugInScan.h"

#include <gtest/gtest.h>

#include <map>

#include "effects/EffectKinds.h"

namespace {

// A PiPL resource built property by property, as the resource compiler lays it out.
class PiPL {
 public:
  // The header is ten bytes: the property count lies in bytes 6 to 9, lowest byte first, and the
  // first property starts at byte 10.
  PiPL() { mBytes = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }
  PiPL& Code(OSType key, OSType value) { return Add(key, Le(value)); }
  // The text goes behind a single length byte, so it can be 255 characters at most.
  PiPL& Counted(OSType key, const std::string& text) {
    std::vector<UInt8> d{UInt8(text.size())};
    d.insert(d.end(), text.begin(), text.end());
    return Add(key, d);
  }
  PiPL& Chars(OSType key, const std::string& text) {
    std::vector<UInt8> d(text.begin(), text.end());
    d.push_back(0);
    return Add(key, d);
  }
  // Writes vendor, key, a zero and the length, four bytes each, then the data. The length is taken
  // before the padding: a counted "Blur" states 5 bytes, though 8 follow to keep the next property
  // on a multiple of four. The header's count is rewritten at each call, so the bytes form a whole
  // resource after any of them.
  PiPL& Add(OSType key, std::vector<UInt8> data, OSType vendor = '8BIM') {
    Append(Le(vendor));
    Append(Le(key));
    Append(Le(0));
    Append(Le(UInt32(data.size())));
    while (data.size() % 4) data.push_back(0);
    Append(data);
    const UInt32 count = ++mCount;
    for (int i = 0; i < 4; ++i) mBytes[6 + i] = UInt8(count >> (8 * i));
    return *this;
  }
  // An effect with the usual properties.
  static PiPL Effect(const std::string& name, const std::string& category,
                     const std::string& match) {
    PiPL p;
    p.Code('kind', 'eFKT').Counted('name', name).Counted('catg', category).Chars('wx86', "main");
    p.Counted('eMNA', match);
    return p;
  }
  const std::vector<UInt8>& Bytes() const { return mBytes; }

 private:
  static std::vector<UInt8> Le(UInt32 v) {
    return {UInt8(v), UInt8(v >> 8), UInt8(v >> 16), UInt8(v >> 24)};
  }
  void Append(const std::vector<UInt8>& d) { mBytes.insert(mBytes.end(), d.begin(), d.end()); }
  std::vector<UInt8> mBytes;
  UInt32 mCount = 0;
};

// Stands in for the disk, the splash window and the keyboard. A test fills the two maps, keyed by
// full path with backslashes, and afterwards reads what the scan asked for. A path absent from a
// map answers false: a folder that cannot be listed, or a file that does not load.
class FakeSystem : public PlugInScanSystem {
 public:
  std::map<std::string, std::vector<Entry>> folders;
  std::map<std::string, std::vector<PiPL>> libraries;  // files that load, with their PiPLs
  std::vector<std::string> loaded, offered, captions;
  bool splash = true;
  // The default is the largest size_t, a count the list of files does not reach, so Shift stays up
  // unless a test sets this.
  size_t shiftAfter = size_t(-1);  // Shift goes down once this many files were read

  bool ListFolder(const std::string& path, std::vector<Entry>& entries) override {
    auto found = folders.find(path);
    if (found == folders.end()) return false;
    entries = found->second;
    return true;
  }
  bool ReadLibraryPiPLs(const std::string& path,
                        const std::function<void(const UInt8*, size_t)>& pipl) override {
    // Noted before the lookup, so files that fail to load are listed as well and count towards
    // shiftAfter.
    loaded.push_back(path);
    auto found = libraries.find(path);
    if (found == libraries.end()) return false;
    for (const PiPL& p : found->second) pipl(p.Bytes().data(), p.Bytes().size());
    return true;
  }
  bool HasSplashCaption() override { return splash; }
  void SetSplashCaption(const std::string& text) override { captions.push_back(text); }
  void ForgetSplash() override { splash = false; }
  bool IsShiftKeyDown() override { return loaded.size() >= shiftAfter; }
  void OfferToBrushPresets(const std::string& path) override { offered.push_back(path); }
};

// Submenus and items share one list, with brackets round the submenu titles, so that a single
// comparison checks both the order and the grouping.
class RecordingMenu : public EffectsMenuBuilder {
 public:
  void AppendSubmenu(const std::string& title) override { lines.push_back("[" + title + "]"); }
  void AppendItem(const std::string& title, SInt32 command) override {
    lines.push_back(title + " " + std::to_string(command));
  }
  std::vector<std::string> lines;
};

class RecordingAdder : public PlugInAdder {
 public:
  void BeginCategory(std::string category) override { lines.push_back("[" + category + "]"); }
  void AddEffect(const EffectPlugInRecord& e) override {
    lines.push_back(e.name + " " + e.matchName + " " + e.entryPoint);
  }
  std::vector<std::string> lines;
};

// The listing is out of order on purpose. The expected order ignores case: by plain character
// codes "B.dll" would come before the folder "a". Inside a category the effects keep the order of
// their files, so Zoom from a\Z.dll precedes Curl from c.dll. The effect whose match name starts
// with "ADBE" is left out, and notes.txt, which does not load, is offered to the brush presets.
TEST(PlugInScan, FilesLoadInPathOrderAndEffectsComeByCategory) {
  FakeSystem sys;
  sys.folders["P"] = {{".", true}, {"..", true},     {"c.dll", false},
                      {"a", true}, {"B.dll", false}, {"notes.txt", false}};
  sys.folders["P\\a"] = {{"Z.dll", false}};
  sys.libraries["P\\a\\Z.dll"] = {PiPL::Effect("Zoom", "Stylize", "Zoom")};
  sys.libraries["P\\B.dll"] = {PiPL::Effect("Blur", "Blur & Sharpen", "Blur"),
                               PiPL::Effect("Sharpen", "Blur & Sharpen", "Sharpen")};
  sys.libraries["P\\c.dll"] = {PiPL::Effect("Adobe's", "Stylize", "ADBE Thing"),
                               PiPL::Effect("Curl", "Stylize", "Curl")};
  RecordingAdder adder;
  FormatPlugInTable formats;
  ScanPlugInFolder("P", adder, sys, formats);
  EXPECT_EQ(sys.loaded,
            (std::vector<std::string>{"P\\a\\Z.dll", "P\\B.dll", "P\\c.dll", "P\\notes.txt"}));
  EXPECT_EQ(sys.captions.front(), "Loading Z.dll");
  EXPECT_EQ(sys.offered, (std::vector<std::string>{"P\\notes.txt"}));
  EXPECT_EQ(adder.lines,
            (std::vector<std::string>{"[Blur & Sharpen]", "Blur Blur main", "Sharpen Sharpen main",
                                      "[Stylize]", "Zoom Zoom main", "Curl Curl main"}));
}

TEST(PlugInScan, ShiftSkipsTheRestAndAFolderMetTwiceEndsItsListing) {
  FakeSystem sys;
  sys.folders["P"] = {{"a.dll", false}, {"b.dll", false}, {"c.dll", false}};
  for (const char* f : {"P\\a.dll", "P\\b.dll", "P\\c.dll"})
    sys.libraries[f] = {PiPL::Effect(f, "X", f)};
  // Shift counts as down as soon as a.dll has been read, so b.dll and c.dll must not be touched.
  sys.shiftAfter = 1;
  RecordingAdder adder;
  FormatPlugInTable formats;
  ScanPlugInFolder("P", adder, sys, formats);
  EXPECT_EQ(sys.loaded, (std::vector<std::string>{"P\\a.dll"}));
  EXPECT_EQ(sys.captions.back(), "");
  // One line for the category and one for the effect of a.dll.
  EXPECT_EQ(adder.lines.size(), 2u);  // what was found before stays

  // Paths the system cannot name are not walked: a folder that contains itself ends at the limit.
  FakeSystem deep;
  deep.folders["P"] = {{"x.dll", false}, {"loop", true}};
  std::string path = "P";
  // Each level adds five characters, so the hundredth path has 501. The levels below P list
  // nothing but the next folder, which leaves x.dll as the one file to read.
  for (int i = 0; i < 100; ++i) {
    path += "\\loop";
    deep.folders[path] = {{"loop", true}};
  }
  RecordingAdder none;
  ScanPlugInFolder("P", none, deep, formats);
  EXPECT_EQ(deep.loaded, (std::vector<std::string>{"P\\x.dll"}));
}

TEST(PlugInScan, PiPLPropertiesAndDamage) {
  struct Case {
    const char* what;
    std::vector<UInt8> bytes;
    bool named, hasEntry, foreign;
    std::string name, extension;
  };
  PiPL full = PiPL::Effect("Blur", "Blur & Sharpen", "Blur");
  // The second 'name' carries another vendor, and the first case expects "Blur" to survive it. The
  // same case expects the four letters of "tiff" to come out as ".tif".
  full.Chars('RdEx', "tiff").Add('name', {5, 'O', 't', 'h', 'e', 'r'}, 'ADBE');
  std::vector<UInt8> truncated = full.Bytes();
  // The last property takes 24 bytes, so 30 removes it whole and 6 bytes of 'RdEx' before it. That
  // one still claims 5 bytes of data but has 2 left, hence the empty extension; the properties
  // ahead of it must still be read.
  truncated.resize(truncated.size() - 30);
  std::vector<UInt8> longLength = PiPL::Effect("Blur", "X", "Blur").Bytes();
  // The length is the fourth field of a property, at bytes 12 to 15. Setting its lowest and
  // highest bytes turns 4 into 0x7F0000FF, and since this is the first property, nothing after it
  // can be reached.
  longLength[10 + 12] = 0xFF;  // the first property claims more data than there is
  longLength[10 + 15] = 0x7F;
  PiPL shortMatch = PiPL::Effect("Blur", "X", "ADB");
  const Case cases[] = {
      {"every property", full.Bytes(), true, true, false, "Blur", ".tif"},
      {"cut short", truncated, true, true, false, "Blur", ""},
      {"a length past the end", longLength, false, false, false, "", ""},
      {"a short match name is never foreign", shortMatch.Bytes(), true, true, false, "Blur", ""},
      {"no properties", {1, 0, 0, 0, 0, 0}, false, false, false, "", ""},
  };
  for (const Case& c : cases) {
    PiPLRecord r;
    ReadPiPL(c.bytes.data(), c.bytes.size(), r);
    EXPECT_EQ(r.named, c.named) << c.what;
    EXPECT_EQ(r.hasEntry, c.hasEntry) << c.what;
    EXPECT_EQ(r.foreign, c.foreign) << c.what;
    EXPECT_EQ(r.name, c.name) << c.what;
    EXPECT_EQ(r.extension, c.extension) << c.what;
  }
}

TEST(PlugInScan, FormatPlugInsEnterTheTableByKind) {
  // A file type of 0 leaves the 'fmTC' property out altogether instead of writing a zero, which is
  // what the "no file type" case needs.
  auto format = [](OSType kind, OSType fileType, UInt8 mode, UInt8 flags) {
    PiPL p;
    p.Code('kind', kind).Counted('name', "TIFF").Chars('wx86', "Format").Counted('eMNA', "tif");
    if (fileType) p.Code('fmTC', fileType);
    p.Add('mode', {mode, 0, 0, 0}).Add('fmtf', {flags, 0}).Chars('fftE', "tif");
    return p;
  };
  struct Case {
    const char* what;
    PiPL pipl;
    bool entered;
    std::string name;
    SInt32 family;
  } cases[] = {
      {"8BIF", format('8BIF', 'TIFF', 0x10, 0x70), true, "TIFF Image Sequence", 3},
      {"FXIF", format('FXIF', 'TIFF', 0x10, 0x70), true, "TIFF", 4},
      {"mode without RGB", format('8BIF', 'TIFF', 0x08, 0x70), false, "", 0},
      {"no file type", format('8BIF', 0, 0x10, 0x70), false, "", 0},
  };
  for (const Case& c : cases) {
    // A new table for each case, so that records[0] can only be the case's own and a refused
    // plug-in leaves the table empty.
    FormatPlugInTable table;
    EffectCategoryMap effects;
    PiPLRecord r;
    ReadPiPL(c.pipl.Bytes().data(), c.pipl.Bytes().size(), r);
    RegisterPiPL(r, effects, table);
    ASSERT_EQ(table.records.size(), c.entered ? 1u : 0u) << c.what;
    if (!c.entered) continue;
    const FormatPlugInRecord& f = table.records[0];
    EXPECT_EQ(f.name, c.name) << c.what;
    EXPECT_EQ(f.family, c.family) << c.what;
    EXPECT_EQ(f.extension, ".tif") << c.what;
    EXPECT_TRUE(f.canWrite && f.canWriteIfRead && f.canRead && !f.transparency) << c.what;
    // Compares addresses: the lookup must return the record in the table and not a copy.
    EXPECT_EQ(table.FindByFileType('TIFF'), &f) << c.what;
  }
  FormatPlugInTable full;
  EffectCategoryMap effects;
  PiPLRecord r;
  const PiPL p = format('FXIF', 'TIFF', 0x10, 0);
  ReadPiPL(p.Bytes().data(), p.Bytes().size(), r);
  // The same plug-in each time: repeats are not merged, and the 101st finds the table full at 100.
  for (int i = 0; i < 101; ++i) RegisterPiPL(r, effects, full);
  EXPECT_EQ(full.records.size(), 100u);
}

TEST(EffectKinds, CommandsFollowTheListAndTheMenuTheCategories) {
  RecordingMenu menu;
  EffectKinds kinds;
  // The last two arguments name a category that gets no submenu of its own and a match name that
  // gets no menu item. Geo is still a kind and uses up command -20001, which is why Transform has
  // -20002, and Transform lands under the submenu already open.
  EffectsMenuAdder adder(menu, kinds, "Geometrics", "viGeoProperties");
  adder.BeginCategory("Blur & Sharpen");
  adder.AddEffect({"Blur", "Blur", {}, "main"});
  adder.AddEffect({"Geo", "viGeoProperties", {}, "main"});
  adder.BeginCategory("Geometrics");
  adder.AddEffect({"Transform", "Transform", {}, "main"});
  adder.BeginCategory("Stylize");
  adder.AddEffect({"Emboss", "Blur", {}, "main"});  // a second kind with the same match name
  // The ampersand is doubled because a Windows menu takes a single one as the mark of a shortcut
  // letter.
  EXPECT_EQ(menu.lines,
            (std::vector<std::string>{"[Blur && Sharpen]", "Blur -20000", "Transform -20002",
                                      "[Stylize]", "Emboss -20003"}));
  struct Case {
    SInt32 command;
    bool effect;
  } cases[] = {{-19999, false}, {-20000, true}, {-20003, true}, {-20004, false}, {0, false}};
  for (const Case& c : cases) EXPECT_EQ(kinds.IsEffectCommand(c.command), c.effect) << c.command;
  std::string match = "unchanged";
  kinds.GetEffectMatchName(-20001, match);
  EXPECT_EQ(match, "viGeoProperties");
  // A command outside the range leaves the string alone, so it still holds the name from the call
  // before.
  kinds.GetEffectMatchName(-19999, match);
  EXPECT_EQ(match, "viGeoProperties");
  EXPECT_EQ(kinds.FindEffectCommand("Blur"), -20000);            // the first of the two
  EXPECT_EQ(kinds.FindEffectKind("Blur")->GetName(), "Emboss");  // the later one
  EXPECT_EQ(kinds.FindEffectCommand("None"), 0);
  EXPECT_EQ(kinds.FindEffectKind("None"), nullptr);
}

}  // namespace
