// The Type 1 charstring interpreter and the glyph path: widths and outlines from a loaded font's
// CharStrings, with its Subrs, through the font's encoding. Hints are ignored, flex is drawn as
// its two curves, and seac composes an accented character from its two parts.
//
// The charstrings come from a project file. A run is bounded in every direction: 24 operands and
// 10 nested calls (the format's limits), a number of steps per character (subroutines calling
// each other can multiply the work), every read inside its charstring. A charstring that breaks a
// rule the format sets (too many operands or calls, too few operands, no endchar, a division by
// zero, a seac of a missing or nested glyph) ends the run with "invalidfont".
#include "plugins/single/textengine/PSInterpreter.h"

#include <cstring>
#include <new>

namespace text {

namespace {

// Codes 33 to 126 of PostScript's StandardEncoding.
constexpr const char* kStandardLow[94] = {
    "exclam",
    "quotedbl",
    "numbersign",
    "dollar",
    "percent",
    "ampersand",
    "quoteright",
    "parenleft",
    "parenright",
    "asterisk",
    "plus",
    "comma",
    "hyphen",
    "period",
    "slash",
    "zero",
    "one",
    "two",
    "three",
    "four",
    "five",
    "six",
    "seven",
    "eight",
    "nine",
    "colon",
    "semicolon",
    "less",
    "equal",
    "greater",
    "question",
    "at",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "bracketleft",
    "backslash",
    "bracketright",
    "asciicircum",
    "underscore",
    "quoteleft",
    "a",
    "b",
    "c",
    "d",
    "e",
    "f",
    "g",
    "h",
    "i",
    "j",
    "k",
    "l",
    "m",
    "n",
    "o",
    "p",
    "q",
    "r",
    "s",
    "t",
    "u",
    "v",
    "w",
    "x",
    "y",
    "z",
    "braceleft",
    "bar",
    "braceright",
    "asciitilde",
};

// The assigned codes of StandardEncoding's upper half.
struct CodeName {
  uint8_t code;
  const char* name;
};
constexpr CodeName kStandardHigh[] = {
    {161, "exclamdown"},
    {162, "cent"},
    {163, "sterling"},
    {164, "fraction"},
    {165, "yen"},
    {166, "florin"},
    {167, "section"},
    {168, "currency"},
    {169, "quotesingle"},
    {170, "quotedblleft"},
    {171, "guillemotleft"},
    {172, "guilsinglleft"},
    {173, "guilsinglright"},
    {174, "fi"},
    {175, "fl"},
    {177, "endash"},
    {178, "dagger"},
    {179, "daggerdbl"},
    {180, "periodcentered"},
    {182, "paragraph"},
    {183, "bullet"},
    {184, "quotesinglbase"},
    {185, "quotedblbase"},
    {186, "quotedblright"},
    {187, "guillemotright"},
    {188, "ellipsis"},
    {189, "perthousand"},
    {191, "questiondown"},
    {193, "grave"},
    {194, "acute"},
    {195, "circumflex"},
    {196, "tilde"},
    {197, "macron"},
    {198, "breve"},
    {199, "dotaccent"},
    {200, "dieresis"},
    {202, "ring"},
    {203, "cedilla"},
    {205, "hungarumlaut"},
    {206, "ogonek"},
    {207, "caron"},
    {208, "emdash"},
    {225, "AE"},
    {227, "ordfeminine"},
    {232, "Lslash"},
    {233, "Oslash"},
    {234, "OE"},
    {235, "ordmasculine"},
    {241, "ae"},
    {245, "dotlessi"},
    {248, "lslash"},
    {249, "oslash"},
    {250, "oe"},
    {251, "germandbls"},
};

// Codes 128 to 255 of the built-in table: the characters of the Mac OS Roman set.
constexpr const char* kMacUpper[128] = {
    "Adieresis",
    "Aring",
    "Ccedilla",
    "Eacute",
    "Ntilde",
    "Odieresis",
    "Udieresis",
    "aacute",
    "agrave",
    "acircumflex",
    "adieresis",
    "atilde",
    "aring",
    "ccedilla",
    "eacute",
    "egrave",
    "ecircumflex",
    "edieresis",
    "iacute",
    "igrave",
    "icircumflex",
    "idieresis",
    "ntilde",
    "oacute",
    "ograve",
    "ocircumflex",
    "odieresis",
    "otilde",
    "uacute",
    "ugrave",
    "ucircumflex",
    "udieresis",
    "dagger",
    "degree",
    "cent",
    "sterling",
    "section",
    "bullet",
    "paragraph",
    "germandbls",
    "registered",
    "copyright",
    "trademark",
    "acute",
    "dieresis",
    "notequal",
    "AE",
    "Oslash",
    "infinity",
    "plusminus",
    "lessequal",
    "greaterequal",
    "yen",
    "mu",
    "partialdiff",
    "summation",
    "product",
    "pi",
    "integral",
    "ordfeminine",
    "ordmasculine",
    "Omega",
    "ae",
    "oslash",
    "questiondown",
    "exclamdown",
    "logicalnot",
    "radical",
    "florin",
    "approxequal",
    "Delta",
    "guillemotleft",
    "guillemotright",
    "ellipsis",
    "NON-BREAKING-SPACE",
    "Agrave",
    "Atilde",
    "Otilde",
    "OE",
    "oe",
    "endash",
    "emdash",
    "quotedblleft",
    "quotedblright",
    "quoteleft",
    "quoteright",
    "divide",
    "lozenge",
    "ydieresis",
    "Ydieresis",
    "fraction",
    "currency",
    "guilsinglleft",
    "guilsinglright",
    "fi",
    "fl",
    "daggerdbl",
    "periodcentered",
    "quotesinglbase",
    "quotedblbase",
    "perthousand",
    "Acircumflex",
    "Ecircumflex",
    "Aacute",
    "Edieresis",
    "Egrave",
    "Iacute",
    "Icircumflex",
    "Idieresis",
    "Igrave",
    "Oacute",
    "Ocircumflex",
    "Apple",
    "Ograve",
    "Uacute",
    "Ucircumflex",
    "Ugrave",
    "dotlessi",
    "circumflex",
    "tilde",
    "macron",
    "breve",
    "dotaccent",
    "ring",
    "cedilla",
    "hungarumlaut",
    "ogonek",
    "caron",
};

// The name of a code without a font encoding: the empty name for 0 to 32 and 127.
const char* BuiltInName(uint8_t c) {
  if (c >= 33 && c <= 126) return kStandardLow[c - 33];
  if (c >= 128) return kMacUpper[c - 128];
  return "";
}

// The name seac gives a code: StandardEncoding, the empty name for code 32 and unassigned codes.
const char* StandardName(int32_t c) {
  if (c >= 33 && c <= 126) return kStandardLow[c - 33];
  for (const CodeName& n : kStandardHigh)
    if (n.code == c) return n.name;
  return "";
}

int32_t Wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

// A place in a charstring.
struct Pos {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
};

Pos Start(const PSObject* charstring, int32_t lenIV) {
  return Pos{reinterpret_cast<const uint8_t*>(charstring->text.data()), charstring->text.size(),
             size_t(lenIV)};
}

const PSObject* StringIn(const PSDict* dict, const std::string& key) {
  const PSObject* o = dict ? dict->Find(key) : nullptr;
  return o && o->kind == kPSString ? o : nullptr;
}

const PSDict* DictIn(const PSDict* dict, const char* key) {
  const PSObject* o = dict ? dict->Find(key) : nullptr;
  return o && o->kind == kPSDict ? o->dict.get() : nullptr;
}

// The charstrings that make the font: its "Private" values.
struct FontParts {
  const PSDict* font = nullptr;
  const PSDict* charStrings = nullptr;
  const PSObject* notdef = nullptr;
  const PSArray* subrs = nullptr;
  int32_t lenIV = 4;
};

FontParts Parts(const PSDict* fontDirectory) {
  FontParts p;
  const PSObject* last = fontDirectory ? fontDirectory->Last() : nullptr;
  if (!last || last->kind != kPSDict) return p;
  p.font = last->dict.get();
  p.charStrings = DictIn(p.font, "CharStrings");
  p.notdef = StringIn(p.charStrings, ".notdef");
  const PSDict* priv = DictIn(p.font, "Private");
  const PSObject* subrs = priv ? priv->Find("Subrs") : nullptr;
  if (subrs && subrs->kind == kPSArray) p.subrs = subrs->array.get();
  const PSObject* lenIV = priv ? priv->Find("lenIV") : nullptr;
  if (lenIV && lenIV->kind == kPSInteger) p.lenIV = lenIV->integer;
  return p;
}

// The state of one run over the characters of a text.
class GlyphRun {
 public:
  static constexpr int kOperands = 24;
  static constexpr int kCalls = 10;
  static constexpr int32_t kMaxSteps = 100000;  // per character; real glyphs take a few hundred

