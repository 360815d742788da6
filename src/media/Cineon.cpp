/*
 * Converts between Cineon images of 10-bit log codes and the 8-bit pixels of a port, and reads and
 * writes the lookup tables and set-up files that steer the conversion. An image passes through one
 * CineonFile: opening it fills the header, the line buffer and the shifts and masks, and the line
 * calls and Code or PutCode depend on these. The image functions first reduce the settings to a
 * plain table, so each pixel costs only unpacking and an index. Reading and writing use opposite
 * tables built from the same curve constants. Set-up files are checked for version and length
 * before being parsed, and saved through a temporary file.
 */
#include "media/Cineon.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "base/TextFileStream.h"
#include "graphics/StLockPxls.h"
#include "media/CineonLayout.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LFile.h"
#include "platform/toolbox/Endian.h"

namespace {

// The bit pattern of a single-precision positive infinity, stored with WriteBE32 so that no float
// conversion touches it.
constexpr UInt32 kUndefinedFloat = 0x7F800000;
constexpr UInt32 kDevicePitch = 0x4326AB85;  // 166.67

// A text field: the characters up to the field's width less its terminator.
void PutText(UInt8* p, size_t width, const char* text) {
  // Nothing is written past the copied characters, so the terminator and the padding come from the
  // buffer, which must be zeroed beforehand.
  const size_t n = strnlen(text, width - 1);
  std::memcpy(p, text, n);
}
void GetText(char* out, size_t width, const UInt8* p) {
  std::memcpy(out, p, width - 1);
  // A field filled to its last byte has no terminator of its own, so one is forced here; the
  // field's final byte is dropped.
  out[width - 1] = 0;
}

// The curves are truncated toward zero. A value a rounding error short of a whole number counts
// as that number, so the worked values hold (white 700 writes black as 80, not 79.9999) and every
// build's libm truncates alike.
constexpr double kWholeSlack = 1e-9;

// Into 0..255; what the log curve gives for settings without a curve (NaN) reads as 0.
UInt32 ClampByte(double v) {
  v += kWholeSlack;
  // The test is written as a negation because any comparison with NaN is false. Infinity passes it
  // and stops at the next line, so the cast below only sees values that fit.
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return UInt32(v);
}

// The curve is value = gain * 10^((code - white) * k * gamma / 1.7) - offset, scaled so that the
// black reference gives 0 and the white reference 255. Codes outside the two go below 0 or above
// 255 and are left to ClampByte.
struct Curve {
  double black, white, soft, gamma;
  double gain, offset;
};

// The log curve of a record. A gamma of 0 or less would leave the curve flat and its gain a
// division by zero, so it counts as 1.00; a black reference equal to the white one likewise, so
// it sits one code below.
Curve CurveOf(const CineonSettings& s) {
  constexpr double k = 0.0033333333333333335;  // 0.002 / 0.6
  Curve c;
  c.white = s.whiteRef;
  c.black = s.blackRef == s.whiteRef ? c.white - 1 : double(s.blackRef);
  c.soft = s.softClip;
  c.gamma = s.gammaPercent > 0 ? s.gammaPercent * 0.01 : 1.0;
  const double e = c.gamma * 0.5882352941176471;  // gamma / 1.7
  // The power is the curve's unscaled height at black; at white it is 1. Stretching the distance
  // between them to 255 gives the gain, and the offset moves black to 0. With black 95, white 685
  // and gamma 1.70 the power is about 0.0108, the gain 257.78 and the offset 2.78.
  c.gain = 255 / (1 - std::pow(std::pow(10.0, (c.black - c.white) * k), e));
  c.offset = c.gain - 255;
  return c;
}

// Unclamped on purpose of use: the soft-clip shoulder needs the exact height at the knee, before
// any truncation.
double CurveValue(const Curve& c, double code) {
  constexpr double k = 0.0033333333333333335;
  return c.gain * std::pow(std::pow(10.0, (code - c.white) * k), c.gamma * 0.5882352941176471) -
         c.offset;
}

// A code index into 0..1023 from any starting point.
SInt32 ClampCode(SInt64 code) { return SInt32(std::clamp<SInt64>(code, 0, 1023)); }

}  // namespace

// --- Header ---------------------------------------------------------------------------------

