// One rotospline: an open or closed spline shape over the frames of a clip, keyed per frame and
// interpolated between keys with a per-key easing. A curve holds its attributes and its keys, kept
// in ascending frame order with no two on one frame; each key owns the array of its points, and
// every key of a curve has the same number of points (interpolation pairs them by index).
//
// Coordinates are f32 pixels of the clip's full-size frame. The shape at a frame is the key's own
// array on a key frame and a new (temporary) array elsewhere; StKeyShape deletes the temporary one.
#pragma once

#include <string>
#include <vector>

#include "platform/toolbox/MacTypes.h"

class LStream;
class CurveRender;
struct RotosplineMotionBlurSettings;

struct CurveFloatPoint {
  float x;
  float y;
};

struct CurvePoint {
  CurveFloatPoint anchor;
  CurveFloatPoint inHandle;   // toward the previous point
  CurveFloatPoint outHandle;  // toward the next point
  UInt8 smooth;               // the two handles move together
  UInt8 selected;
  float weight;  // B-spline weight: 0 a corner through the point, larger values loosen the curve

  // Both handles on the anchor, smooth, weight 1.
  static CurvePoint At(float x, float y);
  // Reads a version 1 (untagged) or 2 record; false for a tagged record of version 3 or more,
  // after its tag and version only.
  bool Read(LStream& stream);
  void Write(LStream& stream) const;  // version 2, 38 bytes
};

using CurvePointList = std::vector<CurvePoint>;

// Easing codes of a key, from it to the next key.
enum : SInt32 {
  kInterpolateLinear = 0,
  kInterpolateHermite = 2,
  kInterpolateHold = 3,
  kInterpolateBezier = 5,
  kInterpolationCodes = 6,  // codes stored at or above this read as linear
};

struct CurveKeyFrame {
  SInt32 frame;
  float easeIn;   // Hermite in-tangent, in frames
  float easeOut;  // Hermite out-tangent, in frames
  // Owned by the curve that holds the key; records copied out of a curve share it.
  CurvePointList* points;
  SInt32 interpolation;
  UInt8 shown;     // the shape exists from this key until the next key
  UInt8 selected;  // in the palette's key strip; not saved
  float reserved[4];
  float bezierX;      // Bezier easing: time of its control point (0 to 1)
  float bezierY;      // progress at that time (0 to 1)
  float bezierSlope;  // slope through the control point

  // A key at the frame with the defaults and no points.
  static CurveKeyFrame At(SInt32 frame);
};

// (1 - u) a + u b, and exactly a when a and b are equal.
float LerpFloat(float u, float a, float b);

// The eased fraction of time t from key a toward key b by a's interpolation code; not clamped.
float EasedFraction(const CurveKeyFrame& a, const CurveKeyFrame& b, double t);

// The points of a and b paired by index and mixed at the eased fraction for time t; smooth and
// selected come from a. Appends to out.
void InterpolateKeys(const CurveKeyFrame& a, const CurveKeyFrame& b, double t, CurvePointList& out);

// The keys around a fractional time, as records sharing the keys' point arrays (see the .cpp for
// the frames given to the ends); false for no keys.
bool FindBracketingKeys(const std::vector<CurveKeyFrame>& keys, float t, CurveKeyFrame& a,
                        CurveKeyFrame& b);

// Told when a key was made from an interpolated shape, so that key strips can redraw.
using KeyAddedNotifier = void (*)();

enum : SInt32 { kSplineBezier = 1, kSplineBSpline = 2 };

class CurveClass {
 public:
  enum : SInt32 { kStreamVersion = 7 };
  enum : SInt16 { kNewerRecord = -5555 };
  // Feather amounts a curve may hold: the box filter's window grows with the square of it.
  static constexpr SInt32 kMaxFeather = 1000;

  CurveClass();
  CurveClass(const CurveClass& other);
  CurveClass& operator=(const CurveClass&) = delete;
  virtual ~CurveClass();

  // Program-wide display sizes (screen pixels); new curves are Bezier curves.
  static SInt32 GetLineWidth();
  static SInt32 GetOutlineMargin();
  static SInt32 GetHalfMarkerSize();
  static SInt32 GetMarkerSize();
  static SInt32 GetHandleDotSize();

