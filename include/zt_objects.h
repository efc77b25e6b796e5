// Object layer: classes over the function interface. An application is a
// subclass of ztcApplication; palettes, dialogs, gadgets and jobs are objects
// whose virtual handlers receive the events of the records they wrap.
//
// Every class takes zeroed memory from AllocMemoryZT(size, 1) in operator new
// and returns it with FreeMemoryZT. The list classes have exactly the layout
// of MinNode, Node and List and may be passed to the list functions.
//
// Threads: main thread, except ztcThread's Initialize/Run/CleanUp (its own
// thread) and ztcEvent (any thread).
#ifndef ZT_OBJECTS_H
#define ZT_OBJECTS_H

#include <atomic>
#include <cstddef>
#include <new>

#include "zt_foundation.h"
#include "zt_gui.h"
#include "zt_media.h"
#include "zt_tasks.h"

// Memory of the object layer: zeroed blocks of the memory manager.
#define ZTC_MEMORY                                                          \
    static void *operator new(size_t size);                                 \
    static void *operator new[](size_t size);                               \
    static void *operator new(size_t, void *where) noexcept { return where; } \
    static void *operator new[](size_t, void *where) noexcept { return where; } \
    static void operator delete(void *memory) noexcept;                     \
    static void operator delete[](void *memory) noexcept;                   \
    static void operator delete(void *, void *) noexcept {}                 \
    static void operator delete[](void *, void *) noexcept {}

// The Windows headers declare the same name. A typedef may be repeated but not changed, so a
// source that includes both compiles only where ZTInstance is the same type.
typedef ZTInstance HINSTANCE;

class ztcList;

// ---------------------------------------------------------------------------
// Strings

class ZT_API ztcString {
public:
    // A class-level operator new hides the global ones, which is why the macro also declares the
    // placement forms; those neither allocate nor zero. An object on the stack or inside another
    // object does not pass through operator new either, so its fields depend on their initialisers
    // and constructors, not on zeroed memory.
    ZTC_MEMORY
    ztcString(void);
    // Written out, like the assignment below, because the object holds raw buffer pointers: a
    // member-wise copy would leave two strings sharing one buffer_.
    ztcString(const ztcString &other);
    ztcString(const char *text);
    // Not explicit, so an unsigned long turns into a string wherever one is expected. A literal 0
    // fits this and the text constructor equally well and does not compile; write 0ul or a typed
    // null pointer.
    ztcString(unsigned long id);
    virtual ~ztcString();

    // The pointer is writable although the method is const. Text shortened through it does not
    // change length_: cutting "abcdef" after three characters leaves length() at 6.
    char *Get(void) const;
    int length(void) const { return length_; }
    int capacity(void) const { return capacity_; }
    void Set(const char *text);
    void Set(unsigned long id);
    ztcString &operator=(const char *text);
    ztcString &operator=(const ztcString &other);
    void Reset(void);
    ztcString &operator+=(const ztcString &other);
    ztcString &operator+=(const char *text);
    ztcString &operator+=(unsigned long id);
    // An int matches this and the unsigned long overload equally well, so s += 65 is ambiguous and
    // does not compile. 'A' selects the character, 65ul the id.
    ztcString &operator+=(char c);
    int operator==(const ztcString &other) const;
    int operator==(const char *text) const;
    char *Contains(const char *text) const;
    char *Contains(unsigned long id) const;
    // Arguments after the format are passed unconverted and must match it exactly. For a string
    // pass Get(), not the ztcString itself: a class with its own copy constructor cannot portably
    // go through the ellipsis.
    void Format(const char *format, ...);
    void Format(unsigned long formatId, ...);
    char *GetStringBuffer(int size);
    void ReleaseStringBuffer(void);
    unsigned short *GetUnicode(void);
    void FreeUnicode(void);
    void FileSpecToDos(const char *spec);
    void MakeFileSpec(char **spec) const;

protected:
    // The buffer fields are private, so a subclass manages its storage through these three calls
    // and cannot set length_ or capacity_ itself.
    void AllocBuffer(int size);
    void ReallocBuffer(int size);
    void FreeBuffer(void);

private:
    void append(const char *text, int count);

    char *buffer_ = nullptr;
    int length_ = 0;
    int capacity_ = 0;
    unsigned short *unicode_ = nullptr;
    // A single writable byte shared by all strings of the program: a write through a pointer to it
    // would show up in each string that uses it.
    static char null_[1];
};

// ---------------------------------------------------------------------------
// Lists: the layout of MinNode, Node and List, no virtual operations.

