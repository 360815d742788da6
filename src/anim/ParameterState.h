// The undo record of one parameter state change. Between BeginStateChange and EndStateChange
// every change a keyframed parameter makes appends a sub-state holding a snapshot of what it
// replaced; a change of the same kind as the last one is dropped, so a run of changes (a drag)
// keeps the state from before the run. The record names the parameter by ids only and finds it
// again on each undo and redo.
//
// Snapshots are memory blocks in the machine's byte order (a MemoryWriter, code 2). Reading one
// yields new objects: a key is found again in the parameter by its time, not by identity.
#pragma once

#include <memory>
#include <vector>

#include "anim/Parameter.h"
#include "platform/toolbox/MacTypes.h"

class Keyframe;
class KeyframedParameter;

enum ParameterSubStateType : SInt32 {
  kChangeValueState = 1,
  kInsertKeyframeState = 2,
  kDeleteKeyframesState = 3,
  kChangeKeyframeState = 6,
  kChangeKeyframingEnabledState = 8,
  kChangeExtrapolationState = 9,
};

class ParameterSubState {
 public:
  virtual ~ParameterSubState();
  virtual SInt32 GetType() const = 0;
  // 'nilP' when the parameter is not keyframed.
  virtual void Undo(Parameter& parameter) = 0;
  virtual void Redo(Parameter& parameter) = 0;
};

// A snapshot block, owned.
class SnapshotBlock {
 public:
  SnapshotBlock() = default;
  explicit SnapshotBlock(Handle block) : mBlock(block) {}
  SnapshotBlock(const SnapshotBlock&) = delete;
  SnapshotBlock& operator=(const SnapshotBlock&) = delete;
  ~SnapshotBlock();
  void Replace(Handle block);
  Handle Get() const { return mBlock; }
  UInt32 GetSize() const;

 private:
  Handle mBlock = nullptr;
};

class ParameterState {
 public:
  // The parameter's ids ('nilP' for a missing owner, layer or composition), its composition's
  // finder and the counter.
  ParameterState(const Parameter& parameter, SInt32 counter);
  ParameterState(const ParameterState&) = delete;
  ParameterState& operator=(const ParameterState&) = delete;
  virtual ~ParameterState();

  // Nothing without sub-states; else every sub-state from last to first, then the counter.
  virtual void Undo();
  // Nothing without sub-states; else every sub-state from first to last, then counter + 1.
  virtual void Redo();
  virtual Parameter& FindParameter() const;
  virtual SInt32 GetSubStateCount() const { return SInt32(mSubStates.size()); }
  virtual SInt32 GetCounterBefore() const { return mCounter; }
  virtual SInt32 GetCounterAfter() const { return mCounter + 1; }

  // Takes the sub-state; drops it when the last one has the same type.
  void AddSubState(std::unique_ptr<ParameterSubState> subState);
  const ParameterLocation& GetLocation() const { return mLocation; }
  // Bytes held by the snapshots.
  UInt32 GetMemoryCost() const;

 private:
  ParameterLocation mLocation;
  ParameterFinder* mFinder;
  SInt32 mCounter;
  std::vector<std::unique_ptr<ParameterSubState>> mSubStates;
};

// The static value before a change while keyframing is off; undo and redo swap it.
class KeyframedParameterStateChangeValue : public ParameterSubState {
 public:
  explicit KeyframedParameterStateChangeValue(const ParameterValue& value);
  SInt32 GetType() const override { return kChangeValueState; }
  void Undo(Parameter& parameter) override { Exchange(parameter); }
  void Redo(Parameter& parameter) override { Exchange(parameter); }
  const SnapshotBlock& GetSnapshot() const { return mSnapshot; }

 private:
  void Exchange(Parameter& parameter);
  SnapshotBlock mSnapshot;
};

// An inserted key: undo deletes the key at its time, redo inserts it again.
class KeyframedParameterStateInsertKeyframe : public ParameterSubState {
 public:
  explicit KeyframedParameterStateInsertKeyframe(const Keyframe& key);
  SInt32 GetType() const override { return kInsertKeyframeState; }
  void Undo(Parameter& parameter) override;
  void Redo(Parameter& parameter) override;
  const SnapshotBlock& GetSnapshot() const { return mSnapshot; }

 private:
  SnapshotBlock mSnapshot;
};

// Deleted keys: undo inserts them again, redo deletes the keys at their times.
class KeyframedParameterStateDeleteKeyframes : public ParameterSubState {
 public:
  explicit KeyframedParameterStateDeleteKeyframes(const Keyframe& key);
  explicit KeyframedParameterStateDeleteKeyframes(const std::vector<Keyframe*>& keys);
  SInt32 GetType() const override { return kDeleteKeyframesState; }
  void Undo(Parameter& parameter) override;
  void Redo(Parameter& parameter) override;
  const SnapshotBlock& GetSnapshot() const { return mSnapshot; }

 private:
  SnapshotBlock mSnapshot;
};

// A key before a change; undo and redo swap it with the key at its time.
class KeyframedParameterStateChangeKeyframe : public ParameterSubState {
 public:
  explicit KeyframedParameterStateChangeKeyframe(const Keyframe& key);
  SInt32 GetType() const override { return kChangeKeyframeState; }
  void Undo(Parameter& parameter) override { Exchange(parameter); }
  void Redo(Parameter& parameter) override { Exchange(parameter); }
  const SnapshotBlock& GetSnapshot() const { return mSnapshot; }

 private:
  void Exchange(Parameter& parameter);
  SnapshotBlock mSnapshot;
};

// The extrapolation mode before a change; undo and redo swap it.
class KeyframedParameterStateChangeExtrapolation : public ParameterSubState {
 public:
  explicit KeyframedParameterStateChangeExtrapolation(SInt32 mode) : mMode(mode) {}
  SInt32 GetType() const override { return kChangeExtrapolationState; }
  void Undo(Parameter& parameter) override { Exchange(parameter); }
  void Redo(Parameter& parameter) override { Exchange(parameter); }

 private:
  void Exchange(Parameter& parameter);
  SInt32 mMode;
};

// The keyframing switch before a change; undo and redo swap it.
class KeyframedParameterStateChangeKeyframingEnabled : public ParameterSubState {
 public:
  explicit KeyframedParameterStateChangeKeyframingEnabled(bool enabled) : mEnabled(enabled) {}
  SInt32 GetType() const override { return kChangeKeyframingEnabledState; }
  void Undo(Parameter& parameter) override { Exchange(parameter); }
  void Redo(Parameter& parameter) override { Exchange(parameter); }

 private:
  void Exchange(Parameter& parameter);
  bool mEnabled;
};
