#pragma once
#include <string>

namespace engine {
namespace host {

// The host activity of the desktop: registers native implementations of the
// host's static methods under className.
//  - postScore / postAchievement: kept in a local leaderboard (SQLite,
//    "leaderboard.db" in the writable folder); showScores shows the best
//    ten scores with their dates over the running scene until clicked.
//  - signIn / signOut / isSignedIn: a local sign-in flag.
//  - getAppVersion: the version of the build.
//  - postWithImage: copies the picture and the message into the writable
//    folder ("share/"), puts the message on the clipboard and tells the
//    player where it went.
//  - sendScreen / sendEvent: appended to "analytics.jsonl" in the writable
//    folder, never sent anywhere.
// Every call is recorded in the event log ("host").
struct DesktopHostConfig {
    std::string className;
    std::string appVersion;
};
void installDesktopHost(const DesktopHostConfig& config);

}  // namespace host
}  // namespace engine
