// What the composition knows of an effect node in a layer's chain: the name of its kind, by which
// the program makes it again when a composition is read. The nodes themselves live above the
// engine, with the effect host.
#pragma once

#include <memory>
#include <string>

#include "comp/CompNode.h"

class LayerEffectNode : public CompNode {
 public:
  using CompNode::CompNode;
  virtual const std::string& GetKindName() const = 0;
  // Selected with its row in the timeline; the effect controls palette shows a selected effect.
  // In memory only.
  bool IsSelected() const { return mSelected; }
  void SetSelected(bool selected) { mSelected = selected; }
  // The plug-in's own about box and options dialog, for the buttons of the effect's row; an
  // effect without an options dialog has no options button.
  virtual bool HasOptionsDialog() const { return false; }
  virtual void ShowAbout() {}
  // True when the plug-in took the dialog's settings.
  virtual bool RunOptionsDialog() { return false; }

 private:
  bool mSelected = false;
};

// Makes an effect node of a kind, with its parameters at their defaults; null when the program has
// no such kind.
class EffectNodeMaker {
 public:
  virtual ~EffectNodeMaker();
  virtual std::unique_ptr<LayerEffectNode> MakeEffectNode(const std::string& kindName,
                                                          const ObjectID& id) = 0;
};

// The program installs the maker compositions read from files make their effects with; null
// removes it.
void SetEffectNodeMaker(EffectNodeMaker* maker);
EffectNodeMaker* GetEffectNodeMaker();
