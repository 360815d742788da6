#include "effects/EffectParamRows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "anim/LinkedParameters.h"
#include "anim/ParameterUIAttributes.h"
#include "anim/PointConversions.h"
#include "anim/actions/ParameterActions.h"
#include "base/PStrings.h"
#include "base/undo/UndoCommander.h"
#include "comp/CompLayer.h"
#include "comp/LayerEffect.h"
#include "comp/NodeGraph.h"
#include "effects/CompEffectNode.h"
#include "effects/PluginCustomUI.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/toolbox/ColorPicker.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/SystemColors.h"
#include "timeline/ParameterText.h"
#include "ui/UIControls.h"
#include "ui/rows/ContextMenus.h"

namespace {

constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kGreyText{0x8888, 0x8888, 0x8888};
constexpr RGBColor kValueColor{0x1000, 0x2800, 0x9000};
constexpr RGBColor kTitleBand{0xB800, 0xBC00, 0xC800};
constexpr RGBColor kTrackColor{0x7000, 0x7000, 0x7000};
constexpr RGBColor kThumbColor{0x2000, 0x3000, 0x7000};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};

Time CurrentTimeOf(const CompEffectNode& node) {
  const NodeGraph* graph = node.GetNodeGraph();
  return graph ? graph->GetCurrentTime() : Time();
}

// Text in the 9-point face of the palette's titles, its baseline in the row's middle, cut at the
// end to `width`.
void DrawTextAt(const std::string& text, SInt16 left, const Rect& frame, SInt16 width,
                const RGBColor& colour, Style face = 0) {
  TextFont(3);
  TextFace(face);
  TextSize(9);
  FontInfo font{};
  GetFontInfo(&font);
  RGBForeColor(&colour);
  SInt16 count = SInt16(std::min<size_t>(text.size(), 255));
  while (count > 0 && TextWidth(text.data(), 0, count) > width) --count;
  const SInt16 height = SInt16(font.ascent + font.descent);
  MoveTo(left, SInt16(frame.top + (frame.bottom - frame.top - height) / 2 + font.ascent));
  MacDrawText(text.data(), 0, count);
}

void EraseFrame(const Rect& frame) {
  RGBColor back;
  GetUIColor(0, back);
  RGBBackColor(&back);
  EraseRect(&frame);
}

std::string NameOf(const KeyframedParameter& parameter) {
  const ParameterUIAttributes* ui = parameter.GetUIAttributes();
  return ui ? ui->GetName() : std::string();
}

SInt32 KindOf(const KeyframedParameter* parameter) {
  const ParameterUIAttributes* ui = parameter ? parameter->GetUIAttributes() : nullptr;
  return ui ? ui->GetControlKind() : -1;
}

// The field a row's number is typed into: Return or Enter takes the text, Escape leaves it; the
// keyboard going elsewhere (a press outside) takes it too.
class EffectValueField : public LEditText {
 public:
  EffectValueField(const SPaneInfo& info, LCommander* super, ConstStr255Param text,
                   EffectParamRow& row)
      : LEditText(info, super, text, 40, 0, false, nullptr), mRow(row) {}
  bool HandleKeyPress(const EventRecord& event) override {
    const UInt16 character = UInt16(event.message & 0xFF);
    if ((event.message & 0xFFFF0000u) == 0 && (event.message & 0xFF00) == 0) {
      if (character == 13 || character == 3) {
        mRow.CloseValueField(true);
        return true;
      }
      if (character == 27) {
        mRow.CloseValueField(false);
        return true;
      }
    }
    return LEditText::HandleKeyPress(event);
  }

 protected:
  void DontBeTarget() override {
    LEditText::DontBeTarget();
    mRow.CloseValueField(true, false);
  }

 private:
  EffectParamRow& mRow;
};

std::string FieldText(const LEditText& field) {
  Str255 text;
  field.GetDescriptor(text);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

}  // namespace

PF_ParamIndex LinkedHorizontalOf(CompEffectNode& node, PF_ParamIndex index, const Time& t) {
  KeyframedParameter* row = node.GetEffectParameter(index);
  if (row == nullptr) return 0;
  const KeyframedParameter* partner =
      LinkedHorizontalPartner(node.GetKeyframedParameters(), *row, t);
  for (PF_ParamIndex i = 1; partner && size_t(i) <= node.GetHost().Definitions().size(); ++i)
    if (node.GetEffectParameter(i) == partner) return i;
  return 0;
}

