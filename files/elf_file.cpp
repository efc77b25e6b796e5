// ELF identification and section look-up by parsing the file.
#include "files/elf_file.h"

#include <bit>
#include <cstring>

#include "platform/file_system.h"

namespace zt::files {

namespace {

// Parses ELF headers and section tables through a caller-supplied read function, so the same code
// serves a disk file or any other source of bytes. The class and byte order found in the
// identification choose a Layout and set up a Decoder, which turn raw header bytes into numbers.
// Section look-up then goes from the file header to the section table, to the table of names, and
// to the first section whose name matches. The functions taking a path wrap an opened file in such
// a reader, and the loadability test compares a header with that of the running program.
constexpr uint16_t SectionIndexExtended = 0xFFFF;  // SHN_XINDEX
constexpr uint32_t NoBits = 8;                     // SHT_NOBITS: the section has no file bytes

struct Decoder {
    const uint8_t *bytes;
    bool little;
    // Gathers the bytes from most to least significant. Little-endian bytes 34 12 with width 2 are
    // taken at index 1, then 0, giving 0x1234. Nothing is bounds-checked here: the caller must
    // have filled the bytes it asks for, and width may be at most 8.
    uint64_t get(size_t at, size_t width) const {
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i) {
            size_t index = little ? width - 1 - i : i;
            value = (value << 8) | bytes[at + index];
        }
        return value;
    }
};

struct Layout {
    size_t headerSize, sectionHeaderSize;
    // Offsets inside the file header.
    size_t shoff, shentsize, shnum, shstrndx;
    // Offsets inside one section header and the width of its address-sized fields.
    size_t name, type, offset, size, link, wordSize;
};

constexpr Layout Layout32{52, 40, 32, 46, 48, 50, 0, 4, 16, 20, 24, 4};
constexpr Layout Layout64{64, 64, 40, 58, 60, 62, 0, 4, 24, 32, 40, 8};

struct Section {
    uint32_t name = 0, type = 0, link = 0;
    uint64_t offset = 0, size = 0;
};

// Checks only that the header itself can be read; the offset and size it yields are still raw file
// values, to be tested with inside() before use. On failure *section keeps its old contents.
bool readSection(const ElfReader &read, const Layout &layout, bool little, uint64_t at, Section *section) {
    // 64 bytes hold the larger of the two section headers (40 or 64).
    uint8_t raw[64];
    if (!read(at, raw, layout.sectionHeaderSize)) return false;
    Decoder d{raw, little};
    section->name = uint32_t(d.get(layout.name, 4));
    section->type = uint32_t(d.get(layout.type, 4));
    section->offset = d.get(layout.offset, layout.wordSize);
    section->size = d.get(layout.size, layout.wordSize);
    section->link = uint32_t(d.get(layout.link, 4));
    return true;
}

bool inside(uint64_t offset, uint64_t size, uint64_t fileSize) {
    // Subtracting instead of adding avoids wrap-around: with offset 100 in a file of 120, a huge
    // size is compared with 20, where offset + size could overflow to a small number.
    return offset <= fileSize && size <= fileSize - offset;
}

}  // namespace

bool readElfHeader(const ElfReader &read, ElfHeader *header) {
    // 16 identification bytes plus type and machine, which sit at offsets 16 and 18 in both
    // classes and so can be decoded before a layout is chosen.
    uint8_t ident[20];
    if (!read(0, ident, sizeof ident)) return false;
    if (std::memcmp(ident, "\x7F" "ELF", 4) != 0) return false;
    if ((ident[4] != 1 && ident[4] != 2) || (ident[5] != 1 && ident[5] != 2)) return false;
    header->is64 = ident[4] == 2;
    header->littleEndian = ident[5] == 1;
    Decoder d{ident, header->littleEndian};
    header->type = uint16_t(d.get(16, 2));
    header->machine = uint16_t(d.get(18, 2));
    // A cut-off file still has its identification; its tables tell.
    const Layout &layout = header->is64 ? Layout64 : Layout32;
    uint8_t raw[64];
    header->complete = false;
    // Too short for the full file header: still reported as ELF, but with complete left false,
    // which isLoadableHere refuses.
    if (!read(0, raw, layout.headerSize)) return true;
    Decoder full{raw, header->littleEndian};
    const size_t phoffAt = header->is64 ? 32 : 28;
    const uint64_t phoff = full.get(phoffAt, layout.wordSize);
    const uint64_t phentsize = full.get(header->is64 ? 54 : 42, 2), phnum = full.get(header->is64 ? 56 : 44, 2);
    const uint64_t shoff = full.get(layout.shoff, layout.wordSize);
    const uint64_t shentsize = full.get(layout.shentsize, 2), shnum = full.get(layout.shnum, 2);
    uint8_t last;
    // Probes only the last byte of a table. One of 13 entries of 56 bytes at offset 64 ends with
    // byte 791, and reading that byte shows the file is long enough. An empty table passes without
    // a read, and the first test keeps the sum from wrapping.
    auto reaches = [&](uint64_t offset, uint64_t size) {
        return size == 0 || (offset <= UINT64_MAX - size && read(offset + size - 1, &last, 1));
    };
    header->complete = reaches(phoff, phentsize * phnum) && reaches(shoff, shentsize * shnum);
    return true;
}

