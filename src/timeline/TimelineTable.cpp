#include "timeline/TimelineTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "anim/LinkedParameters.h"
#include "anim/ParameterUIAttributes.h"
#include "anim/PointConversions.h"
#include "anim/actions/ParameterActions.h"
#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "comp/EffectActions.h"
#include "comp/LayerSwitchActions.h"
#include "pixel/resample/ResampleBlit.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/toolbox/MacMemory.h"
#include "timeline/KeyframeTextExport.h"
#include "timeline/LayerCommands.h"
#include "timeline/NodeKeyframes.h"
#include "timeline/ParameterText.h"
#include "timeline/TransferModeMenu.h"
#include "ui/text/RubText.h"

namespace {

constexpr SInt16 kKeyframeSlop = 3;

// The layer's animatable parameters in the order their rows show: the transform's (anchor point,
// position, scale, rotation), then the combine node's. The anchor counts in pixels of the layer's
// clip, so a layer without one (its clip not found) shows no anchor row rather than a row that
// cannot draw.
std::vector<KeyframedParameter*> LayerParameters(const CompLayer& layer) {
  const GeometryNode& geometry = layer.GetGeometryNode();
  std::vector<KeyframedParameter*> out;
  for (KeyframedParameter* p : geometry.GetTransformParameters())
    if (p != &geometry.GetAnchorParameter() || layer.GetInputNode().GetClip() != nullptr)
      out.push_back(p);
  const CompNode& combine = layer.GetCombineNode();
  for (SInt32 i = 0; i < combine.GetParameterCount(); ++i)
    if (auto* p = dynamic_cast<KeyframedParameter*>(&combine.GetParameter(i))) out.push_back(p);
  return out;
}

// A layer property's drag handle icon: its own for the five transform properties.
SInt16 LayerParameterIcon(const CompLayer& layer, const KeyframedParameter& p) {
  const GeometryNode& geometry = layer.GetGeometryNode();
  if (&p == &geometry.GetAnchorParameter()) return kAnchorPointIcon;
  if (&p == &geometry.GetPositionParameter()) return kPositionIcon;
  if (&p == &geometry.GetScaleParameter()) return kScaleIcon;
  if (&p == &geometry.GetRotationParameter()) return kRotationIcon;
  if (&p == &layer.GetCombineNode().GetOpacityParameter()) return kOpacityIcon;
  return kParameterTargetIcon;
}

}  // namespace

// ---- rows

CLayerTimelineTable* CLayerTimelineItem::GetTimeline() const {
  return static_cast<CLayerTimelineTable*>(GetTable());
}

namespace {

bool TagIsOpen(const UITags& tags, OSType tag) {
  SInt32 value = 0;
  return tags.GetTag(tag, value) && value == 1;
}

}  // namespace

bool CLayerItem::StartsExpanded() const { return TagIsOpen(mLayer.GetUITags(), kItemExpandedTag); }

void CLayerItem::Expand() {
  mLayer.GetUITags().SetTag(kItemExpandedTag, 1);
  CLayerTimelineItem::Expand();
}

void CLayerItem::CollapseByUser() {
  mLayer.GetUITags().SetTag(kItemExpandedTag, 0);
  Collapse();
}

void CLayerItem::AddChildRows() {
  UITags& tags = mLayer.GetUITags();
  SInt32 value = 0;
  for (OSType tag : {kMattesExpandedTag, kEffectsExpandedTag, kPropertiesExpandedTag})
    if (!tags.GetTag(tag, value)) tags.SetTag(tag, 1);
  CRowItem* after = nullptr;
  for (CGroupItem* group :
       std::initializer_list<CGroupItem*>{new CMattesGroupItem(*this), new CEffectGroupItem(*this),
                                          new CPropertiesGroupItem(*this)}) {
    GetTable()->InsertItem(group, this, after, true, false);
    after = group;
  }
}

CLayerTimelineItem* CLayerItem::FindGroup(OSType kind) const {
  for (CRowItem* child : GetChildren())
    if (child->GetKind() == kind) return static_cast<CLayerTimelineItem*>(child);
  return nullptr;
}

void CPropertiesGroupItem::AddChildRows() {
  CRowItem* after = nullptr;
  for (KeyframedParameter* p : LayerParameters(GetLayerRow().GetLayer())) {
    auto* row =
        new CParameterItem(GetLayerRow(), *p, LayerParameterIcon(GetLayerRow().GetLayer(), *p));
    GetTable()->InsertItem(row, this, after, true, false);
    after = row;
  }
}

bool CGroupItem::StartsExpanded() const {
  return TagIsOpen(mLayerRow.GetLayer().GetUITags(), GetStateTag());
}

void CGroupItem::Expand() {
  mLayerRow.GetLayer().GetUITags().SetTag(GetStateTag(), 1);
  CLayerTimelineItem::Expand();
}

void CGroupItem::CollapseByUser() {
  mLayerRow.GetLayer().GetUITags().SetTag(GetStateTag(), 0);
  Collapse();
}

bool CEffectItem::StartsExpanded() const {
  return TagIsOpen(mEffect.GetUITags(), kItemExpandedTag);
}

void CEffectItem::Expand() {
  mEffect.GetUITags().SetTag(kItemExpandedTag, 1);
  CLayerTimelineItem::Expand();
}

void CEffectItem::CollapseByUser() {
  mEffect.GetUITags().SetTag(kItemExpandedTag, 0);
  Collapse();
}

void CLayerItem::InsertEffectRows(CRowItem& group) {
  CRowItem* after = nullptr;
  for (SInt32 i = 0; i < mLayer.GetEffectCount(); ++i) {
    auto* effect = dynamic_cast<LayerEffectNode*>(&mLayer.GetEffect(i));
    if (effect == nullptr) continue;
    auto* row = new CEffectItem(*this, *effect);
    GetTable()->InsertItem(row, &group, after, true, false);
    after = row;
    if (effect->IsSelected()) row->Select();
  }
}

bool CLayerItem::EffectRowsMatch() const {
  const CLayerTimelineItem* group = FindGroup(CEffectGroupItem::kKind);
  if (group == nullptr || !group->IsExpanded()) return true;
  std::vector<const CEffectItem*> rows;
  for (CRowItem* child : group->GetChildren())
    if (child->GetKind() == CEffectItem::kKind) rows.push_back(static_cast<CEffectItem*>(child));
  size_t n = 0;
  for (SInt32 i = 0; i < mLayer.GetEffectCount(); ++i) {
    auto* effect = dynamic_cast<LayerEffectNode*>(&mLayer.GetEffect(i));
    if (effect == nullptr) continue;
    // The address and the id: a deleted effect's address may be another's now.
    if (n >= rows.size() || &rows[n]->GetEffect() != effect ||
        rows[n]->GetEffectID() != effect->GetObjectID())
      return false;
    ++n;
  }
  return n == rows.size();
}

void CLayerItem::RebuildEffectRows() {
  CLayerTimelineItem* group = FindGroup(CEffectGroupItem::kKind);
  if (group == nullptr || !group->IsExpanded()) return;
  const std::vector<CRowItem*> old = group->GetChildren();
  for (CRowItem* row : old) GetTable()->DeleteItem(row);
  InsertEffectRows(*group);
}

bool CLayerItem::MatteRowMatches() const {
  const CLayerTimelineItem* group = FindGroup(CMattesGroupItem::kKind);
  if (group == nullptr || !group->IsExpanded()) return true;
  std::vector<const CChannelMatteItem*> rows;
  bool roto = false;
  for (CRowItem* child : group->GetChildren()) {
    if (child->GetKind() == CChannelMatteItem::kKind)
      rows.push_back(static_cast<CChannelMatteItem*>(child));
    roto = roto || child->GetKind() == CRotoMatteItem::kKind;
  }
  if (roto != CRotoMatteItem::IsShownFor(mLayer)) return false;
  if (rows.size() != size_t(mLayer.GetMatteCount())) return false;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ChannelMatteNode& matte = mLayer.GetMatte(SInt32(i));
    // The address and the id: a removed matte's address may be a new one's now.
    if (&rows[i]->GetMatte() != &matte || rows[i]->GetMatteID() != matte.GetObjectID())
      return false;
  }
  return true;
}

void CLayerItem::RebuildMatteRow() {
  CLayerTimelineItem* group = FindGroup(CMattesGroupItem::kKind);
  if (group == nullptr || !group->IsExpanded()) return;
  const std::vector<CRowItem*> old = group->GetChildren();
  for (CRowItem* row : old) GetTable()->DeleteItem(row);
  InsertMatteRows(*group);
}

void CLayerItem::InsertMatteRows(CRowItem& group) {
  // In the order they cut the layer: the rotosplines first, then the track mattes.
  CRowItem* after = nullptr;
  if (CRotoMatteItem::IsShownFor(mLayer)) {
    after = new CRotoMatteItem(*this);
    GetTable()->InsertItem(after, &group, nullptr, true, false);
  }
  for (SInt32 i = 0; i < mLayer.GetMatteCount(); ++i) {
    auto* row = new CChannelMatteItem(*this, mLayer.GetMatte(i));
    GetTable()->InsertItem(row, &group, after, true, false);
    after = row;
  }
}

bool CRotoMatteItem::IsShownFor(const CompLayer& layer) {
  const MultiCurves* curves = layer.GetRotoMatteNode().PeekMultiCurves();
  return curves != nullptr && curves->GetCount() > 0;
}

std::unique_ptr<UndoAction> CRotoMatteItem::ToggleEnabled() const {
  return MakeRotoMatteEnabledAction(GetTimeline()->GetCompGraph(), mLayerRow.GetLayerID(),
                                    !IsMatteEnabled());
}

std::unique_ptr<UndoAction> CRotoMatteItem::ToggleMotionBlur() const {
  return MakeRotoMotionBlurAction(GetTimeline()->GetCompGraph(), mLayerRow.GetLayerID(),
                                  !GetMotionBlur());
}

namespace {

constexpr const char* kChannelNames[] = {"Red", "Green", "Blue", "Alpha", "Luminance"};
constexpr const char* kCombineNames[] = {"Replace",         "Add",        "Subtract",
                                         "InverseSubtract", "Difference", "Intersect"};

}  // namespace

namespace {

// A layer pop-up: item 1 "None", then the layers, the top one (the highest index) first.
std::vector<std::string> LayerPopupItems(const NodeGraph& graph) {
  std::vector<std::string> items{"None"};
  for (SInt32 i = graph.GetLayerCount() - 1; i >= 0; --i)
    items.push_back(graph.GetLayer(i).GetName());
  return items;
}

// The item of a layer; 1 for none and for a layer the composition does not hold.
SInt32 LayerPopupItem(const NodeGraph& graph, const ObjectID& layer) {
  const SInt32 index = layer.IsValid() ? graph.GetLayerIndex(layer) : -1;
  return index < 0 ? 1 : graph.GetLayerCount() + 1 - index;
}

}  // namespace

std::vector<std::string> CChannelMatteItem::GetLayerItems() const {
  return LayerPopupItems(*GetTimeline()->GetCompGraph());
}

SInt32 CChannelMatteItem::GetLayerItem() const {
  const NodeGraph& graph = *GetTimeline()->GetCompGraph();
  const CompLayer& layer = mLayerRow.GetLayer();
  const SInt32 at = layer.FindMatte(mMatteID);
  const CompLayer* source = at >= 0 ? layer.GetMatteSource(at) : nullptr;
  return LayerPopupItem(graph, source ? source->GetObjectID() : ObjectID());
}

