/*
 * Collects quads in m_batch and draws them with one shader program and one set of buffers, which
 * open binds once and which stay bound. drawQuad only queues; flush does the drawing, with the
 * texture and blending noted for the batch. Whatever changes the target, the clip or a texture's
 * pixels flushes first, so that quads already queued are drawn under the state they were queued
 * for. m_target, the viewport, the two uniforms and the clip belong together and are set in
 * bindTarget. open must succeed before other calls that reach GL.
 */
#include "WebGlDevice.h"

#include <GLES3/gl3.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>

namespace {

// Pixels to clip space; a texture target keeps its first row at v = 0, as
// uploaded textures do, so drawing into one is flipped against the canvas.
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

// Solid quads sample the 1x1 white texture, so the product is just their vertex colour.
const char* kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D image;
in vec2 vUv;
in vec4 vColor;
out vec4 fragment;
void main() {
    fragment = texture(image, vUv) * vColor;
})";

// Index data for this many quads at most per draw call.
constexpr size_t kMaxQuads = 4096;

// Returns 0 when the source does not compile, with the shader object already deleted; otherwise
// the caller owns the shader.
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

}  // namespace

bool WebGlDevice::open(int width, int height) {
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
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) return false;
    m_width = m_targetWidth = width;
    m_height = m_targetHeight = height;

    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) return false;
    m_program = glCreateProgram();
    glAttachShader(m_program, vs);
    glAttachShader(m_program, fs);
    // Locations take effect at linking, so they are bound before it; the attribute pointers below
    // rely on 0, 1 and 2.
    glBindAttribLocation(m_program, 0, "position");
    glBindAttribLocation(m_program, 1, "uv");
    glBindAttribLocation(m_program, 2, "color");
    glLinkProgram(m_program);
    // The program still holds both shaders, so GL frees them only when the program goes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
    if (!linked) return false;
    glUseProgram(m_program);
    m_viewSizeUniform = glGetUniformLocation(m_program, "viewSize");
    m_flipUniform = glGetUniformLocation(m_program, "flip");
    glUniform1i(glGetUniformLocation(m_program, "image"), 0);

    glGenVertexArrays(1, &m_vertexArray);
    glBindVertexArray(m_vertexArray);
    glGenBuffers(1, &m_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    // Sized once for a full batch: 4096 quads of 4 vertices at 20 bytes are 327680 bytes, which
    // flush overwrites from the start.
    glBufferData(GL_ARRAY_BUFFER, kMaxQuads * 4 * sizeof(Vertex), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    // Normalized, so a byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    std::vector<uint16_t> indices;
    indices.reserve(kMaxQuads * 6);
    for (size_t q = 0; q < kMaxQuads; ++q) {
        // Quad 1 starts at vertex 4 and gets 4, 5, 6, 4, 6, 7. The last vertex is 4096 * 4 - 1 =
        // 16383, which fits 16 bits; kMaxQuads above 16384 would not.
        const uint16_t b = static_cast<uint16_t>(q * 4);
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(b + i));
    }
    glGenBuffers(1, &m_indexBuffer);
    // The bound vertex array records this binding, so flush need not bind the indices again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint16_t), indices.data(), GL_STATIC_DRAW);

    const uint8_t white[4] = {255, 255, 255, 255};
    m_white = createTexture(1, 1, white, false);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Straight alpha, as the desktop blends: colour by source alpha, alpha adds up.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    // Comes after glUseProgram and the uniform lookups, because it writes the view size and flip
    // into the program in use.
    bindTarget(0, width, height);
    return true;
}

WebGlDevice::~WebGlDevice() {
    // Without a program, open stopped before making any of the objects below.
    if (!m_program) return;
    glDeleteTextures(1, &m_white);
    glDeleteBuffers(1, &m_buffer);
    glDeleteBuffers(1, &m_indexBuffer);
    glDeleteVertexArrays(1, &m_vertexArray);
    glDeleteProgram(m_program);
}

unsigned WebGlDevice::createTexture(int width, int height, const uint8_t* rgba, bool smooth) {
    flush();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return texture;
}

