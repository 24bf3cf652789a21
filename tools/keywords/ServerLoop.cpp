#include "ServerLoop.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "HttpRequest.h"
#include "HttpText.h"
#include "RequestParser.h"

namespace {

constexpr size_t kReadBuffer = 64 * 1024;
// A client that does not read its answers while it keeps sending requests
// is not read from until it has taken these bytes.
constexpr size_t kMaxPendingOut = 256 * 1024;
// After an answer that ends a connection with unread bytes behind it, the
// connection is read (and the bytes thrown away) this long, so that closing
// does not reset the connection before the client has the answer.
constexpr int64_t kLingerMs = 2000;
constexpr size_t kLingerBytes = 1024 * 1024;
// Refusals past the connection limit in flight at once; past that a
// connection is closed without an answer.
constexpr int kMaxRefusing = 256;

char g_listenerTag, g_wakeTag;

int64_t monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

double elapsedMs(const timespec& since) {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec - since.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec - since.tv_nsec) / 1e6;
}

} // namespace

struct Connection {
    int fd = -1;
    bool registered = false; // in the epoll set
    uint32_t events = 0;
    std::string in;   // bytes of requests not yet answered
    RequestParser parser;
    std::string out;  // answer bytes not yet sent
    size_t outSent = 0;
    WebRoot::FileBody file;
    bool closeAfterWrite = false;
    bool peerClosed = false; // the client sent its last byte
    bool lingering = false;
    bool refused = false;
    bool unread = false;     // the client may have sent bytes that will never be read
    bool stalled = false;    // input waits until the answers before it are out
    size_t discarded = 0;

    // The deadline list it waits on, and its place there.
    ServerLoop::DeadlineList* list = nullptr;
    Connection* prev = nullptr;
    Connection* next = nullptr;
    int64_t deadline = 0;
    // The list of all connections.
    Connection* allPrev = nullptr;
    Connection* allNext = nullptr;

    size_t pending() const { return out.size() - outSent; }
    bool busy() const { return pending() > 0 || file.fd >= 0; }
};

namespace {

void unlink(Connection* c) {
    ServerLoop::DeadlineList* l = c->list;
    if (!l) return;
    (c->prev ? c->prev->next : l->head) = c->next;
    (c->next ? c->next->prev : l->tail) = c->prev;
    c->prev = c->next = nullptr;
    c->list = nullptr;
}

} // namespace

ServerLoop::ServerLoop(const ServerSettings& settings) : m_settings(settings), m_readBuffer(new char[kReadBuffer]) {
    m_headerWait.durationMs = settings.headerTimeoutMs;
    m_idleWait.durationMs = settings.idleTimeoutMs;
    m_lingerWait.durationMs = kLingerMs;
}

ServerLoop::~ServerLoop() {
    while (m_all) close(m_all);
    if (m_epoll >= 0) ::close(m_epoll);
    if (m_wake >= 0) ::close(m_wake);
    delete[] m_readBuffer;
}

bool ServerLoop::init(std::string& error) {
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_epoll < 0 || m_wake < 0) {
        error = std::strerror(errno);
        return false;
    }
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.ptr = &g_wakeTag;
    // Several loops wait on the one listening socket; EPOLLEXCLUSIVE wakes
    // one of them per connection rather than all.
    epoll_event listen{};
    listen.events = EPOLLIN | EPOLLEXCLUSIVE;
    listen.data.ptr = &g_listenerTag;
    if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &wake) != 0 ||
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_settings.listenFd, &listen) != 0) {
        error = std::strerror(errno);
        return false;
    }
    m_listening = true;
    // Accepted sockets take TCP_NODELAY from the listening one: set here
    // once, it saves a system call on every connection.
    const int one = 1;
    m_noDelayInherited = setsockopt(m_settings.listenFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) == 0;
    return true;
}

void ServerLoop::stop() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
}

