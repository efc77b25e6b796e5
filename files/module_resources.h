// The resources of a code module file, parsed from its resource section.
#ifndef ZT_FILES_MODULE_RESOURCES_H
#define ZT_FILES_MODULE_RESOURCES_H

#include <cstdint>
#include <string>
#include <vector>

namespace zt::files {

struct ModuleResource {
    std::string type;  // as stored (with the "_" of digit-led types)
    uint32_t id = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
};

struct ModuleResources {
    std::vector<uint8_t> section;
    std::vector<ModuleResource> entries;
};

// Parses a resource section; false when it is damaged (anything pointing
// outside the section, a bad magic).
bool parseResourceSection(std::vector<uint8_t> section, ModuleResources *resources);

}  // namespace zt::files

#endif
