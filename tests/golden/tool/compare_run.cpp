// Compares a headless run (events.jsonl and its screenshots) with a reference
// run kept under tests/golden, so that a change to the engine or the game that
// alters what a player sees or hears shows up as a failing test.
//
//   solochain-compare-run [--pixel-tolerance N] [--edge-tolerance E] [--stray-pixels S]
//                         [--data-dir DIR] REFERENCE_DIR RUN_DIR
//
// Events are compared as JSON values, field by field:
//  - the run's data folder is written as <data> and any loopback port as
//    <port>, since both change from run to run;
//  - times on the virtual clock, to the frame: a headless run lands what
//    workers and servers hand over in frames that do not depend on the
//    machine's speed.
// Screenshots are compared pixel by pixel (RGBA); with --pixel-tolerance N a
// channel may differ by up to N. Pictures whose text another rasteriser drew
// (the browser's) differ at the edges of glyphs: with --edge-tolerance E a
// pixel that differs by more still matches when each picture holds, at most
// one pixel away, a pixel within E of the other's; --stray-pixels S lets that
// many pixels of a picture differ all the same.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string g_dataDir;

std::string normaliseString(const std::string& s) {
    std::string out = s;
    if (!g_dataDir.empty()) {
        for (size_t at; (at = out.find(g_dataDir)) != std::string::npos;) out.replace(at, g_dataDir.size(), "<data>");
    }
    static const std::regex port("127\\.0\\.0\\.1:[0-9]+");
    return std::regex_replace(out, port, "127.0.0.1:<port>");
}

json normalise(const json& v) {
    if (v.is_string()) return normaliseString(v.get<std::string>());
    if (v.is_array()) {
        json out = json::array();
        for (const auto& e : v) out.push_back(normalise(e));
        return out;
    }
    if (v.is_object()) {
        json out = json::object();
        for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = normalise(it.value());
        return out;
    }
    return v;
}

bool readEvents(const fs::path& path, std::vector<json>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path.string();
        return false;
    }
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty()) continue;
        try {
            out.push_back(json::parse(line));
        } catch (const std::exception& e) {
            error = path.string() + ":" + std::to_string(number) + ": not JSON: " + e.what();
            return false;
        }
    }
    return true;
}

