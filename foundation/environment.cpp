// The environment record and the library's lifecycle.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "foundation/memory_internal.h"
#include "foundation/subsystem_hooks.h"
#include "foundation/tag_args.h"
#include "zt_files.h"

// Non-null from early in InitZT until CleanUpZT or a failed start-up; the public calls below test
// it to learn whether the library runs.
ZTEnvironment *ZTEnv = nullptr;

namespace {

constexpr uint32_t LightPens[ZTStylePenCount] = {
    0xB3B3B3, 0x848484, 0x000000, 0xFFFFFF, 0xB3B3B3, 0xEECC55, 0x000000, 0x808080, 0xFFFFFF,
    0xCCCCCC, 0xE1A899, 0xE1A899, 0xA3A3D7, 0x777777, 0x7F7F7F, 0xFFFFFF, 0xEECC55};
constexpr uint32_t DarkPens[ZTStylePenCount] = {
    0x383838, 0x383838, 0x000000, 0x757575, 0x333333, 0xEECC55, 0xA5A5A5, 0x808080, 0xFFFFFF,
    0x414141, 0x354657, 0x354657, 0xA3A3D7, 0x444444, 0x7F7F7F, 0xFFFFFF, 0x666666};
constexpr uint16_t DefaultMetrics[ZTStyleMetricCount] = {4, 2, 12, 12, 12, 12, 12, 2, 0, 0, 0};

// The dark pens overwrite the light ones unless ZTI_LightColours is given. ZTI_NoFrame holds
// either way: in the light set pen 0 takes the value of pen 1, and in the dark set the two are
// already equal.
void fillStyle(ZTStyle *style, TagItem *tags) {
    std::memcpy(style->pens, LightPens, sizeof LightPens);
    if (FindTagItem(ZTI_NoFrame, tags)) style->pens[0] = style->pens[1];
    if (!FindTagItem(ZTI_LightColours, tags)) std::memcpy(style->pens, DarkPens, sizeof DarkPens);
    style->flag = 1;
    std::memcpy(style->metrics, DefaultMetrics, sizeof DefaultMetrics);
}

// The running program's folder, ending with "/".
char *programFolder() {
    char path[4096];
    // readlink writes no terminator, so the size passed leaves room for the zero stored below.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 2);
    if (length <= 0) return AllocString("./");
    path[length] = 0;
    // Cutting after the last slash keeps it: "/opt/app/tool" becomes "/opt/app/".
    char *slash = std::strrchr(path, '/');
    if (slash)
        slash[1] = 0;
    else
        std::strcpy(path, "./");
    return AllocString(path);
}

char *homeFolderFromTag(const char *text) {
    size_t length = std::strlen(text);
    if (length && text[length - 1] == '/') return MakeFileSpecZT(text);
    // Two bytes more than the text, for the slash and the terminator: "/data" has 5 characters and
    // gets 7 bytes.
    auto *spec = static_cast<char *>(AllocMemoryZT(length + 2, 0));
    if (!spec) return nullptr;
    std::memcpy(spec, text, length);
    spec[length] = '/';
    spec[length + 1] = 0;
    return spec;
}

void applyStartupTags(ZTEnvironment *env, TagItem *tags) {
    TagItem *state = tags;
    while (TagItem *item = NextTagItem(&state)) {
        switch (item->tag) {
        case ZTI_NoFrame:
            env->style->pens[0] = env->style->pens[1];
            break;
        case ZTI_MonitorCount:
            env->monitorCount = int32_t(item->data);
            break;
        case ZTI_Monitor1:
        case ZTI_Monitor2:
        case ZTI_Monitor3:
        case ZTI_Monitor4:
            // Null data keeps the rectangle already in the record. The index is the distance from
            // ZTI_Monitor1, so the four tags must stay consecutive.
            if (item->data)
                env->monitors[item->tag - ZTI_Monitor1] =
                    *reinterpret_cast<const ZTRectT<long> *>(item->data);
            break;
        case ZTI_MainMonitor:
            if (item->data <= 3) env->mainMonitor = int32_t(item->data);
            break;
        default:
            break;
        }
    }
    // Applied after the loop, so it covers a count from the tags as well as one set before them: 0
    // or 5 becomes 1.
    if (env->monitorCount < 1 || env->monitorCount > 4) env->monitorCount = 1;
}

// Frees what start-up allocated before a failure and drops the environment.
void abandonStartup(ZTEnvironment *env) {
    // Works at any stage of start-up, since calloc left the fields not yet reached at zero. The
    // record goes last because it holds the pool list, and with std::free because it came from
    // std::calloc.
    FreeMemoryZT(env->style);
    FreeMemoryZT(env->mouseQueue.base);
    FreeMemoryZT(env->startupTags);
    FreeMemoryZT(env->appName);
    FreeMemoryZT(env->homeFolder);
    zt::hooks::freeWindowPreferences();
    zt::mem::resetPools();
    std::free(env);
    ZTEnv = nullptr;
}

}  // namespace

