// The Type 1 path of the text engine: the PostScript machine's tokens, operators and errors, the
// loader over font programs made in memory (eexec part, skipping, line counts), the charstring
// interpreter's outlines and widths, and Type 1 text drawn through the renderer.
#include "plugins/single/textengine/PSInterpreter.h"
#include "plugins/single/textengine/TextRenderer.h"
#include "plugins/single/textengine/Type1Face.h"
#include "tests/plugins/single/Type1Builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace text;

namespace {

// Records what a font sends: "M x y [box]", "L x y", "C x0 y0 x1 y1 x2 y2 x3 y3", and errors.
struct Recorder : OutlineSink {
  std::vector<std::string> calls, errors;
  static std::string Num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", double(v));
    return b;
  }
  void BeginContour(float x, float y, float x0, float y0, float x1, float y1) override {
    calls.push_back("M " + Num(x) + " " + Num(y) + " [" + Num(x0) + " " + Num(y0) + " " + Num(x1) +
                    " " + Num(y1) + "]");
  }
  void LineTo(float x, float y) override { calls.push_back("L " + Num(x) + " " + Num(y)); }
  void CurveTo(float x0, float y0, float x1, float y1, float x2, float y2, float x3,
               float y3) override {
    calls.push_back("C " + Num(x0) + " " + Num(y0) + " " + Num(x1) + " " + Num(y1) + " " + Num(x2) +
                    " " + Num(y2) + " " + Num(x3) + " " + Num(y3));
  }
  void QuadTo(float, float, float, float, float, float) override { calls.push_back("Q"); }
  void ReportFontError(int32_t line, const char* text) override {
    errors.push_back("Line " + std::to_string(line) + ": " + text);
  }
  std::string Joined() const {
    std::string s;
    for (const std::string& c : calls) s += (s.empty() ? "" : "; ") + c;
    return s;
  }
};

struct Machine {
  Recorder sink;
  std::unique_ptr<PSInterpreter> ps = std::make_unique<PSInterpreter>(sink);
  explicit Machine(const std::string& program) {
    ps->Load(reinterpret_cast<const uint8_t*>(program.data()), program.size());
  }
};

std::string Describe(const PSObject* o) {
  if (!o) return "none";
  switch (o->kind) {
    case kPSString:
      return "string " + o->text;
    case kPSLiteralName:
      return "name " + o->text;
    case kPSExecName:
      return "exec " + o->text;
    case kPSInteger:
      return "integer " + std::to_string(o->integer);
    case kPSReal:
      return "real " + Recorder::Num(o->real);
    case kPSMark:
      return "mark";
    case kPSArray:
      return "array " + std::to_string(o->array->Length());
    case kPSDict:
      return "dict " + std::to_string(o->dict->Count());
    default:
      return "kind " + std::to_string(o->kind);
  }
}

// ---- the machine --------------------------------------------------------------------------------

TEST(PSTokens, StringsNumbersAndNames) {
  struct Case {
    const char* program;
    const char* top;
  };
  const Case cases[] = {
      {"(a(b)c)", "string a(b)c"},
      {"(\\101)", "string 101"},
      {"(x\\)y\\\\)", "string x)y\\"},
      {"(\\n\\t)", "string \n\t"},
      {"<4142>", "string AB"},
      {"<41\r\n42>", "string AB"},
      {"<>", "string "},
      {"1e3", "real 1000"},
      {".5", "real 0.5"},
      {"-2.5E-1", "real -0.25"},
      {"12", "integer 12"},
      {"-", "integer 0"},
      {"1-2", "integer 1"},
      {"8#777", "integer 8"},
      {"99999999999", "integer 2147483647"},
      {"/", "name "},
      {"/a/b", "name b"},
      {"{ -| }", "array 1"},
      {"[1 (x) /y]", "array 3"},
      {"(unterminated", "string unterminated"},
  };
  for (const Case& c : cases) {
    Machine m(c.program);
    EXPECT_EQ(m.ps->ErrorLine(), 0) << c.program;
    EXPECT_EQ(Describe(m.ps->At(0)), c.top) << c.program;
  }
  Machine m("{ -| } 0.001");
  EXPECT_EQ(m.ps->At(0)->real, 0.001f);
  EXPECT_EQ(Describe(m.ps->At(1)->array->Get(0)), "exec -|");
  // A procedure is one array of its contents; inner braces stay as markers, names as data.
  Machine p("{ a { b } }");
  ASSERT_EQ(Describe(p.ps->At(0)), "array 4");
  EXPECT_EQ(Describe(p.ps->At(0)->array->Get(0)), "exec a");
  EXPECT_EQ(p.ps->At(0)->array->Get(1)->kind, kPSBraceOpen);
  EXPECT_EQ(p.ps->At(0)->array->Get(3)->kind, kPSBraceClose);
}

