/*
 * Writes parameters as tab-separated keyframe text and can put it on the clipboard. The text
 * functions share one path: the document header, then WriteBlock for each chosen parameter, then
 * Finish. WriteBlock writes a title, column names and a row per key; the column names and
 * WriteValue both switch on the control kind, so a kind added to one needs its match in the other.
 * Exporting a layer or nodes takes keys whether selected or not, exporting chosen parameters only
 * the selected ones.
 */
#include "timeline/KeyframeTextExport.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "anim/KeyframeText.h"
#include "anim/ParameterUIAttributes.h"
#include "anim/PointConversions.h"
#include "comp/CompGraph.h"
#include "comp/CompNodes.h"
#include "comp/LayerEffect.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/TextClipboard.h"

namespace {

constexpr SInt32 kTextCapacity = 32000;

// The frames a node's keys count in: its layer's clip frames; everything for a node without a
// layer or a layer without a clip.
struct FrameSpan {
  SInt32 first = 1, last = INT_MAX;
};

FrameSpan NodeSpan(const NodeGraph& graph, const CompNode& node) {
  FrameSpan span;
  const CompLayer* layer = node.GetLayer();
  if (layer == nullptr) return span;
  const FilmInputNode& input = layer->GetInputNode();
  if (input.GetClip() == nullptr) return span;
  span.first = graph.TimeToFrame(input.GetSourceOffset());
  // The last frame is inclusive: a clip starting at frame 11 with 20 frames gives 11 to 30. A
  // count of 0 puts last before first, which WriteBlock checks for.
  span.last = span.first + input.GetSpanFrameCount() - 1;
  return span;
}

void AppendColumns(PtrString& text, std::initializer_list<const char*> names) {
  text.AppendCString("\tFrame");
  for (const char* name : names) text.AppendTabCString(name);
  text.AppendTab();
  text.AppendNewline();
}

// The column header and the value columns of one parameter, by its control kind; false for the
// kinds without numbers.
bool WriteHeader(PtrString& text, const ParameterUIAttributes& ui) {
  switch (ui.GetControlKind()) {
    case kFixedSliderControl:
      // The cast relies on the control kind matching the real class of the attributes.
      if (static_cast<const FixedSliderUIAttributes&>(ui).GetDisplayFlags() != 0)
        AppendColumns(text, {"percent", ""});
      else
        AppendColumns(text, {""});
      return true;
    case kIntegerSliderControl:
    case kPopupControl:
    case kCheckboxControl:
      AppendColumns(text, {""});
      return true;
    case kAngleControl:
      AppendColumns(text, {"degrees"});
      return true;
    case kPointControl:
      AppendColumns(text, {"X pixels", "Y pixels"});
      return true;
    case kColorControl:
      AppendColumns(text, {"alpha", "red", "green", "blue"});
      return true;
    case kLockedPairControl:
      AppendColumns(text, {"X percent", "Y percent"});
      return true;
    default:
      return false;
  }
}

SInt32 Word(const ParameterValue& value) {
  // A long value is read directly; any other goes through its first dimension, with a fraction
  // dropped.
  if (const auto* word = dynamic_cast<const LongParameterValue*>(&value)) return word->GetValue();
  return SInt32(value.GetDimension(0));
}

void WriteValue(PtrString& text, KeyframedParameter& parameter, const ParameterUIAttributes& ui,
                const Time& t) {
  const ParameterValue& value = parameter.GetValueAt(t);
  switch (ui.GetControlKind()) {
    case kFixedSliderControl: {
      const auto& slider = static_cast<const FixedSliderUIAttributes&>(ui);
      // The word is 16.16 fixed point: 32768 gives 0.5.
      double v = Word(value) / 65536.0;
      if (slider.GetDisplayFlags() != 0) {
        // Percent of the valid range; a range of one value has no percent to show: 0.
        const double low = slider.GetMinimum(0), high = slider.GetMaximum(0);
        // With limits 0 and 255, a value of 51 gives 20 percent.
        v = high != low ? (v - low) * 100.0 / (high - low) : 0.0;
      }
      text.AppendTab();
      AppendKeyframeNumber(text, v, 3);
      return;
    }
    case kAngleControl:
      text.AppendTab();
      AppendKeyframeNumber(text, Word(value) / 65536.0, 3);
      return;
    case kIntegerSliderControl:
    case kPopupControl:
      text.AppendTabLong(Word(value));
      return;
    case kCheckboxControl: {
      const auto* box = dynamic_cast<const BoolParameterValue*>(&value);
      text.AppendTabLong((box ? box->GetValue() : Word(value) != 0) ? 1 : 0);
      return;
    }
    case kPointControl: {
      const auto* point = dynamic_cast<const Point2DFloatParameterValue*>(&value);
      if (point == nullptr)
        ThrowLException(kNilPointerError, "keyframe text: point parameter without a point");
      // A copy, because the conversion to pixels writes into it and the parameter's own value must
      // not change.
      Point2D<float> pixels{point->x, point->y};
      PointParameterToPixels(parameter, pixels);
      // The cast drops the fraction toward zero: 12.9 becomes 12 and -12.9 becomes -12.
      text.AppendTabLong(SInt32(pixels.x));
      text.AppendTabLong(SInt32(pixels.y));
      return;
    }
    case kColorControl: {
      const auto* color = dynamic_cast<const RGBColorParameterValue*>(&value);
      if (color == nullptr)
        ThrowLException(kNilPointerError, "keyframe text: colour parameter without a colour");
      // The alpha column gets 0. The shifts below keep the high byte of each colour part, so 65535
      // gives 255.
      text.AppendTabLong(0);
      text.AppendTabLong(color->red >> 8);
      text.AppendTabLong(color->green >> 8);
      text.AppendTabLong(color->blue >> 8);
      return;
    }
    case kLockedPairControl: {
      const auto* pair = dynamic_cast<const Point2DFloatParameterValue*>(&value);
      if (pair == nullptr)
        ThrowLException(kNilPointerError, "keyframe text: scale parameter without a pair");
      // Stored as factors, written as percent: 0.5 becomes 50.
      text.AppendTabLong(SInt32(pair->x * 100.0f));
      text.AppendTabLong(SInt32(pair->y * 100.0f));
      return;
    }
    default:
      return;
  }
}

// One parameter's block; nothing for the kinds without numbers.
void WriteBlock(PtrString& text, const NodeGraph& graph, const CompNode& node,
                KeyframedParameter& parameter, SInt32 index, bool selectedOnly) {
  const ParameterUIAttributes* ui = parameter.GetUIAttributes();
  if (ui == nullptr)
    ThrowLException(kNilPointerError, "keyframe text: parameter {} without UI attributes",
                    index + 1);
  const SInt32 kind = ui->GetControlKind();
  // These kinds leave nothing in the text, not even a title.
  if (kind == kCustomControl || kind == kLayerControl || kind == kArbitraryDataControl) return;
  if (const auto* effect = dynamic_cast<const LayerEffectNode*>(&node)) {
    const auto* box = dynamic_cast<const CheckboxUIAttributes*>(ui);
    text.AppendCString(box ? box->GetLabel().c_str() : ui->GetName().c_str());
    text.AppendTabCString(effect->GetKindName().c_str());
    text.AppendTabCString("Effect Parameter #");
    // The index counts from 0, the number in the text from 1.
    text.AppendLong(index + 1);
    text.AppendTab();
    text.AppendNewline();
  } else {
    text.AppendCStringLine(ui->GetName().c_str());
  }
  WriteHeader(text, *ui);
  const FrameSpan span = NodeSpan(graph, node);
  bool wrote = false;
  for (const Keyframe* key : parameter.GetKeyframes()) {
    const SInt32 frame = graph.TimeToFrame(key->GetTime());
    if (frame < span.first || frame > span.last) continue;
    if (selectedOnly && !key->IsSelected()) continue;
    text.AppendTabLong(frame);
    WriteValue(text, parameter, *ui, key->GetTime());
    text.AppendTab();
    text.AppendNewline();
    wrote = true;
  }
  // No row was written, because there were no keys or none passed the two tests above. One row
  // then gives the value at the span's first frame, with the frame column left empty. A
  // selected-only export of a parameter with no selected key ends up here too.
  if (!wrote) {
    // A span without frames has no first frame to take the value from.
    if (span.last < span.first)
      ThrowLException(kGenericError, "keyframe text: layer of no frames for the start value");
    text.AppendTab();
    WriteValue(text, parameter, *ui, graph.FrameToTime(span.first));
    text.AppendTab();
    text.AppendNewline();
  }
  text.AppendNewline();
}

void WriteNode(PtrString& text, const NodeGraph& graph, const CompNode& node) {
  std::vector<SInt32> order;
  for (SInt32 i = 0; i < node.GetParameterCount(); ++i) order.push_back(i);
  // A layer's transform in the order its rows show.
  if (auto* geometry = dynamic_cast<const GeometryNode*>(&node)) {
    // Only parameters in the transform list are written for this node, matched by address to find
    // their index.
    order.clear();
    for (const KeyframedParameter* p : geometry->GetTransformParameters())
      for (SInt32 i = 0; i < node.GetParameterCount(); ++i)
        if (&node.GetParameter(i) == p) order.push_back(i);
  }
  // A parameter that is not a KeyframedParameter is passed over.
  for (SInt32 i : order)
    if (auto* p = dynamic_cast<KeyframedParameter*>(&node.GetParameter(i)))
      WriteBlock(text, graph, node, *p, i, false);
}

void WriteHeader(PtrString& text, const NodeGraph& graph) {
  const Time now = graph.GetCurrentTime();
  // Frames per second: a time scale of 30000 and a frame duration of 1001 give about 29.97. A
  // duration of 0 or less gives 0 instead of a division by zero.
  const double rate =
      now.GetFrameDuration() > 0 ? double(now.GetTimeScale()) / double(now.GetFrameDuration()) : 0;
  const CompRect r = graph.GetScaledCompRect();
  const CompGraph* composition = graph.GetComposition();
  AppendKeyframeDataHeader(text, "Adobe After Effects 4.0 Keyframe Data", rate, r.right - r.left,
                           r.bottom - r.top, composition ? composition->GetPixelAspect() : 1.0);
}

std::string Finish(PtrString& text) {
  text.AppendNewline();
  text.AppendCStringLine("End of Keyframe Data");
  return std::string(text.GetData(), size_t(text.GetLength()));
}

}  // namespace

