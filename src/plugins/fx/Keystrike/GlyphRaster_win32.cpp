// The glyphs through GDI: a 1-bit top-down DIB section selected into a memory context, white text
// on a transparent background; the raster's bits are the section's own.
#include "plugins/fx/Keystrike/GlyphRaster.h"

#include <windows.h>

#include <cstring>

namespace fx {
namespace {

class GdiGlyphs : public GlyphSource {
 public:
  GdiGlyphs(int32_t width, int32_t height) {
    const int32_t w = (width + 31) / 32 * 32;
    mDC = CreateCompatibleDC(nullptr);
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colours[2];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = w;
    info.header.biHeight = -height;
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    info.header.biCompression = BI_RGB;
    info.colours[1] = RGBQUAD{255, 255, 255, 0};
    void* bits = nullptr;
    if (mDC && w > 0 && height > 0)
      mBitmap = CreateDIBSection(mDC, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                 nullptr, 0);
    if (!mBitmap || !bits) return;
    mOldBitmap = SelectObject(mDC, mBitmap);
    SetTextColor(mDC, RGB(255, 255, 255));
    SetBkMode(mDC, TRANSPARENT);
    SetROP2(mDC, R2_COPYPEN);
    mRaster.bits = static_cast<uint8_t*>(bits);
    mRaster.width = w;
    mRaster.height = height;
    mRaster.stride = w / 8;
    std::memset(bits, 0, size_t(mRaster.stride) * size_t(height));
  }
  ~GdiGlyphs() override {
    if (mOldFont) SelectObject(mDC, mOldFont);
    if (mFont) DeleteObject(mFont);
    if (mOldBitmap) SelectObject(mDC, mOldBitmap);
    if (mBitmap) DeleteObject(mBitmap);
    if (mDC) DeleteDC(mDC);
  }

  BitRaster& Raster() override { return mRaster; }

  bool MakeFont(const char* face, uint8_t style, double wf, double hf) override {
    if (!mRaster.bits) return false;
    LOGFONTA lf{};
    lf.lfHeight = -12;
    lf.lfWeight = (style & kStyleBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (style & kStyleItalic) ? 1 : 0;
    lf.lfUnderline = (style & kStyleUnderline) ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    HFONT probe = CreateFontIndirectA(&lf);
    TEXTMETRICA tm{};
    if (probe && Measure(probe, tm) && !(tm.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR))) {
      DeleteObject(probe);
      lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
      probe = CreateFontIndirectA(&lf);
    }
    if (!probe) return false;
    const bool measured = Measure(probe, tm);
    DeleteObject(probe);
    if (!measured) return false;
    lf.lfHeight = -LONG((tm.tmHeight - tm.tmInternalLeading) * hf);
    lf.lfWidth = LONG(tm.tmAveCharWidth * wf);
    mFont = CreateFontIndirectA(&lf);
    if (!mFont) return false;
    mOldFont = SelectObject(mDC, mFont);
    return true;
  }

  void Metrics(int32_t& ascent, int32_t& descent, int32_t& leading) override {
    TEXTMETRICA tm{};
    GetTextMetricsA(mDC, &tm);
    ascent = tm.tmAscent, descent = tm.tmDescent, leading = tm.tmExternalLeading;
  }

  std::vector<KerningPair> KerningPairs() override {
    std::vector<KerningPair> pairs;
    const DWORD n = GetKerningPairsA(mDC, 0, nullptr);
    if (n == 0 || n > 65536) return pairs;
    std::vector<KERNINGPAIR> raw(n);
    const DWORD got = GetKerningPairsA(mDC, n, raw.data());
    for (DWORD i = 0; i < got && i < n; ++i)
      if (raw[i].wFirst < 256 && raw[i].wSecond < 256)
        pairs.push_back({uint8_t(raw[i].wFirst), uint8_t(raw[i].wSecond), raw[i].iKernAmount});
    return pairs;
  }

  int32_t Extent(const char* text, int32_t count) override {
    SIZE size{};
    if (!GetTextExtentPoint32A(mDC, text, count, &size)) return 0;
    return size.cx;
  }

  void Draw(int32_t x, int32_t y, const char* text, int32_t count, bool ink) override {
    SetTextColor(mDC, ink ? RGB(255, 255, 255) : RGB(0, 0, 0));
    TextOutA(mDC, x, y, text, count);
  }

  void Flush() override { GdiFlush(); }

 private:
  bool Measure(HFONT font, TEXTMETRICA& tm) {
    HGDIOBJ old = SelectObject(mDC, font);
    const bool ok = GetTextMetricsA(mDC, &tm) != 0;
    SelectObject(mDC, old);
    return ok;
  }

  HDC mDC = nullptr;
  HBITMAP mBitmap = nullptr;
  HGDIOBJ mOldBitmap = nullptr, mOldFont = nullptr;
  HFONT mFont = nullptr;
  BitRaster mRaster;
};

}  // namespace

std::unique_ptr<GlyphSource> MakeGlyphSource(int32_t width, int32_t height) {
  return std::make_unique<GdiGlyphs>(width, height);
}

}  // namespace fx
