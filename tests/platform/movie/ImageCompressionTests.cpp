#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <jpeglib.h>

#include "platform/movie/Codecs.h"
#include "platform/movie/ImageCompression.h"
#include "platform/movie/StdCompression.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/QuickDraw.h"

namespace {

// A world whose pixels the test owns, freed at scope end.
struct World {
  GWorldPtr world = nullptr;
  World(OSType format, SInt16 w, SInt16 h, SInt16 top = 0, SInt16 left = 0) {
    Rect r{top, left, SInt16(top + h), SInt16(left + w)};
    EXPECT_EQ(QTNewGWorld(&world, format, &r, nullptr, nullptr, 0), noErr);
  }
  ~World() {
    if (world) DisposeGWorld(world);
  }
  PixMapHandle pm() const { return GetGWorldPixMap(world); }
  UInt8* Row(SInt32 y) const {
    return reinterpret_cast<UInt8*>(GetPixBaseAddr(pm())) +
           size_t(y) * QTGetPixMapHandleRowBytes(pm());
  }
};

struct Compressed {
  std::vector<UInt8> data;
  ImageDescription desc{};
  OSErr err = noErr;
};

Compressed Compress(PixMapHandle pm, const Rect& r, CodecType type, SInt16 depth) {
  Compressed out;
  SInt32 max = 0;
  out.err = GetMaxCompressionSize(pm, &r, depth, codecLosslessQuality, type, anyCodec, &max);
  if (out.err != noErr) return out;
  out.data.assign(size_t(max) + 16, 0xEE);  // canary bytes past the maximum
  auto desc = reinterpret_cast<ImageDescriptionHandle>(NewHandle(4));
  out.err = CompressImageAtDepth(pm, &r, depth, codecLosslessQuality, type, desc,
                                 reinterpret_cast<Ptr>(out.data.data()));
  if (out.err == noErr) {
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(desc)), Size(sizeof(ImageDescription)));
    out.desc = **desc;
    EXPECT_LE(out.desc.dataSize, max);
    for (size_t i = size_t(max); i < out.data.size(); ++i)
      EXPECT_EQ(out.data[i], 0xEE) << "wrote past the maximum";
    out.data.resize(size_t(out.desc.dataSize));
  }
  DisposeHandle(reinterpret_cast<Handle>(desc));
  return out;
}

UInt32 Be(const UInt8* p, int n) {
  UInt32 v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// A reference decoder of the two codecs into ARGB rows (alpha 0 at 24 bits), written from the
// format's description, independent of the encoder. Fails the test on any malformed byte.
std::vector<UInt32> Decode(const Compressed& c) {
  const SInt32 w = c.desc.width, h = c.desc.height, bpp = c.desc.depth / 8;
  std::vector<UInt32> px(size_t(w) * size_t(h), 0xDEADBEEF);
  const UInt8* p = c.data.data();
  const UInt8* end = p + c.data.size();
  auto pixel = [&](const UInt8* q) { return bpp == 4 ? Be(q, 4) : Be(q, 3); };
  if (c.desc.cType == kRawCodecType) {
    EXPECT_EQ(c.data.size(), size_t(w) * size_t(h) * size_t(bpp));
    for (SInt32 i = 0; i < w * h; ++i) px[size_t(i)] = pixel(p + size_t(i) * size_t(bpp));
    return px;
  }
  EXPECT_EQ(Be(p, 4), c.data.size());
  EXPECT_EQ(Be(p + 4, 2), 0x0008u);
  SInt32 line = SInt32(Be(p + 6, 2)), lines = SInt32(Be(p + 10, 2));
  p += 14;
  for (SInt32 n = 0; n < lines; ++n, ++line) {
    SInt32 x = *p++ - 1;
    for (;;) {
      if (p >= end) {
        ADD_FAILURE() << "ran off the data";
        return px;
      }
      SInt8 code = SInt8(*p++);
      if (code == -1) break;
      if (code == 0) {
        x += *p++ - 1;
      } else if (code < 0) {
        for (int i = 0; i < -code; ++i) px[size_t(line) * size_t(w) + size_t(x++)] = pixel(p);
        p += bpp;
      } else {
        for (int i = 0; i < code; ++i, p += bpp)
          px[size_t(line) * size_t(w) + size_t(x++)] = pixel(p);
      }
      if (x > w) {
        ADD_FAILURE() << "line " << line << " overflows";
        return px;
      }
    }
  }
  EXPECT_EQ(*p++, 0) << "no end-of-frame skip code";
  EXPECT_EQ(p, end);
  return px;
}

void SetARGB(UInt8* p, UInt32 argb) {
  p[0] = UInt8(argb >> 24);
  p[1] = UInt8(argb >> 16);
  p[2] = UInt8(argb >> 8);
  p[3] = UInt8(argb);
}

TEST(ImageCompressionTest, AnimationKeyFrameBytesByWorkedExample) {
  World src(k32ARGBPixelFormat, 4, 2);
  const UInt32 A = 0x11223344, B = 0x55667788, C = 0x99AABBCC, D = 0xFF000000;
  const UInt32 rows[2][4] = {{A, A, A, B}, {B, C, D, D}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) SetARGB(src.Row(y) + 4 * x, rows[y][x]);
  Rect r{0, 0, 2, 4};
  Compressed c = Compress(src.pm(), r, kAnimationCodecType, 32);
  ASSERT_EQ(c.err, noErr);
  const std::vector<UInt8> expected = {0,    0,    0,    43,  // chunk size
                                       0x00, 0x08, 0,    0,    0,    0,    0,    2,
                                       0,    0,  // header: lines 0 .. 1
                                       1,    0xFD, 0x11, 0x22, 0x33, 0x44, 0x01, 0x55,
                                       0x66, 0x77, 0x88, 0xFF,  // skip 0, A x3, B, eol
                                       1,    0x02, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA,
                                       0xBB, 0xCC, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0xFF,  // B C, D x2
                                       0x00};  // end of frame
  EXPECT_EQ(c.data, expected);
  EXPECT_EQ(c.desc.idSize, 86);
  EXPECT_EQ(c.desc.cType, kAnimationCodecType);
  EXPECT_EQ(c.desc.width, 4);
  EXPECT_EQ(c.desc.height, 2);
  EXPECT_EQ(c.desc.depth, 32);
  EXPECT_EQ(c.desc.dataSize, 43);
  EXPECT_EQ(c.desc.spatialQuality, codecLosslessQuality);
  EXPECT_EQ(c.desc.clutID, -1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.desc.name + 1), c.desc.name[0]),
            "Animation");
}

