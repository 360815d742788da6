// The image commands of a film window (the Calculate menu): each runs its operation over the
// clip's in/out range through the frame-range driver, after its dialog where it has one, as one
// undo step. Installed into the film document at start.
#pragma once

#include "imageops/filters/FilterDialogModel.h"
#include "platform/classlib/LCommander.h"

class FilmClass;

enum : CommandT {
  cmd_BrightnessContrast = 1381,
  cmd_HueSaturation = 1382,
  cmd_ColorBalance = 1384,
  cmd_InvertChannels = 1780,
  cmd_Rotate180 = 2033,
  cmd_FlipHorizontal = 2401,
  cmd_FlipVertical = 2402,
  cmd_FlipBoth = 2403,
  cmd_GaussianFilter = 3102,
  cmd_GaussianFilterToo = 3103,
  cmd_MaximumFilter = 6103,
  cmd_MinimumFilter = 6104,
  cmd_NumberFrames = 13006,
  cmd_MedianFilter = 13413,
  cmd_Levels = 0x4C65766C,  // 'Levl'
};

// Sets the film document's image-command hooks.
void InstallFilmImageCommands();

bool ObeyFilmImageCommand(FilmClass& canvas, CommandT command);
// False for a command that is not an image command; else enabled says whether it runs now.
bool FilmImageCommandStatus(FilmClass& canvas, CommandT command, Boolean& enabled);

// The filter radius dialog (view 4017): true on OK with the record holding what was accepted.
// LException -1 when a pane is missing from the view.
bool RunFilterRadiusDialog(ResID viewID, imageops::FilterDialogRecord& record, FilmClass& canvas);
