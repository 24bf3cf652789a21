#pragma once
// A bare TCP client for the keyword tests: sends exactly the bytes it is
// given and reads answers back one by one, so that tests can speak broken,
// slow, pipelined or oversized HTTP.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

struct RawAnswer {
    int status = 0; // 0: none came
    std::string head;
    std::string body;
    bool closes() const { return header("Connection") == "close"; }
    // The value of a header, its name matched in any case (a balancer may
    // send names in lower case).
    std::string header(const std::string& name) const {
        std::string lowerHead = head, lowerName = "\r\n" + name + ":";
        for (auto* s : {&lowerHead, &lowerName})
            for (char& ch : *s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const size_t at = lowerHead.find(lowerName);
        if (at == std::string::npos) return {};
        size_t start = at + lowerName.size();
        while (start < head.size() && head[start] == ' ') ++start;
        return head.substr(start, head.find("\r\n", start) - start);
    }
};

class RawClient {
public:
    using Clock = std::chrono::steady_clock;

    RawClient() = default;
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    RawClient(RawClient&& other) noexcept : m_fd(other.m_fd), m_in(std::move(other.m_in)) { other.m_fd = -1; }
    ~RawClient() { close(); }

    // Connects to 127.0.0.1:port; with `wait` false it returns before the
    // handshake ends (for opening thousands at once).
    bool connect(int port, bool wait = true) {
        close();
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (wait ? 0 : SOCK_NONBLOCK), 0);
        if (m_fd < 0) return false;
        const int one = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int rc = ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        if (rc == 0 || (!wait && errno == EINPROGRESS)) return true;
        close();
        return false;
    }

    // False once the server has closed or reset the connection.
    bool send(const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    // Reads one whole answer (head and Content-Length body; no body for a
    // HEAD request or a 304). status 0 when none came within the time.
    RawAnswer read(int timeoutMs = 5000, bool headRequest = false) {
        RawAnswer a;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        size_t end;
        while ((end = m_in.find("\r\n\r\n")) == std::string::npos)
            if (!fill(deadline)) return a;
        a.head = m_in.substr(0, end + 4);
        m_in.erase(0, end + 4);
        a.status = std::atoi(a.head.c_str() + 9);
        const std::string length = a.header("Content-Length");
        const size_t bodyLength = headRequest || a.status == 304 || length.empty() ? 0 : std::stoul(length);
        while (m_in.size() < bodyLength)
            if (!fill(deadline)) return RawAnswer{0, a.head, m_in};
        a.body = m_in.substr(0, bodyLength);
        m_in.erase(0, bodyLength);
        return a;
    }

    // True when the server ends the connection (end of stream or reset)
    // within the time, every byte before that thrown away.
    bool closedWithin(int timeoutMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < deadline) {
            if (!fill(deadline)) return m_eof;
            m_in.clear();
        }
        return false;
    }

    bool eof() const { return m_eof; }
    // Bytes received that are not yet part of a whole answer.
    size_t buffered() const { return m_in.size(); }
    int fd() const { return m_fd; }
    void close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        m_in.clear();
        m_eof = false;
    }

private:
    bool fill(Clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || m_fd < 0) return false;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        char buf[65536];
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        if (n <= 0) {
            m_eof = true;
            return false;
        }
        m_in.append(buf, static_cast<size_t>(n));
        return true;
    }

    int m_fd = -1;
    std::string m_in;
    bool m_eof = false;
};

// A loopback port that nothing listens on now (for a server the test starts
// on a port it must know beforehand).
// Binds a loopback socket to the port (0: any the kernel gives), lets it go
// again and returns the port it had, or -1 when the port was taken.
inline int bindAndRelease(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof a;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0;
    ::close(fd);
    return bound ? ntohs(a.sin_port) : -1;
}

// A loopback port that is free now and stays free for a test that binds it
// later (a service started, stopped and started again on it): taken below the
// kernel's range for the source ports of outgoing connections, so that no
// client of another test running at the same time can be handed it.
inline int freePort() {
    int ephemeralLow = 32768, ephemeralHigh = 60999;
    if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        if (std::fscanf(f, "%d %d", &ephemeralLow, &ephemeralHigh) != 2) ephemeralLow = 32768;
        std::fclose(f);
    }
    constexpr int kLowest = 10000;
    const int span = ephemeralLow - kLowest;
    static std::minstd_rand pick(static_cast<unsigned>(std::random_device{}()) ^ static_cast<unsigned>(::getpid()));
    for (int attempt = 0; span > 0 && attempt < 1000; ++attempt) {
        const int port = kLowest + static_cast<int>(pick() % static_cast<unsigned>(span));
        if (bindAndRelease(port) == port) return port;
    }
    // No room below the range: any port the kernel gives.
    return bindAndRelease(0);
}

inline std::string lookupRequest(const std::string& encodedWord, const std::string& extraHeaders = {}) {
    return "GET /keyword?word=" + encodedWord + "&mode=rss&ie=utf8 HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders +
           "\r\n";
}
