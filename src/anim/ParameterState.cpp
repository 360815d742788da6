/*
 * Stores the steps of an undoable parameter change and replays them. Values and keys are written
 * to memory blocks as stream objects and read back as new objects at each undo or redo.
 * ParameterState turns its ids into the live parameter and runs the sub-states backwards for undo,
 * forwards for redo. Insert and delete steps keep their snapshot unchanged and do opposite things
 * in the two directions; the other kinds swap what they hold with what the parameter holds, so one
 * Exchange serves both. Undo and redo of a record therefore have to alternate, starting with undo.
 */
#include "anim/ParameterState.h"

#include "anim/KeyframedParameter.h"
#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"

namespace {

// The machine's own byte order: snapshots never leave the running program.
constexpr SInt32 kNativeOrder = 2;

// Runs `body` on a writer over a new, empty block. Detaching takes the finished block away from
// the writer, and the caller then owns it; here it ends up in a SnapshotBlock.
template <class Body>
Handle WriteSnapshot(Body body) {
  Handle block = NewHandle(0);
  if (block == nullptr) ThrowLException(kNilPointerError, "parameter undo: no snapshot block");
  MemoryWriter writer(block, kNativeOrder);
  body(writer, *writer.GetStream());
  return writer.DetachDataHandle();
}

// The block stays the snapshot's whatever the body throws. The values read go into `into`, so
// they read in its composition's context.
template <class Body>
void ReadSnapshot(Handle block, const Parameter& into, Body body) {
  MemoryReader reader(block, kNativeOrder);
  reader.SetContext(into.GetReadContext());
  // Declared after `reader`, so it is destroyed first, on a throw as well: the reader has let go
  // of the block before its own destructor runs. The snapshot needs the block again for the next
  // undo or redo.
  struct Detach {
    MemoryReader& reader;
    ~Detach() { reader.DetachDataHandle(); }
  } detach{reader};
  body(reader, *reader.GetStream());
}

Handle SnapshotOf(const StreamableObject& object) {
  return WriteSnapshot([&](StreamWriter& w, LStream&) { w.WriteObject(object); });
}

std::unique_ptr<Keyframe> ReadKey(Handle block, const Parameter& into) {
  std::unique_ptr<Keyframe> key;
  ReadSnapshot(block, into,
               [&](StreamReader& r, LStream&) { key = r.ReadNewObjectOf<Keyframe>(); });
  return key;
}

KeyframedParameter& Keyed(Parameter& parameter) {
  auto* keyed = dynamic_cast<KeyframedParameter*>(&parameter);
  if (keyed == nullptr) ThrowLException(kNilPointerError, "parameter undo: not keyframed");
  return *keyed;
}

KeyPosition FindKeyAt(KeyframedParameter& parameter, const Time& t) {
  KeyPosition p = 0;
  // Position 0 is a valid key, so the returned flag, not `p`, has to tell a match from a miss.
  // Without the throw a miss could end in deleting the first key.
  if (!parameter.FindKeyframeAtTime(t, &p))
    ThrowLException(kGenericError, "parameter undo: no key at time {} to undo", t.GetValue());
  return p;
}

}  // namespace

SnapshotBlock::~SnapshotBlock() {
  if (mBlock != nullptr) DisposeHandle(mBlock);
}

void SnapshotBlock::Replace(Handle block) {
  // Handing in the block already held must not dispose it, hence the second test.
  if (mBlock != nullptr && mBlock != block) DisposeHandle(mBlock);
  mBlock = block;
}

UInt32 SnapshotBlock::GetSize() const {
  return mBlock == nullptr ? 0 : UInt32(GetHandleSize(mBlock));
}

ParameterSubState::~ParameterSubState() = default;

ParameterState::ParameterState(const Parameter& parameter, SInt32 counter)
    : mLocation(parameter.GetLocation()),
      mFinder(parameter.GetCompGraph().GetParameterFinder()),
      mCounter(counter) {}

ParameterState::~ParameterState() = default;

Parameter& ParameterState::FindParameter() const {
  return FindKeyframedParameter(mLocation, mFinder);
}

void ParameterState::Undo() {
  if (mSubStates.empty()) return;
  Parameter& parameter = FindParameter();
  // Later steps were made on the state that earlier ones left. If a key was inserted and then
  // changed, the change has to be swapped back before the insertion is undone, or its key would be
  // gone.
  for (auto it = mSubStates.rbegin(); it != mSubStates.rend(); ++it) (*it)->Undo(parameter);
  parameter.SetStateCounter(mCounter);
}

void ParameterState::Redo() {
  if (mSubStates.empty()) return;
  Parameter& parameter = FindParameter();
  for (auto& subState : mSubStates) subState->Redo(parameter);
  parameter.SetStateCounter(mCounter + 1);
}

void ParameterState::AddSubState(std::unique_ptr<ParameterSubState> subState) {
  // Compares with the last step alone, so steps of types 1, 1, 9, 1 are kept as 1, 9, 1. The first
  // of a run holds the oldest state, which is the one undo has to reach.
  if (!mSubStates.empty() && mSubStates.back()->GetType() == subState->GetType()) return;
  mSubStates.push_back(std::move(subState));
}

UInt32 ParameterState::GetMemoryCost() const {
  UInt32 cost = sizeof(*this);
  for (const auto& subState : mSubStates) {
    // A flat 16 for the sub-state itself, plus its block. A record with one value step and a
    // 40-byte snapshot costs sizeof(ParameterState) + 56; switch and extrapolation steps hold no
    // block and add just the 16.
    cost += 16;
    if (auto* s = dynamic_cast<const KeyframedParameterStateChangeValue*>(subState.get()))
      cost += s->GetSnapshot().GetSize();
    else if (auto* i = dynamic_cast<const KeyframedParameterStateInsertKeyframe*>(subState.get()))
      cost += i->GetSnapshot().GetSize();
    else if (auto* d = dynamic_cast<const KeyframedParameterStateDeleteKeyframes*>(subState.get()))
      cost += d->GetSnapshot().GetSize();
    else if (auto* c = dynamic_cast<const KeyframedParameterStateChangeKeyframe*>(subState.get()))
      cost += c->GetSnapshot().GetSize();
  }
  return cost;
}

