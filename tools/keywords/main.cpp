// solochain-keywords: the keyword service the game asks for the reading of a
// word its own dictionary does not know, and (with --web-root) the server of
// the browser build of the game.
//
// GET /keyword?word=WORD&mode=rss&ie=utf8 answers an RSS 1.0 document with one
// item per reading (none for an unknown word). The first line on stdout is
// "listening on ADDR:PORT", so a caller that asked for --port 0 learns the
// port. One line per request goes to stderr; it never holds the word.
#include <fcntl.h>
#include <malloc.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../common/ToolOptions.h"
#include "KeywordIndex.h"
#include "KeywordService.h"
#include "ServerLoop.h"
#include "WebRoot.h"

namespace {

std::string executableDir() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    const std::string exe(path, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}

// The data beside the binary (the build tree), else where an installed
// binary in <prefix>/bin finds it: <prefix>/share/solochain/keywords.db.
std::string defaultData() {
    const std::string dir = executableDir();
    const std::string beside = dir + "/keywords.db";
    const std::string installed = dir + "/../share/solochain/keywords.db";
    if (::access(beside.c_str(), F_OK) != 0 && ::access(installed.c_str(), F_OK) == 0) {
        char real[4096];
        return ::realpath(installed.c_str(), real) ? real : installed;
    }
    return beside;
}

void usage(FILE* to) {
    std::fprintf(to,
                 "usage: solochain-keywords [--listen ADDR] [--port N | --listen-fd FD] [--data FILE]\n"
                 "                          [--web-root DIR]\n"
                 "                          [--threads N] [--max-connections N]\n"
                 "                          [--idle-timeout SECONDS] [--header-timeout SECONDS]\n"
                 "  --listen ADDR          address to listen on (default 127.0.0.1)\n"
                 "  --port N               port (default 8690; 0 picks a free one)\n"
                 "  --listen-fd FD         serve the listening socket FD handed over by the caller\n"
                 "                         (instead of --listen and --port)\n"
                 "  --data FILE            keyword data (default %s)\n"
                 "  --web-root DIR         also serve the files of DIR under /\n"
                 "  --threads N            event loops, one thread each (default 1)\n"
                 "  --max-connections N    open connections at most; more are answered 503 (default 10000)\n"
                 "  --idle-timeout S       a kept-alive connection may wait this long for its next request\n"
                 "                         (default 15)\n"
                 "  --header-timeout S     a request head must arrive within this time (default 5)\n",
                 defaultData().c_str());
}

bool parseNumber(const char* option, const char* text, long low, long high, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || errno != 0 || value < low || value > high) {
        std::fprintf(stderr, "solochain-keywords: bad %s %s (%ld to %ld)\n", option, text, low, high);
        return false;
    }
    return true;
}

