#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "AccessLog.h"
#include "KeywordService.h"
#include "WallClock.h"

struct Connection;

// What every loop of one server shares.
struct ServerSettings {
    int listenFd = -1;
    const KeywordService* service = nullptr;
    int maxConnections = 10000;
    int64_t headerTimeoutMs = 5000; // from a request's first byte (or the connect) to its blank line
    int64_t idleTimeoutMs = 15000;  // between requests, and while an answer waits for the client to read
    std::atomic<int>* openConnections = nullptr;
};

// One thread's event loop: it accepts from the shared listening socket and
// serves its connections start to end, reading and answering without ever
// blocking. Nothing is read that is not a request head; every answer goes
// out in one write when the client takes it.
class ServerLoop {
public:
    explicit ServerLoop(const ServerSettings& settings);
    ServerLoop(const ServerLoop&) = delete;
    ServerLoop& operator=(const ServerLoop&) = delete;
    ~ServerLoop();

    // False with `error` set when the loop cannot be made.
    bool init(std::string& error);
    // Serves until stop() and the last connection has ended.
    void run();
    // From any thread: stop accepting, answer what has arrived, then end.
    void stop();

    // A list of connections ordered by deadline. Every connection waits on
    // one list at a time, and all on a list wait equally long, so appending
    // keeps the order and only the front is ever due.
    struct DeadlineList {
        Connection* head = nullptr;
        Connection* tail = nullptr;
        int64_t durationMs = 0;
    };

private:
    void acceptAll();
    void refuse(int fd);
    void onEvent(Connection* c, uint32_t events);
    void onReadable(Connection* c);
    // Answers every complete request of the connection's input and keeps
    // the rest. False when the connection was closed.
    bool process(Connection* c);
    void answerRequest(Connection* c, size_t& offset);
    // Sends what is pending; false when the connection was closed.
    bool flush(Connection* c);
    void finishClose(Connection* c);
    void drain(Connection* c);
    void close(Connection* c);
    bool settle(Connection* c);
    void watch(Connection* c, uint32_t events);
    void wait(Connection* c, DeadlineList& list);
    void expire();
    void beginStop();
    int nextTimeoutMs() const;

    ServerSettings m_settings;
    int m_epoll = -1;
    int m_wake = -1;
    bool m_stopping = false;
    bool m_listening = false;
    bool m_noDelayInherited = false;
    int64_t m_now = 0;             // monotonic ms, taken once per wake-up
    int64_t m_listenPausedUntil = 0;
    int64_t m_stopDeadline = 0;
    int m_refusing = 0;
    Connection* m_all = nullptr;   // every open connection
    DeadlineList m_headerWait, m_idleWait, m_lingerWait;
    WallClock m_clock;
    AccessLog m_log;
    int64_t m_lastFlush = 0;
    KeywordService::Scratch m_scratch;
    char* m_readBuffer;
};
