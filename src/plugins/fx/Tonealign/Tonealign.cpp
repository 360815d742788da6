// "Tone Align": the layer's tones matched to a target's. Three reference colours of the layer
// (white, mid and black point) map onto three target colours through a piecewise-linear curve per
// channel. Two rows of links in the effect window fill the references by sampling the layer
// itself and a target layer; every render keeps the latest samples in the sequence data.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/AEPopupMenu.h"
#include "plugins/AELib/ColorHSV.h"
#include "plugins/AELib/FixedMath.h"
#include "plugins/AELib/LayerCheckout.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/AELib/UIDraw.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace aelib;

// Builds a 256-entry table for each colour channel from six colour controls and runs the output's
// pixels through them. Apart from that, each render measures the input and the target layer with
// SampleTones and Sample stores the results in the sequence data; they don't affect the picture
// until a click on a link has ApplyLink copy them into the colour controls. OnDraw and OnClick
// place the links from the same layout, and Ours decides which events they take. The enumerators
// index mParams by position in the ParamsSetup list.
enum {
  kView = 1,
  kStrength,
  kOriginalTopic,
  kSampleSource,
  kOriginalWhite,
  kOriginalMid,
  kOriginalBlack,
  kTargetTopic,
  kSampleTarget,
  kTargetLayer,
  kTargetWhite,
  kTargetMid,
  kTargetBlack,
  kEndTopic,
  kBlend,
  kParamCount
};
enum { kOriginalColors = 1, kChangedColors = 2 };

// The sequence data: two flags, then the sampled source white, mid, black and target black, mid,
// white, each a PF_Pixel.
constexpr PF_HandleSize kSequenceSize = 26;
// Two flag bytes and six 4-byte pixels make the 26 bytes: 2 + 6 x 4. The target's colours run from
// black to white, the reverse of the source's, so one half's offsets can't be had by shifting the
// other's.
enum : size_t {
  kSourceSampled = 0,
  kTargetSampled = 1,
  kSourceWhite = 2,
  kSourceMid = 6,
  kSourceBlack = 10,
  kTargetBlackAt = 14,
  kTargetMidAt = 18,
  kTargetWhiteAt = 22
};

constexpr PF_Pixel kWhite{255, 255, 255, 255}, kMid{255, 127, 127, 127}, kBlack{255, 0, 0, 0};

struct Tones {
  PF_Pixel white = kWhite, mid = kMid, black = kBlack;
};

