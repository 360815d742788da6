// Composite > Preview Web (7031) and Preview DV (7032): the composition rendered into a temporary
// movie ("PreviewComposition" in the scratch disk's cache folder) with the web or DV settings,
// then played, looping, in the modal "Movie Preview Dialog" until OK. The composition's time base
// and current time are the preview's only while it runs; the movie is deleted when the dialog has
// closed, and also when it could not be written or shown. A failure says what failed: the save
// driver's own message, or one of ours when the driver had nothing to say.
//
// The DV preview plays on the video mirror's output. No output device is registered with the
// movie layer, so Preview DV is enabled only while the output record names one (never from the
// program's own choices) and a 'vout' output fails to start with a message.
#pragma once

#include <functional>

#include "media/Exporters.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LPane.h"
#include "platform/classlib/LPeriodical.h"
#include "platform/movie/MovieController.h"
#include "platform/movie/Movies.h"
#include "platform/toolbox/Files.h"

class CorvaxCompGraph;
class LDialogBox;

enum : CommandT { cmd_PreviewWeb = 7031, cmd_PreviewDV = 7032 };
// Composite > Preview Selected: the player palette plays the in/out range of what it shows, or
// stops a play that runs.
enum : CommandT { cmd_PreviewSelected = 7030 };
enum : SInt32 { kPreviewWeb = 0, kPreviewDV = 1 };
constexpr ResID kMoviePreviewDialog = 21004;
constexpr PaneIDT kPreviewOKButton = 900;
constexpr char kPreviewMovieName[] = "PreviewComposition";

// The video mirror's output kinds (word 0 of the output record).
constexpr UInt32 kVideoOutputComponent = 'vout';
constexpr UInt32 kVideoHardwareCodec = 'imdc';

// What a preview writes: the compression, the frame size and the composition's time base.
struct PreviewSettings {
  ExportCompression compression;
  Rect size{0, 0, 0, 0};
  SInt64 frameDuration = 1000;
  SInt64 timeScale = 30000;
};
// The settings of a kind (web: the render preferences' web compression, size and rate; DV: the
// DV compression at the composition's size, its codec chosen by the output record). False for
// another kind.
bool GetPreviewSettings(SInt32 kind, const CorvaxCompGraph& composition, PreviewSettings* out);

// Where the dialog puts things for a movie box: the window is the box plus 100 by 150, the
// controller pane at 50, 50 of the box's size, OK centred under it with its top at the box's
// height + 100.
struct PreviewLayout {
  Rect box{0, 0, 0, 0};  // web: the movie's box; DV: 200 x 200 (the movie plays on the output)
  SInt16 windowWidth = 0, windowHeight = 0;
  SInt16 controllerLeft = 50, controllerTop = 50;
  SInt16 okLeft = 0, okTop = 0;
};
PreviewLayout GetPreviewLayout(SInt32 kind, const Rect& movieBox, SInt16 okWidth);

// Preview DV is offered while the video mirror's output record names an output.
bool CanPreviewDV();

// The command: 0 when the movie was written and shown; the error otherwise (already reported, or
// -128 for a stop). Kinds other than 0 and 1 do nothing and answer paramErr. The dialog opens
// under `superCommander` (none when null).
SInt16 PreviewComposition(CorvaxCompGraph& composition, SInt32 kind,
                          LCommander* superCommander = nullptr);
// Plays the movie file in the dialog (web) or on the output (DV); 0 when shown or nothing to show.
SInt16 ShowPreviewMovie(SInt32 kind, const FSSpec& file, LCommander* superCommander = nullptr);
// The temporary movie's place; the cache folder is made when missing.
OSErr GetPreviewMovieSpec(FSSpec* out);

// The dialog's movie: a pane of the movie's box that plays it with a looping controller, drawn
// from an offscreen world of the box's size, moved on on every pass of the dialog's loop.
class myMovieController : public LPane, public LPeriodical {
 public:
  // The movie is the caller's and outlives the pane.
  myMovieController(const SPaneInfo& info, Movie movie);
  ~myMovieController() override;

  void DrawSelf() override;
  void SpendTime(const EventRecord& event) override { GiveTime(event); }
  void GiveTime(const EventRecord& event);
  MovieController GetController() const { return mController; }
  // The picture shown, 'BGRA' rows of the box's size (none before the first frame).
  GWorldPtr GetWorld() const { return mWorld; }

 private:
  Movie mMovie;
  MovieController mController = nullptr;
  GWorldPtr mWorld = nullptr;
  TimeValue mShownTime = -1;
};

// Tests: called once the dialog is laid out, before its loop asks for the user's messages.
using PreviewDialogHook = std::function<void(LDialogBox& dialog, myMovieController& movie)>;
void SetPreviewDialogHookForTesting(PreviewDialogHook hook);
