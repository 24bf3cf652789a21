#include "WebLineBreakFinder.h"

#include <string>

#include "PageBridge.h"
#include "text/Utf8.h"

void WebLineBreakFinder::find(std::string_view paragraph, std::vector<Break>& out) {
    out.clear();
    if (paragraph.empty()) return;
    // The page counts in UTF-16 units: map each back to its byte.
    std::vector<size_t> byteAt;
    std::string text;
    for (size_t i = 0; i < paragraph.size();) {
        const engine::text::Utf8Char ch = engine::text::decodeUtf8(paragraph, i);
        const size_t units = ch.codePoint >= 0x10000 ? 2 : 1;
        for (size_t u = 0; u < units; ++u) byteAt.push_back(i);
        // Broken bytes go over as U+FFFD, one each, as the layout counts them.
        if (ch.codePoint == 0xFFFD && ch.length == 1)
            text += "\xEF\xBF\xBD";
        else
            text.append(paragraph.substr(i, ch.length));
        i += ch.length;
    }
    byteAt.push_back(paragraph.size());
    m_offsets.resize(byteAt.size());
    m_phrases.resize(byteAt.size());
    const int n = solochain_line_breaks(text.c_str(), m_offsets.data(), m_phrases.data(), static_cast<int>(m_offsets.size()));
    for (int i = 0; i < n; ++i) {
        const int at = m_offsets[i];
        if (at <= 0 || static_cast<size_t>(at) >= byteAt.size() - 1) continue;
        out.push_back({byteAt[static_cast<size_t>(at)], m_phrases[i] != 0});
    }
}
