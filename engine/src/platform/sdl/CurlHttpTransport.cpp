#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/files/SafeFiles.h"
#include "engine/net/CookieJar.h"
#include "engine/platform/HttpTransport.h"
#include "engine/platform/sdl/SdlPlatform.h"

namespace engine {
namespace sdl {

namespace {

const char* const kTooLarge = "response too large";
// A jar file larger than this is not one we wrote: it is not read.
constexpr std::size_t kMaxJarFile = 1 << 20;

struct Job {
    HttpTransport::Request request;
    HttpTransport::Done done;
};

// One transfer in flight on the worker; it owns its easy handle.
struct Transfer {
    Job job;
    CURL* easy = nullptr;
    std::string data;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {0};

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
    }
};

size_t writeBody(char* ptr, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->data.size() + n > t->job.request.maxBody) {
        t->tooLarge = true;
        return 0;  // aborts the transfer with a write error
    }
    t->data.append(ptr, n);
    return n;
}

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One worker thread owns a multi handle; the main thread only queues jobs
// and wakes it. The library, the handles and the thread are set up with the
// first request: a run that asks nothing of the network pays for none of it
// (the library's first set-up, its TLS included, takes some tenths of a
// millisecond).
class CurlHttpTransport : public HttpTransport {
public:
    CurlHttpTransport() = default;
    ~CurlHttpTransport() override {
        if (!m_multi) return;
        m_stopping.store(true);
        curl_multi_wakeup(m_multi);
        if (m_thread.joinable()) m_thread.join();
        curl_multi_cleanup(m_multi);
        curl_share_cleanup(m_share);
    }

    void get(Request request, Done done) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_multi) {
                globalInit();
                m_multi = curl_multi_init();
                m_share = curl_share_init();
                // Only the worker thread uses the share, so it needs no locks.
                curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
            }
            m_incoming.push_back(Job{std::move(request), std::move(done)});
            if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
        }
        curl_multi_wakeup(m_multi);
    }

private:
    void run();
    void start(std::unique_ptr<Transfer> t);
    void finish(Transfer* t, CURLcode code);
    void loadJar(CURL* e, const std::string& path);
    void keepJar(CURL* e);
    void giveJar(CURL* e);

    // The cookie jar, worker thread only. The library never opens the file:
    // it is read here (a regular file only) and written whole, capped.
    std::string m_jarPath;
    CookieJar m_jar;
    std::string m_jarSaved;

    CURLM* m_multi = nullptr;
    CURLSH* m_share = nullptr;
    std::thread m_thread;
    std::mutex m_mutex;
    std::deque<Job> m_incoming;
    std::atomic<bool> m_stopping{false};
    // Worker thread only; each easy handle points back at its transfer.
    std::map<Transfer*, std::unique_ptr<Transfer>> m_active;
};

void CurlHttpTransport::start(std::unique_ptr<Transfer> owned) {
    CURL* e = curl_easy_init();
    if (!e) {
        // Still answered: every request gets exactly one answer.
        Outcome o;
        o.error = curl_easy_strerror(CURLE_OUT_OF_MEMORY);
        Done done = std::move(owned->job.done);
        owned.reset();
        done(std::move(o));
        return;
    }
    Transfer* t = owned.get();
    t->easy = e;
    const Request& r = t->job.request;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(r.connectTimeout));
    // A stalled answer: less than one byte a second for the read timeout.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(r.readTimeout));
    // A server that trickles just fast enough still ends here.
    curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(r.connectTimeout + 2 * r.readTimeout));
    // Refuses early when the server announces a body over the cap.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBody));
    if (!r.cookieFile.empty()) {
        curl_easy_setopt(e, CURLOPT_SHARE, m_share);
        curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");  // cookies on, no file of the library's
        if (m_jarPath != r.cookieFile) loadJar(e, r.cookieFile);
    }
    m_active.emplace(t, std::move(owned));
    const CURLMcode added = curl_multi_add_handle(m_multi, e);
    if (added != CURLM_OK) {
        std::snprintf(t->errorBuffer, sizeof t->errorBuffer, "%s", curl_multi_strerror(added));
        finish(t, CURLE_FAILED_INIT);
    }
}

void CurlHttpTransport::finish(Transfer* t, CURLcode code) {
    Outcome o;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &o.status);
    if (code == CURLE_OK) {
        o.completed = true;
        o.body = std::move(t->data);
    } else if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        o.error = kTooLarge;
    } else {
        o.error = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code);
    }
    curl_multi_remove_handle(m_multi, t->easy);
    if (!t->job.request.cookieFile.empty()) keepJar(t->easy);
    Done done = std::move(t->job.done);
    m_active.erase(t);  // the transfer and its handle go
    done(std::move(o));
}

void CurlHttpTransport::giveJar(CURL* e) {
    curl_easy_setopt(e, CURLOPT_COOKIELIST, "ALL");
    for (const std::string& line : m_jar.cookies()) curl_easy_setopt(e, CURLOPT_COOKIELIST, line.c_str());
}

void CurlHttpTransport::loadJar(CURL* e, const std::string& path) {
    m_jarPath = path;
    std::string bytes;
    m_jar = CookieJar();
    if (safefiles::readRegularFile(path, bytes, kMaxJarFile) == safefiles::ReadStatus::Ok) m_jar.load(bytes);
    giveJar(e);
    m_jarSaved = m_jar.fileBytes();
}

// After a transfer: the cookies it left, capped, and saved when they changed.
void CurlHttpTransport::keepJar(CURL* e) {
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(e, CURLINFO_COOKIELIST, &list) != CURLE_OK) return;
    std::vector<std::string> lines;
    for (curl_slist* item = list; item; item = item->next) lines.emplace_back(item->data);
    curl_slist_free_all(list);
    if (m_jar.update(lines)) giveJar(e);
    const std::string bytes = m_jar.fileBytes();
    if (bytes != m_jarSaved && safefiles::replaceFile(m_jarPath, bytes, 0600)) m_jarSaved = bytes;
}

void CurlHttpTransport::run() {
    while (!m_stopping.load()) {
        {
            std::deque<Job> jobs;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                jobs.swap(m_incoming);
            }
            for (Job& j : jobs) {
                auto t = std::make_unique<Transfer>();
                t->job = std::move(j);
                start(std::move(t));
            }
        }
        int running = 0;
        curl_multi_perform(m_multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(m_multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            const CURLcode code = msg->data.result;
            if (t) finish(t, code);
        }
        if (m_stopping.load()) break;
        curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
    }
    // Stopped: what is still in flight is abandoned, its answer never given.
    for (auto& active : m_active) curl_multi_remove_handle(m_multi, active.first->easy);
    m_active.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_incoming.clear();
}

}  // namespace

std::unique_ptr<HttpTransport> makeHttpTransport() { return std::make_unique<CurlHttpTransport>(); }

}  // namespace sdl
}  // namespace engine
