#include "plugins/fx/Keystrike/KeyText.h"

#include "plugins/AELib/FixedMath.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace fx {

using aelib::MulDiv;

bool ReadTextSettings(const uint8_t* bytes, size_t size, TextSettings& out, std::string& error) {
  if (size != kTextRecordSize) {
    error = "text record: size " + std::to_string(size) + ", 516 expected";
    return false;
  }
  const uint8_t n = bytes[0];
  if (n > 31) {
    error = "text record: font name length " + std::to_string(n) + ", 0-31 allowed";
    return false;
  }
  if (bytes[259] > 2) {
    error = "text record: alignment " + std::to_string(bytes[259]) + ", 0-2 allowed";
    return false;
  }
  const uint8_t* text = bytes + 260;
  const void* end = std::memchr(text, 0, kTextRecordSize - 260);
  if (!end) {
    error = "text record: text without its ending 0 in 255 characters";
    return false;
  }
  out.face.assign(reinterpret_cast<const char*>(bytes + 1), n);
  out.style = bytes[256];
  out.alignment = bytes[259];
  out.text.assign(reinterpret_cast<const char*>(text),
                  size_t(static_cast<const uint8_t*>(end) - text));
  return true;
}

void WriteTextSettings(const TextSettings& s, uint8_t out[kTextRecordSize]) {
  std::memset(out, 0, kTextRecordSize);
  const size_t n = std::min<size_t>(s.face.size(), 31);
  out[0] = uint8_t(n);
  std::memcpy(out + 1, s.face.data(), n);
  out[256] = s.style;
  out[257] = 1;
  out[259] = s.alignment;
  std::memcpy(out + 260, s.text.data(), std::min<size_t>(s.text.size(), kMaxText));
}

ParsedText ParseMarkup(const char* text) {
  ParsedText p;
  uint8_t attrs = 0;
  for (const char* c = text; *c && p.count < kMaxText; ++c) {
    if (*c == '\\') {
      const char code = c[1];
      if (!code) break;
      ++c;
      switch (code) {
        case 'b':
        case 'B':
          attrs ^= kAttrBlinking;
          continue;
        case 'i':
        case 'I':
          attrs ^= kAttrInverted;
          continue;
        case 'r':
        case 'R':
          attrs ^= kAttrReversing;
          continue;
        case '\\':
          break;
        default:
          continue;
      }
    }
    p.chars[p.count] = *c;
    p.attrs[p.count++] = attrs;
  }
  return p;
}

uint32_t HashText(const char* chars, int32_t count, uint32_t seed) {
  uint32_t h = seed;
  for (int32_t i = 0; i < count; ++i) h = ((h << 4) | (h >> 28)) + uint8_t(chars[i]);
  return h;
}

KeyText::KeyText(GlyphSource& glyphs, const TextSettings& settings, const KeyTextStyle& style)
    : mGlyphs(glyphs), mStyle(style) {
  const double hf = style.heightFactor;
  if (!(hf > 0.0) || !(style.widthFactor > 0.0)) return;
  if (!glyphs.MakeFont(settings.face.c_str(), settings.style, style.widthFactor, hf)) return;
  mFont = true;
  int32_t a = 0, d = 0, l = 0;
  glyphs.Metrics(a, d, l);
  mAscent = int32_t(a * 65536.0 / hf);
  mDescent = int32_t(d * 65536.0 / hf);
  mLeading = int32_t(l * 65536.0 / hf);
  mWidthN = CharWidth('n');
  mPairs = glyphs.KerningPairs();
}

int32_t KeyText::CharWidth(char c) {
  if (!mFont) return 0;
  return int32_t(int64_t(mGlyphs.Extent(&c, 1)) * 65536);
}

int32_t KeyText::Kerning(char a, char b) const {
  if (!mStyle.kerning) return 0;
  for (const KerningPair& p : mPairs)
    if (p.first == uint8_t(a) && p.second == uint8_t(b)) return p.amount * 65536;
  return 0;
}

