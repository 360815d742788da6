// The undoable actions of parameter edits: a state change of one parameter or of several, and a
// keyframe snapshot of one parameter or of several. Each keeps the parameter's ids and finds it
// again each time it runs through the finder its composition had when the action was made.
//
// The calling order is always: construct the action before the edit (this opens the state
// change or takes the before snapshot), make the edit, then post the action. The first Redo,
// which the undo stack makes at posting, completes the action; later Redo and Undo replay it,
// and each lets the parameter broadcast its change as a whole.
#pragma once

#include <memory>
#include <vector>

#include "anim/KeyframedParameter.h"
#include "anim/ParameterState.h"
#include "base/undo/UndoAction.h"

class KeyframedParameterAction : public UndoAction {
 public:
  UInt32 GetMemoryCost() const override { return sizeof(*this); }
  bool CanRedo() const override { return true; }
  bool CanUndo() const override { return true; }
  bool IsAlreadyDone() const override { return false; }
  // 'nilP' naming the step that found nothing.
  KeyframedParameter& FindParameter() const { return FindKeyframedParameter(mLocation, mFinder); }
  // 'nilP' for a missing owner node, layer or composition.
  void StoreIDs(const Parameter& parameter) {
    mLocation = parameter.GetLocation();
    mFinder = parameter.GetCompGraph().GetParameterFinder();
  }

 protected:
  explicit KeyframedParameterAction(const Parameter& parameter) { StoreIDs(parameter); }

 private:
  ParameterLocation mLocation;
  ParameterFinder* mFinder = nullptr;
};

class ParameterStateChangeAction : public KeyframedParameterAction {
 public:
  static constexpr OSType kTypeCode = 'psAC';

  // Opens the parameter's state change.
  explicit ParameterStateChangeAction(KeyframedParameter& parameter);

  OSType GetTypeCode() const override { return kTypeCode; }
  void GetDescription(std::string& out) const override;
  UInt32 GetMemoryCost() const override;
  // The first time it closes the state change and keeps the record.
  void Redo() override;
  void Undo() override;

 private:
  std::unique_ptr<ParameterState> mRecord;
  bool mFirstRun = true;
};

class ParameterKeyframeAction : public KeyframedParameterAction {
 public:
  static constexpr OSType kTypeCode = 'pkAC';

  // Takes the before snapshot.
  explicit ParameterKeyframeAction(KeyframedParameter& parameter);

  OSType GetTypeCode() const override { return kTypeCode; }
  void GetDescription(std::string& out) const override;
  // The record and both snapshots.
  UInt32 GetMemoryCost() const override;
  // The first time it takes the after snapshot.
  void Redo() override;
  void Undo() override;

 private:
  SnapshotBlock mBefore;
  SnapshotBlock mAfter;
  bool mFirstRun = true;
};

// Sub-actions in a batch of composition changes, so the composition announces one change.
class MultiParameterAction : public CompositeUndoAction {
 public:
  void GetDescription(std::string& out) const override;
  void Redo() override;
  void Undo() override;

 protected:
  // The batch is the first parameter's composition's.
  void TakeFinder(const Parameter& parameter);

 private:
  ParameterFinder* mFinder = nullptr;
};

class MultiParameterStateChangeAction : public MultiParameterAction {
 public:
  static constexpr OSType kTypeCode = 'mpAC';
  explicit MultiParameterStateChangeAction(const std::vector<KeyframedParameter*>& parameters);
  OSType GetTypeCode() const override { return kTypeCode; }
};

class MultiParameterKeyframeAction : public MultiParameterAction {
 public:
  static constexpr OSType kTypeCode = 'mkAC';
  explicit MultiParameterKeyframeAction(const std::vector<KeyframedParameter*>& parameters);
  OSType GetTypeCode() const override { return kTypeCode; }
  void AddParameters(const std::vector<KeyframedParameter*>& parameters);
  void AddParameter(KeyframedParameter& parameter);
};
