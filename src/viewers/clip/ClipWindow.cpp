#include "viewers/clip/ClipWindow.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "base/ErrorPolicy.h"
#include "clip/PaintChannel.h"
#include "graphics/PixelFormat.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "ui/UIClasses.h"
#include "ui/buttons/BevelButton.h"
#include "ui/buttons/MultiModeButton.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipViewLayout.h"
#include "viewers/clip/ClipViewModes.h"
#include "viewers/clip/FilmDoc.h"
#include "viewers/clip/IconWindowPane.h"
#include "viewers/clip/InfoView.h"
#include "viewers/clip/VideoMirror.h"

namespace {

constexpr PaneIDT kScrollerPane = 1003;
constexpr PaneIDT kViewPane = 1002;
constexpr PaneIDT kZoomPane = 1005;
constexpr PaneIDT kFramePane = 1006;
constexpr SInt16 kZoomPaneWidth = 34;
constexpr SInt16 kFramePaneWidth = 44;  // four digits
constexpr PaneIDT kScrollBarH = 'SbrH';
constexpr PaneIDT kScrollBarV = 'SbrV';
constexpr SInt16 kBar = 16;    // a scroll bar's thickness
constexpr SInt16 kStrip = 16;  // the bottom strip's height

// What Hide Screen takes away: the bars and the strip's controls (the composition window's
// overlay popup stays, at the strip's right end; its resolution popup goes). Panes a window lacks
// are passed over.
constexpr PaneIDT kHiddenWithTheScreen[] = {
    kScrollBarH, kScrollBarV, kZoomPane, kFramePane, 'Onon', 2005, 'VewB', 'PntB', 'Vido', 'RPch'};

std::vector<ClipDoc*>& OpenDocs() {
  static std::vector<ClipDoc*> docs;
  return docs;
}

// What the application lends the document up its commander chain; none: every answer the default.
const ClipDocServices& ServicesOf(const LCommander& doc) {
  static const ClipDocServices kNone;
  const ClipDocServices* lent = doc.FindService<ClipDocServices>();
  return lent != nullptr ? *lent : kNone;
}

bool AltDown(const LCommander& doc) {
  const ClipDocServices& services = ServicesOf(doc);
  return services.altKeyDown && services.altKeyDown();
}

// The paint channel a Windows > Paint command chooses, or -1 for another command. Alpha is the
// first alpha index here; the display it is chosen under may make it the second.
SInt32 PaintChannelOfCommand(CommandT command) {
  switch (command) {
    case cmd_PaintRGB:
      return kPaintRGB;
    case cmd_PaintRed:
      return kPaintRed;
    case cmd_PaintGreen:
      return kPaintGreen;
    case cmd_PaintBlue:
      return kPaintBlue;
    case cmd_PaintAlpha:
      return kPaintAlpha;
    case cmd_PaintRGBA:
      return kPaintRGBA;
    default:
      return -1;
  }
}

void PlacePane(LPane* pane, SInt32 left, SInt32 top, SInt32 width, SInt32 height) {
  if (pane == nullptr) return;
  const Rect frame = pane->GetFrameRect();
  pane->MoveBy(left - frame.left, top - frame.top);
  pane->ResizeFrameTo(SInt16(std::max<SInt32>(width, 0)), SInt16(std::max<SInt32>(height, 0)));
}

LPane* MakeAWindow(const SViewRecord& r, const SViewContext& c) {
  if (c.superView != nullptr) ThrowLException(kViewFormatError);
  return new AWindow(URegistrar::WindowInfoOf(r), c.superCommander);
}

LPane* MakeFilmClass(const SViewRecord& r, const SViewContext& c) {
  return new FilmClass(r.PaneInfo(c.superView));
}

}  // namespace

const ClipWindowPlatform& ClipWindowPlatformOf(const LCommander& commander) {
  static const ClipWindowPlatform kNone;
  const ClipWindowPlatform* lent = commander.FindService<ClipWindowPlatform>();
  return lent != nullptr ? *lent : kNone;
}

