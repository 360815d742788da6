// Records that the preferences carry for subsystems that keep no record class of their own yet:
// a file-type row ('ioty') and QuickTime compression settings ('qtsc'); the default composition
// settings are a CompSettings ('cmps', comp/CompSettings.h). Each has its full stream form, so that
// a preferences file written now still reads once the owners bring their classes.
#pragma once

#include <string>

#include "anim/Range.h"
#include "anim/Time.h"
#include "base/streams/StreamableObject.h"
#include "clip/QTSettings.h"
#include "comp/CompSettings.h"
#include "platform/toolbox/MacTypes.h"

// A file-type row as the preferences store it: type and creator codes and the extension, the short
// form ('ioty', 1) that clip streams also hold; the media table has the full row.
class PrefsIOType : public StreamableObject {
 public:
  static constexpr OSType kStreamTag = 'ioty';
  PrefsIOType() : PrefsIOType('xxxx', 'xxxx', ".xxx") {}
  PrefsIOType(OSType type, OSType creator, const char* extension);

  bool operator==(const PrefsIOType& o) const;
  bool operator!=(const PrefsIOType& o) const { return !(*this == o); }

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  OSType mType;
  OSType mCreator;
  std::string mExtension;
};

// The file-type table's default row: QuickTime movies, the type new clips start with.
const PrefsIOType& DefaultIOType();
// The default row, or the media table's row equal to `type` in its short form; null for a row
// the table does not hold.
const PrefsIOType* FindIOType(const PrefsIOType& type);
