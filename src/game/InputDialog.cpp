/*
 * Takes a typed word to a verdict. didInputWord asks the delegate whether the word may be used,
 * then looks up its readings in the dictionary; only when there are none does requestHatena ask
 * the online service, whose answer comes back later in onHatenaResponse. Both ways pass readings
 * to the delegate's judge and end alike: NONE closes the dialog, another result shows its error
 * and returns to the edit box. The widgets they share are built by init, which must have succeeded
 * before show.
 */
#include "game/InputDialog.h"

#include <cstdio>
#include <string>

#include "app/DialogParts.h"
#include "app/GameApplication.h"
#include "app/GameFont.h"
#include "app/LocalizedString.h"
#include "app/SoundEffect.h"
#include "dictionary/WordController.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/core/Ref.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/EditBox.h"
#include "game/GameText.h"
#include "game/KeywordEndpoint.h"
#include "game/ProgressIndicator.h"
#include "rules/KStringUtils.h"

using namespace engine;

namespace {

const Color3 kAddTint(135, 206, 250);

// Null for NONE and for a number outside the enum; showErrorMes then leaves the error line blank.
const char* errorTextKey(int error) {
    switch (error) {
        case NOT_EXIST: return "INPUT_DIALOG_ERROR_TYPE_NOT_EXIST";
        case DOUBLE: return "INPUT_DIALOG_ERROR_TYPE_DOUBLE";
        case BLANK: return "INPUT_DIALOG_ERROR_TYPE_BLANK";
        case NOT_INITIAL: return "INPUT_DIALOG_ERROR_TYPE_NOT_INITIAL";
        case TIMEOUT: return "INPUT_DIALOG_ERROR_TYPE_TIMEOUT";
        default: return nullptr;
    }
}

}  // namespace

InputDialog* InputDialog::create() { return createAutoreleased<InputDialog>(); }

// Gives back the touch listener and ends editing even if the dialog was still open.
InputDialog::~InputDialog() { dismiss(); }

bool InputDialog::init() {
    if (!ColorLayer::init(Color4(0, 0, 0, 128))) return false;
    setVisible(false);
    const Size win = Director::getInstance()->getSceneSize();
    const float s = GameApplication::getInstance()->getScaleDisplay();

    const Size panelSize(0.9f * win.width, 0.4f * win.height);
    panel = addDialogPanel(this, Vec2(0.5f * win.width, 0.6f * win.height), panelSize);
    const float pw = panelSize.width, ph = panelSize.height;

    Label* title = Label::create(LocalizedString("INPUT_TITLE", ""), kGameFont, 42 * s);
    title->setPosition(0, 0.35f * ph);
    title->setTextColor(Color4(255, 255, 255, 255));
    panel->addChild(title);

    hintLabel = Label::create("", kGameFont, 26 * s, Size(0, 0), TextHAlignment::Center, TextVAlignment::Center);
    hintLabel->setAnchorPoint(Vec2(0.5f, 0));
    hintLabel->setPosition(0, title->getSize().height);
    hintLabel->setTextColor(Color4(255, 255, 255, 255));
    panel->addChild(hintLabel);

    const Size editSize(0.8f * pw, 0.15f * ph);
    editBox = EditBox::create(editSize, "btn_common.png");
    editBox->setPosition(0, 0);
    editBox->setFont(kGameFont, static_cast<int>(28 * s));
    editBox->setPlaceholder(LocalizedString("INPUT_PLACE_HOLDER", ""));
    editBox->setTextColor(Color3(0, 0, 0));
    editBox->setReturnType(EditBoxReturnType::Done);
    editBox->setDelegate(this);
    panel->addChild(editBox);

    errorLabel = Label::create("", kGameFont, 18 * s);
    errorLabel->setAnchorPoint(Vec2(0, 1));
    // Hangs from the lower left corner of the edit box, so a longer message grows to the right and
    // down.
    errorLabel->setPosition(-editSize.width / 2, editBox->getPositionY() - editSize.height / 2);
    errorLabel->setTextColor(Color4(255, 0, 0, 255));
    panel->addChild(errorLabel);

    const Size buttonSize(0.35f * pw, 0.2f * ph);
    Button* close = makeDialogButton(buttonSize, Vec2(-0.25f * pw, -0.275f * ph), 32 * s, "BTN_TITLE_CLOSE", [this] {
        playEffect("se_close.mp3");
        dismiss();
    });
    panel->addChild(close, 1);

    Button* add = makeDialogButton(buttonSize, Vec2(0.25f * pw, close->getPositionY()), 32 * s, "BTN_TITLE_ADD");
    add->setColor(kAddTint);
    add->setTouchHandler([this](Button* sender, ButtonEvent event) {
        if (event == ButtonEvent::Ended) didInputWord();
        if (event == ButtonEvent::Ended || event == ButtonEvent::Cancelled) sender->setColor(kAddTint);
    });
    panel->addChild(add, 1);
    return true;
}

void InputDialog::show(std::string requiredKana) {
    // Shown again without a dismiss in between: keep a single listener.
    removeListener(touchListener);
    touchListener = addExclusiveListener(this);

    // Empty until a first word has been accepted: the general hint is shown and the text left in
    // the box stays. Otherwise the hint names the kana the next word must start with, and the box
    // is emptied.
    if (requiredKana.empty()) {
        hintLabel->setText(LocalizedString("INPUT_DETAIL_NON", ""));
    } else {
        hintLabel->setText(GameText::format(LocalizedString("INPUT_DETAIL_NEXT", ""), {requiredKana}));
        editBox->setText("");
    }
    editBox->beginEditing();

    setVisible(true);
    popIn(panel);
}

