// The message and question functions: formatting, string-id formats and
// button texts, then the message palettes.
#include <cstdarg>
#include <cstdio>

#include "gui/messages/message_formats.h"
#include "gui/messages/message_palettes.h"
#include "zt_gui.h"

namespace {

using zt::messages::ask;
using zt::messages::checkedFormat;

// Turns a format and its arguments, or a string id and its arguments, into finished text and
// passes it to the message palettes. Formats named by id go through checkedFormat first, and an
// empty one ends the call. answeredUnseen is asked before formatting, so a set answer mode returns
// without building text or a palette. Messages share the two tell overloads, while each question
// function formats its own text because it must return the answer.
constexpr size_t MessageRoom = 4096 + 1;
constexpr unsigned long ButtonOKText = 500000;
constexpr unsigned long ButtonCancelText = 500001;

// A struct rather than a bare array, so sizeof still gives the full room when it is passed by
// pointer.
struct Text {
    char chars[MessageRoom];
};

// Longer results are cut: 5000 characters keep the first 4096 and the terminator. The argument
// list is used up by this call.
void format(Text *out, const char *fmt, va_list args) { std::vsnprintf(out->chars, sizeof out->chars, fmt, args); }

// The formatted text of a checked format; a literal one is copied as it stands.
void formatChecked(Text *out, const zt::messages::CheckedFormat &f, va_list args) {
    // Printed through "%s", so percent signs in the text appear as they are and args is not read.
    if (f.literal) std::snprintf(out->chars, sizeof out->chars, "%s", f.text);
    else format(out, f.text, args);
}

const char *buttonText(const char *given, unsigned long fallbackId) {
    return given && *given ? given : GetStringZT(fallbackId);
}

// The error mode answers before anything is formatted.
bool answeredUnseen(int *answer) {
    // Bit 2 wins over bit 1, as in ask. When neither is set, *answer is left untouched.
    unsigned long mode = ZTEnv ? ZTEnv->answerMode : 0;
    if (mode & 2) *answer = 0;
    else if (mode & 1) *answer = 1;
    else return false;
    return true;
}

// A message with one button, from a format or from the format of a string id.
void tell(const char *fmt, va_list args) {
    // Filled only because answeredUnseen needs a place for it; a message has no answer to return.
    int answer = 0;
    if (!fmt || answeredUnseen(&answer)) return;
    Text text;
    format(&text, fmt, args);
    ask(GetStringZT(ButtonOKText), nullptr, text.chars);
}

void tell(ZTStringId stringId, va_list args) {
    int answer = 0;
    // Runs before the answer mode is looked at, so a complaint about the string can be printed
    // even when the message is suppressed.
    zt::messages::CheckedFormat f = checkedFormat(stringId);
    if (!*f.text || answeredUnseen(&answer)) return;
    Text text;
    formatChecked(&text, f, args);
    ask(GetStringZT(ButtonOKText), nullptr, text.chars);
}

}  // namespace

void UserMessageZT(const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    tell(fmt, args);
    va_end(args);
}

void UserMessageZT(ZTStringId stringId, ...) {
    va_list args;
    va_start(args, stringId);
    tell(stringId, args);
    va_end(args);
}

// Errors are presented as the other messages are.
void StopAlertZT(const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    tell(fmt, args);
    va_end(args);
}

void StopAlertZT(ZTStringId stringId, ...) {
    va_list args;
    va_start(args, stringId);
    tell(stringId, args);
    va_end(args);
}

int AskUserZT(const char *fmt, ...) {
    int answer = 0;
    if (answeredUnseen(&answer)) return answer;
    Text text;
    va_list args;
    va_start(args, fmt);
    // A null format still asks, with an empty text, whereas tell drops the message.
    format(&text, fmt ? fmt : "", args);
    va_end(args);
    return ask(GetStringZT(ButtonOKText), buttonText(nullptr, ButtonCancelText), text.chars);
}

int AskUserZT(ZTStringId stringId, ...) {
    zt::messages::CheckedFormat f = checkedFormat(stringId);
    // An empty format answers 1 before the answer mode is consulted, so this holds even when bit 2
    // is set.
    if (!*f.text) return 1;
    int answer = 0;
    if (answeredUnseen(&answer)) return answer;
    Text text;
    va_list args;
    va_start(args, stringId);
    formatChecked(&text, f, args);
    va_end(args);
    return ask(GetStringZT(ButtonOKText), buttonText(nullptr, ButtonCancelText), text.chars);
}

int AskUser2ZT(const char *button1, const char *button2, const char *fmt, ...) {
    int answer = 0;
    if (answeredUnseen(&answer)) return answer;
    Text text;
    va_list args;
    va_start(args, fmt);
    format(&text, fmt ? fmt : "", args);
    va_end(args);
    // Null or empty button texts take the default ones, so leaving out button2 still gives a
    // question with two buttons.
    return ask(buttonText(button1, ButtonOKText), buttonText(button2, ButtonCancelText), text.chars);
}

int AskUser2ZT(ZTStringId button1Id, ZTStringId button2Id, ZTStringId formatId, ...) {
    zt::messages::CheckedFormat f = checkedFormat(formatId);
    if (!*f.text) return 1;
    int answer = 0;
    if (answeredUnseen(&answer)) return answer;
    Text text;
    va_list args;
    va_start(args, formatId);
    formatChecked(&text, f, args);
    va_end(args);
    // A button id whose text is empty ends up with the default button text.
    return ask(buttonText(GetStringZT(button1Id), ButtonOKText), buttonText(GetStringZT(button2Id), ButtonCancelText),
               text.chars);
}

void UserScrollMessageZT(const char *heading, const char *text) {
    int answer = 0;
    if (answeredUnseen(&answer)) return;
    // Neither text is used as a format, so percent signs need no doubling.
    zt::messages::scrollMessage(heading ? heading : "", text ? text : "");
}

void UserScrollMessageZT(ZTStringId headingId, const char *text) {
    const char *heading = GetStringZT(headingId);
    // Without a heading nothing is shown, even if text is given.
    if (!*heading) return;
    UserScrollMessageZT(heading, text);
}
