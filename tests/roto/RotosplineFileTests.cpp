/*
 * Checks rotospline files at the byte level: curves and a header are written to a memory stream,
 * and the bytes are compared, patched or cut and then read back. Most tests go through
 * TwoCurveFile for a valid file and ReadBytes for the result. A refused file shows itself either
 * as a nonzero code with words in why or as an LException, and the damage tests accept only the
 * expected one. The last two tests leave the stream out and fit a curve to a clip's frame range or
 * to another frame size.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"
#include "roto/RotosplineFile.h"

namespace {

std::vector<UInt8> Bytes(LHandleStream& s) {
  const UInt8* p = reinterpret_cast<const UInt8*>(*s.GetDataHandle());
  return std::vector<UInt8>(p, p + s.GetLength());
}

// The name is stored as a Pascal string, a length byte and then the characters, so it may have at
// most 255 of them. The coordinates are exact as floats and survive a round trip bit for bit.
std::unique_ptr<CurveClass> Triangle(const char* name, SInt32 frame) {
  auto c = std::make_unique<CurveClass>();
  c->AddPoint(frame, 10, 20);
  c->AddPoint(frame, 110.5f, 20);
  c->AddPoint(frame, 60, 90.25f);
  c->SetClosed(true);
  Str255 p;
  p[0] = UInt8(std::strlen(name));
  std::memcpy(p + 1, name, p[0]);
  c->SetName(p);
  c->SetFeather(3);
  return c;
}

// Rect is top, left, bottom, right: a frame 720 wide and 486 high, with a working size of half
// that. Blur fields not set here keep their defaults, and the expected header bytes below rely on
// them.
RotosplineFileHeader Header() {
  RotosplineFileHeader h;
  h.frame = Rect{0, 0, 486, 720};
  h.working = Rect{0, 0, 243, 360};
  h.blur.shutterAngle = 90;
  h.blur.sampleMultiplier = 2.5f;
  return h;
}

struct Read {
  SInt16 code = 0;
  RotosplineFileHeader header;
  std::vector<std::unique_ptr<CurveClass>> curves;
  std::string why;
};

// Lets an LException through to the caller; in that case no Read comes back, not even a partly
// filled one.
Read ReadBytes(const std::vector<UInt8>& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  LHandleStream s(h);
  Read r;
  r.code = ReadRotosplineFile(s, r.header, r.curves, r.why);
  return r;
}

// The curves have their keys at different frames, 1 and 4, so a test can tell them apart by more
// than the name. The writer gets plain pointers, and the curves are freed here after the bytes are
// copied out.
std::vector<UInt8> TwoCurveFile() {
  auto a = Triangle("Path-0", 1), b = Triangle("Path-1", 4);
  LHandleStream s;
  WriteRotosplineFile(s, Header(), {a.get(), b.get()});
  return Bytes(s);
}

std::string Name(const CurveClass& c) {
  Str255 n;
  c.GetName(n);
  return std::string(reinterpret_cast<const char*>(n + 1), n[0]);
}

// Overwrites four bytes in place, highest first, so at + 4 must not pass the end; -1 becomes four
// bytes of 0xFF.
void PutInt32(std::vector<UInt8>& b, size_t at, SInt32 v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = UInt8(UInt32(v) >> (24 - 8 * i));
}

TEST(RotosplineFile, EmptyFileIsTheFortySevenByteHeader) {
  LHandleStream s;
  WriteRotosplineFile(s, Header(), {});
  // The offsets follow from the lengths: version and count 8, frame 8, blur record 22, reserved 1,
  // working size 8, together 47. So the blur record starts at 16 and the first curve at 47, the
  // places the damage cases patch.
  const std::vector<UInt8> expected = {
      0, 0, 0,    3,    0,    0,    0,    0,     // version, count
      0, 0, 0,    0,    0x01, 0xE6, 0x02, 0xD0,  // frame 0,0,486,720
      0, 0, 0,    2,    1,    0,    0,    0,    90,
      0, 0, 0x01, 0x0E,                             // blur: version, on, shutter 90, start 270
      0, 0, 0,    10,   1,    0x40, 0x20, 0,    0,  // samples 10, automatic, multiplier 2.5
      0,                                            // reserved
      0, 0, 0,    0,    0x00, 0xF3, 0x01, 0x68};    // working 0,0,243,360
  EXPECT_EQ(Bytes(s), expected);
  const Read r = ReadBytes(expected);
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.curves.empty());
  EXPECT_EQ(r.header.blur.shutterAngle, 90);
}

TEST(RotosplineFile, RoundTripKeepsTheCurvesAndTheHeader) {
  const std::vector<UInt8> bytes = TwoCurveFile();
  const Read r = ReadBytes(bytes);
  ASSERT_EQ(r.code, 0) << r.why;
  ASSERT_EQ(r.curves.size(), 2u);
  EXPECT_EQ(Name(*r.curves[0]), "Path-0");
  EXPECT_EQ(Name(*r.curves[1]), "Path-1");
  EXPECT_TRUE(r.curves[1]->HasKeyAt(4));
  EXPECT_EQ(r.curves[0]->GetFeather(), 3);
  EXPECT_EQ(r.header.frame.right, 720);
  EXPECT_EQ(r.header.working.bottom, 243);
  EXPECT_EQ(r.header.blur.sampleMultiplier, 2.5f);
  // Written again, the curves give the same bytes.
  LHandleStream again;
  // Comparing bytes also covers curve fields that have no check of their own above.
  WriteRotosplineFile(again, r.header, {r.curves[0].get(), r.curves[1].get()});
  EXPECT_EQ(Bytes(again), bytes);
}

TEST(RotosplineFile, GoldenFileReadsAndIsWrittenTheSame) {
  std::ifstream in(std::string(VISTREL_ROTO_DATA) + "/two-triangles.spl", std::ios::binary);
  ASSERT_TRUE(in) << "golden file missing";
  const std::vector<UInt8> golden((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  // A round trip would still pass if writer and reader changed together; comparing with a kept
  // file shows a change of format.
  EXPECT_EQ(golden, TwoCurveFile());
  const Read r = ReadBytes(golden);
  ASSERT_EQ(r.code, 0) << r.why;
  EXPECT_EQ(r.curves.size(), 2u);
}

TEST(RotosplineFile, VersionOneSkipsItsThirteenBytesAndKeepsDefaultBlur) {
  auto a = Triangle("old", 2);
  // The curve's record is written alone, to be joined to a version 1 header made by hand.
  LHandleStream curve;
  a->Write(curve);
  std::vector<UInt8> bytes = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 100, 0, 200};
  // Brings the header to 16 + 13 = 29 bytes, with no working size after it. The filler is not
  // zero, so blur settings read from it would differ from the defaults.
  bytes.resize(bytes.size() + 13, 0xAB);
  const std::vector<UInt8> record = Bytes(curve);
  bytes.insert(bytes.end(), record.begin(), record.end());
  const Read r = ReadBytes(bytes);
  ASSERT_EQ(r.code, 0) << r.why;
  ASSERT_EQ(r.curves.size(), 1u);
  EXPECT_EQ(Name(*r.curves[0]), "old");
  EXPECT_EQ(r.header.blur.shutterAngle, RotosplineMotionBlurSettings{}.shutterAngle);
  EXPECT_EQ(r.header.frame.bottom, 100);
}

// Each damage is refused with words naming what was wrong; nothing is handed back.
TEST(RotosplineFile, DamagedFilesAreRefusedWithWords) {
  // Each case replaces the 32-bit number at one offset. A newer version, of the file or of a curve
  // record, is reported by code; a bad count or a newer blur record by exception.
  struct Case {
    const char* what;
    size_t at;
    SInt32 value;
    SInt16 code;  // 0: an exception is expected
    const char* words;
  };
  const Case cases[] = {
      {"version 4", 0, 4, kRotosplineFileNewer, "version 4, 1 to 3 known"},
      {"version 0", 0, 0, kRotosplineFileNewer, "version 0"},
      {"negative count", 4, -1, 0, "curve count -1"},
      {"count past the end", 4, 1000000, 0, "curve count 1,000,000"},
      {"newer blur record", 16, 3, 0, "motion-blur record at 16"},
      {"newer curve record", 47, 8, CurveClass::kNewerRecord, "curve 1 at 47"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new copy for each case, so damage does not add up.
    std::vector<UInt8> bytes = TwoCurveFile();
    PutInt32(bytes, c.at, c.value);
    if (c.code != 0) {
      const Read r = ReadBytes(bytes);
      EXPECT_EQ(r.code, c.code);
      EXPECT_NE(r.why.find(c.words), std::string::npos) << r.why;
      EXPECT_TRUE(r.curves.empty());
    } else {
      try {
        ReadBytes(bytes);
        ADD_FAILURE() << "not refused";
      } catch (const LException& e) {
        EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
      }
    }
  }
}

// A file cut anywhere is refused, never read as a shorter set.
TEST(RotosplineFile, EveryTruncationIsRefused) {
  const std::vector<UInt8> bytes = TwoCurveFile();
  // Starts with the empty file and stops one byte short of the whole, covering cuts inside the
  // header, inside a curve and exactly between the two curves.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<UInt8> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
    // Either way of refusing will do here, since the kind depends on where the cut falls.
    bool refused = false;
    try {
      refused = ReadBytes(cut).code != 0;
    } catch (const LException&) {
      refused = true;
    }
    EXPECT_TRUE(refused) << "cut at " << n;
  }
}

}  // namespace

namespace {

// Every entry ends in a space, the last one too, which is why the expected strings below do.
std::string KeyFrames(const CurveClass& c) {
  std::string out;
  for (const CurveKeyFrame& k : c.GetKeys())
    out += std::to_string(k.frame) + (k.shown != 0 ? "" : "(hidden)") + " ";
  return out;
}

// A loaded curve reaches the clip's frames: a key before the first frame brings one at the first
// frame, shown as it is; a key after the last one at the last, shown as the key before it.
TEST(RotosplineFile, LoadedCurvesAreFittedToTheClipsFrames) {
  // With keys 2 and 8 and frames 4 to 6, keys appear at 4 and 6 and the outer two stay. A lone key
  // at 2 for frames 5 to 9 brings one at 5 but none at 9, as no key lies after the end. In the
  // last case 3 is shown like 2, and 6 is hidden like 5.
  const struct {
    std::vector<SInt32> keys;
    SInt32 hidden;  // a key made hidden first; 0 none
    SInt32 first, last;
    const char* after;
  } cases[] = {
      {{2, 8}, 0, 4, 6, "2 4 6 8 "},
      {{2, 8}, 0, 1, 10, "2 8 "},
      {{2}, 0, 5, 9, "2 5 "},
      {{12}, 0, 1, 10, "10 12 "},
      {{2, 8}, 2, 4, 6, "2(hidden) 4(hidden) 6(hidden) 8 "},
      {{2, 5, 8}, 5, 3, 6, "2 3 5(hidden) 6(hidden) 8 "},
  };
  for (const auto& c : cases) {
    auto curve = Triangle("t", c.keys.front());
    for (size_t i = 1; i < c.keys.size(); ++i) curve->AddKeyAt(c.keys[i]);
    // Hidden only after all keys are in, so that the keys added above are not affected by it.
    if (c.hidden != 0) curve->SetKeyShownAt(c.hidden, false);
    FitCurveToFrameRange(*curve, c.first, c.last);
    EXPECT_EQ(KeyFrames(*curve), c.after) << c.first << " to " << c.last;
  }
}

// The Path Resize choices from a 720 x 486 frame to a 360 x 486 one, on the first anchor (10, 20).
TEST(RotosplineFile, ACurveSavedForAnotherSizeIsFittedAsChosen) {
  // Centring moves x by (360 - 720) / 2 = -180, giving -170. Stretching halves x only. Keeping the
  // ratio scales both by 0.5 and centres the height: 20 * 0.5 + (486 - 243) / 2 = 131.5. An
  // unknown choice such as 7 leaves the curve as it is.
  const struct {
    SInt32 choice;
    float x, y;
  } cases[] = {
      {kResizeKeep, 10, 20},
      {kResizeCentre, -170, 20},
      {kResizeStretch, 5, 20},
      {kResizeScaleKeepRatio, 5, 131.5f},
      {7, 10, 20},
  };
  for (const auto& c : cases) {
    // The fit changes the curve in place, so each choice needs an untouched one.
    auto curve = Triangle("t", 1);
    FitCurveToFrameSize(*curve, c.choice, Rect{0, 0, 486, 720}, Rect{0, 0, 486, 360});
    const CurvePoint& p = curve->GetKeys().front().points->front();
    EXPECT_FLOAT_EQ(p.anchor.x, c.x) << "choice " << c.choice;
    EXPECT_FLOAT_EQ(p.anchor.y, c.y) << "choice " << c.choice;
  }
}

}  // namespace
