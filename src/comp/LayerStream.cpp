#include "comp/LayerStream.h"

#include <algorithm>

#include "base/PStrings.h"
#include "base/streams/StreamContext.h"
#include "base/streams/StreamFormat.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

namespace {

// A time base the layer's frame arithmetic can take: a frame duration and a time scale of 1 to
// 2^31 - 1 (wider ones overflow the products of frame counts and durations).
void CheckTimeBase(const Time& t, SInt32 layer, const char* field) {
  constexpr SInt64 kMax = 0x7FFFFFFF;
  if (t.GetFrameDuration() < 1 || t.GetFrameDuration() > kMax || t.GetTimeScale() < 1 ||
      t.GetTimeScale() > kMax)
    ThrowLException(kGenericError,
                    "layer stream: layer {} {} time base {} a frame at {} a second, 1 to {} "
                    "allowed",
                    layer, field, t.GetFrameDuration(), t.GetTimeScale(), kMax);
}
}  // namespace

EffectNodeMaker::~EffectNodeMaker() = default;

ClipResolver::~ClipResolver() = default;

namespace {

// Keyframing on, a key, or a static value away from the middle of the frame.
bool AnchorMoved(CompLayer& layer, const Time& now) {
  KeyframedParameter& anchor = layer.GetGeometryNode().GetAnchorParameter();
  if (anchor.IsKeyframingEnabled() || anchor.GetKeyframeCount() > 0) return true;
  const ParameterValue& v = anchor.GetValueAt(now);
  return v.GetDimension(0) != 50 || v.GetDimension(1) != 50;
}

// A matte the older lists cannot hold: one without a source, or one switched off.
bool MatteNeedsFlags(const CompLayer& layer) {
  const ChannelMatteNode* matte = layer.GetMatteNode();
  return matte != nullptr && (layer.GetMatteSource() == nullptr || !matte->IsEnabled());
}

// Timeline state on the layer or one of its effects.
bool KeepsUITags(const CompLayer& layer) {
  if (layer.GetUITags().CountTags() > 0) return true;
  for (SInt32 e = 0; e < layer.GetEffectCount(); ++e)
    if (layer.GetEffect(e).GetUITags().CountTags() > 0) return true;
  return false;
}

}  // namespace

UInt32 LayerList::GetWriteVersion() const {
  UInt32 version = kVersionWithoutEffects;
  for (SInt32 i = 0; i < mGraph.GetLayerCount(); ++i)
    if (mGraph.GetLayer(i).GetInputNode().IsTrimmed()) return kVersionWithTrimTimes;
  for (SInt32 i = 0; i < mGraph.GetLayerCount(); ++i) {
    const CompLayer& layer = mGraph.GetLayer(i);
    for (SInt32 e = 0; e < layer.GetEffectCount(); ++e) {
      const auto* effect = dynamic_cast<const LayerEffectNode*>(&layer.GetEffect(e));
      if (effect && effect->HasSequenceData()) return kVersionWithSequenceData;
    }
  }
  for (SInt32 i = 0; i < mGraph.GetLayerCount(); ++i)
    if (mGraph.GetLayer(i).GetInputNode().IsStretched()) return kVersionWithStretch;
  for (SInt32 i = 0; i < mGraph.GetLayerCount(); ++i)
    if (mGraph.GetLayer(i).GetInputNode().IsTrimmed()) return kVersionWithTrim;
  for (SInt32 i = 0; i < mGraph.GetLayerCount(); ++i) {
    const CompLayer& layer = mGraph.GetLayer(i);
    if (layer.IsLocked() || layer.IsFrameBlend() || !layer.IsHighQuality() || layer.IsPaintLayer())
      return kVersionWithSwitches;
  }
  for (SInt32 i = 0; i < mGraph.GetLayerCount(); ++i)
    if (mGraph.GetLayer(i).GetMatteCount() > 1) return kVersionWithSeveralMattes;
  for (SInt32 i = 0; i < mGraph.GetLayerCount(); ++i)
    if (KeepsUITags(mGraph.GetLayer(i))) return kVersionWithUITags;
  for (SInt32 i = 0; i < mGraph.GetLayerCount(); ++i)
    if (!mGraph.GetLayer(i).GetRotoMatteNode().IsEnabled()) return kVersionWithRotoSwitch;
  for (SInt32 i = 0; i < mGraph.GetLayerCount(); ++i)
    if (MatteNeedsFlags(mGraph.GetLayer(i))) return kVersionWithTrackMattes;
  for (SInt32 i = 0; i < mGraph.GetLayerCount(); ++i) {
    CompLayer& layer = mGraph.GetLayer(i);
    if (AnchorMoved(layer, mGraph.GetCurrentTime())) return kVersionWithAnchor;
    if (layer.GetRotoMatteNode().HasContent())
      version = std::max(version, UInt32(kVersionWithRotosplines));
    if (layer.GetEffectCount() > 0) version = std::max(version, UInt32(kVersionWithEffects));
  }
  return version;
}

