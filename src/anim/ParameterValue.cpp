/*
 * Implements the values that animatable parameters hold and blend, with the fixed-point helpers
 * and the table of plug-in calls they rely on. Assign, IsEqual and Interpolate check through
 * SameKind before they change anything, so a mismatch throws with both values intact. Write puts
 * down a version and hands over to WriteData, whose fields ReadData must take in the same order. A
 * layer value holds a LayerRef, which joins and leaves a composition's registry as it is read,
 * copied and destroyed. Arbitrary data is compared and blended by whatever object is set for its
 * node id in a table shared by the whole process.
 */
#include "anim/ParameterValue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <ostream>

#include "anim/RawLittle.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/streams/StreamContext.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

namespace {

// Same-kind operations name both kinds when a caller breaks the contract.
template <class T>
const T& SameKind(const ParameterValue& self, const ParameterValue& other, const char* what) {
  // The cast alone is not enough: fixed and enumerated values derive from LongParameterValue, so a
  // fixed value would pass as a long one. Comparing GetKind as well rejects that pair, while two
  // enumerated values still pass through the code they inherit.
  const T* typed = dynamic_cast<const T*>(&other);
  if (typed == nullptr || other.GetKind() != self.GetKind())
    ThrowLException(kGenericError, "parameter value: {} of kind {} with kind {}", what,
                    self.GetKind(), other.GetKind());
  return *typed;
}

template <class T>
T& SameKindOut(const ParameterValue& self, ParameterValue& other, const char* what) {
  // Casting const away is sound because the object came in through a non-const reference; only
  // SameKind's parameter made it const.
  return const_cast<T&>(SameKind<T>(self, other, what));
}

// sscanf must not be given a null pointer. With "" it returns EOF, which is negative, and the
// ReadText methods turn that into a count of 0.
const char* TextOrEmpty(const char* text) { return text == nullptr ? "" : text; }

}  // namespace

SInt32 TruncateToLong(double d) {
  // The tests come before the cast because converting a NaN or an out-of-range double to an
  // integer is undefined in C++. NaN goes first, since it would fail both range comparisons and
  // reach the cast. In range, 1.9 gives 1 and -1.9 gives -1.
  if (std::isnan(d)) return 0;
  if (d >= 2147483647.0) return std::numeric_limits<SInt32>::max();
  if (d <= -2147483648.0) return std::numeric_limits<SInt32>::min();
  return SInt32(d);
}

// For example 1.5 becomes 98304, and 40000 saturates at 2147483647 because its scaled value is
// beyond 32 bits.
Fixed DoubleToFixed(double d) { return TruncateToLong(d * 65536.0); }

Fixed FixedMultiply(Fixed a, Fixed b) {
  // Two 32-bit factors give at most 2^62 in magnitude, so neither the product nor its negation
  // below can overflow 64 bits.
  SInt64 product = SInt64(a) * SInt64(b);
  // An arithmetic shift: floor division by 65536, the same on every build.
  SInt64 shifted = product >= 0 ? product / 65536 : -((-product + 65535) / 65536);
  // Keeps the low 32 bits, so a product too large for 16.16 wraps instead of saturating: 256.0
  // times 256.0 gives 0. Flooring shows with negative products: raw -1 times 65536 stays -1, and
  // raw -1 times 32768 also gives -1, not 0.
  return SInt32(UInt32(UInt64(shifted)));
}

std::string FormatFixed(Fixed value, int digits) {
  // With the digits clamped, the longest text is a sign, five integer digits, a point and 20
  // decimals, well inside the buffer. The value 98304 with 2 digits reads "1.50".
  if (digits < 0) digits = 0;
  if (digits > 20) digits = 20;
  char text[256];
  std::snprintf(text, sizeof text, "%.*f", digits, double(value) / 65536.0);
  return text;
}

void ParameterValue::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kVersion);
  WriteData(stream, writer);
}

// Single-word kinds

LongParameterValue::LongParameterValue(LStream& stream, StreamReader& reader) {
  // Read fills an object whose members already have their defaults. Virtual calls made during
  // construction resolve to this class, so its own ReadData is the one in force.
  Read(stream, reader);
}

