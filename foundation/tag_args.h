// The trailing-argument form of option-taking functions. Every such function is
// one line over this helper:
//
//   ZTClip *OpenClipZT(const char *name, ZTTagArg tag1, ...) {
//       ZT_FORWARD_TAGS(tag1, OpenClipZT(name, zt_tags));
//   }
//
// The pairs up to the first tag 0 are copied into an array (AllocMemoryZT, not
// zeroed) with a terminator, the array form is called, and the array is freed.
// When the copy cannot be made the call fails (error code 1) without running.
#ifndef ZT_FOUNDATION_TAG_ARGS_H
#define ZT_FOUNDATION_TAG_ARGS_H

#include <type_traits>

#include "zt_foundation.h"

namespace zt {

class TagArgs {
public:
    TagArgs(unsigned long firstTag, va_list args);
    ~TagArgs();
    TagArgs(const TagArgs &) = delete;
    TagArgs &operator=(const TagArgs &) = delete;
    operator TagItem *() const { return items_; }
    // False when the options given could not be copied (no memory): the call
    // then fails instead of running without them.
    bool complete() const { return complete_; }

private:
    TagItem *items_ = nullptr;
    bool fromSystem_ = false;  // made before the environment existed (InitZT's own tags)
    bool complete_ = true;
};

// What a call whose options could not be copied returns: 0, null or nothing;
// the error code says there was no memory.
template <class Result>
Result failedTagCall() {
    if (ZTEnv) ZTEnv->errorCode = ZTERR_General;
    if constexpr (!std::is_void_v<Result>) return Result{};
}

}  // namespace zt

#define ZT_FORWARD_TAGS(first, call)                 \
    va_list zt_args_;                                \
    va_start(zt_args_, first);                       \
    ::zt::TagArgs zt_tags(first, zt_args_);          \
    va_end(zt_args_);                                \
    if (!zt_tags.complete())                         \
        return ::zt::failedTagCall<decltype(call)>(); \
    return call

#endif
