// The rotospline set of a layer, its filtered iterator and its matte of a frame.
#include "roto/MultiCurves.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "graphics/PixelFormat.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"
#include "roto/CurveRender.h"

// When set, and the layer's clip is 32 bits deep, RenderMatte merges the first curve into the
// matte already there and does not replace it.
bool gMergeWithAlpha = false;
bool gInvertAll = false;

namespace {
// Numbers the names of new curves for the whole run, whichever layer they join.
SInt32 gNewCurveNumber = 0;

// The count of 36 is also the modulus in GetCurveColor, so the two must change together.
constexpr RGBColor kCurveColors[36] = {
    {0x0000, 0xFFFF, 0x0000}, {0xFFFF, 0x0000, 0x0000}, {0x0000, 0x0000, 0xFFFF},
    {0xFFFF, 0x0000, 0xFFFF}, {0xFFFF, 0xFFFF, 0x0000}, {0x0000, 0x0000, 0x0000},
    {0x0000, 0xFFFF, 0xFFFF}, {0xCC00, 0x6600, 0x3300}, {0x3000, 0x8F00, 0x9100},
    {0xCC00, 0x3300, 0x3300}, {0x3300, 0x9900, 0x6600}, {0x3300, 0x3300, 0x3300},
    {0x6600, 0x6600, 0x9900}, {0x9900, 0x9900, 0x0000}, {0x3300, 0x6600, 0x3300},
    {0x6600, 0x6600, 0xCC00}, {0x9900, 0x3300, 0x9900}, {0x6600, 0x6600, 0x6600},
    {0x9900, 0x6600, 0x3300}, {0xB500, 0xE000, 0x4000}, {0x9900, 0x6600, 0x9900},
    {0xF400, 0x6F00, 0x1900}, {0x9900, 0x6600, 0x6600}, {0x9900, 0x9900, 0x9900},
    {0x3300, 0x6600, 0xFFFF}, {0x7700, 0x7700, 0x7700}, {0xE600, 0xC100, 0x4400},
    {0x4700, 0x7900, 0x7900}, {0xCC00, 0xCC00, 0xFFFF}, {0xCC00, 0xCC00, 0xCC00},
    {0x8D00, 0xCF00, 0xF400}, {0xF400, 0xA000, 0xBD00}, {0xFFFF, 0xF900, 0x9D00},
    {0x8900, 0xCA00, 0x9D00}, {0x9600, 0x8100, 0xB700}, {0xFFFF, 0xFFFF, 0xFFFF},
};

// The text is cut at 255 bytes, the most a Pascal string's length byte can count.
void SetPName(CurveClass& curve, const std::string& name) {
  Str255 p;
  const size_t n = std::min<size_t>(name.size(), 255);
  p[0] = UInt8(n);
  std::memcpy(p + 1, name.data(), n);
  curve.SetName(p);
}
}  // namespace

RGBColor GetCurveColor(SInt32 index) {
  // The remainder takes the sign of the index, so -1 is moved up to entry 35. Index 37 wraps to
  // entry 1.
  const SInt32 at = index % 36;
  return kCurveColors[at < 0 ? at + 36 : at];
}

RotoLayer::~RotoLayer() = default;
RotoLayerResolver::~RotoLayerResolver() = default;

MultiCurves::MultiCurves(const ObjectID& layer, const ObjectID& composition,
                         RotoLayerResolver* resolver)
    : mLayerID(layer), mCompositionID(composition), mResolver(resolver) {}

// Copies the curves themselves, so the two sets share none. The broadcaster base starts new and is
// not copied from the other set.
MultiCurves::MultiCurves(const MultiCurves& other)
    : LBroadcaster(),
      mLayerID(other.mLayerID),
      mCompositionID(other.mCompositionID),
      mResolver(other.mResolver),
      mFileKnown(other.mFileKnown),
      mFilePath(other.mFilePath) {
  // Called for its check alone: a set whose layer cannot be found throws here, before anything is
  // copied.
  other.ResolveLayer();
  // The current curve is carried over by position, as the pointer itself belongs to the other set.
  SInt32 currentAt = -1;
  if (other.mCurrent) {
    auto it = std::find(other.mCurves.begin(), other.mCurves.end(), other.mCurrent);
    if (it == other.mCurves.end())
      ThrowLException(kGenericError, "rotospline set: the current curve is not in the set");
    currentAt = SInt32(std::distance(other.mCurves.begin(), it));
  }
  try {
    for (const CurveClass* c : other.mCurves) {
      // The empty place is made first, so a failed insertion cannot lose a new curve. If the copy
      // fails, the place holds null, which delete accepts.
      mCurves.push_back(nullptr);
      mCurves.back() = new CurveClass(*c);
    }
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the curves copied so
    // far are deleted here.
    for (CurveClass* c : mCurves) delete c;
    mCurves.clear();
    throw;
  }
  if (currentAt >= 0) mCurrent = GetCurveAt(currentAt);
}

