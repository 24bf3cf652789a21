#pragma once
// Fitting text to a width: the shared layout over any platform's fonts and
// line breaks. Linear in the length of the text: each character is measured
// once for an estimate, and only a line that may fit is measured exactly, so
// what fits is what the face draws.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FontFace;
class LineBreakFinder;

namespace text {

// Appends to lines the lines of one paragraph (no line feed), each at most
// maxWidth pixels wide as face measures it, trailing spaces dropped. Breaks
// between phrases come first; a phrase wider than a line is broken where the
// rules allow, and a piece that still does not fit between its characters.
// An empty paragraph gives one empty line.
void fitLines(FontFace& face, LineBreakFinder& breaks, std::string_view paragraph, int maxWidth,
              std::vector<std::string>& lines);

// line cut to the longest head that fits maxWidth with an ellipsis after it,
// or line itself when it fits whole. Keeps at least the ellipsis.
std::string ellipsize(FontFace& face, std::string_view line, int maxWidth);

}  // namespace text
}  // namespace engine
