#include "base/streams/ObjectID.h"

#include <ostream>

#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/Clock.h"

void ObjectID::Write(LStream* stream) const {
  ThrowIfNil(stream);
  stream->WriteUInt32(stamp);
  stream->WriteUInt32(serial);
}

void ObjectID::Read(LStream* stream) {
  ThrowIfNil(stream);
  UInt32 s = stream->ReadUInt32();
  UInt32 n = stream->ReadUInt32();
  stamp = s;
  serial = n;
}

namespace {

void PutBig32(UInt8* out, UInt32 v) {
  out[0] = UInt8(v >> 24);
  out[1] = UInt8(v >> 16);
  out[2] = UInt8(v >> 8);
  out[3] = UInt8(v);
}

UInt32 GetBig32(const UInt8* in) {
  return UInt32(in[0]) << 24 | UInt32(in[1]) << 16 | UInt32(in[2]) << 8 | UInt32(in[3]);
}

}  // namespace

std::array<UInt8, kObjectIDByteSize> ObjectIDToBytes(const ObjectID& id) {
  std::array<UInt8, kObjectIDByteSize> bytes{};
  PutBig32(bytes.data(), id.stamp);
  PutBig32(bytes.data() + 4, id.serial);
  return bytes;
}

bool ObjectIDFromBytes(const UInt8* data, size_t size, ObjectID& out) {
  if (data == nullptr || size != kObjectIDByteSize) return false;
  ObjectID id;
  id.stamp = GetBig32(data);
  id.serial = GetBig32(data + 4);
  if (!id.IsValid()) return false;
  out = id;
  return true;
}

void WriteObjectIDText(std::ostream& out, const ObjectID& id) { out << id.stamp << id.serial; }

namespace {

// Days since 1970-01-01 to the civil year and day of the year (0-365), proleptic Gregorian,
// without the C library's time zone or locale.
void CivilFromDays(SInt64 days, SInt64* year, int* dayOfYear) {
  // Shift to an era that starts on 0000-03-01 so that leap days fall at the end of each year.
  days += 719468;
  SInt64 era = (days >= 0 ? days : days - 146096) / 146097;
  SInt64 dayOfEra = days - era * 146097;
  SInt64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  SInt64 marchYear = yearOfEra + era * 400;
  SInt64 dayOfMarchYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  SInt64 monthFromMarch = (5 * dayOfMarchYear + 2) / 153;
  SInt64 month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;  // 1-12
  SInt64 civilYear = month <= 2 ? marchYear + 1 : marchYear;
  bool leap = (civilYear % 4 == 0 && civilYear % 100 != 0) || civilYear % 400 == 0;
  // Day of the civil year: March-based day plus January and February, wrapped for Jan/Feb.
  SInt64 fromJanuary = dayOfMarchYear + 59 + (leap ? 1 : 0);
  if (month <= 2) fromJanuary = dayOfMarchYear - 306;
  *year = civilYear;
  *dayOfYear = int(fromJanuary);
}

}  // namespace

UInt32 ObjectIDHourValue(SInt64 utcSecondsSince1970) {
  SInt64 days = utcSecondsSince1970 >= 0 ? utcSecondsSince1970 / 86400
                                         : -((-utcSecondsSince1970 + 86399) / 86400);
  SInt64 secondOfDay = utcSecondsSince1970 - days * 86400;
  SInt64 year = 0;
  int dayOfYear = 0;
  CivilFromDays(days, &year, &dayOfYear);
  SInt64 hour = secondOfDay / 3600;
  SInt64 hours = hour + 24 * (dayOfYear + 372 * (year - 1900)) + 33632;
  return UInt32(UInt64(hours));
}

void ObjectIDGenerator::NewID(ObjectID* id) {
  ThrowIfNil(id);
  UInt32 hours = ObjectIDHourValue(GetUtcSeconds());
  id->stamp = (hours & 0x1FFFF) | (mSeed << 17);
  id->serial = mCounter++;
  // Only just before the counter wraps: no issued serial may be the invalid word.
  if (id->serial == 0xFFFFFFFF) id->serial = mCounter++;
}
