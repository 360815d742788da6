// The commander every floating palette hangs under. A command, a status question or a key that
// arrives while a palette has the focus is served by the document window the user is working in:
// the front regular window's innermost on-duty commander. With no document window, commands and
// keys fall back to this commander's own handling (which passes them up to the application) and a
// status question is left as the caller set it.
#pragma once

#include "platform/classlib/LCommander.h"

class FloatingWindowCommander : public LCommander {
 public:
  explicit FloatingWindowCommander(LCommander* superCommander) : LCommander(superCommander) {}

  bool ObeyCommand(CommandT command, void* ioParam) override;
  void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                         UInt16& outMark, StringPtr outName) override;
  bool HandleKeyPress(const EventRecord& event) override;

  // The commander of the topmost visible document window, or null; the window layer installs it.
  static void SetFrontRegularWindowQuery(LCommander* (*query)());

  // The commander of the front document window itself, or null.
  static LCommander* FrontRegularWindowCommander();
  // The front document window's keyboard target, or null.
  static LCommander* FindTarget();
};
