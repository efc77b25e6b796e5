/*
 * Turns the command line and two environment variables into an Arguments value. parseArguments
 * takes the environment first, so that options can override it, then walks the options and finally
 * checks that the required ones are there. Addresses and numbers are checked as they are met, but
 * the server text is split only after the loop, when a port given separately is known. Everything
 * is gathered in a local value, so the caller's structure changes only on success.
 */
#include "arguments.h"

#include <cstdlib>
#include <cstring>

namespace ztmail {

const char *UsageText =
    "usage: ztmail MESSAGEFILE -t TO[,TO...] -f FROM -server HOST[:PORT] [-port PORT]\n"
    "              [-s SUBJECT] [-attacht FILE]... [-attach FILE]... [-noh2]\n"
    "              [-auth-stdin | -auth-file FILE] [-timeout SECONDS] [-cafile FILE]\n"
    "Sends MESSAGEFILE as the body; -attacht attaches a file as text, -attach as binary.\n"
    "STARTTLS is used when the server offers it, and required with credentials.\n"
    "Credentials (first line the account, second the password) come from standard\n"
    "input or from a file only its owner can read. ZTMAIL_TIMEOUT sets the default\n"
    "timeout (60 seconds); -cafile (default ZTMAIL_CAFILE) names the certificates\n"
    "that the server's must be signed by, instead of the system's.\n"
    "Exit status: 0 delivered, 1 usage, 2 unreadable file, 3 no connection,\n"
    "4 refused by the server, 5 timed out, 6 credentials unfit, refused or\n"
    "without STARTTLS to protect them.\n";

namespace {

// Refuses blanks, control characters, angle brackets and commas: sendMail puts the address between
// angle brackets, and commas separate recipients. Bytes from 0x80 up pass, and the form of the
// address, such as an @, is not checked.
bool fitAddress(const std::string &address) {
    if (address.empty()) return false;
    for (unsigned char c : address)
        if (c <= ' ' || c == 0x7f || c == '<' || c == '>' || c == ',') return false;
    return true;
}

// The whole text must be a decimal number within low and high: "25" passes, "25x" stops at the x
// and fails. A number too large for long comes back from strtol as the largest long, which the
// range check refuses. *out is written only on success.
bool parseNumber(const char *text, long low, long high, long *out) {
    if (!text || !*text) return false;
    char *end = nullptr;
    long n = std::strtol(text, &end, 10);
    if (*end || n < low || n > high) return false;
    *out = n;
    return true;
}

// Starts from the port already in *out, so a server text without a port keeps it. Both host and
// port are stored only once everything has passed.
bool splitServer(const std::string &server, Arguments *out) {
    std::string host = server;
    long port = out->port;
    // Brackets set an IPv6 address apart from its port: "[::1]:587" has its closing bracket at 4,
    // which leaves "::1" as host and ":587" as rest. After the bracket only a colon and a port may
    // follow.
    if (!host.empty() && host[0] == '[') {
        size_t close = host.find(']');
        if (close == std::string::npos) return false;
        std::string rest = host.substr(close + 1);
        host = host.substr(1, close - 1);
        if (!rest.empty() && (rest[0] != ':' || !parseNumber(rest.c_str() + 1, 1, 65535, &port))) return false;
    } else if (size_t colon = host.find(':'); colon != std::string::npos && host.find(':', colon + 1) == std::string::npos) {
        // Reached only with exactly one colon, as in "mail:587". A bare "::1" has more and is kept
        // whole as the host.
        if (!parseNumber(host.c_str() + colon + 1, 1, 65535, &port)) return false;
        host.resize(colon);
    }
    if (host.empty()) return false;
    // The host becomes part of a URL in sendMail, where these characters would end it or change
    // its meaning.
    for (unsigned char c : host)
        if (c <= ' ' || c == 0x7f || c == '/' || c == '@' || c == '?' || c == '#' || c == '[' || c == ']')
            return false;
    out->host = host;
    out->port = port;
    return true;
}

}  // namespace

bool parseArguments(int argc, char **argv, Arguments *out, std::string *error) {
    Arguments parsed;
    if (const char *timeout = std::getenv("ZTMAIL_TIMEOUT")) {
        // An unfit value here fails the run even if -timeout is given too, because the options
        // have not been read yet.
        if (!parseNumber(timeout, 1, 86400, &parsed.timeoutSeconds)) {
            *error = "ZTMAIL_TIMEOUT is not a number of seconds";
            return false;
        }
    }
    if (const char *ca = std::getenv("ZTMAIL_CAFILE")) parsed.caFile = ca;
    std::string server;
    long port = 0;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i] ? argv[i] : "";
        // Takes the next argument whatever it looks like, so "-s -t" makes "-t" the subject. It
        // advances i, which keeps the loop from reading the value as an option.
        auto value = [&](std::string *to) {
            if (i + 1 >= argc || !argv[i + 1]) {
                *error = "missing value after " + option;
                return false;
            }
            *to = argv[++i];
            return true;
        };
        std::string text;
        if (option == "-t") {
            if (!value(&text)) return false;
            size_t start = 0;
            for (;;) {
                size_t comma = text.find(',', start);
                // For "a@x, b@y" the comma is at 3: the first piece is "a@x", the next starts at 4
                // and loses its blank. An empty piece, as after a trailing comma, is refused by
                // fitAddress.
                std::string one = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                while (!one.empty() && one.front() == ' ') one.erase(0, 1);
                while (!one.empty() && one.back() == ' ') one.pop_back();
                if (!fitAddress(one)) {
                    *error = "unfit recipient address \"" + one + "\"";
                    return false;
                }
                // Added to the list, so several -t options add up, unlike -f or -s, where the last
                // one wins.
                parsed.recipients.push_back(one);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else if (option == "-f") {
            if (!value(&parsed.sender)) return false;
            if (!fitAddress(parsed.sender)) {
                *error = "unfit sender address \"" + parsed.sender + "\"";
                return false;
            }
        } else if (option == "-server") {
            if (!value(&server)) return false;
        } else if (option == "-port") {
            if (!value(&text)) return false;
            if (!parseNumber(text.c_str(), 1, 65535, &port)) {
                *error = "unfit port " + text;
                return false;
            }
        } else if (option == "-s") {
            if (!value(&parsed.subject)) return false;
        } else if (option == "-attacht" || option == "-attach") {
            if (!value(&text)) return false;
            parsed.attachments.push_back({text, option == "-attacht"});
        } else if (option == "-noh2") {
            parsed.mailerHeader = false;
        } else if (option == "-auth-stdin") {
            parsed.credentialsFromInput = true;
        } else if (option == "-auth-file") {
            if (!value(&parsed.credentialFile)) return false;
        } else if (option == "-cafile") {
            if (!value(&parsed.caFile)) return false;
        } else if (option == "-timeout") {
            if (!value(&text)) return false;
            if (!parseNumber(text.c_str(), 1, 86400, &parsed.timeoutSeconds)) {
                *error = "unfit timeout " + text;
                return false;
            }
        } else if (!option.empty() && option[0] == '-') {
            *error = "unknown option " + option;
            return false;
        } else if (parsed.messageFile.empty()) {
            parsed.messageFile = option;
        } else {
            *error = "a second message file " + option;
            return false;
        }
    }
    if (port) parsed.port = port;
    if (parsed.messageFile.empty()) *error = "no message file";
    else if (parsed.recipients.empty()) *error = "no recipient (-t)";
    else if (parsed.sender.empty()) *error = "no sender (-f)";
    else if (server.empty()) *error = "no server (-server)";
    else if (!splitServer(server, &parsed)) *error = "unfit server \"" + server + "\"";
    else if (parsed.credentialsFromInput && !parsed.credentialFile.empty())
        *error = "-auth-stdin and -auth-file exclude each other";
    else {
        // splitServer may have just stored a port of its own; -port wins over it. "-server
        // mail:587 -port 2525" ends with 2525, and 0 means that -port was not given.
        if (port) parsed.port = port;
        *out = std::move(parsed);
        return true;
    }
    return false;
}

}  // namespace ztmail
