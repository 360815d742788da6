/*
 * Renders a composition into a movie file of fixed name in the scratch disk's cache folder, plays
 * it in a modal dialog and deletes it. PreviewComposition drives this: it takes the web or DV
 * settings, switches the composition to their time base behind a guard, runs a save job, then
 * hands the file to ShowPreviewMovie, whose myMovieController pane draws through an offscreen
 * world. Much of the cleanup rests on guards and their declaration order: the pane goes before the
 * movie, the movie and its file before the dialog, and all of them before the file is deleted.
 */
#include "app/composition/CompositionPreview.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "app/composition/RenderComposite.h"
#include "app/shell/PrefsSettings.h"
#include "app/shell/SmallDialogs.h"
#include "app/shell/WindowServices.h"
#include "base/Alerts.h"
#include "base/PStrings.h"
#include "base/ToolboxErrors.h"
#include "clip/cache/CacheFile.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "comp/RenderStop.h"
#include "graphics/GraphicPort.h"
#include "media/SaveJob.h"
#include "pixel/warp/TransformBlitPort.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/movie/ImageCompression.h"
#include "platform/movie/VideoOutput.h"
#include "platform/toolbox/QuickDraw.h"
#include "viewers/clip/VideoMirror.h"

namespace {

// Called after the panes are laid out and before the dialog's first event; while empty, the dialog
// runs untouched.
PreviewDialogHook gDialogHook;

const char* PreviewTitle(SInt32 kind) { return kind == kPreviewDV ? "DV Preview" : "Web Preview"; }

// A failure the save driver or the movie layer left unsaid, in words: what the preview was
// doing, then the error's own text.
void ReportPreviewFailure(SInt32 kind, const char* what, SInt16 code) {
  // For an empty web size the text reads "Web Preview: the preview size or frame rate is empty
  // (<error text>, error -50)."
  Str255 errorText;
  GetToolboxErrorText(code, errorText);
  const std::string text = std::string(PreviewTitle(kind)) + ": " + what + " (" +
                           PStrToStdString(errorText) + ", error " + std::to_string(code) + ").";
  Str255 message;
  StdStringToPStr(text, message);
  ShowMessageBox(message, false, true);
}

// The composition's time base and current time, put back on every way out.
class StPreviewTimeBase {
 public:
  // Reads everything it will put back, so it has to be constructed before the preview's
  // SetTimeBase.
  explicit StPreviewTimeBase(CorvaxCompGraph& composition)
      : mComposition(composition),
        mRate(composition.GetFrameRate()),
        mTime(composition.GetNodeGraph().GetCurrentTime()),
        mShutterOffset(composition.GetShutterOffset()),
        mShutterDuration(composition.GetShutterDuration()) {
    composition.GetTimeBase(&mFrameDuration, &mTimeScale);
  }
  ~StPreviewTimeBase() {
    // An exception leaving a destructor would end the program, so a failed restore of the base is
    // swallowed and the shutter and time are still put back.
    try {
      mComposition.SetTimeBase(mFrameDuration, mTimeScale);
      // A rate given as such keeps its digits; its base is the one it made.
      if (mComposition.GetFrameRate() != mRate) mComposition.SetFrameRate(mRate);
    } catch (...) {
    }
    // Not rescaled there and back: the shutter as it was.
    mComposition.SetShutter(mShutterOffset, mShutterDuration);
    // Comes last, when the time base that the saved time was read under is back.
    mComposition.GetNodeGraph().SetCurrentTime(mTime);
  }
  StPreviewTimeBase(const StPreviewTimeBase&) = delete;
  StPreviewTimeBase& operator=(const StPreviewTimeBase&) = delete;

 private:
  CorvaxCompGraph& mComposition;
  double mRate;
  Time mTime;
  SInt64 mShutterOffset, mShutterDuration;
  SInt64 mFrameDuration = 1000, mTimeScale = 30000;
};

// The program's other windows are disabled while the preview is up.
class StPreviewModal {
 public:
  StPreviewModal() { GetMessageBoxService().BeginModal(); }
  ~StPreviewModal() { GetMessageBoxService().EndModal(); }
  StPreviewModal(const StPreviewModal&) = delete;
  StPreviewModal& operator=(const StPreviewModal&) = delete;
};

// The movie and its file, closed on every way out; the close's error is reported once.
struct OpenPreviewMovie {
  SInt16 fileRef = 0;
  bool fileOpen = false;
  Movie movie = nullptr;
  ~OpenPreviewMovie() { Close(); }
  // The movie goes before the file it reads from. Both fields are cleared, so the destructor's
  // call after an explicit Close does nothing and gives noErr.
  OSErr Close() {
    if (movie != nullptr) DisposeMovie(movie);
    movie = nullptr;
    OSErr err = noErr;
    if (fileOpen) err = CloseMovieFile(fileRef);
    fileOpen = false;
    return err;
  }
};

// What a pixel format the output wants is written as: the movie layer's uncompressed codec holds
// 32-bit 'BGRA' pixels.
CodecType CodecForOutputFormat(OSType format) {
  return format == k32BGRAPixelFormat ? kRawCodecType : CodecType(format);
}

}  // namespace

