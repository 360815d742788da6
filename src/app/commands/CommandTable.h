// The program's commands by family: each family registers at start-up its command numbers with
// what carries them out and what their menu items show; the application asks the table before it
// routes a command or a menu item's status itself. A film window's canvas has commands of its own
// (the image commands), which its document offers to the table's canvas commands before its own:
// a number may be both an application and a canvas command, each route answering its own.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "platform/classlib/LCommander.h"

class FilmClass;

// A menu item's status as the menus read it; name is the item's text, rewritten when the item's
// text follows the state (null when the caller has none).
// The mark of a checked menu item.
constexpr UInt16 kCheckMarkChar = 18;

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

  // A canvas command's handler and status answer false for a command they leave to the
  // document (Select All with nothing of theirs to select, a status the document gives).
  using CanvasHandler = std::function<bool(FilmClass& canvas, CommandT command)>;
  using CanvasStatusFinder =
      std::function<bool(FilmClass& canvas, CommandT command, CommandStatus& status)>;

  // Refuses as Register does, among the canvas commands.
  void RegisterCanvas(const std::string& family, std::initializer_list<CommandT> commands,
                      CanvasHandler obey, CanvasStatusFinder status);
  bool ContainsCanvas(CommandT command) const { return mCanvasEntries.count(command) != 0; }
  std::string CanvasFamilyOf(CommandT command) const;
  // False when no family registered the command or its family left it.
  bool ObeyOnCanvas(FilmClass& canvas, CommandT command) const;
  bool FindCanvasStatus(FilmClass& canvas, CommandT command, CommandStatus& status) const;

 private:
  struct Family {
    std::string name;
    Handler obey;
    StatusFinder status;
  };
  struct CanvasFamily {
    std::string name;
    CanvasHandler obey;
    CanvasStatusFinder status;
  };
  std::map<CommandT, std::shared_ptr<const Family>> mEntries;
  std::map<CommandT, std::shared_ptr<const CanvasFamily>> mCanvasEntries;
};