  bool IsSelected() const { return mSelected != 0; }
  void SetSelected(bool selected) { mSelected = selected; }
  void ToggleSelected() { mSelected = !mSelected; }
  bool IsVisible() const { return mVisible != 0; }
  void SetVisible(bool visible);
  bool IsActive() const { return IsVisible() && !mKeys.empty(); }
  bool IsActiveClosed() const { return IsActive() && IsClosed(); }
  void GetName(Str255 name) const;
  void SetName(ConstStr255Param name);
  bool IsClosed() const { return mClosed != 0; }
  // Shape edits set it; a curve of fewer than two points stays open.
  void SetClosed(bool closed);
  SInt32 GetMatteMode() const { return mMatteMode; }
  void SetMatteMode(SInt32 mode);
  SInt32 GetFeatherMode() const { return mFeatherMode; }
  void SetFeatherMode(SInt32 mode);
  SInt32 GetFeather() const { return mFeather; }
  void SetFeather(SInt32 feather);
  bool GetOptionCanT() const { return mOptionCanT != 0; }
  void SetOptionCanT(bool on);
  SInt32 GetSplineType() const { return mSplineType; }
  void SetSplineType(SInt32 type) { mSplineType = type; }
  bool IsMotionBlur() const { return mMotionBlur != 0; }
  void SetMotionBlur(bool on);
  bool IsLocked() const { return mLocked != 0; }
  // Who owns the curve tells who draws its keys; a copy tells the same (null: nobody is told).
  void SetKeyAddedNotifier(KeyAddedNotifier notifier) { mKeyAdded = notifier; }
  void SetLocked(bool locked) { mLocked = locked; }
  void GetColor(RGBColor& color) const { color = mColor; }
  void SetColor(const RGBColor& color) { mColor = color; }
  UInt16 GetPenMode() const { return mPenMode; }
  void SetPenMode(UInt16 mode) { mPenMode = mode; }
  SInt32 GetChangeCount() const { return mChangeCount; }
  void BumpChangeCount() { ++mChangeCount; }

  // The points at a frame: the key's own array on a key frame, else a new array (isTemporary set)
  // that the caller deletes or hands to a new key. Null when the curve has no keys.
  CurvePointList* GetKeyAt(SInt32 frame, bool& isTemporary, SInt32* interpolation = nullptr) const;
  bool HasKeyAt(SInt32 frame) const { return FindKeyIndex(frame) != 0; }
  // 1-based; 0 when no key sits exactly there.
  SInt32 FindKeyIndex(SInt32 frame) const;
  // Unless locked or keyed there, a key of the shape at the frame.
  void AddKeyAt(SInt32 frame);
  bool EnsureKeyAt(SInt32 frame);
  bool IsShownAt(SInt32 frame) const;
  bool IsKeyShownAt(SInt32 frame) const;
  void SetKeyShownAt(SInt32 frame, bool shown);
  // The frame, else the nearest key before it, else after it; -1 thrown without keys.
  SInt32 NearestKeyFrame(SInt32 frame) const;
  // The first key after the frame (forward) or the last one before it; false when there is none.
  bool FindNeighbourKeyFrame(SInt32 frame, bool forward, SInt32& key) const;

  // The point edits (CurvePointEdits.cpp). Unless said otherwise each does nothing on a locked
  // curve. The points at a frame are those GetKeyAt gives; index arguments are 1-based.
  //
  // Appends a selected point at (x, y) to the key at the frame (a new key with no points when
  // there is none; an existing key's points are deselected first) and answers the key's points.
  // It does not check the lock.
  CurvePointList* AddPoint(SInt32 frame, float x, float y);
  // On every key: a point before point index at t along the segment that ends there (index 1:
  // the closing segment), or the point at index removed with its neighbours' handles stretched.
  void InsertPoint(SInt32 index, float t);
  void DeletePoint(SInt32 index);
  void DeleteSelectedPoints(SInt32 frame);
  void DeleteSelectedPointsAt(SInt32 frame);
  // The nearest anchor within max(line width / zoom, 1) on both axes; on a frame without a key a
  // key of the interpolated shape is made. Null with index 0 when none.
  CurvePointList* FindPointNear(SInt32 frame, float zoom, float x, float y, SInt32& index);
  bool HitTestOutline(SInt32 frame, const CurveFloatPoint& point, float tolerance) const;
  bool InsertPointOnOutline(SInt32 frame, const CurveFloatPoint& point, float tolerance);
  bool HitTestFirstPoint(const CurveFloatPoint& point, SInt32 frame, float zoom) const;
  bool IsNearAnyPoint(SInt32 frame, float zoom, const CurveFloatPoint& point) const;

  bool SelectAllPoints(SInt32 frame);
  bool DeselectAllPoints(SInt32 frame);
  void SelectAllPointsAt(SInt32 frame, bool nearestKey);
  void DeselectAllPointsAt(SInt32 frame, bool nearestKey);
  bool AllPointsSelectedAt(SInt32 frame) const;
  static SInt32 CountSelected(const CurvePointList& points);
  static SInt32 FirstSelected(const CurvePointList& points);
  static void SelectOnly(CurvePointList& points, SInt32 index);
  static void DeselectAll(CurvePointList& points);
  // Anchors strictly inside the rectangle (left, top, right, bottom): toggled, or made the
  // selection when any is inside; the mirror's points follow by index. True when any was inside.
  static bool SelectPointsInRect(CurvePointList& points, float left, float top, float right,
                                 float bottom, bool toggle, CurvePointList* mirror);

