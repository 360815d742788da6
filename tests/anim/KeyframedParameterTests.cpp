#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "anim/KeyframedParameter.h"
#include "anim/ParameterState.h"
#include "anim/PointConversions.h"
#include "base/streams/StreamContext.h"
#include "platform/classlib/LException.h"
#include "tests/anim/ParameterTestSupport.h"

namespace {

using animtest::Frames;
using animtest::MessageLog;
using animtest::RoundTrip;
using animtest::Seconds;

constexpr SInt64 kMinTime = std::numeric_limits<SInt64>::min();
constexpr SInt64 kMaxTime = std::numeric_limits<SInt64>::max();

std::string What(const std::function<void()>& f) {
  try {
    f();
  } catch (const LException& e) {
    return std::to_string(e.GetErrorCode()) + " " + e.what();
  }
  return "no error";
}

TEST(FrameTime, TimeToFrame) {
  Time base(0, 1000, 30000);
  struct {
    Time t;
    SInt32 frame;
  } cases[] = {
      {Time(0, base), 1},
      {Time(999, base), 1},
      {Time(1000, base), 2},
      {Time(15, 1, 15), 31},  // another base converts by time scale only
      {Time(kMinTime, base), std::numeric_limits<SInt32>::min()},
      {Time(kMaxTime, base), std::numeric_limits<SInt32>::max()},
      {Time(kMaxTime, 1, 15), std::numeric_limits<SInt32>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeToFrame(c.t, base), c.frame) << c.t.GetValue();
  EXPECT_EQ(FrameToTime(31, base).GetValue(), 30000);
  EXPECT_TRUE(FrameToTime(31, base).HasSameBase(base));
  EXPECT_EQ(Time(7, base).DivideRounded(Time(2, base)).GetValue(), 4);
  EXPECT_EQ(Time(-7, base).DivideRounded(Time(2, base)).GetValue(), -3);
}

class KeyedTest : public animtest::ParameterTest {
 protected:
  std::unique_ptr<KeyframedParameter> LongParameter(SInt32 minimum = -1000000,
                                                    SInt32 maximum = 1000000) {
    return MakeParameter(new IntegerSliderUIAttributes("n", minimum, maximum, 0),
                         LongParameterValue(0));
  }
  static SInt32 LongAt(KeyframedParameter& p, const Time& t) {
    return static_cast<const LongParameterValue&>(p.GetValueAt(t)).GetValue();
  }
  // Keys of Long values at the given frames (value = frame).
  std::unique_ptr<KeyframedParameter> WithKeys(std::initializer_list<SInt64> frames) {
    auto p = LongParameter();
    p->SetKeyframingEnabled(true);
    for (SInt64 f : frames) p->SetValue(LongParameterValue(SInt32(f)), Frames(f));
    return p;
  }
  static std::vector<SInt64> KeyFrames(const KeyframedParameter& p) {
    std::vector<SInt64> frames;
    for (const Keyframe* k : p.GetKeyframes()) frames.push_back(k->GetTime().GetValue() / 1000);
    return frames;
  }
};

TEST_F(KeyedTest, LinearLongKeys) {
  auto p = LongParameter();
  p->SetKeyframingEnabled(true);
  p->SetValue(LongParameterValue(10), Seconds(1));
  p->SetValue(LongParameterValue(30), Seconds(3));
  struct {
    double seconds;
    SInt32 value;
  } cases[] = {{0, 10}, {1, 10}, {2, 20}, {2.5, 25}, {3, 30}, {4, 30}};
  for (const auto& c : cases) EXPECT_EQ(LongAt(*p, Seconds(c.seconds)), c.value) << c.seconds;
  // On a key, the key's own value object.
  EXPECT_EQ(&p->GetValueAt(Seconds(3)), &p->GetKeyframes()[1]->GetValue());
  EXPECT_EQ(p->GetKeyframes()[0]->GetKind(), kLinearKeyframe);
  // Time modes 3 and 4 map times within the keys to themselves.
  p->SetTimeMode(4);
  EXPECT_EQ(LongAt(*p, Seconds(2)), 20);
  // Keys off: the static value, keys kept.
  p->SetKeyframingEnabled(false);
  EXPECT_EQ(LongAt(*p, Seconds(2)), 0);
  p->SetValue(LongParameterValue(5), Seconds(2));
  EXPECT_EQ(p->GetKeyframeCount(), 2);
  p->SetKeyframingEnabled(true);
  EXPECT_EQ(LongAt(*p, Seconds(2)), 20);
}

// Two linear keys, value = frame at frames 10 and 20: 1 and 2 hold the end keys, 3 repeats the
// span, 4 repeats it forth and back, on both sides of the keys.
TEST_F(KeyedTest, ExtrapolationOutsideTheKeys) {
  auto p = WithKeys({10, 20});
  struct {
    SInt64 frame;
    SInt32 hold, cycle, reverse;
  } cases[] = {
      {15, 15, 15, 15},  // inside: every mode the same
      {20, 20, 20, 20}, {23, 20, 13, 17}, {29, 20, 19, 11}, {30, 20, 10, 10}, {33, 20, 13, 13},
      {47, 20, 17, 13}, {7, 10, 17, 13},  {0, 10, 10, 20},  {-3, 10, 17, 17}, {-16, 10, 14, 16},
  };
  for (SInt32 mode = 1; mode <= 4; ++mode) {
    p->SetExtrapolation(mode);
    EXPECT_EQ(p->GetExtrapolation(), mode);
    for (const auto& c : cases) {
      SInt32 want = mode <= 2 ? c.hold : mode == 3 ? c.cycle : c.reverse;
      EXPECT_EQ(LongAt(*p, Frames(c.frame)), want) << "mode " << mode << " frame " << c.frame;
    }
  }
  // A time in another base folds in that base: frame 23 at 30 units a second.
  p->SetExtrapolation(KeyframedParameter::kExtrapolateCycle);
  EXPECT_EQ(LongAt(*p, Time(23, 1, 30)), 13);
  // The open ends of time fold like any other time.
  const Time base = Frames(0);
  EXPECT_EQ(LongAt(*p, Time(kMaxTime, base)), LongAt(*p, Time(15807, base)));
  EXPECT_EQ(LongAt(*p, Time(kMinTime, base)), LongAt(*p, Time(14192, base)));
  p->SetExtrapolation(KeyframedParameter::kExtrapolateReverseCycle);
  EXPECT_EQ(LongAt(*p, Time(kMaxTime, base)), LongAt(*p, Time(15807, base)));
  EXPECT_EQ(LongAt(*p, Time(kMinTime, base)), LongAt(*p, Time(15808, base)));
  // One key, or keys at one time: nothing to repeat.
  auto one = WithKeys({10});
  one->SetExtrapolation(KeyframedParameter::kExtrapolateReverseCycle);
  EXPECT_EQ(LongAt(*one, Frames(25)), 10);
  EXPECT_EQ(LongAt(*one, Frames(-5)), 10);
}

// Setting a mode announces all times and records one undo step; a repeated span carries a
// key's change to all times too.
TEST_F(KeyedTest, ExtrapolationMessagesAndUndo) {
  auto p = WithKeys({10, 20});
  MessageLog log;
  p->AddListener(&log);
  EXPECT_NE(What([&] { p->SetExtrapolation(5); }).find("-1 parameter: extrapolation 5, 1 to 4"),
            std::string::npos);
  EXPECT_EQ(What([&] { p->SetExtrapolation(0); }).substr(0, 2), "-1");
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(p->GetExtrapolation(), 1);

  p->BeginStateChange();
  p->SetExtrapolation(KeyframedParameter::kExtrapolateCycle);
  p->SetExtrapolation(KeyframedParameter::kExtrapolateCycle);  // unchanged: nothing
  std::unique_ptr<ParameterState> record = p->EndStateChange();
  EXPECT_EQ(record->GetSubStateCount(), 1);
  ASSERT_EQ(log.Messages(), (std::vector<MessageT>{msg_TimeModeChanged}));
  EXPECT_EQ(log.entries[0].start, kMinTime);
  EXPECT_EQ(log.entries[0].end, kMaxTime);

  log.entries.clear();
  p->SetValue(LongParameterValue(12), Frames(20));
  p->SelectKeyframe(p->GetKeyframes()[0]);
  ASSERT_EQ(log.Messages(),
            (std::vector<MessageT>{msg_KeyframeChanged, msg_KeyframeSelectionChanged}));
  EXPECT_EQ(log.entries[0].start, kMinTime);
  EXPECT_EQ(log.entries[0].end, kMaxTime);
  EXPECT_EQ(log.entries[1].start, 10000);  // selection changes no value

  record->Undo();
  EXPECT_EQ(p->GetExtrapolation(), 1);
  EXPECT_EQ(LongAt(*p, Frames(23)), 12);
  record->Redo();
  EXPECT_EQ(p->GetExtrapolation(), 3);
  EXPECT_EQ(LongAt(*p, Frames(25)), 11);
}

TEST_F(KeyedTest, InterpolatedValuesAreClampedKeysAreNot) {
  auto p = LongParameter(0, 15);
  p->SetKeyframingEnabled(true);
  p->SetValue(LongParameterValue(10), Frames(0));
  p->SetValue(LongParameterValue(30), Frames(10));
  EXPECT_EQ(LongAt(*p, Frames(5)), 15);
  EXPECT_EQ(LongAt(*p, Frames(10)), 30);
  EXPECT_EQ(LongAt(*p, Frames(20)), 30);
}

TEST_F(KeyedTest, KeyKindFollowsTheAttributes) {
  auto popup =
      MakeParameter(new PopupUIAttributes("p", 1, {"a", "b"}), EnumeratedParameterValue(1));
  popup->SetKeyframingEnabled(true);
  popup->SetValue(EnumeratedParameterValue(2), Frames(4));
  EXPECT_EQ(popup->GetKeyframes()[0]->GetKind(), kHoldKeyframe);

  auto p = WithKeys({0, 10});
  p->ChangeKeyframeKind(0, kSCurveKeyframe);
  p->ChangeKeyframeKind(1, kSCurveKeyframe);
  p->SetValue(LongParameterValue(5), Frames(5));    // between two S-curves
  p->SetValue(LongParameterValue(20), Frames(20));  // after the last key
  ASSERT_EQ(p->GetKeyframeCount(), 4);
  EXPECT_EQ(p->GetKeyframes()[1]->GetKind(), kSCurveKeyframe);
  EXPECT_EQ(p->GetKeyframes()[3]->GetKind(), kLinearKeyframe);
}

TEST_F(KeyedTest, SetValueMessages) {
  auto p = WithKeys({10});
  MessageLog log;
  p->AddListener(&log);
  p->SetValue(LongParameterValue(3), Frames(10));
  p->SetValue(LongParameterValue(4), Frames(20));
  EXPECT_EQ(log.Messages(), (std::vector<MessageT>{30013, 30012, 30012}));
  // A second kind is refused before anything changes.
  log.entries.clear();
  EXPECT_EQ(What([&] { p->SetValue(FixedParameterValue(1), Frames(30)); }).substr(0, 2), "-1");
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(p->GetKeyframeCount(), 2);
}

TEST_F(KeyedTest, ChangeSpans) {
  auto p = WithKeys({10, 20, 30});
  struct {
    SInt64 key, start, end;
  } cases[] = {{10, 10000, 19999}, {20, 10001, 29999}, {30, 20001, 30000}};
  for (const auto& c : cases) {
    Range<Time> span = p->GetKeyframeChangeSpan(Frames(c.key));
    EXPECT_EQ(span.GetStart().GetValue(), c.start) << c.key;
    EXPECT_EQ(span.GetEnd().GetValue(), c.end) << c.key;
  }
  EXPECT_EQ(What([&] { p->GetKeyframeChangeSpan(Frames(15)); }).substr(0, 2), "-1");
  auto one = WithKeys({10});
  Range<Time> whole = one->GetKeyframeChangeSpan(Frames(10));
  EXPECT_EQ(whole.GetStart().GetValue(), kMinTime);
  EXPECT_EQ(whole.GetEnd().GetValue(), kMaxTime);
}

TEST_F(KeyedTest, SpanOperationsNeedAComposition) {
  auto p = WithKeys({10});
  owner.graph = nullptr;
  EXPECT_NE(What([&] { p->SetTimeMode(2); }).find("no composition"), std::string::npos);
  EXPECT_EQ(p->GetTimeMode(), 1);
}

TEST_F(KeyedTest, Selection) {
  auto p = WithKeys({10, 20});
  MessageLog log;
  p->AddListener(&log);
  Keyframe* a = p->GetKeyframes()[0];
  EXPECT_TRUE(p->SelectKeyframe(a));
  EXPECT_FALSE(p->SelectKeyframe(a));
  EXPECT_TRUE(p->SelectAllKeyframes());
  EXPECT_FALSE(p->SetSelectedKeyframes({a, p->GetKeyframes()[1]}));
  EXPECT_TRUE(p->DeselectAllKeyframes());
  EXPECT_EQ(log.Messages(), (std::vector<MessageT>{30020, 30020, 30020}));
  auto empty = LongParameter();
  EXPECT_FALSE(empty->DeselectAllKeyframes());
  p->DeleteSelectedKeyframes();  // nothing selected
  EXPECT_EQ(p->GetKeyframeCount(), 2);
}

TEST_F(KeyedTest, MovingAcrossAnUnselectedKeyHidesItUntilLeft) {
  auto p = WithKeys({10, 12});
  Keyframe* a = p->GetKeyframes()[0];
  p->SelectOnlyKeyframe(a);
  p->BeginStateChange();
  p->MoveSelectedKeyframes(Frames(2));
  EXPECT_EQ(KeyFrames(*p), (std::vector<SInt64>{12}));
  EXPECT_EQ(p->GetHiddenKeyframeCount(), 1);
  p->MoveSelectedKeyframes(Frames(1));
  EXPECT_EQ(KeyFrames(*p), (std::vector<SInt64>{12, 13}));
  EXPECT_EQ(p->GetKeyframes()[1], a);
  p->MoveSelectedKeyframes(Frames(-1));
  EXPECT_EQ(KeyFrames(*p), (std::vector<SInt64>{12}));
  p->EndStateChange();  // B is still covered: it goes
  EXPECT_EQ(p->GetHiddenKeyframeCount(), 0);
  EXPECT_EQ(KeyFrames(*p), (std::vector<SInt64>{12}));
}

TEST_F(KeyedTest, MovedKeysLandingTogetherLeaveOneKey) {
  auto p = WithKeys({10, 11, 20});
  p->SetSelectedKeyframes({p->GetKeyframes()[0], p->GetKeyframes()[1]});
  Keyframe* later = p->GetKeyframes()[1];
  // Frames are snapped: a delta of 9.5 frames lands 10 on 19 and 11 on 20, hiding 20.
  p->MoveSelectedKeyframes(Time(9500, 1000, 30000));
  EXPECT_EQ(KeyFrames(*p), (std::vector<SInt64>{19, 20}));
  EXPECT_EQ(p->GetKeyframes()[1], later);
  // Moving back brings the hidden key back to the time it left.
  p->SelectOnlyKeyframe(later);
  p->MoveSelectedKeyframes(Frames(-1));
  EXPECT_EQ(KeyFrames(*p), (std::vector<SInt64>{19, 20}));
  EXPECT_NE(p->GetKeyframes()[1], later);

  // Two moved keys snapped onto one frame: the later one stays, never two keys at a time.
  auto q = LongParameter();
  q->SetKeyframingEnabled(true);
  q->SetValue(LongParameterValue(1), Frames(10));
  q->SetValue(LongParameterValue(2), Time(10500, 1000, 30000));
  Keyframe* second = q->GetKeyframes()[1];
  q->SelectAllKeyframes();
  q->MoveSelectedKeyframes(Time(400, 1000, 30000));
  ASSERT_EQ(q->GetKeyframeCount(), 1);
  EXPECT_EQ(q->GetKeyframes()[0], second);
  EXPECT_EQ(second->GetTime().GetValue(), 10000);
  MessageLog log;
  p->AddListener(&log);
  p->MoveSelectedKeyframes(Frames(0));
  EXPECT_TRUE(log.entries.empty());
}

TEST_F(KeyedTest, RangesAndSpansBetweenKeys) {
  auto p = WithKeys({10, 20, 30});
  KeyPosition first = 0, last = 0;
  p->FindKeyframesInRange(Range<Time>(Frames(12), Frames(18)), &first, &last);
  EXPECT_LT(last, first);
  p->FindKeyframesInRange(Range<Time>(Frames(10), Frames(25)), &first, &last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 1);
  EXPECT_EQ(What([&] {
              p->FindKeyframesInRange(Range<Time>(Frames(5), Frames(5)), &first, &last);
            }).substr(0, 2),
            "-1");
  Range<Time> span;
  p->GetAffectedSpan(Frames(15), Frames(35), span);
  EXPECT_EQ(span.GetStart().GetValue(), 10000);
  EXPECT_EQ(span.GetEnd().GetValue(), kMaxTime);
}

TEST_F(KeyedTest, DeleteAndRemoveSelected) {
  auto p = WithKeys({10, 20, 30});
  p->SetSelectedKeyframes({p->GetKeyframes()[0], p->GetKeyframes()[2]});
  MessageLog log;
  p->AddListener(&log);
  std::vector<std::unique_ptr<Keyframe>> removed;
  p->RemoveSelectedKeyframes(removed);
  ASSERT_EQ(removed.size(), 2u);
  EXPECT_EQ(removed[0]->GetTime().GetValue(), 10000);
  EXPECT_EQ(log.Messages(), (std::vector<MessageT>{30014, 30014, 30017}));
  EXPECT_EQ(KeyFrames(*p), (std::vector<SInt64>{20}));
}

TEST_F(KeyedTest, ChangeKindKeepsTimeValueAndSelection) {
  auto p = WithKeys({10, 20});
  p->SelectKeyframe(p->GetKeyframes()[1]);
  MessageLog log;
  p->AddListener(&log);
  p->ChangeKeyframeKind(1, kLinearKeyframe);
  EXPECT_TRUE(log.entries.empty());
  p->ChangeKeyframeKind(1, kHoldKeyframe);
  EXPECT_EQ(log.Messages(), (std::vector<MessageT>{30014, 30012, 30013, 30100}));
  const Keyframe& k = *p->GetKeyframes()[1];
  EXPECT_EQ(k.GetKind(), kHoldKeyframe);
  EXPECT_TRUE(k.IsSelected());
  EXPECT_EQ(k.GetValue().GetDimension(0), 20.0);
  EXPECT_EQ(What([&] { p->ChangeKeyframeKind(5, kHoldKeyframe); }).substr(0, 10),
            std::to_string(kNilPointerError));
}

TEST_F(KeyedTest, SnapshotReplaceAndPaste) {
  auto p = WithKeys({10, 20});
  Handle before = p->CopyKeyframesToHandle();
  p->SetKeyframingEnabled(false);
  p->DeleteAllKeyframes();
  Handle off = p->CopyKeyframesToHandle();
  p->ReplaceKeyframesFromHandle(before, false);
  EXPECT_TRUE(p->IsKeyframingEnabled());
  EXPECT_EQ(KeyFrames(*p), (std::vector<SInt64>{10, 20}));

  MessageLog log;
  p->AddListener(&log);
  p->ReplaceKeyframesFromHandle(off, false);
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_EQ(log.entries[0].message, 30011);
  EXPECT_TRUE(log.entries[0].empty);  // switched while the list is empty
  EXPECT_EQ(log.entries[1].message, 30023);
  EXPECT_EQ(log.entries[1].start, kMinTime);
  EXPECT_EQ(log.entries[1].end, kMaxTime);
  DisposeHandle(before);
  DisposeHandle(off);

  // Copy two keys, paste them 5 frames on into a parameter with keyframing off.
  auto source = WithKeys({10, 20});
  source->SelectAllKeyframes();
  MemoryWriter writer(NewHandle(0), 2);
  Time first;
  source->WriteSelectedKeyframes(writer, *writer.GetStream(), first);
  EXPECT_EQ(first.GetValue(), 10000);
  MemoryReader reader(writer.DetachDataHandle(), 2);
  std::vector<std::unique_ptr<Keyframe>> keys;
  KeyframedParameter::ReadKeyframes(reader, *reader.GetStream(), keys);
  auto target = LongParameter();
  target->PasteKeyframes(keys, Frames(5));
  EXPECT_TRUE(target->IsKeyframingEnabled());
  EXPECT_EQ(KeyFrames(*target), (std::vector<SInt64>{15, 25}));
}

TEST_F(KeyedTest, DamagedSnapshotLeavesTheKeys) {
  auto p = WithKeys({10, 20});
  Handle block = p->CopyKeyframesToHandle();
  SetHandleSize(block, GetHandleSize(block) - 12);
  EXPECT_THROW(p->ReplaceKeyframesFromHandle(block, false), LException);
  EXPECT_EQ(KeyFrames(*p), (std::vector<SInt64>{10, 20}));
  DisposeHandle(block);
}

TEST_F(KeyedTest, SampleCurve) {
  auto p = WithKeys({0, 30, 60});  // 1 s apart, values 0, 30, 60
  CurveSampleList samples;
  p->SampleCurve(samples, 0, Range<Time>(Frames(30), Frames(60)), 0.1, 0);
  ASSERT_EQ(samples.size(), 2u);  // the segment from the key at 1 s on
  EXPECT_EQ(samples[0].x, 1.0f);
  EXPECT_EQ(samples[0].y, 30.0f);
  EXPECT_EQ(samples[1].y, 60.0f);
  samples.clear();
  p->ChangeKeyframeKind(0, kSCurveKeyframe);
  p->SampleCurve(samples, 0, Range<Time>(Frames(0), Frames(60)), 0.25, 0);
  EXPECT_EQ(samples.size(), 4u + 2u);  // four S-curve samples, then the linear segment
  samples.clear();
  p->SampleCurve(samples, 0, Range<Time>(Frames(30), Frames(60)), 0.25, 1);
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0].y, 30.0f);  // per second
  EXPECT_NE(What([&] {
              p->SampleCurve(samples, 0, Range<Time>(Frames(0), Frames(60)), 0, 0);
            }).find("sampling step"),
            std::string::npos);
}

