/*
 * Runs the colour palette: the editing rows, swatches, gradient bar, swatch grid, collapsible
 * sections and small colour buttons. A control broadcasts a message, its view's ListenToMessage
 * turns it into a write to the PaletteColors lent through the window, and change messages bring
 * the new colour back to the views that listen there. While a view updates its own controls it
 * stops listening or sets them quietly, so that an update is not taken for an edit. Drags run in
 * loops that poll the mouse source until the button comes up.
 */
#include "ui/color/ColorPaletteViews.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include "base/CursorIDs.h"
#include "graphics/GraphicPort.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/ColorPicker.h"
#include "platform/toolbox/Cursors.h"
#include "platform/toolbox/SystemColors.h"
#include "ui/UIControls.h"
#include "ui/color/ColorRamps.h"
#include "ui/color/SwatchData.h"
#include "ui/text/EditFields.h"
#include "ui/text/OptionTitleView.h"

namespace {

constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kWhite{65535, 65535, 65535};
constexpr RGBColor kDisabledFrame{0x8888, 0x8888, 0x8888};
constexpr SInt16 kUIButtonFace = 0;  // the system's button face, the palette's background
constexpr SInt32 kTitleItem = 1;     // the swatch popup's resting item; commands follow it

// The reference is valid even for a pane in no window or in a window that lends nothing; callers
// test the single members for null before they use them.
const ColorPaletteServices& ServicesOf(const LPane& pane) {
  static const ColorPaletteServices kNone;
  const LWindow* window = pane.GetWindow();
  const ColorPaletteServices* lent =
      window != nullptr ? window->FindService<ColorPaletteServices>() : nullptr;
  return lent != nullptr ? *lent : kNone;
}

// Throws where no colours are lent, so callers use the reference unchecked. Both FinishCreateSelf
// methods that need the colours call this first, so a view without them fails at creation and not
// at its first click.
PaletteColors& Colors(const LPane& pane) {
  PaletteColors* colors = ServicesOf(pane).colors;
  if (colors == nullptr) ThrowLException(-1, "colour palette: no colour service lent");
  return *colors;
}

// The palette's background over a pane's frame, the pen at rest.
void PaintFace(const Rect& frame) {
  PenNormal();
  RGBForeColor(GetUIColorPtr(kUIButtonFace));
  PaintRect(&frame);
}

void Alert(const LPane& pane, const std::string& message) {
  if (auto alert = ServicesOf(pane).alert) alert(message);
}

// Looks a pane up by ID and insists on its class. Either failure throws, which is why the pointers
// gathered in the FinishCreateSelf methods are used later without a test.
template <class Pane>
Pane& FindIn(LView& view, PaneIDT id) {
  auto* pane = dynamic_cast<Pane*>(view.FindPaneByID(id));
  if (pane == nullptr)
    ThrowLException(-1, "colour palette: pane {} missing or of another class", id);
  return *pane;
}

// A negative amount shrinks: -1 takes one pixel off each side.
Rect Outset(Rect r, SInt16 by) {
  r.left = SInt16(r.left - by);
  r.top = SInt16(r.top - by);
  r.right = SInt16(r.right + by);
  r.bottom = SInt16(r.bottom + by);
  return r;
}

template <class T>
LPane* MakePane(const SViewRecord& r, const SViewContext& c) {
  return new T(r.PaneInfo(c.superView));
}

// Builds a Pascal string, whose first byte is the length, so the text can hold 255 characters at
// most. The captions set here have one character or none.
void SetCaption(LControl* caption, const char* text) {
  Str255 p;
  p[0] = UInt8(std::strlen(text));
  std::memcpy(p + 1, text, p[0]);
  caption->SetDescriptor(p);
}

// A ramp is only the strip's look: one whose offscreen cannot be had leaves the slider without it
// (or with its old one) rather than failing the palette.
template <class Make>
void TryRamps(Make make) {
  // Only the class library's exception is swallowed; anything else still reaches the caller.
  try {
    make();
  } catch (const LException&) {
  }
}

// The slider draws the ramp into its strip; the picture is the caller's to dispose of.
void HandRamp(CXHorzSlider& slider, PicHandle ramp) {
  if (ramp == nullptr) return;
  // The picture has no other owner at this point, so it is killed on both ways out. The rethrown
  // exception is left to TryRamps, which wraps the calls.
  try {
    slider.DrawTrackPicture(ramp);
  } catch (...) {
    KillPicture(ramp);
    throw;
  }
  KillPicture(ramp);
}

// The codes serve both as pane IDs and as messages. Each set runs in consecutive values, which
// lets ListenToMessage find the row by subtraction: 'sld3' less 'sld1' is 2.
constexpr MessageT kRowMessages[3] = {'sld1', 'sld2', 'sld3'};
constexpr MessageT kFieldMessages[3] = {'edt1', 'edt2', 'edt3'};
// Degrees of hue, then per cent of saturation and value. ColorToComponents and ReadHSVFromSliders
// scale by the same three figures, so a change here has to be made there too.
constexpr SInt32 kHSVRanges[3] = {360, 100, 100};

}  // namespace

// Ties each class ID to a function that builds the pane from its record. It has to run before a
// window holding these panes is read.
void RegisterColorPaletteClasses() {
  URegistrar::RegisterPaneClass(CLGAColorSwatch::class_ID, MakePane<CLGAColorSwatch>);
  URegistrar::RegisterPaneClass(ColorPaletteButton::class_ID, MakePane<ColorPaletteButton>);
  URegistrar::RegisterPaneClass(OColorPaletteView::class_ID, MakePane<OColorPaletteView>);
  URegistrar::RegisterPaneClass(ColorPalette::class_ID, MakePane<ColorPalette>);
  URegistrar::RegisterPaneClass(ColorPalSelect::class_ID, MakePane<ColorPalSelect>);
  // Needs a function of its own, because the constructor takes the record's message besides the
  // pane data that MakePane passes.
  URegistrar::RegisterPaneClass(ColorButton::class_ID,
                                [](const SViewRecord& r, const SViewContext& c) -> LPane* {
                                  return new ColorButton(r.PaneInfo(c.superView), r.message);
                                });
  URegistrar::RegisterPaneClass(MasterColorHView::class_ID, MakePane<MasterColorHView>);
  RegisterSliderClasses();
  URegistrar::RegisterPaneClass(CGradientSwatch::class_ID, MakePane<CGradientSwatch>);
  URegistrar::RegisterPaneClass(ColorClass::class_ID, MakePane<ColorClass>);
}

// ---- the gradient

void CGradientSwatch::SetColors(const RGBColor& start, const RGBColor& end, bool redraw) {
  mStart = start;
  mEnd = end;
  if (redraw) Refresh();
}

void CGradientSwatch::SetRGBBlend(bool rgb, bool redraw) {
  mRGBBlend = rgb;
  if (redraw) Refresh();
}

void CGradientSwatch::SetFramed(bool framed, bool redraw) {
  mFramed = framed;
  if (redraw) Refresh();
}

// A frame narrower than its two margins gives 0, and then the drawing loop runs no turn and
// ClickSelf finds no column.
SInt16 CGradientSwatch::Columns() const {
  const SInt32 columns = GetWidth() - 2 * Inset();
  return SInt16(columns > 0 ? columns : 0);
}

// Steps from the start colour in equal parts, column 0 being the start colour itself. With 99
// columns, w is 100; from 65535 down to 0 the step is 655.35, so column 50 gives 32767 and column
// 98, the last, gives 1310. DrawSelf and ClickSelf both use this method, which keeps the picked
// colour equal to the drawn one.
RGBColor CGradientSwatch::ColumnColor(SInt32 column) const {
  const double w = double(Columns()) + 1;
  auto blend = [column, w](UInt16 a, UInt16 b) {
    const double step = (double(a) - double(b)) / w;
    return UInt16(std::clamp(SInt32(double(a) - column * step), SInt32(0), SInt32(65535)));
  };
  // The hue is blended as a plain number from start to end, so the bar may take the longer way
  // round the colour circle.
  if (!mRGBBlend) {
    const HSVColor a = RGBToHSV(mStart), b = RGBToHSV(mEnd);
    return HSVToRGB(
        HSVColor{blend(a.hue, b.hue), blend(a.saturation, b.saturation), blend(a.value, b.value)});
  }
  return RGBColor{blend(mStart.red, mEnd.red), blend(mStart.green, mEnd.green),
                  blend(mStart.blue, mEnd.blue)};
}

