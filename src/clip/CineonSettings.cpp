/*
 * Stores the Cineon conversion settings in a set-up file, reads them back, and compares two
 * records. Write and Read must name the fields in the same order and sizes, since the form has no
 * field tags. Read fills a working copy and assigns it to the caller's record only after its
 * checks have passed.
 */
#include "clip/CineonSettings.h"

#include <cmath>

#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

SInt16 CineonSettings::Write(LStream& stream, const CineonSettings& s) {
  // The version comes first; the fields after it bring the form to 48 bytes.
  stream.WriteUInt32(1);
  stream.WriteInt32(s.redOffset);
  stream.WriteInt32(s.greenOffset);
  stream.WriteInt32(s.blueOffset);
  stream.WriteFloat32(s.blackRef);
  stream.WriteFloat32(s.whiteRef);
  stream.WriteFloat32(s.softClip);
  stream.WriteFloat32(s.gammaPercent);
  stream.WriteUInt32(s.spareValue);
  stream.WriteUInt8(s.reserved[0]);
  stream.WriteUInt8(s.reserved[1]);
  stream.WriteUInt8(s.useLookupTable);
  stream.WriteUInt32(s.tableChannels);
  stream.WriteUInt32(s.tableEntries);
  stream.WriteUInt8(s.scaleOnly);
  return noErr;
}

SInt16 CineonSettings::Read(LStream& stream, CineonSettings& settings) {
  const UInt32 version = stream.ReadUInt32();
  if (version > 1) return kCineonSetupTooNew;
  // Starting from the caller's record keeps its lookup table, which the form does not hold, and
  // its scaleOnly when a version 0 form lacks that last byte.
  CineonSettings s = settings;
  s.redOffset = stream.ReadInt32();
  s.greenOffset = stream.ReadInt32();
  s.blueOffset = stream.ReadInt32();
  s.blackRef = stream.ReadFloat32();
  s.whiteRef = stream.ReadFloat32();
  s.softClip = stream.ReadFloat32();
  s.gammaPercent = stream.ReadFloat32();
  s.spareValue = stream.ReadUInt32();
  s.reserved[0] = stream.ReadUInt8();
  s.reserved[1] = stream.ReadUInt8();
  s.useLookupTable = stream.ReadUInt8();
  s.tableChannels = stream.ReadUInt32();
  s.tableEntries = stream.ReadUInt32();
  if (version >= 1) s.scaleOnly = stream.ReadUInt8();
  // No field the program fills holds anything but a finite number; the curve would be nonsense.
  const struct {
    const char* name;
    float value;
  } reals[] = {{"black reference", s.blackRef},
               {"white reference", s.whiteRef},
               {"soft clip", s.softClip},
               {"gamma percent", s.gammaPercent}};
  // NaN and infinity are refused here. A NaN would also make a record unequal to itself in
  // CineonSettingsEqual.
  for (const auto& r : reals)
    if (!std::isfinite(r.value))
      ThrowLException(paramErr, "Cineon set-up: {} {}, a finite number allowed", r.name,
                      double(r.value));
  // The flags are stored as 0 or 1; the spare value and the two reserved bytes are carried as
  // stored, unchecked: nothing reads them, and set-up files from elsewhere may hold anything there.
  const struct {
    const char* name;
    UInt8 value;
  } flags[] = {{"lookup table", s.useLookupTable}, {"scale only", s.scaleOnly}};
  for (const auto& f : flags)
    if (f.value > 1)
      ThrowLException(paramErr, "Cineon set-up: {} flag {}, 0 or 1 allowed", f.name, f.value);
  // The counts place the green and blue tables inside the 4096 entries a table holds.
  if (s.tableChannels > 4)
    ThrowLException(paramErr, "Cineon set-up: table channels {}, 0 to 4 allowed", s.tableChannels);
  // Together with the channel limit this bounds the table: 4 channels of 1024 entries are exactly
  // 4096.
  if (s.tableEntries > 1024)
    ThrowLException(paramErr, "Cineon set-up: table entries {}, 0 to 1024 allowed", s.tableEntries);
  // Reached only when nothing threw, so a failed read leaves the caller's settings whole.
  settings = s;
  return noErr;
}

// Floats are compared exactly, so the smallest change counts as different. Clip::ApplySettings
// relies on this to decide whether loaded frames must be read again.
bool CineonSettingsEqual(const CineonSettings& a, const CineonSettings& b) {
  return a.redOffset == b.redOffset && a.greenOffset == b.greenOffset &&
         a.blueOffset == b.blueOffset && a.blackRef == b.blackRef && a.whiteRef == b.whiteRef &&
         a.softClip == b.softClip && a.gammaPercent == b.gammaPercent &&
         a.spareValue == b.spareValue && a.lookupTable == b.lookupTable &&
         a.reserved[0] == b.reserved[0] && a.reserved[1] == b.reserved[1] &&
         a.useLookupTable == b.useLookupTable && a.tableChannels == b.tableChannels &&
         a.tableEntries == b.tableEntries && a.scaleOnly == b.scaleOnly;
}
