// The Bento container that OMF Interchange files are stored in: a 24-byte label at the end of the
// file (magic bytes, flags, buffer size, format version, and where the table of contents lies).
//
// The label is read and every field checked. The table of contents' encoding and the OMF object
// properties are not described by the public material this reader was written from, so no file
// is read past its label: ReadOmfContainer fails every file, saying why.
#pragma once

#include <cstddef>

#include "platform/omf/OmfContent.h"
#include "platform/toolbox/ErrorText.h"

constexpr size_t kBentoLabelBytes = 24;
constexpr UInt8 kBentoMagic[8] = {0xA4, 0x43, 0x4D, 0xA5, 0x48, 0x64, 0x72, 0xD7};
constexpr UInt16 kBentoMajorVersion = 2;

struct BentoLabel {
  bool bigEndian = true;
  UInt16 flags = 0;
  UInt16 bufferKilobytes = 0;
  UInt16 majorVersion = 0, minorVersion = 0;
  UInt32 tocOffset = 0, tocSize = 0;
};

// The label of a container of fileSize bytes whose last kBentoLabelBytes are label (fewer when
// the file is shorter); false with why set when it is not a Bento label this reader takes or its
// table of contents lies outside the file.
bool ReadBentoLabel(const UInt8* label, size_t labelBytes, UInt64 fileSize, BentoLabel& out,
                    ErrorText& why);

// The content of the OMF file at path; false with why set.
bool ReadOmfContainer(const char* path, OmfContent& content, ErrorText& why);
