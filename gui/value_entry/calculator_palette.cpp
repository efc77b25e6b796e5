// The calculator palette: buttons, display and memory indicator laid out as
// one group, run modally over a Calculator.
#include <cmath>
#include <cstdio>
#include <string>

#include "Locale/ZTLibStr.h"
#include "gui/custom_gadgets/gadget_drawing.h"
#include "gui/gadgets/item_internal.h"
#include "gui/value_entry/calculator_engine.h"
#include "gui/windows/window_layer.h"

namespace zt::gui {

namespace {

// Shows a calculator as a modal palette and writes a confirmed answer back to the caller's data
// and gadget. DisplayCalculatorZT keeps a Session on its stack and points active at it, which is
// how the event callback and the two drawing functions find the calculator. Key and button events
// change the Calculator and then refresh the display, or store an answer and close the palette.
// Once the modal display returns, the value is clamped and written. The ids of digits and
// operators run without gaps because the code computes with them.
enum : unsigned short {
    IdOK = 2,
    IdCancel = 3,
    IdDisplay = 110,
    IdMinimum = 111,
    IdMaximum = 112,
    IdCurrent = 113,
    IdDigit0 = 120,
    IdPoint = 130,
    IdBackspace = 140,
    IdClear = 141,
    IdForm = 150,
    IdSign = 151,
    IdReciprocal = 152,
    IdPercent = 153,
    IdDivide = 154,
    IdMultiply = 155,
    IdSubtract = 156,
    IdAdd = 157,
    IdEquals = 158,
    IdMemory = 160,
    IdMemoryClear = 161,
    IdMemoryRecall = 162,
    IdMemoryStore = 163,
    IdMemoryAdd = 164,
};

// The order must match the ids from IdDivide to IdEquals, as both refresh() and pressed() index by
// the difference: IdSubtract is 156 - 154 = 2, the minus sign.
constexpr char OperatorOf[] = {'/', '*', '-', '+', '='};  // ids 154..158

// Lives for one DisplayCalculatorZT call. The answer starts at 0, so a palette closed in some
// other way than by confirming counts as cancelled; outer links to the session that was active
// before, which allows one calculator to open over another.
struct Session {
    Calculator calc;
    ZTPalette *palette = nullptr;
    int answer = 0;
    Session *outer = nullptr;
};

// The innermost running session, or null. Drawing and events check it before use.
Session *active = nullptr;

void refresh(Session &s) {
    if (!s.palette || !isAlive(s.palette)) return;
    if (ZTItem *d = FindItem2ZT(s.palette, IdDisplay)) wl::repaintItem(d);
    if (ZTItem *m = FindItem2ZT(s.palette, IdMemory)) wl::repaintItem(m);
    // The toggles are set from the calculator and not from the click. After "=" nothing is
    // pending, so all five go off, the pressed "=" included.
    for (unsigned short id = IdDivide; id <= IdEquals; ++id) {
        ZTItem *t = FindItem2ZT(s.palette, id);
        if (!t) continue;
        int32_t on = s.calc.pending() == OperatorOf[id - IdDivide];
        // Updating just the toggles that changed avoids redrawing the others at every key.
        if (t->state != on) {
            t->state = on;
            updateItem(t);
        }
    }
}

void finish(Session &s, int answer) {
    // The answer is stored before the palette closes, since DisplayCalculatorZT reads it once the
    // modal display has ended.
    s.answer = answer;
    if (s.palette && isAlive(s.palette)) ClosePaletteZT(s.palette);
}

void pressed(Session &s, unsigned short id) {
    Calculator &c = s.calc;
    if (id >= IdDigit0 && id <= IdDigit0 + 9) {
        c.digit(id - IdDigit0);
    } else if (id >= IdDivide && id <= IdEquals) {
        c.operation(OperatorOf[id - IdDivide]);
    } else {
        switch (id) {
        case IdPoint: c.point(); break;
        case IdBackspace: c.backspace(); break;
        case IdClear: c.clear(); break;
        case IdForm: c.switchForm(); break;
        case IdSign: c.negate(); break;
        case IdReciprocal: c.reciprocal(); break;
        case IdPercent: c.percent(); break;
        case IdMemoryClear: c.memoryClear(); break;
        case IdMemoryRecall: c.memoryRecall(); break;
        case IdMemoryStore: c.memoryStore(); break;
        case IdMemoryAdd: c.memoryAdd(); break;
        case IdOK:
            // OK finishes a pending operation and closes in one step, whereas Return in that state
            // first shows the result. Neither OK nor Cancel goes on to refresh(), because the
            // palette is closing.
            c.complete();
            finish(s, 1);
            return;
        case IdCancel: finish(s, 0); return;
        default: return;
        }
    }
    refresh(s);
}

void calculatorEvents(ZTEvent *e) {
    Session *s = active;
    // With nested calculators, events of an outer palette must not reach the inner session.
    if (!s || e->palette != s->palette) return;
    switch (e->kind) {
    case ZTEV_Key: {
        // The engine leaves this to its caller: a held key would repeat its digit and a release
        // would enter it a second time.
        if (e->qualifiers & (ZTQ_Repeat | ZTQ_Released)) return;
        switch (s->calc.key(uint32_t(e->data), e->code)) {
        // Leaves the event's result unset, so that a key the calculator has no use for is not
        // marked as taken.
        case CalcKey::Ignored: return;
        case CalcKey::Handled: refresh(*s); break;
        case CalcKey::Confirm: finish(*s, 1); break;
        case CalcKey::Cancel: finish(*s, 0); break;
        }
        e->result = 1;
        return;
    }
    case ZTEV_Gadget:
        if (auto *item = reinterpret_cast<ZTItem *>(e->data)) pressed(*s, uint16_t(item->node.id));
        return;
    case ZTEV_CloseRequest:
        // Records the cancel but does not close the palette here.
        s->answer = 0;
        return;
    default:
        return;
    }
}

void drawField(ZTCustomEvent *e, const std::string &text, bool right) {
    ZTItem *item = e->item;
    bool disabled = e->kind == ZTCE_DrawDisabled;
    ZTDrawInfo *dc = DrawBeginZT(item);
    if (!dc) return;
    long w = item->width, h = item->height;
    fillArea(dc, 0, 0, w, h, gadgetColour(stylePen(9), disabled));
    (disabled ? DrawIShineBorder2ZT : DrawIShineBorderZT)(dc, 0, 0, w, h);
    if (!text.empty()) {
        SetFontZT(dc, 0);
        long tw = 0, th = 0;
        GetTextSizeZT(dc, text.c_str(), &tw, &th);
        SetPenZT(dc, gadgetColour(stylePen(7), disabled));
        SetTextTransparencyZT(dc, 1);
        // Keeps the text inside the border, which is drawn before it.
        SetClipRectZT(dc, 2, 2, w - 4, h - 4);
        // Right-aligned text ends 4 pixels from the edge: in a width of 100 a text 30 wide starts
        // at 66. A text too wide for the field starts left of it and loses its first characters,
        // so the last digits stay readable.
        DrawTextZT(dc, text.c_str(), right ? w - 4 - tw : (w - tw) / 2, (h - th + 1) / 2);
    }
    DrawEndZT(dc);
}

int displayFunction(ZTCustomEvent *e) {
    if (e->kind == ZTCE_Update) {
        wl::repaintItem(e->item);
    } else if ((e->kind == ZTCE_Draw || e->kind == ZTCE_DrawDisabled) && active) {
        // The text is fetched at each draw, so a repaint is enough to show a change in the
        // calculator.
        drawField(e, active->calc.display(), true);
    }
    return 1;
}

int memoryFunction(ZTCustomEvent *e) {
    if (e->kind == ZTCE_Update) {
        wl::repaintItem(e->item);
    } else if ((e->kind == ZTCE_Draw || e->kind == ZTCE_DrawDisabled) && active) {
        drawField(e, active->calc.memoryShown() ? "M" : "", false);
    }
    return 1;
}

// One text with "%s" replaced by the name (the string table's text is not a format of ours).
std::string withName(unsigned long id, const char *name) {
    std::string t = text(id);
    size_t at = t.find("%s");
    // Replaces the first "%s" alone; a text without one comes back unchanged.
    if (at != std::string::npos) t.replace(at, 2, name);
    return t;
}

const char *gadgetName(ZTItem *item) {
    // The gadget's own text wins, then its node name, then the first label with text, in the order
    // left, above, right, below. Null makes the caller use the title without a name.
    if (item->text && *item->text) return item->text;
    if (item->node.name && *item->node.name) return item->node.name;
    for (ZTItem *l : {item->leftLabel, item->aboveLabel, item->rightLabel, item->belowLabel})
        if (l && l->text && *l->text) return l->text;
    return nullptr;
}

struct Limits {
    std::string minimum, current, maximum;
};

Limits limitTexts(const Calculator &c, ZTCalcType type, const void *data) {
    Limits l;
    // Without data the three texts stay empty.
    if (!data) return l;
    char buffer[96];
    auto number = [&](const char *format, double v, const char *suffix) {
        std::snprintf(buffer, sizeof buffer, format, v);
        return std::string(buffer) + suffix;
    };
    bool unlimited = false;
    switch (type) {
    case ZTCalcReal: {
        auto *r = static_cast<const ZTCalcRealData *>(data);
        // The suffix is at most two characters and need not be terminated; the second is read only
        // when the first is set.
        char format[16], suffix[3] = {r->suffix[0], r->suffix[0] ? r->suffix[1] : char(0), 0};
        // Builds the format from the decimals: 2 gives "%.2f". The cap of 20 keeps the format
        // within its buffer.
        std::snprintf(format, sizeof format, "%%.%df", int(r->decimals > 20 ? 20 : r->decimals));
        l = {number(format, r->minimum, suffix), number(format, r->value, suffix), number(format, r->maximum, suffix)};
        unlimited = r->unlimited;
        break;
    }
    case ZTCalcInteger: {
        auto *r = static_cast<const ZTCalcIntegerData *>(data);
        l = {number("%g", r->minimum, ""), number("%g", r->value, ""), number("%g", r->maximum, "")};
        unlimited = r->unlimited;
        break;
    }
    case ZTCalcTime: {
        auto *r = static_cast<const ZTCalcTimeData *>(data);
        // The calculator formats these, so they appear in the form its display starts with. They
        // are made once, and switching the form later does not rewrite them.
        l = {c.timeText(r->minimum), c.timeText(r->value), c.timeText(r->maximum)};
        unlimited = r->unlimited;
        break;
    }
    }
    // Signs stand in for both limits when there is no range to keep to; the current value is still
    // shown.
    if (unlimited) {
        l.minimum = "-";
        l.maximum = "+";
    }
    return l;
}

bool buildPalette(Session &s, ZTCalcType type, const Limits &limits, const std::string &title) {
    bool time = type == ZTCalcTime;
    if (!InitPaletteZT()) return false;
    InitGroupZT();
    // Turns the literal into an unsigned long, the type the tag values are passed as; a plain 12
    // would go through the variable arguments as an int.
    auto gap = [](unsigned long g) { return g; };
    // The display comes first because the limit texts and the rows below are placed relative to
    // it.
    AddGadgetZT(IdDisplay, 0, 0, ZTGadgetCustom, ZTSizeTwoThirds, "", ZTGA_CustomFunc,
                reinterpret_cast<unsigned long>(displayFunction), TagDone);
    AddTextZT(IdMinimum, ZTPL_Above | ZTPL_AlignLeft, IdDisplay, limits.minimum.c_str(), TagDone);
    AddTextZT(IdCurrent, ZTPL_Above | ZTPL_CentreOnX, IdDisplay, limits.current.c_str(), TagDone);
    AddTextZT(IdMaximum, ZTPL_Above | ZTPL_AlignRight, IdDisplay, limits.maximum.c_str(), TagDone);
    AddGadgetZT(IdBackspace, ZTPL_Below | ZTPL_AlignLeft, IdDisplay, ZTGadgetButton, ZTSizeThird, "Backspace",
                ZTLA_Gap, gap(12), TagDone);
    AddGadgetZT(IdClear, ZTPL_Below | ZTPL_AlignRight, IdDisplay, ZTGadgetButton, ZTSizeThird, "C", ZTLA_Gap,
                gap(12), TagDone);
    AddGadgetZT(IdMemory, ZTPL_Below | ZTPL_AlignLeft, IdBackspace, ZTGadgetCustom, ZTSizeSixth, "",
                ZTGA_CustomFunc, reinterpret_cast<unsigned long>(memoryFunction), ZTLA_Gap, gap(12), TagDone);
    struct Key {
        unsigned short id;
        const char *label;
        bool toggle;
    };
    // Each row hangs below the first key of the row above, and its other keys follow to the right.
    // The first cell is the memory indicator, already added, and stands there as the anchor for
    // "MC". Digit ids are IdDigit0 plus the digit, so 127 is "7".
    const Key rows[5][5] = {
        {{IdMemory, nullptr, false}, {IdForm, "F/TC", false}, {IdReciprocal, "1/x", false},
         {IdPercent, "%", false}, {IdDivide, "/", true}},
        {{IdMemoryClear, "MC", false}, {127, "7", false}, {128, "8", false}, {129, "9", false},
         {IdMultiply, "*", true}},
        {{IdMemoryRecall, "MR", false}, {124, "4", false}, {125, "5", false}, {126, "6", false},
         {IdSubtract, "-", true}},
        {{IdMemoryStore, "MS", false}, {121, "1", false}, {122, "2", false}, {123, "3", false},
         {IdAdd, "+", true}},
        {{IdMemoryAdd, "M+", false}, {IdDigit0, "0", false}, {IdSign, "+/-", false},
         {IdPoint, time ? "00" : ".", false}, {IdEquals, "=", true}},
    };
    for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 5; ++k) {
            const Key &key = rows[r][k];
            // Skipping the indicator also keeps the placement below from reading a row before the
            // first.
            if (!key.label) continue;
            unsigned short placement = k == 0 ? (ZTPL_Below | ZTPL_AlignLeft) : ZTPL_RightOf;
            short relative = short(k == 0 ? rows[r - 1][0].id : rows[r][k - 1].id);
            AddGadgetZT(key.id, placement, relative, key.toggle ? ZTGadgetToggle : ZTGadgetButton, ZTSizeSixth,
                        key.label, TagDone);
        }
    AddGadgetZT(IdOK, ZTPL_Below | ZTPL_AlignLeft, IdMemoryAdd, ZTGadgetButton, ZTSizeQuarter,
                (unsigned long)ZTS_ButtonOK, ZTLA_Gap, gap(12), TagDone);
    AddGadgetZT(IdCancel, ZTPL_Below | ZTPL_AlignRight, IdEquals, ZTGadgetButton, ZTSizeQuarter,
                (unsigned long)ZTS_ButtonCancel, ZTLA_Gap, gap(12), TagDone);
    EndGroupZT(1, 0, 0, "", TagDone);
    if (!EndPaletteZT(0, title.c_str(), ZTPA_Callback, reinterpret_cast<unsigned long>(calculatorEvents),
                      ZTLA_NoMargins, 0UL, TagDone)) {
        ClosePaletteZT(ZTEnv->currentPalette);
        // s.palette is still null here, so the caller skips the modal display and reports 0.
        return false;
    }
    s.palette = ZTEnv->currentPalette;
    // The operator toggles exclude each other.
    for (unsigned short id = IdDivide; id <= IdEquals; ++id) {
        // Filled exactly: one condition, the four other operators and the terminator.
        TagItem rule[6] = {{ZTDE_IfOn, 0}};
        int n = 1;
        for (unsigned short other = IdDivide; other <= IdEquals; ++other)
            if (other != id) rule[n++] = {ZTDE_SetOff, other};
        rule[n] = {TagDone, 0};
        AddGadgetDependencyZT(id, rule);
    }
    // Matches the engine, where switchForm() does nothing outside time mode and reciprocal() and
    // percent() do nothing in it.
    ItemEnabledZT(uint16_t(IdForm), time);
    ItemEnabledZT(uint16_t(IdReciprocal), !time);
    ItemEnabledZT(uint16_t(IdPercent), !time);
    return true;
}

template <class T>
T clamped(T v, T lo, T hi, bool unlimited) {
    // A range whose maximum lies below its minimum counts as no limit: with 10 to 0, a value of 50
    // stays 50.
    if (unlimited || hi < lo) return v;
    return v < lo ? lo : (v > hi ? hi : v);
}

void writeBack(ZTItem *item, ZTCalcType type, void *data, double value) {
    // Without data there is nowhere to write and no limits to apply, so the gadget is left alone
    // too.
    if (!data) return;
    switch (type) {
    case ZTCalcReal: {
        auto *r = static_cast<ZTCalcRealData *>(data);
        r->value = clamped(value, r->minimum, r->maximum, r->unlimited);
        SetGadgetStateZT(item, r->value);
        return;
    }
    case ZTCalcInteger: {
        auto *r = static_cast<ZTCalcIntegerData *>(data);
        // Clamping happens on doubles, before the conversion to an integer, so a value far beyond
        // the range is first brought to the limit.
        double v = clamped(value, double(r->minimum), double(r->maximum), r->unlimited);
        r->value = integerPart(v);
        SetGadgetStateZT(item, double(r->value));
        return;
    }
    case ZTCalcTime: {
        auto *r = static_cast<ZTCalcTimeData *>(data);
        // Time is kept in whole frames; a fraction is cut toward zero before the limits are
        // applied.
        r->value = clamped(std::trunc(value), r->minimum, r->maximum, r->unlimited);
        SetGadgetStateZT(item, r->value);
        return;
    }
    }
}

}  // namespace

}  // namespace zt::gui

