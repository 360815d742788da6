#include "pixel/convolve/Convolve.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "pixel/common/PixelMath.h"
#include "pixel/common/RowBands.h"
#include "pixel/convolve/ConvolveReference.h"
#include "pixel/convolve/ConvolveRows.h"

namespace convolve {

namespace {

// Lines [first, last) a band, on the row workers (pixel/common/RowBands.h), for passes whose every
// line reads planes the pass does not write: the bands' bytes are the one thread's.
template <class Band>
void InBands(int32_t lines, Band&& band) {
  constexpr int32_t kMinBandLines = 16;  // fewer lines a thread are not worth the hand-over
  pixel::RowBands::Get().Run(lines, kMinBandLines, band);
}

}  // namespace

bool PickChannels(int32_t depth, int32_t selector, const uint8_t* channelOffsets,
                  ChannelPick& pick) {
  if (depth == 8) {
    pick = {Variant::kByte, 0};
    return true;
  }
  if (depth != 32 || selector < 0 || selector > 5) return false;
  if (selector == kChannelRgb) {
    pick = {Variant::kRgb, 0};
  } else if (selector == kChannelRgba) {
    pick = {Variant::kRgba, 0};
  } else {
    const int32_t index = selector - 1;  // A, R, G, B
    pick = {Variant::kOneChannel, channelOffsets ? channelOffsets[index] : index};
  }
  return true;
}

void MergeRow(uint8_t* destination, const uint8_t* result, int32_t width, const ChannelPick& pick,
              uint32_t setBits) {
  if (pick.variant == Variant::kByte || (pick.variant == Variant::kRgba && setBits == 0)) {
    std::memcpy(destination, result, size_t(width) * (pick.variant == Variant::kByte ? 1 : 4));
    return;
  }
  // Little-endian words: byte k of a pixel is bits 8k to 8k + 7.
  const uint32_t take = pick.variant == Variant::kRgb    ? 0x00FFFFFFu
                        : pick.variant == Variant::kRgba ? 0xFFFFFFFFu
                                                         : 0xFFu << (8 * pick.byteOffset);
  for (int32_t x = 0; x < width; ++x) {
    uint32_t d, r;
    std::memcpy(&d, destination + 4 * x, 4);
    std::memcpy(&r, result + 4 * x, 4);
    d = (r & take) | (d & ~take) | setBits;
    std::memcpy(destination + 4 * x, &d, 4);
  }
}

const double* ByteToDoubleTable() {
  static const struct Table {
    double v[256];
    Table() {
      for (int i = 0; i < 256; ++i) v[i] = i;
    }
  } table;
  return table.v;
}

void FillPadded(const Plane& source, const Plane& padded, int32_t dh, int32_t dv) {
  const int32_t size = source.depth == 8 ? 1 : 4;
  const int32_t w = source.width, h = source.height;
  for (int32_t y = 0; y < padded.height; ++y) {
    const int32_t sy = std::clamp(y - dv, 0, h - 1);
    const uint8_t* s = source.pixels + sy * source.stride;
    uint8_t* d = padded.pixels + y * padded.stride;
    for (int32_t x = 0; x < dh; ++x) std::memcpy(d + x * size, s, size_t(size));
    std::memcpy(d + dh * size, s, size_t(w * size));
    for (int32_t x = dh + w; x < padded.width; ++x)
      std::memcpy(d + x * size, s + (w - 1) * size, size_t(size));
  }
}

namespace {

// The bytes of a pixel a variant processes, and the pixel's size.
struct Bytes {
  int32_t size;
  int32_t count;
  int32_t offset[4];
};
Bytes BytesOf(const ChannelPick& pick) {
  switch (pick.variant) {
    case Variant::kByte:
      return {1, 1, {0}};
    case Variant::kRgb:
      return {4, 3, {0, 1, 2}};
    case Variant::kOneChannel:
      return {4, 1, {pick.byteOffset}};
    case Variant::kRgba:
      return {4, 4, {0, 1, 2, 3}};
  }
  return {1, 0, {0}};
}

uint8_t Clamp255(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

using reference::StoreRounded;
using reference::StoreTruncated;

enum class Store { kTruncate, kRound };

// The two passes of kinds 2 and 3; sharpen adds centre x the port's own byte to the column sum.
bool Separable(const Plane& port, const Plane& scratch, const ConvolutionKernel& kernel,
               const ChannelPick& pick, bool sharpen) {
  const int32_t w = scratch.width, h = scratch.height;
  int32_t kw = kernel.width, kh = kernel.height;
  const bool limited = !sharpen && pick.variant == Variant::kRgba;
  if (limited) {
    // Shortened to the plane, and to an odd size so the window stays centred.
    kw = std::min(kw, w - 1);
    kh = std::min(kh, h - 1);
    if (kw % 2 == 0) --kw;
    if (kh % 2 == 0) --kh;
    if (kw < 1 || kh < 1) return false;
  } else if (w - kw < 1 || h - kh < 1) {
    return false;
  }
  const int32_t hx = kw / 2, hy = kh / 2;
  const int32_t step = pick.variant == Variant::kByte ? 1 : 4, n = w * step;
  const double* hw = kernel.separable.horizontal;
  const double* vw = kernel.separable.vertical;
  // One tap of weight 1 each way (a Gaussian of radius 0) gives every byte back as it was.
  if (kw == 1 && kh == 1 && hw[0] == 1.0 && vw[0] == 1.0) return true;
  const ConvolveRowFns& rows = ConvolveRows();
  const Store store = sharpen || pick.variant == Variant::kRgb || pick.variant == Variant::kRgba
                          ? Store::kTruncate
                          : Store::kRound;
  const size_t wide = static_cast<size_t>((w + 2 * hx) * step);
  std::vector<double> line(wide), sums(static_cast<size_t>(n));
  std::vector<uint8_t> padded(std::max(wide, size_t(6 * hx * step)));
  std::vector<uint8_t> result(static_cast<size_t>(n));
  // Every byte of a row is converted and stored; MergeRow keeps the ones the pick leaves. A double
  // from a byte is exact, the value ByteToDoubleTable holds.
  auto toBytes = [&](const double* v, uint8_t* out, int32_t count) {
    if (store == Store::kRound)
      for (int32_t j = 0; j < count; ++j) out[j] = StoreRounded(v[j]);
    else
      for (int32_t j = 0; j < count; ++j) out[j] = StoreTruncated(v[j]);
  };

  // Non-negative symmetric weights (the Gaussian's) take the byte rows where the set has them.
  ByteTaps across, down;
  const bool byteRows =
      !sharpen && rows.tapsStep && PrepareByteTaps(hw, kw, store == Store::kRound, across);
  const bool byteColumns =
      !sharpen && rows.tapsColumn && PrepareByteTaps(vw, kh, store == Store::kRound, down);

  // A plain copy (one byte per pixel, or RGBA without set bits) lets the rows write in place.
  const bool direct = pick.variant == Variant::kByte || pick.variant == Variant::kRgba;
  // Rows: the edge pixels repeat where the window reaches past the row.
  // The byte rows read the interior of a row where it lies (the window of output x is pixels
  // x - hx .. x + hx) and only the hx outputs at each end from padded copies of the ends: a copy
  // of the whole row cost more than the ends' extra calls.
  const bool inRow = byteRows && w >= 2 * hx + 1;
  const int32_t ends = 3 * hx * step, inner = (w - 2 * hx) * step;
  // Row y of port into d (a row of scratch, or of the banded form's ring).
  auto rowPass = [&](int32_t y, uint8_t* d) {
    const uint8_t* s = port.pixels + y * port.stride;
    if (inRow) {
      uint8_t* out = direct ? d : result.data();
      uint8_t* left = padded.data();
      uint8_t* right = padded.data() + ends;
      for (int32_t i = 0; i < hx; ++i) {
        std::memcpy(left + i * step, s, size_t(step));
        std::memcpy(right + (2 * hx + i) * step, s + (w - 1) * step, size_t(step));
      }
      std::memcpy(left + hx * step, s, size_t(2 * hx * step));
      std::memcpy(right, s + (w - 2 * hx) * step, size_t(2 * hx * step));
      rows.tapsStep(left, out, hx * step, step, across);
      rows.tapsStep(s, out + hx * step, inner, step, across);
      rows.tapsStep(right, out + (w - hx) * step, hx * step, step, across);
      if (!direct) MergeRow(d, result.data(), w, pick);
      return;
    }
    for (int32_t i = 0; i < hx; ++i) {
      std::memcpy(&padded[size_t(i * step)], s, size_t(step));
      std::memcpy(&padded[size_t((hx + w + i) * step)], s + (w - 1) * step, size_t(step));
    }
    std::memcpy(&padded[size_t(hx * step)], s, size_t(n));
    if (byteRows) {
      rows.tapsStep(padded.data(), direct ? d : result.data(), n, step, across);
      if (!direct) MergeRow(d, result.data(), w, pick);
    } else {
      for (size_t i = 0; i < wide; ++i) line[i] = double(padded[i]);
      rows.firStep(line.data(), sums.data(), n, step, hw, kw);
      toBytes(sums.data(), result.data(), n);
      MergeRow(d, result.data(), w, pick);
    }
  };
  // The limited form leaves the result in scratch as well; a scratch row takes it once no later
  // output row reads the row pass's bytes there.
  auto copyBack = [&](int32_t from, int32_t to) {
    for (int32_t y = from; y < to; ++y)
      std::memcpy(scratch.pixels + y * scratch.stride, port.pixels + y * port.stride, size_t(n));
  };

  if (byteRows && byteColumns) {
    // Both passes in bands of output rows: the rows a band's columns read are made just before,
    // so they are still in the second-level cache, and the columns go in strips narrow enough
    // that a strip's window of kh rows stays near the first. A row is made before its port row
    // is written (y + hy is ahead of every row a band writes), so working in place is safe.
    //
    // The RGBA form ends with its result in scratch as well, so its rows need not pass through
    // scratch: they go to a ring of the kBandRows + kh - 1 rows a band reads (row u in slot u mod
    // that; a band's rows reach kh - 1 rows past it, and a slot is taken again only by a row
    // beyond every window of the band that needs its old row), and each output row goes to port
    // and scratch at once. The frames are then read once and written twice, not read twice and
    // written three times: at 3840 x 2160 they no longer fit the last-level cache.
    constexpr int32_t kBandRows = 32, kByteStripBytes = 2048;
    const int32_t ringRows = limited ? kBandRows + kh - 1 : 0;
    std::vector<uint8_t> ring(size_t(ringRows) * size_t(n));
    auto madeRow = [&](int32_t u) {
      return limited ? ring.data() + size_t(u % ringRows) * size_t(n)
                     : scratch.pixels + u * scratch.stride;
    };
    std::vector<const uint8_t*> lines(static_cast<size_t>(kh));
    int32_t made = 0;
    for (int32_t y0 = 0; y0 < h; y0 += kBandRows) {
      const int32_t y1 = std::min(h, y0 + kBandRows);
      for (; made < std::min(h, y1 + hy); ++made) rowPass(made, madeRow(made));
      for (int32_t first = 0; first < n; first += kByteStripBytes) {
        const int32_t count = std::min(kByteStripBytes, n - first);
        for (int32_t y = y0; y < y1; ++y) {
          for (int32_t t = 0; t < kh; ++t)
            lines[size_t(t)] = madeRow(std::clamp(y - hy + t, 0, h - 1)) + first;
          uint8_t* d = port.pixels + y * port.stride + first;
          rows.tapsColumn(lines.data(), direct ? d : result.data(), count, down);
          if (!direct) MergeRow(d, result.data(), count / step, pick);
          if (limited) std::memcpy(scratch.pixels + y * scratch.stride + first, d, size_t(count));
        }
      }
    }
    return true;
  }

  for (int32_t y = 0; y < h; ++y) rowPass(y, scratch.pixels + y * scratch.stride);

  // Columns, a strip of them at a time so the ring of kh converted rows stays in the cache; row u
  // of the window is scratch row clamp(u). Each output sees the same operations as over the
  // whole row.
  constexpr int32_t kStripPixels = 64;
  if (byteColumns) {
    // The byte rows read scratch itself; a strip of kh rows stays in the second-level cache.
    constexpr int32_t kByteStripBytes = 4096;
    std::vector<const uint8_t*> lines(static_cast<size_t>(kh));
    for (int32_t first = 0; first < n; first += kByteStripBytes) {
      const int32_t count = std::min(kByteStripBytes, n - first);
      for (int32_t y = 0; y < h; ++y) {
        for (int32_t t = 0; t < kh; ++t)
          lines[size_t(t)] =
              scratch.pixels + std::clamp(y - hy + t, 0, h - 1) * scratch.stride + first;
        rows.tapsColumn(lines.data(), result.data(), count, down);
        MergeRow(port.pixels + y * port.stride + first, result.data(), count / step, pick);
      }
    }
  }
  const int32_t stripBytes = kStripPixels * step;
  std::vector<double> ring(byteColumns ? 0 : size_t(kh) * size_t(stripBytes));
  std::vector<const double*> window(static_cast<size_t>(kh));
  auto slot = [&](int32_t u) { return ((u % kh) + kh) % kh; };
  const double centre = kernel.separable.centre;
  for (int32_t x0 = 0; !byteColumns && x0 < w; x0 += kStripPixels) {
    const int32_t pixels = std::min(kStripPixels, w - x0), count = pixels * step;
    const int32_t first = x0 * step;
    auto load = [&](int32_t u) {
      const uint8_t* s = scratch.pixels + std::clamp(u, 0, h - 1) * scratch.stride + first;
      double* r = &ring[size_t(slot(u)) * size_t(stripBytes)];
      for (int32_t j = 0; j < count; ++j) r[j] = double(s[j]);
    };
    for (int32_t u = -hy; u < hy; ++u) load(u);
    for (int32_t y = 0; y < h; ++y) {
      load(y + hy);
      for (int32_t t = 0; t < kh; ++t)
        window[size_t(t)] = &ring[size_t(slot(y - hy + t)) * size_t(stripBytes)];
      rows.firColumn(window.data(), sums.data(), count, vw, kh);
      uint8_t* d = port.pixels + y * port.stride + first;
      if (sharpen)  // each destination byte is read before it is written
        for (int32_t j = 0; j < count; ++j)
          sums[size_t(j)] = centre * double(d[j]) + sums[size_t(j)];
      toBytes(sums.data(), result.data(), count);
      MergeRow(d, result.data(), pixels, pick);
    }
  }

  if (limited) copyBack(0, h);
  return true;
}

}  // namespace

bool ConvolveGaussian(const Plane& port, const Plane& scratch, const ConvolutionKernel& kernel,
                      const ChannelPick& pick) {
  return Separable(port, scratch, kernel, pick, false);
}

bool ConvolveSharpen(const Plane& port, const Plane& scratch, const ConvolutionKernel& kernel,
                     const ChannelPick& pick) {
  return Separable(port, scratch, kernel, pick, true);
}

void ConvolveCustomKernel(const Plane& padded, const Plane& port, const ConvolutionKernel& kernel,
                          const ChannelPick& pick) {
  const int32_t kw = std::min<int32_t>(kernel.width, kMaxCustomRows);
  const int32_t kh = std::min<int32_t>(kernel.height, kMaxCustomRows);
  const int16_t* weights = kernel.custom.weights;
  const int32_t divisor = kernel.custom.divisor;
  const Bytes bytes = BytesOf(pick);
  const int32_t step = bytes.size, w = port.width;
  const bool wraps = pick.variant == Variant::kRgb || pick.variant == Variant::kRgba;
  const ConvolveRowFns& fns = ConvolveRows();
  // Each output row reads the padded copy alone: bands of rows on the row workers.
  InBands(port.height, [&](int32_t first, int32_t last) {
    const uint8_t* rows[kMaxCustomRows];
    std::vector<uint8_t> out(wraps ? size_t(w * step) : 0);
    for (int32_t y = first; y < last; ++y) {
      for (int32_t r = 0; r < kh; ++r) rows[r] = padded.pixels + (y + r) * padded.stride;
      uint8_t* d = port.pixels + y * port.stride;
      if (wraps) {
        fns.custom16(rows, out.data(), w * step, step, weights, kw, kh, divisor);
        MergeRow(d, out.data(), w, pick);
        continue;
      }
      const int32_t o = bytes.offset[0];
      for (int32_t x = 0; x < w; ++x) {
        int32_t sum = 0;
        for (int32_t r = 0; r < kh; ++r)
          for (int32_t i = 0; i < kw; ++i) {
            const int32_t k = weights[r * kw + i];
            if (k != 0) sum += k * rows[r][(x + i) * step + o];
          }
        if (divisor > 1) sum /= divisor;
        d[x * step + o] = Clamp255(sum);
      }
    }
  });
}

uint8_t BoxStrength(int32_t level) { return uint8_t(int32_t(level * 0.1 * 255)); }

namespace {

// One pass of the box: sums of 2 radius + 1 source bytes along a line, moved one step at a time;
// the source is read through clamp, so its edge bytes repeat.
struct BoxLine {
  const uint8_t* source;
  ptrdiff_t step;  // bytes between neighbours along the line
  int32_t limit;   // positions 0 .. limit - 1 exist
};

template <class Blend>
void BoxPass(const BoxLine& line, int32_t first, int32_t count, int32_t radius, double weight,
             Blend&& blend) {
  auto at = [&](int32_t i) {
    return uint32_t(line.source[std::clamp(i, 0, line.limit - 1) * line.step]);
  };
  uint32_t sum = 0;
  for (int32_t i = first - radius; i <= first + radius; ++i) sum += at(i);
  for (int32_t k = 0; k < count; ++k) {
    const int32_t x = first + k;
    blend(k, uint8_t(int32_t(sum * weight)));
    sum -= at(x - radius);
    sum += at(x + radius + 1);
  }
}

}  // namespace

void ConvolveBox(const Plane& port, const Plane& scratch, const ConvolutionKernel& kernel,
                 const ChannelPick& pick, const Area& area) {
  const double hw = kernel.separable.horizontal[0], vw = kernel.separable.horizontal[1];
  if (hw == 0.0 && vw == 0.0) return;
  if (area.width <= 0 || area.height <= 0) return;
  const int32_t hr = kernel.width / 2, vr = kernel.height / 2;
  const uint8_t s = BoxStrength(kernel.level);
  const int32_t size = pick.variant == Variant::kByte ? 1 : 4;
  // The box loops take the one-channel byte from the fixed B,G,R,A places.
  int32_t offsets[4] = {0, 1, 2, 3}, count = 4;
  if (pick.variant == Variant::kByte) count = 1;
  if (pick.variant == Variant::kRgb) count = 3;
  if (pick.variant == Variant::kOneChannel) {
    static const int32_t kFixed[4] = {3, 2, 1, 0};  // A, R, G, B
    offsets[0] = kFixed[std::clamp(pick.byteOffset, 0, 3)];
    count = 1;
  }
  const bool whole = pick.variant == Variant::kRgb || pick.variant == Variant::kRgba;
  // A new value laid over the old one at strength s; over a transparent pixel the colour goes in
  // as it is. The RGBA form raises alpha toward opaque by s.
  auto store = [&](uint8_t* pixel, int32_t byte, uint8_t value) {
    uint8_t& old = pixel[byte];
    old = whole && pixel[3] == 0 ? value : uint8_t(pixel::Mix(value, old, s));
  };
  auto raiseAlpha = [&](uint8_t* pixel) {
    if (pick.variant == Variant::kRgba) pixel[3] = uint8_t(pixel::Mul255(pixel[3], 255u - s) + s);
  };

  // Pass one: port rows into scratch (or port columns into scratch when only vertical runs).
  const bool horizontal = hw != 0.0;
  // Each pass's lines read the other plane alone: bands of them on the row workers.
  if (horizontal) {
    InBands(area.height, [&](int32_t first, int32_t last) {
      for (int32_t y = first; y < last; ++y) {
        uint8_t* d = scratch.pixels + y * scratch.stride;
        for (int32_t b = 0; b < count; ++b) {
          const int32_t o = offsets[b];
          const BoxLine line{port.pixels + (area.top + y) * port.stride + o, size, port.width};
          BoxPass(line, area.left, area.width, hr, hw,
                  [&](int32_t k, uint8_t v) { store(d + k * size, o, v); });
        }
        if (count == 4)
          for (int32_t k = 0; k < area.width; ++k) raiseAlpha(d + k * size);
      }
    });
  }
  if (vw != 0.0) {
    // Reads what pass one wrote (scratch, clamped to the area), or the port itself.
    const Plane& from = horizontal ? scratch : port;
    const Plane& to = horizontal ? port : scratch;
    const int32_t fromTop = horizontal ? 0 : area.top, fromLeft = horizontal ? 0 : area.left;
    const int32_t limit = horizontal ? scratch.height : port.height;
    const int32_t toTop = horizontal ? area.top : 0, toLeft = horizontal ? area.left : 0;
    InBands(area.width, [&](int32_t first, int32_t last) {
      for (int32_t x = first; x < last; ++x) {
        for (int32_t b = 0; b < count; ++b) {
          const int32_t o = offsets[b];
          const BoxLine line{from.pixels + (fromLeft + x) * size + o, from.stride, limit};
          BoxPass(line, fromTop, area.height, vr, vw, [&](int32_t k, uint8_t v) {
            store(to.pixels + (toTop + k) * to.stride + (toLeft + x) * size, o, v);
          });
        }
        if (count == 4)
          for (int32_t k = 0; k < area.height; ++k)
            raiseAlpha(to.pixels + (toTop + k) * to.stride + (toLeft + x) * size);
      }
    });
  }
  if (!horizontal || vw == 0.0)  // one pass ran: its result is in scratch
    for (int32_t y = 0; y < area.height; ++y)
      std::memcpy(port.pixels + (area.top + y) * port.stride + area.left * size,
                  scratch.pixels + y * scratch.stride, size_t(area.width * size));
}

}  // namespace convolve
