// The animatable parameter: a time-ordered list of keyframes, a static value used while
// keyframing is off, and the rules that give the value at any time. Every change is announced
// with a message below and a ParameterChangeMessage naming the span of time whose values
// changed, so caches and views refresh only that span; while a state change is open each change
// also appends an undo sub-state (anim/ParameterState.h).
//
// Positions in the key list are indices: kBeforeFirst (-1) lies before the first key and the
// list's size is its end. Searches are linear from the front; evaluation allocates nothing after
// the first interpolation (one scratch value, reused).
//
// The list never holds two keys at one time: InsertKeyframe replaces (or, while recording,
// refuses), and MoveSelectedKeyframes hides keys that a moved key lands on; when two moved keys
// land on one time the later one in list order wins and the other is hidden the same way.
//
// The time mode is the extrapolation past the keys: 1 and 2 hold the end keys' values, 3
// cycles the span from the first to the last key, 4 cycles it forth and back. While it
// repeats, every change of the keys changes values at all times, and is announced so.
//
// Stream form ('kyPR', version 1): the parameter data, keyframing flag (byte), time mode
// (32-bit), static value (nested object), key count (32-bit), the keys (nested objects).
#pragma once

#include <memory>
#include <vector>

#include "anim/Keyframe.h"
#include "anim/Parameter.h"
#include "anim/Range.h"

class ParameterChangeMessage {
 public:
  ParameterChangeMessage(Parameter* parameter, const Range<Time>& span)
      : mParameter(parameter), mSpan(span) {}
  virtual ~ParameterChangeMessage() { mParameter = nullptr; }
  Parameter* GetParameter() const { return mParameter; }
  const Range<Time>& GetSpan() const { return mSpan; }

 private:
  Parameter* mParameter;
  Range<Time> mSpan;
};

enum : MessageT {
  msg_KeyframingEnabledChanged = 30011,
  msg_KeyframeInserted = 30012,
  msg_KeyframeChanged = 30013,
  msg_KeyframeRemoved = 30014,
  msg_AllKeyframesDeleted = 30015,
  msg_KeyframesMoved = 30016,
  msg_SelectedKeyframesRemoved = 30017,
  msg_StaticValueChanged = 30019,
  msg_KeyframeSelectionChanged = 30020,
  msg_KeyframeTangentsChanged = 30021,
  msg_TimeModeChanged = 30022,
  msg_KeyframesReplaced = 30023,
  // The argument is the parameter itself, sent by the destructor whatever the gate.
  msg_ParameterDying = 30024,
};

using KeyPosition = SInt32;
enum : KeyPosition { kBeforeFirst = -1 };
using KeyframeList = std::vector<Keyframe*>;

class KeyframedParameter : public Parameter {
 public:
  enum : OSType { kStreamTag = 'kyPR' };

  KeyframedParameter();
  // Needs a static value in the source; keys are copied by kind, in order.
  KeyframedParameter(const KeyframedParameter& other);
  KeyframedParameter(LStream& stream, StreamReader& reader);
  ~KeyframedParameter() override;

  // The static value's kind; else 8 with keyframing off; else the first key's.
  SInt32 GetValueKind() const override;
  const ParameterValue& GetValueAt(const Time& t) override;
  // -1 for a value of another kind than the parameter's, before anything changes.
  void SetValue(const ParameterValue& value, const Time& t) override;
  void OffsetTime(const Time& delta) override { OffsetAllKeyframes(delta); }
  // First to last key with two or more keys, else the whole span.
  Range<Time> GetKeyframeSpan() override;
  std::unique_ptr<ParameterState> EndStateChange() override;

  // 'nilP' when there is none.
  ParameterValue& GetStaticValue(const Time& t) const;
  // -1 with no keys. A time on or outside the keys gives a key's own value; between keys the
  // scratch value, clamped to the attributes' limits.
  const ParameterValue& GetKeyframedValue(const Time& t);
  // The static value takes `value`; `out` receives the old one (30019). Records nothing.
  void ExchangeStaticValue(const ParameterValue& value, ParameterValue& out);

  bool IsKeyframingEnabled() const { return mKeyframingEnabled; }
  void SetKeyframingEnabled(bool enabled);
  SInt32 GetTimeMode() const { return mTimeMode; }
  void SetTimeMode(SInt32 mode);
  enum : SInt32 {
    kExtrapolateHold = 1,
    kExtrapolateHoldToo = 2,
    kExtrapolateCycle = 3,
    kExtrapolateReverseCycle = 4,
  };
  SInt32 GetExtrapolation() const { return mTimeMode; }
  // SetTimeMode that records the old mode for undo; -1 outside 1 to 4, before anything changes.
  void SetExtrapolation(SInt32 mode);
  bool RepeatsKeys() const {
    return mTimeMode == kExtrapolateCycle || mTimeMode == kExtrapolateReverseCycle;
  }
  // Folds a time outside the first to last key into that span (forth and back with `reverse`);
  // times inside it, and every time with fewer than two keys or keys at one time, map to
  // themselves. Whole units of `in`'s base, so every build folds alike.
  void MapTime(const Time& in, Time& out, bool reverse) const;
  // The start of the composition frame holding t.
  void SnapToFrame(Time& t) const;

