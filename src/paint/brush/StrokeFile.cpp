/*
 * Converts recorded strokes to and from bytes and answers frame and point questions about stroke
 * lists. One layout template visits the fields of a record in file order; the object passed to it
 * decides whether a visit appends the field or fills it in. The version stands in front of each
 * record and is handled by the caller, because the layout needs it to choose its branches. Reading
 * checks the bytes left before it takes or allocates anything, and reports damage by throwing.
 */
#include "paint/brush/StrokeFile.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#include "base/FilePaths.h"
#include "paint/brush/BrushSettings.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

namespace {

// The most an FX block can take: the path string, then the settings with the longest name.
constexpr size_t kMostFXBlock = 256 + 127 + 255;

// Holds references to the output vector and the folder, so both must outlive it. Several writers
// may append to the same vector in turn, since the position is simply its end.
class Writer {
 public:
  Writer(std::vector<UInt8>& out, const FSSpec& base) : mOut(out), mBase(base) {}
  static constexpr bool kReading = false;
  template <typename T>
  void Field(T& v, const char*) {
    if constexpr (std::is_floating_point_v<T>) {
      // Shifts need an integer, so the bit pattern is copied rather than the value converted; 1.5
      // keeps its fraction this way.
      std::conditional_t<sizeof(T) == 8, UInt64, UInt32> bits;
      std::memcpy(&bits, &v, sizeof bits);
      Put(UInt64(bits), sizeof bits);
    } else {
      Put(UInt64(std::make_unsigned_t<T>(v)), sizeof(T));
    }
  }
  void Bytes(std::vector<UInt8>& b, const char*) { mOut.insert(mOut.end(), b.begin(), b.end()); }
  void Need(SInt32, size_t, const char*) {}
  // The preset file and settings go through their owners' stream forms.
  void FXBlock(StrokeRecord& s) {
    // The owners write to a stream, not a vector, so the block is built aside and then copied. The
    // marker stands at the end after writing and must go back to 0 before the read.
    LHandleStream stream;
    WriteFileRefAsPath(stream, mBase, s.fxBrushFile);
    WriteFXBrushSettings(s.fxSettings, stream);
    const SInt32 n = stream.GetLength();
    const size_t at = mOut.size();
    mOut.resize(at + size_t(n));
    stream.SetMarker(0);
    stream.ReadBlock(mOut.data() + at, n);
  }

 private:
  void Put(UInt64 v, size_t n) {
    // Highest byte first, whatever the machine's own order: 0x1234 in two bytes is pushed as 0x12,
    // 0x34. The test decrements i, so the unsigned counter ends cleanly after byte 0.
    for (size_t i = n; i-- > 0;) mOut.push_back(UInt8(v >> (8 * i)));
  }
  std::vector<UInt8>& mOut;
  const FSSpec& mBase;
};

// Reads from the caller's bytes without copying them, so they must stay valid while it is in use.
// mAt is the position of the next unread byte and moves on after a successful read.
class Reader {
 public:
  Reader(const UInt8* bytes, size_t size, const FSSpec& base)
      : mBytes(bytes), mSize(size), mBase(base) {}
  static constexpr bool kReading = true;
  size_t Left() const { return mSize - mAt; }
  template <typename T>
  void Field(T& v, const char* field) {
    if (Left() < sizeof(T))
      ThrowLException(eofErr, "recorded strokes: {} cut off, {} of {} bytes there", field, Left(),
                      sizeof(T));
    UInt64 u = 0;
    for (size_t i = 0; i < sizeof(T); ++i) u = (u << 8) | mBytes[mAt + i];
    mAt += sizeof(T);
    if constexpr (std::is_floating_point_v<T>) {
      using Bits = std::conditional_t<sizeof(T) == 8, UInt64, UInt32>;
      const Bits bits = Bits(u);
      std::memcpy(&v, &bits, sizeof bits);
    } else {
      // Going through the unsigned type of the same width restores the sign: bytes FF FE become
      // 0xFFFE and, as an SInt16, -2.
      v = T(std::make_unsigned_t<T>(u));
    }
  }
  // The block's length is already in b's size, checked by Need.
  void Bytes(std::vector<UInt8>& b, const char*) {
    if (b.empty()) return;  // an empty vector's data() may be null
    std::memcpy(b.data(), mBytes + mAt, b.size());
    mAt += b.size();
  }
  // Checks count items of itemSize bytes against the bytes left, before anything is allocated.
  void Need(SInt32 count, size_t itemSize, const char* field) {
    // Divides instead of multiplying, so a huge count cannot overflow the test. With 100 bytes
    // left and 20-byte items, 5 passes and 6 throws.
    if (count < 0 || size_t(count) > Left() / itemSize)
      ThrowLException(eofErr, "recorded strokes: {} {}, the {} bytes left hold at most {}", field,
                      count, Left(), Left() / itemSize);
  }
  // Only the block's own bytes at most are handed to the owners' stream readers, so a file of
  // many FX strokes is not copied over and over.
  void FXBlock(StrokeRecord& s) {
    // The path string starts with its length byte, so a length of 10 needs 11 bytes. The first
    // test must come first: with nothing left there is no length byte to look at.
    if (Left() < 1 || Left() - 1 < mBytes[mAt])
      ThrowLException(eofErr, "recorded strokes: FX brush file cut off, {} of {} bytes there",
                      Left(), Left() < 1 ? 1 : 1 + mBytes[mAt]);
    LHandleStream stream;
    stream.WriteBlock(mBytes + mAt, SInt32(std::min(Left(), kMostFXBlock)));
    stream.SetMarker(0);
    try {
      ReadFileRefFromPath(stream, mBase, s.fxBrushFile);
    } catch (const LException& e) {
      ThrowLException(eofErr, "recorded strokes: FX brush file: {}", e.what());
    }
    const SInt32 settingsAt = stream.GetMarker();
    try {
      ReadFXBrushSettings(s.fxSettings, stream);
    } catch (const LException& e) {
      // A short stream throws bare eofErr; any other failure says its own words.
      if (e.GetErrorCode() == eofErr)
        ThrowLException(eofErr, "recorded strokes: FX brush settings cut off, {} bytes there",
                        Left() - size_t(settingsAt));
      ThrowLException(eofErr, "recorded strokes: {}", e.what());
    }
    // The stream may also hold the start of the next stroke, so the position advances by what the
    // owners consumed, not by the stream's length.
    mAt += size_t(stream.GetMarker());
  }

