/*
 * Exercises the catalogue of FX brush presets with a running brush engine, a temporary folder and
 * a headless menu. Tests write preset files, add them to the catalogue and then check the folder
 * list, thumbnails, selection, save folders and the wording of refusals. A second fixture covers
 * starting the engine, nested scopes that put the brush back, and patterns copied to and from
 * ports. The brush belongs to the engine and not to a catalogue, so loading a preset for its
 * thumbnail also changes the current brush; several tests set the size again for that reason.
 */
#include "paint/fxbrush/FXBrushDirDbase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/PStrings.h"
#include "graphics/StLockPxls.h"
#include "paint/fxbrush/FXBrushEngine.h"
#include "paint/fxbrush/FXBrushState.h"
#include "paint/fxbrush/FXPreset.h"
#include "platform/classlib/HeadlessViewBackend.h"
#include "platform/classlib/LMenuBar.h"
#include "tests/graphics/GraphicPortTestSupport.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

// Catalogue paths use the backslash. On Windows it separates folders; elsewhere it is part of
// one file name in the test folder, which keeps the paths the catalogue cuts the same.
class FXCatalogueTest : public PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    // The engine has to run before a preset is added, because adding one loads it to draw its
    // thumbnail.
    StartFXBrushEngine();
    SetMenuBackend(&menus);
    db.SetProgramFolder(Root());
  }
  void TearDown() override {
    // The catalogue is emptied while the engine still runs, and the menu pointer is cleared before
    // the fixture, which holds the backend, is destroyed.
    db.Clear();
    SetMenuBackend(nullptr);
    ShutdownFXBrushEngine();
    PortTest::TearDown();
  }

  // Relative names are appended to this directly, so it has to end with a separator.
  std::string Root() const { return dir.Path(""); }

  // Writes a preset at `relative` (backslash-separated) and answers its specification.
  FSSpec Preset(const std::string& relative, const FXBrush& brush = FXBrush()) {
    const std::string path = Root() + relative;
#ifdef _WIN32
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
#endif
    FXImage thumbnail;
    thumbnail.Resize(52, 20);
    WriteFXBrushPreset(brush, thumbnail, path.c_str());
    FSSpec spec;
    FSMakeFSSpecFromPath(path.c_str(), &spec);
    return spec;
  }

  TempDir dir;
  FXBrushDirDbase db;
  HeadlessMenuBackend menus;
};

std::string Name(const FSSpec& spec) { return PStrToStdString(spec.name); }

TEST_F(FXCatalogueTest, FilesPresetsByFolderInNameOrder) {
  const FSSpec w1 = Preset("Plug-ins\\FX Brushes\\Water\\one.fxb");
  const FSSpec oil = Preset("Plug-ins\\FX Brushes\\oil\\thick.fxb");
  const FSSpec w2 = Preset("Plug-ins\\FX Brushes\\Water\\two.fxb");
  db.AddBrushFile(&w1);
  db.AddBrushFile(&oil);
  db.AddBrushFile(&w2);
  EXPECT_EQ(db.GetFolderCount(), 2);

  LMenu menu(406);
  const Str255 stale = {5, 's', 't', 'a', 'l', 'e'};
  // The stale items show that filling replaces the contents of the menu: if it only added, four
  // items would be counted below.
  menu.InsertItem(stale, 0, 1);
  menu.InsertItem(stale, 1, 2);
  db.FillFolderMenu(&menu);
  ASSERT_EQ(menu.CountItems(), 2);
  Str255 text;
  menus.GetItemText(menu.GetNativeMenu(), 0, text);
  // Compared byte by byte, a capital W would sort before a small o, so this order holds only if
  // case is ignored.
  EXPECT_EQ(PStrToStdString(text), "oil");  // before Water whatever the case
  menus.GetItemText(menu.GetNativeMenu(), 1, text);
  EXPECT_EQ(PStrToStdString(text), "Water");
  EXPECT_EQ(ThrownCode([&] { db.FillFolderMenu(nullptr); }), SInt32('nilP'));
  db.GetFolderName(1, text);  // the name the menu shows
  EXPECT_EQ(PStrToStdString(text), "Water");

  // Menu items count from 1 and folders from 0, so item 2 is folder 1, Water, with its two
  // presets.
  db.SetCurrentFolder(FolderIndexFromMenuItem(2));
  EXPECT_EQ(db.GetCurrentFolderCount(), 2);
  FSSpec spec;
  db.GetBrushSpec(1, &spec);  // in the order added
  EXPECT_EQ(Name(spec), Name(w2));
  db.SetCurrentFolder(0);
  EXPECT_EQ(db.GetCurrentFolderCount(), 1);

  struct Bad {
    std::function<void()> call;
    const char* words;
  };
  // Folder 0 is current here and holds one preset, so preset 1 is the first index past the end.
  // With two folders listed, folder 2 is the first one refused.
  for (const Bad& bad : std::vector<Bad>{
           {[&] { db.SetCurrentFolder(2); }, "FX brush folders: folder 2 chosen, 2 listed"},
           {[&] { db.SetCurrentFolder(-1); }, "FX brush folders: folder -1 chosen, 2 listed"},
           {[&] { db.GetBrushSpec(1, &spec); }, "FX brush folder: preset 1 of 1"},
           {[&] { db.SelectBrush(-1); }, "FX brush folder: preset -1 of 1"},
           {[&] { db.GetFolderName(2, text); }, "FX brush folders: folder 2 of 2"},
           {[&] { db.GetFolderName(-1, text); }, "FX brush folders: folder -1 of 2"}}) {
    std::string words;
    EXPECT_EQ(ThrownCode(bad.call, &words), -1);
    EXPECT_EQ(words, bad.words);
  }
  // The refused choices of folder 2 and folder -1 must leave the current folder as it was.
  EXPECT_EQ(db.GetCurrentFolder(), 0);
}

