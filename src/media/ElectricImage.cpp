/*
 * Loads Electric Image animations into a clip, one frame at a time. A cursor over the open file
 * checks each size against the bytes left before it reads or moves, a run decoder turns the
 * frame's data into 4-byte ARGB pixels, and the importer copies these into a locked port in the
 * port's own channel order. A frame can be found only by walking the headers before it. Each read
 * opens the file anew, so the importer keeps just the file spec and the first header, which sets
 * the size later frames must match.
 */
#include "media/ElectricImage.h"

#include <cstring>
#include <fstream>

#include "base/PStrings.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Endian.h"
#include "platform/toolbox/Files.h"

namespace {

// The most pixels one frame may hold: the largest port side squared.
constexpr SInt64 kMaxSide = 32767;

// Takes top, left, bottom, right as big-endian 16-bit numbers. The cast makes them signed, so the
// bytes FF FF give -1.
Rect RectAt(const UInt8* p) {
  return Rect{SInt16(ReadBE16(p)), SInt16(ReadBE16(p + 2)), SInt16(ReadBE16(p + 4)),
              SInt16(ReadBE16(p + 6))};
}

// A forward cursor over one file. Position() must not pass mSize, because the checks compute mSize
// - Position() unsigned and would wrap to a huge remainder; Read and Skip therefore test before
// they move.
class EIFile {
 public:
  explicit EIFile(const FSSpec& spec) : mName(PStrToStdString(spec.name)) {
    char path[256];
    FSSpecToPath(&spec, path, sizeof path);
    // Opening at the end makes the first tellg the file's size; the seek back to 0 must follow
    // before the header is read.
    mIn.open(path, std::ios::binary | std::ios::ate);
    if (!mIn) ThrowLException(fnfErr, "Electric Image \"{}\": the file cannot be opened", mName);
    mSize = UInt64(mIn.tellg());
    mIn.seekg(0);
    UInt8 head[kEIFileHeaderBytes];
    Read(head, sizeof head, "file header");
    const UInt16 version = ReadBE16(head);
    if (version < 5 || version > 7)
      ThrowLException(kElectricImageHeaderError,
                      "Electric Image \"{}\": version {}, 5 to 7 allowed", mName, version);
    mFrameCount = ReadBE32(head + 2);
    if (mFrameCount < 1 || mFrameCount > 65535)
      ThrowLException(kElectricImageHeaderError,
                      "Electric Image \"{}\": frame count {}, 1 to 65535 allowed", mName,
                      mFrameCount);
  }

