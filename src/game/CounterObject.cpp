/*
 * Keeps the score and its text in step: countup raises the number and rewrites the label in one
 * call, and create runs setup first, so the label exists before countup can use it.
 */
#include "game/CounterObject.h"

#include <string>

#include "app/GameApplication.h"
#include "app/GameFont.h"
#include "engine/text/Label.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"

using namespace engine;

CounterObject* CounterObject::create() {
    auto* counter = new CounterObject();
    counter->setup();
    counter->autorelease();
    return counter;
}

void CounterObject::setup() {
    count = 0;
    const float s = GameApplication::getInstance()->getScaleDisplay();
    label = Label::create("0", kGameFont, 52 * s);
    label->setPosition(0, 0);
    label->setTextColor(Color4(0, 0, 0, 255));
    label->setAlignment(TextHAlignment::Right);
    addChild(label);
}

void CounterObject::countup() {
    ++count;
    label->setText(std::to_string(count));
    // Grows to one and a half times its size, then back to exactly 1.0.
    label->startAction(Sequence::create({ScaleTo::create(0.3f, 1.5f), ScaleTo::create(0.1f, 1.0f)}));
}
