// The fast PNG decoder against SDL_image: the same pixels for every file it
// takes, and every file it does not take left to SDL_image.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/ImageCodec.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/render/Image.h"
#include "platform/sdl/PngDecoder.h"
#include "platform/sdl/SurfacePixels.h"

namespace {

// PNG stores its integers with the most significant byte first. Zero bytes are kept, so the result
// has four bytes for any value.
std::string bigEndian(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The length counts the data alone, while the CRC covers type and data. A chunk without data
// therefore takes 12 bytes: four each for length, type and CRC.
std::string chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    return bigEndian(static_cast<uint32_t>(data.size())) + body +
           bigEndian(libdeflate_crc32(0, body.data(), body.size()));
}

std::string zlibStream(const std::string& raw, int level) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    // The buffer first gets the worst-case size, since the compressor needs its room up front; the
    // resize then cuts it to the bytes written.
    std::string out(libdeflate_zlib_compress_bound(c, raw.size()), '\0');
    out.resize(libdeflate_zlib_compress(c, raw.data(), raw.size(), &out[0], out.size()));
    libdeflate_free_compressor(c);
    return out;
}

// The PNG predictor: whichever of left, above and above-left lies nearest to a + b - c. Ties go to
// a, then b, and decoders depend on that order. With a = 10, b = 4, c = 8, p is 6 and the
// distances are 4, 2 and 2, so b wins.
int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A PNG file of random pixels, each row under the filter filters gives for
// it (cycled), its data split into `parts` IDAT chunks.
struct PngSpec {
    int width = 7, height = 5;
    // In PNG, colour type 6 is RGBA, 2 is RGB and 0 is grey.
    int colour = 6, depth = 8, interlace = 0;
    // With the default five rows, each filter serves exactly one row.
    std::vector<int> filters = {0, 1, 2, 3, 4};
    int parts = 1;
    int level = 6;
    // These go into the file unchanged, so they must be complete chunks as chunk() builds them.
    std::string before, after;  // chunks before the data and between it and the end
};

std::string makePng(const PngSpec& s, uint32_t seed = 1) {
    // Bytes per pixel, which is also how far back the filters look for the left neighbour: 4 for
    // 8-bit RGBA, 3 for RGB, 2 for 16-bit grey. The depth must be at least 8, or the division
    // gives 0.
    const int bpp = (s.colour == 6 ? 4 : s.colour == 2 ? 3 : 1) * (s.depth / 8);
    const size_t stride = static_cast<size_t>(s.width) * bpp;
    std::mt19937 random(seed);
    // PNG treats the row above the first one as all zeros.
    std::vector<uint8_t> previous(stride, 0), row(stride);
    std::string raw;
    for (int y = 0; y < s.height; ++y) {
        // Smooth-ish pixels with noise, so every filter has work to do.
        for (size_t x = 0; x < stride; ++x)
            row[x] = static_cast<uint8_t>((x * 3 + y * 5) + random() % 24);
        const int filter = s.filters[y % s.filters.size()];
        raw += static_cast<char>(filter);
        for (size_t x = 0; x < stride; ++x) {
            // Neighbours are the same channel of the next pixel over, taken from unfiltered
            // values. Left of the first pixel they count as 0.
            const int a = x >= static_cast<size_t>(bpp) ? row[x - bpp] : 0, b = previous[x];
            const int c = x >= static_cast<size_t>(bpp) ? previous[x - bpp] : 0;
            // A filter number above 4 also ends up at Paeth here, but its own number is written
            // before the row. That is how the unknown filter case gets its file.
            const int predicted = filter == 0 ? 0 : filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2
                                                                                           : paeth(a, b, c);
            // The difference wraps modulo 256, and the decoder's addition wraps back: 5 predicted
            // as 250 is stored as 11, and 250 + 11 gives 5 again.
            raw += static_cast<char>(row[x] - predicted);
        }
        previous = row;
    }
    const std::string stream = zlibStream(raw, s.level);
    std::string file("\x89PNG\r\n\x1a\n", 8);
    file += chunk("IHDR", bigEndian(s.width) + bigEndian(s.height) + static_cast<char>(s.depth) +
                              static_cast<char>(s.colour) + std::string(2, '\0') + static_cast<char>(s.interlace));
    file += s.before;
    // Rounding up keeps the count from exceeding parts: 100 bytes in 7 parts make six chunks of 15
    // and one of 10.
    const size_t part = (stream.size() + s.parts - 1) / s.parts;
    for (size_t at = 0; at < stream.size(); at += part) file += chunk("IDAT", stream.substr(at, part));
    file += s.after;
    file += chunk("IEND", "");
    return file;
}

// What SDL_image alone makes of bytes.
bool decodeWithSdlImage(const std::string& bytes, engine::Image& out) {
    // SDL reads straight from the string's memory without a copy, so bytes must stay alive until
    // the close below.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return false;
    SDL_Surface* loaded = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    return engine::sdl::takeRgbaPixels(loaded, out.width, out.height, out.pixels);
}

// A failed ASSERT leaves just this helper, so the callers' loops go on to the next image.
void expectSamePixels(const std::string& bytes, const std::string& what) {
    engine::Image fast, slow;
    ASSERT_TRUE(engine::sdl::decodePlainPng(bytes, fast)) << what;
    ASSERT_TRUE(decodeWithSdlImage(bytes, slow)) << what;
    EXPECT_EQ(fast.width, slow.width) << what;
    EXPECT_EQ(fast.height, slow.height) << what;
    EXPECT_TRUE(fast.pixels == slow.pixels) << what;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(PngDecoder, GivesSdlImagesPixelsForEveryImageWeShip) {
    int seen = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SOLOCHAIN_SOURCE_DIR "/assets")) {
        if (entry.path().extension() != ".png") continue;
        expectSamePixels(readFile(entry.path()), entry.path().string());
        ++seen;
    }
    // Guards against a pass with nothing compared, should the folder hold no images.
    EXPECT_GT(seen, 20);
}