void AWindow::ResizeFrameBy(SInt16 dWidth, SInt16 dHeight) {
  LWindow::ResizeFrameBy(dWidth, dHeight);
  LayOutPanes();
}

void AWindow::ToggleHideScreen() {
  auto* view = dynamic_cast<ClipView*>(FindPaneByID(kViewPane));
  if (view == nullptr)
    ThrowLException(kGenericError, "hide screen: pane {} is not a clip view", kViewPane);
  const bool entering = !mScreenHidden;
  for (PaneIDT id : kHiddenWithTheScreen)
    if (LPane* pane = FindPaneByID(id)) entering ? pane->Hide() : pane->Show();
  if (entering) {
    mSavedCanvasColor = view->GetCanvasColor();
    const HideScreenCanvas* lent = FindService<HideScreenCanvas>();
    view->SetCanvasColor(lent != nullptr ? lent->color : RGBColor{0, 0, 0});
  } else {
    view->SetCanvasColor(mSavedCanvasColor);
  }
  mScreenHidden = entering;
  if (HideScreenPlacement place = ClipWindowPlatformOf(*this).hideScreen)
    place(*this, entering, mSavedFrame);
  // The platform may have left the size alone (the same size, or none to change).
  LayOutPanes();
  view->LayOut();
  Refresh();
}

void AWindow::LayOutPanes() {
  if (mScreenHidden) {
    // The image takes the place of the bars too; the strip stays below it.
    const SInt32 width = GetWidth(), height = GetHeight() - kStrip;
    PlacePane(FindPaneByID(kScrollerPane), 0, 0, width, height);
    PlacePane(FindPaneByID('OPop'), width - 36, height, 15, 15);
    PlacePane(FindPaneByID(kViewPane), 0, 0, width, height);
    return;
  }
  const SInt32 width = GetWidth(), height = GetHeight() - kStrip;
  // A clip window's layer popup stands at the scroller's top right, over the vertical bar.
  auto* clipView = dynamic_cast<ClipView*>(FindPaneByID(kViewPane));
  const bool layerPopup =
      clipView != nullptr && !clipView->IsCompositionCanvas() && FindPaneByID('OPop') != nullptr;
  const SInt32 barTop = layerPopup ? kBar : 0;
  PlacePane(FindPaneByID(kScrollerPane), 0, 0, width, height);
  PlacePane(FindPaneByID(kScrollBarH), 0, height - kBar, width - kBar, kBar);
  PlacePane(FindPaneByID(kScrollBarV), width - kBar, barTop, kBar, height - kBar - barTop);
  // The zoom pane at the strip's left end, the frame pane beside it.
  PlacePane(FindPaneByID(kZoomPane), 0, height, kZoomPaneWidth, kStrip);
  PlacePane(FindPaneByID(kFramePane), kZoomPaneWidth + 4, height, kFramePaneWidth, kStrip);
  // The mode buttons after it, as wide as the resource made them; a composition window's
  // resolution popup where a clip window has its onion skin.
  SInt32 left = kZoomPaneWidth + 4 + kFramePaneWidth + 4;
  const PaneIDT buttons[] = {kViewModeButton, kPaintChannelButton, kFieldButton, kOnionSkinToggle,
                             'RPch'};
  for (PaneIDT id : buttons)
    if (LPane* button = FindPaneByID(id)) {
      PlacePane(button, left, height, button->GetWidth(), kStrip);
      left += button->GetWidth() + 2;
    }
  // A composition window's overlay options popup, at the strip's right end left of the size box,
  // but not over the buttons (a window of the least width has room for both).
  if (layerPopup)
    PlacePane(FindPaneByID('OPop'), width - kBar, 0, 15, 15);
  else
    PlacePane(FindPaneByID('OPop'), std::max<SInt32>(width - 36, left), height, 15, 15);
  // The view last: its layout reads the bars.
  PlacePane(FindPaneByID(kViewPane), 0, 0, width - kBar, height - kBar);
}