void CGradientSwatch::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  PaintFace(frame);
  RGBForeColor(&kBlack);
  if (mFramed) MacFrameRect(&frame);
  const SInt16 inset = Inset();
  // A line paints its end pixel, while a rectangle's bottom lies one past its last row; hence the
  // extra 1.
  const SInt16 top = SInt16(frame.top + inset), bottom = SInt16(frame.bottom - 1 - inset);
  for (SInt16 i = 0; i < Columns(); ++i) {
    const RGBColor c = ColumnColor(i);
    RGBForeColor(&c);
    MoveTo(SInt16(frame.left + inset + i), top);
    MacLineTo(SInt16(frame.left + inset + i), bottom);
  }
  RGBForeColor(&kBlack);
}

// The colour under the mouse is the column's, as drawn; the frame and its margin pick nothing,
// except with Ctrl held at the press, which samples whatever the screen shows there.
void CGradientSwatch::ClickSelf(const SMouseDownEvent& event) {
  if (!mPickEnabled) return;
  const bool anywhere = (event.macEvent.modifiers & cmdKey) != 0;
  mTracking = true;
  // A point outside the pane, so the press itself passes the comparison in pick and is handled
  // even if the mouse does not move.
  Point last{-32768, -32768};
  auto pick = [this, &last, anywhere](Point p) {
    if (p.h == last.h && p.v == last.v) return;
    last = p;
    const SInt16 inset = Inset();
    const SInt32 column = p.h - inset;
    RGBColor c;
    // Works in the pane's local coordinates, so the margin is taken off here while DrawSelf adds
    // the frame's left as well.
    if (column >= 0 && column < Columns() && p.v >= inset && p.v < GetHeight() - inset) {
      c = ColumnColor(column);
    } else if (anywhere) {
      // The point is local to this pane, so the pane has to be in focus when the pixel is read.
      StFocusPane focus(*this);
      GetScreenPixel(p.h, p.v, &c);
    } else {
      return;
    }
    // The parameter points at a local variable: a listener has to copy the colour before it
    // returns.
    BroadcastMessage(mPickMessage, &c);
  };
  pick(event.whereLocal);
  MouseSource& mouse = GetMouseSource();
  while (mouse.StillDown()) {
    Point now = mouse.GetMouse(GetWindow());
    PortToLocalPoint(now);
    pick(now);
    mouse.Pause();
  }
  mTracking = false;
}

// ---- the swatches and buttons

void CLGAColorSwatch::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  PenNormal();
  // The outermost pixel stays as the view behind it: the square and its line sit one inside.
  const Rect square = Outset(frame, -1);
  const bool enabled = IsEnabled();
  // Halfway to white when disabled: 0 becomes 32767 and 65535 stays. The sum is formed in 32 bits,
  // since two full channels do not fit in 16.
  auto faded = [enabled](UInt16 c) { return enabled ? c : UInt16((UInt32(c) + 65535) / 2); };
  const RGBColor shown{faded(mColor.red), faded(mColor.green), faded(mColor.blue)};
  RGBForeColor(&shown);
  PaintRect(&square);
  RGBForeColor(enabled ? &kBlack : &kDisabledFrame);
  MacFrameRect(&square);
  RGBForeColor(&kBlack);
}

void CLGAColorSwatch::ClickSelf(const SMouseDownEvent&) {
  // A first click only selects, and the second click of a double click opens the picker. With a
  // user constant of -1 the select step is left out and a single click opens it.
  if (GetUserCon() != -1 && UMouseTracking::GetClickCount() < 2) {
    BroadcastMessage(kSelectMessage, this);
    return;
  }
  static const UInt8 kPrompt[] = "\x14Select swatch color:";
  RGBColor chosen = mColor;
  mPicking = true;
  const bool confirmed = ::GetColor(Point{0, 0}, kPrompt, &mColor, &chosen);
  mPicking = false;
  // A cancelled picker leaves the colour alone and sends nothing.
  if (!confirmed) return;
  // Stored before the broadcast, because the message carries the swatch and listeners read the
  // colour from it.
  mColor = chosen;
  Refresh();
  BroadcastMessage(kNewColorMessage, this);
}

// Drawn at once, so the disabled look comes and goes without waiting for an update.
void CLGAColorSwatch::Enable() {
  // The base class goes first: DrawSelf asks IsEnabled whether to fade the colour, so drawing
  // earlier would show the old state.
  LPane::Enable();
  StFocusPane focus(*this);
  Draw(nullptr);
}

void CLGAColorSwatch::Disable() {
  LPane::Disable();
  StFocusPane focus(*this);
  Draw(nullptr);
}

// The user constant picks the picture: 1 draws the default colours, anything else the swap arrow.
// What the button does is decided apart from this, by its pane ID.
void ColorPaletteButton::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  PaintFace(frame);
  // Here r and b are the last pixels inside the frame, as lines need them; the rectangles below
  // add 1 again. In a frame 12 pixels square, the white square runs from 4 to 12 and the black one
  // from 0 to 7.
  const SInt16 l = frame.left, t = frame.top, r = SInt16(frame.right - 1),
               b = SInt16(frame.bottom - 1);
  RGBForeColor(&kBlack);
  if (GetUserCon() == 1) {
    // A small black square over a white one, as the default colours lie.
    const Rect back{SInt16(t + 4), SInt16(l + 4), SInt16(b + 1), SInt16(r + 1)};
    RGBForeColor(&kWhite);
    PaintRect(&back);
    RGBForeColor(&kBlack);
    MacFrameRect(&back);
    const Rect fore{t, l, SInt16(t + 7), SInt16(l + 7)};
    PaintRect(&fore);
  } else {
    // A bent arrow from the top edge to the right edge, with a head at either end.
    MoveTo(SInt16(l + 2), SInt16(t + 1));
    MacLineTo(SInt16(r - 2), SInt16(t + 1));
    MacLineTo(SInt16(r - 2), SInt16(b - 1));
    MoveTo(SInt16(l + 3), t);
    MacLineTo(SInt16(l + 3), SInt16(t + 2));
    MoveTo(SInt16(r - 3), SInt16(b - 2));
    MacLineTo(SInt16(r - 1), SInt16(b - 2));
  }
}

void ColorPaletteButton::ClickSelf(const SMouseDownEvent&) {
  // The pane ID is the message, so the IDs 'swap' and 'B&W-' must match the cases in the
  // listeners. It goes out at the press, without tracking.
  BroadcastMessage(MessageT(GetPaneID()), this);
}

// ---- the colour view

