/*
 * Describes how parameters are presented: name, range, default value, display units and permitted
 * keyframe kinds, with one subclass for each kind of control. SetParameterToDefault lets the
 * subclass make its default value and stores it through the parameter. Numbers coming from the
 * display pass through FromDisplayUnits before they reach a value or a tangent, and ToDisplayUnits
 * is its inverse. In the stream each subclass puts its own settings after the base's name, and
 * ReadData has to take them in exactly the order WriteData put them. RegisterUIAttributesClasses
 * ties the stream tags to the classes, so that attributes can be created from a stream.
 */
#include "anim/ParameterUIAttributes.h"

#include <cstring>
#include <limits>

#include "anim/Keyframe.h"
#include "anim/Parameter.h"
#include "anim/PointConversions.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

namespace {

// Writes a length byte and then that many bytes. The byte cannot count past 255, so a text of 300
// bytes is cut to its first 255.
void WriteCounted(LStream& stream, const std::string& text) {
  Str255 counted;
  size_t n = text.size() > 255 ? 255 : text.size();
  counted[0] = UInt8(n);
  std::memcpy(counted + 1, text.data(), n);
  stream.WritePString(counted);
}

// The length comes from the first byte, not from a terminator, so a zero byte inside the text is
// kept.
std::string ReadCounted(LStream& stream) {
  Str255 counted;
  stream.ReadPString(counted);
  return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// Floats are streamed as 16.16 fixed-point numbers: 0.5 is written as 32768. Anything finer than
// 1/65536 does not survive saving.
void WriteFloatFixed(LStream& stream, float f) { stream.WriteInt32(DoubleToFixed(f)); }

// The factor is exactly 1/65536, the inverse of the writer's scaling: 32768 comes back as 0.5.
float ReadFloatFixed(LStream& stream) { return float(stream.ReadInt32() * 1.52587890625e-05); }

// The kinds open to pop-ups, check boxes and layer choosers, whose values are choices with nothing
// in between to pass through.
bool HoldOrDrop(SInt32 kind) { return kind == kHoldKeyframe || kind == kCurveDropKind; }

}  // namespace

// Base

ParameterUIAttributes::ParameterUIAttributes(const std::string& name) { SetName(name); }

ParameterUIAttributes::~ParameterUIAttributes() = default;

// The last release deletes the object, so it has to come from `new`, and a caller must not touch
// it after giving up its reference.
void ParameterUIAttributes::Release() {
  if (--mRefCount <= 0) delete this;
}

// Cut to what WriteCounted can store, so the name in memory and the name read back are the same.
void ParameterUIAttributes::SetName(const std::string& name) { mName = name.substr(0, 255); }

void ParameterUIAttributes::Write(LStream& stream, StreamWriter& writer) const {
  // The format version of the classes that keep this Write. A class whose layout has moved on
  // overrides Write to put its own number, as the pop-up and the locked pair do.
  stream.WriteUInt32(1);
  WriteData(stream, writer);
}

void ParameterUIAttributes::WriteData(LStream& stream, StreamWriter&) const {
  WriteCounted(stream, mName);
}

void ParameterUIAttributes::ReadData(LStream& stream, UInt32, StreamReader&) {
  mName = ReadCounted(stream);
}

// Needs a parameter with an owner in a composition, since GetCompGraph throws otherwise. The
// parameter stores a copy, so the value made here may go at the end of the call.
void ParameterUIAttributes::SetParameterToDefault(Parameter& parameter) const {
  Time now = parameter.GetCompGraph().GetCurrentTime();
  std::unique_ptr<ParameterValue> value = MakeDefaultValue();
  parameter.SetValue(*value, now);
}

double ParameterUIAttributes::GetMinimum(SInt32) const {
  return std::numeric_limits<double>::min();
}

double ParameterUIAttributes::GetMaximum(SInt32) const {
  return std::numeric_limits<double>::max();
}

// Stored and shown numbers are the same unless a subclass says otherwise. One that overrides this
// has to override FromDisplayUnits as its inverse, or showing a number and entering it again
// unchanged would alter the value.
double ParameterUIAttributes::ToDisplayUnits(SInt32, double stored, const Parameter*) const {
  return stored;
}

double ParameterUIAttributes::FromDisplayUnits(SInt32, double shown, const Parameter*) const {
  return shown;
}

// Goes through the virtual conversion, so a subclass that overrides ToDisplayUnits changes the
// result here as well.
double ParameterUIAttributes::GetDisplayValue(SInt32 dimension, const ParameterValue& value,
                                              const Parameter* p) const {
  return ToDisplayUnits(dimension, value.GetDimension(dimension), p);
}

// Changes the one dimension given. The range is not consulted, so a caller that wants GetMinimum
// and GetMaximum respected has to limit `shown` first.
void ParameterUIAttributes::SetDisplayValue(SInt32 dimension, ParameterValue& value, double shown,
                                            const Parameter* p) const {
  value.SetDimension(dimension, FromDisplayUnits(dimension, shown, p));
}

// Tangents use the same conversion as values and are kept in stored units: on a percentage slider
// a tangent shown as 50 is set as 0.5.
void ParameterUIAttributes::SetKeyframeInTangent(SInt32 dimension, Keyframe& key, double shown,
                                                 const Parameter* p) const {
  key.SetInTangent(dimension, FromDisplayUnits(dimension, shown, p));
}

void ParameterUIAttributes::SetKeyframeOutTangent(SInt32 dimension, Keyframe& key, double shown,
                                                  const Parameter* p) const {
  key.SetOutTangent(dimension, FromDisplayUnits(dimension, shown, p));
}

// The base admits no kind; the classes whose values are choices override this with HoldOrDrop.
bool ParameterUIAttributes::AllowsKeyframeKind(SInt32) const { return false; }

// Fixed slider

FixedSliderUIAttributes::FixedSliderUIAttributes(const std::string& name, float minimum,
                                                 float maximum, float def)
    : ParameterUIAttributes(name),
      mValidMinimum(DoubleToFixed(minimum)),
      mValidMaximum(DoubleToFixed(maximum)),
      mSliderMinimum(DoubleToFixed(minimum)),
      mSliderMaximum(DoubleToFixed(maximum)),
      mDefault(DoubleToFixed(def)),
      mPrecision(1) {}

// Takes 16.16 numbers as they are, so 1.0 has to be passed as 65536. Unlike the float constructor,
// which uses one range for both purposes, it lets the slider's range differ from the valid one.
FixedSliderUIAttributes::FixedSliderUIAttributes(const std::string& name, Fixed validMinimum,
                                                 Fixed validMaximum, Fixed sliderMinimum,
                                                 Fixed sliderMaximum, Fixed def)
    : ParameterUIAttributes(name),
      mValidMinimum(validMinimum),
      mValidMaximum(validMaximum),
      mSliderMinimum(sliderMinimum),
      mSliderMaximum(sliderMaximum),
      mDefault(def),
      mPrecision(1) {}

// At this point the object is already of this class, so virtual calls made by Read reach the
// ReadData below. The same holds for the other stream constructors here.
FixedSliderUIAttributes::FixedSliderUIAttributes(LStream& stream, StreamReader& reader) {
  Read(stream, reader);
}

void FixedSliderUIAttributes::WriteData(LStream& stream, StreamWriter& writer) const {
  ParameterUIAttributes::WriteData(stream, writer);
  // The five numbers are parameter values themselves and are written as nested objects, not as
  // plain words like those of the integer slider. Their order is part of the format.
  for (const FixedParameterValue* v :
       {&mValidMinimum, &mValidMaximum, &mSliderMinimum, &mSliderMaximum, &mDefault})
    writer.WriteObject(*v);
  stream.WriteInt32(mPrecision);
  stream.WriteUInt32(mDisplayFlags);
}

void FixedSliderUIAttributes::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  ParameterUIAttributes::ReadData(stream, version, reader);
  // Reads into the existing members, in the order WriteData used; the precision and flags follow
  // as plain words.
  for (FixedParameterValue* v :
       {&mValidMinimum, &mValidMaximum, &mSliderMinimum, &mSliderMaximum, &mDefault})
    reader.ReadObject(*v);
  mPrecision = stream.ReadInt32();
  mDisplayFlags = stream.ReadUInt32();
}

