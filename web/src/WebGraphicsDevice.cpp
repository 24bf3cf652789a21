/*
 * Implements the engine's graphics device on a WebGL 2 context of the page's canvas. Quads gather
 * in m_batch while they share a texture; flush draws them, and it runs before a change of target,
 * clip or batch texture and before clearing or reading back. Textures and targets go out as
 * GlPixels objects owned by the caller, stamped with this device's id and tied to its life through
 * m_life. With m_grid on, placeOnGrid first moves each quad to whole pixels and picks its texels,
 * and textures are sampled by nearest texel. setUp makes the GL state that flush later takes as
 * still bound.
 */
#include "WebGraphicsDevice.h"

#include <GLES3/gl3.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/platform/DeviceTexture.h"
#include "engine/platform/RenderTarget.h"
#include "engine/render/Image.h"

namespace {

// Pixels to clip space. A target keeps its first row at v = 0, as uploaded
// textures do, so drawing into one is flipped against the canvas.
const char* kVertexShader = R"(#version 300 es
uniform vec2 viewSize;
uniform float flip;
in vec2 position;
in vec2 uv;
in vec4 color;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec2 ndc = position / viewSize * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, ndc.y * flip, 0.0, 1.0);
    vUv = uv;
    vColor = color;
})";

// The precision matters for placeOnGrid, whose offsets are small parts of a texel; mediump may
// have too few bits to keep them in a large texture.
const char* kFragmentShader = R"(#version 300 es
precision highp float;
uniform sampler2D image;
in vec2 vUv;
in vec4 vColor;
out vec4 fragment;
void main() {
    fragment = texture(image, vUv) * vColor;
})";

// Index data for this many quads at most per draw call.
constexpr size_t kMaxQuads = 4096;

// Gives 0 for a source that does not compile, and leaves no shader object behind in that case.
GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// A GL texture (and for a target its framebuffer) that may outlive the
// device; the context then is gone and so are they.
template <class Base>
class GlPixels : public Base {
public:
    // A framebuffer of 0 marks a plain texture. The device's shared pointer is kept only as a weak
    // one, so this object does not prolong m_life.
    GlPixels(uint64_t device, int width, int height, GLuint texture, GLuint framebuffer, const std::shared_ptr<int>& life)
        : Base(device, width, height), m_texture(texture), m_framebuffer(framebuffer), m_life(life) {}
    ~GlPixels() override {
        // The lock fails once the device has dropped m_life; the GL names then mean nothing and
        // must not be passed to GL.
        if (!m_life.lock()) return;
        if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
        glDeleteTextures(1, &m_texture);
    }
    GLuint texture() const { return m_texture; }
    GLuint framebuffer() const { return m_framebuffer; }

private:
    GLuint m_texture, m_framebuffer;
    std::weak_ptr<int> m_life;
};

using GlTexture = GlPixels<engine::DeviceTexture>;
using GlTarget = GlPixels<engine::RenderTarget>;

// Leaves the new texture bound, which does no harm as flush binds its own. With rgba null only the
// storage is made, and WebGL fills it with zeros.
GLuint newTexture(int width, int height, const void* rgba, GLint filter) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return texture;
}

// The texels [from, to] that the desktop's software drawing spreads over one
// axis of a rectangle: both ends cut to whole texels, the far one pulled in.
void texelSpan(float uvA, float uvB, int size, float& a, float& b) {
    // The casts cut toward zero. On 16 texels, 0 to 1 gives 0 and 16, then 0 and 15; the mirrored
    // 1 to 0 gives 15 and 0; 0.25 to 0.5 gives 4 and 7. Ends that fall on the same texel stay
    // equal.
    int ta = static_cast<int>(uvA * static_cast<float>(size));
    int tb = static_cast<int>(uvB * static_cast<float>(size));
    if (ta > tb)
        --ta;
    else if (tb > ta)
        --tb;
    a = static_cast<float>(ta);
    b = static_cast<float>(tb);
}

}  // namespace

// Null when the canvas is missing or has no area, or when the context or shaders fail; a partly
// set up device is then destroyed on the way out.
std::unique_ptr<WebGraphicsDevice> WebGraphicsDevice::open(bool desktopPixelGrid) {
    std::unique_ptr<WebGraphicsDevice> device(new WebGraphicsDevice(desktopPixelGrid));
    int width = 0, height = 0;
    if (emscripten_get_canvas_element_size("#canvas", &width, &height) != EMSCRIPTEN_RESULT_SUCCESS || width <= 0 ||
        height <= 0)
        return nullptr;
    if (!device->setUp(width, height)) return nullptr;
    return device;
}