void OColorPaletteView::FinishCreateSelf() {
  PaletteColors& colors = Colors(*this);
  colors.Changes().AddListener(this);
  mForeSwatch = &FindIn<CLGAColorSwatch>(*this, 'FGSW');
  mBackSwatch = &FindIn<CLGAColorSwatch>(*this, 'BGSW');
  mForeSwatch->AddListener(this);
  mBackSwatch->AddListener(this);
  FindIn<ColorPaletteButton>(*this, 'swap').AddListener(this);
  FindIn<ColorPaletteButton>(*this, 'B&W-').AddListener(this);
  mForeSwatch->SetColor(colors.GetForeColor());
  mBackSwatch->SetColor(colors.GetBackColor());
  mForeSwatch->Show();
  mBackSwatch->Show();
  mTargetSwatch = mForeSwatch;
  const PaneIDT radios[3] = {'RGB-', 'HSV-', 'Gray'};
  const PaneIDT captions[3] = {'cap1', 'cap2', 'cap3'};
  const PaneIDT units[3] = {'cp11', 'cp22', 'cp33'};
  for (int i = 0; i < 3; ++i) {
    mRadios[i] = &FindIn<LControl>(*this, radios[i]);
    mRadios[i]->AddListener(this);
    mCaptions[i] = &FindIn<LControl>(*this, captions[i]);
    mUnits[i] = &FindIn<LControl>(*this, units[i]);
    mSliders[i] = &FindIn<CXHorzSlider>(*this, kRowMessages[i]);
    // A value set from outside edits the colour as a drag does.
    mSliders[i]->SetReleaseMessage(kRowMessages[i]);
    mSliders[i]->AddListener(this);
    mFields[i] = &FindIn<LimitLEditField>(*this, kFieldMessages[i]);
    mFields[i]->AddListener(this);
  }
  mRowsView = &FindIn<LView>(*this, 'RGB3');
  mGrayRow = &FindIn<LView>(*this, 'svw4');
  mGraySlider = &FindIn<CXHorzSlider>(*this, 'sld4');
  mGraySlider->SetReleaseMessage('sld4');
  mGrayField = &FindIn<LimitLEditField>(*this, 'edt4');
  mGraySlider->AddListener(this);
  mGrayField->AddListener(this);
  mGradient = &FindIn<CGradientSwatch>(*this, CGradientSwatch::class_ID);
  mGradient->AddListener(this);
  mGradient->SetColors(colors.GetForeColor(), colors.GetBackColor(), false);
  mGraySlider->SetValueRange(0, 255);
  static_cast<LimitLEditField*>(mGrayField)->SetLimits(0, 255);
  // This ramp from black to white does not depend on the colour, so it is made once here and
  // UpdateRamps leaves the grey row out.
  TryRamps([this] {
    HandRamp(*mGraySlider, MakeRGBRampPicture(mGraySlider->RampRect(), kBlack, kWhite));
  });
  SetMode(Mode::RGB);
}

RGBColor OColorPaletteView::TargetColor() const {
  return IsEditingForeground() ? Colors(*this).GetForeColor() : Colors(*this).GetBackColor();
}

// Writes the shared colour only. The swatch, rows and gradient are brought up to date in
// ColorsChanged, when the change message arrives.
void OColorPaletteView::SetTargetColor(const RGBColor& color) {
  if (IsEditingForeground())
    Colors(*this).SetForeColor(color, true);
  else
    Colors(*this).SetBackColor(color, true);
}

// Sets a value without telling the listeners, which would otherwise treat it as an edit and write
// the rounded value back into the colour. The earlier broadcasting state is restored, not simply
// switched on, so a control that was already silent stays silent.
void OColorPaletteView::SetQuietly(LControl* control, SInt32 value) {
  const bool was = control->IsBroadcasting();
  control->StopBroadcasting();
  control->SetValue(value);
  if (was) control->StartBroadcasting();
}

void OColorPaletteView::SetQuietly(SliderPPob* slider, SInt32 value) {
  const bool was = slider->IsBroadcasting();
  slider->StopBroadcasting();
  slider->SetValue(value);
  if (was) slider->StartBroadcasting();
}

// Gives the figures the three rows show in the current mode. Pure red is 255, 0, 0 in RGB and 0,
// 100, 100 in HSV. SetMode calls it in grey mode as well but does not use the result then.
void OColorPaletteView::ColorToComponents(const RGBColor& c, UInt32 out[3]) const {
  if (mMode == Mode::RGB) {
    out[0] = c.red >> 8;
    out[1] = c.green >> 8;
    out[2] = c.blue >> 8;
    return;
  }
  const HSVColor h = RGBToHSV(c);
  out[0] = ScaleToRange(h.hue, 360);
  out[1] = ScaleToRange(h.saturation, 100);
  out[2] = ScaleToRange(h.value, 100);
}

// Meaningful only in HSV mode, as in RGB the same sliders hold bytes. Because of truncation it
// does not exactly undo ColorToComponents: a hue of 120 becomes 21845, which scales back to 119.
HSVColor OColorPaletteView::ReadHSVFromSliders() const {
  return HSVColor{ScaleFromRange(UInt32(mSliders[0]->GetValue()), 360),
                  ScaleFromRange(UInt32(mSliders[1]->GetValue()), 100),
                  ScaleFromRange(UInt32(mSliders[2]->GetValue()), 100)};
}

void OColorPaletteView::SetMode(Mode mode) {
  // Until FinishCreateSelf has found the sliders there is nothing to set.
  if (mSliders[0] == nullptr) return;
  StopListening();
  // Set before the rows are filled, since ColorToComponents and SyncControls both go by mMode.
  mMode = mode;
  // Relies on the Mode values running in the order of the radios array in FinishCreateSelf.
  for (int i = 0; i < 3; ++i) SetQuietly(mRadios[i], int(mode) == i ? 1 : 0);
  if (mode == Mode::Gray) {
    mRowsView->Hide();
    mGrayRow->Show();
    mGrayRow->Refresh();
  } else {
    static const char* const kCaptions[2][3] = {{"R", "G", "B"}, {"H", "S", "V"}};
    static const char* const kUnits[2][3] = {{"", "", ""}, {"o", "%", "%"}};
    const int m = mode == Mode::RGB ? 0 : 1;
    for (int i = 0; i < 3; ++i) {
      SetCaption(mCaptions[i], kCaptions[m][i]);
      SetCaption(mUnits[i], kUnits[m][i]);
      const SInt32 range = mode == Mode::RGB ? 255 : kHSVRanges[i];
      // The ranges come before the values further down, which are meant for the new range: a hue
      // of 300 does not fit in the 0 to 255 left by RGB.
      mSliders[i]->SetValueRange(0, range);
      static_cast<LimitLEditField*>(mFields[i])->SetLimits(0, range);
    }
    // The fixed sweep of hues, made once for the mode.
    if (mode == Mode::HSV)
      TryRamps([this] {
        HandRamp(*mSliders[0],
                 MakeHSVRampPicture(mSliders[0]->RampRect(), HSVColor{0, 65535, 65535},
                                    HSVColor{65535, 65535, 65535}));
      });
    mGrayRow->Hide();
    mRowsView->Show();
    mRowsView->Refresh();
  }
  // The bar shades as the rows edit: through the hues between the two colours in HSV.
  if (mGradient != nullptr) mGradient->SetRGBBlend(mode != Mode::HSV, true);
  // Set afresh: a hue left by the other mode means nothing here.
  const RGBColor c = TargetColor();
  UInt32 components[3];
  ColorToComponents(c, components);
  // Sets slider and field unconditionally. SyncControls would skip a slider that happens to hold
  // the right number already and leave its field with the old mode's text.
  if (mode != Mode::Gray)
    for (int i = 0; i < 3; ++i) {
      SetQuietly(mSliders[i], SInt32(components[i]));
      SetQuietly(mFields[i], SInt32(components[i]));
    }
  // The rows now agree with the colour, so what is left for this call is the ramps, or the slider
  // and field of the grey row.
  SyncControls();
  StartListening();
}

