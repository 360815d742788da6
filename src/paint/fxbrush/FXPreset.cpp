/*
 * Saves and loads FX brushes as a chain of big-endian records, each a 4-byte tag, a 4-byte payload
 * length and the payload. Saving writes 'type' and 'vers', reserves a contents table, then adds
 * the patterns, parameters and thumbnail, filling in a table entry just before each of those
 * blocks. Loading insists on the first two records and then takes the rest in whatever order they
 * come until the done tag, stepping over what it does not know. One set of tag tables serves both
 * directions, so a field added there is both written and read. Format errors are thrown as
 * FXPresetError, file errors as FXStreamError and lack of memory as CxMemoryException.
 */
#include "paint/fxbrush/FXPreset.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "paint/fxbrush/FXEngineState.h"
#include "paint/fxbrush/FXPresetFormat.h"
#include "platform/classlib/LFile.h"
#include "platform/toolbox/Endian.h"
#include "platform/toolbox/Files.h"

namespace {

// The zlib version the format was first written with; zlib only compares its major number.
constexpr const char* kZlibVersion = "1.1.3";

// Makes a tag readable in an error message. Four printable ASCII bytes come out in quotes, as
// 'sizA'; a single byte outside 0x20 to 0x7E turns the whole tag into hex, so 1 reads 0x00000001.
std::string Quoted(uint32_t tag) {
  char text[16];
  bool printable = true;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const unsigned c = (tag >> shift) & 0xFF;
    printable = printable && c >= 0x20 && c < 0x7F;
  }
  if (printable)
    std::snprintf(text, sizeof text, "'%c%c%c%c'", char(tag >> 24), char(tag >> 16), char(tag >> 8),
                  char(tag));
  else
    std::snprintf(text, sizeof text, "0x%08X", unsigned(tag));
  return text;
}

// Marked noreturn because callers go on as if the checked condition holds.
[[noreturn]] void Fail(int32_t code, const std::string& what) {
  throw FXPresetError{code, "FX-brush preset: " + what};
}

// Allocation failure leaves as CxMemoryException, the same type FXImage::Resize throws, so callers
// handle one kind.
template <typename T>
std::vector<T> Buffer(size_t n) {
  try {
    return std::vector<T>(n);
  } catch (const std::bad_alloc&) {
    throw CxMemoryException{};
  }
}

// Values from a file are held to the setters' ranges, so a preset cannot hand the renderer a
// size or fraction it would never get from the options dialog. Unbounded fields lose only
// non-finite values, which the renderer's integer conversions cannot take.
double Ranged(double v, double high) {
  // NaN must go first: both comparisons below are false for it and would let it through.
  // Infinities need no test, as they clamp to 0 or high.
  if (std::isnan(v)) return 0;
  return v < 0 ? 0 : v > high ? high : v;
}
double Finite(double v) { return std::isfinite(v) ? v : 0; }

// One numeric setting that both brush ends have. tag[0] is for end A and tag[1] for end B; the
// value lives in member or, when that is null, in effectAmount[effect]. high is the upper limit
// applied on reading, the lower one being 0.
struct EndField {
  uint32_t tag[2];
  double FXBrushEnd::*member;  // null for the effect amounts
  int32_t effect;
  double high;
};

// Drives both the writer and the reader. The row order is the order of the records in a saved
// file, but the reader matches by tag and does not depend on it.
const EndField kEndFields[] = {
    {{'sizA', 'sizB'}, &FXBrushEnd::size, -1, 999},
    {{'opaA', 'opaB'}, &FXBrushEnd::opacity, -1, 100},
    {{'tapA', 'tapB'}, &FXBrushEnd::feather, -1, 100},
    {{'sweA', 'sweB'}, &FXBrushEnd::spacing, -1, 999},
    {{'ef1A', 'ef1B'}, nullptr, 0, 100},
    {{'ef2A', 'ef2B'}, nullptr, 1, 100},
};

// Returns a reference so the reader can assign through it; the const overload serves the writer.
double& EndValue(FXBrushEnd& end, const EndField& f) {
  return f.member ? end.*f.member : end.effectAmount[f.effect];
}
double EndValue(const FXBrushEnd& end, const EndField& f) {
  return f.member ? end.*f.member : end.effectAmount[f.effect];
}

