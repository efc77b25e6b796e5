// ztcPalette: a palette built by a subclass's Initialize and routed to its
// Handler through the palette's user-data field.
#include <cstdarg>
#include <cstring>
#include <vector>

#include "gui/loop/loop_state.h"
#include "zt_objects.h"

// Builds palettes from objects and runs them as modal, floating, fixed or document ones. Each Do
// method first calls build, which opens the palette, lets the virtual Initialize add the gadgets,
// and links palette and object through userData. RoutineCallback then hands events to the virtual
// Handler and may close the palette on a key. Dialogs add a button group and turn buttons and keys
// into OnOk or OnCancel, whose result travels back to DoModal in the shared dialogResult_. The
// palette can close before its object does, so palette_ is cleared or checked wherever that may
// have happened.
uint32_t ztcPalette::nextPaletteId_ = 10000;
// One result serves all palettes, so it has to be read before another dialog sets it.
int32_t ztcPalette::dialogResult_ = 0;

namespace {

// The text entry field holding the keyboard focus in the palette, if any.
bool entryHasFocus(ZTPalette *p) {
    if (!p) return false;
    for (Node *g = p->groups.head; g->succ; g = g->succ)
        for (Node *i = reinterpret_cast<ZTGroup *>(g)->items.head; i->succ; i = i->succ) {
            ZTItem *item = reinterpret_cast<ZTItem *>(i);
            if ((item->flags & ZTIF_Focus) && item->type == ZTGadgetText) return true;
        }
    return false;
}

// Holds are counted, so modal palettes can nest: two of them raise a job to 2, and it is free
// again when both have ended. The test for zero keeps a job that was added meanwhile from wrapping
// below 0.
void holdJobs(int change) {
    if (!ZTEnv) return;
    for (Node *n = ZTEnv->jobList.head; n->succ; n = n->succ) {
        ZTJob *job = reinterpret_cast<ZTJob *>(n);
        if (change > 0)
            ++job->hold;
        else if (job->hold)
            --job->hold;
    }
}

}  // namespace

ztcPalette::ztcPalette(ZTEnvironment *env, const char *title) : environment_(env) { InitClass(title); }
ztcPalette::ztcPalette(ZTEnvironment *env, unsigned long titleId) : environment_(env) { InitClass(titleId); }
ztcPalette::ztcPalette(ztcApplication *app, const char *title) : environment_(app ? app->ztEnv() : nullptr) {
    InitClass(title);
}
ztcPalette::ztcPalette(ztcApplication *app, unsigned long titleId) : environment_(app ? app->ztEnv() : nullptr) {
    InitClass(titleId);
}
ztcPalette::ztcPalette(ztcPalette *parent, const char *title) : environment_(parent ? parent->ztEnv() : nullptr) {
    InitClass(title);
    // Set after InitClass, which clears parent_.
    parent_ = parent;
}
ztcPalette::ztcPalette(ztcPalette *parent, unsigned long titleId)
    : environment_(parent ? parent->ztEnv() : nullptr) {
    InitClass(titleId);
    parent_ = parent;
}

ztcPalette::~ztcPalette() {
    // The palette outliving its object would route events to freed memory.
    if (palette_ && ZTEnv && FindPaletteZT(palette_)) {
        // With userData empty, the close event that follows finds no object, and Handler isn't
        // called on one that is being destroyed.
        palette_->userData = nullptr;
        ClosePaletteZT(palette_);
    }
    palette_ = nullptr;
}

void ztcPalette::InitClass(const char *title) {
    title_[0] = 0;
    if (title) {
        strncpy(title_, title, sizeof title_ - 1);
        // strncpy writes no terminator when the title fills the field, so a long title is cut and
        // ended here.
        title_[sizeof title_ - 1] = 0;
    }
    palette_ = nullptr;
    parent_ = nullptr;
    id_ = nextPaletteId_++;
}

void ztcPalette::InitClass(unsigned long titleId) { InitClass(GetStringZT(titleId)); }

ztcPalette *ztcPalette::objectOf(ZTPalette *palette) {
    return palette ? static_cast<ztcPalette *>(palette->userData) : nullptr;
}

