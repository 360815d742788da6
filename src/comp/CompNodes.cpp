#include "comp/CompNodes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <utility>

#include "anim/FrameTime.h"
#include "comp/Angles.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "pixel/resample/ResampleBlit.h"
#include "platform/classlib/LException.h"

namespace {

std::unique_ptr<KeyframedParameter> MakeParameter(ParameterUIAttributes* attributes) {
  auto p = std::make_unique<KeyframedParameter>();
  p->SetUIAttributes(attributes);
  return p;
}

double FixedOf(const ParameterValue& v) {
  return static_cast<const LongParameterValue&>(v).GetValue() / 65536.0;
}

// The resampler's interrupt hook over the graph's checker.
class ResampleCheck : public ResampleInterrupt {
 public:
  explicit ResampleCheck(InterruptChecker* checker) : mChecker(checker) {}
  void CheckEvalInterrupt(int32_t row, int32_t rowCount) override {
    mChecker->Check(row, rowCount);
  }

 private:
  InterruptChecker* mChecker;
};

ResampleSurface ResampleOf(CompFrame& f) {
  return {f.mPixels.data(), f.Width() * 4, kResampleFormatBGRA, 32, f.mBounds};
}

Rect CompFrameBounds(const NodeGraph& graph) {
  CompRect r = graph.GetScaledCompRect();
  return {SInt16(r.top), SInt16(r.left), SInt16(r.bottom), SInt16(r.right)};
}

Rect Intersection(const Rect& a, const Rect& b) {
  return {std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
          std::min(a.right, b.right)};
}

bool IsEmptyRect(const Rect& r) { return r.bottom <= r.top || r.right <= r.left; }

bool SameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// The pixels of `from` within `area` into `to` (both in one coordinate space); what `from` does
// not cover becomes transparent black.
void CopyArea(const CompFrame* from, CompFrame& to, const Rect& area) {
  const Rect inside = from ? Intersection(area, from->mBounds) : Rect{0, 0, 0, 0};
  for (SInt32 y = area.top; y < area.bottom; ++y) {
    UInt8* row = to.Pixel(area.left - to.mBounds.left, y - to.mBounds.top);
    std::fill(row, row + (area.right - area.left) * 4, UInt8(0));
    if (IsEmptyRect(inside) || y < inside.top || y >= inside.bottom) continue;
    const UInt8* src = from->Pixel(inside.left - from->mBounds.left, y - from->mBounds.top);
    std::copy(src, src + (inside.right - inside.left) * 4,
              to.Pixel(inside.left - to.mBounds.left, y - to.mBounds.top));
  }
}

}  // namespace

float FixedToOpacity(SInt32 fixed) { return float(fixed * (1.0 / 65536.0)); }

ClipFrameSource::~ClipFrameSource() = default;

bool ClipFrameSource::CopyClipArea(SInt32 frame, CompFrame& into, const Rect& area) {
  CompFramePtr now = GetClipFrame(frame);
  if (!now || !SameRect(now->mBounds, into.mBounds)) return false;
  if (now.get() != &into) CopyArea(now.get(), into, area);
  return true;
}

// Input

FilmInputNode::FilmInputNode(ClipFrameSource* source) : CompNode(kStreamTag) {
  AddOutput(0);
  SetClip(source);
}

void FilmInputNode::SetClip(ClipFrameSource* source) {
  if (mSourceBroadcaster) mSourceBroadcaster->RemoveListener(this);
  mSource = source;
  mSourceBroadcaster = source ? source->GetFrameBroadcaster() : nullptr;
  if (mSourceBroadcaster) mSourceBroadcaster->AddListener(this);
}

Time FilmInputNode::BaseTime() const {
  NodeGraph* graph = GetNodeGraph();
  return graph ? graph->GetCurrentTime() : mOffset;
}

Time FilmInputNode::ClipBase() const {
  const SInt64 duration = mSource ? mSource->GetFrameDuration() : 0;
  const SInt64 scale = mSource ? mSource->GetTimeScale() : 0;
  if (duration <= 0 || scale <= 0) return Time(0, BaseTime());
  return Time(0, duration, scale);
}

Time FilmInputNode::GetSourceLength(const Time& base) const {
  const SInt32 count = mSource ? mSource->GetFrameCount() : 0;
  const Time clip = ClipBase();
  Time length(WrappingMultiply(count, clip.GetFrameDuration()) - 1, clip);
  length.ConvertTo(base);
  return length;
}

Range<Time> FilmInputNode::GetSpan() const {
  const SInt32 count = mSource ? mSource->GetFrameCount() : 0;
  if (count < 1) return Range<Time>();
  const Time base = BaseTime();
  Time start = mOffset;
  start.ConvertTo(base);
  Time length = mSpanLength;
  if (!length.IsUnset()) {
    length.ConvertTo(base);
  } else if (count == 1) {
    // A still lasts as long as the composition.
    length = Time(SInt64(GetSpanFrameCount()) * base.GetFrameDuration() - 1, base);
  } else {
    length = GetSourceLength(base);
  }
  return Range<Time>(start, start + length);
}

void FilmInputNode::SetSpan(const Range<Time>& span) {
  if (!mSource) ThrowLException(kNilPointerError, "film input: a span for a layer without a clip");
  if (span.IsEmpty()) {
    mSpanLength = Time();
    return;
  }
  mOffset = span.GetStart();
  SetStretchedLength(span.GetEnd() - span.GetStart());
}

void FilmInputNode::SetStretchedLength(const Time& length) {
  // The clip's own length is no stretch: the layer plays the clip at its own rate.
  const bool own = !length.IsUnset() && mSource != nullptr &&
                   length.GetValue() == GetSourceLength(length).GetValue();
  mSpanLength = own ? Time() : length;
}

SInt32 FilmInputNode::TimeToLayerFrame(const Time& t) const {
  NodeGraph* graph = GetNodeGraph();
  SInt32 shown = graph ? graph->TimeToFrame(t) : ::TimeToFrame(t, mOffset);
  SInt32 first = graph ? graph->TimeToFrame(mOffset) : ::TimeToFrame(mOffset, mOffset);
  // In 64 bits: a start at an end of the frame range leaves no room for the difference.
  const SInt64 frame = SInt64(shown) - first;
  return frame < 0 ? -1 : frame > INT32_MAX ? INT32_MAX : SInt32(frame);
}

