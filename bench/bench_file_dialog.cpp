// The file dialog opened on a folder of 10,000 files, headless: the time from
// AskFileNameZT until the dialog was first painted whole (listing, sorting,
// building the list and painting), the dialog then cancelled.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "gui/dialogs/file_dialog.h"
#include "platform/window_system.h"
#include "zt_gui.h"

namespace {

// Measures opening the dialog by closing it from an observer as soon as it reports being shown,
// which lets the blocking AskFileNameZT return without a user. Folder builds the directory once
// before the timing loop and deletes it when the benchmark function ends, so neither is timed.
void closeWhenPainted(ZTPalette *dialog, ZTEvent *e) {
    if (e->kind == ZTEV_Shown) ClosePaletteZT(dialog);
}

struct Folder {
    std::string path;
    Folder() {
        path = (std::filesystem::temp_directory_path() / "ztbench-dialog-XXXXXX").string();
        // mkdtemp writes the final name into the string itself, so the slash can only be added
        // afterwards.
        if (!mkdtemp(path.data())) std::abort();
        path += "/";
        // The temporary stream creates an empty file and closes it at once.
        for (int i = 0; i < 10000; ++i) std::ofstream(path + "clip_" + std::to_string(i) + ".tga");
        for (int i = 0; i < 20; ++i) std::filesystem::create_directory(path + "Folder " + std::to_string(i));
    }
    ~Folder() {
        std::error_code ignored;
        // The error_code overload reports failure without throwing, which matters in a destructor.
        std::filesystem::remove_all(path, ignored);
    }
};

void BM_OpenDialogOnTenThousandFiles(benchmark::State &state) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ZTRectT<long> monitor{0, 0, 1920, 1080};
    zt::platform::setHeadlessDisplays(&monitor, 1, 32);
    TagItem tags[] = {{ZTI_NoFrame, 0}, {ZTI_WindowFlagA, 0}, {TagDone, 0}};
    InitZT(nullptr, nullptr, nullptr, nullptr, tags);
    Folder folder;
    zt::dialogs::setDialogObserver(closeWhenPainted);
    std::string start = folder.path;
    for (auto _ : state) {
        char buffer[1024];
        start.copy(buffer, start.size());
        // copy() adds no terminator. The buffer is refilled each time because the dialog receives
        // a writable pointer to it.
        buffer[start.size()] = 0;
        char *spec = AskFileNameZT(ZTFD_Folder, reinterpret_cast<unsigned long>(buffer), TagDone);
        benchmark::DoNotOptimize(spec);
    }
    zt::dialogs::setDialogObserver(nullptr);
    CleanUpZT();
    zt::platform::setHeadlessDisplays(nullptr, 0, 0);
}
BENCHMARK(BM_OpenDialogOnTenThousandFiles)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
