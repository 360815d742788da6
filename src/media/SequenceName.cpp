#include "media/SequenceName.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/PStrings.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/ErrorText.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Moves the extension (from a dot that comes after the last separator) out of text.
void SplitExtension(std::string& text, std::string& extension) {
  extension.clear();
  for (size_t i = text.size(); i-- > 0;) {
    if (IsSeparator(text[i])) return;
    if (text[i] == '.') {
      extension = text.substr(i);
      text.resize(i);
      return;
    }
  }
}

void ReadBoundedString(LStream& stream, std::string& text, const char* field) {
  const UInt32 count = stream.ReadUInt32();
  if (count > 255)
    ThrowLException(kGenericError, "name breakdown: {} of {} bytes, at most 255 allowed", field,
                    count);
  if (count > UInt32(stream.GetBytesRemaining()))
    ThrowLException(kGenericError, "name breakdown: {} of {} bytes, {} left", field, count,
                    stream.GetBytesRemaining());
  text.assign(count, '\0');
  if (count != 0) stream.ReadBlock(&text[0], SInt32(count));
}

}  // namespace

bool NameBreakdownRecord::Parse(ConstStr255Param name, NameBreakdownRecord& record, UInt8 flags) {
  const std::string path(reinterpret_cast<const char*>(name + 1), name[0]);
  // Reading (no flags), the whole path is searched, so a numbered folder is the sequence. Naming
  // files to write, only the file's own name is: a folder's digits would send the frames to other
  // folders than the one chosen.
  size_t leaf = 0;
  if ((flags & (kDefaultWidth | kAppendNumber)) != 0) {
    leaf = path.size();
    while (leaf > 0 && !IsSeparator(path[leaf - 1])) --leaf;
  }
  // end: one past the last digit searched; begin: the first digit of its run.
  size_t end = path.size();
  while (end > leaf && !IsDigit(path[end - 1])) --end;
  const bool found = end > leaf;
  size_t begin = end;
  while (begin > leaf && IsDigit(path[begin - 1]) && end - begin < kMaxNumberDigits) --begin;

  const SInt32 defaultWidth = (flags & kDefaultWidth) ? 4 : 0;
  record.middle.clear();
  record.extension.clear();
  if (flags & kAppendNumber) {
    record.number = 0;
    record.width = defaultWidth;
    if (found) {
      record.prefix = path.substr(0, end);
      record.middle = path.substr(end);
      SplitExtension(record.middle, record.extension);
    } else {
      record.prefix = path;
      SplitExtension(record.prefix, record.extension);
    }
    return false;
  }
  if (!found) {
    record.number = 1;
    record.width = defaultWidth;
    record.prefix = path;
    SplitExtension(record.prefix, record.extension);
    return false;
  }
  record.width = SInt32(end - begin);
  record.number = 0;
  for (size_t i = begin; i < end; ++i) record.number = record.number * 10 + (path[i] - '0');
  record.prefix = path.substr(0, begin);
  record.middle = path.substr(end);
  SplitExtension(record.middle, record.extension);
  return true;
}

void NameBreakdownRecord::MakeFrameSpec(Str255 out, const NameBreakdownRecord& record,
                                        SInt32 frame) {
  std::string name = record.prefix;
  if (frame != -1 && record.width != 0) {
    char digits[300];
    std::snprintf(digits, sizeof digits, "%0*ld", int(record.width > 255 ? 255 : record.width),
                  long(frame));
    name += digits;
  }
  name += record.middle;
  name += record.extension;
  if (name.size() > 255) name.resize(255);
  out[0] = UInt8(name.size());
  std::memcpy(out + 1, name.data(), name.size());
}

void NameBreakdownRecord::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(1);
  WriteData(stream, writer);
}

void NameBreakdownRecord::WriteData(LStream& stream, StreamWriter&) const {
  stream.WriteInt32(width);
  stream.WriteInt32(number);
  WriteStdString(stream, prefix);
  WriteStdString(stream, middle);
  WriteStdString(stream, extension);
}

void NameBreakdownRecord::ReadData(LStream& stream, UInt32, StreamReader&) {
  NameBreakdownRecord read;
  read.width = stream.ReadInt32();
  if (read.width < 0 || read.width > 255)
    ThrowLException(kGenericError, "name breakdown: width {}, 0 to 255 allowed", read.width);
  read.number = stream.ReadInt32();
  ReadBoundedString(stream, read.prefix, "prefix");
  ReadBoundedString(stream, read.middle, "middle");
  ReadBoundedString(stream, read.extension, "extension");
  *this = read;
}