// Measures the sizes that subclasses lay out with; without a style the gap is 2 and the margin 12.
void ztcPalette::Initialize(unsigned short, short) {
    ZTStyle *style = ZTEnv ? ZTEnv->style : nullptr;
    stdGap_ = style ? style->metrics[ZTSM_StdGap] : 2;
    groupMargin_ = style ? style->metrics[ZTSM_GroupMargin] : 12;
    long w = 0, h = 0;
    GetGadgetSizeZT(ZTGadgetButton, ZTSizeThird, &w, &h);
    gadWidth_ = int32_t(w);
    gadHeight_ = int32_t(h);
    long w5 = long(GetGadgetWidthZT(ZTGadgetButton, ZTSizeTwoThirds));
    long w2 = long(GetGadgetWidthZT(ZTGadgetButton, ZTSizeQuarter));
    // With a w5 of 100, a w2 of 20 and a gap of 2 this gives 100 + 50 + 2 + 10 = 162.
    infoWidth_ = int32_t(w5 + 5 * w2 / 2 + stdGap_ + 10);
}

void ztcPalette::Update(void) {
    if (palette_) RebuildPaletteZT(palette_);
}

void ztcPalette::Refresh(void) { Update(); }

void ztcPalette::Close(void) {
    if (palette_) ClosePaletteZT(palette_);
    palette_ = nullptr;
}

bool ztcPalette::build() {
    BuildUpPalette();
    return palette_ != nullptr;
}

// Leaves palette_ null on failure, which is how build learns of it. BusyZT is matched by NotBusyZT
// on both outcomes, as the one early return comes before it.
void ztcPalette::BuildUpPalette(void) {
    if (!ZTEnv) return;
    BusyZT();
    palette_ = InitPaletteZT();
    if (palette_) {
        // The base version runs first by qualified name, so the gap and button sizes are set even
        // when an override doesn't call it.
        ztcPalette::Initialize(0, -1);
        Initialize(0, -1);
        TagItem tags[] = {{ZTPA_Callback, reinterpret_cast<unsigned long>(&ztcPalette::RoutineCallback)},
                          {TagDone, 0}};
        if (EndPaletteZT(uint16_t(id_), title_, tags)) {
            // Events reach the object from here on, so the link is made only once the palette is
            // complete. The virtual Update that follows lets a subclass fill in its gadgets.
            palette_->userData = this;
            Update();
        } else {
            ClosePaletteZT(palette_);
            palette_ = nullptr;
        }
    }
    NotBusyZT();
}

// Returns after the palette has closed, with the value in dialogResult_. A palette that can't be
// built gives 0, the same answer as a cancelled one.
int ztcPalette::DoModal(int allowJobs) {
    if (!build()) return 0;
    zt::gui::LoopState &loop = zt::gui::loop();
    // The loop state is saved and put back as a whole. With a depth of 3 and 2 nested pumps, the
    // modal loop sees 0 and 1, and the caller finds 3 and 2 again.
    const int depth = loop.loopDepth, pumps = loop.nestedPumps;
    const bool stepsJobs = loop.modalStepsJobs;
    if (allowJobs) {
        // The modal loop runs as an outermost one: it steps the jobs that are
        // stepped while held, even when opened from inside AdvanceGUIZT.
        if (loop.nestedPumps > 0) --loop.nestedPumps;
        loop.loopDepth = 0;
        loop.modalStepsJobs = true;
    }
    holdJobs(+1);
    DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModeModal, ZTPA_Flags, (unsigned long)ZTPF_NoClose, TagDone);
    holdJobs(-1);
    if (allowJobs) {
        loop.loopDepth = depth;
        loop.nestedPumps = pumps;
        loop.modalStepsJobs = stepsJobs;
    }
    // The modal loop ends with the palette closed; never keep its address.
    if (palette_ && !FindPaletteZT(palette_)) palette_ = nullptr;
    return dialogResult_;
}

