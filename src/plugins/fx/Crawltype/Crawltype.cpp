// "Crawl Type": closing credits. A text loaded from a file rolls up through a window of the layer
// by an animatable rate per frame, fading at the window's edges, with a soft drop shadow. The
// text's lines go into the same 1-bit glyph raster as Key Strike's, over a buffer 100 rows taller
// above and below and M columns wider each side than the frame, so lines enter and leave whole.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/GlobalMgr.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/AELib/RateHistory.h"
#include "plugins/fx/Crawltype/CrawlDialog.h"
#include "plugins/fx/Crawltype/CrawlText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using namespace aelib;

enum {
  kStartOffset = 1,
  kScrollRate,
  kTextColor,
  kCharSize,
  kAspectRatio,
  kTextBlur,
  kLeading,
  kUpperLeft,
  kLowerRight,
  kShadowDistance,
  kShadowAngle,
  kShadowColor,
  kShadowOpacity,
  kShadowBlur,
  kFadeDistance,
  kCompositeMode,
  kFieldRendering,
  kBlend,
  kParamCount
};

// The record in a sequence handle, as settings; false when there is none or it fails its checks.
bool ReadRecord(PF_Handle h, fx::TextSettings& settings) {
  if (!h) return false;
  const size_t size = size_t(Utils()->host_get_handle_size(h));
  if (size < fx::kCrawlHeader) return false;
  HandleLock lock(h);
  std::string error;
  return fx::ReadCrawlSettings(static_cast<const uint8_t*>(*h), size, settings, error);
}

