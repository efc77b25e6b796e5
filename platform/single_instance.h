// One running instance per application class id, and the hand-over of a
// second instance's command line to it.
//
// The running instance holds an abstract UNIX socket named after the user and
// the class id. A second instance connects, sends the two marker values and a
// 2048-byte argument block, and waits for the receipt. Connections from other
// users are refused, and a second instance hands over only to a holder running
// as the same user. The running instance sees each hand-over as a user
// message carrying the two markers (posted to the window system's queue).
// Main thread only.
#ifndef ZT_PLATFORM_SINGLE_INSTANCE_H
#define ZT_PLATFORM_SINGLE_INSTANCE_H

#include <cstddef>
#include <cstdint>

namespace zt::platform {

constexpr uint64_t InstanceMarker1 = 0x5A544C49;  // "ZTLI"
constexpr uint64_t InstanceMarker2 = 0x41524753;  // "ARGS"
constexpr size_t InstanceArgumentSize = 2048;

enum class InstanceClaim { First, Other, Failed, Squatted };

// Claims the class id for this process. Other: another instance holds it.
// Failed: the claim could not be made (the process runs as if it were first).
// Squatted: a process of another user holds the name; nothing may be handed to
// it, and the process runs as if it were first.
InstanceClaim claimInstance(const char *classId);
// Gives the claim up; nothing when none is held.
void releaseInstance();

// Asks the instance holding the class id to come to the front and, with a
// non-null text, hands it the text (cut to 2047 bytes). True when it answered.
bool handOverToInstance(const char *classId, const char *arguments);

struct HandOver {
    bool hasArguments = false;
    char text[InstanceArgumentSize] = {};
};

// The oldest hand-over received and not yet taken; false when none waits.
bool takeHandOver(HandOver *handOver);

}  // namespace zt::platform

#endif
