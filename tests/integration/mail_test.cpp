// SendEmailZT and the mail sender ztmail against an SMTP server on loopback.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <sys/stat.h>

#include "integration/integration_support.h"
#include "integration/mail_outcome.h"
#include "integration/mail_request.h"
#include "platform/processes.h"
#include "ztlib.h"
#include "Locale/ZTLibStr.h"

namespace {

using Words = std::vector<std::string>;
using zt::test::readAll;

// What the status displays were shown, and on which thread.
struct StatusLog {
    // Guards both vectors, since the observer may be called on a thread other than the one that
    // reads them.
    std::mutex lock;
    std::vector<std::pair<ztcDisplayText *, std::string>> texts;
    std::vector<std::thread::id> threads;
} statusLog;

void recordStatus(ztcDisplayText *display, const char *text) {
    std::lock_guard<std::mutex> hold(statusLog.lock);
    // The text is copied into a string, so the log does not depend on the caller's buffer.
    statusLog.texts.emplace_back(display, text);
    statusLog.threads.push_back(std::this_thread::get_id());
}

TEST(MailArguments, TheSenderVectorInItsFixedOrder) {
    // This reads the tags directly and starts no sender, so the test needs neither InitZT nor a
    // server.
    auto vector = [](TagItem *tags) {
        return zt::integration::readMailTags("to@x.test", "from@x.test", "mail.test", tags).arguments;
    };
    // The fixed part has 13 entries. Positions 1 and 12 both take the message file, which is empty
    // without a tag, and position 10 takes the subject or its default.
    Words plain = {"", "", "-noh2", "-t", "to@x.test", "-f", "from@x.test", "-server", "mail.test",
                   "-s", "No Subject.", "-attacht", ""};
    EXPECT_EQ(vector(nullptr), plain);

    TagItem tags[] = {{ZTMAIL_Subject, (unsigned long)"first"}, {ZTMAIL_AttachText, (unsigned long)"a.txt"},
                      {ZTMAIL_AttachText, (unsigned long)"b.txt"}, {ZTMAIL_AttachBinary, (unsigned long)"c.bin"},
                      {ZTMAIL_Subject, (unsigned long)"last"},    {ZTMAIL_MessageFile, (unsigned long)"m.txt"},
                      {TagDone, 0}};
    Words v = vector(tags);
    // The 13 fixed entries and three attachments of two words each make 19. A repeated subject
    // replaces the earlier one, while attachments add up, and the message file keeps its fixed
    // places although its tag comes last.
    ASSERT_EQ(v.size(), 19u);
    EXPECT_EQ(v[1], "m.txt");
    EXPECT_EQ(v[10], "last");
    EXPECT_EQ(v[12], "m.txt");
    EXPECT_EQ(Words(v.begin() + 13, v.end()), (Words{"-attacht", "a.txt", "-attacht", "b.txt", "-attach", "c.bin"}));

    // At most 68 attachments; credentials never appear among the arguments.
    std::vector<TagItem> many(70, TagItem{ZTMAIL_AttachBinary, (unsigned long)"x.bin"});
    many.push_back({ZTMAIL_User, (unsigned long)"account"});
    many.push_back({ZTMAIL_Password, (unsigned long)"s3cret-word"});
    many.push_back({TagDone, 0});
    zt::integration::MailRequest r = zt::integration::readMailTags("t", "f", "s", many.data());
    // Of the 70 attachments two are dropped: 13 + 2 * 68 + 1 = 150 entries, the last one being the
    // switch that announces credentials on standard input.
    EXPECT_EQ(r.arguments.size(), 13u + 2 * 68 + 1);
    EXPECT_EQ(r.arguments.back(), "-auth-stdin");
    for (const std::string &a : r.arguments) EXPECT_EQ(a.find("s3cret"), std::string::npos);
    // Account and password travel as two lines of the sender's input, because arguments can be
    // read by other users in the process list.
    EXPECT_EQ(r.input, "account\ns3cret-word\n");
}

class Mail : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // A skip leaves only SetUp; TearDown still runs, so it has to cope with a half-prepared
        // fixture.
        if (!std::filesystem::exists(zt::test::mailSender())) {
            GTEST_SKIP() << "ztmail was not built";
        }
        setenv("ZTLIB_MAIL_SENDER", zt::test::mailSender().c_str(), 1);
        ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, TagDone), nullptr);
        SetErrorModeZT(2);
        zt::integration::setStatusTextObserver(recordStatus);
        {
            // The log is global and still holds the entries of earlier tests. Clearing it after
            // InitZT also removes anything shown during the start.
            std::lock_guard<std::mutex> hold(statusLog.lock);
            statusLog.texts.clear();
            statusLog.threads.clear();
        }
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previousFolder = here;
        // SendEmailZT puts its temporary message file into the current folder, so each test works
        // in a folder of its own.
        ASSERT_EQ(chdir(work.path().c_str()), 0);
    }
    void TearDown() override {
        // Empty when SetUp stopped before it had noted the folder. The process has to leave `work`
        // before the fixture's members, and the temporary folder with them, are destroyed.
        if (!previousFolder.empty()) {
            EXPECT_EQ(chdir(previousFolder.c_str()), 0);
        }
        zt::integration::setStatusTextObserver(nullptr);
        // After CleanUpEndsBackgroundSendings this is the second call in a row, as that test has
        // already called it.
        CleanUpZT();
        unsetenv("ZTLIB_MAIL_SENDER");
        // Removed here and not in the test that sets it, so a failed assertion there cannot pass
        // the short timeout on to later tests.
        unsetenv("ZTMAIL_TIMEOUT");
    }

    // Null means that the Python module is missing, which NEED_SERVER turns into a skip. A server
    // that did not start for another reason is a test failure but is still returned.
    std::unique_ptr<zt::test::SmtpServer> startServer(const char *mode) {
        auto server = std::make_unique<zt::test::SmtpServer>(mode, received.path());
        if (server->missingModule()) return nullptr;
        EXPECT_GT(server->port(), 0) << "the test server did not start";
        return server;
    }
    std::vector<std::string> shownTexts() {
        std::lock_guard<std::mutex> hold(statusLog.lock);
        std::vector<std::string> texts;
        for (auto &[display, text] : statusLog.texts) {
            // Each logged text must have gone to the display named by the tests; a wrong pointer
            // fails here, whichever test asked.
            EXPECT_EQ(display, status);
            texts.push_back(text);
        }
        return texts;
    }
    std::string failedText(const char *recipient) {
        char text[512];
        // The library's own text serves as the format, so the expectation follows the string file
        // and not a fixed wording.
        std::snprintf(text, sizeof text, GetStringZT(ZTS_MailFailed), recipient);
        return text;
    }

    zt::test::TempFolder work, received;
    std::string previousFolder;
    // No object lies at this address. It serves only as an identity that the observer hands back
    // for comparison, and must not be read through.
    ztcDisplayText *status = reinterpret_cast<ztcDisplayText *>(0x1000);
};