class ZT_API ztcMinNode {
public:
    ZTC_MEMORY
    ztcMinNode(void) : succ(nullptr), pred(nullptr) {}
    // Runs Remove even on a node that was never linked, which then arrives with both links null.
    // Not virtual, since a virtual table pointer would break the layout; delete a derived node
    // through its own type, or its destructor is skipped.
    ~ztcMinNode() { Remove(); }
    // Copying is barred because the copy would hold links to neighbours that do not point back at
    // it.
    ztcMinNode(const ztcMinNode &) = delete;
    ztcMinNode &operator=(const ztcMinNode &) = delete;

    void Remove(void);
    ztcList *GetList(void);
    ztcMinNode *NextNodeWrap(void);
    ztcMinNode *PrevNodeWrap(void);
    ztcMinNode *NextNodeListWrap(long offset);
    ztcMinNode *PrevNodeListWrap(long offset);
    MinNode *minNode(void) { return reinterpret_cast<MinNode *>(this); }

    // These two must stay first and in this order: minNode() merely reinterprets the address. One
    // virtual method would put a hidden pointer in front and shift both links, by 8 bytes on a
    // 64-bit platform.
    ztcMinNode *succ;
    ztcMinNode *pred;
};

// Shares its first two fields with ztcMinNode but does not derive from it, so neither pointer
// converts to the other. That is why ztcList repeats its insert calls for both, and why a result
// of RemHead or GetEntry needs a cast before id or name can be read.
class ZT_API ztcNode {
public:
    ZTC_MEMORY
    ztcNode(void) : succ(nullptr), pred(nullptr), id(0), name(nullptr) {}
    ztcNode(const char *name, unsigned long id);
    ~ztcNode();
    ztcNode(const ztcNode &) = delete;
    ztcNode &operator=(const ztcNode &) = delete;

    void Remove(void);
    char *SetName(const char *name);
    Node *node(void) { return reinterpret_cast<Node *>(this); }

    ztcNode *succ;
    ztcNode *pred;
    // Kept in 32 bits because the layout of Node fixes it, while the constructor and the searches
    // take unsigned long. Where that is 64 bits wide, the upper half is lost: 0x100000001 is
    // stored as 1.
    uint32_t id;
    char *name;
};

class ZT_API ztcList {
public:
    ZTC_MEMORY
    ztcList(void) { NewList(); }
    // Frees and unlinks nothing. Nodes still in the list must be removed or destroyed before it
    // goes, because a ztcMinNode calls Remove in its destructor and its links would still refer to
    // this object.
    ~ztcList() {}
    // The end nodes are linked to one particular list object, so a member-wise copy would not be a
    // list of its own.
    ztcList(const ztcList &) = delete;
    ztcList &operator=(const ztcList &) = delete;

    List *list(void) { return reinterpret_cast<List *>(this); }
    void NewList(void);
    int IsEmpty(void);
    void AddHead(ztcMinNode *node);
    void AddHead(ztcNode *node);
    void AddTail(ztcMinNode *node);
    void AddTail(ztcNode *node);
    void Insert(ztcMinNode *node, ztcMinNode *after);
    void Insert(ztcNode *node, ztcNode *after);
    void InsertBefore(ztcMinNode *node, ztcMinNode *before);
    void InsertBefore(ztcNode *node, ztcNode *before);
    ztcMinNode *RemHead(void);
    ztcMinNode *RemTail(void);
    ztcNode *AddNode(const char *name);
    ztcNode *InsertNode(const char *name, long position);
    ztcNode *FindName(const char *name);
    long FindIndex(const char *name);
    ztcNode *FindNodeID(unsigned long id);
    long FindIndexID(unsigned long id);
    // Takes a ztcNode only through a cast. A bare nullptr fits the name overload just as well and
    // does not compile without a type.
    long FindIndex(const ztcMinNode *node);
    int FindNode(ztcMinNode *node);
    long EntryPos(ztcMinNode *node);
    ztcMinNode *GetEntry(long index);
    long Entries(void);
    void NameSort(void);
    // The callback gets Node pointers, so it suits lists of ztcNode. A plain ztcMinNode ends after
    // its two links, and reading id or name from one would run past its end.
    void Sort(long (*compare)(Node *a, Node *b));
    void SortByName(long first, long last);
    void SortByFunc(long first, long last, long (*compare)(Node *a, Node *b));
    void EntrySwap(ztcMinNode *a, ztcMinNode *b);

    // The order of the three pointers is part of the contract, since list() passes this very
    // address to the list functions as a List.
    ztcMinNode *head;
    ztcMinNode *tail;
    ztcMinNode *tailPred;
};

// ---------------------------------------------------------------------------
// The application