// Runs at and around the codes' limits (127 literal, 128 repeated pixels), noise, and both depths.
TEST(ImageCompressionTest, EveryCodecAndDepthRoundTripsBGRAPixels) {
  const SInt16 w = 300, h = 5;
  World src(k32BGRAPixelFormat, w, h, 10, 20);
  std::mt19937 gen(7);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      UInt8* p = src.Row(y) + 4 * x;
      UInt32 v;
      if (y == 0)
        v = 0x80FF0000;  // one long run
      else if (y == 1)
        v = gen();  // no runs
      else if (y == 2)
        v = (x / 2) % 2 ? 0x01 : 0x02;  // runs of two
      else if (y == 3)
        v = x < 127 ? gen() : 0x7F7F7F7F;  // literal limit, then a run
      else
        v = (x % 3) ? 0xAA : gen();  // mixed
      p[3] = UInt8(v >> 24);         // alpha
      p[2] = UInt8(v >> 16);
      p[1] = UInt8(v >> 8);
      p[0] = UInt8(v);
    }
  Rect all{10, 20, 10 + h, 20 + w};
  for (CodecType type : {kAnimationCodecType, kRawCodecType})
    for (SInt16 depth : {SInt16(32), SInt16(24), SInt16(0)}) {
      SCOPED_TRACE(::testing::Message()
                   << (type == kRawCodecType ? "raw" : "rle") << " depth " << depth);
      Compressed c = Compress(src.pm(), all, type, depth);
      ASSERT_EQ(c.err, noErr);
      std::vector<UInt32> got = Decode(c);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const UInt8* p = src.Row(y) + 4 * x;
          UInt32 argb = (UInt32(p[3]) << 24) | (UInt32(p[2]) << 16) | (UInt32(p[1]) << 8) | p[0];
          if (depth == 24) argb &= 0x00FFFFFF;
          ASSERT_EQ(got[size_t(y) * w + x], argb) << "pixel " << x << ", " << y;
        }
    }
}

TEST(ImageCompressionTest, SourceRectangleIsClippedAndGreyFollowsItsTable) {
  World grey(k8IndexedGrayPixelFormat, 3, 2);
  const UInt8 bytes[2][3] = {{0, 255, 128}, {1, 2, 3}};
  for (int y = 0; y < 2; ++y) std::memcpy(grey.Row(y), bytes[y], 3);
  // Clipped to row 0, columns 1 and 2.
  Compressed c = Compress(grey.pm(), Rect{-5, 1, 1, 10}, kRawCodecType, 24);
  ASSERT_EQ(c.err, noErr);
  EXPECT_EQ(c.desc.width, 2);
  EXPECT_EQ(c.desc.height, 1);
  // Index 255 is black, 128 the grey level 127.
  EXPECT_EQ(c.data, (std::vector<UInt8>{0, 0, 0, 127, 127, 127}));
}

