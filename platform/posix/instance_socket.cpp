// Single-instance detection over an abstract UNIX socket per user and class id.
//
// Abstract names carry no owner: any user can bind ours first. Both sides
// therefore check the other's credentials, and the running instance reads
// hand-overs without blocking, a few bytes at a time as they arrive, so a slow
// or silent client never stalls the event loop.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/posix/instance_internal.h"
#include "platform/single_instance.h"
#include "platform/window_system.h"

namespace zt::platform {

namespace {

constexpr uint32_t PacketMagic = 0x5A544941;  // "ZTIA"
constexpr int ReplyTimeoutMs = 2000;
// How long a connected client may take to deliver its whole request.
constexpr auto RequestPatience = std::chrono::seconds(2);
constexpr size_t MaxPendingRequests = 8;

struct Packet {
    uint32_t magic;
    uint32_t marker1;
    uint32_t marker2;
    uint32_t hasArguments;
    char text[InstanceArgumentSize];
};

// A connection whose request has not fully arrived yet.
struct Pending {
    int fd = -1;
    size_t got = 0;
    std::chrono::steady_clock::time_point deadline;
    Packet packet{};
};

int listener = -1;
// Vectors, not deques: an empty vector allocates nothing, so these globals
// cannot throw while the program starts.
std::vector<HandOver> received;
std::vector<Pending> pending;

// "\0ztlib-<uid>-<class id in hex>": the class id may hold any bytes.
socklen_t addressFor(const char *classId, sockaddr_un *address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    char name[sizeof address->sun_path];
    int at = std::snprintf(name, sizeof name, "ztlib-%lu-", static_cast<unsigned long>(geteuid()));
    static const char digits[] = "0123456789abcdef";
    for (const char *p = classId; *p && size_t(at) < sizeof address->sun_path - 3; ++p) {
        name[at++] = digits[(uint8_t(*p) >> 4) & 15];
        name[at++] = digits[uint8_t(*p) & 15];
    }
    std::memcpy(address->sun_path + 1, name, size_t(at));
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(at));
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

// Connects to the holder of the class id's name; -1 when nobody listens.
int connectTo(const char *classId) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un address;
    socklen_t length = addressFor(classId, &address);
    bool connected = connect(fd, reinterpret_cast<sockaddr *>(&address), length) == 0;
    if (!connected && errno == EINPROGRESS) {
        int error = 0;
        socklen_t size = sizeof error;
        connected = waitFor(fd, POLLOUT, ReplyTimeoutMs) &&
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    if (!connected) {
        close(fd);
        return -1;
    }
    return fd;
}

// A complete request: queued and answered with the receipt. False when it is not one of ours.
bool queueRequest(const Packet &packet, int fd) {
    if (packet.magic != PacketMagic || packet.marker1 != InstanceMarker1 || packet.marker2 != InstanceMarker2)
        return false;
    HandOver handOver;
    handOver.hasArguments = packet.hasArguments != 0;
    std::memcpy(handOver.text, packet.text, sizeof handOver.text);
    handOver.text[sizeof handOver.text - 1] = 0;
    try {
        received.push_back(handOver);
    } catch (const std::bad_alloc &) {
        return false;
    }
    // One byte into an empty socket buffer: never blocks.
    char receipt = 1;
    (void)send(fd, &receipt, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    Message message;
    message.kind = MessageKind::User;
    message.param1 = InstanceMarker1;
    message.param2 = InstanceMarker2;
    postMessage(message);
    return true;
}

// Reads what has arrived of a request; true when the connection is finished with.
bool advance(Pending &request) {
    auto *into = reinterpret_cast<char *>(&request.packet);
    while (request.got < sizeof request.packet) {
        ssize_t n = recv(request.fd, into + request.got, sizeof request.packet - request.got, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return std::chrono::steady_clock::now() >= request.deadline;
        if (n <= 0) return true;
        request.got += size_t(n);
    }
    queueRequest(request.packet, request.fd);
    return true;
}

void dropPending() {
    for (Pending &request : pending) close(request.fd);
    pending.clear();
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
        if (error != EADDRINUSE) return InstanceClaim::Failed;
        // The name is taken; only a holder running as this user is another instance of ours.
        int holder = connectTo(classId);
        if (holder < 0) return InstanceClaim::Failed;
        bool ours = sameUser(holder);
        close(holder);
        return ours ? InstanceClaim::Other : InstanceClaim::Squatted;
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
    dropPending();
    received.clear();
}

bool instanceListening() { return listener >= 0; }

void pollInstanceRequests() {
    if (listener < 0) return;
    while (pending.size() < MaxPendingRequests) {
        int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        if (!sameUser(fd)) {
            close(fd);
            continue;
        }
        Pending request;
        request.fd = fd;
        request.deadline = std::chrono::steady_clock::now() + RequestPatience;
        try {
            pending.push_back(request);
        } catch (const std::bad_alloc &) {
            close(fd);
            break;
        }
    }
    for (size_t k = 0; k < pending.size();) {
        if (advance(pending[k])) {
            close(pending[k].fd);
            pending.erase(pending.begin() + std::ptrdiff_t(k));
        } else {
            ++k;
        }
    }
}

bool handOverToInstance(const char *classId, const char *arguments) {
    if (!classId || !*classId) return false;
    int fd = connectTo(classId);
    if (fd < 0) return false;
    bool answered = false;
    // The command line goes only to a holder running as this user.
    if (sameUser(fd)) {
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
    received.erase(received.begin());
    return true;
}

}  // namespace zt::platform