  // The next frame's header; the position is then at its data.
  EIFrameHeader NextHeader(UInt32 frame) {
    UInt8 b[kEIFrameHeaderBytes];
    Read(b, sizeof b, "frame header");
    EIFrameHeader h;
    h.bitsA = b[12];
    h.imageRect = RectAt(b + 14);
    h.bitsB = b[23];
    h.dataSize = ReadBE32(b + 24);
    h.paletteCount = ReadBE16(b + 28);
    const SInt32 depth = h.bitsA + h.bitsB;
    if (depth != 24 && depth != 32)
      ThrowLException(paramErr,
                      "Electric Image \"{}\": frame {} of {} bits a pixel, 24 or 32 allowed", mName,
                      frame, depth);
    // Sides are differences of signed 16-bit numbers, so they can be negative or as large as
    // 65535. This test has to precede the unsigned product below, which a negative side would turn
    // into a huge number.
    if (h.Width() < 1 || h.Height() < 1 || h.Width() > kMaxSide || h.Height() > kMaxSide)
      ThrowLException(
          paramErr, "Electric Image \"{}\": frame {} of {} x {} pixels, 1 to 32767 a side allowed",
          mName, frame, h.Width(), h.Height());
    // A repeat run of 1 + pixel-size bytes gives at most 128 pixels: data that cannot cover the
    // image is damage, found before the image is allocated.
    const UInt64 reach = UInt64(h.dataSize) / UInt64(1 + h.PixelBytes()) * 128;
    // For example, 640 x 480 is 307200 pixels; at 3 bytes a pixel that takes at least 9600 data
    // bytes, since 9600 / 4 * 128 = 307200. A data size of 0 is refused here too.
    if (UInt64(h.Width()) * UInt64(h.Height()) > reach)
      ThrowLException(paramErr,
                      "Electric Image \"{}\": frame {} of {} x {} pixels, its {} data bytes cover "
                      "at most {}",
                      mName, frame, h.Width(), h.Height(), h.dataSize, reach);
    Skip(UInt64(h.paletteCount) * 3, frame, "palette");
    // Tested only after the palette is skipped, since the data starts there. It also bounds the
    // buffer ReadEIFrame allocates by what the file really holds.
    if (h.dataSize > mSize - Position())
      ThrowLException(eofErr, "Electric Image \"{}\": frame {} data of {} bytes, {} left", mName,
                      frame, h.dataSize, mSize - Position());
    return h;
  }
  void Skip(UInt64 bytes, UInt32 frame, const char* what) {
    // Seeking a file stream past its end need not fail by itself, so the limit is tested first.
    if (bytes > mSize - Position())
      ThrowLException(eofErr, "Electric Image \"{}\": frame {} {} of {} bytes, {} left", mName,
                      frame, what, bytes, mSize - Position());
    mIn.seekg(std::streamoff(Position() + bytes));
  }
  void Read(UInt8* to, size_t count, const char* what) {
    if (count > mSize - Position())
      ThrowLException(eofErr, "Electric Image \"{}\": {} of {} bytes, {} left", mName, what, count,
                      mSize - Position());
    mIn.read(reinterpret_cast<char*>(to), std::streamsize(count));
    if (size_t(mIn.gcount()) != count)
      ThrowLException(ioErr, "Electric Image \"{}\": {} cannot be read", mName, what);
  }
  UInt64 Position() { return UInt64(mIn.tellg()); }
  UInt32 FrameCount() const { return mFrameCount; }
  const std::string& Name() const { return mName; }

 private:
  std::string mName;
  std::ifstream mIn;
  UInt64 mSize = 0;
  UInt32 mFrameCount = 0;
};

class ElectricImageImporter : public InputClass {
 public:
  ElectricImageImporter(const FSSpec& spec, const EIFrameHeader& first)
      : mSpec(spec), mFirst(first) {}