bool HasStandardRow(const KeyframedParameter& parameter) {
  switch (KindOf(&parameter)) {
    case kFixedSliderControl:
    case kIntegerSliderControl:
    case kAngleControl:
    case kPopupControl:
    case kCheckboxControl:
    case kPointControl:
    case kColorControl:
    case kLayerControl:
    case kLockedPairControl:
      return true;
    default:
      return false;
  }
}

bool SelectEffectFromPalette(CompEffectNode& node, bool add) {
  bool changed = !node.IsSelected();
  node.SetSelected(true);
  NodeGraph* graph = node.GetNodeGraph();
  if (graph == nullptr || add) return changed;
  for (SInt32 i = 0; i < graph->GetLayerCount(); ++i) {
    CompLayer& layer = graph->GetLayer(i);
    for (SInt32 e = 0; e < layer.GetEffectCount(); ++e) {
      auto* other = dynamic_cast<LayerEffectNode*>(&layer.GetEffect(e));
      if (other == nullptr || other == &node || !other->IsSelected()) continue;
      other->SetSelected(false);
      changed = true;
    }
  }
  return changed;
}

// ---- EffectTitleRow --------------------------------------------------------------------------

EffectTitleRow::EffectTitleRow(const SPaneInfo& info, CompEffectNode& node)
    : LPane(info), mNode(node) {
  for (KeyframedParameter* p : mNode.GetKeyframedParameters()) p->AddListener(this);
}

void EffectTitleRow::ListenToMessage(MessageT message, void*) {
  if (message != msg_ParameterDying) return;
  if (auto* palette = dynamic_cast<AEPluginCustomUIView*>(GetSuperView()))
    palette->NoteEffectGoing();
}

void EffectTitleRow::ClickSelf(const SMouseDownEvent& down) {
  if (auto* palette = dynamic_cast<AEPluginCustomUIView*>(GetSuperView());
      palette && palette->IsEffectGoing())
    return;
  SelectEffectFromPalette(mNode, (down.macEvent.modifiers & shiftKey) != 0);
  Refresh();
}

void EffectTitleRow::DrawSelf() {
  if (auto* palette = dynamic_cast<AEPluginCustomUIView*>(GetSuperView());
      palette && palette->IsEffectGoing())
    return;
  const Rect f = GetFrameRect();
  StDrawOffscreen offscreen(f);
  RGBBackColor(&kTitleBand);
  EraseRect(&f);
  StColorPenState keep;
  PenNormal();
  DrawBevelEdges(f, kWhite, RGBColor{0x8888, 0x8888, 0x8888});
  const std::string name = mNode.GetEffectName();
  DrawTextAt(mNode.IsEnabled() ? name : name + " (off)", SInt16(f.left + 6), f,
             SInt16(f.right - f.left - 12), kBlack, bold);
}

// ---- EffectParamRow --------------------------------------------------------------------------

EffectParamRow::EffectParamRow(const SPaneInfo& info, CompEffectNode& node, PF_ParamIndex index,
                               EffectRowChanged changed)
    : LPane(info),
      mNode(node),
      mIndex(index),
      mParameter(*node.GetEffectParameter(index)),
      mChanged(std::move(changed)) {
  // A slider that may follow a partner redraws with every value of its effect (the partner's and
  // the link's included); the others with their own.
  const SInt32 kind = GetControlKind();
  if ((kind == kFixedSliderControl || kind == kIntegerSliderControl) &&
      GetName().find("Vertical") != std::string::npos) {
    for (KeyframedParameter* p : mNode.GetKeyframedParameters()) p->AddListener(this);
  } else {
    mParameter.AddListener(this);
  }
}

EffectParamRow::~EffectParamRow() {
  if (mField == nullptr) return;
  mFieldOpen = false;
  if (mField->IsTarget()) LCommander::SwitchTarget(mField->GetSuperCommander());
  delete mField;
}

SInt32 EffectParamRow::GetControlKind() const { return KindOf(&mParameter); }

std::string EffectParamRow::GetName() const { return NameOf(mParameter); }