TEST(PSLoad, ErrorsAreReportedOnceAtTheirLine) {
  struct Case {
    std::string program;
    const char* message;
  };
  std::string pushes, begins;
  for (int i = 0; i < 201; ++i) pushes += "1 ";
  for (int i = 0; i < 21; ++i) begins += "1 dict begin ";
  const Case cases[] = {
      {"foo", "Line 1: undefined PostScript operator: foo"},
      {"1\r\n2\nfoo bar", "Line 4: undefined PostScript operator: foo"},  // CR LF counts two lines
      {"closefile", "Line 1: undefined PostScript operator: closefile"},  // no header comment
      {"1 dict /k get", "Line 1: undefined PostScript operator: get"},
      {"/F findfont", "Line 1: undefined PostScript operator: findfont"},
      {"<41 42>", "Line 1: syntaxerror"},
      {"<4>", "Line 1: syntaxerror"},
      {"]", "Line 1: unmatchedmark"},
      {"/x dup", "Line 1: typecheck"},
      {"(s) RD", "Line 1: typecheck"},
      {"pop", "Line 1: stackunderflow"},
      {"1 2 5 index", "Line 1: stackunderflow"},
      {"end", "Line 1: dictstackunderflow"},
      {"/a 1 def", "Line 1: dictstackunderflow"},
      {"3 dict begin /a 1 def /b 2 def /c 3 def /d 4 def", "Line 1: dictfull"},
      {"3 dict begin /a 1 def /b 2 def /c 3 def /a 4 def", "Line 1: dictfull"},
      {"1 array 1 5 put", "Line 1: rangecheck"},
      {"(abc) -1 get", "Line 1: rangecheck"},
      {"1 array (k) 5 put", "Line 1: typecheck"},
      {"/" + std::string(1024, 'a'), "Line 1: limitcheck"},
      {"%" + std::string(1024, 'c'), "Line 1: limitcheck"},
      {"99999999 array", "Line 1: VMerror (out of memory)"},
      {"currentfile eexec\n8a3", "Line 2: ioerror"},  // ends inside a hexadecimal pair
      {"currentfile eexec\n8a3fzz00", "Line 2: syntaxerror"},
      {pushes, "Line 1: stackoverflow"},
      {begins, "Line 1: dictstackoverflow"},
  };
  for (const Case& c : cases) {
    Machine m(c.program);
    ASSERT_EQ(m.sink.errors.size(), 1u) << c.program;
    EXPECT_EQ(m.sink.errors[0], c.message) << c.program.substr(0, 60);
    EXPECT_NE(m.ps->ErrorLine(), 0);
  }
  // The 21st begin pops nothing.
  Machine m(begins);
  EXPECT_EQ(m.ps->DictDepth(), 20);
  EXPECT_EQ(Describe(m.ps->At(0)), "dict 0");
}

