#include "AccessLog.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "HttpText.h"
#include "WallClock.h"

namespace {

constexpr size_t kBlock = 32 * 1024;

// Methods and paths come from the client: anything but printable ASCII is
// written as %XX so that a request cannot forge or break log lines.
void appendLoggable(std::string& out, std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    if (text.empty()) {
        out += '-';
        return;
    }
    for (unsigned char c : text) {
        if (c > 0x20 && c < 0x7F && c != '%') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
}

// " STATUS BYTES 0.012ms\n", the numbers written without printf: the log
// line is made for every answer.
void appendTail(std::string& out, int status, size_t bytes, double milliseconds) {
    out += ' ';
    if (status >= 0) httptext::appendNumber(out, static_cast<unsigned>(status));
    else out += std::to_string(status);
    out += ' ';
    httptext::appendNumber(out, bytes);
    out += ' ';
    if (milliseconds >= 0 && milliseconds < 1e12) {
        const auto micros = static_cast<unsigned long long>(milliseconds * 1000 + 0.5);
        httptext::appendNumber(out, micros / 1000);
        out += '.';
        httptext::appendNumber(out, micros % 1000, 3);
    } else {
        char text[48];
        std::snprintf(text, sizeof text, "%.3f", milliseconds);
        out += text;
    }
    out += "ms\n";
}

} // namespace

void AccessLog::add(const WallClock& clock, std::string_view method, std::string_view path, int status, size_t bytes,
                    double milliseconds) {
    clock.appendLogTime(m_buffer);
    m_buffer += ' ';
    appendLoggable(m_buffer, method.substr(0, 32));
    m_buffer += ' ';
    appendLoggable(m_buffer, path.substr(0, 256));
    appendTail(m_buffer, status, bytes, milliseconds);
    if (m_buffer.size() >= kBlock) flush();
}

void AccessLog::flush() {
    size_t written = 0;
    while (written < m_buffer.size()) {
        const ssize_t n = ::write(STDERR_FILENO, m_buffer.data() + written, m_buffer.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // a log that cannot be written does not stop the answers
        written += static_cast<size_t>(n);
    }
    m_buffer.clear();
}
