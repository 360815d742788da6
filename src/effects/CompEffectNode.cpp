#include "effects/CompEffectNode.h"

#include <cmath>

#include "anim/EffectParameterFactory.h"
#include "anim/ParameterValue.h"
#include "anim/PointConversions.h"
#include "comp/NodeGraph.h"
#include "platform/classlib/LException.h"

namespace {
EffectMessages* gMessages = nullptr;
}  // namespace

void SetEffectMessages(EffectMessages* messages) { gMessages = messages; }
EffectMessages* GetEffectMessages() { return gMessages; }

CompEffectNode::CompEffectNode(const std::string& kindName, const ObjectID* id,
                               const std::string& displayName)
    : LayerEffectNode(kStreamTag, id == nullptr),
      mKindName(kindName),
      mDisplayName(displayName.empty() ? kindName : displayName),
      mHost(std::make_unique<EffectHost>()),
      mInstance(std::make_unique<EffectInstance>(*mHost, static_cast<EffectReporter&>(*this))) {
  if (id) SetObjectID(*id);
  AddInputs(1);
  AddOutput(0);
  mHost->SetNode(this);
}

// The instance's set-downs run while the host still exists.
CompEffectNode::~CompEffectNode() { mInstance.reset(); }

void CompEffectNode::Bind(PF_EffectEntry entry) {
  mInstance->Bind(mDisplayName, entry);
  MakeParameters();
}

void CompEffectNode::Bind(const std::string& path, const std::string& entryName,
                          const EffectModuleLoader& load) {
  mInstance->Bind(mDisplayName, path, entryName, load);
  MakeParameters();
}

void CompEffectNode::MakeParameters() {
  for (const PF_ParamDef& def : mHost->Definitions()) {
    std::unique_ptr<KeyframedParameter> parameter = MakeEffectParameter(this, def);
    if (!parameter) {
      mByIndex.push_back(nullptr);
      continue;
    }
    std::unique_ptr<ParameterValue> first = parameter->GetUIAttributes()->MakeDefaultValue();
    mByIndex.push_back(
        static_cast<KeyframedParameter*>(&AddParameter(std::move(parameter), std::move(first))));
  }
}

std::string CompEffectNode::GetEffectName() const {
  return mInstance->IsCallable() ? mDisplayName : mInstance->GetErrorText();
}

bool CompEffectNode::CopySequenceData(std::vector<UInt8>& out) {
  return mInstance->CopySequenceData(out);
}

void CompEffectNode::TakeSequenceData(const std::vector<UInt8>& data) {
  mInstance->TakeSequenceData(data);
  // Placed again from the data at the next frame.
  mSequenceReady = false;
}

KeyframedParameter* CompEffectNode::GetEffectParameter(PF_ParamIndex index) const {
  if (index < 1 || size_t(index) > mByIndex.size()) return nullptr;
  return mByIndex[size_t(index) - 1];
}

namespace {

SInt32 LongOf(const ParameterValue& v) {
  return static_cast<const LongParameterValue&>(v).GetValue();
}

}  // namespace

void CompEffectNode::FillValue(PF_ParamIndex index, const Time& t, PF_ParamDef& def,
                               const Point2D<float>* origin) const {
  KeyframedParameter* parameter = GetEffectParameter(index);
  if (!parameter) return;
  const ParameterValue& v = parameter->GetValueAt(t);
  PF_ParamDefUnion& u = def.u;
  switch (def.param_type) {
    case PF_Param_SLIDER:
      u.sd.value = LongOf(v);
      break;
    case PF_Param_FIX_SLIDER:
      u.fd.value = LongOf(v);
      break;
    case PF_Param_ANGLE:
      u.ad.value = LongOf(v);
      break;
    case PF_Param_POPUP:
      u.pd.value = LongOf(v);
      break;
    case PF_Param_CHECKBOX:
      u.bd.value = static_cast<const BoolParameterValue&>(v).GetValue() ? 1 : 0;
      break;
    case PF_Param_COLOR: {
      const auto& c = static_cast<const RGBColorParameterValue&>(v);
      u.cd.value.alpha = 255;
      u.cd.value.red = uint8_t(c.red >> 8);
      u.cd.value.green = uint8_t(c.green >> 8);
      u.cd.value.blue = uint8_t(c.blue >> 8);
      break;
    }
    case PF_Param_POINT: {
      // Stored in percent of the layer; plug-ins draw at pixels.
      Point2D<float> p{float(v.GetDimension(0)), float(v.GetDimension(1))};
      if (origin) {
        PointParameterToPixels(*parameter, p);
        p.x -= origin->x;
        p.y -= origin->y;
      } else {
        p.x *= 0.01f;
        p.y *= 0.01f;
      }
      u.td.x_value = PF_Fixed(double(p.x) * 65536.0);
      u.td.y_value = PF_Fixed(double(p.y) * 65536.0);
      break;
    }
    default:
      break;
  }
}

void CompEffectNode::ParamAt(PF_ParamIndex index, int32_t time, PF_ParamDef& def) {
  FillValue(index, Time(time, mRenderTime.GetFrameDuration(), mRenderTime.GetTimeScale()), def,
            nullptr);
}

