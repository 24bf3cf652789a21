#pragma once
#include <sys/types.h>

#include <memory>
#include <string>

namespace engine {
struct Platform;
}

// Gives the game its keyword service when it would otherwise have none.
// When the game asks its built-in endpoint, that endpoint is a loopback
// address, and nothing listens there, the launcher binds that address itself
// and hands the listening socket to solochain-keywords (the one installed
// beside the game, or the build tree's), started in the background; lookups
// sent before the service is ready wait in the socket's backlog. A service
// already there (the player's own, or another game's) is used as it is.
// Before each lookup the launcher looks again, so a game whose lookups went
// to another game's service, which ended when that game quit, starts its
// own. The service ends with the launcher (and with the game, should it
// die). An endpoint the player chose is theirs: nothing is started for it.
class KeywordServiceLauncher {
public:
    // Serves http://127.0.0.1:port/ with the service binary; with port 0 or
    // no binary it never starts anything.
    KeywordServiceLauncher(int port, std::string binary);
    KeywordServiceLauncher(const KeywordServiceLauncher&) = delete;
    KeywordServiceLauncher& operator=(const KeywordServiceLauncher&) = delete;
    ~KeywordServiceLauncher();

    // The game's launcher, for `chosenEndpoint` (the --keyword-endpoint
    // given, or empty): the built-in endpoint and the service beside the
    // game's binary. While it lives, the transports that guardLookups makes
    // ask it before each lookup.
    static std::unique_ptr<KeywordServiceLauncher> forGame(const std::string& chosenEndpoint);

    // Makes sure something listens on the endpoint: when nothing does, binds
    // it and starts the service on it. Returns whether a service was started.
    // Costs one failed bind when a service is there. The service ends when
    // the thread that started it ends, so this runs on the main thread only.
    bool startIfNeeded();
    void stop();

    // Where the lookups it serves go ("http://127.0.0.1:8690/"); empty when
    // it starts nothing.
    const std::string& endpoint() const { return m_endpoint; }
    pid_t pid() const { return m_pid; }

    // The HTTP transport of `platform` made to ask `launcher` (by default the
    // game's, when there is one) before each request to its endpoint.
    static void guardLookups(engine::Platform& platform, KeywordServiceLauncher* launcher = nullptr);

    // The port of the built-in endpoint when it is a loopback HTTP address
    // ("http://127.0.0.1:8690/", "http://localhost:8690/"), else 0.
    static int loopbackPort(const std::string& endpoint);
    // The service binary for a game binary in `gameDir`, or empty.
    static std::string serviceBinary(const std::string& gameDir);

private:
    // Whether the service started last has ended (it is then reaped).
    bool ended();

    int m_port;
    std::string m_binary;
    std::string m_endpoint;
    pid_t m_pid = -1;
};