void LayerList::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(GetWriteVersion());
  WriteData(stream, writer);
}

void LayerList::WriteData(LStream& stream, StreamWriter& writer) const {
  const UInt32 version = GetWriteVersion();
  const bool withEffects = version >= kVersionWithEffects;
  stream.WriteUInt32(UInt32(mGraph.GetLayerCount()));
  for (SInt32 i = 0; i < mGraph.GetLayerCount(); ++i) {
    CompLayer& layer = mGraph.GetLayer(i);
    layer.GetObjectID().Write(&stream);
    ClipFrameSource* clip = layer.GetInputNode().GetClip();
    (clip ? clip->GetClipID() : ObjectID()).Write(&stream);
    WriteStdString(stream, layer.GetName());
    stream.WriteInt32(layer.GetCombineNode().GetTransferMode());
    stream.WriteBoolean(layer.IsEnabled());
    stream.WriteBoolean(layer.GetGeometryNode().GetMotionBlur());
    ChannelMatteNode* matte = layer.GetMatteNode();
    CompLayer* source = layer.GetMatteSource();
    (source ? source->GetObjectID() : ObjectID()).Write(&stream);
    stream.WriteInt32(matte ? matte->GetChannel() : SInt32(ChannelMatteNode::kAlpha));
    stream.WriteInt32(matte ? matte->GetCombineMode() : SInt32(ChannelMatteNode::kReplace));
    stream.WriteBoolean(matte && matte->GetInvert());
    writer.WriteObject(layer.GetCombineNode().GetOpacityParameter());
    writer.WriteObject(layer.GetGeometryNode().GetPositionParameter());
    writer.WriteObject(layer.GetGeometryNode().GetRotationParameter());
    writer.WriteObject(layer.GetGeometryNode().GetScaleParameter());
    writer.WriteObject(layer.GetInputNode().GetSourceOffset());
    if (!withEffects) continue;
    stream.WriteUInt32(UInt32(layer.GetEffectCount()));
    for (SInt32 e = 0; e < layer.GetEffectCount(); ++e) {
      auto* effect = dynamic_cast<LayerEffectNode*>(&layer.GetEffect(e));
      if (!effect)
        ThrowLException(kGenericError, "layer stream: layer {} effect {} has no kind", i, e);
      effect->GetObjectID().Write(&stream);
      WriteStdString(stream, effect->GetKindName());
      stream.WriteBoolean(effect->IsEnabled());
      stream.WriteUInt32(UInt32(effect->GetParameterCount()));
      for (SInt32 p = 0; p < effect->GetParameterCount(); ++p)
        writer.WriteObject(effect->GetParameter(p));
    }
    if (version < kVersionWithRotosplines) continue;
    RotoMatteNode& roto = layer.GetRotoMatteNode();
    stream.WriteBoolean(roto.GetMotionBlur());
    roto.GetMotionBlurSettings().Write(stream);
    MultiCurves* curves = roto.PeekMultiCurves();
    const SInt32 count = curves ? curves->GetCount() : 0;
    stream.WriteUInt32(UInt32(count));
    for (SInt32 c = 0; c < count; ++c) curves->GetCurveAt(c, true)->Write(stream);
    if (version < kVersionWithAnchor) continue;
    writer.WriteObject(layer.GetGeometryNode().GetAnchorParameter());
    if (version < kVersionWithTrackMattes) continue;
    stream.WriteBoolean(matte != nullptr);
    stream.WriteBoolean(matte == nullptr || matte->IsEnabled());
    if (version < kVersionWithRotoSwitch) continue;
    stream.WriteBoolean(layer.GetRotoMatteNode().IsEnabled());
    if (version < kVersionWithUITags) continue;
    writer.WriteObject(layer.GetUITags());
    for (SInt32 e = 0; e < layer.GetEffectCount(); ++e)
      writer.WriteObject(layer.GetEffect(e).GetUITags());
    if (version < kVersionWithSeveralMattes) continue;
    stream.WriteUInt32(UInt32(std::max<SInt32>(0, layer.GetMatteCount() - 1)));
    for (SInt32 m = 1; m < layer.GetMatteCount(); ++m) {
      const ChannelMatteNode& further = layer.GetMatte(m);
      CompLayer* from = layer.GetMatteSource(m);
      (from ? from->GetObjectID() : ObjectID()).Write(&stream);
      stream.WriteInt32(further.GetChannel());
      stream.WriteInt32(further.GetCombineMode());
      stream.WriteBoolean(further.GetInvert());
      stream.WriteBoolean(further.IsEnabled());
    }
    if (version < kVersionWithSwitches) continue;
    stream.WriteBoolean(layer.IsLocked());
    stream.WriteBoolean(layer.IsFrameBlend());
    stream.WriteBoolean(layer.IsHighQuality());
    stream.WriteBoolean(layer.IsPaintLayer());
    if (version < kVersionWithTrim) continue;
    const FilmInputNode& input = layer.GetInputNode();
    // Thirtieths for that slot, the out never before the in; version 14's times follow below.
    const SInt32 legacyIn = LegacyTrimFrame(input.GetTrimInTime());
    stream.WriteInt32(legacyIn);
    stream.WriteInt32(input.GetTrimOutTime().IsUnset()
                          ? -1
                          : std::max(legacyIn, LegacyTrimFrame(input.GetTrimOutTime())));
    if (version < kVersionWithStretch) continue;
    // Unset for an unstretched layer, which follows its clip's length as it is when read.
    writer.WriteObject(layer.GetInputNode().GetStretchedLength());
    if (version < kVersionWithSequenceData) continue;
    for (SInt32 e = 0; e < layer.GetEffectCount(); ++e) {
      auto* effect = static_cast<LayerEffectNode*>(&layer.GetEffect(e));
      std::vector<UInt8> data;
      const bool has = effect->CopySequenceData(data);
      stream.WriteBoolean(has);
      if (!has) continue;
      stream.WriteUInt32(UInt32(data.size()));
      if (!data.empty()) stream.WriteBlock(data.data(), SInt32(data.size()));
    }
    if (version < kVersionWithTrimTimes) continue;
    writer.WriteObject(input.GetTrimInTime());
    writer.WriteObject(input.GetTrimOutTime());
  }
}

