// The sequence check dialog: whole sequence or the opened file alone, the
// frame range and the rate of the frame files, as a modal palette.
#include "gui/dialogs/sequence_check_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gui/loop/loop_state.h"
#include "platform/window_system.h"
#include "zt_files.h"
#include "zt_media.h"

namespace zt::gui {

namespace {

// The rates of choices 1 to 7 of the rate cycle; choice 8 is any other rate.
constexpr double ChoiceRates[] = {10, 15, 24, 25, 29.97, 30, 60};
constexpr long OtherRate = 8;

// Kept for the whole process: the next dialog starts from them.
int sequenceChoice = 1;  // 1 whole sequence, 0 single frame
// SequenceCheckDialogZT sets it from the clip before build or apply uses it; apply then stores the
// accepted rate.
double dialogRate = 30.0;

// Called at most once per dialog, from dialogEvent.
void (*shownHook)(ZTPalette *) = nullptr;

// What the user settles on.
struct Settings {
    // The range holds zero-based frame indexes with both ends included. apply ignores it when the
    // whole sequence is not wanted.
    bool whole;
    double first, last;
    double rate;
};

// Lives on the stack of SequenceCheckDialogZT, which points current at it while the dialog runs.
// The clip and the opened spec belong to the caller.
struct Dialog {
    ZTClip *clip = nullptr;
    char **opened = nullptr;
    int32_t frames = 0;
    ZTPalette *palette = nullptr;
    int result = 0;
    bool hooked = false;
    // Ticks since the last event of another kind, counted only without a display.
    uint32_t idleTicks = 0;
};

// Set while a dialog is being built or shown. It gives the plain callback its state and keeps a
// second dialog from starting.
Dialog *current = nullptr;

// The comparison is exact: 29.97 gives choice 5, while 29.98 gives 8.
long choiceFor(double rate) {
    for (long i = 0; i < long(std::size(ChoiceRates)); ++i)
        if (ChoiceRates[i] == rate) return i + 1;
    return OtherRate;
}

// Null before build has stored the palette; valueOf then reads 0.
ZTItem *item(uint16_t id) { return current && current->palette ? FindItem2ZT(current->palette, id) : nullptr; }
double valueOf(uint16_t id) {
    ZTItem *i = item(id);
    return i ? i->realValue : 0.0;
}
void setValue(uint16_t id, double value) { SetGadgetStateZT(item(id), value); }

// The range and rate gadgets only mean something for the whole sequence.
void enableRange(bool whole) {
    for (uint16_t id : {SeqFirst, SeqLast, SeqCount, SeqRateChoice, SeqRate}) ItemEnabledZT(item(id), whole);
}

void dropNumbers(ZTClip *clip) {
    FreeMemoryZT(clip->seqNumbers);
    clip->seqNumbers = nullptr;
}

// The clip becomes the one file of its template with this number.
void becomeFile(ZTClip *clip, long number) {
    std::vector<char> name(clip->fileSpec, clip->fileSpec + std::strlen(clip->fileSpec));
    // The number can take more characters than the template has room for, so 40 zero bytes are
    // added; they also end the string.
    name.resize(name.size() + 40, '\0');
    SequenceNumberToNameValidateZT(name.data(), number);
    // The new spec is made before the old one is freed, so a failure leaves the clip with the spec
    // it had.
    if (char *spec = MakeFileSpecZT(name.data())) {
        FreeFileSpecZT(clip->fileSpec);
        clip->fileSpec = spec;
    }
    dropNumbers(clip);
}

// Writes the settings into the clip, for the dialog and for the unseen confirmation alike. Needs
// frames to be at least 1, since the clamps below would otherwise have an upper limit under their
// lower one.
void apply(ZTClip *clip, char **opened, int32_t frames, const Settings &s) {
    dialogRate = s.rate;
    if (!s.whole) {
        sequenceChoice = 0;
        clip->sourceFrames = 1;
        dropNumbers(clip);
        // The opened spec passes to the clip, and the caller's pointer is cleared so that it has
        // one owner. Without one the clip keeps its own spec.
        if (opened && *opened) {
            FreeFileSpecZT(clip->fileSpec);
            clip->fileSpec = *opened;
            *opened = nullptr;
        }
        return;
    }
    sequenceChoice = 1;
    clip->fileRate = s.rate;
    // The range gadgets clamp what is committed; a value typed but not
    // committed must not reach past the sequence either.
    const long lastIndex = frames - 1;
    // Fractions are cut off: with 100 frames, 4.9 becomes 4 and 250 becomes 99.
    long first = std::clamp(long(std::trunc(s.first)), 0L, lastIndex);
    long last = std::clamp(long(std::trunc(s.last)), 0L, lastIndex);
    // A reversed range shrinks to its first frame: 7 to 3 becomes 7 to 7.
    if (last < first) last = first;
    // For the full range the frame count and any number table are already right; only the rate has
    // changed.
    if (first == 0 && last == lastIndex) return;
    clip->sourceFrames = int32_t(last - first + 1);
    // Without a table the frame index serves as the file number, so a part range needs a table
    // starting at first: 10 to 19 gives ten entries, 10 up to 19.
    if (!clip->seqNumbers) {
        auto *table = static_cast<int32_t *>(AllocMemoryZT(sizeof(int32_t) * size_t(clip->sourceFrames), 0));
        if (table) {
            for (int32_t k = 0; k < clip->sourceFrames; ++k) table[k] = int32_t(first + k);
            clip->seqNumbers = table;
        } else {
            // Without memory for the table the clip falls back to the first file of the range,
            // which becomeFile sets below.
            clip->sourceFrames = 1;
        }
    } else {
        // The kept numbers move to the front of the same block: {5, 7, 9, 12} with the range 1 to
        // 2 starts with 7, 9. The two stretches can overlap, hence memmove. The entries after
        // sourceFrames stay allocated but no longer count.
        std::memmove(clip->seqNumbers, clip->seqNumbers + first, sizeof(int32_t) * size_t(clip->sourceFrames));
    }
    // The number is passed by value, so it survives becomeFile freeing the table.
    if (clip->sourceFrames == 1) becomeFile(clip, clip->seqNumbers ? clip->seqNumbers[0] : first);
}

void finish(int result) {
    if (!current) return;
    // The gadgets are read and the clip is changed before the palette closes, because the values
    // live in its items. Cancelling leaves the clip as it was.
    if (result) {
        ZTItem *single = item(SeqSingle);
        Settings s{!(single && single->state), valueOf(SeqFirst), valueOf(SeqLast), valueOf(SeqRate)};
        apply(current->clip, current->opened, current->frames, s);
    }
    current->result = result;
    ClosePaletteZT(current->palette);
}

long whole(double value) { return long(std::trunc(value)); }

// Holds the index between 0 and frames - 1, then derives the count from both ends: 10 and 19 give
// 10.
void committedFirstOrLast(uint16_t id) {
    long v = whole(valueOf(id));
    if (v < 0) v = 0;
    if (v >= current->frames) v = current->frames - 1;
    setValue(id, double(v));
    setValue(SeqCount, double(whole(valueOf(SeqLast)) - whole(valueOf(SeqFirst)) + 1));
}

// The first frame stays and the last one follows. With 100 frames, first 90 and a count of 20, the
// count is cut to 10 and the last frame becomes 99.
void committedCount() {
    const long first = whole(valueOf(SeqFirst));
    long count = whole(valueOf(SeqCount));
    if (count < 1) count = 1;
    if (first + count > current->frames) count = current->frames - first;
    setValue(SeqCount, double(count));
    setValue(SeqLast, double(first + count - 1));
}

void dialogEvent(ZTEvent *e) {
    if (!current || e->palette != current->palette) return;
    if (e->kind == ZTEV_Tick) {
        if (!current->hooked) {
            // Set before the hook runs, so that an event arriving during the hook does not call it
            // again.
            current->hooked = true;
            if (shownHook) shownHook(current->palette);
            // The hook may already have ended the dialog, so nothing more is done on this tick.
            return;
        }
        // Without a display nobody can answer: the dialog does not wait for ever.
        if (platform::windowSystemHeadless() && ++current->idleTicks >= SequenceDialogIdleTicks) {
            std::fprintf(stderr, "ZTLib: %s: no input without a display, cancelled\n", GetStringZT(505000));
            finish(0);
        }
        return;
    }
    current->idleTicks = 0;
    switch (e->kind) {
    case ZTEV_Shown:
        // Either this event or the first tick may come first; the flag lets just one of them call
        // the hook.
        if (!current->hooked) {
            current->hooked = true;
            if (shownHook) shownHook(current->palette);
        }
        return;
    case ZTEV_Key: {
        // One press acts once: neither holding the key down nor letting it go counts as another.
        if (e->qualifiers & (ZTQ_Repeat | ZTQ_Released)) return;
        if (e->code == 'c' || e->code == ZTKEY_Escape) {
            e->result = 1;
            finish(0);
        } else if (e->code == 'o' || e->code == ZTKEY_Return || e->code == ZTKEY_KeypadEnter) {
            e->result = 1;
            finish(1);
        }
        return;
    }
    case ZTEV_Gadget:
        break;
    default:
        return;
    }
    auto *gadget = reinterpret_cast<ZTItem *>(e->data);
    if (!gadget) return;
    // Range and count are corrected only once the field is committed. Doing so on each keystroke
    // would change a number while it is still being typed.
    const bool committed = e->qualifiers & ZTQ_FieldCommitted;
    switch (uint16_t(gadget->node.id)) {
    case SeqWhole:
    case SeqSingle: {
        // The pair is exclusive: the pressed one is on, the other off.
        const bool wholeOn = uint16_t(gadget->node.id) == SeqWhole ? gadget->state != 0 : gadget->state == 0;
        SetGadgetStateZT(item(SeqWhole), wholeOn ? 1.0 : 0.0);
        SetGadgetStateZT(item(SeqSingle), wholeOn ? 0.0 : 1.0);
        enableRange(wholeOn);
        break;
    }
    case SeqFirst:
    case SeqLast:
        if (committed) committedFirstOrLast(uint16_t(gadget->node.id));
        break;
    case SeqCount:
        if (committed) committedCount();
        break;
    case SeqRateChoice:
        // The choices count from 1, so choice 4 takes ChoiceRates[3], which is 25. Choice 8 lies
        // outside the table and leaves the rate as typed.
        if (gadget->state >= 1 && gadget->state <= long(std::size(ChoiceRates)))
            setValue(SeqRate, ChoiceRates[gadget->state - 1]);
        break;
    case SeqRate:
        // The other direction: a rate of 25 selects choice 4, and 23 selects OtherRate.
        SetGadgetStateZT(item(SeqRateChoice), double(choiceFor(gadget->realValue)));
        break;
    case SeqConfirm: finish(1); break;
    case SeqCancel: finish(0); break;
    default: break;
    }
}

void showRateUnlimited(ZTItem *rate) {
    if (auto *fields = static_cast<ZTTextBoxData *>(GetCustomStructZT(rate))) {
        // Two decimals are enough to show 29.97 in full.
        fields->unlimited = 1;
        fields->decimals = 2;
    }
}

ZTItem *rangeBox(uint16_t id, uint16_t relative, unsigned long title, double most) {
    const double least = 0;  // the limits are copied into the gadget
    return AddGadgetZT(id, ZTPL_Below | ZTPL_AlignLeft, short(relative), ZTGadgetTextBox, ZTSizeStandard, title,
                       ZTGA_RealMin, reinterpret_cast<unsigned long>(&least), ZTGA_RealMax,
                       reinterpret_cast<unsigned long>(&most), TagDone);
}

// Each group is placed by the number of the one before it, so their order matters. Returns false
// with the unfinished palette closed. The caller must have set current to d, since item searches
// through it.
bool build(Dialog &d) {
    const double frames = d.frames;
    if (!InitPaletteZT()) return false;
    InitGroupZT();
    AddGadgetZT(SeqWhole, 0, 0, ZTGadgetRadio, ZTSizeStandard, 505002UL, TagDone);
    AddGadgetZT(SeqSingle, ZTPL_Below | ZTPL_AlignLeft, SeqWhole, ZTGadgetRadio, ZTSizeStandard, 505003UL, TagDone);
    EndGroupZT(1, 0, 0, 505001UL, ZTGR_Frame, 1UL, TagDone);

    InitGroupZT();
    AddGadgetZT(SeqRangeHeading, 0, 0, ZTGadgetLabel, ZTSizeStandard, 505004UL, TagDone);
    rangeBox(SeqFirst, SeqRangeHeading, 505005, frames - 1);
    rangeBox(SeqLast, SeqFirst, 505006, frames - 1);
    // The count may reach frames while an index ends one lower: 100 frames allow indexes up to 99
    // and a count up to 100. The box itself admits 0, which committedCount raises to 1.
    rangeBox(SeqCount, SeqLast, 505007, frames);
    EndGroupZT(2, ZTPL_Below | ZTPL_AlignLeft, 1, "", TagDone);

    InitGroupZT();
    AddGadgetZT(SeqRateHeading, 0, 0, ZTGadgetLabel, ZTSizeStandard, 505008UL, TagDone);
    AddGadgetZT(SeqRateChoice, ZTPL_Below | ZTPL_AlignLeft, SeqRateHeading, ZTGadgetCycle, ZTSizeStandard, "",
                ZTGA_ChoicesID, 505009UL, TagDone);
    showRateUnlimited(AddGadgetZT(SeqRate, ZTPL_RightOf | ZTPL_CentreOnY, SeqRateChoice, ZTGadgetTextBox,
                                  ZTSizeStandard, "", TagDone));
    EndGroupZT(3, ZTPL_Below | ZTPL_AlignLeft, 2, "", TagDone);

    InitGroupZT();
    AddGadgetZT(SeqConfirm, 0, 0, ZTGadgetButton, ZTSizeThird, 500000UL, TagDone);
    AddGadgetZT(SeqCancel, ZTPL_RightOf | ZTPL_AlignTop, SeqConfirm, ZTGadgetButton, ZTSizeThird, 500001UL, TagDone);
    EndGroupZT(4, ZTPL_Below | ZTPL_AlignRight, 3, "", TagDone);
    if (!EndPaletteZT(0, 505000UL, ZTPA_Callback, reinterpret_cast<unsigned long>(dialogEvent), TagDone)) {
        if (ZTEnv->buildPalette) ClosePaletteZT(ZTEnv->buildPalette);
        return false;
    }
    // Has to come before the first use of item, which finds no gadget until the palette is stored.
    d.palette = ZTEnv->currentPalette;

    for (ZTItem *radio : {item(SeqWhole), item(SeqSingle)})
        if (radio) radio->flags |= ZTIF_Exclusive;
    SetGadgetStateZT(item(SeqWhole), sequenceChoice ? 1.0 : 0.0);
    SetGadgetStateZT(item(SeqSingle), sequenceChoice ? 0.0 : 1.0);
    setValue(SeqRate, dialogRate);
    SetGadgetStateZT(item(SeqRateChoice), double(choiceFor(dialogRate)));
    // The range starts as the full sequence, so confirming it unchanged takes the early return in
    // apply.
    setValue(SeqFirst, 0);
    setValue(SeqLast, frames - 1);
    setValue(SeqCount, frames);
    enableRange(sequenceChoice != 0);
    return true;
}

}  // namespace

void setSequenceDialogShownHook(void (*hook)(ZTPalette *)) { shownHook = hook; }

}  // namespace zt::gui

