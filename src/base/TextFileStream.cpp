#include "base/TextFileStream.h"

SInt32 TextFileStream::ReadLine(char* buffer, SInt32 size) {
  if (buffer == nullptr || size <= 0) return -1;
  SInt32 peeked = PeekData(buffer, size);
  if (peeked <= 0) return -1;
  for (SInt32 i = 0; i < peeked; ++i) {
    if (buffer[i] == 13 || buffer[i] == 10) {
      SetMarker(i + 1, StreamFrom::Marker);
      return i;
    }
  }
  SetMarker(peeked, StreamFrom::Marker);
  return peeked >= size ? -2 : peeked;
}
