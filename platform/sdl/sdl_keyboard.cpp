// Keyboard translation: SDL key symbols to the library's key codes, SDL
// modifier state to qualifier bits.
#include "platform/sdl/sdl_state.h"
#include "zt_keys.h"

namespace zt::platform {

uint32_t modifiersFor(uint16_t mod) {
    uint32_t bits = 0;
    if (mod & KMOD_CAPS) bits |= ZTQ_CapsLock;
    if (mod & KMOD_CTRL) bits |= ZTQ_Control;
    if (mod & KMOD_SHIFT) bits |= ZTQ_Shift;
    if (mod & KMOD_ALT) bits |= ZTQ_Alt;
    return bits;
}

bool isModifierKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL:
    case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI: case SDLK_MODE:
        return true;
    default:
        return false;
    }
}

uint32_t keyCodeFor(SDL_Keycode key) {
    if (key >= SDLK_F1 && key <= SDLK_F12) return uint32_t(ZTKEY_F1 + (key - SDLK_F1));
    if (key >= SDLK_F13 && key <= SDLK_F15) return uint32_t(ZTKEY_F1 + 12 + (key - SDLK_F13));
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return uint32_t('1' + (key - SDLK_KP_1));
    switch (key) {
    case SDLK_LEFT: return ZTKEY_Left;
    case SDLK_RIGHT: return ZTKEY_Right;
    case SDLK_UP: return ZTKEY_Up;
    case SDLK_DOWN: return ZTKEY_Down;
    case SDLK_HELP: return ZTKEY_Help;
    case SDLK_DELETE: return ZTKEY_Delete;
    case SDLK_BACKSPACE: return ZTKEY_Backspace;
    case SDLK_RETURN: return ZTKEY_Return;
    case SDLK_RETURN2: return ZTKEY_Return;
    case SDLK_HOME: return ZTKEY_Home;
    case SDLK_END: return ZTKEY_End;
    case SDLK_TAB: return ZTKEY_Tab;
    case SDLK_PAGEUP: return ZTKEY_PageUp;
    case SDLK_PAGEDOWN: return ZTKEY_PageDown;
    case SDLK_ESCAPE: return ZTKEY_Escape;
    case SDLK_KP_ENTER: return ZTKEY_KeypadEnter;
    case SDLK_CAPSLOCK: return ZTKEY_CapsLock;
    case SDLK_KP_0: return '0';
    case SDLK_KP_PERIOD: return '.';
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_PLUS: return '+';
    case SDLK_KP_EQUALS: return '=';
    case SDLK_KP_COMMA: return ',';
    default: break;
    }
    if (key & SDLK_SCANCODE_MASK) return 0;  // a key without a character and without a code of ours
    if (key < 32 || key == 127) return 0;
    if (key >= 'A' && key <= 'Z') return uint32_t(key - 'A' + 'a');
    // Characters whose value would read as one of the named keys, or would not
    // fit the 16-bit code, have no key code; their character still arrives.
    if ((key >= SDL_Keycode(ZTKEY_F1) && key <= SDL_Keycode(ZTKEY_CapsLock)) || key > 0xFFFF) return 0;
    return uint32_t(key);
}

bool producesCharacter(SDL_Keycode key, uint16_t mod) {
    if (mod & (KMOD_CTRL | KMOD_LALT)) return false;
    // Keypad digits and the decimal point type characters only while Num Lock is on.
    if ((key >= SDLK_KP_1 && key <= SDLK_KP_9) || key == SDLK_KP_0 || key == SDLK_KP_PERIOD)
        return (mod & KMOD_NUM) != 0;
    switch (key) {
    case SDLK_KP_DIVIDE: case SDLK_KP_MULTIPLY: case SDLK_KP_MINUS: case SDLK_KP_PLUS:
        return true;
    default:
        break;
    }
    return !(key & SDLK_SCANCODE_MASK) && key >= 32 && key != 127;
}

uint32_t keyboardModifiers() { return layer().modifiers; }

}  // namespace zt::platform