// Only hides: the dialog stays in its parent and a request under way goes on, so show can open it
// again. Calling it twice does no harm to the state.
void InputDialog::dismiss() {
    // Null when init stopped before making the box and the destructor comes here.
    if (editBox) editBox->endEditing();
    removeListener(touchListener);
    setVisible(false);
}

void InputDialog::didInputWord() {
    // Clears the message of the previous try; NONE does not shake the panel.
    showErrorMes(NONE);
    const std::string word = editBox->getText();
    if (delegate) {
        // A refusal here ends the try before a lookup is made, and judge is not called for it.
        const int checked = delegate->checkInputWord(word);
        if (checked != NONE) {
            showErrorMes(static_cast<InputDialogErrorType>(checked));
            editBox->beginEditing();
            return;
        }
    }

    const ValueVector readings = WordController::getWordFurigana(word);
    if (readings.empty()) {
        requestHatena(word);
        return;
    }
    // Readings are tried in order until one is accepted. If the first of two does not fit and the
    // second does, judge is called with last false, then true, and the result is NONE. If none
    // fits, the error of the last one is shown. A word that loses the game also returns NONE,
    // which ends the loop and closes the dialog.
    int result = NONE;
    for (size_t i = 0; i < readings.size(); ++i) {
        const bool last = i + 1 == readings.size();
        result = delegate ? delegate->judge(true, word, readings[i].asString(), last) : NONE;
        if (result == NONE) break;
    }
    showErrorMes(static_cast<InputDialogErrorType>(result));
    if (result == NONE)
        dismiss();
    else
        editBox->beginEditing();
}

void InputDialog::showErrorMes(InputDialogErrorType error) {
    const char* key = errorTextKey(error);
    errorLabel->setText(key ? LocalizedString(key, "") : "");
    if (error == NONE) return;
    // The moves add up to zero, so the panel ends where it began: on a panel 400 wide, d is 10 and
    // the steps are -10, +20 and -10. Two rounds of 0.1 s make 0.2 s in all.
    const float d = 0.025f * panel->getSize().width;
    panel->startAction(Repeat::create(Sequence::create({MoveBy::create(0.025f, Vec2(-d, 0)),
                                                      MoveBy::create(0.05f, Vec2(2 * d, 0)),
                                                      MoveBy::create(0.025f, Vec2(-d, 0))}),
                                    2));
}

std::string InputDialog::keywordUrl(const std::string& word) {
    std::string endpoint = keywordEndpoint();
    // The path follows the host: an endpoint given as "http://host:port" still works.
    if (!endpoint.empty() && endpoint.back() != '/') endpoint += '/';
    // The word is escaped so that its own characters cannot end the parameter: "a&b" is sent as
    // "a%26b".
    return endpoint + "keyword?word=" + HttpClient::escape(word) + "&mode=rss&ie=utf8";
}

void InputDialog::requestHatena(std::string word) {
    // An indicator left from an earlier request is taken off first, as progress can point to only
    // one.
    if (progress) progress->removeFromParent();
    progress = ProgressIndicator::create();
    if (progress) addChild(progress, 100);

    HttpRequest request;
    request.url = keywordUrl(word);
    // The dialog is kept alive until its answer has been handled, so an
    // answer that comes late never meets a freed dialog.
    Ref<InputDialog> self(this);
    request.onResponse = [self, word](const HttpResponse& response) { self->onHatenaResponse(response, word); };

    HttpClient* client = HttpClient::getInstance();
    // These settings are made on the shared client, before the request is sent.
    client->setConnectTimeout(60);
    client->keepCookies();
    client->send(std::move(request));
}

void InputDialog::onHatenaResponse(const HttpResponse& response, const std::string& word) {
    // Once the dialog has left the running scene, its game is over and its
    // delegate may be gone: the answer is dropped.
    if (!isRunning()) {
        // The pointer is cleared with the removal, so that a later request does not touch the old
        // indicator.
        if (progress) progress->removeFromParent();
        progress = nullptr;
        return;
    }

    // A server error answers nothing about the word, so it counts as a
    // failed request rather than as a word without a reading.
    const bool failed = !response.completed || response.status < 200 || response.status > 299;
    if (failed) {
        // Stands for every failed request, such as a status of 500, not only for one that ran out
        // of time.
        showErrorMes(TIMEOUT);
        editBox->beginEditing();
        // Not found and last candidate: the delegate can show its wrong mark without a word or
        // reading to check.
        if (delegate) delegate->judge(false, "", "", true);
    } else {
        const std::string reading = KStringUtils::getScrapeing(response.body, "<hatena:furigana>",
                                                               ".*?", "</hatena:furigana>");
        // A good answer without a reading means that the service does not know the word.
        if (reading.empty()) {
            showErrorMes(NOT_EXIST);
            editBox->beginEditing();
            if (delegate) delegate->judge(false, "", "", true);
        } else {
            // The service gives a single reading, so it is also the last candidate.
            const int result = delegate ? delegate->judge(true, word, reading, true) : NONE;
            showErrorMes(static_cast<InputDialogErrorType>(result));
            if (result == NONE)
                dismiss();
            else
                editBox->beginEditing();
        }
    }

    // Reached by failure, unknown word and verdict alike, so the indicator goes whatever the
    // answer was.
    if (progress) progress->removeFromParent();
    progress = nullptr;
}
