/*
 * Scales a histogram of the input into 256 bars, carries it through the sequence data as bytes,
 * and draws and tracks the control that shows it. GatherHistogram and StoreBars form the writing
 * side; LevelsEvent loads the bars into a fresh control, and HandleLevelsEvent then draws it or
 * follows a drag. Marker positions are derived from the parameters: the refresh functions copy
 * them into a strip before painting, and a drag writes the parameter first and repaints from it. A
 * strip needs its bitmap created before it is painted and released afterwards.
 */
#include "plugins/single/levels/LevelsControl.h"

#include "platform/toolbox/QuickDraw.h"
#include "plugins/frame/EffectFrame.h"
#include "plugins/frame/ToolboxGlue.h"

#include <cstring>

namespace levels {

using frame::OffscreenBitmap;

SequenceBytes::SequenceBytes(PF_InData* in_data)
    : mInData(in_data), mHandle(in_data->sequence_data) {
  if (!mHandle) return;
  if (in_data->utils->host_get_handle_size(mHandle) < PF_HandleSize(kSequenceBytes)) {
    // Clearing the handle keeps the destructor from unlocking what was not locked; mBytes stays
    // null, which is what callers test.
    mHandle = nullptr;
    return;
  }
  mBytes = static_cast<uint8_t*>(in_data->utils->host_lock_handle(mHandle));
}

SequenceBytes::~SequenceBytes() {
  if (mHandle) mInData->utils->host_unlock_handle(mHandle);
}

LevelsControl::LevelsControl(frame::BitmapCopySink* sink)
    : mSink(sink), mInputStrip(sink), mOutputStrip(sink) {
  std::memset(mBars, 0, sizeof mBars);
}

bool LevelsControl::LoadBars(const uint8_t* bytes, size_t size) {
  if (!bytes || size < size_t(kSequenceBytes)) return false;
  for (int i = 0; i < 256; ++i) {
    const uint8_t* p = bytes + 4 * i;
    // Assembled byte by byte, so the result depends on neither the machine's byte order nor
    // alignment: bytes 0x2C, 0x01, 0, 0 give 300, which is then held to 64. A set top bit gives a
    // negative value, held to 0.
    const int32_t v =
        int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    // DrawHistogram starts a bar at row 65 - h, so a height above 64 would leave the bitmap's top
    // margin or the bitmap itself.
    mBars[i] = v < 0 ? 0 : v > kMaxBar ? kMaxBar : v;
  }
  return true;
}

void LevelsControl::StoreBars(uint8_t bytes[kSequenceBytes]) const {
  for (int i = 0; i < 256; ++i) {
    const uint32_t v = uint32_t(mBars[i]);
    bytes[4 * i] = uint8_t(v);
    bytes[4 * i + 1] = uint8_t(v >> 8);
    bytes[4 * i + 2] = uint8_t(v >> 16);
    bytes[4 * i + 3] = uint8_t(v >> 24);
  }
}

void GatherHistogram(PF_InData* in_data, PF_ParamList params, LevelsControl& control) {
  const PF_EffectWorld& input = *frame::InputWorld(params);
  unsigned mask;  // bytes counted, bit i = byte i (alpha, red, green, blue)
  switch (frame::PopupValue(params, kParamChannels)) {
    case 2:
      mask = 0xF;
      break;
    case 3:
      mask = 0x2;
      break;
    case 4:
      mask = 0x4;
      break;
    case 5:
      mask = 0x8;
      break;
    case 6:
      mask = 0x1;
      break;
    default:
      // Red, green and blue without alpha, for the RGB choice and for values not listed.
      mask = 0xE;
      break;
  }
  int32_t counts[256] = {};
  if (input.data) {
    // The extent is cut to the world's own size so that no byte outside the pixel buffer is read.
    // An empty intersection leaves all counts at 0.
    const int32_t top = input.extent_hint.top < 0 ? 0 : input.extent_hint.top;
    const int32_t left = input.extent_hint.left < 0 ? 0 : input.extent_hint.left;
    const int32_t bottom =
        input.extent_hint.bottom > input.height ? input.height : input.extent_hint.bottom;
    const int32_t right =
        input.extent_hint.right > input.width ? input.width : input.extent_hint.right;
    for (int32_t y = top; y < bottom; ++y) {
      // The address is taken anew for each row, because rows may be padded beyond their visible
      // pixels.
      const uint8_t* p = reinterpret_cast<const uint8_t*>(frame::PixelAt(input, left, y));
      for (int32_t x = left; x < right; ++x, p += 4)
        for (int c = 0; c < 4; ++c)
          if (mask & (1u << c)) ++counts[p[c]];
    }
  }
  int32_t most = 0;
  for (int32_t c : counts) most = c > most ? c : most;
  // Scales the largest count to about 65536; an empty input has no largest count and gets 0
  // instead of a division by zero.
  const double s = most ? 65536.0 / most : 0.0;
  int32_t h[256];
  int32_t n = 0;
  double sum = 0;
  for (int i = 0; i < 256; ++i) {
    h[i] = int32_t(counts[i] * s);
    // Values whose scaled count truncates to 0 are left out of the mean, so gaps in the histogram
    // do not pull it down.
    if (h[i] > 0) {
      ++n;
      sum += h[i];
    }
  }
  // The tallest bar is 64 pixels; a mean below 16 pixels stretches every bar to that mean.
  double f = 1.0 / 1024.0;
  if (n > 0) {
    const double mean = sum / (double(n) * 65536.0);
    // A mean of 0.125 doubles the scale: an average bar goes from 8 to 16 pixels, and the tallest
    // would reach 128, which is why each bar is capped below.
    if (mean > 0 && mean < 0.25) f = (0.25 / mean) / 1024.0;
  }
  for (int i = 0; i < 256; ++i) {
    const int32_t bar = int32_t(h[i] * f);
    control.mBars[i] = bar > kMaxBar ? kMaxBar : bar;
  }
}

// Draws an upward triangle six rows high: the base is row 5, columns a + 1 to a + 11, and each row
// above is one pixel narrower on both sides until the tip at column a + 6. TrackMarker's hit
// rectangle relies on this width.
void DrawLevelMarker(OffscreenBitmap& strip, int32_t a, uint32_t rgb) {
  strip.HLine(a + 1, a + 11, 5, kBlack);
  for (int32_t k = 1; k <= 4; ++k) {
    strip.SetPixel(a + 1 + k, 5 - k, kBlack);
    strip.HLine(a + 2 + k, a + 10 - k, 5 - k, rgb);
    strip.SetPixel(a + 11 - k, 5 - k, kBlack);
  }
  strip.SetPixel(a + 6, 0, kBlack);
}

// Finds the input that the table maps halfway between the output points, by solving pow(t, 1 / g)
// = 0.5 for t, which is 0.5 to the power g. Black 0, white 200 and gamma 2.0 give t = 0.25 and
// position 50.
int32_t GammaMarkerPosition(PF_InData* in_data, int32_t inputBlack, int32_t inputWhite,
                            PF_Fixed gamma) {
  double g = gamma / 65536.0;
  g = g < 0.01 ? 0.01 : g > 5.0 ? 5.0 : g;
  const PF_ANSICallbacks& ansi = in_data->utils->ansi;
  const double half = ansi.exp(ansi.log(0.5) * g);
  const int32_t p = int32_t(inputBlack + half * (inputWhite - inputBlack) + 0.5);
  return p < 1 ? 1 : p > 254 ? 254 : p;
}

// The inverse of GammaMarkerPosition: p 50 between 0 and 200 gives t = 0.25, r = 0.5 and gamma
// 2.0. Positions 1 and 254 are where that function stops, so they stand for the ends of the gamma
// range.
double GammaFromMarker(PF_InData* in_data, int32_t p, int32_t b, int32_t w) {
  if (p <= 1) return 5.0;
  if (p >= 254) return 0.01;
  if (w == b) return 1.0;
  const double t = double(p - b) / double(w - b);
  // These two tests keep log(t) defined and nonzero, for a marker dragged onto or past either
  // input point.
  if (t <= 0) return 5.0;
  if (t >= 1) return 0.01;
  const PF_ANSICallbacks& ansi = in_data->utils->ansi;
  const double r = ansi.log(0.5) / ansi.log(t);
  // r is 1 / gamma, so 0.2 or less means a gamma of 5 or more.
  if (r <= 0.2) return 5.0;
  const double gamma = 1.0 / r;
  return gamma < 0.01 ? 0.01 : gamma;
}

namespace {

struct Frame {
  int32_t left, top, right, bottom;
};

Frame FrameOf(const PF_EventExtra& e) {
  const PF_Rect& r = e.effect_win.current_frame;
  return Frame{r.left, r.top, r.right, r.bottom};
}

// Dereferences contextH, which HandleLevelsEvent has checked by then. The result stays null if the
// host supplies no context.
void* DrawingContext(PF_InData* in_data, const PF_EventExtra& e) {
  void* dc = nullptr;
  in_data->utils->get_event_platform_data(in_data->effect_ref, (*e.contextH)->cgrafptr,
                                          PF_EventPlatData_CONTEXT, &dc);
  return dc;
}

void RefreshInput(PF_InData* in_data, PF_ParamList params, MarkerStrip& strip) {
  const int32_t b = frame::SliderValue(params, kParamInputBlack),
                w = frame::SliderValue(params, kParamInputWhite);
  strip.position[0] = b;
  strip.position[1] = w;
  // Depends on both input points, so dragging either of them moves the gamma marker too while
  // gamma itself stays the same.
  strip.position[2] = GammaMarkerPosition(in_data, b, w, frame::FixedValue(params, kParamGamma));
}

void RefreshOutput(PF_ParamList params, MarkerStrip& strip) {
  strip.position[0] = frame::SliderValue(params, kParamOutputBlack);
  strip.position[1] = frame::SliderValue(params, kParamOutputWhite);
}

// Background and markers, later ones on top.
void PaintInputMarkers(MarkerStrip& strip) {
  strip.FillRect(0, 0, strip.Width(), strip.Height(), kBackground);
  DrawLevelMarker(strip, strip.position[2], kGrey);
  DrawLevelMarker(strip, strip.position[1], kWhite);
  DrawLevelMarker(strip, strip.position[0], kBlack);
}

void PaintOutputMarkers(MarkerStrip& strip) {
  strip.FillRect(0, 0, strip.Width(), strip.Height(), kBackground);
  DrawLevelMarker(strip, strip.position[1], kWhite);
  DrawLevelMarker(strip, strip.position[0], kBlack);
}

void CopyStrip(MarkerStrip& strip, bool input, const Frame& f, void* dc) {
  // The control stacks the histogram in rows 0 to 65, the input strip from 66, the gradient from
  // 76 and the output strip from 88, which fills the 96 rows of kControlHeight. TrackMarker
  // repeats 66 and 88 for its hit test, so they must change together.
  strip.CopyToDevice(f.left, f.top + (input ? 66 : 88), dc);
}

PF_Err DrawHistogram(PF_InData* in_data, const LevelsControl& control, const Frame& f, void* dc) {
  OffscreenBitmap bitmap(control.mSink);
  if (!bitmap.Create(258, 66)) return PF_Err_OUT_OF_MEMORY;
  bitmap.BeginDraw();
  bitmap.FillRect(0, 0, 258, 66, kBackground);
  bitmap.HLine(0, 257, 65, kWhite);
  for (int32_t k = 0; k < 256; ++k) {
    const int32_t h = control.mBars[k];
    // Bar k stands in column k + 1, inside the one-pixel margin, and ends just above the white
    // baseline in row 65. Height 64 starts at row 1.
    if (h > 0) bitmap.VLine(k + 1, 65 - h, 64, kBlack);
  }
  bitmap.EndDraw();
  bitmap.CopyToDevice(f.left + 6, f.top, dc);
  return PF_Err_NONE;
}

void DrawGradientStrip(frame::BitmapCopySink* sink, int32_t channels, const Frame& f, void* dc) {
  OffscreenBitmap bitmap(sink);
  if (!bitmap.Create(258, 10)) return;
  bitmap.BeginDraw();
  bitmap.HLine(0, 257, 0, kBlack);
  bitmap.HLine(0, 257, 9, kBlack);
  bitmap.VLine(0, 0, 9, kBlack);
  bitmap.VLine(257, 0, 9, kBlack);
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t rgb;
    switch (channels) {
      case 3:
        rgb = i << 16;
        break;
      case 4:
        rgb = i << 8;
        break;
      case 5:
        rgb = i;
        break;
      // RGB, RGBA and alpha share the grey ramp.
      default:
        rgb = i << 16 | i << 8 | i;
        break;
    }
    bitmap.VLine(int32_t(i) + 1, 1, 8, rgb);
  }
  bitmap.EndDraw();
  bitmap.CopyToDevice(f.left + 6, f.top + 76, dc);
}

// The strip's markers from the parameters, painted and shown.
void PaintStrip(PF_InData* in_data, PF_ParamList params, MarkerStrip& strip, bool input,
                const Frame& f, void* dc) {
  strip.BeginDraw();
  if (input) {
    RefreshInput(in_data, params, strip);
    PaintInputMarkers(strip);
  } else {
    RefreshOutput(params, strip);
    PaintOutputMarkers(strip);
  }
  strip.EndDraw();
  CopyStrip(strip, input, f, dc);
}

void ShowStrip(PF_InData* in_data, PF_ParamList params, MarkerStrip& strip, bool input,
               const Frame& f, void* dc) {
  // A strip whose bitmap cannot be made is left undrawn without an error.
  if (!strip.Create(f.right - f.left, 8)) return;
  PaintStrip(in_data, params, strip, input, f, dc);
  strip.Release();
}

PF_Err DrawLevelsControl(PF_InData* in_data, PF_ParamList params, LevelsControl& control,
                         const Frame& f, void* dc) {
  const PF_Err err = DrawHistogram(in_data, control, f, dc);
  // The strips are drawn even if the histogram failed, and the error returned is the histogram's.
  if (control.mShowStrips) {
    ShowStrip(in_data, params, control.mInputStrip, true, f, dc);
    DrawGradientStrip(control.mSink, frame::PopupValue(params, kParamChannels), f, dc);
    ShowStrip(in_data, params, control.mOutputStrip, false, f, dc);
  }
  return err;
}

// Follows the mouse while the button is held, moving marker `which` of the strip. Returns
// whether the click hit a marker of this strip.
bool TrackMarker(PF_InData* in_data, PF_ParamList params, MarkerStrip& strip, bool input,
                 const Frame& f, const PF_EventExtra& e, void* dc) {
  // The control is new for each event and its positions start at 0, so they must be read from the
  // parameters before the hit test.
  if (input)
    RefreshInput(in_data, params, strip);
  else
    RefreshOutput(params, strip);
  const int markers = input ? 3 : 2;
  const int32_t top = f.top + (input ? 66 : 88);
  const ::Point click{e.u.do_click.screen_point.v, e.u.do_click.screen_point.h};
  int which = -1;
  // Tests black, then white, then gamma, the reverse of the painting order, so where markers
  // overlap the one on top is picked.
  for (int m = 0; m < markers && which < 0; ++m) {
    const int32_t v = strip.position[m];
    // Right and bottom edges are exclusive in a QuickDraw rectangle, so this covers columns v + 1
    // to v + 11, the width of the marker's base.
    const ::Rect r{SInt16(top), SInt16(f.left + v + 1), SInt16(top + 8), SInt16(f.left + v + 12)};
    if (MacPtInRect(click, &r)) which = m;
  }
  if (which < 0) return false;
  // Holds both the frame's offset and the spot where the marker was caught, so it does not jump at
  // the start of a drag. With the marker at 100 and a click at 117, grab is 17, and moving the
  // mouse to 130 gives 113.
  const int32_t grab = click.h - strip.position[which];
  if (!strip.Create(f.right - f.left, 8)) return false;

  static constexpr int kInputParams[3] = {kParamInputBlack, kParamInputWhite, kParamGamma};
  static constexpr int kOutputParams[2] = {kParamOutputBlack, kParamOutputWhite};
  const int param = input ? kInputParams[which] : kOutputParams[which];
  bool handled = false;
  int32_t lastX = 0;
  while (frame::GlueStillDown()) {
    const ::Point mouse = frame::GlueGetMouse(dc);
    // The first pass goes through in any case, since lastX holds no real position yet; later ones
    // wait for sideways movement.
    if (handled && mouse.h == lastX) continue;
    handled = true;
    lastX = mouse.h;
    int32_t now = mouse.h - grab;
    now = now < 0 ? 0 : now > 255 ? 255 : now;
    if (now == strip.position[which]) continue;
    if (param == kParamGamma) {
      const double gamma = GammaFromMarker(in_data, now, strip.position[0], strip.position[1]);
      // Converts to 16.16 fixed point by truncation: 0.01 becomes 655, the lowest value the slider
      // accepts.
      params[param]->u.fd.value = PF_Fixed(gamma * 65536.0);
    } else {
      params[param]->u.sd.value = now;
    }
    // Tells the host that the effect changed this value, so that it takes it over.
    params[param]->uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
    // Repainting also refreshes strip.position from the parameters, which the comparison with now
    // in the next pass depends on.
    PaintStrip(in_data, params, strip, input, f, dc);
  }
  strip.Release();
  return true;
}

}  // namespace

