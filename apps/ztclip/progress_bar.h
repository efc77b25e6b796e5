// A progress bar on standard error, drawn only when that is a terminal: frames
// done, frames per second and the time left.
#ifndef ZTCLIP_PROGRESS_BAR_H
#define ZTCLIP_PROGRESS_BAR_H

#include <chrono>

namespace ztclip {

class ProgressBar {
public:
    explicit ProgressBar(long total);
    ~ProgressBar();
    void show(long done);

private:
    using Clock = std::chrono::steady_clock;
    long total_;
    bool terminal_;
    Clock::time_point started_ = Clock::now();
    Clock::time_point lastDrawn_{};
};

}  // namespace ztclip

#endif
