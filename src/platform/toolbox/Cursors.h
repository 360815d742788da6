// Cursors by resource id: the 'CURS' resources of the program's resource file (32 x 32, one bit
// with a mask and a hot spot; resources/FORMAT.md), shown through the platform's cursor backend.
//
//   SetCursorID(id) -> 'CURS' id read once and kept -> backend: the image (Windows makes and
//                      keeps one cursor per id), or a standard cursor for 0 and missing ids
//
// The ids 1 to 4 name the system's I-beam, cross, plus and watch where the file has none, as the
// Toolbox's own cursors did.
#pragma once

#include <cstddef>
#include <string>

#include "platform/toolbox/MacTypes.h"

constexpr int kCursorSide = 32;
constexpr size_t kCursorResourceSize = 2 * kCursorSide * 4 + 4;  // picture, mask, hot spot

// Rows top first, the left pixel in the high bit. A pixel with its mask bit set is black where its
// picture bit is set and white where not; without the mask bit it leaves the screen, or inverts
// it where the picture bit is set.
struct CursorImage {
  UInt32 picture[kCursorSide];
  UInt32 mask[kCursorSide];
  Point hotSpot;
};

enum : SInt16 {
  kArrowCursorID = 0,
  kIBeamCursorID = 1,
  kCrossCursorID = 2,
  kPlusCursorID = 3,
  kWatchCursorID = 4,
};

// Reads a 'CURS' resource's bytes (big-endian); false, with what failed in `error`, for bytes of
// another size or a hot spot outside the picture.
bool ReadCursorImage(const UInt8* bytes, size_t size, CursorImage& out, std::string* error);

// What shows the cursor on the screen. The id comes with its image so that a backend can keep
// what it made from it.
struct CursorBackend {
  virtual ~CursorBackend() = default;
  virtual void ShowImage(SInt16 id, const CursorImage& image) = 0;
  // 0 the arrow, 1 to 4 the system's cursors of those ids.
  virtual void ShowStandard(SInt16 id) = 0;
  // The cursor taken off the screen or put back (once each way: the level is counted above).
  virtual void ShowVisible(bool visible) { (void)visible; }
};
// nullptr puts the system's backend back (on Windows the real cursor; elsewhere one that only
// remembers).
void SetCursorBackend(CursorBackend* backend);

// Shows the 'CURS' resource `id`: the arrow for 0, and for an id without a readable resource.
void SetCursorID(SInt16 id);
// The id last asked for (also when the arrow stood in for it), and whether its resource was
// shown rather than a standard cursor.
SInt16 GetCursorID();
bool IsCursorFromResource();
// The cursor level: HideCursor takes it down one, ShowCursor up one (never above 0); the cursor is
// on the screen while the level is 0, so nested hiders keep it hidden until the last shows it.
void HideCursor();
void ShowCursor();
bool IsCursorVisible();
// While held, SetCursorID changes nothing: a long operation's watch stays on screen.
void SetCursorHeld(bool held);
bool IsCursorHeld();
// Forgets the images read so far (a test that changes the resource file).
void FlushCursorCache();