void LongParameterValue::WriteData(LStream& stream, StreamWriter&) const {
  // Enumerated and fixed values inherit this and ReadData, so the three kinds share one four-byte
  // layout and only the stream tag tells them apart.
  stream.WriteInt32(mValue);
}

void LongParameterValue::ReadData(LStream& stream, UInt32, StreamReader&) {
  mValue = stream.ReadInt32();
}

void LongParameterValue::Assign(const ParameterValue& other) {
  mValue = SameKind<LongParameterValue>(*this, other, "assigning").mValue;
}

std::unique_ptr<ParameterValue> LongParameterValue::Clone() const {
  return std::make_unique<LongParameterValue>(*this);
}

bool LongParameterValue::IsEqual(const ParameterValue& other) const {
  // Exact comparison of the words; for fixed values that means equal to the last 1/65536.
  return mValue == SameKind<LongParameterValue>(*this, other, "comparing").mValue;
}

double LongParameterValue::GetDimension(SInt32) const { return mValue; }

void LongParameterValue::SetDimension(SInt32, double d) { mValue = TruncateToLong(d); }

void LongParameterValue::Interpolate(const ParameterValue& b, double t, ParameterValue& out) const {
  const auto& other = SameKind<LongParameterValue>(*this, b, "interpolating");
  auto& result = SameKindOut<LongParameterValue>(*this, out, "interpolating into");
  // The blend is worked out in doubles and then truncated: 1 and 2 at t = 0.75 give 1.75, stored
  // as 1. Enumerated values inherit this, so choices 1 and 3 at 0.5 give 2. The sum is complete
  // before the store, so out may be one of the inputs.
  result.mValue = TruncateToLong((1.0 - t) * mValue + double(other.mValue) * t);
}

void LongParameterValue::WriteText(std::ostream& out) const { out << mValue; }

SInt32 LongParameterValue::ReadText(const char* text, SInt32, SInt32) {
  int n = 0;
  int count = std::sscanf(TextOrEmpty(text), "%d", &n);
  // Text after the number is ignored, so "12 px" stores 12 and returns 1, while "px" returns 0 and
  // leaves the value alone.
  if (count == 1) mValue = n;
  return count < 0 ? 0 : count;
}

EnumeratedParameterValue::EnumeratedParameterValue(LStream& stream, StreamReader& reader) {
  // The base is default-constructed, not built by its streaming constructor, so that Read runs
  // once and sees the enumerated class's tag and kind.
  Read(stream, reader);
}

std::unique_ptr<ParameterValue> EnumeratedParameterValue::Clone() const {
  // Needs its own override: the inherited Clone would build a plain LongParameterValue, and the
  // copy would then fail the kind check against its original.
  return std::make_unique<EnumeratedParameterValue>(*this);
}

FixedParameterValue::FixedParameterValue(LStream& stream, StreamReader& reader) {
  Read(stream, reader);
}

std::unique_ptr<ParameterValue> FixedParameterValue::Clone() const {
  return std::make_unique<FixedParameterValue>(*this);
}

// Dividing by 65536.0 in floating point keeps the fraction: 98304 gives 1.5.
double FixedParameterValue::GetDimension(SInt32) const { return mValue / 65536.0; }

void FixedParameterValue::SetDimension(SInt32, double d) { mValue = DoubleToFixed(d); }

void FixedParameterValue::Interpolate(const ParameterValue& b, double t,
                                      ParameterValue& out) const {
  const auto& other = SameKind<FixedParameterValue>(*this, b, "interpolating");
  auto& result = SameKindOut<FixedParameterValue>(*this, out, "interpolating into");
  // Weights in 16.16, then two fixed products added as 32-bit words.
  Fixed wa = DoubleToFixed(1.0 - t);
  // At t = 0 or 1 one weight is 65536 and the other 0, so that end's word comes back exactly. The
  // products are added as unsigned words because overflow in a signed addition is undefined.
  Fixed wb = DoubleToFixed(t);
  result.mValue =
      SInt32(UInt32(FixedMultiply(mValue, wa)) + UInt32(FixedMultiply(other.mValue, wb)));
}

SInt32 FixedParameterValue::ReadText(const char* text, SInt32, SInt32) {
  float f = 0;
  int count = std::sscanf(TextOrEmpty(text), "%g", &f);
  // Takes the number, so "1.5" stores 98304. WriteText is inherited from the integer kind and
  // prints the stored word, 98304, not 1.5.
  if (count == 1) mValue = DoubleToFixed(f);
  return count < 0 ? 0 : count;
}

