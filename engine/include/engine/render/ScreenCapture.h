#pragma once
#include <functional>
#include <string>

namespace engine {

// After the next frame is drawn, saves it as a JPEG named fileName in the
// writable folder and calls back on the main thread with the outcome and
// the full path. Recorded in the event log ("capture").
void captureScreen(std::function<void(bool succeeded, const std::string& fullPath)> callback,
                   const std::string& fileName);

}  // namespace engine
