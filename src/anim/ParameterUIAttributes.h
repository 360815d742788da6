// How a parameter is shown and edited: its name, the control, limits, display units, default
// value and the keyframe kinds it accepts. One object is shared by reference count between a
// parameter and its copies (undo snapshots, copied effects); the count is a plain integer, as
// everything here runs on the UI thread.
//
// Stream form: version (32-bit), then the name (counted string) and the class's record. Floats
// are stored as 16.16 (x 65536 truncated toward zero) and read back x 1/65536.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "anim/ParameterValue.h"
#include "base/streams/StreamableObject.h"
#include "platform/toolbox/MacTypes.h"

class Keyframe;
class Parameter;

enum ParameterControlKind : SInt32 {
  kFixedSliderControl = 0,
  kIntegerSliderControl = 1,
  kAngleControl = 2,
  kPopupControl = 3,
  kCheckboxControl = 4,
  kPointControl = 5,
  kColorControl = 6,
  kCustomControl = 7,
  kLayerControl = 8,
  kLockedPairControl = 9,
  kArbitraryDataControl = 10,
};

// AllowsKeyframeKind is also asked this code: may the parameter be dropped on the curve view.
enum : SInt32 { kCurveDropKind = 3 };

class ParameterUIAttributes : public StreamableObject {
 public:
  enum : OSType { kStreamTag = 'prUI' };

  ~ParameterUIAttributes() override;

  void AddRef() { ++mRefCount; }
  // Destroys the object when the last reference goes.
  void Release();
  SInt32 GetRefCount() const { return mRefCount; }

  const std::string& GetName() const { return mName; }
  // Cut to 255 characters, the most a counted string holds.
  void SetName(const std::string& name);

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  virtual SInt32 GetControlKind() const = 0;
  // The default at the composition's current time ('nilP' without owner node or composition).
  void SetParameterToDefault(Parameter& parameter) const;
  virtual std::unique_ptr<ParameterValue> MakeDefaultValue() const = 0;
  virtual bool HasLimits() const { return false; }
  // Without limits the extreme positive doubles: the smallest normalised and the largest.
  virtual double GetMinimum(SInt32 dimension) const;
  virtual double GetMaximum(SInt32 dimension) const;
  virtual double ToDisplayUnits(SInt32 dimension, double stored, const Parameter* p) const;
  virtual double FromDisplayUnits(SInt32 dimension, double shown, const Parameter* p) const;
  virtual double GetDisplayValue(SInt32 dimension, const ParameterValue& value,
                                 const Parameter* p) const;
  virtual void SetDisplayValue(SInt32 dimension, ParameterValue& value, double shown,
                               const Parameter* p) const;
  virtual void SetKeyframeInTangent(SInt32 dimension, Keyframe& key, double shown,
                                    const Parameter* p) const;
  virtual void SetKeyframeOutTangent(SInt32 dimension, Keyframe& key, double shown,
                                     const Parameter* p) const;
  virtual bool AllowsKeyframeKind(SInt32 kind) const;
  virtual void SetPrecision(SInt32) {}

 protected:
  explicit ParameterUIAttributes(const std::string& name = std::string());
  ParameterUIAttributes(const ParameterUIAttributes&) = delete;
  ParameterUIAttributes& operator=(const ParameterUIAttributes&) = delete;

 private:
  std::string mName;
  SInt32 mRefCount = 1;
};

// A counted reference to shared attributes.
class UIAttributesRef {
 public:
  UIAttributesRef() = default;
  // Takes over the reference the caller holds (the one a constructor gives).
  explicit UIAttributesRef(ParameterUIAttributes* adopted) : mAttributes(adopted) {}
  UIAttributesRef(const UIAttributesRef& other) : mAttributes(other.mAttributes) {
    if (mAttributes) mAttributes->AddRef();
  }
  UIAttributesRef& operator=(const UIAttributesRef& other) {
    if (other.mAttributes) other.mAttributes->AddRef();
    Reset();
    mAttributes = other.mAttributes;
    return *this;
  }
  ~UIAttributesRef() { Reset(); }

  void Reset() {
    if (mAttributes) mAttributes->Release();
    mAttributes = nullptr;
  }
  ParameterUIAttributes* Get() const { return mAttributes; }
  ParameterUIAttributes* operator->() const { return mAttributes; }
  explicit operator bool() const { return mAttributes != nullptr; }

 private:
  ParameterUIAttributes* mAttributes = nullptr;
};