bool CChannelMatteItem::IsLayerItemEnabled(SInt32 item) const {
  const NodeGraph& graph = *GetTimeline()->GetCompGraph();
  if (item < 1 || item > graph.GetLayerCount() + 1) return false;
  return item == 1 || &graph.GetLayer(graph.GetLayerCount() + 1 - item) != &mLayerRow.GetLayer();
}

std::unique_ptr<UndoAction> CChannelMatteItem::ChooseLayerItem(SInt32 item) const {
  NodeGraph* graph = GetTimeline()->GetCompGraph();
  if (!IsLayerItemEnabled(item) || item == GetLayerItem()) return nullptr;
  const ObjectID source =
      item == 1 ? ObjectID() : graph->GetLayer(graph->GetLayerCount() + 1 - item).GetObjectID();
  return MakeMatteLayerAction(graph, mLayerRow.GetLayerID(), source, mMatteID);
}

std::vector<std::string> CChannelMatteItem::GetChannelItems() {
  return std::vector<std::string>(std::begin(kChannelNames), std::end(kChannelNames));
}

std::unique_ptr<UndoAction> CChannelMatteItem::ChooseChannelItem(SInt32 item) const {
  if (item < ChannelMatteNode::kRed || item > ChannelMatteNode::kLuminance ||
      item == mMatte.GetChannel())
    return nullptr;
  return MakeMatteChannelAction(GetTimeline()->GetCompGraph(), mLayerRow.GetLayerID(), item,
                                mMatteID);
}

std::vector<std::string> CChannelMatteItem::GetCombineItems() {
  return std::vector<std::string>(std::begin(kCombineNames), std::end(kCombineNames));
}

std::unique_ptr<UndoAction> CChannelMatteItem::ChooseCombineItem(SInt32 item) const {
  const SInt32 mode = item + 99;
  if (mode < ChannelMatteNode::kReplace || mode > ChannelMatteNode::kIntersect ||
      mode == mMatte.GetCombineMode())
    return nullptr;
  return MakeMatteCombineAction(GetTimeline()->GetCompGraph(), mLayerRow.GetLayerID(), mode,
                                mMatteID);
}

std::unique_ptr<UndoAction> CChannelMatteItem::ToggleEnabled() const {
  return MakeMatteEnabledAction(GetTimeline()->GetCompGraph(), mLayerRow.GetLayerID(),
                                !mMatte.IsEnabled(), mMatteID);
}

std::unique_ptr<UndoAction> CChannelMatteItem::ToggleInvert() const {
  return MakeMatteInvertAction(GetTimeline()->GetCompGraph(), mLayerRow.GetLayerID(),
                               !mMatte.GetInvert(), mMatteID);
}

void CEffectItem::AddChildRows() {
  CRowItem* after = nullptr;
  for (SInt32 i = 0; i < mEffect.GetParameterCount(); ++i) {
    auto* p = dynamic_cast<KeyframedParameter*>(&mEffect.GetParameter(i));
    if (p == nullptr || !CParameterItem::HasRow(*p)) continue;
    auto* row = new CParameterItem(mLayerRow, *p);
    GetTable()->InsertItem(row, this, after, true, false);
    after = row;
  }
}

void CEffectItem::Select() {
  mEffect.SetSelected(true);
  CLayerTimelineItem::Select();
}

void CEffectItem::Unselect() {
  mEffect.SetSelected(false);
  CLayerTimelineItem::Unselect();
}

std::unique_ptr<UndoAction> CEffectItem::ToggleEnabled() const {
  return MakeEffectEnabledAction(GetTimeline()->GetCompGraph(), mLayerRow.GetLayerID(), mEffectID,
                                 !mEffect.IsEnabled());
}

SInt16 CEffectItem::GetButtonLeft(Button button, SInt16 right) const {
  const bool options = mEffect.HasOptionsDialog();
  if (button == kOptionsButton && !options) return -1;
  // Counted from the right: the options button first when there is one.
  const SInt32 place = button == kOptionsButton ? 0 : (options ? 1 : 0) + (kAboutButton - button);
  return SInt16(right - (place + 1) * (kButtonGap + kButtonWidth));
}

std::unique_ptr<UndoAction> CEffectItem::ResetParameters() {
  std::vector<KeyframedParameter*> parameters;
  for (SInt32 i = 0; i < mEffect.GetParameterCount(); ++i)
    if (auto* p = dynamic_cast<KeyframedParameter*>(&mEffect.GetParameter(i)))
      parameters.push_back(p);
  auto action = std::make_unique<MultiParameterStateChangeAction>(parameters);
  for (KeyframedParameter* p : parameters) p->SetToDefault();
  return action;
}

void CLayerItem::GetSourceFrames(SInt32* first, SInt32* last) const {
  const CLayerTimelineTable* table = GetTimeline();
  const FilmInputNode& input = mLayer.GetInputNode();
  *first = table->TimeToFrame(input.GetSourceOffset());
  *last = *first + input.GetSpanFrameCount() - 1;
}

CompFramePtr CLayerItem::MakeThumbnail(SInt32 width, SInt32 height) const {
  ClipFrameSource* clip = mLayer.GetInputNode().GetClip();
  if (clip == nullptr)
    ThrowLException(kNilPointerError, "layer thumbnail: layer \"{}\" has no clip",
                    mLayer.GetName());
  if (width < 1 || height < 1 || width > 256 || height > 256)
    ThrowLException(kGenericError, "layer thumbnail: {} x {} pixels, 1 to 256 allowed", width,
                    height);
  CompFramePtr first = clip->GetClipFrame(0);
  if (clip->GetFrameCount() < 1 || !first || first->Width() < 1 || first->Height() < 1)
    ThrowLException(kGenericError, "layer thumbnail: clip \"{}\" of no frames",
                    clip->GetClipName());
  auto thumbnail = std::make_shared<CompFrame>(Rect{0, 0, SInt16(height), SInt16(width)});
  // Destination pixels map back onto the whole frame.
  Matrix3x3d toSource;
  toSource.SetIdentity();
  toSource.PreScale(double(first->Width()) / width, double(first->Height()) / height);
  toSource.PreTranslate(first->mBounds.left, first->mBounds.top);
  // The engine only reads the source; the clip's frame stays as it is.
  const ResampleSurface src{const_cast<UInt8*>(first->mPixels.data()), first->Width() * 4,
                            kResampleFormatBGRA, 32, first->mBounds};
  const ResampleSurface dst{thumbnail->mPixels.data(), width * 4, kResampleFormatBGRA, 32,
                            thumbnail->mBounds};
  ResampleBlit(src, dst, 0, &toSource, 1, &thumbnail->mBounds, 255, 0, 0, 0, nullptr, 0, 0,
               kCompositeOpCopy);
  return thumbnail;
}

void CLayerItem::GetSourcePixels(SInt16* start, SInt16* end) const {
  SInt32 first = 0, last = 0;
  GetSourceFrames(&first, &last);
  *start = GetTimeline()->ValueToPixel(first);
  *end = GetTimeline()->ValueToPixel(std::max(first, last));
}

void CLayerItem::GetSpanFrames(SInt32* in, SInt32* out) const {
  const Range<Time> span = mLayer.GetSpan();
  if (span.IsEmpty()) {
    GetSourceFrames(in, out);
    return;
  }
  const CLayerTimelineTable* table = GetTimeline();
  *in = table->TimeToFrame(span.GetStart());
  *out = table->TimeToFrame(span.GetEnd());
}

void CLayerItem::GetSpanPixels(SInt16* in, SInt16* out) const {
  SInt32 first = 0, last = 0;
  GetSpanFrames(&first, &last);
  *in = GetTimeline()->ValueToPixel(first);
  *out = GetTimeline()->ValueToPixel(std::max(first, last));
}

void CLayerItem::GetShownPixels(SInt16* in, SInt16* out, SInt16* start, SInt16* end) const {
  GetSpanPixels(in, out);
  GetSourcePixels(start, end);
  switch (mDragMode) {
    case kMoveDrag:
      *in = SInt16(*in + mDragShift);
      *out = SInt16(*out + mDragShift);
      *start = SInt16(*start + mDragShift);
      *end = SInt16(*end + mDragShift);
      break;
    case kInHandleDrag:
      *in = SInt16(mAnchor + mDragShift);
      break;
    case kOutHandleDrag:
      *out = SInt16(mAnchor + mDragShift);
      break;
    case kNoDrag:
      break;
  }
}

bool CLayerItem::BeginTimeBarDrag(SInt16 h, bool onBarLine) {
  CLayerTimelineTable* table = GetTimeline();
  SInt16 start = 0, end = 0, in = 0, out = 0;
  GetSourcePixels(&start, &end);
  GetSpanPixels(&in, &out);
  SInt16 visStart = 0, visEnd = 0;
  table->GetPixelRange(visStart, visEnd);
  if (start > visEnd || end < visStart || in > visEnd || out < visStart) return false;
  // At the window's left edge two handles on one pixel give the out handle, so the span can open
  // rightwards; at the right edge the in handle.
  DragMode mode = kNoDrag;
  if (onBarLine) {
    const bool nearIn = IsWithinHandleSlop(in, h), nearOut = IsWithinHandleSlop(out, h);
    if (nearIn && nearOut && IsWithinHandleSlop(visStart, h))
      mode = kOutHandleDrag;
    else if (nearIn && nearOut && IsWithinHandleSlop(visEnd, h))
      mode = kInHandleDrag;
    else if (nearIn)
      mode = kInHandleDrag;
    else if (nearOut)
      mode = kOutHandleDrag;
  }
  SInt32 lower = visStart, upper = visEnd;
  if (mode == kInHandleDrag) {
    mAnchor = in;
    upper = std::min(out, visEnd);
  } else if (mode == kOutHandleDrag) {
    mAnchor = out;
    lower = std::max(in, visStart);
  }
  if (mode != kNoDrag) {
    // Handles never leave the clip.
    lower = std::max<SInt32>(lower, start);
    upper = std::min<SInt32>(upper, end);
    mMinShift = SInt16(std::min<SInt32>(0, lower - mAnchor));
    mMaxShift = SInt16(std::max<SInt32>(0, upper - mAnchor));
  } else {
    if (h < std::max(start, visStart) || h > std::min(end, visEnd)) return false;
    mode = kMoveDrag;
    const SInt16 compStart = table->ValueToPixel(table->GetMinimum());
    const SInt16 compEnd = std::max(compStart, table->ValueToPixel(table->GetMaximum()));
    // The clip never leaves the composition's span entirely.
    mMinShift = SInt16(compStart - end);
    mMaxShift = SInt16(compEnd - start);
    mAnchor = h;
  }
  mPress = h;
  mDragShift = 0;
  mDragMode = mode;
  return true;
}

void CLayerItem::DragTimeBarTo(SInt16 h) {
  if (mDragMode == kNoDrag) return;
  mDragShift = SInt16(std::clamp<SInt32>(SInt32(h) - mPress, mMinShift, mMaxShift));
}

