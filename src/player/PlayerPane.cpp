/*
 * Connects the controls of a playback palette to the clip view in front and to the playback loop.
 * Control messages arrive in ListenToMessage, which catches up with the frontmost view, rereads
 * the rate and then either stops a running play or lets Handle act on the view. A play runs to its
 * end inside that call: the loop calls back through the PlaybackHost methods, and its message
 * drain can re-enter ListenToMessage. The host methods therefore work on mPlayView, set only for
 * the length of a play, while mView may change in the middle of one. The Update methods carry the
 * clip's state back to sliders, bars and captions.
 */
#include "player/PlayerPane.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "base/ErrorPolicy.h"
#include "clip/Clip.h"
#include "clip/cache/CacheFile.h"
#include "graphics/GraphicPort.h"
#include "graphics/PixelFormat.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/SystemColors.h"
#include "player/InOutMarkers.h"
#include "player/MultiButton.h"
#include "player/PlaySlider.h"
#include "player/TimeLiner.h"
#include "ui/UIControls.h"
#include "ui/buttons/PictureButtons.h"
#include "ui/buttons/SimpleControls.h"
#include "ui/rows/ContextMenus.h"
#include "ui/text/Captions.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/FilmDoc.h"

namespace {

// The in/out bar's pop-up: the frame commands of the film the palette shows ("Insert Frames...",
// "Delete Frames...", "Blend Frames..."), sent to that film's document, which greys those it does
// not take.
class FrameCommandsMenu : public MenuContextAttachment {
 public:
  // The base class is constructed before mToDocument, so the pointer handed over here names a
  // member that does not exist yet. It can be stored at this point, but not called through.
  explicit FrameCommandsMenu(const PlayerPane& player)
      : MenuContextAttachment(&mToDocument), mToDocument(player) {}

  // The document decides: enabled starts as false, so a command that the document does not answer
  // for stays grey, as does each command when no film is shown.
  bool CommandIsEnabled(CommandT command) override {
    LCommander* document = mToDocument.Document();
    if (document == nullptr) return false;
    Boolean enabled = false, usesMark = false;
    UInt16 mark = 0;
    document->ProcessCommandStatus(command, enabled, usesMark, mark, nullptr);
    return enabled;
  }
  // Without a film no context is added, so this attachment brings no frame commands to the pop-up.
  void BuildContexts(const SMouseDownEvent&) override {
    if (mToDocument.Document() != nullptr) AddContext(std::make_unique<Items>());
  }

 private:
  class Items : public MenuContext {
   public:
    void AddItems(SContextMenu& menu) override {
      // The item count is read again for each command and passed as its position, so the three
      // follow whatever the menu already holds, in the order written here.
      AddCommand(menu, CountMenuItems(menu), 'INSf', "Insert Frames...");
      AddCommand(menu, CountMenuItems(menu), 'DELf', "Delete Frames...");
      AddCommand(menu, CountMenuItems(menu), 'FBln', "Blend Frames...");
    }
    bool HandleCommand(LCommander& commander, CommandT command) override {
      return commander.ProcessCommand(command, nullptr);
    }
  };
  // Stands for the document of the palette's clip at the time of the click; a film's only.
  class ToDocument : public LCommander {
   public:
    explicit ToDocument(const PlayerPane& player) : mPlayer(player) {}
    // Looked up on each call and not kept, so the menu follows a change of view. The cast gives
    // null both for no view and for a view that is not a film, and callers need only the one test.
    LCommander* Document() const {
      auto* film = dynamic_cast<FilmClass*>(mPlayer.GetClipView());
      return film != nullptr ? film->GetDocument() : nullptr;
    }
    bool ObeyCommand(CommandT command, void* ioParam) override {
      LCommander* document = Document();
      return document != nullptr && document->ProcessCommand(command, ioParam);
    }