// The inner nine tenths of the world, pixels above alpha 240: the darkest and brightest levels'
// averages, and the average of a band of 0.9 to 1.1 times the middle between them.
Tones SampleTones(const PF_EffectWorld* w) {
  // Whole-number division: a height of 1080 drops 54 rows at each end, and a side under 20 pixels
  // drops nothing.
  const int32_t y0 = w->height / 20, y1 = w->height - w->height / 20;
  const int32_t x0 = w->width / 20, x1 = w->width - w->width / 20;
  // Hands fn each counted pixel with its brightness, the truncated mean of its three channels (0
  // to 255). The world is walked once for the histogram and again for each average.
  auto each = [&](auto fn) {
    for (int32_t y = y0; y < y1; ++y) {
      const PF_Pixel* row = PixelIn(w, 0, y);
      for (int32_t x = x0; x < x1; ++x)
        if (row[x].alpha > 240) fn(row[x], (row[x].red + row[x].green + row[x].blue) / 3);
    }
  };
  int64_t histogram[256] = {};
  each([&](const PF_Pixel&, int32_t b) { ++histogram[b]; });
  int32_t dark = 0, bright = 255;
  while (dark < 256 && histogram[dark] == 0) ++dark;
  while (bright >= 0 && histogram[bright] == 0) --bright;
  Tones t;
  // With no pixel above the alpha limit the scans end at dark = 256 and bright = -1, and the
  // default white, mid and black are returned.
  if (dark > bright) {
    t.mid = PF_Pixel{255, 127, 127, 127};
    return t;
  }
  // Averages the pixels whose brightness lies in [lo, hi], each channel truncated. Where there are
  // none, out is left alone and the result is false; a range with lo above hi ends the same way.
  auto average = [&](int32_t lo, int32_t hi, PF_Pixel& out) {
    int64_t n = 0, r = 0, g = 0, b = 0;
    each([&](const PF_Pixel& p, int32_t v) {
      if (v < lo || v > hi) return;
      ++n, r += p.red, g += p.green, b += p.blue;
    });
    if (n == 0) return false;
    auto c = [n](int64_t s) { return uint8_t(std::clamp<int64_t>(s / n, 0, 255)); };
    out = PF_Pixel{255, c(r), c(g), c(b)};
    return true;
  };
  // No counted pixel is darker than dark or brighter than bright, so each of these calls averages
  // a single level and finds at least one pixel there.
  average(0, dark, t.black);
  average(bright, 255, t.white);
  const int32_t top = (t.white.red + t.white.green + t.white.blue) / 3;
  const int32_t bottom = (t.black.red + t.black.green + t.black.blue) / 3;
  const int64_t m = (top + bottom) >> 1;
  // Keeps the band strictly between the two averages. The upper bound is tested first: with both
  // averages at 100, low becomes 101 and high 99, an empty band that leaves mid to the halfway
  // colour below.
  auto limit = [&](int64_t v) {
    return int32_t(v > top - 1 ? top - 1 : std::max<int64_t>(v, bottom + 1));
  };
  // The factors are a hair above 0.9 and 1.1, so whole results aren't cut one short: black 20 and
  // white 220 give m = 120 and a band of 108 to 132. The products need 64 bits.
  const int32_t low = limit((m * 15461882271LL) >> 34), high = limit((m * 18897856109LL) >> 34);
  if (!average(low, high, t.mid)) {
    auto half = [](uint8_t a, uint8_t b) { return uint8_t((a + b) >> 1); };
    t.mid = PF_Pixel{255, half(t.white.red, t.black.red), half(t.white.green, t.black.green),
                     half(t.white.blue, t.black.blue)};
  }
  return t;
}

// The target's saturation and value moved toward it from the original's by the strength; its hue.
PF_Pixel Effective(const PF_Pixel& original, const PF_Pixel& target, PF_Fixed strength) {
  const HSVFixed o = RGBToHSVFixed(original);
  HSVFixed t = RGBToHSVFixed(target);
  // Strength 0 gives the original's saturation and value under the target's hue, which is the
  // original colour only if the hues agree; 0x10000 gives the target's own.
  t.saturation = o.saturation + MulDiv(t.saturation - o.saturation, strength, 0x10000);
  t.value = o.value + MulDiv(t.value - o.value, strength, 0x10000);
  PF_Pixel out = target;
  HSVFixedToRGB(t, out);
  return out;
}

// One channel's curve: original black and mid onto the targets' below the mid, mid and white
// above it.
void BuildCurve(int32_t oB, int32_t oM, int32_t oW, int32_t tB, int32_t tM, int32_t tW,
                uint8_t curve[256]) {
  // Coinciding points divide by 1 instead of 0.
  const int32_t d = oM - oB == 0 ? 1 : oM - oB;
  const int32_t e = oW - oM == 0 ? 1 : oW - oM;
  // How far the line through black and mid falls between mid and level 0, so the curve runs on
  // below the black point. With original 20, 120, 220 and target 50, 150, 200, v is 120: level 20
  // gives 30 + 120 x 20 / 120 = 50 and level 0 gives 30.
  const int32_t v = int32_t(double(tM - tB) / d * oM);
  for (int32_t j = 0; j < 256; ++j) {
    // The division by oM is reached only for j below oM, so oM is above 0 there. On the numbers
    // above, level 255 gives 150 + 67 = 217. Lines that leave 0 to 255 are clamped.
    const int32_t c = j < oM ? (tM - v) + v * j / oM : tM + int32_t(double(tW - tM) / e * (j - oM));
    curve[j] = uint8_t(std::clamp(c, 0, 255));
  }
}