std::array<UInt8, kCineonHeaderBytes> CineonHeader::Encode() const {
  using namespace cineon;
  // Starting from zeros matters: PutText writes no terminators, and bytes that no field covers
  // must come out as zero.
  std::array<UInt8, kCineonHeaderBytes> b{};
  UInt8* p = b.data();
  WriteBE32(p + kMagic, magic);
  WriteBE32(p + kImageOffset, imageOffset);
  WriteBE32(p + kGenericLength, genericLength);
  WriteBE32(p + kFilmLength, filmLength);
  WriteBE32(p + kUserLength, userLength);
  WriteBE32(p + kFileSize, fileSize);
  PutText(p + kVersion, kVersionSize, "V4.5");
  PutText(p + kFileName, kFileNameSize, fileName);
  PutText(p + kDate, kDateSize, date);
  PutText(p + kTime, kTimeSize, time);
  p[kChannelCount] = channelCount;
  p[kChannelCount + 1] = p[kChannelCount + 2] = 0xFF;  // the two unused bytes
  // All eight records are written, so channels the image does not use are stored with their
  // default zeros.
  for (int k = 0; k < 8; ++k) {
    UInt8* d = p + kChannels + kChannelRecordSize * k;
    const CineonChannel& c = channels[k];
    d[kChannelDesignator] = c.designator[0];
    d[kChannelDesignator + 1] = c.designator[1];
    d[kChannelBitsPerPixel] = c.bitsPerPixel;
    WriteBE32(d + kChannelPixelsPerLine, c.pixelsPerLine);
    WriteBE32(d + kChannelLinesPerImage, c.linesPerImage);
    WriteBEFloat(d + kChannelMinData, c.minData);
    WriteBEFloat(d + kChannelMinQuantity, c.minQuantity);
    WriteBEFloat(d + kChannelMaxData, c.maxData);
    WriteBEFloat(d + kChannelMaxQuantity, c.maxQuantity);
  }
  // Raw bits again, one 4-byte step per float, beginning at the white point.
  for (UInt32 i = 0; i < kChromaticityFloats; ++i)
    WriteBE32(p + kWhitePoint + 4 * i, kUndefinedFloat);
  p[kPacking] = packing;
  PutText(p + kSourceName, kSourceNameSize, fileName);
  PutText(p + kInputDevice, kInputDeviceSize, "Processed image");
  PutText(p + kDeviceModel, kDeviceModelSize, "Vistrel");
  PutText(p + kDeviceSerial, kDeviceSerialSize, "unique");
  WriteBE32(p + kDevicePitchX, kDevicePitch);
  WriteBE32(p + kDevicePitchY, kDevicePitch);
  WriteBEFloat(p + kDeviceGamma, 1.0f);
  // Film part: unknown film, no key code.
  for (UInt32 i = 0; i < 4; ++i) p[kFilmCode + i] = 0xFF;
  WriteBE32(p + kFilmPrefix, 0xFFFFFFFF);
  WriteBE32(p + kFilmCount, 0xFFFFFFFF);
  WriteBE32(p + kFramePosition, 1);
  WriteBE32(p + kFrameRate, kUndefinedFloat);
  PutText(p + kFrameId, kFrameIdSize, "none");
  return b;
}

// Reads fixed offsets and checks nothing, so the caller must supply all kCineonHeaderBytes bytes
// and test the magic, depth, sides and packing itself, as OpenForRead does. The constant texts and
// film fields that Encode adds are not kept.
CineonHeader CineonHeader::Decode(const UInt8* p) {
  using namespace cineon;
  CineonHeader h;
  h.magic = ReadBE32(p + kMagic);
  h.imageOffset = ReadBE32(p + kImageOffset);
  h.genericLength = ReadBE32(p + kGenericLength);
  h.filmLength = ReadBE32(p + kFilmLength);
  h.userLength = ReadBE32(p + kUserLength);
  h.fileSize = ReadBE32(p + kFileSize);
  GetText(h.fileName, kFileNameSize, p + kFileName);
  GetText(h.date, kDateSize, p + kDate);
  GetText(h.time, kTimeSize, p + kTime);
  h.channelCount = p[kChannelCount];
  for (int k = 0; k < 8; ++k) {
    const UInt8* d = p + kChannels + kChannelRecordSize * k;
    CineonChannel& c = h.channels[k];
    c.designator[0] = d[kChannelDesignator];
    c.designator[1] = d[kChannelDesignator + 1];
    c.bitsPerPixel = d[kChannelBitsPerPixel];
    c.pixelsPerLine = ReadBE32(d + kChannelPixelsPerLine);
    c.linesPerImage = ReadBE32(d + kChannelLinesPerImage);
    c.minData = ReadBEFloat(d + kChannelMinData);
    c.minQuantity = ReadBEFloat(d + kChannelMinQuantity);
    c.maxData = ReadBEFloat(d + kChannelMaxData);
    c.maxQuantity = ReadBEFloat(d + kChannelMaxQuantity);
  }
  h.packing = p[kPacking];
  return h;
}