ClipDoc::ClipDoc(LCommander* superCommander, const ClipRef& clip, ResID windowID)
    : LCommander(superCommander), mClip(clip) {
  Clip& c = *mClip.GetClip();
  mWindow = dynamic_cast<AWindow*>(UReanimator::ReadWindow(windowID, this));
  ThrowIfNil(mWindow);
  mView = dynamic_cast<ClipView*>(mWindow->FindPaneByID(kViewPane));
  if (mView == nullptr)
    ThrowLException(kGenericError, "clip window: pane {} is not a clip view", kViewPane);
  mView->SetDocument(this);
  mView->SetClip(mClip);
  mView->SetScrollBars(dynamic_cast<LScrollBar*>(mWindow->FindPaneByID(kScrollBarH)),
                       dynamic_cast<LScrollBar*>(mWindow->FindPaneByID(kScrollBarV)));
  mView->SetFramePane(mWindow->FindPaneByID(kFramePane));
  if (auto* zoom = dynamic_cast<InfoPane*>(mWindow->FindPaneByID(kZoomPane))) {
    zoom->SetView(mView);
    mView->SetZoomPane(zoom);
  }
  Str255 title;
  const std::string& name = c.GetName();
  title[0] = UInt8(std::min<size_t>(name.size(), 255));
  std::copy(name.begin(), name.begin() + title[0], title + 1);
  mWindow->SetDescriptor(title);
  mWindow->SetMinMaxSize(Rect{kMinWindowHeight, kMinWindowWidth, 16000, 16000});
  mView->SetZoom(1.0f, true, false, true, false);
  mView->UpdateFramePane();
  // Single channels and fields exist only in 32-bit frames: the buttons are greyed for others.
  const bool deep = ClipIs32Bit(c);
  if (auto* onion = dynamic_cast<CBevelButton*>(mWindow->FindPaneByID(kOnionSkinToggle))) {
    onion->SetBehavior(std::make_unique<CToggleBehavior>());
    onion->SetTitleJustification(1);
  }
  for (PaneIDT id : {kViewModeButton, kPaintChannelButton, kFieldButton, kOnionSkinToggle})
    if (auto* button = dynamic_cast<LControl*>(mWindow->FindPaneByID(id))) {
      button->AddListener(&mModeButtons);
      if (deep)
        button->Enable();
      else
        button->Disable();
    }
  // Where the window was and how it showed the clip when it last closed. A damaged record is
  // said, and the window opens as new.
  const ClipDocServices& services = ServicesOf(*this);
  if (Handle saved = services.savedWindowState ? services.savedWindowState(c) : nullptr) {
    try {
      ClipViewLayout layout;
      ReadClipViewLayoutBlock(saved, layout);
      layout.ApplyTo(*mView, *mWindow);
    } catch (...) {
      if (!ReportCaughtException(FailureHandler::Command)) throw;
    }
  }
  mView->UpdateViewModeButton();
  mView->UpdateChannelIndicator();
  UpdatePaintChannelButton();
  OpenDocs().push_back(this);
  mWindow->Show();
  // Shown first: the registrar needs the native window.
  if (ClipWindowDropRegistrar registrar = ClipWindowPlatformOf(*this).registerDrops)
    registrar(*mWindow);
  mWindow->Select();
}

ClipDoc::~ClipDoc() {
  // The window gives the screen back before it goes.
  if (mWindow != nullptr) mWindow->SetHideScreen(false);
  auto& docs = OpenDocs();
  docs.erase(std::remove(docs.begin(), docs.end(), this), docs.end());
  // Before the clip window: its pane draws that window's view.
  mClosing = true;
  delete mIconWindow;
  mIconWindow = nullptr;
  // The window (a subcommander) goes with the commander's own destructor.
}

Handle ClipDoc::CaptureWindowState() const {
  if (mWindow == nullptr || mView == nullptr || !mView->HasClip()) return nullptr;
  return WriteClipViewLayoutBlock(*mView, *mWindow);
}