int ztcPalette::DoFloater(unsigned long sharePaletteId) {
    if (!build()) return 0;
    // The third entry is a spare slot: it ends the list unless a palette to share is given, and
    // then the fourth one does.
    TagItem tags[] = {{ZTPA_Mode, ZTModeFloater}, {ZTPA_Activate, 0}, {TagDone, 0}, {TagDone, 0}};
    if (sharePaletteId) {
        tags[2].tag = ZTPA_SharePalette;
        tags[2].data = sharePaletteId;
    }
    DisplayPaletteZT(tags);
    return 1;
}

int ztcPalette::DoFixed(void) {
    if (!build()) return 0;
    DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModeFixed, ZTPA_Flags, (unsigned long)ZTPF_NoTitle,
                     ZTLA_NoMargins, 0UL, ZTPA_Placement, 0x0303UL, TagDone);
    return 1;
}

// Takes pairs of unsigned long ended by TagDone, as va_arg reads just that type. The mode goes in
// ahead of the caller's tags.
int ztcPalette::DoDocument(unsigned long tag, ...) {
    if (!build()) return 0;
    std::vector<TagItem> tags;
    tags.push_back({ZTPA_Mode, ZTModeDocument});
    va_list args;
    va_start(args, tag);
    for (unsigned long t = tag; t != TagDone; t = va_arg(args, unsigned long)) {
        unsigned long data = va_arg(args, unsigned long);
        tags.push_back({t, data});
    }
    va_end(args);
    tags.push_back({TagDone, 0});
    DisplayPaletteZT(tags.data());
    return 1;
}

// Returns the id that was current before, so that a caller can hand it to SetCurrentPalette when
// done.
unsigned long ztcPalette::SetAsCurrentPalette(void) {
    unsigned long previous = GetCurrentPaletteZT();
    if (palette_) SetCurrentPaletteZT(palette_);
    return previous;
}

void ztcPalette::SetCurrentPalette(unsigned long id) { SetCurrentPaletteZT(uint16_t(id)); }

void ztcPalette::RoutineCallback(ZTEvent *event) {
    if (!event) return;
    ztcPalette *object = objectOf(event->palette);
    if (!object) return;
    if (event->kind == ZTEV_Closed) {
        // The palette is being freed: the object keeps no link to it.
        object->Handler(event);
        // Compared first, because the object may have opened another palette by now, whose address
        // must stay.
        if (object->palette_ == event->palette) object->palette_ = nullptr;
        event->palette->userData = nullptr;
        return;
    }
    // A Handler that answers 0 keeps the event from the default keys and the refresh below.
    // ztcDialog's does so for every event, as it deals with the keys itself.
    if (!object->Handler(event)) return;
    if (event->kind == ZTEV_Key && !(event->qualifiers & (ZTQ_Repeat | ZTQ_Released))) {
        bool close = true;
        switch (event->code) {
        case 'o':
        case ZTKEY_Return:
        case ZTKEY_KeypadEnter: dialogResult_ = 1; break;
        case ZTKEY_Escape: dialogResult_ = 0; break;
        case 'c':
            // In a text field the letter is input, so it cancels only when no entry has the focus.
            if (entryHasFocus(event->palette))
                close = false;
            else
                dialogResult_ = 0;
            break;
        default: close = false; break;
        }
        if (close) {
            object->Close();
            event->result = 1;
        }
    } else if (event->kind == ZTEV_Activated || event->kind == ZTEV_Deactivated) {
        object->Refresh();
    }
}

// --- ztcDialog

void ztcDialog::InitClass(void) {
    hasOk_ = 1;
    hasCancel_ = 1;
    buttonSize_ = ZTSizeQuarter;
}

void ztcDialog::SetButtonState(int buttonId, int shown) {
    if (buttonId == ZTC_OkButton) hasOk_ = shown;
    if (buttonId == ZTC_CancelButton) hasCancel_ = shown;
}

