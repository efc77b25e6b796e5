// The window preferences text: a header, the screen size, one block per window
// with its palettes, and the application window's placement. Lines end as
// FPutStringZT ends them; the reader skips empty lines and compares keywords
// without regard to case.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "gui/preferences/window_prefs.h"

namespace zt::prefs {

namespace {

constexpr unsigned long LineRoom = 255;  // longer lines come in pieces

bool blank(char c) { return c == ' ' || c == '\t'; }

const char *skipBlanks(const char *at) {
    while (blank(*at)) ++at;
    return at;
}

// A signed 32-bit number after blanks (and an optional comma); 0 when none.
// Out-of-range values are clamped so that no later arithmetic overflows.
int32_t number(const char **at) {
    const char *p = skipBlanks(*at);
    if (*p == ',') p = skipBlanks(p + 1);
    char *end = nullptr;
    errno = 0;
    long long v = std::strtoll(p, &end, 10);
    // Without digits the position stays at the offending text, so later calls stop there as well:
    // "Screen abc" reads as 0 and 0.
    if (end == p) {
        *at = p;
        return 0;
    }
    *at = end;
    // Half the 32-bit range is the limit, so the sum of two such values still fits: 3000000000
    // becomes 1073741823, and twice that is 2147483646.
    if (v > INT32_MAX / 2) v = INT32_MAX / 2;
    if (v < INT32_MIN / 2) v = INT32_MIN / 2;
    return int32_t(v);
}

// The line's keyword (its first word) and where the values start.
const char *keyword(const char *line, char *word, size_t room) {
    const char *p = skipBlanks(line);
    size_t n = 0;
    while (*p && !blank(*p)) {
        // A word longer than the buffer is cut but still passed over whole, so the values start
        // after it. The room must be at least 1 for the closing zero.
        if (n + 1 < room) word[n++] = *p;
        ++p;
    }
    word[n] = 0;
    return p;
}

// A plain substring search, so the flags on a palette line may stand in any order after the sizes.
bool containsWord(const char *text, const char *word) {
    size_t n = std::strlen(word);
    for (const char *p = text; *p; ++p)
        if (strncasecmp(p, word, n) == 0) return true;
    return false;
}

WindowEntry *newWindow(List *windows, uint32_t id, int32_t x, int32_t y) {
    auto *w = static_cast<WindowEntry *>(AllocMemoryZT(sizeof(WindowEntry), ZTMEM_Clear));
    // The caller's current window becomes null then, so the palette lines that follow are skipped
    // and not added to the window before.
    if (!w) return nullptr;  // dropped; the reading goes on
    // Cleared memory is not yet an empty list; this must run before a palette is added.
    NewList(&w->palettes);
    w->node.id = id;
    w->x = x;
    w->y = y;
    AddTail(windows, &w->node);
    return w;
}

void readPalette(const char *values, WindowEntry *window) {
    const char *p = skipBlanks(values);
    // As large as the reader's line buffer, which the values point into, so copying a name cannot
    // overrun it.
    char name[LineRoom + 1];
    size_t n = 0;
    // Quotes let a name contain blanks. If the closing quote is missing, the name runs to the end
    // of the line.
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') name[n++] = *p++;
        if (*p == '"') ++p;
    } else {
        while (*p && !blank(*p)) name[n++] = *p++;
    }
    name[n] = 0;
    auto *e = static_cast<PaletteEntry *>(AllocMemoryZT(sizeof(PaletteEntry), ZTMEM_Clear));
    if (!e) return;
    if (!AddName(&e->node, name)) {
        // The entry is in no list yet, so nobody else would free it.
        FreeMemoryZT(e);
        return;
    }
    // The sizes are read by position, the flags from what is left: "Tools" in quotes followed by
    // 200 150 Hidden gives width 200, height 150, active 0 and hidden 1.
    e->width = number(&p);
    e->height = number(&p);
    e->active = containsWord(p, "Active") ? 1 : 0;
    e->hidden = containsWord(p, "Hidden") ? 1 : 0;
    AddTail(&window->palettes, &e->node);
}

bool putLine(ZTFileInfo *file, const char *text) { return FPutStringZT(file, text) != 0; }

}  // namespace

