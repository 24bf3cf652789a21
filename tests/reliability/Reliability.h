#pragma once
// Whole headless games in a child process, driven by a script, with a
// wall-clock limit so that a hang fails the test instead of stalling CI; and
// a keyword service stand-in on 127.0.0.1 that answers as badly as asked.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace reliability {

namespace fs = std::filesystem;

inline std::string playerBinary() { return std::string(SOLOCHAIN_BINARY_DIR) + "/tests/reliability/reliability-player"; }
inline std::string assetsDir() { return std::string(SOLOCHAIN_BINARY_DIR) + "/assets"; }

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A fresh folder, removed with everything in it.
class TempDir {
public:
    explicit TempDir(const std::string& tag) {
        static int counter = 0;
        m_path = fs::temp_directory_path() /
                 ("solochain-rel-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        // A test may have made a part of it unreadable or a file of a folder.
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }
    fs::path operator/(const std::string& name) const { return m_path / name; }

private:
    fs::path m_path;
};

struct Outcome {
    int status = -1;        // exit code; -1 when killed or timed out
    bool timedOut = false;  // still running at the limit (a hang)
    std::string errors;     // stderr
    std::vector<std::string> events;  // lines of events.jsonl
    double seconds = 0;     // wall clock

    bool hasEvent(const std::string& part) const {
        for (const auto& e : events)
            if (e.find(part) != std::string::npos) return true;
        return false;
    }
    int countEvents(const std::string& part) const {
        int n = 0;
        for (const auto& e : events)
            if (e.find(part) != std::string::npos) ++n;
        return n;
    }
};

// Starts a program; returns its pid, or -1. stderr goes to errFile.
inline pid_t spawn(const std::vector<std::string>& args, const std::string& errFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Waits for pid at most limit; kills it past the limit. Exit code, or -1.
inline int waitFor(pid_t pid, std::chrono::milliseconds limit, bool& timedOut) {
    timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0) return -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            timedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Game {
    fs::path dataDir;
    fs::path outDir;
    std::string assets = assetsDir();
    std::string endpoint = "http://127.0.0.1:1/";  // nothing listens there
    std::string size = "640x1136";
    std::string lang = "en";
    std::chrono::milliseconds limit{60000};
    std::vector<std::string> extraArgs;
    std::string program = playerBinary();

    std::vector<std::string> args(const fs::path& script) const {
        std::vector<std::string> a = {program,     "--headless", "--script", script.string(), "--out",
                                      outDir.string(), "--data-dir", dataDir.string(), "--seed", "7",
                                      "--lang",    lang,         "--size",   size,   "--keyword-endpoint",
                                      endpoint,    "--assets",   assets};
        a.insert(a.end(), extraArgs.begin(), extraArgs.end());
        return a;
    }

    Outcome play(const std::string& script) const {
        fs::create_directories(outDir);
        const fs::path scriptFile = outDir / "script.txt";
        writeFile(scriptFile, script);
        Outcome o;
        const auto started = std::chrono::steady_clock::now();
        const pid_t pid = spawn(args(scriptFile), (outDir / "stderr.txt").string());
        if (pid < 0) return o;
        o.status = waitFor(pid, limit, o.timedOut);
        o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        o.errors = readFile(outDir / "stderr.txt");
        std::istringstream lines(readFile(outDir / "events.jsonl"));
        for (std::string line; std::getline(lines, line);) o.events.push_back(line);
        return o;
    }
};

// --- script pieces (window pixels 640 x 1136, English texts)

// From launch to an open game, the rules dialog of the first game closed.
inline std::string toFirstGame() {
    return "wait 2.5\n"
           "tap-text Start\n"
           "wait 1\n"
           "tap-text Close\n"
           "wait 0.5\n";
}

// One attempt: open the dialog, type, add. `typeLine` is a whole command
// (type ... or type-hex ...). Waits out an online lookup.
inline std::string attempt(const std::string& typeLine) {
    return "tap-text Add a word\n"
           "wait 0.3\n" +
           typeLine + "\n" +
           "tap-text Add\n"
           "wait-idle 5\n"
           "wait 0.3\n";
}

inline std::string hexOf(const std::string& bytes) {
    static const char* const digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0xf];
    }
    return out;
}

