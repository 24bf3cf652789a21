/*
 * Builds a dimmed layer with a centred, looping frame animation. The touch listener is registered
 * in init() and removed in the destructor, so blocking ends with the object's life.
 */
#include "game/ProgressIndicator.h"

#include <string>
#include <vector>

#include "app/DialogParts.h"
#include "engine/actions/Animate.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"

using namespace engine;

ProgressIndicator* ProgressIndicator::create() { return createAutoreleased<ProgressIndicator>(); }

ProgressIndicator::~ProgressIndicator() { removeListener(touchListener); }

bool ProgressIndicator::init() {
    if (!ColorLayer::init(Color4(0, 0, 0, 128))) return false;

    touchListener = addExclusiveListener(this);

    const Size win = Director::getInstance()->getSceneSize();
    Node* group = Node::create();
    group->setPosition(win.width / 2, win.height / 2);
    // Children added without a position sit at the scene's centre, and the group scales about that
    // point.
    addChild(group);

    group->addChild(Sprite::createFromFrame("indicator_background.png"));
    Sprite* spinner = Sprite::create();
    group->addChild(spinner);

    std::vector<std::shared_ptr<SpriteFrame>> frames;
    auto* cache = SpriteFrameCache::getInstance();
    // A frame missing from the sheet is left out rather than shown blank.
    for (int i = 0; i < 8; ++i) frames.push_back(cache->find("indicator_" + std::to_string(i) + ".png"));
    auto animation = std::make_shared<Animation>(std::move(frames), 0.1f, true);
    // With no frames there is nothing to loop, so only the background shows. The check reads the
    // animation before it is moved away.
    if (!animation->frames().empty()) spinner->startAction(RepeatForever::create(Animate::create(std::move(animation))));

    // The zero-length step sets the scale to 0, so the group then grows to full size in 0.1 s.
    group->startAction(Sequence::create({ScaleTo::create(0, 0.0f), ScaleTo::create(0.1f, 1.0f)}));
    return true;
}
