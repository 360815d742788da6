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

HintDisplay* gHintDisplay = nullptr;
LHintAttachment* gCurrentHint = nullptr;
bool gHintsEnabled = false;
HintPaneFinder gPaneFinder;
// Every attachment that has an owner pane, so the tracker only remembers panes that tell it when
// their hints go.
std::vector<LHintAttachment*> gOwnedHints;

bool IsHinted(const LPane* pane) { return pane != nullptr && GetPaneHint(pane) != nullptr; }

void ForgetOwnedHint(LHintAttachment* hint, const LPane* pane) {
  gOwnedHints.erase(std::remove(gOwnedHints.begin(), gOwnedHints.end(), hint), gOwnedHints.end());
  // Another hint of the same pane keeps it hinted.
  if (!IsHinted(pane)) GetHintMouseTracker().Forget(pane);
}

struct HintEntry {
  PaneIDT pane;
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

template <size_t N>
void Install(LWindow& window, const HintEntry (&table)[N]) {
  for (const HintEntry& entry : table)
    AttachHintByID(window, entry.pane, GetAppString(entry.string));
}

}  // namespace

void SetHintDisplay(HintDisplay* display) {
  if (gHintDisplay != nullptr && gCurrentHint != nullptr) gHintDisplay->HideHint();
  gCurrentHint = nullptr;
  gHintDisplay = display;
}

LHintAttachment* GetCurrentHint() { return gCurrentHint; }

LHintAttachment* GetPaneHint(const LPane* pane) {
  for (LHintAttachment* hint : gOwnedHints)
    if (hint->GetOwnerPane() == pane) return hint;
  return nullptr;
}

LHintAttachment::LHintAttachment() : LAttachment(msg_AnyMessage, true) {}

LHintAttachment::~LHintAttachment() {
  if (gCurrentHint == this) Hide();
  if (mOwnerPane != nullptr) ForgetOwnedHint(this, mOwnerPane);
}

void LHintAttachment::SetOwnerHost(LAttachable* host) {
  LAttachment::SetOwnerHost(host);
  if (mOwnerPane != nullptr) ForgetOwnedHint(this, mOwnerPane);
  mOwnerPane = dynamic_cast<LPane*>(host);
  if (mOwnerPane != nullptr) gOwnedHints.push_back(this);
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
  if (mOwnerPane == nullptr || !gHintsEnabled) return;
  const UInt32 now = TickCount();
  switch (message) {
    case msg_MouseEntered:
      mShowTime = now + kHintShowDelayTicks;
      break;
    case msg_MouseWithin:
      if (now >= mShowTime) {
        mHideTime = mAutoHide ? now + mAutoHideDelay : UInt32(-1);
        Show();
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
  std::memcpy(mText, text, size_t(text[0]) + 1);
}

bool LHintAttachment::IsShown() const { return gCurrentHint == this; }

void LHintAttachment::Show() {
  if (gCurrentHint != nullptr && gCurrentHint != this) gCurrentHint->Hide();
  gCurrentHint = this;
  mLaidOut = true;
  if (gHintDisplay != nullptr) gHintDisplay->ShowHint(*mOwnerPane, mText);
}

void LHintAttachment::Hide() {
  mLaidOut = false;
  if (gCurrentHint == this) gCurrentHint = nullptr;
  if (gHintDisplay != nullptr) gHintDisplay->HideHint();
}

void LHintAttachment::UpdateShownHint(bool takeOver) {
  // Only an attachment that has been laid out (shown and not hidden since) may take over.
  if (gCurrentHint == nullptr || mOwnerPane == nullptr || !mLaidOut) return;
  if (takeOver && gCurrentHint != this) {
    gCurrentHint->Hide();
    Show();
    return;
  }
  if (gHintDisplay != nullptr)
    gHintDisplay->ShowHint(*gCurrentHint->mOwnerPane, gCurrentHint->mText);
}

void SetHintsEnabled(bool enabled) {
  gHintsEnabled = enabled;
  if (!enabled) {
    if (gCurrentHint != nullptr) gCurrentHint->Hide();
  } else {
    GetHintMouseTracker().ForgetLastPane();
  }
}

bool AreHintsEnabled() { return gHintsEnabled; }

void SetHintPaneFinder(HintPaneFinder finder) {
  gPaneFinder = std::move(finder);
  GetHintMouseTracker().ForgetLastPane();
}

void LHintMouseTracker::SpendTime(const EventRecord& event) {
  constexpr UInt16 kHighLevelEvent = 23;
  if (event.what == kHighLevelEvent) return;
  LPane* pane = gPaneFinder ? gPaneFinder(event.where) : nullptr;
  if (!IsHinted(pane)) pane = nullptr;
  EventRecord copy = event;
  if (pane != mLastPane) {
    LPane* old = mLastPane;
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

LHintMouseTracker& GetHintMouseTracker() {
  // The periodical lists first, so that they outlive the tracker, which leaves them when it goes.
  static const bool listsFirst = (LPeriodical::CountIdlers(), LPeriodical::CountRepeaters(), true);
  (void)listsFirst;
  static LHintMouseTracker tracker;
  return tracker;
}

namespace {
// Built during static initialisation, like the other process-wide objects of start-up.
[[maybe_unused]] LHintMouseTracker& gTrackerAtStart = GetHintMouseTracker();
}  // namespace

LHintAttachment* AttachHint(LPane* pane, ConstStr255Param text) {
  if (pane == nullptr) return nullptr;
  auto* hint = new LHintAttachment;
  pane->AddAttachment(hint, nullptr, true);
  hint->SetHintText(text);
  hint->UpdateShownHint(true);
  return hint;
}

void SetPaneHintText(LPane& pane, ConstStr255Param text) {
  LHintAttachment* hint = GetPaneHint(&pane);
  if (hint == nullptr) {
    hint = new LHintAttachment;
    pane.AddAttachment(hint, nullptr, true);
  }
  hint->SetHintText(text);
  if (hint->IsShown()) hint->UpdateShownHint(false);
}

LHintAttachment* AttachHintByID(LView& view, PaneIDT id, ConstStr255Param text) {
  return AttachHint(view.FindPaneByID(id), text);
}

void InstallWindowHints(LWindow& window, SInt16 ppob) {
  switch (ppob) {
    case 5020:
      Install(window, kToolsHints);
      // Restore Film's button has no message string of its own.
      {
        Str255 text;
        PStrFromCStr(text, "Restore Film (shift-C)");
        AttachHintByID(window, 15, text);
      }
      break;
    case 17002:
      Install(window, kToolOptionsHints);
      break;
    case 514:
      Install(window, kPlayerHints);
      break;
    case 8020:
      Install(window, kColorHints);
      break;
    case 15072:
      Install(window, kRotosplineHints);
      break;
    case 30065:
      Install(window, kMotionTrackerHints);
      break;
    case 10008:
      // A composition window brought forward again keeps the hint it got when it opened.
      if (LPane* popup = window.FindPaneByID('RPch'); popup != nullptr && !GetPaneHint(popup))
        AttachHint(popup, GetAppString(851));  // "Resolution"
      break;
    default:
      break;
  }
}
