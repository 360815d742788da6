// Shows a standard cursor for one scope and puts the previous one back at its end.
#pragma once

#include <cstdint>

enum : int {
  kCursorArrow = 0,
  kCursorWatch = 1,
  kCursorIBeam = 2,
  kCursorCross = 3,  // the eyedropper's
};

// The platform's cursors; replaceable for tests.
struct CursorService {
  virtual ~CursorService() = default;
  virtual uintptr_t Current() = 0;
  // The standard cursor of a kind (0 to 3).
  virtual uintptr_t Standard(int kind) = 0;
  virtual void Set(uintptr_t cursor) = 0;
};
// The system's cursors (without a screen: one that remembers the last cursor).
CursorService& SystemCursorService();

class StSetCursor {
 public:
  // Any other kind leaves the cursor as it is (and still restores it).
  explicit StSetCursor(int kind, CursorService& cursors = SystemCursorService());
  ~StSetCursor();
  StSetCursor(const StSetCursor&) = delete;
  StSetCursor& operator=(const StSetCursor&) = delete;

 private:
  CursorService& mCursors;
  uintptr_t mSaved;
};
