/*
 * Evaluates and edits a parameter that has either one static value or a list of keys over time.
 * Reading goes from GetValueAt through the time mapping to the bracketing keys, and the left key
 * interpolates into a shared scratch value. Edits follow a pattern: note the old state in the
 * pending state if there is one, change the list, then broadcast the span of time affected. The
 * parameter owns its keys through raw pointers in two lists, the visible ones and those hidden by
 * a move. The visible list has to be sorted by time, because searching, spans and sampling depend
 * on it.
 */
#include "anim/KeyframedParameter.h"

#include <algorithm>
#include <limits>

#include "anim/EffectParameterFactory.h"
#include "anim/FrameTime.h"
#include "anim/ParameterState.h"
#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"

namespace {

constexpr SInt32 kNativeOrder = 2;

// Copies through the constructors that take any Keyframe, so the copy has no id from the original.
// An unknown kind gives null, which the copy constructor below skips.
std::unique_ptr<Keyframe> CopyByKind(const Keyframe& key) {
  switch (key.GetKind()) {
    case kHoldKeyframe:
      return std::make_unique<HoldKeyframe>(key);
    case kLinearKeyframe:
      return std::make_unique<LinearKeyframe>(key);
    case kSCurveKeyframe:
      return std::make_unique<SCurveKeyframe>(key);
    default:
      return nullptr;
  }
}

// Deletes the keys as well as the pointers; the lists hold owning raw pointers, so clearing one by
// itself would leak.
void DestroyKeys(std::vector<Keyframe*>& keys) {
  for (Keyframe* key : keys) delete key;
  keys.clear();
}

// Reads n keys after their count, checking the count against the bytes left (a key frame
// takes well over one byte).
void ReadKeyObjects(StreamReader& reader, LStream& stream, UInt32 n,
                    std::vector<std::unique_ptr<Keyframe>>& out) {
  SInt64 left = SInt64(stream.GetLength()) - SInt64(stream.GetMarker());
  if (SInt64(n) > left)
    ThrowLException(kGenericError, "keyframes: {} keys, {} bytes left", n, left);
  // The keys collect in unique_ptrs, so when reading one of them throws, those already read are
  // freed and the caller's own key list is untouched.
  for (UInt32 i = 0; i < n; ++i) out.push_back(reader.ReadNewObjectOf<Keyframe>());
}

void IssueKeyID(ObjectIDSource& ids, Keyframe& key) {
  // Works on a copy, because the key gives out its id as a const reference and takes a new one
  // through SetObjectID.
  ObjectID id = key.GetObjectID();
  ids.IssueIfMissing(&id);
  key.SetObjectID(id);
}

}  // namespace

KeyframedParameter::KeyframedParameter() = default;

KeyframedParameter::KeyframedParameter(const KeyframedParameter& other)
    : Parameter(other),
      mKeyframingEnabled(other.mKeyframingEnabled),
      mTimeMode(other.mTimeMode),
      mValueKind(other.mValueKind) {
  if (other.mStatic) mStatic = other.mStatic->Clone();
  // Hidden keys and the scratch value are not copied: the first belong to a move in progress on
  // the other parameter, the second is made again when needed.
  for (const Keyframe* key : other.mKeys)
    if (std::unique_ptr<Keyframe> copy = CopyByKind(*key)) mKeys.push_back(copy.release());
}

KeyframedParameter::KeyframedParameter(LStream& stream, StreamReader& reader)
    : Parameter(stream, reader, false) {
  // Called in this constructor and not left to the base, where a virtual call would not yet reach
  // this class's ReadData.
  Read(stream, reader);
}

KeyframedParameter::~KeyframedParameter() {
  // Sent first, while the keys still exist, so a listener can still look at the parameter during
  // the message.
  BroadcastMessage(msg_ParameterDying, this);
  DestroyKeys(mKeys);
  DestroyKeys(mHidden);
}

// Values

SInt32 KeyframedParameter::GetValueKind() const {
  // The static value decides when there is one. Keys are asked next, and then only while
  // keyframing is on; otherwise the parameter has no kind yet.
  if (mStatic) return mStatic->GetKind();
  if (!mKeyframingEnabled || mKeys.empty()) return kNoValueKind;
  return mKeys.front()->GetValue().GetKind();
}

ParameterValue& KeyframedParameter::GetStaticValue(const Time&) const {
  if (!mStatic) ThrowLException(kNilPointerError, "parameter: no static value");
  return *mStatic;
}

const ParameterValue& KeyframedParameter::GetValueAt(const Time& t) {
  // Keys count only while keyframing is on and at least one exists; in the other cases the static
  // value answers, and it must be there or GetStaticValue throws. Modes 1 and 2 use the time as it
  // is, 3 repeats the keyed span and 4 repeats it back and forth.
  if (mKeyframingEnabled && !mKeys.empty()) {
    Time u;
    if (mTimeMode == 1 || mTimeMode == 2)
      u = t;
    else if (mTimeMode == 3 || mTimeMode == 4)
      MapTime(t, u, mTimeMode == 4);
    else
      ThrowLException(kGenericError, "parameter: time mode {}, 1 to 4 allowed", mTimeMode);
    return GetKeyframedValue(u);
  }
  return GetStaticValue(t);
}

