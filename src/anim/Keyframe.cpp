/*
 * Gives a parameter's keys their behaviour and shapes the curve from a key to its right neighbour.
 * The left key of a segment decides the form: Interpolate computes the value at u, and the
 * sampling methods append points of the curve or of its rate. A key owns its value object, so
 * copying clones it, and access goes through GetValue, which throws when there is none. In
 * tangents live in the base class, so an S-curve can end on a key of another kind; the S-curve
 * class adds out tangents and links. Reading depends on order, because the value supplies the
 * number of tangents.
 */
#include "anim/Keyframe.h"

#include "anim/Hermite.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

namespace {

void CheckDimension(const std::vector<double>& tangents, SInt32 i) {
  if (i < 0 || size_t(i) >= tangents.size())
    ThrowLException(kGenericError, "keyframe: tangent of dimension {}, {} dimensions", i,
                    tangents.size());
}

// Tangents are stored as 16.16 fixed point: 1.5 is written as 98304, and ReadTangents divides by
// 65536 to get 1.5 back. No count goes into the stream, so the reader has to know it from the
// value.
void WriteTangents(LStream& stream, const std::vector<double>& tangents) {
  for (double t : tangents) stream.WriteInt32(DoubleToFixed(t));
}

void ReadTangents(LStream& stream, SInt32 count, std::vector<double>& tangents) {
  // Replaces what is there instead of appending, because an S-curve key reads its body twice and
  // would otherwise end up with doubled in tangents.
  tangents.clear();
  for (SInt32 i = 0; i < count; ++i) tangents.push_back(stream.ReadInt32() / 65536.0);
}

void CheckStep(double step) {
  // The negated comparison refuses NaN too, which a plain test for 0 or less would let through.
  if (!(step > 0.0))
    ThrowLException(kGenericError, "keyframe: sampling step {}, above 0 allowed", step);
}

}  // namespace

Keyframe::Keyframe(const ParameterValue& value, const Time& time)
    : mTime(time), mValue(value.Clone()), mInTangents(size_t(value.GetDimensionCount()), 0.0) {}

// Also the way a key changes kind: the constructors of the derived classes that take any Keyframe
// pass through here. The id is not in the list, so a copy starts with a default one and two keys
// do not share an id.
Keyframe::Keyframe(const Keyframe& other)
    : StreamableObject(other),
      mTime(other.mTime),
      mValue(other.mValue ? other.mValue->Clone() : nullptr),
      mSelected(other.mSelected),
      mInTangents(other.mInTangents) {}

Keyframe::Keyframe(LStream& stream, StreamReader& reader) {
  stream.ReadUInt32();  // the version is not consulted
  ReadBody(stream, reader);
}

Keyframe::~Keyframe() = default;

void Keyframe::ResolveTree(StreamableObject* parent, bool renewIDs) {
  StreamableObject::ResolveTree(parent, renewIDs);
  // The value gets this key as its parent, so the parent links follow the ownership: parameter,
  // key, value.
  if (mValue) mValue->ResolveTree(this, renewIDs);
}

void Keyframe::Resolve(StreamableObject*, bool renewIDs) {
  if (renewIDs) mID = ObjectID();
}

void Keyframe::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kVersion);
  WriteBody(stream, writer);
  WriteData(stream, writer);
}

void Keyframe::WriteData(LStream&, StreamWriter&) const {}

void Keyframe::ReadData(LStream&, UInt32, StreamReader&) {}

void Keyframe::WriteBody(LStream& stream, StreamWriter& writer) const {
  // Checked before the first byte of the body, since the nested value cannot be left out: ReadBody
  // expects it between the time and the selection flag.
  if (!mValue) ThrowLException(kGenericError, "keyframe: writing a key without a value");
  mID.Write(&stream);
  writer.WriteObject(mTime);
  writer.WriteObject(*mValue);
  stream.WriteBoolean(mSelected);
  WriteTangents(stream, mInTangents);
}