TEST(PngDecoder, GivesSdlImagesPixelsForEachFilterAndLayout) {
    const std::string gamma = chunk("gAMA", bigEndian(45455));
    // The explicit length keeps the zero byte between keyword and text; without it the string
    // would end after "Comment".
    const std::string text = chunk("tEXt", std::string("Comment\0made here", 17));
    struct Case {
        const char* what;
        PngSpec spec;
    };
    std::vector<Case> cases;
    for (int colour : {6, 2})
        for (int filter = 0; filter <= 4; ++filter)
            for (int width : {1, 3, 4, 5, 17, 64, 333}) {
                PngSpec s;
                // Nine rows under one filter: the first has zeros above it, the other eight have
                // real pixels.
                s.colour = colour, s.width = width, s.height = 9, s.filters = {filter};
                cases.push_back({"one filter", s});
            }
    PngSpec mixed;
    mixed.width = 101, mixed.height = 40, mixed.filters = {4, 1, 3, 2, 0, 4, 4, 3};
    cases.push_back({"mixed filters", mixed});
    PngSpec split = mixed;
    split.parts = 7;
    cases.push_back({"data in several chunks", split});
    PngSpec stored = mixed;
    // Level 0 makes libdeflate store the data uncompressed.
    stored.level = 0;
    cases.push_back({"stored blocks", stored});
    PngSpec ancillary = mixed;
    ancillary.before = gamma + text, ancillary.after = text;
    cases.push_back({"gamma and text chunks", ancillary});
    for (const Case& c : cases)
        expectSamePixels(makePng(c.spec), std::string(c.what) + " colour " + std::to_string(c.spec.colour) +
                                               " width " + std::to_string(c.spec.width) + " filter " +
                                               std::to_string(c.spec.filters.front()));
}

TEST(PngDecoder, LeavesOtherKindsAndDamagedFilesToSdlImage) {
    PngSpec plain;
    plain.width = 12, plain.height = 6;
    const std::string good = makePng(plain);
    // Steps over the four letters of the type to the first byte of compressed data.
    const size_t firstData = good.find("IDAT") + 4;

    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    PngSpec s = plain;
    s.colour = 0;
    cases.push_back({"grey", makePng(s)});
    s = plain, s.depth = 16;
    cases.push_back({"16 bits", makePng(s)});
    // makePng still writes the rows from top to bottom, so the header promises an interlaced order
    // that the data does not follow.
    s = plain, s.interlace = 1;
    cases.push_back({"interlaced (rows not laid out so)", makePng(s)});
    // For RGB the chunk holds one 16-bit sample per channel, hence six bytes.
    s = plain, s.colour = 2, s.before = chunk("tRNS", std::string(6, '\0'));
    cases.push_back({"transparent colour", makePng(s)});
    s = plain, s.before = chunk("PLTE", std::string(6, '\x7f'));
    cases.push_back({"suggested palette", makePng(s)});
    s = plain, s.parts = 2, s.after = "";
    {
        std::string gap = makePng(s);
        // The search finds the second chunk's type; four bytes back is its length field, where the
        // chunk begins. Inserting there leaves both data chunks whole and breaks only their
        // adjacency.
        const size_t second = gap.find("IDAT", gap.find("IDAT") + 4) - 4;
        gap.insert(second, chunk("tEXt", "a"));
        cases.push_back({"data chunks apart", gap});
    }
    std::string damaged = good;
    // The chunk's CRC is left as it was, so it no longer matches the data.
    damaged[firstData + 3] ^= 0x10;
    cases.push_back({"a data byte changed", damaged});
    // Removes the 12-byte end chunk, the last data chunk's CRC and the final four bytes of its
    // data.
    cases.push_back({"cut short", good.substr(0, good.size() - 20)});
    cases.push_back({"no end chunk", good.substr(0, good.size() - 12)});
    cases.push_back({"not a PNG", "GIF89a and more"});
    cases.push_back({"empty", ""});
    s = plain, s.filters = {5};
    cases.push_back({"unknown filter", makePng(s)});
    // A single row keeps this at 131,072 pixels, half a megabyte before compression.
    s = plain, s.width = 1 << 17, s.height = 1;
    cases.push_back({"wider than believed", makePng(s)});

    const std::unique_ptr<engine::ImageCodec> codec = engine::makeSdlImageCodec();
    for (const Case& c : cases) {
        engine::Image fast, viaCodec, slow;
        EXPECT_FALSE(engine::sdl::decodePlainPng(c.bytes, fast)) << c.what;
        EXPECT_TRUE(fast.pixels.empty() && fast.width == 0) << c.what << ": out is left as it was";
        // The codec then decodes as SDL_image does, or fails as it does.
        const bool decoded = codec->decode(c.bytes, viaCodec);
        // Some of these files may decode and others fail; what counts is that the codec agrees
        // with SDL_image on each.
        EXPECT_EQ(decoded, decodeWithSdlImage(c.bytes, slow)) << c.what;
        EXPECT_TRUE(viaCodec.pixels == slow.pixels) << c.what;
    }
}
