// The keyer's tools window: the panel of operation and view buttons with the help button, the
// three fine-tuning rows, colour sampling by drags in the composition and layer windows, and the
// parameter changes of hosts whose fine-tuning controls are their own sliders.
//
// A pick is one drag: the click only decides whether drags follow; every drag event reads the
// colour under the pointer from the copy of the last rendered input and hands it to the engine
// (the first of the drag starts a fresh list); the release applies the operation. The model goes
// back into the settings after each sample and parameter 1 is marked changed, so the host renders
// again. Fine tuning instead makes the samples the selection at once and shows the radii there.
#include <cstdio>
#include <cstring>

#include "plugins/Chromavel/HostKeyingEngine.h"
#include "plugins/Chromavel/KeyerDraw.h"

namespace chromavel {

namespace {

constexpr int kPanelParam = 1;
constexpr float kSliderFromRadius = 65537.0f / 8589934592.0f;  // nearest float to 1/131070
constexpr float kRadiusFromSlider = 131070.0f;

const char* PanelLabel(int operation) {
  static const char* const kLabels[8] = {
      "Select BG Color", "Clean BG Noise", "Clean FG Noise",      "Fine Tuning (Sliders)",
      "Spill Sponge",    "Matte Sponge",   "Make FG Transparent", "Restore Detail"};
  return operation >= 1 && operation <= 8 ? kLabels[operation - 1] : nullptr;
}

const char* InfoLabel(int operation) {
  if (operation == 4) return "Fine Tuning";
  const char* label = PanelLabel(operation);
  return label ? label : "";
}

const char* ViewLabel(int view) {
  static const char* const kLabels[4] = {"Composite", "Matte", "Foreground", "Background"};
  return view >= 1 && view <= 4 ? kLabels[view - 1] : nullptr;
}

bool Inside(int32_t x, int32_t y, int32_t top, int32_t left, int32_t bottom, int32_t right) {
  return x >= left && x < right && y >= top && y < bottom;
}

// What every handler works with: the settings locked for the event, the engine, the globals and
// the device context of the event's window.
struct Event {
  PF_InData* in;
  PF_OutData* out;
  PF_ParamDef** params;
  PF_EventExtra* extra;
  KeyerSettings* settings = nullptr;
  HostKeyingEngine* engine = nullptr;
  KeyerGlobals* globals = nullptr;