SectionResult readElfSection(const ElfReader &read, uint64_t fileSize, const char *name, size_t sizeLimit,
                             std::vector<uint8_t> *contents) {
    ElfHeader header;
    if (!readElfHeader(read, &header)) return SectionResult::Damaged;
    const Layout &layout = header.is64 ? Layout64 : Layout32;
    uint8_t raw[64];
    if (!read(0, raw, layout.headerSize)) return SectionResult::Damaged;
    Decoder d{raw, header.littleEndian};
    uint64_t shoff = d.get(layout.shoff, layout.wordSize);
    uint64_t entrySize = d.get(layout.shentsize, 2);
    uint64_t count = d.get(layout.shnum, 2);
    uint64_t namesIndex = d.get(layout.shstrndx, 2);
    if (shoff == 0) return SectionResult::Missing;
    // Larger entries are accepted: the table is stepped through by entrySize, while only the known
    // part of each entry is read.
    if (entrySize < layout.sectionHeaderSize) return SectionResult::Damaged;

    Section first;
    if (!inside(shoff, entrySize, fileSize) || !readSection(read, layout, header.littleEndian, shoff, &first))
        return SectionResult::Damaged;
    // Large tables keep their real count and name index in the first entry.
    if (count == 0) count = first.size;
    if (namesIndex == SectionIndexExtended) namesIndex = first.link;
    if (count == 0 || namesIndex >= count) return SectionResult::Damaged;
    // The division comes first so that count * entrySize cannot overflow. With 64-byte entries in
    // a file of 6400 bytes, a count above 100 is refused before the multiplication.
    if (count > fileSize / entrySize || !inside(shoff, count * entrySize, fileSize)) return SectionResult::Damaged;

    Section names;
    if (!readSection(read, layout, header.littleEndian, shoff + namesIndex * entrySize, &names))
        return SectionResult::Damaged;
    if (names.type == NoBits || !inside(names.offset, names.size, fileSize)) return SectionResult::Damaged;

    // The terminating zero is compared too, so a name that merely begins with the wanted one does
    // not match.
    const size_t wanted = std::strlen(name) + 1;
    std::vector<char> candidate(wanted);
    // Entry 0 is the reserved null section, so the search begins at 1.
    for (uint64_t i = 1; i < count; ++i) {
        Section section;
        if (!readSection(read, layout, header.littleEndian, shoff + i * entrySize, &section))
            return SectionResult::Damaged;
        // A name that cannot fit is skipped, not treated as damage. In a name table of 10 bytes, a
        // name at 8 leaves 2 bytes, too few for a wanted length of 5.
        if (section.name >= names.size || names.size - section.name < wanted) continue;
        if (!read(names.offset + section.name, candidate.data(), wanted)) return SectionResult::Damaged;
        if (std::memcmp(candidate.data(), name, wanted) != 0) continue;
        // The first section with the right name decides the result; a later one of the same name
        // is not tried. The size limit is tested before the allocation below.
        if (section.type == NoBits || !inside(section.offset, section.size, fileSize) || section.size > sizeLimit)
            return SectionResult::Damaged;
        contents->resize(size_t(section.size));
        if (section.size && !read(section.offset, contents->data(), size_t(section.size)))
            return SectionResult::Damaged;
        return SectionResult::Found;
    }
    return SectionResult::Missing;
}

namespace {

struct OpenedFile {
    int descriptor = -1;
    int64_t length = 0;
    // Also covers an open() that got a descriptor but failed to obtain the length.
    ~OpenedFile() {
        if (descriptor >= 0) platform::closeFile(descriptor);
    }
    bool open(const char *path) {
        platform::PathInfo info;
        if (!path || platform::pathInfo(path, true, &info) != 0 || info.isFolder) return false;
        return platform::openFile(path, platform::FileAccess::Read, false, &descriptor) == 0 &&
               platform::fileLength(descriptor, &length) == 0;
    }
    ElfReader reader() {
        // The lambda keeps a pointer to this object, so the reader must not outlive it. A short
        // read counts as failure.
        return [this](uint64_t offset, void *to, size_t bytes) {
            if (!inside(offset, bytes, uint64_t(length))) return false;
            size_t delivered = 0;
            return platform::seekFile(descriptor, int64_t(offset)) == 0 &&
                   platform::readFile(descriptor, to, bytes, &delivered) == 0 && delivered == bytes;
        };
    }
};

}  // namespace

SectionResult readElfSectionOfFile(const char *path, const char *name, size_t sizeLimit,
                                   std::vector<uint8_t> *contents) {
    OpenedFile file;
    if (!file.open(path)) return SectionResult::Damaged;
    return readElfSection(file.reader(), uint64_t(file.length), name, sizeLimit, contents);
}

bool readElfHeaderOfFile(const char *path, ElfHeader *header) {
    OpenedFile file;
    return file.open(path) && readElfHeader(file.reader(), header);
}

const ElfHeader &hostElfHeader() {
    static const ElfHeader host = [] {
        ElfHeader own;
        // A failed read leaves machine at 0, and isLoadableHere takes that as "unknown" and skips
        // the machine comparison.
        if (!readElfHeaderOfFile("/proc/self/exe", &own)) {
            own.is64 = sizeof(void *) == 8;
            own.littleEndian = std::endian::native == std::endian::little;
        }
        return own;
    }();
    return host;
}

bool isLoadableHere(const ElfHeader &header) {
    const ElfHeader &host = hostElfHeader();
    constexpr uint16_t SharedObject = 3;
    return header.complete && header.type == SharedObject && header.is64 == host.is64 && header.littleEndian == host.littleEndian &&
           (host.machine == 0 || header.machine == host.machine);
}

}  // namespace zt::files
