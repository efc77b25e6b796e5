// Building and running message palettes.
#include "gui/messages/message_palettes.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gui/loop/loop_state.h"
#include "gui/palettes/palette_internal.h"
#include "gui/windows/window_layer.h"
#include "platform/platform.h"

namespace zt::messages {

namespace {

// Puts a text into a modal palette and turns a click, a key or a tick into an answer. ask and
// scrollMessage let the answer mode decide first, then write to standard error if nothing can be
// shown, and otherwise call runPalette. That builds the palette and stays in DisplayPaletteZT
// while messageEvent and textArea are called back. They find their Running record through the
// shared list, by palette pointer. finish stores the answer and closes the palette, after which
// runPalette returns it.
constexpr unsigned long ButtonOKText = 500000;
constexpr unsigned long ButtonCancelText = 500001;

// One message in progress. It lives on the stack of ask or scrollMessage, and its palette is null
// until just before display and again once finish has run.
struct Running {
    ZTPalette *palette = nullptr;
    bool question = false;
    bool scroll = false;
    bool shown = false;
    bool unattended = false;   // nobody can answer: the cancel answer follows at the next tick
    // Stands if the display call succeeds without finish having been called.
    int answer = 1;
    std::vector<std::string> lines;  // the scrolling text's lines
    long topLine = 0;
};

// Holds borrowed pointers, one for each runPalette call under way, so a message opened from within
// another finds its own record.
std::vector<Running *> &running() {
    static std::vector<Running *> all;
    return all;
}

// While a hook is set, unattended() is false, so a palette is built even without a display.
ShownHook shownHook = nullptr;

Running *runningFor(ZTPalette *p) {
    for (Running *r : running())
        if (r->palette == p) return r;
    return nullptr;
}

// Accepts CR LF, lone CR and lone LF. There is at least one line, even for null: "a\r\n\nb" gives
// "a", "" and "b", and a trailing line break gives an empty last line.
std::vector<std::string> splitLines(const char *text) {
    std::vector<std::string> lines(1);
    for (const char *p = text ? text : ""; *p; ++p) {
        if (*p == '\r' && p[1] == '\n') ++p;
        if (*p == '\n' || *p == '\r') lines.emplace_back();
        else lines.back() += *p;
    }
    return lines;
}

bool inputWaiting() {
    using platform::MessageKind;
    return platform::messageWaiting(platform::KeyAndButtonMessages | platform::messageBit(MessageKind::MouseMove));
}

// The palette pointer is cleared before closing because ClosePaletteZT sends events to
// messageEvent, which must no longer find this record. It also keeps runPalette from closing the
// palette again.
void finish(Running *r, int answer) {
    r->answer = answer;
    ZTPalette *p = r->palette;
    r->palette = nullptr;
    if (p && gui::isAlive(p)) ClosePaletteZT(p);
}

void scrolled(Running *r, long top) {
    // Only the lower end is clamped; past the last line, the drawing loop in textArea simply draws
    // nothing.
    r->topLine = std::max<long>(0, top);
    if (ZTItem *area = FindItem2ZT(r->palette, TextAreaId)) wl::repaintItem(area);
}

void messageEvent(ZTEvent *e) {
    Running *r = runningFor(e->palette);
    if (!r) return;
    switch (e->kind) {
    case ZTEV_Tick:
        // The first tick comes once the palette is on screen and its loop runs.
        if (!r->shown) {
            // Set before the hook is called, so a tick arriving while the hook runs does not call
            // it again.
            r->shown = true;
            if (shownHook) shownHook(r->palette);
            // The hook may already have answered through finish, and then the record no longer
            // matches this palette.
            if (!runningFor(e->palette)) break;
            if (platform::windowSystemHeadless() && !inputWaiting()) r->unattended = true;
        }
        // Also reached in the tick that has just set the flag, so the palette closes without
        // waiting for another one.
        if (r->unattended) finish(r, r->question ? 0 : 1);
        break;
    case ZTEV_Gadget: {
        auto *item = reinterpret_cast<ZTItem *>(e->data);
        if (!item) break;
        if (item->node.id == FirstButtonId) finish(r, 1);
        else if (item->node.id == SecondButtonId) finish(r, 0);
        else if (item->node.id == TextScrollerId) scrolled(r, item->state);
        break;
    }
    case ZTEV_Key:
        // Only a fresh press counts: a key still held down from before the message opened cannot
        // answer it by repeating.
        if (e->qualifiers & (ZTQ_Released | ZTQ_Repeat)) break;
        switch (e->code) {
        case 'o': case ZTKEY_Return: case ZTKEY_KeypadEnter:
            finish(r, 1);
            e->result = 1;
            break;
        case 'c': case ZTKEY_Escape:
            // A message with one button closes on Escape as on its button.
            finish(r, r->scroll || r->question ? 0 : 1);
            e->result = 1;
            break;
        default: break;
        }
        break;
    default:
        break;
    }
}

// The blank room left of the buttons of a narrow message: draws nothing.
int blank(ZTCustomEvent *) { return 1; }

// The scrolling text area: the lines from the scroller's position down.
int textArea(ZTCustomEvent *e) {
    if (e->kind != ZTCE_Draw && e->kind != ZTCE_Update && e->kind != ZTCE_DrawDisabled) return 1;
    ZTItem *item = e->item;
    // Without a record, the white box and its border are drawn but no lines.
    Running *r = runningFor(item->group ? item->group->palette : nullptr);
    ZTDrawInfo *dc = DrawBeginZT(item);
    if (!dc) return 1;
    SetPenZT(dc, 0xFFFFFFFF);
    FillRectZT(dc, 0, 0, item->width - 1, item->height - 1);
    SetPenZT(dc, GetColorZT(ZTPenBase + 3));
    DrawRectZT(dc, 0, 0, item->width - 1, item->height - 1);
    if (r) {
        SetPenZT(dc, 0xFF000000);
        SetTextTransparencyZT(dc, 1);
        long line = wl::fontMetrics(wl::UIFont::Standard).cellHeight;
        // With 16-pixel lines in a height of 300, y runs 3, 19 and so on to 291: 19 lines are
        // drawn, the last one reaching past the bottom edge.
        long y = 3;
        for (size_t i = size_t(r->topLine); i < r->lines.size() && y < item->height; ++i, y += line)
            DrawTextZT(dc, r->lines[i].c_str(), 4, y);
    }
    DrawEndZT(dc);
    return 1;
}

// The caller's build and loop state, put aside by enter and put back by leave around one message.
struct Saved {
    ZTPalette *current, *building;
    long busy;
};

Saved enter() {
    Saved s{ZTEnv->currentPalette, ZTEnv->buildPalette, gui::loop().busy};
    // The message is a palette of its own, never nested in one being built.
    ZTEnv->buildPalette = nullptr;
    gui::loop().busy = 0;
    return s;
}

void leave(const Saved &s) {
    gui::loop().busy = s.busy;
    ZTEnv->buildPalette = s.building;
    // The earlier palette may have been closed while the message ran, so it comes back only if
    // still alive or still the one being built.
    ZTEnv->currentPalette = s.current && (gui::isAlive(s.current) || s.current == s.building) ? s.current : nullptr;
}

// The text lines of group 1 from y 0 down; returns the widest line's width.
long addLines(const std::vector<std::string> &lines) {
    long widest = 0;
    unsigned short id = 1;
    for (const std::string &line : lines) {
        const char *t = line.empty() ? " " : line.c_str();
        if (id == 1) AddTextZT(id, 0, 0, t, TagDone);
        else AddTextZT(id, ZTPL_Below, -1, t, ZTLA_Gap, 2UL, TagDone);
        widest = std::max<long>(widest, wl::textWidth(wl::UIFont::Standard, t));
        ++id;
    }
    return widest;
}

// Builds, shows and runs the palette; returns the answer.
int runPalette(Running &r, const char *button1, const char *button2, const char *heading, const char *text) {
    // Must come before InitPaletteZT, which would otherwise make the message a child of the
    // palette in buildPalette.
    Saved saved = enter();
    running().push_back(&r);
    // Stays -1 if building or displaying fails; ask then gives its cancel answer.
    int answer = -1;
    if (InitPaletteZT()) {
        InitGroupZT();
        long widest = addLines(splitLines(heading ? heading : text));
        if (r.scroll) {
            r.lines = splitLines(text);
            long width = std::max<long>(500, widest);
            AddGadgetZT(TextAreaId, ZTPL_AlignLeft | ZTPL_Below, -1, ZTGadgetCustom, ZTSizeStandard, "",
                        ZTGA_CustomFunc, reinterpret_cast<unsigned long>(textArea), ZTGA_Width, (unsigned long)width,
                        ZTGA_Height, 300UL, TagDone);
            // The number of whole lines that fit: 300 / 16 gives 18. The inner max keeps a zero
            // cell height from dividing by zero.
            long shown = 300 / std::max<long>(1, wl::fontMetrics(wl::UIFont::Standard).cellHeight);
            // The maximum is never below one page, so 5 lines with a page of 18 give a range of
            // 18, just the page.
            AddGadgetZT(TextScrollerId, ZTPL_RightOf | ZTPL_AlignTop, -1, ZTGadgetVScroller, ZTSizeHalf, "",
                        ZTGA_Height, 300UL, ZTLA_Gap, (unsigned long)-1L, ZTGA_Min, 0UL, ZTGA_Max,
                        (unsigned long)std::max<long>(long(r.lines.size()), shown), ZTGA_Page, (unsigned long)shown,
                        TagDone);
            widest = std::max(widest, width);
        }
        EndGroupZT(1, 0, 0, "", ZTLA_NoMargins, 0UL, TagDone);

        InitGroupZT();
        AddGadgetZT(FirstButtonId, 0, 0, ZTGadgetButton, ZTSizeThird, button1, TagDone);
        if (button2) AddGadgetZT(SecondButtonId, ZTPL_RightOf, -1, ZTGadgetButton, ZTSizeThird, button2, TagDone);
        long third = long(GetGadgetWidthZT(ZTGadgetButton, ZTSizeThird));
        // With a third of 90 pixels, text under 360 wide is narrow and gets a spacer of 180 beside
        // the buttons.
        bool narrow = widest < 4 * third;
        // The spacer goes left of the first button, which is two items back when there is a second
        // button and one back when not.
        if (narrow && !r.scroll)
            AddGadgetZT(SpacerId, ZTPL_LeftOf, short(button2 ? -2 : -1), ZTGadgetCustom, ZTSizeStandard, "",
                        ZTGA_CustomFunc, reinterpret_cast<unsigned long>(blank), ZTGA_Width, (unsigned long)(2 * third), ZTGA_Height, 1UL, TagDone);
        EndGroupZT(2, (narrow && !r.scroll) ? ZTPL_Below : (ZTPL_Below | ZTPL_AlignRight), 1, "", ZTLA_NoMargins,
                   0UL, TagDone);
        // The depth is added so that messages opened at different modal depths get different ids:
        // depth 2 gives 32602.
        unsigned short id = uint16_t(MessagePaletteBase + gui::loop().modalDepth);
        if (EndPaletteZT(id, "", ZTPA_Callback, reinterpret_cast<unsigned long>(messageEvent), ZTPA_NoPrefs, 1UL,
                         TagDone)) {
            SetCurrentPaletteZT(id);
            // Must be set before DisplayPaletteZT, since the callbacks during its loop look the
            // record up by this pointer.
            r.palette = ZTEnv->currentPalette;
            if (DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModeModal, ZTPA_Flags, (unsigned long)ZTPF_NoTitle,
                                 ZTPA_NoPrefs, 1UL, TagDone))
                answer = r.answer;
        }
        // Non-null only if finish never ran, for example when the display call failed.
        if (r.palette && gui::isAlive(r.palette)) ClosePaletteZT(r.palette);
    }
    auto &all = running();
    // The record is on the caller's stack, so it has to leave the list before this returns.
    all.erase(std::remove(all.begin(), all.end(), &r), all.end());
    // The environment may have gone while the message ran, and leave writes to it.
    if (ZTEnv) leave(saved);
    return answer;
}

bool canShow() {
    return ZTEnv && platform::windowSystemRunning() && platform::onWindowSystemThread();
}

// Nobody can answer: no display, no input waiting and no test to give it.
bool unattended() { return platform::windowSystemHeadless() && !shownHook && !inputWaiting(); }

void logText(const char *text) { std::fprintf(stderr, "ZTLib: %s\n", text ? text : ""); }

}  // namespace

