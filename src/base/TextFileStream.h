// A file stream that also reads line by line, for small text tables (the Cineon options).
#pragma once

#include "platform/classlib/LFileStream.h"

class TextFileStream : public LFileStream {
 public:
  using LFileStream::LFileStream;

  // The next line into buffer (not terminated): its length, -1 at the end of the file, -2 when no
  // line end came within `size` bytes (the position then has moved past them). CR and LF each end
  // a line, so CR LF gives a line and then an empty one.
  SInt32 ReadLine(char* buffer, SInt32 size);
};