// A copy, so the caller can own and change it without touching the default kept here.
std::unique_ptr<ParameterValue> FixedSliderUIAttributes::MakeDefaultValue() const {
  return mDefault.Clone();
}

// The value has a single dimension, so the argument is ignored.
double FixedSliderUIAttributes::GetMinimum(SInt32) const { return mValidMinimum.GetDimension(0); }

double FixedSliderUIAttributes::GetMaximum(SInt32) const { return mValidMaximum.GetDimension(0); }

// With the percentage flag set, a stored 0.25 is shown as 25.
double FixedSliderUIAttributes::ToDisplayUnits(SInt32, double stored, const Parameter*) const {
  return (mDisplayFlags & kPercentDisplay) != 0 ? stored * 100.0 : stored;
}

// The way back: 25 entered on a percentage slider is stored as 0.25.
double FixedSliderUIAttributes::FromDisplayUnits(SInt32, double shown, const Parameter*) const {
  return (mDisplayFlags & kPercentDisplay) != 0 ? shown * 0.01 : shown;
}

double FixedSliderUIAttributes::GetDisplayValue(SInt32 dimension, const ParameterValue& value,
                                                const Parameter* p) const {
  return ToDisplayUnits(dimension, value.GetDimension(dimension), p);
}

void FixedSliderUIAttributes::SetDisplayValue(SInt32 dimension, ParameterValue& value, double shown,
                                              const Parameter* p) const {
  value.SetDimension(dimension, FromDisplayUnits(dimension, shown, p));
}

