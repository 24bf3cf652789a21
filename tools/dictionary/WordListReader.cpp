/*
 * Loads a folder of EUC-JP word lists into UTF-8 entries. Each file is read whole, converted, cut
 * into lines and split at commas, and the needed fields are moved into a WordEntry. Malformed
 * lines are counted and skipped, while a folder or file that cannot be read ends the run with an
 * error. The counters and `out` are added to, not reset, so entries from earlier files remain
 * after a failure.
 */
#include "WordListReader.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

bool readFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = std::move(buffer).str();
    // Tests the input stream alone: an empty file sets the fail bit on `buffer`, yet counts as
    // read and yields an empty string.
    return !in.bad();
}

// Splits one UTF-8 line at commas; the word lists quote nothing.
void splitFields(const std::string& line, size_t begin, size_t end, std::vector<std::string>& fields) {
    fields.clear();
    size_t start = begin;
    // Runs up to and including `end`, which acts as a last comma, so the final field is stored
    // too. Empty fields are kept: "a,,b" gives three, and positions stay fixed.
    for (size_t i = begin; i <= end; ++i) {
        if (i == end || line[i] == ',') {
            fields.emplace_back(line, start, i - start);
            start = i + 1;
        }
    }
}

} // namespace

std::string eucJpToUtf8(const std::string& text, size_t& droppedLines) {
    iconv_t cd = iconv_open("UTF-8", "EUC-JP");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert EUC-JP");
    std::string out;
    // A two-byte character usually grows to three bytes, hence the factor 3/2; the extra 16 keep
    // the size above zero so that doubling it works.
    out.resize(text.size() * 3 / 2 + 16);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    size_t written = 0;
    while (inLeft > 0) {
        // Worked out anew on each pass, because resize may have moved the buffer.
        char* dst = out.data() + written;
        size_t outLeft = out.size() - written;
        const size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
        written = out.size() - outLeft;
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else {
            // EILSEQ or EINVAL (cut off at the end): drop the line being converted.
            size_t keep = 0;
            // Cuts the output back to the start of the bad line. With "ab\ncd" written before the
            // bad byte, the newline at 2 gives keep = 3, leaving "ab\n". The test for zero stops
            // `written - 1` from wrapping around.
            if (written > 0) {
                const size_t nl = out.rfind('\n', written - 1);
                keep = nl == std::string::npos ? 0 : nl + 1;
            }
            written = keep;
            // Skipping to the next newline counts a line once however many bad bytes it holds. A
            // newline byte is never part of a longer EUC-JP character, so the search cannot stop
            // inside one.
            const char* nl = static_cast<const char*>(std::memchr(in, '\n', inLeft));
            const size_t skip = nl ? static_cast<size_t>(nl - in) + 1 : inLeft;
            in += skip;
            inLeft -= skip;
            ++droppedLines;
            // Resets the converter's state before it goes on with the next line.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    out.resize(written);
    return out;
}

bool readWordLists(const std::string& folder, std::vector<WordEntry>& out, WordListStats& stats,
                   std::string& error) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".csv" && it->is_regular_file()) files.push_back(it->path());
    }
    if (ec) {
        error = "cannot read the word list folder " + folder + ": " + ec.message();
        return false;
    }
    if (files.empty()) {
        error = "no word lists (*.csv) in " + folder;
        return false;
    }
    // Directory order is unspecified; sorting makes the order of entries repeatable.
    std::sort(files.begin(), files.end());

    std::vector<std::string> fields;
    for (const auto& file : files) {
        std::string raw;
        if (!readFile(file, raw)) {
            error = "cannot read " + file.string();
            return false;
        }
        ++stats.files;
        size_t dropped = 0;
        const std::string text = eucJpToUtf8(raw, dropped);
        stats.badLines += dropped;
        // Dropped lines are missing from `text`, so the loop below cannot count them.
        stats.lines += dropped;
        for (size_t pos = 0; pos < text.size();) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            size_t lineEnd = end;
            // Accepts CRLF line ends; a line left empty is skipped without being counted.
            if (lineEnd > pos && text[lineEnd - 1] == '\r') --lineEnd;
            if (lineEnd > pos) {
                ++stats.lines;
                splitFields(text, pos, lineEnd, fields);
                // The reading is field 11, so a line needs at least twelve fields.
                if (fields.size() < 12 || fields[0].empty()) {
                    ++stats.badLines;
                } else {
                    WordEntry entry;
                    entry.surface = std::move(fields[0]);
                    // Text that is no number gives cost 0.
                    entry.cost = std::atoi(fields[3].c_str());
                    for (int i = 0; i < 4; ++i) entry.pos[i] = std::move(fields[4 + i]);
                    entry.reading = std::move(fields[11]);
                    out.push_back(std::move(entry));
                }
            }
            // Steps over the newline; after a last line without one, `pos` passes the size and the
            // loop ends.
            pos = end + 1;
        }
    }
    return true;
}
