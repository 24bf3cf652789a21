/*
 * Ties an application to the engine context: constructing one registers it there, and destroying
 * it clears the slot only while it still holds that same object.
 */
#include "engine/core/Application.h"

#include "engine/core/EngineContext.h"

namespace engine {

Application::Application() { EngineContext::current().setApplication(this); }

Application::~Application() {
    if (EngineContext::exists() && EngineContext::current().application() == this)
        EngineContext::current().setApplication(nullptr);
}

Application* Application::getInstance() {
    return EngineContext::exists() ? EngineContext::current().application() : nullptr;
}

}  // namespace engine