PF_Handle NewRecord(const fx::TextSettings& settings) {
  FrameworkAssert(settings.text.size() < 32768, 61, "Crawltype/OptionDlg");
  const std::vector<uint8_t> bytes = fx::WriteCrawlSettings(settings);
  PF_Handle h = Utils()->host_new_handle(PF_HandleSize(bytes.size()));
  if (!h) Throw(kErrOutOfMemory);
  HandleLock lock(h);
  std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

class Crawltype : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        FixedSlider(kStartOffset, "Start Offset").Range(-100, 100).Valid(-1000, 1000).Collapsed(),
        FixedSlider(kScrollRate, "Scroll Rate").Range(0, 2).Valid(0, 100).Default(0.5).Precision(2),
        Color(kTextColor, "Text Color", PF_Pixel{255, 0, 0, 0}),
        FixedSlider(kCharSize, "Char Size").Range(0, 250).Valid(0, 1000).Default(24),
        Percent(kAspectRatio, "Aspect Ratio").Default(0.5).Precision(1).Collapsed(),
        FixedSlider(kTextBlur, "Text Blur").Range(0, 5).Valid(0, 100).Precision(2).Collapsed(),
        FixedSlider(kLeading, "Leading")
            .Range(0, 10)
            .Valid(0, 100)
            .Default(1)
            .Precision(2)
            .Collapsed(),
        aelib::Point(kUpperLeft, "Upper-Left Corner").At(10, 0),
        aelib::Point(kLowerRight, "Lower-Right Corner").At(90, 100),
        FixedSlider(kShadowDistance, "Shadow Distance").Range(0, 50).Precision(2).Collapsed(),
        Angle(kShadowAngle, "Shadow Angle").Default(135).Collapsed(),
        Color(kShadowColor, "Shadow Color", PF_Pixel{255, 0, 0, 0}),
        Percent(kShadowOpacity, "Shadow Opacity").Default(0.5).Collapsed(),
        FixedSlider(kShadowBlur, "Shadow Blur").Range(0, 20).Valid(0, 100).Precision(2).Collapsed(),
        Percent(kFadeDistance, "Fade Distance").Default(0.1).Collapsed(),
        Popup(kCompositeMode, "Composite Mode", 3, "Replace|Behind|In Front").Default(3),
        Checkbox(kFieldRendering, "Field Rendering", "Fields Enabled").On(),
        BlendWithOriginal(kBlend),
    });
  }

  void SequenceSetup() override {
    PF_InData* in = InData();
    if (in->sequence_data) {
      OutData()->sequence_data = in->sequence_data;
      return;
    }
    PF_Handle h = NewRecord(fx::TextSettings{"", 0, 0, ""});
    in->sequence_data = OutData()->sequence_data = h;
    OutData()->out_flags = PF_OutFlag_SEND_DO_DIALOG;
  }

  void DoDialog() override {
    PF_InData* in = InData();
    fx::TextSettings settings{"", 0, 0, ""};
    ReadRecord(in->sequence_data, settings);
    void* owner = nullptr;
    Utils()->get_platform_data(in->effect_ref, 0, &owner);
    bool loaded = false;
    if (!fx::RunCrawlDialog(owner, settings, loaded)) return;
    // A new record replaces the old handle whole: the interface cannot resize one.
    PF_Handle h = NewRecord(settings);
    if (in->sequence_data) Utils()->host_dispose_handle(in->sequence_data);
    in->sequence_data = nullptr;
    OutData()->sequence_data = h;
  }

  void Render() override {
    PF_InData* in = InData();
    PF_EffectWorld* input = mInputBuffer.World();
    mOutputBuffer.CopyFrom(input);
    PF_Pixel colour = mParams[kTextColor]->u.cd.value;
    colour.alpha = 255;
    PF_Pixel shadow = mParams[kShadowColor]->u.cd.value;
    shadow.alpha =
        uint8_t(std::clamp<int64_t>(int64_t(Fixed(kShadowOpacity)) * 255 / 65536, 0, 255));
    const Corner a = Point(kUpperLeft);
    const Corner b = Point(kLowerRight);
    const double x1 = std::min(a.h, b.h), x2 = std::max(a.h, b.h);
    const double y1 = std::min(a.v, b.v), y2 = std::max(a.v, b.v);
    fx::TextSettings settings{"", 0, 0, ""};
    if (!ReadRecord(in->sequence_data, settings) || settings.text.empty()) return SkipBlend();

    const double dsx = Ratio(in->downsample_x.num, in->downsample_x.den);
    const double dsy = Ratio(in->downsample_y.num, in->downsample_y.den);
    const double par = Ratio(in->pixel_aspect_ratio.num, in->pixel_aspect_ratio.den);
    const double m = std::min(dsx, dsy);
    const double angle = Fixed(kShadowAngle) / 65536.0 * 3.14159265358979323846 / 180.0;
    const double distance = Fixed(kShadowDistance) / 65536.0;
    const double dx = in->utils->ansi.sin(angle) * distance * dsx / par;
    const double dy = -in->utils->ansi.cos(angle) * distance * dsy;
    const PF_Fixed textBlur = PF_Fixed(Fixed(kTextBlur) * m);
    const PF_Fixed shadowBlur = PF_Fixed(Fixed(kShadowBlur) * m);
    const double charSize = Fixed(kCharSize) / 65536.0;
    const double hsize =
        std::pow(10.0, 2.0 * (Fixed(kAspectRatio) / 65536.0) - 1.0) * dsx * charSize / par;
    const double vsize = dsy * charSize;
    const double startOffset = Fixed(kStartOffset) / 65536.0 * dsy;
    const int32_t M = int32_t(100.0 / par);

    const int32_t stage = mWidth + 2 * M + mHeight + 200;
    mProgress.Init(stage * (4 + (textBlur > 0) + (shadowBlur > 0)));

    const int32_t bw = mWidth + 2 * M, bh = mHeight + 200;
    ChannelBuffer coverage(bw, bh);
    coverage.Clear();
    const int32_t s = in->quality == PF_Quality_HI ? 2 : 0;
    const int32_t S = 1 << s;
    {
      auto glyphs = fx::MakeGlyphSource(bw * S, bh * S);
      DrawLines(*glyphs, settings, hsize / 12.0 * S, vsize / 12.0 * S, (M + x1) * S, (M + x2) * S,
                ScrollDistance() * dsy, startOffset, S);
      mProgress.Advance(stage);
      fx::AccumulateCoverage(glyphs->Raster(), s, bw * S, coverage);
      mProgress.Advance(stage);
    }
    if (textBlur > 0) {
      coverage.Blur(textBlur);
      mProgress.Advance(stage);
    }
    FrameBuffer text;
    text.Allocate(mWidth, mHeight);
    text.CompositeChannel(coverage, colour, -M, -100, kPlotReplace);
    if (distance > 0 || shadowBlur > 0) {
      if (shadowBlur > 0) {
        coverage.Blur(shadowBlur);
        mProgress.Advance(stage);
      }
      text.CompositeChannel(coverage, shadow, int32_t(dx) - M, int32_t(dy) - 100, kPlotUnder);
    }
    mProgress.Advance(stage);
    if (y1 > 0) {
      const PF_Rect r{0, 0, int16_t(std::min<double>(y1 + 1, mHeight)), int16_t(mWidth)};
      text.Fill(PF_Pixel{0, 0, 0, 0}, &r);
    }
    if (mHeight - 1 > y2) {
      const PF_Rect r{int16_t(std::max<double>(y2, 0)), 0, int16_t(mHeight), int16_t(mWidth)};
      text.Fill(PF_Pixel{0, 0, 0, 0}, &r);
    }
    const double fade = Fixed(kFadeDistance) / 65536.0;
    if (fade > 0.001) {
      const double f = (y2 - y1) * fade * 0.5;
      text.FadeRows(int32_t(y1 + f), int32_t(y1));
      text.FadeRows(int32_t(y2 - f), int32_t(y2));
    }
    mOutputBuffer.Composite(text.World(), PF_XferMode(mParams[kCompositeMode]->u.pd.value - 1),
                            255);
    mProgress.Advance(stage);
  }

 private:
  struct Corner {
    double h, v;
  };
  PF_Fixed Fixed(int32_t index) const { return mParams[index]->u.fd.value; }
  Corner Point(int32_t index) const {
    return {mParams[index]->u.td.x_value / 65536.0, mParams[index]->u.td.y_value / 65536.0};
  }
  static double Ratio(int32_t num, uint32_t den) { return den ? double(num) / double(den) : 1.0; }

  // The rate summed at 0, c, ..., N c (N = current time / c), and the part of the frame interval
  // passed when fields are rendered; a zero step takes the rate at time 0 alone.
  double ScrollDistance() const {
    const PF_InData* in = InData();
    const int64_t c = in->local_time_step < 0 ? -int64_t(in->local_time_step) : in->local_time_step;
    if (in->current_time < 0) return 0.0;
    if (c == 0) return FixedParamAt(kScrollRate, 0, 0) / 65536.0;
    double sum = 0.0;
    const int64_t n = in->current_time / c;
    for (int64_t k = 0; k <= n; ++k)
      sum += FixedParamAt(kScrollRate, int32_t(k * c), int32_t(c)) / 65536.0;
    if (mParams[kFieldRendering]->u.bd.value)
      sum += double(in->current_time % c) * (Fixed(kScrollRate) / 65536.0) / double(c);
    return sum;
  }

  void DrawLines(fx::GlyphSource& glyphs, const fx::TextSettings& settings, double wf, double hf,
                 double xl, double xr, double scrolled, double startOffset, int32_t S) {
    if (!(wf > 0) || !(hf > 0) || !glyphs.MakeFont(settings.face.c_str(), settings.style, wf, hf))
      return;
    int32_t ascent = 0, descent = 0, leading = 0;
    glyphs.Metrics(ascent, descent, leading);
    // The normalised metrics times the height factor, as Key Strike measures them.
    const double normal = int32_t(ascent * 65536.0 / hf) + int32_t(descent * 65536.0 / hf) +
                          int32_t(leading * 65536.0 / hf);
    const double h = normal / 65536.0 * (Fixed(kLeading) / 65536.0) * hf;
    const int32_t height = glyphs.Raster().height;
    double top = height - int32_t((scrolled + 100 - startOffset) * S);
    const std::string& text = settings.text;
    size_t at = 0;
    if (top < 0 && h > 0) {
      const double skip = std::floor(-top / h);
      for (double k = 0; k < skip; ++k) {
        const size_t end = text.find('\r', at);
        if (end == std::string::npos) return;
        at = end + 1;
      }
      top += skip * h;
    }
    while (top < height && at <= text.size()) {
      size_t end = text.find('\r', at);
      if (end == std::string::npos) end = text.size();
      const char* line = text.c_str() + at;
      const int32_t count = int32_t(end - at);
      const int32_t extent = glyphs.Extent(line, count);
      const int32_t x = settings.alignment == 0   ? int32_t(xl)
                        : settings.alignment == 1 ? int32_t((xl + xr) / 2 - extent / 2.0)
                                                  : int32_t(xr - extent);
      if (count > 0) glyphs.Draw(x, int32_t(top), line, count, true);
      top += h;
      if (end == text.size()) break;
      at = end + 1;
    }
    glyphs.Flush();
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommand<Crawltype>, cmd, in_data, out_data, params, output, extra);
}
