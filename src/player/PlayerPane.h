// The player palette's pane ('Plyr', pane 590 of view hierarchy 514): it owns the palette's
// controls, follows the frontmost clip view, keeps the transport's state and runs playback.
//
//   PlayerPane (LView: the palette's contents; LListener: its controls; LPeriodical: follows the
//   |           frontmost clip view at idle time)
//   |-- PlaybackLoop            pacing, passes and loop modes, over the PlaybackHost the pane is
//   |-- transport buttons       501 first, 502 backward, 503 step back, 504 stop, 505 step,
//   |                           516 forward, 517 last
//   |-- loop-mode button 'Loop' (MultiButton), FPS menu 3042, true-rate caption 603
//   |-- frame caption 601, clip-range captions 600, 602
//   |-- live-range captions 701, 702, arrows 'VFlt', 'VFrt'; 'Sync' (in/out := live range)
//   |-- CLoadTimeLiner 'Load'   the live range over the clip, its frames in memory marked; 'Live'
//   |                           loads the bar's range, as much of it as fits in memory
//   |-- 'WthC'                  the clip's compositions follow its current frame
//   |-- CPlaySlider 560         the current frame, 0 = the clip's first frame
//   '-- CTimeLiner 'INOt'       the in/out range over the clip, captions 1100, 1101; set at the
//                               release of a drag of either end or of the whole range
//
// Playback runs inside the click on a play button; the loop drains the message queue after every
// frame, and any message of the palette arriving there only stops it (SetStopped).
#pragma once

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LPeriodical.h"
#include "platform/classlib/LView.h"
#include "player/PlaybackLoop.h"

class ClipView;
class LWindow;

enum : MessageT {
  msg_PlayerStop = 1100,
  msg_PlayerStepForward = 1101,
  msg_PlayerPlayBackward = 1102,
  msg_PlayerFirstFrame = 1103,
  msg_PlayerStepBackward = 1104,
  msg_PlayerPlayForward = 1105,
  msg_PlayerLastFrame = 1106,
  msg_PlayerPlayOnce = 4,
  msg_PlayerSliderTracking = 560,
  msg_PlayerSliderValue = 561,
  msg_PlayerRateMenu = 3042,
};

// What the player needs of the platform, found up the palette's commander chain (the platform
// lends it). Unset entries or none lent: a steady millisecond clock, no sleep, no message drain,
// no immediate paint, the space bar up.
struct PlayerServices {
  UInt32 (*milliseconds)() = nullptr;
  // The alertable zero sleep in which overlapped disk transfers complete.
  void (*sleepAlertable)() = nullptr;
  // Removes and dispatches waiting window messages for at most 50 ms.
  void (*drainMessages)() = nullptr;
  // Paints the window's invalid area now (the frame just made current).
  void (*paintNow)(LWindow& window) = nullptr;
  bool (*spaceKeyDown)() = nullptr;
  // Alt down: the play slider's drag over a composition shows its frames, not only their numbers.
  bool (*altKeyDown)() = nullptr;
  // Told of every frame playback has shown, with the clock's time; a test switch sets it.
  void (*frameShown)(SInt32 frame, UInt32 milliseconds) = nullptr;
  // The cache disks' state (0 fine, 1 scratch, 2 DurudIvoze nearly full); unset: the frame
  // caches' own check.
  SInt32 (*diskState)() = nullptr;
  // Gives the pane the one hint with the text, in place of any it had; unset: no hints.
  void (*setHint)(LPane& pane, ConstStr255Param text) = nullptr;
};

// The dialogs the player's captions and FPS menu open (true on OK): a whole number, a decimal
// number and a frame range, found up the palette's commander chain. Unset or none lent: cancelled.
struct PlayerDialogs {
  bool (*askValue)(ConstStr255Param title, ConstStr255Param label, SInt32& value) = nullptr;
  bool (*askDecimal)(ConstStr255Param title, ConstStr255Param label, double& value) = nullptr;
  bool (*askRange)(ConstStr255Param title, SInt32& first, SInt32& last) = nullptr;
};

