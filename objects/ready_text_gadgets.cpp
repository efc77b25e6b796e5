// The ready-made text display, progress bar and information box gadgets.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "zt_objects.h"

namespace {

// Shows read-only text in three forms: a line with an optional title, a bar that fills with
// progress, and a box of lines and columns. Drawing goes through ItemContext, so an early return
// still closes the context. The display line keeps title and text in one buffer. The box stores
// copies of its lines with flag words, whose bit 1 marks a line for a partial redraw until a
// successful ZTCE_Update clears it.
constexpr unsigned long kPen1 = ZTPenBase + 1;
constexpr unsigned long kPen7 = ZTPenBase + 7;
constexpr unsigned long kPen12 = ZTPenBase + 12;
constexpr unsigned long kPen17 = ZTPenBase + 17;
constexpr unsigned long kLineCountTag = 769;  // the information box's line count

unsigned long fieldColour() { return ShadeColorZT(GetColorZT(kPen1), 0.85); }

// A drawing context on the gadget's item, closed when it goes.
class ItemContext {
public:
    explicit ItemContext(ZTItem *item) : context_(item ? DrawBeginZT(item) : nullptr) {}
    ~ItemContext() { DrawEndZT(context_); }
    // A copy would end the same drawing context twice, so copying is ruled out.
    ItemContext(const ItemContext &) = delete;
    ItemContext &operator=(const ItemContext &) = delete;
    ZTDrawInfo *get() const { return context_; }
    explicit operator bool() const { return context_ != nullptr; }

private:
    ZTDrawInfo *context_;
};

void fill(ZTDrawInfo *c, unsigned long colour, long l, long t, long r, long b) {
    SetPenZT(c, colour);
    FillRectZT(c, l, t, r, b);
}

}  // namespace

// --- ztcDisplayText

ztcDisplayText::ztcDisplayText(ztcPalette *palette, unsigned short id, int framed, int centred,
                               unsigned long capacity)
    : ztcGadget(palette, id), framed_(framed), centred_(centred) {
    // The capacity is shared by title, text and both terminators, and is at least 10. If the
    // allocation fails, size_ becomes 0 and SetTextAndTitle does nothing.
    size_ = uint32_t(std::max(capacity, 10UL));
    buffer_ = static_cast<char *>(AllocMemoryZT(size_, ZTMEM_Clear));
    if (!buffer_) size_ = 0;
    text_ = buffer_;
}

ztcDisplayText::~ztcDisplayText() {
    if (buffer_) FreeMemoryZT(buffer_);
    buffer_ = text_ = nullptr;
}

void ztcDisplayText::Initialize(unsigned short, short) {}

void ztcDisplayText::SetTextAndTitle(const char *text, const char *title) {
    if (!buffer_) return;
    size_t titleLength = title ? strlen(title) : 0;
    // The title is stored with its terminator and the text follows right behind it. With size_ 10,
    // the title "Name" puts the text at offset 5 and leaves room for 4 characters. A title of 9
    // characters would leave no byte for the text's terminator, so it is dropped and the text gets
    // the whole buffer.
    if (title && titleLength + 1 < size_) {
        memcpy(buffer_, title, titleLength + 1);
        text_ = buffer_ + titleLength + 1;
    } else {
        buffer_[0] = 0;
        text_ = buffer_;
    }
    size_t room = size_ - size_t(text_ - buffer_);
    if (room) {
        // Text that is too long is cut to fit, with one byte kept for the terminator; null text is
        // stored as an empty string.
        size_t n = text ? std::min(strlen(text), room - 1) : 0;
        if (n) memmove(text_, text, n);
        text_[n] = 0;
    }
    Update();
}

int ztcDisplayText::OnRedraw(int, int disabled) const {
    ItemContext context(item_);
    if (!context) return 0;
    ZTDrawInfo *c = context.get();
    bool off = disabled || (item_->flags & ZTIF_Disabled);
    long w = item_->width, h = item_->height;
    // text_ equal to buffer_ is the sign that no title is stored.
    const char *title = text_ != buffer_ ? buffer_ : nullptr;
    SetBGPenZT(c, off ? DisableColorZT(GetColorZT(kPen1)) : GetColorZT(kPen1));
    unsigned long textColour = off ? DisableColorZT(GetColorZT(kPen12)) : GetColorZT(kPen12);
    long x = 3;
    if (framed_) {
        fill(c, off ? DisableColorZT(fieldColour()) : fieldColour(), 0, 0, w - 1, h - 1);
        if (off)
            DrawIShineBorder2ZT(c, 0, 0, w, h);
        else
            DrawIShineBorderZT(c, 0, 0, w, h);
        SetTextTransparencyZT(c, 1);
        // With a title the text follows it rather than overwriting it.
        x = title ? GetTextWidthZT(c, title) + 5 : 5;
    } else {
        x = title ? GetTextWidthZT(c, title) + 5 : 3;
        // Without a frame, erasing starts behind the title, so the title's own area is not
        // cleared.
        EraseRectZT(c, x, 5, w - 1, h - 1);
    }
    SetPenZT(c, textColour);
    if (title) DrawTextZT(c, title, 3, 5);
    const char *text = text_ ? text_ : "";
    if (centred_) {
        // Centring uses the full item and takes no account of the title's width.
        long cx = 0, cy = 0;
        CenterTextZT(c, text, 0, 0, w, h, &cx, &cy);
        DrawTextZT(c, text, cx, cy);
    } else {
        DrawTextZT(c, text, x, 5);
    }
    return 1;
}