void FixedSliderUIAttributes::SetKeyframeInTangent(SInt32 dimension, Keyframe& key, double shown,
                                                   const Parameter* p) const {
  key.SetInTangent(dimension, FromDisplayUnits(dimension, shown, p));
}

void FixedSliderUIAttributes::SetKeyframeOutTangent(SInt32 dimension, Keyframe& key, double shown,
                                                    const Parameter* p) const {
  key.SetOutTangent(dimension, FromDisplayUnits(dimension, shown, p));
}

// Integer slider

IntegerSliderUIAttributes::IntegerSliderUIAttributes(const std::string& name, SInt32 minimum,
                                                     SInt32 maximum, SInt32 def)
    : ParameterUIAttributes(name),
      mValidMinimum(minimum),
      mValidMaximum(maximum),
      mSliderMinimum(minimum),
      mSliderMaximum(maximum),
      mDefault(def) {}

IntegerSliderUIAttributes::IntegerSliderUIAttributes(LStream& stream, StreamReader& reader) {
  Read(stream, reader);
}

void IntegerSliderUIAttributes::WriteData(LStream& stream, StreamWriter& writer) const {
  ParameterUIAttributes::WriteData(stream, writer);
  // Five plain 32-bit words, 20 bytes in all after the name.
  for (SInt32 v : {mValidMinimum, mValidMaximum, mSliderMinimum, mSliderMaximum, mDefault})
    stream.WriteInt32(v);
}

void IntegerSliderUIAttributes::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  ParameterUIAttributes::ReadData(stream, version, reader);
  // The list has to stay in the order of the one in WriteData. All five are words of the same
  // size, so a swap would not fail but quietly exchange, say, a minimum and a maximum.
  for (SInt32* v : {&mValidMinimum, &mValidMaximum, &mSliderMinimum, &mSliderMaximum, &mDefault})
    *v = stream.ReadInt32();
}

std::unique_ptr<ParameterValue> IntegerSliderUIAttributes::MakeDefaultValue() const {
  return std::make_unique<LongParameterValue>(mDefault);
}

// Angle

AngleControlUIAttributes::AngleControlUIAttributes(const std::string& name, float defaultDegrees)
    : ParameterUIAttributes(name), mDefault(DoubleToFixed(defaultDegrees)) {}

