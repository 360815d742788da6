/*
 * Shows a palette of rows for one effect or for a list of them, and lets plug-ins draw and take
 * clicks in the rows of their custom parameters. The palette view builds the rows from the
 * effects' parameters and owns the one context that the custom rows send their events with; a
 * drawing DC is in it just while an event runs. On a switch of effects the old contexts are closed
 * before the old rows go, and the new rows stand before the new contexts open. A click runs a
 * whole mouse gesture, writes changed values back and posts at most one undo action. Once a
 * parameter reports that it is dying, events stop until the palette is given other effects or
 * drops these.
 */
#include "effects/PluginCustomUI.h"

#include <algorithm>
#include <memory>

#include "anim/EffectParameterFactory.h"
#include "anim/actions/ParameterActions.h"
#include "base/Alerts.h"
#include "base/PStrings.h"
#include "base/undo/UndoCommander.h"
#include "comp/NodeGraph.h"
#include "effects/CompEffectNode.h"
#include "effects/EffectParamRows.h"
#include "graphics/GraphicPort.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/SystemColors.h"
#include "ui/UIControls.h"

namespace {

constexpr int32_t kContextMagic = 0x05EA771E;
// What a row adds around the plug-in's control: 32 pixels left of it and 5 right make 37, 17 above
// it and 1 below make 18.
constexpr SInt16 kRowBaseWidth = 37, kRowBaseHeight = 18;

// A node outside any graph has no current time to ask for and gets a default Time.
Time CurrentTimeOf(const CompEffectNode& node) {
  const NodeGraph* graph = node.GetNodeGraph();
  return graph ? graph->GetCurrentTime() : Time();
}

PF_Rect PFRectOf(const Rect& r) { return PF_Rect{r.top, r.left, r.bottom, r.right}; }

// The effect window has no layer or frame to map between: every event callback does nothing.
PF_Err PF_CALL NoTransform(void*, PF_ContextH, int32_t, int32_t, PF_FixedPoint*) {
  return PF_Err_NONE;
}
PF_Err PF_CALL NoMapping(void*, PF_ContextH, PF_FixedPoint*) { return PF_Err_NONE; }
PF_Err PF_CALL NoColor(void*, PF_Pixel) { return PF_Err_NONE; }
PF_Err PF_CALL NoText(void*, const char*, const char*) { return PF_Err_NONE; }
PF_Err PF_CALL NoWork() { return PF_Err_NONE; }

PF_EventCallbacks EffectWindowCallbacks(void* refcon) {
  return MakeEventCallbacks(refcon, NoTransform, NoTransform, NoMapping, NoMapping);
}

}  // namespace

// Callers differ in the four mapping functions alone; the transform getters and the info drawing
// do nothing for any of them. The struct starts zeroed, so a member not set here is null rather
// than garbage.
PF_EventCallbacks MakeEventCallbacks(void* refcon, PF_LayerMapFunc layerToComp,
                                     PF_LayerMapFunc compToLayer, PF_FrameMapFunc sourceToFrame,
                                     PF_FrameMapFunc frameToSource) {
  PF_EventCallbacks cbs{};
  cbs.refcon = refcon;
  cbs.layer_to_comp = layerToComp;
  cbs.comp_to_layer = compToLayer;
  cbs.get_comp2layer_xform = NoWork;
  cbs.get_layer2comp_xform = NoWork;
  cbs.source_to_frame = sourceToFrame;
  cbs.frame_to_source = frameToSource;
  cbs.info_draw_color = NoColor;
  cbs.info_draw_text = NoText;
  cbs.reserved = NoWork;
  return cbs;
}

// ---- AEPluginCustomUIView --------------------------------------------------------------------

AEPluginCustomUIView::AEPluginCustomUIView(const SPaneInfo& info) : LView(info) {
  mContext.magic = kContextMagic;
  mContext.w_type = PF_Window_EFFECT;
}

// The node may be gone already (the palette outlives no composition, but a test's may).
AEPluginCustomUIView::~AEPluginCustomUIView() { DeleteRows(); }

// Repeats the constructor's context set-up and also clears the node and the DC, so the view starts
// with no effect however it was created.
void AEPluginCustomUIView::FinishCreateSelf() {
  mNode = nullptr;
  mContext.magic = kContextMagic;
  mContext.w_type = PF_Window_EFFECT;
  mContext.cgrafptr = nullptr;
}