// Folds a time outside the keyed span back into it. With keys at 10 and 30 the length is 20; time
// 75 lies 65 after the start, which is 3 turns and 5 over, so it maps to 15. With reverse the
// third turn is odd and runs backwards, giving 25. Time 5 is turn -1 with 15 over: 25, or 15 with
// reverse.
void KeyframedParameter::MapTime(const Time& in, Time& out, bool reverse) const {
  out = in;
  if (mKeys.size() < 2 || in.IsUnset()) return;
  // Both ends count as inside, so the last key's own time is not folded onto the first key.
  if (in >= mKeys.front()->GetTime() && in <= mKeys.back()->GetTime()) return;
  Time first = mKeys.front()->GetTime();
  Time last = mKeys.back()->GetTime();
  // The arithmetic below works on raw time values, which can be compared only in the same units,
  // so both ends are brought to those of the incoming time.
  first.ConvertTo(in);
  last.ConvertTo(in);
  const SInt64 f = first.GetValue();
  const SInt64 l = last.GetValue();
  // Folded piecewise, so that times near the open ends of time do not overflow.
  const UInt64 span = UInt64(l) - UInt64(f);
  // Without a positive length that fits a signed 64-bit number there is nothing to divide by; the
  // time then stays as it came in.
  if (l <= f || span > UInt64(std::numeric_limits<SInt64>::max())) return;
  const SInt64 length = SInt64(span);
  // C++ division rounds toward zero, but turns before the start need rounding down. With length
  // 20, -5 gives quotient 0 and remainder -5, corrected here to -1 and 15.
  auto floorDivide = [length](SInt64 v, SInt64& remainder) {
    SInt64 q = v / length;
    remainder = v % length;
    if (remainder < 0) {
      remainder += length;
      --q;
    }
    return q;
  };
  SInt64 ra = 0;
  SInt64 rf = 0;
  // The turns are counted without a sign so that the subtraction may wrap. That does no harm,
  // since only the lowest bit is used, to tell odd turns from even.
  UInt64 turns = UInt64(floorDivide(in.GetValue(), ra)) - UInt64(floorDivide(f, rf));
  SInt64 within = ra - rf;
  // Borrows one turn when the remainder of the time is smaller than that of the start, as in a
  // subtraction by digits. Afterwards within lies from 0 to length - 1.
  if (within < 0) {
    within += length;
    --turns;
  }
  // Odd turns run backwards: the span's end meets the end, so the values do not jump.
  if (reverse && (turns & 1) != 0) within = length - within;
  out.SetValue(f + within);
}

// The reference returned is to a key's own value or to the shared scratch value. The next
// evaluation may overwrite the latter, so a caller that needs two results at once must copy the
// first.
const ParameterValue& KeyframedParameter::GetKeyframedValue(const Time& t) {
  if (mKeys.empty()) ThrowLException(kGenericError, "parameter: evaluating without keys");
  KeyPosition left = 0;
  KeyPosition right = 0;
  FindBracketingKeyframes(t, &left, &right);
  // Outside the keys the nearest one answers: before the first key left is -1, and after the last
  // key right equals the count. An exact hit follows and returns the key's value without blending.
  if (left == kBeforeFirst) return mKeys.front()->GetValue();
  if (right == GetKeyframeCount()) return mKeys.back()->GetValue();
  if (left == right) return mKeys[size_t(left)]->GetValue();

  const Keyframe& l = *mKeys[size_t(left)];
  const Keyframe& r = *mKeys[size_t(right)];
  double t0 = l.GetTime().GetSeconds();
  // Position within the segment: keys at 2 s and 6 s and a time of 3 s give u = 0.25. The two key
  // times differ here, because a time that hits a key has returned above.
  double u = (t.GetSeconds() - t0) / (r.GetTime().GetSeconds() - t0);
  // Made once from a key's value, which gives it the right kind and dimension count, and kept for
  // later evaluations. ResetKeyframing drops it together with the value kind.
  if (!mScratch) mScratch = l.GetValue().Clone();
  l.Interpolate(r, u, *mScratch);
  ParameterUIAttributes* ui = GetUIAttributes();
  // Blending can overshoot the two key values, on an S-curve for example, so the result is held
  // within the limits. Values returned above straight from a key do not pass through here.
  if (ui != nullptr && ui->HasLimits()) {
    for (SInt32 i = 0; i < mScratch->GetDimensionCount(); ++i) {
      double d = mScratch->GetDimension(i);
      if (ui->GetMinimum(i) > d)
        d = ui->GetMinimum(i);
      else if (!(ui->GetMaximum(i) >= d))
        d = ui->GetMaximum(i);
      mScratch->SetDimension(i, d);
    }
  }
  return *mScratch;
}

void KeyframedParameter::SetValue(const ParameterValue& value, const Time& t) {
  // The first value set fixes the parameter's kind; later ones must match it until ResetKeyframing
  // clears it.
  if (mValueKind == kNoValueKind)
    mValueKind = value.GetKind();
  else if (value.GetKind() != mValueKind)
    ThrowLException(kGenericError, "parameter: a value of kind {} for a parameter of kind {}",
                    value.GetKind(), mValueKind);
  if (mKeyframingEnabled) {
    KeyPosition p = ExactPosition(t);
    if (p != GetKeyframeCount()) {
      Keyframe& key = *mKeys[size_t(p)];
      // Recorded before the change, while the key still holds its old value.
      Record(std::make_unique<KeyframedParameterStateChangeKeyframe>(key));
      key.SetValue(value);
      Broadcast(msg_KeyframeChanged, GetKeyframeChangeSpan(key.GetTime()));
    } else if (Keyframe* key = AddKeyframe(value, t)) {
      Broadcast(msg_KeyframeInserted, GetKeyframeChangeSpan(key->GetTime()));
    }
    return;
  }
  // The span first: without a composition it fails before anything changed.
  Range<Time> span = GetWholeSpan();
  if (mStatic) Record(std::make_unique<KeyframedParameterStateChangeValue>(*mStatic));
  mStatic = value.Clone();
  Broadcast(msg_StaticValueChanged, span);
}

void KeyframedParameter::ExchangeStaticValue(const ParameterValue& value, ParameterValue& out) {
  ParameterValue& current = GetStaticValue(Time());
  // The old value must be saved before the next line overwrites it. That also means value and out
  // have to be different objects, or the new value would be lost here.
  out.Assign(current);
  current.Assign(value);
  Broadcast(msg_StaticValueChanged, GetKeyframeSpan());
}

