#pragma once
#include <ctime>
#include <string>
#include <string_view>

// Small pieces of HTTP text shared by the parts of the service.
namespace httptext {

// `n` in decimal, with leading zeros up to `minDigits`; no printf, as it
// runs for every answer and log line.
void appendNumber(std::string& out, unsigned long long n, int minDigits = 1);

// Decodes %XX; a '%' not followed by two hexadecimal digits stays as it is.
// With `plusIsSpace` (query strings), '+' becomes a space.
void percentDecode(std::string_view text, bool plusIsSpace, std::string& out);

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::string formatDate(std::time_t when);
// Reads that form back; false for anything else.
bool parseDate(std::string_view text, std::time_t& when);

const char* reasonPhrase(int status);

// What the head of an answer says of its connection.
enum class Persistence {
    Close,             // "Connection: close": the server closes it after this answer
    KeepAlive,         // nothing said: HTTP/1.1 keeps a connection open unless told otherwise
    KeepAliveAnnounced // "Connection: keep-alive": an HTTP/1.0 client expects the close otherwise
};
// The persistence of an answer the server lets stay open or not, to a
// client of HTTP/1.minorVersion.
Persistence persistence(bool keepAlive, int minorVersion);

// The head of an answer up to and including the blank line. `extra` holds
// whole header lines ("Name: value\r\n"), or nothing. kNoLength leaves
// Content-Length out (a 304 has no body of its own).
constexpr size_t kNoLength = static_cast<size_t>(-1);
void appendHead(std::string& out, int status, std::string_view contentType, size_t contentLength,
                Persistence persistence, std::string_view date, std::string_view extra = {});

// A short text answer for an error status ("error 404\n"), head and body.
void appendError(std::string& out, int status, Persistence persistence, std::string_view date, bool withBody,
                 std::string_view extra = {});

} // namespace httptext
