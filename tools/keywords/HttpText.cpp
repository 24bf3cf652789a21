/*
 * Turns numbers, dates, percent escapes and answer heads into HTTP text and reads some of it back.
 * The append functions add to the caller's string without clearing it, so a whole answer can grow
 * in one buffer, while percentDecode replaces what its output held. An error answer runs from
 * appendError, which knows the body's length, through appendHead, which takes its wording from
 * reasonPhrase and its digits from appendNumber. No state is kept between calls.
 */
#include "HttpText.h"

#include <cstdio>
#include <cstring>

namespace httptext {

namespace {

// The -1 lets percentDecode tell a malformed escape from a digit of value 0.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

// Digits come out last first, so they are written backwards from the end of the buffer. The loop
// body runs at least once, which gives "0" for zero, and goes on with zeros up to minDigits: 7
// with minDigits 3 becomes "007". Padding ends when the 24 bytes are full.
void appendNumber(std::string& out, unsigned long long n, int minDigits) {
    char digits[24];
    char* p = digits + sizeof digits;
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n || (digits + sizeof digits - p < minDigits && p > digits));
    out.append(p, static_cast<size_t>(digits + sizeof digits - p));
}

void percentDecode(std::string_view text, bool plusIsSpace, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text: "%41" passes at i = 0, as 2 < 3, and becomes "A",
        // while a trailing "%4" is copied as it is. Text is decoded once only, so "%2541" gives
        // "%41".
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += plusIsSpace && c == '+' ? ' ' : c;
    }
}

std::string formatDate(std::time_t when) {
    std::tm t{};
    gmtime_r(&when, &t);
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[t.tm_wday % 7], t.tm_mday,
                  kMonths[t.tm_mon % 12], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

bool parseDate(std::string_view text, std::time_t& when) {
    // The fixed length of 29 comes first because it keeps every offset used below inside the text.
    if (text.size() != 29 || text.substr(3, 2) != ", " || text.substr(25) != " GMT") return false;
    std::tm t{};
    int month = -1;
    for (int m = 0; m < 12; ++m)
        if (text.substr(8, 3) == kMonths[m]) month = m;
    auto number = [&](size_t at, size_t digits, int& value) {
        value = 0;
        for (size_t i = 0; i < digits; ++i) {
            const char c = text[at + i];
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        return true;
    };
    int day, year, hour, minute, second;
    if (month < 0 || !number(5, 2, day) || !number(12, 4, year) || !number(17, 2, hour) || !number(20, 2, minute) ||
        !number(23, 2, second) || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' || text[19] != ':' ||
        text[22] != ':')
        return false;
    t.tm_mday = day;
    t.tm_mon = month;
    t.tm_year = year - 1900;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // timegm takes the fields as UTC, which makes it the inverse of gmtime_r in formatDate
    // whatever the local time zone. `when` is written only on success.
    when = timegm(&t);
    return true;
}

const char* reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Error";
    }
}

Persistence persistence(bool keepAlive, int minorVersion) {
    if (!keepAlive) return Persistence::Close;
    return minorVersion == 0 ? Persistence::KeepAliveAnnounced : Persistence::KeepAlive;
}

void appendHead(std::string& out, int status, std::string_view contentType, size_t contentLength,
                Persistence persistence, std::string_view date, std::string_view extra) {
    out += "HTTP/1.1 ";
    appendNumber(out, static_cast<size_t>(status));
    out += ' ';
    out += reasonPhrase(status);
    // Each header brings the line break that ends the line before it. The last one therefore stays
    // open until the switch below closes it, so `extra` starts on a fresh line and the final break
    // makes the blank line.
    out += "\r\nDate: ";
    out += date;
    if (!contentType.empty()) {
        out += "\r\nContent-Type: ";
        out += contentType;
    }
    if (contentLength != kNoLength) {
        out += "\r\nContent-Length: ";
        appendNumber(out, contentLength);
    }
    switch (persistence) {
    case Persistence::Close: out += "\r\nConnection: close\r\n"; break;
    case Persistence::KeepAlive: out += "\r\n"; break;
    case Persistence::KeepAliveAnnounced: out += "\r\nConnection: keep-alive\r\n"; break;
    }
    out += extra;
    out += "\r\n";
}

void appendError(std::string& out, int status, Persistence persistence, std::string_view date, bool withBody,
                 std::string_view extra) {
    char body[32];
    const int len = std::snprintf(body, sizeof body, "error %d\n", status);
    // The length is announced even without a body, since a HEAD answer carries the headers a GET
    // would get.
    appendHead(out, status, "text/plain; charset=utf-8", static_cast<size_t>(len), persistence, date, extra);
    if (withBody) out.append(body, static_cast<size_t>(len));
}

} // namespace httptext