void KeyframedParameter::SetKeyframingEnabled(bool enabled) {
  if (enabled == mKeyframingEnabled) return;
  Record(std::make_unique<KeyframedParameterStateChangeKeyframingEnabled>(mKeyframingEnabled));
  mKeyframingEnabled = enabled;
  // With fewer than two keys the default span is sent. GetKeyframeSpan would then ask the
  // composition for its time, and this call does not need one.
  Range<Time> span;
  if (mKeys.size() >= 2) span = GetKeyframeSpan();
  Broadcast(msg_KeyframingEnabledChanged, span);
}

void KeyframedParameter::SetExtrapolation(SInt32 mode) {
  if (mode < kExtrapolateHold || mode > kExtrapolateReverseCycle)
    ThrowLException(kGenericError, "parameter: extrapolation {}, 1 to 4 allowed", mode);
  if (mode == mTimeMode) return;
  // The span first: without a composition it fails before anything is recorded.
  Range<Time> span = GetWholeSpan();
  Record(std::make_unique<KeyframedParameterStateChangeExtrapolation>(mTimeMode));
  mTimeMode = mode;
  Broadcast(msg_TimeModeChanged, span);
}

// Unlike SetExtrapolation it neither checks the mode nor records the change, so the caller must
// pass 1 to 4; another mode makes GetValueAt throw as soon as keys are in use.
void KeyframedParameter::SetTimeMode(SInt32 mode) {
  if (mode == mTimeMode) return;
  Range<Time> span = GetWholeSpan();
  mTimeMode = mode;
  Broadcast(msg_TimeModeChanged, span);
}

void KeyframedParameter::SnapToFrame(Time& t) const {
  ParameterGraph& graph = GetCompGraph();
  // Goes to a frame number and back, which leaves the time of that frame. Moved and pasted keys
  // pass through here, so they come to stand on frames.
  t = graph.FrameToTime(graph.TimeToFrame(t));
}

// Finding keys

Keyframe* KeyframedParameter::KeyAt(KeyPosition p) const {
  if (p < 0 || p >= GetKeyframeCount()) return nullptr;
  return mKeys[size_t(p)];
}

// Finds the first key at or after t, or the count when all keys are earlier. It stops at the first
// match and so needs the list sorted.
KeyPosition KeyframedParameter::LowerBound(const Time& t) const {
  KeyPosition p = 0;
  while (p < GetKeyframeCount() && !(mKeys[size_t(p)]->GetTime() >= t)) ++p;
  return p;
}

// Looks for an equal time without relying on the order of the list, because MoveSelectedKeyframes
// calls it while some keys have already moved. Returns the count when there is none.
KeyPosition KeyframedParameter::ExactPosition(const Time& t) const {
  KeyPosition p = 0;
  while (p < GetKeyframeCount() && !(mKeys[size_t(p)]->GetTime() == t)) ++p;
  return p;
}

KeyPosition KeyframedParameter::PositionOf(const Keyframe* key) const {
  auto it = std::find(mKeys.begin(), mKeys.end(), key);
  return KeyPosition(it - mKeys.begin());
}

bool KeyframedParameter::FindKeyframeAtTime(const Time& t, KeyPosition* position) const {
  *position = LowerBound(t);
  // The position is set even when the answer is false; it is then the place where a key at this
  // time belongs.
  return *position < GetKeyframeCount() && mKeys[size_t(*position)]->GetTime() == t;
}

bool KeyframedParameter::FindKeyframeByID(const ObjectID& id, KeyPosition* position) const {
  KeyPosition p = 0;
  while (p < GetKeyframeCount() && mKeys[size_t(p)]->GetObjectID() != id) ++p;
  *position = p;
  return p < GetKeyframeCount();
}

void KeyframedParameter::FindKeyframesByIDs(const std::vector<ObjectID>& ids,
                                            std::vector<KeyPosition>& positions) const {
  if (mKeys.empty()) return;
  for (const ObjectID& id : ids) {
    KeyPosition p = 0;
    FindKeyframeByID(id, &p);
    // An id that is not found still adds an entry, the key count, so the positions stay in step
    // with the ids. With no keys at all nothing is added.
    positions.push_back(p);
  }
}

// With keys at 10, 20 and 30, time 25 gives left 1 and right 2, time 20 gives 1 and 1, time 5
// gives -1 and 0, and time 35 gives 2 and 3. Callers must test for the two outer cases before
// using a position as an index.
void KeyframedParameter::FindBracketingKeyframes(const Time& t, KeyPosition* left,
                                                 KeyPosition* right) const {
  *right = LowerBound(t);
  if (*right < GetKeyframeCount() && mKeys[size_t(*right)]->GetTime() == t)
    *left = *right;
  else
    *left = *right - 1;
}

void KeyframedParameter::FindKeyframesInRange(const Range<Time>& r, KeyPosition* first,
                                              KeyPosition* last) const {
  if (r.IsEmpty() || r.IsZeroLength())
    ThrowLException(kGenericError, "parameter: finding keys in an empty or zero-length range");
  KeyPosition ignored = 0;
  // Takes the right neighbour of the start and the left neighbour of the end, so keys exactly on
  // either end are included. If no key lies in the range, first is greater than last: keys at 10
  // and 20 with range 12 to 18 give 1 and 0.
  FindBracketingKeyframes(r.GetStart(), &ignored, first);
  FindBracketingKeyframes(r.GetEnd(), last, &ignored);
}

// Adding and removing keys

void KeyframedParameter::Record(std::unique_ptr<ParameterSubState> subState) {
  // With no pending state the entry is simply destroyed, so callers may record without asking
  // first.
  if (ParameterState* pending = GetPendingState()) pending->AddSubState(std::move(subState));
}

