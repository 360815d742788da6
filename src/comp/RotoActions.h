// The undo steps of rotospline edits. Each is posted before its edit and holds a copy of what the
// edit changes: one curve by its position in the layer's set, or the whole set. Undo and redo are
// one exchange of the copy with what is in the set, so either way puts back exactly the other.
// A step whose composition or layer is gone does nothing.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "comp/CompActions.h"

// Called after each undo and redo, so the views that draw the curves show the change; null
// removes it.
void SetRotosplineUndoListener(void (*changed)());

class RotosplineAction : public CompGraphAction {
 public:
  RotosplineAction(NodeGraph* graph, const ObjectID& layer);
  bool IsAlreadyDone() const override { return true; }
  void GetDescription(std::string& out) const override { out = "Rotospline Change"; }
  void Redo() override { Exchange(); }
  void Undo() override { Exchange(); }

 protected:
  // Null when the composition or the layer is gone.
  RotoMatteNode* FindMatte() const;
  virtual void ExchangeIn(RotoMatteNode& matte) = 0;

 private:
  void Exchange();
  ObjectID mLayer;
};

// One curve, by its 1-based position; the current curve follows the exchanged one.
class RotosplineCurveAction : public RotosplineAction {
 public:
  static constexpr OSType kTypeCode = 'SCua';
  // -1 naming the position when the set has no curve there.
  RotosplineCurveAction(NodeGraph* graph, const ObjectID& layer, SInt32 position);
  OSType GetTypeCode() const override { return kTypeCode; }

 protected:
  void ExchangeIn(RotoMatteNode& matte) override;

 private:
  SInt32 mPosition;
  std::unique_ptr<CurveClass> mHeld;
};

// Several curves, by their 1-based positions: for edits of the selected curves.
class RotosplineCurvesAction : public RotosplineAction {
 public:
  static constexpr OSType kTypeCode = 'MLua';
  // -1 naming the position when the set has no curve at one of them.
  RotosplineCurvesAction(NodeGraph* graph, const ObjectID& layer,
                         const std::vector<SInt32>& positions);
  OSType GetTypeCode() const override { return kTypeCode; }

 protected:
  void ExchangeIn(RotoMatteNode& matte) override;

 private:
  std::vector<std::pair<SInt32, std::unique_ptr<CurveClass>>> mHeld;
};

// The layer's whole set: for steps that add or remove curves.
class RotosplineSetAction : public RotosplineAction {
 public:
  static constexpr OSType kTypeCode = 'MCua';
  RotosplineSetAction(NodeGraph* graph, const ObjectID& layer);
  OSType GetTypeCode() const override { return kTypeCode; }

 protected:
  void ExchangeIn(RotoMatteNode& matte) override;

 private:
  std::unique_ptr<MultiCurves> mHeld;
};
