// Splitting an argument text into words as a command line is split.
#ifndef ZT_INTEGRATION_COMMAND_LINE_H
#define ZT_INTEGRATION_COMMAND_LINE_H

#include <string>
#include <vector>

namespace zt::integration {

// Blanks (space, tab) separate words outside double quotes; a quote starts or
// ends a quoted part; inside quotes a doubled quote is one quote. Backslashes
// are literal except before a quote: 2n of them and a quote give n backslashes
// and the quote's usual meaning, 2n+1 give n backslashes and a literal quote.
std::vector<std::string> splitCommandLine(const char *text);

}  // namespace zt::integration

#endif
