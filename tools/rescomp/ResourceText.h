// The text form of resources (resources/FORMAT.md): parsing it into resources and printing
// resources back into it, so that printing and parsing again gives the same bytes.
#pragma once

#include "tools/rescomp/Resource.h"
#include "tools/rescomp/TypeSchemas.h"

#include <string>
#include <string_view>
#include <vector>

namespace rescomp {

// Throws Error "file:line: message" at the first fault; a type and id defined twice is one.
std::vector<Resource> ParseResourceText(std::string_view text, const std::string& fileName,
                                        const SchemaTable& schemas = StandardSchemas());

// A type with a schema is printed by it when its bytes fit; anything else as hex lines.
std::string PrintResourceText(const std::vector<Resource>& resources,
                              const SchemaTable& schemas = StandardSchemas());

}  // namespace rescomp