void OColorPaletteView::UpdateRamps() {
  const RGBColor c = TargetColor();
  // Starts as nulls, so if building fails, the loop below passes over the ramps that were not
  // made.
  PicHandle ramps[3] = {};
  int first = 0;
  const Rect rect = mSliders[0]->RampRect();
  if (mMode == Mode::RGB) {
    TryRamps([&] { BuildRGBRamps(rect, c, ramps[0], ramps[1], ramps[2]); });
  } else if (mMode == Mode::HSV) {
    // Taken from the sliders and not from the colour: a grey or black colour has lost the hue that
    // the slider still holds.
    const HSVColor h = ReadHSVFromSliders();
    TryRamps([&] { BuildHSVRamps(rect, h, ramps[0], ramps[1], ramps[2]); });
    first = 1;  // the hue slider keeps its sweep
  } else {
    return;
  }
  for (int i = 0; i < 3; ++i) {
    // A slider being dragged keeps its ramp, so the strip under the pointer holds still.
    if (i >= first && ramps[i] != nullptr && !mSliders[i]->IsPressed())
      mSliders[i]->DrawTrackPicture(ramps[i]);
    // Each picture is killed whether or not it was used; the hue ramp and that of a slider being
    // dragged are made but not drawn.
    if (ramps[i] != nullptr) KillPicture(ramps[i]);
  }
  // At once, so the other strips follow a drag.
  StFocusPane focus(*this);
  for (CXHorzSlider* slider : mSliders) slider->Draw(nullptr);
}

// Brings the rows to the target colour. SetMode, ToggleTarget and ColorsChanged stop listening
// around the call, and the values are set quietly as well.
void OColorPaletteView::SyncControls() {
  if (mSliders[0] == nullptr) return;
  const RGBColor c = TargetColor();
  if (mMode == Mode::Gray) {
    const UInt32 g =
        c.red == c.green && c.green == c.blue ? UInt32(c.red >> 8) : UInt32(GrayLevel(c));
    if (mGraySlider->GetValue() != SInt32(g)) {
      SetQuietly(mGraySlider, SInt32(g));
      SetQuietly(mGrayField, SInt32(g));
      StFocusPane focus(*this);
      mGraySlider->Draw(nullptr);
    }
    return;
  }
  if (mMode == Mode::HSV) {
    // If the sliders already stand for this colour they are left alone. Recomputing them could
    // move them under the user's hand: a hue set to 120 would come back as 119, and any hue on a
    // grey would fall to 0.
    const RGBColor shown = HSVToRGB(ReadHSVFromSliders());
    if (shown.red == c.red && shown.green == c.green && shown.blue == c.blue) {
      UpdateRamps();
      return;
    }
  }
  UInt32 components[3];
  ColorToComponents(c, components);
  for (int i = 0; i < 3; ++i) {
    // A row that already agrees is skipped together with its field, so text being typed is not
    // rewritten by the change it caused.
    if (mSliders[i]->GetValue() == SInt32(components[i])) continue;
    SetQuietly(mSliders[i], SInt32(components[i]));
    SetQuietly(mFields[i], SInt32(components[i]));
  }
  UpdateRamps();
}

// First brings the other control of the row into line, then writes the colour if the rows no
// longer describe it. Typed values are held to the slider's range; the field itself keeps what was
// typed.
void OColorPaletteView::ApplyRow(int row, bool fromField) {
  if (fromField) {
    const SInt32 typed =
        std::clamp(mFields[row]->GetValue(), SInt32(0), mSliders[row]->GetMaxValue());
    SetQuietly(mSliders[row], typed);
    mSliders[row]->Refresh();
  } else {
    SetQuietly(mFields[row], mSliders[row]->GetValue());
  }
  UInt32 components[3];
  ColorToComponents(TargetColor(), components);
  bool same = true;
  for (int i = 0; i < 3; ++i) same = same && mSliders[i]->GetValue() == SInt32(components[i]);
  // The rows show less than 16 bits, so an unchanged row must not rewrite the colour. A red of
  // 0x12FF shows as 18; writing 18 back would turn it into 0x1212.
  if (!same) {
    RGBColor next;
    if (mMode == Mode::RGB)
      next = RGBColor{ByteToChannel(UInt8(mSliders[0]->GetValue())),
                      ByteToChannel(UInt8(mSliders[1]->GetValue())),
                      ByteToChannel(UInt8(mSliders[2]->GetValue()))};
    else
      next = HSVToRGB(ReadHSVFromSliders());
    SetTargetColor(next);
  }
  // Moving the hue of a grey leaves the RGB colour as it was, yet the other strips depend on the
  // hue, so they are rebuilt whatever happened to the colour.
  if (mMode == Mode::HSV) UpdateRamps();
}

void OColorPaletteView::ApplyGrayRow(bool fromField) {
  if (fromField) {
    SetQuietly(mGraySlider, std::clamp(mGrayField->GetValue(), SInt32(0), SInt32(255)));
    mGraySlider->Refresh();
  } else {
    SetQuietly(mGrayField, mGraySlider->GetValue());
  }
  const RGBColor c = TargetColor();
  const UInt32 g =
      c.red == c.green && c.green == c.blue ? UInt32(c.red >> 8) : UInt32(GrayLevel(c));
  // A colour whose grey level already matches keeps its hue. Pure red has level 76: the slider at
  // 76 leaves it red, while 77 makes all three channels 19789.
  if (SInt32(g) == mGraySlider->GetValue()) return;
  const UInt16 v = ByteToChannel(UInt8(mGraySlider->GetValue()));
  SetTargetColor(RGBColor{v, v, v});
}

// The caller owns the region and has to dispose of it; it is empty while the swatches are unknown.
// The ring is the band from one to three pixels outside the target, less the other swatch grown by
// one pixel. For a target from 10 to 30, it covers pixels 7 and 8 on one side and 31 and 32 on the
// other.
RgnHandle OColorPaletteView::NewTargetRingRegion(bool foreground) const {
  RgnHandle ring = NewRgn();
  if (mForeSwatch == nullptr || mBackSwatch == nullptr) return ring;
  const Rect target = (foreground ? mForeSwatch : mBackSwatch)->GetFrameRect();
  const Rect other = (foreground ? mBackSwatch : mForeSwatch)->GetFrameRect();
  const Rect outer = Outset(target, 3), inner = Outset(target, 1), cut = Outset(other, 1);
  RgnHandle b = NewRgn(), c = NewRgn();
  RectRgn(ring, &outer);
  RectRgn(b, &inner);
  RectRgn(c, &cut);
  DiffRgn(ring, b, ring);
  DiffRgn(ring, c, ring);
  DisposeRgn(b);
  DisposeRgn(c);
  return ring;
}

// Offscreen and copied in one step (drawn straight into a window it is not seen); the swatches
// and buttons draw over it after.
void OColorPaletteView::DrawSelf() {
  // The layout lays the view's top row under the title strip above it: left to the strip, whose
  // bottom line shows there.
  Rect face = GetFrameRect();
  face.top = SInt16(face.top + 1);
  StDrawOffscreen offscreen(face);
  PaintFace(face);
  if (mForeSwatch != nullptr) {
    RgnHandle ring = NewTargetRingRegion(IsEditingForeground());
    RGBForeColor(&kBlack);
    MacPaintRgn(ring);
    DisposeRgn(ring);
  }
}

// The ring moves with the next update, which draws the view and its swatches in order; the rows
// show the new target's colour.
void OColorPaletteView::ToggleTarget() {
  // The target changes first, because SyncControls reads the colour through it.
  mTargetSwatch = IsEditingForeground() ? mBackSwatch : mForeSwatch;
  StopListening();
  SyncControls();
  StartListening();
  Refresh();
}

void OColorPaletteView::ColorsChanged(bool fore, bool back) {
  PaletteColors& colors = Colors(*this);
  StopListening();
  const bool live = colors.IsLiveChange();
  // The rows show one colour only, so a change of the other one does not touch them.
  if ((fore && IsEditingForeground()) || (back && !IsEditingForeground())) SyncControls();
  for (auto [changed, swatch, color] : {std::tuple{fore, mForeSwatch, colors.GetForeColor()},
                                        std::tuple{back, mBackSwatch, colors.GetBackColor()}}) {
    if (!changed || swatch == nullptr) continue;
    swatch->SetColor(color);
    swatch->Refresh();
  }
  // While the colour is being picked from the gradient, its end colours stay as they are.
  // Otherwise the bar would change under the pointer and the drag would chase its own result.
  if (!mSettingFromGradient && mGradient != nullptr)
    mGradient->SetColors(colors.GetForeColor(), colors.GetBackColor(), true);
  // A drag over the grid shows each colour as it is picked, not at the next update; the
  // background first, so the foreground stays in front.
  if (live) {
    StFocusPane focus(*this);
    if (back && mBackSwatch != nullptr) mBackSwatch->Draw(nullptr);
    if (mForeSwatch != nullptr) mForeSwatch->Draw(nullptr);
    if (!mSettingFromGradient && mGradient != nullptr) mGradient->Draw(nullptr);
  }
  StartListening();
}

