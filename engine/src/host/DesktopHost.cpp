/*
 * Implements a set of named static methods as local desktop actions. Each call arrives as a list
 * of HostValue arguments and leaves as a string. Scores and achievements pass through a
 * short-lived SQLite connection, and reading them back fills a panel of labels on the director's
 * overlay. Sharing copies a picture and its message into a folder and reports the outcome in a
 * timed notice, while analytics calls append one JSON object per line to a file. The sign-in flag
 * is the only state kept in memory between calls; the rest lives under the writable path, which is
 * asked for again on each use.
 */
#include "engine/host/DesktopHost.h"

#include <SDL.h>
#include <sqlite3.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Device.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/text/Label.h"
#include "engine/actions/Delay.h"
#include "engine/actions/RemoveFromParent.h"
#include "engine/actions/Sequence.h"
#include "engine/host/HostCalls.h"
#include "host/ModalOverlay.h"

namespace engine {
namespace host {
namespace {

namespace fs = std::filesystem;

// Above the game's own dialogs: the leaderboard takes the tap that closes it.
constexpr int kOverlayTouchPriority = -100;
// Notices use this plus one, so they draw over an open list.
constexpr int kOverlayZ = 1000;

// Held in memory only: installDesktopHost clears it, and signIn and signOut do nothing but switch
// it.
bool s_signedIn = false;

bool japanese() { return Device::getLanguage() == Language::Japanese; }

// Formats the current local time. The longest format used here gives 19 characters, well inside
// the 64-byte buffer; a much longer one would not fit, and strftime then leaves the buffer
// contents unspecified.
std::string now(const char* format) {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[64];
    std::strftime(buf, sizeof buf, format, &local);
    return buf;
}

// --- leaderboard (SQLite, opened per call: the writable folder may change)

class Leaderboard {
public:
    // A failed open or a failed schema leaves m_db null, which ok() reports. SQLite usually hands
    // back a handle even when opening fails, so it has to be closed on that path too.
    Leaderboard() {
        std::string path = Files::getInstance()->getWritablePath() + "leaderboard.db";
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            close();
            return;
        }
        // Waits up to a second for a lock held by another connection instead of failing at once.
        sqlite3_busy_timeout(m_db, 1000);
        // Runs on every open, hence IF NOT EXISTS. The primary key on id is what the ON
        // CONFLICT(id) clause in addAchievement relies on.
        const char* schema =
            "CREATE TABLE IF NOT EXISTS scores(score INTEGER NOT NULL, date TEXT NOT NULL);"
            "CREATE TABLE IF NOT EXISTS achievements(id TEXT PRIMARY KEY, value INTEGER NOT NULL, date TEXT NOT NULL);";
        if (sqlite3_exec(m_db, schema, nullptr, nullptr, nullptr) != SQLITE_OK) close();
    }
    ~Leaderboard() { close(); }
    bool ok() const { return m_db != nullptr; }

    // Every call adds a row, so equal scores are all kept. A statement that cannot be prepared
    // drops the score silently.
    void addScore(int score) {
        Statement st(m_db, "INSERT INTO scores(score, date) VALUES(?1, ?2)");
        if (!st) return;
        sqlite3_bind_int(st.get(), 1, score);
        bindText(st.get(), 2, now("%Y-%m-%d %H:%M:%S"));
        sqlite3_step(st.get());
    }

    // Keeps the highest value reached for each achievement and when it was reached.
    void addAchievement(const std::string& id, int value) {
        // With 50 stored, posting 40 or 50 changes nothing and keeps the old date; posting 60
        // replaces both value and date.
        Statement st(m_db,
                     "INSERT INTO achievements(id, value, date) VALUES(?1, ?2, ?3) "
                     "ON CONFLICT(id) DO UPDATE SET value = excluded.value, date = excluded.date "
                     "WHERE excluded.value > achievements.value");
        if (!st) return;
        bindText(st.get(), 1, id);
        sqlite3_bind_int(st.get(), 2, value);
        bindText(st.get(), 3, now("%Y-%m-%d %H:%M:%S"));
        sqlite3_step(st.get());
    }

