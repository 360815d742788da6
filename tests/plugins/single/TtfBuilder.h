// Small TrueType files made in memory for the text engine's tests: simple glyphs of on-curve
// (or flagged off-curve) points, composite glyphs of offset components, a Macintosh format 0 or
// format 6 cmap (or a Windows one, which the engine does not take).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ttf {

struct Pt {
  int x, y;
  bool on = true;
};

struct Component {
  uint16_t glyph;
  int dx, dy;
};

struct Glyph {
  std::vector<std::vector<Pt>> contours;  // a simple glyph, or
  std::vector<Component> components;      // a composite one
  uint16_t advance = 0;
};

struct Font {
  std::vector<Glyph> glyphs;
  std::map<uint8_t, uint16_t> cmap;
  uint16_t unitsPerEm = 1000;
  uint16_t platform = 1;
  int cmapFormat = 0;  // 0 or 6 (format 6 covers codes firstCode..firstCode + entries - 1)
  uint16_t firstCode = 0, entries = 0;
  uint16_t hMetrics = 0;  // 0: one per glyph
};

inline void Put16(std::string& s, int v) {
  s += char((v >> 8) & 0xff);
  s += char(v & 0xff);
}
inline void Put32(std::string& s, uint32_t v) {
  Put16(s, int(v >> 16));
  Put16(s, int(v & 0xffff));
}

inline std::string SimpleGlyph(const Glyph& g) {
  std::string s;
  Put16(s, int(g.contours.size()));
  for (int i = 0; i < 4; ++i) Put16(s, 0);  // the box is not read
  int end = -1;
  for (const auto& c : g.contours) Put16(s, end += int(c.size()));
  Put16(s, 0);  // no instructions
  for (const auto& c : g.contours)
    for (const Pt& p : c) s += char(p.on ? 1 : 0);
  int last = 0;
  for (const auto& c : g.contours)
    for (const Pt& p : c) Put16(s, p.x - last), last = p.x;
  last = 0;
  for (const auto& c : g.contours)
    for (const Pt& p : c) Put16(s, p.y - last), last = p.y;
  return s;
}

inline std::string CompositeGlyph(const Glyph& g) {
  std::string s;
  Put16(s, -1);
  for (int i = 0; i < 4; ++i) Put16(s, 0);
  for (size_t i = 0; i < g.components.size(); ++i) {
    const bool more = i + 1 < g.components.size();
    Put16(s, 1 | 2 | (more ? 32 : 0));  // word arguments, x and y offsets
    Put16(s, g.components[i].glyph);
    Put16(s, g.components[i].dx);
    Put16(s, g.components[i].dy);
  }
  return s;
}

inline std::vector<uint8_t> Build(const Font& f) {
  std::string glyf, loca;
  Put16(loca, 0);
  for (const Glyph& g : f.glyphs) {
    if (!g.contours.empty()) glyf += SimpleGlyph(g);
    if (!g.components.empty()) glyf += CompositeGlyph(g);
    if (glyf.size() & 1) glyf += '\0';
    Put16(loca, int(glyf.size() / 2));
  }
  const uint16_t metrics = f.hMetrics ? f.hMetrics : uint16_t(f.glyphs.size());
  std::string hmtx;
  for (uint16_t i = 0; i < metrics; ++i) Put16(hmtx, f.glyphs[i].advance), Put16(hmtx, 0);
  std::string head(54, '\0');
  head[18] = char(f.unitsPerEm >> 8);
  head[19] = char(f.unitsPerEm & 0xff);
  std::string hhea(36, '\0');
  hhea[34] = char(metrics >> 8);
  hhea[35] = char(metrics & 0xff);
  std::string cmap;
  Put16(cmap, 0);
  Put16(cmap, 1);
  Put16(cmap, f.platform);
  Put16(cmap, 0);
  Put32(cmap, 12);
  if (f.cmapFormat == 6) {
    Put16(cmap, 6);
    Put16(cmap, 10 + 2 * f.entries);
    Put16(cmap, 0);
    Put16(cmap, f.firstCode);
    Put16(cmap, f.entries);
    for (uint16_t i = 0; i < f.entries; ++i) {
      auto it = f.cmap.find(uint8_t(f.firstCode + i));
      Put16(cmap, it == f.cmap.end() ? 0 : it->second);
    }
  } else {
    Put16(cmap, 0);
    Put16(cmap, 262);
    Put16(cmap, 0);
    for (int c = 0; c < 256; ++c) {
      auto it = f.cmap.find(uint8_t(c));
      cmap += char(it == f.cmap.end() ? 0 : it->second);
    }
  }
  const std::vector<std::pair<std::string, std::string*>> tables = {
      {"cmap", &cmap}, {"glyf", &glyf}, {"head", &head},
      {"hhea", &hhea}, {"hmtx", &hmtx}, {"loca", &loca}};
  std::string out;
  Put32(out, 0x00010000);
  Put16(out, int(tables.size()));
  Put16(out, 0), Put16(out, 0), Put16(out, 0);
  uint32_t offset = uint32_t(12 + 16 * tables.size());
  for (const auto& t : tables) {
    out += t.first;
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, uint32_t(t.second->size()));
    offset += uint32_t((t.second->size() + 3) & ~size_t(3));
  }
  for (const auto& t : tables) {
    out += *t.second;
    while (out.size() & 3) out += '\0';
  }
  return std::vector<uint8_t>(out.begin(), out.end());
}

// The fonts the tests draw with (1000 units per em): glyph 0 an empty notdef of advance 500, 'I'
// a bar 100..300 x 0..700, 'O' a square ring (outer 0..600, hole 200..400), 'H' the bar twice,
// 500 units apart, as a composite; advances 400, 700, 900.
inline Font TestFont() {
  Font f;
  f.glyphs.resize(4);
  f.glyphs[0].advance = 500;
  f.glyphs[1].contours = {{{100, 0}, {300, 0}, {300, 700}, {100, 700}}};
  f.glyphs[1].advance = 400;
  f.glyphs[2].contours = {{{0, 0}, {600, 0}, {600, 600}, {0, 600}},
                          {{200, 200}, {200, 400}, {400, 400}, {400, 200}}};
  f.glyphs[2].advance = 700;
  f.glyphs[3].components = {{1, 0, 0}, {1, 500, 0}};
  f.glyphs[3].advance = 900;
  f.cmap = {{'I', 1}, {'O', 2}, {'H', 3}};
  return f;
}

}  // namespace ttf
