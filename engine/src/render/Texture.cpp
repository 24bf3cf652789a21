#include "engine/render/Texture.h"

#include <condition_variable>
#include <mutex>

#include "engine/core/BackgroundWorkers.h"
#include "engine/core/Device.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Log.h"
#include "engine/files/Files.h"
#include "engine/platform/DeviceTexture.h"
#include "engine/platform/GraphicsDevice.h"
#include "engine/platform/ImageCodec.h"
#include "render/ImageSize.h"

namespace engine {

// The file's bytes on their way to pixels, shared by the texture and the
// worker that decodes them: either may be first, and the worker may find the
// texture gone.
struct Texture::Decoding {
    enum class State { Waiting, Running, Done };

    Decoding(std::string fileBytes, ImageCodec& imageCodec) : bytes(std::move(fileBytes)), codec(imageCodec) {}

    // Decodes, unless another thread has begun to.
    void run() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (state != State::Waiting) return;
            state = State::Running;
        }
        Image decoded;
        if (!codec.decode(bytes, decoded)) decoded = Image();
        std::lock_guard<std::mutex> lock(mutex);
        image = std::move(decoded);
        bytes.clear();
        state = State::Done;
        finished.notify_all();
    }

    // The pixels, decoded here when no other thread has begun.
    Image take() {
        run();
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [this] { return state == State::Done; });
        return std::move(image);
    }

    std::mutex mutex;
    std::condition_variable finished;
    State state = State::Waiting;
    std::string bytes;
    ImageCodec& codec;
    Image image;
};

Texture::Texture(int width, int height, std::string path)
    : m_width(width), m_height(height), m_path(std::move(path)) {}

Texture::~Texture() = default;

std::shared_ptr<Texture> Texture::fromFile(const std::string& fullPath) {
    if (fullPath.empty()) return nullptr;
    EngineContext& context = EngineContext::current();
    std::string bytes = context.files().readBytes(fullPath);
    if (bytes.empty()) return nullptr;
    int width = 0, height = 0;
    if (!render::readImageSize(bytes, width, height)) {
        Image image;
        if (!context.images().decode(bytes, image)) return nullptr;
        auto texture = fromImage(std::move(image));
        if (texture) texture->m_path = fullPath;
        return texture;
    }
    std::shared_ptr<Texture> texture(new Texture(width, height, fullPath));
    auto decoding = std::make_shared<Decoding>(std::move(bytes), context.images());
    texture->m_decoding = decoding;
    context.workers().startQuietly([decoding] { decoding->run(); });
    return texture;
}

std::shared_ptr<Texture> Texture::fromImage(Image image) {
    if (image.empty() || image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) return nullptr;
    std::shared_ptr<Texture> texture(new Texture(image.width, image.height, {}));
    texture->m_image = std::move(image);
    return texture;
}

const Image& Texture::image() const {
    if (m_decoding) {
        Image decoded = m_decoding->take();
        m_decoding.reset();
        // Pixels other than the header promised are no pixels at all.
        if (decoded.width == m_width && decoded.height == m_height)
            m_image = std::move(decoded);
        else
            Log::debug("texture", "cannot decode " + m_path);
    }
    return m_image;
}

const DeviceTexture* Texture::onDevice(GraphicsDevice& device) const {
    // One copy at a time: a texture drawn by a second device moves there.
    // A device that could not take it is not asked again every frame.
    if ((!m_onDevice || m_onDevice->deviceId() != device.id()) && m_refusedBy != device.id()) {
        m_onDevice.reset();
        if (!image().empty()) m_onDevice = device.makeTexture(m_image);
        if (!m_onDevice && !image().empty()) {
            m_refusedBy = device.id();
            Log::debug("texture", "the device cannot take " + m_path);
        }
    }
    return m_onDevice.get();
}

}  // namespace engine
