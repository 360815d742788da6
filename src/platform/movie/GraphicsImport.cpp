#include "platform/movie/GraphicsImport.h"

#include <cstring>
#include <vector>

#include "platform/movie/ComponentRegistry.h"
#include "platform/movie/StillFormats.h"
#include "platform/toolbox/MacMemory.h"

namespace {

// Larger files are refused before they are read: no still of ours needs as much.
constexpr SInt32 kMaxStillFileBytes = 512 << 20;

ErrorText gWhy;

bool IsImporter(GraphicsImportComponent gi) {
  return gi && gi->component &&
         gi->component->description.componentType == GraphicsImporterComponentType;
}
bool IsExporter(GraphicsExportComponent ge) {
  return ge && ge->component &&
         ge->component->description.componentType == GraphicsExporterComponentType;
}

OSErr ReadFile(const FSSpec* spec, std::vector<UInt8>& bytes) {
  SInt16 ref = 0;
  OSErr err = FSpOpenDF(spec, fsRdPerm, &ref);
  if (err != noErr) return err;
  SInt32 size = 0;
  err = GetEOF(ref, &size);
  if (err == noErr && (size < 0 || size > kMaxStillFileBytes)) {
    gWhy = ErrorText("image file: {} bytes, at most {} read", size, kMaxStillFileBytes);
    err = paramErr;
  }
  if (err == noErr) {
    bytes.resize(size_t(size));
    SInt32 n = size;
    err = size > 0 ? FSRead(ref, &n, bytes.data()) : OSErr(noErr);
    if (err == noErr && n != size) err = eofErr;
  }
  FSClose(ref);
  return err;
}

Component ImporterFor(OSType type) {
  ComponentDescription want = {GraphicsImporterComponentType, type, 0, 0, 0};
  return type ? FindNextComponent(nullptr, &want) : nullptr;
}

OSType OutputDepthFormat(PixMapHandle pm, SInt16& depth) {
  OSType format = GetPixMapPixelFormat(*pm);
  if (format == k8IndexedGrayPixelFormat) {
    depth = 40;
    return format;
  }
  depth = QDPixelFormatDepth(format) == 32 ? 32 : 24;
  return k32ARGBPixelFormat;
}

// The world's pixels in the working form of their depth, converted by CopyBits.
OSErr ReadWorld(GWorldPtr world, StillImage& image) {
  PixMapHandle pm = GetGWorldPixMap(world);
  if (pm == nullptr || GetPixBaseAddr(pm) == nullptr) return paramErr;
  SInt16 depth = 32;
  OSType format = OutputDepthFormat(pm, depth);
  Rect b = (**pm).bounds;
  if (!image.Allocate(SInt32(b.right) - b.left, SInt32(b.bottom) - b.top, depth, "image", gWhy))
    return paramErr;
  Rect r{0, 0, SInt16(image.height), SInt16(image.width)};
  GWorldPtr scratch = nullptr;
  if (NewGWorldFromPtr(&scratch, format, &r, nullptr, nullptr, 0,
                       reinterpret_cast<Ptr>(image.pixels.data()), SInt32(image.rowBytes)) != noErr)
    return memFullErr;
  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(scratch, nullptr);  // black on white: the copy does not colourise
  CopyBits(reinterpret_cast<const BitMap*>(*pm),
           reinterpret_cast<const BitMap*>(*GetGWorldPixMap(scratch)), &b, &r, srcCopy, nullptr);
  OSErr err = QDError();
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(scratch);
  return err;
}

OSErr WriteFile(const FSSpec* spec, OSType type, OSType creator, const std::vector<UInt8>& bytes) {
  OSErr err = FSpDelete(spec);
  if (err != noErr && err != fnfErr) return err;
  err = FSpCreate(spec, creator, type, 0);
  if (err != noErr) return err;
  SInt16 ref = 0;
  err = FSpOpenDF(spec, fsRdWrPerm, &ref);
  if (err == noErr) {
    SInt32 n = SInt32(bytes.size());
    err = FSWrite(ref, &n, bytes.data());
    if (err == noErr && n != SInt32(bytes.size())) err = dskFulErr;
    OSErr closed = FSClose(ref);
    if (err == noErr) err = closed;
  }
  if (err != noErr) FSpDelete(spec);  // no half-written file behind
  return err;
}

OSErr MimeList(ComponentInstance ci, QTAtomContainer* mimeInfo) {
  if (mimeInfo == nullptr) return paramErr;
  *mimeInfo = nullptr;
  const StillFormat* f = ci->component->format;
  QTAtomContainer c = nullptr;
  OSErr err = QTNewAtomContainer(&c);
  if (err != noErr) return err;
  QTAtom atom = 0;
  err = QTInsertChild(c, kParentAtomIsContainer, kQTMIMETypeDescriptionAtom, 1, 0,
                      SInt32(std::strlen(f->name)), f->name, &atom);
  if (err == noErr)
    err = QTInsertChild(c, kParentAtomIsContainer, kQTMIMETypeAtom, 1, 0,
                        SInt32(std::strlen(f->mimeType)), f->mimeType, &atom);
  if (err != noErr) {
    QTDisposeAtomContainer(c);
    return err;
  }
  *mimeInfo = c;
  return noErr;
}

}  // namespace

