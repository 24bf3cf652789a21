/*
 * Checks and escapes text, and writes the RSS document for one word and its readings.
 * isAcceptableWord and repaired share one UTF-8 decoder, so they agree on what is well-formed. The
 * document writer does not check its input: a word has to pass isAcceptableWord or go through
 * repaired first, or the XML may be malformed. append does the writing straight into the caller's
 * string, and build wraps it for callers that hold plain strings.
 */
#include "KeywordFeed.h"

#include "HttpText.h"

namespace KeywordFeed {

namespace {

// The length of the character that starts at s[i] when it is well-formed
// UTF-8 of a character XML 1.0 allows; 0 otherwise.
size_t acceptableLength(const unsigned char* s, size_t n, size_t i) {
    // The lead byte gives the length and the top bits of the code point, and each continuation
    // byte adds six more. For E3 81 82, cp goes from 0x3 to 0xC1 to 0x3042, and the result is 3.
    const unsigned char b = s[i];
    char32_t cp;
    size_t len;
    if (b < 0x80) {
        cp = b;
        len = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        cp = b & 0x1F;
        len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        cp = b & 0x0F;
        len = 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
        cp = b & 0x07;
        len = 4;
    } else {
        return 0; // continuation byte, C0/C1 overlong lead, or past U+10FFFF
    }
    // A character cut off by the end of the text is refused before its missing bytes are read.
    if (i + len > n) return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms of three and four bytes can only be seen in the finished value: E0 80 80
    // decodes to 0, below 0x800. Two-byte ones need no test here, as the leads C0 and C1 were
    // refused above.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    // This drops the control characters other than tab, line feed and carriage return, NUL among
    // them, and also U+FFFE and U+FFFF.
    const bool xmlChar = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                         (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
    return xmlChar ? len : 0;
}

} // namespace

bool isAcceptableWord(const std::string& word) {
    const auto* s = reinterpret_cast<const unsigned char*>(word.data());
    for (size_t i = 0; i < word.size();) {
        const size_t len = acceptableLength(s, word.size(), i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string repaired(const std::string& word) {
    const auto* s = reinterpret_cast<const unsigned char*>(word.data());
    std::string out;
    out.reserve(word.size() + 8);
    for (size_t i = 0; i < word.size();) {
        const size_t len = acceptableLength(s, word.size(), i);
        if (len == 0) {
            // These three bytes are U+FFFD in UTF-8. Only one input byte is skipped, so decoding
            // picks up again at the next possible lead: E3 81 followed by "a" gives two
            // replacements and then the "a", which is not swallowed.
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(word, i, len);
            i += len;
        }
    }
    return out;
}

void appendXmlEscaped(std::string& out, std::string_view text) {
    // Bytes are copied in runs rather than singly. For "a<b" the "<" at 1 flushes "a", adds the
    // reference and sets plain to 2; the append after the loop writes "b". `text` must not point
    // into `out`, whose buffer may move as it grows.
    size_t plain = 0; // start of the run of bytes that need no escape
    for (size_t i = 0; i < text.size(); ++i) {
        const char* ref;
        switch (text[i]) {
        case '&': ref = "&amp;"; break;
        case '<': ref = "&lt;"; break;
        case '>': ref = "&gt;"; break;
        case '"': ref = "&quot;"; break;
        case '\'': ref = "&apos;"; break;
        case '\t': ref = "&#9;"; break;
        case '\n': ref = "&#10;"; break;
        case '\r': ref = "&#13;"; break;
        default: continue;
        }
        out.append(text.data() + plain, i - plain);
        out += ref;
        plain = i + 1;
    }
    out.append(text.data() + plain, text.size() - plain);
}

std::string xmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    appendXmlEscaped(out, text);
    return out;
}

void appendPercentEncoded(std::string& out, std::string_view text, bool (*keep)(unsigned char)) {
    static const char* hex = "0123456789ABCDEF";
    // The unsigned type matters: a byte such as 0xE3 would be negative as a signed char and c >> 4
    // would index outside hex.
    for (unsigned char c : text) {
        if (keep(c)) {
            out += static_cast<char>(c);
        } else {
            const char escaped[3] = {'%', hex[c >> 4], hex[c & 0x0F]};
            out.append(escaped, 3);
        }
    }
}

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::string percentEncode(const std::string& text, bool (*keep)(unsigned char)) {
    std::string out;
    out.reserve(text.size() * 3);
    appendPercentEncoded(out, text, keep);
    return out;
}

std::string percentEncode(const std::string& text) { return percentEncode(text, isUnreserved); }

void append(std::string& doc, std::string_view base, std::string_view word, const std::vector<std::string_view>& readings) {
    // The escaped word and link are written once and copied from the
    // document itself where they recur.
    doc += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<rdf:RDF xmlns=\"http://purl.org/rss/1.0/\""
           " xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\""
           " xmlns:hatena=\"http://www.hatena.ne.jp/info/xmlns#\">\n"
           "<channel rdf:about=\"";
    // Positions are kept as offsets, not pointers or views, because doc reallocates while it
    // grows. They count from the start of doc, so text already in it does no harm.
    const size_t linkAt = doc.size();
    appendXmlEscaped(doc, base);
    doc += "/keyword?word=";
    appendPercentEncoded(doc, word, isUnreserved); // nothing in it needs an XML escape
    const size_t linkLength = doc.size() - linkAt;
    doc += "\">\n<title>";
    const size_t titleAt = doc.size();
    appendXmlEscaped(doc, word);
    const size_t titleLength = doc.size() - titleAt;
    auto link = [&] { doc.append(doc, linkAt, linkLength); };
    auto title = [&] { doc.append(doc, titleAt, titleLength); };
    doc += "</title>\n<link>";
    link();
    doc += "</link>\n<description>";
    httptext::appendNumber(doc, readings.size());
    doc += " reading(s)</description>\n<items>\n<rdf:Seq>\n";
    // These numbers must match those of the item loop below, since each rdf:li names its item by
    // the same link and "#1", "#2" and so on. Without readings the list is empty and the document
    // still complete.
    for (size_t i = 0; i < readings.size(); ++i) {
        doc += "<rdf:li rdf:resource=\"";
        link();
        doc += '#';
        httptext::appendNumber(doc, i + 1);
        doc += "\"/>\n";
    }
    doc += "</rdf:Seq>\n</items>\n</channel>\n";
    for (size_t i = 0; i < readings.size(); ++i) {
        doc += "<item rdf:about=\"";
        // The item's link includes its "#" number, so it is remembered apart from the channel's
        // link.
        const size_t itemLinkAt = doc.size();
        link();
        doc += '#';
        httptext::appendNumber(doc, i + 1);
        const size_t itemLinkLength = doc.size() - itemLinkAt;
        doc += "\">\n<title>";
        title();
        doc += "</title>\n<link>";
        doc.append(doc, itemLinkAt, itemLinkLength);
        doc += "</link>\n<description>";
        title();
        doc += " (";
        const size_t readingAt = doc.size();
        appendXmlEscaped(doc, readings[i]);
        const size_t readingLength = doc.size() - readingAt;
        doc += ")</description>\n<hatena:furigana>";
        doc.append(doc, readingAt, readingLength);
        doc += "</hatena:furigana>\n</item>\n";
    }
    doc += "</rdf:RDF>\n";
}

std::string build(const std::string& base, const std::string& word, const std::vector<std::string>& readings) {
    // The views borrow from `readings`, which outlives this call.
    const std::vector<std::string_view> views(readings.begin(), readings.end());
    std::string doc;
    doc.reserve(1024 + readings.size() * 512);
    append(doc, base, word, views);
    return doc;
}

} // namespace KeywordFeed
