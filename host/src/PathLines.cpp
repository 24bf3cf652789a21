/*
 * Splits a path after its slashes, then fills lines greedily with the pieces for as long as they
 * fit. Joining the lines gives the path back unchanged, and an empty path gives no lines.
 */
#include "PathLines.h"

namespace host {

std::vector<std::string> breakPathIntoLines(const std::string& path, float maxWidth,
                                            const std::function<float(const std::string&)>& width) {
    // The pieces: each name with the slash that follows it.
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash + 1;
        pieces.push_back(path.substr(start, end - start));
        start = end;
    }
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& piece : pieces) {
        // Without the empty check, an overlong first piece would push an empty line before itself.
        // With a limit of 10 characters, "/home/me/pics/a.jpg" becomes "/home/me/" and
        // "pics/a.jpg".
        if (!line.empty() && width(line + piece) > maxWidth) {
            lines.push_back(line);
            line.clear();
        }
        line += piece;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace host
