/*
 * Keeps the copied data as byte vectors in one map shared by the whole program, and converts
 * between pictures and such bytes. Picture handles live only inside a call, owned by OwnedPicture,
 * so they are also released when something throws. PutPicture empties the map, so other flavours
 * have to be put after it.
 */
#include "viewers/clip/CanvasClipboard.h"

#include <cstring>
#include <map>

#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Pictures.h"

namespace {

std::map<OSType, std::vector<UInt8>>& Flavours() {
  static std::map<OSType, std::vector<UInt8>> flavours;
  return flavours;
}

// A picture handle owned for a scope.
struct OwnedPicture {
  PicHandle pic;
  ~OwnedPicture() {
    if (pic != nullptr) KillPicture(pic);
  }
};

PicHandle PictureOf(const std::vector<UInt8>& bytes) {
  PicHandle pic = NewPictureFromBytes(bytes.data(), bytes.size());
  if (pic == nullptr) ThrowLException(kGenericError, "clipboard: {}", PictErrorText());
  return pic;
}

}  // namespace

namespace CanvasClipboard {

void PutPicture(const GrPortPtr& pixels, const Rect& area, SystemExport toSystem) {
  // Made before the map is emptied, so a throw while making the picture leaves the old contents in
  // place.
  std::vector<UInt8> bytes = PictureBytes(pixels, area);
  Flavours().clear();
  Flavours()[kClipboardPicture] = std::move(bytes);
  if (toSystem != nullptr) toSystem(pixels, area);
}

void Put(OSType flavour, std::vector<UInt8> bytes) { Flavours()[flavour] = std::move(bytes); }

bool Has(OSType flavour) { return Flavours().count(flavour) != 0; }

// The pointer leads into the map itself: Clear or PutPicture ends its life, and a Put of the same
// flavour changes what it shows.
const std::vector<UInt8>* Get(OSType flavour) {
  auto at = Flavours().find(flavour);
  return at == Flavours().end() ? nullptr : &at->second;
}

void Clear() { Flavours().clear(); }

}  // namespace CanvasClipboard

std::vector<UInt8> PictureBytes(const GrPortPtr& port, const Rect& area) {
  OwnedPicture picture{port->MakePicture(&area)};
  const Size size = GetHandleSize(reinterpret_cast<Handle>(picture.pic));
  const UInt8* p = reinterpret_cast<const UInt8*>(*picture.pic);
  // The bytes are copied out before the picture's owner disposes of the handle.
  return std::vector<UInt8>(p, p + size);
}

Rect PictureBytesFrame(const std::vector<UInt8>& bytes) {
  OwnedPicture picture{PictureOf(bytes)};
  Rect frame{0, 0, 0, 0};
  GetPictureFrame(picture.pic, &frame);
  return frame;
}

void DrawPictureBytes(const std::vector<UInt8>& bytes, const GrPortPtr& port, const Rect& rect) {
  OwnedPicture picture{PictureOf(bytes)};
  port->DrawPicture(picture.pic, rect);
}