void KeyframedParameter::Broadcast(MessageT message, const Range<Time>& span) {
  // Tested before the message is built. The message object lives on the stack in both branches
  // below, so listeners must not keep its address.
  if (!IsBroadcastOpen()) return;
  // Repeated keys carry a change of one key to every time outside the keyed span.
  if (RepeatsKeys() && message != msg_KeyframeSelectionChanged && message != msg_TimeModeChanged &&
      !span.IsEmpty()) {
    const Time& base = span.GetStart();
    ParameterChangeMessage change(this, Range<Time>(MinusInfinity(base), PlusInfinity(base)));
    BroadcastMessage(message, &change);
    return;
  }
  ParameterChangeMessage change(this, span);
  BroadcastMessage(message, &change);
}

// Returns the new key, or null in two cases: a key already stood at the time and took the value,
// or the attributes allow none of the three kinds. The parameter keeps ownership of the key
// returned.
Keyframe* KeyframedParameter::AddKeyframe(const ParameterValue& value, const Time& t) {
  KeyPosition p = LowerBound(t);
  KeyPosition end = GetKeyframeCount();
  if (p != end && mKeys[size_t(p)]->GetTime() == t) {
    SetValue(value, t);
    return nullptr;
  }
  // The key to the left, or the first key itself when the new one goes in front of it. So in front
  // of an S-curve key both neighbours are that key and the new one becomes an S-curve too, while
  // past the last key p equals end and it becomes linear.
  KeyPosition prev = mKeys.empty() ? end : (p == 0 ? p : p - 1);
  ParameterUIAttributes* ui = GetUIAttributes();
  auto allows = [&](SInt32 kind) { return ui != nullptr && ui->AllowsKeyframeKind(kind); };
  std::unique_ptr<Keyframe> key;
  if (allows(kLinearKeyframe)) {
    bool betweenCurves = prev != end && mKeys[size_t(prev)]->GetKind() == kSCurveKeyframe &&
                         p != end && mKeys[size_t(p)]->GetKind() == kSCurveKeyframe;
    if (betweenCurves)
      key = std::make_unique<SCurveKeyframe>(value, t);
    else
      key = std::make_unique<LinearKeyframe>(value, t);
  } else if (allows(kSCurveKeyframe)) {
    key = std::make_unique<SCurveKeyframe>(value, t);
  } else if (allows(kHoldKeyframe)) {
    key = std::make_unique<HoldKeyframe>(value, t);
  } else {
    return nullptr;
  }
  // Taken before the move, which empties the unique_ptr. The key object stays at the same address
  // in the list.
  Keyframe* added = key.get();
  InsertKeyframe(std::move(key));
  return added;
}

void KeyframedParameter::InsertKeyframe(std::unique_ptr<Keyframe> key) {
  if (!key) ThrowLException(kNilPointerError, "parameter: inserting no key");
  KeyPosition p = LowerBound(key->GetTime());
  if (p < GetKeyframeCount() && mKeys[size_t(p)]->GetTime() == key->GetTime()) {
    // While changes are recorded, replacing a key would lose the old one without an entry in the
    // record, so the caller must remove it first. Without recording the old key is deleted and the
    // new one takes its place.
    if (IsRecording())
      ThrowLException(kGenericError, "parameter: a key at time {} is already there",
                      key->GetTime().GetValue());
    delete mKeys[size_t(p)];
    mKeys.erase(mKeys.begin() + p);
  }
  // Done before the key is recorded and announced, so both already see its id. Without an id
  // source the key goes in as it is, and IssueMissingIDs can supply the id later.
  if (ObjectIDSource* ids = FindIDSource()) IssueKeyID(*ids, *key);
  Keyframe* inserted = key.release();
  // Position p is still right after a replacement was erased, and inserting there keeps the list
  // sorted.
  mKeys.insert(mKeys.begin() + p, inserted);
  Record(std::make_unique<KeyframedParameterStateInsertKeyframe>(*inserted));
  Broadcast(msg_KeyframeInserted, GetKeyframeChangeSpan(inserted->GetTime()));
}

std::unique_ptr<Keyframe> KeyframedParameter::RemoveKeyframe(KeyPosition p) {
  Keyframe* key = KeyAt(p);
  if (key == nullptr)
    ThrowLException(kGenericError, "parameter: no key at position {} of {}", p, mKeys.size());
  // Computed while the key is still in the list, because GetKeyframeChangeSpan looks it up by time
  // and throws when it is missing. The message itself goes out after the removal.
  Range<Time> span = GetKeyframeChangeSpan(key->GetTime());
  Record(std::make_unique<KeyframedParameterStateDeleteKeyframes>(*key));
  mKeys.erase(mKeys.begin() + p);
  std::unique_ptr<Keyframe> owned(key);
  Broadcast(msg_KeyframeRemoved, span);
  return owned;
}

// The returned unique_ptr is dropped at once, which deletes the key.
void KeyframedParameter::DeleteKeyframe(KeyPosition p) { RemoveKeyframe(p); }

void KeyframedParameter::DeleteAllKeyframes() {
  Record(std::make_unique<KeyframedParameterStateDeleteKeyframes>(mKeys));
  DestroyAllKeyframes();
  // The list is empty by now, so GetKeyframeSpan gives the whole of time.
  Broadcast(msg_AllKeyframesDeleted, GetKeyframeSpan());
}

void KeyframedParameter::DestroyAllKeyframes() { DestroyKeys(mKeys); }

void KeyframedParameter::ClearHiddenKeyframes() { DestroyKeys(mHidden); }

// Leaves the keys alone and clears the rest; afterwards the next SetValue may bring a value of
// another kind.
void KeyframedParameter::ResetKeyframing() {
  mTimeMode = 1;
  mKeyframingEnabled = false;
  mValueKind = kNoValueKind;
  mScratch.reset();
  mStatic.reset();
}

