/*
 * Runs the event loop and answers the application's own commands, passing others up to LCommander.
 * Run repeats ProcessNextEvent, which either dispatches a taken event or spends the turn on idle
 * work, and then serves the repeaters. The application, pump, menu updater and current event are
 * file-level variables shared through static methods, so a pump must be installed before Run does
 * anything.
 */
#include "platform/classlib/LApplication.h"

#include "platform/classlib/LPeriodical.h"

namespace {

LApplication* gApplication = nullptr;
LEventPump* gEventPump = nullptr;
void (*gMenuUpdater)() = nullptr;
EventRecord gCurrentEvent{};

void SetStatus(Boolean& outEnabled, bool enabled) { outEnabled = enabled; }

}  // namespace

LApplication::LApplication() { gApplication = this; }

LApplication::~LApplication() {
  // If a newer application has registered itself meanwhile, destroying the older one leaves that
  // registration alone.
  if (gApplication == this) gApplication = nullptr;
}

LApplication* LApplication::GetApplication() { return gApplication; }

const EventRecord& LApplication::GetCurrentEvent() { return gCurrentEvent; }

void LApplication::SetEventPump(LEventPump* pump) { gEventPump = pump; }

LEventPump* LApplication::GetEventPump() { return gEventPump; }

void LApplication::SetMenuUpdater(void (*updater)()) { gMenuUpdater = updater; }

void LApplication::UpdateMenus() {
  // Cleared before the pass, so a status change flagged by the updater itself survives and brings
  // another pass on a later idle turn.
  SetUpdateCommandStatus(false);
  if (gMenuUpdater != nullptr) gMenuUpdater();
}

void LApplication::Run() {
  if (gEventPump == nullptr) return;
  mRunning = true;
  // A failing StartUp is dropped and the loop still starts.
  try {
    StartUp();
  } catch (...) {
  }
  while (!mQuitting && !gEventPump->QuitRequested()) ProcessNextEvent();
  mRunning = false;
}

void LApplication::ProcessNextEvent() {
  if (gEventPump == nullptr) return;
  EventRecord event{};
  if (gEventPump->TakeEvent(event)) {
    // Stored before the dispatch so that handlers calling GetCurrentEvent see the event they are
    // serving.
    gCurrentEvent = event;
    try {
      gEventPump->DispatchTakenEvent(event);
    } catch (...) {
      // A failure that escapes one event ends that event only.
    }
  } else {
    event.what = nullEvent;
    gCurrentEvent = event;
    try {
      // These three steps share one try block: if one throws, the rest wait for a later idle turn.
      if (GetUpdateCommandStatus()) UpdateMenus();
      AdjustCursor(event);
      LPeriodical::DevoteTimeToIdlers(event);
    } catch (...) {
    }
    // An idler may have quit the application; skipping the sleep then lets Run end without a last
    // delay.
    if (!mQuitting) gEventPump->Sleep(mSleepTime);
  }
  try {
    LPeriodical::DevoteTimeToRepeaters(gCurrentEvent);
  } catch (...) {
  }
}

bool LApplication::DoQuit(SInt32 saveOption) {
  mQuitting = AttemptQuit(saveOption);
  return mQuitting;
}

bool LApplication::AttemptQuitSelf(SInt32) { return true; }

bool LApplication::ObeyCommand(CommandT command, void* ioParam) {
  switch (command) {
    case cmd_About:
      ShowAboutBox();
      return true;
    case cmd_Quit:
      // The command counts as handled even when the quit is refused.
      DoQuit(kSaveOptionAsk);
      return true;
    default:
      return LCommander::ObeyCommand(command, ioParam);
  }
}

void LApplication::FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                                     UInt16& outMark, StringPtr outName) {
  switch (command) {
    case cmd_About:
    case cmd_Quit:
      SetStatus(outEnabled, true);
      break;
    default:
      LCommander::FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
  }
}

bool LDocApplication::ObeyCommand(CommandT command, void* ioParam) {
  switch (command) {
    case cmd_New:
      MakeNewDocument();
      return true;
    case cmd_Open:
      ChooseDocument();
      return true;
    default:
      return LApplication::ObeyCommand(command, ioParam);
  }
}

void LDocApplication::FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                                        UInt16& outMark, StringPtr outName) {
  switch (command) {
    case cmd_New:
    case cmd_Open:
      SetStatus(outEnabled, true);
      break;
    default:
      LApplication::FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
  }
}