void AWindow::DoClose() {
  if (auto* doc = dynamic_cast<ClipDoc*>(GetSuperCommander())) {
    // The document may keep its window (a composition's only hides).
    if (doc->AllowSubRemoval(this)) delete doc;
    return;
  }
  LWindow::DoClose();
}

ClipDoc* FindClipDoc(const Clip& clip) {
  for (ClipDoc* doc : OpenDocs())
    if (doc->GetClipRef().GetClipOrNull() == &clip) return doc;
  return nullptr;
}

ClipDoc* OpenClipWindow(const ClipRef& clip, LCommander* superCommander) {
  if (ClipDoc* open = FindClipDoc(*clip.GetClip())) {
    if (open->GetWindow()) open->GetWindow()->Select();
    return open;
  }
  return new FilmDoc(superCommander, clip);
}

SInt16 CloseClipWindow(const Clip& clip) {
  delete FindClipDoc(clip);
  return noErr;
}

bool ClipIs32Bit(const Clip& clip) { return PixelFormatDepth(clip.GetPixelFormat()) == 32; }

MultiModeButton* ClipDoc::FindModeButton(PaneIDT id) const {
  return mWindow != nullptr ? dynamic_cast<MultiModeButton*>(mWindow->FindPaneByID(id)) : nullptr;
}

void ClipDoc::ModeButtonListener::ListenToMessage(MessageT message, void* ioParam) {
  if (ioParam == nullptr) return;
  try {
    mDoc.ListenToModeButton(message, *static_cast<const SInt32*>(ioParam));
  } catch (...) {
    if (!ReportCaughtException(FailureHandler::Command)) throw;
  }
}

void ClipDoc::ListenToModeButton(MessageT message, SInt32 mode) {
  if (mView == nullptr || !mView->HasClip()) return;
  if (message == kViewModeButton) ApplyViewModeButton(mode);
  if (message == kPaintChannelButton) ApplyPaintChannelButton();
  if (message == kFieldButton) ApplyFieldButton(mode);
}

FilmClass* ClipDoc::GetCanvas() const { return dynamic_cast<FilmClass*>(mView); }

void ClipDoc::UpdatePaintChannelButton() {
  FilmClass* canvas = GetCanvas();
  MultiModeButton* button = FindModeButton(kPaintChannelButton);
  if (canvas == nullptr || button == nullptr) return;
  if (canvas->GetPaintChannel() == kPaintRGBA && canvas->IsRGBAPaintBlocked())
    canvas->SetPaintChannel(kPaintRGB);
  const SInt32 mode = PaintButtonModeForChannel(canvas->GetPaintChannel());
  if (mode >= 0) button->SetMode(mode);
}

void ClipDoc::ApplyPaintChannelButton() {
  FilmClass* canvas = GetCanvas();
  MultiModeButton* paint = FindModeButton(kPaintChannelButton);
  if (canvas == nullptr || paint == nullptr) return;
  if (!ClipIs32Bit(canvas->GetClip())) {
    canvas->SetPaintChannel(kPaintRGB);
    canvas->SetDisplayChannel(kDisplayRGB, true);
    StStopBroadcasting quiet(paint);
    paint->SetValue(0);
    return;
  }
  SInt32 channel = PaintChannelForButtonMode(paint->GetMode());
  if (channel < 0) return;
  if (channel == kPaintRGBA && canvas->IsRGBAPaintBlocked()) {
    channel = kPaintRGB;
    StStopBroadcasting quiet(paint);
    paint->SetValue(PaintButtonModeForChannel(kPaintRGB));
  }
  canvas->SetPaintChannel(AlphaPaintChannelForDisplay(channel, canvas->GetDisplayChannel()));
  SetUpdateCommandStatus(true);
}

