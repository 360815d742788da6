// The Bento container that OMF Interchange files are stored in.
//
// A container ends with a 24-byte label (magic bytes, flags, TOC buffer size in kilobytes,
// format version, and where the table of contents lies), written in its writer's byte order.
// Everything the container holds is described by the table of contents: objects, each a set of
// properties, each a list of values, each value typed and stored as one or more segments (bytes
// elsewhere in the file, or up to four bytes kept in the table itself). The table is a stream of
// one-byte codes, each followed by a fixed number of data bytes, nothing repeated that does not
// change:
//
//   { NewObject obj prop type [gen] [refs] v... { NewProperty prop type | NewType type } ... }
//
// where a value v is one segment code (a "continued" code says the next segment belongs to the
// same value), gen an ExplicitGen entry and refs a ReferenceListID entry. The table is written in
// buffers of the label's size: EndOfBufr skips to the next buffer, NOP bytes fill.
//
// Property and type IDs are themselves objects whose global-name value gives their name
// ("OMFI:MOBJ:Name", "omfi:String"). An object reference stored in a value is a key looked up in
// the value's reference list: an object whose reference value holds (key, object ID) pairs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/omf/OmfContent.h"
#include "platform/toolbox/ErrorText.h"

constexpr size_t kBentoLabelBytes = 24;
constexpr UInt8 kBentoMagic[8] = {0xA4, 0x43, 0x4D, 0xA5, 0x48, 0x64, 0x72, 0xD7};
constexpr UInt16 kBentoMajorVersion = 2;

// Table of contents codes; each is followed by the data bytes kBentoCodeBytes gives.
enum BentoCode : UInt8 {
  kBentoNewObject = 1,         // object, property, type IDs
  kBentoNewProperty = 2,       // property, type IDs
  kBentoNewType = 3,           // type ID
  kBentoExplicitGen = 4,       // generation
  kBentoOffset4Len4 = 5,       // segment: 4-byte offset, 4-byte length
  kBentoContdOffset4Len4 = 6,  // the same, the value goes on in the next segment
  kBentoOffset8Len4 = 7,       // segment: 8-byte offset, 4-byte length
  kBentoContdOffset8Len4 = 8,
  kBentoImmediate0 = 9,  // a value of 0 to 4 bytes kept in the table (9 to 13)
  kBentoImmediate4 = 13,
  kBentoContdImmediate4 = 14,
  kBentoReferenceListID = 15,  // the object holding the value's reference list
  kBentoEndOfBufr = 24,        // the rest of this buffer is filler
  kBentoOffset8Len8 = 25,      // segment: 8-byte offset, 8-byte length
  kBentoContdOffset8Len8 = 26,
  kBentoNop = 0xFF,
};
// Data bytes after each code 1 to 26 (16 to 23 are reserved but sized).
constexpr UInt8 kBentoCodeBytes[27] = {0, 12, 8, 4, 4, 8, 8, 12, 12, 0,  4, 4,  4, 4,
                                       4, 4,  4, 4, 8, 8, 8, 12, 12, 12, 0, 16, 16};

// Standard object IDs.
constexpr UInt32 kBento7BitASCII = 21;  // types of global names
constexpr UInt32 kBento8BitASCII = 22;
constexpr UInt32 kBentoGlobalTypeName = 23;  // property: the name of a type object
constexpr UInt32 kBentoGlobalPropName = 24;  // property: the name of a property object
constexpr UInt32 kBentoObjReferences = 31;   // property of a reference-list object
constexpr UInt32 kBentoObjRefData = 32;      // type of its (key, object ID) pairs

// A table larger than this is taken for damage.
constexpr UInt32 kBentoMaxTocBytes = 64u << 20;

struct BentoLabel {
  bool bigEndian = true;
  UInt16 flags = 0;
  UInt16 bufferKilobytes = 0;
  UInt16 majorVersion = 0, minorVersion = 0;
  UInt32 tocOffset = 0, tocSize = 0;
};

// Where a value's bytes lie: in the file, or (immediate) in `bytes`.
struct BentoSegment {
  UInt64 offset = 0, length = 0;
  bool immediate = false;
  UInt8 bytes[4] = {};
};

struct BentoValue {
  UInt32 object = 0, property = 0, type = 0;
  UInt32 generation = 1;
  UInt32 referenceList = 0;  // 0: none
  std::vector<BentoSegment> segments;
  UInt64 size = 0;  // the segments' lengths added up
};

// The table of contents of a container, read and checked against the file.
struct BentoToc {
  BentoLabel label;
  std::vector<BentoValue> values;  // in table order
};

// The label of a container of fileSize bytes whose last kBentoLabelBytes are label (fewer when
// the file is shorter); false with why set when it is not a Bento label this reader takes or its
// table of contents lies outside the file.
bool ReadBentoLabel(const UInt8* label, size_t labelBytes, UInt64 fileSize, BentoLabel& out,
                    ErrorText& why);

// Reads the table of contents (toc, label.tocSize bytes) of a container whose body (everything
// before the label) is bodyBytes long: every code, count and segment is checked against the
// table and the body. False with why set.
bool ParseBentoToc(const UInt8* toc, const BentoLabel& label, UInt64 bodyBytes, BentoToc& out,
                   ErrorText& why);

// The content of the OMF file at path; false with why set.
bool ReadOmfContainer(const char* path, OmfContent& content, ErrorText& why);

// Reads a sample that ReadOmfContainer left in the file (media.stored[index]).
bool LoadOmfSample(const OmfPictureMedia& media, size_t index, std::vector<UInt8>& bytes,
                   ErrorText& why);
