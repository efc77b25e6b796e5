// Resources of code modules: the resource section of an ELF file, read by
// parsing the file (the module is never loaded for this), then enumerated by
// type with the header convention of plug-in resources.
#include "files/module_resources.h"

#include <cstring>
#include <new>

#include "files/elf_file.h"
#include "files/module_resource_format.h"
#include "foundation/tag_args.h"
#include "zt_files.h"

namespace zt::files {

namespace {

// Put together byte by byte, so neither the alignment of the pointer nor the byte order of the
// machine matters.
uint32_t little32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Marks handles of this reader, so that a stray pointer is not taken for one.
constexpr uint32_t HandleMark = 0x5A545253;

// What BeginResourceAccessZT hands out as an untyped pointer. It owns the section's bytes, into
// which the enumerated resources point.
struct ResourceHandle {
    uint32_t mark = HandleMark;
    ModuleResources resources;
};

// Null for a null pointer or a wrong mark; the public functions then do nothing and return their
// neutral result.
ResourceHandle *handleOf(void *module) {
    auto *handle = static_cast<ResourceHandle *>(module);
    return handle && handle->mark == HandleMark ? handle : nullptr;
}

// Gives a requested type the form it has in the section, so "3D" is looked up as "_3D". A null
// type becomes the empty text and matches only entries stored with an empty type.
std::string storedType(const char *type) {
    std::string text = type ? type : "";
    if (resources::needsTypePrefix(type)) text.insert(text.begin(), '_');
    return text;
}

}  // namespace

// Checks every entry before moving anything to "out", so a damaged section leaves "out" as it was.
// Later code relies on these checks and uses offsets and sizes without testing them again.
bool parseResourceSection(std::vector<uint8_t> section, ModuleResources *out) {
    using namespace resources;
    if (section.size() < HeaderSize || std::memcmp(section.data(), Magic, sizeof Magic) != 0) return false;
    const uint64_t count = little32(section.data() + CountOffset);
    // Dividing the space avoids a product that could overflow, and it bounds the reserve below. A
    // section of 100 bytes has room for (100 - 16) / 32 = 2 entries.
    if (count > (section.size() - HeaderSize) / EntrySize) return false;
    std::vector<ModuleResource> entries;
    entries.reserve(size_t(count));
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t *entry = section.data() + HeaderSize + i * EntrySize;
        ModuleResource resource;
        // A type that uses all 16 bytes has no NUL, hence the bounded length.
        resource.type.assign(reinterpret_cast<const char *>(entry), strnlen(reinterpret_cast<const char *>(entry), TypeBytes));
        resource.id = little32(entry + EntryIdOffset);
        resource.offset = little32(entry + EntryDataOffset);
        resource.size = little32(entry + EntrySizeOffset);
        // The offset is tested first so that the subtraction cannot wrap. In a section of 100
        // bytes, offset 90 with size 20 is refused, as only 10 bytes follow.
        if (resource.offset > section.size() || resource.size > section.size() - resource.offset) return false;
        entries.push_back(std::move(resource));
    }
    out->section = std::move(section);
    out->entries = std::move(entries);
    return true;
}

}  // namespace zt::files

using zt::files::ResourceHandle;

// Null means that the ELF header could not be read, the section is damaged or memory ran out. A
// module without the section still gets a handle, one with no entries. The handle is released with
// EndResourceAccessZT.
void *BeginResourceAccessZT(const char *file) {
    zt::files::ElfHeader header;
    if (!zt::files::readElfHeaderOfFile(file, &header)) return nullptr;
    std::vector<uint8_t> section;
    auto result = zt::files::readElfSectionOfFile(file, zt::files::resources::SectionName,
                                                  zt::files::resources::SectionLimit, &section);
    if (result == zt::files::SectionResult::Damaged) return nullptr;
    auto *handle = new (std::nothrow) ResourceHandle;
    if (!handle) return nullptr;
    if (result == zt::files::SectionResult::Found &&
        !zt::files::parseResourceSection(std::move(section), &handle->resources)) {
        delete handle;
        return nullptr;
    }
    return handle;
}

void EndResourceAccessZT(void *module) {
    ResourceHandle *handle = zt::files::handleOf(module);
    if (!handle) return;
    handle->mark = 0;
    delete handle;
}

// Calls back for each entry of the type, in the order of the section, and ignores what the
// callback returns. The ZTResource exists only during the call, while its data points into the
// handle and lasts until EndResourceAccessZT.
int EnumResourceIDZT(void *module, const char *type, int (*callback)(ZTResource *, long), long userData,
                     TagItem *tags) {
    ResourceHandle *handle = zt::files::handleOf(module);
    if (!handle || !callback) return 1;
    bool strip = false, ranged = false;
    // One tag alone is enough: with only ZTRES_MinID set to 100, the range is 100 up to the
    // largest id. Both ends are included.
    uint32_t lowest = 0, highest = UINT32_MAX;
    TagItem *state = tags;
    while (TagItem *tag = NextTagItem(&state)) {
        if (tag->tag == ZTRES_StripHeader) strip = true;
        else if (tag->tag == ZTRES_MinID) lowest = uint32_t(tag->data), ranged = true;
        else if (tag->tag == ZTRES_MaxID) highest = uint32_t(tag->data), ranged = true;
    }
    const std::string wanted = zt::files::storedType(type);
    auto &section = handle->resources.section;
    for (const auto &entry : handle->resources.entries) {
        if (entry.type != wanted) continue;
        if (ranged && (entry.id < lowest || entry.id > highest)) continue;
        ZTResource resource{};
        resource.data = section.data() + entry.offset;
        resource.id = entry.id;
        resource.size = entry.size;
        if (strip && entry.size >= 2) {
            uint16_t kind;
            // Copied out because a resource may start at an odd offset, where reading a 16-bit
            // value directly could be misaligned.
            std::memcpy(&kind, resource.data, 2);
            auto *bytes = static_cast<char *>(resource.data);
            // Kind 1 is a bare two-byte header, kind 3 is followed by a NUL-terminated name; any
            // other value is taken as data and passed on unchanged.
            if (kind == 1) {
                resource.data = bytes + 2;
            } else if (kind == 3) {
                // The name must end inside the resource; one that does not is not a header.
                const char *end = static_cast<const char *>(std::memchr(bytes + 2, 0, entry.size - 2));
                // For a name "ab" after the kind, the NUL is at byte 4 and the data starts at byte
                // 5.
                if (end) {
                    resource.name = bytes + 2;
                    resource.data = const_cast<char *>(end) + 1;
                }
            }
        }
        callback(&resource, userData);
    }
    return 1;
}

int EnumResourceIDZT(void *module, const char *type, int (*callback)(ZTResource *, long), long userData,
                     ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, EnumResourceIDZT(module, type, callback, userData, zt_tags));
}

// Uses the same type test as EnumResourceIDZT without tags, so the count equals the number of
// callbacks made there.
long NumResourceIDZT(void *module, const char *type) {
    ResourceHandle *handle = zt::files::handleOf(module);
    if (!handle) return 0;
    const std::string wanted = zt::files::storedType(type);
    long count = 0;
    for (const auto &entry : handle->resources.entries) count += entry.type == wanted;
    return count;
}
