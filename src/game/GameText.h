#pragma once
#include <initializer_list>
#include <string>

// Fills the placeholders of a localized format text. The texts come from a
// file, so the format is never handed to printf: each "%s" or "%d" takes the
// next argument as text (nothing once they run out), "%%" is one percent
// sign, and anything else stays as written.
class GameText {
public:
    static std::string format(const std::string& text, std::initializer_list<std::string> arguments);
};
