// OMF footage through the file-type table, the OMF importer and our OMF layer. The files' content
// comes from a small writer here, handed to the layer in place of the container reader, so every
// shape of content is easy to make; OMFContainerTests.cpp reads real files.
#include "media/InputOMF.h"

#include <gtest/gtest.h>

#include <map>

#include "media/MediaImport.h"
#include "platform/movie/Codecs.h"
#include "platform/omf/Bento.h"
#include "platform/omf/OmfToolkit.h"
#include "tests/clip/ClipTestSupport.h"

namespace {

// The content the test writer made for each file path.
std::map<std::string, OmfContent>& Written() {
  static std::map<std::string, OmfContent> files;
  return files;
}

bool ReadWritten(const char* path, OmfContent& content, ErrorText& why) {
  const auto it = Written().find(path);
  if (it == Written().end()) return ReadOmfContainer(path, content, why);
  content = it->second;
  return true;
}

// The stored colour of a pixel of a frame's field, distinct for each.
void PatternPixel(SInt32 frame, SInt32 field, SInt32 x, SInt32 y, UInt8* rgba) {
  rgba[0] = UInt8(frame * 40 + x * 9);
  rgba[1] = UInt8(y * 11 + field * 100);
  rgba[2] = UInt8(x * 3 + y * 5 + frame);
  rgba[3] = UInt8(200 + frame + field);
}

// RGBA media of `frames` samples, each holding its fields one after the other (or interleaved
// for mixed fields), components in `order`.
OmfPictureMedia RGBAMedia(SInt32 w, SInt32 h, SInt32 frames, SInt32 layout = kOmfFullFrame,
                          const std::string& order = "RGBA") {
  OmfPictureMedia m;
  m.codec = OmfCodec::kRGBA;
  m.frameLayout = layout;
  m.fieldWidth = w;
  m.fieldHeight = h;
  m.componentOrder = order;
  const SInt32 fields = m.FieldCount();
  for (SInt32 f = 1; f <= frames; ++f) {
    std::vector<UInt8> sample;
    for (SInt32 row = 0; row < h * fields; ++row) {
      const SInt32 field = layout == kOmfMixedFields ? row % 2 : row / h;
      const SInt32 y = layout == kOmfMixedFields ? row / 2 : row % h;
      for (SInt32 x = 0; x < w; ++x) {
        UInt8 px[4];
        PatternPixel(f, field, x, y, px);
        for (char c : order) sample.push_back(px[std::string("RGBA").find(c)]);
      }
    }
    m.samples.push_back(sample);
  }
  return m;
}

// A file of one master mob (after a file mob) whose picture track plays the media.
OmfContent OneClip(const OmfPictureMedia& media, SInt32 segmentLength = -1) {
  OmfContent c;
  c.media.push_back(media);
  OmfMob file;
  file.kind = kOmfFileMob;
  file.tracks.push_back({1, kOmfPictureDatakind, -1, 0, {}});
  OmfMob master;
  master.name = "take one";
  master.tracks.push_back({1, kOmfSoundDatakind, -1, -1, {}});
  master.tracks.push_back({2, kOmfPictureDatakind, segmentLength, 0, {}});
  c.mobs = {file, master};
  return c;
}

struct Pixel {
  UInt8 r, g, b, a;
  bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
std::ostream& operator<<(std::ostream& os, const Pixel& p) {
  return os << int(p.r) << "," << int(p.g) << "," << int(p.b) << "," << int(p.a);
}

Pixel PixelAt(const GrPortPtr& port, SInt32 x, SInt32 y) {
  StLockPxls lock(port, kLockRead, kLockWait);
  const UInt8* p = reinterpret_cast<const UInt8*>(lock.GetBaseAddr()) +
                   ptrdiff_t(y) * port->GetRowBytes() + ptrdiff_t(x) * 4;
  const ChannelOffsets* o = port->GetChannelOffsets();
  return Pixel{p[o->red], p[o->green], p[o->blue], p[o->alpha]};
}

Pixel Expected(SInt32 frame, SInt32 field, SInt32 x, SInt32 y) {
  UInt8 px[4];
  PatternPixel(frame, field, x, y, px);
  return Pixel{px[0], px[1], px[2], px[3]};
}

class OMFImportTest : public ClipTest {
 protected:
  void SetUp() override {
    ClipTest::SetUp();
    RegisterMediaImporters();
    SetOmfContentReaderForTesting(ReadWritten);
  }
  void TearDown() override {
    SetOmfContentReaderForTesting(nullptr);
    Written().clear();
    ClipTest::TearDown();
  }
  FSSpec Write(const std::string& name, const OmfContent& content) {
    mDir.Write(name, {'O', 'M', 'F'});
    Written()[mDir.Path(name)] = content;
    return mDir.Spec(name);
  }
};

TEST_F(OMFImportTest, PictureTrackBecomesA32BitClipWithAlpha) {
  // Stored as ARGB without the segment length: the count comes from the media.
  const FSSpec spec = Write("take.omf", OneClip(RGBAMedia(6, 4, 3, kOmfFullFrame, "ARGB")));
  std::unique_ptr<Clip> clip(NewClipFromMediaFile(spec));
  EXPECT_TRUE((clip->GetFrameRange() == ClipFrameRange{false, 1, 3}));
  EXPECT_EQ(clip->GetFrameBounds().right, 6);
  EXPECT_EQ(clip->GetFrameBounds().bottom, 4);
  ClipImportInfo info;
  clip->FillImportInfo(info);
  EXPECT_EQ(info.clipDepth, 32);
  EXPECT_TRUE(info.hasAlpha);
  for (SInt32 f : {1, 3}) {
    const GrPortPtr frame = clip->GetFrame(f);
    for (SInt32 y = 0; y < 4; ++y)
      for (SInt32 x = 0; x < 6; ++x)
        ASSERT_EQ(PixelAt(frame, x, y), Expected(f, 0, x, y)) << f << " " << x << "," << y;
  }
}

TEST_F(OMFImportTest, LayoutsAndDisplayOffsetShapeTheFrame) {
  struct Case {
    SInt32 layout, yOffset, segment;
    SInt32 height;  // of the clip
  };
  for (const Case& c : {Case{kOmfFullFrame, 0, 2, 5}, Case{kOmfSeparateFields, 0, -1, 10},
                        Case{kOmfMixedFields, 0, -1, 10}, Case{kOmfOneField, 0, -1, 5},
                        Case{kOmfFullFrame, 3, -1, 2}, Case{kOmfSeparateFields, 2, -1, 6}}) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " offset " << c.yOffset);
    OmfPictureMedia media = RGBAMedia(3, 5, 2, c.layout);
    media.displayRect = {0, c.yOffset, 3, 5 - c.yOffset};
    const FSSpec spec = Write("f.omf", OneClip(media, c.segment));
    ClipImportInfo record;
    GetOMFInfo(spec, record);
    EXPECT_EQ(record.frameRect.bottom, c.height);
    EXPECT_EQ(record.frameRect.right, 3);
    EXPECT_EQ(record.lastFrame, c.segment > 0 ? c.segment : 2);
    const GrPortPtr port = NewPort(3, SInt16(c.height));
    ReadOMFFrame(spec, 2, port, record);
    const SInt32 fields = c.layout == kOmfSeparateFields || c.layout == kOmfMixedFields ? 2 : 1;
    // Frame rows interleave the fields, the first field on even rows; the offset's rows go.
    const SInt32 skip = c.yOffset * fields;
    for (SInt32 v = 0; v < c.height; ++v) {
      const SInt32 row = v + skip;
      EXPECT_EQ(PixelAt(port, 1, v), Expected(2, row % fields, 1, row / fields)) << "row " << v;
    }
  }
}