// Boolean

BoolParameterValue::BoolParameterValue(LStream& stream, StreamReader& reader) {
  Read(stream, reader);
}

void BoolParameterValue::WriteData(LStream& stream, StreamWriter&) const {
  stream.WriteUInt8(mValue);
}

void BoolParameterValue::ReadData(LStream& stream, UInt32, StreamReader&) {
  // Any nonzero byte is read as 1. WriteData puts out the byte as stored, so a 5 that came from
  // text is 1 after a save and a load.
  mValue = stream.ReadUInt8() != 0 ? 1 : 0;
}

void BoolParameterValue::Assign(const ParameterValue& other) {
  mValue = SameKind<BoolParameterValue>(*this, other, "assigning").mValue;
}

std::unique_ptr<ParameterValue> BoolParameterValue::Clone() const {
  // The copy constructor is private, so std::make_unique could not reach it; the same holds for
  // the other Clone methods that use new.
  return std::unique_ptr<ParameterValue>(new BoolParameterValue(*this));
}

bool BoolParameterValue::IsEqual(const ParameterValue& other) const {
  // Compares the stored bytes, so 1 and 5 differ here although GetValue is true for both.
  return mValue == SameKind<BoolParameterValue>(*this, other, "comparing").mValue;
}

// Only a stored 1 counts as 1.0: text can store other bytes.
double BoolParameterValue::GetDimension(SInt32) const { return mValue == 1 ? 1.0 : 0.0; }

// Exactly 0.5 gives false, and so does NaN, because the comparison fails.
void BoolParameterValue::SetDimension(SInt32, double d) { mValue = d > 0.5 ? 1 : 0; }

void BoolParameterValue::Interpolate(const ParameterValue& b, double t, ParameterValue& out) const {
  const auto& other = SameKind<BoolParameterValue>(*this, b, "interpolating");
  auto& result = SameKindOut<BoolParameterValue>(*this, out, "interpolating into");
  double blend = (1.0 - t) * mValue + double(other.mValue) * t;
  // True as soon as a true end has any weight. From 0 to 1 the result is already 1 at t = 0.01;
  // from 1 to 0 it stays 1 until t reaches 1. A stored byte other than 0 or 1 is also reduced to 1
  // here.
  result.mValue = blend == 0.0 ? 0 : 1;
}

void BoolParameterValue::WriteText(std::ostream& out) const { out << (mValue != 0 ? 1 : 0); }

SInt32 BoolParameterValue::ReadText(const char* text, SInt32, SInt32) {
  int n = 0;
  int count = std::sscanf(TextOrEmpty(text), "%d", &n);
  // Keeps the low byte: 5 stays 5, -1 becomes 255, and 256 becomes 0, which is false.
  if (count == 1) mValue = UInt8(unsigned(n) & 0xFF);
  return count < 0 ? 0 : count;
}

// Point

Point2DFloatParameterValue::Point2DFloatParameterValue(LStream& stream, StreamReader& reader) {
  Read(stream, reader);
}

void Point2DFloatParameterValue::WriteData(LStream& stream, StreamWriter&) const {
  stream.WriteFloat32(x);
  stream.WriteFloat32(y);
}

void Point2DFloatParameterValue::ReadData(LStream& stream, UInt32, StreamReader&) {
  // Both coordinates are read before either is stored, so if the second read throws, the point
  // keeps its old x and y.
  float px = stream.ReadFloat32();
  float py = stream.ReadFloat32();
  x = px;
  y = py;
}

void Point2DFloatParameterValue::Assign(const ParameterValue& other) {
  const auto& p = SameKind<Point2DFloatParameterValue>(*this, other, "assigning");
  x = p.x;
  y = p.y;
}

std::unique_ptr<ParameterValue> Point2DFloatParameterValue::Clone() const {
  return std::make_unique<Point2DFloatParameterValue>(*this);
}

bool Point2DFloatParameterValue::IsEqual(const ParameterValue& other) const {
  const auto& p = SameKind<Point2DFloatParameterValue>(*this, other, "comparing");
  // Exact float comparison, without a tolerance; a NaN coordinate makes a point unequal even to
  // itself.
  return x == p.x && y == p.y;
}

