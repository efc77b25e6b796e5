// ztcString: a text buffer of the memory manager with growth by steps of 50
// bytes, so that appending character by character stays cheap.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "zt_files.h"
#include "zt_objects.h"

// Keeps a growing text in one zero-terminated block. length_ counts the characters without the
// terminator, while capacity_ counts all bytes of the block, so a stored text needs length_ <
// capacity_. An empty string may have no block at all, and Get then returns this shared byte,
// which must stay 0. When memory runs out the old text remains. Callers may also write directly
// between GetStringBuffer and ReleaseStringBuffer, which measures the length again.
char ztcString::null_[1] = {0};

ztcString::ztcString(void) {}
ztcString::ztcString(const ztcString &other) { Set(other.Get()); }
ztcString::ztcString(const char *text) { Set(text); }
ztcString::ztcString(unsigned long id) { Set(id); }

ztcString::~ztcString() {
    FreeUnicode();
    FreeBuffer();
}

char *ztcString::Get(void) const { return buffer_ ? buffer_ : null_; }

void ztcString::AllocBuffer(int size) {
    FreeBuffer();
    if (size <= 0) return;
    buffer_ = static_cast<char *>(AllocMemoryZT(static_cast<unsigned long>(size), ZTMEM_Clear));
    capacity_ = buffer_ ? size : 0;
    length_ = 0;
}

// Only ever grows. The copy leaves out the terminator, which the zeroed new block supplies.
void ztcString::ReallocBuffer(int size) {
    if (size <= capacity_) return;
    char *grown = static_cast<char *>(AllocMemoryZT(static_cast<unsigned long>(size), ZTMEM_Clear));
    if (!grown) return;  // the old text stays; the caller sees the capacity unchanged
    if (buffer_) {
        memcpy(grown, buffer_, static_cast<size_t>(length_));
        FreeMemoryZT(buffer_);
    }
    buffer_ = grown;
    capacity_ = size;
}

void ztcString::FreeBuffer(void) {
    if (buffer_) FreeMemoryZT(buffer_);
    buffer_ = nullptr;
    length_ = 0;
    capacity_ = 0;
}

void ztcString::Set(const char *text) {
    if (!text || !*text) {
        // Emptying keeps the block for later use.
        Reset();
        return;
    }
    int n = static_cast<int>(strlen(text));
    // The text may lie inside the buffer being replaced.
    char *fresh = static_cast<char *>(AllocMemoryZT(static_cast<unsigned long>(n + 1), ZTMEM_Clear));
    if (!fresh) return;
    memcpy(fresh, text, static_cast<size_t>(n));
    FreeBuffer();
    buffer_ = fresh;
    length_ = n;
    capacity_ = n + 1;
}

void ztcString::Set(unsigned long id) { Set(GetStringZT(id)); }
ztcString &ztcString::operator=(const char *text) {
    Set(text);
    return *this;
}
ztcString &ztcString::operator=(const ztcString &other) {
    if (&other != this) Set(other.Get());
    return *this;
}

void ztcString::Reset(void) {
    if (buffer_) buffer_[0] = 0;
    length_ = 0;
}

void ztcString::append(const char *text, int count) {
    if (count <= 0) return;
    // One byte must stay free for the terminator, hence >= in the test. "Hello" fills a capacity
    // of 6, so one more character needs 6 and the block grows to max(6, 56) + 1 = 57 bytes.
    int needed = length_ + count;
    if (needed >= capacity_) {
        // The text may lie inside the buffer that is about to be replaced.
        int offset = (buffer_ && text >= buffer_ && text < buffer_ + capacity_) ? int(text - buffer_) : -1;
        ReallocBuffer(std::max(needed, capacity_ + 50) + 1);
        // The capacity is still too small, so the growth failed and the text stays as it was.
        if (needed >= capacity_) return;
        if (offset >= 0) text = buffer_ + offset;
    }
    memmove(buffer_ + length_, text, static_cast<size_t>(count));
    length_ = needed;
    buffer_[length_] = 0;
}

