// ztmail: hands a message file and its attachments to an SMTP server.
#include <curl/curl.h>

#include <cstdio>

#include "arguments.h"
#include "credentials.h"
#include "smtp_send.h"

int main(int argc, char **argv) {
    ztmail::Arguments arguments;
    std::string error;
    if (!ztmail::parseArguments(argc, argv, &arguments, &error)) {
        std::fprintf(stderr, "ztmail: %s\n%s", error.c_str(), ztmail::UsageText);
        return ztmail::UsageError;
    }
    // Its destructor wipes the password on every return from here on.
    ztmail::Credentials credentials;
    // parseArguments refuses both sources together, so at most one is set here.
    bool withCredentials = arguments.credentialsFromInput || !arguments.credentialFile.empty();
    if (withCredentials) {
        bool read = arguments.credentialsFromInput
                        ? ztmail::credentialsFromInput(&credentials, &error)
                        : ztmail::credentialsFromFile(arguments.credentialFile, &credentials, &error);
        if (!read) {
            std::fprintf(stderr, "ztmail: %s\n", error.c_str());
            return ztmail::CredentialError;
        }
    }
    // Started only after arguments and credentials have passed, so the earlier returns have
    // nothing to clean up.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        std::fprintf(stderr, "ztmail: the SMTP library cannot start\n");
        return ztmail::Refused;
    }
    ztmail::Status status = ztmail::sendMail(arguments, withCredentials ? &credentials : nullptr, &error);
    // sendMail has released its handle by the time it returns, which must happen before this call.
    curl_global_cleanup();
    if (status != ztmail::Delivered) std::fprintf(stderr, "ztmail: %s\n", error.c_str());
    // The values of Status are the exit statuses listed in the usage text.
    return status;
}