double Point2DFloatParameterValue::GetDimension(SInt32 i) const { return i == 0 ? x : y; }

void Point2DFloatParameterValue::SetDimension(SInt32 i, double d) { (i == 0 ? x : y) = float(d); }

void Point2DFloatParameterValue::Interpolate(const ParameterValue& b, double t,
                                             ParameterValue& out) const {
  const auto& p = SameKind<Point2DFloatParameterValue>(*this, b, "interpolating");
  auto& result = SameKindOut<Point2DFloatParameterValue>(*this, out, "interpolating into");
  // Blended in double and narrowed to float once per coordinate. A t outside 0..1 extrapolates, as
  // nothing is clamped.
  result.x = float((1.0 - t) * x + double(p.x) * t);
  result.y = float((1.0 - t) * y + double(p.y) * t);
}

// Prints the stored percentages, whereas ReadText takes pixels.
void Point2DFloatParameterValue::WriteText(std::ostream& out) const { out << x << ',' << y; }

SInt32 Point2DFloatParameterValue::ReadText(const char* text, SInt32 frameWidth,
                                            SInt32 frameHeight) {
  float px = 0;
  float py = 0;
  // The numbers must be separated by white space: "10,20" stops at the comma, returns 1 and
  // changes nothing.
  int count = std::sscanf(TextOrEmpty(text), "%g %g", &px, &py);
  if (count == 2) {
    // The frame size is the divisor, so it must not be zero. A px of 960 in a frame 1920 wide
    // stores 50.
    x = float(double(px) / frameWidth * 100.0);
    y = float(double(py) / frameHeight * 100.0);
  }
  return count < 0 ? 0 : count;
}

Point2DFloatParameterValue& AsPointParameterValue(ParameterValue& value) {
  // The result refers to the caller's own object, so writing through it changes that value.
  auto* point = dynamic_cast<Point2DFloatParameterValue*>(&value);
  if (point == nullptr)
    ThrowLException(kNilPointerError, "parameter value: a point expected, kind {}",
                    value.GetKind());
  return *point;
}

// Colour

RGBColorParameterValue::RGBColorParameterValue(LStream& stream, StreamReader& reader)
    : RGBColor{0, 0, 0} {
  Read(stream, reader);
}

void RGBColorParameterValue::WriteData(LStream& stream, StreamWriter&) const {
  stream.WriteUInt16(red);
  stream.WriteUInt16(green);
  stream.WriteUInt16(blue);
}

void RGBColorParameterValue::ReadData(LStream& stream, UInt32, StreamReader&) {
  // As with points, the locals keep the old colour whole if a later read throws.
  UInt16 r = stream.ReadUInt16();
  UInt16 g = stream.ReadUInt16();
  UInt16 b = stream.ReadUInt16();
  red = r;
  green = g;
  blue = b;
}

// Indexes are not checked: anything but 0 and 1 selects blue, so callers keep to 0..2.
UInt16& RGBColorParameterValue::Channel(SInt32 i) { return i == 0 ? red : i == 1 ? green : blue; }

UInt16 RGBColorParameterValue::Channel(SInt32 i) const {
  return i == 0 ? red : i == 1 ? green : blue;
}

void RGBColorParameterValue::Assign(const ParameterValue& other) {
  const auto& c = SameKind<RGBColorParameterValue>(*this, other, "assigning");
  red = c.red;
  green = c.green;
  blue = c.blue;
}

std::unique_ptr<ParameterValue> RGBColorParameterValue::Clone() const {
  return std::unique_ptr<ParameterValue>(new RGBColorParameterValue(*this));
}

bool RGBColorParameterValue::IsEqual(const ParameterValue& other) const {
  const auto& c = SameKind<RGBColorParameterValue>(*this, other, "comparing");
  return red == c.red && green == c.green && blue == c.blue;
}

// The low byte is dropped, so channels that differ only there, such as 0x8000 and 0x80FF, both
// give 128/255.
double RGBColorParameterValue::GetDimension(SInt32 i) const { return (Channel(i) >> 8) / 255.0; }

