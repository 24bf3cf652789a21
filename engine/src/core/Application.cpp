#include "engine/Application.h"

namespace engine {

namespace {
Application* g_application = nullptr;
ContextAttributes g_attributes;
}  // namespace

Application::Application() { g_application = this; }

Application::~Application() {
    if (g_application == this) g_application = nullptr;
}

Application* Application::getInstance() { return g_application; }

void Application::setContextAttributes(const ContextAttributes& a) { g_attributes = a; }

ContextAttributes Application::getContextAttributes() { return g_attributes; }

}  // namespace engine
