/*
 * Plays whole turns of the game and checks the rules of the chain, the score, the sounds, the rows
 * of the word table and the ways a game ends. Some tests go through the buttons and the dialog
 * with words from the fixture's dictionary; others call judge() on the scene to reach a score or a
 * refusal quickly. Sounds and host calls are read from the engine's event log, which is cleared
 * where earlier turns would blur the result. The last test leaves the small dictionary and takes
 * its words from the shipped one.
 */
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/widgets/TableView.h"
#include "engine/widgets/TableViewCell.h"
#include "game/CounterObject.h"
#include "game/InputDialog.h"
#include "game/ResultCutin.h"
#include "menus/ManualDialog.h"

using namespace gametest;

namespace {

using Strings = std::vector<std::string>;

class MainSceneTest : public GameTest {
protected:
    // Needs a running game scene, as the counter is looked up in the tree at each call.
    int score() { return find<CounterObject>(running())->getCount(); }
    ResultCutin* result() { return find<ResultCutin>(running()); }
    InputDialog* dialog() { return find<InputDialog>(running()); }
    // Empty when no cut-in is up, because find() accepts a null root.
    std::string resultMessage() {
        // The message is the one text of the cut-in laid out in a box.
        auto* label = find<engine::Label>(result(), [](engine::Label* l) { return l->getBoxSize().width > 0; });
        return label ? label->getText() : "";
    }
};

TEST_F(MainSceneTest, FirstGameShowsTheRulesOnceAndTheyBlockTheGame) {
    // Passing true leaves the first-game mark unset, so the rules come up.
    startGame(true);
    auto* rules = find<ManualDialog>(running());
    ASSERT_NE(nullptr, rules);
    // Above the result cut-in, which another test finds at 200.
    EXPECT_EQ(500, rules->getDrawOrder());
    // The mark is written and flushed at once.
    std::vector<std::string> ops;
    // Each event becomes "op key"; a flush has no key, which leaves the trailing space in the
    // expected text.
    for (const auto& e : engine.events("settings")) ops.push_back(e.field("op") + " " + e.field("key"));
    EXPECT_EQ((Strings{"set USER_DEFAULT_IS_FIRST_GAME", "flush "}), ops);

    // The rules' close button lies over the add-word button; the give-up
    // button stands free.
    tapNode(findButtonImage("btn_game_finish.png"));
    EXPECT_EQ(nullptr, find<ResultCutin>(running())) << "the rules dialog lets a touch through";
    tapNode(findButton(text("BTN_TITLE_CLOSE"), rules));
    // The closed dialog leaves the tree with the next frame.
    engine.frame();
    EXPECT_EQ(nullptr, find<ManualDialog>(running()));
    EXPECT_EQ(Strings{"se_close.mp3"}, sounds());
    pressAddWord();
    EXPECT_TRUE(dialog()->isVisible());

    // startGame(true) does not write the mark itself, so the rules stay away only because the
    // first game stored it.
    startGame(true);  // the next game, with the mark now stored
    EXPECT_EQ(nullptr, find<ManualDialog>(running()));
}

TEST_F(MainSceneTest, AWordIsAcceptedWithTheFirstReadingThatConnects) {
    startGame();
    submit("しりとり");
    submit("林檎");  // はやし does not begin with り, りんご does
    EXPECT_EQ(2, score());
    EXPECT_FALSE(dialog()->isVisible());
    // No mark for the refused first reading: two right answers, nothing wrong.
    EXPECT_EQ((Strings{"se_answer_right_0.mp3", "se_next_shiritori_0.mp3", "se_answer_right_0.mp3"}), sounds());
    EXPECT_NE(nullptr, findText("りんご")) << "the row shows the reading that was accepted";

    // The next hint follows the accepted reading りんご, whose last kana is ご.
    pressAddWord();
    engine.pump(0.3);
    EXPECT_NE(nullptr, findText("A word that starts with “ご”"));
}

TEST_F(MainSceneTest, AFirstWordEndingInNEndsTheGameWithScoreZero) {
    startGame();
    // With no word before it みかん has nothing to connect to, so its ending alone decides; the
    // losing word scores nothing.
    submit("蜜柑");
    ASSERT_NE(nullptr, result());
    EXPECT_EQ(0, score());
    EXPECT_EQ("“蜜柑” ends in “ん”.", resultMessage());
    EXPECT_FALSE(dialog()->isVisible());
}

TEST_F(MainSceneTest, ANonConnectingReadingEndingInNOnlyGivesTheError) {
    startGame();
    submit("しりとり");
    // Drops the right-answer sound of the first word, leaving those of the refused turn.
    engine.clearEvents();
    // After しりとり a り is wanted and みかん begins with み, so the ending that would lose the game is
    // not reached.
    submit("蜜柑");  // みかん: the head is checked first
    EXPECT_EQ(nullptr, result());
    EXPECT_EQ(1, score());
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_NE(nullptr, findText(text("INPUT_DIALOG_ERROR_TYPE_NOT_INITIAL")));
    EXPECT_EQ((Strings{"se_next_shiritori_0.mp3", "se_answer_wrong_0.mp3"}), sounds());
}

TEST_F(MainSceneTest, BlankAndRepeatedWordsAreRefusedBeforeAnyLookup) {
    startGame();
    submit("しりとり");
    submit("りす");  // kana spelling of 栗鼠, tail す
    ASSERT_EQ(2, score());
    engine.clearEvents();

    pressAddWord();
    engine.pump(0.3);
    tapNode(findButton(text("BTN_TITLE_ADD")));
    EXPECT_NE(nullptr, findText(text("INPUT_DIALOG_ERROR_TYPE_BLANK")));
    // The dialog stayed open after the blank entry, so the word goes straight in. しりとり does not
    // begin with す either, yet the repeat is what gets reported: that check comes before the
    // connection.
    engine::Director::getInstance()->getTextInput()->commitText("しりとり");
    tapNode(findButton(text("BTN_TITLE_ADD")));
    EXPECT_NE(nullptr, findText(text("INPUT_DIALOG_ERROR_TYPE_DOUBLE")));
    EXPECT_EQ((Strings{"se_next_shiritori_1.mp3", "se_answer_wrong_0.mp3", "se_answer_wrong_0.mp3"}), sounds());
    // A word refused this early causes no request.
    EXPECT_TRUE(engine.events("http").empty());
    EXPECT_EQ(2, score());
}

TEST_F(MainSceneTest, SoundsFollowTheScore) {
    // The rows sit on both sides of each change: right answers switch sound at 10, 20, 30, 50 and
    // 100, and the wrong sound switches at 30.
    MainScene* scene = startGame();
    // The right sound of the answer that brings the score to n, and the wrong
    // sound of a refused reading at score n.
    const struct {
        int n;
        bool right;
        const char* sound;
    } cases[] = {
        {1, true, "se_answer_right_0.mp3"},   {9, true, "se_answer_right_0.mp3"},  {10, true, "se_answer_right_1.mp3"},
        {19, true, "se_answer_right_1.mp3"},  {20, true, "se_answer_right_2.mp3"}, {29, true, "se_answer_right_2.mp3"},
        {29, false, "se_answer_wrong_0.mp3"}, {30, true, "se_answer_right_3.mp3"}, {30, false, "se_answer_wrong_1.mp3"},
        {49, true, "se_answer_right_3.mp3"},  {50, true, "se_answer_right_4.mp3"}, {99, true, "se_answer_right_4.mp3"},
        {100, true, "se_answer_right_5.mp3"},
    };
    // りり begins and ends with り, so it connects to itself and can raise the score any number of
    // times; judge() does not mind the repeated word. For {10, true} the loop stops at 9 and the
    // judged answer makes it 10; for {30, false} it stops at 30 and かり is refused there.
    for (const auto& c : cases) {
        while (score() < c.n - (c.right ? 1 : 0)) ASSERT_EQ(NONE, scene->judge(true, "w", "りり", true));
        engine.clearEvents();
        const int result = scene->judge(true, "w", c.right ? "りり" : "かり", true);
        EXPECT_EQ(c.right ? NONE : NOT_INITIAL, result);
        EXPECT_EQ(Strings{c.sound}, sounds()) << "score " << c.n << (c.right ? " right" : " wrong");
    }
}

TEST_F(MainSceneTest, MarksOnlyOnTheLastCandidateOrARightAnswer) {
    // The last argument of judge() says whether this is the final reading to try. A refusal with
    // readings left stays silent, as a later one may still connect.
    MainScene* scene = startGame();
    EXPECT_EQ(NONE, scene->judge(true, "栗鼠", "りす", false));  // right, more readings left: mark
    EXPECT_EQ(NOT_INITIAL, scene->judge(true, "鞠", "まり", false));  // refused, more left: no mark
    EXPECT_EQ(NOT_INITIAL, scene->judge(true, "鞠", "まり", true));   // refused, the last: mark
    // Finding nothing gives the wrong mark although the result is NONE, so the return value alone
    // does not tell a right answer.
    EXPECT_EQ(NONE, scene->judge(false, "", "", true));                // nothing found: wrong mark
    EXPECT_EQ((Strings{"se_answer_right_0.mp3", "se_answer_wrong_0.mp3", "se_answer_wrong_0.mp3"}), sounds());
    EXPECT_EQ(1, score());
    // A lost word returns NONE, so the dialog stops trying readings.
    EXPECT_EQ(NONE, scene->judge(true, "酢飯", "すめしん", false));
    EXPECT_NE(nullptr, result());
    EXPECT_EQ(1, score());
}

TEST_F(MainSceneTest, JudgeOverlaysLastTheirTimeAndTheAddButtonTakesOneAway) {
    MainScene* scene = startGame();
    // Counts the scene's direct children tagged 200; each comparison adds 0 or 1.
    auto overlays = [&] {
        int n = 0;
        for (const auto& child : scene->getChildren()) n += child->getTag() == 200;
        return n;
    };
    scene->showJudge(false);
    engine.pump(1.0);
    scene->showJudge(true);
    EXPECT_EQ(2, overlays());
    // At 1.3 s the first overlay has passed its 1.25 s while the second is only 0.3 s old.
    engine.pump(0.3);
    EXPECT_EQ(1, overlays()) << "the first overlay lives 1.25 s";
    pressAddWord();
    EXPECT_EQ(0, overlays());
}

TEST_F(MainSceneTest, NextWordSoundsAlternateOnceAWordIsAccepted) {
    MainScene* scene = startGame();
    // Opens and closes the dialog once and returns the sounds before the closing one, which is
    // checked and taken off.
    auto press = [&] {
        engine.clearEvents();
        pressAddWord();
        engine.pump(0.3);
        tapNode(findButton(text("BTN_TITLE_CLOSE")));
        Strings heard = sounds();
        EXPECT_EQ("se_close.mp3", heard.empty() ? "" : heard.back());
        if (!heard.empty()) heard.pop_back();
        return heard;
    };
    // Nothing has been accepted yet, so there is no next word to announce.
    EXPECT_EQ(Strings{}, press());
    scene->judge(true, "しりとり", "しりとり", true);
    EXPECT_EQ(Strings{"se_next_shiritori_0.mp3"}, press());
    EXPECT_EQ(Strings{"se_next_shiritori_1.mp3"}, press());
    EXPECT_EQ(Strings{"se_next_shiritori_0.mp3"}, press());
}

TEST_F(MainSceneTest, AddWordButtonOpensAfterTheOrnaments) {
    // The start is written out here because startGame() pumps 0.3 s, after which the button is
    // already open. The mark keeps the rules dialog away.
    engine::Settings::getInstance()->setBool("USER_DEFAULT_IS_FIRST_GAME", true);
    engine::Director::getInstance()->startWith(MainScene::createScene());
    engine.frame();
    engine::Button* addWord = findButton(text("BTN_TITLE_ADD_WORD"));
    ASSERT_NE(nullptr, addWord);
    engine.pump(0.1);
    EXPECT_FALSE(addWord->takesTouches());
    EXPECT_EQ(0.0f, addWord->getScaleY());
    engine.pump(0.1);
    // Touches are accepted by 0.2 s; full height is checked at 0.3 s.
    EXPECT_TRUE(addWord->takesTouches());
    engine.pump(0.1);
    EXPECT_FLOAT_EQ(1.0f, addWord->getScaleY());
}

TEST_F(MainSceneTest, RowsAlternateSidesAndSlideInOnlyOnce) {
    MainScene* scene = startGame();
    scene->judge(true, "しりとり", "しりとり", true);
    scene->judge(true, "栗鼠", "りす", true);
    // One frame builds the rows, with the slide barely begun.
    engine.frame();
    auto* table = find<engine::TableView>(running());
    const engine::Size cell = scene->sizeOfCell(table, 0);
    // The word bar: its group's position and the bar's look.
    auto wordGroup = [&](long row) { return table->getShownCell(row)->getChildren().back().get(); };
    auto wordBar = [&](long row) { return find<engine::NineSliceSprite>(wordGroup(row)); };
    ASSERT_NE(nullptr, table->getShownCell(1));
    EXPECT_EQ(engine::Color3(224, 255, 255), wordBar(0)->getColor());
    EXPECT_FALSE(wordBar(0)->isMirroredX());
    EXPECT_EQ(engine::Color3(255, 250, 205), wordBar(1)->getColor());
    EXPECT_TRUE(wordBar(1)->isMirroredX());
    EXPECT_EQ(230, wordBar(1)->getOpacity());
    EXPECT_GT(wordGroup(1)->getPositionX(), cell.width) << "a new right-hand row starts outside the right edge";

    engine.pump(0.7);
    // Left rows rest at x = 0 and right rows at the cell's full width, from where their mirrored
    // bars reach back to the left.
    EXPECT_FLOAT_EQ(0.0f, wordGroup(0)->getPositionX());
    EXPECT_FLOAT_EQ(cell.width, wordGroup(1)->getPositionX());
    EXPECT_FLOAT_EQ(0.45f * cell.height, wordGroup(1)->getPositionY());

    // Built again (a reload), the row stands in place.
    table->refreshRows();
    // No time is pumped after the reload, so a second slide would show the row off its place.
    EXPECT_FLOAT_EQ(cell.width, wordGroup(1)->getPositionX());
}

TEST_F(MainSceneTest, GivingUpEndsTheGameWithTheCurrentScore) {
    MainScene* scene = startGame();
    // Brings the score to 1, the number that the cut-in shows and the host receives.
    scene->judge(true, "しりとり", "しりとり", true);
    tapNode(findButtonImage("btn_game_finish.png"));
    ASSERT_NE(nullptr, result());
    EXPECT_EQ(200, result()->getDrawOrder());
    // Gives the cut-in time to run before its texts are read.
    engine.pump(0.5);
    EXPECT_EQ(text("GAME_OVER_MES_SELF"), resultMessage());
    EXPECT_NE(nullptr, findText("1"));
    EXPECT_EQ(Strings{"1"}, hostCalls("postScore"));
}

}  // namespace

