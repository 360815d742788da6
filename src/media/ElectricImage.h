// Electric Image animations (".img", 'EIDI'), read only: a 6-byte file header (version 5 to 7,
// frame count 1 to 65535), then per frame a 32-byte header, a palette of 3-byte entries that is
// skipped, and run-length-coded pixels of 3 (RGB) or 4 (ARGB) bytes. All numbers big-endian.
#pragma once

#include <string>
#include <vector>

#include "clip/Clip.h"

constexpr OSType kElectricImageType = 'EIDI';
// The code of a file header outside what is read.
constexpr SInt16 kElectricImageHeaderError = -192;

struct EIFrameHeader {
  UInt8 bitsA = 0, bitsB = 0;  // their sum is the pixel depth, 24 or 32
  Rect imageRect{0, 0, 0, 0};
  UInt32 dataSize = 0;
  UInt16 paletteCount = 0;
  SInt32 Width() const { return SInt32(imageRect.right) - imageRect.left; }
  SInt32 Height() const { return SInt32(imageRect.bottom) - imageRect.top; }
  SInt32 PixelBytes() const { return (bitsA + bitsB) / 8; }
};
constexpr UInt32 kEIFrameHeaderBytes = 32;
constexpr UInt32 kEIFileHeaderBytes = 6;

// Decodes runs into width x height pixels of 4 bytes (alpha, red, green, blue; 3-byte pixels get
// alpha 0 in front). Control byte c: 0 to 127 repeats the next pixel c + 1 times, 128 to 255
// copies c - 127 pixels. Pixels past width x height, or data ending inside a run, are refused
// with the reason; pixels the data does not reach stay 0.
bool DecodeEIFrame(const UInt8* data, size_t size, SInt32 pixelBytes, SInt32 width, SInt32 height,
                   std::vector<UInt8>& argb, std::string& reason);

// The file's frame count and first frame header, every field checked against the file's size.
// Throws with the file's name and the field at fault.
void ReadEIFileInfo(const FSSpec& file, UInt32& frameCount, EIFrameHeader& first);
// Frame n (frame 0 reads frame 1, a number past the last reads the last) as 4-byte ARGB pixels.
void ReadEIFrame(const FSSpec& file, SInt32 frame, EIFrameHeader& header, std::vector<UInt8>& argb);

std::unique_ptr<InputClass> MakeElectricImageImporter(Clip& clip, const FSSpec& fileSpec);
