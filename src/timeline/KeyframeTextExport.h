// The keyframe text the timeline's copies put on the system clipboard for other compositing
// programs: the 4.0 keyframe-data layout (anim/KeyframeText.h) with one block per parameter:
//
//   caption line      the parameter's name; an effect's: name TAB effect TAB
//                     "Effect Parameter #" n TAB (a checkbox's name is its box's label)
//   column header     TAB "Frame" TAB the units' columns TAB, by the parameter's control kind
//   rows              TAB frame (the composition's, from 1), TAB and each value, TAB
//                     (with no key written: one row of the value at the start of the node's
//                     span, without a frame: TAB TAB value TAB)
//   an empty line
//
// then an empty line and "End of Keyframe Data"; lines end in CR LF. Parameters of the kinds
// drawn without numbers (custom, layer, data) and parameters that hold no keys at all (an
// effect's custom data) are left out. A key outside its layer's clip frames is not written.
#pragma once

#include <string>
#include <vector>

#include "comp/NodeGraph.h"

// A layer's text (its geometry node, its combine node, then its effects in their order), or with
// no layer that of the nodes given, in their order: every key. The text has at most 31999 bytes:
// -1 when it would have more; 'nilP' for a parameter without UI attributes.
std::string LayerKeyframeText(const NodeGraph& graph, const CompLayer* layer,
                              const std::vector<CompNode*>& nodes);
// The selected keys of the parameters, each written where it is found first among the nodes'
// parameters (one found in none adds nothing).
std::string SelectedKeyframeText(const NodeGraph& graph, const std::vector<CompNode*>& nodes,
                                 const std::vector<KeyframedParameter*>& parameters);

// The same texts put on the system clipboard, replacing what it held; on failure the clipboard
// keeps what it had and the exception goes on.
void ExportKeyframeText(const NodeGraph& graph, const CompLayer* layer,
                        const std::vector<CompNode*>& nodes);
void ExportParameterKeyframeText(const NodeGraph& graph, const std::vector<CompNode*>& nodes,
                                 const std::vector<KeyframedParameter*>& parameters);