// The set owns its curves. The resolver is not deleted.
MultiCurves::~MultiCurves() {
  for (CurveClass* c : mCurves) delete c;
}

// Looks the layer up afresh on each call and keeps no pointer to it. A missing resolver throws
// just as a missing layer does.
RotoLayer& MultiCurves::ResolveLayer() const {
  RotoLayer* layer = mResolver ? mResolver->FindLayer(mCompositionID, mLayerID) : nullptr;
  if (!layer) ThrowLException(kNilPointerError);
  return *layer;
}

CurveClass* MultiCurves::GetCurrentCurve(bool required) const {
  if (!mCurrent && required) ThrowLException(kNilPointerError);
  return mCurrent;
}

SInt32 MultiCurves::GetCurrentCurveIndex() const {
  if (!mCurrent) ThrowLException(kGenericError, "rotospline set: no current curve");
  return GetCurveIndex(mCurrent);
}

// Counts from 1, unlike GetCurveAt, which counts from 0. Null or a curve of another set throws.
SInt32 MultiCurves::GetCurveIndex(const CurveClass* curve) const {
  auto it = std::find(mCurves.begin(), mCurves.end(), curve);
  if (!curve || it == mCurves.end())
    ThrowLException(kGenericError, "rotospline set: the curve is not in the set");
  return SInt32(std::distance(mCurves.begin(), it)) + 1;
}

CurveClass* MultiCurves::GetCurveAt(SInt32 index, bool required) const {
  if (index < 0 || index >= GetCount()) {
    if (required)
      ThrowLException(kGenericError, "rotospline set: curve {} of {}", index, GetCount());
    return nullptr;
  }
  return *std::next(mCurves.begin(), index);
}

// Hidden curves do not count, so a set holding nothing else returns false.
bool MultiCurves::HasCurves() const { return CountCurves(Visible) > 0; }
bool MultiCurves::HasVisibleSelectedCurves() const {
  return CountCurves(Visible | Selected | Keyed) > 0;
}
bool MultiCurves::HasDrawableCurves() const {
  return std::any_of(mCurves.begin(), mCurves.end(),
                     [](const CurveClass* c) { return c->IsActive(); });
}

SInt32 MultiCurves::CountCurves(UInt32 filter) const {
  CurveIterator it(this, filter);
  SInt32 n = 0;
  for (CurveClass* c = nullptr; it.Next(c);) ++n;
  return n;
}

// Direction 0 searches forward and 1 backward; any other value finds nothing. The frame argument
// changes only when a key is found.
bool MultiCurves::FindAdjacentKey(const CurveClass* curve, SInt32 direction, SInt32 rangeMode,
                                  SInt32& frame, bool wrap) const {
  if (!curve) ThrowLException(kNilPointerError);
  SInt32 first = 0, last = 0, start = frame;
  // Mode 0 searches the clip's range from the layer's current frame and ignores the frame passed
  // in. Other modes search from that frame between the curve's first and last keys.
  if (rangeMode == 0) {
    RotoLayer& layer = ResolveLayer();
    if (!layer.GetInputFrameRange(first, last))
      ThrowLException(kGenericError, "rotospline set: the layer's clip has no frames");
    start = layer.GetInputCurrentFrame();
  } else {
    if (curve->CountKeys() == 0) return false;
    first = curve->GetKeys().front().frame;
    last = curve->GetKeys().back().frame;
  }
  // In 64 bits: a search from the last frame of the range must not step past the 32-bit end.
  auto found = [&](SInt64 f) {
    if (!curve->HasKeyAt(SInt32(f))) return false;
    frame = SInt32(f);
    return true;
  };
  if (direction == 0) {
    for (SInt64 f = SInt64(start) + 1; f <= last; ++f)
      if (found(f)) return true;
    // The wrapped part includes the start frame, so a lone key there finds itself. With keys at 10
    // and 50, a forward search from 50 gives 10.
    if (wrap)
      for (SInt64 f = first; f <= start; ++f)
        if (found(f)) return true;
  } else if (direction == 1) {
    for (SInt64 f = SInt64(start) - 1; f >= first; --f)
      if (found(f)) return true;
    if (wrap)
      for (SInt64 f = last; f >= start; --f)
        if (found(f)) return true;
  }
  return false;
}

