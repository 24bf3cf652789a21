#include "engine/render/Texture.h"

#include "engine/EngineContext.h"
#include "engine/Files.h"
#include "engine/platform/DeviceTexture.h"
#include "engine/platform/GraphicsDevice.h"
#include "engine/platform/ImageCodec.h"

namespace engine {

Texture::Texture(Image image, std::string path) : m_image(std::move(image)), m_path(std::move(path)) {}

Texture::~Texture() = default;

std::shared_ptr<Texture> Texture::fromFile(const std::string& fullPath) {
    if (fullPath.empty()) return nullptr;
    const std::string bytes = Files::getInstance()->getDataFromFile(fullPath);
    Image image;
    if (bytes.empty() || !EngineContext::current().images().decode(bytes, image)) return nullptr;
    auto texture = fromImage(std::move(image));
    if (texture) texture->m_path = fullPath;
    return texture;
}

std::shared_ptr<Texture> Texture::fromImage(Image image) {
    if (image.empty() || image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) return nullptr;
    return std::shared_ptr<Texture>(new Texture(std::move(image), {}));
}

const DeviceTexture* Texture::onDevice(GraphicsDevice& device) const {
    // One copy at a time: a texture drawn by a second device moves there.
    if (!m_onDevice || m_onDevice->deviceId() != device.id()) {
        m_onDevice.reset();
        m_onDevice = device.makeTexture(m_image);
    }
    return m_onDevice.get();
}

}  // namespace engine