void OColorPaletteView::ListenToMessage(MessageT message, void* param) {
  switch (message) {
    case 'swap':
      Colors(*this).SwapColors();
      break;
    case 'B&W-':
      Colors(*this).SetColors(kBlack, kWhite);
      break;
    case 'RGB-':
    case 'HSV-':
    case 'Gray':
      // The parameter points at the radio's new value. The button being switched off carries 0 and
      // is ignored, so only the one switched on sets the mode.
      if (param != nullptr && *static_cast<SInt32*>(param) != 0)
        SetMode(message == 'RGB-' ? Mode::RGB : message == 'HSV-' ? Mode::HSV : Mode::Gray);
      break;
    case CGradientSwatch::kPickMessage:
      if (param != nullptr) {
        // Read by ColorsChanged, which is reached during the call below; it must be cleared again
        // or the gradient would stop following the colours.
        mSettingFromGradient = true;
        SetTargetColor(*static_cast<RGBColor*>(param));
        mSettingFromGradient = false;
      }
      break;
    case 'sld1':
    case 'sld2':
    case 'sld3':
      ApplyRow(int(message - 'sld1'), false);
      break;
    case 'edt1':
    case 'edt2':
    case 'edt3':
      ApplyRow(int(message - 'edt1'), true);
      break;
    case 'sld4':
      ApplyGrayRow(false);
      break;
    case 'edt4':
      ApplyGrayRow(true);
      break;
    case CLGAColorSwatch::kSelectMessage:
    case CLGAColorSwatch::kNewColorMessage:
      // A click on the other swatch makes it the target first. A new colour chosen there then
      // passes the second test in the same message, so it goes to the swatch that was clicked and
      // not to the former target.
      if (param != mTargetSwatch && (param == mForeSwatch || param == mBackSwatch)) ToggleTarget();
      if (message == CLGAColorSwatch::kNewColorMessage && param == mTargetSwatch)
        SetTargetColor(mTargetSwatch->GetColor());
      break;
    case kMsgPaletteColorsChanged:
      ColorsChanged(true, true);
      break;
    case kMsgPaletteForeColorChanged:
      ColorsChanged(true, false);
      break;
    case kMsgPaletteBackColorChanged:
      ColorsChanged(false, true);
      break;
    default:
      break;
  }
}

// ---- the tools palette's colours

void ColorClass::FinishCreateSelf() {
  PaletteColors& colors = Colors(*this);
  colors.Changes().AddListener(this);
  mForeSwatch = &FindIn<CLGAColorSwatch>(*this, 'FGSW');
  mBackSwatch = &FindIn<CLGAColorSwatch>(*this, 'BGSW');
  mForeSwatch->AddListener(this);
  mBackSwatch->AddListener(this);
  mForeSwatch->SetColor(colors.GetForeColor());
  mBackSwatch->SetColor(colors.GetBackColor());
  FindIn<ColorPaletteButton>(*this, 'swap').AddListener(this);
  FindIn<ColorPaletteButton>(*this, 'B&W-').AddListener(this);
}

// During a live change the swatch is drawn at once; otherwise it waits for the next update.
void ColorClass::Update(CLGAColorSwatch* swatch, const RGBColor& color) {
  swatch->SetColor(color);
  if (Colors(*this).IsLiveChange()) {
    StFocusPane focus(*this);
    swatch->Draw(nullptr);
  } else {
    swatch->Refresh();
  }
}

void ColorClass::ListenToMessage(MessageT message, void* param) {
  PaletteColors& colors = Colors(*this);
  switch (message) {
    // There is no edited target here, so the select message has no case, and a new colour goes to
    // whichever swatch sent it.
    case CLGAColorSwatch::kNewColorMessage:
      if (param == mForeSwatch)
        colors.SetForeColor(mForeSwatch->GetColor(), false);
      else if (param == mBackSwatch)
        colors.SetBackColor(mBackSwatch->GetColor(), false);
      break;
    case 'swap':
      colors.SwapColors();
      break;
    case 'B&W-':
      colors.SetColors(kBlack, kWhite);
      break;
    case kMsgPaletteColorsChanged:
      // Background before foreground, so that a live draw leaves the foreground swatch on top.
      Update(mBackSwatch, colors.GetBackColor());
      Update(mForeSwatch, colors.GetForeColor());
      break;
    case kMsgPaletteForeColorChanged:
      Update(mForeSwatch, colors.GetForeColor());
      break;
    case kMsgPaletteBackColorChanged:
      // The foreground too: it lies over the background and is drawn after it.
      Update(mBackSwatch, colors.GetBackColor());
      Update(mForeSwatch, colors.GetForeColor());
      break;
    default:
      break;
  }
}

// ---- the swatch grid

ColorPalette::ColorPalette(const SPaneInfo& info) : LView(info), mGrid(info.height) {
  LoadColorTable(kStandardSwatchTable);
}

ColorPalette::~ColorPalette() = default;

// The scroll bar is looked up in the view around the grid. It may be missing: the pointer then
// stays null, and SyncScrollBar and ListenToMessage return at once.
void ColorPalette::FinishCreateSelf() {
  mGrid.FinishLayout(GetWidth(), GetHeight());
  if (LView* super = GetSuperView())
    mScrollBar = dynamic_cast<LScrollBar*>(super->FindPaneByID(kScrollBarID));
  if (mScrollBar != nullptr) mScrollBar->AddListener(this);
  SyncScrollBar();
}

void ColorPalette::SyncScrollBar() {
  if (mScrollBar == nullptr) return;
  // Without this, setting the bar would send a message back into ListenToMessage. The limits are
  // set before the value, so that the row is not measured against an old maximum.
  StStopBroadcasting quiet(mScrollBar);
  mScrollBar->SetMinValue(0);
  mScrollBar->SetMaxValue(mGrid.MaxTopRow());
  mScrollBar->SetValue(mGrid.TopRow());
}

void ColorPalette::ScrollToRow(SInt32 row) {
  if (!mGrid.ScrollToRow(row)) return;
  DrawNow();
}

void ColorPalette::ListenToMessage(MessageT message, void* param) {
  if (mScrollBar == nullptr || param == nullptr) return;
  if (message == msg_ScrollTrack) {
    const auto* track = static_cast<const SScrollTrack*>(param);
    if (track->scrollBar != mScrollBar) return;
    // A page is the rows the frame shows less one, so the row at an edge stays in sight.
    const SInt32 page = std::max<SInt32>((GetHeight() + 1) / swatch::kCellStep - 1, 1);
    ScrollToRow(ScrolledPosition(*track, mGrid.TopRow(), page));
    SyncScrollBar();
  } else if (message == msg_ScrollThumbDone && param == mScrollBar) {
    // When the thumb is released, the bar's value is the row itself. The bar is then set again
    // from the grid, which decides the row that is really at the top.
    ScrollToRow(mScrollBar->GetValue());
    SyncScrollBar();
  }
}

// Replaces the swatches with those of a colour table; a table that cannot be had leaves the grid
// empty. The ID is kept for ResetSwatches. Nothing is drawn here, which lets the constructor call
// it too.
void ColorPalette::LoadColorTable(SInt16 id) {
  mColorTableID = id;
  std::vector<RGBColor> swatches;
  if (CTabHandle table = GetCTable(id)) {
    // In a colour table ctSize is the number of entries less one, hence the comparison with <=.
    for (SInt32 i = 0; i <= (**table).ctSize; ++i) swatches.push_back((**table).ctTable[i].rgb);
    DisposeCTable(table);
  }
  mGrid.Replace({});
  for (const RGBColor& c : swatches) mGrid.Append(c);
}

