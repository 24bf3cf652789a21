// One headless frame of a busy scene (500 sprites, 50 labels) through the
// engine, against SDL's software renderer drawing the same quads itself with
// SDL_RenderGeometry: the same pixels, so the ratio of the two is what the
// engine's scene walk costs and what its own rectangle drawing saves.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/platform/sdl/SdlGraphicsDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "engine/text/Label.h"

namespace {

// Both benchmarks build their scene from the same helpers: spritePixels gives the picture,
// placements the positions and labelText the strings. They use the same seeds (1 for sprites, 2
// for labels) and add sprites before labels, and a change to one side has to be made on the other
// or the two times stop being comparable. Setup stays outside the timed loops, which hold only the
// drawing of frames.
constexpr int kWidth = 640, kHeight = 1136, kSprites = 500, kLabels = 50, kSize = 48;
constexpr const char* kFont = "/usr/share/fonts/opentype/mplus/Mplus2-Medium.otf";

std::vector<uint8_t> spritePixels() {
    std::vector<uint8_t> px(kSize * kSize * 4);
    for (int i = 0; i < kSize * kSize; ++i) {
        // The cast keeps the low eight bits, so red repeats every 256 pixels: i = 200 gives 1400,
        // stored as 120. Alpha runs from 128 to 255 (200 for the same pixel), so nearly all pixels
        // need real blending.
        px[i * 4 + 0] = static_cast<uint8_t>(i * 7);
        px[i * 4 + 1] = 120;
        px[i * 4 + 2] = 200;
        px[i * 4 + 3] = static_cast<uint8_t>(128 + (i % 128));
    }
    return px;
}

// Fixed positions, the same in both runs.
struct Placement {
    float x, y;
};
// A linear congruential generator stepped twice per point; unsigned overflow wraps, so a seed
// yields the same list on every run. The shift drops the low bits, which repeat with short
// periods. Seed 1 steps to 1103527590, shifted to 4310654, which modulo 640 gives x = 254.
std::vector<Placement> placements(int n, unsigned seed) {
    std::vector<Placement> out;
    unsigned s = seed;
    for (int i = 0; i < n; ++i) {
        s = s * 1103515245u + 12345u;
        const float x = static_cast<float>((s >> 8) % kWidth);
        s = s * 1103515245u + 12345u;
        out.push_back({x, static_cast<float>((s >> 8) % kHeight)});
    }
    return out;
}

// The number makes each label's text different, so each needs a rendering of its own.
std::string labelText(int i) { return "しりとり " + std::to_string(i); }

void BM_EngineFrame(benchmark::State& state) {
    // Comes first because it gives the Director its view and renderer; as the first local it is
    // also destroyed last, after the texture handle.
    bench::Screen screen(kWidth, kHeight);
    auto* director = engine::Director::getInstance();
    const auto px = spritePixels();
    const auto texture = engine::Texture::fromImage(engine::Image{kSize, kSize, px});
    engine::Scene* scene = engine::Scene::create();
    for (const auto& p : placements(kSprites, 1)) {
        engine::Sprite* s = engine::Sprite::createFromTexture(texture);
        s->setPosition(p.x, p.y);
        scene->addChild(s);
    }
    int i = 0;
    for (const auto& p : placements(kLabels, 2)) {
        engine::Label* l = engine::Label::create(labelText(i++), kFont, 24);
        l->setTextColor(engine::Color4(20, 20, 20, 255));
        l->setPosition(p.x, p.y);
        scene->addChild(l);
    }
    director->startWith(scene);
    director->runFrame(1.0f / 60);  // labels render their textures once
    for (auto _ : state) director->runFrame(1.0f / 60);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

void BM_DirectSdlFrame(benchmark::State& state) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    const auto px = spritePixels();
    // Wraps px without copying it, so px must outlive this surface. The texture made from it has
    // its own copy, which is why the surface can be freed at once.
    SDL_Surface* spriteSurface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(px.data()), kSize, kSize, 32, kSize * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Texture* sprite = SDL_CreateTextureFromSurface(r, spriteSurface);
    SDL_SetTextureBlendMode(sprite, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(spriteSurface);

    TTF_Init();
    TTF_Font* font = TTF_OpenFont(kFont, 24);
    struct Quad {
        SDL_Texture* texture;
        SDL_Vertex v[4];
    };
    std::vector<Quad> quads;
    auto quad = [&](SDL_Texture* t, float cx, float cy, float w, float h) {
        Quad q{t, {}};
        // Turns a centre measured from the bottom into SDL's downward y: cy = 100 and h = 48 give
        // y0 = 1060, the lower edge, and y1 = 1012. The lower edge takes v = 1, which keeps the
        // picture upright.
        const float x0 = cx - w / 2, x1 = cx + w / 2, y0 = kHeight - (cy - h / 2), y1 = kHeight - (cy + h / 2);
        const SDL_FPoint pos[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int k = 0; k < 4; ++k) q.v[k] = SDL_Vertex{pos[k], SDL_Color{255, 255, 255, 255}, uv[k]};
        quads.push_back(q);
    };
    for (const auto& p : placements(kSprites, 1)) quad(sprite, p.x, p.y, kSize, kSize);
    std::vector<SDL_Texture*> labels;
    int i = 0;
    for (const auto& p : placements(kLabels, 2)) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, labelText(i++).c_str(), SDL_Color{20, 20, 20, 255});
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        // The size comes from the rendered surface, so it is read before the surface is freed.
        quad(t, p.x, p.y, static_cast<float>(s->w), static_cast<float>(s->h));
        SDL_FreeSurface(s);
        labels.push_back(t);
    }
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        // Without the clear, the translucent sprites would blend over the previous frame.
        SDL_RenderClear(r);
        for (const Quad& q : quads) SDL_RenderGeometry(r, q.texture, q.v, 4, indices, 6);
        // SDL may queue draw calls until the present, so it has to be inside the timed loop.
        SDL_RenderPresent(r);
    }
    // Textures go before the renderer that owns them, and the surface goes last because the
    // renderer draws into it.
    for (SDL_Texture* t : labels) SDL_DestroyTexture(t);
    TTF_CloseFont(font);
    SDL_DestroyTexture(sprite);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_DirectSdlFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
