// The project's compositions as the running program reaches them: Composite > New Composite
// (7000) makes one from the remembered settings through the Composite Settings dialog and opens
// its window, Composite Settings... (7010) changes the current one's as one undo step, Layer >
// Replace Layer... (1273) gives the selected layers another clip; and the services through which
// the composition's undo steps and the clips dropped on its window find their objects in the open
// project.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/LCommander.h"

struct CompViewDocServices;
struct LayerDialogs;

struct CompositionContext;
class CorvaxCompGraph;
class ClipRef;
class CompLayer;
class ClipFrameSource;
struct TimelineClipDrops;
class Project;

enum : CommandT {
  cmd_NewComposite = 7000,
  cmd_MakeComposite = 7001,
  cmd_CompositeSettings = 7010,
  cmd_ReplaceLayer = 1273,
  cmd_ShowTimelineWindow = 1261,
  cmd_ShowCompositeWindow = 1262,
  cmd_ShowCurveEditor = 1263,
  cmd_ToggleTimeline = 1265,
};

// The finders of compositions, parameters and layer clips over the current project (a project
// read from a file finds its layers' clips through them too). The context's palette lists the layer
// whose clip window opens; its super clone nudge takes a composition window's arrows.
void InstallCompositionServices(const CompositionContext& context);
// What the project document finds of its compositions' windows up its chain: a composition's
// window opens under it with its hints, a save keeps the open windows' states, and the windows'
// own hooks (LendCompositionWindowHooks).
struct ProjectDocHooks;
void LendCompositionProjectHooks(ProjectDocHooks& hooks);
// What the composition windows find up their commander chain: the keys' answers, the kept view
// states, the dragged clips' finder and the effects' on-screen controls. Shared, so that who holds
// it (the application's services) need not see the compositing engine's headers.
std::shared_ptr<CompViewDocServices> CompositionViewServices(const CompositionContext& context);
// The clips dropped on the timelines' rows: layers over the frame sources the open project
// presents for them. Shared, as CompositionViewServices is.
std::shared_ptr<TimelineClipDrops> TimelineClipFinder();
// The layer and key commands' dialogs the composition windows and timelines find up their chain.
std::shared_ptr<LayerDialogs> CompositionLayerDialogs(const CompositionContext& context);
// The composition the composition commands act on: that of the window in front when it is a
// composition window, else of the composition view activated last, else the project's first;
// null without one.
CorvaxCompGraph* CurrentComposition();
// The composition a command is for: the project's composition its parameter points to (a context
// menu sends its own), else the current one.
CorvaxCompGraph* CommandComposition(void* ioParam);
// New Composite is open while a project is: each one adds a composition.
bool CanMakeNewComposition();
// Makes a composition from the remembered settings (the defaults before the first), shows it in
// the Composite Settings dialog and on OK adds it to the project as one undo step, remembers its
// settings and opens its window and its timeline under the project document, the window in
// front; false, doing nothing, when CanMakeNewComposition is false or the dialog is cancelled. A
// remembered name that another composition of the project has already gives way to the first
// free "Composite <n>".
bool MakeNewComposition(const CompositionContext& context);
// Make Composite: a composition of the clip's size (its proxy's while a proxy maps it), rate,
// pixel aspect and frame count, added and opened as New Composite's is, with one layer showing
// the clip; the layer is an undo step of its own. Open for a clip of the project while a project
// is open that holds no composition yet; false, doing nothing, otherwise.
bool CanMakeCompositionFromClip(const ClipRef& clip);
bool MakeCompositionFromClip(const ClipRef& clip);
// New Layer (the timeline's button): asks for the name ("New Layer", "Layer Name:", "Layer <n>"
// offered, n counting up through the run each time it asks, OK or not) and makes the layer, as
// MakeNewLayer. False on Cancel.
bool RunNewLayerCommand(CorvaxCompGraph& composition);
// A clip of that name without footage, the composition's size, frames, rate and pixel aspect,
// transparent BGRA, added to the project, and a layer of it on top of the composition: two undo
// steps, the clip's then the layer's. False, doing nothing, without the composition's project;
// LException -1 for a composition whose frames end before they start.
bool MakeNewLayer(CorvaxCompGraph& composition, const std::string& name);
// "Composite <n>" for the lowest n from 1 that no composition of the project is named, when the
// name is empty or taken; otherwise the name.
std::string FreeCompositionName(const Project& project, const std::string& name);
// Composite Settings... is open while the project has a composition. The dialog on the current
// composition (or the one given); OK posts one "Composition Settings Change" step. False when
// cancelled or there is no composition.
bool CanEditCompositeSettings();
bool EditCompositeSettings(const CompositionContext& context,
                           CorvaxCompGraph* composition = nullptr);
