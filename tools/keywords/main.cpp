// solochain-keywords: the keyword service the game asks for the reading of a
// word its own dictionary does not know.
//
//   solochain-keywords [--listen ADDR] [--port N] [--data FILE]
//
// GET /keyword?word=WORD&mode=rss&ie=utf8 answers an RSS 1.0 document with one
// item per reading (none for an unknown word). The first line on stdout is
// "listening on ADDR:PORT", so a caller that asked for --port 0 learns the
// port. One line per request goes to stderr; it never holds the word.
#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "../common/ToolOptions.h"
#include "KeywordFeed.h"
#include "KeywordStore.h"

#ifndef SOLOCHAIN_KEYWORDS_DATA
#define SOLOCHAIN_KEYWORDS_DATA "keywords.db"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Each request is handled start to end on one worker thread.
thread_local Clock::time_point t_requestStart;
thread_local bool t_requestTimed = false;

void usage(FILE* to) {
    std::fprintf(to,
                 "usage: solochain-keywords [--listen ADDR] [--port N] [--data FILE]\n"
                 "  --listen ADDR  address to listen on (default 127.0.0.1)\n"
                 "  --port N       port (default 8690; 0 picks a free one)\n"
                 "  --data FILE    keyword data (default %s)\n",
                 SOLOCHAIN_KEYWORDS_DATA);
}

bool parsePort(const char* text, int& port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 0 || value > 65535) {
        std::fprintf(stderr, "solochain-keywords: bad port %s\n", text);
        return false;
    }
    port = static_cast<int>(value);
    return true;
}

// Paths come from the client: anything but printable ASCII is written as %XX
// so a request cannot forge or break log lines.
std::string loggable(const std::string& text) {
    if (text.empty()) return "-";
    return KeywordFeed::percentEncode(text, [](unsigned char c) { return c > 0x20 && c < 0x7F && c != '%'; });
}

void logRequest(const httplib::Request& req, const httplib::Response& res) {
    char when[32];
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&secs, &utc);
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &utc);

    char duration[32] = "-";
    if (t_requestTimed) {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t_requestStart).count();
        std::snprintf(duration, sizeof duration, "%.3fms", ms);
        t_requestTimed = false;
    }
    // req.path never holds the query, so the word stays out of the log.
    const std::string line = std::string(when) + "." + (millis < 100 ? (millis < 10 ? "00" : "0") : "") +
                             std::to_string(millis) + "Z " + loggable(req.method) + " " + loggable(req.path) + " " +
                             std::to_string(res.status) + " " + std::to_string(res.body.size()) + " " + duration +
                             "\n";
    // One write per line keeps lines from parallel workers whole.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// The library listens with a backlog of 5, so a burst of connections loses
// SYNs and waits a second for the retry. Linux lets a listening socket's
// backlog be raised by listening again.
class KeywordServer : public httplib::Server {
public:
    void widenBacklog() { ::listen(svr_sock_, SOMAXCONN); }
};

void badRequest(httplib::Response& res, const char* why) {
    res.status = 400;
    res.set_content(std::string("bad request: ") + why + "\n", "text/plain; charset=utf-8");
}

} // namespace

int main(int argc, char** argv) {
    std::string address = "127.0.0.1";
    int port = 8690;
    std::string data = SOLOCHAIN_KEYWORDS_DATA;
    const int status = tooloptions::parse(argc, argv,
                                          {
                                              {"--listen", [&](const char* v) { address = v; return true; }},
                                              {"--port", [&](const char* v) { return parsePort(v, port); }},
                                              {"--data", [&](const char* v) { data = v; return true; }},
                                          },
                                          usage);
    if (status >= 0) return status;

    KeywordStore store(data);
    std::string error;
    if (!store.check(error)) {
        std::fprintf(stderr, "solochain-keywords: cannot use keyword data %s: %s\n", data.c_str(), error.c_str());
        return 1;
    }

    // Block the stop signals before any thread starts, so every thread
    // inherits the mask and only the waiter below ever sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    KeywordServer server;
    // Headers and body go out in separate writes: without this a client that
    // keeps its connection waits for the delayed ACK on every answer.
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(1000);
    server.set_keep_alive_timeout(2);
    server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        t_requestStart = Clock::now();
        t_requestTimed = true;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_logger(logRequest);
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            res.set_content("error " + std::to_string(res.status) + "\n", "text/plain; charset=utf-8");
    });

    std::string base;
    server.Get("/keyword", [&store, &base](const httplib::Request& req, httplib::Response& res) {
        if (!req.has_param("word")) return badRequest(res, "no word");
        const std::string word = req.get_param_value("word");
        if (word.empty()) return badRequest(res, "empty word");
        if (req.get_param_value("mode") != "rss") return badRequest(res, "mode must be rss");
        if (req.get_param_value("ie") != "utf8") return badRequest(res, "ie must be utf8");
        if (!KeywordFeed::isAcceptableWord(word)) return badRequest(res, "word is not valid UTF-8 text");
        std::vector<std::string> readings;
        if (!store.readings(word, readings)) {
            res.status = 500;
            res.set_content("keyword data unavailable\n", "text/plain; charset=utf-8");
            return;
        }
        res.set_content(KeywordFeed::build(base, word, readings), "application/rss+xml; charset=utf-8");
    });

    int bound = port;
    if (port == 0) {
        bound = server.bind_to_any_port(address);
    } else if (!server.bind_to_port(address, port)) {
        bound = -1;
    }
    if (bound <= 0) {
        std::fprintf(stderr, "solochain-keywords: cannot listen on %s:%d\n", address.c_str(), port);
        return 1;
    }
    server.widenBacklog();
    const bool ipv6 = address.find(':') != std::string::npos;
    base = "http://" + (ipv6 ? "[" + address + "]" : address) + ":" + std::to_string(bound);
    std::printf("listening on %s:%d\n", address.c_str(), bound);
    std::fflush(stdout);

    std::atomic<bool> listening{true};
    std::thread stopper([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        // stop() is a no-op until the accept loop runs: repeat until it has ended.
        while (listening.load()) {
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const bool ok = server.listen_after_bind();
    listening = false;
    pthread_kill(stopper.native_handle(), SIGTERM); // wakes the waiter if no signal came
    stopper.join();
    return ok ? 0 : 1;
}