TEST_F(KeyedTest, StreamRoundTrip) {
  auto p = WithKeys({10, 20});
  p->ChangeKeyframeKind(1, kSCurveKeyframe);
  p->SetTimeMode(3);
  for (SInt32 order : {1, 2}) {
    auto back = RoundTrip<KeyframedParameter>(*p, order);
    EXPECT_EQ(back->GetObjectID(), p->GetObjectID());
    EXPECT_TRUE(back->IsKeyframingEnabled());
    EXPECT_EQ(back->GetTimeMode(), 3);
    EXPECT_EQ(back->GetExtrapolation(), KeyframedParameter::kExtrapolateCycle);
    EXPECT_EQ(KeyFrames(*back), KeyFrames(*p));
    EXPECT_EQ(back->GetKeyframes()[1]->GetKind(), kSCurveKeyframe);
    EXPECT_EQ(back->GetUIAttributes()->GetControlKind(), kIntegerSliderControl);
    EXPECT_EQ(back->GetStaticValue(Time()).GetDimension(0), 0.0);
    // Read parameters keep their values: resolving applies no default.
    back->SetOwner(&owner);
    back->ResolveTree(nullptr, false);
    EXPECT_EQ(KeyFrames(*back), KeyFrames(*p));
    // Their kind is fixed again by the first value.
    EXPECT_EQ(What([&] { back->SetValue(FixedParameterValue(1), Frames(40)); }), "no error");
  }
}