// GTEST_SKIP returns from the function it stands in, so this has to be a macro expanded in the
// test body. The do-while makes it a single statement.
#define NEED_SERVER(server)                                              \
    do {                                                                 \
        if (!(server)) {                                                 \
            GTEST_SKIP() << "Python's aiosmtpd is missing (python3-aiosmtpd)"; \
        }                                                                \
    } while (0)

TEST_F(Mail, WithoutTagsTheMessageGoesThroughTheTemporaryFile) {
    auto server = startServer("accept");
    NEED_SERVER(server);
    std::string address = server->address();
    // A line with a single dot ends a message in SMTP, so it arrives whole only if the sender
    // escapes it and the server undoes that.
    char message[] = "Dear Bob,\nthe frames are rendered.\n.\nA line with a single dot above.\n";
    char to[] = "bob@example.test", from[] = "alice@example.test";
    EXPECT_EQ(SendEmailZT(message, to, from, address.data(), nullptr), 1);
    EXPECT_EQ(readAll(work / zt::integration::TemporaryMessageFile), message);  // left in place

    // The tests look for the first received mail in folder 1, with its envelope, headers and
    // numbered parts as separate files.
    std::string mail = received / "1/";
    ASSERT_TRUE(std::filesystem::exists(mail));
    EXPECT_EQ(readAll(mail + "envelope.txt"), "from alice@example.test\nto bob@example.test\n");
    std::string headers = readAll(mail + "headers.txt");
    for (const char *line : {"From: alice@example.test\n", "To: bob@example.test\n", "Subject: No Subject.\n"})
        EXPECT_NE(headers.find(line), std::string::npos) << line << headers;
    EXPECT_NE(headers.find("Date: "), std::string::npos);
    EXPECT_EQ(headers.find("X-Mailer"), std::string::npos);  // -noh2
    // The body, and the message file once more as a text attachment.
    EXPECT_EQ(readAll(mail + "part-0.type"), "text/plain\n\n");
    EXPECT_EQ(readAll(mail + "part-0.data"), message);
    EXPECT_EQ(readAll(mail + "part-1.type"), "text/plain\nTempEmailTemp.txt\n");
    EXPECT_EQ(readAll(mail + "part-1.data"), message);
    // Parts are numbered from 0, so a missing part 2 proves there were exactly the body and one
    // attachment.
    EXPECT_FALSE(std::filesystem::exists(mail + "part-2.type"));
    // No status display: nothing shown.
    EXPECT_TRUE(shownTexts().empty());
}

