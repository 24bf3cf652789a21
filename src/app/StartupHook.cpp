#include "app/StartupHook.h"

#include <memory>

#include "BuildSettings.h"
#include "app/GameApplication.h"
#include "engine/Device.h"
#include "engine/EngineContext.h"
#include "engine/host/DesktopHost.h"

void startupHook() {
    engine::Log::debug("main", "startupHook");
    // The engine context keeps the application object for the run.
    engine::EngineContext::current().adoptApplication(std::make_unique<GameApplication>());
    // On a phone the ads plugin is handed the Java VM here so it can call
    // into the host; the desktop's plugin runs in this process and needs nothing.
    engine::host::installDesktopHost({settings::kHostClass, settings::kAppVersion});
}
