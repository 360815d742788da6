/*
 * Keeps two counters, the budget and the bytes charged, and routes the making and disposing of
 * offscreen worlds through them. The probe fixes the budget, a successful NewBudgetedGWorld adds
 * the world's charge, and DisposeBudgetedGWorld takes it off again, computed afresh from the pixel
 * map's bounds. A world made here must therefore be disposed of here, or the count drifts.
 */
#include "graphics/ImageMemoryBudget.h"

#include <cstdio>
#include <cstring>

#include "base/Alerts.h"
#include "base/PStrings.h"
#include "platform/classlib/LException.h"

namespace {

// Until the probe has run no world can be made: 0 bytes in use already meet a budget of 0.
UInt32 gBudget = 0;
UInt32 gInUse = 0;

}  // namespace

void ProbeGWorldBudget(WorkingSetService& ws) {
  // 64-bit arithmetic: the doubled probe sizes of a 32-bit count would wrap before the cap.
  UInt64 size = kWorkingSetProbeStart;
  while (size < kWorkingSetProbeCap && ws.SetWorkingSetSize(size)) size += kWorkingSetProbeStep;
  if (size > kWorkingSetProbeCap) size = kWorkingSetProbeCap;
  // A first refusal at 512 MB gives a budget of 256 MB.
  gBudget = UInt32(size / 2);
}

UInt32 GWorldChargeForBounds(const Rect& bounds) {
  SInt32 w = SInt32(bounds.right) - bounds.left, h = SInt32(bounds.bottom) - bounds.top;
  // Empty or inverted bounds cost nothing; cast to unsigned, a negative side would become a huge
  // charge.
  if (w <= 0 || h <= 0) return 0;
  return UInt32(w) * UInt32(h) * 4u;
}

OSErr NewBudgetedGWorld(GWorldPtr* world, OSType pixelFormat, const Rect* bounds, CTabHandle cTable,
                        GDHandle device, GWorldFlags flags) {
  *world = nullptr;
  if (bounds == nullptr) return paramErr;
  UInt32 charge = GWorldChargeForBounds(*bounds);
  if (gInUse >= gBudget) return memFullErr;
  OSErr err = QTNewGWorld(world, pixelFormat, bounds, cTable, device, flags);
  if (err == noErr && *world != nullptr) {
    LockPixels(GetGWorldPixMap(*world));
    gInUse += charge;
  }
  return err;
}

void DisposeBudgetedGWorld(GWorldPtr world) {
  if (world == nullptr) return;
  PixMapHandle pm = GetGWorldPixMap(world);
  UInt32 charge = GWorldChargeForBounds((**pm).bounds);
  UnlockPixels(pm);
  DisposeGWorld(world);
  // In use can be below the charge once SetGWorldBudgetForTesting has cleared it with worlds still
  // alive; a plain subtraction would wrap to a huge count and block new worlds.
  gInUse = charge > gInUse ? 0 : gInUse - charge;
}

UInt32 GetGWorldBudget() { return gBudget; }
UInt32 GetGWorldBytesInUse() { return gInUse; }
UInt32 GetGWorldBudgetRemaining() { return gInUse < gBudget ? gBudget - gInUse : 0; }

void WarnIfOverBudget(const Rect& bounds, SInt32 rowBytes) {
  // 64 bits: five frames of a large footage size wrap a 32-bit product below the budget.
  const UInt64 required =
      UInt64(UInt32(SInt32(bounds.bottom) - bounds.top)) * UInt64(UInt32(rowBytes)) * 5u;
  // Measured against the whole budget, not what remains: 1080 rows of 7680 bytes need 41,472,000
  // bytes for five frames, shown as 39 Mb.
  if (required <= gBudget) return;
  char text[400];
  std::snprintf(
      text, sizeof text,
      "Warning, this operation requires more memory.  The application will attempt to continue, "
      "however \nit is recommended that you close other applications or work with smaller sized "
      "clips.\n Required %ld Mb, available %ld Mb.",
      long(required / 1048576u), long(gBudget >> 20));
  Str255 message;
  PStrFromCStr(message, text);
  ShowAlertOnce(message);
  // The words say the same for whoever reports the failure, and mark it as said already.
  ThrowLException(memFullErr, "{}{} x {} pixels need {} Mb for five frames, {} Mb available",
                  kOverBudgetWords, SInt32(bounds.right) - bounds.left,
                  SInt32(bounds.bottom) - bounds.top, long(required / 1048576u),
                  long(gBudget >> 20));
}

bool IsOverBudgetFailure(const char* words) {
  return words != nullptr &&
         std::strncmp(words, kOverBudgetWords, std::strlen(kOverBudgetWords)) == 0;
}

void SetGWorldBudgetForTesting(UInt32 budget) {
  gBudget = budget;
  gInUse = 0;
}

#ifndef _WIN32
WorkingSetService& PlatformWorkingSetService() {
  struct GrantAll : WorkingSetService {
    bool SetWorkingSetSize(UInt64) override { return true; }
  };
  static GrantAll service;
  return service;
}
#endif
