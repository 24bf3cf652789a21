#include "Startup.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "CommandLine.h"
#include "engine/Action.h"
#include "engine/Device.h"
#include "engine/Director.h"
#include "engine/Endpoint.h"
#include "engine/Files.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"
#include "engine/ads/Ads.h"

namespace {

std::string executableDir() {
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return ".";
    std::string path(buf.data(), static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

std::string defaultAssetsDir() {
    if (const char* env = std::getenv("SOLOCHAIN_ASSETS_DIR"); env && *env) return env;
    return executableDir() + "/assets";
}

void prepareEngine(const Options& o) {
    engine::Files* files = engine::Files::getInstance();
    files->setResourceRoot(o.assetsDir.empty() ? defaultAssetsDir() : o.assetsDir);
    if (!o.dataDir.empty()) files->setWritablePath(o.dataDir);
    if (!o.lang.empty()) engine::Device::setLanguage(engine::Device::languageFromCode(o.lang));
    engine::Log::setVerbose(o.verbose);
    engine::ads::setPlaceholdersEnabled(o.showAds);
    engine::setKeywordEndpointOverride(o.keywordEndpoint);
}

namespace {

// The game's font, else the system's copy of the same family.
std::string demoFont() {
    engine::Files* files = engine::Files::getInstance();
    for (const char* name : {"Font/mgenplus-2m-medium.ttf", "mgenplus-2m-medium.ttf"})
        if (!files->fullPathForFilename(name).empty()) return name;
    return "/usr/share/fonts/opentype/mplus/Mplus2-Medium.otf";
}

// A soft orange disc, made in code so the demo needs no image file.
engine::Texture* discTexture(int size) {
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
    const float c = (size - 1) / 2.0f, r = size / 2.0f - 1;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x - c, y - c);
            const float a = std::fmin(1.0f, std::fmax(0.0f, r - d));
            uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = 250, p[1] = 140, p[2] = 30, p[3] = static_cast<uint8_t>(a * 255);
        }
    return engine::Texture::createFromRgba(px.data(), size, size);
}

}  // namespace

void startApplication() {
    using namespace engine;
    Director* director = Director::getInstance();
    const Size win = director->getWinSize();
    const std::string font = demoFont();

    Scene* scene = Scene::create();
    scene->addChild(ColorLayer::create(Color4(235, 245, 250, 255)));

    Sprite* disc = Sprite::createWithTexture(discTexture(160));
    disc->setImageName("demo-disc");
    disc->setPosition(win.width / 2, win.height * 0.55f);
    scene->addChild(disc);
    disc->runAction(RepeatForever::create(Sequence::create({ScaleTo::create(0.5f, 1.25f), ScaleTo::create(0.5f, 1.0f)})));

    Label* title = Label::createWithTTF("solochain", font, 64);
    title->setTextColor(Color4(30, 60, 90, 255));
    title->setPosition(win.width / 2, win.height * 0.8f);
    scene->addChild(title);

    Label* hint = Label::createWithTTF("タップしてね", font, 36);
    hint->setTextColor(Color4(40, 40, 40, 255));
    hint->setPosition(win.width / 2, win.height * 0.3f);
    scene->addChild(hint);

    auto taps = std::make_shared<int>(0);
    TouchListener* listener = TouchListener::create();
    listener->onBegan = [](Touch*, TouchEvent*) { return true; };
    listener->onEnded = [hint, taps](Touch*, TouchEvent*) { hint->setString("tapped " + std::to_string(++*taps)); };
    director->getTouchDispatcher()->addListenerWithSceneGraphPriority(listener, hint);

    director->runWithScene(scene);
}