int compareEvents(const fs::path& reference, const fs::path& run) {
    std::vector<json> want, got;
    std::string error;
    if (!readEvents(reference, want, error) || !readEvents(run, got, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    int failures = 0;
    const size_t n = std::max(want.size(), got.size());
    for (size_t i = 0; i < n && failures < 10; ++i) {
        if (i >= want.size() || i >= got.size()) {
            std::cerr << "events: the reference has " << want.size() << " events, the run " << got.size() << "\n";
            ++failures;
            break;
        }
        json w = normalise(want[i]), g = normalise(got[i]);
        const double wt = w.value("t", 0.0), gt = g.value("t", 0.0);
        w.erase("t");
        g.erase("t");
        if (w != g || std::fabs(wt - gt) > 1e-4) {
            std::cerr << "event " << i + 1 << " differs:\n  reference t=" << wt << " " << w.dump()
                      << "\n  run       t=" << gt << " " << g.dump() << "\n";
            ++failures;
        }
    }
    return failures;
}

SDL_Surface* loadRgba(const fs::path& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return rgba;
}

struct Tolerance {
    int pixel = 0;
    int edge = -1;  // none
    long stray = 0;
};

int channelDelta(const uint8_t* a, const uint8_t* b) {
    int delta = 0;
    for (int k = 0; k < 4; ++k) delta = std::max(delta, std::abs(a[k] - b[k]));
    return delta;
}

// Whether a pixel of `to` within one pixel of (x, y) is within limit of the
// pixel (x, y) of `from`.
bool nearby(const SDL_Surface* from, const SDL_Surface* to, int x, int y, int limit) {
    const auto* p = static_cast<const uint8_t*>(from->pixels) + static_cast<size_t>(y) * from->pitch + x * 4;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int qx = x + dx, qy = y + dy;
            if (qx < 0 || qy < 0 || qx >= to->w || qy >= to->h) continue;
            const auto* q = static_cast<const uint8_t*>(to->pixels) + static_cast<size_t>(qy) * to->pitch + qx * 4;
            if (channelDelta(p, q) <= limit) return true;
        }
    return false;
}

int compareImage(const fs::path& reference, const fs::path& run, const Tolerance& tolerance) {
    SDL_Surface* a = loadRgba(reference);
    SDL_Surface* b = loadRgba(run);
    int failures = 0;
    if (!a || !b) {
        std::cerr << (a ? run : reference).string() << ": cannot read the picture\n";
        failures = 1;
    } else if (a->w != b->w || a->h != b->h) {
        std::cerr << run.filename().string() << ": " << b->w << "x" << b->h << ", the reference is " << a->w << "x"
                  << a->h << "\n";
        failures = 1;
    } else {
        long differing = 0;
        int worst = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < a->h; ++y) {
            const auto* pa = static_cast<const uint8_t*>(a->pixels) + static_cast<size_t>(y) * a->pitch;
            const auto* pb = static_cast<const uint8_t*>(b->pixels) + static_cast<size_t>(y) * b->pitch;
            for (int x = 0; x < a->w; ++x) {
                const int delta = channelDelta(pa + x * 4, pb + x * 4);
                worst = std::max(worst, delta);
                if (delta <= tolerance.pixel) continue;
                if (tolerance.edge >= 0 && nearby(a, b, x, y, tolerance.edge) && nearby(b, a, x, y, tolerance.edge))
                    continue;
                if (differing++ == 0) firstX = x, firstY = y;
            }
        }
        if (differing > tolerance.stray) {
            std::cerr << run.filename().string() << ": " << differing << " pixels differ by more than "
                      << tolerance.pixel;
            if (tolerance.edge >= 0) std::cerr << " (also at glyph edges, by more than " << tolerance.edge << ")";
            std::cerr << ", " << tolerance.stray << " allowed (largest difference " << worst << ", first at " << firstX
                      << "," << firstY << ")\n";
            failures = 1;
        }
    }
    if (a) SDL_FreeSurface(a);
    if (b) SDL_FreeSurface(b);
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    Tolerance tolerance;
    std::vector<std::string> dirs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pixel-tolerance" && i + 1 < argc) {
            tolerance.pixel = std::atoi(argv[++i]);
        } else if (arg == "--edge-tolerance" && i + 1 < argc) {
            tolerance.edge = std::atoi(argv[++i]);
        } else if (arg == "--stray-pixels" && i + 1 < argc) {
            tolerance.stray = std::atol(argv[++i]);
        } else if (arg == "--data-dir" && i + 1 < argc) {
            g_dataDir = fs::absolute(argv[++i]).lexically_normal().string();
            while (g_dataDir.size() > 1 && g_dataDir.back() == '/') g_dataDir.pop_back();
        } else {
            dirs.push_back(arg);
        }
    }
    if (dirs.size() != 2) {
        std::cerr << "usage: solochain-compare-run [--pixel-tolerance N] [--edge-tolerance E] [--stray-pixels S] "
                     "[--data-dir DIR] REFERENCE_DIR RUN_DIR\n";
        return 2;
    }
    const fs::path reference = dirs[0], run = dirs[1];
    int failures = compareEvents(reference / "events.jsonl", run / "events.jsonl");
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(reference)) {
        if (entry.path().extension() != ".png") continue;
        ++pictures;
        const fs::path other = run / entry.path().filename();
        if (!fs::exists(other)) {
            std::cerr << other.string() << ": missing\n";
            ++failures;
            continue;
        }
        failures += compareImage(entry.path(), other, tolerance);
    }
    if (failures) {
        std::cerr << "the run differs from the reference in " << reference.string() << " (" << failures
                  << " difference(s)); if the change is meant, make the reference anew with "
                     "tests/golden/update.sh\n";
        return 1;
    }
    std::cout << "same events and " << pictures << " pictures as the reference\n";
    return 0;
}