void setShownHook(ShownHook hook) { shownHook = hook; }

int ask(const char *button1, const char *button2, const char *text) {
    unsigned long mode = ZTEnv ? ZTEnv->answerMode : 0;
    // Bit 2 is tested first, so a mode with both bits set answers 0.
    if (mode & 2) return 0;
    if (mode & 1) return 1;
    int cancel = button2 ? 0 : 1;
    if (!canShow()) {
        logText(text);
        return cancel;
    }
    // Each button text falls back from the given one to the string table and then to a fixed word.
    // A null button2 means no second button and is left null.
    if (!button1 || !*button1) button1 = GetStringZT(ButtonOKText);
    if (!*button1) button1 = "OK";
    if (button2 && !*button2) button2 = GetStringZT(ButtonCancelText);
    if (button2 && !*button2) button2 = "Cancel";
    if (unattended()) {
        logText(text);
        return cancel;
    }
    Running r;
    r.question = button2 != nullptr;
    int answer = runPalette(r, button1, button2, nullptr, text);
    if (r.unattended) logText(text);
    return answer < 0 ? cancel : answer;
}

void scrollMessage(const char *heading, const char *text) {
    unsigned long mode = ZTEnv ? ZTEnv->answerMode : 0;
    // Either bit suppresses the message, as there is no answer to choose.
    if (mode & 3) return;
    if (!canShow()) {
        logText(heading);
        logText(text);
        return;
    }
    if (unattended()) {
        logText(heading);
        logText(text);
        return;
    }
    const char *ok = GetStringZT(ButtonOKText);
    Running r;
    r.scroll = true;
    runPalette(r, *ok ? ok : "OK", nullptr, heading, text);
    if (r.unattended) {
        logText(heading);
        logText(text);
    }
}

}  // namespace zt::messages