std::unique_ptr<ParameterState> KeyframedParameter::EndStateChange() {
  std::unique_ptr<ParameterState> record = Parameter::EndStateChange();
  // Hidden keys last for one state change: while it runs a further move can bring them back, and
  // at its end they are deleted for good.
  ClearHiddenKeyframes();
  return record;
}

void KeyframedParameter::KeyframeChanged(Keyframe& key) {
  Record(std::make_unique<KeyframedParameterStateChangeKeyframe>(key));
  Broadcast(msg_KeyframeChanged, GetKeyframeChangeSpan(key.GetTime()));
}

void KeyframedParameter::TangentsChanged(Keyframe& key) {
  Broadcast(msg_KeyframeTangentsChanged, GetKeyframeChangeSpan(key.GetTime()));
}

void KeyframedParameter::ChangeKeyframeKind(KeyPosition p, SInt32 kind) {
  Keyframe* key = KeyAt(p);
  if (key == nullptr) ThrowLException(kNilPointerError, "parameter: no key at position {}", p);
  if (key->GetKind() == kind) return;
  std::unique_ptr<Keyframe> replacement;
  switch (kind) {
    case kHoldKeyframe:
      replacement = std::make_unique<HoldKeyframe>(*key);
      break;
    case kLinearKeyframe:
      replacement = std::make_unique<LinearKeyframe>(*key);
      break;
    case kSCurveKeyframe:
      replacement = std::make_unique<SCurveKeyframe>(*key);
      break;
    default:
      // An unknown kind is refused here, before the old key has been touched.
      ThrowLException(kGenericError, "parameter: keyframe kind {}, 0 to 2 allowed", kind);
  }
  replacement->SetSelected(key->IsSelected());
  Time t = replacement->GetTime();
  // The old key must go first, since InsertKeyframe refuses a second key at the same time while
  // recording. From here on the pointer key is dangling. The replacement does not take over the
  // old id, so an id kept elsewhere no longer finds this key.
  DeleteKeyframe(p);
  InsertKeyframe(std::move(replacement));
  Broadcast(msg_KeyframeChanged, GetKeyframeChangeSpan(t));
  BroadcastChanged();
}

// Selection

bool KeyframedParameter::HasSelectedKeyframes() const {
  return std::any_of(mKeys.begin(), mKeys.end(), [](const Keyframe* k) { return k->IsSelected(); });
}

// Returns whether anything changed and stays silent otherwise. The key must belong to this
// parameter, because the span of the message is looked up by its time.
bool KeyframedParameter::SelectKeyframe(Keyframe* key) {
  if (key == nullptr || key->IsSelected()) return false;
  key->SetSelected(true);
  Broadcast(msg_KeyframeSelectionChanged, GetKeyframeChangeSpan(key->GetTime()));
  return true;
}

bool KeyframedParameter::DeselectKeyframe(Keyframe* key) {
  if (key == nullptr || !key->IsSelected()) return false;
  key->SetSelected(false);
  Broadcast(msg_KeyframeSelectionChanged, GetKeyframeChangeSpan(key->GetTime()));
  return true;
}

bool KeyframedParameter::SelectAllKeyframes() {
  bool changed = false;
  for (Keyframe* key : mKeys) {
    if (!key->IsSelected()) {
      key->SetSelected(true);
      changed = true;
    }
  }
  if (changed) Broadcast(msg_KeyframeSelectionChanged, GetKeyframeSpan());
  return changed;
}

bool KeyframedParameter::SetSelectedKeyframes(const KeyframeList& keys) {
  if (mKeys.empty()) return false;
  bool changed = false;
  for (Keyframe* key : mKeys) {
    // The list is the complete new selection: keys missing from it are deselected. One message
    // covers all changes, and none is sent when the selection was the same already.
    bool select = std::find(keys.begin(), keys.end(), key) != keys.end();
    if (key->IsSelected() != select) {
      key->SetSelected(select);
      changed = true;
    }
  }
  if (changed) Broadcast(msg_KeyframeSelectionChanged, GetKeyframeSpan());
  return changed;
}

bool KeyframedParameter::SelectOnlyKeyframe(Keyframe* key) {
  KeyframeList only;
  // A null key leaves the list empty, which deselects everything.
  if (key != nullptr) only.push_back(key);
  return SetSelectedKeyframes(only);
}

void KeyframedParameter::GetSelectedKeyframes(KeyframeList& out) const {
  out.clear();
  for (Keyframe* key : mKeys)
    if (key->IsSelected()) out.push_back(key);
}

void KeyframedParameter::RemoveSelectedKeyframes(std::vector<std::unique_ptr<Keyframe>>& out) {
  out.clear();
  if (mKeys.empty()) return;
  // Runs from the back, so erasing a key does not shift the positions still to be visited. The
  // reversal afterwards puts the removed keys back in time order.
  for (KeyPosition p = GetKeyframeCount() - 1; p >= 0; --p)
    if (mKeys[size_t(p)]->IsSelected()) out.push_back(RemoveKeyframe(p));
  std::reverse(out.begin(), out.end());
  if (out.empty()) return;
  Range<Time> span;
  // The removed keys are gone from the list, so this finds the neighbours that remain. Of keys at
  // 10, 20, 30 and 40 with 20 and 30 removed, the span is 10 to 40.
  GetAffectedSpan(out.front()->GetTime(), out.back()->GetTime(), span);
  Broadcast(msg_SelectedKeyframesRemoved, span);
}

void KeyframedParameter::DeleteSelectedKeyframes() {
  if (!HasSelectedKeyframes()) return;
  std::vector<std::unique_ptr<Keyframe>> removed;
  RemoveSelectedKeyframes(removed);
}

// Moving keys

