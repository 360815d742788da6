// Small Type 1 font programs made in memory for the text engine's tests, in the printer-font ASCII
// form: a cleartext part that builds the font dictionary, the private part (Private, Subrs,
// CharStrings) encrypted with the eexec key and written as hexadecimal lines, and the trailer of
// zeros and cleartomark. Charstrings are written as numbers and commands and encrypted with the
// charstring key behind lenIV leading bytes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace t1 {

// One step of the format's encryption (the inverse of the reader's decryption).
inline std::vector<uint8_t> Encrypt(const std::vector<uint8_t>& plain, uint16_t key, size_t lead) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < lead; ++i) bytes.push_back(uint8_t(0x5A + 17 * i));
  bytes.insert(bytes.end(), plain.begin(), plain.end());
  for (uint8_t& b : bytes) {
    const uint8_t cipher = uint8_t(b ^ (key >> 8));
    key = uint16_t((uint32_t(cipher) + key) * 52845u + 22719u);
    b = cipher;
  }
  return bytes;
}

// A charstring as the format encodes it.
struct Cs {
  std::vector<uint8_t> b;
  Cs& N(int32_t v) {
    if (v >= -107 && v <= 107) {
      b.push_back(uint8_t(v + 139));
    } else if (v >= 108 && v <= 1131) {
      b.push_back(uint8_t((v - 108) / 256 + 247));
      b.push_back(uint8_t((v - 108) % 256));
    } else if (v >= -1131 && v <= -108) {
      b.push_back(uint8_t((-v - 108) / 256 + 251));
      b.push_back(uint8_t((-v - 108) % 256));
    } else {
      const uint32_t u = uint32_t(v);
      b.push_back(255);
      for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(u >> s));
    }
    return *this;
  }
  Cs& Op(uint8_t code) {
    b.push_back(code);
    return *this;
  }
  Cs& Esc(uint8_t code) {
    b.push_back(12);
    b.push_back(code);
    return *this;
  }
  Cs& Hsbw(int32_t sb, int32_t w) { return N(sb).N(w).Op(13); }
  Cs& RMove(int32_t dx, int32_t dy) { return N(dx).N(dy).Op(21); }
  Cs& RLine(int32_t dx, int32_t dy) { return N(dx).N(dy).Op(5); }
  Cs& Close() { return Op(9); }
  Cs& End() { return Op(14); }
  Cs& Call(int32_t subr) { return N(subr).Op(10); }
  // A box from (dx, dy) past the current point: right w, up h, back; the current point is left at
  // the box's top left.
  Cs& Box(int32_t dx, int32_t dy, int32_t w, int32_t h) {
    return RMove(dx, dy).RLine(w, 0).RLine(0, h).RLine(-w, 0).Close();
  }
};

// Subroutines 0 to 3 as fonts carry them: the end of flex, its start, a flex point, and the
// subroutine that hint replacement calls when it is not supported (a bare return).
inline std::vector<Cs> StandardSubrs() {
  std::vector<Cs> s(4);
  s[0].N(3).N(0).Esc(16).Esc(17).Esc(17).Esc(33).Op(11);
  s[1].N(0).N(1).Esc(16).Op(11);
  s[2].N(0).N(2).Esc(16).Op(11);
  s[3].Op(11);
  return s;
}

struct Font {
  std::string header = "%!PS-AdobeFont-1.0: T1Test 001";
  std::string name = "T1Test";
  std::string encoding = "StandardEncoding";  // PostScript that leaves the value to define
  std::string fontMatrix = "[0.001 0 0 0.001 0 0]";
  std::string lenIV;  // empty: not defined (4)
  int lead = 4;       // leading bytes of each charstring
  bool otherSubrs = true;
  std::vector<Cs> subrs = StandardSubrs();
  std::vector<std::pair<std::string, Cs>> glyphs;
  std::string eol = "\n";  // line end of every line
  size_t hexPerLine = 64;  // hexadecimal digits per line of the encrypted part
  bool upperHex = false;
  std::string clearExtra;   // more cleartext before "currentdict end"
  std::string privateText;  // when set, the whole private part's cleartext instead
};

