/*
 * Fills a destination port by asking, for each of its pixels, which source position the tracker
 * transform points to. ShiftPortByTransform checks the depths and picks the one-byte or four-byte
 * instance of ShiftPort, which holds both pixel locks for the whole pass. The two ports must not
 * share pixels, because a pixel already written could be sampled again for a later one.
 */
#include "imageops/frameops/PortShift.h"

#include <cstring>

#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"

namespace {

// The one loop of both pixel sizes: kBytes bytes a pixel, each treated alike.
//
// Bilinear weights are 255 - a and a (not 256 - a) over a sum divided by 65536, so a fractional
// position gives up to about 0.8 percent less than the exact interpolation; kept, as the stabilised
// frames are compared with earlier results.
template <int kBytes>
void ShiftPort(const GrPortPtr& source, const GrPortPtr& destination, const TrackerSignature& t) {
  StLockPxls sl(source, kLockRead, kLockWait), dl(destination, kLockWrite, kLockWait);
  const uint8_t* sb = reinterpret_cast<const uint8_t*>(sl.GetBaseAddr());
  uint8_t* db = reinterpret_cast<uint8_t*>(dl.GetBaseAddr());
  const ptrdiff_t sRow = source->GetRowBytes(), dRow = destination->GetRowBytes();
  const Rect b = source->Bounds();
  const double left = b.left, top = b.top, right = b.right, bottom = b.bottom;
  const double width = right - left, height = bottom - top;
  const auto pixel = [&](SInt32 col, SInt32 row) {
    return sb + ptrdiff_t(row - b.top) * sRow + ptrdiff_t(col - b.left) * kBytes;
  };
  for (SInt32 y = 0; y < destination->GetHeight(); ++y) {
    uint8_t* out = db + ptrdiff_t(y) * dRow;
    for (SInt32 x = 0; x < destination->GetWidth(); ++x, out += kBytes) {
      // Works backwards, from destination to source: scale, rotate about the centre, then add
      // centre and offset. With centerX 100, scaleX 2, offsetX 5 and no rotation, x 110 samples 20
      // + 100 + 5 = 125, so a scale above 1 makes the picture smaller.
      double dx = (x - double(t.centerX)) * double(t.scaleX);
      double dy = (y - double(t.centerY)) * double(t.scaleY);
      if (t.hasRotation) {
        const double rx = dx * double(t.cosine) - dy * double(t.minusSin);
        const double ry = dx * double(t.minusSin) + dy * double(t.cosine);
        dx = rx, dy = ry;
      }
      double sx = dx + double(t.centerX) + double(t.offsetX);
      double sy = dy + double(t.centerY) + double(t.offsetY);
      // Far outside (or not a number): background, before any conversion to an integer.
      if (!(sx > -1e9 && sx < 1e9 && sy > -1e9 && sy < 1e9)) {
        std::memset(out, 0, kBytes);
        continue;
      }
      // Cut toward zero before the bounds test, so with left at 0 a position of -0.4 counts as
      // column 0.
      if (t.wholePixels) sx = double(SInt64(sx)), sy = double(SInt64(sy));
      bool inside = left <= sx && sx < right && top <= sy && sy < bottom;
      // The width or height is applied once, so a position further out becomes background: in
      // bounds 0 to 100, -30 wraps to 70, but 250 reaches 150 and is dropped.
      if (!inside && t.wrapEdges) {
        if (sx >= right)
          sx -= width;
        else if (sx < left)
          sx += width;
        if (sy >= bottom)
          sy -= height;
        else if (sy < top)
          sy += height;
        inside = left <= sx && sx < right && top <= sy && sy < bottom;
      }
      if (!inside) {
        std::memset(out, 0, kBytes);
        continue;
      }
      // Blending reads the pixel to the right and the one below, so the last column and row take
      // the plain copy instead.
      if (!t.wholePixels && sx < right - 1 && sy < bottom - 1) {
        // Positions in 1/256 pixel: 10.25 becomes 2624, which is column 10 and weight 64.
        const SInt32 fx = SInt32(sx * 256), fy = SInt32(sy * 256);
        const UInt32 a = UInt32(fx) & 255, bw = UInt32(fy) & 255;
        const uint8_t* p00 = pixel(fx >> 8, fy >> 8);
        // Exact hits are copied, as the weights would darken them: a flat 200 blends to 198.
        if (a == 0 && bw == 0) {
          std::memcpy(out, p00, kBytes);
          continue;
        }
        const uint8_t* p01 = p00 + kBytes;
        const uint8_t* p10 = p00 + sRow;
        const uint8_t* p11 = p10 + kBytes;
        for (int k = 0; k < kBytes; ++k) {
          const UInt32 v = (p00[k] * (255 - bw) * (255 - a) + p01[k] * (255 - bw) * a +
                            p10[k] * bw * (255 - a) + p11[k] * bw * a + 32767) >>
                           16;
          out[k] = uint8_t(v > 255 ? 255 : v);
        }
      } else {
        std::memcpy(out, pixel(SInt32(sx), SInt32(sy)), kBytes);
      }
    }
  }
}

}  // namespace

bool ShiftPortByTransform(const GrPortPtr& source, const GrPortPtr& destination,
                          const TrackerSignature& transform) {
  const SInt32 depth = source->GetPixelDepth();
  if (depth != destination->GetPixelDepth() || (depth != 8 && depth != 32))
    ThrowLException(kGenericError, "port shift: ports of {} and {} bits, both 8 or 32 needed",
                    depth, destination->GetPixelDepth());
  if (depth == 8)
    ShiftPort<1>(source, destination, transform);
  else
    ShiftPort<4>(source, destination, transform);
  return true;
}