    // One shape for both tables: first carries the achievement id and is not used for ranked
    // scores.
    struct Row {
        std::string first;
        int value;
        std::string date;
    };
    // Best first; equal scores in the order they were made.
    std::vector<Row> bestScores(int limit) {
        // The literal first column gives scores the same three-column layout that rows() reads.
        return rows("SELECT '', score, date FROM scores ORDER BY score DESC, rowid ASC LIMIT ?1", limit);
    }
    std::vector<Row> achievements() {
        // Sorted by id, not by value or date, and cut off after 100 entries.
        return rows("SELECT id, value, date FROM achievements ORDER BY id LIMIT ?1", 100);
    }

private:
    // Owns one prepared statement for the length of a scope. It must be finalized before the
    // connection closes, because sqlite3_close refuses while statements are open; as a local
    // inside the Leaderboard methods it always goes first.
    class Statement {
    public:
        Statement(sqlite3* db, const char* sql) {
            // On bad SQL or a missing table m_st stays null, and the bool test tells the caller.
            // Finalizing null is harmless.
            if (db) sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr);
        }
        ~Statement() { sqlite3_finalize(m_st); }
        explicit operator bool() const { return m_st != nullptr; }
        sqlite3_stmt* get() const { return m_st; }

    private:
        sqlite3_stmt* m_st = nullptr;
    };