inline std::string Bytes(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// The private part's cleartext, charstrings encrypted.
inline std::string PrivatePart(const Font& f) {
  if (!f.privateText.empty()) return f.privateText;
  const std::string& n = f.eol;
  std::string s = "dup /Private 8 dict dup begin" + n;
  s += "/RD{string currentfile exch readstring pop}executeonly def" + n;
  s += "/ND{noaccess def}executeonly def" + n;
  s += "/NP{noaccess put}executeonly def" + n;
  s += "/MinFeature{16 16}noaccess def" + n;
  s += "/password 5839 def" + n;
  if (!f.lenIV.empty()) s += "/lenIV " + f.lenIV + " def" + n;
  if (f.otherSubrs)
    s += "/OtherSubrs [ {} {} {} { systemdict /internaldict known not { pop 3 } { 1183615869 "
         "internaldict "
         "begin dup length 1 eq { dup 0 get 1 exch sub } if end } ifelse } ] noaccess def" +
         n;
  s += "/Subrs " + std::to_string(f.subrs.size()) + " array" + n;
  for (size_t i = 0; i < f.subrs.size(); ++i) {
    const std::vector<uint8_t> e = Encrypt(f.subrs[i].b, 4330, size_t(f.lead));
    s +=
        "dup " + std::to_string(i) + " " + std::to_string(e.size()) + " RD " + Bytes(e) + " NP" + n;
  }
  s += "ND" + n;
  s += "2 index /CharStrings " + std::to_string(f.glyphs.size()) + " dict dup begin" + n;
  for (const auto& g : f.glyphs) {
    const std::vector<uint8_t> e = Encrypt(g.second.b, 4330, size_t(f.lead));
    s += "/" + g.first + " " + std::to_string(e.size()) + " RD " + Bytes(e) + " ND" + n;
  }
  s += "end" + n + "end" + n + "readonly put" + n + "noaccess put" + n;
  s += "dup /FontName get exch definefont pop" + n;
  s += "mark currentfile closefile" + n;
  return s;
}

inline std::string Hex(const std::vector<uint8_t>& bytes, size_t perLine, bool upper,
                       const std::string& eol) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string s;
  size_t column = 0;
  for (uint8_t b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
    column += 2;
    if (perLine && column >= perLine) {
      s += eol;
      column = 0;
    }
  }
  if (column) s += eol;
  return s;
}

// The cleartext part up to and including "currentfile eexec" and its line end.
inline std::string Cleartext(const Font& f) {
  const std::string& n = f.eol;
  std::string s = f.header.empty() ? std::string() : f.header + n;
  s += "12 dict begin" + n;
  s += "/FontInfo 2 dict dup begin" + n + "/FullName (" + f.name + ") readonly def" + n +
       "end readonly def" + n;
  s += "/FontName /" + f.name + " def" + n;
  s += "/Encoding " + f.encoding + " def" + n;
  s += "/PaintType 0 def" + n + "/FontType 1 def" + n;
  if (!f.fontMatrix.empty()) s += "/FontMatrix " + f.fontMatrix + " readonly def" + n;
  s += "/FontBBox {0 -200 1000 900} readonly def" + n;
  s += f.clearExtra;
  s += "currentdict end" + n + "currentfile eexec" + n;
  return s;
}

inline std::string Build(const Font& f) {
  const std::string priv = PrivatePart(f);
  std::string s = Cleartext(f);
  s += Hex(Encrypt(std::vector<uint8_t>(priv.begin(), priv.end()), 55665, 4), f.hexPerLine,
           f.upperHex, f.eol);
  for (int i = 0; i < 8; ++i) s += std::string(64, '0') + f.eol;
  s += "cleartomark" + f.eol;
  return s;
}

inline std::vector<uint8_t> BuildBytes(const Font& f) {
  const std::string s = Build(f);
  return std::vector<uint8_t>(s.begin(), s.end());
}

// The glyphs most tests draw: "I" a bar, "O" a ring (outer box and a box inside it), ".notdef"
// and "space" widths only.
inline Font TestFont() {
  Font f;
  f.glyphs.push_back({".notdef", Cs().Hsbw(0, 250).End()});
  f.glyphs.push_back({"space", Cs().Hsbw(0, 333).End()});
  f.glyphs.push_back({"I", Cs().Hsbw(100, 400).Box(0, 0, 200, 700).End()});
  f.glyphs.push_back({"O", Cs().Hsbw(0, 600).Box(0, 0, 600, 600).Box(200, -400, 200, 200).End()});
  return f;
}

}  // namespace t1