// In the two-element tables the index is the brush end, except in kEffectTags, where it is the
// effect slot. The four-element ones hold the tag or code of value n at index n - 1, so reordering
// them changes the meaning of saved files.
constexpr uint32_t kColorTags[2] = {'colA', 'colB'};
constexpr uint32_t kTintTags[2] = {'clzA', 'clzB'};
constexpr uint32_t kEffectTags[2] = {'eff1', 'eff2'};
constexpr uint32_t kFeatherTags[4] = {'tped', 'tpce', 'tpup', 'tplo'};  // types 1 to 4
constexpr uint32_t kEffectCodes[4] = {'difu', 'bled', 'spin', 'shak'};  // types 1 to 4
constexpr uint32_t kSourceCodes[4] = {'sped', 'dire', 'pres', 'tilt'};  // sources 1 to 4
constexpr uint32_t kDynamicsTags[kFXParamCount] = {'swsr', 'clsr', 'szsr', 'spsr',
                                                   'opsr', 'tpsr', 'e1sr', 'e2sr'};
constexpr uint32_t kTagAngle = 'angl';
constexpr uint32_t kTagTracked = 'trkd';
constexpr uint32_t kTagBorderOn = 'bdon';
constexpr uint32_t kTagBorderWidth = 'bord';
constexpr uint32_t kTagBorderColor = 'brdc';

// Gives -1 for an unknown code. Callers whose values start at 1 add 1 to the index, which turns
// "not found" into 0.
int32_t IndexOf(const uint32_t* codes, int32_t n, uint32_t code) {
  for (int32_t i = 0; i < n; ++i)
    if (codes[i] == code) return i;
  return -1;
}

// Works on the unsigned values as read, before any cast to int32_t, so a huge side cannot pass as
// a negative one.
void CheckPatternSize(uint32_t tag, uint32_t width, uint32_t height) {
  if (width < 1 || width > kFXMaxPatternSide || height < 1 || height > kFXMaxPatternSide)
    Fail(kFXErrorCompressedData, Quoted(tag) + " pattern " + std::to_string(width) + " x " +
                                     std::to_string(height) + ", sides 1 to " +
                                     std::to_string(kFXMaxPatternSide) + " allowed");
}

// The width and height take 8 bytes. Callers subtract those from length afterwards, which needs
// length to be at least that.
void CheckPatternHead(uint32_t tag, uint32_t length) {
  if (length < uint32_t(kFXPatternHeadBytes))
    Fail(kFXErrorCompressedData,
         Quoted(tag) + " record of " + std::to_string(length) + " bytes, at least 8 expected");
}

}  // namespace

// ---- the record layer

void FXPresetFile::WriteTag(uint32_t tag, uint32_t length) {
  uint8_t b[8];
  WriteBE32(b, tag);
  WriteBE32(b + 4, length);
  Write(b, 8);
}

void FXPresetFile::WriteU32(uint32_t value) {
  uint8_t b[4];
  WriteBE32(b, value);
  Write(b, 4);
}

// Stored in single precision, so a double may come back slightly rounded. The bits are copied as
// an integer to get the same big-endian order as the other values.
void FXPresetFile::WriteFloat(double value) {
  const float f = float(value);
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  WriteU32(bits);
}

// Reads a record head and leaves the file at the payload. Callers may rely on the payload lying
// wholly within the file.
void FXPresetFile::ReadTag(uint32_t* tag, uint32_t* length) {
  const int64_t at = Tell();
  uint8_t b[8];
  try {
    Read(b, 8);
  } catch (const FXStreamError& e) {
    // Only running out of data means a missing 'done'; other file errors keep their own type and
    // code.
    if (e.code != eofErr) throw;
    Fail(eofErr, "file ends at offset " + std::to_string(at) + " before 'done'");
  }
  *tag = ReadBE32(b);
  *length = ReadBE32(b + 4);
  // What remains after the 8-byte head: in a file of 120 bytes, a record at offset 100 may claim
  // at most 12.
  const int64_t left = Length() - (at + 8);
  if (int64_t(*length) > left)
    Fail(eofErr, Quoted(*tag) + " record at offset " + std::to_string(at) + " claims " +
                     std::to_string(*length) + " bytes, " + std::to_string(left) + " left");
}