    // SQLITE_TRANSIENT makes SQLite copy the text. Callers pass the temporary returned by now(),
    // which is gone before sqlite3_step runs.
    static void bindText(sqlite3_stmt* st, int index, const std::string& text) {
        sqlite3_bind_text(st, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    // Copies the text, since SQLite's pointer is good only until the next step; a NULL column
    // gives an empty string.
    static std::string column(sqlite3_stmt* st, int i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        return t ? reinterpret_cast<const char*>(t) : "";
    }
    // Expects SQL with the limit as ?1 and the columns text, integer, text.
    std::vector<Row> rows(const char* sql, int limit) {
        std::vector<Row> out;
        Statement st(m_db, sql);
        if (!st) return out;
        sqlite3_bind_int(st.get(), 1, limit);
        // An error ends the loop just as the end of the data does, so the rows read so far are
        // returned.
        while (sqlite3_step(st.get()) == SQLITE_ROW)
            out.push_back({column(st.get(), 0), sqlite3_column_int(st.get(), 1), column(st.get(), 2)});
        return out;
    }
    // May run twice, once from a failed constructor and again from the destructor; the null check
    // makes the second call do nothing.
    void close() {
        if (m_db) sqlite3_close(m_db);
        m_db = nullptr;
    }
    sqlite3* m_db = nullptr;
};

// --- the list overlay shown by showScores and showAchievements

void showList(const std::string& name, const std::string& title, const std::vector<Leaderboard::Row>& rows,
              bool ranked, const std::string& emptyText) {
    // All sizes are design units times s. With s = 1, a 640 by 960 window and three rows, the
    // panel is 100 + 156 + 80 = 336 high, so left is 30, bottom 312 and top 648.
    const float s = overlayui::designScale();
    const Size win = Director::getInstance()->getWinSize();
    const float rowH = 52 * s, titleH = 100 * s, footerH = 80 * s;
    const float panelW = 580 * s;
    // An empty list still reserves one line, where emptyText goes.
    const size_t lines = rows.empty() ? 1 : rows.size();
    const float panelH = titleH + rowH * static_cast<float>(lines) + footerH;
    const float left = (win.width - panelW) / 2, bottom = (win.height - panelH) / 2;
    const float top = bottom + panelH;
    const Color4 ink(40, 40, 40, 255);

    // Children are added back to front: the dimming layer, the panel, then the labels.
    ModalOverlay* box = ModalOverlay::create(kOverlayTouchPriority);
    box->addChild(ColorLayer::create(Color4(0, 0, 0, 160)));
    ColorLayer* panel = ColorLayer::create(Color4(250, 250, 250, 255));
    panel->setContentSize(Size(panelW, panelH));
    panel->setPosition(left, bottom);
    box->addChild(panel);

    box->addChild(overlayui::makeLabel(title, 40 * s, ink, Vec2(0.5f, 0.5f), Vec2(win.width / 2, top - titleH / 2)));
    // The centre of the first row, as the labels are anchored at half their height. With top at
    // 648 the rows sit at 522, 470 and 418.
    float y = top - titleH - rowH / 2;
    if (rows.empty()) {
        box->addChild(overlayui::makeLabel(emptyText, 30 * s, ink, Vec2(0.5f, 0.5f), Vec2(win.width / 2, y)));
    }
    for (size_t i = 0; i < rows.size(); ++i, y -= rowH) {
        const auto& r = rows[i];
        // The date without its seconds is enough to tell games apart.
        std::string date = r.date.substr(0, 16);
        // Ranks and scores are anchored at their right edge, so numbers of different lengths line
        // up.
        if (ranked) {
            box->addChild(overlayui::makeLabel(std::to_string(i + 1) + ".", 30 * s, ink, Vec2(1, 0.5f),
                                               Vec2(left + 70 * s, y)));
            box->addChild(overlayui::makeLabel(std::to_string(r.value), 30 * s, ink, Vec2(1, 0.5f),
                                               Vec2(left + 230 * s, y)));
        } else {
            box->addChild(overlayui::makeLabel(r.first + "  " + std::to_string(r.value), 26 * s, ink,
                                               Vec2(0, 0.5f), Vec2(left + 30 * s, y)));
        }
        box->addChild(overlayui::makeLabel(date, 26 * s, ink, Vec2(1, 0.5f), Vec2(left + panelW - 30 * s, y)));
    }
    box->addChild(overlayui::makeLabel(japanese() ? "タップで閉じる" : "Tap to close", 24 * s,
                                       Color4(120, 120, 120, 255), Vec2(0.5f, 0.5f),
                                       Vec2(win.width / 2, bottom + footerH / 2)));
    overlayui::addToOverlay(box, name, kOverlayZ);
}

// A line at the top of the window that goes away by itself.
void showNotice(const std::string& text) {
    // In a window 960 high with s = 1 the bar spans 800 to 920, and the label is centred on 860,
    // the middle of it.
    const float s = overlayui::designScale();
    const Size win = Director::getInstance()->getWinSize();
    Node* notice = Node::create();
    ColorLayer* back = ColorLayer::create(Color4(0, 0, 0, 200));
    back->setContentSize(Size(win.width, 120 * s));
    back->setPosition(0, win.height - 160 * s);
    notice->addChild(back);
    Label* label = Label::create(text, overlayui::fontPath(), 24 * s, Size(win.width - 40 * s, 110 * s),
                                        TextHAlignment::Center, TextVAlignment::Center);
    label->setTextColor(Color4(255, 255, 255, 255));
    label->setPosition(win.width / 2, win.height - 100 * s);
    notice->addChild(label);
    // The fixed name means a new notice replaces the one still showing, so they do not pile up.
    overlayui::addToOverlay(notice, "host.notice", kOverlayZ + 1);
    // Runs on the parent node, so the bar and the label go together after three seconds.
    notice->runAction(Sequence::create({Delay::create(3.0f), RemoveFromParent::create()}));
}

// --- sharing

// The picture keeps its own extension when it is a plain one.
std::string imageExtension(const std::string& path) {
    // The extension includes its dot, so one to four letters or digits are accepted: ".png" and
    // ".jpeg" are kept, while "." or ".p-g" becomes ".jpg".
    std::string ext = fs::path(path).extension().string();
    if (ext.size() < 2 || ext.size() > 5) return ".jpg";
    for (size_t i = 1; i < ext.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(ext[i]))) return ".jpg";
    return ext;
}

// Saves the picture first and gives up with a notice if that fails, so no message file is left
// without its picture.
void postWithImage(const std::string& message, const std::string& imagePath) {
    // Lets create_directories and copy_file report failure without throwing. A folder that could
    // not be made shows up as a failed copy below.
    std::error_code ec;
    fs::path dir = fs::path(Files::getInstance()->getWritablePath()) / "share";
    fs::create_directories(dir, ec);
    std::string base = "solochain-" + now("%Y%m%d-%H%M%S");
    std::string ext = imageExtension(imagePath);
    // Two shares in the same second get distinct names.
    std::string stem = base;
    // Picture and message share one stem, so both names must be free. If the base is taken, "-2"
    // is tried, then "-3".
    for (int n = 2; fs::exists(dir / (stem + ext)) || fs::exists(dir / (stem + ".txt")); ++n)
        stem = base + "-" + std::to_string(n);
    fs::path image = dir / (stem + ext);
    // Without an overwrite option copy_file fails on an existing target, so an earlier share is
    // not replaced.
    bool saved = !imagePath.empty() && fs::copy_file(imagePath, image, ec) && !ec;
    if (!saved) {
        showNotice(japanese() ? "画像を保存できませんでした" : "The picture could not be saved");
        return;
    }
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the notice appears.
    std::ofstream(dir / (stem + ".txt"), std::ios::binary) << message;
    // The clipboard is optional: without SDL video, or if the copy fails, the share still counts
    // and the notice just omits its second line.
    bool clipboard = SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(message.c_str()) == 0;
    std::string where = image.string();
    if (japanese())
        showNotice("共有用に保存しました: " + where + (clipboard ? "\nメッセージはクリップボードにコピーしました" : ""));
    else
        showNotice("Saved for sharing: " + where + (clipboard ? "\nThe message is on the clipboard" : ""));
}

// --- analytics, appended locally

// JSON string with UTF-8 kept as it is (the file is for people and tools
// that read UTF-8); only quotes, backslashes and control bytes are escaped.
std::string jsonText(const std::string& s) {
    std::string out = "\"";
    // The bytes must be unsigned: as negative chars, UTF-8 bytes from 0x80 up would pass the c <
    // 0x20 test and be escaped.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// fields must be finished JSON members without the outer braces, with their text already passed
// through jsonText. If the file cannot be opened the record is dropped silently.
void appendAnalytics(const std::string& fields) {
    std::ofstream out(Files::getInstance()->getWritablePath() + "analytics.jsonl", std::ios::app | std::ios::binary);
    out << "{\"time\":" << jsonText(now("%Y-%m-%dT%H:%M:%S")) << "," << fields << "}\n";
}

// Missing arguments read as empty text here and as 0 in intArg, so handlers need not check the
// count.
std::string arg(const std::vector<HostValue>& args, size_t i) { return i < args.size() ? args[i].text : ""; }
int intArg(const std::vector<HostValue>& args, size_t i) {
    if (i >= args.size()) return 0;
    // Text is parsed from its start: "12ab" gives 12 and "abc" gives 0.
    return args[i].isInt ? args[i].intValue : std::atoi(args[i].text.c_str());
}

}  // namespace

void installDesktopHost(const DesktopHostConfig& config) {
    const std::string& cls = config.className;
    s_signedIn = false;

    registerStaticMethod(cls, "postScore", "(I)V", [](const std::vector<HostValue>& a) {
        Leaderboard board;
        if (board.ok()) board.addScore(intArg(a, 0));
        return std::string();
    });
    registerStaticMethod(cls, "postAchievement", "(Ljava/lang/String;I)V", [](const std::vector<HostValue>& a) {
        Leaderboard board;
        // An achievement without an id is ignored.
        if (board.ok() && !arg(a, 0).empty()) board.addAchievement(arg(a, 0), intArg(a, 1));
        return std::string();
    });
    registerStaticMethod(cls, "showScores", "()Z", [](const std::vector<HostValue>&) {
        Leaderboard board;
        std::vector<Leaderboard::Row> rows;
        // If the database did not open, rows stays empty and the list shows its empty text.
        if (board.ok()) rows = board.bestScores(10);
        showList("host.leaderboard", japanese() ? "ランキング" : "Leaderboard", rows, true,
                 japanese() ? "まだスコアがありません" : "No scores yet");
        return std::string("true");
    });
    registerStaticMethod(cls, "showAchievements", "()Z", [](const std::vector<HostValue>&) {
        Leaderboard board;
        std::vector<Leaderboard::Row> rows;
        if (board.ok()) rows = board.achievements();
        showList("host.achievements", japanese() ? "実績" : "Achievements", rows, false,
                 japanese() ? "まだ実績がありません" : "No achievements yet");
        return std::string("true");
    });
    registerStaticMethod(cls, "signIn", "()V", [](const std::vector<HostValue>&) {
        s_signedIn = true;
        return std::string();
    });
    registerStaticMethod(cls, "signOut", "()V", [](const std::vector<HostValue>&) {
        s_signedIn = false;
        return std::string();
    });
    registerStaticMethod(cls, "isSignedIn", "()Z", [](const std::vector<HostValue>&) {
        return std::string(s_signedIn ? "true" : "false");
    });
    // Captured by value, because the handler can run after config is gone.
    std::string version = config.appVersion;
    registerStaticMethod(cls, "getAppVersion", "()Ljava/lang/String;",
                         [version](const std::vector<HostValue>&) { return version; });
    registerStaticMethod(cls, "postWithImage", "(Ljava/lang/String;Ljava/lang/String;)V",
                         [](const std::vector<HostValue>& a) {
                             postWithImage(arg(a, 0), arg(a, 1));
                             return std::string();
                         });
    registerStaticMethod(cls, "sendScreen", "(Ljava/lang/String;)V", [](const std::vector<HostValue>& a) {
        // A screen called Menu adds "type":"screen","name":"Menu" after the time.
        appendAnalytics("\"type\":\"screen\",\"name\":" + jsonText(arg(a, 0)));
        return std::string();
    });
    registerStaticMethod(cls, "sendEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                         [](const std::vector<HostValue>& a) {
                             appendAnalytics("\"type\":\"event\",\"category\":" + jsonText(arg(a, 0)) +
                                             ",\"action\":" + jsonText(arg(a, 1)) + ",\"label\":" + jsonText(arg(a, 2)));
                             return std::string();
                         });
}

}  // namespace host
}  // namespace engine