// Fills only what differs from the member defaults: magic, offsets, section lengths and packing 5
// come from CineonHeader itself. Records 3 to 7 stay zero.
CineonHeader MakeCineonHeader(UInt32 width, UInt32 height, const char* fileName,
                              const std::tm& now) {
  CineonHeader h;
  // Each pixel takes one 32-bit word, which holds its three codes. A 2048 x 1556 image gives
  // 12746752 bytes of data and a file size of 12748800.
  h.fileSize = UInt32(kCineonHeaderBytes + UInt64(4) * width * height);
  // The array was zeroed by its initializer, which supplies the terminator for a name that is cut.
  PutText(reinterpret_cast<UInt8*>(h.fileName), sizeof h.fileName, fileName);
  std::strftime(h.date, sizeof h.date, "%Y:%m:%d", &now);
  // Eight characters of time and the literal "+10" make eleven, so with the terminator the 12-byte
  // array is exactly full. A longer format would not fit, and strftime would then leave the
  // contents unspecified.
  std::strftime(h.time, sizeof h.time, "%H:%M:%S+10", &now);
  h.channelCount = 3;
  for (int k = 0; k < 3; ++k) {
    CineonChannel& c = h.channels[k];
    // The second designator byte numbers the channels 1, 2, 3 in the order red, green, blue, the
    // order in which Code and PutCode index them.
    c.designator[1] = UInt8(k + 1);
    c.bitsPerPixel = 10;
    c.pixelsPerLine = width;
    c.linesPerImage = height;
    c.maxData = 1023.0f;
    c.maxQuantity = 2.0f;
  }
  return h;
}

// --- Conversion tables ----------------------------------------------------------------------

void BuildCineonToByteTable(UInt32* table, const CineonSettings& s) {
  if (s.scaleOnly) {
    // Drops the two low bits: codes 0 to 3 give 0 and 1020 to 1023 give 255.
    for (UInt32 c = 0; c < 1024; ++c) table[c] = c / 4;
    return;
  }
  const Curve curve = CurveOf(s);
  // The knee lies softClip codes below white. Up to it the log curve holds; from it on a power-law
  // shoulder takes over.
  const double knee = curve.white - curve.soft;
  const double kneeValue = CurveValue(curve, knee);
  // Chosen so that the shoulder starts at kneeValue and reaches 255 at 5 * soft codes past the
  // knee. With white 685 and soft 20 the knee is 665, the exponent 0.2, and 255 is reached at code
  // 765, leaving detail above white that the plain curve would cut.
  const double kneeGain = (255 - kneeValue) / std::pow(5 * curve.soft, curve.soft * 0.01);
  // Codes are walked as whole numbers from each bound's truncation, clamped to the table.
  const auto start = [](double v) { return SInt32(std::clamp(std::trunc(v), 0.0, 1024.0)); };
  // The bounds may reach 1024, one past the last entry, which simply leaves the loop that starts
  // there empty.
  const SInt32 black = std::isfinite(curve.black) ? start(curve.black) : 0;
  const SInt32 kneeStart = std::isfinite(knee) ? start(knee) : 1024;
  for (SInt32 c = 0; c < black; ++c) table[c] = 0;
  for (SInt32 c = black; c < 1024 && c < knee; ++c) table[c] = ClampByte(CurveValue(curve, c));
  // Runs last, so where the knee lies below black the shoulder replaces the zeros written above:
  // with black 680 and the knee at 665, codes 665 to 679 come from here.
  for (SInt32 c = kneeStart; c < 1024; ++c) {
    // Without a soft clip the knee is the white reference itself, and every code from there up is
    // full white.
    table[c] = curve.soft == 0
                   ? 255
                   : ClampByte(kneeValue + kneeGain * std::pow(c - knee, curve.soft * 0.01));
  }
}

void BuildByteToCineonTable(UInt32* table, const CineonSettings& s) {
  if (s.scaleOnly) {
    // The counterpart of the division by 4, so a value written and read back in this mode is
    // unchanged; 255 is stored as 1020.
    for (UInt32 v = 0; v < 256; ++v) table[v] = 4 * v;
    return;
  }
  const Curve curve = CurveOf(s);
  for (UInt32 v = 0; v < 256; ++v) {
    // Inverts the curve around a fixed white of 685; the soft clip plays no part. Value 255 makes
    // the ratio 1 and its logarithm 0, hence code 685. Value 0 comes out at 685 + black - white,
    // so black 95 with white 700 gives 80.
    const double code =
        685 + 300 * std::log10(std::pow((v + curve.offset) / curve.gain, 1.7 / curve.gamma));
    // Truncated, then masked into the ten bits as the writer always has.
    const SInt32 whole = std::isfinite(code) && std::fabs(code) < 1e9
                             ? SInt32(code + (code < 0 ? -kWholeSlack : kWholeSlack))
                             : 0;
    // PutCode does not mask its argument, so the table itself must hold no more than ten bits.
    table[v] = UInt32(whole) & 0x3FF;
  }
}

