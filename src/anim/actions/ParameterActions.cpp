#include "anim/actions/ParameterActions.h"

#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"

namespace {

constexpr SInt32 kParameterChangeString = 932;
constexpr SInt32 kMultipleParameterChangeString = 933;

std::string AppText(SInt32 number) { return PStrToStdString(GetAppString(number)); }

// Closes the batch however the sub-actions end.
struct StBatch {
  explicit StBatch(ParameterFinder* finder) : finder(finder) {
    if (finder != nullptr) finder->BeginBatchChanges();
  }
  ~StBatch() {
    if (finder != nullptr) finder->EndBatchChanges();
  }
  ParameterFinder* finder;
};

}  // namespace

ParameterStateChangeAction::ParameterStateChangeAction(KeyframedParameter& parameter)
    : KeyframedParameterAction(parameter) {
  parameter.BeginStateChange();
}

void ParameterStateChangeAction::GetDescription(std::string& out) const {
  out = AppText(kParameterChangeString);
}

UInt32 ParameterStateChangeAction::GetMemoryCost() const {
  return sizeof(*this) + (mRecord ? mRecord->GetMemoryCost() : 0);
}

void ParameterStateChangeAction::Redo() {
  KeyframedParameter& parameter = FindParameter();
  if (mFirstRun) {
    mRecord = parameter.EndStateChange();
    mFirstRun = false;
    return;
  }
  if (mRecord) mRecord->Redo();
  parameter.BroadcastChanged();
}

void ParameterStateChangeAction::Undo() {
  KeyframedParameter& parameter = FindParameter();
  if (mRecord) mRecord->Undo();
  parameter.BroadcastChanged();
}

ParameterKeyframeAction::ParameterKeyframeAction(KeyframedParameter& parameter)
    : KeyframedParameterAction(parameter), mBefore(parameter.CopyKeyframesToHandle()) {}

void ParameterKeyframeAction::GetDescription(std::string& out) const {
  out = AppText(kParameterChangeString);
}

UInt32 ParameterKeyframeAction::GetMemoryCost() const {
  return sizeof(*this) + mBefore.GetSize() + mAfter.GetSize();
}

void ParameterKeyframeAction::Redo() {
  KeyframedParameter& parameter = FindParameter();
  if (mFirstRun) {
    mAfter.Replace(parameter.CopyKeyframesToHandle());
    mFirstRun = false;
    return;
  }
  parameter.ReplaceKeyframesFromHandle(mAfter.Get(), false);
  parameter.BroadcastChanged();
}

void ParameterKeyframeAction::Undo() {
  KeyframedParameter& parameter = FindParameter();
  parameter.ReplaceKeyframesFromHandle(mBefore.Get(), false);
  parameter.BroadcastChanged();
}

void MultiParameterAction::GetDescription(std::string& out) const {
  out = AppText(kMultipleParameterChangeString);
}

void MultiParameterAction::TakeFinder(const Parameter& parameter) {
  if (mFinder == nullptr) mFinder = parameter.GetCompGraph().GetParameterFinder();
}

void MultiParameterAction::Redo() {
  StBatch batch(mFinder);
  CompositeUndoAction::Redo();
}

void MultiParameterAction::Undo() {
  StBatch batch(mFinder);
  CompositeUndoAction::Undo();
}

MultiParameterStateChangeAction::MultiParameterStateChangeAction(
    const std::vector<KeyframedParameter*>& parameters) {
  for (KeyframedParameter* p : parameters) {
    if (p == nullptr) ThrowLException(kNilPointerError, "parameter undo: no parameter");
    AddAction(new ParameterStateChangeAction(*p));
    TakeFinder(*p);
  }
}

MultiParameterKeyframeAction::MultiParameterKeyframeAction(
    const std::vector<KeyframedParameter*>& parameters) {
  AddParameters(parameters);
}

void MultiParameterKeyframeAction::AddParameters(
    const std::vector<KeyframedParameter*>& parameters) {
  for (KeyframedParameter* p : parameters) {
    if (p == nullptr) ThrowLException(kNilPointerError, "parameter undo: no parameter");
    AddParameter(*p);
  }
}

void MultiParameterKeyframeAction::AddParameter(KeyframedParameter& parameter) {
  AddAction(new ParameterKeyframeAction(parameter));
  TakeFinder(parameter);
}
