#pragma once
#include <memory>
#include <string>

#include "engine/render/Image.h"

namespace engine {

class DeviceTexture;
class GraphicsDevice;

// A bitmap, kept in memory; the copy a graphics device draws from is made
// the first time the texture is drawn there. Held by std::shared_ptr: the
// cache, sprites, frames and labels share one. Its size in scene units is its
// pixel size divided by the director's content scale factor.
class Texture {
public:
    // The image file at fullPath (PNG or JPEG); null when it cannot be read.
    static std::shared_ptr<Texture> fromFile(const std::string& fullPath);
    // Null when image is empty or its pixels do not fill its size.
    static std::shared_ptr<Texture> fromImage(Image image);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return m_image.width; }
    int height() const { return m_image.height; }
    const Image& image() const { return m_image; }
    // The file it was read from; empty for a texture made in code.
    const std::string& path() const { return m_path; }
    // This texture as device holds it; null when the device cannot.
    const DeviceTexture* onDevice(GraphicsDevice& device) const;

private:
    Texture(Image image, std::string path);

    Image m_image;
    std::string m_path;
    // The copy on the device that drew it last. Declared after m_image,
    // which a software device reads in place, so that it goes first.
    mutable std::unique_ptr<DeviceTexture> m_onDevice;
};

}  // namespace engine
