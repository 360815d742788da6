// Real OMF files, made by the test writer, read by the container reader: the toolkit calls
// answer from them, the importer makes clips of them, and damaged tables of contents fail with
// words.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "media/InputOMF.h"
#include "media/MediaImport.h"
#include "platform/movie/Codecs.h"
#include "platform/omf/OmfToolkit.h"
#include "tests/clip/ClipTestSupport.h"
#include "tests/media/OmfTestWriter.h"

namespace {

// The stored colour of a pixel, distinct for each frame and place.
void Colour(SInt32 frame, SInt32 x, SInt32 y, UInt8* rgba) {
  rgba[0] = UInt8(frame * 40 + x * 9);
  rgba[1] = UInt8(y * 11 + 3);
  rgba[2] = UInt8(x * 3 + y * 5 + frame);
  rgba[3] = UInt8(200 + frame);
}

// Frames of RGBA media, components stored in `order`.
std::vector<std::vector<UInt8>> RGBAFrames(SInt32 w, SInt32 h, SInt32 count,
                                           const std::string& order) {
  std::vector<std::vector<UInt8>> frames;
  for (SInt32 f = 1; f <= count; ++f) {
    std::vector<UInt8> s;
    for (SInt32 y = 0; y < h; ++y)
      for (SInt32 x = 0; x < w; ++x) {
        UInt8 px[4];
        Colour(f, x, y, px);
        for (char c : order) s.push_back(px[std::string("RGBA").find(c)]);
      }
    frames.push_back(s);
  }
  return frames;
}

OmfFixture RGBAFile(bool big, UInt16 bufferKilobytes, size_t filler) {
  OmfFixture fx;
  fx.big = big;
  fx.bufferKilobytes = bufferKilobytes;
  fx.fillerObjects = filler;
  fx.order = "ARGB";
  fx.width = 5;
  fx.height = 3;
  fx.frames = RGBAFrames(5, 3, 4, "ARGB");
  fx.split = 7;  // segments that cross frames
  return fx;
}

// A JPEG of a horizontal grey ramp, offset by `shift`.
std::vector<UInt8> JpegRamp(SInt32 w, SInt32 h, SInt32 shift) {
  std::vector<UInt8> argb(size_t(w) * h * 4);
  for (SInt32 i = 0; i < w * h; ++i) {
    argb[size_t(i) * 4] = 0xFF;
    argb[size_t(i) * 4 + 1] = argb[size_t(i) * 4 + 2] = argb[size_t(i) * 4 + 3] =
        UInt8(i % w * 12 + shift);
  }
  std::vector<UInt8> jpeg(size_t(kJpegCodec.maxBytes(w, h, 24)));
  const ConstCodecFrame frame{argb.data(), size_t(w) * 4, w, h, 24};
  const SInt64 size = kJpegCodec.encode(frame, nullptr, codecMaxQuality, jpeg.data(), nullptr);
  jpeg.resize(size > 0 ? size_t(size) : 0);
  return jpeg;
}

OmfFixture JpegFile() {
  OmfFixture fx;
  fx.codec = "JPEG";
  fx.width = 16;
  fx.height = 8;
  fx.frames = {JpegRamp(16, 8, 0), JpegRamp(16, 8, 40)};
  fx.split = 100;
  return fx;
}

class OMFContainerTest : public ClipTest {
 protected:
  void SetUp() override {
    ClipTest::SetUp();
    RegisterMediaImporters();
  }
  std::string Put(const std::string& name, const std::vector<UInt8>& bytes) {
    mDir.Write(name, bytes);
    return mDir.Path(name);
  }
  std::string Why(const std::vector<UInt8>& bytes) {
    OmfContent content;
    ErrorText why;
    EXPECT_FALSE(ReadOmfContainer(Put("bad.omf", bytes).c_str(), content, why));
    return why.c_str();
  }
};

TEST_F(OMFContainerTest, ToolkitCallsAnswerFromAWrittenFile) {
  struct Case {
    bool big;
    UInt16 bufferKilobytes;
    size_t filler;  // enough to make the table span buffers
  };
  for (const Case& c :
       {Case{true, 0, 0}, Case{false, 0, 0}, Case{true, 1, 60}, Case{false, 1, 60}}) {
    SCOPED_TRACE(testing::Message() << "big " << c.big << " buffer " << c.bufferKilobytes);
    const std::vector<UInt8> bytes = WriteOmfFile(RGBAFile(c.big, c.bufferKilobytes, c.filler));
    if (c.bufferKilobytes != 0) {
      ASSERT_GT(bytes.size(), 2048u);
    }
    const std::string path = Put("take.omf", bytes);
    OmfSession* session = nullptr;
    ASSERT_EQ(omfsBeginSession(nullptr, &session), kOmfNoErr);
    ASSERT_EQ(omfmInit(session), kOmfNoErr);
    ASSERT_EQ(RegisterOMFCodec(session, "RGBA Codec", kOmfLinkedCodec), kOmfNoErr);
    OmfFile* file = nullptr;
    ASSERT_EQ(omfsOpenFile(path.c_str(), session, &file), kOmfNoErr) << omfsLastErrorText(session);
    OmfIterator *mobs = nullptr, *tracks = nullptr;
    ASSERT_EQ(omfiIteratorAlloc(file, &mobs), kOmfNoErr);
    OmfSearchCriterion byKind;
    byKind.searchTag = kOmfSearchByMobKind;
    byKind.mobKind = kOmfMasterMob;
    const OmfMob* mob = nullptr;
    ASSERT_EQ(omfiGetNextMob(mobs, &byKind, &mob), kOmfNoErr);
    EXPECT_EQ(omfiGetNextMob(mobs, &byKind, &mob), kOmfNoMoreObjects);  // one master mob
    const OmfDatakind* picture = nullptr;
    ASSERT_EQ(omfiDatakindLookup(file, kOmfPictureDatakind, &picture), kOmfNoErr);
    SInt32 count = 0;
    ASSERT_EQ(omfiMobGetNumTracks(file, mob, &count), kOmfNoErr);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(omfiIteratorAlloc(file, &tracks), kOmfNoErr);
    OmfSearchCriterion byKindOfData;
    byKindOfData.searchTag = kOmfSearchByDatakind;
    byKindOfData.datakind = kOmfPictureDatakind;
    const OmfTrack* track = nullptr;
    ASSERT_EQ(omfiMobGetNextTrack(tracks, mob, &byKindOfData, &track), kOmfNoErr);
    SInt32 trackID = 0;
    const OmfSegment* segment = nullptr;
    ASSERT_EQ(omfiTrackGetInfo(file, mob, track, &trackID, &segment), kOmfNoErr);
    EXPECT_EQ(trackID, 2);
    ASSERT_NE(segment, nullptr);
    SInt32 length = 0;
    EXPECT_EQ(omfiComponentGetInfo(file, segment, &length), kOmfNoErr);
    EXPECT_EQ(length, 4);
    SInt16 channels = 0;
    ASSERT_EQ(omfmGetNumChannels(file, mob, trackID, picture, &channels), kOmfNoErr);
    EXPECT_EQ(channels, 1);
    char name[64];
    ASSERT_EQ(omfiMobGetInfo(file, mob, name, sizeof name), kOmfNoErr);
    EXPECT_STREQ(name, "take one");
    OmfMedia* media = nullptr;
    ASSERT_EQ(omfmMediaOpen(file, mob, trackID, 0, 0, &media), kOmfNoErr)
        << omfsLastErrorText(session);
    SInt32 layout = 0, width = 0, height = 0, memFormat = 0;
    OmfRational rate;
    SInt16 bits = 0;
    ASSERT_EQ(omfmGetVideoInfo(media, &layout, &width, &height, &rate, &bits, &memFormat),
              kOmfNoErr);
    EXPECT_EQ(layout, kOmfFullFrame);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(rate.numerator, 25);
    EXPECT_EQ(bits, 32);
    OmfRect rect;
    ASSERT_EQ(omfmGetDisplayRect(media, &rect), kOmfNoErr);
    EXPECT_EQ(rect.yOffset, 0);
    EXPECT_EQ(rect.ySize, 3);
    SInt32 samples = 0;
    ASSERT_EQ(omfmGetSampleCount(media, &samples), kOmfNoErr);
    EXPECT_EQ(samples, 4);
    OmfVideoMemOp ops[3];
    ops[0].opcode = kOmfVCompOrder;
    std::memcpy(ops[0].order, "BGRA", 4);
    ops[1].opcode = kOmfVCompSizes;
    std::memset(ops[1].sizes, 8, 4);
    ASSERT_EQ(omfmSetVideoMemFormat(media, ops), kOmfNoErr);
    for (SInt32 f : {1, 3, 4}) {
      ASSERT_EQ(omfmGotoShortFrameNumber(media, f), kOmfNoErr);
      std::vector<UInt8> buffer(5 * 3 * 4);
      SInt32 got = 0;
      ASSERT_EQ(omfmReadDataSamples(media, 1, SInt32(buffer.size()), buffer.data(), &got),
                kOmfNoErr)
          << omfsLastErrorText(session);
      EXPECT_EQ(got, 60);
      for (SInt32 y = 0; y < 3; ++y)
        for (SInt32 x = 0; x < 5; ++x) {
          UInt8 px[4];
          Colour(f, x, y, px);
          const UInt8* b = buffer.data() + (y * 5 + x) * 4;
          ASSERT_EQ((std::vector<UInt8>{b[0], b[1], b[2], b[3]}),
                    (std::vector<UInt8>{px[2], px[1], px[0], px[3]}))
              << "frame " << f << " at " << x << "," << y;
        }
    }
    EXPECT_EQ(omfmGotoShortFrameNumber(media, 5), kOmfBadFrame);
    EXPECT_EQ(omfiIteratorDispose(file, tracks), kOmfNoErr);
    EXPECT_EQ(omfiIteratorDispose(file, mobs), kOmfNoErr);
    EXPECT_EQ(omfsCloseFile(file), kOmfNoErr);
    EXPECT_EQ(omfsEndSession(session), kOmfNoErr);
  }
}

TEST_F(OMFContainerTest, ImportMakesAClipOfTheFile) {
  {
    const std::vector<UInt8> bytes = WriteOmfFile(RGBAFile(false, 0, 0));
    Put("rgba.omf", bytes);
    std::unique_ptr<Clip> clip(NewClipFromMediaFile(mDir.Spec("rgba.omf")));
    EXPECT_TRUE((clip->GetFrameRange() == ClipFrameRange{false, 1, 4}));
    EXPECT_EQ(clip->GetFrameBounds().right, 5);
    EXPECT_EQ(clip->GetFrameBounds().bottom, 3);
    for (SInt32 f : {2, 4}) {
      const GrPortPtr frame = clip->GetFrame(f);
      StLockPxls lock(frame, kLockRead, kLockWait);
      const ChannelOffsets* o = frame->GetChannelOffsets();
      for (SInt32 y = 0; y < 3; ++y)
        for (SInt32 x = 0; x < 5; ++x) {
          const UInt8* p = reinterpret_cast<const UInt8*>(lock.GetBaseAddr()) +
                           ptrdiff_t(y) * frame->GetRowBytes() + x * 4;
          UInt8 px[4];
          Colour(f, x, y, px);
          ASSERT_EQ((std::vector<UInt8>{p[o->red], p[o->green], p[o->blue], p[o->alpha]}),
                    (std::vector<UInt8>{px[0], px[1], px[2], px[3]}))
              << "frame " << f << " at " << x << "," << y;
        }
    }
  }
  // JPEG frames found through the frame index, the display offset dropping the top rows.
  OmfFixture jpeg = JpegFile();
  jpeg.displayYOffset = 2;
  Put("jpeg.omf", WriteOmfFile(jpeg));
  std::unique_ptr<Clip> clip(NewClipFromMediaFile(mDir.Spec("jpeg.omf")));
  EXPECT_TRUE((clip->GetFrameRange() == ClipFrameRange{false, 1, 2}));
  EXPECT_EQ(clip->GetFrameBounds().right, 16);
  EXPECT_EQ(clip->GetFrameBounds().bottom, 6);
  for (SInt32 f : {1, 2}) {
    const GrPortPtr frame = clip->GetFrame(f);
    StLockPxls lock(frame, kLockRead, kLockWait);
    const ChannelOffsets* o = frame->GetChannelOffsets();
    for (SInt32 x : {0, 7, 15}) {
      const UInt8* p = reinterpret_cast<const UInt8*>(lock.GetBaseAddr()) +
                       3 * ptrdiff_t(frame->GetRowBytes()) + x * 4;
      EXPECT_NEAR(p[o->green], x * 12 + (f - 1) * 40, 4) << "frame " << f << " x " << x;
      EXPECT_EQ(p[o->alpha], 255);
    }
  }
}

TEST_F(OMFContainerTest, StoredFormsReadToTheirPixels) {
  // CDCI 4:2:2 (Cb Y Cr Y) white then black; RGBA as two fields stored one after the other.
  OmfFixture cdci;
  cdci.codec = "CDCI";
  cdci.width = 2;
  cdci.height = 1;
  cdci.frames = {{128, 235, 128, 16}, {128, 16, 128, 235}};
  Put("cdci.omf", WriteOmfFile(cdci));
  std::unique_ptr<Clip> c(NewClipFromMediaFile(mDir.Spec("cdci.omf")));
  EXPECT_TRUE((c->GetFrameRange() == ClipFrameRange{false, 1, 2}));
  {
    const GrPortPtr frame = c->GetFrame(2);
    StLockPxls lock(frame, kLockRead, kLockWait);
    const UInt8* p = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
    const ChannelOffsets* o = frame->GetChannelOffsets();
    EXPECT_EQ(p[o->green], 0);
    EXPECT_EQ(p[4 + o->green], 255);
  }
  OmfFixture fields;
  fields.width = 2;
  fields.height = 2;  // each field
  fields.layout = 1;  // separate fields
  fields.frames = RGBAFrames(2, 4, 3, "RGBA");
  Put("fields.omf", WriteOmfFile(fields));
  std::unique_ptr<Clip> f(NewClipFromMediaFile(mDir.Spec("fields.omf")));
  EXPECT_TRUE((f->GetFrameRange() == ClipFrameRange{false, 1, 3}));
  EXPECT_EQ(f->GetFrameBounds().bottom, 4);
  const GrPortPtr frame = f->GetFrame(3);
  StLockPxls lock(frame, kLockRead, kLockWait);
  const ChannelOffsets* o = frame->GetChannelOffsets();
  // Frame rows interleave the fields: row 1 is the second field's first, stored row 2.
  const UInt8* row1 = reinterpret_cast<const UInt8*>(lock.GetBaseAddr()) + frame->GetRowBytes();
  UInt8 px[4];
  Colour(3, 0, 2, px);
  EXPECT_EQ(row1[o->green], px[1]);
}

// Hand-made tables of contents of one object, in big-endian order.
std::vector<UInt8> Table(std::initializer_list<std::pair<UInt8, std::vector<UInt64>>> entries) {
  BentoWriter w(true);
  std::vector<UInt8> toc;
  for (const auto& [code, words] : entries) {
    toc.push_back(code);
    // Words are 4 bytes, the first an 8-byte offset for the 8-byte codes.
    const bool wide = code == kBentoOffset8Len4 || code == kBentoOffset8Len8;
    for (size_t k = 0; k < words.size(); ++k)
      w.Put(toc, words[k], wide && (k == 0 || code == kBentoOffset8Len8) ? 8 : 4);
  }
  return toc;
}

TEST_F(OMFContainerTest, DamagedTablesOfContentsSaySo) {
  // The body is everything before the label, the table too: 40 bytes and the table's.
  const BentoWriter w(true);
  const std::vector<UInt8> body(40, 0);
  const UInt64 obj = 0x10000;
  std::vector<UInt8> cut = Table({{kBentoNewObject, {obj, 100, 101}}, {kBentoOffset4Len4, {4, 8}}});
  cut.resize(cut.size() - 3);  // the last entry is cut short
  struct Case {
    const char* what;
    std::vector<UInt8> file;
    const char* words;
  };
  const std::vector<Case> cases = {
      {"truncated", w.Assemble(body, cut, 0),
       "Bento container: table of contents: code 0x05 at byte 13 needs 8 bytes, 5 left"},
      {"offset past the end",
       w.Assemble(body, Table({{kBentoNewObject, {obj, 100, 101}}, {kBentoOffset4Len4, {60, 4}}}),
                  0),
       "Bento container: table of contents: value of object 65,536 at byte 13: 4 bytes at 60, 62 "
       "bytes before the label"},
      {"length overflow",
       w.Assemble(body,
                  Table({{kBentoNewObject, {obj, 100, 101}},
                         {kBentoOffset8Len8, {8, 0xFFFFFFFFFFFFFFFCull}}}),
                  0),
       "Bento container: table of contents: value of object 65,536 at byte 13: "
       "18,446,744,073,709,551,612 bytes at 8, 70 bytes before the label"},
      {"unknown code", w.Assemble(body, Table({{kBentoNewObject, {obj, 100, 101}}, {0x40, {}}}), 0),
       "Bento container: table of contents: code 0x40 at byte 13, 1 to 26 read"},
      {"value before an object", w.Assemble(body, Table({{kBentoImmediate0, {}}}), 0),
       "Bento container: table of contents: a value at byte 0 before any object"},
      {"continued into nothing",
       w.Assemble(body,
                  Table({{kBentoNewObject, {obj, 100, 101}}, {kBentoContdOffset4Len4, {0, 4}}}), 0),
       "Bento container: table of contents: the last value of object 65,536 is cut off"},
      {"continued into another object",
       w.Assemble(body,
                  Table({{kBentoNewObject, {obj, 100, 101}},
                         {kBentoContdOffset4Len4, {0, 4}},
                         {kBentoNewObject, {obj + 1, 100, 101}}}),
                  0),
       "Bento container: table of contents: code 0x01 at byte 22 inside a continued value"},
  };
  for (const Case& c : cases) EXPECT_EQ(Why(c.file), c.words) << c.what;

  // A table of contents past the end of the file is the label's to refuse.
  std::vector<UInt8> past = w.Assemble(body, Table({{kBentoNewObject, {obj, 100, 101}}}), 0);
  past[past.size() - 1] = 200;
  EXPECT_EQ(Why(past),
            "Bento container: table of contents of 200 bytes at 40, 53 bytes before the label");
}

TEST_F(OMFContainerTest, DamagedObjectsSaySo) {
  OmfFixture loop = RGBAFile(true, 0, 0);
  loop.loop = true;
  EXPECT_EQ(Why(WriteOmfFile(loop)), "OMF objects: the source clips of mob 65,539 come back to it");
  // Too few bytes of media for one frame: the track plays nothing.
  OmfFixture empty = RGBAFile(true, 0, 0);
  empty.frames = {std::vector<UInt8>(10, 1)};
  OmfContent content;
  ErrorText why;
  ASSERT_TRUE(ReadOmfContainer(Put("short.omf", WriteOmfFile(empty)).c_str(), content, why))
      << why.c_str();
  ASSERT_EQ(content.media.size(), 1u);
  EXPECT_EQ(content.media[0].SampleCount(), 0u);
  OmfFixture tall = RGBAFile(true, 0, 0);
  tall.height = 20000;
  EXPECT_EQ(Why(WriteOmfFile(tall)),
            "OMF objects: RGBA descriptor of mob 65,540: stored size 5 x 20,000, 1 to 16,384 "
            "read");
}

// Four frames of each media kind, each frame told apart by the pixel at (1, 1): RGBA 5 x 3 of
// Colour(), CDCI 2 x 2 4:2:2 of luma 16 + 40 (f - 1), JPEG 16 x 8 grey ramps offset 40 (f - 1).
OmfFixture FourFrames(int version, const std::string& codec) {
  OmfFixture fx;
  fx.version = version;
  fx.big = version == 1;
  fx.codec = codec;
  if (codec == "RGBA") {
    fx.width = 5;
    fx.height = 3;
    fx.frames = RGBAFrames(5, 3, 4, "RGBA");
  } else if (codec == "CDCI") {
    fx.width = fx.height = 2;
    for (UInt8 f = 1; f <= 4; ++f) {
      const UInt8 y = UInt8(16 + 40 * (f - 1));
      fx.frames.push_back({128, y, 128, y, 128, y, 128, y});
    }
  } else {
    fx.width = 16;
    fx.height = 8;
    for (SInt32 f = 1; f <= 4; ++f) fx.frames.push_back(JpegRamp(16, 8, 40 * (f - 1)));
  }
  return fx;
}

// The stored frame (1 to 4) a clip's frame shows; 0 for none of them.
SInt32 StoredFrame(const std::string& codec, const GrPortPtr& port) {
  StLockPxls lock(port, kLockRead, kLockWait);
  const ChannelOffsets* o = port->GetChannelOffsets();
  const UInt8* p =
      reinterpret_cast<const UInt8*>(lock.GetBaseAddr()) + ptrdiff_t(port->GetRowBytes()) + 4;
  for (SInt32 f = 1; f <= 4; ++f) {
    if (codec == "RGBA") {
      UInt8 px[4];
      Colour(f, 1, 1, px);
      if (p[o->red] == px[0] && p[o->green] == px[1] && p[o->blue] == px[2] && p[o->alpha] == px[3])
        return f;
    } else if (codec == "CDCI") {
      const SInt32 grey = std::min(255, (298 * 40 * (f - 1) + 128) >> 8);
      if (p[o->alpha] == 255 && std::abs(p[o->green] - grey) <= 1) return f;
    } else if (p[o->alpha] == 255 && std::abs(p[o->green] - (12 + 40 * (f - 1))) <= 4) {
      return f;
    }
  }
  return 0;
}

TEST_F(OMFContainerTest, FilesOfEachVersionKindAndEditImportTheirFrames) {
  auto sequence = [](int version, const std::string& codec) {
    OmfFixture fx = FourFrames(version, codec);
    fx.sequence = {{2, 1}, {0, 2}, {3, 1}};  // stored frames 3, then 1 and 2, then 4
    return fx;
  };
  auto elsewhere = [](int version, const std::string& codec, const std::string& locatorClass,
                      const std::string& path) {
    OmfFixture fx = FourFrames(version, codec);
    fx.locatorClass = locatorClass;
    fx.locator = path;
    return fx;
  };
  struct Case {
    const char* what;
    OmfFixture fx;
    std::string mediaAt;         // where the media file is written, "" for nowhere
    std::vector<SInt32> frames;  // the stored frame each clip frame shows, 0 for none
    std::vector<std::string> missing;
  };
  OmfFixture lost = sequence(2, "RGBA");
  lost.sequence = {{0, 2}, {-1, 1}, {2, 2}};
  OmfFixture lostV1 = lost;
  lostV1.version = 1;
  const std::string lostWords = "OMF media: \"lost.omf\" of mob \"lost media\" is not found";
  std::filesystem::create_directories(mDir.Path("media"));
  const std::vector<Case> cases = {
      {"version 2 RGBA", FourFrames(2, "RGBA"), "", {1, 2, 3, 4}, {}},
      {"version 1 RGBA", FourFrames(1, "RGBA"), "", {1, 2, 3, 4}, {}},
      {"version 2 CDCI", FourFrames(2, "CDCI"), "", {1, 2, 3, 4}, {}},
      {"version 1 CDCI", FourFrames(1, "CDCI"), "", {1, 2, 3, 4}, {}},
      {"version 2 JPEG", FourFrames(2, "JPEG"), "", {1, 2, 3, 4}, {}},
      {"version 1 JPEG", FourFrames(1, "JPEG"), "", {1, 2, 3, 4}, {}},
      {"version 2 three-clip sequence", sequence(2, "RGBA"), "", {3, 1, 2, 4}, {}},
      {"version 1 three-clip sequence of JPEG", sequence(1, "JPEG"), "", {3, 1, 2, 4}, {}},
      {"version 2 CDCI sequence", sequence(2, "CDCI"), "", {3, 1, 2, 4}, {}},
      {"media at the locator's relative path",
       elsewhere(2, "RGBA", "UNXL", "media/m.omf"),
       "media/m.omf",
       {1, 2, 3, 4},
       {}},
      {"media by name beside the file",
       elsewhere(1, "JPEG", "DOSL", "C:\\Avid\\m.omf"),
       "m.omf",
       {1, 2, 3, 4},
       {}},
      {"media of a Macintosh path by name",
       elsewhere(2, "CDCI", "MACL", "Disk:Media:m.omf"),
       "m.omf",
       {1, 2, 3, 4},
       {}},
      {"a sequence with a clip of missing media", lost, "", {1, 2, 0, 3, 4}, {lostWords}},
      {"the same of version 1", lostV1, "", {1, 2, 0, 3, 4}, {lostWords}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(mDir.Path("m.omf"));
    std::filesystem::remove(mDir.Path("media/m.omf"));
    if (!c.mediaAt.empty()) Put(c.mediaAt, WriteOmfMediaFile(c.fx));
    Put("take.omf", WriteOmfFile(c.fx));
    const OMFFootageInfo info = ProbeOMFFile(mDir.Spec("take.omf"));
    ASSERT_EQ(info.error, 0) << info.why;
    EXPECT_EQ(info.missing, c.missing);
    // Missing media is named in a box when the file is imported.
    RecordingBoxes boxes;
    SetMessageBoxService(&boxes);
    std::unique_ptr<Clip> clip(NewClipFromMediaFile(mDir.Spec("take.omf")));
    SetMessageBoxService(nullptr);
    std::vector<std::string> named;
    for (const std::string& m : c.missing) named.push_back("OMF file \"take.omf\": " + m);
    EXPECT_EQ(boxes.shown, named);
    ASSERT_TRUE((clip->GetFrameRange() == ClipFrameRange{false, 1, SInt32(c.frames.size())}));
    // Each frame read onto a painted port: the stored frame it shows, 0 for a port left as it was.
    ClipImportInfo record;
    clip->FillImportInfo(record);
    std::vector<SInt32> shown;
    for (SInt32 f = 1; f <= SInt32(c.frames.size()); ++f) {
      const GrPortPtr port = NewPort(c.fx.width, c.fx.height);
      PaintPattern(port, 5);
      const std::vector<UInt8> before = PortBytes(port);
      ReadOMFFrame(mDir.Spec("take.omf"), f, port, record);
      shown.push_back(PortBytes(port) == before ? 0 : StoredFrame(c.fx.codec, port));
    }
    EXPECT_EQ(shown, c.frames);
  }
}

TEST_F(OMFContainerTest, MediaElsewhereThatCannotBeReadSaysWhich) {
  // A file whose only media is missing is not imported, with words naming the media file.
  OmfFixture gone = FourFrames(2, "RGBA");
  gone.locator = "D:\\Takes\\gone.omf";
  gone.locatorClass = "DOSL";
  Put("edit.omf", WriteOmfFile(gone));
  EXPECT_EQ(ThrownError([&] { delete NewClipFromMediaFile(mDir.Spec("edit.omf")); }).why,
            "OMF file \"edit.omf\": OMF media: \"D:\\Takes\\gone.omf\" of mob \"media\" is not "
            "found");
  // A media file that is no OMF file, or holds no media of the mob, says so and where it lies.
  OmfFixture bad = FourFrames(2, "RGBA");
  bad.locator = "bad.omf";
  Put("take.omf", WriteOmfFile(bad));
  Put("bad.omf", {1, 2, 3});
  EXPECT_EQ(ProbeOMFFile(mDir.Spec("take.omf")).why,
            "OMF media: \"" + mDir.Path("bad.omf") +
                "\": Bento container: 3 bytes, a label of 24 needed");
  Put("bad.omf", WriteOmfFile(bad));  // an OMF file whose media is elsewhere too
  EXPECT_EQ(ProbeOMFFile(mDir.Spec("take.omf")).why,
            "OMF media: \"" + mDir.Path("bad.omf") + "\" holds no media of mob \"media\"");
  // Counts and positions of clips and sequences are checked.
  OmfFixture late = FourFrames(2, "RGBA");
  late.sequence = {{-5, 1}};
  EXPECT_EQ(Why(WriteOmfFile(late)),
            "OMF objects: source clip 65,608 starts at -5, 0 to 2,147,483,647 read");
}

// The fuzz target's seeds are the writer's files: set VISTREL_WRITE_OMF_SEEDS to write them anew.
TEST_F(OMFContainerTest, FuzzSeedsAreTheWritersFiles) {
  OmfFixture loop = RGBAFile(true, 0, 0);
  loop.loop = true;
  OmfFixture edit1 = FourFrames(1, "JPEG"), edit2 = FourFrames(2, "CDCI");
  edit1.sequence = edit2.sequence = {{2, 1}, {0, 2}, {3, 1}};
  OmfFixture lost = FourFrames(2, "RGBA");
  lost.sequence = {{0, 2}, {-1, 1}, {2, 2}};
  OmfFixture elsewhere = FourFrames(1, "RGBA");
  elsewhere.locator = "m.omf";
  const std::vector<std::pair<const char*, std::vector<UInt8>>> seeds = {
      {"rgba-big-endian.omf", WriteOmfFile(RGBAFile(true, 0, 0))},
      {"rgba-little-endian-buffers.omf", WriteOmfFile(RGBAFile(false, 1, 60))},
      {"jpeg.omf", WriteOmfFile(JpegFile())},
      {"source-clip-loop.omf", WriteOmfFile(loop)},
      {"version-1-rgba.omf", WriteOmfFile(FourFrames(1, "RGBA"))},
      {"version-1-jpeg-sequence.omf", WriteOmfFile(edit1)},
      {"cdci-sequence.omf", WriteOmfFile(edit2)},
      {"sequence-with-lost-media.omf", WriteOmfFile(lost)},
      {"version-1-media-elsewhere.omf", WriteOmfFile(elsewhere)},
      {"version-1-media-file.omf", WriteOmfMediaFile(elsewhere)},
  };
  const std::string dir = std::string(VISTREL_MEDIA_DATA) + "/../omf/";
  for (const auto& [name, bytes] : seeds) {
    if (std::getenv("VISTREL_WRITE_OMF_SEEDS") != nullptr) {
      std::ofstream(dir + name, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      continue;
    }
    std::ifstream in(dir + name, std::ios::binary);
    const std::vector<UInt8> stored((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    EXPECT_EQ(stored, bytes) << name;
  }
}

}  // namespace