uint32_t FXPresetFile::ReadU32() {
  uint8_t b[4];
  Read(b, 4);
  return ReadBE32(b);
}

double FXPresetFile::ReadFloat() {
  const uint32_t bits = ReadU32();
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// Reserves a zeroed table: a 4-byte count and 8 bytes a slot. It must run before the first
// AddContentsEntry, and slots must cover all the entries added later, because records follow
// directly behind the table.
void FXPresetFile::BeginContents(int32_t slots) {
  const int32_t bytes = 4 + 8 * slots;
  WriteTag(kFXTagContents, uint32_t(bytes));
  mContentsOffset = Tell();
  mEntries = 0;
  uint8_t zeros[256] = {};
  for (int32_t left = bytes; left > 0; left -= 256) Write(zeros, left < 256 ? left : 256);
}

// Call this just before writing the block it names, since the current position becomes the entry's
// offset. It jumps back to the table, updates the count, writes the entry and returns to where it
// was.
void FXPresetFile::AddContentsEntry(uint32_t tag) {
  const int64_t p = Tell();
  mStream.Seek(mContentsOffset, 0);
  WriteU32(uint32_t(mEntries + 1));
  // The count has just been written, so the position is 4 bytes into the table. Entry 0 lands at
  // byte 4 and entry 1 at byte 12.
  mStream.Seek(8 * int64_t(mEntries), 1);
  WriteU32(tag);
  WriteU32(uint32_t(p));
  ++mEntries;
  mStream.Seek(p, 0);
}

// ---- writing

void CompressFXBrushBlock(FXPresetFile& file, uint32_t tag, const FXImage& image, int32_t level) {
  // The reader takes sides of 1 and more only: an empty pattern would make a file nothing reads.
  if (!image.Pixels())
    Fail(kFXErrorCompressedData, Quoted(tag) + " pattern is empty, sides 1 to " +
                                     std::to_string(kFXMaxPatternSide) + " allowed");
  // The compressed size is not known yet, so the head goes out with a provisional length and is
  // rewritten at the end.
  const int64_t start = file.Tell();
  file.WriteTag(tag, kFXPatternHeadBytes);
  file.WriteU32(uint32_t(image.Width()));
  file.WriteU32(uint32_t(image.Height()));

  // Both buffers are allocated before deflateInit_, so a failure here leaves no zlib state to
  // free.
  std::vector<uint8_t> out = Buffer<uint8_t>(kFXZipBufferBytes);
  std::vector<uint8_t> row = Buffer<uint8_t>(size_t(image.RowBytes()));
  z_stream z{};
  int result = deflateInit_(&z, level, kZlibVersion, int(sizeof(z_stream)));
  if (result == Z_MEM_ERROR) throw CxMemoryException{};
  if (result != Z_OK) Fail(kFXErrorCompressedData, "zlib error " + std::to_string(result));
  z.next_out = out.data();
  z.avail_out = kFXZipBufferBytes;
  // Writes the output buffer only when it is full; the last, partly filled one is written after
  // the stream ends.
  auto drain = [&] {
    if (z.avail_out == 0) {
      file.Write(out.data(), kFXZipBufferBytes);
      z.next_out = out.data();
      z.avail_out = kFXZipBufferBytes;
    }
  };
  try {
    for (int32_t y = 0; y < image.Height() && result == Z_OK; ++y) {
      const uint8_t* s = image.Pixels() + ptrdiff_t(y) * image.RowBytes();
      for (int32_t x = 0; x < image.Width(); ++x, s += 4) {  // blue, green, red, alpha in memory
        // The file holds red, green, blue, alpha, so blue and red change places on the way out.
        row[size_t(x) * 4 + 0] = s[2];
        row[size_t(x) * 4 + 1] = s[1];
        row[size_t(x) * 4 + 2] = s[0];
        row[size_t(x) * 4 + 3] = s[3];
      }
      z.next_in = row.data();
      z.avail_in = uInt(row.size());
      // One deflate call may stop with input left because the output is full, so a row is fed
      // until all of it is taken.
      while (z.avail_in > 0 && result == Z_OK) {
        result = deflate(&z, Z_NO_FLUSH);
        drain();
      }
    }
    // With Z_FINISH, deflate returns Z_OK while it still has output to hand over and Z_STREAM_END
    // once the stream is complete.
    while (result == Z_OK) {
      result = deflate(&z, Z_FINISH);
      drain();
    }
    file.Write(out.data(), int32_t(kFXZipBufferBytes - z.avail_out));
  } catch (...) {
    // zlib's state is not freed by z going out of scope, so a failed write must release it here.
    deflateEnd(&z);
    throw;
  }
  const uLong total = z.total_out;
  const int ended = deflateEnd(&z);
  // A finished stream takes deflateEnd's result, making Z_OK the one success value below. An
  // earlier error is kept.
  if (result == Z_STREAM_END) result = ended;
  if (result == Z_MEM_ERROR) throw CxMemoryException{};
  if (result != Z_OK) Fail(kFXErrorCompressedData, "zlib error " + std::to_string(result));

  const int64_t end = file.Tell();
  // start - end is negative: go back over the record, write the head again with the real length,
  // then return to the end so the next record follows on. The length counts the 8 bytes of width
  // and height as well as the stream.
  file.Skip(start - end);
  file.WriteTag(tag, uint32_t(total + kFXPatternHeadBytes));
  file.Skip(end - file.Tell());
}

void WriteFXBrushThumbnail(FXPresetFile& file, const FXImage& thumbnail) {
  const int32_t w = thumbnail.Width(), h = thumbnail.Height();
  // Three bytes a pixel, alpha dropped: a 10 x 4 thumbnail gives 120 + 8 = 128. An empty one gives
  // a record of 8 bytes with no rows.
  file.WriteTag(kFXTagThumbnail, uint32_t(w) * 3u * uint32_t(h) + kFXPatternHeadBytes);
  file.WriteU32(uint32_t(w));
  file.WriteU32(uint32_t(h));
  std::vector<uint8_t> row = Buffer<uint8_t>(size_t(w) * 3);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = thumbnail.Pixels() + ptrdiff_t(y) * thumbnail.RowBytes();
    for (int32_t x = 0; x < w; ++x, s += 4) {
      row[size_t(x) * 3 + 0] = s[2];
      row[size_t(x) * 3 + 1] = s[1];
      row[size_t(x) * 3 + 2] = s[0];
    }
    file.Write(row.data(), int32_t(row.size()));
  }
}