AngleControlUIAttributes::AngleControlUIAttributes(LStream& stream, StreamReader& reader) {
  Read(stream, reader);
}

// The default is already a 16.16 number, so it is written as it is, without loss: 90 degrees goes
// out as 5898240.
void AngleControlUIAttributes::WriteData(LStream& stream, StreamWriter& writer) const {
  ParameterUIAttributes::WriteData(stream, writer);
  stream.WriteInt32(mDefault);
}

void AngleControlUIAttributes::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  ParameterUIAttributes::ReadData(stream, version, reader);
  mDefault = stream.ReadInt32();
}

std::unique_ptr<ParameterValue> AngleControlUIAttributes::MakeDefaultValue() const {
  return std::make_unique<FixedParameterValue>(mDefault);
}

// Pop-up

PopupUIAttributes::PopupUIAttributes(const std::string& name, SInt16 defaultItem,
                                     const std::vector<std::string>& items)
    : ParameterUIAttributes(name),
      mDefaultItem(defaultItem),
      mItemCount(SInt16(items.size())),
      mItems(items) {
  // Cut like the attribute's name, so that each item fits the counted form in which it is
  // streamed.
  for (std::string& item : mItems) item = item.substr(0, 255);
}

// For a count that is not the number of names given. The other constructor first sets the count
// from the list, and the body then replaces it; the names stay as passed.
PopupUIAttributes::PopupUIAttributes(const std::string& name, SInt16 defaultItem, SInt16 itemCount,
                                     const std::vector<std::string>& items)
    : PopupUIAttributes(name, defaultItem, items) {
  mItemCount = itemCount;
}

PopupUIAttributes::PopupUIAttributes(LStream& stream, StreamReader& reader) {
  Read(stream, reader);
}

// Overridden because this layout has its own version number; ReadData uses that number to tell the
// layouts apart.
void PopupUIAttributes::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kVersion);
  WriteData(stream, writer);
}

void PopupUIAttributes::WriteData(LStream& stream, StreamWriter& writer) const {
  ParameterUIAttributes::WriteData(stream, writer);
  stream.WriteInt16(mDefaultItem);
  stream.WriteInt16(mItemCount);
  // The number of names is written separately from mItemCount, because the two may differ. Reading
  // relies on this number to know where the names end.
  stream.WriteUInt32(UInt32(mItems.size()));
  for (const std::string& item : mItems) WriteCounted(stream, item);
}

void PopupUIAttributes::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  ParameterUIAttributes::ReadData(stream, version, reader);
  mDefaultItem = stream.ReadInt16();
  mItemCount = stream.ReadInt16();
  // Version 1 has one more counted string at this place. It is read and discarded, so that the
  // next word read is the number of names.
  if (version == 1) ReadCounted(stream);
  UInt32 n = stream.ReadUInt32();
  // Each name takes at least its length byte.
  SInt64 left = SInt64(stream.GetLength()) - SInt64(stream.GetMarker());
  // Checks the count before the loop starts. With 10 bytes left, 10 names may still fit if all are
  // empty, but 11 cannot. The comparison is made in 64 bits, so a count above the signed 32-bit
  // range does not turn negative and slip through.
  if (SInt64(n) > left)
    ThrowLException(kGenericError, "pop-up attributes: {} item names, {} bytes left", n, left);
  // Reading replaces the names; without this they would be added to those already held.
  mItems.clear();
  for (UInt32 i = 0; i < n; ++i) mItems.push_back(ReadCounted(stream));
}

std::unique_ptr<ParameterValue> PopupUIAttributes::MakeDefaultValue() const {
  return std::make_unique<EnumeratedParameterValue>(mDefaultItem);
}

bool PopupUIAttributes::AllowsKeyframeKind(SInt32 kind) const { return HoldOrDrop(kind); }

// Check box

CheckboxUIAttributes::CheckboxUIAttributes(const std::string& name, bool def,
                                           const std::string& label)
    : ParameterUIAttributes(name),
      mDefault(def),
      mShortName(name.size() <= 1),
      mLabel(label.substr(0, 255)) {}

