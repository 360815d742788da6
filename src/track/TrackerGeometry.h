// Float geometry of the trackers: rectangles and points in clip coordinates with the 16-bit form
// the canvas draws them in, and the tracker's rectangles (pattern, search and the magnified
// pattern) with their saved record.
#pragma once

#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacTypes.h"

// Half away from zero, clamped to 16 bits.
SInt16 RoundHalfAway16(float v);

struct RoundedFloatPoint {
  float x = 0.0f;
  float y = 0.0f;
};

struct RoundedFloatRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  Rect rounded{0, 0, 0, 0};  // the last rounded form

  SInt32 Width() const;   // right - left, half away from zero
  SInt32 Height() const;  // bottom - top, likewise
  // Corners 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left; another number is
  // LException 4.
  RoundedFloatPoint GetCorner(SInt32 i) const;
  void SetCorner(SInt32 i, const RoundedFloatPoint& p);
  // Moves the sides inwards by dx and dy (negative values grow).
  void Inset(float dx, float dy);
  void Offset(float dx, float dy);
  const Rect& Round();
  void Write(LStream& stream) const;  // version 1, then left, top, right, bottom
  void Read(LStream& stream);         // any version
};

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
