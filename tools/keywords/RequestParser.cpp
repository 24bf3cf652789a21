/*
 * Finds the end of an HTTP/1.x request head in a growing buffer, and only then reads its header
 * lines into the request. feed() steps over complete lines, checks the request line as soon as it
 * is whole and applies the caps; the blank line hands over to finish(), which parses the request
 * line again and walks the headers. Positions are kept as offsets from the start of data, so the
 * buffer may move between calls as long as the bytes already seen stay the same. These offsets
 * outlive a completed head, so reset() must come before the next request.
 */
#include "RequestParser.h"

#include <cstring>

namespace {

bool isTokenChar(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    // strchr also finds the string's terminating zero, so a zero byte has to be ruled out
    // separately.
    return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != 0;
}

// Visible ASCII and the bytes of UTF-8 text; no control characters.
bool isFieldChar(unsigned char c) { return c == '\t' || c >= 0x20; }

// b must be in lower case, since only a is folded. Setting bit 0x20 also turns a carriage return
// into '-', so callers reject control characters before they compare.
bool equalsIgnoringCase(std::string_view a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if ((a[i] | 0x20) != b[i]) return false;
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Calls each(element) for every element of a comma-separated header value.
template <typename Each>
void forEachListElement(std::string_view value, Each&& each) {
    // Empty elements in the middle are passed on: "a,,b" gives "a", "" and "b". A trailing comma
    // adds nothing, as "a," leaves an empty value that ends the loop.
    while (!value.empty()) {
        const size_t comma = value.find(',');
        each(trimmed(value.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
}

// "gzip" in an Accept-Encoding element, unless its weight is zero.
bool acceptsGzipElement(std::string_view element) {
    const size_t semicolon = element.find(';');
    const std::string_view coding = trimmed(element.substr(0, semicolon));
    if (!equalsIgnoringCase(coding, "gzip") && !equalsIgnoringCase(coding, "x-gzip")) return false;
    if (semicolon == std::string_view::npos) return true;
    std::string_view param = trimmed(element.substr(semicolon + 1));
    if (param.size() < 2 || (param[0] | 0x20) != 'q' || param[1] != '=') return true;
    param.remove_prefix(2);
    // q=0, q=0.0, q=0.00, q=0.000 refuse it.
    if (param.empty() || param[0] != '0') return true;
    // One other character makes the weight count as non-zero: "0.5" passes the dot and returns
    // true at the 5, while "0.00" runs to the end and is refused.
    for (size_t i = 1; i < param.size(); ++i)
        if (param[i] != '.' && param[i] != '0') return true;
    return false;
}

} // namespace

RequestParser::State RequestParser::feed(const char* data, size_t size) {
    while (m_scan < size) {
        const void* found = std::memchr(data + m_scan, '\n', size - m_scan);
        if (!found) {
            m_scan = size;
            break;
        }
        const size_t newline = static_cast<size_t>(static_cast<const char*>(found) - data);
        m_scan = newline + 1;
        size_t length = newline - m_lineStart;
        // Lines may end in CRLF or a bare LF. The length test keeps an empty line at offset 0 from
        // reading the byte before the buffer.
        if (length > 0 && data[newline - 1] == '\r') --length;
        const size_t lineStart = m_lineStart;
        m_lineStart = m_scan;

        if (m_requestStart == kNone) {
            // The limit counts bytes, not lines: 32 CRLF pairs end at 64 and pass, the next ends
            // at 66 and fails.
            if (length == 0) {
                // Empty lines before a request are allowed, a few of them.
                if (m_scan > 64) return fail(400);
                continue;
            }
            if (newline - lineStart > kMaxRequestLine) return fail(414);
            m_requestStart = lineStart;
            m_requestLineLength = length;
            if (!parseRequestLine(data + lineStart, length)) return State::Failed;
            m_headersStart = m_scan;
            continue;
        }
        if (length == 0) {
            m_end = m_scan;
            return finish(data);
        }
        // The blank line has already returned above, so it counts towards neither cap. The 100th
        // header line passes and the 101st fails; the bytes include line endings.
        if (++m_headerLines > kMaxHeaderLines || m_scan - m_headersStart > kMaxHeaderBytes) return fail(431);
    }
    // The line still open must not pass its cap either.
    if (m_requestStart == kNone) {
        if (size - m_lineStart > kMaxRequestLine) return fail(414);
    } else if (size - m_headersStart > kMaxHeaderBytes) {
        return fail(431);
    }
    return State::Incomplete;
}

// For "GET / HTTP/1.1" the spaces are at 3 and 5, so the target is the one byte at 4 and the
// version starts at 6. A further space would land in the version and break its length of 8. Each
// failure sets the status through fail() before the comma operator yields false.
bool RequestParser::parseRequestLine(const char* line, size_t length) {
    const std::string_view text(line, length);
    const size_t space1 = text.find(' ');
    const size_t space2 = space1 == std::string_view::npos ? space1 : text.find(' ', space1 + 1);
    if (space1 == 0 || space2 == std::string_view::npos || space2 == space1 + 1) return fail(400), false;
    const std::string_view method = text.substr(0, space1);
    const std::string_view target = text.substr(space1 + 1, space2 - space1 - 1);
    const std::string_view version = text.substr(space2 + 1);
    for (unsigned char c : method)
        if (!isTokenChar(c)) return fail(400), false;
    // The target is ASCII without spaces or controls; anything else must come percent-encoded.
    for (unsigned char c : target)
        if (c <= 0x20 || c >= 0x7F) return fail(400), false;
    if (version.size() != 8 || version.compare(0, 5, "HTTP/") != 0 || version[6] != '.' || version[5] < '0' ||
        version[5] > '9' || version[7] < '0' || version[7] > '9')
        return fail(400), false;
    // Only a well-formed version gets this far, so "HTTP/2.0" gives 505 but "HTTP/2" gives 400.
    if (version[5] != '1') return fail(505), false;
    m_request.method = method;
    m_request.minorVersion = version[7] - '0';
    m_request.keepAlive = m_request.minorVersion >= 1;
    const size_t question = target.find('?');
    m_request.path = target.substr(0, question);
    m_request.query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
    return true;
}

RequestParser::State RequestParser::finish(const char* data) {
    // The buffer may have moved since the request line came: take its views anew.
    parseRequestLine(data + m_requestStart, m_requestLineLength);
    bool lengthSeen = false, closeAsked = false, keepAliveAsked = false;
    std::string_view contentLength;
    size_t at = m_headersStart;
    while (at < m_end) {
        // m_end lies just past the newline of the blank line, so memchr finds a newline for every
        // line up to there.
        const char* lineEnd = static_cast<const char*>(std::memchr(data + at, '\n', m_end - at));
        size_t length = static_cast<size_t>(lineEnd - (data + at));
        if (length > 0 && lineEnd[-1] == '\r') --length;
        const std::string_view line(data + at, length);
        at = static_cast<size_t>(lineEnd - data) + 1;
        if (line.empty()) break;

        // No folded lines, no space before the colon, no control characters.
        const size_t colon = line.find(':');
        if (colon == 0 || colon == std::string_view::npos) return fail(400);
        const std::string_view name = line.substr(0, colon);
        // A space is no token character, so this loop turns away both "Host : x" and a folded line
        // that contains a colon; one without a colon has failed above.
        for (unsigned char c : name)
            if (!isTokenChar(c)) return fail(400);
        const std::string_view value = trimmed(line.substr(colon + 1));
        for (unsigned char c : value)
            if (!isFieldChar(c)) return fail(400);

        if (equalsIgnoringCase(name, "connection")) {
            forEachListElement(value, [&](std::string_view option) {
                if (equalsIgnoringCase(option, "close")) closeAsked = true;
                if (equalsIgnoringCase(option, "keep-alive")) keepAliveAsked = true;
            });
        } else if (equalsIgnoringCase(name, "content-length")) {
            if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) return fail(400);
            // Repeated lengths are compared as text, so "5" and "05" conflict. The digits are
            // never converted to a number, so a long value cannot overflow.
            if (lengthSeen && value != contentLength) return fail(400);
            lengthSeen = true;
            contentLength = value;
            if (value.find_first_not_of('0') != std::string_view::npos) m_request.hasBody = true;
        } else if (equalsIgnoringCase(name, "transfer-encoding")) {
            m_request.hasBody = true;
        } else if (equalsIgnoringCase(name, "accept-encoding")) {
            forEachListElement(value, [&](std::string_view element) {
                if (acceptsGzipElement(element)) m_request.acceptsGzip = true;
            });
        } else if (equalsIgnoringCase(name, "if-none-match")) {
            m_request.ifNoneMatch = value;
        } else if (equalsIgnoringCase(name, "if-modified-since")) {
            m_request.ifModifiedSince = value;
        }
    }
    // "close" wins over "keep-alive" when both are present. Otherwise 1.0 stays open only if
    // asked, and later minor versions keep the default set by parseRequestLine().
    if (closeAsked) m_request.keepAlive = false;
    else if (m_request.minorVersion == 0) m_request.keepAlive = keepAliveAsked;
    return State::Complete;
}
