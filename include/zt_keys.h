// Key codes and qualifier bits shared by key events, keyboard shortcut files
// and menu item keys.
#ifndef ZT_KEYS_H
#define ZT_KEYS_H

// Key codes: the blank is 32, digits 48-57, letters their lower-case character
// (97-122), other character keys their character; the keys below have codes of
// their own.
enum : unsigned long {
    ZTKEY_F1 = 288,  // F1 to F15 are 288 to 302
    ZTKEY_F15 = 302,
    ZTKEY_Left = 303,
    ZTKEY_Right = 304,
    ZTKEY_Up = 305,
    ZTKEY_Down = 306,
    ZTKEY_Help = 307,
    ZTKEY_Delete = 308,
    ZTKEY_Backspace = 309,
    ZTKEY_Return = 310,
    ZTKEY_Home = 311,
    ZTKEY_End = 312,
    ZTKEY_Tab = 313,
    ZTKEY_PageUp = 314,
    ZTKEY_PageDown = 315,
    ZTKEY_Escape = 316,
    ZTKEY_Enter = 317,  // the keypad's Enter
    ZTKEY_CapsLock = 318,
};

// Qualifier bits: one word in the environment, copied into every event.
enum : unsigned long {
    ZTQ_LeftButton = 0x1,
    ZTQ_MiddleButton = 0x2,
    ZTQ_RightButton = 0x4,
    ZTQ_FieldEntered = 0x8,     // an entry field or list gained the focus (this event)
    ZTQ_FieldChanged = 0x10,    // an entry field's text changed or a list selection was dragged (this event)
    ZTQ_FieldCommitted = 0x20,  // an entry field was committed (this event)
    ZTQ_DoubleClick = 0x40,     // until the next press
    ZTQ_Dragged = 0x80,         // moved more than 4 pixels since the press, until the next press
    ZTQ_CapsLock = 0x100,
    ZTQ_Control = 0x200,
    ZTQ_Shift = 0x400,
    ZTQ_Alt = 0x800,
    ZTQ_Repeat = 0x2000,        // key auto-repeat (this event)
    ZTQ_Released = 0x4000,      // key released (this event)
    ZTQ_Eraser = 0x8000,        // the tablet pen's eraser end
    ZTQ_ContextClick = 0x10000, // a right-button press is pending a context click
};

// Modifier bits of key entries and shortcut look-ups.
constexpr unsigned long ZTQ_KeyModifiers = 0x1E00;

#endif
