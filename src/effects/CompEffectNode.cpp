#include "effects/CompEffectNode.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "anim/EffectParameterFactory.h"
#include "anim/ParameterValue.h"
#include "anim/PointConversions.h"
#include "comp/CompLayer.h"
#include "comp/NodeGraph.h"
#include "effects/EffectWorlds.h"
#include "effects/LayerCheckout.h"
#include "pixel/common/ByteOrderRows.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Clock.h"

namespace {

// A new world port holding the frame's straight BGRA pixels as ARGB; 'nilP' when no port of its
// size can be made.
GrPortPtr CompFrameToWorldPort(const CompFrame& frame, const std::string& effectName) {
  GrPortPtr port = NewWorldPort(frame.Width(), frame.Height(), false);
  if (!port)
    ThrowLException(kNilPointerError, "effect {}: no memory for a {} x {} frame", effectName,
                    frame.Width(), frame.Height());
  StLockPxls lock(port, kLockWrite, kLockWait);
  const SInt32 rowBytes = port->GetRowBytes();
  const size_t used = size_t(frame.Width()) * 4;
  UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  frame.ForRowBands([&](SInt32 first, SInt32 last) {
    for (SInt32 y = first; y < last; ++y) {
      UInt8* argb = base + ptrdiff_t(y) * rowBytes;
      pixel::ReversePixelBytes(frame.Pixel(0, y), argb, size_t(frame.Width()));
      std::memset(argb + used, 0, size_t(rowBytes) - used);  // the padding, as a new world has it
    }
  });
  return port;
}

// A render the user stops after this long turns its effect off: shorter ones are the user
// moving on (a scrub, a menu closed by Escape), longer ones would take as long again at the next
// drawing.
constexpr std::chrono::milliseconds kLongRender{3000};

}  // namespace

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

// The instance's set-downs run while the host still exists, after the plug-in has its data back.
CompEffectNode::~CompEffectNode() {
  ForgetArbitraryDataCalls(GetObjectID(), this);
  try {
    ReleaseArbitraryHandles();
  } catch (...) {
  }
  mInstance.reset();
}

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
    if (auto* arbitrary = dynamic_cast<AEArbitraryUIAttributes*>(parameter->GetUIAttributes())) {
      // Values name this node, whose plug-in compares and blends them.
      arbitrary->SetOwnerIDs(OwnerIDs());
      SetArbitraryDataCalls(GetObjectID(), this);
      const PF_ParamIndex index = PF_ParamIndex(mByIndex.size() + 1);
      if (CanCallPlugIn()) {
        // The declared default, or what a copy of no data makes. Without it, no data stays the
        // plug-in's to make at each use.
        PF_Handle made = def.u.arb_d.dephault;
        try {
          if (!made) {
            PF_ArbParamsExtra extra{};
            extra.args[0] = nullptr;
            extra.args[1] = &made;
            CallArbitrary(index, PF_Arbitrary_COPY_FUNC, extra);
          }
          mArbitraryDefaults[index] = FlattenArbitrary(index, made);
        } catch (const LException& e) {
          ReportEffectError(e.what());
        }
        if (made != def.u.arb_d.dephault) DisposeArbitrary(index, made);
      }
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

// A stored value held to the range the plug-in declared (either way round): a file or a key
// from elsewhere may hold any number, and the plug-in trusts its own range.
int32_t WithinDeclared(int32_t value, int32_t a, int32_t b) {
  return std::clamp(value, std::min(a, b), std::max(a, b));
}

// 16.16 fixed point of a coordinate, saturated (a float beyond it has no conversion); NaN is 0.
PF_Fixed FixedOf(double v) {
  const double scaled = v * 65536.0;
  if (!(scaled == scaled)) return 0;
  if (scaled >= 2147483647.0) return INT32_MAX;
  if (scaled <= -2147483648.0) return INT32_MIN;
  return PF_Fixed(scaled);
}

}  // namespace

