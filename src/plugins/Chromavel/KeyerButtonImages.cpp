// The tools panel's 26 button pictures, drawn once at global setup into blocks of 0x00BBGGRR
// words: the frames are fixed, the small pictures inside are drawn from a few shapes.
#include <cstdlib>

#include "plugins/Chromavel/HostKeyingEngine.h"

namespace chromavel {

namespace {

constexpr uint32_t Rgb(int r, int g, int b) {
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}
constexpr uint32_t kBlack = Rgb(0, 0, 0), kWhite = Rgb(255, 255, 255);
constexpr uint32_t kShadow = Rgb(77, 77, 77), kFace = Rgb(190, 190, 190);
constexpr uint32_t kRed = Rgb(255, 0, 0), kLightRed = Rgb(255, 120, 120);
constexpr uint32_t kBlue = Rgb(97, 138, 255);

struct Image {
  uint32_t* px;
  int width;
  void Set(int x, int y, uint32_t c) { px[y * width + x] = c; }
  uint32_t Get(int x, int y) const { return px[y * width + x]; }
};

// Darker, duller tones for a selected button's picture.
uint32_t Dull(uint32_t c) {
  const int r = int(c & 255), g = int(c >> 8 & 255), b = int(c >> 16 & 255);
  const int grey = (r + g + b) / 3;
  return Rgb((r + grey) * 3 / 10, (g + grey) * 3 / 10, (b + grey) * 3 / 10);
}

bool InDisc(int x, int y, double cx, double cy, double r) {
  const double dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= r * r;
}

// A head-and-shoulders silhouette in the 14 x 14 square, point (x, y) within 0 .. 13.
bool Silhouette(int x, int y) {
  return InDisc(x, y, 6.5, 4.0, 3.0) || (y >= 8 && InDisc(x, y, 6.5, 15.0, 7.0));
}

// The picture of one button, (x, y) within the 14 x 14 square.
uint32_t Picture(int which, int x, int y) {
  const uint32_t ground = kFace;
  switch (which) {
    case 0: {  // Select BG Color: a cog wheel
      const double dx = x - 6.5, dy = y - 6.5, r2 = dx * dx + dy * dy;
      const bool tooth = (std::abs(int(dx * 2)) <= 1 || std::abs(int(dy * 2)) <= 1) && r2 <= 49;
      if (r2 <= 4) return ground;
      if (r2 <= 25 || tooth) return r2 >= 16 && !tooth ? kWhite : Rgb(127, 127, 255);
      return ground;
    }
    case 1:  // Clean BG Noise: the blue square
      return kBlue;
    case 2:  // Clean FG Noise: a white silhouette outlined in black
      if (Silhouette(x, y))
        return Silhouette(x - 1, y) && Silhouette(x + 1, y) && Silhouette(x, y - 1) ? kWhite
                                                                                    : kBlack;
      return ground;
    case 3:  // Fine Tuning: two tracks with markers
      if ((y == 3 || y == 9) && x >= 1 && x <= 12) return kBlack;
      if ((y == 4 || y == 5) && std::abs(x - 4) <= y - 4) return kBlack;
      if ((y == 10 || y == 11) && std::abs(x - 9) <= y - 10) return kBlack;
      return ground;
    case 4:  // Spill Sponge: a speckled pad
      if (InDisc(x, y, 6.5, 6.5, 6.0))
        return InDisc(x, y, 6.5, 6.5, 5.0)
                   ? ((x * 7 + y * 3) % 5 == 0 ? Rgb(150, 120, 40) : Rgb(230, 200, 90))
                   : kBlack;
      return ground;
    case 5:  // Matte Sponge: a sponge on a handle
      if (y >= 1 && y <= 6 && x >= 2 && x <= 11)
        return y == 1 || y == 6 || x == 2 || x == 11 ? kBlack : Rgb(230, 200, 90);
      if (x >= 6 && x <= 7 && y > 6) return kBlack;
      return ground;
    case 6:  // Make FG Transparent: a framed picture crossed by a dashed stroke
      if (x == 0 || x == 13 || y == 0 || y == 13) return kBlack;
      if (x == y && (x / 2) % 2 == 0) return kBlack;
      return Rgb(220, 220, 220);
    case 7: {  // Restore Detail: a soft cloud
      const bool in = InDisc(x, y, 5.0, 7.0, 3.5) || InDisc(x, y, 8.5, 6.0, 4.0) ||
                      (y >= 7 && y <= 10 && x >= 2 && x <= 12);
      if (!in) return ground;
      return y >= 9 ? Rgb(200, 200, 200) : kWhite;
    }
    case 8:  // Composite: a silhouette outlined over a shaded ground
      if (Silhouette(x, y) &&
          !(Silhouette(x - 1, y) && Silhouette(x + 1, y) && Silhouette(x, y - 1)))
        return Rgb(40, 40, 40);
      return Rgb(120 + 8 * y, 140 + 6 * y, 160 + 4 * y);
    case 9:  // Matte: white on black
      return Silhouette(x, y) ? kWhite : kBlack;
    case 10:  // Foreground: grey on the blue
      return Silhouette(x, y) ? Rgb(128, 128, 128) : kBlue;
    default: {  // Background: hills under a pale sky with a cloud
      const int hill = 9 - (x % 7 < 4 ? x % 7 : 7 - x % 7);
      if (y >= hill) return Rgb(40, 90, 40);
      if (InDisc(x, y, 4.0, 3.0, 1.8) || InDisc(x, y, 6.0, 3.0, 1.5)) return kWhite;
      return Rgb(190, 215, 240);
    }
  }
}

uint32_t* Button(int which, bool selected) {
  auto* px = static_cast<uint32_t*>(std::malloc(kButtonSide * kButtonSide * sizeof(uint32_t)));
  if (!px) return nullptr;
  Image im{px, kButtonSide};
  for (int y = 0; y < kButtonSide; ++y)
    for (int x = 0; x < kButtonSide; ++x) {
      uint32_t c = kFace;
      if (selected) {
        if (x <= 1 || y <= 1 || x >= 18 || y >= 18)
          c = kRed;
        else if (x == 2 || y == 2 || x == 17 || y == 17)
          c = kLightRed;
      } else {
        if (x == 0 || y == 0 || x == 19 || y == 19)
          c = kBlack;
        else if (y == 1 || x == 1)
          c = kWhite;
        else if (x == 18 || y == 18)
          c = kShadow;
      }
      if (x >= 3 && x <= 16 && y >= 3 && y <= 16) {
        c = Picture(which, x - 3, y - 3);
        if (selected && which != 0) c = Dull(c);
      }
      im.Set(x, y, c);
    }
  return px;
}

// The question mark, in columns 16 to 21 and rows 6 to 13.
bool QuestionMark(int x, int y) {
  static const char* const kRows[8] = {" #### ", "##  ##", "    ##", "   ## ",
                                       "  ##  ", "  ##  ", "      ", "  ##  "};
  if (x < 16 || x > 21 || y < 6 || y > 13) return false;
  return kRows[y - 6][x - 16] == '#';
}

uint32_t* HelpButton(bool pressed) {
  auto* px = static_cast<uint32_t*>(std::malloc(kHelpButtonWidth * kButtonSide * sizeof(uint32_t)));
  if (!px) return nullptr;
  Image im{px, kHelpButtonWidth};
  for (int y = 0; y < kButtonSide; ++y)
    for (int x = 0; x < kHelpButtonWidth; ++x) {
      uint32_t c;
      if (x == 0 || y == 0 || x == 39 || y == 19)
        c = kBlack;
      else if (pressed)
        c = (y <= 2 || x <= 2) ? kShadow : (x == 38 || y == 18) ? kFace : Rgb(160, 160, 160);
      else
        c = (y == 1 || x == 1) ? kWhite : (x == 38 || y == 18) ? kShadow : kFace;
      if (QuestionMark(x, y)) c = Rgb(20, 20, 20);
      im.Set(x, y, c);
    }
  return px;
}

}  // namespace

void BuildButtonImages(KeyerGlobals& g) {
  for (int k = 0; k < 8; ++k) {
    g.operationButtonImages[k] = Button(k, false);
    g.operationButtonSelectedImages[k] = Button(k, true);
  }
  for (int k = 0; k < 4; ++k) {
    g.viewButtonImages[k] = Button(8 + k, false);
    g.viewButtonSelectedImages[k] = Button(8 + k, true);
  }
  g.helpButtonImage = HelpButton(false);
  g.helpButtonPressedImage = HelpButton(true);
}

void FreeButtonImages(KeyerGlobals& g) {
  for (int k = 4; k-- > 0;) {
    std::free(g.viewButtonImages[k]);
    std::free(g.viewButtonSelectedImages[k]);
    g.viewButtonImages[k] = g.viewButtonSelectedImages[k] = nullptr;
  }
  for (int k = 0; k < 8; ++k) {
    std::free(g.operationButtonImages[k]);
    std::free(g.operationButtonSelectedImages[k]);
    g.operationButtonImages[k] = g.operationButtonSelectedImages[k] = nullptr;
  }
  std::free(g.helpButtonImage);
  std::free(g.helpButtonPressedImage);
  g.helpButtonImage = g.helpButtonPressedImage = nullptr;
}

}  // namespace chromavel
