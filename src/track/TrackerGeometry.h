// The tracker's rectangles (pattern, search and the magnified
// pattern) with their saved record.
#pragma once

#include "base/Geometry.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacTypes.h"

// Half away from zero, clamped to 16 bits.
SInt16 RoundHalfAway16(float v);

// The pattern and search rectangles of one tracker, in clip coordinates.
class TrackerRect {
 public:
  // A 40 x 40 pattern centred on (h, v) and a search rectangle 15 larger on each side.
  TrackerRect(SInt32 h, SInt32 v);

  const RoundedFloatRect& PatternRect() const { return mPattern; }
  const RoundedFloatRect& SearchRect() const { return mSearch; }
  const RoundedFloatRect& MagnifiedRect() const { return mMagnified; }
  void SetPatternRect(const RoundedFloatRect& r, float magnification);
  void SetSearchRect(const RoundedFloatRect& r) { mSearch = r; }
  void UpdateMagnifiedRect(float magnification);
  static RoundedFloatRect Magnify(const RoundedFloatRect& r, float magnification);
  // The two rectangles moved so that the pattern is centred on (x, y); the object is unchanged.
  void RectsAroundPoint(float x, float y, RoundedFloatRect& pattern,
                        RoundedFloatRect& search) const;
  void Move(float dh, float dv);
  // The pattern and its magnified rectangle by d on every side, unchecked.
  void GrowPattern(float d);

  SInt32 OriginH() const { return mOriginH; }
  SInt32 OriginV() const { return mOriginV; }
  UInt8 Flag(int i) const { return mFlags[i]; }  // reserved, show pattern, show search, visible

  // The saved record: 56 bytes.
  void Write(LStream& stream) const;
  void Read(LStream& stream, float magnification);

 private:
  RoundedFloatRect mPattern;
  RoundedFloatRect mSearch;
  RoundedFloatRect mMagnified;
  SInt32 mOriginH;
  SInt32 mOriginV;
  UInt8 mFlags[4] = {1, 1, 1, 1};
};

enum : SInt32 { kTrackerRectRecordBytes = 56 };
