#pragma once
#include "engine/platform/Platform.h"

class WebHttpTransport;

// The browser's pieces of the platform: canvas text and the browser's line
// breaking, stb images, fetch; for play also Web Audio and new tabs. A
// scripted run has silent audio and only records the addresses it would
// open, as the desktop's headless run does. transport: the fetch transport
// handed over, which the frame loop pumps.
engine::Platform webPlatform(bool scripted, WebHttpTransport*& transport);