ztcString &ztcString::operator+=(const ztcString &other) {
    append(other.Get(), other.length());
    return *this;
}
ztcString &ztcString::operator+=(const char *text) {
    if (text) append(text, static_cast<int>(strlen(text)));
    return *this;
}
ztcString &ztcString::operator+=(unsigned long id) { return *this += static_cast<const char *>(GetStringZT(id)); }
ztcString &ztcString::operator+=(char c) {
    append(&c, 1);
    return *this;
}

int ztcString::operator==(const ztcString &other) const { return strcmp(Get(), other.Get()) == 0; }
int ztcString::operator==(const char *text) const { return strcmp(Get(), text ? text : "") == 0; }

char *ztcString::Contains(const char *text) const {
    // A nonzero length also guarantees that buffer_ isn't null.
    if (!length_ || !text) return nullptr;
    return strstr(buffer_, text);
}
char *ztcString::Contains(unsigned long id) const { return Contains(GetStringZT(id)); }

void ztcString::Format(const char *format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    // Output beyond 1023 characters is cut. Formatting into a local array first lets an argument
    // point to this string's own text.
    vsnprintf(text, sizeof text, format ? format : "", args);
    va_end(args);
    Set(text);
}

void ztcString::Format(unsigned long formatId, ...) {
    char text[1024];
    const char *format = GetStringZT(formatId);
    va_list args;
    va_start(args, formatId);
    vsnprintf(text, sizeof text, format ? format : "", args);
    va_end(args);
    Set(text);
}

// The size leaves out the terminator: asking an empty string for 10 gives a block of 51 bytes. The
// answer is null if the room can't be had. length_ is out of date until ReleaseStringBuffer runs,
// so nothing should be appended in between.
char *ztcString::GetStringBuffer(int size) {
    if (size < 0) size = 0;
    if (size >= capacity_) ReallocBuffer(std::max(size, capacity_ + 50) + 1);
    return size < capacity_ ? buffer_ : nullptr;
}

void ztcString::ReleaseStringBuffer(void) {
    if (!buffer_) return;
    buffer_[capacity_ - 1] = 0;  // a caller that filled it all still ends it
    length_ = static_cast<int>(strlen(buffer_));
}

unsigned short *ztcString::GetUnicode(void) {
    // The previous result is freed, so a returned pointer lasts until the next call or the end of
    // the string.
    FreeUnicode();
    // UTF-8 to UTF-16; characters beyond the basic plane become pairs.
    const unsigned char *at = reinterpret_cast<const unsigned char *>(Get());
    size_t n = strlen(reinterpret_cast<const char *>(at));
    // Two units per byte of text plus the terminator, at two bytes each: 3 bytes of text reserve
    // 14.
    unicode_ = static_cast<unsigned short *>(AllocMemoryZT(static_cast<unsigned long>((2 * n + 1) * 2), ZTMEM_Clear));
    if (!unicode_) return nullptr;
    size_t out = 0;
    const char *p = Get();
    while (*p) {
        unsigned long c = GetCharAdvance(&p);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            // For U+1F600 this leaves 0xF600, whose upper bits give 0xD83D and whose lower ten
            // give 0xDE00.
            c -= 0x10000;
            unicode_[out++] = static_cast<unsigned short>(0xD800 + (c >> 10));
            unicode_[out++] = static_cast<unsigned short>(0xDC00 + (c & 0x3FF));
        } else {
            // A value beyond 0x10FFFF has no pair and becomes the replacement character 0xFFFD.
            unicode_[out++] = static_cast<unsigned short>(c > 0xFFFF ? 0xFFFD : c);
        }
    }
    unicode_[out] = 0;
    return unicode_;
}

void ztcString::FreeUnicode(void) {
    if (unicode_) FreeMemoryZT(unicode_);
    unicode_ = nullptr;
}

void ztcString::FileSpecToDos(const char *spec) {
    // The native form is a copy here; a long spec gets the room it needs.
    char *native = GetStringBuffer(std::max(511, spec ? static_cast<int>(strlen(spec)) : 0));
    if (!native) return;
    // Ended here so that a null spec gives an empty string. The spec must not lie in this string's
    // own buffer, which may have moved by now.
    native[0] = 0;
    if (spec) FileSpecToDosZT(native, spec);
    ReleaseStringBuffer();
}

void ztcString::MakeFileSpec(char **spec) const {
    if (spec) *spec = MakeFileSpecZT(Get());
}
