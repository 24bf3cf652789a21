#pragma once

#include "engine/View.h"

namespace engine {

// The application object. The program creates exactly one; the engine keeps
// it as its singleton and calls its steps.
class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    // Asked before the window is made.
    virtual void initContextAttributes() {}
    // Once, when the view is ready. Returns false to quit.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    static void setContextAttributes(const ContextAttributes& a);
    static ContextAttributes getContextAttributes();
};

}  // namespace engine
