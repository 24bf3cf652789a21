#pragma once
#include <sys/types.h>

#include <string>

// Gives the game its keyword service when it would otherwise have none.
// When the game asks its built-in endpoint, that endpoint is a loopback
// address, and nothing listens there, the launcher binds that address itself
// and hands the listening socket to solochain-keywords (the one installed
// beside the game, or the build tree's), started once in the background;
// lookups sent before the service is ready wait in the socket's backlog.
// The service ends with the launcher (and with the game, should it die).
// An endpoint the player chose is theirs: nothing is started for it.
class KeywordServiceLauncher {
public:
    KeywordServiceLauncher() = default;
    KeywordServiceLauncher(const KeywordServiceLauncher&) = delete;
    KeywordServiceLauncher& operator=(const KeywordServiceLauncher&) = delete;
    ~KeywordServiceLauncher() { stop(); }

    // `chosenEndpoint` is the --keyword-endpoint given, or empty. Returns
    // whether a service was started.
    bool startIfNeeded(const std::string& chosenEndpoint);
    void stop();

    // The port of the built-in endpoint when it is a loopback HTTP address
    // ("http://127.0.0.1:8690/", "http://localhost:8690/"), else 0.
    static int loopbackPort(const std::string& endpoint);
    // The service binary for a game binary in `gameDir`, or empty.
    static std::string serviceBinary(const std::string& gameDir);

    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};