TEST(PSLoad, StackAndDictionaryOperators) {
  struct Case {
    const char* program;
    const char* top;
    int depth;
  };
  const Case cases[] = {
      {"1 2 3 2 index", "integer 1", 4},
      {"1 2 exch", "integer 1", 2},
      {"<C8> 0 get", "integer 200", 1},
      {"true false version", "string 1", 3},
      {"mark 1 2 cleartomark", "none", 0},
      {"1 dict dup /k 5 put /k get", "integer 5", 1},
      {"1 dict /x known", "integer 0", 1},
      {"/x where", "integer 0", 1},
      {"(s) dup", "string s", 2},
      {"1 2 3 4 for", "none", 0},
      {"1 2 3 ifelse", "none", 0},
      {"1 2 {x} if", "integer 1", 1},  // the integer under a procedure is its condition
      {"(a) {x} if", "string a", 1},
      {"FontDirectory /F 1 dict definefont pop /F findfont", "dict 0", 2},
      {"userdict systemdict", "dict 0", 2},
  };
  for (const Case& c : cases) {
    Machine m(c.program);
    EXPECT_TRUE(m.sink.errors.empty()) << c.program;
    EXPECT_EQ(Describe(m.ps->At(0)), c.top) << c.program;
    EXPECT_EQ(m.ps->Depth(), c.depth) << c.program;
  }
  // index copies as dup does: a name cannot be copied.
  Machine n("/a /b /c 2 index");
  ASSERT_EQ(n.sink.errors.size(), 1u);
  EXPECT_EQ(n.sink.errors[0], "Line 1: typecheck");
  // StandardEncoding stores 0; "for" runs no procedure, so the array keeps empty elements.
  Machine m(
      "2 dict begin /Encoding StandardEncoding def /E 4 array 0 1 3 {1 index exch /.notdef put} "
      "for def "
      "currentdict end");
  ASSERT_TRUE(m.sink.errors.empty());
  const PSDict* d = m.ps->At(0)->dict.get();
  EXPECT_EQ(Describe(d->Find("Encoding")), "integer 0");
  ASSERT_EQ(Describe(d->Find("E")), "array 4");
  EXPECT_EQ(d->Find("E")->array->Get(0), nullptr);
  // "get" of an element never stored is undefined.
  Machine g("4 array 0 get");
  ASSERT_EQ(g.sink.errors.size(), 1u);
  EXPECT_EQ(g.sink.errors[0], "Line 1: undefined PostScript operator: get");
}

TEST(PSLoad, CyclesAndDeepNestingAreFreed) {
  // An array holding itself, a dictionary holding itself: teardown must free both (the leak
  // checker watches), and a nesting deeper than the machine stack allows must be freed in a loop.
  std::string deep = "[ ] ";
  for (int i = 0; i < 100000; ++i) deep += "[ exch ] ";
  for (const std::string& program :
       {std::string("1 array dup dup 0 exch put"),
        std::string("1 dict dup begin /self currentdict def end"), deep}) {
    Machine m(program);
    EXPECT_TRUE(m.sink.errors.empty()) << program.substr(0, 40);
    m.ps.reset();
  }
  Machine m(deep + "pop");
  EXPECT_EQ(m.ps->Depth(), 0);
}

// ---- loading font programs
// --------------------------------------------------------------------------

TEST(Type1Load, HeaderEncryptedPartAndLineEnds) {
  struct Case {
    const char* what;
    t1::Font font;
    std::string (*edit)(std::string);
  };
  auto font = [](auto change) {
    t1::Font f = t1::TestFont();
    change(f);
    return f;
  };
  const Case cases[] = {
      {"PS-AdobeFont header", t1::TestFont(), nullptr},
      {"FontType1 header", font([](t1::Font& f) { f.header = "%!FontType1-1.0: T1Test 001"; }),
       nullptr},
      {"upper-case hex, CR LF", font([](t1::Font& f) {
         f.upperHex = true;
         f.eol = "\r\n";
       }),
       nullptr},
      {"one hex line", font([](t1::Font& f) { f.hexPerLine = 0; }), nullptr},
      {"no OtherSubrs, lenIV 4", font([](t1::Font& f) {
         f.otherSubrs = false;
         f.lenIV = "4";
       }),
       nullptr},
      {"eexec then a blank", t1::TestFont(),
       [](std::string s) { return s.replace(s.find("eexec\n"), 6, "eexec \n"); }},
      {"hex on the eexec line", t1::TestFont(),
       [](std::string s) { return s.replace(s.find("eexec\n"), 6, "eexec\t"); }},
      // A header comment first met in the encrypted part counts from there on.
      {"late header", font([](t1::Font& f) {
         f.header = "";
         f.privateText = "%!PS-AdobeFont-1.0: late\n" + t1::PrivatePart(f);
       }),
       nullptr},
  };
  for (const Case& c : cases) {
    std::string text = t1::Build(c.font);
    if (c.edit) text = c.edit(text);
    Machine m(text);
    EXPECT_TRUE(m.sink.errors.empty())
        << c.what << ": " << (m.sink.errors.empty() ? "" : m.sink.errors[0]);
    EXPECT_TRUE(m.ps->FontUsable()) << c.what;
  }
}

TEST(Type1Load, WithoutAHeaderClosefileIsUndefined) {
  t1::Font f = t1::TestFont();
  f.header = "%!PS-Adobe-3.0 Resource-Font";
  Machine m(t1::Build(f));
  ASSERT_EQ(m.sink.errors.size(), 1u);
  const std::string& e = m.sink.errors[0];
  EXPECT_EQ(e.substr(0, 5), "Line ");
  EXPECT_EQ(e.substr(e.find(':')), ": undefined PostScript operator: closefile");
  EXPECT_GT(m.ps->ErrorLine(), 20);
}