// Flags are records without payload: present means on, absent means off. The reader clears tint,
// tracked and borderOn before it starts, so that leaving one out here really turns it off.
void WriteFXBrushParameterTags(FXPresetFile& file, const FXBrush& brush) {
  for (int e = 0; e < 2; ++e) {
    file.WriteTag(kColorTags[e], 4);
    file.WriteU32(brush.ends[e].color);
  }
  for (const EndField& f : kEndFields)
    for (int e = 0; e < 2; ++e) {
      file.WriteTag(f.tag[e], 4);
      file.WriteFloat(EndValue(brush.ends[e], f));
    }
  for (int e = 0; e < 2; ++e)
    if (brush.ends[e].tint) file.WriteTag(kTintTags[e], 0);
  file.WriteTag(kTagAngle, 4);
  file.WriteFloat(brush.angle);
  if (brush.tracked) file.WriteTag(kTagTracked, 0);
  // A type outside 1 to 4 has no tag and is left out, as are such effects and dynamics sources
  // below.
  if (brush.featherType >= 1 && brush.featherType <= 4)
    file.WriteTag(kFeatherTags[brush.featherType - 1], 0);
  for (int i = 0; i < 2; ++i)
    if (brush.effectType[i] >= 1 && brush.effectType[i] <= 4) {
      file.WriteTag(kEffectTags[i], 4);
      file.WriteU32(kEffectCodes[brush.effectType[i] - 1]);
    }
  if (brush.borderOn) file.WriteTag(kTagBorderOn, 0);
  file.WriteTag(kTagBorderWidth, 4);
  file.WriteFloat(brush.borderWidth);
  file.WriteTag(kTagBorderColor, 4);
  file.WriteU32(brush.borderColor);
  for (int32_t p = 0; p < kFXParamCount; ++p) {
    const int32_t source = brush.dynamics[p];
    if (source < kFXSourceSpeed || source > kFXSourceTilt) continue;
    file.WriteTag(kDynamicsTags[p], 4);
    file.WriteU32(kSourceCodes[source - 1]);
  }
}

