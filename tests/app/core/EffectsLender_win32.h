// The commander that project documents read in a test process are made under, lending them an
// effect maker over this run's kinds as the application lends the program's.
#pragma once

#include <utility>

#include "comp/LayerEffect.h"
#include "effects/EffectKinds.h"
#include "effects/EffectNodeKinds.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/ServiceSet.h"

// Never destroyed: the documents opened under it may outlive the test's statics, and a commander
// deletes what is under it. Each call lends a new maker binding effects through `load`, saying
// nothing of a failing effect (no dialog to wait on); those lent before stay for the documents
// that took them.
inline LCommander& EffectsLender(EffectModuleLoader load) {
  static auto* root = new LCommander();
  auto* lent = new ServiceSet();
  lent->Lend<EffectNodeMaker>(new KindEffectNodeMaker(GetEffectKinds(), std::move(load), nullptr));
  root->LendServices(lent);
  return *root;
}
