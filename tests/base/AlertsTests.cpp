/*
 * Checks what the user is shown when an error, alert or question is raised, with no real window
 * involved. The AlertsTest fixture opens a resource fork built in memory, loads the message table
 * from it and installs a recording service in place of the message box, so a test calls an alert
 * function and then reads the recorded boxes. Parameterised tests run tables of error codes and
 * thrown exceptions through ReportOSErr and ReportCaughtException. The fork has to be open before
 * the strings load, and TearDown confirms that the nesting count, the busy flag and the modal
 * depth are back at rest.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>

#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "base/ErrorPolicy.h"
#include "base/Exceptions.h"
#include "base/ToolboxErrors.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"
#include "tests/base/RecordingMessageBoxService.h"

namespace {

// Same text as message 165 in the test fork. The policy cases expect it alone when a failure
// brings no words of its own, and followed by two carriage returns and the detail when it does.
const char kErrorDetected[] =
    "Warning: error detected.\r\rIt may be advisable to save your work and then relaunch Vistrel.";
// The detail's "0" is what the {} in the thrown format string becomes for 0.0f.
const char kErrorDetectedWhy[] =
    "Warning: error detected.\r\rIt may be advisable to save your work and then relaunch "
    "Vistrel.\r\r"
    "clip stream: proxy scale 0, above 0 allowed";
const char kOutOfMemory[] =
    "There is not enough memory available.  Reduce live frames or close documents.";
const char kTemporaryFile[] = "A temporary file to hold the document's contents could not be saved";

// List 140 item i reads "err <code at i>", except the two texts the policy tests look for.
std::vector<std::string> ErrorList() {
  std::vector<std::string> items;
  // Walking the code table itself keeps the list in step with it: the text for a code lands at the
  // same position as the code, which is how the two are matched.
  for (SInt16 code : kToolboxErrorCodes) {
    if (code == -108)
      items.push_back(kOutOfMemory);
    else if (code == -1)
      items.push_back(kTemporaryFile);
    else
      items.push_back("err " + std::to_string(code));
  }
  return items;
}

// Messages 615 and 616 are the two halves around an unknown code: for -2804 the box reads "Unknown
// error (" then "-2804" then "), error msg Not Found". Message 165 and the two image texts are
// overridden as well, so the expected strings here don't depend on the program's real resource
// file.
std::vector<uint8_t> TestFork() {
  ResourceForkBuilder fork;
  AddMessageLists(fork, {{165, kErrorDetected},
                         {611, "needs deep"},
                         {612, "needs millions"},
                         {615, "Unknown error ("},
                         {616, "), error msg Not Found"}});
  fork.Add('STR#', 140, StringListBytes(ErrorList()));
  return fork.Build();
}

// The members are built before SetUp runs and destroyed after TearDown, so the fork and the
// recorder outlive every call a test makes into the alert code.
class AlertsTest : public ::testing::Test {
 protected:
  AlertsTest() : mFork(TestFork()) {}
  void SetUp() override {
    ASSERT_NE(mFork.RefNum(), kResFileNotOpened);
    // Needs the fork opened by the constructor; the assertion above ends SetUp early when that
    // failed.
    LoadAppStrings();
    SetMessageBoxService(&mBoxes);
    // The flag is global state that alerts set and leave set, so a value from an earlier test must
    // not leak in.
    SetAlertShownFlag(false);
  }
  void TearDown() override {
    // The installed pointer refers to a member of this fixture, so it has to go before the fixture
    // is destroyed.
    SetMessageBoxService(nullptr);
    FreeAppStrings();
    // Lifts the allocation limit even when a test ended early on a failed assertion, so later
    // tests can allocate again.
    SetMemoryFailureLimitForTesting(-1);
    // Every way out of the alert functions restores the guards.
    EXPECT_EQ(GetAlertNestingCount(), 0);
    EXPECT_FALSE(IsMessageBoxBusy());
    EXPECT_EQ(mBoxes.modalDepth, 0);
  }

  // Box texts in the order they were shown, for comparing a whole sequence at once.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& box : mBoxes.boxes) texts.push_back(box.text);
    return texts;
  }

  StOpenFork mFork;
  RecordingMessageBoxService mBoxes;
};

// One buffer shared by all P calls: a result is valid until the next call. A nested P("second")
// overwrites the outer P("first") while its box is still up, and the tests still expect "first" in
// the record.
Str255 gText;
ConstStr255Param P(const char* s) {
  // The length has to fit in one byte, so s may hold at most 255 characters. No terminating zero
  // is written.
  gText[0] = UInt8(std::strlen(s));
  std::memcpy(gText + 1, s, gText[0]);
  return gText;
}

// FindToolboxError answers with a position counted from 1, which leaves 0 free to mean "not in the
// table". The lowest code, -32768, gives 1, and 503, the last entry, gives 439.
TEST(ToolboxErrorTable, HoldsItsCodesInAscendingOrder) {
  EXPECT_EQ(kToolboxErrorCodes[0], -32768);
  EXPECT_EQ(kToolboxErrorCodes[kToolboxErrorCount - 1], 503);
  for (int i = 1; i < kToolboxErrorCount; ++i) {
    // Strictly less, so a duplicated code fails too; it would otherwise claim two positions and
    // two texts.
    EXPECT_LT(kToolboxErrorCodes[i - 1], kToolboxErrorCodes[i]) << "position " << i + 1;
  }
  for (SInt16 code : {-2001, -193, -192, -128, -108, -50, -49, -48, -47, -46, -45, -44,
                      -43,   -39,  -37,  -36,  -35,  -34, -1,  128, 500, 501, 502, 503}) {
    EXPECT_NE(FindToolboxError(code), 0) << code;
  }
  EXPECT_EQ(FindToolboxError(-32768), 1);
  EXPECT_EQ(FindToolboxError(503), 439);
  EXPECT_EQ(FindToolboxError(-2804), 0);
  EXPECT_EQ(FindToolboxError(0), 0);
}

struct OSErrCase {
  SInt16 code;
  const char* text;  // nullptr: nothing shown
};

// Combines the fixture's fork and recorder with one OSErrCase per test.
class ReportOSErrTest : public AlertsTest, public ::testing::WithParamInterface<OSErrCase> {};

TEST_P(ReportOSErrTest, ShowsTheCodesText) {
  const OSErrCase& c = GetParam();
  // Both starting values are needed: a silent code must leave the flag as it was, and starting
  // from false alone would not notice a call that clears it.
  for (bool flagBefore : {false, true}) {
    mBoxes.boxes.clear();
    SetAlertShownFlag(flagBefore);
    ReportOSErr(c.code);
    if (c.text == nullptr) {
      EXPECT_TRUE(mBoxes.boxes.empty());
      EXPECT_EQ(GetAlertShownFlag(), flagBefore);
    } else {
      ASSERT_EQ(mBoxes.boxes.size(), 1u);
      EXPECT_EQ(mBoxes.boxes[0].text, c.text);
      EXPECT_FALSE(mBoxes.boxes[0].withCancel) << "an error offers nothing to cancel: OK alone";
      EXPECT_TRUE(mBoxes.boxes[0].windowsDisabled);
      EXPECT_TRUE(GetAlertShownFlag());
    }
  }
}

// Zero and -32500 show nothing, although zero isn't in the table either and could have become an
// unknown error. -32768 and 503 are the two ends of the table, and -32767 lies just past the first
// entry, where a lookup off by one would pick a neighbour's text.
INSTANTIATE_TEST_SUITE_P(
    Codes, ReportOSErrTest,
    ::testing::Values(OSErrCase{0, nullptr}, OSErrCase{-32500, nullptr},
                      OSErrCase{-108, kOutOfMemory}, OSErrCase{-1, kTemporaryFile},
                      OSErrCase{-43, "err -43"}, OSErrCase{-32768, "err -32768"},
                      OSErrCase{503, "err 503"}, OSErrCase{128, "err 128"},
                      OSErrCase{-2804, "Unknown error (-2804), error msg Not Found"},
                      OSErrCase{1234, "Unknown error (1234), error msg Not Found"},
                      OSErrCase{-32767, "Unknown error (-32767), error msg Not Found"}));

TEST_F(AlertsTest, EveryTableCodeShowsTheItemAtItsPosition) {
  for (SInt16 code : kToolboxErrorCodes) {
    // These two carry their own sentences instead of "err <code>"; the ReportOSErr cases cover
    // them.
    if (code == -108 || code == -1) continue;
    mBoxes.boxes.clear();
    ReportOSErr(code);
    ASSERT_EQ(mBoxes.boxes.size(), 1u);
    EXPECT_EQ(mBoxes.boxes[0].text, "err " + std::to_string(code));
  }
}

// What a top-level handler shows for what escaped a command.
struct PolicyCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  FailureHandler handler;
  // Throws when called, inside the test's try block, not while the table of cases is being built.
  std::function<void()> raise;
  // Expected result of ReportCaughtException. It is separate from text because a failure can be
  // taken silently: -32500 gives true with no box.
  bool taken;
  const char* text;  // nullptr: nothing shown
};

class ErrorPolicyTest : public AlertsTest, public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(ErrorPolicyTest, ReportsAsThePolicySays) {
  const PolicyCase& c = GetParam();
  bool taken = false;
  try {
    c.raise();
  } catch (...) {
    // The exception isn't passed along; the function picks up the one being handled, so the call
    // has to stay inside the catch block.
    taken = ReportCaughtException(c.handler);
  }
  EXPECT_EQ(taken, c.taken);
  if (c.text == nullptr) {
    EXPECT_TRUE(mBoxes.boxes.empty());
  } else {
    ASSERT_EQ(mBoxes.boxes.size(), 1u);
    EXPECT_EQ(mBoxes.boxes[0].text, c.text);
  }
}

// Captures the code by value, since the returned lambda runs long after this call has ended.
auto Throw(ExceptionCode code) {
  return [code] { throw LException(code); };
}
// Chosen by naming the type, as in Throw<UserCancelled>(); the type must be default constructible.
template <class E>
std::function<void()> Throw() {
  return [] { throw E(); };
}
// Stands for an exception outside the LException family. Its own words, "not ours", are not
// expected in the box.
struct StdError : std::runtime_error {
  StdError() : std::runtime_error("not ours") {}
};

// Handlers differ mainly in how they treat -1, 'nilP' and cancellation: Command turns 'nilP' into
// the memory text, while PurgeAllCaches sends it through the code table. Where a code is wider
// than 16 bits its low half decides: 0x0001FF94 keeps 0xFF94, which is -108; 'asrt' keeps 'rt',
// 0x7274, or 29300; 'nilP' keeps 'lP', 0x6C50, or 27728. A detail is appended for -1 under
// Command, ProjectOpener and EffectCommand; for a toolbox code, Command drops it and EffectCommand
// appends it.
INSTANTIATE_TEST_SUITE_P(
    Handlers, ErrorPolicyTest,
    ::testing::Values(
        PolicyCase{"CommandNilP", FailureHandler::Command, Throw('nilP'), true, kOutOfMemory},
        PolicyCase{"CommandMinusOne", FailureHandler::Command, Throw(-1), true, kErrorDetected},
        PolicyCase{
            "CommandMinusOneSaysWhy", FailureHandler::Command,
            [] { ThrowLException(-1, "clip stream: proxy scale {}, above 0 allowed", 0.0f); }, true,
            kErrorDetectedWhy},
        PolicyCase{
            "OpenerMinusOneSaysWhy", FailureHandler::ProjectOpener,
            [] { ThrowLException(-1, "clip stream: proxy scale {}, above 0 allowed", 0.0f); }, true,
            kErrorDetectedWhy},
        PolicyCase{"CommandToolboxCodeKeepsItsText", FailureHandler::Command,
                   [] { ThrowLException(-43, "footage: \"{}\" not found", "shot.vraw"); }, true,
                   "err -43"},
        PolicyCase{"CommandToolboxCode", FailureHandler::Command, Throw(-43), true, "err -43"},
        // An effect's library that fails is named after the code's text.
        PolicyCase{"EffectLibraryIsNamed", FailureHandler::EffectCommand,
                   [] { ThrowLException(-2804, "\"Crashes\": the library does not load"); }, true,
                   "Unknown error (-2804), error msg Not Found\r\r\"Crashes\": the library does "
                   "not load"},
        PolicyCase{"EffectCodeWithoutWords", FailureHandler::EffectCommand, Throw(-2802), true,
                   "Unknown error (-2802), error msg Not Found"},
        PolicyCase{
            "EffectMinusOneSaysWhy", FailureHandler::EffectCommand,
            [] { ThrowLException(-1, "clip stream: proxy scale {}, above 0 allowed", 0.0f); }, true,
            kErrorDetectedWhy},
        PolicyCase{"EffectNilP", FailureHandler::EffectCommand, Throw('nilP'), true, kOutOfMemory},
        PolicyCase{"EffectStdException", FailureHandler::EffectCommand, Throw<StdError>(), true,
                   kErrorDetected},
        PolicyCase{"CommandLowHalfDecides", FailureHandler::Command, Throw(0x0001FF94), true,
                   kOutOfMemory},
        PolicyCase{"CommandOtherFourCharCode", FailureHandler::Command, Throw('asrt'), true,
                   "Unknown error (29300), error msg Not Found"},
        PolicyCase{"CommandAlreadyReported", FailureHandler::Command, Throw(-32500), true, nullptr},
        PolicyCase{"CommandUserCancelled", FailureHandler::Command, Throw<UserCancelled>(), true,
                   kErrorDetected},
        PolicyCase{"CommandStdException", FailureHandler::Command, Throw<StdError>(), true,
                   kErrorDetected},
        PolicyCase{"PurgeMinusOne", FailureHandler::PurgeAllCaches, Throw(-1), true,
                   kTemporaryFile},
        PolicyCase{"PurgeNilPGoesThroughTheTable", FailureHandler::PurgeAllCaches, Throw('nilP'),
                   true, "Unknown error (27728), error msg Not Found"},
        PolicyCase{"PurgeUserCancelled", FailureHandler::PurgeAllCaches, Throw<UserCancelled>(),
                   false, nullptr},
        PolicyCase{"OpenerMinusOne", FailureHandler::ProjectOpener, Throw(-1), true,
                   kErrorDetected},
        PolicyCase{"OpenerToolboxCode", FailureHandler::ProjectOpener, Throw(-39), true, "err -39"},
        PolicyCase{"OpenerUserCancelled", FailureHandler::ProjectOpener, Throw<UserCancelled>(),
                   false, nullptr},
        PolicyCase{"OpenerTooNew", FailureHandler::ProjectOpener, Throw<ProjectFileTooNew>(), false,
                   nullptr}),
    [](const ::testing::TestParamInfo<PolicyCase>& info) { return info.param.name; });

// Words past the 255 characters of a length-prefixed message reach the box whole: the failure's
// sentence first, then every word of its detail (a movie's reader names offsets and sizes).
TEST_F(AlertsTest, ALongFailureIsShownWholeAfterItsSentence) {
  // 300 characters alone exceed what one length byte can count, so any step through a Str255 would
  // lose the tail.
  const std::string detail(300, 'x');
  const std::string tail = " and the last words";
  for (FailureHandler handler : {FailureHandler::Command, FailureHandler::EffectCommand}) {
    mBoxes.boxes.clear();
    try {
      ThrowLException(-1, "movie \"{}\": {}{}", "take.mov", detail.c_str(), tail.c_str());
    } catch (...) {
      EXPECT_TRUE(ReportCaughtException(handler));
    }
    ASSERT_EQ(mBoxes.boxes.size(), 1u);
    const std::string& text = mBoxes.boxes[0].text;
    // rfind with position 0 can match only at the very start, so this is a "begins with" test.
    EXPECT_EQ(text.rfind(kErrorDetected, 0), 0u) << text;
    EXPECT_NE(text.find("movie \"take.mov\": " + detail + tail), std::string::npos)
        << "cut at " << text.size() << " characters";
  }
  mBoxes.boxes.clear();
  // The direct route, with no exception involved: 13 + 300 + 19 = 332 characters must arrive
  // unchanged.
  AlertText(std::string("A sentence.\r\r") + detail + tail);
  ASSERT_EQ(mBoxes.boxes.size(), 1u);
  EXPECT_EQ(mBoxes.boxes[0].text, "A sentence.\r\r" + detail + tail);
}

// With no exception being handled there is nothing to report, so the answer is false and no box
// appears.
TEST_F(AlertsTest, OutsideACatchBlockNothingIsTaken) {
  EXPECT_FALSE(ReportCaughtException(FailureHandler::Command));
  EXPECT_TRUE(mBoxes.boxes.empty());
}

TEST_F(AlertsTest, NestedShowAlertOnceShowsOneBox) {
  // Runs while the first box is up. The inner ShowAlertOnce must return without a box and leave
  // the count at 1, so that the outer call still brings it back to 0.
  mBoxes.whileShown = [this] {
    EXPECT_EQ(GetAlertNestingCount(), 1);
    EXPECT_TRUE(IsMessageBoxBusy());
    ShowAlertOnce(P("second"));
    EXPECT_EQ(GetAlertNestingCount(), 1);
  };
  ShowAlertOnce(P("first"));
  EXPECT_EQ(Texts(), std::vector<std::string>{"first"});
  EXPECT_TRUE(GetAlertShownFlag());
  EXPECT_FALSE(mBoxes.boxes[0].withCancel) << "an error offers nothing to cancel: OK alone";
  EXPECT_TRUE(mBoxes.boxes[0].windowsDisabled);
}

TEST_F(AlertsTest, AlertsWhileABoxIsUpAreDropped) {
  // Both start with values the dropped calls must not return, so the checks below also prove that
  // the nested calls ran and answered.
  SInt16 nestedBox = 0;
  bool nestedAnswer = true;
  mBoxes.whileShown = [&] {
    // A dropped question counts as refused: false here and 2 from ShowMessageBox, the same as
    // Cancel, so a caller that waits for OK does not go ahead unasked.
    nestedAnswer = AskOKCancel(P("question"));
    nestedBox = ShowMessageBox(P("box"), false, false);
    ReportOSErr(-43);
    ShowWarningBox(P("warning"));
    try {
      throw LException(-1);
    } catch (...) {
      ReportCaughtException(FailureHandler::Command);
    }
  };
  ShowMessageBox(P("first"), false, true);
  EXPECT_FALSE(nestedAnswer);
  EXPECT_EQ(nestedBox, 2);
  EXPECT_EQ(Texts(), std::vector<std::string>{"first"});
}

TEST_F(AlertsTest, ShowMessageBoxAnswersOneOnlyForOK) {
  struct Case {
    // The button the recorder reports, and what ShowMessageBox must make of it: 1 stays 1, and
    // anything else, even 0 or 7, becomes 2.
    SInt16 pressed;
    SInt16 result;
  } cases[] = {{1, 1}, {2, 2}, {7, 2}, {0, 2}};
  for (const Case& c : cases) {
    mBoxes.answer = c.pressed;
    EXPECT_EQ(ShowMessageBox(P("m"), true, false), c.result) << c.pressed;
  }
  EXPECT_EQ(mBoxes.beginCount, 0);  // disableWindows not set
  mBoxes.answer = 1;
  EXPECT_TRUE(AskOKCancel(P("ok?")));
  mBoxes.answer = 2;
  EXPECT_FALSE(AskOKCancel(P("ok?")));
  ShowWarningBox(P("warn"));
  // Four calls from the table, two questions and one warning. Index 4 is therefore the first
  // AskOKCancel and index 6 the warning.
  ASSERT_EQ(mBoxes.boxes.size(), 7u);
  EXPECT_TRUE(mBoxes.boxes[4].withCancel && mBoxes.boxes[4].windowsDisabled);
  EXPECT_FALSE(mBoxes.boxes[6].withCancel);
  EXPECT_TRUE(mBoxes.boxes[6].windowsDisabled);
  EXPECT_FALSE(GetAlertShownFlag());  // only ShowAlertOnce and ReportOSErr set it
}

TEST_F(AlertsTest, ABoxThatThrowsRestoresTheGuards) {
  mBoxes.throwFromShow = true;
  // ShowMessageBox lets the exception through to its caller, whereas ShowAlertOnce below swallows
  // it; both must still release their guards.
  EXPECT_THROW(ShowMessageBox(P("m"), true, true), std::runtime_error);
  EXPECT_FALSE(IsMessageBoxBusy());
  EXPECT_EQ(mBoxes.modalDepth, 0);
  EXPECT_NO_THROW(ShowAlertOnce(P("once")));
  EXPECT_EQ(GetAlertNestingCount(), 0);
  mBoxes.throwFromShow = false;
  // A busy flag or nesting count left behind by the two throws would make this alert be dropped,
  // and "again" would be missing from the list.
  ShowAlertOnce(P("again"));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"m", "once", "again"}));
}

// The message, 611 or 612 from the fork, goes in as the first of four parameters and the others
// stay empty. These use a resource alert, so no plain message box is recorded.
TEST_F(AlertsTest, ImageAlertsUseAlert128WithTheirMessage) {
  AlertNeedsDeepImage();
  AlertNeedsMillionsImage();
  ASSERT_EQ(mBoxes.alerts.size(), 2u);
  EXPECT_EQ(mBoxes.alerts[0].id, 128);
  EXPECT_EQ(mBoxes.alerts[0].params, (std::vector<std::string>{"needs deep", "", "", ""}));
  EXPECT_TRUE(mBoxes.alerts[0].windowsDisabled);
  EXPECT_EQ(mBoxes.alerts[1].params[0], "needs millions");
  EXPECT_TRUE(mBoxes.boxes.empty());
}

TEST_F(AlertsTest, ReportOSErrorAlertFallsBackToAMessageBox) {
  Ptr fine = NewPtr(16);
  // A pointer that is not null means the allocation worked, so nothing is shown.
  ReportOSErrorAlert(fine);
  DisposePtr(fine);
  EXPECT_TRUE(mBoxes.alerts.empty());
  EXPECT_TRUE(mBoxes.boxes.empty());

  // The limit of 100 makes the 1000 byte request fail and leaves -108 in MemError, the number both
  // the alert and the fallback box are expected to show.
  SetMemoryFailureLimitForTesting(100);
  Ptr failed = NewPtr(1000);
  ASSERT_EQ(failed, nullptr);
  ASSERT_EQ(MemError(), memFullErr);
  ReportOSErrorAlert(failed);
  // The resource alert is tried first, with the code as its second parameter; since it gives no
  // answer, the message box follows.
  ASSERT_EQ(mBoxes.alerts.size(), 1u);
  EXPECT_EQ(mBoxes.alerts[0].id, 5001);
  EXPECT_EQ(mBoxes.alerts[0].params, (std::vector<std::string>{"", "-108", "", ""}));
  ASSERT_EQ(mBoxes.boxes.size(), 1u);
  EXPECT_EQ(mBoxes.boxes[0].text, "Memory error -108");
  EXPECT_FALSE(mBoxes.boxes[0].withCancel);
  EXPECT_EQ(mBoxes.arrowCursorCount, 1);
  EXPECT_FALSE(GetAlertShownFlag());  // the caller goes on

  // With the alert in the resource file, it alone is shown; a throwing box never escapes.
  mBoxes.resourceAlertAnswer = 1;
  ReportOSErrorAlert(nullptr);
  // Still the one box from before: a nonzero answer from the resource alert means it was shown, so
  // there is no fallback.
  EXPECT_EQ(mBoxes.boxes.size(), 1u);
  mBoxes.resourceAlertAnswer = 0;
  mBoxes.throwFromShow = true;
  EXPECT_NO_THROW(ReportOSErrorAlert(nullptr));
}

}  // namespace