TEST_F(FXCatalogueTest, EmptyCatalogueAnswersCountsAndRefusesIndexes) {
  // The current folder index is 0 even with no folder listed. Counting therefore answers 0, while
  // whatever needs a real folder throws.
  EXPECT_EQ(db.GetCurrentFolderCount(), 0);
  GrPortPtr port;
  std::string words;
  EXPECT_EQ(ThrownCode([&] { db.GetThumbnail(&port, 0); }, &words), -1);
  EXPECT_EQ(words, "FX brush folders: thumbnail 0 asked for, no folder listed");
  EXPECT_EQ(ThrownCode([&] { db.SelectBrush(0); }, &words), -1);
  EXPECT_EQ(words, "FX brush folders: current folder 0, 0 listed");
  EXPECT_EQ(ThrownCode([&] { db.SetCurrentFolder(0); }, &words), -1);
  EXPECT_EQ(words, "FX brush folders: folder 0 chosen, 0 listed");
  LMenu menu(406);
  db.FillFolderMenu(&menu);
  EXPECT_EQ(menu.CountItems(), 0);
}

TEST_F(FXCatalogueTest, ThumbnailsAreSampleStrokesOverWhite) {
  const FSSpec a = Preset("Plug-ins\\FX Brushes\\a.fxb");
  db.AddBrushFile(&a);
  GrPortPtr port;
  db.GetThumbnail(&port, 0);
  ASSERT_FALSE(port.IsEmpty());
  Rect r;
  port->GetBounds(&r);
  // The size is the catalogue's own and not that of the 52 x 20 image stored in the preset file.
  EXPECT_EQ(r.right - r.left, 35);
  EXPECT_EQ(r.bottom - r.top, 35);
  EXPECT_EQ(port->GetPixelFormat(), kPixelFormatBGRA);
  StLockPxls lock(port, kLockRead, kLockWait);
  const UInt8* p = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
  // The combined value is 255 only if each of the four bytes is 255, so the corner is opaque
  // white.
  EXPECT_EQ(p[0] & p[1] & p[2] & p[3], 255);  // the corner is background
  int painted = 0;                            // the stroke crosses the middle
  // Looks at the first byte of each pixel, blue in BGRA; on a white ground, paint shows as a value
  // other than 255.
  for (SInt32 y = 0; y < 35; ++y)
    for (SInt32 x = 0; x < 35; ++x) painted += p[y * port->GetRowBytes() + x * 4] != 255;
  EXPECT_GT(painted, 0);
  EXPECT_EQ(ThrownCode([&] { db.GetThumbnail(&port, 1); }), -1);
  EXPECT_NO_THROW(db.ReloadThumbnail(0));
}

