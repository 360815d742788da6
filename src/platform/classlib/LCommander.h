// Commanders: the chain that menu commands, command-status questions and keys
// travel along. Each commander has one super commander and any number of
// subcommanders, which it owns. One commander is the target (the keyboard
// focus); it and every commander above it are on duty. Commands, status
// questions and keys start at the target: attachments of a commander see each
// first and may stop it; otherwise the commander answers or passes it up. A
// step to undo (LAction) is posted the same way, to the first attachment that
// takes it.
#pragma once

#include <functional>
#include <vector>

#include "platform/classlib/LAction.h"
#include "platform/classlib/LAttachment.h"
#include "platform/classlib/ServiceSet.h"
#include "platform/toolbox/MacTypes.h"

using CommandT = SInt32;

enum : CommandT {
  cmd_Nothing = 0,
};

// The class library's messages to a commander's attachments.
enum : MessageT {
  msg_Click = 812,          // argument: the mouse-down record
  msg_AdjustCursor = 813,   // argument: the EventRecord
  msg_KeyPress = 814,       // argument: the EventRecord
  msg_CommandStatus = 815,  // argument: SCommandStatus
  msg_PostAction = 816,     // argument: the LAction, or null
};

// What a command-status question asks and what the answer fills in.
struct SCommandStatus {
  CommandT command;
  Boolean* enabled;
  Boolean* usesMark;
  UInt16* mark;
  StringPtr name;  // a 256-byte buffer; left as it is unless the answer names the item
};

// Quit questions: ask about unsaved changes, or save without asking.
enum : SInt32 {
  kSaveOptionAsk = 'ask ',
  kSaveOptionYes = 'yes ',
  kSaveOptionNo = 'no  ',
};

class LCommander : public virtual LAttachable {
 public:
  explicit LCommander(LCommander* superCommander = nullptr);
  // Deletes its subcommanders; a commander on duty hands the target to its
  // super commander.
  ~LCommander() override;

  LCommander* GetSuperCommander() const { return mSuperCommander; }
  // Moves the commander (with its subcommanders) under another one, or out of
  // any chain.
  void SetSuperCommander(LCommander* superCommander);
  const std::vector<LCommander*>& GetSubCommanders() const { return mSubCommanders; }

  static LCommander* GetTarget();
  // Takes every commander between the old target and the common ancestor off
  // duty (innermost first) and puts those down to the new target on duty
  // (outermost first). False, with nothing changed, when the old target refuses
  // to let go or the new one to take over.
  static bool SwitchTarget(LCommander* newTarget);
  bool IsTarget() const { return GetTarget() == this; }
  bool IsOnDuty() const { return mOnDuty; }

  // Attachments first (the command number is the message), then ObeyCommand.
  // True when handled.
  bool ProcessCommand(CommandT command, void* ioParam = nullptr);
  virtual bool ObeyCommand(CommandT command, void* ioParam);
  // Attachments first (msg_CommandStatus), then FindCommandStatus.
  void ProcessCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                            UInt16& outMark, StringPtr outName);
  // Default: the super commander's answer; at the top of the chain, disabled.
  virtual void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                                 UInt16& outMark, StringPtr outName);
  // From the target: the status of a command as the menus show it.
  static void GetCommandStatus(CommandT command, Boolean& outEnabled, StringPtr outName);
  // From the target: the command, as a menu choice delivers it.
  static bool DispatchCommand(CommandT command, void* ioParam = nullptr);

  // Attachments first (msg_KeyPress), then HandleKeyPress. True when the key
  // was used.
  bool ProcessKeyPress(const EventRecord& event);
  // Default: passes the key up; false at the top.
  virtual bool HandleKeyPress(const EventRecord& event);
  static bool DispatchKeyPress(const EventRecord& event);

  // Hands an action over: the first attachment up the chain that says no to
  // msg_PostAction has taken it; with none, the top of the chain performs it,
  // finalizes it and deletes it.
  virtual void PostAction(LAction* action);

  // The services this commander lends to the commanders and views under it (not owned; null lends
  // none). What is made under a commander finds each service up the chain, the nearest lender
  // first, the way a step to undo is posted: a test stands its fakes in on a root of its own.
  void LendServices(const ServiceSet* services) { mServices = services; }
  template <class Service>
  Service* FindService() const {
    for (const LCommander* c = this; c != nullptr; c = c->mSuperCommander)
      if (c->mServices != nullptr)
        if (Service* service = c->mServices->template Find<Service>()) return service;
    return nullptr;
  }

  virtual bool AllowSubRemoval(LCommander* sub);
  // Subcommanders first, then AttemptQuitSelf; false as soon as one refuses.
  virtual bool AttemptQuit(SInt32 saveOption);

  // Menus are re-enabled at the next chance when this is set.
  static void SetUpdateCommandStatus(bool update);
  static bool GetUpdateCommandStatus();

 protected:
  virtual bool AttemptQuitSelf(SInt32 saveOption);
  virtual bool AllowBeTarget() { return true; }
  virtual bool AllowDontBeTarget(LCommander* /*newTarget*/) { return true; }
  virtual void BeTarget() {}
  virtual void DontBeTarget() {}
  virtual void PutOnDuty(LCommander* /*newTarget*/) {}
  virtual void TakeOffDuty() {}

 private:
  void AddSubCommander(LCommander* sub);
  void RemoveSubCommander(LCommander* sub);
  bool IsInChainOf(const LCommander* commander) const;

  LCommander* mSuperCommander = nullptr;
  const ServiceSet* mServices = nullptr;
  std::vector<LCommander*> mSubCommanders;
  bool mOnDuty = false;
};

// A commander held without owning it across code that may delete it (a dialog whose OK closes
// the window that had the keys): null once that commander is deleted.
class StCommanderWatch {
 public:
  explicit StCommanderWatch(LCommander* commander);
  ~StCommanderWatch();
  StCommanderWatch(const StCommanderWatch&) = delete;
  StCommanderWatch& operator=(const StCommanderWatch&) = delete;

  LCommander* Get() const { return mCommander; }

 private:
  friend class LCommander;
  LCommander* mCommander;
};

// Gives the keyboard back to the commander that had it when the scope began; to the front
// document through toFrontDocument when that commander was deleted meanwhile (a dialog's OK closed
// its window, or closed and reopened it); none leaves the target where it is then.
class StKeepTarget {
 public:
  explicit StKeepTarget(std::function<void()> toFrontDocument);
  // A plain function; an overloaded name picks its overload without arguments.
  explicit StKeepTarget(void (*toFrontDocument)());
  ~StKeepTarget();
  StKeepTarget(const StKeepTarget&) = delete;
  StKeepTarget& operator=(const StKeepTarget&) = delete;

 private:
  std::function<void()> mToFrontDocument;
  StCommanderWatch mTarget;
};