void ColorPalette::ResetToDefaultTable() {
  LoadColorTable(kStandardSwatchTable);
  SetCellMetrics(10, 24);
}

void ColorPalette::SetCellMetrics(SInt32 cellSize, SInt32 cellsPerRow) {
  mCellSize = cellSize;
  mCellsPerRow = cellsPerRow;
}

void ColorPalette::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  PenNormal();
  RGBForeColor(&kWhite);
  PaintRect(&frame);
  // At least one column, as the loop divides by this.
  const SInt32 columns = std::max<SInt32>(mGrid.Columns(), 1);
  const std::vector<RGBColor>& swatches = mGrid.Swatches();
  for (size_t i = 0; i < swatches.size(); ++i) {
    const SInt32 left = frame.left + SInt32(i % size_t(columns)) * swatch::kCellStep;
    // For a row above the top one the unsigned difference wraps, and the cast turns it into a
    // negative number: row 0 with row 2 at the top gives -2 steps, which the next test skips.
    const SInt32 top =
        frame.top + SInt32(i / size_t(columns) - size_t(mGrid.TopRow())) * swatch::kCellStep;
    if (top + 8 < frame.top) continue;  // scrolled above the frame
    if (top >= frame.bottom) break;     // below the frame: never seen
    const Rect cell{SInt16(top), SInt16(left), SInt16(top + 8), SInt16(left + 8)};
    RGBForeColor(&swatches[i]);
    PaintRect(&cell);
    // The black edge just outside the square, on its right and bottom.
    RGBForeColor(&kBlack);
    MoveTo(cell.right, cell.top);
    MacLineTo(cell.right, cell.bottom);
    MacLineTo(cell.left, cell.bottom);
  }
}

void ColorPalette::DrawNow() {
  // Every edit that can change the image's height draws through here.
  SyncScrollBar();
  StFocusPane focus(*this);
  Draw(nullptr);
}

void ColorPalette::ApplySwatchColor(const RGBColor& color) {
  PaletteColors& colors = Colors(*this);
  LWindow* window = GetWindow();
  // The colour view is searched for in the same window, and its target decides which colour is
  // set. In a window without one, the foreground is set.
  auto* view =
      window != nullptr
          ? dynamic_cast<OColorPaletteView*>(window->FindPaneByID(OColorPaletteView::class_ID))
          : nullptr;
  if (view != nullptr && !view->IsEditingForeground())
    colors.SetBackColor(color, true);
  else
    colors.SetForeColor(color, true);
}

// Shift stores the foreground colour in the cell clicked, Ctrl deletes the cell, and a plain click
// picks its colour. A plain double click edits the swatch, and holding the button picks from each
// swatch passed over.
void ColorPalette::ClickSelf(const SMouseDownEvent& event) {
  const UInt16 modifiers = event.macEvent.modifiers;
  // The click in image coordinates: the rows scrolled above the frame count.
  const Point at{SInt16(mGrid.ImageV(event.whereLocal.v)), event.whereLocal.h};
  if (modifiers & shiftKey) {
    mGrid.Store(SwatchIndexAt(at.h, at.v, mCellSize, mCellsPerRow, mGrid.Count(), false),
                Colors(*this).GetForeColor());
    DrawNow();
    return;
  }
  const SInt32 index = SwatchIndexAt(at.h, at.v, mCellSize, mCellsPerRow, mGrid.Count(), true);
  if (modifiers & cmdKey) {
    if (mGrid.DeleteAt(index)) DrawNow();
    return;
  }
  // A click beside the swatches ends here; the lines below use the index without another check.
  if (index < 0 || size_t(index) >= mGrid.Count()) return;
  ApplySwatchColor(mGrid.Swatches()[size_t(index)]);
  // A double click edits the swatch in the system colour picker.
  if (UMouseTracking::GetClickCount() >= 2) {
    static const UInt8 kPrompt[] = "\x17Select Foreground Color";
    const RGBColor start = Colors(*this).GetForeColor();
    RGBColor chosen = start;
    if (GetColor(Point{0, 0}, kPrompt, &start, &chosen)) {
      // The confirmed colour goes both to the palette's current colour and into the cell; a
      // cancelled picker changes neither.
      ApplySwatchColor(chosen);
      mGrid.Store(index, chosen);
      DrawNow();
    }
    return;
  }
  // The colour follows the mouse over the swatches until the button is released.
  SInt32 last = index;
  MouseSource& mouse = GetMouseSource();
  while (mouse.StillDown()) {
    Point now = mouse.GetMouse(GetWindow());
    PortToLocalPoint(now);
    const SInt32 over = SwatchIndexAt(now.h, SInt16(mGrid.ImageV(now.v)), mCellSize, mCellsPerRow,
                                      mGrid.Count(), true);
    // The local position is checked as well as the index. With the grid scrolled, a point above
    // the frame still falls on a hidden row and would pick a swatch that cannot be seen.
    if (over != last && over >= 0 && size_t(over) < mGrid.Count() && now.h >= 0 && now.v >= 0) {
      ApplySwatchColor(mGrid.Swatches()[size_t(over)]);
      last = over;
    }
    mouse.Pause();
  }
}

void ColorPalette::FitImageToSwatches() {
  mGrid.FitImage();
  DrawNow();
}

// Goes back to the table loaded last, which need not be the standard one.
void ColorPalette::ResetSwatches() {
  LoadColorTable(mColorTableID);
  FitImageToSwatches();
}

void ColorPalette::SaveSwatches() {
  FSSpec spec{};
  // A window that lends no save dialog is treated like a cancelled one: nothing is written and
  // nothing is said.
  if (ServicesOf(*this).askSaveFile == nullptr || !ServicesOf(*this).askSaveFile(spec)) return;
  const OSErr err = WriteSwatchFile(spec, BuildSwatchData(mGrid.Swatches()));
  if (err != noErr)
    Alert(*this, "Swatch file: could not be written (error " + std::to_string(err) + ")");
}

// Reads and checks the file completely before it adds anything to swatches. On false the list is
// as it was, and the callers leave the grid alone, so a bad file costs the user nothing.
bool ColorPalette::ReadChosenFile(std::vector<RGBColor>& swatches) {
  FSSpec spec{};
  if (ServicesOf(*this).askOpenFile == nullptr || !ServicesOf(*this).askOpenFile(spec))
    return false;
  std::vector<UInt8> data;
  const OSErr err = ReadSwatchFile(spec, data);
  if (err != noErr) {
    Alert(*this, "Swatch file: could not be read (error " + std::to_string(err) + ")");
    return false;
  }
  // An empty text means that no fault was found; otherwise it is the message for the user.
  const std::string fault = SwatchDataFault(data.data(), data.size());
  if (!fault.empty()) {
    Alert(*this, fault);
    return false;
  }
  AppendFromSwatchData(data.data(), data.size(), swatches);
  return true;
}

// The grid is emptied only after the file has been read, unlike in AppendSwatches, which keeps the
// present swatches and adds to them.
void ColorPalette::LoadSwatches() {
  std::vector<RGBColor> swatches;
  if (!ReadChosenFile(swatches)) return;
  mGrid.Replace({});
  for (const RGBColor& c : swatches) mGrid.Append(c);
  FitImageToSwatches();
}

void ColorPalette::AppendSwatches() {
  std::vector<RGBColor> swatches;
  if (!ReadChosenFile(swatches)) return;
  for (const RGBColor& c : swatches) mGrid.Append(c);
  FitImageToSwatches();
}

// ---- the root view

