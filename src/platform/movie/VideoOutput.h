// Video output components ('vout'). This machine has no video output hardware, so the layer has
// one output of its own, the window output: each display mode is a frame size; beginning the
// output makes a 'BGRA' drawing world of that size and hands it to the presenter, which shows it
// to the user (on Windows a plain top-level window, VideoOutputWindow_win32.cpp). What is drawn
// into the world is what the output shows. Without a presenter (host tests) the world is all
// there is.
//
// The display-mode list is an atom container with one 'qdmi' atom per mode (IDs from 1), each
// holding a 'name' child (the mode's name, plain characters) and a 'pixl' child with ID 1 (the
// world's pixel format as a big-endian four-byte code).
#pragma once

#include "platform/movie/Components.h"
#include "platform/toolbox/QuickDraw.h"

using QTVideoOutputComponent = ComponentInstance;

constexpr OSType kWindowVideoOutputSubType = 0x77696E64;  // 'wind'
inline constexpr char kWindowVideoOutputName[] = "Window Output";
constexpr OSType kQTVODisplayModeItem = 0x71646D69;   // 'qdmi'
constexpr OSType kQTVOName = 0x6E616D65;              // 'name'
constexpr OSType kQTVOPixelType = 0x7069786C;         // 'pixl'
constexpr OSType kQTVODecompressors = 0x6465636F;     // 'deco'
constexpr OSType kQTVODecompressorType = 0x64657479;  // 'dety'

enum : OSErr {
  videoOutputInUseErr = -2090,     // a second begin, or a mode change while begun
  videoOutputNotBegunErr = -2091,  // our name: the world exists only between begin and end
};

struct VideoOutputMode {
  SInt32 id;
  SInt16 width, height;
  const char* name;
};
// The window output's modes, in ID order.
const VideoOutputMode* VideoOutputModes(size_t* count);

// The caller disposes of the list (QTDisposeAtomContainer). invalidComponentID for an instance
// that is not a video output.
OSErr QTVideoOutputGetDisplayModeList(QTVideoOutputComponent vo, QTAtomContainer* outputs);
// paramErr for an ID that is not one of the modes; videoOutputInUseErr while begun.
OSErr QTVideoOutputSetDisplayMode(QTVideoOutputComponent vo, SInt32 displayModeID);
OSErr QTVideoOutputGetDisplayMode(QTVideoOutputComponent vo, SInt32* displayModeID);
// Makes the world (cleared to black) and shows it. paramErr without a display mode.
OSErr QTVideoOutputBegin(QTVideoOutputComponent vo);
// Hides and disposes of the world; closing the instance ends a begun output too.
OSErr QTVideoOutputEnd(QTVideoOutputComponent vo);
// The world the output shows; videoOutputNotBegunErr before the begin.
OSErr QTVideoOutputGetGWorld(QTVideoOutputComponent vo, GWorldPtr* gw);

// Shows the worlds of begun outputs. Show comes after the world is made, Hide before it goes.
struct VideoOutputPresenter {
  virtual ~VideoOutputPresenter() = default;
  virtual void Show(GWorldPtr world, const char* modeName) = 0;
  virtual void Hide(GWorldPtr world) = 0;
};
// null: none (the default). The presenter outlives every output begun while it is set.
// Process-wide: the one video output device's window, the Windows layer's.
void SetVideoOutputPresenter(VideoOutputPresenter* presenter);