TEST(ImageCompressionTest, RefusalsByTable) {
  World src(k32BGRAPixelFormat, 8, 8);
  Rect r{0, 0, 8, 8}, empty{0, 0, 0, 8}, outside{20, 20, 30, 30};
  SInt32 size = 123;
  struct Case {
    const char* what;
    PixMapHandle pm;
    const Rect* rect;
    SInt16 depth;
    CodecType type;
    OSErr max, compress;
  };
  const Case cases[] = {
      {"no pixel map", nullptr, &r, 32, kAnimationCodecType, paramErr, paramErr},
      {"no rectangle", src.pm(), nullptr, 32, kAnimationCodecType, paramErr, paramErr},
      {"empty rectangle", src.pm(), &empty, 32, kAnimationCodecType, paramErr, paramErr},
      {"rectangle outside", src.pm(), &outside, 32, kRawCodecType, noErr, paramErr},
      {"unknown codec", src.pm(), &r, 32, 0x61766331 /* 'avc1' */, noCodecErr, noCodecErr},
      {"depth 16", src.pm(), &r, 16, kAnimationCodecType, noCodecErr, noCodecErr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(
        GetMaxCompressionSize(c.pm, c.rect, c.depth, codecLosslessQuality, c.type, anyCodec, &size),
        c.max);
    std::vector<UInt8> data(1024);
    auto desc = reinterpret_cast<ImageDescriptionHandle>(NewHandle(4));
    EXPECT_EQ(CompressImageAtDepth(c.pm, c.rect, c.depth, codecLosslessQuality, c.type, desc,
                                   reinterpret_cast<Ptr>(data.data())),
              c.compress);
    if (c.compress != noErr) {
      EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(desc)), 4)
          << "the description changed on failure";
    }
    DisposeHandle(reinterpret_cast<Handle>(desc));
  }
  EXPECT_EQ(GetMaxCompressionSize(src.pm(), &r, 32, 0, kRawCodecType, anyCodec, nullptr), paramErr);
}

TEST(ImageCompressionTest, MaximumSizesAndNames) {
  World src(k32BGRAPixelFormat, 1, 1);
  Rect frame{0, 0, 486, 720};
  SInt32 size = 0;
  ASSERT_EQ(GetMaxCompressionSize(src.pm(), &frame, 32, codecLosslessQuality, kRawCodecType,
                                  anyCodec, &size),
            noErr);
  EXPECT_EQ(size, 720 * 486 * 4);
  // Per line: skip byte, 6 literal codes (720 / 127 rounded up), 2880 pixel bytes, end of line.
  ASSERT_EQ(GetMaxCompressionSize(src.pm(), &frame, 32, codecLosslessQuality, kAnimationCodecType,
                                  anyCodec, &size),
            noErr);
  EXPECT_EQ(size, 14 + 486 * (1 + 6 + 2880 + 1) + 1);
  Rect huge{-32768, -32768, 32767, 32767};
  EXPECT_EQ(GetMaxCompressionSize(src.pm(), &huge, 32, 0, kAnimationCodecType, anyCodec, &size),
            paramErr);

  Str255 name;
  ASSERT_TRUE(GetCodecName(kRawCodecType, name));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "None");
  EXPECT_FALSE(GetCodecName(0x61766331, name));
}

}  // namespace

