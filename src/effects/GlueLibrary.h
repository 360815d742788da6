// The optional accelerator library "AEGlue.dll": seven entry points bound once, by number, the
// first time any is asked for. Without the library every entry is null and the features that would
// use it (the plug-in tracking algorithm) are unavailable; nothing is reported.
#pragma once

#include <string>

enum GlueEntry : int {
  kGlueConvolve = 0,              // "Ice_PF_CONVOLVE", never called
  kGlueGaussianKernel = 1,        // "Ice_PF_GAUSSIAN_KERNEL", never called
  kGlueTrackerInit = 2,           // start-up; also says whether the tracking algorithm exists
  kGlueTrackerShutdown = 3,       // quit
  kGlueNewTrackerObject = 4,      // tracking
  kGlueDoCorrelate = 5,           // tracking
  kGlueDisposeTrackerObject = 6,  // tracking
  kGlueEntryCount = 7
};

// The entry's exported name; null outside the table.
const char* GlueEntryName(int n);

// Entry n, or null (also for n outside the table). The first call binds the library whatever the
// outcome, so a missing library is looked for once per run; the library is never freed.
void* LoadGlueEntry(int n);

// The calls made through the table, C convention, as the start-up and quit make them.
using GlueVoidFunction = void (*)();
// Calls "IceTrackerInit" / "IceTrackerShutdown" when the library has it.
void StartGlueLibrary();
void StopGlueLibrary();

// How the binding finds the library: by full path in the "Plug-ins" folder beside the program
// (never by the system's search), and the names a loaded library exports. The platform's own is
// used unless a test sets another.
class GlueLoader {
 public:
  virtual ~GlueLoader() = default;
  // The library at that full path, or null.
  virtual void* Load(const std::string& path) = 0;
  virtual void* Find(void* library, const char* name) = 0;
  // The program's file path, whole; empty when the system cannot give it whole.
  virtual std::string ProgramPath() = 0;
};
GlueLoader& PlatformGlueLoader();
// Sets the loader (null: the platform's) and forgets any binding, so the next request binds again.
void SetGlueLoaderForTesting(GlueLoader* loader);