void CompEffectNode::FillValue(PF_ParamIndex index, const Time& t, PF_ParamDef& def,
                               const Point2D<float>* origin) {
  KeyframedParameter* parameter = GetEffectParameter(index);
  if (!parameter) return;
  const ParameterValue& v = parameter->GetValueAt(t);
  PF_ParamDefUnion& u = def.u;
  switch (def.param_type) {
    case PF_Param_SLIDER:
      u.sd.value = WithinDeclared(LongOf(v), u.sd.valid_min, u.sd.valid_max);
      break;
    case PF_Param_FIX_SLIDER:
      u.fd.value = WithinDeclared(LongOf(v), u.fd.valid_min, u.fd.valid_max);
      break;
    case PF_Param_ANGLE:
      u.ad.value = LongOf(v);
      break;
    case PF_Param_POPUP:
      // Held to the items, so a plug-in indexing a table by it never reads past the table.
      u.pd.value = std::clamp<SInt32>(LongOf(v), 1, std::max<SInt32>(u.pd.num_choices, 1));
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
      // Held within a float's reach first: a stored double may lie beyond it.
      auto dimension = [&v](SInt32 i) {
        const double d = v.GetDimension(i);
        return float(d == d ? std::clamp(d, -1e30, 1e30) : 0.0);
      };
      Point2D<float> p{dimension(0), dimension(1)};
      if (origin) {
        PointParameterToPixels(*parameter, p);
        p.x -= origin->x;
        p.y -= origin->y;
      } else {
        p.x *= 0.01f;
        p.y *= 0.01f;
      }
      u.td.x_value = FixedOf(double(p.x));
      u.td.y_value = FixedOf(double(p.y));
      break;
    }
    case PF_Param_ARBITRARY_DATA: {
      const auto* data = dynamic_cast<const AEArbitraryParameterValue*>(&v);
      if (!data || !CanCallPlugIn()) break;
      u.arb_d.value = UnflattenArbitrary(index, data->GetFlatData());
      if (u.arb_d.value) mArbitraryHandles.emplace_back(index, u.arb_d.value);
      break;
    }
    default:
      break;
  }
}

namespace {

const char* ArbitraryFunctionName(int32_t which) {
  switch (which) {
    case PF_Arbitrary_DISPOSE_FUNC:
      return "dispose";
    case PF_Arbitrary_COPY_FUNC:
      return "copy";
    case PF_Arbitrary_FLAT_SIZE_FUNC:
      return "flat size";
    case PF_Arbitrary_FLATTEN_FUNC:
      return "flatten";
    case PF_Arbitrary_UNFLATTEN_FUNC:
      return "unflatten";
    case PF_Arbitrary_INTERP_FUNC:
      return "interpolate";
    case PF_Arbitrary_COMPARE_FUNC:
      return "compare";
    default:
      return "unknown";
  }
}

void* CountArg(UInt32 count) { return reinterpret_cast<void*>(uintptr_t(count)); }

}  // namespace

void CompEffectNode::CallArbitrary(PF_ParamIndex index, int32_t which, PF_ArbParamsExtra& extra) {
  const std::vector<PF_ParamDef>& defs = mHost->Definitions();
  if (index < 1 || size_t(index) > defs.size() ||
      defs[size_t(index) - 1].param_type != PF_Param_ARBITRARY_DATA)
    ThrowLException(kGenericError, "effect \"{}\": parameter {} holds no arbitrary data",
                    mDisplayName, index);
  const PF_ArbitraryDef& arb = defs[size_t(index) - 1].u.arb_d;
  extra.which_function = which;
  extra.id = arb.id;
  extra.padding = 0;
  extra.refconPV = arb.refconPV;
  const PF_Err err = mInstance->Send(PF_Cmd_ARBITRARY_CALLBACK, nullptr, &extra);
  if (err)
    ThrowLException(kGenericError, "effect \"{}\": arbitrary data {} of parameter {}, error {}",
                    mDisplayName, ArbitraryFunctionName(which), index, err);
}

PF_Handle CompEffectNode::UnflattenArbitrary(PF_ParamIndex index, const std::vector<UInt8>& flat) {
  auto defaults = mArbitraryDefaults.find(index);
  std::vector<UInt8> bytes =
      !flat.empty() || defaults == mArbitraryDefaults.end() ? flat : defaults->second;
  PF_Handle made = nullptr;
  PF_ArbParamsExtra extra{};
  if (bytes.empty()) {
    extra.args[0] = nullptr;
    extra.args[1] = &made;
    CallArbitrary(index, PF_Arbitrary_COPY_FUNC, extra);
    return made;
  }
  extra.args[0] = CountArg(UInt32(bytes.size()));
  extra.args[1] = bytes.data();
  extra.args[2] = &made;
  CallArbitrary(index, PF_Arbitrary_UNFLATTEN_FUNC, extra);
  return made;
}