void RGBColorParameterValue::SetDimension(SInt32 i, double d) {
  // Written as a negated test because every comparison with NaN is false; a plain d < 0.0 would
  // let NaN through to the cast below.
  if (!(d > 0.0)) d = 0.0;  // NaN too
  if (d > 1.0) d = 1.0;
  // The byte rounded half away from zero, then in both bytes of the channel.
  SInt32 b = SInt32(d * 255.0 + 0.5);
  // Multiplying by 257 repeats the byte, so 1.0 reaches the full 65535. For 0.5 the byte is 128
  // and the channel 32896, or 0x8080, which GetDimension reads back as 128/255.
  Channel(i) = UInt16(b * 257);
}

void RGBColorParameterValue::Interpolate(const ParameterValue& b, double t,
                                         ParameterValue& out) const {
  const auto& c = SameKind<RGBColorParameterValue>(*this, b, "interpolating");
  auto& result = SameKindOut<RGBColorParameterValue>(*this, out, "interpolating into");
  for (SInt32 i = 0; i < 3; ++i) {
    // Works on all 16 bits of the channel, not on the byte GetDimension shows, so the steps
    // between two colours are finer than 1/255.
    double blend = Channel(i) * (1.0 - t) + c.Channel(i) * t;
    SInt32 n = TruncateToLong(blend);
    // The clamp matters when t lies outside 0..1: 65535 and 0 at t = -0.5 give 98302, which would
    // wrap in 16 bits without it.
    result.Channel(i) = UInt16(n < 0 ? 0 : n > 65535 ? 65535 : n);
  }
}

void RGBColorParameterValue::WriteText(std::ostream& out) const {
  out << red << ',' << green << ',' << blue;
}

SInt32 RGBColorParameterValue::ReadText(const char* text, SInt32, SInt32) {
  int first = 0;
  int r = 0;
  int g = 0;
  int b = 0;
  // A tab in a scanf format matches any run of white space, so spaces between the numbers work
  // too.
  int count = std::sscanf(TextOrEmpty(text), "%d\t%d\t%d\t%d", &first, &r, &g, &b);
  if (count == 4) {
    // (n modulo 256) x 256, kept in 16 bits.
    red = UInt16((unsigned(r) & 0xFF) << 8);
    green = UInt16((unsigned(g) & 0xFF) << 8);
    blue = UInt16((unsigned(b) & 0xFF) << 8);
  }
  return count < 0 ? 0 : count;
}

// Layer reference

LayerRefRegistry::~LayerRefRegistry() = default;

LayerRef::LayerRef(const LayerRef& other)
    : StreamableObject(other),
      mID(other.mID),
      mComposition(other.mComposition),
      mLayer(other.mLayer) {
  // The registry pointer is not copied with the ids. It starts null and is the registry's to set
  // through SetRegistry, so a copy never claims a registration it has not been given. The ids are
  // in place before the registry sees the reference.
  if (other.mRegistry) other.mRegistry->AddLayerRef(*this);
}

LayerRef& LayerRef::operator=(const LayerRef& other) {
  if (this == &other) return *this;
  mID = other.mID;
  mComposition = other.mComposition;
  mLayer = other.mLayer;
  // A reference stays with the registry it has; one without takes its original's.
  if (!mRegistry && other.mRegistry) other.mRegistry->AddLayerRef(*this);
  return *this;
}

LayerRef::~LayerRef() {
  // The registry holds plain references, so one that went without this call would leave it with a
  // dangling entry. A registry that goes first must have called SetRegistry(nullptr), or this
  // would use a dead object.
  if (mRegistry) mRegistry->RemoveLayerRef(*this);
}

void LayerRef::Register(LayerRefRegistry* registry) {
  // Does nothing when already registered, given no registry, not yet bound, or bound to another
  // composition. Callers can therefore pass whatever they found, including null.
  if (mRegistry || registry == nullptr || !mComposition.IsValid() ||
      registry->GetRegistryID() != mComposition)
    return;
  registry->AddLayerRef(*this);
}

void LayerRef::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kVersion);
  WriteData(stream, writer);
}

void LayerRef::WriteData(LStream& stream, StreamWriter&) const {
  // An invalid id takes just its flag byte, 0. The order of own id, composition and layer is the
  // one ReadData expects.
  for (const ObjectID* id : {&mID, &mComposition, &mLayer}) {
    stream.WriteUInt8(id->IsValid() ? 1 : 0);
    if (id->IsValid()) id->Write(&stream);
  }
}