int32_t KeyText::Advance(int32_t width) const {
  const double d = std::fabs(mStyle.tracking);
  return d > 1.0 ? width + int32_t((d - 1.0) * mWidthN) : int32_t(d * width);
}

void KeyText::SetText(const ParsedText& text) {
  mText = text;
  mHash = HashText(text.chars, text.count, 0x84F30C72u);
  for (int32_t i = 0; i <= kMaxText + 1; ++i) mRecords[i] = CharRecord{};
  for (int32_t i = 0; i <= text.count; ++i) {
    mRecords[i].attrs = i < text.count ? text.attrs[i] : 0;
    mRecords[i].next = i + 1;
  }
  mFirst = 0;
  mRandom = false;
}

void KeyText::Layout() {
  const int32_t n = mText.count;
  const bool rev = mStyle.tracking < 0;
  const double d = std::fabs(mStyle.tracking);
  const int32_t align = mStyle.alignment;
  const int32_t lineHeight =
      int32_t(double(mAscent + mDescent + mLeading) * mStyle.leading * mStyle.heightFactor);
  int32_t base = 0;
  for (int32_t start = 0; start <= n;) {
    int32_t end = start;
    while (end < n && mText.chars[end] != '\r') ++end;
    int32_t g = 0, lo = INT_MAX, hi = INT_MIN, lastPen = 0, lastWidth = 0;
    for (int32_t i = start; i <= end; ++i) {
      const char c = i < n ? mText.chars[i] : 0;
      const int32_t w = i == end ? mWidthN : CharWidth(c);
      const int32_t adv = Advance(w);
      if (i != start) {
        if (align == 0 && rev) g -= adv;
        if (align == 1) g += rev ? -adv / 2 : adv / 2;
        if (align == 2 && !rev) g += adv;
        g += Kerning(mText.chars[i - 1], c);
      }
      CharRecord& r = mRecords[i];
      r.x = align == 0 ? g : align == 1 ? g - w / 2 : g - w;
      r.y = base;
      r.width = w;
      if (i == end) break;
      lo = std::min(lo, g), hi = std::max(hi, g);
      lastPen = g, lastWidth = w;
      if (align == 0 && !rev) g += adv;
      if (align == 2 && rev) g -= adv;
      if (align == 1) g += rev ? -adv / 2 : adv / 2;
    }
    int32_t u = 0;
    const int32_t firstWidth = mRecords[start].width;
    if (align == 1) {
      if (lo <= hi) u = rev ? (hi - lo) / 2 : (lo - hi) / 2;
    } else if (align == 0 && rev) {
      u = d > 1.0 ? -firstWidth : -int32_t(d * firstWidth);
    } else if (align == 2 && !rev) {
      u = -lastPen;
    } else if (align == 2 && rev) {
      u = (d > 1.0 ? lastWidth : int32_t(d * lastWidth)) - lastPen;
    }
    for (int32_t i = start; i <= end; ++i) mRecords[i].x += u;
    base += lineHeight;
    start = end + 1;
  }
}

void KeyText::Shuffle() {
  const int32_t n = mText.count;
  int32_t list[kMaxText + 1], original[kMaxText + 1];
  int32_t m = 0;
  for (int32_t i = 0; i < n; ++i) {
    original[i] = i;
    if (mText.chars[i] != ' ' && mText.chars[i] != '\r') list[m++] = i;
  }
  aelib::MersenneTwister mt;
  mt.Seed(mHash);
  for (int32_t a = 0; a + 1 < m; ++a) {
    const int32_t j = a + int32_t(mt.Next() % uint32_t(m - a));
    const int32_t p = list[a], q = list[j];
    std::swap(mText.chars[p], mText.chars[q]);
    std::swap(mText.attrs[p], mText.attrs[q]);
    std::swap(mRecords[p], mRecords[q]);
    std::swap(original[p], original[q]);
  }
  // The index now holding the character at each place of the stored text.
  int32_t now[kMaxText + 2];
  for (int32_t i = 0; i < n; ++i) now[original[i]] = i;
  now[n] = n;
  mFirst = now[0];
  for (int32_t p = 0; p < n; ++p) mRecords[now[p]].next = now[p + 1];
  mRandom = true;
}