// 'type' and 'vers' must stay the first two records, as the reader accepts nothing else there.
// Each contents entry must directly precede its block.
void WriteFXBrushPreset(const FXBrush& brush, const FXImage& thumbnail, FXFileStream& stream) {
  FXPresetFile file(stream);
  file.WriteTag(kFXTagType, 4);
  file.WriteU32(kFXPresetKind);
  file.WriteTag(kFXTagVersion, 4);
  file.WriteU32(0);
  file.BeginContents(kFXContentsSlots);
  file.WriteTag(kFXTagCompression, 4);
  file.WriteU32(kFXCompressionZip);
  file.AddContentsEntry(kFXTagZipA);
  CompressFXBrushBlock(file, kFXTagZipA, brush.ends[0].pattern, Z_DEFAULT_COMPRESSION);
  file.AddContentsEntry(kFXTagZipB);
  CompressFXBrushBlock(file, kFXTagZipB, brush.ends[1].pattern, Z_DEFAULT_COMPRESSION);
  file.AddContentsEntry(kFXTagParameters);
  WriteFXBrushParameterTags(file, brush);
  file.AddContentsEntry(kFXTagThumbnail);
  WriteFXBrushThumbnail(file, thumbnail);
  file.WriteTag(kFXTagDone, 0);
  file.Cut();
}

// Writes to a temporary file beside the target and swaps it in only when complete, so a failed
// write leaves an existing preset as it was.
void WriteFXBrushPreset(const FXBrush& brush, const FXImage& thumbnail, const char* path) {
  FSSpec target, temporary;
  const std::string temporaryPath = std::string(path) + ".tmp";
  OSErr error = FSMakeFSSpecFromPath(path, &target);
  // fnfErr is expected: on a first save neither file exists yet, and the spec is still needed.
  if (error != noErr && error != fnfErr) throw FXStreamError{error};
  error = FSMakeFSSpecFromPath(temporaryPath.c_str(), &temporary);
  if (error != noErr && error != fnfErr) throw FXStreamError{error};
  FSpDelete(&temporary);  // left by a save that was cut off
  try {
    FXFileStream stream;
    stream.Open(temporaryPath.c_str(), true);
    WriteFXBrushPreset(brush, thumbnail, stream);
    // Closed before the swap, so the file is no longer open when it takes the target's place.
    stream.Close();
    error = ReplaceFileWith(target, temporary);
    if (error != noErr) throw FXStreamError{error};
  } catch (...) {
    // The stream has already been destroyed by the time control gets here, as it belongs to the
    // try block.
    FSpDelete(&temporary);
    throw;
  }
}

// ---- reading

