/*
 * Answers the cursor service with Win32 calls, passing each HCURSOR as an integer so that the
 * shared header needs no windows.h.
 */
#include <windows.h>

#include "app/shell/StSetCursor.h"

CursorService& SystemCursorService() {
  struct Win32Cursors : CursorService {
    uintptr_t Current() override { return reinterpret_cast<uintptr_t>(GetCursor()); }
    uintptr_t Standard(int kind) override {
      // Indexed by kind, so the order must follow the kCursor constants.
      static const LPCSTR kIds[] = {IDC_ARROW, IDC_WAIT, IDC_IBEAM, IDC_CROSS};
      return reinterpret_cast<uintptr_t>(LoadCursorA(nullptr, kIds[kind]));
    }
    void Set(uintptr_t cursor) override { SetCursor(reinterpret_cast<HCURSOR>(cursor)); }
  };
  static Win32Cursors service;
  return service;
}
