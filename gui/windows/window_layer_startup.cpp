// The user interface's start inside InitZT and its end inside CleanUpZT: the
// window system, the single-instance check and hand-over, the user-interface
// fonts, the style brushes and the tick; and the quit message.
#include <cstring>
#include <string>

#include "foundation/subsystem_hooks.h"
#include "foundation/user_reports.h"
#include "gui/gadgets/gadget_metrics.h"
#include "gui/loop/input_state.h"
#include "gui/loop/loop_state.h"
#include "gui/windows/native_windows.h"
#include "gui/tablet/tablet_input.h"
#include "gui/palettes/palette_internal.h"
#include "gui/windows/window_controls.h"
#include "gui/windows/window_layer.h"
#include "gui/loop/mouse_queue.h"
#include "gui/menus/menu_internal.h"
#include "gui/style/style_pens.h"
#include "imaging/ui_font_set.h"
#include "platform/platform.h"
#include "zt_gui.h"

namespace zt::hooks {

namespace {

constexpr long TickInterval = 100;
constexpr size_t ClassIdLength = 12;

// The application's class id: at most 12 characters of tag 2563's text.
std::string classId() {
    TagItem *tag = ZTEnv->startupTags ? FindTagItem(ZTI_ClassName, ZTEnv->startupTags) : nullptr;
    if (!tag || !tag->data) return {};
    const char *text = reinterpret_cast<const char *>(tag->data);
    return std::string(text, strnlen(text, ClassIdLength));
}

// The command line handed to a running instance; "/Automation" counts as none.
const char *commandLine() {
    TagItem *tag = ZTEnv->startupTags ? FindTagItem(ZTI_CommandLine, ZTEnv->startupTags) : nullptr;
    if (!tag || !tag->data) return nullptr;
    const char *text = reinterpret_cast<const char *>(tag->data);
    if (std::strncmp(text, "/Automation", 11) == 0) return nullptr;
    return text;
}

long chosenMonitorWidth() {
    int index = ZTEnv->mainMonitor;
    if (index < 0 || index >= ZTEnv->monitorCount) index = 0;
    return ZTEnv->monitors[index].width;
}

}  // namespace

bool startWindowLayer() {
    if (!platform::startWindowSystem()) return false;
    std::string id = classId();
    platform::InstanceClaim claim = id.empty() ? platform::InstanceClaim::Failed : platform::claimInstance(id.c_str());
    if (claim == platform::InstanceClaim::Other) {
        // Another instance runs: it comes to the front and gets our command line; we do not start.
        platform::handOverToInstance(id.c_str(), commandLine());
        platform::stopWindowSystem();
        return false;
    }
    if (claim == platform::InstanceClaim::Squatted)
        // The string file is not loaded yet, so the report is in the built-in language.
        zt::askUserReport("Another user holds this program's single-instance name; it runs as a separate instance.");
    gui::resetLoop();
    gui::resetInput();
    gui::clearMouseQueue();
    uifonts::open(chosenMonitorWidth());
    controls::bindClipboard(controls::desktopClipboard());
    style::makeBrushes();
    gui::resetGadgetMetrics();
    if (!gui::createMainWindow()) {
        stopWindowLayer();
        return false;
    }
    platform::startTick(TickInterval);
    gui::showMainWindow();
    return true;
}

void stopWindowLayer() {
    platform::startTick(0);
    // The windows go now; their records (and the palettes in them) are freed by the clean-up that follows.
    if (ZTEnv)
        for (ZTWindow *w = gui::first<ZTWindow>(ZTEnv->paletteList); w; w = gui::next(w)) wl::destroyWindow(w);
    menus::closeAll();
    gui::destroyMainWindow();
    gui::tablet::unload();
    gui::forgetAllWindowControls();
    controls::bindClipboard(nullptr);
    gui::releaseCursors();
    gui::clearMouseQueue();
    style::deleteBrushes();
    uifonts::close();
    platform::releaseInstance();
    platform::stopWindowSystem();
}

void postQuit() { platform::postQuit(0); }

}  // namespace zt::hooks
