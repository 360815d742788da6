// AVI export through Video for Windows codecs: a clip saved through the save job with a codec of
// the test's own installed in the process (its frames lose the two low bits a channel; frames
// between key frames hold the difference to the frame before), read back through the importer,
// which finds the same codec; and Wine's MS-RLE, which takes only 8-bit frames, and a codec that
// is not installed, each refused with a message that names it.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <vfw.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "media/AviCompressor.h"
#include "media/AviFile.h"
#include "media/MediaImport.h"
#include "media/SaveJob.h"
#include "tests/clip/ClipTestSupport.h"
#include "tests/media/SaveTestSupport.h"

namespace {

namespace fs = std::filesystem;

// A small codec is installed as a function in the process, and the save job and the importer reach
// it by its four-character code. A coded frame is one letter, 'K' for a whole picture or 'D' for a
// difference, followed by as many bytes as the uncompressed picture has. Compress and Decompress
// each keep the last picture in their Instance, so frames must pass in order from a key frame on.
// The log is shared by all instances and lets the tests see what the codec was asked.
constexpr DWORD kTestCodec = mmioFOURCC('v', 't', 's', 't');
constexpr SInt32 kWidth = 12, kHeight = 10, kFrames = 7;
// Clearing these bits lowers a channel by at most 3, as 0x7F becomes 0x7C; the import test uses
// the same number as its tolerance.
constexpr UInt8 kLostBits = 0x03;

// What the codec was handed and did, for the test to look at.
struct CodecLog {
  int compressQueries32 = 0;  // 32-bit frames offered (and refused)
  std::vector<bool> keys;     // per compressed frame
  int decoded = 0;
};
// Global because the codec is called back as a plain function that knows nothing of the fixture;
// SetUp empties it for each test.
CodecLog gLog;

// One open instance: the picture the last frame left, for the next difference.
struct Instance {
  // Empty until a frame has passed: Compress then makes a key frame, and Decompress refuses a
  // difference.
  std::vector<UInt8> picture;
};

// A positive height means rows stored bottom-up; top-down pictures, whose height is negative, are
// refused. PictureBytes relies on this when it casts the sizes to unsigned.
bool Is24BitRgb(const BITMAPINFOHEADER* b) {
  return b != nullptr && b->biCompression == BI_RGB && b->biBitCount == 24 && b->biWidth > 0 &&
         b->biHeight > 0;
}
bool IsOurs(const BITMAPINFOHEADER* b) {
  return b != nullptr && b->biCompression == kTestCodec && b->biBitCount == 24;
}
// Rows are padded to four bytes. Twelve pixels take 288 bits, or 36 bytes, and ten rows 360;
// thirteen pixels would take 39 bytes, padded to 40.
DWORD PictureBytes(const BITMAPINFOHEADER* b) {
  return (DWORD(b->biWidth) * 24 + 31) / 32 * 4 * DWORD(b->biHeight);
}

LRESULT Compress(Instance& self, ICCOMPRESS& c) {
  const DWORD bytes = PictureBytes(c.lpbiInput);
  const auto* in = static_cast<const UInt8*>(c.lpInput);
  auto* out = static_cast<UInt8*>(c.lpOutput);
  // A missing or differently sized last picture forces a key frame even when the caller did not
  // ask for one.
  const bool key = (c.dwFlags & ICCOMPRESS_KEYFRAME) != 0 || self.picture.size() != bytes;
  out[0] = key ? 'K' : 'D';
  std::vector<UInt8> now(bytes);
  for (DWORD i = 0; i < bytes; ++i) now[i] = UInt8(in[i] & ~kLostBits);
  // XOR undoes itself: 0x64 after 0x60 is stored as 0x04, and 0x60 ^ 0x04 gives 0x64 again.
  for (DWORD i = 0; i < bytes; ++i) out[1 + i] = key ? now[i] : UInt8(now[i] ^ self.picture[i]);
  // Keeps the picture with its low bits cleared, which is what the decoder will hold, so the loss
  // does not build up over a run of differences.
  self.picture = now;
  // Tells the caller the coded length, the same for both kinds of frame: 361 bytes for this clip.
  c.lpbiOutput->biSizeImage = bytes + 1;
  // Only whole pictures are flagged, since decoding cannot start at a difference.
  if (c.lpdwFlags != nullptr) *c.lpdwFlags = key ? AVIIF_KEYFRAME : 0;
  gLog.keys.push_back(key);
  return ICERR_OK;
}

LRESULT Decompress(Instance& self, ICDECOMPRESS& d) {
  const DWORD bytes = PictureBytes(d.lpbiOutput);
  const auto* in = static_cast<const UInt8*>(d.lpInput);
  if (d.lpbiInput->biSizeImage != bytes + 1) return ICERR_BADFORMAT;
  if (in[0] == 'K')
    self.picture.assign(in + 1, in + 1 + bytes);
  else if (in[0] == 'D' && self.picture.size() == bytes)
    for (DWORD i = 0; i < bytes; ++i) self.picture[i] ^= in[1 + i];
  else
    return ICERR_BADFORMAT;
  // A copy goes out and the picture stays here, because the next difference is applied to it.
  std::memcpy(d.lpOutput, self.picture.data(), bytes);
  ++gLog.decoded;
  return ICERR_OK;
}

LRESULT CALLBACK TestCodec(DWORD_PTR id, HDRVR, UINT message, LPARAM p1, LPARAM p2) {
  auto* self = reinterpret_cast<Instance*>(id);
  // What the two parameters hold depends on the message; these casts are read only in the cases
  // that receive bitmap headers.
  auto in = reinterpret_cast<const BITMAPINFOHEADER*>(p1);
  auto out = reinterpret_cast<BITMAPINFOHEADER*>(p2);
  switch (message) {
    case DRV_LOAD:
    case DRV_FREE:
    case DRV_ENABLE:
    case DRV_DISABLE:
      return 1;
    case DRV_OPEN:
      // The pointer returned here comes back as `id` with later messages, until DRV_CLOSE deletes
      // the instance.
      return reinterpret_cast<LRESULT>(new Instance);
    case DRV_CLOSE:
      delete self;
      return 1;
    case ICM_GETINFO: {
      auto* info = reinterpret_cast<ICINFO*>(p1);
      // For this message the second parameter is the size of the caller's buffer, not a pointer.
      if (info == nullptr || DWORD(p2) < sizeof(ICINFO)) return 0;
      *info = ICINFO{};
      info->dwSize = sizeof(ICINFO);
      info->fccType = ICTYPE_VIDEO;
      info->fccHandler = kTestCodec;
      // Declares that frames may depend on earlier ones.
      info->dwFlags = VIDCF_TEMPORAL;
      wcscpy(info->szName, L"vtst");
      wcscpy(info->szDescription, L"Vistrel test codec");
      return sizeof(ICINFO);
    }
    case ICM_COMPRESS_QUERY:
      if (in != nullptr && in->biBitCount == 32) ++gLog.compressQueries32;
      return Is24BitRgb(in) ? ICERR_OK : ICERR_BADFORMAT;
    case ICM_COMPRESS_GET_FORMAT:
      if (!Is24BitRgb(in)) return ICERR_BADFORMAT;
      // Without an output header the caller is asking how large the format is.
      if (out == nullptr) return sizeof(BITMAPINFOHEADER);
      *out = *in;
      out->biCompression = kTestCodec;
      out->biSizeImage = PictureBytes(in) + 1;
      return ICERR_OK;
    case ICM_COMPRESS_GET_SIZE:
      // The caller sizes its output buffer by this, so it must cover the largest frame: the
      // picture and its letter.
      return Is24BitRgb(in) ? LRESULT(PictureBytes(in) + 1) : 0;
    case ICM_COMPRESS_BEGIN:
      if (!Is24BitRgb(in)) return ICERR_BADFORMAT;
      // Makes the first frame of each run a key frame, also when an instance is used again.
      self->picture.clear();
      return ICERR_OK;
    case ICM_COMPRESS:
      return Compress(*self, *reinterpret_cast<ICCOMPRESS*>(p1));
    case ICM_DECOMPRESS_QUERY:
      if (!IsOurs(in)) return ICERR_BADFORMAT;
      // A null output header asks whether the input can be decoded at all; otherwise the size must
      // match, as nothing here scales.
      return out == nullptr || (Is24BitRgb(out) && out->biWidth == in->biWidth &&
                                out->biHeight == in->biHeight)
                 ? ICERR_OK
                 : ICERR_BADFORMAT;
    case ICM_DECOMPRESS_BEGIN:
      self->picture.clear();
      return IsOurs(in) && Is24BitRgb(out) ? ICERR_OK : ICERR_BADFORMAT;
    case ICM_DECOMPRESS:
      return Decompress(*self, *reinterpret_cast<ICDECOMPRESS*>(p1));
    case ICM_COMPRESS_END:
    case ICM_DECOMPRESS_END:
      return ICERR_OK;
    default:
      // Messages below DRV_USER are general driver messages and get 0; unknown codec messages are
      // answered as unsupported.
      return message < DRV_USER ? 0 : ICERR_UNSUPPORTED;
  }
}

class AviCompressUnderWine : public ClipTest {
 protected:
  static void SetUpTestSuite() { ProgramStrings::Open(); }
  static void TearDownTestSuite() { ProgramStrings::Close(); }
  void SetUp() override {
    ClipTest::SetUp();
    SetMessageBoxService(&mBoxes);
    RegisterMediaImporters();
    ASSERT_TRUE(ICInstall(ICTYPE_VIDEO, kTestCodec, reinterpret_cast<LPARAM>(&TestCodec), nullptr,
                          ICINSTALL_FUNCTION));
    gLog = CodecLog{};
    // Rect takes top, left, bottom, right, so the height comes before the width.
    mClip = std::make_unique<Clip>("shot", Rect{0, 0, kHeight, kWidth},
                                   ClipFrameRange{false, 1, kFrames}, kPixelFormatBGRA, 1, 12, 1,
                                   RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
    mClip->SetLoadRange(ClipFrameRange{false, 1, kFrames});
    for (SInt32 n = 1; n <= kFrames; ++n) PaintPattern(mClip->GetFrame(n), UInt32(n));
  }
  void TearDown() override {
    ICRemove(ICTYPE_VIDEO, kTestCodec, 0);
    mClip.reset();
    // The service points at a member of this fixture, so it is unset before the fixture goes.
    SetMessageBoxService(nullptr);
    ClipTest::TearDown();
  }
  SInt16 SaveWith(OSType handler, const char* file) {
    AviCompressorChoice chosen{handler, 3, 0, 10000};
    IOType row;
    for (const IOType& r : GetIOTypeList().Rows())
      if (r.type == kAviFileType && r.writable) row = r;
    SaveFilm job(ClipRef(mClip.get()), kSaveKindCopy, nullptr, row);
    job.destination = mDir.Spec(file);
    job.showDialog = false;
    // Stands in for the user's choice in the compressor dialog. It points at a local, which lasts
    // because the job runs before this returns.
    job.questions.aviCompressor.remembered = &chosen;
    return RunSaveJob(job, nullptr);
  }

  RecordingBoxes mBoxes;
  std::unique_ptr<Clip> mClip;
};

TEST_F(AviCompressUnderWine, FramesCompressedByTheChosenCodecImportBackWithinItsLoss) {
  ASSERT_EQ(SaveWith('vtst', "coded.avi"), 0);
  EXPECT_EQ(mBoxes.shown, std::vector<std::string>{});
  // Offered 32-bit frames first, the codec was given 24-bit ones.
  EXPECT_GE(gLog.compressQueries32, 1);
  ASSERT_EQ(gLog.keys.size(), size_t(kFrames));
  EXPECT_TRUE(gLog.keys[0]);
  const size_t keyCount = size_t(std::count(gLog.keys.begin(), gLog.keys.end(), true));
  EXPECT_LT(keyCount, size_t(kFrames)) << "every frame a key frame: no differences were tested";

  // Reads the file's structure by itself, so a wrong codec code or frame count shows up apart from
  // any decoding error.
  const AviReader structure(mDir.Path("coded.avi"), "coded.avi", true);
  EXPECT_EQ(structure.Info().compression, OSType('vtst'));
  EXPECT_EQ(structure.Info().frames.size(), size_t(kFrames));

  FSSpec spec = mDir.Spec("coded.avi");
  std::unique_ptr<Clip> back(NewClipFromMediaFile(spec));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetFrameRange().last, kFrames);
  EXPECT_EQ(back->GetTimeScale(), 12);
  EXPECT_EQ(back->GetFrameDuration(), 1);
  // Frames after a key frame are decoded from it on; each within the codec's loss (alpha is
  // not kept: 24-bit frames read back opaque).
  for (SInt32 n : {kFrames, 2, 1, 5, 3}) {
    // The frames are asked for out of order, 7 first and then 2, so differences cannot simply be
    // added to whatever was decoded last.
    const std::vector<UInt8> want = PortBytes(mClip->GetFrame(n));
    const std::vector<UInt8> got = PortBytes(back->GetFrame(n));
    ASSERT_EQ(got.size(), want.size());
    int worst = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      if (i % 4 == 3) {
        ASSERT_EQ(got[i], 255) << "frame " << n << " byte " << i;
        continue;
      }
      worst = std::max(worst, std::abs(int(got[i]) - int(want[i])));
    }
    EXPECT_LE(worst, int(kLostBits)) << "frame " << n;
  }
  // A lower bound, since going back may decode some frames more than once.
  EXPECT_GE(gLog.decoded, kFrames);
}

TEST_F(AviCompressUnderWine, ACodecThatCannotTakeTheFramesIsRefusedByName) {
  struct Case {
    OSType handler;
    const char* words;
  };
  const Case cases[] = {
      // Wine's and Windows' MS-RLE compress 8-bit frames only.
      {'mrle', "AVI export: compressor 'mrle' refused the frame format (32 and 24 bits, 12 x 10)"},
      {'zzzz', "AVI export: there is no compressor 'zzzz'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    // Both cases share the fixture's recorder, so the first message would be counted in the second
    // case.
    mBoxes.shown.clear();
    EXPECT_EQ(SaveWith(c.handler, "refused.avi"), -8960);
    EXPECT_FALSE(fs::exists(mDir.Path("refused.avi")));
    ASSERT_EQ(mBoxes.shown.size(), 1u);
    EXPECT_EQ(mBoxes.shown[0],
              std::string("Sorry, Could not compress using selected format.\r\r") + c.words);
  }
}

}  // namespace