int ServerLoop::nextTimeoutMs() const {
    int64_t next = m_now + 1000; // the log is written at least once a second
    for (const DeadlineList* l : {&m_headerWait, &m_idleWait, &m_lingerWait})
        if (l->head && l->head->deadline < next) next = l->head->deadline;
    if (m_listenPausedUntil && m_listenPausedUntil < next) next = m_listenPausedUntil;
    if (m_stopping && m_stopDeadline < next) next = m_stopDeadline;
    return next <= m_now ? 0 : static_cast<int>(next - m_now);
}

void ServerLoop::run() {
    epoll_event events[256];
    m_now = monotonicMs();
    m_clock.update();
    m_lastFlush = m_now;
    while (!(m_stopping && !m_all)) {
        const int n = epoll_wait(m_epoll, events, 256, nextTimeoutMs());
        m_now = monotonicMs();
        m_clock.update();
        bool stopAsked = false;
        for (int i = 0; i < n; ++i) {
            void* tag = events[i].data.ptr;
            if (tag == &g_listenerTag) {
                acceptAll();
            } else if (tag == &g_wakeTag) {
                uint64_t count;
                [[maybe_unused]] const ssize_t r = ::read(m_wake, &count, sizeof count);
                stopAsked = true;
            } else {
                onEvent(static_cast<Connection*>(tag), events[i].events);
            }
        }
        // Only after the batch: stopping closes connections that later
        // events of the same batch may still name.
        if (stopAsked && !m_stopping) beginStop();
        expire();
        if (m_now - m_lastFlush >= 1000) {
            m_log.flush();
            m_lastFlush = m_now;
        }
    }
    m_log.flush();
}

void ServerLoop::acceptAll() {
    for (int i = 0; i < 64; ++i) {
        const int fd = accept4(m_settings.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: stop taking connections for a moment
                // rather than spin on the one that cannot be taken.
                epoll_ctl(m_epoll, EPOLL_CTL_DEL, m_settings.listenFd, nullptr);
                m_listening = false;
                m_listenPausedUntil = m_now + 100;
            }
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        if (m_settings.openConnections->fetch_add(1, std::memory_order_relaxed) >= m_settings.maxConnections) {
            m_settings.openConnections->fetch_sub(1, std::memory_order_relaxed);
            refuse(fd);
            continue;
        }
        if (!m_noDelayInherited) {
            const int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        }
        auto* c = new Connection;
        c->fd = fd;
        c->allNext = m_all;
        if (m_all) m_all->allPrev = c;
        m_all = c;
        // A new connection has as long for its first request head as any head.
        wait(c, m_headerWait);
        // The listening socket defers accepting until the request has come,
        // so it is usually there already: answered without a trip through
        // epoll, a one-request connection never joins the epoll set.
        onReadable(c);
    }
}

void ServerLoop::refuse(int fd) {
    std::string answer;
    httptext::appendError(answer, 503, httptext::Persistence::Close, m_clock.httpDate(), true, "Retry-After: 1\r\n");
    if (m_refusing >= kMaxRefusing) {
        [[maybe_unused]] const ssize_t n = ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        ::close(fd);
        return;
    }
    ++m_refusing;
    auto* c = new Connection;
    c->fd = fd;
    c->refused = true;
    c->allNext = m_all;
    if (m_all) m_all->allPrev = c;
    m_all = c;
    c->out = std::move(answer);
    c->closeAfterWrite = true;
    c->unread = true;
    watch(c, EPOLLIN | EPOLLRDHUP);
    wait(c, m_idleWait);
    flush(c);
}

void ServerLoop::watch(Connection* c, uint32_t events) {
    if (c->registered && c->events == events) return;
    epoll_event e{};
    e.events = events;
    e.data.ptr = c;
    epoll_ctl(m_epoll, c->registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c->fd, &e);
    c->registered = true;
    c->events = events;
}

void ServerLoop::wait(Connection* c, DeadlineList& list) {
    unlink(c);
    c->list = &list;
    c->deadline = m_now + list.durationMs;
    c->prev = list.tail;
    (list.tail ? list.tail->next : list.head) = c;
    list.tail = c;
}

void ServerLoop::onEvent(Connection* c, uint32_t events) {
    if (events & EPOLLERR) return close(c);
    if (c->lingering) return drain(c);
    if ((events & EPOLLOUT) && !(flush(c) && settle(c))) return;
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP)) onReadable(c);
}

