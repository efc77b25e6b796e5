// The grey band between film strip frames, with its timecode and frame number
// drawn from a built-in 7 x 8 digit font.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "media/formats/film/film_layout.h"

namespace zt::media::film {

namespace {

// One byte is one row of a digit, top row first. drawText tests 64 >> column, so bit 6 is the
// leftmost of the seven columns and bit 7 is not looked at.
constexpr uint8_t Digits[10][8] = {
    {0x1C, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x1C}, {0x08, 0x18, 0x28, 0x08, 0x08, 0x08, 0x08, 0x3E},
    {0x1C, 0x22, 0x02, 0x04, 0x08, 0x10, 0x20, 0x3E}, {0x1C, 0x22, 0x02, 0x0C, 0x02, 0x02, 0x22, 0x1C},
    {0x04, 0x0C, 0x14, 0x24, 0x3E, 0x04, 0x04, 0x0E}, {0x3E, 0x20, 0x20, 0x3C, 0x02, 0x02, 0x22, 0x1C},
    {0x0C, 0x10, 0x20, 0x3C, 0x22, 0x22, 0x22, 0x1C}, {0x3E, 0x22, 0x02, 0x04, 0x04, 0x08, 0x08, 0x08},
    {0x1C, 0x22, 0x22, 0x1C, 0x22, 0x22, 0x22, 0x1C}, {0x1C, 0x22, 0x22, 0x22, 0x1E, 0x02, 0x04, 0x18},
};

// Clears one pixel to transparent black; points outside the band are skipped.
void ink(ZTBitmap *band, long x, long y) {
    if (x < 0 || y < 0 || x >= band->width || y >= band->height) return;
    std::memset(band->pixels + band->firstRowOffset + y * band->bytesPerRow + x * 4, 0, 4);
}

// Characters other than digits, ':' and '-' draw nothing and take no width. A timecode of eight
// digits at 7 pixels and three colons at 3 is 65 pixels wide.
void drawText(ZTBitmap *band, long x, long y, const char *text) {
    for (; *text; ++text) {
        char c = *text;
        if (c >= '0' && c <= '9') {
            const uint8_t *glyph = Digits[c - '0'];
            for (int row = 0; row < 8; ++row)
                for (int column = 0; column < 7; ++column)
                    if (glyph[row] & (64 >> column)) ink(band, x + column, y + row);
            x += 7;
        } else if (c == ':') {
            ink(band, x + 1, y + 1);
            ink(band, x + 1, y + 6);
            x += 3;
        } else if (c == '-') {
            for (long i = 1; i <= 5; ++i) ink(band, x + i, y + 4);
            x += 7;
        }
    }
}

}  // namespace

void bandTimecode(long frame, double rate, char text[12]) {
    long k = long(rate >= 0 ? rate + 0.5 : rate - 0.5);
    if (k <= 0 || !std::isfinite(rate)) {
        std::strcpy(text, "--:--:--:--");
        return;
    }
    long labels = frame < 0 ? 0 : frame;
    // Rates 29.97 and 30 both round to k = 30, so the unrounded rate has to decide here. Frame
    // 1800 is the first one changed: it gets label 1802, which reads 00:01:00:02.
    if (k == 30 && std::fabs(rate - 29.97) < 0.0001 && labels >= 1800) {
        // Drop-frame labels: two numbers skipped at each minute but every tenth.
        long minute = 0, rest = labels;
        // A pass takes one minute of labels off rest, after adding the two skipped numbers to it.
        // Frame 17982 gains 2 in each of nine passes, becomes 18000 and reads 00:10:00:00; its
        // tenth pass adds nothing.
        do {
            if (++minute == 10)
                minute = 0;
            else
                labels += 2, rest += 2;
            rest -= 1800;
        } while (rest >= 1800);
    }
    const long fields[4] = {(labels / (3600 * k)) % 60, (labels / (60 * k)) % 60, (labels / k) % 60,
                            labels % k};
    for (int i = 0; i < 4; ++i) {
        text[3 * i] = char('0' + fields[i] / 10 % 10);
        text[3 * i + 1] = char('0' + fields[i] % 10);
        // After the last field this is index 11, where the terminating zero fills the 12 bytes
        // exactly.
        text[3 * i + 2] = i < 3 ? ':' : 0;
    }
}

void drawBand(ZTBitmap *band, long frame, double rate) {
    const uint8_t grey[4] = {0xFF, 0x80, 0x80, 0x80};
    for (uint32_t i = 0; i + 4 <= band->byteSize; i += 4) std::memcpy(band->pixels + i, grey, 4);
    char timecode[12];
    bandTimecode(frame, rate, timecode);
    drawText(band, 10, 4, timecode);
    char number[8];
    std::snprintf(number, sizeof number, "%05ld", (frame < 0 ? 0 : frame) % 100000);
    // Five digits take 35 pixels, so the number ends 10 pixels before the right edge. On a band
    // narrower than 45 pixels x starts negative, and ink drops what falls outside.
    drawText(band, band->width - 45, 4, number);
}

}  // namespace zt::media::film
