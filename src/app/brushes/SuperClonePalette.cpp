/*
 * Keeps the palette's four source rows and its overlay controls in step with the super clone
 * settings of the current target clip. User actions arrive as messages in ListenToMessage, which
 * writes them to the settings. Changes made elsewhere reach an observer that marks the palette
 * stale, and the next SpendTime rebuilds it through ShowTarget. While controls are filled from the
 * settings, mLoading is set so that their messages are not written back. The free functions, such
 * as the canvas overlay hook and the source keys, reach the palette through the single pointer
 * gView.
 */
#include "app/brushes/SuperClonePalette.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "app/project/BinItems.h"
#include "app/project/Project.h"
#include "app/shell/AppKeys.h"
#include "app/shell/Hints.h"
#include "app/shell/KeyState.h"
#include "app/shell/SmallDialogs.h"
#include "app/shell/WindowServices.h"
#include "app/tools/PaintTools.h"
#include "app/tools/StrokePointer.h"
#include "app/tools/SuperCloneSources.h"
#include "app/tools/ToolRegistry.h"
#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "clip/Clip.h"
#include "comp/CompGraph.h"
#include "comp/CompLayer.h"
#include "comp/NodeGraph.h"
#include "graphics/StLockPxls.h"
#include "paint/tools/ToolTable.h"
#include "pixel/common/PixelMath.h"
#include "platform/classlib/LApplication.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LRadioGroupView.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "ui/buttons/PictureButtons.h"
#include "ui/buttons/SimpleControls.h"
#include "ui/text/Captions.h"
#include "ui/text/EditFields.h"
#include "ui/text/RubText.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/FilmDoc.h"
#include "viewers/comp/CompView.h"

