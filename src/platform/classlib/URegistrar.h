// The class registry of view hierarchies: a creator per four-character class id, so the reader can
// make any pane class, the program's own included, from its record.
#pragma once

#include "platform/classlib/LPane.h"

struct SViewRecord;
struct SWindowInfo;
class LCommander;

// What a creator gets: the record, the view it goes into (null for the root) and the commander
// new commanders (windows, edit fields) go under.
struct SViewContext {
  LView* superView;
  LCommander* superCommander;
};
using ClassCreatorFunc = LPane* (*)(const SViewRecord& record, const SViewContext& context);

namespace URegistrar {

// A later registration of the same id replaces the earlier one.
void RegisterPaneClass(ClassIDT id, ClassCreatorFunc creator);
ClassCreatorFunc FindCreator(ClassIDT id);
// The class library's own classes: panes, views, windows, dialogs and the controls.
void RegisterStandardClasses();
// A window record read as a window's description: the flags' high bits are the attribute bits
// (the low bits are the pane's), the value names the native template, minimum and maximum hold
// sizes as width << 16 | height (a maximum of 0: no limit).
SWindowInfo WindowInfoOf(const SViewRecord& record);

}  // namespace URegistrar