void MasterColorHView::FinishCreateSelf() {
  // The popup's pane ID equals its message, so ListenToMessage can find the popup again by that
  // code.
  FindIn<LPopupButton>(*this, kSwatchMenuMessage).AddListener(this);
  for (PaneIDT id : {PaneIDT('Ttl1'), PaneIDT('Ttl3')})
    FindIn<OptionTitleView>(*this, id).AddListener(this);
}

// Counts from 1, like the section methods that use it, and throws for an index outside the list.
LPane& MasterColorHView::SubPane(size_t index) const {
  const std::vector<LPane*>& panes = GetSubPanes();
  if (index < 1 || index > panes.size() || panes[index - 1] == nullptr)
    ThrowLException(kNilPointerError, "colour bar: no subpane {} of {}", index, panes.size());
  return *panes[index - 1];
}

void MasterColorHView::MoveSubPanesAfter(size_t index, SInt32 dv) {
  // By order, not by place: a strip overlapping its content sits above the content's top.
  const std::vector<LPane*>& panes = GetSubPanes();
  // The loop counts from 0 and so begins with the pane after index: for index 2 of 4 panes, it
  // moves panes 3 and 4.
  for (size_t i = index; i < panes.size(); ++i) SubPane(i + 1).MoveBy(0, dv);
}

// The user constant records whether the content is open. Testing it first makes a second call
// harmless; without that, the panes below would move down twice.
void MasterColorHView::ExpandSection(size_t content) {
  LPane& pane = SubPane(content);
  if (pane.GetUserCon() != 0) return;
  MoveSubPanesAfter(content, pane.GetHeight());
  pane.Show();
  pane.SetUserCon(1);
  Refresh();
}

void MasterColorHView::CollapseSection(size_t content) {
  LPane& pane = SubPane(content);
  if (pane.GetUserCon() == 0) return;
  pane.Hide();
  pane.SetUserCon(0);
  // The exact reverse of expanding: content 100 pixels high moved the later panes down by 100 and
  // now brings them up by 100. Its height must therefore not change in between without moving them
  // too.
  MoveSubPanesAfter(content, -pane.GetHeight());
  Refresh();
}

// Counts every sub-pane with a user constant other than 0, so a title strip adds its height only
// if the constant is set for it as well.
SInt32 MasterColorHView::GetSectionsHeight() const {
  SInt32 height = 0;
  for (const LPane* pane : GetSubPanes())
    if (pane->GetUserCon() != 0) height += pane->GetHeight();
  return height;
}

void MasterColorHView::FitWindowToSections() {
  LWindow* window = GetWindow();
  if (window == nullptr) ThrowLException(kNilPointerError, "colour bar: no window");
  // The distance from the window's top to this view is kept: 20 above the view and 300 of sections
  // make a window 320 high. The width stays.
  const SInt32 top = GetFrameRect().top - window->GetFrameRect().top;
  window->ResizeWindowTo(window->GetWidth(), SInt16(top + GetSectionsHeight()));
}

void MasterColorHView::RestoreSectionStates() {
  // Titles and contents alternate, so the contents sit at 2, 4, 6 and so on, each under the title
  // before it. The flags are indexed by the content's position.
  for (size_t i = 2; i <= GetSubPanes().size(); i += 2) {
    auto* title = dynamic_cast<OptionTitleView*>(&SubPane(i - 1));
    if (title == nullptr) continue;  // the popup and the scroller are no section
    // A section without a stored flag starts open.
    const bool open = mFlags == nullptr || i >= mFlags->size() || (*mFlags)[i];
    title->SetOpen(open);
    if (open)
      ExpandSection(i);
    else
      CollapseSection(i);
  }
  FitWindowToSections();
}

void MasterColorHView::ListenToMessage(MessageT message, void* param) {
  if (message == OptionTitleView::kDropMessage) {
    const std::vector<LPane*>& panes = GetSubPanes();
    // The untyped parameter is cast back to the title class before it becomes an LPane pointer; a
    // direct cast could give a wrong address where the base does not lie first in the object.
    const auto found = std::find(panes.begin(), panes.end(),
                                 static_cast<LPane*>(static_cast<OptionTitleView*>(param)));
    if (found == panes.end() || found + 1 == panes.end()) return;
    const auto& title = *static_cast<OptionTitleView*>(param);
    // A title found at offset 2 is pane 3, so its content is pane 4.
    const size_t content = size_t(found - panes.begin()) + 2;  // from 1, under the title
    if (title.IsOpen())
      ExpandSection(content);
    else
      CollapseSection(content);
    if (mFlags != nullptr && content < mFlags->size()) (*mFlags)[content] = title.IsOpen();
    FitWindowToSections();
    return;
  }
  if (message != kSwatchMenuMessage || param == nullptr) return;
  // The popup's items after the title count from 1: value 2 is command 1 and value 5 is command 4.
  // The title itself gives 0 and is refused below.
  const SInt32 item = *static_cast<SInt32*>(param) - kTitleItem;
  if (item < 1 || item > 4) return;
  auto* popup = dynamic_cast<LPopupButton*>(FindPaneByID(kSwatchMenuMessage));
  auto* grid = dynamic_cast<ColorPalette*>(FindPaneByID(ColorPalette::class_ID));
  if (grid != nullptr) {
    switch (item) {
      case 1:
        grid->ResetSwatches();
        break;
      case 2:
        grid->SaveSwatches();
        break;
      case 3:
        grid->LoadSwatches();
        break;
      case 4:
        grid->AppendSwatches();
        break;
    }
  }
  // Back to the title without a broadcast, so the popup can choose the same command again.
  if (popup != nullptr) {
    popup->StopBroadcasting();
    popup->SetValue(kTitleItem);
    popup->StartBroadcasting();
  }
}

// Finds the cell of a point, holding points beyond an edge to the nearest cell. Only full rows
// count: 40 swatches at 18 to a row give two rows, so cells 0 to 35 can be hit, and less than one
// row gives -1. With a cell size of 18 the step is 17, so the point 40 across and 20 down is
// column 2, row 1, cell 20.
SInt32 PalSelectCellAt(SInt32 h, SInt32 v, SInt32 cellSize, SInt32 perRow, size_t count) {
  const SInt32 step = std::max<SInt32>(cellSize - 1, 1);
  perRow = std::max<SInt32>(perRow, 1);
  const SInt32 fullRows = SInt32(count / size_t(perRow));
  if (fullRows < 1) return -1;
  const SInt32 column = std::clamp<SInt32>(h / step, 0, perRow - 1);
  const SInt32 row = std::clamp<SInt32>(v / step, 0, fullRows - 1);
  return perRow * row + column;
}

// Uses the same step as PalSelectCellAt, so the frame drawn and the cell hit agree. At size 18 and
// 18 to a row, cell 20 starts 34 across and covers pixels 34 to 51, and cell 21 starts at 51.
Rect ColorPalSelect::CellFrame(SInt32 index) const {
  const Rect frame = GetFrameRect();
  const SInt32 step = std::max<SInt32>(mCellSize - 1, 1);
  const SInt32 perRow = std::max<SInt32>(mCellsPerRow, 1);
  const SInt32 left = frame.left + step * (index % perRow),
               top = frame.top + step * (index / perRow);
  return Rect{SInt16(top), SInt16(left), SInt16(top + mCellSize), SInt16(left + mCellSize)};
}

// Besides drawing, it works out the cells in a row from the frame's width, replacing the number
// given to SetCellMetrics: a width of 307 at size 18 gives 18. Hit tests made after a draw use
// that figure.
void ColorPalSelect::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  PenNormal();
  EraseRect(&frame);
  // Neighbouring cells share their border lines: one step is a cell less a pixel.
  mCellsPerRow =
      std::max<SInt32>((frame.right - frame.left) / std::max<SInt32>(mCellSize - 1, 1), 1);
  const std::vector<RGBColor>& swatches = mGrid.Swatches();
  for (size_t i = 0; i < swatches.size(); ++i) {
    const Rect cell = CellFrame(SInt32(i));
    RGBForeColor(&swatches[i]);
    PaintRect(&cell);
    RGBForeColor(&kBlack);
    MacFrameRect(&cell);
  }
  // The cell under the held mouse: a two-pixel inverted frame.
  if (mMarked >= 0 && size_t(mMarked) < swatches.size()) {
    const Rect marked = CellFrame(mMarked);
    PenSize(2, 2);
    PenMode(patXor);
    MacFrameRect(&marked);
    // Puts the pen back from the two-pixel exclusive-or pen, which later drawing would otherwise
    // inherit.
    PenNormal();
  }
}