std::unique_ptr<UndoAction> CLayerItem::EndTimeBarDrag(bool keepKeys) {
  const DragMode mode = mDragMode;
  mDragMode = kNoDrag;
  if (mode == kNoDrag || mDragShift == 0) return nullptr;
  CLayerTimelineTable* table = GetTimeline();
  const SInt16 shift = mDragShift;
  mDragShift = 0;
  if (mode != kMoveDrag) {
    Range<Time> span = mLayer.GetSpan();
    if (span.IsEmpty()) return nullptr;
    const Time at = table->FrameToTime(table->PixelToValue(SInt16(mAnchor + shift)));
    // The handles' order is kept by the limits; the frame under the pixel may still lie a frame
    // past the other end when a pixel holds several frames.
    if (mode == kInHandleDrag) {
      if (at == span.GetStart()) return nullptr;
      span.Set(at < span.GetEnd() ? at : span.GetEnd(), span.GetEnd());
    } else {
      if (at == span.GetEnd()) return nullptr;
      span.Set(span.GetStart(), at > span.GetStart() ? at : span.GetStart());
    }
    return std::make_unique<LayerSpanAction>(table->GetCompGraph(), mLayerID, span);
  }
  SInt16 start = 0, end = 0;
  GetSourcePixels(&start, &end);
  const SInt32 frames = table->PixelToValue(SInt16(start + shift)) - table->PixelToValue(start);
  if (frames == 0) return nullptr;
  const Time& offset = mLayer.GetInputNode().GetSourceOffset();
  const SInt32 first = table->TimeToFrame(offset);
  const Time moved = offset + (table->FrameToTime(first + frames) - table->FrameToTime(first));
  return std::make_unique<LayerSourceOffsetAction>(table->GetCompGraph(), mLayerID, moved,
                                                   !keepKeys);
}

std::unique_ptr<UndoAction> CLayerItem::ChooseTransferMode(SInt32 item) const {
  const CompositeOp mode = TransferModeFromPopup(item);
  if (mode == GetTransferMode()) return nullptr;
  return MakeTransferModeAction(GetTimeline()->GetCompGraph(), mLayerID, mode);
}

SInt16 CLayerItem::GetSwitchLeft(Switch which, SInt16 indent, SInt16 right) {
  switch (which) {
    case kVisibilitySwitch:
      return SInt16(indent + 19);
    case kPaintSwitch:
      return SInt16(indent + 40);
    case kFrameBlendSwitch:
      return SInt16(right - 145);
    case kMotionBlurSwitch:
      return SInt16(right - 125);
    case kQualitySwitch:
      return SInt16(right - 105);
    case kSwitchCount:
      break;
  }
  return -1;
}

CLayerItem::Switch CLayerItem::SwitchAt(SInt16 h, SInt16 indent, SInt16 right) {
  for (SInt32 s = 0; s < kSwitchCount; ++s) {
    const SInt16 left = GetSwitchLeft(Switch(s), indent, right);
    if (h >= left && h < left + kSwitchSize) return Switch(s);
  }
  return kSwitchCount;
}

bool CLayerItem::UpdateFromModel() {
  const NodeGraph* graph = mLayer.GetGraph();
  const bool on[kSwitchCount] = {
      mLayer.IsEnabled(), graph != nullptr && graph->GetPaintLayer() == &mLayer,
      mLayer.IsFrameBlend(), mLayer.GetGeometryNode().GetMotionBlur(), mLayer.IsHighQuality()};
  // While the composition's override stands for every layer, the layer's own switch greys.
  const bool enabled[kSwitchCount] = {
      true, true, graph == nullptr || !graph->GetRenderSwitch(NodeGraph::kFrameBlendOverride),
      graph == nullptr || !graph->GetRenderSwitch(NodeGraph::kMotionBlurOverride),
      graph == nullptr || !graph->GetRenderSwitch(NodeGraph::kQualityOverride)};
  bool changed = false;
  for (SInt32 s = 0; s < kSwitchCount; ++s) {
    changed = changed || mSwitchOn[s] != on[s] || mSwitchEnabled[s] != enabled[s];
    mSwitchOn[s] = on[s];
    mSwitchEnabled[s] = enabled[s];
  }
  return changed;
}

namespace {

template <class One, class All>
std::unique_ptr<UndoAction> SwitchAction(NodeGraph* graph, const ObjectID& layer, bool on,
                                         bool allLayers) {
  if (allLayers) return std::make_unique<All>(graph, on);
  return std::make_unique<One>(graph, layer, on);
}

}  // namespace

std::unique_ptr<UndoAction> CLayerItem::ClickSwitch(Switch which, bool allLayers) const {
  NodeGraph* graph = mLayer.GetGraph();
  if (graph == nullptr)
    ThrowLException(kNilPointerError, "layer row: layer ({}, {}) is in no composition",
                    mLayerID.stamp, mLayerID.serial);
  switch (which) {
    case kVisibilitySwitch:
      return SwitchAction<LayerVisibilityAction, AllLayersVisibilityAction>(
          graph, mLayerID, !mLayer.IsEnabled(), allLayers);
    case kFrameBlendSwitch:
      return SwitchAction<LayerFrameBlendAction, AllLayersFrameBlendAction>(
          graph, mLayerID, !mLayer.IsFrameBlend(), allLayers);
    case kMotionBlurSwitch:
      return SwitchAction<LayerMotionBlurAction, AllLayersMotionBlurAction>(
          graph, mLayerID, !mLayer.GetGeometryNode().GetMotionBlur(), allLayers);
    case kQualitySwitch:
      return SwitchAction<LayerQualityAction, AllLayersQualityAction>(
          graph, mLayerID, !mLayer.IsHighQuality(), allLayers);
    case kPaintSwitch:
      return std::make_unique<LayerSetPaintLayerAction>(graph, mLayerID,
                                                        graph->GetPaintLayer() != &mLayer);
    case kSwitchCount:
      break;
  }
  return nullptr;
}

bool CLayerItem::DoubleClick() const {
  NodeGraph* graph = mLayer.GetGraph();
  return graph != nullptr && GetTimeline() != nullptr &&
         OpenLayerSource(GetTimeline()->GetDialogs(), *graph, mLayer);
}

CParameterItem::CParameterItem(CLayerItem& layer, KeyframedParameter& parameter, SInt16 iconID)
    : mLayerRow(layer), mParameter(parameter), mIconID(iconID) {}

CParameterItem::~CParameterItem() = default;

std::string CParameterItem::GetName() const {
  ParameterUIAttributes* ui = mParameter.GetUIAttributes();
  return ui ? ui->GetName() : std::string();
}

std::string CParameterItem::GetValueText() const {
  if (mScrub) return ScrubbedText();
  if (GetControlKind() == kLayerControl) {
    const std::vector<std::string> items = GetLayerItems();
    return items.at(size_t(GetLayerItem() - 1));
  }
  const Time now = GetTimeline()->GetCompGraph()->GetCurrentTime();
  if (KeyframedParameter* partner = GetLinkedPartner()) return ParameterValueText(*partner, now);
  return ParameterValueText(mParameter, now);
}

SInt32 CParameterItem::GetControlKind() const {
  const ParameterUIAttributes* ui = mParameter.GetUIAttributes();
  return ui ? ui->GetControlKind() : -1;
}

bool CParameterItem::IsActive() const {
  const CRowItem* parent = GetParent();
  if (parent == nullptr || parent->GetKind() != CEffectItem::kKind) return true;
  return static_cast<const CEffectItem*>(parent)->IsEffectEnabled() && !GetLinkedPartner();
}

KeyframedParameter* CParameterItem::GetLinkedPartner() const {
  const CRowItem* parent = GetParent();
  if (parent == nullptr || parent->GetKind() != CEffectItem::kKind || !GetTimeline())
    return nullptr;
  const LayerEffectNode& effect = static_cast<const CEffectItem*>(parent)->GetEffect();
  std::vector<KeyframedParameter*> parameters;
  for (SInt32 i = 0; i < effect.GetParameterCount(); ++i)
    parameters.push_back(dynamic_cast<KeyframedParameter*>(&effect.GetParameter(i)));
  return LinkedHorizontalPartner(parameters, mParameter,
                                 GetTimeline()->GetCompGraph()->GetCurrentTime());
}

SInt32 CParameterItem::GetValueFieldCount() const {
  if (!IsActive()) return 0;
  switch (GetControlKind()) {
    case kPointControl:
    case kAngleControl:
    case kLockedPairControl:
      return 2;
    case kFixedSliderControl:
    case kIntegerSliderControl:
      return 1;
    default:
      return 0;
  }
}

bool CParameterItem::HasRow(const KeyframedParameter& parameter) {
  const ParameterUIAttributes* ui = parameter.GetUIAttributes();
  if (ui == nullptr) return false;
  switch (ui->GetControlKind()) {
    case kFixedSliderControl:
    case kIntegerSliderControl:
    case kAngleControl:
    case kPopupControl:
    case kLayerControl:
    case kCheckboxControl:
    case kPointControl:
    case kColorControl:
    case kLockedPairControl:
      return true;
    default:
      return false;
  }
}

namespace {

// The current time on a frame, where a typed value goes.
Time EditTime(const CLayerTimelineTable& table, const KeyframedParameter& parameter) {
  Time t = table.GetCompGraph()->GetCurrentTime();
  parameter.SnapToFrame(t);
  return t;
}

// A number read from text with the format, or `otherwise` when nothing converts (or NaN).
double ScanNumber(const std::string& text, double otherwise) {
  double number = 0;
  if (std::sscanf(text.c_str(), "%lf", &number) != 1 || std::isnan(number)) return otherwise;
  return number;
}

// The value set at t as one undo step; null when the parameter holds it there already.
std::unique_ptr<UndoAction> SetWithUndo(KeyframedParameter& parameter, const ParameterValue& value,
                                        const Time& t) {
  if (parameter.GetValueAt(t).IsEqual(value)) return nullptr;
  auto action = std::make_unique<ParameterStateChangeAction>(parameter);
  parameter.SetValue(value, t);
  return action;
}

}  // namespace

std::unique_ptr<UndoAction> CParameterItem::RunValueDialog(const Time& t) {
  const LayerDialogs& dialogs =
      GetTimeline() != nullptr ? GetTimeline()->GetDialogs() : LayerDialogsOf(nullptr);
  const auto* ui = dynamic_cast<const IntegerSliderUIAttributes*>(mParameter.GetUIAttributes());
  if (ui == nullptr) {
    NodeGraph* graph = GetTimeline() != nullptr ? GetTimeline()->GetCompGraph() : nullptr;
    if (graph == nullptr) return nullptr;
    std::unique_ptr<ParameterValue> value =
        RunParameterValueDialog(dialogs, *graph, mLayerRow.GetLayer(), mParameter, t);
    return value != nullptr ? SetWithUndo(mParameter, *value, t) : nullptr;
  }
  const auto* now = dynamic_cast<const LongParameterValue*>(&mParameter.GetValueAt(t));
  if (now == nullptr || !dialogs.integerValue) return nullptr;
  SInt32 value = now->GetValue();
  if (!dialogs.integerValue(ui->GetName(), SInt32(ui->GetMinimum(0)), SInt32(ui->GetMaximum(0)),
                            value))
    return nullptr;
  return SetWithUndo(mParameter, LongParameterValue(value), t);
}

std::unique_ptr<UndoAction> CParameterItem::CommitAngleText(const std::string& revolutions,
                                                            const std::string& degrees) {
  if (GetControlKind() != kAngleControl) return nullptr;
  const double r = ScanNumber(revolutions, 0), g = ScanNumber(degrees, 0);
  const double raw = std::trunc((r * 360.0 + g) * 65536.0);
  const Fixed value = Fixed(std::clamp(raw, double(INT32_MIN), double(INT32_MAX)));
  return SetWithUndo(mParameter, FixedParameterValue(value), EditTime(*GetTimeline(), mParameter));
}

