/*
 * Carries out the game's host calls on the desktop by local means: scores and achievements go to a
 * database file, screen views and events to a log file, and shared pictures to a folder. Each call
 * builds its helper objects afresh from the configuration and the writable folder, so between
 * calls the state lives in the files and in m_config. registerWith binds the calls to Java-style
 * names and signatures and turns their loosely typed arguments into the typed parameters of the
 * methods above it.
 */
#include "host/DesktopHost.h"

#include <cstdlib>
#include <vector>

#include "AnalyticsFile.h"
#include "Leaderboard.h"
#include "OverlayStyle.h"
#include "RankingOverlay.h"
#include "ShareHandOver.h"
#include "ShareFolder.h"
#include "ShareNotice.h"
#include "engine/files/Files.h"
#include "engine/host/SimulatedHostCalls.h"

namespace host {
namespace {

// Also bounds the panel's height: at 44 units a row, ten scores take 440 of its design units.
constexpr int kShownScores = 10;

// No separator is put between the two parts, so the writable folder has to end with one.
std::string writable(const char* name) { return engine::Files::getInstance()->getWritableFolder() + name; }

}  // namespace

DesktopHost::DesktopHost(DesktopHostConfig config) : m_config(std::move(config)) {}

// Calling an empty std::function would throw, so a game that supplies no texts gets empty words
// instead.
HostTexts DesktopHost::texts() const { return m_config.texts ? m_config.texts() : HostTexts(); }

void DesktopHost::postScore(int score) {
    Leaderboard board(writable("leaderboard.db"));
    board.addScore(score);
}

void DesktopHost::postAchievement(const std::string& id, int value) {
    // An empty id would otherwise be stored as an achievement of its own, since the table takes
    // any text as its key.
    if (id.empty()) return;
    Leaderboard board(writable("leaderboard.db"));
    board.addAchievement(id, value);
}

// Scores and achievements share one panel, so showScores and showAchievements both end here. The
// result is true even if the database could not be opened; the lists are then empty and the panel
// shows the noScores text.
bool DesktopHost::showRanking() {
    Leaderboard board(writable("leaderboard.db"));
    const OverlayStyle style(m_config.designSize, m_config.font, m_config.panelImage, m_config.buttonImage);
    showRankingOverlay(style, texts(), board.bestScores(kShownScores), board.achievements());
    return true;
}

bool DesktopHost::showScores() { return showRanking(); }

bool DesktopHost::showAchievements() { return showRanking(); }

// The save comes first because both the hand-over and the notice need the saved path. If it fails,
// the message is not handed over either, and the notice holds the failure text alone.
void DesktopHost::postWithImage(const std::string& message, const std::string& imagePath) {
    const HostTexts words = texts();
    const OverlayStyle style(m_config.designSize, m_config.font, m_config.panelImage, m_config.buttonImage);
    const ShareFolder folder(writable("share"), m_config.shareFilePrefix);
    const auto saved = folder.save(message, imagePath);
    if (!saved) {
        showShareNotice(style, {words.shareFailed});
        return;
    }
    std::vector<std::string> lines{words.sharedAt, *saved};
    if (handOverShare(message, *saved)) lines.push_back(words.messageCopied);
    // The 1 is the index of the saved path in lines, the one line that may be broken at its
    // slashes; anything put before the path has to move this index too.
    showShareNotice(style, lines, 1);
}

void DesktopHost::sendScreen(const std::string& name) { AnalyticsFile(writable("analytics.jsonl")).screen(name); }

void DesktopHost::sendEvent(const std::string& category, const std::string& action, const std::string& label) {
    AnalyticsFile(writable("analytics.jsonl")).event(category, action, label);
}

// The handlers capture this, so the host must outlive any call made through them. Class, name and
// signature together identify a method, and the indexes each handler reads must follow the order
// of the parameters in its signature.
void DesktopHost::registerWith(engine::host::SimulatedHostCalls& calls) {
    using Args = std::vector<engine::host::HostValue>;
    const std::string& cls = m_config.hostClass;
    // A missing argument reads as empty text, and in number as 0, so a short argument list does
    // not index past the end.
    auto text = [](const Args& a, size_t i) { return i < a.size() ? a[i].text : std::string(); };
    auto number = [](const Args& a, size_t i) {
        if (i >= a.size()) return 0;
        // An argument that came as text is parsed: "12" gives 12, and text without a leading
        // number gives 0.
        return a[i].isInt ? a[i].intValue : std::atoi(a[i].text.c_str());
    };
    // Handlers return text whatever their signature says, so a boolean travels as "true" or
    // "false" and a void method returns an empty string.
    auto flag = [](bool b) { return std::string(b ? "true" : "false"); };

    calls.registerStaticMethod(cls, "postScore", "(I)V", [this, number](const Args& a) {
        postScore(number(a, 0));
        return std::string();
    });
    calls.registerStaticMethod(cls, "postAchievement", "(Ljava/lang/String;I)V", [this, text, number](const Args& a) {
        postAchievement(text(a, 0), number(a, 1));
        return std::string();
    });
    calls.registerStaticMethod(cls, "showScores", "()Z", [this, flag](const Args&) { return flag(showScores()); });
    calls.registerStaticMethod(cls, "showAchievements", "()Z",
                               [this, flag](const Args&) { return flag(showAchievements()); });
    calls.registerStaticMethod(cls, "signIn", "()V", [this](const Args&) {
        signIn();
        return std::string();
    });
    calls.registerStaticMethod(cls, "signOut", "()V", [this](const Args&) {
        signOut();
        return std::string();
    });
    calls.registerStaticMethod(cls, "isSignedIn", "()Z", [this, flag](const Args&) { return flag(isSignedIn()); });
    calls.registerStaticMethod(cls, "getAppVersion", "()Ljava/lang/String;",
                               [this](const Args&) { return appVersion(); });
    calls.registerStaticMethod(cls, "postWithImage", "(Ljava/lang/String;Ljava/lang/String;)V",
                               [this, text](const Args& a) {
                                   postWithImage(text(a, 0), text(a, 1));
                                   return std::string();
                               });
    calls.registerStaticMethod(cls, "sendScreen", "(Ljava/lang/String;)V", [this, text](const Args& a) {
        sendScreen(text(a, 0));
        return std::string();
    });
    calls.registerStaticMethod(cls, "sendEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                               [this, text](const Args& a) {
                                   sendEvent(text(a, 0), text(a, 1), text(a, 2));
                                   return std::string();
                               });
}

}  // namespace host
