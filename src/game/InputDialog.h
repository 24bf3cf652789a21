#pragma once
#include <memory>
#include <string>

#include "engine/scene/ColorLayer.h"
#include "engine/scene/Node.h"
#include "engine/widgets/EditBoxDelegate.h"

namespace engine {
class EditBox;
struct HttpResponse;
class Label;
class TouchListener;
}
class ProgressIndicator;

enum InputDialogErrorType { NONE = 0, NOT_EXIST = 1, DOUBLE = 2, BLANK = 3, NOT_INITIAL = 4, TIMEOUT = 5 };

class InputDialogDelegate {
public:
    virtual int checkInputWord(std::string word) { (void)word; return NONE; }
    virtual int judge(bool isFound, std::string word, std::string furigana, bool isLastCandidate) {
        (void)isFound; (void)word; (void)furigana; (void)isLastCandidate;
        return NONE;
    }
};

// The modal box in which the player types each word. It follows its edit
// box, whose notifications change nothing: the return key does not submit.
class InputDialog : public engine::ColorLayer, public engine::EditBoxDelegate {
public:
    static InputDialog* create();
    bool init() override;
    ~InputDialog() override;

    virtual InputDialogDelegate* getDelegate() const { return delegate; }
    virtual void setDelegate(InputDialogDelegate* d) { delegate = d; }

    void show(std::string requiredKana);
    void dismiss();
    void didInputWord();
    void showErrorMes(InputDialogErrorType error);
    void requestHatena(std::string word);
    // The keyword service address for word: the endpoint given on the command
    // line, else the build's, then the fixed path and query.
    static std::string keywordUrl(const std::string& word);

    const char* getTypeName() const override { return "InputDialog"; }

private:
    void onHatenaResponse(const engine::HttpResponse& response, const std::string& word);

    InputDialogDelegate* delegate = nullptr;
    std::shared_ptr<engine::TouchListener> touchListener;
    engine::Node* panel = nullptr;
    engine::Label* hintLabel = nullptr;
    engine::EditBox* editBox = nullptr;
    engine::Label* errorLabel = nullptr;
    ProgressIndicator* progress = nullptr;
};