TEST(Type1Load, LinesCountHexLineEndsAndDecryptedOnes) {
  // Cleartext: two lines ended by CR LF. Then the encrypted bytes, four to a hexadecimal line
  // ended by CR LF: the four leading bytes; "\nfoo"; "\n".
  const std::string payload = "\nfoo\n";
  const std::vector<uint8_t> cipher = t1::Encrypt(
      std::vector<uint8_t>(payload.begin(), payload.end()), PSInterpreter::kEexecKey, 4);
  std::string text = "%!PS-AdobeFont-1.0\r\ncurrentfile eexec\r\n";
  for (size_t i = 0; i < cipher.size(); i += 4)
    text += t1::Hex(
        std::vector<uint8_t>(cipher.begin() + std::ptrdiff_t(i),
                             cipher.begin() + std::ptrdiff_t(std::min(i + 4, cipher.size()))),
        0, false, "\r\n");
  Machine m(text);
  ASSERT_EQ(m.sink.errors.size(), 1u);
  // 1 + 4 (cleartext) + 2 (after the first hex line) + 1 (decrypted) + 2 (after the second).
  EXPECT_EQ(m.sink.errors[0], "Line 10: undefined PostScript operator: foo");
}

TEST(Type1Load, SkippingAroundOtherSubrsSharedDictAndClosefile) {
  // The OtherSubrs array is passed over; the literal name Subrs that ends it is pushed as usual.
  {
    Machine m(t1::Build(t1::TestFont()));
    const PSDict* font = m.ps->FontDirectory()->Last()->dict.get();
    const PSDict* priv = font->Find("Private")->dict.get();
    EXPECT_EQ(priv->Find("OtherSubrs"), nullptr);
    EXPECT_EQ(Describe(priv->Find("Subrs")), "array 4");
    EXPECT_EQ(Describe(priv->Find("password")), "integer 5839");
    EXPECT_EQ(Describe(font->Find("CharStrings")), "dict 4");
  }
  struct Case {
    const char* program;
    const char* top;
    int depth;
  };
  const Case cases[] = {
      // After closefile nothing is acted on until Subrs or currentfile brings the counter back.
      {"%!PS-AdobeFont-1.0\nclosefile 1 2 foo", "none", 0},
      {"%!PS-AdobeFont-1.0\nclosefile foo /Subrs 7", "integer 7", 2},
      // A shared-dictionary set-up is passed over up to currentfile, whose currentdict and end
      // are replayed.
      {"%!PS-AdobeFont-1.0\n2 dict begin /shareddict where { junk } if currentfile 5", "integer 5",
       2},
      {"%!PS-AdobeFont-1.0\n/other where", "integer 0", 1},
      // cleartomark under the header lowers the counter from 0: the rest is passed over.
      {"%!PS-AdobeFont-1.0\nmark cleartomark foo", "none", 0},
      // eexec inside a procedure is data, not the start of decryption.
      {"%!PS-AdobeFont-1.0\n{ currentfile eexec } 1 2", "integer 2", 3},
  };
  for (const Case& c : cases) {
    Machine m(c.program);
    EXPECT_TRUE(m.sink.errors.empty())
        << c.program << ": " << (m.sink.errors.empty() ? "" : m.sink.errors[0]);
    EXPECT_EQ(Describe(m.ps->At(0)), c.top) << c.program;
    EXPECT_EQ(m.ps->Depth(), c.depth) << c.program;
  }
  Machine s("%!PS-AdobeFont-1.0\n2 dict begin /shareddict where { junk } if currentfile");
  EXPECT_EQ(s.ps->DictDepth(), 0);
  Machine x("%!PS-AdobeFont-1.0\nmark cleartomark foo /" + std::string(2000, 'n'));
  EXPECT_EQ(x.ps->SkipCounter(), -1);
  EXPECT_TRUE(x.sink.errors.empty());  // an overlong name is cut short while passed over
}

// ---- glyphs -------------------------------------------------------------------------------------