TEST_F(FXCatalogueTest, RemovingTheOnlyPresetKeepsItsFolder) {
  const FSSpec a = Preset("Plug-ins\\FX Brushes\\Water\\a.fxb");
  db.AddBrushFile(&a);
  FSSpec upper = a;  // names compare without regard to case
  // Finds the letter just before the four characters of .fxb, which is at length - 4, and makes it
  // a capital: a.fxb becomes A.fxb while the folder part stays the same.
  for (UInt8 i = 1; i <= upper.name[0]; ++i)
    if (upper.name[i] == 'a' && i == upper.name[0] - 4) upper.name[i] = 'A';
  db.RemoveBrushFile(&upper);
  EXPECT_EQ(db.GetFolderCount(), 1);
  EXPECT_EQ(db.GetCurrentFolderCount(), 0);
  std::string words;
  // The entry already went under the capital spelling, so the original name finds nothing to
  // remove.
  EXPECT_EQ(ThrownCode([&] { db.RemoveBrushFile(&a); }, &words), -1);
  EXPECT_EQ(words, "FX brush preset \"" + Name(a) + "\": not listed in its folder");
  LMenu menu(406);
  db.FillFolderMenu(&menu);
  EXPECT_EQ(menu.CountItems(), 1);
  // An empty current folder sends saves to "FX Brushes".
  SInt16 volume = 1;
  SInt32 directory = 1;
  Str255 folder;
  db.GetSaveFolder(&volume, &directory, folder);
  EXPECT_EQ(PStrToStdString(folder), Root() + "Plug-ins\\FX Brushes\\");
}

TEST_F(FXCatalogueTest, SaveFolderIsTheCurrentFolderOrMadeFXBrushes) {
  // Starting both numbers at 1 shows that the zeros checked below were written by the call.
  SInt16 volume = 1;
  SInt32 directory = 1;
  Str255 folder;
  db.GetSaveFolder(&volume, &directory, folder);
  EXPECT_EQ(volume, 0);
  EXPECT_EQ(directory, 0);
  EXPECT_EQ(PStrToStdString(folder), Root() + "Plug-ins\\FX Brushes\\");
  // Asking for the save folder also creates it. Where the backslash does not separate folders,
  // these are two separately named folders inside the test folder, so both checks still hold.
  EXPECT_TRUE(std::filesystem::is_directory(Root() + "Plug-ins"));
  EXPECT_TRUE(std::filesystem::is_directory(Root() + "Plug-ins\\FX Brushes"));

  const FSSpec a = Preset("Plug-ins\\FX Brushes\\Oil\\a.fxb");
  // The first folder added becomes the current one without being chosen, because the current index
  // is already 0.
  db.AddBrushFile(&a);
  db.GetSaveFolder(&volume, &directory, nullptr);  // the path is optional
  db.GetSaveFolder(&volume, &directory, folder);
  EXPECT_EQ(PStrToStdString(folder), Root() + "Plug-ins\\FX Brushes\\Oil\\");
}

TEST_F(FXCatalogueTest, SelectingLoadsThePresetWithEdgeFeatherAndKeepsItsSpec) {
  FXBrush saved;
  saved.featherType = 0;
  saved.ends[0].size = 77;
  const FSSpec a = Preset("Plug-ins\\FX Brushes\\a.fxb", saved);
  db.AddBrushFile(&a);
  // The file was saved with feather type 0; the 1 here comes from the catalogue, which sets the
  // type after loading the preset.
  EXPECT_EQ(FXEngineGetFeatherType(), 1);  // thumbnailed with "edge"
  // The size is moved away because thumbnailing has already loaded this preset. Without that, the
  // 77 below would not prove that selecting loads it again.
  FXEngineSetSize(5, 0);
  db.SelectBrush(0);
  EXPECT_EQ(FXEngineGetSize(0), 77);
  EXPECT_EQ(FXEngineGetFeatherType(), 1);
  FSSpec selected;
  db.GetSelectedSpec(&selected);
  EXPECT_EQ(Name(selected), Name(a));

  // ApplySelectedFXBrush loads the selection of the program's catalogue.
  FXEngineSetSize(5, 0);
  // The fixture's catalogue is a separate object from the program's, so the selection just made is
  // not seen here.
  ApplySelectedFXBrush();  // nothing selected there: the brush stays
  EXPECT_EQ(FXEngineGetSize(0), 5);

  // An empty folder: the brush and the selection stay.
  const FSSpec b = Preset("Plug-ins\\FX Brushes\\Water\\b.fxb");
  db.AddBrushFile(&b);  // thumbnailing leaves the engine holding b
  db.RemoveBrushFile(&b);
  // Folder 0 is FX Brushes and folder 1 is Water, now empty. SelectBrush has to throw before it
  // changes the engine or the remembered selection.
  db.SetCurrentFolder(1);
  FXEngineSetSize(5, 0);
  EXPECT_EQ(ThrownCode([&] { db.SelectBrush(0); }), -1);
  EXPECT_EQ(FXEngineGetSize(0), 5);
  db.GetSelectedSpec(&selected);
  EXPECT_EQ(Name(selected), Name(a));
}

