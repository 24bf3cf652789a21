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
// pixel size divided by the director's content scale factor. Main thread
// only.
class Texture {
public:
    // The image file at fullPath; null when it cannot be read. A PNG or JPEG
    // is known by the size its header gives and decoded by a background
    // worker of the engine context; whatever needs its pixels first waits for
    // them (or decodes them itself, when no worker has taken them up yet).
    // Pixels that cannot be decoded after all leave the texture empty: it
    // keeps its size and draws nothing. Other files are decoded at once.
    static std::shared_ptr<Texture> fromFile(const std::string& fullPath);
    // Null when image is empty or its pixels do not fill its size.
    static std::shared_ptr<Texture> fromImage(Image image);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // The pixels, once decoded; empty when the file could not be decoded.
    const Image& image() const;
    // The file it was read from; empty for a texture made in code.
    const std::string& path() const { return m_path; }
    // This texture as device holds it; null when the device cannot, or when
    // the texture has no pixels.
    const DeviceTexture* onDevice(GraphicsDevice& device) const;

private:
    struct Decoding;
    Texture(int width, int height, std::string path);

    int m_width, m_height;
    std::string m_path;
    mutable Image m_image;
    mutable std::shared_ptr<Decoding> m_decoding;  // until the pixels are in m_image
    // The copy on the device that drew it last. Declared after m_image,
    // which a software device reads in place, so that it goes first.
    mutable std::unique_ptr<DeviceTexture> m_onDevice;
    mutable uint64_t m_refusedBy = 0;  // the device that could not take it (0: none)
};

}  // namespace engine
