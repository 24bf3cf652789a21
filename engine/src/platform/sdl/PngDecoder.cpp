#include "platform/sdl/PngDecoder.h"

#include <libdeflate.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Image.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace sdl {

namespace {

// Larger images go to SDL_image, which has limits of its own.
constexpr uint32_t kMaxSide = 1u << 16;
constexpr size_t kMaxFilteredBytes = size_t(1) << 28;
// No deflate stream inflates by more than this factor.
constexpr size_t kMaxInflation = 1032;

uint32_t bigEndian(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Four byte-wise sums modulo 256 at once.
uint32_t addBytes(uint32_t a, uint32_t b) {
    return ((a & 0x7f7f7f7fu) + (b & 0x7f7f7f7fu)) ^ ((a ^ b) & 0x80808080u);
}

// Four byte-wise floor((a + b) / 2) at once.
uint32_t averageBytes(uint32_t a, uint32_t b) { return (a & b) + (((a ^ b) >> 1) & 0x7f7f7f7fu); }

int paethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes one row's filter. out may lie below in within the same buffer (rows
// are moved down over their filter bytes as they are undone): each step reads
// its bytes of in before it writes out. up is the previous row undone, or
// zeros for the first.
void unfilterUp(uint8_t* out, const uint8_t* in, const uint8_t* up, size_t n) {
    size_t x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= n; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_add_epi8(v, u));
    }
#endif
    for (; x < n; ++x) out[x] = static_cast<uint8_t>(in[x] + up[x]);
}

void unfilterRgba(int filter, uint8_t* out, const uint8_t* in, const uint8_t* up, size_t n) {
    switch (filter) {
    case 0:
        std::memmove(out, in, n);
        break;
    case 1: {
        uint32_t left = 0;
        for (size_t x = 0; x < n; x += 4) store32(out + x, left = addBytes(load32(in + x), left));
        break;
    }
    case 2:
        unfilterUp(out, in, up, n);
        break;
    case 3: {
        uint32_t left = 0;
        for (size_t x = 0; x < n; x += 4)
            store32(out + x, left = addBytes(load32(in + x), averageBytes(left, load32(up + x))));
        break;
    }
    case 4: {
#if defined(__SSE2__)
        // One pixel at a time in 16-bit lanes: a left, b above, c above left.
        const __m128i zero = _mm_setzero_si128();
        __m128i a = zero, c = zero;
        for (size_t x = 0; x < n; x += 4) {
            const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(load32(up + x))), zero);
            const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
            const __m128i sum = _mm_add_epi16(bc, ac);
            const __m128i pa = _mm_max_epi16(bc, _mm_sub_epi16(zero, bc));
            const __m128i pb = _mm_max_epi16(ac, _mm_sub_epi16(zero, ac));
            const __m128i pc = _mm_max_epi16(sum, _mm_sub_epi16(zero, sum));
            // a where pa <= pb and pa <= pc, else b where pb <= pc, else c.
            const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
            const __m128i takeC = _mm_cmpgt_epi16(pb, pc);
            const __m128i bOrC = _mm_or_si128(_mm_and_si128(takeC, c), _mm_andnot_si128(takeC, b));
            const __m128i predicted = _mm_or_si128(_mm_and_si128(notA, bOrC), _mm_andnot_si128(notA, a));
            const __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(load32(in + x))), zero);
            a = _mm_and_si128(_mm_add_epi16(v, predicted), _mm_set1_epi16(0xff));
            store32(out + x, static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(a, zero))));
            c = b;
        }
#else
        for (size_t x = 0; x < n; ++x) {
            const int a = x >= 4 ? out[x - 4] : 0, c = x >= 4 ? up[x - 4] : 0;
            out[x] = static_cast<uint8_t>(in[x] + paethPredictor(a, up[x], c));
        }
#endif
        break;
    }
    }
}

// The same for any number of bytes a pixel.
void unfilterBytes(int filter, uint8_t* out, const uint8_t* in, const uint8_t* up, size_t n, size_t bpp) {
    for (size_t x = 0; x < n; ++x) {
        const int a = x >= bpp ? out[x - bpp] : 0, b = up[x], c = x >= bpp ? up[x - bpp] : 0;
        const int predicted = filter == 0 ? 0 : filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2
                                                                                       : paethPredictor(a, b, c);
        out[x] = static_cast<uint8_t>(in[x] + predicted);
    }
}