// Shift+K and Shift+J, broadcast by the application: the previous and the next key of the
// canvas's current rotospline.
enum : MessageT { msg_PlayerPreviousSplineKey = 1122, msg_PlayerNextSplineKey = 1123 };
// The frame of the view's current rotospline key after (forward) or before its current frame,
// while the Curve tool is current; false otherwise. The application lends it up the palette's
// commander chain; none lent finds no key.
struct SplineKeyFinder {
  bool (*find)(ClipView& view, bool forward, SInt32& frame) = nullptr;
};

enum : MessageT {
  msg_PlayerLoopMode = 'Loop',
  msg_PlayerCurrentFrame = 'CurF',
  msg_PlayerInOutRange = 'InOt',
  msg_PlayerLiveRange = 'Virt',
  msg_PlayerLiveEarlier = 'VFlt',
  msg_PlayerLiveLater = 'VFrt',
  msg_PlayerMatchInOutToLive = 'Sync',
  msg_PlayerLoadIntoRAM = 'Live',
  msg_PlayerFollowComposition = 'WthC',
  // From the film window's '-', '+' and '=': a pointer to the character code (SInt32, as every
  // control's parameter).
  msg_PlayerInOutKey = 1107,
};

struct ClipFrameRange;
// The in/out range after key '-' (in point := frame, the out point moved up to it when lower),
// '+' or '=' (out point := frame, the in point moved down to it when higher); any other key keeps
// it. An empty range throws -1.
ClipFrameRange InOutAfterKey(const ClipFrameRange& inOut, SInt32 frame, UInt8 character);
// The loaded range 'Live' sets from the bar's range: from its start, as many frames as fit
// (at least one).
ClipFrameRange LiveRangeToLoad(SInt32 barStart, SInt32 barEnd, SInt32 framesThatFit);

// The loop-mode button's values 0, 1, 2 are loop, ping-pong and once; any other loops. The
// preferences' mode maps back the same way (1 to 0, 2 to 1, 4 to 2, anything else to 0).
UInt32 LoopModeOfButton(SInt32 value);
SInt32 ButtonOfLoopMode(SInt32 mode);

// The FPS menu's rate of an item (1 "Max" = 0, 2 "30", 3 "29.97", 4 "25", 5 "24", 6 the variable
// rate); false for an item outside 1 to 6.
bool RateOfMenuItem(SInt32 item, double variableRate, double& rate);
// A range caption's text: numbers above 9999 show their last four digits.
SInt32 RangeCaptionNumber(SInt32 frame);

class PlayerPane : public LView, public LListener, public LPeriodical, private PlaybackHost {
 public:
  static constexpr ClassIDT class_ID = 'Plyr';
  explicit PlayerPane(const SPaneInfo& info);
  ~PlayerPane() override;
  ClassIDT GetClassID() const override { return class_ID; }

  // The one player, or null.
  static PlayerPane* GetPlayer();
  static bool IsPlaying();

  void FinishCreateSelf() override;
  void ListenToMessage(MessageT message, void* ioParam) override;
  void SpendTime(const EventRecord& event) override;
  void DrawSelf() override;

  ClipView* GetClipView() const { return mView; }
  void SetClipView(ClipView* view);
  // Stops the transport: the stop button on, the others off, the stepping buttons enabled, and a
  // running play asked to end after its current frame.
  void SetStopped() override;
  // When playing, stops; otherwise plays forward over the in/out range (inOut) or the loaded range.
  void TogglePlayback(bool inOut);
  // The space key of a film or project window: TogglePlayback once the space bar is up.
  void PlaybackKey(bool inOut);
  // A film or project window's in/out key ('-', '+', '=') and space key handed to the one
  // player; false without one.
  static bool TakeInOutKey(UInt8 character);
  static bool TakePlaybackKey(bool inOut);
  void Play(UInt32 flags);
  // Shows the frames at `offsets` from the first frame of the view clip's loaded range once, at
  // the current rate, in `view` (not necessarily the player's); the space bar stops it. A play
  // running is stopped by whoever starts the list (the film document hears the dialog's button).
  void PlayFrameList(ClipView& view, const std::vector<SInt32>& offsets);
  // Shows the neighbouring key of the canvas's rotospline, moving the loaded range (same length)
  // to take it in when it lies outside; nothing without such a key.
  void GoToSplineKeyframe(bool forward);

