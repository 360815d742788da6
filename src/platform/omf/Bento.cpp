#include "platform/omf/Bento.h"

#include <algorithm>
#include <cstring>

namespace {

UInt16 Read16(const UInt8* p, bool big) {
  return big ? UInt16(p[0] << 8 | p[1]) : UInt16(p[1] << 8 | p[0]);
}

UInt32 Read32(const UInt8* p, bool big) {
  return big ? UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]
             : UInt32(p[3]) << 24 | UInt32(p[2]) << 16 | UInt32(p[1]) << 8 | p[0];
}

UInt64 Read64(const UInt8* p, bool big) {
  const UInt64 a = Read32(p, big), b = Read32(p + 4, big);
  return big ? a << 32 | b : b << 32 | a;
}

bool IsSegmentCode(UInt8 code) {
  return (code >= kBentoOffset4Len4 && code <= kBentoContdImmediate4) ||
         code == kBentoOffset8Len8 || code == kBentoContdOffset8Len8;
}

bool IsContinued(UInt8 code) {
  return code == kBentoContdOffset4Len4 || code == kBentoContdOffset8Len4 ||
         code == kBentoContdImmediate4 || code == kBentoContdOffset8Len8;
}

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

bool ParseBentoToc(const UInt8* toc, const BentoLabel& label, UInt64 bodyBytes, BentoToc& out,
                   ErrorText& why) {
  out = BentoToc();
  out.label = label;
  const bool big = label.bigEndian;
  const UInt64 size = label.tocSize;
  if (size > kBentoMaxTocBytes) {
    why = ErrorText("Bento container: table of contents of {} bytes, at most {} read", size,
                    kBentoMaxTocBytes);
    return false;
  }
  // No buffer size: the table is one buffer, so an end-of-buffer code ends it.
  const UInt64 buffer = label.bufferKilobytes != 0 ? UInt64(label.bufferKilobytes) * 1024 : size;
  UInt32 object = 0, property = 0, type = 0, generation = 1, references = 0;
  bool haveObject = false, continued = false;
  UInt64 at = 0;
  while (at < size) {
    const UInt64 entry = at;
    const UInt8 code = toc[at++];
    if (code == kBentoNop) continue;
    if (code == 0 || code >= sizeof kBentoCodeBytes) {
      why = ErrorText("Bento container: table of contents: code {} at byte {}, 1 to 26 read",
                      HexText(code, 2), entry);
      return false;
    }
    if (code == kBentoEndOfBufr) {
      at = (entry / buffer + 1) * buffer;
      continue;
    }
    const UInt64 need = kBentoCodeBytes[code];
    // An entry never crosses the end of its buffer nor of the table.
    const UInt64 end = std::min(size, (entry / buffer + 1) * buffer);
    if (need > end - at) {
      why = ErrorText(
          "Bento container: table of contents: code {} at byte {} needs {} bytes, {} left",
          HexText(code, 2), entry, need, end - at);
      return false;
    }
    const UInt8* d = toc + at;
    at += need;
    if (continued && !IsSegmentCode(code)) {
      why = ErrorText(
          "Bento container: table of contents: code {} at byte {} inside a continued value",
          HexText(code, 2), entry);
      return false;
    }
    switch (code) {
      case kBentoNewObject:
        object = Read32(d, big);
        property = Read32(d + 4, big);
        type = Read32(d + 8, big);
        haveObject = true;
        references = 0;
        continue;
      case kBentoNewProperty:
        property = Read32(d, big);
        type = Read32(d + 4, big);
        references = 0;
        continue;
      case kBentoNewType:
        type = Read32(d, big);
        references = 0;
        continue;
      case kBentoExplicitGen:
        generation = Read32(d, big);
        continue;
      case kBentoReferenceListID:
        references = Read32(d, big);
        continue;
      default:
        break;
    }
    if (!IsSegmentCode(code)) continue;  // reserved codes carry nothing we read
    if (!haveObject) {
      why = ErrorText("Bento container: table of contents: a value at byte {} before any object",
                      entry);
      return false;
    }
    BentoSegment seg;
    if (code >= kBentoImmediate0 && code <= kBentoContdImmediate4) {
      seg.immediate = true;
      seg.length = code == kBentoContdImmediate4 ? 4 : code - kBentoImmediate0;
      std::memcpy(seg.bytes, d, size_t(need));
    } else if (code == kBentoOffset4Len4 || code == kBentoContdOffset4Len4) {
      seg.offset = Read32(d, big);
      seg.length = Read32(d + 4, big);
    } else if (code == kBentoOffset8Len4 || code == kBentoContdOffset8Len4) {
      seg.offset = Read64(d, big);
      seg.length = Read32(d + 8, big);
    } else {
      seg.offset = Read64(d, big);
      seg.length = Read64(d + 8, big);
    }
    if (!seg.immediate && (seg.offset > bodyBytes || seg.length > bodyBytes - seg.offset)) {
      why = ErrorText(
          "Bento container: table of contents: value of object {} at byte {}: {} bytes at {}, "
          "{} bytes before the label",
          object, entry, seg.length, seg.offset, bodyBytes);
      return false;
    }
    if (!continued) {
      BentoValue v;
      v.object = object;
      v.property = property;
      v.type = type;
      v.generation = generation;
      v.referenceList = references;
      out.values.push_back(v);
    }
    BentoValue& v = out.values.back();
    // Every segment lies in the body, so the sum of a value's cannot pass 2^64 before it passes
    // any body this reader opens; still checked, as a segment may be immediate.
    if (seg.length > ~UInt64(0) - v.size) {
      why = ErrorText("Bento container: table of contents: value of object {} overflows at byte {}",
                      object, entry);
      return false;
    }
    v.size += seg.length;
    v.segments.push_back(seg);
    continued = IsContinued(code);
  }
  if (continued) {
    why = ErrorText("Bento container: table of contents: the last value of object {} is cut off",
                    object);
    return false;
  }
  return true;
}
