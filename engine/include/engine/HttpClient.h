#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {

class HttpClient;
class HttpResponse;

class HttpRequest : public Object {
public:
    enum class Type { Get, Post };
    using Callback = std::function<void(HttpClient*, HttpResponse*)>;

    static HttpRequest* create();
    void setUrl(const std::string& url) { m_url = url; }
    const std::string& getUrl() const { return m_url; }
    void setRequestType(Type t) { m_type = t; }
    Type getRequestType() const { return m_type; }
    void setRequestData(const std::string& body) { m_body = body; }
    const std::string& getRequestData() const { return m_body; }
    void setResponseCallback(Callback cb) { m_callback = std::move(cb); }
    const Callback& getResponseCallback() const { return m_callback; }
    void setTag(const std::string& tag) { m_tag = tag; }
    const std::string& getTag() const { return m_tag; }

private:
    std::string m_url, m_body, m_tag;
    Type m_type = Type::Get;
    Callback m_callback;
};

class HttpResponse : public Object {
public:
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;
    HttpRequest* getHttpRequest() const { return m_request; }
    // True when a complete answer arrived (any status code).
    bool isSucceed() const { return m_succeed; }
    long getResponseCode() const { return m_code; }
    const std::string& getResponseData() const { return m_data; }
    // What went wrong when not succeeded (refused, timeout, too large, ...).
    const std::string& getErrorBuffer() const { return m_error; }

    void setSucceed(bool s) { m_succeed = s; }
    void setResponseCode(long c) { m_code = c; }
    std::string& data() { return m_data; }
    void setErrorBuffer(const std::string& e) { m_error = e; }

private:
    HttpRequest* m_request;  // retained
    bool m_succeed = false;
    long m_code = 0;
    std::string m_data, m_error;
};

// One shared client on libcurl. Requests run on a worker thread; every
// answer is delivered on the main thread (through the scheduler's queue),
// exactly once per request, also on failure. A default read timeout of 60 s
// (a stalled answer fails) and a body cap of 1 MiB keep a bad server from
// hanging the game or filling its memory.
class HttpClient {
public:
    static HttpClient* getInstance();
    // Stops and joins the worker; answers not yet delivered are dropped (their
    // callbacks never run). The worker hands answers to the director's
    // scheduler, so call this before Director::reset.
    static void destroyInstance();

    // Retains the request until its answer has been delivered.
    void send(HttpRequest* request);
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const { return m_connectTimeout; }
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead() const { return m_readTimeout; }
    void setMaxBodySize(size_t bytes);
    // Keeps cookies in a file; empty means "cookies.txt" in the writable folder.
    void enableCookies(const std::string& cookieFile = "");
    const std::string& getCookieFilename() const { return m_cookieFile; }
    // Requests sent whose answers have not been delivered yet.
    int pendingCount() const;

    // Percent-encodes every byte outside the unreserved set of a URI.
    static std::string escape(const std::string& bytes);

    struct Worker;
    ~HttpClient();

private:
    HttpClient();
    std::unique_ptr<Worker> m_worker;
    int m_connectTimeout = 30;
    int m_readTimeout = 60;
    size_t m_maxBody = 1 << 20;
    std::string m_cookieFile;
};

}  // namespace engine
