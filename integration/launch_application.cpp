// Starting another program with an argument text.
#include <cstdio>

#include "foundation/tag_args.h"
#include "integration/command_line.h"
#include "platform/processes.h"
#include "zt_integration.h"

int LaunchApplicationZT(const char *program, unsigned long, TagItem *tags) {
    if (!program || !*program) return 0;
    const char *argumentText = nullptr;
    if (TagItem *found = FindTagItem(ZTLAUNCH_Arguments, tags))
        argumentText = reinterpret_cast<const char *>(found->data);
    // The program's own name goes first, as argument 0, so the argument text supplies only what
    // follows it. Without the tag the text is null and adds no words.
    std::vector<std::string> arguments{program};
    for (std::string &word : zt::integration::splitCommandLine(argumentText)) arguments.push_back(std::move(word));
    // The answer is 0 on success, else an error number for systemErrorText; this function answers
    // the other way round, 1 for started.
    int error = zt::platform::startProcess(program, arguments);
    if (error == 0) return 1;
    std::fprintf(stderr, "Error launching \"%s\" %d\n", program, error);
    std::fprintf(stderr, "%s\n", zt::platform::systemErrorText(error).c_str());
    return 0;
}

int LaunchApplicationZT(const char *program, unsigned long unused, ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, LaunchApplicationZT(program, unused, zt_tags));
}
