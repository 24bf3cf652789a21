/*
 * Turns argv into Options in one pass from left to right, then checks the flags against each
 * other. Numbers and sizes go through two helpers that accept plain decimal digits only. The first
 * problem ends the parse with false and one message in error; the Options may be partly filled by
 * then, so they count only after true.
 */
#include "CommandLine.h"

#include <cerrno>
#include <cstdlib>

namespace {

// strtoull skips leading blanks and accepts a sign, turning "-1" into a huge value, so the first
// character has to be a digit. errno then catches overflow, and the end pointer catches trailing
// text such as the "k" in "10k". out may be written even when the result is false.
bool parseNumber(const std::string& text, unsigned long long max, unsigned long long& out) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtoull(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && out <= max;
}

// "640x1136" splits at the first x into 640 and 1136; a second x stays in the height's text and
// fails there. w and h change only when both sides are from 1 to 16384.
bool parseSize(const std::string& text, int& w, int& h) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    unsigned long long a = 0, b = 0;
    // Larger than any surface SDL will make.
    const unsigned long long limit = 16384;
    if (!parseNumber(text.substr(0, x), limit, a) || !parseNumber(text.substr(x + 1), limit, b)) return false;
    if (a == 0 || b == 0) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

}  // namespace

std::string usageText() {
    return "usage: solochain [--lang ja|en] [--size WxH] [--data-dir DIR] [--assets DIR]\n"
           "                 [--keyword-endpoint URL] [--show-ads] [--host native|java] [--verbose]\n"
           "                 [--out DIR]\n"
           "       solochain --headless --script FILE [--out DIR] [--seed N] [same flags]\n"
           "       solochain --version | --help\n";
}

bool parseCommandLine(int argc, const char* const* argv, Options& o, std::string& error) {
    o = Options();
    bool sawScript = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Moves i onto the value, so that the loop does not read it as the next flag.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                error = flag + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        std::string v;
        if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--version") {
            o.version = true;
        } else if (flag == "--lang") {
            if (!value(v)) return false;
            if (v != "ja" && v != "en") {
                error = "--lang takes ja or en, not '" + v + "'";
                return false;
            }
            o.lang = v;
        } else if (flag == "--size") {
            if (!value(v)) return false;
            if (!parseSize(v, o.width, o.height)) {
                error = "--size takes WxH in pixels, such as 640x1136, not '" + v + "'";
                return false;
            }
        } else if (flag == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (flag == "--assets") {
            if (!value(o.assetsDir)) return false;
        } else if (flag == "--keyword-endpoint") {
            if (!value(o.keywordEndpoint)) return false;
        } else if (flag == "--show-ads") {
            o.showAds = true;
        } else if (flag == "--host") {
            if (!value(v)) return false;
            if (v != "native" && v != "java") {
                error = "--host takes native or java, not '" + v + "'";
                return false;
            }
            o.javaHost = v == "java";
        } else if (flag == "--verbose") {
            o.verbose = true;
        } else if (flag == "--headless") {
            o.headless = true;
        } else if (flag == "--script") {
            if (!value(o.script)) return false;
            sawScript = true;
        } else if (flag == "--out") {
            if (!value(o.outDir)) return false;
        } else if (flag == "--seed") {
            if (!value(v)) return false;
            unsigned long long n = 0;
            // The limit is the largest 32-bit value, so the cast below loses nothing.
            if (!parseNumber(v, 0xFFFFFFFFull, n)) {
                error = "--seed takes a whole number from 0 to 4294967295, not '" + v + "'";
                return false;
            }
            o.seed = static_cast<uint32_t>(n);
        } else {
            error = "unknown argument '" + flag + "'";
            return false;
        }
    }
    // These two skip the checks between flags, but a bad argument anywhere on the line has already
    // been refused in the loop.
    if (o.help || o.version) return true;
    if (o.headless && (!sawScript || o.script.empty())) {
        error = "--headless needs --script FILE";
        return false;
    }
    // seed is an optional, so --seed 0 counts as given; sawScript does the same for a --script
    // with an empty value.
    if (!o.headless && (sawScript || o.seed)) {
        error = "--script and --seed go with --headless";
        return false;
    }
    return true;
}