enum : unsigned long {
    ZTC_MenuFile = 10000,      // the default "File" menu
    ZTC_MenuExit = 10050,      // its "Exit" item
    // MenuHandler receives an action, not an item id: to recognise "Exit" compare with this value,
    // 50000, and not with ZTC_MenuExit, 10050.
    ZTC_ActionExit = 50000,    // the action of "Exit"
};

// Run is not virtual; a subclass shapes the program through the virtual steps and handlers. There
// is one self_ for the whole program, so ZtfcGetApplication serves code that has no application
// pointer, and a second application object would compete for that place.
class ZT_API ztcApplication {
public:
    ZTC_MEMORY
    explicit ztcApplication(HINSTANCE instance);
    ztcApplication(const char *name, void *instance);
    ztcApplication(const char *appName, const char *keyFileName, void *instance, TagItem *tags);
    virtual ~ztcApplication();
    ztcApplication(const ztcApplication &) = delete;
    ztcApplication &operator=(const ztcApplication &) = delete;

    virtual int Initialize(void);
    virtual void PumpMessages(void);
    virtual void CleanUp(void);
    virtual void MenuHandler(unsigned long action);
    virtual void KeyHandler(ZTEvent *event);
    virtual void OpenDocHandler(ZTEvent *event);

    int Run(int useIni);
    static void ActionCallback(ZTEvent *event);
    static ztcApplication *ZtfcGetApplication(void) { return self_; }
    // Writes the static self_, so calling it on one object redirects ZtfcGetApplication for
    // everybody. The pointer is stored unchecked; the object given must outlive its use through
    // that call.
    void SetMainApp(ztcApplication *app) { self_ = app; }
    HINSTANCE instance(void) const { return instance_; }
    ZTEnvironment *ztEnv(void) const { return environment_; }
    // Returns the object's own pointer, which starts as null; it stays the application's property
    // and must not be deleted.
    const ztcString *name(void) const { return name_; }

    // Settings under "software\Orvane\<name>" of the machine's registry store.
    void *IniOpen(const char *name, int useAppName, int absolute);
    int IniClose(void *key);
    int IniSetValue(const char *value, ztcString *text);
    int IniSetValue(const char *value, void *data, unsigned long size);
    // With a literal 0 the call is ambiguous, because 0 also converts to a null ztcString pointer.
    // Write 0ul to store the number zero.
    int IniSetValue(const char *value, unsigned long number);
    int IniQueryValue(const char *value, ztcString *text);
    int IniQueryValue(const char *value, void *data, unsigned long *size);
    // Needs the address of a real unsigned long. A pointer to an int or another integer type does
    // not convert, which keeps a value of the wrong width from being written through it.
    int IniQueryValue(const char *value, unsigned long *number);

protected:
    ztcApplication(void);
    explicit ztcApplication(ZTEnvironment *environment);
    // Replaces the pointer only; the environment held before is not released.
    void ztEnv(ZTEnvironment *environment) { environment_ = environment; }

private:
    ztcString *name_ = nullptr;
    ZTEnvironment *environment_ = nullptr;
    HINSTANCE instance_ = nullptr;
    void *key_ = nullptr;
    bool started_ = false;     // this object started the library
    static ztcApplication *self_;
};

// ---------------------------------------------------------------------------
// Palettes and dialogs

enum : unsigned short {
    // Of type unsigned short, as gadget ids are. Items that a dialog adds itself should keep clear
    // of 32100 to 32102, or they cannot be told apart from these.
    ZTC_OkButton = 32101,
    ZTC_CancelButton = 32102,
    ZTC_ButtonGroup = 32100,
};

// Abstract: a subclass must supply Handler. Library callbacks are plain functions without an
// object, so RoutineCallback is static, and objectOf leads from a ZTPalette back to the object, or
// to null for a palette that does not belong to the layer.
class ZT_API ztcPalette {
public:
    ZTC_MEMORY
    ztcPalette(ZTEnvironment *env, const char *title);
    ztcPalette(ZTEnvironment *env, unsigned long titleId);
    ztcPalette(ztcApplication *app, const char *title);
    ztcPalette(ztcApplication *app, unsigned long titleId);
    // The constructors differ in their first argument's pointer type alone, so a palette without a
    // parent cannot be made by passing a bare nullptr; cast it to the type meant.
    ztcPalette(ztcPalette *parent, const char *title);
    ztcPalette(ztcPalette *parent, unsigned long titleId);
    // A palette still shown is closed: its events never reach a destroyed object.
    virtual ~ztcPalette();
    ztcPalette(const ztcPalette &) = delete;
    ztcPalette &operator=(const ztcPalette &) = delete;