bool WebGraphicsDevice::setUp(int width, int height) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = false;
    attributes.depth = false;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.premultipliedAlpha = false;
    attributes.preserveDrawingBuffer = false;
    // Drawing needs nothing beyond WebGL 2 itself; turning every extension on costs a tenth of start-up.
    attributes.enableExtensionsByDefault = false;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) return false;
    // Kept because bindTarget(nullptr) returns to this size after drawing into a target.
    m_outputWidth = width;
    m_outputHeight = height;

    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) return false;
    m_program = glCreateProgram();
    glAttachShader(m_program, vs);
    glAttachShader(m_program, fs);
    // Has to precede glLinkProgram, which fixes the locations that the vertex attributes below use
    // by number.
    glBindAttribLocation(m_program, 0, "position");
    glBindAttribLocation(m_program, 1, "uv");
    glBindAttribLocation(m_program, 2, "color");
    glLinkProgram(m_program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
    if (!linked) return false;
    glUseProgram(m_program);
    m_viewSizeUniform = glGetUniformLocation(m_program, "viewSize");
    m_flipUniform = glGetUniformLocation(m_program, "flip");
    // The sampler reads unit 0, the unit GL starts with; no call here selects another.
    glUniform1i(glGetUniformLocation(m_program, "image"), 0);

    glGenVertexArrays(1, &m_vertexArray);
    // Stays bound for the device's life, so the attribute layout and the index buffer set below
    // hold for each flush.
    glBindVertexArray(m_vertexArray);
    glGenBuffers(1, &m_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    // Room for one full batch, 16384 vertices; flush rewrites the contents but not the size.
    glBufferData(GL_ARRAY_BUFFER, kMaxQuads * 4 * sizeof(Vertex), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    std::vector<uint16_t> indices;
    indices.reserve(kMaxQuads * 6);
    for (size_t q = 0; q < kMaxQuads; ++q) {
        // First vertex of the quad: quad 2 starts at 8 and gets 8, 9, 10, 8, 10, 11. The highest
        // index, 16383, fits uint16_t.
        const uint16_t b = static_cast<uint16_t>(q * 4);
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(b + i));
    }
    glGenBuffers(1, &m_indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint16_t), indices.data(), GL_STATIC_DRAW);

    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const uint8_t white[4] = {255, 255, 255, 255};
    // Solid quads use this, since the shader always multiplies by a texel; white leaves the vertex
    // colour as it is.
    m_white = newTexture(1, 1, white, GL_NEAREST);
    // Straight alpha, source over: colour by source alpha, alpha adds up.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    // Last, because it needs the program in use and both uniform locations.
    useTarget(0, width, height);
    return true;
}

WebGraphicsDevice::~WebGraphicsDevice() {
    // From here on, textures and targets that outlive the device skip their GL deletes.
    m_life.reset();
    // No program means that setUp failed before it made any of these objects.
    if (!m_program) return;
    glDeleteTextures(1, &m_white);
    glDeleteBuffers(1, &m_buffer);
    glDeleteBuffers(1, &m_indexBuffer);
    glDeleteVertexArrays(1, &m_vertexArray);
    glDeleteProgram(m_program);
}

std::unique_ptr<engine::DeviceTexture> WebGraphicsDevice::makeTexture(const engine::Image& image) {
    if (image.empty()) return nullptr;
    flush();
    // The texel choice in placeOnGrid works only with nearest sampling; linear sampling would
    // blend in neighbouring texels.
    const GLuint t = newTexture(image.width, image.height, image.pixels.data(), m_grid ? GL_NEAREST : GL_LINEAR);
    if (!t) return nullptr;
    // The browser's GPU process takes the pixels in now, while the page
    // goes on (the title's images load while its scene is built), instead
    // of all at the first paint.
    glFlush();
    return std::make_unique<GlTexture>(id(), image.width, image.height, t, 0, m_life);
}

std::unique_ptr<engine::RenderTarget> WebGraphicsDevice::makeTarget(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    // The queued quads belong to the framebuffer bound now, and the steps below bind another.
    flush();
    const GLuint texture = newTexture(width, height, nullptr, m_grid ? GL_NEAREST : GL_LINEAR);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Binds the current target again, so that GL matches m_framebuffer whether or not the new one
    // is complete.
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    if (!complete) {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        return nullptr;
    }
    // A new target starts clear, as the desktop's do.
    return std::make_unique<GlTarget>(id(), width, height, texture, framebuffer, m_life);
}

