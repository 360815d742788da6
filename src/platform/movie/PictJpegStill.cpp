// The two still formats made of code we already have: PICT files (a 512-byte header and a
// picture, drawn and recorded by the Toolbox's picture code) and JPEG files (the Photo JPEG
// codec's own encoder and decoder).
#include <cstring>

#include "platform/movie/Codecs.h"
#include "platform/movie/StillFormats.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/PictureColors.h"
#include "platform/toolbox/Pictures.h"
#include "platform/toolbox/QuickDraw.h"

namespace {

OSType WorkingFormat(SInt16 depth) {
  return depth == 40 ? OSType(k8IndexedGrayPixelFormat) : OSType(k32ARGBPixelFormat);
}

// A world over the image's own pixels, current while it lives.
class ImageWorld {
 public:
  explicit ImageWorld(StillImage& im) {
    Rect r{0, 0, SInt16(im.height), SInt16(im.width)};
    GetGWorld(&mSavedPort, &mSavedDevice);
    if (NewGWorldFromPtr(&mWorld, WorkingFormat(im.depth), &r, nullptr, nullptr, 0,
                         reinterpret_cast<Ptr>(im.pixels.data()), SInt32(im.rowBytes)) != noErr)
      mWorld = nullptr;
    if (mWorld) SetGWorld(mWorld, nullptr);
  }
  ~ImageWorld() {
    SetGWorld(mSavedPort, mSavedDevice);
    if (mWorld) DisposeGWorld(mWorld);
  }
  ImageWorld(const ImageWorld&) = delete;
  ImageWorld& operator=(const ImageWorld&) = delete;
  GWorldPtr world() const { return mWorld; }