void LayerRef::ReadData(LStream& stream, UInt32, StreamReader& reader) {
  // The ids start out invalid, so a group whose flag is 0 clears the old id. Nothing is stored
  // until all three groups have been read.
  ObjectID read[3]{};
  for (ObjectID& id : read)
    if (stream.ReadUInt8() != 0) id.Read(&stream);
  mID = read[0];
  mComposition = read[1];
  mLayer = read[2];
  // Comes last because Register compares the registry's id with mComposition, which has only just
  // been set.
  Register(FindInContext<LayerRefRegistry>(reader.GetContext()));
}

void LayerRef::SetLayer(const ObjectID& composition, const ObjectID& layer) {
  // Letting go of the layer needs no composition: the one passed is not even looked at, and the
  // binding stays.
  if (!layer.IsValid()) {
    mLayer = ObjectID{};
    return;
  }
  // Tested before either id is stored, so a refused call leaves the reference as it was. A valid
  // layer with an invalid composition is refused too, even for an unbound reference.
  if (!composition.IsValid() || (IsBound() && composition != mComposition))
    ThrowLException(kNilPointerError,
                    "layer reference: a layer of another composition than the one it is bound to");
  mComposition = composition;
  mLayer = layer;
}

void LayerRef::SetLayer(LayerRefRegistry& composition, const ObjectID& layer) {
  SetLayer(composition.GetRegistryID(), layer);
  // Must follow the call above, which throws for a foreign composition and otherwise sets the
  // binding that Register checks.
  if (layer.IsValid()) Register(&composition);
}

void LayerRef::WriteText(std::ostream& out) const {
  if (IsNull()) {
    out << "NULL";
    return;
  }
  // The text goes into cache keys: without a separator ids (1, 23) and (12, 3) would share one.
  out << mID.stamp << '.' << mID.serial;
}

// Layer

LayerParameterValue::LayerParameterValue(LStream& stream, StreamReader& reader) {
  Read(stream, reader);
}

void LayerParameterValue::WriteData(LStream& stream, StreamWriter& writer) const {
  // The test is on the binding, not on the layer: a reference that was cleared but is still bound
  // is written in full, so its composition and own id survive a save.
  stream.WriteUInt8(mLayer.IsBound() ? 0 : 1);
  if (mLayer.IsBound()) writer.WriteObject(mLayer);
}

void LayerParameterValue::ReadData(LStream& stream, UInt32, StreamReader& reader) {
  LayerRef read;
  if (stream.ReadUInt8() == 0) reader.ReadObject(read);
  // The local may have registered itself while it was read. The assignment copies the ids and, if
  // mLayer has no registry, joins it to the same one; then the local's destructor takes the local
  // out. With a flag of 1 the ids are reset to invalid.
  mLayer = read;
}

void LayerParameterValue::Assign(const ParameterValue& other) {
  mLayer = SameKind<LayerParameterValue>(*this, other, "assigning").mLayer;
}

std::unique_ptr<ParameterValue> LayerParameterValue::Clone() const {
  return std::unique_ptr<ParameterValue>(new LayerParameterValue(*this));
}

bool LayerParameterValue::IsEqual(const ParameterValue& other) const {
  // Ignores the references' own ids, so two separate references to one layer compare equal
  // although their texts can differ.
  return mLayer.PointsAtSameLayer(SameKind<LayerParameterValue>(*this, other, "comparing").mLayer);
}

double LayerParameterValue::GetDimension(SInt32) const { return 1.0; }

void LayerParameterValue::SetDimension(SInt32, double d) {
  const double rounded = d > 0 ? d + 0.5 : d - 0.5;
  // In effect d from 0.5 up to but not including 1.5 clears the layer: 1.4 becomes 1.9 and clears,
  // 1.5 becomes 2.0 and does not. NaN fails both tests and changes nothing.
  if (rounded >= 1.0 && rounded < 2.0) mLayer.Clear();
}

void LayerParameterValue::Interpolate(const ParameterValue& b, double, ParameterValue& out) const {
  // Called only for its check; the second value's layer is never used, whatever t is.
  SameKind<LayerParameterValue>(*this, b, "interpolating");
  SameKindOut<LayerParameterValue>(*this, out, "interpolating into").mLayer = mLayer;
}