void DecompressFXBrushBlock(FXPresetFile& file, FXImage& image, uint32_t length, uint32_t tag) {
  CheckPatternHead(tag, length);
  const uint32_t width = file.ReadU32();
  const uint32_t height = file.ReadU32();
  CheckPatternSize(tag, width, height);
  int64_t remaining = int64_t(length) - kFXPatternHeadBytes;
  const int64_t endOffset = file.Tell() + remaining;
  // 64-bit, so that the product with height below cannot overflow.
  const uint64_t rowBytes = uint64_t(width) * 4u;
  // Checked before Resize, so a tiny record claiming huge sides is refused without allocating the
  // image. The + 1 keeps the right side above zero for an empty payload.
  if (rowBytes * height > (uint64_t(remaining) + 1) * kFXMaxInflateRatio)
    Fail(kFXErrorCompressedData, Quoted(tag) + " pattern " + std::to_string(width) + " x " +
                                     std::to_string(height) + " cannot come from " +
                                     std::to_string(remaining) + " compressed bytes");
  image.Resize(int32_t(width), int32_t(height));

  std::vector<uint8_t> in = Buffer<uint8_t>(kFXZipBufferBytes);
  std::vector<uint8_t> row = Buffer<uint8_t>(size_t(rowBytes));
  // Never reads past the record, even when the buffer could take more, so the next record's bytes
  // stay in the file.
  auto refill = [&](z_stream& z) {
    const int32_t n = int32_t(remaining < kFXZipBufferBytes ? remaining : kFXZipBufferBytes);
    file.Read(in.data(), n);
    remaining -= n;
    z.next_in = in.data();
    z.avail_in = uInt(n);
  };
  z_stream z{};
  // zlib wants next_in and avail_in set before inflateInit_.
  refill(z);
  int result = inflateInit_(&z, kZlibVersion, int(sizeof(z_stream)));
  if (result == Z_MEM_ERROR) throw CxMemoryException{};
  if (result != Z_OK) Fail(kFXErrorCompressedData, "zlib error " + std::to_string(result));
  z.next_out = row.data();
  z.avail_out = uInt(rowBytes);
  uint32_t rows = 0;
  try {
    for (;;) {
      result = inflate(&z, Z_NO_FLUSH);
      // A row is converted only once it is full. This comes before the test of result because the
      // call that ends the stream may also complete the last row.
      if (z.avail_out == 0) {
        // After the last row the buffer is emptied once more, giving inflate room to reach the end
        // of the stream. Filling it again means a whole surplus row, which has no place in the
        // image.
        if (rows == height)
          Fail(kFXErrorCompressedData,
               Quoted(tag) + " holds more than its " + std::to_string(height) + " rows");
        uint8_t* d = image.Pixels() + ptrdiff_t(rows) * image.RowBytes();
        for (uint32_t x = 0; x < width; ++x, d += 4) {
          d[0] = row[x * 4 + 2];
          d[1] = row[x * 4 + 1];
          d[2] = row[x * 4 + 0];
          d[3] = row[x * 4 + 3];
        }
        ++rows;
        z.next_out = row.data();
        z.avail_out = uInt(rowBytes);
      }
      // Leaves on Z_STREAM_END as well as on errors; the two are told apart after inflateEnd.
      if (result != Z_OK) break;
      if (z.avail_in == 0) {
        // zlib still wants input but the record has none left. Reading on would take the next
        // record for pattern data.
        if (remaining == 0)
          Fail(kFXErrorCompressedData, Quoted(tag) + " record ends inside its stream");
        refill(z);
      }
    }
  } catch (...) {
    inflateEnd(&z);
    throw;
  }
  const int ended = inflateEnd(&z);
  if (result == Z_STREAM_END) result = ended;
  if (result == Z_MEM_ERROR) throw CxMemoryException{};
  if (result != Z_OK)
    Fail(kFXErrorCompressedData, Quoted(tag) + " stream: zlib error " + std::to_string(result));
  // Tell includes bytes loaded into the buffer, so the message adds those not consumed: an end at
  // 1000, a position of 900 and 20 bytes in the buffer make 120.
  if (file.Tell() != endOffset)
    Fail(kFXErrorCompressedData, Quoted(tag) + " stream ends " +
                                     std::to_string(endOffset - file.Tell() + z.avail_in) +
                                     " bytes before its record");
  // Rows the stream did not supply are clear, not what the image held before.
  if (rows < height)
    std::memset(image.Pixels() + ptrdiff_t(rows) * image.RowBytes(), 0,
                size_t(height - rows) * size_t(rowBytes));
}

// Reads an uncompressed pattern record straight into the image and reorders it in place. The
// payload may be longer than the pixels but not shorter: a 2 x 3 pattern needs 24 bytes, so a
// record of length 40 holds 32 and the last 8 are skipped.
void ReadFXBrushRawPattern(FXPresetFile& file, FXImage& image, uint32_t length, uint32_t tag) {
  CheckPatternHead(tag, length);
  const uint32_t width = file.ReadU32();
  const uint32_t height = file.ReadU32();
  CheckPatternSize(tag, width, height);
  const uint64_t bytes = uint64_t(width) * height * 4u;
  const uint64_t payload = uint64_t(length) - kFXPatternHeadBytes;
  if (bytes > payload)
    Fail(kFXErrorCompressedData, Quoted(tag) + " pattern " + std::to_string(width) + " x " +
                                     std::to_string(height) + " needs " + std::to_string(bytes) +
                                     " bytes, the record holds " + std::to_string(payload));
  image.Resize(int32_t(width), int32_t(height));
  uint8_t* p = image.Pixels();
  // The cast holds because Resize has thrown for anything above INT32_MAX bytes. p is not null, as
  // both sides are at least 1.
  file.Read(p, int32_t(bytes));
  for (uint64_t i = 0; i < bytes; i += 4) {  // red, green, blue, alpha to blue, green, red, alpha
    const uint8_t r = p[i];
    p[i] = p[i + 2];
    p[i + 2] = r;
  }
  if (payload > bytes) file.Skip(int64_t(payload - bytes));
}