 private:
  const UInt8* mBytes;
  size_t mSize;
  const FSSpec& mBase;
  size_t mAt = 0;
};

// The one layout both directions walk, so reader and writer cannot drift apart.
template <typename IO>
void StrokeLayout(IO& io, StrokeRecord& s, SInt32 v) {
  // The order of these calls is the file format, and so is each member's type, since Field takes
  // sizeof(T) bytes. Widening or moving a member's call would make existing files unreadable.
  io.Field(s.toolId, "tool id");
  io.Field(s.spareA, "spare value");
  io.Field(s.paletteBrushIndex, "brush index");
  BrushRecord& b = s.brush;
  io.Field(b.kind, "brush kind");
  io.Field(b.spacing, "brush spacing");
  io.Field(b.size, "brush size");
  io.Field(b.reservedA, "brush reserved A");
  io.Field(b.reservedB, "brush reserved B");
  io.Field(b.hardness, "brush hardness");
  io.Field(b.style, "brush style");
  io.Field(b.bounds.top, "brush bounds");
  io.Field(b.bounds.left, "brush bounds");
  io.Field(b.bounds.bottom, "brush bounds");
  io.Field(b.bounds.right, "brush bounds");
  io.Field(b.reservedC, "brush reserved C");
  // The tip pointer has no meaning in a file. Four zero bytes hold its place when writing, and
  // whatever stands there is dropped when reading.
  SInt32 tipPlaceholder = 0;
  io.Field(tipPlaceholder, "brush tip");
  io.Field(b.customA.v, "brush custom point");
  io.Field(b.customA.h, "brush custom point");
  io.Field(b.customB.v, "brush custom point");
  io.Field(b.customB.h, "brush custom point");
  io.Field(s.spacingPercent, "spacing percent");
  io.Field(s.spacingPixels, "spacing pixels");
  for (RGBColor* c : {&s.colour1, &s.colour2}) {
    io.Field(c->red, "colour");
    io.Field(c->green, "colour");
    io.Field(c->blue, "colour");
  }
  io.Field(s.opacity, "opacity");
  io.Field(s.frame, "frame");
  if (v >= 4) {
    io.Field(s.sourceX, "source position");
    io.Field(s.sourceY, "source position");
  } else {
    // Older records keep whole numbers, so 12.75 is written as 12. The truncated value is stored
    // back into s in both directions, which is why the writer works on a copy.
    SInt32 x = SInt32(s.sourceX), y = SInt32(s.sourceY);
    io.Field(x, "source position");
    io.Field(y, "source position");
    s.sourceX = float(x);
    s.sourceY = float(y);
  }
  io.Field(s.toolByte, "tool byte");
  io.Field(s.paintChannel, "paint channel");
  io.Field(s.paintTargetKind, "paint target");
  io.Field(s.brushMode, "brush mode");
  io.Field(s.spareB, "spare value");
  io.Field(s.superCloneSource, "clone source");
  io.Field(s.pressureOpacity, "pressure flags");
  io.Field(s.pressureSize, "pressure flags");
  io.Field(s.paintAlpha, "paint alpha");
  io.Field(s.restoreFromFootage, "restore flag");
  io.Field(s.frameBounds.top, "frame bounds");
  io.Field(s.frameBounds.left, "frame bounds");
  io.Field(s.frameBounds.bottom, "frame bounds");
  io.Field(s.frameBounds.right, "frame bounds");
  io.Field(s.scale, "scale");
  // Three float slots follow the scale: written as 0, skipped on reading. Without them every later
  // field would shift by 12 bytes.
  for (int i = 0; i < 3; ++i) {
    float unused = 0;
    io.Field(unused, "scale");
  }
  // When an older record is read, the members it lacks keep the defaults of a fresh StrokeRecord.
  // When one is written, they are left out.
  if (v >= 1) {
    io.Field(s.toneRange, "tone range");
    io.Field(s.sharpen, "sharpen");
    io.Field(s.dodge, "dodge");
    io.Field(s.wireMode, "wire mode");
    io.Field(s.seamWidth, "seam width");
    io.Field(s.noise, "noise");
    io.Field(s.spareC, "spare value");
    io.Field(s.relativeTo, "relative to");
    io.Field(s.angle, "angle");
    io.Field(s.sampling, "sampling");
    io.Field(s.noiseOn, "noise on");
    io.Field(s.frameOffset, "frame offset");
    io.Field(s.lineWidth, "line width");
    io.Field(s.toleranceRed, "tolerance");
    io.Field(s.toleranceGreen, "tolerance");
    io.Field(s.toleranceBlue, "tolerance");
    io.Field(s.fillBlendMode, "fill blend mode");
    // These sit in the middle of the version 1 fields, so the test has to stay here; moved to the
    // end, it would misplace the fields that follow.
    if (v >= 2) {
      io.Field(s.cartoonFill, "cartoon fill");
      io.Field(s.cartoonRadius, "cartoon radius");
    }
    io.Field(s.fillPaintChannel, "fill paint channel");
    io.Field(s.rgbTolerances, "tolerance flag");
    io.Field(s.antiAlias, "anti-alias");
    if (v >= 4) {
      io.Field(s.preserve, "preserve flag");
      io.Field(s.one, "preserve flag");
    }
  }
  SInt32 n = SInt32(s.points.size());
  io.Field(n, "point count");
  // A point takes two doubles and a 32-bit pressure, 20 bytes, from version 4 on, and three 32-bit
  // integers, 12 bytes, before. Both sizes must follow any change to the loop below.
  io.Need(n, v >= 4 ? 20 : 12, "point count");
  if constexpr (IO::kReading) s.points.resize(size_t(n));
  for (RecordedPoint& p : s.points) {
    if (v >= 4) {
      io.Field(p.x, "point");
      io.Field(p.y, "point");
    } else {
      SInt32 x = SInt32(p.x), y = SInt32(p.y);
      io.Field(x, "point");
      io.Field(y, "point");
      p.x = x;
      p.y = y;
    }
    io.Field(p.pressure, "point pressure");
    // Derived after the pressure is in: 255 gives 1.0 and 51 gives 0.2.
    if constexpr (IO::kReading) p.pressureFraction = float(p.pressure) / kMaxTabletPressure;
  }
  SInt32 m = SInt32(s.extra.size());
  io.Field(m, "extra length");
  io.Need(m, 1, "extra length");
  if constexpr (IO::kReading) s.extra.resize(size_t(std::max<SInt32>(m, 0)));
  io.Bytes(s.extra, "extra data");
  if (v >= 3) {
    // Reduced to 0 or 1 both ways, so a stored 7 reads as 1. The block follows only a set flag;
    // without one the file name and settings keep their defaults.
    UInt8 hasFxBrush = s.hasFxBrush != 0 ? 1 : 0;
    io.Field(hasFxBrush, "FX brush flag");
    s.hasFxBrush = hasFxBrush != 0 ? 1 : 0;
    if (s.hasFxBrush != 0) io.FXBlock(s);
  }
}

}  // namespace

