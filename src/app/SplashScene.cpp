#include "app/SplashScene.h"

#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/audio/Audio.h"
#include "engine/core/BackgroundWorkers.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Scheduler.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "menus/TitleScene.h"
#include "platform/AdManager.h"
#include "platform/GameCenter.h"
#include "platform/GoogleAnalytics.h"

namespace {

const char* const kPreloadedEffects[] = {
    "se_title_call.mp3",       "se_answer_right_0.mp3", "se_answer_right_1.mp3",   "se_answer_right_2.mp3",
    "se_answer_right_3.mp3",   "se_answer_right_4.mp3", "se_answer_wrong_0.mp3",   "se_answer_wrong_1.mp3",
    "se_close.mp3",            "se_game_over.mp3",      "se_next_shiritori_0.mp3", "se_next_shiritori_1.mp3",
};

// Runs on the main thread once every effect is loaded.
void finishLoading() {
    GameCenter::login();
    AdManager::getInstance();
    GoogleAnalytics::setup();
    engine::Director::getInstance()->replaceScene(TitleScene::createScene(false));
}

// The worker touches only the audio engine and the main-thread queue; it
// holds nothing of the splash, which may be gone by the time it ends. The
// engine context waits for it before it goes.
void preloadEffects() {
    auto* audio = engine::Audio::getInstance();
    for (const char* file : kPreloadedEffects) audio->loadEffect(file);
    engine::Director::getInstance()->getScheduler()->queueOnMainThread(finishLoading);
}

}  // namespace

engine::Scene* SplashScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (SplashScene* layer = create()) scene->addChild(layer);
    return scene;
}

SplashScene* SplashScene::create() { return engine::createAutoreleased<SplashScene>(); }

bool SplashScene::init() {
    if (!ColorLayer::init(engine::Color4(255, 255, 255, 255))) return false;
    // First of all: the hand-over waits for nothing else.
    engine::EngineContext::current().workers().startDetached(preloadEffects);

    const engine::Size win = engine::Director::getInstance()->getSceneSize();
    engine::Sprite* logo = engine::Sprite::create("splash.png");
    logo->setPosition(win.width / 2, win.height / 2);
    addChild(logo);
    logo->startAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::ScaleTo::create(0.5f, 1.25f), engine::ScaleTo::create(0.5f, 1.0f)})));
    return true;
}
