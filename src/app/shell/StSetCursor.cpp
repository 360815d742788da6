#include "app/shell/StSetCursor.h"

namespace {

CursorService* gCursors = nullptr;

CursorService& Cursors() { return gCursors != nullptr ? *gCursors : SystemCursorService(); }

}  // namespace

void SetCursorService(CursorService* service) { gCursors = service; }

StSetCursor::StSetCursor(int kind) : mSaved(Cursors().Current()) {
  if (kind >= kCursorArrow && kind <= kCursorCross) Cursors().Set(Cursors().Standard(kind));
}

StSetCursor::~StSetCursor() { Cursors().Set(mSaved); }

#ifndef _WIN32
CursorService& SystemCursorService() {
  struct Remembered : CursorService {
    uintptr_t current = 0;
    uintptr_t Current() override { return current; }
    uintptr_t Standard(int kind) override { return uintptr_t(kind) + 1; }
    void Set(uintptr_t cursor) override { current = cursor; }
  };
  static Remembered service;
  return service;
}
#endif