// The longest word of the shipped dictionary, in a row on either side: the
// word and its reading stand inside their bars, and the row holds them whole.
TEST_F(MainSceneTest, TheLongestWordStaysInsideItsBars) {
    // The shipped dictionary is opened read-only, apart from the small one the fixture wrote.
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(SOLOCHAIN_BINARY_DIR "/assets/DB/dictionary_master.db", &db,
                                         SQLITE_OPEN_READONLY, nullptr));
    // Yields a pair of empty strings when the query fails or finds no row; the size and emptiness
    // checks further down catch that.
    auto firstRow = [&](const std::string& sql) {
        std::pair<std::string, std::string> row;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            row = {reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                   reinterpret_cast<const char*>(sqlite3_column_text(st, 1))};
        // The columns were copied into strings above, since their memory goes with the statement.
        // Finalizing a null statement, left by a failed prepare, does nothing.
        sqlite3_finalize(st);
        return row;
    };
    const auto [word, reading] = firstRow("select name, furigana from word order by length(name) desc limit 1");
    // SQLite's length() counts characters but size() counts bytes, so twenty characters of three
    // UTF-8 bytes each make 60.
    ASSERT_GE(word.size(), 20u * 3) << "the dictionary has long words";
    // A first word that the long one follows, to put it on the right.
    const std::string firstKana = reading.substr(0, 3);
    // The first three bytes of the reading are its first kana; a word whose reading ends in it
    // lets the long one follow. The shortest such reading is taken.
    const auto before = firstRow("select name, furigana from word where furigana like '%" + firstKana +
                                 "' order by length(furigana) limit 1");
    sqlite3_close(db);
    ASSERT_FALSE(before.first.empty());

    // Rows alternate sides: as the first word the long one is row 0 on the left, and after another
    // word it is row 1 on the right.
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "right" : "left");
        MainScene* scene = startGame();
        if (right) scene->judge(true, before.first, before.second, true);
        // Anything but 0 would mean that the word was refused and has no row to measure.
        ASSERT_EQ(0, scene->judge(true, word, reading, true));
        engine.pump(1.0);  // the row has slid in
        engine::TableViewCell* cell = find<engine::TableView>(running())->getShownCell(right ? 1 : 0);
        ASSERT_NE(nullptr, cell);
        int strips = 0;
        for (const auto& group : cell->getChildren()) {
            auto* bar = find<engine::NineSliceSprite>(group.get());
            auto* label = find<engine::Label>(group.get());
            // Groups lacking a bar or a label are not strips and are passed over.
            if (!bar || !label) continue;
            ++strips;
            EXPECT_TRUE(label->getText() == word || label->getText() == reading) << "the row holds the whole text";
            // The displayed text equals the full one only if nothing was cut to make it fit.
            EXPECT_EQ(label->getDisplayedText(), label->getText());
            SCOPED_TRACE(label->getText() + " drawn as " + label->getLines().at(0));
            // Both in the group's space; a mirrored bar reaches left from its origin.
            const engine::Size barSize = bar->getSize(), text = label->getSize();
            // An ordinary bar spans 0 to its width, a mirrored one minus its width to 0.
            const float barLeft = bar->isMirroredX() ? -barSize.width : 0;
            const engine::Vec2 anchor = label->getAnchorPoint(), at = label->getPosition();
            // The position marks the anchor, not a corner: a text 100 wide at x = 60 with anchor
            // 0.5 begins at 60 - 50 = 10.
            const float left = at.x - anchor.x * text.width, bottom = at.y - anchor.y * text.height;
            EXPECT_GE(left, barLeft);
            EXPECT_LE(left + text.width, barLeft + barSize.width);
            // The bar is centred on the group's origin vertically, so it spans half its height
            // each way.
            EXPECT_GE(bottom, -barSize.height / 2);
            EXPECT_LE(bottom + text.height, barSize.height / 2);
        }
        // Without the count, a cell in which no group matched would pass with nothing measured.
        EXPECT_EQ(strips, 2) << "a word bar and a reading bar";
    }
}