void ClipDoc::ApplyViewModeButton(SInt32 mode) {
  if (!ClipIs32Bit(mView->GetClip())) {
    mView->SetDisplayChannel(kDisplayRGB, true);
    return;
  }
  const SInt32 channel = ChannelForViewMode(mode);
  if (channel < 0) return;
  mView->SetDisplayChannel(channel, true);
  SetUpdateCommandStatus(true);
  auto* canvas = dynamic_cast<FilmClass*>(mView);
  if (canvas == nullptr) return;
  const SInt32 paint = canvas->GetPaintChannel();
  const SInt32 follows = AlphaPaintChannelForDisplay(paint, channel);
  if (follows != paint) {
    canvas->SetPaintChannel(follows);
    UpdatePaintChannelButton();
  }
}

void ClipDoc::ApplyFieldButton(SInt32 value) {
  if (value != 0 && !ClipIs32Bit(mView->GetClip())) {
    mView->SetFieldMode(kFieldFrames, false);
    if (MultiModeButton* button = FindModeButton(kFieldButton)) {
      // Not listening while the button goes back, so that the reset is not handled again.
      mModeButtons.StopListening();
      button->SetValue(0);
      mModeButtons.StartListening();
    }
    AlertFieldsNeedMillionsImage();
    return;
  }
  mView->SetFieldMode(FieldModeForIndicator(value, mView->GetClip().GetFieldDominance()), true);
  SetUpdateCommandStatus(true);
}

void ClipDoc::IconListener::ListenToMessage(MessageT message, void*) {
  if (message == msg_BroadcasterDied) {
    mDoc.mIconWindow = nullptr;
    if (!mDoc.mClosing && mDoc.mWindow != nullptr && !mDoc.mWindow->IsVisible()) {
      mDoc.mWindow->Show();
      mDoc.mWindow->Select();
    }
    return;
  }
  if (message != msg_IconWindowExpand) return;
  try {
    mDoc.ExpandFromIcon();
  } catch (...) {
    if (!ReportCaughtException(FailureHandler::Command)) throw;
  }
}

void ClipDoc::MinimizeToIcon() {
  if (mWindow == nullptr) return;
  mWindow->Hide();
  if (mIconWindow == nullptr) {
    // Counted before this window's pane adds itself.
    const SInt32 index = IconWindowPane::CountInstances();
    std::unique_ptr<LWindow> icon(UReanimator::ReadWindow(kIconWindowID, this));
    ThrowIfNil(icon.get());
    auto* pane = dynamic_cast<IconWindowPane*>(icon->FindPaneByID(kIconWindowPaneID));
    if (pane == nullptr)
      ThrowLException(kGenericError, "icon window {}: pane {} is not an icon pane", kIconWindowID,
                      kIconWindowPaneID);
    pane->SetSourceView(mView);
    pane->AddListener(&mIconListener);
    const ClipDocServices& services = ServicesOf(*this);
    if (services.placeIconWindow != nullptr) services.placeIconWindow(*icon, index);
    mIconWindow = icon.release();
  }
  if (!mIconWindow->IsVisible()) mIconWindow->Show();
  mIconWindow->Refresh();
  mIconWindow->Select();
  SetUpdateCommandStatus(true);
}

void ClipDoc::ExpandFromIcon() {
  if (mIconWindow != nullptr && mIconWindow->IsVisible()) mIconWindow->Hide();
  if (mWindow == nullptr) return;
  if (!mWindow->IsVisible()) mWindow->Show();
  mWindow->Select();
  SetUpdateCommandStatus(true);
}

bool FrontmostViewShows(const Clip& clip) {
  const ClipView* front = ClipView::GetFrontmost();
  return front != nullptr && front->HasClip() && &front->GetClip() == &clip;
}

