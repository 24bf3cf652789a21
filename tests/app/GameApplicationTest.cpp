/*
 * Launches the application on a headless engine and checks what start-up leaves behind: display
 * scale, search folders, preloaded effects, a live start button and the stored sound flag. Every
 * test builds its HeadlessEngine before the GameApplication, since the app works on the singletons
 * the engine sets up. The launch tests then step frames until the title runs, because the splash
 * waits for a worker in real time. Order and counts are read from the engine's in-memory event
 * log, which is cleared wherever only later events should count.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "app/Encription.h"
#include "app/GameApplication.h"
#include "app/LocalizedString.h"
#include "engine/audio/Audio.h"
#include "engine/core/Device.h"
#include "engine/files/Files.h"
#include "engine/files/Settings.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Button.h"
#include "menus/TitleScene.h"
#include "platform/AdManager.h"

namespace {

// The class name of the running scene's layer.
std::string runningLayer() {
    // Gives an empty name while no scene runs or the scene has no children, so callers can compare
    // without a null check. The layer is taken to be the scene's first child.
    engine::Scene* scene = engine::Director::getInstance()->getCurrentScene();
    if (!scene || scene->getChildren().empty()) return {};
    return scene->getChildren().front()->getTypeName();
}

// Frames until the splash's worker has handed over and the title runs.
bool pumpUntilTitle(testsupport::HeadlessEngine& engine) {
    // Two clocks run here. Each frame moves the virtual clock by 1/60 s, but the worker needs real
    // time, so the limit is 20 real seconds rather than a number of frames, and the 1 ms sleep
    // leaves the worker room to run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        engine.frame();
        if (runningLayer() == "TitleScene") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Holds no state; it only groups the tests that go through launch(), which build their own engine
// and app.
class Launched : public ::testing::Test {};

// The expected scale is the smaller of width/640 and height/1136, so the whole design area fits.
// 768x1024 gives 1.2 and about 0.90, so height decides; 720x1600 gives 1.125 and about 1.41, so
// width does.
TEST_F(Launched, DisplayScaleFollowsTheLimitingAxis) {
    struct Case {
        float width, height;
        float scale;         // expected scaleDisplay
        float contentScale;  // expected content scale factor
    } cases[] = {
        {640, 1136, 1.0f, 1.0f},
        {320, 568, 0.5f, 2.0f},       // exactly 640:1136, smaller: the height ratio is taken
        {1280, 2272, 2.0f, 0.5f},
        {768, 1024, 1024.0f / 1136, 1136.0f / 1024},  // wider (3:4): height limits
        {1536, 2048, 2048.0f / 1136, 1136.0f / 2048},
        {720, 1600, 720.0f / 640, 640.0f / 720},      // narrower: width limits
        {1080, 2400, 1080.0f / 640, 640.0f / 1080},
    };
    for (const auto& c : cases) {
        // The view size is fixed in the constructor, so each case needs its own engine. The app is
        // declared after it and is therefore destroyed first.
        testsupport::HeadlessEngine engine(c.width, c.height);
        GameApplication app;
        ASSERT_TRUE(app.launch());
        EXPECT_FLOAT_EQ(c.scale, app.getScaleDisplay()) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(c.contentScale, engine::Director::getInstance()->getPixelScale())
            << c.width << "x" << c.height;
        // The two factors must stay reciprocal, as in 0.5 * 2.0; the tolerance covers float
        // rounding in ratios such as 1080/640.
        EXPECT_NEAR(1.0f, app.getScaleDisplay() * engine::Director::getInstance()->getPixelScale(), 1e-6f);
        // Waiting for the title lets the worker hand over before this case's engine is torn down.
        ASSERT_TRUE(pumpUntilTitle(engine));
    }
}

TEST_F(Launched, SearchPathsAndLanguage) {
    struct Case {
        engine::Language language;
        bool japanese;
        const char* textFolder;
    } cases[] = {
        {engine::Language::Japanese, true, "Text/ja.lproj"},
        {engine::Language::English, false, "Text/en.lproj"},
        {engine::Language::Chinese, false, "Text/en.lproj"},
        {engine::Language::Korean, false, "Text/en.lproj"},
    };
    for (const auto& c : cases) {
        testsupport::HeadlessEngine engine;
        // Set before the app is built and launched, because the device language decides the text
        // folder. Anything but Japanese falls back to English.
        engine::Device::setLanguage(c.language);
        GameApplication app;
        ASSERT_TRUE(app.launch());
        EXPECT_EQ(c.japanese, app.getIsJapanese());
        const std::vector<std::string> expected = {"Font", "Title", "Main", "Result", "System",
                                                   "DB",   "SE",    c.textFolder};
        // The vectors are compared element by element, so the order of the folders counts too,
        // with the text folder last.
        EXPECT_EQ(expected, engine::Files::getInstance()->getSearchFolders());
        ASSERT_TRUE(pumpUntilTitle(engine));
    }
}

TEST_F(Launched, SplashPreloadsTwelveEffectsThenHandsOverToTheTitle) {
    testsupport::HeadlessEngine engine;
    engine::Device::setLanguage(engine::Language::Japanese);
    // Stored before the app exists, so start-up finds the flag off and the volume check further
    // down can tell loading from being audible.
    engine::Settings::getInstance()->setBool(USER_DEFAULT_IS_MUSIC, false);
    GameApplication app;
    const engine::WindowBuffers buffers = GameApplication::engineConfig().windowBuffers;
    EXPECT_EQ(8, buffers.red);
    EXPECT_EQ(8, buffers.alpha);
    EXPECT_EQ(24, buffers.depth);
    EXPECT_EQ(8, buffers.stencil);

    ASSERT_TRUE(app.launch());
    // One frame is enough to show the splash; pumping longer could already reach the title.
    engine.frame();
    EXPECT_EQ("SplashScene", runningLayer());
    // The logo is the first child of the splash layer. It runs one action and sits at the centre
    // of the 640x1136 design, hence (320, 568).
    engine::Node* logo = engine::Director::getInstance()->getCurrentScene()->getChildren().front()->getChildren().front().get();
    EXPECT_EQ(1, logo->getRunningActionCount());
    EXPECT_EQ(engine::Vec2(320, 568), logo->getPosition());

    ASSERT_TRUE(pumpUntilTitle(engine));

    const char* expected[] = {
        "se_title_call.mp3",     "se_answer_right_0.mp3", "se_answer_right_1.mp3", "se_answer_right_2.mp3",
        "se_answer_right_3.mp3", "se_answer_right_4.mp3", "se_answer_wrong_0.mp3", "se_answer_wrong_1.mp3",
        "se_close.mp3",          "se_game_over.mp3",      "se_next_shiritori_0.mp3", "se_next_shiritori_1.mp3",
    };
    std::vector<std::string> preloaded;
    bool preloadsBeforeTitle = true, adsBeforeTitle = false, titleSeen = false;
    // Events come in the order they were recorded. Once the title's scene event sets titleSeen, a
    // later preload clears preloadsBeforeTitle, and a later ads event no longer counts as early.
    for (const auto& e : engine.allEvents()) {
        if (e.type == "preload") {
            preloaded.push_back(e.field("file"));
            if (titleSeen) preloadsBeforeTitle = false;
        }
        if (e.type == "ads" && !titleSeen) adsBeforeTitle = true;  // the ad manager set itself up
        if (e.type == "scene" && e.field("scene") == "TitleScene") titleSeen = true;
    }
    // Compares order as well as content, so a missing, repeated or swapped effect fails.
    EXPECT_EQ(std::vector<std::string>(std::begin(expected), std::end(expected)), preloaded);
    EXPECT_TRUE(preloadsBeforeTitle);
    EXPECT_TRUE(adsBeforeTitle) << "a Japanese device registers its interstitial network at creation";
    EXPECT_EQ(0.0f, engine::Audio::getInstance()->getEffectsVolume());  // sound off: loaded, but silent

    // Background stops the frame loop, foreground starts it.
    app.enterBackground();
    EXPECT_FALSE(engine::Director::getInstance()->isFrameLoopRunning());
    app.enterForeground();
    EXPECT_TRUE(engine::Director::getInstance()->isFrameLoopRunning());
}

TEST_F(Launched, TitleStartButtonIsLiveAndStartsAGame) {
    testsupport::HeadlessEngine engine;
    GameApplication app;
    ASSERT_TRUE(app.launch());
    ASSERT_TRUE(pumpUntilTitle(engine));
    engine::Director::getInstance()->setRenderer(nullptr);  // no pixels needed: keeps the opening quick
    // At 1/60 s a frame this is 150 frames, a quarter of a second past the reveal.
    engine.pump(2.5);  // the title's opening reveals the start button at 2.25 s

    engine::Node* title = engine::Director::getInstance()->getCurrentScene()->getChildren().front().get();
    // Recognised by its image among the title's direct children; stays null without a match, which
    // the assertion after the loop catches before any use.
    engine::Button* start = nullptr;
    for (const auto& child : title->getChildren())
        if (auto* b = dynamic_cast<engine::Button*>(child.get()); b && b->getImage() == "btn_start.png") start = b;
    ASSERT_NE(nullptr, start);
    EXPECT_TRUE(start->isVisible());
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FLOAT_EQ(0.75f * 640, start->getSize().width);
    EXPECT_STREQ(LocalizedString("BTN_TITLE_START", ""), start->getLabelText().c_str());
    EXPECT_FALSE(start->getLabelText().empty()) << "the English strings file names the start button";
    // The button's height comes from the button itself because its expected centre depends on it:
    // 0.29 * 1136 = 329.44, plus a quarter of that height.
    const float startH = start->getSize().height;
    EXPECT_EQ(engine::Vec2(320, 0.29f * 1136 + 0.25f * startH), start->getPosition());

    // The sprite sheet is not read for the start-up, but for the game.
    auto* sheets = engine::SpriteFrameCache::getInstance();
    EXPECT_FALSE(sheets->hasSheet("texture_system.plist"));
    // Drops the start-up events, so the sound and ads checks below see only what the tap causes.
    engine.clearEvents();
    engine.tap(start->getPositionX(), start->getPositionY());
    engine.frame();
    EXPECT_TRUE(sheets->hasSheet("texture_system.plist"));
    EXPECT_NE(nullptr, sheets->find("judge_right.png"));
    const auto sounds = engine.events("sound");
    ASSERT_EQ(1u, sounds.size());
    EXPECT_EQ("se_start.mp3", sounds[0].field("file"));
    EXPECT_NE("TitleScene", runningLayer());
    for (const auto& e : engine.events("ads"))
        EXPECT_NE("showInterstitial", e.field("call")) << "no interstitial on the way in";

    // Back from a result, the title asks for an interstitial every time.
    for (int visit = 0; visit < 2; ++visit) {
        // Cleared on each visit, so a request made only the first time would count 0 on the
        // second.
        engine.clearEvents();
        // No frame is stepped before counting, so the request has to be recorded while the scene
        // is created or swapped in.
        engine::Director::getInstance()->replaceScene(TitleScene::createScene(true));
        int interstitials = 0;
        for (const auto& e : engine.events("ads")) interstitials += e.field("call") == "showInterstitial";
        EXPECT_EQ(1, interstitials);
    }
    engine.frame();
}

TEST(SoundFlag, DefaultOnAndEachToggleFlushedBeforeTheVolume) {
    testsupport::HeadlessEngine engine;
    GameApplication app;
    // Nothing is launched here: this call applies the stored flag, and in a fresh folder without
    // one the sound comes out on at full volume.
    app.changeMusicStatus();
    EXPECT_TRUE(app.getIsMusic());
    EXPECT_EQ(1.0f, engine::Audio::getInstance()->getEffectsVolume());

    // The flag starts on, so the first toggle must turn it off and the second on again.
    for (bool expectOn : {false, true}) {
        engine.clearEvents();
        app.setMusicStatus();
        EXPECT_EQ(expectOn, app.getIsMusic());
        EXPECT_EQ(expectOn ? 1.0f : 0.0f, engine::Audio::getInstance()->getEffectsVolume());

        // Keeps just the settings and volume events, in order. Exactly three may appear: the flag
        // is set, flushed to disk, and only then heard.
        std::vector<std::string> order;
        for (const auto& e : engine.allEvents()) {
            if (e.type == "settings") order.push_back(e.field("op"));
            if (e.type == "volume") order.push_back("volume " + e.field("value"));
        }
        ASSERT_EQ(3u, order.size());
        EXPECT_EQ("set", order[0]);
        EXPECT_EQ("flush", order[1]);
        // rfind from position 0 gives 0 only when the text starts with the prefix, so the printed
        // form of the number does not matter.
        EXPECT_EQ(0u, order[2].rfind("volume ", 0));
        // Stored on disk: a fresh read of the store agrees.
        EXPECT_EQ(expectOn, testsupport::storedSettings().getBool(USER_DEFAULT_IS_MUSIC, !expectOn));
    }
}

}  // namespace