void AEPluginCustomUIView::DrawSelf() {
  RGBColor back;
  GetUIColor(0, back);
  const RGBColor black{0, 0, 0};
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  RGBBackColor(&back);
  RGBForeColor(&black);
  EraseRect(&frame);
}

// The view's own frame changes first, as the rows take their new width from GetWidth(). Their
// heights stay, so their stacking is not disturbed.
void AEPluginCustomUIView::ResizeFrameBy(SInt16 dWidth, SInt16 dHeight) {
  LView::ResizeFrameBy(dWidth, dHeight);
  for (LPane* row : mRows) row->ResizeFrameTo(GetWidth(), row->GetHeight());
}

void AEPluginCustomUIView::SendContextEvent(PF_EventType type) {
  if (mNode) SendContextEvent(*mNode, type);
}

// Does nothing once the effect is going, since the node may be part way through its destruction.
// The DC is lent for this one call and taken back, so the context does not keep a stale one
// between events.
void AEPluginCustomUIView::SendContextEvent(CompEffectNode& node, PF_EventType type) {
  if (mEffectGoing) return;
  PF_EventExtra event{};
  event.contextH = GetContextHandle();
  event.e_type = type;
  mContext.cgrafptr = GetNativePortBridge().GetDrawingDC();
  node.SendEvent(event, CurrentTimeOf(node));
  mContext.cgrafptr = nullptr;
}

// The layer's form opens the contexts of the effects that draw in the effect window only.
void AEPluginCustomUIView::CloseContexts() {
  // Closing mirrors opening: SetEffect opens a context whatever the effect's flags are, while
  // SetEffects opens one just for nodes with the effect-window flag. A change to either test must
  // be made on both sides.
  if (!mAllRows) {
    SendContextEvent(PF_Event_CLOSE_CONTEXT);
    return;
  }
  for (CompEffectNode* node : mNodes)
    if (node->GetCustomUIEvents() & PF_CustomEFlag_EFFECT)
      SendContextEvent(*node, PF_Event_CLOSE_CONTEXT);
}

// The old contexts must be closed while mNode, mNodes and mAllRows still describe the old effect,
// because CloseContexts reads all three. ioSize is written only when rows are built: with the same
// effect again, or with null, the caller's values stay.
void AEPluginCustomUIView::SetEffect(CompEffectNode* node, CustomUISize& ioSize) {
  if (node == mNode && !mAllRows) return;
  if (mNode) {
    CloseContexts();
    DeleteRows();
  }
  mNode = node;
  mNodes.clear();
  if (node) mNodes.push_back(node);
  mAllRows = false;
  // Cleared before NEW_CONTEXT is sent below; SendContextEvent would otherwise swallow it.
  mEffectGoing = false;
  if (mNode) {
    BuildRows(ioSize);
    SendContextEvent(PF_Event_NEW_CONTEXT);
  }
  Refresh();
}

void AEPluginCustomUIView::SetEffects(const std::vector<CompEffectNode*>& nodes,
                                      CustomUISize& ioSize) {
  // The same list is rebuilt if one of its effects was going, as the rows may then refer to
  // parameters that no longer exist.
  if (nodes == mNodes && mAllRows && !mEffectGoing) return;
  if (mNode) {
    CloseContexts();
    DeleteRows();
  }
  mNodes = nodes;
  // In the form for several effects mNode is just the first of them, and serves as the sign that
  // something is shown.
  mNode = nodes.empty() ? nullptr : nodes.front();
  mAllRows = true;
  mEffectGoing = false;
  if (!mNodes.empty()) {
    SInt16 width = kContentWidth, height = 0;
    // The running width and height pass from effect to effect, so each one's rows start below
    // those of the one before.
    for (CompEffectNode* node : mNodes) BuildEffectRows(*node, true, width, height);
    ioSize.width = width;
    ioSize.height = height;
    for (CompEffectNode* node : mNodes)
      if (node->GetCustomUIEvents() & PF_CustomEFlag_EFFECT)
        SendContextEvent(*node, PF_Event_NEW_CONTEXT);
  }
  Refresh();
}

// Forgets the effects without sending CLOSE_CONTEXT and without touching the nodes, so it can be
// used when they are already being destroyed.
void AEPluginCustomUIView::DropEffect() {
  DeleteRows();
  mNode = nullptr;
  mNodes.clear();
  mEffectGoing = false;
  Refresh();
}