class FixedSliderUIAttributes : public ParameterUIAttributes {
 public:
  enum : OSType { kStreamTag = 'fsUI' };
  enum : UInt32 { kPercentDisplay = 1 };

  // Valid and slider range the same; precision 1, no display flags.
  FixedSliderUIAttributes(const std::string& name, float minimum, float maximum, float def);
  // From 16.16 numbers, as plug-ins declare them; precision 1, no display flags.
  FixedSliderUIAttributes(const std::string& name, Fixed validMinimum, Fixed validMaximum,
                          Fixed sliderMinimum, Fixed sliderMaximum, Fixed def);
  FixedSliderUIAttributes(LStream& stream, StreamReader& reader);

  OSType GetStreamTag() const override { return kStreamTag; }
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  SInt32 GetControlKind() const override { return kFixedSliderControl; }
  std::unique_ptr<ParameterValue> MakeDefaultValue() const override;
  bool HasLimits() const override { return true; }
  double GetMinimum(SInt32 dimension) const override;
  double GetMaximum(SInt32 dimension) const override;
  // x 100 when shown as a percentage; back by x 0.01.
  double ToDisplayUnits(SInt32 dimension, double stored, const Parameter* p) const override;
  double FromDisplayUnits(SInt32 dimension, double shown, const Parameter* p) const override;
  double GetDisplayValue(SInt32 dimension, const ParameterValue& value,
                         const Parameter* p) const override;
  void SetDisplayValue(SInt32 dimension, ParameterValue& value, double shown,
                       const Parameter* p) const override;
  void SetKeyframeInTangent(SInt32 dimension, Keyframe& key, double shown,
                            const Parameter* p) const override;
  void SetKeyframeOutTangent(SInt32 dimension, Keyframe& key, double shown,
                             const Parameter* p) const override;
  bool AllowsKeyframeKind(SInt32) const override { return true; }
  void SetPrecision(SInt32 precision) override { mPrecision = precision; }

  SInt32 GetPrecision() const { return mPrecision; }
  UInt32 GetDisplayFlags() const { return mDisplayFlags; }
  void SetDisplayFlags(UInt32 flags) { mDisplayFlags = flags; }
  const FixedParameterValue& GetSliderMinimum() const { return mSliderMinimum; }
  const FixedParameterValue& GetSliderMaximum() const { return mSliderMaximum; }

 private:
  FixedParameterValue mValidMinimum, mValidMaximum, mSliderMinimum, mSliderMaximum, mDefault;
  SInt32 mPrecision = 0;
  UInt32 mDisplayFlags = 0;
};

class IntegerSliderUIAttributes : public ParameterUIAttributes {
 public:
  enum : OSType { kStreamTag = 'isUI' };

  IntegerSliderUIAttributes(const std::string& name, SInt32 minimum, SInt32 maximum, SInt32 def);
  IntegerSliderUIAttributes(LStream& stream, StreamReader& reader);

  OSType GetStreamTag() const override { return kStreamTag; }
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  SInt32 GetControlKind() const override { return kIntegerSliderControl; }
  std::unique_ptr<ParameterValue> MakeDefaultValue() const override;
  bool HasLimits() const override { return true; }
  double GetMinimum(SInt32) const override { return mValidMinimum; }
  double GetMaximum(SInt32) const override { return mValidMaximum; }
  bool AllowsKeyframeKind(SInt32) const override { return true; }
  void SetSliderRange(SInt32 minimum, SInt32 maximum) {
    mSliderMinimum = minimum;
    mSliderMaximum = maximum;
  }
  SInt32 GetSliderMinimum() const { return mSliderMinimum; }
  SInt32 GetSliderMaximum() const { return mSliderMaximum; }

 private:
  SInt32 mValidMinimum = 0, mValidMaximum = 0, mSliderMinimum = 0, mSliderMaximum = 0, mDefault = 0;
};

// Degrees, as a 16.16 number.
class AngleControlUIAttributes : public ParameterUIAttributes {
 public:
  enum : OSType { kStreamTag = 'asUI' };

  AngleControlUIAttributes(const std::string& name, float defaultDegrees);
  AngleControlUIAttributes(LStream& stream, StreamReader& reader);

  OSType GetStreamTag() const override { return kStreamTag; }
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  SInt32 GetControlKind() const override { return kAngleControl; }
  std::unique_ptr<ParameterValue> MakeDefaultValue() const override;
  bool AllowsKeyframeKind(SInt32) const override { return true; }
  // 16.16 degrees, as plug-ins declare it.
  void SetDefaultFixed(Fixed degrees) { mDefault = degrees; }

