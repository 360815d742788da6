// Cineon image files ('SDPX', ".cin"): one frame of 10-bit log codes behind a 2048-byte big-endian
// header. A Cineon clip is a numbered sequence of them. This file holds the header, the code
// packing, the two conversion tables between log codes and 8-bit values (with the settings of
// clip/CineonSettings.h), and the reading and writing of one image into and out of a port.
#pragma once

#include <array>
#include <ctime>
#include <memory>
#include <vector>

#include "clip/CineonSettings.h"
#include "graphics/GraphicPort.h"
#include "platform/classlib/LFileStream.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacTypes.h"

class LStream;

enum : UInt32 {
  kCineonMagic = 0x802A5FD7,
  kCineonHeaderBytes = 2048,
  kCineonFileType = 'SDPX',
  kCineonCreator = 'ZTRP',
};
// Pixels per line and lines per image a reader takes: the most a port holds.
enum : UInt32 { kCineonMaxSide = 32767 };

// Message numbers of the texts the format shows (see AppStrings.h).
enum : SInt32 {
  kMsgCineonPacking = 23,      // "Don't understand Cineon packing value."
  kMsgCineonReadMemory = 24,   // "Can't allocate storage for Cineon PixelLine.."
  kMsgCineonWriteMemory = 25,  // "Can't allocate storage for Cineon PixelLine."
  kMsgCineonBadTable = 26,     // "Not a valid Flame Lookup Table file."
  kMsgCineonSaveName = 27,     // "Untitled"
  kMsgCineonSavePrompt = 28,   // "Save Cineon Setup:"
  kMsgCineonLUTKey = 29,       // "LUT:"
};

struct CineonChannel {
  UInt8 designator[2] = {0, 0};
  UInt8 bitsPerPixel = 0;
  UInt32 pixelsPerLine = 0;
  UInt32 linesPerImage = 0;
  float minData = 0, minQuantity = 0, maxData = 0, maxQuantity = 0;
};

// The fields the writer sets and the reader uses; every other byte of the 2048 is zero (or the
// fixed value the writer puts there).
struct CineonHeader {
  UInt32 magic = kCineonMagic;
  UInt32 imageOffset = kCineonHeaderBytes;
  UInt32 genericLength = 1024;
  UInt32 filmLength = 1024;
  UInt32 userLength = 0;
  UInt32 fileSize = 0;
  char fileName[100] = {};
  char date[12] = {};
  char time[12] = {};
  UInt8 channelCount = 0;
  CineonChannel channels[8];
  UInt8 packing = 5;

  // Encoding: every field at its offset, big-endian; decoding reads back what Encode writes.
  std::array<UInt8, kCineonHeaderBytes> Encode() const;
  static CineonHeader Decode(const UInt8* bytes);
};

// The header the writer puts in front of a width x height colour image made at `now`.
CineonHeader MakeCineonHeader(UInt32 width, UInt32 height, const char* fileName,
                              const std::tm& now);

// Code (0..1023) to 8-bit value; 256 entries of value to code.
void BuildCineonToByteTable(UInt32* table1024, const CineonSettings& settings);
void BuildByteToCineonTable(UInt32* table256, const CineonSettings& settings);

// One open Cineon file, for the length of one read or write.
class CineonFile {
 public:
  CineonFile() = default;
  CineonFile(const CineonFile&) = delete;
  CineonFile& operator=(const CineonFile&) = delete;
  ~CineonFile();

  // False for a file that is not a Cineon image (no message) and for one this reader cannot
  // take (with the format's message); file-system errors and a short header throw.
  bool OpenForRead(const FSSpec& spec);
  // 0, or the error code of the failure to create, open or write the file.
  // The header names the file `headerName` (null: the spec's own leaf name).
  OSErr OpenForWrite(const FSSpec& spec, UInt32 width, UInt32 height,
                     const char* headerName = nullptr);
  void Close();

  bool SetPacking(UInt8 packing);
  // One line into or out of LineWords(): width words for colour, width / 3 rounded up for grey.
  bool ReadLine();
  OSErr WriteLine();

  const CineonHeader& Header() const { return mHeader; }
  bool IsColor() const { return mHeader.channelCount == 3; }
  UInt32 Width() const { return mWidth; }
  UInt32 Height() const { return mHeader.channels[0].linesPerImage; }
  UInt32* LineWords() { return mLine.data(); }

  // Channel c (0 red, 1 green, 2 blue) of a packed word, and a word with it replaced.
  UInt32 Code(UInt32 word, int c) const { return ((word & mMask[c]) >> mShift[c]) & 0x3FF; }
  UInt32 PutCode(UInt32 word, int c, UInt32 code) const {
    return (word & mClear[c]) | (code << mShift[c]);
  }

 private:
  std::unique_ptr<LFileStream> mStream;
  CineonHeader mHeader;
  std::vector<UInt32> mLine;
  UInt32 mWidth = 0;
  int mShift[3] = {};
  UInt32 mMask[3] = {};
  UInt32 mClear[3] = {};
};

// File into a 32-bit or 8-bit port: 0 when done; 0 with the port untouched for a file that is
// not a Cineon image; -108 when a colour line comes up short; paramErr for a colour file and an
// 8-bit port.
SInt16 ReadCineonImage(const FSSpec& spec, const CineonSettings& settings,
                       const GrPortPtr& destination);
// A 32-bit port into a new colour file: 0 or the error code. headerName: the name the header
// gives the file, for one written under a temporary name (null: the spec's leaf name).
SInt16 WriteCineonImage(const FSSpec& spec, const CineonSettings& settings, const GrPortPtr& source,
                        const char* headerName = nullptr);

// The header facts an importer takes from a file: -192 when it is not a Cineon image.
struct CineonInfo {
  UInt8 channels = 0;
  SInt32 depth = 0;
  SInt32 workingDepth = 0;
  bool grey = false;
  bool hasAlpha = false;
  Rect bounds = {0, 0, 0, 0};
};
SInt16 GetCineonInfo(const FSSpec& spec, CineonInfo& info);

// A text lookup table ("LUT:" header line with channel and entry counts, a skipped line, then a
// value per line) into `table`: 0, or paramErr for a file that is not one. Counts above 4
// channels or 1024 entries are cut to those.
SInt16 ReadFlameLookupTable(const FSSpec& spec, UInt32& channels, UInt32& entries,
                            CineonTable& table);
// The next run of digits and '-' at or after `position` into `out` (a length byte, then the
// characters); false when the line holds none.
bool ScanNumberToken(StringPtr out, const char* line, SInt32 length, SInt32& position);

// A set-up file ('CniF') into `settings`, its table pointer untouched: 0, or kCineonSetupTooNew
// for a newer version (settings unchanged). A file too short for its version, or whose counts
// could not index a table, throws naming the file, the field and the value; settings unchanged.
SInt16 ReadCineonSetupFile(const FSSpec& spec, CineonSettings& settings);
// The settings as a 'CniF' file of creator 'ZTRP', written beside as a temporary file that then
// replaces `spec`: on failure an old file there is untouched and no temporary file is left.
void WriteCineonSetupFile(const FSSpec& spec, const CineonSettings& settings);