// False for a kind other than web or DV, with `out` left as it was; a null `out` just asks whether
// the kind has settings.
bool GetPreviewSettings(SInt32 kind, const CorvaxCompGraph& composition, PreviewSettings* out) {
  PreviewSettings s;
  if (kind == kPreviewWeb) {
    const RenderSettings& render = LiveRenderSettings();
    // The web preview: the render settings' web compression at the web size and rate.
    s.compression = ExportCompressionOf(render.webCompression);
    // A scale or value of zero or less falls back to 1 or 15, which also keeps the division off
    // zero. With both unset the rate is 15 x 65536 = 983040 in 16.16 fixed point, and the time
    // scale below comes to 15000.
    const SInt64 scale = render.webRateScale > 0 ? render.webRateScale : 1;
    const SInt64 value = render.webRateValue > 0 ? render.webRateValue : 15;
    s.compression.framesPerSecond = Fixed(value * 65536 / scale);
    s.size = render.webMovieBounds;
  } else if (kind == kPreviewDV) {
    const std::array<UInt32, 5>& output = LiveGeneralSettings().videoOutput;
    s.compression.codecType = kAnimationCodecType;
    s.compression.depth = 32;
    s.compression.spatialQuality = codecLosslessQuality;
    s.compression.temporalQuality = 0;
    s.compression.framesPerSecond = 0x001DF851;  // 29.97
    s.compression.keyFrameInterval = 0;
    // The first stored word tells the kind of choice: for a video output component the pixels are
    // written uncompressed, for anything else the second word is itself the codec to write with.
    if (output[0] == kVideoOutputComponent) {
      // The output's own pixel format, 'BGRA' preferred; no output answers, so the preferred one.
      s.compression.codecType = CodecForOutputFormat(k32BGRAPixelFormat);
    } else {
      s.compression.codecType = CodecType(output[1]);
    }
    const CompRect r = composition.GetNodeGraph().GetScaledCompRect();
    // Rect holds 16-bit sides, so a composition 40000 pixels wide is previewed at 32767 instead of
    // wrapping to a negative width.
    auto clamp = [](SInt32 v) { return SInt16(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); };
    s.size = Rect{0, 0, clamp(r.bottom - r.top), clamp(r.right - r.left)};
  } else {
    return false;
  }
  // Frames of 1000 units at the rate: fps x 1000, truncated (29.97 as 1964113 gives 29969).
  s.frameDuration = 1000;
  s.timeScale = SInt64(s.compression.framesPerSecond) * 1000 / 65536;
  if (out != nullptr) *out = s;
  return true;
}

// Plain arithmetic, touching no dialog: 50 pixels on the left, right and top of the picture and
// 150 in all vertically, with OK centred 50 below it. A 320 x 240 web movie with a 60 wide button
// gives a 420 x 390 window and OK at 180, 340. DV uses a 200 x 200 box whatever the movie's size.
PreviewLayout GetPreviewLayout(SInt32 kind, const Rect& movieBox, SInt16 okWidth) {
  PreviewLayout l;
  l.box = kind == kPreviewDV ? Rect{0, 0, 200, 200} : movieBox;
  const SInt32 w = SInt32(l.box.right) - l.box.left, h = SInt32(l.box.bottom) - l.box.top;
  l.windowWidth = SInt16(w + 100);
  l.windowHeight = SInt16(h + 150);
  l.controllerLeft = 50;
  l.controllerTop = 50;
  l.okLeft = SInt16((w + 100 - okWidth) / 2);
  l.okTop = SInt16(h + 100);
  return l;
}

// A first word of zero means that no output is chosen.
bool CanPreviewDV() { return LiveGeneralSettings().videoOutput[0] != 0; }

OSErr GetPreviewMovieSpec(FSSpec* out) {
  std::string folder = GetScratchDiskRoot();
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
    folder += char(std::filesystem::path::preferred_separator);
  folder += "VistrelCache";
  // A failure to make the folder is not looked at here; the result comes from making the spec.
  // preferred_separator is a wide character on Windows, hence the casts to char.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string path =
      folder + char(std::filesystem::path::preferred_separator) + kPreviewMovieName;
  return FSMakeFSSpecFromPath(path.c_str(), out);
}