  GlyphRun(PSPath& path, const FontParts& parts) : mPath(path), mParts(parts) {}

  // Runs one character's charstring. Returns false when the run must end: the width was written,
  // or an illegal code was met (then *illegal is set).
  bool Character(const PSObject* charstring, float* width, OutlineSink& sink, bool* illegal);

 private:
  int32_t Arg(int i) const {
    if (i >= mCount) throw PSErr::kInvalidFont;
    return mStack[i];
  }
  int32_t PopNumber() {
    if (mCount <= 0) throw PSErr::kInvalidFont;
    return mStack[--mCount];
  }
  void PushNumber(int32_t v) {
    if (mCount >= kOperands) throw PSErr::kInvalidFont;
    mStack[mCount++] = v;
  }
  uint8_t Next() {
    if (mPos.at >= mPos.size) throw PSErr::kInvalidFont;  // past the end without endchar or return
    return mPos.data[mPos.at++];
  }
  void Skip(size_t n) {
    if (mPos.size - mPos.at < n) throw PSErr::kInvalidFont;
    mPos.at += n;
  }
  void Move();
  void Curve(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t dx3, int32_t dy3);
  void Point(uint8_t kind) { mPath.AddPoint(kind, float(mCx), float(mCy)); }
  const PSObject* Glyph(int32_t code) const;
  void CallOtherSubr();