std::string LayerKeyframeText(const NodeGraph& graph, const CompLayer* layer,
                              const std::vector<CompNode*>& nodes) {
  PtrString text(kTextCapacity);
  WriteHeader(text, graph);
  // With a layer given, its own nodes are written in a fixed order and the nodes argument is
  // ignored; without one, those nodes are written in the order given.
  if (layer != nullptr) {
    WriteNode(text, graph, layer->GetGeometryNode());
    WriteNode(text, graph, layer->GetCombineNode());
    for (SInt32 e = 0; e < layer->GetEffectCount(); ++e)
      WriteNode(text, graph, layer->GetEffect(e));
  } else {
    for (const CompNode* node : nodes) WriteNode(text, graph, *node);
  }
  return Finish(text);
}

std::string SelectedKeyframeText(const NodeGraph& graph, const std::vector<CompNode*>& nodes,
                                 const std::vector<KeyframedParameter*>& parameters) {
  PtrString text(kTextCapacity);
  WriteHeader(text, graph);
  // The blocks follow the order of the parameters, not of the nodes. The owning node is searched
  // for by address, since WriteBlock needs both it and the index; a parameter found in no node is
  // left out.
  for (KeyframedParameter* wanted : parameters) {
    bool found = false;
    for (const CompNode* node : nodes) {
      for (SInt32 i = 0; i < node->GetParameterCount() && !found; ++i)
        if (&node->GetParameter(i) == wanted) {
          WriteBlock(text, graph, *node, *wanted, i, true);
          found = true;
        }
      // Stops at the first owner, so one entry gives at most one block.
      if (found) break;
    }
  }
  return Finish(text);
}

void ExportKeyframeText(const NodeGraph& graph, const CompLayer* layer,
                        const std::vector<CompNode*>& nodes) {
  // The text is complete before the clipboard is touched, so an exception while building it leaves
  // the clipboard as it was.
  PutClipboardText(LayerKeyframeText(graph, layer, nodes));
}

void ExportParameterKeyframeText(const NodeGraph& graph, const std::vector<CompNode*>& nodes,
                                 const std::vector<KeyframedParameter*>& parameters) {
  PutClipboardText(SelectedKeyframeText(graph, nodes, parameters));
}