// --- ztcProgressBar

ztcProgressBar::ztcProgressBar(ztcPalette *palette, unsigned short id, int width, int height, int gap)
    : ztcGadget(palette, id), height_(height), width_(width), gap_(gap) {}

void ztcProgressBar::Initialize(unsigned short placement, short relativeTo) {
    self_ = this;
    TagItem tags[] = {{ZTGA_CustomFunc, reinterpret_cast<unsigned long>(&ztcGadget::RoutineCallback)},
                      {ZTLA_Gap, (unsigned long)(long)gap_},
                      {ZTGA_Height, (unsigned long)(long)height_},
                      {ZTGA_Width, (unsigned long)(long)width_},
                      {ZTGA_StretchWidth, 100},
                      {TagDone, 0}};
    AddGadgetZT(id_, placement, relativeTo, ZTGadgetCustom, ZTGadgetSize(7), static_cast<const char *>(nullptr),
                tags);
}

int ztcProgressBar::OnRedraw(int entire, int) const {
    ItemContext context(item_);
    if (!context) return 0;
    ZTDrawInfo *c = context.get();
    long w = item_->width, h = item_->height;
    if (!entire && progress_ != 0 && maximum_ == 0) return 1;  // no scale to show it on
    fill(c, fieldColour(), 0, 0, w - 1, h - 1);
    DrawIShineBorderZT(c, 0, 0, w, h);
    if (entire || progress_ == 0) return 1;
    // The product is formed in 64 bits so that it cannot overflow before the division, and the
    // return above has ruled out a zero maximum_. With w 203 and progress 50 of 100 the bar ends
    // at 100; at full progress it ends at 200, just inside the border.
    long right = long((int64_t(w) - 3) * progress_ / maximum_);
    fill(c, GetColorZT(kPen17), 2, 2, right, h - 3);
    return 1;
}

// --- ztcTextBox

ztcTextBox::ztcTextBox(ztcPalette *palette, unsigned short id, long lines, long columns, int width, int gap,
                       int inverted)
    : ztcGadget(palette, id), lines_(int32_t(std::clamp(lines, 0L, long(Lines)))), columns_(int32_t(columns)),
      width_(width), gap_(gap), inverted_(inverted) {}

ztcTextBox::~ztcTextBox() { freeLines(); }

void ztcTextBox::freeLines(void) {
    // Each pointer is nulled once freed, so OnCleanUp and the destructor can both run this, in
    // either order.
    for (char *&t : texts_) {
        if (t) FreeMemoryZT(t);
        t = nullptr;
    }
}

void ztcTextBox::Initialize(unsigned short placement, short relativeTo) {
    self_ = this;
    TagItem tags[] = {{ZTGA_CustomFunc, reinterpret_cast<unsigned long>(&ztcGadget::RoutineCallback)},
                      {ZTLA_Gap, (unsigned long)(long)gap_},
                      {kLineCountTag, (unsigned long)(long)lines_},
                      {ZTGA_UserData, (unsigned long)(long)columns_},
                      {ZTGA_Width, (unsigned long)(long)width_},
                      {ZTGA_StretchWidth, 100},
                      {TagDone, 0}};
    AddGadgetZT(id_, placement, relativeTo, ZTGadgetCustom, ZTSizeTwoThirds, static_cast<const char *>(nullptr),
                tags);
}

void ztcTextBox::setLine(long line, unsigned long flags, const char *text) {
    ZTItem *item = FindItemZT(id_);
    // Calls made before the gadget has an item with customData are dropped without a report. The
    // index is checked against Lines, the size of the arrays, and not against lines_.
    if (!item || !item->customData || line < 0 || line >= Lines) return;
    uint32_t f = uint32_t(flags);
    if (!text) {
        if (texts_[line]) FreeMemoryZT(texts_[line]);
        texts_[line] = nullptr;
        flags_[line] = f | 1;
        return;
    }
    // Text that has not changed keeps its copy and gets no redraw mark from here, though the
    // caller may pass bit 1 in flags to ask for one.
    if (!texts_[line] || strcmp(texts_[line], text) != 0) {
        char *copy = AllocString(text);
        // The copy is made before the old text is freed, so a failed allocation leaves the line
        // and its flags as they were.
        if (!copy) return;
        if (texts_[line]) FreeMemoryZT(texts_[line]);
        texts_[line] = copy;
        f |= 1;
    }
    flags_[line] = f;
}

void ztcTextBox::SetInfoGadgetState(long line, unsigned long flags, const char *format, ...) {
    if (!format) {
        setLine(line, flags, nullptr);
        return;
    }
    char text[256];
    va_list args;
    va_start(args, format);
    // Longer results are cut to 255 characters. The arguments must match the format, as with
    // printf.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    setLine(line, flags, text);
}