// The link row, laid out once from the window's text widths.
const char* const kLinks[5] = {"All", "White", "Mid", "Black", "Reset"};
// The rectangles are relative to Origin, so one layout serves both link rows, and drawing and hit
// testing agree. Neighbours are 6 pixels apart: a first link 20 pixels wide spans 2 to 22 and the
// next starts at 28.
struct LinkRow {
  bool laidOut = false;
  PF_Rect links[5] = {};
  void LayOut(void* dc) {
    if (laidOut) return;
    int32_t x = 0;
    for (int32_t i = 0; i < 5; ++i) {
      const int32_t left = x + 2, right = left + platform::TextWidth(dc, kLinks[i]);
      links[i] = PF_Rect{0, int16_t(left), 12, int16_t(right)};
      x = right + 4;
    }
    laidOut = true;
  }
};
LinkRow gLinkRow;

class Tonealign : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }
  // The samples the controls show are taken at every render, the input kept whole or not.
  void KeepOriginal() override {
    AEPlugin::KeepOriginal();
    LayerCheckout target(kTargetLayer, 0, false);
    Sample(mInputBuffer.World(), target.World());
  }

  void ParamsSetup() override {
    // The number in each entry isn't its index: Strength has 15 but stands second, where kStrength
    // looks for it. Moving an entry means moving its enumerator.
    DeclareParams({
        Popup(kView, "View", 2, "Original Colors|Changed Colors").Default(kChangedColors),
        Percent(15, "Strength").Default(0.5).Precision(1),
        Topic(2, "Original Colors"),
        Topic(12, "Sample Source"),
        Color(3, "Original White Point", kWhite),
        Color(4, "Original Mid Point", kMid),
        Color(5, "Original Black Point", kBlack),
        Topic(6, "Target Colors"),
        Topic(13, "Sample Target"),
        Layer(14, "Target Layer", 0),
        Color(7, "Target White Point", kWhite),
        Color(8, "Target Mid Point", kMid),
        Color(9, "Target Black Point", kBlack),
        Topic(10, ""),
        BlendWithOriginal(11),
    });
  }

  void SequenceSetup() override {
    PF_InData* in = InData();
    PF_Handle h = in->sequence_data;
    // The size is the only test of a handle passed in; one that matches keeps its samples.
    if (h && Utils()->host_get_handle_size(h) == kSequenceSize) {
      OutData()->sequence_data = h;
    } else {
      if (h) Utils()->host_dispose_handle(h);
      // Cleared before the allocation, so that a throw below doesn't leave the host a handle
      // already disposed of.
      OutData()->sequence_data = nullptr;
      h = Utils()->host_new_handle(kSequenceSize);
      if (!h) Throw(kErrOutOfMemory);
      auto* bytes = static_cast<uint8_t*>(*h);
      // The colours are left unset: ApplyLink reads them only when their flag is set, and Sample
      // writes them before setting it.
      bytes[kSourceSampled] = bytes[kTargetSampled] = 0;
      OutData()->sequence_data = h;
    }
    OutData()->flat_sdata_size = kSequenceSize;
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    const PF_Fixed strength = mParams[kStrength]->u.fd.value;
    // Strength acts on the colours the curves aim at, not as a mix of finished pixels.
    const PF_Pixel black = Effective(Colour(kOriginalBlack), Colour(kTargetBlack), strength);
    const PF_Pixel mid = Effective(Colour(kOriginalMid), Colour(kTargetMid), strength);
    const PF_Pixel white = Effective(Colour(kOriginalWhite), Colour(kTargetWhite), strength);

    // This copy is the whole result for Original Colors. Otherwise the curves work on it in place,
    // and pixels outside the extent, pixels of alpha 0 and all alpha values stay as copied.
    mOutputBuffer.CopyFrom(input);
    LayerCheckout target(kTargetLayer, 0, false);
    Sample(input, target.World());

    if (mParams[kView]->u.pd.value == kChangedColors) {
      uint8_t red[256], green[256], blue[256];
      const PF_Pixel ob = Colour(kOriginalBlack), om = Colour(kOriginalMid),
                     ow = Colour(kOriginalWhite);
      BuildCurve(ob.red, om.red, ow.red, black.red, mid.red, white.red, red);
      BuildCurve(ob.green, om.green, ow.green, black.green, mid.green, white.green, green);
      BuildCurve(ob.blue, om.blue, ow.blue, black.blue, mid.blue, white.blue, blue);
      const PF_Rect& e = mOutput->extent_hint;
      const int32_t top = std::max<int32_t>(e.top, 0),
                    bottom = std::min<int32_t>(e.bottom, mHeight);
      const int32_t left = std::max<int32_t>(e.left, 0), right = std::min<int32_t>(e.right, mWidth);
      // An empty area still gives one step, not zero or fewer.
      mProgress.Init(std::max(bottom - top, 1));
      for (int32_t y = top; y < bottom; ++y) {
        PF_Pixel* row = mOutputBuffer.Row(y);
        for (int32_t x = left; x < right; ++x) {
          PF_Pixel& p = row[x];
          if (p.alpha == 0) continue;
          p.red = red[p.red], p.green = green[p.green], p.blue = blue[p.blue];
        }
        mProgress.Advance(1);
      }
    }
  }

  void OnDraw() override {
    PF_EventExtra* e = Extra();
    if (!Ours(e)) return;
    const int32_t index = e->effect_win.index;
    if (index == kOriginalTopic || index == kTargetTopic || index == kEndTopic) {
      DrawTopicHeader(*mParams[index]);
    } else {
      void* dc = Module().event_dc;
      gLinkRow.LayOut(dc);
      const PF_Point o = Origin(e);
      const PF_Rect& title = e->effect_win.param_title_frame;
      // Clears the row's strip up to the title's right edge before the labels are drawn again.
      EraseMacRect(PF_Rect{title.top, int16_t(o.h - 2), title.bottom, title.right});
      for (int32_t i = 0; i < 5; ++i) {
        const PF_Rect r = OffsetMacRect(gLinkRow.links[i], o.h, o.v);
        PString label;
        SetPString(label, kLinks[i]);
        platform::DrawLabel(dc, label, r.left, r.top);
        // A dotted underline a pixel below the label.
        for (int32_t x = r.left - 1; x < r.right; x += 2) {
          MoveToPoint(int16_t(x), int16_t(r.bottom + 1));
          LineToPoint(int16_t(x + 1), int16_t(r.bottom + 1));
        }
      }
    }
    e->evt_out_flags |= PF_EO_HANDLED_EVENT;
  }

  void OnClick() override {
    PF_EventExtra* e = Extra();
    if (!Ours(e)) return;
    const int32_t index = e->effect_win.index;
    if (index == kSampleSource || index == kSampleTarget) {
      // Does nothing if a draw has already laid the row out; a click that comes first needs it for
      // the hit test.
      gLinkRow.LayOut(Module().event_dc);
      const PF_Point o = Origin(e);
      for (int32_t i = 0; i < 5; ++i) {
        const PF_Rect r = OffsetMacRect(gLinkRow.links[i], o.h, o.v);
        if (!PointInMacRect(e->u.do_click.screen_point, r)) continue;
        InvertMacRect(PF_Rect{int16_t(r.top + 2), int16_t(r.left - 3), int16_t(r.bottom + 3),
                              int16_t(r.right + 2)});
        // Asks the host for drag events, which OnDrag marks as handled and otherwise ignores.
        e->u.do_click.send_drag = 1;
        ApplyLink(index == kSampleSource, i);
        break;
      }
    }
    // Set for a click between the links too, so the host doesn't act on it.
    e->evt_out_flags |= PF_EO_HANDLED_EVENT;
  }

  void OnDrag() override {
    PF_EventExtra* e = Extra();
    if (Ours(e)) e->evt_out_flags |= PF_EO_HANDLED_EVENT;
  }

 private:
  static PF_EventExtra* Extra() { return static_cast<PF_EventExtra*>(Module().extra); }

  // The effect window's title areas of the topic and link rows.
  static bool Ours(const PF_EventExtra* e) {
    if (!e->contextH || !*e->contextH || (*e->contextH)->w_type != PF_Window_EFFECT) return false;
    if (e->effect_win.area != PF_EA_PARAM_TITLE) return false;
    switch (e->effect_win.index) {
      case kOriginalTopic:
      case kTargetTopic:
      case kEndTopic:
        // Topic rows are taken for drawing only; their other events are left to the host.
        return e->e_type == PF_Event_DRAW;
      case kSampleSource:
      case kSampleTarget:
        return true;
      default:
        return false;
    }
  }

  // The row's origin: the title frame's top, and its middle less 13 pixels.
  static PF_Point Origin(const PF_EventExtra* e) {
    const PF_Rect& t = e->effect_win.param_title_frame;
    // PF_Point takes the vertical first. A title from 100 to 300 puts the row at 100 + 100 - 13 =
    // 187.
    return PF_Point{t.top, int16_t(t.left + (t.right - t.left) / 2 - 13)};
  }

  PF_Pixel Colour(int32_t index) const { return mParams[index]->u.cd.value; }

  void SetColour(int32_t index, PF_Pixel c) {
    mParams[index]->u.cd.value = c;
    // Tells the host that the value was changed here and has to be taken over.
    mParams[index]->uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
  }

  void ApplyLink(bool source, int32_t link) {
    const int32_t white = source ? kOriginalWhite : kTargetWhite;
    const int32_t mid = source ? kOriginalMid : kTargetMid;
    const int32_t black = source ? kOriginalBlack : kTargetBlack;
    // link is an index into kLinks. Reset comes before the sequence data is looked at, so it works
    // without samples.
    if (link == 4) {
      SetColour(white, kWhite), SetColour(mid, kMid), SetColour(black, kBlack);
      return;
    }
    PF_Handle h = InData()->sequence_data;
    if (!h || Utils()->host_get_handle_size(h) != kSequenceSize) return;
    HandleLock lock(h);
    const uint8_t* bytes = static_cast<const uint8_t*>(*h);
    // Until this side has been sampled, the click changes no colour.
    if (!bytes[source ? kSourceSampled : kTargetSampled]) return;
    auto at = [bytes](size_t offset) {
      PF_Pixel p;
      std::memcpy(&p, bytes + offset, sizeof p);
      return p;
    };
    const PF_Pixel w = at(source ? kSourceWhite : kTargetWhiteAt);
    const PF_Pixel m = at(source ? kSourceMid : kTargetMidAt);
    const PF_Pixel b = at(source ? kSourceBlack : kTargetBlackAt);
    if (link == 0 || link == 1) SetColour(white, w);
    if (link == 0 || link == 2) SetColour(mid, m);
    if (link == 0 || link == 3) SetColour(black, b);
  }

  // The input's tones and the target's into the sequence data, when there is one.
  void Sample(const PF_EffectWorld* input, const PF_EffectWorld* target) {
    PF_Handle h = InData()->sequence_data;
    if (!h || Utils()->host_get_handle_size(h) != kSequenceSize) return;
    const Tones source = SampleTones(input);
    Tones other;
    if (target) other = SampleTones(target);
    // Locked after both worlds are measured, so the lock covers just the writes.
    HandleLock lock(h);
    auto* bytes = static_cast<uint8_t*>(*h);
    auto put = [bytes](size_t offset, const PF_Pixel& p) {
      std::memcpy(bytes + offset, &p, sizeof p);
    };
    put(kSourceWhite, source.white), put(kSourceMid, source.mid), put(kSourceBlack, source.black);
    bytes[kSourceSampled] = 1;
    if (target) {
      put(kTargetBlackAt, other.black), put(kTargetMidAt, other.mid),
          put(kTargetWhiteAt, other.white);
    }
    // Without a target layer the earlier target colours stay in the block, but the cleared flag
    // keeps ApplyLink from using them.
    bytes[kTargetSampled] = target ? 1 : 0;
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommand<Tonealign>, cmd, in_data, out_data, params, output, extra);
}
