// The local keyword service under a burst: 1,000 lookups in flight at once,
// as from 1,000 players each sending one request on a connection of its own;
// every one answered, none lost or mixed up.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "../keywords/ServiceProcess.h"
#include "Reliability.h"
#include "engine/net/HttpClient.h"
#include "rules/KStringUtils.h"

using namespace reliability;

namespace {

// One connection's progress through the poll loop: it sends while `sent` is short of the request's
// size, then collects `answer` until the peer closes or an error sets `done`. `fd` is -1 whenever
// there is no descriptor left to close.
struct Lookup {
    int fd = -1;
    std::string request, answer;
    size_t sent = 0;
    bool done = false;
    const char* reading = "";
};

}  // namespace

TEST(ServiceLoad, AThousandLookupsAtOnceAllAnswered) {
    TempDir dir("service-load");
    ServiceProcess service;
    std::string error;
    ASSERT_TRUE(service.start((dir / "service.log").string(), error)) << error;

    struct Word {
        const char* word;
        const char* reading;  // "" for a word the service does not know
    } words[] = {
        {"東京", "とうきょう"}, {"林檎", "りんご"}, {"ないことばですよ", ""}, {"' or 1=1; --", ""},
        {"a&b#c?d/e\\f %", ""},
    };
    const int total = 1000;
    std::vector<Lookup> lookups(total);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(service.port()));
    for (int i = 0; i < total; ++i) {
        Lookup& l = lookups[i];
        // Five words taken in turn give 200 lookups each, and neighbours ask for different words:
        // lookup 7 takes words[2], lookup 8 words[3]. A known word's answer delivered to a
        // neighbour thus shows up as a wrong reading.
        const Word& w = words[i % std::size(words)];
        l.reading = w.reading;
        // Unescaped, the `&`, `#` or space in the last word would cut the value or the request
        // line short. `Connection: close` lets the end of the stream mark the end of the answer,
        // so no length has to be parsed.
        l.request = "GET /keyword?word=" + engine::HttpClient::escape(w.word) +
                    "&mode=rss&ie=utf8 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        l.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(l.fd, 0) << "socket " << i << ": " << std::strerror(errno);
        const int rc = ::connect(l.fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // A non-blocking connect normally reports EINPROGRESS; the loop below learns of its
        // completion when the socket turns writable.
        ASSERT_TRUE(rc == 0 || errno == EINPROGRESS) << "connect " << i << ": " << std::strerror(errno);
    }

    // Every connection open before the first answer is read: all in flight.
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(60);
    int open = total;
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        std::vector<pollfd> polls;
        // Finished lookups are left out of `polls`, so its indexes drift from those of `lookups`;
        // `owners` maps them back. The pointers hold because `lookups` is never resized.
        std::vector<Lookup*> owners;
        for (auto& l : lookups) {
            if (l.done) continue;
            // Only one direction is asked for: an idle socket is nearly always writable, so
            // waiting for POLLOUT after the request is sent would make the loop spin.
            polls.push_back({l.fd, static_cast<short>(l.sent < l.request.size() ? POLLOUT : POLLIN), 0});
            owners.push_back(&l);
        }
        // The 100 ms timeout brings the loop back to its deadline check even when no socket stirs.
        if (::poll(polls.data(), polls.size(), 100) <= 0) continue;
        for (size_t i = 0; i < polls.size(); ++i) {
            Lookup& l = *owners[i];
            if (!polls[i].revents) continue;
            if (l.sent < l.request.size()) {
                const ssize_t n = ::send(l.fd, l.request.data() + l.sent, l.request.size() - l.sent, MSG_NOSIGNAL);
                if (n > 0) l.sent += static_cast<size_t>(n);
                else if (n < 0 && errno != EAGAIN) l.done = true;
                continue;
            }
            char buf[16384];
            const ssize_t n = ::recv(l.fd, buf, sizeof buf, 0);
            if (n > 0) {
                l.answer.append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EAGAIN) {
                // Zero bytes means the service closed its side, so the answer is complete; EAGAIN
                // just waits for another round.
                l.done = true;
            }
            if (l.done) {
                ::close(l.fd);
                l.fd = -1;
                --open;
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    int answered = 0, wrong = 0;
    std::string firstProblem;
    for (auto& l : lookups) {
        // Closes whatever the deadline left open.
        if (l.fd >= 0) ::close(l.fd);
        if (l.answer.rfind("HTTP/1.1 200 ", 0) != 0) {
            if (firstProblem.empty()) firstProblem = "answer: " + l.answer.substr(0, 60);
            continue;
        }
        ++answered;
        const std::string reading =
            KStringUtils::getScrapeing(l.answer, "<hatena:furigana>", ".*?", "</hatena:furigana>");
        // An unknown word expects "", which is also what the scrape gives when no furigana element
        // is found.
        if (reading != l.reading) {
            ++wrong;
            if (firstProblem.empty()) firstProblem = std::string("read \"") + reading + "\" for \"" + l.reading + "\"";
        }
    }
    std::printf("%d lookups at once: %d answered in %.2f s\n", total, answered, seconds);
    EXPECT_EQ(total, answered) << firstProblem;
    EXPECT_EQ(0, wrong) << firstProblem;
    EXPECT_EQ(0, service.stop()) << "the service did not stop cleanly";
}