TEST_F(FXCatalogueTest, UnreadableOrOutsidePresetsAreRefused) {
  const std::string junk = Root() + "Plug-ins\\Junk\\not a preset";
#ifdef _WIN32
  std::filesystem::create_directories(std::filesystem::path(junk).parent_path());
#endif
  { std::ofstream(junk) << "not a preset"; }
  FSSpec spec;
  FSMakeFSSpecFromPath(junk.c_str(), &spec);
  EXPECT_FALSE(FXEngineIsPresetFile(junk.c_str()));
  std::string words;
  EXPECT_EQ(ThrownCode([&] { db.AddBrushFile(&spec); }, &words), -1);
  EXPECT_EQ(words, "FX brush preset \"" + junk + "\": the brush engine cannot load it");
  EXPECT_EQ(db.GetFolderCount(), 1);  // the folder was made before the preset failed
  EXPECT_EQ(db.GetCurrentFolderCount(), 0);

  db.SetPlugInsFolder(Root() + "Plug-ins\\");
  const FSSpec outside = Preset("Elsewhere\\a.fxb");
  const FSSpec inside = Preset("Plug-ins\\FX Brushes\\a.fxb");
  FSSpec climbing;
  // This path begins with the plug-ins folder but leaves it through the two dots, so comparing
  // only the beginnings of the paths would let it in.
  FSMakeFSSpecFromPath((Root() + "Plug-ins\\..\\Elsewhere\\a.fxb").c_str(), &climbing);
  EXPECT_EQ(ThrownCode([&] { db.AddBrushFile(&outside); }, &words), -1);
  EXPECT_EQ(words, "FX brush preset \"" + Name(outside) + "\": outside the plug-ins folder \"" +
                       Root() + "Plug-ins\\\"");
  EXPECT_EQ(ThrownCode([&] { db.AddBrushFile(&climbing); }), -1);
  // Unlike the unreadable preset, which left its folder behind, a preset outside the plug-ins
  // folder is refused before a folder is made for it.
  EXPECT_EQ(db.GetFolderCount(), 1);
  db.AddBrushFile(&inside);
  EXPECT_EQ(db.GetFolderCount(), 2);
}

// The scan's road into the program's catalogue, and the stroke's road out of it.
TEST_F(FXCatalogueTest, ScannedPresetsReachTheProgramCatalogueAndTheStroke) {
  FXBrushDirDbase& program = GetFXBrushCatalogue();
  // The program's catalogue is shared by the whole process, so it is cleared here and again at the
  // end; otherwise it would keep presets from a temporary folder that is gone.
  program.Clear();
  FXBrush saved;
  saved.ends[0].size = 66;
  const FSSpec preset = Preset("Plug-ins\\FX Brushes\\scanned.fxb", saved);
  const std::string junk = Root() + "readme.txt";
  { std::ofstream(junk) << "no preset"; }
  FSSpec junkSpec;
  FSMakeFSSpecFromPath(junk.c_str(), &junkSpec);
  EXPECT_TRUE(RegisterFXBrushFile(&preset));
  // A file that is no preset is answered with false, where AddBrushFile throws, and the folder
  // count below shows that it left no folder behind.
  EXPECT_FALSE(RegisterFXBrushFile(&junkSpec));
  EXPECT_FALSE(RegisterFXBrushFile(nullptr));
  ASSERT_EQ(program.GetFolderCount(), 1);
  program.SelectBrush(0);
  // Selecting has just loaded 66, so the size is moved to 4 to make ApplySelectedFXBrush bring it
  // back by itself.
  FXEngineSetSize(4, 0);
  ApplySelectedFXBrush();
  EXPECT_EQ(FXEngineGetSize(0), 66);
  program.Clear();
  FSSpec selected;
  program.GetSelectedSpec(&selected);
  EXPECT_EQ(selected.name[0], 0);
}

