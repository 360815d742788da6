/*
 * Shows the curves of one composition layer as a list of rows and turns clicks, menu items,
 * function keys and drags into edits of that layer's curve set. The idle turn chooses the layer
 * from the frontmost composition window and rebuilds the rows when the set, its count or its
 * change stamp differs from what was last built. Rows know their curve by its 1-based position and
 * report to the list through the shared instance pointer. The list keeps the layer by id and looks
 * it up again at each use. Stroke, fill, render and burn go through functions lent by the window.
 */
#include "app/rotosplines/RotosplinePalette.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "app/composition/MotionBlurDialog.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "app/rotosplines/PathTime.h"
#include "app/rotosplines/RotosplineContext.h"
#include "app/rotosplines/RotosplineTool.h"
#include "app/shell/AppKeys.h"
#include "app/shell/AppState.h"
#include "app/shell/Hints.h"
#include "app/shell/KeyState.h"
#include "app/shell/PrefsSettings.h"
#include "app/shell/SmallDialogs.h"
#include "app/shell/ToolboxHelpers.h"
#include "app/tools/SelectionTools.h"
#include "app/tools/ToolRegistry.h"
#include "app/tracking/ApplyTrackerDialog.h"
#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "base/FilePaths.h"
#include "base/PStrings.h"
#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "comp/CompLayer.h"
#include "comp/RotoActions.h"
#include "imageops/mattes/RotosplineMattes.h"
#include "platform/classlib/LApplication.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDragAndDrop.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LFileStream.h"
#include "platform/classlib/LStream.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/movie/StandardFile.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/QuickDraw.h"
#include "player/MultiButton.h"
#include "roto/MultiCurves.h"
#include "roto/RotosplineFile.h"
#include "track/AppliedTracker.h"
#include "track/ClipTrackers.h"
#include "ui/MouseState.h"
#include "ui/UIControls.h"
#include "ui/buttons/SimpleControls.h"
#include "ui/color/ColorPaletteViews.h"
#include "ui/text/Captions.h"
#include "ui/text/EditFields.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/FilmDoc.h"
#include "viewers/comp/CompView.h"

namespace {

// The palette list now open, null without one. Rows and function keys reach the list through it,
// so they test for null before use. The constructor sets it and the destructor clears it.
PathListView* gList = nullptr;
constexpr OSType kSplineFileType = 'spl ', kSplineFileCreator = 'ZTRP';

// A Pascal string: the first byte is the length, 4, followed by the four characters of the
// extension.
const UInt8 kSplineExtension[] = "\x04.spl";

void Alert(const std::string& text) {
  Str255 p;
  StdStringToPStr(text, p);
  ShowAlertOnce(p);
}

// A dragged row: its pane id, 4 bytes, big-endian. Rows past the 501st take no part.
constexpr FlavorType kRowDragFlavor = 'SBPv';
constexpr SInt32 kMaxDraggedRow = 501;

// A row's name: inverted while its curve is selected, framed green while current.
class CurveName : public ClickCaption {
 public:
  CurveName(const SPaneInfo& info, ConstStr255Param text, SInt32 position)
      : ClickCaption(info, text), mPosition(position) {}
  // The click's own Shift, as the event carries it: the key may be up again by the time the
  // click is handled.
  // Dragged (the set holding more than one curve), the name carries its row to another row;
  // else a click.
  void ClickSelf(const SMouseDownEvent& event) override {
    // Noted before the drag test and before the base class handles the click, because the row
    // reads it back through WasShiftClick when the name's 'Sngl' message arrives.
    mShift = (event.macEvent.modifiers & shiftKey) != 0;
    PathListView* list = PathListView::GetInstance();
    MultiCurves* set = list != nullptr ? list->GetSet() : nullptr;
    // MouseMovedWhileDown comes last, so the mouse is followed only where a drag could lead
    // somewhere: a lone curve has no other place to go, and its click passes straight on.
    if (set != nullptr && set->GetCount() > 1 && mPosition <= kMaxDraggedRow &&
        MouseMovedWhileDown()) {
      // The row's pane id, by the same rule Rebuild uses: position 3 travels as kFirstRowID + 2,
      // and ReceiveDragItems turns that back into 3. The bytes are split by shifts, so their order
      // does not depend on the machine's.
      const UInt32 id = UInt32(PathListView::kFirstRowID + mPosition - 1);
      const UInt8 bytes[4] = {UInt8(id >> 24), UInt8(id >> 16), UInt8(id >> 8), UInt8(id)};
      LDragTask drag(event.macEvent);
      drag.AddFlavor(kRowDragFlavor, bytes, sizeof bytes);
      drag.DoDrag();
      // A drag takes the place of the click: the selection stays as it was and no 'Sngl' is sent
      // from here.
      return;
    }
    ClickCaption::ClickSelf(event);
  }
  bool WasShiftClick() const { return mShift; }
  void DrawSelf() override {
    PathListView* list = PathListView::GetInstance();
    MultiCurves* set = list != nullptr ? list->GetSet() : nullptr;
    // Looked up at each drawing, not kept: the set may have shrunk since the rows were built, and
    // a row whose position no longer exists then draws nothing until the list rebuilds.
    CurveClass* curve = set != nullptr ? set->GetCurve(mPosition) : nullptr;
    if (curve == nullptr) return;
    const Rect frame = GetFrameRect();
    StDrawOffscreen offscreen(frame);
    Str255 text;
    GetDescriptor(text);
    DrawCaptionText(*this, text, curve->IsSelected());
    // Selected and current are separate states, so a name can be inverted, framed, both or
    // neither. Pen size and colour are put back afterwards, since later drawing in the port would
    // otherwise inherit the thick green pen.
    if (curve == set->GetCurrentCurve()) {
      const RGBColor green{0, 0x9000, 0};
      RGBForeColor(&green);
      PenSize(2, 2);
      MacFrameRect(&frame);
      PenSize(1, 1);
      const RGBColor black{0, 0, 0};
      RGBForeColor(&black);
    }
  }

