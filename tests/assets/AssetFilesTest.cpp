// The build's asset folder holds every file the game loads by name, the
// images decode at sizes that fit the screen layouts, and the shared sprite
// sheet describes its frames correctly.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/files/Files.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace {

const std::string kAssets = std::string(SOLOCHAIN_BINARY_DIR) + "/assets/";

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

SurfacePtr loadImage(const std::string& rel) {
    return SurfacePtr(IMG_Load((kAssets + rel).c_str()), &SDL_FreeSurface);
}

const std::vector<std::string> kImages = {
    "System/splash.png", "System/btn_start.png", "System/btn_common.png", "System/com_dialog.png",
    "System/com_whiteboard.png", "System/texture_system.png",
    "Title/title_old_jp.png", "Title/title_jp.png", "Title/chara_title.png", "Title/donyori.png",
    "Title/icon_kuremaru.png", "Title/ad_pebblerun.png", "Title/ad_tintflip.png", "Title/ad_inkstrip.png",
    "Title/btn_ranking.png", "Title/btn_manual.png", "Title/btn_credit.png", "Title/btn_sound_on.png",
    "Title/btn_sound_off.png",
    "Main/counter_bar.png", "Main/btn_game_finish.png", "Main/option_addword.png", "Main/shiritoribar.png",
    "Result/chara_game_over.png", "Result/btn_twitter.png", "Result/option_back.png",
};

const std::vector<std::string> kSounds = {
    "se_title_call", "se_answer_right_0", "se_answer_right_1", "se_answer_right_2", "se_answer_right_3",
    "se_answer_right_4", "se_answer_right_5", "se_answer_wrong_0", "se_answer_wrong_1", "se_close",
    "se_game_over", "se_next_shiritori_0", "se_next_shiritori_1", "se_start", "se_ranking", "se_rule",
    "se_credit", "se_soundon", "se_share", "se_end_0", "se_end_1",
};

TEST(AssetFiles, EveryNamedFileIsInTheBuildAssetFolder) {
    std::vector<std::string> expected = kImages;
    for (const auto& s : kSounds) expected.push_back("SE/" + s + ".mp3");
    expected.push_back("System/texture_system.plist");
    expected.push_back("Font/mgenplus-2m-medium.ttf");
    expected.push_back("Text/ja.lproj/Localizable.strings");
    expected.push_back("Text/en.lproj/Localizable.strings");
#ifdef SOLOCHAIN_EXPECT_DICTIONARY_DB
    expected.push_back("DB/dictionary_master.db");
#endif
    std::string missing;
    for (const auto& rel : expected) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(kAssets + rel, ec) || std::filesystem::file_size(kAssets + rel, ec) == 0)
            missing += "\n  " + rel;
    }
    EXPECT_TRUE(missing.empty()) << "missing or empty under " << kAssets << ":" << missing;
}

TEST(AssetFiles, ImagesDecodeAndFitTheLayouts) {
    std::map<std::string, SDL_Point> size;
    for (const auto& rel : kImages) {
        auto img = loadImage(rel);
        ASSERT_TRUE(img) << rel << " does not decode: " << IMG_GetError();
        EXPECT_GT(img->w, 0) << rel;
        size[rel] = {img->w, img->h};
    }

    // The counter bar hangs from the top-left corner across the whole 640-unit design width.
    EXPECT_EQ(size["Main/counter_bar.png"].x, 640);
    // The give-up button sits on the bar's right end, inside the bar.
    EXPECT_LT(size["Main/btn_game_finish.png"].y, size["Main/counter_bar.png"].y);

    // The title's four row buttons are spaced by 1.5 widths of the ranking
    // button around the centre: they must share its size, and the outer
    // edges (5.5 widths apart) must stay on the design width.
    const SDL_Point rank = size["Title/btn_ranking.png"];
    for (const char* b : {"Title/btn_manual.png", "Title/btn_credit.png", "Title/btn_sound_on.png",
                          "Title/btn_sound_off.png"}) {
        EXPECT_EQ(size[b].x, rank.x) << b;
        EXPECT_EQ(size[b].y, rank.y) << b;
    }
    EXPECT_LE(5.5 * rank.x, 640.0);

    // The end caps slide onto the ends of the wide button, so they share its height.
    const int wideH = size["System/btn_start.png"].y;
    EXPECT_EQ(size["Main/option_addword.png"].y, wideH);
    EXPECT_EQ(size["Result/option_back.png"].y, wideH);

    // The logo swap keeps the logo's place: both versions are the same size and fit the width.
    EXPECT_EQ(size["Title/title_old_jp.png"].x, size["Title/title_jp.png"].x);
    EXPECT_EQ(size["Title/title_old_jp.png"].y, size["Title/title_jp.png"].y);
    EXPECT_LE(size["Title/title_jp.png"].x, 640);
}

struct Rect {
    int x, y, w, h;
};

// Parses "{{x,y},{w,h}}" or "{w,h}"; false on anything else.
bool parseRect(const std::string& s, Rect& r) {
    char tail = 0;
    return std::sscanf(s.c_str(), "{{%d,%d},{%d,%d}%c", &r.x, &r.y, &r.w, &r.h, &tail) == 5 && tail == '}';
}
bool parseSize(const std::string& s, int& w, int& h) {
    char tail = 0;
    return std::sscanf(s.c_str(), "{%d,%d%c", &w, &h, &tail) == 3 && tail == '}';
}

