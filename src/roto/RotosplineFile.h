// Rotospline files (".spl"): a layer's curves kept outside the project. Big-endian: version (i32,
// 3 written, 1 to 3 read), curve count (i32), the frame rectangle of the clip the curves were drawn
// on (four i16: top, left, bottom, right), the motion-blur record, a reserved byte, the clip's
// working rectangle, then the curves in their stream form. A version 1 header carries 13 skipped
// bytes instead of the last three fields, so its curves start at 29 and not 47.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "roto/CurveClass.h"
#include "roto/RotosplineMotionBlurSettings.h"

class LStream;

enum : SInt32 {
  kRotosplineFileVersion = 3,
  kRotosplineFileHeaderBytes = 47,
  kRotosplineFileV1HeaderBytes = 29,
};
// The code of a header of an unknown version (reported with its own words, not as an OS error).
enum : SInt16 { kRotosplineFileNewer = -1 };

struct RotosplineFileHeader {
  SInt32 version = kRotosplineFileVersion;
  Rect frame{0, 0, 0, 0};
  Rect working{0, 0, 0, 0};
  // A version 1 file has none: the defaults.
  RotosplineMotionBlurSettings blur;
};

void WriteRotosplineFile(LStream& stream, const RotosplineFileHeader& header,
                         const std::vector<const CurveClass*>& curves);

// The whole file's curves, or none: 0, kRotosplineFileNewer for a header version outside 1 to 3,
// or the curve reader's code (kNewerRecord for a newer curve record). A damaged count or a file
// that ends early throws LException naming the field. why receives the words of a refusal.
SInt16 ReadRotosplineFile(LStream& stream, RotosplineFileHeader& header,
                          std::vector<std::unique_ptr<CurveClass>>& curves, std::string& why);

// A loaded curve made to reach the clip's frames first to last: past a key before `first` a key
// at `first` with the shape there, shown as that key is; past a key after `last` one at `last`,
// shown as the key before it is. Nothing for a curve without keys.
void FitCurveToFrameRange(CurveClass& curve, SInt32 first, SInt32 last);

// How curves saved for a clip of another frame size are fitted to this one, as the Path Resize
// dialog's choices number them.
enum RotosplineResizeChoice : SInt32 {
  kResizeKeep = 0,
  kResizeCentre = 1,
  kResizeStretch = 2,
  kResizeScaleKeepRatio = 3,
};
// Moves every point of every key from the saved frame to the clip's; another choice: nothing.
void FitCurveToFrameSize(CurveClass& curve, SInt32 choice, const Rect& saved, const Rect& clip);