 private:
  GWorldPtr mWorld = nullptr;
  CGrafPtr mSavedPort = nullptr;
  GDHandle mSavedDevice = nullptr;
};

bool PictSniff(const UInt8* p, size_t n) {
  // A version 2 picture after the 512-byte header: its version opcode 0x0011, then 0x02FF.
  return n >= kPictFileHeaderSize + 14 && p[kPictFileHeaderSize + 10] == 0x00 &&
         p[kPictFileHeaderSize + 11] == 0x11 && p[kPictFileHeaderSize + 12] == 0x02 &&
         p[kPictFileHeaderSize + 13] == 0xFF;
}

// Whether a picture holds a pixel map with an alpha channel (four components). Ok false when the
// scan failed.
bool HasAlpha(PicHandle pic, bool& ok) {
  bool alpha = false;
  auto note = [&alpha](const BitMap* bits, const Rect*, const Rect*, SInt16, RgnHandle) {
    if (bits->rowBytes & 0x8000) {
      const PixMap* pm = reinterpret_cast<const PixMap*>(bits);
      if (pm->pixelSize == 32 && pm->cmpCount == 4) alpha = true;
    }
  };
  ok = ScanPicture(pic, note, nullptr) == noErr;
  return alpha;
}

// Whether the picture draws in greys only (its shapes and text in grey colours, its pixel maps
// indexed with grey tables): then it is read as a grey image. False when memory ran out.
bool GreyOnly(PicHandle pic, bool& grey) {
  GWorldPtr scratch = nullptr;  // the collection draws nothing, but needs a port
  const Rect one{0, 0, 1, 1};
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  GetGWorld(&savedPort, &savedDevice);
  if (NewGWorld(&scratch, 32, &one, nullptr, nullptr, 0) != noErr) return false;
  SetGWorld(scratch, nullptr);
  SInt16 depth = 1, direct = 0;
  CTabHandle colours = CollectPictureColors(pic, &depth, &direct);
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(scratch);
  if (colours == nullptr) return false;
  grey = direct == 0;
  for (SInt32 i = 0; grey && i <= (**colours).ctSize; ++i) {
    const RGBColor& c = (**colours).ctTable[i].rgb;
    grey = (c.red >> 8) == (c.green >> 8) && (c.green >> 8) == (c.blue >> 8);
  }
  DisposeCTable(colours);
  return true;
}

bool PictRead(const UInt8* p, size_t size, StillImage& out, ErrorText& why) {
  PicHandle pic = NewPictureFromPictFile(p, size);
  if (pic == nullptr) {
    why = ErrorText("PICT: {}", PictErrorText());
    return false;
  }
  bool scanned = false;
  const bool hasAlpha = HasAlpha(pic, scanned);
  if (!scanned) {
    why = ErrorText("PICT: {}", PictErrorText());
    KillPicture(pic);
    return false;
  }
  Rect frame;
  GetPictureFrame(pic, &frame);
  SInt16 depth = 24;
  if (!hasAlpha) {
    bool grey = false;
    if (!GreyOnly(pic, grey)) {
      why = ErrorText("PICT: no memory for the picture's colour table");
      KillPicture(pic);
      return false;
    }
    depth = grey ? 40 : 24;
  } else {
    depth = 32;
  }
  if (!out.Allocate(SInt32(frame.right) - frame.left, SInt32(frame.bottom) - frame.top, depth,
                    "PICT", why)) {
    KillPicture(pic);
    return false;
  }
  bool ok = true;
  {
    ImageWorld w(out);
    if (w.world() == nullptr) {
      why = ErrorText("PICT: no memory for {} x {} pixels", out.width, out.height);
      ok = false;
    } else {
      Rect all{0, 0, SInt16(out.height), SInt16(out.width)};
      DrawPicture(pic, &all);
      if (QDError() != noErr) {
        why = ErrorText("PICT: {}", PictErrorText());
        ok = false;
      }
      if (depth == 24)  // no alpha drawn: the image is opaque
        for (SInt32 y = 0; y < out.height; ++y)
          for (SInt32 x = 0; x < out.width; ++x) out.Row(y)[4 * x] = 0xFF;
    }
  }
  KillPicture(pic);
  return ok;
}

// Recorded with the clip set to the frame: a reader that takes the clip region as its canvas then
// sees the picture's own size, not the port's wide-open default clip.
bool PictWrite(const StillImage& image, std::vector<UInt8>& o, ErrorText& why) {
  StillImage copy = image;  // the world needs writable pixels
  ImageWorld w(copy);
  if (w.world() == nullptr) {
    why = ErrorText("PICT: no memory for {} x {} pixels", image.width, image.height);
    return false;
  }
  Rect frame{0, 0, SInt16(image.height), SInt16(image.width)};
  RgnHandle savedClip = NewRgn();
  GetClip(savedClip);
  ClipRect(&frame);
  PicHandle pic = OpenPicture(&frame);
  if (pic == nullptr) {
    SetClip(savedClip);
    DisposeRgn(savedClip);
    why = ErrorText("PICT: the picture could not be started ({})", QDError());
    return false;
  }
  PixMapHandle pm = GetGWorldPixMap(w.world());
  CopyBits(reinterpret_cast<const BitMap*>(*pm), reinterpret_cast<const BitMap*>(*pm), &frame,
           &frame, srcCopy, nullptr);
  ClosePicture();
  SetClip(savedClip);
  DisposeRgn(savedClip);
  SInt32 bytes = GetPictureByteSize(pic);
  o.assign(kPictFileHeaderSize, 0);
  o.insert(o.end(), reinterpret_cast<const UInt8*>(*reinterpret_cast<Handle>(pic)),
           reinterpret_cast<const UInt8*>(*reinterpret_cast<Handle>(pic)) + bytes);
  KillPicture(pic);
  return true;
}

bool JpegSniff(const UInt8* p, size_t n) {
  return n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF;
}

bool JpegRead(const UInt8* p, size_t size, StillImage& out, ErrorText& why) {
  SInt32 w = 0, h = 0;
  bool grey = false;
  if (!ReadJpegHeader(p, size, w, h, grey, why)) return false;
  if (!out.Allocate(w, h, grey ? 40 : 24, "JPEG", why)) return false;
  CodecFrame frame{out.pixels.data(), out.rowBytes, out.width, out.height, out.depth};
  return kJpegCodec.decode(p, size, frame, why);
}

bool JpegWrite(const StillImage& im, std::vector<UInt8>& o, ErrorText& why) {
  o.resize(size_t(kJpegCodec.maxBytes(im.width, im.height, im.depth)));
  ConstCodecFrame frame{im.pixels.data(), im.rowBytes, im.width, im.height,
                        im.depth == 40 ? SInt16(40) : SInt16(24)};
  SInt64 n = kJpegCodec.encode(frame, nullptr, codecHighQuality, o.data(), nullptr);
  if (n < 0) {
    why = ErrorText("JPEG: the encoder failed for {} x {} pixels", im.width, im.height);
    return false;
  }
  o.resize(size_t(n));
  return true;
}

}  // namespace

const StillFormat kPictStill = {0x50494354 /* 'PICT' */,
                                "PICT",
                                0x70637420 /* 'pct ' */,
                                "image/x-pict",
                                PictSniff,
                                PictRead,
                                PictWrite};
const StillFormat kJpegStill = {0x4A504547 /* 'JPEG' */,
                                "JPEG",
                                0x6A706720 /* 'jpg ' */,
                                "image/jpeg",
                                JpegSniff,
                                JpegRead,
                                JpegWrite};