// Undoes every row's filter in place: rows of stride bytes, each after its
// filter byte, become rows of stride bytes packed from the start.
bool unfilterRows(uint8_t* rows, size_t stride, size_t height, size_t bpp) {
    const std::vector<uint8_t> zeros(stride, 0);
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* in = rows + y * (stride + 1);
        const int filter = *in++;
        if (filter > 4) return false;
        uint8_t* out = rows + y * stride;
        const uint8_t* up = y > 0 ? out - stride : zeros.data();
        if (bpp == 4)
            unfilterRgba(filter, out, in, up, stride);
        else
            unfilterBytes(filter, out, in, up, stride, bpp);
    }
    return true;
}

struct Chunk {
    uint32_t length;
    const uint8_t* type;
    const uint8_t* data;
};

bool checksumHolds(const Chunk& c) {
    return libdeflate_crc32(0, c.type, c.length + 4) == bigEndian(c.data + c.length);
}

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

}  // namespace

bool decodePlainPng(std::string_view bytes, Image& out) {
    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    if (bytes.size() < 8 || bytes.substr(0, 8) != std::string_view(kSignature, 8)) return false;
    const uint8_t* const begin = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t size = bytes.size();

    uint32_t width = 0, height = 0;
    size_t bpp = 0;
    std::vector<Chunk> data;
    bool header = false, dataEnded = false, ended = false;
    for (size_t at = 8; !ended;) {
        if (size - at < 12) return false;
        const Chunk chunk{bigEndian(begin + at), begin + at + 4, begin + at + 8};
        if (chunk.length > 0x7fffffffu || size - at - 12 < chunk.length) return false;
        at += 12 + chunk.length;
        const std::string_view type(reinterpret_cast<const char*>(chunk.type), 4);
        for (char letter : type)
            if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) return false;
        if (!header) {
            // The header first, and only the kinds decoded here.
            if (type != "IHDR" || chunk.length != 13 || !checksumHolds(chunk)) return false;
            width = bigEndian(chunk.data);
            height = bigEndian(chunk.data + 4);
            const uint8_t depth = chunk.data[8], colour = chunk.data[9];
            if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;
            if (depth != 8 || (colour != 2 && colour != 6)) return false;
            if (chunk.data[10] != 0 || chunk.data[11] != 0 || chunk.data[12] != 0) return false;  // method, filter, interlace
            bpp = colour == 6 ? 4 : 3;
            header = true;
        } else if (type == "IDAT") {
            if (dataEnded || !checksumHolds(chunk)) return false;
            data.push_back(chunk);
        } else if (type == "IEND") {
            if (!checksumHolds(chunk)) return false;
            ended = true;
        } else if (type == "tRNS") {
            return false;  // a transparent colour, which SDL_image keys out
        } else if (chunk.type[0] & 0x20) {
            // Ancillary (gamma, text, times, ...): SDL_image draws nothing of them.
            if (!data.empty()) dataEnded = true;
        } else {
            return false;  // a palette, or a critical chunk not known here
        }
    }
    if (data.empty()) return false;

    size_t compressed = 0;
    for (const Chunk& c : data) compressed += c.length;
    const size_t stride = static_cast<size_t>(width) * bpp;
    const size_t filtered = (stride + 1) * height;
    if (filtered > kMaxFilteredBytes || filtered / kMaxInflation > compressed + 1) return false;
    std::string joined;
    const void* stream = data.front().data;
    if (data.size() > 1) {
        joined.reserve(compressed);
        for (const Chunk& c : data) joined.append(reinterpret_cast<const char*>(c.data), c.length);
        stream = joined.data();
    }

    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> inflater(libdeflate_alloc_decompressor());
    if (!inflater) return false;
    // RGBA rows are undone where they were inflated; RGB rows beside, then spread.
    std::vector<uint8_t> pixels;
    std::unique_ptr<uint8_t[]> rgb;
    uint8_t* rows = nullptr;
    if (bpp == 4) {
        pixels.resize(filtered);
        rows = pixels.data();
    } else {
        rgb.reset(new uint8_t[filtered]);
        rows = rgb.get();
    }
    size_t usedIn = 0, madeOut = 0;
    if (libdeflate_zlib_decompress_ex(inflater.get(), stream, compressed, rows, filtered, &usedIn, &madeOut) !=
            LIBDEFLATE_SUCCESS ||
        usedIn != compressed || madeOut != filtered)
        return false;
    if (!unfilterRows(rows, stride, height, bpp)) return false;

    const size_t count = static_cast<size_t>(width) * height;
    if (bpp == 4) {
        pixels.resize(count * 4);
    } else {
        pixels.resize(count * 4);
        for (size_t i = 0; i < count; ++i) {
            pixels[i * 4] = rows[i * 3];
            pixels[i * 4 + 1] = rows[i * 3 + 1];
            pixels[i * 4 + 2] = rows[i * 3 + 2];
            pixels[i * 4 + 3] = 255;
        }
    }
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.pixels = std::move(pixels);
    return true;
}

}  // namespace sdl
}  // namespace engine