void WriteStrokeRecord(std::vector<UInt8>& out, const StrokeRecord& stroke, SInt32 version,
                       const FSSpec& programFolder) {
  Writer w(out, programFolder);
  // The layout takes a non-const record because reading shares it, and it writes rounded positions
  // back for old versions; the caller's stroke must not change.
  StrokeRecord s = stroke;
  w.Field(version, "version");
  StrokeLayout(w, s, version);
}

std::vector<UInt8> WriteStrokeFile(const std::vector<StrokeRecord>& strokes,
                                   const FSSpec& programFolder) {
  std::vector<UInt8> out;
  Writer w(out, programFolder);
  SInt32 version = kStrokeFileVersion, count = SInt32(strokes.size());
  w.Field(version, "file version");
  w.Field(count, "stroke count");
  // Passes the current record version rather than s.version, so a stroke read from an old file is
  // written in the new layout.
  for (const StrokeRecord& s : strokes)
    WriteStrokeRecord(out, s, kStrokeRecordVersion, programFolder);
  return out;
}

SInt16 ReadStrokeFile(const UInt8* bytes, size_t size,
                      const std::function<void(StrokeRecord&&)>& sink,
                      const FSSpec& programFolder) {
  Reader in(bytes, size, programFolder);
  SInt32 version = 0, count = 0;
  in.Field(version, "file version");
  if (version > kStrokeFileVersion) return 1;
  in.Field(count, "stroke count");
  // No stroke is shorter than its fixed fields of version 0.
  constexpr size_t kLeastStroke = 144;
  // The 144 bytes include the record version and the two length fields for points and extra data.
  // With 1000 bytes left, a count of 6 passes and 7 throws before the first stroke is read.
  in.Need(count, kLeastStroke, "stroke count");
  for (SInt32 i = 0; i < count; ++i) {
    // A fresh record each time: the last one was moved into the sink, and fields an old version
    // lacks must not carry over from it.
    StrokeRecord s;
    in.Field(s.version, "stroke version");
    // Tested before the layout runs, because the version decides which fields are expected.
    if (s.version < 0 || s.version > kStrokeRecordVersion)
      ThrowLException(eofErr, "recorded strokes: stroke version {}, 0 to {} allowed", s.version,
                      kStrokeRecordVersion);
    StrokeLayout(in, s, s.version);
    sink(std::move(s));
  }
  return noErr;
}