SInt16 PreviewComposition(CorvaxCompGraph& composition, SInt32 kind, LCommander* superCommander) {
  FSSpec spec{};
  const OSErr specErr = GetPreviewMovieSpec(&spec);
  // fnfErr is the usual answer here, since the movie does not exist until the job writes it.
  if (specErr != noErr && specErr != fnfErr) return specErr;
  // Clears what an earlier preview may have left under the same name.
  FSpDelete(&spec);
  PreviewSettings settings;
  if (!GetPreviewSettings(kind, composition, &settings)) return paramErr;
  // A very low rate truncates to nothing: 1 frame in 2000 seconds is 32 in fixed point, and 32 x
  // 1000 / 65536 gives a time scale of 0.
  if (settings.timeScale < 1 || settings.size.right <= settings.size.left ||
      settings.size.bottom <= settings.size.top) {
    ReportPreviewFailure(kind, "the preview size or frame rate is empty", paramErr);
    return paramErr;
  }

  SInt16 result = 0;
  {
    // Holds until the block ends, so the composition stays at the preview's time base while the
    // dialog is up too.
    StPreviewTimeBase keep(composition);
    composition.SetTimeBase(settings.frameDuration, settings.timeScale);
    // The composition's span in seconds (its layers' frames last its own frames) at the
    // preview's rate.
    const ClipFrameRange frames{false, 1, CompositionLastFrame(composition)};
    // The frame range is asked for after SetTimeBase; taken earlier, its last frame would be
    // counted at the composition's own rate.
    SavePreview job(spec, composition.GetNodeGraph(), settings.size, frames,
                    SInt32(settings.frameDuration), SInt32(settings.timeScale));
    job.compression = settings.compression;
    job.questions = ProgramSaveQuestions();
    job.renderStop = RenderStopOf();
    // Cleared first, so that the flag read after the job tells of this job's alerts and one
    // failure is not reported twice.
    SetAlertShownFlag(false);
    result = RunSaveJob(job, kind == kPreviewDV ? "DV Composite Preview" : "Web Composite Preview");
    // The driver leaves failures before its first frame unsaid.
    if (result != noErr && result != userCanceledErr && !GetAlertShownFlag())
      ReportPreviewFailure(kind, "the preview movie could not be written", result);
    if (result == noErr) {
      try {
        result = ShowPreviewMovie(kind, spec, superCommander);
      } catch (...) {
        // Unwinding has already closed the movie and its file by the time this runs, so the file
        // can go before the exception travels on.
        FSpDelete(&spec);
        throw;
      }
    }
  }
  FSpDelete(&spec);
  return result;
}

// Errors from the output or from opening the movie are shown here and then returned, so the caller
// need not report them again.
SInt16 ShowPreviewMovie(SInt32 kind, const FSSpec& file, LCommander* superCommander) {
  if (kind == kPreviewDV) {
    const std::array<UInt32, 5>& output = LiveGeneralSettings().videoOutput;
    // A hardware codec shows what it was written with; nothing is played here.
    if (output[0] != kVideoOutputComponent) return noErr;
    // The mirror holds the output; it follows the stored choice.
    const VideoMirrorOutput chosen = VideoMirrorOutput::FromWords(output);
    if (!chosen.SameChoice(VideoMirrorState())) SetVideoMirrorOutput(chosen);
    GWorldPtr world = nullptr;
    OSErr err = VideoMirrorStart();
    if (err == noErr) err = QTVideoOutputGetGWorld(VideoMirrorState().instance, &world);
    if (err != noErr) {
      VideoMirrorStop();
      ReportPreviewFailure(kind, "the video output could not be started", err);
      return err;
    }
  }

  // Destruction runs in reverse: the dialog goes first, then the kept target, and the other
  // windows come back last.
  StPreviewModal modal;
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kMoviePreviewDialog, superCommander);
  LDialogBox& dialog = *handler.GetDialog();
  Str255 title;
  StdStringToPStr(PreviewTitle(kind), title);
  dialog.SetDescriptor(title);

  OpenPreviewMovie open;
  OSErr err = OpenMovieFile(&file, &open.fileRef, fsRdPerm);
  if (err != noErr) {
    ReportPreviewFailure(kind, "the preview movie could not be opened", err);
    return err;
  }
  open.fileOpen = true;
  err = NewMovieFromFile(&open.movie, open.fileRef, nullptr, nullptr, newMovieActive, nullptr);
  // A call that succeeds without giving a movie counts as a failure too and is returned as
  // invalidMovie.
  if (err != noErr || open.movie == nullptr) {
    open.movie = nullptr;
    const OSErr closeErr = open.Close();
    ReportPreviewFailure(kind, "the preview movie could not be read",
                         err != noErr ? err : closeErr);
    return err != noErr ? err : OSErr(invalidMovie);
  }

  Rect movieBox;
  GetMovieBox(open.movie, &movieBox);
  auto* ok = dynamic_cast<LControl*>(dialog.FindPaneByID(kPreviewOKButton));
  if (ok == nullptr)
    ThrowLException(kGenericError, "movie preview dialog: no OK button (pane 900)");
  const PreviewLayout layout = GetPreviewLayout(kind, movieBox, ok->GetWidth());
  dialog.ResizeWindowTo(layout.windowWidth, layout.windowHeight);
  SPaneInfo info;
  info.paneID = 0;
  info.width = SInt16(layout.box.right - layout.box.left);
  info.height = SInt16(layout.box.bottom - layout.box.top);
  info.left = layout.controllerLeft;
  info.top = layout.controllerTop;
  info.superView = &dialog;
  auto* movie = new myMovieController(info, open.movie);
  // Deletes the pane if anything below throws. Declared after `open`, so the pane lets go of the
  // movie before the movie is disposed of.
  struct DeletePane {
    myMovieController* pane;
    ~DeletePane() { delete pane; }
  } deletePane{movie};
  const Point at = ok->GetFrameLocation();
  // MoveBy takes a distance, so the button's present position is subtracted from the wanted one.
  ok->MoveBy(layout.okLeft - at.h, layout.okTop - at.v);
  dialog.Refresh();

  if (gDialogHook) gDialogHook(dialog, *movie);
  // A zeroed record is a null event, which gives the movie controller its idle time on each pass
  // of the loop.
  EventRecord idle{};
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_OK || message == msg_Cancel) break;
    movie->GiveTime(idle);
  }
  // Disarmed before the delete, or the guard would delete the pane a second time.
  deletePane.pane = nullptr;
  delete movie;
  // A failed close is reported but does not change the result: the preview was shown.
  ReportOSErr(open.Close());
  return noErr;
}

