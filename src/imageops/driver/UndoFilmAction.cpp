#include "imageops/driver/UndoFilmAction.h"

#include <cstring>
#include <memory>

#include "base/PStrings.h"
#include "base/undo/UndoCommander.h"
#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Resources.h"

namespace {

// The string lists of the texts, item N for undo index N.
constexpr SInt16 kFilmRedosList = 3000;
constexpr SInt16 kFilmUndosList = 3001;

std::string ListItem(SInt16 list, SInt16 index) {
  if (index < 1 || index > kFilmUndoLast) return "";
  Str255 text;
  GetIndString(text, list, index);
  return PStrToStdString(text);
}

// The pixels of two ports of one size and layout, row by row.
void ExchangePixels(const GrPortPtr& a, const GrPortPtr& b) {
  if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight() ||
      a->GetPixelDepth() != b->GetPixelDepth() || a->GetRowBytes() != b->GetRowBytes())
    ThrowLException(kGenericError, "film undo: frame of {} x {} at {} bits, its copy {} x {} at {}",
                    a->GetWidth(), a->GetHeight(), a->GetPixelDepth(), b->GetWidth(),
                    b->GetHeight(), b->GetPixelDepth());
  StLockPxls la(a, kLockWrite, kLockWait), lb(b, kLockWrite, kLockWait);
  uint8_t* pa = reinterpret_cast<uint8_t*>(la.GetBaseAddr());
  uint8_t* pb = reinterpret_cast<uint8_t*>(lb.GetBaseAddr());
  const size_t rowBytes = size_t(a->GetRowBytes());
  std::vector<uint8_t> row(rowBytes);
  for (SInt32 y = 0; y < a->GetHeight(); ++y, pa += rowBytes, pb += rowBytes) {
    std::memcpy(row.data(), pa, rowBytes);
    std::memcpy(pa, pb, rowBytes);
    std::memcpy(pb, row.data(), rowBytes);
  }
}

// Whether PostUndoAction finds a commander: one on the target chain, or the fallback.
bool HasUndoCommander() { return FindUndoCommander() != nullptr; }

}  // namespace

std::string GetFilmRedoText(SInt16 undoIndex) { return ListItem(kFilmRedosList, undoIndex); }
std::string GetFilmUndoText(SInt16 undoIndex) { return ListItem(kFilmUndosList, undoIndex); }

UndoFilmAction::UndoFilmAction(Clip& clip, SInt32 first, SInt32 last, SInt16 undoIndex,
                               bool alreadyDone)
    : mClip(&clip), mFirst(first), mLast(last), mUndoIndex(undoIndex), mDone(alreadyDone) {
  if (last < first)
    ThrowLException(kGenericError, "film undo: frames {} to {}, last before first", first, last);
}

void UndoFilmAction::GetDescription(std::string& out) const {
  const std::string text = GetUndoText();
  out = text.compare(0, 5, "Undo ") == 0 ? text.substr(5) : text;
}

UInt32 UndoFilmAction::GetMemoryCost() const {
  UInt64 bytes = 0;
  for (const GrPortPtr& p : mCopies)
    if (p) bytes += UInt64(p->GetRowBytes()) * UInt64(p->GetHeight());
  return bytes > 0xFFFFFFFEu ? 0xFFFFFFFEu : UInt32(bytes);
}

void UndoFilmAction::Redo() {
  if (mDone) return;
  Clip* clip = mClip.GetClip();
  if (mCopies.empty()) {
    // The first performance: keep the frames as they are before the operation changes them.
    // Only frames the clip has: a frame number past its end would fetch (and keep) its last frame
    // again, and exchanging that twice would undo the undo.
    const ClipFrameRange r = ClipFrameRange{false, mFirst, mLast}.Intersect(clip->GetFrameRange());
    std::vector<GrPortPtr> copies;
    if (!r.empty) mFirst = r.first, mLast = r.last;
    for (SInt64 f = mFirst; !r.empty && f <= mLast; ++f) {
      GrPortPtr frame = clip->GetFrame(SInt32(f));
      GrPortPtr copy = NewGrPortLike(frame);
      CopyGrPort(frame, copy);
      copies.push_back(copy);
    }
    mCopies.swap(copies);
  } else {
    Exchange();
  }
  mDone = true;
}

void UndoFilmAction::Undo() {
  if (!mDone) return;
  Exchange();
  mDone = false;
}

void UndoFilmAction::Exchange() {
  Clip* clip = mClip.GetClip();
  for (size_t i = 0; i < mCopies.size(); ++i) {
    const SInt32 frame = SInt32(mFirst + SInt64(i));
    ExchangePixels(clip->GetFrame(frame), mCopies[i]);
    Rect area;
    clip->FullToProxyRect(clip->GetFrameBounds(), area);
    ClipChangedArea record{area.left, area.top, area.right, area.bottom, frame, frame};
    clip->BroadcastMessage(msg_ClipFramesChanged, &record);
  }
}

void PostUndoFilmAction(FilmCanvas& canvas, SInt16 undoIndex) {
  Clip* clip = canvas.GetClip();
  if (!clip) ThrowLException(kNilPointerError, "film command: the canvas has no clip");
  const ClipFrameRange range = clip->GetInOutRange();
  if (range.empty) ThrowLException(kGenericError, "film command: the clip's in/out range is empty");
  PostPreparedUndoFilmAction(new UndoFilmAction(*clip, range.first, range.last, undoIndex, false));
}

void PostPreparedUndoFilmAction(UndoFilmAction* action) {
  // Performed here, so that a failure of the copies leaves the step plainly ours to delete and
  // posting it (as done) cannot fail half-way.
  std::unique_ptr<UndoFilmAction> owned(action);
  if (!HasUndoCommander()) return;
  owned->Redo();
  PostUndoAction(owned.release());
}