void ServerLoop::onReadable(Connection* c) {
    if (c->peerClosed || c->closeAfterWrite) {
        // Nothing more is taken from this client; only hang-ups matter now.
        watch(c, c->busy() ? static_cast<uint32_t>(EPOLLOUT) : 0u);
        return;
    }
    const ssize_t n = ::recv(c->fd, m_readBuffer, kReadBuffer, 0);
    if (n < 0) {
        if (errno != EAGAIN && errno != EINTR) return close(c);
        if (!c->registered) watch(c, EPOLLIN | EPOLLRDHUP);
        return;
    }
    if (n == 0) {
        c->peerClosed = true;
        // What came before the end is still answered.
        if (!c->busy() && c->in.empty()) return close(c);
        c->closeAfterWrite = true;
        process(c);
        return;
    }
    const bool wasEmpty = c->in.empty();
    c->in.append(m_readBuffer, static_cast<size_t>(n));
    if (wasEmpty && !c->busy()) wait(c, m_headerWait); // the head of a new request has begun
    process(c);
}

bool ServerLoop::process(Connection* c) {
    size_t offset = 0;
    c->stalled = false;
    while (offset < c->in.size() && !c->closeAfterWrite) {
        if (c->file.fd >= 0 || c->pending() >= kMaxPendingOut) {
            c->stalled = true;
            break;
        }
        const RequestParser::State state = c->parser.feed(c->in.data() + offset, c->in.size() - offset);
        if (state == RequestParser::State::Incomplete) break;
        if (state == RequestParser::State::Failed) {
            httptext::appendError(c->out, c->parser.failure(), httptext::Persistence::Close, m_clock.httpDate(), true);
            m_log.add(m_clock, "-", "-", c->parser.failure(), 10, 0.0);
            c->closeAfterWrite = true;
            c->unread = true;
            offset = c->in.size();
            break;
        }
        answerRequest(c, offset);
    }
    if (c->peerClosed) c->closeAfterWrite = true;
    if (c->closeAfterWrite && offset < c->in.size()) c->unread = true;
    if (offset == c->in.size()) {
        c->in.clear();
        if (c->in.capacity() > 4096) std::string().swap(c->in);
    } else if (offset > 0) {
        c->in.erase(0, offset);
    }
    return flush(c) && settle(c);
}

void ServerLoop::answerRequest(Connection* c, size_t& offset) {
    timespec started{};
    clock_gettime(CLOCK_MONOTONIC, &started);
    const HttpRequest& request = c->parser.request();
    const bool keepAlive = request.keepAlive && !m_stopping && !c->peerClosed;
    KeywordService::Answer answer;
    m_settings.service->answer(request, keepAlive, m_clock.httpDate(), c->out, m_scratch, answer);
    m_log.add(m_clock, request.method, m_scratch.path, answer.status, answer.bodyLength, elapsedMs(started));
    c->file = answer.file;
    if (answer.close || !keepAlive) c->closeAfterWrite = true;
    if (answer.close && request.hasBody) c->unread = true;
    offset += c->parser.consumed();
    c->parser.reset();
    // A head that follows starts its own time.
    unlink(c);
}

bool ServerLoop::flush(Connection* c) {
    while (c->pending() > 0) {
        const ssize_t n = ::send(c->fd, c->out.data() + c->outSent, c->pending(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) break;
            close(c);
            return false;
        }
        c->outSent += static_cast<size_t>(n);
        if (c->list == &m_idleWait) wait(c, m_idleWait); // progress: the client is reading
    }
    if (c->pending() == 0) {
        c->out.clear();
        c->outSent = 0;
        if (c->out.capacity() > 16384) std::string().swap(c->out);
        while (c->file.fd >= 0 && c->file.length > 0) {
            const ssize_t n = sendfile(c->fd, c->file.fd, &c->file.offset, c->file.length);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) break;
            if (n <= 0) {
                // The file is gone or shorter than promised: the length sent
                // in the head cannot be kept, so the connection ends.
                close(c);
                return false;
            }
            c->file.length -= static_cast<size_t>(n);
            if (c->list == &m_idleWait) wait(c, m_idleWait);
        }
        if (c->file.fd >= 0 && c->file.length == 0) {
            ::close(c->file.fd);
            c->file = WebRoot::FileBody{};
        }
        // Requests that came behind a file or a long backlog are answered now.
        if (!c->busy() && c->stalled) return process(c);
    }
    if (!c->busy() && c->closeAfterWrite) {
        finishClose(c);
        return false;
    }
    return true;
}

