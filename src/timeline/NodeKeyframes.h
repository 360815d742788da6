// The selected keyframes of a composition's nodes: collecting the nodes and the parameters that
// hold selected keys, writing one node's selected keys into a memory stream and pasting them back
// shifted in time, and the timeline's keyframe clipboard record ('keyF') built from them.
//
// One node's block: the count of entries (32-bit), then per parameter with selected keys its
// index among the node's parameters (32-bit) and its selected keys as the parameter writes them.
#pragma once

#include <memory>
#include <vector>

#include "anim/actions/ParameterActions.h"
#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "comp/NodeGraph.h"

// Every layer's geometry node, its combine node, then its effects in their order, in layer
// order; appended to `out`. Parameters that are not keyframed (an effect's custom data) hold no
// keys and are passed over.
void CollectCompositionNodes(const NodeGraph& graph, std::vector<CompNode*>& out);
// The same nodes of one layer that hold a parameter with selected keys; appended to `out`.
void CollectKeyedLayerNodes(const CompLayer& layer, std::vector<CompNode*>& out);
// Node by node, each parameter with selected keys; true when one was appended. 'nilP' for a
// node parameter that is not keyframed.
bool CollectKeyedParameters(const std::vector<CompNode*>& nodes,
                            std::vector<KeyframedParameter*>& out);

// Plus infinity in the composition's time base: later than any key.
Time LatestTime(const NodeGraph& graph);

// Writes the node's block when it has selected keys, else nothing; `earliest` is lowered to the
// first selected key's time.
void CopyNodeKeyframes(const CompNode& node, MemoryWriter& writer, Time& earliest);
// Reads one block onto the node's parameters, keys moved by offset. With onlyIndex other than -1
// only that parameter takes its keys (the rest are read and dropped, so the stream stays in
// step). Each parameter that takes keys is first added to `undo` when one is given. 'nilP' for
// a null node, or an index naming no keyframed parameter; -1 for a count beyond what is left.
void PasteNodeKeyframes(CompNode* node, MemoryReader& reader, const Time& offset,
                        MultiParameterKeyframeAction* undo, SInt32 onlyIndex = -1);

// The clipboard record of the selected keys of the given layers (composition order): the start
// time (the earliest selected key of them all), the record count, then per node with selected
// keys its record: size (32-bit, itself included), the node's stream tag ('aeND' for an effect,
// followed by its kind name: 32-bit length and characters), the node's block.
// The caller owns the block; 'nilP' when none can be made.
Handle CopyKeyframes(const NodeGraph& graph, const std::vector<CompLayer*>& layers);

// The paste of a record onto one layer, so the earliest key lands on `at` and the others keep
// their distances; records of nodes the layer has no counterpart for are skipped. An effect's
// record goes to the first of the layer's selected effects of its kind not yet given one (in the
// layer's order); when none is left an effect of the kind is made (through the installed maker)
// and added at the end of the layer's effects, in the same undo step ('nilP' naming the kind when
// the program cannot make it). The keys are
// in place when it returns; post the action ("Paste Keyframe") to make the paste undoable. The
// caller keeps the block. 'nilP' for no layer.
class PasteKeyframeAction : public MultiParameterKeyframeAction {
 public:
  PasteKeyframeAction() : MultiParameterKeyframeAction({}) {}
  void GetDescription(std::string& out) const override { out = "Paste Keyframe"; }
};
std::unique_ptr<PasteKeyframeAction> PasteKeyframes(Handle record, NodeGraph* graph,
                                                    CompLayer* layer, const Time& at);