Time FilmInputNode::LayerFrameToTime(SInt32 frame) const {
  const Time base = BaseTime();
  const SInt64 shown = SInt64(::TimeToFrame(mOffset, base)) + frame;
  return ::FrameToTime(SInt32(std::clamp<SInt64>(shown, INT32_MIN, INT32_MAX)), base);
}

SInt64 FilmInputNode::SourceUnitsAt(const Time& t) const {
  Time q;
  if (!IsStretched()) {
    // From the start of the layer's first frame, as the composition counts frames.
    q = t - LayerFrameToTime(0);
  } else {
    Time offset = mOffset;
    offset.ConvertTo(t);
    // The stretch as the ratio of the clip's length to the span's, rounded half up on the way.
    Time span = mSpanLength;
    span.ConvertTo(t);
    if (span.GetValue() <= 0) return 0;
    q = ((t - offset) * GetSourceLength(t)).DivideRounded(span);
  }
  q.ConvertTo(ClipBase());
  return q.GetValue();
}

double FilmInputNode::TimeToSourcePosition(const Time& t) const {
  if (!mSource || mSource->GetFrameCount() == 1) return 0.0;
  if (!IsStretched() && TimeToLayerFrame(t) < 0) return -1.0;
  return double(SourceUnitsAt(t)) / double(ClipBase().GetFrameDuration());
}

SInt32 FilmInputNode::TimeToSourceFrame(const Time& t) const {
  const SInt32 layerFrame = TimeToLayerFrame(t);
  if (layerFrame < 0 || !mSource || mSource->GetFrameCount() == 1) return layerFrame;
  const SInt64 frame = SourceUnitsAt(t) / ClipBase().GetFrameDuration();
  return SInt32(std::clamp<SInt64>(frame, 0, INT32_MAX));
}

Time FilmInputNode::SourceFrameToTime(SInt32 frame) const {
  const Time base = BaseTime();
  const Time clip = ClipBase();
  // The frame's start in the composition's units, rounded up: the first of them that reaches it.
  const SInt64 units = WrappingMultiply(frame, clip.GetFrameDuration());
  const SInt64 product = WrappingMultiply(units, base.GetTimeScale());
  SInt64 into = TruncatingDivide(product, clip.GetTimeScale());
  if (product > 0 && clip.GetTimeScale() > 0 && product % clip.GetTimeScale() != 0) ++into;
  if (!IsStretched()) return LayerFrameToTime(0) + Time(into, base);
  Time span = mSpanLength;
  span.ConvertTo(base);
  const Time length = GetSourceLength(base);
  Time start(into, base);
  if (length.GetValue() > 0) start = (start * span).DivideRounded(length);
  Time offset = mOffset;
  offset.ConvertTo(base);
  if (frame <= 0 || span.GetValue() <= 0 || length.GetValue() <= 0) return start + offset;
  // The rounding there and back can leave that a unit or so off: the first time whose position
  // reaches the frame, between the offset (which shows frame 0) and one that reaches it.
  const auto reaches = [&](SInt64 value) { return SourceUnitsAt(Time(value, base)) >= units; };
  SInt64 below = offset.GetValue(), above = (start + offset).GetValue();
  for (SInt64 step = 1; !reaches(above) && step < (SInt64(1) << 62); step *= 2) {
    below = above;
    above += step;
  }
  while (above - below > 1) {
    const SInt64 middle = below + (above - below) / 2;
    (reaches(middle) ? above : below) = middle;
  }
  return Time(above, base);
}

SInt32 FilmInputNode::SourceFrameToCompFrame(SInt32 frame) const {
  const SInt64 index = SInt64(frame) - (mSource ? mSource->GetFirstFrameNumber() : 0);
  // The first composition frame that starts once the clip's frame shows.
  const Time at = SourceFrameToTime(SInt32(std::clamp<SInt64>(index, INT32_MIN, INT32_MAX)));
  const Time base = BaseTime();
  SInt32 compFrame = ::TimeToFrame(at, base);
  if (::FrameToTime(compFrame, base) < at && compFrame < INT32_MAX) ++compFrame;
  return compFrame;
}

void FilmInputNode::ListenToMessage(MessageT message, void* ioParam) {
  if (message == msg_BroadcasterDied && ioParam == mSourceBroadcaster) {
    mSourceBroadcaster = nullptr;
    return;
  }
  if (message == msg_SourceFramesChanged) {
    NoteFramesChanged(static_cast<const SourceFramesChanged*>(ioParam));
    return;
  }
  if (message == msg_SourceSettingsApplied) {
    // Another rate shows other frames at the same times: the keys tell them apart, the
    // composition's views are told to draw again.
    if (NodeGraph* graph = GetNodeGraph()) graph->NotifyChanged();
    return;
  }
  if (message != msg_SourceFrameShown || ioParam == nullptr || mSource == nullptr) return;
  // A layer taken out of its composition (kept by an undo step) follows nothing.
  NodeGraph* graph = GetNodeGraph();
  const CompLayer* layer = GetLayer();
  if (graph == nullptr || layer == nullptr || graph->GetComposition() == nullptr ||
      graph->FindLayerByID(layer->GetObjectID()) != layer)
    return;
  graph->GetComposition()->SetCurrentFrame(
      SourceFrameToCompFrame(*static_cast<const SInt32*>(ioParam)));
}

bool FilmInputNode::ShowsFields() const {
  const NodeGraph* graph = GetNodeGraph();
  const SInt32 fields = graph ? graph->GetFieldMode() : 1;
  const SInt32 dominance = mSource ? mSource->GetFieldDominance() : 1;
  return (fields == 2 || fields == 3) && (dominance == 2 || dominance == 3);
}

