// The Type 1 reader over any bytes. The first byte picks what the rest is:
//   0: a whole font program (what a project's sequence data hands the engine);
//   1: the plain text of glyph "A"'s charstring, also subroutine 4 and the accent of a seac
//      character, encrypted into a well-formed font, so the charstring interpreter meets it;
//   2: the cleartext of the private part, encrypted behind a well-formed cleartext part, so the
//      loader's decrypted path meets it.
// Widths and outlines of a few characters are then asked for; nothing may read outside the data.
#include "plugins/single/textengine/Type1Face.h"
#include "tests/plugins/single/Type1Builder.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

struct Sink : text::OutlineSink {
  void BeginContour(float, float, float, float, float, float) override {}
  void LineTo(float, float) override {}
  void CurveTo(float, float, float, float, float, float, float, float) override {}
  void QuadTo(float, float, float, float, float, float) override {}
  void ReportFontError(int32_t, const char* text) override { (void)text[0]; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  const std::vector<uint8_t> rest(data + 1, data + size);
  std::vector<uint8_t> font;
  switch (data[0] % 3) {
    case 0:
      font = rest;
      break;
    case 1: {
      t1::Font f = t1::TestFont();
      t1::Cs cs;
      cs.b = rest;
      f.glyphs.push_back({"A", cs});
      f.glyphs.push_back({"grave", cs});
      f.glyphs.push_back({"Agrave", t1::Cs().Hsbw(0, 500).N(0).N(100).N(50).N(65).N(193).Esc(6)});
      f.subrs.push_back(cs);
      font = t1::BuildBytes(f);
      break;
    }
    default: {
      t1::Font f = t1::TestFont();
      f.privateText.assign(rest.begin(), rest.end());
      if (f.privateText.empty()) f.privateText = " ";
      font = t1::BuildBytes(f);
      break;
    }
  }
  Sink sink;
  text::Type1Face face(font.data(), font.size(), sink);
  for (uint8_t ch : {uint8_t('A'), uint8_t(0xCB), uint8_t('I'), uint8_t(' '), data[0]}) {
    float advance = 0;
    face.Advance(ch, 24, &advance);
    face.DrawGlyph(ch, 24, sink);
  }
  return 0;
}
