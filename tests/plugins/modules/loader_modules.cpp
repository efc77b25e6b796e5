// Modules for the loader tests: SHAPE picks what each one exports.
#include <cstring>

#define EXPORT extern "C" __attribute__((visibility("default")))

#if defined(UNDERSCORED_ENTRY)
// Only the decorated default entry, and a named entry without its underscore.
EXPORT int _ENTRYPOINT1(void) { return 1; }
EXPORT int Named(void) { return 2; }
#elif defined(NO_ENTRY)
// Loads, but exports no entry point.
EXPORT int SomethingElse(void) { return 3; }
#else
EXPORT int ENTRYPOINT1(void) { return 4; }
EXPORT int Helper(void) { return 5; }
#endif
