#include "engine/HttpClient.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "engine/Director.h"
#include "engine/EventLog.h"
#include "engine/Files.h"
#include "engine/Scheduler.h"
#include "engine/core/Value.h"

namespace engine {

HttpRequest* HttpRequest::create() {
    auto* r = new HttpRequest();
    r->autorelease();
    return r;
}

HttpResponse::HttpResponse(HttpRequest* request) : m_request(request) {
    if (m_request) m_request->retain();
}

HttpResponse::~HttpResponse() {
    if (m_request) m_request->release();
}

namespace {

const char* const kTooLarge = "response too large";

// What the worker needs of a request, copied on the main thread so that the
// worker never touches the reference-counted request itself.
struct Job {
    HttpRequest* request = nullptr;  // retained by send(); released on the main thread
    std::string url, body;
    HttpRequest::Type type = HttpRequest::Type::Get;
    int connectTimeout = 30;
    int readTimeout = 60;
    size_t maxBody = 1 << 20;
    std::string cookieFile;
};

// One transfer in flight on the worker.
struct Transfer {
    Job job;
    CURL* easy = nullptr;
    std::string data;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
};

// The outcome handed to the main thread.
struct Outcome {
    Job job;
    bool succeed = false;
    long code = 0;
    std::string data, error;
};

size_t writeBody(char* ptr, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->data.size() + n > t->job.maxBody) {
        t->tooLarge = true;
        return 0;  // aborts the transfer with a write error
    }
    t->data.append(ptr, n);
    return n;
}

HttpClient* s_instance = nullptr;
// Bumped by destroyInstance: answers queued for an older client are dropped.
std::atomic<unsigned> s_generation{0};

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct HttpClient::Worker {
    HttpClient* owner = nullptr;
    unsigned generation = 0;
    CURLM* multi = nullptr;
    CURLSH* share = nullptr;
    std::thread thread;
    std::mutex mutex;
    std::deque<Job> incoming;
    std::vector<HttpRequest*> orphans;  // requests still on the worker when it stopped
    std::atomic<bool> stopping{false};
    std::atomic<int> pending{0};
    std::set<Transfer*> active;  // worker thread only

    void run();
    void start(Transfer* t);
    void finish(Transfer* t, CURLcode code);
    void deliver(std::shared_ptr<Outcome> outcome);
};

void HttpClient::Worker::start(Transfer* t) {
    CURL* e = curl_easy_init();
    if (!e) {
        // Still answered: every request gets exactly one answer.
        auto outcome = std::make_shared<Outcome>();
        outcome->job = std::move(t->job);
        outcome->error = curl_easy_strerror(CURLE_OUT_OF_MEMORY);
        delete t;
        deliver(std::move(outcome));
        return;
    }
    t->easy = e;
    const Job& j = t->job;
    curl_easy_setopt(e, CURLOPT_URL, j.url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(j.connectTimeout));
    // A stalled answer: less than one byte a second for the read timeout.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(j.readTimeout));
    // A server that trickles just fast enough still ends here.
    curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(j.connectTimeout + 2 * j.readTimeout));
    // Refuses early when the server announces a body over the cap.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(j.maxBody));
    if (j.type == HttpRequest::Type::Post) {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(j.body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, j.body.c_str());
    }
    if (!j.cookieFile.empty()) {
        curl_easy_setopt(e, CURLOPT_SHARE, share);
        curl_easy_setopt(e, CURLOPT_COOKIEFILE, j.cookieFile.c_str());
        curl_easy_setopt(e, CURLOPT_COOKIEJAR, j.cookieFile.c_str());
    }
    active.insert(t);
    CURLMcode added = curl_multi_add_handle(multi, e);
    if (added != CURLM_OK) {
        std::snprintf(t->errorBuffer, sizeof t->errorBuffer, "%s", curl_multi_strerror(added));
        finish(t, CURLE_FAILED_INIT);
    }
}

void HttpClient::Worker::finish(Transfer* t, CURLcode code) {
    auto outcome = std::make_shared<Outcome>();
    outcome->job = std::move(t->job);
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &outcome->code);
    if (code == CURLE_OK) {
        outcome->succeed = true;
        outcome->data = std::move(t->data);
    } else if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        outcome->error = kTooLarge;
    } else {
        outcome->error = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code);
    }
    curl_multi_remove_handle(multi, t->easy);
    // Writes the cookie jar when cookies are on.
    curl_easy_cleanup(t->easy);
    active.erase(t);
    delete t;
    deliver(std::move(outcome));
}

