// The global record: what the plug-in's own PiPL says of it (match name, name, category, version
// word, global flags), read at GLOBAL_SETUP and kept in the module and in global_data. Also the
// framework's assertion, the owner window of dialogs and the warning beep.
#pragma once

#include "platform/pfsdk/PFInterface.h"

#include <cstddef>
#include <cstdint>

namespace aelib {

struct GlobalRecord {
  uint8_t match_name[256];  // 'eMNA' as stored: length-prefixed, padded
  uint8_t name[256];        // 'name' as stored; the name messages give
  uint8_t category[256];    // 'catg' as stored, then a zero byte
  uint8_t version[4];       // 'eVER', little-endian
  uint8_t flags[4];         // 'eGLO', little-endian
  uint8_t loaded;
  uint8_t reserved[283];
};
static_assert(sizeof(GlobalRecord) == 1060, "the record is copied whole into global_data");

GlobalRecord& Globals();
int32_t GlobalVersion();
int32_t GlobalFlags();

// Fills the record from a PiPL resource's bytes; size is checked at every property. Throws 100
// for a resource whose bytes 2-5 are not 0 or whose property runs past its end.
void ParsePiPL(const uint8_t* bytes, size_t size, GlobalRecord& record);

// The own PiPL into the record; 512 when the module has none.
void ReadOwnPiPL();

// At RENDER: the record from global_data unless this module already holds it.
void LoadGlobals();

// A PiPL to read instead of the module's resource, for a build that links none (the test
// programs). Null goes back to the resource.
void UsePiPLBytes(const uint8_t* bytes, size_t size);

// Records unit and line and throws 100 when condition is false.
void FrameworkAssert(bool condition, int32_t line, const char* unit);

// The owner of dialogs during an event: the window of the event's device context, else the
// host's main window, else null.
void* DialogParentWindow();
void WarningBeep();
// The library's own module handle (null on builds without one).
void* OwnModuleHandle();
// Milliseconds since the system started.
uint32_t TickCount();

// The platform's side of the above (GlobalMgr_win32.cpp; GlobalMgr_host.cpp elsewhere).
namespace platform {
bool OwnPiPL(const uint8_t*& bytes, size_t& size);
void* WindowOfDC(void* dc);
void Beep();
void* ModuleHandle();
uint32_t Ticks();
}  // namespace platform

}  // namespace aelib
