/*
 * Redraws one text line on standard error in place. show() compares the time since the last draw
 * with the redraw interval, then works out rate and time left from the start time; the destructor
 * ends the line if anything was drawn.
 */
#include "progress_bar.h"

#include <unistd.h>

#include <cstdio>

namespace ztclip {

namespace {

constexpr int BarWidth = 30;
// Redrawing more often than this only costs time on slow terminals.
constexpr auto RedrawEvery = std::chrono::milliseconds(100);

}  // namespace

// A total below 1 becomes 1, since show() divides by it.
ProgressBar::ProgressBar(long total) : total_(total > 0 ? total : 1), terminal_(isatty(STDERR_FILENO) == 1) {}

ProgressBar::~ProgressBar() {
    if (terminal_ && lastDrawn_ != Clock::time_point{}) std::fputc('\n', stderr);
}

void ProgressBar::show(long done) {
    if (!terminal_) return;
    const Clock::time_point now = Clock::now();
    // The first draw and the one at the total skip the wait, so the bar can end full.
    if (done != total_ && lastDrawn_ != Clock::time_point{} && now - lastDrawn_ < RedrawEvery) return;
    lastDrawn_ = now;
    const double seconds = std::chrono::duration<double>(now - started_).count();
    const double fps = seconds > 0 ? double(done) / seconds : 0;
    char bar[BarWidth + 1];
    // Rounds down: 50 of 200 gives 50 * 30 / 200 = 7 marks.
    const int width = int(done * BarWidth / total_);
    for (int i = 0; i < BarWidth; ++i) bar[i] = i < width ? '#' : '.';
    bar[BarWidth] = 0;
    char left[32] = "--:--";
    if (fps > 0) {
        long remaining = long(double(total_ - done) / fps + 0.5);
        std::snprintf(left, sizeof left, "%ld:%02ld", remaining / 60, remaining % 60);
    }
    std::fprintf(stderr, "\r[%s] %ld/%ld  %.1f fps  %s left ", bar, done, total_, fps, left);
    std::fflush(stderr);
}

}  // namespace ztclip
