#include "engine/platform/sdl/SdlFontRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/files/SafeFiles.h"
#include "engine/platform/FontFace.h"
#include "engine/platform/FontRasterizer.h"
#include "text/Utf8.h"

namespace engine {

namespace {

// SDL_ttf opens every face from one FreeType library: faces may be used on
// different threads, but only one thread at a time may open or close one.
using LibraryLock = std::shared_ptr<std::mutex>;

// A font file's bytes, mapped where the system can, else read; FreeType
// reads them for as long as a face of the file is open.
class FontBytes {
public:
    static std::shared_ptr<const FontBytes> of(const std::string& path) {
        auto bytes = std::make_shared<FontBytes>();
        // Installed fonts may be links; anything but a regular file is refused.
        bytes->m_mapped = safefiles::mapRegularFile(path, safefiles::Links::Follow);
        if (!bytes->m_mapped &&
            (safefiles::readRegularFile(path, bytes->m_read, safefiles::kNoLimit, safefiles::Links::Follow) !=
                 safefiles::ReadStatus::Ok ||
             bytes->m_read.empty()))
            return nullptr;
        // SDL reads memory of an int's size at most.
        if (bytes->size() > static_cast<size_t>(INT_MAX)) return nullptr;
        return bytes;
    }
    const char* data() const { return m_mapped ? m_mapped->data() : m_read.data(); }
    size_t size() const { return m_mapped ? m_mapped->size() : m_read.size(); }

private:
    std::unique_ptr<safefiles::MappedFile> m_mapped;
    std::string m_read;
};

class SdlFontFace final : public FontFace {
public:
    SdlFontFace(TTF_Font* font, std::shared_ptr<const FontBytes> data, LibraryLock library)
        : m_font(font), m_data(std::move(data)), m_library(std::move(library)) {}
    ~SdlFontFace() override {
        std::lock_guard<std::mutex> lock(*m_library);
        TTF_CloseFont(m_font);
    }
    SdlFontFace(const SdlFontFace&) = delete;
    SdlFontFace& operator=(const SdlFontFace&) = delete;

    int lineHeight() const override { return TTF_FontHeight(m_font); }
    int lineSkip() const override { return TTF_FontLineSkip(m_font); }

    int measure(std::string_view text) override {
        if (text.empty()) return 0;
        setScratch(text);
        int w = 0, h = 0;
        return TTF_SizeUTF8(m_font, m_scratch.c_str(), &w, &h) == 0 ? w : 0;
    }

    void appendAdvances(std::string_view text, std::vector<int>& out) override {
        for (size_t i = 0; i < text.size();) {
            const text::Utf8Char ch = text::decodeUtf8(text, i);
            i += ch.length;
            const uint32_t drawn = ch.codePoint == 0 ? kNulDrawnAs : ch.codePoint;
            auto it = m_advances.find(drawn);
            if (it == m_advances.end()) {
                int minx, maxx, miny, maxy, advance = 0;
                if (TTF_GlyphMetrics32(m_font, drawn, &minx, &maxx, &miny, &maxy, &advance) != 0) advance = 0;
                it = m_advances.emplace(drawn, advance).first;
            }
            out.push_back(it->second);
        }
    }

    Bitmap rasterizeLine(std::string_view text, const Color3& colour) override {
        Bitmap bitmap;
        if (text.empty()) return bitmap;
        setScratch(text);
        SDL_Surface* glyphs = TTF_RenderUTF8_Blended(m_font, m_scratch.c_str(), SDL_Color{colour.r, colour.g, colour.b, 255});
        if (!glyphs) return bitmap;
        // Blended text comes as ARGB8888: reorder each pixel into RGBA bytes.
        if (glyphs->format->format == SDL_PIXELFORMAT_ARGB8888 && SDL_LockSurface(glyphs) == 0) {
            bitmap.width = glyphs->w;
            bitmap.height = glyphs->h;
            bitmap.pixels.resize(static_cast<size_t>(glyphs->w) * glyphs->h * 4);
            uint8_t* out = bitmap.pixels.data();
            for (int y = 0; y < glyphs->h; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(glyphs->pixels) +
                                                                    static_cast<size_t>(y) * glyphs->pitch);
                for (int x = 0; x < glyphs->w; ++x, out += 4) {
                    const uint32_t v = row[x];
                    out[0] = static_cast<uint8_t>(v >> 16), out[1] = static_cast<uint8_t>(v >> 8);
                    out[2] = static_cast<uint8_t>(v), out[3] = static_cast<uint8_t>(v >> 24);
                }
            }
            SDL_UnlockSurface(glyphs);
        }
        SDL_FreeSurface(glyphs);
        return bitmap;
    }

private:
    // SDL_ttf reads text up to a NUL: one inside the text is drawn (and
    // measured) as the replacement character, so what follows it still shows.
    static constexpr uint32_t kNulDrawnAs = 0xFFFD;
    void setScratch(std::string_view text) {
        m_scratch.clear();
        for (size_t at = 0;;) {
            const size_t nul = text.find('\0', at);
            m_scratch.append(text.substr(at, nul == std::string_view::npos ? std::string_view::npos : nul - at));
            if (nul == std::string_view::npos) break;
            m_scratch += "\xEF\xBF\xBD";
            at = nul + 1;
        }
    }

    TTF_Font* m_font;
    std::shared_ptr<const FontBytes> m_data;  // read by the font as long as it is open
    LibraryLock m_library;
    std::string m_scratch;  // SDL_ttf wants terminated text
    std::unordered_map<uint32_t, int> m_advances;
};

class SdlFontRasterizer final : public FontRasterizer {
public:
    SdlFontRasterizer() : m_started(TTF_Init() == 0) {}
    ~SdlFontRasterizer() override {
        if (m_started) TTF_Quit();
    }
    SdlFontRasterizer(const SdlFontRasterizer&) = delete;
    SdlFontRasterizer& operator=(const SdlFontRasterizer&) = delete;

    std::unique_ptr<FontFace> openFace(const std::string& fullPath, int pixelSize, int outline) override {
        if (!m_started || fullPath.empty() || pixelSize <= 0) return nullptr;
        std::lock_guard<std::mutex> lock(*m_library);
        std::shared_ptr<const FontBytes> fontData = bytesOf(fullPath);
        if (!fontData) return nullptr;
        // From memory: glyphs of large texts are loaded again and again, and
        // from a file each load is a seek and a read.
        SDL_RWops* rw = SDL_RWFromConstMem(fontData->data(), static_cast<int>(fontData->size()));
        TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
        if (!font) return nullptr;
        // Set once: changing the outline of an open font flushes its glyph cache.
        if (outline > 0) TTF_SetFontOutline(font, outline);
        return std::make_unique<SdlFontFace>(font, std::move(fontData), m_library);
    }

private:
    // Each file is taken in once for all its faces; null when it cannot be read.
    std::shared_ptr<const FontBytes> bytesOf(const std::string& path) {
        auto it = m_files.find(path);
        if (it != m_files.end()) return it->second;
        return m_files[path] = FontBytes::of(path);
    }

    bool m_started;
    LibraryLock m_library = std::make_shared<std::mutex>();
    std::map<std::string, std::shared_ptr<const FontBytes>> m_files;  // under the library's lock
};

}  // namespace

std::unique_ptr<FontRasterizer> makeSdlFontRasterizer() { return std::make_unique<SdlFontRasterizer>(); }

}  // namespace engine
