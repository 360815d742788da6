// The image-memory budget: every offscreen world behind a port is charged width x height x 4 bytes
// against a budget fixed once at start from how large a working set the system grants, so that
// image memory stays in physical memory. When nothing of the budget remains, new worlds are
// refused with memFullErr and the port layer pages other ports out and tries again.
#pragma once

#include "platform/toolbox/QuickDraw.h"

// Sets the process's working set (minimum and maximum equal); answers whether it was granted.
class WorkingSetService {
 public:
  virtual ~WorkingSetService() = default;
  virtual bool SetWorkingSetSize(UInt64 bytes) = 0;
};

// The platform's own: SetProcessWorkingSetSize on Windows; elsewhere one that grants everything,
// so the budget is the cap's half.
WorkingSetService& PlatformWorkingSetService();

constexpr UInt64 kWorkingSetProbeStart = 64ull << 20;
constexpr UInt64 kWorkingSetProbeStep = 16ull << 20;
// The probe stops here; on a 32-bit process larger working sets cannot be met anyway, and the
// budget must stay a 32-bit count.
constexpr UInt64 kWorkingSetProbeCap = 2048ull << 20;

// Probes the working set from 64 MB in 16 MB steps; half the first size refused (or of the cap) is
// the budget. Called once at start through InitPortSystem, with the platform's service.
void ProbeGWorldBudget(WorkingSetService& ws);

// QTNewGWorld with the budget in front: memFullErr without asking when nothing remains (the
// request's size is not compared with what is left). On success the pixels are locked and charged.
OSErr NewBudgetedGWorld(GWorldPtr* world, OSType pixelFormat, const Rect* bounds, CTabHandle cTable,
                        GDHandle device, GWorldFlags flags);
// Gives back what the world's pixel map bounds are charged, then disposes of it.
void DisposeBudgetedGWorld(GWorldPtr world);

UInt32 GetGWorldBudget();
UInt32 GetGWorldBytesInUse();
// budget - in use, or 0 once in use has passed the budget.
UInt32 GetGWorldBudgetRemaining();
// The charge of a world of these bounds.
UInt32 GWorldChargeForBounds(const Rect& bounds);

// Warns once and throws LException memFullErr when five frames of this size do not fit; its words
// begin with kOverBudgetWords and give the size and the megabytes.
void WarnIfOverBudget(const Rect& bounds, SInt32 rowBytes);
inline constexpr const char* kOverBudgetWords = "memory budget: ";
// An exception's words are WarnIfOverBudget's: the user has been told already.
bool IsOverBudgetFailure(const char* words);

// Tests: sets the budget directly and clears the bytes in use.
void SetGWorldBudgetForTesting(UInt32 budget);