// --- One open file --------------------------------------------------------------------------

CineonFile::~CineonFile() { Close(); }

// May be called repeatedly and on a file that was never opened. Pointers taken from LineWords are
// dead afterwards, while the header and width keep their last values.
void CineonFile::Close() {
  mStream.reset();  // closes the data fork
  mLine.clear();
  // clear alone keeps the capacity; this asks for the memory back.
  mLine.shrink_to_fit();
}

// Packing 5 puts the three codes at the top of the word and leaves the two low bits unused; 6 puts
// them at the bottom and leaves the two high bits unused. Codes 1, 2, 3 pack to 0x0040200C with 5
// and to 0x00100803 with 6. A refused value leaves the current layout as it was.
bool CineonFile::SetPacking(UInt8 packing) {
  static const int kShift[2][3] = {{22, 12, 2}, {20, 10, 0}};
  static const UInt32 kMask[2][3] = {{0xFFC00000, 0x003FF000, 0x00000FFC},
                                     {0x3FF00000, 0x000FFC00, 0x000003FF}};
  if (packing != 5 && packing != 6) return false;
  const int row = packing - 5;
  for (int c = 0; c < 3; ++c) {
    mShift[c] = kShift[row][c];
    mMask[c] = kMask[row][c];
    mClear[c] = ~kMask[row][c];
  }
  return true;
}

// The checks run from cheap to costly: length, magic, depth and sides come before the line buffer
// is allocated, so an absurd width in the header never reaches the allocation. On success the mark
// stands at the first line and ReadLine can follow.
bool CineonFile::OpenForRead(const FSSpec& spec) {
  Close();
  mStream = std::make_unique<LFileStream>(spec);
  mStream->OpenDataFork(fsRdPerm);
  UInt8 bytes[kCineonHeaderBytes];
  const SInt32 length = mStream->GetLength();
  if (length < SInt32(sizeof bytes)) {
    Close();
    ThrowLException(eofErr, "Cineon file: {} bytes, the header alone needs {}", length,
                    SInt32(sizeof bytes));
  }
  mStream->ReadBlock(bytes, sizeof bytes);
  mHeader = CineonHeader::Decode(bytes);
  // No alert here, so a caller can try a file of unknown kind and just get false.
  if (mHeader.magic != kCineonMagic) {
    Close();
    return false;
  }
  const CineonChannel& first = mHeader.channels[0];
  // Codes are unpacked as ten bits: a file of another depth would read as noise.
  if (first.bitsPerPixel != 10)
    ThrowLException(paramErr, "Cineon file: {} bits per pixel, only 10 read", first.bitsPerPixel);
  if (first.pixelsPerLine > kCineonMaxSide)
    ThrowLException(paramErr, "Cineon file: pixels per line {}, at most {} allowed",
                    first.pixelsPerLine, UInt32(kCineonMaxSide));
  if (first.linesPerImage > kCineonMaxSide)
    ThrowLException(paramErr, "Cineon file: lines per image {}, at most {} allowed",
                    first.linesPerImage, UInt32(kCineonMaxSide));
  // A data offset past the end leaves nothing to read: the first line comes up short.
  mStream->SetMarker(SInt32(std::min<UInt64>(mHeader.imageOffset, UInt64(mStream->GetLength()))));
  mWidth = first.pixelsPerLine;
  try {
    mLine.assign(mWidth, 0);
  } catch (const std::bad_alloc&) {
    Close();
    ShowAlertOnce(GetAppString(kMsgCineonReadMemory));
    return false;
  }
  // The top bit of the packing byte is ignored, so 0x85 is taken as 5. The header keeps the byte
  // as read.
  if (!SetPacking(mHeader.packing & 0x7F)) {
    Close();
    ShowAlertOnce(GetAppString(kMsgCineonPacking));
    return false;
  }
  return true;
}