// The first curve hit in set order wins. Whether a curve is shown is judged at the layer's current
// frame, while the hit test uses the frame passed in.
bool MultiCurves::FindCurveAtPoint(const CurveFloatPoint& point, SInt32 frame, UInt32 extraFilter,
                                   CurveClass*& curve) const {
  curve = nullptr;
  RotoLayer& layer = ResolveLayer();
  const float scale = layer.GetInputViewScale();
  CurveIterator it(this, extraFilter | Visible | ShownAtCurrentFrame);
  for (CurveClass* c = nullptr; it.Next(c);)
    if (c->HitTestFirstPoint(point, frame, scale)) {
      curve = c;
      return true;
    }
  return false;
}

void MultiCurves::SelectAllPointsAt(UInt32 filter, SInt32 frame) {
  CurveIterator it(this, filter | Keyed);
  for (CurveClass* c = nullptr; it.Next(c);) c->SelectAllPointsAt(frame, true);
}

// The set takes ownership, and the new curve becomes current before listeners are told.
void MultiCurves::AddCurve(CurveClass* curve) {
  if (!curve) ThrowLException(kNilPointerError);
  mCurves.push_back(curve);
  mCurrent = curve;
  BroadcastMessage(msg_CurveAdded, curve);
}

// Does not delete: ownership goes back to the caller. Nothing is broadcast, and a curve that is
// not in the set is ignored.
void MultiCurves::RemoveCurve(CurveClass* curve) {
  auto it = std::find(mCurves.begin(), mCurves.end(), curve);
  if (it == mCurves.end()) return;
  mCurves.erase(it);
  if (mCurrent == curve) mCurrent = nullptr;
}

// The counter steps after use, so the first name of a run is "Path-0".
std::string NextNewCurveName() { return "Path-" + std::to_string(gNewCurveNumber++); }

CurveClass* MultiCurves::NewCurve() {
  auto curve = std::make_unique<CurveClass>();
  SetPName(*curve, NextNewCurveName());
  // The count is taken before the curve joins, so the first curve of an empty set gets entry 1,
  // not entry 0.
  curve->SetColor(GetCurveColor(GetCount() + 1));
  // Clearing the others first leaves the new curve as the sole selected one.
  SetAllSelected(false);
  curve->SetSelected(true);
  CurveClass* added = curve.get();
  AddCurve(curve.release());
  return added;
}

CurveClass* MultiCurves::DuplicateCurve(const CurveClass& source) {
  auto copy = std::make_unique<CurveClass>(source);
  Str255 name;
  source.GetName(name);
  // The prefix takes 8 bytes, so a name longer than 247 loses its end in SetPName.
  SetPName(*copy, "Copy of " + std::string(reinterpret_cast<const char*>(name + 1), name[0]));
  copy->SetColor(GetCurveColor(GetCount() + 1));
  SetAllSelected(false);
  copy->SetSelected(true);
  CurveClass* added = copy.get();
  AddCurve(copy.release());
  return added;
}

bool MultiCurves::DeleteCurves(UInt32 filter) {
  // The curves are gathered before any is removed, because erasing from the set could invalidate
  // the iterator's place in it.
  std::vector<CurveClass*> doomed;
  {
    CurveIterator it(this, filter);
    for (CurveClass* c = nullptr; it.Next(c);) doomed.push_back(c);
  }
  if (doomed.empty()) return false;
  bool currentGone = false;
  for (CurveClass* c : doomed) {
    // Must come before RemoveCurve, which sets mCurrent to null when it removes that curve.
    currentGone = currentGone || c == mCurrent;
    RemoveCurve(c);
    delete c;
  }
  if (currentGone) {
    // The first curve left takes over and is selected; an emptied set has no current curve.
    mCurrent = FirstCurve();
    if (mCurrent) mCurrent->SetSelected(true);
  }
  // Listeners get a pointer to the local filter, valid only during the call. The curves are
  // already deleted by then.
  BroadcastMessage(msg_CurvesDeleted, &filter);
  return true;
}

void MultiCurves::SetAllLocked(bool locked) {
  for (CurveClass* c : mCurves) c->SetLocked(locked);
}