TEST_F(FXCatalogueTest, RecordsHaveOneOwner) {
  const FSSpec a = Preset("a.fxb");
  FXBrushRecord temporary(a);
  temporary.LoadThumbnail();
  EXPECT_FALSE(temporary.ownsThumbnail);
  // Loading a thumbnail does not make a record its owner, but copying that record does: the copy
  // holds the same thumbnail and is marked as owning it. Copying an owner would give one thumbnail
  // two owners, so the attempt below throws.
  FXBrushRecord owner(temporary);
  EXPECT_TRUE(owner.ownsThumbnail);
  EXPECT_EQ(owner.thumbnail, temporary.thumbnail);
  std::string words;
  EXPECT_EQ(ThrownCode([&] { FXBrushRecord again(owner); }, &words), -1);
  EXPECT_EQ(words,
            "FX brush preset \"" + Name(a) + "\": a record with its own thumbnail is not copied");
}

class FXBrushStateTest : public PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    StartFXBrushEngine();
  }
  void TearDown() override {
    ShutdownFXBrushEngine();
    PortTest::TearDown();
  }
};

TEST_F(FXBrushStateTest, StartsOnceWithAWorkPort) {
  const GrPortPtr& work = GetFXWorkPort();
  ASSERT_FALSE(work.IsEmpty());
  Rect r;
  work->GetBounds(&r);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 100);
  GraphicPort* first = work.Get();
  // An arbitrary size, so that a second start which set the brush up afresh would be noticed.
  FXEngineSetSize(9, 0);
  StartFXBrushEngine();  // found done: the brush and the port stay
  EXPECT_EQ(GetFXWorkPort().Get(), first);
  EXPECT_EQ(FXEngineGetSize(0), 9);
  EXPECT_TRUE(IsFXBrushEngineRunning());
}

TEST_F(FXBrushStateTest, ScopesPutTheBrushBackInnermostFirst) {
  // A 2 x 1 pattern for end B, alpha kept.
  GrPortPtr picture = NewPort(2, 1);
  {
    StLockPxls lock(picture, kLockWrite, kLockWait);
    UInt8* p = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    const UInt8 pixels[8] = {1, 2, 3, 40, 5, 6, 7, 80};
    std::copy(pixels, pixels + 8, p);
  }
  SetFXPatternFromPort(1, &picture, true);
  FXEngineSetSize(12, 0);
  FXEngineSetFeatherType(2);
  {
    StSaveFXBrushState outer;
    EXPECT_EQ(GetFXBrushStateNesting(), 1);
    SetFXReplayWarningShown(true);
    FXEngineSetSize(50, 0);
    // Loads the same picture into end 1 without keeping its alpha. The alpha bytes 40 and 80 found
    // at the end therefore have to come from the outer scope putting the earlier pattern back.
    SetFXPatternFromPort(1, &picture, false);
    {
      // Each scope puts back what it found when it was made. The inner one finds size 50 and turns
      // 90 back into it; the outer one found 12 and returns to that.
      StSaveFXBrushState inner;
      EXPECT_EQ(GetFXBrushStateNesting(), 2);
      FXEngineSetSize(90, 0);
      FXEngineSetFeatherType(4);
    }
    EXPECT_TRUE(GetFXReplayWarningShown());  // only the outermost scope clears it
    EXPECT_EQ(FXEngineGetSize(0), 50);
    EXPECT_EQ(FXEngineGetFeatherType(), 2);
  }
  EXPECT_EQ(GetFXBrushStateNesting(), 0);
  EXPECT_FALSE(GetFXReplayWarningShown());
  EXPECT_EQ(FXEngineGetSize(0), 12);
  GrPortPtr copy;
  SaveFXPatternToPort(1, &copy);
  StLockPxls lock(copy, kLockRead, kLockWait);
  const UInt8* p = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
  EXPECT_EQ(std::vector<UInt8>(p, p + 8), (std::vector<UInt8>{1, 2, 3, 40, 5, 6, 7, 80}));
  std::string words;
  // The port handle must be empty on entry. This one already holds the pattern of end 1, so the
  // call throws even though it asks for the other end.
  EXPECT_EQ(ThrownCode([&] { SaveFXPatternToPort(0, &copy); }, &words), -1);  // the handle is taken
  EXPECT_EQ(words, "FX brush pattern: the port for end 0 is already made");
}

}  // namespace
