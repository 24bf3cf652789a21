#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {

class Texture;

// Draws into the window (accelerated) or an off-screen RGBA surface
// (software, headless). Coordinates given to it are world coordinates
// (y up, origin bottom-left); it flips to the surface's y-down itself.
class Renderer {
public:
    // Off-screen software renderer of the given pixel size.
    static std::unique_ptr<Renderer> createSoftware(int width, int height);
    // Wraps an SDL_Window* (passed as void* to keep SDL out of this header).
    static std::unique_ptr<Renderer> createForWindow(void* sdlWindow);
    ~Renderer();

    int width() const;
    int height() const;
    void clear(const Color4& c);
    // A textured quad: corners in world coordinates (bottom-left,
    // bottom-right, top-right, top-left), uvs in [0,1] texture space
    // (v down), colour = tint x opacity, applied per vertex.
    void drawTexturedQuad(Texture* texture, const Vec2 corners[4], const Vec2 uvs[4], const Color4& color);
    void drawSolidQuad(const Vec2 corners[4], const Color4& color);
    // Clipping to axis-aligned world rectangles; nested clips intersect.
    void pushClip(const Rect& worldRect);
    void popClip();
    // True when a world rectangle can be seen (nodes wholly outside skip drawing).
    bool isVisible(const Rect& worldRect) const;
    void present();
    // A window's back buffer is undefined once presented: this asks the next
    // present() to keep a copy of the frame it shows, which readPixels and
    // the savers then use. Off-screen renderers always read their surface.
    void keepNextFrame();
    // The last drawn frame as tightly packed RGBA8, top row first.
    std::vector<uint8_t> readPixels() const;
    bool savePng(const std::string& path) const;
    bool saveJpeg(const std::string& path, int quality = 90) const;
    // The SDL_Renderer*, for engine code that needs it.
    void* nativeHandle() const;

private:
    Renderer();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