void FilmInputNode::NoteFramesChanged(const SourceFramesChanged* change) {
  if (change == nullptr)
    ThrowLException(kAssertFailedError, "film input: frames changed without a record");
  if (mSource == nullptr || mSource->GetFrameCount() < 1) return;
  const SInt32 base = mSource->GetFirstFrameNumber();
  SInt64 first = SInt64(change->firstFrame) - base, last = SInt64(change->lastFrame) - base;
  const SInt64 count = mSource->GetFrameCount();
  // A blended time mixes the frame before in as well.
  if (BlendsNow()) --first;
  first = std::max<SInt64>(first, 0);
  last = std::min<SInt64>(last, count - 1);
  if (last < first) return;
  Range<Time> range;  // a still shows at every time
  if (count > 1) {
    const Time start = SourceFrameToTime(SInt32(first));
    const Time next = SourceFrameToTime(SInt32(last + 1));
    range = Range<Time>(start, Time(std::max(next.GetValue() - 1, start.GetValue()), next));
  }
  ChangedArea area =
      mSource->FrameAreaOf({change->left, change->top, change->right, change->bottom});
  // A line-doubled row shows on its neighbour too.
  if (ShowsFields()) {
    area.top -= 2;
    area.bottom += 2;
  }
  const CompLayer* layer = GetLayer();
  // Blurred, a changed pixel is smeared along the layer's path: whole frames.
  if (layer != nullptr && layer->GetGeometryNode().BlursNow()) InvalidateRange(range);
  if (area.right <= area.left || area.bottom <= area.top) return;
  MarkDamaged(range, area);
  if (NodeGraph* graph = GetNodeGraph()) graph->NotifyChanged(true);
}

SInt32 FilmInputNode::GetSpanFrameCount() const {
  const SInt32 count = mSource ? mSource->GetFrameCount() : 0;
  NodeGraph* graph = GetNodeGraph();
  const CompGraph* composition = graph ? graph->GetComposition() : nullptr;
  if (count == 1 && composition != nullptr) return std::max<SInt32>(1, composition->GetDuration());
  if (count < 1) return count;
  // The frames that start within the clip's length at its own rate, or the stretched length; at
  // least one.
  Time length = IsStretched() ? mSpanLength : GetSourceLength(BaseTime());
  length.ConvertTo(BaseTime());
  const SInt64 frames = length.GetValue() / length.GetFrameDuration() + 1;
  return SInt32(std::clamp<SInt64>(frames, 1, INT32_MAX));
}

SInt32 LegacyTrimFrame(const Time& trim) {
  if (trim.IsUnset()) return -1;
  Time t = trim;
  t.ConvertTo(LegacyTrimTime(0));
  return SInt32(std::clamp<SInt64>(t.GetValue() / 1000, 0, INT32_MAX));
}

SInt32 FilmInputNode::TrimFrame(const Time& trim) const {
  Time t = trim;
  t.ConvertTo(BaseTime());
  const SInt64 frame = t.GetFrameDuration() > 0 ? t.GetValue() / t.GetFrameDuration() : 0;
  return SInt32(std::clamp<SInt64>(frame, 0, INT32_MAX));
}

SInt32 FilmInputNode::GetTrimIn() const { return TrimFrame(mTrimIn); }

SInt32 FilmInputNode::GetTrimOut() const {
  // Never before in, also when another rate puts the two in one frame.
  return mTrimOut.IsUnset() ? -1 : std::max(TrimFrame(mTrimOut), GetTrimIn());
}

void FilmInputNode::SetTrim(SInt32 in, SInt32 out) {
  const SInt32 count = GetSpanFrameCount();
  // In the composition's base now: the frames' starts from the layer's first.
  const Time base = BaseTime();
  const auto at = [&](SInt32 frame) {
    return Time(WrappingMultiply(frame, base.GetFrameDuration()), base);
  };
  // A still read before its layer joins a composition has no span yet: it keeps its trim as
  // stored, and the composition's duration bounds what it shows.
  if (count == 1 && GetNodeGraph() == nullptr) {
    in = std::max<SInt32>(in, 0);
    mTrimIn = at(in);
    mTrimOut = out < 0 ? Time() : at(std::max(out, in));
    return;
  }
  if (count < 1) {
    mTrimIn = at(0);
    mTrimOut = Time();
    return;
  }
  in = std::clamp<SInt32>(in, 0, count - 1);
  out = out < 0 ? count - 1 : std::clamp<SInt32>(out, in, count - 1);
  mTrimIn = at(in);
  mTrimOut = out == count - 1 ? Time() : at(out);
}

void FilmInputNode::SetTrimTimes(const Time& in, const Time& out) {
  SetTrim(TrimFrame(in), out.IsUnset() ? -1 : TrimFrame(out));
}

bool FilmInputNode::BlendsNow() const {
  const CompLayer* layer = GetLayer();
  if (layer == nullptr || layer->IsPaintLayer()) return false;
  const NodeGraph* graph = GetNodeGraph();
  return graph ? graph->LayerFrameBlends(layer->IsFrameBlend()) : layer->IsFrameBlend();
}

FilmInputNode::Shown FilmInputNode::ShownAt(const Time& t) const {
  Shown shown;
  const SInt32 layerFrame = TimeToLayerFrame(t);
  if (!mSource || layerFrame < 0 || layerFrame >= GetSpanFrameCount() ||
      !ShowsLayerFrame(layerFrame))
    return shown;
  const SInt32 count = mSource->GetFrameCount();
  if (count == 1) {
    shown.frame = 0;
    return shown;
  }
  const double position = TimeToSourcePosition(t);
  const SInt32 dominance = mSource->GetFieldDominance();
  const NodeGraph* graph = GetNodeGraph();
  const SInt32 fields = graph ? graph->GetFieldMode() : 1;
  if ((fields == 2 || fields == 3) && (dominance == 2 || dominance == 3)) {
    // Each field is a moment of its own, half a frame apart: the position counts fields.
    const double field = std::clamp(std::floor(position * 2.0), 0.0, double(count) * 2.0 - 1.0);
    const SInt64 index = SInt64(field);
    shown.frame = SInt32(index / 2);
    const SInt32 dominantRow = dominance == 2 ? 0 : 1;
    shown.field = index % 2 == 0 ? dominantRow : 1 - dominantRow;
    return shown;
  }
  const double floorPosition = std::floor(position);
  shown.frame = SInt32(std::clamp(floorPosition, 0.0, double(count - 1)));
  if (!BlendsNow() || floorPosition < 0.0 || shown.frame + 1 >= count) return shown;
  const long weight = std::lround((position - floorPosition) * 255.0);
  if (weight >= 255) {
    ++shown.frame;
  } else if (weight > 0) {
    shown.next = shown.frame + 1;
    shown.weight = UInt8(weight);
  }
  return shown;
}

