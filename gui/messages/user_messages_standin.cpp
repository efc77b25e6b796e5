// Messages and questions while the GUI has no message palettes. The error mode
// answers as the message palettes will; a message that would be shown goes to
// standard error, and a question that would be asked is answered as a user who
// declines. The GUI's message palettes replace this file.
#include <cstdarg>
#include <cstdio>

#include "zt_gui.h"

namespace {

constexpr size_t MessageRoom = 4096 + 1;

enum class Answer { Show, Yes, No };

Answer unseenAnswer() {
    unsigned long mode = ZTEnv ? ZTEnv->answerMode : 0;
    if (mode & 2) return Answer::No;
    if (mode & 1) return Answer::Yes;
    return Answer::Show;
}

void show(const char *format, va_list args) {
    char text[MessageRoom];
    std::vsnprintf(text, sizeof text, format, args);
    std::fprintf(stderr, "ZTLib: %s\n", text);
}

}  // namespace

void UserMessageZT(const char *format, ...) {
    if (!format || unseenAnswer() != Answer::Show) return;
    va_list args;
    va_start(args, format);
    show(format, args);
    va_end(args);
}

void UserMessageZT(ZTStringId stringId, ...) {
    const char *format = GetStringZT(stringId);
    if (!*format || unseenAnswer() != Answer::Show) return;
    va_list args;
    va_start(args, stringId);
    show(format, args);
    va_end(args);
}

int AskUser2ZT(const char *, const char *, const char *format, ...) {
    Answer answer = unseenAnswer();
    if (answer != Answer::Show) return answer == Answer::Yes ? 1 : 0;
    if (format) {
        va_list args;
        va_start(args, format);
        show(format, args);
        va_end(args);
    }
    return 0;
}

int AskUser2ZT(ZTStringId, ZTStringId, ZTStringId formatId, ...) {
    const char *format = GetStringZT(formatId);
    if (!*format) return 1;
    Answer answer = unseenAnswer();
    if (answer != Answer::Show) return answer == Answer::Yes ? 1 : 0;
    va_list args;
    va_start(args, formatId);
    show(format, args);
    va_end(args);
    return 0;
}
