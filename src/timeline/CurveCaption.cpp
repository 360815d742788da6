/*
 * Builds the caption by finding the layer that holds the parameter's node and joining the cut
 * names of layer, composition, node and parameter. The result is an empty string when no layer
 * matches.
 */
#include "timeline/CurveCaption.h"

#include "anim/ParameterUIAttributes.h"
#include "comp/CompLayer.h"
#include "comp/NodeGraph.h"
namespace {

constexpr size_t kMaxPiece = 255;

std::string Piece(const std::string& text) { return text.substr(0, kMaxPiece); }

}  // namespace

std::string CurveCaptionText(const NodeGraph& graph, const std::string& compositionName,
                             const KeyframedParameter& parameter, const CompNodeNamer& nodeName) {
  const auto* node = dynamic_cast<const CompNode*>(parameter.GetOwner());
  if (node == nullptr) return std::string();
  const SInt32 count = graph.GetLayerCount();
  for (SInt32 i = 0; i < count; ++i) {
    const CompLayer& layer = graph.GetLayer(i);
    // The pointer is compared too, so a different node with the same ID does not match.
    if (layer.FindNodeByID(node->GetObjectID()) != node) continue;
    const OSType tag = node->GetStreamTag();
    const std::string nodeText = tag == GeometryNode::kStreamTag || tag == CombineNode::kStreamTag
                                     ? std::string("Properties")
                                 : nodeName ? nodeName(*node)
                                            : std::string();
    const ParameterUIAttributes* ui = parameter.GetUIAttributes();
    // With 3 layers, the top one at i = 2 gives Layer-1 and the bottom one at i = 0 gives Layer-3.
    std::string text = Piece(layer.GetName()) + " (" + Piece(compositionName) + ", " + "Layer-" +
                       std::to_string(count - i) + ")\\" + Piece(nodeText) + "\\" +
                       Piece(ui != nullptr ? ui->GetName() : std::string());
    return text.substr(0, kMaxPiece);
  }
  return std::string();
}