CheckboxUIAttributes::CheckboxUIAttributes(LStream& stream, StreamReader& reader) {
  Read(stream, reader);
}

// The short-name flag is streamed, not worked out again: the constructor sets it for names of at
// most one character, and after loading the stored flag counts, whatever the name.
void CheckboxUIAttributes::WriteData(LStream& stream, StreamWriter& writer) const {
  ParameterUIAttributes::WriteData(stream, writer);
  stream.WriteBoolean(mDefault);
  stream.WriteBoolean(mShortName);
  WriteCounted(stream, mLabel);
}

void CheckboxUIAttributes::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  ParameterUIAttributes::ReadData(stream, version, reader);
  mDefault = stream.ReadBoolean();
  mShortName = stream.ReadBoolean();
  mLabel = ReadCounted(stream);
}

std::unique_ptr<ParameterValue> CheckboxUIAttributes::MakeDefaultValue() const {
  return std::make_unique<BoolParameterValue>(mDefault);
}

bool CheckboxUIAttributes::AllowsKeyframeKind(SInt32 kind) const { return HoldOrDrop(kind); }

// Point

PointUIAttributes::PointUIAttributes(const std::string& name, float defaultX, float defaultY,
                                     bool restrict)
    : ParameterUIAttributes(name),
      mDefaultX(defaultX),
      mDefaultY(defaultY),
      mRestrict(restrict),
      mOwnerFrame(true) {}

PointUIAttributes::PointUIAttributes(LStream& stream, StreamReader& reader) {
  Read(stream, reader);
}

// The two defaults pass through the 16.16 form, so one that is not a multiple of 1/65536 comes
// back slightly changed. The flags follow as they are.
void PointUIAttributes::WriteData(LStream& stream, StreamWriter& writer) const {
  ParameterUIAttributes::WriteData(stream, writer);
  WriteFloatFixed(stream, mDefaultX);
  WriteFloatFixed(stream, mDefaultY);
  stream.WriteBoolean(mRestrict);
  stream.WriteBoolean(mOwnerFrame);
}

void PointUIAttributes::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  ParameterUIAttributes::ReadData(stream, version, reader);
  mDefaultX = ReadFloatFixed(stream);
  mDefaultY = ReadFloatFixed(stream);
  mRestrict = stream.ReadBoolean();
  mOwnerFrame = stream.ReadBoolean();
}

// The default is in the parameter's stored units, not in pixels; it gets its pixel form from the
// conversions below when shown.
std::unique_ptr<ParameterValue> PointUIAttributes::MakeDefaultValue() const {
  return std::make_unique<Point2DFloatParameterValue>(mDefaultX, mDefaultY);
}

// Converts one coordinate by putting it into an otherwise fresh point and reading the same
// coordinate back. This holds as long as neither coordinate influences the other in
// PointParameterToPixels. The parameter is required, because the conversion works from it.
double PointUIAttributes::ToDisplayUnits(SInt32 dimension, double stored,
                                         const Parameter* p) const {
  if (p == nullptr) ThrowLException(kNilPointerError, "point attributes: no parameter");
  Point2DFloatParameterValue point;
  point.SetDimension(dimension, stored);
  PointParameterToPixels(*p, point);
  return point.GetDimension(dimension);
}

// The inverse of ToDisplayUnits, done the same way: one coordinate goes in as pixels and comes out
// in stored units, and the other is ignored.
double PointUIAttributes::FromDisplayUnits(SInt32 dimension, double shown,
                                           const Parameter* p) const {
  if (p == nullptr) ThrowLException(kNilPointerError, "point attributes: no parameter");
  Point2DFloatParameterValue point;
  point.SetDimension(dimension, shown);
  PointParameterFromPixels(*p, point);
  return point.GetDimension(dimension);
}