namespace {

struct Completions {
  std::vector<std::pair<OSErr, SInt32>> calls;
};
Completions gCompletions;
void NoteCompletion(OSErr result, SInt16, SInt32 refcon) {
  gCompletions.calls.push_back({result, refcon});
}

// A key frame and a difference frame through a decompression sequence: the second draws onto the
// first, and completions run only when the main thread asks, once a frame, even after the end.
TEST(ImageCompressionTest, DecompressionSequenceDrawsFramesAndDefersCompletions) {
  const SInt16 w = 40, h = 10;
  World a(k32BGRAPixelFormat, w, h), b(k32BGRAPixelFormat, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      UInt8* p = a.Row(y) + 4 * x;
      p[0] = UInt8(x);
      p[1] = UInt8(y * 9);
      p[2] = 0x40;
      p[3] = 0xFF;
      std::memcpy(b.Row(y) + 4 * x, p, 4);
      if (y == 4 && x > 10 && x < 20) b.Row(y)[4 * x + 2] = 0xEE;  // the change
    }
  Rect r{0, 0, h, w};
  SInt32 max = 0;
  ASSERT_EQ(GetMaxCompressionSize(a.pm(), &r, 32, codecLosslessQuality, kAnimationCodecType,
                                  anyCodec, &max),
            noErr);
  std::vector<std::vector<UInt8>> frames(2, std::vector<UInt8>(size_t(max)));
  auto desc = reinterpret_cast<ImageDescriptionHandle>(NewHandle(4));
  ImageSequence seq = 0;
  ASSERT_EQ(CompressSequenceBegin(&seq, a.pm(), nullptr, &r, nullptr, 32, kAnimationCodecType,
                                  anyCodec, codecLosslessQuality, codecLosslessQuality, 10, nullptr,
                                  codecFlagUpdatePrevious, desc),
            noErr);
  SInt32 sizes[2] = {0, 0};
  UInt8 similarity[2] = {9, 9};
  ASSERT_EQ(CompressSequenceFrame(seq, a.pm(), &r, codecFlagUpdatePrevious,
                                  reinterpret_cast<Ptr>(frames[0].data()), &sizes[0],
                                  &similarity[0], nullptr),
            noErr);
  ASSERT_EQ(CompressSequenceFrame(seq, b.pm(), &r, codecFlagUpdatePrevious,
                                  reinterpret_cast<Ptr>(frames[1].data()), &sizes[1],
                                  &similarity[1], nullptr),
            noErr);
  EXPECT_EQ(CDSequenceEnd(seq), noErr);
  EXPECT_EQ(similarity[0], 0) << "a key frame";
  EXPECT_NE(similarity[1], 0) << "a difference frame";
  EXPECT_LT(sizes[1], sizes[0] / 4) << "only the changed line";

  World out(k32BGRAPixelFormat, w, h);
  ImageSequence dseq = 0;
  ASSERT_EQ(
      DecompressSequenceBegin(&dseq, desc, reinterpret_cast<CGrafPtr>(out.world), nullptr, nullptr,
                              nullptr, srcCopy, nullptr, 0, codecNormalQuality, nullptr),
      noErr);
  gCompletions.calls.clear();
  ICMCompletionProcRecord done{NoteCompletion, 1};
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(DecompressSequenceFrameWhen(dseq, reinterpret_cast<Ptr>(frames[size_t(i)].data()),
                                          sizes[i], 0, nullptr, &done, nullptr),
              noErr);
  EXPECT_TRUE(gCompletions.calls.empty()) << "no completion inside the call";
  EXPECT_EQ(CDSequenceEnd(dseq), noErr);
  EXPECT_EQ(RunPendingCompletions(), 2);
  EXPECT_EQ(gCompletions.calls, (std::vector<std::pair<OSErr, SInt32>>{{noErr, 1}, {noErr, 1}}));
  EXPECT_EQ(RunPendingCompletions(), 0);
  for (int y = 0; y < h; ++y)
    ASSERT_EQ(std::memcmp(out.Row(y), b.Row(y), size_t(w) * 4), 0) << "row " << y;
  EXPECT_EQ(CDSequenceEnd(dseq), paramErr);
  DisposeHandle(reinterpret_cast<Handle>(desc));
}

}  // namespace

