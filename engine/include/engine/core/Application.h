#pragma once

namespace engine {

// The application object: the engine calls its steps. Made once per run, it
// registers itself with the current engine context (which may also own it,
// see EngineContext::adoptApplication).
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    // The current context's application object, or null.
    static Application* getInstance();

    // Once, when the view is ready. Returns false to quit.
    virtual bool launch() = 0;
    virtual void enterBackground() {}
    virtual void enterForeground() {}
};

}  // namespace engine
