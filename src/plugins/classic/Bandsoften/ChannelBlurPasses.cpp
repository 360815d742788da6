#include "plugins/classic/Bandsoften/ChannelBlurPasses.h"

namespace classic {

void ChannelBoxPass(int channel, PassDirection direction, const uint8_t* src, uint8_t* dst,
                    float size, int32_t srcRowbytes, int32_t dstRowbytes, const PF_Rect& S,
                    const PF_Rect& R, FilterStatus& status) {
  const bool horizontal = direction == PassDirection::kHorizontal;
  const int B0 = horizontal ? S.left : S.top, B1 = horizontal ? S.right : S.bottom;
  const int first = horizontal ? R.left : R.top, last = horizontal ? R.right : R.bottom;
  const int lineFirst = horizontal ? R.top : R.left, lineLast = horizontal ? R.bottom : R.right;
  const intptr_t srcStep = horizontal ? 4 : srcRowbytes, dstStep = horizontal ? 4 : dstRowbytes;

  const int W = B1 - B0;
  float x = size;
  if (x > float(2 * W + 1)) x = float(2 * W + 1);
  const int f = int(gInData->utils->ansi.floor(x));
  const int half = f / 2;
  const int lo = f - half - 1;
  const float h = x * 0.5f;
  const uint32_t A = uint32_t((double(h) - gInData->utils->ansi.floor(h)) * 256.0);
  const uint32_t C = 256 - A;

  for (int line = lineFirst; line < lineLast; ++line) {
    if (CheckAbort(status)) return;
    const uint8_t* s =
        src + (horizontal ? intptr_t(line) * srcRowbytes : intptr_t(line) * 4) + channel;
    uint8_t* d = dst + (horizontal ? intptr_t(line) * dstRowbytes : intptr_t(line) * 4) + channel;
    auto inside = [&](int p) { return p >= B0 && p < B1; };
    auto value = [&](int p) { return uint32_t(s[intptr_t(p) * srcStep]); };
    uint32_t N = 0, D = 0;
    // The window of the first output, less its leading pixel.
    if (inside(first - lo - 1)) {
      N += A * value(first - lo - 1);
      D += A;
    }
    for (int p = first - lo; p < first + half; ++p)
      if (inside(p)) {
        N += 256 * value(p);
        D += 256;
      }
    for (int j = first; j < last; ++j) {
      const int lead = j + half;
      if (inside(lead)) {
        N += A * value(lead);
        D += A;
      }
      if (D != 0) d[intptr_t(j) * dstStep] = uint8_t(N / D);
      if (inside(lead)) {
        N += C * value(lead);
        D += C;
      }
      if (inside(j - lo)) {
        N -= C * value(j - lo);
        D -= C;
      }
      if (inside(j - lo - 1)) {
        N -= A * value(j - lo - 1);
        D -= A;
      }
    }
  }
}

void ChannelGaussianPass(int channel, PassDirection direction, const uint8_t* src, uint8_t* dst,
                         int32_t srcRowbytes, int32_t dstRowbytes, const PF_Rect& S,
                         const PF_Rect& R, const BlurKernel& kernel, FilterStatus& status) {
  switch (channel) {
    case kAlpha:
      return GaussianPass<kSetAlpha, false>(direction, src, dst, srcRowbytes, dstRowbytes, S, R,
                                            kernel, status);
    case kRed:
      return GaussianPass<kSetRed, false>(direction, src, dst, srcRowbytes, dstRowbytes, S, R,
                                          kernel, status);
    case kGreen:
      return GaussianPass<kSetGreen, false>(direction, src, dst, srcRowbytes, dstRowbytes, S, R,
                                            kernel, status);
    default:
      return GaussianPass<kSetBlue, false>(direction, src, dst, srcRowbytes, dstRowbytes, S, R,
                                           kernel, status);
  }
}

}  // namespace classic