// Replaces brush with what the records say; fields without a record keep the FXBrush defaults. It
// fills brush as it goes, so a throw leaves it partly loaded. When a tag is repeated, the later
// record wins.
void ReadFXBrushPresetRecords(FXPresetFile& file, FXBrush& brush, bool takeColorA,
                              bool takeColorB) {
  // Saved before the reset below wipes them. An end whose colour is not taken gets its old one
  // back only when the file has a colour record for it.
  const uint32_t kept[2] = {brush.ends[0].color, brush.ends[1].color};
  brush = FXBrush();
  for (int e = 0; e < 2; ++e) brush.ends[e].tint = 0;
  brush.borderOn = 0;
  brush.tracked = 0;
  const bool take[2] = {takeColorA, takeColorB};

  uint32_t tag = 0, length = 0;
  do {
    file.ReadTag(&tag, &length);
    // ReadTag has left the file at the payload, so this is where the next record starts, however
    // much of this one gets read.
    const int64_t payloadEnd = file.Tell() + length;
    // A value record needs its four bytes; more are skipped so the next record is found.
    auto value = [&]() {
      if (length < 4)
        Fail(kFXErrorNotPreset,
             Quoted(tag) + " record of " + std::to_string(length) + " bytes, 4 expected");
    };
    bool handled = false;
    // Tries the tags that come in pairs. The loop stops at the first match, and handled keeps the
    // chain below from looking at the tag again.
    for (int e = 0; e < 2 && !handled; ++e) {
      if (tag == kColorTags[e]) {
        value();
        const uint32_t c = file.ReadU32();
        brush.ends[e].color = take[e] ? c : kept[e];
        handled = true;
      } else if (tag == kTintTags[e]) {
        brush.ends[e].tint = 1;
        handled = true;
      } else if (tag == kEffectTags[e]) {
        value();
        // Here e is the effect slot, not a brush end: 'eff2' with 'spin' sets effectType[1] to 3.
        // An unknown code leaves the slot at its default.
        const int32_t i = IndexOf(kEffectCodes, 4, file.ReadU32());
        if (i >= 0) brush.effectType[e] = i + 1;
        handled = true;
      } else {
        for (const EndField& f : kEndFields)
          if (tag == f.tag[e]) {
            value();
            EndValue(brush.ends[e], f) = Ranged(file.ReadFloat(), f.high);
            handled = true;
            break;
          }
      }
    }
    // The empty branch lets a tag matched above skip the rest of the chain.
    if (handled) {
    } else if (tag == kTagAngle) {
      value();
      brush.angle = Finite(file.ReadFloat());
    } else if (tag == kTagBorderWidth) {
      value();
      brush.borderWidth = Finite(file.ReadFloat());
    } else if (tag == kTagBorderColor) {
      value();
      brush.borderColor = file.ReadU32();
    } else if (tag == kTagTracked) {
      brush.tracked = 1;
    } else if (tag == kTagBorderOn) {
      brush.borderOn = 1;
    } else if (IndexOf(kFeatherTags, 4, tag) >= 0) {
      brush.featherType = IndexOf(kFeatherTags, 4, tag) + 1;
    } else if (IndexOf(kDynamicsTags, kFXParamCount, tag) >= 0) {
      value();
      // 'pres' is at index 2 and gives source 3; an unknown code gives -1 + 1 = 0, which the
      // writer treats as nothing to save.
      brush.dynamics[IndexOf(kDynamicsTags, kFXParamCount, tag)] =
          IndexOf(kSourceCodes, 4, file.ReadU32()) + 1;
    } else if (tag == kFXTagCompression) {
      value();
      // The code is read but not used, because a pattern's own tag already says whether it is
      // compressed or raw.
      file.ReadU32();
    } else if (tag == kFXTagZipA || tag == kFXTagZipB) {
      DecompressFXBrushBlock(file, brush.ends[tag == kFXTagZipA ? 0 : 1].pattern, length, tag);
    } else if (tag == kFXTagRawA || tag == kFXTagRawB) {
      ReadFXBrushRawPattern(file, brush.ends[tag == kFXTagRawA ? 0 : 1].pattern, length, tag);
    }
    // Whatever a record did not read ('cont', 'thum', unknown tags, longer values) is passed.
    if (tag != kFXTagDone && file.Tell() < payloadEnd) file.Skip(payloadEnd - file.Tell());
  } while (tag != kFXTagDone);
}

