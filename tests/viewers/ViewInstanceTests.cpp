// A view that includes another view hierarchy by number: the included tree is made inside it and
// stretched to its size; a number that names no hierarchy fails the enclosing tree.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/classlib/HeadlessViewBackend.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LView.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/Resources.h"
#include "tests/platform/toolbox/ResourceForkWriter.h"
#include "viewers/ViewInstance.h"

namespace {

// One record in the view reader's layout.
std::vector<uint8_t> Record(const char* cls, SInt16 depth, PaneIDT id, SInt16 width, SInt16 height,
                            SInt32 extra1 = 0) {
  std::vector<uint8_t> r;
  auto put = [&r](UInt32 v, int n) {
    for (int s = (n - 1) * 8; s >= 0; s -= 8) r.push_back(uint8_t(v >> s));
  };
  for (int i = 0; i < 4; ++i) r.push_back(uint8_t(cls[i]));
  put(UInt32(depth), 2);
  put(id, 4);
  put(1, 2);  // left, top
  put(1, 2);
  put(UInt32(width), 2);
  put(UInt32(height), 2);
  put(3, 4);                              // visible, enabled
  for (int i = 0; i < 5; ++i) put(0, 4);  // value .. user constant
  put(UInt32(extra1), 4);
  put(0, 4);
  r.push_back(0);  // no text
  return r;
}

std::vector<uint8_t> Tree(const std::vector<std::vector<uint8_t>>& records) {
  std::vector<uint8_t> bytes = {0, 1, 0, uint8_t(records.size())};
  for (const auto& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
  return bytes;
}

class ViewInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaultViewBackend(&mBackend);
    URegistrar::RegisterStandardClasses();
    RegisterViewInstanceClass();
    // 5800 holds the placeholder for 5801 (300 x 200 with a pane inside); 5802 one for a
    // hierarchy that is not there.
    const std::vector<uint8_t> fork = BuildFork({
        {'PPob', 5800, Tree({Record("view", 0, 1, 503, 328), Record("VIns", 1, 2, 501, 326, 5801)}),
         ""},
        {'PPob', 5801, Tree({Record("view", 0, 3, 300, 200), Record("pane", 1, 4, 20, 10)}), ""},
        {'PPob', 5802,
         Tree({Record("view", 0, 1, 503, 328), Record("VIns", 1, 2, 501, 326, 31000)}), ""},
    });
    mFile = OpenResFileFromMemory(fork.data(), fork.size());
    ASSERT_NE(mFile, kResFileNotOpened);
  }
  void TearDown() override {
    CloseResFile(mFile);
    SetDefaultViewBackend(nullptr);
  }
  HeadlessViewBackend mBackend;
  SInt16 mFile = kResFileNotOpened;
};

TEST_F(ViewInstanceTest, TheIncludedHierarchyIsMadeInsideAndStretchedToThePlaceholder) {
  std::unique_ptr<LPane> root(UReanimator::ReadObjects(5800, nullptr, nullptr));
  ASSERT_NE(root, nullptr);
  auto* instance = dynamic_cast<ViewInstance*>(root->FindPaneByID(2));
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->GetIncludedID(), 5801);
  LPane* included = root->FindPaneByID(3);
  ASSERT_NE(included, nullptr);
  EXPECT_EQ(included->GetSuperView(), instance);
  EXPECT_EQ(included->GetWidth(), 501);
  EXPECT_EQ(included->GetHeight(), 326);
  EXPECT_NE(root->FindPaneByID(4), nullptr) << "the included tree's own panes come with it";
}

TEST_F(ViewInstanceTest, AHierarchyThatIsNotThereFailsTheEnclosingTree) {
  try {
    delete UReanimator::ReadObjects(5802, nullptr, nullptr);
    ADD_FAILURE() << "made";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kNilPointerError);
  }
}

}  // namespace