// While the library runs, a further call returns the existing environment and ignores its
// arguments. On failure the result is null and ZTEnv is null again, so start-up can be tried once
// more.
ZTEnvironment *InitZT(void (*eventCallback)(ZTEvent *), const char *appName,
                      const char *keyFileName, ZTInstance instance, TagItem *tags) {
    if (ZTEnv) return ZTEnv;  // already running
    auto *env = static_cast<ZTEnvironment *>(std::calloc(1, sizeof(ZTEnvironment)));
    if (!env) return nullptr;
    // Published before the first allocation: AllocMemoryZT and the hooks are given no environment,
    // so this pointer is their way to it.
    ZTEnv = env;

    NewList(&env->memoryPoolList);
    zt::mem::resetPools();

    env->style = static_cast<ZTStyle *>(AllocMemoryZT(sizeof(ZTStyle), ZTMEM_Clear));
    if (!env->style) return abandonStartup(env), nullptr;

    env->mouseQueue.base = static_cast<ZTMouseQueueEntry *>(
        AllocMemoryZT(ZTMouseQueueLength * sizeof(ZTMouseQueueEntry), ZTMEM_Clear));
    if (!env->mouseQueue.base) return abandonStartup(env), nullptr;
    env->mouseQueue.start = env->mouseQueue.current = env->mouseQueue.end = env->mouseQueue.base;

    NewList(&env->paletteList);
    NewList(&env->menuList);
    NewList(&env->jobList);
    NewList(&env->formatModuleList);
    NewList(&env->windowPrefList);
    NewList(&env->bitmapCacheList);
    NewList(&env->workerList);

    env->eventCallback = eventCallback;
    // The record keeps its own copy of the tags; the rest of this function still reads the
    // caller's list.
    env->startupTags = CloneTagItems(tags);
    if (!env->startupTags) return abandonStartup(env), nullptr;
    env->windowFlagA = 1;
    env->windowFlagB = 1;
    env->windowWord = 0xFFFF;

    fillStyle(env->style, tags);
    env->instance = instance;

    for (int i = 0; i < 256; ++i) {
        // The factor is 1/255, so the table maps 0 to 0.0, 51 to 0.2 and 255 to 1.0.
        env->unitTable[i] = i * 0.00392156862745098;
        env->floatTable[i] = i;
    }

    TagItem *home = FindTagItem(ZTI_HomeFolder, tags);
    // A home tag with null data counts as absent. Both helpers deliver a trailing slash, which the
    // key file path below relies on.
    env->homeFolder = (home && home->data) ? homeFolderFromTag(reinterpret_cast<const char *>(home->data))
                                           : programFolder();
    if (!env->homeFolder) return abandonStartup(env), nullptr;

    if (appName) {
        env->appName = AllocString(appName);
        if (!env->appName) return abandonStartup(env), nullptr;
        zt::hooks::readWindowPreferences();
    }

    zt::hooks::readMonitorLayout();
    // Comes after the monitor layout is read, so that the caller's tags override it.
    applyStartupTags(env, tags);

    env->multiDocument = FindTagItem(ZTI_NoFrame, tags) ? 0 : 1;
    if (!zt::hooks::startWindowLayer()) return abandonStartup(env), nullptr;

    // The lock comes before the workers: they allocate from the first moment.
    if (!zt::hooks::loadLibraryStrings() || !zt::mem::createLock()) {
        // The window layer is running by now, so the full clean-up is needed; abandonStartup would
        // not stop it.
        CleanUpZT();
        return nullptr;
    }
    zt::hooks::startWorkers();

    zt::hooks::startMovieLayer();

    TagItem *section = FindTagItem(ZTI_KeySection, tags);
    if (keyFileName && section) {
        // Stored before the file is read, and CleanUpZT releases it even when the path could not
        // be allocated; that failure does not stop start-up.
        env->keySection = reinterpret_cast<ZTKeySection *>(section->data);
        size_t length = std::strlen(env->homeFolder) + std::strlen(keyFileName) + 1;
        if (auto *path = static_cast<char *>(AllocMemoryZT(length, 0))) {
            std::strcpy(path, env->homeFolder);
            std::strcat(path, keyFileName);
            zt::hooks::readKeyFile(env->keySection, path);
            FreeMemoryZT(path);
        }
    }
    // Cleared last, so a code left by an optional step such as the key file does not look like a
    // failed start.
    env->errorCode = ZTERR_None;
    return env;
}

