/*
 * Copies the text in one pass, looking one character ahead at each percent sign; inserted
 * arguments are not scanned again.
 */
#include "game/GameText.h"

#include <vector>

std::string GameText::format(const std::string& text, std::initializer_list<std::string> arguments) {
    const std::vector<std::string> args(arguments);
    size_t next = 0;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char conversion = text[i + 1];
        if (conversion == 's' || conversion == 'd') {
            if (next < args.size()) out += args[next];
            // Moves on even when no argument is left: "%d/%s" with only "5" gives "5/".
            ++next;
            ++i;
        } else if (conversion == '%') {
            out += '%';
            ++i;
        } else {
            // Only the percent sign is written; the next round copies what follows it.
            out += '%';
        }
    }
    return out;
}