Time EffectParamRow::Now() const {
  Time t = CurrentTimeOf(mNode);
  if (mNode.GetNodeGraph()) mParameter.SnapToFrame(t);
  return t;
}

const ParameterValue& EffectParamRow::ValueNow() const { return mParameter.GetValueAt(Now()); }

std::string EffectParamRow::GetValueText() const {
  const Time t = Now();
  if (const PF_ParamIndex partner = LinkedHorizontalOf(mNode, mIndex, t))
    return ParameterValueText(*mNode.GetEffectParameter(partner), t);
  switch (GetControlKind()) {
    case kCheckboxControl:
    case kColorControl:
      return std::string();
    case kLayerControl: {
      const auto* ref = dynamic_cast<const LayerParameterValue*>(&ValueNow());
      if (ref == nullptr || ref->GetLayerRef().IsNull()) return "None";
      const NodeGraph* graph = mNode.GetNodeGraph();
      const CompLayer* layer =
          graph ? graph->FindLayerByID(ref->GetLayerRef().GetLayerID()) : nullptr;
      return layer ? layer->GetName() : "None";
    }
    case kPointControl:
      // A point is shown in pixels of its frame; one whose frame is unknown as its stored value.
      if (mNode.GetNodeGraph() && mNode.GetLayer()) return ParameterValueText(mParameter, t);
      return std::string();
    default:
      return ParameterValueText(mParameter, t);
  }
}

bool EffectParamRow::TakesEdits() const {
  return mNode.IsEnabled() && LinkedHorizontalOf(mNode, mIndex, Now()) == 0;
}

Rect EffectParamRow::GetTrackRect() const {
  const Rect f = GetFrameRect();
  const SInt16 middle = SInt16((f.top + f.bottom) / 2);
  return Rect{SInt16(middle - 2), SInt16(f.left + kTrackLeft), SInt16(middle + 2),
              SInt16(std::max<int>(f.left + kTrackLeft + 10, f.right - kTrackInset))};
}

double EffectParamRow::SliderValueAt(SInt16 h) const {
  const ParameterUIAttributes* ui = mParameter.GetUIAttributes();
  double low = 0, high = 1;
  SInt32 decimals = 0;
  if (const auto* fixed = dynamic_cast<const FixedSliderUIAttributes*>(ui)) {
    low = fixed->GetSliderMinimum().GetDimension(0);
    high = fixed->GetSliderMaximum().GetDimension(0);
    decimals = fixed->GetPrecision();
    // A percentage shows two more digits of the stored number.
    if (fixed->GetDisplayFlags() & FixedSliderUIAttributes::kPercentDisplay) decimals += 2;
  } else if (const auto* whole = dynamic_cast<const IntegerSliderUIAttributes*>(ui)) {
    low = whole->GetSliderMinimum();
    high = whole->GetSliderMaximum();
  }
  const Rect track = GetTrackRect();
  const double share =
      std::clamp(double(h - track.left) / double(std::max(1, track.right - track.left)), 0.0, 1.0);
  const double scale = std::pow(10.0, double(std::clamp<SInt32>(decimals, 0, 6)));
  double value = std::round((low + share * (high - low)) * scale) / scale;
  if (ui) value = std::clamp(value, ui->GetMinimum(0), ui->GetMaximum(0));
  return value;
}

bool EffectParamRow::SetDimensionNow(SInt32 dimension, double value) {
  const Time t = Now();
  std::unique_ptr<ParameterValue> next = mParameter.GetValueAt(t).Clone();
  if (const ParameterUIAttributes* ui = mParameter.GetUIAttributes(); ui && ui->HasLimits())
    value = std::clamp(value, ui->GetMinimum(dimension), ui->GetMaximum(dimension));
  next->SetDimension(dimension, value);
  if (mParameter.GetValueAt(t).IsEqual(*next)) return false;
  const bool ownStep = mEdit == nullptr;
  if (ownStep) mEdit = std::make_unique<ParameterStateChangeAction>(mParameter);
  mParameter.SetValue(*next, t);
  if (ownStep) PostUndoAction(mEdit.release());
  Changed();
  return true;
}

