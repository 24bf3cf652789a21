/*
 * Decides what each request gets and appends the head, and the body unless it comes from a file,
 * to the caller's buffer. answer settles method, request body and path in that order, then passes
 * on to keyword, to the web root or to a 404. keyword reads the query into the thread's Scratch,
 * collects readings from the index and builds the feed there before the head is written, because
 * the head states the feed's length. A Scratch must not be used by two threads at once.
 */
#include "KeywordService.h"

#include "HttpRequest.h"
#include "HttpText.h"
#include "KeywordFeed.h"
#include "KeywordIndex.h"

namespace {

const char* const kFeedType = "application/rss+xml; charset=utf-8";
const char* const kTextType = "text/plain; charset=utf-8";

// The first value of each wanted parameter, decoded as a form query is
// ("+" is a space). `found` tells a missing parameter from an empty one.
struct QueryParameter {
    // `value` is written only when the parameter turns up, so it can still hold an earlier
    // request's text while `found` is false.
    const char* name;
    std::string* value;
    bool found = false;
};

// For "word=a+b&mode=rss&word=c" this yields word "a b" and mode "rss"; the second word is
// ignored. Names are compared after decoding, so "w%6Frd" also counts as "word". A piece without
// "=" is found with an empty value.
template <size_t N>
void readQuery(std::string_view query, QueryParameter (&wanted)[N], std::string& key, std::string& value) {
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (piece.empty()) continue;
        const size_t eq = piece.find('=');
        httptext::percentDecode(piece.substr(0, eq), true, key);
        for (QueryParameter& p : wanted) {
            if (p.found || key != p.name) continue;
            httptext::percentDecode(eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1), true,
                                    value);
            // Swapping instead of copying hands the old buffer back to `value` for reuse by the
            // next parameter.
            p.value->swap(value);
            p.found = true;
        }
    }
}

} // namespace

// The index and the web root are only referred to, so both must outlive the service; webRoot may
// be null.
KeywordService::KeywordService(const KeywordIndex& index, std::string base, const WebRoot* webRoot)
    : m_index(index), m_base(std::move(base)), m_webRoot(webRoot) {}

void KeywordService::answer(const HttpRequest& request, bool keepAlive, std::string_view date, std::string& out,
                            Scratch& scratch, Answer& answer) const {
    using httptext::Persistence;
    answer = Answer{};
    // In a path "+" is an ordinary character, unlike in the query.
    httptext::percentDecode(request.path, false, scratch.path);
    const Persistence persistence = httptext::persistence(keepAlive, request.minorVersion);
    const bool get = request.method == "GET", head = request.method == "HEAD";
    // A body is never read: the connection cannot go on after one, since its
    // bytes would be taken for the next request.
    if (!get && !head) {
        answer.status = 405;
        answer.close = request.hasBody || !keepAlive;
        httptext::appendError(out, 405, answer.close ? Persistence::Close : persistence, date, true,
                              "Allow: GET, HEAD\r\n");
        // "error 405\n" is 10 bytes, as is the text for any three-digit status; the fixed 10s
        // below rest on this too and must follow a change in appendError.
        answer.bodyLength = 10;
        return;
    }
    if (request.hasBody) {
        answer.status = 400;
        answer.close = true;
        httptext::appendError(out, 400, Persistence::Close, date, !head);
        answer.bodyLength = head ? 0 : 10;
        return;
    }
    answer.close = !keepAlive;
    // The decoded path is compared, so "/%6Beyword" is answered here as well.
    if (scratch.path == "/keyword") return keyword(request, persistence, date, out, scratch, answer);
    if (m_webRoot) {
        answer.status =
            m_webRoot->answer(request, scratch.path, persistence, date, out, answer.file, answer.bodyLength);
        if (answer.file.cut) answer.close = true;
        return;
    }
    answer.status = 404;
    httptext::appendError(out, 404, persistence, date, !head);
    answer.bodyLength = head ? 0 : 10;
}

void KeywordService::keyword(const HttpRequest& request, httptext::Persistence persistence, std::string_view date,
                             std::string& out, Scratch& scratch, Answer& answer) const {
    const bool head = request.method == "HEAD";
    // The body's size goes into the head even for HEAD, while bodyLength, meant for the log,
    // counts only what is sent. answer.close is left as the caller set it, so a bad query does not
    // by itself end the connection.
    auto badRequest = [&](const char* why) {
        const std::string body = std::string("bad request: ") + why + "\n";
        answer.status = 400;
        answer.bodyLength = head ? 0 : body.size();
        httptext::appendHead(out, 400, kTextType, body.size(), persistence, date);
        if (!head) out += body;
    };
    QueryParameter wanted[] = {{"word", &scratch.word}, {"mode", &scratch.mode}, {"ie", &scratch.encoding}};
    readQuery(request.query, wanted, scratch.key, scratch.value);
    // `found` is tested before each value because the scratch strings survive from one request to
    // the next: without it, a query lacking "mode" could pass on the "rss" of the request before.
    if (!wanted[0].found) return badRequest("no word");
    if (scratch.word.empty()) return badRequest("empty word");
    if (!wanted[1].found || scratch.mode != "rss") return badRequest("mode must be rss");
    if (!wanted[2].found || scratch.encoding != "utf8") return badRequest("ie must be utf8");

    // Cleared ahead of the branch, so the repaired word below is written with no readings instead
    // of those of the previous request.
    scratch.readings.clear();
    std::string& feed = scratch.feed;
    feed.clear();
    if (KeywordFeed::isAcceptableWord(scratch.word)) {
        m_index.forEachReading(scratch.word, [&](std::string_view r) { scratch.readings.push_back(r); });
        KeywordFeed::append(feed, m_base, scratch.word, scratch.readings);
    } else {
        // Not UTF-8 text, or a NUL or control character inside: no keyword
        // can be spelt so, and the answer says just that.
        scratch.repairedWord = KeywordFeed::repaired(scratch.word);
        KeywordFeed::append(feed, m_base, scratch.repairedWord, scratch.readings);
    }
    answer.status = 200;
    answer.bodyLength = head ? 0 : feed.size();
    httptext::appendHead(out, 200, kFeedType, feed.size(), persistence, date);
    if (!head) out += feed;
    // A rare huge answer does not keep its memory.
    if (feed.capacity() > 64 * 1024) std::string().swap(feed);
}