TEST_F(OMFImportTest, CDCIAndJPEGSamplesDecode) {
  // 4:2:2 Cb Y Cr Y and 4:4:4 Cb Y Cr: white, black, a saturated red (BT.601 video range).
  OmfPictureMedia cdci;
  cdci.codec = OmfCodec::kCDCI;
  cdci.fieldWidth = 2;
  cdci.fieldHeight = 1;
  cdci.horizontalSubsampling = 2;
  cdci.samples = {{128, 235, 128, 16}};
  std::unique_ptr<Clip> c422(NewClipFromMediaFile(Write("c422.omf", OneClip(cdci))));
  EXPECT_EQ(PixelAt(c422->GetFrame(1), 0, 0), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(PixelAt(c422->GetFrame(1), 1, 0), (Pixel{0, 0, 0, 255}));
  cdci.horizontalSubsampling = 1;
  cdci.fieldWidth = 1;
  cdci.samples = {{90, 81, 240}};
  std::unique_ptr<Clip> c444(NewClipFromMediaFile(Write("c444.omf", OneClip(cdci))));
  const Pixel red = PixelAt(c444->GetFrame(1), 0, 0);
  EXPECT_GE(red.r, 250);
  EXPECT_LE(red.g, 3);
  EXPECT_LE(red.b, 3);

  // A JPEG sample of a grey ramp comes back within the codec's loss.
  const SInt32 w = 16, h = 8;
  std::vector<UInt8> argb(size_t(w) * h * 4);
  for (SInt32 i = 0; i < w * h; ++i) {
    argb[size_t(i) * 4] = 0xFF;
    argb[size_t(i) * 4 + 1] = argb[size_t(i) * 4 + 2] = argb[size_t(i) * 4 + 3] = UInt8(i % w * 16);
  }
  std::vector<UInt8> jpeg(size_t(kJpegCodec.maxBytes(w, h, 24)));
  const ConstCodecFrame frame{argb.data(), size_t(w) * 4, w, h, 24};
  const SInt64 size = kJpegCodec.encode(frame, nullptr, codecMaxQuality, jpeg.data(), nullptr);
  ASSERT_GT(size, 0);
  jpeg.resize(size_t(size));
  OmfPictureMedia jm;
  jm.codec = OmfCodec::kJPEG;
  jm.fieldWidth = w;
  jm.fieldHeight = h;
  jm.samples = {jpeg};
  std::unique_ptr<Clip> j(NewClipFromMediaFile(Write("j.omf", OneClip(jm))));
  for (SInt32 x : {0, 7, 15}) {
    const Pixel p = PixelAt(j->GetFrame(1), x, 3);
    EXPECT_NEAR(p.g, x * 16, 4) << x;
    EXPECT_EQ(p.a, 255);
  }
}

TEST_F(OMFImportTest, FilesWithoutAPictureClipSaySo) {
  OmfContent noMaster = OneClip(RGBAMedia(2, 2, 1));
  noMaster.mobs.pop_back();
  OmfContent noPicture = OneClip(RGBAMedia(2, 2, 1));
  noPicture.mobs[1].tracks.pop_back();
  OmfContent noTracks = OneClip(RGBAMedia(2, 2, 1));
  noTracks.mobs[1].tracks.clear();
  OmfContent noMedia = OneClip(RGBAMedia(2, 2, 1));
  noMedia.mobs[1].tracks[1].media = 7;
  OmfContent noFrames = OneClip(RGBAMedia(2, 2, 0));
  OmfPictureMedia tall = RGBAMedia(2, 2, 1);
  tall.fieldHeight = 20000;
  OmfPictureMedia offset = RGBAMedia(2, 2, 1);
  offset.displayRect.yOffset = 2;
  OmfPictureMedia unregistered = RGBAMedia(2, 2, 1);
  unregistered.codec = static_cast<OmfCodec>(9);
  mDir.Write("label.omf", {1, 2, 3, 4});
  std::vector<UInt8> labelled = {'O', 'M', 'F', 'I', 0, 0, 0, 0};
  labelled.insert(labelled.end(), kBentoMagic, kBentoMagic + 8);
  for (UInt8 b : {0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8}) labelled.push_back(b);
  mDir.Write("toc.omf", labelled);
  struct Case {
    const char* name;
    const OmfContent* content;
    const char* words;
  };
  const OmfContent tallFile = OneClip(tall), offsetFile = OneClip(offset),
                   unregisteredFile = OneClip(unregistered);
  for (const Case& c :
       {Case{"a.omf", &noMaster, "OMF file \"a.omf\": no master mob"},
        Case{"b.omf", &noPicture, "OMF file \"b.omf\": no picture track"},
        Case{"c.omf", &noTracks, "OMF file \"c.omf\": a master mob without tracks"},
        Case{"d.omf", &noMedia, "OMF file \"d.omf\": a picture track without media"},
        Case{"e.omf", &noFrames, "OMF file \"e.omf\": a picture track of 0 frames"},
        Case{"f.omf", &tallFile,
             "OMF file \"f.omf\": picture media: field height 20,000, 1 to "
             "16,384 allowed"},
        Case{"g.omf", &offsetFile,
             "OMF file \"g.omf\": picture media: display offset 2 rows, 0 to 1 allowed"},
        Case{"h.omf", &unregisteredFile,
             "OMF file \"h.omf\": no registered codec reads the media of track 2"},
        Case{"label.omf", nullptr,
             "OMF file \"label.omf\": Bento container: 4 bytes, a label of 24 needed"},
        Case{"toc.omf", nullptr,
             "OMF file \"toc.omf\": Bento container: table of contents: code 0x4F at byte 0, 1 "
             "to 26 read"}}) {
    const FSSpec spec = c.content != nullptr ? Write(c.name, *c.content) : mDir.Spec(c.name);
    const Thrown t = ThrownError([&] { delete NewClipFromMediaFile(spec); });
    EXPECT_EQ(t.why, c.words) << c.name;
    // The info call leaves the record as it was.
    ClipImportInfo record;
    record.frameRect = Rect{0, 0, 9, 9};
    EXPECT_EQ(GetOMFInfo(spec, record), 0);
    EXPECT_EQ(record.frameRect.bottom, 9) << c.name;
  }
}

TEST_F(OMFImportTest, FramesTheMediaCannotGiveLeaveThePortAsItWas) {
  OmfPictureMedia media = RGBAMedia(4, 3, 2);
  media.samples[1].resize(5);  // the second sample is cut short
  const FSSpec spec = Write("short.omf", OneClip(media));
  ClipImportInfo record;
  GetOMFInfo(spec, record);
  ASSERT_EQ(record.lastFrame, 2);
  const GrPortPtr port = NewPort(4, 3);
  for (SInt32 frame : {0, 2, 3}) {
    PaintPattern(port, 5);
    const std::vector<UInt8> before = PortBytes(port);
    EXPECT_EQ(ReadOMFFrame(spec, frame, port, record), 0);
    EXPECT_EQ(PortBytes(port), before) << "frame " << frame;
  }
  // A port smaller than the frame is not written either.
  const GrPortPtr small = NewPort(3, 3);
  PaintPattern(small, 2);
  const std::vector<UInt8> before = PortBytes(small);
  ReadOMFFrame(spec, 1, small, record);
  EXPECT_EQ(PortBytes(small), before);
}

// The 24 bytes at the end of a container, in either byte order.
std::vector<UInt8> Label(bool big, UInt16 version, UInt32 tocOffset, UInt32 tocSize) {
  std::vector<UInt8> l(kBentoMagic, kBentoMagic + 8);
  auto put = [&](UInt32 v, int bytes) {
    for (int k = 0; k < bytes; ++k) l.push_back(UInt8(v >> (8 * (big ? bytes - 1 - k : k))));
  };
  put(0, 2);
  put(1, 2);
  put(version, 2);
  put(0, 2);
  put(tocOffset, 4);
  put(tocSize, 4);
  return l;
}

TEST(BentoLabelTest, LabelFieldsAreCheckedAgainstTheFile) {
  struct Case {
    std::vector<UInt8> label;
    UInt64 fileSize;
    const char* words;  // "" when the label reads
  };
  std::vector<UInt8> badMagic = Label(true, 2, 0, 10);
  badMagic[3] = 0;
  for (const Case& c : {
           Case{Label(true, 2, 10, 50), 84, ""},
           Case{Label(false, 2, 10, 50), 84, ""},
           Case{Label(true, 2, 10, 51), 84,
                "Bento container: table of contents of 51 bytes at 10, 60 bytes before the label"},
           Case{Label(true, 2, 0xFFFFFFF0u, 0x20), 84,
                "Bento container: table of contents of 32 bytes at 4,294,967,280, 60 bytes "
                "before the label"},
           Case{Label(true, 2, 0, 0), 84,
                "Bento container: table of contents of 0 bytes at 0, 60 bytes before the label"},
           Case{Label(true, 1, 0, 10), 84, "Bento container: version 1, 2 read"},
           Case{badMagic, 84, "Bento container: no label at the end of the file"},
           Case{Label(true, 2, 0, 10), 20, "Bento container: 20 bytes, a label of 24 needed"},
       }) {
    BentoLabel out;
    ErrorText why;
    const bool ok = ReadBentoLabel(c.label.data(), c.label.size(), c.fileSize, out, why);
    EXPECT_EQ(ok, *c.words == 0) << c.words;
    EXPECT_STREQ(why.c_str(), c.words);
    if (ok) {
      EXPECT_EQ(out.tocOffset, 10u);
      EXPECT_EQ(out.tocSize, 50u);
    }
  }
}

}  // namespace
