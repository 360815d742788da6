/*
 * Writes curves with a short header to a stream, reads them back, and adapts a curve to another
 * clip. The reader works in locals and hands them over only at the end, so a refusal or an
 * exception never leaves a half-read set. The two fitting functions change one curve in place, the
 * first in time through its keys, the second in space through its points.
 */
#include "roto/RotosplineFile.h"

#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

namespace {

// The smallest curve record of any version: version, empty name, colour, four flag bytes, matte
// mode, a reserved byte, feather mode and amount, motion blur, three reserved words and an empty
// key count. A count beyond what the bytes left could hold is refused before any curve is made.
constexpr SInt64 kMinCurveRecordBytes = 4 + 1 + 6 + 4 + 4 + 1 + 4 + 4 + 1 + 3 * 4 + 4;

void Need(LStream& stream, SInt64 bytes, const char* field) {
  if (stream.GetBytesRemaining() < bytes)
    ThrowLException(kGenericError, "rotospline file: {} needs {} bytes, {} left", field, bytes,
                    stream.GetBytesRemaining());
}

}  // namespace

void WriteRotosplineFile(LStream& s, const RotosplineFileHeader& header,
                         const std::vector<const CurveClass*>& curves) {
  // The constant is written, not header.version, so a header read from a version 1 file is saved
  // as version 3.
  s.WriteInt32(kRotosplineFileVersion);
  s.WriteInt32(SInt32(curves.size()));
  s.WriteRect(header.frame);
  header.blur.Write(s);
  s.WriteUInt8(0);
  s.WriteRect(header.working);
  for (const CurveClass* c : curves) c->Write(s);
}

SInt16 ReadRotosplineFile(LStream& s, RotosplineFileHeader& header,
                          std::vector<std::unique_ptr<CurveClass>>& curves, std::string& why) {
  // Emptied before the first check, so the caller's old curves are gone even on failure, while
  // header changes only on success.
  curves.clear();
  why.clear();
  Need(s, 4, "version");
  const SInt32 version = s.ReadInt32();
  if (version < 1 || version > kRotosplineFileVersion) {
    why = "rotospline file: version " + std::to_string(version) + ", 1 to 3 known";
    return kRotosplineFileNewer;
  }
  // The version's 4 bytes are already consumed, so 25 more must follow in version 1 and 43
  // otherwise.
  Need(s, (version == 1 ? kRotosplineFileV1HeaderBytes : kRotosplineFileHeaderBytes) - 4, "header");
  RotosplineFileHeader h;
  h.version = version;
  const SInt32 count = s.ReadInt32();
  h.frame = s.ReadRect();
  if (version == 1) {
    s.ReadUInt8();
    for (int i = 0; i < 3; ++i) s.ReadInt32();
    h.working = h.frame;
  } else {
    const SInt64 blurAt = s.GetMarker();
    if (!h.blur.Read(s))
      ThrowLException(kGenericError, "rotospline file: motion-blur record at {} of a newer version",
                      blurAt);
    s.ReadUInt8();
    h.working = s.ReadRect();
  }
  // The 64-bit product cannot overflow for any 32-bit count. A record takes at least 45 bytes, so
  // a count of 10 needs 450 bytes left.
  if (count < 0 || SInt64(count) * kMinCurveRecordBytes > s.GetBytesRemaining())
    ThrowLException(kGenericError, "rotospline file: curve count {}, {} bytes left", count,
                    s.GetBytesRemaining());
  std::vector<std::unique_ptr<CurveClass>> read;
  for (SInt32 i = 0; i < count; ++i) {
    const SInt64 at = s.GetMarker();
    auto curve = std::make_unique<CurveClass>();
    std::string curveWhy;
    const SInt16 code = curve->Read(s, &curveWhy);
    if (code != 0) {
      why = "rotospline file: curve " + std::to_string(i + 1) + " at " + std::to_string(at) +
            (curveWhy.empty() ? std::string(": refused") : ": " + curveWhy);
      return code;
    }
    read.push_back(std::move(curve));
  }
  header = h;
  curves = std::move(read);
  return 0;
}

void FitCurveToFrameRange(CurveClass& curve, SInt32 first, SInt32 last) {
  // The nearest key strictly before `frame`; none: false.
  auto keyBefore = [&](SInt32 frame, SInt32& found) {
    bool any = false;
    // The last match wins, which gives the nearest key only because the keys stand in ascending
    // frame order.
    for (const CurveKeyFrame& key : curve.GetKeys())
      if (key.frame < frame) {
        found = key.frame;
        any = true;
      }
    return any;
  };
  SInt32 found = 0;
  if (keyBefore(first, found)) {
    const bool shown = curve.IsKeyShownAt(found);
    curve.AddKeyAt(first);
    curve.SetKeyShownAt(first, shown);
  }
  // Runs after the step for first, so a key added there can supply the flag: with keys at 5 and 50
  // and a range of 10 to 40, the key at 40 copies 10, which copied 5. With no key before last, the
  // flag stays as AddKeyAt left it.
  if (!curve.GetKeys().empty() && curve.GetKeys().back().frame > last) {
    curve.AddKeyAt(last);
    if (keyBefore(last, found)) curve.SetKeyShownAt(last, curve.IsKeyShownAt(found));
  }
}

void FitCurveToFrameSize(CurveClass& curve, SInt32 choice, const Rect& saved, const Rect& clip) {
  switch (choice) {
    case kResizeCentre:
      curve.RecentrePoints(saved, clip);
      break;
    case kResizeStretch:
      curve.StretchPoints(saved, clip);
      break;
    case kResizeScaleKeepRatio:
      curve.FitPoints(saved, clip);
      break;
    default:
      break;
  }
}
