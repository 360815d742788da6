#include "clip/RawFrameImporter.h"

#include <cstdio>
#include <fstream>

#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Files.h"

namespace {

UInt32 BE32(const UInt8* p) {
  return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
}
UInt16 BE16(const UInt8* p) { return UInt16(p[0] << 8 | p[1]); }
void Put32(std::vector<UInt8>& out, UInt32 v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(UInt8(v >> s));
}
void Put16(std::vector<UInt8>& out, UInt16 v) {
  out.push_back(UInt8(v >> 8));
  out.push_back(UInt8(v));
}

class RawFrameImporter : public InputClass {
 public:
  RawFrameImporter(const std::string& path, const RawFootageHeader& header)
      : mPath(path), mHeader(header) {}

  SInt16 ReadFrame(SInt32 frame, const GrPortPtr& port) override {
    const SInt64 index = SInt64(frame) - mHeader.firstFrame;
    if (index < 0 || index >= SInt64(mHeader.frameCount)) return eofErr;
    if (port->GetWidth() != mHeader.width || port->GetHeight() != mHeader.height ||
        port->GetPixelDepth() != 32)
      return paramErr;
    const UInt64 frameBytes = UInt64(mHeader.width) * mHeader.height * 4;
    std::ifstream in(mPath, std::ios::binary);
    if (!in) return fnfErr;
    in.seekg(std::streamoff(kRawHeaderBytes + UInt64(index) * frameBytes));
    std::vector<UInt8> row(size_t(mHeader.width) * 4);
    StLockPxls lock(port, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    const ChannelOffsets* o = port->GetChannelOffsets();
    if (o == nullptr) return paramErr;
    for (SInt32 v = 0; v < mHeader.height; ++v) {
      in.read(reinterpret_cast<char*>(row.data()), std::streamsize(row.size()));
      if (in.gcount() != std::streamsize(row.size())) return eofErr;
      UInt8* dst = base + ptrdiff_t(v) * port->GetRowBytes();
      for (SInt32 h = 0; h < mHeader.width; ++h) {
        const UInt8* s = &row[size_t(h) * 4];
        UInt8* d = dst + ptrdiff_t(h) * 4;
        d[o->blue] = s[0];
        d[o->green] = s[1];
        d[o->red] = s[2];
        d[o->alpha] = s[3];
      }
    }
    return 0;
  }

 private:
  std::string mPath;
  RawFootageHeader mHeader;
};

std::unique_ptr<InputClass> MakeRawImporter(Clip& clip, const FSSpec& fileSpec) {
  char path[256];
  FSSpecToPath(&fileSpec, path, sizeof path);
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return nullptr;
  const UInt64 size = UInt64(in.tellg());
  in.seekg(0);
  UInt8 bytes[kRawHeaderBytes] = {};
  in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  RawFootageHeader header;
  std::string reason;
  if (!ParseRawFootageHeader(bytes, size_t(in.gcount()), size, &header, &reason)) return nullptr;
  ClipImportInfo info;
  info.firstFrame = header.firstFrame;
  info.lastFrame = SInt32(SInt64(header.firstFrame) + header.frameCount - 1);
  info.frameRect = Rect{0, 0, SInt16(header.height), SInt16(header.width)};
  info.footageDepth = 32;
  info.channelCount = 4;
  info.hasAlpha = header.hasAlpha;
  info.timeScale = SInt32(header.timeScale);
  info.frameDuration = SInt32(header.frameDuration);
  clip.SetupFromImporter(info);
  return std::make_unique<RawFrameImporter>(path, header);
}

}  // namespace

bool ParseRawFootageHeader(const UInt8* b, size_t count, UInt64 fileSize, RawFootageHeader* header,
                           std::string* reason) {
  auto fail = [reason](const char* field, long long value, const char* allowed) {
    char text[160];
    std::snprintf(text, sizeof text, "raw footage: %s %lld, %s", field, value, allowed);
    if (reason) *reason = text;
    return false;
  };
  if (count < kRawHeaderBytes) return fail("header bytes", (long long)count, "32 needed");
  if (BE32(b) != kRawFootageType) return fail("tag", (long long)BE32(b), "'VRAW' expected");
  if (BE32(b + 4) != 1) return fail("version", (long long)BE32(b + 4), "1 allowed");
  RawFootageHeader h;
  h.width = BE16(b + 8);
  h.height = BE16(b + 10);
  h.firstFrame = SInt32(BE32(b + 12));
  h.frameCount = BE32(b + 16);
  h.timeScale = BE32(b + 20);
  h.frameDuration = BE32(b + 24);
  h.hasAlpha = b[28] != 0;
  if (h.width < 1 || h.width > kRawMaxSide) return fail("width", h.width, "1 to 16384 allowed");
  if (h.height < 1 || h.height > kRawMaxSide) return fail("height", h.height, "1 to 16384 allowed");
  if (h.frameCount < 1) return fail("frame count", h.frameCount, "at least 1 needed");
  if (SInt64(h.firstFrame) + SInt64(h.frameCount) - 1 > 0x7FFFFFFF)
    return fail("frame count", h.frameCount, "last frame beyond 32 bits");
  if (h.frameDuration == 0 || h.timeScale == 0 || h.timeScale > 0x7FFFFFFF ||
      h.frameDuration > 0x7FFFFFFF)
    return fail("frame duration", h.frameDuration, "a rate of 1 to 2^31-1 units needed");
  // 64-bit products: a header's sizes never wrap before they are compared.
  const UInt64 bytes = UInt64(h.width) * UInt64(h.height) * 4u * UInt64(h.frameCount);
  if (bytes > fileSize - kRawHeaderBytes)
    return fail("frame bytes", (long long)bytes, "more than the file holds");
  *header = h;
  return true;
}

bool WriteRawFootage(const std::string& path, const RawFootageHeader& h,
                     const std::vector<std::vector<UInt8>>& frames) {
  std::vector<UInt8> out;
  Put32(out, kRawFootageType);
  Put32(out, 1);
  Put16(out, h.width);
  Put16(out, h.height);
  Put32(out, UInt32(h.firstFrame));
  Put32(out, h.frameCount);
  Put32(out, h.timeScale);
  Put32(out, h.frameDuration);
  out.push_back(h.hasAlpha ? 1 : 0);
  out.insert(out.end(), 3, 0);
  for (const auto& f : frames) out.insert(out.end(), f.begin(), f.end());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  return bool(file);
}

void RegisterRawFrameImporter() { RegisterImporter(kRawFootageType, MakeRawImporter); }