std::vector<UInt8> CompEffectNode::FlattenArbitrary(PF_ParamIndex index, PF_Handle h) {
  if (!h) return {};
  uint32_t size = 0;
  PF_ArbParamsExtra extra{};
  extra.args[0] = h;
  extra.args[1] = &size;
  CallArbitrary(index, PF_Arbitrary_FLAT_SIZE_FUNC, extra);
  if (size > AEArbitraryParameterValue::kMaxFlatSize)
    ThrowLException(
        kGenericError,
        "effect \"{}\": arbitrary data of parameter {} flattens to {} bytes, at most {}",
        mDisplayName, index, size, AEArbitraryParameterValue::kMaxFlatSize);
  std::vector<UInt8> flat(size);
  extra = PF_ArbParamsExtra{};
  extra.args[0] = h;
  extra.args[1] = CountArg(size);
  extra.args[2] = flat.data();
  CallArbitrary(index, PF_Arbitrary_FLATTEN_FUNC, extra);
  return flat;
}

void CompEffectNode::DisposeArbitrary(PF_ParamIndex index, PF_Handle h) {
  if (!h || !mHost->HoldsHandle(h)) return;
  PF_ArbParamsExtra extra{};
  extra.args[0] = h;
  try {
    CallArbitrary(index, PF_Arbitrary_DISPOSE_FUNC, extra);
  } catch (const LException&) {
  }
}

PF_ParamIndex CompEffectNode::ArbitraryIndex(SInt16 id) const {
  const std::vector<PF_ParamDef>& defs = mHost->Definitions();
  for (size_t i = 0; i < defs.size(); ++i)
    if (defs[i].param_type == PF_Param_ARBITRARY_DATA && defs[i].u.arb_d.id == id)
      return PF_ParamIndex(i + 1);
  return 0;
}

void CompEffectNode::ReleaseArbitraryHandles() {
  std::vector<std::pair<PF_ParamIndex, PF_Handle>> handles;
  handles.swap(mArbitraryHandles);
  // What the plug-in left in the array may be data it made itself during an event.
  for (PF_ParamIndex i = 1; size_t(i) <= mByIndex.size(); ++i) {
    if (mHost->Params() == nullptr || mHost->Definitions().size() < size_t(i)) break;
    PF_ParamDef& def = mHost->Param(i);
    if (def.param_type != PF_Param_ARBITRARY_DATA || !def.u.arb_d.value) continue;
    bool listed = false;
    for (const auto& held : handles) listed = listed || held.second == def.u.arb_d.value;
    if (!listed) handles.emplace_back(i, def.u.arb_d.value);
    def.u.arb_d.value = nullptr;
  }
  for (const auto& held : handles) DisposeArbitrary(held.first, held.second);
}

void CompEffectNode::IssueMissingIDs(ObjectIDSource& ids) {
  const bool named = GetObjectID().IsValid();
  LayerEffectNode::IssueMissingIDs(ids);
  if (named || !GetObjectID().IsValid()) return;
  bool arbitraryValues = false;
  for (SInt32 i = 0; i < GetParameterCount(); ++i)
    if (auto* arbitrary =
            dynamic_cast<AEArbitraryUIAttributes*>(GetParameter(i).GetUIAttributes())) {
      // Only the node: the rest stays as the parameter was made with, as values already name it.
      AEArbitraryParameterValue::Owner owner = arbitrary->GetOwnerIDs();
      owner.node = GetObjectID();
      arbitrary->SetOwnerIDs(owner);
      arbitraryValues = true;
    }
  if (arbitraryValues) SetArbitraryDataCalls(GetObjectID(), this);
}

