// The curve's attributes, its keys and the interpolation between them.
#include "roto/CurveClass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "platform/classlib/LException.h"

namespace {

// The program's display sizes of outlines and markers, in screen pixels.
constexpr SInt32 kLineWidth = 7;
constexpr SInt32 kOutlineMargin = 6;
constexpr SInt32 kHalfMarkerSize = 4;
constexpr SInt32 kMarkerSize = 7;
constexpr SInt32 kHandleDotSize = 7;

// Point arrays as the class library makes them: a refused allocation is 'nilP'.
CurvePointList* NewPoints(const CurvePointList* from = nullptr) {
  try {
    // Copying the vector copies the points by value, so the new array shares nothing with the
    // source. The caller owns it.
    return from ? new CurvePointList(*from) : new CurvePointList;
  } catch (const std::bad_alloc&) {
    ThrowLException(kNilPointerError);
  }
}

// Power of the Bezier easing pieces; k is 1 for the default easing, which gives x exactly.
float EasePower(float x, float k) {
  if (k == 1.0f) return x;
  return float(std::pow(double(x), double(k)));
}

}  // namespace

CurvePoint CurvePoint::At(float x, float y) {
  CurvePoint p{};
  p.anchor = {x, y};
  p.inHandle = p.anchor;
  p.outHandle = p.anchor;
  p.smooth = 1;
  p.selected = 0;
  p.weight = 1.0f;
  return p;
}

CurveKeyFrame CurveKeyFrame::At(SInt32 frame) {
  CurveKeyFrame k{};
  k.frame = frame;
  k.easeIn = 1.0f;
  k.easeOut = 1.0f;
  k.points = nullptr;
  k.interpolation = kInterpolateLinear;
  k.shown = 1;
  k.bezierX = 0.5f;
  k.bezierY = 0.5f;
  k.bezierSlope = 1.0f;
  return k;
}

float LerpFloat(float u, float a, float b) {
  // With equal ends the weighted sum could still round to a neighbouring float, so a coordinate
  // that does not move between two keys is returned untouched, whatever u is.
  if (a == b) return a;
  return (1.0f - u) * a + u * b;
}

// The two frames must differ, because span is a divisor here and in the Hermite tangents. Only a's
// code picks the easing; from b come its frame and, for Hermite, easeIn.
float EasedFraction(const CurveKeyFrame& a, const CurveKeyFrame& b, double t) {
  // The differences are taken in double so that far-apart frames cannot overflow; the fraction
  // itself is single precision.
  const float span = float(double(b.frame) - double(a.frame));
  const float u = float(t - double(a.frame)) / span;
  switch (a.interpolation) {
    case kInterpolateHermite: {
      const float u2 = u * u;
      const float u3 = u2 * u;
      // The tangents are in frames, so dividing by span brings them to the unit interval. With
      // span 10, easeOut 10, easeIn 1 and u 0.5 the sum is 0.5 + 0.125 - 0.0125 = 0.6125. Large
      // tangents can carry the result outside 0 to 1.
      return (-2.0f * u3 + 3.0f * u2) + (u3 - 2.0f * u2 + u) * a.easeOut / span +
             (u3 - u2) * b.easeIn / span;
    }
    case kInterpolateHold:
      // The shape of a stays until t reaches b's frame, where b becomes the earlier key of the
      // next pair.
      return 0.0f;
    case kInterpolateBezier: {
      // Two power pieces meeting at (x, y) with the slope there. A control point on the square's
      // edge leaves one piece without room: that piece is taken as a step to its far end.
      const float x = a.bezierX, y = a.bezierY, c = a.bezierSlope;
      // The exponents c * x / y and c * (1 - x) / (1 - y) give both pieces the slope c where they
      // meet. For x 0.5, y 0.25, c 1 the lower exponent is 2, so u 0.25 gives 0.25 * 0.5^2 =
      // 0.0625. The defaults 0.5, 0.5, 1 make both exponents 1 and the easing linear.
      if (u < x) {
        if (y <= 0.0f) return 0.0f;
        return y * EasePower(u / x, c * x / y);
      }
      if (x >= 1.0f || y >= 1.0f) return 1.0f;
      return 1.0f - (1.0f - y) * EasePower((1.0f - u) / (1.0f - x), c * (1.0f - x) / (1.0f - y));
    }
    // Codes without a case of their own, such as 1 and 4, also end up linear.
    default:
      return u;
  }
}

