// ztcApplication: starts the library, runs its event loop with the events
// dispatched to virtual handlers, and keeps settings in the registry store.
#include <cstring>
#include <string>

#include "integration/registry_store.h"
#include "zt_objects.h"

// The application that ActionCallback, which has no object of its own, hands events to. The first
// one constructed while none is registered takes the place and holds it until destroyed.
ztcApplication *ztcApplication::self_ = nullptr;

namespace {

const char *const kDefaultName = "ztcApplication";
const char *const kKeyRoot = "software\\Orvane\\";
// Stored text must be shorter than this to be read back, so 2047 characters is the longest
// accepted.
constexpr unsigned long kMaxIniText = 2048;

// An open settings key: the path under the machine's store.
struct IniKey {
    // Includes the terminator; IniOpen refuses a path that would not fit.
    char path[1024];
};

// Null when memory runs out; IniOpen copes with that by falling back to its own argument.
ztcString *newName(const char *name) {
    try {
        return new ztcString(name ? name : kDefaultName);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

}  // namespace

ztcApplication::ztcApplication(void) {
    if (!self_) self_ = this;
}

// The environment is the caller's, so `started_` is not set here and the destructor's clean-up
// depends on that.
ztcApplication::ztcApplication(ZTEnvironment *environment) : environment_(environment) {
    name_ = newName(nullptr);
    if (environment) instance_ = environment->instance;
    if (!self_) self_ = this;
}

// A failed start leaves the object usable but without an environment, and Run then returns at
// once.
ztcApplication::ztcApplication(HINSTANCE instance) : instance_(instance) {
    TagItem tags[] = {{ZTI_NoFrame, 0}, {TagDone, 0}};
    environment_ = InitZT(nullptr, nullptr, nullptr, instance, tags);
    started_ = environment_ != nullptr;
    name_ = newName(nullptr);
    if (!self_) self_ = this;
}

ztcApplication::ztcApplication(const char *name, void *instance) : instance_(static_cast<HINSTANCE>(instance)) {
    TagItem tags[] = {{ZTI_ClassName, reinterpret_cast<unsigned long>(name)}, {ZTI_NoFrame, 0}, {TagDone, 0}};
    environment_ = InitZT(nullptr, nullptr, nullptr, instance_, tags);
    started_ = environment_ != nullptr;
    name_ = newName(name);
    if (!self_) self_ = this;
}

// The class name is taken from the first ZTI_ClassName tag ahead of TagDone; without one, or with
// null tags, the default name is used.
ztcApplication::ztcApplication(const char *appName, const char *keyFileName, void *instance, TagItem *tags)
    : instance_(static_cast<HINSTANCE>(instance)) {
    environment_ = InitZT(nullptr, appName, keyFileName, instance_, tags);
    started_ = environment_ != nullptr;
    const char *name = nullptr;
    for (TagItem *t = tags; t && t->tag != TagDone; ++t)
        if (t->tag == ZTI_ClassName) {
            name = reinterpret_cast<const char *>(t->data);
            break;
        }
    name_ = newName(name);
    if (!self_) self_ = this;
}

// The event callback must be detached before the library is stopped, and only if it is still this
// class's own. Comparing with ZTEnv first avoids touching an environment that is no longer the
// current one.
ztcApplication::~ztcApplication() {
    delete name_;
    name_ = nullptr;
    if (key_) IniClose(key_);
    // No event of a library that lives on reaches the destroyed application.
    if (environment_ && ZTEnv == environment_ && environment_->eventCallback == ActionCallback)
        environment_->eventCallback = nullptr;
    // The library started here stops here; an environment the caller made stays theirs.
    if (started_ && ZTEnv == environment_) CleanUpZT();
    environment_ = nullptr;
    // Another registered application stays in place. One that was built while this one held the
    // place does not move up by itself.
    if (self_ == this) self_ = nullptr;
}

// The default sets up a File menu with Exit, whose action comes back through ActionCallback to
// MenuHandler. An override that returns 0 makes Run skip both the event loop and CleanUp.
int ztcApplication::Initialize(void) {
    InitMenuZT();
    AddMenuItemZT(ZTC_MenuExit, "Exit", ZTC_ActionExit, static_cast<TagItem *>(nullptr));
    EndMenuZT(ZTC_MenuFile, "File", static_cast<TagItem *>(nullptr));
    MakeMenuBarZT();
    return 1;
}

void ztcApplication::PumpMessages(void) { HandleGUIZT(); }
void ztcApplication::CleanUp(void) {}
void ztcApplication::MenuHandler(unsigned long action) {
    if (action == ZTC_ActionExit) ExitZT();
}
void ztcApplication::KeyHandler(ZTEvent *) {}
void ztcApplication::OpenDocHandler(ZTEvent *) {}

// Opens the settings first if asked, and hooks up the events before Initialize so that those
// raised during set-up already reach the handlers. Every path returns 0, so the result does not
// tell whether the loop ran.
int ztcApplication::Run(int useIni) {
    if (!environment_) return 0;
    if (useIni && !IniOpen(nullptr, 1, 0)) return 0;
    environment_->eventCallback = ActionCallback;
    if (Initialize()) {
        PumpMessages();
        CleanUp();
    }
    if (useIni) IniClose(nullptr);
    return 0;
}

// The menu action sits in a different field per event: `code` for a menu choice, `data` for a key
// action. MenuInit calls the same handler with action 0, so overrides of MenuHandler must expect
// that value.
void ztcApplication::ActionCallback(ZTEvent *event) {
    ztcApplication *app = self_;
    if (!app || !event) return;
    switch (event->kind) {
    case ZTEV_Key: app->KeyHandler(event); break;
    case ZTEV_Menu: app->MenuHandler(event->code); break;
    case ZTEV_MenuInit: app->MenuHandler(0); break;
    case ZTEV_KeyAction: app->MenuHandler(event->data); break;
    case ZTEV_Arguments: app->OpenDocHandler(event); break;
    default: break;
    }
}

// --- Settings

void *ztcApplication::IniOpen(const char *name, int useAppName, int absolute) {
    // An absolute name is used as it stands; otherwise the path starts at the common root. With
    // `useAppName` the application's name wins, and `name` counts only if there is none.
    std::string path;
    if (absolute) {
        path = name ? name : "";
    } else {
        path = kKeyRoot;
        if (useAppName)
            path += name_ ? name_->Get() : (name ? name : "");
        else if (name)
            path += name;
    }
    if (path.size() >= sizeof(IniKey::path)) return nullptr;
    if (!zt::registry::createKey(zt::registry::Scope::Machine, path.c_str())) return nullptr;
    IniKey *key = static_cast<IniKey *>(AllocMemoryZT(sizeof(IniKey), ZTMEM_Clear));
    if (!key) return nullptr;
    memcpy(key->path, path.c_str(), path.size() + 1);
    // The previous key is closed only once the new one is complete, so a failed open leaves the
    // old settings in use. After success, a pointer returned earlier is no longer valid.
    if (key_) IniClose(key_);
    key_ = key;
    return key;
}

// Null closes the current key. `key_` is cleared whenever it is the one being freed, so the
// destructor does not free it again.
int ztcApplication::IniClose(void *key) {
    void *closing = key ? key : key_;
    if (closing) FreeMemoryZT(closing);
    if (!key || key == key_) key_ = nullptr;
    return 1;
}

namespace {

// Without an open key nothing is written and the setters report 0, so IniOpen must come first.
bool store(void *key, const char *name, const zt::registry::Value &value) {
    if (!key) return false;
    return zt::registry::writeValue(zt::registry::Scope::Machine, static_cast<IniKey *>(key)->path, name, value);
}

bool fetch(void *key, const char *name, zt::registry::Value *value) {
    if (!key) return false;
    return zt::registry::readValue(zt::registry::Scope::Machine, static_cast<IniKey *>(key)->path, name, value);
}

}  // namespace

// A null `text` stores an empty string under the name rather than failing.
int ztcApplication::IniSetValue(const char *value, ztcString *text) {
    zt::registry::Value v;
    v.type = zt::registry::ValueType::Text;
    v.data = text ? text->Get() : "";
    return store(key_, value, v) ? 1 : 0;
}

// Stores exactly `size` bytes, zero bytes included. Null data is accepted only with size 0.
int ztcApplication::IniSetValue(const char *value, void *data, unsigned long size) {
    if (!data && size) return 0;
    zt::registry::Value v;
    v.type = zt::registry::ValueType::Binary;
    v.data.assign(static_cast<const char *>(data), size);
    return store(key_, value, v) ? 1 : 0;
}

// Only the low 32 bits are kept where unsigned long is wider.
int ztcApplication::IniSetValue(const char *value, unsigned long number) {
    zt::registry::Value v;
    v.type = zt::registry::ValueType::Number;
    v.number = static_cast<uint32_t>(number);
    return store(key_, value, v) ? 1 : 0;
}

// The text is reset before the lookup, so its former contents do not survive a failed query. A
// value of another type is refused, not converted.
int ztcApplication::IniQueryValue(const char *value, ztcString *text) {
    if (!text) return 0;
    text->Reset();
    zt::registry::Value v;
    if (!fetch(key_, value, &v) || v.type != zt::registry::ValueType::Text || v.data.size() >= kMaxIniText)
        return 0;
    text->Set(v.data.c_str());
    return 1;
}

// `size` brings the block's capacity in and takes the stored size out. It is updated even when the
// block is too small, so a caller can allocate that much and ask again; a missing value or one of
// another type leaves it as it was.
int ztcApplication::IniQueryValue(const char *value, void *data, unsigned long *size) {
    if (!size) return 0;
    // Makes the block an empty string for callers that read it as text after a failure.
    if (*size && data) static_cast<char *>(data)[0] = 0;
    zt::registry::Value v;
    if (!fetch(key_, value, &v) || v.type != zt::registry::ValueType::Binary) return 0;
    unsigned long room = *size;
    *size = static_cast<unsigned long>(v.data.size());
    // A value larger than the caller's block is refused, never written past it.
    if (v.data.size() > room || (!data && room)) return 0;
    if (data && !v.data.empty()) memcpy(data, v.data.data(), v.data.size());
    return 1;
}

// The number is 0 after a failed lookup, so only the return value tells a stored 0 from a missing
// setting.
int ztcApplication::IniQueryValue(const char *value, unsigned long *number) {
    if (!number) return 0;
    *number = 0;
    zt::registry::Value v;
    if (!fetch(key_, value, &v) || v.type != zt::registry::ValueType::Number) return 0;
    *number = v.number;
    return 1;
}
