#pragma once
#include <string>

namespace engine {

// Colour, depth and stencil bits asked of a window's drawing buffers.
struct WindowBuffers {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

// What the application tells the engine before anything starts. The engine
// knows no names of its own: files it keeps and texts it draws are named here.
struct EngineConfig {
    std::string applicationName = "app";     // window title, log lines
    std::string writableFolderName = "app";  // the folder under the platform's data folder
    std::string settingsFileName = "settings";
    // The first line of the settings file; stored files rely on it.
    std::string settingsFormatTag = "settings 1";
    // Font file (found through the search folders) for texts the engine draws itself.
    std::string defaultFont;
    WindowBuffers windowBuffers;
};

}  // namespace engine
