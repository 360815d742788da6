#include "imageops/driver/UndoFilmAction.h"

#include <cstring>
#include <memory>

#include "app/undo/UndoCommander.h"
#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"

namespace {

struct FilmOperationName {
  const char* redo;
  const char* undo;
};

// Index 0 is unused; 4 to 7 are empty.
const FilmOperationName kFilmOperationNames[] = {
    {"", ""},
    {"Redo Negate", "Undo Negate"},
    {"Redo Build Min", "Undo Build Min"},
    {"Redo Clear", "Undo Clear"},
    {"", ""},
    {"", ""},
    {"", ""},
    {"", ""},
    {"Redo DiffMatte", "Undo DiffMatte"},
    {"Redo Duplicate", "Undo Duplicate"},
    {"Redo Noise", "Undo Noise"},
    {"Redo Levels", "Undo Levels"},
    {"Redo Lookup", "Undo Lookup"},
    {"Redo BlueScreen", "Undo BlueScreen"},
    {"Redo GreenScreen", "Undo GreenScreen"},
    {"Redo Custom Kernel", "Undo Custom Kernel"},
    {"Redo BlurWhite", "Undo BlurWhite"},
    {"Redo Specklelift", "Undo Remove Dirt"},
    {"Rdo Fill", "Undo Fill"},
    {"Redo AddOver", "Undo AddOver"},
    {"Redo Difference", "Undo Difference"},
    {"Redo Lighter", "Undo Lighter"},
    {"Redo Darker", "Undo Darker"},
    {"Redo Multiply", "Undo Multiply"},
    {"Redo Screen", "Undo Screen"},
    {"Redo Flip Horz", "Undo Flip Horz"},
    {"Redo Flip Vert", "Undo Flip Vert"},
    {"Redo Rotate", "Undo Rotate"},
    {"Redo LumiKey", "Undo LumiKey"},
    {"Redo Add", "Undo Add"},
    {"Redo Subtract", "Undo Subtract"},
    {"Redo HueSat", "Undo HueSat"},
    {"Redo Bright/Contrast", "Undo Bright/Contrast"},
    {"Redo Color Balance", "Undo Color Balance"},
    {"Redo Gauss", "Undo Gauss"},
    {"Redo Sharpen", "Undo Sharpen"},
    {"Redo Blur", "Undo Blur"},
    {"Redo Blur Black", "Undo Blur Black"},
    {"Redo Median", "Undo Median"},
    {"Redo Max", "Undo Max"},
    {"Redo Min", "Undo Min"},
    {"Redo Number Frames", "Undo Number Frames"},
    {"Redo Stroke Path", "Undo Stroke Path"},
    {"Redo Fill Path", "Undo Fill Path"},
};
static_assert(sizeof(kFilmOperationNames) / sizeof(kFilmOperationNames[0]) == kFilmUndoLast + 1);

const FilmOperationName* NameOf(SInt16 index) {
  return index >= 1 && index <= kFilmUndoLast ? &kFilmOperationNames[index] : nullptr;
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
bool HasUndoCommander() {
  for (LCommander* c = LCommander::GetTarget(); c != nullptr; c = c->GetSuperCommander())
    if (dynamic_cast<CUndoCommander*>(c)) return true;
  return GetFallbackUndoCommander() != nullptr;
}

}  // namespace

std::string GetFilmRedoText(SInt16 undoIndex) {
  const FilmOperationName* n = NameOf(undoIndex);
  return n ? n->redo : "";
}
std::string GetFilmUndoText(SInt16 undoIndex) {
  const FilmOperationName* n = NameOf(undoIndex);
  return n ? n->undo : "";
}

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
    std::vector<GrPortPtr> copies;
    for (SInt64 f = mFirst; f <= mLast; ++f) {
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