   private:
    const PlayerPane& mPlayer;
  };
  ToDocument mToDocument;
};

// The most recently constructed palette, or null. The static entry points for keys and IsPlaying
// reach the palette through it, and each has to cope with null.
PlayerPane* gPlayer = nullptr;

constexpr PaneIDT kFirstButton = 501, kBackwardButton = 502, kStepBackButton = 503,
                  kStopButton = 504, kStepButton = 505, kForwardButton = 516, kLastButton = 517;
constexpr PaneIDT kStepButtons[] = {kFirstButton, kStepBackButton, kStepButton, kLastButton};
// The stop button is left out on purpose: SetStopped switches this group off and then switches
// stop on by itself.
constexpr PaneIDT kTransport[] = {kFirstButton, kBackwardButton, kStepBackButton,
                                  kStepButton,  kForwardButton,  kLastButton};
constexpr PaneIDT kRateMenu = 3042, kTrueRate = 603, kFrameCaption = 601, kClipFirst = 600,
                  kClipLast = 602, kSlider = 560, kInCaption = 1100, kOutCaption = 1101;
constexpr PaneIDT kInOutBar = 'INOt', kLoopButton = 'Loop', kLiveFirst = 701, kLiveLast = 702;
constexpr PaneIDT kLiveButtons[] = {'VFlt', 'VFrt', 'Sync', 'Live'};
constexpr PaneIDT kLoadBar = 'Load', kFollowButton = 'WthC';
constexpr SInt16 kFollowIcon = 25120;
// Two captions kept hidden, for the range's ends as text.
constexpr PaneIDT kStartText = 'StrT', kEndText = 'EndT';
constexpr SInt16 kSeparatorTops[] = {21, 44};

// A Pascal string of a literal, for the dialogs' titles and labels.
struct PText {
  // The length byte of a Pascal string holds at most 255, so longer text is cut there. The object
  // must outlive the use of p; a temporary inside a call lasts until that call's full expression
  // ends.
  explicit PText(const char* text) {
    const size_t n = std::min<size_t>(std::strlen(text), 255);
    p[0] = UInt8(n);
    std::memcpy(p + 1, text, n);
  }
  Str255 p;
};

// A steady clock is not moved when the time of day is set. Cut to 32 bits, the count wraps after
// about 49.7 days; the unsigned difference of two readings still comes out right across one wrap.
UInt32 SteadyMilliseconds() {
  using namespace std::chrono;
  return UInt32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Sets and redraws the caption only when its text differs, which matters because it runs for each
// frame played and at idle time. The length bytes are compared first, so the byte comparison
// covers only characters that both strings have.
void ShowNumberText(LPane* pane, const char* text) {
  if (pane == nullptr) return;
  Str255 p;
  const size_t n = std::min<size_t>(std::strlen(text), 255);
  p[0] = UInt8(n);
  std::memcpy(p + 1, text, n);
  Str255 old;
  pane->GetDescriptor(old);
  if (old[0] == p[0] && std::memcmp(old + 1, p + 1, n) == 0) return;
  pane->SetDescriptor(p);
  pane->Refresh();
}

void ShowNumber(LPane* pane, SInt32 value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", int(value));
  ShowNumberText(pane, text);
}

// An empty clip range becomes the default 0 to -1, the form that PlaybackRange::IsEmpty
// recognises. The clip's own first and last are not looked at when its empty flag is set.
PlaybackRange RangeOf(const ClipFrameRange& r) {
  if (r.empty) return PlaybackRange{};
  return PlaybackRange{r.first, r.last};
}

class FrameLock : public PlaybackLock {
 public:
  // The pixels stay locked as long as this object lives, so the loop lets a frame go by destroying
  // its lock. A read-ahead lock skips the base address, because asking for it would page the frame
  // in right here and hold up the frame being shown.
  FrameLock(const GrPortPtr& port, bool readAhead) : mLock(port, 0, readAhead ? 10 : 0) {
    // Reading the base address pages the frame in.
    if (!readAhead) mLock.GetBaseAddr();
  }

 private:
  StLockPxls mLock;
};

// For classes constructed from the pane information alone. MakeRecordButton below serves those
// whose constructor reads the whole view record and takes the superview itself.
template <class T>
LPane* MakeFromInfo(const SViewRecord& r, const SViewContext& c) {
  return new T(r.PaneInfo(c.superView));
}

template <class T>
LPane* MakeRecordButton(const SViewRecord& r, const SViewContext& c) {
  return new T(r, c.superView);
}

LPane* MakeSlider(const SViewRecord& r, const SViewContext& c) {
  return new CPlaySlider(r, c.superView);
}

// Finds what the pane's window lends, at each call. A pane without a window, or a window that
// lends nothing, yields a shared default object, so callers get a valid reference either way and
// test the single entry they want before calling it.
template <class Service>
const Service& LentTo(const LPane& pane) {
  static const Service kNone;
  const LWindow* window = pane.GetWindow();
  const Service* lent = window != nullptr ? window->FindService<Service>() : nullptr;
  return lent != nullptr ? *lent : kNone;
}

}  // namespace

const PlayerServices& PlayerPane::Services() const { return LentTo<PlayerServices>(*this); }
const PlayerDialogs& PlayerPane::Dialogs() const { return LentTo<PlayerDialogs>(*this); }

UInt32 LoopModeOfButton(SInt32 value) {
  switch (value) {
    case 1:
      return kPlayPingPong;
    case 2:
      return kPlayOnce;
    default:
      return kPlayLoop;
  }
}

// The inverse of LoopModeOfButton: mode 4 gives button value 2, and value 2 gives mode 4 again. It
// expects a bare mode; with another flag added, such as 4 | 16 = 20, no case matches and the
// result is 0, plain looping.
SInt32 ButtonOfLoopMode(SInt32 mode) {
  switch (mode) {
    case kPlayPingPong:
      return 1;
    case kPlayOnce:
      return 2;
    default:
      return 0;
  }
}

// Items count from 1: item 1 gives 0, which the loop takes as no pacing, item 3 gives 29.97 and
// item 6 the variable rate. For any other item the result is false and rate keeps its old value,
// so callers must test before using it.
bool RateOfMenuItem(SInt32 item, double variableRate, double& rate) {
  static constexpr double kRates[] = {0, 30, 29.97, 25, 24};
  if (item < 1 || item > 6) return false;
  rate = item == 6 ? variableRate : kRates[item - 1];
  return true;
}

// Keeps the last four digits of a long number without leading zeros: 9999 stays, 12345 becomes
// 2345 and 10007 becomes 7. ShowRangeCaption puts the full number in the hint.
SInt32 RangeCaptionNumber(SInt32 frame) { return frame > 9999 ? frame % 10000 : frame; }

// Moves one end to the frame and drags the other along if they would cross, so first never passes
// last when the given range is in order. With 10 to 20, '-' at frame 25 gives 25 to 25, and '+' at
// frame 5 gives 5 to 5. Another character returns the range unchanged.
ClipFrameRange InOutAfterKey(const ClipFrameRange& inOut, SInt32 frame, UInt8 character) {
  if (inOut.empty) ThrowLException(-1, "player: the clip has no in/out range");
  ClipFrameRange next = inOut;
  if (character == '-') {
    next.first = frame;
    next.last = std::max(next.last, frame);
  } else if (character == '+' || character == '=') {
    next.last = frame;
    next.first = std::min(next.first, frame);
  }
  return next;
}

// Cuts the bar's range to what fits, keeping its start: 10 to 100 with room for 20 frames gives 10
// to 29. At least one frame remains, even with room for 0 or a bar end before its start. The sum
// is taken in 64 bits because start plus count could overflow 32.
ClipFrameRange LiveRangeToLoad(SInt32 barStart, SInt32 barEnd, SInt32 framesThatFit) {
  const SInt64 last = std::min<SInt64>(barEnd, SInt64(barStart) + std::max(framesThatFit, 1) - 1);
  return ClipFrameRange{false, barStart, SInt32(std::max<SInt64>(last, barStart))};
}

// The loop keeps a reference to this object as its host, so the two live and die together. The
// view is only noted here; the controls are found and filled in FinishCreateSelf, once the child
// panes exist.
PlayerPane::PlayerPane(const SPaneInfo& info) : LView(info), mLoop(*this) {
  gPlayer = this;
  mView = ClipView::GetFrontmost();
}

PlayerPane::~PlayerPane() {
  mLoop.RequestStop();
  if (auto* bar = dynamic_cast<CLoadTimeLiner*>(Pane(kLoadBar))) bar->SetLoadedMap(nullptr, 0);
  // The registered broadcaster is the member mFrontmost, so it must be withdrawn before this
  // object's members are destroyed. The line after leaves gPlayer alone if a newer palette has
  // already taken it over.
  ClipView::SetFrontmostBroadcaster(nullptr);
  if (gPlayer == this) gPlayer = nullptr;
}

PlayerPane* PlayerPane::GetPlayer() { return gPlayer; }

// The character is widened to SInt32 because Handle reads the parameter at that width. The result
// says only that a palette exists to take the key: during a play ListenToMessage turns the key
// into a stop, and the in/out range stays as it was.
bool PlayerPane::TakeInOutKey(UInt8 character) {
  if (gPlayer == nullptr) return false;
  SInt32 code = character;
  gPlayer->ListenToMessage(msg_PlayerInOutKey, &code);
  return true;
}

bool PlayerPane::TakePlaybackKey(bool inOut) {
  if (gPlayer == nullptr) return false;
  gPlayer->PlaybackKey(inOut);
  return true;
}
bool PlayerPane::IsPlaying() { return gPlayer != nullptr && gPlayer->mLoop.IsPlaying(); }

// Searches the children by ID at each call and may return null. The casts used on the result pass
// null through, so one test covers both a missing pane and one of the wrong class.
LPane* PlayerPane::Pane(PaneIDT id) const {
  return const_cast<PlayerPane*>(this)->FindPaneByID(id);
}

// Checks the layout and wires it up. A required pane that is missing, or in most cases of the
// wrong class, throws here, so a bad layout shows up when the palette is created and not at some
// later click.
void PlayerPane::FinishCreateSelf() {
  auto need = [this](PaneIDT id) {
    LPane* pane = FindPaneByID(id);
    if (pane == nullptr) ThrowLException(-1, "player: pane {} missing", id);
    return pane;
  };
  for (PaneIDT id : kTransport) {
    auto* button = dynamic_cast<CButton*>(need(id));
    if (button == nullptr) ThrowLException(-1, "player: pane {} is not a button", id);
    button->AddListener(this);
  }
  auto* stop = dynamic_cast<TButton*>(need(kStopButton));
  if (stop == nullptr) ThrowLException(-1, "player: pane {} is not a button", kStopButton);
  stop->AddListener(this);
  for (PaneIDT id : {kBackwardButton, kForwardButton})
    if (auto* group = dynamic_cast<TButton*>(need(id))) group->SetValue(0);
  stop->SetValue(1);
  if (auto* menu = dynamic_cast<LControl*>(need(kRateMenu))) menu->AddListener(this);
  auto* slider = dynamic_cast<CPlaySlider*>(need(kSlider));
  if (slider == nullptr) ThrowLException(-1, "player: pane {} is not the play slider", kSlider);
  slider->SetTrackingMessage(msg_PlayerSliderTracking);
  slider->SetValueMessage(msg_PlayerSliderValue);
  slider->AddListener(this);
  // The in/out bar is a plain time bar; the live-frames bar (its subclass) is not one.
  auto* inOut = dynamic_cast<CTimeLiner*>(need(kInOutBar));
  if (inOut == nullptr || dynamic_cast<CLoadTimeLiner*>(inOut) != nullptr)
    ThrowLException(-1, "player: pane 'INOt' is not the in/out bar");
  inOut->AddListener(this);
  inOut->AddAttachment(new FrameCommandsMenu(*this));
  auto* load = dynamic_cast<CLoadTimeLiner*>(need(kLoadBar));
  if (load == nullptr) ThrowLException(-1, "player: pane 'Load' is not the live-frames bar");
  load->AddListener(this);
  {
    // This button is built in code, while the others come from the layout. Its superview places it
    // in this pane, and its ID lets SetClipView find it again through Pane.
    SPaneInfo info;
    info.paneID = kFollowButton;
    info.width = 16;
    info.height = 16;
    info.left = 133;
    info.top = 27;
    info.visible = true;
    info.enabled = true;
    info.superView = this;
    auto* follow =
        new CColorIconToggleButton(info, msg_PlayerFollowComposition, kFollowIcon, kFollowIcon);
    follow->AddListener(this);
  }
  auto* loop = dynamic_cast<MultiButton*>(need(kLoopButton));
  if (loop == nullptr) ThrowLException(-1, "player: pane 'Loop' is not the loop-mode button");
  loop->AddListener(this);
  for (PaneIDT id : {kTrueRate, kClipFirst, kClipLast}) need(id);
  for (PaneIDT id : {kStartText, kEndText}) {
    auto* caption = dynamic_cast<FastCaption*>(need(id));
    if (caption == nullptr) ThrowLException(-1, "player: pane {} is not a caption", id);
    caption->Hide();
  }
  // The frame caption opens the frame dialog, the in/out captions the range dialog.
  for (PaneIDT id : kLiveButtons) {
    auto* button = dynamic_cast<CButton*>(need(id));
    if (button == nullptr) ThrowLException(-1, "player: pane {} is not a button", id);
    button->AddListener(this);
  }
  // Single and double clicks send the same message, so either opens the dialog. The live and the
  // in/out pairs each share one message, since their dialog asks for both ends together.
  for (auto [id, message] : {std::pair{kFrameCaption, MessageT(msg_PlayerCurrentFrame)},
                             std::pair{kLiveFirst, MessageT(msg_PlayerLiveRange)},
                             std::pair{kLiveLast, MessageT(msg_PlayerLiveRange)},
                             std::pair{kInCaption, MessageT(msg_PlayerInOutRange)},
                             std::pair{kOutCaption, MessageT(msg_PlayerInOutRange)}}) {
    auto* caption = dynamic_cast<ClickCaption*>(need(id));
    if (caption == nullptr) ThrowLException(-1, "player: pane {} is not a click caption", id);
    caption->SetSingleClickMessage(message);
    caption->SetDoubleClickMessage(message);
    caption->AddListener(this);
  }
  // The palette listens before the broadcaster is registered, so no change of view is missed in
  // between. The view already in front sends no notice of its own, which is why SetClipView is
  // called at the end, after the rate is known.
  mFrontmost.AddListener(this);
  ClipView::SetFrontmostBroadcaster(&mFrontmost);
  ReadRateMenu();
  StartIdling();
  SetClipView(ClipView::GetFrontmost());
}

// Accepts null, which disables the pane and shows zeros. It can be called from the message drain
// while the loop is still on the stack; clearing mPlayView then makes the remaining host calls
// either do nothing or throw, but not reach the old view.
void PlayerPane::SetClipView(ClipView* view) {
  if (view != mView && mLoop.IsPlaying()) {
    // The play ends after its current frame, and touches the view it played no more.
    SetStopped();
    mPlayView = nullptr;
  }
  if (view != mView && view != nullptr && view->HasClip() && !view->IsCompositionCanvas() &&
      view->GetClip().FollowsComposition()) {
    SInt32 frame = view->GetClip().GetCurrentFrame();
    view->GetClip().BroadcastMessage(msg_ClipFollowFrame, &frame);
  }
  mView = view;
  if (mView != nullptr && mView->HasClip())
    Enable();
  else
    Disable();
  if (auto* follow = dynamic_cast<CColorIconToggleButton*>(Pane(kFollowButton))) {
    const bool film = mView != nullptr && mView->HasClip() && !mView->IsCompositionCanvas();
    follow->SetEnabled(film);
    // Broadcasting is off while the button is brought into line with the clip. A broadcast change
    // would come back as msg_PlayerFollowComposition and be handled as if the user had clicked.
    follow->StopBroadcasting();
    follow->SetValueQuietly(film && mView->GetClip().FollowsComposition() ? 1 : 0);
    follow->StartBroadcasting();
    follow->Refresh();
  }
  // UpdateClipInfo normally makes the two calls below by itself, but it returns early for a view
  // without a clip. In that case they are what sets the frame number and the in/out captions to
  // zero.
  UpdateClipInfo();
  UpdateCurrentFrame();
  UpdateInOutInfo();
}

void PlayerPane::FollowFrontmost() {
  ClipView* front = ClipView::GetFrontmost();
  if (front != mView) SetClipView(front);
}

void PlayerPane::SpendTime(const EventRecord&) {
  if (mLoop.IsPlaying()) return;
  FollowFrontmost();
  UpdateCurrentFrame();
  // Frames come into memory and go (paging, playing, painting): the bar follows at idle time.
  auto* bar = dynamic_cast<CLoadTimeLiner*>(Pane(kLoadBar));
  if (bar == nullptr || mView == nullptr || !mView->HasClip() ||
      mView->GetClip().GetFrameRange().empty)
    return;
  const std::vector<UInt8>& map = mView->GetClip().GetResidentFrameFlags(nullptr);
  // Idle time comes round constantly, so the map is compared first and the bar is drawn only when
  // some frame came into memory or left it.
  if (!bar->SameLoadedMap(map.data(), map.size())) {
    bar->SetLoadedMap(map.data(), map.size());
    bar->DrawNow();
  }
}

// Puts the transport at rest and asks the loop to stop; it does not wait for that. It also runs
// after each handled control, played or not, so it must do no harm when nothing is playing. Plain
// buttons have no lasting value to clear and are only redrawn.
void PlayerPane::SetStopped() {
  for (PaneIDT id : kTransport)
    if (auto* button = dynamic_cast<LControl*>(Pane(id))) {
      if (auto* toggle = dynamic_cast<TButton*>(button))
        toggle->SetValue(0);
      else
        button->Refresh();
    }
  if (auto* stop = dynamic_cast<TButton*>(Pane(kStopButton))) stop->SetValue(1);
  mLoop.RequestStop();
  EnableStepButtons(true);
}

// The wait for the key to come up ends after 10000 ms at the latest, so a key that keeps reading
// as down cannot hold the program here. Sleeping alertably lets overlapped transfers complete
// meanwhile.
void PlayerPane::PlaybackKey(bool inOut) {
  // Started while the bar is still down, the play would take the same press as its stop.
  const UInt32 giveUp = Milliseconds() + 10000;
  while (IsSpaceKeyDown() && Milliseconds() < giveUp) SleepAlertable();
  TogglePlayback(inOut);
}

// Goes through ListenToMessage like a click, so the frontmost view, the rate and the error
// handling are treated the same way. The address of a local is enough, as a play is over before
// the call returns.
void PlayerPane::TogglePlayback(bool inOut) {
  SInt32 value = inOut ? 1 : 0;
  ListenToMessage(mLoop.IsPlaying() ? MessageT(msg_PlayerStop) : MessageT(msg_PlayerPlayForward),
                  &value);
}

// Returns only when the play has ended. mPlayView is cleared on each way out, since a view left
// there could be used after it is gone. On return mView may be another view than the one played,
// or null.
void PlayerPane::Play(UInt32 flags) {
  if (mView == nullptr) return;
  mPlayView = mView;
  mPlayReported = false;
  try {
    mLoop.Play(flags);
  } catch (const LException&) {
    mPlayView = nullptr;
    // Told once: the handlers above say nothing more of a failure already reported.
    if (mPlayReported) ThrowLException(kVistrelAlreadyReported);
    throw;
  } catch (...) {
    mPlayView = nullptr;
    throw;
  }
  mPlayView = nullptr;
}

// Plays the view it is given, which need not be the palette's own. Exceptions from the loop pass
// on unchanged once mPlayView is cleared.
void PlayerPane::PlayFrameList(ClipView& view, const std::vector<SInt32>& offsets) {
  mPlayView = &view;
  try {
    mLoop.PlayFrameList(offsets);
  } catch (...) {
    mPlayView = nullptr;
    throw;
  }
  mPlayView = nullptr;
}

void PlayerPane::GoToSplineKeyframe(bool forward) {
  SInt32 key = 0;
  const SplineKeyFinder& keys = LentTo<SplineKeyFinder>(*this);
  if (mView == nullptr || keys.find == nullptr || !keys.find(*mView, forward, key)) return;
  Clip& clip = mView->GetClip();
  // A key the clip has no frame for (a spline file of a longer clip) cannot be shown.
  const ClipFrameRange& frames = clip.GetFrameRange();
  if (frames.empty || key < frames.first || key > frames.last) return;
  const ClipFrameRange& loaded = clip.GetLoadRange();
  if (!loaded.empty && (key < loaded.first || key > loaded.last)) {
    // The loaded range slides just far enough to take in the key and keeps its length. With 10 to
    // 29 loaded the difference is 19: key 50 gives 31 to 50, key 5 gives 5 to 24. As the key lies
    // within the clip, the moved range stays inside it whenever the old one did.
    const SInt32 length = loaded.last - loaded.first;
    const SInt32 first = key < loaded.first ? key : key - length;
    mView->SetLoadedRange(first, first + length, true);
    UpdateClipInfo();
  }
  mView->ShowFrame(key, 0);
}

// Runs on each control message, so the menu is the authority for the rate. A menu value without a
// rate leaves the loop at the rate it had.
void PlayerPane::ReadRateMenu() {
  double rate = 0;
  if (auto* menu = dynamic_cast<LControl*>(Pane(kRateMenu)))
    if (RateOfMenuItem(menu->GetValue(), mVariableRate, rate)) mLoop.SetRate(rate);
}

void PlayerPane::ApplyPrefs(SInt32 loopMode, SInt32 rateItem, double variableRate) {
  // The trip through the button value turns an unknown saved mode into plain looping, so mLoopMode
  // and the button cannot disagree.
  mLoopMode = LoopModeOfButton(ButtonOfLoopMode(loopMode));
  if (auto* loop = dynamic_cast<LControl*>(Pane(kLoopButton))) {
    loop->StopBroadcasting();
    loop->SetValue(ButtonOfLoopMode(loopMode));
    loop->StartBroadcasting();
  }
  // Must be stored before SetRateItem, which reads it when the item is 6.
  mVariableRate = variableRate;
  SetRateItem(rateItem);
}

// An item outside 1 to 6 changes neither the menu nor the rate. Broadcasting is off so that
// setting the menu does not arrive as a choice by the user, which for item 6 would open the speed
// dialog.
void PlayerPane::SetRateItem(SInt32 item) {
  double rate = 0;
  if (!RateOfMenuItem(item, mVariableRate, rate)) return;
  if (auto* menu = dynamic_cast<LControl*>(Pane(kRateMenu))) {
    menu->StopBroadcasting();
    menu->SetValue(item);
    menu->StartBroadcasting();
  }
  mLoop.SetRate(rate);
}

// The order of the tests matters. A marker's question is answered and a change of the frontmost
// view is taken in even during a play, without being mistaken for a stop click. What passes them
// needs a view with a clip: no view is ignored quietly, a view without a clip throws.
void PlayerPane::ListenToMessage(MessageT message, void* ioParam) {
  // The group buttons' own notices: their value messages follow and are what counts.
  if (message == msg_GroupButtonSelected || message == msg_ToolButtonDoubleClicked) return;
  if (message == msg_BroadcasterDied) return;  // the application going, not a control
  if (message == kInOutAskFrame) {
    auto* ask = static_cast<MarkerValueQuestion*>(ioParam);
    ask->answered = Dialogs().askValue && Dialogs().askValue(ask->title, ask->label, ask->value);
    return;
  }
  if (message == msg_FrontmostClipViewChanged) {
    SetClipView(ClipView::GetFrontmost());
    return;
  }
  // A control can be used before idle time has noticed a new front view, so the palette catches up
  // first. During a play it does not, as the message will only stop that play.
  if (!mLoop.IsPlaying()) FollowFrontmost();
  if (mView == nullptr) return;
  if (!mView->HasClip()) ThrowLException(kNilPointerError, "player: the clip view has no clip");
  // Read before the test for a running play, so a rate picked from the menu during a play is kept
  // for the next one although the message itself only stops.
  ReadRateMenu();
  // Any control of the palette during play only stops it.
  if (mLoop.IsPlaying()) {
    // This is the nested call from the loop's message drain: the outer ListenToMessage is still
    // inside Handle. Only the request is made here; the loop ends once control returns to it.
    SetStopped();
    return;
  }
  try {
    Handle(message, ioParam);
  } catch (...) {
    SetStopped();
    throw;
  }
  // The caption and the slider follow a frame the control changed; a drag over a composition
  // has shown a number its view does not show yet.
  if (message != msg_PlayerSliderTracking || SliderShowsFrames()) UpdateCurrentFrame();
  SetStopped();
}

// Expects mView to have a clip and no play to be running, both checked by ListenToMessage. The
// clip reference must not be used after Play returns, because the message drain may have closed
// the view meanwhile; the play cases therefore break at once.
void PlayerPane::Handle(MessageT message, void* ioParam) {
  Clip& clip = mView->GetClip();
  // Evaluated for each message, although only the play cases use it. Any non-null parameter must
  // therefore point to at least a readable SInt32, even for messages that ignore it.
  const bool inOut = ioParam != nullptr && *static_cast<SInt32*>(ioParam) != 0;
  switch (message) {
    case msg_PlayerStepForward:
    case msg_PlayerStepBackward:
      mView->StepFrame(message == msg_PlayerStepBackward, true);
      break;
    case msg_PlayerFirstFrame:
    case msg_PlayerLastFrame: {
      // The first and last buttons go to the ends of the loaded range, not of the clip: with
      // frames 0 to 99 and 20 to 39 loaded, they show 20 and 39.
      const ClipFrameRange& loaded = clip.GetLoadRange();
      if (loaded.empty) ThrowLException(-1, "player: the clip has no loaded frames");
      mView->ShowFrame(message == msg_PlayerFirstFrame ? loaded.first : loaded.last, 0);
      break;
    }
    case msg_PlayerPlayForward:
    case msg_PlayerPlayBackward:
      // The flags have separate bits and can be joined: ping-pong 2, in/out 16 and backward 8 give
      // 26.
      Play(mLoopMode | (inOut ? UInt32(kPlayInOut) : 0u) |
           (message == msg_PlayerPlayBackward ? UInt32(kPlayBackward) : 0u));
      break;
    case msg_PlayerPlayOnce:
      Play(kPlayOnce | (inOut ? UInt32(kPlayInOut) : 0u));
      break;
    case msg_PlayerSliderTracking:
    case msg_PlayerSliderValue: {
      // The slider counts from 0 whatever the clip's first frame is: in a clip starting at 100,
      // value 5 means frame 105. UpdateCurrentFrame does the reverse.
      const SInt32 frame = clip.GetFrameRange().first + *static_cast<SInt32*>(ioParam);
      const bool tracking = message == msg_PlayerSliderTracking;
      if (!tracking || SliderShowsFrames()) {
        mView->SetCurrentFrame(frame, true, tracking);
        if (tracking && Services().paintNow && mView->GetWindow())
          Services().paintNow(*mView->GetWindow());
      }
      ShowNumber(Pane(kFrameCaption), frame);
      break;
    }
    case msg_TimeBarStartDrag:
    case msg_TimeBarRangeDrag:
    case msg_TimeBarEndDrag: {
      const auto* range = static_cast<const TimeLinerRange*>(ioParam);
      // Both time bars send the same messages, and range->pane tells them apart. While the mouse
      // is down only captions change; the clip is touched by the release messages below.
      if (range->pane == kLoadBar) {
        ShowRangeCaption(kLiveFirst, range->first);
        ShowRangeCaption(kLiveLast, range->last);
        break;
      }
      // A marker's drag moves its own caption only; the range's drag moves both.
      if (message != msg_TimeBarEndDrag) ShowRangeCaption(kInCaption, range->first);
      if (message != msg_TimeBarStartDrag) ShowRangeCaption(kOutCaption, range->last);
      break;
    }
    case msg_TimeBarStartUp:
    case msg_TimeBarRangeUp:
    case msg_TimeBarEndUp:
    case msg_TimeBarValue: {
      const auto* range = static_cast<const TimeLinerRange*>(ioParam);
      if (range->pane == kLoadBar) {
        // The new range is set through the view, and UpdateClipInfo then reads it back from the
        // clip, so bar and captions show what was really taken.
        mView->SetLoadedRange(range->first, range->last, true);
        UpdateClipInfo();
        break;
      }
      if (range->first > range->last)
        ThrowLException(-1, "player: in point {} after out point {}", range->first, range->last);
      clip.SetInOutRange(ClipFrameRange{false, range->first, range->last});
      UpdateInOutInfo();
      break;
    }
    case msg_PlayerPreviousSplineKey:
    case msg_PlayerNextSplineKey:
      GoToSplineKeyframe(message == msg_PlayerNextSplineKey);
      break;
    case msg_PlayerLoopMode:
      mLoopMode = LoopModeOfButton(*static_cast<SInt32*>(ioParam));
      break;
    case msg_PlayerRateMenu: {
      // ReadRateMenu has already set the loop's rate by now, item 6 included, with the old
      // variable rate. Only a confirmed dialog replaces that; cancelling leaves both as they are.
      double rate = mVariableRate;
      if (*static_cast<SInt32*>(ioParam) == 6 && Dialogs().askDecimal &&
          Dialogs().askDecimal(PText("Speed").p, PText("FPS:").p, rate)) {
        mVariableRate = rate;
        mLoop.SetRate(rate);
      }
      break;
    }
    case msg_PlayerCurrentFrame: {
      SInt32 frame = mView->GetCurrentFrame();
      if (!Dialogs().askValue ||
          !Dialogs().askValue(PText("Current Frame").p, PText("Go to frame").p, frame))
        break;
      const ClipFrameRange& frames = clip.GetFrameRange();
      // A number outside the clip goes to the nearest end: 250 typed for frames 0 to 99 shows 99.
      mView->SetCurrentFrame(std::clamp(frame, frames.first, frames.last), true, true);
      break;
    }
    case msg_PlayerInOutRange: {
      const PlaybackRange now = RangeOf(clip.GetInOutRange());
      SInt32 first = now.first, last = now.last;
      if (!Dialogs().askRange || !Dialogs().askRange(PText("In Out Range").p, first, last)) break;
      const ClipFrameRange& frames = clip.GetFrameRange();
      // Each end is brought into the clip first and the two are swapped afterwards if needed, so
      // they may be typed in either order: 500 and -3 for frames 0 to 99 become 99 and 0, then 0
      // to 99.
      first = std::clamp(first, frames.first, frames.last);
      last = std::clamp(last, frames.first, frames.last);
      if (first > last) std::swap(first, last);
      clip.SetInOutRange(ClipFrameRange{false, first, last});
      UpdateInOutInfo();
      break;
    }
    case msg_PlayerLiveEarlier:
    case msg_PlayerLiveLater: {
      const ClipFrameRange& loaded = clip.GetLoadRange();
      if (loaded.empty) ThrowLException(-1, "player: the clip has no live frames");
      const ClipFrameRange& frames = clip.GetFrameRange();
      const SInt32 d = message == msg_PlayerLiveEarlier ? -1 : 1;
      // The range moves as a whole or not at all, so its length is kept. With 80 to 99 loaded in a
      // clip of 0 to 99, a step later would need frame 100 and is dropped.
      if (loaded.first + d < frames.first || loaded.last + d > frames.last) break;
      mView->SetLoadedRange(loaded.first + d, loaded.last + d, true);
      UpdateClipInfo();
      break;
    }
    case msg_PlayerLiveRange: {
      const PlaybackRange now = RangeOf(clip.GetLoadRange());
      SInt32 first = now.first, last = now.last;
      if (!Dialogs().askRange || !Dialogs().askRange(PText("Live Frames").p, first, last)) break;
      const ClipFrameRange& frames = clip.GetFrameRange();
      first = std::clamp(first, frames.first, frames.last);
      last = std::clamp(last, frames.first, frames.last);
      if (first > last) std::swap(first, last);
      mView->SetLoadedRange(first, last, true);
      UpdateClipInfo();
      break;
    }
    case msg_PlayerMatchInOutToLive: {
      const ClipFrameRange& loaded = clip.GetLoadRange();
      if (loaded.empty || loaded.last < loaded.first)
        ThrowLException(-1, "player: the live range is empty");
      clip.SetInOutRange(ClipFrameRange{false, loaded.first, loaded.last});
      UpdateInOutInfo();
      break;
    }
    case msg_PlayerLoadIntoRAM:
      LoadIntoRAM();
      break;
    case msg_PlayerFollowComposition:
      if (mView->IsCompositionCanvas()) break;
      clip.SetFollowsComposition(*static_cast<SInt32*>(ioParam) != 0);
      // Switching this on sends the current frame at once, so listeners need not wait for the
      // clip's next change of frame. A composition's own view was turned away above.
      if (clip.FollowsComposition()) {
        SInt32 frame = clip.GetCurrentFrame();
        clip.BroadcastMessage(msg_ClipFollowFrame, &frame);
      }
      break;
    case msg_PlayerInOutKey: {
      const SInt32 frame = mView->GetCurrentFrame();
      clip.SetInOutRange(
          InOutAfterKey(clip.GetInOutRange(), frame, UInt8(*static_cast<const SInt32*>(ioParam))));
      UpdateInOutInfo();
      break;
    }
    default:
      break;  // the rate was read again above; every other control only stops
  }
}

void PlayerPane::LoadIntoRAM() {
  auto* bar = dynamic_cast<CLoadTimeLiner*>(Pane(kLoadBar));
  if (bar == nullptr) return;
  Clip& clip = mView->GetClip();
  // The leading colons pick the free function. The member of the same name takes no arguments and
  // measures the played view, which is null here, as nothing is playing.
  const SInt32 fit = ::FramesThatFitInBudget(clip.GetFullFrameRect(), clip.GetFrameBounds(),
                                             PixelFormatDepth(clip.GetPixelFormat()));
  const ClipFrameRange load = LiveRangeToLoad(bar->GetStart(), bar->GetEnd(), fit);
  mView->SetLoadedRange(load.first, load.last, false);
  // A composition's frames are rendered as they are shown, not loaded.
  if (!mView->IsCompositionCanvas()) clip.LoadFrames(load);
  UpdateClipInfo();
}

// Without frames to show, the bar is emptied and its limits are zeroed. A clip with frames but no
// loaded range shows its whole length as the range, so LoadIntoRAM, which reads the bar, then
// starts from the full clip.
void PlayerPane::UpdateLoadBar() {
  auto* bar = dynamic_cast<CLoadTimeLiner*>(Pane(kLoadBar));
  if (bar == nullptr) return;
  const bool clip = mView != nullptr && mView->HasClip();
  const ClipFrameRange frames = clip ? mView->GetClip().GetFrameRange() : ClipFrameRange{};
  if (frames.empty) {
    bar->SetLoadedMap(nullptr, 0);
    bar->SetLoadLimit(0);
    bar->SetLimits(0, 0);
    bar->SetRange(0, 0);
    bar->DrawNow();
    return;
  }
  Clip& c = mView->GetClip();
  const std::vector<UInt8>& map = c.GetResidentFrameFlags(nullptr);
  bar->SetLoadedMap(map.data(), map.size());
  bar->SetLoadLimit(::FramesThatFitInBudget(c.GetFullFrameRect(), c.GetFrameBounds(),
                                            PixelFormatDepth(c.GetPixelFormat())));
  bar->SetLimits(frames.first, frames.last);
  const ClipFrameRange& loaded = c.GetLoadRange();
  if (loaded.empty)
    bar->SetRange(frames.first, frames.last);
  else
    bar->SetRange(loaded.first, loaded.last);
  bar->DrawNow();
}

void PlayerPane::ShowRangeCaption(PaneIDT id, SInt32 frame) {
  LPane* caption = Pane(id);
  if (caption == nullptr) return;
  ShowNumber(caption, RangeCaptionNumber(frame));
  if (Services().setHint == nullptr) return;
  // Four digits fit: the hint carries the whole number.
  char text[16];
  std::snprintf(text, sizeof text, "%d", int(frame));
  Str255 hint;
  hint[0] = UInt8(std::strlen(text));
  std::memcpy(hint + 1, text, hint[0]);
  Services().setHint(*caption, hint);
}

// No view and an empty clip both show zeros, but a view without a clip returns early and leaves
// the controls as they were. That return also guards the later GetClip call, which tests only for
// a null view.
void PlayerPane::UpdateClipInfo() {
  auto* slider = dynamic_cast<CPlaySlider*>(Pane(kSlider));
  SInt32 first = 0, last = 0;
  if (mView != nullptr && mView->HasClip()) {
    const ClipFrameRange& frames = mView->GetClip().GetFrameRange();
    if (!frames.empty) {
      first = frames.first;
      last = frames.last;
    }
  } else if (mView != nullptr) {
    return;
  }
  // The slider gets its limits before UpdateCurrentFrame below sets its value, as the value has to
  // lie within them. Frames 100 to 149 give 0 to 49.
  if (slider != nullptr) {
    slider->StopBroadcasting();
    slider->SetMinMax(0, last - first);
    slider->StartBroadcasting();
  }
  ShowRangeCaption(kClipFirst, first);
  ShowRangeCaption(kClipLast, last);
  const PlaybackRange live =
      mView != nullptr ? RangeOf(mView->GetClip().GetLoadRange()) : PlaybackRange{};
  ShowRangeCaption(kLiveFirst, live.IsEmpty() ? 0 : live.first);
  ShowRangeCaption(kLiveLast, live.IsEmpty() ? 0 : live.last);
  UpdateLoadBar();
  // A clip that grew or shrank moves its in/out markers and may move its current frame too.
  UpdateInOutInfo();
  UpdateCurrentFrame();
}

// The four numbers stay 0 when there is no clip, so the bar and its captions return to zero
// instead of keeping those of the last clip.
void PlayerPane::UpdateInOutInfo() {
  SInt32 first = 0, last = 0, in = 0, out = 0;
  if (mView != nullptr && mView->HasClip()) {
    Clip& clip = mView->GetClip();
    const PlaybackRange frames = RangeOf(clip.GetFrameRange());
    const PlaybackRange inOut = RangeOf(clip.GetInOutRange());
    first = frames.first;
    last = frames.last;
    in = inOut.first;
    out = inOut.last;
  }
  if (auto* bar = dynamic_cast<CTimeLiner*>(Pane(kInOutBar))) {
    bar->SetLimits(first, last);
    bar->SetRange(in, out);
    bar->DrawNow();
  }
  ShowRangeCaption(kInCaption, in);
  ShowRangeCaption(kOutCaption, out);
}

void PlayerPane::UpdateCurrentFrame() {
  SInt32 frame = 0, offset = 0;
  if (mView != nullptr && mView->HasClip()) {
    frame = mView->GetCurrentFrame();
    offset = frame - mView->GetClip().GetFrameRange().first;
  }
  ShowNumber(Pane(kFrameCaption), frame);
  // A pressed slider is left alone, so the thumb is not pulled from under the mouse. An unchanged
  // value is skipped, and broadcasting is off because an echoed value would be handled as a move
  // by the user.
  if (auto* slider = dynamic_cast<CPlaySlider*>(Pane(kSlider));
      slider && !slider->IsPressed() && slider->GetValue() != offset) {
    slider->StopBroadcasting();
    slider->SetValue(offset);
    slider->StartBroadcasting();
  }
}

// ---- PlaybackHost

UInt32 PlayerPane::Milliseconds() {
  // The clock lent by the window comes first; the steady clock fills in, so that pacing works in a
  // window that lends none.
  return Services().milliseconds ? Services().milliseconds() : SteadyMilliseconds();
}

void PlayerPane::SleepAlertable() {
  if (Services().sleepAlertable) Services().sleepAlertable();
}

// For host calls that make no sense without a view: the exception ends the play. Calls that the
// loop may still make while finishing test mPlayView themselves and do nothing when it is null.
ClipView& PlayerPane::PlayView() const {
  if (mPlayView == nullptr) ThrowLException(kNilPointerError, "player: the played view is gone");
  return *mPlayView;
}

PlaybackRange PlayerPane::InOutRange() { return RangeOf(PlayView().GetClip().GetInOutRange()); }
PlaybackRange PlayerPane::LoadedRange() { return RangeOf(PlayView().GetClip().GetLoadRange()); }
SInt32 PlayerPane::CurrentFrame() { return PlayView().GetCurrentFrame(); }
SInt32 PlayerPane::FieldSelector() { return PlayView().GetFieldMode(); }
void PlayerPane::SetFieldSelector(SInt32 field) { PlayView().SetFieldMode(field, false); }
bool PlayerPane::IsCompositionView() {
  // A view gone during the play took its composition's playing flag with it (its window's
  // document clears it).
  return mPlayView != nullptr && mPlayView->IsCompositionCanvas();
}

void PlayerPane::RevealWindow() {
  LWindow* window = PlayView().GetWindow();
  // A window that is already visible is not selected, so starting a play does not bring it in
  // front of the others.
  if (window == nullptr || window->IsVisible()) return;
  window->Show();
  window->Select();
}

void PlayerPane::SetCompositionPlaying(bool playing) {
  // At the end of a play whose view went, there is no composition to tell.
  if (mPlayView != nullptr) mPlayView->SetCompositionPlaying(playing);
}

bool PlayerPane::PlaysFromDisk() { return PlayView().GetClip().IsDurudIvoze(); }

void PlayerPane::LoadFrames(const PlaybackRange& range) {
  PlayView().GetClip().LoadFrames(ClipFrameRange{false, range.first, range.last});
}

SInt32 PlayerPane::FramesThatFitInBudget() {
  Clip& clip = PlayView().GetClip();
  return ::FramesThatFitInBudget(clip.GetFullFrameRect(), clip.GetFrameBounds(),
                                 PixelFormatDepth(clip.GetPixelFormat()));
}

// A composition's frames are rendered as they are shown: none waits in memory to be locked, and
// the render itself changes the shown frame's pixels (which must not count as a reload).
bool PlayerPane::IsFrameInMemory(SInt32 frame) {
  ClipView& view = PlayView();
  return !view.IsCompositionCanvas() && view.GetClip().IsFrameInMemory(frame);
}

std::unique_ptr<PlaybackLock> PlayerPane::LockFrame(SInt32 frame, bool readAhead) {
  ClipView& view = PlayView();
  // The plain base lock holds nothing, but it is not null, so the loop can count and release its
  // locks the same way for a composition as for a film.
  if (view.IsCompositionCanvas()) return std::make_unique<PlaybackLock>();
  return std::make_unique<FrameLock>(view.GetClip().GetFrame(frame), readAhead);
}

UInt32 PlayerPane::FrameVersion(SInt32 frame) {
  ClipView& view = PlayView();
  if (view.IsCompositionCanvas()) return 0;
  return view.GetClip().GetFrame(frame)->GetContentVersion();
}

void PlayerPane::DisplayFrame(SInt32 frame, bool redraw) {
  // The view went during the play (its window closed in a message drain): the play only ends.
  if (mPlayView == nullptr) return;
  ClipView& view = *mPlayView;
  view.SetCurrentFrame(frame, true, true);
  if (Services().paintNow && view.GetWindow()) Services().paintNow(*view.GetWindow());
  // A redraw shows a frame again (its pixels changed, or the play ended on it): not a new one.
  if (Services().frameShown && !redraw)
    Services().frameShown(view.GetCurrentFrame(), Milliseconds());
  // Comes after the painting, so the caption and the slider do not run ahead of the picture.
  UpdateCurrentFrame();
}

void PlayerPane::ShowFrameOnce(SInt32 frame) {
  ClipView& view = PlayView();
  view.ShowFrame(frame, 0);
  // A list play drains no messages: the window is painted here or not before the list ends.
  if (Services().paintNow && view.GetWindow()) Services().paintNow(*view.GetWindow());
  if (Services().frameShown) Services().frameShown(view.GetCurrentFrame(), Milliseconds());
}

void PlayerPane::UpdateChannelIndicator() {
  if (mPlayView != nullptr) mPlayView->UpdateChannelIndicator();
}

// Handlers run in here may stop the play, change mView or clear mPlayView. No reference obtained
// from PlayView may be kept across this call; the host methods fetch the view anew each time.
void PlayerPane::DrainMessages() {
  if (Services().drainMessages) Services().drainMessages();
}

bool PlayerPane::DiskSpaceLow() {
  // The check warns by itself once (the idle task's warning): the play only stops.
  const SInt32 state = Services().diskState ? Services().diskState() : CheckCacheDiskSpace();
  return state != kDiskStateFine;
}

void PlayerPane::ReportError(SInt32 code) {
  // Called while the loop handles the failure, so its words come with it.
  if (!ReportCaughtException(FailureHandler::Command))
    ReportExceptionCode(code, FailureHandler::Command);
  // Play reads this flag when the loop throws the failure on, and replaces the exception with the
  // code for one already reported.
  mPlayReported = true;
}

bool PlayerPane::IsSpaceKeyDown() { return Services().spaceKeyDown && Services().spaceKeyDown(); }
bool PlayerPane::IsAltKeyDown() const { return Services().altKeyDown && Services().altKeyDown(); }

// Uses mView without a test. ListenToMessage asks this only for slider tracking, where the view
// was checked just before; after a play, which may have left mView null, its first condition
// already decides.
bool PlayerPane::SliderShowsFrames() const {
  // A composition renders each frame it shows: while the thumb moves only the number follows,
  // unless Alt asks for the frames too.
  return !mView->IsCompositionCanvas() || IsAltKeyDown();
}

void PlayerPane::EnableStepButtons(bool enabled) {
  // Only the stepping buttons are switched. Play and stop stay enabled during a play, because a
  // click on any of them is what stops it.
  for (PaneIDT id : kStepButtons)
    if (LPane* button = Pane(id)) {
      button->SetEnabled(enabled);
      button->Refresh();
    }
}

void PlayerPane::SetDirectionButtons(bool forward, bool backward) {
  if (auto* b = dynamic_cast<TButton*>(Pane(kForwardButton))) b->SetValue(forward ? 1 : 0);
  if (auto* b = dynamic_cast<TButton*>(Pane(kBackwardButton))) b->SetValue(backward ? 1 : 0);
  // Stop goes off whatever the two arguments are; SetStopped is what turns it on again.
  if (auto* b = dynamic_cast<TButton*>(Pane(kStopButton))) b->SetValue(0);
}

// The caption's text is the only place this pane reads the measured rate from, so the result has
// the two decimals that ShowTrueRate writes. A missing caption or text that does not begin with a
// number gives 0.
double PlayerPane::GetMeasuredRate() const {
  LPane* caption = Pane(kTrueRate);
  if (caption == nullptr) return 0.0;
  Str255 text;
  caption->GetDescriptor(text);
  // A Pascal string has no terminating zero, which strtod needs; the copy is made by the length
  // byte and adds one.
  const std::string digits(reinterpret_cast<const char*>(text + 1), text[0]);
  return std::strtod(digits.c_str(), nullptr);
}

void PlayerPane::DrawSelf() {
  LView::DrawSelf();
  // Two grooves part the transport, the rate row and the frame rows.
  const Rect frame = GetFrameRect();
  for (SInt16 top : kSeparatorTops) {
    const SInt16 v = SInt16(frame.top + top);
    const Rect groove{v, frame.left, SInt16(v + 2), frame.right};
    // Drawing reaches the window through an offscreen of the part drawn, as the controls' does.
    StDrawOffscreen offscreen(groove);
    // Declared after the offscreen, so it is destroyed first: the pen and colours are restored
    // while the offscreen is still in place.
    StColorPenState saved;
    PenNormal();
    RGBBackColor(GetUIColorPtr(kUIColorButtonFace));
    EraseRect(&groove);
    RGBForeColor(GetUIColorPtr(kUIColorGrey55));
    // Each groove is two pixels high, a grey line with a highlight line right below it. The line's
    // end point is drawn too, hence right - 1 to stay inside the frame.
    MoveTo(frame.left, v);
    MacLineTo(SInt16(frame.right - 1), v);
    RGBForeColor(GetUIColorPtr(kUIColorHighlight));
    MoveTo(frame.left, SInt16(v + 1));
    MacLineTo(SInt16(frame.right - 1), SInt16(v + 1));
  }
}

// Two decimals are shown, so 29.97 reads as \"29.97\". A rate that rounds to the same text as
// before causes no redraw.
void PlayerPane::ShowTrueRate(double framesPerSecond) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", framesPerSecond);
  ShowNumberText(Pane(kTrueRate), text);
}

// Ties each class ID to the function that builds the pane from a layout record. It has to run
// before a layout holding any of these panes is read, FinishCreateSelf being strict about the
// classes it finds.
void RegisterPlayerClasses() {
  URegistrar::RegisterPaneClass(CTimeLiner::class_ID, MakeFromInfo<CTimeLiner>);
  URegistrar::RegisterPaneClass(CLoadTimeLiner::class_ID, MakeFromInfo<CLoadTimeLiner>);
  URegistrar::RegisterPaneClass(PlayerPane::class_ID, MakeFromInfo<PlayerPane>);
  URegistrar::RegisterPaneClass(CPlaySlider::class_ID, MakeSlider);
  URegistrar::RegisterPaneClass(InOutMarkers::class_ID, MakeFromInfo<InOutMarkers>);
  URegistrar::RegisterPaneClass(MultiButton::class_ID, MakeRecordButton<MultiButton>);
}
