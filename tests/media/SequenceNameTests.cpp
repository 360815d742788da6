// Image-sequence names: splitting names of every shape, building other frames' names, numbered
// folders, and the stream form with its damage.
#include "media/SequenceName.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

namespace {

std::string P2S(ConstStr255Param p) {
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}
void S2P(const std::string& s, Str255 p) {
  p[0] = UInt8(s.size());
  std::memcpy(p + 1, s.data(), s.size());
}

struct ParseCase {
  const char* name;
  UInt8 flags;
  bool result;
  const char* prefix;
  SInt32 number, width;
  const char* middle;
  const char* extension;
  SInt32 frame;  // a frame whose name is then built
  const char* frameName;
};

const ParseCase kParseCases[] = {
    {"C:\\clips\\shot0017.pic", 0, true, "C:\\clips\\shot", 17, 4, "", ".pic", 9,
     "C:\\clips\\shot0009.pic"},
    {"C:\\clips\\take.pic", 0, false, "C:\\clips\\take", 1, 0, "", ".pic", 9,
     "C:\\clips\\take.pic"},
    // When the file's own name has no digit, a numbered folder is the sequence: one frame per
    // folder.
    {"C:\\take2\\shot.pic", 0, true, "C:\\take", 2, 1, "\\shot", ".pic", 3, "C:\\take3\\shot.pic"},
    {"/footage/take2/shot.png", 0, true, "/footage/take", 2, 1, "/shot", ".png", 3,
     "/footage/take3/shot.png"},
    {"C:\\t07\\a.b\\shot", 0, true, "C:\\t", 7, 2, "\\a.b\\shot", "", 8, "C:\\t08\\a.b\\shot"},
    {"C:\\take2\\shot05.tif", 0, true, "C:\\take2\\shot", 5, 2, "", ".tif", 6,
     "C:\\take2\\shot06.tif"},
    {"frame0100", 0, true, "frame", 100, 4, "", "", 101, "frame0101"},
    {"shot0005_final.tif", 0, true, "shot", 5, 4, "_final", ".tif", 6, "shot0006_final.tif"},
    // A dot in a folder name is not an extension.
    {"C:\\a.b\\shot", 0, false, "C:\\a.b\\shot", 1, 0, "", "", 2, "C:\\a.b\\shot"},
    {"C:\\a.b\\12", 0, true, "C:\\a.b\\", 12, 2, "", "", 3, "C:\\a.b\\03"},
    {"s1.v2.tif", 0, true, "s1.v", 2, 1, "", ".tif", 3, "s1.v3.tif"},
    {"x99.tif", 0, true, "x", 99, 2, "", ".tif", 123, "x123.tif"},
    {"x05.tif", 0, true, "x", 5, 2, "", ".tif", -1, "x.tif"},
    {"", 0, false, "", 1, 0, "", "", 1, ""},
    // Only the last nine digits of a long run are the number.
    {"c12345678901.tif", 0, true, "c12", 345678901, 9, "", ".tif", 7, "c12000000007.tif"},
    {"take.pic", 1, false, "take", 1, 4, "", ".pic", 1, "take0001.pic"},
    {"shot0017.pic", 1, true, "shot", 17, 4, "", ".pic", 2, "shot0002.pic"},
    {"shot01.pic", 3, false, "shot01", 0, 4, "", ".pic", 7, "shot010007.pic"},
    {"shot01_a.pic", 2, false, "shot01", 0, 0, "_a", ".pic", 7, "shot01_a.pic"},
    // Naming files to write, a folder's digits are left alone: the frames stay in the folder.
    {"C:\\take2\\shot.pic", 3, false, "C:\\take2\\shot", 0, 4, "", ".pic", 7,
     "C:\\take2\\shot0007.pic"},
    {"C:\\take2\\shot.pic", 1, false, "C:\\take2\\shot", 1, 4, "", ".pic", 7,
     "C:\\take2\\shot0007.pic"},
    {"C:\\take2\\shot05.pic", 1, true, "C:\\take2\\shot", 5, 2, "", ".pic", 7,
     "C:\\take2\\shot07.pic"},
};

TEST(SequenceName, ParsesAndBuildsFrameNames) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(c.flags));
    Str255 name;
    S2P(c.name, name);
    NameBreakdownRecord r;
    r.prefix = "stale";
    r.middle = "stale";
    EXPECT_EQ(NameBreakdownRecord::Parse(name, r, c.flags), c.result);
    EXPECT_EQ(r.prefix, c.prefix);
    EXPECT_EQ(r.number, c.number);
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.middle, c.middle);
    EXPECT_EQ(r.extension, c.extension);
    Str255 out;
    NameBreakdownRecord::MakeFrameSpec(out, r, c.frame);
    EXPECT_EQ(P2S(out), c.frameName);
  }
}