OSErr GetGraphicsImporterForFile(const FSSpec* theFile, GraphicsImportComponent* gi) {
  FInfo info{};
  if (theFile != nullptr && FSpGetFInfo(theFile, &info) != noErr) info.fdType = 0;
  return GetGraphicsImporterForFileOfType(theFile, info.fdType, gi);
}

OSErr GetGraphicsImporterForFileOfType(const FSSpec* theFile, OSType fileType,
                                       GraphicsImportComponent* gi) {
  gWhy = ErrorText();
  if (gi == nullptr || theFile == nullptr) return paramErr;
  *gi = nullptr;
  std::vector<UInt8> bytes;
  OSErr err = ReadFile(theFile, bytes);
  if (err != noErr) return err;
  FInfo info{};
  info.fdType = fileType;
  Component c = ImporterFor(fileType);
  for (size_t i = 0; c == nullptr && i < StillFormatCount(); ++i)
    if (StillFormatAt(i)->sniff(bytes.data(), bytes.size()))
      c = ImporterFor(StillFormatAt(i)->type);
  if (c == nullptr) {
    gWhy = ErrorText("image file: no importer takes a file of type {}", TagText(info.fdType));
    return noGraphicsImporterErr;
  }
  err = OpenAComponent(c, gi);
  if (err != noErr) return err;
  ComponentInstanceRecord& r = **gi;
  r.haveImage = c->format->read(bytes.data(), bytes.size(), r.image, gWhy);
  return noErr;
}

OSErr GraphicsImportValidate(GraphicsImportComponent gi, Boolean* valid) {
  if (!IsImporter(gi) || valid == nullptr) return paramErr;
  *valid = gi->haveImage;
  return noErr;
}

OSErr GraphicsImportGetImageDescription(GraphicsImportComponent gi, ImageDescriptionHandle desc) {
  if (!IsImporter(gi) || desc == nullptr) return paramErr;
  if (!gi->haveImage) return codecBadDataErr;
  SetHandleSize(reinterpret_cast<Handle>(desc), sizeof(ImageDescription));
  if (MemError() != noErr) return memFullErr;
  ImageDescription& d = **desc;
  std::memset(&d, 0, sizeof d);
  d.idSize = sizeof(ImageDescription);
  d.cType = kRawCodecType;
  d.vendor = SInt32(kOurManufacturer);
  d.width = SInt16(gi->image.width);
  d.height = SInt16(gi->image.height);
  d.hRes = d.vRes = 72 << 16;
  d.frameCount = 1;
  const char* name = gi->component->format->name;
  d.name[0] = UInt8(std::strlen(name));
  std::memcpy(d.name + 1, name, d.name[0]);
  d.depth = gi->image.depth;
  d.clutID = -1;
  return noErr;
}

OSErr GraphicsImportSetGWorld(GraphicsImportComponent gi, CGrafPtr port, GDHandle gd) {
  if (!IsImporter(gi)) return paramErr;
  if (port == nullptr) GetGWorld(&port, &gd);
  gi->port = port;
  return noErr;
}

