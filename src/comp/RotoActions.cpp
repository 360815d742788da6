/*
 * Undoes and redoes rotospline edits by trading ownership of a held copy with the live object. A
 * constructor takes the copy before the edit happens. From then on Undo and Redo both enter
 * Exchange, which finds the matte afresh, runs the subclass's ExchangeIn, dirties the graph and
 * calls the one shared listener.
 */
#include "comp/RotoActions.h"

#include "platform/classlib/LException.h"

namespace {
void (*gUndoListener)() = nullptr;
}

void SetRotosplineUndoListener(void (*changed)()) { gUndoListener = changed; }

RotosplineAction::RotosplineAction(NodeGraph* graph, const ObjectID& layer)
    : CompGraphAction(graph), mLayer(layer) {}

// Searched by id at each use, since a layer pointer kept across undo steps could outlive its
// layer.
RotoMatteNode* RotosplineAction::FindMatte() const {
  NodeGraph* graph = FindGraphIfAny();
  CompLayer* layer = graph ? graph->FindLayerByID(mLayer) : nullptr;
  return layer ? &layer->GetRotoMatteNode() : nullptr;
}

void RotosplineAction::Exchange() {
  RotoMatteNode* matte = FindMatte();
  if (!matte) return;
  ExchangeIn(*matte);
  // Dirty comes before the listener, so a view that redraws from inside it already meets a changed
  // graph.
  if (NodeGraph* graph = matte->GetNodeGraph()) graph->MarkDirty();
  if (gUndoListener) gUndoListener();
}

RotosplineCurveAction::RotosplineCurveAction(NodeGraph* graph, const ObjectID& layer,
                                             SInt32 position)
    : RotosplineAction(graph, layer), mPosition(position) {
  RotoMatteNode* matte = FindMatte();
  CurveClass* curve = matte ? matte->GetMultiCurves().GetCurve(position) : nullptr;
  if (!curve) ThrowLException(kGenericError, "rotospline undo: no curve at position {}", position);
  mHeld = std::make_unique<CurveClass>(*curve);
}

void RotosplineCurveAction::ExchangeIn(RotoMatteNode& matte) {
  MultiCurves& set = matte.GetMultiCurves();
  CurveClass* current = set.GetCurrentCurve();
  // GetCurve counts from 1 but this index from 0: position 3 is replaced at index 2. The pointer
  // is only lent here, so when null comes back mHeld still owns the copy.
  CurveClass* out = set.ReplaceCurveAt(mPosition - 1, mHeld.get());
  if (!out) return;  // the set changed under the step: nothing to exchange
  // Released before the reset, which would otherwise delete the curve the set now owns.
  CurveClass* in = mHeld.release();
  mHeld.reset(out);
  if (current == out) set.SetCurrentCurve(in);
}

RotosplineCurvesAction::RotosplineCurvesAction(NodeGraph* graph, const ObjectID& layer,
                                               const std::vector<SInt32>& positions)
    : RotosplineAction(graph, layer) {
  RotoMatteNode* matte = FindMatte();
  for (SInt32 position : positions) {
    CurveClass* curve = matte ? matte->GetMultiCurves().GetCurve(position) : nullptr;
    if (!curve)
      ThrowLException(kGenericError, "rotospline undo: no curve at position {}", position);
    mHeld.emplace_back(position, std::make_unique<CurveClass>(*curve));
  }
}

void RotosplineCurvesAction::ExchangeIn(RotoMatteNode& matte) {
  MultiCurves& set = matte.GetMultiCurves();
  CurveClass* current = set.GetCurrentCurve();
  for (auto& [position, held] : mHeld) {
    CurveClass* out = set.ReplaceCurveAt(position - 1, held.get());
    if (!out) continue;  // the set changed under the step: nothing to exchange there
    CurveClass* in = held.release();
    held.reset(out);
    if (current == out) set.SetCurrentCurve(in);
  }
}

RotosplineSetAction::RotosplineSetAction(NodeGraph* graph, const ObjectID& layer)
    : RotosplineAction(graph, layer) {
  RotoMatteNode* matte = FindMatte();
  if (!matte) ThrowLException(kNilPointerError, "rotospline undo: the layer is not found");
  mHeld = std::make_unique<MultiCurves>(matte->GetMultiCurves());
}

void RotosplineSetAction::ExchangeIn(RotoMatteNode& matte) {
  matte.GetMultiCurves();  // the set exists, so the exchange always hands one back
  // SetMultiCurves also raises the generation in the node's cache key, so frames cut with the
  // other set are not taken for this one's.
  mHeld = matte.SetMultiCurves(std::move(mHeld));
}
