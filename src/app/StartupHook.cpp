#include "app/StartupHook.h"

#include <memory>

#include "app/GameApplication.h"
#include "engine/core/Device.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Log.h"

void startupHook() {
    engine::Log::debug("main", "startupHook");
    // The engine context keeps the application object for the run. On a
    // phone the ads plugin would be handed the Java VM here so that it can
    // call into the host; the desktop's plugin runs in this process and
    // needs nothing.
    engine::EngineContext::current().adoptApplication(std::make_unique<GameApplication>());
}