OSErr GraphicsImportDraw(GraphicsImportComponent gi) {
  if (!IsImporter(gi)) return paramErr;
  if (!gi->haveImage) return codecBadDataErr;
  CGrafPtr port = gi->port;
  if (port == nullptr) {
    GDHandle gd;
    GetGWorld(&port, &gd);
  }
  PixMapHandle dst = port ? GetGWorldPixMap(reinterpret_cast<GWorldPtr>(port)) : nullptr;
  if (dst == nullptr) return paramErr;
  StillImage& im = gi->image;
  Rect from{0, 0, SInt16(im.height), SInt16(im.width)};
  const Rect& b = (**dst).bounds;
  Rect to{b.top, b.left, SInt16(b.top + im.height), SInt16(b.left + im.width)};
  GWorldPtr world = nullptr;
  OSType format = im.depth == 40 ? OSType(k8IndexedGrayPixelFormat) : OSType(k32ARGBPixelFormat);
  if (NewGWorldFromPtr(&world, format, &from, nullptr, nullptr, 0,
                       reinterpret_cast<Ptr>(im.pixels.data()), SInt32(im.rowBytes)) != noErr)
    return memFullErr;
  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(world, nullptr);
  CopyBits(reinterpret_cast<const BitMap*>(*GetGWorldPixMap(world)),
           reinterpret_cast<const BitMap*>(*dst), &from, &to, srcCopy, nullptr);
  OSErr err = QDError();
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(world);
  return err;
}

OSErr GraphicsImportGetMIMETypeList(GraphicsImportComponent gi, QTAtomContainer* mimeInfo) {
  return IsImporter(gi) ? MimeList(gi, mimeInfo) : OSErr(paramErr);
}

const char* GraphicsImportErrorText() { return gWhy.c_str(); }

OSErr GraphicsExportGetMIMETypeList(GraphicsExportComponent ge, QTAtomContainer* mimeInfo) {
  return IsExporter(ge) ? MimeList(ge, mimeInfo) : OSErr(paramErr);
}

OSErr GraphicsExportGetDefaultFileNameExtension(GraphicsExportComponent ge, OSType* extension) {
  if (!IsExporter(ge) || extension == nullptr) return paramErr;
  *extension = ge->component->format->extension;
  return noErr;
}

OSErr GraphicsExportSetCompressionMethod(GraphicsExportComponent ge, SInt32 method) {
  if (!IsExporter(ge)) return paramErr;
  ge->compressionMethod = method;
  return noErr;
}

OSErr GraphicsExportRequestSettings(GraphicsExportComponent ge, void*, void*) {
  return IsExporter(ge) ? OSErr(badComponentSelector) : OSErr(paramErr);
}

OSErr GraphicsExportSetInputGWorld(GraphicsExportComponent ge, GWorldPtr gworld) {
  if (!IsExporter(ge)) return paramErr;
  ge->input = gworld;
  return noErr;
}

OSErr GraphicsExportSetOutputFile(GraphicsExportComponent ge, const FSSpec* theFile) {
  if (!IsExporter(ge) || theFile == nullptr) return paramErr;
  ge->output = *theFile;
  ge->haveOutput = true;
  return noErr;
}

OSErr GraphicsExportSetOutputFileTypeAndCreator(GraphicsExportComponent ge, OSType fileType,
                                                OSType fileCreator) {
  if (!IsExporter(ge)) return paramErr;
  ge->fileType = fileType;
  ge->creator = fileCreator;
  return noErr;
}

OSErr GraphicsExportDoExport(GraphicsExportComponent ge, UInt32* actualSizeWritten) {
  gWhy = ErrorText();
  if (actualSizeWritten) *actualSizeWritten = 0;
  if (!IsExporter(ge) || ge->input == nullptr || !ge->haveOutput) return paramErr;
  StillImage image;
  OSErr err = ReadWorld(ge->input, image);
  if (err != noErr) return err;
  std::vector<UInt8> bytes;
  const StillFormat* f = ge->component->format;
  if (!f->write(image, bytes, gWhy)) return codecErr;
  err = WriteFile(&ge->output, ge->fileType ? ge->fileType : f->type, ge->creator, bytes);
  if (err == noErr && actualSizeWritten) *actualSizeWritten = UInt32(bytes.size());
  return err;
}
