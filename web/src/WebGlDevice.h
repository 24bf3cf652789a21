#pragma once
#include <cstdint>
#include <vector>

// Draws with WebGL 2 into the page's canvas: quads of one texture (or none)
// are batched until the texture, the clip, the blending or the target
// changes, so a frame costs a few draw calls, not one per quad.
// Coordinates are the target's pixels, y down; uvs are v down.
class WebGlDevice {
public:
    struct Vertex {
        float x, y;
        float u, v;
        uint8_t r, g, b, a;
    };
    struct Rect {
        int x, y, w, h;
    };

    // Takes the WebGL 2 context of the canvas the page made; false if none.
    bool open(int width, int height);
    ~WebGlDevice();

    int width() const { return m_width; }
    int height() const { return m_height; }

    // Textures, straight alpha RGBA8 rows top first; 0 is no texture.
    unsigned createTexture(int width, int height, const uint8_t* rgba, bool smooth);
    void updateTexture(unsigned texture, int width, int height, const uint8_t* rgba);
    void destroyTexture(unsigned texture);

    // A texture to draw into; bind 0 to draw into the canvas again.
    unsigned createTarget(int width, int height, unsigned* texture);
    void destroyTarget(unsigned target);
    void bindTarget(unsigned target, int width, int height);

    void clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    // Two triangles 0-1-2, 0-2-3. Opaque quads skip blending (same pixels).
    void drawQuad(unsigned texture, const Vertex corners[4], bool opaque);
    void setClip(const Rect* rect);  // null: none
    // The bound target's pixels as RGBA8, top row first.
    std::vector<uint8_t> readPixels();
    // Hands the frame to the browser, which shows it when the step returns.
    void finishFrame();

    int drawCalls() const { return m_drawCalls; }

private:
    void flush();
    void applyClip();

    int m_width = 0;
    int m_height = 0;
    int m_targetWidth = 0;
    int m_targetHeight = 0;
    unsigned m_target = 0;
    unsigned m_program = 0;
    unsigned m_vertexArray = 0;
    unsigned m_buffer = 0;
    unsigned m_indexBuffer = 0;
    unsigned m_white = 0;  // 1x1 white, for solid quads
    int m_viewSizeUniform = -1;
    int m_flipUniform = -1;
    bool m_clipOn = false;
    Rect m_clip{0, 0, 0, 0};
    std::vector<Vertex> m_batch;
    unsigned m_batchTexture = 0;
    bool m_batchOpaque = false;
    int m_drawCalls = 0;
};