void HttpClient::Worker::deliver(std::shared_ptr<Outcome> outcome) {
    unsigned gen = generation;
    Director::getInstance()->getScheduler()->performInMainThread([outcome, gen] {
        HttpRequest* request = outcome->job.request;
        outcome->job.request = nullptr;
        if (!request) return;
        if (!s_instance || gen != s_generation.load()) {
            request->release();
            return;
        }
        HttpClient* client = s_instance;
        Worker* w = client->m_worker.get();
        auto* response = new HttpResponse(request);
        response->setSucceed(outcome->succeed);
        response->setResponseCode(outcome->code);
        response->data() = std::move(outcome->data);
        response->setErrorBuffer(outcome->error);
        if (EventLog::enabled()) {
            EventLog::record("http", {{"phase", Value("response")},
                                      {"url", Value(outcome->job.url)},
                                      {"ok", Value(outcome->succeed)},
                                      {"status", Value(static_cast<int>(outcome->code))},
                                      {"error", Value(outcome->error)}});
        }
        // Counted down before the callback, so a callback that sends again
        // sees only what is really outstanding.
        w->pending.fetch_sub(1);
        HttpRequest::Callback cb = request->getResponseCallback();
        if (cb) cb(client, response);
        response->release();
        request->release();
    });
}

void HttpClient::Worker::run() {
    while (!stopping.load()) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            while (!incoming.empty()) {
                auto* t = new Transfer();
                t->job = std::move(incoming.front());
                incoming.pop_front();
                start(t);
            }
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            CURLcode code = msg->data.result;
            if (t) finish(t, code);
        }
        if (stopping.load()) break;
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }

    // Stopped: abandon what is still in flight; the main thread releases the
    // requests after joining.
    std::vector<HttpRequest*> dropped;
    for (Transfer* t : active) {
        curl_multi_remove_handle(multi, t->easy);
        curl_easy_cleanup(t->easy);
        dropped.push_back(t->job.request);
        delete t;
    }
    active.clear();
    std::lock_guard<std::mutex> lock(mutex);
    for (Job& j : incoming) dropped.push_back(j.request);
    incoming.clear();
    orphans = std::move(dropped);
}

HttpClient::HttpClient() : m_worker(std::make_unique<Worker>()) {
    globalInit();
    m_worker->owner = this;
    m_worker->generation = s_generation.load();
    m_worker->multi = curl_multi_init();
    m_worker->share = curl_share_init();
    // Only the worker thread uses the share, so it needs no locks.
    curl_share_setopt(m_worker->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    m_worker->thread = std::thread([w = m_worker.get()] { w->run(); });
}

HttpClient::~HttpClient() {
    m_worker->stopping.store(true);
    curl_multi_wakeup(m_worker->multi);
    if (m_worker->thread.joinable()) m_worker->thread.join();
    for (HttpRequest* r : m_worker->orphans)
        if (r) r->release();
    curl_multi_cleanup(m_worker->multi);
    curl_share_cleanup(m_worker->share);
}

HttpClient* HttpClient::getInstance() {
    if (!s_instance) s_instance = new HttpClient();
    return s_instance;
}

void HttpClient::destroyInstance() {
    if (!s_instance) return;
    HttpClient* c = s_instance;
    s_instance = nullptr;
    s_generation.fetch_add(1);
    delete c;
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    request->retain();
    Job j;
    j.request = request;
    j.url = request->getUrl();
    j.body = request->getRequestData();
    j.type = request->getRequestType();
    j.connectTimeout = m_connectTimeout;
    j.readTimeout = m_readTimeout;
    j.maxBody = m_maxBody;
    j.cookieFile = m_cookieFile;
    if (EventLog::enabled()) EventLog::record("http", {{"phase", Value("request")}, {"url", Value(j.url)}});
    m_worker->pending.fetch_add(1);
    {
        std::lock_guard<std::mutex> lock(m_worker->mutex);
        m_worker->incoming.push_back(std::move(j));
    }
    curl_multi_wakeup(m_worker->multi);
}

void HttpClient::setTimeoutForConnect(int seconds) { m_connectTimeout = seconds > 0 ? seconds : 1; }

void HttpClient::setTimeoutForRead(int seconds) { m_readTimeout = seconds > 0 ? seconds : 1; }

void HttpClient::setMaxBodySize(size_t bytes) { m_maxBody = bytes; }

void HttpClient::enableCookies(const std::string& cookieFile) {
    m_cookieFile = cookieFile.empty() ? Files::getInstance()->getWritablePath() + "cookies.txt" : cookieFile;
}

int HttpClient::pendingCount() const { return m_worker->pending.load(); }

std::string HttpClient::escape(const std::string& bytes) {
    globalInit();
    // libcurl ignores the handle here (7.82 and later).
    char* out = curl_easy_escape(nullptr, bytes.data(), static_cast<int>(bytes.size()));
    if (!out) return {};
    std::string s(out);
    curl_free(out);
    return s;
}

}  // namespace engine