AEArbitraryParameterValue::Owner CompEffectNode::OwnerIDs() const {
  AEArbitraryParameterValue::Owner owner;
  owner.node = GetObjectID();
  GetLayerID(&owner.layer);
  if (NodeGraph* graph = GetNodeGraph()) owner.composition = graph->GetGraphID();
  return owner;
}

std::vector<UInt8> CompEffectNode::GetArbitraryDefault(PF_ParamIndex index) const {
  auto it = mArbitraryDefaults.find(index);
  return it == mArbitraryDefaults.end() ? std::vector<UInt8>{} : it->second;
}

bool CompEffectNode::ArbitraryEqual(const AEArbitraryParameterValue& a,
                                    const AEArbitraryParameterValue& b) {
  const PF_ParamIndex index = ArbitraryIndex(a.GetID());
  if (index == 0 || !CanCallPlugIn()) return a.GetFlatData() == b.GetFlatData();
  PF_Handle first = UnflattenArbitrary(index, a.GetFlatData());
  PF_Handle second = nullptr;
  int32_t result = -1;
  try {
    second = UnflattenArbitrary(index, b.GetFlatData());
    PF_ArbParamsExtra extra{};
    extra.args[0] = first;
    extra.args[1] = second;
    extra.args[2] = &result;
    CallArbitrary(index, PF_Arbitrary_COMPARE_FUNC, extra);
  } catch (...) {
    DisposeArbitrary(index, first);
    DisposeArbitrary(index, second);
    throw;
  }
  DisposeArbitrary(index, first);
  DisposeArbitrary(index, second);
  return result == PF_ArbCompare_EQUAL;
}

std::vector<UInt8> CompEffectNode::ArbitraryBlend(const AEArbitraryParameterValue& a,
                                                  const AEArbitraryParameterValue& b, double t) {
  const PF_ParamIndex index = ArbitraryIndex(a.GetID());
  if (index == 0 || !CanCallPlugIn()) return a.GetFlatData();
  PF_Handle left = UnflattenArbitrary(index, a.GetFlatData());
  PF_Handle right = nullptr, blended = nullptr;
  std::vector<UInt8> flat;
  try {
    right = UnflattenArbitrary(index, b.GetFlatData());
    PF_ArbParamsExtra extra{};
    extra.args[0] = left;
    extra.args[1] = right;
    PF_ArbSetInterpTime(extra, t);
    extra.args[PF_ArbInterpResultSlot] = &blended;
    CallArbitrary(index, PF_Arbitrary_INTERP_FUNC, extra);
    flat = FlattenArbitrary(index, blended);
  } catch (...) {
    for (PF_Handle h : {left, right, blended}) DisposeArbitrary(index, h);
    throw;
  }
  for (PF_Handle h : {left, right, blended}) DisposeArbitrary(index, h);
  return flat;
}

Time CompEffectNode::RequestTime(const PlugInTime& time) const {
  // A plug-in may count in a base of its own (a movie's 600 a second); one it leaves at 0 means
  // the composition's, which it was handed with the frame.
  const SInt64 step = time.step >= 1 ? time.step : mRenderTime.GetFrameDuration();
  const SInt64 scale =
      time.scale >= 1 && time.scale <= INT32_MAX ? SInt64(time.scale) : mRenderTime.GetTimeScale();
  return Time(time.value, step, scale);
}

bool CompEffectNode::CheckoutSpan(Time& start, Time& end) const {
  const CompLayer* own = GetLayer();
  if (!own) return false;
  const Range<Time> span = own->GetSpan();
  start = span.GetStart();
  // The span ends where its last frame starts; that frame lasts to its last unit.
  const Time last = span.GetEnd();
  end = Time(last.GetValue() + last.GetFrameDuration() - 1, last);
  return true;
}

bool CompEffectNode::OutsideSpan(const PlugInTime& time) {
  Time start, end;
  if (!CheckoutSpan(start, end)) return false;
  const Time t = RequestTime(time);
  return t < start || t > end;
}

Time CompEffectNode::CheckoutTime(const PlugInTime& time) const {
  const Time t = RequestTime(time);
  Time start, end;
  if (!CheckoutSpan(start, end)) return t;
  return t < start ? start : t > end ? end : t;
}

