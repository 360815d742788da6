/*
 * Keeps the one process-wide cursor state and turns a cursor id into calls on a backend.
 * SetCursorID looks the id up through a cache filled from 'CURS' resources that ReadCursorImage
 * has checked, then shows either that image or a standard cursor. Hiding is counted apart from the
 * choice of cursor, so an id set while hidden is still sent to the backend. Holding blocks new ids
 * but not hiding or showing.
 */
#include "platform/toolbox/Cursors.h"

#include <map>

#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Resources.h"

CursorBackend& SystemCursorBackend();  // Cursors_win32.cpp, or below

namespace {

constexpr ResType kCursorType = 'CURS';

UInt32 Word32(const UInt8* p) {
  return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | UInt32(p[3]);
}
SInt16 Word16(const UInt8* p) { return SInt16(UInt16(p[0] << 8 | p[1])); }

struct Entry {
  bool found = false;
  CursorImage image{};
};

struct State {
  CursorBackend* backend = nullptr;
  std::map<SInt16, Entry> cache;
  SInt16 current = kArrowCursorID;
  bool fromResource = false;
  bool held = false;
  SInt32 level = 0;  // 0 shown, below hidden
};

State& Cursors() {
  static State state;
  return state;
}

CursorBackend& Backend() {
  State& s = Cursors();
  return s.backend != nullptr ? *s.backend : SystemCursorBackend();
}

// A missing or unreadable resource is cached too, as an entry with found false, so an id is
// searched for once until FlushCursorCache. The image is copied into the entry, which is why the
// resource can be released here.
const Entry& Lookup(SInt16 id) {
  State& s = Cursors();
  const auto known = s.cache.find(id);
  if (known != s.cache.end()) return known->second;
  Entry entry;
  if (Handle resource = GetResource(kCursorType, id)) {
    const Size size = GetHandleSize(resource);
    if (*resource != nullptr && size > 0)
      entry.found = ReadCursorImage(reinterpret_cast<const UInt8*>(*resource), size_t(size),
                                    entry.image, nullptr);
    ReleaseResource(resource);
  }
  return s.cache.emplace(id, entry).first->second;
}

}  // namespace

bool ReadCursorImage(const UInt8* bytes, size_t size, CursorImage& out, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error != nullptr) *error = "cursor: " + what;
    return false;
  };
  if (bytes == nullptr || size != kCursorResourceSize)
    return fail(std::to_string(size) + " bytes, " + std::to_string(kCursorResourceSize) +
                " needed");
  CursorImage image{};
  for (int row = 0; row < kCursorSide; ++row) {
    image.picture[row] = Word32(bytes + 4 * row);
    image.mask[row] = Word32(bytes + 4 * (kCursorSide + row));
  }
  // Two planes of 32 rows by 4 bytes end at 256; the vertical, then the horizontal coordinate fill
  // the last 4 of the 260 bytes.
  const UInt8* hot = bytes + 8 * kCursorSide;
  image.hotSpot = Point{Word16(hot), Word16(hot + 2)};
  if (image.hotSpot.v < 0 || image.hotSpot.v >= kCursorSide)
    return fail("hot spot v " + std::to_string(image.hotSpot.v) + ", 0 to 31 allowed");
  if (image.hotSpot.h < 0 || image.hotSpot.h >= kCursorSide)
    return fail("hot spot h " + std::to_string(image.hotSpot.h) + ", 0 to 31 allowed");
  // Assigned only after every check, so a failure leaves out as it was.
  out = image;
  return true;
}

void SetCursorBackend(CursorBackend* backend) { Cursors().backend = backend; }

void SetCursorID(SInt16 id) {
  State& s = Cursors();
  // The request is dropped, not kept for later: after the release a caller must set its cursor
  // again.
  if (s.held) return;
  const Entry& entry = id != kArrowCursorID ? Lookup(id) : Entry{};
  if (entry.found) {
    Backend().ShowImage(id, entry.image);
    s.current = id;
    s.fromResource = true;
    return;
  }
  // The system file's cursors stand in for the Toolbox's own ids; anything else is the arrow.
  const SInt16 standard =
      id >= kIBeamCursorID && id <= kWatchCursorID ? id : SInt16(kArrowCursorID);
  Backend().ShowStandard(standard);
  s.current = id;
  s.fromResource = false;
}

SInt16 GetCursorID() { return Cursors().current; }
bool IsCursorFromResource() { return Cursors().fromResource; }
void HideCursor() {
  State& s = Cursors();
  // Only leaving or reaching 0 calls the backend: two hides take the level from 0 to -2 with one
  // call, and of the two shows that follow just the second makes one.
  if (s.level-- == 0) Backend().ShowVisible(false);
}
void ShowCursor() {
  State& s = Cursors();
  if (s.level == 0) return;
  if (++s.level == 0) Backend().ShowVisible(true);
}
bool IsCursorVisible() { return Cursors().level == 0; }
void SetCursorHeld(bool held) { Cursors().held = held; }
bool IsCursorHeld() { return Cursors().held; }
void FlushCursorCache() { Cursors().cache.clear(); }

#ifndef _WIN32
CursorBackend& SystemCursorBackend() {
  struct Remembering : CursorBackend {
    void ShowImage(SInt16, const CursorImage&) override {}
    void ShowStandard(SInt16) override {}
  };
  static Remembering backend;
  return backend;
}
#endif