void InterpolateKeys(const CurveKeyFrame& a, const CurveKeyFrame& b, double t,
                     CurvePointList& out) {
  const float s = EasedFraction(a, b, t);
  const CurvePointList& pa = *a.points;
  const CurvePointList& pb = *b.points;
  // The count of a decides the result: with three points in a and two in b the third stays where a
  // has it, and with two in a and three in b the third of b is left out.
  for (size_t i = 0; i < pa.size(); ++i) {
    const CurvePoint& p = pa[i];
    const CurvePoint& q = i < pb.size() ? pb[i] : p;  // keys of one curve hold equal counts
    CurvePoint r = p;
    r.anchor = {LerpFloat(s, p.anchor.x, q.anchor.x), LerpFloat(s, p.anchor.y, q.anchor.y)};
    r.inHandle = {LerpFloat(s, p.inHandle.x, q.inHandle.x),
                  LerpFloat(s, p.inHandle.y, q.inHandle.y)};
    r.outHandle = {LerpFloat(s, p.outHandle.x, q.outHandle.x),
                   LerpFloat(s, p.outHandle.y, q.outHandle.y)};
    r.weight = LerpFloat(s, p.weight, q.weight);
    out.push_back(r);
  }
}

bool FindBracketingKeys(const std::vector<CurveKeyFrame>& keys, float t, CurveKeyFrame& a,
                        CurveKeyFrame& b) {
  if (keys.empty()) return false;
  // Before the first key both ends are the first key, the earlier one moved back to t; at or
  // after the last both are the last key, the later one moved on past t.
  if (t < float(keys.front().frame)) {
    a = b = keys.front();
    // Both records share one point array, so LerpFloat meets equal ends and the shape is the first
    // key's whatever the fraction. The same holds past the last key.
    a.frame = SInt32(t);
    return true;
  }
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    // The interval is closed at its start only, so a time exactly on a key takes that key as a.
    // With keys at 0, 10 and 20, time 10 gives the pair 10 and 20.
    if (float(keys[i].frame) <= t && t < float(keys[i + 1].frame)) {
      a = keys[i];
      b = keys[i + 1];
      return true;
    }
  }
  a = b = keys.back();
  // For a last key at 10 and t 10.25 this is 11, which keeps the two frames apart for the division
  // in EasedFraction.
  b.frame = SInt32(t + 1.0f);
  return true;
}

SInt32 CurveClass::GetLineWidth() { return kLineWidth; }
SInt32 CurveClass::GetOutlineMargin() { return kOutlineMargin; }
SInt32 CurveClass::GetHalfMarkerSize() { return kHalfMarkerSize; }
SInt32 CurveClass::GetMarkerSize() { return kMarkerSize; }
SInt32 CurveClass::GetHandleDotSize() { return kHandleDotSize; }

CurveClass::CurveClass() : mSplineType(kSplineBezier) {}

// The copy gets its own point arrays, while its change count starts again at 1. Members are listed
// by hand, so a new one has to be added here to be copied.
CurveClass::CurveClass(const CurveClass& other)
    : mColor(other.mColor),
      mReservedByte0(other.mReservedByte0),
      mSelected(other.mSelected),
      mVisible(other.mVisible),
      mReservedByte1(other.mReservedByte1),
      mClosed(other.mClosed),
      mMatteMode(other.mMatteMode),
      mReservedByte2(other.mReservedByte2),
      mFeatherMode(other.mFeatherMode),
      mFeather(other.mFeather),
      mOptionCanT(other.mOptionCanT),
      mSplineType(other.mSplineType),
      mMotionBlur(other.mMotionBlur),
      mPenMode(other.mPenMode),
      mLocked(other.mLocked),
      mKeyAdded(other.mKeyAdded) {
  std::memcpy(mName, other.mName, sizeof(mName));
  std::memcpy(mReserved, other.mReserved, sizeof(mReserved));
  // With the room reserved, push_back cannot fail between the making of a point array and its
  // entry in mKeys, where nothing else would own it.
  mKeys.reserve(other.mKeys.size());
  try {
    for (const CurveKeyFrame& k : other.mKeys) {
      CurveKeyFrame copy = k;
      copy.points = NewPoints(k.points);
      mKeys.push_back(copy);
    }
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the arrays copied so
    // far are deleted here.
    DeleteKeys();
    throw;
  }
}

CurveClass::~CurveClass() { DeleteKeys(); }

// Key records have no destructor, so clearing the vector alone would leak the arrays. Records
// copied out of the curve hold dangling points afterwards.
void CurveClass::DeleteKeys() {
  for (CurveKeyFrame& k : mKeys) delete k.points;
  mKeys.clear();
}