  const std::vector<Keyframe*>& GetKeyframes() const { return mKeys; }
  SInt32 GetKeyframeCount() const { return SInt32(mKeys.size()); }
  Keyframe* KeyAt(KeyPosition p) const;
  bool FindKeyframeAtTime(const Time& t, KeyPosition* position) const;
  bool FindKeyframeByID(const ObjectID& id, KeyPosition* position) const;
  void FindKeyframesByIDs(const std::vector<ObjectID>& ids,
                          std::vector<KeyPosition>& positions) const;
  void FindBracketingKeyframes(const Time& t, KeyPosition* left, KeyPosition* right) const;
  // -1 for an empty or zero-length range; last before first when no key lies in it.
  void FindKeyframesInRange(const Range<Time>& r, KeyPosition* first, KeyPosition* last) const;

  // A new key of the kind the attributes allow (null when none, or when a key at t was changed
  // instead).
  Keyframe* AddKeyframe(const ParameterValue& value, const Time& t);
  // Takes the key. A key at its time is replaced, or -1 while recording.
  void InsertKeyframe(std::unique_ptr<Keyframe> key);
  // The caller owns the removed key.
  std::unique_ptr<Keyframe> RemoveKeyframe(KeyPosition p);
  void DeleteKeyframe(KeyPosition p);
  void DeleteAllKeyframes();
  // Records and announces a change the caller made to a key (its state before is taken now,
  // so call it before changing the key).
  void KeyframeChanged(Keyframe& key);
  void ChangeKeyframeKind(KeyPosition p, SInt32 kind);
  // Announces a tangent edit the caller made to a key (30021); records nothing.
  void TangentsChanged(Keyframe& key);

  bool HasSelectedKeyframes() const;
  bool SelectKeyframe(Keyframe* key);
  bool DeselectKeyframe(Keyframe* key);
  bool SelectAllKeyframes();
  bool DeselectAllKeyframes() { return SelectOnlyKeyframe(nullptr); }
  bool SetSelectedKeyframes(const KeyframeList& keys);
  bool SelectOnlyKeyframe(Keyframe* key);
  void GetSelectedKeyframes(KeyframeList& out) const;
  // Taken out in time order; the caller owns them.
  void RemoveSelectedKeyframes(std::vector<std::unique_ptr<Keyframe>>& out);
  void DeleteSelectedKeyframes();
  void OffsetAllKeyframes(const Time& delta);
  void MoveSelectedKeyframes(const Time& delta);
  void DiscardHiddenKeyframes() { ClearHiddenKeyframes(); }
  void ClearHiddenKeyframes();
  SInt32 GetHiddenKeyframeCount() const { return SInt32(mHidden.size()); }
  void DestroyAllKeyframes();
  void ResetKeyframing();

  // The span of the values that depend on the key at `keyTime` (-1 when no key is there).
  void GetKeyframeChangeSpan(const Time& keyTime, Range<Time>& out);
  Range<Time> GetKeyframeChangeSpan(const Time& keyTime);
  void GetSpanBetween(KeyPosition a, KeyPosition b, Range<Time>& out);
  void GetAffectedSpan(const Time& t1, const Time& t2, Range<Time>& out);
  void GetReplacedSpan(const KeyframeList& oldKeys, const KeyframeList& newKeys, Range<Time>& out);
  // Minus infinity to plus infinity in the base of the composition's current time.
  Range<Time> GetWholeSpan() const;

  // The keyframing flag and every key, in a memory block of the machine's byte order; the
  // caller owns it ('nilP' when none can be made).
  Handle CopyKeyframesToHandle() const;
  // The keys from a block of CopyKeyframesToHandle; the caller keeps the block.
  void ReplaceKeyframesFromHandle(Handle block, bool renewIDs);
  // The count and the selected keys (-1 when none is selected); `firstTime` gets the first
  // one's time.
  void WriteSelectedKeyframes(StreamWriter& writer, LStream& stream, Time& firstTime) const;
  static void ReadKeyframes(StreamReader& reader, LStream& stream,
                            std::vector<std::unique_ptr<Keyframe>>& out);
  // Takes the keys, each moved by `offset` and snapped; switches keyframing on.
  void PasteKeyframes(std::vector<std::unique_ptr<Keyframe>>& keys, const Time& offset);

  // Appends samples of dimension d over r: mode 1 the rate of change, else the values. A step
  // of 0 or less is refused with -1.
  void SampleCurve(CurveSampleList& out, SInt32 d, const Range<Time>& r, double stepSeconds,
                   SInt32 mode);

  void ResolveTree(StreamableObject* parent, bool renewIDs) override;
  // Its own id, then its keys' (hidden ones too).
  void IssueMissingIDs(ObjectIDSource& ids) override;
  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 private:
  KeyPosition LowerBound(const Time& t) const;
  KeyPosition ExactPosition(const Time& t) const;
  void Record(std::unique_ptr<ParameterSubState> subState);
  void Broadcast(MessageT message, const Range<Time>& span);
  KeyPosition PositionOf(const Keyframe* key) const;

  std::vector<Keyframe*> mKeys;  // owned
  bool mKeyframingEnabled = false;
  std::unique_ptr<ParameterValue> mScratch;
  std::unique_ptr<ParameterValue> mStatic;
  SInt32 mTimeMode = 1;
  std::vector<Keyframe*> mHidden;  // owned
  SInt32 mValueKind = kNoValueKind;
};

void RegisterKeyframedParameterClasses();
