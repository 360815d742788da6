/*
 * Checks which tags the stream class registry can turn into objects. Free functions fill, search
 * and empty one registry shared by the whole program, so the fixture clears it around each test.
 * The last test follows a tag on into MemoryReader, which needs a registered creator before it can
 * build a new object.
 */
#include <gtest/gtest.h>

#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "tests/base/streams/GoldenData.h"
#include "tests/base/streams/StreamTestClasses.h"

namespace {

class ClassRegistry : public ::testing::Test {
 protected:
  void SetUp() override { ClearStreamClassRegistry(); }
  void TearDown() override { ClearStreamClassRegistry(); }
};

TEST_F(ClassRegistry, AppClassesCoverWhatExistsAndNotTheReadIntoOnlyClasses) {
  RegisterAppClasses();
  EXPECT_NE(FindStreamCreator('frSt'), nullptr);
  EXPECT_EQ(FindStreamCreator('Time'), nullptr);
  EXPECT_EQ(FindStreamCreator('proj'), nullptr);
  EXPECT_EQ(FindStreamCreator('TimR'), nullptr);
}

TEST_F(ClassRegistry, RegisteringATagAgainKeepsOneEntryWithTheLastCreator) {
  RegisterStreamClass('tNst', CreateStreamable<Texts>);
  RegisterStreamClass('tNst', CreateStreamable<Nesting>);
  // A count of one relies on the empty registry from SetUp.
  EXPECT_EQ(CountStreamClasses(), 1u);
  EXPECT_EQ(FindStreamCreator('tNst'), &CreateStreamable<Nesting>);
}

TEST_F(ClassRegistry, TimeAndProjectFramesCannotBeCreatedByTag) {
  RegisterAppClasses();
  for (OSType tag : {OSType('Time'), OSType('proj')}) {
    std::vector<uint8_t> bytes = GoldenBytes("memory-one-object.block");
    // The class tag is at 12: table offset at 0, 'ohbg' at 4, name length at 8.
    PutBE32(bytes, 12, tag);
    MemoryReader reader(HandleWith(bytes), 1);
    EXPECT_EQ(ErrorCodeOf([&] { reader.ReadNewObject(); }), -1) << tag;
  }
  // Registered, the same frame is created (the test's own creatable Time).
  RegisterStreamClass('Time', CreateStreamable<CreatableTime>);
  MemoryReader reader(HandleWith(GoldenBytes("memory-one-object.block")), 1);
  std::unique_ptr<CreatableTime> t = reader.ReadNewObjectOf<CreatableTime>();
  EXPECT_EQ(t->GetValue(), 45000);
}

}  // namespace