// Here the whole value is at hand, so both coordinates are converted together and one is picked. A
// dimension other than 0 gives y.
double PointUIAttributes::GetDisplayValue(SInt32 dimension, const ParameterValue& value,
                                          const Parameter* p) const {
  if (p == nullptr) ThrowLException(kNilPointerError, "point attributes: no parameter");
  Point2D<float> point{float(value.GetDimension(0)), float(value.GetDimension(1))};
  PointParameterToPixels(*p, point);
  return dimension == 0 ? point.x : point.y;
}

// Writes back the coordinate that was edited; the other keeps its stored number and is not taken
// through pixels and back, which could round it.
void PointUIAttributes::SetDisplayValue(SInt32 dimension, ParameterValue& value, double shown,
                                        const Parameter* p) const {
  value.SetDimension(dimension, FromDisplayUnits(dimension, shown, p));
}

void PointUIAttributes::SetKeyframeInTangent(SInt32 dimension, Keyframe& key, double shown,
                                             const Parameter* p) const {
  key.SetInTangent(dimension, FromDisplayUnits(dimension, shown, p));
}

void PointUIAttributes::SetKeyframeOutTangent(SInt32 dimension, Keyframe& key, double shown,
                                              const Parameter* p) const {
  key.SetOutTangent(dimension, FromDisplayUnits(dimension, shown, p));
}

// Colour

ColorUIAttributes::ColorUIAttributes(const std::string& name, const RGBColor& def)
    : ParameterUIAttributes(name), mDefault(def) {}

ColorUIAttributes::ColorUIAttributes(LStream& stream, StreamReader& reader) {
  Read(stream, reader);
}

// Three 16-bit components, red, green, blue, 6 bytes in all. They are whole numbers, so unlike the
// point's defaults they come back exactly.
void ColorUIAttributes::WriteData(LStream& stream, StreamWriter& writer) const {
  ParameterUIAttributes::WriteData(stream, writer);
  stream.WriteUInt16(mDefault.red);
  stream.WriteUInt16(mDefault.green);
  stream.WriteUInt16(mDefault.blue);
}

void ColorUIAttributes::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  ParameterUIAttributes::ReadData(stream, version, reader);
  mDefault.red = stream.ReadUInt16();
  mDefault.green = stream.ReadUInt16();
  mDefault.blue = stream.ReadUInt16();
}

std::unique_ptr<ParameterValue> ColorUIAttributes::MakeDefaultValue() const {
  return std::make_unique<RGBColorParameterValue>(mDefault);
}

// Layer chooser

LayerUIAttributes::LayerUIAttributes(const std::string& name, SInt32 defaultLayerCode)
    : ParameterUIAttributes(name), mDefaultLayerCode(defaultLayerCode) {}

LayerUIAttributes::LayerUIAttributes(LStream& stream, StreamReader& reader) {
  Read(stream, reader);
}

void LayerUIAttributes::WriteData(LStream& stream, StreamWriter& writer) const {
  ParameterUIAttributes::WriteData(stream, writer);
  stream.WriteInt32(mDefaultLayerCode);
}

void LayerUIAttributes::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  ParameterUIAttributes::ReadData(stream, version, reader);
  mDefaultLayerCode = stream.ReadInt32();
}

std::unique_ptr<ParameterValue> LayerUIAttributes::MakeDefaultValue() const {
  return std::make_unique<LayerParameterValue>();
}

bool LayerUIAttributes::AllowsKeyframeKind(SInt32 kind) const { return HoldOrDrop(kind); }

// Locked pair

FixedSliderLockedPairUIAttributes::FixedSliderLockedPairUIAttributes(const std::string& name,
                                                                     float minimum, float maximum,
                                                                     float def, bool locked)
    : ParameterUIAttributes(name), mPrecision(1), mLocked(locked) {
  // Both halves start alike, and the slider's range starts as the valid range.
  for (int i = 0; i < 2; ++i) {
    mValidMin[i] = mSliderMin[i] = minimum;
    mValidMax[i] = mSliderMax[i] = maximum;
    mDefault[i] = def;
  }
}

FixedSliderLockedPairUIAttributes::FixedSliderLockedPairUIAttributes(LStream& stream,
                                                                     StreamReader& reader) {
  Read(stream, reader);
}

