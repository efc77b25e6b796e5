// A painter for control tests: a fixed-pitch font (ASCII characters 6 pixels
// wide, others 8; lines 13 high), fills rasterised into a 32-bit buffer and
// text calls recorded. Glyphs rasterise as boxes so that text shows in pixels.
#ifndef ZT_TESTS_PLATFORM_CONTROL_PAINTER_H
#define ZT_TESTS_PLATFORM_CONTROL_PAINTER_H

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "zt_foundation.h"

namespace zt::test {

// Measures and draws text in a fixed way, so that tests can state exact pixel positions.
// FixedMeasure gives widths by font and character; TestPainter measures with it, rasterises fills
// into its own buffer and records each text call. Fills and glyph boxes pass through the clip on
// top of a stack whose bottom entry is the whole buffer, which keeps writes inside it. Later calls
// paint over earlier ones, and tests read the final pixels with at() and count().
class FixedMeasure : public controls::TextMeasure {
public:
    static long charWidth(controls::Font font, bool ascii) {
        switch (font) {
        case controls::Font::Small: return ascii ? 5 : 7;
        case controls::Font::Bold: return ascii ? 7 : 9;
        case controls::Font::Standard: break;
        }
        return ascii ? 6 : 8;
    }
    long textWidth(controls::Font font, const char *text, size_t length) const override {
        long w = 0;
        for (size_t i = 0; i < length;) {
            // CharSize gives the bytes of one character; the minimum of 1 keeps the loop moving if
            // it gives 0. An ASCII letter and a character of several bytes measure 6 + 8 = 14 in
            // the standard font.
            size_t n = std::max<size_t>(1, size_t(CharSize(text + i)));
            w += charWidth(font, n == 1);
            i += n;
        }
        return w;
    }
    long lineHeight(controls::Font font) const override { return font == controls::Font::Small ? 10 : 13; }
};

struct TextCall {
    controls::Font font;
    long x, y;
    std::string text;
    uint32_t colour;
    controls::Rect clip;
};

class TestPainter : public controls::Painter {
public:
    TestPainter(long width, long height, uint32_t background = 0x123456)
        : width_(width), height_(height), pixels_(size_t(width * height), background) {
        clips_.push_back(controls::Rect{0, 0, width, height});
    }

    long textWidth(controls::Font font, const char *text, size_t length) const override {
        return measure_.textWidth(font, text, length);
    }
    long lineHeight(controls::Font font) const override { return measure_.lineHeight(font); }

    void fillRect(const controls::Rect &rect, uint32_t colour) override {
        controls::Rect r = controls::intersect(rect, clips_.back());
        for (long y = r.top; y < r.bottom; ++y)
            for (long x = r.left; x < r.right; ++x) pixels_[size_t(y * width_ + x)] = colour & 0xFFFFFF;
        ++fills;
    }
    void drawText(controls::Font font, long x, long y, const char *text, size_t length, uint32_t colour) override {
        // Recorded before drawing, with the unclipped position and the clip in force, so text that
        // is clipped away still appears in texts.
        texts.push_back(TextCall{font, x, y, std::string(text, length), colour, clips_.back()});
        long h = lineHeight(font);
        for (size_t i = 0; i < length;) {
            size_t n = std::max<size_t>(1, size_t(CharSize(text + i)));
            long w = FixedMeasure::charWidth(font, n == 1);
            // A standard character at (3, 3) fills x 4 to 7 and y 6 to 12, which leaves gaps
            // between letters. Spaces leave no pixels.
            if (text[i] != ' ') fillRect(controls::Rect{x + 1, y + 3, x + w - 1, y + h - 3}, colour);
            --fills;
            x += w;
            i += n;
        }
    }
    void pushClip(const controls::Rect &rect) override { clips_.push_back(controls::intersect(rect, clips_.back())); }
    void popClip() override {
        // The bottom clip is never removed, so clips_.back() stays valid.
        if (clips_.size() > 1) clips_.pop_back();
    }

    // x and y must lie inside the buffer, as must the rectangle given to count(), which reads
    // through here.
    uint32_t at(long x, long y) const { return pixels_[size_t(y * width_ + x)]; }
    size_t clipDepth() const { return clips_.size() - 1; }
    long width() const { return width_; }
    long height() const { return height_; }
    const std::vector<uint32_t> &pixels() const { return pixels_; }
    // Number of pixels of a colour inside a rectangle.
    long count(const controls::Rect &r, uint32_t colour) const {
        long n = 0;
        for (long y = r.top; y < r.bottom; ++y)
            for (long x = r.left; x < r.right; ++x) n += at(x, y) == colour;
        return n;
    }

    std::vector<TextCall> texts;
    long fills = 0;

private:
    FixedMeasure measure_;
    long width_, height_;
    std::vector<uint32_t> pixels_;
    std::vector<controls::Rect> clips_;
};

}  // namespace zt::test

#endif
