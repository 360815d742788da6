// What a file-format plug-in keeps through the resource suite for one clip's footage: handles by
// type, in the order added, found again by type and a 1-based index. The clip keeps them for as
// long as it lives, so the plug-in finds them at every later read and write of the clip (they are
// not saved with the project). The set owns its handles: what a plug-in adds is copied, and what it
// is handed stays the set's.
#pragma once

#include <vector>

#include "platform/toolbox/MacTypes.h"

class FormatResources {
 public:
  FormatResources() = default;
  ~FormatResources();
  FormatResources(const FormatResources&) = delete;
  FormatResources& operator=(const FormatResources&) = delete;

  // How many of the type the set holds, at most 32767.
  SInt16 Count(OSType type) const;
  // The index-th of the type, from 1; null when there is none.
  Handle Get(OSType type, SInt16 index) const;
  // Removes the index-th of the type; nothing happens when there is none.
  void Delete(OSType type, SInt16 index);
  // Adds a copy of the handle's bytes after those of its type: the copy's memory error (noErr).
  OSErr Add(OSType type, Handle data);
  void Clear();
  bool IsEmpty() const { return mItems.empty(); }

 private:
  struct Item {
    OSType type;
    Handle data;
  };
  std::vector<Item>::const_iterator Find(OSType type, SInt16 index) const;

  std::vector<Item> mItems;
};