// A layer chooser's parameter keeps its layer keys through its stream: held keys, each value's
// reference with its composition and layer ids.
TEST_F(KeyedTest, ALayerParameterRoundTripsWithItsLayerKeys) {
  auto p = MakeParameter(new LayerUIAttributes("Layer to Match", 0), LayerParameterValue());
  p->SetKeyframingEnabled(true);
  LayerRef second;
  second.SetLayer(ObjectID{5, 6}, ObjectID{7, 8});
  p->SetValue(LayerParameterValue(), Frames(0));
  p->SetValue(LayerParameterValue(second), Frames(10));
  ASSERT_EQ(p->GetKeyframeCount(), 2);
  for (SInt32 order : {1, 2}) {
    auto back = RoundTrip<KeyframedParameter>(*p, order);
    ASSERT_EQ(back->GetKeyframeCount(), 2);
    EXPECT_EQ(back->GetUIAttributes()->GetControlKind(), kLayerControl);
    EXPECT_EQ(back->GetKeyframes()[1]->GetKind(), kHoldKeyframe);
    const auto& read =
        dynamic_cast<const LayerParameterValue&>(back->GetKeyframes()[1]->GetValue());
    EXPECT_EQ(read.GetLayerRef().GetCompositionID(), (ObjectID{5, 6}));
    EXPECT_EQ(read.GetLayerRef().GetLayerID(), (ObjectID{7, 8}));
    const auto& first =
        dynamic_cast<const LayerParameterValue&>(back->GetKeyframes()[0]->GetValue());
    EXPECT_TRUE(first.GetLayerRef().IsNull());
  }
}

