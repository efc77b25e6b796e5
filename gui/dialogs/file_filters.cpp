// Type filters of the file dialogs.
#include "gui/dialogs/file_filters.h"

#include <fnmatch.h>

#include "Locale/ZTLibStr.h"
#include "zt_foundation.h"

namespace zt::dialogs {

namespace {

std::string joined(const std::vector<std::string> &patterns) {
    std::string text;
    for (const std::string &p : patterns) text += (text.empty() ? "" : ";") + p;
    return text;
}

// An extension word whose first byte is zero yields no text and is skipped, so a "*." pattern
// never comes from a module. A module with a null extension table gives an empty list, which
// buildFilters takes as a reason to leave it out.
std::vector<std::string> modulePatterns(ZTFormatDesc *module) {
    std::vector<std::string> patterns;
    for (int32_t i = 0; module->extensions && i < module->extCount; ++i) {
        std::string ext = extensionOfWord(module->extensions[i]);
        if (!ext.empty()) patterns.push_back("*." + ext);
    }
    return patterns;
}

// Adds a filter when it fits what the dialog holds.
void add(std::vector<Filter> &filters, size_t &textUsed, Filter f) {
    // Both texts count with one character more each: "TGA (*.tga)" with the pattern "*.tga" takes
    // 11 + 1 + 5 + 1 = 18.
    size_t size = f.description.size() + 1 + joined(f.patterns).size() + 1;
    // One place and 32 characters stay free because buildFilters appends the all-files filter
    // without this check. With MaxFilters at 500, at most 499 filters get in here. A filter that
    // is too long is dropped alone; a shorter one after it can still fit.
    if (filters.size() + 1 >= MaxFilters || textUsed + size + 32 > MaxFilterText) return;
    textUsed += size;
    filters.push_back(std::move(f));
}

Filter allFiles() {
    Filter f;
    f.description = std::string(GetStringZT(ZTS_AllFiles)) + " (*.*)";
    f.patterns = {"*.*"};
    f.kind = FilterKind::AllFiles;
    return f;
}

}  // namespace

std::string extensionOfWord(uint32_t word) {
    std::string ext;
    // The shift runs 24, 16, 8, so the lowest byte is never read and the text has at most three
    // characters. A zero byte ends it early: 0x70730000 gives "ps".
    for (int shift = 24; shift >= 8 && ext.size() < 3; shift -= 8) {
        char c = char((word >> shift) & 0xFF);
        if (!c) break;
        ext += c;
    }
    return ext;
}

bool suitableModule(ZTFormatDesc *module, bool save) {
    if (!module || !module->importProperties) return false;
    unsigned long bits = module->importProperties(module);
    // A memory module is refused before its read and write bits are looked at, whichever way the
    // dialog goes.
    if (bits & ZTFP_InMemory) return false;
    return bits & (save ? ZTFP_Write : ZTFP_Read);
}

// Each row and module filter keeps a pointer to its source, and firstFilter finds the caller's
// choice by comparing those addresses. The rows must therefore outlive the returned filters. The
// row table ends at the first null description.
std::vector<Filter> buildFilters(const ZTFileTypeDescriptor *rows, bool withModules, bool save) {
    std::vector<Filter> filters;
    size_t textUsed = 0;
    std::vector<ZTFormatDesc *> modules;
    if (withModules && ZTEnv)
        for (Node *n = ZTEnv->formatModuleList.head; n && n->succ; n = n->succ) {
            auto *m = reinterpret_cast<ZTFormatDesc *>(n);
            // A module without extensions would give an empty pattern, which matches nothing: left out.
            if (suitableModule(m, save) && !modulePatterns(m).empty()) modules.push_back(m);
        }
    size_t rowCount = 0;
    while (rows && rows[rowCount].description) ++rowCount;

    // A single row without modules gets no combined filter, since it would only repeat that row's
    // own.
    if (rowCount > 1 || withModules) {
        Filter combined;
        combined.kind = FilterKind::Combined;
        for (size_t i = 0; i < rowCount; ++i)
            combined.patterns.push_back("*." + std::string(rows[i].extension ? rows[i].extension : ""));
        for (ZTFormatDesc *m : modules)
            for (std::string &p : modulePatterns(m)) combined.patterns.push_back(p);
        combined.description =
            std::string(GetStringZT(ZTS_AllSupportedFiles)) + " (" + joined(combined.patterns) + ")";
        add(filters, textUsed, std::move(combined));
    }
    for (size_t i = 0; i < rowCount; ++i) {
        std::string ext = rows[i].extension ? rows[i].extension : "";
        Filter f;
        f.description = std::string(rows[i].description) + " (*." + ext + ")";
        f.patterns = {"*." + ext};
        f.kind = FilterKind::FileType;
        f.source = &rows[i];
        add(filters, textUsed, std::move(f));
    }
    for (ZTFormatDesc *m : modules) {
        Filter f;
        f.patterns = modulePatterns(m);
        f.description = (m->node.name && *m->node.name ? std::string(m->node.name) + " " : std::string()) + "(" +
                        joined(f.patterns) + ")";
        f.kind = FilterKind::Module;
        f.source = m;
        add(filters, textUsed, std::move(f));
    }
    // Appended directly, so the list is never empty, even with no rows and no modules or when the
    // limits turned filters away. DialogRequest needs at least one filter.
    filters.push_back(allFiles());
    return filters;
}

std::vector<Filter> allFilesOnly() { return {allFiles()}; }

bool matchesFilter(const Filter &filter, const char *name) {
    for (const std::string &p : filter.patterns) {
        // "*.*" has to be caught before fnmatch, which would insist on a dot and so hide a name
        // such as "README".
        if (p == "*.*" || p == "*") return true;
        if (fnmatch(p.c_str(), name, FNM_CASEFOLD) == 0) return true;
    }
    return false;
}

// Only the first pattern counts, so a combined filter gives the extension of its first row, or of
// its first module when there are no rows. The text starts at the first dot of the pattern:
// "*.tar.gz" gives ".tar.gz".
std::string defaultExtension(const Filter &filter) {
    if (filter.patterns.empty()) return {};
    const std::string &p = filter.patterns.front();
    size_t dot = p.find('.');
    if (dot == std::string::npos) return {};
    std::string ext = p.substr(dot);
    return ext == ".*" ? std::string() : ext;
}

}  // namespace zt::dialogs
