// ztview's command line.
#ifndef ZTVIEW_COMMAND_LINE_H
#define ZTVIEW_COMMAND_LINE_H

#include <string>

namespace ztview {

struct Options {
    std::string clip;        // empty: the sample clip
    bool help = false;
    bool headless = false;   // run on the offscreen driver, step, write a screenshot, quit
    long frames = 1;         // frames stepped through in headless mode
    std::string screenshot;  // PNG written in headless mode
    bool play = false;       // headless mode plays --frames frames instead of stepping
    bool mute = false;       // the sound starts muted
};

// Reads the arguments; false with a message in *error for a bad command line.
bool parseCommandLine(int argc, char **argv, Options *options, std::string *error);

// The text --help prints.
const char *usageText();

}  // namespace ztview

#endif