  void OffsetSelectedPoints(SInt32 frame, float dx, float dy);
  // Carry an edit made at one key to the keys from first to last (inclusive) but skipFrame.
  void MoveSelectedPointsInRange(SInt32 frame, float dx, float dy, bool skipThisFrame, SInt32 first,
                                 SInt32 last);
  void OffsetPointInRange(const SInt32* skipFrame, SInt32 index, float dx, float dy, SInt32 first,
                          SInt32 last);
  void RotateScaleHandleInRange(SInt32 skipFrame, SInt32 index, bool handleIsIn, bool bothHandles,
                                float angleDelta, float lengthRatio, SInt32 first, SInt32 last);
  void RotatePoints(SInt32 frame, float cx, float cy, float angle, const CurvePointList& start,
                    bool selectedOnly);
  void ScalePoints(SInt32 frame, float cx, float cy, float sx, float sy,
                   const CurvePointList& start);
  struct PointTransform {
    float tx, ty;  // offset
    float cx, cy;  // reference point
    float sx, sy;  // scale
    bool rotate;
    float angle;
  };
  void TransformPoints(SInt32 frame, bool selectedOnly, const PointTransform& transform);

  static void CycleWeight(CurvePointList& points);
  static void SetWeight(CurvePointList& points, float weight);
  void SetWeightOfSelected(SInt32 frame, float weight);
  static void SetWeightAt(CurveClass* curve, float weight, SInt32 frame);

  // Every point of every key from one frame size to another.
  void RecentrePoints(const Rect& source, const Rect& destination);
  void FitPoints(const Rect& source, const Rect& destination);
  void StretchPoints(const Rect& source, const Rect& destination);

  // Takes a key of the points (the key owns them); a key already on that frame is replaced.
  void InsertKey(const CurveKeyFrame& key);

  const std::vector<CurveKeyFrame>& GetKeys() const { return mKeys; }
  SInt32 CountKeys() const { return SInt32(mKeys.size()); }
  CurveKeyFrame* GetKey(SInt32 index);  // 1-based; null when out of range
  // Removes the key at the 1-based index with its points; nothing when out of range.
  void RemoveKey(SInt32 index);
  // Back in frame order after keys' frames were changed in place (equal frames keep their order).
  void SortKeys();

  // Curve record, version 7. Stream errors propagate.
  void Write(LStream& stream) const;
  // Into a freshly made curve: 0, kNewerRecord for a record above version 7 or a point record
  // refused for its version, or the code of a failure while a key's points were read (-1 when
  // it has none). A bad count or attribute outside the points throws -1 naming it. When why is
  // given it receives the words of a failure among the points.
  SInt16 Read(LStream& stream, std::string* why = nullptr);

  // Renders the curve at the frame into a renderer begun on the matte port (see CurveMatte.cpp).
  bool RenderMatte(SInt32 frame, SInt32 combine, CurveRender& renderer,
                   const RotosplineMotionBlurSettings* settings);

 private:
  void DeleteKeys();
  void InsertSorted(const CurveKeyFrame& key);
  bool RenderMotionBlur(SInt32 frame, const RotosplineMotionBlurSettings& settings,
                        CurveRender& renderer);

  std::vector<CurveKeyFrame> mKeys;
  RGBColor mColor = {0, 0, 65000};
  UInt8 mReservedByte0 = 0;
  UInt8 mSelected = 1;
  UInt8 mVisible = 1;
  UInt8 mReservedByte1 = 0;
  Str255 mName = {0};
  UInt8 mClosed = 0;
  SInt32 mMatteMode = 0;
  UInt8 mReservedByte2 = 0;
  SInt32 mFeatherMode = 0;
  SInt32 mFeather = 0;
  UInt8 mOptionCanT = 0;
  SInt32 mSplineType;
  UInt8 mMotionBlur = 0;
  SInt32 mReserved[3] = {180, 90, 0};
  UInt16 mPenMode = 8;  // pattern copy
  UInt8 mLocked = 0;
  KeyAddedNotifier mKeyAdded = nullptr;
  SInt32 mChangeCount = 1;
  SInt32 mReservedCount = 1;
};

// Holds the shape of a curve at a frame and deletes it at the end when it was temporary.
class StKeyShape {
 public:
  StKeyShape(const CurveClass& curve, SInt32 frame) : mPoints(curve.GetKeyAt(frame, mTemporary)) {}
  ~StKeyShape() {
    if (mTemporary) delete mPoints;
  }
  StKeyShape(const StKeyShape&) = delete;
  StKeyShape& operator=(const StKeyShape&) = delete;
  CurvePointList* Get() const { return mPoints; }
  bool IsTemporary() const { return mTemporary; }

 private:
  bool mTemporary = false;
  CurvePointList* mPoints;
};