using namespace zt::gui;

// Returns 1 when the settings were confirmed and written into the clip, and 0 when the user
// cancelled or no dialog could be shown.
int SequenceCheckDialogZT(ZTClip *clip, char **openedSpec) {
    ZTEnvironment *env = ZTEnv;
    // A clip without frames has no range to confirm.
    if (!env || !clip || current || clip->sourceFrames < 1) return 0;
    double presetRate = 0;
    const bool preset = FindFootagePresetsZT(clip->width, clip->height, nullptr, nullptr, &presetRate, nullptr,
                                             nullptr) == 1;
    // A matching preset replaces only a rate of 30, within 0.000005; a clip at 24 keeps 24
    // whatever the preset says.
    dialogRate = preset && std::fabs(clip->fileRate - 30.0) < 0.000005 ? presetRate : clip->fileRate;

    // The message answer mode answers unseen: 0x2 cancels, 0x1 confirms as the dialog opens.
    if (env->answerMode & 2) return 0;
    if (env->answerMode & 1) {
        // Takes the choice last confirmed and the full range, so for a whole sequence apply
        // changes only the rate.
        const Settings s{sequenceChoice != 0, 0, double(clip->sourceFrames - 1), dialogRate};
        apply(clip, openedSpec, clip->sourceFrames, s);
        return 1;
    }

    Dialog d;
    d.clip = clip;
    d.opened = openedSpec;
    d.frames = clip->sourceFrames;
    // Building makes the new palette current, so the caller's is remembered and put back on the
    // way out.
    ZTPalette *saved = env->currentPalette;
    current = &d;
    if (!build(d)) {
        current = nullptr;
        SetCurrentPaletteZT(saved);
        return 0;
    }
    // The busy state nests, so its depth is noted, brought down to zero while the user has to
    // answer, and restored by the same number of calls below.
    const long busy = loop().busy;
    while (loop().busy > 0) NotBusyZT();
    SetCurrentPaletteZT(d.palette);
    if (!DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModeModal, TagDone)) {
        // finish never ran for a palette that could not be displayed, so it is closed here and the
        // result counts as cancelled.
        ClosePaletteZT(d.palette);
        d.result = 0;
    }
    current = nullptr;
    for (long i = 0; i < busy; ++i) BusyZT();
    // Other code can run while the dialog is open, so both the environment and the saved palette
    // are checked again. If that palette has gone, none is made current.
    if (ZTEnv) SetCurrentPaletteZT(FindPaletteZT(saved) ? saved : nullptr);
    return d.result;
}
