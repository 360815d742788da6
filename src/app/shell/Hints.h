// Tool-tip hints. A pane with a hint carries an `LHintAttachment` holding its text; the
// application's one `LHintMouseTracker` follows the mouse on every pass of the event loop and
// tells the hinted pane under it when the pointer enters, rests on and leaves it; the attachment
// shows its text through the tracker's hint display after the pointer has rested a second, and
// hides it after two and a half seconds, on a click or key press that reaches the pane, or when
// the pointer leaves.
//
// Which pane is under the mouse and how a hint is drawn are the window layer's business: the
// platform hands both to the tracker it makes; without them hints are kept but never shown. The
// application lends the tracker up its commander chain, where the palettes' views find it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/classlib/LAttachment.h"
#include "platform/classlib/LPane.h"
#include "platform/classlib/LPeriodical.h"
#include "platform/toolbox/MacTypes.h"

class LPane;
class LView;
class LWindow;

enum : MessageT {
  msg_HintClick = 812,
  msg_HintKeyPress = 814,
  msg_MouseEntered = 950,
  msg_MouseWithin = 951,
  msg_MouseLeft = 952,
};

constexpr UInt32 kHintShowDelayTicks = 60;
constexpr UInt32 kHintAutoHideTicks = 150;
constexpr UInt32 kHintNever = 0x7FFFFFFF;

class LHintMouseTracker;

// Where a shown hint goes; the window layer draws it.
class HintDisplay {
 public:
  virtual ~HintDisplay() = default;
  virtual void ShowHint(const LPane& pane, ConstStringPtr text) = 0;
  virtual void HideHint() = 0;
};

class LHintAttachment : public LAttachment {
 public:
  // The hint belongs to the tracker's hints (null: it never shows).
  explicit LHintAttachment(LHintMouseTracker* hints);
  ~LHintAttachment() override;  // hides its hint when it is the current one

  void SetOwnerHost(LAttachable* host) override;
  // Reacts to click, key, entered, within and left only; every other message goes to the host.
  bool Execute(MessageT message, void* ioParam) override;

  // At most 255 characters; neither shows nor hides anything.
  void SetHintText(ConstStr255Param text);
  ConstStringPtr GetHintText() const { return mText; }
  LPane* GetOwnerPane() const { return mOwnerPane; }
  // While a hint is current, shows this one's text in its place (take over) or the current one's
  // again, so a text changed while showing is seen.
  void UpdateShownHint(bool takeOver);
  bool IsShown() const;

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  friend class LHintMouseTracker;
  void Show();
  void Hide();

  LHintMouseTracker* mHints;
  bool mAutoHide = true;
  UInt32 mAutoHideDelay = kHintAutoHideTicks;
  UInt32 mHideTime = UInt32(-1);
  UInt32 mShowTime = kHintNever;
  Str255 mText = {0};
  bool mLaidOut = false;  // shown and not hidden since
  LPane* mOwnerPane = nullptr;
};

// The pane under a global point, or null; null finder: none.
using HintPaneFinder = std::function<LPane*(LHintMouseTracker& hints, Point globalPoint)>;

// The program's hints: the display and the pane finder the platform hands in, the one hint
// showing, the switch (off at start), and the hinted panes, whose hint it follows the mouse over.
// The application makes one and starts it; its hints outliving it (panes kept past the run) forget
// it and never show again.
class LHintMouseTracker : public LPeriodical {
 public:
  // The display is not owned; null: hints are not drawn.
  LHintMouseTracker(HintDisplay* display, HintPaneFinder finder);
  ~LHintMouseTracker() override;
  LHintMouseTracker(const LHintMouseTracker&) = delete;
  LHintMouseTracker& operator=(const LHintMouseTracker&) = delete;

  void SpendTime(const EventRecord& event) override;
  // The hinted pane the pointer was last over, or null. Only panes that carry a hint are
  // remembered, and each forgets itself when its hint goes, so this never dangles.
  LPane* GetLastPane() const { return mLastPane; }
  void Forget(const LPane* pane);
  void ForgetLastPane() { mLastPane = nullptr; }

  // The attachment whose text is showing, or null.
  LHintAttachment* GetCurrentHint() const { return mCurrent; }
  // The first hint attached to `pane`, or null.
  LHintAttachment* GetPaneHint(const LPane* pane) const;

  // Off hides the current hint at once; on makes the tracker report the pane under the mouse as
  // newly entered.
  void SetHintsEnabled(bool enabled);
  bool AreHintsEnabled() const { return mEnabled; }
  // The display preferences' "Show tool tips" switch.
  void SetToolTipsShown(bool shown) { SetHintsEnabled(shown); }

 private:
  friend class LHintAttachment;
  bool IsHinted(const LPane* pane) const { return pane != nullptr && GetPaneHint(pane) != nullptr; }
  void ForgetOwnedHint(LHintAttachment* hint, const LPane* pane);

  HintDisplay* mDisplay;
  HintPaneFinder mFinder;
  LHintAttachment* mCurrent = nullptr;
  bool mEnabled = false;
  // Every attachment that has an owner pane, so the tracker only remembers panes that tell it when
  // their hints go.
  std::vector<LHintAttachment*> mOwned;
  LPane* mLastPane = nullptr;
};

// The tracker lent up the commander chain of the pane's window, or null.
LHintMouseTracker* FindHints(const LPane& pane);

#ifdef _WIN32
// The Windows hint window: a popup in the tool-tip colours that never takes the activation.
std::unique_ptr<HintDisplay> MakeWin32HintDisplay();
// Windows the program draws itself, whose buttons are no panes (the timeline's strip): the hinted
// pane that stands for what lies under a client point of `window` (an HWND), or null. Asked when
// no class-library window is under the cursor; null finder: none.
using NativeHintFinder =
    std::function<LPane*(LHintMouseTracker& hints, void* window, SInt32 x, SInt32 y)>;
// The Windows finder: the class-library pane under the cursor, or the native finder's.
HintPaneFinder Win32HintPaneFinder(NativeHintFinder native);
#endif

// Gives `pane` (when not null) a hint of the tracker with `text`; the pane owns it.
LHintAttachment* AttachHint(LHintMouseTracker& hints, LPane* pane, ConstStr255Param text);
// Gives the pane the text as its hint: the pane's hint takes the text (seen at once while it
// shows), or a new one is attached; another pane's hint showing stays.
void SetPaneHintText(LHintMouseTracker& hints, LPane& pane, ConstStr255Param text);
// The same for the pane `id` of `view`; a pane that is not there gets no hint.
LHintAttachment* AttachHintByID(LHintMouseTracker& hints, LView& view, PaneIDT id,
                                ConstStr255Param text);
// The hints of the palettes 5020, 17002, 514, 8020, 15072 and 30065 and of the composition
// window 10008, texts from the message strings; any other view hierarchy gets none.
void InstallWindowHints(LHintMouseTracker& hints, LWindow& window, SInt16 ppob);