// Moves the valid range of both halves and leaves the slider's range as it was, so the two may
// differ afterwards.
void FixedSliderLockedPairUIAttributes::SetValidRange(float minimum, float maximum) {
  mValidMin[0] = mValidMin[1] = minimum;
  mValidMax[0] = mValidMax[1] = maximum;
}

// The number written here decides which of the trailing flags ReadData expects, so a field added
// to WriteData needs a higher version.
void FixedSliderLockedPairUIAttributes::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kVersion);
  WriteData(stream, writer);
}

void FixedSliderLockedPairUIAttributes::WriteData(LStream& stream, StreamWriter& writer) const {
  ParameterUIAttributes::WriteData(stream, writer);
  // Written pair by pair: both minimums, then both maximums and so on, ten 16.16 words or 40
  // bytes. The two flags stand at the very end, which lets ReadData stop earlier for older
  // versions.
  for (const float* pair : {mValidMin, mValidMax, mSliderMin, mSliderMax, mDefault}) {
    WriteFloatFixed(stream, pair[0]);
    WriteFloatFixed(stream, pair[1]);
  }
  stream.WriteInt32(mPrecision);
  stream.WriteUInt32(mDisplayFlags);
  stream.WriteBoolean(mLocked);
  stream.WriteBoolean(mPercent);
}

void FixedSliderLockedPairUIAttributes::ReadData(LStream& stream, UInt32 version,
                                                 StreamReader& reader) {
  ParameterUIAttributes::ReadData(stream, version, reader);
  for (float* pair : {mValidMin, mValidMax, mSliderMin, mSliderMax, mDefault}) {
    pair[0] = ReadFloatFixed(stream);
    pair[1] = ReadFloatFixed(stream);
  }
  mPrecision = stream.ReadInt32();
  mDisplayFlags = stream.ReadUInt32();
  // Version 1 ends before both flags and version 2 before the second. Where a flag is absent it
  // counts as on, and nothing is read for it, so the next object in the stream still starts at the
  // right byte.
  mLocked = version >= 2 ? stream.ReadBoolean() : true;
  mPercent = version >= 3 ? stream.ReadBoolean() : true;
}

std::unique_ptr<ParameterValue> FixedSliderLockedPairUIAttributes::MakeDefaultValue() const {
  return std::make_unique<Point2DFloatParameterValue>(mDefault[0], mDefault[1]);
}

// Index 0 is the first half; any other index is taken as the second, which keeps the access inside
// the two-element array.
double FixedSliderLockedPairUIAttributes::GetMinimum(SInt32 dimension) const {
  return mValidMin[dimension == 0 ? 0 : 1];
}

double FixedSliderLockedPairUIAttributes::GetMaximum(SInt32 dimension) const {
  return mValidMax[dimension == 0 ? 0 : 1];
}

// Here mPercent decides, not mDisplayFlags as in the single slider: a stored 1.5 is shown as 150,
// or as 1.5 with mPercent off.
double FixedSliderLockedPairUIAttributes::ToDisplayUnits(SInt32, double stored,
                                                         const Parameter*) const {
  return mPercent ? stored * 100.0 : stored;
}

double FixedSliderLockedPairUIAttributes::FromDisplayUnits(SInt32, double shown,
                                                           const Parameter*) const {
  return mPercent ? shown * 0.01 : shown;
}

double FixedSliderLockedPairUIAttributes::GetDisplayValue(SInt32 dimension,
                                                          const ParameterValue& value,
                                                          const Parameter* p) const {
  return ToDisplayUnits(dimension, value.GetDimension(dimension), p);
}

