// The application's clip commands: New Clip... makes a clip with its dialog and adds it to the
// project as an undoable step; Clip Settings... changes the settings of the selected clip; Replace
// Footage... points a clip at another file as an undoable step; Revert Clip... reads a clip's
// changed frames again from its footage. With the bin in front its table answers the menu's clip
// commands for the selected row; otherwise the selected clip is the one of the front clip window,
// else the clip added to the bin last. The commander handed in is the application: the dialogs'
// super commander and that of a project made here.
#pragma once

#include <memory>

#include "clip/Clip.h"
#include "platform/classlib/LCommander.h"

class FilmClass;
class NewClipServices;

enum : CommandT {
  cmd_ClipSettings = 1270,
  cmd_ClipProxySettings = 1271,
  cmd_ClipSettingsAlt = 1282,
  cmd_ClipProxySettingsAlt = 1283,
  cmd_ReplaceFootage = 1272,
  cmd_LoadFrames = 1284,
  cmd_ReplaceFootageAlt = 1280,
  cmd_RevertClip = 1281,
  cmd_LoadFramesAlt = 1286,
};

// The preferences behind New Clip, which the application lends: the remembered settings, the
// default size of new clips and the untitled names of the run.
std::shared_ptr<NewClipServices> MakeNewClipServices();

// True once the dialog made a clip, which is then in the project (made when there was none).
bool RunNewClipCommand(LCommander& app);
// The selected clip (above); empty without one.
ClipRef SelectedClip(LCommander& app);
// The clip a command is for: the project's clip that its parameter, a ClipRef, refers to (the bin
// sends its row's; none when that clip has left the project); without one the selected clip.
ClipRef CommandClip(LCommander& app, const void* ioParam);
// Clip Settings, Clip Proxy Settings or Load Frames for the command's clip; true when OK was
// chosen. Load Frames then loads the chosen frames.
bool RunClipSettingsCommand(LCommander& app, CommandT command, const void* ioParam = nullptr);

// The clip of the clip window in front (a composition's window has none); empty without one.
ClipRef FrontFilmClip();
// Replace Footage...: the file chosen in the import dialog becomes the footage of the command's
// clip (the front clip window's without a parameter), one undo step. A file no importer reads
// is said by name and changes nothing. False when nothing was replaced.
bool RunReplaceFootageCommand(LCommander& app, const void* ioParam);
// Revert Clip...: the revert of the parameter's clip, when it has footage to read again.
bool RunRevertClipCommand(LCommander& app, const void* ioParam);

// A new clip of frameCount frames from firstFrame, of the frame bounds and pixel format given and
// the source clip's timing, field dominance and pixel aspect, added to the project as an undoable
// step (the project made when there is none) and opened in a film window, whose canvas goes to
// outCanvas; a project made here is under app. 0 on success; -1 when the project refused the clip
// or the window has no canvas.
SInt16 MakeClipFromFrames(LCommander* app, const ClipRef& source, FilmClass*& outCanvas,
                          const Rect& frameBounds, PixelFormat format, SInt32 firstFrame,
                          SInt32 frameCount);
