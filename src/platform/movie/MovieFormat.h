// On-disk layout of a movie file: a data fork of atoms, each a 32-bit big-endian size (header
// included; 1: a 64-bit size follows the type, 0: to the end of the enclosing atom) and a 32-bit
// type. Offsets are in bytes from the start of the atom's body (after its header); "full" atoms
// start their body with a version byte and 24 bits of flags.
#pragma once

#include <cstdint>

namespace moov {

constexpr uint32_t Tag(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
         (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

constexpr uint32_t kHeaderSize = 8;       // size and type
constexpr uint32_t kWideHeaderSize = 16;  // size 1, type, 64-bit size
constexpr uint32_t kSizeWide = 1;         // size field: the 64-bit size follows
constexpr uint32_t kSizeToEnd = 0;        // size field: the atom runs to the end of its parent

constexpr uint32_t kFileType = Tag("ftyp");
constexpr uint32_t kQuickTimeBrand = Tag("qt  ");
constexpr uint32_t kMovieData = Tag("mdat");
constexpr uint32_t kFree = Tag("free");
constexpr uint32_t kMovie = Tag("moov");
constexpr uint32_t kCompressedMovie = Tag("cmov");
constexpr uint32_t kMovieHeader = Tag("mvhd");
constexpr uint32_t kTrack = Tag("trak");
constexpr uint32_t kTrackHeader = Tag("tkhd");
constexpr uint32_t kEdits = Tag("edts");
constexpr uint32_t kEditList = Tag("elst");
constexpr uint32_t kMedia = Tag("mdia");
constexpr uint32_t kMediaHeader = Tag("mdhd");
constexpr uint32_t kHandler = Tag("hdlr");
constexpr uint32_t kMediaInfo = Tag("minf");
constexpr uint32_t kVideoMediaHeader = Tag("vmhd");
constexpr uint32_t kDataInfo = Tag("dinf");
constexpr uint32_t kDataRef = Tag("dref");
constexpr uint32_t kAliasRef = Tag("alis");
constexpr uint32_t kSampleTable = Tag("stbl");
constexpr uint32_t kSampleDescriptions = Tag("stsd");
constexpr uint32_t kTimeToSample = Tag("stts");
constexpr uint32_t kSyncSamples = Tag("stss");
constexpr uint32_t kSampleToChunk = Tag("stsc");
constexpr uint32_t kSampleSizes = Tag("stsz");
constexpr uint32_t kChunkOffsets = Tag("stco");
constexpr uint32_t kChunkOffsets64 = Tag("co64");
constexpr uint32_t kMediaHandler = Tag("mhlr");
constexpr uint32_t kDataHandler = Tag("dhlr");
constexpr uint32_t kVideoMedia = Tag("vide");

constexpr uint32_t kFullHeader = 4;  // version byte and 24-bit flags

// 'mvhd' body, version 0 (version 1 widens the two times and the duration to 64 bits).
constexpr uint32_t kMvhdTimeScale = 12;    // after version, creation and modification times
constexpr uint32_t kMvhdDuration = 16;     // movie duration in its time scale
constexpr uint32_t kMvhdTimeScaleV1 = 20;  // version 1: after two 64-bit times
constexpr uint32_t kMvhdDurationV1 = 24;   // version 1: 64-bit duration
constexpr uint32_t kMvhdSize = 100;        // version 0 body as written
constexpr uint32_t kMvhdSizeV1 = 112;      // version 1 body
constexpr uint32_t kMvhdRate = 20;         // 16.16 preferred rate
constexpr uint32_t kMvhdVolume = 24;       // 8.8 preferred volume
constexpr uint32_t kMvhdMatrix = 36;       // 3x3 matrix after 10 reserved bytes
constexpr uint32_t kMvhdNextTrackID = 96;  // after preview, poster, selection and current times

// 'tkhd' body, version 0 (version 1: 64-bit times and duration, 12 bytes longer).
constexpr uint32_t kTkhdSize = 84;       // version 0 body
constexpr uint32_t kTkhdSizeV1 = 96;     // version 1 body
constexpr uint32_t kTkhdTrackID = 12;    // after version, creation and modification times
constexpr uint32_t kTkhdDuration = 20;   // after the track id and 4 reserved bytes
constexpr uint32_t kTkhdLayer = 32;      // after 8 reserved bytes
constexpr uint32_t kTkhdVolume = 36;     // 8.8, after layer and alternate group
constexpr uint32_t kTkhdMatrix = 40;     // after 2 reserved bytes
constexpr uint32_t kTkhdWidth = 76;      // 16.16
constexpr uint32_t kTkhdHeight = 80;     // 16.16
constexpr uint32_t kTkhdV1Extra = 12;    // version 1 shifts every field after the times by this
constexpr uint32_t kTrackEnabled = 0x1;  // tkhd flags
constexpr uint32_t kTrackInMovie = 0x2;

// 'mdhd' body, version 0 (version 1: 64-bit times and duration).
constexpr uint32_t kMdhdSize = 24;
constexpr uint32_t kMdhdTimeScale = 12;
constexpr uint32_t kMdhdDuration = 16;
constexpr uint32_t kMdhdSizeV1 = 36;
constexpr uint32_t kMdhdTimeScaleV1 = 20;
constexpr uint32_t kMdhdDurationV1 = 24;

// 'hdlr' body: component type, subtype (the media type), manufacturer, flags, mask, name.
constexpr uint32_t kHdlrSubtype = 8;
constexpr uint32_t kHdlrMinSize = 24;

// 'elst' body: count, then entries of segment duration (movie scale), media time (signed, -1 for an
// empty segment), 16.16 rate; version 1 widens the first two to 64 bits.
constexpr uint32_t kElstCount = 4;
constexpr uint32_t kElstEntries = 8;
constexpr uint32_t kElstEntrySize = 12;
constexpr uint32_t kElstEntrySizeV1 = 20;

// 'dref' body: count, then entries that are atoms themselves; flag 1 says the data is in this file.
constexpr uint32_t kDrefCount = 4;
constexpr uint32_t kDrefEntries = 8;
constexpr uint32_t kDrefSelfContained = 0x1;

// Sample tables: a count after the full header, then fixed-size entries.
constexpr uint32_t kTableCount = 4;
constexpr uint32_t kTableEntries = 8;
constexpr uint32_t kSttsEntrySize = 8;   // sample count, sample duration
constexpr uint32_t kStssEntrySize = 4;   // 1-based sample number
constexpr uint32_t kStscEntrySize = 12;  // first chunk (1-based), samples per chunk, description
constexpr uint32_t kStcoEntrySize = 4;   // 32-bit chunk offset from the file start
constexpr uint32_t kCo64EntrySize = 8;   // 64-bit chunk offset
// 'stsz': constant sample size (0: a table follows), count, then 32-bit sizes.
constexpr uint32_t kStszSampleSize = 4;
constexpr uint32_t kStszCount = 8;
constexpr uint32_t kStszEntries = 12;

// A sample description entry: size, data format, 6 reserved bytes, data reference index; a video
// entry continues with the image description's fields (86 bytes in all).
constexpr uint32_t kDescSize = 0;
constexpr uint32_t kDescFormat = 4;
constexpr uint32_t kDescDataRefIndex = 14;
constexpr uint32_t kDescMinSize = 16;
constexpr uint32_t kVideoDescVersion = 16;
constexpr uint32_t kVideoDescRevision = 18;
constexpr uint32_t kVideoDescVendor = 20;
constexpr uint32_t kVideoDescTemporalQuality = 24;
constexpr uint32_t kVideoDescSpatialQuality = 28;
constexpr uint32_t kVideoDescWidth = 32;
constexpr uint32_t kVideoDescHeight = 34;
constexpr uint32_t kVideoDescHRes = 36;
constexpr uint32_t kVideoDescVRes = 40;
constexpr uint32_t kVideoDescDataSize = 44;
constexpr uint32_t kVideoDescFrameCount = 48;
constexpr uint32_t kVideoDescName = 50;  // 32 bytes, length-prefixed
constexpr uint32_t kVideoDescDepth = 82;
constexpr uint32_t kVideoDescClutID = 84;
constexpr uint32_t kVideoDescSize = 86;

// Limits of what this reader accepts.
constexpr uint64_t kMaxMovieAtomBytes = 64u << 20;  // the movie header is read into memory whole
constexpr uint32_t kMaxAtomDepth = 16;              // nesting of container atoms
// Samples of one size counted beyond the ones the file has room for: a file cut short lacks them.
constexpr uint64_t kMostSamplesPastTheEnd = 1u << 16;

}  // namespace moov
