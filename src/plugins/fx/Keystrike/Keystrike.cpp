// "Key Strike": a block of text typed on over the layer as "Typing Completion" rises, in text
// order, a random order or with the typing point held still, with a cursor, inline inverted,
// blinking and reversing characters, edge erosion, raster lines, a moving fade and scattered dots.
// The text and its font live in a flat 516-byte record edited by the dialog; the glyphs go into a
// 1-bit raster (4 x 4 subpixels at high quality) that becomes one coverage channel.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/GlobalMgr.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/AELib/UIDraw.h"
#include "plugins/fx/Keystrike/KeyText.h"
#include "plugins/fx/Keystrike/TextDialog.h"

#include <cmath>
#include <cstring>

namespace {

using namespace aelib;

enum {
  kFontSize = 1,
  kWidthScale,
  kPosition,
  kColor,
  kRasterEffect,
  kCompletion,
  kTopic,
  kLeadingScale,
  kTrackingScale,
  kKerning,
  kTypingEffect,
  kTransferMode,
  kCursorMode,
  kBlinkRate,
  kCursorBlink,
  kTextBlink,
  kSpaceTimeScale,
  kRateVariation,
  kRasterHeight,
  kRasterRatio,
  kRasterPhase,
  kRasterContrast,
  kGrimewash,
  kDotScatter,
  kFadeMode,
  kFadeSize,
  kFadeCompletion,
  kBlend,
  kParamCount
};

enum { kRandomOrder = 2, kTypewriter = 3 };

class Keystrike : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        FixedSlider(kFontSize, "Font Size").Range(0, 250).Valid(0, 1000).Default(36),
        FixedSlider(kWidthScale, "Width Scale")
            .Range(0, 5)
            .Valid(0, 25)
            .Default(1)
            .Precision(1)
            .Collapsed(),
        Point(kPosition, "Position").At(25, 25),
        Color(kColor, "Color", PF_Pixel{255, 255, 255, 255}),
        Popup(kRasterEffect, "Raster Effect", 3, "Off|Easy Lines|More Control"),
        Percent(kCompletion, "Typing Completion").Default(1),
        Topic(kTopic, ""),
        FixedSlider(kLeadingScale, "Leading Scale")
            .Range(-10, 10)
            .Valid(-100, 100)
            .Default(1)
            .Precision(2)
            .Collapsed(),
        FixedSlider(kTrackingScale, "Tracking Scale")
            .Range(-10, 10)
            .Valid(-100, 100)
            .Default(1)
            .Precision(2)
            .Collapsed(),
        Checkbox(kKerning, "Kerning", "Kerning On").On(),
        Popup(kTypingEffect, "Typing Effect", 3, "Normal|Random Order|Typewriter Mode"),
        Popup(kTransferMode, "Transfer Mode", 6, "Replace|Over|Under|On|Mask|Stencil")
            .Default(2)
            .Collapsed(),
        Popup(kCursorMode, "Cursor Mode", 6,
              "No Cursor|Box|Leading Box|Underline|Leading Underline|Vertical Line")
            .Collapsed(),
        FixedSlider(kBlinkRate, "Blink Rate")
            .Range(0, 10)
            .Valid(0, 30)
            .Default(2)
            .Precision(2)
            .Collapsed(),
        Checkbox(kCursorBlink, "Cursor Blink", "Enable Cursor Blink"),
        Checkbox(kTextBlink, "Text Blink", "Enable Text Blink"),
        FixedSlider(kSpaceTimeScale, "Space Time Scale")
            .Range(0, 10)
            .Valid(0, 1000)
            .Default(1)
            .Precision(2)
            .Collapsed(),
        Percent(kRateVariation, "Typing Rate Variation").Collapsed(),
        FixedSlider(kRasterHeight, "Raster Height")
            .Range(0, 100)
            .Valid(0, 500)
            .Default(2)
            .Precision(2)
            .Collapsed(),
        Percent(kRasterRatio, "Raster Ratio").Default(0.5).Collapsed(),
        Angle(kRasterPhase, "Raster Phase").Collapsed(),
        Percent(kRasterContrast, "Raster Contrast").Default(1).Collapsed(),
        Percent(kGrimewash, "Grimewash Amount").Collapsed(),
        FixedSlider(kDotScatter, "Dot Scatter")
            .Range(0, 100)
            .Valid(0, 1000)
            .Precision(1)
            .Collapsed(),
        Popup(kFadeMode, "Fade Mode", 5, "Fade Uniformly|Fade Down|Fade Up|Fade Right|Fade Left")
            .Collapsed(),
        Slider(kFadeSize, "Fade Size").Range(0, 1000).Default(32).Collapsed(),
        Percent(kFadeCompletion, "Fade Completion").Collapsed(),
        BlendWithOriginal(kBlend),
    });
  }

  void SequenceSetup() override {
    PF_InData* in = InData();
    PF_OutData* out = OutData();
    PF_Handle h = in->sequence_data;
    if (h && Utils()->host_get_handle_size(h) == PF_HandleSize(fx::kTextRecordSize)) {
      out->sequence_data = h;
      out->flat_sdata_size = int32_t(fx::kTextRecordSize);
      return;
    }
    if (h) Utils()->host_dispose_handle(h);
    in->sequence_data = out->sequence_data = nullptr;
    h = Utils()->host_new_handle(PF_HandleSize(fx::kTextRecordSize));
    if (!h) Throw(kErrOutOfMemory);
    fx::WriteTextSettings(fx::TextSettings{}, static_cast<uint8_t*>(*h));
    in->sequence_data = out->sequence_data = h;
    out->flat_sdata_size = int32_t(fx::kTextRecordSize);
    out->out_flags = PF_OutFlag_SEND_DO_DIALOG;
  }

  void DoDialog() override {
    PF_Handle h = InData()->sequence_data;
    if (!h || Utils()->host_get_handle_size(h) != PF_HandleSize(fx::kTextRecordSize)) return;
    void* owner = nullptr;
    Utils()->get_platform_data(InData()->effect_ref, 0, &owner);
    HandleLock lock(h);
    fx::RunKeystrikeDialog(owner, static_cast<uint8_t*>(*h));
  }

  void OnDraw() override {
    auto* extra = static_cast<PF_EventExtra*>(Module().extra);
    if ((*extra->contextH)->w_type != PF_Window_EFFECT) return;
    if (extra->effect_win.area != PF_EA_PARAM_TITLE || extra->effect_win.index != kTopic) return;
    DrawTopicHeader(*mParams[kTopic]);
    extra->evt_out_flags |= PF_EO_HANDLED_EVENT;
  }

  void Render() override {
    PF_InData* in = InData();
    PF_EffectWorld* input = mInputBuffer.World();
    PF_Pixel colour = mParams[kColor]->u.cd.value;
    colour.alpha = 255;
    const int32_t mode = mParams[kTransferMode]->u.pd.value;
    if (mode != 1) mOutputBuffer.CopyFrom(input);

    const double dsx = Ratio(in->downsample_x.num, in->downsample_x.den);
    const double dsy = Ratio(in->downsample_y.num, in->downsample_y.den);
    const double par = Ratio(in->pixel_aspect_ratio.num, in->pixel_aspect_ratio.den);
    const double k = Fixed(kFontSize) / 65536.0 / 12.0;
    const double wf = k * dsx * (Fixed(kWidthScale) / 65536.0) / (par * par), hf = k * dsy;
    const PF_Fixed scatter = PF_Fixed(Fixed(kDotScatter) * dsx);
    const PF_Fixed rasterHeight = PF_Fixed(Fixed(kRasterHeight) * dsy);

    ChannelBuffer coverage(mWidth, mHeight);
    coverage.Clear();

    bool blinkOn = true;
    const double rate = Fixed(kBlinkRate) / 65536.0;
    if (rate > 0 && in->time_scale != 0) {
      const double phase = 2.0 * (double(in->current_time) / double(in->time_scale)) * rate;
      blinkOn = int64_t(phase) % 2 == 0;
    }
    const int32_t cursor = mParams[kCursorMode]->u.pd.value;
    const PF_Fixed completion = Fixed(kCompletion);

    fx::TextSettings settings;
    settings.face.clear();
    ReadRecord(settings);
    const int32_t s = in->quality == PF_Quality_HI ? 2 : 0;
    const int32_t S = 1 << s;
    auto glyphs = fx::MakeGlyphSource(mWidth * S, mHeight * S);
    fx::KeyTextStyle style;
    style.shift = s;
    style.widthFactor = wf * S, style.heightFactor = hf * S;
    style.leading = Fixed(kLeadingScale) / 65536.0;
    style.tracking = Fixed(kTrackingScale) / 65536.0;
    style.alignment = settings.alignment;
    style.cursor = cursor;
    style.kerning = mParams[kKerning]->u.bd.value != 0;
    style.blinkVisible = blinkOn || !mParams[kTextBlink]->u.bd.value;
    fx::KeyText text(*glyphs, settings, style);

    if ((completion > 0 || cursor != fx::kNoCursor) && !settings.text.empty()) {
      text.SetText(fx::ParseMarkup(settings.text.c_str()));
      text.Layout();
      const int32_t typing = mParams[kTypingEffect]->u.pd.value;
      if (typing == kRandomOrder) text.Shuffle();
      const int32_t typed =
          text.TypedCount(completion, Fixed(kRateVariation), Fixed(kSpaceTimeScale) / 65536.0);
      PF_Fixed px = mParams[kPosition]->u.td.x_value, py = mParams[kPosition]->u.td.y_value;
      if (typed > 0 && typing == kTypewriter) {
        const fx::CharRecord& r = text.Record(typed - 1);
        px -= (r.x >> s) + (r.width >> s);
        py -= r.y >> s;
      }
      text.SetOrigin(px, py);
      if (typed > 0) text.DrawTyped(typed);
      if (cursor != fx::kNoCursor && (blinkOn || !mParams[kCursorBlink]->u.bd.value))
        text.DrawCursor(typed);
      if (Fixed(kGrimewash) > 0 && typed > 0) text.Erode(Fixed(kGrimewash));
      glyphs->Flush();
      fx::AccumulateCoverage(glyphs->Raster(), s, mWidth * S, coverage);
      const int32_t raster = mParams[kRasterEffect]->u.pd.value;
      if (Fixed(kRasterContrast) > 0 && raster != 1)
        fx::CutRasterLines(glyphs->Raster(), s, mWidth * S, rasterHeight, Fixed(kRasterRatio),
                           mParams[kRasterPhase]->u.ad.value, Fixed(kRasterContrast), raster == 2,
                           coverage);
      fx::FadeCoverage(coverage, mParams[kFadeMode]->u.pd.value, Fixed(kFadeCompletion),
                       mParams[kFadeSize]->u.sd.value);
      if (scatter > 0 && (typed > 0 || cursor != fx::kNoCursor)) fx::ScatterDots(coverage, scatter);
    }
    mOutputBuffer.CompositeChannel(coverage, colour, 0, 0, mode);
  }

 private:
  PF_Fixed Fixed(int32_t index) const { return mParams[index]->u.fd.value; }
  static double Ratio(int32_t num, uint32_t den) { return den ? double(num) / double(den) : 1.0; }

  // The sequence record; a record that fails its checks draws no text.
  void ReadRecord(fx::TextSettings& settings) const {
    PF_Handle h = InData()->sequence_data;
    if (!h) return;
    const size_t size = size_t(Utils()->host_get_handle_size(h));
    if (size != fx::kTextRecordSize) return;
    uint8_t bytes[fx::kTextRecordSize];
    {
      HandleLock lock(h);
      std::memcpy(bytes, *h, size);
    }
    std::string error;
    fx::TextSettings read;
    if (fx::ReadTextSettings(bytes, size, read, error)) settings = read;
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommand<Keystrike>, cmd, in_data, out_data, params, output, extra);
}