void ztcDialog::Initialize(unsigned short placement, short relativeTo) {
    InitGroupZT();
    if (hasOk_) AddGadgetZT(ZTC_OkButton, 0, 0, ZTGadgetButton, buttonSize_, GetStringZT(500000), TagDone);
    if (hasCancel_)
        AddGadgetZT(ZTC_CancelButton, hasOk_ ? ZTPL_RightOf : 0, hasOk_ ? short(ZTC_OkButton) : short(0),
                    ZTGadgetButton, buttonSize_, GetStringZT(500001), TagDone);
    EndGroupZT(short(ZTC_ButtonGroup), placement, relativeTo, static_cast<const char *>(nullptr), ZTLA_NoMargins,
               0UL, TagDone);
}

void ztcDialog::Update(void) {
    if (palette()) {
        // The calls below name a gadget by id alone, so its palette must be the current one.
        SetCurrentPaletteZT(palette());
        ItemVisibleZT(uint16_t(ZTC_OkButton), hasOk_);
        ItemVisibleZT(uint16_t(ZTC_CancelButton), hasCancel_);
    }
    ztcPalette::Update();
}

int ztcDialog::OnOk(void) {
    Close();
    dialogResult(1);
    return 1;
}

int ztcDialog::OnCancel(void) {
    Close();
    dialogResult(0);
    return 0;
}

int ztcDialog::Handler(ZTEvent *event) {
    if (event->kind == ZTEV_Gadget && event->data) {
        unsigned id = reinterpret_cast<ZTItem *>(event->data)->node.id;
        // The return value becomes the result, so an override of OnOk can give DoModal a number
        // other than 1. The keys below always set 1 or 0.
        if (id == ZTC_OkButton) dialogResult(OnOk());
        else if (id == ZTC_CancelButton) dialogResult(OnCancel());
    } else if (event->kind == ZTEV_Key && !(event->qualifiers & (ZTQ_Repeat | ZTQ_Released))) {
        // Read while the palette is still open, before OnOk or OnCancel closes it.
        bool focus = entryHasFocus(event->palette);
        switch (event->code) {
        case 'o':
        case ZTKEY_Return:
        case ZTKEY_KeypadEnter:
            OnOk();
            dialogResult(1);
            event->result = 1;
            break;
        case 'c':
            if (focus) break;
            [[fallthrough]];
        case ZTKEY_Escape:
            OnCancel();
            dialogResult(0);
            event->result = 1;
            break;
        default: break;
        }
    }
    return 0;
}

// --- ztcAskStringValue

ztcAskStringValue::ztcAskStringValue(ZTEnvironment *env, unsigned long titleId, unsigned long promptId,
                                     int maxLength, const char *initialText)
    : ztcDialog(env, titleId), maxLength_(maxLength > 0 ? maxLength : 1), promptId_(uint32_t(promptId)),
      value_(initialText) {}

ztcAskStringValue::~ztcAskStringValue() {}

// Builds the text field in group 2 above its own button row, which the base version adds
// afterwards.
void ztcAskStringValue::Initialize(unsigned short, short) {
    InitGroupZT();
    AddGadgetZT(1, 0, 0, ZTGadgetText, ZTSizeHalf, GetStringZT(promptId_), ZTGA_Min, 0UL, ZTGA_Chars,
                (unsigned long)maxLength_, TagDone);
    EndGroupZT(2, 0x0103, -1, static_cast<const char *>(nullptr), static_cast<TagItem *>(nullptr));
    ztcDialog::Initialize(0x0203, -1);
}

void ztcAskStringValue::Update(void) {
    if (palette()) {
        SetCurrentPaletteZT(palette());
        // BuildUpPalette ends with Update, and that is how the initial text gets into the field.
        SetTextGadgetStateZT(1UL, value_.Get());
    }
    ztcDialog::Update();
}

int ztcAskStringValue::OnOk(void) {
    // The text must be fetched before the base version closes the palette and its gadgets go.
    // OnCancel fetches nothing, so value_ keeps its earlier text.
    if (palette()) {
        SetCurrentPaletteZT(palette());
        const char *text = reinterpret_cast<const char *>(GetGadgetStateZT(1UL));
        value_.Set(text);
    }
    return ztcDialog::OnOk();
}

char *ztcAskStringValue::theValue(void) {
    // Room for the longest text accepted, as callers copy into it.
    if (value_.GetStringBuffer(maxLength_)) value_.ReleaseStringBuffer();
    return value_.Get();
}
