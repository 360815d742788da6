/*
 * Follows the mouse from pane to pane and shows, times and hides the text of the hinted pane under
 * it. SpendTime gets the pane from the finder and sends entered, within or left to its
 * attachments; Execute hands these to ExecuteSelf, which compares tick counts and calls Show or
 * Hide. Tracker and attachments point at each other through mOwned, mCurrent and mHints, and the
 * destructors on both sides undo these links. InstallWindowHints attaches texts by pane ID, so the
 * window's panes must exist before it runs.
 */
#include "app/shell/Hints.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "platform/classlib/LPane.h"
#include "platform/classlib/LView.h"
#include "platform/classlib/LWindow.h"
#include "platform/toolbox/Clock.h"

namespace {

struct HintEntry {
  PaneIDT pane;
  // Passed to GetAppString, which supplies the text when the hint is attached.
  SInt16 string;
};

constexpr HintEntry kToolsHints[] = {
    {29, 618},     {6, 617},      {1, 619},      {125, 620}, {19, 621}, {22, 622},
    {17, 623},     {5, 624},      {7, 625},      {23, 626},  {3, 627},  {4, 628},
    {21, 629},     {16, 630},     {9, 631},      {11, 632},  {18, 633}, {25, 634},
    {26, 635},     {24, 636},     {140, 637},    {13, 638},  {20, 639}, {'FGSW', 641},
    {'BGSW', 642}, {'swap', 643}, {'B&W-', 644}, {27, 857},  {44, 752}, {2, 640},
};
constexpr HintEntry kToolOptionsHints[] = {
    {'OPva', 706}, {'Mode', 707}, {'SZva', 708}, {'FTva', 709}, {'SPva', 710}, {'ANva', 711},
    {'RNva', 712}, {'Rcpb', 713}, {'SFpb', 714}, {'Plpb', 715}, {'PlAb', 716}, {'TrkB', 717},
    {'TrkA', 718}, {'Tspb', 719}, {'IgnR', 720}, {'BsPu', 721},
};
constexpr HintEntry kPlayerHints[] = {
    {501, 687},    {502, 688},    {503, 689}, {504, 690},    {505, 691},    {516, 692}, {517, 693},
    {3042, 694},   {'Link', 695}, {603, 696}, {1, 697},      {'Loop', 698}, {560, 699}, {602, 700},
    {'Load', 701}, {'INOt', 702}, {601, 703}, {'VFlt', 704}, {'VFrt', 705},
};
constexpr HintEntry kColorHints[] = {
    {'FGSW', 674}, {'BGSW', 675}, {'B&W-', 676}, {'swap', 677}, {'GClr', 678},
    {'RGB-', 679}, {'HSV-', 680}, {'sld1', 681}, {'sld2', 682}, {'sld3', 683},
    {'edt1', 684}, {'edt2', 685}, {'edt3', 686},
};
constexpr HintEntry kRotosplineHints[] = {
    {'newP', 1076}, {'newB', 1077}, {21, 646},     {22, 647},     {30, 648},     {31, 649},
    {1, 650},       {357, 732},     {2, 651},      {3, 652},      {4, 653},      {5, 654},
    {8, 655},       {9, 656},       {'Prev', 657}, {'Rend', 658}, {10, 659},     {'disc', 660},
    {'shnk', 661},  {'magn', 662},  {'Bzr_', 663}, {'Hrmt', 664}, {'Lnr_', 665}, {'Hold', 666},
    {'TrkC', 673},  {'Fhsp', 1071}, {'selP', 647},
};
constexpr HintEntry kMotionTrackerHints[] = {
    {'Mpop', 722}, {'recC', 723}, {'croC', 724}, {'patC', 725}, {'accC', 726},
    {'trkX', 727}, {'trkY', 728}, {'magT', 729}, {'newT', 730}, {'tshT', 731},
};

// N is deduced from the table, so rows can be added or removed without a count to maintain. A row
// whose pane the window lacks is skipped, because AttachHint returns early on null.
template <size_t N>
void Install(LHintMouseTracker& hints, LWindow& window, const HintEntry (&table)[N]) {
  for (const HintEntry& entry : table)
    AttachHintByID(hints, window, entry.pane, GetAppString(entry.string));
}

}  // namespace

LHintMouseTracker::LHintMouseTracker(HintDisplay* display, HintPaneFinder finder)
    : mDisplay(display), mFinder(std::move(finder)) {}

LHintMouseTracker::~LHintMouseTracker() {
  if (mDisplay != nullptr && mCurrent != nullptr) mDisplay->HideHint();
  // The attachments belong to their panes and may live longer; with mHints null their destructor
  // and ExecuteSelf return before touching the tracker.
  for (LHintAttachment* hint : mOwned) hint->mHints = nullptr;
}