  void UpdateClipInfo() override;
  void UpdateInOutInfo();
  void UpdateCurrentFrame();

  // The player's preferences, read once when its window is made: loop mode (1, 2 or 4), FPS menu
  // item and the variable rate.
  void ApplyPrefs(SInt32 loopMode, SInt32 rateItem, double variableRate);
  void SetRateItem(SInt32 item);
  double GetPlayRate() const { return mLoop.Rate(); }
  // The rate the true-FPS caption shows (0 before any play).
  double GetMeasuredRate() const;
  UInt32 GetLoopMode() const { return mLoopMode; }
  void SetLoopMode(UInt32 mode) { mLoopMode = mode; }
  void SetVariableRate(double rate) { mVariableRate = rate; }

 private:
  // What the palette's commander chain lends, or the unset defaults.
  const PlayerServices& Services() const;
  const PlayerDialogs& Dialogs() const;
  void ReadRateMenu();
  void Handle(MessageT message, void* ioParam);
  void FollowFrontmost();
  LPane* Pane(PaneIDT id) const;
  void LoadIntoRAM();
  // The 'Load' bar's map, limit, limits and range from the clip (cleared without one).
  void UpdateLoadBar();
  // A range caption: four digits at most, the whole number in its hint.
  void ShowRangeCaption(PaneIDT id, SInt32 frame);

  // PlaybackHost over the current clip view.
  UInt32 Milliseconds() override;
  void SleepAlertable() override;
  PlaybackRange InOutRange() override;
  PlaybackRange LoadedRange() override;
  SInt32 CurrentFrame() override;
  SInt32 FieldSelector() override;
  void SetFieldSelector(SInt32 field) override;
  bool IsCompositionView() override;
  void RevealWindow() override;
  void SetCompositionPlaying(bool playing) override;
  bool PlaysFromDisk() override;
  void LoadFrames(const PlaybackRange& range) override;
  SInt32 FramesThatFitInBudget() override;
  bool IsFrameInMemory(SInt32 frame) override;
  std::unique_ptr<PlaybackLock> LockFrame(SInt32 frame, bool readAhead) override;
  UInt32 FrameVersion(SInt32 frame) override;
  void DisplayFrame(SInt32 frame, bool redraw) override;
  void ShowFrameOnce(SInt32 frame) override;
  void UpdateChannelIndicator() override;
  void DrainMessages() override;
  bool DiskSpaceLow() override;
  bool IsSpaceKeyDown() override;
  void EnableStepButtons(bool enabled) override;
  void SetDirectionButtons(bool forward, bool backward) override;
  void ShowTrueRate(double framesPerSecond) override;
  void ReportError(SInt32 code) override;

  bool IsAltKeyDown() const;
  bool SliderShowsFrames() const;  // the slider's drag shows each frame, not only its number
  ClipView& PlayView() const;      // 'nilP' once the played view went

  ClipView* mView = nullptr;
  ClipView* mPlayView = nullptr;  // the view a running play shows; null when it went
  bool mPlayReported = false;     // the failure that ended the play has been told
  PlaybackLoop mLoop;
  UInt32 mLoopMode = kPlayLoop;
  double mVariableRate = 30.0;
  LBroadcaster mFrontmost;  // the clip views tell it when the frontmost one goes
};

// Registers 'Plyr', 'Psdr' (CPlaySlider) and 'InOt' (InOutMarkers) with the view reader.
void RegisterPlayerClasses();
