#pragma once
#include <string>

#include "host/DesktopHostConfig.h"

namespace engine {
namespace host {
class SimulatedHostCalls;
}
}  // namespace engine

namespace host {

// What the phone's host activity does, done on the desktop, with every file
// in the game's writable folder:
//  - scores and achievements go to a local leaderboard ("leaderboard.db");
//    showScores and showAchievements show the ranking overlay (best ten
//    distinct scores and the achievements) until the player taps;
//  - signing in is a flag;
//  - a shared picture and its message are copied into "share/", the message
//    is put on the clipboard, and a notice says where they went;
//  - analytics are appended to "analytics.jsonl", never sent anywhere.
// Both host call layers reach it: the simulated one through registerWith,
// the Java host class through its native methods.
class DesktopHost {
public:
    explicit DesktopHost(DesktopHostConfig config);

    // The ten methods of the host class, under config.hostClass.
    void registerWith(engine::host::SimulatedHostCalls& calls);

    void postScore(int score);
    void postAchievement(const std::string& id, int value);
    bool showScores();
    bool showAchievements();
    void signIn() { m_signedIn = true; }
    void signOut() { m_signedIn = false; }
    bool isSignedIn() const { return m_signedIn; }
    const std::string& appVersion() const { return m_config.appVersion; }
    void postWithImage(const std::string& message, const std::string& imagePath);
    void sendScreen(const std::string& name);
    void sendEvent(const std::string& category, const std::string& action, const std::string& label);

private:
    bool showRanking();
    HostTexts texts() const;

    DesktopHostConfig m_config;
    bool m_signedIn = false;
};

}  // namespace host
