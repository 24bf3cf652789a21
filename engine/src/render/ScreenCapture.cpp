#include "engine/render/ScreenCapture.h"

#include "engine/core/EventLog.h"
#include "engine/core/Scheduler.h"
#include "engine/files/Files.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace engine {

void captureScreen(std::function<void(bool succeeded, const std::string& fullPath)> callback,
                   const std::string& fileName) {
    Director::getInstance()->runAfterNextDraw([callback = std::move(callback), fileName] {
        Director* director = Director::getInstance();
        const std::string path = Files::getInstance()->getWritableFolder() + fileName;
        bool ok = false;
        if (Renderer* renderer = director->getRenderer()) {
            // The frame just drawn, drawn once more where it can be read.
            const Image frame = renderer->drawOffscreen([director] { director->drawScene(); });
            ok = !frame.empty() && writeImageFile(frame, path, ImageCodec::Format::Jpeg);
        }
        EventLog::record("capture", {{"ok", Value(ok)}, {"path", Value(path)}});
        if (!callback) return;
        // The caller hears of it on the main thread's next turn, never from
        // inside the drawing.
        director->getScheduler()->queueOnMainThread([callback, ok, path] { callback(ok, path); });
    });
}

}  // namespace engine
