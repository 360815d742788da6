// Reads arbitrary bytes as a view hierarchy and, when they parse, builds the tree over the headless
// backend, so every count, depth and class-specific value of the pane records meets hostile input.

#include <cstddef>
#include <cstdint>

#include "platform/classlib/LException.h"
#include "platform/classlib/LPane.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    URegistrar::RegisterStandardClasses();
    return true;
  }();
  (void)registered;
  try {
    const auto records = UReanimator::ParseViewRecords(data, size);
    delete UReanimator::CreateFromRecords(records, nullptr, nullptr);
  } catch (const LException&) {
  }
  return 0;
}