 private:
  SInt32 mPosition;
  bool mShift = false;
};

// A row's controls, left and top from the row's top left corner: the curve's type, the eye, the
// colour, the lock, the name, then fill mode, motion blur, feather mode and the feather amount.
struct RowPlace {
  SInt16 left, top, width, height;
};
// The places join up by hand, so moving one means moving its neighbours: the name starts at 53 and
// is 85 wide, ending at 138 where fill mode begins; three buttons of 16 then run to 186, one pixel
// before the feather field at 187.
constexpr RowPlace kTypePlace{2, 3, 4, 16}, kEyePlace{8, 3, 15, 15}, kColourPlace{25, 5, 12, 12},
    kLockPlace{39, 4, 13, 13}, kNamePlace{53, 3, 85, 16}, kMatteModePlace{138, 3, 16, 16},
    kMotionBlurPlace{154, 3, 16, 16}, kFeatherModePlace{170, 3, 16, 16},
    kFeatherPlace{187, 4, 24, 13};
// Fill mode 0 to 3 shows icon 5001, 5000, 5003, 5002; feather mode 0 to 2 icon 6000 to 6002.
const std::vector<SInt16> kMatteModeIcons = {5001, 5000, 5003, 5002};
constexpr SInt16 kFeatherModeIcon = 6000, kMotionBlurIcon = 22200;
// The eye (none at value 0) and the lock's two pictures, and the toggles' sides.
constexpr SInt16 kEyeIcon = 27371, kUnlockedIcon = 27322, kLockedIcon = 27323;
constexpr SInt32 kFeatherLimit = 50;

// One curve's row: its colour, the eye and lock toggles, the name, and the fill mode, motion
// blur, feather mode and feather amount of its matte. It names its curve by position; the list
// rebuilds the rows whenever the set changes. A locked curve's controls are disabled but the eye.
class CurveRowView : public LView, public LListener {
 public:
  // Copies what the controls show out of the curve and keeps no reference to it. Later edits find
  // the curve through the position, which is why a row must not outlive a change in the order or
  // number of curves.
  CurveRowView(const SPaneInfo& info, const CurveClass& curve, SInt32 position)
      : LView(info), mPosition(position) {
    curve.GetColor(mColour);
    SPaneInfo type;
    type.paneID = kCurveTypePane;
    type.width = kTypePlace.width;
    type.height = kTypePlace.height;
    type.left = kTypePlace.left;
    type.top = kTypePlace.top;
    type.superView = this;
    type.visible = true;
    type.enabled = true;
    mType = new LPicture(type, CurveTypePictureID(curve.GetSplineType()));
    mType->FinishCreate();
    // Pictures alone, no button face: the eye is blank while the curve is hidden.
    auto toggle = [&](PaneIDT id, const RowPlace& place, SInt16 offIcon, SInt16 onIcon, bool on) {
      SPaneInfo box;
      box.paneID = id;
      box.width = place.width;
      box.height = place.height;
      box.left = place.left;
      box.top = place.top;
      box.superView = this;
      box.visible = true;
      box.enabled = true;
      auto* button = new CColorIconToggleButton(box, id, offIcon, onIcon);
      button->SetDrawBevel(false);
      button->SetUsePushedColor(false);
      // Set before the row becomes a listener, so the starting state cannot come back as a click.
      // RowToggled compares nothing and would post an undo step for it.
      button->SetValueQuietly(on ? 1 : 0);
      button->FinishCreate();
      button->AddListener(this);
      return button;
    };
    mEye = toggle('EYEp', kEyePlace, kNoIcon, kEyeIcon, curve.IsVisible());
    mColourButton =
        ColorButton::MakeRowButton(*this, kColourPlace.left, kColourPlace.top, mColour, *this);
    mLock = toggle('LOCk', kLockPlace, kUnlockedIcon, kLockedIcon, curve.IsLocked());
    SPaneInfo name;
    name.paneID = 'NAMp';
    name.width = kNamePlace.width;
    name.height = kNamePlace.height;
    name.left = kNamePlace.left;
    name.top = kNamePlace.top;
    name.superView = this;
    name.visible = true;
    name.enabled = true;
    Str255 text;
    curve.GetName(text);
    mName = new CurveName(name, text, position);
    mName->FinishCreate();
    mName->AddListener(this);
    auto button = [&](PaneIDT id, const RowPlace& place, SInt16 icon, SInt32 maximum,
                      SInt32 value) {
      SPaneInfo b;
      b.paneID = id;
      b.width = place.width;
      b.height = place.height;
      b.left = place.left;
      b.top = place.top;
      b.superView = this;
      b.visible = true;
      b.enabled = true;
      auto* made = new MultiButton(b, id, 'ICN#', icon, 0, maximum);
      // Clamped for the button alone: a curve holding 5 where the maximum is 3 shows 3, and the
      // curve keeps its 5 until the user picks another value. Setting it before AddListener keeps
      // this first value from reaching the list as an edit.
      made->SetValue(std::clamp<SInt32>(value, 0, maximum));
      made->FinishCreate();
      made->AddListener(this);
      return made;
    };
    // The fill mode icons do not follow one another in number, so they are given as a list indexed
    // by the mode: mode 2 shows 5003. Feather mode below needs no list, as its icons run on from
    // the first.
    mMatteMode = button('MATm', kMatteModePlace, kMatteModeIcons[0], 3, curve.GetMatteMode());
    mMatteMode->SetGraphicIDs(kMatteModeIcons);
    mMotionBlur = button('CmoB', kMotionBlurPlace, kMotionBlurIcon, 1, curve.IsMotionBlur());
    mFeatherMode = button('FTHm', kFeatherModePlace, kFeatherModeIcon, 2, curve.GetFeatherMode());
    SEditFieldArgs field;
    field.info.paneID = 'FTHe';
    field.info.width = kFeatherPlace.width;
    field.info.height = kFeatherPlace.height;
    field.info.left = kFeatherPlace.left;
    field.info.top = kFeatherPlace.top;
    field.info.superView = this;
    field.info.visible = true;
    field.info.enabled = true;
    // The list's window becomes the field's super commander, asked through the super view handed
    // in. With no super view the field gets none.
    field.superCommander = info.superView != nullptr ? info.superView->GetWindow() : nullptr;
    // Written as two literals on purpose: in one, the digit after \x01 would be read as part of
    // the hex escape, giving a single wrong character instead of length 1 and "0". The dialog
    // title further down is split for the same reason, as E is a hex digit.
    static const UInt8 kZero[] =
        "\x01"
        "0";
    field.text = kZero;
    // Two characters are enough for the largest amount, 50.
    field.maxChars = 2;
    field.filter = KeyFilterForCode(1);  // whole numbers
    mFeather = new LimitLEditField(field, 0, kFeatherLimit);
    mFeather->FinishCreate();
    mFeather->SetValue(std::clamp<SInt32>(curve.GetFeather(), 0, kFeatherLimit));
    mFeather->AddListener(this);
    LHintMouseTracker* hints = FindHints(*this);
    // Pairs of a control's pane id and the number of its hint text. Without a hint tracker for
    // this row the controls work the same, only without hints.
    for (auto [id, text] : {std::pair<PaneIDT, SInt32>{'EYEp', 1091},
                            {'COLb', 1090},
                            {'LOCk', 1092},
                            {'NAMp', 669},
                            {'MATm', 670},
                            {'CmoB', 975},
                            {'FTHm', 671},
                            {'FTHe', 672}})
      if (hints != nullptr) AttachHintByID(*hints, *this, id, GetAppString(text));
    SetLockState(curve.IsLocked());
  }
  // The controls of a locked curve take no clicks; the eye and the lock always do.
  void SetLockState(bool locked) {
    // The lock toggle must stay out of this list, or a locked curve could not be unlocked from its
    // row. The name is in it, so a locked row's name starts no selection, rename or drag.
    for (LPane* pane : std::initializer_list<LPane*>{mColourButton, mName, mMatteMode, mMotionBlur,
                                                     mFeatherMode, mFeather})
      locked ? pane->Disable() : pane->Enable();
  }
  // Outlined; rows overlap by the outline's bottom line and a pixel more, the next row's top
  // line standing between the two.
  void DrawSelf() override {
    const Rect frame = GetFrameRect();
    StDrawOffscreen offscreen(frame);
    StColorPenState saved;
    EraseRect(&frame);
    PenNormal();
    ForeColor(blackColor);
    MacFrameRect(&frame);
  }
  void ListenToMessage(MessageT message, void* ioParam) override {
    PathListView* list = PathListView::GetInstance();
    if (list == nullptr) return;
    // Read ahead of the switch for whatever message comes, used or not, so a control this row
    // listens to must pass either null or a pointer to an SInt32. Null counts as 0.
    const SInt32 value = ioParam != nullptr ? *static_cast<SInt32*>(ioParam) : 0;
    switch (message) {
      case 'Sngl':
        list->RowClicked(mPosition, mName->WasShiftClick());
        break;
      case 'DBLc': {
        Str255 text;
        mName->GetDescriptor(text);
        static const UInt8 kTitle[] =
            "\x0E"
            "Edit Path Name";
        static const UInt8 kLabel[] =
            "\x0A"
            "Path Name:";
        // The text goes in holding the present name and comes back holding the new one; a
        // cancelled dialog leaves both the name and the selection alone.
        if (!RunGetStringDialog(kTitle, kLabel, text)) break;
        // The rename selects the row first; the list then rebuilds, deleting this row.
        list->RowClicked(mPosition, false);
        // Has to stay the last use of this row here: Rebuild, called inside, deletes it. The new
        // name is a local of this function, so it is still there while the list stores it.
        list->RowRenamed(mPosition, text);
        break;
      }
      case 'EYEp':
        list->RowToggled(mPosition, message, value != 0);
        break;
      case 'LOCk':
        // The row adjusts its own controls because RowToggled takes over the new change stamp, so
        // no rebuild follows that would make them afresh in the locked or unlocked state.
        SetLockState(value != 0);
        list->RowToggled(mPosition, message, value != 0);
        break;
      case 'COLb': {
        RGBColor chosen;
        mColourButton->GetColor(chosen);
        list->RowColoured(mPosition, chosen);
        break;
      }
      case 'MATm':
      case 'CmoB':
      case 'FTHm':
      case 'FTHe':
        // The message itself tells the list which of the four values changed; RowMatteChanged
        // switches on it.
        list->RowMatteChanged(mPosition, message, value);
        break;
      default:
        break;
    }
  }