// The list is emptied along with the rows, because ResizeFrameBy walks it and a second call here
// would delete the same rows again.
void AEPluginCustomUIView::DeleteRows() {
  for (LPane* row : mRows) delete row;
  mRows.clear();
}

// Needs mNode to be set. The reported width starts at kContentWidth, so narrow rows never ask for
// less than that.
void AEPluginCustomUIView::BuildRows(CustomUISize& ioSize) {
  SInt16 width = kContentWidth, height = 0;
  BuildEffectRows(*mNode, false, width, height);
  ioSize.width = width;
  ioSize.height = height;
}

// Adds to width and height rather than setting them, which lets SetEffects stack several nodes.
// With `all` set, the effect also gets a title row and rows for its standard parameters; without
// it, just the custom and arbitrary-data ones appear.
void AEPluginCustomUIView::BuildEffectRows(CompEffectNode& node, bool all, SInt16& width,
                                           SInt16& height) {
  // Puts a row at the running height: rows of 18 and 58 pixels get tops 0 and 18 and leave the
  // height at 76. The pane fills the view's present width, but only the row's own width counts
  // towards the reported one, so a wide palette does not ask to stay wide.
  const auto place = [&](SInt16 rowWidth, SInt16 rowHeight) {
    SPaneInfo info;
    info.width = std::max(rowWidth, GetWidth());
    info.height = rowHeight;
    info.top = height;
    info.superView = this;
    width = std::max(width, rowWidth);
    height = SInt16(height + rowHeight);
    return info;
  };
  if (all)
    mRows.push_back(
        new EffectTitleRow(place(EffectParamRow::kWidth, EffectTitleRow::kHeight), node));
  // Parameter indices count from 1 here while Definitions() counts from 0, hence the index - 1
  // where the name is read.
  for (PF_ParamIndex index = 1; size_t(index) <= node.GetHost().Definitions().size(); ++index) {
    KeyframedParameter* parameter = node.GetEffectParameter(index);
    if (!parameter) continue;
    const ParameterUIAttributes* ui = parameter->GetUIAttributes();
    if (!ui) continue;
    const SInt32 kind = ui->GetControlKind();
    if (kind != kCustomControl && kind != kArbitraryDataControl) {
      if (all && HasStandardRow(*parameter))
        mRows.push_back(new EffectParamRow(place(EffectParamRow::kWidth, EffectParamRow::kHeight),
                                           node, index, [this] {
                                             if (mChanged) mChanged();
                                           }));
      continue;
    }
    CustomRowShape shape;
    // A custom kind must carry attributes that give its size and flags. Without them the row
    // cannot be laid out, so building stops with an exception.
    if (!CustomRowShapeOf(*ui, shape))
      ThrowLException(kNilPointerError,
                      "effect controls: parameter {} of kind {} is drawn by no "
                      "plug-in attributes",
                      index, kind);
    const CustomUISize size = AECustomParamContainer::SizeFor(shape);
    const std::string name = node.GetHost().Definitions()[size_t(index) - 1].name;
    mRows.push_back(new AECustomParamContainer(place(size.width, size.height), node,
                                               GetContextHandle(), shape, name.substr(0, 31),
                                               index));
  }
}

// ---- AECustomParamUIView ---------------------------------------------------------------------

AECustomParamUIView::AECustomParamUIView(const SPaneInfo& info, CompEffectNode& node,
                                         PF_ContextH context, bool custom, PF_ParamIndex index,
                                         int32_t area)
    : LPane(info), mNode(node), mContext(context), mCustom(custom), mIndex(index), mArea(area) {}

// A part that shows more than its own value must redraw when any parameter changes, so it listens
// to them all. Otherwise it follows the parameter at its index, if there is one.
void AECustomParamUIView::ListenToParameters(bool everyParameter) {
  if (everyParameter) {
    for (KeyframedParameter* parameter : mNode.GetKeyframedParameters())
      parameter->AddListener(this);
  } else if (KeyframedParameter* parameter = mNode.GetEffectParameter(mIndex)) {
    parameter->AddListener(this);
  }
}