void CompEffectNode::ParamAt(PF_ParamIndex index, const PlugInTime& time, PF_ParamDef& def) {
  FillValue(index, CheckoutTime(time), def, nullptr);
}

PF_Err CompEffectNode::LayerAt(PF_ParamIndex index, const PlugInTime& time,
                               const PF_EffectWorld*& frame) {
  frame = nullptr;
  KeyframedParameter* parameter = index == 0 ? nullptr : GetEffectParameter(index);
  NodeGraph* graph = GetNodeGraph();
  const CompLayer* own = GetLayer();
  if (index == 0 ? !own : !parameter || !graph) return PF_Err_NONE;
  // Nothing may leave through the plug-in's frames: a refusal becomes its code.
  try {
    const Time t = CheckoutTime(time);
    EvalContext fresh;
    CompFramePtr layer;
    if (index == 0) {
      // The effect's own layer at that time, from its clip before any effect (an effect that
      // draws earlier frames, or mixes with the untouched layer, reads it); none where the
      // layer has no frame, and the host then answers its input.
      layer = own->GetInputNode().GetOutput(0).GetFrame(t, mContext ? *mContext : fresh);
    } else {
      const auto* value = dynamic_cast<const LayerParameterValue*>(&parameter->GetValueAt(t));
      if (!value) return PF_Err_NONE;
      layer = CheckoutLayer(*graph, *value, t, mContext ? *mContext : fresh);
    }
    if (!layer || layer->Width() <= 0 || layer->Height() <= 0) return PF_Err_NONE;
    const GrPortPtr port = CompFrameToWorldPort(*layer, mDisplayName);
    mCheckedOut.emplace_back();
    CheckedOutLayer& out = mCheckedOut.back();
    out.locks = std::make_unique<WorldLockList>();
    out.world.platform_ref = out.locks.get();
    MakeWorldFromPort(out.world, port, PF_Rect{}, false);
    frame = &out.world;
    return PF_Err_NONE;
  } catch (const EvalInterrupted&) {
    return PF_Interrupt_CANCEL;
  } catch (const std::exception& e) {
    mCheckoutRefusal = e.what();
    return PF_Err_INVALID_CALLBACK;
  }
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
  ReleaseArbitraryHandles();
  // Events carry no input frame: definition 0 is an empty world.
  mHost->BuildParams(nullptr);
  const Point2D<float> origin{0, 0};
  const bool press = event.e_type == PF_Event_DO_CLICK, drag = event.e_type == PF_Event_DRAG;
  if (press) mGestureValues.clear();
  for (PF_ParamIndex i = 1; size_t(i) <= mByIndex.size(); ++i) {
    PF_ParamDef& def = mHost->Param(i);
    FillValue(i, t, def, &origin);
    def.uu.change_flags = 0;
    const auto changed = mGestureValues.find(i);
    if (changed == mGestureValues.end()) continue;
    def.u = changed->second;
    def.uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
  }
  if (press || drag) mHost->SetEventMouse(event.u.do_click.screen_point);
  const PF_Err err = mInstance->Send(PF_Cmd_EVENT, nullptr, &event);
  mCheckedOut.clear();
  if (press || drag)
    for (PF_ParamIndex i = 1; size_t(i) <= mByIndex.size(); ++i) {
      const PF_ParamDef& def = mHost->Param(i);
      // Handles of arbitrary data are the node's to release: only plain values are kept.
      if ((def.uu.change_flags & PF_ChangeFlag_CHANGED_VALUE) &&
          def.param_type != PF_Param_ARBITRARY_DATA && def.param_type != PF_Param_LAYER)
        mGestureValues[i] = def.u;
    }
  if (drag && event.u.do_click.last_time) mGestureValues.clear();
  return err;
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
    case PF_Param_ARBITRARY_DATA: {
      auto data = std::make_unique<AEArbitraryParameterValue>();
      data->SetData(OwnerIDs(), u.arb_d.id, UInt32(reinterpret_cast<uintptr_t>(u.arb_d.refconPV)),
                    const_cast<CompEffectNode*>(this)->FlattenArbitrary(index, u.arb_d.value));
      return data;
    }
    default:
      return nullptr;
  }
}