// Follows a button that is already down, marks the cell under the pointer and returns true only if
// the release was inside the frame. In the other case out is not written, so callers keep their
// own colour.
bool ColorPalSelect::TrackSelection(const SMouseDownEvent& event, RGBColor& out) {
  const size_t count = mGrid.Count();
  RGBColor current = mSelectedColor;
  {
    const SInt32 start =
        PalSelectCellAt(event.whereLocal.h, event.whereLocal.v, mCellSize, mCellsPerRow, count);
    if (start >= 0) current = mGrid.ColorAt(size_t(start));
  }
  StFocusPane focus(*this);
  mMarked = -1;
  // Clears an earlier mark from the screen and settles the number of cells in a row before the
  // loop tests any point.
  Draw(nullptr);
  const Rect frame = GetFrameRect();
  MouseSource& mouse = GetMouseSource();
  bool inside = false;
  while (mouse.StillDown()) {
    const Point at = mouse.GetMouse(GetWindow());
    inside = MacPtInRect(at, &frame);
    SetCursorID(inside ? SInt16(kCursorEyedropper) : SInt16(kArrowCursorID));
    SInt32 over = -1;
    if (inside) {
      over = PalSelectCellAt(at.h - frame.left, at.v - frame.top, mCellSize, mCellsPerRow, count);
      // Compared with the mark before that is updated, so the colour is fetched only on entering
      // another cell.
      if (over >= 0 && over != mMarked) current = mGrid.ColorAt(size_t(over));
    }
    // Leaving the frame makes this -1, so the mark disappears while the pointer is outside.
    if (over != mMarked) {
      mMarked = over;
      Draw(nullptr);
    }
    mouse.Pause();
  }
  if (inside) out = current;
  return inside;
}

void ColorPalSelect::ClickSelf(const SMouseDownEvent& event) {
  RGBColor chosen;
  // The local colour has no value unless the call returns true.
  if (TrackSelection(event, chosen)) mSelectedColor = chosen;
}

ColorButton::ColorButton(const SPaneInfo& info, MessageT message)
    : LControl(info, message, 0, 0, 0) {}

// Builds a button in code instead of from a window's record, so FinishCreate has to be called by
// hand. The class ID serves as its pane ID and as its message.
ColorButton* ColorButton::MakeRowButton(LView& superView, SInt16 left, SInt16 top,
                                        const RGBColor& color, LListener& listener) {
  SPaneInfo info;
  info.paneID = class_ID;
  info.width = 12;
  info.height = 12;
  info.left = left;
  info.top = top;
  info.superView = &superView;
  info.visible = true;
  info.enabled = true;
  auto* button = new ColorButton(info, class_ID);
  button->SetColor(color);
  button->FinishCreate();
  button->AddListener(&listener);
  return button;
}

void ColorButton::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  PenNormal();
  RGBForeColor(&mColor);
  PaintRect(&frame);
  RGBForeColor(&kBlack);
  MacFrameRect(&frame);
}

RGBColor ColorButton::FromPopup(const SMouseDownEvent& event) {
  // The smart pointer owns the window, so it goes away when the method returns and also when
  // something below throws.
  std::unique_ptr<LWindow> popup(UReanimator::ReadWindow(134, nullptr));
  auto* select = popup != nullptr ? dynamic_cast<ColorPalSelect*>(popup->FindPaneByID(2)) : nullptr;
  if (select == nullptr)
    ThrowLException(-1, "colour button: pop-up window 134 or its colour table pane 2 missing");
  select->LoadColorTable(mPaletteID);
  select->SetCellMetrics(18, 18);
  const LWindow* owner = GetWindow();
  const auto* placer = owner != nullptr ? owner->FindService<ColorPopupPlacer>() : nullptr;
  // Placed before it is shown, so it does not appear first in another spot.
  if (placer != nullptr && placer->place != nullptr) placer->place(*popup, *this);
  select->SetSelectedColor(mColor);
  popup->Show();
  // Starts as the present colour, so a release outside the table returns that and the result of
  // the call needs no test.
  RGBColor chosen = mColor;
  select->TrackSelection(event, chosen);
  return chosen;
}

// Takes two clicks: it waits for the release of the one that started it, then follows the pointer
// until the next press, which makes the choice. Meanwhile mColor takes each colour met, so the
// button itself is the preview.
RGBColor ColorButton::FromEyedropper() {
  MouseSource& mouse = GetMouseSource();
  while (mouse.StillDown()) mouse.Pause();
  // The release of this click may still be queued: the pick is the next press.
  mouse.DiscardClicks();
  Point last{-32768, -32768};
  while (!mouse.StillDown()) {
    // Re-asserted each turn: the window under the pointer would put its own cursor back.
    SetCursorID(kCursorEyedropper);
    const Point at = mouse.GetMouse(GetWindow());
    if (at.h != last.h || at.v != last.v) {
      last = at;
      RGBColor under = mColor;
      {
        StFocusPane focus(*this);
        // The mouse comes in the window's port coordinates and is turned into local ones to match
        // the focus set for reading the pixel.
        Point local = at;
        PortToLocalPoint(local);
        GetScreenPixel(local.h, local.v, &under);
      }
      if (under.red != mColor.red || under.green != mColor.green || under.blue != mColor.blue) {
        mColor = under;
        StFocusPane focus(*this);
        Draw(nullptr);
      }
    }
    mouse.Pause();
  }
  while (mouse.StillDown()) mouse.Pause();
  // The picking click belongs to the eyedropper, not to the window it was made over.
  mouse.DiscardClicks();
  SetCursorID(kArrowCursorID);
  return mColor;
}

// Alt picks from the screen, and wins if Ctrl is held too; Ctrl opens the system's picker, and a
// plain press the pop-up table. All three ways end in the same redraw and broadcast, so listeners
// get a message even when the colour stayed the same.
void ColorButton::ClickSelf(const SMouseDownEvent& event) {
  const UInt16 modifiers = event.macEvent.modifiers;
  RGBColor result = mColor;
  if (modifiers & optionKey) {
    result = FromEyedropper();
  } else if (modifiers & cmdKey) {  // Ctrl
    static const UInt8 kPrompt[] = "\x0CSelect Color";
    RGBColor picked = mColor;
    if (::GetColor(Point{-1, -1}, kPrompt, &mColor, &picked)) result = picked;
  } else {
    result = FromPopup(event);
  }
  // Stored first, so a listener that reads the button during the broadcast finds the new colour.
  mColor = result;
  Refresh();
  BroadcastValueMessage();
}

void CGradientSwatch::AdjustMouse(Point, const EventRecord&) {
  // With picking switched off the cursor is left alone, as a click does nothing then.
  if (mPickEnabled) SetCursorID(kCursorEyedropper);
}

void ColorPalette::AdjustMouse(Point, const EventRecord&) {
  constexpr int kShiftKey = 0x10, kControlKey = 0x11;  // Windows virtual keys
  // Asks for the keys as they are now, so the cursor can follow Shift and Ctrl, the two keys that
  // change what ClickSelf does.
  SetCursorID(SwatchGridCursor(IsVirtualKeyDown(kShiftKey), IsVirtualKeyDown(kControlKey)));
}

void ColorPalSelect::AdjustMouse(Point, const EventRecord&) { SetCursorID(kCursorEyedropper); }
