#pragma once
#include <string>
#include <vector>

#include "engine/Node.h"

namespace engine {

class Texture;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

// TrueType text, anchor (0.5, 0.5). With no box (dimensions 0 x 0) the
// content size is the text's own size: the widest line by the height of all
// lines. With a box the text is broken to its width (Japanese may break
// between any two characters, Latin text at spaces) and aligned inside it;
// the content size is the box. The size is known as soon as the text is set.
// A missing font draws nothing and measures 0 x 0.
class Label : public Node {
public:
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size(0, 0),
                                TextHAlignment hAlign = TextHAlignment::Left,
                                TextVAlignment vAlign = TextVAlignment::Top);
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setTextColor(const Color4& c);
    const Color4& getTextColor() const { return m_textColor; }
    // Outline of `size` pixels around each glyph, drawn under the text.
    void enableOutline(const Color4& color, int size);
    void setFontSize(float size);
    float getFontSize() const { return m_fontSize; }
    const std::string& getFontFile() const { return m_font; }
    void setDimensions(float width, float height);
    Size getDimensions() const { return m_dimensions; }
    void setHorizontalAlignment(TextHAlignment a);
    void setVerticalAlignment(TextVAlignment a);
    TextHAlignment getHorizontalAlignment() const { return m_hAlign; }
    TextVAlignment getVerticalAlignment() const { return m_vAlign; }
    // Lines after breaking, as drawn.
    std::vector<std::string> getLines() const { return m_lines; }

    void draw(Renderer& renderer, const Transform& nodeToWorld) override;
    const char* getTypeName() const override { return "Label"; }
    std::string getDisplayedText() const override { return m_text; }
    bool showsText() const override { return true; }

    Label();

private:
    void relayout();
    std::string m_text, m_font;
    float m_fontSize = 12;
    Size m_dimensions;
    TextHAlignment m_hAlign = TextHAlignment::Left;
    TextVAlignment m_vAlign = TextVAlignment::Top;
    Color4 m_textColor;
    Color4 m_outlineColor{0, 0, 0, 255};
    int m_outline = 0;
    std::vector<std::string> m_lines;
    Texture* m_cache = nullptr;  // rendered text, until text or look changes
    bool m_cacheDirty = true;
};

}  // namespace engine
