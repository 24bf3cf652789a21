#include "app/StartupHook.h"

#include "app/GameApplication.h"
#include "engine/Device.h"

namespace {

// On a phone the ads plugin is handed the Java VM here so it can call into
// the host. The desktop's plugin runs in this process and needs nothing.
void connectAdsPluginToHost() {}

}  // namespace

void startupHook() {
    engine::Log::debug("main", "startupHook");
    // The engine keeps the application object as its singleton for the run.
    new GameApplication();
    connectAdsPluginToHost();
}