// Checks the two leading records, then hands over to the record loop. brush is not touched until
// both have passed.
void ReadFXBrushPreset(FXBrush& brush, FXFileStream& stream, bool takeColorA, bool takeColorB) {
  FXPresetFile file(stream);
  uint32_t tag = 0, length = 0;
  uint32_t kind = 0;
  try {
    file.ReadTag(&tag, &length);
    kind = file.ReadU32();
  } catch (const FXPresetError&) {
    Fail(kFXErrorNotPreset, "the file does not begin with a 'type' record");
  } catch (const FXStreamError& e) {
    if (e.code != eofErr) throw;
    Fail(kFXErrorNotPreset, "the file does not begin with a 'type' record");
  }
  if (tag != kFXTagType || kind != kFXPresetKind)
    Fail(kFXErrorNotPreset,
         "type " + Quoted(tag) + " = " + Quoted(kind) + ", 'type' = 'pain' expected");
  try {
    file.ReadTag(&tag, &length);
    // The version number is read past and not compared.
    file.ReadU32();
  } catch (const FXPresetError&) {
    Fail(kFXErrorNotPreset, "no 'vers' record after 'type'");
  } catch (const FXStreamError& e) {
    if (e.code != eofErr) throw;
    Fail(kFXErrorNotPreset, "no 'vers' record after 'type'");
  }
  if (tag != kFXTagVersion) Fail(kFXErrorNotPreset, Quoted(tag) + " after 'type', 'vers' expected");
  // A longer version record is stepped over: the first 4 bytes are already read, so a length of 12
  // skips 8.
  if (length > 4) file.Skip(length - 4);
  ReadFXBrushPresetRecords(file, brush, takeColorA, takeColorB);
}

void ReadFXBrushPreset(FXBrush& brush, const char* path, bool takeColorA, bool takeColorB) {
  FXFileStream stream;
  stream.Open(path, false);
  ReadFXBrushPreset(brush, stream, takeColorA, takeColorB);
  stream.Close();
}

// Length of the file's data fork. Any failure also gives 0, so the result cannot tell an empty
// file from a missing one.
uint32_t GetFileSizeByName(const char* path) {
  FSSpec spec;
  if (FSMakeFSSpecFromPath(path, &spec) != noErr) return 0;
  SInt16 refNum = 0;
  if (FSpOpenDF(&spec, fsRdPerm, &refNum) != noErr) return 0;
  SInt32 size = 0;
  const OSErr error = GetEOF(refNum, &size);
  // Closed before error is looked at, so a failed GetEOF does not leave the file open.
  FSClose(refNum);
  return error == noErr ? uint32_t(size) : 0;
}

// A quick test that reads six 32-bit values, 24 bytes, and parses no records. It does not throw: a
// shorter file or a failed open simply gives false.
bool RecognizeFXBrushPreset(const char* path) {
  if (GetFileSizeByName(path) == 0) return false;
  try {
    FXFileStream stream;
    stream.Open(path, false);
    FXPresetFile file(stream);
    uint32_t head[6];
    for (uint32_t& v : head) v = file.ReadU32();
    // The values are tag, length and payload of the first two records, so index 2, at byte 8, is
    // the payload of 'type'.
    return head[2] == kFXPresetKind;  // the tags themselves are not compared
  } catch (...) {
    return false;
  }
}
