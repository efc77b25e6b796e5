// A progress bar on standard error, drawn only when that is a terminal.
#ifndef ZTCLIP_PROGRESS_BAR_H
#define ZTCLIP_PROGRESS_BAR_H

namespace ztclip {

class ProgressBar {
public:
    explicit ProgressBar(long total);
    ~ProgressBar();
    void show(long done);

private:
    long total_;
    bool terminal_;
    int lastWidth_ = -1;
};

}  // namespace ztclip

#endif
