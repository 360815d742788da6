// The program's own resource file, appended to this test program as to Vistrel.exe, opened the
// way the program opens it: the running executable's full path, a file specification, the file.
#include <gtest/gtest.h>

#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "base/ToolboxErrors.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Resources.h"
#include "tests/base/ExecutablePath.h"
#include "tests/base/RecordingMessageBoxService.h"

namespace {

// The file is opened once for the whole suite, and its reference number is kept in a static member
// that the tests share.
class AppResourceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string path = GetExecutablePath();
    ASSERT_FALSE(path.empty());
    FSSpec spec;
    ASSERT_EQ(FSMakeFSSpecFromPath(path.c_str(), &spec), noErr) << path;
    // The reference number stays in sRefNum even when opening fails, as kResFileNotOpened; SetUp
    // and the teardown both test for that value.
    sRefNum = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_NE(sRefNum, kResFileNotOpened) << path << ": " << ResError();
  }
  static void TearDownTestSuite() {
    // The message table outlives a single test, so it is released here, before the file it was
    // read from is closed.
    FreeAppStrings();
    if (sRefNum != kResFileNotOpened) CloseResFile(sRefNum);
  }
  void SetUp() override { ASSERT_NE(sRefNum, kResFileNotOpened); }

  static SInt16 sRefNum;
};

SInt16 AppResourceTest::sRefNum = kResFileNotOpened;

// The 1101 messages are numbered 0 to 1100. The cases take both ends, a few texts the alerts
// depend on, and the nearest number outside on either side.
TEST_F(AppResourceTest, MessageTableHasTheDeliveredTexts) {
  LoadAppStrings();
  EXPECT_EQ(GetAppStringCount(), 1101);
  struct Case {
    SInt32 number;
    const char* text;
  } cases[] = {
      {0, "File Format Plugin Error: Bad Parameters"},
      {181, "Save Kernel:"},
      {1100, "Message 1100"},
      {165,
       "Warning: error detected.\r\rIt may be advisable to save your work and then relaunch "
       "Vistrel."},
      {611, "Function won't work on an image that isn't millions of colors or 256 grays"},
      {615, "Unknown error ("},
      {616, "), error msg Not Found"},
      {1101, "bad string id"},
      {-1, "bad string id"},
  };
  for (const Case& c : cases) EXPECT_EQ(PStr(GetAppString(c.number)), c.text) << c.number;
}

TEST_F(AppResourceTest, ErrorListMatchesTheCodeTable) {
  Str255 text;
  // GetIndString counts from 1 and gives an empty string past the end of a list. A text at the
  // count and none at count + 1 together pin the list to the table's length.
  GetIndString(text, kToolboxErrorStringList, kToolboxErrorCount);
  EXPECT_NE(text[0], 0) << "list 140 is shorter than the code table";
  GetIndString(text, kToolboxErrorStringList, kToolboxErrorCount + 1);
  EXPECT_EQ(text[0], 0) << "list 140 is longer than the code table";

  RecordingMessageBoxService boxes;
  SetMessageBoxService(&boxes);
  ReportOSErr(-108);
  ReportOSErr(-43);
  ReportOSErr(-1);
  // A code missing from the table is worded from the message table, which is built on first
  // lookup, so this test needs no LoadAppStrings call of its own.
  ReportOSErr(-2804);
  // Must come before the assertion below, which can leave the function while the service still
  // points at the local recorder.
  SetMessageBoxService(nullptr);
  ASSERT_EQ(boxes.boxes.size(), 4u);
  EXPECT_EQ(boxes.boxes[0].text,
            "There is not enough memory available.  Reduce live frames or close documents.");
  EXPECT_EQ(boxes.boxes[1].text, "Error! The file was not found.");
  EXPECT_EQ(boxes.boxes[2].text,
            "A temporary file to hold the document's contents could not be saved");
  EXPECT_EQ(boxes.boxes[3].text, "Unknown error (-2804), error msg Not Found");
}

}  // namespace
