// Parameters of effect plug-ins, built from the plug-in's parameter definitions: the UI
// attributes that match the definition's type, and a new keyframed parameter that owns them
// with the effect node as owner. No value is set: the node's resolve applies the default.
//
// Float sliders (type 10) and unknown types make nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "anim/KeyframedParameter.h"
#include "anim/ParameterUIAttributes.h"
#include "platform/pfsdk/PFInterface.h"

// A control the plug-in draws itself (type 8) or a parameter without data (type 9).
//
// Stream form ('csUI', version 3): name, UI flags (32-bit), UI width and height (16-bit each),
// the no-data flag (byte). Version 1 holds the name alone (flags 0, size 200 x 200), version 2
// no flag. The custom word stays in memory only.
class CustomUIAttributes : public ParameterUIAttributes {
 public:
  enum : OSType { kStreamTag = 'csUI' };
  enum : UInt32 { kVersion = 3 };

  explicit CustomUIAttributes(const PF_ParamDef& definition);
  CustomUIAttributes(LStream& stream, StreamReader& reader);

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  SInt32 GetControlKind() const override { return kCustomControl; }
  // A LongParameterValue of 0.
  std::unique_ptr<ParameterValue> MakeDefaultValue() const override;
  void UpdateFromDefinition(const PF_ParamDef& definition);

  UInt32 GetUIFlags() const { return mUIFlags; }
  SInt16 GetUIWidth() const { return mUIWidth; }
  SInt16 GetUIHeight() const { return mUIHeight; }
  UInt32 GetCustomWord() const { return mCustomWord; }
  bool HasNoData() const { return mNoData; }

 private:
  UInt32 mUIFlags = 0;
  SInt16 mUIWidth = 0, mUIHeight = 0;
  UInt32 mCustomWord = 0;
  bool mNoData = false;
};

// A parameter whose value is data only its plug-in understands (type 11): the plug-in's id and
// reference value for the data, and the size of the control the plug-in draws for it. Its values
// are AEArbitraryParameterValues; the default holds no data, which stands for the plug-in's own
// default. It takes no keyframes.
//
// Stream form ('aaUI', version 3): the ids of the effect's composition, layer and node (two
// 32-bit words each), the id (2 raw bytes) and the reference value (4 raw bytes) in little-endian
// order, UI flags (32-bit), UI width and height (16-bit each), name. Version 1 has no UI fields
// (flags 130, size 262 x 80), version 2 no name. A reference value wider than 32 bits is kept in
// memory only; files hold its low 32 bits.
class AEArbitraryUIAttributes : public ParameterUIAttributes {
 public:
  enum : OSType { kStreamTag = 'aaUI' };
  enum : UInt32 { kVersion = 3 };

  explicit AEArbitraryUIAttributes(const PF_ParamDef& definition);
  AEArbitraryUIAttributes(LStream& stream, StreamReader& reader);

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  SInt32 GetControlKind() const override { return kArbitraryDataControl; }
  std::unique_ptr<ParameterValue> MakeDefaultValue() const override;

  // The effect whose plug-in owns the data, as its values name it.
  void SetOwnerIDs(const AEArbitraryParameterValue::Owner& owner) { mOwner = owner; }
  const AEArbitraryParameterValue::Owner& GetOwnerIDs() const { return mOwner; }
  SInt16 GetID() const { return mID; }
  UInt32 GetRefcon() const { return mRefcon; }
  UInt32 GetUIFlags() const { return mUIFlags; }
  SInt16 GetUIWidth() const { return mUIWidth; }
  SInt16 GetUIHeight() const { return mUIHeight; }

 private:
  AEArbitraryParameterValue::Owner mOwner;
  SInt16 mID = 0;
  UInt32 mRefcon = 0;
  UInt32 mUIFlags = 0;
  SInt16 mUIWidth = 0, mUIHeight = 0;
};

// The pop-up item names of a "|"-separated text: consecutive separators give empty names, a
// final separator none after it; each name cut to 255 characters.
std::vector<std::string> SplitPopupNames(const char* text);

// Null for a type that has no attributes kind here (nothing is allocated then).
std::unique_ptr<KeyframedParameter> MakeEffectParameter(ParameterOwner* owner,
                                                        const PF_ParamDef& definition);

void RegisterEffectParameterClasses();
