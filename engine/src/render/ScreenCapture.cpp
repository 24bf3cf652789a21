#include "engine/ScreenCapture.h"

#include "engine/Director.h"
#include "engine/EventLog.h"
#include "engine/Files.h"
#include "engine/Renderer.h"
#include "engine/Scheduler.h"

namespace engine {

void captureScreen(std::function<void(bool succeeded, const std::string& fullPath)> callback,
                   const std::string& fileName) {
    if (Renderer* renderer = Director::getInstance()->getRenderer()) renderer->keepNextFrame();
    Director::getInstance()->runAfterNextDraw([callback = std::move(callback), fileName] {
        Director* director = Director::getInstance();
        const std::string path = Files::getInstance()->getWritablePath() + fileName;
        Renderer* renderer = director->getRenderer();
        const bool ok = renderer && renderer->saveJpeg(path);
        EventLog::record("capture", {{"ok", Value(ok)}, {"path", Value(path)}});
        if (!callback) return;
        // The caller hears of it on the main thread's next turn, never from
        // inside the drawing.
        director->getScheduler()->performInMainThread([callback, ok, path] { callback(ok, path); });
    });
}

}  // namespace engine
