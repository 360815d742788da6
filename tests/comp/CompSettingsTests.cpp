// A composition's own settings: through its stream (kept when they are its own, refused with
// words when damaged), through the settings record, and the layer clip change as one step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "base/streams/StreamClassRegistry.h"
#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "comp/CompSettings.h"
#include "comp/LayerStream.h"
#include "platform/toolbox/MacMemory.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/comp/ThreeLayerRecipe.h"

using namespace comptest;

namespace {

// Gives the bytes an object writes to a stream, so that tests can compare two objects by their
// written form, or damage the bytes before reading them back.
template <class T>
std::vector<UInt8> Written(const T& object) {
  MemoryWriter writer(NewHandle(0), 1);
  writer.WriteObject(object);
  // Detaching hands the data to this function, which must copy the bytes out before it disposes of
  // the handle.
  Handle h = writer.DetachDataHandle();
  std::vector<UInt8> bytes(reinterpret_cast<UInt8*>(*h),
                           reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
  DisposeHandle(h);
  return bytes;
}

// The reverse of Written: fills an object that already exists from such bytes, and lets the
// reader's exceptions through to the caller.
template <class T>
void Read(T& object, const std::vector<UInt8>& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  MemoryReader reader(h, 1);
  reader.ReadObject(object);
}

// A composition whose every setting differs from a new one's.
void GiveOwnSettings(CorvaxCompGraph& comp) {
  comp.SetName("Shot 4");
  // A Rect runs top, left, bottom, right, so this is 720 wide and 486 high.
  comp.SetBounds({0, 0, 486, 720});
  // A frame lasts 1001 units of 1/30000 second, about 29.97 frames a second.
  comp.SetTimeBase(1001, 30000);
  comp.SetDuration(90);
  comp.SetPixelAspect(0.9);
  comp.SetFieldRendering(3);
  comp.SetMotionBlurMode(1);
  comp.SetMotionBlurQuality(0.75);
  // Set after the time base, because a change of base rescales the shutter. The values count in
  // the base's units: -500 is just under half of a 1001-unit frame.
  comp.SetShutter(-500, 250);
  comp.GetNodeGraph().SetBackgroundColor(RGBColor{100, 200, 300});
  comp.GetNodeGraph().SetBackgroundFlag(true);
}

// The counterpart of GiveOwnSettings; a value changed in one must be changed in the other. The
// doubles set directly are compared exactly, so a stream or record that rounded them would fail.
void ExpectOwnSettings(const CorvaxCompGraph& comp) {
  EXPECT_EQ(comp.GetName(), "Shot 4");
  EXPECT_EQ(comp.GetBounds().right, 720);
  EXPECT_EQ(comp.GetBounds().bottom, 486);
  SInt64 d = 0, s = 0;
  comp.GetTimeBase(&d, &s);
  EXPECT_EQ(d, 1001);
  EXPECT_EQ(s, 30000);
  EXPECT_DOUBLE_EQ(comp.GetFrameRate(), 30000.0 / 1001.0);
  EXPECT_EQ(comp.GetDuration(), 90);
  EXPECT_EQ(comp.GetPixelAspect(), 0.9);
  EXPECT_EQ(comp.GetFieldRendering(), 3);
  EXPECT_EQ(comp.GetMotionBlurMode(), 1);
  EXPECT_EQ(comp.GetMotionBlurQuality(), 0.75);
  EXPECT_EQ(comp.GetShutterOffset(), -500);
  EXPECT_EQ(comp.GetShutterDuration(), 250);
  EXPECT_EQ(comp.GetNodeGraph().GetBackgroundColor().blue, 300);
  EXPECT_TRUE(comp.GetNodeGraph().IsBackgroundTransparent());
}

struct CompSettingsTest : ::testing::Test {
  CountingIDs ids;
};

TEST_F(CompSettingsTest, OwnSettingsRoundTripThroughTheStreamAndDefaultsKeepTheOldForm) {
  CorvaxCompGraph comp;
  GiveOwnSettings(comp);
  const std::vector<UInt8> bytes = Written(comp);
  CorvaxCompGraph copy;
  Read(copy, bytes);
  ExpectOwnSettings(copy);
  // Writing the copy again also catches a difference in anything written that the getters above do
  // not cover.
  EXPECT_EQ(Written(copy), bytes);

  // A composition of the defaults, at any rate the old form can hold, is written as before.
  struct Row {
    double rate;
    bool own;
  };
  const Row rows[] = {
      {30.0, false}, {24.0, false}, {29.97, false}, {12.5, false}, {30000.0 / 1001.0, false}};
  for (const Row& row : rows) {
    CorvaxCompGraph plain;
    plain.SetFrameRate(row.rate);
    const std::vector<UInt8> b = Written(plain);
    // The version opens the body: after the tag, the body's size and the two frame marks.
    const std::string tag = "CxCG";
    // If the tag is missing, the search gives the end of the data and the size check below stops
    // the test before any byte is read out of range.
    const size_t at = size_t(std::search(b.begin(), b.end(), tag.begin(), tag.end()) - b.begin());
    ASSERT_LE(at + 20, b.size());
    UInt32 version = 0;
    // The version is put together with its high byte first: 0, 0, 0, 1 gives 1.
    for (size_t i = at + 16; i < at + 20; ++i) version = (version << 8) | b[i];
    EXPECT_EQ(version, row.own ? 3u : 1u) << row.rate;
    CorvaxCompGraph back;
    Read(back, b);
    EXPECT_EQ(back.GetFrameRate(), row.rate) << row.rate;
  }
}

// The setters used in the rows take the bad values without complaint; the refusal comes once the
// composition goes through the stream. Each row starts from good settings and spoils one call's
// worth, so the words in the exception can only be about that one.
TEST_F(CompSettingsTest, DamagedSettingsAreRefusedNamingTheFieldAndValue) {
  struct Row {
    void (*damage)(CorvaxCompGraph&);
    const char* words;
  };
  const Row rows[] = {
      {[](CorvaxCompGraph& c) { c.SetPixelAspect(0); }, "pixel aspect 0, a finite number above 0"},
      {[](CorvaxCompGraph& c) { c.SetFieldRendering(7); }, "field rendering 7, 1 to 3 allowed"},
      {[](CorvaxCompGraph& c) { c.SetMotionBlurMode(-1); }, "motion blur mode -1, 0 or 1"},
      {[](CorvaxCompGraph& c) { c.SetMotionBlurQuality(2); }, "motion blur quality 2, 0 to 1"},
      {[](CorvaxCompGraph& c) { c.SetShutter(5, 10); }, "shutter offset 5 and duration 10"},
  };
  for (const Row& row : rows) {
    CorvaxCompGraph comp;
    GiveOwnSettings(comp);
    row.damage(comp);
    CorvaxCompGraph copy;
    try {
      Read(copy, Written(comp));
      // Reached only when nothing was thrown, so a damaged value that gets through fails the test
      // under its row's words.
      ADD_FAILURE() << row.words;
    } catch (const LException& e) {
      EXPECT_NE(std::string(e.what()).find(row.words), std::string::npos) << e.what();
    }
  }
  CorvaxCompGraph comp;
  // Unlike the setters above, these two refuse a zero at once, and the refused duration leaves the
  // default of 30 frames in place.
  EXPECT_THROW(comp.SetDuration(0), LException);
  EXPECT_THROW(comp.SetTimeBase(0, 30000), LException);
  EXPECT_EQ(comp.GetDuration(), 30);
}

TEST_F(CompSettingsTest, TheRecordTakesEverySettingAndGivesItToAnotherComposition) {
  CorvaxCompGraph comp;
  GiveOwnSettings(comp);
  CompSettings record;
  EXPECT_FALSE(record.mCopied);
  record.CopyFrom(comp);
  EXPECT_TRUE(record.mCopied);
  EXPECT_EQ(record.DurationFrames(), 90);
  // The span's end is its last unit, not the one after it: 90 frames of 1001 units are 90090, so
  // the end is 90089.
  EXPECT_EQ(record.mSpan.GetEnd().GetValue(), 90 * 1001 - 1);

  CompSettings streamed;
  // The record has a stream form of its own. What is applied below is the copy read back, so the
  // settings pass from composition to record to bytes to record to another composition.
  Read(streamed, Written(record));
  EXPECT_TRUE(streamed == record);
  CorvaxCompGraph other;
  streamed.ApplyTo(other);
  ExpectOwnSettings(other);

  // A time base changed later keeps the shutter's share of a frame.
  other.SetTimeBase(2002, 60000);
  // The frame is now 2002 units long instead of 1001, so both shutter values double: 500 of 1001
  // is the same share as 1000 of 2002.
  EXPECT_EQ(other.GetShutterOffset(), -1000);
  EXPECT_EQ(other.GetShutterDuration(), 500);
}

// Knows a single graph and finds it only by its own ID; any other ID, or a finder not yet given
// its graph, yields null. The graph is borrowed, not owned.
struct OneGraph : NodeGraphFinder {
  NodeGraph* FindGraph(const ObjectID& id) override {
    return graph && graph->GetGraphID() == id ? graph : nullptr;
  }
  NodeGraph* graph = nullptr;
};

TEST_F(CompSettingsTest, ReplacingTheClipOfLayersIsOneStepThatUndoesEachLayersOwn) {
  CorvaxCompGraph comp;
  // The layers added below take their IDs from this source, and the action names its layers by
  // those IDs.
  comp.TakeIDSource(&ids);
  OneGraph finder;
  finder.graph = &comp.GetNodeGraph();
  comp.GetNodeGraph().SetGraphFinder(&finder);
  PatternClip a{{1, 1}, 8, 8, Gradient}, b{{1, 2}, 8, 8, Stripes}, c{{1, 3}, 8, 8, Ramp};
  NodeGraph& graph = comp.GetNodeGraph();
  const ObjectID first = graph.AddLayer(std::make_unique<CompLayer>(&a)).GetObjectID();
  const ObjectID second = graph.AddLayer(std::make_unique<CompLayer>(&b)).GetObjectID();
  // Only the first layer gets a name, so undo has to bring back both a given name and an empty
  // one.
  graph.FindLayerByID(first)->SetName("Sky");
  c.name = "plate.mov";
  LayerInputClipChangeAction action(&graph, {first, second}, &c);
  std::string description;
  action.GetDescription(description);
  EXPECT_EQ(description, "Replace Layers");
  // Building the action changes no layer; the first Redo is what carries out the replacement.
  action.Redo();
  EXPECT_EQ(graph.FindLayerByID(first)->GetInputNode().GetClip(), &c);
  EXPECT_EQ(graph.FindLayerByID(second)->GetInputNode().GetClip(), &c);
  // Each layer takes the new clip's name, and undo gives each its own back.
  EXPECT_EQ(graph.FindLayerByID(first)->GetName(), "plate.mov");
  EXPECT_EQ(graph.FindLayerByID(second)->GetName(), "plate.mov");
  action.Undo();
  EXPECT_EQ(graph.FindLayerByID(first)->GetInputNode().GetClip(), &a);
  EXPECT_EQ(graph.FindLayerByID(second)->GetInputNode().GetClip(), &b);
  EXPECT_EQ(graph.FindLayerByID(first)->GetName(), "Sky");
  EXPECT_EQ(graph.FindLayerByID(second)->GetName(), "");
  // A null clip is refused when the action is built, before there is a step to redo.
  EXPECT_THROW(LayerInputClipChangeAction(&graph, {first}, nullptr), LException);
}

TEST_F(CompSettingsTest, TheSettingsStepKeepsBeforeAndAfterAndUndoRedoSayTheChange) {
  CorvaxCompGraph comp;
  OneGraph finder;
  finder.graph = &comp.GetNodeGraph();
  comp.GetNodeGraph().SetGraphFinder(&finder);
  struct Notices : LListener {
    // The comparison adds 1 for the settings message and 0 for any other, so other broadcasts do
    // not disturb the count.
    void ListenToMessage(MessageT m, void*) override { count += m == msg_CompSettingsChanged; }
    int count = 0;
  } notices;
  comp.AddListener(&notices);
  // Must be built before the settings change, since it keeps the state to go back to at this
  // point; built after GiveOwnSettings, its Undo would have nothing to restore.
  ChangeCompSettingsAction action(&comp.GetNodeGraph());
  GiveOwnSettings(comp);
  action.Redo();  // posted: keeps what the dialog set, changes nothing
  ExpectOwnSettings(comp);
  EXPECT_EQ(notices.count, 0);
  action.Undo();
  // Undo brings back a new composition's values: 30 frames, 320 wide, 30 frames a second, no name.
  EXPECT_EQ(comp.GetDuration(), 30);
  EXPECT_EQ(comp.GetBounds().right, 320);
  EXPECT_EQ(comp.GetFrameRate(), 30.0);
  EXPECT_FALSE(comp.GetNodeGraph().IsBackgroundTransparent());
  EXPECT_EQ(comp.GetName(), "");
  action.Redo();
  ExpectOwnSettings(comp);
  // One notice from Undo and one from the second Redo; the first Redo sent none.
  EXPECT_EQ(notices.count, 2);
  // A bare graph with no composition around it has no settings to keep, so the action refuses it.
  IdGraph loose{ids};
  EXPECT_THROW(ChangeCompSettingsAction{&loose}, LException);
}

}  // namespace

// The timeline strip's render switches go with the composition (version 4) only when they differ
// from a new composition's; a switch byte that is neither 0 nor 1 is refused by its number.
TEST_F(CompSettingsTest, RenderSwitchesRoundTripAndADamagedOneIsRefused) {
  CorvaxCompGraph comp;
  comp.TakeIDSource(&ids);
  // Written before any switch is touched, as the measure for the size check: switches that differ
  // from the defaults must make the stream longer.
  const std::vector<UInt8> plain = Written(comp);
  const bool set[NodeGraph::kRenderSwitchCount] = {true, false, true, false, true, true};
  for (int i = 0; i < NodeGraph::kRenderSwitchCount; ++i)
    comp.GetNodeGraph().SetRenderSwitch(NodeGraph::RenderSwitch(i), set[i]);
  std::vector<UInt8> bytes = Written(comp);
  EXPECT_GT(bytes.size(), plain.size());
  // Also a seed of the object stream's fuzz target, its only composition with render switches.
  const std::string seed =
      std::string(VISTREL_COMP_DATA) + "/composition-with-render-switches.block";
  std::ifstream in(seed, std::ios::binary);
  // The file must match byte for byte, so a change to how this composition is written fails here
  // until the file is renewed. A file that cannot be opened reads as empty and fails too.
  EXPECT_EQ(bytes, std::vector<UInt8>((std::istreambuf_iterator<char>(in)), {})) << seed;
  CorvaxCompGraph copy;
  Read(copy, bytes);
  for (int i = 0; i < NodeGraph::kRenderSwitchCount; ++i)
    EXPECT_EQ(copy.GetNodeGraph().GetRenderSwitch(NodeGraph::RenderSwitch(i)), set[i]) << i;
  EXPECT_EQ(Written(copy), bytes);

  // The six switch bytes come before the layer list: the second one damaged.
  const std::vector<UInt8> pattern = {1, 0, 1, 0, 1, 1};
  const std::string tag = "LyrL";
  const auto layers = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
  // Takes the last match before the layer list, since the same six bytes could also turn up
  // earlier. With no match find_end returns layers, which the assertion below catches.
  const auto at = std::find_end(bytes.begin(), layers, pattern.begin(), pattern.end());
  ASSERT_NE(at, layers) << "no switch bytes before the layer list";
  // Index 1 is the second switch, which the message counts from one as render switch 2.
  at[1] = 7;
  CorvaxCompGraph damaged;
  try {
    Read(damaged, bytes);
    ADD_FAILURE() << "a switch byte of 7 was read";
  } catch (const LException& e) {
    EXPECT_NE(std::string(e.what()).find("render switch 2 value 7, 0 or 1 allowed"),
              std::string::npos)
        << e.what();
  }
}