    virtual int DoModal(int allowJobs);
    virtual int DoFloater(unsigned long sharePaletteId);
    virtual int DoFixed(void);
    // Values after tag reach the function unconverted. Give tags and values in the width expected:
    // where unsigned long has 64 bits, a plain int may be misread.
    virtual int DoDocument(unsigned long tag, ...);
    virtual void Refresh(void);
    virtual void Close(void);
    // Kept apart from construction: a virtual call made in the base constructor would not reach
    // the subclass, whose fields do not exist yet at that point.
    virtual void Initialize(unsigned short placement, short relativeTo);
    virtual void Update(void);
    virtual int Handler(ZTEvent *event) = 0;

    ZTPalette *palette(void) const { return palette_; }
    ztcPalette *parentPal(void) const { return parent_; }
    ZTEnvironment *ztEnv(void) const { return environment_; }
    unsigned long id(void) const { return id_; }
    const char *title(void) const { return title_; }
    long stdGap(void) const { return stdGap_; }
    long gadWidth(void) const { return gadWidth_; }
    // Stores the number, cut to 32 bits, and touches no item already built; set it before adding
    // the gadgets that are to use it.
    void gadWidth(long width) { gadWidth_ = int32_t(width); }
    long gadHeight(void) const { return gadHeight_; }
    long groupMargin(void) const { return groupMargin_; }
    long infoWidth(void) const { return infoWidth_; }
    unsigned long SetAsCurrentPalette(void);
    void SetCurrentPalette(unsigned long id);

    // The result of the dialog shown last (1 OK, 0 Cancel).
    static long dialogResult(void) { return dialogResult_; }
    // One value for all palettes: a second dialog shown before the first one's answer is read
    // replaces it. Read the result straight after the dialog ends.
    static void dialogResult(long result) { dialogResult_ = int32_t(result); }
    static void RoutineCallback(ZTEvent *event);

protected:
    void BuildUpPalette(void);
    // The palette object routed to by a palette of the layer, else null.
    static ztcPalette *objectOf(ZTPalette *palette);

private:
    void InitClass(const char *title);
    void InitClass(unsigned long titleId);
    bool build();

    // Null at first, so palette() can return null for an object that has not been shown yet.
    ZTPalette *palette_ = nullptr;
    ztcPalette *parent_ = nullptr;
    ZTEnvironment *environment_ = nullptr;
    // Room for 255 characters and the closing zero. The array lies inside the object, so the
    // pointer from title() ends with the palette.
    char title_[256] = {};
    int32_t stdGap_ = 0;
    int32_t gadWidth_ = 0, gadHeight_ = 0;
    int32_t groupMargin_ = 0;
    int32_t infoWidth_ = 0;
    uint32_t id_ = 0;
    static uint32_t nextPaletteId_;
    static int32_t dialogResult_;
};

// Supplies Handler, so unlike its base it can be used without subclassing; OnOk and OnCancel are
// the places to add behaviour for the two buttons.
class ZT_API ztcDialog : public ztcPalette {
public:
    // The base constructor has finished its own set-up before this body runs. InitClass() is the
    // dialog's private one without arguments, which hides the base versions; each constructor
    // calls it so that all dialogs start alike.
    ztcDialog(ZTEnvironment *env, const char *title) : ztcPalette(env, title) { InitClass(); }
    ztcDialog(ZTEnvironment *env, unsigned long titleId) : ztcPalette(env, titleId) { InitClass(); }
    ztcDialog(ztcApplication *app, const char *title) : ztcPalette(app, title) { InitClass(); }
    ztcDialog(ztcApplication *app, unsigned long titleId) : ztcPalette(app, titleId) { InitClass(); }
    ztcDialog(ztcPalette *parent, const char *title) : ztcPalette(parent, title) { InitClass(); }
    ztcDialog(ztcPalette *parent, unsigned long titleId) : ztcPalette(parent, titleId) { InitClass(); }

    void Initialize(unsigned short placement, short relativeTo) override;
    void Update(void) override;
    // A subclass that overrides this again replaces the dialog's own event handling, unless it
    // passes the events on to ztcDialog::Handler.
    int Handler(ZTEvent *event) override;
    virtual int OnOk(void);
    virtual int OnCancel(void);

    ZTGadgetSize buttonSize(void) { return buttonSize_; }
    // Stores the size and nothing more; buttons that exist already are not resized.
    void buttonSize(ZTGadgetSize size) { buttonSize_ = size; }

protected:
    void SetButtonState(int buttonId, int shown);

private:
    void InitClass(void);
    // Both buttons are on from the start, so a dialog with one button has to switch the other off.
    int32_t hasOk_ = 1;
    int32_t hasCancel_ = 1;
    ZTGadgetSize buttonSize_ = ZTSizeQuarter;
};

