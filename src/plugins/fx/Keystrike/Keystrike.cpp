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

  void ParamsSetup() override {
    ParamDefBuilder b(kParamCount);
    const PF_ParamFlags collapsed = PF_ParamFlag_COLLAPSE_TWIRLY;
    b.AddFixedSlider(kFontSize, "Font Size", 0, 0, 250, 1000, 36, 0, 0);
    b.Commit();
    b.AddFixedSlider(kWidthScale, "Width Scale", 0, 0, 5, 25, 1, 1, 0);
    b.Commit(collapsed);
    b.AddPoint(kPosition, "Position", 25, 25, false);
    b.Commit();
    b.AddColor(kColor, "Color", PF_Pixel{255, 255, 255, 255});
    b.Commit();
    b.AddPopup(kRasterEffect, "Raster Effect", 3, 1, "Off|Easy Lines|More Control");
    b.Commit();
    b.AddPercentSlider(kCompletion, "Typing Completion", 1, 0);
    b.Commit();
    b.AddTopic(kTopic, "");
    b.Commit();
    b.AddFixedSlider(kLeadingScale, "Leading Scale", -10, -100, 10, 100, 1, 2, 0);
    b.Commit(collapsed);
    b.AddFixedSlider(kTrackingScale, "Tracking Scale", -10, -100, 10, 100, 1, 2, 0);
    b.Commit(collapsed);
    b.AddCheckbox(kKerning, "Kerning", "Kerning On", true);
    b.Commit();
    b.AddPopup(kTypingEffect, "Typing Effect", 3, 1, "Normal|Random Order|Typewriter Mode");
    b.Commit();
    b.AddPopup(kTransferMode, "Transfer Mode", 6, 2, "Replace|Over|Under|On|Mask|Stencil");
    b.Commit(collapsed);
    b.AddPopup(kCursorMode, "Cursor Mode", 6, 1,
               "No Cursor|Box|Leading Box|Underline|Leading Underline|Vertical Line");
    b.Commit(collapsed);
    b.AddFixedSlider(kBlinkRate, "Blink Rate", 0, 0, 10, 30, 2, 2, 0);
    b.Commit(collapsed);
    b.AddCheckbox(kCursorBlink, "Cursor Blink", "Enable Cursor Blink", false);
    b.Commit();
    b.AddCheckbox(kTextBlink, "Text Blink", "Enable Text Blink", false);
    b.Commit();
    b.AddFixedSlider(kSpaceTimeScale, "Space Time Scale", 0, 0, 10, 1000, 1, 2, 0);
    b.Commit(collapsed);
    b.AddPercentSlider(kRateVariation, "Typing Rate Variation", 0, 0);
    b.Commit(collapsed);
    b.AddFixedSlider(kRasterHeight, "Raster Height", 0, 0, 100, 500, 2, 2, 0);
    b.Commit(collapsed);
    b.AddPercentSlider(kRasterRatio, "Raster Ratio", 0.5, 0);
    b.Commit(collapsed);
    b.AddAngle(kRasterPhase, "Raster Phase", 0);
    b.Commit(collapsed);
    b.AddPercentSlider(kRasterContrast, "Raster Contrast", 1, 0);
    b.Commit(collapsed);
    b.AddPercentSlider(kGrimewash, "Grimewash Amount", 0, 0);
    b.Commit(collapsed);
    b.AddFixedSlider(kDotScatter, "Dot Scatter", 0, 0, 100, 1000, 0, 1, 0);
    b.Commit(collapsed);
    b.AddPopup(kFadeMode, "Fade Mode", 5, 1,
               "Fade Uniformly|Fade Down|Fade Up|Fade Right|Fade Left");
    b.Commit(collapsed);
    b.AddSlider(kFadeSize, "Fade Size", 0, 0, 1000, 1000, 32);
    b.Commit(collapsed);
    b.AddPercentSlider(kFadeCompletion, "Fade Completion", 0, 0);
    b.Commit(collapsed);
    b.AddPercentSlider(kBlend, "Blend With Original", 0, 0);
    b.Commit(collapsed);
    b.Finish();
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
    const PF_Fixed blend = Fixed(kBlend);
    if (blend == 0x10000) {
      mOutputBuffer.CopyFrom(input);
      return;
    }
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
    mOutputBuffer.BlendWith(input, blend);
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