bool EffectParamRow::TakesTyping() const {
  switch (GetControlKind()) {
    case kFixedSliderControl:
    case kIntegerSliderControl:
    case kLockedPairControl:
    case kAngleControl:
      return true;
    case kPointControl:
      // A point is typed in pixels of its frame.
      return mNode.GetNodeGraph() != nullptr && mNode.GetLayer() != nullptr;
    default:
      return false;
  }
}

Rect EffectParamRow::GetValueRect() const {
  const Rect f = GetFrameRect();
  const SInt32 kind = GetControlKind();
  const SInt16 width = kind == kFixedSliderControl || kind == kIntegerSliderControl
                           ? kValueWidth
                           : SInt16(2 * kValueWidth);
  return Rect{SInt16(f.top + 2), SInt16(f.left + kControlLeft), SInt16(f.bottom - 2),
              SInt16(f.left + kControlLeft + width - 4)};
}

bool EffectParamRow::CommitValueText(const std::string& text) {
  const Time t = Now();
  const ParameterUIAttributes* ui = mParameter.GetUIAttributes();
  std::unique_ptr<ParameterValue> next = mParameter.GetValueAt(t).Clone();
  if (const auto* whole = dynamic_cast<const IntegerSliderUIAttributes*>(ui)) {
    const SInt32 lo = SInt32(whole->GetMinimum(0)), hi = SInt32(whole->GetMaximum(0));
    // As "%d" reads it, but a number past 32 bits saturates.
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str()) return false;
    next = std::make_unique<LongParameterValue>(SInt32(std::clamp<long long>(number, lo, hi)));
  } else if (const auto* fixed = dynamic_cast<const FixedSliderUIAttributes*>(ui)) {
    double number = 0;
    if (std::sscanf(text.c_str(), "%lf", &number) != 1 || std::isnan(number)) return false;
    if ((fixed->GetDisplayFlags() & FixedSliderUIAttributes::kPercentDisplay) != 0) number /= 100;
    const double lo = std::trunc(fixed->GetMinimum(0) * 65536.0);
    const double hi = std::trunc(fixed->GetMaximum(0) * 65536.0);
    next = std::make_unique<FixedParameterValue>(
        Fixed(std::clamp(std::trunc(number * 65536.0), lo, hi)));
  } else if (const auto* pair = dynamic_cast<const FixedSliderLockedPairUIAttributes*>(ui)) {
    double x = 0, y = 0;
    const int read = std::sscanf(text.c_str(), "%lf , %lf", &x, &y);
    if (read < 1 || std::isnan(x) || (read == 2 && std::isnan(y))) return false;
    if (read == 1) {
      // The other number follows in ratio while the pair is locked.
      pair->SetDisplayValue(0, *next, x, &mParameter);
    } else {
      next->SetDimension(0, pair->FromDisplayUnits(0, x, &mParameter));
      next->SetDimension(1, pair->FromDisplayUnits(1, y, &mParameter));
    }
    for (SInt32 d = 0; d < 2; ++d)
      next->SetDimension(
          d, std::clamp(next->GetDimension(d), pair->GetMinimum(d), pair->GetMaximum(d)));
  } else if (GetControlKind() == kAngleControl) {
    // "<revolutions>x <degrees>" as the row shows it, or degrees alone.
    SInt32 revolutions = 0;
    double degrees = 0;
    if (std::sscanf(text.c_str(), "%d x %lf", &revolutions, &degrees) != 2) {
      if (std::sscanf(text.c_str(), "%lf", &degrees) != 1) return false;
      revolutions = 0;
    }
    double angle = 360.0 * revolutions + (revolutions < 0 ? -std::fabs(degrees) : degrees);
    if (std::isnan(angle)) return false;
    if (ui != nullptr && ui->HasLimits())
      angle = std::clamp(angle, ui->GetMinimum(0), ui->GetMaximum(0));
    angle = std::clamp(angle, -32767.0, 32767.0);  // within a 16.16 word
    next->SetDimension(0, angle);
  } else if (GetControlKind() == kPointControl && TakesTyping()) {
    // "x, y" in pixels, or x alone (y kept).
    const auto* now = dynamic_cast<const Point2DFloatParameterValue*>(&mParameter.GetValueAt(t));
    if (now == nullptr) return false;
    Point2D<float> pixels{now->x, now->y};
    PointParameterToPixels(mParameter, pixels);
    double x = 0, y = pixels.y;
    const int read = std::sscanf(text.c_str(), "%lf , %lf", &x, &y);
    if (read < 1 || std::isnan(x) || std::isnan(y)) return false;
    pixels = Point2D<float>{float(std::clamp(x, -1e30, 1e30)), float(std::clamp(y, -1e30, 1e30))};
    PointParameterFromPixels(mParameter, pixels);
    double px = pixels.x, py = pixels.y;
    if (ui != nullptr && ui->HasLimits()) {
      px = std::clamp(px, ui->GetMinimum(0), ui->GetMaximum(0));
      py = std::clamp(py, ui->GetMinimum(1), ui->GetMaximum(1));
    }
    next = std::make_unique<Point2DFloatParameterValue>(float(px), float(py));
  } else {
    return false;
  }
  if (mParameter.GetValueAt(t).IsEqual(*next)) return false;
  auto action = std::make_unique<ParameterStateChangeAction>(mParameter);
  mParameter.SetValue(*next, t);
  PostUndoAction(action.release());
  Changed();
  Refresh();
  return true;
}

