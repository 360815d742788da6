/*
 * Formats numbers and the opening lines of the keyframe text. The header runs each of its lines
 * through one helper, which in turn uses the public number formatting, so numbers look alike
 * wherever that is called.
 */
#include "anim/KeyframeText.h"

#include <cstdio>

#include "graphics/DecimalFormat.h"

void AppendKeyframeNumber(PtrString& text, double value, SInt16 decimals) {
  const DecimalForm form{kFixedDecimal, 0, decimals};
  DecimalNumber d;
  NumToDecimal(form, value, &d);
  // The full text's length, sign, integer digits, point and decimals, decides the "?".
  char probe[512];
  // snprintf returns the length of the whole text even when probe is too small to hold it, so very
  // large values are measured correctly. For 29.97 with 3 decimals it is 6, from 29.970.
  const int length =
      std::snprintf(probe, sizeof probe, "%.*f", decimals > 300 ? 300 : int(decimals), value);
  if (length > kDecimalStringLength) {
    text.AppendCString("?");
    return;
  }
  // One more than the longest text, for the terminating zero.
  char out[kDecimalStringLength + 1];
  DecimalToString(form, d, out);
  text.AppendCString(out);
}

namespace {

void HeaderLine(PtrString& text, const char* name, double value, SInt16 decimals) {
  text.AppendTabCString(name);
  text.AppendTab();
  AppendKeyframeNumber(text, value, decimals);
  text.AppendNewline();
}

}  // namespace

void AppendKeyframeDataHeader(PtrString& text, const char* title, double unitsPerSecond,
                              SInt32 width, SInt32 height, double pixelAspect) {
  text.AppendCStringLine(title);
  text.AppendNewline();
  HeaderLine(text, "Units Per Second", unitsPerSecond, 3);
  HeaderLine(text, "Source Width", width, 0);
  HeaderLine(text, "Source Height", height, 0);
  HeaderLine(text, "Source Pixel Aspect Ratio", pixelAspect, 3);
  HeaderLine(text, "Comp Pixel Aspect Ratio", pixelAspect, 3);
  text.AppendNewline();
}
