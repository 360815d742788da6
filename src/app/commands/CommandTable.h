// The program's commands by family: each family registers at start-up its command numbers with
// what carries them out and what their menu items show; the application asks the table before it
// routes a command or a menu item's status itself.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "platform/classlib/LCommander.h"

// A menu item's status as the menus read it; name is the item's text, rewritten when the item's
// text follows the state (null when the caller has none).
struct CommandStatus {
  Boolean enabled = false;
  Boolean usesMark = false;
  UInt16 mark = 0;
  StringPtr name = nullptr;
};

class CommandTable {
 public:
  using Handler = std::function<void(CommandT command, void* ioParam)>;
  using StatusFinder = std::function<void(CommandT command, CommandStatus& status)>;

  // Throws, naming the family and the command, when a number is already taken (two families
  // would answer one menu item) or a function is missing; nothing is registered then.
  void Register(const std::string& family, std::initializer_list<CommandT> commands, Handler obey,
                StatusFinder status);

  bool Contains(CommandT command) const { return mEntries.count(command) != 0; }
  // The family that registered the command; empty for none.
  std::string FamilyOf(CommandT command) const;
  // False, touching nothing, when no family registered the command.
  bool Obey(CommandT command, void* ioParam) const;
  bool FindStatus(CommandT command, CommandStatus& status) const;

 private:
  struct Family {
    std::string name;
    Handler obey;
    StatusFinder status;
  };
  std::map<CommandT, std::shared_ptr<const Family>> mEntries;
};