// The test font with glyph "A" replaced (and more glyphs or subroutines when given), drawn at
// size 1000 with the font matrix 0.001: character units straight through.
struct Glyphs {
  Recorder sink;
  std::unique_ptr<Type1Face> face;
  explicit Glyphs(const t1::Font& f) {
    const std::vector<uint8_t> bytes = t1::BuildBytes(f);
    face = std::make_unique<Type1Face>(bytes.data(), bytes.size(), sink);
  }
  std::string Draw(uint8_t ch, float size = 1000) {
    sink.calls.clear();
    EXPECT_EQ(face->DrawGlyph(ch, size, sink), 0);
    return sink.Joined();
  }
  float Advance(uint8_t ch, float size = 1000) {
    float a = -1;
    EXPECT_EQ(face->Advance(ch, size, &a), 0);
    return a;
  }
};

t1::Font WithA(const t1::Cs& a, std::vector<t1::Cs> extraSubrs = {}) {
  t1::Font f = t1::TestFont();
  f.glyphs.push_back({"A", a});
  for (const t1::Cs& s : extraSubrs) f.subrs.push_back(s);
  return f;
}

TEST(Type1Glyphs, OutlinesOfTheCommands) {
  using t1::Cs;
  struct Case {
    const char* what;
    Cs glyph;
    std::vector<Cs> subrs;  // from 4 on
    const char* calls;
  };
  const Case cases[] = {
      {"lines, closepath adds no segment",
       Cs().Hsbw(100, 400).Box(0, 0, 200, 700).End(),
       {},
       "M 100 0 [100 0 300 700]; L 300 0; L 300 700; L 100 700"},
      {"hsbw and endchar only", Cs().Hsbw(0, 500).End(), {}, ""},
      {"h and v lines and moves",
       Cs().Hsbw(0, 500).N(10).Op(22).N(20).Op(4).N(30).Op(6).N(40).Op(7).End(),
       {},
       "M 10 20 [10 20 40 60]; L 40 20; L 40 60"},
      {"two moves keep the second, a last move is dropped",
       Cs().Hsbw(0, 500).RMove(10, 10).RMove(20, 0).RLine(100, 0).RLine(0, 100).RMove(5, 5).End(),
       {},
       "M 30 10 [30 10 130 110]; L 130 10; L 130 110"},
      {"curves",
       Cs().Hsbw(0, 500)
           .RMove(0, 0)
           .N(10)
           .N(0)
           .N(20)
           .N(30)
           .N(0)
           .N(40)
           .Op(8)
           .N(10)
           .N(20)
           .N(30)
           .N(40)
           .Op(30)
           .N(5)
           .N(6)
           .N(7)
           .N(8)
           .Op(31)
           .End(),
       {},
       "M 0 0 [0 0 101 125]; C 0 0 10 0 30 30 30 70; C 30 70 30 80 50 110 90 110; C 90 110 95 110 "
       "101 117 101 125"},
      {"callsubr and return",
       Cs().Hsbw(0, 500).RMove(0, 0).Call(4).RLine(-50, 0).End(),
       {Cs().RLine(50, 0).Call(5).Op(11), Cs().RLine(0, 50).Op(11)},
       "M 0 0 [0 0 50 50]; L 50 0; L 50 50; L 0 50"},
      {"div truncates toward zero",
       Cs().Hsbw(0, 500)
           .RMove(0, 0)
           .N(7)
           .N(2)
           .Esc(12)
           .N(0)
           .Op(5)
           .N(-7)
           .N(2)
           .Esc(12)
           .N(10)
           .Op(5)
           .End(),
       {},
       "M 0 0 [0 0 3 10]; L 3 0; L 0 10"},
      {"stems clear, other escapes keep the operands",
       Cs().Hsbw(0, 500)
           .RMove(0, 0)
           .N(50)
           .Esc(0)
           .N(0)
           .Op(5)
           .N(99)
           .N(1)
           .Op(1)
           .N(0)
           .N(60)
           .Op(5)
           .N(7)
           .N(8)
           .Op(3)
           .N(1)
           .N(2)
           .N(3)
           .N(4)
           .N(5)
           .N(6)
           .Esc(2)
           .RLine(-50, 0)
           .End(),
       {},
       "M 0 0 [0 0 50 60]; L 50 0; L 50 60; L 0 60"},
      {"big numbers",
       Cs().Hsbw(0, 500).RMove(0, 0).RLine(1131, 0).RLine(0, -1131).RLine(-100000, 0).End(),
       {},
       "M 0 0 [-98869 -1131 1131 0]; L 1131 0; L 1131 -1131; L -98869 -1131"},
      {"flex: seven moves give two curves",
       Cs().Hsbw(0, 500)
           .RMove(0, 0)
           .Call(1)
           .RMove(100, 0)
           .Call(2)
           .RMove(-80, 20)
           .Call(2)
           .RMove(30, 10)
           .Call(2)
           .RMove(50, 0)
           .Call(2)
           .RMove(50, 0)
           .Call(2)
           .RMove(30, -10)
           .Call(2)
           .RMove(20, -20)
           .Call(2)
           .N(50)
           .N(200)
           .N(0)
           .Call(0)
           .RLine(0, -100)
           .End(),
       {},
       "M 0 0 [0 -100 200 30]; C 0 0 20 20 50 30 100 30; C 100 30 150 30 180 20 200 0; L 200 -100"},
      {"hint replacement calls the subroutine named",
       Cs().Hsbw(0, 500)
           .RMove(0, 0)
           .N(4)
           .N(1)
           .N(3)
           .Esc(16)
           .Esc(17)
           .Op(10)
           .RLine(10, 0)
           .RLine(0, 10)
           .End(),
       {Cs().N(10).N(20).Op(1).Op(11)},
       "M 0 0 [0 0 10 10]; L 10 0; L 10 10"},
      {"pop after an othersubr brings its arguments back",
       Cs().Hsbw(0, 500).RMove(0, 0).N(25).N(1).N(14).Esc(16).Esc(17).N(0).Op(5).End(),
       {},
       "M 0 0 [0 0 25 0]; L 25 0"},
      {"sbw and setcurrentpoint",
       Cs().N(10).N(20).N(700).N(0).Esc(7).RMove(0, 0).N(5).N(5).Esc(33).RLine(1, 1).End(),
       {},
       "M 10 20 [6 6 10 20]; L 6 6"},
  };
  for (const Case& c : cases) {
    Glyphs g(WithA(c.glyph, c.subrs));
    ASSERT_TRUE(g.face->HasInterpreter()) << c.what;
    EXPECT_EQ(g.Draw('A'), c.calls) << c.what;
    EXPECT_TRUE(g.sink.errors.empty())
        << c.what << ": " << (g.sink.errors.empty() ? "" : g.sink.errors[0]);
  }
}

