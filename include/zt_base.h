// Types shared by every part of the library: the export macro, tag items,
// list nodes, rectangles and opaque platform handles.
#ifndef ZT_BASE_H
#define ZT_BASE_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#if defined(ZT_BUILDING_LIBRARY)
#define ZT_API __attribute__((visibility("default")))
#else
#define ZT_API
#endif

// ---------------------------------------------------------------------------
// Tag items: option lists made of tag/data pairs, ended by tag 0.

struct TagItem {
    unsigned long tag;
    unsigned long data;  // integer, boolean, string id or pointer, as the tag defines
};

constexpr unsigned long TagDone = 0;    // end of the list
constexpr unsigned long TagIgnore = 1;  // this item is skipped
constexpr unsigned long TagSkip = 2;    // this item and the next `data` items are skipped
constexpr unsigned long TagMore = 3;    // the list continues at the array whose address is `data`

// The first tag of a trailing tag list (`f(..., tag, data, ..., TagDone)`).
// Any integer or enumeration value converts to it. Being a class, it loses to
// the tag-array form when a caller writes a literal 0 or NULL, which then
// means "no options" instead of an ambiguous call.
struct ZTTagArg {
    unsigned long value;
    template <class T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, int> = 0>
    constexpr ZTTagArg(T tag) : value(static_cast<unsigned long>(tag)) {}
    constexpr operator unsigned long() const { return value; }
};

// A string-table id where the same function also takes a text. Being a class,
// it loses to the text form when a caller writes a literal 0 or NULL, which
// then means a null text.
struct ZTStringId {
    unsigned long value;
    template <class T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, int> = 0>
    constexpr ZTStringId(T id) : value(static_cast<unsigned long>(id)) {}
    constexpr operator unsigned long() const { return value; }
};

// ---------------------------------------------------------------------------
// Doubly linked lists whose header holds overlapping head and tail sentinels.

struct MinNode {
    MinNode *succ;
    MinNode *pred;
};

struct Node {
    Node *succ;
    Node *pred;
    uint32_t id;  // the caller's identifier
    char *name;   // owned copy (AllocMemoryZT) or null
};

struct List {
    Node *head;      // first node; the address of `tail` when empty
    Node *tail;      // always null
    Node *tailPred;  // last node; the list itself when empty
};

// ---------------------------------------------------------------------------
// Rectangles: x (left), y (top), width, height; empty when width or height is 0 or less.

// The member operations are defined in the library for T = long and T = double.
template <class T>
struct ZT_API ZTRectT {
    T x;       // left
    T y;       // top
    T width;   // the rectangle covers x up to, not including, x + width
    T height;

    // Sets the rectangle from inclusive corners; a reversed corner pair gives
    // the same rectangle as the ordered one.
    void SetRB(T left, T top, T right, T bottom);
    // Grows to include the point; an empty rectangle becomes (px, py, 1, 1).
    void Union(T px, T py);
    // Grows to include another rectangle; an empty one becomes a copy of it.
    void Union(const ZTRectT &other);
    // Becomes the overlap with other; returns 1 when they overlap, else 0 with
    // width and height set to 0.
    int Intersect(const ZTRectT &other);
};

extern template struct ZTRectT<long>;
extern template struct ZTRectT<double>;

// ---------------------------------------------------------------------------
// Opaque handles standing for the platform's instance, window and object handles.

typedef struct ZTInstanceRec *ZTInstance;
typedef struct ZTNativeWindowRec *ZTNativeWindow;
typedef void *ZTHandle;

// Records defined by later subsystems, named here so headers can refer to them.
struct ZTEnvironment;
struct ZTEvent;
struct ZTKeySection;
struct ZTStyle;
struct ZTPalette;

// Four-character codes: the first character is the most significant byte.
constexpr uint32_t ZTFourCC(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

#endif
