/*
 * Checks that a command table sends each number to the family that registered it, and that a
 * refused registration throws an exception naming the cause and leaves no entry behind. The
 * application handlers come from a recorder that appends one line to a log for each call, so
 * comparing the log shows both which functions ran and in what order. Refused registrations are
 * closures run one after another on the same table, with the lookups repeated after each. The
 * canvas route gets the same checks, with handlers that return a bool and log nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands/CommandTable.h"
#include "platform/classlib/LException.h"

namespace {

// Each family's calls, so a test sees which family answered and with what.
struct Calls {
  std::vector<std::string> log;
  // The returned function captures this, so the recorder has to outlive the table holding it; the
  // tests declare calls before table for that order of destruction.
  CommandTable::Handler Obey(const std::string& family) {
    return [this, family](CommandT command, void* ioParam) {
      log.push_back(family + " obey " + std::to_string(command) + (ioParam ? " with" : ""));
    };
  }
  // A mark of 0 stands for no mark: usesMark then becomes false.
  CommandTable::StatusFinder Status(const std::string& family, bool enabled, UInt16 mark) {
    return [this, family, enabled, mark](CommandT command, CommandStatus& status) {
      log.push_back(family + " status " + std::to_string(command));
      status.enabled = enabled;
      status.usesMark = mark != 0;
      status.mark = mark;
    };
  }
};

// An accepted registration yields a text that equals none of the expected words, so the comparison
// fails; an exception of another type passes through and fails the test.
std::string ThrownWords(const std::function<void()>& f) {
  try {
    f();
  } catch (const LException& e) {
    return e.what();
  }
  return "nothing thrown";
}

TEST(CommandTableTest, EachCommandReachesItsOwnFamilyAndOthersAreLeftToTheCaller) {
  Calls calls;
  CommandTable table;
  table.Register("tracking", {8340, 8341}, calls.Obey("tracking"),
                 calls.Status("tracking", true, 18));
  table.Register("clips", {100}, calls.Obey("clips"), calls.Status("clips", false, 0));
  int param = 0;
  EXPECT_TRUE(table.Obey(8341, &param));
  EXPECT_TRUE(table.Obey(100, nullptr));
  EXPECT_FALSE(table.Obey(8342, nullptr));
  // Compared before the status lookups below, which append lines of their own to the same log.
  EXPECT_EQ(calls.log, (std::vector<std::string>{"tracking obey 8341 with", "clips obey 100"}));

  const struct {
    CommandT command;
    bool found, enabled, usesMark;
    UInt16 mark;
    const char* family;
  } cases[] = {
      {8340, true, true, true, 18, "tracking"},
      {100, true, false, false, 0, "clips"},
      // Unknown: the status stays as the caller set it.
      {101, false, true, true, 7, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // These start values differ from what either family writes: tracking sets mark 18, clips
    // clears all three fields. A mark still at 7 therefore proves that no status function ran.
    CommandStatus status{true, true, 7, nullptr};
    EXPECT_EQ(table.FindStatus(c.command, status), c.found);
    EXPECT_EQ(bool(status.enabled), c.enabled);
    EXPECT_EQ(bool(status.usesMark), c.usesMark);
    EXPECT_EQ(status.mark, c.mark);
    EXPECT_EQ(table.FamilyOf(c.command), c.family);
    EXPECT_EQ(table.Contains(c.command), c.found);
  }
}

TEST(CommandTableTest, ARefusedFamilySaysWhyAndRegistersNoneOfItsCommands) {
  Calls calls;
  CommandTable table;
  table.Register("tracking", {8340, 8341}, calls.Obey("tracking"),
                 calls.Status("tracking", true, 0));
  const struct {
    const char* name;
    std::function<void()> registration;
    const char* words;
  } cases[] = {
      {"a taken number",
       [&] {
         // The free number 8360 comes before the taken 8341, so a table that inserted while still
         // checking would leave 8360 behind.
         table.Register("layers", {8360, 8341}, calls.Obey("layers"),
                        calls.Status("layers", true, 0));
       },
       "command table: command 8341 of family layers already registered by tracking"},
      {"a number listed twice",
       [&] {
         table.Register("layers", {8361, 8362, 8361}, calls.Obey("layers"),
                        calls.Status("layers", true, 0));
       },
       "command table: command 8361 listed twice by family layers"},
      {"no handler",
       [&] { table.Register("layers", {8363}, nullptr, calls.Status("layers", true, 0)); },
       "command table: family layers registered without a handler"},
      {"no status", [&] { table.Register("layers", {8363}, calls.Obey("layers"), nullptr); },
       "command table: family layers registered without a status function"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ThrownWords(c.registration), c.words);
    // All four new numbers are looked up after each case, whichever it tried; 8341 is left out
    // because tracking still owns it.
    for (CommandT command : {8360, 8361, 8362, 8363})
      EXPECT_FALSE(table.Contains(command)) << command;
  }
  // The family that was there keeps its commands.
  EXPECT_EQ(table.FamilyOf(8341), "tracking");
  EXPECT_TRUE(table.Obey(8341, nullptr));
  // A single line shows that the refused registrations called no handler and that 8341 still leads
  // to tracking's.
  EXPECT_EQ(calls.log, (std::vector<std::string>{"tracking obey 8341"}));
}

// The canvas commands are a route of their own: a number may be an application command and a
// canvas command at once, and within the route a taken number is refused as above.
TEST(CommandTableTest, TheCanvasCommandsRefuseTakenNumbersAmongThemselvesOnly) {
  Calls calls;
  CommandTable table;
  // Neither function is called here, so no film image is needed; they only have to be non-null.
  const auto obey = [](FilmClass&, CommandT) { return true; };
  const auto status = [](FilmClass&, CommandT, CommandStatus&) { return true; };
  table.Register("clips", {2401}, calls.Obey("clips"), calls.Status("clips", true, 0));
  table.RegisterCanvas("film image", {2401, 2402}, obey, status);
  EXPECT_EQ(table.FamilyOf(2401), "clips");
  EXPECT_EQ(table.CanvasFamilyOf(2401), "film image");
  // 2402 exists on the canvas route alone, so finding it here would mean the two routes share
  // their entries.
  EXPECT_FALSE(table.Contains(2402));
  EXPECT_TRUE(table.ContainsCanvas(2402));
  const struct {
    const char* name;
    std::function<void()> registration;
    const char* words;
  } cases[] = {
      {"a taken number",
       [&] {
         table.RegisterCanvas("masks", {2403, 2402}, obey, status);
       },
       "command table: command 2402 of family masks already registered by film image"},
      {"a number listed twice",
       [&] {
         table.RegisterCanvas("masks", {2403, 2403}, obey, status);
       },
       "command table: command 2403 listed twice by family masks"},
      {"no handler", [&] { table.RegisterCanvas("masks", {2403}, nullptr, status); },
       "command table: family masks registered without a handler"},
      {"no status", [&] { table.RegisterCanvas("masks", {2403}, obey, nullptr); },
       "command table: family masks registered without a status function"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ThrownWords(c.registration), c.words);
    // 2403 is in each refused list, and a leftover from one case would also change the words of
    // the next.
    EXPECT_FALSE(table.ContainsCanvas(2403));
  }
  EXPECT_EQ(table.CanvasFamilyOf(2402), "film image");
  EXPECT_TRUE(calls.log.empty());
}

}  // namespace