namespace {

struct MatteLink {
  ObjectID source;
  SInt32 channel, combine;
  bool invert;
  bool present = false, on = true;
};

// The fixed part of one layer: four ids, the name's length word, three words and three flags.
constexpr SInt32 kLayerFixedBytes = 4 * 8 + 4 + 3 * 4 + 3;
// One further track matte: its source's id, channel, combine mode and two flags.
constexpr SInt32 kMatteBytes = 8 + 4 + 4 + 1 + 1;
// The fixed part of one effect: its id, the name's length word, the flag and the count.
constexpr SInt32 kEffectFixedBytes = 8 + 4 + 1 + 4;
// The least a curve record takes: version, empty name, colour, flags, modes and the key count.
constexpr SInt32 kCurveFixedBytes = 4 + 1 + 6 + 4 + 4 + 1 + 4 + 4 + 1 + 12 + 4;

void ReadRotosplines(LStream& stream, CompLayer& layer, UInt32 layerIndex) {
  RotoMatteNode& roto = layer.GetRotoMatteNode();
  const bool motionBlur = stream.ReadBoolean();
  RotosplineMotionBlurSettings settings;
  if (!settings.Read(stream))
    ThrowLException(kGenericError,
                    "layer stream: layer {} rotospline motion-blur settings newer than version {}",
                    layerIndex, SInt32(RotosplineMotionBlurSettings::kStreamVersion));
  const UInt32 count = stream.ReadUInt32();
  const SInt32 left = stream.GetLength() - stream.GetMarker();
  if (count > LayerList::kMaxCurves || SInt64(count) * kCurveFixedBytes > left)
    ThrowLException(kGenericError,
                    "layer stream: layer {} rotospline count {}, at most {} and {} bytes left",
                    layerIndex, count, LayerList::kMaxCurves, left);
  auto curves = std::make_unique<MultiCurves>(ObjectID(), ObjectID(), &GetCompRotoLayerResolver());
  for (UInt32 c = 0; c < count; ++c) {
    auto curve = std::make_unique<CurveClass>();
    std::string why;
    const SInt16 code = curve->Read(stream, &why);
    if (code != 0)
      ThrowLException(kGenericError, "layer stream: layer {} rotospline {} unreadable ({}{}{})",
                      layerIndex, c, code, why.empty() ? "" : ": ", why);
    curves->AddCurve(curve.release());
  }
  roto.SetMotionBlur(motionBlur);
  roto.GetMotionBlurSettings() = settings;
  roto.SetMultiCurves(std::move(curves));
}

SInt32 ControlKindOf(const Parameter& parameter) {
  const ParameterUIAttributes* ui = parameter.GetUIAttributes();
  return ui ? ui->GetControlKind() : -1;
}

// The effect's parameters that `count` saved ones are read into: all of them when the counts
// agree; when there are fewer, all but the layer choosers and arbitrary data, which older lists
// never held, if that leaves `count`; else none.
std::vector<SInt32> ReadTargets(const CompNode& effect, UInt32 count) {
  std::vector<SInt32> all, older;
  for (SInt32 p = 0; p < effect.GetParameterCount(); ++p) {
    all.push_back(p);
    const SInt32 kind = ControlKindOf(effect.GetParameter(p));
    if (kind != kLayerControl && kind != kArbitraryDataControl) older.push_back(p);
  }
  if (count == all.size()) return all;
  if (count == older.size()) return older;
  return {};
}

void ReadEffects(LStream& stream, StreamReader& reader, EffectNodeMaker* maker, CompLayer& layer,
                 UInt32 layerIndex) {
  const UInt32 count = stream.ReadUInt32();
  const SInt32 left = stream.GetLength() - stream.GetMarker();
  if (count > LayerList::kMaxEffects || SInt64(count) * kEffectFixedBytes > left)
    ThrowLException(kGenericError,
                    "layer stream: layer {} effect count {}, at most {} and {} bytes left",
                    layerIndex, count, LayerList::kMaxEffects, left);
  for (UInt32 e = 0; e < count; ++e) {
    ObjectID id;
    id.Read(&stream);
    std::string kind;
    ReadStdString(stream, kind);
    std::unique_ptr<LayerEffectNode> effect = maker ? maker->MakeEffectNode(kind, id) : nullptr;
    const bool enabled = stream.ReadBoolean();
    const UInt32 parameters = stream.ReadUInt32();
    if (!effect) {
      // A plug-in this run lacks: its parameters are kept as they were written.
      const SInt32 bytes = stream.GetLength() - stream.GetMarker();
      if (SInt64(parameters) * kMinimumFrameSize > bytes)
        ThrowLException(kGenericError,
                        "layer stream: layer {} effect \"{}\" parameter count {}, {} bytes left",
                        layerIndex, kind, parameters, bytes);
      auto missing = std::make_unique<MissingEffectNode>(kind, id);
      missing->SetEnabled(enabled);
      for (UInt32 p = 0; p < parameters; ++p)
        missing->AddReadParameter(reader.ReadNewObjectOf<Parameter>());
      layer.InsertEffect(std::move(missing));
      continue;
    }
    effect->SetEnabled(enabled);
    // Lists written before layer choosers and arbitrary data made parameters hold the others.
    std::vector<SInt32> targets = ReadTargets(*effect, parameters);
    if (targets.empty() && parameters > 0)
      ThrowLException(kGenericError,
                      "layer stream: layer {} effect \"{}\" parameter count {}, {} expected",
                      layerIndex, kind, parameters, effect->GetParameterCount());
    // In the chain first, so the parameters have taken their first values before the read ones.
    layer.InsertEffect(std::move(effect));
    CompNode& node = layer.GetEffect(layer.GetEffectCount() - 1);
    for (SInt32 p : targets) {
      Parameter& into = node.GetParameter(p);
      const SInt32 expected = ControlKindOf(into);
      reader.ReadObject(into);
      if (ControlKindOf(into) != expected)
        ThrowLException(kGenericError,
                        "layer stream: layer {} effect \"{}\" parameter {} of control kind {}, {} "
                        "expected",
                        layerIndex, kind, p + 1, ControlKindOf(into), expected);
    }
  }
}

void ReadSequenceData(LStream& stream, CompLayer& layer, UInt32 layerIndex) {
  for (SInt32 e = 0; e < layer.GetEffectCount(); ++e) {
    if (!stream.ReadBoolean()) continue;
    const UInt32 size = stream.ReadUInt32();
    const SInt32 left = stream.GetLength() - stream.GetMarker();
    if (SInt64(size) > left)
      ThrowLException(kGenericError,
                      "layer stream: layer {} effect {} sequence data of {} bytes, {} left",
                      layerIndex, e, size, left);
    std::vector<UInt8> data(size);
    if (size > 0) stream.ReadBlock(data.data(), SInt32(size));
    static_cast<LayerEffectNode&>(layer.GetEffect(e)).TakeSequenceData(data);
  }
}

}  // namespace