namespace {

// Rows from..to-1 of a whole frame made of one field's rows, each row pair taking the field's row
// (the last row of a frame of odd height keeps its own when the field has none below it).
void LineDoubleRows(const CompFrame& frame, CompFrame& into, SInt32 parity, SInt32 from,
                    SInt32 to) {
  const SInt32 height = frame.Height();
  const size_t rowBytes = size_t(frame.Width()) * 4;
  for (SInt32 y = std::max(from, 0); y < std::min(to, height); ++y) {
    SInt32 row = (y & ~1) + parity;
    if (row >= height) row = height - 1;
    std::copy(frame.Pixel(0, row), frame.Pixel(0, row) + rowBytes, into.Pixel(0, y));
  }
}

// The later frame over the earlier by the fraction; the half keeps the engine's truncation from
// taking a step off the weight.
float BlendOpacity(UInt8 weight) { return (float(weight) + 0.5f) / 255.0f; }

}  // namespace

CompFramePtr FilmInputNode::Render(OutputPlug& output, const Time& t, EvalContext&) {
  const Shown shown = ShownAt(t);
  if (shown.frame < 0) return nullptr;
  InterruptChecker* check = GetNodeGraph()->GetInterruptChecker();
  if (const PartialUpdate* partial = output.GetPartialUpdate()) {
    // Only the changed area is fetched from the clip into the frame made before, and blended or
    // line-doubled there as the whole render does.
    CompFrame& into = *partial->frame;
    const Rect& area = partial->area;
    if (shown.field >= 0) {
      CompFramePtr frame = mSource->GetClipFrame(shown.frame);
      if (frame && SameRect(frame->mBounds, into.mBounds)) {
        LineDoubleRows(*frame, into, shown.field, area.top - into.mBounds.top,
                       area.bottom - into.mBounds.top);
        return partial->frame;
      }
    } else if (mSource->CopyClipArea(shown.frame, into, area)) {
      if (shown.next < 0) return partial->frame;
      CompFramePtr next = mSource->GetClipFrame(shown.next);
      if (next && SameRect(next->mBounds, into.mBounds)) {
        XferSurface s = next->Surface(), d = into.Surface();
        TransferModeCompositeSurfaces(&s, &d, BlendOpacity(shown.weight), area, nullptr, 0, false,
                                      check, kCompositeOpCrossFade);
        return partial->frame;
      }
    }
  }
  CompFramePtr frame = mSource->GetClipFrame(shown.frame);
  if (!frame) return nullptr;
  if (shown.field >= 0) {
    auto doubled = std::make_shared<CompFrame>(frame->mBounds);
    LineDoubleRows(*frame, *doubled, shown.field, 0, frame->Height());
    doubled->mMadeBy = this;
    return doubled;
  }
  if (shown.next < 0) {
    // A frame the source made for this call alone can take a changed area later.
    if (mSource->GivesOwnFrames()) frame->mMadeBy = this;
    return frame;
  }
  CompFramePtr next = mSource->GetClipFrame(shown.next);
  if (!next) return frame;
  auto blended = std::make_shared<CompFrame>(*frame);
  XferSurface s = next->Surface(), d = blended->Surface();
  TransferModeCompositeSurfaces(&s, &d, BlendOpacity(shown.weight), blended->mBounds, nullptr, 0,
                                false, check, kCompositeOpCrossFade);
  blended->mMadeBy = this;
  return blended;
}

void FilmInputNode::AppendOwnKey(CacheID& id, const Time& t) {
  CompNode::AppendOwnKey(id, t);
  id.AppendByte(',');
  if (!mSource) return;
  ObjectID clip = mSource->GetClipID();
  const UInt32 words[2] = {clip.stamp, clip.serial};
  id.AppendWordPair(words);
  // Every time outside the span renders nothing, the same as before the clip.
  const Shown shown = ShownAt(t);
  id.AppendLong(UInt32(shown.frame));
  id.AppendLong(mSource->GetChangeCount(shown.frame));
  // Whole unblended frames keep the key they always had.
  if (shown.next >= 0) {
    id.AppendByte('b');
    id.AppendLong(UInt32(shown.next));
    id.AppendLong(mSource->GetChangeCount(shown.next));
    id.AppendByte(shown.weight);
  }
  if (shown.field >= 0) {
    id.AppendByte('f');
    id.AppendByte(UInt8(shown.field));
  }
}

// Geometry

GeometryNode::GeometryNode() : CompNode(kStreamTag) {
  AddInputs(1);
  AddOutput(1);
  // Resampling is the dear step: at an unchanged time its result stays longest.
  SetPurgeLevel(0, false, 3);
  // The position is percent of the composition's frame (GetSampleMatrices), not of the layer's.
  auto* position = new PointUIAttributes("Position", 50, 50, false);
  position->SetUsesOwnerFrame(false);
  mPosition = static_cast<KeyframedParameter*>(
      &AddParameter(MakeParameter(position), std::make_unique<Point2DFloatParameterValue>(50, 50)));
  mRotation = static_cast<KeyframedParameter*>(
      &AddParameter(MakeParameter(new AngleControlUIAttributes("Rotation", 0)),
                    std::make_unique<FixedParameterValue>(0)));
  mScale = static_cast<KeyframedParameter*>(&AddParameter(
      MakeParameter(new FixedSliderLockedPairUIAttributes("Scale", -100, 100, 1, true)),
      std::make_unique<Point2DFloatParameterValue>(1, 1)));
  // Percent of the layer's own frame, so the anchor keeps its place on a replaced clip.
  mAnchor = static_cast<KeyframedParameter*>(
      &AddParameter(MakeParameter(new PointUIAttributes("Anchor Point", 50, 50, false)),
                    std::make_unique<Point2DFloatParameterValue>(50, 50)));
}

