// A keyframe fixes a parameter's value at one Time; its kind shapes the segment to the next key:
// hold keeps the value, linear blends straight, S-curve follows the Hermite segment of
// anim/Hermite.h shaped by per-dimension tangents (value units per second).
//
// Stream form, version 1, then one body:
//   id (two 32-bit words), time (nested Time), value (nested value object), selected (byte),
//   N in tangents (32-bit 16.16 each), N = the value's dimension count.
// An S-curve key follows with version 1 again, a second identical body, N linked bytes and N
// out tangents (16.16): its stream constructor reads the plain key first, then itself again.
#pragma once

#include <memory>
#include <vector>

#include "anim/ParameterValue.h"
#include "anim/Time.h"
#include "base/streams/ObjectID.h"
#include "base/streams/StreamableObject.h"

enum KeyframeKind : SInt32 { kHoldKeyframe = 0, kLinearKeyframe = 1, kSCurveKeyframe = 2 };

// A point of a sampled curve: x in the caller's mapping (seconds), y a value or a rate.
struct CurveSample {
  float x;
  float y;
};
using CurveSampleList = std::vector<CurveSample>;

// x = u x scale + offset.
struct CurveXMapping {
  double scale;
  double offset;
  double At(double u) const { return u * scale + offset; }
};

class Keyframe : public StreamableObject {
 public:
  enum : OSType { kStreamTag = 'bkey' };
  enum : UInt32 { kVersion = 1 };

  ~Keyframe() override;

  // Passes the call on to the value; renewIDs drops the id for a fresh one from the parameter's
  // composition.
  void ResolveTree(StreamableObject* parent, bool renewIDs) override;
  void Resolve(StreamableObject* parent, bool renewIDs) override;
  OSType GetStreamTag() const override { return kStreamTag; }
  // Version, body, then WriteData (nothing for hold and linear keys).
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  virtual SInt32 GetKind() const = 0;
  virtual std::unique_ptr<Keyframe> Copy() const = 0;
  bool IsSelected() const { return mSelected; }
  void SetSelected(bool selected) { mSelected = selected; }
  const ObjectID& GetObjectID() const { return mID; }
  void SetObjectID(const ObjectID& id) { mID = id; }
  const Time& GetTime() const { return mTime; }
  void SetTime(const Time& time) { mTime = time; }

  // -1 when the key has no value.
  ParameterValue& GetValue() const;
  // A clone of the value; -1 for a value of another kind (the key is unchanged). The in
  // tangents grow with 0.0 up to the new dimension count.
  void SetValue(const ParameterValue& value);

  // out = the value between this key and `right` at u (0 here, 1 at right).
  virtual void Interpolate(const Keyframe& right, double u, ParameterValue& out) const = 0;
  // Appends samples of dimension i of the value curve over u0..u1.
  virtual void SampleSegment(const Keyframe& right, SInt32 i, double u0, double u1,
                             const CurveXMapping& x, double step, CurveSampleList& out, bool clamp,
                             double minimum, double maximum) const = 0;
  // Appends samples of the rate of change of dimension i: per unit of x for linear segments,
  // per unit of u for S-curves.
  virtual void SampleVelocity(const Keyframe& right, SInt32 i, double u0, double u1,
                              const CurveXMapping& x, double step, CurveSampleList& out) const = 0;

  // Hold and linear keys keep in tangents only: their out tangent reads 1.0 and linked true.
  virtual double GetInTangent(SInt32 i) const;
  virtual double GetOutTangent(SInt32 i) const;
  virtual void SetInTangent(SInt32 i, double d);
  virtual void SetOutTangent(SInt32 i, double d);
  virtual void SetTangentsLinked(SInt32 i, bool linked);
  virtual bool AreTangentsLinked(SInt32 i) const;
  virtual bool HasTangents() const { return false; }

 protected:
  // Clones the value, copies the time; a new id, in tangents 0.0.
  Keyframe(const ParameterValue& value, const Time& time);
  // Time, a clone of the value, selection and in tangents; a new id.
  Keyframe(const Keyframe& other);
  // Reads version and body.
  Keyframe(LStream& stream, StreamReader& reader);
  Keyframe& operator=(const Keyframe&) = delete;

  void WriteBody(LStream& stream, StreamWriter& writer) const;
  void ReadBody(LStream& stream, StreamReader& reader);
  SInt32 DimensionCount() const;
  // The value of dimension i at u, through a scratch clone of this key's value.
  double ValueAt(const Keyframe& right, SInt32 i, double u, ParameterValue& scratch) const;