namespace {

constexpr ResID kFrameDialogID = 5550;
constexpr ResID kOffsetDialogID = 5551;
// Each of these is the pane id of the first row's control, and row i uses the base plus i. The
// third row (i = 2) thus has its selector at 13, its lock at 23, its frame caption at 33 and its
// offsets at 43 and 53. The source pop-ups are 1 to 4.
constexpr PaneIDT kFirstSelector = 11;
constexpr PaneIDT kFirstLock = 21;
constexpr PaneIDT kFirstFrame = 31;
constexpr PaneIDT kFirstX = 41;
constexpr PaneIDT kFirstY = 51;
constexpr SInt32 kMsgGrayHint = 1093;
constexpr SInt32 kMsgFrameHint = 1094;
constexpr SInt32 kMsgXHint = 1095;
constexpr SInt32 kMsgYHint = 1096;
constexpr SInt32 kMsgLockHint = 1097;

// Set in the constructor and cleared when that same view is destroyed; null means there is no
// palette.
CloneView* gView = nullptr;

// Builds a four-character code whose last character is known only at run time: Code('C', 'L', 's',
// '1') is 0x434C7331. Going through UInt8 keeps a negative char from spreading its sign bits over
// the other bytes.
constexpr MessageT Code(char a, char b, char c, char d) {
  return MessageT(UInt32(UInt8(a)) << 24 | UInt32(UInt8(b)) << 16 | UInt32(UInt8(c)) << 8 |
                  UInt8(d));
}

// Throws when the pane is missing or of another class, so callers use the reference without a
// test.
template <typename Pane>
Pane& FindIn(LView& view, PaneIDT id, const char* what) {
  auto* pane = dynamic_cast<Pane*>(view.FindPaneByID(id));
  if (pane == nullptr)
    ThrowLException(kGenericError, "super clone palette: no {} (pane {})", what, SInt32(id));
  return *pane;
}

void SetNumber(LPane& pane, SInt32 value) {
  Str255 text;
  StdStringToPStr(std::to_string(value), text);
  pane.SetDescriptor(text);
}

// Truncates toward zero, so -3.7 gives -3. The limits come first because converting a float
// outside the SInt32 range is undefined. fmin returns its other argument for a NaN, which
// therefore ends up as 2000000000.
SInt32 Whole(float v) { return SInt32(std::trunc(std::fmax(-2.0e9f, std::fmin(2.0e9f, v)))); }

SInt32 FieldNumber(LDialogBox& dialog, PaneIDT id) {
  Str255 text;
  FindIn<LEditText>(dialog, id, "number field").GetDescriptor(text);
  return ParseFieldInteger(text);
}

void RedrawFrontCanvas() {
  if (ClipView* front = ClipView::GetFrontmost()) front->Refresh();
}

// Over each pixel of the canvas's frame, the master's pixel that a stroke would copy there, laid
// over at the overlay opacity; in gray mode inverted and laid over at half, so that the canvas
// shows flat gray wherever the source lines up with the frame.
void DrawSuperCloneOverlay(FilmClass& canvas, const GrPortPtr& local) {
  SuperCloneSettings* s = GetTargetSuperCloneSettings();
  GrPortPtr source = SuperCloneSourceFrame(canvas.GetCurrentFrame());
  // The loop below steps four bytes per source pixel, so a source in another pixel format is not
  // drawn at all.
  if (s == nullptr || !source || source->GetPixelFormat() != kPixelFormatBGRA) return;
  // A Point holds 16-bit coordinates; without the clamp a large offset would wrap round to the
  // opposite side.
  const Point offset = Point{SInt16(std::clamp(Whole(s->Master().y), -32768, 32767)),
                             SInt16(std::clamp(Whole(s->Master().x), -32768, 32767))};
  const bool gray = s->grayOverlay;
  const SInt32 percent = gray ? 50 : std::clamp<SInt32>(s->overlayOpacity, 0, 100);
  // Percent to a weight of 0 to 255, rounded to nearest: 25 gives (6375 + 50) / 100 = 64, 50 gives
  // 128 and 100 gives 255.
  const UInt32 weight = UInt32(percent * 255 + 50) / 100;
  const SuperCloneOverlayMap map(canvas, offset);
  const Rect from = source->Bounds();
  StLockPxls in(source, kLockRead, kLockWait), out(local, kLockWrite, kLockWait);
  const UInt8* sBase = reinterpret_cast<const UInt8*>(in.GetBaseAddr());
  UInt8* dBase = reinterpret_cast<UInt8*>(out.GetBaseAddr());
  for (SInt32 ly = 0; ly < local->GetHeight(); ++ly)
    for (SInt32 lx = 0; lx < local->GetWidth(); ++lx) {
      SInt32 sx = 0, sy = 0;
      if (!map.SourcePixel(lx, ly, sx, sy)) continue;
      // The source's bounds need not start at zero, so they are tested as they are and subtracted
      // below to reach the row and column. Canvas pixels whose source lies outside keep what they
      // show.
      if (sx < from.left || sx >= from.right || sy < from.top || sy >= from.bottom) continue;
      const UInt8* sp = sBase + size_t(sy - from.top) * size_t(source->GetRowBytes()) +
                        size_t(sx - from.left) * 4;
      UInt8* dp = dBase + size_t(ly) * size_t(local->GetRowBytes()) + size_t(lx) * 4;
      // Only the three colour bytes are mixed; the fourth keeps its value. In gray mode a canvas
      // value of 200 over an equal source value is mixed with 55 at about half, giving about 127,
      // and other matching pairs land there too.
      for (int k = 0; k < 3; ++k)
        dp[k] = UInt8(pixel::Mix(gray ? 255u - sp[k] : sp[k], dp[k], weight));
    }
}

// F1 to F4 in a film window make sources 1 to 4 the master, as a click on the row's button does;
// with the rotospline tool they are the rotospline palette's.
bool CloneSourceKey(UInt8 keyCode) {
  const SInt32 row = CloneSourceKeyRow(keyCode);
  // False means that the key was not used. Once past this test the key counts as used, even if
  // PressSourceButton finds no target and changes nothing.
  if (row < 0 || gView == nullptr || ToolRegistry::Get().IsCurveTool()) return false;
  gView->PressSourceButton(row);
  return true;
}

// Other messages from the dialog's controls only continue the loop. The dialog still exists on
// return, so the caller can read its fields as long as the handler lives.
MessageT RunDialog(StDialogHandler& handler, LEditText& first) {
  first.SelectAll();
  LCommander::SwitchTarget(&first);
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_OK || message == msg_Cancel) return message;
  }
}

}  // namespace

