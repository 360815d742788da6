/*
 * Saves one motion-blur record to a stream and loads it back with its values checked. Writing
 * hands over to the record's own stream form. Reading tests the length and version first, fills a
 * local copy by the layout of that version, and checks the copy's ranges. The caller's settings
 * are assigned last, so a throw or a newer version leaves them untouched.
 */
#include "roto/MotionBlurSettingsFile.h"

#include <cmath>

#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

namespace {

// What the dialog and the renderer can use: angles as the dialog holds them, a count the
// renderer's loop can take (it caps it at 1000 itself) and a multiplier it can scale by.
void CheckFields(const std::string& file, const RotosplineMotionBlurSettings& r) {
  auto angle = [&](const char* field, SInt32 value) {
    if (value < 0 || value > 360)
      ThrowLException(kGenericError, "motion blur settings file \"{}\": {} {}, 0 to 360 allowed",
                      file, field, value);
  };
  angle("shutter angle", r.shutterAngle);
  angle("start angle", r.startAngle);
  if (r.sampleCount < 0)
    ThrowLException(kGenericError,
                    "motion blur settings file \"{}\": sample count {}, 0 or more allowed", file,
                    r.sampleCount);
  // The finite test is needed as well, because a NaN compares false with 0 and would pass the
  // second one.
  if (!std::isfinite(r.sampleMultiplier) || r.sampleMultiplier < 0.0f)
    ThrowLException(kGenericError,
                    "motion blur settings file \"{}\": sample multiplier {}, a number of 0 or more "
                    "allowed",
                    file, double(r.sampleMultiplier));
}

}  // namespace

void WriteMotionBlurSettingsFile(LStream& stream, const RotosplineMotionBlurSettings& settings) {
  settings.Write(stream);
}

bool ReadMotionBlurSettingsFile(LStream& s, const std::string& file,
                                RotosplineMotionBlurSettings& settings) {
  s.SetMarker(0);
  const SInt32 length = s.GetLength();
  if (length < 4)
    ThrowLException(kGenericError, "motion blur settings file \"{}\": {} bytes, no version", file,
                    length);
  const SInt32 version = s.ReadInt32();
  // Tested before the length, since the sizes below say nothing about a newer layout.
  if (version > RotosplineMotionBlurSettings::kStreamVersion) return false;
  if (version < 1)
    ThrowLException(kGenericError, "motion blur settings file \"{}\": version {}, 1 or 2 known",
                    file, version);
  const SInt32 need = version == 1 ? kMotionBlurFileV1Bytes : kMotionBlurFileBytes;
  // A longer file is accepted and its extra bytes are not read.
  if (length < need)
    ThrowLException(kGenericError,
                    "motion blur settings file \"{}\": version {} needs {} bytes, the file has {}",
                    file, version, need, length);
  RotosplineMotionBlurSettings r = settings;
  if (version == 1) {
    // Compared with 0 and not cast, as a cast of 256 to a byte would give 0.
    r.enabled = s.ReadInt32() != 0 ? 1 : 0;
    r.shutterAngle = s.ReadInt32();
    r.startAngle = s.ReadInt32();
    r.sampleCount = s.ReadInt32();
    r.automaticCount = s.ReadInt32() != 0 ? 1 : 0;
    r.sampleMultiplier = s.ReadFloat32();
  } else {
    // The record's Read takes the version itself, so the stream goes back to the start. It returns
    // false just for a newer version, which has been ruled out above.
    s.SetMarker(0);
    r.Read(s);
  }
  CheckFields(file, r);
  settings = r;
  return true;
}