std::vector<Matrix3x3d> GeometryNode::GetSampleMatrices(const Time& t, const Rect& layerBounds) {
  NodeGraph* graph = GetNodeGraph();
  SInt32 width = 0, height = 0;
  if (graph) graph->GetFrameSize(&width, &height);
  // Composition pixels at the current resolution stand for 2^exponent full-size pixels.
  const double factor = graph ? double(1 << graph->GetResolutionExponent()) : 1.0;
  double frameLeft = layerBounds.left, frameTop = layerBounds.top;
  double frameWidth = layerBounds.right - layerBounds.left;
  double frameHeight = layerBounds.bottom - layerBounds.top;
  SInt32 clipWidth = 0, clipHeight = 0;
  if (GetLayerFrameSize(&clipWidth, &clipHeight)) {
    frameLeft = frameTop = 0;
    frameWidth = clipWidth;
    frameHeight = clipHeight;
  }
  std::vector<Time> samples = GetSampleTimes(t);
  // Footage pixels are widened by their aspect before the layer turns, composition pixels
  // narrowed by theirs after: the two cancel for footage of the composition's aspect.
  const double sourceAspect = GetSourcePixelAspect();
  const double compAspect = graph ? graph->GetPixelAspect() : 1.0;
  std::vector<Matrix3x3d> matrices;
  for (const Time& s : samples) {
    const ParameterValue& position = mPosition->GetValueAt(s);
    double px = position.GetDimension(0) / 100.0 * width;
    double py = position.GetDimension(1) / 100.0 * height;
    const ParameterValue& scale = mScale->GetValueAt(s);
    const double sx = scale.GetDimension(0), sy = scale.GetDimension(1);
    if (sx == 0 || sy == 0) continue;
    const ParameterValue& anchor = mAnchor->GetValueAt(s);
    const double ax = frameLeft + anchor.GetDimension(0) / 100.0 * frameWidth;
    const double ay = frameTop + anchor.GetDimension(1) / 100.0 * frameHeight;
    double c, n;
    SinCosDegrees(FixedOf(mRotation->GetValueAt(s)), &n, &c);
    // Composition pixel -> layer pixel: to full size, undo the position, widen by the
    // composition's aspect, turn back, undo the scale and the footage's aspect, add the anchor.
    const double ca = c * compAspect, na = n * compAspect, dx = sx * sourceAspect;
    Matrix3x3d m;
    m.SetRows({ca * factor / dx, n * factor / dx, ax - (ca * px + n * py) / dx},
              {-na * factor / sy, c * factor / sy, ay - (-na * px + c * py) / sy}, {0, 0, 1});
    matrices.push_back(m);
  }
  return matrices;
}

std::vector<Time> GeometryNode::GetSampleTimes(const Time& t) const {
  if (!BlursNow()) return {t};
  const NodeGraph* graph = GetNodeGraph();
  const NodeGraph::MotionBlur blur = graph ? graph->GetMotionBlur() : NodeGraph::MotionBlur();
  // The shutter in t's units.
  const SInt64 per = std::max<SInt64>(1, blur.frameDuration);
  const SInt64 offset = blur.offset * t.GetFrameDuration() / per;
  const SInt64 duration = blur.duration * t.GetFrameDuration() / per;
  SInt64 count;
  if (blur.mode == 0) {
    const double product = blur.quality * 20.0;
    count = product < 2.0 ? 2 : SInt64(product);
  } else {
    // Flow blur: a sample for every frame the shutter spans, two more, and two more again when
    // the layer turns at either end.
    const double r0 = FixedOf(mRotation->GetValueAt(Time(t.GetValue() + offset, t)));
    const double r1 = FixedOf(mRotation->GetValueAt(Time(t.GetValue() + offset + duration, t)));
    const SInt64 frames = ::TimeToFrame(Time(duration, t), t);
    count = std::max<SInt64>(0, frames) + (r0 == 0 && r1 == 0 ? 2 : 4);
  }
  count = std::clamp<SInt64>(count, 2, 64);
  std::vector<Time> samples;
  for (SInt64 i = 0; i < count; ++i)
    samples.emplace_back(t.GetValue() + offset + duration * i / (count - 1), t);
  return samples;
}

double GeometryNode::GetSourcePixelAspect() const {
  const CompLayer* layer = GetLayer();
  ClipFrameSource* clip = layer ? layer->GetInputNode().GetClip() : nullptr;
  const double aspect = clip ? clip->GetPixelAspect() : 1.0;
  return std::isfinite(aspect) && aspect > 0 ? aspect : 1.0;
}

namespace {

// The matrices as one whole-pixel shift: composition pixel (x, y) shows layer pixel (x + dx,
// y + dy). Resampling such a mapping reads each pixel alone at full weight, under either sampler,
// so a plain copy gives the same bytes.
bool WholePixelShift(const std::vector<Matrix3x3d>& matrices, SInt32* dx, SInt32* dy) {
  if (matrices.size() != 1) return false;
  const Matrix3x3d& m = matrices[0];
  const double tx = m[0].z, ty = m[1].z;
  if (m[0].x != 1 || m[0].y != 0 || m[1].x != 0 || m[1].y != 1 || tx != std::floor(tx) ||
      ty != std::floor(ty) || std::fabs(tx) > 32767 || std::fabs(ty) > 32767)
    return false;
  *dx = SInt32(tx);
  *dy = SInt32(ty);
  return true;
}

// A new frame of `bounds` holding the layer moved by the shift, transparent black elsewhere; each
// byte written once.
CompFramePtr NewShiftedFrame(const CompFrame& layer, const Rect& bounds, SInt32 dx, SInt32 dy) {
  auto frame = std::make_shared<CompFrame>(bounds, CompFrame::Unfilled());
  const Rect& b = layer.mBounds;
  const SInt32 width = frame->Width();
  const SInt32 left = std::clamp<SInt32>(b.left - dx, bounds.left, bounds.right);
  const SInt32 right = std::clamp<SInt32>(b.right - dx, left, bounds.right);
  frame->ForRowBands([&](SInt32 first, SInt32 last) {
    for (SInt32 row = first; row < last; ++row) {
      UInt8* out = frame->Pixel(0, row);
      const SInt32 from = bounds.top + row + dy;
      if (from < b.top || from >= b.bottom || left == right) {
        std::memset(out, 0, size_t(width) * 4);
        continue;
      }
      std::memset(out, 0, size_t(left - bounds.left) * 4);
      const UInt8* src = layer.Pixel(left + dx - b.left, from - b.top);
      std::memcpy(out + size_t(left - bounds.left) * 4, src, size_t(right - left) * 4);
      std::memset(out + size_t(right - bounds.left) * 4, 0, size_t(bounds.right - right) * 4);
    }
  });
  return frame;
}

// Clears every pixel of the frame outside `keep` (in the frame's coordinates; empty keeps none),
// each byte once, in bands on the row workers.
void ClearOutside(CompFrame& frame, const Rect& keep) {
  const Rect& b = frame.mBounds;
  const Rect k = IsEmptyRect(keep) ? Rect{0, 0, 0, 0} : Intersection(keep, b);
  const bool any = !IsEmptyRect(k);
  const size_t rowBytes = size_t(frame.Width()) * 4;
  frame.ForRowBands([&](SInt32 first, SInt32 last) {
    for (SInt32 row = first; row < last; ++row) {
      UInt8* out = frame.Pixel(0, row);
      const SInt32 y = b.top + row;
      if (!any || y < k.top || y >= k.bottom) {
        std::memset(out, 0, rowBytes);
        continue;
      }
      std::memset(out, 0, size_t(k.left - b.left) * 4);
      std::memset(out + size_t(k.right - b.left) * 4, 0, size_t(b.right - k.right) * 4);
    }
  });
}

// Copies into `area` of `to` (already transparent there) the layer's pixels that the shift brings.
void CopyShifted(const CompFrame& layer, CompFrame& to, const Rect& area, SInt32 dx, SInt32 dy) {
  const Rect& b = layer.mBounds;
  const SInt32 left = std::max<SInt32>(area.left, b.left - dx);
  const SInt32 right = std::min<SInt32>(area.right, b.right - dx);
  const SInt32 top = std::max<SInt32>(area.top, b.top - dy);
  const SInt32 bottom = std::min<SInt32>(area.bottom, b.bottom - dy);
  if (left >= right) return;
  for (SInt32 y = top; y < bottom; ++y) {
    const UInt8* from = layer.Pixel(left + dx - b.left, y + dy - b.top);
    std::copy(from, from + (right - left) * 4,
              to.Pixel(left - to.mBounds.left, y - to.mBounds.top));
  }
}

}  // namespace