class ZT_API ztcAskStringValue : public ztcDialog {
public:
    ztcAskStringValue(ZTEnvironment *env, unsigned long titleId, unsigned long promptId, int maxLength,
                      const char *initialText);
    ~ztcAskStringValue() override;

    void Initialize(unsigned short placement, short relativeTo) override;
    void Update(void) override;
    int OnOk(void) override;
    char *theValue(void);

private:
    int32_t maxLength_;
    uint32_t promptId_;
    // Held by value, so the text goes with the dialog object; copy what must be kept longer.
    ztcString value_;
};

// ---------------------------------------------------------------------------
// Gadgets and views

class ZT_API ztcGadget {
public:
    ZTC_MEMORY
    ztcGadget(ztcPalette *palette, unsigned short id);
    // The item is unlinked first: its events never reach a destroyed object.
    virtual ~ztcGadget();
    ztcGadget(const ztcGadget &) = delete;
    ztcGadget &operator=(const ztcGadget &) = delete;

    virtual void Initialize(unsigned short placement, short relativeTo);
    virtual void Update(void);
    virtual int EventHandler(ZTCustomEvent *event);
    virtual int OnSetup(ZTCustomEvent *event);
    virtual int OnCleanUp(ZTCustomEvent *event);
    // With OnDestroy and OnRedraw this is the minimum a gadget must define before it can be
    // created; the other handlers have a default in this class.
    virtual int OnCreate(const ZTCustomEvent *event) = 0;
    virtual int OnDestroy(void) = 0;
    // Const: drawing cannot change the gadget's fields. Data behind a pointer member, such as
    // state_ in ztcTab, is not covered by that and can still be written.
    virtual int OnRedraw(int entire, int disabled) const = 0;
    virtual int OnDrawDisabled(ZTCustomEvent *event);
    virtual int OnMouseDown(ZTCustomEvent *event);
    virtual int OnMouseUp(ZTCustomEvent *event);
    virtual int OnMouseMove(ZTCustomEvent *event);
    virtual int OnMovedInside(ZTCustomEvent *event);
    virtual int OnMovedOutside(ZTCustomEvent *event);
    virtual int OnKey(ZTCustomEvent *event);
    virtual int OnTick(ZTCustomEvent *event);
    virtual int OnSetSize(ZTCustomEvent *event);
    virtual int OnGetSize(ZTCustomEvent *event);
    virtual int OnUser(ZTCustomEvent *event);
    virtual int OnSetState(ZTCustomEvent *event);

    // The values after tag are not converted by the compiler, so each must already have the type
    // its tag expects.
    void AddGadget(unsigned short placement, short relativeTo, unsigned long tag, ...);
    unsigned short id(void) const { return id_; }
    // Changes the number held here and nothing else; an item already added keeps its old id. Set
    // it before the item is added.
    void id(unsigned short id) { id_ = id; }
    // Gives 0 while there is no item, so a layout computed before the gadget has been added sees
    // an empty area, not an error.
    int width(void) const { return item_ ? item_->width : 0; }
    int height(void) const { return item_ ? item_->height : 0; }
    ztcPalette *parent(void) const { return palette_; }
    ZTItem *item(void) const { return item_; }
    // Not virtual itself, but it calls the virtual Update, so overriding Update changes both.
    void Refresh(void) { Update(); }

    static int RoutineCallback(ZTCustomEvent *event);

protected:
    ZTItem *item_ = nullptr;
    uint16_t id_ = 0;
    ztcPalette *palette_ = nullptr;
    // Shared by all gadgets and 16 bits wide: counting past 65535 starts again at 0.
    static uint16_t nextGadgetId_;
    static ztcGadget *self_;
};

// Defines the gadget's required handlers but adds two of its own, OnNativeCreated and
// OnNativeKept, so it remains abstract until a subclass supplies them.
class ZT_API ztcView : public ztcGadget {
public:
    explicit ztcView(ztcPalette *palette);
    ztcView(ztcPalette *palette, int (*customFunction)(ZTCustomEvent *));
    ~ztcView() override;

    void Initialize(unsigned short placement, short relativeTo) override;
    int OnSetup(ZTCustomEvent *event) override;
    int OnCleanUp(ZTCustomEvent *event) override;
    int OnCreate(const ZTCustomEvent *event) override;
    int OnDestroy(void) override;
    int OnRedraw(int entire, int disabled) const override;
    virtual long Handler(ZTCustomEvent *event);
    virtual int OnNativeCreated(ZTCustomEvent *event) = 0;
    virtual int OnNativeKept(ZTCustomEvent *event) = 0;
    virtual int OnDrawEntire(ZTCustomEvent *event);
    virtual int OnDrawUpdate(ZTCustomEvent *event);

