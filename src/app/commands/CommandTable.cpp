/*
 * Looks up a command number and calls the function its family registered, either to carry the
 * command out or to give its status. Application commands and canvas commands sit in two separate
 * maps, and within one map a number belongs to a single family. Registration checks the whole list
 * first, then points the numbers at one shared, constant family record. An unknown number gives
 * false, or an empty name, and is not an error.
 */
#include "app/commands/CommandTable.h"

#include <string>
#include <utility>

#include "platform/classlib/LException.h"

namespace {

// All checked before any is added, so a refused family leaves the table as it was.
template <typename Entries>
void CheckNewCommands(const Entries& entries, const std::string& family,
                      std::initializer_list<CommandT> commands, bool hasObey, bool hasStatus) {
  // Tested at registration, since calling an empty std::function would throw only later, when the
  // command is used.
  if (!hasObey || !hasStatus)
    ThrowLException(kGenericError, "command table: family {} registered without {}", family,
                    hasObey ? "a status function" : "a handler");
  // Needed because emplace silently keeps the first entry for a key. A list of 5, 7, 5 is refused
  // at its third number, which is compared with the ones before it.
  for (auto it = commands.begin(); it != commands.end(); ++it) {
    const CommandT command = *it;
    const auto found = entries.find(command);
    if (found != entries.end())
      ThrowLException(kGenericError,
                      "command table: command {} of family {} already registered by {}",
                      std::to_string(command), family, found->second->name);
    for (auto before = commands.begin(); before != it; ++before)
      if (*before == command)
        ThrowLException(kGenericError, "command table: command {} listed twice by family {}",
                        std::to_string(command), family);
  }
}

}  // namespace

void CommandTable::Register(const std::string& family, std::initializer_list<CommandT> commands,
                            Handler obey, StatusFinder status) {
  CheckNewCommands(mEntries, family, commands, bool(obey), bool(status));
  // The functions are moved only after the check has looked at them. The numbers of one call share
  // this record, so state kept inside a handler is common to them.
  const auto shared =
      std::make_shared<const Family>(Family{family, std::move(obey), std::move(status)});
  for (const CommandT command : commands) mEntries.emplace(command, shared);
}

void CommandTable::RegisterCanvas(const std::string& family,
                                  std::initializer_list<CommandT> commands, CanvasHandler obey,
                                  CanvasStatusFinder status) {
  CheckNewCommands(mCanvasEntries, family, commands, bool(obey), bool(status));
  const auto shared = std::make_shared<const CanvasFamily>(
      CanvasFamily{family, std::move(obey), std::move(status)});
  for (const CommandT command : commands) mCanvasEntries.emplace(command, shared);
}

// A family registered under an empty name gives the same answer as an unknown command; Contains
// tells the two apart.
std::string CommandTable::FamilyOf(CommandT command) const {
  const auto found = mEntries.find(command);
  return found != mEntries.end() ? found->second->name : std::string();
}

bool CommandTable::Obey(CommandT command, void* ioParam) const {
  const auto found = mEntries.find(command);
  if (found == mEntries.end()) return false;
  // The handler may register or close what holds the table; the family stays alive for the call.
  const std::shared_ptr<const Family> family = found->second;
  family->obey(command, ioParam);
  // True means that a handler was found and returned, not that it changed something; an exception
  // from it passes on to the caller.
  return true;
}

bool CommandTable::FindStatus(CommandT command, CommandStatus& status) const {
  const auto found = mEntries.find(command);
  if (found == mEntries.end()) return false;
  const std::shared_ptr<const Family> family = found->second;
  family->status(command, status);
  return true;
}

std::string CommandTable::CanvasFamilyOf(CommandT command) const {
  const auto found = mCanvasEntries.find(command);
  return found != mCanvasEntries.end() ? found->second->name : std::string();
}

bool CommandTable::ObeyOnCanvas(FilmClass& canvas, CommandT command) const {
  const auto found = mCanvasEntries.find(command);
  if (found == mCanvasEntries.end()) return false;
  const std::shared_ptr<const CanvasFamily> family = found->second;
  return family->obey(canvas, command);
}

bool CommandTable::FindCanvasStatus(FilmClass& canvas, CommandT command,
                                    CommandStatus& status) const {
  const auto found = mCanvasEntries.find(command);
  if (found == mCanvasEntries.end()) return false;
  const std::shared_ptr<const CanvasFamily> family = found->second;
  return family->status(canvas, command, status);
}
