// ztinfo: starts the library and prints what it found.
#include <ztlib.h>

#include <cstdio>
#include <cstring>

namespace {

// Goes to standard output when asked for, and to standard error after an unknown option.
const char *Usage =
    "usage: ztinfo [-h | --help] [--version]\n"
    "Starts the library and prints what it found: version, home folder, processors,\n"
    "monitors, colour scheme, memory, where the library's texts were loaded from,\n"
    "and the memory pools after a little work.\n";

}  // namespace

int main(int argc, char **argv) {
    // Every pass returns, so only the first argument counts; the library is started only when
    // there is none.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--version")) {
            std::printf("ztinfo (ZTLib) %s\n", GetVersionZT());
            return 0;
        }
        std::fprintf(stderr, "ztinfo: unknown option %s\n%s", argv[i], Usage);
        return 2;
    }
    ZTEnvironment *env = InitZT(nullptr, nullptr, nullptr, nullptr, TagDone);
    if (!env) {
        std::fprintf(stderr, "ztinfo: the library did not start (error %lu)\n", GetErrorZT());
        return 1;
    }
    std::printf("ZTLib %s\n", GetVersionZT());
    std::printf("home folder:     %s\n", env->homeFolder);
    std::printf("processors:      %d\n", env->processorCount);
    std::printf("monitors:        %d\n", env->monitorCount);
    // mainMonitor counts from 0 like the array, while the printed numbers start at 1.
    for (int i = 0; i < env->monitorCount; ++i) {
        const ZTRectT<long> &r = env->monitors[i];
        std::printf("  monitor %d:     %ld x %ld at (%ld, %ld)%s\n", i + 1, r.width, r.height, r.x,
                    r.y, i == env->mainMonitor ? "  (main)" : "");
    }
    // The scheme is told from the first pen alone: exactly this colour prints "dark", any other
    // value "light".
    std::printf("colour scheme:   %s\n", env->style->pens[0] == 0x383838 ? "dark" : "light");
    // A shift by 20 divides by 1048576, so 8589934592 is printed as 8192.
    std::printf("physical memory: %lu MiB total, %lu MiB available\n",
                AvailableMemoryZT(0x90) >> 20, AvailableMemoryZT(0x10) >> 20);

    // Texts of the library's string file, as messages and dialogs show them.
    const unsigned long texts[] = {500000, 500001, 504000, 504001, 505000, 505009, 507008};
    unsigned known = 0;
    // Counts the ids whose text is not empty. One of the seven is enough for "loaded" below; "none
    // usable" means that a string file was named but all seven came back empty.
    for (unsigned long id : texts) known += *GetStringZT(id) != 0;
    const char *from = LibraryStringFileZT();
    if (*from) std::printf("library texts:   %s from %s\n", known ? "loaded" : "none usable", from);
    else std::printf("library texts:   no string file found\n");
    for (unsigned long id : texts)
        if (*GetStringZT(id)) std::printf("  %lu:        %s\n", id, GetStringZT(id));

    // A little work so the memory statistics show the pools in use.
    List names;
    NewList(&names);
    for (int i = 0; i < 1000; ++i) {
        char text[32];
        // Names run from "node 999" down to "node 0", so the list is not built in ascending order
        // before it is sorted.
        std::snprintf(text, sizeof text, "node %d", 999 - i);
        Add_Node(&names, text);
    }
    Sort_List(&names);
    // The same three counters are printed again after Free_List, so the two lines can be compared
    // to see what freeing the list changed.
    std::printf("memory:          %u allocations, %u frees, %llu bytes in pools\n", env->allocCount,
                env->freeCount, static_cast<unsigned long long>(env->poolBytes));
    // Must come before Free_List, as it reads names out of the first and last nodes.
    std::printf("sorted list:     %ld nodes, first \"%s\", last \"%s\"\n", List_Entries(&names),
                names.head->name, names.tailPred->name);
    Free_List(&names);
    std::printf("after freeing:   %u allocations, %u frees, %llu bytes in pools\n", env->allocCount,
                env->freeCount, static_cast<unsigned long long>(env->poolBytes));
    // Comes last because env is read up to the line before.
    CleanUpZT();
    return 0;
}
