// The keyer's render: the engine keys the input row by row into the output; around it the input
// is kept for the tools window's sampling, an untouched key shows the picture opaque, and the
// matte is shrunk through a curve and softened with the host's Gaussian.
#include <algorithm>
#include <cstring>

#include "plugins/Chromavel/HostKeyingEngine.h"

namespace chromavel {

// ---- The engine's host services --------------------------------------------------------------

bool HostKeyingEngine::ContinueRendering(int32_t, int32_t current) {
  return inData->inter.progress(inData->effect_ref, current, frameHeight) == PF_Err_NONE;
}

void* HostKeyingEngine::AllocateEngineBlock(int32_t size, void** handle) {
  PF_Handle h = size < 0 ? nullptr : inData->utils->host_new_handle(PF_HandleSize(size));
  *handle = h;
  return h ? inData->utils->host_lock_handle(h) : nullptr;
}

void HostKeyingEngine::FreeEngineBlock(void* handle) {
  PF_Handle h = static_cast<PF_Handle>(handle);
  inData->utils->host_unlock_handle(h);
  inData->utils->host_dispose_handle(h);
}

namespace {

const PF_Pixel* WorldPixel(const PF_EffectWorld* w, int32_t x, int32_t y) {
  return reinterpret_cast<const PF_Pixel*>(reinterpret_cast<const uint8_t*>(w->data) +
                                           intptr_t(y) * w->rowbytes + intptr_t(x) * 4);
}

}  // namespace

Pixel16* HostKeyingEngine::ReadSourceRow(Pixel16* span, int32_t row, int32_t x, int32_t count) {
  const PF_EffectWorld* w = sourceWorld;
  const bool rowInside = w && w->data && row >= 0 && row < w->height;
  for (int32_t i = 0; i < count; ++i) {
    const int64_t column = int64_t(x) + i;
    if (!rowInside || column < 0 || column >= w->width) {
      span[i] = Pixel16{0, 0, 0, 0};
      continue;
    }
    const PF_Pixel& p = *WorldPixel(w, int32_t(column), row);
    span[i] = Pixel16{uint16_t(p.red << 8), uint16_t(p.green << 8), uint16_t(p.blue << 8),
                      uint16_t(p.alpha << 8)};
  }
  return span;
}

Pixel16* HostKeyingEngine::ReadBackgroundRow(Pixel16* span, int32_t, int32_t, int32_t count) {
  for (int32_t i = 0; i < count; ++i) span[i] = Pixel16{0, 0, 0, 0};
  return span;
}

int HostKeyingEngine::WriteResultRow(Pixel16* span, int32_t row, int32_t x, int32_t count) {
  // The bounds are the source's: the output never grows, so both have one size.
  const PF_EffectWorld* bounds = sourceWorld;
  PF_EffectWorld* w = resultWorld;
  if (!w || !w->data || !bounds || row < 0 || row >= bounds->height || row >= w->height) return 0;
  int64_t from = x, skip = 0;
  if (from < 0) {
    skip = -from;
    from = 0;
  }
  int64_t end = int64_t(x) + count;
  const int32_t width = bounds->width < w->width ? bounds->width : w->width;
  if (end > width) end = width;
  for (int64_t column = from; column < end; ++column) {
    const Pixel16& s = span[skip + (column - from)];
    auto* p = const_cast<PF_Pixel*>(WorldPixel(w, int32_t(column), row));
    *p = PF_Pixel{uint8_t(s.alpha >> 8), uint8_t(s.red >> 8), uint8_t(s.green >> 8),
                  uint8_t(s.blue >> 8)};
  }
  return 0;
}

// ---- Render ----------------------------------------------------------------------------------

namespace {

PF_Pixel* RowOf(PF_EffectWorld* w, int32_t y) {
  return reinterpret_cast<PF_Pixel*>(reinterpret_cast<uint8_t*>(w->data) +
                                     intptr_t(y) * w->rowbytes);
}

bool SameRect(const PF_Rect& a, const PF_Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

}  // namespace

void BuildShrinkCurve(PF_Fixed shrink, uint8_t curve[256]) {
  const float x = float(shrink) / 65536.0f;
  const float d = 255.0f - x;
  const int32_t n = int32_t((int64_t(shrink) + 0xFFFF) >> 16);
  for (int i = 0; i < 256; ++i) {
    if (i < n) {
      curve[i] = 0;
      continue;
    }
    // The difference in single precision, as d is: entry 255 is then exactly 255.
    const int32_t v = TruncToInt(double(float(i) - x) * 255.0 / double(d));
    curve[i] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

PF_Err RenderKey(PF_InData* in, PF_OutData* out, PF_ParamDef* params[], PF_EffectWorld* output) {
  if (!params || !output || !params[0] || !params[1]) return PF_Err_BAD_CALLBACK_PARAM;
  if (!in->sequence_data) {
    if (PF_Err err = KeyerSequenceSetup(in, out)) return err;
  }
  HostKeyingEngine* engine = EngineOf(in->sequence_data);
  PF_Handle settingsHandle = params[1]->u.arb_d.value;
  if (!engine || !settingsHandle) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  PF_UtilCallbacks* u = in->utils;
  PF_EffectWorld* source = &params[0]->u.ld;
  auto* settings = static_cast<KeyerSettings*>(u->host_lock_handle(settingsHandle));
  if (!settings) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  PF_Err err = PF_Err_NONE;
  [&] {
    PF_EffectWorld& copy = engine->inputCopyWorld;
    if (copy.data && (copy.width != source->width || copy.height != source->height)) {
      u->dispose_world(in->effect_ref, &copy);
      copy = PF_EffectWorld{};
    }
    if (!copy.data) {
      if ((err = u->new_world(in->effect_ref, source->width, source->height, 0, &copy))) {
        copy = PF_EffectWorld{};
        return;
      }
    }
    u->copy(in->effect_ref, source, &copy, nullptr, nullptr);
    engine->downsampleXNum = in->downsample_x.num;
    engine->downsampleXDen = in->downsample_x.den;
    engine->downsampleYNum = in->downsample_y.num;
    engine->downsampleYDen = in->downsample_y.den;
    if (!SameRect(in->extent_hint, output->extent_hint))
      u->fill(in->effect_ref, nullptr, &output->extent_hint, output);
    engine->LoadModelFromSettings(*settings);
    engine->marginX = engine->marginY = engine->engineShrink = 0;
    const PF_Rect& e = in->extent_hint;
    engine->areaLeft = e.left;
    engine->areaTop = e.top;
    engine->frameWidth = engine->areaWidth = e.right - e.left;
    engine->frameHeight = engine->areaHeight = e.bottom - e.top;
    engine->SetEngineWorlds(source, output, in);
    const int view = settings->viewMode;
    engine->engineView = view - 1;
    if (!engine->ProcessRows(1)) {
      err = PF_Err_OUT_OF_MEMORY;
      return;
    }

    // An untouched key shows the picture opaque until the first operation.
    {
      PF_Handle defaults = nullptr;
      if ((err = NewKeyerSettings(in, out, &defaults))) return;
      auto* d = static_cast<KeyerSettings*>(u->host_lock_handle(defaults));
      d->currentOperation = settings->currentOperation;
      d->viewMode = settings->viewMode;
      d->fineTuningActive = settings->fineTuningActive;
      int32_t compared = 0;
      err = CompareKeyerSettings(&settingsHandle, &defaults, &compared);
      u->host_unlock_handle(defaults);
      u->host_dispose_handle(defaults);
      if (err) return;
      if (compared == PF_ArbCompare_EQUAL)
        frame::PlugInWorkers().Run(output->height, HostKeyingEngine::kMinBandRows,
                                   [&](int32_t first, int32_t end) {
                                     for (int32_t y = first; y < end; ++y) {
                                       PF_Pixel* row = RowOf(output, y);
                                       for (int32_t x = 0; x < output->width; ++x)
                                         row[x].alpha = 255;
                                     }
                                   });
    }

    uint8_t curve[256];
    BuildShrinkCurve(params[6] ? params[6]->u.fd.value : 0, curve);

    const PF_Fixed defocus = params[5] ? params[5]->u.fd.value : 0;
    if (defocus > 0 && (view == kViewComposite || view == kViewMatte)) {
      PF_EffectWorld soft{};
      if ((err = u->new_world(in->effect_ref, output->width, output->height, 0, &soft))) return;
      PF_Handle kernel = u->host_new_handle(8192);
      if (!kernel) {
        u->dispose_world(in->effect_ref, &soft);
        err = PF_Err_OUT_OF_MEMORY;
        return;
      }
      void* k = u->host_lock_handle(kernel);
      int32_t diameter = 8192;
      u->gaussian_kernel(in->effect_ref, double(defocus) / 65536.0, 10, 1.0, &diameter, k);
      u->convolve(in->effect_ref, output, &output->extent_hint, 10, diameter, k, k, k, k, &soft);
      u->host_unlock_handle(kernel);
      u->host_dispose_handle(kernel);
      const int32_t rows = soft.data ? std::min(output->height, soft.height) : 0;
      frame::PlugInWorkers().Run(rows, HostKeyingEngine::kMinBandRows,
                                 [&](int32_t first, int32_t end) {
                                   for (int32_t y = first; y < end; ++y) {
                                     PF_Pixel* to = RowOf(output, y);
                                     const PF_Pixel* from = RowOf(&soft, y);
                                     for (int32_t x = 0; x < output->width && x < soft.width; ++x)
                                       to[x].alpha = from[x].alpha;
                                   }
                                 });
      u->dispose_world(in->effect_ref, &soft);
    }

    if (view == kViewComposite || view == kViewMatte) {
      if (view == kViewComposite) u->premultiply(in->effect_ref, 0, output);
      const int32_t rows = output->height < source->height ? output->height : source->height;
      const int32_t columns = output->width < source->width ? output->width : source->width;
      frame::PlugInWorkers().Run(
          rows, HostKeyingEngine::kMinBandRows, [&](int32_t first, int32_t end) {
            for (int32_t y = first; y < end; ++y) {
              PF_Pixel* row = RowOf(output, y);
              const PF_Pixel* src = RowOf(source, y);
              for (int32_t x = 0; x < columns; ++x) {
                const uint32_t s = src[x].alpha, a = row[x].alpha;
                const uint8_t alpha = s == 0 ? 0 : s == 255 ? curve[a] : curve[s * a / 255];
                if (view == kViewComposite)
                  row[x].alpha = alpha;
                else
                  row[x] = PF_Pixel{255, alpha, alpha, alpha};
              }
            }
          });
    }
  }();
  u->host_unlock_handle(settingsHandle);
  return err;
}

}  // namespace chromavel
