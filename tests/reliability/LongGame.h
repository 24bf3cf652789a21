#pragma once
// One very long game, played in this process through the game's own
// buttons and typed text: a dictionary whose every reading is "かか" makes
// any number of distinct words chain. Shared by the load test and the
// long-game benchmark.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define SOLOCHAIN_LONG_GAME_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOLOCHAIN_LONG_GAME_ASAN 1
#endif
#endif
#ifdef SOLOCHAIN_LONG_GAME_ASAN
// The sanitizer's allocator: the bytes of live heap blocks.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "../TestSupport.h"
#include "BuildSettings.h"
#include "GameHost.h"
#include "app/GameApplication.h"
#include "app/LocalizedString.h"
#include "dictionary/SqlHelper.h"
#include "engine/core/Device.h"
#include "engine/core/EventLog.h"
#include "engine/files/Files.h"
#include "engine/files/Settings.h"
#include "engine/input/TextInput.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/widgets/Button.h"
#include "game/KeywordEndpoint.h"
#include "game/MainScene.h"
#include "platform/AdManager.h"

namespace reliability {

class LongGame {
public:
    static std::string word(int i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "w%05d", i);
        return buf;
    }

    // A working copy of the dictionary that knows word(1) .. word(words), all read かか.
    static void writeDictionary(const std::string& path, int words) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db,
                     "begin; create table word (name text, furigana text); create table db_version (version integer);"
                     "insert into db_version values (1);",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "insert into word values (?, 'かか')", -1, &insert, nullptr);
        for (int i = 1; i <= words; ++i) {
            const std::string w = word(i);
            sqlite3_bind_text(insert, 1, w.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "create index word_name on word(name); commit;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    // A game at width x height with a dictionary of `words` chaining words.
    LongGame(int words, float width = 640, float height = 1136) : m_engine(width, height) {
        engine::Device::setLanguage(engine::Language::English);
        setKeywordEndpoint("http://127.0.0.1:1/");
        m_engine.context().singleton<GameHost>();
        writeDictionary(m_engine.dataDir().string() + "/dictionary_master.db", words);
        // Only what the load figures need: a log kept in memory would grow
        // with the game and blur the memory figure.
        engine::EventLog::setSink([this](const std::string& type, const engine::EventLog::Fields& fields, double) {
            if (type != "sound") return;
            for (const auto& f : fields)
                if (f.first == "file") {
                    const std::string file = f.second.asString();
                    if (file.rfind("se_answer_right_", 0) == 0) ++m_right;
                    if (file.rfind("se_answer_wrong_", 0) == 0) ++m_wrong;
                }
        });

        // What the launch sets up, without its splash (which would move on
        // to the title when its sounds are loaded).
        m_engine.context().adoptApplication(std::make_unique<GameApplication>());
        auto* files = engine::Files::getInstance();
        for (const char* folder : {"Font", "Title", "Main", "Result", "System", "DB", "SE", "Text/en.lproj"})
            files->addSearchFolder(folder);
        engine::SpriteFrameCache::getInstance()->loadSheet("texture_system.plist", "texture_system.png");
        engine::Settings::getInstance()->setBool("USER_DEFAULT_IS_FIRST_GAME", true);
        auto* director = engine::Director::getInstance();
        director->startWith(MainScene::createScene());
        frames(30);
        m_addWord = findButton(LocalizedString("BTN_TITLE_ADD_WORD", ""));
        m_renderer = director->getRenderer();
    }

    ~LongGame() { engine::Director::getInstance()->setRenderer(m_renderer); }

    // Plays words until `count` are accepted. drawEvery: draw one frame in
    // every n words (0: never; the rest run without drawing, which keeps
    // the game logic whole and skips only the pixels). False when a word
    // was refused or a button could not be found.
    bool playUntil(int count, int drawEvery) {
        auto* director = engine::Director::getInstance();
        while (m_right < count) {
            if (!m_addWord) return false;
            const int index = m_right + 1;
            director->setRenderer(drawEvery > 0 && index % drawEvery == 0 ? m_renderer : nullptr);
            const int before = m_right;
            tap(m_addWord);
            frames(16);  // the dialog scales in
            if (!m_add) m_add = findButton(LocalizedString("BTN_TITLE_ADD", ""));
            if (!m_add) return false;
            director->getTextInput()->commitText(word(index));
            tap(m_add);
            if (m_right != before + 1 || m_wrong != 0) return false;
        }
        director->setRenderer(m_renderer);
        return true;
    }

    // Mean cost of one whole frame (update and drawing) of the game screen.
    double frameMilliseconds(int count) {
        auto* director = engine::Director::getInstance();
        director->setRenderer(m_renderer);
        const auto start = std::chrono::steady_clock::now();
        frames(count);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / count;
    }

    // The memory the game holds. Under AddressSanitizer the resident size
    // also counts freed blocks in its quarantine, which fills over a long
    // run whatever the game holds: the heap's live bytes are taken there.
    static double heldMiB() {
#ifdef SOLOCHAIN_LONG_GAME_ASAN
        return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / (1024.0 * 1024.0);
#else
        return residentMiB();
#endif
    }

    static double residentMiB() {
        long pages = 0, resident = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
            std::fclose(f);
        }
        return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    }

    int accepted() const { return m_right; }

private:

    static engine::Button* findButton(const std::string& title, engine::Node* root = nullptr) {
        if (!root) root = engine::Director::getInstance()->getCurrentScene();
        if (!root) return nullptr;
        if (auto* b = dynamic_cast<engine::Button*>(root))
            if (b->getLabelText() == title) return b;
        for (const auto& child : root->getChildren())
            if (engine::Button* found = findButton(title, child.get())) return found;
        return nullptr;
    }

    void tap(engine::Node* node) {
        const engine::Size size = node->getSize();
        const engine::Vec2 centre = node->toWorldPoint(engine::Vec2(size.width / 2, size.height / 2));
        auto* touches = engine::Director::getInstance()->getTouchDispatcher();
        touches->touchBegan(0, centre);
        frames(1);
        touches->touchEnded(0, centre);
        frames(1);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance()->runFrame(1.0f / 60.0f);
    }

    testsupport::HeadlessEngine m_engine;
    engine::Renderer* m_renderer = nullptr;
    engine::Button* m_addWord = nullptr;  // owned by the scene, which lives as long as the game
    engine::Button* m_add = nullptr;
    int m_right = 0, m_wrong = 0;
};

}  // namespace reliability
