// Reading what the library needs from an ELF file without loading it: whether
// it is a shared library for this machine, and the bytes of a named section.
// Every offset and size comes from the file and is checked against it.
#ifndef ZT_FILES_ELF_FILE_H
#define ZT_FILES_ELF_FILE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zt::files {

// Reads `bytes` at `offset` into `to`; false when the file does not hold them.
using ElfReader = std::function<bool(uint64_t offset, void *to, size_t bytes)>;

struct ElfHeader {
    bool is64 = false;
    bool littleEndian = false;
    uint16_t type = 0;     // 2 executable, 3 shared object
    uint16_t machine = 0;  // e_machine
    bool complete = false; // its program and section tables lie inside the file
};

// The identification of an ELF file; false when it is not one (or truncated).
bool readElfHeader(const ElfReader &read, ElfHeader *header);

enum class SectionResult { Found, Missing, Damaged };

// The contents of the section called `name`, at most `sizeLimit` bytes. A
// section table that points outside the file is Damaged; no such section is Missing.
SectionResult readElfSection(const ElfReader &read, uint64_t fileSize, const char *name, size_t sizeLimit,
                             std::vector<uint8_t> *contents);

// The same over a file on disk; a file that cannot be opened is Damaged.
SectionResult readElfSectionOfFile(const char *path, const char *name, size_t sizeLimit,
                                   std::vector<uint8_t> *contents);

// The header of the file at `path`; false when missing or not ELF.
bool readElfHeaderOfFile(const char *path, ElfHeader *header);

// The header this process's own code was built for.
const ElfHeader &hostElfHeader();

// 1 when the header describes a shared object this process can load.
bool isLoadableHere(const ElfHeader &header);

}  // namespace zt::files

#endif
