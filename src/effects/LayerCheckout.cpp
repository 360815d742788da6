/*
 * Translates between choice numbers, layer indices and stored layer references, and fetches a
 * frame through such a reference. The two number functions are inverses for layers the composition
 * has. Checkout resolves the reference first, so its refusals and nulls come from that one place.
 */
#include "effects/LayerCheckout.h"

#include "comp/CompLayer.h"
#include "comp/NodeGraph.h"
#include "platform/classlib/LException.h"

CompLayer* LayerForNumber(const NodeGraph& graph, SInt32 number) {
  const SInt32 count = graph.GetLayerCount();
  if (number < 1 || number > count + 1)
    ThrowLException(kGenericError, "layer parameter: layer number {}, 1 to {} allowed", number,
                    count + 1);
  // With 3 layers, number 2 gives index 3 + 1 - 2 = 2, the top layer, and number 4 gives index 0.
  return number == 1 ? nullptr : &graph.GetLayer(count + 1 - number);
}

SInt32 NumberForLayer(const NodeGraph& graph, const ObjectID& layer) {
  if (!layer.IsValid()) return 1;
  const SInt32 index = graph.GetLayerIndex(layer);
  // A negative index means the layer was not found, which reads as no layer instead of an error.
  return index < 0 ? 1 : graph.GetLayerCount() + 1 - index;
}

LayerRef LayerRefForNumber(NodeGraph& graph, SInt32 number) {
  LayerRef ref;
  if (CompLayer* layer = LayerForNumber(graph, number)) ref.SetLayer(graph, layer->GetObjectID());
  return ref;
}

CompLayer* FindCheckedOutLayer(const NodeGraph& own, const LayerParameterValue& value) {
  const LayerRef& ref = value.GetLayerRef();
  // Tested before the compositions are compared, so a value that names no layer is never refused
  // as foreign.
  if (ref.IsNull()) return nullptr;
  const ObjectID bound = ref.GetCompositionID(), here = own.GetGraphID();
  if (bound != here)
    ThrowLException(kGenericError,
                    "layer parameter: layer ({}, {}) of composition ({}, {}), the effect's is "
                    "({}, {})",
                    ref.GetLayerID().stamp, ref.GetLayerID().serial, bound.stamp, bound.serial,
                    here.stamp, here.serial);
  return own.FindLayerByID(ref.GetLayerID());
}

CompFramePtr CheckoutLayer(const NodeGraph& own, const LayerParameterValue& value, const Time& t,
                           EvalContext& context) {
  CompLayer* layer = FindCheckedOutLayer(own, value);
  if (!layer) return nullptr;
  return layer->GetInputNode().GetOutput(0).GetFrame(t, context);
}
