// The floating palettes as class-library windows made from their view hierarchies, and the steps
// of start-up that find their panes and link the application to their controls. The panes of the
// palettes' own classes (the tools' colour swatch, the info view, the player, the list views) are
// plain views until their subsystems build them; the tool buttons, the tool options' size and
// opacity fields and the controls of the class library are real.
#pragma once

#include <memory>

#include "app/core/AppPlatform.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LWindow.h"

enum class Palette;

// A floating palette window: closing it hides it, it is kept.
class FloatingPaletteWindow : public LWindow {
 public:
  static constexpr ClassIDT class_ID = 'fpal';
  using LWindow::LWindow;
  ClassIDT GetClassID() const override { return class_ID; }
  void AttemptClose() override;
};
// Registers 'fpal', the program's controls and the player's classes with the view reader.
void RegisterPaletteViewClasses();

// The colour palettes' services, which the application lends its palettes: its paint colours (or
// colours of their own without an application), the swatch files' dialogs and their alert.
struct ColorPaletteServices;
class PaletteColors;
class ToolOptions;
std::unique_ptr<PaletteColors> NewAppPaletteColors();
ColorPaletteServices AppColorPaletteServices(PaletteColors& colors);

// The palette of view hierarchy `ppob` under `superCommander`, hidden; null when it cannot be made.
std::unique_ptr<PaletteWindow> MakeClassPalette(SInt16 ppob, LCommander* superCommander);

// The start-up steps over one palette's panes: each pane the step names is looked up (missing, or
// of another class than a step needs: LException -1), the application listens to the controls
// it is linked to, and the rotospline palette's popup starts at 3, the tool options' brush popup at
// its new last item.
void LinkPalettePanes(Palette palette, LWindow& window, LListener& application);

// The tool whose tools-palette button has this value message, or -1.
SInt32 ToolForButtonMessage(MessageT message);
// Presses the tool's button as a click would (the group turns the others off and the button
// broadcasts its value); false without the palette or such a button.
bool PressToolButton(SInt32 toolId);
// Before the palettes go: the links above are dropped, the options' fields among them.
void ForgetPalettePanes(ToolOptions* options);
