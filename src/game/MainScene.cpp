#include "game/MainScene.h"

#include "app/GameApplication.h"
#include "app/LocalizedString.h"
#include "engine/Action.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "app/Encription.h"
#include "game/CounterObject.h"
#include "game/GameText.h"
#include "game/ResultCutin.h"
#include "menus/ManualDialog.h"
#include "platform/AdManager.h"
#include "platform/GoogleAnalytics.h"
#include "rules/KStringUtils.h"

using namespace engine;

namespace {

const char* const kFont = "mgenplus-2m-medium.ttf";
// The right/wrong overlay's tag and z-order in the scene.
const int kJudgeTag = 200;
const int kJudgeZ = 200;

void playEffect(const char* file) { Audio::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f); }

}  // namespace

Scene* MainScene::createScene() {
    Scene* scene = Scene::create();
    if (MainScene* layer = create()) scene->addChild(layer);
    return scene;
}

MainScene* MainScene::create() { return createAutoreleased<MainScene>(); }

MainScene::~MainScene() {
    AdManager::getInstance()->hiddenBanner();
    // The dialog may outlive the scene while an online answer is pending.
    if (inputDialog) inputDialog->setDelegate(nullptr);
}

bool MainScene::init() {
    if (!initWithColor(Color4(255, 255, 255, 255))) return false;
    GoogleAnalytics::sendScreen(MAIN);

    const Size win = Director::getInstance()->getWinSize();
    const float s = GameApplication::getInstance()->getScaleDisplay();
    nextSoundIndex = 0;
    cellSize = Size(win.width, 0.1f * win.height);
    tailKana = "";

    inputDialog = InputDialog::create();
    inputDialog->setDelegate(this);
    addChild(inputDialog, 100);

    Sprite* bar = Sprite::create("counter_bar.png");
    bar->setAnchorPoint(Vec2(0, 1));
    bar->setPosition(0, win.height);
    addChild(bar);
    const Size barSize = bar->getContentSize();
    const float barMidY = win.height - barSize.height / 2;

    counter = CounterObject::create();
    counter->setPosition(0.525f * barSize.width, barMidY);
    addChild(counter, 2);

    const float listBottom = 190 * s;
    tableView = TableView::create(this, Size(win.width, win.height - barSize.height - listBottom));
    tableView->setPosition(0, listBottom);
    tableView->setVerticalFillOrder(TableFillOrder::TopDown);
    tableView->setDelegate(this);
    addChild(tableView);
    tableView->reloadData();

    Button* giveUp = Button::create("btn_game_finish.png");
    giveUp->setScale9Enabled(true);
    giveUp->setAnchorPoint(Vec2(1, 0.5f));
    giveUp->setPosition(win.width, barMidY);
    giveUp->setTouchEnabled(true);
    giveUp->addTouchEventListener([this](Button*, ButtonEvent event) {
        if (event != ButtonEvent::Ended) return;
        showGameOver(LocalizedString("GAME_OVER_MES_SELF", ""));
    });
    addChild(giveUp);

    Button* addWord = Button::create("btn_start.png");
    addWord->setScale9Enabled(true);
    const float btnH = addWord->getContentSize().height;
    addWord->setContentSize(Size(0.75f * win.width, btnH));
    addWord->setPosition(win.width / 2, btnH / 2 + 85 * s);
    addWord->addTouchEventListener([this](Button*, ButtonEvent event) {
        if (event != ButtonEvent::Ended) return;
        if (counter->getCount() != 0) {
            playEffect(nextSoundIndex == 1 ? "se_next_shiritori_1.mp3" : "se_next_shiritori_0.mp3");
            if (++nextSoundIndex >= nextSoundCount) nextSoundIndex = 0;
        }
        removeChildByTag(kJudgeTag, true);
        inputDialog->show(tailKana);
    });
    addWord->setTouchEnabled(false);
    addWord->setTitleText(LocalizedString("BTN_TITLE_ADD_WORD", ""));
    addWord->setTitleFontName(kFont);
    addWord->setTitleFontSize(32 * s);
    addWord->setTitleColor(Color3(0, 0, 0));
    addWord->setScaleY(0);
    addChild(addWord);

    // The ornaments slide from the middle to the button's ends, then the
    // button opens and takes touches.
    const Vec2 btn = addWord->getPosition();
    const float btnW = addWord->getContentSize().width;
    Sprite* left = Sprite::create("option_addword.png");
    const float ornW = left->getContentSize().width;
    left->setAnchorPoint(Vec2(0, 0.5f));
    left->setPosition(btn.x - ornW, btn.y);
    addChild(left, 1);
    left->runAction(MoveTo::create(0.15f, Vec2(btn.x - btnW / 2, btn.y)));

    Sprite* right = Sprite::create("option_addword.png");
    right->setFlippedX(true);
    right->setAnchorPoint(Vec2(1, 0.5f));
    right->setPosition(btn.x + ornW, btn.y);
    addChild(right, 1);
    right->runAction(Sequence::create({MoveTo::create(0.15f, Vec2(btn.x + btnW / 2, btn.y)), CallFunc::create([addWord] {
                                           addWord->setTouchEnabled(true);
                                           addWord->runAction(ScaleTo::create(0.1f, 1.0f));
                                       })}));

    AdManager::getInstance()->showBanner();

    auto* store = Settings::getInstance();
    if (!store->getBool(USER_DEFAULT_IS_FIRST_GAME, false)) {
        if (ManualDialog* rules = ManualDialog::create()) addChild(rules, 500);
        store->setBool(USER_DEFAULT_IS_FIRST_GAME, true);
        store->flush();
    }
    return true;
}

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