void Keyframe::ReadBody(LStream& stream, StreamReader& reader) {
  mID.Read(&stream);
  reader.ReadObject(mTime);
  mValue = reader.ReadNewObjectOf<ParameterValue>();
  mSelected = stream.ReadBoolean();
  // Must follow the reading of the value, whose dimension count tells how many tangents to take. A
  // value of 3 dimensions is followed by 3 numbers of 32 bits after the flag.
  ReadTangents(stream, mValue->GetDimensionCount(), mInTangents);
}

SInt32 Keyframe::DimensionCount() const { return mValue ? mValue->GetDimensionCount() : 0; }

ParameterValue& Keyframe::GetValue() const {
  if (!mValue) ThrowLException(kGenericError, "keyframe: the key has no value");
  return *mValue;
}

void Keyframe::SetValue(const ParameterValue& value) {
  // A key keeps its kind of value for life; the test comes first, so a refused value leaves the
  // key as it was. A key without a value accepts any kind.
  if (mValue && mValue->GetKind() != value.GetKind())
    ThrowLException(kGenericError, "keyframe: a value of kind {} for a key of kind {}",
                    value.GetKind(), mValue->GetKind());
  // Setting a key's own value again has nothing to copy. The test compares addresses, so an equal
  // value in another object is still cloned.
  if (&value == mValue.get()) return;
  mValue = value.Clone();
  if (mInTangents.size() < size_t(value.GetDimensionCount()))
    mInTangents.resize(size_t(value.GetDimensionCount()), 0.0);
}

// Interpolates all dimensions into scratch and then picks one. The caller supplies scratch so that
// a sampling loop clones the value once and not for every point; its old contents are overwritten.
double Keyframe::ValueAt(const Keyframe& right, SInt32 i, double u, ParameterValue& scratch) const {
  Interpolate(right, u, scratch);
  return scratch.GetDimension(i);
}

double Keyframe::GetInTangent(SInt32 i) const {
  CheckDimension(mInTangents, i);
  return mInTangents[size_t(i)];
}

double Keyframe::GetOutTangent(SInt32) const { return 1.0; }

void Keyframe::SetInTangent(SInt32 i, double d) {
  CheckDimension(mInTangents, i);
  mInTangents[size_t(i)] = d;
}

void Keyframe::SetOutTangent(SInt32, double) {}

void Keyframe::SetTangentsLinked(SInt32, bool) {}

bool Keyframe::AreTangentsLinked(SInt32) const { return true; }

// Hold

std::unique_ptr<Keyframe> HoldKeyframe::Copy() const {
  // The cast selects the constructor that takes any Keyframe, the same one used for changing a
  // key's kind.
  return std::make_unique<HoldKeyframe>(static_cast<const Keyframe&>(*this));
}

void HoldKeyframe::Interpolate(const Keyframe&, double, ParameterValue& out) const {
  out.Assign(GetValue());
}

// Draws a step with three points: this key's value at u0 and again at u1, then the right key's
// value at the same x. With values 10 and 20 over u 0 to 1 mapped to x 2 to 6, the points are (2,
// 10), (6, 10), (6, 20). Step and limits play no part.
void HoldKeyframe::SampleSegment(const Keyframe& right, SInt32 i, double u0, double u1,
                                 const CurveXMapping& x, double, CurveSampleList& out, bool, double,
                                 double) const {
  float a = float(GetValue().GetDimension(i));
  float b = float(right.GetValue().GetDimension(i));
  out.push_back({float(x.At(u0)), a});
  out.push_back({float(x.At(u1)), a});
  out.push_back({float(x.At(u1)), b});
}

void HoldKeyframe::SampleVelocity(const Keyframe& right, SInt32, double u0, double u1,
                                  const CurveXMapping& x, double, CurveSampleList& out) const {
  // The results are dropped; the two calls are made for their exception, so a missing value is
  // reported here just as in SampleSegment, before a point is appended.
  GetValue();
  right.GetValue();
  out.push_back({float(x.At(u0)), 0.0f});
  out.push_back({float(x.At(u1)), 0.0f});
}

// Linear

std::unique_ptr<Keyframe> LinearKeyframe::Copy() const {
  return std::make_unique<LinearKeyframe>(static_cast<const Keyframe&>(*this));
}