 private:
  // The curve's place in the set, counted from 1. It holds good only until the set is reordered,
  // grows or shrinks, after which the list makes new rows.
  SInt32 mPosition;
  RGBColor mColour{};
  LPicture* mType = nullptr;
  CColorIconToggleButton* mEye = nullptr;
  CColorIconToggleButton* mLock = nullptr;
  ColorButton* mColourButton = nullptr;
  CurveName* mName = nullptr;
  MultiButton* mMatteMode = nullptr;
  MultiButton* mMotionBlur = nullptr;
  MultiButton* mFeatherMode = nullptr;
  LimitLEditField* mFeather = nullptr;
};

// The palette stands outside every project window: it looks in the open project.
NodeGraph* FindGraph(const ObjectID& id) {
  Project* project = CurrentProject();
  return project != nullptr ? project->GetGraphFinder().FindGraph(id) : nullptr;
}

// Answers false when the user cancels, and spec is then left as it was.
bool AskSplineFileToSave(const UInt8* prompt, ConstStr255Param suggested, FSSpec& spec) {
  StandardFileReply reply;
  StandardPutFile(prompt, suggested, &reply);
  if (!reply.sfGood) return false;
  spec = reply.sfFile;
  return true;
}

std::string PathOf(const FSSpec& spec) {
  char path[1024];
  FSSpecToPath(&spec, path, sizeof path);
  return path;
}

constexpr SInt32 kMsgScaledProxyPaint = 1083;  // "Painting a scaled proxy is not allowed. ..."
constexpr SInt32 kMsgPathsOtherSize = 406;     // "Paths were saved for a different size film clip."
constexpr SInt32 kMsgHideHandles = 866;        // "Hide Handles\tF1"
constexpr SInt32 kMsgShowHandles = 867;        // "Show Handles\tF1"
// The filter handed to both Stroke and Fill: curves that are visible and selected, the current one
// first.
constexpr UInt32 kChosenCurves = CurrentFirst | Visible | Selected;

// The clip windows that show the layer's clip, the frontmost first.
std::vector<FilmClass*> CanvasesOfLayer(const CompLayer& layer) {
  std::vector<FilmClass*> canvases;
  const ClipFrameSource* source = layer.GetInputNode().GetClip();
  if (source == nullptr) return canvases;
  const std::vector<ClipView*>& views = ClipView::GetViewList();
  // Walked from the end, as the frontmost window stands last in the view list. CanvasOfLayer
  // relies on this order when it takes the first entry.
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    // A composition window is passed over even where it is a FilmClass too, and so is a window
    // without a clip, which makes the GetClip call further down valid.
    auto* canvas = dynamic_cast<FilmClass*>(*it);
    if (canvas == nullptr || dynamic_cast<CompView*>(*it) != nullptr || !canvas->HasClip())
      continue;
    // A canvas linked to another layer of the clip edits that one's curves.
    if (canvas->IsLayerLinkChosen() && canvas->GetLinkedLayer() != &layer) continue;
    if (canvas->GetClip().GetObjectID() == source->GetClipID()) canvases.push_back(canvas);
  }
  return canvases;
}

// Null when no clip window shows the layer's clip.
FilmClass* CanvasOfLayer(const CompLayer& layer) {
  const std::vector<FilmClass*> canvases = CanvasesOfLayer(layer);
  return canvases.empty() ? nullptr : canvases.front();
}

// The function keys with the rotospline tool: F1, F2, F3, F11 and F12 choose the Path menu's
// Hide/Show Handles, Show Rubberbanding, Duplicate Path, Save All Paths and Load All Paths; F4
// closes the current path; F9 (or F15) previews the mattes, with Shift its options, with Alt the
// motion-blur settings. All of them are the tool's even when they do nothing, so the Super Clone
// palette never sees them.
bool RotosplineFunctionKey(UInt8 keyCode) {
  PathListView* list = PathListView::GetInstance();
  // False hands the key back for others to use. That happens without a palette, with another tool
  // chosen, and for keys the switch does not list.
  if (list == nullptr || !ToolRegistry::Get().IsCurveTool()) return false;
  switch (keyCode) {
    case kKeyF1:
      list->PerformPathMenuItem(kPathMenuHandles);
      return true;
    case kKeyF2:
      list->PerformPathMenuItem(kPathMenuRubberbanding);
      return true;
    case kKeyF3:
      list->PerformPathMenuItem(kPathMenuDuplicate);
      return true;
    case kKeyF11:
      list->PerformPathMenuItem(kPathMenuSaveAll);
      return true;
    case kKeyF12:
      list->PerformPathMenuItem(kPathMenuLoadAll);
      return true;
    case kKeyF4:
      // Closes the curve in the frontmost clip window, which need not be the one showing the
      // palette's layer. With another kind of window in front the key is still taken, but nothing
      // happens.
      if (auto* canvas = dynamic_cast<FilmClass*>(ClipView::GetFrontmost()))
        if (RotosplineTool* tool = RotosplineTool::Find()) tool->CloseCurrentCurve(*canvas);
      return true;
    case kKeyF9:
    case kKeyF15:
      // No click comes with a key, so no modifiers are passed; PreviewMattes reads Shift and Alt
      // from the keyboard itself.
      list->PreviewMattes();
      return true;
    default:
      return false;
  }
}

}  // namespace

SInt16 CurveTypePictureID(SInt32 splineType) {
  return splineType == kSplineBezier ? kBezierTypePicture : kOtherTypePicture;
}

bool TakeRotosplineFunctionKey(UInt8 keyCode) { return RotosplineFunctionKey(keyCode); }

PathListView::PathListView(const SPaneInfo& info) : LView(info) {
  // The newest palette becomes the one rows and keys talk to. The two flags below outlive any one
  // palette, so they are put back to off here, or a new palette would start with what the last one
  // left.
  gList = this;
  gMergeWithAlpha = false;
  gInvertAll = false;
}

PathListView::~PathListView() {
  // Tested because a second palette may have been made before this one goes; its pointer must then
  // stay.
  if (gList == this) gList = nullptr;
}

PathListView* PathListView::GetInstance() { return gList; }

// The functions the window lends, or an empty set of them when it lends none or there is no
// window. Any function inside may be empty, so callers test it first and treat a missing one as
// code 0, meaning nothing done and nothing to report.
const RotosplineContext& PathListView::Context() const {
  static const RotosplineContext kNone;
  const LWindow* window = GetWindow();
  const RotosplineContext* lent =
      window != nullptr ? window->FindService<RotosplineContext>() : nullptr;
  return lent != nullptr ? *lent : kNone;
}