TEST(SequenceName, ParsedNumberRebuildsTheName) {
  for (const char* n : {"C:\\x\\a0001.tif", "b7", "q000.png", "z0042_m.v.jpg"}) {
    Str255 name, out;
    S2P(n, name);
    NameBreakdownRecord r;
    ASSERT_TRUE(NameBreakdownRecord::Parse(name, r, 0)) << n;
    NameBreakdownRecord::MakeFrameSpec(out, r, r.number);
    EXPECT_EQ(P2S(out), n);
  }
}

TEST(SequenceName, FrameNameIsCutAt255Characters) {
  NameBreakdownRecord r;
  r.prefix = std::string(250, 'p');
  r.width = 8;
  r.extension = ".tif";
  Str255 out;
  NameBreakdownRecord::MakeFrameSpec(out, r, 3);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(P2S(out), std::string(250, 'p') + "00000");
}

std::vector<UInt8> Bytes(LHandleStream& s) {
  std::vector<UInt8> b(size_t(s.GetLength()));
  s.SetMarker(0);
  if (!b.empty()) s.ReadBlock(b.data(), SInt32(b.size()));
  return b;
}

TEST(SequenceName, StreamFormRoundTripsInItsByteOrder) {
  NameBreakdownRecord r;
  r.width = 4;
  r.number = 17;
  r.prefix = "C:\\s";
  r.middle = "_m";
  r.extension = ".tif";
  LHandleStream out;
  StreamWriter writer(&out);
  r.Write(out, writer);
  const std::vector<UInt8> expected = {0,   0,   0, 1, 0,   0,   0,    4,   0,   0,  0, 17,
                                       0,   0,   0, 4, 'C', ':', '\\', 's', 0,   0,  0, 2,
                                       '_', 'm', 0, 0, 0,   4,   '.',  't', 'i', 'f'};
  EXPECT_EQ(Bytes(out), expected);
  out.SetMarker(0);
  StreamReader reader(&out);
  NameBreakdownRecord back;
  back.Read(out, reader);
  EXPECT_EQ(back, r);
}

TEST(SequenceName, DamagedStreamFormIsRefusedAndLeavesTheRecord) {
  struct Damage {
    std::vector<UInt8> bytes;
    const char* words;
  };
  const Damage cases[] = {
      {{0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1}, "width -1, 0 to 255 allowed"},
      {{0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1}, "width 256, 0 to 255 allowed"},
      {{0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 1, 0}, "prefix of 256 bytes"},
      {{0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 'a'},
       "middle of 9 bytes, 1 left"},
  };
  for (const Damage& d : cases) {
    LHandleStream in;
    in.WriteBlock(d.bytes.data(), SInt32(d.bytes.size()));
    in.SetMarker(0);
    StreamReader reader(&in);
    NameBreakdownRecord r;
    r.prefix = "kept";
    try {
      r.Read(in, reader);
      ADD_FAILURE() << d.words;
    } catch (const LException& e) {
      EXPECT_NE(std::string(e.what()).find(d.words), std::string::npos) << e.what();
    }
    EXPECT_EQ(r.prefix, "kept");
  }
}

}  // namespace
