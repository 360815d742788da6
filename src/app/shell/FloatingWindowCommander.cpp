#include "app/shell/FloatingWindowCommander.h"

namespace {

LCommander* (*gFrontRegularWindow)() = nullptr;

}  // namespace

void FloatingWindowCommander::SetFrontRegularWindowQuery(LCommander* (*query)()) {
  gFrontRegularWindow = query;
}

LCommander* FloatingWindowCommander::FrontRegularWindowCommander() {
  return gFrontRegularWindow != nullptr ? gFrontRegularWindow() : nullptr;
}

LCommander* FloatingWindowCommander::FindTarget() {
  LCommander* commander = FrontRegularWindowCommander();
  if (commander == nullptr) return nullptr;
  for (;;) {
    LCommander* onDuty = nullptr;
    for (LCommander* sub : commander->GetSubCommanders()) {
      if (sub->IsOnDuty()) {
        onDuty = sub;
        break;
      }
    }
    if (onDuty == nullptr) return commander;
    commander = onDuty;
  }
}

bool FloatingWindowCommander::ObeyCommand(CommandT command, void* ioParam) {
  LCommander* target = FindTarget();
  if (target != nullptr && target->ObeyCommand(command, ioParam)) return true;
  return LCommander::ObeyCommand(command, ioParam);
}

void FloatingWindowCommander::FindCommandStatus(CommandT command, Boolean& outEnabled,
                                                Boolean& outUsesMark, UInt16& outMark,
                                                StringPtr outName) {
  LCommander* target = FindTarget();
  if (target != nullptr)
    target->FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
}

bool FloatingWindowCommander::HandleKeyPress(const EventRecord& event) {
  LCommander* target = FindTarget();
  if (target != nullptr && target->HandleKeyPress(event)) return true;
  return LCommander::HandleKeyPress(event);
}