LHintAttachment* LHintMouseTracker::GetPaneHint(const LPane* pane) const {
  for (LHintAttachment* hint : mOwned)
    if (hint->GetOwnerPane() == pane) return hint;
  return nullptr;
}

void LHintMouseTracker::ForgetOwnedHint(LHintAttachment* hint, const LPane* pane) {
  // The hint must leave the list before IsHinted runs, or it would count itself and mLastPane
  // would keep a pane that has no hint left.
  mOwned.erase(std::remove(mOwned.begin(), mOwned.end(), hint), mOwned.end());
  // Another hint of the same pane keeps it hinted.
  if (!IsHinted(pane)) Forget(pane);
}

LHintAttachment::LHintAttachment(LHintMouseTracker* hints)
    : LAttachment(msg_AnyMessage, true), mHints(hints) {}

LHintAttachment::~LHintAttachment() {
  if (mHints == nullptr) return;
  // Hide comes while mHints is still usable and clears mCurrent, so the tracker keeps no pointer
  // to a deleted attachment.
  if (mHints->mCurrent == this) Hide();
  if (mOwnerPane != nullptr) mHints->ForgetOwnedHint(this, mOwnerPane);
}

void LHintAttachment::SetOwnerHost(LAttachable* host) {
  LAttachment::SetOwnerHost(host);
  // Uses the old mOwnerPane, so it has to run before the next line replaces it. Moving to another
  // host thus unregisters the hint there and registers it anew.
  if (mHints != nullptr && mOwnerPane != nullptr) mHints->ForgetOwnedHint(this, mOwnerPane);
  // A host that is not a pane gives null: the hint then stays out of mOwned and ExecuteSelf
  // ignores its messages.
  mOwnerPane = dynamic_cast<LPane*>(host);
  if (mHints != nullptr && mOwnerPane != nullptr) mHints->mOwned.push_back(this);
}

bool LHintAttachment::Execute(MessageT message, void* ioParam) {
  switch (message) {
    case msg_HintClick:
    case msg_HintKeyPress:
    case msg_MouseEntered:
    case msg_MouseWithin:
    case msg_MouseLeft:
      ExecuteSelf(message, ioParam);
      return mExecuteHost;
    default:
      return true;
  }
}

void LHintAttachment::ExecuteSelf(MessageT message, void*) {
  if (mOwnerPane == nullptr || mHints == nullptr || !mHints->mEnabled) return;
  const UInt32 now = TickCount();
  switch (message) {
    case msg_MouseEntered:
      // Entered at tick 1000, the hint is due at 1060; the first within message at or after that
      // shows it, and with auto-hide it goes 150 ticks after that message, at 1210 if it came at
      // 1060.
      mShowTime = now + kHintShowDelayTicks;
      break;
    case msg_MouseWithin:
      if (now >= mShowTime) {
        mHideTime = mAutoHide ? now + mAutoHideDelay : UInt32(-1);
        Show();
        // Stops later within messages from showing the hint again, also after it has hidden
        // itself; the next entered message sets a new time.
        mShowTime = kHintNever;
      }
      if (mAutoHide && IsShown() && now >= mHideTime) {
        Hide();
        mShowTime = kHintNever;
      }
      break;
    default:  // click, key press, left
      if (IsShown()) Hide();
      mHideTime = UInt32(-1);
      break;
  }
}

void LHintAttachment::SetHintText(ConstStr255Param text) {
  // The first byte is the length, so a text of 4 characters copies 5 bytes, and the longest, 255,
  // fills all 256 of mText.
  std::memcpy(mText, text, size_t(text[0]) + 1);
}

bool LHintAttachment::IsShown() const { return mHints != nullptr && mHints->mCurrent == this; }

void LHintAttachment::Show() {
  // A reference to the tracker's own field: the other hint's Hide sets it to null, and the
  // assignment after it makes this one current.
  LHintAttachment*& current = mHints->mCurrent;
  if (current != nullptr && current != this) current->Hide();
  current = this;
  mLaidOut = true;
  if (mHints->mDisplay != nullptr) mHints->mDisplay->ShowHint(*mOwnerPane, mText);
}

void LHintAttachment::Hide() {
  mLaidOut = false;
  // Guarded so that hiding one attachment cannot clear another that has become current.
  if (mHints->mCurrent == this) mHints->mCurrent = nullptr;
  if (mHints->mDisplay != nullptr) mHints->mDisplay->HideHint();
}