// The value element that follows <key>name</key> in a plist dict.
pugi::xml_node dictValue(const pugi::xml_node& dict, const char* name) {
    for (auto key = dict.child("key"); key; key = key.next_sibling("key"))
        if (std::string(key.text().get()) == name) return key.next_sibling();
    return {};
}

TEST(SpriteSheet, ListsTheElevenFramesInsideItsTexture) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((kAssets + "System/texture_system.plist").c_str()));
    const auto root = doc.child("plist").child("dict");
    const auto frames = dictValue(root, "frames");
    const auto meta = dictValue(root, "metadata");
    ASSERT_STREQ(frames.name(), "dict");
    ASSERT_STREQ(meta.name(), "dict");

    auto texture = loadImage("System/texture_system.png");
    ASSERT_TRUE(texture) << IMG_GetError();
    EXPECT_EQ(std::string(dictValue(meta, "textureFileName").text().get()), "texture_system.png");
    EXPECT_EQ(dictValue(meta, "format").text().as_int(), 2);
    int sheetW = 0, sheetH = 0;
    ASSERT_TRUE(parseSize(dictValue(meta, "size").text().get(), sheetW, sheetH));
    EXPECT_EQ(sheetW, texture->w);
    EXPECT_EQ(sheetH, texture->h);

    std::map<std::string, Rect> rects;
    for (auto key = frames.child("key"); key; key = key.next_sibling("key")) {
        const std::string name = key.text().get();
        const auto frame = key.next_sibling();
        Rect r{};
        ASSERT_TRUE(parseRect(dictValue(frame, "frame").text().get(), r)) << name;
        EXPECT_STREQ(dictValue(frame, "rotated").name(), "false") << name;
        int srcW = 0, srcH = 0;
        ASSERT_TRUE(parseSize(dictValue(frame, "sourceSize").text().get(), srcW, srcH)) << name;
        EXPECT_EQ(srcW, r.w) << name;
        EXPECT_EQ(srcH, r.h) << name;
        EXPECT_TRUE(r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0 && r.x + r.w <= texture->w && r.y + r.h <= texture->h)
            << name << " at {{" << r.x << "," << r.y << "},{" << r.w << "," << r.h << "}} leaves the "
            << texture->w << "x" << texture->h << " texture";
        EXPECT_TRUE(rects.emplace(name, r).second) << name << " is listed twice";
    }

    std::set<std::string> names;
    for (const auto& [name, r] : rects) names.insert(name);
    const std::set<std::string> expected = {"indicator_background.png", "indicator_0.png", "indicator_1.png",
                                            "indicator_2.png", "indicator_3.png", "indicator_4.png",
                                            "indicator_5.png", "indicator_6.png", "indicator_7.png",
                                            "judge_right.png", "judge_wrong.png"};
    EXPECT_EQ(names, expected);

    for (auto a = rects.begin(); a != rects.end(); ++a)
        for (auto b = std::next(a); b != rects.end(); ++b) {
            const Rect &p = a->second, &q = b->second;
            const bool overlap = p.x < q.x + q.w && q.x < p.x + p.w && p.y < q.y + q.h && q.y < p.y + p.h;
            EXPECT_FALSE(overlap) << a->first << " overlaps " << b->first;
        }

    // The spinner must visibly turn: no frame may repeat the one before it.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(texture.get(), SDL_PIXELFORMAT_RGBA32, 0), &SDL_FreeSurface);
    ASSERT_TRUE(rgba);
    auto pixels = [&](const Rect& r) {
        std::vector<uint8_t> out;
        const auto* base = static_cast<const uint8_t*>(rgba->pixels);
        for (int y = r.y; y < r.y + r.h; ++y)
            out.insert(out.end(), base + y * rgba->pitch + r.x * 4, base + y * rgba->pitch + (r.x + r.w) * 4);
        return out;
    };
    for (int i = 0; i < 8; ++i) {
        const auto cur = "indicator_" + std::to_string(i) + ".png";
        const auto next = "indicator_" + std::to_string((i + 1) % 8) + ".png";
        if (!rects.count(cur) || !rects.count(next)) continue;
        EXPECT_NE(pixels(rects[cur]), pixels(rects[next])) << cur << " looks the same as " << next;
    }
}

// The engine's own reader, found through the search paths as at start-up,
// takes every frame the game asks for at its drawn size.
TEST(SpriteSheet, LoadsIntoTheEngineFrameCache) {
    testsupport::HeadlessEngine engine;
    engine::Files::getInstance()->setSearchFolders({"System"});
    auto* cache = engine::SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->loadSheet("texture_system.plist", "texture_system.png"));
    const std::vector<std::pair<std::string, int>> frames = {
        {"indicator_background.png", 160}, {"judge_right.png", 220}, {"judge_wrong.png", 220},
        {"indicator_0.png", 100}, {"indicator_1.png", 100}, {"indicator_2.png", 100}, {"indicator_3.png", 100},
        {"indicator_4.png", 100}, {"indicator_5.png", 100}, {"indicator_6.png", 100}, {"indicator_7.png", 100}};
    for (const auto& [name, side] : frames) {
        const std::shared_ptr<engine::SpriteFrame> f = cache->find(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->rect().size.width, side) << name;
        EXPECT_EQ(f->rect().size.height, side) << name;
    }
    // Leave the process-wide caches as they were, as the game does on shutdown.
    cache->removeSheet("texture_system.plist");
    engine::TextureCache::getInstance()->remove("texture_system.png");
}

}  // namespace