void LinearKeyframe::Interpolate(const Keyframe& right, double u, ParameterValue& out) const {
  GetValue().Interpolate(right.GetValue(), u, out);
}

void LinearKeyframe::SampleSegment(const Keyframe& right, SInt32 i, double u0, double u1,
                                   const CurveXMapping& x, double, CurveSampleList& out, bool,
                                   double, double) const {
  // The blend needs an object of the right kind and size to write to, and a clone of this key's
  // value is one. Two points are enough for a straight line, so the step is not used.
  std::unique_ptr<ParameterValue> scratch = GetValue().Clone();
  out.push_back({float(x.At(u0)), float(ValueAt(right, i, u0, *scratch))});
  out.push_back({float(x.At(u1)), float(ValueAt(right, i, u1, *scratch))});
}

void LinearKeyframe::SampleVelocity(const Keyframe& right, SInt32 i, double u0, double u1,
                                    const CurveXMapping& x, double, CurveSampleList& out) const {
  float x0 = float(x.At(u0));
  float x1 = float(x.At(u1));
  float s = float((right.GetValue().GetDimension(i) - GetValue().GetDimension(i)) /
                  (double(x1) - double(x0)));
  out.push_back({x0, s});
  out.push_back({x1, s});
}

// S-curve

SCurveKeyframe::SCurveKeyframe(const ParameterValue& value, const Time& time)
    : Keyframe(value, time) {
  GrowTangents(DimensionCount());
}

SCurveKeyframe::SCurveKeyframe(const Keyframe& other) : Keyframe(other) {
  // Links and out tangents exist in an S-curve source alone. From another kind both lists are
  // still empty here, and GrowTangents below fills them with linked and 0.0.
  if (const auto* curve = dynamic_cast<const SCurveKeyframe*>(&other)) {
    mLinked = curve->mLinked;
    mOutTangents = curve->mOutTangents;
  }
  GrowTangents(SInt32(mInTangents.size()));
}

SCurveKeyframe::SCurveKeyframe(LStream& stream, StreamReader& reader) : Keyframe(stream, reader) {
  // The base constructor has already read the plain key; Read now takes the second part. It is
  // called here because a virtual call made in the base constructor would not reach this class's
  // ReadData.
  Read(stream, reader);
}

// Grows both lists together and does not shrink them, so they keep the same length. The accessors
// rely on that: they check an index against the out tangents and then use it on the links.
void SCurveKeyframe::GrowTangents(SInt32 count) {
  if (mLinked.size() < size_t(count)) mLinked.resize(size_t(count), true);
  if (mOutTangents.size() < size_t(count)) mOutTangents.resize(size_t(count), 0.0);
}

void SCurveKeyframe::WriteData(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kVersion);
  WriteBody(stream, writer);
  for (bool linked : mLinked) stream.WriteBoolean(linked);
  WriteTangents(stream, mOutTangents);
}

void SCurveKeyframe::ReadData(LStream& stream, UInt32, StreamReader& reader) {
  // Overwrites the id, time, value, selection and in tangents of the first body with those of the
  // second. It has to run before the count is taken, which comes from the value just read.
  ReadBody(stream, reader);
  SInt32 n = DimensionCount();
  mLinked.clear();
  for (SInt32 i = 0; i < n; ++i) mLinked.push_back(stream.ReadBoolean());
  ReadTangents(stream, n, mOutTangents);
}

std::unique_ptr<Keyframe> SCurveKeyframe::Copy() const {
  return std::make_unique<SCurveKeyframe>(static_cast<const Keyframe&>(*this));
}

void SCurveKeyframe::Interpolate(const Keyframe& right, double u, ParameterValue& out) const {
  const ParameterValue& a = GetValue();
  const ParameterValue& b = right.GetValue();
  // Tangents are per second while u runs from 0 to 1, so they are multiplied by the segment's
  // length. On a segment of 2 s a tangent of 3 per second becomes 6 per unit of u. The segment
  // uses this key's out tangent and the right key's in tangent.
  double delta = right.GetTime().GetSeconds() - mTime.GetSeconds();
  for (SInt32 i = 0; i < out.GetDimensionCount(); ++i)
    out.SetDimension(i, HermiteValue(a.GetDimension(i), b.GetDimension(i), delta * GetOutTangent(i),
                                     delta * right.GetInTangent(i), u));
}

