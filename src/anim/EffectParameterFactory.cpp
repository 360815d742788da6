#include "anim/EffectParameterFactory.h"

#include <cstdint>
#include <cstring>

#include "anim/RawLittle.h"
#include "base/streams/StreamClassRegistry.h"
#include "platform/classlib/LStream.h"

namespace {

// The definition's name: at most its 32 bytes, up to the first zero.
std::string NameOf(const PF_ParamDef& definition) {
  const char* end =
      static_cast<const char*>(std::memchr(definition.name, 0, sizeof definition.name));
  return std::string(definition.name, end ? end : definition.name + sizeof definition.name);
}

std::string TextOf(const char* text) { return text == nullptr ? std::string() : std::string(text); }

// The fifth 32-bit word of the definition's type block, in the machine's order.
UInt32 CustomWordOf(const PF_ParamDef& definition) {
  UInt32 word = 0;
  std::memcpy(&word, reinterpret_cast<const char*>(&definition.u) + 16, sizeof word);
  return word;
}

void WriteCounted(LStream& stream, const std::string& text) {
  Str255 counted;
  size_t n = text.size() > 255 ? 255 : text.size();
  counted[0] = UInt8(n);
  std::memcpy(counted + 1, text.data(), n);
  stream.WritePString(counted);
}

std::string ReadCounted(LStream& stream) {
  Str255 counted;
  stream.ReadPString(counted);
  return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

}  // namespace

CustomUIAttributes::CustomUIAttributes(const PF_ParamDef& definition)
    : ParameterUIAttributes(NameOf(definition)) {
  UpdateFromDefinition(definition);
}

CustomUIAttributes::CustomUIAttributes(LStream& stream, StreamReader& reader) {
  Read(stream, reader);
}

void CustomUIAttributes::UpdateFromDefinition(const PF_ParamDef& definition) {
  mUIFlags = UInt32(definition.ui_flags);
  mUIWidth = definition.ui_width;
  mUIHeight = definition.ui_height;
  mCustomWord = CustomWordOf(definition);
  mNoData = definition.param_type == PF_Param_NO_DATA;
}

void CustomUIAttributes::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kVersion);
  WriteData(stream, writer);
}

void CustomUIAttributes::WriteData(LStream& stream, StreamWriter&) const {
  WriteCounted(stream, GetName());
  stream.WriteUInt32(mUIFlags);
  stream.WriteInt16(mUIWidth);
  stream.WriteInt16(mUIHeight);
  stream.WriteBoolean(mNoData);
}

void CustomUIAttributes::ReadData(LStream& stream, UInt32 version, StreamReader&) {
  SetName(ReadCounted(stream));
  mUIFlags = 0;
  mUIWidth = mUIHeight = 200;
  mNoData = false;
  mCustomWord = 0;
  if (version >= 2) {
    mUIFlags = stream.ReadUInt32();
    mUIWidth = stream.ReadInt16();
    mUIHeight = stream.ReadInt16();
  }
  if (version >= 3) mNoData = stream.ReadBoolean();
}

std::unique_ptr<ParameterValue> CustomUIAttributes::MakeDefaultValue() const {
  return std::make_unique<LongParameterValue>(0);
}

AEArbitraryUIAttributes::AEArbitraryUIAttributes(const PF_ParamDef& definition)
    : ParameterUIAttributes(NameOf(definition)),
      mID(definition.u.arb_d.id),
      mRefcon(UInt32(reinterpret_cast<uintptr_t>(definition.u.arb_d.refconPV))),
      mUIFlags(UInt32(definition.ui_flags)),
      mUIWidth(definition.ui_width),
      mUIHeight(definition.ui_height) {}

AEArbitraryUIAttributes::AEArbitraryUIAttributes(LStream& stream, StreamReader& reader) {
  Read(stream, reader);
}

void AEArbitraryUIAttributes::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kVersion);
  WriteData(stream, writer);
}

void AEArbitraryUIAttributes::WriteData(LStream& stream, StreamWriter&) const {
  mOwner.composition.Write(&stream);
  mOwner.layer.Write(&stream);
  mOwner.node.Write(&stream);
  WriteRawLittle(stream, UInt16(mID), 2);
  WriteRawLittle(stream, mRefcon, 4);
  stream.WriteUInt32(mUIFlags);
  stream.WriteInt16(mUIWidth);
  stream.WriteInt16(mUIHeight);
  WriteCounted(stream, GetName());
}