void PathListView::FinishCreateSelf() {
  LWindow* window = GetWindow();
  ThrowIfNil(window);
  // These buttons are required: a window layout lacking one fails here, as the palette opens,
  // rather than leaving a function out of reach later.
  for (PaneIDT id : {PaneIDT('newP'), PaneIDT('tshP'), kStrokeButton, kFillButton, kSelectionButton,
                     kPreviewButton, kRenderButton, kApplyTrackerButton}) {
    auto* button = dynamic_cast<LControl*>(window->FindPaneByID(id));
    if (button == nullptr) ThrowLException(kGenericError, "rotospline palette: no button {}", id);
    button->AddListener(this);
  }
  // Unlike the buttons above, this box may be missing. Its value is set before the list listens to
  // it, because its message also chooses the curve tool, which merely opening the palette should
  // not do.
  if (auto* box = dynamic_cast<LControl*>(window->FindPaneByID(kContinuousBox))) {
    const RotosplineTool* tool = RotosplineTool::Find();
    box->SetValue(tool != nullptr && tool->IsContinuousDrawing() ? 1 : 0);
    box->AddListener(this);
  }
  mMenu = dynamic_cast<LPopupButton*>(window->FindPaneByID(10));
  if (mMenu == nullptr) ThrowLException(kGenericError, "rotospline palette: no Path menu");
  mMenu->AddListener(this);
  UpdateControls();
  // Idling starts last, once the controls are found and wired: from then on SpendTime chooses the
  // layer and fills the list.
  StartIdling();
}

// Finds the layer again from its ids at each call, so a deleted layer, a removed composition or a
// closed project shows up as null instead of a stale pointer. Callers have to test the result.
CompLayer* PathListView::GetLayer() const {
  if (!mHasLayer) return nullptr;
  NodeGraph* graph = FindGraph(mGraphID);
  return graph != nullptr ? graph->FindLayerByID(mLayerID) : nullptr;
}

// The set belongs to the layer's roto matte node, and undo can replace it. The pointer is
// therefore for short use: code here asks again after PostSetUndo rather than going on with the
// one it had.
MultiCurves* PathListView::GetSet() const {
  CompLayer* layer = GetLayer();
  return layer != nullptr ? &layer->GetRotoMatteNode().GetMultiCurves() : nullptr;
}

void PathListView::SpendTime(const EventRecord&) {
  // With a composition window in front, the palette follows its first selected layer and goes
  // empty when none is selected. With a clip window or nothing in front it keeps the last layer
  // for as long as that exists, so curves can be edited in the clip window.
  if (auto* front = dynamic_cast<CompView*>(ClipView::GetFrontmost())) {
    CorvaxCompGraph* composition = front->GetComposition();
    NodeGraph* graph = composition != nullptr ? &composition->GetNodeGraph() : nullptr;
    const std::vector<CompLayer*> selected =
        graph != nullptr ? graph->GetSelectedLayers() : std::vector<CompLayer*>{};
    ShowLayer(graph, selected.empty() ? nullptr : selected.front());
  } else if (mHasLayer && GetLayer() == nullptr) {
    ShowLayer(nullptr, nullptr);  // the layer or its composition went away
  }
  // Edits elsewhere (the canvas, undo replacing the set) show up in the stamp or the set.
  MultiCurves* set = GetSet();
  // The tool's clicks and the rows select curves too: the item follows the current one.
  if (CurveClass* current = set != nullptr ? set->GetCurrentCurve() : nullptr)
    SetHandlesItemText(current->IsSelected(), kPathMenuHandles);
  // The row handlers copy the new stamp into mBuiltStamp after their own edits, so those do not
  // count as a difference here. Otherwise a change made in a row would delete the very button or
  // field in use on the next idle turn.
  if (set != mBuiltSet ||
      (set != nullptr && (set->GetCount() != mBuiltCount || set->GetChangeStamp() != mBuiltStamp)))
    Rebuild();
}

void PathListView::ShowLayer(NodeGraph* graph, CompLayer* layer) {
  const bool has = graph != nullptr && layer != nullptr;
  // SpendTime calls this on idle turns, so showing the same layer again must cost nothing. Ids are
  // compared, not pointers; two empty states also count as the same.
  if (has == mHasLayer &&
      (!has || (graph->GetGraphID() == mGraphID && layer->GetObjectID() == mLayerID)))
    return;
  mHasLayer = has;
  if (has) {
    mGraphID = graph->GetGraphID();
    mLayerID = layer->GetObjectID();
  }
  LWindow* window = GetWindow();
  if (window != nullptr) {
    std::string title = "Rotosplines";
    // Stays empty without a layer, which clears the caption below, while the title falls back to
    // the plain "Rotosplines".
    std::string caption;
    if (has) {
      ClipFrameSource* clip = layer->GetInputNode().GetClip();
      title += ": " + (clip != nullptr ? clip->GetClipName() : layer->GetName());
      // With 5 layers, index 4 becomes number 1 and index 0 becomes number 5. A negative index,
      // for a layer that is not found, gives 1.
      const SInt32 index = graph->GetLayerIndex(layer->GetObjectID());
      // Counted from the front: the last layer of the list is number 1.
      const SInt32 number = index >= 0 ? graph->GetLayerCount() - index : 1;
      caption = "Layer " + std::to_string(number);
      if (CompGraph* c = graph->GetComposition()) caption += " of " + c->GetName();
    }
    Str255 p;
    StdStringToPStr(title, p);
    window->SetDescriptor(p);
    if (auto* name = dynamic_cast<LCaption*>(window->FindPaneByID('NAME'))) {
      StdStringToPStr(caption, p);
      name->SetDescriptor(p);
    }
  }
  Rebuild();
}

// Deletes the rows and makes new ones from the set as it stands. Pointers to rows or their
// controls are dead afterwards, so a handler called from a row must not touch that row again once
// this has run.
void PathListView::Rebuild() {
  for (LView* row : mRows) {
    row->Hide();
    delete row;
  }
  mRows.clear();
  MultiCurves* set = GetSet();
  // What SpendTime compares against. Without a set the count is -1, which no real set has, so an
  // empty set and no set stay distinct.
  mBuiltSet = set;
  mBuiltCount = set != nullptr ? set->GetCount() : -1;
  mBuiltStamp = set != nullptr ? set->GetChangeStamp() : 0;
  if (set != nullptr) {
    for (SInt32 i = 1; i <= set->GetCount(); ++i) {
      SPaneInfo info;
      // Ids run on from kFirstRowID with the position, and a dragged name computes its id by the
      // same rule. Changing one means changing the drag code in both directions.
      info.paneID = kFirstRowID + i - 1;
      info.width = kRowWidth;
      info.height = kRowFrameHeight;
      info.left = 0;
      info.top = SInt16(kRowHeight * (i - 1));
      info.superView = this;
      info.visible = true;
      info.enabled = true;
      auto* row = new CurveRowView(info, *set->GetCurve(i), i);
      row->FinishCreate();
      mRows.push_back(row);
    }
  }
  UpdateControls();
  Refresh();
  // The key strip shows the current curve's keys, which the same edits change.
  if (LWindow* window = GetWindow())
    if (LPane* time = window->FindPaneByID(PathTime::class_ID)) time->Refresh();
}

// A new path and the Path menu need only a set; the other buttons also need at least one curve in
// it. Delete is enabled even with nothing selected, and its handler then does nothing.
void PathListView::UpdateControls() {
  LWindow* window = GetWindow();
  if (window == nullptr) return;
  MultiCurves* set = GetSet();
  auto enable = [&](PaneIDT id, bool on) {
    if (LPane* pane = window->FindPaneByID(id)) on ? pane->Enable() : pane->Disable();
  };
  enable('newP', set != nullptr);
  enable(10, set != nullptr);
  enable('tshP', set != nullptr && set->GetCount() > 0);
  for (PaneIDT id : {kStrokeButton, kFillButton, kSelectionButton, kPreviewButton, kRenderButton,
                     kApplyTrackerButton})
    enable(id, set != nullptr && set->GetCount() > 0);
}

// Callers post this before they touch the set, so that undo goes back to the state ahead of the
// edit, and fetch the set anew afterwards. Without a graph or a project document no step is posted
// and the edit goes ahead all the same.
void PathListView::PostSetUndo() {
  NodeGraph* graph = FindGraph(mGraphID);
  ProjectDoc* doc = ProjectDocument();
  if (graph != nullptr && doc != nullptr) doc->PostAction(new RotosplineSetAction(graph, mLayerID));
}

