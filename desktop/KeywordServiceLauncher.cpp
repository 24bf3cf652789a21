#include "KeywordServiceLauncher.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "BuildSettings.h"
#include "Startup.h"
#include "engine/platform/HttpTransport.h"
#include "engine/platform/Platform.h"

namespace {

// The game's launcher while it lives.
KeywordServiceLauncher* s_gameLauncher = nullptr;

// Hands every request on to the platform's transport, a lookup only after
// the launcher has made sure that a service listens for it. Requests are
// sent on the main thread, where the launcher may start a service.
class LookupGuard : public engine::HttpTransport {
public:
    LookupGuard(std::unique_ptr<engine::HttpTransport> inner, KeywordServiceLauncher* launcher)
        : m_inner(std::move(inner)), m_launcher(launcher) {}

    void get(Request request, Done done) override {
        KeywordServiceLauncher* launcher = m_launcher ? m_launcher : s_gameLauncher;
        if (launcher && !launcher->endpoint().empty() &&
            request.url.compare(0, launcher->endpoint().size(), launcher->endpoint()) == 0)
            launcher->startIfNeeded();
        m_inner->get(std::move(request), std::move(done));
    }

private:
    std::unique_ptr<engine::HttpTransport> m_inner;
    KeywordServiceLauncher* m_launcher;  // null: the game's
};

}  // namespace

int KeywordServiceLauncher::loopbackPort(const std::string& endpoint) {
    for (const char* host : {"http://127.0.0.1:", "http://localhost:"}) {
        const std::string prefix = host;
        if (endpoint.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = endpoint.substr(prefix.size());
        size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
        if (digits == 0 || digits > 5 || (rest.size() > digits && rest.substr(digits) != "/")) return 0;
        const int port = std::atoi(rest.substr(0, digits).c_str());
        return port > 0 && port <= 65535 ? port : 0;
    }
    return 0;
}

std::string KeywordServiceLauncher::serviceBinary(const std::string& gameDir) {
    // Installed: both in <prefix>/bin. Build tree: the game at the top of it.
    for (const std::string& candidate :
         {gameDir + "/solochain-keywords", gameDir + "/tools/keywords/solochain-keywords"})
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    return {};
}

KeywordServiceLauncher::KeywordServiceLauncher(int port, std::string binary)
    : m_port(port > 0 && port <= 65535 && !binary.empty() ? port : 0), m_binary(std::move(binary)) {
    if (m_port) m_endpoint = "http://127.0.0.1:" + std::to_string(m_port) + "/";
}

KeywordServiceLauncher::~KeywordServiceLauncher() {
    if (s_gameLauncher == this) s_gameLauncher = nullptr;
    stop();
}

std::unique_ptr<KeywordServiceLauncher> KeywordServiceLauncher::forGame(const std::string& chosenEndpoint) {
    const int port = chosenEndpoint.empty() ? loopbackPort(settings::kKeywordEndpoint) : 0;
    auto launcher = std::make_unique<KeywordServiceLauncher>(port, port ? serviceBinary(executableDir()) : "");
    // The lookups go to the endpoint as the build setting spells it.
    if (launcher->m_port) {
        launcher->m_endpoint = settings::kKeywordEndpoint;
        if (launcher->m_endpoint.back() != '/') launcher->m_endpoint += '/';
    }
    s_gameLauncher = launcher.get();
    return launcher;
}

void KeywordServiceLauncher::guardLookups(engine::Platform& platform, KeywordServiceLauncher* launcher) {
    if (platform.http) platform.http = std::make_unique<LookupGuard>(std::move(platform.http), launcher);
}

bool KeywordServiceLauncher::ended() {
    if (m_pid <= 0) return true;
    int status = 0;
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done == 0) return false;
    m_pid = -1;
    return true;
}

bool KeywordServiceLauncher::startIfNeeded() {
    if (m_port == 0) return false;
    const int port = m_port;
    const std::string& binary = m_binary;
    // Binding is the test of whether something is there already: a service
    // of the player's own, or another game's.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return false;
    }
    // Nothing listens, yet a service of ours may not have ended: a killed
    // one lets go of its socket a moment before it can be reaped, one that
    // stops closes it before it has answered its last. It no longer serves.
    if (!ended()) stop();

    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(0);
        if (fd != 3) {
            ::dup2(fd, 3); // dup2 leaves close-on-exec off
        } else {
            ::fcntl(3, F_SETFD, 0);
        }
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::syscall(SYS_close_range, 4u, ~0u, 0u);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        char* const argv[] = {const_cast<char*>("solochain-keywords"), const_cast<char*>("--listen-fd"),
                              const_cast<char*>("3"), nullptr};
        ::execv(binary.c_str(), argv);
        ::_exit(127);
    }
    ::close(fd);
    if (pid < 0) return false;
    m_pid = pid;
    return true;
}

void KeywordServiceLauncher::stop() {
    if (m_pid <= 0) return;
    const pid_t pid = m_pid;
    m_pid = -1;
    ::kill(pid, SIGTERM);
    // It finishes what it is answering and ends within milliseconds; a
    // service that hangs is not allowed to hold the game's exit, which the
    // player sees as the window going.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
