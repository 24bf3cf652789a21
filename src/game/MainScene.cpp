/*
 * Runs one game of word chain. The add button opens the input dialog, which calls back into
 * checkInputWord and then judge. For an accepted word judge raises the counter, appends to
 * wordList, furiganaList and newRowFlags, and refreshes the table, which reads those lists through
 * cellCount and makeCell. The three lists share one index and must grow together. tailKana carries
 * the end of the last accepted reading to the next check and to the dialog's hint. A losing word
 * or the give-up button leads to showGameOver.
 */
#include "game/MainScene.h"

#include "app/DialogParts.h"
#include "app/Encription.h"
#include "app/GameApplication.h"
#include "app/GameFont.h"
#include "app/LocalizedString.h"
#include "app/SoundEffect.h"
#include "engine/actions/Delay.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveFromParent.h"
#include "engine/actions/Sequence.h"
#include "engine/files/Settings.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/TableView.h"
#include "engine/widgets/TableViewCell.h"
#include "game/CounterObject.h"
#include "game/GameText.h"
#include "game/ResultCutin.h"
#include "menus/ManualDialog.h"
#include "platform/AdManager.h"
#include "platform/GoogleAnalytics.h"
#include "rules/KStringUtils.h"

using namespace engine;

namespace {

// The right/wrong overlay's tag and z-order in the scene.
const int kJudgeTag = 200;
// Over the input dialog at 100 and under the rules at 500.
const int kJudgeZ = 200;

// Even rows lean to the left edge, odd rows to the right. On the right the
// bars are mirrored, so a bar anchored at its left end reaches to the left of
// its group's origin there.
struct RowSide {
    float edge;     // x of the strips and their labels' anchor, in cell widths
    float outward;  // -1 or 1: the way off the screen past this edge
    bool mirrored;
    TextHAlignment align;
    Color3 wordTint, readingTint;
};
const RowSide kRowSides[2] = {
    {0.0f, -1.0f, false, TextHAlignment::Left, Color3(224, 255, 255), Color3(110, 120, 120)},
    {1.0f, 1.0f, true, TextHAlignment::Right, Color3(255, 250, 205), Color3(120, 120, 110)},
};

}  // namespace

Scene* MainScene::createScene() {
    Scene* scene = Scene::create();
    // If the layer cannot be made, the scene is still returned, without it.
    if (MainScene* layer = create()) scene->addChild(layer);
    return scene;
}

MainScene* MainScene::create() { return createAutoreleased<MainScene>(); }

MainScene::~MainScene() {
    // Takes down the banner that init put up.
    AdManager::getInstance()->hiddenBanner();
    // The dialog may outlive the scene while an online answer is pending.
    if (inputDialog) inputDialog->setDelegate(nullptr);
}

bool MainScene::init() {
    if (!ColorLayer::init(Color4(255, 255, 255, 255))) return false;
    GoogleAnalytics::sendScreen(MAIN);
    // The judge marks and the busy indicator come from the sheet; its pixels
    // are decoded in the background long before the first answer shows them.
    GameApplication::getInstance()->loadSheet();

    const Size win = Director::getInstance()->getSceneSize();
    const float s = GameApplication::getInstance()->getScaleDisplay();
    nextSoundIndex = 0;
    // Set before the table is made, because sizeOfCell answers with it.
    cellSize = Size(win.width, 0.1f * win.height);
    tailKana = "";

    inputDialog = InputDialog::create();
    inputDialog->setDelegate(this);
    addChild(inputDialog, 100);

    Sprite* bar = Sprite::create("counter_bar.png");
    bar->setAnchorPoint(Vec2(0, 1));
    bar->setPosition(0, win.height);
    addChild(bar);
    const Size barSize = bar->getSize();
    const float barMidY = win.height - barSize.height / 2;

    counter = CounterObject::create();
    counter->setPosition(0.525f * barSize.width, barMidY);
    addChild(counter, 2);

    const float listBottom = 190 * s;
    // The list fills what is left between the strip below and the counter bar: with a scene 1000
    // high, a bar of 100 and a scale of 1, it is 710 high and reaches from 190 to 900.
    tableView = TableView::create(this, Size(win.width, win.height - barSize.height - listBottom));
    tableView->setPosition(0, listBottom);
    tableView->setDelegate(this);
    addChild(tableView);
    tableView->refreshRows();

    Button* giveUp = Button::create("btn_game_finish.png");
    giveUp->setNineSlice(true);
    giveUp->setAnchorPoint(Vec2(1, 0.5f));
    giveUp->setPosition(win.width, barMidY);
    giveUp->setTakesTouches(true);
    giveUp->setTouchHandler([this](Button*, ButtonEvent event) {
        if (event != ButtonEvent::Ended) return;
        showGameOver(LocalizedString("GAME_OVER_MES_SELF", ""));
    });
    addChild(giveUp);

    Button* addWord = Button::create("btn_start.png");
    addWord->setNineSlice(true);
    const float btnH = addWord->getSize().height;
    addWord->setSize(Size(0.75f * win.width, btnH));
    addWord->setPosition(win.width / 2, btnH / 2 + 85 * s);
    addWord->setTouchHandler([this](Button*, ButtonEvent event) {
        if (event != ButtonEvent::Ended) return;
        // Silent until a first word has been accepted. After that the index steps on with each
        // press and returns to 0 at nextSoundCount; an index other than 1 plays the first sound.
        if (counter->getCount() != 0) {
            playEffect(nextSoundIndex == 1 ? "se_next_shiritori_1.mp3" : "se_next_shiritori_0.mp3");
            if (++nextSoundIndex >= nextSoundCount) nextSoundIndex = 0;
        }
        // The mark lies above the dialog and would cover it if the button is pressed before its
        // 1.25 s are over.
        removeTaggedChild(kJudgeTag, true);
        inputDialog->show(tailKana);
    });
    addWord->setLabelText(LocalizedString("BTN_TITLE_ADD_WORD", ""));
    addWord->setLabelFont(kGameFont);
    addWord->setLabelFontSize(32 * s);
    addWord->setLabelColor(Color3(0, 0, 0));
    addChild(addWord);
    openBetweenOrnaments(this, addWord, "option_addword.png");

    AdManager::getInstance()->showBanner();

    auto* store = Settings::getInstance();
    // True means that a game has been opened before, the reverse of what the key suggests. It is
    // stored even when the rules dialog could not be made.
    if (!store->getBool(USER_DEFAULT_IS_FIRST_GAME, false)) {
        if (ManualDialog* rules = ManualDialog::create()) addChild(rules, 500);
        store->setBool(USER_DEFAULT_IS_FIRST_GAME, true);
        store->flush();
    }
    return true;
}

