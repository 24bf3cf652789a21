#pragma once
// A launched game (search paths, sprite sheet, sound setting) with a title
// scene opened on demand; the scene's clock is counted in frames.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BuildSettings.h"
#include "GameHost.h"
#include "TestSupport.h"
#include "app/GameApplication.h"
#include "app/LocalizedString.h"
#include "engine/core/Device.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"
#include "engine/widgets/Button.h"
#include "menus/TitleScene.h"
#include "platform/AdManager.h"

class TitleFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void TearDown() override { shutDown(); }

    // Starts the game the way the desktop program does and waits for the
    // splash to hand over to its own title. drawing=false skips rendering,
    // which only the pixels would need.
    void launch(float width = 640, float height = 1136, bool drawing = false) {
        shutDown();
        m_engine = std::make_unique<testsupport::HeadlessEngine>(width, height);
        engine::Device::setLanguage(engine::Language::English);
        m_engine->context().singleton<GameHost>();
        if (!drawing) engine::Director::getInstance()->setRenderer(nullptr);
        m_engine->context().adoptApplication(std::make_unique<GameApplication>());
        m_app = GameApplication::getInstance();
        ASSERT_TRUE(m_app->launch());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (runningTitle() == nullptr) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the splash never handed over";
            m_engine->frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // A new title scene with the random source seeded; it starts running
    // (scene time 0) with the next frame.
    TitleScene* openTitle(uint32_t seed, bool fromResult = false) {
        engine::Device::seed(seed);
        m_engine->clearEvents();
        engine::Scene* scene = TitleScene::createScene(fromResult);
        engine::Director::getInstance()->replaceScene(scene);
        m_frames = 0;
        return scene->getChildren().empty() ? nullptr : static_cast<TitleScene*>(scene->getChildren().front().get());
    }

    // Advances the scene's clock to t seconds (never backwards).
    void at(double t) {
        const long target = std::lround(t * 60);
        while (m_frames < target) step();
    }
    void step() {
        m_engine->frame();
        ++m_frames;
    }
    double now() const { return m_frames / 60.0; }

    // Touch phases in window coordinates (y up); each takes no frame.
    engine::TouchDispatcher* touches() { return engine::Director::getInstance()->getTouchDispatcher(); }
    void down(const engine::Vec2& p) { touches()->touchBegan(0, p); }
    void up(const engine::Vec2& p) { touches()->touchEnded(0, p); }
    void move(const engine::Vec2& p) { touches()->touchMoved(0, p); }
    // Down and up at p, a frame after each, as a finger would.
    void tap(const engine::Vec2& p) {
        down(p);
        step();
        up(p);
        step();
    }
    static engine::Vec2 centre(const engine::Node* node) {
        const engine::Size size = node->getSize();
        return node->toWorldPoint(engine::Vec2(size.width / 2, size.height / 2));
    }

    static TitleScene* runningTitle() {
        engine::Scene* scene = engine::Director::getInstance()->getCurrentScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<TitleScene*>(scene->getChildren().front().get());
    }
    static std::vector<engine::Node*> withImage(const engine::Node* parent, const std::string& image) {
        std::vector<engine::Node*> out;
        for (const auto& child : parent->getChildren())
            if (child->getImageName() == image) out.push_back(child.get());
        return out;
    }
    static engine::Node* childWithImage(const engine::Node* parent, const std::string& image) {
        const auto found = withImage(parent, image);
        return found.empty() ? nullptr : found.front();
    }
    static engine::Button* button(const engine::Node* parent, const std::string& image) {
        return dynamic_cast<engine::Button*>(childWithImage(parent, image));
    }
    template <class T>
    static T* childOfType(const engine::Node* parent) {
        for (const auto& child : parent->getChildren())
            if (auto* typed = dynamic_cast<T*>(child.get())) return typed;
        return nullptr;
    }
    static engine::Label* labelShowing(const engine::Node* parent, const std::string& text) {
        for (const auto& child : parent->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child.get()); label && label->getText() == text) return label;
        return nullptr;
    }

    // Events of one type, and sounds by file.
    std::vector<testsupport::Event> events(const std::string& type) const { return m_engine->events(type); }
    std::vector<std::string> sounds() const {
        std::vector<std::string> files;
        for (const auto& e : m_engine->events("sound")) files.push_back(e.field("file"));
        return files;
    }
    int hostCalls(const std::string& method) const {
        int n = 0;
        for (const auto& e : m_engine->events("host")) n += e.field("method") == method;
        return n;
    }
    std::vector<std::string> urls() const {
        std::vector<std::string> out;
        for (const auto& e : m_engine->events("url")) out.push_back(e.field("address"));
        return out;
    }
    void clearEvents() { m_engine->clearEvents(); }

    GameApplication& app() { return *m_app; }
    testsupport::HeadlessEngine& headless() { return *m_engine; }

private:
    void shutDown() {
        if (!m_engine) return;
        m_app = nullptr;
        m_engine.reset();
    }

    std::unique_ptr<testsupport::HeadlessEngine> m_engine;
    GameApplication* m_app = nullptr;  // the context owns it
    long m_frames = 0;
};
