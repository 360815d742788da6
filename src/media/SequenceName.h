// The name of one file of a numbered image sequence (shot0001.pic, shot0002.pic, ...) split into
// the text before the frame number, the number and its digit count, the text after it and the
// extension, and the name of any other frame built from those parts. Names are full paths.
//
// Read with no flags, the whole path is searched for the number, so when the file's own name has
// no digit a numbered folder is the sequence: C:\take2\shot.pic is frame 2, and frame 3 is
// C:\take3\shot.pic. With flags (naming files to write) only the file's own name is searched.
#pragma once

#include <string>

#include "base/streams/StreamableObject.h"
#include "platform/toolbox/MacTypes.h"

class NameBreakdownRecord : public StreamableObject {
 public:
  static constexpr OSType kStreamTag = 'namB';
  // Parse flags: a default width of 4 when the name gives none; keep the name's own digits in the
  // prefix so that a new number is appended after them.
  enum : UInt8 { kDefaultWidth = 1, kAppendNumber = 2 };
  // A run of more digits than this is not one number: only its last digits are taken.
  static constexpr SInt32 kMaxNumberDigits = 9;

  // True when a frame number was taken out of the name.
  static bool Parse(ConstStr255Param name, NameBreakdownRecord& record, UInt8 flags);
  // The name of frame n; n = -1, or width 0, writes no number. Cut at 255 characters.
  static void MakeFrameSpec(Str255 out, const NameBreakdownRecord& record, SInt32 frame);

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  bool operator==(const NameBreakdownRecord& o) const {
    return width == o.width && number == o.number && prefix == o.prefix && middle == o.middle &&
           extension == o.extension;
  }

  SInt32 width = 0;   // digits the number is written with, zero-padded; 0: no number
  SInt32 number = 0;  // the frame number parsed from the name
  std::string prefix;
  std::string middle;
  std::string extension;  // with its dot, or empty
};
