// The words for the library's error codes, from the string tables so they can
// be translated; the English originals stand in while no table holds them.
#include "zt_foundation.h"

namespace {

// Code 7, for example, would have its text under string number 512007.
constexpr unsigned long ErrorTextBase = 512000;  // + the error code

struct ErrorWords {
    uint32_t code;
    const char *english;
};

// Also the list of known codes: one missing here gets the unknown-error text, even if a string
// table has an entry at its number. The search compares codes, so the order is free.
constexpr ErrorWords Originals[] = {
    {ZTERR_None, "no error"},
    {ZTERR_General, "out of memory or the library is not started"},
    {ZTERR_NoPalette, "no palette is being built"},
    {ZTERR_NoMenu, "no menu is being built"},
    {ZTERR_DiskFull, "the disk is full"},
    {ZTERR_StringSyntax, "a string file has a syntax error"},
    {ZTERR_CreateFailed, "the file cannot be created"},
    {ZTERR_AccessDenied, "access denied"},
    {ZTERR_WriteProtected, "the disk is write-protected"},
    {ZTERR_NotFound, "no such file"},
    {ZTERR_ReadFault, "the file cannot be read"},
    {ZTERR_WriteFault, "the file cannot be written"},
    {ZTERR_BadFormat, "no format module reads this kind of file"},
    {ZTERR_MovieOpen, "the movie or image module cannot be opened"},
    {ZTERR_ModuleFailed, "the file is damaged or its format module failed"},
    {ZTERR_Cancelled, "cancelled"},
    {ZTERR_AviTooLarge, "the AVI file is too large"},
    {ZTERR_NoDecompressor, "no decompressor for this compression"},
    {ZTERR_AviMotionJpeg, "Motion JPEG in AVI files is not supported"},
};

constexpr const char *UnknownError = "unknown error";
// String number 512999, which keeps 999 from serving as an error code with a text of its own.
constexpr unsigned long UnknownErrorText = ErrorTextBase + 999;

}  // namespace

const char *ErrorTextZT(unsigned long code) {
    for (const ErrorWords &words : Originals) {
        if (words.code != code) continue;
        const char *text = GetStringZT(ErrorTextBase + code);
        // An empty string, not a null pointer, signals that no table holds the text. The English
        // words are constants, so the caller must not free the result.
        return *text ? text : words.english;
    }
    const char *text = GetStringZT(UnknownErrorText);
    return *text ? text : UnknownError;
}