LEditText* EffectParamRow::GetValueField() const { return mFieldOpen ? mField : nullptr; }

void EffectParamRow::OpenValueField() {
  LView* palette = GetSuperView();
  if (palette == nullptr || !TakesTyping() || !TakesEdits()) return;
  Str255 text;
  StdStringToPStr(GetValueText(), text);
  if (mField == nullptr) {
    const Rect value = GetValueRect();
    const Rect within = palette->GetFrameRect();
    SPaneInfo info;
    info.width = SInt16(value.right - value.left);
    info.height = SInt16(value.bottom - value.top);
    info.left = value.left - within.left;
    info.top = value.top - within.top;
    info.superView = palette;
    mField = new EffectValueField(info, GetWindow(), text, *this);
  } else {
    mField->SetDescriptor(text);
    mField->Show();
  }
  mFieldOpen = true;
  LCommander::SwitchTarget(mField);
  mField->SelectAll();
}

void EffectParamRow::CloseValueField(bool take, bool handBack) {
  if (!mFieldOpen || mField == nullptr) return;
  mFieldOpen = false;
  const std::string text = FieldText(*mField);
  if (handBack && mField->IsTarget()) LCommander::SwitchTarget(mField->GetSuperCommander());
  mField->Hide();
  if (take) CommitValueText(text);
  Refresh();
}

std::vector<std::string> EffectParamRow::GetLayerItems() const {
  std::vector<std::string> items{"None"};
  if (const NodeGraph* graph = mNode.GetNodeGraph())
    for (SInt32 i = graph->GetLayerCount() - 1; i >= 0; --i)
      items.push_back(graph->GetLayer(i).GetName());
  return items;
}

bool EffectParamRow::ChooseLayerItem(SInt32 item) {
  NodeGraph* graph = mNode.GetNodeGraph();
  if (graph == nullptr || GetControlKind() != kLayerControl || item < 1 ||
      item > graph->GetLayerCount() + 1)
    return false;
  const Time t = Now();
  // The reference keeps its own id; one bound to another composition starts afresh.
  LayerRef ref;
  if (const auto* now = dynamic_cast<const LayerParameterValue*>(&mParameter.GetValueAt(t));
      now != nullptr && (!now->GetLayerRef().IsBound() ||
                         now->GetLayerRef().GetCompositionID() == graph->GetGraphID()))
    ref = now->GetLayerRef();
  if (item == 1)
    ref.Clear();
  else
    ref.SetLayer(*graph, graph->GetLayer(graph->GetLayerCount() + 1 - item).GetObjectID());
  const LayerParameterValue next(ref);
  if (mParameter.GetValueAt(t).IsEqual(next)) return false;
  const bool ownStep = mEdit == nullptr;
  if (ownStep) mEdit = std::make_unique<ParameterStateChangeAction>(mParameter);
  mParameter.SetValue(next, t);
  PostUndoAction(mEdit.release());
  Changed();
  Refresh();
  return true;
}

void EffectParamRow::Changed() {
  if (mChanged) mChanged();
}

AEPluginCustomUIView* EffectParamRow::Palette() const {
  return dynamic_cast<AEPluginCustomUIView*>(GetSuperView());
}

