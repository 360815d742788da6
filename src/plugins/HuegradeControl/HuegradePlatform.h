// What the gradient control needs of the platform (HuegradePlatform_win32.cpp; the host build's
// HuegradePlatform_host.cpp has files and folders but no windows).
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/AELib/UIDraw.h"

#include <cstddef>
#include <cstdint>

namespace aelib {
class HuegradeControl;
}

namespace aelib::huegrade_platform {

// The folder of the plug-in file with its trailing separator; false on a build without a module.
bool ModuleFolder(char* path, size_t capacity);
// Calls fn with each entry of the folder that is not a directory; false when it cannot be listed.
bool ListFolder(const char* folder, void (*fn)(void* context, const char* name), void* context);
// Moves `from` over `to`, replacing it.
bool MoveOver(const char* from, const char* to);
void WarningBox(const char* text, const char* title);
// The colour dialog (opened full) from the colour's red, green and blue; false on cancel.
bool ChooseColour(void* owner, PF_Pixel& colour, CustomColors& custom);
// The save dialog in `folder` with `name` filled in; the chosen path and its file name.
bool AskSavePath(void* owner, const char* folder, const char* name, char* path, size_t capacity,
                 char* fileName, size_t nameCapacity);
// Picks a pixel of the screen with the mouse (Escape cancels), showing it in `swatch` meanwhile.
bool PickScreenPixel(void* dc, const PF_Rect& swatch, PF_Pixel& picked);

// Puts the control's label font into the device context for the labels drawn after it (the
// "Save" link and the presets popup): the stock variable-pitch font when the window's own font is
// at most 12 high, else a 12-high normal face made for it. The answer goes back to RestoreFont.
void* SelectLabelFont(void* dc);
void RestoreFont(void* dc, void* selected);
// The width of a label in the control's font (a fixed estimate without a device context).
int32_t TextWidth(void* dc, const char* text);
// The ramp, markers, key panel and "Save" link into the frame; false when nothing could be drawn
// (no device context, no clip region, or a clip far wider than the frame).
bool DrawControl(void* dc, HuegradeControl& control, const PF_Rect& frame, const PF_Rect& save);

}  // namespace aelib::huegrade_platform
