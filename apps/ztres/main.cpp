// ztres: turns resource files into a source file whose data lands in a code
// module's resource section, so the module carries its resources.
//
//   ztres OUTPUT.cpp TYPE ID FILE [TYPE ID FILE]...
//
// TYPE is a named resource type (at most 16 characters; one beginning with a
// digit is stored with "_" in front), ID a number, FILE the resource's bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/module_resource_format.h"

namespace {

namespace fmt = zt::files::resources;

struct Entry {
    std::string type;
    uint32_t id = 0;
    std::vector<uint8_t> bytes;
};

void put32(std::vector<uint8_t> &out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(value >> (8 * i));
}

int fail(const std::string &text) {
    std::fprintf(stderr, "ztres: %s\n", text.c_str());
    return 1;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2 || (argc - 2) % 3 != 0) return fail("usage: ztres OUTPUT.cpp TYPE ID FILE [TYPE ID FILE]...");
    std::vector<Entry> entries;
    for (int i = 2; i < argc; i += 3) {
        Entry e;
        e.type = argv[i];
        if (fmt::needsTypePrefix(argv[i])) e.type.insert(e.type.begin(), '_');
        if (e.type.empty() || e.type.size() > fmt::TypeBytes) return fail("bad type " + e.type);
        char *end = nullptr;
        unsigned long id = std::strtoul(argv[i + 1], &end, 0);
        if (!*argv[i + 1] || *end || id > UINT32_MAX) return fail(std::string("bad id ") + argv[i + 1]);
        e.id = uint32_t(id);
        std::ifstream in(argv[i + 2], std::ios::binary);
        if (!in) return fail(std::string("cannot read ") + argv[i + 2]);
        e.bytes.assign(std::istreambuf_iterator<char>(in), {});
        entries.push_back(std::move(e));
    }

    size_t dataAt = fmt::HeaderSize + entries.size() * fmt::EntrySize;
    std::vector<uint8_t> section(dataAt, 0);
    std::memcpy(section.data(), fmt::Magic, sizeof fmt::Magic);
    put32(section, fmt::CountOffset, uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        size_t entry = fmt::HeaderSize + i * fmt::EntrySize;
        std::memcpy(section.data() + entry, entries[i].type.data(), entries[i].type.size());
        section.resize((section.size() + 3) & ~size_t(3), 0);  // data on four-byte boundaries
        put32(section, entry + fmt::EntryIdOffset, entries[i].id);
        put32(section, entry + fmt::EntryDataOffset, uint32_t(section.size()));
        put32(section, entry + fmt::EntrySizeOffset, uint32_t(entries[i].bytes.size()));
        section.insert(section.end(), entries[i].bytes.begin(), entries[i].bytes.end());
    }

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    if (!out) return fail(std::string("cannot write ") + argv[1]);
    out << "// Made by ztres: the module's resource section.\n"
        << "extern const unsigned char zt_module_resources[" << section.size() << "];\n"
        << "__attribute__((used, section(\"" << fmt::SectionName << "\"), aligned(8)))\n"
        << "const unsigned char zt_module_resources[" << section.size() << "] = {";
    for (size_t i = 0; i < section.size(); ++i) out << (i % 16 ? " " : "\n    ") << unsigned(section[i]) << ",";
    out << "\n};\n";
    return out ? 0 : fail("write failed");
}