  SInt16 ReadFrame(SInt32 frame, const GrPortPtr& port) override {
    EIFrameHeader h;
    std::vector<UInt8> argb;
    ReadEIFrame(mSpec, frame, h, argb);
    // The clip was set up with the first frame's size, so a later frame of another size cannot be
    // shown in it and throws. A port that does not fit is the caller's error and only returns
    // paramErr.
    if (h.Width() != mFirst.Width() || h.Height() != mFirst.Height())
      ThrowLException(paramErr,
                      "Electric Image \"{}\": frame {} of {} x {} pixels, {} x {} expected",
                      PStrToStdString(mSpec.name), frame, h.Width(), h.Height(), mFirst.Width(),
                      mFirst.Height());
    if (port->GetWidth() != h.Width() || port->GetHeight() != h.Height() ||
        port->GetPixelDepth() != 32 || port->GetChannelOffsets() == nullptr)
      return paramErr;
    // The decoder leaves alpha 0 for 3-byte pixels; without this they would arrive fully
    // transparent.
    const bool opaque = h.PixelBytes() == 3;
    StLockPxls lock(port, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    const ChannelOffsets* o = port->GetChannelOffsets();
    for (SInt32 v = 0; v < h.Height(); ++v) {
      const UInt8* src = argb.data() + size_t(v) * size_t(h.Width()) * 4;
      // Rows are stepped by the port's row bytes, which need not equal width * 4, while the
      // decoded rows are packed without gaps.
      UInt8* dst = base + ptrdiff_t(v) * port->GetRowBytes();
      for (SInt32 x = 0; x < h.Width(); ++x) {
        const UInt8* s = src + size_t(x) * 4;
        UInt8* d = dst + ptrdiff_t(x) * 4;
        d[o->alpha] = opaque ? 0xFF : s[0];
        d[o->red] = s[1];
        d[o->green] = s[2];
        d[o->blue] = s[3];
      }
    }
    return 0;
  }

 private:
  FSSpec mSpec;
  EIFrameHeader mFirst;
};

}  // namespace

bool DecodeEIFrame(const UInt8* data, size_t size, SInt32 pixelBytes, SInt32 width, SInt32 height,
                   std::vector<UInt8>& argb, std::string& reason) {
  const UInt64 pixels = UInt64(width) * UInt64(height);
  argb.assign(size_t(pixels * 4), 0);
  // Three-byte pixels are stored one byte in, behind the zero alpha; four-byte pixels bring their
  // own alpha first.
  const size_t pad = pixelBytes == 3 ? 1 : 0;
  UInt64 at = 0;
  size_t i = 0;
  while (i < size) {
    const UInt8 c = data[i++];
    const bool repeat = c < 128;
    // Both kinds of run hold 1 to 128 pixels: c = 127 repeats 128 times, c = 128 copies 1 pixel
    // and c = 255 copies 128.
    const UInt64 count = repeat ? UInt64(c) + 1 : UInt64(c) - 127;
    // A repeat stores one pixel, a copy stores them all: c = 130 with 3-byte pixels is 3 pixels in
    // 9 bytes.
    const size_t needed = repeat ? size_t(pixelBytes) : size_t(count) * size_t(pixelBytes);
    if (needed > size - i) {
      reason = "a run of " + std::to_string(count) + " pixels passes the end of the data";
      return false;
    }
    // Compared by subtraction, which cannot wrap because at never exceeds pixels. The test keeps
    // the memcpy below inside argb.
    if (count > pixels - at) {
      reason = "a run of " + std::to_string(count) + " pixels passes pixel " +
               std::to_string(pixels) + " of the image";
      return false;
    }
    for (UInt64 k = 0; k < count; ++k, ++at) {
      const UInt8* p = data + i + (repeat ? 0 : size_t(k) * size_t(pixelBytes));
      std::memcpy(&argb[size_t(at) * 4 + pad], p, size_t(pixelBytes));
    }
    i += needed;
  }
  return true;
}

void ReadEIFileInfo(const FSSpec& file, UInt32& frameCount, EIFrameHeader& first) {
  EIFile f(file);
  first = f.NextHeader(1);
  frameCount = f.FrameCount();
}

void ReadEIFrame(const FSSpec& file, SInt32 frame, EIFrameHeader& header,
                 std::vector<UInt8>& argb) {
  EIFile f(file);
  // The signed test comes first, so a negative frame becomes 1 and is not cast to a huge number
  // that would select the last frame.
  const UInt32 n = frame < 1 ? 1 : UInt32(frame) > f.FrameCount() ? f.FrameCount() : UInt32(frame);
  // NextHeader checks each header on the way, so damage in an earlier frame also stops the reading
  // of a later one.
  for (UInt32 k = 1; k < n; ++k) {
    const EIFrameHeader skipped = f.NextHeader(k);
    f.Skip(skipped.dataSize, k, "data");
  }
  header = f.NextHeader(n);
  std::vector<UInt8> data(header.dataSize);
  if (!data.empty()) f.Read(data.data(), data.size(), "frame data");
  std::string reason;
  if (!DecodeEIFrame(data.data(), data.size(), header.PixelBytes(), header.Width(), header.Height(),
                     argb, reason))
    ThrowLException(paramErr, "Electric Image \"{}\": frame {}: {}", f.Name(), n, reason);
}

std::unique_ptr<InputClass> MakeElectricImageImporter(Clip& clip, const FSSpec& fileSpec) {
  UInt32 count = 0;
  EIFrameHeader first;
  ReadEIFileInfo(fileSpec, count, first);
  ClipImportInfo info;
  info.firstFrame = info.loadFirst = 1;
  info.lastFrame = info.loadLast = SInt32(count);
  // Only the size is taken from the first header: an image rectangle that starts elsewhere is
  // moved to 0, 0.
  info.frameRect = Rect{0, 0, SInt16(first.Height()), SInt16(first.Width())};
  info.footageDepth = first.bitsA + first.bitsB;
  info.hasAlpha = info.footageDepth >= 32;
  info.channelCount = info.hasAlpha ? 4 : 3;
  clip.SetupFromImporter(info);
  return std::make_unique<ElectricImageImporter>(fileSpec, first);
}