// The step for one curve, named by its position at this moment. It is posted ahead of the change,
// under the same conditions as PostSetUndo.
void PathListView::PostCurveUndo(SInt32 position) {
  NodeGraph* graph = FindGraph(mGraphID);
  ProjectDoc* doc = ProjectDocument();
  if (graph != nullptr && doc != nullptr)
    doc->PostAction(new RotosplineCurveAction(graph, mLayerID, position));
}

// Marks the project changed and redraws the clip and composition windows. The rows stay as they
// are: a caller whose edit changes them calls Rebuild itself, takes over the stamp, or leaves it
// to the next idle turn.
void PathListView::NotifyChanged() {
  NodeGraph* graph = FindGraph(mGraphID);
  if (graph == nullptr) return;
  graph->MarkDirty();
  // The clip windows draw the curves too: a hidden one goes from them at once.
  if (CompLayer* layer = GetLayer())
    for (FilmClass* canvas : CanvasesOfLayer(*layer)) canvas->Refresh();
  // The composition's window is redrawn only when one is open; a graph without a composition has
  // none.
  if (auto* composition = dynamic_cast<CorvaxCompGraph*>(graph->GetComposition()))
    if (CompViewDoc* doc = FindCompViewDoc(*composition))
      if (CompView* view = doc->GetCompView()) view->Refresh();
}

// All rows are redrawn, not just the clicked one, since a selection can also change what other
// rows show. No undo step is posted for it.
void PathListView::RowClicked(SInt32 position, bool shift) {
  MultiCurves* set = GetSet();
  if (set == nullptr) return;
  set->SelectFromRow(position, shift);
  for (LView* row : mRows) row->Refresh();
}

void PathListView::RowRenamed(SInt32 position, ConstStr255Param name) {
  MultiCurves* set = GetSet();
  CurveClass* curve = set != nullptr ? set->GetCurve(position) : nullptr;
  if (curve == nullptr) return;
  PostCurveUndo(position);
  curve->SetName(name);
  Rebuild();
}

void PathListView::RowColoured(SInt32 position, const RGBColor& colour) {
  MultiCurves* set = GetSet();
  CurveClass* curve = set != nullptr ? set->GetCurve(position) : nullptr;
  if (curve == nullptr) return;
  RGBColor old;
  curve->GetColor(old);
  // Picking the colour the curve already has leaves no undo step and does not mark the project
  // changed.
  if (old.red == colour.red && old.green == colour.green && old.blue == colour.blue) return;
  PostCurveUndo(position);
  curve->SetColor(colour);
  mBuiltStamp = set->GetChangeStamp();  // the row's button shows it already
  NotifyChanged();
}

// Works in two passes over the message: the first reads the present value and turns away unknown
// messages, the second writes the new one. Between them come the test for a real change and the
// undo step.
void PathListView::RowMatteChanged(SInt32 position, MessageT which, SInt32 value) {
  MultiCurves* set = GetSet();
  CurveClass* curve = set != nullptr ? set->GetCurve(position) : nullptr;
  if (curve == nullptr) return;
  SInt32 old = 0;
  switch (which) {
    case 'MATm':
      old = curve->GetMatteMode();
      break;
    case 'CmoB':
      old = curve->IsMotionBlur() ? 1 : 0;
      break;
    case 'FTHm':
      old = curve->GetFeatherMode();
      break;
    case 'FTHe':
      old = curve->GetFeather();
      break;
    default:
      return;
  }
  // The field speaks again as it loses the keyboard: no step for what the curve has already.
  if (value == old) return;
  // Changing a value counts as a plain click on the row, without Shift, so the selection moves to
  // the edited curve.
  RowClicked(position, false);
  PostCurveUndo(position);
  switch (which) {
    case 'MATm':
      curve->SetMatteMode(value);
      break;
    case 'CmoB':
      curve->SetMotionBlur(value != 0);
      break;
    case 'FTHm':
      curve->SetFeatherMode(value);
      break;
    // Can only be 'FTHe' here, as the first switch returned for anything it did not know. A new
    // message has to be added to both switches, or its value would be stored as feather.
    default:
      curve->SetFeather(value);
      break;
  }
  mBuiltStamp = set->GetChangeStamp();  // the row shows it already
  NotifyChanged();
}

void PathListView::RowToggled(SInt32 position, MessageT which, bool on) {
  MultiCurves* set = GetSet();
  CurveClass* curve = set != nullptr ? set->GetCurve(position) : nullptr;
  if (curve == nullptr) return;
  RowClicked(position, false);
  PostCurveUndo(position);
  // Whatever is not the eye is taken for the lock, so the method must be called with these two
  // messages only.
  if (which == 'EYEp')
    curve->SetVisible(on);
  else
    curve->SetLocked(on);
  mBuiltStamp = set->GetChangeStamp();  // the row shows it already
  NotifyChanged();
}

// The size test is what allows ReceiveDragItems to read four bytes without looking again.
bool PathListView::ItemIsAcceptable(const SDragItem& item) {
  return item.flavor == kRowDragFlavor && item.data.size() == 4;
}

bool PathListView::ReceiveDragItems(const SDragData& drag) {
  MultiCurves* set = GetSet();
  // The payload is a pane id of this program's list and means nothing coming from elsewhere, so
  // foreign drags are refused even when the flavor matches.
  if (!drag.fromThisProgram || drag.items.empty() || set == nullptr) return false;
  const SDragItem& item = drag.items.front();
  if (!ItemIsAcceptable(item)) return false;
  // Kept in 64 bits, so that an id with its top bit set stays a large positive number and the
  // subtraction below cannot overflow. It is narrowed to 32 bits only after the range test has
  // held it to 1 up to the number of rows.
  const SInt64 id = SInt64((UInt32(item.data[0]) << 24) | (UInt32(item.data[1]) << 16) |
                           (UInt32(item.data[2]) << 8) | UInt32(item.data[3]));
  const SInt64 from = id - kFirstRowID + 1;
  if (from < 1 || from > std::min<SInt64>(set->GetCount(), kMaxDraggedRow)) return false;
  // Onto a row: the curve takes that row's place; below the rows it becomes the last.
  Point local = drag.dropWhere;
  PortToLocalPoint(local);
  // Division rounds toward zero, so a drop just above the list would otherwise count as row 0; -1
  // keeps it apart. With 4 curves, row index 1 gives place 2, while index 4 or -1 gives the last
  // place, 4.
  const SInt32 row = local.v >= 0 ? SInt32(local.v) / kRowHeight : -1;
  SInt32 to = row >= 0 && row < set->GetCount() ? row + 1 : set->GetCount();
  if (to > kMaxDraggedRow) return false;
  if (to == SInt32(from)) return false;
  set->MoveCurve(SInt32(from), to);
  // The rows are rebuilt on the next idle turn: the dragged row's click is still running.
  NotifyChanged();
  return true;
}