// Compares the word as written with those already accepted; a different spelling with the same
// reading passes. The wrong mark is shown here because the dialog does not call judge after a
// refusal.
int MainScene::checkInputWord(std::string word) {
    int result = NONE;
    if (word.empty()) {
        result = BLANK;
    } else {
        for (const Value& used : wordList) {
            if (used.asString() == word) {
                result = DOUBLE;
                break;
            }
        }
    }
    if (result != NONE) showJudge(false);
    return result;
}

// Judges one reading of a word. The return value tells the dialog which error to show, while right
// and lost choose what the scene shows. With isFound false nothing is checked and the result is
// NONE, so the caller has to report its own error.
int MainScene::judge(bool isFound, std::string word, std::string furigana, bool isLastCandidate) {
    int result = NONE;
    bool right = false;
    bool lost = false;
    if (isFound) {
        const ChainResult chain = checkChain(furigana, tailKana);
        if (chain.kind == ChainResult::Kind::HeadMismatch) {
            result = NOT_INITIAL;
        } else if (chain.kind == ChainResult::Kind::Loses) {
            // The losing word is neither counted nor listed, so the result shows the score reached
            // before it. The result stays NONE, which makes the dialog close.
            lost = true;
        } else {
            right = true;
            counter->countup();
            wordList.emplace_back(word);
            furiganaList.emplace_back(furigana);
            // All three lists are complete before the refresh, since makeCell reads each of them
            // at the same index.
            newRowFlags.emplace_back(true);
            tableView->refreshRows();
            tableView->setScrollOffset(Vec2(0, cellSize.height));
            tailKana = chain.tail;
        }
    }

    // A reading that does not fit stays silent while others follow, so a word gets one mark: with
    // two readings of which only the second fits, the first call shows nothing and the second
    // shows the right mark.
    if (lost)
        showGameOver(GameText::format(LocalizedString("GAME_OVER_MES_MISS", ""), {word}));
    else if (isLastCandidate)
        showJudge(right);
    else if (right)
        showJudge(true);
    return result;
}

void MainScene::showJudge(bool isRight) {
    const Size win = Director::getInstance()->getSceneSize();
    Node* group = Node::create();
    group->setPosition(win.width / 2, win.height / 2);
    addChild(group, kJudgeZ, kJudgeTag);
    group->addChild(Sprite::createFromFrame("indicator_background.png"));

    const int n = counter->getCount();
    const char* sound;
    // judge has already counted a right word, so the first nine play sound 0 and the tenth, with n
    // at 10, plays sound 1. A wrong word leaves the count as it was: the second wrong sound starts
    // at 30.
    if (isRight) {
        if (n <= 9)
            sound = "se_answer_right_0.mp3";
        else if (n <= 19)
            sound = "se_answer_right_1.mp3";
        else if (n <= 29)
            sound = "se_answer_right_2.mp3";
        else if (n <= 49)
            sound = "se_answer_right_3.mp3";
        else if (n <= 99)
            sound = "se_answer_right_4.mp3";
        else
            sound = "se_answer_right_5.mp3";
    } else {
        sound = n <= 29 ? "se_answer_wrong_0.mp3" : "se_answer_wrong_1.mp3";
    }
    playEffect(sound);
    group->addChild(Sprite::createFromFrame(isRight ? "judge_right.png" : "judge_wrong.png"), 1);
    // The mark removes itself; the add button and showGameOver may take it away sooner by its tag.
    group->startAction(Sequence::create({Delay::create(1.25f), RemoveFromParent::create()}));
}

