#include "app/GameApplication.h"

#include "app/Encription.h"
#include "app/GameFont.h"
#include "app/SplashScene.h"
#include "app/StoredValueMerge.h"
#include "engine/audio/Audio.h"
#include "engine/core/Device.h"
#include "engine/files/Files.h"
#include "engine/files/Settings.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/View.h"
#include "menus/TitleScene.h"

namespace {

// The size every screen is designed for, portrait.
const engine::Size kDesignSize(640, 1136);

const char* const kSheetPlist = "texture_system.plist";
const char* const kSheetTexture = "texture_system.png";

}  // namespace

GameApplication::GameApplication() = default;

GameApplication::~GameApplication() {
    engine::SpriteFrameCache::getInstance()->removeSheet(kSheetPlist);
    engine::TextureCache::getInstance()->remove(kSheetTexture);
    auto* director = engine::Director::getInstance();
    if (ownView && director->getView() == ownView.get()) director->setView(nullptr);
}

GameApplication* GameApplication::getInstance() {
    return static_cast<GameApplication*>(engine::Application::getInstance());
}

engine::EngineConfig GameApplication::engineConfig() {
    engine::EngineConfig config;
    config.applicationName = "solochain";
    config.writableFolderName = "solochain";
    config.settingsFileName = "settings.dat";
    config.settingsFormatTag = "solochain-settings 1";
    config.defaultFont = kGameFont;
    engine::WindowBuffers& buffers = config.windowBuffers;
    buffers.red = 8;
    buffers.green = 8;
    buffers.blue = 8;
    buffers.alpha = 8;
    buffers.depth = 24;
    buffers.stencil = 8;
    return config;
}

bool GameApplication::launch() {
    auto* director = engine::Director::getInstance();
    engine::View* view = director->getView();
    if (!view) {
        ownView = std::make_unique<engine::View>("My Game", kDesignSize);
        view = ownView.get();
        director->setView(view);
    }

    // The limiting axis decides: design bitmaps fill the screen along it, and
    // scene coordinates stay the view's pixels. Ties go to the height.
    const engine::Size frame = view->getFrameSize();
    const float ratioW = kDesignSize.width / frame.width;
    const float ratioH = kDesignSize.height / frame.height;
    float contentScale;
    if (ratioW > ratioH) {
        contentScale = ratioW;
        scaleDisplay = frame.width / kDesignSize.width;
    } else {
        contentScale = ratioH;
        scaleDisplay = frame.height / kDesignSize.height;
    }
    director->setPixelScale(contentScale);

    isJapanese = engine::Device::getLanguage() == engine::Language::Japanese;
    StoredValueMerge::install();
    changeMusicStatus();

    auto* files = engine::Files::getInstance();
    for (const char* folder : {"Font", "Title", "Main", "Result", "System", "DB", "SE"}) files->addSearchFolder(folder);
    // Last, so the strings file is found in the chosen language's folder.
    files->addSearchFolder(isJapanese ? "Text/ja.lproj" : "Text/en.lproj");

    // The splash first: its logo is decoded and its worker reads the effects
    // before anything else is asked of the background. The title's fonts and
    // images then get ready there while the splash shows.
    director->startWith(SplashScene::createScene());
    TitleScene::prepareFirstFrame();
    return true;
}

void GameApplication::loadSheet() {
    auto* frames = engine::SpriteFrameCache::getInstance();
    if (!frames->hasSheet(kSheetPlist)) frames->loadSheet(kSheetPlist, kSheetTexture);
}

void GameApplication::enterBackground() { engine::Director::getInstance()->stopFrameLoop(); }

void GameApplication::enterForeground() { engine::Director::getInstance()->startFrameLoop(); }

void GameApplication::setMusicStatus() {
    isMusic = !isMusic;
    auto* store = engine::Settings::getInstance();
    store->setBool(USER_DEFAULT_IS_MUSIC, isMusic);
    store->flush();
    changeMusicStatus();
}

void GameApplication::changeMusicStatus() {
    isMusic = engine::Settings::getInstance()->getBool(USER_DEFAULT_IS_MUSIC, true);
    // Only effects are played, so their volume is the whole sound setting.
    engine::Audio::getInstance()->setEffectsVolume(isMusic ? 1.0f : 0.0f);
}