// Failures to create, open or write come back as codes instead of exceptions. On success the
// header is on disk, the mark is at the image data and LineWords has room for one colour line.
OSErr CineonFile::OpenForWrite(const FSSpec& spec, UInt32 width, UInt32 height,
                               const char* headerName) {
  Close();
  try {
    mStream = std::make_unique<LFileStream>(spec);
    try {
      mStream->CreateNewDataFile(kCineonCreator, kCineonFileType);
    } catch (const LException& e) {
      if (e.GetErrorCode() != dupFNErr) throw;  // an existing file is rewritten
    }
    mStream->OpenDataFork(fsRdWrPerm);
    // Cuts an existing file to nothing, so a smaller image leaves no tail of the old one behind.
    // From here on the old contents are gone, even if a later step fails.
    mStream->SetLength(0);
    // The header names the file by its leaf name, never the folders above it.
    std::string name(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
    // With no separator find_last_of returns npos, and npos + 1 wraps to 0, which keeps the whole
    // name.
    name = name.substr(name.find_last_of("/\\") + 1);
    name = name.substr(0, name.find('\0'));
    // A name given by the caller replaces the leaf name as it stands, without the path cut above.
    if (headerName != nullptr) name = headerName;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    mHeader = MakeCineonHeader(width, height, name.c_str(), local);
    const auto bytes = mHeader.Encode();
    mStream->WriteBlock(bytes.data(), SInt32(bytes.size()));
    // The image data must begin where the header says it does, so the mark follows the header's
    // offset.
    mStream->SetMarker(SInt32(mHeader.imageOffset));
  } catch (const LException& e) {
    mStream.reset();
    return OSErr(e.GetErrorCode());
  } catch (...) {
    mStream.reset();
    return -1;
  }
  mWidth = width;
  try {
    mLine.assign(mWidth, 0);
  } catch (const std::bad_alloc&) {
    Close();
    ShowAlertOnce(GetAppString(kMsgCineonWriteMemory));
    return memFullErr;
  }
  // The header carries the default packing 5, which SetPacking accepts, so the result needs no
  // test.
  SetPacking(mHeader.packing);
  return noErr;
}

bool CineonFile::ReadLine() {
  // Grey lines pack three pixels to a word, rounded up: 100 pixels take 34 words. The buffer of
  // mWidth words is large enough for either form.
  const UInt32 words = IsColor() ? mWidth : (mWidth + 2) / 3;
  std::vector<UInt8> bytes(size_t(words) * 4);
  SInt32 count = SInt32(bytes.size());
  mStream->GetBytes(bytes.data(), count);
  // GetBytes reports in count how much it delivered, so comparing counts catches both a read error
  // and the end of the file. A short line leaves the previous words in mLine.
  if (count != SInt32(bytes.size())) return false;
  for (UInt32 i = 0; i < words; ++i) mLine[i] = ReadBE32(&bytes[size_t(i) * 4]);
  return true;
}

// Writes a full word per pixel whatever IsColor says, because the header made for writing is a
// three-channel one.
OSErr CineonFile::WriteLine() {
  std::vector<UInt8> bytes(size_t(mWidth) * 4);
  for (UInt32 i = 0; i < mWidth; ++i) WriteBE32(&bytes[size_t(i) * 4], mLine[i]);
  SInt32 count = SInt32(bytes.size());
  const OSErr err = mStream->PutBytes(bytes.data(), count);
  if (err != noErr) return err;
  // A partial write that reports no error still has to fail, or the following lines would land at
  // the wrong offset.
  return count == SInt32(bytes.size()) ? OSErr(noErr) : OSErr(ioErr);
}

// --- Images ---------------------------------------------------------------------------------

SInt16 ReadCineonImage(const FSSpec& spec, const CineonSettings& s, const GrPortPtr& destination) {
  const SInt32 depth = destination->GetPixelDepth();
  if (depth != 32 && depth != 8) return paramErr;
  CineonFile file;
  if (!file.OpenForRead(spec)) return noErr;
  const ChannelOffsets* o = destination->GetChannelOffsets();
  if (depth == 32 && o == nullptr) return paramErr;
  // A colour image has no 8-bit form.
  if (file.IsColor() && depth != 32) return paramErr;

  CineonTable table{};
  // The caller's table counts only with the lookup switch on, a table present and scale-only off;
  // in every other case a table is built from the settings.
  const bool ownTable = s.useLookupTable && s.lookupTable && !s.scaleOnly;
  if (ownTable)
    table = *s.lookupTable;
  else
    BuildCineonToByteTable(table.data(), s);
  const bool split = ownTable && s.tableChannels > 1;
  // A table with several channels holds them one after another, tableEntries apart, as
  // ReadFlameLookupTable stores them: with 1024 entries green starts at 1024 and blue at 2048. A
  // one-channel table, or a built one, serves all three from base 0. The limit of 1024 keeps the
  // highest index at 3071.
  const SInt32 greenBase = split ? SInt32(std::min<UInt32>(s.tableEntries, 1024)) : 0;
  const SInt32 blueBase = 2 * greenBase;
  const auto value = [&](SInt32 index) { return UInt8(table[size_t(index)] & 0xFF); };

  // Only the area common to port and file is converted, from the top left and without scaling; the
  // rest of the port keeps its pixels.
  const SInt32 rows = std::min<SInt32>(destination->GetHeight(), SInt32(file.Height()));
  const SInt32 columns = std::min<SInt32>(destination->GetWidth(), SInt32(file.Width()));
  const bool invertGrey = destination->GetPixelFormat() == kPixelFormatGrey;
  StLockPxls lock(destination, kLockWrite, kLockWait);
  UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  // ReadLine refills the same buffer without resizing it, so this pointer holds for every row.
  const UInt32* words = file.LineWords();
  SInt16 result = noErr;
  for (SInt32 row = 0; row < rows; ++row) {
    UInt8* d = base + ptrdiff_t(row) * destination->GetRowBytes();
    if (!file.ReadLine()) {
      // A short colour line is reported, while a grey file that ends early still returns noErr
      // with the rows converted so far.
      if (file.IsColor()) result = memFullErr;
      break;
    }
    if (file.IsColor()) {
      for (SInt32 x = 0; x < columns; ++x, d += 4) {
        const UInt32 w = words[x];
        SInt32 r, g, b;
        // The channel offsets apply only without the lookup switch; with it, each channel is
        // steered to its own part of the table.
        if (s.useLookupTable) {
          r = ClampCode(file.Code(w, 0));
          g = greenBase + ClampCode(file.Code(w, 1));
          b = blueBase + ClampCode(file.Code(w, 2));
        } else {
          // Added in 64 bits so that a large offset cannot wrap before the clamp; code 1000 with
          // offset 50 ends at 1023.
          r = ClampCode(SInt64(file.Code(w, 0)) + s.redOffset);
          g = ClampCode(SInt64(file.Code(w, 1)) + s.greenOffset);
          b = ClampCode(SInt64(file.Code(w, 2)) + s.blueOffset);
        }
        d[o->alpha] = 0xFF;
        d[o->red] = value(r);
        d[o->green] = value(g);
        d[o->blue] = value(b);
      }
    } else {
      for (SInt32 x = 0; x < columns; ++x) {
        // Grey pixels run through the three code positions of a word in turn: pixel 7 is code 1 of
        // word 2.
        SInt64 code = file.Code(words[x / 3], x % 3);
        // Grey has a single channel, so the red offset stands for all, and it is applied for
        // 32-bit ports only.
        if (!s.useLookupTable && depth != 8) code += s.redOffset;
        const UInt8 v = value(ClampCode(code));
        if (depth == 8) {
          // Grey ports store the darkness, as the grey colour tables do.
          d[x] = invertGrey ? UInt8(255 - v) : v;
        } else {
          UInt8* p = d + ptrdiff_t(x) * 4;
          p[o->alpha] = 0xFF;
          p[o->red] = p[o->green] = p[o->blue] = v;
        }
      }
    }
  }
  return result;
}

SInt16 WriteCineonImage(const FSSpec& spec, const CineonSettings& s, const GrPortPtr& source,
                        const char* headerName) {
  const ChannelOffsets* o = source->GetChannelOffsets();
  // Tested before the file is opened, since opening for write empties an existing file.
  if (source->GetPixelDepth() != 32 || o == nullptr) return paramErr;
  UInt32 table[256];
  BuildByteToCineonTable(table, s);
  const SInt32 width = source->GetWidth();
  const SInt32 height = source->GetHeight();
  CineonFile file;
  OSErr result = file.OpenForWrite(spec, UInt32(width), UInt32(height), headerName);
  if (result != noErr) return result;
  StLockPxls lock(source, kLockRead, kLockWait);
  const UInt8* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
  UInt32* words = file.LineWords();
  for (SInt32 row = 0; row < height && result == noErr; ++row) {
    const UInt8* p = base + ptrdiff_t(row) * source->GetRowBytes();
    for (SInt32 x = 0; x < width; ++x, p += 4) {
      UInt32 w = 0;
      // The mask keeps a code from spilling into its neighbour's bits. Starting from w = 0 leaves
      // the two unused bits of the word zero.
      w = file.PutCode(w, 0, table[p[o->red]] & 0x3FF);
      w = file.PutCode(w, 1, table[p[o->green]] & 0x3FF);
      words[x] = file.PutCode(w, 2, table[p[o->blue]] & 0x3FF);
    }
    // A failed line ends the loop through its condition, and its code is returned; the lines
    // already written remain in the file.
    result = file.WriteLine();
  }
  return result;
}

SInt16 GetCineonInfo(const FSSpec& spec, CineonInfo& info) {
  CineonFile file;
  // Every refusal that OpenForRead reports as false ends up here, including an unknown packing,
  // for which it has already shown its message.
  if (!file.OpenForRead(spec)) return -192;
  const CineonHeader& h = file.Header();
  info.channels = h.channelCount;
  // Ten-bit codes count as 8 because that is what they are converted to. Three channels give 24,
  // which becomes 32 as for a port; one gives 8. Only the working depth is held to 32.
  const SInt32 bits = std::min<SInt32>(h.channels[0].bitsPerPixel, 8);
  info.depth = SInt32(h.channelCount) * bits;
  if (info.depth == 24) info.depth = 32;
  info.workingDepth = std::min<SInt32>(info.depth, 32);
  info.grey = h.channelCount == 1;
  info.hasAlpha = h.channelCount > 3;
  // The casts to SInt16 lose nothing, as OpenForRead refuses sides above 32767.
  info.bounds =
      Rect{0, 0, SInt16(h.channels[0].linesPerImage), SInt16(h.channels[0].pixelsPerLine)};
  return noErr;
}

// --- Text lookup tables ---------------------------------------------------------------------

bool ScanNumberToken(StringPtr out, const char* line, SInt32 length, SInt32& position) {
  const auto isNumberChar = [](char c) { return (c >= '0' && c <= '9') || c == '-'; };
  // The position is both input and output, so repeated calls walk the line: in "LUT: 3 1024" the
  // first call yields "3" and leaves position 6, the second yields "1024". When nothing is found,
  // position and out stay as they were.
  SInt32 i = std::max<SInt32>(position, 0);
  while (i < length && !isNumberChar(line[i])) ++i;
  if (i >= length) return false;
  UInt8 n = 0;
  while (i < length && isNumberChar(line[i])) {
    // A run longer than a length byte can count is cut to 255 characters but still skipped whole,
    // so its rest is not taken for another number.
    if (n < 255) out[++n] = UInt8(line[i]);
    ++i;
  }
  out[0] = n;
  position = i;
  return true;
}

namespace {

// A decimal number with an optional minus sign, as a token holds it; false for anything else
// (a lone "-", a second sign, digits past what 32 bits hold).
bool TokenValue(ConstStr255Param token, SInt64& value) {
  SInt32 i = 1;
  const bool negative = token[0] > 0 && token[1] == '-';
  if (negative) ++i;
  // Catches both an empty token and a lone minus sign, where no digit follows.
  if (i > token[0]) return false;
  value = 0;
  for (; i <= token[0]; ++i) {
    if (token[i] < '0' || token[i] > '9') return false;
    value = value * 10 + (token[i] - '0');
    // Tested after each digit, so the 64-bit value never comes near overflowing however long the
    // token is. The largest magnitude accepted is 2147483647, with either sign.
    if (value > 0x7FFFFFFF) return false;
  }
  if (negative) value = -value;
  return true;
}

}  // namespace

// Channel and entry counts are set only on success, but a failure part way leaves the values read
// so far in the table. File errors are also returned as paramErr.
SInt16 ReadFlameLookupTable(const FSSpec& spec, UInt32& channelsOut, UInt32& entriesOut,
                            CineonTable& table) {
  try {
    TextFileStream in(spec);
    in.OpenDataFork(fsRdPerm);
    char line[1024];
    const auto next = [&](SInt32& length) {
      length = in.ReadLine(line, sizeof line);
      return length != -1;
    };
    Str255 keyText;
    GetAppStringCopy(kMsgCineonLUTKey, keyText);
    const std::string key(reinterpret_cast<const char*>(keyText + 1), keyText[0]);
    SInt32 length = 0;
    for (;;) {
      if (!next(length)) return paramErr;
      if (length <= 0) continue;  // an empty or overlong line holds no header
      if (line[0] == '#') continue;
      if (std::string(line, size_t(length)).find(key) != std::string::npos) break;
    }
    Str255 token;
    SInt64 channels = 0, entries = 0;
    SInt32 position = 0;
    // Channels come first, entries second; the shared position makes the second scan continue
    // behind the first number.
    if (!ScanNumberToken(token, line, length, position) || !TokenValue(token, channels) ||
        channels < 0)
      return paramErr;
    if (!ScanNumberToken(token, line, length, position) || !TokenValue(token, entries) ||
        entries < 0)
      return paramErr;
    if (!next(length)) return paramErr;  // the line after the header says nothing we use
    // Limited before the loops, because the counts form the table index below.
    channels = std::min<SInt64>(channels, 4);
    entries = std::min<SInt64>(entries, 1024);
    if (channels == 0 || entries == 0) return paramErr;
    for (SInt64 c = 0; c < channels; ++c) {
      for (SInt64 i = 0; i < entries; ++i) {
        if (!next(length)) return paramErr;
        SInt32 at = 0;
        SInt64 value = 0;
        // A line without a usable number still takes up its place, and the entry keeps what the
        // caller's table held. With 3 channels of 1024 entries, the first blue value lands at
        // 2048.
        if (length > 0 && ScanNumberToken(token, line, length, at) && TokenValue(token, value))
          table[size_t(c * entries + i)] = UInt32(value);
      }
    }
    channelsOut = UInt32(channels);
    entriesOut = UInt32(entries);
    return noErr;
  } catch (const LException&) {
    return paramErr;
  }
}

namespace {

// The spec's name may carry a path with either kind of slash; the messages quote just the part
// after the last one.
std::string LeafName(const FSSpec& spec) {
  const std::string path(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

SInt16 ReadCineonSetupFile(const FSSpec& spec, CineonSettings& settings) {
  const std::string name = LeafName(spec);
  LHandleStream bytes;
  {
    LFileStream file(spec);
    file.OpenDataFork(fsRdPerm);
    const SInt32 length = file.GetLength();
    // A version 0 file ends before the scale flag; a newer version may be longer.
    if (length < 4)
      ThrowLException(paramErr, "Cineon set-up \"{}\": {} bytes, at least 4 needed", name, length);
    // At most the 48 bytes a version 1 record needs are taken into memory, and the file is closed
    // before any parsing starts.
    std::vector<UInt8> head(size_t(std::min<SInt32>(length, 48)));
    file.ReadBlock(head.data(), SInt32(head.size()));
    bytes.WriteBlock(head.data(), SInt32(head.size()));
  }
  bytes.SetMarker(0);
  const UInt32 version = bytes.ReadUInt32();
  // Comes before the length test, so a newer layout is reported as too new and not as damaged.
  if (version > 1) return kCineonSetupTooNew;
  const SInt32 needed = version == 0 ? 47 : 48;
  if (bytes.GetLength() < needed)
    ThrowLException(paramErr, "Cineon set-up \"{}\": {} bytes, version {} needs {}", name,
                    bytes.GetLength(), version, needed);
  // Read expects the record from its beginning, version included, so the mark goes back after the
  // look at the version.
  bytes.SetMarker(0);
  try {
    return CineonSettings::Read(bytes, settings);
  } catch (const LException& e) {
    // Keeps the error code and adds the file's name, which the in-memory stream cannot know.
    ThrowLException(e.GetErrorCode(), "{} (\"{}\")", e.what(), name);
  }
}

void WriteCineonSetupFile(const FSSpec& spec, const CineonSettings& settings) {
  // A Pascal string: the length byte 5, then the five characters.
  static const unsigned char kSuffix[] = "\x05.tmp~";
  // The suffixed name must still fit its length byte, so 250 characters is the longest name taken.
  if (spec.name[0] == 0 || spec.name[0] + kSuffix[0] > 255) ThrowLException(bdNamErr);
  FSSpec temporary = spec;
  PStrConcat(temporary.name, kSuffix);
  // A missing file is the normal case. Any other failure stops here, before the target has been
  // touched.
  const OSErr left = FSpDelete(&temporary);  // left by a save that was cut off
  if (left != noErr && left != fnfErr) ThrowLException(left);
  try {
    LFileStream file(temporary);
    file.CreateNewDataFile(kCineonCreator, kCineonSetupFileType);
    file.OpenDataFork(fsRdWrPerm);
    CineonSettings::Write(file, settings);
    // The data fork is closed before the swap, so the replacement works on a finished file.
    file.CloseDataFork();
    ThrowIfOSErr(ReplaceFileWith(spec, temporary));
  } catch (...) {
    // The stream object is already destroyed when the handler runs, so its fork no longer holds
    // the file. The result of the delete is ignored to let the first error reach the caller.
    FSpDelete(&temporary);
    throw;
  }
}
