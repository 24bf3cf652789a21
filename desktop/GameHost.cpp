/*
 * Sets up the desktop host with the game's texts and images, and chooses what answers the game's
 * host calls: a Java host in an embedded JVM, or simulated calls. GameHost makes that choice once,
 * in its constructor, by asking for the running JavaHostScope, so a scope has to be started before
 * the GameHost is made.
 */
#include "GameHost.h"

#include <cstdlib>
#include <sstream>

#include "BuildSettings.h"
#include "Startup.h"
#include "app/GameFont.h"
#include "app/LocalizedString.h"
#include "engine/host/SimulatedHostCalls.h"
#include "host/DesktopHost.h"
#ifdef SOLOCHAIN_JAVA_HOST
#include "host/JavaHost.h"
#endif

namespace {

host::HostTexts gameHostTexts() {
    host::HostTexts t;
    t.rankingTitle = LocalizedString("RANKING_TITLE");
    t.noScores = LocalizedString("RANKING_NO_SCORES");
    t.achievementsTitle = LocalizedString("RANKING_ACHIEVEMENTS");
    t.close = LocalizedString("BTN_TITLE_CLOSE");
    t.sharedAt = LocalizedString("SHARE_SAVED_AT");
    t.shareFailed = LocalizedString("SHARE_NOT_SAVED");
    t.messageCopied = LocalizedString("SHARE_MESSAGE_COPIED");
    // In the order of the game's achievement types.
    const char* const keys[5] = {"ACHIEVEMENT_FIRST_PLAY", "ACHIEVEMENT_SCORE_50", "ACHIEVEMENT_SCORE_100",
                                 "ACHIEVEMENT_SCORE_500", "ACHIEVEMENT_SCORE_1000"};
    // Ids and keys are paired by index: the second id gets the text of ACHIEVEMENT_SCORE_50. A
    // change of order in one list needs the same change in the other.
    for (int i = 0; i < 5; ++i) t.achievements.push_back({settings::kAchievementIds[i], LocalizedString(keys[i])});
    return t;
}

}  // namespace

host::DesktopHostConfig gameHostConfig() {
    host::DesktopHostConfig c;
    c.hostClass = settings::kHostClass;
    c.appVersion = settings::kAppVersion;
    c.designSize = engine::Size(640, 1136);
    c.font = kGameFont;
    c.panelImage = "com_dialog.png";
    c.buttonImage = "btn_common.png";
    c.shareFilePrefix = "solochain";
    // The function is handed over, not its result, so the strings are looked up when it is called.
    c.texts = gameHostTexts;
    return c;
}

std::string javaClassPath() { return shippedFolder("java/classes", "java"); }

#ifdef SOLOCHAIN_JAVA_HOST
struct JavaHostScope::Java {
    std::unique_ptr<host::JavaHost> host;
};
#else
struct JavaHostScope::Java {};
#endif

namespace {
JavaHostScope* s_running = nullptr;
}

JavaHostScope::JavaHostScope() : m_java(std::make_unique<Java>()) {}

JavaHostScope::~JavaHostScope() {
    // A scope whose start failed was never registered, and its end must not clear another one that
    // is running.
    if (s_running == this) s_running = nullptr;
}

JavaHostScope* JavaHostScope::running() { return s_running; }

std::unique_ptr<JavaHostScope> JavaHostScope::start(std::string& error) {
#ifdef SOLOCHAIN_JAVA_HOST
    host::JavaVmSettings settings;
    settings.library = host::JavaVirtualMachine::builtLibrary();
    settings.classPath = javaClassPath();
    // Split at white space, with no quoting: "-Xint -Xmx64m" gives two options.
    if (const char* options = std::getenv("SOLOCHAIN_JVM_OPTIONS")) {
        std::istringstream words(options);
        for (std::string option; words >> option;) settings.options.push_back(option);
    }
    std::unique_ptr<JavaHostScope> scope(new JavaHostScope());
    scope->m_java->host = host::JavaHost::start(settings::kHostClass, std::move(settings), error);
    if (!scope->m_java->host) return nullptr;
    // Registered only once its host exists, because connect() uses the host without a check.
    s_running = scope.get();
    return scope;
#else
    error = "this build has no Java host (it was made without a JDK)";
    return nullptr;
#endif
}

std::unique_ptr<engine::host::HostCalls> JavaHostScope::connect(host::DesktopHost& desktop) {
#ifdef SOLOCHAIN_JAVA_HOST
    return m_java->host->connect(desktop);
#else
    (void)desktop;
    return nullptr;
#endif
}

GameHost::GameHost() : m_desktop(std::make_unique<host::DesktopHost>(gameHostConfig())) {
    if (JavaHostScope* java = JavaHostScope::running()) {
        m_calls = java->connect(*m_desktop);
    } else {
        auto simulated = std::make_unique<engine::host::SimulatedHostCalls>();
        m_desktop->registerWith(*simulated);
        m_calls = std::move(simulated);
    }
    // Only a plain pointer is installed; m_calls keeps the ownership.
    engine::host::setCurrentHostCalls(m_calls.get());
}

GameHost::~GameHost() {
    // Runs before m_calls is destroyed, and leaves alone calls that someone else has installed
    // since.
    if (engine::host::currentHostCalls() == m_calls.get()) engine::host::setCurrentHostCalls(nullptr);
}
