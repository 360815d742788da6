// Reading FFmpeg's enum fields of a decoded frame. A decoder copies a stream's colour fields as
// they stand, values the enum names nothing for among them; in C++ such a value read as the enum
// is undefined, so it is read as the int it is stored in.
#pragma once

#include <cstring>

template <typename Enum>
int StoredValue(const Enum& field) {
  static_assert(sizeof(Enum) == sizeof(int), "FFmpeg's enums are stored as int");
  int value;
  std::memcpy(&value, &field, sizeof value);
  return value;
}