bool CompEffectNode::HasOptionsDialog() const {
  return mInstance->IsBound() && (mInstance->GetKeptFlags() & PF_OutFlag_I_DO_DIALOG) != 0;
}

void CompEffectNode::ShowAbout() {
  if (mInstance->IsBound() && mInstance->IsCallable()) mInstance->About();
}

bool CompEffectNode::RunOptionsDialog() {
  // The change count the dialog raises is part of the node's cache key.
  return HasOptionsDialog() && mInstance->DoDialog();
}

std::vector<KeyframedParameter*> CompEffectNode::GetKeyframedParameters() const {
  std::vector<KeyframedParameter*> out;
  for (KeyframedParameter* parameter : mByIndex)
    if (parameter) out.push_back(parameter);
  return out;
}

PF_Err CompEffectNode::SendEvent(PF_EventExtra& event, const Time& t) {
  if (!mInstance->IsBound() || !mInstance->IsCallable()) return PF_Err_NONE;
  mRenderTime = t;
  // Events carry no input frame: definition 0 is an empty world.
  mHost->BuildParams(nullptr);
  const Point2D<float> origin{0, 0};
  for (PF_ParamIndex i = 1; size_t(i) <= mByIndex.size(); ++i) {
    PF_ParamDef& def = mHost->Param(i);
    FillValue(i, t, def, &origin);
    def.uu.change_flags = 0;
  }
  return mInstance->Send(PF_Cmd_EVENT, nullptr, &event);
}

std::unique_ptr<ParameterValue> CompEffectNode::ValueOf(PF_ParamIndex index, const PF_ParamDef& def,
                                                        const Time& t) const {
  KeyframedParameter* parameter = GetEffectParameter(index);
  if (!parameter) return nullptr;
  // The stored value's own kind (fixed, enumerated, ...), with the plug-in's value in it.
  std::unique_ptr<ParameterValue> value = parameter->GetValueAt(t).Clone();
  const PF_ParamDefUnion& u = def.u;
  auto setLong = [&](SInt32 word) -> std::unique_ptr<ParameterValue> {
    auto* number = dynamic_cast<LongParameterValue*>(value.get());
    if (!number) return nullptr;
    number->SetRaw(word);
    return std::move(value);
  };
  switch (def.param_type) {
    case PF_Param_SLIDER:
      return setLong(u.sd.value);
    case PF_Param_FIX_SLIDER:
      return setLong(u.fd.value);
    case PF_Param_ANGLE:
      return setLong(u.ad.value);
    case PF_Param_POPUP:
      return setLong(u.pd.value);
    case PF_Param_CHECKBOX:
      return std::make_unique<BoolParameterValue>(u.bd.value != 0);
    case PF_Param_COLOR:
      return std::make_unique<RGBColorParameterValue>(RGBColor{UInt16(u.cd.value.red * 256),
                                                               UInt16(u.cd.value.green * 256),
                                                               UInt16(u.cd.value.blue * 256)});
    case PF_Param_POINT: {
      Point2D<float> p{float(u.td.x_value / 65536.0), float(u.td.y_value / 65536.0)};
      PointParameterFromPixels(*parameter, p);
      return std::make_unique<Point2DFloatParameterValue>(p);
    }
    default:
      return nullptr;
  }
}

bool CompEffectNode::WriteBackChangedValues(const Time& t) {
  bool changed = false;
  for (PF_ParamIndex i = 1; size_t(i) <= mByIndex.size(); ++i) {
    PF_ParamDef& def = mHost->Param(i);
    const bool marked = (def.uu.change_flags & PF_ChangeFlag_CHANGED_VALUE) != 0;
    def.uu.change_flags = 0;
    KeyframedParameter* parameter = mByIndex[size_t(i) - 1];
    if (!marked || !parameter) continue;
    std::unique_ptr<ParameterValue> value = ValueOf(i, def, t);
    if (!value || parameter->GetValueAt(t).IsEqual(*value)) continue;
    parameter->SetValue(*value, t);
    changed = true;
  }
  return changed;
}

void CompEffectNode::ShowMessage(const std::string& text) {
  if (gMessages) gMessages->ShowPlugInMessage(mDisplayName, text);
}

void CompEffectNode::ReportEffectError(const std::string& text) {
  mLastReport = text;
  if (gMessages) gMessages->ShowEffectError(text);
}

PF_Err CompEffectNode::Abort() {
  NodeGraph* graph = GetNodeGraph();
  return graph && graph->IsInterrupted() ? PF_Interrupt_CANCEL : PF_Err_NONE;
}

PF_Err CompEffectNode::Progress(int32_t, int32_t) { return Abort(); }

void CompFrameToWorldPixels(const CompFrame& frame, std::vector<uint8_t>& argb) {
  argb.resize(frame.mPixels.size());
  for (size_t i = 0; i < frame.mPixels.size(); i += 4) {
    const UInt8* bgra = &frame.mPixels[i];
    argb[i] = bgra[3];
    argb[i + 1] = bgra[2];
    argb[i + 2] = bgra[1];
    argb[i + 3] = bgra[0];
  }
}

