// The conversion settings of Cineon footage: how its 10-bit log codes become 8-bit values and
// back. Every clip keeps one record (the Cineon importer resets it to the defaults when it opens
// the footage); the importer record carries it between clip and importer.
#pragma once

#include <array>
#include <memory>

#include "platform/toolbox/MacTypes.h"

class LStream;

enum : UInt32 { kCineonSetupFileType = 'CniF' };
enum : SInt16 { kCineonSetupTooNew = 32010 };

using CineonTable = std::array<UInt32, 4096>;

// How codes become 8-bit values and back. The lookup table is shared by the copies of one
// record (a dialog's working copy starts with the clip's); the owner releases it.
struct CineonSettings {
  SInt32 redOffset = 0;
  SInt32 greenOffset = 0;
  SInt32 blueOffset = 0;
  float blackRef = 95.0f;
  float whiteRef = 685.0f;
  float softClip = 0.0f;
  float gammaPercent = 100.0f;
  UInt32 spareValue = 255;
  std::shared_ptr<CineonTable> lookupTable;
  UInt8 reserved[2] = {0, 0};
  UInt8 useLookupTable = 0;
  UInt32 tableChannels = 0;
  UInt32 tableEntries = 0;
  UInt8 scaleOnly = 0;

  void ReleaseTable() { lookupTable.reset(); }

  // The 48-byte set-up file form ('CniF'); the table itself is not stored. Read accepts versions
  // 0 and 1, answers kCineonSetupTooNew for a newer one with the record unchanged, and throws
  // (naming the field and value) for counts that could not index a table and flags other than 0
  // or 1; the record is then unchanged too. The spare value and reserved bytes are not checked.
  static SInt16 Write(LStream& stream, const CineonSettings& settings);
  static SInt16 Read(LStream& stream, CineonSettings& settings);
};

// The same conversion: every field, and the same table (by identity, not by its entries).
bool CineonSettingsEqual(const CineonSettings& a, const CineonSettings& b);