using namespace zt::gui;

long DisplayCalculatorZT(ZTItem *item, ZTCalcType type, void *data, int load) {
    // Returns 1 when the user confirmed and 0 when the user cancelled, the arguments were refused
    // or the palette could not be built.
    if (!ZTEnv || !isGadget(item) || type < ZTCalcReal || type > ZTCalcTime) return 0;
    CalcMode mode = type == ZTCalcReal ? CalcMode::Real : type == ZTCalcInteger ? CalcMode::Integer : CalcMode::Time;
    double rate = 0, value = 0;
    int units = 1;
    bool zeroBased = false;
    if (data) {
        switch (type) {
        case ZTCalcReal: value = static_cast<ZTCalcRealData *>(data)->value; break;
        case ZTCalcInteger: value = static_cast<ZTCalcIntegerData *>(data)->value; break;
        case ZTCalcTime: {
            auto *r = static_cast<ZTCalcTimeData *>(data);
            value = r->value;
            rate = r->rate;
            units = r->units;
            zeroBased = r->zeroBased != 0;
            break;
        }
        }
    }
    ZTEnvironment *env = ZTEnv;
    // Building and showing the calculator changes the current palette, so the caller's is
    // remembered and put back at the end.
    ZTPalette *saved = env->currentPalette;
    Session session{Calculator(mode, rate, units, zeroBased)};
    // Without load the entry starts at 0, though the limit texts still show the value in the data.
    if (load && data) session.calc.load(value);
    const char *name = gadgetName(item);
    std::string title = name ? withName(ZTS_CalculatorFor, name) : std::string(text(ZTS_Calculator));
    Limits limits = limitTexts(session.calc, type, data);
    session.outer = active;
    // Set before the palette is built, because its draw functions and callback depend on it.
    active = &session;
    long answer = 0;
    if (buildPalette(session, type, limits, title)) {
        SetCurrentPaletteZT(session.palette);
        DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModeModal, ZTPA_NoPrefs, 1UL, TagDone);
        if (!ZTEnv) return 0;
        if (isAlive(session.palette)) ClosePaletteZT(session.palette);  // the display failed
        answer = session.answer;
    }
    // Hands drawing and events back to the outer calculator, if there was one, before this session
    // goes out of scope.
    active = session.outer;
    if (answer) writeBack(item, type, data, session.calc.value());
    if (!ZTEnv) return answer;
    // The saved palette may have been closed during the modal display, so it is checked before it
    // becomes current again.
    ZTEnv->currentPalette = saved && isAlive(saved) ? saved : nullptr;
    return answer;
}
