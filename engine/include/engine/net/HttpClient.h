#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

class HttpTransport;

// What came back for a request.
struct HttpResponse {
    // A complete answer arrived (any status); otherwise error says why not
    // (refused, timeout, too large, ...).
    bool completed = false;
    long status = 0;
    std::string body;
    std::string error;
};

// A GET and what to do with its answer. The client owns it once sent.
struct HttpRequest {
    std::string url;
    std::function<void(const HttpResponse&)> onResponse;
};

// The one HTTP client of the engine context. The platform's transport does
// the network work off the main thread; every answer is delivered on the
// main thread, exactly once per request (also on failure), never in the
// frame that follows the request at once. A default read timeout of 60 s (a stalled
// answer fails) and a body cap of 1 MiB keep a bad server from hanging the
// game or filling its memory. Requests still out when the client goes are
// dropped: their callbacks never run.
class HttpClient {
public:
    // The current engine context's client.
    static HttpClient* getInstance();
    explicit HttpClient(std::unique_ptr<HttpTransport> transport);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void send(HttpRequest request);
    void setConnectTimeout(int seconds);
    void setReadTimeout(int seconds);
    void setMaxBodySize(std::size_t bytes);
    // Keeps cookies in a file; empty means "cookies.txt" in the writable folder.
    void keepCookies(const std::string& cookieFile = "");
    const std::string& getCookieFile() const { return m_cookieFile; }
    // Requests sent whose answers have not been delivered yet.
    int pendingCount() const { return static_cast<int>(m_callbacks.size()); }
    // Blocks until the transport has answered every pending request (the
    // answers then wait in the main-thread queue), for at most seconds of
    // real time; false when some were still out then.
    bool waitForAnswers(double seconds);

    // Percent-encodes every byte outside the unreserved set of a URI.
    static std::string escape(const std::string& bytes);

private:
    struct Answered;
    void deliver(unsigned id, unsigned long sentFrame, const std::shared_ptr<HttpResponse>& response,
                 const std::string& url);

    std::unique_ptr<HttpTransport> m_transport;
    // Main thread only.
    std::map<unsigned, std::function<void(const HttpResponse&)>> m_callbacks;
    unsigned m_nextId = 1;
    unsigned long m_sent = 0;
    // Shared with the transport's threads: how many answers came back, and
    // whether this client is still there to take them.
    std::shared_ptr<Answered> m_answered;
    int m_connectTimeout = 30;
    int m_readTimeout = 60;
    std::size_t m_maxBody = 1 << 20;
    std::string m_cookieFile;
};

}  // namespace engine