int32_t KeyText::TypedCount(int32_t completion, int32_t variation, double spaceScale) const {
  const int32_t n = mText.count;
  if (completion <= 0) return 0;
  int32_t cost[kMaxText + 1];
  const int32_t space = int32_t(spaceScale * 65536.0);
  for (int32_t k = 0; k < n; ++k) {
    const char c = mText.chars[k];
    cost[k] = c != '\r' && mRecords[k].width == 0 ? 0 : c == ' ' || c == '\r' ? space : 65536;
  }
  aelib::MersenneTwister mt;
  mt.Seed(HashText(mText.chars, n, 0x56A92B0Du));
  for (int32_t k = 0; k + 1 < n; ++k) {
    if (cost[k] <= 0) continue;
    const int32_t r = int32_t(mt.Next() & 0xFFFF);
    const int32_t b = MulDiv(r, variation, 65536);
    cost[k] = std::max<int32_t>(0, cost[k] + 65536 - 2 * b);
  }
  int64_t total = 0;
  for (int32_t k = 0; k < n; ++k) total += cost[k];
  int64_t budget = int64_t(completion) * total / 65536 + 1;
  int32_t t = 0;
  while (t < n && budget > 0) budget -= cost[t++];
  return t;
}

void KeyText::SetOrigin(int32_t ox, int32_t oy) {
  mOx = int32_t(int64_t(ox) << mStyle.shift);
  mOy = int32_t(int64_t(oy) << mStyle.shift);
}

void KeyText::DrawTyped(int32_t typed) {
  const int32_t n = mText.count;
  BitRaster& raster = mGlyphs.Raster();
  for (int32_t i = 0; i <= n; ++i) mRecords[i].typed = i < typed;
  const bool visible = mStyle.blinkVisible;
  const int32_t ascent = int32_t(Ascent());
  auto boxed = [&](int32_t i) {
    const CharRecord& r = mRecords[i];
    return i < n && r.typed && mText.chars[i] != '\r' &&
           ((r.attrs & kAttrInverted) || ((r.attrs & kAttrReversing) && !visible));
  };
  // Inverse boxes over each run of inverted characters, in text order.
  int32_t lo = INT_MAX, hi = INT_MIN, runBase = 0;
  auto close = [&] {
    if (lo > hi) return;
    raster.Fill(lo - 2, runBase - ascent, hi + 2, runBase + int32_t(Descent() + Leading()) + 1,
                true);
    lo = INT_MAX, hi = INT_MIN;
  };
  int32_t i = mFirst;
  for (int32_t step = 0; step <= n && i <= n; ++step, i = mRecords[i].next) {
    if (!boxed(i)) {
      close();
      continue;
    }
    const CharRecord& r = mRecords[i];
    lo = std::min(lo, (r.x + mOx) >> 16);
    hi = std::max(hi, (r.x + mOx + r.width) >> 16);
    runBase = (r.y + mOy) >> 16;
  }
  close();
  for (int32_t r = 0; r < typed && r < n; ++r) {
    const char c = mText.chars[r];
    if (c == '\r') continue;
    const uint8_t a = mRecords[r].attrs;
    if (!visible && (a & kAttrBlinking) && !(a & kAttrReversing)) continue;
    const bool clear = (a & kAttrInverted) || ((a & kAttrReversing) && !visible);
    mGlyphs.Draw((mRecords[r].x + mOx) >> 16, ((mRecords[r].y + mOy) >> 16) - ascent, &c, 1,
                 !clear);
  }
  mGlyphs.Flush();
  // The bounding box of every character.
  int32_t l = INT_MAX, t = INT_MAX, rt = INT_MIN, b = INT_MIN;
  for (int32_t k = 0; k < n; ++k) {
    const CharRecord& r = mRecords[k];
    const int32_t x = (r.x + mOx) / 65536, base = (r.y + mOy) / 65536;
    l = std::min(l, x);
    rt = std::max(rt, x + r.width / 65536);
    t = std::min(t, int32_t(base - Ascent()));
    b = std::max(b, int32_t(base + Descent()));
  }
  if (n == 0) return;
  const int32_t wide = 16 << mStyle.shift;
  mBox[0] = l - wide, mBox[1] = t - wide, mBox[2] = rt + wide, mBox[3] = b + wide;
}