bool readPreferences(ZTFileInfo *file, Preferences *into, const char **reason) {
    char line[LineRoom + 1];
    bool header = false, screen = false;
    WindowEntry *current = nullptr;
    while (FGetStringZT(file, line, LineRoom)) {
        // Until the header is found, other lines are dropped, so text before it does no harm.
        // Blanks around the header are ignored; 18 is the length of its text.
        if (!header) {
            const char *p = skipBlanks(line);
            size_t n = std::strlen(p);
            while (n && blank(p[n - 1])) --n;
            header = n == 18 && strncasecmp(p, "Window Preferences", 18) == 0;
            continue;
        }
        char word[32];
        const char *values = keyword(line, word, sizeof word);
        if (strcasecmp(word, "Screen") == 0) {
            into->screenWidth = number(&values);
            into->screenHeight = number(&values);
            screen = true;
        } else if (strcasecmp(word, "AppWindow") == 0) {
            AppPlacement &a = *into->app;
            a.maximised = number(&values) ? 1 : 0;
            a.x = number(&values);
            a.y = number(&values);
            a.width = number(&values);
            a.height = number(&values);
            a.known = true;
        } else if (strcasecmp(word, "Window") == 0) {
            int32_t x = number(&values);
            int32_t y = number(&values);
            // Id 0 marks a real window. It stays current, and takes the palette lines, until the
            // next window line.
            current = newWindow(into->windows, 0, x, y);
        } else if (strcasecmp(word, "PseudoWindow") == 0) {
            int32_t id = number(&values);
            int32_t x = number(&values);
            int32_t y = number(&values);
            // Cut to 16 bits, the width of the ids that the pseudo window functions take, so 65537
            // would become 1.
            current = newWindow(into->windows, uint32_t(uint16_t(id)), x, y);
        } else if (strncasecmp(word, "Palett", 6) == 0) {
            // Six letters are enough to match, so "Palette" and "Palettes" both come here. A
            // palette line before the first window line has no owner and is dropped; unknown
            // keywords are passed over.
            if (current) readPalette(values, current);
        }
    }
    if (!header) {
        *reason = "the header line is missing";
        return false;
    }
    if (!screen) {
        *reason = "the screen line is missing";
        return false;
    }
    return true;
}

bool writePreferences(ZTFileInfo *file, const Preferences &from) {
    char line[LineRoom * 2 + 64];
    // Has to be the first line, as the reader ignores what stands before it. From here on the
    // first failed write turns ok false and stops the rest.
    bool ok = putLine(file, "Window Preferences");
    std::snprintf(line, sizeof line, "Screen %ld %ld", from.screenWidth, from.screenHeight);
    ok = ok && putLine(file, line) && putLine(file, "");
    // A node without a successor is the list's end mark and not an entry, so an empty list writes
    // no block.
    for (Node *n = from.windows->head; ok && n->succ; n = n->succ) {
        // The cast relies on node being the first member of WindowEntry; the same goes for
        // PaletteEntry below.
        auto *w = reinterpret_cast<WindowEntry *>(n);
        if (w->node.id)
            std::snprintf(line, sizeof line, "PseudoWindow %ld %ld %ld", long(w->node.id), long(w->x), long(w->y));
        else
            std::snprintf(line, sizeof line, "Window %ld %ld", long(w->x), long(w->y));
        ok = putLine(file, line);
        for (Node *m = w->palettes.head; ok && m->succ; m = m->succ) {
            auto *e = reinterpret_cast<PaletteEntry *>(m);
            // Names are cut to what one line of the reader holds.
            std::snprintf(line, sizeof line, "\tPalette \"%.200s\" %d %d%s%s", e->node.name ? e->node.name : "",
                          int(e->width), int(e->height), e->active ? " Active" : "", e->hidden ? " Hidden" : "");
            ok = putLine(file, line);
        }
        ok = ok && putLine(file, "");
    }
    // With no placement known the line is left out, and reading such a file leaves known as it
    // was.
    if (ok && from.app->known) {
        std::snprintf(line, sizeof line, "AppWindow %d %d %d %d %d", int(from.app->maximised), int(from.app->x),
                      int(from.app->y), int(from.app->width), int(from.app->height));
        ok = putLine(file, line) && putLine(file, "");
    }
    return ok;
}

void freeWindowEntries(List *windows) {
    if (!windows->head) return;  // start-up failed before the list was made
    // Entries are taken off the head until none is left, so the list ends up empty and can be
    // filled again.
    while (Node *n = RemHead(windows)) {
        auto *w = reinterpret_cast<WindowEntry *>(n);
        while (Node *m = RemHead(&w->palettes)) {
            // Freed before the entry, which holds the only pointer to it here.
            FreeMemoryZT(m->name);
            FreeMemoryZT(m);
        }
        FreeMemoryZT(w);
    }
}

}  // namespace zt::prefs