TEST(Type1Glyphs, WidthsScaleByTheFontMatrix) {
  Glyphs g(t1::TestFont());
  EXPECT_FLOAT_EQ(g.Advance('I', 24), 400 * 0.001f * 24);
  EXPECT_FLOAT_EQ(g.Advance(' ', 1000), 250);  // code 32 has the empty name: .notdef
  EXPECT_FLOAT_EQ(g.Advance('Z', 1000), 250);  // no glyph: .notdef
  // At size 24 the bar's 700 units are 16.8, y up.
  EXPECT_EQ(g.Draw('I', 24), "M 2.4 0 [2.4 0 7.2 16.8]; L 7.2 0; L 7.2 16.8; L 2.4 16.8");
  // The same query twice gives the same outline: each starts from a fresh path.
  EXPECT_EQ(g.Draw('I', 24), "M 2.4 0 [2.4 0 7.2 16.8]; L 7.2 0; L 7.2 16.8; L 2.4 16.8");

  t1::Font plain = t1::TestFont();
  plain.fontMatrix = "";  // without a matrix the size alone scales
  Glyphs p(plain);
  EXPECT_FLOAT_EQ(p.Advance('I', 2), 800);
}

TEST(Type1Glyphs, OwnEncodingArray) {
  t1::Font f = t1::TestFont();
  // Elements never stored (the procedure is not run) count as absent: the built-in names.
  f.encoding =
      "256 array 0 1 255 {1 index exch /.notdef put} for dup 66 /I put dup 32 /space put dup 67 5 "
      "put readonly";
  Glyphs g(f);
  ASSERT_TRUE(g.face->HasInterpreter());
  EXPECT_EQ(g.Draw('B'), "M 100 0 [100 0 300 700]; L 300 0; L 300 700; L 100 700");
  EXPECT_EQ(g.Draw('I'), g.Draw('B'));
  EXPECT_FLOAT_EQ(g.Advance(' '), 333);  // its own space
  EXPECT_FLOAT_EQ(g.Advance('C'), 250);  // not a name: the built-in "C", which the font lacks
}