// --- a keyword service stand-in

// Listens on 127.0.0.1 (a free port); each request gets what `answer`
// returns for its request target: an HTTP message to send, or Stall to hold
// the connection open and never answer. Records every request target.
class FakeKeywordServer {
public:
    static const std::string& stall() {
        static const std::string s = "<stall>";
        return s;
    }
    // An answer kept back until releaseHeld(), so that a test can hold a
    // game at its lookup (wait-idle waits in real time) while others play.
    static std::string later(const std::string& reply) { return laterMark() + reply; }
    using Answer = std::function<std::string(const std::string& target)>;

    explicit FakeKeywordServer(Answer answer) : m_answer(std::move(answer)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 64);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~FakeKeywordServer() {
        m_stop = true;
        m_thread.join();
        for (int fd : m_held) ::close(fd);
        for (const auto& held : m_later) ::close(held.first);
        ::close(m_listen);
    }
    size_t heldCount() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_later.size();
    }
    // Waits (at most limit) until count answers are held back.
    bool waitForHeld(size_t count, std::chrono::milliseconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (heldCount() < count) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // Sends the held answers; from now on nothing is held.
    void releaseHeld() {
        std::vector<std::pair<int, std::string>> held;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
            held.swap(m_later);
        }
        for (const auto& h : held) reply(h.first, h.second);
    }
    int port() const { return m_port; }
    std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
    std::vector<std::string> targets() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_targets;
    }
    // Each request's line and headers, as received.
    std::vector<std::string> requests() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

    static std::string ok(const std::string& body, const std::string& type = "application/rss+xml") {
        return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }
    static std::string rss(const std::string& furigana) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rdf:RDF>\n<item>\n<hatena:furigana>" + furigana +
               "</hatena:furigana>\n</item>\n</rdf:RDF>\n";
    }
    // The value of word= in a request target, percent-decoded.
    static std::string wordOf(const std::string& target) {
        const size_t at = target.find("word=");
        if (at == std::string::npos) return {};
        const size_t end = target.find('&', at);
        const std::string raw = target.substr(at + 5, end == std::string::npos ? std::string::npos : end - at - 5);
        std::string out;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '%' && i + 2 < raw.size()) {
                out += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += raw[i];
            }
        }
        return out;
    }

private:
    void serve() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            handle(fd);
        }
    }
    void handle(int fd) {
        std::string request;
        char buf[65536];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (request.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        const size_t sp = request.find(' ');
        const size_t sp2 = sp == std::string::npos ? sp : request.find(' ', sp + 1);
        const std::string target = sp2 == std::string::npos ? "" : request.substr(sp + 1, sp2 - sp - 1);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_targets.push_back(target);
            m_requests.push_back(request.substr(0, request.find("\r\n\r\n")));
        }
        const std::string answer = m_answer(target);
        if (answer == stall()) {
            m_held.push_back(fd);  // never answered; closed when the server goes
            return;
        }
        if (answer.compare(0, laterMark().size(), laterMark()) == 0) {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_released) {
                m_later.emplace_back(fd, answer.substr(laterMark().size()));
                return;
            }
            lock.unlock();
            reply(fd, answer.substr(laterMark().size()));
            return;
        }
        reply(fd, answer);
    }
    static void reply(int fd, const std::string& answer) {
        size_t sent = 0;
        while (sent < answer.size()) {
            const ssize_t n = ::send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;  // the client gave up (a body over its cap)
            sent += static_cast<size_t>(n);
        }
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
    }
    static const std::string& laterMark() {
        static const std::string s = "<later>";
        return s;
    }

    Answer m_answer;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::vector<int> m_held;
    std::vector<std::pair<int, std::string>> m_later;
    bool m_released = false;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_targets;
    std::vector<std::string> m_requests;
};

}  // namespace reliability