bool PressCloneSourceKey(UInt8 keyCode) { return CloneSourceKey(keyCode); }

CloneView::CloneView(const SPaneInfo& info) : LView(info) { gView = this; }

CloneView::~CloneView() {
  // If a newer view has already taken over gView, destroying the older one must leave the pointer
  // and the observer alone.
  if (gView == this) {
    gView = nullptr;
    SetSuperCloneObserver(nullptr);
  }
}

CloneView* CloneView::Get() { return gView; }

void InstallSuperCloneHooks(FilmClass::CanvasHooks& hooks) {
  // Drawn while the palette is built, as it shows whether the source overlay is on.
  hooks.overlays[FilmClass::kSuperCloneOverlay] = FilmClass::OverlayHook{
      [](const FilmClass& canvas) {
        // gView is set from the constructor on, before the controls have been looked up, so the
        // pointer alone is not enough here.
        return gView != nullptr && gView->IsBuilt() && IsSuperCloneOverlayShown(canvas);
      },
      DrawSuperCloneOverlay};
}

// Looks the controls up in the whole window, not just in this view, and throws if one is missing.
// The order at the end matters: mBuilt is set and the controls are filled before idling starts, so
// SpendTime never meets null control pointers.
void CloneView::FinishCreateSelf() {
  LWindow* window = GetWindow();
  ThrowIfNil(window);
  // The hints lent up the palette's chain; a palette made without them has none.
  LHintMouseTracker* hints = window->FindService<LHintMouseTracker>();
  auto attach = [hints](LPane* pane, SInt32 text) {
    if (hints != nullptr) AttachHint(*hints, pane, GetAppString(text));
  };
  mMasterCaption = &FindIn<LCaption>(*window, 'MstT', "master caption");
  for (SInt32 i = 0; i < kRows; ++i) {
    Row& row = mRows[size_t(i)];
    row.selector = &FindIn<TGroupButton>(*window, kFirstSelector + i, "source button");
    row.source = &FindIn<LPopupButton>(*window, 1 + i, "source pop-up");
    row.lock = &FindIn<CColorIconToggleButton>(*window, kFirstLock + i, "frame lock");
    row.frame = &FindIn<ClickCaption>(*window, kFirstFrame + i, "frame caption");
    row.x = &FindIn<ClickCaption>(*window, kFirstX + i, "X caption");
    row.y = &FindIn<ClickCaption>(*window, kFirstY + i, "Y caption");
    attach(row.frame, kMsgFrameHint);
    attach(row.x, kMsgXHint);
    attach(row.y, kMsgYHint);
    attach(row.lock, kMsgLockHint);
    // Single and double clicks both send the caption's own pane id, so either opens the edit
    // dialog. ListenToMessage recognises the caption by that number, for example 31 for the first
    // row's frame.
    for (ClickCaption* caption : {row.frame, row.x, row.y}) {
      caption->SetSingleClickMessage(caption->GetPaneID());
      caption->SetDoubleClickMessage(caption->GetPaneID());
    }
    for (LControl* control : std::initializer_list<LControl*>{row.selector, row.source, row.lock,
                                                              row.frame, row.x, row.y})
      control->AddListener(this);
  }
  mOverlay = &FindIn<LCheckBox>(*window, 'DSOv', "overlay check box");
  mOpacity = &FindIn<LimitLEditField>(*window, 'OVop', "overlay opacity");
  mGray = &FindIn<CColorIconToggleButton>(*window, 'InvC', "gray toggle");
  attach(mGray, kMsgGrayHint);
  mGray->AddListener(this);
  FindIn<RubText>(*window, 'OVRt', "opacity caption").SetLinkedPane(mOpacity);
  mOverlay->AddListener(this);
  mOpacity->AddListener(this);
  // The observer normally only sets the mark, so a burst of changes costs one rebuild at the next
  // idle turn.
  SetSuperCloneObserver([] {
    if (gView == nullptr) return;
    gView->mStale = true;
    // No idle time passes while a drag moves the offset: its captions follow it at once.
    if (IsSuperCloneOffsetDragging() && GetSuperCloneTarget() == gView->mShown) {
      gView->ShowOffsets();
      if (LWindow* window = gView->GetWindow()) DrawWindowAndControlsNow(*window);
    }
  });
  mBuilt = true;
  ShowTarget();
  StartIdling();
}