bool ClipDoc::ObeyCommand(CommandT command, void* ioParam) {
  if (mView == nullptr || !mView->HasClip()) return LCommander::ObeyCommand(command, ioParam);
  const SInt32 channel = DisplayChannelForCommand(command);
  if (channel >= 0) {
    mView->SetDisplayChannel(channel, true);
    SetUpdateCommandStatus(true);
    return true;
  }
  if (FilmClass* canvas = GetCanvas(); canvas != nullptr && PaintChannelOfCommand(command) >= 0) {
    SInt32 paint = PaintChannelOfCommand(command);
    if (paint == kPaintRGBA && canvas->IsRGBAPaintBlocked()) paint = kPaintRGB;
    canvas->SetPaintChannel(AlphaPaintChannelForDisplay(paint, canvas->GetDisplayChannel()));
    UpdatePaintChannelButton();
    SetUpdateCommandStatus(true);
    return true;
  }
  switch (command) {
    case cmd_ZoomIn:
      mView->SetZoom(2.0f, false, true, true, AltDown(*this));
      return true;
    case cmd_ZoomOut:
      mView->SetZoom(0.5f, false, true, true, AltDown(*this));
      return true;
    case cmd_Zoom100:
      mView->ZoomTo100();
      return true;
    case cmd_MinimizeExpand:
      if (mWindow != nullptr && mWindow->IsVisible())
        MinimizeToIcon();
      else
        ExpandFromIcon();
      return true;
    case cmd_VariableZoom: {
      SInt32 percent = VariableZoomPreset(mView->GetZoom());
      Str255 title, label;
      GetAppStringCopy(234, title);
      GetAppStringCopy(235, label);
      const ClipDocServices& services = ServicesOf(*this);
      if (services.askValue && services.askValue(title, label, percent))
        mView->SetZoom(VariableZoomFactor(percent), true, true, false, AltDown(*this));
      return true;
    }
    case cmd_ShowCanvas:
      mView->ToggleCanvas();
      SetUpdateCommandStatus(true);
      return true;
    case cmd_HideScreen:
      mView->SetHideScreen(!mView->IsScreenHidden());
      mView->Refresh();
      return true;
    case cmd_FieldsFrames:
      if (mView->GetClip().GetPixelFormat() == kPixelFormatBGRA ||
          mView->GetClip().GetPixelFormat() == 32) {
        mView->SetFieldMode(mView->GetFieldMode() == kFieldFrames ? kFieldFirst : kFieldFrames,
                            true);
        mView->UpdateChannelIndicator();
      }
      SetUpdateCommandStatus(true);
      return true;
    case cmd_StepForward:
      mView->StepFrame(false, true);
      return true;
    case cmd_StepBackward:
      mView->StepFrame(true, true);
      return true;
    case cmd_Close:
      if (mWindow) mWindow->AttemptClose();
      return true;
    case cmd_VideoMirror:
      if (VideoMirrorState().kind == 0) return true;
      if (GetVideoMirrorView() == mView) {
        SetVideoMirrorView(nullptr);
      } else {
        SetVideoMirrorView(mView);
        mView->SendToVideoMirror();
      }
      SetUpdateCommandStatus(true);
      return true;
    default:
      return LCommander::ObeyCommand(command, ioParam);
  }
}