void AECustomParamUIView::ListenToMessage(MessageT message, void*) {
  // Told to the palette at once, before any redraw could send the dying effect another event.
  if (message == msg_ParameterDying) {
    if (AEPluginCustomUIView* palette = Palette()) palette->NoteEffectGoing();
    return;
  }
  // Relies on the keyframe messages being numbered in one run; a message added between these two
  // will also cause a redraw.
  if (message >= msg_KeyframeInserted && message <= msg_KeyframesReplaced) Refresh();
}

// The palette is two levels up, above the row's container. The result is null when this part sits
// in some other view, so callers test it.
AEPluginCustomUIView* AECustomParamUIView::Palette() const {
  LView* row = GetSuperView();
  return row ? dynamic_cast<AEPluginCustomUIView*>(row->GetSuperView()) : nullptr;
}

// Starts from a zeroed event, so no field of an earlier one leaks in. The title and the control
// both get both frames, and the area tells the plug-in which of the two the event is for.
void AECustomParamUIView::FillEvent(PF_EventExtra& event, PF_EventType type) const {
  event = PF_EventExtra{};
  event.contextH = mContext;
  event.e_type = type;
  event.effect_win.index = mIndex;
  event.effect_win.area = mArea;
  event.effect_win.current_frame = PFRectOf(GetFrameRect());
  event.effect_win.param_title_frame = PFRectOf(mTitleFrame);
  event.effect_win.horiz_offset = 0;
  event.cbs = EffectWindowCallbacks(GetWindow());
  if (type == PF_Event_DRAW) {
    event.u.draw.update_rect = event.effect_win.current_frame;
    event.u.draw.depth = 32;
  }
}

// mContext is the handle of the palette's single context, shared with the other rows; the DC is
// therefore set just before the event and cleared straight after.
void AECustomParamUIView::Send(PF_EventExtra& event) {
  if (AEPluginCustomUIView* palette = Palette(); palette && palette->IsEffectGoing()) return;
  (*mContext)->cgrafptr = GetNativePortBridge().GetDrawingDC();
  mNode.SendEvent(event, CurrentTimeOf(mNode));
  (*mContext)->cgrafptr = nullptr;
}

void AECustomParamUIView::DrawSelf() {
  if (!mCustom) return;
  PF_EventExtra event;
  FillEvent(event, PF_Event_DRAW);
  Send(event);
}

void AECustomParamUIView::ClickSelf(const SMouseDownEvent& down) {
  if (AEPluginCustomUIView* palette = Palette(); palette && palette->IsEffectGoing()) return;
  // A click selects the effect even on a title the plug-in does not draw, and even when the effect
  // is disabled.
  SelectEffectFromPalette(mNode, (down.macEvent.modifiers & shiftKey) != 0);
  if (!mCustom) return;
  // The gesture's own changes do not redraw the row while it runs; the row is redrawn after.
  StopListening();
  // A destructor does the restart so that every way out, the disabled-effect return and an
  // exception included, leaves the row listening again.
  struct Resume {
    LListener& listener;
    ~Resume() { listener.StartListening(); }
  } resume{*this};
  if (!mNode.IsEnabled()) {
    Str255 message;
    StdStringToPStr(
        "Effect controls are unavailable while the effect is disabled.  To modify this "
        "effect's parameters, please enable the effect in the Timeline.",
        message);
    ShowWarningBox(message);
    return;
  }
  // The state before the gesture; posted only when the gesture changed a value.
  auto action = std::make_unique<MultiParameterStateChangeAction>(mNode.GetKeyframedParameters());
  // The same event serves the whole gesture and is not filled afresh, so what the plug-in leaves
  // in it at the click is still there in its drag events.
  PF_EventExtra event;
  FillEvent(event, PF_Event_DO_CLICK);
  PF_DoClickEventInfo& click = event.u.do_click;
  click.when = down.macEvent.when;
  click.screen_point = PF_Point{down.whereWindow.v, down.whereWindow.h};
  click.num_clicks = 1;
  click.modifiers = down.macEvent.modifiers;
  Send(event);
  // Each event gets the stored values afresh, so what the plug-in marked changed is set after
  // each (a plug-in may follow the mouse itself inside one drag event and mark its values there).
  const Time t = CurrentTimeOf(mNode);
  // The time is read once above, so all values of the gesture are written at one time, even if the
  // current time were to move during the drag.
  bool marked = false;
  bool changed = mNode.WriteBackChangedValues(t, &marked);
  if (click.send_drag) {
    // The plug-in follows the mouse: one drag event for every move while the button is down,
    // then a last one.
    event.e_type = PF_Event_DRAG;
    MouseSource& mouse = GetMouseSource();
    const LWindow* window = GetWindow();
    Point last = down.whereWindow;
    // The plug-in may end the drag early by clearing send_drag. The closing event after the loop
    // is sent in that case too.
    while (click.send_drag && mouse.StillDown()) {
      const Point now = mouse.GetMouse(window);
      // A drag event goes out only for a new position; with the mouse at rest the loop pauses
      // instead of flooding the plug-in.
      if (now.h != last.h || now.v != last.v) {
        last = now;
        click.screen_point = PF_Point{now.v, now.h};
        click.when = TickCount();
        Send(event);
        // The call must stay on the left of ||. With `changed` first, the write-back would be
        // skipped from the second change on and the later values of the drag lost.
        changed = mNode.WriteBackChangedValues(t, &marked) || changed;
      } else {
        mouse.Pause();
      }
    }
    // The last event at the release, not where the pointer has gone since.
    mouse.GetReleasePoint(window, last);
    click.screen_point = PF_Point{last.v, last.h};
    click.when = TickCount();
    click.last_time = 1;
    Send(event);
    changed = mNode.WriteBackChangedValues(t, &marked) || changed;
  }
  if (changed) {
    // Posting hands the action over, and release() keeps the unique_ptr from deleting it as well.
    // When nothing changed, the action is freed here and no undo step appears.
    PostUndoAction(action.get());
    action.release();
  }
  // The composition shows what the gesture changed, values or the plug-in's own state.
  if (changed || marked)
    if (AEPluginCustomUIView* palette = Palette()) palette->NoteChanged();
  // Refreshes the whole row rather than this part, since a click on the control can change what
  // the title shows and the other way round.
  if (LView* row = GetSuperView()) row->Refresh();
}