// GlTexture and GlTarget are separate classes made from one template, so each needs its own cast.
// A texture of another kind, or null, gives 0, which drawQuad takes as a reason to skip the quad.
unsigned WebGraphicsDevice::glTextureOf(const engine::DeviceTexture* texture) const {
    if (auto* t = dynamic_cast<const GlTexture*>(texture)) return t->texture();
    if (auto* t = dynamic_cast<const GlTarget*>(texture)) return t->texture();
    return 0;
}

void WebGraphicsDevice::useTarget(unsigned framebuffer, int width, int height) {
    // The queue goes to the old target with its view size and clip, so this comes before any of
    // them change.
    flush();
    m_framebuffer = framebuffer;
    m_targetWidth = width;
    m_targetHeight = height;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glUniform2f(m_viewSizeUniform, static_cast<float>(width), static_cast<float>(height));
    // The first row, y = 0, has ndc -1. The canvas flips it to +1, its top edge; a target keeps
    // -1, its row 0, where v is 0.
    glUniform1f(m_flipUniform, framebuffer ? 1.0f : -1.0f);
    // Each target starts without a clip, whatever the previous one had.
    m_clipOn = false;
    glDisable(GL_SCISSOR_TEST);
}

void WebGraphicsDevice::bindTarget(engine::RenderTarget* target) {
    if (!target) {
        m_target = nullptr;
        useTarget(0, m_outputWidth, m_outputHeight);
        return;
    }
    auto* own = dynamic_cast<GlTarget*>(target);
    // A target from another device or of another class is ignored, and drawing goes on into the
    // current one.
    if (!own || target->deviceId() != id()) return;
    // Remembered so that drawQuad can refuse to sample the target it is drawing into.
    m_target = target;
    useTarget(own->framebuffer(), own->width(), own->height());
}

void WebGraphicsDevice::clear(const engine::Color4& c) {
    flush();
    // glClear obeys the scissor box, so a clip would leave the rest uncleared; applyClip turns it
    // on again afterwards.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    applyClip();
}

void WebGraphicsDevice::placeOnGrid(const engine::DeviceTexture* texture, Vertex v[4]) const {
    for (int k = 0; k < 4; ++k) {
        v[k].x = std::trunc(v[k].x);
        v[k].y = std::trunc(v[k].y);
    }
    if (!texture) return;
    // Corners 0 and 2 are opposite; a rectangle has 1 and 3 on their axes.
    const bool upright = v[1].y == v[0].y && v[1].x == v[2].x && v[3].x == v[0].x && v[3].y == v[2].y;
    // The same rectangle with its corners running the other way round: 0 to 1 goes along y, not
    // along x.
    const bool sideways = v[1].x == v[0].x && v[1].y == v[2].y && v[3].y == v[0].y && v[3].x == v[2].x;
    // Slanted quads have no fixed texel row or column per pixel, so they keep the uvs they came
    // with.
    if (!upright && !sideways) return;
    const int w = texture->width(), h = texture->height();
    float u0, u2, v0, v2;
    texelSpan(v[0].u, v[2].u, w, u0, u2);
    texelSpan(v[0].v, v[2].v, h, v0, v2);
    // Nearest sampling at pixel centres then picks the texels the software
    // drawing picks; a little under half a step keeps float error off the
    // texel borders.
    const float nx = std::max(1.0f, std::fabs(v[2].x - v[0].x)), ny = std::max(1.0f, std::fabs(v[2].y - v[0].y));
    // nx and ny are the quad's size in pixels, at least 1 so that a collapsed quad does not divide
    // by zero. For texels 0 to 15 over 16 pixels ex is 0.016, and pixel 8 samples 8.5 * 15 / 16 +
    // 0.016 = 7.98, which is texel 7.
    const float ex = 0.25f / nx, ey = 0.25f / ny;
    auto uv = [&](float tu, float tv, Vertex& out) {
        out.u = (tu + ex) / static_cast<float>(w);
        out.v = (tv + ey) / static_cast<float>(h);
    };
    // Vertex 1 shares x with 2 (upright) or with 0 (sideways); likewise y.
    uv(u0, v0, v[0]);
    uv(u2, v2, v[2]);
    // In both cases u follows x and v follows y; the incoming uvs of corners 1 and 3 are replaced,
    // not read.
    if (upright) {
        uv(u2, v0, v[1]);
        uv(u0, v2, v[3]);
    } else {
        uv(u0, v2, v[1]);
        uv(u2, v0, v[3]);
    }
}

