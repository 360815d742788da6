// Small window services of the application: where a new clip window goes, and giving the keyboard
// back to the document the user works in. The window layer lends what they read of the screen.
#pragma once

#include "platform/toolbox/MacTypes.h"

class LCommander;
class LPane;
class LWindow;

// The usable desktop (the MDI client area) and a window mover; the Windows layer lends both up the
// application's commander chain, where each window finds them. A window without them (none lent
// above it) stays where it is and has no place on the screen.
struct WindowPlacementHooks {
  void (*desktopSize)(SInt32& outWidth, SInt32& outHeight) = nullptr;
  void (*moveWindowTo)(LWindow& window, Point topLeft) = nullptr;
  // The window's outer top-left corner on the screen; false when it has no native window.
  bool (*windowTopLeft)(const LWindow& window, Point& outTopLeft) = nullptr;
};

// Moves a window's top-left corner to `topLeft` (screen coordinates for a top-level window);
// without a window layer, nothing.
void MoveWindowTopLeft(LWindow& window, Point topLeft);
// Where the window's top-left corner is; false without a window layer.
bool GetWindowTopLeft(const LWindow& window, Point& outTopLeft);
// Moves a new icon window to the tile of the index-th icon window on the desktop; without a
// desktop it stays where it is.
void PlaceIconWindow(LWindow& window, SInt32 index);

// Moves a newly made clip window to its cascade place for the cascade counter as it stands.
// Without a desktop it stays where it is.
void PlaceNewWindowCascaded(LWindow& window);

// The front clip or composition view and its document; both null when none is open. The views'
// subsystem installs the query.
struct FrontDocumentView {
  LPane* view = nullptr;
  LCommander* document = nullptr;
};
void SetFrontDocumentViewQuery(FrontDocumentView (*query)());
FrontDocumentView GetFrontDocumentView();

// The installed query: the frontmost clip or composition view (the one activated last) and the
// clip document its window belongs to.
FrontDocumentView FrontmostClipDocumentView();

// The front view, unless another regular window (the bin's) is in front of its window; palettes
// float above and do not count. Without a window layer to ask, the front view.
FrontDocumentView FrontDocumentViewInFront();

// With no clip or composition view, or another regular window (the bin) in front of its window:
// the front regular window's commander becomes the target, or none. Otherwise the view's document
// becomes the target and the menus are brought up to date, unless it is the target already.
void SwitchTargetToFrontDocument();
