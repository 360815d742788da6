// The application: the top of the commander chain and the owner of the event loop.
//
// One turn of the loop takes the next waiting event from the event pump. A taken event becomes the
// current event record and goes to the pump's dispatch (on Windows: the active modal window's
// dialog-message test, then the frame's accelerators, then translation and the window
// procedures). With nothing waiting, the turn is idle time: the menus are brought up to date when
// a command status changed, the idlers run and the pump sleeps until an event arrives or the sleep
// time has passed. The repeaters run on every turn. Whatever escapes one event or one periodical
// is dropped, so that a failed command never ends the program.
//
// The pump is an interface so that the loop runs without a screen: tests give it a script.
#pragma once

#include "platform/classlib/LCommander.h"
#include "platform/toolbox/MacTypes.h"

enum : UInt16 {
  nullEvent = 0,
};

class LEventPump {
 public:
  virtual ~LEventPump() = default;
  // Removes the next waiting event and fills the record from it; false when none waits.
  virtual bool TakeEvent(EventRecord& outEvent) = 0;
  // Hands the event just taken to the platform's dispatch.
  virtual void DispatchTakenEvent(const EventRecord& event) = 0;
  // Waits until an event arrives or `ticks` sixtieths of a second have passed.
  virtual void Sleep(UInt32 ticks) = 0;
  // The platform asked the program to end (WM_QUIT): the loop stops even without DoQuit.
  virtual bool QuitRequested() const { return false; }
};

class LApplication : public LCommander {
 public:
  // Commands the application layer answers itself (class members, so that the window layer's
  // own names for some of them do not collide).
  enum : CommandT {
    cmd_About = 101,
    cmd_New = 102,
    cmd_Open = 103,
    cmd_Quit = 110,
  };

  LApplication();
  ~LApplication() override;

  // The one application, or null outside its lifetime.
  static LApplication* GetApplication();

  // Runs the event loop until the application quits. Without a pump it returns at once.
  virtual void Run();
  // One turn of the loop.
  void ProcessNextEvent();

  // Asks every commander to quit; when all agree the loop ends after the current turn.
  virtual bool DoQuit(SInt32 saveOption = kSaveOptionAsk);
  bool IsQuitting() const { return mQuitting; }
  bool IsRunning() const { return mRunning; }

  virtual void ShowAboutBox() {}
  // The menu-enabling pass; the platform's menus install it (SetMenuUpdater).
  virtual void UpdateMenus();
  virtual void AdjustCursor(const EventRecord& event) {}
  virtual void EventResume(const EventRecord& event) {}
  virtual void EventSuspend(const EventRecord& event) {}

  // Sixtieths of a second the loop sleeps when nothing is waiting.
  void SetSleepTime(UInt32 ticks) { mSleepTime = ticks; }
  UInt32 GetSleepTime() const { return mSleepTime; }

  static const EventRecord& GetCurrentEvent();
  // The pump is not owned; null leaves the loop without events.
  static void SetEventPump(LEventPump* pump);
  static LEventPump* GetEventPump();
  // The platform's menu-enabling pass, called by UpdateMenus.
  static void SetMenuUpdater(void (*updater)());

  bool ObeyCommand(CommandT command, void* ioParam) override;
  void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                         UInt16& outMark, StringPtr outName) override;

 protected:
  bool AttemptQuitSelf(SInt32 saveOption) override;
  // Called by Run before the first turn.
  virtual void StartUp() {}

 private:
  bool mQuitting = false;
  bool mRunning = false;
  UInt32 mSleepTime = 6;
};

// The application of a document-based program: New, Open and opening a file named by its FSSpec.
class LDocApplication : public LApplication {
 public:
  LDocApplication() = default;

  // The new document's model object; may be null.
  virtual void* MakeNewDocument() { return nullptr; }
  virtual void ChooseDocument() {}
  virtual void OpenDocument(const FSSpec* fileSpec) {}

  bool ObeyCommand(CommandT command, void* ioParam) override;
  void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                         UInt16& outMark, StringPtr outName) override;
};