// ---- Title and control parts -----------------------------------------------------------------

AECustomParamTitleView::AECustomParamTitleView(const SPaneInfo& info, CompEffectNode& node,
                                               PF_ContextH context, bool custom,
                                               PF_ParamIndex index, const std::string& name)
    : AECustomParamUIView(info, node, context, custom, index, PF_EA_PARAM_TITLE), mName(name) {}

// The plug-in draws the title if it asked for the topic area; otherwise the parameter's name is
// drawn here.
void AECustomParamTitleView::DrawSelf() {
  if (IsCustom()) {
    AECustomParamUIView::DrawSelf();
    return;
  }
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  RGBColor back;
  GetUIColor(0, back);
  RGBBackColor(&back);
  EraseRect(&frame);
  // Set before GetFontInfo and TextWidth, which measure with the port's current font.
  TextFont(3);
  TextFace(0);
  TextSize(9);
  FontInfo font{};
  GetFontInfo(&font);
  const RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  // Cut at the end to the strip's width.
  SInt16 count = SInt16(std::min<size_t>(mName.size(), 255));
  while (count > 0 && TextWidth(mName.data(), 0, count) > frame.right - frame.left) --count;
  // Text is drawn from its baseline, so the ascent is added to bring the top of the letters to the
  // top of the frame.
  MoveTo(frame.left, SInt16(frame.top + font.ascent));
  MacDrawText(mName.data(), 0, count);
}

// A control part is always custom: it exists only where the plug-in asked to draw one.
AECustomParamControlView::AECustomParamControlView(const SPaneInfo& info, CompEffectNode& node,
                                                   PF_ContextH context, PF_ParamIndex index)
    : AECustomParamUIView(info, node, context, true, index, PF_EA_CONTROL) {}

// ---- AECustomParamContainer ------------------------------------------------------------------

bool CustomRowShapeOf(const ParameterUIAttributes& attributes, CustomRowShape& shape) {
  if (const auto* custom = dynamic_cast<const CustomUIAttributes*>(&attributes)) {
    shape = CustomRowShape{custom->GetUIFlags(), custom->GetUIWidth(), custom->GetUIHeight(),
                           custom->HasNoData()};
    return true;
  }
  // Arbitrary data has a value of its own, so its row never asks to follow every parameter, unlike
  // a custom control without data.
  if (const auto* data = dynamic_cast<const AEArbitraryUIAttributes*>(&attributes)) {
    shape = CustomRowShape{data->GetUIFlags(), data->GetUIWidth(), data->GetUIHeight(), false};
    return true;
  }
  return false;
}

