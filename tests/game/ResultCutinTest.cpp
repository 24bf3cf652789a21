/*
 * Plays games to their end in a test engine and checks what the result panel then shows, stores,
 * plays and sends to the host. Most tests go through finish(), which starts a game, hangs a
 * ResultCutin on the running scene, shows a score and lets time pass. They then tap buttons and
 * read back the engine's log of events. That log and the settings carry over from one pass of a
 * loop to the next, so tests clear or preset them wherever a count or an old value matters.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "app/Encription.h"
#include "game/ResultCutin.h"
#include "menus/ReviewDialog.h"

using namespace gametest;

namespace {

using Strings = std::vector<std::string>;

class ResultCutinTest : public GameTest {
protected:
    // The result of a game that ended with score, fully built.
    ResultCutin* finish(int score, const std::string& message = "done") {
        startGame();
        auto* cutin = ResultCutin::create();
        // Needs startGame() first: the panel is hung on the front child of the scene it leaves
        // running, the same child runningLayer() names.
        running()->getChildren().front()->addChild(cutin, 200);
        cutin->show(score, message);
        engine.pump(0.6);
        return cutin;
    }
    std::string storedBest() {
        // The fallback is a word, so an absent best cannot be mistaken for a score of 0.
        return Encription::getValue(Encription::bestScoreKey(), engine::Value("none")).asString();
    }
    std::string runningLayer() {
        auto* scene = running();
        // Gives an empty name when there is no scene or it has no children, so a comparison fails
        // with a message instead of a crash.
        return scene && !scene->getChildren().empty() ? scene->getChildren().front()->getTypeName() : "";
    }
};

TEST_F(ResultCutinTest, ANewRecordIsShownAndStoredScrambled) {
    // A record must beat the stored best strictly: against 7, a score of 7 is none and 8 is one.
    // With nothing stored, 0 is no record but 3 is.
    const struct {
        int best;  // -1: none stored yet
        int score;
        bool record;
    } cases[] = {{-1, 0, false}, {-1, 3, true}, {7, 7, false}, {7, 6, false}, {7, 8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("best " + std::to_string(c.best) + ", score " + std::to_string(c.score));
        auto* store = engine::Settings::getInstance();
        // The store outlives a pass, so the best left by the previous case is overwritten first.
        store->setString(Encription::bestScoreKey(), "");
        if (c.best >= 0) Encription::setValue(Encription::bestScoreKey(), engine::Value(c.best));
        // Read before the game ends, because a score that is no record must leave exactly this
        // value behind.
        const std::string before = storedBest();
        finish(c.score);
        EXPECT_EQ(c.record, findText("New Record") != nullptr);
        EXPECT_EQ(c.record ? std::to_string(c.score) : before, storedBest());
        if (c.record) {
            // Read straight from the settings, bypassing Encription: a score of 8 must be one
            // character long there, yet not "8".
            const std::string raw = store->getString(Encription::bestScoreKey());
            EXPECT_EQ(std::to_string(c.score).size(), raw.size());
            EXPECT_NE(std::to_string(c.score), raw) << "the best score is stored scrambled";
        }
    }
}

TEST_F(ResultCutinTest, AchievementsFollowTheScore) {
    const std::string id[] = {settings::kAchievementIds[0], settings::kAchievementIds[1], settings::kAchievementIds[2],
                              settings::kAchievementIds[3], settings::kAchievementIds[4]};
    // Achievements add up: 0 already posts the first, and 50, 100, 500 and 1000 each add one more.
    // 49 and 99 check the scores just below a step.
    const struct {
        int score;
        Strings posted;
    } cases[] = {
        {0, {id[0]}},
        {49, {id[0]}},
        {50, {id[0], id[1]}},
        {99, {id[0], id[1]}},
        {100, {id[0], id[1], id[2]}},
        {500, {id[0], id[1], id[2], id[3]}},
        {1000, {id[0], id[1], id[2], id[3], id[4]}},
    };
    startGame();
    auto* cutin = ResultCutin::create();
    // show() is left out, so the posts checked below come from the direct updateGameCenter()
    // calls.
    running()->addChild(cutin);
    for (const auto& c : cases) {
        engine.clearEvents();
        cutin->updateGameCenter(c.score);
        Strings expected;
        for (const auto& a : c.posted) expected.push_back(a + "|100");
        EXPECT_EQ(Strings{std::to_string(c.score)}, hostCalls("postScore"));
        EXPECT_EQ(expected, hostCalls("postAchievement")) << "score " << c.score;
    }
}

TEST_F(ResultCutinTest, TheEndButtonFadesOutAndReturnsToTheTitle) {
    // 99 and 100 lie on either side of the score at which the end sound changes.
    for (int score : {99, 100}) {
        finish(score);
        engine.clearEvents();
        tapNode(findButton(text("GAME_OVER_CUTIN_END")));
        EXPECT_EQ(Strings{score < 100 ? "se_end_0.mp3" : "se_end_1.mp3"}, sounds());
        EXPECT_EQ(Strings{"ボタン|押下|タイトルへ戻る"}, hostCalls("sendEvent"));
        // From now on nothing takes a touch.
        tapNode(findButton(text("GAME_OVER_CUTIN_END")));
        tapNode(findButtonImage("btn_twitter.png"));
        // The one sound is from the first tap; a second would mean a later tap got through.
        EXPECT_EQ(1u, sounds().size());
        EXPECT_TRUE(engine.events("capture").empty());
        // The two waits bracket the scene change: still the game after 2.9 seconds, the title by
        // 3.1.
        engine.pump(2.9);
        EXPECT_EQ("MainScene", runningLayer());
        engine.pump(0.2);
        EXPECT_EQ("TitleScene", runningLayer());
    }
}

TEST_F(ResultCutinTest, TheReviewPromptComesOnTheFifthGameOnly) {
    // The count is kept in the settings from game to game. The sixth game shows that the prompt
    // comes at five, not from five on.
    for (int game = 1; game <= 6; ++game) {
        finish(1);
        EXPECT_EQ(game, engine::Settings::getInstance()->getInt("USER_DEFAULT_CLEAR_COUNT"));
        EXPECT_EQ(game == 5, find<ReviewDialog>(running()) != nullptr) << "game " << game;
    }
}

// The count of finished games stops at the largest int instead of wrapping
// round to a negative one.
TEST_F(ResultCutinTest, TheFinishedGamesCountSaturates) {
    auto* store = engine::Settings::getInstance();
    const int largest = 2147483647;
    // 2147483646 must still go up by one, while 2147483647 must stay as it is.
    for (int stored : {largest - 1, largest}) {
        store->setInt("USER_DEFAULT_CLEAR_COUNT", stored);
        finish(1);
        EXPECT_EQ(largest, store->getInt("USER_DEFAULT_CLEAR_COUNT")) << "from " << stored;
    }
}

TEST_F(ResultCutinTest, TheReviewPromptBlocksTheResultUntilAnswered) {
    // With four games already counted, the next finish() is the fifth and brings up the prompt.
    engine::Settings::getInstance()->setInt("USER_DEFAULT_CLEAR_COUNT", 4);
    finish(1);
    auto* review = find<ReviewDialog>(running());
    ASSERT_NE(nullptr, review);
    engine.clearEvents();
    // The share button lies outside the prompt's box and is still covered.
    tapNode(findButtonImage("btn_twitter.png"));
    // The same wait yields a capture at the end of this test, so its absence here shows that the
    // tap was blocked.
    engine.pump(0.1);
    EXPECT_TRUE(engine.events("capture").empty());
    // Released off the button: nothing.
    engine::Button* yes = findButton(text("REVIEW_BTN_YES"));
    const engine::Vec2 at = yes->toWorldPoint({yes->getSize().width / 2, yes->getSize().height / 2});
    auto* touches = engine::Director::getInstance()->getTouchDispatcher();
    touches->touchBegan(0, at);
    // The press begins at the button's centre and ends 300 units away, so it must not count as a
    // tap.
    touches->touchEnded(0, {at.x, at.y + 300});
    engine.frame();
    EXPECT_NE(nullptr, find<ReviewDialog>(running()));

    tapNode(yes);
    engine.frame();
    EXPECT_EQ(nullptr, find<ReviewDialog>(running()));
    ASSERT_EQ(1u, engine.events("url").size());
    EXPECT_EQ(settings::kReviewPage, engine.events("url")[0].field("address"));
    tapNode(findButtonImage("btn_twitter.png"));
    engine.pump(0.1);
    EXPECT_EQ(1u, engine.events("capture").size()) << "the result takes touches again";
}

TEST_F(ResultCutinTest, SharingCapturesThenPostsEachTime) {
    // This test needs a capture that succeeds and leaves a picture on disk, not just a logged
    // event.
    enableDrawing();
    finish(12);
    engine.clearEvents();
    for (int i = 0; i < 2; ++i) {
        tapNode(findButtonImage("btn_twitter.png"));
        engine.pump(0.1);
    }
    const auto captures = engine.events("capture");
    ASSERT_EQ(2u, captures.size());
    EXPECT_EQ("true", captures[0].field("ok"));
    const std::string path = captures[0].field("path");
    EXPECT_EQ("solochain2_score.jpg", std::filesystem::path(path).filename().string());
    EXPECT_TRUE(std::filesystem::exists(path));

    // The 12 in the text is the score given to finish().
    const std::string message = std::string("I chained 12 words in solochain!\n") + settings::kShareLinkOther + "\n" +
                                settings::kShareLinkFixed + " #solochain";
    EXPECT_EQ((Strings{message + "|" + path, message + "|" + path}), hostCalls("postWithImage"));
    EXPECT_EQ((Strings{"se_share.mp3", "se_share.mp3"}), sounds());
    EXPECT_EQ((Strings{"ボタン|押下|共有", "ボタン|押下|共有"}), hostCalls("sendEvent"));
    // Every ad call is collected, so one that brought the banner back would break the match.
    Strings adCalls;
    for (const auto& e : engine.events("ads")) adCalls.push_back(e.field("call"));
    EXPECT_EQ((Strings{"hideAds", "hideAds"}), adCalls) << "the banner is hidden and stays so";
}

}  // namespace
