#include "progress_bar.h"

#include <unistd.h>

#include <cstdio>

namespace ztclip {

namespace {
constexpr int BarWidth = 40;
}

ProgressBar::ProgressBar(long total) : total_(total > 0 ? total : 1), terminal_(isatty(STDERR_FILENO) == 1) {}

ProgressBar::~ProgressBar() {
    if (terminal_ && lastWidth_ >= 0) std::fputc('\n', stderr);
}

void ProgressBar::show(long done) {
    if (!terminal_) return;
    int width = int(done * BarWidth / total_);
    if (width == lastWidth_ && done != total_) return;
    lastWidth_ = width;
    char bar[BarWidth + 1];
    for (int i = 0; i < BarWidth; ++i) bar[i] = i < width ? '#' : '.';
    bar[BarWidth] = 0;
    std::fprintf(stderr, "\r[%s] %ld/%ld", bar, done, total_);
    std::fflush(stderr);
}

}  // namespace ztclip