bool CompEffectNode::WriteBackChangedValues(const Time& t, bool* anyMarked) {
  bool changed = false;
  for (PF_ParamIndex i = 1; size_t(i) <= mByIndex.size(); ++i) {
    PF_ParamDef& def = mHost->Param(i);
    const bool marked = (def.uu.change_flags & PF_ChangeFlag_CHANGED_VALUE) != 0;
    def.uu.change_flags = 0;
    KeyframedParameter* parameter = mByIndex[size_t(i) - 1];
    if (!marked || !parameter) continue;
    if (anyMarked) *anyMarked = true;
    std::unique_ptr<ParameterValue> value = ValueOf(i, def, t);
    if (!value) continue;
    if (parameter->GetValueAt(t).IsEqual(*value)) {
      // The same value: what changed is the plug-in's own state, which keys its frames.
      mInstance->NoteOwnChange();
      continue;
    }
    parameter->SetValue(*value, t);
    changed = true;
  }
  return changed;
}

void CompEffectNode::ShowMessage(const std::string& text) {
  if (mMessages) mMessages->ShowPlugInMessage(mDisplayName, text);
}

void CompEffectNode::ReportEffectError(const std::string& text) {
  mLastReport = text;
  if (mMessages) mMessages->ShowEffectError(text);
}

PF_Err CompEffectNode::Abort() {
  NodeGraph* graph = GetNodeGraph();
  return graph && graph->IsInterrupted() ? PF_Interrupt_CANCEL : PF_Err_NONE;
}

PF_Err CompEffectNode::Progress(int32_t, int32_t) { return Abort(); }

void CompFrameToWorldPixels(const CompFrame& frame, std::vector<uint8_t>& argb) {
  argb.resize(frame.mPixels.size());
  pixel::ReversePixelBytes(frame.mPixels.data(), argb.data(), frame.mPixels.size() / 4);
}

void WorldPixelsToCompFrame(const PF_EffectWorld& world, CompFrame& frame) {
  const auto* base = static_cast<const uint8_t*>(static_cast<const void*>(world.data));
  const SInt32 width = std::min<SInt32>(frame.Width(), world.width);
  if (width <= 0) return;
  frame.ForRowBands([&](SInt32 first, SInt32 last) {
    for (SInt32 y = first; y < last && y < world.height; ++y)
      pixel::ReversePixelBytes(base + size_t(y) * size_t(world.rowbytes), frame.Pixel(0, y),
                               size_t(width));
  });
}

