// Time, keys and Gestalt. Each reads through a source that tests can replace, so code above the
// layer is testable without a real clock or keyboard.
#pragma once

#include "platform/toolbox/MacTypes.h"

using KeyMap = UInt32[4];  // 128 key bits, Mac key-code order

struct ToolboxClockSource {
  virtual ~ToolboxClockSource() = default;
  virtual UInt32 Ticks() = 0;             // 1/60 s since start
  virtual UInt32 Milliseconds() = 0;      // since start
  virtual UInt32 SecondsSince1904() = 0;  // local time, Mac epoch
  virtual SInt64 UtcSecondsSince1970() = 0;
};

struct ToolboxKeySource {
  virtual ~ToolboxKeySource() = default;
  virtual void GetKeys(KeyMap keys) = 0;
  virtual bool IsKeyDown(int virtualKey) = 0;  // Windows virtual-key numbers
  // The key's toggle (Caps Lock's light) as the key messages already taken from the queue left
  // it; a keyboard without toggles has none on.
  virtual bool IsKeyToggled(int virtualKey) { return false; }
  // Once the key is up (a little wait at most), its presses still queued for this thread's
  // windows go; the system's keyboard alone has a queue.
  virtual void DiscardQueuedPresses(int virtualKey) {}
};

// nullptr puts the system's source back. Process-wide as the system's clock and keyboard are:
// the Toolbox calls that read them take no object to carry one.
void SetToolboxClockSource(ToolboxClockSource* source);
void SetToolboxKeySource(ToolboxKeySource* source);

// Builds a Toolbox key map by asking `source` about the virtual key of each Toolbox key code; a
// key source whose keyboard speaks virtual keys implements GetKeys with it.
void FillKeyMapFromVirtualKeys(ToolboxKeySource* source, KeyMap keys);

UInt32 TickCount();
UInt32 MillisecondCount();
void GetDateTime(UInt32* secs);
SInt64 GetUtcSeconds();
void GetKeys(KeyMap keys);
bool IsVirtualKeyDown(int virtualKey);
bool IsVirtualKeyToggled(int virtualKey);
// A key that stopped something long (Escape) is spent: the box that says what stopped must not
// take its queued press as its own answer.
void DiscardQueuedKeyPresses(int virtualKey);

// The modifiers a key was pressed with, while that key is handled. The program hands keys on to
// itself and handles them after the user may have let Shift, Ctrl or Alt go: meanwhile
// IsVirtualKeyDown answers for those three (0x10, 0x11, 0x12) from the key's own record.
class StKeyEventModifiers {
 public:
  StKeyEventModifiers(bool shift, bool control, bool alt);
  ~StKeyEventModifiers();
  StKeyEventModifiers(const StKeyEventModifiers&) = delete;
  StKeyEventModifiers& operator=(const StKeyEventModifiers&) = delete;

 private:
  int mSaved;
};

// Gestalt answers from a table: the layer registers its own selectors ('qtim' among them) and
// tests may set others. gestaltUndefSelectorErr for an unknown selector.
OSErr Gestalt(OSType selector, SInt32* response);
void SetGestaltValue(OSType selector, SInt32 value);