void KeyText::DrawCursor(int32_t p) {
  const int32_t mode = mStyle.cursor;
  if (mode == kNoCursor || mode < kBox || mode > kVerticalLine) return;
  const int32_t S = 1 << mStyle.shift;
  const bool leading = mode == kLeadingBox || mode == kLeadingUnderline || mode == kVerticalLine;
  int32_t at = p, w = 0;
  if (!leading && p > 0 && mText.chars[p - 1] != '\r') {
    at = p - 1;
    w = mRecords[at].width;
  } else if (mode == kVerticalLine) {
    w = (2 * S) << 16;
  } else {
    w = mRandom ? mRecords[p].width : mWidthN;
  }
  const CharRecord& r = mRecords[at];
  const int32_t left = (r.x + mOx) >> 16, right = (r.x + mOx + w) >> 16;
  const int32_t base = (r.y + mOy) >> 16;
  int32_t top = 0, bottom = 0;
  if (mode == kUnderline || mode == kLeadingUnderline) {
    top = base + 2 * S;
    bottom = top + 4 * S;
  } else {
    top = base - int32_t(Ascent());
    bottom = top + int32_t((mAscent + mDescent) / 65536.0 * mStyle.heightFactor);
  }
  mGlyphs.Flush();
  mGlyphs.Raster().Invert(left, top, right, bottom);
}

void KeyText::Erode(int32_t amount) {
  BitRaster& raster = mGlyphs.Raster();
  const int32_t l = mBox[0], t = mBox[1], r = mBox[2], b = mBox[3];
  if (r <= l || b <= t || r <= 0 || b <= 0 || l >= raster.width || t >= raster.height) return;
  const int32_t s = mStyle.shift;
  aelib::MersenneTwister mt;
  mt.Seed(mHash);
  const int64_t iterations =
      int64_t(std::floor(amount / 65536.0 * double(b - t) * double(r - l))) * (8 >> std::max(s, 1));
  const int32_t block = s > 0 ? (1 << s) + 1 : 1;
  for (int64_t k = 0; k < iterations; ++k) {
    const int32_t x = l + int32_t(mt.Next() % uint32_t(r - l));
    const int32_t y = t + int32_t(mt.Next() % uint32_t(b - t));
    if (!raster.Inside(x, y) || !raster.Get(x, y)) continue;
    bool edge = false;
    for (int32_t dy = -1; dy <= 1 && !edge; ++dy)
      for (int32_t dx = -1; dx <= 1 && !edge; ++dx)
        if ((dx || dy) && raster.Inside(x + dx, y + dy) && !raster.Get(x + dx, y + dy)) edge = true;
    if (!edge) continue;
    const int32_t x0 = x - (block - 1) / 2, y0 = y - (block - 1) / 2;
    raster.Fill(x0, y0, x0 + block, y0 + block, false);
  }
}

void CutRasterLines(BitRaster& r, int32_t s, int32_t limit, int32_t height, int32_t ratio,
                    int32_t phase, int32_t contrast, bool easy, aelib::ChannelBuffer& c) {
  const int32_t S = 1 << s;
  const int32_t h = std::max(height, 131072);
  int32_t P = int32_t(int64_t(h) * S / 8192);
  int32_t L = int32_t(int64_t(aelib::FixMul(h, ratio)) * S / 8192);
  const int32_t q = 8 * S;
  auto round = [q](int32_t v) { return (v + q / 2) / q * q; };
  if (easy) P = round(P), L = round(L);
  if (P <= 0) return;
  double deg = std::fmod(phase / 65536.0, 360.0);
  if (deg < 0) deg += 360.0;
  int32_t o = P - int32_t(P * (deg / 360.0));
  if (easy) o = round(o);
  std::vector<uint8_t> kept(size_t(r.height), 0);
  for (int32_t y = 0; y < r.height; ++y) {
    if (o < L)
      r.ClearRow(y);
    else
      kept[size_t(y)] = 1;
    o = (o + 8) % P;
  }
  const int32_t sub = int32_t(int64_t(contrast) * 256 / 65536) >> (2 * s);
  const int32_t w = std::min(limit, r.width);
  for (int32_t Y = 0; Y < r.height; ++Y) {
    if (!kept[size_t(Y)] || (Y >> s) >= c.Height()) continue;
    for (int32_t X = 0; X < w; ++X) {
      if (!r.Get(X, Y) || (X >> s) >= c.Width()) continue;
      uint8_t& v = c.At(X >> s, Y >> s);
      v = uint8_t(std::max(0, v - sub));
    }
  }
}

