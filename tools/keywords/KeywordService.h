#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "HttpText.h"
#include "WebRoot.h"

class KeywordIndex;
struct HttpRequest;

// What the service answers to one complete request head:
//   GET|HEAD /keyword?word=WORD&mode=rss&ie=utf8   the keyword feed
//   GET|HEAD anything else                          a file of the web root, or 404
//   any other method                                405
// A request that announces a body is refused without reading the body.
// Shared by every loop thread; it keeps no state between requests.
class KeywordService {
public:
    // Scratch space of one thread, so that answering allocates little.
    struct Scratch {
        std::string path, key, value, word, mode, encoding, repairedWord, feed;
        std::vector<std::string_view> readings; // into the index, which outlives every answer
    };

    struct Answer {
        int status = 200;
        size_t bodyLength = 0;     // for the log
        bool close = false;        // the connection ends after this answer
        WebRoot::FileBody file;    // body still to be sent from a file
    };

    // `base` is the service's own address ("http://host:port"), for links.
    KeywordService(const KeywordIndex& index, std::string base, const WebRoot* webRoot);

    // Appends the answer's bytes to `out`. `keepAlive` is what the client
    // asked and the server allows; the answer may still close.
    void answer(const HttpRequest& request, bool keepAlive, std::string_view date, std::string& out,
                Scratch& scratch, Answer& answer) const;

private:
    void keyword(const HttpRequest& request, httptext::Persistence persistence, std::string_view date,
                 std::string& out, Scratch& scratch, Answer& answer) const;

    const KeywordIndex& m_index;
    std::string m_base;
    const WebRoot* m_webRoot;
};
