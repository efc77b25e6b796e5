// Key file text of any bytes read into a chain of three sections, then looked up.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "foundation/key_file_parser.h"
#include "foundation/key_sections.h"
#include "zt_foundation.h"

namespace {

// Parses the input as key file text into three linked sections, then looks up a fixed set of keys
// and modifiers from the head of the chain. Two sections share a table of action names, while the
// third finds its name and actions through string ids that text resolves. An action that is found
// is traced back to its key and made into a menu label.
const ZTKeyActionName Actions[] = {{"Save", 1}, {"Undo", 2}, {"Open", 3}, {"Close", 0xFFFF}, {nullptr, 0}};
const ZTKeyActionId ActionIds[] = {{700, 4}, {701, 5}, {0, 0}};

// Unknown ids give an empty string, never null.
const char *text(unsigned long id) {
    switch (id) {
    case 600: return "Tools";
    case 700: return "Zoom";
    case 701: return "Stop";
    default: return "";
    }
}

void ignore(unsigned long, const char *) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static ZTEnvironment *env = [] {
        // Created once and kept for all inputs; cleaned up at process exit.
        ZTEnvironment *e = InitZT(nullptr, nullptr, nullptr, nullptr, static_cast<TagItem *>(nullptr));
        std::atexit(CleanUpZT);
        return e;
    }();
    if (!env) return 0;

    ZTKeySection tools{}, viewer{}, main{};
    main.name = "Main";
    main.actionNames = Actions;
    main.next = &viewer;
    viewer.name = "Viewer";
    viewer.actionNames = Actions;
    viewer.next = &tools;
    tools.nameId = 600;
    tools.actionIds = ActionIds;

    zt::keys::parseKeyText(reinterpret_cast<const char *>(data), size, &main, {text, ignore});
    for (long key : {long('s'), long(ZTKEY_F1), long(ZTKEY_Space), long(ZTKEY_CapsLock)})
        for (unsigned long modifiers : {0ul, 0x200ul, 0x600ul, 0x1E00ul}) {
            unsigned long action = GetKeyActionZT(&main, key, modifiers);
            if (action) {
                char label[128];
                zt::keys::menuLabel("Item", true, zt::keys::keyForAction(&main, action), label, sizeof label);
            }
        }
    // The sections are locals, so they are cleaned up before they go out of scope.
    CleanupKeySectionZT(&main);
    return 0;
}
