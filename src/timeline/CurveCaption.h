// The curve editor's status caption: which layer, composition and node the selected parameter
// belongs to, as "Layer 1 (Composite 1, Layer-1)\Properties\Opacity". The layer number counts
// from the top of the composition (its list runs bottom up). A layer's geometry and combine
// parameters are its "Properties"; any other node goes by `nodeName` (an effect's own name).
// Every piece, and the whole, is cut at 255 characters.
#pragma once

#include <functional>
#include <string>

#include "anim/KeyframedParameter.h"

class CompNode;
class NodeGraph;

using CompNodeNamer = std::function<std::string(const CompNode& node)>;

// Empty when the parameter belongs to no node of the composition's layers.
std::string CurveCaptionText(const NodeGraph& graph, const std::string& compositionName,
                             const KeyframedParameter& parameter,
                             const CompNodeNamer& nodeName = {});