void WorldPixelsToCompFrame(const PF_EffectWorld& world, CompFrame& frame) {
  const auto* base = static_cast<const uint8_t*>(static_cast<const void*>(world.data));
  for (SInt32 y = 0; y < frame.Height() && y < world.height; ++y) {
    const uint8_t* row = base + size_t(y) * size_t(world.rowbytes);
    for (SInt32 x = 0; x < frame.Width() && x < world.width; ++x) {
      UInt8* bgra = frame.Pixel(x, y);
      bgra[0] = row[x * 4 + 3];
      bgra[1] = row[x * 4 + 2];
      bgra[2] = row[x * 4 + 1];
      bgra[3] = row[x * 4];
    }
  }
}

namespace {

PF_EffectWorld WorldOver(std::vector<uint8_t>& pixels, int width, int height, bool writeable) {
  PF_EffectWorld world{};
  world.world_flags = writeable ? PF_WorldFlag_WRITEABLE : 0;
  world.data = reinterpret_cast<PF_Pixel*>(pixels.data());
  world.rowbytes = width * 4;
  world.width = width;
  world.height = height;
  world.extent_hint = PF_Rect{0, 0, int16_t(height), int16_t(width)};
  world.dephault = PF_LayerDefault_MYSELF;
  return world;
}

// Effect worlds carry 16-bit rectangles.
constexpr SInt32 kMaxWorldSide = 32767;

}  // namespace

CompFramePtr CompEffectNode::Render(OutputPlug&, const Time& t, EvalContext& context) {
  CompFramePtr input = GetInputFrame(0, t, context);
  if (!input || !mInstance->IsCallable()) return input;
  const SInt32 width = input->Width(), height = input->Height();
  if (width <= 0 || height <= 0) return input;
  if (width > kMaxWorldSide || height > kMaxWorldSide)
    ThrowLException(kGenericError, "effect {}: frame {} x {}, at most {} a side", mDisplayName,
                    width, height, kMaxWorldSide);
  mRenderTime = t;
  mLastReport.clear();
  if (!mSequenceReady) {
    if (!mInstance->SetupSequence()) return input;
    mSequenceReady = true;
  }

  std::vector<uint8_t> inPixels;
  CompFrameToWorldPixels(*input, inPixels);
  PF_EffectWorld inWorld = WorldOver(inPixels, width, height, false);
  mHost->SetFrame(width, height);
  mHost->BuildParams(&inWorld);
  const Point2D<float> origin{float(input->mBounds.left), float(input->mBounds.top)};
  for (PF_ParamIndex i = 1; size_t(i) <= mByIndex.size(); ++i)
    FillValue(i, t, mHost->Param(i), &origin);

  EffectInstance::FrameTimes times;
  times.current = int32_t(t.GetValue());
  times.step = int32_t(t.GetFrameDuration());
  times.scale = int32_t(t.GetTimeScale());
  times.total = 0;
  PF_Rect outRect{};
  // Layer frames stay at full size whatever the composition's resolution (the geometry node
  // scales them), so the plug-in sees full resolution.
  const int exponent = 0;
  PF_Err err = mInstance->FrameSetup(PF_Rect{0, 0, int16_t(height), int16_t(width)}, times,
                                     exponent, true, outRect);
  const SInt32 outWidth = outRect.right - outRect.left, outHeight = outRect.bottom - outRect.top;
  CompFramePtr output;
  if (!err && outWidth > 0 && outHeight > 0) {
    std::vector<uint8_t> outPixels(size_t(outWidth) * size_t(outHeight) * 4, 0);
    PF_EffectWorld outWorld = WorldOver(outPixels, outWidth, outHeight, true);
    err = mInstance->Render(inWorld, outWorld);
    if (!err) {
      const Rect bounds{SInt16(input->mBounds.top + outRect.top),
                        SInt16(input->mBounds.left + outRect.left),
                        SInt16(input->mBounds.top + outRect.top + outHeight),
                        SInt16(input->mBounds.left + outRect.left + outWidth)};
      output = std::make_shared<CompFrame>(bounds);
      WorldPixelsToCompFrame(outWorld, *output);
    }
  }
  mInstance->FrameSetdown();
  // A cancelled render is no frame: the evaluation ends as any interrupted one does.
  if (err == PF_Interrupt_CANCEL) throw EvalInterrupted();
  // A failed render shows the frame below it, as a disabled effect would; the error is reported.
  if (err) {
    mLastReport = mInstance->ErrorReport(err);
    if (gMessages && !mRenderErrorShown) gMessages->ShowEffectError(mLastReport);
    mRenderErrorShown = true;
  }
  return output ? output : input;
}

void CompEffectNode::AppendOwnKey(CacheID& id, const Time& t) {
  CompNode::AppendOwnKey(id, t);
  id.AppendByte(',');
  id.AppendString(mKindName);
  id.AppendLong(UInt32(mInstance->GetChangeCount()));
}