// The order of this list defines the pop-up items: item k + 1 is clips[k]. ListenToMessage
// collects the list again to resolve a choice, so both uses have to go through this method. Bin
// items without a clip at hand are left out.
std::vector<Clip*> CloneView::ProjectClips() const {
  std::vector<Clip*> clips;
  Project* project = CurrentProject();
  if (project == nullptr) return clips;
  std::vector<ClipBinItem*> items;
  project->GetRootBin().CollectClipItems(items);
  for (ClipBinItem* item : items)
    if (Clip* clip = item->GetClipRef().GetClipOrNull()) clips.push_back(clip);
  return clips;
}

SInt32 CloneView::CurrentFrame() const { return SuperCloneCurrentFrame(); }

void CloneView::EnableRows(bool enabled) {
  for (Row& row : mRows)
    for (LPane* pane :
         std::initializer_list<LPane*>{row.selector, row.source, row.lock, row.frame, row.x, row.y})
      enabled ? pane->Enable() : pane->Disable();
  for (LPane* pane : std::initializer_list<LPane*>{mOverlay, mOpacity, mGray})
    enabled ? pane->Enable() : pane->Disable();
}

// Each row's pop-up lists the project's clips; a row naming none (or a clip gone) takes the first.
void CloneView::BuildClipMenus(SuperCloneSettings& s) {
  const std::vector<Clip*> clips = ProjectClips();
  // SpendTime compares this count with the project's to notice clips that were added or removed.
  mShownClips = clips.size();
  for (SInt32 i = 0; i < kRows; ++i) {
    Row& row = mRows[size_t(i)];
    SuperCloneSource& source = s.sources[size_t(i)];
    row.source->RemoveAllItems();
    // Pop-up items count from 1, so 0 stands for no match.
    SInt32 chosen = 0;
    for (size_t k = 0; k < clips.size(); ++k) {
      Str255 name;
      StdStringToPStr(clips[k]->GetName(), name);
      row.source->AppendItem(name);
      if (clips[k] == source.clip.GetClipOrNull()) chosen = SInt32(k) + 1;
    }
    // The fallback is stored in the settings as well as shown, so the row really holds the clip
    // its pop-up names. With no clips in the project the value stays 0 and the source is left as
    // it is.
    if (chosen == 0 && !clips.empty()) {
      source.clip.SetClip(clips.front());
      chosen = 1;
    }
    row.source->SetValue(chosen);
    row.lock->SetValue(source.frameLocked ? 1 : 0);
  }
}

// Each row's pop-up lists the composition's layers as "name (Layer k)", k = 1 the top one; a row
// naming none (or a layer gone) takes the top one.
void CloneView::BuildLayerMenus(SuperCloneSettings& s) {
  // The layer pointers are kept in order, so SpendTime notices a layer added, removed or moved by
  // comparing the two lists.
  mShownLayers = SuperCloneLayers();
  // The menus here do not list clips, but SpendTime compares the clip count in this mode too; an
  // old count would make it rebuild the palette on every idle turn.
  mShownClips = ProjectClips().size();
  for (SInt32 i = 0; i < kRows; ++i) {
    Row& row = mRows[size_t(i)];
    row.source->RemoveAllItems();
    const CompLayer* chosen = SuperCloneSourceLayer(i);
    SInt32 item = 0;
    for (size_t k = 0; k < mShownLayers.size(); ++k) {
      Str255 name;
      StdStringToPStr(mShownLayers[k]->GetName() + " (Layer " + std::to_string(k + 1) + ")", name);
      row.source->AppendItem(name);
      if (mShownLayers[k] == chosen) item = SInt32(k) + 1;
    }
    row.source->SetValue(item);
    row.lock->SetValue(s.sources[size_t(i)].frameLocked ? 1 : 0);
  }
}

