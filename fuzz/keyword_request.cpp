// The keyword service's request parser, fed what a client sends: the same
// bytes must give the same requests whether they come at once or in pieces
// (each piece in a fresh buffer, as the connection's input moves when it
// grows), every request taken must lie inside the bytes, and the caps hold.
//
// Input: one byte that picks the piece size, then the bytes of the stream.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "RequestParser.h"

namespace {

struct Outcome {
    RequestParser::State state;
    size_t consumed = 0;
    int failure = 0;
    std::string method, path, query;
    bool keepAlive = false, hasBody = false, acceptsGzip = false;

    bool operator==(const Outcome& o) const {
        return state == o.state && consumed == o.consumed && failure == o.failure && method == o.method &&
               path == o.path && query == o.query && keepAlive == o.keepAlive && hasBody == o.hasBody &&
               acceptsGzip == o.acceptsGzip;
    }
};

// Parses the requests of `stream` one after the other, giving the parser
// `piece` more bytes at a time.
std::vector<Outcome> parseAll(const std::string& stream, size_t piece) {
    std::vector<Outcome> outcomes;
    size_t start = 0;
    RequestParser parser;
    size_t have = 0;
    while (start < stream.size()) {
        have = std::min(stream.size() - start, have + piece);
        const std::string buffer = stream.substr(start, have); // a buffer of its own each time
        const RequestParser::State state = parser.feed(buffer.data(), buffer.size());
        if (state == RequestParser::State::Incomplete) {
            if (start + have == stream.size()) break;
            continue;
        }
        Outcome o{state};
        if (state == RequestParser::State::Failed) {
            o.failure = parser.failure();
            FUZZ_CHECK(o.failure == 400 || o.failure == 414 || o.failure == 431 || o.failure == 505);
            outcomes.push_back(o);
            break;
        }
        const HttpRequest& r = parser.request();
        o.consumed = parser.consumed();
        FUZZ_CHECK(o.consumed > 0 && o.consumed <= buffer.size() && buffer[o.consumed - 1] == '\n');
        FUZZ_CHECK(o.consumed <= 64 + RequestParser::kMaxRequestLine + 2 + RequestParser::kMaxHeaderBytes + 2);
        for (std::string_view view : {r.method, r.path, r.query})
            FUZZ_CHECK(view.empty() || (view.data() >= buffer.data() && view.data() + view.size() <= buffer.data() + o.consumed));
        FUZZ_CHECK(!r.method.empty());
        o.method = std::string(r.method);
        o.path = std::string(r.path);
        o.query = std::string(r.query);
        o.keepAlive = r.keepAlive;
        o.hasBody = r.hasBody;
        o.acceptsGzip = r.acceptsGzip;
        outcomes.push_back(o);
        start += o.consumed;
        have = 0;
        parser.reset();
    }
    return outcomes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t piece = 1 + data[0] % 16;
    const std::string stream(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<Outcome> whole = parseAll(stream, stream.size() + 1);
    FUZZ_CHECK(parseAll(stream, piece) == whole);
    return 0;
}