TEST(Type1Glyphs, SeacComposesBaseAndAccent) {
  t1::Font f = t1::TestFont();
  f.glyphs.push_back({"A", t1::Cs().Hsbw(50, 600).Box(0, 0, 500, 700).End()});
  f.glyphs.push_back({"grave", t1::Cs().Hsbw(20, 300).Box(0, 700, 100, 100).End()});
  // asb 20, adx 150, ady 0, base 'A' (65), accent grave (193 in the standard encoding).
  f.glyphs.push_back({"Agrave", t1::Cs().Hsbw(50, 640).N(20).N(150).N(0).N(65).N(193).Esc(6)});
  Glyphs g(f);
  // 0xCB is Agrave in the built-in upper table; the accent moves by 150 + 50 - 20.
  EXPECT_EQ(g.Draw(0xCB),
            "M 50 0 [50 0 550 700]; L 550 0; L 550 700; L 50 700; "
            "M 200 700 [200 700 300 800]; L 300 700; L 300 800; L 200 800");
  EXPECT_EQ(g.Draw(0xCB), g.Draw(0xCB));
  EXPECT_FLOAT_EQ(g.Advance(0xCB), 640);  // the composite's own width
  EXPECT_TRUE(g.sink.errors.empty());
}

TEST(Type1Glyphs, BadCharstringsReportAndDrawNothing) {
  using t1::Cs;
  struct Case {
    const char* what;
    Cs glyph;
    std::vector<Cs> subrs;
    const char* error;
  };
  Cs deep = Cs();
  std::vector<Cs> fan;  // subroutine k calls k + 1 fifty times: far more work than any glyph
  for (int k = 4; k < 12; ++k) {  // nine calls deep at most, within the call stack
    Cs s;
    for (int i = 0; i < 50; ++i) s.Call(k + 1);
    fan.push_back(s.Op(11));
  }
  fan.push_back(Cs().Op(11));
  Cs many = Cs().Hsbw(0, 500);
  for (int i = 0; i < 25; ++i) many.N(i);
  const Case cases[] = {
      {"illegal code",
       Cs().Hsbw(0, 500).RMove(0, 0).RLine(10, 0).Op(2).End(),
       {},
       "illegal font code"},
      {"illegal code 29", Cs().Hsbw(0, 500).Op(29), {}, "illegal font code"},
      {"subroutine out of range", Cs().Hsbw(0, 500).RMove(0, 0).Call(99).End(), {}, "rangecheck"},
      {"line before a move", Cs().Hsbw(0, 500).RLine(10, 0).End(), {}, "nocurrentpoint"},
      {"25 operands", many, {}, "invalidfont"},
      {"too few operands", Cs().Hsbw(0, 500).RMove(0, 0).N(5).Op(5).End(), {}, "invalidfont"},
      {"no endchar", Cs().Hsbw(0, 500).RMove(0, 0).RLine(5, 5), {}, "invalidfont"},
      {"return outside a subroutine", Cs().Hsbw(0, 500).Op(11), {}, "invalidfont"},
      {"endless recursion", Cs().Hsbw(0, 500).Call(4).End(), {Cs().Call(4).Op(11)}, "invalidfont"},
      {"exponential subroutines", Cs().Hsbw(0, 500).RMove(0, 0).Call(4).End(), fan, "invalidfont"},
      {"division by zero", Cs().Hsbw(0, 500).N(1).N(0).Esc(12).End(), {}, "invalidfont"},
      {"seac of a missing glyph",
       Cs().Hsbw(0, 500).N(0).N(0).N(0).N(66).N(194).Esc(6),
       {},
       "invalidfont"},
      {"number cut short", Cs().Hsbw(0, 500).Op(255).Op(1), {}, "invalidfont"},
      {"flex end cut short", Cs().Hsbw(0, 500).N(1).N(2).N(3).N(3).N(0).Esc(16), {}, "invalidfont"},
  };
  for (const Case& c : cases) {
    Glyphs g(WithA(c.glyph, c.subrs));
    ASSERT_TRUE(g.face->HasInterpreter()) << c.what;
    EXPECT_EQ(g.Draw('A'), "") << c.what;
    ASSERT_EQ(g.sink.errors.size(), 1u) << c.what;
    const std::string& e = g.sink.errors[0];
    EXPECT_EQ(e.substr(0, 5), "Line ") << c.what;
    EXPECT_EQ(e.substr(e.find(": ") + 2), c.error) << c.what;
    // The width stops at hsbw, before anything goes wrong.
    EXPECT_FLOAT_EQ(g.Advance('A'), 500) << c.what;
    // A later glyph draws normally.
    EXPECT_EQ(g.Draw('I'), "M 100 0 [100 0 300 700]; L 300 0; L 300 700; L 100 700") << c.what;
  }
}