    ztcView *currentView(void) const { return currentView_; }
    // The field is static: setting it through one view changes what currentView() returns for all
    // of them.
    void currentView(ztcView *view) { currentView_ = view; }
    static int ViewCallbackProc(ZTCustomEvent *event);

private:
    void InitClass(void);
    int (*customFunction_)(ZTCustomEvent *) = nullptr;
    static ztcView *currentView_;
};


// ---------------------------------------------------------------------------
// Ready-made gadgets

class ZT_API ztcDisplayText : public ztcGadget {
public:
    ztcDisplayText(ztcPalette *palette, unsigned short id, int framed, int centred, unsigned long capacity);
    ~ztcDisplayText() override;
    // Added with AddGadget and tags: Initialize adds nothing.
    void Initialize(unsigned short placement, short relativeTo) override;
    int OnCreate(const ZTCustomEvent *) override { return 1; }
    int OnDestroy(void) override { return 1; }
    int OnRedraw(int entire, int disabled) const override;
    void SetTextAndTitle(const char *text, const char *title);
    const char *text(void) const { return text_; }
    // Title and text are told apart by pointer. While text_ equals buffer_, which includes both
    // being null, there is no title and the result is "", never null; once they differ, the title
    // is what starts at buffer_. text() has no such fallback and can return null.
    const char *titleText(void) const { return text_ != buffer_ ? buffer_ : ""; }
    unsigned long bufferSize(void) const { return size_; }

private:
    int32_t framed_, centred_;
    char *buffer_ = nullptr;
    char *text_ = nullptr;
    uint32_t size_ = 0;
};

class ZT_API ztcProgressBar : public ztcGadget {
public:
    ztcProgressBar(ztcPalette *palette, unsigned short id, int width, int height, int gap);
    void Initialize(unsigned short placement, short relativeTo) override;
    int OnCreate(const ZTCustomEvent *) override { return 1; }
    int OnDestroy(void) override { return 1; }
    int OnRedraw(int entire, int disabled) const override;
    long maxValue(void) const { return maximum_; }
    void maxValue(long value) { maximum_ = int32_t(value); }
    long progressValue(void) const { return progress_; }
    // Neither checked against the maximum nor followed by a redraw: progressValue(150) with a
    // maximum of 100 is stored as 150. Call Refresh after changing the values.
    void progressValue(long value) { progress_ = int32_t(value); }

protected:
    int32_t height_, width_, gap_;

private:
    // Both begin at 0, so a maximum of 0 is a state the drawing can meet until maxValue is set.
    int32_t maximum_ = 0, progress_ = 0;
};

class ZT_API ztcTab : public ztcGadget {
public:
    ztcTab(ztcPalette *palette, unsigned short id, int width, int height, int gap, unsigned long choicesId);
    ~ztcTab() override;
    void Initialize(unsigned short placement, short relativeTo) override;
    void Update(void) override { ztcGadget::Update(); }
    int EventHandler(ZTCustomEvent *event) override;
    int OnCreate(const ZTCustomEvent *) override { return 1; }
    int OnDestroy(void) override { return 1; }
    int OnRedraw(int entire, int disabled) const override;
    int SetActiveTab(unsigned long tab);
    // Returns 0 when there is no state as well as when tab 0 is active; the caller cannot tell the
    // two apart.
    unsigned long activeTab(void) const { return state_ ? state_[0] : 0; }

    long getTextGap(ZTDrawInfo *context) const;
    // Integer division rounds down: a tab 25 high gets a slope 12 wide, and one of height 1 gets
    // none.
    long getSlopeWidth(long height) const { return height / 2; }
    long drawTab(ZTDrawInfo *context, const char *title, long x, long height, int active) const;
    void calcTabParams(ZTDrawInfo *context, Node *firstTab, long width, long height, double *scale,
                       long *extra) const;
    unsigned long findTab(ZTDrawInfo *context, List *tabs, unsigned long active, long width, long height, long px,
                          long py) const;

private:
    int32_t height_, width_, gap_;
    uint32_t choicesId_;
    // Reached through a pointer, so const methods may change the two entries. Entry 0 is the one
    // activeTab() reports.
    uint32_t *state_ = nullptr;  // the active tab, the tab pressed
};

