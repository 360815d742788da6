// The project's one curve editor window, kept apart from the composition window's headers (the
// two kinds of drawing have geometry types of the same names).
#pragma once

#include <functional>
#include <string>
#include <vector>

class KeyframedParameter;
class LBroadcaster;
class ProjectWindowState;
struct ObjectID;
struct Rect;

// Makes the window on first use, adds the parameters to it (each once) and fits its view, then
// shows it in front. `changed` runs after each edit made in it; the first call's stays, as do
// the composition's frame of a time in seconds and a frame's start in seconds, which its time
// ruler counts in, and how its status caption names a parameter.
void ShowCurveEditor(const std::vector<KeyframedParameter*>& parameters,
                     std::function<void()> changed, std::function<long(double)> frameAt,
                     std::function<double(long)> frameStart,
                     std::function<std::string(const KeyframedParameter&)> captionOf = {});
void CloseCurveEditor();
// The editor's window while it is open; null otherwise.
void* CurveEditorNativeWindow();
// The composition's current time and its span for the editor's time marker, and how a marker
// drag sets the time; kept while the window lasts.
void SetCurveEditorTime(std::function<double()> current, std::function<void(double)> setCurrent,
                        std::function<void(double*, double*)> span);
// The open window's place for a save: its frame in the program's client area, zoomed and shown;
// false while it is closed or hidden.
bool CaptureCurveEditorState(ProjectWindowState& out);
// Puts the window's top-left corner where `bounds` says, kept on the screen.
void PlaceCurveEditor(const Rect& bounds);
// The time range the timeline shows (seconds), for the editor's Sync; false without a timeline.
void SetCurveEditorTimelineSpan(std::function<bool(double*, double*)> visible);
// How a parameter row dragged from the timeline onto the editor is found by its id; kept while
// the window lasts.
void SetCurveEditorParameterFinder(std::function<KeyframedParameter*(const ObjectID&)> find);
// The composition whose time the editor's marker follows (its 17500 broadcasts), its span shown
// on the time axis when it becomes the one followed. Before the window is made, the next
// ShowCurveEditor makes it follow the composition before it shows its parameters.
void FollowCurveEditorComposition(LBroadcaster* composition, double startSeconds,
                                  double endSeconds);
// Draws the window again (the composition's time or keys changed elsewhere); nothing when closed.
void RefreshCurveEditor();