void FadeCoverage(aelib::ChannelBuffer& c, int32_t mode, int32_t completion, int32_t size) {
  const int32_t W = c.Width(), H = c.Height();
  const int64_t z = int64_t(size) + 1;
  const int32_t f = int32_t(65536 / z);
  auto fade = [&](int32_t v, int64_t pos, int64_t front, int64_t edge, bool forward) -> int32_t {
    if (forward) {
      if (edge >= pos) return 0;
      if (pos < front) return int32_t(int64_t(v) * MulDiv(int32_t(pos - edge), f, 65536) / 65536);
      return v;
    }
    if (pos >= edge) return 0;
    if (front < pos) return int32_t(int64_t(v) * MulDiv(int32_t(edge - pos), f, 65536) / 65536);
    return v;
  };
  for (int32_t y = 0; y < H; ++y) {
    for (int32_t x = 0; x < W; ++x) {
      uint8_t& v = c.At(x, y);
      if (v == 0) continue;
      int32_t out = v;
      switch (mode) {
        case 1:
          out = int32_t(int64_t(v) * (65536 - completion) / 65536);
          break;
        case 2: {
          const int64_t F = int64_t(completion) * (H + z);
          out = fade(v, int64_t(y) << 16, F, F - (z << 16), true);
          break;
        }
        case 3: {
          const int64_t F = (int64_t(H) << 16) - int64_t(completion) * (H + z);
          out = fade(v, int64_t(y) << 16, F, F + (z << 16), false);
          break;
        }
        case 4: {
          const int64_t F = int64_t(completion) * (W + z);
          out = fade(v, int64_t(x) << 16, F, F - (z << 16), true);
          break;
        }
        case 5: {
          const int64_t F = (int64_t(W) << 16) - int64_t(completion) * (W + z);
          out = fade(v, int64_t(x) << 16, F, F + (z << 16), false);
          break;
        }
        default:
          break;
      }
      v = uint8_t(std::clamp(out, 0, 255));
    }
  }
}

void ScatterDots(aelib::ChannelBuffer& c, int32_t amount) {
  aelib::ChannelBuffer out(c.Width(), c.Height());
  out.Clear();
  aelib::MersenneTwister mt;
  mt.Seed(0xDEADBEEFu);
  auto average = [&mt] {
    uint32_t sum = 0;
    for (int32_t k = 0; k < 4; ++k) sum += mt.Next() & 0xFFFF;
    return int32_t(sum / 4);
  };
  for (int32_t y = 0; y < c.Height(); ++y) {
    for (int32_t x = 0; x < c.Width(); ++x) {
      const uint8_t v = c.At(x, y);
      if (v == 0) {
        for (int32_t k = 0; k < 8; ++k) mt.Next();
        continue;
      }
      const int32_t e1 = average();
      const int32_t dx = MulDiv(2 * e1 - 65536, amount, 65536) / 65536;
      const int32_t e2 = average();
      const int32_t dy = MulDiv(2 * e2 - 65536, amount, 65536) / 65536;
      const int32_t tx = x + dx, ty = y + dy;
      if (tx >= 0 && ty >= 0 && tx < c.Width() && ty < c.Height()) out.At(tx, ty) = v;
    }
  }
  c = out;
}

}  // namespace fx
