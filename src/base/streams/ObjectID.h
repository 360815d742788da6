// A pair of 32-bit words naming a model object across saves, copies and undo. Undoable actions
// keep ids, never pointers, and find their objects again through the project. A model object is
// made without an id and takes one from the ObjectIDSource of the container it joins: the open
// project for clips and compositions, a composition's for its layers, nodes, parameters and keys.
// An id read from a stream is kept.
//
// stamp: bits 0-16 an hour stamp of creation, bits 17-31 the issuing project's seed (its save
// count); serial: the issuing project's running counter. An id with either word all ones is
// invalid; the default id has both.
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>

#include "platform/toolbox/MacTypes.h"

class LStream;

struct ObjectID {
  UInt32 stamp = 0xFFFFFFFF;
  UInt32 serial = 0xFFFFFFFF;

  bool IsValid() const { return stamp != 0xFFFFFFFF && serial != 0xFFFFFFFF; }
  bool operator==(const ObjectID& other) const {
    return stamp == other.stamp && serial == other.serial;
  }
  bool operator!=(const ObjectID& other) const { return !(*this == other); }

  // stamp, then serial, each a 32-bit integer in the stream's byte order; 'nilP' for no stream.
  void Write(LStream* stream) const;
  void Read(LStream* stream);
};

// The id as drag data and other bytes that leave the object streams carry it: stamp, then serial,
// each big-endian 32 bits, the same on every machine.
constexpr size_t kObjectIDByteSize = 8;
std::array<UInt8, kObjectIDByteSize> ObjectIDToBytes(const ObjectID& id);
// False, and `out` left alone, unless `data` is exactly the 8 bytes of a valid id.
bool ObjectIDFromBytes(const UInt8* data, size_t size, ObjectID& out);

// stamp then serial as unsigned decimals with the stream's formatting, nothing between them.
void WriteObjectIDText(std::ostream& out, const ObjectID& id);

// Issues ids for one project. The counter is not saved; each project object starts at 0.
class ObjectIDGenerator {
 public:
  void Reset() {
    mCounter = 0;
    mSeed = 0xFFFFFFFF;
  }
  void SetSeed(UInt32 seed) { mSeed = seed; }
  UInt32 GetSeed() const { return mSeed; }
  UInt32 GetCounter() const { return mCounter; }
  void SetCounterForTesting(UInt32 counter) { mCounter = counter; }

  // Reads the UTC clock of the Toolbox layer.
  void NewID(ObjectID* id);

 private:
  UInt32 mCounter = 0;
  UInt32 mSeed = 0xFFFFFFFF;
};

// Where new model objects get their ids: the project, lent to what it holds.
class ObjectIDSource {
 public:
  virtual ~ObjectIDSource() = default;
  virtual void NewObjectID(ObjectID* id) = 0;
  // An object joining a container keeps the id it has (read, or given before).
  void IssueIfMissing(ObjectID* id) {
    if (!id->IsValid()) NewObjectID(id);
  }
};

// The hour value of a moment (seconds since 1970, UTC): hour + 24 x (day of the year + 372 x
// (year - 1900)) + 33632. Every year counts 372 days, so it never repeats within a year but is
// not a true count of hours; only its low 17 bits go into a stamp.
UInt32 ObjectIDHourValue(SInt64 utcSecondsSince1970);