 private:
  Fixed mDefault = 0;
};

// Items counted from 1. The item count and the list of names are kept as given.
class PopupUIAttributes : public ParameterUIAttributes {
 public:
  enum : OSType { kStreamTag = 'puUI' };
  enum : UInt32 { kVersion = 2 };

  PopupUIAttributes(const std::string& name, SInt16 defaultItem,
                    const std::vector<std::string>& items);
  // The count as declared, whether or not it matches the names.
  PopupUIAttributes(const std::string& name, SInt16 defaultItem, SInt16 itemCount,
                    const std::vector<std::string>& items);
  PopupUIAttributes(LStream& stream, StreamReader& reader);

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // Version 1 holds one more counted string after the item count, read and dropped.
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  SInt32 GetControlKind() const override { return kPopupControl; }
  std::unique_ptr<ParameterValue> MakeDefaultValue() const override;
  bool HasLimits() const override { return true; }
  double GetMinimum(SInt32) const override { return 1.0; }
  double GetMaximum(SInt32) const override { return mItemCount; }
  bool AllowsKeyframeKind(SInt32 kind) const override;

  const std::vector<std::string>& GetItems() const { return mItems; }
  SInt16 GetDefaultItem() const { return mDefaultItem; }

 private:
  SInt16 mDefaultItem = 0;
  SInt16 mItemCount = 0;
  std::vector<std::string> mItems;
};

class CheckboxUIAttributes : public ParameterUIAttributes {
 public:
  enum : OSType { kStreamTag = 'cbUI' };

  CheckboxUIAttributes(const std::string& name, bool def, const std::string& label);
  CheckboxUIAttributes(LStream& stream, StreamReader& reader);

  OSType GetStreamTag() const override { return kStreamTag; }
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  SInt32 GetControlKind() const override { return kCheckboxControl; }
  std::unique_ptr<ParameterValue> MakeDefaultValue() const override;
  bool HasLimits() const override { return true; }
  double GetMinimum(SInt32) const override { return 0.0; }
  double GetMaximum(SInt32) const override { return 1.0; }
  bool AllowsKeyframeKind(SInt32 kind) const override;

  const std::string& GetLabel() const { return mLabel; }
  // The box shows its label alone, without the name before it.
  bool IsLabelOnly() const { return mShortName; }

 private:
  bool mDefault = false;
  bool mShortName = false;
  std::string mLabel;
};

// Stored in percent of a frame, shown in pixels of it (anim/PointConversions.h).
class PointUIAttributes : public ParameterUIAttributes {
 public:
  enum : OSType { kStreamTag = 'ptUI' };

  // The owner-frame flag is set.
  PointUIAttributes(const std::string& name, float defaultX, float defaultY, bool restrict);
  PointUIAttributes(LStream& stream, StreamReader& reader);

  OSType GetStreamTag() const override { return kStreamTag; }
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  SInt32 GetControlKind() const override { return kPointControl; }
  std::unique_ptr<ParameterValue> MakeDefaultValue() const override;
  bool HasLimits() const override { return true; }
  double GetMinimum(SInt32) const override { return -1000.0; }
  double GetMaximum(SInt32) const override { return 1000.0; }
  double ToDisplayUnits(SInt32 dimension, double stored, const Parameter* p) const override;
  double FromDisplayUnits(SInt32 dimension, double shown, const Parameter* p) const override;
  double GetDisplayValue(SInt32 dimension, const ParameterValue& value,
                         const Parameter* p) const override;
  void SetDisplayValue(SInt32 dimension, ParameterValue& value, double shown,
                       const Parameter* p) const override;
  void SetKeyframeInTangent(SInt32 dimension, Keyframe& key, double shown,
                            const Parameter* p) const override;
  void SetKeyframeOutTangent(SInt32 dimension, Keyframe& key, double shown,
                             const Parameter* p) const override;
  bool AllowsKeyframeKind(SInt32) const override { return true; }

  bool UsesOwnerFrame() const { return mOwnerFrame; }
  void SetUsesOwnerFrame(bool ownerFrame) { mOwnerFrame = ownerFrame; }

 private:
  float mDefaultX = 0, mDefaultY = 0;
  bool mRestrict = false;
  bool mOwnerFrame = false;
};

class ColorUIAttributes : public ParameterUIAttributes {
 public:
  enum : OSType { kStreamTag = 'clUI' };

  ColorUIAttributes(const std::string& name, const RGBColor& def);
  ColorUIAttributes(LStream& stream, StreamReader& reader);