void EffectParamRow::ListenToMessage(MessageT message, void*) {
  if (message == msg_ParameterDying) {
    if (AEPluginCustomUIView* palette = Palette()) palette->NoteEffectGoing();
    return;
  }
  if (message >= msg_KeyframeInserted && message <= msg_KeyframesReplaced) Refresh();
}

void EffectParamRow::DrawSelf() {
  if (AEPluginCustomUIView* palette = Palette(); palette && palette->IsEffectGoing()) return;
  const Rect f = GetFrameRect();
  StDrawOffscreen offscreen(f);
  EraseFrame(f);
  StColorPenState keep;
  PenNormal();
  const bool active = TakesEdits();
  const RGBColor& text = active ? kBlack : kGreyText;
  const SInt16 controlLeft = SInt16(f.left + kControlLeft);
  const SInt16 controlWidth = SInt16(std::max(0, f.right - kTrackInset - controlLeft));
  const SInt32 kind = GetControlKind();
  if (kind != kCheckboxControl)
    DrawTextAt(GetName(), SInt16(f.left + kNameLeft), f, SInt16(kControlLeft - kNameLeft - 4),
               text);
  const SInt16 middle = SInt16((f.top + f.bottom) / 2);
  switch (kind) {
    case kFixedSliderControl:
    case kIntegerSliderControl: {
      DrawTextAt(GetValueText(), controlLeft, f, SInt16(kValueWidth - 4),
                 active ? kValueColor : kGreyText);
      const Rect track = GetTrackRect();
      RGBForeColor(&kTrackColor);
      MacFrameRect(&track);
      // The thumb where the shown value lies within the slider range.
      const ParameterUIAttributes* ui = mParameter.GetUIAttributes();
      double low = 0, high = 1;
      if (const auto* fixed = dynamic_cast<const FixedSliderUIAttributes*>(ui)) {
        low = fixed->GetSliderMinimum().GetDimension(0);
        high = fixed->GetSliderMaximum().GetDimension(0);
      } else if (const auto* whole = dynamic_cast<const IntegerSliderUIAttributes*>(ui)) {
        low = whole->GetSliderMinimum();
        high = whole->GetSliderMaximum();
      }
      const Time t = Now();
      const PF_ParamIndex partner = LinkedHorizontalOf(mNode, mIndex, t);
      const double value =
          (partner ? mNode.GetEffectParameter(partner)->GetValueAt(t) : ValueNow()).GetDimension(0);
      const double share = high > low ? std::clamp((value - low) / (high - low), 0.0, 1.0) : 0.0;
      const SInt16 x = SInt16(track.left + std::lround(share * (track.right - track.left)));
      const Rect thumb{SInt16(middle - 6), SInt16(x - 3), SInt16(middle + 6), SInt16(x + 4)};
      RGBForeColor(active ? &kThumbColor : &kGreyText);
      PaintRect(&thumb);
      break;
    }
    case kCheckboxControl: {
      const Rect box{SInt16(middle - kCheckboxSize / 2), controlLeft,
                     SInt16(middle - kCheckboxSize / 2 + kCheckboxSize),
                     SInt16(controlLeft + kCheckboxSize)};
      RGBBackColor(&kWhite);
      EraseRect(&box);
      RGBForeColor(&text);
      MacFrameRect(&box);
      const auto* on = dynamic_cast<const BoolParameterValue*>(&ValueNow());
      if (on != nullptr && on->GetValue()) {
        MoveTo(SInt16(box.left + 2), SInt16(box.top + 5));
        MacLineTo(SInt16(box.left + 4), SInt16(box.bottom - 3));
        MacLineTo(SInt16(box.right - 3), SInt16(box.top + 2));
        MoveTo(SInt16(box.left + 3), SInt16(box.top + 5));
        MacLineTo(SInt16(box.left + 5), SInt16(box.bottom - 3));
      }
      const auto* ui = dynamic_cast<const CheckboxUIAttributes*>(mParameter.GetUIAttributes());
      std::string label = ui ? ui->GetLabel() : std::string();
      if (label.empty()) label = GetName();
      DrawTextAt(GetName(), SInt16(f.left + kNameLeft), f, SInt16(kControlLeft - kNameLeft - 4),
                 text);
      DrawTextAt(label, SInt16(box.right + 5), f, SInt16(controlWidth - kCheckboxSize - 5), text);
      break;
    }
    case kColorControl: {
      const Rect swatch{SInt16(middle - 6), controlLeft, SInt16(middle + 6),
                        SInt16(controlLeft + kSwatchWidth)};
      const auto* colour = dynamic_cast<const RGBColorParameterValue*>(&ValueNow());
      const RGBColor fill = colour ? RGBColor{colour->red, colour->green, colour->blue} : kBlack;
      RGBForeColor(&fill);
      PaintRect(&swatch);
      RGBForeColor(&text);
      MacFrameRect(&swatch);
      break;
    }
    case kPopupControl:
    case kLayerControl: {
      const Rect box{SInt16(middle - 7), controlLeft, SInt16(middle + 7),
                     SInt16(controlLeft + controlWidth)};
      RGBBackColor(&kWhite);
      EraseRect(&box);
      RGBForeColor(&text);
      MacFrameRect(&box);
      DrawTextAt(GetValueText(), SInt16(box.left + 4), f, SInt16(controlWidth - 20), text);
      // The menu's mark at the right end.
      const SInt16 ax = SInt16(box.right - 11);
      for (SInt16 i = 0; i < 4; ++i) {
        MoveTo(SInt16(ax + i), SInt16(middle - 2 + i));
        MacLineTo(SInt16(ax + 6 - i), SInt16(middle - 2 + i));
      }
      break;
    }
    default:
      DrawTextAt(GetValueText(), controlLeft, f, controlWidth, active ? kValueColor : kGreyText);
      break;
  }
}