void CloneView::ShowTarget() {
  // Setting values can make the controls send messages; with mLoading set, ListenToMessage drops
  // them instead of storing them as the user's choices.
  mLoading = true;
  // Cleared before the settings are read, so a change reported while the controls are being filled
  // marks the palette stale again.
  mStale = false;
  // A composition without layers has nothing to clone from: no target.
  if (GetSuperCloneComposition() != nullptr && SuperCloneLayers().empty())
    SetSuperCloneTarget(nullptr);
  Clip* target = GetSuperCloneTarget();
  // Records which clip the controls now describe. ListenToMessage compares it with the current
  // target before it writes anything.
  mShown = target;
  if (target == nullptr) {
    for (Row& row : mRows) {
      row.source->RemoveAllItems();
      row.lock->SetValue(0);
      for (LPane* caption :
           {static_cast<LPane*>(row.frame), static_cast<LPane*>(row.x), static_cast<LPane*>(row.y)})
        SetNumber(*caption, 0);
    }
    // Without a target the controls show fixed values: first source chosen, overlay off, opacity
    // 25, gray off. These go to the controls only, not into a clip's settings.
    for (SInt32 i = 0; i < kRows; ++i) mRows[size_t(i)].selector->SetValue(i == 0 ? 1 : 0);
    Str255 blank = {0};
    mMasterCaption->SetDescriptor(blank);
    mOverlay->SetValue(0);
    mOpacity->SetValue(25);
    mGray->SetValue(0);
    EnableRows(false);
    mShownClips = 0;
    mShownLayers.clear();
    mLoading = false;
    return;
  }
  SuperCloneSettings& s = target->GetSuperCloneSettings();
  Str255 name;
  StdStringToPStr(target->GetName(), name);
  mMasterCaption->SetDescriptor(name);
  EnableRows(true);
  if (GetSuperCloneComposition() != nullptr) {
    BuildLayerMenus(s);
  } else {
    mShownLayers.clear();
    BuildClipMenus(s);
  }
  for (SInt32 i = 0; i < kRows; ++i) mRows[size_t(i)].selector->SetValue(i == s.master ? 1 : 0);
  mOverlay->SetValue(s.overlayShown ? 1 : 0);
  mOpacity->SetValue(s.overlayOpacity);
  mGray->SetValue(s.grayOverlay ? 1 : 0);
  mLoading = false;
  ShowFrames();
  ShowOffsets();
}

// Each row's frame at the target's current frame, wrapped into its clip's frames.
void CloneView::ShowFrames() {
  SuperCloneSettings* s = GetTargetSuperCloneSettings();
  // Remembered so that SpendTime refreshes the numbers only when the current frame has moved.
  mShownFrame = CurrentFrame();
  if (s == nullptr) return;
  for (SInt32 i = 0; i < kRows; ++i) {
    SInt32 frame = s->SourceFrameFor(i, mShownFrame);
    // A layer's frame is the composition's: it does not loop.
    Clip* clip = s->composition ? nullptr : s->sources[size_t(i)].clip.GetClipOrNull();
    if (clip != nullptr) frame = WrapSuperCloneFrame(clip->GetFrameRange(), frame);
    SetNumber(*mRows[size_t(i)].frame, frame);
  }
}

// The captions show whole numbers while the settings may hold fractions: an offset of 12.8 reads
// 12, and -12.8 reads -12.
void CloneView::ShowOffsets() {
  SuperCloneSettings* s = GetTargetSuperCloneSettings();
  if (s == nullptr) return;
  for (SInt32 i = 0; i < kRows; ++i) {
    SetNumber(*mRows[size_t(i)].x, Whole(s->sources[size_t(i)].x));
    SetNumber(*mRows[size_t(i)].y, Whole(s->sources[size_t(i)].y));
  }
}

