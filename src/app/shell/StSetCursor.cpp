/*
 * Reads the current cursor before setting another, so the destructor can put it back and nested
 * scopes unwind in order.
 */
#include "app/shell/StSetCursor.h"

StSetCursor::StSetCursor(int kind, CursorService& cursors)
    : mCursors(cursors), mSaved(cursors.Current()) {
  if (kind >= kCursorArrow && kind <= kCursorCross) mCursors.Set(mCursors.Standard(kind));
}

StSetCursor::~StSetCursor() { mCursors.Set(mSaved); }

#ifndef _WIN32
CursorService& SystemCursorService() {
  struct Remembered : CursorService {
    uintptr_t current = 0;
    uintptr_t Current() override { return current; }
    // Offset by 1, so that kCursorArrow (0) gives 1 and differs from the initial `current` of 0.
    uintptr_t Standard(int kind) override { return uintptr_t(kind) + 1; }
    void Set(uintptr_t cursor) override { current = cursor; }
  };
  static Remembered service;
  return service;
}
#endif