CompFramePtr GeometryNode::Render(OutputPlug& output, const Time& t, EvalContext& context) {
  CompFramePtr layer = GetInputFrame(0, t, context);
  if (!layer) return nullptr;
  NodeGraph& graph = *GetNodeGraph();
  const PartialUpdate* partial = output.GetPartialUpdate();
  const Rect bounds = CompFrameBounds(graph);
  std::vector<Matrix3x3d> matrices = GetSampleMatrices(t, layer->mBounds);
  SInt32 dx = 0, dy = 0;
  // Degenerate bounds go the resampler's way, which refuses them.
  const bool shift =
      WholePixelShift(matrices, &dx, &dy) && !IsEmptyRect(layer->mBounds) && !IsEmptyRect(bounds);
  const bool usePartial = partial && SameRect(partial->frame->mBounds, bounds);
  if (shift && !usePartial && dx == 0 && dy == 0 && SameRect(layer->mBounds, bounds))
    return layer;  // in place already: shared, not copied
  if (shift && !usePartial) {
    CompFramePtr placed = NewShiftedFrame(*layer, bounds, dx, dy);
    placed->mMadeBy = this;
    return placed;
  }
  CompFramePtr placed;
  Rect area;
  if (usePartial) {
    // Only the changed area is placed again, into the frame placed before.
    placed = partial->frame;
    area = partial->area;
    CopyArea(nullptr, *placed, area);
  } else {
    placed = std::make_shared<CompFrame>(bounds, CompFrame::Unfilled());
    placed->mMadeBy = this;
    area = placed->mBounds;
  }
  ResampleSurface src = ResampleOf(*layer), dst = ResampleOf(*placed);
  if (!usePartial) {
    // The copy below writes its whole box whatever was there: only the rest starts cleared.
    const Rect written = matrices.empty() ? Rect{0, 0, 0, 0}
                                          : ResampleWrittenWhole(src, dst, matrices.data(),
                                                                 UInt32(matrices.size()), &area);
    ClearOutside(*placed, written);
  }
  if (matrices.empty()) return placed;
  if (shift && !IsEmptyRect(area)) {
    CopyShifted(*layer, *placed, area, dx, dy);
    return placed;
  }
  ResampleCheck check(graph.GetInterruptChecker());
  const NodeGraph::MotionBlur& blur = graph.GetMotionBlur();
  ResampleBlit(src, dst, HighQualityNow() ? 1 : 0, matrices.data(), UInt32(matrices.size()), &area,
               255, 0, 0, 0, &check, blur.mode, blur.quality, kCompositeOpCopy);
  return placed;
}

bool GeometryNode::MapInputArea(SInt32, ChangedArea& area, const Time& t) {
  if (BlursNow()) return false;
  SInt32 dx = 0, dy = 0;
  if (!WholePixelShift(GetSampleMatrices(t, GetBounds()), &dx, &dy)) return false;
  area.left -= dx;
  area.right -= dx;
  area.top -= dy;
  area.bottom -= dy;
  return true;
}

bool GeometryNode::BlursNow() const {
  const NodeGraph* graph = GetNodeGraph();
  if (graph == nullptr) return mMotionBlur;
  return graph->LayerBlurs(mMotionBlur) && graph->IsMotionBlurSwitchOn();
}

bool GeometryNode::HighQualityNow() const {
  const NodeGraph* graph = GetNodeGraph();
  return graph == nullptr ? mHighQuality : graph->LayerHighQuality(mHighQuality);
}

void GeometryNode::AppendOwnKey(CacheID& id, const Time& t) {
  CompNode::AppendOwnKey(id, t);
  id.AppendByte(',');
  id.AppendBool(BlursNow());
  // Only the nearest-pixel placement marks the key: high-quality keys stay as they were.
  if (!HighQualityNow()) id.AppendByte('n');
  // Aspects of 1 keep the keys they always had.
  const double sourceAspect = GetSourcePixelAspect();
  const double compAspect = GetNodeGraph() ? GetNodeGraph()->GetPixelAspect() : 1.0;
  if (sourceAspect != 1.0 || compAspect != 1.0) {
    id.AppendByte('a');
    id.AppendDouble(sourceAspect);
    id.AppendDouble(compAspect);
  }
  if (BlursNow()) {
    if (const NodeGraph* graph = GetNodeGraph()) {
      id.AppendLong(UInt32(graph->GetMotionBlur().mode));
      id.AppendDouble(graph->GetMotionBlur().quality);
    }
    // The blur samples values on both sides of t: their texts enter the key too.
    for (const Matrix3x3d& m : GetSampleMatrices(t, {0, 0, 0, 0}))
      for (int r = 0; r < 2; ++r) {
        id.AppendDouble(m[r].x);
        id.AppendDouble(m[r].y);
        id.AppendDouble(m[r].z);
      }
  }
  if (NodeGraph* graph = GetNodeGraph()) id.AppendLong(UInt32(graph->GetResolutionExponent()));
}