void EffectParamRow::Track(Point start, const std::function<void(Point)>& follow) {
  MouseSource& mouse = GetMouseSource();
  const LWindow* window = GetWindow();
  Point last = start;
  follow(start);
  while (mouse.StillDown()) {
    const Point now = mouse.GetMouse(window);
    if (now.h != last.h || now.v != last.v) {
      last = now;
      follow(now);
    } else {
      mouse.Pause();
    }
  }
  // Where the button came up, not where the pointer has gone since.
  if (Point end; mouse.GetReleasePoint(window, end) && (end.h != last.h || end.v != last.v))
    follow(end);
}

void EffectParamRow::ClickSelf(const SMouseDownEvent& down) {
  if (AEPluginCustomUIView* palette = Palette(); palette && palette->IsEffectGoing()) return;
  SelectEffectFromPalette(mNode, (down.macEvent.modifiers & shiftKey) != 0);
  if (!TakesEdits()) return;
  const Rect f = GetFrameRect();
  const Point at = down.whereWindow;
  if (at.h < f.left + kControlLeft) return;
  const SInt32 kind = GetControlKind();
  // One undo step for the whole press, posted when something changed.
  mEdit = std::make_unique<ParameterStateChangeAction>(mParameter);
  bool changed = false;
  switch (kind) {
    case kFixedSliderControl:
    case kIntegerSliderControl: {
      const Rect track = GetTrackRect();
      if (at.h < track.left - 4) {
        mEdit.reset();
        OpenValueField();
        return;
      }
      Track(at, [&](Point p) { changed = SetDimensionNow(0, SliderValueAt(p.h)) || changed; });
      break;
    }
    case kAngleControl: {
      const double from = ValueNow().GetDimension(0);
      Track(at, [&](Point p) { changed = SetDimensionNow(0, from + (p.h - at.h)) || changed; });
      // A press without a drag is for typing.
      if (!changed) {
        mEdit.reset();
        OpenValueField();
        return;
      }
      break;
    }
    case kPointControl: {
      std::unique_ptr<ParameterValue> from = ValueNow().Clone();
      auto* start = dynamic_cast<Point2DFloatParameterValue*>(from.get());
      if (start == nullptr || !mNode.GetLayer()) break;
      Point2D<float> pixels{start->x, start->y};
      PointParameterToPixels(mParameter, pixels);
      Track(at, [&](Point p) {
        Point2D<float> moved{pixels.x + float(p.h - at.h), pixels.y + float(p.v - at.v)};
        PointParameterFromPixels(mParameter, moved);
        const Time t = Now();
        Point2DFloatParameterValue next(moved);
        if (mParameter.GetValueAt(t).IsEqual(next)) return;
        mParameter.SetValue(next, t);
        changed = true;
        Changed();
      });
      if (!changed) {
        mEdit.reset();
        OpenValueField();
        return;
      }
      break;
    }
    case kCheckboxControl: {
      const auto* on = dynamic_cast<const BoolParameterValue*>(&ValueNow());
      if (on == nullptr) break;
      const BoolParameterValue next(!on->GetValue());
      mParameter.SetValue(next, Now());
      changed = true;
      Changed();
      break;
    }
    case kPopupControl:
      ChoosePopupItem(down);
      changed = mEdit == nullptr;
      break;
    case kLayerControl:
      ChooseLayerFromMenu(down);
      changed = mEdit == nullptr;
      break;
    case kLockedPairControl:
      mEdit.reset();
      OpenValueField();
      return;
    case kColorControl:
      PickColor();
      changed = mEdit == nullptr;
      break;
    default:
      break;
  }
  if (changed && mEdit) PostUndoAction(mEdit.release());
  mEdit.reset();
  Refresh();
}

