#include "comp/LayerEffect.h"

MissingEffectNode::MissingEffectNode(const std::string& kindName, const ObjectID& id)
    : LayerEffectNode(kStreamTag, false), mKindName(kindName) {
  SetObjectID(id);
  AddInputs(1);
  AddOutput(0);
}

void MissingEffectNode::AddReadParameter(std::unique_ptr<Parameter> parameter) {
  AddParameter(std::move(parameter), nullptr);
}

bool MissingEffectNode::CopySequenceData(std::vector<UInt8>& out) {
  if (!mHasSequenceData) return false;
  out = mSequenceData;
  return true;
}

void MissingEffectNode::TakeSequenceData(const std::vector<UInt8>& data) {
  mSequenceData = data;
  mHasSequenceData = true;
}

CompFramePtr MissingEffectNode::Render(OutputPlug&, const Time& t, EvalContext& context) {
  return PassThrough(t, context);
}
