/*
 * Shows a few centred lines on a dark strip across the top of the window and removes them after a
 * fixed time. The text is assembled first, because the path line may be broken into several and
 * may lower the font size for the whole notice. The finished label's height then sets the strip's
 * height, and both are placed down from the top.
 */
#include "ShareNotice.h"

#include <algorithm>

#include "OverlayStyle.h"
#include "PathLines.h"
#include "engine/actions/Delay.h"
#include "engine/actions/RemoveFromParent.h"
#include "engine/actions/Sequence.h"
#include "engine/host/Overlay.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"

using engine::Color4;
using engine::Size;

namespace host {
namespace {

// One above the ranking overlay's 1000.
constexpr int kZ = 1001;
constexpr float kFontSize = 24;   // design units
constexpr float kMargin = 24;     // left and right of the text
constexpr float kPadding = 18;    // above and below it
constexpr float kTopGap = 40;     // between the window's top and the notice
constexpr float kSeconds = 3.0f;

// Measures with a throwaway label. The size is already in window pixels, so the label is made
// directly; OverlayStyle::label would scale it a second time.
float textWidth(const OverlayStyle& style, const std::string& text, float size) {
    engine::Label* probe = engine::Label::create(text, style.font(), size);
    return probe->getSize().width;
}

}  // namespace

void showShareNotice(const OverlayStyle& style, const std::vector<std::string>& lines, int pathLine) {
    const float s = style.scale();
    const Size win = engine::Director::getInstance()->getSceneSize();
    const float maxWidth = win.width - 2 * kMargin * s;
    float size = kFontSize * s;

    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> pieces{lines[i]};
        if (static_cast<int>(i) == pathLine) {
            // The lambda reads size by reference, but the breaks are all chosen at the starting
            // size, since size changes only in the loop below.
            pieces = breakPathIntoLines(lines[i], maxWidth, [&](const std::string& t) { return textWidth(style, t, size); });
            // A name wider than the window is made smaller rather than split.
            for (const std::string& piece : pieces) {
                const float w = textWidth(style, piece, size);
                // Width is taken as proportional to font size: a 1200-pixel name in a 600-pixel
                // space brings 24 down to 12. Later pieces are measured at the reduced size, so it
                // shrinks further only if one still does not fit. The floor of 8 keeps the text
                // from vanishing, though such a name may remain too wide.
                if (w > maxWidth) size = std::max(8.0f, size * maxWidth / w);
            }
        }
        // The break goes before a piece only once there is text, so the label does not start with
        // an empty line.
        for (const std::string& piece : pieces) text += (text.empty() ? "" : "\n") + piece;
    }

    engine::Label* label = engine::Label::create(text, style.font(), size, Size(0, 0),
                                                        engine::TextHAlignment::Center);
    label->setTextColor(Color4(255, 255, 255, 255));
    const float height = label->getSize().height + 2 * kPadding * s;
    const float top = win.height - kTopGap * s;

    engine::Node* notice = engine::Node::create();
    engine::ColorLayer* back = engine::ColorLayer::create(Color4(0, 0, 0, 200));
    back->setSize(Size(win.width, height));
    // The strip is placed by its lower edge, hence top - height, while the label is placed by its
    // middle.
    back->setPosition(0, top - height);
    notice->addChild(back);
    label->setPosition(win.width / 2, top - height / 2);
    notice->addChild(label);
    engine::overlay::add(notice, kShareNoticeName, kZ);
    // The timer removes the notice node, and the strip and label go with it as its children.
    notice->startAction(engine::Sequence::create({engine::Delay::create(kSeconds), engine::RemoveFromParent::create()}));
}

}  // namespace host
