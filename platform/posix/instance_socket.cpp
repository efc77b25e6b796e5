// Single-instance detection over an abstract UNIX socket per user and class id.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "platform/posix/instance_internal.h"
#include "platform/single_instance.h"
#include "platform/window_system.h"

namespace zt::platform {

namespace {

constexpr uint32_t PacketMagic = 0x5A544941;  // "ZTIA"
constexpr int ReplyTimeoutMs = 2000;
constexpr int ReadTimeoutMs = 500;

struct Packet {
    uint32_t magic;
    uint32_t marker1;
    uint32_t marker2;
    uint32_t hasArguments;
    char text[InstanceArgumentSize];
};

int listener = -1;
std::deque<HandOver> received;

// "\0ztlib-<uid>-<class id in hex>": the class id may hold any bytes.
socklen_t addressFor(const char *classId, sockaddr_un *address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    std::string name = "ztlib-" + std::to_string(geteuid()) + "-";
    static const char digits[] = "0123456789abcdef";
    for (const char *p = classId; *p && name.size() < sizeof address->sun_path - 3; ++p) {
        name += digits[(uint8_t(*p) >> 4) & 15];
        name += digits[uint8_t(*p) & 15];
    }
    std::memcpy(address->sun_path + 1, name.data(), name.size());
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

bool waitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    for (;;) {
        int n = poll(&p, 1, timeoutMs);
        if (n < 0 && errno == EINTR) continue;
        return n > 0 && (p.revents & events);
    }
}

bool readAll(int fd, void *into, size_t size, int timeoutMs) {
    auto *at = static_cast<char *>(into);
    while (size) {
        if (!waitFor(fd, POLLIN, timeoutMs)) return false;
        ssize_t n = recv(fd, at, size, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        at += n;
        size -= size_t(n);
    }
    return true;
}

bool writeAll(int fd, const void *from, size_t size, int timeoutMs) {
    auto *at = static_cast<const char *>(from);
    while (size) {
        if (!waitFor(fd, POLLOUT, timeoutMs)) return false;
        ssize_t n = send(fd, at, size, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        at += n;
        size -= size_t(n);
    }
    return true;
}

bool sameUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == geteuid();
}

void serve(int fd) {
    Packet packet;
    if (!sameUser(fd) || !readAll(fd, &packet, sizeof packet, ReadTimeoutMs)) return;
    if (packet.magic != PacketMagic || packet.marker1 != InstanceMarker1 || packet.marker2 != InstanceMarker2) return;
    HandOver handOver;
    handOver.hasArguments = packet.hasArguments != 0;
    std::memcpy(handOver.text, packet.text, sizeof handOver.text);
    handOver.text[sizeof handOver.text - 1] = 0;
    received.push_back(handOver);
    char receipt = 1;
    writeAll(fd, &receipt, 1, ReadTimeoutMs);
    Message message;
    message.kind = MessageKind::User;
    message.param1 = InstanceMarker1;
    message.param2 = InstanceMarker2;
    postMessage(message);
}

}  // namespace

InstanceClaim claimInstance(const char *classId) {
    releaseInstance();
    if (!classId || !*classId) return InstanceClaim::Failed;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return InstanceClaim::Failed;
    sockaddr_un address;
    socklen_t length = addressFor(classId, &address);
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0) {
        int error = errno;
        close(fd);
        return error == EADDRINUSE ? InstanceClaim::Other : InstanceClaim::Failed;
    }
    if (listen(fd, 8) != 0) {
        close(fd);
        return InstanceClaim::Failed;
    }
    listener = fd;
    return InstanceClaim::First;
}

void releaseInstance() {
    if (listener >= 0) close(listener);
    listener = -1;
    received.clear();
}

bool instanceListening() { return listener >= 0; }

void pollInstanceRequests() {
    if (listener < 0) return;
    for (int served = 0; served < 8; ++served) {
        int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        serve(fd);
        close(fd);
    }
}

bool handOverToInstance(const char *classId, const char *arguments) {
    if (!classId || !*classId) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address;
    socklen_t length = addressFor(classId, &address);
    bool connected = connect(fd, reinterpret_cast<sockaddr *>(&address), length) == 0;
    if (!connected && errno == EINPROGRESS) {
        int error = 0;
        socklen_t size = sizeof error;
        connected = waitFor(fd, POLLOUT, ReplyTimeoutMs) &&
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    bool answered = false;
    if (connected) {
        Packet packet{};
        packet.magic = PacketMagic;
        packet.marker1 = uint32_t(InstanceMarker1);
        packet.marker2 = uint32_t(InstanceMarker2);
        packet.hasArguments = arguments ? 1 : 0;
        if (arguments) std::snprintf(packet.text, sizeof packet.text, "%s", arguments);
        char receipt = 0;
        answered = writeAll(fd, &packet, sizeof packet, ReplyTimeoutMs) &&
                   readAll(fd, &receipt, 1, ReplyTimeoutMs) && receipt == 1;
    }
    close(fd);
    return answered;
}

bool takeHandOver(HandOver *handOver) {
    if (received.empty()) return false;
    *handOver = received.front();
    received.pop_front();
    return true;
}

}  // namespace zt::platform
