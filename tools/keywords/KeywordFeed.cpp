#include "KeywordFeed.h"

#include <cstdio>

namespace KeywordFeed {

namespace {

// The length of the character that starts at s[i] when it is well-formed
// UTF-8 of a character XML 1.0 allows; 0 otherwise.
size_t acceptableLength(const unsigned char* s, size_t n, size_t i) {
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
    if (i + len > n) return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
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
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(word, i, len);
            i += len;
        }
    }
    return out;
}

std::string xmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string percentEncode(const std::string& text, bool (*keep)(unsigned char)) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (keep(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::string percentEncode(const std::string& text) {
    return percentEncode(text, [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
               c == '_' || c == '~';
    });
}

std::string build(const std::string& base, const std::string& word, const std::vector<std::string>& readings) {
    const std::string title = xmlEscape(word);
    const std::string link = xmlEscape(base + "/keyword?word=" + percentEncode(word));

    std::string doc;
    doc.reserve(1024 + readings.size() * 512);
    doc += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<rdf:RDF xmlns=\"http://purl.org/rss/1.0/\""
           " xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\""
           " xmlns:hatena=\"http://www.hatena.ne.jp/info/xmlns#\">\n";
    doc += "<channel rdf:about=\"" + link + "\">\n";
    doc += "<title>" + title + "</title>\n";
    doc += "<link>" + link + "</link>\n";
    doc += "<description>" + std::to_string(readings.size()) + " reading(s)</description>\n";
    doc += "<items>\n<rdf:Seq>\n";
    for (size_t i = 0; i < readings.size(); ++i)
        doc += "<rdf:li rdf:resource=\"" + link + "#" + std::to_string(i + 1) + "\"/>\n";
    doc += "</rdf:Seq>\n</items>\n</channel>\n";
    for (size_t i = 0; i < readings.size(); ++i) {
        const std::string itemLink = link + "#" + std::to_string(i + 1);
        const std::string reading = xmlEscape(readings[i]);
        doc += "<item rdf:about=\"" + itemLink + "\">\n";
        doc += "<title>" + title + "</title>\n";
        doc += "<link>" + itemLink + "</link>\n";
        doc += "<description>" + title + " (" + reading + ")</description>\n";
        doc += "<hatena:furigana>" + reading + "</hatena:furigana>\n";
        doc += "</item>\n";
    }
    doc += "</rdf:RDF>\n";
    return doc;
}

} // namespace KeywordFeed