// Channel matte

ChannelMatteNode::ChannelMatteNode() : CompNode(kStreamTag) {
  AddInputs(2);
  AddOutput(2);
}

void ChannelMatteNode::SetChannel(SInt32 channel) {
  if (channel < kRed || channel > kLuminance)
    ThrowLException(kGenericError, "channel matte: channel {}, 1 to 5 allowed", channel);
  mChannel = channel;
}

void ChannelMatteNode::SetCombineMode(SInt32 mode) {
  if (mode < kReplace || mode > kIntersect)
    ThrowLException(kGenericError, "channel matte: combine mode {}, 100 to 105 allowed", mode);
  mCombine = mode;
}

void ChannelMatteNode::ChannelWeights(SInt32 channel, UInt8 weights[4]) {
  weights[0] = weights[1] = weights[2] = weights[3] = 0;
  switch (channel) {
    case kRed:
      weights[2] = 255;
      break;
    case kGreen:
      weights[1] = 255;
      break;
    case kBlue:
      weights[0] = 255;
      break;
    case kAlpha:
      weights[3] = 255;
      break;
    default:  // luminance: 0.30 R + 0.59 G + 0.11 B in bytes summing to 255
      weights[2] = 77;
      weights[1] = 150;
      weights[0] = 28;
      break;
  }
}

CompFramePtr ChannelMatteNode::Render(OutputPlug& output, const Time& t, EvalContext& context) {
  const PartialUpdate* partial = output.GetPartialUpdate();
  CompFramePtr layer;
  Rect area;
  if (partial) {
    // The changed area of the layer is taken again into the frame cut before, and cut there.
    CompFramePtr in = GetInputFrame(0, t, context);
    if (in && SameRect(in->mBounds, partial->frame->mBounds)) {
      layer = partial->frame;
      area = partial->area;
      CopyArea(in.get(), *layer, area);
    }
  }
  if (!layer) {
    layer = GetInputCopy(0, t, context);
    if (!layer) return nullptr;
    layer->mMadeBy = this;
    area = layer->mBounds;
  }
  CompFramePtr matte = GetInputFrame(1, t, context);
  if (!matte) return layer;  // no source: the layer passes unchanged
  UInt8 weights[4];
  ChannelWeights(mChannel, weights);
  XferSurface src = matte->Surface(), dst = layer->Surface();
  // Pixels the matte image does not cover have nothing to take: the area is the layer's.
  TransferModeCompositeSurfaces(&src, &dst, 1.0f, area, weights, 0, false,
                                GetNodeGraph()->GetInterruptChecker(), mCombine);
  if (mInvert) {
    TransferModeCompositeSurfaces(&dst, &dst, 1.0f, area, nullptr, 0, false,
                                  GetNodeGraph()->GetInterruptChecker(), kCompositeOpInvertAlpha);
  }
  return layer;
}

void ChannelMatteNode::AppendOwnKey(CacheID& id, const Time& t) {
  CompNode::AppendOwnKey(id, t);
  id.AppendByte(',');
  id.AppendLong(UInt32(mChannel));
  id.AppendLong(UInt32(mCombine));
  id.AppendBool(mInvert);
}

// Combine

CombineNode::CombineNode() : CompNode(kStreamTag) {
  AddInputs(2);
  AddOutput(3);
  auto* attributes = new FixedSliderUIAttributes("Opacity", 0.0f, 1.0f, 1.0f);
  attributes->SetPrecision(0);
  attributes->SetDisplayFlags(FixedSliderUIAttributes::kPercentDisplay);
  mOpacity = static_cast<KeyframedParameter*>(
      &AddParameter(MakeParameter(attributes), std::make_unique<FixedParameterValue>(65536)));
}

CompFramePtr CombineNode::Render(OutputPlug& output, const Time& t, EvalContext& context) {
  InterruptChecker* check = GetNodeGraph()->GetInterruptChecker();
  SInt32 fixed = static_cast<const LongParameterValue&>(mOpacity->GetValueAt(t)).GetValue();
  float opacity = FixedToOpacity(fixed);
  CompFramePtr below = GetInputFrame(1, t, context);
  if (const PartialUpdate* partial = output.GetPartialUpdate()) {
    // Only the changed area of the frame made before is drawn again, as the whole render below
    // would draw it.
    CompFramePtr layer = GetInputFrame(0, t, context);
    CompFrame& into = *partial->frame;
    const Rect& r = partial->area;
    if (below && layer) {
      const Rect& l = layer->mBounds;
      const Rect u{std::min(below->mBounds.top, l.top), std::min(below->mBounds.left, l.left),
                   std::max(below->mBounds.bottom, l.bottom),
                   std::max(below->mBounds.right, l.right)};
      if (SameRect(u, into.mBounds)) {
        CopyArea(below.get(), into, r);
        const Rect over = Intersection(r, l);
        XferSurface src = layer->Surface(), dst = into.Surface();
        if (!IsEmptyRect(over))
          TransferModeCompositeSurfaces(&src, &dst, opacity, over, nullptr, 0, false, check, mMode);
        return partial->frame;
      }
    } else if (!below && layer && fixed != 65536 && SameRect(layer->mBounds, into.mBounds)) {
      CopyArea(layer.get(), into, r);
      XferSurface d = into.Surface();
      TransferModeCompositeSurfaces(&d, &d, opacity, r, nullptr, 0, false, check,
                                    kCompositeOpCopyFaded);
      return partial->frame;
    }
  }
  if (!below) {
    if (fixed == 65536) return GetInputFrame(0, t, context);  // shared, not copied
    CompFramePtr layer = GetInputCopy(0, t, context);
    if (!layer) return nullptr;
    XferSurface s = layer->Surface();
    // Keeps each colour and multiplies the alpha by the opacity.
    TransferModeCompositeSurfaces(&s, &s, opacity, layer->mBounds, nullptr, 0, false, check,
                                  kCompositeOpCopyFaded);
    layer->mMadeBy = this;
    return layer;
  }
  CompFramePtr layer = GetInputFrame(0, t, context);
  if (!layer) return below;
  // The union of both frames; new area transparent black.
  Rect u = below->mBounds;
  const Rect& l = layer->mBounds;
  if (l.top < u.top) u.top = l.top;
  if (l.left < u.left) u.left = l.left;
  if (l.bottom > u.bottom) u.bottom = l.bottom;
  if (l.right > u.right) u.right = l.right;
  CompFramePtr result;
  if (SameRect(u, below->mBounds)) {
    result = std::make_shared<CompFrame>(*below);  // a copy, not cleared first
  } else {
    result = std::make_shared<CompFrame>(u);
    for (SInt32 y = 0; y < below->Height(); ++y) {
      const UInt8* from = below->Pixel(0, y);
      std::copy(from, from + below->Width() * 4,
                result->Pixel(below->mBounds.left - u.left, below->mBounds.top - u.top + y));
    }
  }
  XferSurface s = layer->Surface(), d = result->Surface();
  TransferModeCompositeSurfaces(&s, &d, opacity, layer->mBounds, nullptr, 0, false, check, mMode);
  result->mMadeBy = this;
  return result;
}