TEST_F(Mail, AttachmentsArriveByteForByte) {
    auto server = startServer("accept");
    NEED_SERVER(server);
    std::string address = server->address();
    // Characters outside ASCII, equals signs, a CRLF and a run of 300 letters are what a mail
    // transfer encoding has to escape or wrap, and must undo exactly.
    std::string body = "Grüße aus dem Studio\r\nzweite Zeile = mit Gleichheitszeichen " + std::string(300, 'x') + "\n";
    std::string binary;
    // Spreads varied byte values, zeros and line ends among them, over 70000 bytes. For i = 1,
    // 7919 >> 3 is 989, whose low byte is 221. The largest product, about 554 million, still fits
    // an int.
    for (int i = 0; i < 70000; ++i) binary += char((i * 7919) >> 3);
    // Mixed line ends, lines of one and two dots and the missing final line end would reveal any
    // tidying of the text on its way.
    std::string text = "line one\nline two\r\n\n.\n..\nno final line end";
    std::string messageFile = work.write("message.txt", body);
    std::string textFile = work.write("notes.txt", text);
    std::string binaryFile = work.write("frame 0001.raw", binary);
    std::string emptyFile = work.write("empty.bin", "");
    char to[] = "bob@example.test", from[] = "alice@example.test";
    EXPECT_EQ(SendEmailZT(nullptr, to, from, address.data(), ZTMAIL_MessageFile, messageFile.c_str(),
                          ZTMAIL_Subject, "Render réussi: shot 12", ZTMAIL_AttachText, textFile.c_str(),
                          ZTMAIL_AttachBinary, binaryFile.c_str(), ZTMAIL_AttachBinary, emptyFile.c_str(),
                          ZTMAIL_Status, status, TagDone),
              1);
    // With a message file given, the message itself may be null and no temporary file is written.
    EXPECT_FALSE(std::filesystem::exists(work / zt::integration::TemporaryMessageFile));
    std::string mail = received / "1/";
    ASSERT_TRUE(std::filesystem::exists(mail));
    EXPECT_NE(readAll(mail + "headers.txt").find("Subject: Render réussi: shot 12\n"), std::string::npos);
    struct Part {
        const char *type;
        std::string data;
    } parts[] = {{"text/plain\n\n", body},
                 {"text/plain\nmessage.txt\n", body},
                 {"text/plain\nnotes.txt\n", text},
                 {"application/octet-stream\nframe 0001.raw\n", binary},
                 {"application/octet-stream\nempty.bin\n", ""}};
    // The order is fixed: the body, the message file again as an attachment, then the tagged
    // attachments in tag order. The empty file must still arrive as a part of its own.
    for (size_t i = 0; i < std::size(parts); ++i) {
        std::string name = mail + "part-" + std::to_string(i);
        EXPECT_EQ(readAll(name + ".type"), parts[i].type) << i;
        // Compared inside EXPECT_TRUE, so a mismatch names the part instead of printing 70000
        // bytes.
        EXPECT_TRUE(readAll(name + ".data") == parts[i].data) << "part " << i << " differs";
    }
    // Without ZTMAIL_Background both texts are there when the call returns, so no event loop has
    // to run.
    EXPECT_EQ(shownTexts(), (Words{GetStringZT(ZTS_MailSending), GetStringZT(ZTS_MailSent)}));
}

