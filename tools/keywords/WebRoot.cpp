/*
 * Turns a request path into a file below one folder and writes the HTTP answer for it. open must
 * succeed first, since it sets the directory descriptor and resolved path that later lookups start
 * from. answer rebuilds the path from its segments, has openBeneath open the result, then settles
 * redirect, compressed copy, validators and body in that order. Each step that ends early closes
 * the file itself; only a large body leaves with its descriptor still open. After open, requests
 * change no member.
 */
#include "WebRoot.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "HttpRequest.h"
#include "HttpText.h"
#include "KeywordFeed.h"

namespace {

// Bodies up to this size go out in the same write as their head.
constexpr size_t kInlineBody = 64 * 1024;

struct Type {
    const char* extension;
    const char* type;
};
// Extensions are written in lower case because equalsIgnoringCase folds only the requested name,
// not the table entry.
const Type kTypes[] = {
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"wasm", "application/wasm"},
    {"txt", "text/plain; charset=utf-8"},
    {"xml", "application/xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},
    {"mp3", "audio/mpeg"},
    {"ogg", "audio/ogg"},
    {"wav", "audio/wav"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
};

bool equalsIgnoringCase(std::string_view a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    // Setting bit 0x20 turns 'P' (0x50) into 'p' (0x70) and leaves digits such as the '2' of woff2
    // as they are, since they already have that bit.
    for (size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != b[i]) return false;
    return true;
}

// If-None-Match: "*" or a list of tags, weak or strong, compared weakly.
bool tagMatches(std::string_view header, const std::string& tag) {
    // Each pass takes one tag. For W/"5-a", "7-b" the first pass compares "5-a" with its quotes,
    // the second "7-b". Splitting at commas suits the tags made in answer, which hold only hex
    // digits, a dash and perhaps "-gz" between the quotes.
    while (!header.empty()) {
        while (!header.empty() && (header.front() == ' ' || header.front() == ',')) header.remove_prefix(1);
        if (header.empty()) break;
        if (header.front() == '*') return true;
        if (header.substr(0, 2) == "W/") header.remove_prefix(2);
        const size_t end = header.find(',');
        std::string_view one = header.substr(0, end);
        while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
        if (one == tag) return true;
        if (end == std::string_view::npos) break;
        // The comma stays in front and is skipped at the top of the next pass.
        header.remove_prefix(end);
    }
    return false;
}

} // namespace

WebRoot::~WebRoot() {
    if (m_dirFd >= 0) ::close(m_dirFd);
}

bool WebRoot::open(const std::string& dir, std::string& error) {
    m_dirFd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    char real[PATH_MAX];
    // A failed open skips realpath, so errno still tells about the call that failed.
    if (m_dirFd < 0 || !::realpath(dir.c_str(), real)) {
        error = std::strerror(errno);
        return false;
    }
    m_realDir = real;
    return true;
}

const char* WebRoot::contentType(std::string_view name) {
    const size_t dot = name.rfind('.');
    const size_t slash = name.rfind('/');
    // The dot must come after the last slash: in "v1.2/readme" it belongs to the folder, and the
    // name gets the default type.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        const std::string_view extension = name.substr(dot + 1);
        for (const Type& t : kTypes)
            if (equalsIgnoringCase(extension, t.extension)) return t.type;
    }
    return "application/octet-stream";
}