class ZT_API ztcTextBox : public ztcGadget {
public:
    // The fixed size of texts_ and flags_, independent of the lines_ given to the constructor.
    // Valid line numbers run from 0 to 39.
    static constexpr int Lines = 40;
    ztcTextBox(ztcPalette *palette, unsigned short id, long lines, long columns, int width, int gap, int inverted);
    ~ztcTextBox() override;
    void Initialize(unsigned short placement, short relativeTo) override;
    void Update(void) override { ztcGadget::Update(); }
    int EventHandler(ZTCustomEvent *event) override;
    int OnCleanUp(ZTCustomEvent *event) override;
    int OnCreate(const ZTCustomEvent *) override { return 1; }
    int OnDestroy(void) override { return 1; }
    int OnRedraw(int entire, int disabled) const override;
    int OnDrawDisabled(ZTCustomEvent *event) override;
    int OnMouseDown(ZTCustomEvent *event) override;
    int OnMouseUp(ZTCustomEvent *event) override;
    int OnSetSize(ZTCustomEvent *event) override;

    void SetInfoGadgetState(long line, unsigned long flags, const char *format, ...);
    void SetInfoGadgetState(long line, unsigned long flags, unsigned long formatId, ...);
    long GetTotalTime(void) { return totalTime_; }
    void SetTotalTime(long time) { totalTime_ = int32_t(time); }
    long GetElapTime(void) { return elapsedTime_; }
    void SetElapTime(long time) { elapsedTime_ = int32_t(time); }
    long GetInfoColumns(void) { return columns_; }
    // Null has two meanings: the number is out of range, such as -1 or 40, or the line has no
    // text. Check before using it.
    const char *lineText(long line) const { return line >= 0 && line < Lines ? texts_[line] : nullptr; }
    // An invalid line gives 0, the same as a valid line without flags.
    unsigned long lineFlags(long line) const { return line >= 0 && line < Lines ? flags_[line] : 0; }

private:
    void setLine(long line, unsigned long flags, const char *text);
    void freeLines(void);
    int32_t lines_, columns_, width_, gap_;
    int32_t totalTime_ = 0, elapsedTime_ = 0;
    int32_t inverted_;
    // Indexed like flags_, so an entry of each belongs to one line. All pointers start as null.
    char *texts_[Lines] = {};
    uint32_t flags_[Lines] = {};
};


class ZT_API ztcProxy : public ztcGadget {
public:
    ztcProxy(ztcPalette *palette, unsigned short id, long width, long height, int gap);
    ~ztcProxy() override;
    void Initialize(unsigned short placement, short relativeTo) override;
    int OnCreate(const ZTCustomEvent *) override { return 1; }
    int OnDestroy(void) override { return 1; }
    int OnRedraw(int entire, int disabled) const override;
    int DisplayBitmap(ZTBitmap *bitmap, ZTClip *clip, unsigned long flags);
    void SetAspectRatio(double aspect) { aspect_ = aspect; }
    void SetBGColor(unsigned long colour) { background_ = uint32_t(colour); }
    // Hides ztcGadget::width() and is not virtual: here the answer is the stored width_, while a
    // call through a ztcGadget pointer gives the width of the item, or 0 without one. The same
    // holds for height().
    long width(void) const { return width_; }
    long height(void) const { return height_; }
    // Lent to the caller and null until there is a picture; the proxy keeps the pointer, so do not
    // free it.
    const ZTNativeBitmap *picture(void) const { return picture_; }

private:
    int32_t height_, width_, gap_;
    ZTNativeBitmap *picture_ = nullptr;
    // About 4 to 3, as in 640 / 480 = 1.333; used until SetAspectRatio replaces it. That call
    // stores the value unchecked, including 0.
    double aspect_ = 1.333;
    uint32_t background_;
};

enum HitPartZT : int32_t {
    ZTHitNone = 0,
    ZTHitRange = 1,   // the bar: the whole range moves
    ZTHitStart = 2,   // the start handle
    ZTHitEnd = 3,     // the end handle
};

class ZT_API ztcFrameRange : public ztcGadget {
public:
    ztcFrameRange(ztcPalette *palette, unsigned short id, int width, int height, int gap, ZTTimeUnits units);
    ~ztcFrameRange() override;
    void Initialize(unsigned short placement, short relativeTo) override;
    void Update(void) override { ztcGadget::Update(); }
    int EventHandler(ZTCustomEvent *event) override;
    int OnCreate(const ZTCustomEvent *) override { return 1; }
    int OnDestroy(void) override { return 1; }
    // Satisfies the base class and draws nothing. drawStrip is not const and therefore cannot be
    // called from here.
    int OnRedraw(int, int) const override { return 1; }
    HitPartZT GetHitPart(void) { return hit_; }

private:
    void drawStrip(void);
    int32_t height_, width_, gap_;
    ZTTimeUnits units_;
    ZTNativeBitmap *strip_ = nullptr;
    HitPartZT hit_ = ZTHitNone;
    int32_t margin_ = 0;
    int32_t pressX_ = 0, pressStart_ = 0, pressEnd_ = 0, pressXs_ = 0, pressXe_ = 0;
};

