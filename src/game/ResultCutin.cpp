/*
 * Shows the end of a game in timed steps, each started by the one before. Two black bands slide
 * together, then the panel with score, message and buttons is built, and the score label follows
 * once its caption has slid in. The finished game is also recorded along the way: best score, Game
 * Center and the count of finished games. Steps that run later hold copies of the values they
 * need, because show() has long returned by then.
 */
#include "game/ResultCutin.h"

#include <limits>

#include "BuildSettings.h"
#include "app/DialogParts.h"
#include "app/Encription.h"
#include "app/GameApplication.h"
#include "app/GameFont.h"
#include "app/LocalizedString.h"
#include "app/SoundEffect.h"
#include "engine/actions/CallFunction.h"
#include "engine/actions/Delay.h"
#include "engine/actions/EaseBounceOut.h"
#include "engine/actions/EaseOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/files/Settings.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Sprite.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "engine/widgets/Button.h"
#include "game/GameText.h"
#include "menus/ReviewDialog.h"
#include "menus/TitleScene.h"
#include "platform/AdManager.h"
#include "platform/GameCenter.h"
#include "platform/GoogleAnalytics.h"
#include "platform/SocialShare.h"

using namespace engine;

namespace {

const char* const kShareImage = "solochain2_score.jpg";
// The review prompt comes once, on this finished game.
const int kReviewAtGame = 5;

// Hides the ads, then asks for a capture. Sound, posting and analytics wait in the callback, so a
// failed capture leads to none of them.
void share(int score) {
    AdManager::getInstance()->hiddenBanner();
    AdManager::getInstance()->hiddenIcon();
    // Nothing of the overlay is needed once the picture is taken, so the
    // callback holds only the score.
    captureScreen(
        [score](bool succeeded, const std::string& fullPath) {
            if (!succeeded) return;
            playEffect("se_share.mp3");
            const char* link =
                GameApplication::getInstance()->getIsJapanese() ? settings::kShareLinkJa : settings::kShareLinkOther;
            // The values go in as score, link for the current language, then the fixed link; the
            // localized text has to fit that order.
            const std::string message = GameText::format(LocalizedString("SHARE_MESSAGE"),
                                                         {std::to_string(score), link, settings::kShareLinkFixed});
            SocialShare::postWithImage(message.c_str(), fullPath.c_str());
            GoogleAnalytics::sendEvent(BUTTON, "", SHARE);
        },
        kShareImage);
}

}  // namespace

ResultCutin* ResultCutin::create() { return createAutoreleased<ResultCutin>(); }

// Registered in the constructor and removed in the destructor, so the two stay paired even when
// init() fails.
ResultCutin::ResultCutin() { touchListener = addExclusiveListener(this); }

ResultCutin::~ResultCutin() { removeListener(touchListener); }

bool ResultCutin::init() {
    if (!ColorLayer::init(Color4(0, 0, 0, 164))) return false;
    GoogleAnalytics::sendScreen(RESULT);
    return true;
}