void CurveClass::SetVisible(bool visible) {
  // The count moves only on a real change, so setting the same value again does not look like an
  // edit.
  if (UInt8(visible) != mVisible) {
    mVisible = visible;
    ++mChangeCount;
  }
}

// Byte 0 of a Pascal string is its length, so a three-letter name copies four bytes.
void CurveClass::GetName(Str255 name) const { std::memcpy(name, mName, size_t(mName[0]) + 1); }

void CurveClass::SetName(ConstStr255Param name) {
  if (!name) {
    mName[0] = 0;
    return;
  }
  std::memcpy(mName, name, size_t(name[0]) + 1);
}

void CurveClass::SetClosed(bool closed) { mClosed = closed; }

void CurveClass::SetMatteMode(SInt32 mode) {
  if (mode != mMatteMode) {
    mMatteMode = mode;
    ++mChangeCount;
  }
}

void CurveClass::SetFeatherMode(SInt32 mode) {
  if (mode != mFeatherMode) {
    mFeatherMode = mode;
    ++mChangeCount;
  }
}

void CurveClass::SetFeather(SInt32 feather) {
  if (feather != mFeather) {
    mFeather = feather;
    ++mChangeCount;
  }
}

void CurveClass::SetOptionCanT(bool on) {
  if (UInt8(on) != mOptionCanT) {
    mOptionCanT = on;
    ++mChangeCount;
  }
}

void CurveClass::SetMotionBlur(bool on) {
  if (UInt8(on) != mMotionBlur) {
    mMotionBlur = on;
    ++mChangeCount;
  }
}

CurvePointList* CurveClass::GetKeyAt(SInt32 frame, bool& isTemporary, SInt32* interpolation) const {
  isTemporary = false;
  if (mKeys.empty()) return nullptr;
  auto report = [&](SInt32 code) {
    if (interpolation) *interpolation = code;
  };
  if (frame < mKeys.front().frame) {
    // No key lies before this frame to lend its code, so linear is reported.
    report(kInterpolateLinear);
    isTemporary = true;
    return NewPoints(mKeys.front().points);
  }
  if (frame > mKeys.back().frame) {
    report(mKeys.back().interpolation);
    isTemporary = true;
    return NewPoints(mKeys.back().points);
  }
  for (size_t i = 0; i < mKeys.size(); ++i) {
    const CurveKeyFrame& k = mKeys[i];
    if (k.frame == frame) {
      report(k.interpolation);
      // This is the live array: writing to it edits the key, and the caller must not delete it.
      return k.points;
    }
    if (k.frame > frame) {
      const CurveKeyFrame& a = mKeys[i - 1];  // i > 0: the frame is not before the first key
      // The unique_ptr frees the array if interpolation throws; release hands it to the caller
      // only once it is complete.
      std::unique_ptr<CurvePointList> out(NewPoints());
      try {
        out->reserve(a.points->size());
        InterpolateKeys(a, k, double(frame), *out);
      } catch (const std::bad_alloc&) {
        ThrowLException(kNilPointerError);
      }
      report(a.interpolation);
      isTemporary = true;
      return out.release();
    }
  }
  return nullptr;  // not reached: the frame lies within the keys
}

SInt32 CurveClass::FindKeyIndex(SInt32 frame) const {
  for (size_t i = 0; i < mKeys.size(); ++i)
    if (mKeys[i].frame == frame) return SInt32(i + 1);
  return 0;
}

// The pointer goes into the vector, so inserting or removing a key invalidates it. After changing
// a frame through it, call SortKeys, since the searches rely on the order.
CurveKeyFrame* CurveClass::GetKey(SInt32 index) {
  if (index < 1 || index > CountKeys()) return nullptr;
  return &mKeys[size_t(index - 1)];
}

// The keys must already be sorted and none may sit on this frame, which callers check first. If
// the insertion throws, the points still belong to the caller.
void CurveClass::InsertSorted(const CurveKeyFrame& key) {
  auto at = std::lower_bound(mKeys.begin(), mKeys.end(), key.frame,
                             [](const CurveKeyFrame& k, SInt32 f) { return k.frame < f; });
  mKeys.insert(at, key);
}

void CurveClass::RemoveKey(SInt32 index) {
  if (index < 1 || index > CountKeys()) return;
  delete mKeys[size_t(index - 1)].points;
  mKeys.erase(mKeys.begin() + (index - 1));
}

void CurveClass::SortKeys() {
  std::stable_sort(mKeys.begin(), mKeys.end(), [](const CurveKeyFrame& a, const CurveKeyFrame& b) {
    return a.frame < b.frame;
  });
}

