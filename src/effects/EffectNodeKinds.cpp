#include "effects/EffectNodeKinds.h"

#include "platform/classlib/LException.h"
#include "platform/toolbox/Files.h"

std::unique_ptr<CompEffectNode> KindEffectNodeMaker::Make(const AEEffectKind& kind,
                                                          const ObjectID* id) const {
  char path[256];
  FSSpecToPath(&kind.GetSpec(), path, sizeof path);
  auto node = std::make_unique<CompEffectNode>(kind.GetMatchName(), id, kind.GetName());
  node->SetMessages(mMessages);
  node->Bind(path, kind.GetEntryPoint(), mLoad);
  return node;
}

std::unique_ptr<LayerEffectNode> KindEffectNodeMaker::MakeEffectNode(const std::string& matchName,
                                                                     const ObjectID& id) {
  const AEEffectKind* kind = mKinds.FindEffectKind(matchName);
  if (!kind) return nullptr;
  // A library found but failing to bind (it does not load, lacks its entry, refuses its setup)
  // is kept as missing, like an absent one, so the project still opens and keeps its values.
  try {
    return Make(*kind, &id);
  } catch (const LException&) {
    return nullptr;
  }
}

std::unique_ptr<CompEffectNode> KindEffectNodeMaker::MakeForCommand(SInt32 command) const {
  const AEEffectKind* kind = mKinds.KindOfCommand(command);
  if (!kind) return nullptr;
  return Make(*kind, nullptr);
}