void EffectParamRow::ChoosePopupItem(const SMouseDownEvent& down) {
  const auto* ui = dynamic_cast<const PopupUIAttributes*>(mParameter.GetUIAttributes());
  ContextMenuTracker* tracker = FindContextMenuTracker(*this);
  if (ui == nullptr || tracker == nullptr) return;
  const auto* now = dynamic_cast<const LongParameterValue*>(&ValueNow());
  SContextMenu menu;
  const std::vector<std::string>& items = ui->GetItems();
  for (size_t i = 0; i < items.size(); ++i) {
    SContextMenu::Item item;
    // "-" and "(-" stand for separators, as the plug-ins' popups write them.
    item.separator = items[i] == "-" || items[i] == "(-";
    item.command = item.separator ? 0 : CommandT(i + 1);
    item.text = items[i];
    item.checked = now != nullptr && now->GetValue() == SInt32(i + 1);
    menu.items.push_back(item);
  }
  const CommandT chosen = tracker->Track(menu, down.macEvent.where);
  if (chosen < 1 || chosen > CommandT(items.size())) return;
  const EnumeratedParameterValue next{SInt32(chosen)};
  if (mParameter.GetValueAt(Now()).IsEqual(next)) return;
  mParameter.SetValue(next, Now());
  PostUndoAction(mEdit.release());
  Changed();
}

void EffectParamRow::ChooseLayerFromMenu(const SMouseDownEvent& down) {
  ContextMenuTracker* tracker = FindContextMenuTracker(*this);
  const NodeGraph* graph = mNode.GetNodeGraph();
  if (tracker == nullptr || graph == nullptr) return;
  SInt32 current = 1;
  if (const auto* now = dynamic_cast<const LayerParameterValue*>(&ValueNow());
      now != nullptr && !now->GetLayerRef().IsNull() &&
      now->GetLayerRef().GetCompositionID() == graph->GetGraphID()) {
    const SInt32 index = graph->GetLayerIndex(now->GetLayerRef().GetLayerID());
    if (index >= 0) current = graph->GetLayerCount() + 1 - index;
  }
  SContextMenu menu;
  const std::vector<std::string> items = GetLayerItems();
  for (size_t i = 0; i < items.size(); ++i) {
    SContextMenu::Item item;
    item.command = CommandT(i + 1);
    item.text = items[i];
    item.checked = SInt32(i + 1) == current;
    menu.items.push_back(item);
  }
  const CommandT chosen = tracker->Track(menu, down.macEvent.where);
  if (chosen >= 1) ChooseLayerItem(SInt32(chosen));
}

void EffectParamRow::PickColor() {
  const auto* now = dynamic_cast<const RGBColorParameterValue*>(&ValueNow());
  if (now == nullptr) return;
  const RGBColor in{now->red, now->green, now->blue};
  RGBColor out = in;
  Str255 prompt;
  StdStringToPStr(GetName(), prompt);
  if (!::GetColor(Point{-1, -1}, prompt, &in, &out)) return;
  const RGBColorParameterValue next(out);
  if (mParameter.GetValueAt(Now()).IsEqual(next)) return;
  mParameter.SetValue(next, Now());
  PostUndoAction(mEdit.release());
  Changed();
}