SInt32 GetFirstStrokeFrame(const std::vector<StrokeRecord>& strokes) {
  return strokes.empty() ? 0 : strokes.front().frame;
}

SInt32 GetLastStrokeFrame(const std::vector<StrokeRecord>& strokes) {
  SInt32 last = -65000;
  for (const StrokeRecord& s : strokes) last = std::max(last, s.frame);
  return last;
}

SInt32 CountStrokePoints(const std::vector<StrokeRecord>& strokes) {
  SInt32 n = 0;
  for (const StrokeRecord& s : strokes) n += SInt32(s.points.size());
  return n;
}

std::vector<SInt32> PlanStrokeBudget(const std::vector<SInt32>& pointCounts, SInt32 budget) {
  std::vector<SInt32> limits(pointCounts.size(), budget > 0 ? -1 : 0);
  if (budget <= 0) return limits;
  // Counts 3, 4, 5 with budget 5 give 0, 2, -1: the first fits whole, the second gets the 2 points
  // left, the third keeps its starting -1. A stroke that uses up the budget exactly gets its own
  // count instead of 0, which paints the same points. Negative counts are taken as 0.
  SInt32 done = 0;
  for (size_t i = 0; i < pointCounts.size() && done < budget; ++i) {
    const SInt32 n = std::max<SInt32>(pointCounts[i], 0);
    if (done + n < budget) {
      limits[i] = 0;
      done += n;
    } else {
      limits[i] = budget - done;
      done = budget;
    }
  }
  return limits;
}

SInt32 CycledStrokeFrame(const std::vector<StrokeRecord>& strokes, SInt32 index) {
  // Widened to 64 bits so that the span and the sum cannot overflow. With frames 10 to 14 the span
  // is 5, and index 7 gives 10 + 2 = 12. An empty list gives a negative span and so returns 0.
  const SInt64 first = GetFirstStrokeFrame(strokes), last = GetLastStrokeFrame(strokes);
  const SInt64 span = last - first + 1;
  // A first stroke later than all others (frames recorded out of order) leaves no span to cycle.
  if (span <= 0 || index < 0) return SInt32(first);
  return SInt32(first + SInt64(index) % span);
}