// Takes the messages of the palette's buttons, the continuous box and the Path menu. The set may
// be null here, as a message can arrive when no layer is shown, so the cases that need one test
// for it or call a method that does.
void PathListView::ListenToMessage(MessageT message, void* ioParam) {
  MultiCurves* set = GetSet();
  switch (message) {
    case 'newP':
      if (set == nullptr) break;
      PostSetUndo();
      // Asked for again instead of using the pointer from above, which was fetched before the undo
      // step was posted. The delete case below does the same.
      GetSet()->NewCurve();
      Rebuild();
      NotifyChanged();
      break;
    case 'tshP':
      if (set == nullptr || set->CountCurves(Selected) == 0) break;
      PostSetUndo();
      GetSet()->DeleteCurves(Selected);
      Rebuild();
      NotifyChanged();
      break;
    case 'pbrP':
      StrokeChosenCurves();
      break;
    case 'bukP':
      FillChosenCurves();
      break;
    case 'TrkC':
      ApplyTrackerToSelectedCurves();
      break;
    case kSelectionButton:
      if (set == nullptr) break;
      if (FilmClass* canvas = GetLayerCanvas()) SelectFromRotosplines(*canvas, *set);
      break;
    case 'Rend':
      RenderMattes();
      break;
    case 'PrvP':
      // The modifiers of the click's own event go along, so a Shift or Alt held at the press still
      // counts if it has been let go since.
      PreviewMattes(LApplication::GetCurrentEvent().modifiers);
      break;
    case kContinuousBox:
      if (RotosplineTool* tool = RotosplineTool::Find(); tool != nullptr && ioParam != nullptr)
        tool->SetContinuousDrawing(*static_cast<const SInt32*>(ioParam) != 0);
      // Setting or clearing the box also chooses the curve tool, even when there was no tool
      // object to receive the new value.
      ToolRegistry::Get().SelectTool(kToolCurve, GetWindow());
      break;
    case 'pmtP':
      if (set == nullptr) break;
      if (FilmClass* canvas = GetLayerCanvas()) {
        const SInt16 code =
            Context().burnCurrentIntoAlpha ? Context().burnCurrentIntoAlpha(*canvas, *set) : 0;
        if (code != 0) ReportOSErr(code);
      }
      break;
    case msg_RotoPathMenu:
      if (mMenu != nullptr) PerformPathMenuItem(mMenu->GetValue());
      break;
    default:
      break;
  }
}

// The one way in for menu choices and function keys alike. mInMenu turns away a second call while
// an item is running, for instance one arriving while that item's dialog is open.
void PathListView::PerformPathMenuItem(SInt32 item) {
  if (mInMenu || mMenu == nullptr) return;
  mInMenu = true;
  try {
    ChooseMenuItem(item);
  } catch (...) {
    // The menu is reset on failure too, and mInMenu is cleared only after SetValue: a message sent
    // by the reset itself would otherwise run as a new choice. Leaving the flag set would block
    // the menu for good.
    mMenu->SetValue(3);
    mInMenu = false;
    throw;
  }
  // The menu shows no chosen item (3 is a separator).
  mMenu->SetValue(3);
  mInMenu = false;
}

// The text names what choosing the item will do, so shown handles read "Hide Handles". The idle
// turn calls this over and over; for the handles item the last state is remembered and the menu
// touched only when it changes.
void PathListView::SetHandlesItemText(bool shown, SInt32 item) {
  if (mMenu == nullptr) return;
  if (item == kPathMenuHandles) {
    if (mHandlesShown == int(shown)) return;
    mHandlesShown = int(shown);
  }
  mMenu->SetItemText(item, GetAppString(shown ? kMsgHideHandles : kMsgShowHandles));
}

void PathListView::ChooseMenuItem(SInt32 item) {
  MultiCurves* set = GetSet();
  switch (item) {
    case kPathMenuPreviewOptions:
      RunRotosplinePreviewOptionsDialog(&mPreviewOptions);
      break;
    case kPathMenuMotionBlur:
      EditMotionBlurSettings();
      break;
    // Handles are shown by selecting the curve, so this flips the current curve's selection. There
    // is no undo step for it, but the project is marked changed.
    case kPathMenuHandles: {
      if (set == nullptr) break;
      CurveClass* current = set->GetCurrentCurve();
      if (current != nullptr) current->ToggleSelected();
      if (CompLayer* layer = GetLayer())
        for (FilmClass* canvas : CanvasesOfLayer(*layer)) canvas->Refresh();
      if (current != nullptr) {
        SetHandlesItemText(current->IsSelected(), kPathMenuHandles);
        // The row shows the selection too; the project is changed.
        if (NodeGraph* graph = FindGraph(mGraphID)) graph->MarkDirty();
        for (LView* row : mRows) row->Refresh();
      }
      break;
    }
    // This flag and the one for inverting are not part of any layer, so flipping them posts no
    // undo step; NotifyChanged still redraws the windows.
    case kPathMenuMergeWithAlpha:
      gMergeWithAlpha = !gMergeWithAlpha;
      NotifyChanged();
      break;
    case kPathMenuInvertAll:
      gInvertAll = !gInvertAll;
      NotifyChanged();
      break;
    case kPathMenuRubberbanding:
      mShowRubberbanding = !mShowRubberbanding;
      break;
    case kPathMenuDuplicate:
      if (set == nullptr || set->GetCurrentCurve() == nullptr) break;
      PostSetUndo();
      // Set and current curve are both fetched after the undo step, so the copy is made from the
      // curve in the set that is now the layer's.
      set = GetSet();
      set->DuplicateCurve(*set->GetCurrentCurve());
      Rebuild();
      NotifyChanged();
      break;
    case kPathMenuSaveSingle: {
      const SInt16 code = SaveSinglePath();
      // Code 1 means the user cancelled a dialog, which is no error to report.
      if (code != 0 && code != 1) ReportOSErr(code);
      break;
    }
    case kPathMenuSaveAll: {
      const SInt16 code = SaveAllPaths(false);
      if (code != 0 && code != 1) ReportOSErr(code);
      break;
    }
    case kPathMenuLoadAll:
    case kPathMenuAppendAll: {
      const SInt16 code = LoadPaths(item == kPathMenuAppendAll);
      // kRotosplineFileNewer is left out because LoadPaths has by then shown its own alert for it;
      // reporting it here would show a second one.
      if (code != 0 && code != 1 && code != kRotosplineFileNewer) ReportOSErr(code);
      break;
    }
    default:
      break;
  }
}

// Writes the given curves to a new file with the clip's size and the layer's motion blur settings
// in the header. It throws when the layer or its clip is gone, since without a size the header
// could not be filled; otherwise it answers the file code.
SInt16 PathListView::WritePaths(const FSSpec& spec, const std::vector<const CurveClass*>& curves) {
  CompLayer* layer = GetLayer();
  ClipFrameSource* clip = layer != nullptr ? layer->GetInputNode().GetClip() : nullptr;
  if (clip == nullptr) ThrowLException(kNilPointerError, "rotospline file: the layer has no clip");
  SInt32 width = 0, height = 0;
  clip->GetFrameSize(&width, &height);
  RotosplineFileHeader header;
  // A Rect goes top, left, bottom, right, so a clip 720 wide and 486 high gives {0, 0, 486, 720}.
  // LoadPaths compares this with the size of the clip it loads onto.
  header.frame = Rect{0, 0, SInt16(height), SInt16(width)};
  header.working = header.frame;
  header.blur = layer->GetRotoMatteNode().GetMotionBlurSettings();
  // Built whole in memory first, so a failure leaves no half-written file behind.
  LHandleStream memory;
  WriteRotosplineFile(memory, header, curves);
  return WriteNewDataFile(spec, kSplineFileCreator, kSplineFileType, *memory.GetDataHandle(),
                          memory.GetLength());
}

