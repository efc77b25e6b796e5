// Outline fonts and text measurement: the outlines of every glyph of a face
// through GetFontOutlineZT, and measuring 10,000 shaped labels as layouts do,
// again and for the first time.
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "imaging/fonts/truetype_tables.h"
#include "platform/fonts.h"
#include "ztlib.h"

namespace {

// Times glyph outlines and label measurement with fonts looked up by name. The outline benchmark
// lists the installed fonts, finds one with findFont, opens it and collects its characters before
// timing starts. The two label benchmarks share labels() and measureAll(): measureLabels keeps one
// font open across iterations, while shapeNewLabels opens a new one for each, so earlier
// measurements cannot help it.
ZTFont *findFont(List *list, const char *name) {
    // The list ends in a node whose succ is null, so an empty list ends the loop immediately.
    for (Node *n = list->head; n->succ; n = n->succ)
        if (n->name && std::strcmp(n->name, name) == 0) return reinterpret_cast<ZTFont *>(n);
    return nullptr;
}

void outlinesOfAllGlyphs(benchmark::State &state) {
    InitZT(nullptr, nullptr, nullptr, nullptr, TagDone);
    List fonts;
    NewList(&fonts);
    GetAvailableFontsZT(&fonts, 1);
    ZTFont *font = findFont(&fonts, "DejaVu Sans");
    if (!font || !OpenFontZT(font, 0, 12, 96, 96)) {
        state.SkipWithError("DejaVu Sans is not installed");
        FreeFontListZT(&fonts);
        CleanUpZT();
        return;
    }
    // One character per glyph the face maps (the first that reaches it).
    const auto *tables = static_cast<const zt::truetype::FontTables *>(font->workBuffer);
    // Indexed by glyph, with room for every 16-bit glyph number.
    std::vector<bool> seen(65536);
    std::vector<unsigned long> characters;
    for (uint32_t c = 0x20; c < 0x10000; ++c) {
        uint32_t glyph = zt::truetype::glyphIndex(*tables, c);
        // Glyph 0 stands for a missing character. If two characters lead to glyph 36, only the
        // lower one is kept, so no outline is counted twice.
        if (glyph && !seen[glyph]) {
            seen[glyph] = true;
            characters.push_back(c);
        }
    }
    for (auto _ : state) {
        for (unsigned long c : characters) {
            void *outline = GetFontOutlineZT(c, font, 0, 0);
            benchmark::DoNotOptimize(outline);
            // The caller owns each outline, so freeing it is part of the measured time.
            FreeMemoryZT(outline);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(characters.size()));
    state.counters["glyphs"] = double(characters.size());
    // The font is a node of the list, so it is closed before the list is freed.
    CloseFontZT(font);
    FreeFontListZT(&fonts);
    CleanUpZT();
}
BENCHMARK(outlinesOfAllGlyphs)->Unit(benchmark::kMillisecond);

std::vector<std::string> labels() {
    std::vector<std::string> labels;
    for (int i = 0; i < 10000; ++i) {
        // The number makes every label different, so no label repeats within a pass.
        std::string label = "Clip " + std::to_string(i);
        switch (i % 4) {
        case 0: label += "\tFrame rate"; break;
        // The literal is split because a hex escape would otherwise take the following "b" as
        // another digit.
        case 1: label += " - \xC3\x9C" "bersicht.mov"; break;
        case 2: label += " AVI To Wave"; break;
        default: label += " \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.png"; break;  // from a fallback face
        }
        labels.push_back(label);
    }
    return labels;
}

long measureAll(zt::fonts::UIFont *font, const std::vector<std::string> &texts) {
    long total = 0;
    for (const std::string &text : texts) {
        long width = 0, height = 0;
        zt::fonts::measureText(font, text.c_str(), long(text.size()), &width, &height);
        // The summed width gives the caller a result to keep, so the measuring cannot be optimized
        // away.
        total += width;
    }
    return total;
}

// Layouts measuring the same labels again, as they do on every change.
void measureLabels(benchmark::State &state) {
    zt::fonts::UIFont *font = zt::fonts::openUIFont("DejaVu Sans", 13, false, false);
    if (!font) {
        state.SkipWithError("no user-interface font");
        return;
    }
    std::vector<std::string> texts = labels();
    for (auto _ : state) benchmark::DoNotOptimize(measureAll(font, texts));
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
    zt::fonts::closeUIFont(font);
}
BENCHMARK(measureLabels)->Unit(benchmark::kMillisecond);

// Labels a font has not measured before: every one is shaped.
void shapeNewLabels(benchmark::State &state) {
    std::vector<std::string> texts = labels();
    for (auto _ : state) {
        state.PauseTiming();
        // Opened while timing is paused, so only the measuring counts.
        zt::fonts::UIFont *font = zt::fonts::openUIFont("DejaVu Sans", 13, false, false);
        if (!font) {
            state.SkipWithError("no user-interface font");
            break;
        }
        // The last label has i = 9999, and 9999 % 4 = 3 selects the one with Japanese text, which
        // needs a fallback face. Opening that face here keeps its cost out of the timed part.
        zt::fonts::measureText(font, texts.back().c_str(), -1, nullptr, nullptr);  // fallback faces opened
        state.ResumeTiming();
        benchmark::DoNotOptimize(measureAll(font, texts));
        state.PauseTiming();
        zt::fonts::closeUIFont(font);
        state.ResumeTiming();
    }
    // The 10000 must match the number of labels that labels() builds.
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(shapeNewLabels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