  Time mTime;
  std::unique_ptr<ParameterValue> mValue;
  bool mSelected = false;
  ObjectID mID;
  std::vector<double> mInTangents;
};

class HoldKeyframe : public Keyframe {
 public:
  enum : OSType { kStreamTag = 'Hkey' };

  HoldKeyframe(const ParameterValue& value, const Time& time) : Keyframe(value, time) {}
  explicit HoldKeyframe(const Keyframe& other) : Keyframe(other) {}
  HoldKeyframe(LStream& stream, StreamReader& reader) : Keyframe(stream, reader) {}

  OSType GetStreamTag() const override { return kStreamTag; }
  SInt32 GetKind() const override { return kHoldKeyframe; }
  std::unique_ptr<Keyframe> Copy() const override;
  void Interpolate(const Keyframe& right, double u, ParameterValue& out) const override;
  void SampleSegment(const Keyframe& right, SInt32 i, double u0, double u1, const CurveXMapping& x,
                     double step, CurveSampleList& out, bool clamp, double minimum,
                     double maximum) const override;
  void SampleVelocity(const Keyframe& right, SInt32 i, double u0, double u1, const CurveXMapping& x,
                      double step, CurveSampleList& out) const override;
};

class LinearKeyframe : public Keyframe {
 public:
  enum : OSType { kStreamTag = 'Lkey' };

  LinearKeyframe(const ParameterValue& value, const Time& time) : Keyframe(value, time) {}
  explicit LinearKeyframe(const Keyframe& other) : Keyframe(other) {}
  LinearKeyframe(LStream& stream, StreamReader& reader) : Keyframe(stream, reader) {}

  OSType GetStreamTag() const override { return kStreamTag; }
  SInt32 GetKind() const override { return kLinearKeyframe; }
  std::unique_ptr<Keyframe> Copy() const override;
  void Interpolate(const Keyframe& right, double u, ParameterValue& out) const override;
  void SampleSegment(const Keyframe& right, SInt32 i, double u0, double u1, const CurveXMapping& x,
                     double step, CurveSampleList& out, bool clamp, double minimum,
                     double maximum) const override;
  void SampleVelocity(const Keyframe& right, SInt32 i, double u0, double u1, const CurveXMapping& x,
                      double step, CurveSampleList& out) const override;
};

class SCurveKeyframe : public Keyframe {
 public:
  enum : OSType { kStreamTag = 'Skey' };

  // Out tangents 0.0, every dimension linked.
  SCurveKeyframe(const ParameterValue& value, const Time& time);
  // From an S-curve key its out tangents and links too; from another kind the defaults.
  explicit SCurveKeyframe(const Keyframe& other);
  SCurveKeyframe(LStream& stream, StreamReader& reader);

  OSType GetStreamTag() const override { return kStreamTag; }
  // Version, the body again, the links and the out tangents.
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  SInt32 GetKind() const override { return kSCurveKeyframe; }
  std::unique_ptr<Keyframe> Copy() const override;
  void Interpolate(const Keyframe& right, double u, ParameterValue& out) const override;
  // A step of 0 or less is refused with -1: the sampling would not end.
  void SampleSegment(const Keyframe& right, SInt32 i, double u0, double u1, const CurveXMapping& x,
                     double step, CurveSampleList& out, bool clamp, double minimum,
                     double maximum) const override;
  void SampleVelocity(const Keyframe& right, SInt32 i, double u0, double u1, const CurveXMapping& x,
                      double step, CurveSampleList& out) const override;
  // d value(i) / du at u on the segment to `right`.
  double GetDerivative(const Keyframe& right, SInt32 i, double u) const;

  double GetInTangent(SInt32 i) const override;
  double GetOutTangent(SInt32 i) const override;
  void SetInTangent(SInt32 i, double d) override;
  void SetOutTangent(SInt32 i, double d) override;
  void SetTangentsLinked(SInt32 i, bool linked) override;
  bool AreTangentsLinked(SInt32 i) const override;
  bool HasTangents() const override { return true; }

 private:
  void GrowTangents(SInt32 count);

  std::vector<bool> mLinked;
  std::vector<double> mOutTangents;
};

// The creators of the three kinds.
void RegisterKeyframeClasses();