// The numeric address and port a socket is bound to.
bool localAddress(int fd, std::string& host, int& port) {
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    char name[NI_MAXHOST], service[NI_MAXSERV];
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
        getnameinfo(reinterpret_cast<sockaddr*>(&local), length, name, sizeof name, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return false;
    host = name;
    port = std::atoi(service);
    return true;
}

int listenOn(const std::string& address, int port, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int rc = getaddrinfo(address.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        error = gai_strerror(rc);
        return -1;
    }
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        const int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // Accept only once the first request bytes are there (or after a
        // second): the loop then reads them at once.
        const int deferSeconds = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_DEFER_ACCEPT, &deferSeconds, sizeof deferSeconds);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
            error = std::strerror(errno);
            ::close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

// A socket the caller bound and listens on (the game hands one over, so
// that lookups sent before this process is ready wait in its backlog).
int adoptListener(long fd, std::string& error) {
    int listening = 0;
    socklen_t length = sizeof listening;
    if (getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 || !listening) {
        error = "descriptor " + std::to_string(fd) + " is not a listening socket";
        return -1;
    }
    fcntl(static_cast<int>(fd), F_SETFL, fcntl(static_cast<int>(fd), F_GETFL) | O_NONBLOCK);
    fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
}

// Every connection needs a descriptor: take as many as the system allows.
void raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string address = "127.0.0.1";
    long port = 8690, listenFdOption = -1, threads = 1, maxConnections = 10000, idleTimeout = 15, headerTimeout = 5;
    std::string data = defaultData();
    std::string webRootDir;
    const int status = tooloptions::parse(
        argc, argv,
        {
            {"--listen", [&](const char* v) { address = v; return true; }},
            {"--port", [&](const char* v) { return parseNumber("port", v, 0, 65535, port); }},
            {"--listen-fd", [&](const char* v) { return parseNumber("descriptor", v, 0, 1 << 20, listenFdOption); }},
            {"--data", [&](const char* v) { data = v; return true; }},
            {"--web-root", [&](const char* v) { webRootDir = v; return true; }},
            {"--threads", [&](const char* v) { return parseNumber("thread count", v, 1, 256, threads); }},
            {"--max-connections",
             [&](const char* v) { return parseNumber("connection limit", v, 1, 1000000, maxConnections); }},
            {"--idle-timeout", [&](const char* v) { return parseNumber("idle timeout", v, 1, 3600, idleTimeout); }},
            {"--header-timeout",
             [&](const char* v) { return parseNumber("header timeout", v, 1, 600, headerTimeout); }},
        },
        usage);
    if (status >= 0) return status;

    KeywordIndex index;
    std::string error;
    if (!index.load(data, error)) {
        std::fprintf(stderr, "solochain-keywords: cannot use keyword data %s: %s\n", data.c_str(), error.c_str());
        return 1;
    }
    // Loading went through far more memory than the index keeps: give it back.
    malloc_trim(0);
    std::unique_ptr<WebRoot> webRoot;
    if (!webRootDir.empty()) {
        webRoot = std::make_unique<WebRoot>();
        if (!webRoot->open(webRootDir, error)) {
            std::fprintf(stderr, "solochain-keywords: cannot serve %s: %s\n", webRootDir.c_str(), error.c_str());
            return 1;
        }
    }

    // Block the stop signals before any thread starts, so every thread
    // inherits the mask and only the waiter below ever sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    raiseDescriptorLimit();

    const int listenFd = listenFdOption >= 0 ? adoptListener(listenFdOption, error)
                                             : listenOn(address, static_cast<int>(port), error);
    int bound = 0;
    if (listenFd < 0 || !localAddress(listenFd, address, bound)) {
        std::fprintf(stderr, "solochain-keywords: cannot listen on %s:%ld: %s\n", address.c_str(), port,
                     error.c_str());
        return 1;
    }
    const bool ipv6 = address.find(':') != std::string::npos;
    const KeywordService service(index, "http://" + (ipv6 ? "[" + address + "]" : address) + ":" +
                                            std::to_string(bound),
                                 webRoot.get());

    std::atomic<int> openConnections{0};
    ServerSettings settings;
    settings.listenFd = listenFd;
    settings.service = &service;
    settings.maxConnections = static_cast<int>(maxConnections);
    settings.idleTimeoutMs = idleTimeout * 1000;
    settings.headerTimeoutMs = headerTimeout * 1000;
    settings.openConnections = &openConnections;
    std::vector<std::unique_ptr<ServerLoop>> loops;
    for (long i = 0; i < threads; ++i) {
        loops.push_back(std::make_unique<ServerLoop>(settings));
        if (!loops.back()->init(error)) {
            std::fprintf(stderr, "solochain-keywords: cannot start: %s\n", error.c_str());
            return 1;
        }
    }
    std::vector<std::thread> workers;
    for (auto& loop : loops) workers.emplace_back([&loop] { loop->run(); });

    std::printf("listening on %s:%d\n", address.c_str(), bound);
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    for (auto& loop : loops) loop->stop();
    for (auto& worker : workers) worker.join();
    ::close(listenFd);
    return 0;
}
