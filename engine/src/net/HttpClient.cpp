/*
 * Sends GET requests through a transport and hands their answers to callbacks on the main thread.
 * send() files the callback under an id and gives the transport a closure that may run on any
 * thread; the closure queues deliver(), which looks the callback up by that id. A mutex-guarded
 * record, shared with those closures so it can outlive the client, counts answers for
 * waitForAnswers().
 */
#include "engine/net/HttpClient.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engine/core/EngineContext.h"
#include "engine/core/EventLog.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Value.h"
#include "engine/files/Files.h"
#include "engine/platform/HttpTransport.h"
#include "engine/scene/Director.h"

namespace engine {

struct HttpClient::Answered {
    std::mutex mutex;
    std::condition_variable changed;
    unsigned long count = 0;
    bool open = true;  // false once the client is going: late answers are dropped
};

HttpClient* HttpClient::getInstance() { return &EngineContext::current().http(); }

HttpClient::HttpClient(std::unique_ptr<HttpTransport> transport)
    : m_transport(std::move(transport)), m_answered(std::make_shared<Answered>()) {}

HttpClient::~HttpClient() {
    {
        // Scoped so the mutex is free again before the transport goes: its destructor may join a
        // thread that is waiting for this lock in an answer's closure.
        std::lock_guard<std::mutex> lock(m_answered->mutex);
        m_answered->open = false;
    }
    // Stops the transport's threads; what they still held is dropped.
    m_transport.reset();
    m_callbacks.clear();
}

void HttpClient::send(HttpRequest request) {
    const unsigned id = m_nextId++;
    HttpTransport::Request out;
    out.url = request.url;
    out.connectTimeout = m_connectTimeout;
    out.readTimeout = m_readTimeout;
    out.maxBody = m_maxBody;
    out.cookieFile = m_cookieFile;
    if (EventLog::enabled()) EventLog::record("http", {{"phase", Value("request")}, {"url", Value(request.url)}});
    // Filed and counted before get(), because a transport may answer inside that call, as the
    // offline one does.
    m_callbacks[id] = std::move(request.onResponse);
    ++m_sent;
    const unsigned long sentFrame = Director::getInstance()->getFrameCount();
    std::shared_ptr<Answered> answered = m_answered;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    const std::string url = out.url;
    // The transport calls back on any thread; only the outcome crosses over,
    // the callback itself stays here on the main thread.
    m_transport->get(std::move(out), [this, id, sentFrame, answered, scheduler, url](HttpTransport::Outcome o) {
        std::lock_guard<std::mutex> lock(answered->mutex);
        if (!answered->open) return;
        auto response = std::make_shared<HttpResponse>();
        response->completed = o.completed;
        response->status = o.status;
        response->body = std::move(o.body);
        response->error = std::move(o.error);
        // Queued before the count goes up, so once waitForAnswers() sees the answer its delivery
        // has already reached the scheduler.
        scheduler->queueOnMainThread([this, id, sentFrame, response, url] { deliver(id, sentFrame, response, url); });
        ++answered->count;
        answered->changed.notify_all();
    });
}

void HttpClient::deliver(unsigned id, unsigned long sentFrame, const std::shared_ptr<HttpResponse>& response,
                         const std::string& url) {
    // Never in the frame that follows its request at once, however fast it
    // came: what the request's sender does in that frame sees no answer yet.
    Director* director = Director::getInstance();
    // A request sent at frame count 10 is put back in the queue while the count is 10 and
    // delivered from 11 on.
    if (director->getFrameCount() <= sentFrame) {
        director->getScheduler()->queueOnMainThread(
            [this, id, sentFrame, response, url] { deliver(id, sentFrame, response, url); });
        return;
    }
    auto it = m_callbacks.find(id);
    if (it == m_callbacks.end()) return;
    std::function<void(const HttpResponse&)> callback = std::move(it->second);
    // Gone before the callback, so one that sends again sees only what is
    // really outstanding.
    m_callbacks.erase(it);
    if (EventLog::enabled()) {
        EventLog::record("http", {{"phase", Value("response")},
                                  {"url", Value(url)},
                                  {"ok", Value(response->completed)},
                                  {"status", Value(static_cast<int>(response->status))},
                                  {"error", Value(response->error)}});
    }
    if (callback) callback(*response);
}

// True once every request sent so far has an outcome, failures included, and at once if none is
// open; false when time runs out first.
bool HttpClient::waitForAnswers(double seconds) {
    if (m_transport->answersOnlyWhileWaited()) {
        // Main thread only: the answers come in from inside the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (m_answered->count >= m_sent) return true;
            // Taken before the wait, so a pass that starts with no time left still polls once with
            // 0 before the final check.
            const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
            m_transport->waitForOutcomes(std::max(0.0, left));
            if (left <= 0) return m_answered->count >= m_sent;
        }
    }
    std::unique_lock<std::mutex> lock(m_answered->mutex);
    return m_answered->changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                        [this] { return m_answered->count >= m_sent; });
}

// Zero and negatives become 1, since curl takes 0 as its own default. Requests already sent keep
// their value.
void HttpClient::setConnectTimeout(int seconds) { m_connectTimeout = seconds > 0 ? seconds : 1; }

void HttpClient::setReadTimeout(int seconds) { m_readTimeout = seconds > 0 ? seconds : 1; }

void HttpClient::setMaxBodySize(std::size_t bytes) { m_maxBody = bytes; }

void HttpClient::keepCookies(const std::string& cookieFile) {
    m_cookieFile = cookieFile.empty() ? Files::getInstance()->getWritableFolder() + "cookies.txt" : cookieFile;
}

// For one URL component, not a whole address: '/', '&' and '%' are escaped too. Works byte by
// byte, so a UTF-8 é (C3 A9) becomes %C3%A9.
std::string HttpClient::escape(const std::string& bytes) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    // Unsigned, so that c >> 4 stays within 0 to 15 for bytes from 0x80 up; a negative char would
    // index outside kHex.
    for (unsigned char c : bytes) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        }
    }
    return out;
}

}  // namespace engine
