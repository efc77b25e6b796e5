// String tables: loading string files into the environment's one table and
// looking texts up by id.
#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/string_file_parser.h"
#include "foundation/string_table_store.h"
#include "foundation/string_tables.h"
#include "zt_files.h"
#include "zt_gui.h"

namespace zt::strings {

namespace {

// Library messages of string file errors.
constexpr unsigned long FileNotFoundText = 503006;
constexpr unsigned long NoIncludeText = 503007;
constexpr unsigned long NoHeaderNameText = 503008;
constexpr unsigned long MissingFieldText = 503009;
constexpr unsigned long UndefinedNameText = 503010;
constexpr unsigned long MissingTextText = 503011;

// Larger files are refused rather than read into memory.
constexpr int64_t MaxFileBytes = int64_t(256) << 20;

// GetStringZT returns this one buffer for every miss, so its callers never get null.
char emptyText[1] = "";

void setError(uint32_t code) {
    if (ZTEnv) ZTEnv->errorCode = code;
}

// Reads the whole file; false (with the open's or read's error) when it cannot.
bool readWhole(const std::string &path, std::string *contents) {
    ZTFileInfo *file = OpenFileZT(path.c_str(), ZTFileRead);
    if (!file) return false;
    int64_t length = GetFileLengthZT(file);
    bool ok = length >= 0 && length <= MaxFileBytes;
    if (ok) {
        try {
            contents->resize(size_t(length));
            // An empty file counts as read without a call to ReadFileZT.
            ok = length == 0 || ReadFileZT(file, contents->data(), static_cast<unsigned long>(length));
        } catch (const std::bad_alloc &) {
            ok = false;  // the file is closed all the same
            setError(ZTERR_General);
        }
    } else {
        // A negative or too large length ends as the general error, which appendStringFile tells
        // apart from a file that could not be opened.
        setError(ZTERR_General);
    }
    CloseFileZT(file);
    return ok;
}

// Room for the text and its zero, rounded up to even: 3 bytes take 4, and 4 bytes take 6. Even
// sizes keep the offsets even, so none can equal FreeSlot.
uint32_t evenSize(uint32_t length) { return (length + 2) & ~1u; }

// A stored text of length 0 still counts as present, since findText returns its address and not
// null.
bool inTable(const Table *table, uint32_t id) { return table && findText(*table, id); }

// Places of the index for count ids: a power of two, at least twice the count.
uint64_t slotCount(uint64_t count) { return std::bit_ceil(std::max<uint64_t>(2, count * 2)); }

// Fills the index from the sorted ids; of equal ids the first is kept.
void buildIndex(const uint32_t *ids, const uint32_t *offsets, uint64_t count, Slot *slots, uint64_t places) {
    for (uint64_t i = 0; i < places; ++i) slots[i] = {0, FreeSlot};
    // For 8 places the mask is 7 and the shift 29. With at least 2 places the shift stays below
    // 32, as a 32-bit shift requires.
    auto mask = uint32_t(places - 1), shift = uint32_t(32 - std::countr_zero(places));
    for (uint64_t i = 0; i < count; ++i) {
        // Relies on the sort: equal ids are neighbours, the earliest loaded first.
        if (i && ids[i] == ids[i - 1]) continue;
        // Probing ends because at least half of the places stay free.
        uint32_t at = slotOf(ids[i], shift);
        while (slots[at].offset != FreeSlot) at = (at + 1) & mask;
        slots[at] = {ids[i], offsets[i]};
    }
}

// Asks for one byte when count is 0, so that a null result can only mean failure.
template <class T>
T *allocArray(uint64_t count) {
    return static_cast<T *>(AllocMemoryZT(static_cast<unsigned long>(count ? count * sizeof(T) : 1), 0));
}

}  // namespace

Table *currentTable() { return ZTEnv ? static_cast<Table *>(ZTEnv->stringTable) : nullptr; }

void freeTable() {
    Table *table = currentTable();
    if (!table) return;
    FreeMemoryZT(table->ids);
    FreeMemoryZT(table->offsets);
    FreeMemoryZT(table->text);
    FreeMemoryZT(table->slots);
    FreeMemoryZT(table);
    // Cleared so that a second call does nothing and the next load starts a new table.
    ZTEnv->stringTable = nullptr;
}

// Parses both texts, sizes the result, then builds complete new arrays and swaps them in at the
// end; a failure before the swap leaves the old table untouched. The parsed names and texts are
// views into file and header, which must outlive the call.
bool appendTexts(std::string_view file, std::string_view header, const char *fileName) {
    if (!ZTEnv) return false;
    // Set ahead so that the early returns of the parsing part leave the syntax error behind.
    setError(ZTERR_StringSyntax);
    std::vector<Definition> definitions;
    if (headerDefinitions(header, &definitions) != ParseError::None) {
        UserMessageZT(MissingFieldText, fileName);
        return false;
    }
    std::unordered_map<std::string_view, uint32_t> ids;
    ids.reserve(definitions.size());
    for (const Definition &d : definitions) ids.emplace(d.name, d.id);  // the first definition wins

    // Counting pass: which entries load and how many text bytes they need.
    std::vector<TextEntry> entries;
    if (textEntries(file, &entries) != ParseError::None) {
        UserMessageZT(MissingFieldText, fileName);
        return false;
    }
    struct Pending {
        const TextEntry *entry;
        uint32_t id;
    };
    std::vector<Pending> pending;
    pending.reserve(entries.size());
    uint64_t bytes = 0;
    for (const TextEntry &entry : entries) {
        auto found = ids.find(entry.name);
        std::string name(entry.name);
        if (found == ids.end()) {
            UserMessageZT(UndefinedNameText, name.c_str());
            // An undefined name only drops its own entry; the load goes on and can still succeed.
            // A defined name without text ends the whole load.
            continue;
        }
        if (!entry.hasText) {
            UserMessageZT(MissingTextText, name.c_str());
            return false;
        }
        // The pointer stays valid because entries no longer changes after parsing.
        pending.push_back({&entry, found->second});
        bytes += evenSize(entry.length);
    }

    // New arrays for the old entries and the new ones; the old table stays
    // until all of them exist.
    setError(ZTERR_General);
    Table *table = currentTable();
    uint64_t oldCount = table ? table->count : 0, oldBytes = table ? table->textSize : 0;
    uint64_t count = oldCount + pending.size(), textSize = oldBytes + bytes;
    // Offsets are 32 bits wide, and this count limit keeps the index at 2^31 places or fewer, so
    // its mask and shift fit as well.
    if (count > (UINT32_MAX >> 2) || textSize > UINT32_MAX) return false;
    uint64_t places = slotCount(count);
    bool created = false;
    if (!table) {
        // Cleared memory gives the new table null arrays, which the swap below passes to
        // FreeMemoryZT like old ones.
        table = static_cast<Table *>(AllocMemoryZT(sizeof(Table), ZTMEM_Clear));
        if (!table) return false;
        created = true;
    }
    // The new arrays go again unless they become the table: also when memory
    // runs out further on and the exception leaves through here.
    struct NewArrays {
        uint32_t *ids = nullptr, *offsets = nullptr;
        char *text = nullptr;
        Slot *slots = nullptr;
        Table *createdTable = nullptr;
        bool kept = false;
        ~NewArrays() {
            if (kept) return;
            FreeMemoryZT(ids);
            FreeMemoryZT(offsets);
            FreeMemoryZT(text);
            FreeMemoryZT(slots);
            FreeMemoryZT(createdTable);
        }
    } made;
    // Only a table made here is handed to the guard; an existing one belongs to the environment
    // and must survive a failure.
    if (created) made.createdTable = table;
    auto *newIds = made.ids = allocArray<uint32_t>(count);
    auto *newOffsets = made.offsets = allocArray<uint32_t>(count);
    auto *newText = made.text = allocArray<char>(textSize);
    auto *newSlots = made.slots = allocArray<Slot>(places);
    if (!newIds || !newOffsets || !newText || !newSlots) return false;
    if (oldCount) {
        std::memcpy(newIds, table->ids, oldCount * sizeof(uint32_t));
        std::memcpy(newOffsets, table->offsets, oldCount * sizeof(uint32_t));
    }
    // The old texts go to the front of the new block, so their offsets stay right; new texts
    // follow from oldBytes on.
    if (oldBytes) std::memcpy(newText, table->text, oldBytes);

    // Filling pass. Ids already in use are reported and stored all the same.
    std::unordered_set<uint32_t> added;
    added.reserve(pending.size());
    uint32_t position = uint32_t(oldBytes);
    uint32_t index = uint32_t(oldCount);
    for (const Pending &p : pending) {
        // A table just created has no index to search yet. The set catches ids repeated within
        // this file; look-ups keep finding the earlier text of a repeated id.
        if (inTable(created ? nullptr : table, p.id) || !added.insert(p.id).second) {
            std::string name(p.entry->name);
            // The signed cast shows an id written as -1, stored as 4294967295, as -1 again.
            AskUser2ZT("OK", "Cancel", "The ID '%d', defined by '%s', is already in use!", int(int32_t(p.id)),
                       name.c_str());
        }
        uint32_t length = storeText(p.entry->quoted, newText + position);
        newText[position + length] = 0;
        // An even length leaves one padding byte after the zero: "ab" takes 4 bytes with two
        // zeros, "abc" takes 4 with one.
        if (!(length & 1)) newText[position + length + 1] = 0;
        newIds[index] = p.id;
        newOffsets[index] = position;
        position += evenSize(length);
        ++index;
    }

    // One sort of the whole table, offsets moving with their ids.
    std::vector<uint64_t> order(count);
    // The id fills the high half and the offset the low half, so equal ids sort by offset, which
    // is load order: id 5 at offset 0 comes before id 5 at 12.
    for (uint64_t i = 0; i < count; ++i) order[i] = (uint64_t(newIds[i]) << 32) | newOffsets[i];
    std::sort(order.begin(), order.end());
    for (uint64_t i = 0; i < count; ++i) {
        newIds[i] = uint32_t(order[i] >> 32);
        newOffsets[i] = uint32_t(order[i]);
    }
    buildIndex(newIds, newOffsets, count, newSlots, places);

    // The last allocation is behind, so the old arrays can go.
    FreeMemoryZT(table->ids);
    FreeMemoryZT(table->offsets);
    FreeMemoryZT(table->text);
    FreeMemoryZT(table->slots);
    table->ids = newIds;
    table->offsets = newOffsets;
    table->text = newText;
    table->slots = newSlots;
    // Must match the mask and shift buildIndex used, or look-ups would start at other places than
    // the ones filled.
    table->slotMask = uint32_t(places - 1);
    table->slotShift = uint32_t(32 - std::countr_zero(places));
    table->count = uint32_t(count);
    table->textSize = uint32_t(textSize);
    ZTEnv->stringTable = table;
    // From here the table owns the arrays; without this the guard would free them on return.
    made.kept = true;
    setError(ZTERR_None);
    return true;
}

// The folder is joined to the names as it stands, so it must end in its separator. The header is
// sought in that same folder, even when the string file's name has a subfolder in it.
bool appendStringFile(const std::string &folder, const char *name) {
    if (!ZTEnv) return false;
    try {
        setError(ZTERR_General);
        std::string file;
        if (!readWhole(folder + name, &file)) {
            // The general error means that memory ran out or the length was refused, so no message
            // claims a missing file.
            if (GetErrorZT() != ZTERR_General) UserMessageZT(FileNotFoundText, name);
            return false;
        }
        setError(ZTERR_StringSyntax);
        std::string headerName;
        switch (includeName(file, &headerName)) {
        case ParseError::NoInclude: UserMessageZT(NoIncludeText, name); return false;
        case ParseError::None: break;
        default: UserMessageZT(NoHeaderNameText, name); return false;
        }
        std::string header;
        if (!readWhole(folder + headerName, &header)) {
            if (GetErrorZT() == ZTERR_General) return false;  // out of memory, not a missing file
            UserMessageZT("Can't find include file '%s'!", headerName.c_str());
            // Replaces the error left by the failed open: a missing header counts as a fault of
            // the string file.
            setError(ZTERR_StringSyntax);
            return false;
        }
        return appendTexts(file, header, name);
    } catch (const std::bad_alloc &) {
        setError(ZTERR_General);
        return false;
    }
}

}  // namespace zt::strings

// The result points into the table's text block, so it is valid only until the next successful
// load or freeTable.
char *GetStringZT(unsigned long id) {
    const zt::strings::Table *table = zt::strings::currentTable();
    // Where unsigned long has 64 bits, narrowing alone would turn 4294967301 into id 5.
    if (!table || id > UINT32_MAX) return zt::strings::emptyText;
    const char *text = zt::strings::findText(*table, uint32_t(id));
    return text ? const_cast<char *>(text) : zt::strings::emptyText;
}

int AppendStringFileZT(const char *name) {
    // No name means nothing to load, which counts as success even without an environment.
    if (!name) return 1;
    if (!ZTEnv) return 0;
    return zt::strings::appendStringFile(ZTEnv->homeFolder ? ZTEnv->homeFolder : "", name) ? 1 : 0;
}
