// The timeline's context menu: what lies under the click decides the items. On a key of a
// parameter row the key's interpolation kinds come first, then the parameter's commands; elsewhere
// on a parameter row the parameter's alone; on a layer row the layer's; anywhere else (an effect
// row, below the rows) the composition's. The keyframe clipboard's Copy and Paste follow the
// parameter's and the composition's items, where they were offered before.
//
// The chosen command goes with its object to the timeline's commander: the keyframe and
// parameter messages are carried out here, each change one undo action handed back to post; the
// layer's messages go to LayerMessageCommander, and the composition's further up the chain.
#pragma once

#include <functional>
#include <memory>

#include "anim/KeyframedParameter.h"
#include "timeline/LayerCommands.h"
#include "timeline/TimelineTable.h"
#include "ui/rows/ContextMenus.h"

// The keyframe and parameter messages of the context menu.
enum : CommandT {
  msg_HoldKeyframe = 27301,
  msg_LinearKeyframe = 27302,
  msg_SplineKeyframe = 27303,
  // 27305 to 27308: extrapolation modes 1 to 4.
  msg_FirstExtrapolation = 27305,
  msg_LastExtrapolation = 27308,
  msg_SelectAllKeyframes = 27310,
  msg_DeleteAllKeyframes = 27311,
  msg_ApplyTrackerData = 27312,
  msg_ViewInCurveEditor = 27313,
  // The Edit menu's Copy and Paste, which the timeline answers with its keyframe clipboard.
  cmd_CopyKeyframes = 113,
  cmd_PasteKeyframes = 114,
};

// The object of the key messages: the key and the parameter that holds it.
struct SKeyframeOfParameter {
  Keyframe* keyframe;
  KeyframedParameter* parameter;
};

// A key's interpolation: "Hold", "Linear", "Spline", each only when the parameter's attributes
// allow that kind; the key's own kind checked; a separator after them when any was added.
class KeyframeContext : public MenuContext {
 public:
  KeyframeContext(Keyframe& keyframe, KeyframedParameter& parameter)
      : mPair{&keyframe, &parameter} {}
  void AddItems(SContextMenu& menu) override;
  // 27301 to 27304, sent with the key and its parameter.
  bool HandleCommand(LCommander& commander, CommandT command) override;

 private:
  SKeyframeOfParameter mPair;  // neither owned
};

// A parameter's: "Select All Keyframes", "Delete All Keyframes" (greyed without keys), "Apply
// Tracker Data..." while the project has a motion tracker and the parameter is a number, an angle
// or a point, then "View In Curve Editor" unless the menu is the curve editor's own. Items nothing
// carries out show greyed.
class KeyframedParameterContext : public MenuContext {
 public:
  // The dialogs say which items are carried out; they outlive the context.
  KeyframedParameterContext(KeyframedParameter& parameter, bool trackersExist,
                            const LayerDialogs& dialogs, bool viewInCurveEditor = true)
      : mParameter(parameter),
        mTrackers(trackersExist),
        mViewInCurveEditor(viewInCurveEditor),
        mDialogs(dialogs) {}
  void AddItems(SContextMenu& menu) override;
  // 27305 to 27308 and 27310 to 27313, sent with the parameter.
  bool HandleCommand(LCommander& commander, CommandT command) override;

 private:
  KeyframedParameter& mParameter;  // not owned
  bool mTrackers;
  bool mViewInCurveEditor;
  const LayerDialogs& mDialogs;
};

// The keyframe clipboard: "Copy Keyframes", and "Paste Keyframes" while the table can paste.
class KeyframeClipboardContext : public MenuContext {
 public:
  explicit KeyframeClipboardContext(const CLayerTimelineTable& table) : mTable(table) {}
  void AddItems(SContextMenu& menu) override;
  bool HandleCommand(LCommander& commander, CommandT command) override;

 private:
  const CLayerTimelineTable& mTable;
};

// Whether a keyframe or parameter message is carried out by CLayerTimelineCommander with those
// dialogs (the curve editor's viewer among them).
bool IsKeyframeMessageCarriedOut(const LayerDialogs& dialogs, CommandT message);

// Carries out the key and parameter messages: an interpolation kind on the key (nothing when it
// has that kind already or no key is at its time any more), the parameter's extrapolation
// (nothing when unchanged), every key of the parameter selected
// (no undo step) or deleted (nothing without keys), tracker data applied (while the program has
// installed the integrators' dialogs; a step even when cancelled), the curve editor shown with the
// parameter.
// Each change is one action handed to `post`. Other commands go up the chain.
class KeyframeMessageCommander : public LCommander {
 public:
  // The dialogs outlive the commander.
  KeyframeMessageCommander(std::function<void(std::unique_ptr<UndoAction>)> post,
                           const LayerDialogs& dialogs, LCommander* superCommander = nullptr)
      : LCommander(superCommander), mPost(std::move(post)), mDialogs(dialogs) {}
  bool ObeyCommand(CommandT command, void* ioParam) override;

 protected:
  std::function<void(std::unique_ptr<UndoAction>)> mPost;
  const LayerDialogs& mDialogs;
};

// The key and parameter messages, and the keyframe clipboard's commands for the table.
class CLayerTimelineCommander : public KeyframeMessageCommander {
 public:
  CLayerTimelineCommander(CLayerTimelineTable& table,
                          std::function<void(std::unique_ptr<UndoAction>)> post,
                          const LayerDialogs& dialogs, LCommander* superCommander = nullptr)
      : KeyframeMessageCommander(std::move(post), dialogs, superCommander), mTable(table) {}
  bool ObeyCommand(CommandT command, void* ioParam) override;

 private:
  CLayerTimelineTable& mTable;
};

// The table's context menu. The click's whereLocal is in the table's own coordinates (its first
// row's top at 0, its columns from 0).
class CLayerTimelineCMAttachment : public MenuContextAttachment {
 public:
  CLayerTimelineCMAttachment(CLayerTimelineTable& table, LCommander* commander,
                             bool trackersExist = false)
      : MenuContextAttachment(commander), mTable(table), mTrackers(trackersExist) {}
  void BuildContexts(const SMouseDownEvent& event) override;

 private:
  CLayerTimelineTable& mTable;
  bool mTrackers;
};
