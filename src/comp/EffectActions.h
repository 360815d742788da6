// Undoable changes of a layer's effect chain. The node an action puts in or takes out is held by
// the action while it is out of the layer, so its parameters and keys come back with an undo.
#pragma once

#include <memory>
#include <string>

#include "comp/CompActions.h"

// Puts a made effect node into a layer's chain at `index` (-1: on top of the others), as the
// layer's only selected effect.
class AddEffectAction : public CompGraphAction {
 public:
  OSType GetTypeCode() const override { return 'amAC'; }
  AddEffectAction(NodeGraph* graph, const ObjectID& layer, std::unique_ptr<CompNode> effect,
                  SInt32 index = -1);
  void Redo() override;
  void Undo() override;
  // The effect's name.
  void GetDescription(std::string& out) const override { out = mDescription; }
  const ObjectID& GetEffectID() const { return mEffectID; }

 private:
  std::string mDescription;
  ObjectID mLayerID, mEffectID;
  std::unique_ptr<CompNode> mHeld;
  SInt32 mIndex;
};

// Takes a layer's effect with the id out; undo puts it back at its place.
class RemoveEffectAction : public CompGraphAction {
 public:
  OSType GetTypeCode() const override { return 'dmAC'; }
  RemoveEffectAction(NodeGraph* graph, const ObjectID& layer, const ObjectID& effect);
  void Redo() override;
  void Undo() override;
  void GetDescription(std::string& out) const override { out = "Delete Effect"; }

 private:
  ObjectID mLayerID, mEffectID;
  std::unique_ptr<CompNode> mHeld;
  SInt32 mIndex = -1;
};

// Switches a layer's effect with the id on or off; undo gives it its state before.
std::unique_ptr<UndoAction> MakeEffectEnabledAction(NodeGraph* graph, const ObjectID& layer,
                                                    const ObjectID& effect, bool enabled);

// A layer's effect with its parameters and keys taken to `to` at `index` (-1: last; counted in
// the target's effects with the moved one out), in the same layer or another; undo puts it back
// at its place.
class MoveEffectAction : public CompGraphAction {
 public:
  OSType GetTypeCode() const override { return 'meAC'; }
  MoveEffectAction(NodeGraph* graph, const ObjectID& from, const ObjectID& effect,
                   const ObjectID& to, SInt32 index);
  void Redo() override;
  void Undo() override;
  void GetDescription(std::string& out) const override { out = "Move Effect"; }

 private:
  ObjectID mFromID, mEffectID, mToID;
  SInt32 mIndex, mOldIndex = -1;
};

// A copy of a layer's effect (its kind made again by the installed effect maker, its switch,
// parameters and keys) put into `to` at `index` (-1: last); undo takes the copy out and redo puts
// the same copy back. 'nilP' at the first redo when the program cannot make the kind.
class DuplicateEffectAction : public CompGraphAction {
 public:
  OSType GetTypeCode() const override { return 'dMAC'; }
  DuplicateEffectAction(NodeGraph* graph, const ObjectID& from, const ObjectID& effect,
                        const ObjectID& to, SInt32 index);
  void Redo() override;
  void Undo() override;
  void GetDescription(std::string& out) const override { out = "Duplicate Effect(s)"; }

 private:
  ObjectID mFromID, mEffectID, mToID, mCopyID;
  SInt32 mIndex;
  bool mMade = false;
  std::unique_ptr<CompNode> mHeld;  // the copy while it is out of the layer
};

// The index of the layer's effect with the id; -1 when it has none.
SInt32 FindEffectIndex(const CompLayer& layer, const ObjectID& effect);
