/*
 * Builds one MIME mail and delivers it through libcurl. sendMail reads the message and all
 * attachments into memory before it creates a handle, so an unreadable file ends the run without
 * contact to the server. It then sets the connection, envelope, headers and parts in turn,
 * performs the transfer and maps curl's result to an exit status. The small functions before it
 * produce the header values, and CurlHandles owns what curl needs until the transfer is over.
 */
#include "smtp_send.h"

#include <curl/curl.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

namespace ztmail {
namespace {

// An empty file counts as read: inserting nothing sets the fail bit of buffer, not of in, and
// *data becomes empty.
bool readFile(const std::string &path, std::string *data) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    *data = buffer.str();
    return true;
}

std::string baseName(const std::string &path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Three bytes become four digits of six bits each. A rest of one or two bytes is filled up with
// "=": "M" gives "TQ==" and "Ma" gives "TWE=".
std::string base64(const std::string &data) {
    static const char *digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size, since size - 2 would wrap round for inputs shorter than two bytes.
    for (; i + 2 < data.size(); i += 3) {
        unsigned v = unsigned((unsigned char)data[i]) << 16 | unsigned((unsigned char)data[i + 1]) << 8 |
                     (unsigned char)data[i + 2];
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    if (i < data.size()) {
        unsigned v = unsigned((unsigned char)data[i]) << 16;
        if (i + 1 < data.size()) v |= unsigned((unsigned char)data[i + 1]) << 8;
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += i + 1 < data.size() ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string dateHeader() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Names are spelled out here because a mail date needs the English ones whatever the locale.
    static const char *days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Seconds east of UTC become minutes, and the sign is printed apart from the digits: -12600
    // gives -210, then "-" with 210 / 60 = 3 and 210 % 60 = 30, so "-0330".
    long offset = local.tm_gmtoff / 60;
    char zone[24];
    std::snprintf(zone, sizeof zone, "%c%02ld%02ld", offset < 0 ? '-' : '+', std::labs(offset) / 60,
                  std::labs(offset) % 60);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %s", days[local.tm_wday], local.tm_mday,
                  months[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, zone);
    return text;
}

// Joins time, process id, 64 random bits and the host name, so that two mails sent in the same
// second still differ.
std::string messageId() {
    char host[256] = "localhost";
    if (gethostname(host, sizeof host - 1) != 0 || !*host) std::strcpy(host, "localhost");
    // gethostname need not end a name that it had to cut, so the last byte is set here.
    host[sizeof host - 1] = 0;
    // These characters would break the <left@right> form of the id.
    for (char *c = host; *c; ++c)
        if (*c <= ' ' || *c == '<' || *c == '>' || *c == '@') *c = '-';
    std::random_device random;
    char text[400];
    std::snprintf(text, sizeof text, "<%lld.%ld.%08x%08x@%s>", (long long)std::time(nullptr), (long)getpid(),
                  random(), random(), host);
    return text;
}

std::string joined(const std::vector<std::string> &addresses) {
    std::string out;
    for (const std::string &a : addresses) out += (out.empty() ? "" : ", ") + a;
    return out;
}

// Frees everything on each way out of sendMail. curl does not take over the lists or the MIME
// structure set as options, so they must live until the transfer has ended; members still null are
// harmless here.
struct CurlHandles {
    CURL *curl = nullptr;
    curl_mime *mime = nullptr;
    curl_slist *headers = nullptr;
    curl_slist *recipients = nullptr;
    ~CurlHandles() {
        curl_slist_free_all(recipients);
        curl_slist_free_all(headers);
        curl_mime_free(mime);
        if (curl) curl_easy_cleanup(curl);
    }
};

// Whatever has no case of its own, such as a certificate that fails its check, ends as Refused.
Status statusOf(CURLcode code) {
    switch (code) {
    case CURLE_OK: return Delivered;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return NoConnection;
    case CURLE_OPERATION_TIMEDOUT: return TimedOut;
    case CURLE_LOGIN_DENIED: return CredentialError;
    case CURLE_USE_SSL_FAILED: return CredentialError;  // credentials, and no STARTTLS offered
    default: return Refused;
    }
}

}  // namespace

std::string subjectHeader(const std::string &subject) {
    std::string flat;
    bool plain = true;
    // Line breaks and tabs become blanks and other control characters are dropped, so a subject
    // cannot start a header line of its own.
    for (unsigned char c : subject) {
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
        else if (c < 0x20 || c == 0x7f) continue;
        if (c >= 0x80) plain = false;
        flat += char(c);
    }
    // A plain text containing "=?" is encoded too, or a mail reader could take it for an encoded
    // word. Long texts are encoded because that path folds them over several lines.
    if (plain && flat.find("=?") == std::string::npos && flat.size() <= 900) return flat;
    // Encoded words of at most 45 bytes each, never splitting a UTF-8 sequence.
    std::string out;
    size_t i = 0;
    while (i < flat.size()) {
        // 45 bytes make 60 digits, 72 characters with the marks round them. If the cut would fall
        // inside a sequence, end moves back: with a two-byte letter at 44 and 45, the first word
        // takes 44 bytes and the letter starts the next. Stopping at i + 1 ensures progress on
        // malformed text.
        size_t end = std::min(flat.size(), i + 45);
        while (end < flat.size() && end > i + 1 && (static_cast<unsigned char>(flat[end]) & 0xC0) == 0x80) --end;
        out += (out.empty() ? "" : "\r\n ") + std::string("=?UTF-8?B?") + base64(flat.substr(i, end - i)) + "?=";
        i = end;
    }
    return out;
}

Status sendMail(const Arguments &a, const Credentials *credentials, std::string *error) {
    std::string body;
    if (!readFile(a.messageFile, &body)) {
        *error = "cannot read the message file " + a.messageFile;
        return FileError;
    }
    std::vector<std::string> contents(a.attachments.size());
    for (size_t i = 0; i < a.attachments.size(); ++i) {
        if (!readFile(a.attachments[i].path, &contents[i])) {
            *error = "cannot read the attachment " + a.attachments[i].path;
            return FileError;
        }
    }

    CurlHandles h;
    h.curl = curl_easy_init();
    if (!h.curl) {
        *error = "the SMTP library cannot start";
        return Refused;
    }
    CURL *curl = h.curl;
    std::string host = a.host.find(':') != std::string::npos ? "[" + a.host + "]" : a.host;
    std::string url = "smtp://" + host + ":" + std::to_string(a.port);
    char errorText[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Ignores any proxy named in the environment.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    // STARTTLS whenever the server offers it; a password never goes in the clear.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, credentials ? long(CURLUSESSL_ALL) : long(CURLUSESSL_TRY));
    if (!a.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, a.caFile.c_str());
    if (credentials) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, credentials->user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, credentials->password.c_str());
    }
    long timeoutMs = a.timeoutSeconds * 1000;
    // The timeout limits connecting and each wait for a reply, while the whole transfer gets four
    // times as much: 60 seconds allow 240 in total.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, a.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs * 4);

    std::string from = "<" + a.sender + ">";
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    // These are the envelope addresses, which decide the delivery; the To header further down is
    // only what the reader sees. curl copies each string, so the temporary may go.
    for (const std::string &r : a.recipients) h.recipients = curl_slist_append(h.recipients, ("<" + r + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, h.recipients);

    std::vector<std::string> headers = {
        "Date: " + dateHeader(),
        "From: " + a.sender,
        "To: " + joined(a.recipients),
        "Subject: " + subjectHeader(a.subject),
        "Message-ID: " + messageId(),
    };
    if (a.mailerHeader) headers.push_back("X-Mailer: ztmail");
    for (const std::string &line : headers) h.headers = curl_slist_append(h.headers, line.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, h.headers);

    h.mime = curl_mime_init(curl);
    curl_mimepart *part = curl_mime_addpart(h.mime);
    // The body goes first, as the part a mail program shows. The length is passed along, so zero
    // bytes do not cut it.
    curl_mime_data(part, body.data(), body.size());
    curl_mime_type(part, "text/plain; charset=utf-8");
    curl_mime_encoder(part, "quoted-printable");
    for (size_t i = 0; i < a.attachments.size(); ++i) {
        part = curl_mime_addpart(h.mime);
        curl_mime_data(part, contents[i].data(), contents[i].size());
        // Only the last part of the path is sent, so "/home/me/a.txt" arrives as "a.txt".
        curl_mime_filename(part, baseName(a.attachments[i].path).c_str());
        curl_mime_type(part, a.attachments[i].text ? "text/plain" : "application/octet-stream");
        // Base64 keeps every byte as it is, line ends of text files too.
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, h.mime);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);

    CURLcode code = curl_easy_perform(curl);
    Status status = statusOf(code);
    if (status != Delivered) {
        long reply = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
        // curl fills errorText only for some failures; otherwise the general text for the code is
        // used.
        std::string reason = *errorText ? errorText : curl_easy_strerror(code);
        if (status == TimedOut) reason = "the server did not answer in time (" + reason + ")";
        *error = "mail to " + joined(a.recipients) + " via " + a.host + ":" + std::to_string(a.port) +
                 " not delivered: " + reason;
        // Stays 0 when no reply was received, for example if the connection failed.
        if (reply) *error += " (server reply " + std::to_string(reply) + ")";
    }
    return status;
}

}  // namespace ztmail