// Replace Layer... is open while the window in front has a selected layer. The clip chosen in
// the dialog goes into every selected layer as one undo step; false when cancelled or the
// layers had that clip already.
bool CanReplaceSelectedLayers();
bool ReplaceSelectedLayers(const CompositionContext& context);
// The dialog's clip as the frame source layers read; null when cancelled or the project presents
// no such source. The timeline's layer context menu asks through this too.
ClipFrameSource* ChooseLayerClip(CorvaxCompGraph& composition, const CompositionContext& context);
// Windows > Composite: the current composition's window, opened or brought forward; false without
// a composition.
bool ShowCompositionWindow();

// The effect last applied in the run, which Repeat Effect applies again: its match name, empty
// before the first. The application keeps it.
struct LastAppliedEffect {
  std::string matchName;
};
// An Effects menu item (its command from kFirstEffectCommand on): the effect put on top of every
// selected layer of the composition whose window is in front, one undo step a layer, and kept as
// the last applied. Can... says whether such a window with a selected layer is in front;
// Apply... is false, doing nothing, otherwise or for a command that names no effect.
bool CanApplyEffectCommand(CommandT command);
bool ApplyEffectCommand(CommandT command, LastAppliedEffect& last);
// Effects > Repeat Effect: the effect last applied (found again by its match name) applied as its
// own item would be. The item reads "Repeat " and that effect's name, and is disabled while no
// effect was applied in this run or none could take it now.
bool CanRepeatEffect(const LastAppliedEffect& last);
bool RepeatEffect(LastAppliedEffect& last);
// The item's text with its access key; "&Repeat Effect" before any effect was applied.
std::string RepeatEffectItemText(const LastAppliedEffect& last);

// Layer > Transfer Mode (8400 to 8424) on the selected layers of the composition window or the
// timeline in front: the status (false for another command), and the mode given to the current
// layer, the highest selected, as one undo step (false, doing nothing, for another command or
// without such a layer).
bool IsTransferModeMenuCommand(CommandT command);
bool FindTransferModeMenuStatus(CommandT command, bool& enabled, bool& checked);
bool ApplyTransferModeCommand(CommandT command);
// The Layer menu's layer items on the current layer of the composition window or timeline in
// front: Activate Paint Layer (8342), Add Track Matte (8350), the switches Lock, Frame Blend,
// Motion Blur and High Quality (8360 to 8363, checked while on) and the value dialogs Anchor
// Point..., Position..., Scale..., Rotation... and Opacity... (8365 to 8369), each as its context
// menu's item does; Stabilize... and Match Move... (8340, 8341: enabled while the current layer
// shows a clip and the project has a motion tracker); Duplicate (8430); and Resolution (8381 Full
// to 8384 Eighth, checked at the composition's), one undo step when it changes. The status is false
// for another command.
bool IsLayerMenuCommand(CommandT command);
// The layer commands' dialogs are those lent up the chain of `chain` (the application).
bool FindLayerMenuStatus(const LCommander* chain, CommandT command, bool& enabled, bool& checked);
bool ApplyLayerMenuCommand(const LCommander* chain, CommandT command);
// The message string Duplicate's item shows for the selection in front: 912 "Duplicate
// Effect(s)" when a selected layer has a selected effect, else 904 "Duplicate Layer(s)".
SInt32 DuplicateItemString();

// The keys the project's windows leave go to the project's composition window in front: Home and
// End show its first and last frame, Page Up and Down, Z and X step its time a frame (Control
// reverses the Page keys; the ends wrap), Space plays it; '+', '-' and '=' set the shown clip's in
// or out point through the player, with or without a composition window.
// The project document's handler of them (ProjectDocHooks::keys); true when used.
bool TakeProjectKey(const Project* project, const EventRecord& event);