// Type 1

KeyframedParameterStateChangeValue::KeyframedParameterStateChangeValue(const ParameterValue& value)
    : mSnapshot(SnapshotOf(value)) {}

void KeyframedParameterStateChangeValue::Exchange(Parameter& parameter) {
  KeyframedParameter& keyed = Keyed(parameter);
  std::unique_ptr<ParameterValue> value;
  ReadSnapshot(mSnapshot.Get(), keyed,
               [&](StreamReader& r, LStream&) { value = r.ReadNewObjectOf<ParameterValue>(); });
  value->ResolveTree(nullptr, false);
  // The clone provides an object of the value's own class to receive the value being replaced,
  // which becomes the new snapshot.
  std::unique_ptr<ParameterValue> old = value->Clone();
  keyed.ExchangeStaticValue(*value, *old);
  mSnapshot.Replace(SnapshotOf(*old));
}

// Type 2

KeyframedParameterStateInsertKeyframe::KeyframedParameterStateInsertKeyframe(const Keyframe& key)
    : mSnapshot(SnapshotOf(key)) {}

// Of the stored key just the time matters here; the key itself is needed by Redo.
void KeyframedParameterStateInsertKeyframe::Undo(Parameter& parameter) {
  KeyframedParameter& keyed = Keyed(parameter);
  std::unique_ptr<Keyframe> key = ReadKey(mSnapshot.Get(), keyed);
  keyed.DeleteKeyframe(FindKeyAt(keyed, key->GetTime()));
}

void KeyframedParameterStateInsertKeyframe::Redo(Parameter& parameter) {
  KeyframedParameter& keyed = Keyed(parameter);
  keyed.InsertKeyframe(ReadKey(mSnapshot.Get(), keyed));
}

// Type 3

namespace {

// The count goes first, then the keys, which is the layout ReadKeys hands to
// KeyframedParameter::ReadKeyframes.
Handle SnapshotOfKeys(const std::vector<const Keyframe*>& keys) {
  return WriteSnapshot([&](StreamWriter& w, LStream& s) {
    s.WriteUInt32(UInt32(keys.size()));
    for (const Keyframe* key : keys) w.WriteObject(*key);
  });
}

std::vector<std::unique_ptr<Keyframe>> ReadKeys(Handle block, const Parameter& into) {
  std::vector<std::unique_ptr<Keyframe>> keys;
  ReadSnapshot(block, into,
               [&](StreamReader& r, LStream& s) { KeyframedParameter::ReadKeyframes(r, s, keys); });
  return keys;
}

}  // namespace

KeyframedParameterStateDeleteKeyframes::KeyframedParameterStateDeleteKeyframes(const Keyframe& key)
    : mSnapshot(SnapshotOfKeys({&key})) {}

KeyframedParameterStateDeleteKeyframes::KeyframedParameterStateDeleteKeyframes(
    const std::vector<Keyframe*>& keys)
    : mSnapshot(SnapshotOfKeys(std::vector<const Keyframe*>(keys.begin(), keys.end()))) {}

void KeyframedParameterStateDeleteKeyframes::Undo(Parameter& parameter) {
  KeyframedParameter& keyed = Keyed(parameter);
  for (auto& key : ReadKeys(mSnapshot.Get(), keyed)) keyed.InsertKeyframe(std::move(key));
}

void KeyframedParameterStateDeleteKeyframes::Redo(Parameter& parameter) {
  KeyframedParameter& keyed = Keyed(parameter);
  // The position is looked up anew for each key, because a deletion can shift the keys behind it.
  for (auto& key : ReadKeys(mSnapshot.Get(), keyed))
    keyed.DeleteKeyframe(FindKeyAt(keyed, key->GetTime()));
}

// Type 6

KeyframedParameterStateChangeKeyframe::KeyframedParameterStateChangeKeyframe(const Keyframe& key)
    : mSnapshot(SnapshotOf(key)) {}

void KeyframedParameterStateChangeKeyframe::Exchange(Parameter& parameter) {
  KeyframedParameter& keyed = Keyed(parameter);
  std::unique_ptr<Keyframe> key = ReadKey(mSnapshot.Get(), keyed);
  KeyPosition p = FindKeyAt(keyed, key->GetTime());
  // The current key has to be saved before it is deleted. Both versions must share one time, as
  // that is how the next exchange finds the key again.
  mSnapshot.Replace(SnapshotOf(*keyed.KeyAt(p)));
  keyed.DeleteKeyframe(p);
  keyed.InsertKeyframe(std::move(key));
}

// Type 8

void KeyframedParameterStateChangeKeyframingEnabled::Exchange(Parameter& parameter) {
  KeyframedParameter& keyed = Keyed(parameter);
  bool was = keyed.IsKeyframingEnabled();
  keyed.SetKeyframingEnabled(mEnabled);
  mEnabled = was;
}

// Type 9

void KeyframedParameterStateChangeExtrapolation::Exchange(Parameter& parameter) {
  KeyframedParameter& keyed = Keyed(parameter);
  SInt32 was = keyed.GetExtrapolation();
  // SetTimeMode is the setter that belongs to GetExtrapolation: both deal in the same mode number.
  keyed.SetTimeMode(mMode);
  mMode = was;
}
