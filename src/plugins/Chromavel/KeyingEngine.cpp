#include "plugins/Chromavel/KeyingEngine.h"

#include <mutex>
#include <vector>

namespace chromavel {

KeyingEngine::KeyingEngine()
    : sampleMean{0, 0, 0},
      selectionPresent(0),
      operation(0),
      frameWidth(0),
      frameHeight(0),
      areaLeft(0),
      areaTop(0),
      areaWidth(0),
      areaHeight(0),
      marginX(0),
      marginY(0),
      engineShrink(0),
      mainModel(),
      invertBlend(0) {
  BuildShellDirections();
}

KeyingEngine::~KeyingEngine() = default;

bool KeyingEngine::ContinueRendering(int32_t, int32_t) { return true; }

int KeyingEngine::ClassifyRow(const Pixel16* source, const void*, const void*, Pixel16* keyed,
                              int32_t count) {
  ComputeShellPlanes(mainModel);
  ClassifySpan(source, keyed, count, mainModel);
  return 1;
}

namespace {

// keyed x a + background x (65535 - a), over 16 bits: a full alpha keeps v - 1 of every
// non-zero v (65535 x 65535 >> 16 is 65534), as the stored frames expect.
void Blend(Pixel16* keyed, const Pixel16* background, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    Pixel16& k = keyed[i];
    const Pixel16& b = background[i];
    const uint32_t a = k.alpha, rest = 65535u - a;
    k.red = uint16_t((uint32_t(b.red) * rest + uint32_t(k.red) * a) >> 16);
    k.green = uint16_t((uint32_t(b.green) * rest + uint32_t(k.green) * a) >> 16);
    k.blue = uint16_t((uint32_t(b.blue) * rest + uint32_t(k.blue) * a) >> 16);
  }
}

}  // namespace

int KeyingEngine::BlendRowOverBackground(Pixel16* keyed, const Pixel16* background, int32_t row,
                                         int32_t x, int32_t count) {
  Blend(keyed, background, count);
  return WriteResultRow(keyed, row, x, count);
}

int KeyingEngine::BlendRowOverBackgroundAlt(Pixel16* keyed, const Pixel16* background, int32_t row,
                                            int32_t x, int32_t count) {
  Blend(keyed, background, count);
  return WriteResultRowAlt(keyed, row, x, count);
}

bool KeyingEngine::ProcessRows(int) {
  const bool keyed = engineView == 0 || engineView == 1;
  const bool wantSource = keyed || engineView == 2;
  const bool wantBackground = keyed || engineView == 3;
  // At least one pixel: an empty area still takes its buffers, and returns true.
  const int32_t bytes = int32_t(sizeof(Pixel16)) * (frameWidth > 0 ? frameWidth : 1);
  void *sourceHandle = nullptr, *backgroundHandle = nullptr;
  Pixel16* source = nullptr;
  Pixel16* background = nullptr;
  if (wantSource) {
    source = static_cast<Pixel16*>(AllocateEngineBlock(bytes, &sourceHandle));
    if (!source) return false;
  }
  if (wantBackground) {
    background = static_cast<Pixel16*>(AllocateEngineBlock(bytes, &backgroundHandle));
    if (!background) {
      if (source) FreeEngineBlock(sourceHandle);
      return false;
    }
  }
  bool result = true;
  if (frameWidth >= 0 && frameHeight >= 0) {
    const int32_t last = areaTop + frameHeight;
    if (engineView == 2 || engineView == 3) {
      for (int32_t y = areaTop; y < last; ++y) {
        Pixel16* row = engineView == 2 ? ReadSourceRow(source, y, areaLeft, frameWidth)
                                       : ReadBackgroundRow(background, y, areaLeft, frameWidth);
        WriteResultRow(row, y, areaLeft, frameWidth);
      }
    } else if (keyed) {
      void* keyedHandle = nullptr;
      auto* out = static_cast<Pixel16*>(AllocateEngineBlock(bytes, &keyedHandle));
      if (!out) {
        result = false;
      } else {
        // The shells' planes once for the frame, not once a row: the model stays as it is.
        ComputeShellPlanes(mainModel);
        // One set of the three rows for each band that may run at once, the first set the one
        // above; short of memory for the others the rows run on this thread alone.
        struct RowSet {
          Pixel16 *source, *background, *out;
          void *sourceHandle, *backgroundHandle, *outHandle;
        };
        std::vector<RowSet> sets{{source, background, out, nullptr, nullptr, nullptr}};
        const int32_t threads = frameHeight > 1 ? RowBandThreads() : 1;
        for (int32_t i = 1; i < threads; ++i) {
          RowSet set{};
          set.source = static_cast<Pixel16*>(AllocateEngineBlock(bytes, &set.sourceHandle));
          set.background = static_cast<Pixel16*>(AllocateEngineBlock(bytes, &set.backgroundHandle));
          set.out = static_cast<Pixel16*>(AllocateEngineBlock(bytes, &set.outHandle));
          sets.push_back(set);
          if (!set.source || !set.background || !set.out) break;
        }
        auto key = [&](const RowSet& set, int32_t first, int32_t end) {
          for (int32_t y = areaTop + first; y < areaTop + end; ++y) {
            ReadSourceRow(set.source, y, areaLeft, frameWidth);
            ReadBackgroundRow(set.background, y, areaLeft, frameWidth);
            ClassifySpan(set.source, set.out, frameWidth, mainModel);
            BlendRowOverBackground(set.out, set.background, y, areaLeft, frameWidth);
          }
        };
        if (sets.size() > 1 && sets.back().source && sets.back().background && sets.back().out) {
          // No more bands run at once than there are sets: each band takes one that is idle.
          std::mutex held;
          std::vector<const RowSet*> idle;
          for (const RowSet& set : sets) idle.push_back(&set);
          RunRowBands(frameHeight, [&](int32_t first, int32_t end) {
            const RowSet* set;
            {
              std::lock_guard<std::mutex> lock(held);
              set = idle.back();
              idle.pop_back();
            }
            key(*set, first, end);
            std::lock_guard<std::mutex> lock(held);
            idle.push_back(set);
          });
        } else {
          key(sets[0], 0, frameHeight);
        }
        for (size_t i = 1; i < sets.size(); ++i)
          for (void* h : {sets[i].sourceHandle, sets[i].backgroundHandle, sets[i].outHandle})
            if (h) FreeEngineBlock(h);
        FreeEngineBlock(keyedHandle);
      }
    }
  }
  if (source) FreeEngineBlock(sourceHandle);
  if (background) FreeEngineBlock(backgroundHandle);
  return result;
}

}  // namespace chromavel
