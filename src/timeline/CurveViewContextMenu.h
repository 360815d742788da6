// The curve editor's context menu: on a key its interpolation kinds, then its parameter's "Select
// All Keyframes" and "Delete All Keyframes"; on a curve's line the parameter's alone; elsewhere
// no menu (the click goes on to the view). The curve editor is where the menu is, so "View In
// Curve Editor" is not offered. The click's whereLocal is in the view's port coordinates (origin
// top-left, v down); the chosen command goes to the commander given (a KeyframeMessageCommander
// carries them out).
#pragma once

#include "anim/curveeditor/CurveView.h"
#include "ui/rows/ContextMenus.h"

struct LayerDialogs;

class CurveViewCMAttachment : public MenuContextAttachment {
 public:
  // The dialogs say which items are carried out; they outlive the attachment.
  CurveViewCMAttachment(CurveView& view, LCommander* commander, const LayerDialogs& dialogs,
                        bool trackersExist = false)
      : MenuContextAttachment(commander),
        mView(view),
        mTrackers(trackersExist),
        mDialogs(dialogs) {}
  void BuildContexts(const SMouseDownEvent& event) override;

 private:
  CurveView& mView;
  bool mTrackers;
  const LayerDialogs& mDialogs;
};
