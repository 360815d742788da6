// The modal dialogs that make a clip or change its settings. Each runner makes the dialog from
// its view resource, fills the panels, runs the dialog handler's loop until OK (900) or Cancel
// (901) and answers whether it ended with OK. Settings change only on OK, as one undoable step;
// Cancel leaves the clip as it was.
#pragma once

#include "clip/Clip.h"
#include "platform/toolbox/MacTypes.h"

class LCommander;

constexpr ResID kNewClipDialogID = 24062;
constexpr ResID kClipSettingsDialogID = 24053;
constexpr ResID kNewClipPictureID = 23210;
constexpr ResID kProxySettingsDialogID = 24051;
constexpr ResID kLoadClipDialogID = 24055;
// How far the Load Clip sections fold.
constexpr SInt16 kClipSectionFold = 180;
constexpr SInt16 kProxySectionFold = 120;

// New Clip: on OK the panel makes the clip into `out`. Every failure from making the dialog to
// making the clip closes it and answers false, without a message.
bool RunNewClipDialog(ClipRef& out, LCommander* superCommander);

// Clip Settings: rate, aspect, field order and alpha of the clip. OK posts one "Clip Settings"
// step (even with nothing changed). A pane missing from the dialog throws -1, an empty reference
// at OK 'nilP'; both after the dialog is closed.
bool RunEditClipSettingsDialog(const ClipRef& ref, LCommander* superCommander);

// Proxy Settings: the proxy's mode, active flag, crop and scale. OK posts one step, as above.
bool RunClipProxySettingsDialog(const ClipRef& ref, LCommander* superCommander);

// Set while the program opens a media file and adds its clip to the project (File > Open): Load
// Clip then applies its settings to the clip at once, with no undo step of its own, so that one
// undo takes the opened clip away. Restored by the holder's end.
bool IsOpeningMedia();
class StOpeningMedia {
 public:
  StOpeningMedia();
  ~StOpeningMedia();
  StOpeningMedia(const StOpeningMedia&) = delete;
  StOpeningMedia& operator=(const StOpeningMedia&) = delete;

 private:
  bool mWas;
};

// Load Clip's clip and proxy sections as the run left them: the application lends them, and the
// dialog finds them up its super commander's chain.
struct LoadClipSections {
  bool folded[2] = {true, true};  // clip section, proxy section
};
// Load Clip: the frames to load (written into the clip at OK), the clip and proxy settings. The
// clip and proxy sections fold and stay as they were left (LoadClipSections: both folded at
// first, also after Cancel). OK posts a step only when the settings changed; otherwise the clip
// broadcasts that its settings were applied. The caller loads the frames when it answers true.
bool RunClipSettingsDialog(const ClipRef& ref, LCommander* superCommander);

// The frame size the proxy settings give, as top, left, bottom, right: the crop, the full frame
// scaled (each coordinate truncated), or the full frame (file proxy, no proxy, proxy off).
Rect ProxyFrameRect(const Rect& fullFrame, bool proxyOn, UInt32 mode, const Rect& crop,
                    float scale);