void MainScene::showGameOver(std::string message) {
    // The result has the same z-order as the mark, so the mark is removed first.
    removeTaggedChild(kJudgeTag, true);
    ResultCutin* result = ResultCutin::create();
    if (!result) return;
    addChild(result, 200);
    result->show(counter->getCount(), message);
}

Size MainScene::sizeOfCell(TableView*, long) { return cellSize; }

long MainScene::cellCount(TableView*) { return static_cast<long>(wordList.size()); }

// Builds the row for one accepted word, the oldest at index 0. The index must be below cellCount:
// at() throws for one beyond the lists.
TableViewCell* MainScene::makeCell(TableView*, long idx) {
    const size_t i = static_cast<size_t>(idx);
    const std::string word = wordList.at(i).asString();
    const std::string reading = furiganaList.at(i).asString();
    const float s = GameApplication::getInstance()->getScaleDisplay();
    const float cellW = cellSize.width, cellH = cellSize.height;
    const float barH = 0.6f * cellH;
    const RowSide& side = kRowSides[idx % 2];

    TableViewCell* cell = TableViewCell::create();

    // A strip: a bar with its text, in a group standing at the row's edge.
    // The text keeps the same margin from both ends of its bar: a long word
    // is drawn smaller, down to smallestFontSize, then cut with an ellipsis.
    const float margin = 0.05f * cellW;
    auto addStrip = [&](int z, float y, float barW, NineSliceSprite* bar, const Color3& tint, Label* label,
                        float labelAnchorY, float smallestFontSize) {
        Node* group = Node::create();
        group->setPosition(side.edge * cellW, y);
        cell->addChild(group, z);

        bar->setSize(Size(barW, barH));
        bar->setAnchorPoint(Vec2(0, 0.5f));
        bar->setPosition(0, 0);
        bar->setColor(tint);
        if (side.mirrored) bar->setMirroredX(true);
        group->addChild(bar, 1);

        label->setAlignment(side.align);
        // In a cell 400 wide the margin is 20, so the word's bar of 300 leaves its text 260.
        label->setFitWidth(barW - 2 * margin, smallestFontSize);
        label->setAnchorPoint(Vec2(side.edge, labelAnchorY));
        // One margin inwards from the row's edge: in a cell 400 wide, the text starts at 20 in a
        // left row and ends at 380 in a right one.
        label->setPosition(-side.outward * margin, 0);
        group->addChild(label, 2);
        return group;
    };

    NineSliceSprite* wordBar = NineSliceSprite::create("shiritoribar.png");
    wordBar->setOpacity(230);
    Label* wordLabel = Label::create(word, kGameFont, 32 * s);
    wordLabel->setTextColor(Color4(0, 0, 0, 255));
    const float wordW = 0.75f * cellW;
    Node* wordGroup = addStrip(2, 0.75f * barH, wordW, wordBar, side.wordTint, wordLabel, 0.5f, 20 * s);

    NineSliceSprite* readingBar = NineSliceSprite::create("shiritoribar.png");
    readingBar->setMirroredY(true);
    Label* readingLabel = Label::create(reading, kGameFont, 18 * s);
    readingLabel->setTextColor(Color4(255, 255, 255, 255));
    const float readingW = 0.5f * cellW;
    // The strips overlap, and the word's higher z keeps it in front. In a cell 100 high the bars
    // are 60 high: the word's spans 15 to 75 and the reading's -15 to 45.
    Node* readingGroup = addStrip(1, 0.25f * barH, readingW, readingBar, side.readingTint, readingLabel, 0.9f, 12 * s);

    // A row slides in only the first time it is built: each strip from just
    // beyond its edge, the reading after the word.
    if (newRowFlags.at(i).asBool()) {
        // Cleared as soon as the slide is set up, so the same row stands still when the table
        // builds it again.
        newRowFlags[i] = Value(false);
        const Vec2 wordHome = wordGroup->getPosition();
        // In a cell 400 wide with a word bar of 300, a left row starts at -300 and slides to 0; a
        // right row starts at 700 and slides to 400.
        wordGroup->setPosition(wordHome.x + side.outward * wordW, wordHome.y);
        wordGroup->startAction(MoveTo::create(0.1f, wordHome));
        const Vec2 readingHome = readingGroup->getPosition();
        // Moved out now, not after the delay, so the reading is out of the row while it waits its
        // 0.5 s.
        readingGroup->setPosition(readingHome.x + side.outward * readingW, readingHome.y);
        readingGroup->startAction(Sequence::create({Delay::create(0.5f), MoveTo::create(0.1f, readingHome)}));
    }
    return cell;
}