void WebGlDevice::updateTexture(unsigned texture, int width, int height, const uint8_t* rgba) {
    // Quads queued with this texture must be drawn before its old pixels are replaced.
    flush();
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void WebGlDevice::destroyTexture(unsigned texture) {
    if (texture == 0) return;
    // Queued quads may still name this texture, and its name is invalid after the delete.
    flush();
    GLuint t = texture;
    glDeleteTextures(1, &t);
}

// The caller owns two objects: destroyTarget frees just the framebuffer, so the texture needs its
// own destroyTexture. On failure both results are 0.
unsigned WebGlDevice::createTarget(int width, int height, unsigned* texture) {
    flush();
    *texture = createTexture(width, height, nullptr, true);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, *texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Puts back the target drawing was going to, so that GL and m_target agree again.
    glBindFramebuffer(GL_FRAMEBUFFER, m_target);
    if (!complete) {
        glDeleteFramebuffers(1, &framebuffer);
        destroyTexture(*texture);
        *texture = 0;
        return 0;
    }
    return framebuffer;
}

void WebGlDevice::destroyTarget(unsigned target) {
    if (target == 0) return;
    flush();
    // Deleting a bound framebuffer makes GL fall back to the canvas, but m_target, the viewport
    // and the flip would still describe the old target.
    if (m_target == target) bindTarget(0, m_width, m_height);
    GLuint f = target;
    glDeleteFramebuffers(1, &f);
}

void WebGlDevice::bindTarget(unsigned target, int width, int height) {
    // Must run before m_target and the uniforms change, or the queued quads would land in the new
    // target. For the canvas the width and height passed in are ignored in favour of those given
    // to open.
    flush();
    m_target = target;
    m_targetWidth = target ? width : m_width;
    m_targetHeight = target ? height : m_height;
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, m_targetWidth, m_targetHeight);
    glUniform2f(m_viewSizeUniform, static_cast<float>(m_targetWidth), static_cast<float>(m_targetHeight));
    // The canvas's rows go up, a texture's come out first row first.
    glUniform1f(m_flipUniform, target ? 1.0f : -1.0f);
    // A clip does not carry over to another target; the caller sets it again after binding.
    m_clipOn = false;
    glDisable(GL_SCISSOR_TEST);
}

void WebGlDevice::clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    flush();
    // The scissor box limits glClear too, so it is lifted to clear the whole target; applyClip
    // then puts it back.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    applyClip();
}

void WebGlDevice::drawQuad(unsigned texture, const Vertex corners[4], bool opaque) {
    const unsigned t = texture ? texture : m_white;
    // Flushes while m_batchTexture and m_batchOpaque still describe the queued quads. The size
    // test keeps a batch within 16384 vertices, all that the two buffers hold.
    if (!m_batch.empty() && (t != m_batchTexture || opaque != m_batchOpaque || m_batch.size() >= kMaxQuads * 4))
        flush();
    m_batchTexture = t;
    m_batchOpaque = opaque;
    m_batch.insert(m_batch.end(), corners, corners + 4);
}

void WebGlDevice::setClip(const Rect* rect) {
    const bool on = rect != nullptr;
    // Setting the same clip again, or none twice, keeps the batch going. A stored m_clip counts
    // only while m_clipOn is true.
    if (on == m_clipOn && (!on || std::memcmp(rect, &m_clip, sizeof m_clip) == 0)) return;
    flush();
    m_clipOn = on;
    if (on) m_clip = *rect;
    applyClip();
}

void WebGlDevice::applyClip() {
    if (!m_clipOn) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    // Scissor boxes count rows from the bottom of the canvas, from the top of a texture.
    const int y = m_target ? m_clip.y : m_targetHeight - (m_clip.y + m_clip.h);
    // On a canvas 600 high, a clip with y 10 and h 100 starts at row 600 - 110 = 490. Negative
    // sizes become 0, because GL rejects them; a box of size 0 lets nothing through.
    glScissor(m_clip.x, y, std::max(0, m_clip.w), std::max(0, m_clip.h));
}

void WebGlDevice::flush() {
    if (m_batch.empty()) return;
    glBindTexture(GL_TEXTURE_2D, m_batchTexture);
    if (m_batchOpaque)
        glDisable(GL_BLEND);
    else
        glEnable(GL_BLEND);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, m_batch.size() * sizeof(Vertex), m_batch.data());
    // Four vertices make six indices: 3 quads are 12 vertices and 18 indices.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_batch.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    ++m_drawCalls;
    m_batch.clear();
}

std::vector<uint8_t> WebGlDevice::readPixels() {
    flush();
    const int w = m_targetWidth, h = m_targetHeight;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    if (pixels.empty()) return pixels;
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (m_target == 0) {
        // The canvas reads bottom row first.
        const size_t row = static_cast<size_t>(w) * 4;
        std::vector<uint8_t> line(row);
        // Swaps rows from both ends inward; with an odd height the middle row stays where it is.
        for (int y = 0; y < h / 2; ++y) {
            uint8_t* a = pixels.data() + y * row;
            uint8_t* b = pixels.data() + (h - 1 - y) * row;
            std::memcpy(line.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, line.data(), row);
        }
    }
    return pixels;
}

void WebGlDevice::finishFrame() {
    flush();
    // drawCalls therefore counts from the last finishFrame.
    m_drawCalls = 0;
}