TEST(Type1Face, FontsThatCannotBeDrawnAreReportedOnce) {
  struct Case {
    const char* what;
    std::string text;
    const char* error;
  };
  t1::Font negative = t1::TestFont();
  negative.lenIV = "-1";
  t1::Font noNotdef = t1::TestFont();
  noNotdef.glyphs.erase(noNotdef.glyphs.begin());
  const Case cases[] = {
      {"syntax error", "%!PS-AdobeFont-1.0\n\n<41 42> def", "Line 3: syntaxerror"},
      {"no font", "%!PS-AdobeFont-1.0\n1 2 3\n", "Line 3: invalidfont"},
      {"negative lenIV", t1::Build(negative), nullptr},
      {"no .notdef", t1::Build(noNotdef), nullptr},
  };
  for (const Case& c : cases) {
    Recorder sink;
    Type1Face face(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(), sink);
    EXPECT_FALSE(face.HasInterpreter()) << c.what;
    ASSERT_EQ(sink.errors.size(), 1u) << c.what;
    const std::string& e = sink.errors[0];
    if (c.error) {
      EXPECT_EQ(e, c.error) << c.what;
    } else {
      EXPECT_EQ(e.substr(0, 5), "Line ") << c.what;
      EXPECT_EQ(e.substr(e.find(": ")), ": invalidfont") << c.what;
    }
    float a = -1;
    EXPECT_EQ(face.Advance('I', 10, &a), 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(face.DrawGlyph('I', 10, sink), 0);
    EXPECT_TRUE(sink.calls.empty());
  }
}

// ---- through the renderer -----------------------------------------------------------------------

std::vector<std::string> gShown;
void Show(int32_t, const char* message) { gShown.push_back(message); }

// As the TrueType scenes: size 100 on a straight path from (0, 80) to (200, 80), so a character
// unit is a tenth of a pixel.
struct Scene {
  TextRenderer r;
  LayoutValues v;
  Scene(const std::string& font, const char* textValue) : r(nullptr, 0, 220, 100, Show) {
    gShown.clear();
    std::strcpy(r.State().text, textValue);
    std::strcpy(r.State().fontName, "T1Test");
    r.State().fontKind = 1;
    r.State().hasFont = true;
    r.State().font.assign(font.begin(), font.end());
    v.size = 100;
    v.path[0] = Vec2{0, 80};
    v.path[1] = Vec2{200.0f / 3, 80};
    v.path[2] = Vec2{400.0f / 3, 80};
    v.path[3] = Vec2{200, 80};
  }
  std::string Row(int y, std::initializer_list<int> xs) const {
    std::string s;
    for (int x : xs) {
      const uint8_t c = r.Coverage()[size_t(y * r.Width() + x)];
      s += c == 255 ? '#' : c == 0 ? '.' : '?';
    }
    return s;
  }
  int Covered() const {
    int n = 0;
    for (int i = 0; i < r.Width() * r.Height(); ++i) n += r.Coverage()[i] != 0;
    return n;
  }
};

TEST(Type1Text, DrawsAlongThePathWithHolesOpen) {
  Scene s(t1::Build(t1::TestFont()), "I O");
  s.r.RenderLayout(s.v);
  EXPECT_EQ(s.r.Error(), 0);
  EXPECT_TRUE(gShown.empty()) << (gShown.empty() ? "" : gShown[0]);
  // "I" 10..30; the space advances by .notdef's 25; "O" from 65: outer 65..125, hole 85..105 at
  // 20..40 above the baseline (rows 40..60).
  EXPECT_EQ(s.Row(40, {5, 20, 45, 70, 115, 130}), ".#.##.");
  EXPECT_EQ(s.Row(50, {70, 95, 115}), "#.#");
  EXPECT_EQ(s.Row(5, {20}), ".");
}

TEST(Type1Text, AFontThatFailsShowsOneMessageAndDrawsNothing) {
  Scene s("%!PS-AdobeFont-1.0\n/x <41 42> def\n", "I");
  s.r.RenderLayout(s.v);
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0], "Line 2: syntaxerror");
  EXPECT_EQ(s.r.Error(), 0);
  EXPECT_EQ(s.Covered(), 0);
}

}  // namespace