// Keys that undo, redo or a snapshot put back are new objects read from a block: their layer
// references join the registry the parameter's composition lends, as the keys they stand for had.
TEST_F(KeyedTest, LayerKeysPutBackJoinTheirCompositionsRegistry) {
  struct Registry : LayerRefRegistry {
    ~Registry() override {
      for (LayerRef* ref : refs) ref->SetRegistry(nullptr);
    }
    ObjectID GetRegistryID() const override { return {1, 1}; }
    void AddLayerRef(LayerRef& ref) override {
      ref.SetRegistry(this);
      refs.push_back(&ref);
    }
    void RemoveLayerRef(LayerRef& ref) override {
      refs.erase(std::remove(refs.begin(), refs.end(), &ref), refs.end());
      ref.SetRegistry(nullptr);
    }
    std::vector<LayerRef*> refs;
  } registry;
  StreamContext context;
  context.Lend<LayerRefRegistry>(&registry);
  graph.context = &context;
  LayerRef toLayer;
  toLayer.SetLayer(registry, ObjectID{7, 8});
  auto p = MakeParameter(new LayerUIAttributes("Layer to Match", 0), LayerParameterValue());
  p->SetKeyframingEnabled(true);
  for (SInt64 frame : {0, 10}) p->SetValue(LayerParameterValue(toLayer), Frames(frame));
  auto recorded = [&](const std::function<void()>& change) {
    p->BeginStateChange();
    change();
    return p->EndStateChange();
  };
  const struct {
    const char* what;
    std::function<void()> putBack;
    size_t keys;
  } cases[] = {
      {"a changed key undone",
       [&] { recorded([&] { p->SetValue(LayerParameterValue(), Frames(10)); })->Undo(); }, 2},
      {"an inserted key redone",
       [&] {
         auto record = recorded([&] { p->SetValue(LayerParameterValue(toLayer), Frames(20)); });
         record->Undo();
         record->Redo();
       },
       3},
      {"deleted keys put back", [&] { recorded([&] { p->DeleteAllKeyframes(); })->Undo(); }, 3},
      {"keys replaced from a snapshot",
       [&] {
         Handle block = p->CopyKeyframesToHandle();
         p->ReplaceKeyframesFromHandle(block, false);
         DisposeHandle(block);
       },
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.putBack();
    ASSERT_EQ(p->GetKeyframeCount(), SInt32(c.keys));
    for (const Keyframe* key : p->GetKeyframes()) {
      const LayerRef& ref = static_cast<const LayerParameterValue&>(key->GetValue()).GetLayerRef();
      EXPECT_EQ(ref.GetLayerID(), (ObjectID{7, 8}));
      EXPECT_EQ(ref.GetRegistry(), &registry);
    }
    // The one reference outside the keys: each key's own is registered once.
    EXPECT_EQ(registry.refs.size(), c.keys + 1);
  }
}

std::vector<UInt8> Golden(const char* name) {
  std::ifstream in(std::string(VISTREL_ANIM_DATA) + "/" + name, std::ios::binary);
  return std::vector<UInt8>(std::istreambuf_iterator<char>(in), {});
}

// The stream form byte for byte, against a block written from the layout alone.
TEST_F(KeyedTest, GoldenStreamForm) {
  auto p = MakeParameter(new IntegerSliderUIAttributes("Count", 0, 100, 5), LongParameterValue(5));
  p->SetObjectID({0x11, 0x22});
  p->SetKeyframingEnabled(true);
  p->SetValue(LongParameterValue(10), Seconds(1));
  p->SetValue(LongParameterValue(30), Seconds(3));
  p->ChangeKeyframeKind(1, kSCurveKeyframe);
  Keyframe& curve = *p->GetKeyframes()[1];
  curve.SetInTangent(0, 0.5);
  p->SelectKeyframe(&curve);
  p->GetKeyframes()[0]->SetObjectID({0x33, 0x44});
  curve.SetObjectID({0x55, 0x66});

  MemoryWriter writer(NewHandle(0), 1);
  writer.WriteObject(*p);
  Handle block = writer.DetachDataHandle();
  const UInt8* bytes = reinterpret_cast<const UInt8*>(*block);
  std::vector<UInt8> written(bytes, bytes + GetHandleSize(block));
  std::vector<UInt8> golden = Golden("keyframed-parameter.block");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(written, golden);

  MemoryReader reader(block, 1);
  auto back = reader.ReadNewObjectOf<KeyframedParameter>();
  EXPECT_EQ(back->GetObjectID(), (ObjectID{0x11, 0x22}));
  ASSERT_EQ(back->GetKeyframeCount(), 2);
  EXPECT_EQ(back->GetKeyframes()[1]->GetOutTangent(0), 0.5);
  EXPECT_TRUE(back->GetKeyframes()[1]->IsSelected());
  // Written without extrapolation, read without it: past the last key its value holds.
  EXPECT_EQ(back->GetExtrapolation(), KeyframedParameter::kExtrapolateHold);
}

// Every cut of the golden block fails as damage, never as a crash or a half-read success.
TEST_F(KeyedTest, TruncatedStreamsFail) {
  std::vector<UInt8> golden = Golden("keyframed-parameter.block");
  ASSERT_FALSE(golden.empty());
  for (size_t cut = 4; cut < golden.size() - 4; cut += 7) {
    std::vector<UInt8> bytes(golden.begin(), golden.begin() + SInt64(cut));
    // Keep the table offset pointing at an empty table at the cut.
    bytes[0] = bytes[1] = 0;
    bytes[2] = UInt8(cut >> 8);
    bytes[3] = UInt8(cut);
    bytes.insert(bytes.end(), 4, 0);
    Handle block = NewHandle(Size(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<UInt8*>(*block));
    MemoryReader reader(block, 1);
    EXPECT_THROW(reader.ReadNewObject(), LException) << cut;
  }
}

// Every byte of the golden block flipped: each read fails as damage or yields a parameter that
// writes again and evaluates, never a crash (the sanitizers watch the host run).
TEST_F(KeyedTest, FlippedBytesAreDamageOrAParameter) {
  std::vector<UInt8> golden = Golden("keyframed-parameter.block");
  ASSERT_FALSE(golden.empty());
  int read = 0;
  for (size_t at = 4; at < golden.size() - 4; ++at) {
    for (UInt8 flip : {UInt8(0x01), UInt8(0x80), UInt8(0xFF)}) {
      std::vector<UInt8> bytes = golden;
      bytes[at] ^= flip;
      Handle block = NewHandle(Size(bytes.size()));
      std::copy(bytes.begin(), bytes.end(), reinterpret_cast<UInt8*>(*block));
      std::unique_ptr<MemoryReader> reader;
      try {
        reader = std::make_unique<MemoryReader>(block, 1);
      } catch (const LException&) {
        DisposeHandle(block);  // a reader that failed to start leaves the block with us
        continue;
      }
      try {
        std::unique_ptr<StreamableObject> object = reader->ReadNewObject();
        if (auto* p = dynamic_cast<KeyframedParameter*>(object.get())) {
          p->SetOwner(&owner);
          MemoryWriter writer(NewHandle(0), 1);
          writer.WriteObject(*p);
          if (p->IsKeyframingEnabled() && p->GetKeyframeCount() > 0 && p->GetTimeMode() >= 1 &&
              p->GetTimeMode() <= 4)
            p->GetValueAt(Seconds(2));
          ++read;
        }
      } catch (const LException&) {
      }
    }
  }
  EXPECT_GT(read, 0);  // flips of values and flags still read
}

TEST_F(KeyedTest, DefaultOnFirstResolveOnly) {
  KeyframedParameter p;
  p.SetOwner(&owner);
  p.SetUIAttributes(new IntegerSliderUIAttributes("n", 0, 10, 7));
  p.ResolveTree(nullptr, false);
  EXPECT_EQ(LongAt(p, Frames(0)), 7);
  p.SetValue(LongParameterValue(3), Frames(0));
  ObjectID id = p.GetObjectID();
  p.ResolveTree(nullptr, true);
  EXPECT_EQ(LongAt(p, Frames(0)), 3);
  EXPECT_NE(p.GetObjectID(), id);
}

// A parameter takes its id, and its keys theirs, from its node's composition: as it joins the
// node (with the keys it holds), and as keys are added; an id a key has is kept.
TEST_F(KeyedTest, IdsComeFromTheOwnersComposition) {
  auto p = LongParameter();
  EXPECT_EQ(p->GetObjectID(), (ObjectID{9, 1}));
  p->SetKeyframingEnabled(true);
  p->SetValue(LongParameterValue(1), Frames(1));
  auto kept = std::make_unique<LinearKeyframe>(LongParameterValue(2), Frames(2));
  kept->SetObjectID({4, 4});
  p->InsertKeyframe(std::move(kept));
  EXPECT_EQ(p->GetKeyframes()[0]->GetObjectID(), (ObjectID{9, 2}));
  EXPECT_EQ(p->GetKeyframes()[1]->GetObjectID(), (ObjectID{4, 4}));

  // A copy is a new parameter with new keys: without ids until it joins a node.
  KeyframedParameter copy(*p);
  EXPECT_FALSE(copy.GetObjectID().IsValid());
  EXPECT_FALSE(copy.GetKeyframes()[1]->GetObjectID().IsValid());
  copy.SetOwner(&owner);
  EXPECT_EQ(copy.GetObjectID(), (ObjectID{9, 3}));
  EXPECT_EQ(copy.GetKeyframes()[0]->GetObjectID(), (ObjectID{9, 4}));
  EXPECT_EQ(copy.GetKeyframes()[1]->GetObjectID(), (ObjectID{9, 5}));
}

TEST_F(KeyedTest, DestructionIsAnnouncedWhateverTheGate) {
  auto p = WithKeys({10});
  MessageLog log;
  p->AddListener(&log);
  p->DisableBroadcast();
  p->SetValue(LongParameterValue(1), Frames(10));
  EXPECT_TRUE(log.entries.empty());
  p.reset();
  ASSERT_FALSE(log.entries.empty());
  EXPECT_EQ(log.entries[0].message, 30024);
}

// Undo records

TEST_F(KeyedTest, RunsOfOneKindRecordOnce) {
  auto p = LongParameter();
  p->BeginStateChange();
  for (SInt32 v = 1; v <= 5; ++v) p->SetValue(LongParameterValue(v), Frames(0));
  std::unique_ptr<ParameterState> record = p->EndStateChange();
  EXPECT_EQ(record->GetSubStateCount(), 1);
  EXPECT_EQ(p->GetStateCounter(), 1);
  record->Undo();
  EXPECT_EQ(LongAt(*p, Frames(0)), 0);
  EXPECT_EQ(p->GetStateCounter(), 0);
  record->Redo();
  EXPECT_EQ(LongAt(*p, Frames(0)), 5);
  EXPECT_EQ(p->GetStateCounter(), 1);
}

TEST_F(KeyedTest, MixedChangesRecordEachKind) {
  auto p = WithKeys({10});
  p->BeginStateChange();
  p->SetValue(LongParameterValue(11), Frames(10));
  p->SetKeyframingEnabled(false);
  p->SetValue(LongParameterValue(99), Frames(10));
  std::unique_ptr<ParameterState> record = p->EndStateChange();
  EXPECT_EQ(record->GetSubStateCount(), 3);
  record->Undo();
  EXPECT_TRUE(p->IsKeyframingEnabled());
  EXPECT_EQ(LongAt(*p, Frames(10)), 10);
  EXPECT_EQ(p->GetStaticValue(Time()).GetDimension(0), 0.0);
  record->Redo();
  EXPECT_FALSE(p->IsKeyframingEnabled());
  EXPECT_EQ(LongAt(*p, Frames(10)), 99);
  record->Undo();
  record->Redo();
  record->Undo();
  EXPECT_EQ(p->GetKeyframes()[0]->GetValue().GetDimension(0), 10.0);

  p->BeginStateChange();
  std::unique_ptr<ParameterState> empty = p->EndStateChange();
  EXPECT_EQ(p->GetStateCounter(), 0);  // nothing recorded: not counted
  p->SetStateCounter(5);
  empty->Undo();
  EXPECT_EQ(p->GetStateCounter(), 5);
}

TEST_F(KeyedTest, UndoingAnInsertWhoseKeyMovedFails) {
  auto p = WithKeys({10});
  p->BeginStateChange();
  p->SetValue(LongParameterValue(3), Frames(20));
  std::unique_ptr<ParameterState> record = p->EndStateChange();
  p->SelectOnlyKeyframe(p->GetKeyframes()[1]);
  p->MoveSelectedKeyframes(Frames(5));
  std::string error = What([&] { record->Undo(); });
  EXPECT_NE(error.find("no key at time 20,000"), std::string::npos) << error;
}

TEST_F(KeyedTest, RecordsNeedTheWholeChainAndFindTheParameterAgain) {
  auto p = WithKeys({10});
  owner.inLayer = false;
  EXPECT_NE(What([&] { p->BeginStateChange(); }).find("in no layer"), std::string::npos);
  owner.inLayer = true;
  p->BeginStateChange();
  p->SetValue(LongParameterValue(4), Frames(10));
  std::unique_ptr<ParameterState> record = p->EndStateChange();
  finder.known.clear();
  EXPECT_NE(What([&] { record->Undo(); }).find("not found"), std::string::npos);
  // A record made while the composition is in no project has nothing to find the parameter with.
  graph.finder = nullptr;
  p->BeginStateChange();
  p->SetValue(LongParameterValue(5), Frames(10));
  std::unique_ptr<ParameterState> orphan = p->EndStateChange();
  ASSERT_NE(orphan, nullptr);
  EXPECT_NE(What([&] { orphan->Undo(); }).find("no open project"), std::string::npos);
}

TEST_F(KeyedTest, PointConversions) {
  auto p = MakeParameter(new PointUIAttributes("pos", 50, 50, false),
                         Point2DFloatParameterValue(50, 50));
  Point2D<float> pt{50, 50};
  PointParameterToPixels(*p, pt);
  EXPECT_EQ(pt.x, 160.0f);
  EXPECT_EQ(pt.y, 120.0f);
  PointParameterFromPixels(*p, pt);
  EXPECT_EQ(pt.x, 50.0f);
  graph.resolution = 1;
  PointParameterToScaledPixels(*p, pt);
  EXPECT_EQ(pt.x, 80.0f);
  EXPECT_EQ(pt.y, 60.0f);
  PointParameterFromScaledPixels(*p, pt);
  EXPECT_EQ(pt.y, 50.0f);
  // Shown in pixels of a 640-wide layer: 50 % is 320, a typed 160 is 25 %.
  owner.layerWidth = 640;
  EXPECT_EQ(p->GetUIAttributes()->ToDisplayUnits(0, 50, p.get()), 320.0);
  EXPECT_EQ(p->GetUIAttributes()->FromDisplayUnits(0, 160, p.get()), 25.0);
  owner.inLayer = false;
  EXPECT_NE(What([&] { PointParameterToPixels(*p, pt); }).find("in no layer"), std::string::npos);
  auto n = LongParameter();
  EXPECT_NE(What([&] { PointParameterToPixels(*n, pt); }).find("not a point"), std::string::npos);
}

}  // namespace