// A plain click selects one curve and makes it current. With shift the curve's selection is
// toggled and the others keep theirs.
void MultiCurves::SelectFromRow(SInt32 position, bool shift) {
  CurveClass* curve = GetCurve(position);
  if (!curve) return;
  if (!shift) {
    for (CurveClass* c : mCurves) c->SetSelected(c == curve);
    mCurrent = curve;
    return;
  }
  if (curve->IsSelected()) {
    // The current role passes on while another selected curve exists. If this was the last one, it
    // stays current though no longer selected.
    if (curve == mCurrent && CountCurves(Selected) > 1) MoveCurrentToOtherSelected();
    curve->SetSelected(false);
    return;
  }
  curve->SetSelected(true);
  // A current curve that is itself selected keeps its role, and a null one stays null.
  if (mCurrent && mCurrent != curve && !mCurrent->IsSelected()) mCurrent = curve;
}

// The pointer is not looked up here. It must be null or a curve of this set, or
// GetCurrentCurveIndex and the copy constructor throw.
void MultiCurves::SetCurrentCurve(CurveClass* curve) { mCurrent = curve; }

void MultiCurves::SetCurrentCurveByIndex(SInt32 position) { mCurrent = GetCurve(position); }

// Returns the new current curve's position from 1, or 0 for an empty set. With no other selected
// curve it falls back to the first, which may be the current one itself.
SInt32 MultiCurves::MoveCurrentToOtherSelected() {
  CurveClass* next = nullptr;
  for (CurveClass* c : mCurves)
    if (c->IsSelected() && c != mCurrent) {
      next = c;
      break;
    }
  if (!next) next = FirstCurve();
  mCurrent = next;
  if (!next) return 0;
  return GetCurveIndex(next);
}

// The position counts from 1 and is clamped to the ends: with three curves, 3 inserts before the
// last and 4 appends. Neither the current curve nor the listeners are touched.
void MultiCurves::InsertCurveAt(SInt32 position, CurveClass* curve) {
  if (!curve) ThrowLException(kNilPointerError);
  auto at = position < 2            ? mCurves.begin()
            : position > GetCount() ? mCurves.end()
                                    : std::next(mCurves.begin(), position - 1);
  mCurves.insert(at, curve);
}

// The target counts in the order after removal. Moving 1 to 3 in A B C D first leaves B C D, then
// gives B C A D, so the curve ends at the position asked for.
void MultiCurves::MoveCurve(SInt32 from, SInt32 to) {
  CurveClass* c = GetCurve(from);
  if (!c) return;
  mCurves.erase(std::next(mCurves.begin(), from - 1));
  InsertCurveAt(to, c);
  // A new order of curves that changed the same number of times sums to the same: said here.
  if (from != to) ++mChangeStamp;
}

// The index counts from 0. The caller gets the old curve and its ownership; null means the index
// was out of range and the new curve was not taken in.
CurveClass* MultiCurves::ReplaceCurveAt(SInt32 index, CurveClass* curve) {
  ++mChangeStamp;
  if (index < 0 || index >= GetCount()) return nullptr;
  auto it = std::next(mCurves.begin(), index);
  CurveClass* old = *it;
  *it = curve;
  return old;
}

void MultiCurves::SetAllVisible(bool visible) {
  for (CurveClass* c : mCurves) c->SetVisible(visible);
}

void MultiCurves::SetAllSelected(bool selected) {
  for (CurveClass* c : mCurves) c->SetSelected(selected);
}

// Changes are noticed when this is called, so several edits between two calls raise the stamp
// once.
UInt32 MultiCurves::GetChangeStamp() {
  // Weighted by position, so that reordering curves changes the sum too.
  UInt32 sum = UInt32(mCurves.size());
  UInt32 weight = 1;
  // Change counts 5 and 2 sum to 2 + 5 + 4 = 11; swapped, they give 2 + 2 + 10 = 14.
  for (const CurveClass* c : mCurves) sum += UInt32(c->GetChangeCount()) * weight++;
  if (sum != mLastChangeSum) {
    mLastChangeSum = sum;
    ++mChangeStamp;
  }
  return mChangeStamp;
}