void SetPreviewDialogHookForTesting(PreviewDialogHook hook) { gDialogHook = std::move(hook); }

// --- The dialog's movie ---------------------------------------------------------------------

myMovieController::myMovieController(const SPaneInfo& info, Movie movie)
    : LPane(info), mMovie(movie) {
  // The box is moved to the origin to match the offscreen world: left 20, right 340 becomes 0 to
  // 320.
  Rect box;
  GetMovieBox(mMovie, &box);
  MacOffsetRect(&box, SInt16(-box.left), SInt16(-box.top));
  SetMovieBox(mMovie, &box);
  // An empty box or a failed allocation leaves no world; GiveTime and DrawSelf then return at once
  // and the pane stays blank.
  if (box.right > box.left && box.bottom > box.top &&
      QTNewGWorld(&mWorld, k32BGRAPixelFormat, &box, nullptr, nullptr, 0) != noErr)
    mWorld = nullptr;
  SetMovieGWorld(mMovie, reinterpret_cast<CGrafPtr>(mWorld), nullptr);
  mController = NewMovieController(mMovie, &box, mcTopLeftMovie);
  // The action's argument is a pointer-sized value, so the flag travels in the pointer itself, not
  // behind it.
  MCDoAction(mController, mcActionSetLooping, reinterpret_cast<void*>(intptr_t(true)));
  // Started last, once the world and the controller have been set up.
  StartRepeating();
}

myMovieController::~myMovieController() {
  StopRepeating();
  DisposeMovieController(mController);
  if (mWorld != nullptr) {
    // The movie outlives the pane, so it is detached from the world before the world is freed.
    SetMovieGWorld(mMovie, nullptr, nullptr);
    DisposeGWorld(mWorld);
  }
}

void myMovieController::GiveTime(const EventRecord& event) {
  if (mController == nullptr || mWorld == nullptr) return;
  MCIsPlayerEvent(mController, &event);
  const TimeValue now = GetMovieTime(mMovie, nullptr);
  // Redraws when the movie's time has moved, so idle passes between frames cost no drawing.
  if (now != mShownTime) {
    mShownTime = now;
    Refresh();
  }
}

void myMovieController::DrawSelf() {
  if (mWorld == nullptr) return;
  // The controller draws the present frame into the world; the copy below scales it to the pane,
  // so a 720 x 480 DV movie is squeezed into 200 x 200.
  MCDraw(mController, nullptr);
  const Rect frame = GetFrameRect();
  Rect bounds;
  GetPortBounds(reinterpret_cast<CGrafPtr>(mWorld), &bounds);
  GrPortPtr world = GraphicPort::FromToolboxPort(reinterpret_cast<CGrafPtr>(mWorld), true);
  // Through a rectangular mask: the Windows layer's BitBlt path.
  RgnHandle mask = NewRgn();
  ThrowIfNil(mask);
  RectRgn(mask, &frame);
  // The region is a bare handle that nothing else frees, so it is disposed of on both ways out.
  try {
    world->CopyTo(GrPortPtr(kCurrentPortPtr), bounds, frame, kCopyModeCopy, mask,
                  TransformBlitEngine);
  } catch (...) {
    DisposeRgn(mask);
    throw;
  }
  DisposeRgn(mask);
}
