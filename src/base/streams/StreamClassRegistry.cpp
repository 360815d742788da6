#include "base/streams/StreamClassRegistry.h"

#include <map>

namespace {

std::map<OSType, StreamCreator>& Registry() {
  static std::map<OSType, StreamCreator> registry;
  return registry;
}

}  // namespace

void RegisterStreamClass(OSType tag, StreamCreator creator) { Registry()[tag] = creator; }

StreamCreator FindStreamCreator(OSType tag) {
  auto it = Registry().find(tag);
  return it == Registry().end() ? nullptr : it->second;
}

size_t CountStreamClasses() { return Registry().size(); }

void ClearStreamClassRegistry() { Registry().clear(); }
