// Controls painted into a raster target with the UI fonts: the painter the
// window layer hands the control host, and the measure it keeps for input.
#ifndef ZT_PLATFORM_CONTROLS_RASTER_PAINTER_H
#define ZT_PLATFORM_CONTROLS_RASTER_PAINTER_H

#include <vector>

#include "platform/controls.h"
#include "platform/fonts.h"
#include "platform/raster.h"

namespace zt::controls {

// The UI fonts controls draw in; a missing one falls back to the standard font.
struct UIFonts {
    fonts::UIFont *standard = nullptr;
    fonts::UIFont *small = nullptr;
    fonts::UIFont *bold = nullptr;
};

class FontMeasure : public TextMeasure {
public:
    explicit FontMeasure(const UIFonts &fonts) : fonts_(fonts) {}
    long textWidth(Font font, const char *text, size_t length) const override;
    long lineHeight(Font font) const override;
    fonts::UIFont *fontFor(Font font) const;
    void setFonts(const UIFonts &fonts) { fonts_ = fonts; }

private:
    UIFonts fonts_;
};

// Paints at (x + originX, y + originY) of the target, inside its clip.
class RasterPainter : public Painter {
public:
    RasterPainter(raster::Target &target, const FontMeasure &measure, long originX = 0, long originY = 0);
    ~RasterPainter() override;
    long textWidth(Font font, const char *text, size_t length) const override;
    long lineHeight(Font font) const override;
    void fillRect(const Rect &rect, uint32_t colour) override;
    void drawText(Font font, long x, long y, const char *text, size_t length, uint32_t colour) override;
    void pushClip(const Rect &rect) override;
    void popClip() override;

private:
    raster::Target &target_;
    const FontMeasure &measure_;
    long ox_, oy_;
    std::vector<Rect> saved_;  // target clips to restore
};

}  // namespace zt::controls

#endif
