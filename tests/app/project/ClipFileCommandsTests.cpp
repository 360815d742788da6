/*
 * Sends command numbers to an item that logs its file operations, then compares the log with what
 * should have run. Whether the item has a file decides 105, which turns from save into save as,
 * and 107, which does nothing without one.
 */
#include "app/project/ClipFileCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/project/BinItems.h"

namespace {

// An item that records which of its file operations ran.
class RecordingItem : public BinItem {
 public:
  explicit RecordingItem(bool hasFile) : mHasFile(hasFile) {}
  OSType GetItemTag() const override { return 'tREC'; }
  ObjectID GetObjectID() const override { return ObjectID(); }
  bool IsFileSpecified() const override { return mHasFile; }
  bool DoSave() override { return Log("save"); }
  // The first byte of the name is its length, so zero means no file was chosen yet; a filled-in
  // spec logs "?" and fails the comparison.
  bool DoSaveAs(const FSSpec& spec) override { return Log(spec.name[0] == 0 ? "save as" : "?"); }
  bool DoSaveCopyAs(const FSSpec& spec) override {
    return Log(spec.name[0] == 0 ? "save copy" : "?");
  }
  bool DoRevert() override { return Log("revert"); }
  void WriteData(LStream&, StreamWriter&) const override {}
  void ReadData(LStream&, UInt32, StreamReader&) override {}
  std::vector<std::string> log;

 private:
  bool Log(const char* what) {
    log.push_back(what);
    return true;
  }
  bool mHasFile;
};

TEST(ClipFileCommands, SaveOfANeverSavedClipIsSaveAs) {
  struct Case {
    CommandT command;
    bool hasFile;
    // Empty when the command is taken but no operation runs, as for 107 without a file.
    std::vector<std::string> ran;
  };
  const Case cases[] = {
      {105, true, {"save"}},       {105, false, {"save as"}}, {106, true, {"save as"}},
      {118, false, {"save copy"}}, {107, true, {"revert"}},   {107, false, {}},
  };
  for (const Case& c : cases) {
    RecordingItem item(c.hasFile);
    EXPECT_TRUE(RunClipFileCommand(&item, c.command));
    EXPECT_EQ(item.log, c.ran) << c.command << (c.hasFile ? " with a file" : " without");
  }
  EXPECT_TRUE(RunClipFileCommand(nullptr, 105)) << "no item: nothing, but the command is taken";
  RecordingItem item(true);
  // A command outside the handled set returns false and leaves the item untouched.
  EXPECT_FALSE(RunClipFileCommand(&item, 110));
  EXPECT_TRUE(item.log.empty());
}

}  // namespace