void LayerParameterValue::WriteText(std::ostream& out) const { mLayer.WriteText(out); }

LayerParameterValue& AsLayerParameterValue(ParameterValue& value) {
  auto* layer = dynamic_cast<LayerParameterValue*>(&value);
  if (layer == nullptr)
    ThrowLException(kNilPointerError, "parameter value: a layer expected, kind {}",
                    value.GetKind());
  return *layer;
}

// Arbitrary data

AEArbitraryParameterValue::AEArbitraryParameterValue(LStream& stream, StreamReader& reader) {
  Read(stream, reader);
}

void AEArbitraryParameterValue::SetData(const Owner& owner, SInt16 id, UInt32 refcon,
                                        std::vector<UInt8> flat) {
  mOwner = owner;
  mID = id;
  mRefcon = refcon;
  // The vector is taken by value and moved in, so a caller can hand over its buffer without a
  // copy.
  mFlat = std::move(flat);
}

void AEArbitraryParameterValue::WriteData(LStream& stream, StreamWriter&) const {
  // The three ids are written without flag bytes, unlike those of a LayerRef, so ReadData reads
  // them unconditionally.
  mOwner.composition.Write(&stream);
  mOwner.layer.Write(&stream);
  mOwner.node.Write(&stream);
  // Going through UInt16 keeps the bit pattern of a negative id: -1 is written as 65535, and
  // ReadData turns it back into -1.
  WriteRawLittle(stream, UInt16(mID), 2);
  WriteRawLittle(stream, mRefcon, 4);
  WriteRawLittle(stream, UInt32(mFlat.size()), 4);
  if (!mFlat.empty()) stream.WriteBlock(mFlat.data(), SInt32(mFlat.size()));
}

void AEArbitraryParameterValue::ReadData(LStream& stream, UInt32, StreamReader&) {
  Owner owner;
  owner.composition.Read(&stream);
  owner.layer.Read(&stream);
  owner.node.Read(&stream);
  const auto id = SInt16(UInt16(ReadRawLittle(stream, 2)));
  const UInt32 refcon = ReadRawLittle(stream, 4);
  const UInt32 size = ReadRawLittle(stream, 4);
  const SInt32 left = stream.GetBytesRemaining();
  // Checked before the vector is allocated, so a damaged size cannot ask for gigabytes. The limit
  // also keeps the size within the SInt32 that ReadBlock is given. The comparison is made in 64
  // bits because one side is unsigned and the other signed.
  if (size > kMaxFlatSize || SInt64(size) > SInt64(left))
    ThrowLException(kGenericError,
                    "arbitrary parameter value: flattened size {}, {} bytes left (at most {})",
                    size, left, kMaxFlatSize);
  std::vector<UInt8> flat(size);
  if (size > 0) stream.ReadBlock(flat.data(), SInt32(size));
  // The only place where members change, reached after the whole block has been read.
  SetData(owner, id, refcon, std::move(flat));
}

void AEArbitraryParameterValue::Assign(const ParameterValue& other) {
  const auto& from = SameKind<AEArbitraryParameterValue>(*this, other, "assigning");
  // Passing mFlat by value copies it before anything is overwritten, so assigning a value to
  // itself is harmless.
  SetData(from.mOwner, from.mID, from.mRefcon, from.mFlat);
}

std::unique_ptr<ParameterValue> AEArbitraryParameterValue::Clone() const {
  return std::unique_ptr<ParameterValue>(new AEArbitraryParameterValue(*this));
}

namespace {
// By node id, the latest first: a copy of an effect may share its original's id for a while.
std::map<std::pair<UInt32, UInt32>, std::vector<ArbitraryDataCalls*>>& ArbitraryOwners() {
  // Built on first use. The pointers are not owned, and a list is never left empty between calls:
  // SetArbitraryDataCalls adds to it, and ForgetArbitraryDataCalls drops the entry with its last
  // pointer.
  static std::map<std::pair<UInt32, UInt32>, std::vector<ArbitraryDataCalls*>> owners;
  return owners;
}
std::pair<UInt32, UInt32> KeyOf(const ObjectID& id) { return {id.stamp, id.serial}; }
}  // namespace

ArbitraryDataCalls::~ArbitraryDataCalls() = default;

