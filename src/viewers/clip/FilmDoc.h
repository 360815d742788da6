// The document of a clip window open for painting (a film): the clip document with the film's
// keys (going to the in and out points, frame stepping with Control reversing it, the paint
// channel keys, the arrows and Return for a selection, Backspace erasing it, O for onion skin), its
// commands (Cut, Copy, Paste, Select All and None, Hide and Invert Selection, Save and Load
// Selection on the canvas, Onion Skin, the file commands through the clip's bin item) and their
// menu status; the paint channel commands are the clip document's. Failures that escape a command
// are reported here and the command counts as handled; keys leave theirs to the event loop.
#pragma once

#include <functional>
#include <string>

#include "viewers/clip/ClipWindow.h"

class FilmClass;

enum : CommandT {
  cmd_FilmSave = 105,
  cmd_FilmSaveAs = 106,
  cmd_FilmRevert = 107,
  cmd_FilmSaveCopyAs = 118,
  cmd_Cut = 112,
  cmd_Copy = 113,
  cmd_Paste = 114,
  cmd_FilmClear = 115,
  cmd_FilmFill = 13013,
  cmd_SelectNone = 3200,
  cmd_HideSelection = 3201,
  cmd_InvertSelection = 3202,
  cmd_PasteFloaterRange = 3002,
  cmd_SavePaths = 2220,  // the rotosplines saved, as Alt+S does
  // Not a menu item: the Backspace or Delete key erasing the selection (with Alt, over the range),
  // run by the image commands below.
  cmd_EraseSelectionKey = 'ErsK',
  cmd_SaveSelection = 'SvSl',
  cmd_LoadSelection = 'LdSl',
  cmd_AutoLoadSelection = 'AutS',
};

// The frame-time dialog's preview button: playback stops before its frame order plays.
constexpr MessageT msg_FrameTimePreview = 'AniS';

// The display channel that shows RGBA (cmd 13115).
constexpr SInt32 kDisplayRGBA = 5;

// What the film document asks of the application, found up its commander chain: the modifier keys
// as the keyboard has them now (not as an event recorded them), and the file commands of a clip,
// which go through its item in the project's bin (Save, Save As, Save A Copy As, Revert; nothing
// when the clip has no item). Unset questions answer "up" and do nothing.
struct FilmDocServices {
  bool (*shiftKeyDown)() = nullptr;
  bool (*controlKeyDown)() = nullptr;
  bool (*altKeyDown)() = nullptr;
  void (*fileCommand)(const Clip& clip, CommandT command) = nullptr;
  // A digit without Ctrl that no palette took: the current tool decides (the brush opacity, or
  // nothing under the rotospline and motion tools); true when the key is used up.
  bool (*digitKey)(const LCommander& from, UInt8 digit) = nullptr;
  // Alt+O: the super clone's source overlay of the canvas's clip switched; true when now shown.
  bool (*toggleCloneOverlay)(FilmClass& canvas) = nullptr;
  // Alt+S and "Save paths": the application saves the rotosplines.
  void (*savePaths)() = nullptr;
  // An arrow's step (dx, dy) under the super clone tool moves its source; false under another
  // tool, which leaves the arrow to the selection and the rotosplines.
  bool (*nudgeCloneSource)(SInt32 dx, SInt32 dy) = nullptr;
  // The film goes: its window's layout block (the callee takes it) for the clip's next opening.
  void (*keepWindowState)(const Clip& clip, Handle block) = nullptr;
};

// The keys a film window hands on to the palettes, found up its commander chain (the application
// lends them, routed to the palettes that exist); each answers whether a palette took the key.
// Unset, or with no palette to take it, the in/out keys and Space are used and do nothing, a
// function key goes on.
struct FilmKeyRoutes {
  // '-', '+' and '=' without Ctrl in a film or project window: the player palette sets the clip's
  // in point ('-') or out point at the current frame.
  bool (*inOutKey)(UInt8 character) = nullptr;
  // Space without Ctrl in a film or project window: the player palette starts or stops the play
  // (Shift: the in/out range) once the space bar is up.
  bool (*playbackKey)(bool shift) = nullptr;
  // A function key (its Mac key code, F1 0x7A ...) in a film window: the rotospline palette's
  // command it stands for with the current tool.
  bool (*functionKey)(UInt8 keyCode) = nullptr;
  // The function keys the rotospline palette leaves, in a film or composition window: F1 to F4
  // choose the Super Clone palette's master source.
  bool (*cloneSourceKey)(UInt8 keyCode) = nullptr;
};
// What is lent up the chain of `commander`; all unset when none.
const FilmKeyRoutes& FilmKeyRoutesOf(const LCommander* commander);

// The image commands of a film (the Calculate menu: inversion, flips, filters ..., Edit > Fill and
// Clear, the erase key), which run the image operations above this layer: the application
// installs them, routed to its command table. obey answers whether it took the command; status
// whether it knows it, setting enabled. Select All is offered to obey first (the rotospline tool
// selects its points). Found up the film's commander chain.
struct FilmImageCommands {
  std::function<bool(FilmClass& canvas, CommandT command)> obey;
  std::function<bool(FilmClass& canvas, CommandT command, Boolean& enabled)> status;
  // The menu item's name for a command whose name follows the program's state.
  std::function<bool(FilmClass& canvas, CommandT command, StringPtr outName)> name;
};

class FilmDoc : public ClipDoc {
 public:
  FilmDoc(LCommander* superCommander, const ClipRef& clip);
  // Keeps the window's layout (SaveWindowState) before the window goes.
  ~FilmDoc() override;

  // The window's canvas: the view as a film canvas, or null.
  FilmClass* GetFilmClass();

  bool ObeyCommand(CommandT command, void* ioParam) override;
  void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                         UInt16& outMark, StringPtr outName) override;
  bool HandleKeyPress(const EventRecord& event) override;
  // The function keys (the Mac key codes of F1 to F15); true when used.
  bool HandleFunctionKey(UInt8 keyCode);

  // The window's layout handed to the services' keepWindowState, once, as the film goes;
  // nothing without a canvas showing a clip.
  void SaveWindowState();

  // The onion-skin toggle runs its command; the frame-time preview stops playback; the others go
  // to the clip document.
  void ListenToModeButton(MessageT message, SInt32 mode) override;

  // The file the film's rotosplines were last saved to as mattes (at most 63 characters): what
  // the save dialog suggests the next time.
  std::string& MatteFileName() { return mMatteFileName; }

 private:
  FilmClass* mCanvas = nullptr;  // found on first use
  std::string mMatteFileName;
};

// The paint tools write only the channels of the canvas's paint channel: whether the clip's
// depth allows painting (32 bits, or 8-bit grey).
bool ClipIsPaintable(const Clip& clip);