namespace {

// The standard compression component: found only while the program has a dialog for it; it keeps
// what it is given, runs the dialog on copies and answers 1 for Cancel; other info types and other
// components' instances are refused.
TEST(StdCompressionTest, TheComponentKeepsItsSettingsAndRunsTheDialogOnThem) {
  ComponentInstance ci = nullptr;
  SetStdCompressionDialog(nullptr);
  EXPECT_EQ(OpenADefaultComponent(StandardCompressionType, StandardCompressionSubType, &ci),
            noDefaultComponentErr);
  EXPECT_EQ(ci, nullptr);

  bool confirm = false;
  SCSpatialSettings seen{};
  SetStdCompressionDialog([&](SCSpatialSettings& spatial, SCTemporalSettings& temporal) {
    seen = spatial;
    spatial.codecType = kPhotoJpegCodecType;
    temporal.frameRate = 25 << 16;
    return confirm;
  });
  ASSERT_EQ(OpenADefaultComponent(StandardCompressionType, StandardCompressionSubType, &ci), noErr);
  const SCSpatialSettings spatial{kRawCodecType, anyCodec, 24, codecHighQuality};
  const SCTemporalSettings temporal{codecLowQuality, 30 << 16, 15};
  EXPECT_EQ(SCSetInfo(ci, scSpatialSettingsType, &spatial), noErr);
  EXPECT_EQ(SCSetInfo(ci, scTemporalSettingsType, &temporal), noErr);
  EXPECT_EQ(SCSetInfo(ci, 'what', &spatial), scTypeNotFoundErr);

  SCSpatialSettings gotSpatial{};
  SCTemporalSettings gotTemporal{};
  EXPECT_EQ(SCRequestSequenceSettings(ci), 1) << "cancelled";
  EXPECT_EQ(seen.codecType, kRawCodecType) << "the dialog starts from what was set";
  EXPECT_EQ(SCGetInfo(ci, scSpatialSettingsType, &gotSpatial), noErr);
  EXPECT_EQ(SCGetInfo(ci, scTemporalSettingsType, &gotTemporal), noErr);
  EXPECT_EQ(gotSpatial.codecType, kRawCodecType);
  EXPECT_EQ(gotTemporal.frameRate, Fixed(30 << 16));

  confirm = true;
  EXPECT_EQ(SCRequestSequenceSettings(ci), noErr);
  EXPECT_EQ(SCGetInfo(ci, scSpatialSettingsType, &gotSpatial), noErr);
  EXPECT_EQ(SCGetInfo(ci, scTemporalSettingsType, &gotTemporal), noErr);
  EXPECT_EQ(gotSpatial.codecType, kPhotoJpegCodecType);
  EXPECT_EQ(gotSpatial.depth, 24);
  EXPECT_EQ(gotSpatial.spatialQuality, codecHighQuality);
  EXPECT_EQ(gotTemporal.frameRate, Fixed(25 << 16));
  EXPECT_EQ(gotTemporal.keyFrameRate, 15);
  EXPECT_EQ(CloseComponent(ci), noErr);

  ComponentInstance exporter = nullptr;
  ASSERT_EQ(OpenADefaultComponent(GraphicsExporterComponentType, 0, &exporter), noErr);
  EXPECT_EQ(SCGetInfo(exporter, scSpatialSettingsType, &gotSpatial), badComponentSelector);
  EXPECT_EQ(SCRequestSequenceSettings(exporter), badComponentSelector);
  CloseComponent(exporter);
  SetStdCompressionDialog(nullptr);
}

// Photo JPEG decodes colour in the decoder's own pass straight into A, R, G, B: the bytes of
// libjpeg's plain RGB decode widened with alpha 255, at odd sizes (partial blocks) and qualities.
TEST(PhotoJpeg, DecodesToTheBytesOfAPlainRgbDecode) {
  const CodecInfo* codec = FindCodecInfo(kPhotoJpegCodecType);
  ASSERT_NE(codec, nullptr);
  std::mt19937 random(5);
  const struct {
    SInt32 width, height;
    CodecQ quality;
  } cases[] = {{1, 1, codecNormalQuality},
               {17, 9, codecHighQuality},
               {64, 48, codecLowQuality},
               {333, 77, codecMaxQuality}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    std::vector<UInt8> argb(size_t(c.width) * size_t(c.height) * 4);
    for (size_t i = 0; i < argb.size(); ++i)
      argb[i] = i % 4 == 0 ? 255 : UInt8(random() % 64 + i % 97);
    std::vector<UInt8> file(size_t(codec->maxBytes(c.width, c.height, 32)));
    const ConstCodecFrame in{argb.data(), size_t(c.width) * 4, c.width, c.height, 32};
    bool difference = false;
    const SInt64 size = codec->encode(in, nullptr, c.quality, file.data(), &difference);
    ASSERT_GT(size, 0);

    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), (unsigned long)size);
    ASSERT_EQ(jpeg_read_header(&d, TRUE), JPEG_HEADER_OK);
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    std::vector<UInt8> want(argb.size()), line(size_t(c.width) * 3);
    while (d.output_scanline < d.output_height) {
      UInt8* dst = &want[size_t(d.output_scanline) * size_t(c.width) * 4];
      JSAMPROW row = line.data();
      jpeg_read_scanlines(&d, &row, 1);
      for (SInt32 x = 0; x < c.width; ++x) {
        dst[4 * x] = 255;
        std::memcpy(dst + 4 * x + 1, &line[size_t(x) * 3], 3);
      }
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);

    std::vector<UInt8> got(argb.size() + 64, 0xEE);  // rows padded: nothing past them is written
    const CodecFrame out{got.data(), size_t(c.width) * 4, c.width, c.height, 32};
    ErrorText why;
    ASSERT_TRUE(codec->decode(file.data(), size_t(size), out, why)) << why.c_str();
    EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
    EXPECT_EQ(got.back(), 0xEE);
  }
}

}  // namespace
