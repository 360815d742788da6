#include "media/MediaImport.h"

#include <string>

#include "base/PStrings.h"
#include "media/AviFile.h"
#include "media/ElectricImage.h"
#include "media/FileTypes.h"
#include "media/FormatPlugIns.h"
#include "media/InputCineon.h"
#include "media/InputOMF.h"
#include "media/MovieImporter.h"
#include "media/StillSequenceImporter.h"
#include "platform/classlib/LException.h"

namespace {

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

void RegisterMediaImporters() {
  RegisterImporter('MooV', MakeMovieImporter);
  RegisterImporter(kElectricImageType, MakeElectricImageImporter);
  RegisterImporter(kAviFileType, MakeAviImporter);
  RegisterImporter(kCineonFileType, MakeCineonImporter);
  RegisterImporter('OMFI', MakeOMFImporter);
  for (const IOType& row : GetIOTypeList().Rows()) {
    if (row.kind == kIOKindQuickTime && row.readable && row.type != 'MooV')
      RegisterImporter(row.type, MakeStillSequenceImporter);
    if ((row.kind == kIOKindPhotoshop || row.kind == kIOKindAfterEffects) && row.readable)
      RegisterImporter(row.type, MakePlugInImporter);
  }
}

Clip* NewClipFromMediaFile(const FSSpec& fileSpec, const IOType* asRow,
                           const NewClipCompression* compression) {
  const IOType* row = asRow != nullptr ? asRow : GetIOTypeList().FindTypeForFile(fileSpec);
  if (row == nullptr) ThrowLException(kNoImporterError, "no importer reads files of this kind");
  if (row->type == 'cpr ') ThrowLException(paramErr, "a project file is not footage");
  try {
    return new Clip(fileSpec, row->type, compression);
  } catch (SInt32 code) {
    if (code == kNoImporterError)
      ThrowLException(kNoImporterError, "{} footage has no importer yet",
                      Trimmed(row->description));
    ThrowLException(code);
  }
}

std::string ImportFailureSentence(const FSSpec& fileSpec, const IOType* asRow, SInt32 code) {
  const IOType* row = asRow != nullptr ? asRow : GetIOTypeList().FindTypeForFile(fileSpec);
  if (row == nullptr || code == kNoImporterError) return "Vistrel cannot read files of this kind.";
  if (row->type == 'cpr ') return "This file is a project: open it with File > Open.";
  if (row->type == 'MooV' || row->type == kAviFileType || row->type == kElectricImageType)
    return "This file is not a movie Vistrel can read.";
  if (row->type == 'OMFI') return "This file is not an OMF file Vistrel can read.";
  if (row->kind == kIOKindPhotoshop || row->kind == kIOKindAfterEffects)
    return "The format plug-in for this kind of file could not read it.";
  return "This file is not a picture Vistrel can read.";
}
