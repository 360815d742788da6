#include "platform/classlib/LCommander.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {
LCommander* gTarget = nullptr;
bool gUpdateCommandStatus = false;

std::vector<StCommanderWatch*>& Watches() {
  static std::vector<StCommanderWatch*> watches;
  return watches;
}
}  // namespace

StCommanderWatch::StCommanderWatch(LCommander* commander) : mCommander(commander) {
  Watches().push_back(this);
}

StCommanderWatch::~StCommanderWatch() {
  std::vector<StCommanderWatch*>& watches = Watches();
  watches.erase(std::remove(watches.begin(), watches.end(), this), watches.end());
}

StKeepTarget::StKeepTarget(std::function<void()> toFrontDocument)
    : mToFrontDocument(std::move(toFrontDocument)), mTarget(LCommander::GetTarget()) {}

StKeepTarget::StKeepTarget(void (*toFrontDocument)())
    : StKeepTarget(toFrontDocument != nullptr ? std::function<void()>(toFrontDocument)
                                              : std::function<void()>()) {}

StKeepTarget::~StKeepTarget() {
  if (LCommander* target = mTarget.Get())
    LCommander::SwitchTarget(target);
  else if (mToFrontDocument)
    mToFrontDocument();
}

LCommander::LCommander(LCommander* superCommander) { SetSuperCommander(superCommander); }

LCommander::~LCommander() {
  for (StCommanderWatch* watch : Watches())
    if (watch->mCommander == this) watch->mCommander = nullptr;
  while (!mSubCommanders.empty()) delete mSubCommanders.back();
  if (mOnDuty) SwitchTarget(mSuperCommander);
  if (gTarget == this) gTarget = nullptr;  // a refusal must not leave a dangling target
  if (mSuperCommander != nullptr) mSuperCommander->RemoveSubCommander(this);
}

void LCommander::SetSuperCommander(LCommander* superCommander) {
  if (superCommander == mSuperCommander) return;
  if (mSuperCommander != nullptr) mSuperCommander->RemoveSubCommander(this);
  mSuperCommander = superCommander;
  if (mSuperCommander != nullptr) mSuperCommander->AddSubCommander(this);
}

void LCommander::AddSubCommander(LCommander* sub) { mSubCommanders.push_back(sub); }

void LCommander::RemoveSubCommander(LCommander* sub) {
  mSubCommanders.erase(std::remove(mSubCommanders.begin(), mSubCommanders.end(), sub),
                       mSubCommanders.end());
}

bool LCommander::IsInChainOf(const LCommander* commander) const {
  for (const LCommander* c = commander; c != nullptr; c = c->mSuperCommander) {
    if (c == this) return true;
  }
  return false;
}

LCommander* LCommander::GetTarget() { return gTarget; }

bool LCommander::SwitchTarget(LCommander* newTarget) {
  LCommander* oldTarget = gTarget;
  if (newTarget == oldTarget) return true;
  if (oldTarget != nullptr && !oldTarget->AllowDontBeTarget(newTarget)) return false;
  if (newTarget != nullptr && !newTarget->AllowBeTarget()) return false;

  if (oldTarget != nullptr) oldTarget->DontBeTarget();
  for (LCommander* c = oldTarget; c != nullptr; c = c->mSuperCommander) {
    if (c->IsInChainOf(newTarget)) break;
    c->mOnDuty = false;
    c->TakeOffDuty();
  }
  gTarget = newTarget;
  std::vector<LCommander*> arriving;
  for (LCommander* c = newTarget; c != nullptr && !c->mOnDuty; c = c->mSuperCommander) {
    arriving.push_back(c);
  }
  for (auto it = arriving.rbegin(); it != arriving.rend(); ++it) {
    (*it)->mOnDuty = true;
    (*it)->PutOnDuty(newTarget);
  }
  if (newTarget != nullptr) newTarget->BeTarget();
  return true;
}

bool LCommander::ProcessCommand(CommandT command, void* ioParam) {
  if (!ExecuteAttachments(command, ioParam)) return true;
  return ObeyCommand(command, ioParam);
}

bool LCommander::ObeyCommand(CommandT command, void* ioParam) {
  return mSuperCommander != nullptr && mSuperCommander->ProcessCommand(command, ioParam);
}

void LCommander::ProcessCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                                      UInt16& outMark, StringPtr outName) {
  SCommandStatus status{command, &outEnabled, &outUsesMark, &outMark, outName};
  if (ExecuteAttachments(msg_CommandStatus, &status)) {
    FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
  }
}

void LCommander::FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                                   UInt16& outMark, StringPtr outName) {
  if (mSuperCommander != nullptr) {
    mSuperCommander->ProcessCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
  } else {
    outEnabled = false;
  }
}

void LCommander::GetCommandStatus(CommandT command, Boolean& outEnabled, StringPtr outName) {
  outEnabled = false;
  if (gTarget == nullptr) return;
  Boolean usesMark = false;
  UInt16 mark = 0;
  gTarget->ProcessCommandStatus(command, outEnabled, usesMark, mark, outName);
}

bool LCommander::DispatchCommand(CommandT command, void* ioParam) {
  return gTarget != nullptr && gTarget->ProcessCommand(command, ioParam);
}

bool LCommander::ProcessKeyPress(const EventRecord& event) {
  if (!ExecuteAttachments(msg_KeyPress, const_cast<EventRecord*>(&event))) return true;
  return HandleKeyPress(event);
}

bool LCommander::HandleKeyPress(const EventRecord& event) {
  return mSuperCommander != nullptr && mSuperCommander->ProcessKeyPress(event);
}

bool LCommander::DispatchKeyPress(const EventRecord& event) {
  return gTarget != nullptr && gTarget->ProcessKeyPress(event);
}

void LCommander::PostAction(LAction* action) {
  if (!ExecuteAttachments(msg_PostAction, action)) return;
  if (mSuperCommander != nullptr) {
    mSuperCommander->PostAction(action);
    return;
  }
  if (action == nullptr) return;
  std::unique_ptr<LAction> owned(action);
  owned->Redo();
  owned->Finalize();
}

bool LCommander::AllowSubRemoval(LCommander*) { return true; }

bool LCommander::AttemptQuit(SInt32 saveOption) {
  // A subcommander that agrees may delete itself: go by a snapshot, skipping
  // those gone.
  std::vector<LCommander*> subs = mSubCommanders;
  for (LCommander* sub : subs) {
    if (std::find(mSubCommanders.begin(), mSubCommanders.end(), sub) == mSubCommanders.end())
      continue;
    if (!sub->AttemptQuit(saveOption)) return false;
  }
  return AttemptQuitSelf(saveOption);
}

bool LCommander::AttemptQuitSelf(SInt32) { return true; }

void LCommander::SetUpdateCommandStatus(bool update) { gUpdateCommandStatus = update; }
bool LCommander::GetUpdateCommandStatus() { return gUpdateCommandStatus; }