bool MultiCurves::RenderMatte(SInt32 frame, SInt32 pixelFormat, const Rect& bounds, void* base,
                              SInt32 rowBytes, bool motionBlur, UInt32 extraFilter) {
  // Reverse draws from the end of the set, so the first curve is merged last, over the others.
  const UInt32 filter = extraFilter | Keyed | ClosedShape | Reverse;
  // With nothing to draw, the pixels at base are left untouched.
  if (CountCurves(filter) == 0) return false;
  RotoLayer& layer = ResolveLayer();
  const bool merge = gMergeWithAlpha && layer.GetInputClipDepth() == 32;
  RotosplineMotionBlurSettings settings;
  if (motionBlur) settings = layer.GetRotoMotionBlur();
  CurveRender renderer;
  renderer.Begin(pixelFormat, bounds, base, rowBytes);
  CurveIterator it(this, filter);
  bool first = true;
  for (CurveClass* c = nullptr; it.Next(c);) {
    SInt32 combine;
    const SInt32 mode = c->GetMatteMode();
    // Checked for the first curve too, even where its mode is not used for combining.
    if (mode < 0 || mode > 3)
      ThrowLException(kGenericError, "rotospline: matte mode {}, 0 to 3 allowed", mode);
    // The first curve replaces what was in the matte, whatever its mode, so old pixels do not show
    // through. Later ones add with modes 0 and 2 and cut with 1 and 3.
    if (first && !merge)
      combine = Replace;
    else
      combine = (mode == 0 || mode == 2) ? Union : Cut;
    first = false;
    c->RenderMatte(frame, combine, renderer, motionBlur ? &settings : nullptr);
  }
  return true;
}

bool MultiCurves::RenderMatte(SInt32 frame, const GrPortPtr& port, bool motionBlur,
                              UInt32 extraFilter) {
  // The count comes before the lock, so a port is not locked when there is nothing to draw.
  if (CountCurves(extraFilter | Keyed | ClosedShape | Reverse) == 0) return false;
  // Holds the pixels locked until the return, as the base address is used throughout the drawing.
  StLockPxls lock(port, kLockWrite, kLockWait);
  Rect bounds;
  port->GetBounds(&bounds);
  return RenderMatte(frame, port->GetPixelFormat(), bounds, lock.GetBaseAddr(), port->GetRowBytes(),
                     motionBlur, extraFilter);
}

CurveIterator::CurveIterator(const MultiCurves* set, UInt32 filter) : mSet(set), mFilter(filter) {
  if (!set) ThrowLException(kNilPointerError);
  Reset();
}

// Restarts the walk but keeps the current frame if it has been looked up.
void CurveIterator::Reset() {
  mForward = mSet->mCurves.begin();
  mBackward = mSet->mCurves.end();
  mStarted = false;
}

// A curve must pass every condition set in the filter.
bool CurveIterator::IsExcluded(const CurveClass* c) const {
  if ((mFilter & Selected) && !c->IsSelected()) return true;
  if ((mFilter & Visible) && !c->IsVisible()) return true;
  if ((mFilter & Keyed) && c->CountKeys() == 0) return true;
  if ((mFilter & ClosedShape) && !c->IsActiveClosed()) return true;
  if (mFilter & ShownAtCurrentFrame) {
    // The layer is asked once, when first needed. One walk thus judges all curves at the same
    // frame, and filters without this flag work with no layer.
    if (!mFrameKnown) {
      mCurrentFrame = mSet->ResolveLayer().GetInputCurrentFrame();
      mFrameKnown = true;
    }
    if (!c->IsShownAt(mCurrentFrame)) return true;
  }
  if ((mFilter & Unlocked) && c->IsLocked()) return true;
  return false;
}

// The current curve is read anew on each call, so code that changes it during a walk also changes
// which curve CurrentFirst skips.
bool CurveIterator::Next(CurveClass*& curve) {
  curve = nullptr;
  CurveClass* current = mSet->mCurrent;
  if (!mStarted) {
    mStarted = true;
    if (current && (mFilter & (CurrentFirst | CurrentOnly)) && !IsExcluded(current)) {
      curve = current;
      return true;
    }
  }
  // Reached on the second call, or on the first if there is no current curve or the filter
  // excludes it.
  if (mFilter & CurrentOnly) return false;
  for (;;) {
    CurveClass* c;
    if (mFilter & Reverse) {
      if (mBackward == mSet->mCurves.begin()) return false;
      // Stepped back before reading, because the walk starts at the end, past the last curve.
      c = *--mBackward;
    } else {
      if (mForward == mSet->mCurves.end()) return false;
      c = *mForward++;
    }
    // It was offered on the first call, or the filter excluded it then, so it must not come up
    // again.
    if ((mFilter & CurrentFirst) && c == current) continue;
    if (!IsExcluded(c)) {
      curve = c;
      return true;
    }
  }
}