void KeyframedParameter::OffsetAllKeyframes(const Time& delta) {
  for (Keyframe* key : mKeys) {
    Time t = key->GetTime() + delta;
    SnapToFrame(t);
    key->SetTime(t);
  }
  Broadcast(msg_KeyframesMoved, GetKeyframeSpan());
}

// Moves in three steps: shift the selected keys and note what they cover, bring back hidden keys
// whose place is free again, then hide the covered ones. A key moved from 10 to 20 hides the one
// at 20; moved on to 30, it lets that key return. Nothing is lost until the state change ends.
void KeyframedParameter::MoveSelectedKeyframes(const Time& delta) {
  if (delta.GetValue() == 0) return;
  std::vector<Keyframe*> covered;
  std::vector<Time> vacated;
  std::vector<Keyframe*> moved;
  auto cover = [&](Keyframe* key) {
    // Kept free of duplicates, since a key listed twice would be erased from the list and stored
    // as hidden twice.
    if (std::find(covered.begin(), covered.end(), key) == covered.end()) covered.push_back(key);
  };
  for (Keyframe* key : mKeys) {
    if (!key->IsSelected()) continue;
    Time t0 = key->GetTime();
    Time t1 = t0 + delta;
    SnapToFrame(t1);
    KeyPosition p = ExactPosition(t1);
    // A selected key on the target time is left out, because it is moving too and will be dealt
    // with in its own turn.
    if (p < GetKeyframeCount() && !mKeys[size_t(p)]->IsSelected()) cover(mKeys[size_t(p)]);
    // Two moved keys on one time: the later move wins, the earlier key is hidden.
    for (Keyframe* earlier : moved)
      if (earlier->GetTime() == t1) cover(earlier);
    vacated.push_back(t0);
    // From here to the sort at the end the list may be out of order, so only searches that do not
    // depend on the order are used in between.
    key->SetTime(t1);
    moved.push_back(key);
  }
  // Looked up by pointer each time, because every erase shifts the positions behind it.
  for (Keyframe* key : covered) mKeys.erase(mKeys.begin() + PositionOf(key));
  for (const Time& t : vacated) {
    // A hidden key comes back only where no key stands now.
    if (ExactPosition(t) != GetKeyframeCount()) continue;
    auto it = std::find_if(mHidden.begin(), mHidden.end(),
                           [&](const Keyframe* k) { return k->GetTime() == t; });
    if (it == mHidden.end()) continue;
    mKeys.push_back(*it);
    mHidden.erase(it);
  }
  for (Keyframe* key : covered) {
    auto it = std::find_if(mHidden.begin(), mHidden.end(),
                           [&](const Keyframe* k) { return k->GetTime() == key->GetTime(); });
    // At most one hidden key is kept for a time; the one covered last replaces an older one, so
    // the search for a key to bring back has a single answer.
    if (it != mHidden.end()) {
      delete *it;
      mHidden.erase(it);
    }
    mHidden.push_back(key);
  }
  // Restores the order by time that LowerBound and the spans need, after keys were shifted and
  // returning ones were appended at the end.
  std::stable_sort(mKeys.begin(), mKeys.end(), [](const Keyframe* a, const Keyframe* b) {
    return a->GetTime() < b->GetTime();
  });
  Broadcast(msg_KeyframesMoved, GetKeyframeSpan());
}

// Spans

Range<Time> KeyframedParameter::GetWholeSpan() const {
  // The current time serves merely as the base from which the two infinite times are made; it does
  // not limit the span.
  Time base = GetCompGraph().GetCurrentTime();
  return Range<Time>(MinusInfinity(base), PlusInfinity(base));
}

Range<Time> KeyframedParameter::GetKeyframeSpan() {
  // A single key, or none, gives a constant value, so a change to it concerns all times.
  if (mKeys.size() < 2) return GetWholeSpan();
  return Range<Time>(mKeys.front()->GetTime(), mKeys.back()->GetTime());
}

void KeyframedParameter::GetKeyframeChangeSpan(const Time& keyTime, Range<Time>& out) {
  if (mKeys.size() < 2) {
    out = GetKeyframeSpan();
    return;
  }
  KeyPosition p = ExactPosition(keyTime);
  if (p == GetKeyframeCount())
    ThrowLException(kGenericError, "parameter: no key at time {} for its change span",
                    keyTime.GetValue());
  // Starts from the whole keyed span and draws each side in to just inside the neighbouring key,
  // whose own value does not change. With keys at 10, 20 and 30 the key at 20 gives 11 to 29 and
  // the key at 10 gives 10 to 19.
  out = GetKeyframeSpan();
  if (p > 0) {
    const Time& prev = mKeys[size_t(p - 1)]->GetTime();
    out.SetStart(Time(prev.GetValue() + 1, prev));
  }
  if (p < GetKeyframeCount() - 1) {
    const Time& next = mKeys[size_t(p + 1)]->GetTime();
    out.SetEnd(Time(next.GetValue() - 1, next));
  }
}

Range<Time> KeyframedParameter::GetKeyframeChangeSpan(const Time& keyTime) {
  Range<Time> span;
  GetKeyframeChangeSpan(keyTime, span);
  return span;
}

void KeyframedParameter::GetSpanBetween(KeyPosition a, KeyPosition b, Range<Time>& out) {
  if (mKeys.empty()) {
    out = GetWholeSpan();
    return;
  }
  Time base = GetCompGraph().GetCurrentTime();
  // A position below 0 or at the count stands for a missing neighbour, as FindBracketingKeyframes
  // reports it, and opens the span on that side.
  Time start = a < 0 ? MinusInfinity(base) : mKeys[size_t(a)]->GetTime();
  Time end = b >= GetKeyframeCount() ? PlusInfinity(base) : mKeys[size_t(b)]->GetTime();
  out.Set(start, end);
}

