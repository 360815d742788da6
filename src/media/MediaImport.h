// Opening media: the importers of the file-type table's rows, and a new clip on a media file.
#pragma once

#include <string>

#include "clip/Clip.h"

// Registers with the clip the importers of the table's rows that have one: movies, and every
// readable graphics-importer row as still footage, and the rows of the format plug-ins. Once, at
// start-up, after the plug-in scan.
void RegisterMediaImporters();

// A new clip on the file, which the caller owns; an LException whose words say why when no row
// of the table or no importer takes the file, or the importer cannot read it. Nothing of the file
// is run: it is only read as footage. A row given opens the file as that row's format, whatever
// its name and type say. The clip starts on the source's compression where its footage has none.
class IOType;
class NewClipCompression;
Clip* NewClipFromMediaFile(const FSSpec& fileSpec, const IOType* asRow = nullptr,
                           const NewClipCompression* compression = nullptr);

// The plain sentence a failed import's message begins with, by the kind of file it was read as
// (the row given, else the one the file's name and type find), before the technical words.
std::string ImportFailureSentence(const FSSpec& fileSpec, const IOType* asRow, SInt32 code);