void WebGraphicsDevice::drawQuad(const engine::DeviceTexture* texture, const engine::QuadCorner corners[4]) {
    unsigned t = m_white;
    if (texture) {
        t = glTextureOf(texture);
        // Skips the quad for a texture that is not this device's, and for the bound target, since
        // GL does not allow reading a texture while drawing into it.
        if (!t || texture->deviceId() != id() || texture == m_target) return;
    }
    Vertex v[4];
    for (int k = 0; k < 4; ++k) {
        const engine::QuadCorner& c = corners[k];
        v[k] = Vertex{c.position.x, c.position.y, c.uv.x, c.uv.y, c.color.r, c.color.g, c.color.b, c.color.a};
    }
    // Runs on the copy in v, so the caller's corners stay untouched.
    if (m_grid) placeOnGrid(texture, v);
    // Order is kept: quads with textures A, A, B, A take three draw calls, as a later A never
    // joins an earlier batch. The size test stops a batch from outgrowing the vertex and index
    // buffers.
    if (!m_batch.empty() && (t != m_batchTexture || m_batch.size() >= kMaxQuads * 4)) flush();
    m_batchTexture = t;
    m_batch.insert(m_batch.end(), v, v + 4);
}

void WebGraphicsDevice::setClip(const engine::PixelRect* rect) {
    const bool on = rect != nullptr;
    // An unchanged clip returns early, which saves a flush and so a draw call. The fields of
    // m_clip are compared only while a clip is on.
    if (on == m_clipOn && (!on || (rect->x == m_clip.x && rect->y == m_clip.y && rect->width == m_clip.width &&
                                   rect->height == m_clip.height)))
        return;
    // Quads queued so far were meant for the old clip, so they go out before it changes.
    flush();
    m_clipOn = on;
    if (on) m_clip = *rect;
    applyClip();
}

void WebGraphicsDevice::applyClip() {
    if (!m_clipOn) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    // Scissor boxes count rows from the bottom of the canvas, from the top of a target.
    const int y = m_framebuffer ? m_clip.y : m_targetHeight - (m_clip.y + m_clip.height);
    // With a canvas 480 high, a clip at y 20 and 60 high gives 480 - 80 = 400, while in a target y
    // stays 20. Sizes below 0 are raised to 0, as GL refuses them, and then nothing is drawn.
    glScissor(m_clip.x, y, std::max(0, m_clip.width), std::max(0, m_clip.height));
}

void WebGraphicsDevice::flush() {
    if (m_batch.empty()) return;
    glBindTexture(GL_TEXTURE_2D, m_batchTexture);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    // Fits the buffer because drawQuad never lets m_batch pass kMaxQuads * 4 vertices.
    glBufferSubData(GL_ARRAY_BUFFER, 0, m_batch.size() * sizeof(Vertex), m_batch.data());
    // Five quads are 20 vertices and 30 indices; the null pointer means offset 0 in the bound
    // index buffer.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_batch.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    // Keeps the vector's memory for the next batch, and an empty batch turns the next flush into a
    // no-op.
    m_batch.clear();
}

engine::Image WebGraphicsDevice::readPixels() {
    // Quads still waiting in the batch belong in the picture too.
    flush();
    engine::Image image;
    image.width = m_targetWidth;
    image.height = m_targetHeight;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    // An empty target gives a default image, without the width and height set above.
    if (image.pixels.empty()) return {};
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    if (m_framebuffer == 0) {
        // The canvas reads bottom row first.
        const size_t row = static_cast<size_t>(image.width) * 4;
        std::vector<uint8_t> line(row);
        // Rows trade places in pairs, 0 with height - 1 and so on; an odd height leaves its middle
        // row alone. A target needs no swap, as it is drawn first row first.
        for (int y = 0; y < image.height / 2; ++y) {
            uint8_t* a = image.pixels.data() + y * row;
            uint8_t* b = image.pixels.data() + (image.height - 1 - y) * row;
            std::memcpy(line.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, line.data(), row);
        }
    }
    return image;
}

void WebGraphicsDevice::present() {
    // The browser shows the canvas when the frame's step returns; its GPU
    // process starts drawing the frame now, while the page waits for the
    // browser's next paint, instead of at the paint.
    flush();
    // flush only hands the batch to GL; this sends on the commands GL may still be holding.
    glFlush();
}
