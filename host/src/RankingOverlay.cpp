/*
 * Builds the ranking panel as one tree of nodes and hands it to the overlay layer at the end. The
 * panel's height is summed from its rows first; a cursor then walks down from the top edge by the
 * same constants, while the button is placed from the bottom edge. A change to a row or gap must
 * therefore be made in both the sum and the steps. Positions are scaled here, but font sizes are
 * passed in design units because OverlayStyle::label scales them.
 */
#include "RankingOverlay.h"

#include <string>

#include "OverlayStyle.h"
#include "engine/host/ModalOverlay.h"
#include "engine/host/Overlay.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"

using engine::Color4;
using engine::Size;
using engine::Vec2;

namespace host {
namespace {

// Above the game's own dialogs: the overlay takes the tap that closes it.
constexpr int kTouchPriority = -100;
constexpr int kZ = 1000;

// Design units.
constexpr float kPanelWidth = 576;
constexpr float kPadding = 40;
constexpr float kTitleHeight = 64;
constexpr float kScoreRow = 44;
constexpr float kHeadingHeight = 64;
constexpr float kAchievementRow = 42;
constexpr float kButtonHeight = 90;
constexpr float kGap = 24;

const Color4 kText(255, 255, 255, 255);
const Color4 kDim(150, 165, 185, 255);

// The result points into reached and is valid only while that vector is unchanged; null means the
// achievement has not been reached.
const Leaderboard::Achievement* findReached(const std::vector<Leaderboard::Achievement>& reached,
                                            const std::string& id) {
    for (const auto& a : reached)
        if (a.id == id) return &a;
    return nullptr;
}

}  // namespace

void showRankingOverlay(const OverlayStyle& style, const HostTexts& texts, const std::vector<Leaderboard::Entry>& scores,
                        const std::vector<Leaderboard::Achievement>& reached) {
    const float s = style.scale();
    const Size win = engine::Director::getInstance()->getSceneSize();
    // With no scores, one row is still reserved for the noScores text.
    const size_t scoreRows = scores.empty() ? 1 : scores.size();
    // Three scores and five achievements give 40 + 64 + 132 + 24 + 64 + 210 + 24 + 90 + 40 = 688
    // design units.
    const float height = kPadding + kTitleHeight + kScoreRow * static_cast<float>(scoreRows) + kGap + kHeadingHeight +
                         kAchievementRow * static_cast<float>(texts.achievements.size()) + kGap + kButtonHeight +
                         kPadding;
    const Size panelSize(kPanelWidth * s, height * s);
    const float left = (win.width - panelSize.width) / 2;
    const float right = left + panelSize.width;
    // The y axis points up, so the top edge is half the panel above the window's middle and rows
    // go down by subtraction.
    const float top = (win.height + panelSize.height) / 2;

    engine::ModalOverlay* box = engine::ModalOverlay::create(kTouchPriority);
    box->addChild(engine::ColorLayer::create(Color4(0, 0, 0, 128)));
    engine::NineSliceSprite* panel = engine::NineSliceSprite::create(style.panelImage());
    panel->setSize(panelSize);
    panel->setPosition(win.width / 2, win.height / 2);
    box->addChild(panel);

    // Rows are laid out from the top; y is the middle of the current row.
    float y = top - (kPadding + kTitleHeight / 2) * s;
    box->addChild(style.label(texts.rankingTitle, 42, kText, Vec2(0.5f, 0.5f), Vec2(win.width / 2, y)));
    // Going from the middle of one row to the middle of the next takes half of each height: (64 +
    // 44) / 2 = 54 units from the title to the first score.
    y -= (kTitleHeight + kScoreRow) / 2 * s;
    if (scores.empty())
        box->addChild(style.label(texts.noScores, 28, kDim, Vec2(0.5f, 0.5f), Vec2(win.width / 2, y)));
    for (size_t i = 0; i < scores.size(); ++i, y -= kScoreRow * s) {
        // Rank and score are anchored at their right edge, so digits line up whatever their
        // number.
        box->addChild(style.label(std::to_string(i + 1) + ".", 28, kText, Vec2(1, 0.5f), Vec2(left + 100 * s, y)));
        box->addChild(style.label(std::to_string(scores[i].score), 30, kText, Vec2(1, 0.5f), Vec2(left + 250 * s, y)));
        // Minutes are enough to tell games apart.
        box->addChild(style.label(scores[i].date.substr(0, 16), 24, kDim, Vec2(1, 0.5f), Vec2(right - 50 * s, y)));
    }
    // The loop did not run, so the placeholder's row is stepped over here to match the row counted
    // in the height.
    if (scores.empty()) y -= kScoreRow * s;

    // y is now the middle of the row after the last score, half a row below that score's lower
    // edge. Taking that half row back leaves the gap and half the heading: 24 + 32 - 22 = 34
    // units.
    y -= (kGap + kHeadingHeight / 2 - kScoreRow / 2) * s;
    box->addChild(style.label(texts.achievementsTitle, 34, kText, Vec2(0.5f, 0.5f), Vec2(win.width / 2, y)));
    y -= (kHeadingHeight + kAchievementRow) / 2 * s;
    // The game's list decides what is shown; a stored achievement whose id is not in it gets no
    // row.
    for (const AchievementTitle& achievement : texts.achievements) {
        const Leaderboard::Achievement* got = findReached(reached, achievement.id);
        box->addChild(style.label(achievement.title, 26, got ? kText : kDim, Vec2(0, 0.5f), Vec2(left + 60 * s, y)));
        // The first ten characters of the stored date are the day, without the time.
        if (got)
            box->addChild(style.label(got->date.substr(0, 10), 22, kDim, Vec2(1, 0.5f), Vec2(right - 50 * s, y)));
        y -= kAchievementRow * s;
    }

    // Any tap closes the overlay; the button says so in the dialogs' way.
    const float buttonY = top - panelSize.height + (kPadding + kButtonHeight / 2) * s;
    engine::NineSliceSprite* button = engine::NineSliceSprite::create(style.buttonImage());
    button->setSize(Size(0.35f * panelSize.width, kButtonHeight * s));
    button->setPosition(win.width / 2, buttonY);
    button->setColor(engine::Color3(204, 204, 204));
    box->addChild(button);
    box->addChild(style.label(texts.close, 32, Color4(0, 0, 0, 255), Vec2(0.5f, 0.5f), Vec2(win.width / 2, buttonY)));

    engine::overlay::add(box, kRankingOverlayName, kZ);
}

}  // namespace host