// Where a connection waits once its input is answered as far as it can be.
bool ServerLoop::settle(Connection* c) {
    if (c->busy()) {
        // Reading goes on beside a short answer in flight, not behind a backlog.
        const bool read = !c->closeAfterWrite && !c->stalled;
        watch(c, EPOLLOUT | (read ? static_cast<uint32_t>(EPOLLIN | EPOLLRDHUP) : 0u));
        if (c->list != &m_idleWait) wait(c, m_idleWait);
        return true;
    }
    watch(c, EPOLLIN | EPOLLRDHUP);
    if (!c->in.empty()) {
        if (c->list != &m_headerWait) wait(c, m_headerWait);
    } else if (m_stopping) {
        close(c);
        return false;
    } else if (c->list != &m_idleWait) {
        wait(c, m_idleWait);
    }
    return true;
}

void ServerLoop::finishClose(Connection* c) {
    // Unread bytes at close would make the kernel reset the connection and
    // the client could lose the answer: read on a while, throwing them away.
    if (c->peerClosed || !c->unread) return close(c);
    ::shutdown(c->fd, SHUT_WR);
    c->lingering = true;
    c->in.clear();
    std::string().swap(c->in);
    watch(c, EPOLLIN | EPOLLRDHUP);
    wait(c, m_lingerWait);
    drain(c);
}

void ServerLoop::drain(Connection* c) {
    for (;;) {
        const ssize_t n = ::recv(c->fd, m_readBuffer, kReadBuffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        if (n <= 0) return close(c);
        c->discarded += static_cast<size_t>(n);
        if (c->discarded > kLingerBytes) return close(c);
    }
}

void ServerLoop::close(Connection* c) {
    unlink(c);
    (c->allPrev ? c->allPrev->allNext : m_all) = c->allNext;
    if (c->allNext) c->allNext->allPrev = c->allPrev;
    ::close(c->fd);
    c->fd = -1;
    if (c->file.fd >= 0) ::close(c->file.fd);
    if (c->refused) --m_refusing;
    else m_settings.openConnections->fetch_sub(1, std::memory_order_relaxed);
    delete c;
}

void ServerLoop::expire() {
    for (DeadlineList* l : {&m_headerWait, &m_idleWait, &m_lingerWait})
        while (l->head && l->head->deadline <= m_now) close(l->head);
    if (m_listenPausedUntil && m_listenPausedUntil <= m_now && !m_stopping) {
        epoll_event listen{};
        listen.events = EPOLLIN | EPOLLEXCLUSIVE;
        listen.data.ptr = &g_listenerTag;
        if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_settings.listenFd, &listen) == 0) m_listening = true;
        m_listenPausedUntil = 0;
    }
    if (m_stopping && m_now >= m_stopDeadline)
        while (m_all) close(m_all);
}

void ServerLoop::beginStop() {
    m_stopping = true;
    m_stopDeadline = m_now + m_settings.headerTimeoutMs + 1000;
    if (m_listening) epoll_ctl(m_epoll, EPOLL_CTL_DEL, m_settings.listenFd, nullptr);
    m_listening = false;
    m_listenPausedUntil = 0;
    // Requests already in the socket are answered (with "Connection:
    // close"); a connection with nothing pending ends now.
    for (Connection* c = m_all; c;) {
        Connection* next = c->allNext;
        if (!c->lingering && !c->busy() && !c->closeAfterWrite) {
            const ssize_t n = ::recv(c->fd, m_readBuffer, kReadBuffer, 0);
            if (n > 0) {
                c->in.append(m_readBuffer, static_cast<size_t>(n));
                process(c);
            } else if (c->in.empty() || n == 0) {
                close(c);
            }
        }
        c = next;
    }
}