TEST_F(Mail, FailuresReachTheStatusDisplay) {
    auto refusing = startServer("refuse");
    NEED_SERVER(refusing);
    struct Case {
        const char *what;
        std::string server;
        const char *reason;  // in the sender's output
    } cases[] = {
        {"refusing", refusing->address(), "550"},
        {"absent", "127.0.0.1:" + std::to_string(zt::test::freePort()), "connect"},
        {"unreadable attachment", refusing->address(), "cannot read the attachment"},
    };
    char to[] = "bob@example.test", from[] = "alice@example.test";
    for (const Case &c : cases) {
        {
            // The inner block releases the lock before SendEmailZT runs. recordStatus takes the
            // same mutex on this thread, and a std::mutex locked twice by one thread would hang.
            std::lock_guard<std::mutex> hold(statusLog.lock);
            statusLog.texts.clear();
        }
        testing::internal::CaptureStderr();
        std::string server = c.server;
        // strcmp gives 0 only for the last case, so that one gets the path of a file never
        // written, and the other two a readable attachment.
        std::string attachment = std::strcmp(c.what, "unreadable attachment") ? work.write("a.txt", "a")
                                                                              : work / "missing.txt";
        // The result is 1 although the mail fails. It does not report delivery; only the status
        // text and the error output do.
        EXPECT_EQ(SendEmailZT("text", to, from, server.data(), ZTMAIL_Status, status,
                              ZTMAIL_AttachText, attachment.c_str(), ZTMAIL_ShowResult, 0, TagDone),
                  1);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(shownTexts(), (Words{GetStringZT(ZTS_MailSending), failedText(to)})) << c.what;
        EXPECT_NE(said.find(c.reason), std::string::npos) << c.what << ": " << said;
    }
    // Holds for all three cases together, since they share one `received` folder.
    EXPECT_FALSE(std::filesystem::exists(received / "1"));
}

TEST_F(Mail, AHungServerTimesOutAndLeavesNothingRunning) {
    auto hung = startServer("hung");
    // A null server fails here instead of skipping, so the "hung" mode has to start even without
    // aiosmtpd.
    ASSERT_TRUE(hung);
    setenv("ZTMAIL_TIMEOUT", "1", 1);
    std::string address = hung->address();
    char to[] = "bob@example.test", from[] = "alice@example.test";
    testing::internal::CaptureStderr();
    // This call waits for the sender, so the timeout has to end it; the result is still 1, as for
    // other failures.
    EXPECT_EQ(SendEmailZT("text", to, from, address.data(), ZTMAIL_Status, status, TagDone), 1);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("did not answer in time"), std::string::npos) << said;
    EXPECT_EQ(shownTexts(), (Words{GetStringZT(ZTS_MailSending), failedText(to)}));
    // The count includes ended children that were not reaped, so 0 means the sender was both
    // stopped and waited for.
    EXPECT_EQ(zt::test::childrenNamed("ztmail"), 0);
}