  PSPath& mPath;
  const FontParts& mParts;
  Pos mPos;
  // Slots keep their numbers when popped: the charstring "pop" after an othersubr brings the
  // number last in its slot back.
  int32_t mStack[kOperands] = {};
  int mCount = 0;
  Pos mCallStack[kCalls];
  int mCalls = 0;
  int32_t mCx = 0, mCy = 0, mWx = 0, mWy = 0;
  int mSeac = 0;  // 0 none, 1 the base character, 2 the accent
  int32_t mAsb = 0, mAdx = 0, mAdy = 0, mBaseSideBearing = 0, mShift = 0;
  Pos mAccent;
  int32_t mFlex = 0;
};

void GlyphRun::Move() {
  mCount = 0;
  if (mFlex == 0) {
    mPath.MoveTo(float(mCx), float(mCy));
  } else if (mFlex >= 2) {
    Point(PSPath::kCurve);  // flex points after the reference point
  }
}

void GlyphRun::Curve(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t dx3, int32_t dy3) {
  mCx = Wrap(int64_t(mCx) + dx1);
  mCy = Wrap(int64_t(mCy) + dy1);
  Point(PSPath::kCurve);
  mCx = Wrap(int64_t(mCx) + dx2);
  mCy = Wrap(int64_t(mCy) + dy2);
  Point(PSPath::kCurve);
  mCx = Wrap(int64_t(mCx) + dx3);
  mCy = Wrap(int64_t(mCy) + dy3);
  Point(PSPath::kCurve);
  mCount = 0;
}

const PSObject* GlyphRun::Glyph(int32_t code) const {
  if (code < 0 || code > 255) throw PSErr::kInvalidFont;
  const PSObject* g = StringIn(mParts.charStrings, StandardName(code));
  if (!g) throw PSErr::kInvalidFont;
  return g;
}

void GlyphRun::CallOtherSubr() {
  const int32_t other = PopNumber();
  const int32_t n = PopNumber();
  switch (other) {
    case 0:  // end of flex: its height and end point, and the pop pop setcurrentpoint after it
      PopNumber();
      PopNumber();
      PopNumber();
      Skip(6);
      mFlex = 0;
      break;
    case 1:
    case 2:
      if (mFlex < kMaxSteps) ++mFlex;
      break;
    case 3:
      Skip(2);  // hint replacement: the subroutine number stays for the callsubr after the pop
      break;
    default:
      if (n < 0 || n > mCount) throw PSErr::kInvalidFont;
      mCount -= n;
      break;
  }
}

bool GlyphRun::Character(const PSObject* charstring, float* width, OutlineSink& sink,
                         bool* illegal) {
  mPos = Start(charstring, mParts.lenIV);
  mCount = 0;
  mCalls = 0;
  mFlex = 0;
  mSeac = 0;
  for (int32_t steps = 0;; ++steps) {
    if (steps > kMaxSteps) throw PSErr::kInvalidFont;
    const uint8_t v = Next();
    if (v >= 32) {
      int32_t number;
      if (v <= 246) {
        number = int32_t(v) - 139;
      } else if (v <= 250) {
        number = (int32_t(v) - 247) * 256 + Next() + 108;
      } else if (v <= 254) {
        number = -(int32_t(v) - 251) * 256 - Next() - 108;
      } else {
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u = u << 8 | Next();
        number = Wrap(int64_t(u));
      }
      PushNumber(number);
      continue;
    }
    switch (v) {
      case 1:  // hstem
      case 3:  // vstem
        mCount = 0;
        break;
      case 4:  // vmoveto
        mCy = Wrap(int64_t(mCy) + Arg(0));
        Move();
        break;
      case 21:  // rmoveto
        mCx = Wrap(int64_t(mCx) + Arg(0));
        mCy = Wrap(int64_t(mCy) + Arg(1));
        Move();
        break;
      case 22:  // hmoveto
        mCx = Wrap(int64_t(mCx) + Arg(0));
        Move();
        break;
      case 5:  // rlineto
        mCx = Wrap(int64_t(mCx) + Arg(0));
        mCy = Wrap(int64_t(mCy) + Arg(1));
        mPath.LineTo(float(mCx), float(mCy));
        mCount = 0;
        break;
      case 6:  // hlineto
        mCx = Wrap(int64_t(mCx) + Arg(0));
        mPath.LineTo(float(mCx), float(mCy));
        mCount = 0;
        break;
      case 7:  // vlineto
        mCy = Wrap(int64_t(mCy) + Arg(0));
        mPath.LineTo(float(mCx), float(mCy));
        mCount = 0;
        break;
      case 8:  // rrcurveto
        Curve(Arg(0), Arg(1), Arg(2), Arg(3), Arg(4), Arg(5));
        break;
      case 30:  // vhcurveto
        Curve(0, Arg(0), Arg(1), Arg(2), Arg(3), 0);
        break;
      case 31:  // hvcurveto
        Curve(Arg(0), 0, Arg(1), Arg(2), 0, Arg(3));
        break;
      case 9:  // closepath: every contour is closed; the next move ends this one
        break;
      case 10: {  // callsubr
        const int32_t n = PopNumber();
        if (mCalls >= kCalls) throw PSErr::kInvalidFont;
        if (!mParts.subrs || n < 0 || n >= mParts.subrs->Length()) throw PSErr::kRangeCheck;
        const PSObject* subr = mParts.subrs->Get(n);
        if (!subr || subr->kind != kPSString) throw PSErr::kRangeCheck;
        mCallStack[mCalls++] = mPos;
        mPos = Start(subr, mParts.lenIV);
        break;
      }
      case 11:  // return
        if (mCalls == 0) throw PSErr::kInvalidFont;
        mPos = mCallStack[--mCalls];
        break;
      case 13:  // hsbw
        mCx = Arg(0);
        mCy = 0;
        mWx = Arg(1);
        mWy = 0;
        if (width) {
          *width = float(mWx) * mPath.A();
          return false;
        }
        if (mSeac == 1) mBaseSideBearing = Arg(0);
        mCount = 0;
        break;
      case 14:  // endchar
        if (mSeac == 1) {
          // The base is drawn; the accent goes where the composite puts it.
          mShift = Wrap(int64_t(mAdx) + mBaseSideBearing - mAsb);
          mPath.Translate(float(mShift), float(mAdy));
          mPos = mAccent;
          mCalls = 0;
          mCount = 0;
          mSeac = 2;
          break;
        }
        if (mSeac == 2) mPath.Translate(-float(mShift), -float(mAdy));
        mPath.Flush(sink);
        mPath.Translate(float(mWx), float(mWy));  // a following character starts at the advance
        return true;
      case 12: {
        const uint8_t w = Next();
        switch (w) {
          case 1:  // vstem3
          case 2:  // hstem3
            mCount = 0;
            break;
          case 6: {  // seac
            const int32_t asb = Arg(0), adx = Arg(1), ady = Arg(2), bchar = Arg(3), achar = Arg(4);
            if (mSeac != 0) throw PSErr::kInvalidFont;
            mAsb = asb;
            mAdx = adx;
            mAdy = ady;
            mCount = 0;
            mAccent = Start(Glyph(achar), mParts.lenIV);
            mPos = Start(Glyph(bchar), mParts.lenIV);
            mSeac = 1;
            break;
          }
          case 7:  // sbw
            mCx = Arg(0);
            mCy = Arg(1);
            mWx = Arg(2);
            mWy = Arg(3);
            if (width) {
              *width = float(mWx) * mPath.A();
              return false;
            }
            if (mSeac == 1) mBaseSideBearing = Arg(0);
            mCount = 0;
            break;
          case 12: {  // div, truncated toward zero
            if (mCount < 2 || mStack[mCount - 1] == 0) throw PSErr::kInvalidFont;
            const int32_t divisor = mStack[mCount - 1], dividend = mStack[mCount - 2];
            mStack[mCount - 2] = Wrap(int64_t(dividend) / divisor);
            --mCount;
            break;
          }
          case 16:
            CallOtherSubr();
            break;
          case 17:  // pop
            if (mCount >= kOperands) throw PSErr::kInvalidFont;
            ++mCount;
            break;
          case 33:  // setcurrentpoint
            mCx = Arg(0);
            mCy = Arg(1);
            mCount = 0;
            break;
          default:
            break;  // dotsection and the rest: nothing, the operands stay
        }
        break;
      }
      default:  // 0, 2, 15 to 20, 23 to 29
        *illegal = true;
        return false;
    }
  }
}

}  // namespace

// ---- the path -----------------------------------------------------------------------------------

PSPath::PSPath() : mM{1, 0, 0, 1, 0, 0} {}

void PSPath::Reset() {
  mEntries.clear();
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  std::memcpy(mM, identity, sizeof mM);
}

void PSPath::Scale(float sx, float sy) {
  mM[0] *= sx;
  mM[1] *= sx;
  mM[2] *= sy;
  mM[3] *= sy;
}

void PSPath::Translate(float x, float y) {
  mM[4] += mM[0] * x + mM[2] * y;
  mM[5] += mM[1] * x + mM[3] * y;
}

void PSPath::Concat(const float m[6]) {
  const float a = mM[0], b = mM[1], c = mM[2], d = mM[3];
  mM[0] = m[0] * a + m[1] * c;
  mM[1] = m[0] * b + m[1] * d;
  mM[2] = m[2] * a + m[3] * c;
  mM[3] = m[2] * b + m[3] * d;
  mM[4] = m[4] * a + m[5] * c + mM[4];
  mM[5] = m[4] * b + m[5] * d + mM[5];
}

void PSPath::AddPoint(uint8_t kind, float x, float y) {
  if (mEntries.size() >= kMaxEntries) throw PSErr::kVMError;
  if (mEntries.size() == mEntries.capacity()) {
    try {
      mEntries.reserve(mEntries.capacity() + 1000);
    } catch (const std::bad_alloc&) {
      throw PSErr::kVMError;
    }
  }
  mEntries.push_back(Entry{kind, mM[0] * x + mM[2] * y + mM[4], mM[1] * x + mM[3] * y + mM[5]});
}

void PSPath::MoveTo(float x, float y) {
  if (!mEntries.empty() && mEntries.back().kind == kMove) mEntries.pop_back();
  AddPoint(kMove, x, y);
}

void PSPath::LineTo(float x, float y) {
  if (mEntries.empty()) throw PSErr::kNoCurrentPoint;
  AddPoint(kLine, x, y);
}

void PSPath::Flush(OutlineSink& sink) {
  size_t n = mEntries.size();
  if (n && mEntries[n - 1].kind == kMove) --n;
  bool open = false;
  float px = 0, py = 0;
  for (size_t i = 0; i < n;) {
    const Entry& e = mEntries[i];
    if (e.kind == kMove) {
      float minX = e.x, minY = e.y, maxX = e.x, maxY = e.y;
      for (size_t j = i + 1; j < n && mEntries[j].kind != kMove; ++j) {
        const Entry& f = mEntries[j];
        minX = f.x < minX ? f.x : minX;
        minY = f.y < minY ? f.y : minY;
        maxX = f.x > maxX ? f.x : maxX;
        maxY = f.y > maxY ? f.y : maxY;
      }
      sink.BeginContour(e.x, e.y, minX, minY, maxX, maxY);
      open = true;
      px = e.x;
      py = e.y;
      ++i;
    } else if (!open) {
      ++i;  // nothing to draw it from
    } else if (e.kind == kLine) {
      sink.LineTo(e.x, e.y);
      px = e.x;
      py = e.y;
      ++i;
    } else {
      if (n - i < 3) break;
      const Entry &c1 = mEntries[i], &c2 = mEntries[i + 1], &c3 = mEntries[i + 2];
      sink.CurveTo(px, py, c1.x, c1.y, c2.x, c2.y, c3.x, c3.y);
      px = c3.x;
      py = c3.y;
      i += 3;
    }
  }
  mEntries.clear();
}

// ---- the glyph queries --------------------------------------------------------------------------

bool PSInterpreter::FontUsable() const {
  const FontParts p = Parts(mFontDirectory.get());
  return p.font && p.charStrings && p.notdef && p.lenIV >= 0;
}

void PSInterpreter::RenderGlyphs(const char* text, float* width) {
  if (width) *width = 0;
  const FontParts parts = Parts(mFontDirectory.get());
  // Fonts that fail this are not opened (Type1Face); nothing to draw with.
  if (!parts.font || !parts.charStrings || !parts.notdef || parts.lenIV < 0) return;
  const PSObject* matrix = parts.font->Find("FontMatrix");
  if (matrix && matrix->kind == kPSArray && matrix->array->Length() == 6) {
    float m[6];
    for (int32_t i = 0; i < 6; ++i) {
      const PSObject* e = matrix->array->Get(i);
      m[i] = !e                      ? 0.0f
             : e->kind == kPSReal    ? e->real
             : e->kind == kPSInteger ? float(e->integer)
                                     : 0.0f;
    }
    mPath.Concat(m);
  }
  const PSObject* encoding = parts.font->Find("Encoding");
  const PSArray* codes = encoding && encoding->kind == kPSArray ? encoding->array.get() : nullptr;

  GlyphRun run(mPath, parts);
  try {
    for (const char* p = text; *p; ++p) {
      const uint8_t c = uint8_t(*p);
      const PSObject* name = codes && c < codes->Length() ? codes->Get(c) : nullptr;
      const PSObject* glyph = StringIn(
          parts.charStrings, name && name->kind == kPSLiteralName ? name->text : BuiltInName(c));
      bool illegal = false;
      if (!run.Character(glyph ? glyph : parts.notdef, width, *mSink, &illegal)) {
        if (illegal) mSink->ReportFontError(mLine, "illegal font code");
        return;
      }
    }
  } catch (PSErr code) {
    mSink->ReportFontError(mLine, PSErrText(code));
  } catch (const std::bad_alloc&) {
    mSink->ReportFontError(mLine, PSErrText(PSErr::kVMError));
  }
}

}  // namespace text