  OSType GetStreamTag() const override { return kStreamTag; }
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  SInt32 GetControlKind() const override { return kColorControl; }
  std::unique_ptr<ParameterValue> MakeDefaultValue() const override;
  bool HasLimits() const override { return true; }
  double GetMinimum(SInt32) const override { return 0.0; }
  double GetMaximum(SInt32) const override { return 1.0; }
  bool AllowsKeyframeKind(SInt32) const override { return true; }

 private:
  RGBColor mDefault{0, 0, 0};
};

// A layer chooser: its value is a layer of the composition (a LayerParameterValue), held and
// never blended. The default layer code is the plug-in's and only kept; the default value is
// no layer. Its maximum, one more than its composition's layer count, is 1 until a composition
// is known to it.
class LayerUIAttributes : public ParameterUIAttributes {
 public:
  enum : OSType { kStreamTag = 'lyUI' };

  LayerUIAttributes(const std::string& name, SInt32 defaultLayerCode);
  LayerUIAttributes(LStream& stream, StreamReader& reader);

  OSType GetStreamTag() const override { return kStreamTag; }
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  SInt32 GetControlKind() const override { return kLayerControl; }
  std::unique_ptr<ParameterValue> MakeDefaultValue() const override;
  bool HasLimits() const override { return true; }
  double GetMinimum(SInt32) const override { return 1.0; }
  double GetMaximum(SInt32) const override { return 1.0; }
  bool AllowsKeyframeKind(SInt32 kind) const override;
  SInt32 GetDefaultLayerCode() const { return mDefaultLayerCode; }

 private:
  SInt32 mDefaultLayerCode = 0;
};

// Two fixed values (a scale) that keep their ratio while locked.
class FixedSliderLockedPairUIAttributes : public ParameterUIAttributes {
 public:
  enum : OSType { kStreamTag = 'fpUI' };
  enum : UInt32 { kVersion = 3 };

  // Percent off, precision 1, no display flags.
  FixedSliderLockedPairUIAttributes(const std::string& name, float minimum, float maximum,
                                    float def, bool locked);
  FixedSliderLockedPairUIAttributes(LStream& stream, StreamReader& reader);

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // Version 1 ends after the display flags (locked and percent read as true), version 2 after
  // the locked byte (percent true).
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  SInt32 GetControlKind() const override { return kLockedPairControl; }
  std::unique_ptr<ParameterValue> MakeDefaultValue() const override;
  bool HasLimits() const override { return true; }
  double GetMinimum(SInt32 dimension) const override;
  double GetMaximum(SInt32 dimension) const override;
  double ToDisplayUnits(SInt32 dimension, double stored, const Parameter* p) const override;
  double FromDisplayUnits(SInt32 dimension, double shown, const Parameter* p) const override;
  double GetDisplayValue(SInt32 dimension, const ParameterValue& value,
                         const Parameter* p) const override;
  // While locked the other coordinate keeps the ratio y / x the value had before.
  void SetDisplayValue(SInt32 dimension, ParameterValue& value, double shown,
                       const Parameter* p) const override;
  void SetKeyframeInTangent(SInt32 dimension, Keyframe& key, double shown,
                            const Parameter* p) const override;
  void SetKeyframeOutTangent(SInt32 dimension, Keyframe& key, double shown,
                             const Parameter* p) const override;
  bool AllowsKeyframeKind(SInt32) const override { return true; }
  void SetPrecision(SInt32 precision) override { mPrecision = precision; }

  bool IsLocked() const { return mLocked; }
  void SetLocked(bool locked) { mLocked = locked; }
  bool IsPercent() const { return mPercent; }
  void SetPercent(bool percent) { mPercent = percent; }
  void SetValidRange(float minimum, float maximum);
  // Dimension 0 x, any other y.
  float GetSliderMinimum(SInt32 dimension) const { return mSliderMin[dimension == 0 ? 0 : 1]; }
  float GetSliderMaximum(SInt32 dimension) const { return mSliderMax[dimension == 0 ? 0 : 1]; }

 private:
  template <class SetTangent>
  void SetPairTangent(SInt32 dimension, Keyframe& key, double shown, const Parameter* p,
                      SetTangent set) const;

  float mValidMin[2] = {0, 0}, mValidMax[2] = {0, 0}, mSliderMin[2] = {0, 0},
        mSliderMax[2] = {0, 0}, mDefault[2] = {0, 0};
  SInt32 mPrecision = 0;
  UInt32 mDisplayFlags = 0;
  bool mLocked = false;
  bool mPercent = false;
};

void RegisterUIAttributesClasses();
