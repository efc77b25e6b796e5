// The file dialog palette. The list shows the folder's folders (with a final
// "/") and then its files that pass the chosen filter. The name field takes a
// file name, a relative or absolute path or "~"; a folder typed or chosen is
// entered, a file is the answer. Keyboard: Tab between the fields, the arrows
// move through the list also from the name field, typing in the list finds a
// row, typing in the name field selects the first row it starts, Return
// accepts, Escape cancels, Backspace in the list goes up a folder.
#include "gui/dialogs/file_dialog.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Locale/ZTLibStr.h"
#include "gui/dialogs/folder_view.h"
#include "gui/loop/input_state.h"
#include "gui/windows/window_controls.h"
#include "gui/windows/window_layer.h"
#include "zt_gui.h"

namespace zt::dialogs {

namespace {

constexpr long ListWidth = 480;
constexpr long ListHeight = 300;
constexpr unsigned long NameRoom = 1023;  // the name buffer is 1024 bytes
constexpr long ButtonPadding = 16;        // room beside a button's label

struct Dialog {
    DialogRequest request;
    ZTPalette *palette = nullptr;
    std::string folder;
    size_t filter = 0;
    bool hidden = false;
    FolderView view;
    std::string message;
    bool typing = false;  // the list follows the name field: leave the field alone
    bool painted = false;
    ZTItem *focus = nullptr;  // the field Tab moves on from (a control's own Tab handling may move it first)
    DialogAnswer answer;
};

Dialog *active = nullptr;  // the dialog shown now (a nested one hides the outer one meanwhile)
DialogObserver observer = nullptr;

const char *text(unsigned long id, const char *fallback) {
    const char *t = GetStringZT(id);
    return t && *t ? t : fallback;
}

ZTItem *item(Dialog &d, unsigned short id) { return FindItem2ZT(d.palette, id); }

void repaint(Dialog &d, unsigned short id) {
    if (ZTItem *i = item(d, id)) UpdateGadgetZT(i);
}

std::string nameField(Dialog &d) {
    ZTItem *i = item(d, FD_Name);
    return i && i->textBuffer ? std::string(i->textBuffer) : std::string();
}

void setNameField(Dialog &d, const std::string &name) {
    SetCurrentPaletteZT(d.palette);
    SetTextGadgetStateZT(FD_Name, name.substr(0, NameRoom).c_str());
}

void setMessage(Dialog &d, std::string message) {
    d.message = std::move(message);
    repaint(d, FD_Message);
}

const ShownEntry *selectedEntry(Dialog &d) {
    ZTItem *list = item(d, FD_List);
    if (!list || list->state < 0 || size_t(list->state) >= d.view.entries.size()) return nullptr;
    return &d.view.entries[size_t(list->state)];
}

void relist(Dialog &d) {
    const Filter *f = d.request.kind == DialogKind::Folder ? nullptr : &d.request.filters[d.filter];
    d.view = viewFolder(d.folder, f, d.hidden, d.request.kind == DialogKind::Folder);
    List rows;
    NewList(&rows);
    uint32_t id = 1;
    for (const ShownEntry &e : d.view.entries)
        if (Node *n = Add_Node(&rows, e.folder ? (e.name + "/").c_str() : e.name.c_str())) n->id = id++;
    if (ZTItem *list = item(d, FD_List)) {
        ModifyItemZT(list, ZTGA_ChoiceList, reinterpret_cast<unsigned long>(&rows), TagDone);
        SetGadgetStateZT(list, d.view.entries.empty() ? -1.0 : 0.0);
        UpdateGadgetZT(list);
    }
    Free_List(&rows);
    repaint(d, FD_Folder);
    if (d.view.error) {
        char said[512];
        std::snprintf(said, sizeof said, text(ZTS_FolderUnreadable, "This folder cannot be read: %s"),
                      std::strerror(d.view.error));
        setMessage(d, said);
    } else {
        setMessage(d, "");
    }
}

void enter(Dialog &d, const std::string &folder) {
    d.folder = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    if (d.request.kind != DialogKind::Folder) setNameField(d, "");
    relist(d);
}

void finish(Dialog &d, std::string path) {
    d.answer.accepted = true;
    d.answer.path = std::move(path);
    d.answer.filterIndex = d.filter;
    ClosePaletteZT(d.palette);
}

bool hasDot(const std::string &path) {
    size_t slash = path.rfind('/');
    return path.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
}

// The name field (or the selected row when it is empty) as the user's choice.
void accept(Dialog &d) {
    std::string typed = nameField(d);
    bool folderDialog = d.request.kind == DialogKind::Folder;
    if (folderDialog && typed == text(ZTS_ThisFolder, "This Folder")) typed.clear();
    if (typed.empty()) {
        const ShownEntry *row = selectedEntry(d);
        if (row && row->folder && !folderDialog) return enter(d, d.folder + row->name);
        if (folderDialog) return finish(d, d.folder);
        if (!row) return;
        typed = row->name;
    }
    std::string path = absolutePath(d.folder, typed);
    if (isFolder(path)) return enter(d, path);
    char said[1400];
    if (folderDialog || d.request.kind == DialogKind::Open) {
        if (folderDialog || !leadsToFile(path)) {
            std::snprintf(said, sizeof said,
                          folderDialog ? text(ZTS_NoSuchFolder, "The folder '%s' does not exist.")
                                       : text(ZTS_NoSuchFile, "There is no file named '%s' here."),
                          typed.c_str());
            return setMessage(d, said);
        }
        return finish(d, path);
    }
    // Saving.
    std::string into = folderOf(path);
    if (!isFolder(into)) {
        std::snprintf(said, sizeof said, text(ZTS_NoSuchFolder, "The folder '%s' does not exist."), into.c_str());
        return setMessage(d, said);
    }
    if (path.back() == '/') return;
    std::string extension = defaultExtension(d.request.filters[d.filter]);
    if (!extension.empty() && !hasDot(path)) path += extension;
    // Asked with the text itself: a string table without it must not mean "replace".
    const char *question = text(ZTS_ReplaceFile, "This file already exists.\nDo you want to replace it?");
    if (exists(path) && !AskUser2ZT(nullptr, nullptr, "%s", question)) return;  // the dialog stays as the user left it
    finish(d, path);
}

void moveSelection(Dialog &d, int by) {
    ZTItem *list = item(d, FD_List);
    if (!list || d.view.entries.empty()) return;
    int row = std::clamp(list->state + by, 0, int(d.view.entries.size()) - 1);
    SetGadgetStateZT(list, row);
    UpdateGadgetZT(list);
    const ShownEntry &e = d.view.entries[size_t(row)];
    if (d.request.kind != DialogKind::Folder) setNameField(d, e.folder ? "" : e.name);
}

// The first row that starts with the typed name, ignoring case.
void followTyping(Dialog &d) {
    std::string typed = nameField(d);
    ZTItem *list = item(d, FD_List);
    if (!list || typed.empty() || typed.find('/') != std::string::npos) return;
    for (size_t i = 0; i < d.view.entries.size(); ++i)
        if (strncasecmp(d.view.entries[i].name.c_str(), typed.c_str(), typed.size()) == 0) {
            d.typing = true;
            SetGadgetStateZT(list, double(i));
            UpdateGadgetZT(list);
            d.typing = false;
            return;
        }
}

void onGadget(Dialog &d, ZTItem *it, uint32_t qualifiers) {
    if (qualifiers & ZTQ_FieldEntered) d.focus = it;
    switch (uint16_t(it->node.id)) {
    case FD_Up: enter(d, parentFolder(d.folder)); break;
    case FD_Hidden:
        d.hidden = it->state != 0;
        relist(d);
        break;
    case FD_List: {
        const ShownEntry *row = selectedEntry(d);
        if (!row || (qualifiers & ZTQ_FieldEntered)) break;
        if (qualifiers & ZTQ_DoubleClick) {
            if (row->folder) enter(d, d.folder + row->name);
            else accept(d);
            break;
        }
        if (d.request.kind != DialogKind::Folder && !d.typing) setNameField(d, row->folder ? "" : row->name);
        break;
    }
    case FD_Name:
        if (qualifiers & ZTQ_FieldChanged) followTyping(d);
        if ((qualifiers & ZTQ_FieldCommitted) &&
            (zt::gui::input().keyInControls == ZTKEY_Return || zt::gui::input().keyInControls == ZTKEY_KeypadEnter))
            accept(d);
        break;
    case FD_Type:
        if (it->state >= 1 && size_t(it->state) <= d.request.filters.size()) {
            d.filter = size_t(it->state - 1);
            relist(d);
        }
        break;
    case FD_Accept: accept(d); break;
    case FD_Cancel: ClosePaletteZT(d.palette); break;
    default: break;
    }
}

// Tab and Shift+Tab walk every field of the dialog, not only its text entries.
void cycleFocus(Dialog &d, bool back) {
    static const unsigned short order[] = {FD_Name, FD_List, FD_Type, FD_Hidden, FD_Up, FD_Cancel, FD_Accept};
    std::vector<ZTItem *> ring;
    for (unsigned short id : order)
        if (ZTItem *i = item(d, id); i && !(i->flags & (ZTIF_Disabled | ZTIF_Hidden))) ring.push_back(i);
    if (ring.empty()) return;
    ZTItem *now = d.focus ? d.focus : zt::gui::focusedItem(d.palette);
    auto at = std::find(ring.begin(), ring.end(), now);
    size_t i = at == ring.end() ? 0 : size_t(at - ring.begin());
    size_t n = ring.size();
    for (size_t step = 1; step <= n; ++step) {
        ZTItem *next = ring[(i + (back ? n - step : step)) % n];
        // The type list draws itself; while it is the field, the arrows step its choice.
        if (zt::gui::focusItem(next) || uint16_t(next->node.id) == FD_Type) {
            d.focus = next;
            return;
        }
    }
}

void onKey(Dialog &d, ZTEvent *e) {
    if (e->qualifiers & ZTQ_Released) return;
    if (e->code == ZTKEY_Tab && !(e->qualifiers & (ZTQ_Control | ZTQ_Alt))) {
        cycleFocus(d, e->qualifiers & ZTQ_Shift);
        e->result = 1;
        return;
    }
    // Keys a control took (the list's arrows, an open drop-down's Return) are its own.
    if (zt::gui::input().controlTookKey) return;
    ZTItem *type = item(d, FD_Type);
    if (type && d.focus == type && !zt::gui::focusedItem(d.palette)) {
        int by = (e->code == ZTKEY_Up || e->code == ZTKEY_Left) ? -1 : (e->code == ZTKEY_Down || e->code == ZTKEY_Right) ? 1 : 0;
        if (by) {
            int choice = std::clamp(int(d.filter) + by, 0, int(d.request.filters.size()) - 1);
            SetGadgetStateZT(type, choice + 1);
            UpdateGadgetZT(type);
            d.filter = size_t(choice);
            relist(d);
            e->result = 1;
            return;
        }
    }
    switch (e->code) {
    case ZTKEY_Return:
    case ZTKEY_KeypadEnter: accept(d); break;
    case ZTKEY_Escape: ClosePaletteZT(d.palette); break;
    case ZTKEY_Up: moveSelection(d, -1); break;
    case ZTKEY_Down: moveSelection(d, 1); break;
    case ZTKEY_PageUp: moveSelection(d, -10); break;
    case ZTKEY_PageDown: moveSelection(d, 10); break;
    case ZTKEY_Backspace: enter(d, parentFolder(d.folder)); break;
    default: return;
    }
    e->result = 1;
}

void callback(ZTEvent *e) {
    Dialog *d = active;
    if (!d || e->palette != d->palette) return;
    if (observer) {
        observer(d->palette, e);
        if (active != d || !FindPaletteZT(d->palette)) return;
    }
    if (e->kind == ZTEV_Gadget) onGadget(*d, reinterpret_cast<ZTItem *>(e->data), e->qualifiers);
    else if (e->kind == ZTEV_Key) onKey(*d, e);
}

// The folder shown and the reason a folder or name cannot be used: one line
// of text each, cut at the gadget's edge.
int caption(ZTCustomEvent *e) {
    if (e->kind != ZTCE_Draw && e->kind != ZTCE_Update) return 1;
    Dialog *d = active;
    if (!d) return 1;
    const std::string &line = uint16_t(e->item->node.id) == FD_Folder ? d->folder : d->message;
    ZTDrawInfo *dc = DrawBeginZT(e->item);
    if (!dc) return 1;
    long w = e->item->width, h = e->item->height;
    SetPenZT(dc, ZTPenBase + 1);
    FillRectZT(dc, 0, 0, w - 1, h - 1);
    SetClipRectZT(dc, 0, 0, w, h);
    SetPenZT(dc, ZTPenBase + 7);
    SetTextTransparencyZT(dc, 1);
    long th = GetTextHeightZT(dc, "Ag");
    DrawTextZT(dc, line.c_str(), 2, (h - th) / 2);
    DrawEndZT(dc);
    // The message line is painted after the list: the dialog is on screen whole.
    if (uint16_t(e->item->node.id) == FD_Message && !d->painted && observer) {
        d->painted = true;
        ZTEvent shown{};
        shown.kind = ZTEV_Shown;
        shown.palette = d->palette;
        shown.data = reinterpret_cast<unsigned long>(d->palette);
        observer(d->palette, &shown);
    }
    return 1;
}

// A sixth of the grid, or wider where a label (a translated one, or a large
// UI font) would not fit in that.
unsigned long buttonWidth(std::initializer_list<const char *> labels) {
    long width = long(GetGadgetWidthZT(ZTGadgetButton, ZTSizeSixth));
    for (const char *label : labels) width = std::max(width, long(wl::textWidth(wl::UIFont::Standard, label)) + ButtonPadding);
    return (unsigned long)width;
}

bool build(Dialog &d) {
    const DialogRequest &r = d.request;
    bool folderDialog = r.kind == DialogKind::Folder;
    if (!InitPaletteZT()) return false;
    InitGroupZT();
    long lineHeight = GetGadgetHeightZT(ZTGadgetText, ZTSizeStandard);
    unsigned long customFn = reinterpret_cast<unsigned long>(caption);
    AddGadgetZT(FD_Folder, 0, 0, ZTGadgetCustom, ZTSizeStandard, "", ZTGA_CustomFunc, customFn, ZTGA_Width,
                (unsigned long)(ListWidth - 160), ZTGA_Height, (unsigned long)lineHeight, TagDone);
    const char *upText = text(ZTS_ButtonUp, "Up");
    AddGadgetZT(FD_Up, 0x0402, FD_Folder, ZTGadgetButton, ZTSizeSixth, upText, ZTGA_Width, buttonWidth({upText}),
                TagDone);
    AddGadgetZT(FD_Hidden, 0x0402, FD_Up, ZTGadgetCheckBox, ZTSizeStandard, text(ZTS_ShowHidden, "Hidden files"),
                TagDone);
    AddGadgetZT(FD_List, 0x0204, FD_Folder, ZTGadgetList, ZTSizeStandard, "", ZTGA_Width, (unsigned long)ListWidth,
                ZTGA_Height, (unsigned long)ListHeight, TagDone);
    AddGadgetZT(FD_Message, 0x0204, FD_List, ZTGadgetCustom, ZTSizeStandard, "", ZTGA_CustomFunc, customFn,
                ZTGA_Width, (unsigned long)ListWidth, ZTGA_Height, (unsigned long)lineHeight, TagDone);
    AddGadgetZT(FD_Name, 0x0204, FD_Message, ZTGadgetText, ZTSizeStandard, "", ZTGA_Width, (unsigned long)ListWidth,
                ZTGA_MaxChars, NameRoom, TagDone);
    unsigned short above = FD_Name;
    List types;
    NewList(&types);
    if (!folderDialog) {
        uint32_t id = 1;
        for (const Filter &f : r.filters)
            if (Node *n = Add_Node(&types, f.description.c_str())) n->id = id++;
        AddGadgetZT(FD_Type, 0x0204, FD_Name, ZTGadgetCycle, ZTSizeStandard, "", ZTGA_Width,
                    (unsigned long)ListWidth, ZTGA_ChoiceList, reinterpret_cast<unsigned long>(&types), TagDone);
        above = FD_Type;
    }
    const char *acceptText = folderDialog ? text(ZTS_ButtonChoose, "Choose")
                             : r.kind == DialogKind::Save ? text(ZTS_ButtonSave, "Save")
                                                          : text(ZTS_ButtonOpen, "Open");
    // Cancel and the accept button are one width, so the pair reads as a row.
    const char *cancelText = text(ZTS_ButtonCancel, "Cancel");
    unsigned long rowWidth = buttonWidth({cancelText, acceptText});
    AddGadgetZT(FD_Cancel, 0x0206, above, ZTGadgetButton, ZTSizeSixth, cancelText, ZTGA_Width, rowWidth, TagDone);
    AddGadgetZT(FD_Accept, 0x0401, FD_Cancel, ZTGadgetButton, ZTSizeSixth, acceptText, ZTGA_Width, rowWidth,
                TagDone);
    EndGroupZT(1, 0, 0, "", TagDone);
    Free_List(&types);
    const char *title = !r.title.empty()                 ? r.title.c_str()
                        : folderDialog                    ? text(ZTS_DialogFolder, "Choose Folder")
                        : r.kind == DialogKind::Save      ? text(ZTS_DialogSave, "Save As")
                                                          : text(ZTS_DialogOpen, "Open");
    return EndPaletteZT(FileDialogPaletteId, title, ZTPA_Callback, reinterpret_cast<unsigned long>(callback),
                        ZTPA_PrefsName, reinterpret_cast<unsigned long>("File dialog"), TagDone);
}

// Starts the dialog's contents when it opens, before its modal loop runs.
void opened(Dialog &d) {
    if (ZTItem *t = item(d, FD_Type)) t->state = int32_t(d.filter + 1);
    setNameField(d, d.request.name);
    relist(d);
    if (!d.request.name.empty()) followTyping(d);
}

}  // namespace

std::string shownFolder() { return active ? active->folder : std::string(); }
std::string shownMessage() { return active ? active->message : std::string(); }
void setDialogObserver(DialogObserver o) { observer = o; }

DialogAnswer runFileDialog(const DialogRequest &request) {
    Dialog d;
    d.request = request;
    if (d.request.filters.empty()) d.request.filters = allFilesOnly();
    d.filter = std::min(request.filterIndex, d.request.filters.size() - 1);
    d.folder = request.folder.empty() ? std::string("/") : request.folder;
    if (d.folder.back() != '/') d.folder += '/';

    Dialog *outer = active;
    unsigned short current = GetCurrentPaletteZT();
    ZTPalette *currentPalette = ZTEnv ? ZTEnv->currentPalette : nullptr;
    active = &d;
    if (build(d) && SetCurrentPaletteZT(FileDialogPaletteId)) {
        d.palette = ZTEnv->currentPalette;
        opened(d);
        DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModeModal, TagDone);
    }
    active = outer;
    if (ZTEnv) {
        if (currentPalette && FindPaletteZT(currentPalette)) SetCurrentPaletteZT(currentPalette);
        else if (current) SetCurrentPaletteZT(current);
    }
    return d.answer;
}

}  // namespace zt::dialogs
