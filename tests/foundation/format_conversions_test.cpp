// Which arguments printf formats read, and when a translated format may stand
// in for its original.
#include <gtest/gtest.h>

#include "foundation/format_conversions.h"

namespace {

using zt::formats::Argument;
using zt::formats::conversionsOf;
using zt::formats::sameConversions;

// conversionsOf lists the arguments in the order printf would take them. A '*' for width or
// precision takes an int ahead of the value, so "%.*s" reads Int, then String, while "%%" reads
// nothing. %n, numbered arguments, unknown letters, length modifiers that do not fit and a '%' cut
// off by the end make the format invalid.
TEST(FormatConversions, ArgumentsReadByEachConversion) {
    using A = Argument;
    struct Case {
        const char *format;
        bool valid;
        std::vector<Argument> arguments;
    } cases[] = {
        {"plain text", true, {}},
        {"100%% sure", true, {}},
        {"%d %i %u %x %X %o %c", true, {A::Int, A::Int, A::Int, A::Int, A::Int, A::Int, A::Int}},
        {"%hhd %hu", true, {A::Int, A::Int}},
        {"%ld %lu %lld %jd %zu %td", true, {A::Long, A::Long, A::LongLong, A::IntMax, A::Size, A::PtrDiff}},
        {"%f %.3e %G %a %Lf %lf", true, {A::Double, A::Double, A::Double, A::Double, A::LongDouble, A::Double}},
        {"%s %-20s %.*s %ls %lc %p", true, {A::String, A::String, A::Int, A::String, A::WideString, A::WideChar, A::Pointer}},
        {"%*d %-+ #08.3f", true, {A::Int, A::Int, A::Double}},
        {"%n", false, {}},
        {"%s%s%n", false, {A::String, A::String}},
        {"%hn", false, {}},
        {"%1$s", false, {}},
        {"%y", false, {}},
        {"%Ld", false, {}},
        {"%hs", false, {}},
        {"50%", false, {}},
        {"%l", false, {}},
    };
    for (const Case &c : cases) {
        zt::formats::Conversions got = conversionsOf(c.format);
        EXPECT_EQ(got.valid, c.valid) << c.format;
        // For an invalid format only the flag counts; its argument list is not compared.
        if (c.valid) {
            EXPECT_EQ(got.arguments, c.arguments) << c.format;
        }
    }
    // A null format counts as a text without conversions.
    EXPECT_TRUE(conversionsOf(nullptr).valid);
}

// Kinds and order decide, not letters: %d and %i both read an int and may replace each other.
// "(%ld) %s" for "%s (%ld)" is refused because the caller still passes the string first, and it
// would be read as a long. An invalid translation such as "%1$s" is refused as well.
TEST(FormatConversions, ATranslationMustReadTheSameArguments) {
    struct Case {
        const char *original, *translated;
        bool accepted;
    } cases[] = {
        {"The file '%s' cannot be found.", "Die Datei '%s' wurde nicht gefunden.", true},
        {"Some frames of '%s' are missing (%ld).", "%s: %ld Bilder fehlen.", true},
        {"%d of %d", "%i von %u", true},           // the same int read either way
        {"%s", "%s%s%n", false},                   // more, and a write through an argument
        {"%s (%ld)", "(%ld) %s", false},           // reordered kinds
        {"%s", "", false},                         // fewer
        {"%ld", "%d", false},                      // another width of integer
        {"%s", "%p", false},
        {"%s", "%1$s", false},
        {"%d%%", "%d %%", true},
        {"plain", "schlicht", true},
    };
    for (const Case &c : cases) EXPECT_EQ(sameConversions(c.original, c.translated), c.accepted) << c.translated;
}

}  // namespace
