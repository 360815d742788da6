// The scan over the program's own plug-ins as built, read the way the program reads them at
// start-up: every one is found under its category, and nothing of theirs runs.
#include <gtest/gtest.h>

#include <set>

#include "effects/EffectKinds.h"
#include "effects/PlugInFiles_win32.h"

namespace {

// Reads the real files through its base class and answers for the user interface itself. Shift is
// always reported up, so a key held on the test machine cannot cut the scan short. Files offered
// as brush presets are kept, because the test expects none.
class BuiltPlugIns : public Win32PlugInFiles {
 public:
  bool HasSplashCaption() override { return true; }
  void SetSplashCaption(const std::string&) override {}
  void ForgetSplash() override {}
  bool IsShiftKeyDown() override { return false; }
  void OfferToBrushPresets(const std::string& path) override { offered.push_back(path); }
  std::vector<std::string> offered;
};

// Titles and items go to separate lists: the test can check the submenus' order and the number of
// items, but not which item stands under which submenu.
class Menu : public EffectsMenuBuilder {
 public:
  void AppendSubmenu(const std::string& title) override { submenus.push_back(title); }
  void AppendItem(const std::string& title, SInt32 command) override {
    items.push_back({title, command});
  }
  std::vector<std::string> submenus;
  std::vector<std::pair<std::string, SInt32>> items;
};

TEST(PlugInScanUnderWindows, FindsEveryBuiltEffectUnderItsCategory) {
  BuiltPlugIns system;
  Menu menu;
  EffectKinds kinds;
  EffectsMenuAdder adder(menu, kinds, "Geometrics", "viGeoProperties");
  FormatPlugInTable formats;
  ScanPlugInFolder(VISTREL_PLUGIN_DIR, adder, system, formats);
  // Equal counts of kinds and menu items mean that no kind was left without an item. Both numbers
  // change when a plug-in is added or removed.
  EXPECT_EQ(kinds.list.size(), 73u);
  EXPECT_EQ(menu.items.size(), 73u);
  EXPECT_EQ(menu.submenus,
            (std::vector<std::string>{"Blur && Sharpen", "Color Correct", "Distort", "Glintworks",
                                      "Image Control", "Keying", "Matte", "Noise", "Particles",
                                      "Stylize", "Text", "Video"}));
  // Pairs of match name and displayed name, which often differ. The first entry spells out
  // std::pair so that the compiler can deduce the type of the list.
  for (const auto& [match, name] : {std::pair{"Blur", "Blur"},
                                    {"Levels", "Levels"},
                                    {"ORVN Path Text", "Motion Text"},
                                    {"GMBX Rim Feather Pro", "Hem Fade"},
                                    {"GMBX Rim Border Pro", "Contour Seek"},
                                    {"GMBX Rim Border", "Contour Seek Quick"},
                                    {"GMBX Grimewash", "Grimewash"},
                                    {"GMBX Umbra Cast", "Umbra Cast"},
                                    {"GMBX Edge Liner 2", "Edge Guard"},
                                    {"GMBX Strand Erase", "Strand Wipe"}}) {
    const AEEffectKind* kind = kinds.FindEffectKind(match);
    // Has to stop the test here, since the next lines dereference the pointer.
    ASSERT_NE(kind, nullptr) << match;
    EXPECT_EQ(kind->GetName(), name);
    EXPECT_EQ(kind->GetEntryPoint(), "main");
  }
  EXPECT_EQ(menu.items.front().second, -20000);
  EXPECT_TRUE(formats.records.empty());
  EXPECT_TRUE(system.offered.empty());  // every file there is a plug-in
}

}  // namespace
