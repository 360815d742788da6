// How the plug-ins that need our Toolbox layer (Levels, Corner Pin, Motion Text, Numbers) reach it
// from inside their DLL: each links its own static copy of the layer (the vistrel_toolbox library,
// compiled into the plug-in; see add_single_effect(... TOOLBOX) in ../CMakeLists.txt) and calls it
// directly for handles, offscreen worlds, files, alerts and rectangles. Nothing of the layer is
// shared with the program or another plug-in at run time: the DLL's copy has its own state.
//
// This glue adds the few services a plug-in needs that the layer's copy cannot answer by itself
// from inside a DLL, because they belong to the window the host draws the control in: the mouse
// position in that window's coordinates and whether the button is still down. On Windows they read
// the cursor and the button state and map the cursor into the window behind the event's device
// context (ToolboxGlue_win32.cpp); elsewhere, and in tests, a replaceable source answers.
#pragma once

#include "platform/toolbox/MacTypes.h"

namespace frame {

struct MouseSource {
  virtual ~MouseSource() = default;
  // The mouse in the coordinates of the window that drawing_context (the event's device context)
  // draws in.
  virtual Point Mouse(void* drawing_context) = 0;
  virtual bool ButtonDown() = 0;
};

// nullptr puts the system's source back (on non-Windows builds: a mouse at (0, 0), button up).
void SetMouseSource(MouseSource* source);

// The mouse position in window coordinates of the event's drawing context (the same coordinates
// as the event record's current_frame).
Point GlueGetMouse(void* drawing_context);
// The left button is still held.
bool GlueStillDown();

}  // namespace frame
