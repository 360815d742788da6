// On-disk layout of a Cineon image file's 2048-byte header (all fields big-endian; text fields
// zero-padded, the last byte a terminator). Offsets are in bytes from the start of the file, or of
// the channel record named.
#pragma once

#include <cstdint>

namespace cineon {

// File information.
constexpr uint32_t kMagic = 0;          // 32-bit 0x802A5FD7
constexpr uint32_t kImageOffset = 4;    // 32-bit offset of the image data from the file start
constexpr uint32_t kGenericLength = 8;  // 32-bit length of the generic header (1024)
constexpr uint32_t kFilmLength = 12;    // 32-bit length of the film header (1024)
constexpr uint32_t kUserLength = 16;    // 32-bit length of the user data (0)
constexpr uint32_t kFileSize = 20;      // 32-bit total file size
constexpr uint32_t kVersion = 24;       // 8 characters, "V4.5"
constexpr uint32_t kVersionSize = 8;
constexpr uint32_t kFileName = 32;  // 100 characters
constexpr uint32_t kFileNameSize = 100;
constexpr uint32_t kDate = 132;  // 12 characters, yyyy:mm:dd
constexpr uint32_t kDateSize = 12;
constexpr uint32_t kTime = 144;  // 12 characters, hh:mm:ssxxx
constexpr uint32_t kTimeSize = 12;

// Image information.
constexpr uint32_t kOrientation = 192;       // 8-bit (0: left to right, top to bottom)
constexpr uint32_t kChannelCount = 193;      // 8-bit, 1 to 8
constexpr uint32_t kChannels = 196;          // the first of eight channel records
constexpr uint32_t kChannelRecordSize = 28;  // bytes per channel record
constexpr uint32_t kWhitePoint = 420;        // eight 32-bit floats: white point, primaries
constexpr uint32_t kChromaticityFloats = 8;
constexpr uint32_t kPacking = 681;  // 8-bit data packing (5: 32-bit words, left justified)

// A channel record, from its start.
constexpr uint32_t kChannelDesignator = 0;     // two 8-bit bytes (0 0: universal metric)
constexpr uint32_t kChannelBitsPerPixel = 2;   // 8-bit
constexpr uint32_t kChannelPixelsPerLine = 4;  // 32-bit
constexpr uint32_t kChannelLinesPerImage = 8;  // 32-bit
constexpr uint32_t kChannelMinData = 12;       // 32-bit float
constexpr uint32_t kChannelMinQuantity = 16;   // 32-bit float
constexpr uint32_t kChannelMaxData = 20;       // 32-bit float
constexpr uint32_t kChannelMaxQuantity = 24;   // 32-bit float

// Image origination.
constexpr uint32_t kSourceName = 720;  // 100 characters: the source image's file name
constexpr uint32_t kSourceNameSize = 100;
constexpr uint32_t kInputDevice = 844;  // 64 characters
constexpr uint32_t kInputDeviceSize = 64;
constexpr uint32_t kDeviceModel = 908;  // 32 characters
constexpr uint32_t kDeviceModelSize = 32;
constexpr uint32_t kDeviceSerial = 940;  // 32 characters
constexpr uint32_t kDeviceSerialSize = 32;
constexpr uint32_t kDevicePitchX = 972;  // 32-bit float, samples per millimetre
constexpr uint32_t kDevicePitchY = 976;  // 32-bit float
constexpr uint32_t kDeviceGamma = 980;   // 32-bit float

// Film information, the second kilobyte.
constexpr uint32_t kFilmCode = 1024;       // four 8-bit bytes: manufacturer, type, offset, prefix
constexpr uint32_t kFilmPrefix = 1028;     // 32-bit key code prefix
constexpr uint32_t kFilmCount = 1032;      // 32-bit key code count
constexpr uint32_t kFramePosition = 1068;  // 32-bit frame position in sequence
constexpr uint32_t kFrameRate = 1072;      // 32-bit float, frames per second
constexpr uint32_t kFrameId = 1076;        // 32 characters
constexpr uint32_t kFrameIdSize = 32;

}  // namespace cineon
