#pragma once
#include <functional>
#include <memory>

#include "engine/platform/AudioDevice.h"
#include "engine/platform/FontRasterizer.h"
#include "engine/platform/HttpTransport.h"
#include "engine/platform/ImageCodec.h"
#include "engine/platform/LineBreakFinder.h"
#include "engine/platform/Storage.h"
#include "engine/platform/UrlOpener.h"

namespace engine {

// What a platform hands the engine context: one implementation of each
// interface. A piece left empty gets the platform-neutral stand-in.
struct Platform {
    std::unique_ptr<AudioDevice> audio;  // empty: silent, effects only recorded
    std::unique_ptr<HttpTransport> http;  // empty: offline, every request fails
    std::unique_ptr<FontRasterizer> fonts;  // empty: no font opens, text draws nothing
    std::unique_ptr<LineBreakFinder> lineBreaks;  // empty: lines break only where they must
    std::unique_ptr<Storage> storage;  // empty: the writable folder is among the temporary files
    std::unique_ptr<UrlOpener> urls;  // empty: addresses are recorded, never opened (headless, tests)
    std::unique_ptr<ImageCodec> images;  // empty: no image file reads, nothing is saved
    // Run on each worker thread as it ends, so that a library can let go of
    // what it keeps per thread (its error text, say). Empty: nothing to do.
    std::function<void()> endWorkerThread;
};

}  // namespace engine