TEST_F(Mail, BackgroundSendingReportsOnTheMainThread) {
    auto server = startServer("accept");
    NEED_SERVER(server);
    std::string address = server->address();
    char to[] = "bob@example.test", from[] = "alice@example.test";
    // The arrays and the address stay alive to the end of the test, which outlasts the background
    // sending.
    EXPECT_EQ(SendEmailZT("in the background", to, from, address.data(), ZTMAIL_Background, 0,
                          ZTMAIL_Status, status, ZTMAIL_ShowResult, 0, TagDone),
              1);
    // The sending text at once, the result only through the event loop.
    EXPECT_EQ(shownTexts(), Words{GetStringZT(ZTS_MailSending)});
    ASSERT_TRUE(zt::test::waitFor([&] {
        // Each round of the wait also turns the event loop. Sleeping alone would leave the result
        // undelivered until the wait gave up.
        AdvanceGUIZT(1);
        return shownTexts().size() == 2;
    }));
    EXPECT_EQ(shownTexts()[1], GetStringZT(ZTS_MailSent));
    EXPECT_TRUE(std::filesystem::exists(received / "1/part-0.data"));
    // Taken only after the last shownTexts call, which locks the same mutex.
    std::lock_guard<std::mutex> hold(statusLog.lock);
    // The sending itself may use another thread, but both texts must have been shown on the one
    // that runs the test.
    for (std::thread::id id : statusLog.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(Mail, CleanUpEndsBackgroundSendings) {
    auto hung = startServer("hung");
    ASSERT_TRUE(hung);
    std::string address = hung->address();
    char to[] = "bob@example.test", from[] = "alice@example.test";
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(SendEmailZT("never", to, from, address.data(), ZTMAIL_Background, 0,
                              ZTMAIL_Status, status, TagDone),
                  1);
    // Both senders must be running before the clean-up; otherwise it could pass without having had
    // anything to end.
    ASSERT_TRUE(zt::test::waitFor([] { return zt::test::childrenNamed("ztmail") == 2; }));
    testing::internal::CaptureStderr();
    CleanUpZT();
    testing::internal::GetCapturedStderr();
    // Both senders were waiting on a server that does not answer, so they are gone only because
    // CleanUpZT stopped and reaped them.
    EXPECT_EQ(zt::test::childrenNamed("ztmail"), 0);
    // Only the sending texts were shown; the results died with the library.
    EXPECT_EQ(shownTexts().size(), 2u);
}

// Runs the sender program directly, without the library or the Mail fixture, and tells the cases
// apart by exit status: 6 for credentials it will not take, 3 for no connection, 1 for arguments
// it rejects.
TEST(MailSender, CredentialsComeOnlyFromSafePlaces) {
    if (!std::filesystem::exists(zt::test::mailSender())) {
            GTEST_SKIP() << "ztmail was not built";
        }
    zt::test::TempFolder work;
    std::string message = work.write("m.txt", "x");
    std::string open = work.write("open-credentials", "me\nsecret\n");
    // Both files have the same content and differ only in their mode, so the different results
    // below come from the permissions alone.
    chmod(open.c_str(), 0644);
    std::string closed = work.write("closed-credentials", "me\nsecret\n");
    chmod(closed.c_str(), 0600);
    // With nothing listening, credentials that are accepted lead to a failed connection. Status 3
    // therefore proves that the check before it was passed.
    std::string absent = "127.0.0.1:" + std::to_string(zt::test::freePort());
    auto run = [&](Words extra, const std::string &input) {
        Words args = {"ztmail", message, "-t", "bob@example.test", "-f", "a@example.test", "-server", absent};
        // The extra words come after the defaults, so a repeated -t or -server is tested on top of
        // a complete, valid command line.
        args.insert(args.end(), extra.begin(), extra.end());
        return zt::platform::runProcess(zt::test::mailSender(), args, input, 20000).exitStatus;
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"-auth-file", open}, ""), 6);      // others may read it
    EXPECT_EQ(run({"-auth-file", work / "none"}, ""), 6);
    // Standard input must carry two lines, the account and the password; a single one is refused
    // before any connection.
    EXPECT_EQ(run({"-auth-stdin"}, "only-one-line"), 6);
    EXPECT_EQ(run({"-auth-file", closed}, ""), 3);    // accepted; then no server
    EXPECT_EQ(run({"-auth-stdin"}, "me\nsecret\n"), 3);
    EXPECT_EQ(run({"-password", "secret"}, ""), 1);   // no such switch
    // A line break inside an address would start a header line of its own, here a hidden
    // recipient, so the address is refused.
    EXPECT_EQ(run({"-t", "bob@x\r\nBcc: eve@x"}, ""), 1);
    // Port numbers end at 65535.
    EXPECT_EQ(run({"-server", "127.0.0.1:99999"}, ""), 1);
    std::string said = testing::internal::GetCapturedStderr();
    // The password is never echoed (the rejected switch's value aside).
    EXPECT_EQ(said.find("secret\n"), std::string::npos) << said;
}

}  // namespace

namespace {

// A server that takes mail only after STARTTLS, with its own certificate for 127.0.0.1.
class SecureMail : public Mail {
protected:
    void SetUp() override {
        Mail::SetUp();
        // A skip or fatal failure in Mail::SetUp returns only from that function, so it has to be
        // asked for here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        if (zt::platform::findInPath("openssl").empty()) GTEST_SKIP() << "openssl is missing";
        cert = keys / "cert.pem";
        std::string key = keys / "key.pem";
        // The certificate signs itself, so the same file serves as the server's certificate and as
        // the authority the sender is told to trust. The key has no passphrase, so the server can
        // load it unattended. The address is also entered as an alternative name, where clients
        // look when they connect to an IP address.
        auto made = zt::platform::runProcess(
            "openssl",
            {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
             "subjectAltName=IP:127.0.0.1"},
            "", 30000);
        ASSERT_EQ(made.exitStatus, 0);
        // The two paths follow the folder on the server's command line.
        server = std::make_unique<zt::test::SmtpServer>("tls", received.path(), Words{cert, key});
        if (server->missingModule()) GTEST_SKIP() << "Python's aiosmtpd is missing (python3-aiosmtpd)";
        ASSERT_GT(server->port(), 0);
    }

