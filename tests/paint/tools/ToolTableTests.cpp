/*
 * Checks that the tool table lists each id once, that lookups by id answer the expected mode mask
 * and the two yes-or-no properties, and that an unlisted id is refused.
 */
#include "paint/tools/ToolTable.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(ToolTable, HoldsEachToolOnceWithItsGestures) {
  std::set<ToolId> ids;
  // The insert reports false for an id already in the set, so a duplicate fails with its name.
  for (const ToolInfo& info : kToolTable) EXPECT_TRUE(ids.insert(info.id).second) << info.name;
  EXPECT_EQ(ids.size(), 26u);
  struct Case {
    ToolId id;
    SInt32 mask;
    bool pixels, composition;
  } cases[] = {
      {kToolBrush, 15, true, true},         {kToolBucket, 2, true, true},
      {kToolAnchoredLine, 10, false, true}, {kToolUndoBrush, 10, false, true},
      {kToolRestoreFilm, 15, true, true},   {kToolSelectionRect, 2, false, false},
      {kToolLasso, 2, false, false},        {kToolCurve, 0, false, false},
      {kToolMagicWand, 2, false, false},    {kToolMotionTrack, 0, false, false},
      {kToolViewerRect, 0, false, false},   {kToolGradient, 2, true, true},
      {kToolArrow, 0, false, true},
  };
  for (const Case& c : cases) {
    const ToolInfo* info = FindToolInfo(c.id);
    ASSERT_NE(info, nullptr) << c.id;
    EXPECT_EQ(info->modeMask, c.mask) << c.id;
    EXPECT_EQ(IsPixelTool(c.id), c.pixels) << c.id;
    EXPECT_EQ(WorksInComposition(c.id), c.composition) << c.id;
  }
  // An id without an entry gives a null pointer, and both property checks must answer false for
  // it.
  EXPECT_EQ(FindToolInfo(29), nullptr);
  EXPECT_FALSE(IsPixelTool(29));
  EXPECT_FALSE(WorksInComposition(29));
}

}  // namespace
