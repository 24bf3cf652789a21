/*
 * Assembles the platform from browser-backed parts and hands it to the caller, leaving audio and
 * urls unset for a scripted run.
 */
#include "WebPlatform.h"

#include <memory>

#include "WebAudioDevice.h"
#include "WebFontRasterizer.h"
#include "WebHttpTransport.h"
#include "WebImageCodec.h"
#include "WebLineBreakFinder.h"
#include "WebStorage.h"
#include "WebUrlOpener.h"

engine::Platform webPlatform(bool scripted, WebHttpTransport*& transport) {
    engine::Platform p;
    auto http = std::make_unique<WebHttpTransport>();
    // Taken before the move empties http. The platform keeps ownership, so this pointer is valid
    // only while that transport lives.
    transport = http.get();
    p.http = std::move(http);
    p.fonts = std::make_unique<WebFontRasterizer>();
    p.lineBreaks = std::make_unique<WebLineBreakFinder>();
    p.images = std::make_unique<WebImageCodec>();
    p.storage = std::make_unique<WebStorage>();
    if (!scripted) {
        p.audio = std::make_unique<WebAudioDevice>();
        p.urls = std::make_unique<WebUrlOpener>();
    }
    return p;
}