// Unlocked, one half changes alone. Locked, the other half follows so that the ratio of second to
// first is kept. From (2, 1) with percentages on, 400 entered for the first half gives m = 4,
// ratio 0.5 and the pair (4, 2); 300 entered for the second gives m = 3 and the pair (6, 3).
void FixedSliderLockedPairUIAttributes::SetDisplayValue(SInt32 dimension, ParameterValue& value,
                                                        double shown, const Parameter* p) const {
  double m = FromDisplayUnits(dimension, shown, p);
  if (!mLocked) {
    value.SetDimension(dimension, m);
    return;
  }
  // The ratio has to be taken before either half is written, or the new number would enter into
  // it.
  double x = value.GetDimension(0);
  // A first half of 0 has no ratio, and 0 is used in its place. The half that follows then becomes
  // 0, whichever of the two was entered; the same test further down avoids dividing by that 0.
  double ratio = x == 0.0 ? 0.0 : value.GetDimension(1) / x;
  value.SetDimension(dimension, m);
  if (dimension == 0)
    value.SetDimension(1, m * ratio);
  else
    value.SetDimension(0, ratio == 0.0 ? 0.0 : m / ratio);
}

// Does for tangents what SetDisplayValue does for values. `set` writes one dimension, which lets
// the incoming and outgoing tangents share this code.
template <class SetTangent>
void FixedSliderLockedPairUIAttributes::SetPairTangent(SInt32 dimension, Keyframe& key,
                                                       double shown, const Parameter* p,
                                                       SetTangent set) const {
  double m = FromDisplayUnits(dimension, shown, p);
  if (!mLocked) {
    set(dimension, m);
    return;
  }
  // The ratio comes from the key's value, not from its tangents, so the tangents of both halves
  // stay in proportion to the values. With the value (2, 1) and percentages on, 10 entered for the
  // first half sets the tangents 0.1 and 0.05.
  const ParameterValue& value = key.GetValue();
  double x = value.GetDimension(0);
  double ratio = x == 0.0 ? 0.0 : value.GetDimension(1) / x;
  set(dimension, m);
  // As in SetDisplayValue, the entered half is already set and the other follows: multiplied by
  // the ratio for the second half, divided by it for the first, and 0 when the ratio is 0.
  if (dimension == 0)
    set(1, m * ratio);
  else
    set(0, ratio == 0.0 ? 0.0 : m / ratio);
}

void FixedSliderLockedPairUIAttributes::SetKeyframeInTangent(SInt32 dimension, Keyframe& key,
                                                             double shown,
                                                             const Parameter* p) const {
  SetPairTangent(dimension, key, shown, p, [&](SInt32 i, double d) { key.SetInTangent(i, d); });
}

void FixedSliderLockedPairUIAttributes::SetKeyframeOutTangent(SInt32 dimension, Keyframe& key,
                                                              double shown,
                                                              const Parameter* p) const {
  SetPairTangent(dimension, key, shown, p, [&](SInt32 i, double d) { key.SetOutTangent(i, d); });
}

// Has to run before attributes are read from a stream by tag. A new subclass needs its own entry
// here, or the registry has no way to create it from its tag.
void RegisterUIAttributesClasses() {
  RegisterStreamClass(FixedSliderUIAttributes::kStreamTag,
                      CreateStreamable<FixedSliderUIAttributes>);
  RegisterStreamClass(IntegerSliderUIAttributes::kStreamTag,
                      CreateStreamable<IntegerSliderUIAttributes>);
  RegisterStreamClass(AngleControlUIAttributes::kStreamTag,
                      CreateStreamable<AngleControlUIAttributes>);
  RegisterStreamClass(PopupUIAttributes::kStreamTag, CreateStreamable<PopupUIAttributes>);
  RegisterStreamClass(CheckboxUIAttributes::kStreamTag, CreateStreamable<CheckboxUIAttributes>);
  RegisterStreamClass(PointUIAttributes::kStreamTag, CreateStreamable<PointUIAttributes>);
  RegisterStreamClass(ColorUIAttributes::kStreamTag, CreateStreamable<ColorUIAttributes>);
  RegisterStreamClass(LayerUIAttributes::kStreamTag, CreateStreamable<LayerUIAttributes>);
  RegisterStreamClass(FixedSliderLockedPairUIAttributes::kStreamTag,
                      CreateStreamable<FixedSliderLockedPairUIAttributes>);
}