double SCurveKeyframe::GetDerivative(const Keyframe& right, SInt32 i, double u) const {
  const ParameterValue& a = GetValue();
  const ParameterValue& b = right.GetValue();
  double delta = right.GetTime().GetSeconds() - mTime.GetSeconds();
  // The tangents are scaled as in Interpolate, and the result is per unit of u: on a segment of 2
  // s a derivative of 6 means 3 per second.
  return HermiteDerivative(a.GetDimension(i), b.GetDimension(i), delta * GetOutTangent(i),
                           delta * right.GetInTangent(i), u);
}

void SCurveKeyframe::SampleSegment(const Keyframe& right, SInt32 i, double u0, double u1,
                                   const CurveXMapping& x, double step, CurveSampleList& out,
                                   bool clamp, double minimum, double maximum) const {
  CheckStep(step);
  std::unique_ptr<ParameterValue> scratch = GetValue().Clone();
  // Makes a right key without a value fail before sampling, even when u0..u1 is empty and the loop
  // does not run.
  right.GetValue();
  // The range is half open: u0 0, u1 1 and a step of 0.25 give points at 0, 0.25, 0.5 and 0.75.
  for (double u = u0; u < u1; u += step) {
    double y = ValueAt(right, i, u, *scratch);
    if (clamp) {
      if (y < minimum)
        y = minimum;
      else if (y > maximum)
        y = maximum;
    }
    out.push_back({float(x.At(u)), float(y)});
  }
}

void SCurveKeyframe::SampleVelocity(const Keyframe& right, SInt32 i, double u0, double u1,
                                    const CurveXMapping& x, double step,
                                    CurveSampleList& out) const {
  CheckStep(step);
  for (double u = u0; u < u1; u += step)
    out.push_back({float(x.At(u)), float(GetDerivative(right, i, u))});
}

double SCurveKeyframe::GetInTangent(SInt32 i) const { return Keyframe::GetInTangent(i); }

double SCurveKeyframe::GetOutTangent(SInt32 i) const {
  CheckDimension(mOutTangents, i);
  return mOutTangents[size_t(i)];
}

void SCurveKeyframe::SetInTangent(SInt32 i, double d) {
  Keyframe::SetInTangent(i, d);
  // Keyframe::SetValue grows the in tangents alone when a value has more dimensions, so the links
  // and out tangents may be shorter than the index just accepted. Growing them first keeps the
  // next line within bounds.
  GrowTangents(SInt32(mInTangents.size()));
  if (mLinked[size_t(i)]) mOutTangents[size_t(i)] = d;
}

void SCurveKeyframe::SetOutTangent(SInt32 i, double d) {
  CheckDimension(mOutTangents, i);
  mOutTangents[size_t(i)] = d;
  // Names the base version on purpose: this class's SetInTangent would write the out tangent in
  // its turn.
  if (mLinked[size_t(i)]) Keyframe::SetInTangent(i, d);
}

void SCurveKeyframe::SetTangentsLinked(SInt32 i, bool linked) {
  CheckDimension(mOutTangents, i);
  // Linking changes the flag alone. Two differing tangents stay as they are until one of them is
  // set, which then carries over to the other.
  mLinked[size_t(i)] = linked;
}

bool SCurveKeyframe::AreTangentsLinked(SInt32 i) const {
  CheckDimension(mOutTangents, i);
  return mLinked[size_t(i)];
}

// Keyframe itself is abstract and gets no creator; a stream holds keys under the tags of these
// three classes.
void RegisterKeyframeClasses() {
  RegisterStreamClass(HoldKeyframe::kStreamTag, CreateStreamable<HoldKeyframe>);
  RegisterStreamClass(LinearKeyframe::kStreamTag, CreateStreamable<LinearKeyframe>);
  RegisterStreamClass(SCurveKeyframe::kStreamTag, CreateStreamable<SCurveKeyframe>);
}