void CloneView::FollowFrontCanvas() {
  // A composition's canvas paints its paint layer's clip, its layers the sources.
  auto* front = dynamic_cast<FilmClass*>(ClipView::GetFrontmost());
  // With no canvas in front, or another kind of view there, the previous target stays.
  if (front == nullptr) return;
  if (front->GetPaintClip() != nullptr) {
    SetSuperCloneTargetCanvas(*front);
  } else if (CompGraph* composition = front->GetPaintComposition();
             composition != nullptr && front->HasClip() &&
             composition->GetNodeGraph().GetLayerCount() > 0) {
    // With no paint layer yet the composition's own clip holds the sources, so the palette shows
    // the layers to clone from rather than nothing. (One without layers has none: no target,
    // which ShowTarget would drop again on every turn.)
    SetSuperCloneTarget(&front->GetClip(), composition);
  }
}

void CloneView::PressSourceButton(SInt32 row) {
  if (row < 0 || row >= kRows) return;
  FollowFrontCanvas();
  // The rows must describe the present target before the button is pressed, because
  // ListenToMessage ignores messages while the target differs from mShown.
  if (GetSuperCloneTarget() != mShown || mStale) ShowTarget();
  // Without a target the rows are disabled and no button may take the check.
  if (mShown == nullptr) return;
  // A group button set from code tells its listeners only through SelectInGroup. The key came to
  // another window: the palette, not in front, is drawn now or its buttons wait for an update.
  mRows[size_t(row)].selector->SelectInGroup(1);
  if (LWindow* window = GetWindow()) DrawWindowAndControlsNow(*window);
}

// The idle step. It first lets the target follow the front canvas, then compares what is shown
// with the present state and does the smallest update: a full rebuild, the frame numbers alone, or
// nothing.
void CloneView::SpendTime(const EventRecord&) {
  FollowFrontCanvas();
  // Shift and Alt held with the super clone show the overlay whatever the check box says, so the
  // offset is seen before a Shift+Alt drag moves it.
  const bool keys =
      ToolRegistry::Get().GetCurrentTool() == kToolSuperClone && IsShiftKeyDown() && IsAltKeyDown();
  // The canvas is redrawn only when the key state changes, not on each idle turn while the keys
  // are held.
  if (keys != mKeysOverlay) {
    mKeysOverlay = keys;
    RedrawFrontCanvas();
  }
  Clip* target = GetSuperCloneTarget();
  // A full rebuild also refreshes the frame numbers, so the frame test is needed only when the
  // rest still matches.
  if (target != mShown || mStale || ProjectClips().size() != mShownClips ||
      SuperCloneLayers() != mShownLayers)
    ShowTarget();
  else if (target != nullptr && CurrentFrame() != mShownFrame)
    ShowFrames();
}

