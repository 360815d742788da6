// The open and import dialog's hook, filter and remembered state, run on the headless dialog.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/shell/ImportDialog.h"
#include "app/shell/PrefsSettings.h"
#include "base/PStrings.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

class ImportDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kept = LiveGeneralSettings();
    LiveGeneralSettings().openAs = false;
    LiveGeneralSettings().openAsType = DefaultIOType();
    ClearStandardFileActions();
  }
  void TearDown() override {
    ClearStandardFileActions();
    LiveGeneralSettings() = kept;
  }
  std::string File(const std::string& name) {
    const std::string path = dir.Path(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("x", f);
    std::fclose(f);
    return path;
  }
  static const IOType* Row(OSType type) {
    for (const IOType& row : GetIOTypeList().Rows())
      if (row.type == type) return &row;
    return nullptr;
  }
  GeneralSettings kept;
  TempDir dir;
};

TEST_F(ImportDialogTest, FirstCallListsTheReadableRowsAndFollowsTheBox) {
  for (bool openAs : {false, true}) {
    StandardFileReply reply;
    SFMemoryModel model(reply);
    ImportDialogState state{openAs, Row('SDPX')};
    EXPECT_EQ(ImportDialogHook(sfHookFirstCall, model, state), sfHookRebuildList);
    const std::vector<std::string> menu = model.MenuItems(kImportFormatPopUp);
    ASSERT_GE(menu.size(), 5u);
    // Table order, without the project file and the OMF export row.
    EXPECT_EQ(menu[0].rfind("QuickTime Movie", 0), 0u) << menu[0];
    EXPECT_EQ(menu[1].rfind("Microsoft AVI file", 0), 0u) << menu[1];
    EXPECT_EQ(menu[2].rfind("Avid OMF file", 0), 0u) << menu[2];
    EXPECT_EQ(menu[3].rfind("Cineon Image Sequence", 0), 0u) << menu[3];
    for (const std::string& item : menu) EXPECT_EQ(item.find("Project"), std::string::npos);
    EXPECT_EQ(model.ItemValue(kImportFormatPopUp), 4);
    EXPECT_EQ(model.ItemValue(kImportOpenAsBox), openAs ? 1 : 0);
    EXPECT_EQ(model.ItemEnabled(kImportFormatPopUp), openAs);

    // The box toggles the pop-up and the chosen row with it.
    EXPECT_EQ(ImportDialogHook(kImportOpenAsBox, model, state), sfHookRebuildList);
    EXPECT_EQ(state.openAs, !openAs);
    EXPECT_EQ(model.ItemEnabled(kImportFormatPopUp), !openAs);
    EXPECT_EQ(state.row, openAs ? nullptr : Row('SDPX'));
    // Another dialog's items and unknown items go back unchanged.
    EXPECT_EQ(ImportDialogHook(7, model, state), 7);
  }
}

TEST_F(ImportDialogTest, TheBoxOpensAnyFileAsTheChosenRowAndIsRememberedOnlyOnOpen) {
  const std::string movie = File("take.mov");
  std::vector<ImportChoice> chosen;
  // Box off: the file comes back without a row.
  QueueStandardFileActions({SFScriptAction::ChooseFile(movie), SFScriptAction::Confirm()});
  ASSERT_TRUE(RunImportDialog(nullptr, 0, false, 0, chosen));
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].row, nullptr);
  EXPECT_NE(PStrToStdString(chosen[0].file.name).find("take.mov"), std::string::npos);
  EXPECT_FALSE(LiveGeneralSettings().openAs);

  // Box on, Cineon chosen and then cancelled: nothing is chosen, nothing remembered.
  QueueStandardFileActions({SFScriptAction::UseItem(kImportOpenAsBox),
                            SFScriptAction::SetItemValue(kImportFormatPopUp, 4),
                            SFScriptAction::ChooseFile(movie), SFScriptAction::Cancel()});
  EXPECT_FALSE(RunImportDialog(nullptr, 0, false, 0, chosen));
  EXPECT_EQ(chosen.size(), 1u);
  EXPECT_FALSE(LiveGeneralSettings().openAs);
  EXPECT_EQ(LiveGeneralSettings().openAsType, DefaultIOType());

  // Box on, Cineon chosen, Open: the movie comes back as a Cineon sequence, and is remembered.
  QueueStandardFileActions({SFScriptAction::UseItem(kImportOpenAsBox),
                            SFScriptAction::SetItemValue(kImportFormatPopUp, 4),
                            SFScriptAction::ChooseFile(movie), SFScriptAction::Confirm()});
  ASSERT_TRUE(RunImportDialog(nullptr, 0, false, 0, chosen));
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[1].row, Row('SDPX'));
  EXPECT_TRUE(LiveGeneralSettings().openAs);
  EXPECT_EQ(LiveGeneralSettings().openAsType.mType, OSType('SDPX'));
  EXPECT_EQ(RememberedImportRow(), Row('SDPX'));
  // The stored row is one the preferences know again when they are read.
  EXPECT_NE(FindIOType(LiveGeneralSettings().openAsType), nullptr);

  // The next dialog starts as it was left.
  QueueStandardFileActions({SFScriptAction::ChooseFile(movie), SFScriptAction::Confirm()});
  ASSERT_TRUE(RunImportDialog(nullptr, 0, false, 0, chosen));
  EXPECT_EQ(chosen[2].row, Row('SDPX'));
}

TEST_F(ImportDialogTest, OnlyInvisibleFilesAreHidden) {
  FSSpec spec{};
  const struct {
    UInt16 flags;
    bool hidden;
  } cases[] = {
      {0, false}, {kIsInvisible, true}, {UInt16(kIsInvisible | 0x0100), true}, {0x0100, false}};
  for (const auto& c : cases) {
    FInfo info{};
    info.fdType = 'TEXT';
    info.fdFlags = c.flags;
    EXPECT_EQ(ImportFileFilter(spec, info), c.hidden) << c.flags;
  }
  // Any type is offered: a text file can be chosen.
  std::vector<ImportChoice> chosen;
  QueueStandardFileActions(
      {SFScriptAction::ChooseFile(File("notes.txt")), SFScriptAction::Confirm()});
  EXPECT_TRUE(RunImportDialog(nullptr, 0, false, 0, chosen));
}

}  // namespace
