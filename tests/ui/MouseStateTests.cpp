// Telling a click from the start of a drag.
#include <gtest/gtest.h>

#include "tests/ui/UITestSupport.h"
#include "ui/MouseState.h"

namespace {

using uitest::ScriptedMouse;

TEST(MouseState, MovedWhileDown) {
  const struct {
    std::vector<ScriptedMouse::Sample> samples;
    bool down, moved;
  } cases[] = {
      {{}, false, false},                                // button already up
      {{{5, 5, 0}, {5, 5, 0}, {5, 6, 0}}, true, true},   // a vertical move counts
      {{{5, 5, 0}, {5, 5, 0}, {5, 5, 0}}, true, false},  // released where it was pressed
      {{{5, 5, 0}, {9, 5, 0}}, true, true},
  };
  for (const auto& c : cases) {
    ScriptedMouse mouse(c.samples);
    EXPECT_EQ(IsMouseButtonDown(), c.down) << c.samples.size();
    EXPECT_EQ(MouseMovedWhileDown(), c.moved) << c.samples.size();
  }
}

}  // namespace