PF_Err HandleLevelsEvent(PF_InData* in_data, PF_OutData*, PF_ParamList params,
                         LevelsControl& control, PF_EventExtra* event) {
  if (!event || !event->contextH || !*event->contextH || !params) return PF_Err_NONE;
  if ((*event->contextH)->w_type != PF_Window_EFFECT || event->effect_win.area != PF_EA_CONTROL)
    return PF_Err_NONE;
  const Frame f = FrameOf(*event);
  void* dc = DrawingContext(in_data, *event);
  PF_Err err = PF_Err_NONE;
  switch (event->e_type) {
    case PF_Event_DRAW:
      err = DrawLevelsControl(in_data, params, control, f, dc);
      break;
    case PF_Event_DO_CLICK:
      // The output strip is tried when the click did not start a drag in the input strip.
      if (control.mShowStrips &&
          !TrackMarker(in_data, params, control.mInputStrip, true, f, *event, dc))
        TrackMarker(in_data, params, control.mOutputStrip, false, f, *event, dc);
      break;
    default:
      return PF_Err_NONE;
  }
  // Reached for draws and for clicks in the control, including clicks that hit no marker; other
  // events return earlier without the flag.
  event->evt_out_flags |= PF_EO_HANDLED_EVENT;
  return err;
}

PF_Err LevelsEvent(PF_InData* in_data, PF_OutData* out_data, PF_ParamList params,
                   PF_EventExtra* event, frame::BitmapCopySink* sink) {
  LevelsControl control(sink);
  {
    // The inner scope unlocks the sequence data before the event is handled, so the handle is not
    // held locked through a whole drag.
    SequenceBytes seq(in_data);
    if (seq.mBytes) control.LoadBars(seq.mBytes, kSequenceBytes);
  }
  return HandleLevelsEvent(in_data, out_data, params, control, event);
}

}  // namespace levels
