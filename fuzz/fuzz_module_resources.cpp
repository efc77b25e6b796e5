// Module files over hostile input: the ELF identification and section table,
// the resource section inside it, and the property lists among its resources.
// Input that is not ELF is taken as a resource section by itself.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "files/elf_file.h"
#include "files/module_resource_format.h"
#include "files/module_resources.h"
#include "media/formats/external/property_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    auto read = [&](uint64_t offset, void *to, size_t bytes) {
        if (offset > size || bytes > size - offset) return false;
        std::memcpy(to, data + offset, bytes);
        return true;
    };
    std::vector<uint8_t> section;
    zt::files::ElfHeader header;
    if (zt::files::readElfHeader(read, &header)) {
        (void)zt::files::isLoadableHere(header);
        if (zt::files::readElfSection(read, size, zt::files::resources::SectionName, size, &section) !=
            zt::files::SectionResult::Found)
            return 0;
    } else {
        section.assign(data, data + size);
    }
    zt::files::ModuleResources resources;
    if (!zt::files::parseResourceSection(std::move(section), &resources)) return 0;
    for (const auto &entry : resources.entries) {
        if (entry.offset > resources.section.size() || entry.size > resources.section.size() - entry.offset)
            __builtin_trap();
        zt::media::external::PluginDescription description;
        zt::media::external::parsePropertyList(resources.section.data() + entry.offset, entry.size, &description);
        zt::media::external::parseOlderRecord(resources.section.data() + entry.offset, entry.size, &description);
    }
    return 0;
}
