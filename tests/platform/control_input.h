// Key names for control tests: "Left", "S-Left" (Shift), "C-a" (Ctrl),
// "CS-Left", "A-Down" (Alt), "^Space" (the release of a key).
#ifndef ZT_TESTS_PLATFORM_CONTROL_INPUT_H
#define ZT_TESTS_PLATFORM_CONTROL_INPUT_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/controls.h"

namespace zt::test {

// Turns short key names into the code and qualifiers that tests feed to a control host. parseKey()
// strips the release mark first, then the qualifier letters before a dash, and looks up what is
// left; mouseAt() fills the pointer counterpart. Neither keeps state between calls, so tests can
// use them in any order.
struct KeyPress {
    uint32_t code = 0;
    uint32_t qualifiers = 0;
};

inline KeyPress parseKey(std::string name) {
    namespace key = controls::key;
    namespace qual = controls::qual;
    KeyPress k;
    if (!name.empty() && name[0] == '^') {
        k.qualifiers |= qual::Released;
        name.erase(0, 1);
    }
    // The dash must have something on both sides, so "-" alone remains a character. "CS-Left"
    // gives Control and Shift and leaves "Left".
    if (size_t dash = name.find('-'); dash != std::string::npos && dash > 0 && dash + 1 < name.size()) {
        for (char c : name.substr(0, dash)) {
            if (c == 'C') k.qualifiers |= qual::Control;
            else if (c == 'S') k.qualifiers |= qual::Shift;
            else if (c == 'A') k.qualifiers |= qual::Alt;
        }
        name.erase(0, dash + 1);
    }
    static const struct {
        const char *name;
        uint32_t code;
    } names[] = {{"Left", key::Left},         {"Right", key::Right},       {"Up", key::Up},
                 {"Down", key::Down},         {"Home", key::Home},         {"End", key::End},
                 {"Backspace", key::Backspace}, {"Delete", key::Delete},   {"Return", key::Return},
                 {"Enter", key::KeypadEnter}, {"Tab", key::Tab},           {"Escape", key::Escape},
                 {"PageUp", key::PageUp},     {"PageDown", key::PageDown}, {"Space", key::Space},
                 {"F4", key::F4},             {"F5", ZTKEY_F1 + 4}};
    for (const auto &n : names)
        if (name == n.name) {
            k.code = n.code;
            return k;
        }
    if (name.size() == 1) {
        // The step through uint8_t keeps a byte above 127 from being sign-extended where char is
        // signed.
        k.code = uint32_t(uint8_t(name[0]));
        return k;
    }
    // The test fails but runs on with code 0; "^" alone and an empty name end here too.
    ADD_FAILURE() << "unknown key name " << name;
    return k;
}

inline controls::MouseInput mouseAt(long x, long y, int clicks = 1, uint32_t time = 0, uint32_t qualifiers = 0) {
    controls::MouseInput in;
    in.x = x;
    in.y = y;
    in.clicks = clicks;
    in.time = time;
    in.qualifiers = qualifiers;
    return in;
}

}  // namespace zt::test

#endif