void CloneView::ListenToMessage(MessageT message, void*) {
  if (mLoading) return;
  SuperCloneSettings* s = GetTargetSuperCloneSettings();
  // The target can change before the next idle turn updates the palette. A message from controls
  // that still describe the old clip is dropped, or its value would go into the new clip's
  // settings.
  if (s == nullptr || GetSuperCloneTarget() != mShown) return;
  if (message == 'DSOv') {
    s->overlayShown = mOverlay->GetValue() != 0;
    RedrawFrontCanvas();
    return;
  }
  if (message == 'InvC') {
    s->grayOverlay = mGray->GetValue() != 0;
    if (s->overlayShown) RedrawFrontCanvas();
    return;
  }
  if (message == 'OVop') {
    s->overlayOpacity = std::clamp<SInt32>(mOpacity->GetValue(), 0, 100);
    if (s->overlayShown) RedrawFrontCanvas();
    return;
  }
  // The row is found by trial: the first one answers to 'CLs1', 'FPU1', 'GnG1' and the pane ids
  // 31, 41 and 51, the second to 'CLs2' and so on. A row that does not match goes on to the next;
  // one that does runs the shared refresh at the end of the loop body and returns.
  for (SInt32 i = 0; i < kRows; ++i) {
    Row& row = mRows[size_t(i)];
    SuperCloneSource& source = s->sources[size_t(i)];
    const char n = char('1' + i);
    if (message == Code('C', 'L', 's', n)) {
      // A button going off is ignored; only the one going on sets the master.
      if (row.selector->GetValue() == 0) return;
      s->master = i;
      // The other buttons are switched off here under mLoading, so their messages do not come back
      // into this method.
      mLoading = true;
      for (Row& other : mRows)
        if (&other != &row) other.selector->SetValue(0);
      mLoading = false;
    } else if (message == Code('F', 'P', 'U', n)) {
      // Items count from 1, and a pop-up without a choice is taken as item 1. The list is
      // collected anew, so an item past its end leaves the source unchanged.
      const SInt32 item = std::max<SInt32>(1, row.source->GetValue());
      if (s->composition) {
        const std::vector<CompLayer*> layers = SuperCloneLayers();
        if (item <= SInt32(layers.size())) source.layer = layers[size_t(item - 1)];
      } else {
        const std::vector<Clip*> clips = ProjectClips();
        if (item <= SInt32(clips.size())) source.clip.SetClip(clips[size_t(item - 1)]);
      }
    } else if (message == Code('G', 'n', 'G', n)) {
      try {
        s->SetFrameLocked(i, row.lock->GetValue() != 0, CurrentFrame());
      } catch (...) {
        // The lock button has already flipped when the change fails. Rebuilding from the settings
        // puts it back to the stored state before the error travels on.
        ShowTarget();
        throw;
      }
    } else if (message == MessageT(kFirstFrame + i)) {
      // The dialog starts from the frame as SourceFrameFor gives it, without the wrapping into the
      // clip's range that ShowFrames applies, so its number can differ from the caption's.
      SInt32 frame = s->SourceFrameFor(i, CurrentFrame());
      SInt32 mode = source.frameMode;
      if (EditSourceFrame(frame, mode)) s->ApplyFrameEdit(i, frame, mode, CurrentFrame());
    } else if (message == MessageT(kFirstX + i) || message == MessageT(kFirstY + i)) {
      // The X and Y captions open the same dialog, which edits both numbers. It starts from
      // truncated values, so confirming an offset of 12.8 without typing passes 12 on.
      SInt32 x = Whole(source.x), y = Whole(source.y), mode = source.offsetMode;
      if (EditSourceOffset(x, y, mode)) s->ApplyOffsetEdit(i, x, y, mode);
      ShowOffsets();
    } else {
      continue;
    }
    ShowFrames();
    if (s->overlayShown) RedrawFrontCanvas();
    return;
  }
}

// A double click resets the offset of the row it falls in. The rows are tested in order, and the
// first whose pop-up ends below the click is taken. If the first two pop-ups ended at 40 and 60, a
// click at 45 would reset the second row and one at 10 the first. A click below the last pop-up
// does nothing.
void CloneView::ClickSelf(const SMouseDownEvent& event) {
  if (UMouseTracking::GetClickCount() < 2) return;
  SuperCloneSettings* s = GetTargetSuperCloneSettings();
  if (s == nullptr) return;
  for (SInt32 i = 0; i < kRows; ++i) {
    if (mRows[size_t(i)].source->GetFrameRect().bottom > event.whereWindow.v) {
      s->ResetOffset(i);
      ShowOffsets();
      return;
    }
  }
}