std::string CParameterItem::GetAngleFieldText(SInt32 axis) const {
  const auto* now = dynamic_cast<const LongParameterValue*>(
      &mParameter.GetValueAt(GetTimeline()->GetCompGraph()->GetCurrentTime()));
  if (now == nullptr || GetControlKind() != kAngleControl) return std::string();
  SInt32 revolutions = 0;
  float degrees = 0;
  SplitAngle(now->GetValue(), &revolutions, &degrees);
  char text[64];
  if (axis == 0)
    std::snprintf(text, sizeof text, "%d", int(revolutions));
  else
    std::snprintf(text, sizeof text, "%.1f", double(degrees));
  return text;
}

std::unique_ptr<UndoAction> CParameterItem::ChoosePopupItem(SInt32 item) {
  const auto* ui = dynamic_cast<const PopupUIAttributes*>(mParameter.GetUIAttributes());
  if (ui == nullptr || item < 1 || item > SInt32(ui->GetMaximum(0))) return nullptr;
  return SetWithUndo(mParameter, EnumeratedParameterValue(item),
                     EditTime(*GetTimeline(), mParameter));
}

std::vector<std::string> CParameterItem::GetPopupItems() const {
  const auto* ui = dynamic_cast<const PopupUIAttributes*>(mParameter.GetUIAttributes());
  return ui ? ui->GetItems() : std::vector<std::string>();
}

SInt32 CParameterItem::GetPopupItem() const {
  if (GetControlKind() != kPopupControl) return 0;
  const auto* now = dynamic_cast<const LongParameterValue*>(
      &mParameter.GetValueAt(GetTimeline()->GetCompGraph()->GetCurrentTime()));
  return now ? now->GetValue() : 0;
}

std::vector<std::string> CParameterItem::GetLayerItems() const {
  if (GetControlKind() != kLayerControl) return {};
  return LayerPopupItems(*GetTimeline()->GetCompGraph());
}

SInt32 CParameterItem::GetLayerItem() const {
  if (GetControlKind() != kLayerControl) return 0;
  const NodeGraph& graph = *GetTimeline()->GetCompGraph();
  const auto* now =
      dynamic_cast<const LayerParameterValue*>(&mParameter.GetValueAt(graph.GetCurrentTime()));
  if (now == nullptr || now->GetLayerRef().IsNull() ||
      now->GetLayerRef().GetCompositionID() != graph.GetGraphID())
    return 1;
  return LayerPopupItem(graph, now->GetLayerRef().GetLayerID());
}

std::unique_ptr<UndoAction> CParameterItem::ChooseLayerItem(SInt32 item) {
  if (GetControlKind() != kLayerControl) return nullptr;
  NodeGraph& graph = *GetTimeline()->GetCompGraph();
  if (item < 1 || item > graph.GetLayerCount() + 1) return nullptr;
  const Time t = EditTime(*GetTimeline(), mParameter);
  // The reference keeps its own id; one bound to another composition starts afresh.
  LayerRef ref;
  if (const auto* now = dynamic_cast<const LayerParameterValue*>(&mParameter.GetValueAt(t));
      now != nullptr && (!now->GetLayerRef().IsBound() ||
                         now->GetLayerRef().GetCompositionID() == graph.GetGraphID()))
    ref = now->GetLayerRef();
  if (item == 1)
    ref.Clear();
  else
    ref.SetLayer(graph, graph.GetLayer(graph.GetLayerCount() + 1 - item).GetObjectID());
  return SetWithUndo(mParameter, LayerParameterValue(ref), t);
}

std::unique_ptr<UndoAction> CParameterItem::ToggleCheckbox() {
  if (GetControlKind() != kCheckboxControl) return nullptr;
  const Time t = EditTime(*GetTimeline(), mParameter);
  const auto* now = dynamic_cast<const BoolParameterValue*>(&mParameter.GetValueAt(t));
  if (now == nullptr) return nullptr;
  return SetWithUndo(mParameter, BoolParameterValue(!now->GetValue()), t);
}

bool CParameterItem::GetCheckboxValue() const {
  const auto* now = dynamic_cast<const BoolParameterValue*>(
      &mParameter.GetValueAt(GetTimeline()->GetCompGraph()->GetCurrentTime()));
  return now != nullptr && now->GetValue();
}

std::string CParameterItem::GetCheckboxLabel() const {
  const auto* ui = dynamic_cast<const CheckboxUIAttributes*>(mParameter.GetUIAttributes());
  if (ui == nullptr) return GetName();
  if (ui->IsLabelOnly() || ui->GetLabel() == ui->GetName()) return ui->GetLabel();
  if (ui->GetLabel().empty()) return ui->GetName();
  return ui->GetName() + ": " + ui->GetLabel();
}

std::unique_ptr<UndoAction> CParameterItem::SetColor(const RGBColor& color) {
  return SetColorAt(color, EditTime(*GetTimeline(), mParameter));
}

std::unique_ptr<UndoAction> CParameterItem::SetColorAt(const RGBColor& color, const Time& t) {
  if (GetControlKind() != kColorControl) return nullptr;
  return SetWithUndo(mParameter, RGBColorParameterValue(color), t);
}

RGBColor WidenColor(UInt8 red, UInt8 green, UInt8 blue) {
  const auto wide = [](UInt8 c) { return UInt16(c * 257); };
  return RGBColor{wide(red), wide(green), wide(blue)};
}

std::unique_ptr<UndoAction> CParameterItem::PickColor(UInt8 red, UInt8 green, UInt8 blue) {
  return SetColor(WidenColor(red, green, blue));
}

RGBColor CParameterItem::GetColor() const {
  return GetColorAt(GetTimeline()->GetCompGraph()->GetCurrentTime());
}

RGBColor CParameterItem::GetColorAt(const Time& t) const {
  const auto* now = dynamic_cast<const RGBColorParameterValue*>(&mParameter.GetValueAt(t));
  return now ? RGBColor{now->red, now->green, now->blue} : RGBColor{0, 0, 0};
}

void CParameterItem::GetKeyframePixels(std::vector<std::pair<SInt16, Keyframe*>>& out) const {
  const CLayerTimelineTable* table = GetTimeline();
  const SInt32 shift = table->GetKeyframeDragFrames();
  for (Keyframe* key : mParameter.GetKeyframes()) {
    const SInt32 frame = table->TimeToFrame(key->GetTime()) + (key->IsSelected() ? shift : 0);
    if (frame < table->GetStart() || frame > table->GetEnd()) continue;
    out.emplace_back(table->ValueToPixel(frame), key);
  }
}

Keyframe* CParameterItem::KeyframeAtPixel(SInt16 h) const {
  std::vector<std::pair<SInt16, Keyframe*>> marks;
  GetKeyframePixels(marks);
  Keyframe* best = nullptr;
  SInt32 bestDistance = kKeyframeSlop + 1;
  for (const auto& mark : marks) {
    const SInt32 distance = std::abs(SInt32(mark.first) - h);
    if (distance < bestDistance) {
      best = mark.second;
      bestDistance = distance;
    }
  }
  return best;
}

CParameterItem::SegmentStyle CParameterItem::KeyframeSegmentStyle(SInt32 kind) {
  switch (kind) {
    case kLinearKeyframe:
      return kLinearSegment;
    case kSCurveKeyframe:
      return kEasedSegment;
    default:
      return kHoldSegment;
  }
}

