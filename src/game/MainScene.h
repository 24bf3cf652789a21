/*
 * Declares the layer on which a game is played, acting as data source and delegate for its table
 * and as delegate for its input dialog. The table asks for row count, size and cells, and the
 * dialog hands over words, so both call back into this one object and share its state.
 */
#pragma once
#include <string>

#include "engine/core/Value.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/TableViewDataSource.h"
#include "engine/widgets/TableViewDelegate.h"
#include "game/InputDialog.h"

// A forward declaration is enough for a pointer member; code that uses the object needs its full
// header.
class CounterObject;

// The screen on which one game is played; it holds the word history.
class MainScene : public engine::ColorLayer,
                  public engine::TableViewDataSource,
                  public engine::TableViewDelegate,
                  public InputDialogDelegate {
public:
    static engine::Scene* createScene();
    static MainScene* create();
    bool init() override;
    ~MainScene() override;

    int checkInputWord(std::string word) override;
    int judge(bool isFound, std::string word, std::string furigana, bool isLastCandidate) override;

    engine::Size sizeOfCell(engine::TableView* table, long idx) override;
    engine::TableViewCell* makeCell(engine::TableView* table, long idx) override;
    long cellCount(engine::TableView* table) override;

    void showJudge(bool isRight);
    void showGameOver(std::string message);
    const char* getTypeName() const override { return "MainScene"; }

private:
    int nextSoundCount = 2;
    // Null at first, like the two pointers below.
    CounterObject* counter = nullptr;
    InputDialog* inputDialog = nullptr;
    engine::TableView* tableView = nullptr;
    engine::ValueVector wordList;
    engine::ValueVector furiganaList;
    engine::ValueVector newRowFlags;
    std::string tailKana;
    engine::Size cellSize;
    int nextSoundIndex = 0;
};