// ---------------------------------------------------------------------------
// Jobs, threads and events

class ZT_API ztcJob {
public:
    ZTC_MEMORY
    ztcJob(void) = default;
    virtual ~ztcJob();
    ztcJob(const ztcJob &) = delete;
    ztcJob &operator=(const ztcJob &) = delete;

    virtual int JobStart(ZTJob *job);
    virtual int JobRoutine(ZTJob *job) = 0;
    virtual int JobAbort(ZTJob *job);

    int AddJobA(void);
    void StartJob(long value);
    void AbortJob(void);
    void RemoveJob(void);
    int JobAborted(void) const;
    int JobIsRunning(void) const;
    void JobIsRunning(int running);
    int jobPending(void) const;
    void jobPending(int pending);
    ZTJob *job(void) const { return job_; }
    // Asks about all jobs of the library, not about this object; for a single job use
    // JobIsRunning.
    static int AnyJobsBusy(void) { return AnyJobsBusyZT(); }
    static int AnyMsgsWaiting(void) { return AnyMsgsWaitingZT(); }
    static int JobRoutineCallback(ZTJob *job, unsigned long message);

private:
    // Null at first, and job() hands it out unchecked, so test it before use.
    ZTJob *job_ = nullptr;
};

enum : unsigned long {
    // Success is 0, so do not use the result as a truth value: if (event.WaitFor(100)) is entered
    // on the timeout. The values equal WAIT_OBJECT_0 and WAIT_TIMEOUT of Windows.
    ZTC_WaitObject0 = 0,       // the event was set
    ZTC_WaitTimeout = 258,     // the time passed first
};

class ZT_API ztcEvent {
public:
    ZTC_MEMORY
    ztcEvent(void);
    ~ztcEvent();
    ztcEvent(const ztcEvent &) = delete;
    ztcEvent &operator=(const ztcEvent &) = delete;

    void Set(void);
    void Reset(void);
    unsigned long WaitFor(unsigned long milliseconds);

private:
    void *handle_ = nullptr;
};

class ZT_API ztcThread {
public:
    ZTC_MEMORY
    ztcThread(void);
    explicit ztcThread(ztcApplication *app);
    // A thread still running is stopped and waited for before the object goes.
    virtual ~ztcThread();
    ztcThread(const ztcThread &) = delete;
    ztcThread &operator=(const ztcThread &) = delete;

    virtual int Initialize(void);
    // Does one round of work and has to return for run_ to be looked at again. A Run that blocks
    // holds up Stop, Join and the destructor for just as long.
    virtual int Run(void) = 0;
    virtual void CleanUp(void);

    int Start(void);
    // Gives no sign that the thread has ended. Before releasing anything Run or CleanUp uses,
    // follow it with WaitFinished.
    void Stop(void);
    // -15 (idle), -2, -1, 0, 1, 2 or 15 (time-critical); other values are
    // ignored. A level the system refuses (raising a thread needs the right
    // to) leaves the thread as it was with the error code ZTERR_AccessDenied;
    // without a running thread the error code is ZTERR_General.
    void SetPriority(int priority);
    ztcApplication *GetApp(void) const { return app_; }
    int hasMultiProcessor(void) const { return multiProcessor_; }
    // Waits for the thread's CleanUp; ZTC_WaitObject0 or ZTC_WaitTimeout.
    unsigned long WaitFinished(unsigned long milliseconds) { return finished_.WaitFor(milliseconds); }
    static void ThreadEntry(void *object);

protected:
    // Stops the thread and waits until it has ended; for a subclass's
    // destructor, so that Run never runs on a half-destroyed object.
    void Join(void);

private:
    void *thread_ = nullptr;
    // Atomic because one thread writes it while another reads it; with a plain integer that would
    // be a data race, and the compiler could read it once and loop for ever.
    std::atomic<int32_t> run_{0};  // read once per round by the thread
    int32_t multiProcessor_ = 0;
    // Part of the object the thread works on, one more reason why the object must not be destroyed
    // before the thread has finished with it.
    ztcEvent finished_;
    ztcApplication *app_ = nullptr;
    static ztcThread *self_;
};

#endif
