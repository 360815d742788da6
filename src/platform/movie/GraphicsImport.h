// Graphics importers and exporters: still-image files read into and written from pixel maps, one
// importer ('grip') and one exporter ('grex') component per still format (StillFormats.h), with
// the format's file type as subtype.
//
// An importer reads and checks its file when it is found (GetGraphicsImporterForFile) and draws
// the image at its natural size at the port's origin (GraphicsImportDraw). An exporter writes the
// input world's pixels, at the depth of its pixel format, to the output file; the file is written
// whole or, on failure, not left behind. Neither has a settings dialog
// (ComponentFunctionImplemented of kGraphicsExportRequestSettingsSelect answers 0).
#pragma once

#include "platform/movie/Components.h"
#include "platform/movie/ImageCompression.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/QuickDraw.h"

using GraphicsImportComponent = ComponentInstance;
using GraphicsExportComponent = ComponentInstance;

constexpr SInt16 kGraphicsExportRequestSettingsSelect = 11;
constexpr OSType kQTMIMETypeDescriptionAtom = 0x64657363;  // 'desc'
constexpr OSType kQTMIMETypeAtom = 0x6D696D65;             // 'mime'

enum : OSErr { noGraphicsImporterErr = -2101 };  // our name: no importer takes the file

// The importer for the file: by its type code (from the extension), else by its first bytes. On
// failure *gi is null and GraphicsImportErrorText says why ("BMP: 4 bits a pixel ...").
OSErr GetGraphicsImporterForFile(const FSSpec* theFile, GraphicsImportComponent* gi);
// The importer of the type, whatever the file's name says; by the first bytes for a type no
// importer has.
OSErr GetGraphicsImporterForFileOfType(const FSSpec* theFile, OSType fileType,
                                       GraphicsImportComponent* gi);
// valid: the file decodes.
OSErr GraphicsImportValidate(GraphicsImportComponent gi, Boolean* valid);
// Resizes desc to the image's description ('raw ' at depth 24, 32 or 40, its size).
OSErr GraphicsImportGetImageDescription(GraphicsImportComponent gi, ImageDescriptionHandle desc);
OSErr GraphicsImportSetGWorld(GraphicsImportComponent gi, CGrafPtr port, GDHandle gd);
OSErr GraphicsImportDraw(GraphicsImportComponent gi);
// A new container holding the format's 'desc' atom (its name) and 'mime' atom; the caller
// disposes of it.
OSErr GraphicsImportGetMIMETypeList(GraphicsImportComponent gi, QTAtomContainer* mimeInfo);
const char* GraphicsImportErrorText();

OSErr GraphicsExportGetMIMETypeList(GraphicsExportComponent ge, QTAtomContainer* mimeInfo);
OSErr GraphicsExportGetDefaultFileNameExtension(GraphicsExportComponent ge, OSType* extension);
// Kept, not used: each format has one way of writing.
OSErr GraphicsExportSetCompressionMethod(GraphicsExportComponent ge, SInt32 method);
OSErr GraphicsExportRequestSettings(GraphicsExportComponent ge, void* filterProc, void* refCon);
OSErr GraphicsExportSetInputGWorld(GraphicsExportComponent ge, GWorldPtr gworld);
OSErr GraphicsExportSetOutputFile(GraphicsExportComponent ge, const FSSpec* theFile);
OSErr GraphicsExportSetOutputFileTypeAndCreator(GraphicsExportComponent ge, OSType fileType,
                                                OSType fileCreator);
OSErr GraphicsExportDoExport(GraphicsExportComponent ge, UInt32* actualSizeWritten);
