#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/text/TextAlignment.h"

namespace engine {

class Texture;

// TrueType text, anchor (0.5, 0.5). With no box (box size 0 x 0) the content
// size is the text's own size: the widest line by the height of all lines.
// With a box the text is broken to its width (Japanese between phrases and
// never before small kana or closing marks, Latin text at spaces) and aligned
// inside it; the content size is the box. The size is known as soon as the
// text is set. A missing font draws nothing and measures 0 x 0.
class Label : public Node {
public:
    static Label* create(const std::string& text, const std::string& fontFile, float fontSize,
                         const Size& box = Size(0, 0), TextHAlignment hAlign = TextHAlignment::Left,
                         TextVAlignment vAlign = TextVAlignment::Top);
    // Starts opening, in the background, the font a label of fontFile at
    // fontSize draws with, for a scene about to be made, and sets it up for
    // text like sampleText (FontCache::prepare).
    static void prepareFont(const std::string& fontFile, float fontSize, const std::string& sampleText = {});
    ~Label() override;

    void setText(const std::string& text);
    // The whole text, also when it is drawn shrunk or cut to fit a width.
    const std::string& getText() const { return m_text; }
    void setTextColor(const Color4& c);
    const Color4& getTextColor() const { return m_textColor; }
    // Outline of `size` pixels around each glyph, drawn under the text.
    void setOutline(const Color4& color, int size);
    void setFontSize(float size);
    Size getBoxSize() const { return m_box; }
    void setAlignment(TextHAlignment a);
    // For text without a box: a line wider than width is drawn smaller, down
    // to smallestFontSize, and what is still too wide is cut with an ellipsis.
    // Width 0 lets the text take its own width again.
    void setFitWidth(float width, float smallestFontSize);
    // The size the text is drawn at: the font size, or less to fit a width.
    float getDrawnFontSize() const { return static_cast<float>(m_drawnPixels); }
    // Lines after breaking and fitting, as drawn.
    const std::vector<std::string>& getLines() const { return m_lines; }

    void draw(Renderer& renderer, const Transform& nodeToWorld) override;
    const char* getTypeName() const override { return "Label"; }
    std::string getDisplayedText() const override { return m_text; }
    bool showsText() const override { return true; }

    Label();

private:
    void relayout();
    void renderTexture();
    std::string m_text, m_font, m_fontPath;
    float m_fontSize = 12;
    Size m_box;
    TextHAlignment m_hAlign = TextHAlignment::Left;
    TextVAlignment m_vAlign = TextVAlignment::Top;
    Color4 m_textColor;
    Color4 m_outlineColor{0, 0, 0, 255};
    int m_outline = 0;
    float m_fitWidth = 0, m_smallestFontSize = 0;
    int m_drawnPixels = 0;  // font size of the lines, in whole pixels
    std::vector<std::string> m_lines;
    std::shared_ptr<Texture> m_cache;  // rendered text, until text or look changes
    int m_textureTop = 0;        // row of the whole text where the texture begins
    int m_fullTextHeight = 0;    // rows of the whole text, box included
    bool m_cacheDirty = true;
};

}  // namespace engine
