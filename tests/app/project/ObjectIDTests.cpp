/*
 * Checks how object ids are judged valid, written, read back and issued. The first tests work on
 * bare ObjectID values: validity, the stream, text and bytes forms, and the hour value worked out
 * from a UTC time. The fixture tests put a fixed clock behind the Toolbox calls, so the stamp a
 * Project issues can be computed by hand: the seed from bit 17 up, the low 17 bits of the hour
 * value below it, and a serial that counts up. The last ones follow ids into clips, compositions
 * and layers as these join a project, and tie CurrentProject to a project's lifetime.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/project/Project.h"
#include "clip/Clip.h"
#include "comp/CompGraph.h"
#include "comp/CompLayer.h"
#include "comp/CompNodes.h"
#include "comp/NodeGraph.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/Clock.h"

namespace {

// Time stands still unless a test assigns utc, so ids issued one after another share their hour
// and differ in the serial alone.
class FixedClock : public ToolboxClockSource {
 public:
  UInt32 Ticks() override { return 0; }
  UInt32 Milliseconds() override { return 0; }
  UInt32 SecondsSince1904() override { return 0; }
  SInt64 UtcSecondsSince1970() override { return utc; }
  SInt64 utc = 0;
};

class ObjectIDs : public ::testing::Test {
 protected:
  void SetUp() override { SetToolboxClockSource(&clock); }
  // The toolbox holds a plain pointer to the fixture's clock, so it must be taken back before the
  // fixture is destroyed.
  void TearDown() override { SetToolboxClockSource(nullptr); }
  FixedClock clock;
};

TEST(ObjectID, ValidOnlyWithNeitherWordAllOnes) {
  struct Case {
    UInt32 stamp, serial;
    bool valid;
  } cases[] = {{0xFFFFFFFF, 0xFFFFFFFF, false},
               {0xFFFFFFFF, 0, false},
               {0, 0xFFFFFFFF, false},
               {0, 0, true},
               {0xFFFFFFFE, 0xFFFFFFFE, true}};
  // Zero is a proper value for both words, so a zeroed id cannot stand for "no id"; a default-made
  // ObjectID, all ones in both words, does that.
  for (const Case& c : cases) EXPECT_EQ((ObjectID{c.stamp, c.serial}).IsValid(), c.valid);
  EXPECT_FALSE(ObjectID().IsValid());
  EXPECT_EQ(ObjectID(), (ObjectID{0xFFFFFFFF, 0xFFFFFFFF}));
  EXPECT_NE((ObjectID{1, 2}), (ObjectID{2, 1}));
}

TEST(ObjectID, StreamAndTextForms) {
  ObjectID id{0x01020304, 7};
  LHandleStream s;
  id.Write(&s);
  EXPECT_EQ(s.GetLength(), 8);
  EXPECT_EQ(UInt8((*s.GetDataHandle())[0]), 0x01);  // big-endian by default
  s.SetMarker(0);
  ObjectID back;
  back.Read(&s);
  EXPECT_EQ(back, id);
  EXPECT_THROW(id.Write(nullptr), LException);
  std::ostringstream text;
  WriteObjectIDText(text, id);
  // The two words follow each other in decimal with no separator: 0x01020304 is 16909060, and the
  // serial adds the 7.
  EXPECT_EQ(text.str(), "169090607");
}

// The bytes form is fixed (big-endian, stamp first) whatever the machine; only exactly 8 bytes of
// a valid id read back, and a refusal leaves the target as it was.
TEST(ObjectID, BytesFormRoundTripsAndRefusesAnythingElse) {
  for (const ObjectID& id : {ObjectID{0, 0}, ObjectID{0x01020304, 0xA0B0C0D0},
                             ObjectID{0xFFFFFFFE, 0xFFFFFFFE}, ObjectID{0x7F, 0xFFFFFF00}}) {
    const auto bytes = ObjectIDToBytes(id);
    EXPECT_EQ(bytes[0], UInt8(id.stamp >> 24));
    EXPECT_EQ(bytes[7], UInt8(id.serial));
    ObjectID back;
    ASSERT_TRUE(ObjectIDFromBytes(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back, id);
  }
  // The first eight bytes are the valid id {1, 2}, so sizes 7 and 9 are refused for their length
  // alone. The other array has the right length and fails for its all-ones serial.
  const UInt8 nine[9] = {0, 0, 0, 1, 0, 0, 0, 2, 3};
  const UInt8 invalid[8] = {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF};
  struct Case {
    const UInt8* data;
    size_t size;
  } cases[] = {{nullptr, 8}, {nine, 0}, {nine, 7}, {nine, 9}, {invalid, 8}};
  for (const Case& c : cases) {
    ObjectID kept{5, 6};
    EXPECT_FALSE(ObjectIDFromBytes(c.data, c.size, kept)) << c.size;
    EXPECT_EQ(kept, (ObjectID{5, 6}));
  }
}

// The expected value is hour + 24 x (day of the year from 0 + 372 x years since 1900) + 33632. It
// never runs backwards from one year to the next but does jump: from 2023-12-31 23:00 to the
// following midnight it grows by 24 x 8 - 23 = 169, not 1. A time before 1970 must round down, so
// -3600 is hour 23 of the last day of 1969.
TEST(ObjectID, HourValueCountsEveryYearAs372Days) {
  struct Case {
    SInt64 utc;
    UInt32 hours;
  } cases[] = {
      // 1970-01-01 00:00: 24 x 372 x 70 + 33632.
      {0, 24u * 372 * 70 + 33632},
      // 1970-01-01 23:59:59.
      {86399, 24u * 372 * 70 + 33632 + 23},
      // 2000-03-01 05:00, a leap year: day of the year 60.
      {951886800, 5 + 24u * (60 + 372 * 100) + 33632},
      // 2023-12-31 23:00: day 364 of a common year.
      {1704063600, 23 + 24u * (364 + 372 * 123) + 33632},
      // 2024-12-31 12:00: day 365 of a leap year.
      {1735646400, 12 + 24u * (365 + 372 * 124) + 33632},
      // 1969-12-31 23:00, before the epoch.
      {-3600, 23 + 24u * (364 + 372 * 69) + 33632},
  };
  for (const Case& c : cases) EXPECT_EQ(ObjectIDHourValue(c.utc), c.hours) << c.utc;
}

TEST_F(ObjectIDs, IssuedBySeedHourAndCounter) {
  clock.utc = 1704063600;  // 2023-12-31 23:00 UTC
  const UInt32 hours = ObjectIDHourValue(clock.utc);
  Project project;
  project.SyncIDSeed();
  ObjectID a, b;
  project.NewObjectID(&a);
  project.NewObjectID(&b);
  // With a save count of 0 the seed adds nothing, and the stamp is just the low 17 bits of the
  // hour value.
  EXPECT_EQ(a.stamp, hours & 0x1FFFF);
  EXPECT_EQ(b.stamp, a.stamp);
  EXPECT_EQ(a.serial, 0u);
  EXPECT_EQ(b.serial, 1u);

  // Setting the save count changes the seed by itself; no second SyncIDSeed is needed before the 3
  // shows up above bit 17.
  project.SetSaveCount(3);
  ObjectID c;
  project.NewObjectID(&c);
  EXPECT_EQ(c.stamp >> 17, 3u);
  EXPECT_EQ(c.stamp & 0x1FFFF, hours & 0x1FFFF);
  EXPECT_EQ(project.GetSaveCount(), 3);

  // Only 15 bits of the seed fit; the reset seed would put 0x7FFF there.
  project.GetGeneratorForTesting().SetSeed(0xFFFFFFFF);
  ObjectID d;
  project.NewObjectID(&d);
  EXPECT_EQ(d.stamp >> 17, 0x7FFFu);
  // 0x18001 has bits 16, 15 and 0 set; the two upper ones do not fit in 15 bits, which leaves 1.
  project.GetGeneratorForTesting().SetSeed(0x18001);
  project.NewObjectID(&d);
  EXPECT_EQ(d.stamp >> 17, 1u);
}

TEST_F(ObjectIDs, CounterSkipsTheInvalidWord) {
  Project project;
  project.SyncIDSeed();
  // The next serial is the last valid one. After it the counter must pass over 0xFFFFFFFF, which
  // would make the id invalid, and go on from 0.
  project.GetGeneratorForTesting().SetCounterForTesting(0xFFFFFFFE);
  ObjectID ids[3];
  for (ObjectID& id : ids) project.NewObjectID(&id);
  EXPECT_EQ(ids[0].serial, 0xFFFFFFFEu);
  EXPECT_EQ(ids[1].serial, 0u);
  EXPECT_EQ(ids[2].serial, 1u);
  for (const ObjectID& id : ids) EXPECT_TRUE(id.IsValid());
}

// What joins a project takes its id there, each of two open projects from its own seed and
// counter; an id the object already has (read, or given for redo) is kept.
TEST_F(ObjectIDs, WhatJoinsAProjectTakesItsIDFromThatProject) {
  Project first, second;
  first.SetSaveCount(1);
  second.SetSaveCount(2);
  // The save counts 1 and 2 become the seeds, so the top bits of a stamp tell which project issued
  // it.
  auto seedOf = [](const ObjectID& id) { return id.stamp >> 17; };

  auto* clip = new Clip();
  EXPECT_FALSE(clip->GetObjectID().IsValid());
  ASSERT_TRUE(first.AddClip(ClipRef(clip)));
  EXPECT_EQ(seedOf(clip->GetObjectID()), 1u);
  auto* named = new Clip();
  named->SetObjectID({5, 5});
  ASSERT_TRUE(second.AddClip(ClipRef(named)));
  EXPECT_EQ(named->GetObjectID(), (ObjectID{5, 5}));

  auto* composition = new CorvaxCompGraph();
  NodeGraph& graph = composition->GetNodeGraph();
  CompLayer& early = graph.AddLayer(std::make_unique<CompLayer>(nullptr));
  const ObjectID given{6, 6};
  CompLayer& redone = graph.AddLayer(std::make_unique<CompLayer>(nullptr, &given));
  EXPECT_FALSE(composition->GetObjectID().IsValid());
  EXPECT_FALSE(early.GetObjectID().IsValid());
  EXPECT_FALSE(early.GetGeometryNode().GetParameter(0).GetObjectID().IsValid());
  // Joining the project is what gives ids to the graph built beforehand, down to the layer's node
  // parameters; a layer added afterwards gets its own from the same project.
  second.AddComposition(composition);
  CompLayer& late = graph.AddLayer(std::make_unique<CompLayer>(nullptr));
  std::vector<ObjectID> issued = {composition->GetObjectID(),
                                  graph.GetGraphID(),
                                  early.GetObjectID(),
                                  early.GetGeometryNode().GetObjectID(),
                                  early.GetGeometryNode().GetParameter(0).GetObjectID(),
                                  late.GetObjectID(),
                                  late.GetGeometryNode().GetParameter(0).GetObjectID()};
  for (const ObjectID& id : issued) EXPECT_EQ(seedOf(id), 2u);
  EXPECT_EQ(issued[0], issued[1]);
  // The composition and its graph share one id, so one of the two is dropped before the rest are
  // compared pair by pair.
  issued.erase(issued.begin());
  for (size_t i = 0; i < issued.size(); ++i)
    for (size_t j = i + 1; j < issued.size(); ++j) EXPECT_NE(issued[i], issued[j]) << i << j;
  EXPECT_EQ(redone.GetObjectID(), given);
  // A node that is never looked up keeps the invalid id, as stored files have it.
  EXPECT_FALSE(late.GetRotoMatteNode().GetObjectID().IsValid());
}

TEST_F(ObjectIDs, CurrentProjectLivesWithTheProject) {
  EXPECT_EQ(CurrentProject(), nullptr);
  {
    Project project;
    EXPECT_EQ(CurrentProject(), &project);
    EXPECT_EQ(project.GetSaveCount(), 0);
    // Before SyncIDSeed the generator still has its reset seed, although the save count is already
    // 0.
    EXPECT_EQ(project.GetGeneratorForTesting().GetSeed(), 0xFFFFFFFFu);
    EXPECT_TRUE(project.GetName().empty());
  }
  EXPECT_EQ(CurrentProject(), nullptr);
}

}  // namespace