// Call it once per finished game: each call adds its own set of nodes, posts the score and raises
// the stored count.
void ResultCutin::show(int score, std::string message) {
    const Size win = Director::getInstance()->getSceneSize();
    const float s = GameApplication::getInstance()->getScaleDisplay();
    const float W = win.width, H = win.height;
    // Each band is a quarter of the screen high. With H = 1000 they meet at 500 and together cover
    // 250 to 750.
    const float h = 0.25f * H;

    NineSliceSprite* upper = NineSliceSprite::create("com_whiteboard.png");
    upper->setColor(Color3(0, 0, 0));
    // Anchored at its bottom edge and placed at H, the band starts just above the screen; the
    // lower one mirrors this from below.
    upper->setAnchorPoint(Vec2(0.5f, 0));
    upper->setSize(Size(W, h));
    upper->setPosition(W / 2, H);
    addChild(upper);
    upper->startAction(EaseOut::create(MoveTo::create(0.25f, Vec2(W / 2, H / 2)), 3));

    NineSliceSprite* lower = NineSliceSprite::create("com_whiteboard.png");
    lower->setColor(Color3(0, 0, 0));
    lower->setAnchorPoint(Vec2(0.5f, 1));
    lower->setSize(Size(W, h));
    lower->setPosition(W / 2, 0);
    addChild(lower);
    // Only this band carries the callback. Both moves share duration and easing, so the upper band
    // has arrived too.
    lower->startAction(Sequence::create({EaseOut::create(MoveTo::create(0.25f, Vec2(W / 2, H / 2)), 3),
                                       CallFunction::create([this, score, message, W, H, h, s] {
        // The result panel, once the bands have met.
        Label* countLabel = Label::create("Count", kGameFont, 42 * s);
        // Anchored at its right edge, the caption starts mostly off screen and moves right by its
        // own width. With s = 1 and a width of 120 it goes from -90..30 to 30..150.
        countLabel->setAnchorPoint(Vec2(1, 0.5f));
        countLabel->setPosition(30 * s, H / 2 + 0.85f * h);
        countLabel->setTextColor(Color4(255, 255, 255, 255));
        addChild(countLabel, 1);

        // Another game on the same folder may have ended meanwhile.
        Settings::getInstance()->refresh();
        // A missing best score counts as 0. The comparison is strict, so a tie, or a first game
        // scoring 0, is no record.
        const int best = Encription::getValue(Encription::bestScoreKey(), Value(0)).asInt();
        const bool isNewRecord = best < score;

        countLabel->startAction(Sequence::create(
            {MoveBy::create(0.125f, Vec2(countLabel->getSize().width, 0)),
             CallFunction::create([this, countLabel, score, isNewRecord, s] {
                 Label* scoreLabel = Label::create(std::to_string(score), kGameFont, 52 * s);
                 scoreLabel->setAnchorPoint(Vec2(0, 0.5f));
                 scoreLabel->setAlignment(TextHAlignment::Left);
                 const Size countSize = countLabel->getSize();
                 // The caption's position is its right edge, so this leaves a gap of a quarter of
                 // its width: 150 + 30 = 180 in the example above. It has to run after the move,
                 // when that edge is final.
                 scoreLabel->setPosition(countLabel->getPositionX() + 0.25f * countSize.width,
                                         countLabel->getPositionY());
                 scoreLabel->setTextColor(Color4(255, 255, 255, 255));
                 addChild(scoreLabel, 2);
                 if (!isNewRecord) return;

                 // The font size is cut to a whole number: s = 1.25 gives 22.5, hence 22.
                 Label* record = Label::create("New Record", kGameFont, static_cast<float>(static_cast<int>(18 * s)));
                 record->setTextColor(Color4(255, 0, 0, 255));
                 record->setOutline(Color4(255, 255, 255, 255), static_cast<int>(1.5f * s));
                 const Size scoreSize = scoreLabel->getSize();
                 // Centred on the score's top edge, 70% of the way along it.
                 record->setPosition(scoreLabel->getPositionX() + 0.7f * scoreSize.width,
                                     scoreLabel->getPositionY() + 0.5f * scoreSize.height);
                 addChild(record, 10);
                 record->startAction(
                     RepeatForever::create(Sequence::create({FadeTo::create(0.4f, 128), FadeTo::create(0.4f, 255)})));
                 // Reached only when the score beat the best read above, so a lower score does not
                 // overwrite it.
                 Encription::setValue(Encription::bestScoreKey(), Value(score));
             })}));

        Button* shareButton = Button::create("btn_twitter.png");
        shareButton->setNineSlice(true);
        shareButton->setPosition(0.925f * W, countLabel->getPositionY());
        shareButton->setTakesTouches(true);
        shareButton->setTouchHandler([score](Button*, ButtonEvent event) {
            if (event == ButtonEvent::Ended) share(score);
        });
        addChild(shareButton);

        Sprite* character = Sprite::create("chara_game_over.png");
        // The centre starts a full image height above the screen, so the character is out of sight
        // until it drops.
        character->setPosition(W / 2, H + character->getSize().height);
        addChild(character);
        character->startAction(EaseBounceOut::create(MoveTo::create(0.5f, Vec2(W / 2, H / 2))));

        Label* messageLabel = Label::create(
            message, kGameFont, 38 * s,
            Size(static_cast<float>(static_cast<int>(0.85f * W)), static_cast<float>(static_cast<int>(120 * s))),
            TextHAlignment::Center, TextVAlignment::Center);
        messageLabel->setPosition(W / 2, H / 2 - 0.75f * h);
        messageLabel->setTextColor(Color4(255, 255, 255, 255));
        addChild(messageLabel, 2);

        Button* end = Button::create("btn_start.png");
        end->setNineSlice(true);
        const float endH = end->getSize().height;
        end->setSize(Size(0.75f * W, endH));
        // Puts the button's bottom edge 85 * s above the bottom of the screen.
        end->setPosition(W / 2, endH / 2 + 85 * s);
        end->setLabelFont(kGameFont);
        end->setLabelFontSize(32 * s);
        end->setLabelColor(Color3(0, 0, 0));
        end->setLabelText(LocalizedString("GAME_OVER_CUTIN_END", ""));
        end->setTouchHandler([this, score, W, H](Button*, ButtonEvent event) {
            if (event != ButtonEvent::Ended) return;
            playEffect(score < 100 ? "se_end_0.mp3" : "se_end_1.mp3");
            GoogleAnalytics::sendEvent(BUTTON, "", BACK_TO_TITLE);
            // The curtain starts transparent and its exclusive listener works at once, so a second
            // tap cannot start the exit twice.
            ColorLayer* curtain = ColorLayer::create(Color4(0, 0, 0, 0));
            curtain->setSize(Size(W, H));
            // From here on no touch reaches anything.
            Director::getInstance()->getTouchDispatcher()->addListenerForNode(makeExclusiveListener(),
                                                                                             curtain);
            addChild(curtain, 100);
            curtain->startAction(FadeTo::create(2.5f, 255));
            AdManager::getInstance()->hiddenBanner();
            AdManager::getInstance()->hiddenIcon();
            // The fade takes 2.5 s and the scene changes at 3 s, leaving half a second of full
            // black. Passing true also asks for an interstitial.
            startAction(Sequence::create({Delay::create(3.0f), CallFunction::create([] {
                                            Director::getInstance()->replaceScene(TitleScene::createScene(true));
                                        })}));
        });
        addChild(end, 1);
        openBetweenOrnaments(this, end, "option_back.png");

        playEffect("se_game_over.mp3");
        updateGameCenter(score);
        AdManager::getInstance()->showIcon();

        auto* store = Settings::getInstance();
        // Saturates: the count stays at its largest value rather than wrapping.
        const int read = store->getInt(USER_DEFAULT_CLEAR_COUNT, 0);
        // A stored 4 becomes 5 and brings up the review prompt below; later games go past that
        // number.
        const int finished = read == std::numeric_limits<int>::max() ? read : read + 1;
        store->setInt(USER_DEFAULT_CLEAR_COUNT, finished);
        store->flush();
        if (finished == kReviewAtGame) {
            // Drawn above everything else added here, including the curtain at 100.
            if (ReviewDialog* review = ReviewDialog::create()) addChild(review, 500);
        }
    })}));
}

// The thresholds are separate checks, not a chain: a score of 120 posts FIRST_PLAY, SCORE_50 and
// SCORE_100.
void ResultCutin::updateGameCenter(int score) {
    GameCenter::postScore(score);
    GameCenter::postAchievement(FIRST_PLAY, 100);
    if (score >= 50) GameCenter::postAchievement(SCORE_50, 100);
    if (score >= 100) GameCenter::postAchievement(SCORE_100, 100);
    if (score >= 500) GameCenter::postAchievement(SCORE_500, 100);
    if (score >= 1000) GameCenter::postAchievement(SCORE_1000, 100);
}
