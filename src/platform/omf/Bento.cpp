#include "platform/omf/Bento.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

UInt16 Read16(const UInt8* p, bool big) {
  return big ? UInt16(p[0] << 8 | p[1]) : UInt16(p[1] << 8 | p[0]);
}

UInt32 Read32(const UInt8* p, bool big) {
  return big ? UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]
             : UInt32(p[3]) << 24 | UInt32(p[2]) << 16 | UInt32(p[1]) << 8 | p[0];
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool ReadBentoLabel(const UInt8* label, size_t labelBytes, UInt64 fileSize, BentoLabel& out,
                    ErrorText& why) {
  if (labelBytes < kBentoLabelBytes || fileSize < kBentoLabelBytes) {
    why = ErrorText("Bento container: {} bytes, a label of {} needed", fileSize, kBentoLabelBytes);
    return false;
  }
  if (std::memcmp(label, kBentoMagic, sizeof kBentoMagic) != 0) {
    why = ErrorText("Bento container: no label at the end of the file");
    return false;
  }
  // The label is in the byte order of its writer; the major version tells which.
  BentoLabel l;
  l.bigEndian = Read16(label + 12, true) == kBentoMajorVersion;
  l.flags = Read16(label + 8, l.bigEndian);
  l.bufferKilobytes = Read16(label + 10, l.bigEndian);
  l.majorVersion = Read16(label + 12, l.bigEndian);
  l.minorVersion = Read16(label + 14, l.bigEndian);
  l.tocOffset = Read32(label + 16, l.bigEndian);
  l.tocSize = Read32(label + 20, l.bigEndian);
  if (l.majorVersion != kBentoMajorVersion) {
    why = ErrorText("Bento container: version {}, {} read", Read16(label + 12, true),
                    kBentoMajorVersion);
    return false;
  }
  const UInt64 body = fileSize - kBentoLabelBytes;
  if (l.tocSize == 0 || l.tocOffset > body || l.tocSize > body - l.tocOffset) {
    why =
        ErrorText("Bento container: table of contents of {} bytes at {}, {} bytes before the label",
                  l.tocSize, l.tocOffset, body);
    return false;
  }
  out = l;
  return true;
}

bool ReadOmfContainer(const char* path, OmfContent& content, ErrorText& why) {
  content = OmfContent();
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path, "rb"));
  if (f == nullptr) {
    why = ErrorText("Bento container: the file does not open");
    return false;
  }
  if (std::fseek(f.get(), 0, SEEK_END) != 0) {
    why = ErrorText("Bento container: the file cannot be read");
    return false;
  }
  const long size = std::ftell(f.get());
  if (size < 0) {
    why = ErrorText("Bento container: the file cannot be read");
    return false;
  }
  UInt8 label[kBentoLabelBytes] = {};
  size_t got = 0;
  if (UInt64(size) >= kBentoLabelBytes &&
      std::fseek(f.get(), size - long(kBentoLabelBytes), SEEK_SET) == 0)
    got = std::fread(label, 1, kBentoLabelBytes, f.get());
  BentoLabel l;
  if (!ReadBentoLabel(label, got, UInt64(size), l, why)) return false;
  why = ErrorText(
      "Bento container: its table of contents ({} bytes at {}) is of a form this reader "
      "does not read",
      l.tocSize, l.tocOffset);
  return false;
}
