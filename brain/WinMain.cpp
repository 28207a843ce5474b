#include "brain/WinMain.h"

#include "cegui/Instance.h"
#include "brain/Brain.h"
#include "core/StringManager.h"
#include "core/ThreadGuard.h"
#include "brain/TimingMonitor.h"
#include "platform/Resources.h"

namespace core {

void startApplication() {
    platform::Thread timing = startThread(L"Timing", timingThreadProc);
    cegui::setInstance(platform::applicationInstance());
    // Before anything that shows text exists.
    StringManager::initialise();
    {
        Brain brain;
        brain.run();
    }
    // The Timing thread is never joined on the device; here it ends with the process.
    timing.join();
}

int WinMain() {
    runGuarded(L"Brain", startApplication);
    return 0;
}

}  // namespace core