bool CloneView::EditSourceFrame(SInt32& ioFrame, SInt32& ioMode) {
  // Declared before the handler and so destroyed after it: the dialog is gone by the time this
  // object's destructor runs.
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kFrameDialogID, LApplication::GetApplication());
  LDialogBox& dialog = *handler.GetDialog();
  LEditText& field = FindIn<LEditText>(dialog, 'FrmN', "frame field");
  field.SetKeyFilter(IntegerKeyFilter);
  field.SetValue(ioFrame);
  // The position in this array is the mode number, 0 to 2, in both directions. The clamp below
  // keeps a stored mode outside that range from indexing past the array.
  constexpr PaneIDT kModes[] = {'AbsR', 'RelR', 'RelM'};
  auto& modes = FindIn<LRadioGroupView>(dialog, 'FrmG', "frame modes");
  modes.SetCurrentRadioID(kModes[std::clamp<SInt32>(ioMode, 0, 2)]);
  // Cancel leaves before either argument is written, so the caller's values change only on OK.
  if (RunDialog(handler, field) != msg_OK) return false;
  ioFrame = FieldNumber(dialog, 'FrmN');
  const PaneIDT chosen = modes.GetCurrentRadioID();
  // If no radio button matches, ioMode keeps the value it came in with.
  for (SInt32 m = 0; m < 3; ++m)
    if (kModes[m] == chosen) ioMode = m;
  return true;
}

bool CloneView::EditSourceOffset(SInt32& ioX, SInt32& ioY, SInt32& ioMode) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kOffsetDialogID, LApplication::GetApplication());
  LDialogBox& dialog = *handler.GetDialog();
  LEditText& x = FindIn<LEditText>(dialog, 'XVal', "X field");
  LEditText& y = FindIn<LEditText>(dialog, 'YVal', "Y field");
  x.SetKeyFilter(IntegerKeyFilter);
  y.SetKeyFilter(IntegerKeyFilter);
  x.SetValue(ioX);
  y.SetValue(ioY);
  auto& modes = FindIn<LRadioGroupView>(dialog, 'OffG', "offset modes");
  // Any mode other than relative is shown as absolute, and confirming the dialog then returns it
  // as absolute.
  modes.SetCurrentRadioID(ioMode == kSuperCloneOffsetRelative ? 'RelR' : 'AbsR');
  if (RunDialog(handler, x) != msg_OK) return false;
  ioX = FieldNumber(dialog, 'XVal');
  ioY = FieldNumber(dialog, 'YVal');
  ioMode =
      modes.GetCurrentRadioID() == 'RelR' ? kSuperCloneOffsetRelative : kSuperCloneOffsetAbsolute;
  return true;
}

SInt32 CloneSourceKeyRow(UInt8 keyCode) {
  switch (keyCode) {
    case kKeyF1:
      return 0;
    case kKeyF2:
      return 1;
    case kKeyF3:
      return 2;
    case kKeyF4:
      return 3;
    default:
      return -1;
  }
}

// The overlay needs the palette to exist, the super clone to be the current tool and the canvas to
// paint into the target clip. Given these, one of three things turns it on: the stored setting,
// the held keys noted by SpendTime, or an offset drag under way.
bool IsSuperCloneOverlayShown(const FilmClass& canvas) {
  const SuperCloneSettings* s = GetTargetSuperCloneSettings();
  return gView != nullptr && s != nullptr &&
         (s->overlayShown || gView->mKeysOverlay || IsSuperCloneOffsetDragging()) &&
         canvas.GetPaintClip() == GetSuperCloneTarget() &&
         ToolRegistry::Get().GetCurrentTool() == kToolSuperClone;
}

void SetSuperCloneOverlayShown(bool shown) {
  SuperCloneSettings* s = GetTargetSuperCloneSettings();
  if (s == nullptr) return;
  s->overlayShown = shown;
  // The check box is touched only if it has been looked up and the palette shows the present
  // target. Otherwise the setting alone changes, and the next ShowTarget reads it. mLoading keeps
  // the check box's message from storing the value a second time.
  if (gView != nullptr && gView->mOverlay != nullptr && gView->mShown == GetSuperCloneTarget()) {
    gView->mLoading = true;
    gView->mOverlay->SetValue(shown ? 1 : 0);
    gView->mLoading = false;
  }
  RedrawFrontCanvas();
}

// Has to run before the palette's window is built from its resource, since views are created there
// through their registered class ids.
void RegisterSuperCloneClasses() {
  URegistrar::RegisterPaneClass(CloneView::class_ID,
                                [](const SViewRecord& r, const SViewContext& c) -> LPane* {
                                  return new CloneView(r.PaneInfo(c.superView));
                                });
}