void ztcTextBox::SetInfoGadgetState(long line, unsigned long flags, unsigned long formatId, ...) {
    // The format comes from the string table, so the arguments must suit the string behind
    // formatId. An id without a string clears the line.
    const char *format = GetStringZT(formatId);
    if (!format) {
        setLine(line, flags, nullptr);
        return;
    }
    char text[256];
    va_list args;
    va_start(args, formatId);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    setLine(line, flags, text);
}

int ztcTextBox::EventHandler(ZTCustomEvent *event) {
    int answer = ztcGadget::EventHandler(event);
    // The base class draws first. The marks are cleared only after an update that succeeded, so
    // lines are tried again if there was no context to draw on.
    if (event->kind == ZTCE_Update && answer)
        for (uint32_t &f : flags_) f &= ~1u;
    return answer;
}

int ztcTextBox::OnCleanUp(ZTCustomEvent *) {
    freeLines();
    return 1;
}

int ztcTextBox::OnDrawDisabled(ZTCustomEvent *) { return OnRedraw(1, 1); }

int ztcTextBox::OnMouseDown(ZTCustomEvent *event) {
    if (event->item) event->item->pressed = 1;
    return 1;
}

int ztcTextBox::OnMouseUp(ZTCustomEvent *event) {
    // A release counts only if the press began on this item.
    if (!event->item || !event->item->pressed) return 0;
    event->item->pressed = 0;
    event->followKind = ZTEV_Gadget;
    event->followData = reinterpret_cast<unsigned long>(event->item);
    return 1;
}

int ztcTextBox::OnSetSize(ZTCustomEvent *event) {
    // A line count in the item's tags takes precedence over lines_. Three lines of 16 pixels give
    // a height of 56, with the 8 extra pixels divided above and below the text.
    long lines = long(GetTagDataZT(kLineCountTag, (unsigned long)(long)lines_, event->item ? event->item->tags : nullptr));
    event->height = int32_t(GetAveCharHeightZT(nullptr) * lines + 8);
    return 1;
}

int ztcTextBox::OnRedraw(int entire, int) const {
    ItemContext context(item_);
    if (!context) return 0;
    ZTDrawInfo *c = context.get();
    long w = item_->width, h = item_->height;
    long a = GetAveCharWidthZT(c), lh = GetAveCharHeightZT(c);
    unsigned long word = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(item_->userData));
    // The low byte is the first column's width in characters and the next byte the second's. With
    // 0x0A14 and characters 8 wide, c1 is 20 * 8 + 6 = 166 and c2 is 10 * 8 + 166 = 246.
    long c1 = long(word & 255) * a + 6;
    long c2 = long((word >> 8) & 255) * a + c1;
    unsigned long field = fieldColour();
    unsigned long background = inverted_ ? GetColorZT(kPen7) : field;
    unsigned long textColour = inverted_ ? field : GetColorZT(kPen7);
    if (entire) {
        fill(c, background, 0, 0, w - 1, h - 1);
        DrawIShineBorderZT(c, 0, 0, w, h);
    }
    // Set after the border is drawn, so that long lines cannot write over it.
    SetClipRectZT(c, 2, 2, w - 4, h - 4);
    SetBGPenZT(c, background);
    long y = item_->height == long(GetGadgetHeightZT(ZTGadgetButton, ZTSizeStandard)) ? 3 : 4;
    for (int i = 0; i < Lines; ++i) {
        uint32_t f = flags_[i];
        long left = 6, right = w - 7;
        if (f & (2 | 8)) {
            right = c1;
        } else if (f & 4) {
            left = c1;
        } else if (f & 16) {
            left = c1;
            right = c2;
        } else if (f & 32) {
            left = c2;
        }
        // A later column belongs on the row of the entry before it, so the step down is taken
        // back. Entries flagged 2, 16 and 32 in succession all land on one row.
        if (f & (4 | 16 | 32)) y -= lh;
        bool draw = entire || (f & 1);
        if (draw) {
            const char *text = texts_[i] ? texts_[i] : "";
            // The first matching font bit wins. The row height was measured before any font
            // change, so the rows stay evenly spaced.
            unsigned short font = (f & 0x200) ? 1 : (f & 0x400) ? 2 : (f & 0x800) ? 3 : (f & 0x1000) ? 4 : 0;
            SetFontZT(c, font);
            long tw = GetTextWidthZT(c, text);
            long x = left;
            if (f & 64) x += (right - left - tw) / 2;
            else if (f & 128) x = right - tw;
            // A partial redraw clears just this entry's column, which leaves its neighbours on the
            // row in place. A full redraw has already painted the background.
            if (!entire) fill(c, background, left, y, right, y + lh - 1);
            SetPenZT(c, textColour);
            if (*text) DrawTextZT(c, text, x, y);
        }
        // Rows advance for skipped lines too, otherwise a partial redraw would put the marked
        // lines in the wrong place.
        y += lh;
    }
    return 1;
}
