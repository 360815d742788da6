// The FX-brush preset file: big-endian tagged records, each a tag (4 bytes), a u32 length of the
// payload that follows and the payload; a record of length 0 is a flag that is set by being there.
//
//   'type' 4 'pain' | 'vers' 4 0 | 'cont' 68 contents | 'comp' 4 'zipc' | 'zipA' | 'zipB' |
//   parameter records ('colA' first) | 'thum' | 'done' 0
//
// Contents: u32 count, then 8 slots of (u32 tag, u32 offset of that record's tag), unused slots
// zero; the writer lists 'zipA', 'zipB', 'parm' (the first parameter record) and 'thum'.
// Patterns: u32 width, u32 height, then one zlib stream of height rows of width x (R, G, B, A)
// ('zipA', 'zipB'), or the rows stored as they are ('swtA', 'swtB', read only).
// Thumbnail: u32 width, u32 height, rows of width x (R, G, B).
#pragma once

#include <cstdint>

constexpr uint32_t kFXTagType = 'type';
constexpr uint32_t kFXPresetKind = 'pain';
constexpr uint32_t kFXTagVersion = 'vers';
constexpr uint32_t kFXTagContents = 'cont';
constexpr uint32_t kFXTagCompression = 'comp';
constexpr uint32_t kFXCompressionZip = 'zipc';
constexpr uint32_t kFXTagZipA = 'zipA';
constexpr uint32_t kFXTagZipB = 'zipB';
constexpr uint32_t kFXTagRawA = 'swtA';
constexpr uint32_t kFXTagRawB = 'swtB';
constexpr uint32_t kFXTagParameters = 'parm';  // a contents entry only
constexpr uint32_t kFXTagThumbnail = 'thum';
constexpr uint32_t kFXTagDone = 'done';

constexpr int32_t kFXRecordHeadBytes = 8;  // tag and length
constexpr int32_t kFXContentsSlots = 8;
constexpr int32_t kFXContentsBytes = 4 + 8 * kFXContentsSlots;  // 68
constexpr int32_t kFXPatternHeadBytes = 8;    // width and height before the pixels
constexpr int32_t kFXZipBufferBytes = 16384;  // the zlib streams' fixed in and out buffers
constexpr int32_t kFXThumbnailWidth = 52;
constexpr int32_t kFXThumbnailHeight = 20;
constexpr uint32_t kFXThumbnailBackground = 0xFFE6E6E6;  // opaque RGB 230, 230, 230

// A pattern's largest side as the reader takes it: FXImage addresses its bytes with an i32.
constexpr uint32_t kFXMaxPatternSide = 16384;
// deflate packs at most about 1,032 bytes into one (its longest match, 258 bytes, costs at
// least two bits): a stream promising more rows than that is damaged, and is refused before
// its pattern is allocated.
constexpr uint64_t kFXMaxInflateRatio = 1032;

// Errors of the preset operations beside the stream's own codes.
constexpr int32_t kFXErrorCompressedData = 30000;
constexpr int32_t kFXErrorNotPreset = 30001;
