// Parameters of effect plug-ins, built from the plug-in's parameter definitions: the UI
// attributes that match the definition's type, and a new keyframed parameter that owns them
// with the effect node as owner. No value is set: the node's resolve applies the default.
//
// Layer choosers (type 0) and arbitrary data (type 11) need the composition's layers and the
// effect host; until those exist their definitions make nothing, as float sliders (type 10) and
// unknown types do.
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

// The pop-up item names of a "|"-separated text: consecutive separators give empty names, a
// final separator none after it; each name cut to 255 characters.
std::vector<std::string> SplitPopupNames(const char* text);

// Null for a type that has no attributes kind here (nothing is allocated then).
std::unique_ptr<KeyframedParameter> MakeEffectParameter(ParameterOwner* owner,
                                                        const PF_ParamDef& definition);

void RegisterEffectParameterClasses();