// A control of 100 by 40 gives a row of 137 by 58. Without a control the plug-in's width and
// height are ignored and the row is 37 by 18.
CustomUISize AECustomParamContainer::SizeFor(const CustomRowShape& shape) {
  if (shape.uiFlags & PF_PUI_CONTROL)
    return CustomUISize{SInt16(kRowBaseWidth + shape.uiWidth),
                        SInt16(kRowBaseHeight + shape.uiHeight)};
  return CustomUISize{kRowBaseWidth, kRowBaseHeight};
}

// The row always has a title part; mControl is made only for PF_PUI_CONTROL, which is why the
// other methods test it.
AECustomParamContainer::AECustomParamContainer(const SPaneInfo& info, CompEffectNode& node,
                                               PF_ContextH context, const CustomRowShape& shape,
                                               const std::string& name, PF_ParamIndex index)
    : LView(info), mUIWidth(shape.uiWidth) {
  SPaneInfo title;
  // Leaves 20 pixels on the left and 5 on the right. A row narrower than 25 gets a title of width
  // 0, not a negative one.
  title.width = SInt16(std::max(0, GetWidth() - 25));
  title.height = 16;
  title.left = 20;
  title.top = 1;
  title.superView = this;
  mTitle = new AECustomParamTitleView(title, node, context, (shape.uiFlags & PF_PUI_TOPIC) != 0,
                                      index, name);
  if (shape.uiFlags & PF_PUI_CONTROL) {
    SPaneInfo control;
    control.width = ControlWidth(shape.uiWidth);
    control.height = shape.uiHeight;
    control.left = 32;
    control.top = 17;
    control.superView = this;
    mControl = new AECustomParamControlView(control, node, context, index);
  }
  mTitle->ListenToParameters(shape.display);
  if (mControl) mControl->ListenToParameters(shape.display);
  // Comes last, as it reads the frames of both parts, and no event should be sent before they have
  // them.
  HandFrames();
}

// The control area spans the row from its left at 32 to 5 pixels before the row's right edge, as
// it does in a row of the width the plug-in asked for (37 + ui_width).
SInt16 AECustomParamContainer::ControlWidth(SInt16 uiWidth) const {
  // For a requested width of 100, a row of 200 gives max(100, 163) = 163, while a row of 120 gives
  // max(100, 83) = 100.
  return SInt16(std::max<int>(uiWidth, GetWidth() - kRowBaseWidth));
}

// Each part keeps copies of both frames for its events, so this must run again after any change to
// the size of either. Without a control its frame is empty.
void AECustomParamContainer::HandFrames() {
  const Rect title = mTitle->GetFrameRect();
  const Rect control = mControl ? mControl->GetFrameRect() : Rect{0, 0, 0, 0};
  mTitle->SetFrames(title, control);
  if (mControl) mControl->SetFrames(title, control);
}

void AECustomParamContainer::ResizeFrameBy(SInt16 dWidth, SInt16 dHeight) {
  // The row itself is resized first, because the widths below are worked out from the new
  // GetWidth().
  LView::ResizeFrameBy(dWidth, dHeight);
  // The title strip and the control follow the row's width; the control is never narrower than
  // the plug-in asked for.
  mTitle->ResizeFrameTo(SInt16(std::max(0, GetWidth() - 25)), mTitle->GetHeight());
  if (mControl) mControl->ResizeFrameTo(ControlWidth(mUIWidth), mControl->GetHeight());
  HandFrames();
}

void AECustomParamContainer::DrawSelf() {
  const Rect f = GetFrameRect();
  StDrawOffscreen offscreen(f);
  RGBColor back;
  GetUIColor(0, back);
  RGBBackColor(&back);
  EraseRect(&f);
  StColorPenState keep;
  PenNormal();
  DrawBevelEdges(f, RGBColor{65535, 65535, 65535}, RGBColor{0x8888, 0x8888, 0x8888});
}

// Must run before a palette view is created from its class ID, as the registered function is what
// makes it.
void RegisterPluginCustomUIClasses() {
  URegistrar::RegisterPaneClass(AEPluginCustomUIView::class_ID,
                                [](const SViewRecord& r, const SViewContext& c) -> LPane* {
                                  return new AEPluginCustomUIView(r.PaneInfo(c.superView));
                                });
}