int MainScene::judge(bool isFound, std::string word, std::string furigana, bool isLastCandidate) {
    int result = NONE;
    bool right = false;
    bool lost = false;
    if (isFound) {
        const ChainResult chain = checkChain(furigana, tailKana);
        if (chain.kind == ChainResult::Kind::HeadMismatch) {
            result = NOT_INITIAL;
        } else if (chain.kind == ChainResult::Kind::Loses) {
            lost = true;
        } else {
            right = true;
            counter->countup();
            wordList.emplace_back(word);
            furiganaList.emplace_back(furigana);
            newRowFlags.emplace_back(true);
            tableView->reloadData();
            tableView->setContentOffset(Vec2(0, cellSize.height), false);
            tailKana = chain.tail;
        }
    }

    if (lost)
        showGameOver(GameText::format(LocalizedString("GAME_OVER_MES_MISS", ""), {word}));
    else if (isLastCandidate)
        showJudge(right);
    else if (right)
        showJudge(true);
    return result;
}

void MainScene::showJudge(bool isRight) {
    const Size win = Director::getInstance()->getWinSize();
    Node* group = Node::create();
    group->setPosition(win.width / 2, win.height / 2);
    addChild(group, kJudgeZ, kJudgeTag);
    group->addChild(Sprite::createWithSpriteFrameName("indicator_background.png"));

    const int n = counter->getCount();
    const char* sound;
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
    group->addChild(Sprite::createWithSpriteFrameName(isRight ? "judge_right.png" : "judge_wrong.png"), 1);
    group->runAction(Sequence::create({Delay::create(1.25f), RemoveSelf::create()}));
}

void MainScene::showGameOver(std::string message) {
    removeChildByTag(kJudgeTag, true);
    ResultCutin* result = ResultCutin::create();
    if (!result) return;
    addChild(result, 200);
    result->show(counter->getCount(), message);
}

Size MainScene::tableCellSizeForIndex(TableView*, long) { return cellSize; }

Size MainScene::cellSizeForTable(TableView*) { return cellSize; }

long MainScene::numberOfCellsInTableView(TableView*) { return static_cast<long>(wordList.size()); }

TableViewCell* MainScene::tableCellAtIndex(TableView*, long idx) {
    const size_t i = static_cast<size_t>(idx);
    const std::string word = wordList.at(i).asString();
    const std::string reading = furiganaList.at(i).asString();
    const float s = GameApplication::getInstance()->getScaleDisplay();
    const float cellW = cellSize.width, cellH = cellSize.height;
    const float barH = 0.6f * cellH;
    const bool even = idx % 2 == 0;

    TableViewCell* cell = TableViewCell::create();

    // Even rows lean to the left edge, odd rows to the right; a mirrored bar
    // anchored at its left end reaches to the left of its group's origin.
    Node* wordGroup = Node::create();
    const Vec2 wordHome(even ? 0 : cellW, 0.75f * barH);
    wordGroup->setPosition(wordHome);
    cell->addChild(wordGroup, 2);

    NineSliceSprite* wordBar = NineSliceSprite::create("shiritoribar.png");
    wordBar->setContentSize(Size(0.75f * cellW, barH));
    wordBar->setAnchorPoint(Vec2(0, 0.5f));
    wordBar->setPosition(0, 0);
    wordBar->setOpacity(230);
    wordBar->setColor(even ? Color3(224, 255, 255) : Color3(255, 250, 205));
    if (!even) wordBar->setFlippedX(true);
    wordGroup->addChild(wordBar, 1);

    Label* wordLabel = Label::createWithTTF(word, kFont, 32 * s);
    wordLabel->setTextColor(Color4(0, 0, 0, 255));
    wordLabel->setHorizontalAlignment(even ? TextHAlignment::Left : TextHAlignment::Right);
    wordLabel->setAnchorPoint(Vec2(even ? 0.0f : 1.0f, 0.5f));
    wordLabel->setPosition(even ? 0.05f * cellW : -0.05f * cellW, 0);
    wordGroup->addChild(wordLabel, 2);

    Node* readingGroup = Node::create();
    const Vec2 readingHome(even ? 0 : cellW, 0.25f * barH);
    readingGroup->setPosition(readingHome);
    cell->addChild(readingGroup, 1);

    NineSliceSprite* readingBar = NineSliceSprite::create("shiritoribar.png");
    readingBar->setContentSize(Size(0.5f * cellW, barH));
    readingBar->setFlippedY(true);
    readingBar->setAnchorPoint(Vec2(0, 0.5f));
    readingBar->setPosition(0, 0);
    readingBar->setColor(even ? Color3(110, 120, 120) : Color3(120, 120, 110));
    if (!even) readingBar->setFlippedX(true);
    readingGroup->addChild(readingBar, 1);

    Label* readingLabel = Label::createWithTTF(reading, kFont, 18 * s);
    readingLabel->setTextColor(Color4(255, 255, 255, 255));
    readingLabel->setHorizontalAlignment(even ? TextHAlignment::Left : TextHAlignment::Right);
    readingLabel->setAnchorPoint(Vec2(even ? 0.0f : 1.0f, 0.9f));
    readingLabel->setPosition(even ? 0.05f * cellW : -0.05f * cellW, 0);
    readingGroup->addChild(readingLabel, 2);

    // A row slides in only the first time it is built.
    if (newRowFlags.at(i).asBool()) {
        newRowFlags[i] = Value(false);
        wordGroup->setPosition(even ? -0.75f * cellW : cellW + 0.75f * cellW, wordHome.y);
        wordGroup->runAction(MoveTo::create(0.1f, wordHome));
        readingGroup->setPosition(even ? -0.5f * cellW : cellW + 0.5f * cellW, readingHome.y);
        readingGroup->runAction(Sequence::create({Delay::create(0.5f), MoveTo::create(0.1f, readingHome)}));
    }
    return cell;
}