void SetArbitraryDataCalls(const ObjectID& node, ArbitraryDataCalls* calls) {
  if (!node.IsValid() || !calls) return;
  std::vector<ArbitraryDataCalls*>& entry = ArbitraryOwners()[KeyOf(node)];
  // Removing the pointer first prevents duplicates and lets a repeated call move it to the front.
  // Setting A, then B gives B, A; setting A again gives A, B.
  entry.erase(std::remove(entry.begin(), entry.end(), calls), entry.end());
  entry.insert(entry.begin(), calls);
}

void ForgetArbitraryDataCalls(const ObjectID& node, ArbitraryDataCalls* calls) {
  auto it = ArbitraryOwners().find(KeyOf(node));
  if (it == ArbitraryOwners().end()) return;
  std::vector<ArbitraryDataCalls*>& entry = it->second;
  // The id must be the one the pointer was set under, so a node that changes its id has to forget
  // the old one first. Forgetting the front pointer makes the next one answer again.
  entry.erase(std::remove(entry.begin(), entry.end(), calls), entry.end());
  if (entry.empty()) ArbitraryOwners().erase(it);
}

ArbitraryDataCalls* FindArbitraryDataCalls(const ObjectID& node) {
  auto it = ArbitraryOwners().find(KeyOf(node));
  // Calling front needs no check, since an entry always holds at least one pointer.
  return it == ArbitraryOwners().end() ? nullptr : it->second.front();
}

bool AEArbitraryParameterValue::IsEqual(const ParameterValue& other) const {
  const auto& b = SameKind<AEArbitraryParameterValue>(*this, other, "comparing");
  // Values of different parameters are unequal without asking the plug-in. The owner ids are not
  // compared; this value's node alone decides who is asked.
  if (mID != b.mID) return false;
  if (ArbitraryDataCalls* calls = FindArbitraryDataCalls(mOwner.node))
    return calls->ArbitraryEqual(*this, b);
  return mRefcon == b.mRefcon && mFlat == b.mFlat;
}

void AEArbitraryParameterValue::Interpolate(const ParameterValue& b, double t,
                                            ParameterValue& out) const {
  const auto& right = SameKind<AEArbitraryParameterValue>(*this, b, "interpolating");
  auto& into = SameKindOut<AEArbitraryParameterValue>(*this, out, "interpolating into");
  // Data of two different parameters is not blended: a differing id takes the same path as a node
  // nobody answers for, and the result is a full copy of this value, even at t = 1.
  ArbitraryDataCalls* calls = mID == right.mID ? FindArbitraryDataCalls(mOwner.node) : nullptr;
  if (!calls) {
    into.Assign(*this);
    return;
  }
  // The result is held in a local until the call returns, so out is untouched if it throws, and
  // out may be one of the inputs. Owner, id and reference value come from this value, not from b.
  std::vector<UInt8> blended = calls->ArbitraryBlend(*this, right, t);
  into.SetData(mOwner, mID, mRefcon, std::move(blended));
}

void AEArbitraryParameterValue::WriteText(std::ostream& out) const {
  out << mID << ',' << mFlat.size();
}

// These eight classes cover kinds 0 to 7; kNoValueKind has no class. A new kind needs a line here
// as well as its own tag.
void RegisterParameterValueClasses() {
  RegisterStreamClass(LayerParameterValue::kStreamTag, CreateStreamable<LayerParameterValue>);
  RegisterStreamClass(AEArbitraryParameterValue::kStreamTag,
                      CreateStreamable<AEArbitraryParameterValue>);
  RegisterStreamClass(FixedParameterValue::kStreamTag, CreateStreamable<FixedParameterValue>);
  RegisterStreamClass(EnumeratedParameterValue::kStreamTag,
                      CreateStreamable<EnumeratedParameterValue>);
  RegisterStreamClass(LongParameterValue::kStreamTag, CreateStreamable<LongParameterValue>);
  RegisterStreamClass(BoolParameterValue::kStreamTag, CreateStreamable<BoolParameterValue>);
  RegisterStreamClass(Point2DFloatParameterValue::kStreamTag,
                      CreateStreamable<Point2DFloatParameterValue>);
  RegisterStreamClass(RGBColorParameterValue::kStreamTag, CreateStreamable<RGBColorParameterValue>);
}
