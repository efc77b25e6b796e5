// What the stand-in transfer library of the integration tests records and
// answers; the tests reach it through FakeTransferState() in the loaded library.
#ifndef ZT_TESTS_SUPPORT_FAKE_TRANSFER_LIBRARY_H
#define ZT_TESTS_SUPPORT_FAKE_TRANSFER_LIBRARY_H

#include <cstdint>
#include <string>
#include <vector>

struct FakeTransfer {
    uint32_t versionAnswer = 1;
    uint32_t freeAnswer = 1;
    int versionCalls = 0, freeCalls = 0, availableCalls = 0, shutDownCalls = 0;
    uint32_t lastWait = 0;
    uint32_t loadedJob = 0xFFFFFFFF, loadedBin = 0xFFFFFFFF;
    std::vector<std::vector<std::string>> bins{{"Rushes", "Titles"}, {}, {"Graphics"}};
    // The last bin record created.
    bool recordMade = false;
    uint32_t recordFlag = 0, recordFrameFiles = 0;
    std::string recordPath, recordName, recordA, recordB, recordC;
    int64_t recordDuration = 0;
};

using FakeTransferStateFunction = FakeTransfer *(*)();

#endif