ZTEnvironment *InitZT(void (*eventCallback)(ZTEvent *), const char *appName,
                      const char *keyFileName, ZTInstance instance, ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, InitZT(eventCallback, appName, keyFileName, instance, zt_tags));
}

void CleanUpZT(void) {
    ZTEnvironment *env = ZTEnv;
    if (!env) return;
    zt::hooks::stopAudioPlayback();
    // The preferences are saved while the windows still exist and are freed near the end.
    zt::hooks::saveWindowPreferences();
    zt::hooks::stopMovieLayer();
    zt::hooks::stopWorkers();
    zt::hooks::closeHelp();
    zt::hooks::finishMail();
    // The workers allocate under this lock, so they are stopped before it goes.
    zt::mem::destroyLock();
    zt::hooks::stopWindowLayer();
    zt::hooks::releaseFormatModules();
    // Needs ZTEnv still set; with a null pointer it would close nothing.
    CleanUpWindowsZT();
    zt::hooks::freePseudoWindows();
    zt::hooks::removeMenuBar();
    FreeMemoryZT(env->mouseQueue.base);
    env->mouseQueue = ZTMouseQueue{};
    if (env->keySection) zt::hooks::releaseKeySection(env->keySection);
    zt::hooks::deleteScratchFolder();
    FreeMemoryZT(env->homeFolder);
    FreeMemoryZT(env->startupTags);
    FreeMemoryZT(env->style);
    FreeMemoryZT(env->appName);
    // The hooks that follow still see the record, so it must not hold pointers to freed memory.
    env->homeFolder = env->appName = nullptr;
    env->startupTags = nullptr;
    env->style = nullptr;
    zt::hooks::freeCachedBitmaps();
    zt::hooks::freeStringTable();
    zt::hooks::freeWindowPreferences();
    zt::mem::resetPools();
    std::free(env);
    ZTEnv = nullptr;
}

// Posts a quit and frees nothing; the release is left to CleanUpZT.
void ExitZT(void) {
    if (ZTEnv) zt::hooks::postQuit();
}

void CleanUpWindowsZT(void) {
    if (ZTEnv) zt::hooks::closeAllPalettes();
}

// Reading does not reset the code. Without an environment the answer is ZTERR_General, so a failed
// InitZT can be told from success.
unsigned long GetErrorZT(void) { return ZTEnv ? ZTEnv->errorCode : ZTERR_General; }

// Returns the mode it replaces so that the caller can restore it; 0 can also mean that the library
// is not running.
unsigned long SetErrorModeZT(unsigned long mode) {
    if (!ZTEnv) return 0;
    unsigned long previous = ZTEnv->answerMode;
    ZTEnv->answerMode = uint32_t(mode);
    return previous;
}

const char *GetVersionZT(void) { return ZT_VERSION_STRING; }