void CParameterItem::GetKeyframeSegments(SInt16 left, SInt16 right,
                                         std::vector<KeyframeSegment>& out) const {
  const CLayerTimelineTable* table = GetTimeline();
  const SInt32 shift = table->GetKeyframeDragFrames();
  // Every key, also those outside the window: a segment may cross it from one side to the other.
  // Dragged keys may pass others, so the marks are put in pixel order (keys on one pixel in
  // their list order).
  std::vector<std::pair<SInt32, SegmentStyle>> marks;
  for (const Keyframe* key : mParameter.GetKeyframes()) {
    const SInt32 frame = table->TimeToFrame(key->GetTime()) + (key->IsSelected() ? shift : 0);
    marks.emplace_back(table->ValueToPixel(frame), KeyframeSegmentStyle(key->GetKind()));
  }
  std::stable_sort(marks.begin(), marks.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  if (marks.empty()) return;
  size_t i = 0;
  SInt32 x0 = marks[0].first;
  SegmentStyle style = marks[0].second;
  for (++i; i < marks.size() && marks[i].first < left; ++i) {
    x0 = marks[i].first;
    style = marks[i].second;
  }
  x0 = std::max<SInt32>(x0, left);
  for (; i < marks.size() && x0 < right; ++i) {
    const SInt32 x1 = std::min<SInt32>(marks[i].first, right);
    out.push_back({SInt16(x0), SInt16(x1), style});
    style = marks[i].second;
    x0 = x1;
  }
}

bool CParameterItem::ClickKeyframeStrip(SInt16 h, bool extend) {
  Keyframe* key = KeyframeAtPixel(h);
  if (!key) return extend ? false : mParameter.DeselectAllKeyframes();
  if (!extend) return mParameter.SelectOnlyKeyframe(key);
  return key->IsSelected() ? mParameter.DeselectKeyframe(key) : mParameter.SelectKeyframe(key);
}

bool CParameterItem::HasKeyframeBefore() const {
  const Time now = GetTimeline()->GetCompGraph()->GetCurrentTime();
  for (const Keyframe* key : mParameter.GetKeyframes())
    if (key->GetTime() < now) return true;
  return false;
}

bool CParameterItem::HasKeyframeAfter() const {
  const Time now = GetTimeline()->GetCompGraph()->GetCurrentTime();
  for (const Keyframe* key : mParameter.GetKeyframes())
    if (now < key->GetTime()) return true;
  return false;
}

bool CParameterItem::GoToNeighbourKeyframe(bool next) {
  CLayerTimelineTable& table = *GetTimeline();
  const Time now = table.GetCompGraph()->GetCurrentTime();
  const Keyframe* found = nullptr;
  // Keys are in time order: the last one before now, or the first one after it.
  for (const Keyframe* key : mParameter.GetKeyframes()) {
    if (next && now < key->GetTime()) {
      found = key;
      break;
    }
    if (!next && key->GetTime() < now) found = key;
  }
  if (found == nullptr) return false;
  table.SetCurrentFrame(table.TimeToFrame(found->GetTime()));
  return true;
}

bool CParameterItem::BeginKeyframeDrag(SInt16 h, bool extend, bool compositionSpan) {
  Keyframe* key = KeyframeAtPixel(h);
  if (!key) return false;
  if (!key->IsSelected()) {
    if (!extend) {
      // Alone among its layer's keys; the other layers' selected keys go along.
      std::vector<CompNode*> nodes;
      CollectKeyedLayerNodes(mLayerRow.GetLayer(), nodes);
      std::vector<KeyframedParameter*> keyed;
      CollectKeyedParameters(nodes, keyed);
      for (KeyframedParameter* p : keyed) p->DeselectAllKeyframes();
    }
    mParameter.SelectKeyframe(key);
  }
  GetTimeline()->BeginKeyframeDrag(h, compositionSpan);
  return true;
}

void CParameterItem::DragKeyframesTo(SInt16 h, bool outside) {
  GetTimeline()->DragKeyframesTo(h, outside);
}

std::unique_ptr<UndoAction> CParameterItem::EndKeyframeDrag() {
  return GetTimeline()->EndKeyframeDrag();
}

std::unique_ptr<UndoAction> CParameterItem::ToggleKeyframeAtCurrentTime() {
  Time t = GetTimeline()->GetCompGraph()->GetCurrentTime();
  mParameter.SnapToFrame(t);
  auto action = std::make_unique<ParameterKeyframeAction>(mParameter);
  KeyPosition at = 0;
  if (mParameter.FindKeyframeAtTime(t, &at)) {
    mParameter.DeleteKeyframe(at);
  } else {
    std::unique_ptr<ParameterValue> value = mParameter.GetValueAt(t).Clone();
    mParameter.SetKeyframingEnabled(true);
    mParameter.AddKeyframe(*value, t);
  }
  return action;
}

namespace {

// Animation on or off inside an open state change. Off only switches keyframing off: the keys
// stay, unused, and the parameter shows its static value until it is animated again. On puts a
// key of the value at t there when the parameter has no keys yet (so a value set at another
// frame animates from it), and always with `addKey`.
void SetAnimated(KeyframedParameter& parameter, bool on, const Time& t, bool addKey) {
  if (on == parameter.IsKeyframingEnabled()) return;
  if (!on) {
    parameter.SetKeyframingEnabled(false);
    return;
  }
  std::unique_ptr<ParameterValue> value = parameter.GetValueAt(t).Clone();
  parameter.SetKeyframingEnabled(true);
  if (addKey || parameter.GetKeyframeCount() == 0) parameter.AddKeyframe(*value, t);
}

}  // namespace

std::unique_ptr<UndoAction> CParameterItem::ToggleStopwatch(bool addKey, bool wholeNode) {
  const Time t = EditTime(*GetTimeline(), mParameter);
  const bool on = !IsAnimated();
  if (!wholeNode) {
    auto action = std::make_unique<ParameterStateChangeAction>(mParameter);
    SetAnimated(mParameter, on, t, addKey);
    return action;
  }
  auto* owner = dynamic_cast<CompNode*>(mParameter.GetOwner());
  if (owner == nullptr)
    ThrowLException(kNilPointerError, "stopwatch: parameter \"{}\" has no owner node", GetName());
  // A layer's geometry and combine parameters share one Properties group: they go together.
  std::vector<CompNode*> nodes{owner};
  CompLayer& layer = mLayerRow.GetLayer();
  if (owner == &layer.GetGeometryNode()) nodes.push_back(&layer.GetCombineNode());
  if (owner == &layer.GetCombineNode()) nodes.push_back(&layer.GetGeometryNode());
  std::vector<KeyframedParameter*> parameters;
  for (CompNode* node : nodes)
    for (SInt32 i = 0; i < node->GetParameterCount(); ++i)
      if (auto* p = dynamic_cast<KeyframedParameter*>(&node->GetParameter(i)))
        parameters.push_back(p);
  auto action = std::make_unique<MultiParameterStateChangeAction>(parameters);
  for (KeyframedParameter* p : parameters)
    SetAnimated(*p, on, EditTime(*GetTimeline(), *p), addKey);
  return action;
}

std::unique_ptr<UndoAction> CStopwatchDrag::Reach(CParameterItem* row) {
  if (row == nullptr || !row->IsActive()) return nullptr;
  const ObjectID id = row->GetParameter().GetObjectID();
  if (std::find(mTurned.begin(), mTurned.end(), id) != mTurned.end()) return nullptr;
  mTurned.push_back(id);
  return row->ToggleStopwatch(mAddKey, mWholeNode);
}

std::unique_ptr<UndoAction> CEyeDrag::Reach(const CLayerItem* row) {
  if (row == nullptr || !row->IsSwitchEnabled(CLayerItem::kVisibilitySwitch)) return nullptr;
  const ObjectID id = row->GetLayerID();
  if (std::find(mTurned.begin(), mTurned.end(), id) != mTurned.end()) return nullptr;
  mTurned.push_back(id);
  return row->ClickSwitch(CLayerItem::kVisibilitySwitch, false);
}

std::unique_ptr<UndoAction> CParameterItem::CommitValueText(const std::string& text) {
  if (const auto* whole =
          dynamic_cast<const IntegerSliderUIAttributes*>(mParameter.GetUIAttributes())) {
    const SInt32 lo = SInt32(whole->GetMinimum(0)), hi = SInt32(whole->GetMaximum(0));
    // As "%d" reads it, but a number past 32 bits saturates instead of being undefined.
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    const SInt32 v = end != text.c_str() ? SInt32(std::clamp<long long>(number, lo, hi)) : lo;
    return SetWithUndo(mParameter, LongParameterValue(v), EditTime(*GetTimeline(), mParameter));
  }
  const auto* fixed = dynamic_cast<const FixedSliderUIAttributes*>(mParameter.GetUIAttributes());
  if (!fixed) return nullptr;
  const double lo = std::trunc(fixed->GetMinimum(0) * 65536.0);
  const double hi = std::trunc(fixed->GetMaximum(0) * 65536.0);
  double number = 0;
  double word = lo;
  if (std::sscanf(text.c_str(), "%lf", &number) == 1 && !std::isnan(number)) {
    if ((fixed->GetDisplayFlags() & FixedSliderUIAttributes::kPercentDisplay) != 0) number /= 100;
    word = std::trunc(number * 65536.0);
  }
  const Fixed value = Fixed(std::clamp(word, lo, hi));
  Time t = GetTimeline()->GetCompGraph()->GetCurrentTime();
  mParameter.SnapToFrame(t);
  const auto* now = dynamic_cast<const LongParameterValue*>(&mParameter.GetValueAt(t));
  if (now && now->GetValue() == value) return nullptr;
  auto action = std::make_unique<ParameterStateChangeAction>(mParameter);
  mParameter.SetValue(FixedParameterValue(value), t);
  return action;
}

std::unique_ptr<UndoAction> CParameterItem::CommitPointText(SInt32 axis, const std::string& text) {
  const auto* ui = dynamic_cast<const PointUIAttributes*>(mParameter.GetUIAttributes());
  if (ui == nullptr || axis < 0 || axis > 1) return nullptr;
  Time t = GetTimeline()->GetCompGraph()->GetCurrentTime();
  mParameter.SnapToFrame(t);
  const auto* now = dynamic_cast<const Point2DFloatParameterValue*>(&mParameter.GetValueAt(t));
  if (now == nullptr) return nullptr;
  Point2D<float> pixels{now->x, now->y};
  PointParameterToPixels(mParameter, pixels);
  double number = 0;
  if (std::sscanf(text.c_str(), "%lf", &number) != 1 || std::isnan(number)) number = 0;
  // Beyond a float's range the clamp below holds it; the conversion itself must stay defined.
  const float typed = float(std::clamp(number, -1e30, 1e30));
  (axis == 0 ? pixels.x : pixels.y) = typed;
  PointParameterFromPixels(mParameter, pixels);
  const float x = float(std::clamp(double(pixels.x), ui->GetMinimum(0), ui->GetMaximum(0)));
  const float y = float(std::clamp(double(pixels.y), ui->GetMinimum(1), ui->GetMaximum(1)));
  if (x == now->x && y == now->y) return nullptr;
  auto action = std::make_unique<ParameterStateChangeAction>(mParameter);
  mParameter.SetValue(Point2DFloatParameterValue(x, y), t);
  return action;
}

std::string CParameterItem::GetPointFieldText(SInt32 axis) const {
  const auto* now = dynamic_cast<const Point2DFloatParameterValue*>(
      &mParameter.GetValueAt(GetTimeline()->GetCompGraph()->GetCurrentTime()));
  if (now == nullptr) return std::string();
  Point2D<float> pixels{now->x, now->y};
  PointParameterToPixels(mParameter, pixels);
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", double(axis == 0 ? pixels.x : pixels.y));
  return text;
}

std::unique_ptr<UndoAction> CParameterItem::CommitPairText(SInt32 axis, const std::string& text) {
  const auto* ui =
      dynamic_cast<const FixedSliderLockedPairUIAttributes*>(mParameter.GetUIAttributes());
  if (ui == nullptr || axis < 0 || axis > 1 || !TakesValueField(axis)) return nullptr;
  const Time t = EditTime(*GetTimeline(), mParameter);
  const auto* now = dynamic_cast<const Point2DFloatParameterValue*>(&mParameter.GetValueAt(t));
  if (now == nullptr) return nullptr;
  // Both coordinates are held to the valid range of x.
  const double lo = std::trunc(ui->GetMinimum(0) * 65536.0);
  const double hi = std::trunc(ui->GetMaximum(0) * 65536.0);
  double number = 0;
  double word = 0;
  if (std::sscanf(text.c_str(), "%lf", &number) == 1 && !std::isnan(number))
    word = std::trunc(std::clamp(number / 100, -1e12, 1e12) * 65536.0);
  else
    word = std::trunc(ui->GetMinimum(axis) * 65536.0);
  const double typed = std::clamp(word, lo, hi) / 65536.0;
  double x = now->x, y = now->y;
  if (axis == 1) {
    y = typed;
    if (ui->IsLocked()) {
      const double ratio = now->x == 0 ? 1.0 : double(now->y) / double(now->x);
      x = ratio == 0 ? y : y / ratio;
    }
  } else {
    x = typed;
  }
  return SetWithUndo(mParameter, Point2DFloatParameterValue(float(x), float(y)), t);
}

std::string CParameterItem::GetPairFieldText(SInt32 axis) const {
  const auto* now = dynamic_cast<const Point2DFloatParameterValue*>(
      &mParameter.GetValueAt(GetTimeline()->GetCompGraph()->GetCurrentTime()));
  if (now == nullptr || GetControlKind() != kLockedPairControl) return std::string();
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", double((axis == 0 ? now->x : now->y) * 100.0f));
  return text;
}

bool CParameterItem::IsLocked() const {
  const auto* ui =
      dynamic_cast<const FixedSliderLockedPairUIAttributes*>(mParameter.GetUIAttributes());
  return ui != nullptr && ui->IsLocked();
}

void CParameterItem::ToggleLock() {
  if (auto* ui = dynamic_cast<FixedSliderLockedPairUIAttributes*>(mParameter.GetUIAttributes()))
    ui->SetLocked(!ui->IsLocked());
}

bool CParameterItem::TakesValueField(SInt32 axis) const { return !(axis == 0 && IsLocked()); }

// ---- scrubbing the value

struct CParameterItem::ValueScrub {
  SInt32 control = 0;
  Time time;
  SInt16 anchorH = 0, anchorV = 0, lastH = 0, lastV = 0;
  bool shift = false;
  // The value at the anchor and now: x alone for one number, else a point (16.16 pixels for a
  // point row, 16.16 real units for a locked pair).
  SInt32 anchorX = 0, anchorY = 0, x = 0, y = 0;
  float scale = 1;
  SInt32 minX = INT32_MIN, maxX = INT32_MAX, minY = INT32_MIN, maxY = INT32_MAX;
  bool locked = false;
  // A locked pair's y / x as the drag found it (1 for x = 0, so y then follows x).
  double ratio = 1;
  // Made when the parameter is first changed: its state from before the drag.
  std::unique_ptr<ParameterStateChangeAction> before;
};

namespace {

SInt32 FixedWord(double real) {
  return SInt32(std::clamp(std::trunc(real * 65536.0), double(INT32_MIN), double(INT32_MAX)));
}

}  // namespace

bool CParameterItem::BeginValueScrub(SInt16 h, SInt16 v, SInt16 width) {
  mScrub.reset();
  if (!IsActive()) return false;
  auto scrub = std::make_unique<ValueScrub>();
  scrub->control = GetControlKind();
  scrub->time = EditTime(*GetTimeline(), mParameter);
  const ParameterValue& now = mParameter.GetValueAt(scrub->time);
  const auto* word = dynamic_cast<const LongParameterValue*>(&now);
  const auto* point = dynamic_cast<const Point2DFloatParameterValue*>(&now);
  const double pixels = std::max<SInt16>(width, 1);
  ParameterUIAttributes* ui = mParameter.GetUIAttributes();
  switch (scrub->control) {
    case kFixedSliderControl: {
      const auto* fixed = dynamic_cast<const FixedSliderUIAttributes*>(ui);
      if (fixed == nullptr || word == nullptr) return false;
      scrub->minX = fixed->GetSliderMinimum().GetValue();
      scrub->maxX = fixed->GetSliderMaximum().GetValue();
      scrub->scale = float((double(scrub->maxX) - scrub->minX) / pixels);
      scrub->x = word->GetValue();
      break;
    }
    case kIntegerSliderControl: {
      const auto* whole = dynamic_cast<const IntegerSliderUIAttributes*>(ui);
      if (whole == nullptr || word == nullptr) return false;
      scrub->minX = whole->GetSliderMinimum();
      scrub->maxX = whole->GetSliderMaximum();
      // A short text still spreads the range over 65 pixels, so one pixel is not a leap.
      scrub->scale = float((double(scrub->maxX) - scrub->minX) / std::max(pixels, 65.0));
      scrub->x = word->GetValue();
      break;
    }
    case kAngleControl:
      if (word == nullptr) return false;
      scrub->scale = 196608.0f;  // 3 degrees in 16.16
      scrub->x = word->GetValue();
      break;
    case kPointControl: {
      if (point == nullptr) return false;
      Point2D<float> p{point->x, point->y};
      PointParameterToPixels(mParameter, p);
      scrub->x = FixedWord(p.x);
      scrub->y = FixedWord(p.y);
      break;
    }
    case kLockedPairControl: {
      const auto* pair = dynamic_cast<const FixedSliderLockedPairUIAttributes*>(ui);
      if (pair == nullptr || point == nullptr) return false;
      // Real units, shown as percentages: a tenth of the range per pixel over twice the width.
      scrub->scale = float((double(pair->GetSliderMaximum(1)) - pair->GetSliderMinimum(1)) /
                           (2 * pixels) * 0.1);
      scrub->x = FixedWord(point->x);
      scrub->y = FixedWord(point->y);
      scrub->minX = FixedWord(pair->GetSliderMinimum(0));
      scrub->maxX = FixedWord(pair->GetSliderMaximum(0));
      scrub->locked = pair->IsLocked();
      scrub->minY = scrub->locked ? scrub->y : FixedWord(pair->GetSliderMinimum(1));
      scrub->maxY = scrub->locked ? scrub->y : FixedWord(pair->GetSliderMaximum(1));
      scrub->ratio = point->x == 0 ? 1.0 : double(point->y) / double(point->x);
      break;
    }
    default:
      return false;
  }
  scrub->anchorH = scrub->lastH = h;
  scrub->anchorV = scrub->lastV = v;
  scrub->anchorX = scrub->x;
  scrub->anchorY = scrub->y;
  mScrub = std::move(scrub);
  return true;
}

void CParameterItem::ScrubValueTo(SInt16 h, SInt16 v, bool shift, bool live) {
  if (!mScrub) return;
  ValueScrub& s = *mScrub;
  if (shift != s.shift) {
    s.anchorH = s.lastH;
    s.anchorV = s.lastV;
    s.anchorX = s.x;
    s.anchorY = s.y;
    s.shift = shift;
  }
  if (s.control == kPointControl || s.control == kLockedPairControl) {
    s.x = std::clamp(PointRubText::StepCoordinate(s.anchorX, h - s.anchorH, s.scale, shift), s.minX,
                     s.maxX);
    s.y = std::clamp(PointRubText::StepCoordinate(s.anchorY, v - s.anchorV, s.scale, shift), s.minY,
                     s.maxY);
    if (s.locked) s.y = FixedWord(s.x / 65536.0 * s.ratio);
  } else {
    s.x = std::clamp(RubText::StepValue(s.anchorX, h - s.anchorH, s.scale, shift), s.minX, s.maxX);
  }
  s.lastH = h;
  s.lastV = v;
  if (!live) return;
  const std::unique_ptr<ParameterValue> value = ScrubbedValue();
  if (mParameter.GetValueAt(s.time).IsEqual(*value)) return;
  if (!s.before) s.before = std::make_unique<ParameterStateChangeAction>(mParameter);
  mParameter.SetValue(*value, s.time);
}

std::unique_ptr<UndoAction> CParameterItem::EndValueScrub() {
  if (!mScrub) return nullptr;
  const std::unique_ptr<ParameterValue> value = ScrubbedValue();
  const std::unique_ptr<ValueScrub> s = std::move(mScrub);
  if (!mParameter.GetValueAt(s->time).IsEqual(*value)) {
    if (!s->before) s->before = std::make_unique<ParameterStateChangeAction>(mParameter);
    mParameter.SetValue(*value, s->time);
  }
  return std::move(s->before);
}

std::unique_ptr<ParameterValue> CParameterItem::ScrubbedValue() const {
  const ValueScrub& s = *mScrub;
  switch (s.control) {
    case kIntegerSliderControl:
      return std::make_unique<LongParameterValue>(s.x);
    case kPointControl: {
      Point2D<float> p{float(s.x / 65536.0), float(s.y / 65536.0)};
      PointParameterFromPixels(mParameter, p);
      return std::make_unique<Point2DFloatParameterValue>(p.x, p.y);
    }
    case kLockedPairControl:
      return std::make_unique<Point2DFloatParameterValue>(float(s.x / 65536.0),
                                                          float(s.y / 65536.0));
    default:
      return std::make_unique<FixedParameterValue>(s.x);
  }
}

std::string CParameterItem::GetFieldText(SInt32 axis) const {
  if (axis < 0) return GetValueText();
  if (axis > 1) return std::string();
  const SInt32 kind = GetControlKind();
  if (mScrub) {
    const ValueScrub& s = *mScrub;
    char text[64];
    if (kind == kAngleControl) {
      SInt32 revolutions = 0;
      float degrees = 0;
      SplitAngle(s.x, &revolutions, &degrees);
      if (axis == 0)
        std::snprintf(text, sizeof text, "%d", int(revolutions));
      else
        std::snprintf(text, sizeof text, "%.1f", double(degrees));
      return text;
    }
    const double v = (axis == 0 ? s.x : s.y) / 65536.0;
    std::snprintf(text, sizeof text, "%.1f", kind == kLockedPairControl ? v * 100.0 : v);
    return text;
  }
  switch (kind) {
    case kAngleControl:
      return GetAngleFieldText(axis);
    case kPointControl:
      return GetPointFieldText(axis);
    case kLockedPairControl:
      return GetPairFieldText(axis);
    default:
      return std::string();
  }
}

bool CParameterItem::ShowsPercent() const {
  if (GetControlKind() != kFixedSliderControl) return false;
  const auto* fixed = dynamic_cast<const FixedSliderUIAttributes*>(mParameter.GetUIAttributes());
  return fixed != nullptr &&
         (fixed->GetDisplayFlags() & FixedSliderUIAttributes::kPercentDisplay) != 0;
}

std::string CParameterItem::ScrubbedText() const {
  const ValueScrub& s = *mScrub;
  switch (s.control) {
    case kFixedSliderControl: {
      const auto* fixed =
          dynamic_cast<const FixedSliderUIAttributes*>(mParameter.GetUIAttributes());
      if (fixed == nullptr) return std::to_string(s.x);
      return FixedValueText(
          s.x, fixed->GetPrecision(),
          (fixed->GetDisplayFlags() & FixedSliderUIAttributes::kPercentDisplay) != 0);
    }
    case kIntegerSliderControl:
      return std::to_string(s.x);
    case kAngleControl:
      return AngleValueText(s.x);
    case kPointControl:
      return PointValueText(float(s.x / 65536.0), float(s.y / 65536.0));
    default:  // a locked pair, in percent as it always shows
      return PointValueText(float(s.x / 65536.0) * 100.0f, float(s.y / 65536.0) * 100.0f);
  }
}

// ---- table

CLayerTimelineTable::CLayerTimelineTable(const SPaneInfo& info) : CRowTable(info, kRowHeight) {
  InsertCols(1, 0, kOutlineWidth);
  InsertCols(1, 1, kNavigatorWidth);
  InsertCols(1, 2, kTimeWidth);
  SetStretchColumn(3);
  AdjustStretchColumn(SInt16(info.width - (kOutlineWidth + kNavigatorWidth + kTimeWidth)));
  SetMinimum(1);
  SetMaximum(10);
  SetStart(1);
  SetEnd(10);
  CRangeIndicator::SetValue(1);
}

CLayerTimelineTable::~CLayerTimelineTable() {
  if (mClipboard) DisposeHandle(mClipboard);
}

const LayerDialogs& CLayerTimelineTable::GetDialogs() const {
  if (mDialogCommander) return LayerDialogsOf(mDialogCommander());
  return LayerDialogsOf(*this);
}

void CLayerTimelineTable::SetCompGraph(NodeGraph* graph) {
  if (!graph) ThrowLException(kNilPointerError, "timeline: no composition");
  mGraph = graph;
  RecalcScale();
}

void CLayerTimelineTable::BuildLayerRows() {
  for (SInt32 i = 0; i < mGraph->GetLayerCount(); ++i)
    InsertItem(new CLayerItem(mGraph->GetLayer(i)), nullptr, nullptr);
}

CLayerItem* CLayerTimelineTable::FindLayerRow(const ObjectID& layer) const {
  for (CRowItem* row : GetTopLevelItems()) {
    auto* item = static_cast<CLayerItem*>(row);
    if (item->GetLayerID() == layer) return item;
  }
  return nullptr;
}

void CLayerTimelineTable::SyncLayerRows() {
  // Rows whose layer went, or is now another object (a deleted layer put back by undo), go.
  std::vector<CRowItem*> top = GetTopLevelItems();
  bool selectedRowWent = false;
  for (CRowItem* row : top) {
    auto* item = static_cast<CLayerItem*>(row);
    if (mGraph->FindLayerByID(item->GetLayerID()) == &item->GetLayer()) continue;
    selectedRowWent = selectedRowWent || item->IsSelected();
    DeleteItem(item);
  }
  bool selectedLayerCame = false;
  // Then, from the top layer down, each layer's row at its place: the n-th top-level row.
  const SInt32 count = mGraph->GetLayerCount();
  for (SInt32 n = 0; n < count; ++n) {
    CompLayer& layer = mGraph->GetLayer(count - 1 - n);
    const std::vector<CRowItem*>& rows = GetTopLevelItems();
    if (size_t(n) < rows.size() &&
        static_cast<CLayerItem*>(rows[size_t(n)])->GetLayerID() == layer.GetObjectID())
      continue;
    bool expanded = false;
    if (CLayerItem* old = FindLayerRow(layer.GetObjectID())) {
      expanded = old->IsExpanded();
      DeleteItem(old);
    } else {
      selectedLayerCame = selectedLayerCame || layer.IsSelected();
    }
    CRowItem* after = n == 0 ? nullptr : GetTopLevelItems()[size_t(n - 1)];
    auto* row = new CLayerItem(layer);
    InsertItem(row, nullptr, after);
    if (expanded) row->Expand();
  }
  // Layers that come in selected (copies, a dropped clip) take the rows' selection; when the
  // selected rows went with their layers (such copies taken out by undo), the composition's
  // selection comes back to the rows.
  bool anySelected = false;
  for (CRowItem* row : GetTopLevelItems()) anySelected = anySelected || row->IsSelected();
  if (selectedLayerCame || (selectedRowWent && !anySelected))
    for (CRowItem* row : GetTopLevelItems()) {
      auto* item = static_cast<CLayerItem*>(row);
      if (item->GetLayer().IsSelected() == item->IsSelected()) continue;
      if (item->GetLayer().IsSelected())
        item->Select();
      else
        item->Unselect();
    }
  // An effect or a matte added, taken out or put back by undo: the open layers' rows follow.
  for (CRowItem* row : GetTopLevelItems()) {
    auto* item = static_cast<CLayerItem*>(row);
    // A switch changed by the row, the Layer menu, an undo or the composition's overrides.
    if (item->UpdateFromModel()) item->RefreshRow();
    if (item->IsExpanded() && !item->EffectRowsMatch()) item->RebuildEffectRows();
    if (item->IsExpanded() && !item->MatteRowMatches()) item->RebuildMatteRow();
    // An effect selected or deselected elsewhere (an effect applied selects it alone, a press in
    // the effect controls too). Its row lies in the layer's Effects group.
    const CLayerTimelineItem* effects = item->FindGroup(CEffectGroupItem::kKind);
    if (effects == nullptr) continue;
    for (CRowItem* child : effects->GetChildren()) {
      if (child->GetKind() != CEffectItem::kKind) continue;
      auto* effect = static_cast<CEffectItem*>(child);
      if (effect->GetEffect().IsSelected() == effect->IsSelected()) continue;
      if (effect->GetEffect().IsSelected())
        effect->Select();
      else
        effect->Unselect();
    }
  }
  RecalcScale();
}

namespace {

// The layer row a row belongs to: itself or its top-level ancestor.
CLayerItem* LayerRowOf(CRowItem* row) {
  while (row != nullptr && row->GetParent() != nullptr) row = row->GetParent();
  return row != nullptr && row->GetKind() == CLayerItem::kKind ? static_cast<CLayerItem*>(row)
                                                               : nullptr;
}

}  // namespace

SInt32 CLayerTimelineTable::GetLayerDropRow(SInt16 v) const {
  if (v < 0 || CountRows() == 0) return 0;
  CLayerItem* layer = LayerRowOf(GetItemAt(RowAtV(v)));
  if (layer == nullptr) return CountRows();
  const SInt32 row = layer->GetRow(), shown = 1 + layer->CountDescendants();
  const SInt32 top = GetRowTop(row), bottom = GetRowTop(row + shown);
  return v <= top + (bottom - top) / 2 ? row - 1 : row - 1 + shown;
}

SInt16 CLayerTimelineTable::GetInsertionLineY(SInt32 dropRow) const {
  return dropRow <= 0 ? 0 : SInt16(GetRowTop(dropRow + 1) - 1);
}

ObjectID CLayerTimelineTable::GetLayerDropTarget(SInt32 dropRow) const {
  if (dropRow <= 0) {
    const SInt32 count = mGraph->GetLayerCount();
    return count == 0 ? ObjectID() : mGraph->GetLayer(count - 1).GetObjectID();
  }
  CLayerItem* layer = LayerRowOf(GetItemAt(dropRow));
  if (layer == nullptr)
    ThrowLException(kNilPointerError, "timeline: drop row {} has no layer", dropRow);
  const SInt32 index = mGraph->GetLayerIndex(layer->GetLayerID());
  return index <= 0 ? ObjectID() : mGraph->GetLayer(index - 1).GetObjectID();
}

namespace {

// Copies of layers put at a drop place: the copies made (above the first original), then moved
// to just above `after`, as one step. The move needs the copies' ids, so it is made at the first
// redo; later ones run both again in order, undo takes them back the other way.
class DuplicateLayersToAction : public CompositeUndoAction {
 public:
  DuplicateLayersToAction(NodeGraph* graph, const std::vector<ObjectID>& layers,
                          const ObjectID& after)
      : mGraph(graph), mLayers(layers), mAfter(after) {
    SetDescription("Duplicate Layer(s)");
  }
  void Redo() override {
    if (GetActionCount() > 0) {
      CompositeUndoAction::Redo();
      return;
    }
    auto copies = std::make_unique<DuplicateLayersAction>(mGraph, mLayers);
    copies->Redo();
    auto move = std::make_unique<MoveLayersAction>(mGraph, copies->GetCopyIDs(), mAfter);
    AddAction(copies.release());
    move->Redo();
    AddAction(move.release());
  }

 private:
  NodeGraph* mGraph;
  std::vector<ObjectID> mLayers;
  ObjectID mAfter;
};

}  // namespace

std::unique_ptr<UndoAction> CLayerTimelineTable::DropLayers(const ObjectID& dragged, SInt32 dropRow,
                                                            bool duplicate) const {
  if (mGraph->FindLayerByID(dragged) == nullptr) return nullptr;
  std::vector<ObjectID> moved;
  for (CompLayer* layer : GetSelectedLayers()) moved.push_back(layer->GetObjectID());
  if (moved.empty()) return nullptr;
  ObjectID after = GetLayerDropTarget(dropRow);
  // A moved layer cannot be its own anchor.
  while (after.IsValid() && std::find(moved.begin(), moved.end(), after) != moved.end()) {
    const SInt32 index = mGraph->GetLayerIndex(after);
    after = index <= 0 ? ObjectID() : mGraph->GetLayer(index - 1).GetObjectID();
  }
  if (duplicate) return std::make_unique<DuplicateLayersToAction>(mGraph, moved, after);
  std::vector<ObjectID> now;
  for (SInt32 i = 0; i < mGraph->GetLayerCount(); ++i)
    now.push_back(mGraph->GetLayer(i).GetObjectID());
  if (MoveLayersAction::OrderAfter(*mGraph, moved, after) == now) return nullptr;
  return std::make_unique<MoveLayersAction>(mGraph, moved, after);
}

namespace {

// The effect row a row belongs to: itself or its ancestor; null for none.
CEffectItem* EffectRowOf(CRowItem* row) {
  while (row != nullptr && row->GetKind() != CEffectItem::kKind) row = row->GetParent();
  return static_cast<CEffectItem*>(row);
}

// Where a drop on `row` goes by its block's halves: the upper half before it, the lower after its
// shown rows.
SInt32 HalfBlockDropRow(const CRowItem& row, SInt16 v) {
  const CRowTable& table = *row.GetTable();
  const SInt32 at = row.GetRow(), shown = 1 + row.CountDescendants();
  const SInt32 top = table.GetRowTop(at), bottom = table.GetRowTop(at + shown);
  return v <= top + (bottom - top) / 2 ? at - 1 : at - 1 + shown;
}

}  // namespace

SInt32 CLayerTimelineTable::GetEffectDropRow(SInt16 v) const {
  if (v < 0) return -1;
  CRowItem* hit = GetItemAt(RowAtV(v));
  if (hit == nullptr) return -1;
  if (hit->GetKind() == CLayerItem::kKind) return hit->IsExpanded() ? -1 : hit->GetRow();
  if (hit->GetKind() == CEffectGroupItem::kKind) return hit->GetRow();
  if (CEffectItem* effect = EffectRowOf(hit)) return HalfBlockDropRow(*effect, v);
  return -1;
}

bool CLayerTimelineTable::GetEffectDropTarget(SInt32 dropRow, ObjectID* layer,
                                              SInt32* index) const {
  CRowItem* above = dropRow > 0 ? GetItemAt(dropRow) : nullptr;
  CLayerItem* layerRow = LayerRowOf(above);
  if (layerRow == nullptr) return false;
  *layer = layerRow->GetLayerID();
  // Just before an effect of the same layer: its place; else after the effect above, else last.
  CRowItem* below = GetItemAt(dropRow + 1);
  if (below != nullptr && below->GetKind() == CEffectItem::kKind && LayerRowOf(below) == layerRow) {
    *index = FindEffectIndex(layerRow->GetLayer(), static_cast<CEffectItem*>(below)->GetEffectID());
    return true;
  }
  CEffectItem* effect = EffectRowOf(above);
  *index = effect ? FindEffectIndex(layerRow->GetLayer(), effect->GetEffectID()) + 1 : -1;
  return true;
}

std::unique_ptr<UndoAction> CLayerTimelineTable::DropEffect(const ObjectID& dragged, SInt32 dropRow,
                                                            bool duplicate) const {
  CompLayer* from = nullptr;
  SInt32 oldIndex = -1;
  for (SInt32 i = 0; i < mGraph->GetLayerCount() && from == nullptr; ++i) {
    oldIndex = FindEffectIndex(mGraph->GetLayer(i), dragged);
    if (oldIndex >= 0) from = &mGraph->GetLayer(i);
  }
  ObjectID to;
  SInt32 index = -1;
  if (from == nullptr || !GetEffectDropTarget(dropRow, &to, &index)) return nullptr;
  CompLayer& target = *mGraph->FindLayerByID(to);
  if (index < 0) index = target.GetEffectCount();
  if (duplicate)
    return std::make_unique<DuplicateEffectAction>(mGraph, from->GetObjectID(), dragged, to, index);
  // Counted with the moved effect out of its layer.
  if (&target == from && index > oldIndex) --index;
  if (&target == from && index == oldIndex) return nullptr;
  return std::make_unique<MoveEffectAction>(mGraph, from->GetObjectID(), dragged, to, index);
}

SInt32 CLayerTimelineTable::GetMatteDropRow(SInt16 v) const {
  if (v < 0) return -1;
  CRowItem* hit = GetItemAt(RowAtV(v));
  if (hit == nullptr) return -1;
  switch (hit->GetKind()) {
    case CLayerItem::kKind:
      return hit->IsExpanded() ? -1 : hit->GetRow();
    case CMattesGroupItem::kKind: {
      // Open, its rotospline matte (always the first to cut the layer) keeps its place.
      const std::vector<CRowItem*>& children = hit->GetChildren();
      const bool roto = hit->IsExpanded() && !children.empty() &&
                        children.front()->GetKind() == CRotoMatteItem::kKind;
      return roto ? children.front()->GetRow() : hit->GetRow();
    }
    case CRotoMatteItem::kKind:
      return hit->GetRow();
    case CChannelMatteItem::kKind:
      return HalfBlockDropRow(*hit, v);
    default:
      return -1;
  }
}

bool CLayerTimelineTable::GetMatteDropTarget(SInt32 dropRow, ObjectID* layer, SInt32* index) const {
  CRowItem* above = dropRow > 0 ? GetItemAt(dropRow) : nullptr;
  CLayerItem* layerRow = LayerRowOf(above);
  if (layerRow == nullptr) return false;
  *layer = layerRow->GetLayerID();
  const CompLayer& target = layerRow->GetLayer();
  switch (above->GetKind()) {
    case CChannelMatteItem::kKind: {
      // After that matte.
      const SInt32 at =
          target.FindMatte(static_cast<const CChannelMatteItem*>(above)->GetMatteID());
      *index = at < 0 ? -1 : at + 1;
      return true;
    }
    case CRotoMatteItem::kKind:
      *index = 0;  // the first track matte
      return true;
    case CMattesGroupItem::kKind:
      *index = above->IsExpanded() ? 0 : -1;
      return true;
    default:
      *index = -1;  // a closed layer row: the end
      return true;
  }
}

std::unique_ptr<UndoAction> CLayerTimelineTable::DropMatte(const ObjectID& dragged, SInt32 dropRow,
                                                           bool duplicate,
                                                           std::string* refusal) const {
  CompLayer* from = nullptr;
  SInt32 oldIndex = -1;
  for (SInt32 i = 0; i < mGraph->GetLayerCount() && from == nullptr; ++i) {
    oldIndex = mGraph->GetLayer(i).FindMatte(dragged);
    if (oldIndex >= 0) from = &mGraph->GetLayer(i);
  }
  ObjectID to;
  SInt32 index = -1;
  if (from == nullptr || !GetMatteDropTarget(dropRow, &to, &index)) return nullptr;
  CompLayer& target = *mGraph->FindLayerByID(to);
  if (from->GetMatteSource(oldIndex) == &target) {
    if (refusal)
      *refusal =
          "One or more track mattes could not be moved to the specified layer, because they use "
          "the layer as input.";
    return nullptr;
  }
  if (index < 0) index = target.GetMatteCount();
  if (!duplicate && &target == from) {
    // Counted with the moved matte out of its layer.
    if (index > oldIndex) --index;
    if (index == oldIndex) return nullptr;
  }
  return MakeMoveTrackMatteAction(mGraph, from->GetObjectID(), to, duplicate, dragged, index);
}

std::unique_ptr<UndoAction> CLayerTimelineTable::DropClip(const ObjectID& clip,
                                                          SInt32 dropRow) const {
  // Found as the dialogs are: up the chain of the commander the window's keys go under, else up
  // the class-library window's.
  const LCommander* commander = mDialogCommander ? mDialogCommander() : GetWindow();
  const TimelineClipDrops* lent =
      commander != nullptr ? commander->FindService<TimelineClipDrops>() : nullptr;
  ClipFrameSource* source = lent != nullptr && lent->find != nullptr ? lent->find(clip) : nullptr;
  if (source == nullptr) return nullptr;
  const ObjectID after = GetLayerDropTarget(dropRow);
  const SInt32 index = after.IsValid() ? mGraph->GetLayerIndex(after) + 1 : 0;
  return std::make_unique<AddLayerAction>(mGraph, source, index);
}

std::vector<CompLayer*> CLayerTimelineTable::GetSelectedLayers() const {
  std::vector<CompLayer*> out;
  for (SInt32 i = 0; i < mGraph->GetLayerCount(); ++i) {
    CLayerItem* row = FindLayerRow(mGraph->GetLayer(i).GetObjectID());
    if (row && row->IsSelected()) out.push_back(&row->GetLayer());
  }
  return out;
}

CompLayer* CLayerTimelineTable::GetTopmostSelectedLayer() const {
  std::vector<CompLayer*> layers = GetSelectedLayers();
  return layers.empty() ? nullptr : layers.back();
}

void CLayerTimelineTable::RecalcScale() {
  if (!mGraph) return;
  const SInt32 first = mGraph->TimeToFrame(Time(0, mGraph->GetCurrentTime()));
  SInt32 last = first + kMinimumSpan - 1;
  if (const CompGraph* composition = mGraph->GetComposition()) {
    // A composition's frames are its duration's: the time marker stops at its last.
    last = first + composition->GetDuration() - 1;
  } else {
    for (SInt32 i = 0; i < mGraph->GetLayerCount(); ++i) {
      const FilmInputNode& input = mGraph->GetLayer(i).GetInputNode();
      last = std::max(last,
                      mGraph->TimeToFrame(input.GetSourceOffset()) + input.GetSpanFrameCount() - 1);
    }
  }
  // Never a window of no frames: the pixel mapping divides by its length.
  last = std::max(last, first + 1);
  // A window narrowed by the span slider stays as it was, within the new span; a whole one
  // follows the span.
  const bool whole = GetStart() <= GetMinimum() && GetEnd() >= GetMaximum();
  const SInt32 start = GetStart(), end = GetEnd();
  SetMinimum(first);
  SetMaximum(last);
  SetStart(first);
  SetEnd(last);
  if (!whole) SetVisibleSpan(start, end);
  CRangeIndicator::SetValue(std::clamp(mGraph->TimeToFrame(mGraph->GetCurrentTime()), first, last));
}

namespace {

class MoveKeyframeAction : public MultiParameterKeyframeAction {
 public:
  explicit MoveKeyframeAction(const std::vector<KeyframedParameter*>& parameters)
      : MultiParameterKeyframeAction(parameters) {}
  void GetDescription(std::string& out) const override { out = "Move Keyframe"; }
};

}  // namespace

bool CLayerTimelineTable::GetKeyframeShiftLimits(const std::vector<KeyframedParameter*>& parameters,
                                                 bool compositionSpan, SInt32* minFrames,
                                                 SInt32* maxFrames) const {
  bool any = false;
  SInt32 low = 0, high = 0;
  for (const KeyframedParameter* p : parameters) {
    KeyframeList selected;
    p->GetSelectedKeyframes(selected);
    if (selected.empty()) continue;
    SInt32 spanFirst = GetMinimum(), spanLast = GetMaximum();
    const auto* node = dynamic_cast<const CompNode*>(p->GetOwner());
    if (!compositionSpan && node != nullptr && node->GetLayer() != nullptr) {
      const Range<Time> span = node->GetLayer()->GetSpan();
      if (!span.IsEmpty()) {
        spanFirst = TimeToFrame(span.GetStart());
        spanLast = TimeToFrame(span.GetEnd());
      }
    }
    // The keys are in time order.
    const SInt32 first = TimeToFrame(selected.front()->GetTime());
    const SInt32 last = TimeToFrame(selected.back()->GetTime());
    const SInt32 pLow = spanFirst - first, pHigh = spanLast - last;
    low = any ? std::max(low, pLow) : pLow;
    high = any ? std::min(high, pHigh) : pHigh;
    any = true;
  }
  if (!any) return false;
  *minFrames = std::min(0, low);
  *maxFrames = std::max(0, high);
  return true;
}

void CLayerTimelineTable::BeginKeyframeDrag(SInt16 h, bool compositionSpan) {
  auto drag = std::make_unique<KeyframeDrag>();
  std::vector<CompNode*> nodes;
  if (mGraph != nullptr) CollectCompositionNodes(*mGraph, nodes);
  CollectKeyedParameters(nodes, drag->parameters);
  if (!GetKeyframeShiftLimits(drag->parameters, compositionSpan, &drag->minFrames,
                              &drag->maxFrames))
    return;
  drag->anchor = drag->to = h;
  mKeyframeDrag = std::move(drag);
}

void CLayerTimelineTable::DragKeyframesTo(SInt16 h, bool outside) {
  if (mKeyframeDrag == nullptr) return;
  mKeyframeDrag->to = h;
  mKeyframeDrag->outside = outside;
}

SInt32 CLayerTimelineTable::GetKeyframeDragFrames() const {
  if (mKeyframeDrag == nullptr || mKeyframeDrag->outside) return 0;
  const SInt32 frames = PixelToValue(mKeyframeDrag->to) - PixelToValue(mKeyframeDrag->anchor);
  return std::clamp(frames, mKeyframeDrag->minFrames, mKeyframeDrag->maxFrames);
}

std::unique_ptr<UndoAction> CLayerTimelineTable::EndKeyframeDrag() {
  const SInt32 frames = GetKeyframeDragFrames();
  std::unique_ptr<KeyframeDrag> drag = std::move(mKeyframeDrag);
  if (drag == nullptr || frames == 0) return nullptr;
  auto action = std::make_unique<MoveKeyframeAction>(drag->parameters);
  const Time shift = FrameToTime(1 + frames) - FrameToTime(1);
  for (KeyframedParameter* p : drag->parameters) p->MoveSelectedKeyframes(shift);
  return action;
}

void CLayerTimelineTable::SetVisibleSpan(SInt32 first, SInt32 last) {
  first = std::clamp(first, GetMinimum(), GetMaximum() - 1);
  last = std::clamp(last, first + 1, GetMaximum());
  SetStart(first);
  SetEnd(last);
}

void CLayerTimelineTable::SetCurrentFrame(SInt32 frame) {
  frame = std::clamp(frame, GetMinimum(), GetMaximum());
  mGraph->SetCurrentTime(mGraph->FrameToTime(frame));
  CRangeIndicator::SetValue(frame);
}

bool CLayerTimelineTable::DragRulerTo(SInt16 h) {
  SInt32 v = PixelToValue(h);
  SInt32 scrolled = 0;
  if (v < GetStart()) {
    const SInt32 d = v - GetStart();
    scrolled = ScrollBy(d > -50 ? -1 : d / 50);
    v = GetStart();
  } else if (v > GetEnd()) {
    const SInt32 d = v - GetEnd();
    scrolled = ScrollBy(d < 50 ? 1 : d / 50);
    v = GetEnd();
  }
  SetCurrentFrame(v);
  return scrolled != 0;
}

bool CLayerTimelineTable::CopyKeyframes() {
  std::vector<CompLayer*> layers = GetSelectedLayers();
  std::vector<CompNode*> nodes;
  for (CompLayer* layer : layers) CollectKeyedLayerNodes(*layer, nodes);
  if (nodes.empty()) return false;
  SetClipboardData(kClipKeyframes, ::CopyKeyframes(*mGraph, layers));
  std::vector<CompNode*> all;
  CollectCompositionNodes(*mGraph, all);
  std::vector<KeyframedParameter*> keyed;
  if (CollectKeyedParameters(all, keyed)) ExportParameterKeyframeText(*mGraph, all, keyed);
  return true;
}

std::unique_ptr<UndoAction> CLayerTimelineTable::PasteKeyframes() {
  if (mClipboardKind != kClipKeyframes)
    ThrowLException(kNilPointerError, "keyframe paste: nothing copied");
  return ::PasteKeyframes(mClipboard, mGraph, GetTopmostSelectedLayer(), mGraph->GetCurrentTime());
}

bool CLayerTimelineTable::FindTabField(const ValueField& from, bool backwards,
                                       ValueField* to) const {
  std::vector<ValueField> fields;
  SInt32 at = -1;
  for (SInt32 row = 1; row <= CountRows(); ++row) {
    auto* item = static_cast<CLayerTimelineItem*>(GetItemAt(row));
    if (item->GetKind() != CParameterItem::kKind) continue;
    const SInt32 count = static_cast<CParameterItem*>(item)->GetValueFieldCount();
    for (SInt32 axis = count == 1 ? -1 : 0; axis < (count == 1 ? 0 : count); ++axis) {
      if (!static_cast<CParameterItem*>(item)->TakesValueField(axis)) continue;
      if (row == from.row && axis == from.axis) at = SInt32(fields.size());
      fields.push_back(ValueField{row, axis});
    }
  }
  if (at < 0 || fields.size() < 2) return false;
  const SInt32 n = SInt32(fields.size());
  *to = fields[size_t((at + (backwards ? n - 1 : 1)) % n)];
  return true;
}

void CLayerTimelineTable::GetPixelRange(SInt16& left, SInt16& right) const {
  left = SInt16(GetColWidth(1) + GetColWidth(2) + 5);
  right = SInt16(GetColWidth(1) + GetColWidth(2) + GetColWidth(3) - 1);
}
