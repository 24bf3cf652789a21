#pragma once
// A game ready to be played headless: the application object with the
// launch's search paths and sprite sheet, the desktop host, English texts,
// and a small dictionary of known words in the writable folder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BuildSettings.h"
#include "GameHost.h"
#include "TestSupport.h"
#include "app/GameApplication.h"
#include "app/LocalizedString.h"
#include "dictionary/SqlHelper.h"
#include "engine/core/Device.h"
#include "engine/files/Files.h"
#include "engine/files/Settings.h"
#include "engine/input/TextInput.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/EditBox.h"
#include "game/KeywordEndpoint.h"
#include "game/MainScene.h"
#include "platform/AdManager.h"

namespace gametest {

// Every word a test may type, with its readings in dictionary order.
inline const std::vector<std::pair<const char*, const char*>>& dictionaryRows() {
    static const std::vector<std::pair<const char*, const char*>> rows = {
        {"しりとり", "しりとり"},
        {"林檎", "はやし"},  // only the second reading connects after り
        {"林檎", "りんご"},
        {"胡麻", "ごま"},
        {"蜜柑", "みかん"},  // ends in ん
        {"鞠", "まり"},
        {"栗鼠", "りす"},
        {"りす", "りす"},  // kana spellings are words too
        {"西瓜", "すいか"},
    };
    return rows;
}

inline void writeDictionary(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    std::string sql =
        "create table word (name text, furigana text); create index word_name on word(name);"
        "create table db_version (version integer); insert into db_version values (1);";
    for (const auto& row : dictionaryRows())
        sql += std::string("insert into word values ('") + row.first + "', '" + row.second + "');";
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr));
    sqlite3_close(db);
}

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Device::setLanguage(engine::Language::English);
        // Nothing listens on port 1: a word that goes online by mistake fails
        // at once instead of reaching a service of this machine.
        setKeywordEndpoint("http://127.0.0.1:1/");
        engine.context().singleton<GameHost>();

        // Frames are not drawn unless a test needs the pixels: it keeps the
        // suite quick.
        engine::Director::getInstance()->setRenderer(nullptr);
        engine.context().adoptApplication(std::make_unique<GameApplication>());
        auto* files = engine::Files::getInstance();
        for (const char* folder : {"Font", "Title", "Main", "Result", "System", "DB", "SE", "Text/en.lproj"})
            files->addSearchFolder(folder);
        engine::SpriteFrameCache::getInstance()->loadSheet("texture_system.plist",
                                                                         "texture_system.png");
        writeDictionary(files->getWritableFolder() + "dictionary_master.db");
    }

    void enableDrawing() { engine::Director::getInstance()->setRenderer(engine.renderer()); }

    // A new game as the title's start button makes it. Unless firstGame, the
    // rules dialog of the very first game is already behind us.
    MainScene* startGame(bool firstGame = false) {
        if (!firstGame) engine::Settings::getInstance()->setBool("USER_DEFAULT_IS_FIRST_GAME", true);
        auto* director = engine::Director::getInstance();
        engine::Scene* scene = MainScene::createScene();
        if (director->getCurrentScene())
            director->replaceScene(scene);
        else
            director->startWith(scene);
        engine.frame();
        engine.pump(0.3);  // the add-word button opens
        return find<MainScene>(director->getCurrentScene());
    }

    // --- the node tree
    static bool shown(const engine::Node* node) {
        for (; node; node = node->getParent())
            if (!node->isVisible()) return false;
        return true;
    }
    template <class T>
    static T* find(engine::Node* root, const std::function<bool(T*)>& pred = nullptr) {
        if (!root) return nullptr;
        if (auto* t = dynamic_cast<T*>(root))
            if (!pred || pred(t)) return t;
        for (const auto& child : root->getChildren())
            if (T* found = find<T>(child.get(), pred)) return found;
        return nullptr;
    }
    template <class T>
    static std::vector<T*> findAll(engine::Node* root) {
        std::vector<T*> out;
        if (!root) return out;
        if (auto* t = dynamic_cast<T*>(root)) out.push_back(t);
        for (const auto& child : root->getChildren())
            for (T* found : findAll<T>(child.get())) out.push_back(found);
        return out;
    }
    static engine::Node* running() { return engine::Director::getInstance()->getCurrentScene(); }
    // The visible label or button that shows text, front-most last.
    static engine::Node* findText(const std::string& text, engine::Node* root = running()) {
        engine::Node* hit = nullptr;
        for (engine::Node* node : findAll<engine::Node>(root))
            if (node->showsText() && shown(node) && node->getDisplayedText() == text) hit = node;
        return hit;
    }
    static engine::Button* findButton(const std::string& title, engine::Node* root = running()) {
        return find<engine::Button>(root, [&](engine::Button* b) { return b->getLabelText() == title; });
    }
    static engine::Button* findButtonImage(const std::string& image, engine::Node* root = running()) {
        return find<engine::Button>(root, [&](engine::Button* b) { return b->getImage() == image; });
    }
    static std::string text(const char* key) { return LocalizedString(key, ""); }

    // --- the player
    void tapNode(engine::Node* node) {
        ASSERT_NE(nullptr, node);
        const engine::Size size = node->getSize();
        const engine::Vec2 centre = node->toWorldPoint(engine::Vec2(size.width / 2, size.height / 2));
        engine.tap(centre.x, centre.y);
    }
    void pressAddWord() { tapNode(findButton(text("BTN_TITLE_ADD_WORD"))); }
    // One turn: open the dialog, type the word and press the dialog's add
    // button; the dialog's animations are let run out.
    void submit(const std::string& word) {
        pressAddWord();
        engine.pump(0.3);
        if (!word.empty()) engine::Director::getInstance()->getTextInput()->commitText(word);
        tapNode(findButton(text("BTN_TITLE_ADD")));
        engine.pump(0.3);
    }

    // --- what the player heard and the host saw
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        for (const auto& e : engine.events("sound")) out.push_back(e.field("file"));
        return out;
    }
    std::vector<std::string> hostCalls(const std::string& method) const {
        std::vector<std::string> out;
        for (const auto& e : engine.events("host")) {
            if (e.field("method") != method) continue;
            std::string call;
            for (const auto& f : e.fields)
                if (f.first == "args")
                    for (const auto& a : f.second.asValueVector()) call += (call.empty() ? "" : "|") + a.asString();
            out.push_back(call);
        }
        return out;
    }

    testsupport::HeadlessEngine engine;
};

}  // namespace gametest
