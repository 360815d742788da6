// What the composition knows of an effect node in a layer's chain: the name of its kind, by which
// the program makes it again when a composition is read. The nodes themselves live above the
// engine, with the effect host.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "comp/CompNode.h"

class LayerEffectNode : public CompNode {
 public:
  using CompNode::CompNode;
  virtual const std::string& GetKindName() const = 0;
  // What its row and reports call it: the kind's menu name, or why it cannot render.
  virtual std::string GetEffectName() const { return GetKindName(); }
  // The plug-in's sequence data (what it keeps per placed effect: Motion Text's text), saved with
  // the composition and given to every copy of the effect. Copying flattens it first when the
  // plug-in asks for that; false when the effect has none.
  virtual bool HasSequenceData() const { return false; }
  virtual bool CopySequenceData(std::vector<UInt8>& /*out*/) { return false; }
  // Data read or copied, before the effect renders: the plug-in works on with it (set up again
  // from it, never afresh).
  virtual void TakeSequenceData(const std::vector<UInt8>& /*data*/) {}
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

// An effect whose plug-in this run does not have: it passes its layer through, shows
// "Plug-in missing : " and its kind's name, and keeps the parameters and sequence data it was read
// with so that saving the composition again loses nothing.
class MissingEffectNode : public LayerEffectNode {
 public:
  enum : OSType { kStreamTag = 'efND' };
  MissingEffectNode(const std::string& kindName, const ObjectID& id);
  const std::string& GetKindName() const override { return mKindName; }
  std::string GetEffectName() const override { return "Plug-in missing : " + mKindName; }
  // A parameter as it was read, kept and written back.
  void AddReadParameter(std::unique_ptr<Parameter> parameter);
  bool HasSequenceData() const override { return mHasSequenceData; }
  bool CopySequenceData(std::vector<UInt8>& out) override;
  void TakeSequenceData(const std::vector<UInt8>& data) override;

 protected:
  CompFramePtr Render(OutputPlug& output, const Time& t, EvalContext& context) override;

 private:
  std::string mKindName;
  bool mHasSequenceData = false;
  std::vector<UInt8> mSequenceData;
};

// Makes an effect node of a kind, with its parameters at their defaults; null when the program has
// no such kind. The program's goes to the project, which lends it to what is read into it (the
// reader's context) and hands it to its compositions' graphs (NodeGraph::GetEffectMaker) for the
// effects pasted and duplicated into them.
class EffectNodeMaker {
 public:
  virtual ~EffectNodeMaker();
  virtual std::unique_ptr<LayerEffectNode> MakeEffectNode(const std::string& kindName,
                                                          const ObjectID& id) = 0;
};