void CurveClass::InsertKey(const CurveKeyFrame& key) {
  const SInt32 index = FindKeyIndex(key.frame);
  if (index != 0) {
    CurveKeyFrame& old = mKeys[size_t(index - 1)];
    // A record copied from this curve shares its array with the stored key; deleting it would
    // leave the replacement with a dangling pointer.
    if (old.points != key.points) delete old.points;
    old = key;
    return;
  }
  InsertSorted(key);
}

void CurveClass::AddKeyAt(SInt32 frame) {
  if (IsLocked() || mKeys.empty() || HasKeyAt(frame)) return;
  bool temporary = false;
  SInt32 interpolation = kInterpolateLinear;
  CurvePointList* shape = GetKeyAt(frame, temporary, &interpolation);
  CurveKeyFrame key = CurveKeyFrame::At(frame);
  // A temporary shape passes straight to the key. A key's own array must be copied, or two keys
  // would delete it.
  key.points = temporary ? shape : NewPoints(shape);
  // Only the code carries over from the earlier key; the ease and Bezier values are the defaults
  // from CurveKeyFrame::At.
  key.interpolation = interpolation;
  try {
    InsertSorted(key);
  } catch (...) {
    delete key.points;
    throw;
  }
  if (mKeyAdded) mKeyAdded();
}

bool CurveClass::EnsureKeyAt(SInt32 frame) {
  // AddKeyAt returns nothing, so its conditions are tested here first to tell the caller whether a
  // key was made.
  if (IsLocked() || mKeys.empty() || HasKeyAt(frame)) return false;
  AddKeyAt(frame);
  return true;
}

bool CurveClass::IsShownAt(SInt32 frame) const {
  if (mKeys.empty()) return false;
  for (size_t i = 0; i < mKeys.size(); ++i) {
    const CurveKeyFrame& k = mKeys[i];
    if (k.frame == frame && k.shown) return true;
    // A hidden key exactly on the frame falls through to here or to the final return. With keys at
    // 0 (shown), 10 (hidden) and 20, frame 10 stops at key 20 and answers with key 10's flag.
    // Frames before the first key take the first key's flag.
    if (k.frame > frame) return (i == 0 ? mKeys.front() : mKeys[i - 1]).shown != 0;
  }
  return mKeys.back().shown != 0;
}

bool CurveClass::IsKeyShownAt(SInt32 frame) const {
  const SInt32 index = FindKeyIndex(frame);
  return index != 0 && mKeys[size_t(index - 1)].shown != 0;
}

void CurveClass::SetKeyShownAt(SInt32 frame, bool shown) {
  const SInt32 index = FindKeyIndex(frame);
  if (index != 0) mKeys[size_t(index - 1)].shown = shown;
}

SInt32 CurveClass::NearestKeyFrame(SInt32 frame) const {
  if (mKeys.empty()) ThrowLException(kGenericError, "rotospline: no key near frame {}", frame);
  const CurveKeyFrame* before = nullptr;
  for (const CurveKeyFrame& k : mKeys) {
    if (k.frame == frame) return frame;
    if (k.frame < frame) before = &k;
  }
  // An earlier key wins even when a later one is closer: with keys at 0 and 10, frame 9 gives 0.
  return before ? before->frame : mKeys.front().frame;
}

// key is written only when the answer is true.
bool CurveClass::FindNeighbourKeyFrame(SInt32 frame, bool forward, SInt32& key) const {
  // The keys are in frame order.
  if (forward) {
    for (const CurveKeyFrame& k : mKeys)
      if (k.frame > frame) return key = k.frame, true;
  } else {
    for (auto k = mKeys.rbegin(); k != mKeys.rend(); ++k)
      if (k->frame < frame) return key = k->frame, true;
  }
  return false;
}

CurvePointList* CurveClass::AddPoint(SInt32 frame, float x, float y) {
  // Builds one key's points while a curve is drawn; the other keys are left as they are.
  SInt32 index = FindKeyIndex(frame);
  if (index != 0) {
    DeselectAll(*mKeys[size_t(index - 1)].points);
  } else {
    CurveKeyFrame key = CurveKeyFrame::At(frame);
    key.points = NewPoints();
    try {
      InsertSorted(key);
    } catch (...) {
      delete key.points;
      throw;
    }
    // InsertSorted gives no position, so the index is looked up again.
    index = FindKeyIndex(frame);
  }
  CurvePoint point = CurvePoint::At(x, y);
  point.selected = 1;
  CurvePointList* points = mKeys[size_t(index - 1)].points;
  // Growing may move the points themselves, so pointers to single points go stale, but the
  // returned list pointer stays good while the key keeps this array.
  points->push_back(point);
  return points;
}