// With reuse it writes to the set's known file without asking; otherwise, or when no file is
// known, it asks for one. It answers 0 when done or when there is no set, 1 when cancelled, and an
// error code otherwise.
SInt16 PathListView::SaveAllPaths(bool reuse) {
  MultiCurves* set = GetSet();
  if (set == nullptr) return 0;
  if (set->GetCount() == 0) {
    static const UInt8 kEmpty[] =
        "\x33"
        "Are you sure you want to save an empty spline file?";
    if (!AskOKCancel(kEmpty)) return 1;
  }
  FSSpec spec{};
  if (reuse && set->IsFileKnown()) {
    // A file that is not there is acceptable, since the save will make it; any other failure to
    // turn the path into a file spec ends the save.
    if (FSMakeFSSpecFromPath(set->GetFilePath().c_str(), &spec) != noErr &&
        FSMakeFSSpecFromPath(set->GetFilePath().c_str(), &spec) != fnfErr)
      return fnfErr;
  } else {
    Str255 suggested;
    // Only the last part of the path is suggested, with either kind of slash as separator:
    // "mattes/arm.spl" gives "arm.spl". A path without a slash is taken whole.
    if (!set->GetFilePath().empty()) {
      const std::string& path = set->GetFilePath();
      const size_t slash = path.find_last_of("\\/");
      StdStringToPStr(slash == std::string::npos ? path : path.substr(slash + 1), suggested);
    } else {
      static const UInt8 kUntitled[] = "\x08Untitled";
      MakeDefaultFileName(suggested, kUntitled, kSplineExtension);
    }
    static const UInt8 kPrompt[] = "\x0BSave Paths:";
    if (!AskSplineFileToSave(kPrompt, suggested, spec)) return 1;
    EnsureSpecExtension(spec, kSplineExtension);
  }
  std::vector<const CurveClass*> curves;
  for (SInt32 i = 1; i <= set->GetCount(); ++i) curves.push_back(set->GetCurve(i));
  const SInt16 code = WritePaths(spec, curves);
  // The file is remembered only after it was written, so a failed save leaves the set tied to the
  // file it had before.
  if (code == 0) GetSet()->SetFile(true, PathOf(spec));
  return code;
}

// Writes the current curve alone. The set's own file is not touched, so a later Save All still
// goes by the file of the whole set.
SInt16 PathListView::SaveSinglePath() {
  MultiCurves* set = GetSet();
  if (set == nullptr || set->GetCurrentCurve() == nullptr) return 0;
  Str255 suggested;
  static const UInt8 kUntitled[] = "\x08Untitled";
  MakeDefaultFileName(suggested, kUntitled, kSplineExtension);
  static const UInt8 kPrompt[] = "\x11Save Single Path:";
  FSSpec spec{};
  if (!AskSplineFileToSave(kPrompt, suggested, spec)) return 1;
  return WritePaths(spec, {set->GetCurrentCurve()});
}

// Replaces the set's curves with those of a file, or adds to them with append. It answers 0 when
// done or cancelled; after a failure it has shown its own alert and answers kRotosplineFileNewer,
// whatever the cause, so that the caller reports nothing more.
SInt16 PathListView::LoadPaths(bool append) {
  if (GetSet() == nullptr) return 0;
  const OSType types[] = {kSplineFileType};
  StandardFileReply reply;
  StandardGetFile(nullptr, 1, types, &reply);
  if (!reply.sfGood) return 0;
  // The whole file is read and checked before the set changes.
  RotosplineFileHeader header;
  std::vector<std::unique_ptr<CurveClass>> curves;
  std::string why;
  SInt16 code = 0;
  {
    LFileStream file(reply.sfFile);
    file.OpenDataFork(fsRdPerm);
    try {
      const SInt32 length = file.GetLength();
      Handle bytes = NewHandle(length);
      if (bytes == nullptr) ThrowLException(kNilPointerError, "rotospline file: {} bytes", length);
      LHandleStream memory(bytes);
      file.ReadBlock(*bytes, length);
      code = ReadRotosplineFile(memory, header, curves, why);
      file.CloseDataFork();
    } catch (const LException& e) {
      // Closed on this way out as well, and before the alert, so the file is not held open while
      // the user reads it.
      file.CloseDataFork();
      Alert(std::string("The spline file could not be loaded: ") + e.what());
      return kRotosplineFileNewer;
    }
  }
  if (code == kRotosplineFileNewer) {
    Alert("Newer version of Paths. Unable to Load.");
    return code;
  }
  if (code != 0) {
    Alert("The spline file could not be loaded: " + why);
    return kRotosplineFileNewer;
  }
  // Posted only now that the file has been read in full: a cancelled or failed load leaves neither
  // an undo step nor a changed set.
  PostSetUndo();
  MultiCurves& set = *GetSet();
  if (!append)
    while (CurveClass* first = set.FirstCurve()) {
      // Taken out of the set before it is deleted, so the set never holds a pointer to a dead
      // curve. The loop asks for the first curve afresh until none is left.
      set.RemoveCurve(first);
      delete first;
    }
  CompLayer* layer = GetLayer();
  SInt32 first = 0, last = 0;
  const bool hasFrames =
      layer != nullptr && layer->GetRotoMatteNode().GetInputFrameRange(first, last);
  std::vector<CurveClass*> loaded;
  for (auto& c : curves) {
    if (hasFrames) FitCurveToFrameRange(*c, first, last);
    // The plain pointer is kept because release passes the curve to the set on the next line. The
    // size fitting below then touches the loaded curves alone, not those that were there before an
    // append.
    loaded.push_back(c.get());
    set.AddCurve(c.release());
  }
  set.SetAllSelected(false);
  set.SetFile(false, PathOf(reply.sfFile));
  if (layer != nullptr) {
    // The file's motion blur settings replace the layer's, also when the curves are appended.
    layer->GetRotoMatteNode().GetMotionBlurSettings() = header.blur;
    // Curves drawn on a clip of another size: fitted as the user chooses, the answer kept for
    // the next such load.
    SInt32 width = 0, height = 0;
    if (ClipFrameSource* clip = layer->GetInputNode().GetClip())
      clip->GetFrameSize(&width, &height);
    const Rect frame{0, 0, SInt16(height), SInt16(width)};
    // Asks only when the clip's size is known and differs: curves saved at 720 by 486 and loaded
    // onto a clip of 1920 by 1080 bring up the dialog, curves of equal size go in as they are.
    if (width > 0 && height > 0 && !MacEqualRect(&header.frame, &frame)) {
      RunPathResizeDialog(mPathResizeChoice, GetAppString(kMsgPathsOtherSize));
      for (CurveClass* c : loaded) FitCurveToFrameSize(*c, mPathResizeChoice, header.frame, frame);
    }
  }
  Rebuild();
  NotifyChanged();
  return 0;
}

// Has to run before a window holding these panes is built from its layout, as the class id is what
// the layout is matched against.
void RegisterRotosplinePaletteClasses() {
  RegisterPathTimeClasses();
  URegistrar::RegisterPaneClass(PathListView::class_ID,
                                [](const SViewRecord& r, const SViewContext& c) -> LPane* {
                                  return new PathListView(r.PaneInfo(c.superView));
                                });
}

// The frontmost clip window showing the layer's clip. Null without a layer or such a window, in
// which case painting, rendering and the matte preview have nothing to work on.
FilmClass* PathListView::GetLayerCanvas() const {
  CompLayer* layer = GetLayer();
  return layer != nullptr ? CanvasOfLayer(*layer) : nullptr;
}

void PathListView::StrokeChosenCurves() {
  FilmClass* canvas = GetLayerCanvas();
  if (canvas == nullptr) return;
  Clip& clip = canvas->GetClip();
  // Painting into a scaled proxy is refused with a warning before anything is touched;
  // FillChosenCurves keeps the same rule.
  if (clip.IsProxyActive() && clip.GetProxyMode() == kProxyScale) {
    ShowWarningBox(GetAppString(kMsgScaledProxyPaint));
    return;
  }
  const SInt16 code =
      Context().strokeOverRange ? Context().strokeOverRange(*canvas, *GetSet(), kChosenCurves) : 0;
  if (code != 0) ReportOSErr(code);
}

namespace {

constexpr SInt32 kMsgNoTrackers = 370;         // "There are no trackers in this clip."
constexpr SInt32 kMsgNoVisibleSelected = 371;  // "There are no visible selected curves."

}  // namespace

