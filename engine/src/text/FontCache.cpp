#include "engine/text/FontCache.h"

#include <condition_variable>
#include <mutex>

#include "engine/core/BackgroundWorkers.h"
#include "engine/core/EngineContext.h"
#include "engine/platform/FontFace.h"
#include "engine/platform/FontRasterizer.h"

namespace engine {

// A face on its way, shared by the cache and the worker that opens it:
// either may be first.
struct FontCache::Opening {
    enum class State { Waiting, Running, Done };

    Opening(FontRasterizer& fonts, Key what, std::string text)
        : rasterizer(fonts), key(std::move(what)), sample(std::move(text)) {}

    // Opens the face, unless another thread has begun to.
    void run() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (state != State::Waiting) return;
            state = State::Running;
        }
        std::unique_ptr<FontFace> opened = rasterizer.openFace(std::get<0>(key), std::get<1>(key), std::get<2>(key));
        // The face is this thread's until it is handed over below. Drawn
        // once, the sample leaves its shaping and its glyphs' pixels in the
        // face's caches; the colour does not matter to them.
        if (opened && !sample.empty()) opened->rasterizeLine(sample, Color3(0, 0, 0));
        std::lock_guard<std::mutex> lock(mutex);
        face = std::move(opened);
        state = State::Done;
        finished.notify_all();
    }

    std::unique_ptr<FontFace> take() {
        run();
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [this] { return state == State::Done; });
        return std::move(face);
    }

    // No longer wanted: not opened if not begun, else waited for.
    void drop() {
        std::unique_lock<std::mutex> lock(mutex);
        if (state == State::Waiting) state = State::Done;
        finished.wait(lock, [this] { return state == State::Done; });
        face.reset();
    }

    FontRasterizer& rasterizer;
    const Key key;
    const std::string sample;
    std::mutex mutex;
    std::condition_variable finished;
    State state = State::Waiting;
    std::unique_ptr<FontFace> face;
};

FontCache::FontCache(FontRasterizer& rasterizer) : m_rasterizer(rasterizer) {}

FontCache::~FontCache() { clear(); }

FontFace* FontCache::face(const std::string& fullPath, int pixelSize, int outline) {
    if (fullPath.empty() || pixelSize <= 0) return nullptr;
    Key key = std::make_tuple(fullPath, pixelSize, outline);
    auto it = m_faces.find(key);
    if (it != m_faces.end()) return it->second.get();
    std::unique_ptr<FontFace> opened;
    auto opening = m_opening.find(key);
    if (opening != m_opening.end()) {
        opened = opening->second->take();
        m_opening.erase(opening);
    } else {
        opened = m_rasterizer.openFace(fullPath, pixelSize, outline);
    }
    return m_faces.emplace(std::move(key), std::move(opened)).first->second.get();
}

void FontCache::prepare(const std::string& fullPath, int pixelSize, int outline, const std::string& sampleText) {
    if (fullPath.empty() || pixelSize <= 0) return;
    Key key = std::make_tuple(fullPath, pixelSize, outline);
    if (m_faces.count(key) || m_opening.count(key)) return;
    auto opening = std::make_shared<Opening>(m_rasterizer, key, sampleText);
    m_opening.emplace(std::move(key), opening);
    EngineContext::current().workers().startQuietly([opening] { opening->run(); });
}

void FontCache::clear() {
    // Faces still opening are waited for: none may be left to a worker once
    // the rasterizer may go.
    for (auto& entry : m_opening) entry.second->drop();
    m_opening.clear();
    m_faces.clear();
}

}  // namespace engine
