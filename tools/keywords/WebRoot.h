#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>

#include "HttpText.h"

struct HttpRequest;

// A folder of static files served under "/" (the browser build of the
// game). Nothing outside the folder can be reached: no "." or ".."
// segment, no NUL, and no symbolic link that leads out of it.
class WebRoot {
public:
    // Where the body of an answer is still to be read from, after its head.
    struct FileBody {
        int fd = -1;
        off_t offset = 0;
        size_t length = 0;
        // The file came out shorter than its head promised: the connection
        // must end after what was sent.
        bool cut = false;
    };

    WebRoot() = default;
    WebRoot(const WebRoot&) = delete;
    WebRoot& operator=(const WebRoot&) = delete;
    ~WebRoot();

    bool open(const std::string& dir, std::string& error);

    // Appends the answer for a GET or HEAD of `path` (percent-decoded) to
    // `out` and returns its status. A large body is left in `body` for the
    // caller to send; a small one is appended to `out`.
    int answer(const HttpRequest& request, const std::string& path, httptext::Persistence persistence,
               std::string_view date, std::string& out, FileBody& body, size_t& bodyLength) const;

    static const char* contentType(std::string_view name);

private:
    int openBeneath(const std::string& relative) const;

    int m_dirFd = -1;
    std::string m_realDir;
};