// Tests for trackers and for curves to move before it opens the dialog, so the user is not asked
// for settings that could not be used. Only when the dialog is confirmed and the window and set
// are still there is the undo step posted.
void PathListView::ApplyTrackerToSelectedCurves() {
  ToolRegistry::Get().SelectTool(kToolCurve, GetWindow());
  FilmClass* canvas = GetLayerCanvas();
  MultiCurves* set = GetSet();
  if (set == nullptr) return;
  // Without an open window of the layer's clip there are no trackers to read.
  MultiTrackers* trackers = canvas != nullptr ? FindClipTrackers(canvas->GetClip()) : nullptr;
  if (trackers == nullptr || trackers->GetCount() == 0) {
    ShowAlertOnce(GetAppString(kMsgNoTrackers));
    return;
  }
  if (set->CountCurves(Visible | Selected) == 0) {
    ShowAlertOnce(GetAppString(kMsgNoVisibleSelected));
    return;
  }
  AppliedTrackerSettings settings;
  bool currentPoints = false, onlyExistingKeys = false;
  if (!RunRotosplineTrackerDialog(settings, currentPoints, onlyExistingKeys, Context().tracking))
    return;
  // The dialog may have let the canvas or the layer go.
  canvas = GetLayerCanvas();
  if (canvas == nullptr || GetSet() == nullptr) return;
  PostSetUndo();
  set = GetSet();
  Clip& clip = canvas->GetClip();
  const ClipFrameRange range = clip.GetInOutRange();
  if (range.empty) ThrowLException(kGenericError, "apply tracker: the in/out range is empty");
  AppliedTracker applied(settings, ClipRef(&clip));
  // The first frame of the in/out range is the reference frame for the tracker.
  applied.SetReferenceFrame(kReferenceFrame, range.first);
  const SInt32 current = canvas->GetCurrentFrame();
  // The curves are gathered first and changed afterwards, so the iterator is finished before any
  // curve is altered.
  std::vector<CurveClass*> curves;
  CurveIterator walk(set, Visible | Selected);
  for (CurveClass* c = nullptr; walk.Next(c);) curves.push_back(c);
  ApplyTrackerToCurves(applied, curves, range.first, range.last, current, currentPoints,
                       onlyExistingKeys);
  Rebuild();
  NotifyChanged();
}

void PathListView::FillChosenCurves() {
  FilmClass* canvas = GetLayerCanvas();
  if (canvas == nullptr) return;
  Clip& clip = canvas->GetClip();
  if (clip.IsProxyActive() && clip.GetProxyMode() == kProxyScale) {
    ShowWarningBox(GetAppString(kMsgScaledProxyPaint));
    return;
  }
  // The fill takes the program's present paint colour, read at the moment of the click.
  RGBColor colour;
  GetPaintColor(colour);
  const SInt16 code = Context().fillOverClip
                          ? Context().fillOverClip(*canvas, *GetSet(), kChosenCurves, colour)
                          : 0;
  if (code != 0) ReportOSErr(code);
}

void PathListView::RenderMattes() {
  ToolRegistry::Get().SelectTool(kToolCurve, GetWindow());
  FilmClass* canvas = GetLayerCanvas();
  if (canvas == nullptr) return;
  // The three choices are members, so the dialog opens with what was chosen last time in this
  // palette.
  if (!RunRotosplineRenderOptionsDialog(mRenderDestination, mRenderOptions, mRenderMotionBlur))
    return;
  // The dialog may have let the canvas or the layer go.
  canvas = GetLayerCanvas();
  MultiCurves* set = GetSet();
  if (canvas == nullptr || set == nullptr) return;
  SInt16 code = 0;
  // The destination also decides which motion blur choice counts: a new clip uses the one in the
  // render options, the alpha channel uses mRenderMotionBlur, and saving to disk receives the
  // whole options. Where the window lends no function, the code stays 0.
  switch (mRenderDestination) {
    case kRotoRenderToNewClip:
      if (Context().renderIntoNewClip)
        code = Context().renderIntoNewClip(*canvas, *set, mRenderOptions.motionBlur);
      break;
    case kRotoRenderToAlpha:
      if (Context().renderIntoAlpha)
        code = Context().renderIntoAlpha(*canvas, *set, mRenderMotionBlur);
      break;
    case kRotoRenderToDisk:
      if (Context().saveMattes) code = Context().saveMattes(*canvas, *set, mRenderOptions);
      break;
    default:
      break;
  }
  if (code != 0) ReportOSErr(code);
}

void PathListView::EditMotionBlurSettings() {
  CompLayer* layer = GetLayer();
  if (layer == nullptr) return;
  // A copy: the dialog may let the layer go; the record changes only if the layer is still there.
  const RotosplineMotionBlurSettings before = layer->GetRotoMatteNode().GetMotionBlurSettings();
  RotosplineMotionBlurSettings settings = before;
  // Writes the settings back as the method ends, by return or by exception. It holds references to
  // the two locals above, so it must be declared after them: locals go in reverse order, and they
  // are still alive when it runs.
  struct Keep {
    PathListView& list;
    RotosplineMotionBlurSettings& settings;
    const RotosplineMotionBlurSettings& before;
    // Also when Load's or Save's file fails after the record changed.
    ~Keep() {
      CompLayer* layer = list.GetLayer();
      // Unchanged settings are not written, so opening and closing the dialog does not mark the
      // project changed. The layer is looked up again because it may have gone in the meantime.
      if (layer == nullptr || settings == before) return;
      layer->GetRotoMatteNode().GetMotionBlurSettings() = settings;
      // No undo step, but the project keeps the record: it is saved with it.
      if (NodeGraph* graph = FindGraph(list.mGraphID)) graph->MarkDirty();
    }
  } keep{*this, settings, before};
  RunRotosplineMotionBlurDialog(settings, Context().SuperCommander());
}

// Shows the mattes of the current frame in the layer's clip window until the next press or Escape.
// With Shift or Alt it opens a settings dialog instead, for which a layer is enough and no clip
// window is needed.
void PathListView::PreviewMattes(UInt16 clickModifiers) {
  // Read before anything else runs: choosing the tool may take long enough for the keys to go up.
  const bool shift = IsShiftKeyDown() || (clickModifiers & shiftKey) != 0;
  const bool alt = IsAltKeyDown() || (clickModifiers & optionKey) != 0;
  ToolRegistry::Get().SelectTool(kToolCurve, GetWindow());
  if (GetLayer() == nullptr) return;
  // Shift is tested first, so with both keys held the preview options open and not the motion blur
  // settings.
  if (shift) {
    RunRotosplinePreviewOptionsDialog(&mPreviewOptions);
    return;
  }
  if (alt) {
    EditMotionBlurSettings();
    return;
  }
  FilmClass* canvas = GetLayerCanvas();
  if (canvas == nullptr) return;
  Clip& clip = canvas->GetClip();
  const SInt32 frame = canvas->GetCurrentFrame();
  const bool blur = mPreviewOptions.motionBlur;
  // The preview mode picks between the mattes laid over the frame, with the overlay colour and
  // opacity in force, and the high-contrast picture. Both are built for this one frame; a null
  // result ends the preview before the window is touched.
  const GrPortPtr shown =
      mPreviewOptions.previewMode == kRotoPreviewMaskOverlay
          ? RotosplineMattePreview(*GetSet(), clip, frame, clip.GetFrame(frame),
                                   LiveDisplaySettings().matteOverlay, GetOverlayOpacity(), blur)
          : RotosplineHiconPreview(*GetSet(), clip, frame, clip.GetFrame(frame), blur);
  if (!shown) return;
  // Takes the preview out of the window and redraws it however the method ends. It is declared
  // before the preview is set, so an exception during drawing or waiting cannot leave the window
  // stuck on the preview.
  struct End {
    FilmClass& canvas;
    ~End() {
      canvas.SetPreviewFrame(GrPortPtr());
      canvas.DrawNowInWindow();
    }
  } end{*canvas};
  canvas->SetPreviewFrame(shown);
  canvas->DrawNowInWindow();
  // Shown until the next press (the one on the button is over) or Escape; the press is the
  // preview's, not the window's under it.
  MouseSource& mouse = GetMouseSource();
  while (mouse.StillDown()) mouse.Pause();
  while (!mouse.StillDown() && !IsEscapeKeyDown()) mouse.Pause();
  while (mouse.StillDown()) mouse.Pause();
  mouse.DiscardClicks();
}
