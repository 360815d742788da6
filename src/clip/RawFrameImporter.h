// Raw frame footage, which no media format reads: the program tests make their clips on it. One
// file holds a run of uncompressed 32-bit frames after a fixed header (all numbers big-endian):
//
//    0  'VRAW'                    4  version, 1
//    8  width (u16)              10  height (u16)
//   12  first frame (i32)        16  frame count (u32)
//   20  time scale (u32)         24  frame duration (u32)
//   28  has alpha (u8), 3 zero bytes
//   32  frames, each width x height pixels of the bytes blue, green, red, alpha, rows top first
#pragma once

#include <string>
#include <vector>

#include "clip/Clip.h"

constexpr OSType kRawFootageType = 'VRAW';
constexpr UInt32 kRawHeaderBytes = 32;
constexpr SInt32 kRawMaxSide = 16384;

struct RawFootageHeader {
  UInt16 width = 0;
  UInt16 height = 0;
  SInt32 firstFrame = 1;
  UInt32 frameCount = 0;
  UInt32 timeScale = 30000;
  UInt32 frameDuration = 1000;
  bool hasAlpha = true;
};

// Checks a header against the file's size: dimensions 1 to 16384, at least one frame, a last frame
// that fits in 32 bits, a rate with a non-zero duration, and frame bytes (in 64 bits) that the
// file holds. False with a reason ("raw footage: width 0, 1 to 16384 allowed") otherwise.
bool ParseRawFootageHeader(const UInt8* bytes, size_t count, UInt64 fileSize,
                           RawFootageHeader* header, std::string* reason);
// Writes a footage file: frames are width x height x 4 bytes each. False when it cannot be written.
bool WriteRawFootage(const std::string& path, const RawFootageHeader& header,
                     const std::vector<std::vector<UInt8>>& frames);
// Registers the importer for kRawFootageType.
void RegisterRawFrameImporter();