void KeyframedParameter::GetAffectedSpan(const Time& t1, const Time& t2, Range<Time>& out) {
  KeyPosition left = 0;
  KeyPosition right = 0;
  FindBracketingKeyframes(t1, &left, &right);
  Range<Time> first;
  GetSpanBetween(left, right, first);
  FindBracketingKeyframes(t2, &left, &right);
  Range<Time> second;
  GetSpanBetween(left, right, second);
  // Takes the outer ends of the two spans, so the result covers both and everything between them,
  // whichever time comes first.
  Time start = second.GetStart() < first.GetStart() ? second.GetStart() : first.GetStart();
  Time end = second.GetEnd() > first.GetEnd() ? second.GetEnd() : first.GetEnd();
  out.Set(start, end);
}

// Keys are compared by address, from the front and from the back, to find the part that differs.
// Old A B C D and new A B X D share two at the front and one at the back, so the span runs from B
// to D. A side with nothing in common stays open.
void KeyframedParameter::GetReplacedSpan(const KeyframeList& oldKeys, const KeyframeList& newKeys,
                                         Range<Time>& out) {
  Range<Time> whole = GetWholeSpan();
  Time start = whole.GetStart();
  Time end = whole.GetEnd();
  if (newKeys.size() >= 2) {
    size_t front = 0;
    while (front < oldKeys.size() && front < newKeys.size() && oldKeys[front] == newKeys[front])
      ++front;
    if (front > 0) start = newKeys[front - 1]->GetTime();
    if (oldKeys.size() >= 2) {
      size_t o = oldKeys.size() - 1;
      size_t n = newKeys.size() - 1;
      size_t run = 0;
      bool all = true;
      while (n >= 1 && o >= 1) {
        if (oldKeys[o] != newKeys[n]) {
          all = false;
          break;
        }
        ++run;
        --o;
        --n;
      }
      if (run > 0) end = all ? newKeys[1]->GetTime() : newKeys[n + 1]->GetTime();
    }
  }
  out.SetStart(start);
  out.SetEnd(end);
}

// Snapshots, copy and paste

Handle KeyframedParameter::CopyKeyframesToHandle() const {
  Handle block = NewHandle(0);
  if (block == nullptr) ThrowLException(kNilPointerError, "parameter: no snapshot block");
  MemoryWriter writer(block, kNativeOrder);
  LStream& stream = *writer.GetStream();
  stream.WriteUInt32(mKeyframingEnabled ? 1 : 0);
  stream.WriteUInt32(UInt32(mKeys.size()));
  for (const Keyframe* key : mKeys) writer.WriteObject(*key);
  return writer.DetachDataHandle();
}

void KeyframedParameter::ReplaceKeyframesFromHandle(Handle block, bool renewIDs) {
  if (block == nullptr) ThrowLException(kNilPointerError, "parameter: replacing from no block");
  std::vector<std::unique_ptr<Keyframe>> keys;
  bool enabled = false;
  {
    // Read in full before anything changes, so a damaged block leaves the keys as they were.
    MemoryReader reader(block, kNativeOrder);
    reader.SetContext(GetReadContext());
    // Detaches the caller's block on each way out, including a throw while reading, so the
    // reader's end does not take the block with it.
    struct Detach {
      MemoryReader& reader;
      ~Detach() { reader.DetachDataHandle(); }
    } detach{reader};
    LStream& stream = *reader.GetStream();
    enabled = stream.ReadUInt32() != 0;
    ReadKeyObjects(reader, stream, stream.ReadUInt32(), keys);
  }
  std::vector<Keyframe*> oldKeys;
  // Emptied before keyframing is switched, so that SetKeyframingEnabled sees no keys and does not
  // announce a span of the old ones. The old keys stay alive for the comparison below.
  oldKeys.swap(mKeys);
  if (enabled != mKeyframingEnabled) SetKeyframingEnabled(enabled);
  for (auto& key : keys) mKeys.push_back(key.release());
  for (Keyframe* key : mKeys) key->ResolveTree(this, renewIDs);
  // Comes after ResolveTree, which with renewIDs has reset the keys' ids; new ones are then issued
  // for those.
  if (ObjectIDSource* ids = FindIDSource()) IssueMissingIDs(*ids);
  Range<Time> span;
  GetReplacedSpan(oldKeys, mKeys, span);
  DestroyKeys(oldKeys);
  Broadcast(msg_KeyframesReplaced, span);
}

void KeyframedParameter::WriteSelectedKeyframes(StreamWriter& writer, LStream& stream,
                                                Time& firstTime) const {
  KeyframeList selected;
  GetSelectedKeyframes(selected);
  if (selected.empty()) ThrowLException(kGenericError, "parameter: copying with no key selected");
  // Handed back so that a caller can work out the offset for pasting. It is the earliest selected
  // key, as the list is in time order.
  firstTime = selected.front()->GetTime();
  stream.WriteUInt32(UInt32(selected.size()));
  for (const Keyframe* key : selected) writer.WriteObject(*key);
}

void KeyframedParameter::ReadKeyframes(StreamReader& reader, LStream& stream,
                                       std::vector<std::unique_ptr<Keyframe>>& out) {
  ReadKeyObjects(reader, stream, stream.ReadUInt32(), out);
}

// Takes over the keys and leaves the vector empty. They go in one by one through InsertKeyframe,
// so a key already at a snapped time is replaced, or the call throws while changes are being
// recorded.
void KeyframedParameter::PasteKeyframes(std::vector<std::unique_ptr<Keyframe>>& keys,
                                        const Time& offset) {
  if (!mKeyframingEnabled) SetKeyframingEnabled(true);
  for (auto& key : keys) {
    Time t = key->GetTime() + offset;
    SnapToFrame(t);
    key->SetTime(t);
    InsertKeyframe(std::move(key));
  }
  keys.clear();
}

// Sampling