// Returns a descriptor the caller must close, or -1. The path has to be relative, because
// RESOLVE_BENEATH refuses absolute ones.
int WebRoot::openBeneath(const std::string& relative) const {
    open_how how{};
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; answer turns such files
    // away afterwards.
    how.flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, m_dirFd, relative.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
    // Kernels before 5.6: resolve the whole path and check where it ends.
    char real[PATH_MAX];
    const std::string full = m_realDir + "/" + relative;
    if (!::realpath(full.c_str(), real)) return -1;
    const std::string resolved = real;
    // The slash is part of the comparison so that a sibling does not pass: with the root /srv/web,
    // /srv/web2/a shares the bare prefix but is refused.
    if (resolved != m_realDir && resolved.compare(0, m_realDir.size() + 1, m_realDir + "/") != 0) {
        errno = EXDEV;
        return -1;
    }
    return ::open(real, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

int WebRoot::answer(const HttpRequest& request, const std::string& path, httptext::Persistence persistence,
                    std::string_view date, std::string& out, FileBody& body, size_t& bodyLength) const {
    const bool head = request.method == "HEAD";
    bodyLength = 0;
    auto error = [&](int status) {
        httptext::appendError(out, status, persistence, date, !head);
        bodyLength = head ? 0 : 10;
        return status;
    };
    // A NUL would end the name early once it is passed on as a C string. The later path.back()
    // also relies on the path not being empty.
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return error(400);

    // Every segment is a plain name: "." and ".." never reach the file system.
    std::string relative;
    size_t at = 1;
    // Empty segments are dropped, so "//a//b/" becomes "a/b", and its final slash then makes it
    // "a/b/index.html". Running up to and including path.size() is harmless: the last segment is
    // then empty.
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        const std::string_view segment(path.data() + at, slash - at);
        if (segment == "." || segment == "..") return error(400);
        if (!segment.empty()) {
            if (!relative.empty()) relative += '/';
            relative += segment;
        }
        at = slash + 1;
    }
    const bool wantsDirectory = path.back() == '/';
    if (wantsDirectory) relative += relative.empty() ? "index.html" : "/index.html";
    if (relative.empty()) return error(404);

    int fd = openBeneath(relative);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0) ::close(fd);
        return error(404);
    }
    // Without the final slash a browser would resolve the page's relative links against the parent
    // folder, hence the redirect.
    if (S_ISDIR(st.st_mode) && !wantsDirectory) {
        ::close(fd);
        // Made from the segments, not from what the client wrote: "//name"
        // would point a browser at the host "name".
        std::string location = "Location: /";
        location += KeywordFeed::percentEncode(relative, [](unsigned char ch) {
            return ch == '/' || ch == '-' || ch == '.' || ch == '_' || ch == '~' || (ch >= '0' && ch <= '9') ||
                   (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
        });
        location += "/\r\n";
        httptext::appendError(out, 301, persistence, date, !head, location);
        bodyLength = head ? 0 : 10;
        return 301;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        // A directory named index.html also ends here, as do devices and FIFOs, whose st_size
        // gives no usable length.
        return error(404);
    }

    // A compressed copy beside the file ("name.gz") goes to clients that take gzip.
    const char* type = contentType(relative);
    std::string encoding;
    // Descriptor and stat data are swapped together, so length, tag and date all describe the
    // bytes sent. The type was taken before from the plain name. If the copy is absent or not a
    // regular file, the plain one is served.
    if (request.acceptsGzip) {
        const int gz = openBeneath(relative + ".gz");
        struct stat gzStat {};
        if (gz >= 0 && ::fstat(gz, &gzStat) == 0 && S_ISREG(gzStat.st_mode)) {
            ::close(fd);
            fd = gz;
            st = gzStat;
            encoding = "Content-Encoding: gzip\r\n";
        } else if (gz >= 0) {
            ::close(gz);
        }
    }

    char tag[64];
    // Size and modification time in nanoseconds, both in hex: 255 bytes changed one second after
    // the epoch give "ff-3b9aca00". The suffix keeps the compressed form's tag distinct. The
    // longest result fits well within 64 bytes.
    std::snprintf(tag, sizeof tag, "\"%llx-%llx%s\"", static_cast<unsigned long long>(st.st_size),
                  static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull +
                      static_cast<unsigned long long>(st.st_mtim.tv_nsec),
                  encoding.empty() ? "" : "-gz");
    const std::string etag = tag;
    // These headers go out with both 200 and 304. Vary tells caches that the same address has two
    // encodings.
    std::string extra = "ETag: " + etag + "\r\nLast-Modified: " + httptext::formatDate(st.st_mtim.tv_sec) +
                        "\r\nCache-Control: no-cache\r\nVary: Accept-Encoding\r\nX-Content-Type-Options: nosniff\r\n" +
                        encoding;

    bool unchanged = false;
    // A tag list takes precedence: when it is present the date is ignored, even if no tag matches.
    if (!request.ifNoneMatch.empty()) {
        unchanged = tagMatches(request.ifNoneMatch, etag);
    } else if (!request.ifModifiedSince.empty()) {
        std::time_t since;
        // Dates are compared in whole seconds, as the header carries no fraction. since is read
        // only after parseDate succeeded.
        unchanged = httptext::parseDate(request.ifModifiedSince, since) && st.st_mtim.tv_sec <= since;
    }
    if (unchanged) {
        ::close(fd);
        httptext::appendHead(out, 304, {}, httptext::kNoLength, persistence, date, extra);
        return 304;
    }

    const size_t size = static_cast<size_t>(st.st_size);
    httptext::appendHead(out, 200, type, size, persistence, date, extra);
    // The head has already announced the size a GET would get, while bodyLength stays 0 because no
    // body follows.
    if (head) {
        ::close(fd);
        return 200;
    }
    bodyLength = size;
    if (size <= kInlineBody) {
        // out may already hold the head and earlier data, so the body is read straight into the
        // space added behind them.
        const size_t start = out.size();
        out.resize(start + size);
        size_t got = 0;
        while (got < size) {
            const ssize_t n = ::pread(fd, out.data() + start + got, size - got, static_cast<off_t>(got));
            // Both end of file and a read error stop the loop; got then tells how much is real.
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        ::close(fd);
        // A file that shrank while read: the promised length cannot be kept, so
        // the connection must end after what was read.
        if (got < size) {
            out.resize(start + got);
            body.cut = true;
        }
        return 200;
    }
    // From here the caller owns the descriptor and must close it once length bytes are sent.
    body.fd = fd;
    body.offset = 0;
    body.length = size;
    return 200;
}
