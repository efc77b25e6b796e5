// The trailing-argument form of option-taking functions. Every such function is
// one line over this helper:
//
//   ZTClip *OpenClipZT(const char *name, ZTTagArg tag1, ...) {
//       ZT_FORWARD_TAGS(tag1, OpenClipZT(name, zt_tags));
//   }
//
// The pairs up to the first tag 0 are copied into an array (AllocMemoryZT, not
// zeroed) with a terminator, the array form is called, and the array is freed.
#ifndef ZT_FOUNDATION_TAG_ARGS_H
#define ZT_FOUNDATION_TAG_ARGS_H

#include "zt_foundation.h"

namespace zt {

class TagArgs {
public:
    TagArgs(unsigned long firstTag, va_list args);
    ~TagArgs();
    TagArgs(const TagArgs &) = delete;
    TagArgs &operator=(const TagArgs &) = delete;
    operator TagItem *() const { return items_; }

private:
    TagItem *items_ = nullptr;
    bool fromSystem_ = false;  // made before the environment existed (InitZT's own tags)
};

}  // namespace zt

#define ZT_FORWARD_TAGS(first, call)                 \
    va_list zt_args_;                                \
    va_start(zt_args_, first);                       \
    ::zt::TagArgs zt_tags(first, zt_args_);          \
    va_end(zt_args_);                                \
    return call

#endif
