// Standard File's get and put dialogs through the headless backend: the script is the user, the
// hooks see every item in order and decide what the dialog does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/movie/StandardFile.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

// Plays a user against the get and put dialogs: each test queues actions, opens a dialog and
// checks the reply it filled in. The queue is shared by the whole program, so the fixture empties
// it before and after each test, and actions have to be queued before the dialog call that uses
// them. Hooks run inside that call, and the item number they return can let an action through,
// replace it or ask for a refresh.
constexpr OSType kMooV = 0x4D6F6F56;

// The name is a Pascal string: byte 0 is the length and the text starts at byte 1. The tests
// compare it with dir.Path, so it has to carry the whole path.
std::string Path(const StandardFileReply& r) {
  return std::string(reinterpret_cast<const char*>(r.sfFile.name + 1), r.sfFile.name[0]);
}

class StandardFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearStandardFileActions();
    dir.Write("clip.mov", {1});
    dir.Write("still.png", {1});
    // This has the movie extension too, so only the filter can keep it out of the list.
    dir.Write(".hidden.mov", {1});
  }
  void TearDown() override { ClearStandardFileActions(); }
  TempDir dir;
};

TEST_F(StandardFileTest, GetFileOffersOnlyListedFilesOfTheTypes) {
  SFFileFilter hideDotFiles = [](const FSSpec& f, const FInfo&) {
    std::string p(reinterpret_cast<const char*>(f.name + 1), f.name[0]);
    // True hides the file. The name is a full path, so a leading dot shows up as a separator
    // followed by a dot, in either platform's spelling.
    return p.find("/.") != std::string::npos || p.find("\\.") != std::string::npos;
  };
  struct Case {
    const char* what;
    std::vector<SFScriptAction> actions;
    bool good;
    const char* file;
  };
  const Case cases[] = {
      {"a movie",
       {SFScriptAction::ChooseFile(dir.Path("clip.mov")), SFScriptAction::Confirm()},
       true,
       "clip.mov"},
      {"another type is not listed",
       {SFScriptAction::ChooseFile(dir.Path("still.png")), SFScriptAction::Confirm()},
       false,
       ""},
      {"hidden by the filter",
       {SFScriptAction::ChooseFile(dir.Path(".hidden.mov")), SFScriptAction::Confirm()},
       false,
       ""},
      {"cancelled",
       {SFScriptAction::ChooseFile(dir.Path("clip.mov")), SFScriptAction::Cancel()},
       false,
       ""},
      {"the script runs out", {SFScriptAction::ChooseFile(dir.Path("clip.mov"))}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A refused or cancelled dialog may leave actions unread, and they must not reach the next
    // case.
    ClearStandardFileActions();
    QueueStandardFileActions(c.actions);
    StandardFileReply reply;
    StandardGetFile(hideDotFiles, 1, &kMooV, &reply);
    EXPECT_EQ(bool(reply.sfGood), c.good);
    if (c.good) {
      EXPECT_EQ(Path(reply), dir.Path(c.file));
      EXPECT_EQ(reply.sfType, kMooV);
    }
  }
}

// A hook in the manner of the import dialog: a check box that enables a format pop-up.
TEST_F(StandardFileTest, CustomGetFileHookSeesEachItemInOrder) {
  std::vector<SInt16> seen;
  SInt16 chosenFormat = 0;
  SFDialogHook hook = [&](SInt16 item, SFDialogModel& d) -> SInt16 {
    EXPECT_EQ(d.RefCon(), sfMainDialogRefCon);
    seen.push_back(item);
    if (item == sfHookFirstCall) {
      d.AppendMenuItem(16, "QuickTime Movie");
      d.AppendMenuItem(16, "Cineon Image Sequence");
      d.SetItemValue(16, 1);
      d.SetItemValue(17, 0);
      // The pop-up starts disabled to match the check box, item 17, which starts at 0.
      d.SetItemEnabled(16, false);
      return sfHookRebuildList;
    }
    if (item == 17) {
      // The hook flips the box itself: 0 becomes 1, which then enables item 16.
      d.SetItemValue(17, SInt16(!d.ItemValue(17)));
      d.SetItemEnabled(16, d.ItemValue(17) != 0);
      return sfHookRebuildList;
    }
    // A disabled pop-up counts as format 0, whatever value it holds.
    if (item == sfItemOpenButton) chosenFormat = d.ItemEnabled(16) ? d.ItemValue(16) : 0;
    return item;
  };
  QueueStandardFileActions({SFScriptAction::UseItem(17), SFScriptAction::SetItemValue(16, 2),
                            SFScriptAction::ChooseFile(dir.Path("still.png")),
                            SFScriptAction::Confirm()});
  StandardFileReply reply;
  // No types and an empty filter: here the PNG can be chosen.
  CustomGetFile(SFFileFilter(), 0, nullptr, &reply, 23001, hook);
  EXPECT_TRUE(reply.sfGood);
  EXPECT_EQ(Path(reply), dir.Path("still.png"));
  // Choosing the file adds no entry; only items and the first call reach the hook.
  EXPECT_EQ(seen, (std::vector<SInt16>{sfHookFirstCall, 17, 16, sfItemOpenButton}));
  EXPECT_EQ(chosenFormat, 2);
}

TEST_F(StandardFileTest, PutFileNamesReplacingAndTheHooksAnswers) {
  // The first byte is the length, 10 here and 7 below. A hex escape swallows every hex digit after
  // it, so the text must not begin with 0 to 9 or A to F.
  const unsigned char prompt[] = "\x0ASave as...";
  const unsigned char name[] = "\x07New.mov";
  {
    SCOPED_TRACE("a new file");
    QueueStandardFileActions(
        {SFScriptAction::TypeName(dir.Path("new.mov")), SFScriptAction::Confirm()});
    StandardFileReply reply;
    StandardPutFile(prompt, name, &reply);
    EXPECT_TRUE(reply.sfGood);
    EXPECT_FALSE(reply.sfReplacing);
    EXPECT_EQ(Path(reply), dir.Path("new.mov"));
  }
  {
    SCOPED_TRACE("over a file that is there");
    QueueStandardFileActions(
        {SFScriptAction::TypeName(dir.Path("clip.mov")), SFScriptAction::Confirm()});
    StandardFileReply reply;
    StandardPutFile(prompt, name, &reply);
    EXPECT_TRUE(reply.sfGood);
    EXPECT_TRUE(reply.sfReplacing);
  }
  {
    SCOPED_TRACE("the hook renames, then lets the save go on");
    std::vector<std::string> names;
    int confirms = 0;
    SFDialogHook hook = [&](SInt16 item, SFDialogModel& d) -> SInt16 {
      if (item == sfHookFirstCall) names.push_back(d.ItemText(sfPutFileNameItem));
      if (item != sfItemOpenButton) return item;
      if (++confirms == 1) {  // first Save: give the name its extension and ask again
        std::string fixed = dir.Path("renamed.mov");
        // Writing the reply's file alone is not enough: the returned sfHookChangeSelection makes
        // the dialog take it up, as the name item read at the second Save shows.
        FSMakeFSSpecFromPath(fixed.c_str(), &d.Reply().sfFile);
        return sfHookChangeSelection;
      }
      names.push_back(d.ItemText(sfPutFileNameItem));
      return sfItemOpenButton;
    };
    // Two confirms, because the hook turns the first into a change of selection.
    QueueStandardFileActions({SFScriptAction::TypeName(dir.Path("renamed")),
                              SFScriptAction::Confirm(), SFScriptAction::Confirm()});
    StandardFileReply reply;
    CustomPutFile(prompt, name, &reply, 182, hook);
    EXPECT_TRUE(reply.sfGood);
    EXPECT_EQ(Path(reply), dir.Path("renamed.mov"));
    EXPECT_EQ(names, (std::vector<std::string>{"New.mov", dir.Path("renamed.mov")}));
  }
  {
    SCOPED_TRACE("the hook closes the dialog");
    QueueStandardFileActions({SFScriptAction::Confirm()});
    StandardFileReply reply;
    CustomPutFile(prompt, name, &reply, 182, [](SInt16 item, SFDialogModel&) -> SInt16 {
      // Answering Open with Cancel must leave sfGood false.
      return item == sfItemOpenButton ? SInt16(sfItemCancelButton) : item;
    });
    EXPECT_FALSE(reply.sfGood);
  }
}

}  // namespace