    // Starts the sender itself rather than SendEmailZT, because the exit status tells the kinds of
    // failure apart. The process limit of 30 seconds lies well above the sender's own timeout.
    int runSender(Words extra, const std::string &input) {
        std::string message = work.write("m.txt", "secure\n");
        Words args = {"ztmail", message, "-t", "bob@example.test", "-f", "alice@example.test",
                      "-server", server->address(), "-timeout", "10"};
        args.insert(args.end(), extra.begin(), extra.end());
        return zt::platform::runProcess(zt::test::mailSender(), args, input, 30000).exitStatus;
    }

    zt::test::TempFolder keys;
    std::string cert;
    std::unique_ptr<zt::test::SmtpServer> server;
    // A space, a quote and a two-byte UTF-8 character, which would be changed by careless
    // splitting, quoting or recoding on the way to the server.
    const std::string password = "pa ss\"w\xc3\xb6rd";
};

TEST_F(SecureMail, CredentialsTravelOnlyOverStartTls) {
    // The sender inherits this variable; without it the self-signed certificate would be refused
    // and nothing sent.
    setenv("ZTMAIL_CAFILE", cert.c_str(), 1);
    std::string address = server->address();
    char to[] = "bob@example.test", from[] = "alice@example.test";
    EXPECT_EQ(SendEmailZT("over TLS", to, from, address.data(), ZTMAIL_User, "account",
                          ZTMAIL_Password, password.c_str(), ZTMAIL_Status, status, TagDone),
              1);
    unsetenv("ZTMAIL_CAFILE");
    EXPECT_EQ(shownTexts(), (Words{GetStringZT(ZTS_MailSending), GetStringZT(ZTS_MailSent)}));
    // The "auth" line appears only after a login, so it shows that the server took the account and
    // this exact password.
    EXPECT_EQ(readAll(received / "1/envelope.txt"), "auth account\nfrom alice@example.test\nto bob@example.test\n");
    EXPECT_EQ(readAll(received / "1/part-0.data"), "over TLS");
}

TEST_F(SecureMail, TheServerIsCheckedAndTheAccountRefused) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(runSender({"-cafile", cert}, ""), 0);                                  // STARTTLS, no account
    EXPECT_EQ(runSender({"-cafile", cert, "-auth-stdin"}, "account\nwrong\n"), 6);  // refused
    // No authority file is given, so the check falls back to the system's own list and fails with
    // a status of its own.
    EXPECT_EQ(runSender({}, ""), 4);  // the certificate is no system-trusted one
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::filesystem::exists(received / "1"));
    // Three runs but one stored mail: the refused login and the untrusted certificate must both
    // stop the sender before it delivers.
    EXPECT_FALSE(std::filesystem::exists(received / "2"));
}

// The "accept" server offers no STARTTLS. With an account given, the sender has to give up rather
// than log in unencrypted or send the mail without a login.
TEST_F(Mail, NoPasswordGoesToAServerWithoutStartTls) {
    auto plain = startServer("accept");
    NEED_SERVER(plain);
    std::string address = plain->address();
    char to[] = "bob@example.test", from[] = "alice@example.test";
    testing::internal::CaptureStderr();
    EXPECT_EQ(SendEmailZT("x", to, from, address.data(), ZTMAIL_User, "account",
                          ZTMAIL_Password, "secret", ZTMAIL_Status, status, TagDone),
              1);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shownTexts(), (Words{GetStringZT(ZTS_MailSending), failedText(to)}));
    EXPECT_FALSE(std::filesystem::exists(received / "1"));
    // The password must not turn up in the error output either, where a failed sending is
    // explained.
    EXPECT_EQ(said.find("secret"), std::string::npos) << said;
}

}  // namespace
