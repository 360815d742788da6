// What an effect's layer parameter reaches of its composition: layers by the numbers its choice
// gives them (1 for none, then the top layer first, as the layer pop-up lists them) and the frame
// of the chosen layer at a time, taken from the layer's own clip before its own effects and
// placement (the frame the plug-in reads beside its input). A layer parameter reaches only the
// layers of the composition its effect is in.
#pragma once

#include "anim/ParameterValue.h"
#include "anim/Time.h"
#include "comp/CompEval.h"

class CompLayer;
class NodeGraph;

// The layer a number gives: null for 1 (no layer); number k from 2 is the layer at index
// (layer count + 1 - k). A number below 1 or above the layer count + 1 is refused, naming it.
CompLayer* LayerForNumber(const NodeGraph& graph, SInt32 number);
// The number of the layer the id names; 1 for none and for a layer the composition lacks.
SInt32 NumberForLayer(const NodeGraph& graph, const ObjectID& layer);

// A reference to the layer of that number of the composition (none for 1), for a layer value,
// registered with the composition; refused as LayerForNumber refuses.
LayerRef LayerRefForNumber(NodeGraph& graph, SInt32 number);

// The layer the value points at, in the effect's own composition `own`: null for no layer and
// for a layer since deleted. A value bound to another composition is refused, naming both.
CompLayer* FindCheckedOutLayer(const NodeGraph& own, const LayerParameterValue& value);

// The chosen layer's frame at t (its clip's frame, or none where the layer has none); null for
// no layer. Refused as FindCheckedOutLayer refuses.
CompFramePtr CheckoutLayer(const NodeGraph& own, const LayerParameterValue& value, const Time& t,
                           EvalContext& context);