namespace {

// A new frame of `bounds` holding the world's pixels as BGRA, transparent black where the world
// is smaller; each byte written once.
CompFramePtr NewCompFrameOfWorld(const PF_EffectWorld& world, const Rect& bounds) {
  auto frame = std::make_shared<CompFrame>(bounds, CompFrame::Unfilled());
  const auto* base = static_cast<const uint8_t*>(static_cast<const void*>(world.data));
  const SInt32 width = std::clamp<SInt32>(world.width, 0, frame->Width());
  frame->ForRowBands([&](SInt32 first, SInt32 last) {
    for (SInt32 y = first; y < last; ++y) {
      UInt8* out = frame->Pixel(0, y);
      SInt32 done = 0;
      if (y < world.height && width > 0) {
        pixel::ReversePixelBytes(base + size_t(y) * size_t(world.rowbytes), out, size_t(width));
        done = width;
      }
      std::memset(out + size_t(done) * 4, 0, size_t(frame->Width() - done) * 4);
    }
  });
  return frame;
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
  const GrPortPtr inPort = CompFrameToWorldPort(*input, mDisplayName);
  const auto started = std::chrono::steady_clock::now();
  mRenderTime = t;
  mLastReport.clear();
  mCheckoutRefusal.clear();
  mContext = &context;
  if (!mSequenceReady) {
    if (!mInstance->SetupSequence()) return input;
    mSequenceReady = true;
  }

  // The input world keeps its list for the whole frame set-up; checkouts of it append to it.
  WorldLockList inLocks;
  PF_EffectWorld inWorld{};
  inWorld.platform_ref = &inLocks;
  MakeWorldFromPort(inWorld, inPort, PF_Rect{0, 0, int16_t(height), int16_t(width)}, false);
  mHost->SetFrame(width, height);
  ReleaseArbitraryHandles();
  mHost->BuildParams(&inWorld);
  const Point2D<float> origin{float(input->mBounds.left), float(input->mBounds.top)};
  try {
    for (PF_ParamIndex i = 1; size_t(i) <= mByIndex.size(); ++i)
      FillValue(i, t, mHost->Param(i), &origin);
  } catch (const LException& e) {
    // Data the plug-in cannot take back: the frame below shows, and why is said once.
    ReleaseArbitraryHandles();
    mLastReport = e.what();
    if (mMessages && !mRenderErrorShown) mMessages->ShowEffectError(mLastReport);
    mRenderErrorShown = true;
    return input;
  }

  EffectInstance::FrameTimes times;
  times.current = int32_t(t.GetValue());
  times.step = int32_t(t.GetFrameDuration());
  times.scale = int32_t(t.GetTimeScale());
  // The effect's layer lasts from its first frame to the end of its last: effects that draw
  // other frames stop there.
  times.total = 0;
  if (const CompLayer* own = GetLayer()) {
    const Range<Time> span = own->GetSpan();
    if (!span.IsEmpty()) {
      Time start = span.GetStart(), end = span.GetEnd();
      start.ConvertTo(t);
      end.ConvertTo(t);
      times.total = int32_t(std::clamp<SInt64>(
          end.GetValue() - start.GetValue() + t.GetFrameDuration(), 0, INT32_MAX));
    }
  }
  times.shutterAngle = ShutterAngleNow();
  PF_Rect outRect{};
  // Layer frames stay at full size whatever the composition's resolution (the geometry node
  // scales them), so the plug-in sees full resolution.
  const int exponent = 0;
  PF_Err err = mInstance->FrameSetup(PF_Rect{0, 0, int16_t(height), int16_t(width)}, times,
                                     exponent, true, outRect);
  const SInt32 outWidth = outRect.right - outRect.left, outHeight = outRect.bottom - outRect.top;
  CompFramePtr output;
  if (!err && outWidth > 0 && outHeight > 0) {
    // Cleared unless the plug-in writes every pixel: it may leave some as the new world had them.
    GrPortPtr outPort = NewWorldPort(outWidth, outHeight, !mInstance->WritesWholeOutput());
    if (!outPort) {
      mInstance->FrameSetdown();
      mContext = nullptr;
      ReleaseArbitraryHandles();
      ThrowLException(kNilPointerError, "effect {}: no memory for a {} x {} frame", mDisplayName,
                      outWidth, outHeight);
    }
    WorldLockList outLocks;
    PF_EffectWorld outWorld{};
    outWorld.platform_ref = &outLocks;
    MakeOutputWorld(mHost->OutData(), outWorld, outPort, true);
    err = mInstance->Render(inWorld, outWorld);
    if (!err) {
      // An output the plug-in enlarged holds the input at its origin: the frame starts that far
      // up and left of the input, so the layer stays where it was.
      const SInt32 top = input->mBounds.top + outRect.top - mHost->InData().output_origin_y;
      const SInt32 left = input->mBounds.left + outRect.left - mHost->InData().output_origin_x;
      const Rect bounds{SInt16(top), SInt16(left), SInt16(top + outHeight),
                        SInt16(left + outWidth)};
      output = NewCompFrameOfWorld(outWorld, bounds);
    }
  }
  mInstance->FrameSetdown();
  mContext = nullptr;
  mCheckedOut.clear();
  ReleaseArbitraryHandles();
  // A cancelled render is no frame: the evaluation ends as any interrupted one does. One the user
  // stopped after it ran long would only run as long again at the next drawing: the effect is
  // turned off for this layer (its switch, kept in the project) and the user is told.
  if (err == PF_Interrupt_CANCEL) {
    const auto ran = std::chrono::steady_clock::now() - started;
    if (ran >= kLongRender && IsEnabled()) {
      SetEnabled(false);
      if (NodeGraph* graph = GetNodeGraph()) graph->MarkDirty();
      const long seconds = long(std::chrono::duration_cast<std::chrono::seconds>(ran).count());
      mLastReport = "\"" + mInstance->GetName().substr(0, 100) + "\" was stopped after " +
                    std::to_string(seconds) + (seconds == 1 ? " second" : " seconds") +
                    " of rendering and is turned off for this layer; its switch in the timeline "
                    "turns it on again";
      // The Escape that stopped it is not the box's answer.
      DiscardQueuedKeyPresses(0x1B);
      if (mMessages) mMessages->ShowEffectError(mLastReport.substr(0, 255));
    }
    throw EvalInterrupted();
  }
  // A failed render shows the frame below it, as a disabled effect would; the error is reported.
  // A refused layer checkout is said too when the plug-in went on without the layer.
  if (err || !mCheckoutRefusal.empty()) {
    mLastReport = err ? mInstance->ErrorReport(err) : mDisplayName + ":";
    if (!mCheckoutRefusal.empty()) mLastReport += " " + mCheckoutRefusal;
    // A crash was shown where it happened.
    if (mMessages && !mRenderErrorShown && err != kEffectCrashed)
      mMessages->ShowEffectError(mLastReport);
    mRenderErrorShown = true;
  }
  return output ? output : input;
}

int32_t CompEffectNode::ShutterAngleNow() const {
  const CompLayer* layer = GetLayer();
  const NodeGraph* graph = GetNodeGraph();
  if (!mInstance->UsesShutterAngle() || !layer || !graph || !layer->GetGeometryNode().BlursNow())
    return 0;
  const NodeGraph::MotionBlur& blur = graph->GetMotionBlur();
  if (blur.frameDuration <= 0 || blur.duration <= 0) return 0;
  // Whole integers: the same share on every build; a shutter past a frame is a whole frame.
  return int32_t(std::min<SInt64>(65536, blur.duration * 65536 / blur.frameDuration));
}

void CompEffectNode::AppendOwnKey(CacheID& id, const Time& t) {
  CompNode::AppendOwnKey(id, t);
  id.AppendByte(',');
  id.AppendString(mKindName);
  id.AppendLong(UInt32(mInstance->GetChangeCount()));
  if (mInstance->UsesShutterAngle()) {
    // The shutter changes such a plug-in's frame; it keys the frame only while the layer blurs.
    const CompLayer* layer = GetLayer();
    const NodeGraph* graph = GetNodeGraph();
    const bool blurs = layer && graph && layer->GetGeometryNode().BlursNow();
    const NodeGraph::MotionBlur blur = blurs ? graph->GetMotionBlur() : NodeGraph::MotionBlur();
    for (SInt64 v : {blurs ? blur.offset : 0, blurs ? blur.duration : 0,
                     blurs ? blur.frameDuration : 0, SInt64(blurs ? blur.mode : -1)}) {
      id.AppendByte(',');
      id.AppendInt64(v);
    }
    id.AppendByte(',');
    id.AppendDouble(blurs ? blur.quality : 0.0);
    id.AppendBool(layer && layer->GetGeometryNode().HighQualityNow());
  }
  // Neither an arbitrary value's text nor a layer value's says what it holds: the data, and the
  // layer chosen with its frame's key, do.
  NodeGraph* graph = GetNodeGraph();
  for (KeyframedParameter* parameter : mByIndex) {
    if (const auto* data =
            parameter ? dynamic_cast<const AEArbitraryParameterValue*>(&parameter->GetValueAt(t))
                      : nullptr) {
      id.AppendByte(',');
      id.AppendString(std::string(data->GetFlatData().begin(), data->GetFlatData().end()));
      continue;
    }
    const auto* value =
        parameter ? dynamic_cast<const LayerParameterValue*>(&parameter->GetValueAt(t)) : nullptr;
    if (!value || !graph) continue;
    const LayerRef& ref = value->GetLayerRef();
    id.AppendByte(',');
    if (ref.IsNull() || ref.GetCompositionID() != graph->GetGraphID()) continue;
    CompLayer* layer = graph->FindLayerByID(ref.GetLayerID());
    if (!layer) continue;
    id.AppendLong(ref.GetLayerID().stamp);
    id.AppendLong(ref.GetLayerID().serial);
    FilmInputNode& input = layer->GetInputNode();
    id.AppendLong(UInt32(input.GetCacheID(input.GetOutput(0), t)->GetNumber()));
  }
}