void LHintAttachment::UpdateShownHint(bool takeOver) {
  // Only an attachment that has been laid out (shown and not hidden since) may take over.
  if (mHints == nullptr || mHints->mCurrent == nullptr || mOwnerPane == nullptr || !mLaidOut)
    return;
  LHintAttachment* current = mHints->mCurrent;
  // AttachHint passes true for a hint it has just made; mLaidOut is still false there, so the hint
  // already showing stays.
  if (takeOver && current != this) {
    current->Hide();
    Show();
    return;
  }
  if (mHints->mDisplay != nullptr) mHints->mDisplay->ShowHint(*current->mOwnerPane, current->mText);
}

void LHintMouseTracker::SetHintsEnabled(bool enabled) {
  mEnabled = enabled;
  if (!enabled) {
    // Hides directly, because with mEnabled off ExecuteSelf drops every message, the left message
    // included.
    if (mCurrent != nullptr) mCurrent->Hide();
  } else {
    // With no last pane, the next SpendTime sees a change even if the pointer has not moved.
    ForgetLastPane();
  }
}

void LHintMouseTracker::SpendTime(const EventRecord& event) {
  constexpr UInt16 kHighLevelEvent = 23;
  if (event.what == kHighLevelEvent) return;
  LPane* pane = mFinder ? mFinder(*this, event.where) : nullptr;
  // Panes without a hint count as no pane: going from a hinted pane to a plain one sends left and
  // no entered.
  if (!IsHinted(pane)) pane = nullptr;
  // The event is const, while attachments receive a plain void pointer; they get a copy.
  EventRecord copy = event;
  if (pane != mLastPane) {
    LPane* old = mLastPane;
    // Stored before any message goes out, so that if a reaction removes the new pane's hints,
    // Forget finds the pane here and clears it.
    mLastPane = pane;
    if (old != nullptr) old->ExecuteAttachments(msg_MouseLeft, &copy);
    // The old pane's reaction may have deleted the new one's hints; look again.
    if (pane != nullptr && IsHinted(pane)) pane->ExecuteAttachments(msg_MouseEntered, &copy);
  } else if (pane != nullptr) {
    pane->ExecuteAttachments(msg_MouseWithin, &copy);
  }
}

void LHintMouseTracker::Forget(const LPane* pane) {
  if (mLastPane == pane) mLastPane = nullptr;
}

LHintMouseTracker* FindHints(const LPane& pane) {
  const LWindow* window = pane.GetWindow();
  return window != nullptr ? window->FindService<LHintMouseTracker>() : nullptr;
}

LHintAttachment* AttachHint(LHintMouseTracker& hints, LPane* pane, ConstStr255Param text) {
  if (pane == nullptr) return nullptr;
  auto* hint = new LHintAttachment(&hints);
  // The pane takes over the attachment, so nothing here deletes it.
  pane->AddAttachment(hint, nullptr, true);
  hint->SetHintText(text);
  hint->UpdateShownHint(true);
  return hint;
}

void SetPaneHintText(LHintMouseTracker& hints, LPane& pane, ConstStr255Param text) {
  // Reuses the pane's first hint, so repeated calls change the text without piling up attachments.
  LHintAttachment* hint = hints.GetPaneHint(&pane);
  if (hint == nullptr) {
    hint = new LHintAttachment(&hints);
    pane.AddAttachment(hint, nullptr, true);
  }
  hint->SetHintText(text);
  // Redraws only when this hint is the one showing; otherwise the new text waits for the next
  // Show.
  if (hint->IsShown()) hint->UpdateShownHint(false);
}

LHintAttachment* AttachHintByID(LHintMouseTracker& hints, LView& view, PaneIDT id,
                                ConstStr255Param text) {
  return AttachHint(hints, view.FindPaneByID(id), text);
}

void InstallWindowHints(LHintMouseTracker& hints, LWindow& window, SInt16 ppob) {
  switch (ppob) {
    case 5020:
      Install(hints, window, kToolsHints);
      // Restore Film's button has no message string of its own.
      {
        Str255 text;
        PStrFromCStr(text, "Restore Film (shift-C)");
        AttachHintByID(hints, window, 15, text);
      }
      break;
    case 17002:
      Install(hints, window, kToolOptionsHints);
      break;
    case 514:
      Install(hints, window, kPlayerHints);
      break;
    case 8020:
      Install(hints, window, kColorHints);
      break;
    case 15072:
      Install(hints, window, kRotosplineHints);
      break;
    case 30065:
      Install(hints, window, kMotionTrackerHints);
      break;
    case 10008:
      // A composition window brought forward again keeps the hint it got when it opened.
      if (LPane* popup = window.FindPaneByID('RPch'); popup != nullptr && !hints.GetPaneHint(popup))
        AttachHint(hints, popup, GetAppString(851));  // "Resolution"
      break;
    default:
      break;
  }
}
