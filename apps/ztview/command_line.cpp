/*
 * Turns the program's arguments into an Options value and holds the text printed for help and
 * after a bad command line. parseCommandLine walks the arguments once, filling the caller's
 * Options as it goes, and afterwards checks which of them need headless mode. The first problem
 * ends the walk with a message in *error and a false result, and Options may then be half filled.
 * The help flag is only recorded; acting on it is left to the caller.
 */
#include "command_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace ztview {

namespace {

// Accepts a decimal number from 1 to 1000000 and leaves *out alone on failure. "12x" fails because
// strtol stops at the x, and "0" fails the range test.
bool parseCount(const char *text, long *out) {
    if (!text || !*text) return false;
    // strtol reports overflow through errno but does not clear it on success, so an old value
    // would reject a good number.
    errno = 0;
    char *end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (errno || *end || v < 1 || v > 1000000) return false;
    *out = v;
    return true;
}

}  // namespace

const char *usageText() {
    return "usage: ztview [options] [CLIP]\n"
           "Shows the frames of CLIP, a file or a numbered sequence of files (shot[####].ei)\n"
           "that one of the library's format modules reads. Without CLIP a sample clip is\n"
           "made in the cache folder and shown.\n"
           "\n"
           "  --headless         run without a display, step through the frames and write\n"
           "                     a screenshot of the viewer's window\n"
           "  --frames N         frames to step through in headless mode (1)\n"
           "  --screenshot FILE  the PNG file the headless mode writes (ztview.png)\n"
           "  --play             in headless mode play --frames frames with the sound\n"
           "                     instead of stepping, noting each frame shown\n"
           "  --mute             start with the sound muted\n"
           "  -h, --help         show this text\n"
           "\n"
           "Keys (from ztview.keys): space plays and pauses, the arrow keys and . and , step\n"
           "one frame, "
           "shift and the arrow keys step one second, Home and End go to the first and last\n"
           "frame, f fills the screen, 1 shows the frames at their own size, 0 fits the window\n"
           "to the clip, q, Escape and Ctrl+Q quit. A time typed into the timecode field\n"
           "(HH:MM:SS:FF or a frame count) shows that frame; a click in the slider goes there.\n"
           "CLIP may also be a pattern as for ffmpeg (take%04d.ei) or frame.#.png.\n"
           "A clip with sound plays it, the pictures keeping up with what is heard; m mutes\n"
           "and unmutes it.\n";
}

bool parseCommandLine(int argc, char **argv, Options *options, std::string *error) {
    bool framesGiven = false, shotGiven = false;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        // Moves i onto the value, so the loop does not read it as an argument of its own. The
        // value is not inspected: after --screenshot even "--mute" is taken as a file name.
        auto value = [&](const char *name) -> const char * {
            if (i + 1 >= argc) {
                *error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
            options->help = true;
        } else if (!std::strcmp(a, "--headless")) {
            options->headless = true;
        } else if (!std::strcmp(a, "--frames")) {
            const char *v = value(a);
            if (!v) return false;
            if (!parseCount(v, &options->frames)) {
                *error = std::string("--frames takes a count from 1 to 1000000, not \"") + v + "\"";
                return false;
            }
            framesGiven = true;
        } else if (!std::strcmp(a, "--screenshot")) {
            const char *v = value(a);
            if (!v) return false;
            // An empty name would be mistaken for no name at the end and replaced by the default.
            if (!*v) {
                *error = "--screenshot needs a file name";
                return false;
            }
            options->screenshot = v;
            shotGiven = true;
        } else if (!std::strcmp(a, "--play")) {
            options->play = true;
        } else if (!std::strcmp(a, "--mute")) {
            options->mute = true;
        } else if (!std::strcmp(a, "--")) {
            // The argument after -- is the clip even when it begins with a dash; one more after
            // that is refused.
            if (i + 1 < argc) options->clip = argv[++i];
            if (i + 1 < argc) {
                *error = "only one clip can be shown";
                return false;
            }
        } else if (a[0] == '-' && a[1]) {
            *error = std::string("unknown option ") + a;
            return false;
        } else if (!options->clip.empty()) {
            *error = "only one clip can be shown";
            return false;
        } else {
            // A lone "-" also lands here, since the option test wants a character after the dash.
            options->clip = a;
        }
    }
    // Tested after the loop, so --frames 5 --headless works as well as the reverse order.
    // framesGiven is needed because options->frames is 1 both by default and after --frames 1.
    if (!options->headless && (framesGiven || shotGiven || options->play)) {
        *error = std::string(framesGiven ? "--frames" : shotGiven ? "--screenshot" : "--play") +
                 " works only with --headless";
        return false;
    }
    if (options->headless && options->screenshot.empty()) options->screenshot = "ztview.png";
    return true;
}

}  // namespace ztview
