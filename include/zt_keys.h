// Key codes and qualifier bits, shared by key events, menu item keys and
// keyboard shortcut files.
#ifndef ZT_KEYS_H
#define ZT_KEYS_H

#include <cstdint>

// Key codes (plain constants, so that codes and modifier bits combine freely).
// A character key is its character (letters in lower case, the space bar 32,
// digits 48 to 57); the keys without a character follow.
constexpr uint32_t ZTKEY_Space = 32;
constexpr uint32_t ZTKEY_F1 = 288;  // F1 to F15 are 288 to 302
constexpr uint32_t ZTKEY_F15 = 302;
constexpr uint32_t ZTKEY_Left = 303;
constexpr uint32_t ZTKEY_Right = 304;
constexpr uint32_t ZTKEY_Up = 305;
constexpr uint32_t ZTKEY_Down = 306;
constexpr uint32_t ZTKEY_Help = 307;
constexpr uint32_t ZTKEY_Delete = 308;
constexpr uint32_t ZTKEY_Backspace = 309;
constexpr uint32_t ZTKEY_Return = 310;       // "ENTER" in key files
constexpr uint32_t ZTKEY_Home = 311;
constexpr uint32_t ZTKEY_End = 312;
constexpr uint32_t ZTKEY_Tab = 313;
constexpr uint32_t ZTKEY_PageUp = 314;
constexpr uint32_t ZTKEY_PageDown = 315;
constexpr uint32_t ZTKEY_Escape = 316;
constexpr uint32_t ZTKEY_KeypadEnter = 317;  // "RETURN" in key files
constexpr uint32_t ZTKEY_CapsLock = 318;

// Qualifier bits of events; the modifier bits also mark keys in key entries
// and menu items.
constexpr uint32_t ZTQ_LeftButton = 0x1;
constexpr uint32_t ZTQ_MiddleButton = 0x2;
constexpr uint32_t ZTQ_RightButton = 0x4;
constexpr uint32_t ZTQ_FieldEntered = 0x8;     // an entry field or list gained the focus
constexpr uint32_t ZTQ_FieldChanged = 0x10;    // an entry field's text changed, or a list selection was dragged
constexpr uint32_t ZTQ_FieldCommitted = 0x20;  // an entry field was committed
constexpr uint32_t ZTQ_DoubleClick = 0x40;
constexpr uint32_t ZTQ_Dragged = 0x80;         // moved more than 4 pixels since the press
constexpr uint32_t ZTQ_CapsLock = 0x100;
constexpr uint32_t ZTQ_Control = 0x200;
constexpr uint32_t ZTQ_Shift = 0x400;
constexpr uint32_t ZTQ_Alt = 0x800;            // "OPTION" or "ALT" in key files
constexpr uint32_t ZTQ_Repeat = 0x2000;        // key auto-repeat
constexpr uint32_t ZTQ_Released = 0x4000;      // key released; never looked up as a shortcut
constexpr uint32_t ZTQ_Eraser = 0x8000;        // the pen's eraser end is in use
constexpr uint32_t ZTQ_ContextPending = 0x10000;

// The qualifier bits that take part in shortcut look-ups.
constexpr uint32_t ZTQ_KeyModifiers = 0x1E00;

#endif
