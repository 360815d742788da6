/*
 * Gives a file-type row its short stream form, two codes and a Pascal-string extension, and maps a
 * row to a shared instance with a lasting address. WriteData and ReadData must keep the same field
 * order, since nothing in the data marks the fields.
 */
#include "app/shell/PrefsRecords.h"

#include <deque>

#include "base/PStrings.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "media/FileTypes.h"
#include "platform/classlib/LStream.h"

PrefsIOType::PrefsIOType(OSType type, OSType creator, const char* extension)
    : mType(type), mCreator(creator), mExtension(extension) {}

bool PrefsIOType::operator==(const PrefsIOType& o) const {
  return mType == o.mType && mCreator == o.mCreator && mExtension == o.mExtension;
}

void PrefsIOType::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(1);
  WriteData(stream, writer);
}

void PrefsIOType::WriteData(LStream& stream, StreamWriter&) const {
  stream.WriteOSType(mType);
  stream.WriteOSType(mCreator);
  Str255 extension;
  StdStringToPStr(mExtension, extension);
  stream.WritePString(extension);
}

void PrefsIOType::ReadData(LStream& stream, UInt32, StreamReader&) {
  mType = stream.ReadOSType();
  mCreator = stream.ReadOSType();
  Str255 extension;
  stream.ReadPString(extension);
  mExtension = PStrToStdString(extension);
}

const PrefsIOType& DefaultIOType() {
  static const PrefsIOType movie('MooV', 'TVOD', ".mov");
  return movie;
}

const PrefsIOType* FindIOType(const PrefsIOType& type) {
  // Tested before the media table, so this row is found whatever the table holds.
  if (type == DefaultIOType()) return &DefaultIOType();
  // Rows of the media table in their short form; a deque keeps the ones handed out in place.
  static std::deque<PrefsIOType> known;
  for (const IOType& row : GetIOTypeList().Rows()) {
    if (row.type != type.mType || row.creator != type.mCreator || row.extension != type.mExtension)
      continue;
    // A row handed out earlier is given again, so equal types share one address and the list grows
    // once at most for each distinct row.
    for (const PrefsIOType& k : known)
      if (k == type) return &k;
    known.push_back(type);
    return &known.back();
  }
  return nullptr;
}