void CombineNode::AppendOwnKey(CacheID& id, const Time& t) {
  CompNode::AppendOwnKey(id, t);
  id.AppendByte(',');
  id.AppendShort(UInt16(mMode & 0xFFFF));
}

// Render

// The composition's one render node goes by the composition's id: making a composition draws no
// id for it.
RenderNode::RenderNode() : CompNode(kStreamTag, false) {
  AddInputs(1);
  AddOutput(2);
}

bool RenderNode::MapInputArea(SInt32, ChangedArea&, const Time&) {
  const NodeGraph* graph = GetNodeGraph();
  return graph == nullptr || (graph->GetFieldMode() != 2 && graph->GetFieldMode() != 3);
}

bool RenderNode::GetFurtherInputTime(const Time& t, Time* further) const {
  const NodeGraph* graph = GetNodeGraph();
  if (graph == nullptr || (graph->GetFieldMode() != 2 && graph->GetFieldMode() != 3)) return false;
  *further = SecondFieldTime(t);
  return true;
}

Time RenderNode::SecondFieldTime(const Time& t) {
  return Time(t.GetValue() + t.GetFrameDuration() / 2, t.GetFrameDuration(), t.GetTimeScale());
}

namespace {

bool IsFieldMode(SInt32 mode) { return mode == 2 || mode == 3; }

// The composite over the result on every other row from `firstRow` (0 the upper field, 1 the
// lower), rows counted from the result's top.
void CompositeFieldRows(CompFrame& layers, CompFrame& result, SInt32 firstRow,
                        InterruptChecker* check) {
  XferSurface s = layers.Surface(), d = result.Surface();
  for (SInt32 y = firstRow; y < result.Height(); y += 2) {
    const SInt16 row = SInt16(result.mBounds.top + y);
    const Rect area{row, result.mBounds.left, SInt16(row + 1), result.mBounds.right};
    TransferModeCompositeSurfaces(&s, &d, 1.0f, area, nullptr, 0, false, check, kCompositeOpNormal);
  }
}

}  // namespace

CompFramePtr RenderNode::Render(OutputPlug& output, const Time& t, EvalContext& context) {
  NodeGraph& graph = *GetNodeGraph();
  const SInt32 fields = graph.GetFieldMode();
  const PartialUpdate* partial = output.GetPartialUpdate();
  if (partial && !IsFieldMode(fields)) {
    // The background and the layers again over the changed area alone.
    CompFramePtr layers = GetInputFrame(0, t, context);
    graph.FillBackground(*partial->frame, partial->area, false);
    if (layers) {
      XferSurface s = layers->Surface(), d = partial->frame->Surface();
      TransferModeCompositeSurfaces(&s, &d, 1.0f, partial->area, nullptr, 0, false,
                                    graph.GetInterruptChecker(), kCompositeOpNormal);
    }
    return partial->frame;
  }
  CompFramePtr result = graph.MakeBackground(false);
  result->mMadeBy = this;
  if (IsFieldMode(fields)) {
    // Upper first: the frame's own time takes rows 0, 2, 4, ...; lower first: rows 1, 3, 5, ...
    const SInt32 dominantRow = fields == 2 ? 0 : 1;
    CompFramePtr first = GetInputFrame(0, t, context);
    CompFramePtr second = GetInputFrame(0, SecondFieldTime(t), context);
    if (first) CompositeFieldRows(*first, *result, dominantRow, graph.GetInterruptChecker());
    if (second) CompositeFieldRows(*second, *result, 1 - dominantRow, graph.GetInterruptChecker());
    return result;
  }
  CompFramePtr layers = GetInputFrame(0, t, context);
  if (layers) {
    XferSurface s = layers->Surface(), d = result->Surface();
    TransferModeCompositeSurfaces(&s, &d, 1.0f, result->mBounds, nullptr, 0, false,
                                  graph.GetInterruptChecker(), kCompositeOpNormal);
  }
  return result;
}

void RenderNode::AppendOwnKey(CacheID& id, const Time& t) {
  CompNode::AppendOwnKey(id, t);
  NodeGraph& graph = *GetNodeGraph();
  CompRect r = graph.GetScaledCompRect();
  const RGBColor& c = graph.GetBackgroundColor();
  id.AppendByte(',');
  id.AppendLong(UInt32(r.top));
  id.AppendLong(UInt32(r.left));
  id.AppendLong(UInt32(r.bottom));
  id.AppendLong(UInt32(r.right));
  id.AppendBool(graph.IsBackgroundTransparent());
  id.AppendShort(c.red);
  id.AppendShort(c.green);
  id.AppendShort(c.blue);
  // Whole frames keep the key they always had; a field frame also hangs on the second field's
  // composite.
  const SInt32 fields = graph.GetFieldMode();
  if (!IsFieldMode(fields)) return;
  id.AppendByte(',');
  id.AppendShort(UInt16(fields));
  if (OutputPlug* source = GetEffectiveSource(0)) {
    CacheIDPtr second = source->GetNode()->GetCacheID(*source, SecondFieldTime(t));
    id.AppendLong(UInt32(second->GetNumber()));
  }
}