void ClipDoc::FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                                UInt16& outMark, StringPtr outName) {
  if (mView == nullptr || !mView->HasClip()) {
    LCommander::FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
    return;
  }
  constexpr UInt16 kCheckMark = 18;
  const SInt32 channel = DisplayChannelForCommand(command);
  if (channel >= 0) {
    outEnabled = true;
    outUsesMark = true;
    outMark = mView->GetDisplayChannel() == channel ? kCheckMark : 0;
    return;
  }
  if (const FilmClass* canvas = GetCanvas();
      canvas != nullptr && PaintChannelOfCommand(command) >= 0) {
    // Both alpha indexes write the alpha channel: either marks Alpha.
    const SInt32 paint = canvas->GetPaintChannel() == kPaintAlphaSingle ? SInt32(kPaintAlpha)
                                                                        : canvas->GetPaintChannel();
    const bool blocked = command == cmd_PaintRGBA && canvas->IsRGBAPaintBlocked();
    outEnabled = !blocked;
    outUsesMark = true;
    outMark = !blocked && paint == PaintChannelOfCommand(command) ? kCheckMark : 0;
    return;
  }
  switch (command) {
    case cmd_ZoomIn:
    case cmd_ZoomOut:
    case cmd_Zoom100:
    case cmd_VariableZoom:
    case cmd_StepForward:
    case cmd_StepBackward:
    case cmd_Close:
    case cmd_HideScreen:
      outEnabled = true;
      return;
    case cmd_MinimizeExpand:
      outEnabled = true;
      GetAppStringCopy(mWindow != nullptr && mWindow->IsVisible() ? 1026 : 1027, outName);
      return;
    case cmd_ShowCanvas:
      outEnabled = true;
      outUsesMark = true;
      outMark = mView->IsCanvasShown() ? kCheckMark : 0;
      return;
    case cmd_VideoMirror:
      outEnabled = VideoMirrorState().kind != 0;
      outUsesMark = true;
      outMark = GetVideoMirrorView() == mView ? kCheckMark : 0;
      return;
    case cmd_FieldsFrames:
      outEnabled = mView->GetClip().GetPixelFormat() == kPixelFormatBGRA ||
                   mView->GetClip().GetPixelFormat() == 32;
      GetAppStringCopy(mView->GetFieldMode() == kFieldFrames ? 292 : 293, outName);
      return;
    default:
      LCommander::FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
  }
}

bool ClipDoc::ObeyPaintChannelKey(UInt8 character, bool allThreeModifiers) {
  if (character == 0x60 && allThreeModifiers) {
    ObeyCommand(cmd_PaintRGB, nullptr);
    return true;
  }
  if (character < 0xDA || character > 0xDE) return false;
  ObeyCommand(cmd_PaintRed + (character - 0xDA), nullptr);
  return true;
}

bool ClipDoc::HandleKeyPress(const EventRecord& event) {
  if (mView == nullptr || !mView->HasClip()) return LCommander::HandleKeyPress(event);
  const UInt8 character = UInt8(event.message & 0xFF);
  Clip& clip = mView->GetClip();
  const bool control = (event.modifiers & cmdKey) != 0;
  const bool shift = (event.modifiers & shiftKey) != 0;
  // F10 by its key code (no letter's key code is 0x6D; the character is 0x6D or, from the
  // Windows layer, 0); it goes on up the chain after.
  constexpr UInt8 kF10 = 0x6D;
  if (UInt8((event.message >> 8) & 0xFF) == kF10 && (character == kF10 || character == 0)) {
    ObeyCommand(cmd_VideoMirror, nullptr);
    SetUpdateCommandStatus(true);
    return LCommander::HandleKeyPress(event);
  }
  switch (character) {
    case 'z':
    case 'Z':
      if (control) break;
      [[fallthrough]];
    case 11:  // Page Up
      mView->StepFrame(true, true);
      return true;
    case 'x':
    case 'X':
      // Shift+X goes on up the chain: the application swaps the paint colours.
      if (control || shift) break;
      [[fallthrough]];
    case 12:  // Page Down
      mView->StepFrame(false, true);
      return true;
    case 1:  // Home
      if (!clip.GetLoadRange().empty) mView->ShowFrame(clip.GetLoadRange().first, 0);
      return true;
    case 4:  // End
      if (!clip.GetLoadRange().empty) mView->ShowFrame(clip.GetLoadRange().last, 0);
      return true;
    case '\\':
      return ObeyCommand(cmd_FieldsFrames, nullptr);
    case '~':
      return ObeyCommand(cmd_ShowCanvas, nullptr);
    default:
      break;
  }
  return LCommander::HandleKeyPress(event);
}

void RegisterClipViewClasses() {
  URegistrar::RegisterPaneClass(AWindow::class_ID, MakeAWindow);
  URegistrar::RegisterPaneClass(FilmClass::class_ID, MakeFilmClass);
  RegisterIconWindowPaneClass();
  // The bottom strip's buttons.
  RegisterControlClasses();
  RegisterInfoClasses();
}