void LayerList::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  if (version < kFirstVersion || version > kVersion)
    ThrowLException(kGenericError, "layer stream: version {}, {} to {} read", version,
                    UInt32(kFirstVersion), UInt32(kVersion));
  const UInt32 count = stream.ReadUInt32();
  const SInt32 left = stream.GetLength() - stream.GetMarker();
  if (count > kMaxLayers || SInt64(count) * kLayerFixedBytes > left)
    ThrowLException(kGenericError, "layer stream: layer count {}, at most {} and {} bytes left",
                    count, kMaxLayers, left);
  // The graph's own maker, else the one the reader's context lends (a project being read).
  EffectNodeMaker* maker = mGraph.GetEffectMaker();
  if (maker == nullptr) maker = FindInContext<EffectNodeMaker>(reader.GetContext());
  // The layer references read join the graph's registry; the rest of the reader's context stays.
  StreamContext within(reader.GetContext());
  within.Lend(FindInContext<LayerRefRegistry>(mGraph.GetReadContext()));
  StreamContextScope<StreamReader> lent(reader, &within);
  std::vector<std::unique_ptr<CompLayer>> layers;
  std::vector<MatteLink> mattes;
  // Each layer's further mattes, after its first.
  std::vector<std::vector<MatteLink>> further;
  for (UInt32 i = 0; i < count; ++i) {
    ObjectID id, clipID;
    id.Read(&stream);
    clipID.Read(&stream);
    ClipFrameSource* clip = nullptr;
    if (clipID.IsValid()) {
      clip = mResolver ? mResolver->FindClip(clipID) : nullptr;
      if (!clip)
        ThrowLException(kGenericError, "layer stream: layer {} clip ({}, {}) not found", i,
                        clipID.stamp, clipID.serial);
    }
    auto layer = std::make_unique<CompLayer>(clip, &id);
    // The parameters take their first values now, so the values read below stay.
    layer->AttachTo(&mGraph);
    std::string name;
    ReadStdString(stream, name);
    layer->SetName(name);
    const SInt32 mode = stream.ReadInt32();
    if (!IsCompositeOp(mode) || mode > 99)
      ThrowLException(kGenericError,
                      "layer stream: layer {} transfer mode {}, a blend mode allowed", i, mode);
    layer->GetCombineNode().SetTransferMode(mode);
    layer->SetEnabled(stream.ReadBoolean());
    layer->GetGeometryNode().SetMotionBlur(stream.ReadBoolean());
    MatteLink link;
    link.source.Read(&stream);
    link.channel = stream.ReadInt32();
    link.combine = stream.ReadInt32();
    link.invert = stream.ReadBoolean();
    if (link.channel < ChannelMatteNode::kRed || link.channel > ChannelMatteNode::kLuminance ||
        link.combine < ChannelMatteNode::kReplace || link.combine > ChannelMatteNode::kIntersect)
      ThrowLException(kGenericError, "layer stream: layer {} matte channel {} combine {}", i,
                      link.channel, link.combine);
    mattes.push_back(link);
    reader.ReadObject(layer->GetCombineNode().GetOpacityParameter());
    reader.ReadObject(layer->GetGeometryNode().GetPositionParameter());
    reader.ReadObject(layer->GetGeometryNode().GetRotationParameter());
    // Version 1 layers are unscaled and start at 0.
    if (version >= 2) {
      reader.ReadObject(layer->GetGeometryNode().GetScaleParameter());
      Time offset;
      reader.ReadObject(offset);
      if (offset.IsUnset())
        ThrowLException(kGenericError, "layer stream: layer {} start time without a time base", i);
      CheckTimeBase(offset, i, "start time");
      // The layer counts its frames from its start, in 32 bits; an open end of time is no start.
      constexpr SInt64 kLastFrame = 0x7FFFFFFE;
      const SInt64 startFrame = offset.GetValue() / offset.GetFrameDuration();
      if (startFrame < -kLastFrame || startFrame > kLastFrame)
        ThrowLException(kGenericError,
                        "layer stream: layer {} start time {} at {} a frame, frames {} to {} "
                        "allowed",
                        i, offset.GetValue(), offset.GetFrameDuration(), -kLastFrame, kLastFrame);
      layer->GetInputNode().SetSourceOffset(offset);
    }
    if (version >= kVersionWithEffects) ReadEffects(stream, reader, maker, *layer, i);
    if (version >= kVersionWithRotosplines) ReadRotosplines(stream, *layer, i);
    if (version >= kVersionWithAnchor)
      reader.ReadObject(layer->GetGeometryNode().GetAnchorParameter());
    MatteLink& read = mattes.back();
    read.present = read.source.IsValid();
    if (version >= kVersionWithTrackMattes) {
      read.present = stream.ReadBoolean();
      read.on = stream.ReadBoolean();
      if (read.source.IsValid() && !read.present)
        ThrowLException(kGenericError,
                        "layer stream: layer {} matte source ({}, {}) without a track matte", i,
                        read.source.stamp, read.source.serial);
    }
    if (version >= kVersionWithRotoSwitch)
      layer->GetRotoMatteNode().SetEnabled(stream.ReadBoolean());
    if (version >= kVersionWithUITags) {
      reader.ReadObject(layer->GetUITags());
      for (SInt32 e = 0; e < layer->GetEffectCount(); ++e)
        reader.ReadObject(layer->GetEffect(e).GetUITags());
    }
    further.emplace_back();
    if (version >= kVersionWithSeveralMattes) {
      const UInt32 extra = stream.ReadUInt32();
      const SInt32 bytes = stream.GetLength() - stream.GetMarker();
      if (extra > kMaxMattes || SInt64(extra) * kMatteBytes > bytes)
        ThrowLException(kGenericError,
                        "layer stream: layer {} further track matte count {}, at most {} and {} "
                        "bytes left",
                        i, extra, kMaxMattes, bytes);
      if (extra > 0 && !read.present)
        ThrowLException(kGenericError,
                        "layer stream: layer {} has {} further track mattes without a first", i,
                        extra);
      for (UInt32 m = 0; m < extra; ++m) {
        MatteLink next;
        next.source.Read(&stream);
        next.channel = stream.ReadInt32();
        next.combine = stream.ReadInt32();
        next.invert = stream.ReadBoolean();
        next.on = stream.ReadBoolean();
        next.present = true;
        if (next.channel < ChannelMatteNode::kRed || next.channel > ChannelMatteNode::kLuminance ||
            next.combine < ChannelMatteNode::kReplace ||
            next.combine > ChannelMatteNode::kIntersect)
          ThrowLException(kGenericError,
                          "layer stream: layer {} track matte {} channel {} combine {}", i, m + 1,
                          next.channel, next.combine);
        further.back().push_back(next);
      }
    }
    if (version >= kVersionWithSwitches) {
      layer->SetLocked(stream.ReadBoolean());
      layer->SetFrameBlend(stream.ReadBoolean());
      layer->SetHighQuality(stream.ReadBoolean());
      const bool paint = stream.ReadBoolean();
      for (const auto& earlier : layers)
        if (paint && earlier->IsPaintLayer())
          ThrowLException(kGenericError, "layer stream: layer {} a second paint layer", i);
      layer->SetPaintLayerFlag(paint);
    }
    Time trimIn = LegacyTrimTime(0), trimOut;
    if (version >= kVersionWithTrim) {
      const SInt32 in = stream.ReadInt32();
      const SInt32 out = stream.ReadInt32();
      if (in < 0 || out < -1 || (out >= 0 && out < in))
        ThrowLException(kGenericError,
                        "layer stream: layer {} trim {} to {}, in 0 or more and out -1 or from in",
                        i, in, out);
      if (version >= kVersionWithStretch) {
        Time length;
        reader.ReadObject(length);
        if (length.GetValue() < 0 || (length.IsUnset() && length.GetValue() != 0))
          ThrowLException(kGenericError,
                          "layer stream: layer {} stretched length {}, 0 or above in a time base "
                          "allowed",
                          i, length.GetValue());
        if (!length.IsUnset()) CheckTimeBase(length, i, "stretched length");
        layer->GetInputNode().SetStretchedLength(length);
      }
      trimIn = LegacyTrimTime(in);
      if (out >= 0) trimOut = LegacyTrimTime(out);
    }
    if (version >= kVersionWithSequenceData) ReadSequenceData(stream, *layer, i);
    if (version >= kVersionWithTrimTimes) {
      reader.ReadObject(trimIn);
      reader.ReadObject(trimOut);
      CheckTimeBase(trimIn, i, "trim in");
      if (!trimOut.IsUnset()) CheckTimeBase(trimOut, i, "trim out");
      if (trimIn.GetValue() < 0 || (trimOut.IsUnset() && trimOut.GetValue() != 0) ||
          (!trimOut.IsUnset() && trimOut < trimIn))
        ThrowLException(kGenericError,
                        "layer stream: layer {} trim {} at {} a second to {} at {} a second, in 0 "
                        "or more and out unset or from in",
                        i, trimIn.GetValue(), trimIn.GetTimeScale(), trimOut.GetValue(),
                        trimOut.GetTimeScale());
    }
    // Cut to the clip as it is now, which may have lost frames since.
    if (version >= kVersionWithTrim) layer->GetInputNode().SetTrimTimes(trimIn, trimOut);
    layers.push_back(std::move(layer));
  }
  for (size_t i = 0; i < layers.size(); ++i) {
    if (!mattes[i].present) continue;
    further[i].insert(further[i].begin(), mattes[i]);
    for (const MatteLink& link : further[i]) {
      CompLayer* source = nullptr;
      if (link.source.IsValid()) {
        for (auto& other : layers)
          if (other->GetObjectID() == link.source) source = other.get();
        if (!source || source == layers[i].get())
          ThrowLException(kGenericError, "layer stream: layer {} matte source ({}, {}) not a layer",
                          SInt32(i), link.source.stamp, link.source.serial);
      }
      ChannelMatteNode& matte = layers[i]->InsertMatte(nullptr, source);
      matte.SetEnabled(link.on);
      matte.SetChannel(link.channel);
      matte.SetCombineMode(link.combine);
      matte.SetInvert(link.invert);
    }
  }
  while (mGraph.GetLayerCount() > 0) mGraph.RemoveLayer(mGraph.GetLayer(0).GetObjectID());
  for (auto& layer : layers) mGraph.AddLayer(std::move(layer));
}
