// The search iterator: one matching entry per call, folder by folder, filtered
// by a name fragment, by age and by size.
#include <cstring>
#include <string>
#include <vector>

#include "files/name_patterns.h"
#include "platform/platform.h"
#include "zt_files.h"

namespace {

// The open listing of the current folder.
struct Listing {
    // Filled once by openNextFolder and not changed afterwards, so references into it hold until
    // closeListing.
    std::vector<zt::platform::FolderEntry> entries;
    // Index of the entry to examine next; the listing is used up when it reaches the number of
    // entries.
    size_t next = 0;
};

// A month is a twelfth of a 365-day year: 31536000 / 12 = 2628000. A unit not listed here counts
// as hours.
int64_t dateUnitSeconds(int32_t unit) {
    switch (unit) {
    case 2: return 86400;
    case 3: return 2628000;
    case 4: return 31536000;
    default: return 3600;
    }
}

int64_t sizeUnitBytes(int32_t unit) {
    switch (unit) {
    case 1: return 1;
    case 2: return 1024;
    case 4: return 1073741824;
    default: return 1048576;
    }
}

// Initialises the queue only while its head is null, so repeated calls keep the folders already
// waiting in it.
void ensureQueue(ZTSearchState *state) {
    if (!state->folderQueue.head) NewList(&state->folderQueue);
}

// The folder text with a final "/".
std::string folderText(const char *folder) {
    std::string text(folder);
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

// With no listing open this does nothing, since deleting null is allowed. The null left behind
// makes FindNextFileZT turn to the queue.
void closeListing(ZTSearchState *state) {
    delete static_cast<Listing *>(state->listing);
    state->listing = nullptr;
}

// Opens the listing of the next queued folder; false when the queue is empty.
bool openNextFolder(const ZTSearchCriteria &criteria, ZTSearchState *state) {
    Node *node = RemHead(&state->folderQueue);
    if (!node) return false;
    // The state owns this text, so the previous folder's text is released before the pointer is
    // replaced.
    FreeFileSpecZT(state->currentFolder);
    state->currentFolder = node->name;  // the node's name becomes the current folder
    FreeMemoryZT(node);
    // True without a listing means "skip this folder": the loop in FindNextFileZT then asks for
    // the next one.
    if (!state->currentFolder) return true;

    auto *listing = new (std::nothrow) Listing;
    if (!listing) return true;
    zt::platform::listFolder(state->currentFolder, true, &listing->entries);
    if (criteria.subfolders) {
        // Subfolders go to the front of the queue, so the walk goes deep first.
        // Links are entries, not folders to enter: a link cannot lead the search in circles.
        for (auto it = listing->entries.rbegin(); it != listing->entries.rend(); ++it) {
            if (!it->isFolder || it->name == "." || it->name == "..") continue;
            // The final "/" matters, because FindNextFileZT later joins folder and entry name
            // without adding one.
            std::string sub = std::string(state->currentFolder) + it->name + "/";
            // Queuing at the front while walking backwards keeps the listing's order: of a and b,
            // b is queued first and a then lands ahead of it.
            if (Node *queued = static_cast<Node *>(AllocMemoryZT(sizeof(Node), ZTMEM_Clear))) {
                if (AddName(queued, sub.c_str()))
                    AddHead(&state->folderQueue, queued);
                else
                    FreeMemoryZT(queued);
            }
        }
    }
    state->listing = listing;
    return true;
}

}  // namespace

// Queues the start folder and turns the criteria into a reference time, a size threshold and a
// pattern. FindNextFileZT reads those from the state, so this has to run first.
int InitFileFindZT(const ZTSearchCriteria &criteria, ZTSearchState *state) {
    if (!state) return 0;
    ensureQueue(state);
    // The field may fill its whole array without a final NUL; the extra byte supplies one.
    char folder[sizeof criteria.folder + 1];
    std::memcpy(folder, criteria.folder, sizeof criteria.folder);
    folder[sizeof criteria.folder] = 0;
    if (Node *node = static_cast<Node *>(AllocMemoryZT(sizeof(Node), ZTMEM_Clear))) {
        if (AddName(node, folderText(folder).c_str()))
            AddTail(&state->folderQueue, node);
        else
            FreeMemoryZT(node);
    }
    // Widened to 64 bits before multiplying. An amount of 2 with unit 2 puts the reference time
    // 172800 seconds before now.
    state->referenceTime = zt::platform::currentTime() - int64_t(criteria.dateAmount) * dateUnitSeconds(criteria.dateUnit);
    state->sizeThreshold = int64_t(criteria.sizeAmount) * sizeUnitBytes(criteria.sizeUnit);
    closeListing(state);

    char part[sizeof criteria.namePart + 1];
    std::memcpy(part, criteria.namePart, sizeof criteria.namePart);
    part[sizeof criteria.namePart] = 0;
    std::string pattern = "*";
    // An empty fragment leaves "*", which matches every name; "abc" becomes "*abc*", and a "*"
    // already at either end is not doubled.
    if (part[0]) {
        pattern = part;
        if (pattern.front() != '*') pattern.insert(pattern.begin(), '*');
        if (pattern.back() != '*') pattern += '*';
    }
    size_t length = std::min(pattern.size(), sizeof state->pattern - 1);
    std::memcpy(state->pattern, pattern.data(), length);
    state->pattern[length] = 0;
    return 1;
}

// Returns a newly allocated spec that the caller releases with FreeFileSpecZT, or null when the
// queue has run out or the spec could not be made. Both date and size may be null, and they are
// written only for a match.
char *FindNextFileZT(const ZTSearchCriteria &criteria, ZTSearchState *state, long *date, int64_t *size) {
    if (!state) return nullptr;
    ensureQueue(state);
    for (;;) {
        auto *listing = static_cast<Listing *>(state->listing);
        if (listing && listing->next >= listing->entries.size()) {
            closeListing(state);
            listing = nullptr;
        }
        if (!listing) {
            if (!openNextFolder(criteria, state)) return nullptr;
            // The folder just opened may be empty or have no listing, so the checks start over.
            continue;
        }
        // Advanced before the filters run, so that each "continue" below moves on to another
        // entry.
        const zt::platform::FolderEntry &entry = listing->entries[listing->next++];
        if (!zt::files::matchesPattern(entry.name, state->pattern)) continue;
        if (criteria.bySize) {
            // A size equal to the threshold is neither above nor below, so it passes in both
            // directions. With a threshold of 3072, an entry of 3073 bytes is dropped only under
            // atMost.
            bool above = entry.size > state->sizeThreshold, below = entry.size < state->sizeThreshold;
            if ((above && criteria.atMost) || (below && !criteria.atMost)) continue;
        }
        if (criteria.byDate) {
            // An entry modified exactly at the reference time is kept either way.
            bool keep = criteria.olderThan ? entry.modified <= state->referenceTime
                                           : entry.modified >= state->referenceTime;
            if (!keep) continue;
        }
        std::string path = std::string(state->currentFolder) + entry.name;
        char *spec = MakeFileSpecZT(path.c_str());
        if (!spec) return nullptr;
        if (date) *date = long(entry.modified);
        if (size) *size = entry.size;
        return spec;
    }
}

// Can be called in the middle of a search: it releases the open listing, the current folder's text
// and the folders still queued.
void EndFileFindZT(ZTSearchState *state) {
    if (!state) return;
    closeListing(state);
    FreeFileSpecZT(state->currentFolder);
    state->currentFolder = nullptr;
    if (state->folderQueue.head) {
        Free_List(&state->folderQueue);
    }
}