  Event(PF_InData* i, PF_OutData* o, PF_ParamDef** p, PF_EventExtra* e)
      : in(i), out(o), params(p), extra(e) {
    if (params && params[kPanelParam] && params[kPanelParam]->u.arb_d.value)
      settings = static_cast<KeyerSettings*>(
          in->utils->host_lock_handle(params[kPanelParam]->u.arb_d.value));
    engine = EngineOf(in->sequence_data);
    globals = in->global_data ? static_cast<KeyerGlobals*>(*in->global_data) : nullptr;
  }
  ~Event() {
    if (settings) in->utils->host_unlock_handle(params[kPanelParam]->u.arb_d.value);
  }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  int32_t Window() const {
    return extra->contextH && *extra->contextH ? (*extra->contextH)->w_type : -1;
  }
  void* Dc() const {
    void* dc = nullptr;
    if (!extra->contextH || !*extra->contextH) return nullptr;
    if (in->utils->get_event_platform_data(in->effect_ref, (*extra->contextH)->cgrafptr,
                                           PF_EventPlatData_CONTEXT, &dc) != PF_Err_NONE)
      return nullptr;
    return dc;
  }
  void Handled() { extra->evt_out_flags |= PF_EO_HANDLED_EVENT; }
  void Changed(int index) {
    if (params && params[index]) params[index]->uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
  }
  void Info(const char* text) {
    if (extra->cbs.info_draw_text) extra->cbs.info_draw_text(extra->cbs.refcon, text, "");
  }
  bool NewSliders() const { return in->version_major >= 12; }
};

uint32_t PanelColour() { return draw::ButtonFaceColour(); }

PF_Rect R(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  return PF_Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

void ValueText(char* buffer, float value, bool spaceAtZero) {
  const bool space = spaceAtZero ? value >= 0.0f : value > 0.0f;
  std::snprintf(buffer, 32, "%s%4.2f", space ? " " : "", double(value));
}

// The slider's triangle under the track and its value above, in the title row.
void DrawSliderMarker(void* dc, const PF_Rect& c, float value) {
  const int32_t offset = TruncToInt(double(c.right - c.left - 33) * double(value));
  const int32_t x0 = c.left + 20 + offset;
  draw::MoveTo(dc, x0, c.top + 17);
  draw::LineTo(dc, x0 + 6, c.top + 23);
  draw::LineTo(dc, x0 - 6, c.top + 23);
  draw::LineTo(dc, x0, c.top + 17);
  char text[32];
  ValueText(text, value, true);
  draw::Text(dc, (c.left + c.right) / 2 - 24, c.top - 4, text);
}

void DrawSliderRow(Event& e, float value, const char* name) {
  const PF_Rect& t = e.extra->effect_win.param_title_frame;
  const PF_Rect& c = e.extra->effect_win.current_frame;
  void* dc = e.Dc();
  switch (e.extra->effect_win.area) {
    case PF_EA_PARAM_TITLE: {
      draw::Fill(dc, R(t.top, t.left + 15, t.bottom, t.right), PanelColour());
      draw::Text(dc, t.left + 15, t.bottom - 4, name);
      char text[32];
      ValueText(text, value, false);
      draw::Text(dc, (t.left + 15 + t.right) / 2 - 24, t.bottom - 4, text);
      break;
    }
    case PF_EA_CONTROL:
      draw::Fill(dc, R(t.top, t.left + 80, t.bottom, t.right), PanelColour());
      draw::Fill(dc, c, PanelColour());
      // The track and marker in the black pen, which not every host has selected.
      draw::MarkerPen(dc, false);
      draw::MoveTo(dc, c.left + 20, c.top + 12);
      draw::LineTo(dc, c.left + 20, c.top + 15);
      draw::LineTo(dc, c.right - 13, c.top + 15);
      draw::LineTo(dc, c.right - 13, c.top + 12);
      draw::Text(dc, c.left + 10, c.top + 10, " 0.00");
      draw::Text(dc, c.right - 30, c.top + 10, " 1.00");
      DrawSliderMarker(dc, c, value);
      break;
    default:
      break;
  }
  e.Handled();
}

void DrawPanel(Event& e) {
  const PF_Rect& f = e.extra->effect_win.current_frame;
  const int32_t T = f.top, L = f.left;
  void* dc = e.Dc();
  draw::Fill(dc, f, PanelColour());
  const KeyerGlobals* g = e.globals;
  const int operation = e.settings ? e.settings->currentOperation : 0;
  const int view = e.settings ? e.settings->viewMode : 0;
  for (int k = 1; k <= 8; ++k) {
    const int row = k <= 4 ? 0 : 1, column = (k - 1) % 4;
    const uint32_t* image = g ? (operation == k ? g->operationButtonSelectedImages[k - 1]
                                                : g->operationButtonImages[k - 1])
                              : nullptr;
    draw::Image(dc, R(T + 20 * row, L + 20 * column, T + 20 * row + 20, L + 20 * column + 20),
                image);
  }
  for (int k = 1; k <= 4; ++k) {
    const uint32_t* image =
        g ? (view == k ? g->viewButtonSelectedImages[k - 1] : g->viewButtonImages[k - 1]) : nullptr;
    draw::Image(dc, R(T + 55, L + 20 * (k - 1), T + 75, L + 20 * k), image);
  }
  if (const char* label = PanelLabel(operation)) draw::Text(dc, L + 85, T + 20, label);
  if (const char* label = ViewLabel(view)) draw::Text(dc, L + 85, T + 60, label);
  draw::Image(dc, R(T, L + 200, T + 20, L + 240), g ? g->helpButtonImage : nullptr);
}

void DrawKeyerControls(Event& e) {
  const int32_t window = e.Window();
  if (window == PF_Window_COMP || window == PF_Window_LAYER) {
    e.Handled();
    return;
  }
  if (window != PF_Window_EFFECT || !e.settings) return;
  switch (e.extra->effect_win.index) {
    case 1:
      e.Handled();
      if (e.engine && e.engine->samplingInProgress) return;
      DrawPanel(e);
      break;
    case 2:
      DrawSliderRow(e, e.settings->spillSlider, "Spill");
      break;
    case 3:
      DrawSliderRow(e, e.settings->transparencySlider, "Transparency");
      break;
    case 4:
      DrawSliderRow(e, e.settings->detailSlider, "Detail");
      break;
    default:
      break;
  }
}

// ---- Slider parameters --------------------------------------------------------------------

float& SliderField(KeyerSettings& s, int index) {
  return index == 2 ? s.spillSlider : index == 3 ? s.transparencySlider : s.detailSlider;
}

void UpdateSliderParams(Event& e, bool fineTuning) {
  if (!e.NewSliders()) {
    for (int i = 2; i <= 4; ++i) e.Changed(i);
    return;
  }
  // Without the parameter suite (this host has none) the values are still written and marked.
  for (int i = 2; i <= 4; ++i) {
    if (!e.params || !e.params[i]) continue;
    PF_ParamDef& def = *e.params[i];
    const PF_Fixed v = TruncToInt(double(SliderField(*e.settings, i)) * 65536.0);
    if (v != def.u.fd.value) {
      def.u.fd.value = v;
      e.Changed(i);
    }
    if (fineTuning)
      def.flags &= ~PF_ParamFlag_COLLAPSE_TWIRLY;
    else
      def.flags |= PF_ParamFlag_COLLAPSE_TWIRLY;
  }
}

void SetSliderParamsFromSettings(Event& e) {
  for (int i = 2; i <= 4; ++i) {
    if (!e.params || !e.params[i]) continue;
    if (e.NewSliders())
      e.params[i]->u.fd.value = TruncToInt(double(SliderField(*e.settings, i)) * 65536.0);
    e.Changed(i);
  }
}

void ReadSlidersBack(Event& e) {
  HostKeyingEngine& engine = *e.engine;
  const KeyingModel& m = engine.mainModel;
  e.settings->spillSlider = float(engine.OuterRadiusAtSelection(m)) * kSliderFromRadius;
  e.settings->transparencySlider = float(engine.MiddleRadiusAtSelection(m)) * kSliderFromRadius;
  e.settings->detailSlider = float(engine.InnerRadiusAtSelection(m)) * kSliderFromRadius;
}

void SetRadiusOfRow(HostKeyingEngine& engine, int index, float radius) {
  if (index == 2)
    engine.SetOuterRadiusAtSelection(radius, engine.mainModel);
  else if (index == 3)
    engine.SetMiddleRadiusAtSelection(radius, engine.mainModel);
  else
    engine.SetInnerRadiusAtSelection(radius, engine.mainModel);
}

// ---- Help ------------------------------------------------------------------------------------

PF_Err OpenKeyerHelp(Event& e) {
  void* window = nullptr;
  if (PF_Err err = e.in->utils->get_platform_data(e.in->effect_ref, PF_PlatData_MAIN_WND, &window))
    return err;
  KeyerGlobals* g = e.globals;
  if (!g) return PF_Err_NONE;
  if (!g->helpFilePath[0]) {
    char path[1024] = {0};
    // A host that cannot name the plug-in's file (this one answers 515) has no help to show;
    // HTML Help is then left alone rather than started at every click.
    if (PF_Err err = e.in->utils->get_platform_data(e.in->effect_ref, 1, path)) return err;
    path[sizeof path - 1] = 0;
    char* slash = std::strrchr(path, '\\');
    char* name = slash ? slash + 1 : path;
    static const char kHelpFile[] = "Chromavel Help.chm";
    if (size_t(name - path) + sizeof kHelpFile > sizeof g->helpFilePath) return PF_Err_NONE;
    std::memcpy(name, kHelpFile, sizeof kHelpFile);
    std::memcpy(g->helpFilePath, path, std::strlen(path) + 1);
    draw::HelpInitialize(window, &g->helpCookie);
  }
  draw::HelpShowContents(window, g->helpFilePath);
  return PF_Err_NONE;
}

// ---- Clicks and drags --------------------------------------------------------------------

void ClickPanel(Event& e) {
  const PF_Rect& f = e.extra->effect_win.current_frame;
  const int32_t T = f.top, L = f.left;
  const int32_t x = e.extra->u.do_click.screen_point.h, y = e.extra->u.do_click.screen_point.v;
  KeyerSettings& s = *e.settings;
  if (Inside(x, y, T, L, T + 40, L + 80)) {
    const int operation = (x - L) / 20 + 1 + (y >= T + 20 ? 4 : 0);
    if (operation != s.currentOperation) {
      s.currentOperation = int16_t(operation);
      s.spillSlider = s.detailSlider = s.transparencySlider = 0.0f;
      s.fineTuningActive = 0;
      e.Changed(kPanelParam);
      UpdateSliderParams(e, operation == 4);
      e.Info("");
    }
  }
  if (Inside(x, y, T + 55, L, T + 75, L + 80)) {
    const int view = (x - L) / 20 + 1;
    if (view != s.viewMode) {
      s.viewMode = int16_t(view);
      e.Changed(kPanelParam);
    }
  }
  if (Inside(x, y, T, L + 200, T + 20, L + 240)) {
    draw::Image(e.Dc(), R(T, L + 200, T + 20, L + 240),
                e.globals ? e.globals->helpButtonPressedImage : nullptr);
    OpenKeyerHelp(e);
  }
}

void ClickSliderRow(Event& e) {
  if (e.settings->currentOperation != 4) {
    e.Info("Not in fine tuning mode.");
    return;
  }
  if (!e.settings->fineTuningActive) {
    e.Info("No colors selected.");
    return;
  }
  e.extra->u.do_click.send_drag = 1;
  e.extra->u.do_click.continue_refcon[0] = 1;
}

// The click point from the window to the layer (frame to source, then to the layer in the
// composition window), in whole pixels.
PF_FixedPoint ToLayer(Event& e) {
  const PF_EventCallbacks& cbs = e.extra->cbs;
  PF_FixedPoint p{PF_Fixed(e.extra->u.do_click.screen_point.h) * 65536,
                  PF_Fixed(e.extra->u.do_click.screen_point.v) * 65536};
  if (cbs.frame_to_source) cbs.frame_to_source(cbs.refcon, e.extra->contextH, &p);
  if (e.Window() == PF_Window_COMP && cbs.comp_to_layer)
    cbs.comp_to_layer(cbs.refcon, e.extra->contextH, e.in->current_time, int32_t(e.in->time_scale),
                      &p);
  return PF_FixedPoint{p.x >> 16, p.y >> 16};
}

// A click takes the drag when it lands on the layer. Only the window-to-layer chain is tried:
// this host's layer-to-window chain, tried first on hosts where it maps the click point the same
// way, would take clicks anywhere over the window's first layer-sized corner and keep the
// composition's own tools from them.
void ClickInLayer(Event& e) {
  const int32_t w = e.in->width, h = e.in->height;
  const PF_FixedPoint b = ToLayer(e);
  if (!(b.x >= 0 && b.x < w && b.y >= 0 && b.y < h)) return;
  e.extra->u.do_click.continue_refcon[0] = 0;
  e.extra->u.do_click.continue_refcon[3] = 0;
  e.extra->u.do_click.send_drag = 1;
  e.Handled();
}

void SampleColourAtPoint(Event& e) {
  PF_DoClickEventInfo& click = e.extra->u.do_click;
  const PF_FixedPoint p = ToLayer(e);
  click.continue_refcon[0] = 0;
  click.send_drag = 1;
  HostKeyingEngine* engine = e.engine;
  if (!engine || !e.settings || !engine->inputCopyWorld.data) {
    e.Info("Empty Offscreen Buf");
    return;
  }
  engine->SetEngineWorlds(nullptr, nullptr, e.in);
  const PF_EffectWorld& copy = engine->inputCopyWorld;
  const double sx =
      engine->downsampleXDen ? double(engine->downsampleXNum) / engine->downsampleXDen : 0.0;
  const double sy =
      engine->downsampleYDen ? double(engine->downsampleYNum) / engine->downsampleYDen : 0.0;
  const int32_t bx = TruncToInt(sx * double(p.x)), by = TruncToInt(sy * double(p.y));
  if (bx < 0 || by < 0 || bx >= copy.width || by >= copy.height) {
    char text[64];
    std::snprintf(text, sizeof text, "Out of Bounds X: %3i, Y: %3i", int(bx), int(by));
    e.Info(text);
    return;
  }
  const auto* pixel =
      reinterpret_cast<const PF_Pixel*>(reinterpret_cast<const uint8_t*>(copy.data) +
                                        intptr_t(by) * copy.rowbytes + intptr_t(bx) * 4);
  const int h = click.screen_point.h, v = click.screen_point.v;
  draw::Invert(e.Dc(), R(v - 1, h - 1, v + 1, h + 1));
  KeyerSettings& s = *e.settings;
  engine->LoadModelFromSettings(s);
  if (s.currentOperation >= 1 && s.currentOperation <= 8)
    engine->operation = s.currentOperation - 1;
  char text[96];
  std::snprintf(text, sizeof text, "%s  r: %3i, g: %3i, b: %3i", InfoLabel(s.currentOperation),
                int(pixel->red), int(pixel->green), int(pixel->blue));
  e.Info(text);
  const Pixel16 sample{uint16_t(pixel->red << 8), uint16_t(pixel->green << 8),
                       uint16_t(pixel->blue << 8), 0};
  engine->SampleCommand(click.continue_refcon[3] ? kAddSample : kStartSamples, sample);
  const bool fineTuning = s.currentOperation == 4;
  if (fineTuning) {
    engine->SampleCommand(kApplyOperation, sample);
    ReadSlidersBack(e);
    SetSliderParamsFromSettings(e);
  }
  if (click.last_time) {
    if (fineTuning)
      s.fineTuningActive = 1;
    else
      engine->SampleCommand(kApplyOperation, sample);
    engine->samplingInProgress = 0;
  } else {
    engine->samplingInProgress = 1;
  }
  click.continue_refcon[3] = 1;
  engine->SaveModelToSettings(s);
  e.Changed(kPanelParam);
}

void DragSliderRow(Event& e) {
  PF_DoClickEventInfo& click = e.extra->u.do_click;
  const int index = e.extra->effect_win.index;
  if (e.engine) e.engine->SetEngineWorlds(nullptr, nullptr, e.in);
  const bool armed = click.continue_refcon[0] != 0;
  click.send_drag = 1;
  click.continue_refcon[0] = 0;
  if (armed) return;
  uint32_t packed = 0;
  if (!e.extra->contextH || !*e.extra->contextH ||
      e.in->utils->get_event_platform_data(e.in->effect_ref, (*e.extra->contextH)->cgrafptr,
                                           PF_EventPlatData_MOUSE, &packed) != PF_Err_NONE)
    return;
  const int16_t h = int16_t(packed >> 16);
  const PF_Rect& c = e.extra->effect_win.current_frame;
  const int32_t width = c.right - c.left - 33;
  float value = width ? float(double(h - c.left - 20) / double(width)) : 0.0f;
  value = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
  float& field = SliderField(*e.settings, index);
  const float old = field;
  field = value;
  if (old != value) {
    void* dc = e.Dc();
    draw::MarkerPen(dc, true);
    DrawSliderMarker(dc, c, old);
    draw::MarkerPen(dc, false);
    DrawSliderMarker(dc, c, value);
  }
  if (e.settings->currentOperation == 4 && e.settings->fineTuningActive && click.last_time &&
      e.engine) {
    e.engine->LoadModelFromSettings(*e.settings);
    SetRadiusOfRow(*e.engine, index, value * kRadiusFromSlider);
    ReadSlidersBack(e);
    e.engine->SaveModelToSettings(*e.settings);
    e.Changed(kPanelParam);
    UpdateSliderParams(e, true);
  }
}

void ClickKeyerControls(Event& e) {
  const int32_t window = e.Window();
  if (window == PF_Window_EFFECT) {
    if (e.engine) e.engine->samplingInProgress = 0;
    if (e.extra->effect_win.area != PF_EA_CONTROL || !e.settings) return;
    e.Handled();
    const int index = e.extra->effect_win.index;
    if (index == kPanelParam)
      ClickPanel(e);
    else if (index >= 2 && index <= 4)
      ClickSliderRow(e);
    return;
  }
  if (window == PF_Window_COMP || window == PF_Window_LAYER) ClickInLayer(e);
}

void DragKeyerControls(Event& e) {
  const int32_t window = e.Window();
  if (window == PF_Window_COMP || window == PF_Window_LAYER) {
    e.Handled();
    SampleColourAtPoint(e);
  } else if (window == PF_Window_EFFECT) {
    const int index = e.extra->effect_win.index;
    if (index < 2 || index > 4 || !e.settings) return;
    e.Handled();
    DragSliderRow(e);
  }
}

}  // namespace

PF_Err KeyerEvent(PF_InData* in, PF_OutData* out, PF_ParamDef* params[], PF_EffectWorld*,
                  PF_EventExtra* extra) {
  if (!extra) return PF_Err_NONE;
  if (extra->e_type == PF_Event_DO_CLICK && extra->u.do_click.send_drag)
    extra->e_type = PF_Event_DRAG;
  Event e(in, out, params, extra);
  switch (extra->e_type) {
    case PF_Event_DO_CLICK:
      ClickKeyerControls(e);
      break;
    case PF_Event_DRAG:
      DragKeyerControls(e);
      break;
    case PF_Event_DRAW:
      DrawKeyerControls(e);
      break;
    default:
      break;
  }
  return PF_Err_NONE;
}

PF_Err KeyerUserChangedParam(PF_InData* in, PF_OutData* out, PF_ParamDef* params[], PF_EffectWorld*,
                             void*) {
  PF_EventExtra none{};
  Event e(in, out, params, &none);
  if (!e.settings || !e.engine || e.settings->currentOperation != 4) return PF_Err_NONE;
  e.engine->SetEngineWorlds(nullptr, nullptr, in);
  bool differs[5] = {};
  bool any = false;
  for (int i = 2; i <= 4; ++i) {
    if (!params[i]) continue;
    differs[i] = params[i]->u.fd.value != TruncToInt(double(SliderField(*e.settings, i)) * 65536.0);
    any = any || differs[i];
  }
  if (!any) return PF_Err_NONE;
  e.engine->LoadModelFromSettings(*e.settings);
  for (int i = 2; i <= 4; ++i)
    if (differs[i])
      SetRadiusOfRow(*e.engine, i, float(params[i]->u.fd.value) * (65535.0f / 32768.0f));
  ReadSlidersBack(e);
  e.engine->SaveModelToSettings(*e.settings);
  e.Changed(kPanelParam);
  UpdateSliderParams(e, true);
  return PF_Err_NONE;
}

void CloseKeyerHelp(PF_InData* in, KeyerGlobals& globals) {
  if (!globals.helpFilePath[0]) return;
  void* window = nullptr;
  if (in->utils->get_platform_data(in->effect_ref, PF_PlatData_MAIN_WND, &window) == PF_Err_NONE)
    draw::HelpUninitialize(window, globals.helpCookie);
}

}  // namespace chromavel