void AEArbitraryUIAttributes::ReadData(LStream& stream, UInt32 version, StreamReader&) {
  mOwner.composition.Read(&stream);
  mOwner.layer.Read(&stream);
  mOwner.node.Read(&stream);
  mID = SInt16(UInt16(ReadRawLittle(stream, 2)));
  mRefcon = ReadRawLittle(stream, 4);
  mUIFlags = 130;
  mUIWidth = 262;
  mUIHeight = 80;
  if (version >= 2) {
    mUIFlags = stream.ReadUInt32();
    mUIWidth = stream.ReadInt16();
    mUIHeight = stream.ReadInt16();
  }
  SetName(version >= 3 ? ReadCounted(stream) : std::string());
}

std::unique_ptr<ParameterValue> AEArbitraryUIAttributes::MakeDefaultValue() const {
  auto value = std::make_unique<AEArbitraryParameterValue>();
  value->SetData(mOwner, mID, mRefcon, {});
  return value;
}

std::vector<std::string> SplitPopupNames(const char* text) {
  std::vector<std::string> names;
  if (text == nullptr || *text == 0) return names;
  std::string current;
  const char* p = text;
  for (; *p != 0; ++p) {
    if (*p == '|') {
      names.push_back(current.substr(0, 255));
      current.clear();
    } else {
      current += *p;
    }
  }
  if (p[-1] != '|') names.push_back(current.substr(0, 255));
  return names;
}

std::unique_ptr<KeyframedParameter> MakeEffectParameter(ParameterOwner* owner,
                                                        const PF_ParamDef& definition) {
  const std::string name = NameOf(definition);
  const PF_ParamDefUnion& u = definition.u;
  ParameterUIAttributes* attributes = nullptr;
  switch (definition.param_type) {
    case PF_Param_SLIDER: {
      auto* slider =
          new IntegerSliderUIAttributes(name, u.sd.valid_min, u.sd.valid_max, u.sd.dephault);
      slider->SetSliderRange(u.sd.slider_min, u.sd.slider_max);
      attributes = slider;
      break;
    }
    case PF_Param_FIX_SLIDER: {
      auto* slider = new FixedSliderUIAttributes(name, u.fd.valid_min, u.fd.valid_max,
                                                 u.fd.slider_min, u.fd.slider_max, u.fd.dephault);
      slider->SetPrecision(u.fd.precision);
      slider->SetDisplayFlags(UInt32(SInt32(u.fd.display_flags)));
      attributes = slider;
      break;
    }
    case PF_Param_ANGLE: {
      auto* angle = new AngleControlUIAttributes(name, 0.0f);
      angle->SetDefaultFixed(u.ad.dephault);
      attributes = angle;
      break;
    }
    case PF_Param_CHECKBOX:
      attributes = new CheckboxUIAttributes(name, u.bd.dephault != 0, TextOf(u.bd.nameptr));
      break;
    case PF_Param_COLOR:
      attributes = new ColorUIAttributes(
          name, RGBColor{UInt16(u.cd.dephault.red * 256), UInt16(u.cd.dephault.green * 256),
                         UInt16(u.cd.dephault.blue * 256)});
      break;
    case PF_Param_POINT:
      attributes =
          new PointUIAttributes(name, float(u.td.x_dephault / 65536.0),
                                float(u.td.y_dephault / 65536.0), u.td.restrict_bounds != 0);
      break;
    case PF_Param_POPUP:
      attributes = new PopupUIAttributes(name, u.pd.dephault, u.pd.num_choices,
                                         SplitPopupNames(u.pd.namesptr));
      break;
    case PF_Param_LAYER:
      attributes = new LayerUIAttributes(name, u.ld.dephault);
      break;
    case 8:
    case PF_Param_NO_DATA:
      attributes = new CustomUIAttributes(definition);
      break;
    case PF_Param_ARBITRARY_DATA:
      attributes = new AEArbitraryUIAttributes(definition);
      break;
    default:
      return nullptr;
  }
  auto parameter = std::make_unique<KeyframedParameter>();
  parameter->SetOwner(owner);
  parameter->SetUIAttributes(attributes);
  return parameter;
}

void RegisterEffectParameterClasses() {
  RegisterStreamClass(CustomUIAttributes::kStreamTag, CreateStreamable<CustomUIAttributes>);
  RegisterStreamClass(AEArbitraryUIAttributes::kStreamTag,
                      CreateStreamable<AEArbitraryUIAttributes>);
}
