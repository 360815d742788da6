// Effect nodes of the kinds found at start-up: made by match name when a composition is read, or
// by Effects-menu command when the user applies one. Each is bound to its library through the
// loader (the program's is LoadEffectModule); a library that fails is thrown as LException with
// the loader's code and words when the user applies the effect, and read as missing from a file.
#pragma once

#include <memory>
#include <string>

#include "effects/CompEffectNode.h"
#include "effects/EffectKinds.h"

class KindEffectNodeMaker : public EffectNodeMaker {
 public:
  // The nodes made show what their effects say through `messages` (not owned; null: nothing).
  KindEffectNodeMaker(const EffectKinds& kinds, EffectModuleLoader load, EffectMessages* messages)
      : mKinds(kinds), mLoad(std::move(load)), mMessages(messages) {}

  // Null for a match name no kind has, and for one whose library fails to bind: the reader keeps
  // such an effect as missing.
  std::unique_ptr<LayerEffectNode> MakeEffectNode(const std::string& matchName,
                                                  const ObjectID& id) override;
  // A node with a fresh id; null for a number that is no effect command.
  std::unique_ptr<CompEffectNode> MakeForCommand(SInt32 command) const;

 private:
  std::unique_ptr<CompEffectNode> Make(const AEEffectKind& kind, const ObjectID* id) const;

  const EffectKinds& mKinds;
  EffectModuleLoader mLoad;
  EffectMessages* mMessages;
};