void KeyframedParameter::SampleCurve(CurveSampleList& out, SInt32 d, const Range<Time>& r,
                                     double stepSeconds, SInt32 mode) {
  if (!(stepSeconds > 0.0))
    ThrowLException(kGenericError, "parameter: sampling step {} s, above 0 allowed", stepSeconds);
  if (mKeys.size() < 2) return;
  KeyPosition left = 0;
  KeyPosition right = 0;
  FindBracketingKeyframes(r.GetStart(), &left, &right);
  // The range starts exactly on a key, so the segment to its right is the first to sample. If that
  // was the last key, right now equals the count and the next test returns.
  if (left == right) ++right;
  const KeyPosition end = GetKeyframeCount();
  if (left < 0 || right >= end) return;  // no segment at the range's start
  ParameterUIAttributes* ui = GetUIAttributes();
  Time pieceStart = r.GetStart();
  for (;;) {
    const Keyframe& l = *mKeys[size_t(left)];
    const Keyframe& rk = *mKeys[size_t(right)];
    Time pieceEnd = r.GetEnd() < rk.GetTime() ? r.GetEnd() : rk.GetTime();
    double tl = l.GetTime().GetSeconds();
    double tr = rk.GetTime().GetSeconds();
    double dur = tr - tl;
    // Turns times into positions within the segment. For a segment from 2 s to 6 s and a piece
    // from 3 s to 5 s, u runs from 0.25 to 0.75, and the mapping u x 4 + 2 leads back to 3 and 5
    // on the x axis.
    double u0 = (pieceStart.GetSeconds() - tl) / dur;
    double u1 = (pieceEnd.GetSeconds() - tl) / dur;
    CurveXMapping x{dur, tl};
    // The step is given in seconds and the samplers want it in u: 0.5 s on a segment of 4 s is
    // 0.125.
    double du = stepSeconds / (tr - tl);
    // The S-curve sampling throws on a step that is not above 0, so a step that comes out as 0 or
    // NaN is replaced by a tiny one.
    if (!(du > 0)) du = 1e-8;
    if (mode == 1)
      l.SampleVelocity(rk, d, u0, u1, x, du, out);
    else
      l.SampleSegment(rk, d, u0, u1, x, du, out, ui != nullptr && ui->HasLimits(),
                      ui != nullptr ? ui->GetMinimum(d) : 0.0,
                      ui != nullptr ? ui->GetMaximum(d) : 0.0);
    // The range ends within this segment or on its right key; otherwise the next segment is taken,
    // starting from its left key.
    if (r.GetEnd() <= rk.GetTime()) return;
    ++left;
    ++right;
    if (right >= end) return;
    pieceStart = mKeys[size_t(left)]->GetTime();
  }
}

// Streaming

void KeyframedParameter::ResolveTree(StreamableObject* parent, bool renewIDs) {
  Parameter::ResolveTree(parent, renewIDs);
  for (Keyframe* key : mKeys) key->ResolveTree(this, renewIDs);
  if (mStatic) mStatic->ResolveTree(this, renewIDs);
  // Last, because resolving with renewIDs resets the ids of the keys. Without an id source they
  // stay unissued for now.
  if (ObjectIDSource* ids = FindIDSource()) IssueMissingIDs(*ids);
}

void KeyframedParameter::IssueMissingIDs(ObjectIDSource& ids) {
  Parameter::IssueMissingIDs(ids);
  for (Keyframe* key : mKeys) IssueKeyID(ids, *key);
  // Hidden keys need ids as well, since a move can put them back into the list.
  for (Keyframe* key : mHidden) IssueKeyID(ids, *key);
}

void KeyframedParameter::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kVersion);
  WriteData(stream, writer);
}

void KeyframedParameter::WriteData(LStream& stream, StreamWriter& writer) const {
  // ReadData expects a static value at its fixed place, even when keys are in use, so a parameter
  // without one is refused before any of its data is written.
  if (!mStatic) ThrowLException(kNilPointerError, "parameter: writing without a static value");
  Parameter::WriteData(stream, writer);
  stream.WriteBoolean(mKeyframingEnabled);
  stream.WriteInt32(mTimeMode);
  writer.WriteObject(*mStatic);
  stream.WriteUInt32(UInt32(mKeys.size()));
  for (const Keyframe* key : mKeys) writer.WriteObject(*key);
}

void KeyframedParameter::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  Parameter::ReadData(stream, version, reader);
  mKeyframingEnabled = stream.ReadBoolean();
  mTimeMode = stream.ReadInt32();
  mStatic.reset();
  // Frees the keys of an object that is read into again; the new ones are appended further down.
  DestroyAllKeyframes();
  ClearHiddenKeyframes();
  std::unique_ptr<StreamableObject> object = reader.ReadNewObject();
  // The object keeps ownership until its class is known, so a wrong one is freed when the
  // exception leaves. Then release and reset pass the same object on to the parameter.
  auto* value = dynamic_cast<ParameterValue*>(object.get());
  if (value == nullptr)
    ThrowLException(kNilPointerError, "parameter stream: static value expected, class {}",
                    TagText(object->GetStreamTag()));
  object.release();
  mStatic.reset(value);
  std::vector<std::unique_ptr<Keyframe>> keys;
  // Read into a temporary list first, so a failure among the keys does not leave part of them in
  // the parameter.
  ReadKeyObjects(reader, stream, stream.ReadUInt32(), keys);
  for (auto& key : keys) mKeys.push_back(key.release());
}

// A parameter's stream nests values, keys and attributes, and the reader creates such objects by
// their class tags. This registers those classes along with the parameter's own.
void RegisterKeyframedParameterClasses() {
  RegisterParameterValueClasses();
  RegisterKeyframeClasses();
  RegisterUIAttributesClasses();
  RegisterEffectParameterClasses();
  RegisterStreamClass(KeyframedParameter::kStreamTag, CreateStreamable<KeyframedParameter>);
}
